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
// (its 1 becomes 0x10001); 0x10001 when the texts' work arrays or the tag
// set cannot be allocated (*out is then null; else left as it was). On
// every error the structure is left without tag information.
uint32_t recognize_logical_structure(uint32_t mode, const TagSettings* settings, uint32_t flag,
                                     DocumentStructure* doc, TagSet** out, CellTaggingFn tag_cell);

// A new tag set listing the logical objects and values of the tree under
// the structure's root, depth first; its arrays are null when empty. Null
// when memory runs out (the tag information stays as it was).
TagSet* build_tag_set(const DocumentStructure* doc);

// Releases the tag information of node and of every node below it, with
// the objects and values it lists; their aux fields become null.
void free_tag_info(DocNode* node);
