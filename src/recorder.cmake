# The recorder and the live push: encoders, frame records, NAL unit tools,
# the RTMP publisher and connection, and the recorder's implementation. The
# exported facade (Record.cpp) sits with the pipeline, which calls it.
pkg_check_modules(RECORDER_RTMP REQUIRED IMPORTED_TARGET librtmp)
add_library(vantiro_recorder_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/recorder/AvcNalTools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/CComBuf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/av_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/audio_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/video_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/RgbToI420.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/CCodec_FdkaacEnc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/EncivoLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/LibRtmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/RtmpTags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/RtmpAddress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/rtmp_publisher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder/RecordImpl.cpp)
target_include_directories(vantiro_recorder_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/recorder ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vantiro_recorder_core PUBLIC vantiro_aac vantiro_reelsave Qt6::Gui Boost::headers
  PRIVATE PkgConfig::RECORDER_RTMP vantiro_tracewell vantiro_win32 Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(vantiro_recorder_core PUBLIC ${PROJECT_SOURCE_DIR}/platform/encivo)

target_link_libraries(vantiro_pipeline PUBLIC vantiro_recorder_core)
# The encoder library is loaded from beside the engine.
add_dependencies(Halvane Encivo)
# Threads started here get their own signal stack.
target_link_libraries(vantiro_recorder_core PRIVATE vantiro_sigstack)
