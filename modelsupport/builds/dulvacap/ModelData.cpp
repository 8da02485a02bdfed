// The model table and value lists of dulvacap: the models 0x02-0x0B, 0x2E and 0x2F.
#include "modelsupport/builds/VariantRows.h"

namespace tamorcap {
namespace {

using namespace builds;

constexpr DWORD kFunctionsA[] = {8, 0x80000001, 0x80000002, 0x80000017, 0x8000002B, 0x80000030, 0x8000000A, 0x80000024,
                                 0x80000015};
constexpr DWORD kFunctionsB[] = {11,         0x80000001, 0x80000002, 0x80000021, 0x80000026, 0x80000017, 0x8000002B,
                                 0x8000002C, 0x80000030, 0x8000000A, 0x80000024, 0x80000015};

// Models 0x06-0x09: the master's tables.
constexpr ToneTable kThreshold = Tone(kBwThreshold, 10, 10);
constexpr ToneTable kHalftone = Tone(kBwHalftone, 16, 16);
constexpr ToneTable kBwTable = Tone(kBw, 16, 16);
constexpr ToneTable kReduction = Tone(kBwReduction, 16, 16);
constexpr ToneTable kGrayTable = Tone(kGray, 16, 19);
constexpr ToneTable kColourTable = Tone(kColour, 16, 19);
// The other models.
constexpr ToneTable kThresholdA = Tone(kBwThreshold, 10, 10, true);
constexpr ToneTable kHalftoneA = Tone(kBwHalftone, 16, 16, true);
constexpr ToneTable kBwA = Tone(kBw, 16, 16, true);
constexpr ToneTable kReductionA = Tone(kBwReduction, 16, 16, true);
constexpr ToneTable kGrayA = Tone(kGray, 16, 16, true);
constexpr ToneTable kColourA = Tone(kColour, 16, 16, true);

ScannerTableEntry DulvaRow(WORD id, WORD family, DWORD feature, const DWORD* functions, bool masterTones) {
    const RowColumns c{id,         family,    22,        21904,   50,   1200, 600, 300, 600, 0x20C017, 0xF,
                       0x71891004, 0x15D02,   feature,   functions, {}, 1};
    RowColumns r = c;
    const ToneTable* m[6] = {&kThreshold, &kHalftone, &kBwTable, &kReduction, &kGrayTable, &kColourTable};
    const ToneTable* a[6] = {&kThresholdA, &kHalftoneA, &kBwA, &kReductionA, &kGrayA, &kColourA};
    for (int i = 0; i < 6; ++i) r.tones[i] = masterTones ? m[i] : a[i];
    return Row(r);
}

const ScannerTableEntry kModelTable[] = {
    DulvaRow(0x02, 13, 0x5079AA7, kFunctionsA, false), DulvaRow(0x0A, 13, 0x5079AA7, kFunctionsA, false),
    DulvaRow(0x04, 13, 0x5079AA7, kFunctionsA, false), DulvaRow(0x03, 14, 0x5079AE7, kFunctionsA, false),
    DulvaRow(0x0B, 14, 0x5079AE7, kFunctionsA, false), DulvaRow(0x05, 14, 0x5079AE7, kFunctionsA, false),
    DulvaRow(0x2E, 13, 0x1019AA7, kFunctionsA, false), DulvaRow(0x2F, 14, 0x1019AE7, kFunctionsA, false),
    DulvaRow(0x06, 13, 0x1199AA7, kFunctionsB, true),  DulvaRow(0x08, 13, 0x1199AA7, kFunctionsB, true),
    DulvaRow(0x07, 14, 0x1199AE7, kFunctionsB, true),  DulvaRow(0x09, 14, 0x1199AE7, kFunctionsB, true),
    EndRow(2, 50, 600, 600),
};

constexpr WORD kRemoved[] = {6, 0x80D7, 0x80D8, 0x80DB, 0x8115, 0x8116, 0x8117};

}  // namespace

constinit const BuildData kBuildData = {
    .name = "dulvacap",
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
