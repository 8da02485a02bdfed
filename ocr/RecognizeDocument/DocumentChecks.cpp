/*
 * Vets a page image and its options before a recognition flow starts, and fits rectangles to the
 * bitmap or to a reduced copy. The image check must come before the clamp, which reads the bitmap
 * header without testing it. The checks leave their records alone and return the code of the first
 * failed test, while the clamp and the scaling rewrite their rectangles in place.
 */
#include "ocr/RecognizeDocument/DocumentChecks.h"

#include "ocr/Lineexe/RegionRecognize.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"

#include <algorithm>
#include <cstring>

uint32_t check_document_image(const DocumentImage* image) {
    if (!image || !dib_is_valid(image->dib) || image->resolution <= 0) return 8;
    int32_t width = 0, height = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(image->dib) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(image->dib) + 8, 4);
    height = height < 0 ? -height : height;
    const uint16_t* r = image->region;
    if (r[2] < r[0] || r[3] < r[1]) return 9;
    // Corners are inclusive: on a bitmap 100 wide, 1 to 100 passes but 0 to 100 needs 101 columns
    // and fails.
    if (width < r[2] - r[0] + 1 || height < r[3] - r[1] + 1) return 9;
    // A right or bottom edge on the width or height itself passes; the
    // readers bring it onto the last column and row (clamp_document_region).
    if (r[2] > width || r[3] > height) return 9;
    if (image->exclusion_count < 0) return 9;
    if (image->exclusion_count > 0 && !image->exclusions) return 9;
    for (int i = 0; i < image->exclusion_count; ++i) {
        const OcrBox& e = image->exclusions[i];
        if (e.x2 < e.x1 || e.y2 < e.y1 || e.x1 < r[0] || e.y1 < r[1] || e.x2 > r[2] || e.y2 > r[3]) return 9;
    }
    return 0;
}

uint32_t check_document_options(const DocumentOptions* options) {
    if (!options) return 14;
    const DocumentOptions& o = *options;
    if (!(o.categories & 0x70000)) return 11;
    if (!(o.categories & 0x8FFFF)) return 12;
    if (o.direction == 3 || o.direction >= 6) return 10;
    if (o.color_limit < o.palette_count || o.limit < 0 || !(o.flags & 0x7)) return 14;
    return 0;
}

int clamp_document_region(DocumentImage* image, OcrBox* exclusions, int count) {
    int32_t width = 0, height = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(image->dib) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(image->dib) + 8, 4);
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0) return -1;
    uint16_t* r = image->region;
    r[2] = static_cast<uint16_t>(std::min<int>(r[2], width - 1));
    r[3] = static_cast<uint16_t>(std::min<int>(r[3], height - 1));
    // A region of only column 100 on a width of 100 passes the check, but is empty once its right
    // edge becomes 99.
    if (r[2] < r[0] || r[3] < r[1]) return -1;
    int kept = 0;
    for (int i = 0; exclusions && i < count; ++i) {
        OcrBox e = exclusions[i];
        if (e.x1 > r[2] || e.y1 > r[3]) continue;  // wholly past the bitmap
        e.x2 = std::min(e.x2, r[2]);
        e.y2 = std::min(e.y2, r[3]);
        // kept never exceeds i, so no unread entry is overwritten and the order stays.
        exclusions[kept++] = e;
    }
    return kept;
}

void scale_rect_down(int width, int factor, OcrBox* rect, int height) {
    if (!rect || factor < 1) return;
    const int s = factor;
    const int w = (width + s - 1) / s, h = (height + s - 1) / s;
    const int x1 = rect->x1 / s, y1 = rect->y1 / s;
    // At width 100 and factor 2, right edge 99 rounds up to 50 and is held to 49, the last reduced
    // column.
    const int x2 = std::min((rect->x2 + s - 1) / s, w - 1), y2 = std::min((rect->y2 + s - 1) / s, h - 1);
    rect->x1 = static_cast<uint16_t>(x1);
    rect->y1 = static_cast<uint16_t>(y1);
    // A zero width makes x2 -1, which would wrap to 65535 in the cast.
    rect->x2 = static_cast<uint16_t>(std::max(x2, 0));
    rect->y2 = static_cast<uint16_t>(std::max(y2, 0));
}
