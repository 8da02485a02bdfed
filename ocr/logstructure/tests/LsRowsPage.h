// A page of label-value rows drawn by code for the second-generation
// driver: one item node and its data node, and a stand-in for the keyword
// stage that hands over one item hit per label and one data hit per value,
// over the drawn characters. The stand-in reports a failed allocation as
// the keyword stage does, leaving what it made to the driver's release.
#pragma once

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsMain2.h"
#include "ocr/logstructure/LsMetaStructure.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace lsrows {

// A character read with a confidence the page facts count.
inline DocChar* Sure(DocChar* c) {
    // The same pointer comes back, so the call can wrap doc.Char directly inside push_back.
    c->result_word = 900;
    return c;
}

// labels[r] and values[r] belong to the same row and hold plain pointers to characters made
// through doc. RowKeywords reads both vectors through g_page, so the page must outlive the driver
// run.
struct RowsPage {
    lstest::Doc doc;
    std::vector<std::vector<DocChar*>> labels, values;
    explicit RowsPage(int rows) {
        DocBlock* b = doc.TextBlock(doc.root());
        for (int r = 0; r < rows; ++r) {
            // Rows are 24 high at a pitch of 40, which leaves 16 blank pixels between them: row 2
            // spans y 180 to 204. The casts hold up to row 1635, whose bottom is 65524.
            const auto y = static_cast<uint16_t>(100 + 40 * r);
            DocLine* line = doc.LineOf({100, y, 900, static_cast<uint16_t>(y + 24)});
            auto& label = labels.emplace_back();
            auto& value = values.emplace_back();
            for (int k = 0; k < 5; ++k) {
                const auto x = static_cast<uint16_t>(100 + 24 * k);
                // The label reads AAAAA, not the keyword TOTAL set in Definition. That does no
                // harm here because RowKeywords pairs rows with nodes by kind and never compares
                // text.
                label.push_back(Sure(doc.Char(b, line, {x, y, static_cast<uint16_t>(x + 20), static_cast<uint16_t>(y + 24)}, {'A'})));
            }
            for (int k = 0; k < 6; ++k) {
                // The label ends at x 216 and the value starts at 400, so 184 pixels separate the
                // two; the sixth value character ends at 540.
                const auto x = static_cast<uint16_t>(400 + 24 * k);
                value.push_back(Sure(doc.Char(b, line, {x, y, static_cast<uint16_t>(x + 20), static_cast<uint16_t>(y + 24)}, {'1'})));
            }
        }
    }
};

// root -> item -> data, made through the definition-editing exports.
struct Definition {
    // Stays null when the defaults or the root node could not be made; the destructor tests this
    // before it touches anything below m.
    MetaLogicalStructure* m = nullptr;
    LsParams2 defaults{};
    // True only after the defaults, the root and the item and data pair were all made, so a test
    // checks it before it uses m.
    bool ok = false;
    Definition() {
        if (ls_make_params2(&defaults) || yobl_ocr_meta_logical_structure_make_root_node(&m, &defaults)) return;
        LogicalString s{};
        s.keyword = const_cast<char*>("TOTAL");
        LogicalString* strings[] = {&s};
        LogicalCandidate g{strings, 1};
        LogicalCandidate* groups[] = {&g};
        LogicalNode n{};
        n.candidates = groups;
        n.candidate_count = 1;
        // One description is passed for both the item and the data node. A nonzero return leaves
        // ok false but m set, so the destructor still releases the structure.
        ok = yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &n, &n, 0) == 0;
    }
    ~Definition() {
        if (!m) return;
        yobl_ocr_meta_logical_structure_partial_delete_node(m, 10);
        // The root's parameters and name are reached through the root, so they go before it; in
        // the same way m's arrays and defaults go before m itself.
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

// Must point to a live RowsPage before RowKeywords runs, since it is read there without a null
// test.
inline RowsPage* g_page = nullptr;

// Builds a hit that owns copies of the characters. Null means the hit or its pointer array could
// not be allocated; a failed character copy instead gives a shorter hit, which the caller
// recognises by comparing num with the row's size.
inline LsExtract2* HitOf(const std::vector<DocChar*>& chars) {
    auto* e = static_cast<LsExtract2*>(OCR_CALLOC(1, sizeof(LsExtract2)));
    if (!e) return nullptr;
    e->chars = static_cast<DocChar**>(OCR_CALLOC(chars.size(), sizeof(DocChar*)));
    if (!e->chars) {
        OCR_FREE(e);
        return nullptr;
    }
    // Left and top start at the 16-bit maximum so that the first character lowers them, while
    // right and bottom start at the zero from calloc. The label of row 0 ends as 100, 100, 216,
    // 124.
    e->area[0] = e->area[1] = 65535;
    for (const DocChar* c : chars) {
        auto* copy = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
        // Stopping here, not returning null, keeps the copies already made reachable through the
        // hit; num counts only the stored ones.
        if (!copy) break;
        *copy = *c;
        e->chars[e->num++] = copy;
        e->area[0] = std::min(e->area[0], c->box.x1);
        e->area[1] = std::min(e->area[1], c->box.y1);
        e->area[2] = std::max(e->area[2], c->box.x2);
        e->area[3] = std::max(e->area[3], c->box.y2);
    }
    std::memcpy(e->e_area, e->area, sizeof e->area);
    e->rate = 0.9f;
    e->no_cell = 1;
    return e;
}

inline uint32_t RowKeywords(const DocPageImage*, void*, DocStructure*, const LsNodeDefSet2* defs, const LogicalTree*,
                            const LsBooking*, LsNodeSet2*** out, const uint16_t*, int32_t, int32_t) {
    const int32_t n = defs->node_count + defs->class_count;
    // One set for each node and then one for each class. The array is zeroed, so after a failure
    // part way through the remaining entries are null and can be told from made ones.
    auto** sets = static_cast<LsNodeSet2**>(OCR_CALLOC(static_cast<size_t>(n), sizeof(LsNodeSet2*)));
    *out = sets;
    if (!sets) return kLsNoMemory;
    for (int32_t i = 0; i < n; ++i)
        if (!(sets[i] = static_cast<LsNodeSet2*>(OCR_CALLOC(1, sizeof(LsNodeSet2))))) return kLsNoMemory;
    for (int32_t i = 0; i < defs->node_count; ++i) {
        const MetaNode* m = defs->nodes[i];
        // The root and nodes without strings keep an empty set. This test also guards the read of
        // strings[0] below.
        if (m == defs->root || m->string_count == 0) continue;
        const bool item = m->kind == 0;
        const auto& rows = item ? g_page->labels : g_page->values;
        LsNodeSet2* s = sets[i];
        // A reference to the pointer inside the set lets the same code fill the item list or the
        // data list.
        LsStringHits2**& list = item ? s->item_groups : s->data_groups;
        if (!(list = static_cast<LsStringHits2**>(OCR_CALLOC(1, sizeof(LsStringHits2*))))) return kLsNoMemory;
        auto* g = static_cast<LsStringHits2*>(OCR_CALLOC(1, sizeof(LsStringHits2)));
        if (!g) return kLsNoMemory;
        // The group is stored before its count becomes 1, so the count never covers a missing
        // group.
        list[0] = g;
        (item ? s->item_group_count : s->data_group_count) = 1;
        // Only a data group names a string, the first one of its node; an item group leaves it
        // null.
        g->string = item ? nullptr : &m->strings[0]->data[0];
        g->extracts = static_cast<LsExtract2**>(OCR_CALLOC(rows.size(), sizeof(LsExtract2*)));
        s->extracts = static_cast<LsExtract2**>(OCR_CALLOC(rows.size(), sizeof(LsExtract2*)));
        if (!g->extracts || !s->extracts) return kLsNoMemory;
        for (const auto& row : rows) {
            LsExtract2* e = HitOf(row);
            if (!e) return kLsNoMemory;
            (item ? e->item_group : e->data_group) = g;
            // The group and the set list the same hit object, not two copies. It is entered in
            // both before its length is checked, so a hit cut short by a failed allocation is
            // still reachable for release.
            g->extracts[g->count++] = e;
            s->extracts[s->extract_count++] = e;
            if (e->num != static_cast<int32_t>(row.size())) return kLsNoMemory;
        }
    }
    return 0;
}

}  // namespace lsrows
