// The small COM model of the still-image driver and the shell extensions:
// interfaces are abstract classes whose first three slots are those of
// IUnknown, identified by GUIDs, made by class factories that a module hands
// out from DllGetClassObject. Results are HRESULTs (platform/base/Errors.h).
#pragma once

#include "platform/base/Errors.h"
#include "platform/base/Guid.h"
#include "platform/base/Types.h"

#include <atomic>
#include <new>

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

// COM initialisation of a thread. This model has no apartments: objects
// are plain in-process objects, so initialising only counts, per thread
// (and per module, as the count lives in each module that includes this):
// S_OK for the first call of a thread, S_FALSE when it was initialised
// already (in either model); CoUninitialize undoes one call.
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
namespace com_detail {
inline int& InitCount() {
    thread_local int count = 0;
    return count;
}
}  // namespace com_detail
inline HRESULT CoInitializeEx(void*, DWORD) { return com_detail::InitCount()++ == 0 ? S_OK : S_FALSE; }
inline void CoUninitialize() {
    if (com_detail::InitCount() > 0) --com_detail::InitCount();
}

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

// The class factory of an in-process server for objects of T made with new
// (T starts with one reference and answers its own interfaces). It counts
// itself and the server locks in the module's lock count, which the
// module's unload test reads. No aggregation: an outer object gets only
// IUnknown.
template <class T>
class ModuleClassFactory final : public IClassFactory {
public:
    explicit ModuleClassFactory(std::atomic<long>& moduleLocks) : locks_(moduleLocks) { ++locks_; }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        T* object = new (std::nothrow) T();
        if (!object) return E_OUTOFMEMORY;
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock) ++locks_;
        else --locks_;
        return S_OK;
    }

private:
    ~ModuleClassFactory() override { --locks_; }
    std::atomic<long>& locks_;
    std::atomic<ULONG> refs_{1};
};

// The export every in-process server offers.
using DllGetClassObjectProc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
using DllCanUnloadNowProc = HRESULT (*)();

}  // namespace plat
