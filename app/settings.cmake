# The settings store and the small list files of the configuration folder.
add_library(vantiro_settings STATIC
  settings/SettingConfig.cpp
  settings/XmlListFile.cpp
  settings/source_config.cpp)
target_include_directories(vantiro_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/settings)
target_link_libraries(vantiro_settings PUBLIC Qt6::Core Boost::headers PRIVATE vantiro_basekit vantiro_tracewell)
set_target_properties(vantiro_settings PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Made while the main library loads (linked into it only, so that test
# programs of the store make their own).
add_library(vantiro_settings_load OBJECT settings/SettingStoreAtLoad.cpp)
target_link_libraries(vantiro_settings_load PUBLIC vantiro_settings)
