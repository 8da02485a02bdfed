/*
 * Lists the inner nodes of table cells, gathers the distinct colours of their borders and fills
 * one slot array per node with the ids of the frame colours around it. Work goes table by table,
 * and the corner graph is called only for tables whose borders differ in colour. Ids follow the
 * order of discovery and travel with the colour entries, so they stay valid when the corner
 * analysis reorders the result's list. The entries point into the document's ruled lines, so the
 * result must not be used after the tree is released.
 */
#include "ocr/RecognizeDocument/ColorCorner.h"

#include <algorithm>
#include <new>
#include <vector>

#include "ocr/RecognizeDocument/ColorCornerGraph.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

namespace color_corner_impl {

struct CellRef {
    DocNode* node;
    DocBlock* table;
};

// Cell order: per table block its cells' inner nodes, each followed by the
// cells of the tables nested in it.
void list_cells(DocNode* node, std::vector<CellRef>& out) {
    for (uint32_t b = 0; node && b < node->block_count; ++b) {
        DocBlock* block = node->blocks[b];
        if (!block || block->kind != kDocBlockTable) continue;
        for (uint32_t c = 0; c < block->cell_count; ++c) {
            DocCell* cell = block->cells[c];
            for (uint32_t n = 0; cell && n < cell->node_count; ++n) {
                if (!cell->nodes[n]) continue;
                // A node is stored with the table that directly holds it, so the cells of a nested
                // table are later analysed apart from those of the outer one.
                out.push_back({cell->nodes[n], block});
                list_cells(cell->nodes[n], out);
            }
        }
    }
}

// Compares RGB values, not pointers; a null colour equals nothing, not even another null.
bool same_colour(const ColorEntry* a, const ColorEntry* b) {
    return a && b && a->red == b->red && a->green == b->green && a->blue == b->blue;
}

bool has_borders(const DocNode* n) { return n->border_left && n->border_top && n->border_right && n->border_bottom; }

// Ids start at 1, which leaves 0 free for a colour that is not listed.
int colour_id(const std::vector<FrameColorEntry>& colours, const ColorEntry* e) {
    for (const FrameColorEntry& c : colours)
        if (same_colour(c.color->color, e)) return c.id;
    return 0;
}

}  // namespace color_corner_impl

void free_cell_frame_colors(CellFrameColors* r) {
    if (!r) return;
    for (int32_t i = 0; i < r->cell_count; ++i) OCR_FREE(r->cells[i].values);
    OCR_FREE(r->cells);
    OCR_FREE(r->colors);
    OCR_FREE(r);
}

int assign_cell_frame_colors(DocNode* root, ColorPalette* palette, CellFrameColors** out) {
    using namespace color_corner_impl;
    *out = nullptr;
    std::vector<CellRef> cells;
    std::vector<FrameColorEntry> colours;
    try {
        list_cells(root, cells);
        if (cells.empty()) return 0;
        int used = 0;
        for (uint32_t k = 0; palette && k < palette->clusterCount; ++k)
            if (palette->clusters[k] && color_cluster_has_self(palette->clusters[k])) ++used;
        if (!used) return 0;
        for (const CellRef& c : cells) {
            // A node that lacks one border adds no colours, not even those of the borders it has.
            if (!has_borders(c.node)) continue;
            for (const DocRuledLine* l : {c.node->border_left, c.node->border_top, c.node->border_right,
                                          c.node->border_bottom})
                if (l->color.color && !colour_id(colours, l->color.color))
                    colours.push_back({&l->color, static_cast<int32_t>(colours.size() + 1), 0, 0});
        }
    } catch (...) {
        return 1;
    }
    auto* r = static_cast<CellFrameColors*>(OCR_CALLOC(1, sizeof(CellFrameColors)));
    if (!r) return 1;
    r->cells = static_cast<CellFrameEntry*>(OCR_CALLOC(cells.size(), sizeof(CellFrameEntry)));
    // At least one slot is requested, so an empty colour list does not ask for zero bytes, whose
    // null result would look like a failure.
    r->colors = static_cast<FrameColorEntry*>(OCR_CALLOC(colours.empty() ? 1 : colours.size(), sizeof(FrameColorEntry)));
    bool ok = r->cells && r->colors;
    for (size_t i = 0; ok && i < cells.size(); ++i) {
        r->cells[i].index = static_cast<int32_t>(i);
        r->cells[i].node = cells[i].node;
        r->cells[i].values = static_cast<int32_t*>(OCR_CALLOC(colours.empty() ? 1 : colours.size(), sizeof(int32_t)));
        // The count grows with the loop so that the cleanup after a failure visits just the
        // entries reached so far, and none when the cell array itself is missing.
        r->cell_count = static_cast<int32_t>(i + 1);
        ok = r->cells[i].values != nullptr;
    }
    if (!ok) {
        free_cell_frame_colors(r);
        return 1;
    }
    r->color_count = static_cast<int32_t>(colours.size());
    for (size_t k = 0; k < colours.size(); ++k) r->colors[k] = colours[k];
    if (colours.size() == 1) {
        // With a single colour on the page every node gets id 1, including nodes without a full
        // set of borders.
        for (int32_t i = 0; i < r->cell_count; ++i) r->cells[i].values[0] = 1;
    } else if (colours.size() > 1) {
        // Per table: skipped when a node lacks a border; one colour on all
        // its borders gives every cell that colour; otherwise the corner
        // analysis of its lines.
        std::vector<DocBlock*> tables;
        for (const CellRef& c : cells)
            if (std::find(tables.begin(), tables.end(), c.table) == tables.end()) tables.push_back(c.table);
        try {
            for (DocBlock* table : tables) {
                std::vector<DocNode*> nodes;
                std::vector<int32_t*> values;
                bool complete = true, single = true;
                const ColorEntry* only = nullptr;
                for (size_t k = 0; k < cells.size(); ++k) {
                    if (cells[k].table != table) continue;
                    const DocNode* n = cells[k].node;
                    nodes.push_back(cells[k].node);
                    values.push_back(r->cells[k].values);
                    if (!has_borders(n)) {
                        complete = false;
                        continue;
                    }
                    for (const DocRuledLine* l : {n->border_left, n->border_top, n->border_right, n->border_bottom}) {
                        if (!only) only = l->color.color;
                        else if (!same_colour(only, l->color.color)) single = false;
                    }
                }
                if (!complete || !only) continue;
                if (single) {
                    // The lookup uses the local list, which stays in discovery order. The id goes
                    // into slot 0 whatever its own position: a table all in the colour with id 3,
                    // out of three, gives its cells 3, 0, 0.
                    const int id = colour_id(colours, only);
                    for (int32_t* v : values) v[0] = id;
                    continue;
                }
                // The graph reads all four borders untested, so incomplete tables must be skipped
                // before this call. A result of 1 is no error here; the slots simply stay 0.
                table_frame_colors(nodes, r->colors, r->color_count, values);
            }
        } catch (const std::bad_alloc&) {
            free_cell_frame_colors(r);
            return 1;
        }
    }
    *out = r;
    return 0;
}
