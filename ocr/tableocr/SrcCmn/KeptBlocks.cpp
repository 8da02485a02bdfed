#include "ocr/tableocr/SrcCmn/KeptBlocks.h"

#include "ocr/base/TrackedAlloc.h"

namespace tableocr {
namespace {

struct Kept {
    void* p[static_cast<int>(KeptSlot::kCount)] = {};
    size_t bytes[static_cast<int>(KeptSlot::kCount)] = {};
    Kept() = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept() { Release(); }
    void Release() {
        for (int i = 0; i < static_cast<int>(KeptSlot::kCount); ++i) {
            OCR_FREE(p[i]);
            p[i] = nullptr;
            bytes[i] = 0;
        }
    }
};

thread_local Kept t_kept;

}  // namespace

void* kept_block(KeptSlot slot, size_t bytes) {
    const int i = static_cast<int>(slot);
    if (bytes == 0) bytes = 1;
    if (t_kept.p[i] && t_kept.bytes[i] >= bytes) return t_kept.p[i];
    // The old block goes first, so a larger page never holds both.
    OCR_FREE(t_kept.p[i]);
    t_kept.p[i] = OCR_MALLOC(bytes);
    t_kept.bytes[i] = t_kept.p[i] ? bytes : 0;
    return t_kept.p[i];
}

void release_kept_blocks() { t_kept.Release(); }

}  // namespace tableocr
