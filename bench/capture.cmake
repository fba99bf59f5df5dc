pkg_check_modules(BENCH_TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
vantiro_bench(capture_bench SOURCES capture/FrameConvertBench.cpp
  LIBS vantiro_v4l2 vantiro::libyuv PkgConfig::BENCH_TURBOJPEG)
