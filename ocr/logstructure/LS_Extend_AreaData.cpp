// Area extension: data cells of wildcard data strings ("*" in front of or
// behind the data) cover only the characters that matched; they are
// widened over the neighbouring characters of their line that belong to
// them, and those characters join the cell's text.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstring>

namespace ls_extend {

bool Live(const DocChar* c) { return c && c->block; }

// Edges are inclusive: boxes that share a single pixel row or column overlap.
bool Overlaps(const DocChar* c, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return c->box.y1 <= y2 && c->box.y2 >= y1 && c->box.x1 <= x2 && c->box.x2 >= x1;
}

// The character lies in the cell's document area: in one of its document
// cells, or, with none, in no region of the page but the first.
bool InArea(const DocChar* c, const LogicalString* cell, const DocStructure* doc) {
    if (cell->cells && cell->cell_count > 0) {
        for (uint32_t k = 0; k < cell->cell_count; ++k) {
            const DocNode* d = cell->cells[k];
            if (d && Overlaps(c, d->box.x1, d->box.y1, d->box.x2, d->box.y2)) return true;
        }
        // A cell that has document cells is bound to them; the region test below is only for cells
        // without any.
        return false;
    }
    for (uint32_t r = 1; doc->blocks && r < doc->block_count; ++r) {
        const DocRegion* g = doc->blocks[r];
        if (g && Overlaps(c, g->box.x1, g->box.y1, g->box.x2, g->box.y2)) return false;
    }
    return true;
}

bool Leading(const LsStringDef& s) {
    if (s.pattern_count < 1 || !s.patterns) return false;
    const LsPatternDef& p = s.patterns[0];
    return p.piece_count > 0 && p.pieces && p.pieces[0].text && p.pieces[0].text[0] == '*';
}

// Looks at the last piece of the last pattern, where Leading looks at the first piece of the
// first. A lone "*" satisfies both.
bool Trailing(const LsStringDef& s) {
    if (s.pattern_count < 1 || !s.patterns) return false;
    const LsPatternDef& p = s.patterns[s.pattern_count - 1];
    if (p.piece_count < 1 || !p.pieces) return false;
    const char* t = p.pieces[p.piece_count - 1].text;
    const size_t n = t ? std::strlen(t) : 0;
    return n > 0 && t[n - 1] == '*';
}

// Insertion sort; the lists are the characters beside one cell.
template <class Less>
void Sort(DocChar** list, int32_t n, Less less) {
    // Equal elements are not moved past each other, so characters with the same edge keep their
    // page order.
    for (int32_t i = 1; i < n; ++i) {
        DocChar* v = list[i];
        int32_t j = i;
        for (; j > 0 && less(v, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = v;
    }
}

// Writes the high byte first and returns the bytes used: 0x8140 becomes 0x81 0x40, 0x41 a single
// byte. No terminator is written.
size_t PutCode(char* out, uint16_t code) {
    if (code >= 0x100) {
        out[0] = static_cast<char>(code >> 8);
        out[1] = static_cast<char>(code & 0xFF);
        return 2;
    }
    out[0] = static_cast<char>(code);
    return 1;
}

// The scan runs to the end on purpose of its result: when several definitions share an id, the
// last one counts.
const LsNodeDef* LastDef(const LsNodeDefSet* defs, uint32_t attr) {
    const LsNodeDef* found = nullptr;
    for (int32_t i = 0; i < defs->node_count; ++i)
        if (defs->nodes[i] && defs->nodes[i]->id == attr) found = defs->nodes[i];
    return found;
}

// Collects the free characters on each side of the cell, cuts each list at the first wide gap,
// then builds the joined text in a new buffer. The cell is changed only after the last step that
// can fail, so an error leaves it as it was.
uint32_t Extend(LogicalString* cell, const LogicalNode* owner, const LsNodeDef* def, const LogicalTree* first,
                const DocStructure* doc, const LsParams* params, DocChar** work) {
    // The flag on any string of the node definition is enough; it need not be on the string the
    // cell was matched with.
    bool allowed = false;
    for (int32_t k = 0; def->strings && k < def->string_count; ++k)
        if (def->strings[k].flags & kLsStringExtend) allowed = true;
    const LogicalNode* parent = owner->parent;
    if (!allowed || !parent) return 0;
    if (cell->meta_string_no < 0 || cell->meta_string_no >= def->string_count || !def->strings) return 0;
    const LsStringDef& s = def->strings[cell->meta_string_no];
    // Required for either side: a wildcard in front alone widens nothing.
    if (!Trailing(s)) return 0;
    // Used as a divisor below; the caller has already passed over cells with a count of 0.
    const int32_t n = cell->char_count;
    // Without a set gap, the limit is one and a half mean character widths. A box from 100 to 200
    // with 5 characters gives (100 + 5) / 5 = 21, and 31.5 is cut to 31.
    const int32_t h = params->tree.extend_gap != 0
                          ? params->tree.extend_gap
                          : static_cast<int32_t>(1.5 * static_cast<double>((cell->box.x2 - cell->box.x1 + n) / n));
    const int32_t cx1 = cell->box.x1, cy1 = cell->box.y1, cx2 = cell->box.x2, cy2 = cell->box.y2;
    int32_t left = 0;
    if (Leading(s) && parent->kind == 0) {
        for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
            DocChar* c = doc->chars[i];
            if (!Live(c) || !(c->box.x1 < cx1 && c->box.y1 <= cy2 && c->box.y2 >= cy1)) continue;
            bool clear = true;
            // A character on the same line as one of the parent's strings must start to the right
            // of that string, so the cell cannot take in the parent's own text or anything before
            // it.
            for (int32_t q = 0; parent->connected && q < parent->connected_count && clear; ++q) {
                const LogicalString* Q = parent->connected[q];
                if (Q && c->box.y1 <= Q->box.y2 && c->box.y2 >= Q->box.y1 && c->box.x1 <= Q->box.x2) clear = false;
            }
            if (clear && InArea(c, cell, doc)) work[left++] = c;
        }
        // Nearest to the cell first, as the chain below needs.
        Sort(work, left, [](const DocChar* a, const DocChar* b) { return a->box.x2 > b->box.x2; });
        int32_t chain = 0;
        // Each gap is measured from the last accepted character, not from the cell. With a limit
        // of 31 and the cell at 100, a character from 60 to 80 joins (gap 20), but one ending at
        // 20 does not (gap 40), nor does anything beyond it.
        for (int32_t at = cx1; chain < left && at - work[chain]->box.x2 <= h; ++chain) at = work[chain]->box.x1;
        left = chain;
    }
    // The right list starts straight after the kept left characters and may overwrite those that
    // were cut off.
    DocChar** right_list = work + left;
    int32_t right = 0;
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        // A character may start up to 3 pixels inside the cell's right edge and still count as
        // lying to its right.
        if (!Live(c) || !(c->box.x1 >= cx2 - 3 && c->box.y1 <= cy2 && c->box.y2 >= cy1)) continue;
        bool clear = true;
        // Strings of the first tree's other nodes of kind 0 bound the right side: from the start
        // of such a string to the right of the cell's left edge, characters on its line are not
        // taken. The parent's own strings are no bound.
        for (int32_t j = 0; first && first->nodes && j < first->node_count && clear; ++j) {
            const LogicalNode* J = first->nodes[j];
            if (!J || J->kind != 0 || J == parent) continue;
            for (int32_t k = 0; J->connected && k < J->connected_count && clear; ++k) {
                const LogicalString* K = J->connected[k];
                if (K && cx1 < K->box.x1 && c->box.y1 <= K->box.y2 && c->box.y2 >= K->box.y1 && c->box.x1 >= K->box.x1) clear = false;
            }
        }
        if (clear && InArea(c, cell, doc)) right_list[right++] = c;
    }
    Sort(right_list, right, [](const DocChar* a, const DocChar* b) { return a->box.x1 < b->box.x1; });
    int32_t chain = 0;
    for (int32_t at = cx2; chain < right && right_list[chain]->box.x1 - at <= h; ++chain) at = right_list[chain]->box.x2;
    right = chain;
    if (left + right == 0) return 0;
    // Two bytes for each character, old and new, and two for the terminator: 5 old and 3 new
    // characters give 18.
    const size_t bytes = 2 * (static_cast<size_t>(n) + left + right + 1);
    auto* text = static_cast<char*>(OCR_MALLOC(bytes));
    if (!text) return kLsNoMemory;
    size_t k = 0;
    // The left list runs outwards from the cell, so it is written backwards to come out in reading
    // order.
    for (int32_t i = left - 1; i >= 0; --i) k += PutCode(text + k, ls_cand_code(work[i], 0));
    const size_t old = cell->text ? std::strlen(cell->text) : 0;
    // The buffer is sized by char_count (two bytes at most a character): a
    // text longer than that is a broken cell whose copy would run past the
    // buffer. The step stops with 1, a result of its own beside the memory
    // and definition failures, and leaves the cell as it is.
    if (old > 2 * static_cast<size_t>(n)) {
        OCR_FREE(text);
        return kLsOverLimit;
    }
    if (old) std::memcpy(text + k, cell->text, old);
    k += old;
    for (int32_t i = 0; i < right; ++i) k += PutCode(text + k, ls_cand_code(right_list[i], 0));
    text[k] = '\0';
    auto widen = [cell](const DocChar* c) {
        if (c->box.x1 < cell->box.x1) cell->box.x1 = c->box.x1;
        if (c->box.y1 < cell->box.y1) cell->box.y1 = c->box.y1;
        if (c->box.x2 > cell->box.x2) cell->box.x2 = c->box.x2;
        if (c->box.y2 > cell->box.y2) cell->box.y2 = c->box.y2;
    };
    for (int32_t i = 0; i < left; ++i) widen(work[i]);
    for (int32_t i = 0; i < right; ++i) widen(right_list[i]);
    // The old text has been copied by now, and nothing after this point can fail.
    OCR_FREE(cell->text);
    cell->text = text;
    // Must grow with the text: when the cell is extended again for another owner, this count sizes
    // the buffer and bounds the old text.
    cell->char_count += left + right;
    return 0;
}

}  // namespace ls_extend

uint32_t LS_Extend_AreaData(LogicalTree** trees, int32_t tree_count, const LsNodeDefSet* defs, const DocStructure* doc,
                            const LsParams* params, const LsBooking*) {
    using namespace ls_extend;
    if (!defs || !doc || !params) return kLsMissing;
    if (tree_count <= 0 || !trees) return 0;
    // Left and right lists each hold at most every page character.
    auto* work = static_cast<DocChar**>(OCR_CALLOC(2 * static_cast<size_t>(doc->char_count) + 1, sizeof(DocChar*)));
    if (!work) return kLsNoMemory;
    uint32_t r = 0;
    for (int32_t t = 0; t < tree_count && !r; ++t) {
        LogicalTree* tree = trees[t];
        for (int32_t i = 0; tree && tree->strings && i < tree->string_count && !r; ++i) {
            LogicalString* cell = tree->strings[i];
            if (!cell || !cell->owners || cell->owner_count < 1 || !cell->owners[0]) continue;
            // The first owner alone decides whether the cell takes part; after that it is extended
            // for every owner in turn, each starting from the box and text the previous one left.
            if (cell->owners[0]->kind != 1 || cell->char_count == 0) continue;
            for (int32_t o = 0; o < cell->owner_count && !r; ++o) {
                const LogicalNode* owner = cell->owners[o];
                if (!owner) continue;
                const LsNodeDef* def = defs->nodes && defs->node_count > 0 ? LastDef(defs, owner->meta_node_id) : nullptr;
                if (!def) {
                    // Ends the whole step, not just this cell; cells widened earlier stay widened.
                    r = kLsMissing;
                    break;
                }
                r = Extend(cell, owner, def, trees[0], doc, params, work);
            }
        }
    }
    // Errors inside the loops are carried in r instead of returned, so the work list is released
    // on those paths too.
    OCR_FREE(work);
    return r;
}
