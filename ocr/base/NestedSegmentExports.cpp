/*
 * Splits a page region into text blocks and tables by repeated passes, for two result forms that
 * share the clipping and area helpers. An area is classified for tables and figures first, then
 * its text blocks are sought outside what was classified, and the table cells become the areas of
 * the next pass. Results collect in two lists where the same index means the same area, and are
 * merged once after the last pass. Runs on given characters also carry a placed flag per character
 * and regroup the leftovers before that merge.
 */
#include "ocr/base/NestedSegmentExports.h"

#include "ocr/Ryouiki/BoxOverlap.h"
#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/SegmentExports.h"
#include "ocr/base/TableFigureExport.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/Segment4Result.h"
#include "ocr/kkcall/TableFigure4.h"
#include "ocr/kkcall/TableSet.h"
#include "ocr/Ryouiki/RegroupChars.h"
#include "ocr/base/TableResult.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace nested_segment_exports_detail {

constexpr uint32_t kNestNoMemory = kOcrCatArgs | kOcrNoMemory;  // 0x20001
// Pixels taken off each side of the starting region; cells of later passes keep their own boxes.
constexpr int kNestMargin = 10;
// Marks a block that stands for a whole area which was not divided into text blocks.
constexpr uint8_t kNestAreaTextByte = 2;
constexpr uint32_t kEmfMaxChars = 60000;

// Codes above 0xFFFF already carry a category in their high bits and pass unchanged, so 0x20001
// stays 0x20001; a bare code such as 1 gets the given category. Callers here pass failures, not 0.
uint32_t NestFold(uint32_t rc, uint32_t category) {
    if (rc > 0xFFFF) return rc;
    return merge_error_code(&rc, category);
}

// One area of a level: its box and the exclusion boxes inside it.
struct NestArea {
    OcrBox box;
    // Owned copies, because the cell they came from belongs to a result record. Images made by
    // NestAreaImage point into this vector, so it must not change while such an image is in use.
    std::vector<OcrBox> exclusions;
};

// The table/figure and text-block results of every area segmented so far,
// one pair per area; released when the export returns.
// The working images the table extraction leaves for the tables found.
struct NestCollected {
    std::vector<OcrLayoutResult> tables;
    std::vector<OcrLayoutResult> texts;
    // Shared by all areas of a run, since the region record is made from the whole list after the
    // merge.
    TableResultList table_images{};
    // Runs on success, failure, cancellation and a thrown bad_alloc alike, which is why NestRun
    // can return from the middle of a pass without releasing anything itself.
    ~NestCollected() {
        for (OcrLayoutResult& r : tables) free_segment_result(&r);
        for (OcrLayoutResult& r : texts) free_segment_result(&r);
        table_result_free(&table_images);
    }
};

// Corners are inclusive: a box ending at x 10 overlaps an area starting at x 10, but not one
// starting at x 11.
bool NestOverlaps(const OcrBox& b, const OcrBox& area) {
    return b.x1 <= area.x2 && b.x2 >= area.x1 && b.y1 <= area.y2 && b.y2 >= area.y1;
}

// Appends the boxes that overlap the area, clipped to it.
void NestClipInto(const OcrBox* boxes, int count, const OcrBox& area, std::vector<OcrBox>* out) {
    // A null list or a count of zero or less adds nothing, so callers need not test for either.
    for (int i = 0; boxes && i < count; ++i) {
        const OcrBox& b = boxes[i];
        if (!NestOverlaps(b, area)) continue;
        // For example, a box (5,5)-(30,30) in an area (10,10)-(20,20) becomes (10,10)-(20,20). The
        // overlap test above keeps the clipped corners in order for boxes whose own corners are.
        out->push_back({std::max(b.x1, area.x1), std::max(b.y1, area.y1), std::min(b.x2, area.x2),
                        std::min(b.y2, area.y2)});
    }
}

// Works on a copy of the image descriptor, leaving the caller's region and exclusions alone. The
// result borrows the storage of `boxes`, which must outlive it.
OcrBitImage NestAreaImage(OcrBitImage image, const OcrBox& area, const std::vector<OcrBox>& boxes) {
    // Corners are packed with x in the low and y in the high 16 bits: (10,20) becomes 0x0014000A.
    image.region_start = static_cast<uint32_t>(area.x1) | static_cast<uint32_t>(area.y1) << 16;
    image.region_end = static_cast<uint32_t>(area.x2) | static_cast<uint32_t>(area.y2) << 16;
    image.exclusions = boxes.empty() ? nullptr : boxes.data();
    image.exclusion_count = static_cast<uint32_t>(boxes.size());
    return image;
}

// The text-block result of one area: the area itself as one text block, or
// the text blocks of the block-level driver outside the area's figures,
// non-table blocks and exclusion boxes. 0 (also when no block is found), or
// the driver's status.
uint32_t NestTextBlocks(const OcrBitImage& image, const NestArea& area, const OcrLayoutResult& tf, uint32_t mode,
                        int text_block, OcrLayoutResult* out) {
    *out = OcrLayoutResult{};
    if (!text_block) {
        out->blocks = static_cast<LayoutBlock*>(OCR_CALLOC(1, sizeof(LayoutBlock)));
        if (!out->blocks) return kNestNoMemory;
        out->blocks[0].kind = 0;
        out->blocks[0].box = area.box;
        out->blocks[0].kind_byte = kNestAreaTextByte;
        out->block_count = 1;
        return 0;
    }
    // Figures of a kind other than 0 and blocks of kind 1 are not added, so text inside them is
    // still looked for.
    std::vector<OcrBox> boxes;
    for (int i = 0; tf.figures && i < tf.figure_count; ++i)
        if (tf.figures[i].figure_kind == 0) NestClipInto(&tf.figures[i].box, 1, area.box, &boxes);
    for (int i = 0; tf.blocks && i < tf.block_count; ++i)
        if (tf.blocks[i].kind != 1) NestClipInto(&tf.blocks[i].box, 1, area.box, &boxes);
    NestClipInto(area.exclusions.data(), static_cast<int>(area.exclusions.size()), area.box, &boxes);
    // Exclusion counts are read back as signed 16-bit numbers, as NestRun does; 0x8000 boxes would
    // read as -32768 and the exclusions would be ignored.
    if (boxes.size() > 0x7FFF) return kOcrCatArgs | kOcrOutOfRange;
    OcrTextCounts counts{};
    const uint32_t rc = ocr_segment_blocks(NestAreaImage(image, area.box, boxes), mode, &counts, 1);
    // The category sits in the high bits, so the low 16 are compared. An area without text is no
    // failure and leaves `out` empty.
    if ((rc & 0xFFFF) == kOcrNothingFound) return 0;
    if (rc) return rc;
    GlobalData* g = global_data_get();
    OcrResultSet& p = g->pending_results;
    // Kept instead of returned at once, so that the thread's pending buffers are released below
    // even when the copy cannot be allocated.
    uint32_t status = 0;
    if (p.blocks && p.block_count) {
        // The blocks are copied because the pending buffers are released before returning, while
        // `out` lives until the merge.
        out->blocks = static_cast<LayoutBlock*>(OCR_CALLOC(p.block_count, sizeof(LayoutBlock)));
        if (!out->blocks) {
            status = kNestNoMemory;
        } else {
            for (uint32_t i = 0; i < p.block_count; ++i) {
                LayoutBlock& b = out->blocks[i];
                b.kind = p.blocks[i].kind;
                b.box = p.blocks[i].box;
                b.kind_byte = p.blocks[i].attribute[0];
                b.second_byte = p.blocks[i].attribute[1];
            }
            out->block_count = static_cast<uint16_t>(p.block_count);
        }
    }
    // The blocks were only borrowed: no block result is left for the thread.
    free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_kind = kOcrPendingNone;
    return status;
}

// Goes through the areas level by level. A nonzero status may leave `result` partly filled, and
// bad_alloc from the vectors passes through; yobl_ocr_segment3 deals with both.
uint32_t NestRun(const OcrBitImage& image, uint32_t mode, int32_t depth, int32_t text_block, OcrCancelFn cancel,
                 int32_t limit, OcrLayoutResult* result) {
    const OcrBox region{static_cast<uint16_t>(image.region_start), static_cast<uint16_t>(image.region_start >> 16),
                        static_cast<uint16_t>(image.region_end), static_cast<uint16_t>(image.region_end >> 16)};
    NestArea first{region, {}};
    // The margin is taken off only when at least two pixels remain each way: a width of 22 (0 to
    // 21) shrinks to 10 to 11, while a width of 21 keeps its full box, as does the height then.
    if (region.x2 - region.x1 + 1 > 2 * kNestMargin + 1 && region.y2 - region.y1 + 1 > 2 * kNestMargin + 1)
        first.box = {static_cast<uint16_t>(region.x1 + kNestMargin), static_cast<uint16_t>(region.y1 + kNestMargin),
                     static_cast<uint16_t>(region.x2 - kNestMargin), static_cast<uint16_t>(region.y2 - kNestMargin)};
    // The count is taken as a signed 16-bit number, so a low word above 0x7FFF turns negative and
    // adds no exclusions.
    NestClipInto(image.exclusions, static_cast<int16_t>(image.exclusion_count & 0xFFFF), first.box, &first.exclusions);
    std::vector<NestArea> level;
    level.push_back(std::move(first));
    NestCollected got;
    // A depth of zero or less sets no limit, and the loop then ends when a level yields no cells.
    // Depth 1 segments the starting area alone, depth 2 also the cells of its tables.
    for (int32_t lv = 0; depth <= 0 || lv < depth;) {
        std::vector<NestArea> next;
        for (NestArea& a : level) {
            // A cancelled run returns 0 and drops what was collected; `result` stays as the caller
            // zeroed it.
            if (is_cancelled(cancel)) return 0;
            std::vector<OcrBox> own;
            // Content boxes taken from a cell may reach beyond it, so they are cut to the area
            // before they go into an image. For the starting area, already clipped, nothing
            // changes.
            NestClipInto(a.exclusions.data(), static_cast<int>(a.exclusions.size()), a.box, &own);
            a.exclusions.swap(own);
            if (a.exclusions.size() > 0x7FFF) return kOcrCatArgs | kOcrOutOfRange;
            // Room is made before the calls below produce owned arrays: a push_back that had to
            // grow the vector could throw and leave those arrays without an owner.
            got.tables.reserve(got.tables.size() + 1);
            got.texts.reserve(got.texts.size() + 1);
            OcrLayoutResult tf{};
            int cancelled = 0;
            uint32_t rc = ocr_tablefigure_regions(NestAreaImage(image, a.box, a.exclusions), cancel, limit, &cancelled,
                                                  &tf, &got.table_images);
            // Stored before the status is examined, so that a partial result is released with the
            // rest. `tf` stays usable as a view of the same arrays until the run ends.
            got.tables.push_back(tf);
            // Finding no table or figure is normal; the area still goes on to the text step.
            if (rc && (rc & 0xFFFF) != kOcrNothingFound) return rc;
            if (cancelled) return 0;
            OcrLayoutResult tb{};
            rc = NestTextBlocks(image, a, tf, mode, text_block, &tb);
            // Also stored when the step found nothing, which keeps both lists the same length for
            // the merge.
            got.texts.push_back(tb);
            if (rc) return rc;
            for (int i = 0; tf.cells && i < tf.cell_count; ++i) {
                const LayoutCell& c = tf.cells[i];
                // Cells whose low 16 bits of `word8` are all ones are not taken as areas.
                if ((c.word8 & 0xFFFF) == 0xFFFF) continue;
                // A cell that is the area itself was segmented already; taking
                // it again would never end without a depth.
                if (c.box.x1 == a.box.x1 && c.box.y1 == a.box.y1 && c.box.x2 == a.box.x2 && c.box.y2 == a.box.y2)
                    continue;
                NestArea n{c.box, {}};
                // The cell's content boxes become exclusions of the area made from it, so the next
                // level does not segment them again.
                if (c.boxes && c.box_count) n.exclusions.assign(c.boxes, c.boxes + c.box_count);
                next.push_back(std::move(n));
            }
        }
        if (next.empty()) break;
        // The areas just handled move into `next` and are dropped with it at the end of the turn.
        level.swap(next);
        if (depth > 0) ++lv;
    }
    // Returns zero on failure, the reverse of segment4_merge_pairs below. Both lists have one
    // entry per area here, as a failing step has already returned.
    if (!merge_layout_results(result, got.tables.data(), got.texts.data(), static_cast<int>(got.tables.size())))
        return kNestNoMemory;
    // With no table images `table` stays null, which is not an error. The original image is
    // passed, not an area's narrowed view.
    if (got.table_images.count > 0) {
        result->table = kkcall_make_region_record(&got.table_images, image);
        if (!result->table) return kNestNoMemory;
    }
    return 0;
}

// True for codes 0 to 12, among them the line end 10 and the list terminator 0x0C, and for 0xFFFD
// to 0xFFFF.
bool EmfStructural(uint16_t code) { return code <= 12 || code >= 0xFFFD; }

// ---- The nested segmentation of the cell analysis (segment4).

constexpr uint32_t kS4Layout = 0x40000;

OcrBox BoxOf(const Segment4Block& b) { return {b.x1, b.y1, b.x2, b.y2}; }

// The per-area results of a run: text blocks and classification, one pair
// per area; what the merge has not taken is released with the run.
struct S4Pairs {
    std::vector<Segment4Result> texts, classes;
    TableResultList patches{};
    // Chooses how the destructor releases the text results: completely before the merge, and just
    // their arrays once the merged result has taken over what the blocks hold.
    bool merged = false;
    ~S4Pairs() {
        for (Segment4Result& r : texts) {
            if (merged) segment4_free_result_arrays(&r);
            else free_segment4_result(&r);
        }
        for (Segment4Result& r : classes) segment4_free_result_arrays(&r);
        table_result_free(&patches);
    }
};

// The characters of the metafile-style run and their placed flags.
struct S4Chars {
    const OcrCharResult* chars = nullptr;
    uint32_t count = 0;
    uint32_t mode = 0;
    // One entry per character, 1 once it is placed; null when there are no characters. The array
    // belongs to segment4_emf_run, and `chars` to the caller.
    uint32_t* flags = nullptr;
};

// Classifies one area: its window (exclusions erased in a copy), labelled,
// through the fourth generation's table and figure classification.
uint32_t segment4_classify_item(const OcrBitImage& image, const NestArea& area, TableResultList* patches,
                                Segment4Result* out) {
    *out = Segment4Result{};
    const OcrBitImage im = NestAreaImage(image, area.box, area.exclusions);
    if (const uint32_t rc = check_image_args(im, out)) return NestFold(rc, kOcrCatArgs);
    OcrAreaLabels labels;
    const int lc = label_area(im, &labels);
    // -1 is the labelling's own out-of-memory answer and has no category to fold, so it is turned
    // into a status separately.
    if (lc == -1) return kOcrStatusNoMemory;
    if (lc) return NestFold(static_cast<uint32_t>(lc), kOcrCatArgs);
    const OcrImageWindow& win = labels.window;
    int cancelled = 0;
    // The width passed is that of whole rows, 8 pixels a byte, so it can exceed the area's width
    // by the padding bits. The window's origin goes along because the area need not start at the
    // page's corner.
    const int rc = tablefigure4_run(labels.pixels, win.row_bytes * 8, win.rows, labels.labels, labels.count,
                                    image.resolution_rowbytes, win.origin_x, win.origin_y, out, patches, nullptr, 50,
                                    &cancelled);
    if (rc) {
        // Segment4Passes continues with this record when the code says nothing was found, so no
        // partial arrays may stay in it.
        free_segment4_result(out);
        return NestFold(static_cast<uint32_t>(rc), kS4Layout);
    }
    return 0;
}

// The text blocks of one area as segment4 blocks: the area itself (text
// flag clear), the blocks of the block-level driver, or (metafile style)
// the blocks of the caller's characters, outside the areas to avoid.
uint32_t segment4_text_blocks(const OcrBitImage& image, const NestArea& area, const Segment4Result& cls, uint32_t mode,
                              int text_flag, S4Chars* emf, Segment4Result* out) {
    *out = Segment4Result{};
    if (!text_flag) {
        // The zeroed allocation leaves `word` at 0, the value RegroupIntoBlocks requires of a
        // block that may receive characters.
        out->blocks = static_cast<Segment4Block*>(OCR_CALLOC(1, sizeof(Segment4Block)));
        if (!out->blocks) return kNestNoMemory;
        Segment4Block& b = out->blocks[0];
        b.x1 = area.box.x1, b.y1 = area.box.y1, b.x2 = area.box.x2, b.y2 = area.box.y2;
        b.dir = kNestAreaTextByte;
        out->block_count = 1;
        return 0;
    }
    // Runs on the image avoid frames of kind 0 and blocks whose `word` is not 1. Runs on
    // characters ignore the frames but avoid every classified block, table blocks included, as
    // cell text is handled when the cells become areas.
    std::vector<OcrBox> boxes;
    if (!emf)
        for (int i = 0; cls.frames && i < cls.frame_count; ++i)
            if (cls.frames[i].kind == 0) NestClipInto(&cls.frames[i].box, 1, area.box, &boxes);
    for (int i = 0; cls.blocks && i < cls.block_count; ++i)
        if (emf || cls.blocks[i].word != 1) {
            const OcrBox b = BoxOf(cls.blocks[i]);
            NestClipInto(&b, 1, area.box, &boxes);
        }
    NestClipInto(area.exclusions.data(), static_cast<int>(area.exclusions.size()), area.box, &boxes);
    if (boxes.size() > 0x7FFF) return kOcrCatArgs | kOcrOutOfRange;
    const OcrBitImage im = NestAreaImage(image, area.box, boxes);
    if (emf) {
        // The flags are shared by all passes: characters placed in an earlier area are skipped
        // here, and those placed now are marked.
        const uint32_t rc = yobl_ocr_textblock_emf(im, emf->chars, emf->count, emf->mode, emf->flags, out);
        if ((rc & 0xFFFF) == kOcrNothingFound) return 0;
        return rc;
    }
    OcrTextCounts counts{};
    const uint32_t rc = ocr_segment_blocks(im, mode, &counts, 1);
    if ((rc & 0xFFFF) == kOcrNothingFound) return 0;
    if (rc) return rc;
    GlobalData* g = global_data_get();
    OcrResultSet& p = g->pending_results;
    // As in NestTextBlocks, a failed allocation must still reach the release of the pending
    // buffers.
    uint32_t status = 0;
    if (p.blocks && p.block_count) {
        out->blocks = static_cast<Segment4Block*>(OCR_CALLOC(p.block_count, sizeof(Segment4Block)));
        if (!out->blocks) {
            status = kNestNoMemory;
        } else {
            for (uint32_t i = 0; i < p.block_count; ++i) {
                Segment4Block& b = out->blocks[i];
                b.word = p.blocks[i].kind;
                b.x1 = p.blocks[i].box.x1, b.y1 = p.blocks[i].box.y1;
                b.x2 = p.blocks[i].box.x2, b.y2 = p.blocks[i].box.y2;
                b.dir = p.blocks[i].attribute[0];
                b.spare = p.blocks[i].attribute[1];
            }
            out->block_count = static_cast<int16_t>(p.block_count);
        }
    }
    // The blocks were only borrowed: no block result is left for the thread.
    free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_kind = kOcrPendingNone;
    return status;
}

// The characters no pass placed, regrouped into the text lines of the found
// text blocks: each goes to the smallest text block holding its centre (so a
// cell's block wins over its table's area) and that block's lines are built
// again from its characters and the new ones. Characters outside the region
// or inside the caller's exclusion boxes are left out. Those of the region
// that no found block holds (text in the content boxes of table cells, which
// the cell passes leave out) are not dropped: their indices go to *homeless.
// 0; 1 out of memory; the grouping's code.
int RegroupIntoBlocks(const S4Chars& emf, const OcrBox& region, const OcrBox* exclusions, int exclusion_count,
                      std::vector<Segment4Result>& texts, std::vector<uint32_t>* homeless) {
    // The ASCII space and the double-byte Shift_JIS space. Skipped ones are neither placed nor
    // reported as homeless.
    const auto is_space = [](uint16_t code) { return code == 0x20 || code == 0x8140; };
    const auto area = [](const Segment4Block& b) {
        // Widths and heights reach 65536 with inclusive corners, and their product would overflow
        // 32 bits.
        return static_cast<int64_t>(b.x2 - b.x1 + 1) * static_cast<int64_t>(b.y2 - b.y1 + 1);
    };
    // The pointers lead into the block arrays of `texts`, so those arrays must not be moved or
    // released until the loops below are done.
    std::vector<std::pair<Segment4Block*, uint32_t>> placed;  // block, character
    for (uint32_t i = 0; i < emf.count; ++i) {
        const OcrCharResult& c = emf.chars[i];
        // Characters flagged by textblock_emf are already in some block; adding them again would
        // duplicate them in the output.
        if ((emf.flags && emf.flags[i] == 1) || is_space(c.candidates[0].code)) continue;
        if (!center_within_span(region, c.box)) continue;
        bool excluded = false;
        for (int k = 0; k < exclusion_count && !excluded; ++k) excluded = center_within_span(exclusions[k], c.box);
        if (excluded) continue;
        Segment4Block* best = nullptr;
        for (Segment4Result& t : texts)
            for (int b = 0; t.blocks && b < t.block_count; ++b) {
                Segment4Block& k = t.blocks[b];
                if (k.word != 0 || !center_within_span(BoxOf(k), c.box)) continue;
                // For a centre inside both a 200 x 100 block (20000) and a 50 x 20 block (1000),
                // the smaller wins. Equal areas keep the block met first.
                if (!best || area(k) < area(*best)) best = &k;
            }
        if (best) placed.emplace_back(best, i);
        else homeless->push_back(i);
    }
    // Brings characters of the same block together so that its lines are rebuilt once; the stable
    // sort keeps their input order within the block. std::less is used because a plain < on
    // pointers into different arrays has no specified result.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return std::less<const Segment4Block*>{}(a.first, b.first); });
    for (size_t i = 0; i < placed.size();) {
        Segment4Block& block = *placed[i].first;
        std::vector<OcrCharResult> chars;
        // The block's list ends at code 0x0C. Line ends and spaces are left behind, since the
        // regrouping forms new lines from the character boxes.
        for (const OcrCharResult* c = block.chars; c && c->candidates[0].code != 0x0C; ++c) {
            const uint16_t code = c->candidates[0].code;
            if (code != 10 && code != 11 && !is_space(code)) chars.push_back(*c);
        }
        size_t j = i;
        for (; j < placed.size() && placed[j].first == &block; ++j) chars.push_back(emf.chars[placed[j].second]);
        Segment4Result lines{};
        // On failure the block still has its old list, which is released with the run's results.
        if (const int rc = segline_regroup_chars_to_lines(chars.data(), static_cast<int>(chars.size()), nullptr, &lines))
            return rc;
        // The lines of every group, one after the other, between line ends.
        size_t total = 1;
        for (int b = 0; b < lines.block_count; ++b)
            for (const OcrCharResult* c = lines.blocks[b].chars; c && c->candidates[0].code != 0x0C; ++c) ++total;
        // One record per character, one line end between neighbouring groups and one terminator:
        // groups of 5 and 3 characters need 5 + 1 + 3 + 1 = 10 records.
        total += static_cast<size_t>(std::max(0, lines.block_count - 1));
        auto* records = static_cast<OcrCharResult*>(OCR_CALLOC(total, sizeof(OcrCharResult)));
        if (!records) {
            segment4_free_blocks(lines.blocks, lines.block_count);
            return 1;
        }
        size_t n = 0;
        for (int b = 0; b < lines.block_count; ++b) {
            // The separator goes before each group but the first, matching the count above. Its
            // other fields stay zero from the allocation.
            if (b > 0) records[n++].candidates[0].code = 10;
            for (const OcrCharResult* c = lines.blocks[b].chars; c && c->candidates[0].code != 0x0C; ++c)
                records[n++] = *c;
        }
        records[n].candidates[0].code = 0x0C;
        records[n].confidence = 1;
        segment4_free_blocks(lines.blocks, lines.block_count);
        // The old list is released only now that its replacement is complete; `chars` held copies
        // of its records, not pointers to them.
        OCR_FREE(block.chars);
        block.chars = records;
        for (size_t k = i; k < j; ++k)
            if (emf.flags) emf.flags[placed[k].second] = 1;
        i = j;
    }
    return 0;
}

// Runs the passes for both the image form (`emf` null) and the character form. A nonzero status
// can come with a filled `result`, when the merge succeeded but the table image did not.
uint32_t Segment4Passes(const OcrBitImage& image, uint32_t mode, int32_t limit, int32_t text_flag, int margin,
                        S4Chars* emf, Segment4Result* result) {
    const OcrBox region{static_cast<uint16_t>(image.region_start), static_cast<uint16_t>(image.region_start >> 16),
                        static_cast<uint16_t>(image.region_end), static_cast<uint16_t>(image.region_end >> 16)};
    NestArea first{region, {}};
    const int m = margin;
    // Same rule as in NestRun, with the margin given: for 10, a side must be at least 22 pixels.
    if (2 * m + 1 < region.x2 - region.x1 + 1 && 2 * m + 1 < region.y2 - region.y1 + 1)
        first.box = {static_cast<uint16_t>(region.x1 + m), static_cast<uint16_t>(region.y1 + m),
                     static_cast<uint16_t>(region.x2 - m), static_cast<uint16_t>(region.y2 - m)};
    NestClipInto(image.exclusions, static_cast<int16_t>(image.exclusion_count & 0xFFFF), first.box, &first.exclusions);
    // Copied out because `first` is moved into the list, while the regrouping after the passes
    // still needs this box.
    const OcrBox first_box = first.box;
    std::vector<NestArea> current;
    current.push_back(std::move(first));
    S4Pairs pairs;
    // A limit below 1 lets the passes run until no smaller cell is left; otherwise `pass` counts
    // the finished ones.
    for (int32_t pass = 0; limit < 1 || pass < limit;) {
        std::vector<NestArea> next;
        for (NestArea& a : current) {
            clip_rects_to_window(static_cast<uint32_t>(a.box.x1) | static_cast<uint32_t>(a.box.y1) << 16,
                                 static_cast<uint32_t>(a.box.x2) | static_cast<uint32_t>(a.box.y2) << 16,
                                 a.exclusions.data(), static_cast<int>(a.exclusions.size()));
            if (a.exclusions.size() > 0x7FFF) return kOcrCatArgs | kOcrOutOfRange;
            // As in NestRun, room is made first so that storing an owned result cannot throw.
            pairs.texts.reserve(pairs.texts.size() + 1);
            pairs.classes.reserve(pairs.classes.size() + 1);
            Segment4Result cls{};
            uint32_t rc = segment4_classify_item(image, a, &pairs.patches, &cls);
            // On a real failure `cls` is not stored, as segment4_classify_item has already
            // released it. When nothing was found the area still gets its text step.
            if ((rc & 0xFFFF) != 0 && (rc & 0xFFFF) != kOcrNothingFound) return rc;
            pairs.classes.push_back(cls);
            Segment4Result tb{};
            rc = segment4_text_blocks(image, a, cls, mode, text_flag, emf, &tb);
            // Stored before the status test, so that the destructor also releases what a failing
            // step left behind.
            pairs.texts.push_back(tb);
            if (rc && (rc & 0xFFFF) != kOcrNothingFound) return rc;
            // The cells of the tables are the next pass's areas, their
            // content boxes the areas to leave out.
            for (int i = 0; cls.cells && i < cls.cell_count; ++i) {
                const LinkedCell& c = cls.cells[i];
                if (c.row == -1) continue;
                // Only a cell smaller than its area is examined again: one that
                // is the area (or reaches out of it) would never let the
                // passes end without a limit.
                const OcrBox& b = c.box;
                const bool inside = b.x1 >= a.box.x1 && b.y1 >= a.box.y1 && b.x2 <= a.box.x2 && b.y2 <= a.box.y2;
                // In an area (10,10)-(100,100), a cell (10,10)-(100,50) is examined next, while
                // (10,10)-(100,100) and (5,10)-(50,50) are passed over.
                if (!inside || (b.x1 == a.box.x1 && b.y1 == a.box.y1 && b.x2 == a.box.x2 && b.y2 == a.box.y2)) continue;
                NestArea n{c.box, {}};
                if (c.boxes && c.box_count > 0) n.exclusions.assign(c.boxes, c.boxes + c.box_count);
                next.push_back(std::move(n));
            }
        }
        if (next.empty()) break;
        current.swap(next);
        if (limit >= 1) ++pass;
    }
    // Waits until all passes are over, because a cell's block can win over its table's area only
    // once it exists. With `text_flag` clear no pass has placed any character, and this step puts
    // them into the whole-area blocks.
    if (emf) {
        std::vector<uint32_t> homeless;
        const int excluded = image.exclusions ? static_cast<int16_t>(image.exclusion_count & 0xFFFF) : 0;
        int rc = RegroupIntoBlocks(*emf, first_box, image.exclusions, excluded, pairs.texts, &homeless);
        if (rc) return NestFold(static_cast<uint32_t>(rc), kOcrCatArgs);
        if (!homeless.empty()) {
            // The region's characters in no found block: blocks of their own.
            std::vector<OcrCharResult> rest_chars;
            rest_chars.reserve(homeless.size());
            for (const uint32_t i : homeless) rest_chars.push_back(emf->chars[i]);
            // The lists must take one more pair without growing, so that the arrays of `rest` are
            // not lost to a throw.
            pairs.texts.reserve(pairs.texts.size() + 1);
            pairs.classes.reserve(pairs.classes.size() + 1);
            Segment4Result rest{};
            rc = segline_regroup_chars_to_lines(rest_chars.data(), static_cast<int>(rest_chars.size()), nullptr, &rest);
            if (rc) return NestFold(static_cast<uint32_t>(rc), kOcrCatArgs);
            if (rest.block_count > 0) {
                pairs.texts.push_back(rest);
                // An empty classification as partner, since the merge walks both lists with the
                // count of `texts`.
                pairs.classes.push_back(Segment4Result{});
            } else {
                free_segment4_result(&rest);
            }
            for (const uint32_t i : homeless)
                if (emf->flags) emf->flags[i] = 1;
        }
    }
    // Nonzero means failure here.
    if (segment4_merge_pairs(pairs.texts.data(), pairs.classes.data(), static_cast<int>(pairs.texts.size()), result))
        return kNestNoMemory;
    // Must directly follow the merge: if the table image below failed with this still false, the
    // destructor would release contents that the merged result holds.
    pairs.merged = true;
    if (pairs.patches.count > 0) {
        result->table_image = kkcall_make_region_record(&pairs.patches, image);
        if (!result->table_image) return kNestNoMemory;
    }
    return 0;
}

}  // namespace nested_segment_exports_detail

// The argument check sees just the low 4 bits of `mode`, while the run gets all of it. `result` is
// cleared after the check; on failure it is released again, so a nonzero status leaves nothing to
// free.
OCR_EXPORT uint32_t yobl_ocr_segment3(OcrBitImage image, uint32_t mode, int32_t depth, int32_t text_block,
                                      OcrCancelFn cancel, int32_t limit, OcrLayoutResult* result) {
    namespace d = nested_segment_exports_detail;
    if (const uint32_t rc = check_layout_args(image, mode & 0xF, result)) return d::NestFold(rc, kOcrCatArgs);
    std::memset(result, 0, sizeof(*result));
    uint32_t status = 0;
    // The vectors of the run can throw; the exception is turned into a status here and does not
    // leave the exported function.
    try {
        status = d::NestRun(image, mode, depth, text_block, cancel, limit, result);
    } catch (const std::bad_alloc&) {
        status = d::kNestNoMemory;
    }
    if (status) free_segment_result(result);
    return status;
}

// The same run without a cancel callback, with 50 as the limit and the mode cut to its low byte.
OCR_EXPORT uint32_t yobl_ocr_segment2(OcrBitImage image, uint32_t mode, int32_t depth, int32_t text_block,
                                      OcrLayoutResult* result) {
    return yobl_ocr_segment3(image, mode & 0xFF, depth, text_block, nullptr, 50, result);
}

// Returns 0 or a status. When blocks were merged but the table image ran out of memory, the status
// is 0x20001 and the blocks stay in `result`, so the caller must free it even then.
uint32_t segment4_run(OcrBitImage image, uint32_t mode, int32_t limit, int32_t text_flag, Segment4Result* result,
                      int32_t margin) {
    namespace d = nested_segment_exports_detail;
    if (const uint32_t rc = check_image_args(image, result)) return d::NestFold(rc, kOcrCatArgs);
    *result = Segment4Result{};
    uint32_t status = 0;
    try {
        status = d::Segment4Passes(image, mode, limit, text_flag, margin, nullptr, result);
    } catch (const std::bad_alloc&) {
        status = d::kNestNoMemory;
    }
    // A table image that cannot be made leaves the merged result with the caller.
    if (status && !(status == d::kNestNoMemory && result->block_count && !result->table_image))
        free_segment4_result(result);
    return status;
}

// The character form of segment4_run, with the same rule about a merged result kept on failure.
// The placed flags live for this one run and are not shown to the caller.
uint32_t segment4_emf_run(OcrBitImage image, const OcrCharResult* chars, uint32_t count, uint32_t mode, int32_t limit,
                          int32_t text_flag, Segment4Result* result) {
    namespace d = nested_segment_exports_detail;
    if (const uint32_t rc = check_image_args(image, result)) return d::NestFold(rc, kOcrCatArgs);
    *result = Segment4Result{};
    // A null list is accepted with a count of 0; the run then has no characters to place.
    if (count > 0 && !chars) return kOcrCatArgs | kOcrNullArgument;
    d::S4Chars emf{chars, count, mode, nullptr};
    if (count > 0) {
        // Zeroed, which means not placed yet.
        emf.flags = static_cast<uint32_t*>(OCR_CALLOC(count, sizeof(uint32_t)));
        if (!emf.flags) return d::kNestNoMemory;
    }
    uint32_t status = 0;
    try {
        status = d::Segment4Passes(image, mode, limit, text_flag, d::kNestMargin, &emf, result);
    } catch (const std::bad_alloc&) {
        status = d::kNestNoMemory;
    }
    // Reached on all outcomes of the run, since bad_alloc is caught above.
    OCR_FREE(emf.flags);
    if (status && !(status == d::kNestNoMemory && result->block_count && !result->table_image))
        free_segment4_result(result);
    return status;
}

OCR_EXPORT uint32_t yobl_ocr_segment4(OcrBitImage image, uint32_t mode, int32_t depth, int32_t text_block,
                                      Segment4Result* result) {
    return segment4_run(image, mode, depth, text_block, result, 10);
}

// The words are, in order, the character list, its count, the mode, the pass limit and the text
// flag; the sixth is ignored.
OCR_EXPORT uint32_t yobl_ocr_segment4_emf(OcrBitImage image, uintptr_t w0, uintptr_t w1, uintptr_t w2, uintptr_t w3,
                                          uintptr_t w4, uintptr_t, Segment4Result* result) {
    return segment4_emf_run(image, reinterpret_cast<const OcrCharResult*>(w0), static_cast<uint32_t>(w1),
                            static_cast<uint32_t>(w2), static_cast<int32_t>(w3), static_cast<int32_t>(w4), result);
}

OCR_EXPORT uint32_t yobl_ocr_free_segment4_emf_result(Segment4Result* result) {
    free_segment4_result(result);
    return 0;
}

// Builds text blocks from those given characters whose centres lie in the region and outside the
// exclusions. `flags` may be null; otherwise it carries over from call to call, which is how the
// passes avoid placing a character twice.
OCR_EXPORT uint32_t yobl_ocr_textblock_emf(OcrBitImage image, const OcrCharResult* chars, uint32_t count,
                                           uint32_t mode, uint32_t* flags, Segment4Result* result) {
    namespace d = nested_segment_exports_detail;
    if (result) *result = Segment4Result{};
    // Comes before the image and argument checks, so an empty list succeeds with an empty result
    // whatever else is passed.
    if (count == 0) return 0;
    // Segment4Passes does not treat this code as nothing found, so a longer list ends a whole
    // nested run that looks for text blocks.
    if (count > d::kEmfMaxChars) return kOcrCatArgs | kOcrNotSupported;
    if (const uint32_t rc = check_image_args(image, result)) return d::NestFold(rc, kOcrCatArgs);
    if (!chars) return kOcrCatArgs | kOcrNullArgument;
    if ((mode & 0xFF) != 4) return kOcrCatArgs | kOcrNotSupported;
    const OcrBox region{static_cast<uint16_t>(image.region_start), static_cast<uint16_t>(image.region_start >> 16),
                        static_cast<uint16_t>(image.region_end), static_cast<uint16_t>(image.region_end >> 16)};
    const int exclusions = image.exclusions ? static_cast<int16_t>(image.exclusion_count & 0xFFFF) : 0;
    // Sized for the case that every character is taken, which the limit above keeps bounded.
    auto* selected = static_cast<OcrCharResult*>(OCR_MALLOC(sizeof(OcrCharResult) * count));
    if (!selected) return kOcrStatusNoMemory;
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const OcrCharResult& c = chars[i];
        const OcrBox& b = c.box;
        // A character placed already (by an earlier area) is not placed again.
        if (flags && flags[i] == 1) continue;
        // These can never be placed, so they are flagged as done; otherwise later areas and the
        // final regrouping would pick them up again.
        if (d::EmfStructural(c.candidates[0].code) || b.x2 < b.x1 || b.y2 < b.y1) {
            if (flags) flags[i] = 1;
            continue;
        }
        bool take = center_within_span(region, b);
        for (int e = 0; take && e < exclusions; ++e) take = center_outside_span(image.exclusions[e], b);
        // Left unflagged on purpose: a cell of a later pass or RegroupIntoBlocks can still place
        // it.
        if (!take) continue;
        selected[n++] = c;
        if (flags) flags[i] = 1;
    }
    uint32_t status = 0;
    // With no character selected the answer is 0 and the cleared result.
    if (n > 0) {
        std::vector<ObstacleRect> obstacles;
        try {
            for (int e = 0; e < exclusions; ++e)
                obstacles.push_back({image.exclusions[e].x1, image.exclusions[e].y1, image.exclusions[e].x2,
                                     image.exclusions[e].y2});
        } catch (const std::bad_alloc&) {
            // `selected` is a plain allocation without an owner, so the exception is handled here
            // rather than passed on.
            OCR_FREE(selected);
            return kOcrStatusNoMemory;
        }
        // Borrows the storage of `obstacles`, which therefore stays in scope until the blocks are
        // built.
        const ClipRegion clip{region.x1, region.y1, region.x2, region.y2, obstacles.data(),
                              static_cast<int16_t>(obstacles.size())};
        const OcrImageWindow win = bitimage_window(image);
        const int rc = textblock_emf_build(win.first, region.x2 - region.x1 + 1, region.y2 - region.y1 + 1, selected,
                                           static_cast<int>(n), 2, result, &clip);
        if (rc) {
            status = d::NestFold(static_cast<uint32_t>(rc), kOcrCatArgs);
        } else {
            for (int b = 0; b < result->block_count; ++b) {
                uint8_t& dir = result->blocks[b].dir;
                // Renumbers 1 to 0 and 2 to 1 and leaves other values alone. Both tests look at
                // the old value, so a 2 ends as 1 and does not go on to 0.
                dir = dir == 1 ? 0 : dir == 2 ? 1 : dir;
            }
        }
    }
    OCR_FREE(selected);
    return status;
}
