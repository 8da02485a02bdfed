// The document structure: the result record of the whole-document flows
// (regions, the layout nodes that tables open, ruled lines, cells, text
// lines, characters, colours and the images made on the way), its building
// from a layout tree and its release. All records are zero-filled blocks of
// the tracked allocator; coordinates are inclusive 16-bit pixel coordinates
// of the source image; arrays are arrays of pointers with a 32-bit count.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/OcrExport.h"

#include <cstdint>

// Copies the known part of a caller's record (its size word, at most our
// size), the rest zero. False for a null record or a size of 0.
bool document_image_read(const DocumentImage* in, DocumentImage* out);
bool document_options_read(const DocumentOptions* in, DocumentOptions* out);

// Releases a structure and a tag set (either may be null). Returns 0.
OCR_EXPORT int32_t yobl_ocr_free_document_structure(DocumentStructure* doc, TagSet* tags);
int free_document_structure(DocumentStructure* doc, TagSet* tags);

// Flattens the layout tree under root into a new structure, every
// coordinate multiplied by scale, with the colour-boundary rules of the
// cells and ruled lines (groups: the colour-frame analysis' boundary groups,
// or null). Null when memory runs out; the tree then stays the caller's.
DocumentStructure* build_document_structure(DocNode* root, int scale, const ColorBoundaryGroups* groups);
// Releases a tree that was never flattened; entries of doc's character list
// (doc may be null) that are released are cleared there.
void free_layout_tree(DocumentStructure* doc, DocNode* root);
// Takes a block out of its node's list and releases it with all below it.
void remove_layout_block(DocBlock* block);
// New array of the cells whose borders include line; null when memory runs
// out.
DocCell** cells_bordering_line(const DocRuledLine* line, DocCell* const* cells, uint32_t cell_count,
                               uint32_t* count_out);
