# The settings store and the small list files of the configuration folder.
add_library(vantiro_settings STATIC
  settings/SettingConfig.cpp
  settings/XmlListFile.cpp
  settings/source_config.cpp)
target_include_directories(vantiro_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/settings)
target_link_libraries(vantiro_settings PUBLIC Qt6::Core Boost::headers PRIVATE vantiro_basekit)
set_target_properties(vantiro_settings PROPERTIES POSITION_INDEPENDENT_CODE ON)
