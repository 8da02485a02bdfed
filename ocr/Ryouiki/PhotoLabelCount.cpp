/*
 * Counts a page's components by running the labeller once and throwing away its rectangles and
 * index. A labeller code other than 0 or 1 is settled by scanning the image: without ink the count
 * stays 0, with ink it becomes one past the limit.
 */
#include "ocr/Ryouiki/PhotoLabelCount.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

namespace photo_label_count_impl {

bool any_black(const uint8_t* image, int width, int height, int row_bytes) {
    const int full = width / 8, rest = width % 8;
    // Keeps only the leftmost rest pixels of the last byte, so padding bits don't count as ink:
    // width 11 gives rest 3 and mask 0xE0.
    const uint8_t tail = rest ? static_cast<uint8_t>(0xFF00 >> rest) : 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = image + static_cast<size_t>(y) * row_bytes;
        for (int x = 0; x < full; ++x)
            if (row[x]) return true;
        if (rest && (row[full] & tail)) return true;
    }
    return false;
}

}  // namespace photo_label_count_impl

int pad_count_labels(const uint8_t* image, int width, int height, int row_bytes, uint32_t* count) {
    *count = 0;
    if (!image || width <= 0 || height <= 0) return 0;
    LabelRect* rects = nullptr;
    int32_t n = 0, bands = 0;
    int32_t* index = nullptr;
    const int rc = clabel_label_all_keep_dots(&rects, &n, image, width, height, row_bytes, &bands, &index, nullptr);
    OCR_FREE(rects);
    OCR_FREE(index);
    if (rc == 1) return 1;
    if (rc == 0) {
        *count = static_cast<uint32_t>(n);
    } else if (photo_label_count_impl::any_black(image, width, height, row_bytes)) {
        *count = kPadCountLabelsLimit + 1;  // 8 with ink: the limit was passed
    }
    return 0;
}
