vantiro_test(capture_core_tests SOURCES capture/FrameThrottleTest.cpp capture/CameraFormatsTest.cpp
  capture/SampleGrabberCBTest.cpp LIBS halvane_capture_core)

pkg_check_modules(CAPTURE_TEST_LOG4CPLUS REQUIRED IMPORTED_TARGET log4cplus)
vantiro_test(capture_tests SOURCES capture/RealCameraTest.cpp
  LIBS Halvane vantiro_com vantiro_tracewell vantiro_dshow PkgConfig::CAPTURE_TEST_LOG4CPLUS Qt6::Widgets LABELS gui)
