// KVRTWDEL: removes what the maker's scanners and earlier drivers left in
// the registry and the INF folder: the devices' enumeration keys (so that
// the system detects them afresh), their still-image class entries, earlier
// setup-information files and files of earlier drivers; and asks for the
// device tree to be enumerated again. On the NT line it opens the protected
// enumeration keys for deletion with KVRTWSEC's MnpKeySecurity.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/msi/Msi.h"
#include "platform/setupapi/SetupApi.h"
#include "setup/KVRTWDEL/RemovalData.h"
#include "setup/common/Exports.h"
#include "setup/common/FileOps.h"
#include "setup/common/SetupPaths.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kvrtwdel;
using plat::LONG;

using KeySecurityFn = int32_t (*)(plat::HKEY, const char*, int);

// These paths are relative to HKEY_LOCAL_MACHINE. The GUID is the Windows device setup class for
// imaging devices; DeleteImageKeys chooses between the first two paths by system class.
constexpr char kNtClassKey[] = "System\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
constexpr char k9xClassKey[] = "System\\CurrentControlSet\\Services\\Class\\Image";
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";

// The system class, worked out once: 0 Windows 95 (or unknown), 1 Windows
// 98/Me, 2 NT 5 and later (with the second flag from Vista on), 3 NT 4 and
// earlier. The system here stands for the NT line at GetOsVersion's version.
struct SystemClass {
    int value = 0;
    bool vistaOrLater = false;
};
const SystemClass& System() {
    // The lambda runs at the first call and later calls get the same object, so the class cannot
    // change while the library is loaded.
    static const SystemClass s = [] {
        SystemClass c;
        const plat::OsVersion v = plat::GetOsVersion();
        // Version 4.0 gives 3, 5.1 gives 2 with the flag clear, and 6.1 gives 2 with the flag set.
        c.value = v.major >= 5 ? 2 : 3;
        c.vistaOrLater = v.major > 5;
        return c;
    }();
    return s;
}

// The two are set and cleared together: after DllMain's attach step either both are valid or both
// are null. DeleteTree therefore tests only the function pointer.
plat::HMODULE g_security = nullptr;
KeySecurityFn g_keySecurity = nullptr;

// Wraps a Win32 code as an HRESULT: 2 (file not found) becomes 0x80070002. The top bit makes the
// result negative, which is what callers test with rc < 0. A code of 0 would come out negative
// too, so success has to be sorted out before the call.
int32_t AsError(LONG rc) { return static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(rc) & 0xFFFFu)); }

// Deletes a key with everything below it.
int32_t DeleteTree(plat::HKEY parent, const std::string& path) {
    // The rights must be changed before the open below, which asks for full access. A key reported
    // here as not found counts as deleted, so a table row for a device that was never attached
    // does not stop the caller's loop. Since the function calls itself for subkeys, each of them
    // passes through this step as well.
    if (System().value == 2 && g_keySecurity) {
        const int32_t rc = g_keySecurity(parent, path.c_str(), 2);
        if (rc < 0) return rc == AsError(plat::ERROR_FILE_NOT_FOUND) ? 0 : rc;
    }
    plat::RegKey key;
    LONG rc = plat::RegOpenKeyEx(parent, path.c_str(), 0, plat::KEY_ALL_ACCESS, key.put());
    if (rc != plat::ERROR_SUCCESS) return AsError(rc);
    // The names are gathered before anything is deleted: enumeration goes by index, and deleting
    // subkey 0 would move subkey 1 into its place, so the next index would skip it.
    std::vector<std::string> subkeys;
    for (plat::DWORD i = 0;; ++i) {
        char name[513];
        // Set again in each round, because RegEnumKeyEx overwrites it with the length of the name
        // it returned.
        plat::DWORD n = sizeof name;
        if (plat::RegEnumKeyEx(key.get(), i, name, &n, nullptr, nullptr, nullptr, nullptr) != plat::ERROR_SUCCESS) break;
        subkeys.emplace_back(name);
    }
    // Children go first, since RegDeleteKey refuses a key that still has subkeys. The first
    // failure ends the walk; subkeys deleted up to then stay deleted.
    for (const std::string& s : subkeys)
        if (const int32_t r = DeleteTree(parent, path + "\\" + s); r < 0) return r;
    // Our own handle is released before the key is deleted, so that it does not keep the key in
    // use.
    key.reset();
    rc = plat::RegDeleteKey(parent, path.c_str());
    return rc == plat::ERROR_SUCCESS ? 0 : AsError(rc);
}

std::string InfFolder() { return plat::InfFolder(); }
std::string OtherInfFolder() { return kvrsetup::ResolveBelow(plat::InfFolder(), "Other"); }

// Deletes an INF file and the file whose last three characters are "PNF".
void DeleteInf(const std::string& path) {
    kvrsetup::DeleteFileWin(path);
    // Only the last three characters are exchanged, so "oem12.inf" leads to "oem12.PNF". The
    // length test keeps the subtraction from wrapping around on a very short path.
    if (path.size() > 3) kvrsetup::DeleteFileWin(path.substr(0, path.size() - 3) + "PNF");
}

// Returns full paths in a finished list, so callers can delete the files without disturbing a
// running directory walk. A folder that is missing or unreadable sets ec and gives an empty or
// partial list instead of an exception.
std::vector<std::string> Matching(const std::string& folder, const char* pattern) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (it->is_directory(ec2)) continue;
        const std::string name = it->path().filename().string();
        if (name.empty()) break;
        if (kvrsetup::MatchesNoCase(name, pattern)) out.push_back(plat::JoinPath(folder, name));
    }
    return out;
}

std::string Read(const std::string& file, const char* section, const char* key) {
    // Holds 64 characters and the terminator; a longer value is cut before the callers compare it.
    char text[65] = {};
    plat::GetPrivateProfileString(section, key, "", text, sizeof text, file.c_str());
    return text;
}

// INF test A: "INFINFO" of [Version] is the name.
void InfTestA(const std::string& folder, const char* pattern, const char* name) {
    for (const std::string& file : Matching(folder, pattern)) {
        if (!plat::EqualsNoCase(Read(file, "Version", "INFINFO"), name)) continue;
        // A read-only file cannot be deleted on Windows, so the attributes are reset first.
        kvrsetup::SetNormalAttributes(file);
        DeleteInf(file);
    }
}

// INF test B: "INFINFO" of [Strings] is the name and "INFINFO2" is not the
// current WIA driver's.
void InfTestB(const std::string& folder, const char* pattern, const char* name) {
    for (const std::string& file : Matching(folder, pattern)) {
        // Both entries must speak for deletion. A file with the right INFINFO but no INFINFO2 is
        // deleted; one whose INFINFO2 names the WIA driver is kept.
        if (!plat::EqualsNoCase(Read(file, "Strings", "INFINFO"), name) ||
            plat::EqualsNoCase(Read(file, "Strings", "INFINFO2"), "Korvane_WIA_TWAIN_INF"))
            continue;
        kvrsetup::SetNormalAttributes(file);
        DeleteInf(file);
    }
}

void SetupInformationFiles() {
    if (System().vistaOrLater) return;
    const std::string inf = InfFolder(), other = OtherInfFolder();
    DeleteInf(kvrsetup::ResolveBelow(inf, kEarlierInf));
    // The string lists used here end with a null pointer, which is what stops the loops; a list
    // without one would be read past its end.
    for (const char* const* f = kEarlierInfFiles; *f; ++f) DeleteInf(kvrsetup::ResolveBelow(inf, *f));
    DeleteInf(kvrsetup::ResolveBelow(other, "Korvaneqelsetup.inf"));
    InfTestA(inf, "oem*", "Korvane_STI_TWAIN_INF");
    InfTestB(inf, "oem*", "Korvane_STI_TWAIN_INF");
    for (const char* const* p = kInfPatterns; *p; ++p) {
        InfTestA(inf, *p, "Korvane_STI_TWAIN_INF");
        InfTestB(inf, *p, "Korvane_STI_TWAIN_INF");
    }
    for (const char* const* p = kOtherInfPatterns; *p; ++p) {
        InfTestA(other, *p, "Korvane_STI_TWAIN_INF");
        InfTestB(other, *p, "Korvane_STI_TWAIN_INF");
    }
    if (System().value == 2) {
        // The copy has to come before the deletion, as it is what Clean(true) later moves back to
        // the original name.
        const std::string moved = kvrsetup::ResolveBelow(inf, kMovedAsideInf);
        kvrsetup::CopyFileWin(moved, kvrsetup::ResolveBelow(inf, kMovedAsideName), false);
        DeleteInf(moved);
    }
}

void EarlierProgramFiles() {
    for (const char* const* f = kEarlierSystemFiles; *f; ++f)
        kvrsetup::DeleteFileWin(kvrsetup::ResolveBelow(kvrsetup::SystemFolder(), *f));
    const std::string folder = kvrsetup::WindowsPath(std::string("TWAIN_32\\") + kEarlierDriverFolder);
    for (const char* const* f = kEarlierDriverFiles; *f; ++f) kvrsetup::DeleteFileWin(kvrsetup::ResolveBelow(folder, *f));
}

// Returns 1 when done, also when there was nothing to do, or the negative error of the first tree
// that could not be deleted; later rows are then not tried. The device tables end with a row whose
// path is empty.
int32_t DeleteEnumKeys() {
    const SystemClass& s = System();
    if (s.value == 3) return 1;
    if (s.value != 2) {
        for (const DeviceRow* r = kUsbDevices; *r->path; ++r)
            if (const int32_t rc = DeleteTree(plat::HKEY_LOCAL_MACHINE, std::string("Enum\\") + r->path); rc < 0) return rc;
        for (const DeviceRow* r = kScsiDevices; *r->path; ++r)
            if (const int32_t rc = DeleteTree(plat::HKEY_LOCAL_MACHINE, std::string("Enum\\") + r->path); rc < 0) return rc;
        return 1;
    }
    const std::string enumKey = "SYSTEM\\CurrentControlSet\\Enum\\";
    for (const DeviceRow* r = kUsbDevices; *r->path; ++r)
        if (const int32_t rc = DeleteTree(plat::HKEY_LOCAL_MACHINE, enumKey + r->path); rc < 0) return rc;
    std::vector<std::string> collected;
    {
        // The block ends the life of this key object before the deletions below begin. Without a
        // SCSI key there are no such devices, which counts as done.
        plat::RegKey scsi;
        if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, (enumKey + "SCSI").c_str(), 0, plat::KEY_READ, scsi.put()) !=
            plat::ERROR_SUCCESS)
            return 1;
        for (plat::DWORD i = 0;; ++i) {
            char name[256];
            plat::DWORD n = sizeof name;
            if (plat::RegEnumKeyEx(scsi.get(), i, name, &n, nullptr, nullptr, nullptr, nullptr) != plat::ERROR_SUCCESS) break;
            const std::string upper = plat::ToUpperAscii(name);
            // The pattern may stand anywhere in the name. Only the name is raised to upper case,
            // so a pattern must be written in upper case to match.
            for (const DeviceRow* r = kScsiPatterns; *r->path; ++r)
                if (upper.find(r->path) != std::string::npos) collected.emplace_back(name);
        }
    }
    for (const std::string& name : collected)
        if (const int32_t rc = DeleteTree(plat::HKEY_LOCAL_MACHINE, enumKey + "SCSI\\" + name); rc < 0) return rc;
    return 1;
}

// Returns 1 when done or when the system class has no class key, 0 when the class key cannot be
// opened, and a negative error when a deletion fails.
int32_t DeleteImageKeys() {
    const SystemClass& s = System();
    const char* classKey = s.value == 2 ? kNtClassKey : s.value == 1 ? k9xClassKey : nullptr;
    if (!classKey) return 1;
    std::vector<std::string> collected;
    {
        plat::RegKey key;
        if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, classKey, 0, plat::KEY_READ, key.put()) != plat::ERROR_SUCCESS)
            return 0;
        for (plat::DWORD i = 0; i < 10000; ++i) {
            char name[256];
            plat::DWORD n = sizeof name;
            if (plat::RegEnumKeyEx(key.get(), i, name, &n, nullptr, nullptr, nullptr, nullptr) != plat::ERROR_SUCCESS) break;
            plat::RegKey entry;
            // Entries that cannot be opened for both reading and writing are passed over and do
            // not end the search.
            if (plat::RegOpenKeyEx(key.get(), name, 0, plat::KEY_READ | plat::KEY_WRITE, entry.put()) != plat::ERROR_SUCCESS)
                continue;
            char id[65] = {};
            // One byte less than the buffer, so the last byte stays zero and the text is
            // terminated even if the stored value is not. A longer value makes the query fail, and
            // the entry is skipped.
            plat::DWORD size = 64;
            if (plat::RegQueryValueEx(entry.get(), "MatchingDeviceId", nullptr, nullptr, reinterpret_cast<plat::BYTE*>(id),
                                      &size) != plat::ERROR_SUCCESS)
                continue;
            bool match = false;
            // Here the whole device id must match, ignoring case. Both loops stop at the first
            // match, so an entry is collected only once.
            for (const DeviceRow* r = kUsbDevices; *r->path && !match; ++r) match = plat::EqualsNoCase(id, r->id);
            for (const DeviceRow* r = s.value == 2 ? kScsiPatterns : kScsiDevices; *r->path && !match; ++r)
                match = plat::EqualsNoCase(id, r->id);
            if (match) collected.push_back(std::string(classKey) + "\\" + name);
        }
    }
    for (const std::string& path : collected)
        if (const int32_t rc = DeleteTree(plat::HKEY_LOCAL_MACHINE, path); rc < 0) return rc;
    return 1;
}

// On class 2 the device keys are left alone here; DelEnumXXXXKey and DelImageXXXXKey delete them
// when called. Results of the steps are not passed on, so one that fails does not hold up the
// next.
void Clean(bool restore) {
    if (System().value != 2) {
        DeleteEnumKeys();
        DeleteImageKeys();
    }
    plat::RegKey run;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kRunKey, 0, plat::KEY_READ | plat::KEY_WRITE, run.put()) ==
        plat::ERROR_SUCCESS)
        plat::RegDeleteValue(run.get(), kRunValue);
    run.reset();
    SetupInformationFiles();
    // Must follow SetupInformationFiles, which puts the INF file aside: the copy made in this same
    // run is then moved back. The conditions mirror those under which it is put aside.
    if (restore && System().value == 2 && !System().vistaOrLater) {
        const std::string inf = InfFolder();
        kvrsetup::MoveFileWin(kvrsetup::ResolveBelow(inf, kMovedAsideName), plat::JoinPath(inf, kMovedAsideInf));
    }
    EarlierProgramFiles();
}

int DelQelSetupInf() {
    if (System().vistaOrLater) return 0;
    const std::string inf = InfFolder();
    DeleteInf(kvrsetup::ResolveBelow(OtherInfFolder(), "Korvaneqelsetup.inf"));
    InfTestA(inf, "oem*", "Korvane_QELSETUP_INF");
    InfTestB(inf, "oem*", "Korvane_STI_TWAIN_INF");
    return 0;
}

}  // namespace

// On the NT line the library binds KVRTWSEC's MnpKeySecurity from its own
// folder when it is loaded, and lets it go when it is unloaded.
KVR_SETUP_EXPORT plat::BOOL DllMain(plat::HMODULE, plat::DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH && System().value == 2) {
        // The working directory belongs to the whole process, so it is noted here and put back
        // after the load.
        char previous[4096] = {};
        const bool saved = ::getcwd(previous, sizeof previous) != nullptr;
        if (::chdir(plat::ThisModuleFolder().c_str()) == 0) {
            g_security = plat::LoadLibraryA("Kvrtwsec.DLL");
            if (g_security) {
                g_keySecurity = reinterpret_cast<KeySecurityFn>(plat::GetProcAddress(g_security, "MnpKeySecurity"));
                // A library without the function is of no use and is released at once. Attaching
                // still succeeds, and DeleteTree then works with the rights the keys already have.
                if (!g_keySecurity) {
                    plat::FreeLibrary(g_security);
                    g_security = nullptr;
                }
            }
            if (saved && ::chdir(previous) != 0) {
            }
        }
    } else if (reason == plat::DLL_PROCESS_DETACH && g_security) {
        plat::FreeLibrary(g_security);
        g_security = nullptr;
        g_keySecurity = nullptr;
    }
    return plat::TRUE;
}

// Leaves the INF file that was put aside under its other name; RestoreScannerReg does the same
// cleaning but moves it back.
KVR_SETUP_EXPORT int CleanScannerReg(int) {
    Clean(false);
    return 1;
}

KVR_SETUP_EXPORT int RestoreScannerReg(int) {
    Clean(true);
    return 1;
}

KVR_SETUP_EXPORT int32_t DelEnumXXXXKey(int) { return DeleteEnumKeys(); }

KVR_SETUP_EXPORT int32_t DelImageXXXXKey(int) { return DeleteImageKeys(); }

KVR_SETUP_EXPORT int DelqelSetupInf(int) { return DelQelSetupInf(); }

KVR_SETUP_EXPORT int DelScannerInfo(int) {
    const int result = DelQelSetupInf();
    Clean(false);
    return result;
}

// Does the work of RestoreScannerReg but reports 0 where that one returns 1.
KVR_SETUP_EXPORT int UninstSetup11(int) {
    Clean(true);
    return 0;
}

KVR_SETUP_EXPORT int RescanScanner(int) {
    plat::DEVINST root = 0;
    // A null device id stands for the root of the device tree, so the whole tree is enumerated
    // again. Returns 0 when the request was accepted and 2 when either call failed.
    if (plat::CM_Locate_DevNodeA(&root, nullptr, plat::CM_LOCATE_DEVNODE_NORMAL) != plat::CR_SUCCESS) return 2;
    return plat::CM_Reenumerate_DevNode(root, plat::CM_REENUMERATE_NORMAL) == plat::CR_SUCCESS ? 0 : 2;
}

// Entry points that take a Windows Installer handle; they make no use of it and hand on the plain
// function's result.
KVR_SETUP_EXPORT int RescanScanner_WI(plat::MSIHANDLE) { return RescanScanner(0); }
KVR_SETUP_EXPORT int DelqelSetupInf_WI(plat::MSIHANDLE) { return DelqelSetupInf(0); }
KVR_SETUP_EXPORT int DelScannerInfo_WI(plat::MSIHANDLE) { return DelScannerInfo(0); }

// These exports do nothing and report 0.
KVR_SETUP_EXPORT int InstSetup11(int) { return 0; }
KVR_SETUP_EXPORT int InstSetup31(int) { return 0; }
KVR_SETUP_EXPORT int InstSetup41(int) { return 0; }
KVR_SETUP_EXPORT int UninstSetup01(int) { return 0; }
KVR_SETUP_EXPORT int UninstSetup21(int) { return 0; }
