// Forms drawn by code for the steps after tree building: ruled tables with
// their table records made by the real sub-cell and corner-matrix steps, a
// two-by-two form with an item over its data, a text line with wildcard
// data, and a list table with header items, with their trees.
#pragma once

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestTree.h"

#include <deque>
#include <vector>

namespace lstest {

// A ruled table of the page with its table record, made by the real
// sub-cell and corner-matrix steps; every drawn cell holds text.
struct Page {
    lstest::Doc doc;
    LsParams params{};
    LsBooking stats{20, 0, nullptr};
    LsWork* tables = nullptr;
    uint16_t count = 0;
    DocBlock* block = nullptr;
    std::deque<LsExtract> extracts;
    uint32_t made = 0;

    Page(const std::vector<uint16_t>& xs, const std::vector<uint16_t>& ys, int skip = -1) {
        ls_make_params(&params);
        block = doc.Table(xs, ys, nullptr, skip);
        for (uint32_t c = 0; c < block->cell_count; ++c) doc.Text(doc.Cell(block, c), 1);
        made = ls_make_subcell(doc.get(), &params, &stats, &tables, &count, 4);
        if (made == 0 && count == 1) tables[0].node_count = 4;
    }
    ~Page() {
        for (uint16_t t = 0; t < count; ++t) ls_free(&tables[t]);
        OCR_FREE(tables);
    }
    LsWork& t() { return tables[0]; }
    DocNode* cell(int i) { return doc.Cell(block, static_cast<uint32_t>(i)); }
    // A data candidate of the table for node n with its area and flags.
    void Data(int16_t node, int16_t flags, std::vector<uint16_t> area) {
        auto* c = static_cast<LsCandidate*>(OCR_CALLOC(1, sizeof(LsCandidate)));
        LsExtract* e = &extracts.emplace_back();
        for (int k = 0; k < 4; ++k) e->area[k] = area[static_cast<size_t>(k)];
        c->extract = e;
        c->node_no = node;
        c->flags = flags;
        t().data = static_cast<LsCandidate**>(OCR_REALLOC(t().data, (t().data_count + 1u) * sizeof(LsCandidate*)));
        t().data[t().data_count++] = c;
    }
};

// The drawn two-by-two table of the data-location tests: cells 0 1 above
// 2 3, columns 100-300-500, rows 100-200-300.
struct Form {
    Page page{{100, 300, 500}, {100, 200, 300}};
    lstest::Tree tree;
    LogicalNode* root = nullptr;
    LogicalNode* item = nullptr;
    LogicalNode* data = nullptr;
    std::deque<LsNodeDef> defs_list;
    std::vector<LsNodeDef*> defs_ptr;
    LsNodeDefSet defs{};
    Form() {
        root = tree.Node(nullptr, 0, 1);
        item = tree.Node(root, 0, 2);
        data = tree.Node(item, 1, 3);
        for (uint32_t id = 1; id <= 3; ++id) {
            LsNodeDef* d = &defs_list.emplace_back();
            d->id = id;
            d->kind = id == 3 ? 1 : 0;
            defs_ptr.push_back(d);
        }
        defs.nodes = defs_ptr.data();
        defs.node_count = 3;
    }
    uint32_t Build(LsSubCellMap* m) {
        if (const uint32_t r = ls_cell_fill(&page.t())) return r;
        return ls_SetSubCellMap(&page.t(), m, tree.get(), page.doc.root(), page.doc.get());
    }
};

// Area extension on one text line: the item "No" at 50-100, the data "12"
// at 200-240 (pitch 21, gap limit 31) with characters beside it.
struct Line {
    lstest::Doc doc;
    LsParams params{};
    lstest::Tree tree;
    LogicalNode* item;
    LogicalNode* data;
    LogicalString* cell;
    char star[2] = "*";
    char lead[4] = "*12";
    LsPatternPiece piece{star, nullptr, 0, nullptr, 0, 0, 0};
    LsPatternDef pattern{&piece, 1};
    LsStringDef string{};
    LsNodeDef defs[2]{};
    LsNodeDef* list[2] = {&defs[0], &defs[1]};
    LsNodeDefSet set{0, list, 2, nullptr, 0};
    Line() {
        ls_make_params(&params);
        item = tree.Node(nullptr, 0, 1);
        data = tree.Node(item, 1, 2);
        tree.Cell(item, 50, 100, 100, 120);
        cell = tree.Cell(data, 200, 100, 240, 120, nullptr, "12");
        string.flags = kLsStringExtend;
        string.patterns = &pattern;
        string.pattern_count = 1;
        defs[0].id = 1;
        defs[1].id = 2;
        defs[1].kind = 1;
        defs[1].strings = &string;
        defs[1].string_count = 1;
        DocBlock* b = doc.TextBlock(doc.root());
        doc.Char(b, nullptr, {60, 100, 80, 120}, {'N'});    // in the item's columns
        doc.Char(b, nullptr, {110, 100, 118, 120}, {'W'});  // gap 32 to the next
        doc.Char(b, nullptr, {150, 100, 169, 120}, {'X'});  // gap 31 to the cell
        doc.Char(b, nullptr, {271, 100, 291, 120}, {'A'});  // gap 31
        doc.Char(b, nullptr, {323, 100, 340, 120}, {0x8250});  // gap 32
    }
    uint32_t Run() { return LS_Extend_AreaData(tree.array(), 1, &set, doc.get(), &params, nullptr); }
};

// Nodes: 0 the form (node_type 2), 1 the list (repeating), 2 4 6 the
// header items "Item", "Qty", "Price" with the data nodes 3 5 7, and 8
// "Total" below the list with its data node 9.
struct ListForm {
    lstest::Doc doc;
    LsParams params{};
    LsBooking stats{20, 0, nullptr};
    LsWork* tables = nullptr;
    uint16_t table_count = 0;
    LsNodeInfo infos[10]{};
    std::vector<uint16_t> parent{0, 1, 2, 1, 4, 1, 6, 0, 8}, child{1, 2, 3, 4, 5, 6, 7, 8, 9};
    lstest::Tree tree;
    std::vector<LogicalNode*> nodes;
    std::deque<LsExtract> extracts;
    bool ok = false;

    ListForm(const std::vector<uint16_t>& ys) {
        ls_make_params(&params);
        DocBlock* t = doc.Table({100, 250, 400, 550}, ys);
        for (uint32_t c = 0; c < t->cell_count; ++c) doc.Text(doc.Cell(t, c), 1);
        if (ls_make_subcell(doc.get(), &params, &stats, &tables, &table_count, 10) || table_count != 1) return;
        const int parents[10] = {-1, 0, 1, 2, 1, 4, 1, 6, 0, 8};
        for (uint16_t i = 0; i < 10; ++i) {
            infos[i].node_no = i;
            infos[i].kind = (i == 3 || i == 5 || i == 7 || i == 9) ? 1 : 0;
            nodes.push_back(tree.Node(parents[i] < 0 ? nullptr : nodes[static_cast<size_t>(parents[i])],
                                      infos[i].kind, i));
        }
        nodes[0]->attribute = 2;
        nodes[1]->attribute = 1;
        ok = ls_make_nodeinfo(&params, nullptr, &t0(), infos, 10) == 0 &&
             ls_nodeinfo_link(&params, nullptr, &t0(), 10, 9, parent.data(), child.data()) == 0;
    }
    ~ListForm() {
        if (tables) ls_nodeinfo_free(&params, nullptr, &tables[0]);
        for (uint16_t i = 0; i < table_count; ++i) ls_free(&tables[i]);
        OCR_FREE(tables);
    }
    LsWork& t0() { return tables[0]; }
    LsNodeWork* w(int n) { return t0().nodes[n]; }

    // A candidate of node n over the grid slot (r, c) with its hit box;
    // the table owns it.
    LsCandidate* Cand(int n, bool data, int r, int c, std::vector<uint16_t> area) {
        auto* x = static_cast<LsCandidate*>(OCR_CALLOC(1, sizeof(LsCandidate)));
        LsExtract* e = &extracts.emplace_back();
        for (int k = 0; k < 4; ++k) e->area[k] = area[static_cast<size_t>(k)];
        x->extract = e;
        x->node_no = static_cast<int16_t>(n);
        x->node = w(n);
        x->subcells = static_cast<LsCell**>(OCR_CALLOC(1, sizeof(LsCell*)));
        x->subcells[0] = t0().grid[r][c]->owner;
        x->subcell_count = 1;
        LsCandidate*** table_list = data ? &t0().data : &t0().items;
        uint16_t* table_count_ = data ? &t0().data_count : &t0().item_count;
        *table_list = static_cast<LsCandidate**>(OCR_REALLOC(*table_list, (*table_count_ + 1u) * sizeof(LsCandidate*)));
        (*table_list)[(*table_count_)++] = x;
        LsCandidate*** list = data ? &w(n)->data_cands : &w(n)->item_cands;
        uint16_t* count = data ? &w(n)->data_cand_count : &w(n)->item_cand_count;
        *list = static_cast<LsCandidate**>(OCR_REALLOC(*list, (*count + 1u) * sizeof(LsCandidate*)));
        (*list)[(*count)++] = x;
        return x;
    }
    // A header item picked in the first row, column c.
    void Header(int n, int c) {
        Cand(n, false, 0, c, {static_cast<uint16_t>(110 + 150 * c), 105, static_cast<uint16_t>(160 + 150 * c), 130});
        ls_nodeinfo_add_cell(w(n), w(n)->item_cand_count - 1);
        w(n)->state = 0x11;
    }
    void Headers() {
        Header(2, 0);
        Header(4, 1);
        Header(6, 2);
    }
    uint32_t Run() { return fu_list_data_location(&t0(), doc.get(), tree.get(), nullptr, &params, &stats); }
    const LogicalString* Cell(int n) { return nodes[static_cast<size_t>(n)]->connected_count ? nodes[static_cast<size_t>(n)]->connected[0] : nullptr; }
};

}  // namespace lstest
