// Line groups from the inputs of region segmentation: the regions, table
// cells and ruled lines the region discrimination found become separator
// records, and the connected-component boxes become free component records
// whose limit rectangles stop at those separators.
#pragma once

#include <cstdint>

struct PtrList;

struct RegionBox {
    uint16_t x1, y1, x2, y2;
};

struct RegionCell {
    uint16_t x1, y1, x2, y2;
    uint16_t type;  // the cell's edges: 1 left, 2 right, 4 top, 8 bottom
};

// The region record of the discrimination step, as far as segmentation reads it.
struct RegionDiscrimination {
    uint16_t first_count;
    RegionBox* first;  // first-kind regions
    uint16_t second_count;
    RegionBox* second;  // second-kind regions
    uint16_t cell_count;
    RegionCell* cells;
};

struct RuledLineEntry {
    uint16_t x1, y1, x2, y2;
    int16_t type;  // 4 horizontal, any other value vertical
};

struct RuledLineList {
    uint16_t count;
    RuledLineEntry* entries;
};

// A labelled connected component (the labeller's record): label 0 marks a
// component switched off; the box is inclusive.
struct SegComponent {
    uint16_t label;
    uint16_t x0, y0, x1, y1;
    uint32_t work[2];
};

// Separator records (state 2, dir 0) of the regions (kind 16 first, 32
// second), cells (0x30 | type), ruled lines (64 horizontal, 80 vertical)
// and line-like components (96) into All and their kind list, two separate
// records each; ruled lines and components within 40 pixels of the region's
// edge across their length are skipped. Any list pointer or input may be
// null. 0, or 1 when memory runs out (what was appended stays).
int segline_groups_from_cells(const RegionDiscrimination* region, const RuledLineList* rules,
                              const SegComponent* components, int component_count, PtrList* all, PtrList* second,
                              PtrList* first, PtrList* rule_list, PtrList* cells, PtrList* lines, int width,
                              int height);
// A free component record (kind 1) of every component of at least 4 pixels
// in one direction, its limit and free-extent rectangles the whole region,
// then every record of the output clipped by the separators. 0 or 1.
int groups_from_boxes(const SegComponent* components, uint16_t count, int width, int height,
                      const PtrList* separators, PtrList* out);
