// The exports of binarizer: each turns a rectangle of a device-independent
// bitmap (8-bit grey or 24-bit B, G, R) into a new 1-bit image (BinImg: rows
// of (W + 31) / 32 x 4 bytes, most significant bit leftmost, set = black),
// which the caller releases with FreeBinImg.
#pragma once

#include <cstdint>

namespace plat {
// Declares the C entry points that turn a grey or colour rectangle into a black-and-white image,
// and the result codes they share. Pixels go in as a header and a bits pointer; the new image
// comes back through out, with its row length in outStride. Exports that take a scale also report
// width and height, because their result may be larger than the rectangle. GetCharImg is the
// exception: it edits an existing 1-bit image in place. The bitmap header is only declared here,
// as it is passed by pointer.
struct BITMAPINFOHEADER;
}

// Results of every export.
inline constexpr int kBinarizerOk = 0;
inline constexpr int kBinarizerBadDepth = 1;  // bit depth not 8 or 24, a region outside the image, a scale below 1
// The composite exports return this before any of the output arguments is written, so there is no
// image to release.
inline constexpr int kBinarizerNoMemory = 4;

using BinHeader = const plat::BITMAPINFOHEADER*;
using BinBits = const uint8_t*;

extern "C" {

int Niblack_DeltaG_NoizeRemove_fast(BinHeader header, BinBits bits, int window, float k, float minDeltaG,
                                    float minEdge, int minPixels, uint8_t** out, int* outStride, int left, int top,
                                    int right, int bottom);
int Niblack_DeltaG_NoizeRemove_Tensen_fast(BinHeader header, BinBits bits, int window, float k, float minDeltaG,
                                           float minEdge, int minPixels, int minSize, uint8_t** out, int* outStride,
                                           int left, int top, int right, int bottom);
int Niblack_DeltaG_NoizeRemove(BinHeader header, BinBits bits, int window, float k, float minDeltaG, float minEdge,
                               int minPixels, uint8_t** out, int* outStride, int left, int top, int right, int bottom);
int NiblackDeltaG(BinHeader header, BinBits bits, int window, float k, float minRatio, float minDeltaG, uint8_t** out,
                  int* outStride, int left, int top, int right, int bottom);
// Runs no first stage, so window, k and minDeltaG have no effect; only window2, scale, k2 and
// minDeltaG2 shape the result.
int NDG_SPNibFast(BinHeader header, BinBits bits, int window, float k, float minDeltaG, float ignored, int window2,
                  int scale, float k2, float minDeltaG2, float ignored2, uint8_t** out, int* outWidth, int* outHeight,
                  int* outStride, int left, int top, int right, int bottom);
// minDeltaG acts on the coarse first stage alone; weight goes to the magnified Otsu stage.
int NDG_SPOtsu(BinHeader header, BinBits bits, int window, float k, float minDeltaG, float ignored, int window2,
               int scale, float weight, uint8_t** out, int* outWidth, int* outHeight, int* outStride, int left, int top,
               int right, int bottom);
int NDG_TSubNibFast(BinHeader header, BinBits bits, int window, float k, float minDeltaG, float ignored, int window2,
                    int scale, float k2, uint8_t** out, int* outWidth, int* outHeight, int* outStride, int left,
                    int top, int right, int bottom);
// Runs the same plan as NDG_SPNibFast and gives the same image for equal window2, scale, k2 and
// minDeltaG2; window, k, minDeltaG and minEdge have no effect.
int EdgeNib_SPNibFast(BinHeader header, BinBits bits, int window, float k, float minDeltaG, float minEdge, int window2,
                      int scale, float k2, float minDeltaG2, float ignored, uint8_t** out, int* outWidth,
                      int* outHeight, int* outStride, int left, int top, int right, int bottom);
// Works like NDG_SPOtsu, but first drops specks of the coarse image whose mean outline strength is
// below minEdge.
int EdgeNib_SPOtsu(BinHeader header, BinBits bits, int window, float k, float minDeltaG, float minEdge, int window2,
                   int scale, float weight, uint8_t** out, int* outWidth, int* outHeight, int* outStride, int left,
                   int top, int right, int bottom);
// The one window serves both stages. Blobs are cleaned from the output only when scale is above 1.
int Niblack_DeltaG_PostProcess_SubPixel(BinHeader header, BinBits bits, int window, float k, float minDeltaG,
                                        float minEdge, int scale, float k2, uint8_t** out, int* outWidth,
                                        int* outHeight, int* outStride, int left, int top, int right, int bottom);
// Differs from the export above in using the grid first stage and in cleaning the output once as a
// whole, without the second pass by tiles.
int Niblack_DeltaG_PostProcess_SubPixel_Fast(BinHeader header, BinBits bits, int window, float k, float minDeltaG,
                                             float minEdge, int scale, float k2, uint8_t** out, int* outWidth,
                                             int* outHeight, int* outStride, int left, int top, int right,
                                             int bottom);
// Adds smoothing of the foreground grey values before the second stage; at scale 1 that step is
// skipped and the result equals that of Niblack_DeltaG_PostProcess_SubPixel.
int Niblack_DeltaG_PostProcess_SubPixel_Smooth2(BinHeader header, BinBits bits, int window, float k, float minDeltaG,
                                                float minEdge, int scale, float k2, uint8_t** out, int* outWidth,
                                                int* outHeight, int* outStride, int left, int top, int right,
                                                int bottom);
// The rectangle comes before the output pointers here, unlike in the other exports that take one.
int Otsu(BinHeader header, BinBits bits, int left, int top, int right, int bottom, uint8_t** out, int* outStride);
int BlkOtsu_SubPixel_NiblackF(BinHeader header, BinBits bits, int block, int minDeviation, int window, float k,
                              float minDeltaG, float ignored, int scale, uint8_t** out, int* outWidth, int* outHeight,
                              int* outStride, int left, int top, int right, int bottom);
int BlkOtsu_SubPixel_Otsu(BinHeader header, BinBits bits, int block, int minDeviation, int window, int scale,
                          float weight, uint8_t** out, int* outWidth, int* outHeight, int* outStride, int left,
                          int top, int right, int bottom);
int BlkOtsu_TSubNibFast(BinHeader header, BinBits bits, int block, int minDeviation, int window, int scale, float k,
                        uint8_t** out, int* outWidth, int* outHeight, int* outStride, int left, int top, int right,
                        int bottom);
int BlkOtsu_SubPixel_Niblack();
int BinarizeMobile(BinHeader header, BinBits bits, int window, int ignored1, int ignored2, int ignored3, int scale,
                   float k, uint8_t** out, int* outWidth, int* outHeight, int* outStride);
// Allocates no new image. An empty size returns kBinarizerOk at once, and a failed labelling
// leaves the image as it was and also returns kBinarizerOk.
int GetCharImg(uint8_t* image, int width, int height, int stride);
int FreeBinImg(uint8_t* image);

}  // extern "C"
