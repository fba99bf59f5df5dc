vantiro_test(face_core_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/face/LocalWarpTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/face/EyeEnlargementTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/face/FaceWarpPlanTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/face/FacePendantPlacementTest.cpp
  LIBS vantiro_face_core)
vantiro_test(face_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/face/FaceModelLoaderTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/face/FaceShapingStepTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/face/FaceInPipelineTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pipeline/PipelineFixture.cpp
  LIBS vantiro_face vantiro_pipeline vantiro_effects vantiro_tracewell Qt6::Gui)
target_include_directories(face_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pipeline)
target_compile_definitions(face_tests PRIVATE
  VANTIRO_FACE_PHOTO="/usr/lib/python3/dist-packages/skimage/data/astronaut.png")
