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

// Replaces every byte by its entry in the 256-entry table.
void ApplyToneTable(uint8_t* data, size_t count, const uint8_t* table);

}  // namespace tamorcap::kernels
