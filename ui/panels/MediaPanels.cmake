# The Media tab: its folder listing, thumbnails, renaming, play orders and
# playlist state (headless), and its pages, dialog and cell painters.
find_package(Qt6 REQUIRED COMPONENTS DBus)

add_library(vantiro_mediapanels_core STATIC
  FolderReveal.cpp
  MediaDuration.cpp
  MediaFileRename.cpp
  MediaFolderListing.cpp
  MediaMenuRules.cpp
  MediaThumbnails.cpp
  PictureShowOrder.cpp
  VideoPlayOrder.cpp
  VideoPlaylist.cpp)
target_link_libraries(vantiro_mediapanels_core PUBLIC vantiro_settings Qt6::Gui Qt6::DBus)
set_target_properties(vantiro_mediapanels_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
