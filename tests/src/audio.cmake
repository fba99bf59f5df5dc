vantiro_test(audio_core_tests SOURCES audio/PcmRoutinesTest.cpp audio/SoundConvertTest.cpp audio/MixQueueTest.cpp
  audio/SoundMixerTest.cpp audio/StagingAreaTest.cpp LIBS halvane_audio_core)
vantiro_test(audio_stage_tests SOURCES audio/AudioHandleTest.cpp LIBS Halvane Qt6::Gui Boost::headers)
