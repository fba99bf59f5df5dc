# The Media tab: headless rules first, then the widgets.
vantiro_test(mediapanels_core_tests
  SOURCES MediaFolderListingTest.cpp MediaThumbnailsTest.cpp MediaFileRenameTest.cpp VideoPlayOrderTest.cpp
          VideoPlaylistTest.cpp PictureShowOrderTest.cpp MediaListFileTest.cpp
  LIBS vantiro_mediapanels_core Qt6::Gui)

vantiro_test(mediapanels_reveal_tests
  SOURCES FolderRevealTest.cpp FolderRevealFakes.h
  LIBS vantiro_mediapanels_core Qt6::Gui Qt6::DBus)
set_target_properties(mediapanels_reveal_tests PROPERTIES AUTOMOC ON)

vantiro_test(mediapanels_widget_tests
  SOURCES PanelWidgetsSupport.cpp CellPainterTest.cpp TakePictureScreenTest.cpp MediaTabTest.cpp
          PlaylistPagesTest.cpp
  LIBS vantiro_mediapanels vantiro_mainscreen Qt6::Widgets Qt6::Test
  LABELS gui)

# The video list on the engine's real player; clips made by ffmpeg at test time.
vantiro_test(mediapanels_player_tests
  SOURCES PanelWidgetsSupport.cpp VideoListPlayerTest.cpp
  LIBS vantiro_mediapanels Halvane Qt6::Widgets
  LABELS gui)
