/*
 * Replaces colours close to black or white with the pure grey, reference by reference. The walk
 * goes from node to block to reference and recurses through the nodes in table cells, while
 * snap_to_black_or_white makes the decision. A result of 1 from the walk means that the palette
 * refused a colour, and it ends the walk at once.
 */
#include "ocr/RecognizeDocument/ColorSnap.h"

#include "ocr/RecognizeDocument/ColorDistance.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"

namespace {

// Snaps the colour of one reference; 1 when the palette cannot take it.
int snap_ref(ColorRef& ref, int kind, ColorPalette* palette) {
    if (!ref.color) return 0;
    uint8_t grey = 0;
    // No snap counts as success and keeps the reference, though the entry's hue, chroma and luma
    // have been recomputed by then.
    if (!snap_to_black_or_white(ref.color, kind, &grey)) return 0;
    // The reference itself is passed as the palette slot, so ColorRef and ColorSlot must keep
    // matching layouts.
    return color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&ref), grey, grey, grey) ? 0 : 1;
}

bool color_snap_box_set(const OcrBox& b) { return b.x1 || b.y1 || b.x2 || b.y2; }

}  // namespace

int snap_to_black_or_white(ColorEntry* color, int kind, uint8_t* grey) {
    const ColorHcl c = color_hcl_from_rgb(color->red, color->green, color->blue);
    color->values[0] = c.hue, color->values[1] = c.chroma, color->values[2] = c.luma;
    const int k = kind == 2 || kind == 3 ? kind : 131;
    const ColorHcl white = color_hcl_from_rgb(255, 255, 255), black = color_hcl_from_rgb(0, 0, 0);
    float to_white = 0.0f, to_black = 0.0f;
    color_distance(c, k, white, 129, 131, &to_white);
    color_distance(c, k, black, 130, 131, &to_black);
    const int white_class = k == 3 ? 129 : 131;
    const int black_class = k == 3 || k == 2 ? 130 : 131;
    // The nearer end alone is tested, and a tie goes to black. The limit is 1.25 times the class
    // threshold and is exclusive: a threshold of 8 would snap a distance of 9.9 but not 10.
    if (to_white < to_black) {
        if (to_white < static_cast<float>(1.25f * color_threshold(white_class))) {
            *grey = 255;
            return 1;
        }
        return 0;
    }
    if (to_black < static_cast<float>(1.25f * color_threshold(black_class))) {
        *grey = 0;
        return 1;
    }
    return 0;
}

int snap_block_colors(DocBlock* block, ColorPalette* palette) {
    if (!block) return 0;
    switch (block->kind) {
        case kDocBlockText:
            for (uint32_t l = 0; l < block->line_count; ++l) {
                DocLine* line = block->lines[l];
                for (uint32_t c = 0; line && c < line->char_count; ++c) {
                    DocChar* ch = line->chars[c];
                    // Characters whose box is all zero are passed over and keep their colour.
                    if (ch && color_snap_box_set(ch->box) && snap_ref(ch->text_color, 3, palette)) return 1;
                }
            }
            return 0;
        case kDocBlockTable:
            for (uint32_t i = 0; i < block->cell_count; ++i) {
                DocCell* cell = block->cells[i];
                if (!cell) continue;
                for (uint32_t r = 0; r < cell->cell_line_count; ++r)
                    if (cell->cell_lines[r] && snap_ref(cell->cell_lines[r]->color, 2, palette)) return 1;
                for (uint32_t n = 0; n < cell->node_count; ++n) {
                    DocNode* node = cell->nodes[n];
                    if (!node) continue;
                    if (snap_ref(node->background_color, 131, palette)) return 1;
                    // The recursion reaches tables nested in the cell's nodes.
                    for (uint32_t b = 0; b < node->block_count; ++b)
                        if (snap_block_colors(node->blocks[b], palette)) return 1;
                }
            }
            return 0;
        case 4:
        case 5:
            return snap_ref(block->text_color, 2, palette);
        default:
            return 0;
    }
}

int snap_node_colors(DocNode* node, ColorPalette* palette) {
    if (!node) return 0;
    for (uint32_t b = 0; b < node->block_count; ++b)
        if (snap_block_colors(node->blocks[b], palette)) return 1;
    return snap_ref(node->background_color, 131, palette);
}
