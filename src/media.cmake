# Media file playback through LibVLC. The player's arithmetic and text rules
# sit in a static library of their own so that tests reach them without a
# decoder.
pkg_check_modules(MEDIA_LIBVLC REQUIRED IMPORTED_TARGET libvlc)

add_library(halvane_media_core STATIC ${CMAKE_CURRENT_LIST_DIR}/PlayFileRules.cpp)
target_include_directories(halvane_media_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(halvane_media_core PUBLIC Qt6::Core)

target_sources(Halvane PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlayFileControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseRendererDevices.cpp)
target_link_libraries(Halvane PRIVATE halvane_media_core halvane_capture_core vantiro_dshow vantiro_com
  vantiro_basekit PkgConfig::MEDIA_LIBVLC vantiro_pulse Qt6::Widgets Boost::headers)
