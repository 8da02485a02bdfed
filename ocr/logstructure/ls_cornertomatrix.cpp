// The corner matrix: the ruled lines of a table region's table structures
// (nested ones included) become one grid of columns and rows; every grid
// slot gets the cell that covers it, every grid corner the borders that meet
// there; edges closer than the merge gap are merged, and every cell gets its
// span in grid units.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cstring>

namespace {

// The table structures nested in the cells of a table, in cell order.
template <typename Visit>
void ForNestedTables(const DocTable* table, Visit visit) {
    DocNode* const* cells = ls_table_cells(table);
    for (uint32_t h = 0; h < ls_table_cell_count(table); ++h) {
        const DocNode* cell = cells[h];
        for (uint32_t b = 0; cell && cell->blocks && b < cell->block_count; ++b) {
            const DocRegion* region = cell->blocks[b];
            if (!region || region->kind != kLsRegionTable) continue;
            DocTable* const* nested = ls_region_tables(region);
            for (uint32_t k = 0; k < ls_region_table_count(region); ++k)
                if (nested[k]) visit(nested[k]);
        }
    }
}

// The line and table indices survive the sort by position, so line_of can get back from a sorted
// edge to its ruled line.
struct Edge {
    uint16_t pos;
    uint16_t line;   // index in its table's line list
    uint16_t table;  // index in the collected list
};

// Owns all scratch memory of BuildGrid, so each early return there frees it. The entries of codes
// start zeroed, which lets the destructor run over the whole list even when classification stopped
// halfway.
struct Temporaries {
    DocTable** tables = nullptr;
    uint16_t table_count = 0;
    uint16_t** codes = nullptr;
    Edge* v = nullptr;
    Edge* h = nullptr;
    ~Temporaries() {
        for (uint16_t t = 0; codes && t < table_count; ++t) OCR_FREE(codes[t]);
        OCR_FREE(codes);
        OCR_FREE(tables);
        OCR_FREE(v);
        OCR_FREE(h);
    }
};

// Works in a fixed order: collect the tables, sort their lines into edges, build slots and owners,
// derive corner sides from the owners, merge close edges, then measure spans. The arrays are
// stored in t as soon as they are allocated, so after an error t holds a partly built grid that
// still has to be released by its owner.
uint32_t BuildGrid(int32_t row_gap, int32_t col_gap, DocTable* const* in, uint16_t in_count, LsWork* t,
                   uint16_t node_count, uint16_t* rejected) {
    if (!t || !rejected || (in_count && !in)) return kLsMissing;
    *rejected = 0;
    Temporaries tmp;
    if (const uint32_t r = ls_collect_tables(in, in_count, &tmp.tables, &tmp.table_count)) return r;
    const uint16_t T = tmp.table_count;
    tmp.codes = static_cast<uint16_t**>(OCR_CALLOC(T ? T : 1, sizeof(uint16_t*)));
    if (!tmp.codes) return kLsNoMemory;
    if (const uint32_t r = ls_classify_lines(tmp.tables, T, tmp.codes)) return r;

    // Edges, stable by position in table order then line order.
    size_t total_lines = 0;
    for (uint16_t g = 0; g < T; ++g) total_lines += ls_table_line_count(tmp.tables[g]);
    // Line indices are stored in 16 bits in Edge, and this bound on the sum also bounds each
    // table's own index.
    if (total_lines > 0xFFFF) return kLsOverLimit;
    // Both arrays have room for all lines, because the split into vertical and horizontal is known
    // only after the loop below.
    tmp.v = static_cast<Edge*>(OCR_CALLOC(total_lines ? total_lines : 1, sizeof(Edge)));
    tmp.h = static_cast<Edge*>(OCR_CALLOC(total_lines ? total_lines : 1, sizeof(Edge)));
    if (!tmp.v || !tmp.h) return kLsNoMemory;
    int32_t nv = 0, nh = 0;
    for (uint16_t g = 0; g < T; ++g) {
        const DocTable* tb = tmp.tables[g];
        for (uint32_t j = 0; j < ls_table_line_count(tb); ++j) {
            const DocRuledLine* l = ls_table_lines(tb)[j];
            if (!l) continue;
            const uint16_t code = tmp.codes[g][j];
            // Code 2 marks a side border and code 1 a top or bottom border. A line with code 0
            // borders no cell, and one with code 3 serves in both directions; neither becomes an
            // edge.
            if (code == 2)
                tmp.v[nv++] = {static_cast<uint16_t>((static_cast<uint32_t>(l->box.x1) + l->box.x2) / 2),
                               static_cast<uint16_t>(j), g};
            else if (code == 1)
                tmp.h[nh++] = {static_cast<uint16_t>((static_cast<uint32_t>(l->box.y1) + l->box.y2) / 2),
                               static_cast<uint16_t>(j), g};
        }
    }
    auto by_pos = [](const Edge& a, const Edge& b) { return a.pos < b.pos; };
    std::stable_sort(tmp.v, tmp.v + nv, by_pos);
    std::stable_sort(tmp.h, tmp.h + nh, by_pos);
    // A grid needs two edges in each direction.
    if (nv < 2 || nh < 2) {
        *rejected = 1;
        return kLsMissing;
    }
    // Edges bound intervals, so there is one row or column fewer than edges: 3 horizontal and 4
    // vertical edges give 2 rows, 3 columns and 6 slots.
    const int32_t R0 = nh - 1, C0 = nv - 1;
    // Slot numbers are kept as int16_t; the product is formed in 64 bits so that the test itself
    // cannot overflow.
    if (static_cast<int64_t>(R0) * C0 > 0x7FFF) return kLsOverLimit;
    auto line_of = [&](const Edge& e) { return ls_table_lines(tmp.tables[e.table])[e.line]; };

    // Edge positions.
    t->x_lines = static_cast<uint16_t*>(OCR_CALLOC(nv, sizeof(uint16_t)));
    t->y_lines = static_cast<uint16_t*>(OCR_CALLOC(nh, sizeof(uint16_t)));
    if (!t->x_lines || !t->y_lines) return kLsNoMemory;
    for (int32_t i = 0; i < nv; ++i) t->x_lines[i] = tmp.v[i].pos;
    for (int32_t i = 0; i < nh; ++i) t->y_lines[i] = tmp.h[i].pos;

    // Sub-cells of every table structure.
    t->cell_counts = static_cast<uint16_t*>(OCR_CALLOC(T ? T : 1, sizeof(uint16_t)));
    t->groups = static_cast<LsCell**>(OCR_CALLOC(T ? T : 1, sizeof(LsCell*)));
    if (!t->cell_counts || !t->groups) return kLsNoMemory;
    t->group_count = T;
    int32_t cell_no = 0;
    for (uint16_t g = 0; g < T; ++g) {
        const DocTable* tb = tmp.tables[g];
        // The running cell number goes into an int16_t across all tables, so the sum is limited
        // and not just each table's count.
        if (ls_table_cell_count(tb) > 0xFFFF || cell_no + static_cast<int64_t>(ls_table_cell_count(tb)) > 0x7FFF) return kLsOverLimit;
        t->cell_counts[g] = static_cast<uint16_t>(ls_table_cell_count(tb));
        if (ls_table_cell_count(tb) == 0) continue;
        t->groups[g] = static_cast<LsCell*>(OCR_CALLOC(ls_table_cell_count(tb), sizeof(LsCell)));
        if (!t->groups[g]) return kLsNoMemory;
        for (uint32_t h = 0; h < ls_table_cell_count(tb); ++h) {
            LsCell& s = t->groups[g][h];
            s.group = static_cast<int16_t>(g);
            s.cell_index = static_cast<int16_t>(h);
            // Numbers run on from table to table: with 4 cells in the first and 3 in the second,
            // the second table's cells are 4 to 6.
            s.cell_no = static_cast<int16_t>(cell_no++);
            s.doc_cell = ls_table_cells(tb)[h];
            s.node_counts_a = static_cast<uint16_t*>(OCR_CALLOC(node_count ? node_count : 1, sizeof(uint16_t)));
            s.node_counts_b = static_cast<uint16_t*>(OCR_CALLOC(node_count ? node_count : 1, sizeof(uint16_t)));
            if (!s.node_counts_a || !s.node_counts_b) return kLsNoMemory;
            s.node_count = static_cast<int16_t>(node_count);
        }
    }
    t->cell_total = static_cast<int16_t>(cell_no);

    // Slots and the grid of slot pointers.
    const int32_t slots = R0 * C0;
    t->slots = static_cast<LsSubCell*>(OCR_CALLOC(slots, sizeof(LsSubCell)));
    if (!t->slots) return kLsNoMemory;
    t->subcell_count = static_cast<uint16_t>(slots);
    for (int32_t i = 0; i < slots; ++i) {
        LsSubCell& s = t->slots[i];
        s.slot_no = static_cast<int16_t>(i);
        s.node_counts_a = static_cast<uint16_t*>(OCR_CALLOC(node_count ? node_count : 1, sizeof(uint16_t)));
        s.node_counts_b = static_cast<uint16_t*>(OCR_CALLOC(node_count ? node_count : 1, sizeof(uint16_t)));
        if (!s.node_counts_a || !s.node_counts_b) return kLsNoMemory;
        s.node_count = static_cast<int16_t>(node_count);
    }
    t->grid = static_cast<LsSubCell***>(OCR_CALLOC(R0, sizeof(LsSubCell**)));
    if (!t->grid) return kLsNoMemory;
    auto** grid_block = static_cast<LsSubCell**>(OCR_CALLOC(slots, sizeof(LsSubCell*)));
    if (!grid_block) return kLsNoMemory;
    // All rows point into one block. Row merging later copies row contents and leaves these
    // pointers in place, so grid[0] stays the start of the allocation.
    for (int32_t r = 0; r < R0; ++r) t->grid[r] = grid_block + static_cast<size_t>(r) * C0;
    for (int32_t i = 0; i < slots; ++i) grid_block[i] = &t->slots[i];

    // Owners: later cells (nested tables come after their holder) win.
    for (uint16_t g = 0; g < T; ++g) {
        const DocTable* tb = tmp.tables[g];
        for (uint32_t hc = 0; hc < ls_table_cell_count(tb); ++hc) {
            const DocNode* cell = ls_table_cells(tb)[hc];
            if (!cell) continue;
            int32_t c0 = -1, c1 = -1, r0 = -1, r1 = -1;
            // Index i serves as a left edge and i + 1 as a right edge, so the last edge can never
            // open a cell and the first can never close one.
            for (int32_t i = 0; i < C0; ++i) {
                // Borders are matched by line identity within the cell's own table, not by
                // position, since different tables may have lines at the same place.
                if (c0 < 0 && tmp.v[i].table == g && line_of(tmp.v[i]) == cell->border_left) c0 = i;
                if (c1 < 0 && tmp.v[i + 1].table == g && line_of(tmp.v[i + 1]) == cell->border_right) c1 = i + 1;
            }
            for (int32_t i = 0; i < R0; ++i) {
                if (r0 < 0 && tmp.h[i].table == g && line_of(tmp.h[i]) == cell->border_top) r0 = i;
                if (r1 < 0 && tmp.h[i + 1].table == g && line_of(tmp.h[i + 1]) == cell->border_bottom) r1 = i + 1;
            }
            // A cell with any border not found among the edges owns no slot. It then stays unused
            // and gets no span.
            if (c0 < 0 || c1 < 0 || r0 < 0 || r1 < 0) continue;
            for (int32_t r = r0; r < r1; ++r)
                for (int32_t c = c0; c < c1; ++c) t->grid[r][c]->owner = &t->groups[g][hc];
        }
    }

    // Corners.
    const int32_t EC = C0 + 1;
    t->points = static_cast<LsGridPoint**>(OCR_CALLOC(R0 + 1, sizeof(LsGridPoint*)));
    if (!t->points) return kLsNoMemory;
    auto* edge_block = static_cast<LsGridPoint*>(OCR_CALLOC(static_cast<size_t>(R0 + 1) * EC, sizeof(LsGridPoint)));
    if (!edge_block) return kLsNoMemory;
    // There is one corner more than slots in each direction: 2 rows by 3 columns have 3 by 4
    // corners.
    for (int32_t r = 0; r <= R0; ++r) t->points[r] = edge_block + static_cast<size_t>(r) * EC;
    LsGridPoint** E = t->points;
    // Looks through the grid pointers, so after merging it answers for the merged rows and
    // columns.
    auto owner = [&](int32_t r, int32_t c) { return t->grid[r][c]->owner; };
    // The outer frame has a slot on one side only, so a border exists there wherever that slot is
    // owned. Each piece is noted at both of its ends: the left corner gets the right side, the
    // right corner the left side.
    for (int32_t c = 0; c < C0; ++c) {
        if (owner(0, c)) {
            E[0][c + 1].sides |= kLsSideLeft;
            E[0][c].sides |= kLsSideRight;
        }
        if (owner(R0 - 1, c)) {
            E[R0][c + 1].sides |= kLsSideLeft;
            E[R0][c].sides |= kLsSideRight;
        }
    }
    for (int32_t r = 0; r < R0; ++r) {
        if (owner(r, 0)) {
            E[r + 1][0].sides |= kLsSideUp;
            E[r][0].sides |= kLsSideDown;
        }
        if (owner(r, C0 - 1)) {
            E[r + 1][C0].sides |= kLsSideUp;
            E[r][C0].sides |= kLsSideDown;
        }
    }
    // Inside the grid a border runs where the owners on its two sides differ. An empty slot counts
    // as an owner of its own kind: it is parted from an owned neighbour, but not from another
    // empty slot.
    for (int32_t r = 0; r < R0; ++r)
        for (int32_t c = 1; c < C0; ++c)
            if (owner(r, c - 1) != owner(r, c)) {
                E[r + 1][c].sides |= kLsSideUp;
                E[r][c].sides |= kLsSideDown;
            }
    for (int32_t c = 0; c < C0; ++c)
        for (int32_t r = 1; r < R0; ++r)
            if (owner(r - 1, c) != owner(r, c)) {
                E[r][c + 1].sides |= kLsSideLeft;
                E[r][c].sides |= kLsSideRight;
            }
    // Each corner gets the full lines of its column and row, even where those lines do not reach
    // it; the side bits alone tell which borders meet there.
    for (int32_t r = 0; r <= R0; ++r)
        for (int32_t c = 0; c <= C0; ++c) {
            LsGridPoint& e = E[r][c];
            e.v_line = line_of(tmp.v[c]);
            e.h_line = line_of(tmp.h[r]);
            e.v_max_y = std::max(e.v_line->box.y1, e.v_line->box.y2);
            e.v_min_y = std::min(e.v_line->box.y1, e.v_line->box.y2);
            e.h_max_x = std::max(e.h_line->box.x1, e.h_line->box.x2);
            e.h_min_x = std::min(e.h_line->box.x1, e.h_line->box.x2);
        }

    // Weights two positions by line length, so the longer line moves less: lengths 300 and 100 at
    // 40 and 44 give (12000 + 4400) / 400 = 41.
    auto mean = [](int64_t a, int64_t pa, int64_t b, int64_t pb) {
        // Two lines of no length weigh alike.
        if (a + b == 0) return static_cast<uint16_t>((pa + pb) / 2);
        return static_cast<uint16_t>((a * pa + b * pb) / (a + b));
    };
    // Keeps the chosen sides of both corners and widens the line extents to cover both, so that a
    // later merge weighs the joined line by its whole reach.
    auto merge_into = [](LsGridPoint& into, const LsGridPoint& from, uint16_t from_mask, uint16_t own_mask) {
        into.sides = static_cast<uint16_t>((from.sides & from_mask) | (into.sides & own_mask));
        into.v_max_y = std::max(into.v_max_y, from.v_max_y);
        into.h_max_x = std::max(into.h_max_x, from.h_max_x);
        into.v_min_y = std::min(into.v_min_y, from.v_min_y);
        into.h_min_x = std::min(into.h_min_x, from.h_min_x);
    };

    // Close rows.
    int32_t R = R0;
    // After a merge r stays put, so the merged edge is compared with the next one. With a gap of 5
    // and equal lengths, edges at 10, 13 and 20 become 11 and 20, as 20 - 11 is no longer below
    // the gap.
    for (int32_t r = 0; r < R;) {
        // The edges are sorted, so a difference is never negative and a gap of 0 merges nothing.
        if (static_cast<int32_t>(t->y_lines[r + 1]) - t->y_lines[r] >= row_gap) {
            ++r;
            continue;
        }
        // All corners of a row carry the same horizontal line, so the first column is enough to
        // get its length.
        const int64_t a = E[r][0].h_max_x - E[r][0].h_min_x, b = E[r + 1][0].h_max_x - E[r + 1][0].h_min_x;
        t->y_lines[r] = mean(a, t->y_lines[r], b, t->y_lines[r + 1]);
        for (int32_t c = 0; c <= C0; ++c) {
            // The row between the two edges disappears. The upper corner's down side and the lower
            // corner's up side ran through it and are dropped; left and right sides are kept from
            // both.
            merge_into(E[r + 1][c], E[r][c], kLsSideUp | kLsSideLeft | kLsSideRight,
                       kLsSideDown | kLsSideLeft | kLsSideRight);
            E[r][c] = E[r + 1][c];
        }
        for (int32_t k = r + 1; k < R; ++k) std::memcpy(E[k], E[k + 1], sizeof(LsGridPoint) * EC);
        // Slot row r is overwritten by the rows below it. The slots themselves stay in t->slots,
        // but a cell that owned only slots of this row is no longer reached through the grid.
        for (int32_t k = r; k + 1 < R; ++k) std::memcpy(t->grid[k], t->grid[k + 1], sizeof(LsSubCell*) * C0);
        for (int32_t k = r + 1; k < R; ++k) t->y_lines[k] = t->y_lines[k + 1];
        --R;
    }
    // Close columns.
    int32_t C = C0;
    for (int32_t c = 0; c < C;) {
        if (static_cast<int32_t>(t->x_lines[c + 1]) - t->x_lines[c] >= col_gap) {
            ++c;
            continue;
        }
        const int64_t a = E[0][c].v_max_y - E[0][c].v_min_y, b = E[0][c + 1].v_max_y - E[0][c + 1].v_min_y;
        t->x_lines[c] = mean(a, t->x_lines[c], b, t->x_lines[c + 1]);
        for (int32_t r = 0; r <= R; ++r) {
            // The same for a vanishing column: the left corner's right side and the right corner's
            // left side lay inside it and are dropped.
            merge_into(E[r][c + 1], E[r][c], kLsSideUp | kLsSideDown | kLsSideLeft,
                       kLsSideUp | kLsSideDown | kLsSideRight);
            E[r][c] = E[r][c + 1];
            // Source and target overlap within one row, hence memmove. The corners c + 2 to C
            // move, which is C - c - 1 of them.
            std::memmove(&E[r][c + 1], &E[r][c + 2], sizeof(LsGridPoint) * (C - c - 1));
        }
        for (int32_t r = 0; r < R; ++r)
            std::memmove(&t->grid[r][c], &t->grid[r][c + 1], sizeof(LsSubCell*) * (C - c - 1));
        for (int32_t k = c + 1; k < C; ++k) t->x_lines[k] = t->x_lines[k + 1];
        --C;
    }

    // Spans of the owned slots.
    for (int32_t r = 0; r < R; ++r)
        for (int32_t c = 0; c < C; ++c)
            if (LsCell* s = owner(r, c)) {
                s->col_first = s->row_first = s->inner_col_first = s->inner_row_first = 0xFFFF;
                s->col_end = s->row_end = s->inner_col_end = s->inner_row_end = 0;
            }
    for (int32_t r = 0; r < R; ++r)
        for (int32_t c = 0; c < C; ++c)
            if (LsCell* s = owner(r, c)) {
                // Ends are exclusive: a cell owning the slots in row 1, columns 2 and 3, gets
                // columns 2 to 4 and rows 1 to 2.
                s->used = 1;
                s->col_first = std::min<uint16_t>(s->col_first, static_cast<uint16_t>(c));
                s->row_first = std::min<uint16_t>(s->row_first, static_cast<uint16_t>(r));
                s->col_end = std::max<uint16_t>(s->col_end, static_cast<uint16_t>(c + 1));
                s->row_end = std::max<uint16_t>(s->row_end, static_cast<uint16_t>(r + 1));
            }
    // Inner spans: slots inside a cell's span that another cell owns (each
    // cell looks over its own span only).
    for (uint16_t g = 0; g < T; ++g)
        for (uint16_t k = 0; t->groups[g] && k < t->cell_counts[g]; ++k) {
            LsCell& s = t->groups[g][k];
            if (!s.used) continue;
            for (int32_t r = s.row_first; r < s.row_end; ++r)
                for (int32_t c = s.col_first; c < s.col_end; ++c) {
                    const LsCell* own = owner(r, c);
                    // Empty slots do not count as inner. A holder over columns 0 to 4 and rows 0
                    // to 3, with nested cells in row 1, columns 1 and 2, gets inner columns 1 to 3
                    // and inner rows 1 to 2. With no foreign slot the inner span keeps its empty
                    // start values.
                    if (!own || own == &s) continue;
                    s.inner_col_first = std::min<uint16_t>(s.inner_col_first, static_cast<uint16_t>(c));
                    s.inner_row_first = std::min<uint16_t>(s.inner_row_first, static_cast<uint16_t>(r));
                    s.inner_col_end = std::max<uint16_t>(s.inner_col_end, static_cast<uint16_t>(c + 1));
                    s.inner_row_end = std::max<uint16_t>(s.inner_row_end, static_cast<uint16_t>(r + 1));
                }
        }
    // These limits describe the merged grid, while subcell_count still holds the number of slots
    // before merging.
    t->col_first = 0;
    t->row_first = 0;
    t->col_end = static_cast<uint16_t>(C);
    t->row_end = static_cast<uint16_t>(R);
    t->x_count = static_cast<uint16_t>(C + 1);
    t->y_count = static_cast<uint16_t>(R + 1);
    return 0;
}

}  // namespace

// Cuts only the skipped or null tables at the end: of five tables with the last two skipped, 3
// remain, and a skipped one in between still counts. The result is at least 1, even for an empty
// list.
uint32_t ls_trim_subcells(DocTable* const* tables, uint16_t* count) {
    if (!count) return kLsMissing;
    int32_t last = -1;
    for (uint16_t i = 0; tables && i < *count; ++i)
        if (tables[i] && !ls_table_skipped(tables[i])) last = i;
    *count = static_cast<uint16_t>(last < 0 ? 1 : last + 1);
    return 0;
}

// A skipped table also hides everything nested in it. This walk must take the same path as
// ls_list_tables, since its count sizes the list that one fills without a bounds check.
void ls_count_tables(const DocTable* table, uint16_t* count) {
    if (!table || !count || ls_table_skipped(table)) return;
    ++*count;
    ForNestedTables(table, [count](const DocTable* nested) { ls_count_tables(nested, count); });
}

// A holder is entered before the tables nested in its cells; BuildGrid relies on this order when
// nested cells take over slots from the holder.
void ls_list_tables(DocTable** list, uint16_t* fill, DocTable* table) {
    if (!table || !list || !fill || ls_table_skipped(table)) return;
    list[(*fill)++] = table;
    ForNestedTables(table, [list, fill](DocTable* nested) { ls_list_tables(list, fill, nested); });
}

uint32_t ls_collect_tables(DocTable* const* tables, uint16_t count, DocTable*** out, uint16_t* total) {
    if (!out || !total) return kLsMissing;
    *out = nullptr;
    *total = 0;
    uint16_t n = 0;
    for (uint16_t i = 0; tables && i < count; ++i) ls_count_tables(tables[i], &n);
    // An empty result still gets an allocation, so null means out of memory only. On success the
    // list belongs to the caller.
    auto** list = static_cast<DocTable**>(OCR_CALLOC(n ? n : 1, sizeof(DocTable*)));
    if (!list) return kLsNoMemory;
    uint16_t fill = 0;
    for (uint16_t i = 0; tables && i < count; ++i) ls_list_tables(list, &fill, tables[i]);
    *out = list;
    *total = fill;
    return 0;
}

// Allocates one code array per table into codes. After a failure the arrays made so far remain
// there for the caller to free.
uint32_t ls_classify_lines(DocTable* const* tables, uint16_t count, uint16_t** codes) {
    if (!codes || (count && !tables)) return kLsMissing;
    for (uint16_t g = 0; g < count; ++g) {
        const DocTable* tb = tables[g];
        codes[g] = static_cast<uint16_t*>(OCR_CALLOC(ls_table_line_count(tb) ? ls_table_line_count(tb) : 1, sizeof(uint16_t)));
        if (!codes[g]) return kLsNoMemory;
        for (uint32_t j = 0; j < ls_table_line_count(tb); ++j) {
            const DocRuledLine* l = ls_table_lines(tb)[j];
            uint16_t code = 0;
            for (uint32_t h = 0; l && h < ls_table_cell_count(tb); ++h) {
                const DocNode* cell = ls_table_cells(tb)[h];
                if (!cell) continue;
                // One cell adds one bit, with the side borders tested first, but different cells
                // can add different bits. A line that is the left border of one cell and the top
                // border of another ends up with 3.
                if (cell->border_left == l || cell->border_right == l) code |= 2;
                else if (cell->border_top == l || cell->border_bottom == l) code |= 1;
            }
            codes[g][j] = code;
        }
    }
    return 0;
}

uint32_t ls_cornertomatrix_first(const LsParams* params, const LsBooking*, DocTable* const* tables,
                                 uint16_t table_count, LsWork* table, uint16_t node_count, uint16_t* rejected) {
    if (!params) return kLsMissing;
    // One gap serves both directions here, while the second generation passes separate row and
    // column gaps.
    return BuildGrid(params->area.merge_gap, params->area.merge_gap, tables, table_count, table, node_count,
                     rejected);
}

uint32_t ls_cornertomatrix(const LsParams2* params, const LsBooking*, DocTable* const* tables,
                           uint16_t table_count, LsWork* table, uint16_t node_count, uint16_t* rejected) {
    // The parameter maker leaves the row gap at 0: the second generation merges no rows.
    const LsParams2Geometry& area = ls_params2_geometry(params);
    return BuildGrid(area.row_merge_gap, area.col_merge_gap, tables, table_count, table, node_count, rejected);
}
