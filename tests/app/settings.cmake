vantiro_test(settings_tests
  SOURCES settings/SettingConfigTest.cpp settings/MusicListTest.cpp settings/SourceConfigTest.cpp
  LIBS vantiro_settings vantiro_basekit Qt6::Core)
