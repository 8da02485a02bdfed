// The value lists of the capability classes: per capability the allowed
// values, ranges and defaults of this build. They are reached through two
// parallel tables of list pointers; the classes read the first, the second
// follows it where the model needs other lists, and SetupCapabilityTables
// re-points some entries for the current model.
#pragma once

#include "modelsupport/tamorcap/caps/CapContainers.h"
#include "platform/base/Types.h"

namespace tamorcap {

inline constexpr DWORD kMaxListItems = 24;
inline constexpr DWORD kMaxResolutionItems = 12;
inline constexpr DWORD kMaxHalftones = 4;

// A list of u16 items with the counts and indexes of its initial active
// state.
struct U16ListData {
    WORD count;
    WORD items[kMaxListItems];
    EnumHeader initial;
};

// A list of up to 12 fixed-point values (resolutions in dpi) and its initial
// active state.
struct DoubleListData {
    WORD count;
    double items[kMaxResolutionItems];
    EnumHeader initial;
};

struct StringListData {
    WORD count;
    Str32 items[kMaxHalftones];
    EnumHeader initial;
};

// The enumerated lists of this build, by capability.
enum ListId : int {
    kListPixelType,
    kListJpegPixelType,
    kListBitDepth,
    kListBitDepthReduction,
    kListPixelFlavor,
    kListPixelFlavorCodes,
    kListBitOrder,
    kListBitOrderCodes,
    kListPlanarChunky,
    kListUnits,
    kListFilter,
    kListXferMech,
    kListCompression,
    kListImageFileFormat,
    kListJobControl,
    kListSupportedSizes,
    kListOrientation,
    kListNoiseFilter,
    kListOverScan,
    kListLightSource,
    kListCarrierSheet,
    kListDoubleFeedControl,
    kListFeedSideOrder,
    kListPrePick,
    kListPaperProtection,
    kListSynchronousEjection,
    kListAbnormalSkewCheck,
    kListColorEmphasis,
    kListQTable,
    kListBinMode,
    kListStvqVariance,
    kListHwCompression,
    kListJpegCompressionControl,
    kListHolePunchRemoval,
    kListSplitImage,
    kListCropPriority,
    kListMultiImageSetting,
    kListVertLineMask,
    kListCacheMode,
    kListOffMode,
    kListPrinter,
    kListPrinterMode,
    kListEndorserCounterStep,
    kListCount
};

// Resolution axes.
enum Axis : int { kAxisX, kAxisY };

// One of the two pointer tables.
struct ValueTable {
    U16ListData* lists[kListCount];
    DoubleListData* resolutionList[2];
    const DoubleRange* resolutionRange[2];
    const StringListData* halftones;
    const char* custHalftonePattern;  // zero-terminated pattern bytes
    WORD nativeResolution;            // dpi, current and default
};

// Table 0 or 1.
ValueTable& ValueTables(int which);

// Points both tables' resolution lists and ranges at the variants that
// reach 1200 dpi (true) or stop at 600 dpi (false).
void SelectResolutionVariants(bool reach1200);

// Rebuilds the filter list from the current model and points the second
// table's filter entry at it.
void BuildFilterList();

// Points both tables' carrier-sheet list at the alternative list of 23
// modes (true) or at the build's list (false).
void SelectCarrierSheetList(bool alternative);

// The model's supported-capability list and its extra list: a u16 count
// followed by the ids.
const WORD* SupportedCapabilityList();
const WORD* ExtraCapabilityList();

}  // namespace tamorcap
