// The grey region buffer every export starts from, and the BinImg it writes.
#pragma once

#include <cstdint>

namespace plat {
struct BITMAPINFOHEADER;
}

namespace binarizer {

// How a 24-bit pixel (B, G, R) becomes grey.
enum class GreyFormula {
    Grey1000,  // (299 R + 587 G + 114 B + 500) / 1000
    Grey1024,  // (306 R + 601 G + 117 B + 512) >> 10
};

uint8_t Grey1000(uint8_t r, uint8_t g, uint8_t b);
uint8_t Grey1024(uint8_t r, uint8_t g, uint8_t b);

// An 8-bit image of the region: rows of (w + 3) / 4 x 4 bytes, either the
// caller's rows read in place or a copy that Release frees.
struct GreyRegion {
    const uint8_t* px = nullptr;
    int w = 0;
    int h = 0;
    int stride = 0;
    uint8_t* owned = nullptr;

    void Release();
};

// Builds the grey region of the inclusive rectangle: kBinarizerOk, or
// kBinarizerBadDepth (bit depth not 8 or 24, region outside the image) before
// anything is allocated, or kBinarizerNoMemory.
int BuildGreyRegion(const plat::BITMAPINFOHEADER* header, const uint8_t* bits, int left, int top, int right,
                    int bottom, GreyFormula formula, GreyRegion& out);

// Row size of a BinImg w pixels wide.
inline int BinImgStride(int w) { return (w + 31) / 32 * 4; }
// A zero-filled BinImg of h rows of `stride` bytes from the tracked allocator.
uint8_t* AllocBinImg(int stride, int h);
int FreeBinImgBlock(uint8_t* image);

}  // namespace binarizer
