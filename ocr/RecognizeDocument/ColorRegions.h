// Colour regions of the tables of a colour page: which colour regions each
// node inside a table's cells belongs to, and each region's colour. The
// colour-frame analysis reads them per table (the common first region of a
// table, the region colours of its lines, and the colour cells refined from
// the regions).
#pragma once

#include <cstdint>

#include "ocr/base/tools/ColorPalette.h"

struct DocBlock;
struct DocNode;

// One membership of a node in a colour region (regions numbered from 1);
// order 0 is the node's first region.
struct ColorRegionItem {
    DocNode* node;
    int32_t region;
    int32_t order;
};

// One region with its colour.
struct ColorRegionColor {
    ColorEntry color;
    int32_t region;
};

// The clustering of a page: its items and regions (tracked buffers).
struct ColorRegionClustering {
    ColorRegionItem* items;
    uint32_t item_count;
    ColorRegionColor* regions;
    uint32_t region_count;
};

// The colour record of one table block: the items naming its sub-nodes and
// a copy of all regions.
struct TableColorRecord {
    DocBlock* block;
    ColorRegionItem* items;
    uint32_t item_count;
    ColorRegionColor* regions;
    uint32_t region_count;
};

// The regions of every table of the tree (the nodes inside table cells,
// recursively): per table, each distinct background colour of its cell
// nodes is one region, numbered over the page in order of first use, and
// each node with a background colour belongs to the region of that colour.
// 1, or 0 out of memory (*out then empty).
int cluster_table_regions(DocNode* root, ColorRegionClustering* out);
void free_region_clustering(ColorRegionClustering* clustering);

// The record of one table (items of nodes whose flags have the top bit set
// are left out). 1, or 0 out of memory (*out then empty).
int make_table_color_record(DocBlock* block, const ColorRegionClustering& clustering, TableColorRecord* out);
void free_table_color_record(TableColorRecord* record);

// The table's nodes: its sub-nodes, then the nodes of its cells not among
// them, each once; the count, written to out when out is not null.
uint32_t table_nodes(const DocBlock* block, DocNode** out);
// The node's first region in the record, or 0.
int32_t first_region_of(const TableColorRecord& record, const DocNode* node);
// The region that every node of the table has first, or 0.
int32_t common_first_region(const TableColorRecord& record);
// The region's colour, or null.
const ColorEntry* region_color(const TableColorRecord& record, int32_t region);
