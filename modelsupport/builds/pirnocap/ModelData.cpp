// The model table and value lists of pirnocap: the models 0x40 and 0x41.
#include "modelsupport/builds/VariantRows.h"

namespace tamorcap {
namespace {

using namespace builds;

constexpr DWORD kFunctions[] = {3, 0x80000007, 0x80000006, 0x80000002};

constexpr ToneTable kThreshold = Tone(kBwThreshold, 16, 16, true);
constexpr ToneTable kHalftone = Tone(kBwHalftone, 16, 16, true);
constexpr ToneTable kBwTable = Tone(kBw, 16, 16, true);
constexpr ToneTable kReduction = Tone(kBwReduction, 16, 16, true);
constexpr ToneTable kGrayTable = Tone(kGray, 16, 19);
constexpr ToneTable kColourTable = Tone(kColour, 16, 19);

// The models offer no feeder capabilities: their rows name no feeder.
const ScannerTableEntry kModelTable[] = {
    Row({0x40, 16, 25, 0, 50, 600, 600, 300, 0, 0x40007, 0xB, 0x1004, 0x2010A, 0x41, kFunctions,
         {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable}, 0, 0}),
    Row({0x41, 16, 25, 0, 50, 600, 600, 300, 0, 0x40007, 0xB, 0x1004, 0x2010A, 0x41, kFunctions,
         {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable}, 0, 0}),
    EndRow(2, 50, 600, 300),
};

constexpr WORD kRemoved[] = {
    60,     0x0100, 0x1002, 0x1003, 0x1007, 0x1009, 0x1013, 0x1012, 0x1016, 0x1010, 0x101E, 0x101D, 0x1128,
    0x1153, 0x1149, 0x102D, 0x102E, 0x1134, 0x1027, 0x102A, 0x1026, 0x1028, 0x1029, 0x102B, 0x80D4, 0x1152,
    0x80F1, 0x80F2, 0x80F3, 0x80F4, 0x80F5, 0x80F6, 0x80F7, 0x80F8, 0x80FA, 0x80FB, 0x80FC, 0x80FD, 0x80FE,
    0x80FF, 0x8106, 0x8107, 0x8108, 0x8111, 0x103B, 0x80D9, 0x80DA, 0x8001, 0x800A, 0x8031, 0x8032, 0x80D0,
    0x80D1, 0x80D2, 0x80D7, 0x80D8, 0x80DB, 0x8115, 0x8116, 0x9001, 0x8117};

constexpr ListOverride kLists[] = {
    {kListSupportedSizes, {3, {TWSS_A6, TWSS_BUSINESSCARD, TWSS_NONE}, {3, 0, 0}}},
};

}  // namespace

constinit const BuildData kBuildData = {
    .name = "pirnocap",
    .modelTable = kModelTable,
    .capabilitiesAdded = nullptr,
    .capabilitiesRemoved = kRemoved,
    .listOverrides = kLists,
    .listOverrideCount = 1,
    .resolutions600 = nullptr,
    .physicalWidth = 4.16,
    .physicalHeight = 5.84,
    .scaling = nullptr,
    .shamResolution = 150,
};

}  // namespace tamorcap
