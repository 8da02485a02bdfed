// The image operations of the GorbCrop entries: the work image of normalised
// resolution, the bit-depth expansion, the clip of the document's bounding
// box and the final rotation and crop into the caller's output image. Images
// are in the engine's work form and own their pixels in global memory
// (AllocEngineBlock / FreeEngineBlock) unless said otherwise.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// The work image (150-300 dpi) of a source: scale 4, 2, 1 (the source
// itself, nothing allocated) or 0.5. 0, -5 below 50 dpi, -1 no memory.
int32_t GetWorkImg(const WorkImage& source, WorkImage* destination, double* scale, bool* allocated);

// Expands a 1-bit image into an 8-bit one of the same size (255 for a set
// bit); the destination's block is the caller's. 0 when done.
int32_t ExpandBinaryImage(const WorkImage& source, WorkImage* destination);

// Copies the bounding box of the four crop lines out of the source into a
// new image and gives the amounts by which the lines move into it. 0 or -1.
int32_t ClipOuterFrame(WorkImage* destination, int32_t* xOrigin, const WorkImage& source, const LineRecord lines[4],
                       int32_t* yShift);

// Rotates the clipped image by the skew angle and cuts it into the output
// image, whose pixels the settings' call-back allocates. 0, the call-back's
// or the record check's code, 0x8101 (rotation failed), -1.
int32_t CropImg(const SizeLimits* limits, const GorbCropParam& param, const WorkImage& clipped,
                GorbImageInfo* output, const LineRecord lines[4], bool binary, double angle);

}  // namespace gorbcrop
