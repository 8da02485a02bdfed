// Release of the second generation's conversion record. Every routine takes
// null and partly built records, and leaves released pointers null and
// emptied counts 0.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsConvert.h"

namespace {

// Taking the pointer by reference lets the field itself be nulled, so a later pass over the same
// record meets null instead of a released address.
template <class T>
void Free(T*& p) {
    OCR_FREE(p);
    p = nullptr;
}

void FreeObject(LsObject*& o) {
    ls_free_extract2(o);
    o = nullptr;
}

}  // namespace

// Drops the cell side of an object alone: characters, marks and kinds stay, so the call can stand
// by itself or as one step of ls_object_free.
void ls_free_object_lists(LsObject* o) {
    if (!o) return;
    Free(o->cell_tables);
    Free(o->cell_groups);
    Free(o->cells);
    Free(o->cell_extra);
    o->cell_count = 0;
}

void ls_object_free(LsObject* o) {
    if (!o) return;
    Free(o->char_words);
    Free(o->marks);
    o->mark_count = 0;
    Free(o->char_kinds);
    o->char_kind_count = 0;
    ls_free_object_lists(o);
    // The characters are separate blocks, so they go before the array that points to them. num
    // bounds the loop and is therefore reset last.
    for (int32_t i = 0; o->chars && i < o->num; ++i) OCR_FREE(o->chars[i]);
    Free(o->chars);
    o->num = 0;
}

// string is cleared but not released, since the list merely refers to it; the extracts array goes
// as one block.
void ls_free_hit_list_a(LsStringHits2* g) {
    if (!g) return;
    Free(g->extracts);
    g->count = 0;
    g->string = nullptr;
}

void ls_free_hit_list_b(LsStringHits2* g) { ls_free_hit_list_a(g); }

// The block is embedded by value in candidates and nodes, so its arrays are released and the block
// itself is not.
void ls_free_state_block(LsStateBlock* b) {
    if (!b) return;
    Free(b->item_conflicts);
    Free(b->data_conflicts);
    Free(b->per_child);
    Free(b->records);
    b->item_conflict_count = b->data_conflict_count = 0;
    b->record_count = 0;
    b->chosen = nullptr;
}

void ls_free_candidate(LsCandidate2* c) {
    if (!c) return;
    FreeObject(c->object);
    c->owner = nullptr;
    c->hit = nullptr;
    ls_free_state_block(&c->state);
}

void ls_free_pair_group(LsPairGroup* g) {
    if (!g) return;
    for (int32_t i = 0; g->pairs && i < g->pair_count; ++i) {
        LsPair* p = g->pairs[i];
        // This loop reads the fields of p directly, so a null entry has to be skipped here; the
        // other loops leave that test to the routine they call.
        if (!p) continue;
        FreeObject(p->object);
        p->own = nullptr;
        p->owner = nullptr;
        OCR_FREE(p);
    }
    Free(g->pairs);
    g->pair_count = 0;
    g->ancestor = nullptr;
}

// Each callee empties a record without freeing it, so the record is freed here straight after the
// call, and the pointer array last.
void ls_free_level(LsLevel* level) {
    if (!level) return;
    level->owner = nullptr;
    for (int32_t i = 0; level->groups && i < level->group_count; ++i) {
        ls_free_pair_group(level->groups[i]);
        OCR_FREE(level->groups[i]);
    }
    Free(level->groups);
    level->group_count = 0;
    for (int32_t i = 0; level->cands && i < level->cand_count; ++i) {
        ls_free_candidate(level->cands[i]);
        OCR_FREE(level->cands[i]);
    }
    Free(level->cands);
    level->cand_count = 0;
}

void ls_free_convert_node(LsConvertNode* n) {
    if (!n) return;
    // Just the array of child pointers goes. The nodes are freed through the flat list in
    // ls_free_convert; freeing them here too would release them twice.
    Free(n->children);
    n->child_count = 0;
    n->parent = nullptr;
    n->word = 0;
    for (int32_t i = 0; n->levels && i < n->level_count; ++i) {
        ls_free_level(n->levels[i]);
        OCR_FREE(n->levels[i]);
    }
    Free(n->levels);
    n->level_count = 0;
    n->meta = nullptr;
    n->hits = nullptr;
    ls_free_state_block(&n->state);
}

void ls_free_class_member(LsClassMember* m) {
    if (!m) return;
    FreeObject(m->object);
    m->word0 = m->word1 = 0;
}

void ls_free_class_entry(LsClassEntry* e) {
    if (!e) return;
    for (int32_t i = 0; e->members && i < e->member_count; ++i) {
        ls_free_class_member(e->members[i]);
        OCR_FREE(e->members[i]);
    }
    Free(e->members);
    e->member_count = 0;
    e->meta = nullptr;
    e->hits = nullptr;
}

void ls_free_convert(LsConvert* conv) {
    if (!conv) return;
    // root and booking are cleared without being released, and conv itself remains for the caller
    // to free.
    conv->root = nullptr;
    for (int32_t i = 0; conv->classes && i < conv->class_count; ++i) {
        ls_free_class_entry(conv->classes[i]);
        OCR_FREE(conv->classes[i]);
    }
    Free(conv->classes);
    conv->class_count = 0;
    for (int32_t i = 0; conv->nodes && i < conv->node_count; ++i) {
        ls_free_convert_node(conv->nodes[i]);
        OCR_FREE(conv->nodes[i]);
    }
    Free(conv->nodes);
    conv->node_count = 0;
    conv->booking = nullptr;
}
