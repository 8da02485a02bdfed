// The parts the magnification and offset dialogs of every build share.
#include "panel/shellext/GeometryDialogParts.h"

#include "panel/shellext/DialogParts.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/SettingDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cstdio>

namespace shellext {
namespace geometry_parts {

using dialogparts::Builder;
using dialogparts::Ctl;
using dialogparts::SetText;

// The format must take exactly one double. The text is cut at 31 characters.
QString FormatValue(const char* format, double v) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return QString::fromLatin1(text);
}

// Gives whole tenths and drops further decimals: 3.17 becomes 31. The cast truncates toward zero,
// so a product that floating point leaves just below a whole tenth would lose one. The tiny push
// away from zero prevents that, and -3.1 becomes -31.
int TenthsOf(double percent) { return static_cast<int>(percent * 10 + (percent < 0 ? -1e-6 : 1e-6)); }

// A case-sensitive prefix test. The space belongs to the seven characters, so a longer word that
// starts alike does not match, and an empty or shorter description gives false.
bool FlatbedModelName(const std::string& description) {
    return description.compare(0, 7, "Yorbel ") == 0 || description.compare(0, 7, "Tesmar ") == 0;
}
bool ResmaModelName(const std::string& description) { return description.compare(0, 7, "Resma 3") == 0; }

// The connecting, showing and collecting functions below find these controls again by id, so an id
// changed here must change there too. Cancel ends the dialog with cancelCode; OK only calls onOk,
// which decides whether the dialog ends.
void BuildMagnificationDialog(QDialog* d, QGridLayout* grid, void (*onOk)(), int cancelCode) {
    Builder top(d, grid);
    Builder adf = top.Group(0, "Auto Document Feeder (ADF)", 0, 0, 3);
    // The order of these calls matters: a label with a mnemonic becomes the buddy of the next
    // control that takes the focus, here slider 1063.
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
    // Enter pressed in a control that does not use it cancels, so a write needs a deliberate OK.
    cancel->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, d, [onOk] { onOk(); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d, cancelCode] { d->done(cancelCode); });
}

// Call this after the controls are built, since the sliders are looked up here without a check.
// With the dialog as context object the connections end with it.
void ConnectMagnificationSliders(QDialog* d) {
    QObject::connect(Ctl<QSlider>(d, 1063), &QSlider::valueChanged, d,
                     [d](int v) { SetText(d, 1064, FormatValue("%2.1f", v / 10.0)); });
    QObject::connect(Ctl<QSlider>(d, 1065), &QSlider::valueChanged, d, [d](int v) {
        SetText(d, 1066, QString::number(v));
        // 30 lines make 2.54 mm, so 63 lines show as "5.3 mm".
        SetText(d, 1069, FormatValue("%2.1f mm", v * 2.54 / 30));
    });
    QObject::connect(Ctl<QSlider>(d, 1067), &QSlider::valueChanged, d,
                     [d](int v) { SetText(d, 1070, FormatValue("%2.1f", v / 10.0)); });
}

// The block must reach at least byte 30. Magnifications are in tenths of a percent, so a decoded
// -25 shows as "-2.5".
void ShowBlockAdfValues(QDialog* d, const BYTE* b) {
    const int a = DecodeSignMagnitude(b[10], 0x40, 0x3F);
    // The text is set directly as well, because a slider emits valueChanged only when its value
    // changes: 0 on a slider already at 0 would leave the edit empty.
    SetText(d, 1064, FormatValue("%2.1f", a / 10.0));
    Ctl<QSlider>(d, 1063)->setValue(a);
    SetText(d, 3024, FormatValue("%2.1f%%", DecodeSignMagnitude(b[30], 0x40, 0x3F) / 10.0));
    // Byte 11 is the base and byte 3 the base plus the adjustment, so the slider shows the
    // difference. With 10 in byte 11 and 25 in byte 3 it shows 15, and CollectBlockValues turns 15
    // back into 25.
    const int r = DecodeSignMagnitude(b[3], 0x80, 0x7F) - DecodeSignMagnitude(b[11], 0x80, 0x7F);
    Ctl<QSlider>(d, 1065)->setValue(r);
    SetText(d, 1066, QString::number(r));
    SetText(d, 1069, FormatValue("%2.1f mm", r * 2.54 / 30));
}

// The flatbed magnification is likewise a difference, byte 20 less its base in byte 29, in tenths
// of a percent.
void ShowBlockFlatbedValues(QDialog* d, const BYTE* b) {
    const int f = DecodeSignMagnitude(b[20], 0x40, 0x3F) - DecodeSignMagnitude(b[29], 0x40, 0x3F);
    Ctl<QSlider>(d, 1067)->setValue(f);
    SetText(d, 1070, FormatValue("%2.1f", f / 10.0));
    Ctl<QCheckBox>(d, 1071)->setChecked(b[24] & 0x40);
    Ctl<QCheckBox>(d, 1072)->setChecked(b[24] & 0x80);
}

// The block must still hold what was read from the device, because byte 11, byte 29 and the low
// bits of byte 24 enter into the result.
void CollectBlockValues(QDialog* d, BYTE* b, bool flatbed) {
    b[10] = EncodeSignMagnitude(Ctl<QSlider>(d, 1063)->value(), 0x40, 0x3F);
    b[3] = EncodeSignMagnitude(DecodeSignMagnitude(b[11], 0x80, 0x7F) + Ctl<QSlider>(d, 1065)->value(), 0x80, 0x7F);
    // Without a flatbed, bytes 20 and 24 keep their values.
    if (!flatbed) return;
    const int base = DecodeSignMagnitude(b[29], 0x40, 0x0F);
    b[20] = EncodeSignMagnitude(base + Ctl<QSlider>(d, 1067)->value(), 0x40, 0x0F);
    // Only the two top bits are replaced. With 0xC5 in the byte and just box 1071 checked, 0x05 is
    // kept and the result is 0x45.
    b[24] = static_cast<BYTE>((b[24] & 0x3F) | (Ctl<QCheckBox>(d, 1071)->isChecked() ? 0x40 : 0) |
                              (Ctl<QCheckBox>(d, 1072)->isChecked() ? 0x80 : 0));
}

void BuildOffsetDialog(QDialog* d, QGridLayout* grid, bool editableValues, bool bottomRow, void (*onOk)(),
                       int cancelCode) {
    const bool readOnly = !editableValues;
    Builder top(d, grid);
    Builder off = top.Group(1044, "Offset Setting:", 0, 0, 3);
    off.Label(1045, "&Unit:", 0, 0);
    off.Combo(3002, 0, 1);
    off.Label(1046, "&Main:", 1, 0);
    off.Edit(1030, 1, 1, readOnly);
    off.Spin(2003, 1, 2);
    off.Label(3007, "x0.5mm", 1, 3);
    off.Label(1048, "&Sub:", 2, 0);
    off.Edit(1031, 2, 1, readOnly);
    off.Spin(1001, 2, 2);
    off.Label(1047, "x0.5mm", 2, 3);
    if (bottomRow) {
        // Ids count per dialog: 1032 is the bottom edit here but a label in the magnification
        // dialog.
        off.Label(1052, "&Bottom:", 3, 0);
        off.Edit(1032, 3, 1, readOnly);
        off.Spin(1002, 3, 2);
        off.Label(1053, "x0.5mm", 3, 3);
    }
    // Both boxes exist hidden and disabled, so lookups by id find them and a caller can show them
    // later.
    for (int id : {1071, 1072}) {
        auto* c = top.Check(id, id == 1071 ? "Enable eliminating a dark area on the &top of the image."
                                           : "Enable eliminating a dark area on the &left side of the image.",
                            id == 1071 ? 1 : 2, 0, 3);
        c->setVisible(false);
        c->setEnabled(false);
    }
    Builder mag = top.Group(1050, "Vertical magnification Adjustment", 3, 0, 3);
    // The mnemonic is N because the offset group's unit label already uses U.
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
    QObject::connect(ok, &QPushButton::clicked, d, [onOk] { onOk(); });
    QObject::connect(cancel, &QPushButton::clicked, d, [d, cancelCode] { d->done(cancelCode); });
}

// The shown pointers stay null until ShowOffsetsOfUnit picks a unit. The magnification values are
// not reset.
void ClearOffsets(OffsetDialogValues& s) {
    s.offsetUnit = 0;
    s.shownMain = s.shownSub = s.shownBottom = nullptr;
    s.flatbedMain = s.flatbedSub = s.frontMain = s.frontSub = s.frontBottom = 0;
    s.backMain = s.backSub = s.backBottom = 0;
}

// The shown pointers point into s itself, so a change made through them lands in the chosen unit's
// field and s must not be moved meanwhile. The units are the item data of FillOffsetUnits: 2
// front, 4 back, anything else flatbed, which has no bottom offset.
void ShowOffsetsOfUnit(OffsetDialogValues& s, int unit, bool bottom) {
    s.offsetUnit = unit;
    if (unit == 2) {
        s.shownMain = &s.frontMain, s.shownSub = &s.frontSub, s.shownBottom = bottom ? &s.frontBottom : nullptr;
    } else if (unit == 4) {
        s.shownMain = &s.backMain, s.shownSub = &s.backSub, s.shownBottom = bottom ? &s.backBottom : nullptr;
    } else {
        s.shownMain = &s.flatbedMain, s.shownSub = &s.flatbedSub, s.shownBottom = nullptr;
    }
}

// One byte holds a pair, main in the low nibble and sub in the high one. The positions are
// parameters as they differ between blocks; the bottom offsets are not read here.
void ReadOffsetPairs(OffsetDialogValues& s, const BYTE* b, int flatbedAt, int frontAt, int backAt) {
    s.flatbedMain = NibbleLow(b[flatbedAt]), s.flatbedSub = NibbleHigh(b[flatbedAt]);
    s.frontMain = NibbleLow(b[frontAt]), s.frontSub = NibbleHigh(b[frontAt]);
    s.backMain = NibbleLow(b[backAt]), s.backSub = NibbleHigh(b[backAt]);
}

void WriteLowBlockOffsets(BYTE* area, const OffsetDialogValues& s, bool bottoms) {
    area[53] = EncodeNibblePair(s.frontMain, s.frontSub);
    area[54] = EncodeNibblePair(s.backMain, s.backSub);
    // Byte 55 has two uses: the front and back bottoms, or the flatbed pair. The caller's flag
    // decides, and the pair not chosen is not stored.
    area[55] = bottoms ? EncodeNibblePair(s.frontBottom, s.backBottom) : EncodeNibblePair(s.flatbedMain, s.flatbedSub);
}

void WriteHighBlockOffsets(BYTE* area, const OffsetDialogValues& s, bool flatbedMagnification) {
    area[218] = EncodeSignMagnitude(TenthsOf(s.adfMagnification), 0x80, 0x7F);
    // Without the flag byte 219 keeps its value.
    if (flatbedMagnification) area[219] = EncodeSignMagnitude(TenthsOf(s.flatbedMagnification), 0x80, 0x7F);
    area[220] = EncodeNibblePair(s.frontMain, s.frontSub);
    area[221] = EncodeNibblePair(s.backMain, s.backSub);
    area[222] = EncodeNibblePair(s.flatbedMain, s.flatbedSub);
}

// A single feeder and the front side of a two-sided one share the value 2, so both lead to the
// front offsets. With no flag set the list stays empty.
void FillOffsetUnits(QComboBox* units, bool flatbed, bool oneAdf, bool twoAdf) {
    // Clearing and adding items changes the current index, which would run the change handler on a
    // half-filled list. As no signal comes out, the caller has to show the first unit itself.
    units->blockSignals(true);
    units->clear();
    if (flatbed) units->addItem(ModuleString(1503), 1);
    if (oneAdf) units->addItem(ModuleString(1500), 2);
    if (twoAdf) {
        units->addItem(ModuleString(1501), 2);
        units->addItem(ModuleString(1502), 4);
    }
    units->setCurrentIndex(0);
    units->blockSignals(false);
}

// Signals are held back here for the same reason as in FillOffsetUnits.
void FillMagnificationUnits(QComboBox* units, bool flatbed, bool adf) {
    units->blockSignals(true);
    units->clear();
    if (flatbed) units->addItem(ModuleString(1503), 1);
    if (adf) units->addItem(ModuleString(1500), 2);
    units->setCurrentIndex(0);
    units->blockSignals(false);
}

// The slider counts tenths of a percent, so 31 stands for 3.1%. Narrowing the range pulls a value
// outside it to the limit and emits valueChanged: 40 becomes 31, and a connected handler takes
// that for an edit.
void ShowMagnificationRange(QDialog* d, bool wide) {
    auto* slider = Ctl<QSlider>(d, 1063);
    if (wide) {
        slider->setRange(-63, 63);
        SetText(d, 2522, "-6.3%"), SetText(d, 3026, "6.3%"), SetText(d, 3027, "(-6.3 -- 6.3%)");
    } else {
        slider->setRange(-31, 31);
        SetText(d, 2522, "-3.1%"), SetText(d, 3026, "3.1%"), SetText(d, 3027, "(-3.1 -- 3.1%)");
    }
}

// Runs modally and returns the dialog's end code. The handlers hold s by reference, so it must
// outlive the call.
int RunOffsetDialog(plat::HWND parent, UINT templateId, OffsetDialogValues& s,
                    void (*prepare)(QDialog* d, QGridLayout* grid), void (*offsetsChanged)(),
                    void (*magnificationChanged)()) {
    return dialogparts::RunSettingDialog(
        parent, templateId, "Offset", s.dialog,
        [&s, prepare, offsetsChanged, magnificationChanged](QDialog* d, QGridLayout* grid) {
            // The controls are built and filled before the handlers are attached, so the first
            // values do not count as edits.
            prepare(d, grid);
            s.main.SetNotify([offsetsChanged](int) { offsetsChanged(); });
            s.sub.SetNotify([offsetsChanged](int) { offsetsChanged(); });
            s.bottom.SetNotify([offsetsChanged](int) { offsetsChanged(); });
            QObject::connect(Ctl<QComboBox>(d, 3002), &QComboBox::currentIndexChanged, d,
                             [offsetsChanged](int) { offsetsChanged(); });
            QObject::connect(Ctl<QComboBox>(d, 3003), &QComboBox::currentIndexChanged, d,
                             [magnificationChanged](int) { magnificationChanged(); });
            QObject::connect(Ctl<QSlider>(d, 1063), &QSlider::valueChanged, d, [&s, magnificationChanged](int v) {
                // Stored before the callback runs, so that it already sees the new percentage.
                s.editedMagnification = v / 10.0;
                magnificationChanged();
            });
        },
        // The spin edits forget the dialog's controls with it.
        [&s] { s.main.SetNotify(nullptr), s.sub.SetNotify(nullptr), s.bottom.SetNotify(nullptr); });
}

}  // namespace geometry_parts
}  // namespace shellext
