vantiro_bench(pipeline_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline/PipelineBench.cpp LIBS vantiro_pipeline vantiro_effects vantiro_overlays vantiro_zip)
