// The per-call scan-line buffers of the GorbCrop engine and the work-image
// diagonal that sizes them.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// sqrt(width^2 + height^2) + 0.5, truncated; the squares summed in 64 bits.
int32_t WorkDiagonal(const WorkImage& work);

// Two zero-filled global-memory blocks of (3 for colour, else 1) x n 32-bit
// entries: profiles and gradients. 1, or 0 when either cannot be had
// (nothing is left allocated then).
int32_t AllocScanBuffers(int32_t n, bool colour, uint32_t** profile, int32_t** gradient);
// Frees both blocks (null ones are skipped) and clears the pointers.
void FreeScanBuffers(uint32_t** profile, int32_t** gradient);

// A zero-filled global-memory block of the engine, freed when it goes.
void* AllocEngineBlock(size_t bytes);
void FreeEngineBlock(void* block);

}  // namespace gorbcrop
