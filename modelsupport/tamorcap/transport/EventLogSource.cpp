// The event-log writers of the source "Kvrtwain". scanctl compiles this
// same file, so both modules register and write the source alike.
#include "modelsupport/tamorcap/transport/EventLogSource.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/log/EventLog.h"
#include "platform/module/Module.h"

#include <mutex>

namespace {

constexpr char kSourceName[] = "Kvrtwain";

WORD EventTypeOf(DWORD id) {
    static constexpr WORD kTypes[4] = {plat::EVENTLOG_SUCCESS, plat::EVENTLOG_INFORMATION_TYPE,
                                       plat::EVENTLOG_WARNING_TYPE, plat::EVENTLOG_ERROR_TYPE};
    return kTypes[id >> 30];
}

}  // namespace

std::string GetDriverFolderNames() {
    std::string folder;
    if (plat::HMODULE scanctl = plat::GetModuleHandleA("scanctl.dll")) folder = plat::DirName(plat::ModuleFileName(scanctl));
    if (folder.empty()) folder = plat::ThisModuleFolder();
    return plat::DirName(folder);
}

std::string BuildEventMessageFilePath() { return plat::JoinPath(GetDriverFolderNames(), "kvrtwevtmsg.dll"); }

BOOL InstallEventLogSource() {
    const std::string path = BuildEventMessageFilePath();
    plat::HKEY hkey = nullptr;
    if (plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, kEventLogSourceKey, 0, nullptr, plat::REG_OPTION_NON_VOLATILE,
                             plat::KEY_WRITE, nullptr, &hkey, nullptr) != plat::ERROR_SUCCESS)
        return 0;
    const auto* bytes = reinterpret_cast<const BYTE*>(path.c_str());
    const DWORD size = static_cast<DWORD>(path.size() + 1);
    for (const char* value : {"EventMessageFile", "CategoryMessageFile", "ParameterMessageFile"})
        plat::RegSetValueEx(hkey, value, 0, plat::REG_EXPAND_SZ, bytes, size);
    const DWORD types = 7, categories = 3;
    plat::RegSetValueEx(hkey, "TypesSupported", 0, plat::REG_DWORD, reinterpret_cast<const BYTE*>(&types), 4);
    plat::RegSetValueEx(hkey, "CategoryCount", 0, plat::REG_DWORD, reinterpret_cast<const BYTE*>(&categories), 4);
    plat::RegCloseKey(hkey);
    return 1;
}

void PrepareEventLogSource() {
    static std::once_flag once;
    std::call_once(once, [] { InstallEventLogSource(); });
}

BOOL ReportEventRaw(DWORD id, const char* const* strings, WORD count, const void* raw, DWORD rawSize) {
    PrepareEventLogSource();
    plat::HANDLE source = plat::RegisterEventSourceA(nullptr, kSourceName);
    if (!source) return 0;
    const BOOL ok = plat::ReportEventA(source, EventTypeOf(id), 0, id, nullptr, count, raw ? rawSize : 0, strings, raw);
    plat::DeregisterEventSource(source);
    return ok;
}

BOOL ReportTraceEvent(DWORD id, const char* text) {
    const char* strings[1] = {text ? text : ""};
    return ReportEventRaw(id, strings, 1, nullptr, 0);
}

BOOL ReportEventStrings(DWORD id, const void* raw, DWORD rawSize, const char* const* strings) {
    WORD count = 0;
    while (strings && count < 16 && strings[count]) ++count;
    return ReportEventRaw(id, count ? strings : nullptr, count, raw, rawSize);
}
