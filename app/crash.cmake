# The crash handler is installed when the main library is loaded, before any
# other of its load-time objects.
add_library(vantiro_appcrash OBJECT CrashSetup.cpp)
target_link_libraries(vantiro_appcrash PUBLIC vantiro_crash)
