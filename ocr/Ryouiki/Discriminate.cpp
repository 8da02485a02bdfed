/*
 * Sorts the large blocks of a page into framed areas (list 0) and other areas (list 1), and moves
 * long thin blocks to the separator set. A histogram of block sizes gives the dominant size, which
 * drives the photograph judgement and the size limit for area candidates. Each candidate then gets
 * edge flags and, depending on the entry point, a table extraction that decides whether it is
 * framed. Blocks that became candidates are zeroed at the end, so the caller's block array is
 * changed in place.
 */
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Photograph.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"
#include "ocr/base/TableRegion.h"

#include <algorithm>
#include <cmath>

namespace {

// Boxes are inclusive, so x 0 to 9 and y 0 to 4 give (10 + 5) / 2 = 7. A zeroed box gives 1, which
// is under the histogram's minimum of 3.
int mean_extent(const LabelRect& r) { return ((r.x2 - r.x1 + 1) + (r.y2 - r.y1 + 1)) / 2; }

// Releases the entry arrays of lists 0 to 3.
void release_candidate_lists(AreaSet* set) {
    for (int k = 0; k < 4; ++k) {
        OCR_FREE(set->lists[k].entries);
        set->lists[k].entries = nullptr;
        set->lists[k].count = 0;
    }
}

// Whether a table-region record matches two corners of the candidate.
bool matches_two_corners(const TableRegion& r, const AreaCandidate& c) {
    const double t = std::tan(0.05235987755833334);
    // The tolerance grows with the candidate's size: for x 100 to 899 the byte-rounded width is
    // 809 and tx is about 50.4, so a record's left edge from 49 to 150 matches.
    const int w = 8 * ((c.x2 + 7) / 8 - c.x1 / 8) + 1;
    const double tx = t * w + 8, ty = t * (c.y2 - c.y1 + 1) + 8;
    int xl = static_cast<int>(c.x1 - tx), yl = static_cast<int>(c.y1 - ty);
    if (xl <= 0) xl = c.x1;
    if (yl <= 0) yl = c.y1;
    const int rx1 = r.box.x1, ry1 = r.box.y1, rx2 = r.box.x2, ry2 = r.box.y2;
    const bool left = xl <= rx1 && rx1 <= c.x1 + tx;
    const bool right = c.x2 - tx <= rx2 && rx2 <= c.x2 + tx;
    const bool top = yl <= ry1 && ry1 <= c.y1 + ty;
    const bool bottom = c.y2 - ty <= ry2 && ry2 <= c.y2 + ty;
    // Two corners take at least three matching edges: left, right and top give 2, all four give 4,
    // but left and right alone give 0.
    const int corners = (left && top) + (right && top) + (left && bottom) + (right && bottom);
    return corners >= 2;
}

// Runs the table extraction on a candidate: 0 with *framed, or its code.
int frame_test(const uint8_t* image, int row_bytes, int height, int resolution, const AreaCandidate& c, bool strict,
               bool* framed) {
    *framed = false;
    uint32_t n = 0;
    TableRegion* records = nullptr;
    const uint32_t tl = static_cast<uint32_t>(c.x1) | static_cast<uint32_t>(c.y1) << 16;
    const uint32_t br = static_cast<uint32_t>(c.x2) | static_cast<uint32_t>(c.y2) << 16;
    // The strict test holds the table lock just for the extraction. A failed lock returns before
    // there are any records to free.
    if (strict) {
        if (int locked = global_lock_table()) return locked;
    }
    const int rc = run_table_region(image, row_bytes, height, resolution, tl, br, &n, &records, 0, 0, 0, nullptr, 0);
    if (strict) global_unlock_table();
    // Codes 3 and 8 do not stop the run; the candidate is then judged by whatever records came
    // back, and with none it is not framed.
    if (rc != 0 && rc != 3 && rc != 8) {
        free_table_regions(n, records);
        return rc;
    }
    for (uint32_t i = 0; i < n && !*framed; ++i) {
        const uint16_t kind = static_cast<uint16_t>(records[i].kind_word);
        *framed = strict ? (kind == 1 || kind == 2) && matches_two_corners(records[i], c) : kind == 1;
    }
    free_table_regions(n, records);
    return 0;
}

enum class FrameTest { Plain, Strict, None };

// The common body of both entry points. The order matters: the photograph judgement sees the
// blocks before separators and candidates are taken out of them. Returns 0, 1 when memory or a
// size step fails, or the code of the judgement or frame test.
int discriminate(LabelRect* blocks, uint16_t block_count, LabelRect* rects, uint16_t rect_count,
                 const uint8_t* image, int row_bytes, SeparatorSet* separators, AreaSet* set, int height,
                 int resolution, int* dominant, int photo_mode, FrameTest test, int fallback, bool use_fallback) {
    uint16_t* hist = nullptr;
    uint16_t length = 0, peak = 0;
    if (ryoiki_size_histogram(blocks, block_count, &hist, &length, &peak)) return 1;
    uint16_t lo = 0, hi = 0;
    int error = 0;
    int g = histogram_dominant_size(hist, length, peak, &lo, &hi, &error);
    OCR_FREE(hist);
    if (error) return 1;
    // Caps an implausibly large size: at resolution 300 the limit is 80000 / 300 = 266, so 267 is
    // replaced by the fallback. The resolution test also avoids a division by zero.
    if (use_fallback && resolution > 0 && g > 80000 / resolution) g = fallback;
    *dominant = g;
    // Without a dominant size the photograph judgement is skipped, but the candidate search still
    // runs with a unit of 40.
    if (g != 0) {
        // Traced as "JudgePhotograph" by the judgement itself.
        const int rc = pad_judge_photographs(image, row_bytes, height, rects, rect_count, blocks, block_count, g, set,
                                             resolution, photo_mode);
        if (rc) return rc;
    }
    profile_begin("area_discretion");
    AreaCandidate* cands = nullptr;
    const int n = ryoiki_area_candidates(blocks, block_count, length, std::max(g, 40), 600, &cands, separators,
                                         resolution);
    profile_end("area_discretion");
    if (n < 0) return 1;
    if (n == 0) {
        OCR_FREE(cands);
        return 0;
    }
    for (int k = 0; k < 4; ++k) {
        // Each list has room for n entries, because all candidates may end up in the same one.
        set->lists[k].entries = static_cast<AreaEntry*>(OCR_CALLOC(n, sizeof(AreaEntry)));
        set->lists[k].count = 0;
        if (!set->lists[k].entries) {
            release_candidate_lists(set);
            OCR_FREE(cands);
            return 1;
        }
    }
    profile_begin("img_keisen");
    int rc = 0;
    for (int i = 0; i < n && rc == 0; ++i) {
        const AreaCandidate& c = cands[i];
        int err = 0;
        const int flags = ryoiki_edge_flags(image, row_bytes, c.x1, c.y1, c.x2, c.y2, &err);
        if (err) {
            rc = 1;
            break;
        }
        bool framed = false;
        if (test != FrameTest::None &&
            (rc = frame_test(image, row_bytes, height, resolution, c, test == FrameTest::Strict, &framed)))
            break;
        AreaList& list = set->lists[framed ? 0 : 1];
        list.entries[list.count++] = {c.x1, c.y1, c.x2, c.y2, c.index, static_cast<uint16_t>(flags)};
    }
    profile_end("img_keisen");
    if (rc) {
        // The lists and separators are emptied together, so the caller does not receive a partly
        // sorted page.
        release_candidate_lists(set);
        separator_set_release(separators);
        OCR_FREE(cands);
        return rc;
    }
    set->lists[0].kind = 0;
    set->lists[1].kind = 1;
    // Done after the last step that can fail, so an error leaves the candidate blocks in place.
    // The index links a candidate to its block.
    for (int i = 0; i < n; ++i) blocks[cands[i].index] = LabelRect{};
    OCR_FREE(cands);
    return 0;
}

}  // namespace

void separator_set_release(SeparatorSet* set) {
    OCR_FREE(set->entries);
    set->entries = nullptr;
    set->count = 0;
}

// Counts boxes by mean extent in two passes, the first to size the array. Extents of 10, 10 and 12
// give length 12 and peak 2; length is the largest index, so the array holds one element more.
// Sizes outside 3 to 65355 are ignored, and no usable box gives length 0 with a one-element array.
// The caller frees it.
int ryoiki_size_histogram(const LabelRect* rects, uint16_t count, uint16_t** histogram, uint16_t* length,
                          uint16_t* peak) {
    int largest = 0;
    for (int i = 0; i < count; ++i) {
        const int e = mean_extent(rects[i]);
        if (e >= 3 && e <= 65355) largest = std::max(largest, e);
    }
    *histogram = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(largest) + 1, sizeof(uint16_t)));
    if (!*histogram) return 1;
    uint16_t top = 0;
    for (int i = 0; i < count; ++i) {
        const int e = mean_extent(rects[i]);
        if (e < 3 || e > 65355) continue;
        top = std::max(top, ++(*histogram)[e]);
    }
    *length = static_cast<uint16_t>(largest);
    *peak = top;
    return 0;
}

int ryoiki_area_candidates(LabelRect* blocks, uint16_t count, int histogram_length, int unit, int percent,
                           AreaCandidate** candidates, SeparatorSet* separators, int resolution) {
    *candidates = nullptr;
    int e = unit;
    if (histogram_length == unit || unit < 15) {
        e = 40;
    } else {
        // At resolution 300 this is 437, an upper cap on the unit. A unit of 500 becomes 437; a
        // unit of 40 stays and needs a histogram length of at least 240, otherwise no block is
        // large enough and the search ends early.
        const int f = static_cast<int>(resolution * 10 * 10.5 / 72);
        if (f < e) e = f;
        else if (histogram_length < 6 * e) return 0;
    }
    const int m = e * percent / 100;
    *candidates = static_cast<AreaCandidate*>(OCR_CALLOC(count ? count : 1, sizeof(AreaCandidate)));
    auto* seps = static_cast<SeparatorEntry*>(OCR_CALLOC(count ? count : 1, sizeof(SeparatorEntry)));
    if (!*candidates || !seps) {
        OCR_FREE(*candidates);
        *candidates = nullptr;
        OCR_FREE(seps);
        return -1;
    }
    int n = 0, ns = 0;
    for (int i = 0; i < count; ++i) {
        LabelRect& b = blocks[i];
        const int w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1;
        const int longer = std::max(w, h), shorter = std::min(w, h);
        // With e = 40, a block of 200 x 5 qualifies: 200 > 160 and 5 / 200 = 0.025. Kind 4 is
        // horizontal, 5 vertical. The block shrinks to its top left pixel so that later size tests
        // pass over it.
        if (longer > 4 * e && static_cast<double>(shorter) / longer < 0.03) {
            seps[ns++] = {b.x1, b.y1, b.x2, b.y2, static_cast<uint16_t>(w > h ? 4 : 5), 0};
            b.x2 = b.x1;
            b.y2 = b.y1;
        } else if (mean_extent(b) >= m) {
            (*candidates)[n++] = {b.x1, b.y1, b.x2, b.y2, static_cast<uint16_t>(i), 0};
        }
    }
    if (ns > 0) {
        // The set takes ownership of the new array, and its old one is released first. When no
        // separator is found the set keeps what it had.
        separator_set_release(separators);
        separators->entries = seps;
        separators->count = static_cast<uint16_t>(ns);
    } else {
        OCR_FREE(seps);
    }
    return n;
}

// Reports which sides of the box carry a heavy line, from the set pixels per row and column: 1
// left, 2 right, 4 top, 8 bottom, so 15 means all four. An empty box gives 0 without an error.
int ryoiki_edge_flags(const uint8_t* image, int row_bytes, int x1, int y1, int x2, int y2, int* error) {
    *error = 0;
    const int rows = y2 - y1 + 1, cols = x2 - x1 + 1;
    if (rows <= 0 || cols <= 0) return 0;
    int* row_profile = static_cast<int*>(OCR_CALLOC(static_cast<size_t>(rows) + cols, sizeof(int)));
    if (!row_profile) {
        *error = 1;
        return 0;
    }
    // Both profiles share one allocation, so freeing row_profile releases the two.
    int* col_profile = row_profile + rows;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = image + static_cast<int64_t>(y) * row_bytes;
        int n = 0;
        for (int b = x1 / 8; b < x2 / 8; ++b) n += __builtin_popcount(row[b]);
        row_profile[y - y1] = n;
        for (int x = x1; x <= x2; ++x) col_profile[x - x1] += (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    const int row_max = *std::max_element(row_profile, row_profile + rows);
    const int col_max = *std::max_element(col_profile, col_profile + cols);
    // Heavy means strictly more than three quarters of the profile's maximum: with 100, a count of
    // 76 passes and 75 does not. A blank profile has maximum 0 and never passes. Clamping the
    // start keeps boxes under 5 pixels inside the array.
    auto heavy = [](const int* p, int from, int to, int max) {
        for (int i = std::max(from, 0); i < to; ++i)
            if (4 * p[i] > 3 * max) return true;
        return false;
    };
    int flags = 0;
    if (heavy(row_profile, 0, std::min(6, rows), row_max)) flags += 4;
    if (heavy(row_profile, rows - 5, rows, row_max)) flags += 8;
    if (heavy(col_profile, 0, std::min(6, cols), col_max)) flags += 1;
    if (heavy(col_profile, cols - 5, cols, col_max)) flags += 2;
    OCR_FREE(row_profile);
    return flags;
}

int ryoiki_discriminate(LabelRect* rects, uint16_t rect_count, LabelRect* blocks, uint16_t block_count,
                        const uint8_t* image, int row_bytes, SeparatorSet* separators, AreaSet* set, int height,
                        int resolution, int* dominant) {
    // The internal function takes blocks before rects, the reverse of the public order. Both have
    // the same type, so the compiler would not notice a swap.
    return discriminate(blocks, block_count, rects, rect_count, image, row_bytes, separators, set, height, resolution,
                        dominant, 0, FrameTest::Plain, 0, false);
}

int ryoiki_discriminate_ex(LabelRect* rects, uint16_t rect_count, LabelRect* blocks, uint16_t block_count,
                           const uint8_t* image, int row_bytes, SeparatorSet* separators, AreaSet* set, int height,
                           int resolution, int* dominant, int frame_test_choice, int fallback) {
    // A nonzero choice selects photograph mode 2 with the strict, locked frame test; zero selects
    // mode 1 without a frame test, which puts every candidate in list 1.
    return discriminate(blocks, block_count, rects, rect_count, image, row_bytes, separators, set, height, resolution,
                        dominant, frame_test_choice ? 2 : 1, frame_test_choice ? FrameTest::Strict : FrameTest::None,
                        fallback, true);
}
