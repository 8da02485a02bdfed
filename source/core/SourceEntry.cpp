// The module entry of twsource: DllMain, the exported DS_Entry with the list
// of data-source objects (one per application identity), the pre-open
// scanner-info DATs and the outside log server.
#include "source/core/CTWAINDS_Vondra.h"
#include "KorvaneVersion.h"
#include "source/core/ConditionCode.h"
#include "source/core/CyclicLog.h"
#include "source/core/DsmMemory.h"
#include "source/core/InstalledScanner.h"
#include "source/core/SourceModule.h"
#include "source/engine/ScanEngineServices.h"
#include "gui/twsourcegui/TwsourceGui.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

struct InstanceEntry {
    TW_IDENTITY identity;
    CTWAINDS_Vondra* object;
};

// Process-wide, ordered; new entries go to the end.
std::vector<InstanceEntry>& Instances() {
    static std::vector<InstanceEntry> list;
    return list;
}

plat::HMODULE g_thisModule = nullptr;

void CopyStr32(TW_STR32& dst, const std::string& src) {
    std::memset(dst, 0, sizeof(TW_STR32));
    // Names are composed in 32-byte buffers: at most 31 characters.
    plat::CopyTruncated(dst, 32, src);
}

void InitIdentity(TW_IDENTITY& id, const char* family) {
    std::memset(&id, 0, sizeof id);
    id.Version.MajorNum = KORVANE_VERSION_MAJOR;
    id.Version.MinorNum = KORVANE_VERSION_MINOR;
    id.Version.Language = TWLG_ENGLISH;
    id.Version.Country = TWCY_USA;
    CopyStr32(id.Version.Info, " 32bit");
    id.ProtocolMajor = 2;
    id.ProtocolMinor = 2;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    CopyStr32(id.Manufacturer, "Korvane");
    CopyStr32(id.ProductFamily, family);
    CopyStr32(id.ProductName, "Dummy");
}

// Outcome of a look-up in a scanner id file.
enum class LookUp { Opened, CannotOpen };

// The largest scanner id file read: one short line per model.
constexpr size_t kMaxScannerIdFileBytes = 1 << 20;

// Reads the scanner id file: "id,name" a line, ';' starts a comment line,
// lines read up to 511 characters (the rest of a longer line is dropped,
// never read as a line of its own). Only a regular file of bounded size is
// read: the application names it, and a device or FIFO would never end.
LookUp LookUpInFile(const std::string& path, TW_UINT16 scannerId, std::string& name) {
    name.clear();
    if (path.empty()) return LookUp::CannotOpen;
    std::string text;
    if (plat::config::ReadWholeFile(path, text, kMaxScannerIdFileBytes) != 0) return LookUp::CannotOpen;
    std::string line;
    bool found = false;
    size_t at = 0;
    while (!found && at < text.size()) {
        line.clear();
        while (at < text.size()) {
            const char c = text[at++];
            if (line.size() < 511) line.push_back(c);
            if (c == '\n') break;
        }
        if (line.empty() || line[0] == ';') continue;
        size_t comma = line.find(',');
        std::string first = line.substr(0, comma);
        long id = std::strtol(first.c_str(), nullptr, 10);
        if (static_cast<TW_UINT16>(id) != scannerId) continue;
        std::string second;
        if (comma != std::string::npos) {
            size_t end = line.find(',', comma + 1);
            second = line.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1);
        }
        while (!second.empty() && (second.back() == '\n' || second.back() == '\r')) second.pop_back();
        name = second;
        // The product id holds at most 15 characters.
        plat::CopyTruncated(CTWAINDS_Vondra::m_ProductID, sizeof CTWAINDS_Vondra::m_ProductID, name);
        found = true;
    }
    return LookUp::Opened;
}

bool LookUpScannerName(TW_UINT16 scannerId, std::string& name) {
    return LookUpInFile(twsource::ModuleFile("vdScanner.id"), scannerId, name) == LookUp::Opened;
}

// The record's file path: bounded by the record the caller gave us is not
// knowable, so the path is read up to MAX_PATH characters.
std::string RecordPath(const tagTW_EXT_SCANNERINFOFILE* rec) {
    const char* p = rec->FilePath;
    size_t n = strnlen(p, plat::MAX_PATH);
    return std::string(p, n);
}

std::string BuildDateText() {
    // __DATE__ is "Mmm dd yyyy" with a blank for a one-digit day.
    std::string d = __DATE__;
    if (d.size() == 11 && d[4] == ' ') d.erase(4, 1);
    return d;
}

std::string GetProductVersionText() {
    char buf[32] = {};
    plat::GetPrivateProfileString("Version", "Version1", "", buf, sizeof buf,
                                  twsource::ModuleFile("ProductInfo.ini").c_str());
    std::string text = buf;
    if (text.empty()) {
        char ver[32] = {};
        if (GetModuleFileVersionText(ver, sizeof ver)) text = ver;
    }
    return text + " " + BuildDateText();
}

// DAT_EXT_SCANNERINFO and DAT_EXT_SCANNERINFOFILE: compose the identities'
// names from the scanner id file. fromFile selects the file the record names.
bool SetScannerInfoCommon(TW_UINT16 MSG, const tagTW_EXT_SCANNERINFO* rec, const std::string* filePath) {
    const std::string ini = twsource::ReadThreadParamIni();
    const int mode = static_cast<int>(plat::GetPrivateProfileInt("Common", "DeviceNameMode", 1, ini.c_str()));
    char deviceName[32] = {};
    char deviceFamily[32] = {};
    plat::GetPrivateProfileString("Common", "DeviceName", "", deviceName, sizeof deviceName, ini.c_str());
    plat::GetPrivateProfileString("Common", "DeviceFamily", "", deviceFamily, sizeof deviceFamily, ini.c_str());

    if (!rec || MSG != MSG_SET) return false;

    auto lookUp = [&](std::string& name) {
        if (filePath) {
            LookUpInFile(*filePath, rec->ScannerID, name);  // an unreadable file leaves the name empty
            return true;
        }
        return LookUpScannerName(rec->ScannerID, name);
    };

    std::string name;
    if (!lookUp(name)) return false;
    std::string suffix;
    if (rec->NumSameScanners != 1 && twsource::IsNoSharpMode() == 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " #%d", static_cast<int>(rec->NumSameScanners));
        suffix = buf;
    }

    TW_IDENTITY& ds = CTWAINDS_Vondra::m_DvnIPIdentity;
    if (deviceName[0]) {
        CopyStr32(ds.ProductName, deviceName);
    } else if (mode == 1) {
        CopyStr32(ds.ProductName, "Korvane " + name + suffix + " + Vondra");
    } else if (mode == 2) {
        CopyStr32(ds.ProductName, "Korvane " + name + suffix);
    } else {
        CopyStr32(ds.ProductName, "Drevin IP " + name + suffix);
    }
    if (deviceFamily[0]) {
        CopyStr32(ds.ProductFamily, deviceFamily);
    } else {
        CopyStr32(ds.ProductFamily, mode == 1 ? "Korvane Vondra" : mode == 2 ? "Korvane Scanner" : "Drevin IP");
    }

    std::string again;
    if (!lookUp(again)) return false;
    CopyStr32(CTWAINDS_Vondra::m_VdIdentity.ProductName, "Korvane " + again + suffix + " + Vondra");

    const std::string version = GetProductVersionText();
    CopyStr32(ds.Version.Info, version);
    CopyStr32(CTWAINDS_Vondra::m_VdIdentity.Version.Info, version);
    return true;
}

bool SetScannerInfo(TW_UINT16 MSG, void* pData) {
    return SetScannerInfoCommon(MSG, static_cast<const tagTW_EXT_SCANNERINFO*>(pData), nullptr);
}

bool SetScannerInfoFromFile(TW_UINT16 MSG, void* pData) {
    if (!pData) return false;
    auto* rec = static_cast<const tagTW_EXT_SCANNERINFOFILE*>(pData);
    const std::string path = RecordPath(rec);
    return SetScannerInfoCommon(MSG, &rec->Info, &path);
}

// Where nothing sends DAT_EXT_SCANNERINFO (no scanner selector runs on this
// platform), the source takes the scanner the installation knows before it
// is first listed or opened, so that applications see that scanner's name.
// A scanner-info DAT, before or after, still sets the names as it says.
std::mutex g_selectLock;
bool g_scannerTold = false;     // a scanner-info DAT has succeeded
bool g_selectionTried = false;

void SelectInstalledScannerOnce() {
    std::lock_guard<std::mutex> lock(g_selectLock);
    if (g_selectionTried || g_scannerTold) return;
    g_selectionTried = true;
    std::uint16_t id = 0;
    if (!twsource::FindInstalledScanner(twsource::ModuleFile("vdScanner.id"), id)) return;
    tagTW_EXT_SCANNERINFO rec{id, 0, 0, 1};
    if (!SetScannerInfo(MSG_SET, &rec)) return;
    CTWAINDS_Vondra::m_ScannerID = id;
    CTWAINDS_Vondra::m_NumSameScanners = 1;
}

void EndLogServerIfLoaded() {
    if (twsource::isLogLibraryLoaded()) twsource::EndLogServerLibrary();
}

bool IsCreatingTriplet(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG) {
    return DG == DG_CONTROL &&
           ((DAT == DAT_IDENTITY && MSG == MSG_OPENDS) || (DAT == DAT_ENTRYPOINT && MSG == MSG_SET));
}

TW_UINT16 EntryWithoutObject(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* pData,
                             CTWAINDS_Vondra*& object) {
    if (DG == DG_CONTROL && ((DAT == DAT_IDENTITY && MSG == MSG_GET) || IsCreatingTriplet(DG, DAT, MSG)))
        SelectInstalledScannerOnce();
    // The source's own identity, answered without touching anything else.
    if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_GET) {
        if (!pData) return TWRC_FAILURE;
        std::memcpy(pData, &CTWAINDS_Vondra::m_DvnIPIdentity, sizeof(TW_IDENTITY));
        return TWRC_SUCCESS;
    }

    if (!twsource::isLogServerRunning()) twsource::StartLogServerLibrary();
    loadQtCommonDll();

    if (DG == DG_CONTROL && (DAT == DAT_EXT_SCANNERINFO_ID || DAT == DAT_EXT_SCANNERINFOFILE_ID)) {
        const bool ok = DAT == DAT_EXT_SCANNERINFO_ID ? SetScannerInfo(MSG, pData) : SetScannerInfoFromFile(MSG, pData);
        if (ok) {
            {
                std::lock_guard<std::mutex> lock(g_selectLock);
                g_scannerTold = true;
            }
            auto* rec = static_cast<const tagTW_EXT_SCANNERINFO*>(pData);
            CTWAINDS_Vondra::m_ScannerID = rec->ScannerID;
            CTWAINDS_Vondra::m_NumSameScanners = rec->NumSameScanners;
        }
        twsource::EndLogServerLibrary();
        return ok ? TWRC_SUCCESS : TWRC_FAILURE;
    }

    if (IsCreatingTriplet(DG, DAT, MSG)) {
        if (!pOrigin) {
            // Nothing to key the object by.
            twsource::setConditionCode(TWCC_BADVALUE);
            twsource::EndLogServerLibrary();
            return TWRC_FAILURE;
        }
        auto* created = new (std::nothrow) CTWAINDS_Vondra(*pOrigin);
        if (!created) {
            twsource::EndLogServerLibrary();
            return TWRC_FAILURE;
        }
        if (created->Initialize() != 0) {
            delete created;
            twsource::EndLogServerLibrary();
            return TWRC_FAILURE;
        }
        Instances().push_back(InstanceEntry{*pOrigin, created});
        object = created;
        return TWRC_SUCCESS;  // dispatch follows
    }

    EndLogServerIfLoaded();
    if (DG == DG_CONTROL && DAT == DAT_STATUS && MSG == MSG_GET) {
        if (!pData) return TWRC_FAILURE;
        return twsource::writeConditionCodeToStatus(pData) ? TWRC_SUCCESS : TWRC_FAILURE;
    }
    return TWRC_FAILURE;
}

TW_UINT16 EntryImpl(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* pData) {
    CTWAINDS_Vondra* object = nullptr;
    if (pOrigin) {
        for (auto& e : Instances()) {
            if (e.identity.Id == pOrigin->Id) object = e.object;
        }
    }
    if (!object) {
        TW_UINT16 rc = EntryWithoutObject(pOrigin, DG, DAT, MSG, pData, object);
        if (!object) return rc;
    }

    TW_UINT16 rc = object->DS_Entry(pOrigin, DG, DAT, MSG, pData);

    const bool closed = rc == TWRC_SUCCESS && DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS;
    const bool openFailed = rc == TWRC_FAILURE && DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_OPENDS;
    if ((closed || openFailed) && pOrigin) {
        auto& list = Instances();
        for (auto it = list.begin(); it != list.end();) {
            if (it->identity.Id == pOrigin->Id) {
                delete it->object;
                it = list.erase(it);
                EndLogServerIfLoaded();
            } else {
                ++it;
            }
        }
    }
    return rc;
}

}  // namespace

// ---- process-wide data of the data-source object ----

TW_IDENTITY CTWAINDS_Vondra::m_DvnIPIdentity = [] {
    TW_IDENTITY id;
    InitIdentity(id, "Dummy");
    return id;
}();
TW_IDENTITY CTWAINDS_Vondra::m_VdIdentity = [] {
    TW_IDENTITY id;
    InitIdentity(id, "Korvane Vondra");
    return id;
}();
TW_UINT16 CTWAINDS_Vondra::m_ScannerID = 0;
TW_UINT16 CTWAINDS_Vondra::m_NumSameScanners = 0;
char CTWAINDS_Vondra::m_ProductID[16] = {};

namespace twsource {

std::string ModuleFolder() { return plat::ThisModuleFolder(); }

std::string ModuleFile(const std::string& name) { return plat::JoinPath(ModuleFolder(), plat::ToNativePath(name)); }

std::string ReadThreadParamIni() { return ModuleFile("vdwReadThreadParam.ini"); }

int IsNoSharpMode() {
    const char* env = std::getenv("DvnipIsNoSharp");
    if (env && (std::strcmp(env, "0") == 0 || std::strcmp(env, "1") == 0)) return env[0] - '0';
    return static_cast<int>(plat::GetPrivateProfileInt("Common", "IsNoSharp", 0, ReadThreadParamIni().c_str()));
}

}  // namespace twsource

extern "C" TWSOURCE_API BOOL DllMain(plat::HMODULE module, DWORD reason, void* /*reserved*/) {
    if (reason == plat::DLL_PROCESS_ATTACH) {
        plat::DisableThreadLibraryCalls(module);
        g_thisModule = module;
    } else if (reason == plat::DLL_PROCESS_DETACH) {
        ReleaseDsmLibrary();
        g_thisModule = nullptr;
    }
    return plat::TRUE;
}

extern "C" TWSOURCE_API TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                           void* pData) {
    // No exception leaves the module: a failure inside becomes a TWAIN failure.
    try {
        return EntryImpl(pOrigin, DG, DAT, MSG, pData);
    } catch (const std::bad_alloc&) {
        twsource::setConditionCode(TWCC_LOWMEMORY);
    } catch (...) {
        twsource::setConditionCode(TWCC_BUMMER);
    }
    return TWRC_FAILURE;
}
