vantiro_test(pipeline_frameops_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/FrameOpsTest.cpp
  LIBS vantiro_pipeline vantiro_tracewell)
vantiro_test(pipeline_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/PipelineFixture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pipeline/FrameStepsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pipeline/VideoDataProcessTest.cpp
  LIBS vantiro_pipeline vantiro_tracewell)
