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

// The body of yobl_ocr_extract_keyword: the address of the image record's
// pointer, the options, the address of the document pointer.
uint32_t extract_keyword_run(void* image, void* options, void* document);
// 0, 2 or 14 for missing or mis-sized records, or a check's code (8, 9, 10,
// 11, 12, 14); the checked copies are filled.
uint32_t check_keyword_inputs(const DocumentImage* image, DocumentImage* image_copy, const DocumentOptions* options,
                              DocumentOptions* options_copy);
// The keyword matching over the document's characters and the admitted
// characters of the recognition document. 0 or a code.
uint32_t driven_extract_textblock(DocumentStructure* doc, DocumentStructure* ocr_doc, int32_t resolution);
// The document's characters followed by the admitted recognition characters.
int add_ocr_character(int32_t resolution, const DocumentStructure* doc, const DocumentStructure* ocr_doc,
                      const KeywordWork* work, DocChar*** combined, uint32_t* combined_count);
// The factor a page is reduced by for the keyword run: 1 up to 200 dpi, 2
// up to 400, 3 above.
inline int keyword_scale(int32_t resolution) { return resolution <= 200 ? 1 : resolution <= 400 ? 2 : 3; }
// One text-block number per character (0 outside every block).
void number_text_blocks(const DocumentStructure* doc, const DocNode* node, int32_t* numbers, int32_t* counter);
// Appends the characters of the regions from index first on that belong to
// no region yet. 0 or 0x10001.
int add_new_chars_domain(DocumentStructure* doc, uint32_t first);
