// The advanced cropping engine: finds the document on a page image (its
// four sides and its skew), optionally checks index tabs, repairs the
// document's edges and writes the deskewed, cropped document (or a copy of
// the page) into an output image that the parameter record's call-back
// allocates. This file holds the order of the steps and the conversions
// between the analysis image and the input image.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"

namespace advanced {

// 0 on success (the output describes pixel data from the call-back, now the
// caller's); otherwise 34 no memory, 52 resolution below 50 dpi, 54
// document not found or rotation failed, 59 page refused, or the code of
// the call-back or of a step. On failure the caller frees whatever pixel
// data the output holds. With crop kind 0 and no output record the result
// goes back into the input's pixels.
int32_t DeskewAndCropping(OnxipImageInfo* input, const AdvancedCropParam* param, OnxipImageInfo* output);

// True when four lines were found and every side of their outer rectangle
// lies within 40 mm of its image corner (left of (0, 0), bottom of
// (0, height - 1), right of (width - 1, height - 1), top of (width - 1, 0)).
bool IsDocumentNearBorder(const OnxipImageInfo& image, const DocLine lines[4], int32_t count);

}  // namespace advanced
