// The launcher role's button poll, the start of a launch entry's program and
// the start-button set-up of the Brakvel model.
#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/SelectDialogs.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCursor>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Turns scanner button presses into started programs, and gives a Brakvel scanner a start button
// if it has none. PollScannerButtons reads the status of the current device under exclusive
// access, decodes a launch number from it and hands that to StartLaunchEntry, which reads the
// entry from the current user's registry and creates the process. RunStartButtonSetup works
// separately: it reads the first 128 EEPROM bytes, backs them up, asks the user for a key and
// writes the changed block back. Both scanner paths end exclusive access even when the start was
// refused.
constexpr char kLaunchProfile[] = "Software\\Korvane\\Korvane TWAIN32\\Dialvane\\";
constexpr char kLaunchProductTitle[] = "Dialvane";

bool LaunchNamed(std::initializer_list<const char*> names) {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const char* n : names)
        if (id.IsModel(n)) return true;
    return false;
}

// Entry 0 has no number in its key name: "Plugin" with 0 ends in "Plugin", with 3 in "Plugin3".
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

// The Brakvel model: the leading run of the product name's characters that
// occur in the model's name is that name.
bool LaunchIsBrakvel(const std::string& product) {
    // The run stops at the first character that does not occur in the model's name. A longer
    // product name therefore matches only if the character after the model's name is not one of
    // its letters; otherwise the run grows past the name and the comparison fails. An empty
    // product name gives a run of 0 and does not match.
    const size_t run = std::strspn(product.c_str(), model::Brakvel);
    return product.compare(0, run, model::Brakvel) == 0 && run == std::strlen(model::Brakvel);
}

// A wait cursor for one scanner exchange.
class LaunchWaitCursor {
public:
    LaunchWaitCursor() {
        if (QApplication::instance()) QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~LaunchWaitCursor() {
        if (QApplication::instance()) QApplication::restoreOverrideCursor();
    }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy would
    // restore once too often.
    LaunchWaitCursor(const LaunchWaitCursor&) = delete;
    LaunchWaitCursor& operator=(const LaunchWaitCursor&) = delete;
};

void LaunchError(const std::string& text) {
    plat::MessageBoxA(nullptr, text.c_str(), "Error", plat::MB_OK | plat::MB_ICONERROR);
}

constexpr int kLaunchKeySlot = 125;      // F1, F2, F3 at 125-127 of the first 128 EEPROM bytes
constexpr uint8_t kLaunchStartKey = 0xF0;  // the slot value of the start button

}  // namespace

void RunStartButtonSetup() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    // Nothing is touched while the TWAIN side is running or without a device.
    if (rztwc_IsRunningKvrTwain() || !d || !d->HasDevice()) return;
    const std::string product = d->GetProductName();
    if (!LaunchIsBrakvel(product)) return;
    const uint16_t h = d->GetScannerHandle();
    uint8_t block[128] = {};
    bool read = false;
    {
        // The inner block ends the wait cursor before a message box can appear.
        const LaunchWaitCursor wait;
        read = rztwc_StartDeviceExclusive(h) && rztwc_GetEEPROM(h, block, sizeof block);
        rztwc_EndDeviceExclusive(h);
    }
    if (!read) {
        LaunchError("Can not get the EEPROM data. \nThe setting of the function key can not change. \nCheck the "
                    "connection of the scanner.");
        return;
    }
    // Checked before the backup, which is written into the program folder.
    const CpanelappApp* app = ThePanelApp();
    if (app && !app->m_folderWritable) {
        LaunchError(LaunchText("It is not authorized to write into the folder which is installed %1. \nCan not change "
                               "the function of the function key. \nCheck the Access Authority of the folder which is "
                               "installed %1."));
        return;
    }
    // The backup of the table as the scanner first had it; an existing one stays.
    char backupName[48];
    // The four bytes are printed in decimal without padding: 1, 0, 12 and 5 give "10125.e2p".
    std::snprintf(backupName, sizeof backupName, "%d%d%d%d.e2p", block[30], block[31], block[32], block[33]);
    const std::string backup = ProgramFolderWithSlash() + backupName;
    if (std::FILE* existing = std::fopen(backup.c_str(), "rb")) {
        std::fclose(existing);
    } else if (std::FILE* f = std::fopen(backup.c_str(), "wb")) {
        std::fwrite(block, 1, sizeof block, f);
        std::fclose(f);
    }
    // One slot holding the start value is enough to leave the table alone; by then the backup has
    // already been made.
    for (int k = 0; k < 3; ++k)
        if (block[kLaunchKeySlot + k] == kLaunchStartKey) return;  // a start button is set
    char where[96];
    std::snprintf(where, sizeof where, "(Adapter %d,SCSI ID %d,%s)\n", d->GetHostAdapterId(), d->GetTargetId(),
                  product.c_str());
    const std::string question = std::string("The start button is not set in the scanner function key.\n") + where +
                                 "Do you want to set the start button to the function key?";
    if (plat::MessageBoxA(nullptr, question.c_str(), kLaunchProductTitle, plat::MB_YESNO | plat::MB_ICONQUESTION) !=
        plat::IDYES)
        return;
    CStartButtonDlg dialog(nullptr);
    dialog.OnInitDialog();
    // The range check keeps the write below inside bytes 125 to 127; key 1, for example, changes
    // byte 126.
    if (dialog.exec() != QDialog::Accepted || dialog.m_nKey < 0 || dialog.m_nKey > 2) return;
    block[kLaunchKeySlot + dialog.m_nKey] = kLaunchStartKey;
    bool written = false;
    {
        const LaunchWaitCursor wait;
        // The whole block goes back with a single byte changed, so the other values are those read
        // above.
        written = rztwc_StartDeviceExclusive(h) && rztwc_WriteEEPROM(h, block, sizeof block, 0);
        if (written) rztwc_LockEEPROM(h);  // the scanner keeps the table from now on
        rztwc_EndDeviceExclusive(h);
    }
    if (!written)
        LaunchError("Can not change the setting of the function key.\nCheck the connection of the scanner and try the "
                    "operation again.");
}

void StartLaunchEntry(int entry) {
    if (entry < 0 || entry > 9) return;
    const std::string plugin = LaunchSection("Plugin", entry);
    // A non-empty "Default" value in the plugin section makes it win over the "Setting" section of
    // the same number; all four values then come from the chosen section.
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
    // Without this flag Windows ignores wShowWindow.
    si.dwFlags = plat::STARTF_USESHOWWINDOW;
    // 0 shown normally, 1 minimised, 2 maximised, anything else hidden.
    si.wShowWindow = static_cast<plat::WORD>(run == 0 ? 1 : run == 1 ? 7 : run == 2 ? 3 : 0);
    if (CMainFrame* f = ThePanelFrame()) f->ShowStartingNotice();
    plat::PROCESS_INFORMATION pi{};
    if (plat::CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, plat::FALSE, plat::DETACHED_PROCESS,
                            nullptr, startIn.empty() ? nullptr : startIn.c_str(), &si, &pi)) {
        // Closing the handles does not end the program; it runs on and nobody waits for it.
        plat::CloseHandle(pi.hThread);
        plat::CloseHandle(pi.hProcess);
        return;
    }
    // The message box runs its own message loop, so an armed timer could start another poll behind
    // it. After a button press, PollScannerButtons arms the timer again.
    if (CMainFrame* f = ThePanelFrame()) f->KillPollTimer();
    plat::MessageBoxA(nullptr,
                      LaunchText("Failed to start-up the application. \nCheck the setting of %1.").c_str(), "Launch",
                      plat::MB_OK | plat::MB_ICONERROR);
}

void PollScannerButtons() {
    CMainFrame* frame = ThePanelFrame();
    // Stopped for the whole poll so that a slow exchange or an open message box cannot lead to a
    // nested one. No path returns before the timer is armed again at the end.
    if (frame) frame->KillPollTimer();
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    uint8_t status[8] = {};
    bool read = false;
    if (d && d->HasDevice()) {
        const uint16_t h = d->GetScannerHandle();
        // If access is refused, read stays false and the status bytes are ignored.
        if (rztwc_StartDeviceExclusive(h)) read = rztwc_GetStatus(h, status) != 0;
        rztwc_EndDeviceExclusive(h);
    }
    // Bit 0 is tested first, so it wins when bit 2 is set as well, and it starts entry 0 whatever
    // the number in byte 5.
    if (read && (status[4] & 0x01)) {
        StartLaunchEntry(0);
    } else if (read && (status[4] & 0x04)) {
        const bool older = LaunchNamed({model::UlmarStem, model::OstivStem, model::NobraStem, model::YorbelStem,
                                        model::OlderInkModel1, model::OlderInkModel2});
        const bool signalling =
            LaunchNamed({model::Bexon, model::Trivo, model::Vemor, model::VemorLower, model::Rasko, model::Xantu});
        if (older || signalling) {
            // These models carry the number in the low four bits: 0x05 starts entry 5. Zero starts
            // nothing, and 10 sets the relay's event on the signalling models only.
            const int n = status[5] & 0x0F;
            if (n >= 1 && n <= 9) StartLaunchEntry(n);
            if (n == 10 && signalling) LaunchSignalRelay();
        } else {
            // Other models carry it in bits 3 to 6: 0x18 gives 3. Here zero is valid and starts
            // entry 0, while 10 to 15 are ignored.
            const int n = (status[5] >> 3) & 0x0F;
            if (n <= 9) StartLaunchEntry(n);
        }
    }
    if (frame) frame->ArmPollTimer();
}
