/*
 * Exports an unmangled factory that returns null when allocation fails.
 */
#include "platform/echotap/PulseCirculator.h"

#include <new>

extern "C" __attribute__((visibility("default"))) ILoopBackCirculator* CreateACirculator()
{
    return new (std::nothrow) ov::echotap::PulseCirculator();
}
