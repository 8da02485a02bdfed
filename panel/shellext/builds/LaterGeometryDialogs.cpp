// The "Detail" (154) and "Offset" (205) dialogs of the later builds: the
// magnifications, the read start and the read offsets per unit, edited in
// the Device Set context's setting image and written back with setting
// write and commit, each in the form of the build the module runs as.
#include "panel/shellext/builds/LaterGeometryDialogs.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DialogParts.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "panel/shellext/builds/LaterDeviceSettings.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace shellext {
namespace later_geometry {

using namespace dialogparts;
using later::DeviceSetContext;

DeviceSetContext& GeoCtx() { return later::TheDeviceSetContext(); }
BYTE* Image() { return GeoCtx().settingImage.bytes; }
DeviceType GeoType() { return ThePageSet().deviceType; }
bool GeoTypeIs(std::initializer_list<DeviceType> types) {
    for (DeviceType t : types)
        if (t == GeoType()) return true;
    return false;
}
LaterFamily GeoFamily() { return TheLaterBuild() ? TheLaterBuild()->family : LaterFamily::kQuarn; }
bool IsBuild(const char* name) { return TheBuild().name && std::strcmp(TheBuild().name, name) == 0; }
bool Quarn() { return IsBuild("quarnpanel"); }
bool Pirno() { return IsBuild("pirnopanel"); }
bool Resma() { return IsBuild("resmapanel"); }
bool Rasko() { return IsBuild("raskopanel"); }
bool Sotek() { return IsBuild("sotekpanel"); }
bool TrivoOrJorva() { return IsBuild("trivopanel") || IsBuild("jorvapanel"); }
bool Ulmar() { return IsBuild("ulmarpanel"); }
bool ThreeSpin() { return Quarn() || Pirno() || Resma(); }

QString GeoFormat(const char* format, double v) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return QString::fromLatin1(text);
}

// SM5 / SM6 / SM7 and the 6-bit form of b[218], b[219].
int Sm(BYTE b, BYTE signBit, BYTE magnitude) { return DecodeSignMagnitude(b, signBit, magnitude); }
BYTE ToSm(int v, BYTE signBit, BYTE magnitude) {
    return static_cast<BYTE>(v < 0 ? ((-v) & magnitude) | signBit : v & magnitude);
}
// A magnification in percent as tenths, truncated toward zero.
int TenthsOf(double percent) { return static_cast<int>(percent * 10 + (percent < 0 ? -1e-6 : 1e-6)); }
BYTE M8(double percent) {
    const int t = TenthsOf(percent);
    return static_cast<BYTE>(t < 0 ? ((-t) & 0x7F) | 0x80 : t & 0x7F);
}
// split5: bits 0-3 the magnitude's low bits, bit 4 the sign, bit 5 bit 4 of the magnitude.
int FromSplit5(BYTE b) {
    const int m = (b & 0x0F) | (((b >> 5) & 1) << 4);
    return (b & 0x10) ? -m : m;
}
BYTE ToSplit5(double percent) {
    const int t = TenthsOf(percent);
    const int m = (t < 0 ? -t : t) & 0x1F;
    return static_cast<BYTE>((m & 0x0F) | (t < 0 ? 0x10 : 0) | (((m >> 4) & 1) << 5));
}

// ---- Detail dialog ----

struct DetailDialogState {
    QDialog* dialog = nullptr;
    BYTE block[96] = {};
};
DetailDialogState g_detail;

// Models whose product name begins (seven characters) with one of these
// have a flatbed; the Resma model's name begins with the last.
const char* const kDetailFlatbedPrefixes[] = {"Yorbel ", "Tesmar "};
const char kDetailResmaPrefix[] = "Resma 3";

QSlider* DetailSlider(int id) { return Ctl<QSlider>(g_detail.dialog, id); }
bool NibbleTypes() { return Ulmar() && GeoTypeIs({13, 14}); }

void LoadDetailValues() {
    QDialog* d = g_detail.dialog;
    const BYTE* b = g_detail.block;
    if (GeoType() == 8) {
        const int a = Sm(b[10], 0x40, 0x3F);
        SetText(d, 1064, GeoFormat("%2.1f", a / 10.0));
        DetailSlider(1063)->setValue(a);
        SetText(d, 3024, GeoFormat("%2.1f%%", Sm(b[30], 0x40, 0x3F) / 10.0));
        const int r = Sm(b[3], 0x80, 0x7F) - Sm(b[11], 0x80, 0x7F);
        SetText(d, 1066, QString::number(r));
        DetailSlider(1065)->setValue(r);
        SetText(d, 1069, GeoFormat("%2.1f mm", r * 2.54 / 30));
    } else if (NibbleTypes()) {
        const int a = Sm(b[56], 0x80, 0x1F);
        SetText(d, 1064, GeoFormat("%2.1f", a / 10.0));
        DetailSlider(1063)->setValue(a);
        SetText(d, 2522, "-3.1%"), SetText(d, 3026, "3.1%"), SetText(d, 3027, "(-3.1 -- 3.1%)");
    }
    if (!later::HasFlatbed) return;
    if (GeoType() == 8) {
        const int f = Sm(b[20], 0x40, 0x3F) - Sm(b[29], 0x40, 0x3F);
        SetText(d, 1070, GeoFormat("%2.1f", f / 10.0));
        DetailSlider(1067)->setValue(f);
        Ctl<QCheckBox>(d, 1071)->setChecked(b[24] & 0x40);
        Ctl<QCheckBox>(d, 1072)->setChecked(b[24] & 0x80);
    } else if (NibbleTypes()) {
        const int f = Sm(b[57], 0x80, 0x1F);
        SetText(d, 1070, GeoFormat("%2.1f", f / 10.0));
        DetailSlider(1067)->setValue(f);
        SetText(d, 3029, "-3.1%"), SetText(d, 3030, "3.1%"), SetText(d, 3031, "(-3.1 -- 3.1%)");
        Ctl<QCheckBox>(d, 1071)->setChecked(b[37] & 0x02);
        Ctl<QCheckBox>(d, 1072)->setChecked(b[37] & 0x01);
    }
}

void CollectMagnificationSettings() {
    QDialog* d = g_detail.dialog;
    BYTE* b = g_detail.block;
    const bool top = Ctl<QCheckBox>(d, 1071)->isChecked(), left = Ctl<QCheckBox>(d, 1072)->isChecked();
    if (GeoType() == 8) {
        b[10] = ToSm(DetailSlider(1063)->value(), 0x40, 0x3F);
        b[3] = ToSm(Sm(b[11], 0x80, 0x7F) + DetailSlider(1065)->value(), 0x80, 0x7F);
        if (later::HasFlatbed) {
            b[20] = ToSm(Sm(b[29], 0x40, 0x0F) + DetailSlider(1067)->value(), 0x40, 0x0F);
            b[24] = static_cast<BYTE>((b[24] & 0x3F) | (top ? 0x40 : 0) | (left ? 0x80 : 0));
        }
    } else if (NibbleTypes()) {
        b[56] = ToSm(DetailSlider(1063)->value(), 0x80, 0x1F);
        if (later::HasFlatbed) {
            b[57] = ToSm(DetailSlider(1067)->value(), 0x80, 0x1F);
            b[37] = static_cast<BYTE>((b[37] & 0xFC) | (top ? 0x02 : 0) | (left ? 0x01 : 0));
        }
    }
}

int WriteDetailBlock() {
    CollectMagnificationSettings();
    BYTE data[98];
    data[0] = 0;
    data[1] = 96;
    std::memcpy(data + 2, g_detail.block, 96);
    if (!later::RunDiagnosticCommand(&GeoCtx(), kDiagEepromWrite, data, sizeof data)) return 0;
    return later::RunDiagnosticCommand(&GeoCtx(), kDiagEepromCommit, nullptr, 0);
}

void OnDetailOk() {
    QDialog& d = *g_detail.dialog;
    const int guard = GuardEepromWrite(d);
    if (guard < 0) return d.done(0);
    if (guard == 0) return;
    if (!WriteDetailBlock()) return ShowDeviceUnavailableMessage(Handle(d));
    std::memcpy(Image(), g_detail.block, 96);
    if (Ulmar()) d.done(plat::IDOK);
}

void BuildDetailDialog(QDialog* d, QGridLayout* grid) {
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
    QObject::connect(ok, &QPushButton::clicked, d, [] { OnDetailOk(); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(0); });
}

void InitDetailDialog(QDialog* d) {
    const bool nibble = NibbleTypes();
    DetailSlider(1063)->setRange(nibble ? -31 : -63, nibble ? 31 : 63);
    DetailSlider(1067)->setRange(nibble ? -31 : -15, nibble ? 31 : 15);
    DetailSlider(1065)->setRange(-63, 63);
    // Tick marks: every 3 (the nibble types' magnifications every 2).
    for (int id : {1063, 1065, 1067}) {
        DetailSlider(id)->setTickPosition(QSlider::TicksBelow);
        DetailSlider(id)->setTickInterval(nibble && id != 1065 ? 2 : 3);
    }
    const std::string product = DeviceDescription();
    later::HasFlatbed = 1;
    if (Pirno() || Resma()) later::IsResmaModel = 0;
    bool flatbed = false;
    for (const char* prefix : kDetailFlatbedPrefixes) flatbed = flatbed || product.compare(0, 7, prefix) == 0;
    if (!flatbed) {
        later::HasFlatbed = 0;
        SetEnabled(d, {1067, 1070, 1071, 1072, 1037, 3029, 3030, 3031, 1038}, false);
    }
    if ((Pirno() || Resma()) && product.compare(0, 7, kDetailResmaPrefix) == 0) later::IsResmaModel = 1;
    if (nibble) SetEnabled(d, {1065, 1066, 1032, 1033, 1034, 1035, 1036, 3028}, false);
    std::memcpy(g_detail.block, Image(), 96);
    LoadDetailValues();
    QObject::connect(DetailSlider(1063), &QSlider::valueChanged, d,
                     [d](int v) { SetText(d, 1064, GeoFormat("%2.1f", v / 10.0)); });
    QObject::connect(DetailSlider(1067), &QSlider::valueChanged, d,
                     [d](int v) { SetText(d, 1070, GeoFormat("%2.1f", v / 10.0)); });
    QObject::connect(DetailSlider(1065), &QSlider::valueChanged, d, [d](int v) {
        SetText(d, 1066, QString::number(v));
        SetText(d, 1069, GeoFormat("%2.1f mm", v * 2.54 / 30));
    });
}

// ---- Offset dialog ----

struct OffsetDialogState {
    int32_t offsetUnit = 0;
    int32_t fbMain = 0, fbSub = 0;
    int32_t frontMain = 0, frontSub = 0, frontBottom = 0;
    int32_t backMain = 0, backSub = 0, backBottom = 0;
    CSpinEdit mainSpin, subSpin, bottomSpin;
    int32_t* mainSlot = nullptr;
    int32_t* subSlot = nullptr;
    int32_t* bottomSlot = nullptr;
    int32_t magUnit = 0;
    double fbMagnification = 0, adfMagnification = 0, shownMagnification = 0;
    double* magSlot = nullptr;
    QDialog* dialog = nullptr;
    bool bottomShown = false;
};
OffsetDialogState& Off() {
    static OffsetDialogState* state = new OffsetDialogState();  // lives as long as the module
    return *state;
}

struct OffsetRangeLater {
    int lower, upper;
};
// The build's ranges for the device type: main and sub.
OffsetRangeLater MainRange() {
    const DeviceType t = GeoType();
    if (t == 15) return {-2, 3};
    if ((Quarn() || Pirno()) && t == 17) return {-3, 3};
    if ((Quarn() || Pirno()) && t == 18) return {-4, 6};
    if (Rasko() && t == 16) return {-4, 6};
    return {-4, 4};
}
OffsetRangeLater SubRange() {
    if (GeoType() == 15 && (Rasko() || Sotek() || TrivoOrJorva())) return {-5, 5};
    return MainRange();
}

int ComboData(int id) {
    auto* c = Ctl<QComboBox>(Off().dialog, id);
    return c && c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
}

// The types whose offsets are b[53]-b[55] (and the ADF magnification b[56]).
bool LowBlockType() {
    if (Rasko() && GeoType() == 16) return false;
    return GeoTypeIs({13, 14, 16});
}
bool HighBlockType() { return GeoType() == 15 || (Rasko() && GeoType() == 16); }
bool BottomOffsets() { return ThreeSpin() && LowBlockType() && later::IsResmaModel && !later::HasFlatbed; }

int LoadOffsetValuesLater() {
    OffsetDialogState& s = Off();
    int changed = 0;
    auto keep = [&changed](int32_t* slot, CSpinEdit& spin) {
        spin.ReadValue();
        if (*slot != spin.GetValue()) changed = 1;
        *slot = spin.GetValue();
    };
    if (s.offsetUnit != 0 && s.mainSlot && s.subSlot) {
        keep(s.mainSlot, s.mainSpin);
        keep(s.subSlot, s.subSpin);
        if (ThreeSpin() && later::IsResmaModel && s.bottomShown && s.bottomSlot) keep(s.bottomSlot, s.bottomSpin);
    }
    s.offsetUnit = ComboData(3002);
    const bool resma = later::IsResmaModel != 0;
    if (s.offsetUnit == 2) {
        s.mainSlot = &s.frontMain, s.subSlot = &s.frontSub, s.bottomSlot = resma ? &s.frontBottom : nullptr;
    } else if (s.offsetUnit == 4) {
        s.mainSlot = &s.backMain, s.subSlot = &s.backSub, s.bottomSlot = resma ? &s.backBottom : nullptr;
    } else {
        s.mainSlot = &s.fbMain, s.subSlot = &s.fbSub, s.bottomSlot = nullptr;
    }
    const OffsetRangeLater m = MainRange(), sub = SubRange();
    s.mainSpin.SetRange(*s.mainSlot, m.upper, m.lower, 1);
    s.subSpin.SetRange(*s.subSlot, sub.upper, sub.lower, 1);
    if (ThreeSpin() && s.bottomShown && s.bottomSlot) s.bottomSpin.SetRange(*s.bottomSlot, 4, -4, 1);
    return changed;
}

void InitOffsetControlsLater() {
    OffsetDialogState& s = Off();
    QDialog* d = s.dialog;
    s.offsetUnit = 0;
    s.mainSlot = s.subSlot = s.bottomSlot = nullptr;
    s.fbMain = s.fbSub = s.frontMain = s.frontSub = s.frontBottom = s.backMain = s.backSub = s.backBottom = 0;
    const BYTE* b = Image();
    const DeviceType t = GeoType();
    const bool flatbed = later::HasFlatbed != 0, single = later::IsSingleAdfUnitModel != 0;
    bool unitF = false, unitA = false, unitA2 = false;
    s.bottomShown = false;
    auto pairs = [&](int fb, int front, int back) {
        s.fbMain = NibbleLow(b[fb]), s.fbSub = NibbleHigh(b[fb]);
        s.frontMain = NibbleLow(b[front]), s.frontSub = NibbleHigh(b[front]);
        s.backMain = NibbleLow(b[back]), s.backSub = NibbleHigh(b[back]);
    };
    const bool sixteenAsLow = ThreeSpin() && GeoTypeIs({16, 18});
    if (GeoTypeIs({13, 14}) || sixteenAsLow) {
        pairs(55, 53, 54);
        if (BottomOffsets()) {
            s.frontBottom = NibbleLow(b[55]), s.backBottom = NibbleHigh(b[55]);
            s.fbMain = s.fbSub = 0;
        }
        if (ThreeSpin()) {
            if (flatbed) unitF = true, (single ? unitA : unitA2) = true;
            else if (later::IsResmaModel) (single ? unitA : unitA2) = true, s.bottomShown = !single;
            else (single ? unitA : unitA2) = true;
        } else if (Sotek() || TrivoOrJorva() || Rasko()) {
            if (flatbed) unitF = unitA2 = true;
            else (single ? unitA : unitA2) = true;
        }
    } else if (HighBlockType()) {
        pairs(222, 220, 221);
        if (Rasko() && t == 16) {
            unitA2 = true;
        } else if (Sotek()) {
            if (flatbed) unitF = true, (single ? unitA : unitA2) = true;
            else (single ? unitA : unitA2) = true;
        } else {
            unitF = flatbed;
            unitA2 = true;
        }
    } else if ((Quarn() || Pirno()) && t == 17) {
        s.fbMain = NibbleLow(b[55]), s.fbSub = NibbleHigh(b[55]);
        unitF = true;
    }
    if (unitF || unitA || unitA2) {
        SetText(d, 1047, "x0.5mm");
        SetText(d, 3007, "x0.5mm");
    }
    const OffsetRangeLater m = MainRange(), sub = SubRange();
    s.mainSpin.Attach(d, 1030, 0, m.upper, m.lower, 1, 2003);
    s.subSpin.Attach(d, 1031, 0, sub.upper, sub.lower, 1, 1001);
    if (ThreeSpin() && s.bottomShown) s.bottomSpin.Attach(d, 1032, 0, 4, -4, 1, 1002);
    auto* units = Ctl<QComboBox>(d, 3002);
    units->blockSignals(true);
    units->clear();
    if (unitF) units->addItem(ModuleString(1503), 1);
    if (unitA) units->addItem(ModuleString(1500), 2);
    if (unitA2) {
        units->addItem(ModuleString(1501), 2);
        units->addItem(ModuleString(1502), 4);
    }
    units->setCurrentIndex(0);
    units->blockSignals(false);
    if (ThreeSpin()) SetEnabled(d, {1032, 1002, 1052, 1053}, s.bottomShown);
    LoadOffsetValuesLater();
}

// The magnification trackbar's range and labels for the build and type.
bool WideMagnification() {
    const DeviceType t = GeoType();
    if (Rasko()) return t == 15 || t == 16;
    if (IsBuild("trivopanel")) return t == 15;
    if (Sotek() || IsBuild("jorvapanel")) return false;
    return t == 15;
}

int SwitchMagnificationUnitLater() {
    OffsetDialogState& s = Off();
    QDialog* d = s.dialog;
    int changed = 0;
    if (s.magUnit != 0 && s.magSlot && s.shownMagnification != *s.magSlot) {
        *s.magSlot = s.shownMagnification;
        changed = 1;
    }
    s.magUnit = ComboData(3003);
    s.magSlot = s.magUnit == 2 ? &s.adfMagnification : &s.fbMagnification;
    s.shownMagnification = *s.magSlot;
    auto* slider = Ctl<QSlider>(d, 1063);
    slider->blockSignals(true);
    if (WideMagnification()) {
        slider->setRange(-63, 63);
        SetText(d, 2522, "-6.3%"), SetText(d, 3026, "6.3%"), SetText(d, 3027, "(-6.3 -- 6.3%)");
    } else {
        slider->setRange(-31, 31);
        SetText(d, 2522, "-3.1%"), SetText(d, 3026, "3.1%"), SetText(d, 3027, "(-3.1 -- 3.1%)");
    }
    slider->setTickInterval(3);
    slider->setValue(TenthsOf(s.shownMagnification));
    slider->blockSignals(false);
    SetText(d, 1064, GeoFormat("%2.1f", s.shownMagnification));
    return changed;
}

void LoadMagnificationValuesLater() {
    OffsetDialogState& s = Off();
    QDialog* d = s.dialog;
    const BYTE* b = Image();
    const DeviceType t = GeoType();
    s.magUnit = 0;
    s.magSlot = nullptr;
    bool flatbedUnit = false, adfUnit = false;
    auto high = [&](bool withFlatbed) {
        s.adfMagnification = Sm(b[218], 0x80, 0x3F) / 10.0;
        s.fbMagnification = Sm(b[219], 0x80, 0x3F) / 10.0;
        flatbedUnit = withFlatbed && later::HasFlatbed;
        adfUnit = true;
    };
    if (ThreeSpin() && GeoTypeIs({13, 14, 16})) {
        s.adfMagnification = Sm(b[56], 0x80, 0x1F) / 10.0;
        adfUnit = true;
    } else if (ThreeSpin() && t == 15) {
        high(true);
    } else if (Quarn() && t == 17) {
        s.fbMagnification = Sm(b[57], 0x80, 0x1F) / 10.0;
        flatbedUnit = true;
    } else if ((Quarn() || Pirno()) && t == 18) {
        s.adfMagnification = FromSplit5(b[10]) / 10.0;
        s.fbMagnification = FromSplit5(b[11]) / 10.0;
        flatbedUnit = adfUnit = true;
    } else if (Rasko() && t == 15) {
        high(true);
    } else if (Rasko() && t == 16) {
        s.adfMagnification = Sm(b[218], 0x80, 0x3F) / 10.0;
        adfUnit = true;
    } else if ((Sotek() || TrivoOrJorva()) && t == 15) {
        high(true);
    } else {
        SetEnabled(d, {1051, 3003, 2522, 3026, 3027, 1063, 1064, 1055}, false);
        return;
    }
    auto* units = Ctl<QComboBox>(d, 3003);
    units->blockSignals(true);
    units->clear();
    if (flatbedUnit) units->addItem(ModuleString(1503), 1);
    if (adfUnit) units->addItem(ModuleString(1500), 2);
    units->setCurrentIndex(0);
    units->blockSignals(false);
    SwitchMagnificationUnitLater();
}

int UpdateOffsetValuesLater() {
    OffsetDialogState& s = Off();
    LoadOffsetValuesLater();
    const OffsetRangeLater m = MainRange(), sub = SubRange();
    const int32_t mains[] = {s.fbMain, s.frontMain, s.backMain};
    const int32_t subs[] = {s.fbSub, s.frontSub, s.backSub};
    bool outside = false;
    for (int32_t v : mains) outside = outside || v < m.lower || v > m.upper;
    for (int32_t v : subs) outside = outside || v < sub.lower || v > sub.upper;
    if (!outside) return 0;
    s.fbMain = s.fbSub = s.frontMain = s.frontSub = s.backMain = s.backSub = 0;
    return 3002;
}

int WriteOffsetSettingsLater() {
    OffsetDialogState& s = Off();
    const size_t size = later::SettingImageSize();
    BYTE data[2 + 512] = {};
    BYTE* area = data + 2;
    std::memcpy(area, Image(), size);
    const DeviceType t = GeoType();
    DWORD count = 0;
    if (HighBlockType()) {
        count = 255;
        area[218] = M8(s.adfMagnification);
        if (!(Rasko() && t == 16)) area[219] = M8(s.fbMagnification);
        area[220] = EncodeNibblePair(s.frontMain, s.frontSub);
        area[221] = EncodeNibblePair(s.backMain, s.backSub);
        area[222] = EncodeNibblePair(s.fbMain, s.fbSub);
    } else if ((Quarn() || Pirno()) && t == 17) {
        count = 58;
        area[55] = EncodeNibblePair(s.fbMain, s.fbSub);
        if (Quarn()) area[57] = M8(s.fbMagnification);
    } else if ((Quarn() || Pirno()) && t == 18) {
        count = 56;
        area[53] = EncodeNibblePair(s.frontMain, s.frontSub);
        area[54] = EncodeNibblePair(s.backMain, s.backSub);
        area[55] = EncodeNibblePair(s.fbMain, s.fbSub);
        area[10] = ToSplit5(s.adfMagnification);
        area[11] = ToSplit5(s.fbMagnification);
    } else if (GeoTypeIs({13, 14, 16})) {
        area[53] = EncodeNibblePair(s.frontMain, s.frontSub);
        area[54] = EncodeNibblePair(s.backMain, s.backSub);
        area[55] = BottomOffsets() ? EncodeNibblePair(s.frontBottom, s.backBottom)
                                   : EncodeNibblePair(s.fbMain, s.fbSub);
        if (Quarn() || Pirno()) {
            count = 58;
            area[56] = M8(s.adfMagnification);
        } else if (Resma()) {
            count = 57;
            area[56] = M8(s.adfMagnification);
        } else if (GeoTypeIs({13, 14})) {
            count = 56;
        }
    }
    if (count == 0) return 0;  // no block of this type
    data[0] = 0;
    data[1] = static_cast<BYTE>(count);
    DeviceSetContext& c = GeoCtx();
    if (!later::RunDiagnosticCommand(&c, kDiagEepromWrite, data, count + 2)) return 0;
    const int commit = later::RunDiagnosticCommand(&c, kDiagEepromCommit, nullptr, 0);
    std::memcpy(Image(), area, count);  // also when the commit failed
    return commit;
}

void OnOffsetOkLater() {
    QDialog& d = *Off().dialog;
    if (UpdateOffsetValuesLater()) return;
    if (IsScannerHeldByDriver()) return ShowDeviceUnavailableMessage(Handle(d));
    if (ConfirmEepromWrite(Handle(d)) != plat::IDOK) return d.done(0);
    if (!CheckDeviceOnline(GeoCtx().record, Handle(d))) return;
    if (WriteOffsetSettingsLater()) return d.done(plat::IDOK);
    ShowDeviceUnavailableMessage(Handle(d));
}

void BuildOffsetDialogLater(QDialog* d, QGridLayout* grid) {
    Builder top(d, grid);
    Builder off = top.Group(1044, "Offset Setting:", 0, 0, 3);
    off.Label(1045, "&Unit:", 0, 0);
    off.Combo(3002, 0, 1);
    off.Label(1046, "&Main:", 1, 0);
    off.Edit(1030, 1, 1, false);
    off.Spin(2003, 1, 2);
    off.Label(3007, "x0.5mm", 1, 3);
    off.Label(1048, "&Sub:", 2, 0);
    off.Edit(1031, 2, 1, false);
    off.Spin(1001, 2, 2);
    off.Label(1047, "x0.5mm", 2, 3);
    if (Resma()) {
        off.Label(1052, "&Bottom:", 3, 0);
        off.Edit(1032, 3, 1, false);
        off.Spin(1002, 3, 2);
        off.Label(1053, "x0.5mm", 3, 3);
    }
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
    QObject::connect(ok, &QPushButton::clicked, d, [] { OnOffsetOkLater(); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d] { d->done(0); });
}

}  // namespace later_geometry

INT_PTR LaterShowMagnificationDialog(plat::HWND parent) {
    using namespace later_geometry;
    return RunSettingDialog(parent, 154, "Detail", g_detail.dialog, [](QDialog* d, QGridLayout* grid) {
        BuildDetailDialog(d, grid);
        InitDetailDialog(d);
    });
}

INT_PTR LaterShowOffsetDialog(plat::HWND parent) {
    using namespace later_geometry;
    OffsetDialogState& s = Off();
    return RunSettingDialog(
        parent, 205, "Offset", s.dialog,
        [&s](QDialog* d, QGridLayout* grid) {
            BuildOffsetDialogLater(d, grid);
            InitOffsetControlsLater();
            LoadMagnificationValuesLater();
            s.mainSpin.SetNotify([](int) { LoadOffsetValuesLater(); });
            s.subSpin.SetNotify([](int) { LoadOffsetValuesLater(); });
            s.bottomSpin.SetNotify([](int) { LoadOffsetValuesLater(); });
            QObject::connect(Ctl<QComboBox>(d, 3002), &QComboBox::currentIndexChanged, d,
                             [](int) { LoadOffsetValuesLater(); });
            QObject::connect(Ctl<QComboBox>(d, 3003), &QComboBox::currentIndexChanged, d,
                             [](int) { SwitchMagnificationUnitLater(); });
            QObject::connect(Ctl<QSlider>(d, 1063), &QSlider::valueChanged, d, [](int v) {
                Off().shownMagnification = v / 10.0;
                SwitchMagnificationUnitLater();
            });
        },
        [&s] { s.mainSpin.SetNotify(nullptr), s.subSpin.SetNotify(nullptr), s.bottomSpin.SetNotify(nullptr); });
}

}  // namespace shellext
