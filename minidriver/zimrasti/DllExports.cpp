// The module's exports: the COM entry of the still-image service (class
// factory per model), and the plain entry points that drive one device of
// the process without the service.
#include "minidriver/zimrasti/WIAScannerDevice.h"

#include "platform/base/Api.h"
#include "platform/base/Errors.h"
#include "platform/module/Module.h"

#include <new>

namespace zimrasti {
namespace {

plat::HMODULE g_module = nullptr;
// The single device behind the Scanner exports: null until ScannerCreate makes it, and null again
// after ScannerRelease.
CWIAScannerDevice* g_plainDevice = nullptr;

// Carries the model id from DllGetClassObject into the devices it creates. Its count starts at 1,
// and that first reference belongs to whoever receives the factory, so no AddRef precedes the
// hand-over. The last Release deletes the object, which is why the destructor is private.
class CWIAScannerDeviceClassFactory final : public plat::IClassFactory {
public:
    explicit CWIAScannerDeviceClassFactory(uint32_t model) : modelId_(model) {}

    HRESULT QueryInterface(plat::REFIID iid, void** out) override {
        if (!out) return plat::E_INVALIDARG;
        *out = nullptr;
        if (iid != plat::IID_IUnknown && iid != plat::IID_IClassFactory) return plat::E_NOINTERFACE;
        *out = static_cast<plat::IClassFactory*>(this);
        AddRef();
        return plat::S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT CreateInstance(plat::IUnknown* outer, plat::REFIID iid, void** out) override {
        if (iid != plat::IID_IStiUSD && iid != plat::IID_IUnknown) return plat::E_NOINTERFACE;
        // COM's aggregation rule: an outer object may ask a new inner object only for IUnknown,
        // since it needs the inner object's own identity to control it.
        if (outer && iid != plat::IID_IUnknown) return plat::CLASS_E_NOAGGREGATION;
        auto* dev = new (std::nothrow) CWIAScannerDevice(outer, modelId_);
        if (!dev) return plat::E_OUTOFMEMORY;
        if (!dev->CreateStopEvent()) {
            // The error is read before Destroy, whose own calls could replace it. The mask and
            // 0x80070000 then form a Win32 HRESULT: error 5 becomes 0x80070005.
            const DWORD e = plat::GetLastError();
            dev->Destroy();
            return static_cast<HRESULT>((e & 0xFFFF) | 0x80070000u);
        }
        // The non-delegating pair addresses the device itself rather than outer. The query comes
        // first, so the caller's reference is taken before the creation reference is given up.
        const HRESULT hr = dev->NonDelegatingQueryInterface(iid, out);
        dev->NonDelegatingRelease();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return plat::S_OK; }

private:
    ~CWIAScannerDeviceClassFactory() override = default;
    ULONG refs_ = 1;
    uint32_t modelId_;
};

}  // namespace
}  // namespace zimrasti

using namespace zimrasti;

extern "C" {

PLAT_API BOOL DllEntryPoint(plat::HMODULE instance, DWORD reason, void*) {
    if (reason == 1) {  // process attach
        g_module = instance;
        plat::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

PLAT_API BOOL DllMain(plat::HMODULE instance, DWORD reason, void* reserved) {
    return DllEntryPoint(instance, reason, reserved);
}

PLAT_API HRESULT DllGetClassObject(plat::REFCLSID clsid, plat::REFIID iid, void** out) {
    if (!out) return plat::E_FAIL;
    uint32_t model = 0;
    // One factory class serves both models; the class id only decides which model number it hands
    // on.
    if (clsid == kClsidPirnoA) model = kModelPirnoA;
    else if (clsid == kClsidZimra) model = kModelZimra;
    else return plat::E_FAIL;
    if (iid != plat::IID_IUnknown && iid != plat::IID_IClassFactory) return plat::E_NOINTERFACE;
    auto* f = new (std::nothrow) CWIAScannerDeviceClassFactory(model);
    if (!f) return plat::E_OUTOFMEMORY;
    *out = static_cast<plat::IClassFactory*>(f);
    return plat::S_OK;
}

PLAT_API HRESULT DllCanUnloadNow() { return plat::S_OK; }

PLAT_API int ScannerCreate(const char* portName) {
    // A later call leaves the present device as it is and ignores the new port name.
    if (g_plainDevice) return 1;  // one device per process
    g_plainDevice = new (std::nothrow) CWIAScannerDevice(nullptr, kModelZimra);
    if (g_plainDevice) g_plainDevice->InitializeByPortName(portName);
    return 1;
}

PLAT_API int ScannerRelease() {
    if (g_plainDevice) {
        g_plainDevice->Destroy();
        g_plainDevice = nullptr;
    }
    return 1;
}

PLAT_API int ScannerEscape(DWORD function, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual) {
    if (g_plainDevice) g_plainDevice->Escape(function, in, inSize, out, outSize, actual);
    return 0;
}

// Without a device, both lock calls return 0, the value of S_OK.
PLAT_API HRESULT ScannerLock() { return g_plainDevice ? g_plainDevice->LockDevice() : 0; }
PLAT_API HRESULT ScannerUnLock() { return g_plainDevice ? g_plainDevice->UnLockDevice() : 0; }

}  // extern "C"
