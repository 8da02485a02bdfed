// Multi-image read settings: in an image-output mode a side is read once
// and delivered as a primary and a secondary image. The slot that needs the
// deeper read becomes the side's read settings; the other slot's dropout,
// gamma and tone follow what the shared read delivers, and the ReadInColor
// flags say which images are read in colour and reduced in software.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

// 1 when a's read depth (0-1 binary 1, 2 and 8 gray 8, 5-7 colour 24, 3-4
// 0) is greater than b's, -1 when smaller, 0 when equal.
int CompareSlotReadDepth(const ImageSlotParam& a, const ImageSlotParam& b);

// Orders the pair (the deeper read first) and brings the second record's
// dropout, gamma and shadow/highlight in line with the first.
void ApplySecondaryImageSettings(ImageSlotParam& secondary, ImageSlotParam& primary, ImageSlotParamEx& primaryExt,
                                 ImageSlotParamEx& secondaryExt);
void ApplySecondaryDropOut(ImageSlotParam& first, ImageSlotParam& second);
void ApplySecondaryGamma(ImageSlotParam& first, ImageSlotParamEx& firstExt, ImageSlotParam& second,
                         ImageSlotParamEx& secondExt);
void ApplySecondaryShadowHighlight(ImageSlotParam& second, ImageSlotParamEx& secondExt);

// Makes the ReadInColor flags of the four slots agree; 1 when it set them
// to 1, else 0.
int UnifySlotReadInColor(ImageSlotParam (&slots)[4], ImageSlotParamEx (&exts)[4]);

// Derives the read settings of both sides from the multi-image slots into
// the side stores and (while no dialog is shown) the working pair.
void ApplyMultiImageOutput();

// Sends the read pixel type of the front-side store to the device
// (SC_SetReadPixelType) and the library (ICAP_PIXELTYPE).
void PublishReadPixelType();
