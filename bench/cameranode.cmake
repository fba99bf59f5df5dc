# The PipeWire camera node against a private PipeWire: frame latency from the
# engine's write to a consumer's buffer and the node's processor time per
# frame, beside the client pin's fill in the same run.
if(TARGET vantiro_testsupport)
  pkg_check_modules(PIPEWIRE_BENCH REQUIRED IMPORTED_TARGET libpipewire-0.3)
  vantiro_bench(cameranode_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/cameranode/CameraNodeBench.cpp
    LIBS vantiro_cameranode vantiro_testsupport PkgConfig::PIPEWIRE_BENCH)
endif()
