// Red seal stamps: detection by red share, removal of blocks they cover,
// cut-out through the form-recognition library and paste-back.
#include "ocr/RecognizeDocument/RedStamp.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/GetColor.h"
#include "ocr/Lineexe/Nest2d.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace red_stamp {

// Locates red seal stamps among page components and carries them through removal, cut-out and
// paste-back. Detection filters components by area, merges nested ones, compares red with ink
// pixels in each merged box and produces a box list ended by an all-zero entry. That list drives
// both the removal of covered table and figure blocks and the cut-out, which rewrites the boxes in
// place and collects stamp images in a StampList. Paste-back reads the StampList, so its images
// must not be freed before then. Boxes are inclusive at both corners throughout.
constexpr int64_t kCandidateMaxArea = 300000;
// Both limits are inclusive: a 48 by 48 box has area 2304 and is still examined.
constexpr int64_t kExamineMinArea = 2304;

// The cast on the first factor makes the product 64-bit. With inclusive corners, 0 to 47 counts as
// 48 pixels.
int64_t box_area(int x1, int y1, int x2, int y2) {
    return static_cast<int64_t>(x2 - x1 + 1) * (y2 - y1 + 1);
}

// The hue test of the colour-distance code (hue strictly between 134 and
// 180 degrees, with its single-precision steps), decided without atan2
// away from the two limits: the hue is 180 - atan(-(B - Y) / (R - Y)) in
// degrees for R > Y > B, and 46 degrees is where that ratio is tan 46.
inline bool is_red_hue(uint32_t rgb) {
    const float r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(rgb & 0xFF) / 255.0f;
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    // Black and white have no hue, so they leave before any ratio is formed.
    if (y == 0.0f || y == 1.0f) return false;  // hue 0
    const float x = r - y, v = b - y;
    if (!(x > 0.0f) || !(v < 0.0f)) return false;  // hue 180 or outside 90 .. 180
    constexpr float kTan46 = 1.0355303f, kMargin = 1e-3f;
    // Pure red (255, 0, 0) gives Y = 0.299, x = 0.701 and t = 0.299, well under x * tan 46, so it
    // is accepted here. Orange (255, 128, 0) gives x about 0.406 and t about 0.594, over the
    // limit, and is rejected below.
    const float t = -v;
    if (t > kMargin * x && t < (kTan46 - kMargin) * x) return true;
    if (t > (kTan46 + kMargin) * x) return false;
    // Only ratios within the margin of a limit get here, where the exact single-precision result
    // decides. The angle is negative because v < 0 and x > 0, so adding 180 puts it just below 180
    // or near 134.
    const float hue = static_cast<float>(std::atan2(v, x) * 57.29577951308232 + 180.0);
    return hue > 134.0f && hue < 180.0f;
}

// Counts the ink pixels of the 1-bit page and the red pixels of the colour
// page over an inclusive box of page coordinates (already inside both).
void count_box(const void* dib, const uint8_t* bits, int row_bytes, int x1, int y1, int x2, int y2, int64_t* black,
               int64_t* red) {
    const auto* h = static_cast<const uint8_t*>(dib);
    int16_t depth;
    int32_t width, height;
    // Width, height and bit depth sit at bytes 4, 8 and 14 of the bitmap header. They are copied
    // out with memcpy, so the header needs no particular alignment.
    std::memcpy(&width, h + 4, 4);
    std::memcpy(&height, h + 8, 4);
    std::memcpy(&depth, h + 14, 2);
    const int64_t stride = bmi_stride(dib);
    const uint8_t* pixels = bmi_bits(dib);
    // Rows read straight from a 24-bit page only where the box lies inside
    // it; elsewhere the pixel reader answers white outside the page.
    const bool direct = depth == 24 && pixels && stride > 0 && x2 < width && y2 < std::abs(height);
    int64_t nb = 0, nr = 0;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* brow = bits + static_cast<size_t>(y) * row_bytes;
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by
        // 5.
        for (int x = x1; x <= x2; ++x) nb += (brow[x >> 3] >> (7 - (x & 7))) & 1;
        if (direct) {
            // Row y is the y-th row in storage order, so this path relies on rows stored from the
            // top. Pixels are blue, green, red, hence the swapped order when the value is packed.
            const uint8_t* crow = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x1) * 3;
            for (int x = x1; x <= x2; ++x, crow += 3)
                nr += is_red_hue(static_cast<uint32_t>(crow[2]) << 16 | static_cast<uint32_t>(crow[1]) << 8 | crow[0]);
        } else {
            for (int x = x1; x <= x2; ++x) nr += is_red_hue(dib_pixel_rgb(dib, x, y));
        }
    }
    *black = nb;
    *red = nr;
}

bool box_inside(const OcrBox& in, int x1, int y1, int x2, int y2) {
    return in.x1 >= x1 && in.y1 >= y1 && in.x2 <= x2 && in.y2 <= y2;
}

}  // namespace red_stamp

uint32_t detect_red_stamps(const void* dib, const OcrBitImage& page, LabelRect* components, int count, OcrBox** out) {
    using namespace red_stamp;
    *out = nullptr;
    int candidates = 0;
    for (int i = 0; i < count; ++i) {
        LabelRect& c = components[i];
        // A component of exactly 300000 pixels still counts as small. State 0 marks a candidate
        // and 2 one that is too large to take part.
        const bool small = box_area(c.x1, c.y1, c.x2, c.y2) < kCandidateMaxArea + 1;
        c.spare32 = small ? 0 : 2;
        candidates += small;
    }
    // The merge takes a plain array prefix, so the candidates must be moved to the front. A stable
    // sort keeps their order among themselves.
    std::stable_sort(components, components + count,
                     [](const LabelRect& a, const LabelRect& b) { return a.spare32 < b.spare32; });
    // The merge counts in 16 bits: the first 65535 candidates take part.
    const uint16_t n = static_cast<uint16_t>(std::min(candidates, 65535));
    // At least one element is requested, so a null result means a lack of memory and not an
    // absence of candidates.
    auto* merged = static_cast<LabelRect*>(OCR_CALLOC(n ? n : 1, sizeof(LabelRect)));
    if (!merged) return kStampNoMemory;
    uint16_t merged_count = 0;
    if (n) {
        LabelRect* slot = merged;
        uint32_t status = static_cast<uint32_t>(nest2d_merge_nested(components, n, &slot, &merged_count));
        if (status) {
            OCR_FREE(merged);
            return merge_error_code(&status, 0x50000);
        }
    }
    // Corners are packed with x in the low 16 bits and y in the high 16.
    const int rx1 = static_cast<int>(page.region_start & 0xFFFF), ry1 = static_cast<int>(page.region_start >> 16);
    const int rx2 = static_cast<int>(page.region_end & 0xFFFF), ry2 = static_cast<int>(page.region_end >> 16);
    // Components are labelled on the byte-aligned window of the region.
    const OcrImageWindow window = bitimage_window(page);
    const int row_bytes = static_cast<int>(page.resolution_rowbytes >> 16);
    const int page_rows = static_cast<int16_t>(page.rows & 0xFFFF);
    std::vector<OcrBox> found;
    for (int i = 0; i < merged_count; ++i) {
        const LabelRect& m = merged[i];
        const int x1 = m.x1 + window.origin_x, y1 = m.y1 + window.origin_y;
        const int x2 = m.x2 + window.origin_x, y2 = m.y2 + window.origin_y;
        const int64_t area = box_area(x1, y1, x2, y2);
        // The area limits are applied to the merged boxes, since the first filter saw only single
        // components and had no lower bound.
        if (area < kExamineMinArea || area > kCandidateMaxArea) continue;
        // count_box reads the ink rows without bounds checks, so a box reaching past the row width
        // or the last row is dropped first.
        if (x2 >= row_bytes * 8 || y2 >= page_rows || !page.pixels) continue;
        int64_t black = 0, red = 0;
        count_box(dib, page.pixels, row_bytes, x1, y1, x2, y2, &black, &red);
        // The limit is truncated to a whole number: 150 ink pixels give 49.5, so 49 red pixels
        // fail and 50 pass. A box without any red fails even when it has no ink, because 0 <= 0.
        if (red <= static_cast<int64_t>(0.33 * static_cast<double>(black))) continue;
        OcrBox b{static_cast<uint16_t>(std::max(x1, rx1)), static_cast<uint16_t>(std::max(y1, ry1)),
                 static_cast<uint16_t>(std::min(x2, rx2)), static_cast<uint16_t>(std::min(y2, ry2))};
        // Clipping to the region can leave nothing of the box, which shows as crossed corners.
        if (b.x1 > b.x2 || b.y1 > b.y2) continue;
        // An all-zero box would read as the end of the list and hide the entries after it.
        if (!b.x1 && !b.y1 && !b.x2 && !b.y2) continue;
        found.push_back(b);
    }
    OCR_FREE(merged);
    // The extra zeroed element is the terminator, so a page without stamps still yields a valid,
    // empty list.
    auto* list = static_cast<OcrBox*>(OCR_CALLOC(found.size() + 1, sizeof(OcrBox)));
    if (!list) return kStampNoMemory;
    if (!found.empty()) std::memcpy(list, found.data(), found.size() * sizeof(OcrBox));
    *out = list;
    return 0;
}

int count_table_blocks(const DocNode* node) {
    int n = 0;
    for (uint32_t i = 0; i < node->block_count; ++i)
        if (node->blocks[i] && node->blocks[i]->kind == kDocBlockTable) ++n;
    return n;
}

int remove_regions_under_stamps(DocNode* node, const OcrBox* stamps, int count) {
    using namespace red_stamp;
    if (!node || !stamps) return 1;
    // Tables are counted before anything is removed, so the lone-table rule below gives the same
    // answer for every block.
    const int tables = count_table_blocks(node);
    // Blocks are gathered first and removed after the loop, which keeps the node's block array
    // steady while it is walked.
    std::vector<DocBlock*> marked;
    for (uint32_t i = 0; i < node->block_count; ++i) {
        DocBlock* block = node->blocks[i];
        if (!block) continue;
        const OcrBox& b = block->box;
        for (int s = 0; s < count; ++s) {
            const OcrBox& st = stamps[s];
            // The all-zero entry ends the list even if count is larger.
            if (!st.x1 && !st.y1 && !st.x2 && !st.y2) break;
            bool mark = false;
            if (block->kind == kDocBlockTable) {
                const int w = b.x2 - b.x1, h = b.y2 - b.y1;
                const bool small = w + h <= 250;
                // Neither side may exceed twice the other. A table that is the only one in a node
                // without an owner does not qualify this way and must pass the small test. A 200
                // by 180 table is not small (380 > 250), so there it stays.
                const bool square = w <= 2 * h && h <= 2 * w && (node->owner || tables != 1);
                if (w <= 500 && h <= 500 && (small || square)) {
                    // The stamp is widened by 20 pixels on each side but kept within the node. The
                    // table must then lie wholly inside, which tolerates a table box slightly
                    // larger than the stamp.
                    const int x1 = std::max(st.x1 - 20, static_cast<int>(node->box.x1));
                    const int y1 = std::max(st.y1 - 20, static_cast<int>(node->box.y1));
                    const int x2 = std::min(st.x2 + 20, static_cast<int>(node->box.x2));
                    const int y2 = std::min(st.y2 + 20, static_cast<int>(node->box.y2));
                    mark = box_inside(b, x1, y1, x2, y2);
                }
            } else if (block->kind == kDocBlockFigure) {
                // A figure of 100 by 100 pixels needs a stamp of more than 3800 pixels.
                mark = static_cast<double>(box_area(st.x1, st.y1, st.x2, st.y2)) >
                       0.38 * static_cast<double>(box_area(b.x1, b.y1, b.x2, b.y2));
            }
            if (mark) {
                // Leaving the stamp loop here keeps a block covered by two stamps from being
                // listed, and so removed, twice.
                marked.push_back(block);
                break;
            }
        }
    }
    for (DocBlock* block : marked) remove_layout_block(block);
    return 1;
}

void free_stamp_images(StampList* list) {
    if (!list) return;
    for (uint32_t i = 0; i < list->count; ++i) OCR_FREE(list->entries[i].image);
    OCR_FREE(list->entries);
    list->entries = nullptr;
    list->count = 0;
}

int extract_stamps(void* dib, uint32_t request, StampList* list, OcrBox* boxes) {
    if (!dib || !list || !boxes) return 1;
    const StampParams params{7, -0.1f, 230, 60, 130, 0, 1};
    const int64_t size = bmi_packed_size(dib);
    for (OcrBox* box = boxes; box->x1 || box->y1 || box->x2 || box->y2; ++box) {
        // Each box works on a fresh copy of the current page, which already lacks the stamps taken
        // for earlier boxes. If the library finds nothing, the copy is dropped and the page keeps
        // its pixels.
        void* copy = size > 0 ? OCR_MALLOC(static_cast<size_t>(size)) : nullptr;
        if (!copy) {
            free_stamp_images(list);
            return 0;
        }
        std::memcpy(copy, dib, static_cast<size_t>(size));
        StampImageRecord record{2, copy, {box->x2, box->y1, box->x1, box->y1, box->x2, box->y2, box->x1, box->y2},
                                request};
        int32_t found = 1;
        StampResult result{};
        const int rc = call_ExtractStamp(reinterpret_cast<uintptr_t>(&record), 0, reinterpret_cast<uintptr_t>(&params),
                                         reinterpret_cast<uintptr_t>(&found), reinterpret_cast<uintptr_t>(&result));
        if (rc == 0 && found > 0 && result.stamp_image) {
            const int64_t stamp_size = bmi_packed_size(result.stamp_image);
            void* stamp = stamp_size > 0 ? OCR_MALLOC(static_cast<size_t>(stamp_size)) : nullptr;
            // When the reallocation fails, the old array still belongs to the list, so
            // free_stamp_images can release it and the images in it.
            auto* grown = stamp ? static_cast<StampEntry*>(OCR_REALLOC(list->entries, (list->count + 1) * sizeof(StampEntry)))
                                : nullptr;
            if (!grown) {
                OCR_FREE(stamp);
                call_FreeEstimatedOutput(&result);
                OCR_FREE(copy);
                free_stamp_images(list);
                return 0;
            }
            std::memcpy(stamp, result.stamp_image, static_cast<size_t>(stamp_size));
            // The page is overwritten only after both allocations have succeeded, so a failure for
            // this box leaves the page as the previous box left it.
            std::memcpy(dib, copy, static_cast<size_t>(size));
            list->entries = grown;
            // The entry records the box as it was listed, so it must be filled before the box is
            // rewritten below.
            list->entries[list->count++] = StampEntry{stamp, static_cast<uint32_t>(box->x1) | static_cast<uint32_t>(box->y1) << 16,
                                                      static_cast<uint32_t>(box->x2) | static_cast<uint32_t>(box->y2) << 16};
            // The origin is saved because x1 and y1 are overwritten first while x2 and y2 still
            // need it. With origin x = 100 and corners[0] = 80, x2 becomes 180.
            const uint16_t ox = box->x1, oy = box->y1;
            // The stamp's own box: its corners (x2, y1), (x1, y1), (x2, y2), (x1, y2).
            box->x1 = static_cast<uint16_t>(result.corners[2] + ox);
            box->y1 = static_cast<uint16_t>(result.corners[1] + oy);
            box->x2 = static_cast<uint16_t>(result.corners[0] + ox);
            box->y2 = static_cast<uint16_t>(result.corners[5] + oy);
            call_FreeEstimatedOutput(&result);
        }
        OCR_FREE(copy);
    }
    return 1;
}

int restore_stamp_images(OcrBitImage* page, const StampList* list) {
    if (!page || !list || !list->count) return 1;
    const int row_bytes = static_cast<int>(page->resolution_rowbytes >> 16);
    const int rows = static_cast<int16_t>(page->rows & 0xFFFF);
    if (row_bytes <= 0 || rows <= 0 || !page->pixels) return 0;
    // The canvas is as wide as the full row, padding bits included, so whole bytes can be copied
    // back later.
    void* canvas = bmi_from_mono_rows(page->pixels, row_bytes * 8, rows, row_bytes);
    if (!canvas) return 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const StampEntry& e = list->entries[i];
        // Pastes go to the canvas alone. A failure at any stamp therefore discards them all and
        // leaves the page rows as they were.
        if (!bmi_paste(e.image, canvas, static_cast<int>(e.corner1 & 0xFFFF), static_cast<int>(e.corner1 >> 16))) {
            bmi_free(canvas);
            return 0;
        }
    }
    // Back into the page rows: the canvas is bottom-up.
    auto* pixels = const_cast<uint8_t*>(page->pixels);
    // DIB rows are padded to four bytes, so the canvas stride can exceed the page's row bytes: 5
    // bytes become 8. Each side steps by its own width.
    const int64_t stride = bmi_stride(canvas);
    const uint8_t* bits = bmi_bits(canvas);
    for (int y = 0; y < rows; ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * row_bytes, bits + static_cast<size_t>(rows - 1 - y) * stride,
                    static_cast<size_t>(row_bytes));
    bmi_free(canvas);
    return 1;
}
