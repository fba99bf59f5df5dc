add_library(vantiro_synthcam MODULE vcam-probe/SyntheticCamera.cpp)
target_link_libraries(vantiro_synthcam PRIVATE vantiro_dshow)
vantiro_test(vcam_probe_tests SOURCES vcam-probe/ProbeOptionsTest.cpp vcam-probe/ProbeProcessTest.cpp
  LIBS vantiro_vcamprobe vantiro_win32)
add_dependencies(vcam_probe_tests vcam-probe vantiro_synthcam)
target_compile_definitions(vcam_probe_tests PRIVATE VCAM_PROBE="$<TARGET_FILE:vcam-probe>"
  SYNTHETIC_CAMERA="$<TARGET_FILE:vantiro_synthcam>")
