/*
 * Turns neighbouring areas of one colour inside a table into colour cells appended to the table's
 * cell list. build_color_cells starts from nodes flagged 0x4 and compares their background
 * colours, while refine_color_cells starts from the colour regions recorded for a table. Both
 * descend into nested tables first, chain neighbours that share ruled lines, then merge the chains
 * until nothing changes. The cell count is read before appending, so new cells are not taken for
 * ordinary ones. Colours are linked to the shared palette, and a result of 0 means that an
 * allocation or a palette call failed.
 */
#include "ocr/RecognizeDocument/ColorCells.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ocr/RecognizeDocument/ColorFrame.h"
#include "ocr/RecognizeDocument/ColorRegions.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

namespace color_cells_impl {

// The same line: one object, or lines with one running number.
bool same_line(const DocRuledLine* a, const DocRuledLine* b) {
    // A missing line matches nothing, not even another missing one, and number 0 means unnumbered:
    // two different lines both numbered 0 stay different, while two pieces numbered 7 count as one
    // line.
    return a && b && (a == b || (a->number && a->number == b->number));
}
bool same_colour(const ColorRef& a, const ColorRef& b) {
    // Compares the bytes of the palette entries, not their addresses; a reference without an entry
    // matches nothing, itself included.
    return a.color && b.color && a.color->red == b.color->red && a.color->green == b.color->green &&
           a.color->blue == b.color->blue;
}

// A group of nodes with its borders, as the merging sees it.
struct Group {
    std::vector<DocNode*> nodes;
    DocRuledLine *left = nullptr, *top = nullptr, *right = nullptr, *bottom = nullptr;
    OcrBox box{};
    uint32_t flags = 0x4;
    // Takes each border from the outermost node on that side, then moves the box edge to the outer
    // edge of that line. Without a line the edge stays at the union of the node boxes. With nodes
    // from x 100 to 300 and a left line spanning 97 to 101, box.x1 becomes 97. Needs at least one
    // node, and must run after nodes are added, or the neighbour tests see old borders.
    void refit() {
        const DocNode* l = nodes[0];
        const DocNode* t = nodes[0];
        const DocNode* r = nodes[0];
        const DocNode* b = nodes[0];
        box = nodes[0]->box;
        for (const DocNode* n : nodes) {
            if (n->box.x1 < l->box.x1) l = n;
            if (n->box.y1 < t->box.y1) t = n;
            if (n->box.x2 > r->box.x2) r = n;
            if (n->box.y2 > b->box.y2) b = n;
            box = {std::min(box.x1, n->box.x1), std::min(box.y1, n->box.y1), std::max(box.x2, n->box.x2),
                   std::max(box.y2, n->box.y2)};
        }
        left = l->border_left, top = t->border_top, right = r->border_right, bottom = b->border_bottom;
        if (left) box.x1 = std::min(left->box.x1, left->box.x2);
        if (top) box.y1 = std::min(top->box.y1, top->box.y2);
        if (right) box.x2 = std::max(right->box.x1, right->box.x2);
        if (bottom) box.y2 = std::max(bottom->box.y1, bottom->box.y2);
    }
};

// Reads only left, top, right and bottom, so it serves single nodes and cells as well as whole
// groups. Because top and bottom must be the same lines too, a tall area beside a short one is no
// neighbour, and a chain keeps one common top and bottom.
template <typename T>
bool row_neighbours(const T& a, const T& b) {  // b right of a
    return same_line(a.right, b.left) && same_line(a.top, b.top) && same_line(a.bottom, b.bottom);
}
template <typename T>
bool column_neighbours(const T& a, const T& b) {  // b below a
    return same_line(a.bottom, b.top) && same_line(a.left, b.left) && same_line(a.right, b.right);
}
struct NodeSides {
    DocRuledLine *left, *top, *right, *bottom;
    explicit NodeSides(const DocNode* n)
        : left(n->border_left), top(n->border_top), right(n->border_right), bottom(n->border_bottom) {}
};

// Groups of the table's coloured-area nodes.
std::vector<Group> group_nodes(const std::vector<DocNode*>& nodes) {
    std::vector<Group> groups;
    std::vector<char> taken(nodes.size(), 0);
    for (size_t s = 0; s < nodes.size(); ++s) {
        if (taken[s]) continue;
        taken[s] = 1;
        std::vector<DocNode*> row{nodes[s]};
        const ColorRef& colour = nodes[s]->background_color;
        // Grows the row at its front, then its back, with free nodes of the
        // colour that `after(a, b)` places next to its outer node.
        auto grow = [&](bool (*after)(const NodeSides&, const NodeSides&)) {
            for (int dir = 0; dir < 2; ++dir)
                for (bool grew = true; grew;) {
                    // Scans again after an addition, because a node passed over earlier may touch
                    // the new end. With nodes listed A, C, B but standing in the order A, B, C,
                    // the first scan adds B and the second adds C.
                    grew = false;
                    for (size_t k = 0; k < nodes.size(); ++k) {
                        if (taken[k] || !same_colour(nodes[k]->background_color, colour)) continue;
                        const NodeSides edge(dir == 0 ? row.front() : row.back()), other(nodes[k]);
                        if (dir == 0 ? after(other, edge) : after(edge, other)) {
                            taken[k] = 1;
                            if (dir == 0) row.insert(row.begin(), nodes[k]);
                            else row.push_back(nodes[k]);
                            grew = true;
                        }
                    }
                }
        };
        // Left and right, following the outer node's border; a lone node
        // grows up and down instead.
        grow(row_neighbours<NodeSides>);
        // Growing columns only from a lone node keeps a chain one row or one column wide; blocks
        // of several rows are left to merge_groups.
        if (row.size() == 1) grow(column_neighbours<NodeSides>);
        Group g;
        g.nodes = row;
        g.refit();
        groups.push_back(g);
    }
    return groups;
}

// Merges neighbouring groups of one colour until nothing merges.
void merge_groups(std::vector<Group>& groups) {
    // Starts over after each merge, because erasing shifts the indices and the refitted borders
    // can make new neighbours. Four areas in two rows of two first form two row groups; if these
    // share their left and right lines, the column test then joins them. Each merge removes one
    // group, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < groups.size() && !merged; ++a)
            for (size_t b = 0; b < groups.size() && !merged; ++b) {
                if (a == b || !same_colour(groups[a].nodes[0]->background_color, groups[b].nodes[0]->background_color))
                    continue;
                if (!row_neighbours(groups[a], groups[b]) && !column_neighbours(groups[a], groups[b])) continue;
                groups[a].flags |= groups[b].flags;
                groups[a].nodes.insert(groups[a].nodes.end(), groups[b].nodes.begin(), groups[b].nodes.end());
                groups[a].refit();
                groups.erase(groups.begin() + static_cast<long>(b));
                merged = true;
            }
    }
}

bool in_group(const Group& g, const DocNode* n) { return std::find(g.nodes.begin(), g.nodes.end(), n) != g.nodes.end(); }

// Corner bits the table's ordinary cells give a colour cell.
void corner_bits(const DocBlock* table, uint32_t ordinary, DocCell* cell, const Group& g) {
    // Only the first `ordinary` entries are read, so colour cells appended in the same run do not
    // pass their corners on, and the flag test skips older ones. corner_value comes from the first
    // contributing cell in list order, even if several give bits.
    bool first = true;
    for (uint32_t i = 0; i < ordinary; ++i) {
        const DocCell* c = table->cells[i];
        if (!c || !c->node_count || (c->flags & 0x4)) continue;
        const DocNode *tl = c->nodes[0], *tr = c->nodes[0], *br = c->nodes[0], *bl = c->nodes[0];
        for (uint32_t k = 0; k < c->node_count; ++k) {
            const DocNode* n = c->nodes[k];
            // Ties on the side are settled by height, so each pick is the top or bottom node at
            // the cell's left or right edge. In a cell of two rows of two nodes, each node becomes
            // one corner.
            if (n->box.x1 < tl->box.x1 || (n->box.x1 == tl->box.x1 && n->box.y1 < tl->box.y1)) tl = n;
            if (n->box.x2 > tr->box.x2 || (n->box.x2 == tr->box.x2 && n->box.y1 < tr->box.y1)) tr = n;
            if (n->box.x2 > br->box.x2 || (n->box.x2 == br->box.x2 && n->box.y2 > br->box.y2)) br = n;
            if (n->box.x1 < bl->box.x1 || (n->box.x1 == bl->box.x1 && n->box.y2 > bl->box.y2)) bl = n;
        }
        uint32_t bits = 0;
        if (in_group(g, tl)) bits |= 0x80;
        if (in_group(g, tr)) bits |= 0x40;
        if (in_group(g, br)) bits |= 0x20;
        if (in_group(g, bl)) bits |= 0x10;
        // A bit passes only if the ordinary cell has that corner set itself: with the top-left and
        // top-right nodes in the group (0xC0) and corner_flags 0x90, just 0x80 goes over.
        bits &= c->corner_flags;
        if (!bits) continue;
        cell->corner_flags |= bits;
        if (first) cell->corner_value = c->corner_value, first = false;
    }
}

int table_color_cells(DocBlock* table, ColorPalette* palette) {
    // Several cells may list the same node, so it is collected once; a duplicate would be grouped
    // as if it were a separate area.
    std::vector<DocNode*> nodes;
    for (uint32_t c = 0; c < table->cell_count; ++c)
        for (uint32_t n = 0; table->cells[c] && n < table->cells[c]->node_count; ++n)
            if (DocNode* x = table->cells[c]->nodes[n]; x && (x->flags & 0x4) && x->background_color.color &&
                                                       std::find(nodes.begin(), nodes.end(), x) == nodes.end())
                nodes.push_back(x);
    if (nodes.empty()) return 1;
    std::vector<Group> groups = group_nodes(nodes);
    merge_groups(groups);
    const uint32_t ordinary = table->cell_count;
    // Room for one cell per group is made at once, and the old list is released only after this
    // allocation succeeded. cell_count keeps its old value until cells are really added.
    auto* grown = static_cast<DocCell**>(OCR_CALLOC(ordinary + groups.size(), sizeof(DocCell*)));
    if (!grown) return 0;
    if (ordinary) std::memcpy(grown, table->cells, ordinary * sizeof(DocCell*));
    OCR_FREE(table->cells);
    table->cells = grown;
    for (const Group& g : groups) {
        auto* cell = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
        if (!cell) return 0;
        cell->block = table;
        cell->box = g.box;
        cell->flags = g.flags;
        corner_bits(table, ordinary, cell, g);
        const ColorEntry* e = g.nodes[0]->background_color.color;
        cell->area_color.valid = 1;
        cell->area_color.measured = *e;
        if (!color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&cell->area_color), e->red, e->green,
                                    e->blue)) {
            OCR_FREE(cell);
            return 0;
        }
        // The count grows only once the cell is complete, so an early return leaves no half-built
        // cell in the list.
        table->cells[table->cell_count++] = cell;
    }
    return 1;
}

// Stage 10: a candidate colour cell of one region, made of table cells.
struct CellGroup {
    std::vector<DocCell*> cells;
    std::vector<DocNode*> nodes;  // the cells' nodes that belong to the region
    DocRuledLine *left = nullptr, *top = nullptr, *right = nullptr, *bottom = nullptr;
    OcrBox box{};
    // Works like Group::refit, except that the box stays the union of the cell boxes and is not
    // moved out to the border lines.
    void refit() {
        const DocCell *l = cells[0], *t = cells[0], *r = cells[0], *b = cells[0];
        box = cells[0]->box;
        for (const DocCell* c : cells) {
            if (c->box.x1 < l->box.x1) l = c;
            if (c->box.y1 < t->box.y1) t = c;
            if (c->box.x2 > r->box.x2) r = c;
            if (c->box.y2 > b->box.y2) b = c;
            box = {std::min(box.x1, c->box.x1), std::min(box.y1, c->box.y1), std::max(box.x2, c->box.x2),
                   std::max(box.y2, c->box.y2)};
        }
        left = l->border_left, top = t->border_top, right = r->border_right, bottom = b->border_bottom;
    }
};
struct CellSides {
    DocRuledLine *left, *top, *right, *bottom;
    explicit CellSides(const DocCell* c)
        : left(c->border_left), top(c->border_top), right(c->border_right), bottom(c->border_bottom) {}
};

bool region_has(const TableColorRecord& tc, int32_t region, const DocNode* n) {
    for (uint32_t i = 0; i < tc.item_count; ++i)
        if (tc.items[i].region == region && tc.items[i].node == n) return true;
    return false;
}

// The cells grouped by the neighbour rule (rows first, else columns).
std::vector<CellGroup> group_cells(const std::vector<DocCell*>& cells) {
    // No colour test is needed here, as refine_table passes only cells named by one region.
    std::vector<CellGroup> groups;
    std::vector<char> taken(cells.size(), 0);
    for (size_t s = 0; s < cells.size(); ++s) {
        if (taken[s]) continue;
        taken[s] = 1;
        std::vector<DocCell*> run{cells[s]};
        // Pass 0 chains along a row; pass 1 chains along a column and runs only if the first pass
        // left the seed alone. In both, direction 0 extends the front and direction 1 the back.
        for (int pass = 0; pass < 2 && run.size() == 1; ++pass)
            for (int dir = 0; dir < 2; ++dir)
                for (bool grew = true; grew;) {
                    grew = false;
                    for (size_t k = 0; k < cells.size(); ++k) {
                        if (taken[k]) continue;
                        const CellSides edge(dir == 0 ? run.front() : run.back()), other(cells[k]);
                        const bool next = pass == 0 ? (dir == 0 ? row_neighbours(other, edge) : row_neighbours(edge, other))
                                                    : (dir == 0 ? column_neighbours(other, edge)
                                                                : column_neighbours(edge, other));
                        if (!next) continue;
                        taken[k] = 1;
                        if (dir == 0) run.insert(run.begin(), cells[k]);
                        else run.push_back(cells[k]);
                        grew = true;
                    }
                }
        CellGroup g;
        g.cells = run;
        g.refit();
        groups.push_back(g);
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < groups.size() && !merged; ++a)
            for (size_t b = 0; b < groups.size() && !merged; ++b) {
                if (a == b || (!row_neighbours(groups[a], groups[b]) && !column_neighbours(groups[a], groups[b])))
                    continue;
                groups[a].cells.insert(groups[a].cells.end(), groups[b].cells.begin(), groups[b].cells.end());
                groups[a].refit();
                groups.erase(groups.begin() + static_cast<long>(b));
                merged = true;
            }
    }
    return groups;
}

bool set_colour(ColorRef& ref, const ColorEntry& e, ColorPalette* palette) {
    // The old entry is unlinked while the reference still holds the link. When the function
    // returns false, valid and measured have already changed.
    if (ref.color) color_clusters_unlink_color(palette, reinterpret_cast<ColorSlot*>(&ref));
    ref.valid = 1;
    ref.measured = e;
    return color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&ref), e.red, e.green, e.blue) != 0;
}

bool within(const OcrBox& inner, const OcrBox& outer) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// Kinds 0, 1 and 4 become 6, 7 and 8, and others pass through. Converting twice changes nothing
// more, which matters because candidates can share a line.
uint32_t boundary_kind_of(uint32_t k) { return k == 0 ? 6 : k == 1 ? 7 : k == 4 ? 8 : k; }

int refine_table(DocBlock* table, const TableColorRecord& tc, ColorPalette* palette) {
    // Regions are handled once each in ascending number, whatever the order of the record. The
    // order has an effect: a later region sees, and can replace, the cell colours set by an
    // earlier one.
    std::vector<int32_t> regions;
    for (uint32_t i = 0; i < tc.item_count; ++i)
        if (std::find(regions.begin(), regions.end(), tc.items[i].region) == regions.end())
            regions.push_back(tc.items[i].region);
    std::sort(regions.begin(), regions.end());
    const uint32_t count = table->cell_count;
    std::vector<DocCell*> appended;
    for (int32_t region : regions) {
        const ColorEntry* colour = region_color(tc, region);
        if (!colour) continue;
        std::vector<DocCell*> named;
        for (uint32_t c = 0; c < count; ++c) {
            DocCell* cell = table->cells[c];
            for (uint32_t k = 0; cell && k < cell->node_count; ++k)
                if (region_has(tc, region, cell->nodes[k])) {
                    named.push_back(cell);
                    break;
                }
        }
        for (CellGroup& g : group_cells(named)) {
            for (const DocCell* c : g.cells)
                for (uint32_t k = 0; k < c->node_count; ++k)
                    if (region_has(tc, region, c->nodes[k])) g.nodes.push_back(c->nodes[k]);
            // Dropped when the ordinary cells it covers all have its colour already.
            bool all_coloured = true;
            // Cells with flag 0x4 or 0x8 are not consulted, and a cell without a colour counts as
            // differing. If no ordinary cell lies within the box, all_coloured stays true and the
            // candidate is dropped as well.
            for (uint32_t c = 0; c < count && all_coloured; ++c) {
                const DocCell* cell = table->cells[c];
                if (!cell || (cell->flags & 0xC) || !within(cell->box, g.box)) continue;
                const ColorEntry* e = cell->cell_color.color;
                all_coloured = e && e->red == colour->red && e->green == colour->green && e->blue == colour->blue;
            }
            if (all_coloured) continue;
            // Done before the choice between recolouring and appending, so the lines become
            // boundaries in both cases.
            for (DocRuledLine* l : {g.left, g.top, g.right, g.bottom})
                if (l) l->kind = boundary_kind_of(l->kind);
            // Ordinary cells wholly in the region take its colour.
            bool whole_cell = false;
            for (uint32_t c = 0; c < count; ++c) {
                DocCell* cell = table->cells[c];
                // A cell without nodes must be skipped, or the test below would hold for it
                // without checking anything.
                if (!cell || (cell->flags & 0xC) || !cell->node_count) continue;
                bool all = true;
                for (uint32_t k = 0; k < cell->node_count && all; ++k)
                    all = std::find(g.nodes.begin(), g.nodes.end(), cell->nodes[k]) != g.nodes.end();
                if (!all) continue;
                whole_cell = true;
                if (!set_colour(cell->cell_color, *colour, palette)) return 0;
            }
            // One recoloured cell is enough to drop the candidate, even if it also covers other
            // cells in part.
            if (whole_cell) continue;
            auto* cell = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
            if (!cell) return 0;
            cell->block = table;
            cell->box = g.box;
            cell->flags = 0x4;
            // Like a merged colour cell, it takes the corner bits of the
            // ordinary cells whose corner nodes it holds.
            Group members;
            members.nodes = g.nodes;
            corner_bits(table, count, cell, members);
            // The border lines are shared with the ordinary cells, not copied. The node pointers
            // do need an array of the cell's own, since g is gone after this region.
            cell->border_left = g.left, cell->border_top = g.top, cell->border_right = g.right,
            cell->border_bottom = g.bottom;
            if (!g.nodes.empty()) {
                cell->nodes = static_cast<DocNode**>(OCR_CALLOC(g.nodes.size(), sizeof(DocNode*)));
                if (!cell->nodes) {
                    OCR_FREE(cell);
                    return 0;
                }
                std::copy(g.nodes.begin(), g.nodes.end(), cell->nodes);
                cell->node_count = static_cast<uint32_t>(g.nodes.size());
            }
            if (!set_colour(cell->cell_color, *colour, palette)) {
                OCR_FREE(cell->nodes);
                OCR_FREE(cell);
                return 0;
            }
            auto* grown = static_cast<DocCell**>(OCR_CALLOC(table->cell_count + 1, sizeof(DocCell*)));
            if (!grown) {
                // The colour is already linked to the palette here, so the link has to go before
                // the cell's memory does.
                color_clusters_unlink_color(palette, reinterpret_cast<ColorSlot*>(&cell->cell_color));
                OCR_FREE(cell->nodes);
                OCR_FREE(cell);
                return 0;
            }
            if (table->cell_count) std::memcpy(grown, table->cells, table->cell_count * sizeof(DocCell*));
            OCR_FREE(table->cells);
            table->cells = grown;
            table->cells[table->cell_count++] = cell;
        }
    }
    return 1;
}

}  // namespace color_cells_impl

int build_color_cells(DocNode* node, ColorPalette* palette) {
    if (!node) return 1;
    // The vectors used for grouping can throw std::bad_alloc; it is turned into the same 0 that a
    // failed OCR_CALLOC gives.
    try {
        for (uint32_t b = 0; b < node->block_count; ++b) {
            DocBlock* block = node->blocks[b];
            if (!block || block->kind != kDocBlockTable) continue;
            const uint32_t ordinary = block->cell_count;
            for (uint32_t c = 0; c < ordinary; ++c)
                for (uint32_t n = 0; block->cells[c] && n < block->cells[c]->node_count; ++n)
                    if (!build_color_cells(block->cells[c]->nodes[n], palette)) return 0;
            if (!color_cells_impl::table_color_cells(block, palette)) return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int refine_color_cells(const FrameColorContext* context, DocNode* node, ColorPalette* palette) {
    if (!node || !context) return 1;
    try {
        for (uint32_t b = 0; b < node->block_count; ++b) {
            DocBlock* block = node->blocks[b];
            if (!block || block->kind != kDocBlockTable) continue;
            const uint32_t count = block->cell_count;
            // Cells with flag 0x4 are skipped, as refine_table fills them with nodes that ordinary
            // cells also list; a nested table would otherwise be refined twice.
            for (uint32_t c = 0; c < count; ++c)
                for (uint32_t n = 0; block->cells[c] && n < block->cells[c]->node_count; ++n)
                    if (!(block->cells[c]->flags & 0x4) &&
                        !refine_color_cells(context, block->cells[c]->nodes[n], palette))
                        return 0;
            if (const TableColorRecord* tc = frame_table_colors(context, block))
                if (!color_cells_impl::refine_table(block, *tc, palette)) return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}
