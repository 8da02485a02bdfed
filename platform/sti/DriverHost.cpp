// Devices with a user-mode driver of their own: the driver's installation
// data, and the driver object hosted in the calling process as the
// still-image service hosts it.
#include "platform/sti/DriverHost.h"

#include "platform/base/Errors.h"
#include "platform/base/Guid.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/com/Registration.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/sti/DeviceLock.h"
#include "platform/sti/StiUsd.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace plat::sti_detail {
namespace {

constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154u);  // REGDB_E_CLASSNOTREG

// The still-image drivers of this package and the devices they serve, as
// their installation files give them: the device descriptions a driver
// takes (a description beginning with the prefix), the class id that fixes
// the driver object's model, and the driver's module. The mini driver
// registers both of its classes; the family's simulated devices are of its
// second model.
struct DriverModel {
    const char* descriptionPrefix;
    const char* usdClass;
};
struct PackageDriver {
    const char* module;
    const char* description;
    const char* classes[2];
    DriverModel models[1];
};
constexpr PackageDriver kPackageDrivers[] = {
    {"zimrasti.dll",
     "Korvane still-image mini driver",
     {"{4B565A01-7A69-4D72-8050-49524E4F4101}", "{4B565A02-7A69-4D72-805A-494D52410002}"},
     {{"ZIMRA-", "{4B565A02-7A69-4D72-805A-494D52410002}"}}},
};

std::string ReadClassEntryText(const std::string& entry, const char* name) {
    return RegReadString(HKEY_LOCAL_MACHINE, entry, name, "");
}

LONG WriteIfDifferent(HKEY root, const std::string& key, const char* name, const std::string& value) {
    if (RegReadString(root, key, name ? name : "", "\x01") == value) return ERROR_SUCCESS;
    return RegWriteString(root, key, name ? name : "", value);
}

// The in-process server of a driver's classes: its module in the folder of
// the installation that holds this platform layer.
LONG RegisterDriverClasses(const PackageDriver& driver) {
    const std::string folder = SystemWindowsFolder();
    if (folder.empty()) return static_cast<LONG>(ERROR_PATH_NOT_FOUND);
    const std::string module = JoinPath(folder, MapModuleName(driver.module));
    for (const char* id : driver.classes) {
        const std::string key = std::string("CLSID\\") + id;
        LONG rc = WriteIfDifferent(HKEY_CLASSES_ROOT, key, nullptr, driver.description);
        if (rc == ERROR_SUCCESS) rc = WriteIfDifferent(HKEY_CLASSES_ROOT, key + "\\InprocServer32", nullptr, module);
        if (rc == ERROR_SUCCESS) rc = WriteIfDifferent(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "ThreadingModel", "Both");
        if (rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
}

// One driver object of a device in this process, shared by its interfaces.
struct HostedDriver {
    HMODULE module = nullptr;
    IStiUSD* usd = nullptr;
    IStiDeviceControl* control = nullptr;

    ~HostedDriver() {
        // The driver object goes first: its destruction ends the device's
        // commands and releases the device control it holds.
        if (usd) usd->Release();
        if (control) control->Release();
        if (module) FreeLibrary(module);
    }
};

std::mutex g_hostedMutex;
std::map<std::string, std::weak_ptr<HostedDriver>> g_hosted;  // by state root and internal name

HRESULT LoadDriver(const std::string& entry, const char* port, std::shared_ptr<HostedDriver>& out) {
    CLSID clsid{};
    if (!GuidFromString(ReadClassEntryText(entry, kUsdClassValue), &clsid)) return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    const std::string server = RegReadString(HKEY_CLASSES_ROOT, ClassKeyPath(clsid) + "\\InprocServer32", "", "");
    if (server.empty()) return kClassNotRegistered;
    auto host = std::make_shared<HostedDriver>();
    host->module = LoadLibraryA(server.c_str());
    if (!host->module) return HRESULT_FROM_WIN32(GetLastError());
    auto getClass = reinterpret_cast<DllGetClassObjectProc>(GetProcAddress(host->module, "DllGetClassObject"));
    if (!getClass) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    IClassFactory* factory = nullptr;
    HRESULT hr = getClass(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    if (!factory) return E_FAIL;
    hr = factory->CreateInstance(nullptr, IID_IStiUSD, reinterpret_cast<void**>(&host->usd));
    factory->Release();
    if (FAILED(hr)) return hr;
    if (!host->usd) return E_FAIL;
    const std::u16string widePort = Utf8ToUtf16(port);
    hr = CreateStiDeviceControl(widePort.c_str(), &host->control);
    if (FAILED(hr)) return hr;
    // The class entry is the driver's parameters key, with its "DeviceData".
    RegKey parameters;
    const LONG rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, entry.c_str(), 0, KEY_ALL_ACCESS, parameters.put());
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
    hr = host->usd->Initialize(host->control, STI_VERSION, parameters.get());
    if (FAILED(hr)) return hr;
    out = std::move(host);
    return S_OK;
}

// A device interface whose every operation is the driver's. The service's
// own cross-process lock comes before the driver's access right, so that
// the interfaces of one process take the device one at a time.
class DriverDevice final : public IStiDevice {
public:
    DriverDevice(std::shared_ptr<HostedDriver> host, const char* internalName)
        : host_(std::move(host)), lock_(DeviceLockName(internalName)) {}

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT Escape(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength, DWORD* outUsed) override {
        if (outUsed) *outUsed = 0;
        return host_->usd->Escape(code, in, inLength, out, outLength, outUsed);
    }
    HRESULT RawReadData(void* buffer, DWORD* length, void*) override {
        return host_->usd->RawReadData(buffer, length, nullptr);
    }
    HRESULT RawWriteData(const void* buffer, DWORD length, void*) override {
        return host_->usd->RawWriteData(const_cast<void*>(buffer), length, nullptr);
    }
    HRESULT LockDevice(DWORD timeoutMs) override {
        if (lock_.Held()) return S_OK;
        if (!lock_.Lock(timeoutMs)) return STIERR_DEVICE_LOCKED;
        const HRESULT hr = host_->usd->LockDevice();
        if (FAILED(hr)) lock_.Unlock();
        return hr;
    }
    HRESULT UnLockDevice() override {
        if (!lock_.Held()) return S_FALSE;
        const HRESULT hr = host_->usd->UnLockDevice();
        lock_.Unlock();
        return FAILED(hr) ? hr : S_OK;
    }
    HRESULT GetStatus(STI_DEVICE_STATUS* status) override { return host_->usd->GetStatus(status); }
    HRESULT GetLastErrorInfo(STI_ERROR_INFOW* info) override { return host_->usd->GetLastErrorInfo(info); }
    HRESULT Subscribe(STISUBSCRIBE* subscribe) override {
        if (!subscribe) return E_INVALIDARG;
        subscribed_ = true;  // device events reach the service by polling GetStatus
        return S_OK;
    }
    HRESULT UnSubscribe() override {
        if (!subscribed_) return E_FAIL;
        subscribed_ = false;
        return S_OK;
    }

private:
    ~DriverDevice() override { UnLockDevice(); }

    std::shared_ptr<HostedDriver> host_;
    DeviceLock lock_;
    std::atomic<ULONG> refs_{1};
    bool subscribed_ = false;
};

}  // namespace

LONG InstallDeviceDriver(const std::string& entry, const char* description, const char* port) {
    for (const PackageDriver& driver : kPackageDrivers) {
        for (const DriverModel& model : driver.models) {
            if (std::strncmp(description, model.descriptionPrefix, std::strlen(model.descriptionPrefix)) != 0) continue;
            LONG rc = WriteIfDifferent(HKEY_LOCAL_MACHINE, entry, kUsdClassValue, model.usdClass);
            if (rc == ERROR_SUCCESS) rc = WriteIfDifferent(HKEY_LOCAL_MACHINE, entry, "SubClass", "StillImage");
            if (rc == ERROR_SUCCESS) rc = WriteIfDifferent(HKEY_LOCAL_MACHINE, entry, "CreateFileName", port);
            if (rc == ERROR_SUCCESS) rc = RegisterDriverClasses(driver);
            return rc;
        }
    }
    return ERROR_SUCCESS;
}

HRESULT CreateDriverDevice(const std::string& entry, const char* internalName, const char* port, IStiDevice** out) {
    *out = nullptr;
    std::lock_guard<std::mutex> guard(g_hostedMutex);
    const std::string key = StateRoot() + "|" + internalName;
    std::shared_ptr<HostedDriver> host = g_hosted[key].lock();
    if (!host) {
        const HRESULT hr = LoadDriver(entry, port, host);
        if (FAILED(hr)) return hr;
        g_hosted[key] = host;
    }
    *out = new (std::nothrow) DriverDevice(std::move(host), internalName);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace plat::sti_detail
