# Stand-ins for the main library, laid out by the tests in private install roots.
add_library(fake_appmain SHARED ${CMAKE_CURRENT_LIST_DIR}/FakeMainLibrary.cpp)
target_link_libraries(fake_appmain PRIVATE vantiro_win32)
add_library(fake_noappmain SHARED ${CMAKE_CURRENT_LIST_DIR}/NoAppMainLibrary.cpp)
vantiro_test(launcher_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/LauncherTest.cpp LIBS vantiro_win32)
target_compile_definitions(launcher_tests PRIVATE
  VANTIRO_TEST_LAUNCHER="$<TARGET_FILE:vantiro>"
  VANTIRO_TEST_FAKE_APPMAIN="$<TARGET_FILE:fake_appmain>"
  VANTIRO_TEST_FAKE_NOAPPMAIN="$<TARGET_FILE:fake_noappmain>")
add_dependencies(launcher_tests vantiro fake_appmain fake_noappmain)
