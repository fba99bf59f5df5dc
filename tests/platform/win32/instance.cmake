vantiro_test(win32_instance_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceTest.cpp LIBS vantiro_win32)
