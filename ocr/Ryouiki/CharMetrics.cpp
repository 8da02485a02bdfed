#include "ocr/Ryouiki/CharMetrics.h"

#include "ocr/base/CharRecognize.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

// The bounds (accept at or below, reject above) of the code ranges.
struct RangeBounds {
    uint32_t from;  // first code of the range
    uint16_t accept, reject;
};
constexpr RangeBounds kRanges[] = {
    {0x0000, 978, 1110},
    {0x889F, 1374, 1553},
    {0x9FF9, 1542, 1640},
    {0xEAA1, 1200, 1300},
};

// No rows are made yet for the engine's classifier: every code takes its
// range's bounds until the statistics are recorded.
constexpr CharMetricRow kNoRows[1] = {};

OcrBitImage working_image(const TreeImage& im, bool full) {
    OcrBitImage b{};
    const int row_bytes = full ? im.full_row_bytes : im.row_bytes;
    const int resolution = full ? im.resolution * im.scale : im.resolution;
    b.resolution_rowbytes = static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16;
    b.rows = static_cast<uint32_t>(full ? im.full_height : im.height) & 0xFFFF;
    b.pixels = full ? im.full_pixels : im.pixels;
    return b;
}

bool uses_full(const TreeImage& im) { return im.full_pixels && im.scale != 0; }

}  // namespace

const CharMetricRow* const char_metric_table = kNoRows;
const size_t char_metric_table_size = 0;

int char_metric_test_rows(const CharMetricRow* rows, size_t count, uint16_t code, uint16_t distance) {
    size_t lo = 0, hi = count;
    const CharMetricRow* row = nullptr;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const uint16_t c = static_cast<uint16_t>(rows[mid].code & 0xFFFF);
        if (c == code) {
            row = &rows[mid];
            break;
        }
        if (c < code) lo = mid + 1;
        else hi = mid;
    }
    if (row && row->mean >= 0.01 && row->deviation >= 0.01 && row->accept != kNoAcceptBound) {
        if (distance <= row->accept) return 1;
        const double bound = row->mean + 4 * row->deviation;
        if (distance > row->maximum && distance > bound) return 0;
        return -1;
    }
    const RangeBounds* r = &kRanges[0];
    for (const RangeBounds& b : kRanges)
        if (code >= b.from) r = &b;
    if (distance <= r->accept) return 1;
    if (distance > r->reject) return 0;
    return -1;
}

int char_metric_test(uint16_t code, uint16_t distance) {
    return char_metric_test_rows(char_metric_table, char_metric_table_size, code, distance);
}

void ocr_node_region(const TreeImage& image, const LineGroup* node, uint32_t* start, uint32_t* end) {
    uint32_t x1 = node->x1, y1 = node->y1, x2 = node->x2, y2 = node->y2;
    if (uses_full(image)) {
        const uint32_t ox = (image.origin & 0xFFFF) & ~7u, oy = image.origin >> 16;
        const uint32_t s = static_cast<uint32_t>(image.scale);
        x1 = (x1 + ox) * s, x2 = (x2 + ox) * s;
        y1 = (y1 + oy) * s, y2 = (y2 + oy) * s;
    }
    *start = (x1 & 0xFFFF) | (y1 & 0xFFFF) << 16;
    *end = (x2 & 0xFFFF) | (y2 & 0xFFFF) << 16;
}

int ocr_node_char(const TreeImage& image, const LineGroup* node, OcrCandidate* candidates) {
    OcrBitImage b = working_image(image, uses_full(image));
    ocr_node_region(image, node, &b.region_start, &b.region_end);
    OcrCharRequest request{};
    request.count = 10;
    request.candidates = candidates;
    return static_cast<int>(yobl_ocr_char(b, 2, 0x1FFFF, 0, 0, nullptr, &request) & 0xFFFF);
}

int ocr_region_text(const TreeImage& image, const LineGroup* node, OcrCharResult** chars, uint32_t* count) {
    *chars = nullptr;
    *count = 0;
    OcrBitImage b = working_image(image, uses_full(image));
    ocr_node_region(image, node, &b.region_start, &b.region_end);
    OcrTextCounts counts{};
    if (uint32_t rc = yobl_ocr_text(b, 2, 0x1FFFF, 0, nullptr, &counts)) return static_cast<int>(rc & 0xFFFF);
    const uint32_t n = counts.chars_lines & 0xFFFF;
    auto* array = static_cast<OcrCharResult*>(OCR_CALLOC(n ? n : 1, sizeof(OcrCharResult)));
    if (!array) {
        // Nothing may stay pending for the next recognition of the thread.
        OcrResultSet drop{};
        yobl_ocr_result(&drop);
        return 1;
    }
    OcrResultSet set{};
    set.chars = array;
    set.char_count = n;
    if (uint32_t rc = yobl_ocr_result(&set)) {
        OCR_FREE(array);
        return static_cast<int>(rc);
    }
    *chars = array;
    *count = set.char_count;
    return 0;
}
