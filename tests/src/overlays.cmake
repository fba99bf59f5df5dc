vantiro_test(overlays_core_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlays/LyricParserTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/overlays/OverlayRulesTest.cpp
  LIBS vantiro_overlays_core)
# Elements, caption, lyrics and the animation overlay, drawn offscreen.
vantiro_test(overlays_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlays/OverlayElementsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/overlays/TextAndFlashTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/overlays/OffscreenApp.cpp
  LIBS vantiro_overlays vantiro_pipeline vantiro_effects vantiro_zip)
target_compile_definitions(overlays_tests PRIVATE OVERLAY_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/overlays/data")
