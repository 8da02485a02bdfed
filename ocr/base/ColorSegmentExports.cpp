/*
 * Turns a colour page into blocks and leaves them as the calling thread's pending result. The
 * first entry binarises a 24-bit page, scales the bitmap towards 400 dpi and has yobl_ocr_segment
 * fill the thread's results; it then copies those blocks out, divides the text ones into areas and
 * stores the list with boxes in page pixels. The second entry maps the regions of a full layout
 * analysis to blocks instead. Both end in ColorSegStore, which frees the previous result, so
 * blocks taken from that result must be copied before the call.
 */
#include "ocr/base/ColorSegmentExports.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/Ryouiki/LayoutAnalysis.h"
#include "ocr/Ryouiki/LayoutSupport.h"
#include "ocr/Ryouiki/TextAreaDivision.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/SegmentExports.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Bitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace color_segment_exports_detail {

constexpr uint32_t kColorSegNoMemory = kOcrCatArgs | kOcrNoMemory;  // 0x20001
// Bounds the divided areas before joining. With 990 collected, a block yielding 15 more is left
// out whole, and the blocks after it are not divided.
constexpr int kColorSegMaxAreas = 1000;
constexpr uint16_t kColorSegReverseKind = 6;

// Tracked blocks released on every path.
struct ColorSegWork {
    uint8_t* rows = nullptr;    // bottom-up page turned top-down
    uint8_t* bin = nullptr;     // the binarisation library's image
    uint8_t* scaled = nullptr;  // the page at the work scale
    // The bitmap belongs to the binarisation library, so it goes back through that library's own
    // release function and not through OCR_FREE.
    int (*release_bin)(uint8_t*) = nullptr;
    ~ColorSegWork() {
        if (bin && release_bin) release_bin(bin);
        OCR_FREE(scaled);
        OCR_FREE(rows);
    }
};

// The text areas of the text blocks, merged, then the other blocks as they
// came (all in work-scale coordinates). 0, or a status of the division.
uint32_t ColorSegDivide(const OcrBitImage& scaled, const std::vector<OcrBlockResult>& blocks,
                        std::vector<OcrBlockResult>* out) {
    std::vector<OcrBlockResult> text, other;
    for (const OcrBlockResult& b : blocks) (b.kind == 0 ? text : other).push_back(b);
    // A text block inside another text block is dropped (of two equal boxes
    // the first stays).
    const auto inside = [](const OcrBox& a, const OcrBox& b) {
        // The comparisons are inclusive, so two equal boxes each lie inside the other; the caller
        // has to break that tie.
        return a.x1 >= b.x1 && a.y1 >= b.y1 && a.x2 <= b.x2 && a.y2 <= b.y2;
    };
    std::vector<TextAreaRecord> areas;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dropped = false;
        for (size_t k = 0; k < text.size() && !dropped; ++k) {
            if (k == i || !inside(text[i].box, text[k].box)) continue;
            // With equal boxes at positions 0 and 2, position 0 stays because 2 < 0 is false, and
            // position 2 is dropped because 0 < 2. Without the order test both would go.
            const bool equal = inside(text[k].box, text[i].box);
            dropped = !equal || k < i;
        }
        if (dropped) continue;
        TextAreaRecord r{};
        // Counts kept areas only, so the index equals the record's position in the array given to
        // the division.
        r.index = static_cast<int32_t>(areas.size());
        r.dir = text[i].attribute[0];
        r.x0 = text[i].box.x1, r.y0 = text[i].box.y1, r.x1 = text[i].box.x2, r.y1 = text[i].box.y2;
        areas.push_back(r);
    }
    std::vector<TextAreaRecord> divided;
    std::vector<int32_t> sizes;
    for (size_t i = 0; i < areas.size(); ++i) {
        int n = 0;
        OcrBox* boxes = nullptr;
        int32_t* box_sizes = nullptr;
        // Each call gets the whole list of areas and the position of the one to divide. The boxes
        // and sizes it hands back are tracked blocks that this loop must free.
        const int rc = divide_textarea2(
            {scaled, areas.data(), static_cast<int>(areas.size()), static_cast<int>(i), &n, &boxes, &box_sizes});
        if (rc) return rc == 1 ? kColorSegNoMemory : static_cast<uint32_t>(rc);
        const bool room = divided.size() + static_cast<size_t>(n) <= kColorSegMaxAreas;
        for (int k = 0; room && k < n; ++k) {
            // Starting from a copy of the source area keeps its direction; only the index and the
            // corners change.
            TextAreaRecord r = areas[i];
            r.index = static_cast<int32_t>(divided.size());
            r.x0 = boxes[k].x1, r.y0 = boxes[k].y1, r.x1 = boxes[k].x2, r.y1 = boxes[k].y2;
            divided.push_back(r);
            // Stays parallel to divided: the join step reads entry k of both arrays as one area.
            sizes.push_back(box_sizes[k]);
        }
        // Freed before the room test leaves the loop, so the block that did not fit does not leak
        // its arrays.
        OCR_FREE(boxes);
        OCR_FREE(box_sizes);
        if (!room) break;
    }
    TextAreaRecord* joined = nullptr;
    TextAreaRecord* merged = nullptr;
    int32_t* joined_sizes = nullptr;
    int32_t* merged_sizes = nullptr;
    int joined_count = 0, merged_count = 0;
    int rc = 0;
    // Without divided areas both steps are skipped, the counts stay 0, and the output holds just
    // the blocks that are not text.
    if (!divided.empty()) {
        rc = divide_textarea2_join_lines(divided.data(), static_cast<int>(divided.size()), sizes.data(), &joined,
                                         &joined_count, &joined_sizes);
        if (rc == 0)
            rc = divide_textarea2_merge_overlaps(joined, joined_count, joined_sizes, &merged, &merged_count,
                                                 &merged_sizes);
    }
    for (int i = 0; rc == 0 && i < merged_count; ++i) {
        OcrBlockResult b{};
        b.kind = 0;
        b.box = {merged[i].x0, merged[i].y0, merged[i].x1, merged[i].y1};
        b.attribute[0] = merged[i].dir;
        out->push_back(b);
    }
    // The arrays are freed before rc is looked at, so a failed merge still releases what the join
    // produced.
    OCR_FREE(joined);
    OCR_FREE(joined_sizes);
    OCR_FREE(merged);
    OCR_FREE(merged_sizes);
    if (rc) return rc == 1 ? kColorSegNoMemory : static_cast<uint32_t>(rc);
    out->insert(out->end(), other.begin(), other.end());
    return 0;
}

// Replaces the thread's result with the blocks; 0 or 0x20001.
uint32_t ColorSegStore(GlobalData* g, const std::vector<OcrBlockResult>& blocks, int32_t kind, OcrTextCounts* counts) {
    // The old result goes first, so a failure below leaves the thread with no pending result. The
    // blocks passed in must therefore not point into it.
    free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_kind = kOcrPendingNone;
    // The count is reported in the upper 16 bits of a word, which holds at most 65535.
    if (blocks.size() > 0xFFFF) return kColorSegNoMemory;
    if (!blocks.empty()) {
        auto* out = static_cast<OcrBlockResult*>(OCR_CALLOC(blocks.size(), sizeof(OcrBlockResult)));
        if (!out) return kColorSegNoMemory;
        std::memcpy(out, blocks.data(), blocks.size() * sizeof(OcrBlockResult));
        g->pending_results.blocks = out;
        g->pending_results.block_count = static_cast<uint32_t>(blocks.size());
    }
    // Three blocks give 0x30000. An empty list is also a success: the count is 0, no array is
    // allocated and the kind is still set.
    g->pending_counts.marks_blocks = static_cast<uint32_t>(blocks.size()) << 16;
    g->pending_kind = kind;
    if (counts) *counts = g->pending_counts;
    return 0;
}

// Does the work of the first export. An early return leaves the buffers to ColorSegWork and any
// result already pending to the caller, which clears it on a nonzero status.
uint32_t ColorSegRun(GlobalData* g, DocumentImage* page, uint32_t mode, OcrTextCounts* counts) {
    plat::BITMAPINFOHEADER header;
    std::memcpy(&header, page->dib, sizeof(header));
    if (header.biSize < sizeof(header) || header.biWidth <= 0 || header.biHeight == 0 || header.biCompression != 0 ||
        header.biBitCount != 24 || page->resolution <= 0)
        return kOcrCatLayout | kOcrNothingFound;
    const int width = header.biWidth;
    const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // Rows of a 24-bit DIB are padded to 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    // The pixels follow the header and any colour table, which has 4 bytes per entry and may be
    // present even at 24 bits.
    const uint8_t* bits = static_cast<const uint8_t*>(page->dib) + header.biSize + header.biClrUsed * 4u;
    ColorSegWork w;
    // The binarisation reads rows top-down under a positive height: a
    // top-down page is read in place under a copy of its header (the
    // caller's DIB stays as it is), a bottom-up one is turned over.
    if (header.biHeight > 0) {
        w.rows = static_cast<uint8_t*>(OCR_MALLOC(stride * height));
        if (!w.rows) return kOcrCatLayout | kOcrNoMemory;
        for (int y = 0; y < height; ++y)
            std::memcpy(w.rows + static_cast<size_t>(y) * stride, bits + static_cast<size_t>(height - 1 - y) * stride,
                        stride);
        bits = w.rows;
    }
    header.biHeight = height;

    using NiblackFn = int (*)(const void*, const uint8_t*, int, float, float, float, int, uint8_t**, int*, int, int,
                              int, int);
    const auto niblack = reinterpret_cast<NiblackFn>(binarizer_binding.niblack_noise_remove_fast);
    w.release_bin = reinterpret_cast<int (*)(uint8_t*)>(binarizer_binding.free_bin_img);
    // Both entries are required before the call, since an image that could not be released again
    // would leak.
    if (!niblack || !w.release_bin) return kOcrCatArgs | kOcrCompanionMissing;
    int bin_stride = 0;
    // The last four arguments are the inclusive corners of the whole page.
    const int brc = niblack(&header, bits, 7, -0.1f, 8.0f, 8.0f, 6, &w.bin, &bin_stride, 0, 0, width - 1, height - 1);
    if (brc == 3) return kOcrNotSupported;
    // A success code without an image is treated as running out of memory.
    if (brc || !w.bin) return kOcrNoMemory;
    // The turned copy is not needed after binarising, so it goes before the scaled bitmap is
    // allocated. The null keeps the destructor from freeing it again.
    OCR_FREE(w.rows);
    w.rows = nullptr;

    // A 200 dpi page gets scale 2 and a 600 dpi page about 0.67. At 100 dpi the quotient is 4,
    // which is over 3, so the scale falls back to 2 and not to 3.
    float scale = 400.0f / static_cast<float>(page->resolution);
    if (scale > 3.0f) scale = 2.0f;
    const int sw = static_cast<int>(scale * static_cast<float>(width));
    const int sh = static_cast<int>(scale * static_cast<float>(height));
    // One-bit rows are padded to 32 bits: 1000 pixels take 32 words, or 128 bytes.
    const int srow = (sw + 31) / 32 * 4;
    // The image words hold 16-bit row bytes and rows.
    if (sw <= 0 || sh <= 0 || srow > 0x7FFF || sh > 0x7FFF) return kOcrCatLayout | kOcrNothingFound;
    w.scaled = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(srow) * sh));
    if (!w.scaled) return kColorSegNoMemory;
    if (scale_bitimage(w.bin, width, height, 1, scale, w.scaled, sw, sh, 1)) return kColorSegNoMemory;
    w.release_bin(w.bin);
    w.bin = nullptr;

    // Pairs are packed low half first: resolution with row bytes, then the right and bottom edges.
    // These edges are inclusive, hence sw - 1 and sh - 1.
    const OcrBitImage image{static_cast<uint32_t>(page->resolution & 0xFFFF) | static_cast<uint32_t>(srow) << 16,
                            static_cast<uint32_t>(sh),
                            w.scaled,
                            0,
                            static_cast<uint32_t>(sw - 1) | static_cast<uint32_t>(sh - 1) << 16,
                            nullptr,
                            0};
    OcrTextCounts found{};
    if (const uint32_t rc = yobl_ocr_segment(image, mode, &found)) return rc;
    const OcrResultSet& p = g->pending_results;
    // A copy is needed because ColorSegStore frees the pending array these blocks come from.
    std::vector<OcrBlockResult> blocks(p.blocks, p.blocks + p.block_count);
    std::vector<OcrBlockResult> areas;
    if (const uint32_t rc = ColorSegDivide(image, blocks, &areas)) return rc;
    for (OcrBlockResult& b : areas) {
        // Back to page pixels, with the fraction cut off: at scale 2, an x of 201 becomes 100.
        b.box = {static_cast<uint16_t>(b.box.x1 / scale), static_cast<uint16_t>(b.box.y1 / scale),
                 static_cast<uint16_t>(b.box.x2 / scale), static_cast<uint16_t>(b.box.y2 / scale)};
        // The stored result has blocks only, so links kept from the segmentation would refer to
        // entries that are gone.
        b.char_link = b.line_link = b.mark_link = 0;
    }
    return ColorSegStore(g, areas, kOcrPendingBlocks, counts);
}

}  // namespace color_segment_exports_detail

OCR_EXPORT uint32_t yobl_ocr_segment_color(DocumentImage* page, uint32_t layoutMode, OcrTextCounts* counts) {
    namespace d = color_segment_exports_detail;
    GlobalData* g = global_data_get();
    if (!g) return kOcrStatusNoMemory;
    if (!page || !page->dib) return kOcrCatLayout | kOcrNothingFound;
    uint32_t status = 0;
    // The vectors may throw when memory runs out; catching it here turns that into a status and
    // keeps the exception inside the export.
    try {
        status = d::ColorSegRun(g, page, layoutMode, counts);
    } catch (const std::bad_alloc&) {
        status = d::kColorSegNoMemory;
    }
    // When the division fails, the segmentation's own blocks are still pending, in scaled
    // coordinates, and must not be taken for page results.
    if (status) {
        // Nothing of a failed run is left to fetch.
        free_result_buffers(&g->pending_results, &g->pending_counts);
        g->pending_kind = kOcrPendingNone;
    }
    return status;
}

// The second parameter is unnamed and has no effect on the outcome.
OCR_EXPORT uint32_t yobl_ocr_segment_color2(const DocumentImage* page, uint32_t, OcrTextCounts* counts) {
    namespace d = color_segment_exports_detail;
    GlobalData* g = global_data_get();
    if (!g) return kOcrStatusNoMemory;
    if (!page || !page->dib) return kOcrCatArgs | kOcrNullArgument;
    ColorPageRecord record{};
    record.dib = static_cast<const uint8_t*>(page->dib);
    record.resolution = page->resolution;
    // Corners are packed as x | y << 16: the point (10, 20) becomes 0x0014000A.
    record.region_start = static_cast<uint32_t>(page->region[0]) | static_cast<uint32_t>(page->region[1]) << 16;
    record.region_end = static_cast<uint32_t>(page->region[2]) | static_cast<uint32_t>(page->region[3]) << 16;
    record.boxes = page->exclusions;
    record.box_count = static_cast<uint16_t>(page->exclusion_count);
    // The analysis takes mode 4 only; the rest of its options stays clear.
    LayoutOptions options{};
    options.mode = 4;
    DocumentStructure* doc = nullptr;
    if (const uint32_t rc = ocr_layout_analysis(&record, &options, &doc)) return rc;
    plat::BITMAPINFOHEADER header;
    std::memcpy(&header, page->dib, sizeof(header));
    const bool bilevel = header.biBitCount == 1;
    uint32_t status = 0;
    try {
        std::vector<OcrBlockResult> blocks;
        for (uint32_t i = 0; i < doc->block_count; ++i) {
            const DocBlock* r = doc->blocks[i];
            // Empty slots are skipped, so the result may hold fewer blocks than block_count.
            if (!r) continue;
            OcrBlockResult b{};
            b.kind = static_cast<uint16_t>(r->kind);
            // Reverse print of a 1-bit page: white text with no colour link.
            if (bilevel && !r->text_color.color && r->text_color.measured.red == 0xFF && r->kind == kDocBlockText)
                b.kind = d::kColorSegReverseKind;
            b.box = r->box;
            b.attribute[0] = r->direction;
            blocks.push_back(b);
        }
        status = d::ColorSegStore(g, blocks, kOcrPendingText, counts);
    } catch (const std::bad_alloc&) {
        status = d::kColorSegNoMemory;
    }
    // Reached after success and after bad_alloc alike. The blocks were copied by value, so none of
    // them refers to the structure when it goes.
    free_document_structure(doc, nullptr);
    return status;
}
