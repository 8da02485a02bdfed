#include "ocr/base/ResultSearch.h"

#include "ocr/kkcall/Segment4Result.h"

#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"

#include <cstring>

OCR_EXPORT uint32_t yobl_ocr_result_search(OcrResultSet* set, OcrSearchRequest* request) {
    GlobalData* g = global_data_get();
    if (!g) return kOcrStatusNoMemory;
    if (const uint32_t r = take_pending_result(set)) return r;
    if (!request || !request->buffer || !request->length || !g->search_text || !g->search_text_length) return 0;
    const uint16_t capacity = request->length;
    // The text's own length when it is shorter: a text the language model
    // did not write (its buffer still zero) hands over nothing, not zero
    // bytes of the buffer's capacity.
    const auto length = static_cast<uint16_t>(strnlen(g->search_text, g->search_text_length));
    size_t copied = 0;
    if (length < capacity) {
        copied = length;
    } else {
        // Cut after the last whole line that fits with its terminator.
        int i = capacity - 1;
        if (g->search_text[i] == '\n') --i;
        for (; i > 0; --i)
            if (g->search_text[i] == '\n') {
                copied = static_cast<size_t>(i) + 1;
                break;
            }
    }
    std::memcpy(request->buffer, g->search_text, copied);
    request->buffer[copied] = '\0';
    request->length = static_cast<uint16_t>(copied);
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_get_searchword_size() {
    GlobalData* g = global_data_get();
    if (!g || !g->search_text || !g->search_text_length) return 0;
    const size_t n = strnlen(g->search_text, g->search_text_length);
    return static_cast<uint32_t>(n < g->search_text_length ? n : g->search_text_length);
}

OCR_EXPORT uint32_t yobl_ocr_free_segment_result(OcrLayoutResult* result) {
    free_segment_result(result);
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_free_segment4_result(Segment4Result* result) { return segment4_release(result); }
