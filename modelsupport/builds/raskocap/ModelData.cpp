// The model table and value lists of raskocap: the models 0x1D, 0x1B and 0x14.
#include "modelsupport/builds/VariantRows.h"

namespace tamorcap {
namespace {

using namespace builds;

// The first element counts the entries after it, 18 here, so adding or dropping a function means
// changing it as well. 0x80000015 stands twice and is counted twice.
constexpr DWORD kFunctions1D[] = {18,         0x80000002, 0x80000003, 0x8000001E, 0x80000021, 0x80000024, 0x80000009,
                                  0x8000000B, 0x8000000E, 0x8000000F, 0x80000010, 0x80000012, 0x8000000A, 0x80000013,
                                  0x80000014, 0x80000015, 0x80000011, 0x8000001C, 0x80000015};
// 21 entries follow the count. This list has 0x8000002D where the one above has 0x80000024, and
// the scan interface picks its rule for reordering colour components by which of the two it finds.
constexpr DWORD kFunctions14[] = {21,         0x80000002, 0x80000003, 0x80000009, 0x8000000B, 0x8000000E, 0x8000000F,
                                  0x80000010, 0x80000012, 0x8000000A, 0x80000013, 0x80000014, 0x80000015, 0x80000011,
                                  0x8000001C, 0x80000017, 0x8000002D, 0x8000002E, 0x8000002F, 0x80000019, 0x80000030,
                                  0x80000015};

// Model 0x14: B/W threshold and B/W halftone share one table.
constexpr ToneTable k14Threshold = Tone(kBwThreshold, 16, 16, true, 2);
// The row of 0x14 points here from both its second and its third place, so a change to this table
// alters two image modes.
constexpr ToneTable k14Bw = Tone(kBw, 16, 16, true, 0);
constexpr ToneTable k14Halftone = Tone(kBwHalftone, 16, 16, true);
constexpr ToneTable k14Reduction = Tone(kBwReduction, 16, 16, true);
constexpr ToneTable k14Gray = Tone(kGray, 16, 19);
constexpr ToneTable k14Colour = Tone(kColour, 16, 19);
// Models 0x1D, 0x1B.
constexpr ToneTable kThreshold = Tone(kBwThreshold, 16, 16, true, 2);
constexpr ToneTable kHalftone = Tone(kBwHalftone, 16, 16, true);
constexpr ToneTable kBwTable = Tone(kBw, 16, 16, true, 2);
constexpr ToneTable kReduction = Tone(kBwReduction, 16, 16, true);
constexpr ToneTable kGrayTable = Tone(kGray, 16, 16, true);
constexpr ToneTable kColourTable = Tone(kColour, 16, 16, true);

// 0x1D and 0x1B differ only in the id, the fourth value (43740 against 22656) and the lowest bit
// of 0x300781B. 0x14 differs from 0x1D in its function list and tone tables, in the bit 0x1000
// added to 0x50F and in the bit 0x800000 taken from 0x812C80.
const ScannerTableEntry kModelTable[] = {
    Row({0x1D, 15, 21, 43740, 50, 600, 600, 300, 0, 0x20C017, 0x50F, 0x1F000000, 0x812C80, 0x300781B, kFunctions1D,
         {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable}, 1}),
    Row({0x1B, 15, 21, 22656, 50, 600, 600, 300, 0, 0x20C017, 0x50F, 0x1F000000, 0x812C80, 0x300781A, kFunctions1D,
         {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable}, 1}),
    Row({0x14, 15, 21, 43740, 50, 600, 600, 300, 0, 0x20C017, 0x150F, 0x1F000000, 0x12C80, 0x300781B, kFunctions14,
         {&k14Threshold, &k14Bw, &k14Bw, &k14Reduction, &k14Gray, &k14Colour}, 1}),
    EndRow(3, 100, 400, 200),
};

// Counted like the function lists: 4 ids follow here, 11 in the list of removals.
constexpr WORD kAdded[] = {4, 0x1017, 0x1151, 0x80D5, 0x8114};
constexpr WORD kRemoved[] = {11, 0x80FA, 0x80FB, 0x80FE, 0x8111, 0x103B, 0x80D7, 0x80D8, 0x80DB, 0x8115, 0x8116, 0x8117};

constexpr ListOverride kLists[] = {
    {kListSupportedSizes, kSizesA3},
    {kListLightSource, kLightSourceWhite},
    {kListJobControl, kJobControl},
};

}  // namespace

// constinit makes the compiler reject an initialiser that would have to run at start-up; the
// addresses of the arrays above are constants. The override count is written by hand and has to
// match the entries of kLists.
constinit const BuildData kBuildData = {
    .name = "raskocap",
    .modelTable = kModelTable,
    .capabilitiesAdded = kAdded,
    .capabilitiesRemoved = kRemoved,
    .listOverrides = kLists,
    .listOverrideCount = 3,
    .resolutions600 = &kResolutionsNo500,
    .physicalWidth = 12.0,
    .physicalHeight = 17.0,
    .scaling = &kScalingTo1,
    .shamResolution = 600,
};

}  // namespace tamorcap
