#include "ocr/GrayText/GrayTextStages.h"

uint32_t gray_text_init(void*, void*, void*, void*, void*) { return kGrayTextNotSupported; }
void gray_text_release() {}

namespace {
GrayRanges g_ranges{};
}  // namespace

void call_set_range_JP(uint32_t c) {
    g_ranges = GrayRanges{(c & 0x1) != 0,          (c & 0x80000) != 0, (c & 0x82) != 0,
                          (c & (0x4 | 0x100)) != 0, (c & 0x40) != 0,    (c & (0x30 | 0xC00)) != 0};
}

GrayRanges gray_text_ranges() { return g_ranges; }

uint32_t ocr_gray_text_recognize(const uint8_t*, int, int, int, int, int, int, const void*, uint32_t, const uint16_t*,
                                 OcrCharResult*, int, int, int32_t* status, const void*, int, RecognitionWork*) {
    if (status) *status = static_cast<int32_t>(kGrayTextNotSupported);
    return kGrayTextNotSupported;
}
