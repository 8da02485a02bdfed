// The launcher role's button poll and the start of a launch entry's program.
#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/MessageBox.h"

#include <initializer_list>
#include <string>

namespace {

constexpr char kLaunchProfile[] = "Software\\Korvane\\Korvane TWAIN32\\Dialvane\\";
constexpr char kLaunchProductTitle[] = "Dialvane";

bool LaunchNamed(std::initializer_list<const char*> names) {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const char* n : names)
        if (id.IsModel(n)) return true;
    return false;
}

std::string LaunchSection(const char* kind, int entry) {
    return std::string(kLaunchProfile) + kind + (entry == 0 ? std::string() : std::to_string(entry));
}

std::string LaunchText(const char* text) {
    std::string s = text;
    const size_t at = s.find("%1");
    if (at != std::string::npos) s.replace(at, 2, kLaunchProductTitle);
    return s;
}

// Sets the event relay's event; nothing when no relay runs.
void LaunchSignalRelay() {
    plat::HANDLE e = plat::OpenEvent(plat::EVENT_MODIFY_STATE, plat::TRUE, "LaunchXqp");
    if (!e) return;
    plat::SetEvent(e);
    plat::CloseHandle(e);
}

}  // namespace

void StartLaunchEntry(int entry) {
    if (entry < 0 || entry > 9) return;
    const std::string plugin = LaunchSection("Plugin", entry);
    const bool usePlugin = !plat::RegReadString(plat::HKEY_CURRENT_USER, plugin, "Default", "").empty();
    const std::string section = usePlugin ? plugin : LaunchSection("Setting", entry);
    const std::string path = plat::RegReadString(plat::HKEY_CURRENT_USER, section, "Path", "");
    const std::string argument = plat::RegReadString(plat::HKEY_CURRENT_USER, section, "Argument", "");
    const std::string startIn = plat::RegReadString(plat::HKEY_CURRENT_USER, section, "StartIn", "");
    const plat::DWORD run = plat::RegReadDword(plat::HKEY_CURRENT_USER, section, "Run", 0);
    if (path.empty()) {
        plat::MessageBoxA(nullptr, LaunchText("The setting of the path is blank. \nCheck the setting of %1.").c_str(),
                          "Error", plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    const std::string commandLine = path + " " + argument;
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = plat::STARTF_USESHOWWINDOW;
    // 0 shown normally, 1 minimised, 2 maximised, anything else hidden.
    si.wShowWindow = static_cast<plat::WORD>(run == 0 ? 1 : run == 1 ? 7 : run == 2 ? 3 : 0);
    if (CMainFrame* f = ThePanelFrame()) f->ShowStartingNotice();
    plat::PROCESS_INFORMATION pi{};
    if (plat::CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, plat::FALSE, plat::DETACHED_PROCESS,
                            nullptr, startIn.empty() ? nullptr : startIn.c_str(), &si, &pi)) {
        plat::CloseHandle(pi.hThread);
        plat::CloseHandle(pi.hProcess);
        return;
    }
    if (CMainFrame* f = ThePanelFrame()) f->KillPollTimer();
    plat::MessageBoxA(nullptr,
                      LaunchText("Failed to start-up the application. \nCheck the setting of %1.").c_str(), "Launch",
                      plat::MB_OK | plat::MB_ICONERROR);
}

void PollScannerButtons() {
    CMainFrame* frame = ThePanelFrame();
    if (frame) frame->KillPollTimer();
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    uint8_t status[8] = {};
    bool read = false;
    if (d && d->HasDevice()) {
        const uint16_t h = d->GetScannerHandle();
        if (rztwc_StartDeviceExclusive(h)) read = rztwc_GetStatus(h, status) != 0;
        rztwc_EndDeviceExclusive(h);
    }
    if (read && (status[4] & 0x01)) {
        StartLaunchEntry(0);
    } else if (read && (status[4] & 0x04)) {
        const bool older = LaunchNamed({model::UlmarStem, model::OstivStem, model::NobraStem, model::YorbelStem,
                                        model::OlderInkModel1, model::OlderInkModel2});
        const bool signalling =
            LaunchNamed({model::Bexon, model::Trivo, model::Vemor, model::VemorLower, model::Rasko, model::Xantu});
        if (older || signalling) {
            const int n = status[5] & 0x0F;
            if (n >= 1 && n <= 9) StartLaunchEntry(n);
            if (n == 10 && signalling) LaunchSignalRelay();
        } else {
            const int n = (status[5] >> 3) & 0x0F;
            if (n <= 9) StartLaunchEntry(n);
        }
    }
    if (frame) frame->ArmPollTimer();
}
