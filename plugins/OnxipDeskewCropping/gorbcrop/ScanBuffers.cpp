/*
 * Allocates and frees the zero-filled profile and gradient blocks that a scan along a line writes
 * into, as a pair that exists either whole or not at all.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"

#include "plugins/OnxipDeskewCropping/EngineMath.h"
#include "platform/base/GlobalMemory.h"

namespace gorbcrop {

int32_t WorkDiagonal(const WorkImage& work) { return onxdc::Diagonal(work.width, work.height); }

void* AllocEngineBlock(size_t bytes) { return plat::GlobalAlloc(plat::GPTR, bytes); }

void FreeEngineBlock(void* block) {
    if (block) plat::GlobalFree(block);
}

int32_t AllocScanBuffers(int32_t n, bool colour, uint32_t** profile, int32_t** gradient) {
    *profile = nullptr;
    *gradient = nullptr;
    if (n <= 0) return 0;
    // The factors are widened before multiplying so that the byte count is not formed in 32 bits;
    // a colour scan with n = 5000 takes 60000 bytes per block.
    const size_t bytes = static_cast<size_t>(colour ? 3 : 1) * static_cast<size_t>(n) * 4;
    void* p = AllocEngineBlock(bytes);
    // The second block is requested only once the first is there, so on failure p is the only one
    // that can need freeing.
    void* g = p ? AllocEngineBlock(bytes) : nullptr;
    if (!p || !g) {
        FreeEngineBlock(p);
        return 0;
    }
    *profile = static_cast<uint32_t*>(p);
    *gradient = static_cast<int32_t*>(g);
    return 1;
}

void FreeScanBuffers(uint32_t** profile, int32_t** gradient) {
    FreeEngineBlock(*profile);
    FreeEngineBlock(*gradient);
    *profile = nullptr;
    *gradient = nullptr;
}

}  // namespace gorbcrop
