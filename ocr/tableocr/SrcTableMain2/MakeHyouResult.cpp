/*
 * Copies a finished table from the working lists into an exported HYOU, scaling coordinates by f,
 * and converts line arrays in both directions. makeHyouTable drops unused lines and renumbers the
 * rest first, because cells and areas take their line numbers from the rewritten lists. A grid,
 * when given, is kept in step with the same numbers. The result set's counts change only after the
 * last allocation has succeeded, and freeHyou clears up a half-built table.
 */
#include "ocr/tableocr/SrcTableMain2/MakeHyouResult.h"

#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

constexpr const char* kMakeHyouResultUnit = "SrcTableMain2/MakeHyouResult";

// Places a work coordinate in the middle of its block of f pixels: with f = 4, 10 becomes 42. With
// f = 1 the value is unchanged.
uint16_t Scale(int f, int c) { return static_cast<uint16_t>(c * f + f / 2); }

HyouLine ToHyouLine(const KeisenLine& l, int f) {
    HyouLine h{};
    h.box = HyouBox{Scale(f, l.x0), Scale(f, l.y0), Scale(f, l.x1), Scale(f, l.y1)};
    h.type = static_cast<uint32_t>(convertLineKind(l.kind, 0));
    // Thickness loses f / 2 where coordinates gain it: 3 at f = 4 gives 10.
    h.thickness = static_cast<float>(f * l.thickness - f / 2);
    return h;
}

// Yields -1 for an empty list or one whose lines are all dropped, so that adding 1 gives an array
// size of 0.
int HighestNumber(int count, const KeisenLine* lines) {
    int h = -1;
    for (int i = 0; i < count; ++i) h = lines[i].number > h ? lines[i].number : h;
    return h;
}

}  // namespace

void scaleBox(int f, const PartBox& src, HyouBox* dst) {
    *dst = HyouBox{Scale(f, src.x0), Scale(f, src.y0), Scale(f, src.x1), Scale(f, src.y1)};
}

void unionBox(int32_t* box, int x0, int y0, int x1, int y1) {
    const int v[4] = {x0, y0, x1, y1};
    for (int i = 0; i < 4; ++i) {
        // Negative means unset on both sides: a negative input is skipped, a negative box entry is
        // replaced outright. Entries 0 and 1 take the minimum, 2 and 3 the maximum, so (5, 6, 9,
        // 8) joined with (3, 7, 12, 7) gives (3, 6, 12, 8).
        if (v[i] < 0) continue;
        if (box[i] < 0 || (i < 2 ? v[i] < box[i] : v[i] > box[i])) box[i] = v[i];
    }
}

void freeHyou(HYOU* t) {
    if (!t) return;
    // The rects are reached through the cell records, so they go before the cell array.
    for (int i = 0; t->cells && i < t->cell_count; ++i) tracked_free(t->cells[i].rects, kMakeHyouResultUnit, __LINE__);
    tracked_free(t->cells, kMakeHyouResultUnit, __LINE__);
    tracked_free(t->side1, kMakeHyouResultUnit, __LINE__);
    tracked_free(t->side2, kMakeHyouResultUnit, __LINE__);
    tracked_free(t->side3, kMakeHyouResultUnit, __LINE__);
    // The record itself lies in the set's array, so it is zeroed here and not freed.
    std::memset(t, 0, sizeof(*t));
}

void freeHyouResultSet(HyouResultSet* set) {
    if (!set) return;
    for (int i = 0; set->tables && i < set->tableCount; ++i) freeHyou(&set->tables[i]);
    tracked_free(set->tables, kMakeHyouResultUnit, __LINE__);
    std::memset(set, 0, sizeof(*set));
}

int makeHyouTable(HyouResultSet* result, int cellCount, const TableCell* cells, int hCount, KeisenLine* hLines,
                  int vCount, KeisenLine* vLines, int areaCount, const CellArea* areas, GridInfo* grid, int f) {
    // The highest number plus one is the room for the surviving lines. That is enough when their
    // numbers are distinct, as renumberUsedLines leaves them: 0, -1, 1 give 2.
    const int h = HighestNumber(hCount, hLines) + 1, v = HighestNumber(vCount, vLines) + 1;
    if (h < 2 || v < 2) return 0;
    auto* tables = static_cast<HYOU*>(
        tracked_realloc(result->tables, sizeof(HYOU) * static_cast<size_t>(result->tableCount + 1), kMakeHyouResultUnit, __LINE__));
    if (!tables) return 1;
    // Stored at once because the reallocation may have moved the array. tableCount still excludes
    // the new element, so a later failure leaves the earlier tables valid.
    result->tables = tables;
    HYOU& t = tables[result->tableCount];
    std::memset(&t, 0, sizeof(t));
    const auto fail = [&]() {
        freeHyou(&t);
        // Without an earlier table the array goes too, so an empty set holds no pointer. Otherwise
        // the spare element stays uncounted behind the last table.
        if (result->tableCount == 0) {
            tracked_free(result->tables, kMakeHyouResultUnit, __LINE__);
            result->tables = nullptr;
        }
        return 1;
    };
    // Surviving lines, renumbered in list order; the grid's line records follow.
    const auto lines = [&](int count, KeisenLine* list, int room, HyouLine** out, int32_t* outCount, GridLine* gridLines,
                           int32_t* gridCount) {
        *out = static_cast<HyouLine*>(tracked_calloc(static_cast<size_t>(room), sizeof(HyouLine), kMakeHyouResultUnit, __LINE__));
        if (!*out) return false;
        int i = 0;
        for (int k = 0; k < count; ++k) {
            if (list[k].number < 0) continue;
            list[k].number = i;
            (*out)[i] = ToHyouLine(list[k], f);
            // i never exceeds k, so records move down in place without overwriting one still to be
            // read. With numbers 0, -1, 1 the third line becomes number 1 and grid record 2 moves
            // to 1.
            if (grid && gridLines && i != k && k < *gridCount) gridLines[i] = gridLines[k];
            ++i;
        }
        *outCount = i;
        if (grid) *gridCount = i;
        return true;
    };
    // Only provides an address to pass when there is no grid; its value is not read.
    int32_t noGrid = 0;
    if (!lines(hCount, hLines, h, &t.side1, &t.side1_count, grid ? grid->hLines : nullptr,
               grid ? &grid->hLineCount : &noGrid) ||
        !lines(vCount, vLines, v, &t.side2, &t.side2_count, grid ? grid->vLines : nullptr,
               grid ? &grid->vLineCount : &noGrid))
        return fail();
    // Turns a list index into the exported number, or -1 for an index outside the list or a
    // dropped line. It depends on both lists having been renumbered above.
    const auto numberOf = [](const KeisenLine* list, int count, int i) { return i >= 0 && i < count ? list[i].number : -1; };
    int parts = 0;
    if (cellCount > 0) {
        t.cells = static_cast<HYOUCell*>(tracked_calloc(static_cast<size_t>(cellCount), sizeof(HYOUCell), kMakeHyouResultUnit, __LINE__));
        if (!t.cells) return fail();
        // Set before the loop so that fail reaches the rects of cells already done; the remaining
        // cells are still zeroed.
        t.cell_count = cellCount;
        for (int i = 0; i < cellCount; ++i) {
            const TableCell& c = cells[i];
            HYOUCell& o = t.cells[i];
            o.box = HyouBox{Scale(f, c.x0), Scale(f, c.y0), Scale(f, c.x1), Scale(f, c.y1)};
            o.kind = c.attribute;
            // A cell's order is left, top, right, bottom; an area's is top, bottom, left, right.
            o.lines[0] = numberOf(vLines, vCount, c.leftLine);
            o.lines[1] = numberOf(hLines, hCount, c.topLine);
            o.lines[2] = numberOf(vLines, vCount, c.rightLine);
            o.lines[3] = numberOf(hLines, hCount, c.bottomLine);
            // Grid cell i must describe the same cell as cells[i], a pairing that reorderCells
            // preserves.
            if (grid && i < grid->cellCount) {
                GridCell& g = grid->cells[i];
                g.leftLine = o.lines[0];
                g.topLine = o.lines[1];
                g.rightLine = o.lines[2];
                g.bottomLine = o.lines[3];
            }
            if (c.partCount > 0 && c.parts) {
                o.rects = static_cast<HyouBox*>(tracked_calloc(static_cast<size_t>(c.partCount), sizeof(HyouBox), kMakeHyouResultUnit, __LINE__));
                if (!o.rects) return fail();
                for (int k = 0; k < c.partCount; ++k) scaleBox(f, c.parts[k], &o.rects[k]);
                o.rect_count = static_cast<uint16_t>(c.partCount);
                parts += c.partCount;
            }
        }
    }
    if (areaCount > 0) {
        t.side3 = static_cast<CellArea*>(tracked_calloc(static_cast<size_t>(areaCount), sizeof(CellArea), kMakeHyouResultUnit, __LINE__));
        if (!t.side3) return fail();
        t.side3_count = areaCount;
        for (int i = 0; i < areaCount; ++i) {
            // The area is copied whole, then its box, corners and line numbers are replaced; the
            // mean thickness passes through unscaled.
            CellArea a = areas[i];
            a.box = HyouBox{Scale(f, a.box.x1), Scale(f, a.box.y1), Scale(f, a.box.x2), Scale(f, a.box.y2)};
            for (uint16_t& c : a.corners) c = Scale(f, c);
            a.lines[0] = numberOf(hLines, hCount, a.lines[0]);
            a.lines[1] = numberOf(hLines, hCount, a.lines[1]);
            a.lines[2] = numberOf(vLines, vCount, a.lines[2]);
            a.lines[3] = numberOf(vLines, vCount, a.lines[3]);
            t.side3[i] = a;
        }
    }
    // Nothing can fail from here on, so the table is counted only now.
    ++result->tableCount;
    result->cellTotal += t.cell_count;
    result->hLineTotal += t.side1_count;
    result->vLineTotal += t.side2_count;
    result->areaTotal += t.side3_count;
    if (cellCount >= 1) result->partTotal += parts;
    return 0;
}

int appendHyouTable(HyouResultSet* result, int cellCount, const TableCell* cells, int hCount, KeisenLine* hLines,
                    int vCount, KeisenLine* vLines, int areaCount, const CellArea* areas, GridInfo* grid, int f) {
    if (!cellCount && !hCount && !vCount && !areaCount) return 0;
    return makeHyouTable(result, cellCount, cells, hCount, hLines, vCount, vLines, areaCount, areas, grid, f);
}

// The number is read from out before the record is overwritten, so the caller has to set it first.
void hyouLineToKeisen(const HyouLine* line, KeisenLine* out) { *out = hyouLineToKeisenLine(*line, 1, out->number); }

int hyouLinesToKeisen(int hCount, const HyouLine* hLines, int vCount, const HyouLine* vLines, KeisenLine** hOut,
                      int* hOutCount, KeisenLine** vOut, int* vOutCount) {
    KeisenLine* lists[2] = {nullptr, nullptr};
    const int counts[2] = {hCount > 0 ? hCount : 0, vCount > 0 ? vCount : 0};
    const HyouLine* in[2] = {hLines, vLines};
    for (int d = 0; d < 2; ++d) {
        if (!counts[d]) continue;
        lists[d] = static_cast<KeisenLine*>(tracked_calloc(static_cast<size_t>(counts[d]), sizeof(KeisenLine), kMakeHyouResultUnit, __LINE__));
        if (!lists[d]) {
            // Holds the finished horizontal list if the vertical one failed, else null. The
            // outputs have not been written yet.
            tracked_free(lists[0], kMakeHyouResultUnit, __LINE__);
            return 1;
        }
        for (int i = 0; i < counts[d]; ++i) {
            lists[d][i].number = i;
            hyouLineToKeisen(&in[d][i], &lists[d][i]);
        }
    }
    *hOut = lists[0];
    *hOutCount = counts[0];
    *vOut = lists[1];
    *vOutCount = counts[1];
    return 0;
}

int keisenToHyouLines(HyouLine** hOut, HyouLine** vOut, int hCount, const KeisenLine* hLines, int vCount,
                      const KeisenLine* vLines, int* hOutCount, int* vOutCount, int f) {
    // The outputs stay untouched here, so the caller needs to have initialised them.
    if (hCount <= 0 && vCount <= 0) return 0;
    const auto convert = [f](int count, const KeisenLine* list, HyouLine** out, int* outCount) {
        // Room follows the highest number, not the line count: numbers 0, -1, 3 give four entries,
        // with 1 and 2 left zeroed.
        const int n = HighestNumber(count, list) + 1;
        *out = nullptr;
        *outCount = 0;
        if (n <= 0) return true;
        *out = static_cast<HyouLine*>(tracked_calloc(static_cast<size_t>(n), sizeof(HyouLine), kMakeHyouResultUnit, __LINE__));
        if (!*out) return false;
        for (int i = 0; i < count; ++i)
            if (list[i].number >= 0) (*out)[list[i].number] = ToHyouLine(list[i], f);
        *outCount = n;
        return true;
    };
    if (!convert(hCount, hLines, hOut, hOutCount)) return 1;
    if (!convert(vCount, vLines, vOut, vOutCount)) {
        // The horizontal array is already handed out, so it is taken back to leave the caller with
        // nothing to release.
        tracked_free(*hOut, kMakeHyouResultUnit, __LINE__);
        *hOut = nullptr;
        *hOutCount = 0;
        return 1;
    }
    return 0;
}
