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

// Allocates zero-filled, locked global memory for a bitmap and describes it
// (stride 0 = the 4-byte aligned row length). The handle, or null for a
// depth other than 1, 4, 8, 16 or 24 or when memory runs out.
void* AllocBitmapMemory(BitmapDesc* desc, int32_t width, int32_t height, int32_t bitsPerPixel, int32_t stride);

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

    // Releases the bitmap and gives it zero-filled pixels of its own (1, 4,
    // 8, 16 or 24 bits; stride 0 = the 4-byte aligned row length). 0, or -1
    // with the bitmap left empty.
    int Create(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t stride = 0);
    // Create with the other bitmap's width, height, depth and stride.
    int CreateLike(const CABitmap& other);
    // CreateLike, then the other's pixel bytes. 0 or -1.
    int CopyFrom(const CABitmap& other);
    // XORs the other's pixel bytes into this bitmap's when both have the
    // same width, height and stride: 0; else -1 and nothing changes.
    int XorFrom(const CABitmap& other);

    // The pixel value by depth (1-bit: non-zero for ink; 24-bit: the three
    // bytes as first << 16 | second << 8 | third): 0, or -1 outside.
    int GetPixel(int32_t x, int32_t y, uint32_t* value) const;
    // Writes a pixel by depth; coordinates outside are ignored.
    void SetPixel(int32_t x, int32_t y, uint32_t value);

    // Clips an {x, y, width, height} rectangle to the bitmap in place: when
    // x < width and y < height the rectangle is cut to the bitmap; otherwise
    // it becomes all zero.
    void ClipRect(int32_t rect[4]) const;

    // (Re)creates this bitmap as the source turned a quarter turn
    // anticlockwise over the inclusive bounds (clipped first), so that
    // destination (y - y1, x2 - x) = source (x, y). 0 or -1.
    int RotateQuarterAnticlockwise(const CABitmap& source, const int32_t bounds[4]);
    int RotateQuarterAnticlockwise(const CABitmap& source);
    // The quarter turn clockwise: destination (y2 - y, x - x1) = source (x, y).
    int RotateQuarterClockwise(const CABitmap& source, const int32_t bounds[4]);
    int RotateQuarterClockwise(const CABitmap& source);
    // The half turn: destination (x2 - x, y2 - y) = source (x, y).
    int RotateHalfTurn(const CABitmap& source, const int32_t bounds[4]);
    int RotateHalfTurn(const CABitmap& source);

    // (Re)creates this bitmap as the 1-bit source reduced by factor 2, 4 or
    // 8 in mode 1 (OR: a reduced pixel is ink when any pixel of its block
    // is). 0, or -1 for another factor or mode or when memory runs out.
    int Reduce(const CABitmap& source, int32_t factor, int32_t mode);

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
