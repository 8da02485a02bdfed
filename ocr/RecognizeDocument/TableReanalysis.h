// Table-region re-analysis of the segment-colour flow: the box of one table
// block of a page goes through the full layout-structure recognition as if
// it were a page; overlapping cell nodes of the result are merged, and the
// result goes back into the page (one table replaces the block's content,
// anything else is appended as new top-level blocks). Also the copying of
// block trees between structures and the node merge.
#pragma once

#include <cstdint>

struct DocBlock;
struct DocNode;
struct DocRuledLine;
struct DocumentInput;
struct DocumentOptions;
struct DocumentStructure;

// Re-analyses page->blocks[index]. 0, the recognition's or the merge's
// error, or 0x20001 out of memory (the page keeps its block list).
uint32_t callTableRecognition2(const DocumentInput* input, const DocumentOptions* options, DocumentStructure* page,
                               uint32_t index);

// D takes S's kind, box, direction, character size, copies of its
// characters and, for a table, of its ruled lines, nodes and frames (the
// DocCells, linked to the new lines and nodes both ways, so that the page
// keeps the table's grid); D's node is parent. 0 or 0x20001 (what was
// copied stays attached to D).
uint32_t copy_block_tree(const DocBlock* source, DocBlock* dest, DocNode* parent);
uint32_t copy_table_content(const DocBlock* source, DocBlock* dest);
// D (owned by owner) takes S's flag word and, unless it is a sentinel, its
// box, borders (looked up among the n source lines, replaced by the new line
// at the same place) and copies of its blocks. 0 or 0x20001.
uint32_t copy_node(const DocNode* source, DocNode* dest, DocRuledLine* const* source_lines,
                   DocRuledLine* const* new_lines, uint32_t n, DocBlock* owner);

// Merges the nodes of the block (recursively through their blocks) whose
// boxes overlap by more than resolution / 50 pixels in the intersection's
// smaller direction. 0 or 0x20001.
uint32_t merge_overlapping_nodes(int resolution, DocumentStructure* doc, DocBlock* block);
// Moves S's blocks that lie inside D to D, deletes the others (keeping the
// blocks of their nodes that lie inside D) and releases S. 0 or 0x20001.
uint32_t merge_node(DocNode* dest, DocNode* source, DocumentStructure* doc);
// Takes B out of the structure and releases it; the blocks of its nodes
// that lie inside D move to D. 0 or an error of merge_node.
uint32_t delete_block(DocumentStructure* doc, DocNode* dest, DocBlock* block);
// Releases every block below the node and the node's block list.
void free_node_blocks(DocNode* node);
