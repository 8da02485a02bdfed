// The magnification dialog (154, device type 8) and the offset dialog
// (205, device types 13-17, 19, 20): they edit the read start, the
// magnifications and the offsets in the Device Set page's copy of the
// setting bytes and write the changed block back with setting write and
// commit.
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/DialogParts.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/CustomControls.h"
#include "panel/shellext/builds/BuildPages.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace shellext {
namespace geometry_dialogs {

using namespace dialogparts;

DeviceType Type() { return ThePageSet().deviceType; }
bool TypeIn(std::initializer_list<DeviceType> types) {
    for (DeviceType t : types)
        if (t == Type() && !DroppedFromMasterLists(t)) return true;
    return false;
}
bool NibbleLayoutType() { return TypeIn({13, 14, 16, 19, 20}); }
// The Kemlo build's type 20: the offsets live in the 128-byte vendor block.
bool VendorBlockType() { return ThePages().deviceSet == DeviceSetVariant::kKemlo && Type() == 20; }
int Be16Of(const BYTE* b, int at) { return (b[at] << 8) | b[at + 1]; }
// (position - base) / 12 in whole steps, the difference as a signed 16-bit value.
int32_t StepsFromBase(const BYTE* b, int at, int baseAt) {
    const auto difference = static_cast<int16_t>(static_cast<uint16_t>(Be16Of(b, at) - Be16Of(b, baseAt)));
    return difference / 12;
}

QString Format(const char* format, double v) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return QString::fromLatin1(text);
}

// Models whose description begins (7 characters) with one of these have a
// flatbed; the Resma model's description begins with the last.
const char* const kFlatbedModelNames[] = {"Yorbel 6050", "Tesmar 4010"};
const char* const kResmaModelName = "Resma 3010";
bool SameFirstSeven(const std::string& description, const char* name) {
    return std::strncmp(description.c_str(), name, 7) == 0;
}

// The magnification dialog's state: the working copy of the block.
struct CPelandra {
    virtual ~CPelandra() = default;
    QDialog* dialog = nullptr;
    BYTE block[96] = {};
};
CPelandra g_pelandra;

QSlider* Slider(int id) { return Ctl<QSlider>(g_pelandra.dialog, id); }

void ShowMagnificationValues() {
    QDialog* d = g_pelandra.dialog;
    const BYTE* b = g_pelandra.block;
    const int a = DecodeSignMagnitude(b[10], 0x40, 0x3F);
    SetText(d, 1064, Format("%2.1f", a / 10.0));
    Slider(1063)->setValue(a);
    SetText(d, 3024, Format("%2.1f%%", DecodeSignMagnitude(b[30], 0x40, 0x3F) / 10.0));
    const int r = DecodeSignMagnitude(b[3], 0x80, 0x7F) - DecodeSignMagnitude(b[11], 0x80, 0x7F);
    Slider(1065)->setValue(r);
    SetText(d, 1066, QString::number(r));
    SetText(d, 1069, Format("%2.1f mm", r * 2.54 / 30));
    if (!FlatbedFlag) return;
    const int f = DecodeSignMagnitude(b[20], 0x40, 0x3F) - DecodeSignMagnitude(b[29], 0x40, 0x3F);
    Slider(1067)->setValue(f);
    SetText(d, 1070, Format("%2.1f", f / 10.0));
    Ctl<QCheckBox>(d, 1071)->setChecked(b[24] & 0x40);
    Ctl<QCheckBox>(d, 1072)->setChecked(b[24] & 0x80);
}

void CollectOffsetSettings() {
    QDialog* d = g_pelandra.dialog;
    BYTE* b = g_pelandra.block;
    b[10] = EncodeSignMagnitude(Slider(1063)->value(), 0x40, 0x3F);
    b[3] = EncodeSignMagnitude(DecodeSignMagnitude(b[11], 0x80, 0x7F) + Slider(1065)->value(), 0x80, 0x7F);
    if (!FlatbedFlag) return;
    const int base = DecodeSignMagnitude(b[29], 0x40, 0x0F);
    b[20] = EncodeSignMagnitude(base + Slider(1067)->value(), 0x40, 0x0F);
    b[24] = static_cast<BYTE>((b[24] & 0x3F) | (Ctl<QCheckBox>(d, 1071)->isChecked() ? 0x40 : 0) |
                              (Ctl<QCheckBox>(d, 1072)->isChecked() ? 0x80 : 0));
}

int WriteSettingBlock() {
    CollectOffsetSettings();
    BYTE data[98];
    data[0] = 0;
    data[1] = 0x60;
    std::memcpy(data + 2, g_pelandra.block, 96);
    if (!RunDiagnosticCommand(DeviceRecord(), kDiagEepromWrite, data, sizeof data)) return 0;
    return RunDiagnosticCommand(DeviceRecord(), kDiagEepromCommit, nullptr, 0);
}

void OnMagnificationOk() {
    QDialog& d = *g_pelandra.dialog;
    const int guard = GuardEepromWrite(d);
    if (guard < 0) return d.done(plat::IDCANCEL);
    if (guard == 0) return;
    if (WriteSettingBlock()) std::memcpy(DeviceSetData().image.bytes, g_pelandra.block, 96);
    else ShowDeviceUnavailableMessage(Handle(d));
}

void BuildMagnificationDialog(QDialog* d, QGridLayout* grid) {
    Builder top(d, grid);
    Builder adf = top.Group(0, "Auto Document Feeder (ADF)", 0, 0, 3);
    adf.Label(0, "&Vertical magnification Adjustment:", 0, 0, 2);
    adf.Label(3028, "recommended", 0, 2);
    adf.Label(3024, "", 0, 3);
    adf.Label(2522, "-6.3%", 1, 0);
    adf.Slider(1063, 1, 1, 2);
    adf.Label(3026, "6.3%", 1, 3);
    adf.Label(3027, "(-6.3% to 6.3%)", 2, 0, 2);
    adf.Edit(1064, 2, 2);
    adf.Label(0, "%", 2, 3);
    adf.Label(1032, "&Read start position:", 3, 0, 2);
    adf.Label(1033, "-63", 4, 0);
    adf.Slider(1065, 4, 1, 2);
    adf.Label(1034, "63", 4, 3);
    adf.Label(1035, "(-63Lines to 63Lines)", 5, 0, 2);
    adf.Edit(1066, 5, 2);
    adf.Label(1036, "Lines", 5, 3);
    adf.Edit(1069, 6, 2);
    Builder fb = top.Group(0, "Flatbed (FB)", 1, 0, 3);
    fb.Label(1037, "Vertical &magnification Adjustment:", 0, 0, 2);
    fb.Label(3029, "-1.5%", 1, 0);
    fb.Slider(1067, 1, 1, 2);
    fb.Label(3030, "1.5%", 1, 3);
    fb.Label(3031, "(-1.5% to 1.5%)", 2, 0, 2);
    fb.Edit(1070, 2, 2);
    fb.Label(1038, "%", 2, 3);
    fb.Check(1071, "Enable eliminating a dark area on the &top of the image.", 3, 0, 4);
    fb.Check(1072, "Enable eliminating a dark area on the &left side of the image.", 4, 0, 4);
    auto* ok = top.Button(3, "OK", 2, 1);
    auto* cancel = top.Button(2, "Cancel", 2, 2);
    cancel->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, d, [] { OnMagnificationOk(); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(plat::IDCANCEL); });
}

void InitMagnificationDialog(QDialog* d) {
    Slider(1063)->setRange(-63, 63);
    Slider(1065)->setRange(-63, 63);
    Slider(1067)->setRange(-15, 15);
    const std::string description = DeviceDescription();
    FlatbedFlag = 1;
    ResmaFlag = 0;
    if (!SameFirstSeven(description, kFlatbedModelNames[0]) && !SameFirstSeven(description, kFlatbedModelNames[1])) {
        FlatbedFlag = 0;
        SetEnabled(d, {1067, 1070, 1071, 1072, 1037, 3029, 3030, 3031, 1038}, false);
    }
    if (SameFirstSeven(description, kResmaModelName)) ResmaFlag = 1;
    std::memcpy(g_pelandra.block, DeviceSetData().image.bytes, 96);
    ShowMagnificationValues();
    QObject::connect(Slider(1063), &QSlider::valueChanged, d,
                     [d](int v) { SetText(d, 1064, Format("%2.1f", v / 10.0)); });
    QObject::connect(Slider(1065), &QSlider::valueChanged, d, [d](int v) {
        SetText(d, 1066, QString::number(v));
        SetText(d, 1069, Format("%2.1f mm", v * 2.54 / 30));
    });
    QObject::connect(Slider(1067), &QSlider::valueChanged, d,
                     [d](int v) { SetText(d, 1070, Format("%2.1f", v / 10.0)); });
}

// The offset dialog's state.
struct CDevSetDetailDlg {
    virtual ~CDevSetDetailDlg() = default;
    int32_t offsetUnit = 0;  // 0 none yet, 1 flatbed, 2 ADF(front), 4 ADF(back)
    int32_t flatbedMain = 0, flatbedSub = 0;
    int32_t frontMain = 0, frontSub = 0, frontBottom = 0;
    int32_t backMain = 0, backSub = 0, backBottom = 0;
    CSpinEdit main, sub, bottom;
    int32_t* shownMain = nullptr;
    int32_t* shownSub = nullptr;
    int32_t* shownBottom = nullptr;
    int32_t magnificationUnit = 0;  // 1 flatbed, 2 ADF
    double flatbedMagnification = 0, adfMagnification = 0, editedMagnification = 0;
    double* shownMagnification = nullptr;
    QDialog* dialog = nullptr;
    bool bottomRow = false;
    bool layout = false;  // the device type has offset bytes
    bool vendorKept = false;  // the offsets were taken from the page's vendor block and ended with OK
};
CDevSetDetailDlg& Detail() {
    static CDevSetDetailDlg state;
    return state;
}

struct OffsetRange {
    int lower, upper;
};
OffsetRange RangeOfType() {
    if (NibbleLayoutType() || VendorBlockType()) return {-4, 4};
    if (Type() == 15) return {-2, 3};
    return {-127, 127};
}

int SelectedData(int comboId) {
    auto* c = Ctl<QComboBox>(Detail().dialog, comboId);
    return c && c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
}

int LoadOffsetValues() {
    CDevSetDetailDlg& s = Detail();
    int changed = 0;
    auto keep = [&changed](int32_t* field, const CSpinEdit& spin) {
        if (!field) return;
        if (*field != spin.GetValue()) changed = 1;
        *field = spin.GetValue();
    };
    if (s.offsetUnit != 0 && s.shownMain && s.shownSub) {
        keep(s.shownMain, s.main);
        keep(s.shownSub, s.sub);
        if (ResmaFlag) keep(s.shownBottom, s.bottom);
    }
    s.offsetUnit = SelectedData(3002);
    if (s.offsetUnit == 2) {
        s.shownMain = &s.frontMain, s.shownSub = &s.frontSub, s.shownBottom = ResmaFlag ? &s.frontBottom : nullptr;
    } else if (s.offsetUnit == 4) {
        s.shownMain = &s.backMain, s.shownSub = &s.backSub, s.shownBottom = ResmaFlag ? &s.backBottom : nullptr;
    } else {
        s.shownMain = &s.flatbedMain, s.shownSub = &s.flatbedSub, s.shownBottom = nullptr;
    }
    const OffsetRange range = RangeOfType();
    s.main.SetRange(*s.shownMain, range.upper, range.lower, 1);
    s.sub.SetRange(*s.shownSub, range.upper, range.lower, 1);
    if (s.shownBottom) s.bottom.SetRange(*s.shownBottom, range.upper, range.lower, 1);
    s.main.ReadValue();
    s.sub.ReadValue();
    if (s.shownBottom) s.bottom.ReadValue();
    return changed;
}

void InitOffsetControls() {
    CDevSetDetailDlg& s = Detail();
    QDialog* d = s.dialog;
    s.offsetUnit = 0;
    s.shownMain = s.shownSub = s.shownBottom = nullptr;
    s.flatbedMain = s.flatbedSub = s.frontMain = s.frontSub = s.frontBottom = 0;
    s.backMain = s.backSub = s.backBottom = 0;
    const BYTE* img = DeviceSetData().image.bytes;
    bool flatbedEntry = false, singleAdf = false;
    s.bottomRow = false;
    s.layout = true;
    if (VendorBlockType()) {
        s.flatbedMain = StepsFromBase(img, 18, 78);
        s.flatbedSub = StepsFromBase(img, 16, 76);
        s.frontMain = -StepsFromBase(img, 22, 82);
        s.frontSub = StepsFromBase(img, 20, 80);
        s.vendorKept = false;
        flatbedEntry = true;
        singleAdf = true;
    } else if (NibbleLayoutType()) {
        s.flatbedMain = NibbleLow(img[55]), s.flatbedSub = NibbleHigh(img[55]);
        s.frontMain = NibbleLow(img[53]), s.frontSub = NibbleHigh(img[53]);
        s.backMain = NibbleLow(img[54]), s.backSub = NibbleHigh(img[54]);
        if (ResmaFlag && !FlatbedFlag) {
            s.frontBottom = NibbleLow(img[55]), s.backBottom = NibbleHigh(img[55]);
            s.flatbedMain = s.flatbedSub = 0;
        }
        flatbedEntry = FlatbedFlag != 0;
        singleAdf = SingleSideFlag != 0;
        s.bottomRow = !FlatbedFlag && ResmaFlag && !SingleSideFlag;
        SetText(d, 1047, "x0.5mm");
        SetText(d, 3007, "x0.5mm");
    } else if (Type() == 15) {
        s.flatbedMain = NibbleLow(img[222]), s.flatbedSub = NibbleHigh(img[222]);
        s.frontMain = NibbleLow(img[220]), s.frontSub = NibbleHigh(img[220]);
        s.backMain = NibbleLow(img[221]), s.backSub = NibbleHigh(img[221]);
        flatbedEntry = FlatbedFlag != 0;
        SetText(d, 1047, "x0.5mm");
        SetText(d, 3007, "x0.5mm");
    } else {
        // Types without an offset layout show zero offsets of one ADF unit
        // that cannot be changed.
        singleAdf = true;
        s.layout = false;
    }
    const OffsetRange range = RangeOfType();
    s.main.Attach(d, 1030, 0, range.upper, range.lower, 1, 2003);
    s.sub.Attach(d, 1031, 0, range.upper, range.lower, 1, 1001);
    s.bottom.Attach(d, 1032, 0, range.upper, range.lower, 1, 1002);
    auto* units = Ctl<QComboBox>(d, 3002);
    units->clear();
    if (flatbedEntry) units->addItem(ModuleString(1503), 1);
    if (singleAdf) {
        units->addItem(ModuleString(1500), 2);
    } else {
        units->addItem(ModuleString(1501), 2);
        units->addItem(ModuleString(1502), 4);
    }
    SetEnabled(d, {1032, 1002, 1052, 1053, 1054}, s.bottomRow);
    if (!s.layout) SetEnabled(d, {1030, 2003, 1031, 1001}, false);
    units->setCurrentIndex(0);
    LoadOffsetValues();
}

void InitMagnificationControls() {
    CDevSetDetailDlg& s = Detail();
    QDialog* d = s.dialog;
    if (s.shownMagnification && s.editedMagnification != *s.shownMagnification)
        *s.shownMagnification = s.editedMagnification;
    s.magnificationUnit = SelectedData(3003);
    s.shownMagnification = s.magnificationUnit == 2 ? &s.adfMagnification : &s.flatbedMagnification;
    s.editedMagnification = *s.shownMagnification;
    auto* slider = Ctl<QSlider>(d, 1063);
    slider->blockSignals(true);
    if (Type() == 15) {
        slider->setRange(-63, 63);
        SetText(d, 2522, "-6.3%"), SetText(d, 3026, "6.3%"), SetText(d, 3027, "(-6.3 -- 6.3%)");
    } else {
        slider->setRange(-31, 31);
        SetText(d, 2522, "-3.1%"), SetText(d, 3026, "3.1%"), SetText(d, 3027, "(-3.1 -- 3.1%)");
    }
    slider->setValue(static_cast<int>(std::lround(s.editedMagnification * 10)));
    slider->blockSignals(false);
    SetText(d, 1064, Format("%2.1f", s.editedMagnification));
}

void LoadMagnificationValues() {
    CDevSetDetailDlg& s = Detail();
    QDialog* d = s.dialog;
    const BYTE* img = DeviceSetData().image.bytes;
    s.shownMagnification = nullptr;
    s.flatbedMagnification = s.adfMagnification = s.editedMagnification = 0;
    if (VendorBlockType()) {
        // The vendor block has no magnification: the group is not shown.
        SetVisible(d, {1050, 1051, 3003, 2522, 3026, 3027, 1063, 1064, 1055}, false);
        return;
    }
    if (NibbleLayoutType()) {
        s.adfMagnification = DecodeSignMagnitude(img[56], 0x80, 0x1F) / 10.0;
        if (FlatbedFlag) s.flatbedMagnification = DecodeSignMagnitude(img[57], 0x80, 0x1F) / 10.0;
    } else if (Type() == 15) {
        s.adfMagnification = DecodeSignMagnitude(img[218], 0x80, 0x3F) / 10.0;
        s.flatbedMagnification = DecodeSignMagnitude(img[219], 0x80, 0x3F) / 10.0;
    } else {
        SetEnabled(d, {1051, 3003, 2522, 3026, 3027, 1063, 1064, 1055}, false);
        return;
    }
    auto* units = Ctl<QComboBox>(d, 3003);
    units->clear();
    if (FlatbedFlag) units->addItem(ModuleString(1503), 1);
    units->addItem(ModuleString(1500), 2);
    units->setCurrentIndex(0);
    InitMagnificationControls();
}

// 3002 when an offset of any unit lies outside the type's range (all main
// and sub offsets are then reset to 0), else 0.
int UpdateOffsetValues() {
    CDevSetDetailDlg& s = Detail();
    LoadOffsetValues();
    const OffsetRange range = RangeOfType();
    int32_t* six[] = {&s.flatbedMain, &s.flatbedSub, &s.frontMain, &s.frontSub, &s.backMain, &s.backSub};
    bool outside = false;
    for (int32_t* v : six) outside = outside || *v < range.lower || *v > range.upper;
    if (!outside) return 0;
    for (int32_t* v : six) *v = 0;
    s.main.SetRange(0, range.upper, range.lower, 1);
    s.sub.SetRange(0, range.upper, range.lower, 1);
    return 3002;
}

// Tenths of a percent, truncated toward zero (the values are whole tenths).
int Tenths(double percent) { return static_cast<int>(percent * 10 + (percent < 0 ? -1e-6 : 1e-6)); }

int ApplyMagnificationSettings() {
    CDevSetDetailDlg& s = Detail();
    if (VendorBlockType()) {
        // The block is changed in place, also when the write then fails.
        s.vendorKept = true;
        BYTE* block = DeviceSetData().image.bytes;
        BuildVendorWriteBlock(DeviceRecord(), block);
        return WriteVendorBlock(DeviceRecord(), block, DeviceSetData().padCounter);
    }
    BYTE area[kSettingImageSize];
    std::memcpy(area, DeviceSetData().image.bytes, sizeof area);
    DWORD n = 0;
    if (NibbleLayoutType()) {
        n = 64;
        area[53] = EncodeNibblePair(s.frontMain, s.frontSub);
        area[54] = EncodeNibblePair(s.backMain, s.backSub);
        area[55] = ResmaFlag && !FlatbedFlag ? EncodeNibblePair(s.frontBottom, s.backBottom)
                                             : EncodeNibblePair(s.flatbedMain, s.flatbedSub);
        area[56] = EncodeSignMagnitude(Tenths(s.adfMagnification), 0x80, 0x7F);
        if (FlatbedFlag) area[57] = EncodeSignMagnitude(Tenths(s.flatbedMagnification), 0x80, 0x7F);
    } else if (Type() == 15) {
        n = 255;
        area[218] = EncodeSignMagnitude(Tenths(s.adfMagnification), 0x80, 0x7F);
        area[219] = EncodeSignMagnitude(Tenths(s.flatbedMagnification), 0x80, 0x7F);
        area[220] = EncodeNibblePair(s.frontMain, s.frontSub);
        area[221] = EncodeNibblePair(s.backMain, s.backSub);
        area[222] = EncodeNibblePair(s.flatbedMain, s.flatbedSub);
    } else {
        return 0;
    }
    BYTE data[2 + 255];
    data[0] = 0;
    data[1] = static_cast<BYTE>(n);
    std::memcpy(data + 2, area, n);
    if (!RunDiagnosticCommand(DeviceRecord(), kDiagEepromWrite, data, n + 2)) return 0;
    const int commit = RunDiagnosticCommand(DeviceRecord(), kDiagEepromCommit, nullptr, 0);
    std::memcpy(DeviceSetData().image.bytes, area, n);
    return commit;
}

void OnOffsetOk() {
    CDevSetDetailDlg& s = Detail();
    QDialog& d = *s.dialog;
    if (UpdateOffsetValues()) return;
    if (!s.layout) return d.done(plat::IDCANCEL);  // nothing this type could write
    if (s.shownMagnification && s.editedMagnification != *s.shownMagnification)
        *s.shownMagnification = s.editedMagnification;
    WriteAndEnd(d, ApplyMagnificationSettings);
}

void BuildOffsetDialog(QDialog* d, QGridLayout* grid) {
    Builder top(d, grid);
    Builder off = top.Group(1044, "Offset Setting:", 0, 0, 3);
    off.Label(1045, "&Unit:", 0, 0);
    off.Combo(3002, 0, 1);
    off.Label(1046, "&Main:", 1, 0);
    off.Edit(1030, 1, 1);
    off.Spin(2003, 1, 2);
    off.Label(3007, "x0.5mm", 1, 3);
    off.Label(1048, "&Sub:", 2, 0);
    off.Edit(1031, 2, 1);
    off.Spin(1001, 2, 2);
    off.Label(1047, "x0.5mm", 2, 3);
    off.Label(1052, "&Bottom:", 3, 0);
    off.Edit(1032, 3, 1);
    off.Spin(1002, 3, 2);
    off.Label(1053, "x0.5mm", 3, 3);
    for (int id : {1071, 1072}) {
        auto* c = top.Check(id, id == 1071 ? "Enable eliminating a dark area on the &top of the image."
                                           : "Enable eliminating a dark area on the &left side of the image.",
                            id == 1071 ? 1 : 2, 0, 3);
        c->setVisible(false);
        c->setEnabled(false);
    }
    Builder mag = top.Group(1050, "Vertical magnification Adjustment", 3, 0, 3);
    mag.Label(1051, "U&nit:", 0, 0);
    mag.Combo(3003, 0, 1);
    mag.Label(3028, "recommended", 0, 2)->setVisible(false);
    mag.Label(3024, "", 0, 3)->setVisible(false);
    mag.Label(2522, "-3.1%", 1, 0);
    mag.Slider(1063, 1, 1, 2);
    mag.Label(3026, "3.1%", 1, 3);
    mag.Label(3027, "(-3.1% to 3.1%)", 2, 0, 2);
    mag.Edit(1064, 2, 2);
    mag.Label(1055, "%", 2, 3);
    auto* ok = top.Button(1, "OK", 4, 1);
    auto* cancel = top.Button(2, "Cancel", 4, 2);
    cancel->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, d, [] { OnOffsetOk(); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(plat::IDCANCEL); });
}

}  // namespace geometry_dialogs

bool KeptVendorBlockOffsets(int32_t* flatbedSub, int32_t* flatbedMain, int32_t* adfSub, int32_t* adfMain) {
    const geometry_dialogs::CDevSetDetailDlg& s = geometry_dialogs::Detail();
    if (!s.vendorKept) return false;
    *flatbedSub = s.flatbedSub;
    *flatbedMain = s.flatbedMain;
    *adfSub = s.frontSub;
    *adfMain = s.frontMain;
    return true;
}

void ForgetVendorBlockOffsets() { geometry_dialogs::Detail().vendorKept = false; }

INT_PTR ShowMagnificationDialog(plat::HINSTANCE__*, plat::HWND parent, UINT templateId) {
    using namespace geometry_dialogs;
    return RunSettingDialog(parent, templateId, "Detail", g_pelandra.dialog, [](QDialog* d, QGridLayout* grid) {
        BuildMagnificationDialog(d, grid);
        InitMagnificationDialog(d);
    });
}

INT_PTR ShowOffsetDialog(plat::HINSTANCE__*, plat::HWND parent, UINT templateId) {
    using namespace geometry_dialogs;
    CDevSetDetailDlg& s = Detail();
    return RunSettingDialog(
        parent, templateId, "Offset", s.dialog,
        [&s](QDialog* d, QGridLayout* grid) {
            BuildOffsetDialog(d, grid);
            InitOffsetControls();
            LoadMagnificationValues();
            s.main.SetNotify([](int) { LoadOffsetValues(); });
            s.sub.SetNotify([](int) { LoadOffsetValues(); });
            s.bottom.SetNotify([](int) { LoadOffsetValues(); });
            QObject::connect(Ctl<QComboBox>(d, 3002), &QComboBox::currentIndexChanged, d,
                             [](int) { LoadOffsetValues(); });
            QObject::connect(Ctl<QComboBox>(d, 3003), &QComboBox::currentIndexChanged, d,
                             [](int) { InitMagnificationControls(); });
            QObject::connect(Ctl<QSlider>(d, 1063), &QSlider::valueChanged, d, [](int v) {
                Detail().editedMagnification = v / 10.0;
                InitMagnificationControls();
            });
        },
        // The spin edits forget the dialog's controls with it.
        [&s] { s.main.SetNotify(nullptr), s.sub.SetNotify(nullptr), s.bottom.SetNotify(nullptr); });
}

}  // namespace shellext
