vantiro_test(pipeline_frameops_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/FrameOpsTest.cpp
  LIBS vantiro_pipeline vantiro_effects vantiro_tracewell)
vantiro_test(pipeline_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/PipelineFixture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pipeline/FrameStepsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pipeline/VideoDataProcessTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pipeline/EffectStepTest.cpp
  LIBS vantiro_pipeline vantiro_effects vantiro_tracewell)
# The engine against the real filter module, in one process.
vantiro_test(pipeline_filter_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/EngineToFilterTest.cpp
  LIBS Halvane vantiro_shm vantiro_com vantiro_trsdata vantiro_tracewell Qt6::Gui)
target_compile_definitions(pipeline_filter_tests PRIVATE VANTIRO_VERSION_DIR="${VANTIRO_VERSION_DIR}")
add_dependencies(pipeline_filter_tests Sorvex regsvr)
# Two processes: the pipeline here, a camera client beside it.
vantiro_test(pipeline_client_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/CameraClientTest.cpp
  LIBS Halvane vantiro_win32 Qt6::Gui)
target_compile_definitions(pipeline_client_tests PRIVATE VANTIRO_VERSION_DIR="${VANTIRO_VERSION_DIR}")
add_dependencies(pipeline_client_tests Sorvex regsvr vcam-probe)
