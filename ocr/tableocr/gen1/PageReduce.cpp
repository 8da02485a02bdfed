/*
 * Shrinks a 1-bit page so that an output pixel is black as soon as one source pixel of its block
 * is black. S_StretchImg picks the factor from the resolution and hands the work to the kernels
 * tbl_reduce_or2 or tbl_reduce_or8, while S_MakeReduceImage takes the caller's factor and works
 * from a table of bit patterns built for it. Both allocate the result through AllocPage, and the
 * reducers only ever OR black bits into it, so the buffer has to start out zeroed. The output
 * parameters are written last, after every allocation has succeeded.
 */
#include "ocr/tableocr/gen1/PageReduce.h"

#include "ocr/base/TrackedAlloc.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kReduceUnit = "S_StretchImg";

// Four output bits (in the low nibble) of one source byte: pairs ORed.
constexpr std::array<uint8_t, 256> kPairs = [] {
    // Example: 0x90 is the pairs 10 01 00 00, so output bits 0 and 1 of the nibble are set and the
    // entry is 0xC.
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int v = 0;
        for (int i = 0; i < 4; ++i)
            if ((b >> (6 - 2 * i)) & 3) v |= 8 >> i;
        t[static_cast<size_t>(b)] = static_cast<uint8_t>(v);
    }
    return t;
}();

uint8_t* AllocPage(size_t bytes, const char* unit) {
    // An empty page still asks for one byte, so that null can be read as lack of memory alone.
    return static_cast<uint8_t*>(tracked_calloc(bytes ? bytes : 1, 1, unit, __LINE__));
}

bool RowWhite(const uint8_t* row, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Eight bytes are tested at once; memcpy makes the load valid at whatever alignment the
        // row has.
        uint64_t v;
        std::memcpy(&v, row + i, 8);
        if (v) return false;
    }
    for (; i < n; ++i)
        if (row[i]) return false;
    return true;
}

// Output bits of one source byte for a factor b: the pixels 8i .. 8i + 7
// land on output pixels from (8i) / b on; the phase is (8i) mod b.
struct ByteSpread {
    // The first index is the phase, which stays below the factor; the factor is at most 8, hence
    // eight tables.
    uint8_t bits[8][256];  // left-aligned: bit 7 = the first output pixel
};

void BuildSpread(ByteSpread& s, int b) {
    for (int phase = 0; phase < b; ++phase)
        for (int v = 0; v < 256; ++v) {
            unsigned out = 0;
            for (int p = 0; p < 8; ++p)
                if ((v >> (7 - p)) & 1) out |= 0x80u >> ((phase + p) / b);
            s.bits[phase][v] = static_cast<uint8_t>(out);
        }
}

}  // namespace

void tbl_reduce_or2(const uint8_t* src, int rowBytes, int height, uint8_t* out, int outBytes) {
    for (int y = 0; y < height; y += 2) {
        const uint8_t* a = src + static_cast<size_t>(rowBytes) * y;
        // With an odd height the last row has no partner and is reduced on its own.
        const uint8_t* b = y + 1 < height ? a + rowBytes : nullptr;
        uint8_t* o = out + static_cast<size_t>(outBytes) * (y / 2);
        int i = 0;
        for (; i + 1 < rowBytes; i += 2) {
            const unsigned v0 = a[i] | (b ? b[i] : 0), v1 = a[i + 1] | (b ? b[i + 1] : 0);
            if (v0 | v1) o[i / 2] |= static_cast<uint8_t>(kPairs[v0] << 4 | kPairs[v1]);
        }
        // An odd row length leaves one byte, which fills just the high nibble of the last output
        // byte.
        if (i < rowBytes) o[i / 2] |= static_cast<uint8_t>(kPairs[a[i] | (b ? b[i] : 0)] << 4);
    }
}

void tbl_reduce_or8(const uint8_t* src, int rowBytes, int height, uint8_t* out, int outBytes) {
    for (int y0 = 0; y0 < height; y0 += 8) {
        const int rows = height - y0 < 8 ? height - y0 : 8;
        uint8_t* o = out + static_cast<size_t>(outBytes) * (y0 / 8);
        for (int r = 0; r < rows; ++r) {
            const uint8_t* s = src + static_cast<size_t>(rowBytes) * (y0 + r);
            // One source byte is eight pixels wide and so becomes one output bit: byte 10 sets bit
            // 0x20 of output byte 1.
            for (int i = 0; i < rowBytes; ++i)
                if (s[i]) o[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
        }
    }
}

int S_StretchImg(const TablePageDesc* page, int* width, int* height, uint8_t** pixels, int* resolution, int* factor,
                 int) {
    int r = page->resolution;
    const int rowBytes = page->rowBytes, h = page->height;
    int f = 1;
    if (r <= 100) {
        f = 1;
    } else if (r <= 400) {
        f = 2;
        r >>= 1;
    } else if (r <= 600) {
        f = 2;
        // 600 dpi is reported as 200 after halving, although the pixels themselves are only
        // halved.
        r = 400 >> 1;
    } else {
        f = 8;
        r >>= 3;
    }
    if (f == 1) {
        uint8_t* out = AllocPage(static_cast<size_t>(rowBytes) * h, kReduceUnit);
        if (!out) return 10;
        std::memcpy(out, page->pixels, static_cast<size_t>(rowBytes) * h);
        *width = rowBytes * 8;
        *height = h;
        *pixels = out;
        *resolution = r;
        *factor = 1;
        return 0;
    }
    const int outH = (h + f - 1) / f;
    // Both divisions round up: 5 source bytes are 40 pixels, 20 after halving, held in 3 bytes.
    // The reported width is then 24, padding included.
    const int outBytes = ((rowBytes * 8 + f - 1) / f + 7) / 8;
    uint8_t* out = AllocPage(static_cast<size_t>(outBytes) * outH, kReduceUnit);
    if (!out) return 10;
    if (f == 2)
        tbl_reduce_or2(page->pixels, rowBytes, h, out, outBytes);
    else
        tbl_reduce_or8(page->pixels, rowBytes, h, out, outBytes);
    *width = outBytes * 8;
    *height = outH;
    *pixels = out;
    *resolution = r;
    *factor = f;
    return 0;
}

int S_MakeReduceImage(const TablePageDesc* page, int* width, int* height, uint8_t** pixels, int* resolution,
                      int* factor) {
    int b = *factor;
    if (b < 2) b = 1;
    else if (b >= 8) b = 8;
    const int rowBytes = page->rowBytes, h = page->height;
    if (b == 1) {
        uint8_t* out = AllocPage(static_cast<size_t>(rowBytes) * h, "S_MakeReduceImage");
        if (!out) return 10;
        std::memcpy(out, page->pixels, static_cast<size_t>(rowBytes) * h);
        *width = rowBytes * 8;
        *height = h;
        *pixels = out;
        *resolution = page->resolution;
        *factor = 1;
        return 0;
    }
    const int outW = ((rowBytes * 8 + b - 1) / b + 7) / 8 * 8, outBytes = outW / 8;
    const int outH = (h + b - 1) / b;
    uint8_t* out = AllocPage(static_cast<size_t>(outBytes) * outH, "S_MakeReduceImage");
    if (!out) return 10;
    auto* blank = static_cast<uint8_t*>(tracked_calloc(h ? static_cast<size_t>(h) : 1, 1, "S_MakeReduceImage", __LINE__));
    auto* spread = static_cast<ByteSpread*>(tracked_malloc(sizeof(ByteSpread), "S_MakeReduceImage", __LINE__));
    // If either helper is missing, all three buffers go back and the caller's outputs, *factor
    // included, keep their values.
    if (!blank || !spread) {
        tracked_free(spread, "S_MakeReduceImage", __LINE__);
        tracked_free(blank, "S_MakeReduceImage", __LINE__);
        tracked_free(out, "S_MakeReduceImage", __LINE__);
        return 10;
    }
    for (int y = 0; y < h; ++y) blank[y] = RowWhite(page->pixels + static_cast<size_t>(rowBytes) * y, rowBytes);
    BuildSpread(*spread, b);
    for (int y = 0; y < h; ++y) {
        if (blank[y]) continue;
        const uint8_t* s = page->pixels + static_cast<size_t>(rowBytes) * y;
        uint8_t* o = out + static_cast<size_t>(outBytes) * (y / b);
        for (int i = 0; i < rowBytes; ++i) {
            if (!s[i]) continue;
            // The byte's first pixel 8i falls on output pixel x0, phase pixels into that block.
            // For b = 3 and i = 1 this gives x0 = 2 and phase 2, so source pixel 8 lands on output
            // pixel 2 and pixel 9 on 3.
            const int x0 = 8 * i / b, phase = 8 * i % b;
            const unsigned bits = spread->bits[phase][s[i]];
            // Left-aligned from output pixel x0: up to five bits, over two bytes.
            const unsigned w = bits << (8 - (x0 & 7));
            o[x0 >> 3] |= static_cast<uint8_t>(w >> 8);
            // The second byte is touched only when a black bit really falls in it; at the end of a
            // row it would lie outside the row, and no bit can reach it there.
            if (w & 0xFF) o[(x0 >> 3) + 1] |= static_cast<uint8_t>(w);
        }
    }
    tracked_free(spread, "S_MakeReduceImage", __LINE__);
    tracked_free(blank, "S_MakeReduceImage", __LINE__);
    *width = outW;
    *height = outH;
    *pixels = out;
    *resolution = page->resolution / b;
    *factor = b;
    return 0;
}
