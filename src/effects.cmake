# The effect pass (colour, filter, colour key, smoothing, sharpening, stretch)
# on OpenGL compute or fragment programs, with the same maths on the processor.
# An object library so tests and benchmarks link it without the whole engine.
find_package(TBB REQUIRED)
find_package(hwy REQUIRED)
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
  effects/FastEffectRunner.cpp
  effects/FastEffectKernels.cpp
  effects/ComputeEffectRunner.cpp
  effects/FragmentEffectRunner.cpp
  ${VANTIRO_EFFECT_SHADERS})
target_include_directories(vantiro_effects PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/effects)
target_link_libraries(vantiro_effects PUBLIC vantiro_gpu vantiro_tracewell TBB::tbb hwy::hwy Qt6::Core)
target_link_libraries(Halvane PRIVATE vantiro_effects)
# The processor's maths must round as the graphics programs do: no fused
# multiply-adds.
set_source_files_properties(effects/EffectReference.cpp effects/FastEffectRunner.cpp PROPERTIES COMPILE_OPTIONS
  "-ffp-contract=off")
# The fast runner's kernels are plain loops that the vectoriser turns into
# each instruction set's code; errno is never read, so square roots vectorise.
set_source_files_properties(effects/FastEffectKernels.cpp PROPERTIES COMPILE_OPTIONS
  "-ffp-contract=off;-O3;-fno-math-errno")
