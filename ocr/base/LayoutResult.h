// The caller-owned layout result of the table/figure and nested segmentation
// exports: blocks linking into cells, ruled lines and figures, and the
// table-region record of the first table found.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct LayoutCell;
struct LayoutRuledLine;
struct LayoutFigure;

// A block: kind, box, two attribute bytes and its links into the result's
// own cell, ruled-line and figure arrays (each null or an element of them).
struct LayoutBlock {
    uint16_t kind;
    OcrBox box;
    uint8_t kind_byte;
    uint8_t second_byte;
    LayoutCell* cell;
    LayoutRuledLine* ruled_line;
    LayoutFigure* figure;
    uint32_t spare;
};

// A cell: its box and its own list of boxes (8 bytes each).
struct LayoutCell {
    OcrBox box;
    uint32_t word8;
    OcrBox* boxes;
    uint16_t box_count;
    uint16_t spare16;
    uint32_t words[3];
};

// A ruled line (16 bytes).
struct LayoutRuledLine {
    OcrBox box;
    uint32_t words[2];
};
static_assert(sizeof(LayoutRuledLine) == 16);

// A figure record (52 bytes); its word at offset 44 is 0 for a figure.
struct LayoutFigure {
    OcrBox box;
    uint32_t words[9];
    uint16_t figure_kind;
    uint16_t spare16;
    uint32_t tail;
};
static_assert(sizeof(LayoutFigure) == 52);

// The table-region record, in the form of the image words: the page's
// resolution, row bytes and rows, and its own copy of the page's pixels
// (owned) with the table extraction's working images pasted in; the other
// words are 0.
struct LayoutTableRecord {
    uint32_t resolution_rowbytes;
    uint32_t rows;
    void* buffer;
    uint32_t region_start;
    uint32_t region_end;
    const OcrBox* exclusions;
    uint32_t exclusion_count;
};

struct OcrLayoutResult {
    LayoutBlock* blocks;
    uint16_t block_count;
    LayoutCell* cells;
    uint16_t cell_count;
    LayoutRuledLine* ruled_lines;
    uint16_t ruled_line_count;
    LayoutFigure* figures;
    uint16_t figure_count;
    LayoutTableRecord* table;
};
