/*
 * Edits label tables and page bits for the table-frame steps: wiping, removing and listing labels,
 * and clearing or restoring a window's frame. Loops over a label table start at entry 1. Saving
 * and restoring share one byte walk, which keeps their orders equal; the caller saves and clears,
 * works on the window, then restores with the same bounds.
 */
#include "ocr/tableocr/SrcCmn/LabelTools.h"

#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"

#include <cstring>

void erase_labels(const LblRect* labels, int, const int* list, int listCount, uint8_t* page, int rowBytes) {
    for (int i = 0; i < listCount; ++i) {
        const LblRect& r = labels[list[i]];
        // An inverted box holds no pixels, so nothing is cleared for it.
        if (r.x1 > r.x2 || r.y1 > r.y2) continue;
        for (int y = r.y1; y <= r.y2; ++y) tbl_bits_clear(page + static_cast<size_t>(rowBytes) * y, r.x1, r.x2);
    }
}

int lbl_remove_labels(LblRect* labels, int count, const int* list, int listCount) {
    if (listCount <= 0) return count;
    // A zero no marks a removed entry, so an index listed twice counts once. With count 5 and list
    // {2, 4}, entries 3 and 5 move to 2 and 3, and 3 is returned. Moved entries keep their old no.
    for (int i = 0; i < listCount; ++i) labels[list[i]].no = 0;
    int w = 1;
    while (w <= count && labels[w].no != 0) ++w;
    for (int r = w + 1; r <= count; ++r)
        if (labels[r].no != 0) labels[w++] = labels[r];
    return w - 1;
}

int list_speck_labels(const LblRect* labels, int count, int* list) {
    int n = 0;
    // The differences are one less than the pixel size: with speckX 8, a box 8 pixels wide still
    // passes and one 9 wide does not.
    for (int i = 1; i <= count; ++i)
        if (labels[i].x2 - labels[i].x1 < g_tableMode.speckX && labels[i].y2 - labels[i].y1 < g_tableMode.speckY)
            list[n++] = i;
    return n;
}

namespace {

// Calls fn(byte) for every frame byte of the window in the save order.
template <class Fn>
void ForEachFrameByte(uint8_t* image, int width, int left, int top, int right, int bottom, Fn&& fn) {
    const size_t stride = static_cast<size_t>(width / 8);
    const int lb = left / 8, rb = right / 8;
    for (int b = lb; b <= rb; ++b) fn(image[stride * top + b]);
    for (int b = lb; b <= rb; ++b) fn(image[stride * bottom + b]);
    for (int y = top + 1; y < bottom; ++y) {
        fn(image[stride * y + lb]);
        // When left and right fall in the same byte, it is visited once per row.
        if (rb != lb) fn(image[stride * y + rb]);
    }
}

}  // namespace

void border_save_clear(uint8_t* image, int width, int left, int top, int right, int bottom, uint8_t* save) {
    ForEachFrameByte(image, width, left, top, right, bottom, [&](uint8_t& b) { *save++ = b; });
    border_clear(image, width, left, top, right, bottom);
}

void border_restore(uint8_t* image, int width, int left, int top, int right, int bottom, const uint8_t* save) {
    ForEachFrameByte(image, width, left, top, right, bottom, [&](uint8_t& b) { b = *save++; });
}

void border_clear_image(uint8_t* image, int width, int rows) {
    const size_t stride = static_cast<size_t>(width / 8);
    if (rows <= 0 || !stride) return;
    std::memset(image, 0, stride);
    std::memset(image + stride * (rows - 1), 0, stride);
    for (int y = 0; y < rows; ++y) image[stride * y + stride - 1] &= 0xFE;
}

int count_enclosing_sides(int x, int y, int, uint32_t corner1, uint32_t corner2, int, const uint8_t* drawing) {
    const int x1 = static_cast<int>(corner1 & 0xFFFF), y1 = static_cast<int>(corner1 >> 16);
    const int x2 = static_cast<int>(corner2 & 0xFFFF), y2 = static_cast<int>(corner2 >> 16);
    const int w = x2 - x1 + 1, h = y2 - y1 + 1, px = x - x1, py = y - y1;
    if (px < 0 || py < 0 || px >= w || py >= h) return 0;
    const size_t stride = static_cast<size_t>((x2 - x1) / 8 + 1);
    const uint8_t* row = drawing + stride * py;
    int sides = 0;
    // Both counts include the point's own column, so a black point scores in all four directions
    // and gives 4.
    sides += tbl_bits_count(row, px, w - 1) > 0;
    sides += tbl_bits_count(row, 0, px) > 0;
    bool down = false, up = false;
    for (int r = py; r < h && !down; ++r) down = tbl_bit(drawing + stride * r, px);
    for (int r = py; r >= 0 && !up; --r) up = tbl_bit(drawing + stride * r, px);
    return sides + down + up;
}
