/* Preloaded into the sanitizer runs (scripts/asan, scripts/tsan): modules
 * stay mapped until the process ends. Under ThreadSanitizer a report from a
 * library already unloaded (PipeWire's D-Bus module) names no library, and
 * the suppression of that library by name cannot match it. LibVLC unloads its plug-ins and the GL
 * dispatch unloads the Mesa driver before LeakSanitizer looks; a block such a
 * module keeps for life then has a stack of bare addresses ("<unknown
 * module>") that no suppression by library name can match, and what the
 * module's own data still points to counts as lost. Kept mapped, the module's
 * blocks stay reachable and every stack names its library.
 * Plain C with no runtime of its own, so that the programs the tests start
 * (shell, sound server, display) load nothing more than this. */
#include <dlfcn.h>

/* Found by tests that watch a module go (tests/support/MappedModules.h):
 * in this run none does. */
const int vantiro_modules_stay_mapped = 1;

int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
