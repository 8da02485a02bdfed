// Tree building: the node work records of the tables become the logical
// tree handed to the caller, one tree node per defined node and the chosen
// candidates as its cells. The first table builds the nodes; later tables
// only give cells to nodes that have none yet.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

#include <cmath>
#include <cstring>

namespace {

char* CopyText(const char* s) {
    const size_t n = std::strlen(s);
    auto* out = static_cast<char*>(OCR_MALLOC(n + 1));
    if (out) std::memcpy(out, s, n + 1);
    return out;
}

// trunc(rate x num + 0.01) in single precision, num taken as unsigned.
int32_t CharCount(const LsExtract* e) {
    // The 0.01 keeps a product that rounding left just under a whole number from losing one:
    // 2.9999998 becomes 3.0099998 and gives 3. A real fraction is still cut, so rate 0.5 with num
    // 5 gives 2.51 and then 2.
    const float v = e->rate * static_cast<float>(static_cast<uint32_t>(e->num)) + 0.01f;
    return static_cast<int32_t>(std::trunc(v));
}

uint32_t DocCellsOf(LogicalString* cell, const LsCandidate* c) {
    if (c->subcell_count == 0 || !c->subcells) return 0;
    cell->cells = static_cast<DocNode**>(OCR_CALLOC(c->subcell_count, sizeof(DocNode*)));
    if (!cell->cells) return kLsNoMemory;
    // The array is the cell's own, but its entries point at the document's nodes. A null subcell
    // keeps its place as a null entry, so the index still matches the candidate's subcells.
    for (uint16_t i = 0; i < c->subcell_count; ++i) cell->cells[i] = c->subcells[i] ? c->subcells[i]->doc_cell : nullptr;
    cell->cell_count = c->subcell_count;
    return 0;
}

void SetBox(LogicalString* cell, const uint16_t* b) { cell->box = {b[0], b[1], b[2], b[3]}; }

// Cells for a node from its work record's picks: items first, then data.
// With flag_grown, a cell made from a widened candidate gets flag 1.
uint32_t AddCells(LogicalTree* tree, LogicalNode* node, const LsNodeWork* w, bool flag_grown) {
    const int32_t n = w->item_pick_count + w->data_pick_count;
    LogicalString** cells = nullptr;
    int32_t count = 0;
    uint32_t r = ls_make_tree_append(tree, &node->candidates, &node->candidate_count, &cells, &count, n);
    if (r) return r;
    // connected is the same array as the strings of the candidate group just put at the front of
    // node->candidates, and the cells themselves are also listed in tree->strings. Each must be
    // released only once.
    node->connected = cells;
    node->connected_count = count;
    for (int32_t i = 0; i < count; ++i) {
        LogicalString* cell = cells[i];
        cell->owners = static_cast<LogicalNode**>(OCR_CALLOC(1, sizeof(LogicalNode*)));
        if (!cell->owners) return kLsNoMemory;
        cell->owners[0] = node;
        cell->owner_count = 1;
        // Index i runs over both pick lists in turn. With 2 items and 3 data picks, i = 1 is
        // item_picks[1], i = 2 is data_picks[0] and i = 4 is data_picks[2].
        const LsCandidate* c = i < w->item_pick_count ? w->item_picks[i] : w->data_picks[i - w->item_pick_count];
        // A null pick still leaves a cell with its owner set, holding no text and both meta
        // numbers at -1.
        if (!c) continue;
        r = i < w->item_pick_count ? ls_make_tree_cell_item(cell, c) : ls_make_tree_cell_data(cell, c);
        if (r) return r;
        if (flag_grown && c->region_grown == 1) cell->area_kind = kLogicalAreaCell;
    }
    return 0;
}

// A node marked as taken over gives no cells even when its pick lists are filled.
bool HasPicks(const LsNodeWork* w) {
    return (w->state & kLsNodeTakenOver) == 0 && (w->item_pick_count > 0 || w->data_pick_count > 0);
}

}  // namespace

uint32_t ls_make_tree_grow(LogicalTree*** trees, int32_t* count) {
    if (!trees || !count) return kLsMissing;
    // With a count of 0 the old value of *trees is not read. If the allocation fails, the array
    // and count stay as they were; on success the new last slot is null until a tree is put there.
    LogicalTree** grown = *count == 0 ? static_cast<LogicalTree**>(OCR_CALLOC(1, sizeof(LogicalTree*)))
                                 : static_cast<LogicalTree**>(OCR_REALLOC(*trees, (*count + 1) * sizeof(LogicalTree*)));
    if (!grown) return kLsNoMemory;
    grown[*count] = nullptr;
    *trees = grown;
    ++*count;
    return 0;
}

uint32_t ls_make_tree_node(LogicalTree* tree, LogicalNode** out) {
    if (!tree || !out) return kLsMissing;
    auto** grown =
        static_cast<LogicalNode**>(OCR_REALLOC(tree->nodes, (static_cast<size_t>(tree->node_count) + 1) * sizeof(LogicalNode*)));
    if (!grown) return kLsNoMemory;
    // Stored at once because realloc may have moved the array. Only the array moves: LogicalNode
    // pointers taken earlier stay valid, which the recursion in ls_make_tree_build depends on.
    tree->nodes = grown;
    auto* n = static_cast<LogicalNode*>(OCR_CALLOC(1, sizeof(LogicalNode)));
    if (!n) return kLsNoMemory;
    n->attribute = kLsTreeUnfilled;
    n->kind = kLsTreeUnfilled;
    n->link_id = -1;
    // Until a builder sets another number, the id is the node's index in tree->nodes.
    n->node_id = tree->node_count;
    tree->nodes[tree->node_count++] = n;
    *out = n;
    return 0;
}

// Makes n blank cells, lists them in the tree and groups them as one new candidate of a node. Zero
// cells is a success that leaves every output untouched, and is accepted before the pointers are
// checked.
uint32_t ls_make_tree_append(LogicalTree* tree, LogicalCandidate*** groups, uint32_t* group_count, LogicalString*** cells,
                             int32_t* cell_count, int32_t n) {
    if (n == 0) return 0;
    if (!tree || !groups || !group_count || n < 0) return kLsMissing;
    auto** grown = static_cast<LogicalString**>(
        OCR_REALLOC(tree->strings, (static_cast<size_t>(tree->string_count) + n) * sizeof(LogicalString*)));
    if (!grown) return kLsNoMemory;
    tree->strings = grown;
    const int32_t first = tree->string_count;
    for (int32_t i = 0; i < n; ++i) {
        auto* c = static_cast<LogicalString*>(OCR_CALLOC(1, sizeof(LogicalString)));
        if (!c) return kLsNoMemory;
        c->meta_string_no = -1;
        c->meta_id_no = -1;
        // Each cell is counted as soon as it exists, so if a later allocation fails the tree still
        // lists the cells made so far.
        tree->strings[tree->string_count++] = c;
    }
    auto** list = static_cast<LogicalCandidate**>(
        OCR_REALLOC(*groups, (static_cast<size_t>(*group_count) + 1) * sizeof(LogicalCandidate*)));
    if (!list) return kLsNoMemory;
    *groups = list;
    auto* g = static_cast<LogicalCandidate*>(OCR_CALLOC(1, sizeof(LogicalCandidate)));
    if (!g) return kLsNoMemory;
    g->strings = static_cast<LogicalString**>(OCR_CALLOC(n, sizeof(LogicalString*)));
    if (!g->strings) {
        OCR_FREE(g);
        return kLsNoMemory;
    }
    // The new cells sit at the end of tree->strings: with first = 4 and n = 3 the group takes
    // entries 4, 5 and 6.
    for (int32_t i = 0; i < n; ++i) g->strings[i] = tree->strings[first + i];
    g->count = n;
    // The newest group goes to index 0 and the older ones move up by one. The list was enlarged by
    // one entry above, so the last of them has room.
    std::memmove(list + 1, list, static_cast<size_t>(*group_count) * sizeof(LogicalCandidate*));
    list[0] = g;
    ++*group_count;
    if (cells) *cells = g->strings;
    if (cell_count) *cell_count = n;
    return 0;
}

// Measures first, then writes. A code with a nonzero high byte takes two bytes, high byte first:
// 0x82A0 gives 82 A0, while 0x0041 gives the single byte 41. Both passes must skip the same
// characters and size codes alike, or the buffer would not fit.
uint32_t ls_make_tree_text(char** out, DocChar* const* chars, int32_t count) {
    if (!out) return kLsMissing;
    size_t bytes = 0;
    for (int32_t i = 0; chars && i < count; ++i)
        if (chars[i]) bytes += (ls_cand_code(chars[i], 0) >> 8) ? 2 : 1;
    // With nothing to write, *out is left as it was and the result is success. Past this point
    // chars cannot be null, so the second loop does not test it.
    if (bytes == 0) return 0;
    auto* s = static_cast<char*>(OCR_MALLOC(bytes + 1));
    if (!s) return kLsNoMemory;
    size_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!chars[i]) continue;
        const uint16_t code = ls_cand_code(chars[i], 0);
        if (code >> 8) s[k++] = static_cast<char>(code >> 8);
        s[k++] = static_cast<char>(code & 0xFF);
    }
    s[k] = '\0';
    *out = s;
    return 0;
}

namespace {

// A data hit's text as ls_make_tree_text makes it, but a character that the
// value's pattern took through a later candidate (a zero read first as the
// letter O, taken as the digit by a definition of digits) gives the code it
// was taken as: the value reads what its definition matched.
uint32_t DataText(char** out, const LsExtract* e) {
    if (e->taken_count <= 0 || !e->taken) return ls_make_tree_text(out, e->chars, e->num);
    auto codeOf = [e](const DocChar* c) {
        for (int32_t t = 0; t < e->taken_count; ++t)
            if (e->taken[t].chr == c) return e->taken[t].code;
        return ls_cand_code(c, 0);
    };
    size_t bytes = 0;
    for (int32_t i = 0; e->chars && i < e->num; ++i)
        if (e->chars[i]) bytes += (codeOf(e->chars[i]) >> 8) ? 2 : 1;
    if (bytes == 0) return 0;
    auto* s = static_cast<char*>(OCR_MALLOC(bytes + 1));
    if (!s) return kLsNoMemory;
    size_t k = 0;
    for (int32_t i = 0; i < e->num; ++i) {
        if (!e->chars[i]) continue;
        const uint16_t code = codeOf(e->chars[i]);
        if (code >> 8) s[k++] = static_cast<char>(code >> 8);
        s[k++] = static_cast<char>(code & 0xFF);
    }
    s[k] = '\0';
    *out = s;
    return 0;
}

}  // namespace

// Fills a cell from a data candidate, using the hit's area as its box, where
// ls_make_tree_cell_item uses e_area.
uint32_t ls_make_tree_cell_data(LogicalString* cell, const LsCandidate* d) {
    if (!cell || !d || !d->extract) return kLsMissing;
    const LsExtract* e = d->extract;
    SetBox(cell, e->area);
    cell->char_count = CharCount(e);
    if (const uint32_t r = DocCellsOf(cell, d)) return r;
    // A count cut down to 0 leaves the cell with its box and document cells but no text, and the
    // meta numbers stay as they were.
    if (cell->char_count != 0) {
        if (const uint32_t r = DataText(&cell->text, e)) return r;
        cell->meta_string_no = d->string_info ? d->string_info->string_no : -1;
        cell->meta_id_no = d->repeat_no;
    }
    return 0;
}

uint32_t ls_make_tree_cell_item(LogicalString* cell, const LsCandidate* c) {
    if (!cell || !c || !c->extract) return kLsMissing;
    const LsExtract* e = c->extract;
    SetBox(cell, e->e_area);
    cell->char_count = CharCount(e);
    if (const uint32_t r = DocCellsOf(cell, c)) return r;
    // The entry is untyped and the cast is not checked, so this function may only be given
    // candidates whose entry is an LsItemWord.
    const auto* word = static_cast<const LsItemWord*>(c->entry);
    if (word && word->text && word->text[0]) {
        cell->keyword = CopyText(word->text);
        if (!cell->keyword) return kLsNoMemory;
        int32_t len = 0;
        for (const auto* p = reinterpret_cast<const uint8_t*>(word->text); *p; ++p, ++len)
            if ((*p & 0x80) && (*p <= 0xA0 || *p >= 0xE0) && p[1]) ++p;
        cell->keyword_length = len;
    }
    // The keyword above is set whatever this count is; only the recognized text and the meta
    // numbers depend on it.
    if (cell->char_count != 0) {
        if (const uint32_t r = ls_make_tree_text(&cell->text, e->chars, e->num)) return r;
        cell->meta_string_no = c->string_info ? c->string_info->string_no : -1;
        cell->meta_id_no = c->repeat_no;
    }
    return 0;
}

// Fills a cell from a word record by the same count rule as CharCount. The meta numbers are not
// touched, so a cell fresh from ls_make_tree_append keeps -1 in both.
uint32_t ls_make_tree_fill_string(LogicalString* cell, const LsWordRecord* w) {
    if (!cell || !w) return kLsMissing;
    SetBox(cell, w->box);
    cell->char_count = static_cast<int32_t>(std::trunc(w->rate * static_cast<float>(static_cast<uint32_t>(w->count)) + 0.01f));
    if (w->cell_count > 0 && w->cells) {
        cell->cells = static_cast<DocNode**>(OCR_CALLOC(w->cell_count, sizeof(DocNode*)));
        if (!cell->cells) return kLsNoMemory;
        // Copies the pointers only; the document nodes are shared with the word record.
        std::memcpy(cell->cells, w->cells, static_cast<size_t>(w->cell_count) * sizeof(DocNode*));
        cell->cell_count = w->cell_count;
    }
    if (cell->char_count != 0) return ls_make_tree_text(&cell->text, w->chars, w->count);
    return 0;
}

// Makes a list of separate DocChar copies with the positions of the source, null where the source
// is null. The copies are bytewise, so anything a DocChar points to stays shared.
uint32_t ls_make_tree_chars(DocChar*** out, DocChar* const* source, int32_t count) {
    if (!out) return kLsMissing;
    *out = nullptr;
    if (count <= 0) return 0;
    auto** list = static_cast<DocChar**>(OCR_CALLOC(count, sizeof(DocChar*)));
    if (!list) return kLsNoMemory;
    *out = list;
    for (int32_t i = 0; source && i < count; ++i) {
        if (!source[i]) continue;
        list[i] = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
        // The list was handed out before the loop, so after this failure the caller holds the
        // copies made so far, with null in the remaining places.
        if (!list[i]) return kLsNoMemory;
        std::memcpy(list[i], source[i], sizeof(DocChar));
    }
    return 0;
}

// Builds a node and then its children, depth first, so tree->nodes lists a parent before its
// descendants and the root at index 0.
uint32_t ls_make_tree_build(LogicalTree* tree, LogicalNode* parent, LogicalNode** slot, LsNodeWork* w) {
    if (!tree || !slot || !w || !w->info) return kLsMissing;
    LogicalNode* n = nullptr;
    if (const uint32_t r = ls_make_tree_node(tree, &n)) return r;
    *slot = n;
    // The link is set only when the work record itself has a parent, so the top node gets null
    // whatever was passed in.
    n->parent = w->parent ? parent : nullptr;
    const LsNodeInfo* info = w->info;
    n->attribute = info->node_type;
    n->meta_node_id = info->attr;
    n->kind = info->kind;
    if (info->name[0]) {
        n->meta_node_name = CopyText(info->name);
        if (!n->meta_node_name) return kLsNoMemory;
    }
    if (info->extra_def) {
        n->link_id = info->extra_def->id;
        if (info->extra_def->name && info->extra_def->name[0]) {
            n->link_name = CopyText(info->extra_def->name);
            if (!n->link_name) return kLsNoMemory;
        }
    }
    // Replaces the index that ls_make_tree_node gave with the number from the definition, so from
    // here on node_id need not be the position in tree->nodes.
    n->node_id = info->node_no;
    if (HasPicks(w))
        if (const uint32_t r = AddCells(tree, n, w, false)) return r;
    if (w->child_count > 0) {
        n->children = static_cast<LogicalNode**>(OCR_CALLOC(w->child_count, sizeof(LogicalNode*)));
        if (!n->children) return kLsNoMemory;
        // Set before the children are built. If one fails, the entries after it are still null
        // from the calloc, so code walking a partly built tree must accept null children.
        n->child_count = w->child_count;
        for (uint16_t i = 0; i < w->child_count; ++i)
            if (const uint32_t r = ls_make_tree_build(tree, n, &n->children[i], w->children[i])) return r;
    }
    return 0;
}

uint32_t ls_make_tree_add(LogicalTree* tree, LogicalNode* n, LsNodeWork* w) {
    if (!tree || !n || !w) return kLsMissing;
    // The first table that has picks for a node supplies its cells, and later ones are passed over
    // for that node. Its children are still visited, since they may be empty.
    if (HasPicks(w) && n->connected_count == 0)
        if (const uint32_t r = AddCells(tree, n, w, w->mode == 8)) return r;
    // Nodes are paired by position alone, so the tables must come from the same definition order.
    // Where the child counts differ, only the shared leading part is walked.
    for (uint32_t i = 0; i < n->child_count && i < w->child_count; ++i)
        if (const uint32_t r = ls_make_tree_add(tree, n->children[i], w->children[i])) return r;
    return 0;
}

// If building fails partway, the slot keeps the partial tree, so it remains the caller's to
// release.
uint32_t ls_make_tree_root(LogicalTree** slot, LsWork* table) {
    if (!slot || !table || !table->nodes || table->node_count == 0) return kLsMissing;
    *slot = static_cast<LogicalTree*>(OCR_CALLOC(1, sizeof(LogicalTree)));
    if (!*slot) return kLsNoMemory;
    return ls_make_tree_build(*slot, nullptr, &(*slot)->root, table->nodes[0]);
}

uint32_t ls_make_tree_add_table(LogicalTree* tree, LsWork* table) {
    if (!tree || !tree->nodes || tree->node_count == 0) return kLsMissing;
    if (!table || !table->nodes || table->node_count == 0) return kLsMissing;
    // Index 0 is the root on both sides: ls_make_tree_root starts from the table's nodes[0], and
    // its node is the first one added to the tree.
    return ls_make_tree_add(tree, tree->nodes[0], table->nodes[0]);
}
