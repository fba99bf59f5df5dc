vantiro_test(filtercore_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SharedAreaAccessTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraNameTest.cpp
  LIBS vantiro_filtercore)
