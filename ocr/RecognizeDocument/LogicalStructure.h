// Logical-structure tagging of a recognised document structure: the cell
// tagging attaches tag information to the nodes of every table cell, the
// field-tagging rules fill their value and item texts from the structure's
// characters, and a tag set lists every logical object and every value of
// the page. The export yobl_ocr_recognize_logical_structure enters through
// recognize_logical_structure_run (DocumentFlowStages.h).
#pragma once

#include <cstdint>

struct DocCell;
struct DocNode;
struct DocumentStructure;
struct TagSet;
struct TagSettings;

// A cell tagging (mode, cell, flag): attaches tag information to the nodes
// of the cell; 0, 1 when memory runs out, or another code.
using CellTaggingFn = int (*)(int mode, DocCell* cell, int flag);

// Tags the structure with the given cell tagging (called with mode 1 and
// flag); mode 1 also fills the texts. 0 and the new tag set in *out, or,
// with 0x20000 merged in: 2 (null settings, structure or out), 3 (no
// nodes), 14 (order or link direction not 0 or 1), the cell tagging's code
// (its 1 becomes 0x10001); 0x10001 when the texts' work arrays cannot be
// allocated; 0x10001 with *out null when the tag set cannot be allocated
// (the other errors leave *out as it was). On every error the structure is
// left without tag information. The tag set (TagSet.h) owns the records it
// lists; it is released with the structure.
uint32_t recognize_logical_structure(uint32_t mode, const TagSettings* settings, uint32_t flag,
                                     DocumentStructure* doc, TagSet** out, CellTaggingFn tag_cell);
