// The first-generation fallback of the ruled-line driver: the first
// generation finds the tables of the region and their lines become the two
// ruled-line lists of the second generation.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/FirstGeneration.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr const char* kOldKeisenUnit = "SrcTableMain2/OldKeisen/ExtractOldKeisen";
}

int ExtractOldKeisen(const uint8_t* firstGenPage, uint8_t* page, int width, int height, int firstGenWidth,
                     int resolution, int firstGenFlag, const void* colourHeader, const void* colourPixels,
                     const void* second, int secondA, int secondB, int secondC, int mode, int* hCount,
                     KeisenLine** hLines, int* vCount, KeisenLine** vLines, OldKeisenEnds* ends) {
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
    if (ends) {
        *ends = OldKeisenEnds{};
        ends->h = static_cast<HyouLine*>(
            tracked_calloc(static_cast<size_t>(std::max(set.hLineTotal, 1)), sizeof(HyouLine), kOldKeisenUnit, __LINE__));
        ends->v = static_cast<HyouLine*>(
            tracked_calloc(static_cast<size_t>(std::max(set.vLineTotal, 1)), sizeof(HyouLine), kOldKeisenUnit, __LINE__));
        if (!ends->h || !ends->v) {
            freeOldKeisenEnds(ends);
            tracked_free(h, kOldKeisenUnit, __LINE__);
            tracked_free(v, kOldKeisenUnit, __LINE__);
            FreeHYOUALL(set);
            return 1;
        }
    }
    int nh = 0, nv = 0;
    for (int t = 0; t < set.tableCount; ++t) {
        const HYOU& table = set.tables[t];
        if (table.side1_count <= 0 || table.side2_count <= 0 || !table.side1 || !table.side2) continue;
        // The totals bound the lists; a set whose tables hold more is cut there.
        for (int i = 0; i < table.side1_count && nh < set.hLineTotal; ++i) {
            if (ends) ends->h[nh] = table.side1[i];
            h[nh++] = hyouLineToKeisenLine(table.side1[i], 0, 0);
        }
        for (int i = 0; i < table.side2_count && nv < set.vLineTotal; ++i) {
            if (ends) ends->v[nv] = table.side2[i];
            v[nv++] = hyouLineToKeisenLine(table.side2[i], 0, 0);
        }
    }
    if (ends) ends->hCount = nh, ends->vCount = nv;
    *hLines = h;
    *vLines = v;
    *hCount = nh;
    *vCount = nv;
    FreeHYOUALL(set);
    return 0;
}

void freeOldKeisenEnds(OldKeisenEnds* ends) {
    if (!ends) return;
    tracked_free(ends->h, kOldKeisenUnit, __LINE__);
    tracked_free(ends->v, kOldKeisenUnit, __LINE__);
    *ends = OldKeisenEnds{};
}

namespace {

// The across position (row of a horizontal line, column of a vertical one)
// of a first-generation line at `along`, and its centre as the ruled-line
// records give it.
struct FirstGenLine {
    double a0, c0, a1, c1;
    int centre;
    double At(double along) const { return a1 == a0 ? (c0 + c1) / 2 : c0 + (c1 - c0) * (along - a0) / (a1 - a0); }
};
FirstGenLine Oriented(const HyouLine& l, bool horizontal) {
    const int x0 = l.box.x1, y0 = l.box.y1, x1 = l.box.x2, y1 = l.box.y2;
    if (horizontal) return FirstGenLine{double(x0), double(y0), double(x1), double(y1), (y0 + y1 + 1) / 2};
    return FirstGenLine{double(y0), double(x0), double(y1), double(x1), (x0 + x1 + 1) / 2};
}

// The flat record from (a0, c) to (a1, c) (a0, a1 along the line, c across
// it) takes the across positions of the first-generation line of its
// direction whose centre it lies on and that overlaps it most; false when
// there is none.
bool Sloped(const OldKeisenEnds& ends, bool horizontal, int a0, int a1, int c, uint16_t* c0, uint16_t* c1) {
    const HyouLine* first = horizontal ? ends.h : ends.v;
    const int count = horizontal ? ends.hCount : ends.vCount;
    bool found = false;
    FirstGenLine g{};
    double most = 0;
    for (int k = 0; first && k < count; ++k) {
        const HyouLine& f = first[k];
        // Of this direction as the ruled-line records read it.
        if ((std::abs(f.box.y2 - f.box.y1) < std::abs(f.box.x2 - f.box.x1)) != horizontal) continue;
        const FirstGenLine o = Oriented(f, horizontal);
        if (std::abs(o.centre - c) > 1) continue;
        const double overlap = std::min<double>(std::max(o.a0, o.a1), std::max(a0, a1)) -
                               std::max<double>(std::min(o.a0, o.a1), std::min(a0, a1));
        if (overlap > most) most = overlap, g = o, found = true;
    }
    if (!found) return false;
    const auto at = [&g](int along) {
        return static_cast<uint16_t>(std::clamp<long>(std::lround(g.At(along)), 0, 0xFFFF));
    };
    *c0 = at(a0), *c1 = at(a1);
    return true;
}

// A flat result line (or side of an area) given by its two points.
void Restore(const OldKeisenEnds& ends, bool horizontal, uint16_t& x0, uint16_t& y0, uint16_t& x1, uint16_t& y1) {
    if (horizontal && y0 == y1) Sloped(ends, true, x0, x1, y0, &y0, &y1);
    else if (!horizontal && x0 == x1) Sloped(ends, false, y0, y1, x0, &x0, &x1);
}

}  // namespace

void restoreOldKeisenSlopes(HYOU* table, const OldKeisenEnds& ends) {
    if (!table) return;
    for (int i = 0; table->side1 && i < table->side1_count; ++i) {
        HyouBox& b = table->side1[i].box;
        Restore(ends, true, b.x1, b.y1, b.x2, b.y2);
    }
    for (int i = 0; table->side2 && i < table->side2_count; ++i) {
        HyouBox& b = table->side2[i].box;
        Restore(ends, false, b.x1, b.y1, b.x2, b.y2);
    }
    // An area's sides as its four point pairs: top, right, bottom, left.
    for (int i = 0; table->side3 && i < table->side3_count; ++i) {
        uint16_t* p = table->side3[i].corners;
        for (int side = 0; side < 4; ++side)
            Restore(ends, side % 2 == 0, p[4 * side], p[4 * side + 1], p[4 * side + 2], p[4 * side + 3]);
    }
}
