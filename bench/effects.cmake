find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc)
vantiro_bench(effects_bench SOURCES effects/EffectsBench.cpp LIBS vantiro_effects opencv_core opencv_imgproc)
