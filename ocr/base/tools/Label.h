// Connected-component labelling of 1-bit images (8-connected, run based).
//
// Images: 1 bit per pixel, the most significant bit of a byte is the leftmost
// pixel, a set bit is black, rows `stride` bytes apart. Coordinates of the
// results are relative to the first byte of the first row given. Every entry
// returns 0 on success, 1 when memory runs out and 8 when no component was
// found or a limit was exceeded; outputs are cleared before any work and
// everything allocated is freed again on a failure. Result arrays come from
// the engine's tracked allocator and belong to the caller (tracked_free).
#pragma once

#include <cstdint>

// The component box shared by the whole engine: inclusive bounds. The
// labellers leave the spare fields 0 in arrays they allocate.
struct LabelRect {
    uint16_t id;  // 1-based position in the result
    uint16_t x1;
    uint16_t y1;
    uint16_t x2;
    uint16_t y2;
    uint16_t spare;
    uint32_t spare32;
};
static_assert(sizeof(LabelRect) == 16);

// The region corners that go with an image window: only x1 mod 8 and x2 mod 8
// are used, to drop the pixels of the first byte left of the region and of
// the last byte right of it.
struct LabelWindow {
    uint16_t x1;
    uint16_t y1;
    uint16_t x2;
    uint16_t y2;
};

// Whole-page labelling, at most 0x60000 components; single-pixel components
// are dropped. *bandIndex gets *bandCount + 1 entries (first component of each
// band, then the total). 8 when no component is left or the limit is passed.
int clabel_label_all(LabelRect** rects, int32_t* count, const uint8_t* image, int width, int height, int stride,
                     int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window);
// The same, keeping single-pixel components.
int clabel_label_all_keep_dots(LabelRect** rects, int32_t* count, const uint8_t* image, int width, int height,
                               int stride, int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window);

// Labels into the caller's array: *count is its capacity on entry and the
// number of components on return (id and box written, the spare fields kept).
// Single-pixel components are dropped. 0 also when no component is found
// (count 0, a band index holding the single entry 0); 8 when the capacity is
// exceeded.
int clabel_label_into(const uint8_t* image, int width, int height, int stride, uint16_t* count, LabelRect* rects,
                      int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window);

// Labelling without a fixed limit: when there are more than 0x7FFF components
// (0xFFFF with keepDots) the largest by box area are kept, in id order,
// renumbered from 1. The band outputs are made only when both pointers are
// given; with `map` a 16-bit label map of width x height values (0 for the
// background, a component's pixels its id). 8 when no component is found.
int clabel_label(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                 int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window, uint16_t** map, int keepDots);
// clabel_label without a map, single-pixel components dropped / kept.
int clabel_label_window(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                        int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window);
int clabel_label_window_keep_dots(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height,
                                  int stride, int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window);
// clabel_label, then a map painted by box: every black pixel inside a
// component's box gets its id, later components over earlier ones.
int clabel_label_with_map(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                          int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window, uint16_t** map,
                          int keepDots);
