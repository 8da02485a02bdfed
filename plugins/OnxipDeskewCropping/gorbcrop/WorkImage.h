// The image operations of the GorbCrop entries: the work image of normalised
// resolution, the bit-depth conversions, the brightening curve of the
// punch-hole entry, the clip of the document's bounding box and the final
// rotation and crop into the caller's output image. Images are in the
// engine's work form and own their pixels in global memory
// (AllocEngineBlock / FreeEngineBlock) unless said otherwise.
#pragma once

#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"

namespace gorbcrop {

// The work image (150-300 dpi) of an 8- or 24-bit source: scale 4 (below
// 75 dpi, enlarged by Upscale4), 2 (below 150 dpi, pixels doubled), 1 (the
// source itself, nothing allocated) or 0.5 (above 300 dpi, every second
// pixel of every second row). 0, -5 below 50 dpi, -1 no memory.
int32_t GetWorkImg(const WorkImage& source, WorkImage* destination, double* scale, bool* allocated);
// The same work image inside an 8-pixel border of the backing's level (255
// on a white-is-zero page, else 0), always in a new block of the caller's.
int32_t GetWorkImgWithBorder(const WorkImage& source, WorkImage* destination, double* scale, bool* allocated);

// 4x bilinear enlargement into a destination of four times the size.
void Upscale4(const WorkImage& source, WorkImage* destination);
// One row of width pixels of bytesPerPixel (1 or 3) into 4 x width pixels.
void Upscale4Row(const uint8_t* source, uint8_t* destination, int32_t width, int32_t bytesPerPixel);

// Expands a 1-bit image (most significant bit first) into an 8-bit one of
// the same size, 255 for a set bit; the destination's block is the caller's.
void ExpandBinaryImage(const WorkImage& source, WorkImage* destination);
// Packs an 8-bit image into a 1-bit one: a value above 128 sets its bit.
void PackBinaryImage(const WorkImage& source, WorkImage* destination);

// Maps every byte of the image through the brightening curve of the
// punch-hole entry into a new block, which the image then owns (the old one
// freed when it was owned). 0, or -1 when the block cannot be had.
int32_t BrightenForHoles(WorkImage* image, bool* owns);

// Copies the bounding box of the four crop lines out of the source into a
// new image (rows and columns outside the source keep the backing's level)
// and gives the amounts by which the lines move into it. 0 or -1.
int32_t ClipOuterFrame(WorkImage* destination, int32_t* xOrigin, const WorkImage& source, const LineRecord lines[4],
                       int32_t* yShift);

// Rotates the clipped image by the skew angle and cuts it into the output
// image, whose pixels the settings' call-back allocates. 0, the call-back's
// or the record check's code, 0x8101 (rotation failed), -1.
int32_t CropImg(const SizeLimits* limits, const GorbCropParam& param, const WorkImage& clipped,
                GorbImageInfo* output, const LineRecord lines[4], bool binary, double angle);

}  // namespace gorbcrop
