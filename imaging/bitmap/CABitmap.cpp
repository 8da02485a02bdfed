/*
 * Holds a packed bitmap that either owns its pixels or borrows them, and gives bounds-checked
 * pixel access and clipping. Create allocates through AllocBitmapMemory, attaches the block and
 * only then marks it as owned; Attach alone borrows. Release frees owned memory and empties the
 * object, and runs before any new allocation. Rows are always found through stride, so padding and
 * caller-chosen row lengths work throughout.
 */
#include "imaging/bitmap/CABitmap.h"

#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

CABitmap::CABitmap() = default;

// The qualified name calls this class's Release directly, without virtual dispatch.
CABitmap::~CABitmap() { CABitmap::Release(); }

// A constructor cannot return Copy's -1; after a failed copy the new bitmap is simply empty.
CABitmap::CABitmap(const CABitmap& other) { Copy(other); }

CABitmap& CABitmap::operator=(const CABitmap& other) {
    // Copy releases this bitmap first, so self-assignment would destroy the pixels before they are
    // read.
    if (this != &other) Copy(other);
    return *this;
}

void CABitmap::Release() {
    if (owned) {
        if (memoryHandle) {
            plat::GlobalUnlock(memoryHandle);
            plat::GlobalFree(memoryHandle);
        }
        memoryHandle = nullptr;
        owned = 0;
    }
    // Borrowed pixels are only forgotten here; freeing them stays with their owner.
    width = height = stride = imageSize = 0;
    bits = nullptr;
    bitsPerPixel = 0;
    xDpi = yDpi = 0;
    xPelsPerMeter = yPelsPerMeter = 0;
}

void CABitmap::Attach(int32_t w, int32_t h, int32_t bpp, int32_t rowStride, void* data) {
    // Frees the old block before taking the new pointer, so data must not point into memory this
    // bitmap owns. The resolution fields are reset only on this path.
    if (owned) Release();
    width = w;
    height = h;
    bitsPerPixel = static_cast<uint8_t>(bpp);
    stride = rowStride;
    bits = static_cast<uint8_t*>(data);
    imageSize = h * rowStride;
}

void CABitmap::AttachInfo(const CABitmapInfo& desc) {
    Attach(desc.width, desc.height, desc.bitsPerPixel, desc.stride, desc.bits);
}

// Passes the still locked block to the caller, who must unlock and free it. Size and bits stay
// set, so the bitmap goes on as a borrower and is usable only while that block lives. Without an
// owned block the result is normally null.
void* CABitmap::Detach() {
    void* handle = memoryHandle;
    memoryHandle = nullptr;
    owned = 0;
    return handle;
}

void CABitmap::GetInfo(CABitmapInfo* desc) const {
    desc->bits = bits;
    desc->imageSize = imageSize;
    desc->bitsPerPixel = bitsPerPixel;
    desc->width = width;
    desc->height = height;
    desc->stride = stride;
}

void CABitmap::ClipBounds(int32_t b[4]) const {
    // Bounds are left, top, right, bottom, all inclusive. On a 100 x 50 bitmap {-5, 10, 120, 60}
    // becomes {0, 10, 99, 49}. Only the left and top edges are tested here, so a box wholly to the
    // left keeps its negative right edge and comes out with right < left.
    if (b[0] < width && b[1] < height) {
        if (b[0] < 0) b[0] = 0;
        if (b[1] < 0) b[1] = 0;
        if (b[2] > width - 1) b[2] = width - 1;
        if (b[3] > height - 1) b[3] = height - 1;
    } else {
        b[0] = b[1] = b[2] = b[3] = 0;
    }
}

namespace {

bool KnownDepth(int32_t bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24; }

}  // namespace

void* AllocBitmapMemory(CABitmapInfo* desc, int32_t width, int32_t height, int32_t bpp, int32_t stride) {
    // An empty bitmap has no memory to give: it fails as a failed allocation.
    if (!KnownDepth(bpp) || width <= 0 || height <= 0) return nullptr;
    // Rows are padded to 32 bits: 33 pixels at 1 bit give 64 / 32 x 4 = 8 bytes. A non-zero stride
    // is taken as given and must hold a full row.
    if (stride == 0) stride = (width * bpp + 31) / 32 * 4;
    const size_t bytes = static_cast<size_t>(height) * static_cast<size_t>(stride);
    // GHND asks for movable, zero-filled memory: pixels start at 0, and the handle needs
    // GlobalLock to yield an address.
    void* handle = plat::GlobalAlloc(plat::GHND, bytes);
    if (!handle) return nullptr;
    void* data = plat::GlobalLock(handle);
    if (!data) {
        plat::GlobalFree(handle);
        return nullptr;
    }
    desc->bits = static_cast<uint8_t*>(data);
    desc->imageSize = static_cast<int32_t>(bytes);
    desc->bitsPerPixel = static_cast<uint8_t>(bpp);
    desc->width = width;
    desc->height = height;
    desc->stride = stride;
    return handle;
}

int CABitmap::Create(int32_t w, int32_t h, int32_t bpp, int32_t rowStride) {
    // The old pixels go first, so a failed Create leaves an empty bitmap, not the previous one.
    Release();
    CABitmapInfo desc{};
    void* handle = AllocBitmapMemory(&desc, w, h, bpp, rowStride);
    if (!handle) return -1;
    AttachInfo(desc);
    xDpi = yDpi = 0;
    xPelsPerMeter = yPelsPerMeter = 0;
    // Ownership is set after AttachInfo, because Attach releases whatever is marked as owned.
    memoryHandle = handle;
    owned = 1;
    return 0;
}

int CABitmap::CreateLike(const CABitmap& other) {
    // Taking over the stride keeps the row layout identical, which lets Copy move the image as one
    // block.
    return Create(other.width, other.height, other.bitsPerPixel, other.stride);
}

int CABitmap::Copy(const CABitmap& other) {
    // The source must not be this bitmap or a view of its memory, since Create frees that first.
    // An empty source gives -1 and leaves this bitmap empty. Resolution is not carried over.
    if (CreateLike(other) != 0) return -1;
    if (other.imageSize > 0) std::memcpy(bits, other.bits, static_cast<size_t>(other.imageSize));
    return 0;
}

int CABitmap::GetPixel(int32_t x, int32_t y, uint32_t* value) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
    switch (bitsPerPixel) {
        // Returns the bit in place, not 1: x = 3 gives 0x10. Test for non-zero.
        case 1: *value = row[x >> 3] & (0x80u >> (x & 7)); break;
        // The even column sits in the high half of the byte.
        case 4: *value = (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4); break;
        case 8: *value = row[x]; break;
        case 16: {
            uint16_t v;
            std::memcpy(&v, row + 2 * x, 2);
            *value = v;
            break;
        }
        case 24: {
            const uint8_t* p = row + 3 * x;
            *value = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
            break;
        }
        // Other depths leave *value untouched yet still return 0.
        default: break;
    }
    return 0;
}

void CABitmap::SetPixel(int32_t x, int32_t y, uint32_t value) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
    // Uses the same value layout as GetPixel, so a value read there can be written back at the
    // same depth; at 1 bit any non-zero value sets the pixel.
    switch (bitsPerPixel) {
        case 1:
            if (value) {
                row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
            } else {
                row[x >> 3] &= static_cast<uint8_t>(~(0x80u >> (x & 7)));
            }
            break;
        case 4:
            if (x & 1) {
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0u) | (value & 0x0Fu));
            } else {
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0Fu) | (value & 0x0Fu) << 4);
            }
            break;
        case 8: row[x] = static_cast<uint8_t>(value); break;
        case 16: {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(row + 2 * x, &v, 2);
            break;
        }
        case 24:
            row[3 * x] = static_cast<uint8_t>(value >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(value);
            break;
        default: break;
    }
}

void CABitmap::SetPixelRounded(double x, double y, uint32_t value) {
    // The cast truncates toward zero: 2.5 goes to 3, while -1.2 becomes -0.7 and lands on 0,
    // inside the bitmap.
    SetPixel(static_cast<int32_t>(x + 0.5), static_cast<int32_t>(y + 0.5), value);
}

int CABitmap::GetRGB(int32_t x, int32_t y, uint8_t* red, uint8_t* green, uint8_t* blue) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    // Three bytes per pixel, stored blue, green, red, whatever bitsPerPixel says; call it on
    // 24-bit bitmaps only.
    const uint8_t* p = bits + static_cast<ptrdiff_t>(y) * stride + 3 * static_cast<ptrdiff_t>(x);
    *blue = p[0];
    *green = p[1];
    *red = p[2];
    return 0;
}

void CABitmap::SetRGB(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = bits + static_cast<ptrdiff_t>(y) * stride + 3 * static_cast<ptrdiff_t>(x);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

void CABitmap::ClipRect(ABRect& rect) const {
    int32_t b[4] = {rect.left, rect.top, rect.right, rect.bottom};
    ClipBounds(b);
    rect.Set(b[0], b[1], b[2], b[3]);
}

void CABitmap::GetClippedRect(ABRect* out, const ABRect& rect) const {
    *out = rect;
    ClipRect(*out);
}

void CABitmap::GetClippedXYWH(int32_t out[4], const int32_t r[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = r[i];
    ClipXYWH(out);
}

void CABitmap::ClipXYWH(int32_t r[4]) const {
    if (r[0] < width && r[1] < height) {
        const int32_t x = std::max(r[0], 0), y = std::max(r[1], 0);
        // Uses the unclipped r[0] and r[1], so it must precede the writes below. On a 100 x 50
        // bitmap {-5, 10, 20, 60} becomes {0, 10, 15, 40}. A rectangle wholly to the left or above
        // yields a zero or negative size, which callers must treat as empty.
        const int32_t w = std::min(r[0] + r[2], width) - x, h = std::min(r[1] + r[3], height) - y;
        r[0] = x;
        r[1] = y;
        r[2] = w;
        r[3] = h;
    } else {
        r[0] = r[1] = r[2] = r[3] = 0;
    }
}
