// Page preparation for the orientation decision: a packed copy of the page,
// a page reduced by 1 to 4 and its black-and-white image (0 ink, 255
// background) by a local-contrast rule; a page dense with ink edges is
// smoothed and binarised again by the automatic binarisation engine.
#pragma once

#include "plugins/OnxipDetectOrientation/decision/DecisionWorkspace.h"

#include <cstdint>

namespace orient {

// The reduction factor for a page of the size and resolution.
int32_t reduction_factor(int32_t width, int32_t height, int32_t resolution);

// page: width x height grey pixels, rows stride bytes apart (it may be
// smoothed in place); packed: width x height bytes from the caller. The two
// reduced pages are allocated with std::malloc and belong to the caller
// afterwards (also on failure). 0, or 65535 when memory runs out.
int32_t prepare_page_for_recognition(uint8_t* page, uint8_t* packed, int32_t width, int32_t height,
                                     int32_t resolution, int32_t stride, int32_t* noisy, int32_t* factor,
                                     uint8_t** reducedGrey, uint8_t** reducedBw);

// The same preparation from a page that is only read: the reduced grey and
// black-and-white pages go into rw x rh bytes of the caller; a busy page
// is smoothed into smoothed (width x height, rows width bytes apart),
// reserved only then. 0, or 65535 when memory runs out.
int32_t prepare_reduced_pages(const uint8_t* page, int32_t width, int32_t height, int32_t resolution, int32_t stride,
                              ScratchBuffer<uint8_t>* smoothed, int32_t* noisy, int32_t* factor, uint8_t* reducedGrey,
                              uint8_t* reducedBw);

// Copies the page into packed (rows of width bytes) and samples the top-left
// pixel of every block into reduced (rw x rh). 0.
int32_t copy_and_decimate(int32_t rh, int32_t rw, const uint8_t* page, uint8_t* packed, int32_t width,
                          int32_t height, int32_t stride, uint8_t* reduced);

// Local-contrast binarisation (32 x 32 windows) of grey into out (columns x
// rows, 0 ink, 255 background) with the weight k. 0, or -1 when the
// integral images cannot be allocated (out not written).
int32_t binarize_local_contrast(int32_t columns, int32_t rows, const uint8_t* grey, uint8_t* out, double k);

// The density of ink edges over the inner 5 x 5 cells of a 7 x 7 grid.
void measure_edge_density(int32_t rows, float* density, const uint8_t* image, int32_t columns);

// 3 x 3 mean of packed (rows of width bytes) into page (rows stride bytes
// apart); pages of 2 rows or columns or fewer are left as they are.
void mean_filter_3x3(int32_t height, uint8_t* page, const uint8_t* packed, int32_t width, int32_t stride);
// The mean of the nine pixels two apart about each pixel.
void mean_filter_spaced(const uint8_t* packed, uint8_t* page, int32_t width, int32_t height, int32_t stride);

}  // namespace orient
