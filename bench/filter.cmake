# The camera's sample filling against libyuv doing the same scaling and
# conversion; libyuv is used here only.
find_path(LIBYUV_INCLUDE_DIR libyuv.h)
find_library(LIBYUV_LIBRARY yuv)
if(LIBYUV_INCLUDE_DIR AND LIBYUV_LIBRARY)
  vantiro_bench(filter_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/filter/FillBufferBench.cpp LIBS vantiro_filtercore)
  target_include_directories(filter_bench PRIVATE ${LIBYUV_INCLUDE_DIR})
  target_link_libraries(filter_bench PRIVATE ${LIBYUV_LIBRARY})
endif()
