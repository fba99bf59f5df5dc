#pragma once

#include "platform/com/Unknown.h"

// Creating objects by class identifier, as COM does for in-process servers.
inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr std::uint32_t CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr std::uint32_t CLSCTX_INPROC = 0x3;
inline constexpr std::uint32_t CLSCTX_ALL = 0x17;

// The entry point every in-process server exports.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** ppv);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

// Classes served by this process itself (the filter mapper, the filter
// graph...) are created directly; any other class is looked up in the class
// registry, its `InprocServer32` library is loaded (an absolute path only)
// and asked through its `DllGetClassObject`. Loaded servers stay loaded.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID iid, void** ppv);

// The class factory of a registered class, as CoCreateInstance finds it.
HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, void* reserved, REFIID iid, void** ppv);

// Makes `create` serve `clsid` inside this process, before the registry.
using BuiltinCreateFn = HRESULT (*)(IUnknown* outer, REFIID iid, void** ppv);
void CoRegisterBuiltinClass(REFCLSID clsid, BuiltinCreateFn create);
