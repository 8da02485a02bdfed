// panelremove: removes the operation panel "Dialvane" and the error-recovery
// guide "Fixalon": closes them when they run, deletes their files,
// shortcuts, start-up value and uninstall entry. Every step goes on when its
// object is missing or cannot be removed. Reads no command line; ends with 0.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/window/Window.h"
#include "setup/common/FileOps.h"
#include "setup/common/SetupPaths.h"
#include "setup/panelremove/RemovalLists.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr plat::UINT WM_CLOSE = 0x0010;
constexpr plat::UINT kGuideQuitMessage = 0x0401;  // WM_USER + 1
// A window that does not answer a sent message holds this program no longer.
constexpr plat::DWORD kSendBoundMs = 5000;

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool DeleteOne(const std::string& path) { return kvrsetup::DeleteFileWin(path); }

// The process whose program file is exactly `program` (the Linux name of a
// Windows program name), or 0.
plat::DWORD FindProcess(const char* windowsProgram) {
    const std::string wanted = plat::MapModuleName(windowsProgram);
    plat::DWORD ids[1024];
    plat::DWORD bytes = 0;
    if (!plat::EnumProcesses(ids, sizeof ids, &bytes)) return 0;
    for (plat::DWORD i = 0; i < bytes / sizeof(plat::DWORD); ++i) {
        plat::UniqueHandle p(plat::OpenProcess(plat::PROCESS_QUERY_INFORMATION, plat::FALSE, ids[i]));
        char name[260];
        if (p && plat::GetProcessImageBaseName(p.get(), name, sizeof name) && wanted == name) return ids[i];
    }
    return 0;
}

void CloseGuide() {
    plat::HWND guide = plat::FindWindow("RztErr2", nullptr);
    if (!guide) return;
    plat::SendMessageTimeout(guide, kGuideQuitMessage, 0, 0, kSendBoundMs, nullptr);
    if (const plat::DWORD pid = FindProcess("fixguide.exe")) {
        plat::UniqueHandle p(plat::OpenProcess(plat::SYNCHRONIZE, plat::FALSE, pid));
        if (p) plat::WaitForSingleObject(p.get(), 10000);
    }
}

void ClosePanelWindow(const char* title) {
    plat::HWND w = plat::FindWindow(nullptr, title);
    if (!w) return;
    plat::SendMessageTimeout(w, WM_CLOSE, 0, 0, kSendBoundMs, nullptr);
    plat::Sleep(1000);
    for (int i = 0; i < 10 && plat::IsWindow(w); ++i) plat::Sleep(200);
}

void DeleteFiles(const std::string& folder, const char* const* names, bool retry) {
    for (const char* const* n = names; *n; ++n) {
        const std::string path = folder + *n;
        // A file that is not there needs no second try.
        if (!DeleteOne(path) && retry && plat::FileExists(path)) {
            plat::Sleep(500);
            DeleteOne(path);
        }
    }
    ::rmdir(folder.c_str());
}

std::string ProgramsFolder() {
    // The programs menu of every user: this is a system of the NT line.
    return WithSlash(plat::GetSpecialFolder(plat::SpecialFolder::CommonPrograms));
}

std::string StartupFolder() { return WithSlash(plat::GetSpecialFolder(plat::SpecialFolder::CommonStartup)); }

// Deletes key with everything below it: the subkey names first, then each
// subkey depth-first, then the key.
void DeleteKeyTree(plat::HKEY parent, const std::string& path) {
    std::vector<std::string> subkeys;
    {
        plat::RegKey key;
        if (plat::RegOpenKeyEx(parent, path.c_str(), 0, plat::KEY_READ, key.put()) != plat::ERROR_SUCCESS) return;
        for (plat::DWORD i = 0;; ++i) {
            char name[513];
            plat::DWORD n = sizeof name;
            if (plat::RegEnumKeyEx(key.get(), i, name, &n, nullptr, nullptr, nullptr, nullptr) != plat::ERROR_SUCCESS) break;
            subkeys.emplace_back(name);
        }
    }
    for (const std::string& s : subkeys) DeleteKeyTree(parent, path + "\\" + s);
    plat::RegDeleteKey(parent, path.c_str());
}

}  // namespace

int main() {
    const std::string windows = kvrsetup::WindowsFolder();
    // 1. The error-recovery guide.
    CloseGuide();
    DeleteFiles(WithSlash(kvrsetup::WindowsPath("Twain_32\\KvrScan32\\ZAV")), panelremove::kGuideFiles, true);
    // 2. and 3. Its shortcuts.
    const std::string guideMenu = ProgramsFolder() + "Fixalon/";
    DeleteOne(guideMenu + "Fixalon.lnk");
    ::rmdir(guideMenu.c_str());
    DeleteOne(StartupFolder() + "Fixalon.lnk");
    // 4. The operation panel.
    ClosePanelWindow("panelapp");
    ClosePanelWindow("LaunchXqp");
    DeleteFiles(WithSlash(kvrsetup::WindowsPath("Twain_32\\KvrScan32\\Xqp")), panelremove::kPanelFiles, false);
    const std::string settings =
        WithSlash(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData)) + "Korvane/Kvrtwain/Xqp/panelapp.ini";
    if (plat::FileExists(settings)) DeleteOne(settings);
    // 5. Its shortcut and menu folder (when empty).
    const std::string panelMenu = ProgramsFolder() + "Utilvex/";
    DeleteOne(panelMenu + "Dialvane.lnk");
    ::rmdir(panelMenu.c_str());
    // 6. The start-up value of the event relay.
    plat::RegKey run;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run", 0,
                           plat::KEY_SET_VALUE, run.put()) == plat::ERROR_SUCCESS)
        plat::RegDeleteValue(run.get(), "eventrelay_setup");
    run.reset();
    // 7. The uninstall entry.
    DeleteKeyTree(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dialvane");
    plat::Sleep(500);
    return 0;
}
