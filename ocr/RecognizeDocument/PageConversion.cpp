#include "ocr/RecognizeDocument/PageConversion.h"

#include "ocr/RecognizeDocument/DocumentFlowSteps.h"

#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

void* recognize_document_convert_dib(const void* dib, int scale) {
    if (!dib) return nullptr;
    return document_flow_impl::prepare_dib(dib, scale);
}

int bitmap_to_text_image_record(const void* dib, int resolution, OcrBitImage* text) {
    int32_t width = 0, height = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(dib) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(dib) + 8, 4);
    const int rows = height < 0 ? -height : height;
    const int row_bytes = (width + 31) / 32 * 4;
    if (width <= 0 || rows <= 0 || row_bytes > 0xFFFF || rows > 0xFFFF) return 0;
    auto* pixels = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * rows, 1));
    if (!pixels) return 0;
    // Black is the darker palette entry.
    const auto* pal = static_cast<const uint8_t*>(dib) + 40;
    const bool one_black = pal[4] + pal[5] + pal[6] < pal[0] + pal[1] + pal[2];
    const int64_t stride = bmi_stride(dib);
    const int copy = static_cast<int>(stride < row_bytes ? stride : row_bytes);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = bmi_bits(dib) + static_cast<size_t>(y) * stride;
        uint8_t* dst = pixels + static_cast<size_t>(y) * row_bytes;
        for (int x = 0; x < copy; ++x) dst[x] = one_black ? src[x] : static_cast<uint8_t>(~src[x]);
        if (width % 8) dst[(width - 1) / 8] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
        for (int x = (width + 7) / 8; x < row_bytes; ++x) dst[x] = 0;
    }
    text->resolution_rowbytes = static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16;
    text->rows = static_cast<uint32_t>(rows);
    text->pixels = pixels;
    return 1;
}

int scale_input_to_text_image(const DocumentImage& input, int scale, OcrBitImage* text) {
    const uint16_t* r = input.region;
    auto pack = [](int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; };
    text->region_start = pack(r[0] * scale, r[1] * scale);
    text->region_end = pack(r[2] * scale, r[3] * scale);
    text->exclusions = nullptr;
    text->exclusion_count = 0;
    if (input.exclusion_count <= 0 || !input.exclusions) return 1;
    auto* ex = static_cast<OcrBox*>(OCR_MALLOC(static_cast<size_t>(input.exclusion_count) * sizeof(OcrBox)));
    if (!ex) {
        OCR_FREE(const_cast<uint8_t*>(text->pixels));
        text->pixels = nullptr;
        return 0;
    }
    for (int i = 0; i < input.exclusion_count; ++i) {
        const OcrBox& e = input.exclusions[i];
        ex[i] = OcrBox{static_cast<uint16_t>(e.x1 * scale), static_cast<uint16_t>(e.y1 * scale),
                       static_cast<uint16_t>(e.x2 * scale), static_cast<uint16_t>(e.y2 * scale)};
    }
    text->exclusions = ex;
    text->exclusion_count = static_cast<uint32_t>(input.exclusion_count);
    return 1;
}

void free_image_records(OcrBitImage* first, OcrBitImage* second) {
    for (OcrBitImage* r : {first, second}) {
        if (!r) continue;
        OCR_FREE(const_cast<uint8_t*>(r->pixels));
        OCR_FREE(const_cast<OcrBox*>(r->exclusions));
        *r = OcrBitImage{};
    }
}
