// The "Detail" (154) and "Offset" (205) dialogs of the later builds: the
// magnifications, the read start and the read offsets per unit, edited in
// the Device Set context's setting image and written back with setting
// write and commit, each in the form of the build the module runs as.
#include "panel/shellext/builds/LaterGeometryDialogs.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DialogParts.h"
#include "panel/shellext/GeometryDialogParts.h"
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
#include <QSlider>

#include <cstring>
#include <initializer_list>

namespace shellext {
namespace later_geometry {

using namespace dialogparts;
using namespace geometry_parts;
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

// A magnification in percent as the 8-bit sign-magnitude tenths.
BYTE M8(double percent) { return EncodeSignMagnitude(TenthsOf(percent), 0x80, 0x7F); }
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

QSlider* DetailSlider(int id) { return Ctl<QSlider>(g_detail.dialog, id); }
bool NibbleTypes() { return Ulmar() && GeoTypeIs({13, 14}); }

void LoadDetailValues() {
    QDialog* d = g_detail.dialog;
    const BYTE* b = g_detail.block;
    if (GeoType() == 8) {
        ShowBlockAdfValues(d, b);
    } else if (NibbleTypes()) {
        const int a = DecodeSignMagnitude(b[56], 0x80, 0x1F);
        SetText(d, 1064, FormatValue("%2.1f", a / 10.0));
        DetailSlider(1063)->setValue(a);
        SetText(d, 2522, "-3.1%"), SetText(d, 3026, "3.1%"), SetText(d, 3027, "(-3.1 -- 3.1%)");
    }
    if (!later::HasFlatbed) return;
    if (GeoType() == 8) {
        ShowBlockFlatbedValues(d, b);
    } else if (NibbleTypes()) {
        const int f = DecodeSignMagnitude(b[57], 0x80, 0x1F);
        SetText(d, 1070, FormatValue("%2.1f", f / 10.0));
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
        CollectBlockValues(d, b, later::HasFlatbed != 0);
    } else if (NibbleTypes()) {
        b[56] = EncodeSignMagnitude(DetailSlider(1063)->value(), 0x80, 0x1F);
        if (later::HasFlatbed) {
            b[57] = EncodeSignMagnitude(DetailSlider(1067)->value(), 0x80, 0x1F);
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
    if (!FlatbedModelName(product)) {
        later::HasFlatbed = 0;
        SetEnabled(d, {1067, 1070, 1071, 1072, 1037, 3029, 3030, 3031, 1038}, false);
    }
    if ((Pirno() || Resma()) && ResmaModelName(product)) later::IsResmaModel = 1;
    if (nibble) SetEnabled(d, {1065, 1066, 1032, 1033, 1034, 1035, 1036, 3028}, false);
    std::memcpy(g_detail.block, Image(), 96);
    LoadDetailValues();
    ConnectMagnificationSliders(d);
}

// ---- Offset dialog ----

struct OffsetDialogState : OffsetDialogValues {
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
    if (s.offsetUnit != 0 && s.shownMain && s.shownSub) {
        keep(s.shownMain, s.main);
        keep(s.shownSub, s.sub);
        if (ThreeSpin() && later::IsResmaModel && s.bottomShown && s.shownBottom) keep(s.shownBottom, s.bottom);
    }
    ShowOffsetsOfUnit(s, ComboData(3002), later::IsResmaModel != 0);
    const OffsetRangeLater m = MainRange(), sub = SubRange();
    s.main.SetRange(*s.shownMain, m.upper, m.lower, 1);
    s.sub.SetRange(*s.shownSub, sub.upper, sub.lower, 1);
    if (ThreeSpin() && s.bottomShown && s.shownBottom) s.bottom.SetRange(*s.shownBottom, 4, -4, 1);
    return changed;
}

void InitOffsetControlsLater() {
    OffsetDialogState& s = Off();
    QDialog* d = s.dialog;
    ClearOffsets(s);
    const BYTE* b = Image();
    const DeviceType t = GeoType();
    const bool flatbed = later::HasFlatbed != 0, single = later::IsSingleAdfUnitModel != 0;
    bool unitF = false, unitA = false, unitA2 = false;
    s.bottomShown = false;
    const bool sixteenAsLow = ThreeSpin() && GeoTypeIs({16, 18});
    if (GeoTypeIs({13, 14}) || sixteenAsLow) {
        ReadOffsetPairs(s, b, 55, 53, 54);
        if (BottomOffsets()) {
            s.frontBottom = NibbleLow(b[55]), s.backBottom = NibbleHigh(b[55]);
            s.flatbedMain = s.flatbedSub = 0;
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
        ReadOffsetPairs(s, b, 222, 220, 221);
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
        s.flatbedMain = NibbleLow(b[55]), s.flatbedSub = NibbleHigh(b[55]);
        unitF = true;
    }
    if (unitF || unitA || unitA2) {
        SetText(d, 1047, "x0.5mm");
        SetText(d, 3007, "x0.5mm");
    }
    const OffsetRangeLater m = MainRange(), sub = SubRange();
    s.main.Attach(d, 1030, 0, m.upper, m.lower, 1, 2003);
    s.sub.Attach(d, 1031, 0, sub.upper, sub.lower, 1, 1001);
    if (ThreeSpin() && s.bottomShown) s.bottom.Attach(d, 1032, 0, 4, -4, 1, 1002);
    FillOffsetUnits(Ctl<QComboBox>(d, 3002), unitF, unitA, unitA2);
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
    if (s.magnificationUnit != 0 && s.shownMagnification && s.editedMagnification != *s.shownMagnification) {
        *s.shownMagnification = s.editedMagnification;
        changed = 1;
    }
    s.magnificationUnit = ComboData(3003);
    s.shownMagnification = s.magnificationUnit == 2 ? &s.adfMagnification : &s.flatbedMagnification;
    s.editedMagnification = *s.shownMagnification;
    auto* slider = Ctl<QSlider>(d, 1063);
    slider->blockSignals(true);
    ShowMagnificationRange(d, WideMagnification());
    slider->setTickInterval(3);
    slider->setValue(TenthsOf(s.editedMagnification));
    slider->blockSignals(false);
    SetText(d, 1064, FormatValue("%2.1f", s.editedMagnification));
    return changed;
}

void LoadMagnificationValuesLater() {
    OffsetDialogState& s = Off();
    QDialog* d = s.dialog;
    const BYTE* b = Image();
    const DeviceType t = GeoType();
    s.magnificationUnit = 0;
    s.shownMagnification = nullptr;
    bool flatbedUnit = false, adfUnit = false;
    auto high = [&](bool withFlatbed) {
        s.adfMagnification = DecodeSignMagnitude(b[218], 0x80, 0x3F) / 10.0;
        s.flatbedMagnification = DecodeSignMagnitude(b[219], 0x80, 0x3F) / 10.0;
        flatbedUnit = withFlatbed && later::HasFlatbed;
        adfUnit = true;
    };
    if (ThreeSpin() && GeoTypeIs({13, 14, 16})) {
        s.adfMagnification = DecodeSignMagnitude(b[56], 0x80, 0x1F) / 10.0;
        adfUnit = true;
    } else if (ThreeSpin() && t == 15) {
        high(true);
    } else if (Quarn() && t == 17) {
        s.flatbedMagnification = DecodeSignMagnitude(b[57], 0x80, 0x1F) / 10.0;
        flatbedUnit = true;
    } else if ((Quarn() || Pirno()) && t == 18) {
        s.adfMagnification = FromSplit5(b[10]) / 10.0;
        s.flatbedMagnification = FromSplit5(b[11]) / 10.0;
        flatbedUnit = adfUnit = true;
    } else if (Rasko() && t == 15) {
        high(true);
    } else if (Rasko() && t == 16) {
        s.adfMagnification = DecodeSignMagnitude(b[218], 0x80, 0x3F) / 10.0;
        adfUnit = true;
    } else if ((Sotek() || TrivoOrJorva()) && t == 15) {
        high(true);
    } else {
        SetEnabled(d, {1051, 3003, 2522, 3026, 3027, 1063, 1064, 1055}, false);
        return;
    }
    FillMagnificationUnits(Ctl<QComboBox>(d, 3003), flatbedUnit, adfUnit);
    SwitchMagnificationUnitLater();
}

int UpdateOffsetValuesLater() {
    OffsetDialogState& s = Off();
    LoadOffsetValuesLater();
    const OffsetRangeLater m = MainRange(), sub = SubRange();
    const int32_t mains[] = {s.flatbedMain, s.frontMain, s.backMain};
    const int32_t subs[] = {s.flatbedSub, s.frontSub, s.backSub};
    bool outside = false;
    for (int32_t v : mains) outside = outside || v < m.lower || v > m.upper;
    for (int32_t v : subs) outside = outside || v < sub.lower || v > sub.upper;
    if (!outside) return 0;
    s.flatbedMain = s.flatbedSub = s.frontMain = s.frontSub = s.backMain = s.backSub = 0;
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
        WriteHighBlockOffsets(area, s, !(Rasko() && t == 16));
    } else if ((Quarn() || Pirno()) && t == 17) {
        count = 58;
        area[55] = EncodeNibblePair(s.flatbedMain, s.flatbedSub);
        if (Quarn()) area[57] = M8(s.flatbedMagnification);
    } else if ((Quarn() || Pirno()) && t == 18) {
        count = 56;
        area[53] = EncodeNibblePair(s.frontMain, s.frontSub);
        area[54] = EncodeNibblePair(s.backMain, s.backSub);
        area[55] = EncodeNibblePair(s.flatbedMain, s.flatbedSub);
        area[10] = ToSplit5(s.adfMagnification);
        area[11] = ToSplit5(s.flatbedMagnification);
    } else if (GeoTypeIs({13, 14, 16})) {
        WriteLowBlockOffsets(area, s, BottomOffsets());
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

}  // namespace later_geometry

INT_PTR LaterShowMagnificationDialog(plat::HWND parent) {
    using namespace later_geometry;
    return RunSettingDialog(parent, 154, "Detail", g_detail.dialog, [](QDialog* d, QGridLayout* grid) {
        BuildMagnificationDialog(d, grid, [] { OnDetailOk(); }, 0);
        InitDetailDialog(d);
    });
}

INT_PTR LaterShowOffsetDialog(plat::HWND parent) {
    using namespace later_geometry;
    return RunOffsetDialog(
        parent, 205, Off(),
        [](QDialog* d, QGridLayout* grid) {
            BuildOffsetDialog(d, grid, true, Resma(), [] { OnOffsetOkLater(); }, 0);
            InitOffsetControlsLater();
            LoadMagnificationValuesLater();
        },
        [] { LoadOffsetValuesLater(); }, [] { SwitchMagnificationUnitLater(); });
}

}  // namespace shellext
