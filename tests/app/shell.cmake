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
