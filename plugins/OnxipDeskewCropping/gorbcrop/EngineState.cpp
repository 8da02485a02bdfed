/*
 * Keeps one EngineState in a function-local static, built on the first call of Engine(), and gives
 * the entries helpers that fill or read it. The lengths in pixels depend on pixelsPerMm, which
 * starts at 0, so it must be set for the current work image before they are called.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"
#include "plugins/OnxipDeskewCropping/EngineMath.h"
#include "platform/base/Time.h"

namespace gorbcrop {

EngineState& Engine() {
    static EngineState state;
    return state;
}

bool BuildTrigTable() {
    EngineState& e = Engine();
    if (e.sinCos) return true;
    auto* table = static_cast<double*>(AllocEngineBlock(sizeof(double) * 2 * kSinCosEntries));
    if (!table) return false;
    onxdc::FillSinCosPairs(table, kSinCosEntries, kGorbPi / 1800.0);
    e.sinCos = table;
    return true;
}

void FreeTrigTable() {
    EngineState& e = Engine();
    FreeEngineBlock(e.sinCos);
    e.sinCos = nullptr;
}

void LoadEntrySettings() {
    EnsureEngineIniPath();
    EngineState& e = Engine();
    e.hwEdgeDetection = ReadHWEdgeDetection();
    e.constants.LightBGLevelScaled = ReadLightBGLevel() * 256;
    e.constants.VerticalNoiseWidth = ReadVerticalNoiseW();
}

void SetThresholds(bool retry) {
    EngineConstants& c = Engine().constants;
    c.EdgeThreshold = retry ? kRetryEdgeThreshold : kEdgeThreshold;
    c.DarkLevel = retry ? kRetryDarkLevel : kDarkLevel;
    c.LightLevel = retry ? kRetryLightLevel : kLightLevel;
}

// At 300 dpi pixelsPerMm is about 11.811; the added 0.5 gives 300 even when the product lands just
// below it.
int32_t InchPixels() { return MmToPixelsRounded(25.4); }

int32_t MmToPixels(double mm) { return TruncToInt(mm * Engine().pixelsPerMm); }

int32_t MmToPixelsRounded(double mm) { return TruncToInt(mm * Engine().pixelsPerMm + 0.5); }

uint32_t Ticks() { return plat::GetTickCount(); }

// Unsigned subtraction survives the counter's wrap: start 0xFFFFFFF0 and now 0x10 give 32.
uint32_t TicksSince(uint32_t start) { return plat::GetTickCount() - start; }

}  // namespace gorbcrop
