find_package(X11 REQUIRED)
vantiro_test(widgets_kit_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/KitTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KitUtilsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVButtonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVCheckBoxTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVMenuTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TitleBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BasalWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVScrollBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OVComboBoxTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SmallWidgetsTest.cpp
  LIBS vantiro_widgets Qt6::Test X11::X11 X11::Xtst
  LABELS gui)

# The move and resize through a window manager, on a display of its own
# where openbox manages the windows.
add_test(NAME wm.BasalWidget.MovesAndResizesThroughTheWindowManager
  COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-window-manager $<TARGET_FILE:widgets_kit_tests>
          --gtest_filter=BasalWidget.MovesAndResizesThroughTheWindowManager)
set_tests_properties(wm.BasalWidget.MovesAndResizesThroughTheWindowManager PROPERTIES LABELS gui TIMEOUT 120)
