// The model table and value lists of heskocap: the models 0x18 and 0x12.
#include "modelsupport/builds/VariantRows.h"

namespace tamorcap {
namespace {

using namespace builds;

constexpr DWORD kFunctions[] = {6, 0x80000002, 0x80000030, 0x80000007, 0x80000024, 0x8000000A, 0x80000015};

constexpr ToneTable kThreshold = Tone(kBwThreshold, 16, 16, true);
constexpr ToneTable kHalftone = Tone(kBwHalftone, 16, 16, true);
constexpr ToneTable kBwTable = Tone(kBw, 16, 16, true);
constexpr ToneTable kReduction = Tone(kBwReduction, 16, 16, true);
constexpr ToneTable kGrayTable = Tone(kGray, 16, 19);
constexpr ToneTable kColourTable = Tone(kColour, 16, 19);

const ScannerTableEntry kModelTable[] = {
    Row({0x18, 13, 17, 21904, 50, 1200, 600, 300, 600, 0x40007, 0x6, 0x11891004, 0x150A, 0x4001003, kFunctions,
         {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable}, 1}),
    Row({0x12, 13, 17, 21904, 50, 1200, 600, 300, 600, 0x40007, 0x6, 0x11891004, 0x150A, 0x4001023, kFunctions,
         {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable}, 1}),
    EndRow(2, 50, 600, 600),
};

constexpr WORD kRemoved[] = {14,     0x1150, 0x80D4, 0x1152, 0x80FA, 0x80FE, 0x8106, 0x8107,
                             0x103B, 0x80D7, 0x80D8, 0x80DB, 0x8115, 0x8116, 0x8117};

constexpr ListOverride kLists[] = {
    {kListSupportedSizes, kSizesA3},
};

}  // namespace

constinit const BuildData kBuildData = {
    .name = "heskocap",
    .modelTable = kModelTable,
    .capabilitiesAdded = nullptr,
    .capabilitiesRemoved = kRemoved,
    .listOverrides = kLists,
    .listOverrideCount = 1,
    .resolutions600 = nullptr,
    .physicalWidth = 11.69,
    .physicalHeight = 17.0,
    .scaling = nullptr,
    .shamResolution = 150,
};

}  // namespace tamorcap
