/*
 * Loads the encoder library with dlopen and hands out its create and destroy functions. One mutex
 * guards the module and both pointers, so threads may call load at once and the getters see either
 * null or a finished load. The module is not closed after a success, which keeps the pointers
 * valid.
 */
#include "src/recorder/EncivoLibrary.h"

#include "platform/tracewell/Logger.h"
#include "platform/win32/ModulePath.h"

#include <dlfcn.h>

#include <mutex>

namespace EncivoLibrary {

namespace {
std::mutex gLock;
void* gModule = nullptr;
NewVideoEncoderFn gNew = nullptr;
DeleteVideoEncoderFn gDelete = nullptr;
} // namespace

bool load()
{
    std::lock_guard<std::mutex> lock(gLock);
    if (gModule)
        return true;
    // The library lies beside the module that holds the recorder.
    const std::string path
        = ModulePath::folderOf(reinterpret_cast<const void*>(&EncivoLibrary::load)) + "/" + kEncivoLibraryName;
    // RTLD_NOW makes an unresolved function symbol fail here rather than at its first call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        OV_LOG(ov::logger::kFailure, "src\\record", 141, "load Encivo.dll failed ecode:" << (reason ? reason : ""));
        return false;
    }
    auto create = reinterpret_cast<NewVideoEncoderFn>(dlsym(module, "NewVideoEncoder"));
    auto destroy = reinterpret_cast<DeleteVideoEncoderFn>(dlsym(module, "DeleteVideoEncoder"));
    if (!create || !destroy) {
        // Read before dlclose, which could replace the message.
        const char* reason = dlerror();
        OV_LOG(ov::logger::kFailure, "src\\record", 150,
            "get funcitons NewVideoDecoder/DeleteVideoDecoder from Encivo.dll failed ! ecode:" << (reason ? reason
                                                                                                          : ""));
        dlclose(module);
        return false;
    }
    // Stored only once both symbols are found, so a set gModule means both pointers are usable.
    gModule = module;
    gNew = create;
    gDelete = destroy;
    return true;
}

NewVideoEncoderFn newVideoEncoder()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gNew;
}

DeleteVideoEncoderFn deleteVideoEncoder()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gDelete;
}

} // namespace EncivoLibrary
