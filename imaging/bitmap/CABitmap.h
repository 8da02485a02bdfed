// CABitmap: the bitmap class of the carrier-sheet engine's bitmap library.
// A bitmap either owns its pixels (global memory, freed by Release) or is a
// view on foreign pixels (releasing it frees nothing). 1-bit rows hold the
// leftmost pixel in the most significant bit; bit 1 is ink.
#pragma once

#include <cstdint>

// The library's pixel descriptor.
struct CABitmapInfo {
    uint8_t* bits;
    int32_t imageSize;  // bytes
    uint8_t bitsPerPixel;
    int32_t width;
    int32_t height;
    int32_t stride;
};

// Allocates zero-filled, locked global memory for a bitmap and describes it
// (stride 0 = the 4-byte aligned row length). The handle, or null for a
// depth other than 1, 4, 8, 16 or 24 or when memory runs out.
void* AllocBitmapMemory(CABitmapInfo* desc, int32_t width, int32_t height, int32_t bitsPerPixel, int32_t stride);

// An affine transform: (x, y) -> (m0 x + m1 y + tx, m2 x + m3 y + ty).
struct ABMatrix {
    double m0, m1, m2, m3, tx, ty;
    // Replaces the linear part by its inverse when the determinant is not
    // zero; returns the determinant. tx and ty stay.
    double InvertLinear();
};

// An inclusive pixel rectangle: a whole bitmap is {0, 0, width - 1, height - 1}.
struct ABRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    void Set(int32_t l, int32_t t, int32_t r, int32_t b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

class CABitmap {
public:
    // An empty bitmap: every field zero, owning nothing.
    CABitmap();
    // Releases the bitmap as a CABitmap.
    virtual ~CABitmap();
    // A bitmap of its own with the other's pixels (Copy).
    CABitmap(const CABitmap& other);
    CABitmap& operator=(const CABitmap& other);

    // Frees owned pixels (unlocks and frees the global memory, clears the
    // handle and the flag), then zeroes the geometry and the resolutions.
    // The palette pointer stays.
    virtual void Release();

    // Becomes a view on the given pixels (imageSize = height x stride), releasing
    // owned pixels first.
    void Attach(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t stride, void* bits);
    void AttachInfo(const CABitmapInfo& desc);

    // Hands the global-memory handle of owned pixels to the caller: clears
    // the handle and the flag, so that Release no longer frees them.
    void* Detach();

    // Describes the bitmap.
    void GetInfo(CABitmapInfo* desc) const;

    // Releases the bitmap and gives it zero-filled pixels of its own (1, 4,
    // 8, 16 or 24 bits; stride 0 = the 4-byte aligned row length). 0, or -1
    // with the bitmap left empty.
    int Create(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t stride = 0);
    // Create with the other bitmap's width, height, depth and stride.
    int CreateLike(const CABitmap& other);
    // CreateLike, then the other's pixel bytes. 0 or -1.
    // The resolution fields and the palette are not copied.
    int Copy(const CABitmap& other);
    // The pixel value by depth (1-bit: non-zero for ink; 24-bit: the three
    // bytes as first << 16 | second << 8 | third): 0, or -1 outside.
    int GetPixel(int32_t x, int32_t y, uint32_t* value) const;
    // Writes a pixel by depth; coordinates outside are ignored.
    void SetPixel(int32_t x, int32_t y, uint32_t value);
    // SetPixel at the coordinates rounded half up (x + 0.5 truncated).
    void SetPixelRounded(double x, double y, uint32_t value);
    // The colour of a 24-bit pixel (bytes blue, green, red): 0, or -1 outside.
    int GetRGB(int32_t x, int32_t y, uint8_t* red, uint8_t* green, uint8_t* blue) const;
    // Writes a 24-bit pixel; coordinates outside are ignored.
    void SetRGB(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue);

    // Clips an {x, y, width, height} rectangle to the bitmap in place: when
    // x < width and y < height the rectangle is cut to the bitmap; otherwise
    // it becomes all zero.
    void ClipXYWH(int32_t rect[4]) const;
    void GetClippedXYWH(int32_t out[4], const int32_t rect[4]) const;
    // Clips an inclusive rectangle as ClipBounds does.
    void ClipRect(ABRect& rect) const;
    void GetClippedRect(ABRect* out, const ABRect& rect) const;

    // Whole-image and rectangle operations. One that produces an image
    // (re)creates this bitmap (earlier content released, new pixels zero)
    // from the source; a rectangle is clipped to the source first. Results
    // are 0, or the negative result of the Create or Copy that failed.

    // This bitmap = the clipped rectangle of the source, same depth.
    int Crop(const CABitmap& source, const ABRect& rect);
    // Sets every pixel of the clipped rectangle to value (1-bit: any non-zero
    // value is ink).
    void FillRect(const ABRect& rect, uint32_t value);
    // Complements every pixel byte, row padding included. 0.
    int Invert();
    // Copy of the source (unless it is this bitmap), then Invert.
    int InvertFrom(const CABitmap& source);
    // 1-bit only (-1 otherwise): complements the clipped rectangle. 0.
    int InvertRect(const ABRect& rect);
    // XORs the other's pixel bytes into this bitmap's when both have the
    // same width, height and stride: 0; else -1 and nothing changes.
    int Xor(const CABitmap& other);
    // This bitmap = a XOR b.
    int XorOf(const CABitmap& a, const CABitmap& b);
    // This bitmap = the 8-bit grey image of the clipped rectangle of a
    // 24-bit source ((Tr[red] + Tg[green] + Tb[blue]) >> 8, so white is
    // 254); a source of another depth leaves this bitmap empty, result 0.
    int ToGray8(const CABitmap& source, const ABRect& rect);
    int ToGray8All(const CABitmap& source);
    // Moves the content of a 1-bit bitmap by one pixel (up and down move
    // whole rows and serve every depth); the form with a source starts
    // from a Copy of it. 0.
    int ShiftLeft();
    int ShiftRight();
    int ShiftUp();
    int ShiftDown();
    int ShiftLeftUp();
    int ShiftLeftDown();
    int ShiftRightUp();
    int ShiftRightDown();
    int ShiftLeft(const CABitmap& source);
    int ShiftRight(const CABitmap& source);
    int ShiftUp(const CABitmap& source);
    int ShiftDown(const CABitmap& source);
    int ShiftLeftUp(const CABitmap& source);
    int ShiftLeftDown(const CABitmap& source);
    int ShiftRightUp(const CABitmap& source);
    int ShiftRightDown(const CABitmap& source);
    // Reverses the order of the rows in place.
    void FlipVertical();

    // Writes the bitmap as an uncompressed BMP file (1, 4, 8 or 24 bits;
    // 4- and 8-bit images with their palette or grey levels; any other
    // depth leaves the file empty), locked against other writers while it
    // is written. The bitmap is flipped (and 1-bit images inverted) while
    // the rows are written and restored before it returns. 0, or -1 when
    // the file cannot be opened or a write fails. The second argument is
    // not used.
    int SaveBmp(const char* fileName, int32_t reserved = 0);

    // (Re)creates this bitmap as the clipped rectangle of the source turned
    // a quarter turn anticlockwise: destination (y - top, right - x) =
    // source (x, y). 0 or -1.
    int Rotate90(const CABitmap& source, const ABRect& rect);
    int Rotate90All(const CABitmap& source);
    // The quarter turn clockwise over inclusive bounds {x1, y1, x2, y2}:
    // destination (y2 - y, x - x1) = source (x, y).
    int RotateQuarterClockwise(const CABitmap& source, const int32_t bounds[4]);
    int RotateQuarterClockwise(const CABitmap& source);
    // The half turn: destination (x2 - x, y2 - y) = source (x, y).
    int RotateHalfTurn(const CABitmap& source, const int32_t bounds[4]);
    int RotateHalfTurn(const CABitmap& source);

    // (Re)creates this bitmap as the 1-bit source reduced by factor 2, 4 or
    // 8 in both directions: mode 1 OR (a reduced pixel is ink when any pixel
    // of its block is), 2 AND (when all are; at factor 8 as OR), 3 the
    // block's top-left pixel; any other mode gives a white image. 0, or -1
    // for another factor or when memory runs out (this bitmap then empty).
    int Reduce(const CABitmap& source, int32_t factor, int32_t mode);
    // (Re)creates this bitmap as the whole source turned by angle degrees
    // (clockwise on the screen for positive angles), nearest pixel, large
    // enough for every turned pixel. 0, the result of a failed Create, or -1
    // when the turn cannot be inverted. The third argument is not used.
    int Rotate(const CABitmap& source, double angle, int32_t reserved = 0);

    // Clips an inclusive {x1, y1, x2, y2} rectangle to the bitmap in place:
    // when x1 < width and y1 < height, x1 and y1 rise to at least 0 and x2,
    // y2 drop to at most width - 1, height - 1; otherwise all four become 0.
    void ClipBounds(int32_t bounds[4]) const;

    int32_t GetXPelsPerMeter() const { return xPelsPerMeter; }
    int32_t GetYPelsPerMeter() const { return yPelsPerMeter; }

    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t* bits = nullptr;
    int32_t imageSize = 0;  // stride x height
    uint8_t bitsPerPixel = 0;
    uint8_t owned = 0;
    uint16_t xDpi = 0;  // dots per inch, 0 when unknown
    uint16_t yDpi = 0;
    int32_t xPelsPerMeter = 0;  // the resolutions a BMP dump writes
    int32_t yPelsPerMeter = 0;
    void* memoryHandle = nullptr;
    void* palette = nullptr;
};
