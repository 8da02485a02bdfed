// The evaluation of extracted words: the item words of the definitions
// over the whole page and the data words inside the areas of a reference
// tree, handed back as a new logical tree (one node per word found under a
// root of its own) that the caller compares with the reference.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct LogicalTree;
struct LsNodeDefSet;
struct MetaLogicalStructure;

// The options of an evaluation.
struct EvaluateOptions {
    const DocumentOptions* layout_options;  // handed to every extraction step
    int32_t mode;                           // 0 item and data words, 1 items only, 2 data only, else nothing
    int32_t reserved[2];                    // handed on, not read
};

// The boxes of all strings of all candidate groups of the tree's item
// nodes, in node, group and string order. 0 or 0x10001.
int ewe_SetOutAreaItem(const LogicalTree* reference, OcrBox** boxes, int32_t* count);

// The item words of every keyword of the lists, found over the page with
// the item verification of the evaluation. reserved is not read. 0 or the
// first error.
uint32_t ewe_extract_item3(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                           const void* reserved, YOBLOCR_KEYWORD* lists, int32_t list_count);
// One keyword per reference node; each data node gets the data words of its
// definition nodes found inside each of its reference areas, each word with
// private copies of its characters (marked as copied). The list stays the
// caller's also after an error, released with ext_FreeKeyWord. 0, 0x10001
// or a step's code.
uint32_t ewe_extract_data(const DocumentInput* page, const DocumentOptions* options, const LsNodeDefSet* definition,
                          DocumentStructure* document, const LogicalTree* reference, int32_t reserved1,
                          int32_t reserved2, int32_t reserved3, YOBLOCR_KEYWORD** lists, int32_t* count);
uint32_t ewe_extract_data(const DocumentInput* page, const DocumentOptions* options,
                          const MetaLogicalStructure* definition, DocumentStructure* document,
                          const LogicalTree* reference, int32_t reserved1, int32_t reserved2, int32_t reserved3,
                          YOBLOCR_KEYWORD** lists, int32_t* count);
// The nodes and strings of the evaluation tree: one item node per item
// word occurrence, then one data node per data word occurrence, each with
// one group of one new string. The strings are listed in the tree as they
// are made. 0 or 0x10001 (what was made belongs to the tree).
int ewe_SetLogicalTree(const YOBLOCR_KEYWORD* items, int32_t item_count, const YOBLOCR_KEYWORD* data,
                       int32_t data_count, LogicalTree* tree);
// The extraction and tree building into trees[0], made here. 0 or an error.
uint32_t ewe_ExtractWordEvaluate(const DocumentInput* page, const EvaluateOptions* options,
                                 DocumentStructure* document, const LsNodeDefSet* definition,
                                 const LogicalTree* reference, LogicalTree** trees);
uint32_t ewe_ExtractWordEvaluate(const DocumentInput* page, const EvaluateOptions* options,
                                 DocumentStructure* document, const MetaLogicalStructure* definition,
                                 const LogicalTree* reference, LogicalTree** trees);

// Exported beside the evaluation; does nothing and returns -1.
OCR_EXPORT int32_t yobl_ocr_extract_word_light(void* w0, void* w1, void* w2, void* w3);
