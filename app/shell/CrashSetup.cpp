// Load-time set-up of the main library. The crash handler is made first of
// all its static objects (the lowest initialisation priority), so a crash in
// any later load-time work (the settings store reading its file, the engine
// holder) is reported too; being first, it is also put back last at unload.

#include "platform/crash/CrashHandler.h"

namespace {

__attribute__((init_priority(101))) ov::crash::CrashHandler crashHandler;

} // namespace
