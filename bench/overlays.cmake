vantiro_bench(overlay_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlays/OverlayBench.cpp
  LIBS vantiro_overlays vantiro_pipeline vantiro_effects vantiro_zip)
target_compile_definitions(overlay_bench PRIVATE OVERLAY_BENCH_DATA="${PROJECT_SOURCE_DIR}/tests/src/overlays/data")
