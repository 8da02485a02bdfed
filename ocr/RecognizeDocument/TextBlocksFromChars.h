// Text blocks from characters recognised earlier by the caller: the
// caller's DocChar records become character results for the segmentation,
// and a segmentation result becomes DocBlock, DocLine and DocChar records
// of a layout node, the characters lending the caller's colours.
#pragma once

#include <cstdint>

struct DocBlock;
struct DocChar;
struct DocLine;
struct DocNode;
struct OcrBitImage;
struct OcrCharResult;
struct Segment4Block;
using TextBlockEntry = Segment4Block;

// One result per caller character: code, the character's index after it,
// its result word and box. 0, 1 out of memory.
int char_results_from_doc_chars(DocChar* const* chars, uint32_t count, OcrCharResult** out, uint32_t* out_count);

// Regroups the caller characters not marked consumed into text blocks of
// root. 0 (also when every character is consumed) or the first failing
// code.
int group_unconsumed_characters(DocChar* const* chars, uint32_t count, const uint32_t* consumed, DocNode* root);

// One text block per segment appended to the node; on failure every text
// block of the node is released and 1 or the code returned.
int add_text_blocks_from_segments(const TextBlockEntry* segments, int count, DocChar* const* chars, DocNode* node);
// One new block of the segment. 0, 1 out of memory (nothing left).
int text_block_from_segment(const TextBlockEntry& segment, DocChar* const* chars, DocNode* node, DocBlock** out);
// The DocChar array of a segment's results (up to and with the code-12
// record). 0, 1 out of memory (nothing left).
int block_chars_from_results(const OcrCharResult* results, DocChar* const* chars, DocChar*** out, uint32_t* out_count);
// Fills the line from a run of the block's characters. 0, 1 out of memory.
int line_from_chars(DocChar* const* chars, uint32_t count, DocBlock* block, DocLine* line);
// Releases the block, its lines and characters.
void free_text_block(DocBlock* block);
// Releases every text block (kind 0) of the node and takes it out of the
// list. 0.
int free_textblock_emf_list(DocNode* node);

// The text-block segmentation of a node's region over caller characters:
// the characters not yet consumed that lie in the region (clear of its
// exclusions) become text blocks of the node and are marked consumed. 14
// for more than 60000 characters; 0, 1 out of memory, or the
// segmentation's code.
int ocr_textblock_emf_for_document(const OcrBitImage& image, DocChar* const* chars, uint32_t count, int direction,
                                   uint32_t* consumed, DocNode* node);
