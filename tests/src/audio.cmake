vantiro_test(audio_core_tests SOURCES audio/PcmRoutinesTest.cpp audio/SoundConvertTest.cpp audio/MixQueueTest.cpp
  audio/SoundMixerTest.cpp audio/StagingAreaTest.cpp LIBS halvane_audio_core)
vantiro_test(audio_stage_tests SOURCES audio/AudioHandleTest.cpp LIBS Halvane Qt6::Gui Boost::headers)
target_sources(audio_core_tests PRIVATE audio/GrabberCallbackTest.cpp)

pkg_check_modules(AUDIO_TEST_LOG4CPLUS REQUIRED IMPORTED_TARGET log4cplus)
vantiro_test(kalaok_tests SOURCES audio/KalaOKTest.cpp
  LIBS Halvane pulse_test_server vantiro_com vantiro_tracewell PkgConfig::AUDIO_TEST_LOG4CPLUS Qt6::Gui Boost::headers)
