// The debug dump writers: a bitmap as an uncompressed BMP file (rows
// bottom-up, 1-bit ink written as palette entry 0, black) and a list of
// numbers as text.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapDump.h"
#include "platform/base/ByteOrder.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using plat::Put16;
using plat::Put32;

// Writes everything or reports failure.
bool WriteAll(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        // write may accept fewer bytes than asked, so the loop advances by what was taken. A
        // request for zero bytes succeeds without a call.
        const ssize_t k = ::write(fd, p, n);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// The 4- and 8-bit palette, filled per dump: dumps run one at a time.
uint8_t gPalette[256 * 4];

}  // namespace

int CABitmap::SaveBmp(const char* fileName, int32_t /*reserved*/) {
    // Created or reused, locked against every other writer, then emptied.
    const int fd = ::open(fileName, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    // Emptying waits until the lock is held, because truncating in open would wipe a file another
    // writer has locked. LOCK_NB makes a held lock fail at once instead of blocking.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    // A BMP with a positive height stores its bottom row first; flipping in memory lets the row
    // loop below run upwards from 0.
    FlipVertical();
    bool ok = true;
    const int32_t bpp = bitsPerPixel;
    if (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24) {
        const uint32_t paletteCount = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
        // Rows are padded to whole 32-bit words: a 1-bit row 33 pixels wide gives 64 / 32 * 4 = 8
        // bytes.
        const uint32_t rowBytes = static_cast<uint32_t>((width * bpp + 31) / 32 * 4);
        const uint32_t dataBytes = static_cast<uint32_t>(height) * rowBytes;
        // 14 bytes of file header and 40 of info header, then four bytes per palette entry: 62 for
        // 1 bit, 1078 for 8 bits.
        const uint32_t offset = 54 + 4 * paletteCount;
        // The rest starts as zero, which covers the fields not set below, such as compression (0
        // means none).
        uint8_t header[54] = {'B', 'M'};
        Put32(header + 2, offset + dataBytes);
        Put32(header + 10, offset);
        Put32(header + 14, 40);
        Put32(header + 18, static_cast<uint32_t>(width));
        Put32(header + 22, static_cast<uint32_t>(height));
        Put16(header + 26, 1);
        Put16(header + 28, static_cast<uint32_t>(bpp));
        Put32(header + 34, dataBytes);
        Put32(header + 38, static_cast<uint32_t>(xPelsPerMeter));
        Put32(header + 42, static_cast<uint32_t>(yPelsPerMeter));
        Put32(header + 46, paletteCount);
        Put32(header + 50, paletteCount);
        if (bpp == 1) {
            // A set bit in memory is ink; in the file entry 1 is white.
            Invert();
            static const uint8_t mono[8] = {0, 0, 0, 0, 255, 255, 255, 0};
            std::memcpy(gPalette, mono, sizeof mono);
        } else if (bpp != 24) {
            const auto* own = static_cast<const uint8_t*>(palette);
            for (uint32_t k = 0; k < paletteCount; ++k) {
                uint8_t* e = gPalette + 4 * k;
                if (own) {
                    // File entries run blue, green, red, zero, while the bitmap's palette has red
                    // first. It must hold paletteCount entries of four bytes.
                    e[0] = own[4 * k + 2];
                    e[1] = own[4 * k + 1];
                    e[2] = own[4 * k];
                } else {
                    // The 4-bit greys run from 15 for entry 0 to 255 for entry 15.
                    const uint8_t g = static_cast<uint8_t>(bpp == 4 ? 15 + 16 * k : k);
                    e[0] = e[1] = e[2] = g;
                }
                e[3] = 0;
            }
        }
        ok = WriteAll(fd, header, sizeof header) && WriteAll(fd, gPalette, 4 * paletteCount);
        static const uint8_t zeros[4] = {};
        for (int32_t y = 0; ok && y < height; ++y) {
            const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
            // A longer stride has its surplus bytes dropped; a shorter one is filled up with
            // zeros, so stride 5 with rowBytes 8 adds three.
            if (static_cast<uint32_t>(stride) >= rowBytes) {
                ok = WriteAll(fd, row, rowBytes);
            } else {
                ok = WriteAll(fd, row, static_cast<size_t>(stride));
                for (uint32_t left = rowBytes - static_cast<uint32_t>(stride); ok && left > 0;) {
                    const uint32_t n = left < 4 ? left : 4;
                    ok = WriteAll(fd, zeros, n);
                    left -= n;
                }
            }
        }
        // Runs after a failed write too, since a second complement is what restores the pixels.
        if (bpp == 1) Invert();
    }
    FlipVertical();
    // Closing also drops the lock, and an error reported only here still fails the dump.
    if (::close(fd) != 0) ok = false;
    return ok ? 0 : -1;
}

void SaveDoubles(const double* values, int32_t count, const char* path) {
    FILE* f = std::fopen(path, "wt");
    if (!f) {
        std::printf("ファイルが使用中かな");
        return;
    }
    // Six decimals are kept, so 0.1234567 is written as 0.123457; a count of zero or less leaves
    // the file empty.
    for (int32_t i = 0; i < count; ++i) std::fprintf(f, "%f\n", values[i]);
    std::fclose(f);
}
