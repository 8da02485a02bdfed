// The stroke-edge image of a grey page: optional median smoothing, an edge
// operator, an adjusted Otsu threshold, labelling and the removal of weak or
// tiny components. The median and edge stages can share their rows among
// worker threads under the engine's worker budget. Grey images are one byte
// a pixel, stride = width; 1-bit images rows of (width + 7) / 8 bytes. The
// returned image and component array are the caller's (tracked_free).
#pragma once

#include "ocr/base/ThreadBinding.h"

#include <cstdint>

struct LabelRect;

// The work record of one participant of a row-split stage.
struct StrokeEdgeTask {
    const uint8_t* source;
    int32_t width;
    int32_t height;
    uint8_t* median;
    uint8_t* edge;
    uint32_t flags;
    int32_t index;
    int32_t count;
    DynMutex* gate;
};

// 0, 1 when memory runs out (or gate error 12), 14 for another thread error,
// or the labeller's code.
int stroke_edge_image(const uint8_t* grey, int width, int height, uint8_t** image, LabelRect** rects,
                      uint16_t* count, uint32_t flags, int threads);
int stroke_edge_pair(const uint8_t* first, const uint8_t* second, int width, int height, uint8_t** image,
                     LabelRect** rects, uint16_t* count, uint32_t flags, int threads);
// Single-threaded, with the stepped threshold and the optional cleanup of
// lines along the page border.
int stroke_edge_image_plain(const uint8_t* grey, int width, int height, uint8_t** image, LabelRect** rects,
                            uint16_t* count, uint32_t flags, int border_cleanup);
int stroke_edge_pair_plain(const uint8_t* first, const uint8_t* second, int width, int height, uint8_t** image,
                           LabelRect** rects, uint16_t* count, uint32_t flags, int border_cleanup);
// Sets into the first image the pixels of the second's components under
// 100 x 100, then labels the first.
int stroke_edge_merge(uint16_t second_count, const LabelRect* second_rects, int width, int height, uint8_t* first,
                      const uint8_t* second, LabelRect** rects, uint16_t* count);
// Clears the rows and columns of the 5-line border bands more than half set.
void clear_border_lines(uint8_t* image, int width, int height);
// The thresholds of the two forms from the Otsu threshold t: at least 100,
// or with flag 0x20 t + 10 % of its distance to 100; and the stepped one of
// the plain form (60 below 60, t + 10 up to 79, t - 30 up to 119, t - 20).
int stroke_edge_threshold(int t, uint32_t flags);
int stroke_edge_plain_threshold(int t);
// The thread bodies (argument: a StrokeEdgeTask).
int median_cross_rows(StrokeEdgeTask* task);
int sobel_rows(StrokeEdgeTask* task);
