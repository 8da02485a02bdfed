// The model table and value lists of jorvacap: the models 0x23, 0x1E and 0x0C-0x10.
#include "modelsupport/builds/VariantRows.h"

namespace tamorcap {
namespace {

using namespace builds;

constexpr DWORD kFunctionsA[] = {3, 0x80000002, 0x80000024, 0x80000015};
constexpr DWORD kFunctionsB[] = {14,         0x80000002, 0x80000004, 0x80000005, 0x8000001D, 0x8000001E,
                                 0x8000001F, 0x80000020, 0x80000021, 0x80000022, 0x80000017, 0x80000030,
                                 0x80000031, 0x80000024, 0x80000015};

constexpr ToneTable kThreshold = Tone(kBwThreshold, 16, 16, true, 2);
constexpr ToneTable kHalftone = Tone(kBwHalftone, 16, 16, true);
constexpr ToneTable kBwTable = Tone(kBw, 16, 16, true);
constexpr ToneTable kReduction = Tone(kBwReduction, 16, 16, true);
constexpr ToneTable kGrayTable = Tone(kGray, 16, 19);
constexpr ToneTable kColourTable = Tone(kColour, 16, 19);

ScannerTableEntry JorvaRow(WORD id, DWORD capabilityB, DWORD pageMask, DWORD option, DWORD word330, DWORD feature,
                           const DWORD* functions) {
    return Row({id, 9, 18, 22656, 50, 600, 600, 200, 0, capabilityB, pageMask, option, word330, feature, functions,
                {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable}, 1});
}

const ScannerTableEntry kModelTable[] = {
    JorvaRow(0x23, 0x8800F, 0xF, 0x10091004, 0x0, 0x2, kFunctionsA),
    JorvaRow(0x1E, 0x8800F, 0xF, 0x10091004, 0x0, 0x2, kFunctionsA),
    JorvaRow(0x0C, 0x40800F, 0x130F, 0x39091004, 0x810C02, 0x1001CC2, kFunctionsB),
    JorvaRow(0x0D, 0x40800F, 0x30F, 0x39091004, 0x810C02, 0x1001CC2, kFunctionsB),
    JorvaRow(0x0E, 0x40800F, 0x130F, 0x39091004, 0x810C02, 0x1001C82, kFunctionsB),
    JorvaRow(0x0F, 0x40800F, 0x30F, 0x39091004, 0x810C02, 0x1001C82, kFunctionsB),
    JorvaRow(0x10, 0x40800F, 0x130F, 0x39091004, 0x810C02, 0x1001C42, kFunctionsB),
    EndRow(3, 50, 600, 400),
};

constexpr WORD kAdded[] = {3, 0x1017, 0x1151, 0x80D5};
constexpr WORD kRemoved[] = {12,     0x80D4, 0x80FA, 0x80FB, 0x80FE, 0x8106, 0x8107,
                             0x80D7, 0x80D8, 0x80DB, 0x8115, 0x8116, 0x8117};

constexpr ListOverride kLists[] = {
    {kListSupportedSizes, kSizesA3},
    {kListJobControl, kJobControl},
};

}  // namespace

constinit const BuildData kBuildData = {
    .name = "jorvacap",
    .modelTable = kModelTable,
    .capabilitiesAdded = kAdded,
    .capabilitiesRemoved = kRemoved,
    .listOverrides = kLists,
    .listOverrideCount = 2,
    .resolutions600 = nullptr,
    .physicalWidth = 12.0,
    .physicalHeight = 18.0,
    .scaling = nullptr,
    .shamResolution = 150,
};

}  // namespace tamorcap
