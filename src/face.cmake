# Face models and face shaping. The core (landmark sets, warps, pendant
# placement) needs no models and no window; the step adds the loader and the
# tracker. Static libraries, so that whatever links the pipeline gets them.
find_package(OpenCV REQUIRED COMPONENTS core imgproc)
add_library(vantiro_face_core STATIC
  face/FaceLandmarks.cpp
  face/LocalWarp.cpp
  face/EyeEnlargement.cpp
  face/FaceWarpPlan.cpp
  face/FacePendantPlacement.cpp)
target_include_directories(vantiro_face_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/face ${OpenCV_INCLUDE_DIRS})
target_link_libraries(vantiro_face_core PUBLIC ${OpenCV_LIBS} Qt6::Gui)

add_library(vantiro_face STATIC
  face/FaceModelSources.cpp
  face/FaceModelLoader.cpp
  face/FaceShapingStep.cpp)
target_include_directories(vantiro_face PUBLIC ${CMAKE_CURRENT_LIST_DIR}/face ${CMAKE_CURRENT_LIST_DIR}/pipeline)
target_link_libraries(vantiro_face PUBLIC vantiro_face_core vantiro_landmarks Qt6::Gui
  PRIVATE vantiro_zip vantiro_basekit vantiro_win32 Threads::Threads)
