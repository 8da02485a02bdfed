// OnxipShare's set-up and buffers: byte buffers, resize work buffers and
// 16-bit images, all 64-byte aligned from the C heap.
#include "platform/outside/OnxipShare/ImagePrimitives.h"
#include "platform/outside/OnxipShare/kernels/Kernels.h"

#include <cstdlib>
#include <cstring>

namespace {

// Hands out blocks whose start is a multiple of 64 bytes, with sizes below 1 giving null. The
// blocks come from std::aligned_alloc, so the free functions here pass them to std::free, which
// accepts null.
constexpr size_t kAlign = 64;

void* AlignedBlock(size_t bytes) {
    if (bytes == 0) return nullptr;
    // The size is rounded up to a multiple of the alignment, as C11 asked: 100 bytes become 128.
    return std::aligned_alloc(kAlign, (bytes + kAlign - 1) / kAlign * kAlign);
}

}  // namespace

int32_t OnxipShareInit() {
    onxipshare::InitTables();
    return 0;
}

uint8_t* OnxipShareAllocBytes(int32_t size) {
    return size < 1 ? nullptr : static_cast<uint8_t*>(AlignedBlock(static_cast<size_t>(size)));
}

void OnxipShareFreeBytes(void* buffer) { std::free(buffer); }

void* OnxipShareAllocWork(int32_t size) { return size < 1 ? nullptr : AlignedBlock(static_cast<size_t>(size)); }

void OnxipShareFreeWork(void* buffer) { std::free(buffer); }

int16_t* OnxipShareAllocImage16(int32_t width, int32_t rows, int32_t* step) {
    if (!step || width < 1 || rows < 1) return nullptr;
    // Padding the line keeps each row aligned: width 33 takes 66 bytes, so the step is 128.
    const size_t line = (static_cast<size_t>(width) * 2 + kAlign - 1) / kAlign * kAlign;
    // The step is handed back as a 32-bit byte count.
    if (line > INT32_MAX) return nullptr;
    const size_t bytes = line * static_cast<size_t>(rows);
    void* block = AlignedBlock(bytes);
    if (!block) return nullptr;
    std::memset(block, 0, bytes);
    *step = static_cast<int32_t>(line);
    return static_cast<int16_t*>(block);
}

void OnxipShareFreeImage16(int16_t* image) { std::free(image); }
