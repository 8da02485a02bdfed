// COM's start on a thread in its single-threaded form and the creation of
// objects by class id, over the class registrations of our registry store
// (HKEY_CLASSES_ROOT\CLSID). This model starts no server processes: a class
// registered as a local server (LocalServer32) is known but cannot be made,
// and in-process activation goes through the server module's
// DllGetClassObject, not through here. Users link plat_config.
#pragma once

#include "platform/com/Registration.h"

namespace plat {

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;

inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);

// CoInitializeEx in the single-threaded form (Com.h counts the calls).
inline HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

// Creates an object of a class: CO_E_NOTINITIALIZED before CoInitialize,
// E_POINTER without out, E_NOTIMPL for other contexts than a local server;
// for a local server REGDB_E_CLASSNOTREG when the class is not registered as
// one and CO_E_SERVER_EXEC_FAILURE when it is (no server can be started).
inline HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* /*outer*/, DWORD context, REFIID /*iid*/, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (com_detail::InitCount() == 0) return CO_E_NOTINITIALIZED;
    if (!(context & CLSCTX_LOCAL_SERVER)) return E_NOTIMPL;
    HKEY key = nullptr;
    const std::string server = ClassKeyPath(clsid) + "\\LocalServer32";
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, server.c_str(), 0, KEY_READ, &key) != static_cast<LONG>(ERROR_SUCCESS))
        return REGDB_E_CLASSNOTREG;
    RegCloseKey(key);
    return CO_E_SERVER_EXEC_FAILURE;
}

}  // namespace plat
