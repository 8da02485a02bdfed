// The small COM model of the still-image driver and the shell extensions:
// interfaces are abstract classes whose first three slots are those of
// IUnknown, identified by GUIDs, made by class factories that a module hands
// out from DllGetClassObject. Results are HRESULTs (platform/base/Errors.h).
#pragma once

#include "platform/base/Errors.h"
#include "platform/base/Guid.h"
#include "platform/base/Types.h"

namespace plat {

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// Interface ids of this model (its own values).
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x4B564300, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
inline constexpr IID IID_IClassFactory = {0x4B564301, 0x434F, 0x4D00, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};

inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

class IUnknown {
public:
    // S_OK with one reference added, or E_NOINTERFACE with *out null.
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    // The new count; the object goes at 0.
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    // Makes one object and returns the interface asked for.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

// The export every in-process server offers.
using DllGetClassObjectProc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
using DllCanUnloadNowProc = HRESULT (*)();

}  // namespace plat
