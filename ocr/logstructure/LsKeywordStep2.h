// The keyword step of the second generation and its helpers.
#pragma once

#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/logstructure/LsSecondGen.h"

#include <cstdint>

inline constexpr uint32_t kLsNotSupported = 14;

// Runs the step; the node sets (nodes, then extra definitions) go to the
// caller in *sets, also after a failure, and are released with
// ls_free_node_sets2. areas: area_count boxes {x1, y1, x2, y2}.
uint32_t ls_main_keyword2(const DocPageImage* page, void* context, DocStructure* doc, const LsNodeDefSet2* defs,
                          const LogicalTree* tree, const LsBooking* stats, LsNodeSet2*** sets, const uint16_t* areas,
                          int32_t area_count, int32_t mode);
uint32_t ls_fix_given_items(const LsNodeDefSet2* defs, const LogicalTree* tree, LsKeywordSet2* sets);
uint32_t ls_make_given_hit(LsHit2* hit, const LogicalString* cell);
uint32_t ls_make_node_sets2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsKeywordSet2* keyword_sets,
                            int32_t set_count, LsNodeSet2** sets);
uint32_t ls_add_data_hits2(const DocStructure* doc, const MetaNode* node, const LsKeywordSet2* keyword_set,
                           LsNodeSet2* set);
uint32_t ls_add_extra_hits2(const DocStructure* doc, const MetaClass* extra, const LsKeywordSet2* keyword_set,
                            LsNodeSet2* set);
uint32_t ls_extract2_from_hit(const DocStructure* doc, const LsHit2* hit, LsExtract2** out);
uint32_t ls_extract2_copy(const LsExtract2* source, LsExtract2** out);
// Lists the cells in an area; a corner box of cells that match the area's
// corners replaces it.
uint32_t ls_collect_cells_in_area(const DocStructure* doc, uint16_t* area, DocNode*** cells, int32_t* count);
uint32_t ls_add_given_areas(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                            LsNodeSet2** sets, const uint16_t* areas, int32_t area_count, int32_t mode);
uint32_t ls_mark_given_data(const LogicalTree* tree, LsNodeSet2** sets);
void ls_free_keyword_sets2(LsKeywordSet2* sets, int32_t count);
void ls_free_data_word_hits(LsDataWord2* words, int32_t count);
void ls_free_extract2(LsExtract2* extract);
void ls_free_node_sets2(LsNodeSet2** sets, int32_t count);

// Set-building services of the second generation.
uint32_t ls_check_item_sets2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                             LsNodeSet2** sets);
uint32_t ls_check_data_sets2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                             LsNodeSet2** sets);
uint32_t ls_collect_item_cells2(const DocStructure* doc, const LsNodeDefSet2* defs, LsNodeSet2** sets);
uint32_t ls_collect_data_cells2(const DocStructure* doc, const LsNodeDefSet2* defs, LsNodeSet2** sets);
uint32_t ls_extend_item_extracts2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                                  LsNodeSet2** sets);
