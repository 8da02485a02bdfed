// The first-generation fallback of the ruled-line driver: the first
// generation finds the tables of the region and their lines become the two
// ruled-line lists of the second generation.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/FirstGeneration.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenDriver.h"

#include <algorithm>

namespace {
constexpr const char* kOldKeisenUnit = "SrcTableMain2/OldKeisen/ExtractOldKeisen";
}

int ExtractOldKeisen(const uint8_t* firstGenPage, uint8_t* page, int width, int height, int firstGenWidth,
                     int resolution, int firstGenFlag, const void* colourHeader, const void* colourPixels,
                     const void* second, int secondA, int secondB, int secondC, int mode, int* hCount,
                     KeisenLine** hLines, int* vCount, KeisenLine** vLines) {
    HyouResultSet set{};
    const int rc = TableMain1(firstGenPage, page, width, height, firstGenWidth, resolution, &set, firstGenFlag,
                              colourHeader, colourPixels, second, secondA, secondB, secondC, mode, 1);
    if (rc) {
        FreeHYOUALL(set);
        return rc;
    }
    auto* h = static_cast<KeisenLine*>(
        tracked_calloc(static_cast<size_t>(std::max(set.hLineTotal, 1)), sizeof(KeisenLine), kOldKeisenUnit, __LINE__));
    auto* v = static_cast<KeisenLine*>(
        tracked_calloc(static_cast<size_t>(std::max(set.vLineTotal, 1)), sizeof(KeisenLine), kOldKeisenUnit, __LINE__));
    if (!h || !v) {
        tracked_free(h, kOldKeisenUnit, __LINE__);
        tracked_free(v, kOldKeisenUnit, __LINE__);
        FreeHYOUALL(set);
        return 1;
    }
    int nh = 0, nv = 0;
    for (int t = 0; t < set.tableCount; ++t) {
        const HYOU& table = set.tables[t];
        if (table.side1_count <= 0 || table.side2_count <= 0 || !table.side1 || !table.side2) continue;
        // The totals bound the lists; a set whose tables hold more is cut there.
        for (int i = 0; i < table.side1_count && nh < set.hLineTotal; ++i) h[nh++] = hyouLineToKeisenLine(table.side1[i], 0, 0);
        for (int i = 0; i < table.side2_count && nv < set.vLineTotal; ++i) v[nv++] = hyouLineToKeisenLine(table.side2[i], 0, 0);
    }
    *hLines = h;
    *vLines = v;
    *hCount = nh;
    *vCount = nv;
    FreeHYOUALL(set);
    return 0;
}
