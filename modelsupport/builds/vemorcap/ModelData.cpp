// The model table and value lists of vemorcap: the model 0x11.
#include "modelsupport/builds/VariantRows.h"

namespace tamorcap {
namespace {

using namespace builds;

// The first element counts the 22 entries after it and has to change with them. 0x8000002D is
// among them and 0x80000024 is not, so code 22 leaves component order 1 as it was read.
constexpr DWORD kFunctions[] = {22,         0x80000001, 0x80000002, 0x80000009, 0x8000000A, 0x8000000B, 0x80000011,
                                0x80000012, 0x80000013, 0x80000014, 0x80000015, 0x80000017, 0x80000018, 0x80000019,
                                0x8000001A, 0x8000001B, 0x80000032, 0x80000021, 0x80000030, 0x8000002D, 0x8000003D,
                                0x8000003E, 0x8000003F};

constexpr ToneTable kThreshold = Tone(kBwThreshold, 16, 16, true, 2);
constexpr ToneTable kHalftone = Tone(kBwHalftone, 16, 16, true);
constexpr ToneTable kBwTable = Tone(kBw, 16, 16, true, 2);
constexpr ToneTable kReduction = Tone(kBwReduction, 16, 16, true);
// Gray and colour take 16 and 19 here, as model 0x14 of raskocap does, while the B/W tables above
// take 16 twice.
constexpr ToneTable kGrayTable = Tone(kGray, 16, 19);
constexpr ToneTable kColourTable = Tone(kColour, 16, 19);

// One model and the end row, which stays last.
const ScannerTableEntry kModelTable[] = {
    Row({0x11, 17, 28, 43776, 50, 600, 300, 300, 0, 0x20E017, 0x10F, 0x7F800000, 0x20D2C00, 0x3100781F, kFunctions,
         {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable}, 1}),
    EndRow(3, 100, 400, 200),
};

// 6 ids follow the count here, and 7 in the list of removals.
constexpr WORD kAdded[] = {6, 0x1017, 0x1151, 0x8103, 0x8109, 0x80D6, 0x8118};
constexpr WORD kRemoved[] = {7, 0x80D4, 0x80FA, 0x8111, 0x103B, 0x8115, 0x8116, 0x8117};

// Four entries, matching listOverrideCount below; an entry added here needs that number raised.
// The file format list starts with its own count, 3 for the three formats.
constexpr ListOverride kLists[] = {
    {kListSupportedSizes, kSizesA3},
    {kListLightSource, kLightSourceWhite},
    {kListJobControl, kJobControl},
    {kListImageFileFormat, {3, {TWFF_TIFF, TWFF_BMP, TWFF_JFIF}, {3, 0, 0}}},
};

}  // namespace

constinit const BuildData kBuildData = {
    .name = "vemorcap",
    .modelTable = kModelTable,
    .capabilitiesAdded = kAdded,
    .capabilitiesRemoved = kRemoved,
    .listOverrides = kLists,
    .listOverrideCount = 4,
    .resolutions600 = &kResolutionsNo500,
    .physicalWidth = 12.0,
    .physicalHeight = 17.0,
    .scaling = &kScalingTo1,
    .shamResolution = 600,
};

}  // namespace tamorcap
