# Still pictures, and the screen and window captures with their overlays and
# toolbar. The arithmetic (geometry, selection, time stamps, slide frames)
# sits in a static library of its own so that tests reach it without X.
add_library(halvane_screencap_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/screencap/CaptureGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screencap/RegionSelection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screencap/SampleStamper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screencap/PictureFrames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screencap/RecordFileName.cpp)
target_include_directories(halvane_screencap_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/screencap)
target_link_libraries(halvane_screencap_core PUBLIC Qt6::Gui)

target_sources(Halvane PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PictureSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screencap/PictureSourceImpl.h
  ${CMAKE_CURRENT_LIST_DIR}/ScreenCapture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screencap/ScreenCast.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screencap/FrameGrabber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenCut.h
  ${CMAKE_CURRENT_LIST_DIR}/ScreenCut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegionSelect.h
  ${CMAKE_CURRENT_LIST_DIR}/RegionSelect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenCutBar.h
  ${CMAKE_CURRENT_LIST_DIR}/ScreenCutBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowCapture.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowCapture.cpp)
set_target_properties(Halvane PROPERTIES AUTOMOC ON)
# RegionSelect.h names the selection logic it holds.
target_include_directories(Halvane PUBLIC ${CMAKE_CURRENT_LIST_DIR}/screencap)
target_link_libraries(Halvane PRIVATE halvane_screencap_core halvane_capture_core vantiro_x11capture vantiro_widgets
  vantiro_basekit Qt6::Widgets Boost::system Threads::Threads)
# Threads started here get their own signal stack.
target_link_libraries(Halvane PRIVATE vantiro_sigstack)
