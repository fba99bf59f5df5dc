# Usage reports: documents and their sending threads (no widgets).
add_library(vantiro_stats_core STATIC stats/UsageReport.cpp stats/UsageSender.cpp)
target_include_directories(vantiro_stats_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/stats)
target_link_libraries(vantiro_stats_core PUBLIC Qt6::Core PRIVATE vantiro_netpull)
