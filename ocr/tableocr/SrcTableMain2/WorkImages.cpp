/*
 * Produces reduced one-bit, 24-bit colour and 8-bit grey images from one-bit rows and packed DIBs.
 * The one-bit reducers sum black pixels per block through AddRowCounts and turn each sum into a
 * grey share or a majority bit; the DIB readers parse the header with ReadDib, then fetch pixels
 * through Row and DibPixel. Callers supply the output buffers, already sized for the padded rows.
 * The colour producers fill their header before any pixel, and colourToGrey takes size and depth
 * from such a header, so the colour image has to exist before makeGreyImage runs.
 */
#include "ocr/tableocr/SrcTableMain2/WorkImages.h"

#include <algorithm>
#include <cstring>

namespace {

// Copying through memcpy lets the field sit at an address that is not aligned for its type; Read16
// does the same.
int32_t Read32(const void* p, int offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + offset, 4);
    return v;
}
uint16_t Read16(const void* p, int offset) {
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + offset, 2);
    return v;
}

// Rounds the row up to a multiple of four bytes: width 5 needs 15 bytes and gets 16.
int ColourStride(int width) { return (3 * width + 3) / 4 * 4; }

// The geometry of a packed DIB and its palette.
struct Dib {
    int width = 0, height = 0, depth = 0;
    bool bottomUp = false;
    const uint8_t* palette = nullptr;
    int paletteCount = 0;
    // Negative marks a depth ReadDib does not handle; bits is then still null, so Row may be
    // called only after this has been tested.
    int64_t stride = 0;
    const uint8_t* bits = nullptr;
    // Row y counted from the top.
    const uint8_t* Row(int y) const { return bits + stride * (bottomUp ? height - 1 - y : y); }
};

Dib ReadDib(const void* header, const void* bits) {
    Dib d;
    const uint32_t size = static_cast<uint32_t>(Read32(header, 0));
    d.width = Read32(header, 4);
    const int32_t h = Read32(header, 8);
    // The sign only tells the row order, so it moves into bottomUp and height stays a plain count
    // for the loops.
    d.height = h < 0 ? -h : h;
    d.bottomUp = h > 0;
    d.depth = Read16(header, 14);
    const int used = Read32(header, 32);
    // A zero colour count stands for the full palette of the depth, 16 entries at 4 bits. A
    // non-zero count is kept at 24 bits too, because the pixels of a packed DIB start after those
    // entries.
    d.paletteCount = used ? used : (d.depth == 1 ? 2 : d.depth == 4 ? 16 : d.depth == 8 ? 256 : 0);
    // The palette follows a header of the length it states itself; a zero length, as
    // reduceBitsToColour writes, is taken as 40.
    d.palette = static_cast<const uint8_t*>(header) + (size ? size : 40);
    const int64_t w = d.width;
    switch (d.depth) {
        case 1: d.stride = (w + 7) / 8; break;
        case 4: d.stride = (w + 1) / 2; break;
        case 8: d.stride = w; break;
        case 24: d.stride = 3 * w; break;
        default: d.stride = -1; return d;
    }
    // DIB rows are padded to four bytes: 100 one-bit pixels take 13 bytes and occupy 16.
    d.stride = (d.stride + 3) / 4 * 4;
    // Without separate bits the DIB is packed, and its pixels follow the palette at four bytes an
    // entry.
    d.bits = bits ? static_cast<const uint8_t*>(bits) : d.palette + 4 * static_cast<int64_t>(d.paletteCount);
    return d;
}

// Blue, green, red of pixel x of a row.
inline void DibPixel(const Dib& d, const uint8_t* row, int x, uint8_t* bgr) {
    int index;
    switch (d.depth) {
        case 24:
            bgr[0] = row[3 * x];
            bgr[1] = row[3 * x + 1];
            bgr[2] = row[3 * x + 2];
            return;
        case 8: index = row[x]; break;
        // The left pixel of a pair is the high half of the byte: x = 5 reads the low half of byte
        // 2.
        case 4: index = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; break;
        default: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
    }
    // An index beyond the palette gives black instead of reading past its end.
    if (index >= d.paletteCount) {
        bgr[0] = bgr[1] = bgr[2] = 0;
        return;
    }
    const uint8_t* e = d.palette + 4 * index;
    bgr[0] = e[0];
    bgr[1] = e[1];
    bgr[2] = e[2];
}

// Leaves size, the resolution fields and clrImportant as they were, so a caller that needs them
// set does so itself.
void SetColourHeader(WorkImageHeader* h, int width, int height) {
    h->width = width;
    h->height = height;
    h->planes = 1;
    h->bitCount = 24;
    h->compression = 0;
    h->sizeImage = 0;
    h->clrUsed = 0;
}

// Set bits of a byte.
struct PopTable {
    uint8_t v[256];
    // Being constexpr, the table is built at compile time; v[0xB1] is 4.
    constexpr PopTable() : v() {
        for (int i = 0; i < 256; ++i) v[i] = static_cast<uint8_t>((i & 1) + ((i >> 1) & 1) + ((i >> 2) & 1) + ((i >> 3) & 1) +
                                                                  ((i >> 4) & 1) + ((i >> 5) & 1) + ((i >> 6) & 1) + ((i >> 7) & 1));
    }
};
constexpr PopTable kPop;

// k (<= 8) pixels of a one-bit row from pixel x on, as the low bits.
inline unsigned BitsAt(const uint8_t* row, int x, int k, int rowBytes) {
    // An offset of at most 7 plus 8 pixels spans 15 bits, so two bytes are enough. For x = 6 and k
    // = 4 the shift is 6, which leaves the last two bits of byte 0 and the first two of byte 1.
    const int byte = x >> 3, off = x & 7;
    unsigned w = static_cast<unsigned>(row[byte]) << 8;
    // In the last byte of a row the missing neighbour counts as zero, so the read stays inside the
    // row.
    if (byte + 1 < rowBytes) w |= row[byte + 1];
    return (w >> (16 - off - k)) & ((1u << k) - 1);
}

// Adds the black pixels of one row to the counts of output columns xs..xe-1
// (f columns each, the last one cut at the width). Two columns a count,
// the usual step at 300 dpi, are read as bit pairs of one byte.
inline void AddRowCounts(const uint8_t* row, int rowBytes, int width, int f, int xs, int xe, int* counts) {
    int x = xs;
    if (f == 2) {
        // Only columns with both pixels inside the width go this way. At width 7 that is columns 0
        // to 2; column 3 holds pixel 6 alone and falls to the loop below.
        for (const int full = std::min(xe, width / 2); x < full; ++x) {
            // Four pairs share a byte: column 5 is byte 1 shifted by 4, which is pixels 10 and 11.
            const unsigned pair = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3u;
            counts[x - xs] += static_cast<int>((pair >> 1) + (pair & 1));
        }
    }
    for (; x < xe; ++x) {
        const int c0 = x * f, c1 = std::min(width, c0 + f);
        // From here on the columns lie right of the source, so their counts keep the zero the
        // caller put there.
        if (c0 >= c1) break;
        counts[x - xs] += kPop.v[BitsAt(row, c0, c1 - c0, rowBytes)];
    }
}

}  // namespace

void reduceBitsToColour(const uint8_t* bits, int width, int height, WorkImageHeader* header, uint8_t* colour,
                        int outWidth, int outHeight, int f, int blackValue) {
    SetColourHeader(header, outWidth, outHeight);
    header->size = 0;
    header->xPelsPerMeter = header->yPelsPerMeter = 0;
    if (f < 1) return;
    const int rowBytes = (width + 7) / 8, cs = ColourStride(outWidth);
    const uint8_t empty = blackValue ? 255 : 0;
    // Unreduced images need no counting: each bit is compared with blackValue directly, which
    // therefore has to be 0 or 1 here.
    if (f == 1) {
        for (int y = 0; y < outHeight; ++y) {
            uint8_t* out = colour + static_cast<size_t>(cs) * y;
            if (y >= height) {
                std::memset(out, empty, 3 * static_cast<size_t>(outWidth));
                continue;
            }
            const uint8_t* row = bits + static_cast<size_t>(rowBytes) * y;
            for (int x = 0; x < outWidth; ++x) {
                uint8_t g = empty;
                if (x < width) g = (((row[x >> 3] >> (7 - (x & 7))) & 1) != blackValue) ? 255 : 0;
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = g;
            }
        }
        return;
    }
    // Black counts per output column of one block row.
    int counts[8192];
    // Must equal the length of counts. Wider outputs are done in slices, 10000 columns as 8192 and
    // 1808, and the source rows of the block are read again for each slice.
    const int chunk = 8192;
    for (int y = 0; y < outHeight; ++y) {
        uint8_t* out = colour + static_cast<size_t>(cs) * y;
        // For output rows below the source r1 is not above r0, so nothing is counted and the
        // pixels get the empty value.
        const int r0 = y * f, r1 = std::min(height, r0 + f);
        for (int xs = 0; xs < outWidth; xs += chunk) {
            const int xe = std::min(outWidth, xs + chunk);
            std::fill(counts, counts + (xe - xs), 0);
            for (int r = r0; r < r1; ++r)
                AddRowCounts(bits + static_cast<size_t>(rowBytes) * r, rowBytes, width, f, xs, xe, counts);
            for (int x = xs; x < xe; ++x) {
                const int c0 = x * f, c1 = std::min(width, c0 + f);
                // Blocks cut by the right or bottom edge are weighed by the pixels they really
                // have: width 7 with f = 2 leaves n = 2 in the last column.
                const int n = std::max(0, c1 - c0) * std::max(0, r1 - r0);
                uint8_t g = empty;
                if (n > 0) {
                    const int black = counts[x - xs];
                    // w counts the bits that differ from blackValue. With blackValue 1 and three
                    // black pixels of four, w is 1 and the grey 63.
                    const int w = blackValue ? n - black : black;
                    // A whole block of the halving (four pixels) is a quarter of w * 255.
                    g = static_cast<uint8_t>(std::min(255, n == 4 ? (w * 255) >> 2 : w * 255 / n));
                }
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = g;
            }
        }
    }
}

void reduceBits(const uint8_t* bits, int width, int height, uint8_t* out, int outWidth, int outHeight, int f) {
    const int rowBytes = (width + 7) / 8, outBytes = (outWidth + 7) / 8;
    // Clearing is needed because the loop below only sets bits; it comes before the test of f, so
    // an invalid f yields an all-white image.
    std::memset(out, 0, static_cast<size_t>(outBytes) * outHeight);
    if (f < 1) return;
    int counts[8192];
    const int chunk = 8192;
    for (int y = 0; y < outHeight; ++y) {
        const int r0 = y * f;
        // When reducing, a last block row with just one source row stays white: height 5 with f =
        // 2 fills output rows 0 and 1 only. reduceBitsToColour does evaluate such a row.
        if (r0 >= height - 1 && f > 1) break;
        const int r1 = std::min(height, r0 + f);
        uint8_t* o = out + static_cast<size_t>(outBytes) * y;
        for (int xs = 0; xs < outWidth; xs += chunk) {
            const int xe = std::min(outWidth, xs + chunk);
            std::fill(counts, counts + (xe - xs), 0);
            for (int r = r0; r < r1; ++r)
                AddRowCounts(bits + static_cast<size_t>(rowBytes) * r, rowBytes, width, f, xs, xe, counts);
            for (int x = xs; x < xe; ++x) {
                const int c0 = x * f, c1 = std::min(width, c0 + f);
                const int n = std::max(0, c1 - c0) * (r1 - r0);
                // Ties go to black: two of four pixels are enough, or one of two in a cut block.
                // The test of n also rejects blocks outside the source.
                if (n > 0 && 2 * counts[x - xs] >= n) o[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        }
    }
}

void copyRegionToColour(const void* pageDib, const int32_t box[4], int dstX, int dstY, WorkImageHeader* header,
                        uint8_t* colour, int outWidth, int outHeight, int step) {
    SetColourHeader(header, outWidth, outHeight);
    const Dib d = ReadDib(pageDib, nullptr);
    if (d.stride < 0 || step < 1) return;
    const int cs = ColourStride(outWidth);
    // Clipping the box does not shift the target: with box[0] = -4, page column 0 still lands at
    // dstX.
    const int x0 = std::max(0, box[0]), y0 = std::max(0, box[1]);
    const int x1 = std::min(box[2], d.width - 1), y1 = std::min(box[3], d.height - 1);
    for (int j = 0, y = y0; y <= y1; ++j, y += step) {
        const int ty = dstY + j;
        // A negative target row is skipped, not ended on, since later rows may reach the image;
        // past the bottom none can, hence the break.
        if (ty < 0) continue;
        if (ty >= outHeight) break;
        const uint8_t* row = d.Row(y);
        uint8_t* out = colour + static_cast<size_t>(cs) * ty;
        for (int i = 0, x = x0; x <= x1; ++i, x += step) {
            const int tx = dstX + i;
            if (tx < 0) continue;
            if (tx >= outWidth) break;
            DibPixel(d, row, x, out + 3 * tx);
        }
    }
}

int dibToColour(const void* dibHeader, const void* bits, WorkImageHeader* header, uint8_t* colour, int outWidth,
                int outHeight, int step) {
    SetColourHeader(header, outWidth, outHeight);
    const Dib d = ReadDib(dibHeader, bits);
    if (d.stride < 0 || step < 1) return 0;
    const int cs = ColourStride(outWidth);
    int ty = 0;
    // Ends when either source or output runs out; output pixels beyond the source are left
    // untouched.
    for (int y = 0; y < d.height && ty < outHeight; y += step, ++ty) {
        const uint8_t* row = d.Row(y);
        uint8_t* out = colour + static_cast<size_t>(cs) * ty;
        int tx = 0;
        for (int x = 0; x < d.width && tx < outWidth; x += step, ++tx) DibPixel(d, row, x, out + 3 * tx);
    }
    return static_cast<int>(d.height > 0 ? d.stride * step : d.stride);
}

int colourToGrey(const WorkImageHeader* header, int step, const uint8_t* colour, uint8_t* grey) {
    if (header->bitCount != 24) return 0;
    if (step < 1) step = 1;
    const int w = header->width, h = header->height < 0 ? -header->height : header->height;
    const int cs = ColourStride(w), gs = (w + 3) / 4 * 4;
    // Grey is written at the same coordinates it is read from, so a step above 1 thins the pixels
    // without shrinking the image, and those between keep their old content.
    for (int y = 0; y < h; y += step) {
        const uint8_t* c = colour + static_cast<size_t>(cs) * y;
        uint8_t* g = grey + static_cast<size_t>(gs) * y;
        // The weights for blue, green and red add up to 1024, so the shift by 10 scales back and
        // 512 rounds: white stays 255, pure green becomes 150.
        for (int x = 0; x < w; x += step)
            g[x] = static_cast<uint8_t>((117 * c[3 * x] + 601 * c[3 * x + 1] + 306 * c[3 * x + 2] + 512) >> 10);
    }
    return 1;
}

int makeGreyImage(const WorkImageHeader* colourHeader, const uint8_t* colour, WorkImageHeader* greyHeader,
                  uint8_t* grey, int step) {
    // On failure the grey header is left untouched.
    if (!colourToGrey(colourHeader, step, colour, grey)) return 0;
    *greyHeader = *colourHeader;
    greyHeader->bitCount = 8;
    return 1;
}
