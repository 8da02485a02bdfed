// The keyword step of the second generation: item words of every item node
// found on the page, the data of every data node searched around each item
// hit, all hits turned into extracts grouped per node, then the checks,
// cell collection, connection and trimming over them.
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsKeywordStep2.h"
#include "ocr/logstructure/LsServices.h"

#include <algorithm>
#include <cstring>

namespace {

// Grows a list by one entry. The result of the reallocation goes into a separate pointer, so on
// failure the old list and its count remain valid and the caller still owns the item. An empty
// list starts as null with count 0. Entries are moved as raw bytes, so T must be a plain type; the
// uses here are pointers.
template <typename T>
bool Append(T** list, int32_t* count, T item) {
    auto* grown = static_cast<T*>(OCR_REALLOC(*list, (static_cast<size_t>(*count) + 1) * sizeof(T)));
    if (!grown) return false;
    *list = grown;
    (*list)[(*count)++] = item;
    return true;
}

// Returns null both when there is nothing to copy and when memory runs out. A caller that must
// tell these apart has to look at the source pointer and the count again, as the extract functions
// do.
template <typename T>
T* CopyArray(const T* src, int32_t n) {
    if (!src || n <= 0) return nullptr;
    auto* out = static_cast<T*>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(T)));
    if (out) std::memcpy(out, src, static_cast<size_t>(n) * sizeof(T));
    return out;
}

// Turns two packed corners into x1, y1, x2, y2, with x in the low and y in the high 16 bits. A
// corner of 0x00C80064 gives x 100 and y 200.
void Unpack(const uint32_t* corners, uint16_t* box) {
    box[0] = static_cast<uint16_t>(corners[0] & 0xFFFF);
    box[1] = static_cast<uint16_t>(corners[0] >> 16);
    box[2] = static_cast<uint16_t>(corners[1] & 0xFFFF);
    box[3] = static_cast<uint16_t>(corners[1] >> 16);
}

// Kind 0 is used for item nodes and kind 1 for data nodes. A node with a link takes no part in the
// searches.
bool TakesPart(const MetaNode* n, uint32_t kind) { return n && n->link == nullptr && n->kind == kind; }

// A node is searched when no tree is given or its tree node asks for it.
bool Recognised(const LogicalTree* tree, int32_t n) {
    // A node the tree does not cover, either past its end or with a null entry, counts as one to
    // search.
    if (!tree || !tree->nodes || n >= tree->node_count || !tree->nodes[n]) return true;
    return tree->nodes[n]->flags != 0;
}

// Frees what the hit holds and clears it, but not the hit itself, which is normally an element of
// an array. The characters lie by value in chars, so one free covers them. After the clearing, a
// second call finds null pointers.
void FreeHit(LsHit2* h) {
    OCR_FREE(h->chars);
    OCR_FREE(h->marks);
    OCR_FREE(h->char_kinds);
    std::memset(h, 0, sizeof *h);
}

// Enters the extract in its group and in the set. The set's list is the owning one; the group's
// list is a second view of the same pointers. On failure the caller frees the extract, even if the
// group has already listed it, which holds because the release of a group frees its list and not
// the extracts in it.
uint32_t AddExtract(LsNodeSet2* set, LsStringHits2* group, LsExtract2* e) {
    if (!Append(&group->extracts, &group->count, e)) return kLsNoMemory;
    if (!Append(&set->extracts, &set->extract_count, e)) return kLsNoMemory;
    return 0;
}

// Data groups for a node's (or extra definition's) data strings, made on
// the first call, then each data word's hits as extracts.
uint32_t AddDataHits(const DocStructure* doc, LsStringDef2* const* strings, int32_t string_count,
                     const LsKeywordSet2* ks, LsNodeSet2* set) {
    if (!ks || !set) return kLsMissing;
    if (ks->data_count == 0 || string_count == 0) return 0;
    // A data node is searched many times, once per item hit, so the groups made by the first call
    // are kept and later hits are added to them.
    if (!set->data_groups) {
        for (int32_t s = 0; s < string_count; ++s) {
            auto* g = static_cast<LsStringHits2*>(OCR_CALLOC(1, sizeof(LsStringHits2)));
            if (!g) return kLsNoMemory;
            // The group points into the definition, so the definition has to outlive the node
            // sets.
            g->string = strings[s];
            if (!Append(&set->data_groups, &set->data_group_count, g)) {
                OCR_FREE(g);
                return kLsNoMemory;
            }
        }
    }
    // Word w belongs to group w, which works because the strings are listed in the same order as
    // the data words. The smaller count bounds the loop if the two differ.
    const int32_t n = std::min(ks->data_count, set->data_group_count);
    for (int32_t w = 0; w < n; ++w) {
        const LsDataWord2& word = ks->data[w];
        for (int32_t h = 0; word.hits && h < word.hit_count; ++h) {
            LsExtract2* e = nullptr;
            if (const uint32_t r = ls_extract2_from_hit(doc, &word.hits[h], &e)) return r;
            e->data_group = set->data_groups[w];
            // The extract is not in the set's owning list when this fails, so it must be freed
            // here.
            if (const uint32_t r = AddExtract(set, set->data_groups[w], e)) {
                ls_free_extract2(e);
                return r;
            }
        }
    }
    return 0;
}

// The data strings of a node, keyword group by keyword group.
uint32_t NodeDataStrings(const MetaNode* node, LsStringDef2*** out, int32_t* count) {
    *out = nullptr;
    *count = 0;
    // A group that is null or has no data adds nothing and does not shift the numbering of the
    // strings after it. The entries point into the definition; the caller frees just the list.
    for (int32_t g = 0; node->strings && g < node->string_count; ++g) {
        MetaString* group = node->strings[g];
        for (int32_t d = 0; group && group->data && d < group->data_count; ++d)
            if (!Append(out, count, &group->data[d])) return kLsNoMemory;
    }
    return 0;
}

}  // namespace

// Frees the extract with its character copies. The cells, cell_tables and cell_extra arrays hold
// borrowed pointers, so the arrays go but the things they point to stay.
void ls_free_extract2(LsExtract2* e) {
    if (!e) return;
    for (int32_t i = 0; e->chars && i < e->num; ++i) OCR_FREE(e->chars[i]);
    OCR_FREE(e->chars);
    OCR_FREE(e->char_words);
    OCR_FREE(e->marks);
    OCR_FREE(e->char_kinds);
    OCR_FREE(e->cell_tables);
    OCR_FREE(e->cell_groups);
    OCR_FREE(e->cells);
    OCR_FREE(e->cell_extra);
    OCR_FREE(e);
}

// Works on partly filled sets too: null entries are skipped, which is what a failed
// ls_make_node_sets2 leaves behind.
void ls_free_node_sets2(LsNodeSet2** sets, int32_t count) {
    if (!sets) return;
    for (int32_t n = 0; n < count; ++n) {
        LsNodeSet2* s = sets[n];
        if (!s) continue;
        // Extracts are freed through this list alone. The groups name the same extracts, so
        // freeing them there as well would release them twice.
        for (int32_t i = 0; s->extracts && i < s->extract_count; ++i) ls_free_extract2(s->extracts[i]);
        for (LsStringHits2** groups : {s->data_groups, s->item_groups}) {
            const int32_t gc = groups == s->data_groups ? s->data_group_count : s->item_group_count;
            for (int32_t g = 0; groups && g < gc; ++g) {
                if (groups[g]) OCR_FREE(groups[g]->extracts);
                OCR_FREE(groups[g]);
            }
            OCR_FREE(groups);
        }
        OCR_FREE(s->extracts);
        OCR_FREE(s);
    }
    OCR_FREE(sets);
}

// Empties the words but keeps the words themselves, with null hits and count 0, so the same word
// list can be used for the next search.
void ls_free_data_word_hits(LsDataWord2* words, int32_t count) {
    for (int32_t w = 0; words && w < count; ++w) {
        for (int32_t h = 0; words[w].hits && h < words[w].hit_count; ++h) FreeHit(&words[w].hits[h]);
        OCR_FREE(words[w].hits);
        words[w].hits = nullptr;
        words[w].hit_count = 0;
    }
}

// Releases the hits of item and data words, the item texts, the word arrays and finally the array
// of sets. The extracts are not affected, because they hold copies of the characters, marks and
// kinds.
void ls_free_keyword_sets2(LsKeywordSet2* sets, int32_t count) {
    if (!sets) return;
    for (int32_t s = 0; s < count; ++s) {
        LsKeywordSet2& ks = sets[s];
        for (int32_t w = 0; ks.items && w < ks.item_count; ++w) {
            for (int32_t h = 0; ks.items[w].hits && h < ks.items[w].hit_count; ++h) FreeHit(&ks.items[w].hits[h]);
            OCR_FREE(ks.items[w].hits);
            OCR_FREE(ks.items[w].text);
        }
        OCR_FREE(ks.items);
        ls_free_data_word_hits(ks.data, ks.data_count);
        OCR_FREE(ks.data);
    }
    OCR_FREE(sets);
}

// Builds an extract that no longer depends on the hit, so the hit may be freed right after. The
// one pointer carried over is the block of a character, which belongs to the document. On failure
// *out stays null.
uint32_t ls_extract2_from_hit(const DocStructure*, const LsHit2* hit, LsExtract2** out) {
    if (!hit || !out) return kLsMissing;
    *out = nullptr;
    auto* e = static_cast<LsExtract2*>(OCR_CALLOC(1, sizeof(LsExtract2)));
    if (!e) return kLsNoMemory;
    Unpack(hit->area, e->area);
    Unpack(hit->e_area, e->e_area);
    e->num = hit->num;
    e->w_num = hit->w_num;
    e->mark_count = hit->mark_count;
    e->char_kind_count = hit->char_kind_count;
    e->rate = hit->rate;
    e->lineage = hit->lineage;
    e->cell_no = hit->cell_no;
    e->tate = hit->tate;
    e->marks = CopyArray(hit->marks, hit->mark_count);
    e->char_kinds = CopyArray(hit->char_kinds, hit->char_kind_count);
    // CopyArray gives null for an empty source as well, so a null copy is an error just where the
    // hit had something to copy.
    if ((hit->mark_count > 0 && hit->marks && !e->marks) ||
        (hit->char_kind_count > 0 && hit->char_kinds && !e->char_kinds)) {
        e->num = 0;
        ls_free_extract2(e);
        return kLsNoMemory;
    }
    if (hit->num > 0) {
        e->chars = static_cast<DocChar**>(OCR_CALLOC(hit->num, sizeof(DocChar*)));
        e->char_words = static_cast<int32_t*>(OCR_CALLOC(hit->num, sizeof(int32_t)));
        if (!e->chars || !e->char_words) {
            ls_free_extract2(e);
            return kLsNoMemory;
        }
        for (int32_t i = 0; i < hit->num; ++i) {
            const LsHitChar& hc = hit->chars[i];
            // An empty place keeps its position as a null character with word number 0xFFFF, so
            // index i means the same character in the hit and in the extract.
            if (hc.empty) {
                e->char_words[i] = 0xFFFF;
                continue;
            }
            auto* c = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
            if (!c) {
                ls_free_extract2(e);
                return kLsNoMemory;
            }
            std::memcpy(c, &hc.copy, sizeof(DocChar));
            // The block is read from the source character and not from the copy. A character
            // marked no_link gets no block and word number 0, which is how characters from a given
            // tree cell come in.
            c->block = hc.no_link ? nullptr : (hc.source ? hc.source->block : nullptr);
            e->chars[i] = c;
            e->char_words[i] = hc.no_link ? 0 : hc.word_no;
        }
    }
    *out = e;
    return 0;
}

// Makes a deep copy of the owned arrays, while groups and cells are still shared by pointer. The
// copy is not entered in any set or group list, so the caller must do that or free it.
uint32_t ls_extract2_copy(const LsExtract2* src, LsExtract2** out) {
    if (!src || !out) return kLsMissing;
    *out = nullptr;
    auto* e = static_cast<LsExtract2*>(OCR_MALLOC(sizeof(LsExtract2)));
    if (!e) return kLsNoMemory;
    *e = *src;
    // After the plain assignment the copy shares the source's arrays. They must be nulled before
    // anything can fail, or the cleanup through ls_free_extract2 would free the source's memory.
    e->chars = nullptr;
    e->char_words = e->marks = e->char_kinds = e->cell_groups = nullptr;
    e->cell_extra = nullptr;
    e->cell_tables = nullptr;
    e->cells = nullptr;
    const int32_t num = e->num;
    e->num = 0;  // until the characters are copied
    bool ok = true;
    if (num > 0 && src->chars) {
        e->chars = static_cast<DocChar**>(OCR_CALLOC(num, sizeof(DocChar*)));
        ok = e->chars != nullptr;
        if (ok) e->num = num;
        for (int32_t i = 0; ok && i < num; ++i) {
            // A null character stands for an empty place and remains null in the copy.
            if (!src->chars[i]) continue;
            e->chars[i] = CopyArray(src->chars[i], 1);
            ok = e->chars[i] != nullptr;
        }
    } else {
        e->num = num;
    }
    if (ok && src->cell_count > 0) {
        e->cell_tables = CopyArray(src->cell_tables, src->cell_count);
        e->cell_groups = CopyArray(src->cell_groups, src->cell_count);
        e->cells = CopyArray(src->cells, src->cell_count);
        e->cell_extra = CopyArray(src->cell_extra, src->cell_count);
        // Null is accepted where the source array is null too; otherwise it means memory ran out.
        ok = (!src->cell_tables || e->cell_tables) && (!src->cell_groups || e->cell_groups) &&
             (!src->cells || e->cells) && (!src->cell_extra || e->cell_extra);
    }
    if (ok) {
        e->char_words = CopyArray(src->char_words, num);
        e->marks = CopyArray(src->marks, src->mark_count);
        e->char_kinds = CopyArray(src->char_kinds, src->char_kind_count);
        ok = (!src->char_words || num <= 0 || e->char_words) && (!src->marks || src->mark_count <= 0 || e->marks) &&
             (!src->char_kinds || src->char_kind_count <= 0 || e->char_kinds);
    }
    if (!ok) {
        ls_free_extract2(e);
        return kLsNoMemory;
    }
    *out = e;
    return 0;
}

// Lists the document cells that belong to an area and may move the area onto them. The area is
// both input and output, so callers that need the original must pass a copy. The list belongs to
// the caller even when an error is returned, since cells may have been added before it. The walk
// begins at index 1, so entry 0 is never considered.
uint32_t ls_collect_cells_in_area(const DocStructure* doc, uint16_t* area, DocNode*** cells, int32_t* count) {
    if (!doc || !area || !cells || !count) return kLsMissing;
    *cells = nullptr;
    *count = 0;
    // Starts inverted, so the first minimum and maximum take over the values of the first cell.
    // The two zeros also serve as the sign that no corner was met.
    uint16_t corner[4] = {0xFFFF, 0xFFFF, 0, 0};
    // Both coordinates of a corner must lie within 20 of the area's, with 20 itself included: 80
    // is near 100, 79 is not.
    auto near = [](int32_t a, int32_t b) { return a - b <= 20 && b - a <= 20; };
    for (uint32_t i = 1; i < ls_doc_cell_count(doc); ++i) {
        DocNode* cell = ls_doc_cells(doc)[i];
        if (!cell) continue;
        const uint16_t b[4] = {cell->box.x1, cell->box.y1, cell->box.x2, cell->box.y2};
        int16_t a_share = 0, c_share = 0;
        ls_box_overlap(area, b, &a_share, &c_share);
        // A cell with a share above 500 joins the list. If one of its corners also lies near the
        // same corner of the area, its box helps to set the new area; a cell in the middle is
        // listed without influence on the area.
        if (c_share > 500) {
            if (!Append(cells, count, cell)) return kLsNoMemory;
            const bool tl = near(b[0], area[0]) && near(b[1], area[1]);
            const bool tr = near(b[2], area[2]) && near(b[1], area[1]);
            const bool bl = near(b[0], area[0]) && near(b[3], area[3]);
            const bool br = near(b[2], area[2]) && near(b[3], area[3]);
            if (tl || tr || bl || br) {
                corner[0] = std::min(corner[0], b[0]);
                corner[1] = std::min(corner[1], b[1]);
                corner[2] = std::max(corner[2], b[2]);
                corner[3] = std::max(corner[3], b[3]);
            }
        } else if (c_share < 500 && a_share > 900) {
            // Here the area lies almost wholly inside a much larger cell. The cell is listed, but
            // the area is not widened to it.
            if (!Append(cells, count, cell)) return kLsNoMemory;
        }
    }
    // The area is replaced after the loop, so every cell is compared with the area as given. For
    // area (100,100,300,200) and cells (90,95,310,120) and (90,120,310,215), the first meets the
    // top corners and the second the bottom ones, and the area becomes (90,95,310,215). With no
    // corner met it stays unchanged.
    if (corner[2] != 0 && corner[3] != 0) std::memcpy(area, corner, sizeof corner);
    return 0;
}

// Dresses up a given tree cell as a search hit with rate 1, so the later steps can handle it like
// a found word. The area is the cell's box, while e_area is the box around its characters. The
// arrays belong to the hit; the record itself is the caller's.
uint32_t ls_make_given_hit(LsHit2* hit, const LogicalString* cell) {
    if (!hit || !cell) return kLsMissing;
    std::memset(hit, 0, sizeof *hit);
    hit->area[0] = ls_pack(static_cast<uint16_t>(cell->box.x1), static_cast<uint16_t>(cell->box.y1));
    hit->area[1] = ls_pack(static_cast<uint16_t>(cell->box.x2), static_cast<uint16_t>(cell->box.y2));
    uint16_t e[4] = {0xFFFF, 0xFFFF, 0, 0};
    const int32_t n = cell->char_count;
    auto* const* chars = reinterpret_cast<DocChar* const*>(cell->chars);
    for (int32_t i = 0; chars && i < n; ++i) {
        const DocChar* c = chars[i];
        // Characters with a zero right or bottom edge have no usable box and would pull the
        // minimum towards zero, so they do not count towards e_area.
        if (!c || c->box.x2 == 0 || c->box.y2 == 0) continue;
        e[0] = std::min(e[0], c->box.x1);
        e[1] = std::min(e[1], c->box.y1);
        e[2] = std::max(e[2], c->box.x2);
        e[3] = std::max(e[3], c->box.y2);
    }
    hit->e_area[0] = ls_pack(e[0], e[1]);
    hit->e_area[1] = ls_pack(e[2], e[3]);
    hit->num = n;
    hit->rate = 1.0f;
    hit->lineage = 1;
    hit->cell_no = cell->cell_count;
    // A cell without characters is still a valid hit: it has boxes and rate, but null arrays.
    if (n <= 0) return 0;
    hit->chars = static_cast<LsHitChar*>(OCR_CALLOC(n, sizeof(LsHitChar)));
    hit->marks = static_cast<int32_t*>(OCR_CALLOC(n, sizeof(int32_t)));
    hit->char_kinds = static_cast<int32_t*>(OCR_CALLOC(n, sizeof(int32_t)));
    if (!hit->chars || !hit->marks || !hit->char_kinds) {
        FreeHit(hit);
        return kLsNoMemory;
    }
    hit->mark_count = hit->char_kind_count = n;
    for (int32_t i = 0; i < n; ++i) {
        // Marks and kinds are 1 for every place, also for one without a character, so the arrays
        // stay as long as num says.
        hit->marks[i] = hit->char_kinds[i] = 1;
        const DocChar* c = chars ? chars[i] : nullptr;
        if (!c) {
            hit->chars[i].empty = 1;
            continue;
        }
        hit->chars[i].copy = *c;
        // Tells ls_extract2_from_hit to leave the block null, since these characters come from the
        // tree and have no source in the document.
        hit->chars[i].no_link = 1;
    }
    return 0;
}

// Replaces the search result of nodes that are not to be recognised again by the content their
// tree cell already has. It must run after the item search, whose hits it discards, and before
// ls_make_node_sets2, which turns the hits into extracts.
uint32_t ls_fix_given_items(const LsNodeDefSet2* defs, const LogicalTree* tree, LsKeywordSet2* sets) {
    if (!defs || !tree || !sets) return kLsMissing;
    for (int32_t n = 0; n < defs->node_count && tree->nodes && n < tree->node_count; ++n) {
        const LogicalNode* tn = tree->nodes[n];
        const MetaNode* node = defs->nodes[n];
        // A nonzero flag asks for recognition, so those nodes keep their searched hits.
        if (!tn || !node || tn->flags) continue;
        // One given cell can stand for one word. More than one is refused as an error, while none
        // leaves the node as the search left it.
        if (tn->connected_count > 1) return kLsMissing;
        if (tn->connected_count != 1 || !tn->connected) continue;
        const LogicalString* cell = tn->connected[0];
        if (!cell) return kLsMissing;
        // The word the cell names: the strings of the groups before it, then
        // the index within its group.
        int32_t index = 0;
        const bool data = node->kind == 1;
        // Adds up the words of the groups before the cell's own, with meta_string_no counted from
        // 1. If the groups hold 2, 4 and 3 words and the cell names string 3 with id 1, the index
        // is 2 + 4 + 1 = 7. Null groups add nothing, as in the listing of the strings, and a
        // negative id counts as 0.
        for (int32_t g = 0; node->strings && g < node->string_count && g < cell->meta_string_no - 1; ++g)
            if (node->strings[g]) index += data ? node->strings[g]->data_count : node->strings[g]->item_count;
        index += std::max(0, cell->meta_id_no);
        LsHit2** hits = nullptr;
        int32_t* hit_count = nullptr;
        if (data && index < sets[n].data_count) {
            ls_free_data_word_hits(&sets[n].data[index], 1);
            hits = &sets[n].data[index].hits;
            hit_count = &sets[n].data[index].hit_count;
        } else if (!data && index < sets[n].item_count) {
            LsItemWord2& w = sets[n].items[index];
            for (int32_t h = 0; w.hits && h < w.hit_count; ++h) FreeHit(&w.hits[h]);
            OCR_FREE(w.hits);
            w.hits = nullptr;
            w.hit_count = 0;
            hits = &w.hits;
            hit_count = &w.hit_count;
        } else {
            // An index past the words of the set is passed over without an error.
            continue;
        }
        // The hit is allocated as an array of one, because the release functions free hits as an
        // array. It is attached after it has been filled, so a failure leaves the word empty and
        // not half built.
        auto* hit = static_cast<LsHit2*>(OCR_CALLOC(1, sizeof(LsHit2)));
        if (!hit) return kLsNoMemory;
        if (const uint32_t r = ls_make_given_hit(hit, cell)) {
            OCR_FREE(hit);
            return r;
        }
        *hits = hit;
        *hit_count = 1;
    }
    return 0;
}

// Makes a set for every node and class first, so later steps find one at each index, then fills
// those of the item nodes. On failure the sets made so far stay in the array for the caller to
// release.
uint32_t ls_make_node_sets2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsKeywordSet2* ks,
                            int32_t set_count, LsNodeSet2** sets) {
    if (!defs || !ks || !sets) return kLsMissing;
    for (int32_t n = 0; n < set_count; ++n) {
        sets[n] = static_cast<LsNodeSet2*>(OCR_CALLOC(1, sizeof(LsNodeSet2)));
        if (!sets[n]) return kLsNoMemory;
    }
    for (int32_t n = 0; n < defs->node_count && n < set_count; ++n) {
        const MetaNode* node = defs->nodes[n];
        if (!node || node->kind != 0) continue;
        LsNodeSet2* set = sets[n];
        // Counts the item words across the groups of the node and thereby links the definition to
        // ks[n].items, which must be in the same order. A word without a matching entry still gets
        // its group, so group and word numbers stay equal.
        int32_t word = 0;
        for (int32_t g = 0; node->strings && g < node->string_count; ++g) {
            const MetaString* group = node->strings[g];
            for (int32_t i = 0; group && group->items && i < group->item_count; ++i, ++word) {
                auto* hits = static_cast<LsStringHits2*>(OCR_CALLOC(1, sizeof(LsStringHits2)));
                if (!hits) return kLsNoMemory;
                // Item groups name no data record.
                if (!Append(&set->item_groups, &set->item_group_count, hits)) {
                    OCR_FREE(hits);
                    return kLsNoMemory;
                }
                if (word >= ks[n].item_count) continue;
                const LsItemWord2& w = ks[n].items[word];
                for (int32_t h = 0; w.hits && h < w.hit_count; ++h) {
                    LsExtract2* e = nullptr;
                    if (const uint32_t r = ls_extract2_from_hit(doc, &w.hits[h], &e)) return r;
                    e->item_group = hits;
                    // Extracts are appended word by word and hit by hit. The data search in
                    // ls_main_keyword2 counts along in this order to find the extract of a hit.
                    if (const uint32_t r = AddExtract(set, hits, e)) {
                        ls_free_extract2(e);
                        return r;
                    }
                }
            }
        }
    }
    return 0;
}

// Adds the hits now in ks to the set. It does not clear them, so the caller must empty the words
// before the next search or the same hits would be entered again.
uint32_t ls_add_data_hits2(const DocStructure* doc, const MetaNode* node, const LsKeywordSet2* ks, LsNodeSet2* set) {
    if (!node) return kLsMissing;
    LsStringDef2** strings = nullptr;
    int32_t count = 0;
    uint32_t r = NodeDataStrings(node, &strings, &count);
    if (!r) r = AddDataHits(doc, strings, count, ks, set);
    OCR_FREE(strings);
    return r;
}

// The same for a class definition, whose data strings form one flat list without groups. The
// string list is temporary and is freed on both ways out; the groups keep the pointers taken from
// it.
uint32_t ls_add_extra_hits2(const DocStructure* doc, const MetaClass* extra, const LsKeywordSet2* ks,
                            LsNodeSet2* set) {
    if (!extra) return kLsMissing;
    LsStringDef2** strings = nullptr;
    int32_t count = 0;
    for (int32_t d = 0; extra->data && d < extra->data_count; ++d)
        if (!Append(&strings, &count, &extra->data[d])) {
            OCR_FREE(strings);
            return kLsNoMemory;
        }
    const uint32_t r = AddDataHits(doc, strings, count, ks, set);
    OCR_FREE(strings);
    return r;
}

// In mode 3 turns each area from the caller into an extract of every data node taking part. An
// area is four values in a row, x1, y1, x2, y2, so area a begins at areas + 4 * a.
uint32_t ls_add_given_areas(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking*,
                            LsNodeSet2** sets, const uint16_t* areas, int32_t area_count, int32_t mode) {
    if (mode != 3) return 0;
    if (!doc || !defs || !sets || (area_count > 0 && !areas)) return kLsMissing;
    for (int32_t n = 0; n < defs->node_count; ++n) {
        LsNodeSet2* set = sets[n];
        // The extract needs a data group to belong to, so a node whose set has none is skipped.
        if (!TakesPart(defs->nodes[n], 1) || !set || set->data_group_count < 1) continue;
        for (int32_t a = 0; a < area_count; ++a) {
            uint16_t area[4];
            // A local copy, because the cell search may move the area and the next node must start
            // from the caller's values.
            std::memcpy(area, areas + 4 * a, sizeof area);
            DocNode** cells = nullptr;
            int32_t count = 0;
            if (const uint32_t r = ls_collect_cells_in_area(doc, area, &cells, &count)) {
                OCR_FREE(cells);
                return r;
            }
            auto* e = static_cast<LsExtract2*>(OCR_CALLOC(1, sizeof(LsExtract2)));
            if (!e) {
                OCR_FREE(cells);
                return kLsNoMemory;
            }
            std::memcpy(e->area, area, sizeof area);
            std::memcpy(e->e_area, area, sizeof area);
            e->rate = 10000.0f;
            // The cell count is final here, and origin 2 marks the extract as given, which the
            // overlap loop below relies on.
            e->cell_no = e->cell_count = count;
            e->no_cell = count == 0;
            e->origin = 2;
            e->data_group = set->data_groups[0];
            // The extract takes over the cell list, so from here ls_free_extract2 releases it too.
            // With no cells the list is null and the companion arrays are not needed.
            if (count > 0) {
                e->cells = cells;
                e->cell_tables = static_cast<void**>(OCR_CALLOC(count, sizeof(void*)));
                e->cell_groups = static_cast<int32_t*>(OCR_CALLOC(count, sizeof(int32_t)));
                e->cell_extra = static_cast<LsCell**>(OCR_CALLOC(count, sizeof(LsCell*)));
            }
            if (count > 0 && (!e->cell_tables || !e->cell_groups || !e->cell_extra)) {
                ls_free_extract2(e);
                return kLsNoMemory;
            }
            if (const uint32_t r = AddExtract(set, set->data_groups[0], e)) {
                ls_free_extract2(e);
                return r;
            }
            // Found extracts that lie largely inside the given area, with a share above 850, get
            // flag 0x80. Given ones are left out, otherwise the new extract would flag itself.
            for (int32_t k = 0; k < set->extract_count; ++k) {
                LsExtract2* x = set->extracts[k];
                if (!x || x->origin == 2) continue;
                int16_t own = 0, other = 0;
                ls_box_overlap(x->area, area, &own, &other);
                if (own > 850) x->flags |= 0x80;
            }
        }
    }
    return 0;
}

// Flags the extracts that lie on the cells a tree node already has, so later steps can recognise
// them. Tree nodes and sets are matched by index, so sets must reach at least as far as
// tree->node_count.
uint32_t ls_mark_given_data(const LogicalTree* tree, LsNodeSet2** sets) {
    if (!tree || !sets) return kLsMissing;
    for (int32_t n = 0; tree->nodes && n < tree->node_count; ++n) {
        const LogicalNode* tn = tree->nodes[n];
        // Exactly 1 is required here, whereas the search itself accepts any nonzero flag.
        if (!tn || tn->flags != 1 || !sets[n]) continue;
        LsNodeSet2* set = sets[n];
        for (int32_t k = 0; set->extracts && k < set->extract_count; ++k) {
            LsExtract2* e = set->extracts[k];
            if (!e) continue;
            // The shares are summed over the node's cells, so an extract spread over two cells
            // counts as well: 300 on one and 250 on the other make 550, which passes 500 although
            // neither does alone.
            int16_t sum = 0;
            for (int32_t c = 0; tn->connected && c < tn->connected_count; ++c) {
                const LogicalString* cell = tn->connected[c];
                if (!cell) continue;
                const uint16_t b[4] = {static_cast<uint16_t>(cell->box.x1), static_cast<uint16_t>(cell->box.y1),
                                       static_cast<uint16_t>(cell->box.x2), static_cast<uint16_t>(cell->box.y2)};
                int16_t share = 0, other = 0;
                ls_box_overlap(e->area, b, &share, &other);
                sum = static_cast<int16_t>(sum + share);
            }
            if (sum > 500) e->flags |= 0x1000;
        }
    }
    return 0;
}

// Runs the whole keyword step and hands the node sets over through out_sets. Errors are collected
// in r, and the steps after one are skipped, so control reaches the common cleanup at the end; the
// early returns happen before anything is allocated here.
uint32_t ls_main_keyword2(const DocPageImage* page, void* context, DocStructure* doc, const LsNodeDefSet2* defs,
                          const LogicalTree* tree, const LsBooking* stats, LsNodeSet2*** out_sets, const uint16_t* areas,
                          int32_t area_count, int32_t mode) {
    if (!page || !doc || !defs || !stats || !out_sets) return kLsMissing;
    *out_sets = nullptr;
    LsKeywordSet2* ks = nullptr;
    int32_t node_count = 0, extra_count = 0;
    if (const uint32_t r = ext_set_keywords2(defs, &ks, &node_count, &extra_count, mode)) return r;
    // The sets of the nodes come first and those of the extra definitions follow, so extra x has
    // index node_count + x.
    const int32_t set_count = node_count + extra_count;
    LsItemWord2** words = nullptr;
    int32_t word_count = 0;
    uint32_t* leave_out = nullptr;
    LsNodeSet2** sets = nullptr;
    const uint32_t page1 = ls_pack(page->page[0], page->page[1]), page2 = ls_pack(page->page[2], page->page[3]);
    const int32_t block[4] = {500, 1000, static_cast<int32_t>(page1), static_cast<int32_t>(page2)};
    uint32_t r = 0;
    // Searches one rectangle for the given data words, with an item word as anchor or null for
    // none. The list holds pointers into the caller's array, so the hits land in the words
    // themselves and the list can be freed at once.
    auto search = [&](const LsItemWord2* anchor, const uint32_t* rect, LsDataWord2* data, int32_t data_count) {
        LsDataWord2** list = nullptr;
        int32_t n = 0;
        for (int32_t w = 0; w < data_count; ++w)
            if (!Append(&list, &n, &data[w])) {
                OCR_FREE(list);
                return kLsNoMemory;
            }
        const uint32_t res = extract_data_for_item(page, context, doc, block, anchor, rect, 1, leave_out,
                                                   static_cast<int32_t>(stats->bar_count) + 1, list, n, mode);
        OCR_FREE(list);
        return res;
    };
    // Step 2: the item words of the nodes to recognise, in one search.
    for (int32_t n = 0; !r && n < node_count && n < defs->node_count; ++n) {
        if (!TakesPart(defs->nodes[n], 0) || !Recognised(tree, n)) continue;
        for (int32_t w = 0; !r && w < ks[n].item_count; ++w)
            if (!Append(&words, &word_count, &ks[n].items[w])) r = kLsNoMemory;
    }
    if (!r) r = extract_items_all(page, context, doc, block, words, word_count, mode);
    // Given items replace the found ones here, between the search and the making of the extracts.
    if (!r && tree) r = ls_fix_given_items(defs, tree, ks);
    if (!r) {
        // At least one entry, so that a definition without any sets is not mistaken for lack of
        // memory.
        sets = static_cast<LsNodeSet2**>(OCR_CALLOC(set_count > 0 ? set_count : 1, sizeof(LsNodeSet2*)));
        if (!sets) r = kLsNoMemory;
    }
    if (!r) r = ls_make_node_sets2(doc, defs, ks, set_count, sets);
    // The check comes before the data search because extracts that carry a flag are passed over
    // there. The search also relies on the extract list keeping its order from ls_make_node_sets2.
    if (!r) r = ls_check_item_sets2(doc, defs, stats, sets);
    if (!r) r = ls_collect_item_cells2(doc, defs, sets);
    if (!r) {
        // The bar lines, one box more than they count, are left out of every data search.
        leave_out = static_cast<uint32_t*>(OCR_CALLOC(2 * (static_cast<size_t>(stats->bar_count) + 1), sizeof(uint32_t)));
        if (!leave_out) r = kLsNoMemory;
        else if (stats->bar_count && stats->bar_boxes)
            std::memcpy(leave_out, stats->bar_boxes, 2 * sizeof(uint32_t) * stats->bar_count);
    }
    // Step 7: the data of each data node, around the hits of its item ancestor.
    for (int32_t p = 0; !r && p < defs->node_count && p < node_count; ++p) {
        const MetaNode* item = defs->nodes[p];
        if (!TakesPart(item, 0) || !Recognised(tree, p)) continue;
        // Every data node is tried against every item node, and the tests below decide whether the
        // item is the right ancestor.
        for (int32_t d = 0; !r && d < defs->node_count && d < node_count; ++d) {
            const MetaNode* data = defs->nodes[d];
            if (!TakesPart(data, 1)) continue;
            const LsParams2Match& rule = ls_params2_match(&data->params);
            // One round of search, transfer and emptying. The words are emptied even after a
            // failure, because the next round for this data node would otherwise turn the same
            // hits into extracts again.
            auto run = [&](const LsItemWord2* anchor, const uint32_t* rect) {
                uint32_t res = search(anchor, rect, ks[d].data, ks[d].data_count);
                if (!res) res = ls_add_data_hits2(doc, data, &ks[d], sets[d]);
                ls_free_data_word_hits(ks[d].data, ks[d].data_count);
                return res;
            };
            const uint32_t whole[2] = {page1, page2};
            // In modes 1 to 3 the whole page is searched once, and just for the direct parent, so
            // a data node is not searched again for items further up.
            if (mode >= 1 && mode <= 3) {
                if (data->parent == item) r = run(nullptr, whole);
                continue;
            }
            // With rule kind 1 the position of the item does not matter, so one search of the page
            // replaces those around the hits.
            if (data->parent == item && rule.rule_kind == 1) {
                r = run(nullptr, whole);
                continue;
            }
            // Climbs at most rule.levels steps from the data node. With levels 1 the item must be
            // the direct parent, with 2 the grandparent will do as well, and with 0 no item
            // qualifies.
            bool below = false;
            const MetaNode* a = data->parent;
            for (int32_t k = 0; a && k < rule.levels; ++k, a = a->parent)
                if (a == item) below = true;
            if (!below) continue;
            // The reach starts from the node's rule and is widened by those of its strings, so one
            // rectangle covers them all. A node rule of -10 to 200 in x and a string rule of -50
            // to 150 give -50 to 200.
            int32_t dx_min = rule.dx_min, dy_min = rule.dy_min, dx_max = rule.dx_max, dy_max = rule.dy_max;
            for (int32_t g = 0; data->strings && g < data->string_count; ++g) {
                const MetaString* group = data->strings[g];
                for (int32_t s = 0; group && group->data && s < group->data_count; ++s) {
                    const LsParams2Match& sr = ls_params2_match(&group->data[s].params);
                    dx_min = std::min(dx_min, sr.dx_min);
                    dy_min = std::min(dy_min, sr.dy_min);
                    dx_max = std::max(dx_max, sr.dx_max);
                    dy_max = std::max(dy_max, sr.dy_max);
                }
            }
            // The item extracts were made in the order of the words and hits.
            int32_t x = 0;
            for (int32_t w = 0; !r && w < ks[p].item_count; ++w) {
                const LsItemWord2& word = ks[p].items[w];
                // The counter x moves on with every hit, including those skipped below, as it
                // would otherwise point to the extract of another hit.
                for (int32_t h = 0; !r && h < word.hit_count; ++h, ++x) {
                    const LsExtract2* e = x < sets[p]->extract_count ? sets[p]->extracts[x] : nullptr;
                    // An extract with any flag set is not used as a starting point for data.
                    if (!e || e->flags != 0) continue;
                    // The rectangle is the item's character box moved out by the reach and cut to
                    // the page. A left edge at 30 with dx_min -50 gives -20, which becomes the
                    // left edge of the page.
                    const int32_t x1 = std::max<int32_t>(page->page[0], e->e_area[0] + dx_min);
                    const int32_t y1 = std::max<int32_t>(page->page[1], e->e_area[1] + dy_min);
                    const int32_t x2 = std::min<int32_t>(page->page[2], e->e_area[2] + dx_max);
                    const int32_t y2 = std::min<int32_t>(page->page[3], e->e_area[3] + dy_max);
                    // Negative values are raised to 0 before the cast, because -5 as an unsigned
                    // 16-bit value would be 65531.
                    const uint32_t rect[2] = {ls_pack(static_cast<uint16_t>(std::max(0, x1)), static_cast<uint16_t>(std::max(0, y1))),
                                              ls_pack(static_cast<uint16_t>(std::max(0, x2)), static_cast<uint16_t>(std::max(0, y2)))};
                    r = run(&word, rect);
                    // The second search needs one definite cell under the item, so an item in no
                    // cell or in several is done after the first.
                    if (r || e->cell_count != 1 || !e->cells || !e->cells[0]) continue;
                    const OcrBox& cb = e->cells[0]->box;
                    // This strip has the full width of the item's cell and runs from its lower
                    // edge down by dy_max, at most to the page end. It reaches data below a wide
                    // cell that the rectangle around the characters may miss at the sides.
                    const uint32_t strip[2] = {ls_pack(cb.x1, cb.y2),
                                               ls_pack(cb.x2, static_cast<uint16_t>(std::min<int32_t>(page->page[3], cb.y2 + dy_max)))};
                    r = run(&word, strip);
                }
            }
        }
    }
    // Step 8: the extra definitions over the whole page.
    for (int32_t x = 0; !r && x < extra_count && x < defs->class_count; ++x) {
        const int32_t s = node_count + x;
        const uint32_t whole[2] = {page1, page2};
        // No anchor is given, since extra definitions do not hang on an item.
        r = search(nullptr, whole, ks[s].data, ks[s].data_count);
        if (!r) r = ls_add_extra_hits2(doc, defs->classes[x], &ks[s], sets[s]);
        ls_free_data_word_hits(ks[s].data, ks[s].data_count);
    }
    if (!r) r = ls_drop_tall_chars2(doc, defs, stats, sets);
    if (!r) r = ls_check_data_sets2(doc, defs, stats, sets);
    // The given areas enter after the two checks, so they do not go through them, but before the
    // cell collection and connection, which see them along with the found data.
    if (!r) r = ls_add_given_areas(doc, defs, stats, sets, areas, area_count, mode);
    if (!r) r = ls_collect_data_cells2(doc, defs, sets);
    if (!r) r = ls_connecting_kwd2(doc, defs, stats, sets);
    if (!r) r = ls_extend_item_extracts2(doc, defs, stats, sets);
    if (!r) r = ls_trim_wildcard_data2(doc, defs, stats, sets);
    // Comes last, so the flag is judged on the areas as connection, extension and trimming have
    // left them.
    if (!r && tree) r = ls_mark_given_data(tree, sets);
    OCR_FREE(words);
    OCR_FREE(leave_out);
    // The keyword sets can go now because the extracts hold their own copies; the words list
    // pointed into these sets and is no longer used.
    ls_free_keyword_sets2(ks, set_count);
    // The node sets are the caller's, also after a failure.
    *out_sets = sets;
    return r;
}
