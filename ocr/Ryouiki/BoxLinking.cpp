#include "ocr/Ryouiki/BoxLinking.h"

#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Entry {
    int index;
    Entry* next;
};

struct Cell {
    int count;
    Entry* first;
    Entry* last;
};

// The bucket grid of one call; everything is taken at construction.
struct Grid {
    int columns = 0, rows = 0;
    Cell* cells = nullptr;
    Entry** blocks = nullptr;
    int block_count = 0;
    bool ok = false;

    explicit Grid(const PtrList& list) {
        int max_x = 0, max_y = 0;
        for (int i = 0; i < list.count; ++i) {
            max_x = std::max<int>(max_x, group_at(list, i)->x2);
            max_y = std::max<int>(max_y, group_at(list, i)->y2);
        }
        columns = (max_x >> 8) + 1;
        rows = (max_y >> 8) + 1;
        cells = static_cast<Cell*>(OCR_CALLOC(static_cast<size_t>(columns) * rows, sizeof(Cell)));
        blocks = static_cast<Entry**>(OCR_CALLOC(std::max<int>(list.count, 1), sizeof(Entry*)));
        if (!cells || !blocks) return;
        for (int i = 0; i < list.count; ++i, ++block_count) {
            const LineGroup* g = group_at(list, i);
            const int c1 = g->x1 >> 8, c2 = g->x2 >> 8, r1 = g->y1 >> 8, r2 = g->y2 >> 8;
            Entry* e = static_cast<Entry*>(OCR_CALLOC(static_cast<size_t>(c2 - c1 + 1) * (r2 - r1 + 1), sizeof(Entry)));
            if (!e) return;
            blocks[i] = e;
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c, ++e) {
                    Cell& cell = cells[r * columns + c];
                    e->index = i;
                    e->next = nullptr;
                    if (cell.last)
                        cell.last->next = e;
                    else
                        cell.first = e;
                    cell.last = e;
                    ++cell.count;
                }
        }
        ok = true;
    }
    ~Grid() {
        for (int i = 0; i < block_count; ++i) OCR_FREE(blocks[i]);
        OCR_FREE(blocks);
        OCR_FREE(cells);
    }
    template <typename F>
    void Visit(int row1, int row2, int col1, int col2, F&& f) const {
        row2 = std::min(row2, rows - 1);
        col2 = std::min(col2, columns - 1);
        for (int r = row1; r <= row2; ++r)
            for (int c = col1; c <= col2; ++c)
                for (const Entry* e = cells[r * columns + c].first; e; e = e->next) f(e->index);
    }
};

int Reach(const LineGroup* p) {
    const int w = p->x2 - p->x1 + 1, h = p->y2 - p->y1 + 1;
    return static_cast<int>(std::max(w, h) * 0.5);
}

bool InsideLimits(const LineGroup* p, const LineGroup* q) {
    return q->x1 >= p->lim_x1 && q->y1 >= p->lim_y1 && q->x2 <= p->lim_x2 && q->y2 <= p->lim_y2;
}

bool ComparableSizes(const LineGroup* p, const LineGroup* q) {
    const int larger = std::max(p->size, q->size), smaller = std::min(p->size, q->size);
    return 4 * larger <= 6 * smaller;
}

// Drops every link whose target did not pick its source back; clears back.
void KeepMutual(PtrList* list, LineGroup* LineGroup::*field) {
    for (int i = 0; i < list->count; ++i) {
        LineGroup* g = group_at(*list, i);
        if (g->*field && (g->*field)->back != g) g->*field = nullptr;
    }
    for (int i = 0; i < list->count; ++i) group_at(*list, i)->back = nullptr;
}

void HorizontalPass(PtrList* list, const Grid& grid, bool aligned) {
    for (int i = 0; i < list->count; ++i) {
        group_at(*list, i)->link = nullptr;
        group_at(*list, i)->back = nullptr;
    }
    for (int i = 0; i < list->count; ++i) {
        LineGroup* p = group_at(*list, i);
        if (p->state != kGroupFree) continue;
        p->back = nullptr;
        const int r = Reach(p);
        const int e = p->x2 + r, s = r >= p->x1 ? 0 : p->x1 - r;
        grid.Visit(p->y1 >> 8, p->y2 >> 8, s >> 8, e >> 8, [&](int index) {
            LineGroup* q = group_at(*list, index);
            if (q == p || q->state != kGroupFree || !InsideLimits(p, q) || !ComparableSizes(p, q)) return;
            if (q->x2 >= p->x1 && q->y2 >= p->y1 && q->x1 <= e && q->y1 <= p->y2 &&
                (!p->link || q->x1 < p->link->x1) && (!aligned || boxes_aligned(p, q, 1)))
                p->link = q;
            if (q->x2 >= s && q->y2 >= p->y1 && q->x1 <= p->x2 && q->y1 <= p->y2 &&
                (!p->back || q->x2 > p->back->x2) && (!aligned || boxes_aligned(p, q, 1)))
                p->back = q;
        });
    }
    KeepMutual(list, &LineGroup::link);
}

void VerticalPass(PtrList* list, const Grid& grid, bool aligned) {
    for (int i = 0; i < list->count; ++i) {
        group_at(*list, i)->link2 = nullptr;
        group_at(*list, i)->back = nullptr;
    }
    for (int i = 0; i < list->count; ++i) {
        LineGroup* p = group_at(*list, i);
        if (p->state != kGroupFree) continue;
        p->back = nullptr;
        const int r = Reach(p);
        const int e = p->y2 + r, s = r >= p->y1 ? 0 : p->y1 - r;
        grid.Visit(s >> 8, e >> 8, p->x1 >> 8, p->x2 >> 8, [&](int index) {
            LineGroup* q = group_at(*list, index);
            if (q == p || q->state != kGroupFree || !InsideLimits(p, q) || q->x2 < p->x1) return;
            if (q->y2 >= p->y1 && q->x1 <= p->x2 && q->y1 <= e && (!p->link2 || q->y1 < p->link2->y1) &&
                (!aligned || boxes_aligned(p, q, 2)))
                p->link2 = q;
            if (q->y2 >= s && q->x1 <= p->x2 && q->y1 <= p->y2 && (!p->back || q->y2 > p->back->y2) &&
                (!aligned || boxes_aligned(p, q, 2)))
                p->back = q;
        });
    }
    KeepMutual(list, &LineGroup::link2);
}

int Link(PtrList* list, bool aligned) {
    if (list->count == 0) return 0;
    const Grid grid(*list);
    if (!grid.ok) return 1;
    HorizontalPass(list, grid, aligned);
    VerticalPass(list, grid, aligned);
    return 0;
}

}  // namespace

int boxes_link_neighbours(PtrList* list) { return Link(list, false); }
int boxes_link_neighbours_aligned(PtrList* list) { return Link(list, true); }

int boxes_aligned(const LineGroup* p, const LineGroup* q, int direction) {
    const int ep = std::max(p->x2 - p->x1, p->y2 - p->y1), eq = std::max(q->x2 - q->x1, q->y2 - q->y1);
    const double big = std::max(ep, eq), small = std::min(ep, eq);
    const bool across_y = direction == 1;
    const int cp = across_y ? (p->y1 + p->y2) >> 1 : (p->x1 + p->x2) >> 1;
    const int cq = across_y ? (q->y1 + q->y2) >> 1 : (q->x1 + q->x2) >> 1;
    if (std::abs(cq - cp) < 0.2 * big) return 1;
    if (small >= 0.4 * big) return 0;
    const int edge = across_y ? std::abs(p->y2 - q->y2) : std::abs(p->x2 - q->x2);
    return edge < 0.2 * big ? 1 : 0;
}
