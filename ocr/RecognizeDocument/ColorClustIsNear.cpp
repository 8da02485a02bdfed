/*
 * Settles the colours of a whole document: it measures them from the image, unifies similar ones
 * target by target, then fits them to the palette. assign_document_colors runs the stages in order
 * and stops at the first nonzero result. In the middle, unify_document_colors combines grouping by
 * color_distance with the clusterer, going from table lines over characters to backgrounds and at
 * last to all colours together. The passes hand on their results through the tree's references and
 * the palette, so their order affects the outcome.
 */
#include "ocr/RecognizeDocument/ColorClustIsNear.h"

#include <cstring>

#include "ocr/RecognizeDocument/ColorChange.h"
#include "ocr/RecognizeDocument/ColorClust.h"
#include "ocr/RecognizeDocument/ColorClustReservedColor.h"
#include "ocr/RecognizeDocument/ColorCorner.h"
#include "ocr/RecognizeDocument/ColorDistance.h"
#include "ocr/RecognizeDocument/ColorReconstruction.h"
#include "ocr/RecognizeDocument/ColorSnap.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/GetColor.h"
#include "ocr/RecognizeDocument/MakeGroup.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"
#include "platform/base/Bitmap.h"

namespace color_is_near_impl {

bool box_set(const OcrBox& b) { return b.x1 || b.y1 || b.x2 || b.y2; }

ColorHcl hcl(const ColorSample& s) {
    return ColorHcl{static_cast<uint8_t>(s.red), static_cast<uint8_t>(s.green), static_cast<uint8_t>(s.blue), s.hue,
                    s.chroma, s.luma};
}
bool pure(const ColorSample& s, int v) { return s.red == v && s.green == v && s.blue == v; }

int used_count(const ColorSample* s, int capacity) {
    int n = 0;
    while (n < capacity && s[n].total) ++n;
    return n;
}

}  // namespace color_is_near_impl

// Adds to *count, which the caller has to set first. The total serves as the sample capacity: a
// pass cannot find more distinct colours than there are references, so the table has room for
// them. Null line slots are counted too, which merely makes it larger.
void count_color_refs(const DocNode* node, int* count) {
    if (!node) return;
    ++*count;
    for (uint32_t b = 0; b < node->block_count; ++b) {
        const DocBlock* block = node->blocks[b];
        if (!block) continue;
        if (block->kind == kDocBlockText) {
            for (uint32_t l = 0; l < block->line_count; ++l)
                for (uint32_t c = 0; block->lines[l] && c < block->lines[l]->char_count; ++c)
                    if (block->lines[l]->chars[c] && color_is_near_impl::box_set(block->lines[l]->chars[c]->box))
                        ++*count;
        } else if (block->kind == kDocBlockTable) {
            for (uint32_t i = 0; i < block->cell_count; ++i) {
                const DocCell* cell = block->cells[i];
                if (!cell) continue;
                *count += static_cast<int>(cell->cell_line_count);
                for (uint32_t n = 0; n < cell->node_count; ++n) count_color_refs(cell->nodes[n], count);
            }
        } else if (block->kind == 4 || block->kind == 5) {
            ++*count;
        }
    }
}

// Widens the range it is given, nested tables included. The caller starts with 0x7FFFFFFF and 0,
// so a block without lines leaves smallest above largest and the loop over the numbers does not
// run.
void table_line_id_range(const DocBlock* block, int* smallest, int* largest) {
    if (!block || block->kind != kDocBlockTable) return;
    for (uint32_t i = 0; i < block->cell_count; ++i) {
        const DocCell* cell = block->cells[i];
        if (!cell) continue;
        for (uint32_t r = 0; r < cell->cell_line_count; ++r) {
            const DocRuledLine* l = cell->cell_lines[r];
            if (!l) continue;
            if (l->number < *smallest) *smallest = l->number;
            if (l->number > *largest) *largest = l->number;
        }
        for (uint32_t n = 0; n < cell->node_count; ++n)
            for (uint32_t k = 0; cell->nodes[n] && k < cell->nodes[n]->block_count; ++k)
                table_line_id_range(cell->nodes[n]->blocks[k], smallest, largest);
    }
}

int group_near_colors(const ColorSample* collected, ColorSample* merged, int target, int n) {
    using namespace color_is_near_impl;
    if (n <= 0) return 0;
    // The matrix holds one bit per pair, highest bit first: with n = 10 a row takes 2 bytes, and
    // column 9 is bit 0x40 of byte 1.
    const int bytes = (n + 7) / 8;
    auto* matrix = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(n) * bytes, 1));
    auto* rows = static_cast<uint8_t**>(OCR_CALLOC(static_cast<size_t>(n), sizeof(uint8_t*)));
    if (!matrix || !rows) {
        OCR_FREE(matrix);
        OCR_FREE(rows);
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        rows[i] = matrix + static_cast<size_t>(i) * bytes;
        // A sample is near itself, so a colour without neighbours still has a bit in its row.
        rows[i][i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
    }
    int fixed_class = target;
    if (target == 8) fixed_class = 132;
    else if (target == 9) fixed_class = 5;
    else if (target == 10) fixed_class = 133;
    for (int i = 0; i < n; ++i) {
        const ColorSample& a = collected[i];
        for (int j = i + 1; j < n; ++j) {
            const ColorSample& b = collected[j];
            int ka = fixed_class, kb = fixed_class, mode = fixed_class;
            // Target 255 mixes kinds of use, so a sample's class comes from its dominant use, and
            // the mode changes when either colour is pure black or white. The other targets use
            // one fixed value for both classes and the mode.
            if (target == 255) {
                ka = dominant_use_kind(a.char_uses, a.line_uses, a.background_uses);
                kb = dominant_use_kind(b.char_uses, b.line_uses, b.background_uses);
                mode = pure(a, 255) || pure(a, 0) || pure(b, 255) || pure(b, 0) ? 131 : 7;
            }
            if (color_distance(hcl(a), ka, hcl(b), kb, mode, nullptr)) {
                // A pair is compared once, with i < j, so both mirrored bits are set to keep the
                // matrix symmetric.
                rows[i][j >> 3] |= static_cast<uint8_t>(0x80 >> (j & 7));
                rows[j][i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
            }
        }
    }
    ItemGroup* groups = nullptr;
    int count = 0;
    const int rc = make_group(rows, n, &groups, &count);
    // The row pointers lead into matrix, so both blocks have to live until make_group has
    // returned.
    OCR_FREE(rows);
    OCR_FREE(matrix);
    if (rc) return 1;
    for (int g = 0; g < count; ++g) {
        const ItemGroup& grp = groups[g];
        double w = 0, r = 0, gr = 0, b = 0;
        for (int m = 0; m < grp.count; ++m) {
            // The sums read collected while the results go to merged, so a colour written for one
            // group cannot slip into the sums of another.
            const ColorSample& s = collected[grp.items[m]];
            w += s.weight, r += static_cast<double>(s.weight) * s.red, gr += static_cast<double>(s.weight) * s.green,
                b += static_cast<double>(s.weight) * s.blue;
        }
        // With no area there is no mean to form: the group keeps its colours and links, and a
        // division by zero is avoided.
        if (w == 0) continue;
        for (int m = 0; m < grp.count; ++m) {
            ColorSample& s = merged[grp.items[m]];
            // The mean is truncated, not rounded: reds 100 and 103 with weights 3 and 1 give 403 /
            // 4 = 100.75, stored as 100.
            s.red = static_cast<int32_t>(r / w), s.green = static_cast<int32_t>(gr / w),
            s.blue = static_cast<int32_t>(b / w);
            s.link = grp.items[0];
        }
    }
    free_groups(groups, count);
    return 0;
}

int unify_near_colors(DocNode* node, int capacity, int target, int pass_value, int start_block,
                      ColorPalette* palette) {
    if (capacity < 2) return 0;
    auto* collected = static_cast<ColorSample*>(OCR_CALLOC(static_cast<size_t>(capacity), sizeof(ColorSample)));
    if (!collected) return 1;
    collect_color_samples(node, capacity, collected, target, pass_value, false, start_block);
    const int n = color_is_near_impl::used_count(collected, capacity);
    int rc = 0;
    if (n >= 2) {
        for (int i = 0; i < n; ++i) {
            collected[i].index = i, collected[i].link = i;
            rgb_to_luma_chroma(collected[i].red / 255.0f, collected[i].green / 255.0f, collected[i].blue / 255.0f,
                               &collected[i].hue, &collected[i].chroma, &collected[i].luma);
        }
        // Holds the new colours under the same indices as the old ones in collected;
        // recolor_area_by_samples gets both arrays, so their order must not change in between.
        auto* merged = static_cast<ColorSample*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(ColorSample)));
        if (!merged) {
            rc = 1;
        } else {
            // Starting from a copy lets samples that no group changes keep their colours.
            std::memcpy(merged, collected, static_cast<size_t>(n) * sizeof(ColorSample));
            rc = group_near_colors(collected, merged, target, n);
            if (!rc) rc = recolor_area_by_samples(node, target, pass_value, start_block, merged, n, collected, palette);
            OCR_FREE(merged);
        }
    }
    OCR_FREE(collected);
    return rc;
}

int cluster_table_line_colors(DocNode* node, int block_index, int capacity, ColorPalette* palette) {
    if (!node || block_index < 0 || static_cast<uint32_t>(block_index) >= node->block_count) return 0;
    // Borders and inner lines are clustered apart, so their samples never share a cluster here. A
    // block that is not a table has no ruled lines to collect, so both calls return 0 for it
    // before its kind is checked below.
    if (int rc = cluster_target_colors(node, capacity, 8, 0, block_index, palette)) return rc;
    if (int rc = cluster_target_colors(node, capacity, 9, 0, block_index, palette)) return rc;
    const DocBlock* block = node->blocks[block_index];
    if (!block || block->kind != kDocBlockTable) return 0;
    for (uint32_t i = 0; i < block->cell_count; ++i) {
        const DocCell* cell = block->cells[i];
        for (uint32_t n = 0; cell && n < cell->node_count; ++n) {
            // Nested tables need passes of their own, because collection for targets 8 and 9 stays
            // out of the cells' nodes.
            DocNode* inner = cell->nodes[n];
            for (uint32_t k = 0; inner && k < inner->block_count; ++k)
                if (inner->blocks[k] && inner->blocks[k]->kind == kDocBlockTable)
                    if (int rc = cluster_table_line_colors(inner, static_cast<int>(k), capacity, palette)) return rc;
        }
    }
    return 0;
}

int unify_document_colors(DocNode* root, int capacity, ColorPalette* palette) {
    for (uint32_t b = 0; b < root->block_count; ++b) {
        int lo = 0x7FFFFFFF, hi = 0;
        table_line_id_range(root->blocks[b], &lo, &hi);
        // Line numbers are taken one at a time: a block with numbers 3 to 5 gets three passes, and
        // a number in between that no line carries yields no samples and changes nothing.
        for (int v = lo; v <= hi; ++v)
            if (int rc = unify_near_colors(root, capacity, 4, v, static_cast<int>(b), palette)) return rc;
    }
    // (The clustering's debug files of the working directory are left alone.)
    for (uint32_t b = 0; b < root->block_count; ++b)
        if (int rc = cluster_table_line_colors(root, static_cast<int>(b), capacity, palette)) return rc;
    // From here on a pass covers the whole tree. Characters and backgrounds are first grouped by
    // nearness and then clustered, and a pass collects the colours that the earlier ones left in
    // the references. A failure returns at once, with the changes of the earlier passes still in
    // place.
    if (int rc = cluster_target_colors(root, capacity, 2, 0, -1, palette)) return rc;
    if (int rc = unify_near_colors(root, capacity, 10, 0, -1, palette)) return rc;
    if (int rc = cluster_target_colors(root, capacity, 3, 0, -1, palette)) return rc;
    if (int rc = unify_near_colors(root, capacity, 14, 0, -1, palette)) return rc;
    if (int rc = cluster_target_colors(root, capacity, 1, 0, -1, palette)) return rc;
    if (int rc = snap_node_colors(root, palette)) return rc;
    return cluster_target_colors(root, capacity, 255, 0, -1, palette);
}

int assign_document_colors(const void* dib, const OcrBitImage* first, const OcrBitImage* second,
                           const DocumentOptions* options, DocChar* const* char_colors, const int32_t* list_flag,
                           void* work, DocNode* root, ColorPalette* palette, CellFrameColors** frames) {
    // Cleared before the checks, so an early return leaves the caller with a null pointer.
    if (frames) *frames = nullptr;
    if (!dib || !root || !palette) return kAssignColorsBadArguments;
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(dib);
    // A 1-bit image gets the default colours and returns before the remaining arguments are
    // checked, so first and second may be null for it.
    if (h->biBitCount == 1) return set_default_colors(root, palette) ? 1 : 0;
    int capacity = 0;
    count_color_refs(root, &capacity);
    // With char_colors a work pointer is required; without it both list_flag and work have to be
    // null.
    if (char_colors ? !work : (list_flag || work)) return kAssignColorsBadArguments;
    if (!first || !second) return kAssignColorsBadArguments;
    const uint32_t flags = options ? options->flags : 0;
    const BitPlane a = bit_plane_of(first), b = bit_plane_of(second);
    // The whole value is compared, so flags of 4 pick the masked variant, but 5 or 6 do not.
    int rc = flags == 4 ? measure_page_background_masked(dib, b, a, root, palette)
                        : measure_page_background(dib, a, root, palette);
    if (rc) return rc;
    if ((rc = measure_area_colors(dib, a, b, root, palette, char_colors ? 1 : 0))) return rc;
    if ((rc = reconstruct_document_colours(dib, root, 0, palette))) return rc;
    if ((rc = unify_document_colors(root, capacity, palette))) return rc;
    if ((rc = snap_node_colors(root, palette))) return rc;
    // Counted after unification, since recolouring changes which palette clusters are in use.
    int used = 0;
    for (uint32_t k = 0; k < palette->clusterCount; ++k)
        if (palette->clusters[k] && color_cluster_has_self(palette->clusters[k])) ++used;
    if ((rc = map_to_reserved_colors(root, used, 3, flags, palette))) return rc;
    if ((rc = fit_colors_to_palette(root, flags, palette, options ? options->color_limit : 0))) return rc;
    if ((rc = apply_node_colors(root, palette))) return rc;
    if (!frames) return 0;
    return assign_cell_frame_colors(root, palette, frames);
}
