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
  ${CMAKE_CURRENT_LIST_DIR}/AudioStagingArea.cpp)
target_include_directories(halvane_audio_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(halvane_audio_core PUBLIC Threads::Threads PRIVATE PkgConfig::SPEEXDSP)

target_sources(Halvane PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioHandle.cpp)
target_link_libraries(Halvane PRIVATE halvane_audio_core Qt6::Core Boost::headers)
