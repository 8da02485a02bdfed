// Text blocks of colour pages: the blocks found by the region segmentation
// appended to their node, the recognition of each block (or of each of its
// lines) into DocLines and DocChars, and the progress events of the
// colour-document flow.
#pragma once

#include <cstdint>

struct DocBlock;
struct DocLine;
struct DocNode;
struct DocumentOptions;
struct OcrBitImage;
struct OcrCharResult;
struct RegionRecord;

inline constexpr int kTextColorNoMemory = 0x10001;

// Appends one DocBlock (with DocLines) per record to the node, boxes moved
// by the offset (empty boxes stay empty); the count is the high 16 bits of
// count_word. 1, or 0 out of memory (the block being built is freed).
int append_text_blocks(DocNode* node, const RegionRecord* records, uint32_t count_word, int x_offset, int y_offset);

// Recognises the block on the page (its region the block's box, or each
// line's box, times scale): 0, 0x10001, or the recogniser's error.
int text_color_recognize(const OcrBitImage& page, const DocumentOptions* options, DocBlock* block, int scale);

// The block's characters and lines from recognition results (boxes divided
// by scale): lines end before code 10 or 0xFFFE; no empty line is made.
// 0, or 1 out of memory.
int build_block_text(int count, const OcrCharResult* results, DocBlock* block, int scale);
// One line's characters from the results. 0, or 1 out of memory.
int build_line_chars(int count, const OcrCharResult* results, DocLine* line, int scale);
// The block's character list from its lines, the last code 10 becoming
// 0xFFFE. 0, or 1 out of memory.
int collect_block_chars(DocBlock* block);
// Number of line ends (codes 10 and 0xFFFE) in the results.
int count_line_ends(int count, const OcrCharResult* results);
// The union of the line's characters' non-empty extent boxes, clipped to
// the block's box.
void line_box_from_chars(DocLine* line);

// Progress events 1 and 2 (node), and 0 (character records): 1 when the
// flow's callback asked to stop, else 0 (also without a callback).
int notify_progress(const DocumentOptions* options, DocNode* node);
int notify_progress_kind2(const DocumentOptions* options, DocNode* node);
int notify_char_results(const DocumentOptions* options, void* records, uint32_t count);
// The recognition driver's progress callback while text_color_recognize
// runs on this thread: the results as DocChar records in event 0. 0 to
// stop, 1 to go on (1 without a callback).
int forward_ocr_progress(int count, void* results);

// One region request of the colour-document flow.
struct TextBlockRequest {
    const OcrBitImage* page;         // the 1-bit page with its resolution and exclusions
    const DocumentOptions* options;  // direction (low four bits: segmentation mode)
    DocNode* node;                   // the page's root or a cell's inner node
    int frame_lines;                 // 1: erase a cell's border lines first
    int new_textblock;               // the segmentation's text-block tree extraction
    int spare;
};
// What a region request hands the segmentation: the mode (the low four
// bits of the direction; 4 and 5 segment as 2 and set the process-wide
// segmentation variant to 0 or 1, else variant -1: left alone), the flags
// bits 0x10 and 0x200, and the row extraction flag (the request's frame-line
// flag when bit 0x200 is set and "TextColorByTB" is false; always 1 with
// "ForceRowExtractWhenTB"). The region segmentation has no use for the flag
// bits and the row extraction flag yet; they are worked out for it here.
struct TextBlockSegmentSwitches {
    int mode;
    int variant;
    uint32_t flags;
    int row_extraction;
};
TextBlockSegmentSwitches text_block_segment_switches(const DocumentOptions& options, int frame_lines);

// Segments the node's region of the page into text blocks with lines and
// appends them to the node. A page with excluded rectangles or of more than
// 399 dpi whose window holds more than 37500 components is labelled within
// the 16-bit limit when the window is small (8 x (width + rows) < 65536),
// else has its photo areas painted black before labelling. 0; 0x40008 no text block; 0x10001 out of
// memory; a labelling (0x20000) or segmentation (0x40000) error.
int segment_text_blocks_color(const TextBlockRequest& request);
