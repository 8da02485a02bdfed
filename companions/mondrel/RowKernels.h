// The pixel loops of the general worker, over plain pointers: the input
// stage (reduction and gamma), the five filters, the binarisation and
// halftone decisions with their adjustment and outline processing, and the
// packing of output rows. Grey rows are 16-bit values, filtered rows signed
// bytes holding value - 128, decision rows one byte per pixel (1 = white).
// Every row read left of 0 or past its width has zero-filled margins.
#pragma once

#include <cstdint>

namespace mondrel {

// ---- input stage ----

// grey[x] = table[source[x]] for x < width.
void GammaRow(const uint8_t* source, const uint8_t* table, uint16_t* grey, int width);

// grey[j] = min of table[source[i]] over the source columns of reduced
// column j (ends[j] the last of them), j < reduced.
void GammaReduceRow(const uint8_t* source, const uint8_t* table, const int* ends, int reduced, uint16_t* grey);

// acc[x] = min(acc[x], source[x]) for x < width.
void MinMergeRow(uint8_t* acc, const uint8_t* source, int width);

// ---- filters (grey rows g0 newest, g1, g2; out held as value - 128) ----

// The centre row unchanged, held as value - 128.
void CentreRow(const uint16_t* grey, int8_t* filtered, int width);
// sums[x] = g[x-1] + 2 g[x] + g[x+1] (grey and sums are different rows).
void HorizontalSums3(const uint16_t* grey, uint16_t* sums, int width);
// sums[x] = the sum of g[x-2 .. x+2].
void HorizontalSums5(const uint16_t* grey, uint16_t* sums, int width);
void FilterAverage3x3(const uint16_t* h0, const uint16_t* h1, const uint16_t* h2, int8_t* out, int width);
void FilterAverage3x5(const uint16_t* h0, const uint16_t* h1, const uint16_t* h2, int8_t* out, int width);
void FilterEmphasis(const uint16_t* g0, const uint16_t* g1, const uint16_t* g2, int8_t* out, int width);
void FilterMedian(const uint16_t* g0, const uint16_t* g1, const uint16_t* g2, int8_t* out, int width);

// ---- decisions (1 = white) ----

// white where s > limit.
void ThresholdDecide(const int8_t* s, int limit, uint8_t* mask, int width);
// white where s > thresholds[x % 8] (the thresholds as s values).
void PatternDecide(const int8_t* s, const int* thresholds8, uint8_t* mask, int width);

// The extremes are held as values 0-255 (unsigned bytes compare fast).

// FORMTVQ: the 9-wide maximum and 5-wide minimum of a filtered row; the
// two scratch rows need margins of at least 3 entries.
void FormExtremes(const int8_t* s, uint8_t* max9, uint8_t* min5, uint8_t* scratchMax, uint8_t* scratchMin, int width);
// FORMTVQ decision of a row from its window extremes.
void FormDecide(const int8_t* s, const uint8_t* windowMax, const uint8_t* windowMin, int flatLevel, int sensitivity,
                uint8_t* mask, int width);
// Element-wise maximum / minimum of rows[0..count) into out.
void RowsMax(const uint8_t* const* rows, int count, uint8_t* out, int width);
void RowsMin(const uint8_t* const* rows, int count, uint8_t* out, int width);

// PROPAGATE: the 3-wide extremes of a filtered row.
void PropagateExtremes(const int8_t* s, uint8_t* max3, uint8_t* min3, int width);
struct PropagateSettings {
    int base, contrast, weight, up, down;
};
// PROPAGATE decision along the row; running[] holds the thresholds A[x]
// (values 0-255) and is updated.
void PropagateDecide(const int8_t* s, const uint8_t* windowMax, const uint8_t* windowMin, const PropagateSettings& p,
                     uint8_t* running, uint8_t* mask, int width);

// MINAVE: error diffusion of a row; prev is the previous row's errors,
// cur receives this row's.
void MinaveDecide(const int8_t* s, const int8_t* prev, int8_t* cur, uint8_t* mask, int width);

// RANDOM: steps the generator once per pixel; white where v > base8[x % 8]
// + (q & 63).
void RandomDecide(const int8_t* s, const uint8_t* base8, uint32_t& state, uint8_t* mask, int width);
// One step of the RANDOM generator; returns the new state (q = its low byte).
inline uint32_t RandomStep(uint32_t g) { return (g >> 1) | (((g ^ (g >> 6)) & 1u) << 31); }

// Brightness and contrast, in place (b, k as signed offsets).
void AdjustRow(int8_t* s, int b, int k, int width);

// Outline sums and gradients of a filtered row (values u = s + 128).
void OutlineSums(const int8_t* s, uint16_t* sum5, int16_t* grad5, int width);
// Replaces the decisions at edge pixels with the sharpened ones.
// sums[0..4] and grads[0..4] are the rows of ages 2 to 6.
void OutlineApply(const uint16_t* const* sums, const int16_t* const* grads, int edgeLimit, const uint8_t* sharpened,
                  uint8_t* mask, int width);
// Sharpened decision of a row (c), from the rows next and previous.
void SharpenDecide(const int8_t* c, const int8_t* next, const int8_t* previous, uint8_t* out, int width);

// ---- output ----

// Packs a decision row into a 1-bit row (MSB first); the bits from width on,
// and the next 8 bytes, are 1.
void PackMaskRow(const uint8_t* mask, uint8_t* bits, int width);

// Copies rowBytes bytes of the 1-bit row starting at bit position first.
void PackOutputRow(const uint8_t* bits, int first, uint8_t* out, int rowBytes);

}  // namespace mondrel
