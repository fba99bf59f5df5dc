find_package(X11 REQUIRED)
vantiro_test(engine_holder_tests SOURCES shell/EngineHolderTest.cpp LIBS vantiro_shell_core Boost::headers)

# The hand-over between capture threads and the GUI side, under
# ThreadSanitizer whatever the build type: a race fails the run.
# (A sanitizer build has its own instrumentation, which does not mix.)
if(NOT VANTIRO_SANITIZE)
  vantiro_test(engine_holder_race_tests SOURCES shell/EngineHolderRaceTest.cpp LIBS vantiro_shell_core Boost::headers)
  target_compile_options(engine_holder_race_tests PRIVATE -fsanitize=thread -g -O1)
  target_link_options(engine_holder_race_tests PRIVATE -fsanitize=thread)
endif()

vantiro_test(shell_core_tests SOURCES shell/ShellCoreTest.cpp LIBS vantiro_shell_core Qt6::Core)

# The shell under Xvfb: each case on a display of its own, so key grabs,
# the tray and the show request never meet another test's.
vantiro_test(shell_tests
  SOURCES shell/ShellGuiTest.cpp shell/ShellTestMain.cpp shell/TestTip.h
          ${PROJECT_SOURCE_DIR}/tests/platform/netpull/LoopbackHttpServer.cpp
  LIBS vantiro_app vantiro_shell vantiro_win32 vantiro_settings X11::X11 X11::Xtst Qt6::Test
  LABELS gui)
set_target_properties(shell_tests PROPERTIES AUTOMOC ON)
target_include_directories(shell_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform/netpull ${CMAKE_CURRENT_LIST_DIR}/shell)
target_compile_definitions(shell_tests PRIVATE
  VANTIRO_OWN_DISPLAY_SCRIPT="${PROJECT_SOURCE_DIR}/tests/support/own-display"
  VANTIRO_CATALOGUE_DIR="${VANTIRO_VERSION_DIR}"
  VANTIRO_INSTALL_ROOT="${VANTIRO_INSTALL_ROOT}"
  VANTIRO_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(shell_tests vantiro_translations vantiro vantirodll)
