# Build-wide settings shared by every component.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# Libraries export only what they mark; static helpers linked into two
# libraries (qt_post, the zip reader) then keep one instance in each.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
# Keep assertions in every build: they guard the shared-memory layout.
set(CMAKE_CXX_FLAGS_RELEASE "-O2")
set(CMAKE_C_FLAGS_RELEASE "-O2")

option(VANTIRO_BUILD_TESTS "Build the test suite" ON)
option(VANTIRO_BUILD_BENCH "Build the benchmarks" ON)
# OFF; ON (or "address") for AddressSanitizer with UndefinedBehaviorSanitizer;
# "thread" for ThreadSanitizer.
set(VANTIRO_SANITIZE OFF CACHE STRING "Sanitizers: OFF, ON/address, or thread")
set_property(CACHE VANTIRO_SANITIZE PROPERTY STRINGS OFF ON address thread)
# libFuzzer targets in fuzz/ (scripts/fuzz builds them).
option(VANTIRO_FUZZ "Build the fuzz targets (clang only)" OFF)
include(${CMAKE_CURRENT_LIST_DIR}/VantiroUnity.cmake)

# A compiler cache, where the machine has one, keeps the objects of earlier
# builds: a second build tree of the same sources (another checkout, the
# sanitizer trees' shared parts, CI after a session) compiles only what
# changed. Paths below the checkout's parent are hashed relative to it, so
# two checkouts side by side share their entries.
option(VANTIRO_CCACHE "Compile through ccache when it is installed" ON)
find_program(VANTIRO_CCACHE_PROGRAM ccache)
if(VANTIRO_CCACHE AND VANTIRO_CCACHE_PROGRAM)
  get_filename_component(vantiro_ccache_base "${PROJECT_SOURCE_DIR}/.." ABSOLUTE)
  set(vantiro_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${vantiro_ccache_base} CCACHE_NOHASHDIR=1
    ${VANTIRO_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${vantiro_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${vantiro_launcher})
endif()

add_compile_options(-Wall -Wextra)
# A shared library with an unresolved symbol fails at its link, not when a
# program first loads it.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--no-undefined")
if(VANTIRO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC notes each std::atomic_thread_fence the detector does not model (the
    # shared area's write count, Boost.Asio's scheduler). Ordering made by a
    # fence alone would show as a race, and a race fails its test; the note
    # itself finds nothing.
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-tsan>)
  endif()
  add_link_options(-fsanitize=thread)
  # Tests that measure keeping up in real time know they cannot here.
  add_compile_definitions(VANTIRO_THREAD_SANITIZER=1 VANTIRO_INSTRUMENTED=1)
elseif(VANTIRO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The instrumentation leads GCC to false "may be used uninitialized"
    # warnings inside the standard library (std::regex's std::function); the
    # normal build, at the same optimisation, keeps the warning.
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-maybe-uninitialized>)
  endif()
  add_link_options(-fsanitize=address,undefined)
  # The few tests that judge keeping up in real time ask less of it here,
  # and the recorder's own real-time cases are left to the normal build.
  add_compile_definitions(VANTIRO_ADDRESS_SANITIZER=1 VANTIRO_INSTRUMENTED=1)
endif()
if(VANTIRO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VANTIRO_FUZZ needs clang (scripts/fuzz chooses it)")
  endif()
  # Everything the targets link is instrumented for coverage and checked by
  # AddressSanitizer and UndefinedBehaviorSanitizer; only the targets
  # themselves link libFuzzer's driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The few tests that judge keeping up in real time ask less of it here.
  add_compile_definitions(VANTIRO_ADDRESS_SANITIZER=1 VANTIRO_INSTRUMENTED=1)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network OpenGL Xml Test)
find_package(Boost 1.74 REQUIRED COMPONENTS system thread filesystem)

# The build tree mirrors the installed layout: the launcher in the install
# root, everything else in the folder named after the version.
set(VANTIRO_VERSION ${PROJECT_VERSION})
set(VANTIRO_INSTALL_ROOT ${CMAKE_BINARY_DIR}/install-root)
set(VANTIRO_VERSION_DIR ${VANTIRO_INSTALL_ROOT}/${VANTIRO_VERSION})
file(MAKE_DIRECTORY ${VANTIRO_VERSION_DIR})
file(WRITE ${VANTIRO_INSTALL_ROOT}/version.ini "[config]\nver=${VANTIRO_VERSION}\n")
add_compile_definitions(VANTIRO_VERSION_STRING="${VANTIRO_VERSION}")

# Places a deliverable in the version folder (or the install root) and lets it
# find its sibling libraries there, through $ORIGIN only: no build-tree path
# is written into a deliverable, so a moved or copied tree loads its own
# libraries and nothing of the place it was built in.
function(vantiro_deliverable target where)
  if(where STREQUAL "ROOT")
    set(dir ${VANTIRO_INSTALL_ROOT})
    set(rpath "$ORIGIN/${VANTIRO_VERSION}")
  else()
    set(dir ${VANTIRO_VERSION_DIR})
    set(rpath "$ORIGIN")
  endif()
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "${rpath}")
endfunction()

# A test's own sources are compiled at -O1, which takes a quarter less time
# than -O2 for code that runs as fast where it matters: the program and the
# tests' shared support (decoders, fixtures) keep -O2. The tests are most of
# what CI compiles on its two processors.
function(vantiro_test_optimisation target)
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# Tests: vantiro_test(NAME [SERIAL] SOURCES a.cpp b.cpp LIBS x y [LABELS gui])
# Each test binary runs its cases through CTest; discovery happens at test
# time so GUI tests are never started at build time without a display.
function(vantiro_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vantiro_test_optimisation(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} vantiro_testsupport vantiro_casewatchdog GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${VANTIRO_VERSION_DIR}")
  # A case that hangs is ended by the program's own watchdog (270 s unless
  # told otherwise), before this timeout, with what it waited for.
  set(props TIMEOUT 300)
  if(T_LABELS)
    list(APPEND props LABELS ${T_LABELS})
  endif()
  # SERIAL: the tests judge sound and pictures in real time against a sound
  # server's loop-back; the suite's other tests do not run beside them.
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(VANTIRO_SANITIZE STREQUAL "thread")
    list(APPEND props ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
  elseif(VANTIRO_SANITIZE)
    list(APPEND props ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

include(GoogleTest)

