vantiro_test(stats_tests
  SOURCES stats/UsageReportTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/netpull/LoopbackHttpServer.cpp
  LIBS vantiro_stats_core vantiro_netpull Qt6::Core)
target_include_directories(stats_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/netpull)
