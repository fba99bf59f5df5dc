#pragma once

#include "platform/com/HResult.h"

#include <cstdint>

// Prepares COM use on a thread: the first call makes the classes this
// process serves itself available to CoCreateInstance (filter graph, system
// device enumerator, sample grabber, null renderer). Later calls only count.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, std::uint32_t flags);
void CoUninitialize();
