// The conversion record of the second generation: one node per meta node of
// the definition, each with levels of candidates (level 0 its own, level l
// paired with the candidates of its l-th ancestor), and one entry per meta
// class. The selection stages fill the state blocks, the distances and the
// weights; ls_free_convert releases the record. Candidates, pairs and class
// members hold private copies of the keyword objects, so releasing them
// never touches the hit sets of the keyword step.
#pragma once

#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/LsKeywordStep2.h"
#include "ocr/logstructure/LsSecondGen.h"

#include <cstdint>

// The keyword objects of the keyword step and their per-node sets.
using LsObject = LsExtract2;
using LsHitSet = LsNodeSet2;

struct LsCandidate2;
struct LsConvertNode;
struct LsLevel;
struct LsPairGroup;

// The state that the selection stages keep for a candidate or a node.
struct LsStateBlock {
    int32_t flags;  // candidates: 0 usable
    int16_t state;  // nodes: the decision state, 0 open
    float work[4];
    float down, up, belief;
    uint16_t item_conflict_count;  // conflicts with candidates of item nodes
    LsCandidate2** item_conflicts;
    uint16_t data_conflict_count;  // conflicts with candidates of data nodes
    LsCandidate2** data_conflicts;
    LsCandidate2* chosen;  // nodes: the chosen candidate
    float work2[4];
    float weight;
    LsCandidate2** records;  // nodes: the repeated data records
    int32_t record_count;
    int32_t* per_child;  // nodes: one entry per child
    float work3[2];
    int32_t support;
    int32_t top_support;  // candidates: the propagated support; nodes: the top support
};

struct LsCandidate2 {
    LsLevel* owner;
    LsObject* object;  // private copy of the hit
    LsObject* hit;
    LsStateBlock state;
};

struct LsPair {
    LsPairGroup* owner;
    LsObject* object;   // private copy of the hit
    LsCandidate2* own;  // the node's level-0 candidate of that hit
    int32_t flags;
    float message;
    float distance;
    int32_t alive;
};

struct LsPairGroup {
    LsLevel* owner;
    LsPair** pairs;
    int32_t pair_count;
    LsCandidate2* ancestor;
};

struct LsLevel {
    LsConvertNode* owner;
    LsPairGroup** groups;
    int32_t group_count;
    LsCandidate2** cands;
    int32_t cand_count;
};

struct LsConvertNode {
    LsConvertNode* parent;
    LsConvertNode** children;
    int32_t child_count;
    int32_t word;
    LsLevel** levels;
    int32_t level_count;
    MetaNode* meta;
    LsHitSet* hits;
    LsStateBlock state;
};

struct LsClassMember {
    int32_t word0;
    LsObject* object;
    int32_t word1;
};

struct LsClassEntry {
    LsClassMember** members;
    int32_t member_count;
    MetaClass* meta;
    LsHitSet* hits;
};

struct LsConvert {
    LsConvertNode* root;  // the first entry of nodes
    LsConvertNode** nodes;
    int32_t node_count;
    LsClassEntry** classes;
    int32_t class_count;
    LsBooking* booking;
};

// A candidate the stages may use: its flag word and its object's are 0.
inline bool ls_candidate_usable(const LsCandidate2* c) {
    return c && c->state.flags == 0 && c->object && c->object->flags == 0;
}
// The node a candidate belongs to, through its level.
inline const LsConvertNode* ls_candidate_node(const LsCandidate2* c) {
    return c && c->owner ? c->owner->owner : nullptr;
}

// ---- Building (42.119) ----
// One node per meta node and one class entry per class of the request's
// definition; hits: node count sets, then class count sets. 0, 0x10001,
// 0x10000 for a missing argument or a parent or child outside the
// definition's nodes. What was built stays in *out for ls_free_convert.
uint32_t ls_make_convert(const LogicalTreeRequest* request, LsBooking* booking, LsConvert* out,
                         const LogicalTree* tree, LsHitSet** hits);
// Links every cell record of every hit to its work and work cell; records
// no work carries are removed. Afterwards a hit without cells is free text.
uint32_t ls_link_hit_cells(const DocStructure* doc, const MetaLogicalStructure* meta, const LsBooking* booking,
                           LsHitSet** hits, LsWork* works, int32_t work_count);
// The same for the objects of every level-0 candidate; an object that holds
// the wanted cell becomes free text.
uint32_t ls_link_candidate_cells(const DocNode* wanted, int32_t, int32_t, LsConvert* conv, LsWork* works,
                                 int32_t work_count);
// Gives every hit its distinct works and the work cell of the first record
// in each. 0, 1 when a hit lies in more than 1000 works, 0x10001.
uint32_t ls_collect_hit_tables(int32_t, const MetaLogicalStructure* meta, int32_t, LsHitSet** hits, LsWork* works,
                               int32_t work_count);
// Appends a candidate: a copy of the source object, the template's hit and
// state. 0, 0x10001.
uint32_t ls_level_add_candidate(LsLevel* level, const LsCandidate2* model, const LsObject* source);
// Appends a pair for the own candidate: a copy of the template's object and
// its flags, message, distance and alive word. 0, 0x10001.
uint32_t ls_group_add_pair(LsPairGroup* group, LsCandidate2* own, const LsPair* model);
// Copies a state block with its two conflict lists (empty lists stay null;
// the node-only arrays are not copied). 0, 0x10001.
uint32_t ls_copy_flag_block(const LsStateBlock* from, LsStateBlock* to);
// The work and work cell that carry a document cell: the last in the order
// of the works, their tables and cells. Both null when none does.
void ls_find_table_cell(const DocNode* cell, LsWork* works, int32_t work_count, LsWork** work, LsCell** found);

// The definition record that found an object of a node: the data record it
// names, or for an item object the item record of its item group (the
// groups follow the node's item records in order). Null when none.
const MetaLogicalItem* ls_object_item(const LsConvertNode* node, const LsObject* o);
const MetaLogicalItem* ls_hit_item(const MetaNode* node, const LsHitSet* set, const LsObject* o);
const MetaLogicalData* ls_object_data(const LsObject* o);
// Its parameters: an item node's objects through the item record, a data
// node's through the data record; null (the defaults) when it has none.
const LsParams2* ls_object_params(const LsConvertNode* node, const LsObject* o);

// ---- Release (42.118) ----
// Every set of the keyword step (its hits, groups and the set), then the
// array itself: the keyword step's release of its sets.
inline void ls_free_hitsets(LsHitSet** sets, int32_t count) { ls_free_node_sets2(sets, count); }
// Everything the record holds; the record itself stays the caller's.
void ls_free_convert(LsConvert* conv);
void ls_free_convert_node(LsConvertNode* node);
void ls_free_level(LsLevel* level);
void ls_free_pair_group(LsPairGroup* group);
void ls_free_class_entry(LsClassEntry* entry);
void ls_free_class_member(LsClassMember* member);
void ls_free_candidate(LsCandidate2* cand);
void ls_free_state_block(LsStateBlock* block);
// What an object owns (its character copies and their lists, its per-cell
// lists); the object record stays. ls_free_extract2 releases both.
void ls_object_free(LsObject* object);
void ls_free_object_lists(LsObject* object);
// The object array of one item or data group of a hit set; the group stays.
void ls_free_hit_list_a(LsStringHits2* group);
void ls_free_hit_list_b(LsStringHits2* group);
