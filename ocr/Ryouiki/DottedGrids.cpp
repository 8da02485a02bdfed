#include "ocr/Ryouiki/DottedGrids.h"

#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/base/EngineDrivers.h"
#include "ocr/base/TableRegion.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdint>

namespace {

// Dotted ruled lines come back as kinds 1 and 7 (the library's dotted
// kinds 1 and 9).
bool dotted_kind(uint32_t word) {
    const uint16_t kind = static_cast<uint16_t>(word);
    return kind == 1 || kind == 7;
}

// Whether a candidate covers half the box or more: such a candidate (a
// solid frame round dotted rules) gives the table itself. The characters a
// page's small candidates may be, inside the grid, do not count.
bool covers(const AreaCandidate& c, int x1, int y1, int x2, int y2) {
    const int64_t w = std::min<int>(c.x2, x2) - std::max<int>(c.x1, x1) + 1;
    const int64_t h = std::min<int>(c.y2, y2) - std::max<int>(c.y1, y1) + 1;
    if (w <= 0 || h <= 0) return false;
    return 2 * w * h >= static_cast<int64_t>(x2 - x1 + 1) * (y2 - y1 + 1);
}

}  // namespace

int add_dotted_grid_candidates(const uint8_t* image, int row_bytes, int height, int resolution, int x1, int y1, int x2,
                               int y2, int scale, int dx, int dy, AreaCandidate** candidates, int* count) {
    if (!image || x2 < x1 || y2 < y1 || scale < 1 || !engine_drivers().table_region) return 0;
    uint32_t n = 0;
    TableRegion* records = nullptr;
    const uint32_t tl = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
    const uint32_t br = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
    const int rc = run_table_region(image, row_bytes, height, resolution, tl, br, &n, &records, 0, 0, 0, nullptr, 0);
    struct Release {
        uint32_t& n;
        TableRegion*& records;
        ~Release() { free_table_regions(n, records); }
    } release{n, records};
    // Out of memory is the caller's failure; any other failing call (no
    // table library, nothing found) leaves the candidates as they were, and
    // the region goes on as it did before.
    if (rc == 1) return 1;
    if (rc) return 0;
    const int margin = std::max(resolution, 20) / 20;
    const int first = *count;
    // The extraction hands a table back as the records of its frames, each
    // with the source index of its table: a table is the union of its
    // records, and it is a dotted grid when it has at least two ruled lines
    // each way, every one of them dotted. A table with a solid line is found
    // from its own component and is left as it was.
    for (uint32_t i = 0; i < n; ++i) {
        bool seen = false;
        for (uint32_t k = 0; k < i && !seen; ++k) seen = records[k].word1 == records[i].word1;
        if (seen) continue;
        int tx1 = INT32_MAX, ty1 = INT32_MAX, tx2 = -1, ty2 = -1;
        uint32_t lines = 0, cells = 0;
        bool dotted = true;
        for (uint32_t k = i; k < n; ++k) {
            const TableRegion& t = records[k];
            if (t.word1 != records[i].word1) continue;
            const uint16_t kind = static_cast<uint16_t>(t.kind_word);
            dotted = dotted && (kind == 1 || kind == 2);
            for (uint32_t l = 0; l < t.line_count; ++l) dotted = dotted && dotted_kind(t.lines[l].words[0]);
            lines += t.line_count, cells += t.cell_count;
            tx1 = std::min<int>(tx1, t.box.x1), ty1 = std::min<int>(ty1, t.box.y1);
            tx2 = std::max<int>(tx2, t.box.x2), ty2 = std::max<int>(ty2, t.box.y2);
        }
        if (!dotted || lines < 4 || cells == 0) continue;
        const int bx1 = std::max(x1, tx1 - margin) / scale - dx, by1 = std::max(y1, ty1 - margin) / scale - dy;
        const int bx2 = std::min((std::min(x2, tx2 + margin) + scale - 1) / scale, x2 / scale) - dx;
        const int by2 = std::min((std::min(y2, ty2 + margin) + scale - 1) / scale, y2 / scale) - dy;
        if (bx1 < 0 || by1 < 0 || bx2 < bx1 || by2 < by1) continue;
        bool taken = false;
        for (int k = 0; k < first && !taken; ++k) taken = covers((*candidates)[k], bx1, by1, bx2, by2);
        if (taken) continue;
        auto* grown = static_cast<AreaCandidate*>(
            OCR_REALLOC(*candidates, static_cast<size_t>(*count + 1) * sizeof(AreaCandidate)));
        if (!grown) return 1;
        *candidates = grown;
        grown[(*count)++] = AreaCandidate{static_cast<uint16_t>(bx1), static_cast<uint16_t>(by1),
                                          static_cast<uint16_t>(bx2), static_cast<uint16_t>(by2), 0,
                                          kDottedGridCandidate};
    }
    return 0;
}
