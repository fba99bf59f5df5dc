# The video pipeline: the frame steps, the processor image operations and the
# exported pipeline class. An object library, so that tests link the steps
# without the whole engine and the engine exports the classes it carries.
add_library(vantiro_pipeline OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/Record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoDataProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/FrameOps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/EffectPassAdapter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/FilterConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline/VideoDataProcessImpl.cpp)
target_include_directories(vantiro_pipeline PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/pipeline
  ${CMAKE_CURRENT_LIST_DIR}/overlays)
target_link_libraries(vantiro_pipeline PUBLIC Qt6::Gui Boost::headers Boost::system vantiro_com vantiro_trsdata
  vantiro_dshow vantiro_effects vantiro_tracewell vantiro_overlays_core vantiro_flash
  Threads::Threads)

target_link_libraries(Halvane PRIVATE vantiro_pipeline)
# The engine's own parts (filter, effect pass, overlays, background video).
target_sources(Halvane PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pipeline/StandardParts.cpp)
