/*
 * Finds boxes near 4:3 on a grey page and measures how far their left, right and top sides lean.
 * yobl_ocr_CalcPptArea turns two edge images into 1-bit masks and collects four groups of
 * component boxes, two from the masks as made and two after inverting them in place. The first two
 * groups must be labelled before the inversion, which overwrites their masks. measure_box_sides
 * then scans inward from the box sides, and hough_side_slope votes the offsets into one slope per
 * side. Local owners hold the results until the whole run has succeeded.
 */
#include "ocr/Color/CalcPptArea.h"

#include "ocr/Color/EdgeOperators.h"
#include "ocr/Color/TextImageSteps.h"
#include "ocr/Lineexe/Nest2d.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A labelled group of boxes, owned while the call runs.
struct PptGroup {
    LabelRect* rects = nullptr;
    int count = 0;
    ~PptGroup() { OCR_FREE(rects); }
};

// Owns a tracked block until released.
template <typename T>
struct PptBlock {
    T* p = nullptr;
    ~PptBlock() { OCR_FREE(p); }
    T* release() {
        T* q = p;
        p = nullptr;
        return q;
    }
};

// The leftmost pixel is the high bit: x = 10 is bit 5 of byte 1 in its row. There is no range
// check here; both scans test x and y before they call.
bool PptBit(const uint8_t* image, int stride, int x, int y) {
    return image[static_cast<size_t>(y) * stride + (x >> 3)] >> (7 - (x & 7)) & 1;
}

// Labels the mask and keeps the 4:3 candidates. 0 or the failing code.
int PptLabelCandidates(const uint8_t* mask, int width, int height, PptGroup* group) {
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    if (int rc = text_image_label_mask(mask, width, height, &rects, &n)) {
        OCR_FREE(rects);
        return rc;
    }
    // A mask without components is a success: the group keeps its null array and count 0.
    const int rc = n ? ppt_candidate_boxes(width, height, rects, n, &group->rects, &group->count) : 0;
    OCR_FREE(rects);
    return rc;
}

// The second edge image's boxes: tiny and page-sized components dropped,
// nested boxes merged into the outer ones, then the 4:3 test.
int PptLabelEdgeBoxes(const uint8_t* mask, int width, int height, PptGroup* group) {
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    if (int rc = text_image_label_mask(mask, width, height, &rects, &n)) {
        OCR_FREE(rects);
        return rc;
    }
    // From here this owner frees the label array, so the later returns need no free of their own.
    PptBlock<LabelRect> all{rects};
    if (!n) return 0;
    const auto wide = static_cast<uint16_t>(0.9 * width), tall = static_cast<uint16_t>(0.9 * height);
    uint16_t kept = 0;
    for (uint16_t i = 0; i < n; ++i) {
        const LabelRect& r = rects[i];
        const auto w = static_cast<uint16_t>(r.x2 - r.x1 + 1), h = static_cast<uint16_t>(r.y2 - r.y1 + 1);
        // A box is dropped only when both sides are at most 10 or both reach the page limits. A
        // 400 x 3 rule stays, and so does a frame of full width but half the page height.
        if ((w <= 10 && h <= 10) || (w >= wide && h >= tall)) continue;
        // Compacting in place works because kept never passes i.
        rects[kept++] = r;
    }
    if (!kept) return 0;
    PptBlock<LabelRect> merged{static_cast<LabelRect*>(OCR_CALLOC(kept, sizeof(LabelRect)))};
    if (!merged.p) return 1;
    uint16_t outer = 0;
    LabelRect* out = merged.p;
    if (int rc = nest2d_merge_nested(rects, kept, &out, &outer)) return rc;
    return outer ? ppt_candidate_boxes(width, height, merged.p, outer, &group->rects, &group->count) : 0;
}

}  // namespace

// Counts the passing boxes first, so that the array gets exactly the size needed, then copies them
// with the same test.
int ppt_candidate_boxes(int width, int height, const LabelRect* in, int count, LabelRect** out, int* out_count) {
    *out = nullptr;
    *out_count = 0;
    const int max_w = static_cast<int>(0.9 * width), max_h = static_cast<int>(0.9 * height);
    auto passes = [&](const LabelRect& r) {
        const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
        // The quotient is rounded to float before it meets the double bounds, which decides the
        // limit cases: 320 x 224 gives about 0.69999999 and fails, 400 x 300 gives 0.75 and
        // passes.
        const auto ratio = static_cast<double>(static_cast<float>(h) / static_cast<float>(w));
        return ratio >= 0.7 && ratio <= 0.8 && w >= 320 && w <= max_w && h <= max_h;
    };
    int n = 0;
    for (int i = 0; i < count; ++i) n += passes(in[i]) ? 1 : 0;
    if (!n) return 0;
    auto* kept = static_cast<LabelRect*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(LabelRect)));
    if (!kept) return 1;
    int k = 0;
    for (int i = 0; i < count; ++i)
        if (passes(in[i])) kept[k++] = in[i];
    *out = kept;
    *out_count = n;
    return 0;
}

// Pixels of the wanted colour at the start are skipped until the other value has been seen. With
// colour 1 the pixels 1 1 0 0 1 give offset 4, and 1 1 1 leaves -1.
int scan_row_transition(const uint8_t* image, int stride, int height, int colour, int length, int direction,
                        int column, int row, int* offset) {
    *offset = -1;
    const int64_t size = static_cast<int64_t>(stride) * height;
    const int step = direction == kPptScanForward ? 1 : -1;
    const int end = column + step * (length - 1);
    // The byte of the last pixel, rounded down for a negative end too, so that -1 lies in byte -1
    // and not in byte 0.
    const int64_t byte = static_cast<int64_t>(row) * stride + (end >= 0 ? end / 8 : (end - 7) / 8);
    // This tests the whole buffer, not the row. With stride 10 and height 5, a forward scan ending
    // at x = 89 gives 9 on row 4 (byte 51 of 50), while on row 3 it passes and the loop stops at
    // the row's end.
    if (direction == kPptScanForward ? byte >= size : byte < 0) return 9;
    bool other_seen = false;
    for (int k = 0; k < length; ++k) {
        const int x = column + step * k;
        if (x < 0 || x >= stride * 8 || row < 0 || row >= height) return 0;
        const bool is_colour = PptBit(image, stride, x, row) == (colour != 0);
        if (!is_colour) {
            other_seen = true;
        } else if (other_seen) {
            *offset = k;
            return 0;
        }
    }
    return 0;
}

int scan_column_transition(const uint8_t* image, int stride, int height, int colour, int length, int direction,
                           int column, int row, int* offset) {
    *offset = -1;
    const int64_t size = static_cast<int64_t>(stride) * height;
    const int step = direction == kPptScanForward ? 1 : -1;
    const int64_t end = row + static_cast<int64_t>(step) * (length - 1);
    // Moving along a column changes the byte by whole rows, so an end row of -1 always gives a
    // negative index and code 9 when scanning backward.
    const int64_t byte = end * stride + column / 8;
    if (direction == kPptScanForward ? byte >= size : byte < 0) return 9;
    bool other_seen = false;
    for (int k = 0; k < length; ++k) {
        const int y = row + step * k;
        if (y < 0 || y >= height || column < 0 || column >= stride * 8) return 0;
        const bool is_colour = PptBit(image, stride, column, y) == (colour != 0);
        if (!is_colour) {
            other_seen = true;
        } else if (other_seen) {
            *offset = k;
            return 0;
        }
    }
    return 0;
}

// Tries 200 slopes; for each one, the samples vote for the intercept c of the line v = c + i *
// slope. The slope with the fullest single bin wins, and equal scores keep the lowest slope
// because only a higher score replaces it.
int hough_side_slope(int n, const int* v, float* slope) {
    *slope = 0.0f;
    const double x = n * 0.0874886635;
    // Intercepts above lo and up to hi are counted, and hi - c is the bin. For n = 100, x is 8.75,
    // so hi = 17 and lo = -8 use bins 0 to 24 of the 26 allocated.
    const int bins = static_cast<int>(3 * x), hi = static_cast<int>(2 * x), lo = static_cast<int>(-x);
    if (bins <= 0 || n < 2) return 0;
    PptBlock<int> hist{static_cast<int*>(OCR_CALLOC(static_cast<size_t>(bins), sizeof(int)))};
    if (!hist.p) return 1;
    int best_k = 0, best_score = -1;
    for (int k = 0; k < 200; ++k) {
        std::memset(hist.p, 0, sizeof(int) * static_cast<size_t>(bins));
        int score = 0;
        for (int i = 1; i < n; ++i) {
            // Samples whose scan found nothing hold -1 and cast no vote, but they still count in n
            // for the majority test below.
            if (v[i] <= 0) continue;
            const int c = v[i] - i * (k - 100) / 1000;
            if (c <= lo || c > hi) continue;
            score = std::max(score, ++hist.p[hi - c]);
        }
        if (score > best_score) best_score = score, best_k = k;
    }
    if (best_score > static_cast<int>(n * 0.5)) *slope = static_cast<float>(best_k - 100) / 1000.0f;
    return 0;
}

// Fills out[0] left, out[1] right and out[2] top. Left and right offsets both count inward from
// the box, so a positive slope means the side moves inward going down, which is opposite page
// directions for the two.
int measure_box_sides(const uint8_t* image, int stride, int height, int colour, int x1, int y1, int x2, int y2,
                      float out[3]) {
    const int rows = y2 - y1 + 1, cols = x2 - x1 + 1;
    const double tan5 = std::tan(0.08726646259722222);
    // The scan depth is what a side leaning 5 degrees covers over its length: 300 rows give 26
    // pixels.
    const int lr = static_cast<int>(rows * tan5), lc = static_cast<int>(cols * tan5);
    // One buffer serves the three sides in turn, so it is sized for the longer one.
    PptBlock<int> offsets{static_cast<int*>(OCR_CALLOC(static_cast<size_t>(std::max(rows, cols)), sizeof(int)))};
    if (!offsets.p) return 1;
    int* v = offsets.p;
    // Left side scanning right, right side scanning left, top side scanning down.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < rows; ++i)
            if (int rc = scan_row_transition(image, stride, height, colour, lr, side ? kPptScanBackward : kPptScanForward,
                                             side ? x2 : x1, y1 + i, &v[i]))
                return rc;
        if (int rc = hough_side_slope(rows, v, &out[side])) return rc;
    }
    for (int j = 0; j < cols; ++j)
        if (int rc = scan_column_transition(image, stride, height, colour, lc, kPptScanForward, x1 + j, y1, &v[j]))
            return rc;
    return hough_side_slope(cols, v, &out[2]);
}

OCR_EXPORT int32_t yobl_ocr_CalcPptArea(const uint8_t* grey, int32_t width, int32_t height, int32_t padded,
                                        OcrBox** boxes, float** left, float** right, float** top, uint16_t* count) {
    *boxes = nullptr;
    *left = *right = *top = nullptr;
    *count = 0;
    // 1. Packed rows.
    PptBlock<uint8_t> packed;
    const uint8_t* g = grey;
    if (padded == 1) {
        // Padded rows start at multiples of 4: a width of 101 has a stride of 104.
        const int stride = (width + 3) / 4 * 4;
        packed.p = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(width) * height, 1));
        if (!packed.p) return 1;
        for (int y = 0; y < height; ++y)
            std::memcpy(packed.p + static_cast<size_t>(y) * width, grey + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(width));
        g = packed.p;
    }
    // 2-3. The two edge images and their masks.
    PptBlock<uint8_t> b1, b2;
    {
        // The grey edge images live only in this block; just the two masks are needed afterwards.
        PptBlock<uint8_t> e1, e2;
        int word = 0;
        if (int rc = sobel_abs_sum(g, width, height, &e1.p, &word)) return rc;
        const int t1 = otsu_threshold_image(e1.p, width, height, nullptr, nullptr);
        if (int rc = binarize_at_least(e1.p, width, height, std::max(t1, 100), &b1.p)) return rc;
        if (int rc = sobel_axis_difference(g, width, height, &e2.p, &word)) return rc;
        const int t2 = otsu_threshold_image(e2.p, width, height, nullptr, nullptr);
        // The second threshold is set 25 below Otsu's, but like the first never under 100: 160
        // becomes 135, 110 becomes 100.
        if (int rc = binarize_at_least(e2.p, width, height, std::max(t2 - 25, 100), &b2.p)) return rc;
    }
    // For padded input g points into this block, so g must not be read after this line.
    OCR_FREE(packed.release());
    // 4-5. Groups A and B.
    PptGroup a, b, c, d;
    if (int rc = PptLabelCandidates(b1.p, width, height, &a)) return rc;
    if (int rc = PptLabelEdgeBoxes(b2.p, width, height, &b)) return rc;
    // 6. The pixels that are edges in neither image. The bits past the
    // width stay clear: they are no pixels of the page.
    const int stride = (width + 7) / 8;
    // For a width of 10 the last byte keeps its two high bits, 0xC0.
    const auto tail = static_cast<uint8_t>(width % 8 ? 0xFF << (8 - width % 8) : 0xFF);
    for (int y = 0; y < height; ++y) {
        uint8_t* r1 = b1.p + static_cast<size_t>(y) * stride;
        uint8_t* r2 = b2.p + static_cast<size_t>(y) * stride;
        for (int i = 0; i < stride; ++i) {
            // The first mask must be inverted before the second line uses it, which makes the
            // second ~m1 & ~m2.
            r1[i] = static_cast<uint8_t>(~r1[i]);
            r2[i] = static_cast<uint8_t>(r1[i] & ~r2[i]);
        }
        r1[stride - 1] &= tail;
        r2[stride - 1] &= tail;
    }
    // 7-8. Groups C and D.
    if (int rc = PptLabelCandidates(b1.p, width, height, &c)) return rc;
    if (int rc = PptLabelCandidates(b2.p, width, height, &d)) return rc;
    // 9-10. The result arrays, boxes in the order A, C, B, D.
    const int n = a.count + c.count + b.count + d.count;
    // No box is a success, with the null outputs set at the start.
    if (n == 0) return 0;
    PptBlock<OcrBox> out_boxes{static_cast<OcrBox*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(OcrBox)))};
    PptBlock<float> out_left{static_cast<float*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(float)))};
    PptBlock<float> out_right{static_cast<float*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(float)))};
    PptBlock<float> out_top{static_cast<float*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(float)))};
    if (!out_boxes.p || !out_left.p || !out_right.p || !out_top.p) return 1;
    // The image choice below relies on this order: the first two entries use the first mask.
    const PptGroup* order[4] = {&a, &c, &b, &d};
    int k = 0;
    for (int gi = 0; gi < 4; ++gi) {
        // 11. A and C are measured on the inverted first mask, B and D on the last one.
        const uint8_t* image = gi < 2 ? b1.p : b2.p;
        for (int i = 0; i < order[gi]->count; ++i, ++k) {
            const LabelRect& r = order[gi]->rects[i];
            out_boxes.p[k] = OcrBox{r.x1, r.y1, r.x2, r.y2};
            float s[3] = {0, 0, 0};
            // A failing measurement keeps what it measured; the rest stay 0.
            const int rc = measure_box_sides(image, stride, height, 1, r.x1, r.y1, r.x2, r.y2, s);
            // Only lack of memory ends the run; code 9 from a scan near the buffer's edge still
            // leaves the box in the result.
            if (rc == 1) return 1;
            out_left.p[k] = s[0];
            out_right.p[k] = s[1];
            out_top.p[k] = s[2];
        }
    }
    *boxes = out_boxes.release();
    *left = out_left.release();
    *right = out_right.release();
    *top = out_top.release();
    *count = static_cast<uint16_t>(n);
    return 0;
}

OCR_EXPORT int32_t yobl_ocr_end_CalcPptArea(OcrBox* boxes, float* left, float* right, float* top, uint16_t count) {
    // A count of 0 means that no arrays were handed out.
    if (count == 0) return 0;
    OCR_FREE(boxes);
    OCR_FREE(left);
    OCR_FREE(right);
    OCR_FREE(top);
    return 0;
}
