/*
 * Decides whether a set of boxes forms horizontal lines (1) or vertical ones (2). Both direction
 * functions first take a dominant size from a histogram of box sides, then project the boxes onto
 * the two axes and look for one band about that size thick. When no band settles it,
 * detect_o_text_direction compares the gaps between neighbouring boxes and turns to collected
 * statistics when they are close, while detect_o_text_direction2 uses the statistics alone and may
 * leave the question open with -1. Nothing is kept between calls.
 */
#include "ocr/Lineexe/TextDirection.h"

#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/BoxNeighbours.h"
#include "ocr/base/tools/DirectionStats.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <algorithm>

namespace {

constexpr int kUndecided = 0;

// Box corners are inclusive, hence the + 1: x1 = 10 and x2 = 25 give a width of 16.
unsigned TextDirectionWidth(const LabelRect& r) { return static_cast<unsigned>(r.x2 - r.x1 + 1); }
unsigned TextDirectionHeight(const LabelRect& r) { return static_cast<unsigned>(r.y2 - r.y1 + 1); }

// first and last are inclusive and describe the latest run, so they span the whole profile only
// when count is 1.
struct TextDirectionRuns {
    int count = 0, first = 0, last = 0;
};

// The runs of positions 0 .. end - 1 whose count exceeds a tenth of the largest.
TextDirectionRuns ProfileRuns(const uint16_t* profile, int end) {
    int largest = 0;
    for (int p = 0; p < end; ++p) largest = std::max<int>(largest, profile[p]);
    // The product is truncated: a largest count of 25 gives 2, so a position needs 3 boxes, and
    // below 10 the threshold is 0 and one box is enough.
    const int threshold = static_cast<int>(0.1 * largest);
    TextDirectionRuns runs;
    bool open = false;
    for (int p = 0; p < end; ++p) {
        if (profile[p] > threshold) {
            if (!open) {
                ++runs.count;
                runs.first = p;
                open = true;
            }
            runs.last = p;
        } else {
            open = false;
        }
    }
    return runs;
}

// The common first stage: the dominant size (*size), and 1 or 2 when one
// band decides, else kUndecided. -1 with *error set on failure (*folded the
// code of a histogram failure).
int FirstStage(const LabelRect* rects, uint16_t count, unsigned* size, int* error, uint32_t* folded) {
    uint16_t* histogram = nullptr;
    uint16_t largest = 0, peak = 0;
    uint32_t code = static_cast<uint32_t>(detect_o_size_histogram(rects, count, &histogram, &largest, &peak));
    uint16_t s = 0;
    if (code == 0) {
        uint16_t lower = 0, upper = 0;
        int e = 0;
        s = histogram_dominant_size(histogram, largest, peak, &lower, &upper, &e);
        code = static_cast<uint32_t>(e);
    }
    // Freed before the code is tested, so the failure path releases it too.
    OCR_FREE(histogram);
    if (code != 0) {
        *folded = merge_error_code(&code, 0x30000);
        *error = static_cast<int>(*folded);
        return -1;
    }
    *size = s;
    const unsigned half = s >> 1;
    int max_x = 0, max_y = 0;
    for (uint16_t i = 0; i < count; ++i) {
        max_x = std::max<int>(max_x, rects[i].x2);
        max_y = std::max<int>(max_y, rects[i].y2);
    }
    auto* columns = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(max_x + 1 + max_y + 1), sizeof(uint16_t)));
    if (!columns) {
        *error = 1;
        return -1;
    }
    // Both profiles share one zeroed block, with the rows behind the columns, so freeing columns
    // releases both.
    uint16_t* rows = columns + max_x + 1;
    for (uint16_t i = 0; i < count; ++i) {
        const LabelRect& r = rects[i];
        // Boxes under half the dominant size on either side, such as specks and small marks, must
        // not bridge the gaps between lines.
        if (TextDirectionWidth(r) < half || TextDirectionHeight(r) < half) continue;
        for (int x = r.x1; x <= r.x2; ++x) ++columns[x];
        for (int y = r.y1; y <= r.y2; ++y) ++rows[y];
    }
    const TextDirectionRuns cr = ProfileRuns(columns, max_x);
    const TextDirectionRuns rr = ProfileRuns(rows, max_y);
    OCR_FREE(columns);
    // With s = 40 a run must be 21 to 79 positions thick to pass as one line.
    const auto band = [&](const TextDirectionRuns& r) {
        const int w = r.last - r.first + 1;
        return static_cast<int>(s / 2) < w && w < 2 * static_cast<int>(s);
    };
    int decided = kUndecided;
    if (cr.count == 1 && band(cr)) decided = 2;
    // The rows have the last word: a single run of rows replaces a column decision, with 1 if it
    // is a band and with undecided if it is not.
    if (rr.count == 1) decided = band(rr) ? 1 : kUndecided;
    return decided;
}

}  // namespace

int detect_o_size_histogram(const LabelRect* rects, uint16_t count, uint16_t** histogram, uint16_t* largest,
                            uint16_t* peak) {
    *histogram = nullptr;
    unsigned top = 0;
    for (uint16_t i = 0; i < count; ++i)
        if (TextDirectionWidth(rects[i]) >= 16 && TextDirectionHeight(rects[i]) >= 16) top = std::max({top, TextDirectionWidth(rects[i]), TextDirectionHeight(rects[i])});
    // With no box of 16 by 16 or more, top stays 0 and the caller gets a single zero entry and a
    // peak of 0.
    auto* h = static_cast<uint16_t*>(OCR_CALLOC(top + 1, sizeof(uint16_t)));
    if (!h) return 1;
    uint16_t most = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const unsigned w = TextDirectionWidth(rects[i]), ht = TextDirectionHeight(rects[i]);
        // The same filter as in the pass that found top, which keeps both indices inside the
        // array.
        if (w < 16 || ht < 16) continue;
        most = std::max(most, ++h[ht]);
        most = std::max(most, ++h[w]);
    }
    *histogram = h;
    *largest = static_cast<uint16_t>(top);
    *peak = most;
    return 0;
}

int detect_o_text_direction(const BoxNeighbours* records, const LabelRect* rects, uint16_t count, int,
                            int* error) {
    *error = 0;
    unsigned s = 0;
    uint32_t folded = 0;
    const int first = FirstStage(rects, count, &s, error, &folded);
    // A failed profile allocation returns 0 and a histogram failure its folded code, so *error has
    // to be read before the result.
    if (first < 0) return folded ? static_cast<int>(folded & 0xFFFF) : 0;
    if (first != kUndecided) return first;
    const unsigned half = s >> 1;
    uint32_t count_v = 0, count_h = 0, sum_v = 0, sum_h = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (TextDirectionWidth(rects[i]) < half || TextDirectionHeight(rects[i]) < half) continue;
        const BoxNeighbours& b = records[i];
        if (b.up != kNoBox) ++count_v, sum_v += b.upGap;
        if (b.down != kNoBox) ++count_v, sum_v += b.downGap;
        if (b.left != kNoBox) ++count_h, sum_h += b.leftGap;
        if (b.right != kNoBox) ++count_h, sum_h += b.rightGap;
    }
    if (count_v == 0) return 1;
    if (count_h == 0) return 2;
    const float mean_h = static_cast<float>(sum_h) / static_cast<float>(count_h);
    const float mean_v = static_cast<float>(sum_v) / static_cast<float>(count_v);
    // This compares the gap sums, not the means. A sum_v of 0 gives infinity or NaN, which both
    // fail the range test, leaving the decision to the means.
    const float ratio = static_cast<float>(sum_h) / static_cast<float>(sum_v);
    if (ratio >= 0.8f && ratio <= 1.25f) {
        int32_t horizontal = 0, vertical = 0;
        detect_o_collect_stats(records, rects, count, &horizontal, &vertical);
        return horizontal >= vertical ? 1 : 2;
    }
    // Characters sit closer along a line than across lines: mean gaps of 10 vertically and 30
    // horizontally give 2.
    return mean_v < mean_h ? 2 : 1;
}

int detect_o_text_direction2(const BoxNeighbours* records, const LabelRect* rects, uint16_t count, int size,
                             int* error) {
    *error = 0;
    unsigned s = 0;
    uint32_t folded = 0;
    const int first = FirstStage(rects, count, &s, error, &folded);
    // -1 stands for failure as well as for no clear direction; only *error tells them apart.
    if (first < 0) return -1;
    if (first != kUndecided) return first;
    int32_t horizontal = 0, vertical = 0;
    // The statistics use the caller's size, not the dominant size s found above.
    detect_o_collect_stats2(records, rects, count, static_cast<uint16_t>(size), &horizontal, &vertical);
    const int32_t smaller = std::min(horizontal, vertical), larger = std::max(horizontal, vertical);
    // Also keeps the division below from a zero divisor.
    if (smaller <= 0) return -1;
    // The winner needs a clear lead: 15 against 10 decides, 13 against 10 does not.
    if (static_cast<float>(larger) / static_cast<float>(smaller) < 1.4f) return -1;
    return horizontal >= vertical ? 1 : 2;
}
