# vcam-probe against the real camera: memory and frame rate of a long capture.
if(TARGET Sorvex)
  vantiro_bench(probe_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools/ProbeCaptureBench.cpp)
  add_dependencies(probe_bench vcam-probe regsvr Sorvex)
  target_compile_definitions(probe_bench PRIVATE VANTIRO_BENCH_VERSION_DIR="${VANTIRO_VERSION_DIR}")
endif()
