// A drawn two-by-two ruled table with the node information, node work
// records and keyword sets of a small definition, for the set-building
// tests.
#pragma once

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <deque>
#include <vector>

namespace lstest {

// The definition: root 0; 1 "total" (item texts "Total", "Sum", weight 800)
// over 2 "amount" (data); 3 "tax" (item text "Tax"); two extra definitions.
// The table: columns 100-300-500, rows 100-200-300.
struct SetRun {
    lstest::Doc doc;
    LsParams params{};
    LsBooking stats{20, 0, nullptr};
    // The definition records take char pointers, so the literals lose their const here. They stay
    // read-only: a step that wrote into these texts would have undefined behaviour.
    char* item_texts[2] = {const_cast<char*>("Total"), const_cast<char*>("Sum")};
    char* tax_texts[1] = {const_cast<char*>("Tax")};
    LsPatternDef pattern{};
    LsStringDef strings[3]{};
    LsExtraDef extra_defs[2] = {{1, const_cast<char*>("first")}, {2, const_cast<char*>("second")}};
    LsExtraDef* extra_list[2] = {&extra_defs[0], &extra_defs[1]};
    // list and the parent links hold addresses of these records; a deque keeps them valid while
    // the constructor adds nodes at its end.
    std::deque<LsNodeDef> nodes;
    std::vector<LsNodeDef*> list;
    LsNodeDefSet defs{};
    // ls_read_nodeinfo fills these pointers and links from defs, and ls_read_nodeinfo_free takes
    // the pointers back in the destructor.
    uint16_t *parent = nullptr, *child = nullptr, *conv = nullptr;
    LsNodeInfo* infos = nullptr;
    LsStringInfo* string_infos = nullptr;
    LsNodeStrings* ns = nullptr;
    uint16_t links = 0;
    LsWork* tables = nullptr;
    uint16_t table_count = 0;
    LsItemWord total_words[2]{}, tax_words[1]{};
    LsDataWord amount_words[1]{}, extra_words[2]{};
    // Indexed by definition number: entries 1 to 3 belong to the nodes of that number, 4 and 5 to
    // the two extra definitions, and entry 0 stays empty because the root has no strings.
    LsKeywordSet sets[6]{};
    std::deque<std::vector<LsExtract>> hits;
    bool ok = false;

    SetRun() {
        ls_make_params(&params);
        DocBlock* t = doc.Table({100, 300, 500}, {100, 200, 300});
        for (uint32_t c = 0; c < t->cell_count; ++c) doc.Text(doc.Cell(t, c), 2);
        for (int i = 0; i < 4; ++i) {
            LsNodeDef* d = &nodes.emplace_back();
            // Node 2 hangs below node 1, and nodes 1 and 3 below the root. A parent is already in
            // the deque when its child is made, so the index is valid.
            d->parent = i == 0 ? nullptr : &nodes[i == 2 ? 1 : 0];
            d->kind = i == 2 ? 1 : 0;
            list.push_back(d);
        }
        strings[0].texts = item_texts;
        strings[0].text_count = 2;
        strings[0].prior = 800;
        strings[1].patterns = &pattern;
        strings[1].pattern_count = 1;
        strings[1].prior = 500;
        strings[2].texts = tax_texts;
        strings[2].text_count = 1;
        nodes[1].strings = &strings[0];
        nodes[2].strings = &strings[1];
        nodes[3].strings = &strings[2];
        nodes[1].string_count = nodes[2].string_count = nodes[3].string_count = 1;
        nodes[2].extra = &extra_defs[0];
        defs.nodes = list.data();
        defs.node_count = 4;
        defs.string_total = 3;
        defs.extras = extra_list;
        defs.extra_count = 2;
        total_words[0].text = item_texts[0];
        total_words[1].text = item_texts[1];
        tax_words[0].text = tax_texts[0];
        sets[1] = {total_words, 2, nullptr, 0};
        sets[2] = {nullptr, 0, amount_words, 1};
        sets[3] = {tax_words, 1, nullptr, 0};
        sets[4] = {nullptr, 0, &extra_words[0], 1};
        sets[5] = {nullptr, 0, &extra_words[1], 1};
        // The steps run left to right and stop at the first failure. The later ones need the
        // earlier results: ls_make_nodeinfo takes infos and tables[0], and ls_nodeinfo_link takes
        // links, parent and child, which hold values only after ls_read_nodeinfo.
        ok = ls_read_nodeinfo(&defs, &parent, &child, &infos, &string_infos, &conv, &ns, &links) == 0 &&
             ls_make_subcell(doc.get(), &params, &stats, &tables, &table_count, 4) == 0 && table_count == 1 &&
             ls_make_nodeinfo(&params, &stats, &tables[0], infos, 4) == 0 &&
             ls_nodeinfo_link(&params, &stats, &tables[0], 4, links, parent, child) == 0;
        // After a failure tables may still be null, so nothing below may touch tables[0]; a test
        // has to look at ok first.
        if (!ok) return;
        tables[0].string_total = 3;
        for (uint16_t g = 0; g < tables[0].group_count; ++g)
            for (uint16_t h = 0; h < tables[0].cell_counts[g]; ++h) tables[0].groups[g][h].used = 1;
    }
    ~SetRun() {
        for (uint16_t i = 0; i < table_count; ++i) {
            ls_free(&tables[i]);
            ls_nodeinfo_free(&params, &stats, &tables[i]);
        }
        // The array goes last, since both calls in the loop take the address of an element in it.
        OCR_FREE(tables);
        ls_read_nodeinfo_free(&defs, &parent, &child, &infos, &string_infos, &conv, &ns);
    }
    LsWork& table() { return tables[0]; }
    // Hits of a word: boxes with 4 characters at rate 1.
    template <class Word>
    void Hits(Word& w, const std::vector<std::vector<uint16_t>>& boxes, float rate = 1.0f, int32_t num = 4) {
        // Each call opens a new vector, and the deque does not move the older ones, so words
        // filled earlier keep valid extracts pointers.
        auto& store = hits.emplace_back();
        for (const auto& b : boxes) {
            LsExtract& e = store.emplace_back();
            for (int k = 0; k < 4; ++k) e.area[k] = b[static_cast<size_t>(k)];
            e.num = num;
            e.rate = rate;
        }
        // Taken only after the loop, because store may move its elements while it grows. An empty
        // boxes list gives a count of 0.
        w.extracts = store.data();
        w.extract_count = static_cast<int32_t>(store.size());
    }
    uint32_t Items(bool cells) {
        return cells ? ls_make_item_set_cells(doc.get(), &params, &stats, &table(), sets, string_infos, conv, 4, ns)
                     : ls_make_item_set(doc.get(), &params, &stats, &table(), sets, string_infos, conv, 4, ns);
    }
    uint32_t Data(bool cells) {
        return cells ? ls_make_data_set_cells(&params, &stats, &table(), sets, string_infos, conv, 4, ns)
                     : ls_make_data_set(&params, &stats, &table(), sets, string_infos, conv, 4, ns);
    }
};

}  // namespace lstest
