// The keyword extraction of a page: from the page image and the keyword
// definition file to one label region (kind 8) and one value region (kind
// 9) per keyword found, appended to the caller's document.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"

#include <cstdint>

struct DocumentStructure;
struct DocumentImage;
struct DocumentOptions;
struct DocNode;
struct DocChar;

// 0, 2 or 14 for missing or mis-sized records, or a check's code (8, 9, 10,
// 11, 12, 14); the checked copies are filled.
uint32_t check_keyword_inputs(const DocumentImage* image, DocumentImage* image_copy, const DocumentOptions* options,
                              DocumentOptions* options_copy);
// One text-block number per character (0 outside every block).
void number_text_blocks(const DocumentStructure* doc, const DocNode* node, int32_t* numbers, int32_t* counter);
// Appends the characters of the regions from index first on that belong to
// no region yet. 0 or 0x10001.
int add_new_chars_domain(DocumentStructure* doc, uint32_t first);
