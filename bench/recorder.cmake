# Recording 1280 x 720 at 30 pictures a second in real time, next to ffmpeg's
# libx264 encoding the same pictures with the same settings.
vantiro_bench(recorder_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorder/RecordBench.cpp LIBS Halvane Qt6::Gui)
