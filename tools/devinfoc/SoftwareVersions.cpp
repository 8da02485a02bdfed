/*
 * Turns a scanner model into the version texts of the driver parts installed for it.
 * GatherSoftwareVersions runs one finder per part; a finder chooses a file through id files, INI
 * files, the model tables or the registry, then takes the text from an INI value or from
 * FileVersionText, which reads a module's version resource. The Windows and system folders come
 * from the InstallFolders passed in, and the finders share no changing state. A missing part
 * becomes a text such as "Not found" instead of an error, so the remaining parts are still looked
 * up.
 */
#include "tools/devinfoc/SoftwareVersions.h"

#include "platform/outside/RztScInfo/RztScInfo.h"

#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace devinfoc {

namespace {

// FileVersionText returns this text and AdapterSoftware compares its answer with it, so both have
// to keep using the same constant.
constexpr char kNotFound[] = "Not found";

// A file of the installation named as Windows names it (any case).
std::string Installed(const std::string& windows, const std::string& relative) {
    return plat::FindPathNoCase(plat::JoinPath(windows, plat::ToNativePath(relative)));
}

// A module of the installation: its folder found in any case, its Windows
// file name kept for the version layer, which maps it to the file here.
std::string InstalledModule(const std::string& windows, const std::string& relative) {
    const std::string native = plat::ToNativePath(relative);
    // For "DIREZIV/kvdx100.pxn" the folder DIREZIV is looked up in any case, while "kvdx100.pxn"
    // is appended as it is spelled in the table.
    return plat::JoinPath(Installed(windows, plat::DirName(native)), plat::BaseName(native));
}

std::string IniText(const char* section, const char* key, const std::string& file) {
    char text[261] = {};
    // The empty default makes a missing file, section or key look the same as an empty value. The
    // buffer takes 260 characters and the NUL; a longer value is cut.
    plat::GetPrivateProfileString(section, key, "", text, sizeof text, file.c_str());
    return text;
}

// The fields of an id-file line: runs of commas are one separator, leading
// commas are skipped.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    // ",,A,,B,7" gives "A", "B" and "7". An empty field therefore does not hold its place: in
    // "A,,B" the second field is "B".
    while (at < line.size()) {
        while (at < line.size() && line[at] == ',') ++at;
        // Trailing commas end here; without this check they would add an empty last field.
        if (at >= line.size()) break;
        std::size_t end = line.find(',', at);
        if (end == std::string::npos) end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// The first non-comment line of an id file whose field 2 is the model.
std::optional<std::vector<std::string>> IdFileLine(const std::string& path, const std::string& model) {
    // A file that cannot be opened yields no lines, so it counts as one that does not list the
    // model.
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // getline leaves the CR of a CR LF line end in place. It would become part of the last
        // field and spoil the comparison when the model stands last.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        std::vector<std::string> fields = Fields(line);
        if (fields.size() >= 2 && plat::EqualsNoCase(fields[1], model)) return fields;
    }
    return std::nullopt;
}

// Built-in ISIS driver table: maker, its length, model length, model, driver
// file, a number the collector does not use; ends with a maker length of 0.
struct IsisDriverRow {
    const char* maker;
    int makerLength;
    int modelLength;
    const char* model;
    const char* driver;
    int unused;
};
// The row with maker length 0 must stay last, because IsisDriver walks the table by pointer until
// it meets it. Models may share a driver file, as DX100 and DX110 do.
constexpr IsisDriverRow kIsisDrivers[] = {
    {"Korvane", 7, 13, "SIMSCAN DX100", "kvdx100.pxn", 1},  {"Korvane", 7, 13, "SIMSCAN DX110", "kvdx100.pxn", 1},
    {"Korvane", 7, 13, "SIMSCAN DX200", "kvdx200.pxn", 2},  {"Korvane", 7, 13, "SIMSCAN DX210", "kvdx200.pxn", 2},
    {"Korvane", 7, 13, "SIMSCAN DV100", "kvdv100.pxn", 3},  {"Korvane", 7, 13, "SIMSCAN RK100", "kvrk100.pxn", 4},
    {"Korvane", 7, 13, "SIMSCAN VM100", "kvvm100.pxn", 5},  {"Korvane", 7, 13, "SIMSCAN PN100", "kvpn100.pxn", 6},
    {"Korvane", 7, 13, "SIMSCAN GT100", "kvgt100.pxn", 7},  {"Korvane", 7, 13, "SIMSCAN HK100", "kvhk100.pxn", 8},
    {"Korvane", 7, 13, "SIMSCAN JV100", "kvjv100.pxn", 9},  {"", 0, 0, "", "", 0},
};

// Built-in ISIS package table: model, profile (not used here), package folder.
struct IsisPackageRow {
    const char* model;
    const char* profile;
    const char* folder;
};
// IsisPackage stops at the empty model, so new rows belong above that one.
constexpr IsisPackageRow kIsisPackages[] = {
    {"SIMSCAN DX100", "kvdx100.pxn", "twud_dx"}, {"SIMSCAN DX110", "kvdx100.pxn", "twud_dx"},
    {"SIMSCAN DX200", "kvdx200.pxn", "twud_dx"}, {"SIMSCAN DX210", "kvdx200.pxn", "twud_dx"},
    {"SIMSCAN DV100", "kvdv100.pxn", "twud_dv"}, {"SIMSCAN RK100", "kvrk100.pxn", "twud_rk"},
    {"SIMSCAN VM100", "kvvm100.pxn", "twud_vm"}, {"SIMSCAN PN100", "kvpn100.pxn", "twud_pn"},
    {"SIMSCAN GT100", "kvgt100.pxn", "twud_gt"}, {"SIMSCAN HK100", "kvhk100.pxn", "twud_hk"},
    {"SIMSCAN JV100", "kvjv100.pxn", "twud_jv"}, {"", "", ""},
};

// Built-in interface-driver table: model, 32-bit and 64-bit modules, the
// Windows 2000 module (null when the model has none).
struct InterfaceDriverRow {
    const char* model;
    const char* module32;
    const char* module64;
    const char* module2000;
};
// JV100 has no row here: its modules are in kGatedDrivers, which InterfaceDriverPath searches
// first. This table needs no end row, as it is walked by its size.
constexpr InterfaceDriverRow kInterfaceDrivers[] = {
    {"SIMSCAN DX100", "zimrasti.dll", "zimrasti.dll", "zimrast2.dll"},
    {"SIMSCAN DX110", "zimrasti.dll", "zimrasti.dll", "zimrast2.dll"},
    {"SIMSCAN DX200", "zimrasti.dll", "zimrasti.dll", "zimrast2.dll"},
    {"SIMSCAN DX210", "zimrasti.dll", "zimrasti.dll", "zimrast2.dll"},
    {"SIMSCAN DV100", "zimrasti.dll", "zimrasti.dll", "zimrast2.dll"},
    {"SIMSCAN RK100", "zimrasti.dll", "zimrasti.dll", nullptr},
    {"SIMSCAN VM100", "zimrasti.dll", "zimrasti.dll", nullptr},
    {"SIMSCAN PN100", "zimrasti.dll", "zimrasti.dll", nullptr},
    {"SIMSCAN GT100", "zimrasti.dll", "zimrasti.dll", nullptr},
    {"SIMSCAN HK100", "zimrasti.dll", "zimrasti.dll", nullptr},
};
// The generation-gated group: a module for Windows NT 6.x and one for NT 5.1
// and 5.2, for each width.
struct GatedDriverRow {
    const char* model;
    const char* module32[2];  // NT 6.x, NT 5.1/5.2
    const char* module64[2];
};
constexpr GatedDriverRow kGatedDrivers[] = {
    {"SIMSCAN JV100", {"zimrasti.dll", "zimrastx.dll"}, {"zimrasti.dll", "zimrastx.dll"}},
};

// The name is joined to the system folder as it stands, without the search in any case that
// Installed does.
std::string SystemModule(const InstallFolders& f, const char* module) { return plat::JoinPath(f.system, module); }

// Steps 2 and 3: the generation driver below one Windows folder pair.
std::string GenerationDriver(const InstallFolders& f, const char* main, const char* other, const std::string& model) {
    // The INI text takes precedence; the version resource of twsource.dll is read when the INI
    // file is missing or has no Version1 value.
    auto version = [&](const std::string& g) {
        const std::string ini = Installed(g, "ProductInfo.ini");
        const std::string text = IniText("Version", "Version1", ini);
        if (!text.empty() && plat::FileExists(ini)) return text;
        return FileVersionText(InstalledModule(g, "twsource.dll"));
    };
    const std::string g = Installed(f.windows, main);
    // The model serves to choose between the two folders. Listed in the main folder's id file it
    // gets the version found there, otherwise the one of the other folder.
    if (IdFileLine(Installed(g, "vdScanner.id"), model)) return version(g);
    const std::string l = Installed(f.windows, other);
    IdFileLine(Installed(l, "vdScanner.id"), model);  // read, its answer unused
    return version(l);
}

std::string Package(const InstallFolders& f, const std::string& model) {
    std::string chosen;
    if (auto line = IdFileLine(Installed(f.windows, "twain_32/kvrscan32/KvrScannerEx.id"), model); line && line->size() >= 3) {
        std::size_t at = 0;
        const std::string& codes = (*line)[2];
        // The third field holds codes separated by semicolons. With "01;02" the start moves from 0
        // to 3 and then to 6, which is past the length of 5 and ends the loop.
        while (at <= codes.size()) {
            std::size_t end = codes.find(';', at);
            if (end == std::string::npos) end = codes.size();
            const std::string code = codes.substr(at, end - at);
            at = end + 1;
            if (code.empty()) continue;
            const std::string ini = Installed(f.windows, "TWAIN_32/Kvrscan32/KvrScanner_" + code + ".ini");
            char value[8] = {};
            // A code counts when its INI file has a value for the model that begins with '1'; the
            // default "0" covers a missing file or key.
            plat::GetPrivateProfileString("SupportScanner", model.c_str(), "0", value, sizeof value, ini.c_str());
            // The loop goes on after a hit, so with several enabled codes the last one in the list
            // wins.
            if (value[0] == '1') chosen = code;
        }
    }
    // Code "02" leads to "02/kvrtw32_02.dll" below Kvrscan32. Without an enabled code, or without
    // a line for the model, the module directly in Kvrscan32 is read.
    const std::string file = chosen.empty() ? "TWAIN_32/Kvrscan32/kvrtw32.dll"
                                            : "TWAIN_32/Kvrscan32/" + chosen + "/kvrtw32_" + chosen + ".dll";
    return FileVersionText(InstalledModule(f.windows, file));
}

std::string IsisDriver(const InstallFolders& f, const std::string& model) {
    for (const IsisDriverRow* row = kIsisDrivers; row->makerLength != 0; ++row)
        if (plat::EqualsNoCase(row->model, model)) return FileVersionText(InstalledModule(f.windows, std::string("DIREZIV/") + row->driver));
    return FileVersionText(Installed(f.windows, "DIREZIV") + "/");
}

std::string IsisPackage(const InstallFolders& f, const std::string& model) {
    for (const IsisPackageRow* row = kIsisPackages; *row->model; ++row) {
        if (!plat::EqualsNoCase(row->model, model)) continue;
        const std::string text =
            IniText("VERSION", "Version1", Installed(f.windows, std::string("DIREZIV/Korvane/") + row->folder + "/twudver.ini"));
        // No module is consulted for this part: a model with a row but no Version1 text is
        // reported like a model without a row.
        return text.empty() ? kNotFound : text;
    }
    return kNotFound;
}

std::string MiniDriver(const InstallFolders& f, const std::string& model) {
    // The wow64 flag is passed as the 64-bit choice, so a 32-bit process on 64-bit Windows asks
    // for the 64-bit module.
    const std::optional<std::string> path = InterfaceDriverPath(model, f.wow64, f);
    if (!path) return kNotFound;
    if (!f.wow64) return FileVersionText(*path);
    // The real system folder, not the one redirected for 32-bit processes,
    // when the kernel library can switch the redirection.
    using Switch = plat::BOOL (*)(void**);
    plat::HMODULE kernel = plat::GetModuleHandleA("kernel32.dll");
    auto disable = kernel ? reinterpret_cast<Switch>(plat::GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")) : nullptr;
    auto revert = kernel ? reinterpret_cast<Switch>(plat::GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")) : nullptr;
    // Both functions are required before either is called, since redirection switched off without
    // a way back would stay off for this thread.
    if (!disable || !revert) return FileVersionText(*path);
    void* old = nullptr;
    const bool off = disable(&old) != 0;
    const std::string text = FileVersionText(*path);
    // The version has to be read between the two calls, and the switch is undone only if it took
    // effect, because the saved value is valid only then.
    if (off) revert(&old);
    return text;
}

std::string AdapterSoftware(int& flag) {
    flag = 0;
    char command[260] = {};
    plat::HKEY key = nullptr;
    bool found = false;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, plat::KEY_READ,
                           &key) == 0) {
        // Offering one byte less than the buffer keeps its last byte zero, as a registry string
        // need not end in a NUL. A longer value makes the query fail and counts as not found.
        plat::DWORD size = sizeof command - 1, type = 0;
        found = plat::RegQueryValueEx(key, rzt::kAdapterRunValue, nullptr, &type, reinterpret_cast<plat::BYTE*>(command),
                                      &size) == 0;
        plat::RegCloseKey(key);
    }
    if (!found) return "Not Available";
    // The drive and folder of the command, then the user-manager program.
    // The program of the command: the quoted text, or the whole command.
    std::string text(command, strnlen(command, sizeof command));
    // From a command such as "C:\A\run.exe" /x with its quotes, the part between the quotes is
    // kept. Without a closing quote the count becomes huge and the rest of the text is taken.
    if (!text.empty() && text.front() == '"') text = text.substr(1, text.find('"', 1) - 1);
    const std::size_t slash = text.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const std::string version = FileVersionText(plat::JoinPath(plat::FindPathNoCase(plat::ToNativePath(folder)), rzt::kAdapterUserManager));
    // "Unknown version" passes this test: the program is there although its version cannot be
    // read, so the flag becomes 1.
    if (version == kNotFound) return "Not Available";
    flag = 1;
    return version;
}

}  // namespace

InstallFolders InstallFolders::OfThisSystem() {
    InstallFolders f;
    f.windows = plat::SystemWindowsFolder();
    f.system = f.windows;
    const plat::OsVersion os = plat::GetOsVersion();
    f.osMajor = os.major;
    f.osMinor = os.minor;
    return f;
}

std::string FileVersionText(const std::string& path) {
    const std::u16string wide = plat::Utf8ToUtf16(path);
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(wide.c_str(), nullptr);
    if (size == 0) return kNotFound;
    std::vector<std::uint8_t> block(size);
    void* value = nullptr;
    plat::UINT length = 0;
    // The order matters: the query looks into the block the call before it filled. The value it
    // returns points into that block, which must outlive the copy below.
    if (!plat::GetFileVersionInfoW(wide.c_str(), 0, size, block.data()) ||
        !plat::VerQueryValueW(block.data(), u"\\", &value, &length) || length < sizeof(plat::VS_FIXEDFILEINFO))
        return "Unknown version";
    plat::VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    // Four numbers of at most 65535 and three dots need 23 characters and the NUL.
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", fixed.dwFileVersionMS >> 16, fixed.dwFileVersionMS & 0xFFFF,
                  fixed.dwFileVersionLS >> 16, fixed.dwFileVersionLS & 0xFFFF);
    return text;
}

std::optional<std::string> InterfaceDriverPath(const std::string& model, bool win64, const InstallFolders& f) {
    for (const GatedDriverRow& row : kGatedDrivers) {
        if (!plat::EqualsNoCase(row.model, model)) continue;
        const char* const* pair = win64 ? row.module64 : row.module32;
        if (f.osMajor == 6) return SystemModule(f, pair[0]);
        if (f.osMajor == 5 && (f.osMinor == 1 || f.osMinor == 2)) return SystemModule(f, pair[1]);
        // A gated model has no module for other Windows versions, 10.0 among them; the empty path
        // differs from nullopt, which means an unlisted model.
        return std::string();
    }
    for (const InterfaceDriverRow& row : kInterfaceDrivers) {
        if (!plat::EqualsNoCase(row.model, model)) continue;
        // The width is decided before the Windows version, so the Windows 2000 module is reserved
        // for 32-bit requests. There DX100 on 5.0 gets zimrast2.dll and RK100 an empty path.
        if (win64) return SystemModule(f, row.module64);
        if (f.osMajor == 5 && f.osMinor == 0) return row.module2000 ? SystemModule(f, row.module2000) : std::string();
        return SystemModule(f, row.module32);
    }
    return std::nullopt;
}

SoftwareVersions GatherSoftwareVersions(const std::string& model, const InstallFolders& f) {
    SoftwareVersions v;
    v.package = Package(f, model);
    v.genTwain = GenerationDriver(f, "TWAIN_32/Kvrvondra", "TWAIN_32/Kvrvondral", model);
    v.genTwainX64 = GenerationDriver(f, "TWAIN_64/Kvrvondra", "TWAIN_64/Kvrvondral", model);
    v.isisDriver = IsisDriver(f, model);
    v.genIsis = IsisPackage(f, model);
    v.miniDriver = MiniDriver(f, model);
    v.panel = FileVersionText(InstalledModule(f.windows, "panel/panelapp.exe"));
    // This call fills two members: the text it returns and, through the reference, the flag.
    v.adapterSoftware = AdapterSoftware(v.adapterSoftwareFlag);
    return v;
}

}  // namespace devinfoc
