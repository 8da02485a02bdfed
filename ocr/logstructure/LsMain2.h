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

// The full second-generation recognition: 0x10000 without a document (or
// without the tree-array or count output); a null *trees gets an array of
// one zeroed tree and a count of 1 (0x10001 when either cannot be had, the
// array then stays with the caller); then the driver runs on the first tree
// and its result is returned. The caller releases the array with
// yobl_ocr_free_logical_tree after success and failure alike.
uint32_t ls_main2(const DocPageImage* page, void* options, DocStructure* document, const LogicalTreeRequest* request,
                  LogicalTree*** trees, int32_t* count, const uint16_t* keyword_areas, int32_t keyword_area_count,
                  int32_t pass_flag);
// The partial recognition on an existing tree: 0x10000 without a document,
// 0 and nothing done without a tree, else the driver's result on it.
uint32_t ls_main2_partial(const DocPageImage* page, void* options, DocStructure* document,
                          const LogicalTreeRequest* request, LogicalTree* tree, const uint16_t* keyword_areas,
                          int32_t keyword_area_count, int32_t pass_flag);
// The same two with the given keyword stage.
uint32_t ls_main2_with(const DocPageImage* page, void* options, DocStructure* document,
                       const LogicalTreeRequest* request, LogicalTree*** trees, int32_t* count,
                       const uint16_t* keyword_areas, int32_t keyword_area_count, int32_t pass_flag,
                       LsKeywordStage2 keyword_stage);
uint32_t ls_main2_partial_with(const DocPageImage* page, void* options, DocStructure* document,
                               const LogicalTreeRequest* request, LogicalTree* tree, const uint16_t* keyword_areas,
                               int32_t keyword_area_count, int32_t pass_flag, LsKeywordStage2 keyword_stage);
