// A test double of the OCR engine's four called exports: it records the
// arguments of the last text call and answers with the counts and the
// status the test sets.
#include "ocr/base/OcrRecords.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#define DOUBLE_API extern "C" __attribute__((visibility("default")))

struct DoubleState {
    uint32_t text_status = 0;
    OcrTextCounts counts{};
    uint32_t result_status = 0;
    // Observed.
    int inits = 0, ends = 0, results = 0;
    OcrBitImage image{};
    uint32_t mode = 0, category = 0;
    std::vector<uint8_t> bits;
    uint32_t capacities[4] = {};
    // Calls between a text call and its hand-over, and whether two overlapped.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
};
static DoubleState g_state;

DOUBLE_API DoubleState* double_state() { return &g_state; }

DOUBLE_API uint32_t yobl_ocr_init(const char*, const char*, const char*, const char*, const char*, const char*,
                                  const char*, const char*, const char*, const char*, uint32_t) {
    ++g_state.inits;
    return 0;
}
DOUBLE_API uint32_t yobl_ocr_end() {
    ++g_state.ends;
    return 0;
}
DOUBLE_API uint32_t yobl_ocr_text3_auto_orientation(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t,
                                                    int (*)(int, void*), OcrTextCounts* counts, const uint16_t*,
                                                    uint32_t) {
    if (g_state.inside.fetch_add(1) != 0) g_state.overlapped = true;
    std::this_thread::yield();
    g_state.image = image;
    g_state.mode = mode;
    g_state.category = category;
    const size_t n = (image.resolution_rowbytes >> 16) * static_cast<size_t>(image.rows);
    g_state.bits.assign(image.pixels, image.pixels + n);
    *counts = g_state.counts;
    return g_state.text_status;
}
DOUBLE_API uint32_t yobl_ocr_result(OcrResultSet* set) {
    ++g_state.results;
    if (g_state.inside.load() > 0) g_state.inside.fetch_sub(1);
    g_state.capacities[0] = set->block_count;
    g_state.capacities[1] = set->char_count;
    g_state.capacities[2] = set->line_count;
    g_state.capacities[3] = set->mark_count;
    if (set->chars && set->char_count) set->chars[0].candidates[0].code = 'A';
    return g_state.result_status;
}
