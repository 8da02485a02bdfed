#include "imaging/bitmap/CABitmap.h"

#include "platform/base/GlobalMemory.h"

CABitmap::CABitmap() = default;

CABitmap::~CABitmap() { CABitmap::Release(); }

void CABitmap::Release() {
    if (ownsMemory) {
        if (globalHandle) {
            plat::GlobalUnlock(globalHandle);
            plat::GlobalFree(globalHandle);
        }
        globalHandle = nullptr;
        ownsMemory = 0;
    }
    width = height = stride = size = 0;
    pixels = nullptr;
    bitsPerPixel = 0;
    reserved[0] = reserved[1] = 0;
    resolutionX = resolutionY = 0;
}

void CABitmap::Attach(int32_t w, int32_t h, int32_t bpp, int32_t rowStride, void* data) {
    if (ownsMemory) Release();
    width = w;
    height = h;
    bitsPerPixel = static_cast<uint8_t>(bpp);
    stride = rowStride;
    pixels = static_cast<uint8_t*>(data);
    size = h * rowStride;
}

void CABitmap::AttachDesc(const BitmapDesc& desc) {
    Attach(desc.width, desc.height, desc.bitsPerPixel, desc.stride, desc.pixels);
}

void* CABitmap::Detach() {
    void* handle = globalHandle;
    globalHandle = nullptr;
    ownsMemory = 0;
    return handle;
}

void CABitmap::GetDesc(BitmapDesc* desc) const {
    desc->pixels = pixels;
    desc->size = size;
    desc->bitsPerPixel = bitsPerPixel;
    desc->width = width;
    desc->height = height;
    desc->stride = stride;
}

void CABitmap::ClipBounds(int32_t b[4]) const {
    if (b[0] < width && b[1] < height) {
        if (b[0] < 0) b[0] = 0;
        if (b[1] < 0) b[1] = 0;
        if (b[2] > width - 1) b[2] = width - 1;
        if (b[3] > height - 1) b[3] = height - 1;
    } else {
        b[0] = b[1] = b[2] = b[3] = 0;
    }
}
