/*
 * Segments a region in repeated passes. doc_segmant_s_run drops tiny components, splits off ruled
 * lines, merges the rest into blocks and calls run_pass until a pass reports no framed area, the
 * frame check asks to stop or the pass limit is reached. A pass discriminates areas from the full
 * component list but builds its lines from the current blocks, and writes its records to the
 * shared result list. It ends by replacing the blocks with the components found inside frames. The
 * ruled lines are found once and reused by the later passes.
 */
#include "ocr/Ryouiki/SegmentLines.h"

#include <cstring>

#include "ocr/Lineexe/LineBuild.h"
#include "ocr/Lineexe/RuledLines.h"
#include "ocr/Lineexe/TextDirection.h"
#include "ocr/Lineexe/Underline.h"
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/FrameCheck.h"
#include "ocr/Ryouiki/LineOrder.h"
#include "ocr/Ryouiki/LineSplit.h"
#include "ocr/Ryouiki/Photograph.h"
#include "ocr/Ryouiki/RegionResults.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/BoxNeighbours.h"
#include "ocr/base/tools/RectMerge.h"
#include "ocr/base/tools/SizeHistogram.h"
#include "ocr/base/tools/TextLines.h"

namespace {

// A frame check that keeps finding framed text is bounded by the shrinking
// set of components inside frames; this only guards a set that does not
// shrink.
constexpr int kMaxPasses = 32;

// The corners are inclusive, so a difference of 2 is 3 pixels: a 3 by 3 speck is dropped and a 4
// by 1 dash is kept.
bool kept(const LabelRect& r) { return r.x2 - r.x1 > 2 || r.y2 - r.y1 > 2; }

// Builds a histogram of the rectangle heights and reads the dominant size from it. The min8 flag
// selects the other histogram builder, which the passes use for their blocks; the first estimate
// over the components uses the plain one. An error from the dominant-size step is reported as 1.
int dominant_of(const LabelRect* rects, uint16_t n, bool min8, int* size) {
    uint16_t* hist = nullptr;
    uint16_t largest = 0, peak = 0;
    const int rc = min8 ? size_histogram_rects_min8(rects, n, &hist, &largest, &peak, kHistogramHeights)
                        : size_histogram_rects(rects, n, &hist, &largest, &peak, kHistogramHeights);
    if (rc) return rc;
    uint16_t lo = 0, hi = 0;
    int error = 0;
    *size = histogram_dominant_size(hist, largest, peak, &lo, &hi, &error);
    OCR_FREE(hist);
    return error ? 1 : 0;
}

// A line holds three arrays of its own, which have to go before the line array that points to
// them. A null line array skips the loop.
void free_lines(TextLineNode* lines, int count) {
    for (int i = 0; lines && i < count; ++i) {
        OCR_FREE(lines[i].chars);
        OCR_FREE(lines[i].char_attr1);
        OCR_FREE(lines[i].char_attr2);
    }
    OCR_FREE(lines);
}

thread_local SegmentFrameCheckFn segment_frame_check = nullptr;

// Everything one pass holds, released on every way out.
struct Pass {
    AreaSet* set = nullptr;
    SeparatorSet separators{};
    LabelRect* work = nullptr;
    BoxNeighbours* neighbours = nullptr;
    uint16_t* line_numbers = nullptr;
    TextLineNode* lines = nullptr;
    int32_t line_count = 0;
    LineOrder order{};
    // The members start out null or zeroed so that this can run however early the pass returns.
    // lines and line_count must be kept in step, because free_lines walks that many entries.
    ~Pass() {
        area_set_free(set);
        separator_set_release(&separators);
        OCR_FREE(work);
        OCR_FREE(neighbours);
        OCR_FREE(line_numbers);
        free_lines(lines, line_count);
        OCR_FREE(order.sizes);
    }
};

// One pass over the blocks (replaced by the components inside framed text
// areas for the next pass). *framed receives the count of list 3.
int run_pass(uint8_t* image, int width, int height, int mode, RegionResultList* out, const LabelRect* components,
             uint16_t component_count, int resolution, bool first, LabelRect* blocks, uint16_t* block_count,
             const LabelRect* ruled, uint16_t ruled_count, int* framed, bool* stop) {
    Pass p;
    const int row_bytes = (width + 7) / 8;
    // 1. Work rectangles from the components.
    p.work = static_cast<LabelRect*>(OCR_CALLOC(component_count ? component_count : 1, sizeof(LabelRect)));
    // The allocation above asks for at least one element, so a null pointer here means failed
    // memory and not an empty input.
    if (!p.work) return 1;
    uint16_t work_count = 0;
    for (int i = 0; i < component_count; ++i)
        if (kept(components[i])) p.work[work_count++] = components[i];
    // 2. Area discrimination.
    p.set = area_set_new();
    if (!p.set) return 1;
    int S = 0;
    if (int rc = ryoiki_discriminate(p.work, work_count, blocks, *block_count, image, row_bytes, &p.separators, p.set,
                                     height, resolution, &S))
        return rc;
    // 3. Frame check; the components inside framed text come back.
    LabelRect* inside = static_cast<LabelRect*>(OCR_CALLOC(work_count ? work_count : 1, sizeof(LabelRect)));
    // This buffer is not a member of Pass, so each return from here on has to free it, which is
    // what the fail helper below is for. It has room for every work rectangle, and the block array
    // is sized for all components, so the copy at the end of the pass fits.
    if (!inside) return 1;
    uint16_t inside_count = 0;
    {
        const SegmentFrameCheckFn check = segment_frame_check ? segment_frame_check : ry_frame_check;
        const int rc = check(p.work, work_count, p.set, inside, &inside_count, mode, resolution, width, height, 30);
        // Code 8 is a request to stop and not a failure: the pass returns 0 without writing
        // records, and the caller clears the result when it sees the flag.
        if (rc == 8) {
            OCR_FREE(inside);
            *stop = true;
            return 0;
        }
        if (rc) {
            OCR_FREE(inside);
            return rc;
        }
    }
    auto fail = [&](int rc) {
        OCR_FREE(inside);
        return rc;
    };
    // 4-5. Abnormal blocks; photographs join the figures.
    if (*block_count > 0 && S > 0)
        if (int rc = pad_remove_abnormal_areas(blocks, block_count, resolution, S); rc && rc != 8) return fail(rc);
    *framed = p.set->lists[3].count;
    // The framed count was copied just before this call, so nothing the call does to the set can
    // affect whether another pass runs.
    if (int rc = pad_append_photographs(p.set)) return fail(rc);
    // 6. Dominant block size.
    int Q = 0;
    // Without blocks Q stays 0, and that zero also keeps the underline step from running.
    if (*block_count > 0)
        if (int rc = dominant_of(blocks, *block_count, true, &Q)) return fail(rc);
    // Modes 0 and 1 become directions 1 and 2. Mode 2 gives 3, a value that the detection below
    // replaces when there are blocks.
    int direction = mode + 1;
    if (*block_count > 0) {
        // 7. Neighbours, pruned.
        p.neighbours = static_cast<BoxNeighbours*>(OCR_CALLOC(*block_count, sizeof(BoxNeighbours)));
        if (!p.neighbours) return fail(1);
        if (neighbours_build_grid(blocks, *block_count, p.neighbours, 0, width, height)) return fail(1);
        // The links are pruned before the direction and line steps because both read them.
        slant_prune_neighbour_links(p.neighbours, blocks, *block_count, Q);
        // 8. Direction.
        if (mode == 2) {
            int error = 0;
            direction = detect_o_text_direction(p.neighbours, blocks, *block_count, Q, &error);
            // On an error the returned direction serves as the code; a zero is turned into 1 so
            // that the failure cannot pass for success.
            if (error) return fail(direction ? direction : 1);
        }
        // 9. Lines.
        p.line_numbers = static_cast<uint16_t*>(OCR_CALLOC(kLineNumberCapacity, sizeof(uint16_t)));
        if (!p.line_numbers) return fail(1);
        int32_t n = 0;
        if (int rc = search_line_build_lines(p.neighbours, *block_count, direction, p.line_numbers, &n))
            return fail(rc);
        if (n > 0) {
            p.lines = static_cast<TextLineNode*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(TextLineNode)));
            if (!p.lines) return fail(1);
            if (tools_fill_line_chars(p.neighbours, blocks, *block_count, p.line_numbers, n, p.lines,
                                      static_cast<int16_t>(direction)))
                return fail(1);
            // The count is set only once the lines are filled, and the later steps test it to see
            // whether there are lines to work on.
            p.line_count = n;
        }
    }
    // 10. Underlines, first pass only.
    if (first && Q != 0 && p.line_count > 0)
        if (int rc = underline_detect_remove(p.lines, p.line_count, image, width, height, Q, 1)) return fail(rc);
    // 11. Small lines.
    if (p.line_count > 0) {
        const int rc = filter_lines_both_extents(&p.lines, &p.line_count, Q);
        // Code 8 is handled as having no lines left. Pointer and count are cleared together, so
        // the steps for lines are skipped, the destructor does not free the array again, and the
        // records are still written from the area set.
        if (rc == 8) {
            free_lines(p.lines, p.line_count);
            p.lines = nullptr;
            p.line_count = 0;
        } else if (rc) {
            return fail(rc);
        }
    }
    if (p.line_count > 0) {
        // 12. Re-merge and clean the lines.
        if (tools_merge_lines(&p.lines, p.line_count, direction)) return fail(1);
        for (int i = 0; i < p.line_count; ++i)
            if (merge_overlapping_rects(&p.lines[i])) return fail(1);
        // 13. Split and order.
        const int rc =
            ryoiki_split_lines(&p.lines, &p.line_count, direction, &p.separators, ruled, ruled_count, &p.order);
        // Code 8 from the split is tolerated and the pass goes on with the lines as they stand;
        // other nonzero codes end it.
        if (rc == 1) return fail(1);
        if (rc > 1 && rc != 8) return fail(rc);
        // An order without groups needs no size array. The pointer is cleared because the Pass
        // destructor frees it as well.
        if (p.order.group_count == 0) {
            OCR_FREE(p.order.sizes);
            p.order.sizes = nullptr;
        }
    }
    // 14. Records.
    if (p.line_count > 0)
        region_results_from_lines(out, p.lines, p.line_count, &p.order, p.set, direction, &p.separators, ruled,
                                  ruled_count);
    else
        region_results_from_lines(out, nullptr, 0, nullptr, p.set, direction, &p.separators, ruled, ruled_count);
    // 15. The inside of framed text is the next pass's blocks.
    std::memcpy(blocks, inside, sizeof(LabelRect) * inside_count);
    *block_count = inside_count;
    OCR_FREE(inside);
    return 0;
}

}  // namespace

// The setting lasts on this thread until the next call; passing null brings back the default
// check.
void doc_segmant_s_set_frame_check(SegmentFrameCheckFn check) { segment_frame_check = check; }

int doc_segmant_s_run(uint8_t* image, int width, int height, int direction_mode, RegionResultList* out,
                      const LabelRect* components, uint16_t component_count, int resolution, int* dominant) {
    if (!image || !out || !components || width <= 0 || height <= 0) return 8;
    uint16_t n = 0;
    // Counted first so that the array can be allocated to its exact size; the second loop applies
    // the same test and ends at the same n. The count cannot overflow, since component_count is 16
    // bits too.
    for (int i = 0; i < component_count; ++i) n += kept(components[i]);
    if (n == 0) return 8;
    auto* rects = static_cast<LabelRect*>(OCR_CALLOC(n, sizeof(LabelRect)));
    if (!rects) return 1;
    n = 0;
    for (int i = 0; i < component_count; ++i)
        if (kept(components[i])) rects[n++] = components[i];
    out->records = static_cast<RegionRecord*>(OCR_CALLOC(n, sizeof(RegionRecord)));
    if (!out->records) {
        OCR_FREE(rects);
        return 1;
    }
    // Capacity is fixed here, before the ruled lines are split off and n changes, and it is shared
    // by all passes.
    out->capacity = n;
    out->count = 0;
    LabelRect* ruled = nullptr;
    LabelRect* blocks = nullptr;
    uint16_t ruled_count = 0, block_count = 0;
    // Captures by reference on purpose: split_off_ruled_lines takes the address of rects, and the
    // pointer current at the time of failure is the one to free. The line arrays are released
    // before the records that point to them.
    auto fail = [&](int rc) {
        OCR_FREE(rects);
        OCR_FREE(ruled);
        OCR_FREE(blocks);
        region_results_free_lines(out);
        OCR_FREE(out->records);
        out->records = nullptr;
        out->capacity = out->count = 0;
        return rc;
    };
    int S0 = 0;
    if (int rc = dominant_of(rects, n, false, &S0)) return fail(rc);
    if (int rc = split_off_ruled_lines(&rects, &n, S0, &ruled, &ruled_count)) return fail(rc);
    // Blocks: room for every component, since the frame check hands back
    // at most that many for the next pass.
    blocks = static_cast<LabelRect*>(OCR_CALLOC(component_count, sizeof(LabelRect)));
    if (!blocks) return fail(1);
    // If every rectangle was split off as a ruled line, n is 0 and there are no blocks. The first
    // pass still runs, so the area set can yield records.
    if (n > 0 && merge_touching_rects(rects, n, blocks, &block_count)) return fail(1);
    *dominant = S0;
    // Reaching the pass limit is not an error: the loop ends and the records written so far are
    // returned with 0.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        int framed = 0;
        bool stop = false;
        if (int rc = run_pass(image, width, height, direction_mode, out, components, component_count, resolution,
                              pass == 0, blocks, &block_count, ruled, ruled_count, &framed, &stop))
            return fail(rc);
        if (stop) {
            // Nothing to segment, in the frame check's words: the result is
            // empty, whatever earlier passes wrote.
            region_results_free_lines(out);
            // Clears the full capacity and not just the used records. The lines had to be freed
            // first, because this wipes the pointers to them. The array itself stays allocated for
            // the caller.
            std::memset(out->records, 0, sizeof(RegionRecord) * out->capacity);
            out->count = 0;
            break;
        }
        if (framed == 0) break;
    }
    OCR_FREE(rects);
    OCR_FREE(ruled);
    OCR_FREE(blocks);
    return 0;
}
