// The coloured frames that enclose the inner nodes of table cells: for every
// inner node, which frame colours (by the ruled lines' palette colours)
// surround it.
#pragma once

#include <cstdint>

struct ColorPalette;
struct ColorRef;
struct DocNode;

struct CellFrameEntry {
    int32_t index;
    DocNode* node;
    int32_t* values;  // one slot per colour entry; 0 = no frame
};
struct FrameColorEntry {
    const ColorRef* color;  // the first border line found with the colour
    int32_t id;             // 1-based order of discovery
    int32_t peel_order;     // 0 = not peeled
    int32_t flag;           // -1 once peeled
};
struct CellFrameColors {
    CellFrameEntry* cells;
    int32_t cell_count;
    FrameColorEntry* colors;
    int32_t color_count;
};

// Works out the frame colours of every cell's inner node. 0 (also with no
// cells or no used colour: *out null), 1 out of memory, 8 on an
// inconsistent structure. *out is released with free_cell_frame_colors.
int assign_cell_frame_colors(DocNode* root, ColorPalette* palette, CellFrameColors** out);
void free_cell_frame_colors(CellFrameColors* result);
