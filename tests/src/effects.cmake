vantiro_test(effects_tests SOURCES effects/EffectMathsTest.cpp effects/FastEffectRunnerTest.cpp effects/EffectCases.cpp
             effects/EffectFrames.cpp LIBS vantiro_effects)
# The graphics runners run twice: on the X display the suite runs under, and
# with no X at all (the surfaceless platform).
vantiro_test(effects_gpu_tests SOURCES effects/EffectRunnersTest.cpp effects/EffectPassTest.cpp
             effects/EffectCases.cpp effects/EffectFrames.cpp LIBS vantiro_effects LABELS gpu)
target_include_directories(effects_gpu_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/capture)
gtest_discover_tests(effects_gpu_tests TEST_PREFIX "noX." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 300 LABELS gpu ENVIRONMENT "DISPLAY=")
