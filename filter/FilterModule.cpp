#include "filter/FilterModule.h"

#include "filter/CameraName.h"
#include "platform/tracewell/Logger.h"
#include "platform/win32/ModulePath.h"

FilterModule::State& FilterModule::state()
{
    // Never destroyed: the module's unload step still needs it after the
    // process's exit handlers have run.
    static State* s = new State;
    return *s;
}

void FilterModule::load()
{
    State& s = state();
    refreshCameraName();
    std::string error;
    std::string notice;
    s.section = SharedSection::attach(&error, &notice);
    if (!notice.empty())
        OV_LOG(ov::logger::kWarning, "filter\\sorvex", __LINE__, notice);
    if (s.section) {
        s.access = std::make_unique<SharedAreaAccess>(*s.section->area(), s.frameLock, s.flagLock);
    } else {
        // In a camera client, which set up no log, the line reaches its
        // error output, so the refusal is never silent.
        OV_LOG(ov::logger::kFailure, "filter\\sorvex", __LINE__,
            "the virtual camera shows only its splash picture: " << error);
    }
}

void FilterModule::unload()
{
    if (state().section)
        state().section->leave();
}

SharedAreaAccess* FilterModule::area()
{
    return state().access.get();
}

std::u16string FilterModule::refreshCameraName()
{
    std::u16string name = CameraName::read(true);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.nameLock);
    s.cameraName = name;
    return name;
}

std::u16string FilterModule::cameraName()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.nameLock);
    return s.cameraName;
}

std::string FilterModule::path()
{
    return ModulePath::of(reinterpret_cast<const void*>(&FilterModule::load));
}
