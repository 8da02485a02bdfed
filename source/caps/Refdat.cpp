// Model reference data: the family tables and the paper-size tables, and the
// lookups over them. The tables are constant records walked by one loop each.
#include "source/caps/Refdat.h"

#include "source/caps/CapabilityContainer.h"
#include "source/core/CTWAINDS_Vondra.h"

#include <atomic>
#include <cstring>

// Turns the current model id into a family, and the family into page sizes, resolution limits and
// a GUID. The constructor copies one family record into the object, and the size queries then pick
// among six limit records by source, resolution and border mode. The resolution limits and the
// narrow-width flag are shared by the whole process, so constructing one object can change what
// others answer. Paper codes are looked up separately in zero-terminated tables whose unit is ten
// times finer than the object's sizes.
uint32_t CRefdat::MaxLPResolution = 400;
uint32_t CRefdat::MaxLLPResolution = 200;
uint32_t CRefdat::MaxELPResolution1 = 0;
uint32_t CRefdat::MaxELPResolution2 = 0;
uint32_t CRefdat::MaxELPResolution3 = 0;
uint32_t CRefdat::MaxELPResolution4 = 0;

namespace {

// ---- model families ----

struct ModelFamilyRow {
    // Both bounds are inclusive, so a family with a single id repeats it.
    uint16_t firstId;
    uint16_t lastId;
    SCANNER_TYPE family;
};

// The ranges do not overlap, so row order does not matter. Ids in the gaps, such as 24 to 27,
// belong to no row and end up as family 0.
constexpr ModelFamilyRow kModelFamilies[] = {
    {12, 16, SCANNER_TYPE_1}, {17, 17, SCANNER_TYPE_2}, {18, 18, SCANNER_TYPE_3},
    {19, 19, SCANNER_TYPE_4}, {20, 20, SCANNER_TYPE_5}, {21, 23, SCANNER_TYPE_9},
    {28, 28, SCANNER_TYPE_6}, {36, 39, SCANNER_TYPE_8}, {64, 65, SCANNER_TYPE_7},
};

// Sizes of one family, 1/1200 inch. Records without a maximum stay zero.
struct FamilySizes {
    uint32_t flatbedWidth, flatbedLength;
    uint32_t feederWidth, feederLength;
    // Record 0 serves the flatbed, and the feeder too in some families at high resolution. Higher
    // records hold equal or longer pages for lower resolutions. A width of 0 marks an unused
    // record.
    struct {
        uint32_t width, length;
    } recordMax[6];
};

struct FamilyRow {
    SCANNER_TYPE family;
    FamilySizes sizes;
};

// Used by families 0, 4 and 9 and as the fallback in SizesOf, so an edit here changes all of them.
constexpr FamilySizes kFamily0Sizes = {
    10200, 14032, 10200, 16800, {{10200, 14032}, {10200, 40800}, {10200, 150000}, {0, 0}, {0, 0}, {0, 0}}};
constexpr FamilySizes kFamily2Sizes = {
    1200, 1200, 14400, 20400, {{14400, 20400}, {14400, 40800}, {14400, 150000}, {0, 0}, {0, 0}, {0, 0}}};

constexpr FamilyRow kFamilies[] = {
    {SCANNER_TYPE_0, kFamily0Sizes},
    {SCANNER_TYPE_1,
     {14400, 21600, 14400, 21600, {{14400, 21600}, {14400, 40800}, {14400, 150000}, {0, 0}, {0, 0}, {0, 0}}}},
    {SCANNER_TYPE_2, kFamily2Sizes},
    {SCANNER_TYPE_3,
     {1200, 1200, 14032, 20400, {{14032, 40800}, {14032, 40800}, {14032, 40800}, {0, 0}, {0, 0}, {0, 0}}}},
    {SCANNER_TYPE_4, kFamily0Sizes},
    {SCANNER_TYPE_5, kFamily2Sizes},
    {SCANNER_TYPE_6,
     {10304, 14032, 10304, 17056, {{10304, 14032}, {10304, 17056}, {10304, 17056}, {0, 0}, {0, 0}, {0, 0}}}},
    {SCANNER_TYPE_7, {4992, 7008, 4992, 7008, {{4992, 7008}, {4992, 7008}, {4992, 7008}, {0, 0}, {0, 0}, {0, 0}}}},
    {SCANNER_TYPE_8,
     {10200,
      14032,
      10200,
      16800,
      {{10200, 14032}, {10200, 40800}, {10200, 127560}, {10200, 192000}, {10200, 258000}, {10200, 264000}}}},
    {SCANNER_TYPE_9, kFamily0Sizes},
};

// One inch in 1/1200 inch units, the smallest width and length of every filled limit record.
constexpr uint32_t kMinSide = 1200;

constexpr char kGuidFamily9[] = "{84F30092-2285-44B8-B4E4-A96C6FF7FD2E}";
constexpr char kGuidOther[] = "{BB204DD7-EB53-4978-91F5-DEC087AC584D}";

// ---- paper tables (1/12000 inch), each ended by a row with code 0 ----

struct PaperRow {
    // Code 0 is reserved for the end row, so a real paper needs a nonzero code.
    uint32_t code;
    uint32_t width;
    uint32_t length;
};

// Divide by 12000 to get inches: 102000 is 8.5 inches. New rows must go before the zero row,
// because the search stops there.
constexpr PaperRow kStandardPapers[] = {
    {TWSS_A3, 140316, 198432},
    {TWSS_A4, 99216, 140316},
    {TWSS_A5, 69924, 99216},
    {TWSS_A6, 49608, 69924},
    {TWSS_ISOB3, 166772, 236220},
    {TWSS_ISOB4, 118120, 166739},
    {TWSS_ISOB5, 83150, 118120},
    {TWSS_ISOB6, 59056, 83150},
    {TWSS_JISB3, 171969, 243308},
    {TWSS_JISB4, 121428, 171972},
    {TWSS_JISB5, 85992, 121428},
    {TWSS_JISB6, 60480, 85992},
    {TWSS_C4, 108189, 153071},
    {TWSS_C5, 76535, 108189},
    {TWSS_C6, 53858, 76535},
    {TWSS_BUSINESSCARD, 25992, 42996},
    {TWSS_USLETTER, 102000, 132000},
    {TWSS_USLEGAL, 102000, 168000},
    {TWSS_USLEDGER, 132000, 204000},
    {TWSS_USEXECUTIVE, 87000, 126000},
    {0x8001, 102000, 204000},   // 8.5 x 17 in
    {0x8002, 102000, 408000},   // 8.5 x 34 in
    {0x8003, 102000, 1500000},  // 8.5 x 125 in
    {0x8004, 144000, 204000},   // 12 x 17 in
    {0x8005, 144000, 408000},   // 12 x 34 in
    {0x8006, 144000, 1500000},  // 12 x 125 in
    {0x8007, 140316, 204000},   // 297 mm x 17 in
    {0x8008, 140316, 408000},   // 297 mm x 34 in
    {0x8009, 103040, 170560},   // 8.587 x 14.213 in
    {0x800A, 102000, 2640000},  // 8.5 x 220 in
    {0x8021, 102000, 1275600},  // 8.5 in x 2700 mm
    {0x8022, 102000, 1920000},  // 8.5 x 160 in
    {0x8023, 102000, 2580000},  // 8.5 x 215 in
    {0x8101, 24000, 42000},     // 2 x 3.5 in
    {0, 0, 0},
};

constexpr PaperRow kCarriersheetPapers[] = {
    {0x1001, 103938, 140316},  // 220 x 297 mm
    {0x1002, 99216, 140316},   // 210 x 297 mm
    {0x1003, 69924, 99216},    // 148 x 210 mm
    {0x2001, 99216, 69924},    // 210 x 148 mm
    {0x1004, 49608, 69924},    // 105 x 148 mm
    {0x2002, 69924, 49608},    // 148 x 105 mm
    {0x1005, 47245, 69924},    // 100 x 148 mm
    {0x1006, 85992, 121428},   // 182 x 257 mm
    {0x2003, 83150, 118111},   // 176 x 250 mm
    {0x1007, 60480, 85992},    // 128 x 182 mm
    {0x2004, 85992, 60480},    // 182 x 128 mm
    {0x2005, 59056, 83150},    // 125 x 176 mm
    {0x2006, 83150, 59056},    // 176 x 125 mm
    {0x1008, 102000, 132000},  // 8.5 x 11 in
    {0x1009, 25992, 42995},    // 55 x 91 mm
    {0x100A, 42996, 25992},    // 91 x 55 mm
    {0x2007, 24000, 42000},    // 2 x 3.5 in
    {0x1010, 39213, 55276},    // 83 x 117 mm
    {0x1011, 55276, 39213},    // 117 x 83 mm
    {0x1012, 42048, 60000},    // 89 x 127 mm
    {0x1013, 60000, 42048},    // 127 x 89 mm
    {0x1014, 60000, 84095},    // 127 x 178 mm
    {0x1015, 84095, 60000},    // 178 x 127 mm
    {0x10FF, 103938, 140316},  // 220 x 297 mm
    {0, 0, 0},
};

// These codes are numbered for this table alone; the same number can mean another size in the
// standard table.
constexpr PaperRow kSpreadPapers[] = {
    {1, 140316, 198432},    // 297 x 420 mm
    {3, 121428, 171972},    // 257 x 364 mm
    {16, 118120, 166739},   // 250 x 353 mm
    {2, 132000, 204000},    // 11 x 17 in
    {255, 140316, 204000},  // 297 mm x 17 in
    {0, 0, 0},
};

// Once a family-3 model has been set up in this process, the wide custom
// codes 0x8004-0x8006 take the 11.693 inch width of that family's feeder.
// The flag stands for the process-wide change of the standard table.
std::atomic<bool> g_NarrowWideCustomCodes{false};
// Equals 11.693 inches and stays just under the family's feeder width, which is 14032 * 10 =
// 140320 in this unit.
constexpr uint32_t kFamily3WideCodeWidth = 140316;

// One lookup loop for every table: the first row with the code, or the end row.
const PaperRow& FindPaper(const PaperRow* table, uint32_t code) {
    // The walk tests for the end row before stepping on, so it cannot run past the table. An
    // absent code therefore returns the zero row, which gives the callers their (0, 0) answer.
    const PaperRow* row = table;
    while (row->code != 0 && row->code != code) ++row;
    return *row;
}

// Either pointer may be null, which lets a caller ask for one dimension only.
void StoreSize(uint32_t w, uint32_t l, uint32_t* width, uint32_t* length) {
    if (width) *width = w;
    if (length) *length = l;
}

const FamilySizes& SizesOf(SCANNER_TYPE family) {
    for (const FamilyRow& row : kFamilies)
        if (row.family == family) return row.sizes;
    return kFamily0Sizes;
}

}  // namespace

// The static model id must be set before construction, since the sizes are copied once here.
// getScannerType reads the id again on later calls, so a new id needs a new object to keep family
// and sizes in step.
CRefdat::CRefdat(CTWAINDS_Vondra* owner) : m_DefaultCacheMode(0), m_Owner(owner) {
    const SCANNER_TYPE family = getScannerType();

    // 1. custom interface GUID
    std::memset(m_CustomGUID, 0, sizeof m_CustomGUID);
    const char* guid = family == SCANNER_TYPE_9 ? kGuidFamily9 : kGuidOther;
    // The copy leaves out the terminating zero; the memset before it supplies that.
    std::memcpy(m_CustomGUID, guid, std::strlen(guid));

    // 2. class-wide resolution limits
    switch (family) {
    case SCANNER_TYPE_2:
        MaxLLPResolution = 300;
        MaxLPResolution = 400;
        break;
    case SCANNER_TYPE_3:
        MaxLLPResolution = 600;
        MaxLPResolution = 600;
        break;
    // Family 8 selects records by these four limits alone and leaves the other two as they were.
    case SCANNER_TYPE_8:
        MaxELPResolution1 = 200;
        MaxELPResolution2 = 300;
        MaxELPResolution3 = 400;
        MaxELPResolution4 = 600;
        break;
    // The defaults are written again because an earlier object of family 2 or 3 may have changed
    // the shared values.
    default:
        MaxLLPResolution = 200;
        MaxLPResolution = 400;
        break;
    }

    // 3. scan sizes and size limits
    const FamilySizes& s = SizesOf(family);
    m_FlatbedWidth = s.flatbedWidth;
    m_FlatbedLength = s.flatbedLength;
    m_FeederWidth = s.feederWidth;
    m_FeederLength = s.feederLength;
    for (int i = 0; i < 6; ++i) {
        // An unused record gets a zero minimum as well, so all four of its fields are zero.
        const bool filled = s.recordMax[i].width != 0;
        m_SizeLimits[i].MinWidth = filled ? kMinSide : 0;
        m_SizeLimits[i].MinLength = filled ? kMinSide : 0;
        m_SizeLimits[i].MaxWidth = s.recordMax[i].width;
        m_SizeLimits[i].MaxLength = s.recordMax[i].length;
    }

    // 4. family 3 narrows the wide custom codes for the rest of the process
    if (family == SCANNER_TYPE_3) g_NarrowWideCustomCodes.store(true, std::memory_order_relaxed);
}

// The first range holding the id wins: 22 lies in 21 to 23 and gives family 9, while 30 matches
// nothing and gives family 0.
SCANNER_TYPE CRefdat::getScannerType() const {
    const uint16_t modelId = CTWAINDS_Vondra::m_ScannerID;
    for (const ModelFamilyRow& row : kModelFamilies)
        if (modelId >= row.firstId && modelId <= row.lastId) return row.family;
    return SCANNER_TYPE_0;
}

void CRefdat::getPaperSize(uint32_t code, uint32_t* width, uint32_t* length) {
    const PaperRow& row = FindPaper(kStandardPapers, code);
    uint32_t w = row.width;
    // The table is constant, so the narrower width is applied to a local copy at each lookup. With
    // the flag set, 0x8005 changes from 144000 x 408000 to 140316 x 408000. Relaxed order is
    // enough because the flag guards no other data.
    if (row.code >= 0x8004 && row.code <= 0x8006 && g_NarrowWideCustomCodes.load(std::memory_order_relaxed))
        w = kFamily3WideCodeWidth;
    StoreSize(w, row.length, width, length);
}

void CRefdat::getCarriersheetPaperSize(uint32_t code, uint32_t* width, uint32_t* length) {
    const PaperRow& row = FindPaper(kCarriersheetPapers, code);
    StoreSize(row.width, row.length, width, length);
}

void CRefdat::getSpreadsheetPaperSize(uint32_t code, uint32_t* width, uint32_t* length) {
    const PaperRow& row = FindPaper(kSpreadPapers, code);
    StoreSize(row.width, row.length, width, length);
}

// Fixed for all models and given in 1/1200 inch, unlike the carrier-sheet table sizes, which are
// ten times finer.
void CRefdat::getCarriersheetCustumPaperSize(tagCUSTOMPAPER* out) {
    if (out) *out = tagCUSTOMPAPER{1200, 1200, 10200, 14032};
}

void CRefdat::getScanSize(bool feeder, uint32_t* width, uint32_t* length) const {
    if (feeder)
        StoreSize(m_FeederWidth, m_FeederLength, width, length);
    else
        StoreSize(m_FlatbedWidth, m_FlatbedLength, width, length);
}

void CRefdat::getMinScanSize(bool feeder, uint32_t* width, uint32_t* length) const {
    // Every family fills records 0 and 1, so both sources currently answer 1200 x 1200.
    const tagCUSTOMPAPER& rec = m_SizeLimits[feeder ? 1 : 0];
    StoreSize(rec.MinWidth, rec.MinLength, width, length);
}

// 473 / 1200 is about 0.394 inch, or 10 mm. The edge-correction and page-edge-filler limits
// forward to this value and change with it.
float CRefdat::getMaxTrimSize() { return 473.0f; }

const uint32_t* CRefdat::getResolutionList() {
    // Static storage keeps the returned pointer valid after the call. Readers find the end by the
    // 0, so it must stay last.
    static constexpr uint32_t kList[] = {50, 75, 100, 150, 200, 240, 300, 400, 500, 600, 1200, 0};
    return kList;
}
float CRefdat::getMaxEdgeCorrectionSize() { return getMaxTrimSize(); }
float CRefdat::getMaxPageEdgeFillerSize() { return getMaxTrimSize(); }

// A higher resolution selects a lower index and so a page that is no longer. The comparisons are
// strict, so a resolution equal to a limit still gets the longer page. For family 1, with limits
// 200 and 400, 200 dpi gives record 2, 300 gives 1 and 600 gives 0.
int CRefdat::customRecordIndex(SCANNER_TYPE family, float r) const {
    switch (family) {
    case SCANNER_TYPE_1:
    case SCANNER_TYPE_2:
    case SCANNER_TYPE_5:
        if (r > static_cast<float>(MaxLPResolution)) return 0;
        return r > static_cast<float>(MaxLLPResolution) ? 1 : 2;
    case SCANNER_TYPE_3:
        return 0;
    case SCANNER_TYPE_8:
        // The tests must run from the highest limit down, or any value above 200 would stop at
        // record 4. With limits 200, 300, 400 and 600, 300 dpi gives record 4 (215 inches long)
        // and 600 dpi gives record 2 (106.3 inches).
        if (r > static_cast<float>(MaxELPResolution4)) return 1;
        if (r > static_cast<float>(MaxELPResolution3)) return 2;
        if (r > static_cast<float>(MaxELPResolution2)) return 3;
        if (r > static_cast<float>(MaxELPResolution1)) return 4;
        return 5;
    default:  // families 0, 4, 6, 7, 9
        // For families 6 and 7 records 1 and 2 are equal, so the resolution makes no difference
        // there.
        return r > static_cast<float>(MaxLLPResolution) ? 1 : 2;
    }
}

// The flatbed uses record 0 at any resolution. A null out is ignored.
void CRefdat::getCustumPaperSize(tagCUSTOMPAPER* out, bool feeder, float resolution, bool useMaxResolution) const {
    if (!out) return;
    if (useMaxResolution && m_Owner) {
        // The owner writes to a local, so a failed call leaves the caller's resolution in force.
        float maxResolution = 0.0f;
        if (m_Owner->getMaxResolution(&maxResolution) == TWRC_SUCCESS) resolution = maxResolution;
    }
    *out = m_SizeLimits[feeder ? customRecordIndex(getScannerType(), resolution) : 0];
}

void CRefdat::getScannerMaximumSize(int borderMode, bool feeder, float resolution, uint32_t* width,
                                    uint32_t* length) const {
    // The flatbed is settled first, so neither border mode nor resolution affects it.
    if (!feeder) {
        StoreSize(m_SizeLimits[0].MaxWidth, m_SizeLimits[0].MaxLength, width, length);
        return;
    }
    if (borderMode == REFDAT_BORDER_ON) {
        StoreSize(m_FeederWidth, m_FeederLength, width, length);
        return;
    }
    if (borderMode == REFDAT_BORDER_ON_LONGPAGE) {
        tagCUSTOMPAPER limits{};
        // Passes false so that the given resolution decides, not the owner's maximum.
        getCustumPaperSize(&limits, true, resolution, false);
        StoreSize(limits.MaxWidth, limits.MaxLength, width, length);
        return;
    }
    const SCANNER_TYPE family = getScannerType();
    int index;
    switch (family) {
    case SCANNER_TYPE_1:
    case SCANNER_TYPE_2:
    case SCANNER_TYPE_5:
        // Unlike customRecordIndex, this stops at record 1. At 200 dpi family 1 gets 40800 (34
        // inches) here, but 150000 (125 inches) in long-page mode.
        index = resolution > static_cast<float>(MaxLPResolution) ? 0 : 1;
        break;
    case SCANNER_TYPE_3:
        index = 0;
        break;
    case SCANNER_TYPE_6:
    case SCANNER_TYPE_7:
        index = 1;
        break;
    case SCANNER_TYPE_8:
        index = customRecordIndex(family, resolution);
        break;
    default:  // families 0, 4, 9
        index = resolution > static_cast<float>(MaxLLPResolution) ? 1 : 2;
        break;
    }
    StoreSize(m_SizeLimits[index].MaxWidth, m_SizeLimits[index].MaxLength, width, length);
}

bool CRefdat::checkPaperSize(uint32_t code, bool feeder, bool portrait) const {
    // These codes are decided by orientation alone, without comparing sizes or looking at the
    // source. ISO B6 joins them only on family 6.
    const bool portraitOnly = (code >= 0x8001 && code <= 0x800A) || (code >= 0x8021 && code <= 0x8023) ||
                              code == 0x8100 || (code == TWSS_ISOB6 && getScannerType() == SCANNER_TYPE_6);
    if (portraitOnly) return portrait;

    uint32_t w = 0, l = 0;
    getPaperSize(code, &w, &l);
    uint32_t sw = 0, sl = 0;
    getScanSize(feeder, &sw, &sl);
    // Brings the scan area to the paper table's 1/12000 inch. The family 0 flatbed becomes 102000
    // x 140320, so A4 (99216 x 140316) fits in portrait with 4 units to spare in length.
    sw *= 10;
    sl *= 10;
    if (portrait) return sw >= w && sl >= l;
    // Landscape swaps the paper's sides: A4 would need a width of 140316, more than that flatbed's
    // 102000.
    return sw >= l && sl >= w;
}

// Some families have a fixed answer; the rest depend on the current CAP_FEEDERENABLED value, so
// the result can change between calls.
BACKGROUNDCOLOR CRefdat::getBackgroundColor() const {
    switch (getScannerType()) {
    case SCANNER_TYPE_4:
    case SCANNER_TYPE_6:
    case SCANNER_TYPE_9:
        return BACKGROUNDCOLOR_FIRST;
    case SCANNER_TYPE_7:
        return BACKGROUNDCOLOR_SECOND;
    default:
        break;
    }
    // Models with a flatbed: only the first background while the flatbed is selected.
    CTWAINContainer* feeder = m_Owner ? m_Owner->findCapability(CAP_FEEDERENABLED, false, CALLMODE_GUI) : nullptr;
    // The kind must be checked before the cast to the boolean container below. A null owner also
    // ends here, since it leaves feeder null.
    if (!feeder || feeder->GetContainerKind() != 1) return BACKGROUNDCOLOR_BOTH;
    bool feederEnabled = true;
    // A container without a valid current value offers both, like a missing one.
    if (!static_cast<CTWAINContainerBool*>(feeder)->GetCurrent(feederEnabled)) return BACKGROUNDCOLOR_BOTH;
    return feederEnabled ? BACKGROUNDCOLOR_BOTH : BACKGROUNDCOLOR_FIRST;
}
