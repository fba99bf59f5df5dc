vantiro_test(capture_core_tests SOURCES capture/FrameThrottleTest.cpp capture/CameraFormatsTest.cpp
  capture/SampleGrabberCBTest.cpp LIBS halvane_capture_core)

pkg_check_modules(CAPTURE_TEST_LOG4CPLUS REQUIRED IMPORTED_TARGET log4cplus)
vantiro_test(capture_tests SOURCES capture/RealCameraTest.cpp
  LIBS Halvane vantiro_com vantiro_tracewell vantiro_dshow PkgConfig::CAPTURE_TEST_LOG4CPLUS Qt6::Widgets LABELS gui)

# Camera to client: the fake device, the pipeline and the virtual camera in
# this process, a camera client in another.
if(TARGET Sorvex)
  vantiro_test(capture_e2e_tests SOURCES capture/CameraEndToEndTest.cpp capture/PreviewTest.cpp
    LIBS Halvane vantiro_dshow vantiro_tracewell vantiro_win32 PkgConfig::CAPTURE_TEST_LOG4CPLUS Qt6::Widgets LABELS gui)
  target_compile_definitions(capture_e2e_tests PRIVATE VANTIRO_VERSION_DIR="${VANTIRO_VERSION_DIR}")
  add_dependencies(capture_e2e_tests Sorvex regsvr vcam-probe)
endif()
