# The effect pass (colour, filter, colour key, smoothing, sharpening, stretch)
# on OpenGL compute or fragment programs, with the same maths on the processor.
# An object library so tests and benchmarks link it without the whole engine.
find_package(TBB REQUIRED)
qt_add_resources(VANTIRO_EFFECT_SHADERS effects/shaders/effect_shaders.qrc)
add_library(vantiro_effects OBJECT
  effects/EffectParams.cpp
  effects/EffectKeys.cpp
  effects/EffectRunner.cpp
  effects/EffectRunnerChoice.cpp
  effects/EffectPass.cpp
  effects/EffectReference.cpp
  effects/HueBoundaries.cpp
  effects/EffectTables.cpp
  effects/ImageScaling.cpp
  effects/CpuEffectRunner.cpp
  effects/ComputeEffectRunner.cpp
  effects/FragmentEffectRunner.cpp
  ${VANTIRO_EFFECT_SHADERS})
target_include_directories(vantiro_effects PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/effects)
target_link_libraries(vantiro_effects PUBLIC vantiro_gpu vantiro_tracewell TBB::tbb Qt6::Core)
target_link_libraries(Halvane PRIVATE vantiro_effects)
# The processor's maths must round as the graphics programs do: no fused
# multiply-adds.
set_source_files_properties(effects/EffectReference.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
