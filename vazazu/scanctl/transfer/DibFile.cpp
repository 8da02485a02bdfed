/*
 * Puts a 14-byte file header in front of a packed DIB's own bytes, which already have the order a
 * .bmp file needs: info header, palette, pixels. SaveDibFile locks the memory, asks
 * GetDibPaletteSize where the pixels begin, settles the image size and writes both blocks.
 */
#include "vazazu/scanctl/transfer/DibFile.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/ByteOrder.h"

#include <cstdio>
#include <cstring>

namespace {

using plat::Get16;
using plat::Get32;
using plat::Put16;
using plat::Put32;

constexpr DWORD kInfoHeaderSize = 40;

}  // namespace

// A header size other than 40 is read as the older core header with 3-byte palette entries, so 8
// bits give 256 * 3 = 768. A 40-byte header uses 4-byte entries, and a nonzero colour count at
// offset 32 overrides the depth.
WORD GetDibPaletteSize(const void* header) {
    const auto* h = static_cast<const BYTE*>(header);
    if (Get32(h) != kInfoHeaderSize) {
        const WORD bits = Get16(h + 10);
        return bits == 1 ? 6 : bits == 4 ? 48 : bits == 8 ? 768 : 0;
    }
    const DWORD used = Get32(h + 32);
    if (used != 0) return static_cast<WORD>(used * 4);
    const WORD bits = Get16(h + 14);
    return bits == 1 ? 8 : bits == 4 ? 64 : bits == 8 ? 1024 : 0;
}

int SaveDibFile(void* dib, const char* path) {
    if (!dib) return 20;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return 4;
    auto* h = static_cast<BYTE*>(plat::GlobalLock(dib));
    if (!h) {
        std::fclose(file);
        return 3;
    }
    if (Get32(h) != kInfoHeaderSize) {
        plat::GlobalUnlock(dib);
        std::fclose(file);
        return 0;
    }
    const DWORD palette = GetDibPaletteSize(h);
    DWORD bytes = kInfoHeaderSize + palette;
    const DWORD compression = Get32(h + 16);
    if (compression == 1 || compression == 2) {
        bytes += Get32(h + 20);
    } else {
        // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4
        // gives 32 bytes. The result is also stored in the caller's locked header.
        const DWORD image = (Get16(h + 14) * Get32(h + 4) + 31) / 32 * 4 * Get32(h + 8);
        Put32(h + 20, image);
        bytes += image;
    }
    BYTE fh[14];
    Put16(fh, 0x4D42);
    Put32(fh + 2, bytes + 14);
    Put32(fh + 6, 0);
    Put32(fh + 10, 14 + kInfoHeaderSize + palette);
    std::fwrite(fh, 1, sizeof fh, file);
    const size_t written = std::fwrite(h, 1, bytes, file);
    plat::GlobalUnlock(dib);
    const bool closed = std::fclose(file) == 0;
    return written == 0 || !closed ? 4 : 0;
}
