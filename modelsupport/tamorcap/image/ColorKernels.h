// Pixel loops of colour assembly: splitting device pixel triplets into
// three planes and interleaving three planes into triplets. Plain pointers,
// no allocation; the callers own locking and bounds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamorcap::kernels {

// Byte k of each of `pixels` triplets at `src` goes to outK[i].
void SplitTriplets(const uint8_t* src, size_t pixels, uint8_t* out0, uint8_t* out1, uint8_t* out2);

// Triplet i at `dst` becomes first[i], second[i], third[i].
void InterleavePlanes(const uint8_t* first, const uint8_t* second, const uint8_t* third, size_t pixels,
                      uint8_t* dst);

// Rewrites `lines` lines of `width` pixels at `block`, each line three
// single-colour runs of `width` bytes, as triplets; `line` is scratch of
// 3 x width bytes.
void InterleaveLineRuns(uint8_t* block, uint32_t width, uint32_t lines, uint8_t* line);

// Replaces every byte by its entry in the 256-entry table.
void ApplyToneTable(uint8_t* data, size_t count, const uint8_t* table);

}  // namespace tamorcap::kernels
