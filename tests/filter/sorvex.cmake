add_executable(filter_peer ${CMAKE_CURRENT_LIST_DIR}/FilterPeer.cpp)
target_link_libraries(filter_peer PRIVATE vantiro_dshow vantiro_trsdata vantiro_shm)
vantiro_test(sorvex_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/SorvexTest.cpp
  LIBS vantiro_filtercore vantiro_dshow vantiro_com vantiro_shm)
target_compile_definitions(sorvex_tests PRIVATE VANTIRO_TEST_VERSION_DIR="${VANTIRO_VERSION_DIR}")
add_dependencies(sorvex_tests filter_peer Sorvex regsvr)
