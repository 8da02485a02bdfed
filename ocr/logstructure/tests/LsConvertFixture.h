// Fixtures of the conversion-record tests: a definition made through the
// editing exports, keyword objects over drawn boxes and cells, and a work
// record of a ruled grid.
#pragma once

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsConvert.h"
#include "ocr/logstructure/LsMetaStructure.h"
#include "ocr/logstructure/LsParams2.h"

#include <gtest/gtest.h>

#include <vector>

namespace lsconv {

// A definition root -> item (10) -> data (11), made through the exports;
// the item's word is `keyword`.
struct Definition {
    MetaLogicalStructure* m = nullptr;
    LsParams2 defaults{};
    // The defaults have to be made before the root, which is created from them. The keyword
    // records are locals of the constructor; what remains afterwards is m. One node record serves
    // as both the item and the data argument.
    explicit Definition(const char* keyword = "Total") {
        EXPECT_EQ(ls_make_params2(&defaults), 0u);
        EXPECT_EQ(yobl_ocr_meta_logical_structure_make_root_node(&m, &defaults), 0u);
        LogicalString s{};
        s.keyword = const_cast<char*>(keyword);
        LogicalString* strings[] = {&s};
        LogicalCandidate g{strings, 1};
        LogicalCandidate* groups[] = {&g};
        LogicalNode n{};
        n.candidates = groups;
        n.candidate_count = 1;
        EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &n, &n, 0), 0u);
    }
    // Takes the definition apart from the inside out: node 10, then what the root holds, the root,
    // the arrays, and m last. m->defaults and defaults are cleared separately because each holds
    // its own parameters. A test that alters the definition has to restore it before this runs.
    ~Definition() {
        EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(m, 10), 0u);
        ls_params_clear(&m->root->params);
        OCR_FREE(m->root->name);
        OCR_FREE(m->root);
        OCR_FREE(m->nodes);
        OCR_FREE(m->strings);
        ls_params_clear(&m->defaults);
        OCR_FREE(m);
        ls_params_clear(&defaults);
    }
};

// A keyword object of one character at x (or over the given box), in the
// given cells.
inline LsObject* Hit(uint16_t x, std::vector<DocNode*> cells = {}, OcrBox box = {0, 0, 0, 0}) {
    // A right edge of 0 stands for "no box given", so x is ignored whenever a real box is passed.
    if (box.x2 == 0) box = {x, 10, static_cast<uint16_t>(x + 20), 30};
    auto* o = static_cast<LsObject*>(OCR_CALLOC(1, sizeof(LsObject)));
    o->area[0] = o->e_area[0] = box.x1;
    o->area[1] = o->e_area[1] = box.y1;
    o->area[2] = o->e_area[2] = box.x2;
    o->area[3] = o->e_area[3] = box.y2;
    o->num = 1;
    o->chars = static_cast<DocChar**>(OCR_CALLOC(1, sizeof(DocChar*)));
    o->chars[0] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    o->chars[0]->box = box;
    o->no_cell = cells.empty() ? 1 : 0;
    if (!cells.empty()) {
        o->cell_count = static_cast<int32_t>(cells.size());
        o->cells = static_cast<DocNode**>(OCR_CALLOC(cells.size(), sizeof(DocNode*)));
        for (size_t k = 0; k < cells.size(); ++k) o->cells[k] = cells[k];
        // Tables, groups and extra run parallel to cells and start out zeroed; linking the hits to
        // the work cells fills them in.
        o->cell_tables = static_cast<void**>(OCR_CALLOC(cells.size(), sizeof(void*)));
        o->cell_groups = static_cast<int32_t*>(OCR_CALLOC(cells.size(), sizeof(int32_t)));
        o->cell_extra = static_cast<LsCell**>(OCR_CALLOC(cells.size(), sizeof(LsCell*)));
    }
    return o;
}
inline LsHitSet* Set(std::vector<LsObject*> hits) {
    auto* s = static_cast<LsHitSet*>(OCR_CALLOC(1, sizeof(LsHitSet)));
    s->extract_count = static_cast<int32_t>(hits.size());
    // The extra slot keeps a null after the last hit and gives an empty set a real allocation. The
    // set takes over the hits.
    s->extracts = static_cast<LsObject**>(OCR_CALLOC(hits.size() + 1, sizeof(LsObject*)));
    for (size_t i = 0; i < hits.size(); ++i) s->extracts[i] = hits[i];
    return s;
}
// The position in the array is the node's index, with the sets of the classes following those of
// the nodes. Null entries are allowed for nodes without hits.
inline LsHitSet** Sets(std::vector<LsHitSet*> sets) {
    auto** a = static_cast<LsHitSet**>(OCR_CALLOC(sets.size(), sizeof(LsHitSet*)));
    for (size_t i = 0; i < sets.size(); ++i) a[i] = sets[i];
    return a;
}

// A ruled grid of one table: every box its own cell, each with its
// document cell (the table block holds them all).
struct Grid {
    // The lines and not the columns: three x values make two columns. work and the cells point
    // into the members below, so a copy of a Grid would still refer to the original.
    std::vector<uint16_t> xs, ys;
    DocBlock table{};
    std::vector<DocNode> doc_cells;
    std::vector<LsCell> cells;
    std::vector<LsSubCell> subs;
    std::vector<LsSubCell*> boxes;
    std::vector<LsSubCell**> rows;
    LsCell* groups[1];
    uint16_t counts[1];
    LsWork work{};
    Grid(std::vector<uint16_t> x, std::vector<uint16_t> y) : xs(std::move(x)), ys(std::move(y)) {
        const int nc = static_cast<int>(xs.size()) - 1, nr = static_cast<int>(ys.size()) - 1;
        table.box = {xs.front(), ys.front(), xs.back(), ys.back()};
        // All arrays get their final size before the loop takes addresses of their elements;
        // growing them later would leave those pointers dangling.
        doc_cells.resize(static_cast<size_t>(nc * nr));
        cells.resize(doc_cells.size());
        subs.resize(doc_cells.size());
        boxes.resize(doc_cells.size());
        for (int r = 0; r < nr; ++r)
            for (int c = 0; c < nc; ++c) {
                // Row by row: with 3 columns, column 2 of row 1 is index 1 * 3 + 2 = 5. The same
                // index serves doc_cells, cells, subs and boxes.
                const size_t i = static_cast<size_t>(r * nc + c);
                doc_cells[i].owner = &table;
                doc_cells[i].box = {xs[c], ys[r], xs[c + 1], ys[r + 1]};
                LsCell& cell = cells[i];
                cell.cell_index = static_cast<int16_t>(i);
                cell.col_first = static_cast<uint16_t>(c);
                cell.col_end = static_cast<uint16_t>(c + 1);
                cell.row_first = static_cast<uint16_t>(r);
                cell.row_end = static_cast<uint16_t>(r + 1);
                cell.doc_cell = &doc_cells[i];
                subs[i].owner = &cell;
                boxes[i] = &subs[i];
            }
        // Each entry points at the first box of its row, so work.grid[r][c] reaches a box by row
        // and then column.
        for (int r = 0; r < nr; ++r) rows.push_back(&boxes[static_cast<size_t>(r * nc)]);
        groups[0] = cells.data();
        counts[0] = static_cast<uint16_t>(cells.size());
        work.col_end = static_cast<uint16_t>(nc);
        work.row_end = static_cast<uint16_t>(nr);
        // Line counts are one more than the column and row ends, because the closing line is
        // included.
        work.x_count = static_cast<uint16_t>(xs.size());
        work.y_count = static_cast<uint16_t>(ys.size());
        work.x_lines = xs.data();
        work.y_lines = ys.data();
        work.grid = rows.data();
        work.group_count = 1;
        work.groups = groups;
        work.cell_counts = counts;
    }
    // Gives the document cell by column and then row, ready to be passed to Hit. Both must lie
    // inside the grid.
    DocNode* At(int c, int r) { return &doc_cells[static_cast<size_t>(r * (static_cast<int>(xs.size()) - 1) + c)]; }
};

}  // namespace lsconv
