vantiro_test(widgets_kit2_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/KitTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVLineEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SliderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChannelMicroSliderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVMenuAnimationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OvBasalTablewidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVMessageBoxTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVTableViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVToolButtonTest.cpp
  LIBS vantiro_widgets Qt6::Test
  LABELS gui)
