# The camera's PipeWire node against a private PipeWire and WirePlumber, with
# GStreamer's pipewiresrc as the consumer.
vantiro_test(cameranode_layout_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraNodeLayoutTest.cpp
  LIBS vantiro_cameranode)
vantiro_test(cameranode_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraNodeTest.cpp
  LIBS vantiro_pipeline vantiro_effects vantiro_cameranode vantiro_tracewell Qt6::Gui)
target_compile_definitions(cameranode_tests PRIVATE VANTIRO_VERSION_DIR="${VANTIRO_VERSION_DIR}")
add_dependencies(cameranode_tests Sorvex regsvr Pyloner vantiro-camera)
