// The model table and value lists of galetcap: the model 0x13.
#include "modelsupport/builds/VariantRows.h"

namespace tamorcap {
namespace {

using namespace builds;

constexpr DWORD kFunctions[] = {9,          0x80000002, 0x80000020, 0x80000023, 0x80000024,
                                0x80000026, 0x8000002B, 0x80000030, 0x8000000A, 0x80000015};

constexpr ToneTable kThreshold = Tone(kBwThreshold, 10, 10);
constexpr ToneTable kHalftone = Tone(kBwHalftone, 16, 16);
constexpr ToneTable kBwTable = Tone(kBw, 16, 16);
constexpr ToneTable kReduction = Tone(kBwReduction, 16, 16);
constexpr ToneTable kGrayTable = Tone(kGray, 16, 19);
constexpr ToneTable kColourTable = Tone(kColour, 16, 19);

const ScannerTableEntry kModelTable[] = {
    Row({0x13, 13, 27, 20400, 50, 1200, 600, 300, 600, 0x20C017, 0x42, 0x71891004, 0x14102, 0x1B89EA7, kFunctions,
         {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable}, 1}),
    EndRow(2, 50, 600, 600),
};

constexpr WORD kRemoved[] = {13,     0x1016, 0x1150, 0x8106, 0x8107, 0x8108, 0x8111,
                             0x103B, 0x80D7, 0x80D8, 0x80DB, 0x8115, 0x8116, 0x8117};

}  // namespace

constinit const BuildData kBuildData = {
    .name = "galetcap",
    .modelTable = kModelTable,
    .capabilitiesAdded = nullptr,
    .capabilitiesRemoved = kRemoved,
    .listOverrides = nullptr,
    .listOverrideCount = 0,
    .resolutions600 = nullptr,
    .physicalWidth = 8.5,
    .physicalHeight = 14.0,
    .scaling = nullptr,
    .shamResolution = 150,
};

}  // namespace tamorcap
