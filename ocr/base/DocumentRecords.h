// The records of the document structure, the result record of the
// whole-document flows: regions, the layout nodes that tables open, ruled
// lines, cells, text lines, characters, colours and the images made on the
// way. All records are zero-filled blocks of the tracked allocator;
// coordinates are inclusive 16-bit pixel coordinates of the source image;
// arrays are arrays of pointers with a 32-bit count. The layout analysis
// fills them as well as the document flows (RecognizeDocument), which build,
// flatten and release them.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tools/ColorPalette.h"

#include <cstdint>

struct DocBlock;
struct DocCell;
struct DocChar;
struct DocLine;
struct DocNode;
struct DocRuledLine;
struct TextImgPara;
struct TagSet;
struct ColorBoundaryGroups;

// The colour of one item (the layout of the palette tools' ColorSlot).
struct ColorRef {
    ColorEntry* color;    // representative of the item's cluster, or null
    int32_t color_index;  // its index in DocumentStructure::colors
    ColorEntry measured;  // the colour measured on the item
    int32_t valid;        // 1 once measured is set
};
static_assert(sizeof(ColorRef) == sizeof(ColorSlot));

// A logical object of a node's tag information: three buffers, the first
// its text (NUL-terminated, at most 256 bytes).
struct DocTagObject {
    char* text;
    void* buffers[2];
    // Set by the colour cell tagging (zero elsewhere): the cell whose blank
    // part the object stands for, and that part's box.
    DocNode* owner;
    OcrBox box;
};
// A value of a node's tag information: its text.
struct DocTagValue {
    char* text;
    // Set by the colour cell tagging (zero elsewhere): where the marks lie
    // in the cell (0 right of a blank left part, 1 above or below a blank
    // band, 2 the whole cell, 3 left of a blank right part), the cell, and
    // the part's box.
    int32_t kind;
    DocNode* owner;
    OcrBox box;
};
inline constexpr int kDocTagLinks = 5;
inline constexpr int32_t kDocTagValue = 3, kDocTagItem = 1;
// Tag information of a node (made by the cell tagging): its kind, two lists
// of linked nodes (a null slot ends a list), and the logical objects and
// values. Released with the node are the record and its two arrays; the
// objects and values they point to belong to the tag set.
struct DocNodeAux {
    int32_t kind;
    DocNode* first_links[kDocTagLinks];
    DocNode* second_links[kDocTagLinks];
    DocTagObject** objects;
    uint32_t object_count;
    DocTagValue** values;
    uint32_t value_count;
};

// A page region or the inside of one table cell.
struct DocNode {
    DocBlock* owner;  // table block whose cells it lies in; null for the root
    uint32_t reserved;
    OcrBox box;
    OcrBox* exclusions;
    int32_t exclusion_count;  // read as 16-bit
    uint32_t flags;           // 0x4 coloured area; 0x80000000 closing entry
    DocBlock** blocks;
    uint32_t block_count;
    ColorRef background_color;
    DocNodeAux* aux;
    DocRuledLine* border_left;
    DocRuledLine* border_top;
    DocRuledLine* border_right;
    DocRuledLine* border_bottom;
    // Links of a cell of a grid table (zero elsewhere): the frame whose cell
    // list holds it, the cell it is nested in (its owning cell), and the
    // cells nested in it. None is owned: every cell stays in its table
    // block's node list, which releases it; only the array of the child
    // list goes with the node.
    DocCell* frame;
    DocNode* parent_cell;
    DocNode** children;
    uint32_t child_count;
};

// Block kinds.
inline constexpr uint32_t kDocBlockText = 0, kDocBlockTable = 1, kDocBlockFigure = 2, kDocBlockHand = 6,
                          kDocBlockTableText = 10;

// One region of a node.
struct DocBlock {
    DocNode* node;
    uint32_t kind;
    OcrBox box;
    uint8_t direction;  // 0 horizontal, 1 vertical, 2 not determined
    uint8_t spare[3];
    DocLine** lines;
    uint32_t line_count;
    DocChar** chars;  // owned: the block owns its characters
    uint32_t char_count;
    DocNode** sub_nodes;
    uint32_t sub_node_count;
    DocRuledLine** ruled_lines;
    uint32_t ruled_line_count;
    DocCell** cells;
    uint32_t cell_count;
    OcrBitImage* image;
    ColorRef text_color;
    ColorRef background_color;
    DocRuledLine** adjacent_borders;  // up to four
    int32_t adjacent_border_count;
    double char_size;
};

// One text line; its characters belong to the block.
struct DocLine {
    DocBlock* block;
    uint8_t direction;
    uint8_t spare;
    OcrBox box;
    uint16_t reserved;
    DocChar** chars;
    uint32_t char_count;
    ColorRef text_color;
    ColorRef background_color;
    double char_size;
};

// One character or mark.
struct DocChar {
    DocBlock* block;
    DocLine* line;
    uint8_t direction;
    uint8_t spare;
    uint16_t result[20];  // first 40 bytes of the OcrCharResult: the code first
    uint16_t reserved;
    uint32_t result_word;
    OcrBox box;
    OcrBox extent_box;
    ColorRef text_color;
    ColorRef background_color;
    uint64_t reserved2;
    double char_size;
};

inline constexpr uint16_t kDocCodeEndOfList = 0xFFFE;

// One ruled line of a table.
struct DocRuledLine {
    DocBlock* block;
    DocCell** cells;
    uint32_t cell_count;
    OcrBox box;
    uint32_t kind;  // 0, 1, 4, 5 drawn; 6, 7, 8 colour boundaries
    float weight;
    int32_t number;
    ColorRef color;
    DocNode** nodes;
    uint32_t node_count;
    uint32_t style;
};

// One table cell.
struct DocCell {
    DocBlock* block;
    OcrBox box;
    DocRuledLine* border_top;
    DocRuledLine* border_bottom;
    DocRuledLine* border_left;
    DocRuledLine* border_right;
    // The low half of the table library frame's word 14: corner bits 0x80
    // top-left, 0x40 top-right, 0x20 bottom-right, 0x10 bottom-left in its
    // first byte, a second set in the next; the high half is corner_value.
    uint32_t corner_flags;
    uint32_t corner_value;
    uint32_t flags;  // 0x8: borders are colour boundaries
    float frame_weight;
    DocNode** nodes;
    uint32_t node_count;
    DocRuledLine** cell_lines;
    uint32_t cell_line_count;
    ColorRef cell_color;
    uint32_t reserved[7];
    int32_t area_mark;
    ColorRef area_color;
};

// The result record; owns everything it points to.
struct DocumentStructure {
    DocNode* root;
    DocBlock** blocks;
    uint32_t block_count;
    DocNode** nodes;
    uint32_t node_count;
    DocRuledLine** ruled_lines;
    uint32_t ruled_line_count;
    DocCell** cells;
    uint32_t cell_count;
    DocLine** lines;
    uint32_t line_count;
    DocChar** chars;
    uint32_t char_count;
    OcrBitImage* aux_image;
    OcrBitImage* bilevel_image;
    OcrBitImage* text_image;
    TextImgPara* text_para;
    uint32_t color_count;
    ColorEntry** colors;
    int32_t scale;
    double text_scale;
    void* page_dib;
    uint32_t reserved;
};

// Input records of the document flows. The two versioned ones begin with
// their size; the flows read at most their own size and take missing
// trailing fields as zero (document_image_read, document_options_read).
struct DocumentImage {
    uint32_t size;
    const void* dib;
    int32_t resolution;
    uint16_t region[4];
    const OcrBox* exclusions;
    int16_t exclusion_count;
    uint16_t spare;
};
struct ProgressEvent {
    uint32_t kind;  // 0 recognition progress, 1 tables and figures, 2 text blocks
    void* data;
    uint32_t count;
    DocNode* node;
};
using DocumentProgressFn = int32_t (*)(ProgressEvent*);
struct DocumentOptions {
    uint32_t size;
    uint32_t categories;
    uint8_t mode;
    uint8_t direction;
    uint16_t spare;
    int32_t table_depth;
    uint32_t color_limit;
    uint32_t palette_count;
    const ColorEntry* palette;
    int32_t limit;
    uint32_t flags;
    DocumentProgressFn progress;
};
struct DocumentInput {
    const DocumentImage* image;
    DocChar** chars;
    uint32_t char_count;
};
