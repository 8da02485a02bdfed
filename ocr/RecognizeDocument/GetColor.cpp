/*
 * Averages the pixels of a colour page under 1-bit masks and enters the results into a palette.
 * Boxes arrive in page pixels, while masks may be finer by a whole factor, so the factor is worked
 * out first and every mask position is divided by it to find its page pixel. Background measuring
 * marks all that is not background in a zeroed scratch mask and then averages the unmarked pixels;
 * ink measuring uses the page images directly as masks. The recursive walk over tables repeats
 * this for the nodes inside cells. Box colours by kind bypass the palette and refine ink by a fit.
 */
#include "ocr/RecognizeDocument/GetColor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ocr/RecognizeDocument/ColorReconstruction.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"
#include "platform/base/Bitmap.h"

namespace get_color_impl {

const plat::BITMAPINFOHEADER* hdr(const void* dib) { return static_cast<const plat::BITMAPINFOHEADER*>(dib); }

// Reads pixels of one page without a call per pixel's header work.
struct PixelReader {
    // Both pointers lead into the caller's DIB, which must stay in place as long as the reader is
    // used.
    const uint8_t* bits = nullptr;
    const uint8_t* palette = nullptr;
    int64_t stride = 0;
    int depth = 0, width = 0, height = 0;
    explicit PixelReader(const void* dib) {
        const auto* h = hdr(dib);
        depth = h->biBitCount;
        width = h->biWidth;
        height = std::abs(h->biHeight);
        // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
        // words, so 32 bytes.
        stride = (static_cast<int64_t>(width) * depth + 31) / 32 * 4;
        int colours = 0;
        // A zero biClrUsed means a full table, 256 entries at 8 bits. Above 8 bits no table is
        // counted and the pixels start right behind the header.
        if (depth <= 8) colours = h->biClrUsed ? static_cast<int>(h->biClrUsed) : 1 << depth;
        palette = static_cast<const uint8_t*>(dib) + h->biSize;
        bits = palette + 4 * colours;
    }
    uint32_t operator()(int x, int y) const {
        // Positions off the page read as white, so a mask that reaches slightly past the page
        // needs no extra test in the loops.
        if (x < 0 || y < 0 || x >= width || y >= height || stride <= 0) return 0xFFFFFF;
        const uint8_t* row = bits + y * stride;
        int index;
        switch (depth) {
            case 24: {
                const uint8_t* p = row + 3 * x;
                return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            }
            case 8: index = row[x]; break;
            // The even column sits in the high half of the byte: x = 5 reads the low half of
            // row[2].
            case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
            case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
            default: return 0xFFFFFF;
        }
        const uint8_t* e = palette + 4 * index;
        return static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[0];
    }
};

// Mask pixels per page pixel in one direction. A page of 100 rows with a plane of 298 to 300 rows
// gives 297 / 99 up to 299 / 99, all 3, so a plane a little short of the exact multiple keeps its
// factor. A plane smaller than the page gives 1.
int scale_of(const BitPlane& plane, const void* dib) {
    const int ch = std::abs(hdr(dib)->biHeight);
    if (ch <= 1 || plane.height <= 1) return 1;
    return std::max(1, (plane.height - 1) / (ch - 1));
}

// Neither this nor set_bit checks its position; callers clip to the plane first.
inline bool bit(const BitPlane& p, int x, int y) {
    return (p.bits[static_cast<size_t>(y) * p.row_bytes + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}
inline void set_bit(BitPlane& p, int x, int y) {
    p.bits[static_cast<size_t>(y) * p.row_bytes + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

// A box of four zeros stands for no box.
bool box_set(const OcrBox& b) { return b.x1 || b.y1 || b.x2 || b.y2; }
// Corners are inclusive, so a distance of 2 each way means at most 3 x 3 pixels.
bool small_box(int x1, int y1, int x2, int y2) { return std::abs(x2 - x1) <= 2 && std::abs(y2 - y1) <= 2; }
uint32_t pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

// The ref receives its colour and valid flag before the palette is asked, so they are set even
// when the palette refuses. The cast hands the ref over as a slot, which ties the layout of
// ColorRef to that of ColorSlot.
bool enter(ColorRef& ref, uint8_t r, uint8_t g, uint8_t b, int valid, ColorPalette* palette) {
    ref.valid = valid;
    ref.measured.red = r, ref.measured.green = g, ref.measured.blue = b;
    return color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&ref), r, g, b) != 0;
}

// Marks a colour-page box in the mask (times s), clipped.
void mark_box(BitPlane& m, int s, int x1, int y1, int x2, int y2) {
    const int w = m.row_bytes * 8;
    x1 = std::max(0, x1 * s), y1 = std::max(0, y1 * s);
    // The far edge takes in the whole last page pixel: columns 2 to 4 at s = 3 mark mask columns 6
    // to 14.
    x2 = std::min(w - 1, x2 * s + s - 1), y2 = std::min(m.height - 1, y2 * s + s - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) set_bit(m, x, y);
}

// A zeroed scratch mask with the geometry of another plane, freed on every way out of the scope.
// Copying is deleted because two owners would free the same bits. Allocation can fail, so users
// test plane.bits before marking.
struct OwnedPlane {
    BitPlane plane{};
    explicit OwnedPlane(const BitPlane& like) {
        plane.row_bytes = like.row_bytes;
        plane.height = like.height;
        plane.bits = static_cast<uint8_t*>(
            OCR_CALLOC(static_cast<size_t>(std::max(1, like.row_bytes)) * std::max(1, like.height), 1));
    }
    ~OwnedPlane() { OCR_FREE(plane.bits); }
    OwnedPlane(const OwnedPlane&) = delete;
    OwnedPlane& operator=(const OwnedPlane&) = delete;
};

// Measure a box on an image in an ink or background mode into the ref, with
// the small-box and failure colour `fallback` (0 black, 255 white).
int measure_into(const BitPlane& image, const void* dib, const OcrBox& b, ColorRef& ref, int mode, uint8_t fallback,
                 ColorPalette* palette, bool small_fail_skips) {
    if (small_box(b.x1, b.y1, b.x2, b.y2) && !enter(ref, fallback, fallback, fallback, 0, palette))
        return small_fail_skips ? 0 : 1;
    uint8_t r, g, bl;
    int failed = 0;
    average_box_color(image, dib, b.x1, b.y1, b.x2, b.y2, mode, &r, &g, &bl, &failed);
    // A failed average still enters the fallback colour, with valid 0. Callers that want to try
    // another way therefore look at the valid flag, not at the return value.
    const bool ok = failed ? enter(ref, fallback, fallback, fallback, 0, palette) : enter(ref, r, g, bl, 1, palette);
    return ok ? 0 : 1;
}

}  // namespace get_color_impl

// The plane borrows the record's pixels and must not be freed or marked. Row bytes come from the
// high half of their word, rows from the low half as a signed 16-bit number.
BitPlane bit_plane_of(const OcrBitImage* image) {
    return BitPlane{const_cast<uint8_t*>(image->pixels), static_cast<int>(image->resolution_rowbytes >> 16),
                    static_cast<int16_t>(image->rows & 0xFFFF)};
}

// Sets up a reader for each call; loops over many pixels should hold one PixelReader instead.
uint32_t dib_pixel_rgb(const void* dib, int x, int y) { return get_color_impl::PixelReader(dib)(x, y); }

// One pass fills three tallies: every sampled pixel, those of the wanted kind, and those of the
// kind with a neighbour of the same kind. The best tally with enough pixels is chosen at the end.
void average_box_color(const BitPlane& mask, const void* dib, int x1, int y1, int x2, int y2, int mode,
                       uint8_t* red, uint8_t* green, uint8_t* blue, int* failed) {
    using namespace get_color_impl;
    const PixelReader px(dib);
    const int s = scale_of(mask, dib);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 *= s, y1 *= s, x2 *= s, y2 *= s;
    const int mw = mask.row_bytes * 8;
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    // Clipping keeps the unchecked bit reads inside the mask. A box wholly outside leaves the
    // loops empty, which ends as failed.
    x2 = std::min(x2, mw - 1), y2 = std::min(y2, mask.height - 1);
    // In modes 0 and 2 ink is false, so the comparison below picks the pixels whose mask bit is 0.
    const bool ink = mode == 1 || mode == 3;
    const int step = mode == 2 ? 3 : 1;
    uint64_t all[4] = {}, kind[4] = {}, inner[4] = {};  // r, g, b, count
    for (int y = y1; y <= y2; y += step) {
        for (int x = x1; x <= x2; x += step) {
            // At s = 3 mask columns 6 to 8 all read page column 2, so a page pixel weighs as much
            // as the number of its mask pixels that match.
            const uint32_t c = px(x / s, y / s);
            const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            all[0] += r, all[1] += g, all[2] += b, ++all[3];
            const bool k = bit(mask, x, y) == ink;
            if (!k) continue;
            kind[0] += r, kind[1] += g, kind[2] += b, ++kind[3];
            // Skipping the box's rim keeps the four neighbour reads below inside the clipped box,
            // and so inside the mask.
            if (x == x1 || x == x2 || y == y1 || y == y2) continue;
            if ((bit(mask, x - 1, y) == ink) || (bit(mask, x + 1, y) == ink) || (bit(mask, x, y - 1) == ink) ||
                (bit(mask, x, y + 1) == ink))
                inner[0] += r, inner[1] += g, inner[2] += b, ++inner[3];
        }
    }
    // The neighboured pixels count only when there are at least as many as the longer side: a box
    // of 30 x 12 mask pixels needs 30 of them, and with 29 all pixels of the kind are used.
    const uint64_t need = static_cast<uint64_t>(std::max(x2 - x1 + 1, y2 - y1 + 1));
    const uint64_t* use = inner[3] >= need && inner[3] ? inner : kind[3] ? kind : all;
    *failed = use[3] == 0;
    // Since the last choice holds every sampled pixel, a zero count means that none was sampled;
    // returning here avoids dividing by it.
    if (*failed) {
        *red = *green = *blue = 0;
        return;
    }
    *red = static_cast<uint8_t>(use[0] / use[3]);
    *green = static_cast<uint8_t>(use[1] / use[3]);
    *blue = static_cast<uint8_t>(use[2] / use[3]);
}

int measure_box_color(const BitPlane& image, const void* dib, uint32_t corner1, uint32_t corner2, ColorRef* ref,
                      int mode, ColorPalette* palette) {
    const OcrBox b{static_cast<uint16_t>(corner1), static_cast<uint16_t>(corner1 >> 16), static_cast<uint16_t>(corner2),
                   static_cast<uint16_t>(corner2 >> 16)};
    // Mode 0 falls back to white, every other mode to black. Here a refusal by the palette is
    // reported as 1, even for a small box.
    return get_color_impl::measure_into(image, dib, b, *ref, mode, mode == 0 ? 255 : 0, palette, false);
}

// Set bits in the mask mean "not background". Marks are only ever added, so the mask has to arrive
// zeroed, and a mask used for one node cannot serve the next.
int measure_area_background(const void* dib, const BitPlane& image, BitPlane& mask, DocNode* node,
                            ColorPalette* palette) {
    using namespace get_color_impl;
    const int s = scale_of(image, dib);
    const OcrBox nb = node->box;
    for (uint32_t k = 0; k < node->block_count; ++k) {
        const DocBlock* block = node->blocks[k];
        if (!block) continue;
        // Tables and figures are left out whole, but text only character by character, so the
        // paper between characters and lines still counts as background.
        if (block->kind == kDocBlockTable || block->kind == kDocBlockFigure)
            mark_box(mask, s, block->box.x1, block->box.y1, block->box.x2, block->box.y2);
        if (block->kind != kDocBlockText) continue;
        for (uint32_t l = 0; l < block->line_count; ++l) {
            const DocLine* line = block->lines[l];
            for (uint32_t c = 0; line && c < line->char_count; ++c) {
                const DocChar* ch = line->chars[c];
                if (!ch || !box_set(ch->box)) continue;
                // Widened by one mask pixel on each side still inside the node.
                const int x1 = ch->box.x1 * s - (ch->box.x1 * s - 1 >= nb.x1 * s ? 1 : 0);
                const int y1 = ch->box.y1 * s - (ch->box.y1 * s - 1 >= nb.y1 * s ? 1 : 0);
                // A character ending at column 10 with s = 2 ends at mask column 21, widened to 22
                // if the node's last mask column is 22 or more.
                const int x2 = ch->box.x2 * s + s - 1 + (ch->box.x2 * s + s <= nb.x2 * s + s - 1 ? 1 : 0);
                const int y2 = ch->box.y2 * s + s - 1 + (ch->box.y2 * s + s <= nb.y2 * s + s - 1 ? 1 : 0);
                // The corners are mask pixels already, hence the factor 1.
                mark_box(mask, 1, x1, y1, x2, y2);
            }
        }
    }
    // The count is the signed low half of its field; a negative one runs no round.
    for (int e = 0; node->exclusions && e < static_cast<int16_t>(node->exclusion_count & 0xFFFF); ++e) {
        const OcrBox& x = node->exclusions[e];
        mark_box(mask, s, x.x1, x.y1, x.x2, x.y2);
    }
    // The surroundings of the ink: s mask pixels each way (3 x 3 at s = 1).
    const int w = std::min(image.row_bytes, mask.row_bytes) * 8;
    const int bx1 = nb.x1 * s, by1 = nb.y1 * s;
    // The image is read and the mask written at the same positions, so the limits come from the
    // smaller of the two planes.
    const int bx2 = std::min(w - 1, nb.x2 * s + s - 1), by2 = std::min(std::min(image.height, mask.height) - 1,
                                                                       nb.y2 * s + s - 1);
    for (int y = by1; y <= by2; ++y) {
        const uint8_t* row = image.bits + static_cast<size_t>(y) * image.row_bytes;
        for (int x = bx1; x <= bx2; ++x) {
            // Ink is looked up in the image and marked in the mask. With one plane for both, fresh
            // marks would be taken for ink and spread across the node.
            if (!(row[x >> 3] & (0x80 >> (x & 7)))) continue;
            for (int yy = std::max(by1, y - s); yy <= std::min(by2, y + s); ++yy)
                for (int xx = std::max(bx1, x - s); xx <= std::min(bx2, x + s); ++xx) set_bit(mask, xx, yy);
        }
    }
    // If everything is marked, the average falls back to all pixels of the box and still counts as
    // measured.
    measure_into(mask, dib, nb, node->background_color, 0, 255, palette, true);
    return 0;
}

int measure_page_background(const void* dib, const BitPlane& image, DocNode* root, ColorPalette* palette) {
    using namespace get_color_impl;
    OwnedPlane mask(image);
    if (!mask.plane.bits) return 1;
    const int s = scale_of(image, dib);
    for (uint32_t k = 0; k < root->block_count; ++k) {
        const DocBlock* b = root->blocks[k];
        // Line blocks of kinds 4 and 5 are not marked, so their pixels take part in the page
        // average.
        if (b && b->kind <= kDocBlockFigure) mark_box(mask.plane, s, b->box.x1, b->box.y1, b->box.x2, b->box.y2);
    }
    for (int e = 0; root->exclusions && e < static_cast<int16_t>(root->exclusion_count & 0xFFFF); ++e) {
        const OcrBox& x = root->exclusions[e];
        mark_box(mask.plane, s, x.x1, x.y1, x.x2, x.y2);
    }
    // Mode 2 samples one mask pixel in nine, which keeps a whole page affordable; the failure
    // colour here is black.
    measure_into(mask.plane, dib, root->box, root->background_color, 2, 0, palette, true);
    if (!root->background_color.valid) measure_into(image, dib, root->box, root->background_color, 2, 0, palette, true);
    return 0;
}

int measure_page_background_masked(const void* dib, const BitPlane& image, const BitPlane& mask_image,
                                   DocNode* root, ColorPalette* palette) {
    // The scratch mask follows mask_image, not image, because the area measuring below reads its
    // ink from mask_image.
    get_color_impl::OwnedPlane mask(mask_image);
    if (!mask.plane.bits) return 1;
    measure_area_background(dib, mask_image, mask.plane, root, palette);
    if (!root->background_color.valid) {
        const OcrBox& b = root->box;
        measure_box_color(image, dib, get_color_impl::pack(b.x1, b.y1), get_color_impl::pack(b.x2, b.y2),
                          &root->background_color, 0, palette);
    }
    return 0;
}

// Walks text, tables and line blocks, calling itself for the nodes inside cells. A return of 1
// stops at once and leaves the colours measured so far in place.
int measure_area_colors(const void* dib, const BitPlane& first, const BitPlane& second, DocNode* node,
                        ColorPalette* palette, int given) {
    using namespace get_color_impl;
    for (uint32_t k = 0; k < node->block_count; ++k) {
        DocBlock* block = node->blocks[k];
        if (!block) continue;
        if (block->kind == kDocBlockText) {
            for (uint32_t l = 0; l < block->line_count; ++l) {
                DocLine* line = block->lines[l];
                for (uint32_t c = 0; line && c < line->char_count; ++c) {
                    DocChar* ch = line->chars[c];
                    if (!ch) continue;
                    // Given colours are not measured again; they are only entered into the palette
                    // and flagged valid.
                    if (given) {
                        const ColorEntry& m = ch->text_color.measured;
                        if (!enter(ch->text_color, m.red, m.green, m.blue, 1, palette)) return 1;
                    } else if (box_set(ch->box)) {
                        measure_into(second, dib, ch->box, ch->text_color, 1, 0, palette, true);
                    }
                }
            }
        } else if (block->kind == kDocBlockTable) {
            for (uint32_t i = 0; i < block->cell_count; ++i) {
                DocCell* cell = block->cells[i];
                if (!cell) continue;
                for (uint32_t r = 0; r < cell->cell_line_count; ++r)
                    if (cell->cell_lines[r])
                        measure_into(first, dib, cell->cell_lines[r]->box, cell->cell_lines[r]->color, 1, 0, palette,
                                     true);
                for (uint32_t n = 0; n < cell->node_count; ++n) {
                    DocNode* inner = cell->nodes[n];
                    if (!inner) continue;
                    // Each node gets a fresh mask, as marks of its neighbour would hide its
                    // background. It lives until the recursive call below returns, so every
                    // nesting level holds one more plane.
                    OwnedPlane mask(first);
                    if (!mask.plane.bits) return 1;
                    measure_area_background(dib, first, mask.plane, inner, palette);
                    if (!inner->background_color.valid)
                        measure_into(second, dib, inner->box, inner->background_color, 0, 255, palette, true);
                    if (measure_area_colors(dib, first, second, inner, palette, given)) return 1;
                }
            }
        } else if (block->kind == 4 || block->kind == 5) {
            // Mode 3 averages ink just as mode 1 does.
            measure_into(first, dib, block->box, block->text_color, 3, 0, palette, true);
        }
    }
    return 0;
}

namespace get_color_impl {

// Writes out only on success, in the order blue, green, red; 8 means nothing was sampled.
int box_color(const BitPlane& mask, const void* dib, int x1, int y1, int x2, int y2, uint8_t out[3], int mode) {
    uint8_t r, g, b;
    int failed = 0;
    average_box_color(mask, dib, x1, y1, x2, y2, mode, &r, &g, &b, &failed);
    if (failed) return 8;
    out[0] = b, out[1] = g, out[2] = r;
    return 0;
}

// Refines the averaged ink of out[] by the reconstruction fit of the box.
int add_color_limit(const void* dib, int x1, int y1, int x2, int y2, int kind, uint8_t out[3]) {
    // A fortieth of an inch in page pixels: 300 dpi gives 7.
    const int margin = reconstruction_dpi(dib) / 40;
    const bool text = kind == 3 || kind == 11;
    uint8_t* crop = nullptr;
    float* map = nullptr;
    uint32_t used[2];
    // The box widened by the margin, clipped to the page, for both kinds.
    const auto* h = hdr(dib);
    x1 = std::max(0, x1 - margin), y1 = std::max(0, y1 - margin);
    x2 = std::min(h->biWidth - 1, x2 + margin), y2 = std::min(std::abs(h->biHeight) - 1, y2 + margin);
    const int rc = coverage_map_for_box(dib, pack(x1, y1), pack(x2, y2), text ? 1 : 0, &crop, &map, 0, used);
    // Status 8 is no error here: the averaged ink stays in out unrefined.
    if (rc == 8) return 0;
    if (rc) return rc;
    // The far corner relative to the near one: used corners (100, 50) and (140, 80) give (40, 30).
    const uint32_t end = pack((used[1] & 0xFFFF) - (used[0] & 0xFFFF), (used[1] >> 16) - (used[0] >> 16));
    // The fit works in red, green, blue order, so out is turned round here and back afterwards. It
    // starts from the averaged ink and white paper; the fitted paper colour is dropped.
    uint8_t ink[3] = {out[2], out[1], out[0]}, bg[3] = {255, 255, 255};
    for (int c = 0; c < 3; ++c) fit_channel_colours(crop, map, 0, end, &ink[c], &bg[c], c);
    out[2] = ink[0], out[1] = ink[1], out[0] = ink[2];
    OCR_FREE(crop);
    OCR_FREE(map);
    return 0;
}

}  // namespace get_color_impl

int box_color_by_kind(const void* dib, const BitPlane& first, const BitPlane& second, const BitPlane& mask,
                      uint32_t corner1, uint32_t corner2, int kind, uint8_t out[3]) {
    using namespace get_color_impl;
    int x1 = corner1 & 0xFFFF, y1 = corner1 >> 16, x2 = corner2 & 0xFFFF, y2 = corner2 >> 16;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Tested after the corners are sorted; out is left untouched.
    if ((corner1 == 0 && corner2 == 0) || small_box(x1, y1, x2, y2)) return 8;
    // Background kinds return their plain average, since the fit refines ink only.
    if (kind == 0 || kind == 1) return box_color(mask, dib, x1, y1, x2, y2, out, 0);
    const BitPlane* plane;
    int mode = 1;
    if (kind == 2) plane = &first;
    else if (kind == 3 || kind == 11) plane = &second;
    else if (kind == 12) plane = &first, mode = 3;
    else return 8;
    const int rc = box_color(*plane, dib, x1, y1, x2, y2, out, mode);
    if (rc) return rc;
    // The average is already in out at this point, so an error of the refinement leaves the
    // unrefined colour there.
    return add_color_limit(dib, x1, y1, x2, y2, kind, out);
}
