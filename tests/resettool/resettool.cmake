vantiro_test(resettool_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResetToolTest.cpp LIBS vantiro_com vantiro_win32)
target_compile_definitions(resettool_tests PRIVATE VANTIRO_TEST_VERSION_DIR="${VANTIRO_VERSION_DIR}")
add_dependencies(resettool_tests Pyloner regsvr Sorvex)
