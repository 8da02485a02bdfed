// A drawn list table with the conversion records of the second generation,
// for the list data placement.
#pragma once

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsConvert.h"
#include "ocr/logstructure/LsDataLocation2.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestTree.h"

#include <deque>
#include <vector>

namespace lstest {

// The drawn list of ListForm's grid with the conversion records of the
// second generation: nodes 0 the form (members of a list below it), 1 the
// list, 2 4 6 header items with the data nodes 3 5 7, 8 an item of the form
// with the data node 9. Candidates' objects point at the work cells.
struct ListForm2 {
    Doc doc;
    LsParams params{};
    LsBooking booking{20, 0, nullptr};
    LsWork* tables = nullptr;
    uint16_t table_count = 0;
    Tree tree;
    std::deque<MetaNode> metas;
    std::deque<LsConvertNode> cnodes;
    std::vector<LsConvertNode*> cnode_list;
    std::deque<LsExtract2> objects;
    std::deque<LsCandidate2> cands;
    std::deque<LsLevel> levels;
    std::deque<std::vector<LsCandidate2*>> cand_lists;
    std::deque<std::vector<LsConvertNode*>> child_lists;
    std::deque<LsCell*> cell_slots;
    std::vector<LsLevel*> level_slots;
    std::vector<LogicalNode*> nodes;
    LsConvert conv{};
    bool ok = false;

    explicit ListForm2(const std::vector<uint16_t>& ys, bool header_data = true,
                       const std::vector<uint16_t>& xs = {100, 250, 400, 550}) {
        ls_make_params(&params);
        DocBlock* t = doc.Table(xs, ys);
        for (uint32_t c = 0; c < t->cell_count; ++c) doc.Text(doc.Cell(t, c), 1);
        if (ls_make_subcell(doc.get(), &params, &booking, &tables, &table_count, 10) || table_count != 1) return;
        const int parents[10] = {-1, 0, 1, 2, 1, 4, 1, 6, 0, 8};
        level_slots.resize(10);
        for (int i = 0; i < 10; ++i) {
            const bool data = header_data ? (i == 3 || i == 5 || i == 7 || i == 9) : i == 9;
            MetaNode& m = metas.emplace_back();
            m.id = i;
            m.kind = data ? 1 : 0;
            nodes.push_back(tree.Node(parents[i] < 0 ? nullptr : nodes[static_cast<size_t>(parents[i])], m.kind,
                                      static_cast<uint32_t>(i)));
            LsConvertNode& n = cnodes.emplace_back();
            n.meta = &m;
            LsLevel& l = levels.emplace_back();
            l.owner = &n;
            level_slots[static_cast<size_t>(i)] = &l;
            n.levels = &level_slots[static_cast<size_t>(i)];
            n.level_count = 1;
            cnode_list.push_back(&n);
            if (parents[i] >= 0) {
                LsConvertNode* p = cnode_list[static_cast<size_t>(parents[i])];
                n.parent = p;
                std::vector<LsConvertNode*>* kids = nullptr;
                for (auto& v : child_lists)
                    if (!v.empty() && v[0]->parent == p) kids = &v;
                if (!kids) kids = &child_lists.emplace_back();
                kids->push_back(&n);
                p->children = kids->data();
                p->child_count = static_cast<int32_t>(kids->size());
            }
        }
        nodes[0]->attribute = 2;
        nodes[1]->attribute = 1;
        conv.root = cnode_list[0];
        conv.nodes = cnode_list.data();
        conv.node_count = 10;
        conv.booking = &booking;
        ok = true;
    }
    ~ListForm2() {
        for (uint16_t i = 0; i < table_count; ++i) ls_free(&tables[i]);
        OCR_FREE(tables);
    }
    LsWork& t0() { return tables[0]; }
    // A level-0 candidate of node n over the work cell at (r, c).
    LsCandidate2* Cand(int n, int r, int c, std::vector<uint16_t> area, int32_t origin = 0) {
        LsExtract2& o = objects.emplace_back();
        for (int k = 0; k < 4; ++k) o.area[k] = o.e_area[k] = area[static_cast<size_t>(k)];
        o.origin = origin;
        o.rate = 1.0f;  // every character of the object matched
        LsCell*& slot = cell_slots.emplace_back(t0().grid[r][c]->owner);
        o.cell_extra = &slot;
        o.cells = &slot->doc_cell;
        o.cell_count = 1;
        LsCandidate2& x = cands.emplace_back();
        x.object = &o;
        LsLevel* l = level_slots[static_cast<size_t>(n)];
        x.owner = l;
        std::vector<LsCandidate2*>* list = nullptr;
        for (auto& v : cand_lists)
            if (!v.empty() && v[0]->owner == l) list = &v;
        if (!list) list = &cand_lists.emplace_back();
        list->push_back(&x);
        l->cands = list->data();
        l->cand_count = static_cast<int32_t>(list->size());
        return &x;
    }
    // A header item decided by the record rows in the first row, column c.
    void Header(int n, int c) {
        LsConvertNode& node = *cnode_list[static_cast<size_t>(n)];
        node.state.chosen =
            Cand(n, 0, c, {static_cast<uint16_t>(110 + 150 * c), 105, static_cast<uint16_t>(160 + 150 * c), 130});
        node.state.state = 0x11;
    }
    void Headers() {
        Header(2, 0);
        Header(4, 1);
        Header(6, 2);
    }
    uint32_t Run() { return ls_list_data2(&t0(), doc.get(), tree.get(), &conv); }
    const LogicalString* First(int n) {
        const LogicalNode* x = nodes[static_cast<size_t>(n)];
        return x->connected_count ? x->connected[0] : nullptr;
    }
};

}  // namespace lstest
