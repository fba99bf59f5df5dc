vantiro_bench(face_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/face/FaceBench.cpp LIBS vantiro_face Qt6::Gui)
target_compile_definitions(face_bench PRIVATE
  VANTIRO_FACE_PHOTO="/usr/lib/python3/dist-packages/skimage/data/astronaut.png")
