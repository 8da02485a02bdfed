// kvrsetup: the runner of the set-up's custom actions on Linux, for the
// Debian package's maintainer scripts and `cmake --install`.
//
//   kvrsetup install   the installation's steps: the version check, the
//                      first-run state, the product's record, the removal
//                      of older driver generations and of earlier
//                      scanners' entries, the registration service, one
//                      construction of the data sources of the attached
//                      scanners (published where the TWAIN manager looks)
//   kvrsetup remove    stops the registration station and service, removes
//                      the service, the data sources the registration made
//                      and their publications, and the product's record
//                      (kept with --upgrade, before a newer version's
//                      install step)
//   kvrsetup daemon    starts the registration daemon as a process of its
//                      own unless one runs (where no service manager does)
//   kvrsetup call <library> <export> [argument...] [--property NAME=VALUE]...
//                      calls one custom action with its own argument list
//                      and prints its result (and its outputs)
//
// Every step is idempotent. The exit code is 0 when every step that matters
// for the installation succeeded, 1 otherwise (each failure is written to
// the error stream), 2 for a command line that is not understood.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/msi/Msi.h"
#include "platform/service/Service.h"
#include "platform/window/Window.h"
#include "setup/InstallState/InstallationState.h"
#include "setup/common/DsmPublication.h"
#include "setup/common/SetupPaths.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kProductKey[] = "SOFTWARE\\Korvane\\Vondra\\Product";
constexpr char kEnvironmentKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr plat::DWORD kStationBoundMs = 120000;
constexpr plat::UINT WM_CLOSE = 0x0010;
constexpr plat::UINT kConstructMessage = 0x8001;  // the station's own message: construct

std::string SetupFolder() { return plat::ProgramFolder(); }

void Say(const std::string& text) { std::printf("%s\n", text.c_str()); }
void Complain(const std::string& text) { std::fprintf(stderr, "kvrsetup: %s\n", text.c_str()); }

// A library of the set-up, by name: in the set-up folder, else in the
// driver folder, else as given (a path).
plat::HMODULE LoadSetupLibrary(const std::string& name) {
    const std::string windowsName = name.find('.') == std::string::npos ? name + ".dll" : name;
    for (const std::string& folder : {SetupFolder(), kvrsetup::DriverFolder()}) {
        const std::string path = kvrsetup::ResolveBelow(folder, plat::MapModuleName(windowsName));
        if (plat::FileExists(path)) return plat::LoadLibraryA(path.c_str());
    }
    return plat::LoadLibraryA(name.c_str());
}

template <class Fn>
Fn Bind(plat::HMODULE library, const char* name) {
    return library ? reinterpret_cast<Fn>(plat::GetProcAddress(library, name)) : nullptr;
}

// Runs the registration station with the given switches and waits for it
// (bounded); its exit code, or -1 when it could not be started or did not end.
int RunStation(const std::string& switches) {
    const std::string program = kvrsetup::ResolveBelow(kvrsetup::DriverFolder(), plat::MapModuleName("KVRTWMKIC.exe"));
    const std::string commandLine = plat::QuoteArgument(program) + " " + switches;
    plat::STARTUPINFO startup{};
    startup.cb = sizeof startup;
    plat::PROCESS_INFORMATION process{};
    if (!plat::CreateProcess(program.c_str(), commandLine.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr,
                             &startup, &process))
        return -1;
    plat::CloseHandle(process.hThread);
    plat::DWORD code = static_cast<plat::DWORD>(-1);
    if (plat::WaitForSingleObject(process.hProcess, kStationBoundMs) != plat::WAIT_OBJECT_0) {
        plat::TerminateProcess(process.hProcess, 1);
    } else {
        plat::GetExitCodeProcess(process.hProcess, &code);
    }
    plat::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// The data-source files the registration made in the driver folder.
std::vector<std::string> RegisteredFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(kvrsetup::DriverFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const char* family : {"Kvrtw????.ds", "Kvrsi????.ds", "Q3BCX????.ds", "Kvrvd????.ds"})
            if (kvrsetup::MatchesNoCase(name, family)) names.push_back(name);
    }
    return names;
}

bool ServiceRuns(plat::HMODULE control) {
    auto open = Bind<int (*)()>(control, "OpenKVRTWMKIC");
    auto start = Bind<int (*)()>(control, "StartKVRTWMKIC");
    auto close = Bind<int (*)()>(control, "CloseKVRTWMKIC");
    if (!open || !start || !close || !open()) return false;
    const bool runs = start() == 1;
    close();
    return runs;
}

// The current family's version checks, as the setup script asks them
// before it installs: what of the family is installed already, and whether
// this version is newer. The package manager has decided the installation
// already, so the answer is reported, not obeyed.
void ReportInstalledVersion() {
    plat::HMODULE checks = LoadSetupLibrary("verprobetw");
    auto installed = Bind<int32_t (*)(char*, char*)>(checks, "getInstallVersion");
    auto compare = Bind<int32_t (*)(char*, char*, int32_t)>(checks, "Versioncheck");
    if (!installed || !compare) {
        Complain("verprobetw is missing: the installed version was not checked");
    } else {
        char found[512] = {}, shown[512] = {};
        const int32_t rc = installed(found, shown);
        if (rc == 1) {
            Say("installed before: nothing of this family");
        } else if (rc != 2) {
            Complain("the installed version could not be read (error " + std::to_string(rc) + ")");
        } else {
            char specified[512] = {};
            std::snprintf(specified, sizeof specified, "PD01:%s", KORVANE_PACKAGE_VERSION);
            const int32_t verdict = compare(specified, found, 0);
            Say(std::string("installed before: ") + found +
                (verdict == 1 ? " (older: this is an upgrade)" : verdict == -1 ? " (the same or newer)" : " (not comparable)"));
        }
    }
    if (checks) plat::FreeLibrary(checks);
}

int Install() {
    bool ok = true;
    ReportInstalledVersion();
    if (const uint32_t rc = kvrsetup::ApplyInstallationState()) {
        Complain("the first-run state could not be written (error " + std::to_string(rc) + ")");
        ok = false;
    }
    // The product's record, as the version checks find it.
    for (const char* value : {"InstallVersion", "DisplayVersion"})
        if (plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, kProductKey, value, KORVANE_PACKAGE_VERSION) != plat::ERROR_SUCCESS) {
            Complain("the product's record could not be written");
            ok = false;
        }
    // The system's environment key, which every Windows has: the ISIS
    // family's version check reads its central-administration value there.
    plat::HKEY environment = nullptr;
    if (plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, kEnvironmentKey, 0, nullptr, 0, plat::KEY_ALL_ACCESS, nullptr,
                             &environment, nullptr) == plat::ERROR_SUCCESS)
        plat::RegCloseKey(environment);
    plat::HKEY mini = nullptr;
    if (plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, (std::string(kProductKey) + "\\MiniDriver").c_str(), 0, nullptr, 0,
                             plat::KEY_ALL_ACCESS, nullptr, &mini, nullptr) == plat::ERROR_SUCCESS)
        plat::RegCloseKey(mini);
    // The older driver generations: their data-source folder, their traces.
    plat::HMODULE removal = LoadSetupLibrary("UninKvrtw");
    auto initialize = Bind<int (*)(plat::DWORD, plat::DWORD, plat::DWORD)>(removal, "UninstInitialize");
    auto zorq = Bind<int (*)()>(removal, "rztus_UninstZorq");
    auto kvr = Bind<int (*)()>(removal, "rztus_UninstKvr");
    if (initialize && zorq && kvr) {
        initialize(0, 0, 1);
        if (zorq() != 1 || kvr() != 1) Complain("the older driver generations could not be removed");
    } else {
        Complain("UninKvrtw is missing: the older driver generations were not removed");
    }
    if (removal) plat::FreeLibrary(removal);
    plat::HMODULE cleanup = LoadSetupLibrary("KVRTWDEL");
    // On this system the full clean-up leaves the devices' enumeration keys
    // and still-image class entries to the two direct calls.
    auto clean = Bind<int (*)(int)>(cleanup, "CleanScannerReg");
    auto enumKeys = Bind<int32_t (*)(int)>(cleanup, "DelEnumXXXXKey");
    auto imageKeys = Bind<int32_t (*)(int)>(cleanup, "DelImageXXXXKey");
    if (clean && enumKeys && imageKeys) {
        clean(0);
        if (const int32_t rc = enumKeys(0); rc < 0)
            Complain("earlier scanners' enumeration keys could not be removed (error " + std::to_string(rc) + ")");
        if (const int32_t rc = imageKeys(0); rc < 0)
            Complain("earlier scanners' still-image entries could not be removed (error " + std::to_string(rc) + ")");
    } else {
        Complain("KVRTWDEL is missing: earlier scanner entries were not cleaned");
    }
    if (cleanup) plat::FreeLibrary(cleanup);
    // The registration service.
    plat::HMODULE control = LoadSetupLibrary("KVRSTMKIC");
    auto reg = Bind<int (*)()>(control, "RegKVRTWMKIC");
    if (!reg) {
        Complain("KVRSTMKIC is missing: the registration service cannot be registered");
        ok = false;
    } else if (!reg() && !ServiceRuns(control)) {
        Complain("the registration service could not be registered and started");
        ok = false;
    }
    if (control) plat::FreeLibrary(control);
    // The data sources of the attached scanners: a station that runs
    // already is asked for a construction, else one is run.
    if (plat::HWND station = plat::FindWindow("KvrtwMkic", nullptr)) {
        plat::PostMessage(station, kConstructMessage, 0, 0);
        Say("the registration station runs: it was asked for a construction");
    } else if (RunStation("Reconstruct") != 0) {
        Complain("the registration station could not run");
        ok = false;
    }
    for (const std::string& name : RegisteredFiles()) Say("registered " + plat::JoinPath(kvrsetup::DriverFolder(), name));
    for (const std::string& name : kvrsetup::Published())
        Say("published " + plat::JoinPath(kvrsetup::PublicationFolder(), name));
    return ok ? 0 : 1;
}

// Starts the registration daemon (the station in station mode) as a process
// of its own, in a session of its own and away from the caller's streams,
// unless one runs already; waits until it is up (its window). For machines
// without a service manager, where the package's unit cannot start it.
int StartDaemon() {
    if (plat::FindWindow("KvrtwMkic", nullptr)) {
        Say("the registration daemon runs already");
        return 0;
    }
    const std::string program = kvrsetup::ResolveBelow(kvrsetup::DriverFolder(), plat::MapModuleName("KVRTWMKIC.exe"));
    std::string station = "Station";
    char* argv[] = {const_cast<char*>(program.c_str()), station.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Complain("the registration daemon could not be started: " + std::string(std::strerror(rc)));
        return 1;
    }
    for (int waited = 0; waited < 20000; waited += 50) {
        if (plat::FindWindow("KvrtwMkic", nullptr)) {
            Say("the registration daemon runs (process " + std::to_string(pid) + ")");
            return 0;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) break;  // it ended, as a daemon must not
        plat::Sleep(50);
    }
    Complain("the registration daemon did not come up");
    return 1;
}

// Asks a running station to end (its window), and ends it when it does not
// within the bound.
void StopStation() {
    plat::HWND window = plat::FindWindow("KvrtwMkic", nullptr);
    if (!window) return;
    const plat::DWORD pid = plat::GetWindowThreadProcessId(window, nullptr);
    plat::UniqueHandle process(pid ? plat::OpenProcess(plat::SYNCHRONIZE | plat::PROCESS_TERMINATE, plat::FALSE, pid) : nullptr);
    plat::PostMessage(window, WM_CLOSE, 0, 0);
    if (process && plat::WaitForSingleObject(process.get(), 10000) != plat::WAIT_OBJECT_0) {
        plat::TerminateProcess(process.get(), 1);
        plat::WaitForSingleObject(process.get(), 5000);
    }
}

// Whether the service manager still knows the registration service.
bool RegistrationServiceExists() {
    plat::SC_HANDLE manager = plat::OpenSCManagerA(nullptr, nullptr, plat::SC_MANAGER_CONNECT);
    if (!manager) return false;
    plat::SC_HANDLE service = plat::OpenServiceA(manager, "KVRTWSVIC", plat::SERVICE_QUERY_STATUS);
    if (service) plat::CloseServiceHandle(service);
    plat::CloseServiceHandle(manager);
    return service != nullptr;
}

int Remove(bool forUpgrade) {
    bool ok = true;
    StopStation();
    // The service control library gives 0 both when it failed and when no
    // service was registered: what counts is whether the service is gone.
    plat::HMODULE control = LoadSetupLibrary("KVRSTMKIC");
    auto unreg = Bind<int (*)()>(control, "UnRegKVRTWMKIC");
    if (!unreg) Complain("KVRSTMKIC is missing: the registration service was not removed");
    if ((!unreg || !unreg()) && RegistrationServiceExists()) {
        Complain("the registration service KVRTWSVIC is still registered");
        ok = false;
    }
    if (control) plat::FreeLibrary(control);
    for (const std::string& name : RegisteredFiles()) {
        std::error_code ec;
        fs::remove(plat::JoinPath(kvrsetup::DriverFolder(), name), ec);
        if (ec) {
            Complain("cannot remove " + name + ": " + ec.message());
            ok = false;
        }
    }
    if (!kvrsetup::UnpublishAll()) {
        Complain("cannot remove " + kvrsetup::PublicationFolder());
        ok = false;
    }
    // Before an upgrade the record stays: the new version's install step
    // reports what it replaces.
    if (!forUpgrade) plat::RegDeleteTree(plat::HKEY_LOCAL_MACHINE, kProductKey);
    return ok ? 0 : 1;
}

// ---- One custom action.

// The argument lists of the custom actions: 'i' a 32-bit number, 's' a
// text, 'm' a text the action may change, 'b' a 512-byte output text, 'n'
// a 260-byte output text, 'h' the installation handle, 'p' an output
// number, 'k' a registry root (HKLM, HKCU, HKCR, HKU).
const std::map<std::string, std::string>& Signatures() {
    static const std::map<std::string, std::string> table = {
        {"getInstallVersion", "bb"}, {"Versioncheck", "mmi"}, {"InstallcheckMSI", "iis"}, {"GetQCMSupportLevel", ""},
        {"MakeIssFile", "iss"}, {"MakeIssFileEx", "issss"}, {"getInstallVersion_WI", "h"}, {"Versioncheck_WI", "h"},
        {"GetInstScannerInfo", "iiini"}, {"GetInstKvrStiInfo", "ii"}, {"MoveModulesEX", "ss"},
        {"KvrMiniInstallCustom", "iiis"}, {"KvrMiniInstallCustom_WI", "h"}, {"KvrMiniInstallCustom_WIDef", "h"},
        {"UninstInitialize", "iii"}, {"UninstInitialize_WI", "h"}, {"UninstUnInitialize", "iii"},
        {"UninstCheckExecute", "i"}, {"rztus_UninstZorq", ""}, {"rztus_UninstKvr", ""},
        {"RegKVRTWMKIC", ""}, {"UnRegKVRTWMKIC", ""}, {"OpenKVRTWMKIC", ""}, {"CloseKVRTWMKIC", ""},
        {"StartKVRTWMKIC", ""}, {"StopKVRTWMKIC", ""}, {"RegKVRTWMKSV", ""}, {"UnRegKVRTWMKSV", ""},
        {"OpenKVRTWMKSV", ""}, {"CloseKVRTWMKSV", ""}, {"StartKVRTWMKSV", ""}, {"StopKVRTWMKSV", ""},
        {"mkdirallAccess", "s"}, {"mkdirallAccess_WI", "h"}, {"CopyLangRes", "i"}, {"CopyLangRes_WIDef", "h"},
        {"GetIcmDir", "h"}, {"CheckCPU", ""}, {"CheckCPU_WI", "h"}, {"GetOemInfNum", ""}, {"SetupOemInf", "i"},
        {"SetupOemInfAll", ""}, {"GetOemInfNum_WI", "h"}, {"SetupOemInf_WI", "h"}, {"SetupOemInfAll_WI", "h"},
        {"SetAccEveryoneFullControlInherit", "s"}, {"StiSrv", ""}, {"StiSrv_Stop", ""}, {"MnpKeySecurity", "ksi"},
        {"gds_RegisterLaunchAPP", "ssp"}, {"gds_UnRegisterLaunchAPP", "sp"}, {"rztcc_GetCPUType", ""},
        {"rztcc_IsMMX", ""}, {"rztcc_IsSIMD", ""}, {"rztcc_Is3DNow", ""}, {"rztcc_GetCPUInfo", "ppp"},
        {"CleanScannerReg", "i"}, {"RestoreScannerReg", "i"}, {"DelEnumXXXXKey", "i"}, {"DelImageXXXXKey", "i"},
        {"DelqelSetupInf", "i"}, {"DelScannerInfo", "i"}, {"UninstSetup11", "i"}, {"RescanScanner", "i"},
        {"RescanScanner_WI", "h"}, {"DelqelSetupInf_WI", "h"}, {"DelScannerInfo_WI", "h"}, {"InstSetup11", "i"},
        {"InstSetup31", "i"}, {"InstSetup41", "i"}, {"UninstSetup01", "i"}, {"UninstSetup21", "i"},
    };
    return table;
}

// The argument of position i, as the action's own type.
struct Arguments {
    std::vector<int32_t> numbers;
    std::vector<char*> texts;
    std::vector<int*> outNumbers;
    plat::MSIHANDLE install = 0;
    plat::HKEY root = nullptr;
};

template <class... A>
int32_t Invoke(void (*fn)(), A... a) {
    return reinterpret_cast<int32_t (*)(A...)>(fn)(a...);
}

// Calls an action of one of the argument lists of Signatures().
int32_t CallTyped(void (*fn)(), const std::string& kinds, const Arguments& a) {
    auto n = [&](size_t i) { return a.numbers[i]; };
    auto t = [&](size_t i) { return a.texts[i]; };
    auto p = [&](size_t i) { return a.outNumbers[i]; };
    if (kinds.empty()) return Invoke<>(fn);
    if (kinds == "i") return Invoke<int32_t>(fn, n(0));
    if (kinds == "s") return Invoke<const char*>(fn, t(0));
    if (kinds == "h") return Invoke<plat::MSIHANDLE>(fn, a.install);
    if (kinds == "ii") return Invoke<int32_t, int32_t>(fn, n(0), n(1));
    if (kinds == "bb") return Invoke<char*, char*>(fn, t(0), t(1));
    if (kinds == "ss") return Invoke<const char*, const char*>(fn, t(0), t(1));
    if (kinds == "sp") return Invoke<const char*, int*>(fn, t(0), p(1));
    if (kinds == "iii") return Invoke<int32_t, int32_t, int32_t>(fn, n(0), n(1), n(2));
    if (kinds == "mmi") return Invoke<char*, char*, int32_t>(fn, t(0), t(1), n(2));
    if (kinds == "iis") return Invoke<int32_t, int32_t, const char*>(fn, n(0), n(1), t(2));
    if (kinds == "iss") return Invoke<int32_t, const char*, const char*>(fn, n(0), t(1), t(2));
    if (kinds == "ssp") return Invoke<const char*, const char*, int*>(fn, t(0), t(1), p(2));
    if (kinds == "ppp") return Invoke<int*, int*, int*>(fn, p(0), p(1), p(2));
    if (kinds == "ksi") return Invoke<plat::HKEY, const char*, int32_t>(fn, a.root, t(1), n(2));
    if (kinds == "iiis") return Invoke<int32_t, int32_t, int32_t, const char*>(fn, n(0), n(1), n(2), t(3));
    if (kinds == "iiini") return Invoke<int32_t, int32_t, int32_t, char*, int32_t>(fn, n(0), n(1), n(2), t(3), n(4));
    if (kinds == "issss")
        return Invoke<int32_t, const char*, const char*, const char*, const char*>(fn, n(0), t(1), t(2), t(3), t(4));
    return 0;
}

plat::HKEY RootNamed(const std::string& name) {
    if (name == "HKLM" || name == "HKEY_LOCAL_MACHINE") return plat::HKEY_LOCAL_MACHINE;
    if (name == "HKCU" || name == "HKEY_CURRENT_USER") return plat::HKEY_CURRENT_USER;
    if (name == "HKCR" || name == "HKEY_CLASSES_ROOT") return plat::HKEY_CLASSES_ROOT;
    if (name == "HKU" || name == "HKEY_USERS") return plat::HKEY_USERS;
    return nullptr;
}

int Call(const std::vector<std::string>& args) {
    if (args.size() < 2) return 2;
    const std::string& export_ = args[1];
    const auto found = Signatures().find(export_);
    if (found == Signatures().end()) {
        Complain("no custom action " + export_);
        return 2;
    }
    std::vector<std::string> given, properties;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--property" && i + 1 < args.size())
            properties.push_back(args[++i]);
        else
            given.push_back(args[i]);
    }
    const std::string& kinds = found->second;
    size_t needed = 0;
    for (char k : kinds) needed += (k == 'i' || k == 's' || k == 'm' || k == 'k') ? 1 : 0;
    if (given.size() != needed) {
        Complain(export_ + " takes " + std::to_string(needed) + " argument(s)");
        return 2;
    }
    plat::HMODULE library = LoadSetupLibrary(args[0]);
    auto fn = Bind<void (*)()>(library, export_.c_str());
    if (!fn) {
        Complain("cannot load " + args[0] + " or find " + export_ + " in it");
        return 1;
    }
    const plat::MSIHANDLE install = MsiCreateInstallSession();
    std::vector<std::string> propertyNames;
    for (const std::string& p : properties) {
        const size_t eq = p.find('=');
        if (eq == std::string::npos) continue;
        MsiSetPropertyA(install, p.substr(0, eq).c_str(), p.substr(eq + 1).c_str());
        propertyNames.push_back(p.substr(0, eq));
    }
    std::vector<std::vector<char>> buffers(kinds.size());
    std::vector<int> numbers(kinds.size(), 0);
    Arguments a;
    a.numbers.assign(kinds.size(), 0);
    a.texts.assign(kinds.size(), nullptr);
    a.outNumbers.assign(kinds.size(), nullptr);
    a.install = install;
    size_t next = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        switch (kinds[i]) {
            case 'i': a.numbers[i] = static_cast<int32_t>(std::strtol(given[next++].c_str(), nullptr, 0)); break;
            case 's':
            case 'm': {
                const std::string& text = given[next++];
                buffers[i].assign(text.begin(), text.end());
                buffers[i].resize(std::max<size_t>(text.size() + 1, 512), '\0');
                a.texts[i] = buffers[i].data();
                break;
            }
            case 'b':
            case 'n':
                buffers[i].assign(kinds[i] == 'b' ? 512 : 260, '\0');
                a.texts[i] = buffers[i].data();
                break;
            case 'p': a.outNumbers[i] = &numbers[i]; break;
            case 'k':
                a.root = RootNamed(given[next++]);
                if (!a.root) {
                    Complain("no registry root " + given[next - 1]);
                    return 2;
                }
                break;
        }
    }
    const int32_t result = CallTyped(fn, kinds, a);
    std::printf("result=%d (0x%08X)\n", result, static_cast<unsigned>(result));
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == 'b' || kinds[i] == 'n' || kinds[i] == 'm') {
            std::printf("out%zu=%s\n", i + 1, buffers[i].data());
        } else if (kinds[i] == 'p') {
            std::printf("out%zu=%d\n", i + 1, numbers[i]);
        }
    }
    for (const std::string& name : propertyNames) {
        char value[1024] = {};
        plat::DWORD n = sizeof value;
        MsiGetPropertyA(install, name.c_str(), value, &n);
        std::printf("%s=%s\n", name.c_str(), value);
    }
    MsiCloseHandle(install);
    plat::FreeLibrary(library);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fprintf(stderr, "usage: kvrsetup install | remove [--upgrade] | daemon | call <library> <export> [argument...] "
                             "[--property NAME=VALUE]...\n");
        return 2;
    }
    if (args[0] == "install" && args.size() == 1) return Install();
    if (args[0] == "remove" && args.size() == 1) return Remove(false);
    if (args[0] == "remove" && args.size() == 2 && args[1] == "--upgrade") return Remove(true);
    if (args[0] == "daemon" && args.size() == 1) return StartDaemon();
    if (args[0] == "call") return Call(std::vector<std::string>(args.begin() + 1, args.end()));
    std::fprintf(stderr, "kvrsetup: unknown command %s\n", args[0].c_str());
    return 2;
}
