// The bucket grid of the segmentation searches: cells of 256 x 256 pixels
// over the records of one list, each record entered in every cell it
// covers, in list order; built per call and freed with it. `ok` is false
// when memory ran out (everything taken is freed by the destructor).
#pragma once

#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>

namespace seg_grid {

struct Entry {
    int index;
    Entry* next;
};

struct Cell {
    int count;
    Entry* first;
    Entry* last;
};

struct BucketGrid {
    int columns = 0, rows = 0;
    Cell* cells = nullptr;
    Entry** blocks = nullptr;
    int block_count = 0;
    bool ok = false;

    explicit BucketGrid(const PtrList& list) {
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
    ~BucketGrid() {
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


}  // namespace seg_grid

using seg_grid::BucketGrid;
