#pragma once

#include "platform/dshow/CFactoryTemplate.h"

// Registers (or removes) every class of a module's template table: the class
// key with its name and the module as in-process server ("ThreadingModel"
// "Both"), and the filter in the default filter category with its setup
// data, replacing any earlier registration. `moduleAddress` is any address
// inside the module (the table itself will do). Returns the first failure.
HRESULT AMovieDllRegisterServer2(
    BOOL doRegister, const CFactoryTemplate* templates, int count, const void* moduleAddress);
