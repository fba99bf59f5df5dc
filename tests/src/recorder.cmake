vantiro_test(recorder_tools_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorder/MediaToolsTest.cpp
  LIBS vantiro_recorder_core)
# The recorder against real files, ffprobe and a local nginx-rtmp server.
pkg_check_modules(RECORDER_TEST_AV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
vantiro_test(recorder_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorder/RecordTest.cpp
  LIBS Halvane Qt6::Gui PkgConfig::RECORDER_TEST_AV)
