/*
 * Drives page segmentation from component boxes to a table of region records. docseg_stages
 * filters the boxes, splits off ruled lines, merges nested boxes and then repeats discrimination
 * passes, each handing its frames to the next, while groups and regions gather in the caller's
 * lists. Two entry points run those stages and a third works on given regions; all three keep the
 * lists in a local owner and copy the region boxes into the table before that owner frees the
 * nodes. A separate step works on a finished table and turns abnormal text blocks into figures.
 */
#include "ocr/Ryouiki/SegmentDrivers.h"

#include "ocr/Lineexe/Nest2d.h"
#include "ocr/Lineexe/RuledLines.h"
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/FrameCheck.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/Photograph.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/Ryouiki/SegmentStages.h"
#include "ocr/Ryouiki/TreeExtract.h"
#include "ocr/Ryouiki/TreeLines.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The components a pass works on, as boxes; *n 0 when none.
int FilteredBoxes(const SegComponent* components, int count, bool layout, LabelRect** out, uint16_t* n) {
    *out = nullptr;
    *n = 0;
    // With `layout` the filter makes a new array that must be freed here; otherwise this stays
    // null and the loop below tests the input components one by one.
    SegComponent* kept = nullptr;
    int kept_count = 0;
    if (layout) {
        if (docseg_filter_components(components, count, &kept, &kept_count)) return 1;
    }
    const SegComponent* src = layout ? kept : components;
    const int total = layout ? kept_count : count;
    // At least one entry is requested, so an empty selection still gives an array and null can
    // only mean that memory ran out. The other allocations below follow the same rule.
    auto* rects = static_cast<LabelRect*>(OCR_CALLOC(std::max(total, 1), sizeof(LabelRect)));
    if (!rects) {
        OCR_FREE(kept);
        return 1;
    }
    int k = 0;
    // Ids start at 1 and both id and count have 16 bits, so the loop stops at 65535 boxes and the
    // remaining components are left out.
    for (int i = 0; i < total && k < 0xFFFF; ++i) {
        if (!layout && !docseg_component_passes(src[i])) continue;
        rects[k] = LabelRect{};
        rects[k].id = static_cast<uint16_t>(k + 1);
        rects[k].x1 = src[i].x0, rects[k].y1 = src[i].y0, rects[k].x2 = src[i].x1, rects[k].y2 = src[i].y1;
        ++k;
    }
    OCR_FREE(kept);
    *out = rects;
    *n = static_cast<uint16_t>(k);
    return 0;
}

// Boxes of entries as SegComponents (a new tracked array).
template <class Entry>
SegComponent* AsComponents(const Entry* entries, int n) {
    auto* c = static_cast<SegComponent*>(OCR_CALLOC(std::max(n, 1), sizeof(SegComponent)));
    if (!c) return nullptr;
    for (int i = 0; i < n; ++i) c[i] = {static_cast<uint16_t>(i + 1), entries[i].x1, entries[i].y1, entries[i].x2,
                                        entries[i].y2, {0, 0}};
    return c;
}

RegionBox* AsRegionBoxes(const AreaList& list) {
    auto* b = static_cast<RegionBox*>(OCR_CALLOC(std::max<int>(list.count, 1), sizeof(RegionBox)));
    if (!b) return nullptr;
    for (int i = 0; i < list.count; ++i) b[i] = {list.entries[i].x1, list.entries[i].y1, list.entries[i].x2, list.entries[i].y2};
    return b;
}

// Framed text areas as cells, their type the edge bits (1 left, 2 right,
// 4 top, 8 bottom) of the entry's flags.
RegionCell* AsRegionCells(const AreaList& list) {
    auto* c = static_cast<RegionCell*>(OCR_CALLOC(std::max<int>(list.count, 1), sizeof(RegionCell)));
    if (!c) return nullptr;
    for (int i = 0; i < list.count; ++i)
        c[i] = {list.entries[i].x1, list.entries[i].y1, list.entries[i].x2, list.entries[i].y2,
                static_cast<uint16_t>(list.entries[i].flags & 0x0F)};
    return c;
}

// Everything one pass allocates, freed on every path.
struct PassTemps {
    LabelRect* rects = nullptr;
    AreaSet* kinds = nullptr;
    SeparatorSet separators{};
    // Moved into the next pass's merged boxes when a pass completes. The pointer is then set to
    // null, so that the destructor leaves the array alone.
    LabelRect* frames = nullptr;
    SegComponent* lines = nullptr;
    SegComponent* boxes = nullptr;
    RegionBox* first = nullptr;
    RegionBox* second = nullptr;
    RegionCell* cells = nullptr;
    RuledLineEntry* rules = nullptr;
    ~PassTemps() {
        OCR_FREE(rules);
        OCR_FREE(cells);
        OCR_FREE(second);
        OCR_FREE(first);
        OCR_FREE(boxes);
        OCR_FREE(lines);
        OCR_FREE(frames);
        separator_set_release(&separators);
        area_set_free(kinds);
        OCR_FREE(rects);
    }
};

// Stage times for the trace hook: each mark reports the milliseconds since
// the one before.
class StageClock {
public:
    StageClock() : last_(plat::GetTickCount()) {}
    void Mark(const char* stage) {
        const uint32_t now = plat::GetTickCount();
        // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 32.
        trace_noop(stage, now - last_, 8888);
        last_ = now;
    }

private:
    uint32_t last_;
};

// Success stays 0, and any other code is replaced by what merge_error_code makes of it with
// 0x20000. The three entry points that build a table return folded codes, while docseg_stages and
// doc_segment_filter_blocks return plain ones.
int Fold(int rc) {
    if (rc == 0) return 0;
    uint32_t status = static_cast<uint32_t>(rc);
    return static_cast<int>(merge_error_code(&status, 0x20000));
}

// The region table from the six lists: capacity their total, filled by the
// region-result step.
int FillTable(RegionTable* table, int mode, PtrList* const regions[6]) {
    *table = RegionTable{};
    int total = 0;
    for (int i = 0; i < 6; ++i) total += regions[i]->count;
    // The table's capacity has 16 bits. A larger total is refused with code 8, because the writer
    // would otherwise skip the records that do not fit.
    if (total > 0xFFFF) return 8;
    table->records = static_cast<RegionRecord*>(OCR_CALLOC(std::max(total, 1), sizeof(RegionRecord)));
    if (!table->records) return 1;
    table->capacity = static_cast<uint16_t>(total);
    // The build asks for no line arrays, so the record array is all that has to be released if it
    // fails.
    const int rc = ryouiki_res_build(table, mode, regions);
    if (rc) {
        OCR_FREE(table->records);
        *table = RegionTable{};
    }
    return rc;
}

// Collects every node below the list's nodes (their members, depth first).
void CollectBelow(const PtrList& list, std::vector<void*>* out) {
    // The list's own nodes are not collected, just what lies under them: a block holding a line
    // that holds an element adds the line and the element, not the block. The recursion ends at
    // nodes without members.
    for (int i = 0; i < list.count; ++i) {
        const auto* g = static_cast<const LineGroup*>(list.items[i]);
        out->insert(out->end(), g->members.items, g->members.items + g->members.count);
        CollectBelow(g->members, out);
    }
}

// After a failed tree extraction an element can be both in the component
// list and in a block's tree: the list lets go of those the trees hold, so
// that each is freed once (with its tree).
void DropHeldByTrees(PtrList* components, const PtrList& blocks) {
    std::vector<void*> held;
    CollectBelow(blocks, &held);
    // The binary search below needs the pointers in order.
    std::sort(held.begin(), held.end());
    // Compacts the list in place and keeps its order: with a, b, c in the list and b held by a
    // tree, a and c remain and the count becomes 2. The dropped pointers are not freed here, since
    // their trees still own them.
    int k = 0;
    for (int i = 0; i < components->count; ++i)
        if (!std::binary_search(held.begin(), held.end(), components->items[i])) components->items[k++] = components->items[i];
    components->count = static_cast<uint16_t>(k);
}

// Owner of all lists of one run, which frees them on every return path. The region lists are, by
// index, texts, figures, tables, separators, framed areas and ruled lines, the order in which the
// table is written.
struct OwnedLists {
    PtrList components{}, groups{}, regions[6]{}, chars{}, lines{};
    // The tree text-block extraction leaves trees in the first region list
    // (lines, cells and elements below each block) that the character and
    // line lists only point into.
    bool trees = false;
    // The view holds pointers to this object's own lists, so the object must stay in place and
    // outlive the view.
    SegmentationLists View() {
        return {&components, &groups, {&regions[0], &regions[1], &regions[2], &regions[3], &regions[4], &regions[5]},
                &chars, &lines};
    }
    ~OwnedLists() {
        // The trees go first, with everything below each block. The line and character lists then
        // give up just their arrays, because their nodes went with the trees; if the loop below
        // still found those nodes it would free them a second time.
        if (trees) {
            seg_free_tree_list(&regions[0], 0);
            ptrlist_free(&lines);
            ptrlist_free(&chars);
        }
        for (PtrList* l : {&regions[0], &regions[1], &regions[2], &regions[3], &regions[4], &regions[5], &lines, &chars,
                           &components, &groups})
            free_line_groups(l);
    }
};

}  // namespace

int pad_del_abnormal_boxes(LabelRect* boxes, uint16_t* count, int resolution, int estimate) {
    return pad_remove_abnormal_areas(boxes, count, resolution, estimate);
}

int ry_frame_extract(const LabelRect* components, int count, AreaSet* kinds, LabelRect** frames, uint16_t* frame_count,
                     int mode, int resolution, int width, int height, int limit) {
    *frames = nullptr;
    *frame_count = 0;
    // The frame check takes a 16-bit count, so a value outside 0 to 65535 is refused before the
    // cast could cut it.
    if (count < 0 || count > 0xFFFF) return 8;
    auto* out = static_cast<LabelRect*>(OCR_CALLOC(std::max(count, 1), sizeof(LabelRect)));
    if (!out) return 1;
    const int rc = ry_frame_check(components, static_cast<uint16_t>(count), kinds, out, frame_count, mode, resolution,
                                  width, height, limit);
    // The array is handed over on success alone. After a failure the caller sees a null array and
    // a count of 0, whatever the check had written, and has nothing to free.
    if (rc) {
        OCR_FREE(out);
        *frame_count = 0;
        return rc;
    }
    *frames = out;
    return 0;
}

int ryouiki_res_build(RegionTable* table, int /*mode*/, PtrList* const regions[6]) {
    // The six lists in the writer's order: texts, figures, tables (kind
    // 0x10), ruled lines as separators (4 for 0x40, 5 for 0x50), cells as
    // framed areas (subkind the cell subtype), separator lines as ruled (4).
    return ryouiki_res(table, regions[0], regions[1], regions[2], regions[3], regions[4], regions[5], false);
}

int docseg_stages(const uint8_t* image, int width, int height, int mode, const SegComponent* components, int count,
                  int resolution, int* dominant, const SegmentationLists& lists, bool layout, int control1,
                  int control2) {
    *dominant = 0;
    LabelRect* rects = nullptr;
    LabelRect* ruled = nullptr;
    LabelRect* merged = nullptr;
    uint16_t n = 0, ruled_count = 0, merged_count = 0;
    // Captures by reference, so it frees the arrays the three pointers hold at the moment of
    // return, including frames that have since replaced the merged boxes.
    const auto done = [&](int rc) {
        OCR_FREE(merged);
        OCR_FREE(ruled);
        OCR_FREE(rects);
        return rc;
    };
    // 1-4: the components, the dominant height, ruled lines, nesting.
    StageClock clock;
    if (FilteredBoxes(components, count, layout, &rects, &n)) return done(1);
    if (n == 0) return done(8);
    {
        // The dominant size comes from a histogram of box heights, taken while the ruled lines are
        // still among the boxes, because splitting them off needs this size.
        uint16_t* histogram = nullptr;
        uint16_t largest = 0, peak = 0, lower = 0, upper = 0;
        if (size_histogram_rects(rects, n, &histogram, &largest, &peak, kHistogramHeights)) return done(1);
        int error = 0;
        *dominant = histogram_dominant_size(histogram, largest, peak, &lower, &upper, &error);
        OCR_FREE(histogram);
        if (error) return done(1);
    }
    // May replace the array and lower the count, hence the addresses. The nesting then works on
    // what remains, and the ruled lines wait in their own array for the first pass.
    if (split_off_ruled_lines(&rects, &n, *dominant, &ruled, &ruled_count)) return done(1);
    merged = static_cast<LabelRect*>(OCR_CALLOC(std::max<int>(n, 1), sizeof(LabelRect)));
    if (!merged || nest2d_merge_nested(rects, n, &merged, &merged_count)) return done(1);
    clock.Mark("Tnest");
    // True when the first control is set and the second is not. In layout mode this lowers the
    // frame check's limit from 30 to 0 and the cap on the number of passes.
    const bool narrowed = control1 != 0 && control2 == 0;
    const int limit = layout && narrowed ? 0 : 30;
    int counter = 0;
    // Image rows hold one bit per pixel, rounded up to whole bytes: a width of 1001 gives 126.
    const int row_bytes = (width + 7) / 8;
    // 5: discrimination passes, each inside the frames of the one before.
    for (int pass = 0;; ++pass) {
        // Constructed anew in each pass, so its arrays are freed at the end of the pass and on
        // every return from it.
        PassTemps t;
        uint16_t rect_count = 0;
        // Each pass filters the input components again, so it also sees the ruled lines that were
        // split off above. The merged boxes are what carries the narrowing from pass to pass.
        if (FilteredBoxes(components, count, layout, &t.rects, &rect_count)) return done(1);
        t.kinds = area_set_new();
        if (!t.kinds) return done(1);
        int estimate = 0;
        int rc = layout ? ryoiki_discriminate_layout(t.rects, rect_count, merged, merged_count, image, row_bytes,
                                                     &t.separators, t.kinds, height, resolution, &estimate, control1,
                                                     *dominant)
                        : ryoiki_discriminate(t.rects, rect_count, merged, merged_count, image, row_bytes,
                                              &t.separators, t.kinds, height, resolution, &estimate);
        if (rc) return done(rc);
        clock.Mark("Tdisc1");
        uint16_t frame_count = 0;
        rc = ry_frame_extract(t.rects, rect_count, t.kinds, &t.frames, &frame_count, mode, resolution, width, height,
                              limit);
        if (rc == 8) {
            // Nothing left to do: success without a tree step.
            free_line_groups(lists.groups);
            // Regions gathered by earlier passes stay in their lists and still reach the table.
            // When the first pass already ends here, the entry points return a table without
            // records.
            return done(0);
        }
        if (rc) return done(rc);
        // The merged boxes are cleaned up only when the discrimination produced an estimate.
        if (merged_count && estimate) {
            rc = pad_del_abnormal_boxes(merged, &merged_count, resolution, estimate);
            if (rc) return done(rc);
        }
        // Number of framed text areas, read before the photographs are added. It decides at the
        // end of the pass whether another one follows: 0 makes this pass the last.
        const int fourth = t.kinds->lists[3].count;
        clock.Mark("Tdisc2");
        // Counts, up to 3, the passes that end with a single frame and a single entry in list 1
        // whose left edges lie within 4 pixels of each other. Each count allows one more pass.
        if (layout && narrowed && frame_count == 1 && t.kinds->lists[1].count == 1 &&
            std::abs(t.kinds->lists[1].entries[0].x1 - t.frames[0].x1) <= 4)
            counter = std::min(counter + 1, 3);
        clock.Mark("Trmline");
        // Has to run before the lists are converted below, or the photographs would be missing
        // from the second-kind regions.
        if (pad_append_photographs(t.kinds)) return done(1);
        // 6: region groups (the framed candidates, tables, as first-kind
        // regions; figures and photographs as second-kind regions; framed
        // text areas as cells), ruled lines and separators. A table left
        // out here takes the text of its cells with it: the nesting merged
        // that text into the table's box, which the discrimination cleared.
        t.first = AsRegionBoxes(t.kinds->lists[0]);
        t.second = AsRegionBoxes(t.kinds->lists[2]);
        t.cells = AsRegionCells(t.kinds->lists[3]);
        t.lines = AsComponents(t.separators.entries, t.separators.count);
        t.rules = static_cast<RuledLineEntry*>(OCR_CALLOC(std::max<int>(ruled_count, 1), sizeof(RuledLineEntry)));
        t.boxes = AsComponents(merged, merged_count);
        if (!t.first || !t.second || !t.cells || !t.lines || !t.rules || !t.boxes) return done(1);
        for (int i = 0; i < ruled_count; ++i) {
            const LabelRect& r = ruled[i];
            t.rules[i] = {r.x1, r.y1, r.x2, r.y2, static_cast<int16_t>(r.x2 - r.x1 >= r.y2 - r.y1 ? 4 : 5)};
        }
        // Both structures just point into this pass's arrays, so they are valid until the pass
        // ends.
        const RegionDiscrimination region{t.kinds->lists[0].count, t.first, t.kinds->lists[2].count, t.second,
                                          t.kinds->lists[3].count, t.cells};
        const RuledLineList rule_list{ruled_count, t.rules};
        if (segline_groups_from_cells(&region, &rule_list, t.lines, t.separators.count, lists.groups,
                                      lists.regions[1], lists.regions[2], lists.regions[3], lists.regions[4],
                                      lists.regions[5], width, height))
            return done(1);
        // Turns the merged boxes into component nodes and groups. It must run before the merged
        // boxes are replaced by the frames below.
        if (groups_from_boxes(t.boxes, merged_count, width, height, lists.groups, lists.components)) return done(1);
        // 7: the frames are the next pass's boxes; the ruled lines are used once.
        OCR_FREE(merged);
        merged = t.frames;
        merged_count = frame_count;
        // Without this the pass's destructor would free the array that `merged` now holds.
        t.frames = nullptr;
        OCR_FREE(ruled);
        // With the pointer null and the count 0, later passes get an empty rule list, so the same
        // ruled lines are not entered twice.
        ruled = nullptr;
        ruled_count = 0;
        clock.Mark("Tinit");
        // Passes count from 0 and the cap is tested after the work, so a cap of 3 allows four
        // passes. Narrowed layout runs have a cap of 3 to 6, depending on the counter, and other
        // layout runs 9. Without layout no cap applies, and the loop runs until a pass finds no
        // framed text area.
        const int max_pass = layout && narrowed ? std::min(counter + 3, 9) : 9;
        if (fourth == 0 || (layout && pass >= max_pass)) break;
    }
    // Layout callers get the components and groups as they are, and the text list stays unfilled
    // because the tree step below is what fills it.
    if (layout) return done(0);
    // 6: characters, lines and blocks over the components.
    const int rc = tree_lines_extract_h(lists.components, lists.chars, lists.lines, lists.regions[0], lists.groups);
    clock.Mark("Ttree");
    return done(rc);
}

int doc_segment_blocks_and_lines(const uint8_t* image, int width, int height, int mode, RegionTable* table,
                                 const SegComponent* components, int count, int resolution, int* dominant) {
    *table = RegionTable{};
    OwnedLists owned;
    const SegmentationLists lists = owned.View();
    int rc = docseg_stages(image, width, height, mode, components, count, resolution, dominant, lists, false, 0, 0);
    // Records hold copies of the box coordinates, so the table stays valid after the owner has
    // freed the nodes at return.
    if (rc == 0) rc = FillTable(table, mode, lists.regions);
    return Fold(rc);
}

int doc_segment_for_layout(const uint8_t* image, int width, int height, int mode, RegionTable* table,
                           const SegComponent* components, int count, int resolution, int* dominant,
                           PtrList** component_list, PtrList* group_list, int control1, int control2) {
    *table = RegionTable{};
    *component_list = nullptr;
    // The old content of the caller's list is released first, so the list must be zeroed or valid
    // on entry. It is left empty if a later step fails.
    free_line_groups(group_list);
    OwnedLists owned;
    const SegmentationLists lists = owned.View();
    int rc = docseg_stages(image, width, height, mode, components, count, resolution, dominant, lists, true, control1,
                           control2);
    if (rc == 0) rc = FillTable(table, mode, lists.regions);
    if (rc == 0) {
        auto* out = static_cast<PtrList*>(OCR_CALLOC(1, sizeof(PtrList)));
        // The table is already complete at this point, and it is given up too so that a failed
        // call leaves no table for the caller to release.
        if (!out) {
            OCR_FREE(table->records);
            *table = RegionTable{};
            return Fold(1);
        }
        *out = owned.components;
        // Clearing the owner's copy is what passes the nodes on. Otherwise the destructor would
        // free those the caller has just received. The small list structure itself also belongs to
        // the caller.
        owned.components = PtrList{};
        *group_list = owned.groups;
        owned.groups = PtrList{};
        *component_list = out;
    }
    return Fold(rc);
}

int doc_segment_region(const uint8_t* image, int width, int height, int mode, RegionTable* table,
                       const SegComponent* components, int count, int resolution, const RegionBox* given,
                       int given_count, int origin_x, int origin_y, int new_textblock) {
    *table = RegionTable{};
    OwnedLists owned;
    const SegmentationLists lists = owned.View();
    // Set before the stages run, so that an early failure also takes the tree route on release.
    owned.trees = new_textblock != 0;
    int rc = docseg_stages_region(components, count, width, height, resolution, mode, given, given_count, origin_x,
                                  origin_y, new_textblock, lists.components, lists.chars, lists.lines,
                                  lists.regions[0], lists.groups);
    if (rc == 0 && new_textblock) {
        // The tree text-block extraction over the component records (consumed
        // into the blocks' trees) around the given figures.
        TreeImage window;
        window.resolution = resolution;
        window.row_bytes = (width + 7) / 8;
        window.height = height;
        window.pixels = image;
        // The far corner is packed with x in the low 16 bits and y in the high 16: an image of 200
        // by 100 gives 199 and 99, or 0x006300C7. A size of 0 counts as corner 0.
        window.far_corner = static_cast<uint32_t>(std::max(width - 1, 0)) |
                            static_cast<uint32_t>(std::max(height - 1, 0)) << 16;
        rc = tree_extract_text_blocks(lists.components, lists.chars, lists.lines, lists.regions[0], lists.groups,
                                      window, TreeExtractParams{}, mode, engine_param_NewTBOnlyEnglish());
        // Must happen before the owner's destructor runs, since that frees both the trees and the
        // component list.
        if (rc) DropHeldByTrees(lists.components, *lists.regions[0]);
    }
    // This route fills the text list alone, so the table holds text blocks and no other regions.
    if (rc == 0) rc = FillTable(table, mode, lists.regions);
    return Fold(rc);
}

int docseg_filter_size(int resolution, int char_size) {
    // The expected character size is a tenth of the resolution, and the measured one is used only
    // within 20 percent of it. At resolution 300 the unit is 30: a size of 28 is kept, while 40 or
    // 0 becomes 30.
    const int unit = resolution / 10;
    return (char_size < 0.8 * unit || char_size > 1.2 * unit) ? unit : char_size;
}

bool docseg_filter_candidate(const RegionRecord& r, int size) {
    // Rejecting inverted boxes first makes both sides at least 1, so the ratio below never divides
    // by zero.
    if (r.kind != 0 || r.x2 < r.x1 || r.y2 < r.y1) return false;
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    const double ratio = static_cast<double>(std::max(w, h)) / std::min(w, h);
    // The block must be long and more than two characters thick. With size 30, a block of 70 by
    // 200 passes (ratio about 2.86), 70 by 150 fails on the ratio (about 2.14) and 50 by 200 fails
    // on the width.
    return ratio > 2.2 && w > 2 * size && h > 2 * size;
}

// Widens a block across its short direction by up to 3 pixels on each side, staying inside the
// window.
void docseg_filter_widen(RegionRecord* r, int window_width, int window_height) {
    const int w = r->x2 - r->x1 + 1, h = r->y2 - r->y1 + 1;
    if (w < h) {
        r->x1 = static_cast<uint16_t>(std::max(r->x1 - 3, 0));
        // The outer maximum keeps an edge that already lies beyond the window from moving inwards.
        // With a window 100 wide, x2 of 98 becomes 99, while x2 of 120 stays 120.
        r->x2 = static_cast<uint16_t>(std::max<int>(r->x2, std::min(r->x2 + 3, window_width - 1)));
    } else {
        r->y1 = static_cast<uint16_t>(std::max(r->y1 - 3, 0));
        r->y2 = static_cast<uint16_t>(std::max<int>(r->y2, std::min(r->y2 + 3, window_height - 1)));
    }
}

int doc_segment_filter_blocks(RegionTable* table, const SegComponent* components, int count, int resolution,
                              int window_width, int window_height, int char_size) {
    const int f = docseg_filter_size(resolution, char_size);
    // A negative count, a null table or a table without a record array counts as empty, which ends
    // in success with nothing changed.
    const int n = std::max(count, 0), records = table && table->records ? table->count : 0;
    auto* small = static_cast<SegComponent*>(OCR_CALLOC(std::max(n, 1), sizeof(SegComponent)));
    auto* chars = static_cast<SegComponent*>(OCR_CALLOC(std::max(n, 1), sizeof(SegComponent)));
    auto* candidates = static_cast<RegionRecord*>(OCR_CALLOC(std::max(records, 1), sizeof(RegionRecord)));
    auto* index = static_cast<int*>(OCR_CALLOC(std::max(records, 1), sizeof(int)));
    auto* selected = static_cast<int*>(OCR_CALLOC(std::max(records, 1), sizeof(int)));
    const auto done = [&](int rc) {
        OCR_FREE(selected);
        OCR_FREE(index);
        OCR_FREE(candidates);
        OCR_FREE(chars);
        OCR_FREE(small);
        return rc;
    };
    if (!small || !chars || !candidates || !index || !selected) return done(1);
    // For a size of 30 this gives a small area below 90 pixels, a width below 45 and a longer side
    // above 15.
    const int small_area = static_cast<int>(f * f * 0.1), narrow = static_cast<int>(f * 1.5),
              tall = static_cast<int>(f * 0.5);
    int small_count = 0, char_count = 0, candidate_count = 0;
    for (int i = 0; i < n; ++i) {
        const SegComponent& c = components[i];
        const int w = c.x1 - c.x0 + 1, h = c.y1 - c.y0 + 1;
        // The two tests are independent, so a component can enter both lists: at size 30, one 4
        // wide and 20 high has area 80 and also passes as a character.
        if (w * h < small_area) small[small_count++] = c;
        if (w < narrow && std::max(w, h) > tall) chars[char_count++] = c;
    }
    for (int i = 0; i < records; ++i)
        if (docseg_filter_candidate(table->records[i], f)) {
            candidates[candidate_count] = table->records[i];
            // Remembers which table record a candidate came from, because the selection answers
            // with candidate positions. If records 2 and 5 are the candidates, position 1 leads
            // back to record 5.
            index[candidate_count++] = i;
        }
    // Without characters or candidates there is nothing to compare, and the table stays as it is.
    if (char_count == 0 || candidate_count == 0) return done(0);
    int selected_count = 0;
    if (const int rc = pad_select_abnormal_regions(small, small_count, chars, char_count, candidates, candidate_count,
                                                   resolution, f, selected, &selected_count))
        return done(rc);
    for (int k = 0; k < selected_count; ++k) {
        // Positions outside the candidate list are skipped, as they would index past the mapping.
        if (selected[k] < 0 || selected[k] >= candidate_count) continue;
        RegionRecord* r = &table->records[index[selected[k]]];
        // The block becomes a figure in place, so the number and order of the records do not
        // change.
        r->kind = 2;
        docseg_filter_widen(r, window_width, window_height);
    }
    return done(0);
}
