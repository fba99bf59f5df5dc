vantiro_test(screencap_core_tests SOURCES screencap/CaptureGeometryTest.cpp LIBS halvane_screencap_core)

find_package(X11 REQUIRED)
pkg_check_modules(SCREENCAP_TEST_LOG4CPLUS REQUIRED IMPORTED_TARGET log4cplus)
vantiro_test(screencap_tests
  SOURCES screencap/ScreenCaptureTest.cpp screencap/PictureSourceTest.cpp screencap/ScreenCutBarTest.cpp
          screencap/ScreenTestMain.cpp screencap/PaintedWindow.cpp
  LIBS Halvane vantiro_tracewell PkgConfig::SCREENCAP_TEST_LOG4CPLUS Qt6::Widgets Qt6::Test X11::X11 X11::Xtst Boost::headers
  LABELS gui)
# The toolbar's kit controls are read through their Qt bases; only the
# headers are needed.
target_include_directories(screencap_tests PRIVATE ${PROJECT_SOURCE_DIR}/widgets)
# The captures read the screen back: each case runs on a display of its own.
target_compile_definitions(screencap_tests PRIVATE
  VANTIRO_OWN_DISPLAY_SCRIPT="${PROJECT_SOURCE_DIR}/tests/support/own-display")
