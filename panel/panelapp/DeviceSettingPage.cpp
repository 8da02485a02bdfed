// The "Device Setting" page: counters, consumables and ink levels.
#include "panel/panelapp/DeviceSettingPage.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PowerFeedDialogs.h"

#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Returned by reference so that OnInitDialog can set it when the fill ends in -1 or -2; the
// no-scanner result -3 leaves it alone.
int& DeviceErrorFlag();

// Gives 1 at or past the limit, 2 from 95 percent of it and 0 below. With a limit of 250000, a
// count of 237499 gives 0, 237500 gives 2 and 250000 gives 1. A limit of 0 gives 1 for any count,
// because the first test is already met.
int CounterLimitCheck(uint32_t count, uint32_t limit) {
    if (count >= limit) return 1;
    if (static_cast<double>(count) >= 0.95 * static_cast<double>(limit)) return 2;
    return 0;
}

namespace {

// The numbers become the object names of the controls. A clear id of 0 means that the row gets no
// button, so code that walks the buttons has to test for null.
struct RowIds {
    int label, edit, unit, clear;
    const char* labelText;
    const char* clearText;
};

// The controls of the rows, in the order of CPelandraInfo::Row.
constexpr RowIds kRowIds[CPelandraInfo::kRowCount] = {
    {1041, 1028, 3006, 0, "Total Count (ADF):", nullptr},
    {3022, 3020, 3011, 0, "Total Count (FB):", nullptr},
    {3040, 3041, 3042, 3043, "", "Clear(&1)"},
    {1042, 1029, 1043, 1074, "Ablation Page Count:", "Clear(&2)"},
    {3021, 3018, 3033, 1075, "", "Clear(&3)"},
    {3025, 3026, 3035, 1077, "", "Clear(&4)"},
    {3038, 3030, 3032, 3031, "", "Clear(&5)"},
    {3045, 3046, 3047, 3048, "", "Clear(&5)"},
    {3023, 3024, 3034, 1076, "Remaining Ink (Post):", "Clear(&6)"},
    {3027, 3029, 3036, 1078, "Remaining Ink (Pre):", "Clear(&7)"},
};

// Matches by prefix, and reads the product name afresh at each call, so the answer follows the
// current scanner.
bool SettingPageNamed(std::initializer_list<const char*> names) {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const char* n : names)
        if (id.IsModel(n)) return true;
    return false;
}

// Low byte first: the bytes 0x34, 0x12 give 0x1234, which is 4660.
uint32_t LE16(const uint8_t* b, int n) { return b[n] | (b[n + 1] << 8); }
// Leaves out bit 15, the top bit of the second byte. The row 1 clear in OnClear keeps that same
// bit, so the two must agree on the mask. A stored 0x8003 counts as 3.
uint32_t LE15(const uint8_t* b, int n) { return LE16(b, n) & 0x7FFF; }
uint32_t LE32(const uint8_t* b, int n) {
    // The top byte is cast before the shift because a value of 0x80 or more, shifted by 24 as a
    // signed int, would not fit.
    return b[n] | (b[n + 1] << 8) | (b[n + 2] << 16) | (static_cast<uint32_t>(b[n + 3]) << 24);
}
uint32_t BE32(const uint8_t* b, int n) {
    return (static_cast<uint32_t>(b[n]) << 24) | (b[n + 1] << 16) | (b[n + 2] << 8) | b[n + 3];
}
// Drops the top four bits of the first byte: F0 00 01 00 gives 256.
uint32_t BE28(const uint8_t* b, int n) { return BE32(b, n) & 0x0FFFFFFF; }

bool XantuRasko() { return SettingPageNamed({model::Xantu, model::Rasko}); }
bool Vemor() { return SettingPageNamed({model::Vemor, model::VemorLower}); }
bool OlderPrefixes() {
    return SettingPageNamed({model::UlmarStem, model::OstivStem, model::NobraStem, model::YorbelStem, model::OlderInkModel1,
                  model::OlderInkModel2});
}
// Galet, the Dulva line and the entry series: counters at bytes 60 and 124.
bool DulvaLine(const RztDeviceGroup& g) {
    return g.IsDulvaZGroup() || g.IsEntryGroup() ||
           SettingPageNamed({model::Galet, model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad, model::Mirun});
}
// The broadest group on the page. It decides who is asked for the ink bytes, who gets the Offset
// button and whose row 7 clear sets an ink flag.
bool Departmental(const RztDeviceGroup& g) {
    return g.IsEntryGroup() || g.IsTamorGroup() || g.IsJorvaGroup() || g.IsDulvaZGroup() || OlderPrefixes() ||
           SettingPageNamed({model::Trivo, model::Bexon, model::Xantu, model::Rasko, model::Vemor, model::VemorLower, model::Galet,
                  model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad, model::Mirun});
}
// Models whose counters FillPage can decode. One that is neither in here nor a legacy model gets
// no counter values at all.
bool CounterSet(const RztDeviceGroup& g) {
    return Departmental(g) || g.IsZimraGroup() || g.IsKemlo() || g.IsPersonalScannerA() || g.IsPersonalScannerB() ||
           g.IsPersonalScannerC() || g.IsPersonalScannerE() || g.IsPersonalScannerF();
}
// Models whose ink level comes from byte 10 of the status reply. Xantu, Rasko and Vemor are taken
// out because FillPage reads theirs from image bytes 204 and 205.
bool InkStatusSet(const RztDeviceGroup& g) {
    return Departmental(g) && !XantuRasko() && !Vemor() && !SettingPageNamed({model::Galet, model::Ilvan});
}

ICurrentDeviceInfo* SettingPageCurrent() {
    IDeviceCollection* c = PanelDeviceCollection();
    return c ? c->GetCurrent() : nullptr;
}

// Gives 0 without a current scanner, so callers that must not go on in that case have to test
// HasDevice themselves, as FillPage and OnLButtonDown do.
uint16_t SettingPageHandle() {
    ICurrentDeviceInfo* c = SettingPageCurrent();
    return c && c->HasDevice() ? c->GetScannerHandle() : 0;
}

// Runs one device call under the current scanner's exclusive access. When access is refused the
// call is not run and the result is false; the end call is made either way.
template <class Call>
bool Bracketed(Call call) {
    const uint16_t h = SettingPageHandle();
    bool ok = false;
    if (rztwc_StartDeviceExclusive(h)) ok = call(h);
    rztwc_EndDeviceExclusive(h);
    return ok;
}

// The buffer must hold 100 bytes. It is zeroed first, so a byte the reply does not fill reads as
// 0, which the tests on this page take as "not fitted".
bool ReadVpd(uint8_t* vpd) {
    std::memset(vpd, 0, 100);
    return Bracketed([&](uint16_t h) { return rztwc_InquiryVPD(h, vpd, 100) != 0; });
}

void ErrorBox(const char* text) {
    plat::MessageBoxA(nullptr, text, AppName(), plat::MB_OK | plat::MB_ICONERROR);
}

// Replaces the driver's maintenance value of the current model when it exists.
void ResetMaintenanceValue(const char* key, uint32_t value) {
    const std::string path = std::string("SOFTWARE\\Korvane\\Korvane TWAIN32\\Maintenance\\") + key;
    plat::HKEY k = nullptr;
    // A missing key or refused access ends the reset quietly; the counter clear that asked for it
    // goes on.
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path.c_str(), 0, plat::KEY_ALL_ACCESS, &k) != 0) return;
    const std::string name = CurrentProductName();
    plat::DWORD type = 0, old = 0, size = sizeof old;
    // The query only finds out whether the model has an entry; the old number itself is not used.
    // A model without one does not get one created.
    if (plat::RegQueryValueEx(k, name.c_str(), nullptr, &type, reinterpret_cast<plat::BYTE*>(&old), &size) == 0)
        plat::RegSetValueEx(k, name.c_str(), 0, plat::REG_DWORD, reinterpret_cast<const plat::BYTE*>(&value),
                            sizeof value);
    plat::RegCloseKey(k);
}

// The oldest models: their EEPROM is 96 bytes with plain sheet counts, and
// the page keeps a backup of it beside the program ("a" for the first model
// of each pair, "m" for the other).
struct LegacyModel {
    const char* prefix;
    const char* backupPrefix;
};
constexpr LegacyModel kLegacyModels[] = {
    {model::LegacySeries1, "a"},
    {model::LegacySeries2, "m"},
    {model::LegacyMain1, "a"},
    {model::LegacyMain2, "m"},
};
constexpr int kLegacyEepromLength = 96;

// Serves both as the test for a legacy model and as the source of its backup prefix. The result
// points into the constant table, so it stays valid and needs no release; null means another
// model.
const LegacyModel* CurrentLegacyModel() {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const LegacyModel& m : kLegacyModels)
        if (id.IsModel(m.prefix)) return &m;
    return nullptr;
}

// The driver's INI file, as its installation records it; empty when unknown.
std::string DriverIniPath() {
    plat::HKEY k = nullptr;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Korvane TWAIN32\\IniFile", 0, plat::KEY_READ,
                           &k) != 0)
        return {};
    char path[1024] = {};
    // One byte less than the buffer is offered, so the last byte stays zero and a value stored
    // without a terminator still ends as a string.
    plat::DWORD type = 0, size = sizeof path - 1;
    const bool ok = plat::RegQueryValueEx(k, "IniPath", nullptr, &type, reinterpret_cast<plat::BYTE*>(path), &size) == 0 &&
                    type == plat::REG_SZ;
    plat::RegCloseKey(k);
    return ok ? std::string(path) : std::string();
}

// Writes the backup once: an existing file of the name is never replaced.
void WriteEepromBackupOnce(const char* prefix, const uint8_t* eeprom) {
    char name[64];
    // OnLButtonDown builds the same name from a fresh read to find this file, so the byte order 2,
    // 15, 12, 13 must match there. With prefix "a" and the values 4, 1, 23 and 5 the name is
    // "a41235.e2p".
    std::snprintf(name, sizeof name, "%s%d%d%d%d.e2p", prefix, eeprom[2], eeprom[15], eeprom[12], eeprom[13]);
    const std::string path = ProgramFolderWithSlash() + name;
    std::FILE* f = std::fopen(path.c_str(), "wbx");  // exclusive create
    if (!f) return;
    const bool ok = std::fwrite(eeprom, 1, kLegacyEepromLength, f) == kLegacyEepromLength;
    if (std::fclose(f) != 0 || !ok) std::remove(path.c_str());  // no partial backup left to restore from
}

// Both ends are included: from 62 to 63 clears two bytes.
void Zero(uint8_t* image, int from, int to) { std::memset(image + from, 0, static_cast<size_t>(to - from + 1)); }

// Passes on each offset with the mask of the bits that were changed there. A mask of 0x7F leaves
// out bit 7, which matches a clear that kept that bit.
void MarkBytes(DevSetPath path, std::initializer_list<std::pair<int, uint8_t>> bytes) {
    for (const auto& [offset, bits] : bytes) DevSetImage::MarkField(path, offset, bits);
}

}  // namespace

CPelandraInfo::CPelandraInfo() : CPanelPage(153, "Device Setting") {}

// Builds all the rows whatever the model is; FillPage later renames, enables or hides them for the
// scanner it finds. The controls can therefore be used by row index without asking whether the
// model has them, except for the Clear buttons.
void CPelandraInfo::BuildControls() {
    auto* grid = new QGridLayout(this);
    for (int r = 0; r < kRowCount; ++r) {
        const RowIds& ids = kRowIds[r];
        m_label[r] = new QLabel(ids.labelText, this);
        m_label[r]->setObjectName(QString::number(ids.label));
        m_edit[r] = new QLineEdit(this);
        m_edit[r]->setObjectName(QString::number(ids.edit));
        m_edit[r]->setReadOnly(true);
        // Relies on the two ink rows being the last ones of the Row order; OnClear makes the same
        // comparison to choose between "100" and "0".
        m_unit[r] = new QLabel(r >= kRow7 ? "%" : "Sheets", this);
        m_unit[r]->setObjectName(QString::number(ids.unit));
        grid->addWidget(m_label[r], r, 0);
        grid->addWidget(m_edit[r], r, 1);
        grid->addWidget(m_unit[r], r, 2);
        if (ids.clear) {
            m_clear[r] = new QPushButton(ids.clearText, this);
            m_clear[r]->setObjectName(QString::number(ids.clear));
            grid->addWidget(m_clear[r], r, 3);
            // The row is captured by value because the loop variable no longer exists when the
            // button is clicked.
            connect(m_clear[r], &QPushButton::clicked, this, [this, r] { OnClear(r); });
        }
    }
    m_offset = new QPushButton("&Offset...", this);
    m_offset->setObjectName("1044");
    m_offset->hide();
    grid->addWidget(m_offset, kRowCount, 2);
    connect(m_offset, &QPushButton::clicked, this, [this] { OnOffset(); });
    m_powerControl = new QPushButton("&Power Control", this);
    m_powerControl->setObjectName("3019");
    m_multiFeed = new QPushButton("&Multi feed", this);
    m_multiFeed->setObjectName("4016");
    grid->addWidget(m_powerControl, kRowCount, 0);
    grid->addWidget(m_multiFeed, kRowCount, 1);
    // Both start out of reach; OnInitDialog brings them up for the older models only.
    for (QPushButton* b : {m_powerControl, m_multiFeed}) {
        b->hide();
        b->setEnabled(false);
    }
    connect(m_powerControl, &QPushButton::clicked, this, [this] { OnPowerControl(); });
    connect(m_multiFeed, &QPushButton::clicked, this, [this] { OnMultiFeed(); });
    BuildPowerOffControls(grid, kRowCount + 1);
    // The scaling mode of the legacy models: kept for the INI file, never shown.
    auto* scaling = new QGroupBox("Scaling", this);
    scaling->setObjectName("1087");
    auto* scalingBox = new QVBoxLayout(scaling);
    const char* const scalingTexts[3] = {"&Nearest neighborhood", "By &linear", "By &cubic"};
    // The index is the number stored as "ScalingMode": 0 nearest, 1 linear, 2 cubic. Reordering
    // the texts would change the meaning of values already in the INI file.
    for (int i = 0; i < 3; ++i) {
        m_scalingRadio[i] = new QRadioButton(scalingTexts[i], scaling);
        m_scalingRadio[i]->setObjectName(QString::number(1084 + i));
        scalingBox->addWidget(m_scalingRadio[i]);
    }
    grid->addWidget(scaling, kRowCount + 2, 0, 1, 4);
    m_scalingGroup = scaling;
    scaling->hide();
    // The empty row below takes the spare height, so the controls stay together at the top.
    grid->setRowStretch(kRowCount + 3, 1);
    // The template: rows 4 to 8 disabled, the ink labels hidden.
    for (int r = kRow4; r <= kRow8; ++r) EnableRow(r, false);
    m_label[kRow7]->hide();
    m_label[kRow8]->hide();
}

// Switches a whole row, its Clear button included. Turning a row on therefore also enables a
// button that was disabled earlier, which is why FillPage applies the view-only rule last.
void CPelandraInfo::EnableRow(int row, bool on) {
    for (QWidget* w : {static_cast<QWidget*>(m_label[row]), static_cast<QWidget*>(m_edit[row]),
                       static_cast<QWidget*>(m_unit[row]), static_cast<QWidget*>(m_clear[row])})
        if (w) w->setEnabled(on);
}

void CPelandraInfo::SetValue(int row, uint32_t value) {
    m_edit[row]->setText(QString::number(static_cast<int32_t>(value)));
}

// A result of -3, no scanner, still counts as success: the page opens with empty fields. Only a
// failed read or a running driver sets the error flag and refuses the page.
bool CPelandraInfo::OnInitDialog() {
    const int result = FillPage();
    if (result == -1 || result == -2) {
        DeviceErrorFlag() = 1;
        return false;
    }
    ++TheDevSetCtrl().m_nInitCount;
    // The older models change their power switch and multifeed area here.
    const RztDeviceID id(CurrentProductName().c_str());
    // The stems are prefix tests, so a name that also begins with the Hesko prefix is taken out
    // again.
    const bool older = (id.IsModel(model::OstivStem) && !id.IsModel(model::Hesko)) ||
                       (id.IsModel(model::NobraStem) && !id.IsModel(model::Hesko)) ||
                       id.IsModel(model::OlderInkModel1) || id.IsModel(model::OlderInkModel2);
    for (QPushButton* b : {m_powerControl, m_multiFeed}) {
        b->setVisible(older);
        b->setEnabled(older);
    }
    // Must come after FillPage, which sets the counts, limits and ink texts that the highlights
    // are judged by.
    UpdateHighlights();
    return true;
}

void CPelandraInfo::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
    CPanelPage::mousePressEvent(event);
}

// Restores the EEPROM from its backup file. It answers only to a left click with both Shift and
// Ctrl held, and does nothing while the driver is running, without a scanner or for a model
// outside the two lists below.
void CPelandraInfo::OnLButtonDown(bool shift, bool ctrl) {
    if (rztwc_IsRunningKvrTwain() || !shift || !ctrl) return;
    ICurrentDeviceInfo* c = SettingPageCurrent();
    if (!c || !c->HasDevice()) return;
    const RztDeviceGroup g;
    const LegacyModel* legacy = CurrentLegacyModel();
    const bool restoreModel =
        g.IsEntryGroup() || g.IsTamorGroup() || OlderPrefixes() || g.IsHesko() || g.IsKemlo() || g.IsXantuGroup() ||
        g.IsZimraGroup() || g.IsPersonalScannerA() || g.IsPersonalScannerB() || g.IsPersonalScannerC() ||
        g.IsPersonalScannerE() || g.IsPersonalScannerF() || g.IsDulvaZGroup() ||
        SettingPageNamed({model::Trivo, model::Xantu, model::Rasko, model::Vemor, model::VemorLower, model::Bexon, model::Galet,
               model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad, model::Mirun});
    if (!legacy && !restoreModel) return;
    auto box = [this](const char* text, const char* caption, plat::UINT type) {
        return plat::MessageBoxA(plat::OwnerHandleOfWidget(this), text, caption, type);
    };
    if (box("Do you want to restore the EEPROM to the default setting?", "Dialvane",
            plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return;
    // Outside the legacy models only the first 128 bytes are restored, even where the page itself
    // reads 512.
    const size_t length = legacy ? kLegacyEepromLength : 128;
    uint8_t eeprom[128] = {};
    // The present contents are read first because some of their bytes form the name of the backup
    // that belongs to this scanner.
    if (!Bracketed([&](uint16_t h) { return rztwc_GetEEPROM(h, eeprom, static_cast<uint32_t>(length)) != 0; })) {
        ErrorBox("Can not get the EEPROM data. \nCheck the connection of the scanner and retry again.");
        return;
    }
    char name[64];
    // The legacy name has to equal the one WriteEepromBackupOnce makes. The other models use bytes
    // 2, 3, 7 and 8 without a prefix: 1, 20, 3 and 4 give "12034.e2p".
    if (legacy)
        std::snprintf(name, sizeof name, "%s%d%d%d%d.e2p", legacy->backupPrefix, eeprom[2], eeprom[15], eeprom[12],
                      eeprom[13]);
    else
        std::snprintf(name, sizeof name, "%d%d%d%d.e2p", eeprom[2], eeprom[3], eeprom[7], eeprom[8]);
    std::FILE* f = std::fopen((ProgramFolderWithSlash() + name).c_str(), "rb");
    if (!f) {
        box("Can not find the data of EEPROM. \nEEPROM can not be restored to the default setting.", "Error",
            plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    uint8_t backup[128] = {};
    const size_t got = std::fread(backup, 1, length, f);
    std::fclose(f);
    if (got != length) return;  // a shorter file ends the restore silently
    // Write and lock share one exclusive bracket, and the lock is sent only after a successful
    // write. If either fails the user gets the error box.
    const bool written = Bracketed([&](uint16_t h) {
        return rztwc_WriteEEPROM(h, backup, static_cast<uint32_t>(length), 0) != 0 && rztwc_LockEEPROM(h) != 0;
    });
    if (written)
        box("Succeeded to restore the EEPROM to the default setting.", "Dialvane", plat::MB_OK | plat::MB_ICONINFORMATION);
    else
        box("EEPROM could not be restored to the default setting. \nCheck the connection of the scanner and retry "
            "again.",
            "Error", plat::MB_OK | plat::MB_ICONERROR);
}

void CPelandraInfo::OnPowerControl() { CPowerMode(this).DoModal(); }

void CPelandraInfo::OnMultiFeed() { CMFeed(this).DoModal(); }

// Fills the page and returns 0, or -1 when the EEPROM cannot be read, -2 when the driver is in
// operation and -3 without a scanner. The early checks come before the first request to the
// scanner. Legacy models branch off to FillLegacy, models without known counters skip the reading,
// and the rest go through ShowCounters and CacheLimits.
int CPelandraInfo::FillPage() {
    ICurrentDeviceInfo* c = SettingPageCurrent();
    if (!c || !c->HasDevice()) {
        HideScalingAndPowerSaving();
        m_clear[kRow2]->setEnabled(false);
        m_clear[kRow3]->setEnabled(false);
        return -3;
    }
    if (rztwc_IsRunningKvrTwain()) {
        HideScalingAndPowerSaving();
        m_clear[kRow2]->setEnabled(false);
        m_clear[kRow3]->setEnabled(false);
        ErrorBox("Can not get the data because the driver is in operation.\nTerminate the application which uses the "
                 "driver.");
        return -2;
    }
    const RztDeviceGroup g;
    uint8_t vpd[100];
    m_imprinter = false;
    if (Departmental(g) || g.IsZimraGroup()) {
        if (ReadVpd(vpd)) {
            m_vpd92 = vpd[92], m_vpd93 = vpd[93];
            // A byte of 32 or more counts as a fitted ink unit. Byte 93 counts only on Xantu,
            // Rasko and Vemor: with 92 at 0 and 93 at 32, a Rasko has an imprinter and a Trivo has
            // not.
            m_imprinter = m_vpd92 >= 32 || ((XantuRasko() || Vemor()) && m_vpd93 >= 32);
        }
    }
    const bool viewOnly = ThePanelFrame() && ThePanelFrame()->IsViewOnly();
    if (const LegacyModel* legacy = CurrentLegacyModel()) {
        const int result = FillLegacy(legacy->backupPrefix);
        if (result != 0) return result;
    } else if (!CounterSet(g)) {
        HideScalingAndPowerSaving();
        m_clear[kRow2]->setEnabled(false);
    } else {
        if (Vemor()) {
            m_label[kRow8]->setText("Ink Level:Back");
            m_label[kRow7]->setText("Ink Level:Front");
        } else if (!XantuRasko()) {
            m_label[kRow7]->setText("Remaining Ink:");
        }
        if (m_imprinter && ReadVpd(vpd)) {
            auto showInk = [this](int row) {
                EnableRow(row, true);
                m_label[row]->show();
            };
            // On the Vemor byte 92 belongs to row 8 and byte 93 to row 7, the reverse of the
            // Xantu. The ink values further down and the flags in OnClear keep the same pairing,
            // so a swap here needs one there.
            if (Vemor()) {
                if (vpd[92] >= 32) showInk(kRow8);
                if (vpd[93] >= 32) showInk(kRow7);
            } else if (Departmental(g)) {
                if (vpd[92] >= 32) showInk(kRow7);
                if (XantuRasko() && vpd[93] >= 32) showInk(kRow8);
            }
        }
        // The number of bytes to read depends on the model, and the first matching list wins: a
        // Hesko is read with 255 bytes whatever other group it is in. 127 is left for models in
        // neither list.
        int length = 127;
        if (g.IsPersonalScannerCtoF() || g.IsKemlo() || g.IsHesko())
            length = 255;
        else if (g.IsEntryGroup() || g.IsTamorGroup() || g.IsJorvaGroup() || g.IsZimraGroup() || g.IsDulvaZGroup() ||
                 g.IsPersonalScannerA() || g.IsPersonalScannerB() ||
                 SettingPageNamed({model::Bexon, model::Trivo, model::Xantu, model::Rasko, model::Vemor, model::VemorLower,
                        model::Galet, model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad,
                        model::Mirun}))
            length = 512;
        // Zeroed in full, so that offsets beyond a shorter read give 0 in ShowCounters.
        uint8_t buffer[kDevSetImageSize] = {};
        // A non-zero length means that the shared image is already filled and may hold clears not
        // yet stored. Reading the scanner here instead would bring the old counts back on screen.
        if (DevSetImageLength != 0) {
            std::memcpy(buffer, DevSetImage::Data(), std::min<size_t>(DevSetImageLength, kDevSetImageSize));
        } else {
            if (!Bracketed([&](uint16_t h) { return rztwc_GetEEPROM(h, buffer, static_cast<uint32_t>(length)) != 0; })) {
                ErrorBox("Can not get the EEPROM data. \nCheck the connection of the scanner and retry again.");
                return -1;
            }
            std::memcpy(DevSetImage::Data(), buffer, static_cast<size_t>(length));
            DevSetImage::NoteDeviceCopy(0, length);
            // Set only after a successful read and copy. A failed read leaves it at 0, so the next
            // fill asks the scanner again.
            DevSetImageLength = length;
        }
        ShowCounters(buffer);
        // Comes after the shared image is in place and before any highlight is worked out, since
        // HighlightOf compares against these limits.
        CacheLimits();
        if (m_imprinter) {
            uint8_t status[12] = {};
            // Anything above 100 is shown as 100, so a byte of 255 reads as a full 100 percent.
            auto ink = [this](int row, uint8_t v) { SetValue(row, std::min<uint32_t>(v, 100)); };
            // The scanner is asked only for models of the set. A failed request leaves the ink
            // field as it was.
            if (InkStatusSet(g) &&
                Bracketed([&](uint16_t h) { return rztwc_GetStatus2(h, status, sizeof status) != 0; }))
                ink(kRow7, status[10]);
            if (XantuRasko()) {
                if (m_vpd92 >= 32) ink(kRow7, buffer[205]);
                if (m_vpd93 >= 32) ink(kRow8, buffer[204]);
            } else if (Vemor()) {
                if (m_vpd92 >= 32) ink(kRow8, buffer[205]);
                if (m_vpd93 >= 32) ink(kRow7, buffer[204]);
            } else if (SettingPageNamed({model::Jorva}) && m_vpd92 >= 32) {
                // Comes after the status reading, so on this model byte 204 replaces the level
                // shown from the status.
                ink(kRow7, buffer[204]);
            }
        }
    }
    FillPowerSaving();
    FillPowerOff();
    const bool offsets = Departmental(g) || g.IsKemlo();
    m_offset->setVisible(offsets);
    m_offset->setEnabled(offsets);
    // Has to stay last: the row switches above may have turned Clear buttons on again.
    if (viewOnly)
        for (int r = kRow1; r <= kRow8; ++r)
            if (m_clear[r]) m_clear[r]->setEnabled(false);
    return 0;
}

// Fills the four counters of a legacy model from its 96-byte EEPROM and returns 0, or -1 after an
// error box. The scaling mode is read before the scanner is asked, so it is known even when the
// read fails.
int CPelandraInfo::FillLegacy(const char* backupPrefix) {
    HideScalingAndPowerSaving();
    const std::string ini = DriverIniPath();
    m_scalingMode =
        ini.empty() ? 0
                    : static_cast<int32_t>(plat::GetPrivateProfileInt(CurrentProductName().c_str(), "ScalingMode", 0,
                                                                        ini.c_str()));
    ShowScalingMode();
    uint8_t eeprom[kLegacyEepromLength] = {};
    if (DevSetImageLength != 0) {
        std::memcpy(eeprom, DevSetImage::Data(), sizeof eeprom);
    } else {
        if (!Bracketed([&](uint16_t h) { return rztwc_GetEEPROM(h, eeprom, sizeof eeprom) != 0; })) {
            HideScalingAndPowerSaving();
            ErrorBox("Can not get the EEPROM data. \nCheck the connection of the scanner and retry again.");
            return -1;
        }
        std::memcpy(DevSetImage::Data(), eeprom, sizeof eeprom);
        DevSetImage::NoteDeviceCopy(0, kLegacyEepromLength);
    }
    // Done here because this is the one place where the bytes are at hand in full; the file is
    // what OnLButtonDown later restores from.
    WriteEepromBackupOnce(backupPrefix, eeprom);
    // These words are sheets as they stand, with no factor of 500: the bytes 0x10, 0x27 show
    // 10000.
    SetValue(kAdf, LE16(eeprom, 32));
    SetValue(kFb, LE16(eeprom, 38));
    m_label[kRow2]->setText("Pad:");
    SetValue(kRow2, LE16(eeprom, 56));
    m_label[kRow3]->setText("Pick Roller:");
    SetValue(kRow3, LE16(eeprom, 62));
    return 0;
}

// Decodes the counters out of the image, shows them and keeps rows 1 to 6 in CounterOf for the
// highlights. The model chains are ordered and the first match wins, so a group that overlaps
// another must stay in front of it. The offsets must agree with those OnClear resets.
void CPelandraInfo::ShowCounters(const uint8_t* b) {
    const RztDeviceGroup g;
    uint32_t adf = 0, fb = 0;
    if (g.IsZimraGroup()) {
        // The byte counts tens and the word counts five hundreds: 12 in byte 38 and 3 in word 46
        // make 120 + 1500 = 1620 sheets.
        adf = b[38] * 10 + LE16(b, 46) * 500;
        fb = b[39] * 10 + LE16(b, 44) * 500 + b[247];
    } else if (g.IsKemlo()) {
        adf = BE32(b, 4), fb = BE32(b, 12);
    } else if (g.IsRtosGeneration()) {
        adf = BE28(b, 412), fb = BE28(b, 420);
    } else if (g.IsPersonalScannerCtoF()) {
        adf = LE32(b, 38), fb = 0;
    } else if (TheIniInfo().m_totalCounter != 0 || GetModelTableValue2(8) != 0) {
        // Column 6 holds the offset of two bytes with the single sheets, ADF first and flatbed
        // next. No table row (-1) or an offset above 510 falls back to 294; 510 is the highest
        // whose second byte still lies within 512 bytes.
        int p = GetModelTableValue(6);
        if (p < 0 || p > 510) p = 294;
        // With 3 in word 46, 12 in byte 38 and 7 in the extra byte: (150 + 12) * 10 + 7 = 1627
        // sheets.
        adf = (LE16(b, 46) * 50 + b[38]) * 10 + b[p];
        fb = LE16(b, 44) * 500 + b[39] * 10 + b[p + 1];
    } else {
        adf = b[38] * 10 + LE16(b, 46) * 500;
        fb = b[39] * 10 + LE16(b, 44) * 500;
    }
    SetValue(kAdf, adf);
    if (g.IsZimraGroup() || g.IsPersonalScannerB()) {
        m_label[kAdf]->hide();
        m_unit[kAdf]->setEnabled(false);
    }
    if (g.IsKemlo()) {
        SetValue(kFb, fb);
    } else {
        uint8_t vpd[100];
        if (ReadVpd(vpd)) {
            // Bit 6 of this byte decides whether the flatbed count is shown. The Kemlo skips the
            // question, and when the request fails the row stays as it was.
            if (vpd[32] & 0x40) {
                SetValue(kFb, fb);
                if (g.IsPersonalScannerB()) m_label[kFb]->setText("Total Count:");
            } else {
                m_label[kFb]->hide();
                m_unit[kFb]->setEnabled(false);
            }
        }
    }

    // Row 2.
    const bool brakeNames = g.IsEntryGroup() || g.IsTamorGroup() || g.IsJorvaGroup() || g.IsDulvaZGroup() ||
                            SettingPageNamed({model::Bexon, model::Trivo, model::Xantu, model::Rasko, model::Vemor,
                                   model::VemorLower, model::Dulva, model::Corvin, model::Dranel, model::Elvik,
                                   model::Lusad, model::Mirun});
    m_label[kRow2]->setText(brakeNames ? "Brake Roller:" : g.IsPersonalScannerA() ? "Roller Set:" : "Pad:");
    // The place and form of the count depend on the model. Personal scanners C to E keep it in
    // three scattered bytes, 125 high, 124 middle and 61 low: 1, 2 and 3 give 65536 + 512 + 3 =
    // 66051. Kemlo, personal scanner A and the RTOS generation store whole sheets, the word forms
    // units of 500.
    uint32_t row2;
    if (SettingPageNamed({model::Bexon, model::Trivo}) || g.IsJorvaGroup() || Vemor() || XantuRasko())
        row2 = LE16(b, 62) * 500;
    else if (DulvaLine(g))
        row2 = LE16(b, 124) * 500;
    else if (g.IsKemlo())
        row2 = BE32(b, 0);
    else if (g.IsPersonalScannerA())
        row2 = BE32(b, 404);
    else if (g.IsPersonalScannerC() || g.IsPersonalScannerD() || g.IsPersonalScannerE())
        row2 = b[125] * 65536u + b[124] * 256u + b[61];
    else if (g.IsRtosGeneration())
        row2 = BE28(b, 400);
    else
        row2 = LE16(b, 124) * 500;
    // For these models the row is only switched off; the number worked out above is neither shown
    // nor kept.
    if (g.IsZimraGroup() || g.IsPersonalScannerF() || g.IsPersonalScannerB()) {
        EnableRow(kRow2, false);
    } else {
        SetValue(kRow2, row2);
        CounterOf(kRow2).count = row2;
    }

    // Row 3.
    if (!g.IsPersonalScannerA()) m_label[kRow3]->setText("Pick Roller:");
    // Personal scanners C to E again use three bytes, here 60 high, 49 middle and 48 low: 0, 39
    // and 16 give 9984 + 16 = 10000. Bytes 48 and 49 hold the cleaning counter on other models, so
    // the group test matters.
    uint32_t row3;
    if (DulvaLine(g))
        row3 = LE16(b, 60) * 500;
    else if (g.IsKemlo())
        row3 = BE32(b, 84);
    else if (g.IsPersonalScannerC() || g.IsPersonalScannerD() || g.IsPersonalScannerE())
        row3 = b[60] * 65536u + b[49] * 256u + b[48];
    else if (g.IsRtosGeneration())
        row3 = BE28(b, 404);
    else
        row3 = LE16(b, 60) * 500;
    if (g.IsZimraGroup() || g.IsPersonalScannerF() || g.IsPersonalScannerA() || g.IsPersonalScannerB()) {
        EnableRow(kRow3, false);
    } else {
        SetValue(kRow3, row3);
        CounterOf(kRow3).count = row3;
    }

    // Rows 1, 4, 5 and 6.
    m_label[kRow1]->setText("");
    // Off at every fill, so that nothing of a previous scanner's row remains; afterCleaning turns
    // it on again where the model has the counter.
    EnableRow(kRow1, false);
    m_clear[kRow6]->hide();
    // Text and kept count are set together, since HighlightOf judges the row by the count and not
    // by the field.
    auto afterCleaning = [&](uint32_t v) {
        EnableRow(kRow1, true);
        m_label[kRow1]->setText("After cleaning:");
        SetValue(kRow1, v);
        CounterOf(kRow1).count = v;
    };
    auto separator = [&] {
        m_label[kRow4]->setText("Separator Roller:");
        const uint32_t v = LE16(b, 70) * 500;
        SetValue(kRow4, v);
        CounterOf(kRow4).count = v;
        EnableRow(kRow4, true);
    };
    // Enables the three widgets one by one, without the Clear button: row 6 offers none, as it was
    // hidden above and OnClear has no case for it.
    auto showRow6 = [&](const char* label) {
        m_label[kRow6]->setText(label);
        const uint32_t v = LE16(b, 122) * 500;
        SetValue(kRow6, v);
        CounterOf(kRow6).count = v;
        m_edit[kRow6]->setEnabled(true);
        m_unit[kRow6]->setEnabled(true);
        m_label[kRow6]->setEnabled(true);
    };
    ICurrentDeviceInfo* c = SettingPageCurrent();
    if (XantuRasko()) {
        separator();
        m_label[kRow5]->setText("Pad:");
        const uint32_t v = LE16(b, 64) * 500;
        SetValue(kRow5, v);
        CounterOf(kRow5).count = v;
        EnableRow(kRow5, true);
        // The Xantu keeps its cleaning counter from the revision after 0J01.
        const bool xantu = SettingPageNamed({model::Xantu});
        // The Rasko passes without a version test. For the Xantu the text comparison is strict:
        // "0J02" and "0K01" show the counter, "0J01" does not.
        if (!xantu || (c && c->HasDevice() && std::strcmp("0J01", c->GetFirmwareVersion()) < 0))
            afterCleaning(LE15(b, 48) * 50);
        if (DevSetImage::Data()[16] & 0x40) showRow6("Feed Roller:");
    } else if (Vemor()) {
        separator();
        m_label[kRow5]->setText("Pad:");
        // Copies the count separator() has just set, so it must follow that call. The row gets no
        // text of its own here and stays switched off.
        CounterOf(kRow5).count = CounterOf(kRow4).count;
        afterCleaning(LE15(b, 48) * 50);
        showRow6("Assist Roller:");
    } else if (g.IsJorvaGroup()) {
        afterCleaning(LE15(b, 48) * 50);
    } else if (g.IsRtosGeneration() && GetModelTableValue2(0) != 0 && !g.IsPersonalScannerA() &&
               !g.IsPersonalScannerB()) {
        // This counter is already in sheets, unlike the words above that count in fifties.
        afterCleaning(BE28(b, 424));
    }
}

// Turns the settings into sheet limits: roller cycles count in ten thousands and the cleaning term
// in thousands, so a cycle of 25 becomes 250000 sheets. Cycles D, C, B and A belong to rows 2, 3,
// 4 and 5 in that order. Row 6 gets no limit, as its highlight comes from a bit in the image.
void CPelandraInfo::CacheLimits() {
    CDevSetCtrl& c = TheDevSetCtrl();
    CounterOf(kRow2).limit = static_cast<uint32_t>(c.GetRollerCycleD()) * 10000u;
    CounterOf(kRow3).limit = static_cast<uint32_t>(c.GetRollerCycleC()) * 10000u;
    CounterOf(kRow4).limit = static_cast<uint32_t>(c.GetRollerCycleB()) * 10000u;
    CounterOf(kRow5).limit = static_cast<uint32_t>(c.GetRollerCycleA()) * 10000u;
    CounterOf(kRow1).limit = static_cast<uint32_t>(c.GetCleaningTerm()) * 1000u;
}

// Gives 0 for a plain field, 1 for a due one and 2 for one within the last five percent. It needs
// the counts, limits and texts of a finished fill.
int CPelandraInfo::HighlightOf(int row) {
    const RztDeviceGroup g;
    // The plain test knows no early stage: it gives 0 until the limit is reached and then 1.
    auto reached = [this](int r) { return CounterOf(r).count >= CounterOf(r).limit ? 1 : 0; };
    auto percent = [this](int r) { return CounterLimitCheck(CounterOf(r).count, CounterOf(r).limit); };
    const bool wide95 = g.IsEntryGroup() || g.IsTamorGroup() || g.IsVemor() || g.IsGalet() || g.IsDulvaZGroup() ||
                        g.IsHesko() || g.IsKemlo();
    switch (row) {
    // The condition groups as (wide95 or personal scanner) before the question mark, so either one
    // selects the 95 percent test.
    case kRow2: return wide95 || g.IsPersonalScannerSeries() ? percent(kRow2) : reached(kRow2);
    case kRow3: return wide95 || g.IsPersonalScannerCtoF() ? percent(kRow3) : reached(kRow3);
    case kRow4: return Vemor() ? percent(kRow4) : reached(kRow4);
    // On the Vemor this row only mirrors the count of row 4, which is highlighted there already.
    case kRow5: return Vemor() ? 0 : reached(kRow5);
    case kRow1: return reached(kRow1);
    case kRow6: {
        const uint8_t b181 = DevSetImage::Data()[181];
        // No count is compared here: the scanner's own flag in byte 181 decides, bit 4 on the
        // Vemor and bit 5 on the Xantu group.
        return (Vemor() && (b181 & 0x10)) || (g.IsXantuGroup() && (b181 & 0x20)) ? 1 : 0;
    }
    case kRow7:
    case kRow8: {
        // The empty test is needed because an empty text converts to 0, which would look like
        // used-up ink.
        if (!(g.IsVemor() || (row == kRow7 && g.IsTamorGroup())) || m_edit[row]->text().isEmpty()) return 0;
        uint8_t vpd[100];
        if (!ReadVpd(vpd)) return 0;
        const int byte = row == kRow8 ? 92 : (g.IsVemor() ? 93 : 92);
        // The unit must be fitted and the shown level at most 32 percent: "32" is highlighted,
        // "33" is not.
        return vpd[byte] >= 32 && m_edit[row]->text().toInt() < 33 ? 1 : 0;
    }
    default: return 0;
    }
}

// Can be called again after any change. For the ink rows it may send a request to the scanner, so
// it is not free of device traffic.
void CPelandraInfo::UpdateHighlights() {
    for (int r = kRow1; r <= kRow8; ++r) {
        const int h = HighlightOf(r);
        // 1 paints the field gold and 2 a paler yellow; the empty sheet takes an earlier colour
        // away again.
        m_edit[r]->setStyleSheet(h == 1   ? "QLineEdit { background: rgb(255, 215, 0); }"
                                 : h == 2 ? "QLineEdit { background: rgb(236, 242, 85); }"
                                          : "");
    }
}

// Resets a counter in the shared image and on screen. The scanner gets the change only when OnOK
// stores the image, and OnCancel drops it, whereas the driver's maintenance value in the registry
// is reset at once.
void CPelandraInfo::OnClear(int row) {
    const RztDeviceGroup g;
    CDevSetCtrl& c = TheDevSetCtrl();
    uint8_t* image = DevSetImage::Data();
    const bool entryNames = g.IsEntryGroup() || g.IsTamorGroup() || OlderPrefixes() || g.IsDulvaZGroup() ||
                            SettingPageNamed({model::Galet, model::Dulva, model::Corvin, model::Dranel, model::Elvik,
                                   model::Lusad, model::Mirun});
    switch (row) {
    case kRow1: {
        const std::initializer_list<std::pair<int, uint8_t>> marks = {{48, 0xFF}, {49, 0x7F}};
        // Bit 7 of byte 49 is kept because it is not part of the 15-bit count, and the mask 0x7F
        // above leaves it out of the marked bits too.
        auto clear48 = [&] { image[48] = 0, image[49] &= 0x80; };
        if (XantuRasko()) clear48(), MarkBytes(DevSetPath::kGenerationA1, marks);
        else if (Vemor()) clear48(), MarkBytes(DevSetPath::kGenerationB, marks);
        else if (g.IsJorvaGroup()) clear48(), MarkBytes(DevSetPath::kLayoutB, marks);
        else if (g.IsRtosGeneration()) {
            // The first byte keeps its bit 7 here as well, in line with its 0x7F mask.
            image[424] &= 0x80, Zero(image, 425, 427);
            MarkBytes(DevSetPath::kLayoutC, {{424, 0x7F}, {425, 0xFF}, {426, 0xFF}, {427, 0xFF}});
        }
        break;
    }
    case kRow2:
        // The comma ties the clear and its mark into one branch, so bytes are marked only where
        // they were cleared. The offsets follow the row 2 chain in ShowCounters.
        if (DulvaLine(g) || g.IsHesko()) Zero(image, 124, 125), MarkBytes(DevSetPath::kLayoutA, {{124, 0xFF}, {125, 0xFF}});
        else if (OlderPrefixes()) Zero(image, 124, 125);
        else if (g.IsJorvaGroup()) Zero(image, 62, 63), MarkBytes(DevSetPath::kLayoutB, {{62, 0xFF}, {63, 0xFF}});
        else if (SettingPageNamed({model::Bexon, model::Trivo}) || Vemor() || XantuRasko()) Zero(image, 62, 63);
        else if (g.IsKemlo()) Zero(image, 0, 3);
        else if (g.IsPersonalScannerA() || g.IsPersonalScannerB()) Zero(image, 400, 407);
        else if (g.IsPersonalScannerCtoF()) image[61] = 0, Zero(image, 124, 125);
        else if (g.IsRtosGeneration())
            Zero(image, 400, 403), MarkBytes(DevSetPath::kLayoutC, {{400, 0xFF}, {401, 0xFF}, {402, 0xFF}, {403, 0xFF}});
        // The name and the starting value of the driver's entry depend on the model: "Pad"
        // restarts at 100000, "BrakeRoller" at 570000 for Xantu, Rasko and Vemor and at 250000 for
        // the others.
        if (entryNames)
            ResetMaintenanceValue("Pad", 100000);
        else if (SettingPageNamed({model::Bexon, model::Trivo, model::Vemor, model::Rasko, model::Xantu}) || g.IsJorvaGroup())
            ResetMaintenanceValue("BrakeRoller", SettingPageNamed({model::Xantu, model::Rasko, model::Vemor}) ? 570000 : 250000);
        break;
    case kRow3:
        // The empty branch for personal scanner A is there to end the chain. ShowCounters switches
        // row 3 off for it and reads its row 2 from bytes 404 to 407, which the last branch would
        // wipe if the scanner matched that group too.
        if (DulvaLine(g) || g.IsHesko()) Zero(image, 60, 61), MarkBytes(DevSetPath::kLayoutA, {{60, 0xFF}, {61, 0xFF}});
        else if (g.IsKemlo()) Zero(image, 84, 87);
        else if (g.IsPersonalScannerA()) {
        } else if (g.IsPersonalScannerCtoF()) image[48] = image[49] = image[60] = 0;
        else if (OlderPrefixes() || SettingPageNamed({model::Bexon, model::Trivo}) || XantuRasko() || Vemor()) Zero(image, 60, 61);
        else if (g.IsJorvaGroup()) Zero(image, 60, 61), MarkBytes(DevSetPath::kLayoutB, {{60, 0xFF}, {61, 0xFF}});
        else if (g.IsRtosGeneration())
            Zero(image, 404, 407), MarkBytes(DevSetPath::kLayoutC, {{404, 0xFF}, {405, 0xFF}, {406, 0xFF}, {407, 0xFF}});
        // "Pick" restarts at 250000 for Trivo and Bexon, at 570000 for Xantu, Rasko and Vemor and
        // at 200000 for the rest.
        if (entryNames || g.IsJorvaGroup() || SettingPageNamed({model::Bexon, model::Trivo, model::Xantu, model::Rasko, model::Vemor, model::VemorLower}))
            ResetMaintenanceValue("Pick", SettingPageNamed({model::Trivo, model::Bexon})                                ? 250000
                                          : SettingPageNamed({model::Xantu, model::Rasko, model::Vemor, model::VemorLower}) ? 570000
                                                                                                                 : 200000);
        break;
    case kRow4:
    case kRow5:
        // Row 4 is the word at 70 and row 5 the word at 64, as ShowCounters reads them. Both share
        // the driver's "Pad" entry.
        if (XantuRasko() || Vemor()) {
            row == kRow4 ? Zero(image, 70, 71) : Zero(image, 64, 65);
            ResetMaintenanceValue("Pad", 100000);
        }
        break;
    case kRow7:
        // Flag 1 goes with the ink unit of VPD byte 92 and flag 2 with that of byte 93, not with
        // the row number. As the Vemor shows byte 93 in row 7, its flags are crossed against the
        // other models.
        if (Vemor()) c.m_bClearInkLife2 = 1;
        else if (Departmental(g)) c.m_bClearInkLife1 = 1;
        break;
    case kRow8:
        if (XantuRasko()) c.m_bClearInkLife2 = 1;
        else if (Vemor()) c.m_bClearInkLife1 = 1;
        break;
    // A row without a clear action leaves before the settings are marked as modified.
    default: return;
    }
    c.MarkModified();
    // A renewed ink supply starts at 100 percent, a renewed roller at 0 sheets.
    m_edit[row]->setText(row >= kRow7 ? "100" : "0");
    if (row <= kRow6) CounterOf(row).count = 0;
    // Last, because it reads both the count and the text that were just reset.
    UpdateHighlights();
}

// The null tests let it run even when a group or button has not been built.
void CPelandraInfo::HideScalingAndPowerSaving() {
    if (m_scalingGroup) m_scalingGroup->hide();
    for (QRadioButton* r : m_scalingRadio)
        if (r) r->hide();
    if (m_powerSavingGroup) m_powerSavingGroup->hide();
}

// A mode outside 0 to 2 selects no button. While none is selected, SaveScalingMode writes the
// number back as it was read.
void CPelandraInfo::ShowScalingMode() {
    for (int i = 0; i < 3; ++i)
        if (m_scalingRadio[i]) m_scalingRadio[i]->setChecked(i == m_scalingMode);
}

void CPelandraInfo::SaveScalingMode() {
    const std::string ini = DriverIniPath();
    ICurrentDeviceInfo* c = SettingPageCurrent();
    // Writes nothing unless the INI path is known and the current scanner is a legacy model, so
    // other models never get a "ScalingMode" entry.
    if (ini.empty() || !c || !c->HasDevice() || !CurrentLegacyModel()) return;
    for (int i = 0; i < 3; ++i)
        if (m_scalingRadio[i] && m_scalingRadio[i]->isChecked()) m_scalingMode = i;
    char value[16];
    std::snprintf(value, sizeof value, "%d", static_cast<int>(m_scalingMode));
    plat::WritePrivateProfileString(CurrentProductName().c_str(), "ScalingMode", value, ini.c_str());
}

int CPelandraInfo::OnDevSetMessage(unsigned message, int wParam) {
    // Both reload messages act alike, and only with a wParam of 1; the counters and their pending
    // clears are not touched.
    if ((message == WM_DEVSET_RELOAD || message == WM_DEVSET_RELOAD_ALT) && wParam == 1) RefreshPowerSettings();
    return 0;
}

void CPelandraInfo::OnOK() {
    // Runs before the store, so the scaling mode is in the INI file even when the scanner then
    // refuses the image.
    SaveScalingMode();
    StorePowerOff();
    PowerSavingOnOK();
    const int result = TheDevSetCtrl().Store(1);
    // An image the scanner did not take stays the page's source, so a
    // later fill shows the unwritten clears instead of reading them away.
    if (result == -1 || result == -2) throw panelappException(result);
    const RztDeviceGroup g;
    ICurrentDeviceInfo* c = SettingPageCurrent();
    // The power saving time is sent separately, after a successful store and only if the slider
    // was drawn. Scanners in KQV form, the Vemor and the Kemlo are left out.
    if (m_sliderDrawn && c && c->HasDevice() && !c->IsBehindKqv() && !Vemor() && !g.IsKemlo())
        WritePowerSaving(c->GetScannerHandle(), m_powerMinutes);
    m_sliderDrawn = false;
    // Makes the next fill read the scanner afresh, so the page shows what was really stored.
    DevSetImageLength = 0;
}

// Discards pending clears by declaring the image empty; nothing is written to the scanner, and the
// next fill reads it again.
void CPelandraInfo::OnCancel() { DevSetImageLength = 0; }
