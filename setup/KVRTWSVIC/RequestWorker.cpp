#include "setup/KVRTWSVIC/RequestWorker.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Registry.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "setup/common/DsmPublication.h"
#include "setup/common/RegistrationRecords.h"
#include "setup/common/SetupPaths.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace kvrtwsvic {
namespace {

using namespace kvrsetup;

constexpr plat::DWORD kPassWaitMs = 55;

// A NUL-terminated text of a fixed field (cut at the field's end).
std::string Field(const char* field, size_t size) { return std::string(field, ::strnlen(field, size)); }

struct View {
    explicit View(void* section) : at(section ? plat::MapViewOfFile(section, plat::FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr) {}
    ~View() {
        if (at) plat::UnmapViewOfFile(at);
    }
    void* at;
};

void Serve(void* section, int kind, const std::string& folder) {
    std::string source, target;
    {
        View view(section);
        if (view.at) {
            const auto* r = static_cast<const FileRequestRecord*>(view.at);
            source = Field(r->sourceName, sizeof r->sourceName);
            target = Field(r->targetName, sizeof r->targetName);
        }
    }
    if (kind == 0)
        CopyRequested(folder, source, target);
    else
        DeleteRequested(folder, target);
}

void ServeRetarget(void* first, void* second) {
    RetargetRecord chosen{};
    bool have = false;
    View a(first), b(second);
    if (b.at) {
        const auto* r = static_cast<const RetargetRecord*>(b.at);
        if (r->instanceSuffix[0] != '\0') {
            chosen = *r;
            have = true;
        }
    }
    if (!have && a.at) {
        std::memcpy(&chosen, a.at, kRetargetFirstFormSize);
        chosen.trimCapabilities = 0;
        have = true;
    }
    if (have)
        RetargetDevice(Field(chosen.twainDsName, sizeof chosen.twainDsName).c_str(),
                       Field(chosen.friendlyName, sizeof chosen.friendlyName).c_str(), chosen.trimCapabilities == 1);
}

}  // namespace

bool ServiceObjects::Create() {
    const char* events[8] = {kEventCopy0,   kEventDelete0, kEventCopy1, kEventDelete1,
                             kEventRetarget, kEventDone0,  kEventDone1, kEventRetargetDone};
    for (int i = 0; i < 8; ++i) {
        void* e = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, events[i]);
        if (!e) return false;
        (i < 5 ? requests[i] : done[i - 5]) = e;
    }
    const struct {
        const char* name;
        plat::DWORD size;
        bool zero;
    } maps[4] = {{kSection0, sizeof(FileRequestRecord), false},
                 {kSection1, sizeof(FileRequestRecord), false},
                 {kSectionRetarget1, kRetargetFirstFormSize, true},
                 {kSectionRetarget2, kRetargetSecondFormSize, true}};
    for (int i = 0; i < 4; ++i) {
        sections[i] = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, maps[i].size,
                                              maps[i].name);
        if (!sections[i]) return false;
        if (maps[i].zero) {
            void* view = plat::MapViewOfFile(sections[i], plat::FILE_MAP_ALL_ACCESS, 0, 0, maps[i].size);
            if (!view) return false;
            std::memset(view, 0, maps[i].size);
            plat::UnmapViewOfFile(view);
        }
    }
    return true;
}

void ServiceObjects::Close() {
    for (void*& h : sections)
        if (h) plat::CloseHandle(std::exchange(h, nullptr));
    for (void*& h : done)
        if (h) plat::CloseHandle(std::exchange(h, nullptr));
    for (void*& h : requests)
        if (h) plat::CloseHandle(std::exchange(h, nullptr));
}

bool CopyRequested(const std::string& folder, const std::string& sourceName, const std::string& targetName) {
    if (!IsBareFileName(sourceName) || !IsBareFileName(targetName)) return false;
    std::error_code ec;
    const bool copied = std::filesystem::copy_file(plat::JoinPath(folder, sourceName),
                                                   plat::JoinPath(folder, targetName), std::filesystem::copy_options::none, ec);
    // The manager finds the file, made now or earlier.
    if (plat::FileExists(plat::JoinPath(folder, targetName))) Publish(folder, targetName);
    return copied && !ec;
}

bool DeleteRequested(const std::string& folder, const std::string& targetName) {
    if (!IsBareFileName(targetName)) return false;
    const std::string path = plat::JoinPath(folder, targetName);
    std::error_code ec;
    const bool deleted = std::filesystem::remove(path, ec) && !ec;
    if (!plat::FileExists(path))
        Unpublish(targetName);
    else
        Publish(folder, targetName);
    return deleted;
}

int RetargetDevice(const char* twainDsName, const char* friendlyName, bool trimCapabilities) {
    plat::RegKey classKey;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kStillImageClassKey, 0, plat::KEY_READ, classKey.put()) !=
        plat::ERROR_SUCCESS)
        return 0;
    for (plat::DWORD index = 0;; ++index) {
        char sub[256];
        plat::DWORD n = sizeof sub;
        const plat::LONG rc = plat::RegEnumKeyEx(classKey.get(), index, sub, &n, nullptr, nullptr, nullptr, nullptr);
        if (rc == plat::ERROR_NO_MORE_ITEMS) return 1;
        if (rc != plat::ERROR_SUCCESS) return 0;
        const std::string path = std::string(kStillImageClassKey) + "\\" + sub;
        plat::RegKey device;
        if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path.c_str(), 0, plat::KEY_READ | plat::KEY_WRITE, device.put()) !=
            plat::ERROR_SUCCESS)
            return 0;
        char name[65] = {};
        plat::DWORD size = 64;
        if (plat::RegQueryValueEx(device.get(), "FriendlyName", nullptr, nullptr, reinterpret_cast<plat::BYTE*>(name),
                                  &size) != plat::ERROR_SUCCESS ||
            !plat::EqualsNoCase(std::string(name, ::strnlen(name, 64)), friendlyName))
            continue;
        if (trimCapabilities) {
            plat::DWORD caps = 0, type = 0;
            size = sizeof caps;
            if (plat::RegQueryValueEx(device.get(), "Capabilities", nullptr, &type, reinterpret_cast<plat::BYTE*>(&caps),
                                      &size) == plat::ERROR_SUCCESS &&
                size == sizeof caps && caps != 0) {
                caps &= 0xF;
                plat::RegSetValueEx(device.get(), "Capabilities", 0, type, reinterpret_cast<const plat::BYTE*>(&caps),
                                    sizeof caps);
            }
        }
        device.reset();
        plat::RegKey data;
        if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, (path + "\\DeviceData").c_str(), 0,
                               plat::KEY_READ | plat::KEY_WRITE, data.put()) != plat::ERROR_SUCCESS)
            return 0;
        char old[261];
        plat::DWORD type = 0;
        size = 260;
        const plat::LONG q = plat::RegQueryValueEx(data.get(), "TwainDS", nullptr, &type, reinterpret_cast<plat::BYTE*>(old), &size);
        if (q != plat::ERROR_SUCCESS && q != plat::ERROR_MORE_DATA) return 0;
        return plat::RegSetValueEx(data.get(), "TwainDS", 0, type, reinterpret_cast<const plat::BYTE*>(twainDsName),
                                   static_cast<plat::DWORD>(std::strlen(twainDsName) + 1)) == plat::ERROR_SUCCESS
                   ? 1
                   : 0;
    }
}

void RunRequestWorker(const ServiceObjects& objects, void* stopA, const std::string& folder) {
    while (plat::WaitForSingleObject(stopA, kPassWaitMs) == plat::WAIT_TIMEOUT) {
        const plat::DWORD w = plat::WaitForMultipleObjects(5, objects.requests, plat::FALSE, kPassWaitMs);
        if (w >= plat::WAIT_OBJECT_0 + 5) continue;  // a time-out or a failed wait
        const int which = static_cast<int>(w - plat::WAIT_OBJECT_0);
        if (which < 4) {
            const int channel = which / 2;
            Serve(objects.sections[channel], which % 2, folder);
            plat::ResetEvent(objects.requests[which]);
            plat::SetEvent(objects.done[channel]);
        } else {
            ServeRetarget(objects.sections[2], objects.sections[3]);
            plat::ResetEvent(objects.requests[4]);
            plat::SetEvent(objects.done[2]);
        }
    }
}

}  // namespace kvrtwsvic
