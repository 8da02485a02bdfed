/*
 * Labels the components of a page region, runs the table and figure search on them and clips the
 * boxes found to the region. The window and its labels live in an OcrAreaLabels, whose destructor
 * frees them on every return. The export also hands the search a list for its working images,
 * which becomes a page copy at result->table. A cancelled run returns 0 too, so only *cancelled
 * tells it from a finished one.
 */
#include "ocr/base/TableFigureExport.h"

#include "ocr/Ryouiki/TableFigure.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/TableResult.h"

#include <chrono>
#include <cstring>

namespace table_figure_export_detail {

// A code above 0xFFFF already carries its category and passes unchanged; a smaller one is merged
// with the given category, as the labeller's 8 becomes 0x20008.
uint32_t FoldTf(int rc, uint32_t category) {
    uint32_t status = static_cast<uint32_t>(rc);
    if (status > 0xFFFF) return status;
    return merge_error_code(&status, category);
}

}  // namespace table_figure_export_detail

// pixels is not released here: it points into the caller's page or at copy.
OcrAreaLabels::~OcrAreaLabels() {
    OCR_FREE(bands);
    OCR_FREE(labels);
    OCR_FREE(copy);
}

int label_area(const OcrBitImage& image, OcrAreaLabels* out) {
    out->window = bitimage_window(image);
    const OcrImageWindow& win = out->window;
    const int page_rows = static_cast<int16_t>(image.rows & 0xFFFF);
    const int exclusions = static_cast<int16_t>(image.exclusion_count & 0xFFFF);
    const uint16_t x1 = static_cast<uint16_t>(image.region_start), x2 = static_cast<uint16_t>(image.region_end);
    out->pixels = win.first;
    if (exclusions > 0 && image.exclusions) {
        // The window's rows at the page's row length, the last one cut at
        // the image's end, with the exclusion boxes erased.
        const size_t end = static_cast<size_t>(win.row_bytes) * page_rows;
        const size_t from = static_cast<size_t>(win.first - image.pixels);
        const size_t want = static_cast<size_t>(win.row_bytes) * win.rows;
        // A window starting inside a row makes its last full-length row overrun the image. With 10
        // page rows of 20 bytes and a 10-row window from byte 3, want is 200 but 197 bytes are
        // copied; the rest stays zero from OCR_CALLOC.
        const size_t bytes = from + want > end ? end - from : want;
        out->copy = static_cast<uint8_t*>(OCR_CALLOC(want, 1));
        if (!out->copy) return -1;
        std::memcpy(out->copy, win.first, bytes);
        erase_rects_in_bitimage(image.region_start, image.region_end, image.exclusions, exclusions, out->copy,
                                win.row_bytes);
        out->pixels = out->copy;
    }
    // The window is whole bytes wide, so the region's exact columns are given apart. For x1 13, x2
    // 42 and a window 40 wide they run from 5 to 34 (40 - 8 + 2).
    const LabelWindow lw{static_cast<uint16_t>(x1 & 7), 0, static_cast<uint16_t>(win.width - 8 + (x2 & 7)),
                         static_cast<uint16_t>(win.rows - 1)};
    int32_t band_count = 0;
    return clabel_label_all(&out->labels, &out->count, out->pixels, win.width, win.rows, win.row_bytes, &band_count,
                            &out->bands, &lw);
}

uint32_t ocr_tablefigure_regions(OcrBitImage image, OcrCancelFn cancel, int limit, int* cancelled,
                                 OcrLayoutResult* result, void* table_list) {
    namespace d = table_figure_export_detail;
    if (cancelled) *cancelled = 0;
    const auto started = std::chrono::steady_clock::now();
    if (const uint32_t rc = check_image_args(image, result)) return d::FoldTf(static_cast<int>(rc), kOcrCatArgs);
    std::memset(result, 0, sizeof(*result));
    if (is_cancelled(cancel)) {
        if (cancelled) *cancelled = 1;
        return 0;
    }
    const int resolution = static_cast<int16_t>(image.resolution_rowbytes & 0xFFFF);
    OcrAreaLabels w;
    const int lc = label_area(image, &w);
    // Tested before the fold: as an unsigned value -1 is above 0xFFFF and would come out unchanged
    // as the status.
    if (lc == -1) return kOcrStatusNoMemory;
    // No component (nothing drawn) is the labelling's code 8 like its other
    // failures: 0x20008.
    if (lc) return d::FoldTf(lc, kOcrCatArgs);
    const OcrImageWindow& win = w.window;
    const uint8_t* pixels = w.pixels;
    const int32_t count = w.count;
    if (is_cancelled(cancel)) {
        if (cancelled) *cancelled = 1;
        return 0;
    }
    int stop = 0;
    // The width passed is the whole row in pixels, not win.width, because the rows of pixels lie
    // row_bytes apart even when the region is narrow.
    const int rc = doc_tablefigure_run(pixels, win.row_bytes * 8, win.rows, w.labels, count, resolution, win.origin_x,
                                       win.origin_y, result, table_list, cancel, limit, &stop);
    if (stop && cancelled) *cancelled = 1;
    if (rc) {
        free_segment_result(result);
        return d::FoldTf(rc, kOcrCatLayout);
    }
    clip_layout_result(result, image.region_start, image.region_end);
    trace_noop("ocr_tablefigure",
               static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()),
               0);
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_tablefigure(OcrBitImage image, OcrLayoutResult* result) {
    // The table extraction leaves its working images in the table list; the
    // tables found come back with the page copy they were pasted into.
    int cancelled = 0;
    TableResultList tables;
    table_result_init(&tables);
    uint32_t status = ocr_tablefigure_regions(image, nullptr, 50, &cancelled, result, &tables);
    if (status == 0 && tables.count > 0) {
        // The record gets its own pixel buffer, so the list can be freed below whether or not this
        // succeeds.
        result->table = kkcall_make_region_record(&tables, image);
        if (!result->table) {
            free_segment_result(result);
            status = kOcrCatArgs | kOcrNoMemory;
        }
    }
    table_result_free(&tables);
    return status;
}
