/*
 * Sorts the larger components of a 1-bit region into tables, figures and ruled-line blocks and
 * packs them into one result. tablefigure_classify drives the steps: it filters components,
 * measures a dominant height, splits off ruled lines, merges nested boxes, finds candidate areas,
 * hands them to a callback, and builds line groups from what comes back. doc_tablefigure_run
 * supplies RegionTableCall as that callback; RegionTables keeps the extracted tables until their
 * sizes can be summed and their records copied. Blocks are written tables first, then regions,
 * with the page offsets added. Work and RegionTables own the buffers, so early returns release
 * them.
 */
#include "ocr/Ryouiki/TableFigure.h"
#include "ocr/base/EngineDrivers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ocr/Lineexe/Nest2d.h"
#include "ocr/Lineexe/RuledLines.h"
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/DottedGrids.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"
#include "ocr/base/TableRegion.h"

namespace {

int size_of(const LabelRect& r) { return std::max(r.x2 - r.x1 + 1, r.y2 - r.y1 + 1); }

void shift(OcrBox* b, int dx, int dy) {
    b->x1 = static_cast<uint16_t>(b->x1 + dx);
    b->x2 = static_cast<uint16_t>(b->x2 + dx);
    b->y1 = static_cast<uint16_t>(b->y1 + dy);
    b->y2 = static_cast<uint16_t>(b->y2 + dy);
}
bool zero(const OcrBox& b) { return !b.x1 && !b.y1 && !b.x2 && !b.y2; }
// An all-zero box stays all zero, so that it can still be recognised after the offsets are added.
void shift_nonzero(OcrBox* b, int dx, int dy) {
    if (!zero(*b)) shift(b, dx, dy);
}

using RegionDesc = TableFigureBlock;

// Everything the run holds, released on every way out.
struct Work {
    LabelRect* kept = nullptr;
    LabelRect* ruled = nullptr;
    LabelRect* merged = nullptr;
    AreaCandidate* candidates = nullptr;
    SeparatorSet separators{};
    AreaSet slots{};
    RegionDesc* regions = nullptr;
    PtrList lists[6]{};  // the five line-group lists and the list of all
    ~Work() {
        OCR_FREE(kept);
        OCR_FREE(ruled);
        OCR_FREE(merged);
        OCR_FREE(candidates);
        separator_set_release(&separators);
        for (AreaList& l : slots.lists) OCR_FREE(l.entries);
        OCR_FREE(regions);
        free_line_group_lists(lists, 6);
    }
};

// The first generation's tables of each candidate, for doc_tablefigure_run.
struct RegionTables {
    const uint8_t* image;
    int row_bytes, height, resolution, x_offset, y_offset;
    void* options;
    TableRegion** tables = nullptr;  // per candidate
    uint32_t* counts = nullptr;
    // Length of tables and counts; 0 until both arrays exist, which keeps the destructor from
    // reading a missing counts array.
    int candidate_count = 0;
    ~RegionTables() {
        for (int i = 0; tables && i < candidate_count; ++i) free_table_regions(counts[i], tables[i]);
        OCR_FREE(tables);
        OCR_FREE(counts);
    }
};

// The TableFigureCall of doc_tablefigure_run: stores the tables of candidate index in the context
// and reports their number. A code from run_table_region is passed on as it is, and the
// classification decides whether to go on.
int RegionTableCall(void* context, int index, int count, uint32_t top_left, uint32_t bottom_right,
                    uint32_t* found) {
    auto& t = *static_cast<RegionTables*>(context);
    // The arrays are made on the first call, as the number of candidates is not known before. They
    // start zeroed, so a candidate that is not reached counts no tables.
    if (!t.tables) {
        t.tables = static_cast<TableRegion**>(OCR_CALLOC(count, sizeof(TableRegion*)));
        t.counts = static_cast<uint32_t*>(OCR_CALLOC(count, sizeof(uint32_t)));
        if (!t.tables || !t.counts) return 1;
        t.candidate_count = count;
    }
    const int rc = run_table_region(t.image, t.row_bytes, t.height, t.resolution, top_left, bottom_right,
                                    &t.counts[index], &t.tables[index], 0, t.x_offset, t.y_offset, t.options, 0);
    *found = t.counts[index];
    return rc;
}

// Takes over hist and frees it on success and failure alike, so a caller must not touch it
// afterwards. Whatever error the size search reports becomes 1.
int table_figure_dominant(uint16_t* hist, uint16_t largest, uint16_t peak, int* size) {
    uint16_t lo = 0, hi = 0;
    int error = 0;
    *size = histogram_dominant_size(hist, largest, peak, &lo, &hi, &error);
    OCR_FREE(hist);
    return error ? 1 : 0;
}

// The line-group lists from the figure candidates (first-kind regions), the
// table candidates (second-kind), the separators and the ruled lines.
int line_groups(Work& w, uint16_t ruled_count, int width, int height) {
    const AreaList& tables = w.slots.lists[0];
    const AreaList& figures = w.slots.lists[2];
    const uint16_t nf = figures.count, nt = tables.count, ns = w.separators.count;
    // Room for at least one entry, so that a null pointer here means failed memory and not an
    // empty list.
    auto* first = static_cast<RegionBox*>(OCR_CALLOC(nf ? nf : 1, sizeof(RegionBox)));
    auto* second = static_cast<RegionBox*>(OCR_CALLOC(nt ? nt : 1, sizeof(RegionBox)));
    auto* rules = static_cast<RuledLineEntry*>(OCR_CALLOC(ns ? ns : 1, sizeof(RuledLineEntry)));
    auto* comps = static_cast<SegComponent*>(OCR_CALLOC(ruled_count ? ruled_count : 1, sizeof(SegComponent)));
    int rc = 1;
    if (first && second && rules && comps) {
        for (int i = 0; i < nf; ++i) {
            const AreaEntry& e = figures.entries[i];
            first[i] = {e.x1, e.y1, e.x2, e.y2};
        }
        for (int i = 0; i < nt; ++i) {
            const AreaEntry& e = tables.entries[i];
            second[i] = {e.x1, e.y1, e.x2, e.y2};
        }
        for (int i = 0; i < ns; ++i) {
            const SeparatorEntry& s = w.separators.entries[i];
            // Kind 4 is kept and whatever else the separator carries becomes 5; the grouping sees
            // just these two.
            rules[i] = {s.x1, s.y1, s.x2, s.y2, static_cast<int16_t>(s.kind == 4 ? 4 : 5)};
        }
        for (int i = 0; i < ruled_count; ++i) {
            const LabelRect& r = w.ruled[i];
            comps[i] = {r.id, r.x1, r.y1, r.x2, r.y2, {0, 0}};
        }
        const RegionDiscrimination region{nf, first, nt, second, 0, nullptr};
        const RuledLineList rl{ns, rules};
        // Lists 0 to 4: figures, tables, separators, cells, ruled lines.
        rc = segline_groups_from_cells(&region, &rl, comps, ruled_count, &w.lists[5], &w.lists[1], &w.lists[0],
                                       &w.lists[2], &w.lists[3], &w.lists[4], width, height);
    }
    OCR_FREE(first);
    OCR_FREE(second);
    OCR_FREE(rules);
    OCR_FREE(comps);
    return rc;
}

// The regions of lists 0, 2 and 4; *n their number.
int collect_regions(Work& w, int* n) {
    *n = 0;
    // An upper bound: lists 1 and 3 are counted but not added below, and list 5 is left out.
    // Counts of 2, 1, 3, 4 and 1 reserve 11 records and fill 6. The table groups of list 1 give no
    // region because doc_tablefigure_run makes the table blocks from the extracted records.
    const int total = w.lists[0].count + w.lists[1].count + w.lists[2].count + w.lists[3].count + w.lists[4].count;
    if (total == 0) return 0;
    w.regions = static_cast<RegionDesc*>(OCR_CALLOC(total, sizeof(RegionDesc)));
    if (!w.regions) return 1;
    auto add = [&](const LineGroup* g, uint16_t kind) { w.regions[(*n)++] = {kind, g->x1, g->y1, g->x2, g->y2}; };
    for (int i = 0; i < w.lists[0].count; ++i) add(group_at(w.lists[0], i), kTableFigureFigure);
    for (int i = 0; i < w.lists[4].count; ++i) add(group_at(w.lists[4], i), kTableFigureHorizontal);
    for (int i = 0; i < w.lists[2].count; ++i) {
        const LineGroup* g = group_at(w.lists[2], i);
        add(g, g->kind == 64 ? kTableFigureHorizontal : kTableFigureVertical);
    }
    return 0;
}

}  // namespace

// Chooses the limit from a count of components by size, so that the kept number fits 16 bits, then
// copies in input order. With 70000 components of size 6 or more and 60000 of size 7 or more the
// limit is 6 and 60000 are kept. Without such a crowd the limit is 3, so size 4 is the smallest
// kept.
int doc_tablefigure_keep_large(const LabelRect* components, int count, LabelRect** kept, uint16_t* kept_count) {
    *kept = nullptr;
    *kept_count = 0;
    if (!components || count <= 0) return 8;
    int64_t at_least[12] = {};
    for (int i = 0; i < count; ++i) ++at_least[std::min(size_of(components[i]), 10)];
    // Summing downwards turns the counts per size into counts of that size or larger; slot 10
    // already holds everything from 10 up.
    for (int s = 9; s >= 0; --s) at_least[s] += at_least[s + 1];
    int limit = 1;
    // From the top down, so the first hit is the largest size that still has too many components
    // at or above it.
    for (int s = 10; s >= 2; --s)
        if (at_least[s] > 65535) {
            limit = s;
            break;
        }
    if (limit < 3) limit = 3;
    int64_t n = 0;
    for (int i = 0; i < count; ++i) n += size_of(components[i]) > limit;
    // With limit 10 there can still be 65536 or more left, which the 16-bit count cannot hold;
    // that gives 8, as does an empty choice.
    if (n == 0 || n >= 65536) return 8;
    *kept = static_cast<LabelRect*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(LabelRect)));
    if (!*kept) return 1;
    for (int i = 0; i < count; ++i)
        if (size_of(components[i]) > limit) (*kept)[(*kept_count)++] = components[i];
    return 0;
}

// Appends at the result's running counts, so successive calls for several candidates pack their
// tables one after another. The cells, lines and corners of a table each lie in one run closed by
// an end record.
int tablefigure_copy_tables(const TableRegion* tables, uint32_t table_count, int x_offset, int y_offset,
                            OcrLayoutResult* r, uint16_t* next) {
    for (uint32_t t = 0; t < table_count; ++t) {
        const TableRegion& tr = tables[t];
        LayoutBlock& b = r->blocks[(*next)++];
        b = LayoutBlock{};
        b.kind = kTableFigureTable;
        b.box = tr.box;
        shift(&b.box, x_offset, y_offset);
        b.kind_byte = 3;
        // The links are taken before records are added, so they name the table's first cell, line
        // and corner. They point into the arrays, which therefore must have their full size
        // beforehand and must not be moved later.
        b.cell = &r->cells[r->cell_count];
        b.ruled_line = &r->ruled_lines[r->ruled_line_count];
        b.figure = &r->figures[r->figure_count];
        for (uint32_t i = 0; i < tr.cell_count; ++i) {
            const TableRegionCell& src = tr.cells[i];
            LayoutCell& dst = r->cells[r->cell_count];
            dst = LayoutCell{};
            dst.box = src.box;
            shift_nonzero(&dst.box, x_offset, y_offset);
            std::memcpy(dst.words, src.words, sizeof(dst.words));
            if (src.box_count && src.boxes) {
                dst.boxes = static_cast<OcrBox*>(OCR_CALLOC(src.box_count, sizeof(OcrBox)));
                if (!dst.boxes) return 1;
                dst.box_count = src.box_count;
                for (int k = 0; k < src.box_count; ++k) {
                    dst.boxes[k] = src.boxes[k];
                    shift_nonzero(&dst.boxes[k], x_offset, y_offset);
                }
            }
            ++r->cell_count;
        }
        // The end record takes one place beyond the table's cells: a table of 6 cells uses 7
        // records.
        r->cells[r->cell_count] = LayoutCell{};
        r->cells[r->cell_count++].word8 = kTableEndCellMark;
        for (uint32_t i = 0; i < tr.line_count; ++i) {
            LayoutRuledLine& dst = r->ruled_lines[r->ruled_line_count++];
            dst.box = tr.lines[i].box;
            shift(&dst.box, x_offset, y_offset);
            dst.words[0] = tr.lines[i].words[0];
            dst.words[1] = tr.lines[i].words[1];
        }
        // The box has to stay zero, without the offsets, because table_line_is_end tests it
        // together with the mark.
        r->ruled_lines[r->ruled_line_count] = LayoutRuledLine{};
        r->ruled_lines[r->ruled_line_count++].words[0] = kTableEndLineMark;
        for (uint32_t i = 0; i < tr.corner_count; ++i) {
            const TableRegionCorner& src = tr.corners[i];
            LayoutFigure& dst = r->figures[r->figure_count++];
            static_assert(sizeof(LayoutFigure) == sizeof(TableRegionCorner));
            std::memcpy(&dst, &src, sizeof(dst));
            shift_nonzero(&dst.box, x_offset, y_offset);
            // The four boxes after the first lie at bytes 8 to 39.
            OcrBox q[4];
            std::memcpy(q, dst.words, sizeof(q));
            for (OcrBox& e : q) shift(&e, x_offset, y_offset);
            std::memcpy(dst.words, q, sizeof(q));
        }
        r->figures[r->figure_count] = LayoutFigure{};
        r->figures[r->figure_count++].figure_kind = kTableEndCornerMark;
    }
    return 0;
}

// Components flow through kept, then merged, to the candidate areas; ruled lines leave that path
// at step 3 and rejoin it in the line groups. Leaving early, for a code or a stop, lets Work
// release what was built, and the block outputs stay null and 0.
int tablefigure_classify(const uint8_t* image, int width, int height, const LabelRect* components, int count,
                         int resolution, OcrCancelFn cancel, int percent, int* stop, TableFigureCall call,
                         void* context, TableFigureBlock** blocks, int* block_count) {
    *stop = 0;
    *blocks = nullptr;
    *block_count = 0;
    Work w;
    // Asked at several points and before each candidate. A true answer makes the function return 0
    // with the stop flag set, so callers have to test the flag as well as the code.
    auto stopped = [&] {
        if (!is_cancelled(cancel)) return false;
        *stop = 1;
        return true;
    };
    // 1. Large components.
    uint16_t n = 0;
    if (int rc = doc_tablefigure_keep_large(components, count, &w.kept, &n)) return rc;
    // 2. Dominant character height.
    if (stopped()) return 0;
    int S = 0;
    {
        uint16_t* hist = nullptr;
        uint16_t largest = 0, peak = 0;
        if (int rc = size_histogram_rects(w.kept, n, &hist, &largest, &peak, kHistogramHeights)) return rc;
        if (int rc = table_figure_dominant(hist, largest, peak, &S)) return rc;
    }
    // 3. Ruled lines.
    uint16_t ruled_count = 0;
    // Works on kept and n through their addresses, so n has to be read again: at 0 the nesting is
    // skipped, while the ruled lines still reach step 8.
    if (int rc = split_off_ruled_lines(&w.kept, &n, S, &w.ruled, &ruled_count)) return rc;
    // 4. Nesting.
    uint16_t merged_count = 0;
    if (n > 0) {
        w.merged = static_cast<LabelRect*>(OCR_CALLOC(n, sizeof(LabelRect)));
        if (!w.merged) return 1;
        if (int rc = nest2d_merge_nested(w.kept, n, &w.merged, &merged_count)) return rc;
    }
    if (stopped()) return 0;
    // 5. Candidates.
    int candidates = 0;
    int u = 40;
    uint16_t length = 0;
    if (merged_count > 0) {
        uint16_t* hist = nullptr;
        uint16_t peak = 0;
        if (ryoiki_size_histogram(w.merged, merged_count, &hist, &length, &peak)) return 1;
        if (int rc = table_figure_dominant(hist, length, peak, &u)) return rc;
        // Small print does not lower the unit below 40: a dominant size of 25 gives 40, one of 62
        // stays 62.
        u = std::max(u, 40);
        candidates = ryoiki_area_candidates(w.merged, merged_count, length, u, percent, &w.candidates,
                                            &w.separators, resolution);
        if (candidates < 0) return 1;
    }
    // Added to the candidates: a grid drawn all in dotted or dashed lines
    // has no block large enough for a candidate, so the table step never
    // gave it to the table extraction and the region had no table. The
    // tables of dotted rules alone that the extraction finds on the whole
    // region (by the grid's dots) and that no candidate covers by half are
    // candidates after the others; a page without such a grid keeps its
    // candidates as they were.
    if (stopped()) return 0;
    // The call reads the box of the region's ink: the window's rows run at
    // the page's row length, but its last row may end at the image's end,
    // short of the row length the width stands for.
    if (count > 0) {
        int ix1 = INT32_MAX, iy1 = INT32_MAX, ix2 = -1, iy2 = -1;
        // Over the unfiltered components: step 1 dropped those of 3 pixels or less, and the dots
        // of a grid can be among them.
        for (int k = 0; k < count; ++k) {
            ix1 = std::min<int>(ix1, components[k].x1), iy1 = std::min<int>(iy1, components[k].y1);
            ix2 = std::max<int>(ix2, components[k].x2), iy2 = std::max<int>(iy2, components[k].y2);
        }
        ix2 = std::min(ix2, width - 1), iy2 = std::min(iy2, height - 1);
        if (ix1 <= ix2 && iy1 <= iy2)
            if (int rc = add_dotted_grid_candidates(image, (width + 7) / 8, height, resolution, ix1, iy1, ix2, iy2, 1, 0, 0,
                                                    &w.candidates, &candidates))
                return rc;
    }
    if (candidates > 0) {
        // 6. The candidate lists.
        for (int k : {0, 2}) {
            w.slots.lists[k].entries = static_cast<AreaEntry*>(OCR_CALLOC(candidates, sizeof(AreaEntry)));
            if (!w.slots.lists[k].entries) return 1;
        }
        w.slots.lists[0].kind = 0;
        w.slots.lists[2].kind = 2;
        // The figure unit. The third generation tests figures against 40
        // where the areas' unit is the histogram's length (or below 15); the
        // fourth takes 40 for the unit itself then, for the areas and the
        // figure test. Both come to the same: u is at least 40 here, and the
        // area search uses 40 for a unit equal to the histogram's length.
        const int g = (length == u || u < 15) ? 40 : u;
        // 7. Tables through the caller's table extraction; large others are figures.
        for (int i = 0; i < candidates; ++i) {
            if (stopped()) return 0;
            const AreaCandidate& c = w.candidates[i];
            // Packed with x in the low half: x 300 and y 20 give 20 * 65536 + 300 = 1311020.
            const uint32_t tl = static_cast<uint32_t>(c.x1) | static_cast<uint32_t>(c.y1) << 16;
            const uint32_t br = static_cast<uint32_t>(c.x2) | static_cast<uint32_t>(c.y2) << 16;
            uint32_t found = 0;
            const int rc = call(context, i, candidates, tl, br, &found);
            // Codes 3 and 8 do not end the run; the candidate is then judged by found, and at 0 it
            // can still become a figure.
            if (rc != 0 && rc != 3 && rc != 8) return rc;
            const AreaEntry e{c.x1, c.y1, c.x2, c.y2, c.index, 0};
            if (found > 0) {
                w.slots.lists[0].entries[w.slots.lists[0].count++] = e;
            } else if (c.x2 - c.x1 + 1 >= 6 * g && c.y2 - c.y1 + 1 >= 6 * g) {
                // With g at 40 both sides must reach 240 pixels: x 100 to 339 passes and x 100 to
                // 338 does not. A smaller candidate without tables is dropped.
                w.slots.lists[2].entries[w.slots.lists[2].count++] = e;
            }
        }
    }
    // 8. Line groups.
    if (stopped()) return 0;
    if (int rc = line_groups(w, ruled_count, width, height)) return rc;
    // 9. Region descriptors.
    int region_count = 0;
    if (collect_regions(w, &region_count)) return 1;
    *blocks = w.regions;
    *block_count = region_count;
    // The blocks now belong to the caller; without this the destructor of w would free them on
    // return.
    w.regions = nullptr;
    return 0;
}

int doc_tablefigure_run(const uint8_t* image, int width, int height, const LabelRect* components, int count,
                        int resolution, int x_offset, int y_offset, OcrLayoutResult* result, void* options,
                        OcrCancelFn cancel, int percent, int* stop) {
    if (stop) *stop = 0;
    if (!result) return 8;
    *result = OcrLayoutResult{};
    if (!image || width <= 0 || height <= 0) return 8;
    // Outlives the classification, since the tables it gathers are counted and copied below; its
    // destructor frees them on the later returns.
    RegionTables t{image, (width + 7) / 8, height, resolution, x_offset, y_offset, options};
    RegionDesc* regions = nullptr;
    int region_count = 0, stopped = 0;
    if (int rc = tablefigure_classify(image, width, height, components, count, resolution, cancel, percent, &stopped,
                                      RegionTableCall, &t, &regions, &region_count))
        return rc;
    if (stopped) {
        if (stop) *stop = 1;
        OCR_FREE(regions);
        return 0;
    }
    // Takes the blocks over as soon as they exist, so the returns below need no release of their
    // own.
    struct Regions {
        RegionDesc* p;
        ~Regions() { OCR_FREE(p); }
    } own{regions};
    // 10. The result arrays.
    uint32_t table_total = 0, cells = 0, lines = 0, corners = 0;
    // Counted before anything is copied, because the links in the blocks need arrays that do not
    // move. The added 1 is the end record: two tables of 6 and 4 cells need 7 + 5 = 12 cell
    // records.
    for (int i = 0; i < t.candidate_count; ++i)
        for (uint32_t k = 0; k < t.counts[i]; ++k) {
            const TableRegion& tr = t.tables[i][k];
            ++table_total;
            cells += tr.cell_count + 1;
            lines += tr.line_count + 1;
            corners += tr.corner_count + 1;
        }
    const uint32_t blocks = table_total + static_cast<uint32_t>(region_count);
    if (blocks == 0) return 8;
    // The result counts are 16-bit: more records cannot be handed back.
    if (blocks > 65535 || cells > 65535 || lines > 65535 || corners > 65535) return 1;
    result->blocks = static_cast<LayoutBlock*>(OCR_CALLOC(blocks, sizeof(LayoutBlock)));
    if (!result->blocks) return 1;
    uint16_t next = 0;
    if (table_total > 0) {
        result->cells = static_cast<LayoutCell*>(OCR_CALLOC(cells, sizeof(LayoutCell)));
        result->ruled_lines = static_cast<LayoutRuledLine*>(OCR_CALLOC(lines, sizeof(LayoutRuledLine)));
        result->figures = static_cast<LayoutFigure*>(OCR_CALLOC(corners, sizeof(LayoutFigure)));
        if (!result->cells || !result->ruled_lines || !result->figures) {
            free_segment_result(result);
            return 1;
        }
        // 11. Tables first.
        for (int i = 0; i < t.candidate_count; ++i)
            if (tablefigure_copy_tables(t.tables[i], t.counts[i], x_offset, y_offset, result, &next)) {
                free_segment_result(result);
                return 1;
            }
    }
    // 12. Regions next.
    for (int i = 0; i < region_count; ++i) {
        const RegionDesc& d = regions[i];
        OcrBox box{d.x1, d.y1, d.x2, d.y2};
        shift(&box, x_offset, y_offset);
        LayoutBlock& b = result->blocks[next++];
        b = LayoutBlock{};
        b.kind = d.kind;
        b.box = box;
        b.kind_byte = 3;
    }
    // Written last, when the table and region blocks are complete; next then equals table_total +
    // region_count, which the check above holds within 16 bits.
    result->block_count = next;
    // 13. The work is released by its owners.
    return 0;
}
