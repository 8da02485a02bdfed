// The pairing of item and data words, the result regions they and the
// keyword values become in a document, and the directional gap test.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"
#include "ocr/base/KeywordRecords.h"

#include <cstdint>

struct DocumentStructure;

// Releases a document made for the recognition-and-extraction exports.
int ext_FreeResult(DocumentStructure* doc);

// One tuple per definition into tuples[count]. 0 or 0x10001.
int get_tuples(const DocumentStructure* doc, YOBLOCR_KEYWORD* definitions, int32_t count, WordTuple* tuples);
// Adds a region (kind 8 or 9) per word of the infos, boxes divided by
// scale. 0 or 0x10001; *added the regions added.
int ext_SetItemResult(const ItemExtractInfo* items, int32_t count, int32_t scale, DocumentStructure* doc,
                      int32_t* added);
int ext_SetDataResult(const DataExtractInfo* data, int32_t count, int32_t scale, DocumentStructure* doc,
                      int32_t* added);
// A region (kind -10) per character of the document.
int ext_SetCharResult(int32_t scale, DocumentStructure* doc, int32_t* added);
// Appends the last count regions of the document to its root page.
int set_result_root(int32_t count, DocumentStructure* doc);
