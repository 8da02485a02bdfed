// Building and editing a second-generation form definition (the meta
// logical structure) through the engine's exports, and learning where a data
// value lies relative to its item from a recognised item and data pair.
// Every block comes from the engine's tracked allocator; lists grow and
// shrink one entry at a time. Results: 0, 0x10000 for a missing or bad
// argument, 0x10001 out of memory (what was built before stays).
#pragma once

#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/OcrExport.h"

#include <cstdint>

// One cell of the caller's cell layout: its box (packed corners x | y << 16),
// its sub-boxes (pairs of packed corners) and the identifiers of the ruled
// lines of its four sides. Entry 0 of a layout stands for the whole layout.
struct LsLayoutCell {
    uint32_t top_left, bottom_right;
    uint32_t* sub_boxes;
    int32_t sub_box_count;
    int32_t lines[4];  // left, top, right, bottom
};
inline constexpr int kLsSideL = 0, kLsSideT = 1, kLsSideR = 2, kLsSideB = 3;

struct LsCellLayout {
    LsLayoutCell* cells;
    int32_t count;
};

OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_make_root_node(MetaLogicalStructure** out,
                                                                   const LsParams2* defaults);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_add_string(MetaLogicalStructure* meta, MetaNode* node,
                                                               MetaString* string);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_delete_string(MetaLogicalStructure* meta, MetaNode* node,
                                                                  MetaString* string);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_add_logical_item(MetaString* string, const char* text);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_add_logical_data(MetaString* string,
                                                                     const DataCharInfo* patterns, int32_t count);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_default_attribute(MetaLogicalStructure* meta,
                                                                           const LsParams2* params);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_node_attribute(MetaNode* node, const LsParams2* params);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_string_attribute(MetaString* string,
                                                                          const LsParams2* params);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_logical_item_attribute(MetaLogicalItem* item,
                                                                                const LsParams2* params);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_logical_data_attribute(MetaLogicalData* data,
                                                                                const LsParams2* params);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_add_subtree(MetaLogicalStructure* meta, MetaLogicalStructure* sub,
                                                                int32_t parent_id);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_partial_adding_tuple(const LsCellLayout* layout,
                                                                         MetaLogicalStructure* meta,
                                                                         const LogicalNode* item,
                                                                         const LogicalNode* data, int32_t parent_id);
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_partial_delete_node(MetaLogicalStructure* meta, int32_t id);

// The next free identifier: the largest id of the ordinary item nodes,
// rounded down to tens, plus 10.
int32_t ls_meta_next_id(const MetaLogicalStructure* meta);
// Adds one node under the parent from one node of a recognised tree (an
// item node with its item text, or a data node named after its parent).
uint32_t ls_meta_add_node(MetaLogicalStructure* meta, MetaNode* parent, const LogicalNode* from, uint32_t kind,
                          MetaNode** out);

// How a data cell lies relative to its item cell.
struct LsCellRelation {
    int32_t kind;  // 0 neither found, 1 only the data, 2 only the item, 4 the same cell, 8 different cells
    int32_t rows, cols;
};
// The best cell of the layout for an area (two packed corners), 0 for none.
uint32_t ls_layout_best_cell(const LsCellLayout* layout, uint32_t a1, uint32_t a2, int32_t* best);
// The relation of an item area and a data area in the layout.
uint32_t ls_layout_relation(const LsCellLayout* layout, const uint16_t* item_box, const uint16_t* data_box,
                            LsCellRelation* out);
// Widens the position ranges of the data node, its data string and that
// string's first data record by the item and data areas of the two nodes of
// a recognised tree.
uint32_t ls_learn_pair_position(const LsCellLayout* layout, MetaNode* data_node, const LogicalNode* item,
                                const LogicalNode* data);
