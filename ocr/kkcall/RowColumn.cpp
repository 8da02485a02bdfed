#include "ocr/kkcall/RowColumn.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/TableRegion4.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int X0(const KkLine& l) { return static_cast<int>(l.start & 0xFFFF); }
int Y0(const KkLine& l) { return static_cast<int>(l.start >> 16); }
int X1(const KkLine& l) { return static_cast<int>(l.end & 0xFFFF); }

KkLine Border(int x0, int y0, int x1, int y1) {
    KkLine l{};
    l.start = static_cast<uint32_t>(x0) | static_cast<uint32_t>(y0) << 16;
    l.end = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
    return l;
}

// The boundaries of one direction: the two borders and the lines between,
// in position order. False when memory runs out.
bool Boundaries(std::vector<KkLine>* out, const KkLine& first, const KkLine& last, const KkLine* const* lists,
                const int32_t* counts, int n_lists) {
    try {
        out->clear();
        out->push_back(first);
        for (int k = 0; k < n_lists; ++k)
            for (int32_t i = 0; lists[k] && i < counts[k]; ++i) out->push_back(lists[k][i]);
        out->push_back(last);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The position compare_line_position reads, taken once per line so that
    // the order stays strict even where orientations mix.
    const auto key = [](const KkLine& l) { return X0(l) == X1(l) ? X0(l) : Y0(l); };
    std::stable_sort(out->begin(), out->end(), [&key](const KkLine& a, const KkLine& b) { return key(a) < key(b); });
    return true;
}

// The grid of cell indexes (1-based, 0 none) at each position's centre,
// numbered: per cell its row and column, 0 when no position reached it.
template <typename Cell>
bool NumberGrid(const std::vector<KkLine>& rows, const std::vector<KkLine>& cols, const Cell* cells, int32_t n,
                std::vector<int16_t>* row_of, std::vector<int16_t>* col_of, std::vector<int32_t>* order) {
    const size_t R = rows.size() > 1 ? rows.size() - 1 : 0, C = cols.size() > 1 ? cols.size() - 1 : 0;
    std::vector<int32_t> grid;
    try {
        grid.assign(R * C, 0);
        row_of->assign(static_cast<size_t>(std::max(n, 0)), 0);
        col_of->assign(static_cast<size_t>(std::max(n, 0)), 0);
        order->clear();
        order->reserve(static_cast<size_t>(std::max(n, 0)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < R; ++i) {
        const int y0 = Y0(rows[i]), y1 = Y0(rows[i + 1]);
        const int cy = y0 + (y1 - y0) / 2;
        for (size_t k = 0; k < C; ++k) {
            const int x0 = X0(cols[k]), x1 = X0(cols[k + 1]);
            const int cx = x0 + (x1 - x0) / 2;
            int32_t hit = 0;
            for (int32_t c = 0; c < n; ++c) {
                const OcrBox& b = cells[c].box;
                if (b.x1 <= cx && cx <= b.x2 && b.y1 <= cy && cy <= b.y2) hit = c + 1;
            }
            grid[i * C + k] = hit;
        }
    }
    // On a skewed page the boundaries of one drawn row lie apart: the pieces
    // of a rule broken by a merged cell, each laid level on its own middle,
    // the end of a cell's diagonal rule by its corner (listed among the
    // horizontal lines), or the border above the top rule. Between them lies
    // a sliver of a grid row into which only the cells of the higher end
    // reach: numbered there, they took a row of their own and the rest of
    // their row the next number. A grid row whose every cell also holds the
    // next row's centre at the same position, and which is less than a
    // quarter as tall as each of those cells and of the cells the next row
    // meets first, is numbered with the next row.
    const auto height = [cells](int32_t idx) { return static_cast<int>(cells[idx - 1].box.y2) - cells[idx - 1].box.y1; };
    const auto sliver = [&](size_t i) {
        if (i + 1 >= R) return false;
        const int band = Y0(rows[i + 1]) - Y0(rows[i]);
        bool next_new = false;
        for (size_t k = 0; k < C; ++k) {
            const int32_t here = grid[i * C + k], next = grid[(i + 1) * C + k];
            if (here && (next != here || band * 4 >= height(here))) return false;
            if (next && next != here) {
                if (band * 4 >= height(next)) return false;
                next_new = true;
            }
        }
        return next_new;
    };
    int16_t row = 0;
    for (size_t i = 0; i < R; ++i) {
        const bool any = std::any_of(grid.begin() + static_cast<ptrdiff_t>(i * C),
                                     grid.begin() + static_cast<ptrdiff_t>((i + 1) * C), [](int32_t v) { return v; });
        if (!any || sliver(i)) continue;
        ++row;
        int16_t col = 0;
        for (size_t k = 0; k < C; ++k) {
            const int32_t idx = grid[i * C + k];
            if (!idx) continue;
            (*row_of)[static_cast<size_t>(idx - 1)] = row;
            (*col_of)[static_cast<size_t>(idx - 1)] = ++col;
            order->push_back(idx - 1);
            for (size_t p = i * C + k; p < grid.size(); ++p)
                if (grid[p] == idx) grid[p] = 0;
        }
    }
    return true;
}

}  // namespace

int compare_line_position(const KkLine& a, const KkLine& b) {
    const bool vertical = X0(a) == X1(a);
    const int pa = vertical ? X0(a) : Y0(a), pb = vertical ? X0(b) : Y0(b);
    return pa < pb ? -1 : 1;
}

int kkcall_number_cells(KkTable* table) {
    if (!table || !table->cells || table->cell_count <= 0) return 1;
    const OcrBox& b = table->box;
    std::vector<KkLine> rows, cols;
    const KkLine* h[] = {table->hlines};
    const KkLine* v[] = {table->vlines};
    if (!Boundaries(&rows, Border(b.x1, b.y1, b.x2, b.y1), Border(b.x1, b.y2, b.x2, b.y2), h, &table->hline_count, 1) ||
        !Boundaries(&cols, Border(b.x1, b.y1, b.x1, b.y2), Border(b.x2, b.y1, b.x2, b.y2), v, &table->vline_count, 1))
        return 0;
    auto* cells = static_cast<KkCell*>(table->cells);
    std::vector<int16_t> row_of, col_of;
    std::vector<int32_t> order;
    if (!NumberGrid(rows, cols, cells, table->cell_count, &row_of, &col_of, &order)) return 0;
    KkCell* numbered = order.empty() ? nullptr : static_cast<KkCell*>(OCR_CALLOC(order.size(), sizeof(KkCell)));
    if (!order.empty() && !numbered) return 0;
    std::vector<bool> kept(static_cast<size_t>(table->cell_count), false);
    for (size_t i = 0; i < order.size(); ++i) {
        const int32_t c = order[i];
        numbered[i] = cells[c];
        numbered[i].row = row_of[static_cast<size_t>(c)];
        numbered[i].column = col_of[static_cast<size_t>(c)];
        kept[static_cast<size_t>(c)] = true;
    }
    for (int32_t c = 0; c < table->cell_count; ++c)
        if (!kept[static_cast<size_t>(c)]) OCR_FREE(cells[c].boxes);
    OCR_FREE(table->cells);
    table->cells = numbered;
    table->cell_count = static_cast<int32_t>(order.size());
    return 1;
}

int rowcolumn_number_regions(uint32_t count, TableRegion4* records) {
    if (!records || count == 0) return 1;
    // The boundaries: every straight line of every record, the border the
    // box around all records.
    std::vector<KkLine> hl, vl;
    OcrBox all{0xFFFF, 0xFFFF, 0, 0};
    try {
        for (uint32_t r = 0; r < count; ++r) {
            const TableRegion4& t = records[r];
            all = {std::min(all.x1, t.box.x1), std::min(all.y1, t.box.y1), std::max(all.x2, t.box.x2),
                   std::max(all.y2, t.box.y2)};
            for (uint32_t i = 0; t.lines && i < t.line_count; ++i) {
                const KkLine& l = t.lines[i];
                if (Y0(l) == static_cast<int>(l.end >> 16)) hl.push_back(l);
                else if (X0(l) == X1(l)) vl.push_back(l);
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::vector<KkLine> rows, cols;
    const KkLine* h[] = {hl.data()};
    const KkLine* v[] = {vl.data()};
    const int32_t hn = static_cast<int32_t>(hl.size()), vn = static_cast<int32_t>(vl.size());
    if (!Boundaries(&rows, Border(all.x1, all.y1, all.x2, all.y1), Border(all.x1, all.y2, all.x2, all.y2), h, &hn, 1) ||
        !Boundaries(&cols, Border(all.x1, all.y1, all.x1, all.y2), Border(all.x2, all.y1, all.x2, all.y2), v, &vn, 1))
        return 0;
    std::vector<int16_t> row_of, col_of;
    std::vector<int32_t> order;
    for (uint32_t r = 0; r < count; ++r) {
        TableRegion4& t = records[r];
        if (!t.cells || t.cell_count == 0) continue;
        const int32_t n = static_cast<int32_t>(t.cell_count);
        if (!NumberGrid(rows, cols, t.cells, n, &row_of, &col_of, &order)) return 0;
        for (int32_t c = 0; c < n; ++c) t.cells[c].row = t.cells[c].column = 0;
        // Each cell takes the numbers of the first numbered copy of its box.
        for (int32_t c = 0; c < n; ++c)
            for (int32_t s = 0; s < n; ++s) {
                if (row_of[static_cast<size_t>(s)] == 0) continue;
                const OcrBox& a = t.cells[s].box;
                const OcrBox& b = t.cells[c].box;
                if (a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) {
                    t.cells[c].row = row_of[static_cast<size_t>(s)];
                    t.cells[c].column = col_of[static_cast<size_t>(s)];
                    break;
                }
            }
        // The rest from the cells across their top and left lines.
        for (int32_t c = 0; c < n; ++c) {
            LinkedCell& cell = t.cells[c];
            if (cell.row == 0) {
                cell.row = 1;
                for (int32_t o = 0; o < n; ++o)
                    if (t.cells[o].links[3] == cell.links[1]) {
                        cell.row = static_cast<int16_t>(t.cells[o].row + 1);
                        break;
                    }
            }
            if (cell.column == 0) {
                cell.column = 1;
                for (int32_t o = 0; o < n; ++o)
                    if (t.cells[o].links[2] == cell.links[0]) {
                        cell.column = static_cast<int16_t>(t.cells[o].column + 1);
                        break;
                    }
            }
        }
    }
    return 1;
}
