// The records of the colour table extraction that the document flows hand
// to the table calls (kkcall) and read back.
#pragma once

#include <cstdint>

struct DocCell;
struct DocNode;
struct DocRuledLine;

// One extracted table in window coordinates. Its records stay the set's
// until a later stage takes one over by setting its owner (DocNode::owner,
// DocRuledLine::block, DocCell::block); the set's release leaves those.
struct ColorTableResult {
    uint32_t corner1;  // x | y << 16
    uint32_t corner2;
    uint32_t region;
    DocNode** nodes;  // the insides of its cells
    uint32_t node_count;
    DocRuledLine** lines1;
    uint32_t line1_count;
    DocRuledLine** lines2;
    uint32_t line2_count;
    DocCell** cells;
    uint32_t cell_count;
};
struct ColorTableImage {
    uint8_t* pixels;
    int32_t row_bytes;
    int32_t height;
};
struct ColorTableExtraction {
    uint32_t count;
    ColorTableResult* tables;
    ColorTableImage image;
    // The library's totals: cells, horizontal lines, vertical lines, frames
    // and content boxes.
    int32_t totals[5];
};
