// The model table of the master build: the models 0x24-0x27.
#include <cstring>

#include "modelsupport/builds/VariantRows.h"
#include "modelsupport/tamorcap/caps/BuildData.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Bytes 68-73 of every row (the record is packed: copied, not referenced).
constexpr WORD kReserved68[3] = {0x00FF, 0x00FF, 0x00FF};

// The extended functions of the master build's models.
constexpr DWORD kMasterFunctions[] = {18,         0x80000001, 0x80000002, 0x80000021, 0x80000026, 0x80000017,
                                      0x8000002B, 0x8000002C, 0x80000030, 0x8000000A, 0x80000024, 0x80000033,
                                      0x80000034, 0x80000035, 0x80000036, 0x80000029, 0x80000015, 0x8000003A,
                                      0x8000003B};

// Default tables per image mode: a default column (elements 0-8) and an
// alternative column (9-17), element 6 the default gamma x 10 and element
// 15 the alternative; B/W threshold, B/W halftone, B/W, B/W bit-depth
// reduction 3, gray, colour.
using builds::Tone;
constexpr builds::ToneTable kToneBwThreshold = Tone(builds::kBwThreshold, 10, 10);
constexpr builds::ToneTable kToneBwHalftone = Tone(builds::kBwHalftone, 16, 16);
constexpr builds::ToneTable kToneBw = Tone(builds::kBw, 16, 16);
constexpr builds::ToneTable kToneBwReduction = Tone(builds::kBwReduction, 16, 16);
constexpr builds::ToneTable kToneGray = Tone(builds::kGray, 16, 19);
constexpr builds::ToneTable kToneColour = Tone(builds::kColour, 16, 19);

// The device's maximum-document class (byte 40) and the feeder's longest
// document (byte 54, 1/1200 inch) of every model of the build.
constexpr WORD kSizeClass = 22;
constexpr DWORD kFeederLength = 21904;

// What differs between the master build's models beyond the resolution:
// paper path (bit 0x01 flatbed, 0x02/0x04/0x08 feeder, 0x04 reversible
// order, 0x08 duplex unit), duplex scanning, imprinters, long pages,
// automatic deskew, the abnormal-skew check, pre-pick, synchronous
// ejection and the largest over/under crop.
struct MasterTraits {
    DWORD paperPath;
    DWORD duplexScan;
    WORD imprinters;       // printer-position bits
    DWORD longPages;       // non-zero: long pages and multi-image output
    DWORD autoDeskew;
    WORD skewCheck;
    DWORD extraFeatures;   // bit 0x01 pre-pick, 0x10 the dropout colour is sent before each sheet
    BYTE ejection;         // bit 0x04 synchronous ejection offers its whole list
    DWORD overUnderLimit;
    WORD settingsMemory = 0;  // bytes of settings memory the escapes reach (8-bit address form), 0 none
};

// A row of the master build: family 13 (simplex models) or 14 (duplex
// models), so model identification refines the imprinter description from
// the device's vendor page. Its resolution is a continuous range
// (continuous-resolution flag B, as in the other builds' rows);
// `maxResolution` 1200 goes with feature bit 0x20 (no resolution strictly
// between 600 and 1200 dpi). The fields that only scanctl and the command
// layer read stay 0, but for the resolution rule (byte 6): these models scan
// one resolution in both directions, and the source hands scanctl the
// resolution of a scan as ICAP_YRESOLUTION alone.
ScannerTableEntry MasterRow(WORD modelId, WORD family, WORD maxResolution, DWORD featureWord, const MasterTraits& t) {
    ScannerTableEntry row{};
    row.ModelId = modelId;
    row.FamilyCode = family;
    row.SeeCapable = 1;
    row.ModelType = 1;  // scanctl ties the Y resolution to the X resolution
    row.SourceFlags = t.paperPath;
    row.DuplexCapable = t.duplexScan;
    row.BufferSizeValue = t.longPages;
    row.BufferMode = kSizeClass;
    row.MaxLengthOverride = kFeederLength;
    row.MinResolution = 50;
    row.MaxResolution = maxResolution;
    row.BaseResolution = 600;
    row.ResolutionPair = maxResolution;
    row.ColorMaxResolution = maxResolution;
    std::memcpy(row.Reserved68, kReserved68, sizeof kReserved68);
    row.EndorserFlags = t.imprinters;
    row.AutoDetectMask = 0xF;
    row.SizeDetectOptionA = t.autoDeskew;
    row.DropoutFlags = 0x20C017;
    const void* const tones[6] = {kToneBwThreshold.data(), kToneBwHalftone.data(), kToneBw.data(),
                                  kToneBwReduction.data(), kToneGray.data(), kToneColour.data()};
    std::memcpy(row.DefaultTables, tones, sizeof tones);
    row.SkewCheckSupport = t.skewCheck;
    row.DoubleFeedFamily = 0x100;  // byte 156: the models detect double feeds (the modes 2 to 4)
    row.ExtraFeatureFlags = t.extraFeatures;
    row.CapabilityWord1 = 0x71891004;
    row.CapabilityWord2 = 0x95D02;
    row.CapabilityWord3 = featureWord | (maxResolution > 600 ? 0x20 : 0);
    row.DefaultResolution = 300;
    row.ExtendedFunctions = kMasterFunctions;
    row.Field422 = t.overUnderLimit;
    row.ResolutionDefault = 600;
    row.Byte460 = t.ejection;
    if (t.settingsMemory != 0) {
        row.MaintenanceFlags = 0x10;
        builds::SetSettingsMemorySize(row, t.settingsMemory);
    }
    return row;
}

// The generic row that ends the table and that an unknown model id selects:
// family code 99, class 2, a resolution range from 50 to 600 dpi without a
// default or an alternative maximum.
ScannerTableEntry GenericRow() {
    ScannerTableEntry row{};
    row.ModelId = 0xFFFF;
    row.FamilyCode = 99;
    row.BufferMode = 2;
    row.SeeCapable = 1;
    row.MinResolution = 50;
    row.MaxResolution = 600;
    row.BaseResolution = 600;
    row.ResolutionPair = 600;
    row.ColorMaxResolution = 600;
    std::memcpy(row.Reserved68, kReserved68, sizeof kReserved68);
    return row;
}

const ScannerTableEntry kModelTable[] = {
    MasterRow(0x24, 13, 1200, 0x1199B87, {0x0A, 1, 0x12, 1, 1, 1, 0x11, 0x04, 10}),
    MasterRow(0x25, 14, 1200, 0x1199BC7, {0x0B, 1, 0x02, 1, 1, 0, 0x01, 0, 0}),
    MasterRow(0x26, 13, 1200, 0x1199B87, {0x02, 0, 0x00, 0, 0, 0, 0, 0, 0, 256}),
    MasterRow(0x27, 14, 1200, 0x1199BC7, {0x0D, 0, 0x10, 1, 0, 0, 0, 0, 0, 256}),
    GenericRow(),
};

}  // namespace

constinit const BuildData kBuildData = {
    .name = "tamorcap",
    .modelTable = kModelTable,
    .capabilitiesAdded = nullptr,
    .capabilitiesRemoved = nullptr,
    .listOverrides = nullptr,
    .listOverrideCount = 0,
    .resolutions600 = nullptr,
    .physicalWidth = 8.5,
    .physicalHeight = 14.0,
    .scaling = nullptr,
    .shamResolution = 150,
};

}  // namespace tamorcap
