// The row loops of the OCR threshold method over plain pointers. Darkness,
// sums, box means and maxima are byte rows with zero-filled margins of at
// least 16 bytes on both sides; 1-bit rows are 64-bit words, pixel 0 of a
// word in its most significant bit, 1 = ink, with at least two zero words
// before and after the row.
#pragma once

#include <cstdint>

namespace mondrel {

// Builds the darkness table from the gamma table and a gradation curve.
void BuildDarknessTable(const uint8_t* gamma, const uint8_t* curve64, uint8_t* table);

// d[x] = table[grey[x]] for x < width.
void DarknessRow(const uint8_t* grey, const uint8_t* table, uint8_t* d, int width);

// The pen pre-filter of row r from rows r - 1, r and r + 1:
// f = min(15, d + pen(weighted sum of the eight neighbours)).
void PenFilterRow(const uint8_t* above, const uint8_t* row, const uint8_t* below, uint8_t* f, int width);

// h[x] = d[x-1] + d[x] + d[x+1] for x in [-2, width + 2).
void DarknessSums3(const uint8_t* d, uint8_t* h, int width);
// box[x] = rounded mean of the 3x3 sum h0 + h1 + h2, for x in [-2, width + 2).
void BoxMeanRow(const uint8_t* h0, const uint8_t* h1, const uint8_t* h2, uint8_t* box, int width);
// m[x] = max of box[x-2 .. x+2].
void HorizontalMax5(const uint8_t* box, uint8_t* m, int width);
// out[x] = max over rows[0..count) at x.
void RowsMaxU8(const uint8_t* const* rows, int count, uint8_t* out, int width);

// Ink where f[x] > thresholds[v[x]]; bits past width, and the words up to
// wordsToClear, are paper.
void BinariseRow(const uint8_t* f, const uint8_t* v, const uint8_t* thresholds16, uint64_t* bits, int width,
                 int wordsToClear);

// Noise removal of size s: noise[0 .. s+1] are the rows as binarised
// (newest first), rows[1 .. s] the 1-bit rows whose interiors are cleared.
// scratchA, scratchB: two rows of at least words + 1 words with a zero word
// before them.
void RemoveSpecks(const uint64_t* const* noise, uint64_t* const* rows, int s, int words, uint64_t* scratchA,
                  uint64_t* scratchB);

// Smoothing of row r through a 1,024-byte table; rows[0 .. 4] are the rows
// r + 2, r + 1, r, r - 1, r - 2 before smoothing.
void SmoothRow(const uint64_t* const* rows, const uint8_t* table, uint64_t* out, int words);

// Clears the bits from width on, up to the end of word words - 1.
void ClearPastWidth(uint64_t* bits, int width, int words);

// In place: bit j = bit columns[j], j < count; the bits after are paper.
void SelectColumns(uint64_t* bits, const int* columns, int count, int words);

// rowBytes output bytes from bit first on, inverted (1 = paper), MSB first.
void StoreInvertedBits(const uint64_t* bits, int first, uint8_t* out, int rowBytes);

}  // namespace mondrel
