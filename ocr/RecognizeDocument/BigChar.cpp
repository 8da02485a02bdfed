// Big-character test and block emptying.
#include "ocr/RecognizeDocument/BigChar.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace big_char_impl {

// This is a coordinate difference, one less than the size in pixels, so callers add 1: a box from
// 10 to 49 gives 39 here and counts as 40.
inline int larger_side(const DocChar* c) { return std::max(c->box.x2 - c->box.x1, c->box.y2 - c->box.y1); }

int dib_depth(const void* dib) {
    uint16_t depth = 0;
    // The bit count is a 16-bit field at byte 14 of the DIB header; copying it avoids an unaligned
    // read.
    std::memcpy(&depth, static_cast<const uint8_t*>(dib) + 14, 2);
    return depth;
}

// E[Y^2] - E[Y]^2 of the luminance over the inclusive box, clipped to the
// page; -1 when nothing of it lies on the page.
double luminance_variance(const void* dib, int depth, const OcrBox& box) {
    int32_t w = 0, h = 0;
    std::memcpy(&w, static_cast<const uint8_t*>(dib) + 4, 4);
    std::memcpy(&h, static_cast<const uint8_t*>(dib) + 8, 4);
    // Only the number of rows matters, since rows are addressed in storage order whatever the sign
    // says.
    h = h < 0 ? -h : h;
    const int x1 = box.x1, x2 = std::min<int>(box.x2, w - 1), y1 = box.y1, y2 = std::min<int>(box.y2, h - 1);
    if (x1 > x2 || y1 > y2) return -1.0;
    uint64_t sum = 0, sum2 = 0;
    const int64_t stride = bmi_stride(dib);
    const uint8_t* pixels = bmi_bits(dib);
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = pixels + y * stride;
        if (depth == 8) {
            // An 8-bit pixel is taken as luminance directly; no palette is consulted.
            for (int x = x1; x <= x2; ++x) sum += row[x], sum2 += static_cast<uint32_t>(row[x]) * row[x];
        } else {
            const uint8_t* p = row + static_cast<size_t>(x1) * 3;
            for (int x = x1; x <= x2; ++x, p += 3) {
                // Fixed-point luminance of a blue, green, red pixel. The weights add up to 1024
                // and 512 rounds to nearest, so white stays exactly 255 and the square fits easily
                // in 32 bits.
                const uint32_t v = (306u * p[2] + 601u * p[1] + 117u * p[0] + 512u) >> 10;
                sum += v, sum2 += v * v;
            }
        }
    }
    const double n = static_cast<double>(x2 - x1 + 1) * (y2 - y1 + 1);
    const double mean = static_cast<double>(sum) / n;
    return static_cast<double>(sum2) / n - mean * mean;
}

}  // namespace big_char_impl

int32_t has_char_larger_than(DocChar* const* chars, uint32_t count, int s) {
    for (uint32_t i = 0; chars && i < count; ++i)
        if (chars[i] && big_char_impl::larger_side(chars[i]) + 1 >= s) return 1;
    return 0;
}

int32_t is_big_char_by_uniformity(DocChar* const* chars, uint32_t count, int a, int b, int limit,
                                  const BigCharPage& page) {
    using namespace big_char_impl;
    if (!chars || !count || !page.dib) return 0;
    const int depth = dib_depth(page.dib);
    if (depth != 1 && depth != 8 && depth != 24) return 0;
    int sure = 0;
    // Counts records with a result word above 700; null records add nothing. More than ten of them
    // rule out the big-character reading before any size is looked at.
    for (uint32_t i = 0; i < count; ++i) sure += chars[i] && chars[i]->result_word > 700;
    if (sure > 10) return 0;
    // Size is taken from the first record but the result word from the last, here the end-of-list
    // record. No pixels are needed, so this case also works on 1-bit pages, which have no
    // luminance to test further down.
    if (count == 2 && chars[0] && chars[1] && chars[1]->result[0] == kDocCodeEndOfList &&
        larger_side(chars[0]) + 1 >= a && static_cast<int64_t>(chars[count - 1]->result_word) < limit)
        return 1;
    if (depth == 1) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const DocChar* c = chars[i];
        if (!c || larger_side(c) + 1 < b || static_cast<int64_t>(c->result_word) >= limit) continue;
        const double v = luminance_variance(page.dib, depth, c->box);
        // A box half at 0 and half at 100 has variance 2500 and passes, while half black and half
        // white gives about 16256 and fails. The lower bound rejects the -1 of a box off the page.
        if (v >= 0.0 && v < 3050.0) return 1;
    }
    return 0;
}

int32_t is_big_char_block(const DocBlock* block, const BigCharPage& page, int threshold_points) {
    if (!block || (block->kind != kDocBlockText && block->kind != kDocBlockTableText)) return 0;
    // A point is 1/72 inch, so 36 points at 300 dpi give 10800 / 72 = 150 pixels. The uniformity
    // test uses a quarter of that, 10800 / 288 = 37. Multiplying before dividing limits the
    // rounding loss.
    const int l = page.resolution * threshold_points;
    if (has_char_larger_than(block->chars, block->char_count, l / 72)) return 1;
    return is_big_char_by_uniformity(block->chars, block->char_count, l / 288, l / 288, 600, page);
}

int free_block_content(DocBlock* block) {
    if (!block) return 0;
    // A character may be listed by a line and by the block, or more than once. Remembering the
    // freed pointers makes sure each record is released a single time.
    std::vector<DocChar*> released;
    const auto release = [&released](DocChar* c) {
        if (!c || std::find(released.begin(), released.end(), c) != released.end()) return;
        released.push_back(c);
        OCR_FREE(c);
    };
    for (uint32_t i = 0; block->lines && i < block->line_count; ++i) {
        DocLine* line = block->lines[i];
        if (!line) continue;
        for (uint32_t k = 0; line->chars && k < line->char_count; ++k) {
            DocChar* c = line->chars[k];
            for (uint32_t j = 0; c && block->chars && j < block->char_count; ++j)
                if (block->chars[j] == c) {
                    // The block's entry is cleared before the character is freed, so the later
                    // sweep over the block's list does not meet it there.
                    block->chars[j] = nullptr;
                    break;
                }
            release(c);
        }
        OCR_FREE(line->chars);
        OCR_FREE(line);
    }
    OCR_FREE(block->lines);
    // Pointers and counts are reset together because the block itself lives on and its lists may
    // be walked again.
    block->lines = nullptr;
    block->line_count = 0;
    for (uint32_t j = 0; block->chars && j < block->char_count; ++j) release(block->chars[j]);
    OCR_FREE(block->chars);
    block->chars = nullptr;
    block->char_count = 0;
    block->char_size = 0.0;
    for (uint32_t i = 0; block->ruled_lines && i < block->ruled_line_count; ++i) {
        DocRuledLine* l = block->ruled_lines[i];
        if (!l) continue;
        // Only the ruled line's own cells and nodes arrays are released, not the cells and nodes
        // they refer to, which stay with the block.
        OCR_FREE(l->cells);
        OCR_FREE(l->nodes);
        OCR_FREE(l);
    }
    OCR_FREE(block->ruled_lines);
    block->ruled_lines = nullptr;
    block->ruled_line_count = 0;
    return 0;
}
