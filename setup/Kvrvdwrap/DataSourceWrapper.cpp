// The template of the per-scanner data sources ("Kvrvdwrap.wrp"): a data
// source that hands every call to the driver's data source, twsource. A copy
// named "Kvrvd<model><instance>.ds" tells the source first which scanner it
// serves (the source's scanner-info vendor DAT: the model number and the
// instance, NumSameScanners being the instance plus one), so that its
// identity names that scanner.
//
// A copy in the driver folder finds the source beside itself. A copy that
// the registration published where the public TWAIN manager looks finds it
// in the folder named by the file beside it, "<its name without .ds>.target".
// Built as "twsource.ds" at the top of the tree, it is the tree's own entry
// for that manager (which skips symbolic links): it serves no particular
// scanner and finds the source in the driver folder below it.
// Such a copy lies outside the installation tree, where the platform layer
// cannot be found: so the wrapper uses nothing of it and loads the source
// with the system's loader, as the TWAIN manager loads data sources.
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using DsEntryProc = TW_UINT16 (*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*);

constexpr TW_UINT16 kDatScannerInfo = 0x8004;

#pragma pack(push, 1)
struct ScannerInfo {
    TW_UINT16 scannerId;
    TW_UINT16 hostId;
    TW_UINT16 unitId;
    TW_UINT16 numSameScanners;
};
#pragma pack(pop)
static_assert(sizeof(ScannerInfo) == 8);

const char kAnchor = 0;

// The path of this module.
std::string OwnPath() {
    Dl_info info{};
    return dladdr(&kAnchor, &info) && info.dli_fname ? std::string(info.dli_fname) : std::string();
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder that holds the driver's data source.
std::string SourceFolder() {
    std::string path = OwnPath();
    const size_t slash = path.rfind('/');
    const std::string own = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (IsFile(own + "/twsource.so")) return own;
    if (IsFile(own + "/twain_32/Kvrvondra/twsource.so")) return own + "/twain_32/Kvrvondra";
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    std::FILE* f = std::fopen((path + ".target").c_str(), "rb");
    if (!f) return {};
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read) return {};
    std::string target = line;
    while (!target.empty() && (target.back() == '\n' || target.back() == '\r')) target.pop_back();
    return target;
}

DsEntryProc DriverSource() {
    static DsEntryProc entry = [] {
        const std::string folder = SourceFolder();
        if (folder.empty() || folder[0] != '/') return DsEntryProc{};
        void* module = dlopen((folder + "/twsource.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        return module ? reinterpret_cast<DsEntryProc>(dlsym(module, "DS_Entry")) : DsEntryProc{};
    }();
    return entry;
}

// The scanner of this copy, from its file name; false for the template.
bool CopyScanner(ScannerInfo& info) {
    const std::string path = OwnPath();
    const std::string name = path.substr(path.rfind('/') + 1);
    unsigned model = 0, instance = 0;
    if (std::sscanf(name.c_str(), "Kvrvd%02u%02u", &model, &instance) != 2) return false;
    info = ScannerInfo{static_cast<TW_UINT16>(model), 0, 0, static_cast<TW_UINT16>(instance + 1)};
    return true;
}

// Whether a triplet makes the source take the scanner it is told: its
// identity, and the two triplets that create its object for an application
// (a manager of the second protocol sends the entry points before the open).
// Several copies share one source in a process, so each tells it again.
bool TakesTheScanner(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
    if (dg != DG_CONTROL) return false;
    return (dat == DAT_IDENTITY && (msg == MSG_GET || msg == MSG_OPENDS)) || (dat == DAT_ENTRYPOINT && msg == MSG_SET);
}

}  // namespace

// TWRC_FAILURE when the driver's data source cannot be loaded.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                                     TW_UINT16 msg, void* data) {
    DsEntryProc entry = DriverSource();
    if (!entry) return TWRC_FAILURE;
    ScannerInfo info{};
    if (TakesTheScanner(dg, dat, msg) && CopyScanner(info)) {
        TW_IDENTITY none{};
        entry(origin ? origin : &none, DG_CONTROL, kDatScannerInfo, MSG_SET, &info);
    }
    return entry(origin, dg, dat, msg, data);
}
