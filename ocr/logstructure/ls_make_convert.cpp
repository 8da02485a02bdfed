// The conversion record of the second generation: building it from the
// definition and the keyword objects, linking the objects to the work cells,
// and appending candidates and pairs.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsConvert.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends a zeroed record to a pointer list; null when out of memory.
template <class T>
T* AppendNew(T**& list, int32_t& count) {
    // The grown block is stored in list before the record is allocated, because the realloc may
    // have moved it and the old pointer would then be dead. If the record allocation fails, list
    // is valid and count still covers the filled slots only.
    auto* grown = static_cast<T**>(OCR_REALLOC(list, sizeof(T*) * static_cast<size_t>(count + 1)));
    if (!grown) return nullptr;
    list = grown;
    // Records are allocated one by one, so a pointer to a record stays good when its list grows
    // and moves. Pairs and groups rely on this when they point at candidates.
    auto* item = static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
    if (!item) return nullptr;
    list[count++] = item;
    return item;
}

// Shallow copy of a pointer list: the array is new, the records it points to are shared. An empty
// or null source gives a null list and counts as success.
template <class T>
uint32_t Duplicate(T** from, uint16_t n, T**& to) {
    to = nullptr;
    if (n == 0 || !from) return 0;
    to = static_cast<T**>(OCR_MALLOC(sizeof(T*) * n));
    if (!to) return kLsNoMemory;
    std::memcpy(to, from, sizeof(T*) * n);
    return 0;
}

// Matches by address, not by content. The result doubles as the index into the convert node list,
// which is built in the same order.
int32_t IndexOf(const MetaLogicalStructure* meta, const MetaNode* n) {
    for (int32_t i = 0; i < meta->node_count; ++i)
        if (meta->nodes[i] == n) return i;
    return -1;
}

// 1 plus the largest number of ancestor levels among the node's item
// (item node) or data (data node) records.
int32_t LevelCount(const MetaNode* n) {
    int32_t top = 0;
    for (int32_t s = 0; n->strings && s < n->string_count; ++s) {
        const MetaString* str = n->strings[s];
        if (!str) continue;
        if (n->kind == 0)
            for (int32_t k = 0; str->items && k < str->item_count; ++k)
                top = std::max(top, ls_params2_match(&str->items[k].params).levels);
        else
            for (int32_t k = 0; str->data && k < str->data_count; ++k)
                top = std::max(top, ls_params2_match(&str->data[k].params).levels);
    }
    // Records with 0, 2 and 1 levels give 3: level 0 for the node alone plus one level for each of
    // two ancestors. The result is at least 1, so levels[0] has a slot on each node.
    return 1 + std::max(top, 0);
}

// The candidate keeps both the pointer to the hit it came from and its own object made from that
// hit. It is already in the list when the copy runs, so a failed copy leaves it there.
uint32_t AddCandidate(LsLevel* level, LsObject* hit) {
    LsCandidate2* c = AppendNew(level->cands, level->cand_count);
    if (!c) return kLsNoMemory;
    c->owner = level;
    c->hit = hit;
    return ls_extract2_copy(hit, &c->object);
}

uint32_t AddPair(LsPairGroup* g, LsCandidate2* own, const LsObject* hit) {
    LsPair* p = AppendNew(g->pairs, g->pair_count);
    if (!p) return kLsNoMemory;
    p->owner = g;
    p->own = own;
    return ls_extract2_copy(hit, &p->object);
}

// Level 0 gets one candidate per hit and no groups. Level l repeats the candidates and adds one
// group for each level 0 candidate of the l-th ancestor, with one pair per hit. With 3 hits and a
// parent that has 2, level 1 holds 3 candidates and 2 groups of 3 pairs.
uint32_t BuildLevels(LsConvertNode* node) {
    LsHitSet* hits = node->hits;
    const int32_t hit_count = hits ? hits->extract_count : 0;
    for (int32_t l = 0; l < node->level_count; ++l) {
        auto* level = static_cast<LsLevel*>(OCR_CALLOC(1, sizeof(LsLevel)));
        if (!level) return kLsNoMemory;
        node->levels[l] = level;
        level->owner = node;
        const LsConvertNode* ref = node;
        // Climbs l parent links; ref turns null when the chain is shorter than that.
        for (int32_t up = 0; up < l && ref; ++up) ref = ref->parent;
        if (!ref) continue;  // no such ancestor
        // The ancestor's level 0 must be built already. If the ancestor comes later in the node
        // list, this slot is still null and the level stays empty.
        const LsLevel* ref0 = ref->levels ? ref->levels[0] : nullptr;
        const int32_t groups = l == 0 ? 0 : (ref0 ? ref0->cand_count : 0);
        // With no ancestor candidates there is nothing to pair with, so the level keeps neither
        // candidates nor groups.
        if (l > 0 && groups == 0) continue;
        for (int32_t h = 0; h < hit_count; ++h)
            if (const uint32_t r = AddCandidate(level, hits->extracts[h])) return r;
        // Level 0 candidates were appended in hit order, one per hit, so index h names the same
        // hit in own0->cands and in hits->extracts.
        LsLevel* own0 = node->levels[0];
        for (int32_t g = 0; g < groups; ++g) {
            LsPairGroup* group = AppendNew(level->groups, level->group_count);
            if (!group) return kLsNoMemory;
            group->owner = level;
            group->ancestor = ref0->cands[g];
            for (int32_t h = 0; h < hit_count; ++h)
                if (const uint32_t r = AddPair(group, own0->cands[h], hits->extracts[h])) return r;
        }
    }
    return 0;
}

// The cell-record entry k goes from all four per-cell lists.
void DropCellEntry(LsObject* o, int32_t k) {
    // The caller must pass k below cell_count. Removing entry 1 of 5 moves the 3 entries behind it
    // down by one.
    const auto tail = static_cast<size_t>(o->cell_count - k - 1);
    std::memmove(o->cells + k, o->cells + k + 1, sizeof(DocNode*) * tail);
    if (o->cell_tables) std::memmove(o->cell_tables + k, o->cell_tables + k + 1, sizeof(void*) * tail);
    if (o->cell_groups) std::memmove(o->cell_groups + k, o->cell_groups + k + 1, sizeof(int32_t) * tail);
    if (o->cell_extra) std::memmove(o->cell_extra + k, o->cell_extra + k + 1, sizeof(LsCell*) * tail);
    // One count serves all the lists, so an entry has to leave each of them in the same step or
    // their indexes drift apart.
    --o->cell_count;
}

// Makes sure the table and work-cell lists hold one entry per cell record.
uint32_t CellLists(LsObject* o) {
    // New lists are zeroed, so an entry without a link reads as null. A list that exists is reused
    // as it is and must already have room for cell_count entries.
    if (o->cell_count <= 0) return 0;
    if (!o->cell_tables && !(o->cell_tables = static_cast<void**>(OCR_CALLOC(o->cell_count, sizeof(void*)))))
        return kLsNoMemory;
    if (!o->cell_extra && !(o->cell_extra = static_cast<LsCell**>(OCR_CALLOC(o->cell_count, sizeof(LsCell*)))))
        return kLsNoMemory;
    return 0;
}

}  // namespace

// The position of the object's item group in the set is used as a running index over the items of
// all strings, so both must follow the same order. With strings of 3 and 2 items, position 4 skips
// the first string and lands on item 1 of the second. The result points into the definition.
const MetaLogicalItem* ls_hit_item(const MetaNode* node, const LsHitSet* set, const LsObject* o) {
    if (!node || !set || !o || !o->item_group) return nullptr;
    int32_t index = -1;
    // No early exit: if the group is listed twice, the later position counts. An unlisted group
    // leaves index at -1, which skips the loop below and returns null.
    for (int32_t g = 0; set->item_groups && g < set->item_group_count; ++g)
        if (set->item_groups[g] == o->item_group) index = g;
    for (int32_t s = 0; index >= 0 && node->strings && s < node->string_count; ++s) {
        const MetaString* str = node->strings[s];
        if (!str) continue;
        if (index < str->item_count) return &str->items[index];
        index -= str->item_count;
    }
    return nullptr;
}

const MetaLogicalItem* ls_object_item(const LsConvertNode* node, const LsObject* o) {
    return node ? ls_hit_item(node->meta, node->hits, o) : nullptr;
}

// Needs no search, unlike the item case, since the data group carries its definition record
// itself.
const MetaLogicalData* ls_object_data(const LsObject* o) {
    return o && o->data_group ? o->data_group->string : nullptr;
}

const LsParams2* ls_object_params(const LsConvertNode* node, const LsObject* o) {
    if (!node || !node->meta || !o) return nullptr;
    // Kind 0 is an item node and takes its parameters from the item; other kinds take them from
    // the data record, the same split as in LevelCount.
    if (node->meta->kind == 0) {
        const MetaLogicalItem* it = ls_object_item(node, o);
        return it ? &it->params : nullptr;
    }
    const MetaLogicalData* d = ls_object_data(o);
    return d ? &d->params : nullptr;
}

// Compares cells by address over all works and groups without stopping, so the last match wins.
// Both outputs are null when nothing matches, and otherwise point into the works array, which must
// outlive the links.
void ls_find_table_cell(const DocNode* cell, LsWork* works, int32_t work_count, LsWork** work, LsCell** found) {
    *work = nullptr;
    *found = nullptr;
    // Without this test a null cell would match a work cell whose doc_cell is null.
    if (!cell) return;
    for (int32_t w = 0; works && w < work_count; ++w) {
        LsWork& wk = works[w];
        for (uint16_t t = 0; wk.groups && wk.cell_counts && t < wk.group_count; ++t)
            for (uint16_t c = 0; wk.groups[t] && c < wk.cell_counts[t]; ++c)
                if (wk.groups[t][c].doc_cell == cell) {
                    *work = &wk;
                    *found = &wk.groups[t][c];
                }
    }
}

// The target is overwritten whole, so it should own no lists yet, as in a freshly appended record.
uint32_t ls_copy_flag_block(const LsStateBlock* from, LsStateBlock* to) {
    if (!from || !to) return kLsMissing;
    *to = *from;
    // The struct assignment also copied the list pointers. They are cleared before duplicating so
    // that the two blocks never share an array, and a failed allocation leaves empty lists with
    // zero counts.
    to->item_conflicts = to->data_conflicts = nullptr;
    to->item_conflict_count = to->data_conflict_count = 0;
    to->per_child = nullptr;  // the node-only lists stay with their node
    to->records = nullptr;
    to->record_count = 0;
    if (Duplicate(from->item_conflicts, from->item_conflict_count, to->item_conflicts)) return kLsNoMemory;
    // The count is set only when a list exists, so a source with a count but a null list ends up
    // as 0.
    if (to->item_conflicts) to->item_conflict_count = from->item_conflict_count;
    if (Duplicate(from->data_conflicts, from->data_conflict_count, to->data_conflicts)) return kLsNoMemory;
    if (to->data_conflicts) to->data_conflict_count = from->data_conflict_count;
    return 0;
}

// The hit and the state come from model, while the object is made from source, which may be a
// different object.
uint32_t ls_level_add_candidate(LsLevel* level, const LsCandidate2* model, const LsObject* source) {
    if (!level || !model || !source) return kLsMissing;
    LsCandidate2* c = AppendNew(level->cands, level->cand_count);
    if (!c) return kLsNoMemory;
    c->owner = level;
    c->hit = model->hit;
    if (const uint32_t r = ls_extract2_copy(source, &c->object)) return r;
    return ls_copy_flag_block(&model->state, &c->state);
}

// The caller supplies own, normally a candidate, and it is not checked for null; the other
// pointers are required.
uint32_t ls_group_add_pair(LsPairGroup* group, LsCandidate2* own, const LsPair* model) {
    if (!group || !model || !model->object) return kLsMissing;
    LsPair* p = AppendNew(group->pairs, group->pair_count);
    if (!p) return kLsNoMemory;
    p->owner = group;
    p->own = own;
    p->flags = model->flags;
    p->message = model->message;
    p->distance = model->distance;
    p->alive = model->alive;
    return ls_extract2_copy(model->object, &p->object);
}

// hits holds the node sets first and the class sets after them: with 4 nodes and 2 classes, the
// classes use hits[4] and hits[5]. It may be null, which gives nodes and classes without hits. An
// error return leaves out partly built.
uint32_t ls_make_convert(const LogicalTreeRequest* request, LsBooking* booking, LsConvert* out, const LogicalTree*,
                         LsHitSet** hits) {
    if (!request || !request->meta || !out) return kLsMissing;
    const MetaLogicalStructure* meta = request->meta;
    std::memset(out, 0, sizeof *out);
    out->booking = booking;
    if (meta->node_count > 0) {
        out->nodes = static_cast<LsConvertNode**>(OCR_CALLOC(meta->node_count, sizeof(LsConvertNode*)));
        if (!out->nodes) return kLsNoMemory;
        // The count is set while the slots are still null, so a reader of a partly built record
        // must expect null nodes.
        out->node_count = meta->node_count;
    }
    for (int32_t i = 0; i < meta->node_count; ++i) {
        auto* n = static_cast<LsConvertNode*>(OCR_CALLOC(1, sizeof(LsConvertNode)));
        if (!n) return kLsNoMemory;
        out->nodes[i] = n;
        n->meta = meta->nodes[i];
        n->hits = hits ? hits[i] : nullptr;
        if (!n->meta) return kLsMissing;
        const int32_t levels = LevelCount(n->meta);
        if (!(n->levels = static_cast<LsLevel**>(OCR_CALLOC(levels, sizeof(LsLevel*))))) return kLsNoMemory;
        n->level_count = levels;
    }
    out->root = out->node_count > 0 ? out->nodes[0] : nullptr;
    // Links need a second pass, since a parent or child may stand anywhere in the list and all
    // nodes must exist first. A relative outside the list ends the build with kLsMissing.
    for (int32_t i = 0; i < out->node_count; ++i) {
        LsConvertNode* n = out->nodes[i];
        const MetaNode* m = n->meta;
        if (m->parent) {
            const int32_t p = IndexOf(meta, m->parent);
            if (p < 0) return kLsMissing;
            n->parent = out->nodes[p];
        }
        if (m->child_count > 0 && m->children) {
            if (!(n->children = static_cast<LsConvertNode**>(OCR_CALLOC(m->child_count, sizeof(LsConvertNode*)))))
                return kLsNoMemory;
            n->child_count = m->child_count;
            for (int32_t k = 0; k < m->child_count; ++k) {
                const int32_t c = IndexOf(meta, m->children[k]);
                if (c < 0) return kLsMissing;
                n->children[k] = out->nodes[c];
            }
        }
        if (m->child_count > 0 &&
            !(n->state.per_child = static_cast<int32_t*>(OCR_CALLOC(m->child_count, sizeof(int32_t)))))
            return kLsNoMemory;
    }
    // Runs after the linking because BuildLevels climbs the parent links. List order matters here
    // too: ancestors have to come before their descendants.
    for (int32_t i = 0; i < out->node_count; ++i)
        if (const uint32_t r = BuildLevels(out->nodes[i])) return r;
    if (meta->class_count > 0) {
        out->classes = static_cast<LsClassEntry**>(OCR_CALLOC(meta->class_count, sizeof(LsClassEntry*)));
        if (!out->classes) return kLsNoMemory;
        out->class_count = meta->class_count;
    }
    for (int32_t k = 0; k < out->class_count; ++k) {
        auto* e = static_cast<LsClassEntry*>(OCR_CALLOC(1, sizeof(LsClassEntry)));
        if (!e) return kLsNoMemory;
        out->classes[k] = e;
        e->meta = meta->classes ? meta->classes[k] : nullptr;
        e->hits = hits ? hits[meta->node_count + k] : nullptr;
        // Class hits become plain members, without levels, groups or pairs.
        for (int32_t h = 0; e->hits && h < e->hits->extract_count; ++h) {
            LsClassMember* mem = AppendNew(e->members, e->member_count);
            if (!mem) return kLsNoMemory;
            if (const uint32_t r = ls_extract2_copy(e->hits->extracts[h], &mem->object)) return r;
        }
    }
    return 0;
}

uint32_t ls_link_hit_cells(const DocStructure*, const MetaLogicalStructure* meta, const LsBooking*, LsHitSet** hits,
                           LsWork* works, int32_t work_count) {
    if (!meta || !hits) return kLsMissing;
    for (int32_t i = 0; i < meta->node_count; ++i) {
        LsHitSet* set = hits[i];
        for (int32_t h = 0; set && h < set->extract_count; ++h) {
            LsObject* o = set->extracts[h];
            if (!o) continue;
            if (const uint32_t r = CellLists(o)) return r;
            // k moves on only after a successful link; after a drop the next entry has slid into
            // position k and must be looked at there.
            for (int32_t k = 0; o->cells && k < o->cell_count;) {
                LsWork* w = nullptr;
                LsCell* c = nullptr;
                ls_find_table_cell(o->cells[k], works, work_count, &w, &c);
                if (!c) {
                    DropCellEntry(o, k);
                    continue;
                }
                o->cell_tables[k] = w;
                o->cell_extra[k] = c;
                ++k;
            }
            // Counted after the drops, so an object whose cells all went is marked, as is one that
            // had none to begin with.
            o->no_cell = o->cell_count == 0 ? 1 : 0;
        }
    }
    return 0;
}

uint32_t ls_link_candidate_cells(const DocNode* wanted, int32_t, int32_t, LsConvert* conv, LsWork* works,
                                 int32_t work_count) {
    if (!conv) return kLsMissing;
    for (int32_t i = 0; i < conv->node_count; ++i) {
        LsConvertNode* n = conv->nodes[i];
        LsLevel* level0 = n && n->levels ? n->levels[0] : nullptr;
        // Works on level 0 alone. Unlike the hit version, cells without a work cell stay in the
        // list with null links.
        for (int32_t c = 0; level0 && c < level0->cand_count; ++c) {
            LsObject* o = level0->cands[c]->object;
            if (!o) continue;
            if (const uint32_t r = CellLists(o)) return r;
            for (int32_t k = 0; o->cells && k < o->cell_count; ++k) {
                LsWork* w = nullptr;
                LsCell* cell = nullptr;
                ls_find_table_cell(o->cells[k], works, work_count, &w, &cell);
                o->cell_tables[k] = w;
                o->cell_extra[k] = cell;
                // Set when one of the cells is the wanted one; this function does not clear it.
                if (o->cells[k] == wanted) o->no_cell = 1;
            }
        }
    }
    return 0;
}

uint32_t ls_collect_hit_tables(int32_t, const MetaLogicalStructure* meta, int32_t, LsHitSet** hits, LsWork* works,
                               int32_t work_count) {
    if (!meta || !hits) return kLsMissing;
    for (int32_t i = 0; i < meta->node_count; ++i) {
        LsHitSet* set = hits[i];
        for (int32_t h = 0; set && h < set->extract_count; ++h) {
            LsObject* o = set->extracts[h];
            if (!o) continue;
            // Lists from an earlier linking go first, because cell_tables is rebuilt here with
            // another layout: distinct works packed at the front instead of one entry per cell.
            // Cells lying in works A, A and B give A, B, null.
            OCR_FREE(o->cell_extra);
            OCR_FREE(o->cell_tables);
            o->cell_extra = nullptr;
            o->cell_tables = nullptr;
            if (o->cell_count <= 0 || !o->cells) continue;
            if (!(o->cell_extra = static_cast<LsCell**>(OCR_CALLOC(o->cell_count, sizeof(LsCell*)))))
                return kLsNoMemory;
            auto* tables = static_cast<void**>(OCR_CALLOC(o->cell_count, sizeof(void*)));
            if (!tables) return kLsNoMemory;
            int32_t distinct = 0;
            for (int32_t k = 0; k < o->cell_count; ++k) {
                LsWork* w = nullptr;
                LsCell* c = nullptr;
                ls_find_table_cell(o->cells[k], works, work_count, &w, &c);
                if (!c) {
                    // One unmatched cell is enough to set the mark, and the cell itself stays in
                    // the list.
                    o->no_cell = 1;
                    continue;
                }
                if (std::find(tables, tables + distinct, w) != tables + distinct) continue;
                // The 1000th distinct work is still accepted; the next one stops the call. tables
                // is not attached to the object yet, so it has to be released here.
                if (distinct == 1000) {
                    OCR_FREE(tables);
                    return kLsOverLimit;
                }
                tables[distinct++] = w;
                o->cell_extra[k] = c;
            }
            // A null cell_tables therefore means that no cell was found in any work.
            if (distinct == 0) OCR_FREE(tables);
            else o->cell_tables = tables;
        }
    }
    return 0;
}
