vantiro_test(media_rules_tests SOURCES media/PlayFileRulesTest.cpp LIBS halvane_media_core)

# Plays small files made with ffmpeg at test time; sound goes nowhere unless
# a sound server happens to run.
vantiro_test(media_tests SOURCES media/PlayFileControlTest.cpp
  LIBS Halvane Qt6::Widgets Boost::headers LABELS gui)
