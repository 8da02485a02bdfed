// The service's device control for a driver and the parameters key that a
// device's installation leaves.
#include "platform/sti/StiUsd.h"

#include "platform/config/Registry.h"

#include <atomic>
#include <new>
#include <string>

namespace plat {
namespace {

class StiDeviceControl final : public IStiDeviceControl {
public:
    explicit StiDeviceControl(const WCHAR* port) : port_(port) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IStiDeviceControl) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IStiDeviceControl*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetMyDevicePortName(WCHAR* name, DWORD room) override {
        if (!name) return E_INVALIDARG;
        if (room < port_.size() + 1) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        port_.copy(name, port_.size());
        name[port_.size()] = 0;
        return S_OK;
    }
    HRESULT GetMyDeviceOpenMode(DWORD* mode) override {
        if (!mode) return E_INVALIDARG;
        *mode = STI_DEVICE_CREATE_BOTH;
        return S_OK;
    }
    HRESULT WriteToErrorLog(DWORD, const WCHAR* text, HRESULT) override { return text ? S_OK : E_INVALIDARG; }

private:
    ~StiDeviceControl() override = default;
    std::u16string port_;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT CreateStiDeviceControl(const WCHAR* port, IStiDeviceControl** out) {
    if (!port || !out) return E_INVALIDARG;
    *out = new (std::nothrow) StiDeviceControl(port);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT OpenStiDeviceParametersKey(const char* internalName, HKEY__** key) {
    if (!internalName || !*internalName || !key) return E_INVALIDARG;
    const std::string path = std::string("SYSTEM\\CurrentControlSet\\Control\\StillImage\\Devices\\") + internalName;
    HKEY data = nullptr;
    LONG rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, (path + "\\DeviceData").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &data, nullptr);
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
    RegCloseKey(data);
    rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, key);
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
}

}  // namespace plat
