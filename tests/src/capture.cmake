vantiro_test(capture_core_tests SOURCES capture/FrameThrottleTest.cpp capture/CameraFormatsTest.cpp
  capture/SampleGrabberCBTest.cpp
  LIBS halvane_capture_core)
