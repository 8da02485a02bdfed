// The automatic binarisation engine of the orientation plug-in ("iTVQ"), in
// the build that other plug-ins carry: a grey image of width x height bytes
// (rows at a pitch of the width, 0 black) becomes one byte per pixel, 1 for
// background and 0 for ink, from an edge-point global threshold and the
// combined local binarisation of OnxHelper (bound by LoadOnxHelper first).
#pragma once

#include "plugins/OnxipDetectOrientation/services/BinarizeRecords.h"

#include <cstdint>

namespace orient {

// Build option words: the orientation plug-in's engine runs the background
// analysis and the tone tables of its grey-histogram analysis (TBinary2
// then is auto_binarize); the engine that the blank-page plug-in carries
// runs neither.
inline constexpr uint32_t kEngineOrientation = 7;
inline constexpr uint32_t kEngineWithoutStages = 0;

// The global threshold from the edge points' darkest-neighbour histogram
// h1 and own-level histogram h2 (64 bins each), the threshold bias
// (-50..50) and the weight (0..16) of the own-level quantile.
uint8_t DecideGlobalThreshold(const int32_t h1[64], const int32_t h2[64], int32_t bias, int32_t weight);

// The orientation plug-in's engine: tone tables, background analysis,
// global threshold and combined binarisation of source into destination
// (width x height bytes each; 1 background, 0 ink). work is the caller's
// zeroed working record (kWorkWords words). 0, or -1 when memory runs out
// or the OnxHelper kernels fail (destination then untouched).
int32_t auto_binarize(uint8_t* destination, int32_t height, const uint8_t* source, int32_t width,
                      const AutoBinarizeParams& params, int32_t* work);

}  // namespace orient

// Binarises source into out (both width x height bytes) with the parameter
// block params (32 words: 0 contrast, 1 curve, 2 gamma, 3 sensitivity,
// 4 threshold bias, 8 edge blend, 9 quantile weight) and the zeroed result
// record work (16 words; word 10 receives the global threshold). 0, or -1
// when memory runs out, the kernels are not bound or the engine of this
// build has no tone-table or background stage for what params ask (out
// is then untouched).
int32_t TBinary2(int32_t height, uint8_t* out, const uint8_t* source, int32_t width, const int32_t* params,
                 int32_t* work, uint32_t buildOptions = orient::kEngineWithoutStages);
