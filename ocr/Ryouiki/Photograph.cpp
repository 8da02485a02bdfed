/*
 * Sorts photographs and specks from text by size, nesting counts and ink. The judge reduces the
 * characters to character-sized boxes, passes over blocks that are small or well covered by them,
 * then compares the black and run totals of the rest with thresholds that grow with area. A
 * photograph is copied to list 4 of the area set and its block shrunk to a point, and
 * pad_append_photographs later copies list 4 into list 2. The speck filter and the window
 * selection both work from counts of rectangles nested in windows.
 */
#include "ocr/Ryouiki/Photograph.h"

#include "ocr/Lineexe/Nest2d.h"
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/CharRatio.h"
#include "ocr/Ryouiki/Ppsp.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool malformed(const LabelRect& r) { return r.x2 < r.x1 || r.y2 < r.y1; }

// Frees the index lists of a nesting query.
void free_lists(NestedList* lists, int n) {
    for (int i = 0; i < n; ++i) OCR_FREE(lists[i].indices);
    OCR_FREE(lists);
}

// Counts of the rectangles the nesting query lists for each window: 0 or
// its code (1 when the lists cannot be had).
int nested_counts(const LabelRect* rects, uint16_t count, const LabelRect* windows, uint16_t window_count,
                  int32_t* counts) {
    // At least one element is requested, so a null result means lack of memory even when there are
    // no windows.
    NestedList* lists = static_cast<NestedList*>(OCR_CALLOC(window_count ? window_count : 1, sizeof(NestedList)));
    if (!lists) return 1;
    if (int rc = nest2d_assign_nested(rects, count, windows, window_count, lists)) {
        OCR_FREE(lists);
        return rc;
    }
    for (int i = 0; i < window_count; ++i) counts[i] = lists[i].count;
    free_lists(lists, window_count);
    return 0;
}

// A threshold compared as an unsigned 32-bit value (a negative one wraps).
uint32_t unsigned_threshold(double v) {
    // The step through int64_t matters, since converting a negative double straight to an unsigned
    // type is undefined. In mode 1 an area of 10000 gives 556 - 5000 = -4444, which wraps to
    // 4294962852, so the run test can't be met there.
    const int64_t t = static_cast<int64_t>(v);
    return static_cast<uint32_t>(t);
}

}  // namespace

AreaSet* area_set_new() {
    auto* set = static_cast<AreaSet*>(OCR_CALLOC(1, sizeof(AreaSet)));
    if (!set) return nullptr;
    // Each list's kind is its own index; the zeroed allocation leaves every list empty with null
    // entries.
    for (int k = 0; k < 5; ++k) set->lists[k].kind = static_cast<uint16_t>(k);
    return set;
}

// The set owns the entry arrays of its lists, so they go before the set itself.
void area_set_free(AreaSet* set) {
    if (!set) return;
    for (AreaList& l : set->lists) OCR_FREE(l.entries);
    OCR_FREE(set);
}

int photo_unit_size(int dominant, int resolution) {
    const int r = resolution / 10;
    // At resolution 400 r is 40: a dominant size of 45 is kept, while 60 is outside the band and
    // gives 40.
    if (dominant > 1.2 * r || dominant < 0.8 * r) return r;
    return dominant;
}

int pad_judge_photographs(const uint8_t* image, int row_bytes, int height, const LabelRect* chars,
                          uint16_t char_count, LabelRect* blocks, uint16_t block_count, int dominant, AreaSet* set,
                          int resolution, int mode) {
    int64_t a_pixels, b_runs;
    if (mode == 1) {
        a_pixels = 80000;
        b_runs = -5000;
    } else if (mode == 2) {
        a_pixels = 20000;
        b_runs = 2300;
    } else {
        // The base values apply at resolution 400 and scale with its square, as areas do: at 200
        // they fall to a quarter, 21420 and 6250.
        const float r = static_cast<float>(resolution) / 400.0f;
        a_pixels = static_cast<int64_t>(85681 * r * r);
        b_runs = static_cast<int64_t>(25000 * r * r);
    }
    if (!image || !chars || !blocks || !set || row_bytes <= 0 || height <= 0 || char_count == 0 ||
        block_count == 0 || dominant == 0)
        return 8;
    const int unit = photo_unit_size(dominant, resolution);
    // Both bounds are exclusive. A unit of 40 gives 17 and 60, so each side must be 18 to 59
    // pixels.
    const int lo = 17 * unit / 40, hi = 3 * unit / 2;
    auto char_sized = [&](const LabelRect& r) {
        const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
        return w > lo && w < hi && h > lo && h < hi;
    };
    LabelRect* boxes = static_cast<LabelRect*>(OCR_CALLOC(char_count, sizeof(LabelRect)));
    if (!boxes) return 1;
    uint16_t n = 0;
    for (int i = 0; i < char_count; ++i) {
        if (malformed(chars[i])) {
            OCR_FREE(boxes);
            return 8;
        }
        // boxes has room for char_count entries and is filled from the front, so n can't pass its
        // end.
        if (char_sized(chars[i])) boxes[n++] = chars[i];
    }
    if (n > 0) {
        LabelRect* outer = static_cast<LabelRect*>(OCR_CALLOC(n, sizeof(LabelRect)));
        if (!outer) {
            OCR_FREE(boxes);
            return 1;
        }
        LabelRect* into = outer;
        uint16_t m = 0;
        if (int rc = nest2d_merge_nested(boxes, n, &into, &m)) {
            OCR_FREE(outer);
            OCR_FREE(boxes);
            return rc;
        }
        // The merged rectangles go through the size test again, because only character-sized boxes
        // may take part in the coverage below.
        n = 0;
        for (int i = 0; i < m; ++i)
            if (char_sized(outer[i])) boxes[n++] = outer[i];
        OCR_FREE(outer);
    }
    AreaList& photos = set->lists[4];
    int rc = 0;
    profile_begin("JudgePhotograph");
    for (int i = 0; i < block_count && rc == 0; ++i) {
        LabelRect& b = blocks[i];
        // A block reaching past the page would make the sums read outside it.
        if (malformed(b) || b.y2 >= height || b.x2 / 8 >= row_bytes) {
            rc = 8;
            break;
        }
        // This is the mean of the two side lengths. With a unit of 40, a block whose mean is under
        // 240 is passed over before the costly sums.
        const int half_perimeter = ((b.x2 - b.x1) + (b.y2 - b.y1)) / 2;
        const int64_t area = static_cast<int64_t>(b.x2 - b.x1) * (b.y2 - b.y1);
        if (half_perimeter < 6 * unit) continue;
        // The cast drops any fraction, so against 3.5 the first value that rules a block out is 4.
        // A negative value means the coverage failed.
        const int16_t coverage = static_cast<int16_t>(PAD_GetCharRatio(boxes, n, b));
        if (coverage < 0) {
            rc = 1;
            break;
        }
        if (mode != 1 && coverage > 3.5) continue;
        uint32_t black = 0, runs = 0;
        if ((rc = PAD_PpspGetSum(image, row_bytes, b.x1, b.y1, b.x2, b.y2, &black, &runs))) break;
        // Either total is enough. In mode 0 at resolution 400, an area of 1000000 needs about
        // 464681 black pixels or 80600 runs.
        const bool photograph = black >= unsigned_threshold(0.379 * static_cast<double>(area) + a_pixels) ||
                                runs >= unsigned_threshold(0.0556 * static_cast<double>(area) + b_runs);
        if (!photograph) continue;
        // The array is made at the first photograph, with room for every block of this call. An
        // array already present is appended to without growing, so list 4 should come in empty or
        // with enough room.
        if (!photos.entries) {
            photos.entries = static_cast<AreaEntry*>(OCR_CALLOC(block_count, sizeof(AreaEntry)));
            if (!photos.entries) {
                rc = 1;
                break;
            }
            photos.count = 0;
        }
        // The entry must be stored before the collapse below, since b refers to the caller's
        // block. The index i links the photograph back to that block.
        photos.entries[photos.count++] = {b.x1, b.y1, b.x2, b.y2, static_cast<uint16_t>(i), 0};
        b.x2 = b.x1;
        b.y2 = b.y1;
    }
    profile_end("JudgePhotograph");
    OCR_FREE(boxes);
    photos.kind = 4;
    return rc;
}

int pad_judge_photographs_scaled(const uint8_t* image, int row_bytes, int height, const LabelRect* chars,
                                 uint16_t char_count, LabelRect* blocks, uint16_t block_count, int dominant,
                                 AreaSet* set, int resolution) {
    return pad_judge_photographs(image, row_bytes, height, chars, char_count, blocks, block_count, dominant, set,
                                 resolution, 0);
}

int pad_remove_abnormal_areas(LabelRect* rects, uint16_t* count, int resolution, int dominant) {
    if (!count || dominant == 0) return 8;
    const int n = *count;
    if (n == 0) return 0;
    if (!rects) return 8;
    // All rectangles are checked before any work, so a malformed one leaves the array as it was.
    for (int i = 0; i < n; ++i)
        if (malformed(rects[i])) return 8;
    const int unit = photo_unit_size(dominant, resolution);
    // A unit of 40 gives a limit of 160 and a reach of 24: a 12 x 12 speck, area 144, is small and
    // looks 24 pixels each way from its centre.
    const double small_area = 0.1 * unit * unit;
    const int half = static_cast<int>(0.6 * unit);
    // One block serves as three arrays of n rectangles each: large ones, small ones and the
    // windows of the small ones.
    LabelRect* work = static_cast<LabelRect*>(OCR_CALLOC(static_cast<size_t>(n) * 3, sizeof(LabelRect)));
    int32_t* held = static_cast<int32_t*>(OCR_CALLOC(n, sizeof(int32_t)));
    if (!work || !held) {
        OCR_FREE(work);
        OCR_FREE(held);
        return 1;
    }
    LabelRect* large = work;
    LabelRect* small = work + n;
    LabelRect* windows = work + 2 * n;
    uint16_t nl = 0, ns = 0;
    for (int i = 0; i < n; ++i) {
        const LabelRect& r = rects[i];
        const double area = static_cast<double>(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1);
        if (area >= small_area) {
            large[nl++] = r;
            continue;
        }
        const int cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
        LabelRect w{};
        // Clamping comes before the cast to 16 bits. A centre at 10 with a reach of 24 would
        // otherwise give -14, which wraps to 65522 and puts the left edge beyond the right.
        w.x1 = static_cast<uint16_t>(std::max(0, cx - half));
        w.y1 = static_cast<uint16_t>(std::max(0, cy - half));
        w.x2 = static_cast<uint16_t>(std::min(65535, cx + half));
        w.y2 = static_cast<uint16_t>(std::min(65535, cy + half));
        windows[ns] = w;
        small[ns++] = r;
    }
    // small[i] and windows[i] belong together, so held[i] is the crowd around small[i]. The query
    // runs before rects is rewritten, so a failure leaves the input whole.
    if (int rc = nested_counts(small, ns, windows, ns, held)) {
        OCR_FREE(work);
        OCR_FREE(held);
        return rc;
    }
    uint16_t out = 0;
    // Writing in place loses nothing, because every rectangle was copied to work first.
    for (int i = 0; i < nl; ++i) rects[out++] = large[i];
    for (int i = 0; i < ns; ++i)
        if (held[i] < 10) rects[out++] = small[i];
    *count = out;
    OCR_FREE(work);
    OCR_FREE(held);
    return 0;
}

int pad_dense_windows(const LabelRect* first, uint16_t first_count, const LabelRect* second, uint16_t second_count,
                      const LabelRect* windows, uint16_t window_count, int unit, uint16_t* selected,
                      uint16_t* selected_count) {
    *selected_count = 0;
    if (window_count == 0) return 0;
    // The first half holds the counts of the first set, the second half those of the second set,
    // both by window index.
    int32_t* c = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(window_count) * 2, sizeof(int32_t)));
    if (!c) return 1;
    int rc = nested_counts(first, first_count, windows, window_count, c);
    if (rc == 0) rc = nested_counts(second, second_count, windows, window_count, c + window_count);
    if (rc == 0 && unit > 0) {
        const int64_t unit2 = static_cast<int64_t>(unit) * unit;
        for (int i = 0; i < window_count; ++i) {
            const LabelRect& w = windows[i];
            // The division rounds down. A 100 x 100 window with unit 40 has 10000 / 1600 = 6 cells
            // and needs at least 19 rectangles of the first set; a window below one cell needs
            // just one, if the second set has fewer.
            const int64_t cells = static_cast<int64_t>(w.x2 - w.x1 + 1) * (w.y2 - w.y1 + 1) / unit2;
            const int32_t c1 = c[i], c2 = c[window_count + i];
            if (3 * cells < c1 && c2 < c1) selected[(*selected_count)++] = static_cast<uint16_t>(i);
        }
    }
    OCR_FREE(c);
    return rc;
}

// List 4 is left as it is, so a second call would append the same photographs again.
int pad_append_photographs(AreaSet* set) {
    AreaList& photos = set->lists[4];
    AreaList& figures = set->lists[2];
    if (photos.count == 0) return 0;
    const size_t total = static_cast<size_t>(figures.count) + photos.count;
    auto* grown = static_cast<AreaEntry*>(OCR_CALLOC(total, sizeof(AreaEntry)));
    if (!grown) {
        OCR_FREE(figures.entries);
        figures.entries = nullptr;
        figures.count = 0;
        return 1;
    }
    if (figures.count) std::memcpy(grown, figures.entries, sizeof(AreaEntry) * figures.count);
    for (int i = 0; i < photos.count; ++i) {
        AreaEntry e = photos.entries[i];
        e.flags = 0;
        grown[figures.count + i] = e;
    }
    // The old array is released only after its entries were copied; the set then owns the new one.
    OCR_FREE(figures.entries);
    figures.entries = grown;
    figures.count = static_cast<uint16_t>(total);
    return 0;
}
