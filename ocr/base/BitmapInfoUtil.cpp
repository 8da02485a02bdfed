/*
 * Builds, reads, converts, edits and saves packed DIBs: one memory block holding a header, a
 * colour table and rows padded to four bytes. The image operations first turn the header into a
 * Geometry, give up when it is not valid, and mostly reach rows through StorageRow, which counts y
 * from the top whatever the stored order. New images come zero-filled from NewDib and belong to
 * the caller until bmi_free. Pixels travel in two forms: raw values, laid out by depth, and
 * colours, as 0xRRGGBB numbers or B, G, R bytes; the get and set functions translate between them
 * through the colour table. No state is kept between calls apart from one constant lookup table.
 */
#include "ocr/base/BitmapInfoUtil.h"

#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Bitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <memory>

namespace {

using Header = plat::BITMAPINFOHEADER;
// The biCompression value under which a 32-bit image carries three colour masks where a colour
// table would be.
constexpr uint32_t kBitFields = 3;
// The header size NewDib writes and the one size bmi_read_bmp accepts; a source DIB in memory may
// have a longer header, so its table is found through biSize instead.
constexpr int kHeaderBytes = 40;
// Larger images are not served (their sizes would not fit the 32-bit fields).
constexpr int64_t kMaxImageBytes = int64_t{1} << 31;

// Copies the header out rather than casting the pointer, so the DIB may start at any address;
// sizeof(Header) bytes must be readable there.
Header Read(const void* p) {
    Header h;
    std::memcpy(&h, p, sizeof(h));
    return h;
}

// Bytes from one stored row to the next, rounded up to a multiple of 4: 10 pixels of 1 bit need 2
// bytes and take 4, 5 pixels of 24 bits need 15 and take 16. An unsupported depth gives -1, which
// GeometryOf and NewDib turn into a refusal. The arithmetic is 64-bit so that 4 * w cannot
// overflow.
int64_t Stride(const Header& h) {
    const int64_t w = h.biWidth;
    switch (h.biBitCount) {
        case 1: return ((w + 7) / 8 + 3) / 4 * 4;
        case 4: return (w / 2 + w % 2 + 3) / 4 * 4;
        case 8: return (w + 3) / 4 * 4;
        case 24: return (3 * w + 3) / 4 * 4;
        case 32: return 4 * w;
        default: return -1;
    }
}

// Widened before the negation, because the magnitude of the lowest 32-bit height does not fit in
// 32 bits.
int64_t Rows(const Header& h) { return h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight; }

// Number of four-byte entries between header and rows. A nonzero biClrUsed wins at every depth,
// even 24 and 32, since the entries then push the rows back; it is capped at 65536. The three
// masks of a 32-bit bit-field image count as entries for the same reason.
int PaletteCount(const Header& h) {
    if (h.biClrUsed) return static_cast<int>(std::min<uint32_t>(h.biClrUsed, 1u << 16));
    switch (h.biBitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        case 32: return h.biCompression == kBitFields ? 3 : 0;
        default: return 0;
    }
}

// The geometry of a DIB, read once for an operation.
struct Geometry {
    Header h;
    // rows is the height without its sign, cut to INT32_MAX; palette counts table entries, the
    // three masks included.
    int width, rows, depth, palette;
    int64_t stride;
    // A negative biHeight means that the first stored row is the top of the image; otherwise it is
    // the bottom.
    bool top_down;
    bool valid;
};

// A null DIB gives the zeroed Geometry, whose valid is false, so callers need no null check of
// their own before testing it.
Geometry GeometryOf(const void* dib) {
    Geometry g{};
    if (!dib) return g;
    g.h = Read(dib);
    g.width = g.h.biWidth;
    g.rows = static_cast<int>(std::min<int64_t>(Rows(g.h), INT32_MAX));
    g.depth = g.h.biBitCount;
    g.palette = PaletteCount(g.h);
    g.stride = Stride(g.h);
    g.top_down = g.h.biHeight < 0;
    // Valid means a positive width, a known depth and rows totalling under 2 GB. A height of 0
    // passes, so a valid image may have no rows.
    g.valid = g.h.biWidth > 0 && g.stride > 0 && g.stride * Rows(g.h) < kMaxImageBytes;
    return g;
}

size_t PrefixBytes(const Geometry& g) { return g.h.biSize + 4 * static_cast<size_t>(g.palette); }

// Address of image row y, counted from the top. In a bottom-up image of 10 rows, y = 0 is stored
// row 9. There is no range check: y must lie in 0 .. rows - 1.
uint8_t* StorageRow(uint8_t* bits, const Geometry& g, int y) {
    const int storage = g.top_down ? y : g.rows - 1 - y;
    return bits + static_cast<size_t>(storage) * static_cast<size_t>(g.stride);
}

// A new DIB with the header (the given one, with the caller's changes
// applied) and colour table of the source; rows zero. The header size is 40.
uint8_t* NewDib(const Header& h, const uint8_t* table, int palette) {
    // The palette argument must equal what PaletteCount gives for h, because bmi_bits later finds
    // the rows from the header alone; with a different count it would point beside the rows
    // allocated here.
    Geometry g{};
    g.h = h;
    g.h.biSize = kHeaderBytes;
    g.stride = Stride(h);
    if (h.biWidth <= 0 || g.stride <= 0 || g.stride * Rows(h) >= kMaxImageBytes) return nullptr;
    const size_t size = kHeaderBytes + 4 * static_cast<size_t>(palette) + static_cast<size_t>(g.stride * Rows(h));
    // Zero-filled memory matters to callers: bmi_reduce ORs 4-bit pixels into it, and
    // bmi_from_mono_rows may fill only part of each row.
    auto* dib = static_cast<uint8_t*>(OCR_CALLOC(size, 1));
    if (!dib) return nullptr;
    std::memcpy(dib, &g.h, kHeaderBytes);
    // The table goes straight after 40 bytes even when the source header was longer, in step with
    // the biSize stored above.
    if (table && palette) std::memcpy(dib + kHeaderBytes, table, 4 * static_cast<size_t>(palette));
    return dib;
}

const uint8_t* TableOf(const void* dib) { return static_cast<const uint8_t*>(dib) + Read(dib).biSize; }

// Entries are stored as B, G, R and a fourth byte that is ignored; bytes 10 20 30 00 give
// 0x302010. An index past the table gives black.
uint32_t ColourOfEntry(const uint8_t* table, int palette, uint32_t index) {
    if (static_cast<int>(index) >= palette) return 0;
    const uint8_t* e = table + 4 * index;
    return static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[0];
}

// Sums the absolute differences of the three channels. An exact match ends the search, a tie keeps
// the lower index, and an empty table gives 0.
int Nearest(const uint8_t* table, int palette, const uint8_t bgr[3]) {
    int best = 0, best_sum = INT32_MAX;
    for (int i = 0; i < palette; ++i) {
        const uint8_t* e = table + 4 * i;
        const int sum = std::abs(e[0] - bgr[0]) + std::abs(e[1] - bgr[1]) + std::abs(e[2] - bgr[2]);
        if (sum == 0) return i;
        if (sum < best_sum) best = i, best_sum = sum;
    }
    return best;
}

// Closes the file on every return path. A null path or a failed open leaves f null, which callers
// test before use.
struct File {
    std::FILE* f;
    explicit File(const char* path, const char* mode) : f(path ? std::fopen(path, mode) : nullptr) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

// Put16 and Put32 write the low byte first on any host, as the BMP header, the table entries and
// the "II" form of TIFF need.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the pixels x1 .. x1 + width - 1 of a 1- or 4-bit row to the start
// of dst (bits per pixel b), the bits after them cleared.
void ShiftedCopy(const uint8_t* src, uint8_t* dst, int x1, int width, int b) {
    // Example with b = 1, x1 = 3 and width = 10: shift is 3, and two bytes are read and two
    // written. dst[0] is s[0] << 3 | s[1] >> 5, dst[1] is s[1] << 3, and the final mask 0xC0 keeps
    // the last two pixels.
    const int bit0 = x1 * b, bits = width * b;
    const int shift = bit0 % 8;
    const uint8_t* s = src + bit0 / 8;
    const int out_bytes = (bits + 7) / 8;
    const int in_bytes = (bit0 % 8 + bits + 7) / 8;
    for (int k = 0; k < out_bytes; ++k) {
        const unsigned hi = s[k];
        // The following byte is read only while it still holds pixels of the span, so a crop
        // reaching the end of the last row does not read past the image.
        const unsigned lo = k + 1 < in_bytes ? s[k + 1] : 0;
        dst[k] = static_cast<uint8_t>(shift ? (hi << shift | lo >> (8 - shift)) : hi);
    }
    if (bits % 8) dst[out_bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - bits % 8));
}

// Writes `width` pixels of b bits from the start of src into dst at pixel x,
// keeping the destination bits outside the span.
void MergedPaste(const uint8_t* src, uint8_t* dst, int x, int width, int b) {
    // The reverse of ShiftedCopy. With b = 1, x = 3 and width = 10 the span touches two
    // destination bytes: mask 0x1F takes five pixels in the first, mask 0xF8 the other five in the
    // second.
    const int bit0 = x * b, bits = width * b;
    const int shift = bit0 % 8;
    uint8_t* d = dst + bit0 / 8;
    const int span_bytes = (shift + bits + 7) / 8;
    for (int k = 0; k < span_bytes; ++k) {
        // The source bits that land in destination byte k.
        const unsigned prev = k > 0 ? src[k - 1] : 0;
        // Past the last source byte cur is 0, since a shifted span can touch one destination byte
        // more than the source has: 8 pixels pasted at x = 3 cover two bytes.
        const unsigned cur = k < (bits + 7) / 8 ? src[k] : 0;
        const uint8_t value = static_cast<uint8_t>(shift ? (prev << (8 - shift) | cur >> shift) : cur);
        // The mask of the span's bits in byte k.
        const int first = k == 0 ? shift : 0;
        const int last = std::min(8, shift + bits - 8 * k);
        const uint8_t mask = static_cast<uint8_t>((0xFF >> first) & (0xFF << (8 - last)));
        // The neighbouring pixels share these bytes, so only masked bits may change.
        d[k] = static_cast<uint8_t>((d[k] & ~mask) | (value & mask));
    }
}

}  // namespace

int bmi_palette_count(const void* header) { return header ? PaletteCount(Read(header)) : 0; }

// Start of the stored rows, which is the bottom row in a bottom-up image. It relies on biSize and
// the palette count alone and does not test whether the geometry is valid.
uint8_t* bmi_bits(void* dib) {
    if (!dib) return nullptr;
    const Geometry g = GeometryOf(dib);
    return static_cast<uint8_t*>(dib) + PrefixBytes(g);
}
const uint8_t* bmi_bits(const void* dib) { return bmi_bits(const_cast<void*>(dib)); }

int64_t bmi_stride(const void* header) { return header ? Stride(Read(header)) : -1; }

// Puts the top row first in storage and leaves the height positive. The functions here that take y
// from the top read a positive height as bottom-up, so afterwards they would count from the
// bottom; use the rows directly. The DIB must be non-null and of a depth that Stride knows.
void bmi_rows_from_top(void* dib) {
    auto* h = static_cast<uint8_t*>(dib);
    int32_t height = 0;
    std::memcpy(&height, h + 8, 4);
    // A top-down image already has its rows in the wanted order, so only the sign of biHeight, at
    // byte 8 of the header, changes.
    if (height < 0) {
        height = -height;
        std::memcpy(h + 8, &height, 4);
        return;
    }
    const int64_t stride = bmi_stride(dib);
    uint8_t* bits = bmi_bits(dib);
    std::vector<uint8_t> tmp(static_cast<size_t>(stride));
    // Swaps the outer rows inwards through one spare row; with an odd height the middle row stays
    // where it is.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = bits + y * stride;
        uint8_t* b = bits + (height - 1 - y) * stride;
        std::memcpy(tmp.data(), a, tmp.size());
        std::memcpy(a, b, tmp.size());
        std::memcpy(b, tmp.data(), tmp.size());
    }
}

int64_t bmi_image_size(const void* header) {
    if (!header) return -1;
    const Header h = Read(header);
    const int64_t s = Stride(h);
    return s < 0 ? -1 : s * Rows(h);
}

// Size of the whole block from header to last row, or -1 for null or an unsupported depth. The 2
// GB limit is not applied here; GeometryOf does that.
int64_t bmi_packed_size(const void* header) {
    if (!header) return -1;
    const Header h = Read(header);
    const int64_t image = bmi_image_size(header);
    if (image < 0) return -1;
    // The header's image size when it is larger (a writer's padding), never
    // less than the rows themselves: the rows are what is read, and a copy as
    // long as a short size says left them past its end.
    return h.biSize + 4 * static_cast<int64_t>(PaletteCount(h)) + std::max<int64_t>(h.biSizeImage, image);
}

uint8_t* bmi_row(void* dib, int y) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid || y < 0 || y >= g.rows) return nullptr;
    return StorageRow(bmi_bits(dib), g, y);
}
const uint8_t* bmi_row(const void* dib, int y) { return bmi_row(const_cast<void*>(dib), y); }

// The stored value without a colour lookup: an index for 1, 4 and 8 bits, the bytes B, G, R from
// the top byte down for 24 bits, and the memory word for 32. A position outside the image gives 0,
// which looks the same as a real 0. In 1- and 4-bit rows the leftmost pixel sits in the highest
// bits.
uint32_t bmi_get_raw(const void* dib, int x, int y) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid || x < 0 || x >= g.width || y < 0 || y >= g.rows) return 0;
    const uint8_t* row = StorageRow(const_cast<uint8_t*>(bmi_bits(dib)), g, y);
    switch (g.depth) {
        case 1: return row[x / 8] >> (7 - x % 8) & 1;
        case 4: return x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4;
        case 8: return row[x];
        case 24: {
            const uint8_t* p = row + 3 * x;
            return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                   static_cast<uint32_t>(p[2]) << 8;
        }
        case 32: {
            uint32_t v;
            std::memcpy(&v, row + 4 * x, 4);
            return v;
        }
        default: return 0;
    }
}

// Takes values in the layout bmi_get_raw returns and ignores positions outside the image. For 1
// bit only the low byte counts, and any nonzero value there sets the pixel.
void bmi_set_raw(void* dib, int x, int y, uint32_t value) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid || x < 0 || x >= g.width || y < 0 || y >= g.rows) return;
    uint8_t* row = StorageRow(bmi_bits(dib), g, y);
    switch (g.depth) {
        case 1: {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            row[x / 8] = static_cast<uint8_t>((value & 0xFF) ? row[x / 8] | bit : row[x / 8] & ~bit);
            break;
        }
        case 4:
            row[x / 2] = static_cast<uint8_t>(x % 2 ? (row[x / 2] & 0xF0) | (value & 0xF)
                                                    : (row[x / 2] & 0x0F) | (value & 0xF) << 4);
            break;
        case 8: row[x] = static_cast<uint8_t>(value); break;
        case 24:
            row[3 * x] = static_cast<uint8_t>(value >> 24);
            row[3 * x + 1] = static_cast<uint8_t>(value >> 16);
            row[3 * x + 2] = static_cast<uint8_t>(value >> 8);
            break;
        case 32: std::memcpy(row + 4 * x, &value, 4); break;
        default: break;
    }
}

// Gives 0xRRGGBB at every supported depth. Outside the image the raw value is 0, so a palette
// image answers with the colour of entry 0, not necessarily black.
uint32_t bmi_get_pixel(const void* dib, int x, int y) {
    const Geometry g = GeometryOf(dib);
    const uint32_t raw = bmi_get_raw(dib, x, y);
    switch (g.depth) {
        case 1: case 4: case 8: return ColourOfEntry(TableOf(dib), g.palette, raw);
        // Turns the raw order round: B = 0x10, G = 0x20, R = 0x30 arrive as 0x10203000 and leave
        // as 0x302010.
        case 24: return (raw >> 8 & 0xFF) << 16 | (raw >> 16 & 0xFF) << 8 | raw >> 24;
        case 32: return raw & 0xFFFFFF;
        default: return 0;
    }
}

// A palette image gets the index of the nearest existing entry; the table itself never changes, so
// the colour read back can differ from the one given. At 32 bits the fourth byte becomes 0.
void bmi_set_pixel(void* dib, int x, int y, const uint8_t bgr[3]) {
    const Geometry g = GeometryOf(dib);
    switch (g.depth) {
        case 1: case 4: case 8:
            bmi_set_raw(dib, x, y, static_cast<uint32_t>(Nearest(TableOf(dib), g.palette, bgr)));
            break;
        case 24:
            bmi_set_raw(dib, x, y, static_cast<uint32_t>(bgr[0]) << 24 | static_cast<uint32_t>(bgr[1]) << 16 |
                                       static_cast<uint32_t>(bgr[2]) << 8);
            break;
        case 32: bmi_set_raw(dib, x, y, static_cast<uint32_t>(bgr[2]) << 16 | static_cast<uint32_t>(bgr[1]) << 8 | bgr[0]); break;
        default: break;
    }
}

int bmi_nearest_index(const void* dib, const uint8_t bgr[3]) {
    if (!dib) return 0;
    return Nearest(TableOf(dib), PaletteCount(Read(dib)), bgr);
}

uint8_t* bmi_copy_bits(const void* dib, int top_first) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid) return nullptr;
    const size_t stride = static_cast<size_t>(g.stride);
    // An image without rows still gets one byte, so that null means a refusal or lack of memory
    // and not an empty image.
    auto* out = static_cast<uint8_t*>(OCR_CALLOC(stride * g.rows > 0 ? stride * g.rows : 1, 1));
    if (!out) return nullptr;
    uint8_t* bits = const_cast<uint8_t*>(bmi_bits(dib));
    for (int i = 0; i < g.rows; ++i) {
        const int y = top_first ? i : g.rows - 1 - i;
        std::memcpy(out + i * stride, StorageRow(bits, g, y), stride);
    }
    return out;
}

uint8_t* bmi_copy_bits_reversed(const void* dib) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid) return nullptr;
    // Reverse storage order: from the top for a bottom-up image, from the bottom for a top-down one.
    return bmi_copy_bits(dib, g.top_down ? 0 : 1);
}

void* bmi_create_mono(int width, int height, uint32_t colour0, uint32_t colour1) {
    if (width <= 0 || height <= 0) return nullptr;
    Header h{};
    h.biSize = kHeaderBytes;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 1;
    // Clamped because the field has 32 bits; NewDib refuses an image that large anyway.
    h.biSizeImage = static_cast<uint32_t>(std::min<int64_t>(Stride(h) * height, UINT32_MAX));
    uint8_t table[8];
    Put32(table, colour0 & 0xFFFFFF);
    Put32(table + 4, colour1 & 0xFFFFFF);
    return NewDib(h, table, 2);
}

// The source rows run from the top, source_stride bytes apart, while the new image is bottom-up,
// so StorageRow reverses them on the way.
void* bmi_from_mono_rows(const uint8_t* rows, int width, int height, int source_stride) {
    if (!rows || source_stride <= 0) return nullptr;
    // A 0 bit is white and a 1 bit black.
    void* dib = bmi_create_mono(width, height, 0xFFFFFF, 0x000000);
    if (!dib) return nullptr;
    const Geometry g = GeometryOf(dib);
    // The smaller stride is copied, so neither buffer is overrun when the paddings differ; the
    // rest of a longer destination row stays zero.
    const size_t n = static_cast<size_t>(std::min<int64_t>(source_stride, g.stride));
    uint8_t* bits = bmi_bits(dib);
    for (int y = 0; y < height; ++y)
        std::memcpy(StorageRow(bits, g, y), rows + static_cast<size_t>(y) * source_stride, n);
    return dib;
}

void* bmi_from_mono_rows_packed(const uint8_t* rows, int width, int height) {
    if (width <= 0) return nullptr;
    // Assumes source rows padded to four bytes: 33 pixels need 5 bytes and are read 8 apart.
    return bmi_from_mono_rows(rows, width, height, ((width + 7) / 8 + 3) / 4 * 4);
}

// Copies columns x1 .. x2 - 1 and rows y1 .. y2 - 1. Orientation 0 counts y from the top of the
// image, 2 always mirrors y against the stored order, and any other value takes y as stored row
// numbers. The result keeps the depth, table and row direction of the source. A rectangle that is
// empty or leaves the image gives null; nothing is clipped.
void* bmi_crop_rect(const void* dib, int x1, int y1, int x2, int y2, int orientation) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid) return nullptr;
    if (g.depth != 1 && g.depth != 4 && g.depth != 8 && g.depth != 24 && g.depth != 32) return nullptr;
    // Storage rows y1 .. y2 - 1 after mirroring.
    if (orientation == 2 || (orientation == 0 && !g.top_down)) {
        // With 100 rows, y1 = 10 and y2 = 30 become stored rows 70 .. 89. Both ends are computed
        // before either is assigned, since each new bound comes from the other old one.
        const int a = g.rows - y2, b = g.rows - y1;
        y1 = a;
        y2 = b;
    }
    if (x1 < 0 || y1 < 0 || x2 > g.width || y2 > g.rows || x1 >= x2 || y1 >= y2) return nullptr;
    Header h = g.h;
    h.biWidth = x2 - x1;
    h.biHeight = g.top_down ? -(y2 - y1) : y2 - y1;
    const int64_t stride = Stride(h);
    h.biSizeImage = static_cast<uint32_t>(stride * (y2 - y1));
    auto* out = NewDib(h, TableOf(dib), g.palette);
    if (!out) return nullptr;
    const uint8_t* src = bmi_bits(dib);
    uint8_t* dst = bmi_bits(out);
    const int width = x2 - x1;
    for (int r = y1; r < y2; ++r) {
        const uint8_t* s = src + static_cast<size_t>(r) * g.stride;
        uint8_t* d = dst + static_cast<size_t>(r - y1) * stride;
        switch (g.depth) {
            case 1: case 4: ShiftedCopy(s, d, x1, width, g.depth); break;
            default: {
                const int bpp = g.depth / 8;
                std::memcpy(d, s + static_cast<size_t>(x1) * bpp, static_cast<size_t>(width) * bpp);
            }
        }
    }
    return out;
}

void* bmi_crop(const void* dib, int x1, int y1, int x2, int y2) { return bmi_crop_rect(dib, x1, y1, x2, y2, 0); }

// Places the whole source with its top left pixel at x, y of the destination; 1 on success, 0 with
// nothing changed when it does not fit. Palette images are copied as indices without comparing the
// tables, so the colours hold only when both tables agree.
int bmi_paste(const void* source, void* destination, int x, int y) {
    const Geometry s = GeometryOf(source), d = GeometryOf(destination);
    if (!s.valid || !d.valid || s.depth != d.depth || s.top_down != d.top_down) return 0;
    if (x < 0 || y < 0 || d.width < s.width + x || d.rows < s.rows + y) return 0;
    const uint8_t* sb = bmi_bits(source);
    uint8_t* db = bmi_bits(destination);
    for (int k = 0; k < s.rows; ++k) {
        const uint8_t* sr = StorageRow(const_cast<uint8_t*>(sb), s, k);
        uint8_t* dr = StorageRow(db, d, y + k);
        switch (s.depth) {
            case 1: case 4: MergedPaste(sr, dr, x, s.width, s.depth); break;
            case 8: case 24: case 32: {
                const int bpp = s.depth / 8;
                std::memcpy(dr + static_cast<size_t>(x) * bpp, sr, static_cast<size_t>(s.width) * bpp);
                break;
            }
            default: return 0;
        }
    }
    return 1;
}

void* bmi_to_24bit(const void* dib) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid || (g.depth != 1 && g.depth != 4 && g.depth != 8 && g.depth != 24)) return nullptr;
    Header h = g.h;
    h.biBitCount = 24;
    // Must be 0: PaletteCount would otherwise count entries in a 24-bit image that NewDib was not
    // asked to allocate, and bmi_bits would point past the first row.
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    // With 0 here bmi_packed_size falls back on the size of the rows themselves.
    h.biSizeImage = 0;
    h.biCompression = 0;
    auto* out = NewDib(h, nullptr, 0);
    if (!out) return nullptr;
    const uint8_t* src = bmi_bits(dib);
    uint8_t* dst = bmi_bits(out);
    const int64_t out_stride = Stride(h);
    if (g.depth == 24) {
        for (int r = 0; r < g.rows; ++r)
            std::memcpy(dst + r * out_stride, src + r * g.stride, static_cast<size_t>(3 * g.width));
        return out;
    }
    // The table as B, G, R triples, every index covered.
    uint8_t lut[256][3] = {};
    const uint8_t* table = TableOf(dib);
    // Indices beyond the table keep the zeros of lut and come out black.
    for (int i = 0; i < std::min(g.palette, 256); ++i) std::memcpy(lut[i], table + 4 * i, 3);
    for (int r = 0; r < g.rows; ++r) {
        const uint8_t* s = src + r * g.stride;
        uint8_t* d = dst + r * out_stride;
        if (g.depth == 8) {
            for (int x = 0; x < g.width; ++x, d += 3) std::memcpy(d, lut[s[x]], 3);
        } else if (g.depth == 4) {
            for (int x = 0; x < g.width; ++x, d += 3) std::memcpy(d, lut[x % 2 ? s[x / 2] & 0xF : s[x / 2] >> 4], 3);
        } else {
            for (int x = 0; x < g.width; ++x, d += 3) std::memcpy(d, lut[s[x >> 3] >> (7 - (x & 7)) & 1], 3);
        }
    }
    return out;
}

// Keeps the top left pixel of each factor x factor cell, without averaging. A nonzero reverse_rows
// turns the result upside down. 32-bit images are refused.
void* bmi_reduce(const void* dib, int factor, int reverse_rows) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid || factor < 1 || (g.depth != 1 && g.depth != 4 && g.depth != 8 && g.depth != 24)) return nullptr;
    // Rounded up so that a partial last cell still gives a pixel: width 10 with factor 3 gives 4
    // pixels, read from x = 0, 3, 6 and 9.
    const int w = (g.width + factor - 1) / factor, rows = (g.rows + factor - 1) / factor;
    Header h = g.h;
    h.biWidth = w;
    h.biHeight = g.top_down ? -rows : rows;
    const int64_t stride = Stride(h);
    if (h.biSizeImage) h.biSizeImage = static_cast<uint32_t>(stride * rows);
    auto* out = NewDib(h, TableOf(dib), g.palette);
    if (!out) return nullptr;
    Geometry o = GeometryOf(out);
    uint8_t* src = const_cast<uint8_t*>(bmi_bits(dib));
    uint8_t* dst = bmi_bits(out);
    for (int j = 0; j < rows; ++j) {
        const uint8_t* s = StorageRow(src, g, j * factor);
        uint8_t* d = StorageRow(dst, o, reverse_rows ? rows - 1 - j : j);
        switch (g.depth) {
            case 1: {
                if (factor == 2) {
                    // Halving: each source byte gives its four even pixels through a table.
                    static const auto kEven = [] {
                        struct Table {
                            uint8_t v[256];
                        } t{};
                        // Packs bits 7, 5, 3 and 1, the pixels 0, 2, 4 and 6 of a byte, into the
                        // low four bits: 0xA0 has pixels 0 and 2 set and gives 0xC. Two source
                        // bytes then fill one output byte.
                        for (int b = 0; b < 256; ++b)
                            t.v[b] = static_cast<uint8_t>((b >> 4 & 8) | (b >> 3 & 4) | (b >> 2 & 2) | (b >> 1 & 1));
                        return t;
                    }();
                    const int out_bytes = (w + 7) / 8;
                    for (int k = 0; k < out_bytes; ++k) {
                        const unsigned hi = kEven.v[s[2 * k]];
                        const unsigned lo = 2 * k + 1 < g.stride ? kEven.v[s[2 * k + 1]] : 0;
                        d[k] = static_cast<uint8_t>(hi << 4 | lo);
                    }
                    // The table takes whole bytes, so bits beyond the new width may have come from
                    // source padding and are cleared.
                    if (w % 8) d[out_bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - w % 8));
                    break;
                }
                // Eight output pixels a byte, gathered without a call.
                int sx = 0;
                // sx runs on from one output byte to the next. With factor 3, output pixel 5 reads
                // source pixel 15, the lowest bit of s[1].
                for (int i = 0; i < w; i += 8) {
                    unsigned byte = 0;
                    const int n = std::min(8, w - i);
                    for (int k = 0; k < n; ++k, sx += factor) byte |= (s[sx >> 3] >> (7 - (sx & 7)) & 1u) << (7 - k);
                    d[i >> 3] = static_cast<uint8_t>(byte);
                }
                break;
            }
            case 4:
                for (int i = 0, sx = 0; i < w; ++i, sx += factor) {
                    const unsigned v = sx & 1 ? s[sx >> 1] & 0xF : s[sx >> 1] >> 4;
                    // Two pixels share a byte, so each is ORed in; this works because NewDib
                    // zeroed the row.
                    d[i >> 1] |= static_cast<uint8_t>(i & 1 ? v : v << 4);
                }
                break;
            case 8:
                for (int i = 0, sx = 0; i < w; ++i, sx += factor) d[i] = s[sx];
                break;
            default:
                for (int i = 0, sx = 0; i < w; ++i, sx += factor) {
                    d[3 * i] = s[3 * sx];
                    d[3 * i + 1] = s[3 * sx + 1];
                    d[3 * i + 2] = s[3 * sx + 2];
                }
        }
    }
    return out;
}

// Replaces each pixel by the weighted mean of its 3 x 3 neighbourhood. Palette images keep their
// table, so each mean is moved to the nearest entry. An image under two pixels either way, or a
// kernel outside 0 .. 2, gives an unchanged copy.
void* bmi_smooth(const void* dib, int kernel) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid) return nullptr;
    const bool plain = g.width < 2 || g.rows < 2 || kernel < 0 || kernel > 2;
    if (!plain && g.depth != 1 && g.depth != 4 && g.depth != 8 && g.depth != 24 && g.depth != 32) return nullptr;
    auto* out = NewDib(g.h, TableOf(dib), g.palette);
    if (!out) return nullptr;
    const size_t image = static_cast<size_t>(g.stride) * g.rows;
    if (plain) {
        // The rows are copied separately from the header, since the copy has a 40-byte header and
        // the source may have a longer one.
        std::memcpy(bmi_bits(out), bmi_bits(dib), image);
        return out;
    }
    // Indexed by kernel, then by whether the neighbour is in the same row, then in the same
    // column: kernel 0 weighs the nine pixels equally, 1 gives the centre 8 against 1, and 2 gives
    // 4 to the centre, 2 to the sides and 1 to the corners.
    static constexpr int kWeights[3][2][2] = {{{1, 1}, {1, 1}}, {{1, 1}, {1, 8}}, {{1, 2}, {2, 4}}};
    // Colours of the whole image, three bytes a pixel, read once.
    const size_t n = static_cast<size_t>(g.width) * g.rows;
    // The means are taken from this copy of the source colours, which also spares a palette lookup
    // for each of the nine neighbours.
    std::unique_ptr<uint8_t[]> colours(new (std::nothrow) uint8_t[3 * n]);
    if (!colours) {
        bmi_free(out);
        return nullptr;
    }
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x) {
            const uint32_t c = bmi_get_pixel(dib, x, y);
            uint8_t* p = &colours[3 * (static_cast<size_t>(y) * g.width + x)];
            p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
        }
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x) {
            int sum[3] = {}, weight = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    // Neighbours outside the image are left out of both sum and weight, so edges
                    // do not darken: a corner pixel under kernel 2 divides by 4 + 2 + 2 + 1 = 9.
                    if (yy < 0 || yy >= g.rows || xx < 0 || xx >= g.width) continue;
                    const int wgt = kWeights[kernel][dy == 0][dx == 0];
                    const uint8_t* p = &colours[3 * (static_cast<size_t>(yy) * g.width + xx)];
                    for (int c = 0; c < 3; ++c) sum[c] += wgt * p[c];
                    weight += wgt;
                }
            const uint8_t bgr[3] = {static_cast<uint8_t>(sum[0] / weight), static_cast<uint8_t>(sum[1] / weight),
                                    static_cast<uint8_t>(sum[2] / weight)};
            bmi_set_pixel(out, x, y, bgr);
        }
    return out;
}

void* bmi_read_bmp(const char* path) {
    File file(path, "rb");
    if (!file.f) return nullptr;
    uint8_t fh[14];
    if (std::fread(fh, 1, 14, file.f) != 14 || fh[0] != 'B' || fh[1] != 'M') return nullptr;
    uint32_t file_size, offset;
    std::memcpy(&file_size, fh + 2, 4);
    std::memcpy(&offset, fh + 10, 4);
    // The declared file size must exceed the row offset by at least 4, the shortest possible row;
    // the subtraction is 64-bit so that a larger offset goes negative instead of wrapping.
    if (static_cast<int64_t>(file_size) - offset <= 3) return nullptr;
    Header h;
    if (std::fread(&h, 1, sizeof(h), file.f) != sizeof(h)) return nullptr;
    if (h.biSize != kHeaderBytes || h.biPlanes != 1) return nullptr;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32)
        return nullptr;
    if (h.biCompression != 0 && h.biCompression != kBitFields) return nullptr;
    const int palette = PaletteCount(h);
    // A table may not hold more entries than the pixels can address, for example 17 for a 4-bit
    // image.
    if (h.biBitCount <= 8 && palette > (1 << h.biBitCount)) return nullptr;
    auto* dib = NewDib(h, nullptr, palette);
    if (!dib) return nullptr;
    const Geometry g = GeometryOf(dib);
    const size_t table = 4 * static_cast<size_t>(palette);
    const size_t image = static_cast<size_t>(g.stride) * g.rows;
    bool ok = std::fread(dib + kHeaderBytes, 1, table, file.f) == table;
    // Where the file stands after the table: 14 + 40 + 1024 = 1078 for an 8-bit image with 256
    // entries. Only a larger offset causes a seek; otherwise the rows are read from here.
    const int64_t at = 14 + kHeaderBytes + static_cast<int64_t>(table);
    if (ok && offset > at) ok = std::fseek(file.f, offset, SEEK_SET) == 0;
    // A file that ends early gives no image; the partly filled block is released below.
    if (ok) ok = std::fread(dib + kHeaderBytes + table, 1, image, file.f) == image;
    if (!ok) {
        bmi_free(dib);
        return nullptr;
    }
    return dib;
}

int bmi_write_bmp(const void* dib, const char* path) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid) return 0;
    const int64_t packed = bmi_packed_size(dib);
    if (packed < 0) return 0;
    File file(path, "wb");
    if (!file.f) return 0;
    uint8_t fh[14] = {'B', 'M'};
    Put32(fh + 2, static_cast<uint32_t>(packed + 14));
    // Offset of the rows in the file: 14 + 40 + 8 = 62 for a 1-bit image with a 40-byte header and
    // two colours.
    Put32(fh + 10, static_cast<uint32_t>(14 + g.h.biSize + 4 * g.palette));
    const size_t body = static_cast<size_t>(PrefixBytes(g) + g.stride * g.rows);
    // The header's image size may exceed the rows; what is not there is written as zeros.
    const size_t total = static_cast<size_t>(packed);
    if (std::fwrite(fh, 1, 14, file.f) != 14) return 0;
    // Header, table and rows lie together in memory in file order, so one write covers them.
    if (std::fwrite(dib, 1, std::min(body, total), file.f) != std::min(body, total)) return 0;
    for (size_t i = body; i < total; ++i)
        if (std::fputc(0, file.f) == EOF) return 0;
    // Flushing here brings a late write error into the result; the File destructor ignores what
    // fclose returns. A failed write leaves a partial file behind.
    return std::fflush(file.f) == 0 ? 1 : 0;
}

// Writes a 1-bit image as an uncompressed little-endian TIFF with one strip, top row first. Other
// depths give 0 before the file is opened.
int bmi_write_tiff(const void* dib, int resolution, const char* path) {
    const Geometry g = GeometryOf(dib);
    if (!g.valid || g.depth != 1 || g.h.biPlanes != 1) return 0;
    File file(path, "wb");
    if (!file.f) return 0;
    const uint32_t width = static_cast<uint32_t>(g.width), rows = static_cast<uint32_t>(g.rows);
    const uint32_t row_bytes = (width + 7) / 8;
    // The fixed head: directory at 8, its count at 8 and 17 entries of 12 bytes from 10 to 214,
    // the next-directory offset up to 218, two rationals at 218 and 226, 20 bytes of text at 234,
    // and the pixels from 254. Adding an entry moves each of these offsets, including those inside
    // the table.
    uint8_t head[254] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    Put16(head + 8, 17);
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    constexpr uint16_t kShort = 3, kLong = 4, kRational = 5, kAscii = 2;
    // TIFF wants the entries in ascending tag order.
    const Entry entries[17] = {
        {254, kLong, 1, 0},           {256, kShort, 1, width},      {257, kShort, 1, rows},
        {258, kShort, 1, 1},          {259, kShort, 1, 1},          {262, kShort, 1, 1},
        {266, kShort, 1, 1},          {273, kLong, 1, 254},         {277, kShort, 1, 1},
        {278, kLong, 1, rows},        {279, kLong, 1, rows * row_bytes}, {281, kShort, 1, 1},
        {282, kRational, 1, 218},     {283, kRational, 1, 226},     {284, kShort, 1, 1},
        {296, kShort, 1, 2},          {305, kAscii, 20, 234},
    };
    uint8_t* p = head + 10;
    for (const Entry& e : entries) {
        Put16(p, e.tag);
        Put16(p + 2, e.type);
        Put32(p + 4, e.count);
        // A short value occupies the first two bytes of the four-byte field; the other two stay
        // zero from the initialisation of head.
        if (e.type == kShort) Put16(p + 8, e.value & 0xFFFF);
        else Put32(p + 8, e.value);
        p += 12;
    }
    // Next-directory offset 0 (head + 214), the rationals, the software name.
    for (int r : {218, 226}) {
        Put32(head + r, static_cast<uint32_t>(resolution));
        Put32(head + r + 4, 1);
    }
    // The six zero bytes after these 14 complete the count of 20 in the entry and end the string.
    std::memcpy(head + 234, "BITMAPINFOUtil", 14);
    if (std::fwrite(head, 1, sizeof(head), file.f) != sizeof(head)) return 0;
    uint8_t* bits = const_cast<uint8_t*>(bmi_bits(dib));
    // Only row_bytes of each row are written: the strip has no four-byte padding, and its length
    // is declared as rows * row_bytes.
    for (int y = 0; y < g.rows; ++y)
        if (std::fwrite(StorageRow(bits, g, y), 1, row_bytes, file.f) != row_bytes) return 0;
    return std::fflush(file.f) == 0 ? 1 : 0;
}

void bmi_free(void* dib) {
    if (dib) OCR_FREE(dib);
}

// Like Stride, but it gives 0 instead of -1 for what it does not handle, including 32-bit images,
// and treats a negative width as 0.
uint32_t dib_row_bytes(const void* dib) {
    if (!dib) return 0;
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(dib);
    const uint32_t w = h->biWidth > 0 ? static_cast<uint32_t>(h->biWidth) : 0;
    uint32_t bytes;
    switch (h->biBitCount) {
        case 1: bytes = (w + 7) / 8; break;
        case 4: bytes = (w + 1) / 2; break;
        case 8: bytes = w; break;
        case 24: bytes = 3 * w; break;
        default: return 0;
    }
    return (bytes + 3) / 4 * 4;
}

// Unlike PaletteCount, it gives 0 for 24 and 32 bits even when biClrUsed is set or masks are
// present, and does not cap biClrUsed; it is therefore no substitute when locating the rows.
uint32_t dib_palette_size(const void* dib) {
    if (!dib) return 0;
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(dib);
    // Only palette depths have entries; colours used counts when set.
    switch (h->biBitCount) {
        case 1: return h->biClrUsed ? h->biClrUsed : 2;
        case 4: return h->biClrUsed ? h->biClrUsed : 16;
        case 8: return h->biClrUsed ? h->biClrUsed : 256;
        default: return 0;
    }
}
