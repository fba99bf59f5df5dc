# The program's own catalogues, built from translations/*.ts beside the main
# library: Chinese texts for the English sources and English texts for the
# Chinese ones.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
set(_catalogues)
foreach(_lang zh en)
  set(_ts ${CMAKE_CURRENT_LIST_DIR}/translations/ovelacamera_${_lang}.ts)
  set(_qm ${VANTIRO_VERSION_DIR}/ovelacamera_${_lang}.qm)
  add_custom_command(OUTPUT ${_qm}
    COMMAND Qt6::lrelease -silent ${_ts} -qm ${_qm}
    DEPENDS ${_ts}
    COMMENT "Building the ${_lang} catalogue"
    VERBATIM)
  list(APPEND _catalogues ${_qm})
endforeach()
add_custom_target(vantiro_translations ALL DEPENDS ${_catalogues})
