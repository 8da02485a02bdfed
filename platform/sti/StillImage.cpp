// The still-image service over the simulated scanner: the device list, the
// devices and their driver side (SCSI escapes in both forms, vendor escapes,
// raw reads and writes) and the cross-process device lock.
#include "platform/sti/Sti.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/sti/DeviceLock.h"
#include "platform/sti/DriverHost.h"
#include "platform/sti/SimScannerLink.h"
#include "platform/sti/StiEscape.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace plat {
namespace {


HRESULT FromSimError(int rc) {
    return rc == 0 ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
}

struct SimDevice {
    int index = -1;
    bool firmware = false;  // a device of the mini driver's family (firmware protocol)
    SimScannerDeviceInfo info{};
    std::string localName;  // the friendly name: the device name, numbered as Plug and Play numbers twins
};

// Plug and Play names the second device of one name "<name> #2", the third
// "<name> #3" and so on, in the order the devices are listed.
void NumberLocalNames(std::vector<SimDevice>& devices) {
    for (size_t i = 0; i < devices.size(); ++i) {
        const std::string name = devices[i].info.deviceName;
        unsigned same = 1;
        for (size_t j = 0; j < i; ++j)
            if (name == devices[j].info.deviceName) ++same;
        devices[i].localName = same > 1 ? name + " #" + std::to_string(same) : name;
    }
}

std::vector<SimDevice> ListDevices() {
    std::vector<SimDevice> out;
    const auto& sim = sim::SimScanner();
    if (!sim.loaded) return out;
    const int count = sim.deviceCount();
    for (int i = 0; i < count; ++i) {
        SimDevice d;
        d.index = i;
        d.info.size = sizeof d.info;
        if (sim.getDeviceInfo(i, &d.info) != 0) continue;
        d.info.internalName[sizeof d.info.internalName - 1] = '\0';
        d.info.deviceName[sizeof d.info.deviceName - 1] = '\0';
        d.info.vendor[sizeof d.info.vendor - 1] = '\0';
        d.info.portName[sizeof d.info.portName - 1] = '\0';
        out.push_back(d);
    }
    // The mini driver's devices, when the simulated scanner lists them.
    const int firmware = sim.firmListedCount && sim.firmGetDeviceInfo ? sim.firmListedCount() : 0;
    for (int i = 0; i < firmware; ++i) {
        SimDevice d;
        d.index = i;
        d.firmware = true;
        d.info.size = sizeof d.info;
        if (sim.firmGetDeviceInfo(i, &d.info) != 0) continue;
        out.push_back(d);
    }
    NumberLocalNames(out);
    return out;
}

std::u16string Wide(const char* s) { return Utf8ToUtf16(s); }

bool FindDevice(const WCHAR* internalName, SimDevice& out) {
    if (!internalName) return false;
    const std::u16string wanted(internalName);
    for (const SimDevice& d : ListDevices()) {
        if (Wide(d.info.internalName) == wanted) {
            out = d;
            return true;
        }
    }
    return false;
}

// One block of entries followed by their strings; freed with StiFreeBuffer.
void* BuildDeviceBlock(const std::vector<SimDevice>& devices) {
    size_t strings = 0;
    std::vector<std::u16string> texts;
    for (const SimDevice& d : devices) {
        for (const char* s : {d.info.vendor, d.info.deviceName, d.info.portName, "", d.localName.c_str()}) {
            texts.push_back(Wide(s));
            strings += (texts.back().size() + 1) * sizeof(WCHAR);
        }
    }
    const size_t head = std::max<size_t>(1, devices.size()) * sizeof(STI_DEVICE_INFORMATIONW);
    auto* block = static_cast<BYTE*>(std::calloc(1, head + strings));
    if (!block) return nullptr;
    auto* entries = reinterpret_cast<STI_DEVICE_INFORMATIONW*>(block);
    auto* text = reinterpret_cast<WCHAR*>(block + head);
    size_t t = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        STI_DEVICE_INFORMATIONW& e = entries[i];
        e.dwSize = sizeof e;
        e.DeviceType = StiDeviceTypeScanner;
        const std::u16string name = Wide(devices[i].info.internalName);
        std::copy_n(name.c_str(), std::min(name.size(), STI_MAX_INTERNAL_NAME_LENGTH - 1), e.szDeviceInternalName);
        WCHAR** fields[] = {&e.pszVendorDescription, &e.pszDeviceDescription, &e.pszPortName, &e.pszPropProvider,
                            &e.pszLocalName};
        for (WCHAR** f : fields) {
            const std::u16string& s = texts[t++];
            std::copy(s.begin(), s.end(), text);
            text[s.size()] = 0;
            *f = text;
            text += s.size() + 1;
        }
    }
    return block;
}

constexpr char kLaunchApplicationsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications";

// The class entry of a device (its key path below HKEY_LOCAL_MACHINE),
// installing the device into the still-image class when it has none yet;
// "" when the registry cannot be written.
std::string InstalledEntry(const SimDevice& d) {
    // One installer at a time, across processes.
    HANDLE lock = CreateMutex(nullptr, FALSE, "Global\\KorvaneStiClassInstall");
    const DWORD w = lock ? WaitForSingleObject(lock, 10000) : WAIT_FAILED;
    const bool held = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
    std::string found;
    std::set<std::string> taken;
    RegKey classKey;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kStillImageClassKey, 0, KEY_READ, classKey.put()) == ERROR_SUCCESS) {
        for (DWORD i = 0; found.empty(); ++i) {
            char sub[256];
            DWORD n = sizeof sub;
            if (RegEnumKeyEx(classKey.get(), i, sub, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            taken.insert(ToUpperAscii(sub));
            const std::string path = plat::Cat({kStillImageClassKey, "\\", sub});
            if (RegReadString(HKEY_LOCAL_MACHINE, path, "SimInternalName", "") == d.info.internalName) found = path;
        }
    }
    if (found.empty()) {
        char sub[8] = {};
        for (unsigned n = 0; n < 10000; ++n) {
            std::snprintf(sub, sizeof sub, "%04u", n);
            if (!taken.count(sub)) break;
        }
        const std::string path = plat::Cat({kStillImageClassKey, "\\", sub});
        const struct {
            const char* name;
            const char* value;
        } values[] = {{"FriendlyName", d.localName.c_str()}, {"Vendor", d.info.vendor},
                      {"DriverDesc", d.info.deviceName}, {"PortName", d.info.portName},
                      {"SimInternalName", d.info.internalName}};
        LONG rc = ERROR_SUCCESS;
        for (const auto& v : values)
            if (rc == ERROR_SUCCESS) rc = RegWriteString(HKEY_LOCAL_MACHINE, path, v.name, v.value);
        if (rc == ERROR_SUCCESS)
            rc = RegWriteString(HKEY_LOCAL_MACHINE, path + "\\DeviceData", "TwainDS", d.info.deviceName);
        if (rc == ERROR_SUCCESS) found = path;
    }
    // A device with a driver of its own gets that driver's data, also when
    // it was installed before the driver was.
    if (!found.empty() && d.firmware &&
        sti_detail::InstallDeviceDriver(found, d.info.deviceName, d.info.portName) != ERROR_SUCCESS)
        found.clear();
    if (held) ReleaseMutex(lock);
    if (lock) CloseHandle(lock);
    return found;
}

class StiDevice final : public IStiDevice {
public:
    explicit StiDevice(const SimDevice& d) : device_(d), lock_(sti_detail::DeviceLockName(d.info.internalName)) {}

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    // Passes the escape to the device's driver (the simulated scanner's
    // escape entry); an answer that claims more out-data than the buffer
    // holds is refused as invalid data.
    HRESULT Escape(DWORD code, void* in, DWORD inLength, void* out, DWORD outLength, DWORD* outUsed) override {
        if (outUsed) *outUsed = 0;
        if (!in || inLength < 8) return E_INVALIDARG;
        const auto& sim = sim::SimScanner();
        if (!sim.loaded) return Fail(HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
        uint32_t used = 0;
        const DWORD room = out ? outLength : 0;
        const int rc = sim.escape(device_.index, code, in, inLength, out, room, &used);
        if (rc != 0) return Fail(FromSimError(rc));
        if (used > room) return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
        if (outUsed) *outUsed = used;
        NoteScsiResult(in, inLength, out, used);
        lastHr_ = S_OK;
        return S_OK;
    }

    HRESULT RawReadData(void* buffer, DWORD* length, void*) override {
        if (!buffer || !length) return E_INVALIDARG;
        const auto& sim = sim::SimScanner();
        if (!sim.loaded) return Fail(HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
        uint32_t got = 0;
        const DWORD room = *length;
        const int rc = sim.rawRead(device_.index, buffer, room, &got);
        if (rc != 0) {
            *length = 0;
            return Fail(FromSimError(rc));
        }
        if (got > room) {  // a device that claims more than the buffer holds
            *length = 0;
            return Fail(HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
        }
        *length = got;
        return S_OK;
    }

    HRESULT RawWriteData(const void* buffer, DWORD length, void*) override {
        if (!buffer && length) return E_INVALIDARG;
        const auto& sim = sim::SimScanner();
        if (!sim.loaded) return Fail(HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
        uint32_t written = 0;
        const int rc = sim.rawWrite(device_.index, buffer, length, &written);
        if (rc != 0) return Fail(FromSimError(rc));
        if (written != length) return Fail(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT));
        return S_OK;
    }

    HRESULT LockDevice(DWORD timeoutMs) override {
        return lock_.Lock(timeoutMs) ? S_OK : STIERR_DEVICE_LOCKED;
    }
    HRESULT UnLockDevice() override { return lock_.Unlock() ? S_OK : S_FALSE; }

    HRESULT GetStatus(STI_DEVICE_STATUS* status) override {
        if (!status) return E_INVALIDARG;
        if (status->StatusMask & STI_DEVSTATUS_ONLINE_STATE) {
            SimDevice d;
            const std::u16string name = Wide(device_.info.internalName);
            status->dwOnlineState = FindDevice(name.c_str(), d) ? STI_ONLINESTATE_OPERATIONAL : 0;
        }
        if (status->StatusMask & STI_DEVSTATUS_EVENTS_STATE) status->dwEventHandlingState = 0;
        return S_OK;
    }

    HRESULT GetLastErrorInfo(STI_ERROR_INFOW* info) override {
        if (!info) return E_INVALIDARG;
        const DWORD size = info->dwSize;
        std::memset(info, 0, sizeof *info);
        info->dwSize = size;
        info->dwGenericError = static_cast<DWORD>(lastHr_);
        info->dwVendorError = vendorError_;
        return S_OK;
    }

    HRESULT Subscribe(STISUBSCRIBE* subscribe) override {
        if (!subscribe) return E_INVALIDARG;
        subscribed_ = true;  // the simulated device raises no events
        return S_OK;
    }
    HRESULT UnSubscribe() override {
        if (!subscribed_) return E_FAIL;
        subscribed_ = false;
        return S_OK;
    }

private:
    ~StiDevice() override = default;

    HRESULT Fail(HRESULT hr) {
        lastHr_ = hr;
        vendorError_ = 0;
        return hr;
    }

    // Keeps the vendor error word of a SCSI escape's result block for
    // GetLastErrorInfo: status, sense key, ASC and ASCQ.
    void NoteScsiResult(const void* in, DWORD inLength, const void* out, DWORD used) {
        DWORD kind = 0;
        std::memcpy(&kind, static_cast<const BYTE*>(in) + 4, 4);
        StiEscapeResult r;
        if (kind == kStiEscapeKindScsi && inLength >= sizeof(StiEscapeRequest)) {
            StiEscapeRequest req;
            std::memcpy(&req, in, sizeof req);
            if (!req.result) return;
            std::memcpy(&r, req.result, sizeof r);
        } else if (kind == kWiaEscapeKindScsi && out && used >= sizeof r) {
            std::memcpy(&r, out, sizeof r);
        } else {
            return;
        }
        vendorError_ = (static_cast<DWORD>(r.requestStatus) << 24) | (static_cast<DWORD>(r.sense[2] & 0x0F) << 16) |
                       (static_cast<DWORD>(r.sense[12]) << 8) | r.sense[13];
    }

    std::atomic<ULONG> refs_{1};
    SimDevice device_;
    sti_detail::DeviceLock lock_;
    HRESULT lastHr_ = S_OK;
    DWORD vendorError_ = 0;
    bool subscribed_ = false;
};

class StillImage final : public IStillImage {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT CreateDevice(const WCHAR* internalName, DWORD, IStiDevice** device, void* outer) override {
        if (!internalName || !device) return E_INVALIDARG;
        *device = nullptr;
        if (outer) return E_NOINTERFACE;
        SimDevice d;
        if (!FindDevice(internalName, d)) return STIERR_INVALID_DEVICE_NAME;
        // A firmware-protocol device is driven by its own user-mode driver,
        // which its class entry names.
        if (d.firmware) {
            const std::string entry = InstalledEntry(d);
            if (entry.empty()) return E_FAIL;
            return sti_detail::CreateDriverDevice(entry, d.info.internalName, d.info.portName, device);
        }
        *device = new (std::nothrow) StiDevice(d);
        if (!*device) return E_OUTOFMEMORY;
        // The device learns that a host opened it (its hopper is loaded again).
        if (const auto& sim = sim::SimScanner(); sim.loaded) sim.open(d.index);
        return S_OK;
    }

    HRESULT GetDeviceList(DWORD type, DWORD, DWORD* count, void** list) override {
        if (!count || !list) return E_INVALIDARG;
        std::vector<SimDevice> devices;
        if (type == StiDeviceTypeDefault || type == StiDeviceTypeScanner) devices = ListDevices();
        *list = BuildDeviceBlock(devices);
        if (!*list) return E_OUTOFMEMORY;
        *count = static_cast<DWORD>(devices.size());
        return S_OK;
    }

    HRESULT GetDeviceInfo(const WCHAR* internalName, void** info) override {
        if (!internalName || !info) return E_INVALIDARG;
        *info = nullptr;
        SimDevice d;
        if (!FindDevice(internalName, d)) return STIERR_INVALID_DEVICE_NAME;
        *info = BuildDeviceBlock({d});
        return *info ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT WriteToErrorLog(DWORD severity, const WCHAR* text) override {
        if (!text) return E_INVALIDARG;
        const std::string folder = StateFolder("eventlog");
        if (folder.empty()) return E_FAIL;
        std::FILE* f = std::fopen(JoinPath(folder, "StillImage.log").c_str(), "ab");
        if (!f) return E_FAIL;
        const std::string line = Utf16ToUtf8(std::u16string(text));
        const bool ok = std::fprintf(f, "%lu\t%s\n", static_cast<unsigned long>(severity), line.c_str()) > 0;
        std::fclose(f);
        return ok ? S_OK : E_FAIL;
    }

    HRESULT GetSTILaunchInformation(WCHAR* deviceName, DWORD* eventCode, WCHAR* eventName) override {
        // No program here is launched by a device event.
        if (deviceName) deviceName[0] = 0;
        if (eventCode) *eventCode = 0;
        if (eventName) eventName[0] = 0;
        return S_FALSE;
    }

    HRESULT GetDeviceValue(const WCHAR* internalName, const WCHAR* valueName, DWORD* type, BYTE* data,
                           DWORD* size) override {
        if (!internalName || !valueName || !size) return E_INVALIDARG;
        SimDevice d;
        if (!FindDevice(internalName, d)) return STIERR_INVALID_DEVICE_NAME;
        const std::string entry = InstalledEntry(d);
        if (entry.empty()) return E_FAIL;
        RegKey key;
        LONG rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, (entry + "\\DeviceData").c_str(), 0, KEY_QUERY_VALUE, key.put());
        if (rc == ERROR_SUCCESS)
            rc = RegQueryValueEx(key.get(), Utf16ToUtf8(valueName).c_str(), nullptr, type, data, size);
        return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
    }

    HRESULT SetDeviceValue(const WCHAR* internalName, const WCHAR* valueName, DWORD type, const BYTE* data,
                           DWORD size) override {
        if (!internalName || !valueName || (!data && size)) return E_INVALIDARG;
        SimDevice d;
        if (!FindDevice(internalName, d)) return STIERR_INVALID_DEVICE_NAME;
        const std::string entry = InstalledEntry(d);
        if (entry.empty()) return E_FAIL;
        RegKey key;
        LONG rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, (entry + "\\DeviceData").c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                 nullptr, key.put(), nullptr);
        if (rc == ERROR_SUCCESS) rc = RegSetValueEx(key.get(), Utf16ToUtf8(valueName).c_str(), 0, type, data, size);
        return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
    }

    HRESULT RegisterLaunchApplication(const WCHAR* appName, const WCHAR* commandLine) override {
        if (!appName || !*appName || !commandLine || !*commandLine) return E_INVALIDARG;
        const LONG rc = RegWriteString(HKEY_LOCAL_MACHINE, kLaunchApplicationsKey, Utf16ToUtf8(appName),
                                       Utf16ToUtf8(commandLine));
        return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
    }

    HRESULT UnregisterLaunchApplication(const WCHAR* appName) override {
        if (!appName || !*appName) return E_INVALIDARG;
        RegKey key;
        LONG rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kLaunchApplicationsKey, 0, KEY_SET_VALUE, key.put());
        if (rc == ERROR_SUCCESS) rc = RegDeleteValue(key.get(), Utf16ToUtf8(appName).c_str());
        return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
    }

private:
    ~StillImage() override = default;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

void* StiFreeBuffer(void* block) {
    std::free(block);
    return nullptr;
}

}  // namespace plat

extern "C" HRESULT StiCreateInstanceW(plat::HINSTANCE__*, DWORD, plat::IStillImage** out, void* outer) {
    if (!out) return plat::E_INVALIDARG;
    *out = nullptr;
    if (outer) return plat::E_NOINTERFACE;
    *out = new (std::nothrow) plat::StillImage();
    return *out ? plat::S_OK : plat::E_OUTOFMEMORY;
}
