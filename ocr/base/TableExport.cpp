#include "ocr/base/TableExport.h"

#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/TableExtraction.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kNoFirstPart = 0x20000000;
constexpr uint32_t kNoSecondPart = 0x10000000;

struct WorkRelease {
    void operator()(RecognitionWork* w) const { global_data_free_work(w); }
};

struct CopyRelease {
    void operator()(uint8_t* copy) const { OCR_FREE(copy); }
};

uint32_t Fold(uint32_t code, uint32_t category) { return merge_error_code(&code, category); }

uint32_t ListCount(const uint16_t* list) {
    uint32_t n = 0;
    while (list && list[n] != 0 && n < 0xFFFF) ++n;
    return n;
}

}  // namespace

bool table_working_page(const OcrBitImage& image, OcrBitImage* page, uint8_t** copy) {
    *page = image;
    *copy = nullptr;
    const int exclusions = static_cast<int16_t>(image.exclusion_count & 0xFFFF);
    if (exclusions <= 0 || !image.exclusions) return true;
    const size_t rowBytes = image.resolution_rowbytes >> 16;
    const size_t rows = static_cast<size_t>(std::max<int>(static_cast<int16_t>(image.rows & 0xFFFF), 0));
    auto* pixels = static_cast<uint8_t*>(OCR_MALLOC(rowBytes * rows));
    if (!pixels) return false;
    std::memcpy(pixels, image.pixels, rowBytes * rows);
    page->pixels = pixels;
    page->exclusions = nullptr;
    page->exclusion_count = 0;
    const OcrImageWindow window = bitimage_window(*page);
    erase_rects_in_bitimage(image.region_start, image.region_end, image.exclusions, exclusions, window.first,
                            window.row_bytes);
    *copy = pixels;
    return true;
}

OCR_EXPORT uint32_t yobl_ocr_table(OcrBitImage image, uint32_t mode, uint32_t category, const uint16_t* list,
                                   OcrProgressFn callback, OcrTextCounts* counts) {
    // 1. The thread's state, its previous result released; the arguments.
    std::unique_ptr<RecognitionWork, WorkRelease> work(global_data_create_work());
    if (!work) return kOcrStatusNoMemory;
    GlobalData* g = work->global;
    if (g->pending_kind != kOcrPendingNone) free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_kind = kOcrPendingNone;
    if (const uint32_t code = check_text_args(image, static_cast<uint8_t>(mode & 0xF), category, 0,
                                              reinterpret_cast<const void*>(callback), counts, list, ListCount(list)))
        return Fold(code, kOcrCatArgs);
    // 2. The classifier parts the category word asks for.
    const bool first = !(category & kNoFirstPart), second = !(category & kNoSecondPart);
    const DictionarySet& dict = engine_dictionary_set();
    const bool hasChars = dict.code_list && dict.code_count > 0;
    if ((first && (!hasChars || !dict.reduction_loaded)) || (second && !dict.reduction_loaded))
        return kOcrCatArgs | kOcrDictionaryMissing;
    // 3. Exclusion boxes erased in a copy of the page.
    OcrBitImage page{};
    uint8_t* copied = nullptr;
    if (!table_working_page(image, &page, &copied)) return kOcrStatusNoMemory;
    const std::unique_ptr<uint8_t, CopyRelease> copy(copied);
    // 4. The table's window, its end clamped to the page.
    OcrBitImage clamped = page;
    const int rowBytes = static_cast<int>(image.resolution_rowbytes >> 16);
    const int rows = static_cast<int16_t>(image.rows & 0xFFFF);
    const int x2 = std::min<int>(image.region_end & 0xFFFF, rowBytes * 8 - 1);
    const int y2 = std::min<int>(image.region_end >> 16, rows - 1);
    clamped.region_end = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
    const OcrImageWindow window = bitimage_window(clamped);
    // 5. The cells, under the table lock.
    TableCellRecord cells{};
    global_lock_table();
    const int extracted = kkcall_extract_table(window.first, window.width, window.rows, window.row_bytes, &cells);
    global_unlock_table();
    if (extracted != 0) {
        free_table_cells(&cells);
        return Fold(static_cast<uint32_t>(extracted), kOcrCatTable);
    }
    // Recognising the cells' text is not in this build: an extracted table
    // still ends here, with no result.
    free_table_cells(&cells);
    return kOcrCatTable | kOcrNotSupported;
}
