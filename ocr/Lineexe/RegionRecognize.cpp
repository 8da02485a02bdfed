/*
 * Runs the engine's text request on one region, sizes the character array from the counts it
 * returns, then has the pending result written into that array; a plain check of bitmap headers
 * stands beside it.
 */
#include "ocr/Lineexe/RegionRecognize.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/base/ResultHandover.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Bitmap.h"

#include <cstring>

int recog_execute_line(const OcrBitImage& region, OcrResultSet* result) {
    std::memset(result, 0, sizeof(*result));
    OcrTextCounts counts{};
    if (run_text_request(text_request_args(region, 2, 0x1FFFF, 0, nullptr, &counts, nullptr, 0)) != 0) return 0;
    const uint16_t n = OcrCountChars(counts);
    result->char_count = n;
    result->chars = static_cast<OcrCharResult*>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(OcrCharResult)));
    // A null array counts as failure only when characters were counted; with n at 0 the handover
    // still runs.
    if (!result->chars && n) {
        result->char_count = 0;
        return 0;
    }
    if (take_pending_result(result) == 0) return 1;
    OCR_FREE(result->chars);
    result->chars = nullptr;
    result->char_count = 0;
    return 0;
}

bool dib_is_valid(const void* header) {
    if (!header) return false;
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(header);
    return h->biSize >= 40 && h->biCompression == 0 && h->biHeight != 0 && h->biWidth > 0;
}
