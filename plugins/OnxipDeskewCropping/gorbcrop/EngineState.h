// The GorbCrop engine's process-wide state, shared by all of its entries:
// the sine/cosine table, the thresholds of the edge search, the settings
// each entry reloads, the tone table and the timings of the last crop. The
// engine is not reentrant: every caller holds GorbCropLock.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"

#include <cstdint>

namespace gorbcrop {

// Thresholds of the edge search (grey levels x 256) and the constants the
// edge search, the line finder and the cropping-library path share.
struct EngineConstants {
    int32_t EdgeThreshold = 4096;       // least absolute gradient that counts as an edge
    int32_t DarkLevel = 16384;          // below: background on a dark backing
    int32_t LightLevel = 49152;         // above: background on a light backing
    int32_t LightBGLevelScaled = 10240;  // LightBGLevel x 256
    int32_t VerticalNoiseWidth = 8;     // VerticalNoiseW
    double MinCropWidthMm = 47.0;       // least output width of the cropping-library path
    double MinusOne = -1.0;             // the factor -1 (and the least output height, mm)
};

// The first set of thresholds and the second set of the retry.
inline constexpr int32_t kEdgeThreshold = 4096, kDarkLevel = 0x4000, kLightLevel = 0xC000;
inline constexpr int32_t kRetryEdgeThreshold = 2560, kRetryDarkLevel = 6144, kRetryLightLevel = 0xE800;

// The sine/cosine table: 1801 {sin, cos} pairs for k x pi / 1800, k = 0..1800,
// with pi taken as 3.141592654.
inline constexpr int32_t kSinCosEntries = 1801;
inline constexpr double kGorbPi = 3.141592654;

struct EngineState {
    double* sinCos = nullptr;            // 2 x kSinCosEntries doubles, global memory
    EngineConstants constants;
    bool hwEdgeDetection = false;        // HWEdgeDetection: the level-based edge search
    double pixelsPerMm = 0;              // of the current work image
    bool lowResolution = false;          // work resolution below 100 dpi
    bool whiteIsZero = false;            // the input record's word at byte 60 is 1
    double searchWidthPx = 1;            // border band of the background search, pixels
    int32_t ignoredRows = 0;             // trailing rows the edge search leaves out
    int32_t fixedWidth = -1;             // fixed output size, -1: none
    int32_t fixedHeight = -1;
    // Scan lines of the last edge search that found no background at the
    // left, right, top or bottom end of the image.
    bool sideMissing[4] = {};
    uint8_t toneTable[256] = {};         // applied before every brightness measurement
    _PRFMDATA perf{};                    // timings of the last crop
    bool duplexSettingsLoaded = false;   // the duplex settings were read in this process
    DuplexGaps gaps{};
    DuplexSliceSettings slices{};
};

// The one instance.
EngineState& Engine();

// Fills the sine/cosine table unless it exists: false when its memory
// cannot be had.
bool BuildTrigTable();
// Frees the table when it exists.
void FreeTrigTable();

// The first steps every entry shares after its checks: the Gorb.ini path,
// then HWEdgeDetection, LightBGLevel and VerticalNoiseW into the state.
void LoadEntrySettings();
// The thresholds of the first set, or of the retry.
void SetThresholds(bool retry);

// Lengths at the current work image's scale (pixelsPerMm): one inch
// (pxmm x 25.4 + 0.5), mm x pxmm and mm x pxmm + 0.5, each truncated.
int32_t InchPixels();
int32_t MmToPixels(double mm);
int32_t MmToPixelsRounded(double mm);

// Milliseconds since the given tick count (wrapping).
uint32_t TicksSince(uint32_t start);
uint32_t Ticks();

}  // namespace gorbcrop
