// CABitmap: the bitmap class of the carrier-sheet engine's bitmap library.
// A bitmap either owns its pixels (global memory, freed by Release) or is a
// view on foreign pixels (releasing it frees nothing). 1-bit rows hold the
// leftmost pixel in the most significant bit; bit 1 is ink.
#pragma once

#include <cstdint>

// The library's pixel descriptor.
struct BitmapDesc {
    uint8_t* pixels;
    int32_t size;  // bytes
    uint8_t bitsPerPixel;
    int32_t width;
    int32_t height;
    int32_t stride;
};

class CABitmap {
public:
    // An empty bitmap: every field zero, owning nothing.
    CABitmap();
    // Releases the bitmap as a CABitmap.
    virtual ~CABitmap();
    CABitmap(const CABitmap&) = delete;
    CABitmap& operator=(const CABitmap&) = delete;

    // Frees owned pixels (unlocks and frees the global memory, clears the
    // handle and the flag), then zeroes the geometry, the reserved words and
    // the resolutions. The palette pointer stays.
    virtual void Release();

    // Becomes a view on the given pixels (size = height x stride), releasing
    // owned pixels first.
    void Attach(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t stride, void* pixels);
    void AttachDesc(const BitmapDesc& desc);

    // Hands the global-memory handle of owned pixels to the caller: clears
    // the handle and the flag, so that Release no longer frees them.
    void* Detach();

    // Describes the bitmap.
    void GetDesc(BitmapDesc* desc) const;

    // Clips an inclusive {x1, y1, x2, y2} rectangle to the bitmap in place:
    // when x1 < width and y1 < height, x1 and y1 rise to at least 0 and x2,
    // y2 drop to at most width - 1, height - 1; otherwise all four become 0.
    void ClipBounds(int32_t bounds[4]) const;

    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t* pixels = nullptr;
    int32_t size = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t ownsMemory = 0;
    int32_t reserved[2] = {0, 0};
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;
    void* globalHandle = nullptr;
    void* palette = nullptr;
};
