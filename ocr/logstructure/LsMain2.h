// The second-generation recognition driver: a page, its document and a
// meta logical structure become one logical tree. The entries of the
// logical-tree interface call it.
#pragma once

#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/LsKeywordStep2.h"

#include <cstdint>

// Runs the stages from the booking height to the closing pass on the tree:
// a tree without nodes is filled, a tree of an earlier run has its flagged
// nodes rebuilt. keyword_areas / keyword_area_count go to the keyword stage
// (null and 0 for none). request->meta must be set. 0 or the first failing
// stage's code (0x10000 for a missing argument, 0x10001 out of memory);
// every working record is released on every path.
uint32_t ls_main2_run(const DocPageImage* page, void* options, DocStructure* document,
                      const LogicalTreeRequest* request, LogicalTree* tree, const uint16_t* keyword_areas,
                      int32_t keyword_area_count, int32_t pass_flag);

// The keyword stage the driver runs: ls_main_keyword2 for ls_main2_run.
using LsKeywordStage2 = uint32_t (*)(const DocPageImage* page, void* context, DocStructure* doc,
                                     const LsNodeDefSet2* defs, const LogicalTree* tree, const LsBooking* stats,
                                     LsNodeSet2*** sets, const uint16_t* areas, int32_t area_count, int32_t mode);
// The same with the given keyword stage.
uint32_t ls_main2_run_with(const DocPageImage* page, void* options, DocStructure* document,
                           const LogicalTreeRequest* request, LogicalTree* tree, const uint16_t* keyword_areas,
                           int32_t keyword_area_count, int32_t pass_flag, LsKeywordStage2 keyword_stage);
