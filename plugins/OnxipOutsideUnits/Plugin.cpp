// OnxipOutsideUnits: the units whose parameters the data source sets but
// that no plug-in of the package declares (tone, emphasis, binarisation,
// threshold and halftone, sRGB, white-level follow, the digital endorser),
// with the pipeline-level values the data source and the plug-ins share
// (automatic brightness, binarisation kind, scanner model name). The
// parameter ranges admit every value the data source computes.
//
// None of the units' image work is built: a unit passes a page on only when
// its parameters ask for no change (neutral tone, features off), and fails
// the page otherwise. Binarisation always changes the page (it makes the
// black-and-white image), so a black-and-white stream fails here.
#include "plugins/LeastForm/LeastForm.h"

#include "pipeline/include/OnxLog.h"

#include <atomic>
#include <climits>
#include <iterator>

namespace {

using onxip_plugin::kNothingDone;
using onxip_plugin::UnitCall;

// The neutral values of one tone set: manual preset, shadow 0, highlight
// 255, brightness and contrast 50 (the middle of 1..100), gamma equal to its
// divisor (1.0).
struct ToneSet {
    uint32_t autoBright, preset, shadow, highlight, brightness, contrast, gamma;
};
constexpr ToneSet kToneA = {0xFFD001, 0xB001, 0xB002, 0xB003, 0xB004, 0xB005, 0xB006};
constexpr ToneSet kToneB = {0xFFD002, 0xB033, 0xB034, 0xB035, 0xB036, 0xB037, 0xB038};

// 0 when the set is neutral, else the first parameter that is not.
uint32_t FirstToneChange(const UnitCall& call, const ToneSet& set, int32_t divisor) {
    if (call.Is(set.autoBright, 2)) return set.autoBright;
    if (!call.Is(set.preset, 0)) return set.preset;
    if (!call.Is(set.shadow, 0)) return set.shadow;
    if (!call.Is(set.highlight, 255)) return set.highlight;
    if (!call.Is(set.brightness, 50)) return set.brightness;
    if (!call.Is(set.contrast, 50)) return set.contrast;
    if (!call.Is(set.gamma, divisor)) return set.gamma;
    return 0;
}

int32_t ToneProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Tone::Process", pl, page, ext);
    const int32_t divisor = call.Value(0xB065, 100);
    for (const ToneSet& set : {kToneA, kToneB})
        if (const uint32_t id = FirstToneChange(call, set, divisor)) return call.Refuse(id);
    return kNothingDone;
}

int32_t EmphasisProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Emphasis::Process", pl, page, ext);
    return call.Is(0xD001, 0) ? kNothingDone : call.Refuse(0xD001);
}

int32_t BinarisationProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    return UnitCall("Binarisation::Process", pl, page, ext).Refuse("black-and-white image");
}

int32_t ThresholdProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    return UnitCall("Threshold::Process", pl, page, ext).Refuse("threshold or halftone");
}

int32_t SrgbProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("Srgb::Process", pl, page, ext);
    return call.Is(0x16001, 0) ? kNothingDone : call.Refuse(0x16001);
}

int32_t WhiteLevelProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("WhiteLevel::Process", pl, page, ext);
    return call.Is(0x20001, 0) ? kNothingDone : call.Refuse(0x20001);
}

int32_t EndorserProcess(uint32_t pl, uint32_t page, const OnxipIpunitEntry*, const OnxipIpunitExtInfo* ext) {
    const UnitCall call("DigitalEndorser::Process", pl, page, ext);
    return call.Is(0x1B001, 0) ? kNothingDone : call.Refuse(0x1B001);
}

// Orders: after the grey image exists (Dropout-Color, 0x54000) and before
// the unrequested colour image is released (0x80000); the endorser prints
// on the finished page, after the inversion.
OnxipIpunitEntry g_units[] = {
    {0x020, 0x55000, "White-Level", &WhiteLevelProcess, 0, 0, 0x0C, 0x00, 0, {0, 0}},
    {0x00B, 0x56000, "Tone", &ToneProcess, 0, 0, 0x1C, 0x00, 0, {0, 0}},
    {0x016, 0x57000, "sRGB", &SrgbProcess, 0, 0, 0x04, 0x00, 0, {0, 0}},
    {0x00D, 0x58000, "Emphasis", &EmphasisProcess, 0, 0, 0x1C, 0x00, 0, {0, 0}},
    {0x00F, 0x59000, "Threshold", &ThresholdProcess, 0, 0, 0x10, 0x00, 0, {0, 0}},
    {0x00E, 0x5A000, "Binarisation", &BinarisationProcess, 0, 0, 0x10, 0x00, 0, {0, 0}},
    {0x01B, 0x9A800, "Digital-Endorser", &EndorserProcess, 0, 0, 0x1C, 0x00, 0, {0, 0}},
};

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
#define NUM(id, def, lo, hi) {id, def, 1, lo, hi, 0, nullptr}
OnxipParamEntry g_params[] = {
    // Tone set A (the page's own) and B (carrier-sheet pages); 0xB065 is the
    // gamma divisor.
    NUM(0xB001, 0, 0, 5), NUM(0xB002, 0, 0, 255), NUM(0xB003, 255, 0, 255), NUM(0xB004, 50, 1, 100),
    NUM(0xB005, 50, 1, 100), NUM(0xB006, 100, 0, 100000), {0xB008, 0, -1, 0, 264, 0, nullptr},
    NUM(0xB033, 0, 0, 5), NUM(0xB034, 0, 0, 255), NUM(0xB035, 255, 0, 255), NUM(0xB036, 50, 1, 100),
    NUM(0xB037, 50, 1, 100), NUM(0xB038, 100, 0, 100000), {0xB03A, 0, -1, 0, 264, 0, nullptr},
    NUM(0xB065, 100, 1, 100000),
    // Emphasis.
    NUM(0xD001, 0, kMin, kMax),
    // Binarisation settings.
    NUM(0xE002, 0, kMin, kMax), NUM(0xE003, 0, kMin, kMax), NUM(0xE004, 0, kMin, kMax), NUM(0xE005, 0, kMin, kMax),
    NUM(0xE009, 0, 0, 2), NUM(0xE00A, 0, kMin, kMax),
    // Threshold and halftone.
    NUM(0xF001, 128, kMin, kMax), NUM(0xF002, 0, kMin, kMax), NUM(0xF003, 0, -1, kMax),
    {0xF004, 0, -1, 0, 1040, 0, nullptr}, NUM(0xF005, 0, kMin, kMax), NUM(0xF006, 0, 0, 1),
    // sRGB, white-level follow.
    NUM(0x16001, 0, 0, 1), NUM(0x20001, 0, kMin, kMax),
    // Digital endorser: on, side mask, counter start, counter step.
    NUM(0x1B001, 0, 0, 1), NUM(0x1B002, 0, kMin, kMax), NUM(0x1B003, 0, kMin, kMax), NUM(0x1B004, 0, kMin, kMax),
    // Pipeline level: automatic brightness of tone sets A and B (1 off, 2
    // on), binarisation kind, scanner model name.
    NUM(0xFFD001, 1, 0, 2), NUM(0xFFD002, 1, 0, 2), NUM(0xFFE003, 1, 0, 7),
    {0xFFF001, 0, -1, 0, 40, 7, nullptr},
};
#undef NUM

int32_t Shutdown(OnxipIpunitInfo*) { return 0; }

}  // namespace

// The plug-in entry: fills the descriptor (35 for null, 33 for a wrong size).
ONXIP_PLUGIN_EXPORT int32_t OnxipIpunitInit(OnxipIpunitInfo* info) {
    const int32_t rc = onxip_plugin::FillDescriptor(info, 0x00000001, 0x00010000, g_units, std::size(g_units),
                                                    g_params, std::size(g_params), &Shutdown);
    static std::atomic<bool> logged{false};
    if (rc == ONXIP_OK && !logged.exchange(true))
        OnxLog(ONXLOG_TRACE, "%s initialized %u.%u.%u.%u", "OnxipOutsideUnits", 1u, 0u, 0u, 1u);
    return rc;
}
