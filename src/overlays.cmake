# Overlays drawn over the frame: pictures and stickers, caption, lyrics, the
# animation overlay and the background video behind the colour key. The rules
# (lyric files, caption motion, pendant descriptions, placement, transparency)
# sit in a core library tested without a display.
add_library(vantiro_overlays_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/overlays/CLyric.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/CaptionMotion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/OverlayPixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/OverlayPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/PendantConfig.cpp)
target_include_directories(vantiro_overlays_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/overlays)
target_link_libraries(vantiro_overlays_core PUBLIC Qt6::Core Qt6::Gui)

# The overlay steps the pipeline calls; an object library so that tests link
# them with the pipeline's steps and without the whole engine.
add_library(vantiro_overlays OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/overlays/MyStaticImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/MyAnimationImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/PendantPackage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/OverlayImages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/CaptionOverlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/LyricOverlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/FlashMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/FlashOverlayControl.cpp)
target_include_directories(vantiro_overlays PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/overlays
  ${CMAKE_CURRENT_LIST_DIR}/pipeline)
target_link_libraries(vantiro_overlays PUBLIC vantiro_overlays_core vantiro_flash vantiro_zip vantiro_tracewell
  Qt6::Gui Boost::headers)
target_link_libraries(Halvane PRIVATE vantiro_overlays)

# The background video's player and sink belong to the engine itself.
target_sources(Halvane PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/overlays/cutoutDataCallBack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlays/CutoutBackground.cpp)
