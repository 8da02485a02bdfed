/*
 * Reads a figure's text by cutting its text part into a temporary bitmap and passing that to the
 * text export. The thread's pending result is the channel: it is emptied first, filled by the text
 * export, and its boxes are then moved from the cut's coordinates back to the page's. The bitmap
 * is owned here and is released on every path after the cut.
 */
#include "ocr/base/FigureExport.h"

#include "ocr/Color/FigureTextImage.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>

namespace figure_export_detail {

constexpr double kFigureMinElongation = 2.2;
constexpr int32_t kFigureMinTextMeasure = 250;
constexpr int kFigureHighResolution = 200;

void FigureMoveBox(OcrBox& b, int dx, int dy) {
    // An all-zero box is left alone, so that an unset box does not gain a position from the shift.
    if (!b.x1 && !b.y1 && !b.x2 && !b.y2) return;
    b.x1 = static_cast<uint16_t>(b.x1 + dx), b.x2 = static_cast<uint16_t>(b.x2 + dx);
    b.y1 = static_cast<uint16_t>(b.y1 + dy), b.y2 = static_cast<uint16_t>(b.y2 + dy);
}

}  // namespace figure_export_detail

uint32_t figure_text_recognize(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                    OcrProgressFn callback, OcrTextCounts* counts, int32_t skip_shape) {
    namespace d = figure_export_detail;
    GlobalData* g = global_data_get();
    if (!g) return kOcrStatusNoMemory;
    // Emptied before the arguments are checked, so a refused call leaves no older result behind.
    free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_kind = kOcrPendingNone;
    if (uint32_t rc = check_text_args(image, static_cast<uint8_t>(mode & 0xF), category, language,
                                      reinterpret_cast<const void*>(callback), counts, nullptr, 0))
        return merge_error_code(&rc, kOcrCatArgs);
    const int x1 = image.region_start & 0xFFFF, y1 = image.region_start >> 16;
    const int x2 = image.region_end & 0xFFFF, y2 = image.region_end >> 16;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // Either orientation counts: 220 by 100 gives 2.2 and passes, 200 by 100 gives 2.0 and is
    // refused.
    if (!skip_shape && static_cast<double>(std::max(w, h)) / std::min(w, h) < d::kFigureMinElongation)
        return kOcrCatArgs | kOcrBadRegion;
    const int fx1 = x1 ? x1 : 1, fy1 = y1 ? y1 : 1;
    const int resolution = static_cast<int16_t>(image.resolution_rowbytes & 0xFFFF);
    const int width = static_cast<int16_t>(image.resolution_rowbytes >> 16) * 8;
    const int page_rows = static_cast<int16_t>(image.rows & 0xFFFF);
    uint8_t* text = nullptr;
    int32_t measure = 0;
    figure_texture_reset();
    const int rc = resolution > d::kFigureHighResolution
                       ? figure_text_image_hires(image.pixels, width, page_rows, fx1, fy1, x2, y2, &text, resolution,
                                                 &measure)
                       : figure_text_image(image.pixels, width, page_rows, fx1, fy1, x2, y2, &text, resolution,
                                           &measure);
    // Released before the outcome is looked at, so a failed cut frees the texture memory too.
    figure_texture_free();
    if (rc || !text) {
        OCR_FREE(text);
        return kOcrCatArgs | kOcrBadRegion;
    }
    // Too little text counts as success; the results emptied above stay empty.
    if (measure < d::kFigureMinTextMeasure) {
        OCR_FREE(text);
        return 0;
    }
    // The cut starts at the byte holding fx1, and its rows are padded to 4 bytes: fx1 = 10 and x2
    // = 100 span bytes 1 to 12, giving 12 row bytes.
    const int row_bytes = ((x2 / 8 - fx1 / 8 + 4) / 4) * 4;
    const int rows = y2 - fy1 + 1;
    const OcrBitImage cut{static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16,
                          static_cast<uint32_t>(rows),
                          text,
                          0,
                          static_cast<uint32_t>(x2 - fx1) | static_cast<uint32_t>(rows - 1) << 16,
                          nullptr,
                          0};
    // A cut taller than the region is wide is read with 1 in the mode's low byte, any other with
    // 0; the caller's low byte is dropped.
    const uint32_t line = w < rows ? 1u : 0u;
    const uint32_t status = yobl_ocr_text(cut, (mode & ~0xFFu) | line, category, language, callback, counts);
    OCR_FREE(text);
    if (status) return status;
    OcrResultSet& p = g->pending_results;
    for (uint32_t i = 0; p.chars && i < p.char_count; ++i) {
        // Column 0 of the cut is the page column of a byte boundary, hence fx1 rounded down to a
        // multiple of 8: for fx1 = 10 the shift is 8.
        d::FigureMoveBox(p.chars[i].box, fx1 & ~7, fy1);
        d::FigureMoveBox(p.chars[i].second_box, fx1 & ~7, fy1);
    }
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_figure(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                    OcrProgressFn callback, OcrTextCounts* counts, int32_t skip_shape) {
    return figure_text_recognize(image, mode, category, language, callback, counts, skip_shape);
}
