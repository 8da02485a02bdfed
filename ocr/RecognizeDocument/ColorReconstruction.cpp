/*
 * Estimates the true ink colour of characters, ruled lines and some whole blocks of a 24-bit page
 * image. An area is cut out of the page and binarized, the set bits become a per-pixel ink
 * coverage from 0 to 1, and the smoothed coverage is fitted against the pixel values by least
 * squares, one channel at a time. The result goes into the item and is linked into the palette.
 * The crop and its map are made together, share one coordinate system and are freed after use.
 * Result 0 is success and 8 means nothing to measure, which the block level does not treat as an
 * error.
 */
#include "ocr/RecognizeDocument/ColorReconstruction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imaging/binarizer/Binarizer.h"
#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"
#include "platform/base/Bitmap.h"

namespace color_reconstruction_impl {

using NdgSpNibFn = int (*)(BinHeader, BinBits, int, float, float, float, int, int, float, float, float, uint8_t**,
                           int*, int*, int*, int, int, int, int);
using FreeBinFn = void (*)(uint8_t*);

// The engine's code when a binarizer entry is not bound.
constexpr int kNoBinarizer = 0x20010;

// The smoothing kernel u u^T, u = (0.059233309, 0.098560097, 0.684413189, ...).
constexpr double kU[5] = {0.059233309, 0.098560097, 0.684413189, 0.098560097, 0.059233309};

// Both corners are inside the box, so a width is x2 - x1 + 1.
struct Box {
    int x1, y1, x2, y2;
};
Box unpack(uint32_t c1, uint32_t c2) {
    return Box{static_cast<int>(c1 & 0xFFFF), static_cast<int>(c1 >> 16), static_cast<int>(c2 & 0xFFFF),
               static_cast<int>(c2 >> 16)};
}
// The x goes in the low 16 bits and y in the high 16, so pack(300, 20) is 0x0014012C. Coordinates
// must lie in 0 to 65535; -1 would come back as 65535, which is why boxes are clipped before they
// are packed.
uint32_t pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }
// Rows of three-byte pixels padded to a multiple of four bytes: width 5 needs 15 and takes 16.
int crop_stride(int w) { return (3 * w + 3) & ~3; }

const plat::BITMAPINFOHEADER* header_of(const void* dib) { return static_cast<const plat::BITMAPINFOHEADER*>(dib); }
// A DIB stored top-down has a negative height, hence the absolute value.
int page_height(const void* dib) { return std::abs(header_of(dib)->biHeight); }

// Set bits of the 3 x 3 cell (3i, 3j) of a 1-bit image, into coverage.
bool coverage_from_bits(const uint8_t* bits, int bw, int bh, int stride, int w, int h, float* coverage) {
    // Stays false when the whole crop is paper, which the caller turns into result 8.
    bool any = false;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int n = 0;
            // A cell starting at or past the image's right edge has no bits,
            // nor one whose bytes are all white.
            bool ink = false;
            if (3 * i < bw) {
                // Three bits touch at most two bytes: cell 2 covers bits 6 to 8, so bytes 0 and 1.
                // The test may also see ink of a neighbouring cell, so it can only rule cells out;
                // the exact count follows.
                const int b0 = (3 * i) >> 3, b1 = std::min(3 * i + 2, bw - 1) >> 3;
                for (int dy = 0; dy < 3 && 3 * j + dy < bh && !ink; ++dy) {
                    const uint8_t* row = bits + static_cast<size_t>(3 * j + dy) * stride;
                    ink = (row[b0] | row[b1]) != 0;
                }
            }
            for (int dy = 0; dy < 3 && ink; ++dy) {
                const int y = 3 * j + dy;
                if (y >= bh) break;
                const uint8_t* row = bits + static_cast<size_t>(y) * stride;
                for (int dx = 0; dx < 3; ++dx) {
                    const int x = 3 * i + dx;
                    // The leftmost pixel of a byte is its highest bit.
                    if (x < bw && (row[x >> 3] & (0x80 >> (x & 7)))) ++n;
                }
            }
            // Nine bits make full coverage, so 3 set bits give 0.333. Cells hanging over the right
            // or bottom edge are still divided by nine.
            const float v = n / 9.0f;
            coverage[static_cast<size_t>(j) * w + i] = v > 0.0f ? v : 0.0f;
            if (v > 0.0f) any = true;
        }
    }
    return any;
}

// 5 x 5 smoothing, taps outside the crop left out.
void smooth_coverage(const float* in, int w, int h, float* out) {
    // The weights add up to about 1, so a fully covered interior stays at 1. Taps outside the crop
    // are not made up for: at a corner of a fully covered crop the sum is about 0.842 * 0.842 =
    // 0.71.
    double k[5][5];
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) k[a][b] = kU[a] * kU[b];
    // Which columns have coverage in the five rows about the output row: a
    // pixel whose taps are all 0 is 0 (the sum of zero terms), and most of
    // a crop is paper. Without the buffer every pixel is summed.
    auto* ink = w > 0 ? static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(w) + 4)) : nullptr;
    for (int y = 0; y < h; ++y) {
        if (ink) {
            std::memset(ink, 0, static_cast<size_t>(w) + 4);
            for (int yy = std::max(0, y - 2); yy <= std::min(h - 1, y + 2); ++yy) {
                const float* row = in + static_cast<size_t>(yy) * w;
                // Column x is stored at x + 2, so the five flags from ink[x] to ink[x + 4] stand
                // for columns x - 2 to x + 2 and need no edge checks; the four extra bytes stay 0.
                for (int x = 0; x < w; ++x) ink[x + 2] |= row[x] != 0.0f;
            }
        }
        for (int x = 0; x < w; ++x) {
            if (ink && !(ink[x] | ink[x + 1] | ink[x + 2] | ink[x + 3] | ink[x + 4])) {
                out[static_cast<size_t>(y) * w + x] = 0.0f;
                continue;
            }
            float sum = 0.0f;
            for (int a = 0; a < 5; ++a) {
                const int yy = y + a - 2;
                if (yy < 0 || yy >= h) continue;
                const float* row = in + static_cast<size_t>(yy) * w;
                for (int b = 0; b < 5; ++b) {
                    const int xx = x + b - 2;
                    // The product is formed in double and narrowed before it is added, so the
                    // result depends on this order of conversions.
                    if (xx >= 0 && xx < w) sum += static_cast<float>(k[a][b] * row[xx]);
                }
            }
            out[static_cast<size_t>(y) * w + x] = sum;
        }
    }
    OCR_FREE(ink);
}

uint8_t clamp_byte(float v) {
    // Written as a negation so that a NaN also gives 0. Fractions are cut off below: 254.9 becomes
    // 254.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

// Clears the caller's pointers too, so a second call on the same slots does no harm.
void free_slots(uint8_t** crop, float** map) {
    OCR_FREE(*crop);
    OCR_FREE(*map);
    *crop = nullptr;
    *map = nullptr;
}

bool box_set(const OcrBox& b) { return b.x1 || b.y1 || b.x2 || b.y2; }

// Reconstructs one item over the whole crop made for it.
int item_over_crop(const void* dib, const OcrBox& box, int margin, ColorRef* item, const ColorRef* bg,
                   uint8_t** crop, float** map, ColorPalette* palette) {
    uint32_t used[2];
    int rc = coverage_map_for_box(dib, pack(box.x1, box.y1), pack(box.x2, box.y2), 0, crop, map, margin, used);
    if (rc == 8) return 8;
    if (rc) return rc;
    // The box used is in page coordinates, while the fit wants crop coordinates: a box from 100 to
    // 139 becomes 0 to 39, which is the whole crop.
    const Box u = unpack(used[0], used[1]);
    rc = reconstruct_item_colour(*crop, *map, 0, pack(u.x2 - u.x1, u.y2 - u.y1), item, bg, palette);
    free_slots(crop, map);
    return rc;
}

}  // namespace color_reconstruction_impl

int reconstruction_dpi(const void* dib) {
    // Converts pixels per metre to dots per inch. The added half keeps the truncation from losing
    // one: 11811 gives 300.01 and so 300, where 11811 * 0.0254 = 299.9994 would give 299.
    return static_cast<int>((color_reconstruction_impl::header_of(dib)->biXPelsPerMeter + 0.5) * 2.54 / 100);
}

// The corners must already lie inside the page, and the caller provides the buffers: 40 bytes plus
// the padded rows for the crop, one float per pixel for the map. The map is written only on
// success.
int ink_coverage_map(const void* dib, uint32_t corner1, uint32_t corner2, uint8_t* crop, float* map, int mode) {
    using namespace color_reconstruction_impl;
    const auto* h = header_of(dib);
    const Box b = unpack(corner1, corner2);
    const int w = b.x2 - b.x1 + 1, ht = b.y2 - b.y1 + 1;
    const int page_stride = (h->biWidth * 3 + 3) & ~3;
    const int stride = crop_stride(w);
    // The pixels follow the header and a colour table of four bytes per entry.
    const uint8_t* page_bits = static_cast<const uint8_t*>(dib) + h->biSize + 4 * static_cast<size_t>(h->biClrUsed);
    std::memcpy(crop, h, sizeof(plat::BITMAPINFOHEADER));
    auto* ch = reinterpret_cast<plat::BITMAPINFOHEADER*>(crop);
    // The page header may be longer or have a colour table; the crop has neither, so its pixels
    // start right after these 40 bytes.
    ch->biSize = sizeof(plat::BITMAPINFOHEADER);
    ch->biWidth = w;
    ch->biHeight = ht;
    ch->biSizeImage = static_cast<uint32_t>(stride * ht);
    ch->biClrUsed = 0;
    uint8_t* crop_bits = crop + sizeof(plat::BITMAPINFOHEADER);
    // Rows are copied in stored order, so y counts rows as they lie in memory.
    for (int j = 0; j < ht; ++j)
        std::memcpy(crop_bits + static_cast<size_t>(j) * stride,
                    page_bits + static_cast<size_t>(b.y1 + j) * page_stride + 3 * b.x1, static_cast<size_t>(3 * w));
    auto* coverage = static_cast<float*>(OCR_CALLOC(static_cast<size_t>(w) * ht, sizeof(float)));
    if (!coverage) return 1;
    int rc = 0;
    bool any = false;
    if (mode == 1) {
        TextImgPara para{};
        uint32_t tw = 0, th = 0, size = 0;
        // A box whose text image has no 32-bit size cannot be converted.
        rc = static_cast<int>(
            yobl_ocr_ExtractTextPara(125, static_cast<uint32_t>(w), static_cast<uint32_t>(ht), &para, &tw, &th, &size));
        if (rc) {
            OCR_FREE(coverage);
            return rc;
        }
        auto* text = static_cast<uint8_t*>(OCR_CALLOC(size ? size : 1, 1));
        if (!text) {
            OCR_FREE(coverage);
            return 1;
        }
        rc = static_cast<int>(yobl_ocr_BitmapToTextImg(crop, crop_bits, 0, para, text));
        // The image has to be three times the crop's size in both directions, as a 3 x 3 cell is
        // read per pixel. The row length is derived from the total size, and a height of 0 must
        // not divide.
        if (!rc) any = coverage_from_bits(text, static_cast<int>(tw), static_cast<int>(th),
                                          th ? static_cast<int>(size / th) : 0, w, ht, coverage);
        OCR_FREE(text);
    } else {
        auto ndg = reinterpret_cast<NdgSpNibFn>(binarizer_binding.ndg_spnib_fast);
        auto release = reinterpret_cast<FreeBinFn>(binarizer_binding.free_bin_img);
        // Both entries are needed: the binarizer hands back an image that only its own release
        // function is used to free.
        if (!ndg || !release) {
            rc = kNoBinarizer;
        } else {
            uint8_t* bin = nullptr;
            int bw = 0, bh = 0, bs = 0;
            rc = ndg(ch, crop_bits, 15, -0.1f, 8.0f, 0.0f, 13, 3, -0.3f, 10.0f, 0.0f, &bin, &bw, &bh, &bs, 0, 0, w - 1,
                     ht - 1);
            if (!rc && bin) any = coverage_from_bits(bin, bw, bh, bs, w, ht, coverage);
            // Released whatever the result code says, since an image may have been returned along
            // with an error.
            if (bin) release(bin);
        }
    }
    // Told apart from a failure, because a crop without ink is an ordinary case for the callers.
    if (!rc && !any) rc = 8;
    if (!rc) smooth_coverage(coverage, w, ht, map);
    OCR_FREE(coverage);
    return rc;
}

int coverage_map_for_box(const void* dib, uint32_t corner1, uint32_t corner2, int mode, uint8_t** crop, float** map,
                         int margin, uint32_t box_out[2]) {
    using namespace color_reconstruction_impl;
    *crop = nullptr;
    *map = nullptr;
    const auto* h = header_of(dib);
    // The rest of the code reads three bytes per pixel, so other depths count as nothing to
    // measure.
    if (!h || h->biBitCount != 24) return 8;
    Box b = unpack(corner1, corner2);
    const int pw = h->biWidth, ph = page_height(dib);
    // Mode 0 puts swapped corners in order and adds the margin. Other modes take the box as given,
    // ignore the margin, and give 8 for a swapped box.
    if (mode == 0) {
        if (b.x1 > b.x2) std::swap(b.x1, b.x2);
        if (b.y1 > b.y2) std::swap(b.y1, b.y2);
        b.x1 -= margin, b.y1 -= margin, b.x2 += margin, b.y2 += margin;
    }
    // Example for x: 5 to 20 with margin 7 becomes -2 to 27 and is clipped to 0 to 27, a crop 28
    // wide.
    b.x1 = std::max(b.x1, 0), b.y1 = std::max(b.y1, 0);
    b.x2 = std::min(b.x2, pw - 1), b.y2 = std::min(b.y2, ph - 1);
    if (b.x1 > b.x2 || b.y1 > b.y2) return 8;
    const int w = b.x2 - b.x1 + 1, ht = b.y2 - b.y1 + 1;
    // Callers need the clipped box, not the one they asked for, to turn page positions into crop
    // positions.
    box_out[0] = pack(b.x1, b.y1);
    box_out[1] = pack(b.x2, b.y2);
    *crop = static_cast<uint8_t*>(OCR_CALLOC(40 + static_cast<size_t>(ht) * crop_stride(w), 1));
    *map = static_cast<float*>(OCR_CALLOC(static_cast<size_t>(w) * ht, sizeof(float)));
    int rc = (*crop && *map) ? ink_coverage_map(dib, box_out[0], box_out[1], *crop, *map, mode) : 1;
    // Both buffers are gone and both pointers null on failure; on success the caller owns them.
    if (rc) free_slots(crop, map);
    return rc;
}

void fit_channel_colours(const uint8_t* crop, const float* map, uint32_t corner1, uint32_t corner2, uint8_t* ink,
                         uint8_t* background, int mode) {
    using namespace color_reconstruction_impl;
    const auto* h = reinterpret_cast<const plat::BITMAPINFOHEADER*>(crop);
    const int w = h->biWidth, ht = std::abs(h->biHeight), stride = crop_stride(w);
    const uint8_t* bits = crop + h->biSize;
    Box b = unpack(corner1, corner2);
    b.x2 = std::min(b.x2, w - 1), b.y2 = std::min(b.y2, ht - 1);
    // Modes 0, 1, 2 and likewise 3, 4, 5 mean red, green, blue: mode 4 gives 2 - 1 = 1, the green
    // byte.
    const int channel = 2 - mode % 3;  // stored B, G, R
    if (mode < 3) {
        // Models a pixel as v = a * ink + (1 - a) * background and solves the two normal equations
        // for both colours. Example: a = 1 with v = 20 and a = 0.5 with v = 120 give A 1.25, B
        // 0.25, C 0.25, P 80, Q 60 and D 0.25, hence ink 20 and background 220.
        float A = 0, B = 0, C = 0, P = 0, Q = 0;
        for (int y = b.y1; y <= b.y2; ++y) {
            const uint8_t* row = bits + static_cast<size_t>(y) * stride;
            const float* m = map + static_cast<size_t>(y) * w;
            for (int x = b.x1; x <= b.x2; ++x) {
                const float a = m[x], v = row[3 * x + channel];
                A += a * a, B += (1 - a) * (1 - a), C += a * (1 - a), P += a * v, Q += (1 - a) * v;
            }
        }
        const float D = A * B - C * C;
        // No solution when the coverage is the same everywhere: keep the given bytes.
        if (D == 0.0f) return;
        *ink = clamp_byte((P * B - Q * C) / D);
        *background = clamp_byte((Q * A - P * C) / D);
    } else {
        // With the background known only the ink is fitted. Example: background 255, a = 0.5 and v
        // = 155 give S = 27.5 * 0.5 = 13.75 and A = 0.25, hence ink 55.
        float S = 0, A = 0;
        const float bg = *background;
        for (int y = b.y1; y <= b.y2; ++y) {
            const uint8_t* row = bits + static_cast<size_t>(y) * stride;
            const float* m = map + static_cast<size_t>(y) * w;
            for (int x = b.x1; x <= b.x2; ++x) {
                const float a = m[x], v = row[3 * x + channel];
                S += (v - bg * (1 - a)) * a, A += a * a;
            }
        }
        // Without coverage, or with a sum that would put the ink at or below 0, the given byte
        // stays.
        if (A > 0 && S > 0) *ink = clamp_byte(S / A);
    }
}

int reconstruct_item_colour(const uint8_t* crop, const float* map, uint32_t corner1, uint32_t corner2, ColorRef* item,
                            const ColorRef* known, ColorPalette* palette) {
    // Black on white is what remains when the fit has no solution.
    uint8_t ink[3] = {0, 0, 0}, bg[3] = {255, 255, 255};
    int base = 0;
    if (known && known->color) {
        bg[0] = known->color->red, bg[1] = known->color->green, bg[2] = known->color->blue;
        // Moves to modes 3 to 5, which read the background and leave it unchanged.
        base = 3;
    }
    for (int c = 0; c < 3; ++c) fit_channel_colours(crop, map, corner1, corner2, &ink[c], &bg[c], base + c);
    item->valid = 1;
    item->measured.red = ink[0], item->measured.green = ink[1], item->measured.blue = ink[2];
    // The palette call gives nonzero on success, the reverse of the result code here. Only the ink
    // is stored; a fitted background is discarded.
    return color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(item), ink[0], ink[1], ink[2]) ? 0 : 1;
}

int reconstruct_block_colours(const void* dib, int dpi, int tight, DocBlock* block, const ColorRef* known,
                              uint8_t** crop, float** map, ColorPalette* palette) {
    using namespace color_reconstruction_impl;
    if (!block) return 0;
    // One fortieth of an inch: 7 pixels at 300 dpi, and none below 40 dpi.
    const int m = dpi / 40;
    if (block->kind == kDocBlockText) {
        if (!block->char_count) return 0;
        const auto* h = header_of(dib);
        const int pw = h->biWidth, ph = page_height(dib);
        Box b{block->box.x1, block->box.y1, block->box.x2, block->box.y2};
        // The wider margin is held inside the node's box, or the page when there is no node, to
        // keep out ink from beyond it. The tight form adds one pixel and stops at the page edge.
        if (!tight) {
            const DocNode* node = block->node;
            const Box n = node ? Box{node->box.x1, node->box.y1, node->box.x2, node->box.y2} : Box{0, 0, pw - 1, ph - 1};
            b.x1 = b.x1 - m < n.x1 ? n.x1 : b.x1 - m;
            b.y1 = b.y1 - m < n.y1 ? n.y1 : b.y1 - m;
            b.x2 = b.x2 + m > n.x2 ? n.x2 : b.x2 + m;
            b.y2 = b.y2 + m > n.y2 ? n.y2 : b.y2 + m;
        } else {
            if (b.x1 - 1 >= 0) --b.x1;
            if (b.y1 - 1 >= 0) --b.y1;
            if (b.x2 + 1 < pw) ++b.x2;
            if (b.y2 + 1 < ph) ++b.y2;
        }
        uint32_t used[2];
        // One crop serves all characters of the block, so the binarizing is done once. The margin
        // is 0 because the box has already been grown.
        int rc = coverage_map_for_box(dib, pack(b.x1, b.y1), pack(b.x2, b.y2), 1, crop, map, 0, used);
        if (rc == 8) return 0;
        if (rc) return rc;
        const Box u = unpack(used[0], used[1]);
        const int cw = u.x2 - u.x1, chh = u.y2 - u.y1;
        for (uint32_t l = 0; l < block->line_count && !rc; ++l) {
            DocLine* line = block->lines[l];
            for (uint32_t c = 0; line && c < line->char_count && !rc; ++c) {
                DocChar* ch = line->chars[c];
                if (!ch || !box_set(ch->box)) continue;
                // Page to crop coordinates, clamped because a character may stick out of the
                // block's box: with the crop starting at 100, x from 95 to 120 becomes 0 to 20.
                const int x1 = std::clamp(ch->box.x1 - u.x1, 0, cw), y1 = std::clamp(ch->box.y1 - u.y1, 0, chh);
                const int x2 = std::clamp(ch->box.x2 - u.x1, 0, cw), y2 = std::clamp(ch->box.y2 - u.y1, 0, chh);
                rc = reconstruct_item_colour(*crop, *map, pack(x1, y1), pack(x2, y2), &ch->text_color, known, palette);
            }
        }
        // Also reached when a character failed, since the loops end on the result code instead of
        // returning.
        free_slots(crop, map);
        return rc;
    }
    if (block->kind == kDocBlockTable) {
        for (uint32_t i = 0; i < block->cell_count; ++i) {
            DocCell* cell = block->cells[i];
            if (!cell) continue;
            for (uint32_t r = 0; r < cell->cell_line_count; ++r) {
                DocRuledLine* rl = cell->cell_lines[r];
                if (!rl) continue;
                // No background is passed for a ruled line, so ink and background are fitted
                // together. Result 8 just moves on to the next line.
                const int rc = item_over_crop(dib, rl->box, m, &rl->color, nullptr, crop, map, palette);
                if (rc && rc != 8) return rc;
            }
            for (uint32_t n = 0; n < cell->node_count; ++n) {
                DocNode* inner = cell->nodes[n];
                for (uint32_t k = 0; inner && k < inner->block_count; ++k) {
                    // Blocks inside a cell are fitted against the background of their own node,
                    // not that of the table's node.
                    const int rc = reconstruct_block_colours(dib, dpi, tight, inner->blocks[k],
                                                             &inner->background_color, crop, map, palette);
                    if (rc) return rc;
                }
            }
        }
        return 0;
    }
    if (block->kind == 4 || block->kind == 5) {
        // These kinds get a single colour for the whole block, kept in its text colour.
        const int rc = item_over_crop(dib, block->box, m, &block->text_color, known, crop, map, palette);
        return rc == 8 ? 0 : rc;
    }
    return 0;
}

int reconstruct_document_colours(const void* dib, DocNode* root, int tight, ColorPalette* palette) {
    if (!dib || !root) return 0;
    const int dpi = reconstruction_dpi(dib);
    // The two slots are handed down to every block and are empty again whenever a call returns,
    // with or without an error, so nothing is left to free here.
    uint8_t* crop = nullptr;
    float* map = nullptr;
    for (uint32_t b = 0; b < root->block_count; ++b) {
        const int rc = reconstruct_block_colours(dib, dpi, tight, root->blocks[b], &root->background_color, &crop,
                                                 &map, palette);
        if (rc) return rc;
    }
    return 0;
}
