// The second generation's decisions written into the caller's logical tree:
// the conversion of a new tree or the update of an existing one, the
// closing pass that gives lone data nodes their whole cells, and the nodes
// of forms without item words.
#pragma once

#include "ocr/logstructure/LsConvert.h"

#include <cstdint>

// A new tree: one node per conversion node, one string per written
// candidate, the chosen candidate's group first. 0, 0x10000 (null argument
// or out of memory), 0x10001, a text builder's error.
uint32_t ls_convert(const LsConvert* conv, LogicalTree* tree);
// Rebuilds the groups of the tree nodes whose flags is 1. 0, 0x10000,
// 0x10001, a builder's error.
uint32_t ls_convert_update(const LsConvert* conv, LogicalTree* tree);
uint32_t ls_convert_chosen(const LsCandidate2* chosen, LogicalNode* node, LogicalTree* tree);
uint32_t ls_convert_others(const LsCandidate2* chosen, LsCandidate2* const* cands, int32_t count, LogicalNode* node,
                           LogicalTree* tree);
uint32_t ls_convert_add_chosen(const LsCandidate2* chosen, LogicalNode* node, LogicalTree* tree);
uint32_t ls_convert_prepend_group(LogicalNode* node);
uint32_t ls_convert_make_strings(const LsCandidate2* cand, int32_t count, LogicalCandidate* group, LogicalNode* node,
                                 LogicalTree* tree);

// The closing pass. 0, 1 (more than 1999 characters around one string), an
// overlap error.
uint32_t ls_close_data_areas(LogicalTree* tree, const LsConvert* conv, const DocStructure* doc);

// Forms without item words: the first pass takes open data nodes in the
// itemless mode, the second childless item nodes. 0, 0x10001, a service's
// error.
uint32_t ls_itemless2(const DocPageImage* page, LsConvert* conv, LogicalTree* tree, const LsBooking* booking);
uint32_t ls_itemless2_leaves(const DocPageImage* page, LsConvert* conv, LogicalTree* tree, const LsBooking* booking);
// The mean width, height and area of the characters that have a size. 0.
uint32_t ls_char_size(const LsObject* object, int32_t* width, int32_t* height, int32_t* area);
