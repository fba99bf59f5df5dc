vantiro_test(filtercore_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SharedAreaAccessTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraNameTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FrameMathsTest.cpp
  LIBS vantiro_filtercore)
