/*
 * Keeps one settings object for the whole process, which the exported setters overwrite in place
 * and other code reads through Settings(); TableMain only forwards to TableMain1.
 */
#include "ocr/tableocr/LibrarySettings.h"

#include "ocr/tableocr/FirstGeneration.h"

namespace tableocr {

LibrarySettings& Settings() {
    // Built on the first call, so a setter may come before any other use; the last two zeros are
    // workers and labelLimit.
    static LibrarySettings settings{{5, -1, 10, 12, 20, 100, 8, 10, 10}, 0, 0};
    return settings;
}

}  // namespace tableocr

void SetTableExtractParam(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7,
                          int32_t p8, int32_t p9) {
    const int32_t values[9] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
    // Stored without range checks: p1 goes to extract[0], which ExtractParam(1) reads.
    for (int i = 0; i < 9; ++i) tableocr::Settings().extract[i] = values[i];
}

int32_t SetTableEnableThread(int32_t n) {
    int32_t& workers = tableocr::Settings().workers;
    // Out-of-range requests are clamped and the stored value returned: -3 gives 0, 12 gives 8.
    if (n < 0) return workers = 0;
    if (n > 8) return workers = 8;
    // One worker asked for means two in the stages; the caller is told 1.
    if (n == 1) {
        workers = 2;
        return 1;
    }
    return workers = n;
}

// Negatives become 0; there is no upper clamp.
int32_t SetTableMaxLabel(int32_t n) { return tableocr::Settings().labelLimit = n < 0 ? 0 : n; }

int32_t TableMain(const uint8_t* firstGenPage, uint8_t* page, int32_t width, int32_t height, int32_t firstGenWidth,
                  int32_t resolution, HyouResultSet* result, int32_t firstGenFlag, const void* colourHeader,
                  const void* colourPixels, const void* second, int32_t secondA, int32_t secondB, int32_t secondC,
                  int32_t mode) {
    return TableMain1(firstGenPage, page, width, height, firstGenWidth, resolution, result, firstGenFlag, colourHeader,
                      colourPixels, second, secondA, secondB, secondC, mode, 0);
}
