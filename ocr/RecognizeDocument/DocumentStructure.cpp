/*
 * Flattens a finished layout tree into a DocumentStructure and releases trees and structures
 * again. Building counts the tree, allocates the lists from those totals, and only then walks the
 * tree a second time to list and scale it, so a failed allocation leaves the tree unchanged. The
 * lists point at the tree's own objects rather than at copies. Release therefore follows the tree,
 * clears the matching list entries on the way, and finally frees the list arrays themselves.
 */
#include "ocr/RecognizeDocument/DocumentStructure.h"

#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/ColorFrame.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Clears every entry of a pointer list equal to p.
template <class T>
void clear_entries(T** list, uint32_t count, const T* p) {
    // The scan runs to the end instead of stopping at the first match, since one object can be
    // listed more than once.
    if (!list) return;
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] == p) list[i] = nullptr;
}

// The image owns its pixels and exclusions; the casts are needed because both are reached through
// pointers to const.
void free_bit_image(OcrBitImage* image) {
    if (!image) return;
    OCR_FREE(const_cast<uint8_t*>(image->pixels));
    OCR_FREE(const_cast<OcrBox*>(image->exclusions));
    OCR_FREE(image);
}

// The lists a release clears as it goes: the character list, and with
// clear_nodes the node list too.
struct ReleaseLists {
    // Null when no structure has to be kept in step with the release.
    DocumentStructure* doc;
    // Set only by the full structure release, which later looks at the node list for entries still
    // standing.
    bool clear_nodes;
    void char_released(const DocChar* c) const {
        if (doc) clear_entries(doc->chars, doc->char_count, c);
    }
    void node_released(const DocNode* n) const {
        if (doc && clear_nodes) clear_entries(doc->nodes, doc->node_count, n);
    }
};

// Declared ahead because blocks release their sub-nodes and nodes release their blocks, each
// calling the other.
void free_node(DocNode* node, const ReleaseLists& lists);

// Releases a block with everything it owns, including whole sub-trees under sub_nodes. It does not
// touch the owning node's block list, so the caller must drop or discard that entry.
void free_block(DocBlock* block, const ReleaseLists& lists) {
    if (!block) return;
    for (uint32_t i = 0; block->lines && i < block->line_count; ++i) {
        if (!block->lines[i]) continue;
        // Only the line's own allocation goes here; the DocChar objects are released once, through
        // the block's character list below.
        OCR_FREE(block->lines[i]->chars);
        OCR_FREE(block->lines[i]);
    }
    OCR_FREE(block->lines);
    for (uint32_t i = 0; block->chars && i < block->char_count; ++i) {
        DocChar* c = block->chars[i];
        if (!c) continue;
        // The structure's entry is cleared while the character still exists, so the final sweep in
        // free_document_structure cannot release it a second time.
        lists.char_released(c);
        // A character listed twice in the block is released once.
        for (uint32_t j = i + 1; j < block->char_count; ++j)
            if (block->chars[j] == c) block->chars[j] = nullptr;
        OCR_FREE(c);
    }
    OCR_FREE(block->chars);
    for (uint32_t i = 0; block->sub_nodes && i < block->sub_node_count; ++i) {
        if (!block->sub_nodes[i]) continue;
        lists.node_released(block->sub_nodes[i]);
        free_node(block->sub_nodes[i], lists);
    }
    OCR_FREE(block->sub_nodes);
    for (uint32_t i = 0; block->ruled_lines && i < block->ruled_line_count; ++i) {
        DocRuledLine* l = block->ruled_lines[i];
        if (!l) continue;
        OCR_FREE(l->cells);
        OCR_FREE(l->nodes);
        OCR_FREE(l);
    }
    OCR_FREE(block->ruled_lines);
    for (uint32_t i = 0; block->cells && i < block->cell_count; ++i) {
        DocCell* c = block->cells[i];
        if (!c) continue;
        // This frees just the cell's list; the nodes named in it are not the cell's to release.
        OCR_FREE(c->nodes);
        OCR_FREE(c->cell_lines);
        OCR_FREE(c);
    }
    OCR_FREE(block->cells);
    OCR_FREE(block->adjacent_borders);
    free_bit_image(block->image);
    OCR_FREE(block);
}

// Works depth first: blocks and the sub-trees below them go before the node's own arrays, and the
// node itself goes last.
void free_node(DocNode* node, const ReleaseLists& lists) {
    if (!node) return;
    for (uint32_t i = 0; node->blocks && i < node->block_count; ++i) free_block(node->blocks[i], lists);
    OCR_FREE(node->blocks);
    OCR_FREE(node->exclusions);
    OCR_FREE(node->children);  // the children themselves belong to their block
    if (node->aux) {
        OCR_FREE(node->aux->objects);
        OCR_FREE(node->aux->values);
        OCR_FREE(node->aux);
    }
    lists.node_released(node);
    OCR_FREE(node);
}

// Counts and collects the tree into the structure's lists.
struct Counts {
    uint32_t nodes = 0, blocks = 0, lines = 0, chars = 0, ruled = 0, cells = 0;
};

// Must reach at least what collect reaches, because its totals size the lists that collect fills
// without bounds checks. Counts are added even if the matching array is null, so a total can
// exceed the number of entries listed but never fall below it.
void count_tree(const DocNode* node, Counts& c) {
    if (!node) return;
    ++c.nodes;
    for (uint32_t i = 0; node->blocks && i < node->block_count; ++i) {
        const DocBlock* b = node->blocks[i];
        if (!b) continue;
        c.lines += b->line_count;
        c.chars += b->char_count;
        c.ruled += b->ruled_line_count;
        c.cells += b->cell_count;
        for (uint32_t j = 0; b->sub_nodes && j < b->sub_node_count; ++j) count_tree(b->sub_nodes[j], c);
        ++c.blocks;
    }
}

// The product is cut to 16 bits, so scaled coordinates must stay within 65535: 16000 at scale 4
// gives 64000 and fits, while 17000 would wrap to 2464.
inline uint16_t times(uint16_t v, int scale) { return static_cast<uint16_t>(v * scale); }
void scale_box(OcrBox& b, int s) {
    b.x1 = times(b.x1, s);
    b.y1 = times(b.y1, s);
    b.x2 = times(b.x2, s);
    b.y2 = times(b.y2, s);
}
// Sizes are doubles and have no 16-bit limit; a scale of 1 or less leaves them as they are.
void scale_size(double& v, int s) {
    if (s > 1) v *= s;
}

// Lists the tree and multiplies its coordinates by s in the same pass, so it may run only once per
// tree. A node is listed before its contents, a block after its sub-nodes: a root whose block B1
// holds a table node with block B2 yields nodes root, table and blocks B2, B1. The root is
// therefore at index 0.
void collect(DocumentStructure* doc, DocNode* node, int s) {
    if (!node) return;
    doc->nodes[doc->node_count++] = node;
    scale_box(node->box, s);
    // The count is read as a signed 16-bit value, so 0x8000 and above give no iterations.
    for (int i = 0; node->exclusions && i < static_cast<int16_t>(node->exclusion_count); ++i)
        scale_box(node->exclusions[i], s);
    for (uint32_t i = 0; node->blocks && i < node->block_count; ++i) {
        DocBlock* b = node->blocks[i];
        if (!b) continue;
        for (uint32_t j = 0; b->lines && j < b->line_count; ++j) {
            DocLine* l = b->lines[j];
            // A null entry still takes its slot, here and in the character, ruled-line and cell
            // lists, so readers of these lists must test each pointer.
            doc->lines[doc->line_count++] = l;
            if (!l) continue;
            scale_box(l->box, s);
            scale_size(l->char_size, s);
        }
        for (uint32_t j = 0; b->chars && j < b->char_count; ++j) {
            DocChar* c = b->chars[j];
            doc->chars[doc->char_count++] = c;
            if (!c) continue;
            scale_box(c->box, s);
            scale_box(c->extent_box, s);
            scale_size(c->char_size, s);
        }
        for (uint32_t j = 0; b->ruled_lines && j < b->ruled_line_count; ++j) {
            DocRuledLine* r = b->ruled_lines[j];
            doc->ruled_lines[doc->ruled_line_count++] = r;
            if (r) scale_box(r->box, s);
        }
        for (uint32_t j = 0; b->cells && j < b->cell_count; ++j) {
            DocCell* c = b->cells[j];
            doc->cells[doc->cell_count++] = c;
            if (c) scale_box(c->box, s);
        }
        for (uint32_t j = 0; b->sub_nodes && j < b->sub_node_count; ++j) collect(doc, b->sub_nodes[j], s);
        doc->blocks[doc->block_count++] = b;
        scale_box(b->box, s);
        scale_size(b->char_size, s);
    }
}

// Colour-boundary kinds and their drawn counterparts.
bool is_boundary(uint32_t kind) { return kind >= 6 && kind <= 8; }
// Maps 6 to 0, 7 to 1 and 8 to 4; other kinds pass unchanged.
void to_drawn(DocRuledLine* l) {
    if (l->kind == 6) l->kind = 0;
    else if (l->kind == 7) l->kind = 1;
    else if (l->kind == 8) l->kind = 4;
}
// The exact inverse of to_drawn. It cannot tell a demoted boundary from a line that was drawn from
// the start: both have kind 0, 1 or 4 and both are turned.
void to_boundary(DocRuledLine* l) {
    if (l->kind == 0) l->kind = 6;
    else if (l->kind == 1) l->kind = 7;
    else if (l->kind == 4) l->kind = 8;
}

// Compares components, not pointers, so two palette entries with equal values count as one colour.
// Neither argument may be null.
bool same_rgb(const ColorEntry* a, const ColorEntry* b) {
    return a->red == b->red && a->green == b->green && a->blue == b->blue;
}

// Demotes boundaries whose colour is absent or differs from the cell's, then fits the cell box to
// its borders. Ruled lines are shared, so a mismatch in one cell changes the line for its
// neighbours too.
void check_cell_borders(DocCell* cell) {
    DocRuledLine* borders[4] = {cell->border_top, cell->border_bottom, cell->border_left, cell->border_right};
    for (DocRuledLine* l : borders)
        if (l && is_boundary(l->kind) &&
            (!cell->cell_color.color || !l->color.color || !same_rgb(cell->cell_color.color, l->color.color)))
            to_drawn(l);
    // The box takes in the full thickness of its borders: a left line spanning 100 to 104 puts x1
    // at 100, a right line spanning 300 to 303 puts x2 at 303. Line boxes must already be scaled;
    // a side without a border keeps its scaled coordinate.
    if (cell->border_left) cell->box.x1 = std::min(cell->border_left->box.x1, cell->border_left->box.x2);
    if (cell->border_top) cell->box.y1 = std::min(cell->border_top->box.y1, cell->border_top->box.y2);
    if (cell->border_right) cell->box.x2 = std::max(cell->border_right->box.x1, cell->border_right->box.x2);
    if (cell->border_bottom) cell->box.y2 = std::max(cell->border_bottom->box.y1, cell->border_bottom->box.y2);
}

bool cell_has_node(const DocCell* cell, const DocNode* node) {
    for (uint32_t i = 0; cell->nodes && i < cell->node_count; ++i)
        if (cell->nodes[i] == node) return true;
    return false;
}

// The cells of the list whose borders include line, into out (room for
// every cell); their number.
uint32_t bordering_into(const DocRuledLine* line, DocCell* const* cells, uint32_t cell_count, DocCell** out) {
    uint32_t n = 0;
    for (uint32_t i = 0; cells && i < cell_count; ++i) {
        DocCell* c = cells[i];
        // One combined test, so a cell that has the line on two sides is still added once and the
        // output never outgrows the cell count.
        if (c && (c->border_top == line || c->border_bottom == line || c->border_left == line ||
                  c->border_right == line))
            out[n++] = c;
    }
    return n;
}

// A colour boundary stays one when every piece of it has a side node inside
// one of the cells it borders; scratch has room for every cell.
void check_boundary_line(DocumentStructure* doc, DocRuledLine* line, const ColorBoundaryGroups* groups,
                         DocCell** scratch) {
    const BoundaryPiece* pieces = nullptr;
    uint32_t piece_count = 0;
    // A line with no piece information keeps its current kind.
    if (!color_frame_line_pieces(groups, line, &pieces, &piece_count)) return;
    const uint32_t n = bordering_into(line, doc->cells, doc->cell_count, scratch);
    // A boundary that borders no cell has nothing to separate, so it becomes a drawn line.
    if (n == 0) {
        to_drawn(line);
        return;
    }
    auto in_cells = [&](const DocNode* node) {
        if (!node) return false;
        for (uint32_t i = 0; i < n; ++i)
            if (cell_has_node(scratch[i], node)) return true;
        return false;
    };
    for (uint32_t p = 0; p < piece_count; ++p) {
        const BoundaryPiece& piece = pieces[p];
        // A piece without any side node gives no evidence either way and does not count against
        // the line.
        if (!piece.side1 && !piece.side2) continue;
        // One side inside a bordering cell is enough for the piece; the first piece with neither
        // side inside demotes the whole line.
        if (in_cells(piece.side1) || in_cells(piece.side2)) continue;
        to_drawn(line);
        break;
    }
}

}  // namespace

// The caller's size field decides how much is copied. A shorter record leaves the remaining fields
// zero, a longer one is cut at the known layout. On false the output is all zero.
bool document_image_read(const DocumentImage* in, DocumentImage* out) {
    std::memset(out, 0, sizeof *out);
    if (!in || in->size == 0) return false;
    std::memcpy(out, in, std::min<size_t>(in->size, sizeof *out));
    return true;
}

// Follows the same size rule as document_image_read, so options beyond the caller's record read as
// zero.
bool document_options_read(const DocumentOptions* in, DocumentOptions* out) {
    std::memset(out, 0, sizeof *out);
    if (!in || in->size == 0) return false;
    std::memcpy(out, in, std::min<size_t>(in->size, sizeof *out));
    return true;
}

DocCell** cells_bordering_line(const DocRuledLine* line, DocCell* const* cells, uint32_t cell_count,
                               uint32_t* count_out) {
    *count_out = 0;
    // At least one slot is requested, so a null return means failed allocation, while no bordering
    // cells gives a valid array with count 0. The caller owns the array, not the cells in it.
    auto* out = static_cast<DocCell**>(OCR_CALLOC(cell_count ? cell_count : 1, sizeof(DocCell*)));
    if (!out) return nullptr;
    *count_out = bordering_into(line, cells, cell_count, out);
    return out;
}

// On success the structure refers to the tree through its root and lists, and the tree's
// coordinates are scaled. On null the tree is untouched and still the caller's. The steps after
// collect depend on their order, since each border check may overturn the one before.
DocumentStructure* build_document_structure(DocNode* root, int scale, const ColorBoundaryGroups* groups) {
    auto* doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    if (!doc) return nullptr;
    Counts c;
    count_tree(root, c);
    bool ok = true;
    auto make = [&](auto*& list, uint32_t n) {
        using T = std::remove_reference_t<decltype(*list)>;
        // An empty list stays null and is no failure; ok remembers any failed allocation so that
        // one test after all of them is enough.
        if (n == 0) return;
        list = static_cast<std::remove_reference_t<decltype(list)>>(OCR_CALLOC(n, sizeof(T)));
        ok = ok && list;
    };
    make(doc->nodes, c.nodes);
    make(doc->blocks, c.blocks);
    make(doc->lines, c.lines);
    make(doc->chars, c.chars);
    make(doc->ruled_lines, c.ruled);
    make(doc->cells, c.cells);
    // Room for the cells of one ruled line, so that nothing fails once the
    // tree has been listed.
    DocCell** scratch = static_cast<DocCell**>(OCR_CALLOC(c.cells ? c.cells : 1, sizeof(DocCell*)));
    ok = ok && scratch;
    // Frees the arrays and the structure, not the tree objects they may point at.
    auto release_lists = [&]() {
        OCR_FREE(doc->nodes);
        OCR_FREE(doc->blocks);
        OCR_FREE(doc->lines);
        OCR_FREE(doc->chars);
        OCR_FREE(doc->ruled_lines);
        OCR_FREE(doc->cells);
        OCR_FREE(doc);
    };
    if (!ok) {
        // Nothing of the tree is listed yet: only the structure's own blocks go.
        OCR_FREE(scratch);
        release_lists();
        return nullptr;
    }
    collect(doc, root, scale);
    // The first listed node is the root; a null root gives an empty structure with a null root.
    doc->root = doc->node_count ? doc->nodes[0] : nullptr;
    // The last listed character acts as the terminator: its first result is overwritten with the
    // end code.
    if (doc->char_count && doc->chars[doc->char_count - 1]) doc->chars[doc->char_count - 1]->result[0] = kDocCodeEndOfList;
    for (uint32_t i = 0; i < doc->cell_count; ++i)
        if (doc->cells[i]) check_cell_borders(doc->cells[i]);
    // Cells with flag 0x8 turn all their borders into boundaries, even those the colour check has
    // just demoted: a border going from 6 to 0 above returns to 6 here. It has to follow the
    // colour check, or that check could undo it.
    for (uint32_t i = 0; i < doc->cell_count; ++i) {
        DocCell* cell = doc->cells[i];
        if (!cell || !(cell->flags & 0x8)) continue;
        DocRuledLine* borders[4] = {cell->border_top, cell->border_bottom, cell->border_left, cell->border_right};
        for (DocRuledLine* l : borders)
            if (l) to_boundary(l);
    }
    // Runs last of the border checks, so it judges the boundaries restored by flagged cells as
    // well and can still demote them.
    for (uint32_t i = 0; i < doc->ruled_line_count; ++i) {
        DocRuledLine* l = doc->ruled_lines[i];
        if (!l || !is_boundary(l->kind)) continue;
        check_boundary_line(doc, l, groups, scratch);
    }
    OCR_FREE(scratch);
    // The flagged cells give up their node and line lists only now, because check_boundary_line
    // searches those node lists; emptied earlier, their lines would lose the support of their side
    // nodes.
    for (uint32_t i = 0; i < doc->cell_count; ++i) {
        DocCell* cell = doc->cells[i];
        if (!cell || !(cell->flags & 0x8)) continue;
        OCR_FREE(cell->nodes);
        OCR_FREE(cell->cell_lines);
        cell->nodes = nullptr;
        cell->node_count = 0;
        cell->cell_lines = nullptr;
        cell->cell_line_count = 0;
    }
    return doc;
}

// Clears the character entries of doc as characters go, but leaves its node list alone. A null doc
// is accepted when no structure exists.
void free_layout_tree(DocumentStructure* doc, DocNode* root) { free_node(root, ReleaseLists{doc, false}); }

// Detaches the block from its node and releases it with its sub-trees. No structure is passed, so
// no structure list is updated; it suits a tree that has not been listed yet.
void remove_layout_block(DocBlock* block) {
    if (!block) return;
    if (DocNode* node = block->node) {
        for (uint32_t i = 0; node->blocks && i < node->block_count; ++i) {
            if (node->blocks[i] != block) continue;
            // Closes the gap and keeps the order: removing the second of three blocks moves one
            // pointer, lowers the count to 2 and nulls the freed third slot.
            std::memmove(node->blocks + i, node->blocks + i + 1, (node->block_count - i - 1) * sizeof(DocBlock*));
            --node->block_count;
            node->blocks[node->block_count] = nullptr;
            break;
        }
    }
    free_block(block, ReleaseLists{nullptr, false});
}

// Releases the structure together with the tree its lists point into, so no pointer obtained from
// it may be used afterwards. Either argument may be absent: a null doc still releases the tags.
int free_document_structure(DocumentStructure* doc, TagSet* tags) {
    if (doc) {
        const ReleaseLists lists{doc, true};
        if (doc->root) {
            DocNode* root = doc->root;
            doc->root = nullptr;
            free_node(root, lists);
        } else {
            for (uint32_t i = 0; doc->blocks && i < doc->block_count; ++i) {
                DocBlock* b = doc->blocks[i];
                if (!b) continue;
                // Every entry for the block is cleared before it is freed, so a repeated entry is
                // not released again.
                clear_entries(doc->blocks, doc->block_count, b);
                free_block(b, lists);
            }
        }
        // Blocks have nulled the entries of the characters they released; what is left belongs to
        // no released block and is freed here, once per character even if listed twice.
        for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
            DocChar* c = doc->chars[i];
            if (!c) continue;
            clear_entries(doc->chars, doc->char_count, c);
            OCR_FREE(c);
        }
        // Released nodes have cleared their entries, so a pointer still in the last slot is a node
        // that no earlier step reached.
        if (doc->nodes && doc->node_count && doc->nodes[doc->node_count - 1]) {
            DocNode* last = doc->nodes[doc->node_count - 1];
            doc->nodes[doc->node_count - 1] = nullptr;
            free_node(last, lists);
        }
        // Only arrays go here; the lines, cells and ruled lines were released with their blocks.
        OCR_FREE(doc->chars);
        OCR_FREE(doc->lines);
        OCR_FREE(doc->cells);
        OCR_FREE(doc->ruled_lines);
        OCR_FREE(doc->nodes);
        OCR_FREE(doc->blocks);
        free_bit_image(doc->aux_image);
        free_bit_image(doc->bilevel_image);
        free_bit_image(doc->text_image);
        OCR_FREE(doc->text_para);
        // Each colour entry is an allocation of its own, so the entries go before the array that
        // holds them.
        for (uint32_t i = 0; doc->colors && i < doc->color_count; ++i) OCR_FREE(doc->colors[i]);
        OCR_FREE(doc->colors);
        OCR_FREE(doc->page_dib);
        OCR_FREE(doc);
    }
    free_tag_set(tags);
    return 0;
}

int32_t yobl_ocr_free_document_structure(DocumentStructure* doc, TagSet* tags) {
    return free_document_structure(doc, tags);
}
