# The zip reader: an object library, so the main library and the engine
# library each carry their own copy.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(ZLIB REQUIRED)
add_library(vantiro_zip OBJECT
  zip/ZipCipher.cpp
  zip/ZipItemStream.cpp
  zip/ZipNames.cpp
  zip/ZipOutput.cpp
  zip/ZipReader.cpp
  zip/ZipSource.cpp
  zip/ZipTimes.cpp)
target_include_directories(vantiro_zip PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/zip)
target_link_libraries(vantiro_zip PUBLIC PkgConfig::MINIZIP ZLIB::ZLIB)
