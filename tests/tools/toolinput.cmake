# Every tool run as a user would, with hostile input, from a private copy of
# the install tree.
if(TARGET Sorvex)
  vantiro_test(tool_input_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolInputTest.cpp LIBS vantiro_com vantiro_win32)
  add_dependencies(tool_input_tests vantiro regsvr Pyloner Sorvex vcam-probe crashpost kit-gallery)
  target_compile_definitions(tool_input_tests PRIVATE VANTIRO_TEST_VERSION_DIR="${VANTIRO_VERSION_DIR}"
    KIT_GALLERY="$<TARGET_FILE:kit-gallery>")
endif()
