// The capability table as data: one row record per capability the source
// builds at open (creation order, container class and fields, streams,
// condition, values). The rows live in one source file per range (standard,
// custom, source, internal); CapabilityTable.cpp builds every container in one
// loop over them, and the tests walk the same rows.
//
// Also the pure parts of the table: the supported-capability list and the
// supported-DAT list computed from the facts of one model.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace twsource::captable {

// Which container class a row builds.
enum class RowClass : uint8_t { Int, Bool, Fix32, IntRange, Fix32Range, String, Frame };
// Where a row's containers live: stream 0, streams 1 and 2, or streams 3..20.
enum class RowStreams : uint8_t { Device, Sides, Image };
// Which store the container goes to (m_CapMap or m_InternalCapMap, key = id).
enum class RowStore : uint8_t { CapMap, Internal };

// When a row is built.
enum class RowWhen : uint8_t {
    Always,
    Listed,           // the id is in the supported-capability list
    Isis,             // ISIS personality
    ScannerType1,     // scanner type 1
    EndorserModels,   // scanner id not in {21, 22, 23, 28, 64, 65}
    PassIfScanctl,    // always; pass-through when scanctl supports it, else local with the row's values
    PassUnlessType7,  // always; pass-through except on scanner type 7, there local with the row's values
    PhysicalSize,     // always; local computed class when the application is listed, else pass-through
};

// Where a row's values come from: the row's own list, or a rule of the table
// builder that computes them from the model and the object.
enum class RowValues : uint8_t {
    Items,                    // the row's list (none when empty)
    ExtendedCaps,             // the list, empty on scanner type 7
    CustomGuid,               // CRefdat::getCustumGUID
    SupportedDats,            // the supported-DAT list
    SupportedCaps,            // the supported-capability list without the internal-only ids
    InternalSupportedCaps,    // the whole supported-capability list
    Language,                 // createLanguageContainer
    Printer,                  // byte 99 of DAT_EXT_INQUIRY2
    BitDepth,                 // 1 / 8 / 24 by the stream's pixel class
    CameraEnabled,            // FALSE*, TRUE; stream 3 current TRUE
    ResetAfterItems,          // the list, then the container's reset
    Gamma,                    // 1.0 on bitonal streams, 1.6 on the others
    ScanctlDefaultOlder,      // one item; older: scanctl's default (list value when none)
    SupportedSizes,           // createSupportedsizesContainer
    Resolution,               // the resolution construction (once for its four rows)
    Frames,                   // one frame of the default paper size, with units and resolutions
    JobControl,               // by scanner id
    CacheMode,                // the default cache mode
    LongPage,                 // by scanner type
    PaperWidth,               // W/10 of the default paper size
    PaperLength,              // H/10 of the default paper size
    PaperProtection,          // by scanner id
    OutErrorMsg,              // the object's error-message mode
    DoubleFeedControl,        // by scanner id
    CarrierSheet,             // by personality
    FeedAlert,                // by scanner id
    VirtualDuplex,            // by scanner id
    JobControlMode,           // by scanner id
    AdfLength, AdfWidth,      // CRefdat::getScanSize (feeder)
    FbLength, FbWidth,        // CRefdat::getScanSize (flatbed)
    LongPageMaxLength,        // CRefdat::getCustumPaperSize per resolution class
    OperationPanelEnabled,    // by scanner id
    SupportedOperationPanel,  // by scanner id
    OperationPanelMask,       // by scanner id
    BackgroundColorList,      // createBackgroundcolorlist
    SpreadList,               // by personality, default by the US variant
    ClippingList,             // by personality and user language, default by the US variant
    ClippingWidth,            // width/10 of the current clipping code
    ClippingLength,           // length/10 of the current clipping code
    DefaultSupportedSize,     // the default of ICAP_SUPPORTEDSIZES
    DoubleFeedAction,         // by personality and scanner id
    SettingFiles,             // the profile list
    DropoutColorList,         // by scanner id
};

inline constexpr int kMaxItems = 24;

// Items of a row in the order added, and the index of the default. Ranges
// hold minimum, maximum, step and default in v[0..3]; texts are in text.
struct ValueList {
    uint8_t count = 0;
    uint8_t def = 0;
    double v[kMaxItems] = {};
    const char* text[4] = {};
};

// A list of numbers, the item at index def being the default.
constexpr ValueList L(std::initializer_list<double> items, int def = 0) {
    ValueList r{};
    for (double x : items) r.v[r.count++] = x;
    r.def = static_cast<uint8_t>(def);
    return r;
}
// A range: minimum, maximum, step and default.
constexpr ValueList R(double minValue, double maxValue, double step, double def) {
    ValueList r{};
    r.count = 4;
    r.v[0] = minValue;
    r.v[1] = maxValue;
    r.v[2] = step;
    r.v[3] = def;
    return r;
}
// A list of texts, the item at index def being the default.
constexpr ValueList T(std::initializer_list<const char*> items, int def = 0) {
    ValueList r{};
    for (const char* s : items) r.text[r.count++] = s;
    r.def = static_cast<uint8_t>(def);
    return r;
}
inline constexpr ValueList kNoItems{};

// One capability row.
struct CapRow {
    uint16_t seq;        // creation sequence (the global build order)
    uint16_t id;         // capability id (key in m_InternalCapMap for internal rows)
    const char* name;
    RowClass cls;
    uint16_t itemType;   // TWTY_*
    uint16_t conType;    // TWON_* answered for MSG_GET
    RowStreams streams;
    uint16_t pixelMask;  // 1 bitonal, 2 grey, 4 colour
    uint16_t flags;      // bit 0 pass-through, bit 1 carrier-sheet twins
    uint16_t twqc;
    RowWhen when;
    RowValues values;
    ValueList list;
    RowStore store = RowStore::CapMap;
    bool hasOlder = false;  // OldDriverDefaults gives another default
    double older = 0;
};

// Short names the row files use.
inline constexpr uint16_t kI16 = 1, kI32 = 2, kU8 = 3, kU16 = 4, kU32 = 5, kBool = 6, kFix = 7, kFrm = 8, kS32 = 9,
                          kS128 = 11, kS255 = 12;
inline constexpr uint16_t kArr = 3, kEnum = 4, kOne = 5, kRng = 6;
inline constexpr uint16_t kP = 1, kC = 2;

// The rows of each range, in creation order.
std::span<const CapRow> StandardCapabilityRows();
std::span<const CapRow> CustomCapabilityRows();
std::span<const CapRow> SourceCapabilityRows();
std::span<const CapRow> InternalCapabilityRows();
// All rows, sorted by creation sequence.
std::vector<const CapRow*> AllCapabilityRows();

// Facts of one model and one open that decide the table.
struct ModelFacts {
    uint16_t scannerId = 0;
    int scannerType = 0;
    bool isis = false;
    std::vector<uint16_t> scanctlCaps;  // CAP_SUPPORTEDCAPS as scanctl reports it
    bool feederUnsupported = false;     // scanctl answered CAP_FEEDERENABLED with TWCC_CAPUNSUPPORTED
    std::vector<uint16_t> feederItems;  // the items of scanctl's CAP_FEEDERENABLED
    bool ScanctlSupports(uint16_t id) const;
};

// The supported-capability list (sorted, each id once).
std::vector<uint16_t> BuildSupportedCapList(const ModelFacts& facts);
// Ids that only INTERNAL_CAP_SUPPORTEDCAPS carries, never CAP_SUPPORTEDCAPS.
bool IsInternalOnlySupportedCap(uint16_t id);
// CAP_SUPPORTEDDATS: (group << 16) | DAT, sorted.
std::vector<uint32_t> BuildSupportedDatList(bool printerSupported);

// Whether a row is built for the model (list = the supported-capability list).
bool IsRowBuilt(const CapRow& row, const ModelFacts& facts, const std::vector<uint16_t>& list);

}  // namespace twsource::captable
