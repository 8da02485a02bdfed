// Paper sizes, units and scan area.
#include "vazazu/scanctl/params/PaperSizes.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"

#include "platform/twain/Twain.h"

#include <iterator>

namespace {

// Keeps the paper table, paper lists and largest scan sizes, and turns a chosen paper into the
// region fields of the image records. A paper code leads to an entry, the entry's size becomes the
// region, and GetScanRectFromRecord turns the region into a rectangle for the TWAIN frames. Size
// checks use shared state: ResolveModelVariant rewrites one row of g_maxSizes and fills g_variant,
// so it has to run again after a change of model, supply, composition or long-page length.
struct PaperRow {
    WORD code;
    const char* name;
    DWORD width, length;
    BYTE device;
    int twss;  // -1: not reported
};

constexpr DWORD kCsW = 103940, kCsL = 168000;  // the full carrier-sheet window

// A code is not a row index: code 1 is at index 0 and code 0 at index 31, so lookups compare
// codes. Codes 0, 32 and 33 must keep this relative order, because PaperEntries fills its custom
// slots in table order.
constexpr PaperRow kPaperRows[] = {
    {1, "A3 (297x420mm)", 140316, 198432, 0x83, 11},
    {2, "A3L (420x297mm)", 198432, 140316, 0x93, 11},
    {3, "A4 (210x297mm)", 99216, 140316, 0x84, 1},
    {4, "A4L (297x210mm)", 140316, 99216, 0x94, 1},
    {5, "A5 (148x210mm)", 69924, 99216, 0xC0, 5},
    {6, "A5L (210x148mm)", 99216, 69924, 0x95, 5},
    {7, "A6 (105x148mm)", 49608, 69924, 0xC0, 13},
    {8, "A6L (148x105mm)", 69924, 49608, 0xC0, 13},
    {9, "B3 (353x500mm)", 166772, 236220, 0xC0, 12},
    {10, "B3L (500x353mm)", 236220, 166772, 0xC0, 12},
    {11, "B4 (257x364mm)", 121428, 171972, 0x8C, 6},
    {12, "B4L (364x257mm)", 171972, 121428, 0x9C, 6},
    {13, "B5 (182x257mm)", 85992, 121428, 0x8D, 2},
    {14, "B5L (257x182mm)", 121428, 85992, 0x9D, 2},
    {15, "B6 (128x182mm)", 60480, 85992, 0xC0, 7},
    {16, "B6L (182x128mm)", 85992, 60480, 0xC0, 7},
    {17, "Double Letter (11x17in)", 132000, 204000, 0x86, 9},
    {18, "Double LetterL (17x11in)", 204000, 132000, 0x96, 9},
    {19, "Letter (8.5x11in)", 102000, 132000, 0x87, 3},
    {20, "LetterL (11x8.5in)", 132000, 102000, 0x97, 3},
    {21, "Legal (8.5x14in)", 102000, 168000, 0x8F, 4},
    {22, "LegalL (14x8.5in)", 168000, 102000, 0x9F, 4},
    {23, "C4 (229x324mm)", 108189, 153071, 0xC0, 14},
    {24, "C4L (324x229mm)", 153071, 108189, 0xC0, 14},
    {25, "C5 (162x229mm)", 76535, 108189, 0xC0, 15},
    {26, "C5L (229x162mm)", 108189, 76535, 0xC0, 15},
    {27, "C6 (114x162mm)", 53858, 76535, 0xC0, 16},
    {28, "C6L (162x114mm)", 76535, 53858, 0xC0, 16},
    {29, "US Executive (7.25x10.5in)", 87000, 126000, 0xC0, 10},
    {30, "US ExecutiveL (10.5x7.25in)", 126000, 87000, 0xC0, 10},
    {31, "Business Card (55x91mm)", 25992, 42996, 0xC0, 53},
    {0, "Custom", 102000, 168000, 0xC0, 0},
    {32, "Custom2", 102000, 168000, 0xC0, 0},
    {33, "Custom3", 102000, 168000, 0xC0, 0},
    {34, "A3 (297x420mm)", kCsW, kCsL, 0xC0, 1},
    {35, "B4 (257x364mm)", kCsW, kCsL, 0xC0, 2},
    {36, "Double Letter (11x17in)", kCsW, kCsL, 0xC0, 3},
    {37, "Automatic detection", kCsW, kCsL, 0xC0, 0},
    {38, "Carrier Sheet Size (220x297mm)", kCsW, kCsL, 0xC0, 0},
    {39, "A4 (210x297mm)", kCsW, kCsL, 0xC0, 1},
    {40, "A5 (148x210mm)", kCsW, kCsL, 0xC0, 5},
    {41, "A6 (105x148mm)", kCsW, kCsL, 0xC0, 13},
    {42, "Post card (100x148mm)", kCsW, kCsL, 0xC0, 0},
    {43, "B5 (182x257mm)", kCsW, kCsL, 0xC0, 2},
    {44, "B6 (128x182mm)", kCsW, kCsL, 0xC0, 7},
    {45, "Letter (8.5x11in)", kCsW, kCsL, 0xC0, 3},
    {46, "Business Card (55x91mm)", kCsW, kCsL, 0xC0, 53},
    {47, "Business Card (L) (91x55mm)", kCsW, kCsL, 0xC0, 0},
    {48, "Photo E portrait (83x117mm)", kCsW, kCsL, 0xC0, 0},
    {49, "Photo E landscape (117x83mm)", kCsW, kCsL, 0xC0, 0},
    {50, "Photo L portrait (89x127mm)", kCsW, kCsL, 0xC0, 0},
    {51, "Photo L landscape (127x89mm)", kCsW, kCsL, 0xC0, 0},
    {52, "Photo LL portrait (127x178mm)", kCsW, kCsL, 0xC0, 0},
    {53, "Photo LL landscape (178x127mm)", kCsW, kCsL, 0xC0, 0},
    {54, "Automatic detection", kCsW, kCsL, 0xC0, 0},
    {55, "", 102000, 140316, 0xC0, -1},
};

const PaperRow* FindRow(WORD code) {
    for (const PaperRow& r : kPaperRows)
        if (r.code == code) return &r;
    return nullptr;
}

// The array of entries (built from the rows) and the three custom entries.
struct PaperEntries {
    PaperSizeEntry fixed[std::size(kPaperRows)];
    // Codes 0, 32 and 33 are held in both arrays; FindPaperSizeEntry hands out these copies, so a
    // size changed there does not show in fixed.
    PaperSizeEntry custom[3];
    PaperEntries() {
        int n = 0, c = 0;
        for (const PaperRow& r : kPaperRows) {
            const PaperSizeEntry e{r.code, 0, r.device, r.width, r.length};
            fixed[n++] = e;
            if (r.code == kPaperCustom || r.code == kPaperCustom2 || r.code == kPaperCustom3) custom[c++] = e;
        }
    }
};
PaperEntries& Entries() {
    static PaperEntries entries;
    return entries;
}

// The paper lists of the scanner types. The paper-size list dialog writes
// the user's order into them (several types share a list).
WORD g_listA[] = {3, 5, 6, 7, 8, 13, 15, 16, 19, 21, 29, 31, 0, 32, 33, 0xFFFF};
WORD g_listB[] = {3, 5, 6, 7, 8, 13, 15, 16, 19, 21, 29, 0, 32, 33, 0xFFFF};
WORD g_listC[] = {1, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 16, 19, 20, 21, 29, 30, 17, 0, 32, 33, 0xFFFF};
WORD g_listD[] = {3, 5, 7, 13, 15, 19, 21, 29, 0, 32, 33, 0xFFFF};
WORD g_listE[] = {1, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 16, 19, 20, 21, 29, 30, 17, 31, 0, 32, 33, 0xFFFF};
WORD g_listF[] = {7, 31, 0, 32, 33, 0xFFFF};
WORD g_listCs[] = {39, 40, 41, 43, 44, 45, 42, 46, 47, 48, 49, 50, 51, 52, 53, 38, 54, 0, 32, 33, 0xFFFF};
WORD g_listG[] = {3, 5, 6, 13, 15, 19, 21, 29, 0, 32, 33, 0xFFFF};

WORD* const g_paperLists[31] = {
    g_listA, g_listA, g_listB, g_listC, g_listD, g_listB, g_listB, g_listB, g_listC, g_listC,  // 0-9
    g_listB, g_listC, g_listC, g_listB, g_listC, g_listA, g_listA, g_listE, g_listE, g_listA,  // 10-19
    g_listA, g_listE, g_listA, g_listA, g_listE, g_listF, g_listA, g_listA, g_listE, g_listCs, g_listG,  // 20-30
};

// The two lists that follow the interface language: the "0409" list and
// the carrier-sheet list of every language but "0411". Only the paper-size
// list dialog writes them.
WORD g_alternativeList[kAlternativePaperListSize] = {3, 5, 6, 7, 8, 13, 15, 16, 19, 21, 29, 31, 0, 32, 33, 0xFFFF};
// The rest of the 64 elements is zero, and 0 is also the code of the custom paper, so a reader has
// to stop at 0xFFFF and not at a zero.
WORD g_alternativeCarrierList[kAlternativePaperListSize] = {39, 40, 41, 43, 44, 45, 42, 46, 47, 48, 49, 50,
                                                            51, 52, 53, 38, 54, 0, 32, 33, 0xFFFF};

constexpr MaxSizeRow kMax85x14{1200, 1200, 10200, 16800};
constexpr MaxSizeRow kMaxA3{1200, 1200, 14034, 20400};

MaxSizeRow g_maxSizes[31] = {
    kMax85x14, kMax85x14, kMax85x14, kMaxA3, kMax85x14, kMax85x14, kMax85x14, kMax85x14,  // 0-7
    kMaxA3, kMaxA3, kMax85x14 /* variant row */, kMaxA3, kMaxA3,                         // 8-12
    {1200, 1200, 10367, 17568}, {1200, 1200, 14592, 21504}, kMax85x14, kMax85x14, kMaxA3,  // 13-17
    {1200, 1200, 14400, 21600}, {1200, 1200, 10624, 16800}, {1200, 1200, 10624, 16800},   // 18-20
    {1200, 1200, 14400, 20400}, {1200, 1200, 10624, 16800}, {1200, 1200, 10624, 14034},   // 21-23
    {1200, 1200, 14400, 20400}, {1200, 1200, 4992, 7008}, {1200, 1200, 10200, 14032},     // 24-26
    {1200, 1200, 10448, 16800}, {1200, 1200, 14400, 20400}, {1200, 1200, 0, 0},           // 27-29
    {1200, 1200, 10304, 17056},                                                           // 30
};
constexpr int kVariantRow = kMaxSizeVariantRow;

// value replaces a width or a length in 1/1200 inch: 33600 is 28 in. The flags are tested for
// widths: 0x10 allows the feeder, 0x20 the flatbed, 0x8 composition 2 and 0x4 the other
// compositions. So 0x39 covers both sources, but composition 2 alone.
struct VariantRow {
    DWORD key, flags, value;
};
// Widths and lengths are looked up in the same rows. The closing row with key 0 stops the search,
// so a model whose key is 0 gets null, meaning no variant.
constexpr VariantRow kVariants[] = {
    {0x10000, 0x39, 12288}, {1, 0x3E, 41472},        {2, 0x3E, 65533},        {4, 0x7E, 33072},
    {8, 0x3E, 33600},       {16, 0x3E, 72816},       {32, 0x3E, 33600},       {64, 0x3E, 33600},
    {256, 0x3E, 40800},     {0x20000, 0x3E, 41472},  {0x40000, 0x3E, 72378},  {0x80000, 0x3E, 40800},
    {0x100000, 0x3E, 40800}, {0x200000, 0x3E, 40800}, {0, 0, 0},
};

const VariantRow* FindVariant(DWORD key) {
    for (const VariantRow* r = kVariants; r->key != 0; ++r)
        if (r->key == key) return r;
    return nullptr;
}

// Kept between calls. Until ResolveModelVariant first runs, its fields are 0 and CurrentMaxSizeRow
// answers with row 0.
ModelVariantState g_variant;

WORD ScannerTypeIndex() {
    const WORD t = model::ScannerType();
    return t < 31 ? t : 0;
}

bool HasFlatbed() { return (model::SourceFlags() & 0x1) != 0; }
bool PaperSizesHasAdf() { return (model::SourceFlags() & 0xE) != 0; }
bool FlatbedTypeModel() { return (model::ModelFlags208() & 0x4000) != 0 && HasFlatbed(); }

// The type index with the flatbed substitutions of the variant rules.
WORD TypeCodeForSupply(WORD type, WORD supply) {
    // Supply 1 stands for the flatbed here. The model-flag test comes first, so a type 20 scanner
    // gives 23 when it passes and 26 when it does not; other supplies keep the type.
    if (FlatbedTypeModel() && supply == 1) return 23;
    if (type == 20 && supply == 1) return 26;
    return type;
}

bool OutputModeActive() { return (GetImageOutputMode() & kOutputModeCodeMask) != 0; }

}  // namespace

PaperSizeEntry CurrentPaperEntry{0, 0, 0xC0, 102000, 168000};

PaperSizeEntry* FindPaperSizeEntry(WORD code) {
    PaperEntries& e = Entries();
    if (code == kPaperCustom) return &e.custom[0];
    if (code == kPaperCustom2) return &e.custom[1];
    if (code == kPaperCustom3) return &e.custom[2];
    for (PaperSizeEntry& entry : e.fixed)
        if (entry.Code == code) return &entry;
    return nullptr;
}

const char* PaperSizeName(WORD code) {
    const PaperRow* r = FindRow(code);
    return r ? r->name : "";
}

int PaperSupportedSizeCode(WORD code) {
    const PaperRow* r = FindRow(code);
    return r ? r->twss : -1;
}

const WORD* PaperListOfType(WORD type) { return type < 31 ? g_paperLists[type] : nullptr; }

WORD* EditablePaperListOfType(WORD type) { return type < 31 ? g_paperLists[type] : nullptr; }

WORD* AlternativePaperList(bool carrierSheet) { return carrierSheet ? g_alternativeCarrierList : g_alternativeList; }

MaxSizeRow& MaxSizeOfType(WORD type) { return g_maxSizes[type < 31 ? type : 0]; }

ModelVariantState& ModelVariant() { return g_variant; }

// The three custom codes pass before a list is looked at, so they are accepted even when there is
// no list; other codes must be in the list or follow from one of its entries.
bool IsPaperSizeSupported(const ImageSlotParam& slot, WORD code) {
    if (code == kPaperCustom || code == kPaperCustom2 || code == kPaperCustom3) return true;
    const WORD* list = GetCarrierSheetMode3StateOf(slot) != 0 ? g_listCs : PaperListOfType(ScannerTypeIndex());
    const bool mode1 = IsCarrierSheetMode1(slot);
    for (; list && *list != 0xFFFF; ++list) {
        if (*list == code) return true;
        if (!mode1) continue;
        // Codes 34 to 37 are in none of the type lists. In carrier-sheet mode 1 they are offered
        // through the half-size paper: A4 (3) brings A3 (34), B5 (13) brings B4 (35), and Letter
        // (19) brings Double Letter (36) and also automatic detection (37).
        if ((*list == 3 && code == 34) || (*list == 13 && code == 35) ||
            (*list == 19 && (code == 36 || code == 37)))
            return true;
    }
    return false;
}

// Outputs that get no value keep what the caller put there: an unknown paper code leaves all three
// untouched, and code 55 fills the sizes but not twss.
void GetSupportedSizeCode(WORD* twss, DWORD* width, DWORD* length) {
    const WORD code = WorkingParam.PaperSize;
    const PaperSizeEntry* e = FindPaperSizeEntry(code);
    if (!e) return;
    const int ss = PaperSupportedSizeCode(code);
    if (twss && code <= 54 && ss >= 0) *twss = static_cast<WORD>(ss);
    if (width) *width = e->Width;
    if (length) *length = e->Length;
}

// Maps the TWAIN size to one paper code and copies that paper's size into the records as a region
// starting at 0,0. For example, 3 gives code 19 and a region of 102000 by 132000.
void SelectPaperSizeKind(WORD twss, int publish) {
    struct KindRow {
        WORD twss, code;
    };
    static constexpr KindRow kKinds[] = {{0, 0},   {1, 3},   {2, 13},  {3, 19},  {4, 21},  {5, 5},
                                         {6, 11},  {7, 15},  {9, 17},  {10, 29}, {11, 1},  {12, 9},
                                         {13, 7},  {14, 23}, {15, 25}, {16, 27}, {53, 31}};
    // Values without a row in kKinds, such as 8, end up as the custom paper.
    WORD code = kPaperCustom;
    for (const KindRow& k : kKinds)
        if (k.twss == twss) code = k.code;
    // Not tested for null, because 0 and the codes in kKinds all exist in the paper table; a new
    // row there must name an existing code.
    const PaperSizeEntry* e = FindPaperSizeEntry(code);
    CurrentPaperEntry = *e;
    auto write = [&](ImageSlotParam& r) {
        r.PaperSize = code;
        r.RegionLeft = r.RegionTop = 0;
        r.RegionWidth = e->Width;
        r.RegionLength = e->Length;
    };
    ForThree(write);
    ForSlots(write);
    if ((model::ModelFlags334() & 0x8000) != 0) {
        ForFive([](ImageSlotParam& r) { r.CombineMode = 0; });
        if ((model::ModelFlags326() & 0x2000000) != 0 || (model::MultiImageFlags() & 0x1) != 0)
            ForSlots([](ImageSlotParam& r) { r.CombineMode = 0; });
    }
    if (publish) {
        ResetOrientationCap();
        ResetOrientationCap();
        // Has to come after the records are written, since the frame is computed from the working
        // record's current paper code.
        PublishPaperFrame();
    }
}

void GetScanRectFromRecord(AreaRect* out, const ImageSlotParam& r) {
    out->left = r.RegionLeft;
    out->top = r.RegionTop;
    out->right = r.RegionLeft + r.RegionWidth;
    out->bottom = r.RegionTop + r.RegionLength;
    // Carrier-sheet scans start at the corner and cover twice the stored width: a RegionWidth of
    // 99216 (A4) gives a right edge of 198432. Mode 2 is not asked of the record passed in, so it
    // counts just for WorkingParam itself, recognised by its address and not by its contents.
    if (IsCarrierSheetMode1(r) || (&r == &WorkingParam && IsCarrierSheetMode2())) {
        out->left = out->top = 0;
        out->right = 2 * r.RegionWidth;
    }
}

void GetScanAreaRect(AreaRect* out) { GetScanRectFromRecord(out, WorkingParam); }

const MaxSizeRow& CurrentMaxSizeRow() {
    if (WorkingParam.LongPage != 0 && g_variant.Bits != 0) return g_maxSizes[kVariantRow];
    // The mask removes the 0xA00 tag that ResolveModelVariant adds for a width variant: 0xA03
    // gives row 3. Without it the index would be past 30 and fall back to row 0.
    return MaxSizeOfType(g_variant.EffectiveCode & 0xFF);
}

int SetScanAreaIfFits(const AreaRect& rect) {
    const MaxSizeRow& row = CurrentMaxSizeRow();
    // The table is in 1/1200 inch and the rectangle in 1/12000, hence the factor 10: a width of
    // 10200 admits a right edge up to and including 102000. The far edges are tested, not the
    // size, so an offset uses up room.
    if (rect.right > 10 * row.width || rect.bottom > 10 * row.length) return 0;
    if (rect.right < rect.left || rect.bottom < rect.top) return 0;  // an inverted frame is no area
    auto write = [&](ImageSlotParam& r) {
        r.RegionLeft = rect.left;
        r.RegionTop = rect.top;
        r.RegionWidth = rect.right - rect.left;
        r.RegionLength = rect.bottom - rect.top;
    };
    ForThree(write);
    if (OutputModeActive()) ForSlots(write);
    return 1;
}

void ComputeScanRect(TW_FRAME* area, TW_FRAME* paper) {
    if (area) {
        AreaRect r{};
        GetScanAreaRect(&r);
        AreaToFrame(area, r);
    }
    if (paper) {
        const PaperSizeEntry* e = FindPaperSizeEntry(WorkingParam.PaperSize);
        const AreaRect r{0, 0, e ? e->Width : 0, e ? e->Length : 0};
        AreaToFrame(paper, r);
    }
}

void PublishPaperFrame() {
    TW_FRAME area{};
    // The library takes two frames: the new current one and a reset frame,
    // left as it is when the second is all zero.
    TW_FRAME frames[2]{};
    ComputeScanRect(&area, &frames[0]);
    if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(ICAP_FRAMES, frames);
}

WORD GetUnitCode() {
    // With no model selected or no library bound, the unit comes from the working record, where
    // values other than 1 and 2 mean inches.
    if (SelectedModelId == 0xFFFF || !IsSupportDllBound()) {
        if (WorkingParam.Unit == 1) return TWUN_CENTIMETERS;
        if (WorkingParam.Unit == 2) return TWUN_PIXELS;
        return TWUN_INCHES;
    }
    WORD units = TWUN_INCHES;
    supportlib::CAP_GetSettingData(ICAP_UNITS, &units);
    return units;
}

WORD GetMaxResolutionForMode(WORD mode) {
    const WORD code = mode & kOutputModeCodeMask;
    // Codes 3 to 18 are held to 400 dpi unless the mode has flag 4000 or 8000 and the model's
    // multi-image bit 0x100 is clear. Code 5 without flags gives 400; code 19 gives the model's
    // maximum.
    if (code >= 3 && code <= 18) {
        if ((mode & (kOutputModeFlag4000 | kOutputModeFlag8000)) == 0) return 400;
        if ((model::MultiImageFlags() & 0x100) != 0) return 400;
    }
    return model::MaxResolution();
}

WORD ResolveModelVariant() {
    const WORD type = ScannerTypeIndex();
    const WORD supply = WorkingParam.PaperSupply;
    MaxSizeRow& variant = g_maxSizes[kVariantRow];
    const MaxSizeRow& own = MaxSizeOfType(type);
    WORD code = type;
    const VariantRow* w = FindVariant(model::Row().WidthVariantKey);
    // fromAdf and fromFlatbed are exact opposites: a scanner with one source uses it whatever the
    // supply says, and one with both goes by supply, 0 being the feeder.
    const bool fromAdf = !HasFlatbed() || (PaperSizesHasAdf() && supply == 0);
    const bool fromFlatbed = HasFlatbed() && (!PaperSizesHasAdf() || supply != 0);
    const bool gray = WorkingParam.ImageComposition == 2;
    const bool allowed = w && (((w->flags & 0x10) != 0 && fromAdf) || ((w->flags & 0x20) != 0 && fromFlatbed)) &&
                         (w->flags & (gray ? 0x8 : 0x4)) != 0;
    if (allowed) {
        variant.width = w->value;
        g_variant.Bits = 1;
        // The high byte holds row 10 as a tag and the low byte keeps the type: type 3 becomes
        // 0xA03.
        code = static_cast<WORD>(TypeCodeForSupply(type, supply) | 0xA00);
    } else {
        // For a type other than 10, this replaces a variant width that an earlier call left in the
        // shared row.
        variant.width = own.width;
        g_variant.Bits = 0;
        code = TypeCodeForSupply(type, supply);
    }
    // The length variant: a model with long pages names its row by the
    // key; without one the type's own maximum length holds.
    const VariantRow* l = FindVariant(model::LengthVariantKey());
    if (l) {
        // Added after the width branch has assigned Bits, so 3 means both variants; moving it
        // earlier would lose the bit.
        g_variant.Bits |= 2;
        const DWORD extraLong = WorkingParam.LongLongPageLength;  // a packed field: read by value
        variant.length = extraLong != 0 ? extraLong : l->value;
    } else {
        variant.length = own.length;
    }
    // A length variant drops the 0xA00 tag again; the variant row is then named by VariantRow
    // instead.
    if (l) code = TypeCodeForSupply(type, supply);
    g_variant.EffectiveCode = code;
    g_variant.VariantRow = l ? kVariantRow : 0;
    return code;
}

// Looks the limit up in the table itself, so it needs no earlier ResolveModelVariant and ignores a
// LongLongPageLength that replaced the limit in the variant row.
DWORD VariantLongPageLimit() {
    const VariantRow* l = FindVariant(model::LengthVariantKey());
    return l ? l->value : 0;
}

WORD GetEffectiveModelCode(int flag) {
    if ((WorkingParam.LongPage != 0 || flag != 0) && (g_variant.Bits == 1 || g_variant.Bits == 2))
        return g_variant.VariantRow;
    return g_variant.EffectiveCode;
}
