// SysDep: threads, event waits, OS version, time, file lists and the module
// folders of the pipeline core (its libraries: SysDepLibraries.cpp).
#include "pipeline/OnxipCore/SysDep.h"

#include "pipeline/OnxipCore/CoreInternal.h"
#include "pipeline/OnxipCore/Pipeline.h"
#include "pipeline/include/OnxLog.h"
#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace onxip::core::SysDep {

namespace {

// Wildcard match of '*' and '?', byte for byte.
bool Matches(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

int32_t StartThread(void** thread, uint32_t (*entry)(void*), void* parameter, uint32_t stackSize) {
    plat::HANDLE h = plat::CreateThread(nullptr, stackSize, entry, parameter, 0, nullptr);
    if (!h) {
        OnxLog(ONXLOG_ERROR, "%s CreateThread LastError=0x%08X", "SysDep::StartThread", plat::GetLastError());
        if (thread) *thread = nullptr;
        return ONXIP_ERR_THREAD;
    }
    if (thread) *thread = h;
    return ONXIP_OK;
}

int32_t WaitEvent(void* event, uint32_t boundMs) {
    // One wait for the whole bound: the event wakes it, nothing is polled.
    const plat::DWORD rc = plat::WaitForSingleObject(event, boundMs);
    if (rc == plat::WAIT_OBJECT_0) return ONXIP_OK;
    OnxLog(ONXLOG_ERROR, "%s rc=0x%08X LastError=0x%08X", "SysDep::WaitEvent", rc, plat::GetLastError());
    return ONXIP_ERR_WAIT;
}

void GetOSKind() {
    // The kernel release "major.minor.build-..." stands for the version record.
    unsigned v[3] = {0, 0, 0};
    std::ifstream in("/proc/sys/kernel/osrelease");
    std::string release;
    if (in && std::getline(in, release)) {
        size_t pos = 0;
        for (int i = 0; i < 3 && pos < release.size(); ++i) {
            v[i] = static_cast<unsigned>(std::strtoul(release.c_str() + pos, nullptr, 10));
            pos = release.find_first_of(".-", pos);
            if (pos == std::string::npos) break;
            ++pos;
        }
    }
    OnxLog(ONXLOG_TRACE, "%s GetVersionEx %u.%u.%u.%u", "SysDep::GetOSKind", v[0], v[1], v[2], 2u);
}

uint64_t TimeMs() {
    // At 10 MHz, counter * 10000 stays within 64 bits for years.
    LONGLONG frequency = 0;
    LONGLONG counter = 0;
    plat::QueryPerformanceFrequency(&frequency);
    plat::QueryPerformanceCounter(&counter);
    return (static_cast<uint64_t>(counter) * 10000 + 5) / (static_cast<uint64_t>(frequency) * 10);
}

std::vector<std::string> GetFileNames(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    if (pattern.empty() || pattern.find('/') != std::string::npos) return names;
    std::error_code ec;
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        const std::string name = it->path().filename().string();
        if (Matches(pattern, name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string GetModuleFolder() { return ModuleFolders().module; }
std::string GetRoamingFolder() { return ModuleFolders().roaming; }
std::string GetLocalFolder() { return ModuleFolders().local; }
std::string GetCommonFolder() { return ModuleFolders().common; }
std::string GetDocumentsFolder() { return ModuleFolders().documents; }
std::string GetDesktopFolder() { return ModuleFolders().desktop; }
std::string GetLogFolder() { return ModuleFolders().log; }

}  // namespace onxip::core::SysDep
