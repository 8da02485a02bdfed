// The main dialog's resolution, paper, scan-type and halftone handlers.
#include "vazazu/scanctl/dialogs/SourceDlgHandlers.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/dialogs/CustomPaperDlg.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ImagePage.h"
#include "vazazu/scanctl/dialogs/PatternListDlgs.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <strings.h>

namespace {

// ---- The model's fields by role ----

DWORD LongPageClass() { return model::Row().BufferSizeValue; }
WORD MinResolution() { return model::Row().MinResolution; }
WORD MaxResolution() { return model::Row().MaxResolution; }
// Upper limit for a listed resolution in the cases that CheckListedResolution gathers as
// noneDropout.
WORD NoneDropoutMaxResolution() { return model::Row().ResolutionPair; }
// One byte of the model row from which the six predicates below each take one bit.
BYTE RangeFlags() { return model::ResolutionRangeFlags(); }
bool GrayCustomRestricted() { return (RangeFlags() & 0x01) != 0; }
bool ColorCustomRestricted() { return (RangeFlags() & 0x02) != 0; }
bool No240InColor() { return (RangeFlags() & 0x04) != 0; }
bool LongLengthFlag() { return (RangeFlags() & 0x08) != 0; }
bool NoneDropoutRestricted() { return (RangeFlags() & 0x10) != 0; }
bool NoneDropoutExempt() { return (RangeFlags() & 0x20) != 0; }
// A nonzero entry 2 turns the length check on; entry 3 is the resolution above which it applies.
bool LongPageLengthLimit() { return model::Row().MemoryTable[2] != 0; }
DWORD LongPageThresholdResolution() { return model::Row().MemoryTable[3]; }
bool MultiImageLongPage() { return (model::MultiImageFlags() & 0x20) != 0; }

// Maximum long-page length per long-page class, 1/1200 inch.
struct LongPageLengthRow {
    DWORD longPageClass;
    DWORD unused;
    DWORD maxLength;
};
// The row with class 0 ends the table, so a new class must go before it. 40800 is 34 inches.
constexpr LongPageLengthRow kLongPageLengths[] = {{0x80000, 0, 40800}, {0x100000, 0, 40800}, {0, 0, 0}};

// Class 0 is the end mark and therefore gives nullptr, like a class that is not listed.
const LongPageLengthRow* LongPageRow(DWORD cls) {
    for (const LongPageLengthRow* r = kLongPageLengths; r->longPageClass; ++r)
        if (r->longPageClass == cls) return r;
    return nullptr;
}

// Model paper limits (1/1200 inch; 0 = no limit) for the paper source.
void PaperLimits(DWORD& maxWidth, DWORD& maxLength) {
    const WORD kind = model::ScannerType();
    const bool flatbed = WorkingParam.PaperSupply == 1;
    maxWidth = maxLength = 0;
    if (kind == 19 || kind == 27) {
        maxWidth = 10200, maxLength = 16800;
    } else if (kind == 20) {
        // Type 20 has the common 8.5 by 14 inch limit (10200 by 16800) for the feeder; its flatbed
        // limit depends on the width in the model row.
        if (!flatbed) maxWidth = 10200, maxLength = 16800;
        else if (model::Row().FlatbedWidth > 10200) maxWidth = 10624, maxLength = 14034;
        else maxWidth = 10200, maxLength = 14032;
    } else if (kind == 22 || kind == 23) {
        maxWidth = 10200, maxLength = flatbed ? 14034 : 16800;
    }
}

// The limits are in 1/1200 inch and the sizes in 1/12000, hence the factor 10: for type 19 a width
// of 120000 is cut to 102000.
void ClipToPaperLimits(DWORD& width, DWORD& length) {
    DWORD maxWidth, maxLength;
    PaperLimits(maxWidth, maxLength);
    if (maxWidth && width > maxWidth * 10) width = maxWidth * 10;
    if (maxLength && length > maxLength * 10) length = maxLength * 10;
}

bool ColourMode(WORD mode) { return mode >= 5 && mode <= 7; }
bool GreyMode(WORD mode) { return mode == 2 || mode == 8; }

// Every record a dialog change writes: working, front and back.
template <typename F>
void ForSideSlots(F f) {
    f(WorkingParam);
    f(FrontSideStore.param);
    f(BackSideStore.param);
}
template <typename F>
void ForAllSlots(F f) {
    ForSideSlots(f);
    for (ImageSlotParam& s : MultiImageParam.Slot) f(s);
}

// Puts back the dialog's choices and nothing else, so a handler should refuse before it writes any
// record. `before` has to be a copy taken ahead of the change; a reference to DialogChoices()
// itself would restore nothing.
int Refuse(int message, const SourceDlgChoices& before) {
    ShowErrorMessageBox(static_cast<uint32_t>(message), nullptr);
    DialogChoices() = before;
    return message;
}

// Without an existing dialog there is nothing to refresh, and the handlers still update the
// records.
void SettingChanged() {
    if (CSourceDlg::Instance().Exists()) CSourceDlg::Instance().RefreshAfterChange(0, 1);
}

void SetScrollState(SourceDlgChoices& d) {
    // The comparisons are strict: at the model's minimum or maximum the arrow in that direction is
    // off.
    d.downArrowEnabled = d.customResolution > MinResolution();
    d.upArrowEnabled = d.customResolution < MaxResolution();
}

// The checks of a listed resolution r; 0 or the refusal's message.
int CheckListedResolution(WORD r) {
    const ImageSlotParam& s = WorkingParam;
    const DWORD cls = LongPageClass();
    const WORD mode = DialogChoices().imageMode;
    // These two classes accept any listed resolution.
    if (cls == 64 || cls == 256) return 0;
    if (cls == 0x40000) return r > 300 && s.LongPage ? 4068 : 0;
    if (cls == 0x80000 || cls == 0x100000) {
        // Up to 200 dpi, or without a long page, these classes have no further condition.
        if (!s.LongPage || r <= 200) return 0;
        const int refusal = LongLengthFlag() ? 4069 : 4067;
        if (r > 400) return refusal;
        if (LongPageLengthLimit() && r > LongPageThresholdResolution()) {
            const LongPageLengthRow* row = LongPageRow(cls);
            if (!row) return 0;
            const DWORD max = row->maxLength * 10;
            // Allows for lengths entered in millimetres. 40800 is 8636 tenths of a millimetre; 9
            // more make 8645, which is 408425 in 1/12000 inch.
            const DWORD tolerance = (row->maxLength * 254 / 1200 + 9) * 12000 / 254;
            // A length between 408001 and 408425, such as 864 mm stored as 408189, counts as the
            // maximum and is set to 408000 in all the slots. Anything longer stays as it is and is
            // refused below.
            if (s.Unit == 1 && s.LongPageLength > max && s.LongPageLength <= tolerance)
                ForAllSlots([&](ImageSlotParam& slot) { slot.LongPageLength = max; });
            // Reads the length after the correction above, so a length that was just cut passes.
            if (WorkingParam.LongPageLength > max) return refusal;
        }
        return 0;
    }
    // From here on the remaining classes are handled: a long page goes up to 400 dpi, and 240 dpi
    // can be barred for colour.
    if (r > 400 && s.LongPage) return 4028;
    if (r == 240 && ColourMode(mode) && No240InColor()) return 4033;
    if (!ColourMode(mode)) {
        // Drop-out colours 6 and 5 count here when the model lacks the matching flag;
        // carrier-sheet modes 1 and 2 count regardless of the colour.
        const bool noneDropout = (s.DropOutColor == 6 && (model::DropoutFlags() & 0x10) == 0) ||
                                 (s.DropOutColor == 5 && (model::DropoutFlags() & 0x8) == 0) ||
                                 IsCarrierSheetMode1(s) || IsCarrierSheetMode2();
        if (noneDropout) {
            if (r > NoneDropoutMaxResolution()) return 4030;
        } else if (NoneDropoutRestricted() && !NoneDropoutExempt()) {
            // On restricted models that are not exempt, modes 3 and 4 and any of the four edge and
            // emphasis settings rule out a listed resolution.
            const ImageSlotParamEx& x = WorkingParamEx;
            if (mode == 3 || mode == 4 || x.Emphasis || x.OutlineEmphasis || x.EdgeExtract || x.OutlineSmooth)
                return 4063;
        }
    }
    return 0;
}

void SendResolution(WORD cap, double value) {
    if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(cap, &value);
}

}  // namespace

// One set of choices for the whole program, returned by reference, so Refuse can put an earlier
// copy back through the same call.
SourceDlgChoices& DialogChoices() {
    static SourceDlgChoices choices;
    return choices;
}

// A resolution of 0 stands for the custom entry, and any other value is a listed resolution. The
// side records are written after the checks, so a refusal leaves their resolution as it was.
int OnResolutionChange(const SourceDlgChoices& before) {
    SourceDlgChoices& d = DialogChoices();
    const bool custom = d.resolution == 0;
    if (custom) {
        // The grayscale restriction covers mode 2 alone; mode 8 is not tested here.
        if (d.imageMode == 2 && GrayCustomRestricted()) return Refuse(4009, before);
        if (ColourMode(d.imageMode) && ColorCustomRestricted()) return Refuse(4039, before);
        // Number of digits the edit takes: three while the model stays below 1000 dpi, else four.
        d.customEditLimit = MaxResolution() < 1000 ? 3 : 4;
        if (MaxResolution() > 600 && d.customResolution > 600) d.customResolution = GetMaxResolution600();
        SetScrollState(d);
    } else {
        // The custom value follows the listed one, because the code below takes the resolution for
        // the records from customResolution in both cases.
        d.customResolution = d.resolution;
        SendResolution(0x8020, d.resolution);
        SendResolution(0x8021, d.resolution);
        if (const int refusal = CheckListedResolution(d.resolution)) return Refuse(refusal, before);
    }
    const WORD enable = custom ? 1 : 0;
    const WORD x = d.customResolution;
    ForSideSlots([&](ImageSlotParam& s) {
        s.CustomResoEnable = enable;
        // 1200 dpi switches DivideMode off; at other resolutions the setting is kept.
        if (x == 1200) s.DivideMode = 0;
        s.XResolution = s.YResolution = x;
    });
    SendResolution(ICAP_XRESOLUTION, x);
    SendResolution(ICAP_YRESOLUTION, x);
    d.customControlsEnabled = custom;
    SetScrollState(d);
    if (d.multiImage) {
        for (int i = 0; i < 4; ++i) {
            // With an output mode set, the four slots all take the resolution. Otherwise side
            // selection 1 takes slots 1 and 3, and any other selection takes 0 and 2.
            const bool shown = MultiImageParam.OutputMode != 0 || (i % 2) == (d.sideSelection == 1 ? 1 : 0);
            if (!shown) continue;
            ImageSlotParam& s = MultiImageParam.Slot[i];
            s.XResolution = s.YResolution = x;
            s.CustomResoEnable = enable;
        }
    }
    SettingChanged();
    return 0;
}

// Turns a predefined kind into a resolution and hands it to OnResolutionChange, which makes the
// checks and writes the records.
int OnComboChange165(const SourceDlgChoices& before) {
    SourceDlgChoices& d = DialogChoices();
    const WORD group = GreyMode(d.imageMode) ? 2 : ColourMode(d.imageMode) ? 5 : 0;
    const ImageSlotParam& s = WorkingParam;
    // Rows follow the kind, columns the mode: kind 1 in mode 5 picks FineColor, kind 0 in mode 2
    // picks SuperFineGray.
    const WORD words[3][3] = {{s.SuperFineBW, s.SuperFineGray, s.SuperFineColor},
                              {s.FineBW, s.FineGray, s.FineColor},
                              {s.NormalBW, s.NormalGray, s.NormalColor}};
    // A kind above 2 is treated as 2, which also keeps the row index inside the table.
    const WORD kind = std::min<WORD>(d.predefinedKind, 2);
    d.resolution = words[kind][group == 2 ? 1 : group == 5 ? 2 : 0];
    ForSideSlots([&](ImageSlotParam& slot) { slot.PredefineReso = kind; });
    // If the record holds 0 for this kind and mode, the call below takes the custom path.
    return OnResolutionChange(before);
}

// With keepArea 0 the area becomes the whole sheet from its upper left corner; otherwise each of
// the old values is cut to the sheet's width or length. A code without a table entry gives a sheet
// of size 0.
void ApplyPaperSizeToScanArea(int keepArea) {
    SourceDlgChoices& d = DialogChoices();
    const WORD code = d.paperCode;
    DWORD width = 0, length = 0;
    // Codes 0, 32 and 33 are the three custom sizes, whose measures are in the working record and
    // not fixed in the table.
    if (code == 0 || code == 32 || code == 33) {
        const ImageSlotParam& s = WorkingParam;
        width = code == 0 ? s.CustomWidth : code == 32 ? s.CustomWidth2 : s.CustomWidth3;
        length = code == 0 ? s.CustomLength : code == 32 ? s.CustomLength2 : s.CustomLength3;
        ClipToPaperLimits(width, length);
        // The clipped size goes into the table entry as well, so a later lookup of this code finds
        // the size now in use.
        if (PaperSizeEntry* entry = FindPaperSizeEntry(code)) entry->Width = width, entry->Length = length;
    } else if (const PaperSizeEntry* entry = FindPaperSizeEntry(code)) {
        width = entry->Width;
        length = entry->Length;
    }
    ForAllSlots([&](ImageSlotParam& s) { s.PaperSize = code; });
    d.paperWidth = width;
    d.paperLength = length;
    ImageSlotParam& w = WorkingParam;
    // The new area is worked out in locals first. ForAllSlots writes the working record before the
    // others, so reading from that record inside the loop would mix old and new values.
    DWORD left = 0, top = 0, areaWidth = width, areaLength = length;
    if (keepArea) {
        left = std::min(w.RegionLeft, width);
        top = std::min(w.RegionTop, length);
        areaWidth = std::min(w.RegionWidth, width);
        areaLength = std::min(w.RegionLength, length);
    }
    ForAllSlots([&](ImageSlotParam& s) {
        s.RegionLeft = left;
        s.RegionTop = top;
        s.RegionWidth = areaWidth;
        s.RegionLength = areaLength;
    });
    // The application's view of the paper: its size code, its orientation
    // (landscape for the even codes 2-30 and the codes above 33) and the
    // scan rectangle.
    if (IsSupportDllBound()) {
        // The size code is asked for after the records have received the new paper code and area.
        WORD twss = 0;
        GetSupportedSizeCode(&twss, nullptr, nullptr);
        supportlib::CAP_SetUpdatingData(ICAP_SUPPORTEDSIZES, &twss);
        const WORD orientation = (code >= 2 && code <= 30 && code % 2 == 0) || code > 33 ? TWOR_LANDSCAPE : TWOR_PORTRAIT;
        supportlib::CAP_SetUpdatingData(ICAP_ORIENTATION, &orientation);
        PublishPaperFrame();
    }
}

int OnPaperSizeChange(const SourceDlgChoices& /*before*/) {
    // The combo offers only the model's sizes: nothing here refuses.
    ApplyPaperSizeToScanArea(0);
    SettingChanged();
    return 0;
}

// Runs in a fixed order: refusals first, then the long-page size dialog, then the records, and
// last the carrier-sheet mode with the paper controls. Up to the dialog's OK this function writes
// no record, so stopping before that needs just the old choices back.
int OnScanTypeChange(const SourceDlgChoices& before) {
    SourceDlgChoices& d = DialogChoices();
    const WORD type = d.scanType;
    const WORD previous = before.scanType;
    const bool longPage = type == 3 || type == 4;
    if (longPage) {
        const WORD f = WorkingParam.XResolution;
        const DWORD cls = LongPageClass();
        int refusal = 0;
        if (cls == 0x40000) {
            if (f > 300 && WorkingParam.LongPage) refusal = 4068;
        } else if (cls == 0x80000 || cls == 0x100000) {
            // The same limit as the 400 dpi one in CheckListedResolution, so 400 passes and 401 is
            // refused.
            if (f >= 401) refusal = 4067;
        } else if (cls != 64 && cls != 256 && cls != 0x20000) {
            if (GreyMode(WorkingParam.ImageComposition) || ColourMode(d.imageMode)) refusal = 4024;
            else if (f > 400) refusal = 4028;
        }
        // Long pages and multi-image output go together only on models with the multi-image
        // long-page flag.
        if (!refusal && !MultiImageLongPage() && MultiImageParam.OutputMode != 0) refusal = 4065;
        if (refusal) return Refuse(refusal, before);
        // The long-page sizes; Cancel puts the previous scan type back.
        if (RunLongPageSizeDialog(static_cast<QWidget*>(CSourceDlg::Instance().Window())) != plat::IDOK) {
            DialogChoices() = before;
            // Cancel is the user's choice and not a refusal, so the result is 0 and no message
            // appears.
            return 0;
        }
        if (!MultiImageLongPage()) {
            DialogChoices().multiImage = false;
            // Controls carry the object name "ctl" followed by their id, which is how this one is
            // found. A missing window or control is passed over.
            if (auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window()))
                if (auto* multi = window->findChild<QWidget*>(QStringLiteral("ctl%1").arg(kCtlMultiImage)))
                    multi->setEnabled(false);
        }
    }
    // A notice that does not stop the change; the option NoWarnUndefImg turns it off.
    if ((type == 7 || type == 9 || type == 10) && !SourceOptions().NoWarnUndefImg) ShowErrorMessageBox(4511, nullptr);

    const WORD supply = type == 2 ? 1 : 0;
    const WORD duplex = (type == 1 || type == 4 || type == 10) ? 1 : 0;
    const WORD backSide = type == 5 ? 1 : 0;
    const WORD virtualDuplex = type == 6 ? 1 : 0;
    // The flags are written as 0 as well as 1, so those of the previous type are cleared. Type 4,
    // for example, sets DoubleSide and LongPage and clears PaperSupply, BackSide and
    // VirtualDuplex.
    ForAllSlots([&](ImageSlotParam& s) {
        s.PaperSupply = supply;
        s.DoubleSide = duplex;
        s.LongPage = longPage ? 1 : 0;
        s.BackSide = backSide;
        s.VirtualDuplex = virtualDuplex;
    });
    // The side shown is adjusted outside multi-image editing and for types other than 2. Going
    // from type 0 to 1 selects 2, or 0 with individual settings; going from 1 to 4 keeps the
    // current side, since both are two-sided types.
    if (!d.multiImage && type != 2) {
        const bool pair = duplex || type == 7 || type == 8;
        const bool previousPair = previous == 1 || previous == 4 || previous == 10 || previous == 7 || previous == 8;
        if (backSide) d.sideSelection = 1;
        else if (!pair) d.sideSelection = 0;
        else if (!previousPair) d.sideSelection = d.individualSetting ? 0 : 2;
    }
    if (IsSupportDllBound()) {
        // Type 2 scans from the flatbed, so the feeder and automatic feeding are both reported as
        // off for it.
        TW_BOOL feeder = supply == 0 ? 1 : 0;
        supportlib::CAP_SetUpdatingData(CAP_FEEDERENABLED, &feeder);
        supportlib::CAP_SetUpdatingData(CAP_AUTOFEED, &feeder);
    }
    const WORD mode = static_cast<WORD>(SetCarrierSheetModeFromCodes(type, previous));
    // The paper and duplex controls of the new mode; the paper code they
    // leave is the one the scanning area takes.
    CSourceDlg& dialog = CSourceDlg::Instance();
    if (mode == 2) dialog.UpdateDuplexControls();
    else dialog.UpdatePaperSizeControls(mode == 1 ? 1 : 0);
    // Must come before ApplyPaperSizeToScanArea, which writes d.paperCode into all the slots and
    // would otherwise overwrite the code that the control update has left in the record.
    if (mode == 1 || mode == 2) d.paperCode = WorkingParam.PaperSize;
    EnablePaperSizeControls(longPage);
    ApplyPaperSizeToScanArea(0);
    SettingChanged();
    return 0;
}

namespace {

// The download pattern names sit every 512 bytes (each beside its gamma name).
constexpr size_t kPatternNameStride = offsetof(ImageSlotParamEx, DownloadDither2) - offsetof(ImageSlotParamEx, DownloadDither1);
constexpr size_t kPatternNameBytes = sizeof(ImageSlotParamEx::DownloadDither1);
constexpr int kPatternNames = 8;
constexpr uint32_t kDitherFileNotFound = 4010;

// Finds a name by its distance from the first one. The index is not checked here and must be 0-7;
// callers with an index from a record test it beforehand.
char* PatternName(ImageSlotParamEx& x, int index) {
    return reinterpret_cast<char*>(&x) + offsetof(ImageSlotParamEx, DownloadDither1) + index * kPatternNameStride;
}
const char* PatternName(const ImageSlotParamEx& x, int index) {
    // The cast serves to reuse the address calculation; the caller still gets a pointer to const.
    return PatternName(const_cast<ImageSlotParamEx&>(x), index);
}

// The eight dither names of `from` into `to`.
void CopyDitherNames(const ImageSlotParamEx& from, ImageSlotParamEx& to) {
    // Copies whole name fields. The gamma names between them and the record's DitherIndex are left
    // alone, so callers set the index themselves.
    for (int i = 0; i < kPatternNames; ++i) std::memcpy(PatternName(to, i), PatternName(from, i), kPatternNameBytes);
}

// The model downloads a dither pattern of its own for the back side.
bool SeparateBackDither() { return (model::ModelFlags326() & 0x40000000) != 0; }

// Halftone 4: the pattern is chosen in the download-dither dialog, which
// edits the working record's list and index.
int ChooseDownloadDither(const SourceDlgChoices& before) {
    SourceDlgChoices& d = DialogChoices();
    CDlDitherDlg dialog(CSourceDlg::Instance().Window());
    if (dialog.DoModal() != plat::IDOK) {
        DialogChoices() = before;
        return 0;
    }
    ImageSlotParamEx& x = WorkingParamEx;
    // The range is tested first, so that PatternName is not called with an index beyond the eight
    // names. An empty name means that no pattern stands at the chosen place.
    if (x.DitherIndex >= kPatternNames || PatternName(x, x.DitherIndex)[0] == '\0') {
        ShowErrorMessageBox(kDitherFileNotFound, nullptr);
        // Coming from another halftone, that one is restored and the message number returned. If
        // halftone 4 was already set there is nothing better to go back to, so the handler goes on
        // with halftone 0.
        if (before.halftone != 4) {
            DialogChoices() = before;
            return static_cast<int>(kDitherFileNotFound);
        }
        d.halftone = 0;
    }
    // The list is one for the whole source; the index too unless the sides
    // keep patterns of their own: the side shown then takes the new index
    // and the other side finds its own pattern in the new list.
    const bool ownSides = WorkingParam.SetSameDuplex != 0 && SeparateBackDither();
    ImageSlotPair& shown = d.sideSelection == 1 ? BackSideStore : FrontSideStore;
    ImageSlotPair& other = d.sideSelection == 1 ? FrontSideStore : BackSideStore;
    WORD otherIndex = x.DitherIndex;
    // Looks up the other side's pattern by name while that side still has its old list. A pattern
    // at place 2 there and at place 5 in the new list gives 5; without a match the old index is
    // kept. Copying the names first would destroy the name being looked for.
    if (ownSides) {
        otherIndex = other.ex.DitherIndex;
        FindDitherPatternIndex(x, other.ex, &otherIndex);
    }
    for (ImageSlotPair* side : {&shown, &other}) CopyDitherNames(x, side->ex);
    shown.ex.DitherIndex = x.DitherIndex;
    other.ex.DitherIndex = otherIndex;
    WorkingParam.HalfTone = shown.param.HalfTone = d.halftone;
    SaveCarrierSheetBackup();
    SettingChanged();
    // When the sides do not have separate settings, the other side takes the halftone and the
    // index too, replacing the index found by name above.
    if (!d.individualSetting || !SeparateBackDither() || IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2()) {
        other.param.HalfTone = d.halftone;
        other.ex.DitherIndex = x.DitherIndex;
    }
    // The multi-image slots receive the new names; their own indexes are not changed.
    for (ImageSlotParamEx& slot : MultiImageParam.SlotEx) CopyDitherNames(x, slot);
    return 0;
}

}  // namespace

int OnHalftoneChange(const SourceDlgChoices& before) {
    SourceDlgChoices& d = DialogChoices();
    if (d.halftone == 4) return ChooseDownloadDither(before);
    WorkingParam.HalfTone = d.halftone;
    FrontSideStore.param.HalfTone = d.halftone;
    // The back side follows unless individual settings are on, and carrier-sheet modes 1 and 2
    // make it follow even then.
    if (!d.individualSetting || IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2())
        BackSideStore.param.HalfTone = d.halftone;
    SettingChanged();
    return 0;
}

// Refuses nothing and writes no record; the refresh does the work.
int OnImageModeChange() {
    if (CSourceDlg::Instance().Exists()) CSourceDlg::Instance().RefreshAfterChange(0, 1);
    return 0;
}

// Looks for the pattern selected in `other` among the names in `own`. *index is written on success
// only, so a caller can preset the value it wants to keep.
bool FindDitherPatternIndex(const ImageSlotParamEx& own, const ImageSlotParamEx& other, WORD* index) {
    const WORD current = other.DitherIndex;
    // An index outside the eight names counts as no pattern, and the test keeps PatternName within
    // the record.
    if (!index || current >= 8) return false;
    const char* name = PatternName(other, current);
    if (name[0] == '\0') return false;
    for (int i = 0; i < 8; ++i) {
        // Upper and lower case are treated alike, and the comparison stops at the field size, so a
        // name that fills its field needs no terminator. If a name occurs twice, the first place
        // wins.
        if (strncasecmp(name, PatternName(own, i), kPatternNameBytes) == 0) {
            *index = static_cast<WORD>(i);
            return true;
        }
    }
    return false;
}
