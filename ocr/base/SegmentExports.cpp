/*
 * Turns a region of a bit image into blocks, or into the characters of one line, and leaves the
 * result in the pending fields of GlobalData. The block path copies the window, erases exclusions,
 * labels connected components, hands them to a segmenter and converts the region records to page
 * coordinates. Its working buffers belong to a BlockWork, so an early return frees them, while the
 * result array passes to GlobalData. The line path runs the text export first and then reorders
 * and compacts its pending characters in place. The remaining exports forward or answer 0.
 */
#include "ocr/base/SegmentExports.h"

#include "ocr/Ryouiki/LayoutAnalysis.h"
#include "ocr/Ryouiki/PhotoAreas.h"
#include "ocr/Ryouiki/PhotoLabelCount.h"
#include "ocr/Ryouiki/RegionResults.h"
#include "ocr/Ryouiki/SegmentDrivers.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/Ryouiki/SegmentLines.h"
#include "ocr/Ryouiki/SegmentationVariant.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace segment_exports_detail {

// A code above 0xFFFF already carries its category in the upper half and passes unchanged, as does
// a negative rc, which becomes a large unsigned value. Only plain codes are merged with the
// category.
uint32_t FoldCode(int rc, uint32_t category) {
    uint32_t status = static_cast<uint32_t>(rc);
    if (status > 0xFFFF) return status;
    return merge_error_code(&status, category);
}

uint32_t ElapsedMs(std::chrono::steady_clock::time_point start) {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// The work of one block segmentation; everything is released on return.
struct BlockWork {
    uint8_t* copy = nullptr;
    LabelRect* labels = nullptr;
    int32_t* starts = nullptr;
    SegComponent* comps = nullptr;
    RegionTable table{};
    // The lines go first because region_results_free_lines still needs the table whose record
    // array is freed next.
    ~BlockWork() {
        region_results_free_lines(&table);
        OCR_FREE(table.records);
        OCR_FREE(comps);
        OCR_FREE(starts);
        OCR_FREE(labels);
        OCR_FREE(copy);
    }
};

// Block kinds of the result: 0 text, 1 table or figure; line records keep
// their own kinds.
uint16_t BlockKind(uint16_t region_kind) {
    return region_kind == kRegionFigure ? static_cast<uint16_t>(kRegionTable) : region_kind;
}

}  // namespace segment_exports_detail

uint32_t ocr_segment_blocks(OcrBitImage image, uint32_t mode_word, OcrTextCounts* counts, int text_block) {
    namespace d = segment_exports_detail;
    GlobalData* g = global_data_get();
    if (!g) return kOcrStatusNoMemory;
    const auto started = std::chrono::steady_clock::now();
    // The previous result is dropped before the arguments are checked, so a rejected call also
    // leaves nothing pending.
    free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_kind = kOcrPendingNone;
    const uint32_t mode = mode_word & 0xF;
    if (const uint32_t rc = check_layout_args(image, mode, counts)) return d::FoldCode(static_cast<int>(rc), kOcrCatArgs);
    std::memset(counts, 0, sizeof(*counts));

    const OcrImageWindow win = bitimage_window(image);
    const int resolution = static_cast<int16_t>(image.resolution_rowbytes & 0xFFFF);
    // The copy is packed at width / 8 bytes a row, while the source advances by win.row_bytes; the
    // two strides must not be mixed.
    const int row = win.width / 8, width = win.width, rows = win.rows;
    const int exclusions = static_cast<int16_t>(image.exclusion_count & 0xFFFF);
    const uint16_t x1 = static_cast<uint16_t>(image.region_start), x2 = static_cast<uint16_t>(image.region_end);
    d::BlockWork w;
    // The segmenters take rows of width / 8 bytes and may change the image:
    // the window is always worked on as a copy of its own.
    w.copy = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(row) * rows));
    if (!w.copy) return kOcrStatusNoMemory;
    for (int y = 0; y < rows; ++y)
        std::memcpy(w.copy + static_cast<size_t>(y) * row, win.first + static_cast<size_t>(y) * win.row_bytes, row);
    if (exclusions > 0 && image.exclusions)
        erase_rects_in_bitimage(image.region_start, image.region_end, image.exclusions, exclusions, w.copy, row);
    // The window starts on a byte boundary, so the region's edges are given as pixels inside its
    // first and last bytes. For x1 = 13 and x2 = 42 the window covers bytes 1 to 5, width is 40,
    // and the edges become 5 and 32 + 2 = 34.
    const LabelWindow lw{static_cast<uint16_t>(x1 & 7), 0, static_cast<uint16_t>(width - 8 + (x2 & 7)),
                         static_cast<uint16_t>(rows - 1)};
    uint16_t count = 0;
    bool labelled = false;
    if ((exclusions > 0 && image.exclusions) || resolution >= 400) {
        // A busy region (very many components): small ones are labelled
        // within the photo-aware bound, large ones get their photographs
        // painted black first.
        uint32_t components = 0;
        const int rc = pad_count_labels(w.copy, width, rows, row, &components);
        if (rc) return d::FoldCode(rc, kOcrCatArgs);
        // True from 37501 components on (37501 * 8 = 300008). The 64-bit product cannot wrap.
        if (static_cast<uint64_t>(components) * 8 > 300000) {
            // Holds while rows + width is at most 8191, since 8192 * 8 already exceeds 0xFFFF.
            if ((rows + width) * 8 < 0xFFFF) {
                count = 0xFFFF;
                int32_t groups = 0;
                const int lc = pad_get_need_label_num(&w.labels, &count, w.copy, width, rows, row, &groups, &w.starts,
                                                      &lw);
                if (lc == 8) return kOcrCatLayout | kOcrNothingFound;
                if (lc) return d::FoldCode(lc, kOcrCatArgs);
                // With the labels already in w.labels, the ordinary labelling below has to be
                // skipped. After pad_draw_black it still runs, and a code of 8 from that call is
                // not treated as a failure.
                labelled = true;
            } else if (const int dc = pad_draw_black(w.copy, width, rows, resolution); dc != 0 && dc != 8) {
                return d::FoldCode(dc, kOcrCatArgs);
            }
        }
    }
    if (!labelled) {
        const int lc = clabel_label_window(&w.labels, &count, w.copy, width, rows, row, nullptr, nullptr, &lw);
        if (lc == 8) return kOcrCatLayout | kOcrNothingFound;  // nothing drawn: no block
        if (lc) return d::FoldCode(lc, kOcrCatArgs);
    }
    // At least one element is requested, so a count of 0 cannot yield a null pointer that would be
    // taken for lack of memory.
    w.comps = static_cast<SegComponent*>(OCR_CALLOC(std::max<int>(count, 1), sizeof(SegComponent)));
    if (!w.comps) return kOcrStatusNoMemory;
    for (int i = 0; i < count; ++i)
        w.comps[i] = {w.labels[i].id, w.labels[i].x1, w.labels[i].y1, w.labels[i].x2, w.labels[i].y2, {0, 0}};

    int variant = static_cast<int>(mode);
    // Modes 4 and 5 both run as variant 2 and differ in the setting made here, 0 or 1, which has
    // to be in place before the segmenters run.
    if (mode == 4 || mode == 5) {
        segmentation_variant_set(static_cast<int>(mode) - 4);
        variant = 2;
    }
    int dominant = 0, rc = 0;
    // Text blocks come from a single call and skip the filter. The other path needs the filter,
    // which uses the dominant value the segmenter filled in.
    if (text_block) {
        rc = doc_segment_region(w.copy, width, rows, variant, &w.table, w.comps, count, resolution, nullptr, 0,
                                win.origin_x, win.origin_y, 1);
    } else {
        if (mode == 4 || mode == 5)
            rc = doc_segment_blocks_and_lines(w.copy, width, rows, variant, &w.table, w.comps, count, resolution,
                                              &dominant);
        else
            rc = doc_segmant_s_run(w.copy, width, rows, variant, &w.table, w.labels, count, resolution, &dominant);
        if (rc == 0) rc = doc_segment_filter_blocks(&w.table, w.comps, count, resolution, width, rows, dominant);
    }
    // Only the low half is compared, so 8 means nothing found whether or not a category is already
    // merged in, as in 0x40008.
    if ((rc & 0xFFFF) == 8) return kOcrCatLayout | kOcrNothingFound;
    if (rc) return d::FoldCode(rc, kOcrCatLayout);

    const int blocks = w.table.records ? w.table.count : 0;
    if (blocks == 0) return kOcrCatLayout | kOcrNothingFound;
    // BlockWork does not own this array. No return lies between here and the hand-over to
    // pending_results; one added there would have to free it.
    auto* out = static_cast<OcrBlockResult*>(OCR_CALLOC(blocks, sizeof(OcrBlockResult)));
    if (!out) return kOcrStatusNoMemory;
    for (int i = 0; i < blocks; ++i) {
        const RegionRecord& r = w.table.records[i];
        OcrBlockResult& b = out[i];
        b.kind = d::BlockKind(r.kind);
        // Records are relative to the window, so its origin is added: x1 = 5 in a window starting
        // at 8 becomes 13 on the page.
        b.box = rect_make(static_cast<uint16_t>(r.x1 + win.origin_x), static_cast<uint16_t>(r.y1 + win.origin_y),
                          static_cast<uint16_t>(r.x2 + win.origin_x), static_cast<uint16_t>(r.y2 + win.origin_y));
        b.attribute[0] = r.direction;
        b.attribute[1] = r.subkind;
    }
    g->pending_results.blocks = out;
    g->pending_results.block_count = static_cast<uint32_t>(blocks);
    // The block count sits in the upper half, so 3 blocks give 0x30000 and a mark count of 0.
    g->pending_counts.marks_blocks = static_cast<uint32_t>(blocks) << 16;
    *counts = g->pending_counts;
    g->pending_kind = kOcrPendingBlocks;
    trace_noop("doc_segment", d::ElapsedMs(started), 0);
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_segment(OcrBitImage image, uint32_t mode, OcrTextCounts* counts) {
    return ocr_segment_blocks(image, mode, counts, 0);
}

OCR_EXPORT uint32_t yobl_ocr_textblock(OcrBitImage image, uint32_t mode, OcrTextCounts* counts) {
    return ocr_segment_blocks(image, mode, counts, 1);
}

OCR_EXPORT uint32_t yobl_ocr_line3(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                   OcrProgressFn callback, OcrTextCounts* counts, const uint16_t* list,
                                   uint32_t list_count) {
    GlobalData* g = global_data_get();
    if (!g) return kOcrStatusNoMemory;
    if (const uint32_t rc = yobl_ocr_text3(image, mode, category, language, callback, counts, list, list_count))
        return rc;
    OcrResultSet& p = g->pending_results;
    // A text run stopped by its callback can succeed without a result. The test also keeps
    // char_count - 1 from wrapping.
    if (!p.chars || p.char_count == 0) return 0;
    const uint32_t body = p.char_count - 1;  // the end record stays last
    std::qsort(p.chars, body, sizeof(OcrCharResult), (mode & 0xFF) == 1 ? compare_char_y1 : compare_char_x1);
    uint32_t kept = 0;
    // Compacts in place: kept never passes i, so no unread record is overwritten.
    for (uint32_t i = 0; i < body; ++i)
        if (p.chars[i].box.x2 != 0) p.chars[kept++] = p.chars[i];
    // The end record moves up behind the last kept one. Of 10 records with 2 dropped, 7 stay and
    // char_count becomes 8; if all are dropped, the end record alone remains.
    p.chars[kept] = p.chars[body];
    p.char_count = kept + 1;
    // Only the low half, the character count, is replaced; the line count in the upper half stays.
    g->pending_counts.chars_lines = (g->pending_counts.chars_lines & 0xFFFF0000u) | ((kept + 1) & 0xFFFFu);
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_line(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                  OcrProgressFn callback, OcrTextCounts* counts) {
    return yobl_ocr_line3(image, mode, category, language, callback, counts, nullptr, 0);
}

OCR_EXPORT uint32_t yobl_ocr_layout_analysis(const ColorPageRecord* page, const LayoutOptions* options,
                                             DocumentStructure** result) {
    return ocr_layout_analysis(page, options, result);
}

OCR_EXPORT uint32_t yobl_ocr_extract_cc(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                        uintptr_t, uintptr_t) {
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_free_cc(uintptr_t, uintptr_t) { return 0; }
