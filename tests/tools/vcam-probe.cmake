add_library(vantiro_synthcam MODULE vcam-probe/SyntheticCamera.cpp)
target_link_libraries(vantiro_synthcam PRIVATE vantiro_dshow)
vantiro_test(vcam_probe_tests SOURCES vcam-probe/ProbeOptionsTest.cpp vcam-probe/ProbeProcessTest.cpp
  LIBS vantiro_vcamprobe vantiro_win32)
add_dependencies(vcam_probe_tests vcam-probe vantiro_synthcam)
target_compile_definitions(vcam_probe_tests PRIVATE VCAM_PROBE="$<TARGET_FILE:vcam-probe>"
  SYNTHETIC_CAMERA="$<TARGET_FILE:vantiro_synthcam>")

# The real camera end to end: registered with regsvr, fed by a stand-in engine.
if(TARGET Sorvex)
  add_executable(vantiro_framewriter vcam-probe/FrameWriter.cpp)
  target_link_libraries(vantiro_framewriter PRIVATE vantiro_com vantiro_trsdata)
  vantiro_test(vcam_camera_tests SOURCES vcam-probe/CameraEndToEndTest.cpp LIBS Qt6::Gui)
  add_dependencies(vcam_camera_tests vcam-probe regsvr Sorvex vantiro_framewriter)
  target_compile_definitions(vcam_camera_tests PRIVATE VCAM_PROBE="$<TARGET_FILE:vcam-probe>"
    REGSVR="$<TARGET_FILE:regsvr>" SORVEX_MODULE="$<TARGET_FILE:Sorvex>"
    FRAME_WRITER="$<TARGET_FILE:vantiro_framewriter>"
    SPLASH_LANDSCAPE="${CMAKE_BINARY_DIR}/filter/splash105.bmp" SPLASH_PORTRAIT="${CMAKE_BINARY_DIR}/filter/splash108.bmp")
endif()
