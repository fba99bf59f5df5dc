# The Media tab: its folder listing, thumbnails, renaming, play orders and
# playlist state (headless), and its pages, dialog and cell painters.
find_package(Qt6 REQUIRED COMPONENTS DBus)

add_library(vantiro_mediapanels_core STATIC
  FolderReveal.cpp
  MediaFolders.cpp
  MediaDuration.cpp
  MediaFileRename.cpp
  MediaFolderListing.cpp
  MediaMenuRules.cpp
  MediaThumbnails.cpp
  PictureShowOrder.cpp
  VideoPlayOrder.cpp
  VideoPlaylist.cpp)
target_link_libraries(vantiro_mediapanels_core PUBLIC vantiro_settings Qt6::Gui Qt6::DBus PRIVATE vantiro_basekit)
set_target_properties(vantiro_mediapanels_core PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(vantiro_mediapanels STATIC
  HalvaneMediaPanelEngine.cpp
  MediaPictures.cpp
  MediaScreenBinding.cpp
  MediaTips.cpp
  TakePictureScreen.cpp
  VsChildDelegate.cpp
  fileDelegate.cpp
  videosources.cpp
  widgetpagepicture.cpp
  widgetpagevideo.cpp)
target_link_libraries(vantiro_mediapanels PUBLIC vantiro_mediapanels_core vantiro_widgets vantiro_settings Qt6::Widgets
  PRIVATE vantiro_mainscreen Halvane)
set_target_properties(vantiro_mediapanels PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
