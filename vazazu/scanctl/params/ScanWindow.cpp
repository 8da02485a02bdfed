// Scan window, maxima, overscan, image geometry, rotation records and the
// read-ahead page count.
#include "vazazu/scanctl/params/ScanWindow.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/JpegLevel.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/twain/Twain.h"
#include "source/core/CustomVocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr WORD kEscapeOverscanCode = 0xF;
// Window sizes count 1200 units to the inch: 0x3900 is 14592, and 14592 / 1200 = 12.16. The slot
// records hold ten times as many units, which is why their region and paper fields are divided by
// 10 on the way into an ScWindow.
constexpr DWORD kLabelWidth = 0x3900;         // 12.16 in
constexpr DWORD kLabelLengthGray = 0x5100;    // 17.28 in
constexpr DWORD kLabelLength = 0xA200;        // 34.56 in
constexpr DWORD kGrayWidthLimit = 0x3000;     // 10.24 in

bool ScanWindowHasFlatbed() { return (model::SourceFlags() & 0x1) != 0; }
bool ScanWindowHasAdf() { return (model::SourceFlags() & 0xE) != 0; }
// A model without a flatbed always feeds from the ADF, and one with only a flatbed never does.
// PaperSupply decides (0 for the ADF) only where both are fitted.
bool PaperFromAdf(const ImageSlotParam& s) { return !ScanWindowHasFlatbed() || (ScanWindowHasAdf() && s.PaperSupply == 0); }

// trunc(|angle| + 0.555): the whole degrees an angle counts as.
long WholeDegrees(double angle) { return static_cast<long>(std::fabs(angle) + 0.555); }
// Everything off a multiple of 180 whole degrees counts as a turn, not just 90 and 270. An angle
// of 0.4 gives trunc(0.955) = 0 and is no turn, while 45 is one.
bool AngleTurns(double angle) { return WholeDegrees(angle) % 180 != 0; }

// The unit need not be a power of two, but it must not be 0.
DWORD RoundUp(DWORD v, DWORD unit) { return (v + unit - 1) / unit * unit; }

// Bytes of a line of `pixels` pixels at `depth` bits, padded as the device
// delivers lines.
DWORD PaddedLineBytes(DWORD pixels, WORD depth) {
    // Lines end on a 4-byte boundary: 100 pixels take 16 bytes at 1 bit, 52 at 4 bits and 100 at 8
    // bits. Any other depth is taken as three bytes a pixel in groups of four pixels, so 101
    // pixels take 12 * 26 = 312 bytes.
    switch (depth) {
    case 1: return 4 * ((pixels + 31) / 32);
    case 8: return RoundUp(pixels, 4);
    case 4: return 4 * ((4 * pixels + 31) / 32);
    default: return 12 * ((pixels + 3) / 4);
    }
}

// Lines become pixels per line and the other way round (a quarter turn).
void SwapAxes(ReadParamRecord& r, WORD depth) {
    // Lines is kept first because the next statement overwrites it. The byte count comes from the
    // unrounded line count, as PaddedLineBytes pads by itself: at 24 bits, 2550 pixels by 3301
    // lines become 3304 pixels, 9912 bytes and 2550 lines.
    const DWORD lines = r.Lines;
    r.Lines = r.PixelsPerLine;
    r.PixelsPerLine = depth == 1 ? RoundUp(lines, 32) : RoundUp(lines, 4);
    r.BytesPerLine = PaddedLineBytes(lines, depth);
}

// A detected page size replaces the geometry where it was detected.
void TakeDetected(ReadParamRecord& r, const DetectedPageSize& d, WORD depth) {
    // Each axis is taken on its own, and a value below 1 leaves that axis as computed. The byte
    // count carries no line padding here: 1701 pixels at 24 bits give 5103.
    if (d.width >= 1) {
        r.PixelsPerLine = static_cast<DWORD>(d.width);
        r.BytesPerLine = static_cast<DWORD>(depth) * static_cast<DWORD>(d.width) / 8;
    }
    if (d.length >= 1) r.Lines = static_cast<DWORD>(d.length);
}

// Model kind 12 labels read on a carrier sheet.
bool IsLabelModelSlot(const ImageSlotParam& s) {
    const WORD c = s.ImageComposition;
    return model::ModelKind() == 12 && PaperFromAdf(s) && GetAutoSizeSkewKind(s) == 4 && (c <= 4 || c == 8);
}

// Fixed margins apply to the window on model kind 12 only.
bool FixedMarginsApply(DWORD* margin, DWORD* maxLength) {
    return model::ModelKind() == 12 && GetFixedMargins(margin, maxLength) != 0;
}

// The long-page window of the slot is in force.
bool LongPageWindow(const ImageSlotParam& s) {
    // The variant bit needs ResolveModelVariant to have run. Compute keeps that order by calling
    // ComputeMaxima, which resolves the variant first, before RegionWindow and PaperWindow.
    return s.LongPage != 0 && (ModelVariant().Bits & 2) != 0 && s.LongPageWidth != 0 && s.LongPageLength != 0;
}

// The per-resolution long-page length of `resolution`; 0 when the model has
// no table or no entry for it.
DWORD LongPageLengthForResolution(WORD resolution) {
    // Entries are 6 packed bytes, a WORD resolution and a DWORD length, and resolution 0 ends the
    // table. The fields are copied out with memcpy because the length sits at offset 2, where a
    // plain struct would have padding. A table without the closing 0 entry would be read past its
    // end.
    const auto* table = static_cast<const BYTE*>(model::Row().LongPageTable);
    if (!table) return 0;
    for (;; table += 6) {
        WORD res;
        DWORD length;
        std::memcpy(&res, table, 2);
        if (res == 0) return 0;
        std::memcpy(&length, table + 2, 4);
        if (res == resolution) return length;
    }
}

bool HasLongPageTable() { return model::Row().LongPageTable != nullptr; }

// The carrier-sheet state of a slot.
struct CarrierState {
    // Several modes may be set at once; the width rules test mode1, then mode2, then mode3, and
    // the first one set wins.
    bool mode1 = false;
    bool mode2 = false;
    int mode3 = 0;
    bool Any() const { return mode1 || mode2 || mode3 != 0; }
};

// The maxima of the slot (steps of the maximum width and length).
struct Maxima {
    DWORD width = 0;
    DWORD length = 0;
    // Stays at the row's value when width is clipped or replaced, so that carrier mode 2 can
    // double the unclipped width.
    DWORD typeWidth = 0;  // the maximum-size row's own width
};

// Each step overwrites the one before, so the order is the precedence. For the length it runs from
// the size row through the model override, fixed margins and flatbed to the long page; for the
// width, a carrier sheet comes last and also replaces the gray limit.
Maxima ComputeMaxima(const ImageSlotParam& s, const CarrierState& cs, int kind, WORD yResolution) {
    ResolveModelVariant();
    const MaxSizeRow& row = CurrentMaxSizeRow();
    Maxima m{row.width, row.length, row.width};
    const ScannerTableEntry& t = model::Row();
    if (t.MaxLengthOverride != 0) m.length = t.MaxLengthOverride;
    DWORD margin = 0, typeLength = 0;
    if (FixedMarginsApply(&margin, &typeLength)) m.length = typeLength + 2 * margin;
    if (t.FlatbedLength != 0 && s.PaperSupply == 1) m.length = t.FlatbedLength;
    if (LongPageWindow(s)) {
        // The length of type 10 is the fallback. A model with a per-resolution table never looks
        // at MemoryTable, so a resolution missing from that table keeps the fallback. Otherwise
        // the second length needs both the settings switch and a resolution within its limit, and
        // the first length serves in all other cases.
        m.length = MaxSizeOfType(10).length;
        const DWORD first = t.MemoryTable[0], second = t.MemoryTable[1], secondLimit = t.MemoryTable[3];
        if (HasLongPageTable()) {
            const DWORD l = LongPageLengthForResolution(yResolution);
            if (l != 0) m.length = l;
        } else if (ModuleSettings().LongPageSwitch != 0 && second != 0 && secondLimit >= yResolution) {
            m.length = second;
        } else if (first != 0) {
            m.length = first;
        }
    }
    if (s.ImageComposition == 2 && (model::WidthLimitFlags() & 0x10) != 0 && m.width > kGrayWidthLimit)
        m.width = kGrayWidthLimit;
    const DWORD cw = t.CarrierSheetWidth;
    // In modes 1 and 2 the full window holds two halves side by side, and the carrier-side kind
    // asks for one of them. A row width of 10200 in mode 2 thus gives 20400 for the window and
    // 10200 for the side.
    if (kind != kReadParamsCarrierSide) {
        if (cs.mode1) m.width = 2 * cw;
        else if (cs.mode2) m.width = 2 * m.typeWidth;
        else if (cs.mode3 != 0) m.width = cw;
    } else {
        if (cs.mode1) m.width = cw;
        else if (cs.mode2) m.width = m.typeWidth;
        else if (cs.mode3 != 0) m.width = cw;
    }
    return m;
}

// The width and length of a carrier-sheet window from the slot's region.
void CarrierWindowSize(ScWindow& w, const ImageSlotParam& s, const CarrierState& cs, int kind) {
    w.Left = w.Top = 0;
    // Mode 3 alone is not doubled. Dividing by 5 is the doubled form of dividing by 10: a region
    // width of 102000 gives 20400 instead of 10200.
    const bool doubled = kind != kReadParamsCarrierSide && (cs.mode1 || cs.mode2);
    w.Width = doubled ? s.RegionWidth / 5 : s.RegionWidth / 10;
    w.Length = s.RegionLength / 10;
}

ScWindow RegionWindow(const ImageSlotParam& s, const CarrierState& cs, int kind) {
    ScWindow w{s.RegionLeft / 10, s.RegionTop / 10, s.RegionWidth / 10, s.RegionLength / 10};
    // The long page replaces the region only while no ICAP_FRAMES value is found, so a frame that
    // was set keeps its place. The carrier sheet, applied last, overrides both.
    if (LongPageWindow(s) && FindCapValue(ICAP_FRAMES) == 0) w = {0, 0, s.LongPageWidth / 10, s.LongPageLength / 10};
    if (cs.Any()) CarrierWindowSize(w, s, cs, kind);
    return w;
}

// The window of the paper itself, for overscan.
ScWindow PaperWindow(const ImageSlotParam& s, const CarrierState& cs, int kind) {
    ScWindow w{0, 0, 0, 0};
    // The long page comes first here whatever ICAP_FRAMES holds, unlike in RegionWindow. The
    // custom codes take their size from the slot's own fields, so they are tested before the
    // table. A code without a table entry leaves a window of 0 by 0.
    if (LongPageWindow(s)) {
        w.Width = s.LongPageWidth / 10;
        w.Length = s.LongPageLength / 10;
    } else if (s.PaperSize == kPaperCustom) {
        w.Width = s.CustomWidth / 10;
        w.Length = s.CustomLength / 10;
    } else if (s.PaperSize == kPaperCustom2) {
        w.Width = s.CustomWidth2 / 10;
        w.Length = s.CustomLength2 / 10;
    } else if (s.PaperSize == kPaperCustom3) {
        w.Width = s.CustomWidth3 / 10;
        w.Length = s.CustomLength3 / 10;
    } else if (const PaperSizeEntry* e = FindPaperSizeEntry(s.PaperSize)) {
        w.Width = e->Width / 10;
        w.Length = e->Length / 10;
    }
    if (cs.Any()) CarrierWindowSize(w, s, cs, kind);
    return w;
}

// Callers hand this struct to the support library as an array of int, so its members must stay
// consecutive ints. The first one tells whether the paper comes from the ADF.
ComputeInfoFlags InfoFlags(const ImageSlotParam& s) { return {PaperFromAdf(s) ? 1 : 0, 0, 1}; }

// Enlarges the window by the overscan code; the maxima may change with it.
// Returns the plain window's clipped width and length (from the library).
void ApplyOverscan(WORD code, const ImageSlotParam& s, const CarrierState& cs, int kind, bool scanWindow, WORD xres,
                   WORD yres, WORD readDepth, Maxima& m, ScWindow& w, DWORD* plainWidth, DWORD* plainLength) {
    // This first pass must run before the maxima and the window change below: it records the size
    // without overscan, which Compute later subtracts to get the overscan's share.
    ReadParamRecord scratch{};
    const ComputeInfoFlags flags = InfoFlags(s);
    supportlib::SC_ComputeImageInfo(xres, yres, readDepth, s.ColorReduce, m.width, m.length, &w, &scratch,
                                    reinterpret_cast<const int*>(&flags));
    *plainWidth = scratch.Width;
    *plainLength = scratch.Length;

    const ScannerTableEntry& t = model::Row();
    const DWORD cw = t.CarrierSheetWidth;
    if (cw != 0) {
        // With a carrier width in the model row the maximum is set anew, also when no carrier mode
        // is on; it then becomes one sheet width. Otherwise up to two sheet widths are allowed,
        // except that the scan window's carrier side gets one in modes 1 and 3.
        const bool single = scanWindow ? cs.mode2 || ((cs.mode1 || cs.mode3 != 0) && kind != kReadParamsCarrierSide)
                                       : cs.mode2 || cs.mode1 || cs.mode3 != 0;
        if (single) m.width = std::min(m.width, 2 * cw);
        else m.width = cw;
    }
    if (t.FlatbedWidth != 0 && s.PaperSupply == 1) m.width = t.FlatbedWidth;
    if (IsModelCapabilityBit(0x80000038)) m.length = t.MaxLengthOverride;

    w = PaperWindow(s, cs, kind);
    // The diagonal is the longest extent a skewed page can have in either direction. Letter paper,
    // 10200 by 13200, gives 16681 for both sides before the maxima cut it.
    if ((code & 0xF) == kOverscanDiagonal) {
        const DWORD d = static_cast<DWORD>(std::hypot(static_cast<double>(w.Width), static_cast<double>(w.Length)));
        w.Width = std::min(d, m.width);
        w.Length = std::min(d, m.length);
    }
    if ((code & kOverscanMaxWidth) != 0) w.Width = m.width;
    if ((code & kOverscanMaxLength) != 0) w.Length = m.length;
    DWORD margin = 0, typeLength = 0;
    // The bits 0x60 stand for growth in width and 0x90 for growth in length, so code 240 (0xF0)
    // enlarges both, 144 (0x90) only the length and 96 (0x60) only the width. The fixed margin
    // counts once for each edge, hence twice; the model's units are already the total for both
    // edges.
    if (FixedMarginsApply(&margin, &typeLength)) {
        if ((code & 0x60) != 0) w.Width += 2 * margin;
        if ((code & 0x90) != 0) w.Length += 2 * margin;
    } else {
        const DWORD horizontal = static_cast<DWORD>(t.MaxWidthUnits);
        const DWORD vertical = static_cast<DWORD>(t.MaxLengthUnits);
        if ((code & 0x60) != 0) w.Width += horizontal;
        // A model without a vertical amount uses the horizontal one for the length as well.
        if ((code & 0x90) != 0) w.Length += vertical != 0 ? vertical : horizontal;
    }
    // Only the width is held to its maximum here. The length goes on as it is, and the library
    // receives m.length next to it.
    w.Width = std::min(w.Width, m.width);
}

// What a slot's paper code and region were before the computation.
struct SavedRegion {
    // The slot's paper code and the working record's are kept apart because the slot passed in
    // need not be the working record, and ApplyReportedPaperSize overwrites both.
    DWORD left, top, width, length;
    WORD paper;
    WORD workingPaper;
};

void ApplyReportedPaperSize(ImageSlotParam& s) {
    // 0xFFFF means that no size was reported. A known code goes into all the shared records, since
    // later steps such as GetOverscanCode read WorkingParam rather than s. The region then becomes
    // the whole paper from the origin; if the paper code has no table entry, only the origin is
    // reset.
    const WORD reported = ModuleSettings().ReportedPaperSize;
    const PaperSizeEntry* e = reported != 0xFFFF ? FindPaperSizeEntry(reported) : nullptr;
    if (e) {
        auto set = [&](ImageSlotParam& r) { r.PaperSize = reported; };
        ForThree(set);
        ForSlots(set);
        s.PaperSize = reported;
    }
    const PaperSizeEntry* size = FindPaperSizeEntry(s.PaperSize);
    s.RegionLeft = s.RegionTop = 0;
    if (size) {
        s.RegionWidth = size->Width;
        s.RegionLength = size->Length;
    }
}

void RestoreRegion(ImageSlotParam& s, const SavedRegion& saved, bool scanWindow) {
    // The shared records come first and s last, because s may be one of them and must end with its
    // own paper code. Every shared record ends with the working record's code. For the scan
    // window, the saved region is also written to both sides and the slots.
    auto paper = [&](ImageSlotParam& r) { r.PaperSize = saved.workingPaper; };
    ForThree(paper);
    ForSlots(paper);
    auto region = [&](ImageSlotParam& r) {
        r.RegionLeft = saved.left;
        r.RegionTop = saved.top;
        r.RegionWidth = saved.width;
        r.RegionLength = saved.length;
        r.PaperSize = saved.paper;
    };
    region(s);
    if (scanWindow) {
        region(FrontSideStore.param);
        region(BackSideStore.param);
        ForSlots(region);
    }
}

// Works in stages: carrier state and size detection, resolution and depths, maxima and window,
// overscan, the library's computation, and last the turn or detected size for the kind asked. The
// slot's region may be changed for the duration and is put back at the end, so a return added in
// between would leave the altered values in the records.
void Compute(ImageSlotParam& s, ImageSlotParamEx& x, ReadParamRecord& rp, int kind, int takeDetected,
             bool scanWindow) {
    CarrierState cs;
    cs.mode1 = IsCarrierSheetMode1(s);
    cs.mode2 = IsCarrierSheetMode2();
    cs.mode3 = GetCarrierSheetMode3StateOf(s);
    const WORD method = GetAutoSizeSkewKind(s);

    const bool restore = cs.Any() || method == 2;
    // Must be taken before the reported size is applied, or the restore would write back the
    // changed values.
    const SavedRegion saved{s.RegionLeft, s.RegionTop, s.RegionWidth, s.RegionLength, s.PaperSize,
                            WorkingParam.PaperSize};
    if (method == 2) ApplyReportedPaperSize(s);

    WORD xres = s.XResolution, yres = s.YResolution;
    if (kind == kReadParamsDeviceWindow || kind == kReadParamsCarrierSide) {
        DWORD pair = 0;
        if (SendReadDepthEscape(s, &pair, x)) {
            // The escape packs both resolutions into one DWORD, X in the low word and Y in the
            // high word: 0x0258012C is 300 by 600. Other kinds keep the slot's own resolutions.
            xres = static_cast<WORD>(pair & 0xFFFF);
            yres = static_cast<WORD>(pair >> 16);
        }
    }

    // Two depths are needed: readDepth is what the device delivers and sizes the library's
    // computation; kindDepth is the output's, except for the device window. A page read in gray
    // for binary output has 8 and 1.
    const WORD readDepth = GetReadBitDepth(x, nullptr, 1, s);
    const WORD kindDepth = GetReadBitDepth(x, nullptr, kind == kReadParamsDeviceWindow ? 1 : 0, s);

    Maxima m = ComputeMaxima(s, cs, kind, yres);
    ScWindow w = RegionWindow(s, cs, kind);

    const WORD code = static_cast<WORD>(GetOverscanCode(0) & 0xFFFF);
    DWORD plainWidth = 0, plainLength = 0;
    if (code != 0) ApplyOverscan(code, s, cs, kind, scanWindow, xres, yres, readDepth, m, w, &plainWidth, &plainLength);

    if (scanWindow) {
        // These calls act on the device handle, so computing a window is more than arithmetic: the
        // scan window also sends the overscan code, 0 included, while a slot computation sets the
        // JPEG level or resets the sides.
        supportlib::SC_SetEachSide(DeviceHandle, 0);
        WORD data = code;
        supportlib::SC_Escape(kEscapeOverscanCode, &data, DeviceHandle);
    } else {
        WORD compression = 0, quality = 0;
        if (GetSlotCompression(&compression, &quality, 1, s, x) && compression == TWCP_JPEG) {
            MapPercentToLevelCode(quality, nullptr, nullptr, 1);
        } else {
            supportlib::SC_SetEachSide(DeviceHandle, 0);
        }
    }

    // The library's answer is not checked: it is 0 when it had to cut the
    // length, and the record holds what it wrote.
    const ComputeInfoFlags flags = InfoFlags(s);
    const int* flagWords = reinterpret_cast<const int*>(&flags);
    if ((model::Row().ImageInfoFlags & 0x1) != 0) {
        supportlib::SC_ComputeImageInfo2(xres, yres, readDepth, s.ColorReduce, m.width, m.length, s.RegionWidth / 10,
                                         static_cast<int>(s.CustomLength / 10), &w, &rp, flagWords);
    } else {
        supportlib::SC_ComputeImageInfo(xres, yres, readDepth, s.ColorReduce, m.width, m.length, &w, &rp, flagWords);
    }
    // Only the growth through overscan is stored: 2590 against a plain 2550 gives 40. The
    // subtraction is unsigned and relies on the enlarged size not being the smaller one. With code
    // 0 this step leaves both fields alone.
    if (code != 0) {
        rp.OverscanWidth = rp.Width - plainWidth;
        rp.OverscanLength = rp.Length - plainLength;
    }
    rp.XResolution = xres;
    rp.YResolution = yres;

    if (IsLabelModelSlot(s)) {
        const WORD c = s.ImageComposition;
        // Labels get a fixed window from the origin whatever the region says, and this second
        // computation overwrites the geometry of the first. Compositions 2 and 8 get half the
        // length of the others.
        const DWORD length = (c == 2 || c == 8) ? kLabelLengthGray : kLabelLength;
        ScWindow label{0, 0, kLabelWidth, length};
        supportlib::SC_ComputeImageInfo(xres, yres, readDepth, s.ColorReduce, kLabelWidth, length, &label, &rp,
                                        flagWords);
    }

    // Kept before turning, splitting and detection change the main fields, so that the record
    // still tells the geometry as computed for the read.
    rp.ReadBytesPerLine = rp.BytesPerLine;
    rp.ReadPixelsPerLine = rp.PixelsPerLine;
    rp.ReadLines = rp.Lines;

    const bool turns = AngleTurns(s.RotationAngle);
    if (kind == kReadParamsRotated) {
        if (!scanWindow && turns) SwapAxes(rp, readDepth);
    } else if (kind == kReadParamsImage) {
        // The conditions under which the reading detects the page size.
        const bool methodDetects = method == 1 || method == 4 || method == 6 || method == 8;
        // A lambda, so that the queries behind it, an escape among them, run only on the paths
        // that ask, and stop at the first that holds.
        auto detects = [&] {
            return methodDetects || UsesDeviceJpegForSlot(s, x, 0) || SendReadDepthEscape(s, nullptr, x) ||
                   (GetImageOutputMode() & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0 || cs.Any();
        };
        const DetectedPageSize* page = CurrentPageDetectedSize();
        const bool ramPath = takeDetected != 0 && GetCacheMode() == 2 && page != nullptr;
        const bool hardwareRotation = model::HardwareRotation() != 0 && x.HardwareRotation != 0 && s.Rotation != 0;
        if (ramPath) {
            const bool detected = detects();
            // Without detection or a turn the pixel count stands and only the line bytes change to
            // the output depth: 2550 pixels read at 8 bits for binary output take 4 * 80 = 320
            // bytes. A detected size is taken as it is, with no swap after it.
            if (scanWindow && !detected && !turns) rp.BytesPerLine = PaddedLineBytes(rp.PixelsPerLine, kindDepth);
            else if (detected || turns) TakeDetected(rp, *page, readDepth);
        } else if (!scanWindow) {
            if (hardwareRotation || detects()) {
                if (const DetectedPageSize* reader = ImageReaderDetectedSize()) {
                    TakeDetected(rp, *reader, readDepth);
                    // A negative axis was not detected and still has the computed, unturned value,
                    // so the turn is made here. With both axes detected there is no swap.
                    if ((reader->width < 0 || reader->length < 0) && turns) SwapAxes(rp, kindDepth);
                } else {
                    // Halving comes before the swap, since a split page is divided along its read
                    // lines; after a quarter turn those are the pixels per line.
                    if (IsSplitImageAvailable(0)) rp.Lines /= 2;
                    if (turns) SwapAxes(rp, kindDepth);
                }
            } else if (turns) {
                SwapAxes(rp, readDepth);
            }
        } else {
            if (!(hardwareRotation || detects())) {
                if (IsSplitImageAvailable(0)) rp.Lines /= 2;
            } else if (const DetectedPageSize* reader = ImageReaderDetectedSize()) {
                TakeDetected(rp, *reader, readDepth);
            }
            // Unlike the slot path, the scan window is turned even after a detected size was
            // taken.
            if (turns) SwapAxes(rp, kindDepth);
        }
    }
    if (restore) RestoreRegion(s, saved, scanWindow);
}

}  // namespace

// A null slot or ext stands for the working record, and a null params makes the call do nothing.
// The slot is not const because its region and paper code may change during the computation.
void ComputeSlotReadParams(ImageSlotParamEx* ext, ImageSlotParam* slot, ReadParamRecord* params, int kind,
                           int takeDetected) {
    if (!params) return;
    Compute(slot ? *slot : WorkingParam, ext ? *ext : WorkingParamEx, *params, kind, takeDetected, false);
}

// Always works on the working records and allows the detected page size. It touches the device and
// may rewrite the side and slot regions, which ComputeSlotReadParams does not do to them.
void ComputeScanWindow(ReadParamRecord* params, int kind) {
    if (!params) return;
    Compute(WorkingParam, WorkingParamEx, *params, kind, 1, true);
}

// Settles a TWAIN overscan request in rising precedence (slot or global default, the application's
// value, the rule of the size and skew method) and then turns it into the code ApplyOverscan
// reads. A force of 1 only switches off one of the side rules of method 4.
DWORD GetOverscanCode(int force) {
    const ImageSlotParam& w = WorkingParam;
    const DWORD flags = model::ModelFlags334();
    bool adf = PaperFromAdf(w);
    if (w.BorderDetection == 3 && (((flags & 0x4000) != 0 && (flags & 0x400) != 0) || (flags & 0x200) != 0))
        adf = true;
    const CapabilityModuleValues& caps = CapabilityValues();

    WORD request = 0;
    // 4 is TWOV_ALL, here and below.
    if ((w.DefaultOverScan != 0 || caps.GlobalOverscan != 0) && adf) request = 4;
    // The application's own value decides, TWOV_NONE included: with no
    // overscan the device reads the frame, not the whole paper.
    if (FindCapValue(ICAP_OVERSCAN) != 0) request = caps.Overscan;

    const bool wide = (flags & 0x100000) != 0;
    switch (GetAutoSizeSkewKind(w)) {
    case 1:
        if (FindCapValue(ICAP_EXT_LENGTHDETECTION) != 0) {
            // Stays 0 when no model is selected or the support library is not bound, which leaves
            // the request as it was.
            WORD value = 0;
            if (SelectedModelId != 0xFFFF && IsSupportDllBound())
                supportlib::CAP_GetSettingData(ICAP_EXT_LENGTHDETECTION, &value);
            if (value == 11) request = 4;
        }
        break;
    case 4: {
        const bool sideRule = (force != 1 && (flags & 0x400) != 0 && (model::OverscanSides() & 0x100) != 0) ||
                              ((flags & 0x4000) != 0 && (flags & 0x400) != 0);
        if (wide && (IsCarrierSheetMode1(w) || GetCarrierSheetMode3State() != 0)) request = 4;
        else if (sideRule) request = 4;
        break;
    }
    case 6:
        if (wide && IsCarrierSheetMode1(w)) {
            request = 4;
        } else {
            if (GetCarrierSheetMode3State() != 0) request = 4;
            if ((SourceOptions().BorderDetectionOpt & 0x2) != 0) {
                // On this model with FBCrop 1, a PaperSupply of 1 cancels the request, even one
                // that carrier mode 3 has just set.
                if (model::ModelId() == 26 && w.FBCrop == 1) request = w.PaperSupply == 1 ? 0 : 4;
                else request = 4;
            }
        }
        break;
    default: break;
    }

    // With side support, codes have bits in the high half, which ApplyOverscan reads as growth per
    // direction; without it the low codes ask for maxima or the diagonal. TWOV_LEFTRIGHT gives 96
    // either way.
    const bool sides = (model::OverscanSides() & 0x44) != 0 && adf;
    WORD code = 0;
    switch (request) {
    case TWOV_AUTO: code = sides ? 240 : 8; break;
    case TWOV_TOPBOTTOM: code = sides ? 144 : 1; break;
    case TWOV_LEFTRIGHT: code = 96; break;
    case TWOV_ALL: code = sides ? 240 : 3; break;
    default: code = 0; break;
    }
    // Overrides everything above, also a request for no overscan.
    if (caps.AllSidesOverscan != 0) code = 240;
    return code;
}

void FillRotationRecord(const ImageSlotParam& slot, RotationRecord* record, int flip) {
    if (!record) return;
    std::memset(record, 0, sizeof *record);
    record->Binding = slot.Binding;
    // When the device turns the page itself, the software angle must be 0 or the image would be
    // turned twice. The decision reads the working records, not the slot passed in.
    const bool hardware = model::HardwareRotation() != 0 && WorkingParamEx.HardwareRotation != 0 &&
                          WorkingParam.Rotation != 0;
    double angle = hardware ? 0.0 : slot.RotationAngle;
    // With binding 3 the flipped side stands on its head: 90 becomes 270, and 270 becomes 450 and
    // wraps to 90. The wrap drops any fraction of a degree.
    if (flip != 0 && slot.Binding == 3) {
        angle += 180.0;
        if (WholeDegrees(angle) >= 360) angle = static_cast<double>(static_cast<long>(angle) % 360);
    }
    // Angles within about half a degree of a full turn count as none: 0.3 and 359.6 both become 0.
    if (WholeDegrees(angle) % 360 == 0) angle = 0.0;
    record->Angle = angle;
    record->SizeDetection3 = GetAutoSizeSkewKind(WorkingParam) == 3 ? 1 : 0;
}

void FillBackRotationRecord(RotationRecord* record) {
    const ImageSlotParam& w = WorkingParam;
    // The back side's record, flipped, is used only while a double-sided sheet from supply 0 has
    // no front image counted yet. In every other case the front side's record is used unflipped.
    const bool duplexStart = CurrentPageState() > 3 && model::DuplexUnit() != 0 && w.DoubleSide != 0 &&
                             w.PaperSupply == 0 && FrontImageCountOfSheet() == 0;
    if (duplexStart) FillRotationRecord(BackSideStore.param, record, 1);
    else FillRotationRecord(FrontSideStore.param, record, 0);
}

void FillSlotRotation(RotationRecord* record, const ImageSlotParam& slot) {
    if (!record) return;
    std::memset(record, 0, sizeof *record);
    record->Binding = slot.Binding;
    // Unlike FillRotationRecord, Rotation and the size detection come from the slot itself, and
    // there is no flip for the binding; only the hardware switch is still the working record's.
    const bool hardware = model::HardwareRotation() != 0 && WorkingParamEx.HardwareRotation != 0 && slot.Rotation != 0;
    double angle = hardware ? 0.0 : slot.RotationAngle;
    if (WholeDegrees(angle) % 360 == 0) angle = 0.0;
    record->Angle = angle;
    record->SizeDetection3 = GetAutoSizeSkewKind(slot) == 3 ? 1 : 0;
}

DWORD LinesPerBufferFor(DWORD cacheMegabytes, LONG bitsPerPixel, LONG width, LONG length, DWORD cachePage) {
    // The result is a number of pages. 64-bit arithmetic keeps large pages from overflowing: 2550
    // by 3300 at 24 bits is 25245000 bytes, so a 64 MB cache holds 2.
    const int64_t lineBytes = static_cast<int64_t>(bitsPerPixel) * width / 8;
    const int64_t pageBytes = lineBytes * length;
    uint64_t pages = 0;
    if (pageBytes > 0) pages = static_cast<uint64_t>(cacheMegabytes) * 1048576u / static_cast<uint64_t>(pageBytes);
    // An empty size, or a page larger than the cache, still counts as one page. The limit is
    // applied last, so a cachePage of 0 gives 0.
    if (pages == 0) pages = 1;
    return static_cast<DWORD>(std::min<uint64_t>(pages, cachePage));
}

DWORD ComputeLinesPerBuffer() {
    // Zeroed first, so that if the query fills nothing in, the size is 0 and the result is one
    // page, within the CachePage limit.
    TW_IMAGEINFO info{};
    GetCurrentPageImageInfo(&info);
    const ImageSlotParam& front = FrontSideStore.param;
    return LinesPerBufferFor(front.CacheSize, info.BitsPerPixel, info.ImageWidth, info.ImageLength, front.CachePage);
}
