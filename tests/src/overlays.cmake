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
# The background video's sink with the engine's mixer.
vantiro_test(overlays_cutout_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlays/CutoutSinkTest.cpp ${PROJECT_SOURCE_DIR}/src/overlays/cutoutDataCallBack.cpp
  LIBS Halvane Qt6::Gui Boost::headers)
target_include_directories(overlays_cutout_tests PRIVATE ${PROJECT_SOURCE_DIR}/src/overlays)
