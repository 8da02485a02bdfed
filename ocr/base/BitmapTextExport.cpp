#include "ocr/base/BitmapTextExport.h"

#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace bitmap_text_export_detail {

template <typename T>
T ReadRecord(const T* in) {
    T out{};
    uint32_t size = 0;
    std::memcpy(&size, in, sizeof(size));
    std::memcpy(&out, in, std::min<size_t>(size, sizeof(T)));
    return out;
}

template <typename T>
T Field(const uint8_t* p, size_t offset) {
    T v{};
    std::memcpy(&v, p + offset, sizeof(T));
    return v;
}

}  // namespace bitmap_text_export_detail

OCR_EXPORT uint32_t yobl_ocr_text2(const OcrDibPage* page_in, const OcrDibTextRequest* request_in,
                                   OcrTextCounts* counts) {
    namespace d = bitmap_text_export_detail;
    if (!page_in || !request_in || !counts) return kOcrCatArgs | kOcrNullArgument;
    const OcrDibPage page = d::ReadRecord(page_in);
    const OcrDibTextRequest request = d::ReadRecord(request_in);
    if (!page.dib) return kOcrCatArgs | kOcrNullArgument;
    const uint8_t* h = page.dib;
    const uint32_t header = d::Field<uint32_t>(h, 0), compression = d::Field<uint32_t>(h, 16);
    if (header < 40 || compression != 0) return kOcrCatArgs | 8;
    const int32_t width = d::Field<int32_t>(h, 4), height = d::Field<int32_t>(h, 8);
    const uint16_t bits = d::Field<uint16_t>(h, 14);
    const uint32_t used = d::Field<uint32_t>(h, 32);
    if (!(used == 2 || (used == 0 && bits == 1)) || bits != 1 || width <= 0 || height == 0)
        return kOcrCatArgs | 8;
    const int row_bytes = (width + 31) / 32 * 4;
    const int rows = height < 0 ? -height : height;
    const uint8_t* palette = h + header;
    const int dark0 = palette[0] + palette[1] + palette[2], dark1 = palette[4] + palette[5] + palette[6];
    const bool invert = dark0 < dark1;  // entry 0 black: make 1 black
    const uint8_t* pixels = palette + 8;
    uint8_t* copy = nullptr;
    if (height > 0 || invert) {
        const size_t bytes = static_cast<size_t>(row_bytes) * rows;
        copy = static_cast<uint8_t*>(OCR_MALLOC(bytes));
        if (!copy) return kOcrStatusNoMemory;
        for (int y = 0; y < rows; ++y) {
            const int src = height > 0 ? rows - 1 - y : y;
            std::memcpy(copy + static_cast<size_t>(y) * row_bytes, pixels + static_cast<size_t>(src) * row_bytes,
                        row_bytes);
        }
        if (invert) invert_bitimage(rows, row_bytes, copy, width);
        pixels = copy;
    }
    TextDriverArgs a{};
    a.image = {static_cast<uint32_t>(page.resolution) | static_cast<uint32_t>(row_bytes) << 16,
               static_cast<uint32_t>(rows),
               pixels,
               page.region_start,
               page.region_end,
               page.exclusions,
               page.exclusion_count};
    a.mode = request.mode;
    a.category = request.category;
    a.language = request.language;
    a.callback = request.callback;
    a.counts = counts;
    a.width_hint = request.width_hint;
    a.height_hint = request.height_hint;
    a.allow_horizontal_in_vertical = 1;
    if (const uint32_t rc = check_text_args(a.image, request.mode, request.category, request.language,
                                            reinterpret_cast<const void*>(request.callback), counts, nullptr, 0)) {
        OCR_FREE(copy);
        uint32_t status = rc;
        return merge_error_code(&status, kOcrCatArgs);
    }
    const uint32_t status = ocr_text_recognize(a);
    OCR_FREE(copy);
    return status;
}
