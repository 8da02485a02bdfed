// The INF store, the device tree's root and the device watcher.
#include "platform/setupapi/SetupApi.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/sti/Sti.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace plat {
namespace {

namespace fs = std::filesystem;

constexpr DEVINST kRootNode = 1;
constexpr DWORD kWatchPeriodMs = 250;

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool ReadAll(const std::string& path, std::string& out) {
    return config::ReadWholeFile(path, out, 16u << 20) == 0;
}

// The internal names of the still-image devices; false when the list
// cannot be had.
bool DeviceNames(IStillImage* sti, std::set<std::string>& names) {
    DWORD count = 0;
    void* list = nullptr;
    if (!sti || sti->GetDeviceList(StiDeviceTypeDefault, 0, &count, &list) != S_OK || !list) return false;
    const auto* entries = static_cast<const STI_DEVICE_INFORMATIONW*>(list);
    for (DWORD i = 0; i < count; ++i) names.insert(Utf16ToUtf8(entries[i].szDeviceInternalName));
    StiFreeBuffer(list);
    return true;
}

class DeviceWatcher {
public:
    DeviceWatcher(DeviceChangeCallback callback, bool interfaces, const GUID& classGuid)
        : callback_(std::move(callback)), interfaces_(interfaces), class_(classGuid) {
        stop_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        if (StiCreateInstanceW(nullptr, STI_VERSION, &sti_, nullptr) != S_OK) sti_ = nullptr;
        DeviceNames(sti_, known_);
        thread_ = std::thread([this] { Run(); });
    }
    ~DeviceWatcher() {
        SetEvent(stop_);
        thread_.join();
        CloseHandle(stop_);
        if (sti_) sti_->Release();
    }

private:
    void Run() {
        while (WaitForSingleObject(stop_, kWatchPeriodMs) == WAIT_TIMEOUT) {
            std::set<std::string> now;
            if (!DeviceNames(sti_, now) || now == known_) continue;
            std::vector<std::string> arrived, removed;
            std::set_difference(now.begin(), now.end(), known_.begin(), known_.end(), std::back_inserter(arrived));
            std::set_difference(known_.begin(), known_.end(), now.begin(), now.end(), std::back_inserter(removed));
            known_ = std::move(now);
            callback_(DBT_DEVNODES_CHANGED, nullptr);
            if (!interfaces_) continue;
            for (const std::string& n : arrived) Tell(DBT_DEVICEARRIVAL, n);
            for (const std::string& n : removed) Tell(DBT_DEVICEREMOVECOMPLETE, n);
        }
    }
    void Tell(WPARAM event, const std::string& name) {
        DEV_BROADCAST_DEVICEINTERFACE_A header{};
        header.dbcc_size = sizeof header;
        header.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        header.dbcc_classguid = class_;
        CopyTruncated(header.dbcc_name, sizeof header.dbcc_name, name);
        callback_(event, reinterpret_cast<const DEV_BROADCAST_HDR*>(&header));
    }

    DeviceChangeCallback callback_;
    const bool interfaces_;
    const GUID class_;
    IStillImage* sti_ = nullptr;
    HANDLE stop_ = nullptr;
    std::set<std::string> known_;
    std::thread thread_;
};

std::mutex g_watchLock;
std::vector<std::unique_ptr<DeviceWatcher>>& Watchers() {
    static auto* list = new std::vector<std::unique_ptr<DeviceWatcher>>;
    return *list;
}

}  // namespace

GUID StillImageClassGuid() {
    GUID g{};
    GuidFromString("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}", &g);
    return g;
}

std::string InfFolder() { return StateFolder("Windows/inf"); }

BOOL SetupCopyOEMInfA(const char* source, const char*, DWORD, DWORD copyStyle, char* destinationName,
                      DWORD destinationSize, DWORD* requiredSize, char** component) {
    if (!source || !*source) return Fail(ERROR_INVALID_PARAMETER);
    std::string content;
    const std::string path = ToNativePath(source);
    if (!FileExists(path) || !ReadAll(path, content)) return Fail(ERROR_FILE_NOT_FOUND);
    if (!IniFile::Parse(content).HasSection("Version")) return Fail(ERROR_INVALID_DATA);
    const std::string store = InfFolder();
    if (store.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    std::string name;
    std::set<std::string> taken;
    std::error_code ec;
    for (fs::directory_iterator it(store, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = ToLowerAscii(it->path().filename().string());
        taken.insert(n);
        std::string other;
        if (name.empty() && n.rfind("oem", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".inf") == 0 &&
            ReadAll(it->path().string(), other) && other == content)
            name = it->path().filename().string();
    }
    if (!name.empty() && (copyStyle & SP_COPY_NOOVERWRITE)) return Fail(ERROR_FILE_EXISTS);
    if (name.empty()) {
        for (unsigned n = 0; name.empty(); ++n)
            if (!taken.count("oem" + std::to_string(n) + ".inf")) name = "oem" + std::to_string(n) + ".inf";
        const DWORD rc = config::ReplaceFileAtomically(JoinPath(store, name), content);
        if (rc != ERROR_SUCCESS) return Fail(rc);
    }
    if (requiredSize) *requiredSize = static_cast<DWORD>(name.size() + 1);
    if (destinationName) {
        if (destinationSize < name.size() + 1) return Fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(destinationName, name.c_str(), name.size() + 1);
        if (component) *component = destinationName;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

CONFIGRET CM_Locate_DevNodeA(DEVINST* devInst, const char* deviceId, DWORD flags) {
    if (!devInst) return CR_INVALID_POINTER;
    if (flags & ~0x7u) return CR_INVALID_FLAG;
    if (deviceId && *deviceId) return CR_NO_SUCH_DEVNODE;
    *devInst = kRootNode;
    return CR_SUCCESS;
}

CONFIGRET CM_Reenumerate_DevNode(DEVINST devInst, DWORD flags) {
    if (flags & ~0xFu) return CR_INVALID_FLAG;
    return devInst == kRootNode ? CR_SUCCESS : CR_INVALID_DEVNODE;
}

HDEVNOTIFY RegisterDeviceChangeCallback(const DEV_BROADCAST_HDR* filter, DeviceChangeCallback callback) {
    if (!callback || (filter && filter->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GUID classGuid{};
    if (filter) classGuid = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(filter)->dbcc_classguid;
    // Every device here is a still-image device: only that class has interfaces.
    const bool interfaces = filter && classGuid == StillImageClassGuid();
    auto watcher = std::make_unique<DeviceWatcher>(std::move(callback), interfaces, classGuid);
    std::lock_guard<std::mutex> g(g_watchLock);
    Watchers().push_back(std::move(watcher));
    return Watchers().back().get();
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY notification) {
    std::unique_ptr<DeviceWatcher> ended;
    {
        std::lock_guard<std::mutex> g(g_watchLock);
        auto& list = Watchers();
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& w) { return w.get() == notification; });
        if (it == list.end()) return Fail(ERROR_INVALID_HANDLE);
        ended = std::move(*it);
        list.erase(it);
    }
    ended.reset();
    return TRUE;
}

}  // namespace plat
