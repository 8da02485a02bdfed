// Layout and recognition of one node of the document flow's layout tree:
// tables and figures, stamps, text blocks and lines, character recognition
// of the text blocks, removal of oversized characters, and descent into
// the nodes inside table cells.
#pragma once

#include <cstdint>

struct DocBlock;
struct DocChar;
struct DocNode;
struct DocumentImage;
struct DocumentOptions;
struct FullResolutionPage;
struct OcrBitImage;
struct OcrBox;
struct StampList;
struct TableResultList;
struct TextImgPara;

// Process-wide records of the current layout run (milliseconds from the
// tick count): node time of the last run; table, text-block and
// recognition totals with their call counts; colour clustering; total.
struct LayoutProcessTime {
    uint32_t node_time;
    uint32_t table_time, table_calls;
    uint32_t textblock_time, textblock_calls;
    uint32_t recognition_time, recognition_calls;
    uint32_t color_time;
    uint32_t total_time;
};
static_assert(sizeof(LayoutProcessTime) == 36);
LayoutProcessTime& layout_process_time();
// Increased each time a node starts recognition; 1 is the page root.
uint32_t& layout_node_call_count();

// What one run hands every node (the caller's records).
struct NodeRecognitionInput {
    const DocumentImage* caller_image;  // the caller's own page
    void* dib;                          // the prepared page (reduced, rows top to bottom)
    OcrBitImage* bilevel;
    OcrBitImage* text_image;
    const TextImgPara* para;
    DocumentOptions* options;  // the working copy (table_depth changes)
    DocChar** chars;           // caller characters (working coordinates) or null
    uint32_t char_count;
    uint32_t* consumed;
    int32_t* stop;
    TableResultList* cells;
    int text_flag;                   // the text image has a buffer to draw into
    const OcrBitImage* contrast_free;
    const OcrBitImage* subpixel;
    int second_generation;
    int input_resolution;
    int scale;                       // the reduction of the prepared page
    void** stamp_page;               // out: the stamp-removed page (or null)
    const FullResolutionPage* full;  // the page at its input resolution for the table step, or null
};

// The node's work (see the file's head). 0, an error code, or 0 with
// *stop set after a stop request.
uint32_t recognize_node(const NodeRecognitionInput& in, DocNode* node, int only_node_of_cell);

// Converts the block's area of the prepared page into the text image. 0,
// 1 out of memory, or the conversion's code. Given the caller's page and
// the prepared page's reduction, a block of a page reduced by the text
// scale is converted from the caller's page at scale 1 instead, its area
// widened across no further than `within` when given (a box of the
// prepared page's coordinates).
uint32_t draw_block_text_image(const void* dib, const TextImgPara& para, OcrBitImage* text_image, const OcrBox& box,
                               int full_mode, int resolution, const void* page = nullptr, int reduction = 1,
                               const OcrBox* within = nullptr);

// The node's borders that each of its text blocks (and the nodes of their
// cells) touches. 1, 0 out of memory.
int assign_adjacent_borders(DocNode* node);
