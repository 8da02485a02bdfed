// The log (152), multifeed-area (117), power-switch (116) and power-mode
// (110) dialogs of the Device Set page.
#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/DialogParts.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildPages.h"
#include "platform/base/Text.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

namespace shellext {
namespace devset_dialogs {

using namespace dialogparts;

// Bytes of room for a log path. The text buffers are one byte larger and start zeroed, so a path
// that fills all 260 bytes still ends in a zero.
constexpr size_t kLogPathRoom = 260;

// The helper is bound to the resource module at the first call and keeps that binding afterwards,
// so ThePageSet().resourceModule has to be set before the first log dialog opens.
RegKeyHelper& LogRegistry() {
    static RegKeyHelper helper;
    static bool bound = false;
    if (!bound) {
        helper.Init(ThePageSet().resourceModule);
        bound = true;
    }
    return helper;
}

// Drops leading spaces and tabs; a text made of nothing else comes back empty.
std::string TrimmedLeft(const std::string& s) {
    const size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? std::string() : s.substr(i);
}
std::string TrimmedRight(const std::string& s) {
    const size_t i = s.find_last_not_of(" \t");
    return i == std::string::npos ? std::string() : s.substr(0, i + 1);
}
// stat() follows links, so a link to a folder counts as a folder. A path that stat() cannot reach
// counts as none.
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// A file that does not exist is not read-only, so ValidateLogPath() accepts a log name that is
// still to be created.
bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) != 0;
}

// The log dialog's control handles.
struct CLOGDIAG {
    virtual ~CLOGDIAG() = default;
    // The helpers below find their controls through this pointer, so they may run only while the
    // log dialog exists.
    QDialog* dialog = nullptr;
};
CLOGDIAG g_logDialog;

void EnableLogFileControls(bool enabled) { SetEnabled(g_logDialog.dialog, {3047, 1054, 1017}, enabled); }

// Shows the second file name that belongs to the typed one: "/tmp/scan.log" gives
// "/tmp/scans.log".
void UpdateLogCompanionName() {
    QDialog* d = g_logDialog.dialog;
    SetText(d, 1017, QString::fromStdString(LogCompanionName(Ctl<QLineEdit>(d, 3047)->text().toStdString())));
}

// Fills the controls from the registry. It needs BuildLogDialog() to have run: the controls must
// exist, and its connected handlers already react to the values set here.
void InitLogSettingDialog() {
    QDialog* d = g_logDialog.dialog;
    auto* levels = Ctl<QComboBox>(d, 3046);
    // An item's index is the level stored in the registry, 0 to 3, so the order of these four
    // texts must not change.
    for (UINT id : {2503u, 2504u, 2505u, 2506u}) levels->addItem(ModuleString(id));
    DWORD level = 0;
    // A level that cannot be read counts as 0, which leaves the file controls disabled.
    if (!LogRegistry().QueryValue(2502, "Level", &level, sizeof level)) level = 0;
    levels->setCurrentIndex(level <= 3 ? static_cast<int>(level) : 0);
    EnableLogFileControls(level != 0);
    char file[kLogPathRoom + 1] = {};
    if (!LogRegistry().QueryString(2502, "FILE", file, sizeof file)) file[0] = 0;
    Ctl<QLineEdit>(d, 3047)->setText(QString::fromUtf8(file));
    UpdateLogCompanionName();
}

// 1 stored, 0 the path was refused.
int StoreLogSettings(QDialog& d) {
    const int level = Ctl<QComboBox>(&d, 3046)->currentIndex();
    // Level 0 skips the path altogether: a bad path cannot block the choice, and the file name
    // stored earlier stays in the registry.
    if (level > 0) {
        char path[kLogPathRoom + 1] = {};
        std::strncpy(path, Ctl<QLineEdit>(&d, 3047)->text().left(kLogPathRoom).toUtf8().constData(), kLogPathRoom);
        // The check rewrites the buffer in place, so the stored path is the corrected one:
        // "/var/tmp/scan.txt" is stored as "/var/tmp/scan.log".
        if (!ValidateLogPath(path, sizeof path)) {
            plat::MessageBoxA(Handle(d), ModuleString(2514), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
            return 0;
        }
        char data[kLogPathRoom] = {};  // written padded to its room
        // The copy is limited to 259 bytes, which leaves the last byte of the zeroed buffer as the
        // terminator.
        plat::CopyPadded(data, kLogPathRoom - 1, path);
        LogRegistry().SetStringValue(2502, "FILE", data, kLogPathRoom, 1);
    }
    // The level is written last, so a refused path leaves both registry values as they were. An
    // empty selection, index -1, is stored as 0.
    LogRegistry().SetDwordValue(2502, "Level", static_cast<DWORD>(level < 0 ? 0 : level), 1);
    return 1;
}

void BrowseLogFile(QDialog& d) {
    if (plat::IsMessageBoxHeadless()) return;  // nobody could answer the file dialog
    const QString chosen = QFileDialog::getSaveFileName(&d, QString(), QString(), "Log Files (*.log)", nullptr);
    // A cancelled file dialog returns an empty string and leaves the field alone. Setting the text
    // fires textChanged, which brings the companion name up to date.
    if (!chosen.isEmpty()) Ctl<QLineEdit>(&d, 3047)->setText(chosen);
}

void BuildLogDialog(QDialog* d, QGridLayout* grid) {
    Builder top(d, grid);
    Builder g = top.Group(0, "Logging", 0, 0, 3);
    g.Label(0, "&Level:", 0, 0);
    auto* levels = g.Combo(3046, 0, 1);
    g.Label(0, "Log &File Name:", 1, 0);
    auto* file = g.Edit(3047, 2, 0, false);
    file->setMinimumWidth(240);
    auto* browse = g.Button(1054, "...", 2, 1);
    g.Edit(1017, 3, 0);
    auto* ok = top.Button(3016, "OK", 1, 1);
    auto* cancel = top.Button(1053, "Cancel", 1, 2);
    QObject::connect(levels, &QComboBox::currentIndexChanged, d, [](int i) { EnableLogFileControls(i > 0); });
    QObject::connect(file, &QLineEdit::textChanged, d, [] { UpdateLogCompanionName(); });
    QObject::connect(browse, &QPushButton::clicked, d, [d] { BrowseLogFile(*d); });
    // A refused path keeps the dialog open, so the user can correct it or cancel.
    QObject::connect(ok, &QPushButton::clicked, d, [d] {
        if (StoreLogSettings(*d)) d->done(plat::IDOK);
    });
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(plat::IDCANCEL); });
}

// The multifeed-area dialog's state.
struct MultifeedAreaDialogState {
    QDialog* dialog = nullptr;
    // WriteMultifeedArea() reads this: 0 makes it clear the area, whatever the fields hold.
    int32_t enabled = 0;
    // Byte 224 of the setting image. Bit 0x80 set means that detection applies inside the area,
    // clear that it does not; the other bits are carried through unchanged.
    BYTE mode = 0;
    // The two bounds as setting bytes, in steps of 2 mm: 120 mm is kept as 60. The fields' top
    // value of 510 mm gives 255, the most a byte can hold.
    BYTE startHalf = 0;
    BYTE endHalf = 0;
    CSpinEdit start;
    CSpinEdit end;
};
MultifeedAreaDialogState& Area() {
    static MultifeedAreaDialogState state;
    return state;
}

void EnableMultifeedAreaControls(bool enabled) {
    Area().enabled = enabled ? 1 : 0;
    QDialog* d = Area().dialog;
    // Ids 1041 to 1053 cover the group and what is in it. The Enable box (1040), OK and Cancel lie
    // outside, so the area can still be switched on again and saved.
    for (int id = 1041; id <= 1053; ++id) SetEnabled(d, {id}, enabled);
}

void StoreAreaHalves() {
    MultifeedAreaDialogState& s = Area();
    s.startHalf = static_cast<BYTE>(s.start.GetValue() / 2);
    s.endHalf = static_cast<BYTE>(s.end.GetValue() / 2);
}

// Runs when the start changes. An end that now lies before the start is moved up to it: with the
// end at 150 mm, a start of 200 mm takes the end to 200 mm. The halves are stored in either case,
// since WriteMultifeedArea() uses them and not the fields.
void ClampAreaEnd() {
    MultifeedAreaDialogState& s = Area();
    s.start.ReadValue();
    if (s.end.GetValue() < s.start.GetValue()) {
        s.end.SetRange(s.start.GetValue(), 510, 0, 2);
        s.end.ReadValue();
    }
    StoreAreaHalves();
}

// The mirror of ClampAreaEnd() for a changed end: a start beyond it is pulled down to the end, so
// start <= end holds whichever field is edited.
void ClampAreaStart() {
    MultifeedAreaDialogState& s = Area();
    s.end.ReadValue();
    if (s.end.GetValue() < s.start.GetValue()) {
        s.start.SetRange(s.end.GetValue(), 510, 0, 2);
        s.start.ReadValue();
    }
    StoreAreaHalves();
}

void CheckRadioPair(QDialog* d, int on, int off) {
    // The order matters: Qt does not let the checked button of an exclusive group be unchecked, so
    // the other one has to be checked first.
    Ctl<QRadioButton>(d, on)->setChecked(true);
    Ctl<QRadioButton>(d, off)->setChecked(false);
}

// The Kemlo build keeps the end of the area in byte 227, not its length.
bool KemloBuild() { return ThePages().deviceSet == DeviceSetVariant::kKemlo; }
// Its type 20 keeps the power switch in byte 72 of the vendor block.
bool VendorBlockSwitch() { return KemloBuild() && ThePageSet().deviceType == 20; }

// Loads the dialog state and the fields from the setting image. The handlers for clicks do not run
// for values set by code, so the enabled state is passed on explicitly at the end.
void InitMultifeedAreaControls() {
    MultifeedAreaDialogState& s = Area();
    QDialog* d = s.dialog;
    const BYTE* img = DeviceSetData().image.bytes;
    s.mode = img[224];
    const int start = img[225];
    // Byte 227 is the length except in the Kemlo build. Start 60 and length 40 give end 100, shown
    // as 120 mm and 200 mm. A sum above 255 does not fit a byte and counts as end 0.
    const int end = KemloBuild() ? img[227] : start + img[227] > 255 ? 0 : start + img[227];
    s.startHalf = static_cast<BYTE>(start);
    s.endHalf = static_cast<BYTE>(end);
    s.start.Attach(d, 1043, start * 2, 510, 0, 2, 1052);
    s.end.Attach(d, 1044, end * 2, 510, 0, 2, 1053);
    // Both bounds at 0 is how the image says that no area is set; WriteMultifeedArea() writes the
    // same form.
    const bool enabled = start != 0 || end != 0;
    Ctl<QCheckBox>(d, 1040)->setChecked(enabled);
    if (s.mode & 0x80) CheckRadioPair(d, 1041, 1042);
    else CheckRadioPair(d, 1042, 1041);
    EnableMultifeedAreaControls(enabled);
}

// Writes the whole setting image with the area changed, then commits it. Returns 0 when the write
// fails, otherwise the result of the commit.
int WriteMultifeedArea() {
    MultifeedAreaDialogState& s = Area();
    BYTE data[2 + 255];
    data[0] = 0;
    data[1] = 0xFF;
    BYTE* area = data + 2;
    // The change is made in a copy, so a failed write leaves the shared image as it was.
    std::memcpy(area, DeviceSetData().image.bytes, 255);
    if (!s.enabled || (s.startHalf == 0 && s.endHalf == 0)) {
        area[225] = 0;
        area[227] = 0;
    } else {
        // The reverse of InitMultifeedAreaControls(): halves 60 and 100 are written as start 60
        // and length 40, or as start 60 and end 100 in the Kemlo build. An end that is not beyond
        // the start gives length 0.
        area[225] = s.startHalf;
        if (KemloBuild()) area[227] = s.endHalf;
        else area[227] = s.endHalf > s.startHalf ? static_cast<BYTE>(s.endHalf - s.startHalf) : 0;
        area[224] = s.mode;
    }
    if (!RunDiagnosticCommand(DeviceRecord(), kDiagEepromWrite, data, sizeof data)) return 0;
    const int commit = RunDiagnosticCommand(DeviceRecord(), kDiagEepromCommit, nullptr, 0);
    // From here on the page and the other setting dialogs build on the bytes just written.
    std::memcpy(DeviceSetData().image.bytes, area, 255);
    return commit;
}

void BuildMultifeedAreaDialog(QDialog* d, QGridLayout* grid) {
    Builder top(d, grid);
    auto* enable = top.Check(1040, "Enable", 0, 0, 3);
    Builder g = top.Group(1051, "", 1, 0, 3);
    auto* apply = g.Radio(1041, "Select area for &applying Multi feed Detection", 0, 0, 5);
    auto* notApply = g.Radio(1042, "Select area for &not applying Multi feed Detection", 1, 0, 5);
    g.Label(1045, "Start", 2, 0);
    g.Label(1046, "From the top of document:", 2, 1);
    g.Edit(1043, 2, 2);
    g.Spin(1052, 2, 3);
    g.Label(1049, "mm", 2, 4);
    g.Label(1047, "End", 3, 0);
    g.Label(1048, "From the top of document:", 3, 1);
    g.Edit(1044, 3, 2);
    g.Spin(1053, 3, 3);
    g.Label(1050, "mm", 3, 4);
    auto* ok = top.Button(1, "OK", 2, 1);
    ok->setDefault(true);
    auto* cancel = top.Button(2, "Cancel", 2, 2);
    QObject::connect(enable, &QCheckBox::clicked, d, [](bool on) { EnableMultifeedAreaControls(on); });
    QObject::connect(apply, &QRadioButton::clicked, d, [d] {
        // Only bit 0x80 changes: a mode of 0x05 becomes 0x85, and the other button takes it back
        // to 0x05.
        Area().mode |= 0x80;
        CheckRadioPair(d, 1041, 1042);
    });
    QObject::connect(notApply, &QRadioButton::clicked, d, [d] {
        Area().mode &= 0x7F;
        CheckRadioPair(d, 1042, 1041);
    });
    QObject::connect(ok, &QPushButton::clicked, d, [d] { WriteAndEnd(*d, WriteMultifeedArea); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(plat::IDCANCEL); });
}

// The power-switch dialog's state word: its low byte is setting byte 220.
struct PowerSwitchDialogState {
    QDialog* dialog = nullptr;
    // Bit 0x80 set means that the power switch is disabled.
    WORD state = 0;
};
PowerSwitchDialogState g_powerSwitch;

// Stores the power-switch choice. For the vendor block the click handlers have already put it into
// byte 72, so the block goes out as it stands, along with the pad counter; otherwise byte 220 is
// changed in a copy, written and committed.
int WriteSingleSetting() {
    if (VendorBlockSwitch()) {
        BYTE* block = DeviceSetData().image.bytes;
        return WriteVendorBlock(DeviceRecord(), block, DeviceSetData().padCounter);
    }
    BYTE data[2 + 255];
    data[0] = 0;
    data[1] = 0xFF;
    BYTE* area = data + 2;
    std::memcpy(area, DeviceSetData().image.bytes, 255);
    // The low byte was loaded from byte 220, so its other seven bits go back unchanged.
    area[220] = static_cast<BYTE>(g_powerSwitch.state & 0xFF);
    if (!RunDiagnosticCommand(DeviceRecord(), kDiagEepromWrite, data, sizeof data)) return 0;
    const int commit = RunDiagnosticCommand(DeviceRecord(), kDiagEepromCommit, nullptr, 0);
    std::memcpy(DeviceSetData().image.bytes, area, 255);
    return commit;
}

void BuildPowerSwitchDialog(QDialog* d, QGridLayout* grid) {
    Builder top(d, grid);
    auto* enable = top.Radio(1039, "&Enable power switch\n(Factory initial setting)", 0, 0, 3);
    auto* disable = top.Radio(1040, "&Disable power switch", 1, 0, 3);
    auto* ok = top.Button(1, "OK", 2, 1);
    ok->setDefault(true);
    auto* cancel = top.Button(2, "Cancel", 2, 2);
    // The vendor block's switch byte follows the choice at once.
    QObject::connect(enable, &QRadioButton::clicked, d, [d] {
        g_powerSwitch.state &= static_cast<WORD>(~0x80);
        if (VendorBlockSwitch()) DeviceSetData().image.bytes[72] = 0;
        CheckRadioPair(d, 1039, 1040);
    });
    QObject::connect(disable, &QRadioButton::clicked, d, [d] {
        g_powerSwitch.state |= 0x80;
        if (VendorBlockSwitch()) DeviceSetData().image.bytes[72] = 1;
        CheckRadioPair(d, 1040, 1039);
    });
    QObject::connect(ok, &QPushButton::clicked, d, [d] { WriteAndEnd(*d, WriteSingleSetting); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(plat::IDCANCEL); });
}

// The power-mode dialog's radio handles.
struct CPowerMode {
    virtual ~CPowerMode() = default;
    QDialog* dialog = nullptr;
};
CPowerMode g_powerMode;

int SetPowerMode(bool lowPower) { return SendPowerModeCommand(DeviceRecord(), lowPower ? 7 : 6); }

// Closes the dialog on every path, also when the device cannot be reached. A command is sent only
// if the scanner is not held by the driver, the choice differs from the stored one and the device
// is online.
void OnPowerModeOk(QDialog& d) {
    const plat::HWND owner = Handle(d);
    if (IsScannerHeldByDriver()) {
        ShowDeviceUnavailableMessage(owner);
        return d.done(plat::IDOK);
    }
    BYTE& setting = DeviceSetData().image.bytes[21];
    const bool lowPower = Ctl<QRadioButton>(&d, 3023)->isChecked();
    // Bit 0 of setting byte 21 is the low-power mode; an unchanged choice needs no command.
    if (lowPower == ((setting & 1) != 0)) return d.done(plat::IDOK);
    if (!CheckDeviceOnline(DeviceRecord(), owner)) return d.done(plat::IDOK);
    // The image follows only a command that succeeded, so it keeps matching the device. Setting
    // 0x10 becomes 0x11 for low power and 0x10 again for quick start.
    if (SetPowerMode(lowPower)) setting = static_cast<BYTE>(lowPower ? setting | 1 : setting & ~1);
    else ShowDeviceUnavailableMessage(owner);
    d.done(plat::IDOK);
}

void BuildPowerModeDialog(QDialog* d, QGridLayout* grid) {
    Builder top(d, grid);
    Builder g = top.Group(0, "Power Mode", 0, 0, 2);
    auto* quick = g.Radio(1022, "&Quick Start mode", 0, 0);
    auto* low = g.Radio(3023, "&Low Power mode", 1, 0);
    auto* ok = top.Button(1, "OK", 1, 1);
    ok->setDefault(true);
    QObject::connect(quick, &QRadioButton::clicked, d, [d] { CheckRadioPair(d, 1022, 3023); });
    QObject::connect(low, &QRadioButton::clicked, d, [d] { CheckRadioPair(d, 3023, 1022); });
    QObject::connect(ok, &QPushButton::clicked, d, [d] { OnPowerModeOk(*d); });
}

}  // namespace devset_dialogs

// Puts an "s" before the last dot; a path without a dot is returned unchanged.
std::string LogCompanionName(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    return path.substr(0, dot) + "s." + path.substr(dot + 1);
}

// Checks a bare file name and forces the extension ".log" in place: "a.b.txt" becomes "a.b.log"
// and "trace" becomes "trace.log". Returns 0, with the buffer untouched, for an empty name, a
// forbidden character or a result too long for the buffer.
int ValidateLogFileName(char* name, size_t size) {
    std::string n(name);
    if (n.empty() || n.find_first_of("*?/:;<>|\",") != std::string::npos) return 0;
    const size_t dot = n.rfind('.');
    // A name whose only dot comes first, such as ".log", has nothing before the extension and is
    // refused.
    if (dot == 0) return 0;
    if (dot != std::string::npos) {
        n = n.substr(0, dot) + ".log";
    } else {
        n += ".log";
    }
    if (n.size() + 1 > size) return 0;
    std::memcpy(name, n.c_str(), n.size() + 1);
    return 1;
}

// Splits the path at its last slash, checks both halves and writes the joined result back. The
// buffer changes only on success, and `size` counts the terminating zero.
int ValidateLogPath(char* path, size_t size) {
    using namespace devset_dialogs;
    const std::string text(path);
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos) return 0;
    const std::string folder = TrimmedRight(TrimmedLeft(text.substr(0, slash)));
    // The size test refuses files directly under the root, whose folder part is empty here.
    if (folder.size() <= 1 || !IsDirectory(folder)) return 0;
    char name[kLogPathRoom + 1] = {};
    std::strncpy(name, TrimmedLeft(text.substr(slash + 1)).c_str(), kLogPathRoom);
    if (!ValidateLogFileName(name, sizeof name)) return 0;
    const std::string rebuilt = folder + "/" + name;
    // A read-only log file would take no lines: the chosen file is tested
    // where it lies.
    if (IsReadOnlyFile(rebuilt) || rebuilt.size() + 1 > size) return 0;
    std::memcpy(path, rebuilt.c_str(), rebuilt.size() + 1);
    return 1;
}

INT_PTR ShowLogSettingDialog(plat::HINSTANCE__*, plat::HWND parent, UINT templateId) {
    using namespace devset_dialogs;
    return RunSettingDialog(parent, templateId, "Log", g_logDialog.dialog, [](QDialog* d, QGridLayout* grid) {
        BuildLogDialog(d, grid);
        InitLogSettingDialog();
    });
}

// The handlers of the two fields are set after the controls are filled, so loading the image does
// not run the clamps. Area() is static and outlives the dialog, so the last callback takes the
// handlers off again.
INT_PTR ShowMultifeedAreaDialog(plat::HINSTANCE__*, plat::HWND parent, UINT templateId) {
    using namespace devset_dialogs;
    MultifeedAreaDialogState& s = Area();
    return RunSettingDialog(
        parent, templateId, "Multi feed", s.dialog,
        [&s](QDialog* d, QGridLayout* grid) {
            BuildMultifeedAreaDialog(d, grid);
            InitMultifeedAreaControls();
            s.start.SetNotify([](int) { ClampAreaEnd(); });
            s.end.SetNotify([](int) { ClampAreaStart(); });
        },
        [&s] { s.start.SetNotify(nullptr), s.end.SetNotify(nullptr); });
}

INT_PTR ShowPowerSwitchDialog(plat::HINSTANCE__*, plat::HWND parent, UINT templateId) {
    using namespace devset_dialogs;
    return RunSettingDialog(parent, templateId, "Power Control", g_powerSwitch.dialog,
                            [](QDialog* d, QGridLayout* grid) {
                                BuildPowerSwitchDialog(d, grid);
                                const DeviceType t = ThePageSet().deviceType;
                                // The current choice comes from byte 72 of the vendor block or
                                // from byte 220. In both cases it ends up in bit 0x80 of the
                                // state, which selects the radio button below.
                                if (VendorBlockSwitch())
                                    g_powerSwitch.state = DeviceSetData().image.bytes[72] ? g_powerSwitch.state | 0x80 : 0;
                                else if (t == 19 || (t == 20 && !DroppedFromMasterLists(20)))
                                    g_powerSwitch.state = DeviceSetData().image.bytes[220];
                                if (g_powerSwitch.state & 0x80) CheckRadioPair(d, 1040, 1039);
                                else CheckRadioPair(d, 1039, 1040);
                            });
}

INT_PTR ShowPowerModeDialog(plat::HINSTANCE__*, plat::HWND parent, UINT templateId) {
    using namespace devset_dialogs;
    return RunSettingDialog(parent, templateId, "Scanner Device Power saving mode", g_powerMode.dialog,
                            [](QDialog* d, QGridLayout* grid) {
                                BuildPowerModeDialog(d, grid);
                                // The button shown comes from the same bit that OnPowerModeOk()
                                // compares with, so OK without a change sends nothing.
                                if (DeviceSetData().image.bytes[21] & 1) CheckRadioPair(d, 3023, 1022);
                                else CheckRadioPair(d, 1022, 3023);
                            });
}

}  // namespace shellext
