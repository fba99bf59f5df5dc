# Sound: capture and levels, the mixing stage, the mixer and the converter.
# The device-independent parts sit in a static library of their own so that
# tests reach them without a sound server.
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
add_library(halvane_audio_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DebugOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PcmRoutines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSoundConvert2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMixQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSoundMixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioStagingArea.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundLevels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CAudioSampleGrabberCB.cpp)
target_include_directories(halvane_audio_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(halvane_audio_core PUBLIC vantiro_dshow Qt6::Gui Boost::headers Threads::Threads
  PRIVATE PkgConfig::SPEEXDSP)

target_sources(Halvane PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioHandle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KalaOK.cpp)
# The loop-back library is loaded at run time from the engine's own folder;
# only its interface header is compiled in.
target_include_directories(Halvane PRIVATE ${PROJECT_SOURCE_DIR}/platform/echotap)
target_link_libraries(Halvane PRIVATE halvane_audio_core vantiro_pulse vantiro_win32 vantiro_tracewell
  Qt6::Core Boost::headers ${CMAKE_DL_LIBS})
add_dependencies(Halvane echotap)
# Threads started here get their own signal stack.
target_link_libraries(halvane_audio_core PRIVATE vantiro_sigstack)
