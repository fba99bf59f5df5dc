# Capture sources: the delivery contract, the webcam source, device
# enumeration and the preview graph. The device-independent logic sits in a
# static library of its own so that tests reach it without a device.
add_library(halvane_capture_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CameraFormats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameThrottle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaptureClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AvSyncPoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSampleGrabberCB.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WideText.cpp)
target_include_directories(halvane_capture_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(halvane_capture_core PUBLIC vantiro_dshow vantiro_com vantiro_win32 vantiro_tracewell Qt6::Gui Boost::headers)

target_sources(Halvane PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/VideoDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RealCamera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraPropertyDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OvelaCameraPreview.cpp)
target_link_libraries(Halvane PRIVATE halvane_capture_core vantiro_v4l2)
# The exported camera classes name GUIDs and window handles in their headers.
target_include_directories(Halvane PUBLIC ${PROJECT_SOURCE_DIR}/platform/com ${PROJECT_SOURCE_DIR}/platform/win32)
