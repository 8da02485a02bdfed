/*
 * Labels a window of a 1-bit image through a function looked up in the table module, then turns
 * the result into a 16-bit label map and a list of LabelRect entries for the filters, the shift
 * and the comparators. Lists start at index 1, and their counts leave out slot 0. The map is
 * packed to the window while the boxes come out in image coordinates. texture_shift_rects makes
 * the boxes window-relative, so texture_count_label_pixels, which subtracts the window origin
 * itself, has to run before it. A component's pixel count is kept in spare32.
 */
#include "ocr/Color/TextureComponents.h"

#include "ocr/Color/TextureMemory.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstring>

namespace texture_components_detail {

constexpr int kTextureNoMemory = kTextureToolsNoMemory;
constexpr size_t kLabellerSlots = 0x80000;
constexpr size_t kLabellerWork = 0xC00000;

// The table library's labeller: image, 32-bit label map, work area, image
// width, window, count out, and the address of the component array (entries
// 1..count in image coordinates, the library's label records).
using Labeller = int (*)(const uint8_t*, uint32_t*, uint32_t*, int, int, int, int, int, int*, LblRect**);

// The height is limited when vertical is 1, the width when it is 0, and other values keep nothing.
// With e = 115 and f = 3 and vertical 1, a 2 x 50 component stays because its height exceeds f, a
// 2 x 2 speck goes, and one 120 high goes whatever its width.
bool Keeps(const LabelRect& r, int e, int f, int vertical) {
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    if (vertical == 1) return h < e && ((f < w && w < e) || f < h);
    if (vertical == 0) return w < e && ((f < h && h < e) || f < w);
    return false;
}

template <class Pred>
int Filter(LabelRect** components, uint16_t* count, Pred keep) {
    // One extra entry is reserved because the kept components are again stored from index 1. Their
    // order is preserved, and if the allocation fails the caller's list and count stay as they
    // were.
    auto* out = static_cast<LabelRect*>(texture_alloc(static_cast<uint32_t>(*count) + 1, sizeof(LabelRect)));
    if (!out) return kTextureNoMemory;
    int k = 0;
    for (int i = 1; i <= *count; ++i)
        if (keep((*components)[i])) out[++k] = (*components)[i];
    texture_free(*components);
    *components = out;
    *count = static_cast<uint16_t>(k);
    return 0;
}

}  // namespace texture_components_detail

int texture_label_window(const uint8_t* image, int width, uint32_t* map, uint32_t* work, uint16_t x1, uint16_t y1,
                         uint16_t x2, uint16_t y2, int* count, LblRect* components) {
    using texture_components_detail::Labeller;
    *count = 0;
    const auto labeller =
        tableocr_module ? reinterpret_cast<Labeller>(plat::GetProcAddress(tableocr_module, "newlb_xy2_api")) : nullptr;
    // The lookup happens on each call, so a table module that is not loaded gives
    // kTextureNoLabeller, distinct from code 8 for a window without components.
    if (!labeller) return kTextureNoLabeller;
    LblRect* array = components;
    if (labeller(image, map, work, width, x1, y1, x2, y2, count, &array) < 0) *count = 0;
    return *count <= 0 ? 8 : 0;
}

namespace texture_components_detail {

// The labelling steps of a cut image and of a region: map_cells 32-bit
// labels are reserved for the labeller besides its component slots and
// work area.
int LabelTextureWindow(const uint8_t* image, int width, size_t map_cells, const TextureWindow* window,
                       uint16_t** map, LabelRect** components, uint16_t* count) {
    *map = nullptr;
    *components = nullptr;
    *count = 0;
    if (window->x2 < window->x1 || window->y2 < window->y1) return 8;
    const size_t ww = static_cast<size_t>(window->x2 - window->x1 + 1), wh = static_cast<size_t>(window->y2 - window->y1 + 1);
    // The caller's reserve is raised to the window's area if smaller, because the copy below reads
    // that many labels.
    map_cells = std::max(map_cells, ww * wh);
    auto* slots = static_cast<LblRect*>(OCR_CALLOC(kLabellerSlots, sizeof(LblRect)));
    auto* map32 = static_cast<uint32_t*>(OCR_CALLOC(map_cells, sizeof(uint32_t)));
    auto* work = static_cast<uint32_t*>(OCR_CALLOC(kLabellerWork, sizeof(uint32_t)));
    // Releases the labeller's three buffers and passes the code through, so that the early returns
    // below free them in one place. The work area alone is 48 MiB, which is why it is not kept
    // longer than needed.
    const auto done = [&](int rc) {
        OCR_FREE(work);
        OCR_FREE(map32);
        OCR_FREE(slots);
        return rc;
    };
    if (!slots || !map32 || !work) return done(kTextureLabelNoMemory);
    int n = 0;
    if (int rc = texture_label_window(image, width, map32, work, window->x1, window->y1, window->x2, window->y2, &n,
                                      slots))
        return done(rc);
    // Labels have to fit in 16 bits, and the list below has 0xFFFE entries including slot 0, so
    // the highest usable index is 0xFFFD.
    if (n > 0xFFFD) return done(8);
    auto* map16 = static_cast<uint16_t*>(texture_alloc(static_cast<uint32_t>(ww * wh), sizeof(uint16_t)));
    auto* list = static_cast<LabelRect*>(texture_alloc(0xFFFE, sizeof(LabelRect)));
    if (!map16 || !list) {
        texture_free(map16);
        texture_free(list);
        return done(kTextureLabelNoMemory);
    }
    // The labeller's map is read as rows of ww cells without padding, and the 16-bit copy keeps
    // that layout.
    for (size_t i = 0; i < ww * wh; ++i) map16[i] = static_cast<uint16_t>(map32[i]);
    // The engine's component records from the labeller's.
    for (int i = 1; i <= n; ++i) {
        const LblRect& from = slots[i];
        list[i] = LabelRect{static_cast<uint16_t>(from.no), from.x1, from.y1, from.x2, from.y2, 0, 0};
    }
    // The labels and boxes have been copied by now, so the large buffers can go before the
    // counting, which reads just map16 and list.
    done(0);
    texture_count_label_pixels(map16, window, list, n);
    *map = map16;
    *components = list;
    *count = static_cast<uint16_t>(n);
    return 0;
}

}  // namespace texture_components_detail

int texture_label_cut(const uint8_t* cut, int width_bits, int height, const TextureWindow* window, uint16_t** map,
                      LabelRect** components, uint16_t* count) {
    const size_t cells = static_cast<size_t>(std::max(width_bits, 0)) * static_cast<size_t>(std::max(height, 0));
    return texture_components_detail::LabelTextureWindow(cut, width_bits, cells, window, map, components, count);
}

int texture_label_region(const uint8_t* image, int row_bits, int, int, const TextureWindow* window, uint16_t** map,
                         LabelRect** components, uint16_t* count) {
    // The reserve goes beyond the window by 80 columns and 10 rows: a 100 x 50 window gets 180 *
    // 60 = 10800 cells.
    const size_t cells = (static_cast<size_t>(window->x2 - window->x1 + 1) + 80) *
                         (static_cast<size_t>(window->y2 - window->y1 + 1) + 10);
    // The labeller is given the row length in pixels rounded up to whole bytes, so row_bits = 100
    // is passed as 104.
    return texture_components_detail::LabelTextureWindow(image, (row_bits + 7) / 8 * 8, cells, window, map,
                                                          components, count);
}

int texture_label_window(const uint8_t* image, int width, int height, int row_bytes, const TextureWindow* window,
                         uint16_t** map, LabelRect** components, uint16_t* count) {
    // height and row_bytes do not influence the result, since texture_label_region leaves those
    // two parameters unnamed.
    return texture_label_region(image, (width + 7) / 8 * 8, height, row_bytes, window, map, components, count);
}

int texture_count_label_pixels(const uint16_t* map, const TextureWindow* window, LabelRect* components, int count) {
    const int ww = window->x2 - window->x1 + 1;
    for (int c = 1; c <= count; ++c) {
        LabelRect& r = components[c];
        uint32_t pixels = 0;
        for (int y = r.y1; y <= r.y2; ++y) {
            // Boxes are in image coordinates and the map starts at the window's corner, so both
            // origins are subtracted. In a window starting at x1 = 40, column 45 reads cell 5 of
            // the row.
            const uint16_t* row = map + static_cast<size_t>(y - window->y1) * ww - window->x1;
            for (int x = r.x1; x <= r.x2; ++x) pixels += row[x] == r.id;
        }
        r.spare32 = pixels;
    }
    return 0;
}

// Must run once per list: a second call would subtract the origin again and wrap the 16-bit
// coordinates.
int texture_shift_rects(LabelRect* components, const TextureWindow* window, int count) {
    for (int i = 1; i <= count; ++i) {
        LabelRect& r = components[i];
        r.x1 = static_cast<uint16_t>(r.x1 - window->x1), r.x2 = static_cast<uint16_t>(r.x2 - window->x1);
        r.y1 = static_cast<uint16_t>(r.y1 - window->y1), r.y2 = static_cast<uint16_t>(r.y2 - window->y1);
    }
    return 0;
}

int texture_rects_bbox(const LabelRect* components, int count, int* x1, int* y1, int* x2, int* y2) {
    *x1 = *y1 = 0xFFFF;
    *x2 = *y2 = 0;
    // With no components the starting values remain, an inverted box of 0xFFFF to 0, which callers
    // can recognise by x1 > x2.
    for (int i = 1; i <= count; ++i) {
        *x1 = std::min<int>(*x1, components[i].x1), *y1 = std::min<int>(*y1, components[i].y1);
        *x2 = std::max<int>(*x2, components[i].x2), *y2 = std::max<int>(*y2, components[i].y2);
    }
    return 0;
}

int texture_filter_black_components(LabelRect** components, uint16_t* count, int short_side, int vertical) {
    const int s = static_cast<uint16_t>(short_side);
    // Integer division truncates at each step. A short side of 100 gives e = 150 * 77 / 100 = 115
    // and f = 5 * 77 / 100 = 3; below 40, f is 0.
    const int e = (3 * s / 2) * 77 / 100, f = (s / 20) * 77 / 100;
    return texture_components_detail::Filter(components, count, [&](const LabelRect& r) {
        return texture_components_detail::Keeps(r, e, f, vertical);
    });
}

int texture_filter_white_components(LabelRect** components, uint16_t* count, int short_side, int vertical, int bx1,
                                    int by1, int bx2, int by2) {
    const int s = static_cast<uint16_t>(short_side);
    const int e = (3 * s / 2) * 77 / 100, f = (s / 20) * 77 / 100;
    return texture_components_detail::Filter(components, count, [&](const LabelRect& r) {
        if (!texture_components_detail::Keeps(r, e, f, vertical)) return false;
        // Besides the size test, the component must lie inside the bounds along one axis with a
        // margin. With bx1 = 10 and bx2 = 50 and vertical 1, x1 must be at least 12 and x2 at most
        // 48.
        return vertical == 1 ? r.x1 > bx1 + 1 && r.x2 < bx2 - 1 : r.y1 > by1 + 1 && r.y2 < by2 - 1;
    });
}

int component_rect_compare(const void* a, const void* b) {
    const auto& p = *static_cast<const LabelRect*>(a);
    const auto& q = *static_cast<const LabelRect*>(b);
    // The keys are compared in this order, ascending, and spare32 decides between identical boxes.
    // The id is left out, so two entries differing just in id compare equal.
    const uint32_t pk[5] = {p.x1, p.y1, p.x2, p.y2, p.spare32}, qk[5] = {q.x1, q.y1, q.x2, q.y2, q.spare32};
    for (int i = 0; i < 5; ++i)
        if (pk[i] != qk[i]) return pk[i] < qk[i] ? -1 : 1;
    return 0;
}

int texture_component_order(const void* a, const void* b) {
    // Compares the records as raw 16-bit words, so the order depends on the memory layout of the
    // entries, and each must have at least 16 readable bytes. Word 1 sorts ascending, words 2 to 4
    // descending and word 6 ascending: with equal word 1, an entry with 30 in word 2 precedes one
    // with 10.
    uint16_t p[8], q[8];
    std::memcpy(p, a, sizeof(p));
    std::memcpy(q, b, sizeof(q));
    if (p[1] != q[1]) return p[1] < q[1] ? -1 : 1;
    for (int k = 2; k <= 4; ++k)
        if (p[k] != q[k]) return p[k] > q[k] ? -1 : 1;
    if (p[6] != q[6]) return p[6] < q[6] ? -1 : 1;
    return 0;
}

