/*
 * Sets the colours a document reports and links them to the shared palette. set_default_colors
 * paints a tree black on white, while apply_node_colors spreads backgrounds downwards from the
 * root, switching to a nested node's own colour on the way. Both recurse through table cells.
 * fit_colors_to_palette counts the clusters in use and picks a way to bring them under a limit.
 * The bool helpers return true for success, whereas the int functions return 0 for it, so their
 * results are tested the opposite way.
 */
#include "ocr/RecognizeDocument/ColorChange.h"

#include "ocr/RecognizeDocument/ColorClust.h"
#include "ocr/RecognizeDocument/ColorClustReservedColor.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

namespace color_change_impl {

// Characters whose box is all zero are passed over by the colour steps here.
bool box_set(const OcrBox& b) { return b.x1 || b.y1 || b.x2 || b.y2; }

// Gives the reference a colour of the palette and the valid flag.
bool set_ref(ColorRef& ref, uint8_t r, uint8_t g, uint8_t b, int valid, ColorPalette* palette) {
    // Bytes and flag are written before the palette is asked, so they stay changed when that call
    // fails.
    ref.measured.red = r, ref.measured.green = g, ref.measured.blue = b;
    ref.valid = valid;
    return color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&ref), r, g, b) != 0;
}
bool set_packed(ColorRef& ref, uint32_t bgr, int valid, ColorPalette* palette) {
    // Red sits in the low byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return set_ref(ref, static_cast<uint8_t>(bgr & 0xFF), static_cast<uint8_t>((bgr >> 8) & 0xFF),
                   static_cast<uint8_t>((bgr >> 16) & 0xFF), valid, palette);
}

int default_block(DocBlock* block, ColorPalette* palette) {
    if (block->kind == kDocBlockText) {
        // v becomes 1 as soon as the block or one of its lines has characters, and it is used for
        // the block, its lines and its characters alike. An empty block still gets black on white,
        // but marked not valid.
        int v = 0;
        for (uint32_t l = 0; l < block->line_count && !v; ++l)
            if (block->lines[l] && block->lines[l]->char_count) v = 1;
        if (block->char_count) v = 1;
        if (!set_ref(block->text_color, 0, 0, 0, v, palette) || !set_ref(block->background_color, 255, 255, 255, v, palette))
            return 1;
        for (uint32_t l = 0; l < block->line_count; ++l) {
            DocLine* line = block->lines[l];
            if (!line) continue;
            if (!set_ref(line->text_color, 0, 0, 0, v, palette) ||
                !set_ref(line->background_color, 255, 255, 255, v, palette))
                return 1;
            for (uint32_t c = 0; c < line->char_count; ++c) {
                DocChar* ch = line->chars[c];
                if (!ch || !box_set(ch->box)) continue;
                if (!set_ref(ch->text_color, 0, 0, 0, v, palette) ||
                    !set_ref(ch->background_color, 255, 255, 255, v, palette))
                    return 1;
            }
        }
    } else if (block->kind == kDocBlockTable) {
        for (uint32_t i = 0; i < block->cell_count; ++i) {
            DocCell* cell = block->cells[i];
            if (!cell) continue;
            if (!set_ref(cell->area_color, 255, 255, 255, 1, palette)) return 1;
            cell->area_mark = 1;
            if (!set_ref(cell->cell_color, 0, 0, 0, 1, palette)) return 1;
            for (DocRuledLine* b : {cell->border_top, cell->border_bottom, cell->border_left, cell->border_right})
                if (b && !set_ref(b->color, 0, 0, 0, 1, palette)) return 1;
            for (uint32_t r = 0; r < cell->cell_line_count; ++r)
                if (cell->cell_lines[r] && !set_ref(cell->cell_lines[r]->color, 0, 0, 0, 1, palette)) return 1;
            for (uint32_t n = 0; n < cell->node_count; ++n)
                if (cell->nodes[n] && set_default_colors(cell->nodes[n], palette)) return 1;
        }
    } else if (block->kind == 4 || block->kind == 5) {
        if (!set_ref(block->text_color, 0, 0, 0, 1, palette)) return 1;
    }
    return 0;
}

}  // namespace color_change_impl

uint32_t pack_color_bgr(const ColorEntry* e) {
    // A missing entry packs to 0, the same value as pure black.
    return e ? static_cast<uint32_t>(e->red) | static_cast<uint32_t>(e->green) << 8 |
                   static_cast<uint32_t>(e->blue) << 16
             : 0;
}

int set_default_colors(DocNode* node, ColorPalette* palette) {
    if (!node) return 0;
    if (!color_change_impl::set_ref(node->background_color, 255, 255, 255, 1, palette)) return 1;
    for (uint32_t b = 0; b < node->block_count; ++b)
        if (node->blocks[b] && color_change_impl::default_block(node->blocks[b], palette)) return 1;
    return 0;
}

int set_text_block_colors(DocBlock* block, uint32_t background, ColorPalette* palette) {
    using color_change_impl::box_set;
    const uint32_t clusters = palette->clusterCount;
    // At least one counter is requested, because an allocation of size zero may return null and
    // would then look like a failure.
    auto* counters = static_cast<uint32_t*>(OCR_CALLOC(clusters ? clusters : 1, sizeof(uint32_t)));
    if (!counters) return 1;
    uint32_t seen = 0;
    for (uint32_t l = 0; l < block->line_count; ++l) {
        const DocLine* line = block->lines[l];
        for (uint32_t c = 0; line && c < line->char_count; ++c) {
            const DocChar* ch = line->chars[c];
            if (!ch || !box_set(ch->box)) continue;
            ++seen;
            if (!ch->text_color.color) continue;
            for (uint32_t k = 0; k < clusters; ++k) {
                const ColorCluster* cl = palette->clusters[k];
                // Matches by address, not by colour bytes: the character must point at the
                // cluster's representative itself. Characters pointing elsewhere raise seen but no
                // counter.
                if (cl && cl->representative == ch->text_color.color && color_cluster_has_self(cl)) {
                    ++counters[k];
                    break;
                }
            }
        }
    }
    int best = -1;
    // On a tie the lowest cluster index wins: counts 0, 5, 5, 2 give index 1.
    for (uint32_t k = 0; k < clusters; ++k)
        if (counters[k] && (best < 0 || counters[k] > counters[best])) best = static_cast<int>(k);
    OCR_FREE(counters);
    bool ok;
    if (seen && best >= 0) {
        // best is an index into the palette as it was counted, so the entry is looked up before
        // set_ref adds to the palette.
        const ColorEntry* e = palette->clusters[best]->representative;
        ok = color_change_impl::set_ref(block->text_color, e->red, e->green, e->blue, 1, palette);
    } else {
        ok = color_change_impl::set_ref(block->text_color, 0, 0, 0, 0, palette);
    }
    if (!ok || !color_change_impl::set_packed(block->background_color, background, 1, palette)) return 1;
    return 0;
}

int apply_block_colors(DocBlock* block, uint32_t page_background, uint32_t background, ColorPalette* palette) {
    using color_change_impl::box_set;
    if (!block) return 0;
    if (block->kind == kDocBlockText) {
        if (set_text_block_colors(block, background, palette)) return 1;
        for (uint32_t l = 0; l < block->line_count; ++l) {
            DocLine* line = block->lines[l];
            if (!line) continue;
            for (ColorRef* r : {&line->text_color, &line->background_color}) {
                // Unlinked first, since clearing the reference would lose the link that the
                // palette call works on.
                color_clusters_unlink_color(palette, reinterpret_cast<ColorSlot*>(r));
                *r = ColorRef{};
            }
            for (uint32_t c = 0; c < line->char_count; ++c) {
                DocChar* ch = line->chars[c];
                if (ch && box_set(ch->box) &&
                    !color_change_impl::set_packed(ch->background_color, background, 1, palette))
                    return 1;
            }
        }
    } else if (block->kind == kDocBlockTable) {
        for (uint32_t i = 0; i < block->cell_count; ++i) {
            DocCell* cell = block->cells[i];
            if (!cell) continue;
            // The cell's area takes the colour around the table, while blocks inside a cell's node
            // get that node's own colour through the recursion below.
            if (!color_change_impl::set_packed(cell->area_color, background, 1, palette)) return 1;
            for (uint32_t n = 0; n < cell->node_count; ++n) {
                DocNode* inner = cell->nodes[n];
                if (!inner) continue;
                const uint32_t own = pack_color_bgr(inner->background_color.color);
                // Compared with the page, not with the surrounding node. On a white page a yellow
                // node (0x0000FFFF) is flagged, while a white node in a table inside it is not.
                // build_color_cells collects only nodes with this flag.
                if (own != page_background) inner->flags |= 0x4;
                for (uint32_t b = 0; b < inner->block_count; ++b)
                    if (apply_block_colors(inner->blocks[b], page_background, own, palette)) return 1;
            }
        }
    }
    return 0;
}

int apply_node_colors(DocNode* root, ColorPalette* palette) {
    if (!root) return 0;
    const uint32_t page = pack_color_bgr(root->background_color.color);
    for (uint32_t b = 0; b < root->block_count; ++b)
        if (apply_block_colors(root->blocks[b], page, page, palette)) return 1;
    return 0;
}

int fit_colors_to_palette(DocNode* root, uint32_t flags, ColorPalette* palette, uint32_t capacity) {
    if (!palette || capacity == 0) return 0;
    const uint32_t reserved = palette->baseCount;
    // Signed, because the reserved clusters can outnumber the capacity. With capacity 16 and 4
    // reserved, spare is 12: 10 further colours in use need nothing, 20 are reduced to 12.
    const int spare = static_cast<int>(capacity) - static_cast<int>(reserved);
    int used = 0, all = 0;
    for (uint32_t k = 0; k < palette->clusterCount; ++k) {
        const ColorCluster* cl = palette->clusters[k];
        // Only clusters that color_cluster_has_self accepts count as in use; `used` leaves out the
        // reserved ones at the front, `all` includes them.
        if (!cl || !color_cluster_has_self(cl)) continue;
        ++all;
        if (k >= reserved) ++used;
    }
    if (spare >= used) return 0;
    if (spare > 0) return reduce_palette_to_count(root, used, spare, palette);
    // Reached when spare is zero with colours in use beyond the reserved ones, or when it is
    // negative, whatever is in use.
    const int mode = palette_reserves_standard_colors(palette) ? 1 : 2;
    return map_to_reserved_colors(root, all, mode, flags, palette);
}
