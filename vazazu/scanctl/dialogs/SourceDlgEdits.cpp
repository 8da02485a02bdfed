// The main dialog's value edits, scanning area and resolution.
#include "vazazu/scanctl/dialogs/SourceDlgEdits.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/PreviewPane.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlgHandlers.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/settings/SettingsPublishing.h"

#include "platform/twain/Twain.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The dialog hands out its window as an untyped handle; FindCtl needs the QWidget behind it.
QWidget* Window(CSourceDlg& dialog) { return static_cast<QWidget*>(dialog.Window()); }

// A control that is not found reads as empty text. SourceDlgEditsReadUnsigned refuses empty text,
// so the tone and resolution handlers then change nothing and the area readers answer 4001.
std::string SourceDlgEditsEditText(CSourceDlg& dialog, int id) {
    auto* edit = FindCtl<QLineEdit>(Window(dialog), id);
    return edit ? edit->text().toStdString() : std::string();
}

// Takes digits with optional blanks around them; a sign, a decimal point or an empty text gives
// false and leaves *value as it was.
bool SourceDlgEditsReadUnsigned(const std::string& text, int64_t* value) {
    const QString t = QString::fromStdString(text).trimmed();
    // Nine digits keep the number below 1,000,000,000, which leaves room in int64_t for the
    // multiplications in UnitConverter::ToSize.
    if (t.isEmpty() || t.size() > 9) return false;
    for (QChar c : t)
        if (!c.isDigit()) return false;
    *value = t.toLongLong();
    return true;
}

// ---- The tone edits ----

enum class Tone { Brightness, Contrast, Threshold };

// The model's scale runs the other way for these values.
bool Reversed(Tone tone) {
    if (tone == Tone::Threshold) return false;
    return SourceOptions().BrightnessMode != 0;
}

// The record is packed: its fields are read and written by value.
WORD ToneValue(const ImageSlotParam& r, Tone tone) {
    return tone == Tone::Brightness ? r.Brightness : tone == Tone::Contrast ? r.Contrast : r.Threshold;
}
void SetToneValue(ImageSlotParam& r, Tone tone, WORD value) {
    if (tone == Tone::Brightness) r.Brightness = value;
    else if (tone == Tone::Contrast) r.Contrast = value;
    else r.Threshold = value;
}

struct ToneControl {
    Tone tone;
    int edit, slider;
};
// ControlOf uses the enum value as the index, so the rows must stay in the order of Tone's
// enumerators.
constexpr ToneControl kTones[] = {{Tone::Brightness, kCtlBrightnessEdit, kCtlBrightness},
                                  {Tone::Contrast, kCtlContrastEdit, kCtlContrast},
                                  {Tone::Threshold, kCtlThresholdEdit, kCtlThreshold}};

const ToneControl& ControlOf(Tone tone) { return kTones[static_cast<int>(tone)]; }

// Converts between the model's scale and the scale the user sees. On a reversed scale 156 becomes
// 100 and 100 becomes 156 again, so the same subtraction serves for reading an edit and for
// showing a record.
WORD Shown(WORD stored, Tone tone) { return Reversed(tone) ? static_cast<WORD>(256 - stored) : stored; }

void MoveSlider(CSourceDlg& dialog, Tone tone, WORD stored) {
    // A stored value outside 1-255 leaves the slider where it stands. Within that range the
    // reversed value also lies in 1-255.
    if (stored < 1 || stored > 255) return;
    auto* slider = FindCtl<QSlider>(Window(dialog), ControlOf(tone).slider);
    if (!slider) return;
    // With signals blocked, setValue does not run the slider's own change handler while an edit is
    // being processed. The earlier state is restored instead of a plain unblock, so a block set by
    // a caller stays in force.
    const bool was = slider->blockSignals(true);
    slider->setValue(Shown(stored, tone));
    slider->blockSignals(was);
}

// The values of brightness and threshold go into the per-colour copies too
// for colour scans, the carrier-sheet modes and the models whose colour
// selection asks for it.
bool TakesPerColourCopies() {
    const WORD mode = WorkingParam.ImageComposition;
    const DWORD select = dlgmodel::ColourSelectWord();
    // Modes 5-7, a carrier-sheet mode and select bit 0x8 are each enough alone. Modes 2 and 8
    // qualify when select bit 0x10 is clear.
    return (mode >= 5 && mode <= 7) || !IsNoCarrierSheetMode() ||
           ((select & 0x10) == 0 && (mode == 2 || mode == 8)) || (select & 0x8) != 0;
}

// The carrier-sheet modes that keep a backup of the working record take the
// change into it.
void ExchangeCarrierBackup() {
    // The option bit 0x100000 is a condition for carrier-sheet mode 1 alone; a nonzero mode 3
    // state is enough by itself.
    if ((IsCarrierSheetMode1(WorkingParam) && (dlgmodel::OptionWord() & 0x100000) != 0) ||
        GetCarrierSheetMode3State() != 0)
        ExchangeSlotBackup(CarrierSheetView);
}

// Unreadable text, such as an edit emptied while typing, ends quietly: no message, no record
// change and no refresh. Otherwise the record is written first, because the slider, the backup and
// the change hub all follow from the new value.
int ToneEdit(CSourceDlg& dialog, Tone tone) {
    int64_t value = 0;
    if (!SourceDlgEditsReadUnsigned(SourceDlgEditsEditText(dialog, ControlOf(tone).edit), &value)) return 0;
    // On a reversed scale a typed 100 is stored as 156; on a straight one it is stored as 100.
    const WORD stored = static_cast<WORD>(Reversed(tone) ? 256 - value : value);
    SetToneValue(WorkingParam, tone, stored);
    if (tone == Tone::Brightness && TakesPerColourCopies()) {
        // The record keeps per-colour copies of brightness only.
        ImageSlotParamEx& x = WorkingParamEx;
        x.BrightnessRed = x.BrightnessGreen = x.BrightnessBlue = stored;
    }
    // Takes the stored value, not the typed one, since MoveSlider turns it back to the user's
    // scale itself.
    MoveSlider(dialog, tone, stored);
    ExchangeCarrierBackup();
    return dialog.OnSettingChanged(0);
}

// ---- The scanning area ----

struct AreaAxis {
    bool horizontal;
    bool offset;  // left or top
};

// An id that is none of left, top and width counts as the length, matching the default branches of
// RegionValue and SetRegionValue.
AreaAxis AxisOf(int editId) {
    return {editId == kCtlLeft || editId == kCtlWidth, editId == kCtlLeft || editId == kCtlTop};
}

// The limits of an edit in 1/12000 inch and whether the model's 10.24-inch
// grayscale width applies.
struct AreaLimits {
    int64_t maximum, minimum;
    bool grayWidthRule;
};

// Works out the limits anew at each call, because they depend on the working record's mode and
// paper supply as well as on the model.
AreaLimits LimitsOf(int editId) {
    const AreaAxis axis = AxisOf(editId);
    const ImageSlotParam& w = WorkingParam;
    ResolveModelVariant();
    const MaxSizeRow& row = CurrentMaxSizeRow();
    AreaLimits l{};
    l.grayWidthRule = axis.horizontal && (dlgmodel::OptionWord2() & 0x10) != 0 && w.ImageComposition == 2;
    // The size rows hold 1/1200 inch, so the factor 10 brings them to 1/12000 inch: a row width of
    // 10200 gives 102000, which is 8.5 inches. The grayscale width takes the place of the row's
    // width; it is not merged with it.
    l.maximum = l.grayWidthRule ? 122880 : int64_t{axis.horizontal ? row.width : row.length} * 10;
    // The flatbed's size caps widths and lengths but not offsets, so the left edit may have a
    // larger maximum than the width edit. std::min lets this step lower the limit, never raise it.
    if (!axis.offset && (dlgmodel::FeatureFlags() & 0x4000) != 0 && (dlgmodel::SourceFlags() & 0x1) != 0 &&
        w.PaperSupply == 1) {
        const MaxSizeRow& flatbed = MaxSizeOfType(GetEffectiveModelId());
        l.maximum = std::min<int64_t>(l.maximum, int64_t{axis.horizontal ? flatbed.width : flatbed.length} * 10);
    }
    // The minimum comes from the row of the model's own code, which need not be the row that gave
    // the maximum.
    const MaxSizeRow& own = MaxSizeOfType(static_cast<WORD>(GetEffectiveModelCode(0) & 0xFF));
    l.minimum = int64_t{axis.horizontal ? own.xUnit : own.yUnit} * 10;
    return l;
}

// The conversions between 1/12000 inch and the display unit's whole steps
// (millimetres, pixels, thousandths of an inch).
struct UnitConverter {
    WORD unit;
    int64_t x;

    bool Read(const std::string& text, int64_t* value) const {
        // Millimetres and pixels are typed as whole numbers; inches may have a decimal point.
        if (unit == 1 || unit == 2) return SourceDlgEditsReadUnsigned(text, value);
        const QString t = QString::fromStdString(text).trimmed();
        bool ok = false;
        const double number = t.toDouble(&ok);
        // An input of 8.5 becomes trunc(8500.555) = 8500 thousandths. The added 0.555 also lifts a
        // product that lands just below a whole number in floating point.
        if (!ok || number < 0 || number > 1e6) return false;
        *value = static_cast<int64_t>(std::trunc(number * 1000 + 0.555));
        return true;
    }
    int64_t LimitToDisplay(int64_t limit) const {
        // 102000 gives (102000 * 254 + 60000) / 120000 = 216 mm. One inch would come out as 25 by
        // this formula and is set to 26, so as a minimum it refuses a typed 25, which is less than
        // an inch.
        if (unit == 1) return limit == 12000 ? 26 : (limit * 254 + 60000) / 120000;
        // limit * x / 12 is in thousandths of a pixel: 102000 at 300 dpi gives 2550000, hence 2550
        // pixels.
        if (unit == 2) return (limit * x / 12 + 555) / 1000;
        return static_cast<int64_t>(std::trunc(limit / 12.0 + 0.555));
    }
    int64_t ToSize(int64_t v) const {
        // Computed in tenths and then rounded: 216 mm gives 102047, slightly more than the 102000
        // that is displayed as 216.
        if (unit == 1) return (v * 1200000 / 254 + 5) / 10;
        if (unit == 2) return (v * 12000 + x / 2) / x;
        return static_cast<int64_t>(std::trunc(v * 12 + 0.555));
    }
};

// A unit above 2 is treated as inches, and a resolution of 0 is replaced by 1 to keep the division
// in ToSize defined.
UnitConverter Converter() {
    const ImageSlotParam& w = WorkingParam;
    return {static_cast<WORD>(w.Unit <= 2 ? w.Unit : 0), w.XResolution ? w.XResolution : 1};
}

int AreaRefusal(const AreaLimits& l, WORD unit) {
    // The ordinary refusal is one message for the three units; the grayscale width has a message
    // of its own for each.
    if (!l.grayWidthRule) return 4002;
    return unit == 1 ? 4025 : unit == 2 ? 4027 : 4026;
}

DWORD RegionValue(const ImageSlotParam& r, int editId) {
    switch (editId) {
    case kCtlLeft: return r.RegionLeft;
    case kCtlTop: return r.RegionTop;
    case kCtlWidth: return r.RegionWidth;
    default: return r.RegionLength;
    }
}
void SetRegionValue(ImageSlotParam& r, int editId, DWORD value) {
    switch (editId) {
    case kCtlLeft: r.RegionLeft = value; break;
    case kCtlTop: r.RegionTop = value; break;
    case kCtlWidth: r.RegionWidth = value; break;
    default: r.RegionLength = value; break;
    }
}

// The area values into the multi-image slots while the dialog edits them:
// all four in the special output modes, else the two of the edited side.
void CopyAreaToSlots() {
    // Outside multi-image editing the slots keep their own areas.
    if (!DialogEditState().multiImageEditing) return;
    const WORD mode = GetImageOutputMode();
    const bool all = (mode & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0;
    const WORD selection = DialogEditState().imageSelection;
    const bool back = selection == 2 || selection == 3;
    for (int i = 0; i < 4; ++i) {
        // Slots 0 and 1 belong to selections 0 and 1, slots 2 and 3 to selections 2 and 3. With
        // selection 2 and no special output mode, slots 2 and 3 are written and the first two are
        // skipped.
        if (!all && (i >= 2) != back) continue;
        ImageSlotParam& s = MultiImageParam.Slot[i];
        s.RegionLeft = WorkingParam.RegionLeft;
        s.RegionTop = WorkingParam.RegionTop;
        s.RegionWidth = WorkingParam.RegionWidth;
        s.RegionLength = WorkingParam.RegionLength;
    }
}

int AreaEdit(CSourceDlg& dialog, int editId) {
    DWORD value = 0;
    // A refused edit is reported and its text selected for retyping, while the working record
    // keeps its last accepted value.
    if (const int refusal = ReadScanAreaEdit(&value, dialog, editId)) {
        ShowMessageWithLimits(static_cast<uint32_t>(refusal), Window(dialog));
        SelectEditText(FindCtl<QLineEdit>(Window(dialog), editId));
        return refusal;
    }
    ImageSlotParam& w = WorkingParam;
    SetRegionValue(w, editId, value);
    if (AxisOf(editId).offset) {
        // An offset that pushes the area past the maximum shortens it.
        const int sizeId = editId == kCtlLeft ? kCtlWidth : kCtlLength;
        // The size's limit is asked for, not the offset's, since the flatbed cap applies to sizes
        // alone. That limit can be smaller than the accepted offset, which is why the remaining
        // size is held at 0 or more.
        const int64_t maximum = LimitsOf(sizeId).maximum;
        // With a maximum of 102000, a left of 30000 and a width of 90000 reach 120000, so the
        // width becomes 72000. The sum is formed in 64 bits so that it cannot wrap.
        if (int64_t{value} + RegionValue(w, sizeId) > maximum)
            SetRegionValue(w, sizeId, static_cast<DWORD>(std::max<int64_t>(0, maximum - value)));
        // The size may just have been shortened, so its edit must be shown again; a width or
        // length edit changes no other value.
        ShowScanAreaValues(dialog);
    }
    if (PreviewPane* preview = SourceDlgPreview()) preview->LayoutPreviewArea();
    ExchangeCarrierBackup();
    dialog.OnSettingChanged(0);
    // Copies from the working record, so it has to come after the new value and any shortened size
    // are in place.
    CopyAreaToSlots();
    return 0;
}

// The parameter is a double so that the address handed on points to a double even when the caller
// passes an integer. Without the bound support DLL nothing is sent.
void SetScanCapValue(TW_UINT16 cap, double value) {
    if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(cap, &value);
}

// The model's special resolution, published as 150 dpi in mode index 5.
// The model record of this build names no such value.
constexpr WORD kSpecialResolution = 0;

void SetResolution(WORD x) {
    ForThree([&](ImageSlotParam& r) { r.XResolution = r.YResolution = x; });
}

// The arrow flags are held in two places: StepResolution tests the edit state, while DialogChoices
// has the copy that SetScrollState also writes.
void ShowArrows(SourceDlgEditState& e) {
    SourceDlgChoices& c = DialogChoices();
    c.upArrowEnabled = e.upArrowEnabled;
    c.downArrowEnabled = e.downArrowEnabled;
}

}  // namespace

// Created at the first call and shared from then on; callers get a reference, so what they write
// stays for the next handler.
SourceDlgEditState& DialogEditState() {
    static SourceDlgEditState state;
    return state;
}

// ---- Tone edits ----

int CSourceDlg::OnBrightnessEdit() { return ToneEdit(*this, Tone::Brightness); }
int CSourceDlg::OnContrastEdit() { return ToneEdit(*this, Tone::Contrast); }
int CSourceDlg::OnThresholdEdit() { return ToneEdit(*this, Tone::Threshold); }

void ShowToneValues(CSourceDlg& dialog) {
    QWidget* window = Window(dialog);
    for (const ToneControl& c : kTones) {
        // The edit shows whatever is stored, but MoveSlider skips values outside 1-255, so the two
        // can differ for such a record.
        const WORD stored = ToneValue(WorkingParam, c.tone);
        if (auto* edit = FindCtl<QLineEdit>(window, c.edit)) edit->setText(QString::number(Shown(stored, c.tone)));
        MoveSlider(dialog, c.tone, stored);
    }
}

// Writes the three tone fields of the given record and nothing else: no per-colour copies, no
// slider and no change hub.
void ApplyToneValues(CSourceDlg& dialog, ImageSlotParam& record) {
    for (const ToneControl& c : kTones) {
        int64_t value = 0;
        // One unreadable edit does not keep the other two from being applied.
        if (!SourceDlgEditsReadUnsigned(SourceDlgEditsEditText(dialog, c.edit), &value)) continue;
        SetToneValue(record, c.tone, static_cast<WORD>(Reversed(c.tone) ? 256 - value : value));
    }
}

// ---- Scanning area ----

int ReadScanAreaText(DWORD* value, int editId, const std::string& text, const std::string& offsetText) {
    const AreaAxis axis = AxisOf(editId);
    AreaLimits l = LimitsOf(editId);
    if (editId == kCtlLength && IsSplitImageAvailable(0)) l.minimum *= 2;
    const UnitConverter c = Converter();
    int64_t v = 0;
    if (!c.Read(text, &v)) return 4001;
    const int64_t maximum = c.LimitToDisplay(l.maximum);
    const int64_t minimum = c.LimitToDisplay(l.minimum);
    if (axis.offset) {
        // An offset must leave room for the smallest size: with limits displayed as 216 and 50 mm,
        // a left of up to 166 is taken. A value equal to the displayed minimum gets the exact
        // stored minimum, not its rounded conversion.
        if (v > maximum - minimum) return AreaRefusal(l, c.unit);
        *value = static_cast<DWORD>(v == minimum ? l.minimum : c.ToSize(v));
        return 0;
    }
    int64_t offset = 0;
    if (!c.Read(offsetText, &offset)) return 4001;
    // The size must reach the minimum, and offset and size together must end within the maximum.
    if (v < minimum || offset + v > maximum) return AreaRefusal(l, c.unit);
    const ImageSlotParam& w = WorkingParam;
    // The exact offset from the record is used for the remainder below, since the offset's text is
    // rounded to display steps.
    const DWORD storedOffset = axis.horizontal ? w.RegionLeft : w.RegionTop;
    // At the displayed maximum the size is the exact remainder: 216 mm from offset 0 gives 102000,
    // where ToSize would give 102047 and overshoot. As v is at least the minimum, the next branch
    // can match only at offset 0 with the smallest size.
    if (offset + v == maximum) *value = static_cast<DWORD>(std::max<int64_t>(0, l.maximum - storedOffset));
    else if (offset + v == minimum && !IsSplitImageAvailable(0)) *value = static_cast<DWORD>(l.minimum);
    else *value = static_cast<DWORD>(c.ToSize(v));
    return 0;
}

int ReadScanAreaEdit(DWORD* value, CSourceDlg& dialog, int editId) {
    // For a left or top edit this is the edit itself; its text is then passed twice, and
    // ReadScanAreaText returns before it looks at the second one.
    const int offsetId = AxisOf(editId).horizontal ? kCtlLeft : kCtlTop;
    return ReadScanAreaText(value, editId, SourceDlgEditsEditText(dialog, editId), SourceDlgEditsEditText(dialog, offsetId));
}

int CSourceDlg::OnLeftEdit() { return AreaEdit(*this, kCtlLeft); }
int CSourceDlg::OnTopEdit() { return AreaEdit(*this, kCtlTop); }
int CSourceDlg::OnWidthEdit() { return AreaEdit(*this, kCtlWidth); }
int CSourceDlg::OnLengthEdit() { return AreaEdit(*this, kCtlLength); }

// ---- Resolution ----

int CSourceDlg::OnResolutionChange() {
    SourceDlgEditState& e = DialogEditState();
    int64_t typed = 0;
    if (!SourceDlgEditsReadUnsigned(SourceDlgEditsEditText(*this, kCtlCustomResolution), &typed)) return 0;
    e.upArrowEnabled = e.downArrowEnabled = true;
    const WORD low = dlgmodel::MinResolution();
    const WORD high = dlgmodel::MaxResolution();
    // Without free resolution 600 dpi is the top even where the model goes higher; the up arrow
    // uses the same ceiling below.
    const WORD ceiling = std::min<WORD>(high, 600);
    // On a model that reaches 1200 dpi a typed 800 is brought down to 600 and the up arrow is
    // switched off. This path refreshes the dialog but publishes nothing and keeps the remembered
    // resolution.
    if (e.freeResolution == 0 && typed > ceiling) {
        SetResolution(ceiling);
        e.upArrowEnabled = false;
        ShowArrows(e);
        RefreshAfterChange(0, 1);
        return 0;
    }
    // A value out of range leaves the records alone; the handler just refreshes the dialog.
    if (typed < low || typed > high) {
        RefreshAfterChange(0, 1);
        return 0;
    }
    const WORD r = static_cast<WORD>(typed);
    if (kSpecialResolution != 0 && r == kSpecialResolution && e.modeIndex == 5) {
        SetResolution(150);
        SetScanCapValue(ICAP_XRESOLUTION, 150);
        SetScanCapValue(ICAP_YRESOLUTION, 150);
        SetScanCapValue(0x8020, r);
        SetScanCapValue(0x8021, r);
    } else {
        SetResolution(r);
        for (TW_UINT16 cap : {TW_UINT16{0x8020}, TW_UINT16{0x8021}, TW_UINT16{ICAP_XRESOLUTION}, TW_UINT16{ICAP_YRESOLUTION}})
            SetScanCapValue(cap, r);
    }
    e.rememberedResolution = r;
    e.downArrowEnabled = r > low;
    e.upArrowEnabled = r < ceiling;
    ShowArrows(e);
    // Pixel values depend on the resolution: a width of 102000 is 2550 pixels at 300 dpi and 5100
    // at 600, so the area edits need new texts although the area itself is unchanged.
    if (WorkingParam.Unit == 2) {
        ShowScanAreaValues(*this);
        if (PreviewPane* preview = SourceDlgPreview()) preview->LayoutPreviewArea();
    }
    ExchangeCarrierBackup();
    OnSettingChanged(0);
    if (e.multiImageEditing) {
        // Selections 1 and 3 write slots 1 and 3, selections 0 and 2 write slots 0 and 2. The
        // resolution thus goes to the same image of both sides, unlike the area, which goes to
        // both images of one side.
        const bool second = e.imageSelection == 1 || e.imageSelection == 3;
        for (int i : {second ? 1 : 0, second ? 3 : 2})
            MultiImageParam.Slot[i].XResolution = MultiImageParam.Slot[i].YResolution = WorkingParam.XResolution;
    }
    return 0;
}

// Puts the new number into the edit and lets OnResolutionChange read it from there, so a step
// passes the same checks as typing.
int StepResolution(CSourceDlg& dialog, int delta) {
    const SourceDlgEditState& e = DialogEditState();
    if ((delta > 0 && !e.upArrowEnabled) || (delta < 0 && !e.downArrowEnabled)) return 0;
    auto* edit = FindCtl<QLineEdit>(Window(dialog), kCtlCustomResolution);
    int64_t value = 0;
    if (!edit || !SourceDlgEditsReadUnsigned(edit->text().toStdString(), &value)) return 0;
    // The text must not go negative, because the reader refuses a minus sign; a value below the
    // model's minimum is left to the handler's range check.
    edit->setText(QString::number(std::max<int64_t>(0, value + delta)));
    return dialog.OnResolutionChange();
}

// ---- The change hub and the estimate ----

int CSourceDlg::OnSettingChanged(int) {
    if (IsSupportDllBound()) {
        // The flag must be up for the whole of PublishSlotToCaps and down again before the
        // refresh.
        CapPublishingFlag = 1;
        PublishSlotToCaps(WorkingParam);
        CapPublishingFlag = 0;
    }
    RefreshAfterChange(0, 1);
    return 0;
}

// 1023 is shown as a whole number, 1024 as 1.0 and 8415000 as 8.4, each with its unit text from
// the string table. A text too long for the buffer is cut, not overrun.
std::string ImageSizeEstimateText(uint32_t bytes) {
    char text[64];
    const double size = bytes;
    if (bytes < 1024) std::snprintf(text, sizeof text, "%.0f%s", size, LoadDsString(7060).c_str());
    else if (bytes < 1024000) std::snprintf(text, sizeof text, "%.1f%s", size / 1000, LoadDsString(7061).c_str());
    else std::snprintf(text, sizeof text, "%.1f%s", size / 1000000, LoadDsString(7062).c_str());
    return text;
}

void ShowImageSizeEstimate(CSourceDlg& dialog) {
    auto* label = FindCtl<QLabel>(Window(dialog), kCtlImageSizeEstimate);
    if (!label) return;
    // The record starts zeroed, so fields that the computation does not fill count as 0 in the
    // estimate.
    ReadParamRecord params{};
    ComputeScanWindow(&params, kReadParamsImage);
    const uint32_t bytes = params.BytesPerLine * params.Lines;
    label->setText(QString::fromStdString(ImageSizeEstimateText(bytes)));
}

// ---- IdValueList ----

void IdValueList::Reset() { list_ = IniErrorList{}; }

int32_t IdValueList::Append(int32_t value) {
    // A value that no longer fits is dropped; the caller can tell because the returned count has
    // not grown.
    if (list_.count < kIniErrorListSize) list_.ids[list_.count++] = value;
    return list_.count;
}

// Start of a walk that Next continues until -1. A stored -1 looks the same as the end, so such a
// walk suits lists without that value.
int32_t IdValueList::First() {
    list_.cursor = 0;
    return list_.count > 0 ? list_.ids[0] : -1;
}

int32_t IdValueList::Next() {
    // The cursor moves before the read, so calling Next without First after a Reset and some
    // appends yields the second value.
    ++list_.cursor;
    return list_.cursor < list_.count ? list_.ids[list_.cursor] : -1;
}
