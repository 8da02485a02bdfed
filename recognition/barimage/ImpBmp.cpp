// BMP files and packed DIBs: reading and converting them into images, and
// writing images as BMP files (with an optional palette for few colours).
#include "recognition/barimage/ImpFile.h"

#include "platform/base/Bitmap.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/ImpReduceOr.h"
#include "recognition/barimage/MemBuffer.h"
#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace {

using plat::Get16;
using plat::Get32;
using plat::Put16;
using plat::Put32;

// Unit names end up in the exception text, so a null path given to Read reports
// "src/imp_tiffread.cpp".
constexpr const char* kUnitRead = "imp_tiffread";
constexpr const char* kUnitWrite = "imp_tiffwrite";
constexpr const char* kUnitSetImage = "cimp_setimage";
// These fixed numbers go into CImpException::line in place of __LINE__, so the reported values
// stay the same when the code here moves.
constexpr LONG kLineReadPath = 97;
constexpr LONG kLineReadFormat = 118;
constexpr LONG kLineWritePath = 132;
constexpr LONG kLineWriteBmp = 140;
constexpr LONG kLineWriteJpeg = 146;
constexpr LONG kLineWriteJ2k = 161;
constexpr LONG kLineWriteOther = 166;
constexpr LONG kLineDibShort = 62;
constexpr LONG kLineDibSize = 68;
constexpr LONG kLineDibBits = 73;

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;

// Picks the fields out of 40 stored bytes one at a time, so p needs no alignment. ReadBmp depends
// on this, since its header starts at byte 14 of the buffer.
plat::BITMAPINFOHEADER ParseInfo(const uint8_t* p) {
    plat::BITMAPINFOHEADER h{};
    h.biSize = Get32(p);
    h.biWidth = static_cast<LONG>(Get32(p + 4));
    h.biHeight = static_cast<LONG>(Get32(p + 8));
    h.biPlanes = Get16(p + 12);
    h.biBitCount = Get16(p + 14);
    h.biCompression = Get32(p + 16);
    h.biSizeImage = Get32(p + 20);
    h.biXPelsPerMeter = static_cast<LONG>(Get32(p + 24));
    h.biYPelsPerMeter = static_cast<LONG>(Get32(p + 28));
    h.biClrUsed = Get32(p + 32);
    h.biClrImportant = Get32(p + 36);
    return h;
}

// Stored rows are padded to whole 32-bit words: 5 pixels of 24 bits take 15 bytes and give (120 +
// 31) / 32 * 4 = 16.
int64_t FileRowBytes(int bits, int64_t width) { return (bits * width + 31) / 32 * 4; }

// A zero biClrUsed stands for the full table, such as 16 entries at 4 bits. From 24 bits up the
// default is none, which also keeps the shift in range for odd bit counts.
uint64_t PaletteEntries(const plat::BITMAPINFOHEADER& h) {
    if (h.biClrUsed != 0) return h.biClrUsed;
    return h.biBitCount < 24 ? (uint64_t{1} << h.biBitCount) : 0;
}

// Zero means the file gives no resolution, and 72 is assumed. Otherwise it rounds to the nearest:
// 2835 per metre is 72.009 dpi and gives 72.
LONG DpiOf(LONG pelsPerMeter) {
    return pelsPerMeter == 0 ? 72 : static_cast<LONG>(pelsPerMeter / 1000.0 * 25.4 + 0.5);
}

// Inverse of DpiOf, so 300 dpi is stored as 11811 and reads back as 300. Large values are capped
// before the cast, which could not represent them.
LONG PelsOf(LONG dpi) {
    const double pels = dpi * 1000.0 / 25.4 + 0.5;
    return pels >= 2147483647.0 ? 2147483647 : static_cast<LONG>(pels);
}

// Converts the rows of a BMP or DIB into image. next(row) reads the next
// stored row (file order) of the row length; false when it is short. Returns
// false when the data are refused (the image is then empty).
bool Decode(CImpImage& image, const plat::BITMAPINFOHEADER& h, const uint8_t* palette, uint64_t entries,
            const std::function<bool(uint8_t*)>& next) {
    const int bits = h.biBitCount;
    // INT32_MIN is refused here because the next line could not negate it.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    int imageBits = bits;
    bool invert = false;
    if (bits == 4 || bits == 8) {
        // A grey palette gives an 8-bit image, any other a 24-bit one. The cap lets the 64-bit
        // count fit the parameter while a count above 256 still shows as such.
        imageBits = ImpIsGreyColorTable(palette, static_cast<unsigned>(std::min<uint64_t>(entries, 257))) ? 8 : 24;
    } else if (bits == 1 && entries >= 2) {
        // When entry 0 is darker than entry 1 the bits are flipped, so a set bit means the darker
        // colour in the image. With fewer than two entries there is nothing to compare and the
        // bits stay as stored.
        invert = palette[0] + palette[1] + palette[2] < palette[4] + palette[5] + palette[6];
    }
    image.Create(h.biWidth, height, DpiOf(h.biXPelsPerMeter), DpiOf(h.biYPelsPerMeter), imageBits);
    const int64_t rowBytes = FileRowBytes(bits, h.biWidth);
    std::vector<uint8_t> row;
    try {
        row.resize(static_cast<size_t>(rowBytes));
    } catch (const std::bad_alloc&) {
        image.Delete();
        return false;
    }
    const int w = h.biWidth;
    for (LONG i = 0; i < height; ++i) {
        if (!next(row.data())) {
            image.Delete();
            return false;
        }
        // A positive height means the bottom row is stored first, so row 0 of the file lands in
        // the last image row. A negative height stores the top row first.
        uint8_t* out = image.lp(h.biHeight > 0 ? height - 1 - i : i);
        switch (bits) {
        case 1:
            // File rows and image rows may be padded differently, so the copy stops at the shorter
            // of the two.
            for (int64_t k = 0; k < rowBytes && k < image.xbyte; ++k)
                out[k] = invert ? static_cast<uint8_t>(~row[k]) : row[k];
            break;
        case 4:
        case 8:
            for (int x = 0; x < w; ++x) {
                // At 4 bits the high half of a byte is the left pixel: x = 5 reads the low half of
                // row[2].
                const unsigned idx = bits == 8 ? row[x] : ((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
                // An index past the palette would read beyond it: refuse.
                if (idx >= entries) {
                    image.Delete();
                    return false;
                }
                const uint8_t* e = palette + 4 * idx;
                // In a grey palette one component is enough. Otherwise the entry, stored as blue,
                // green, red, is turned round to the image's red, green, blue order.
                if (imageBits == 8) {
                    out[x] = e[0];
                } else {
                    out[3 * x] = e[2];
                    out[3 * x + 1] = e[1];
                    out[3 * x + 2] = e[0];
                }
            }
            break;
        default:
            for (int x = 0; x < w; ++x) {
                out[3 * x] = row[3 * x + 2];
                out[3 * x + 1] = row[3 * x + 1];
                out[3 * x + 2] = row[3 * x];
            }
            break;
        }
    }
    return true;
}

// Lets the File handle close itself on every early return of the reader and the writer.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The BMP reader: true when image holds the file's picture.
bool ReadBmp(CImpImage& image, const char* path) {
    File f(std::fopen(path, "rb"));
    if (!f) return false;
    uint8_t head[kFileHeader + kInfoHeader];
    if (std::fread(head, 1, sizeof head, f.get()) != sizeof head) return false;
    if (head[0] != 'B' || head[1] != 'M') return false;
    const plat::BITMAPINFOHEADER h = ParseInfo(head + kFileHeader);
    if (h.biCompression != 0) return false;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
    const long fileSize = std::ftell(f.get());
    if (fileSize < 0 || std::fseek(f.get(), static_cast<long>(sizeof head), SEEK_SET) != 0) return false;
    const uint64_t entries = bits == 24 ? 0 : PaletteEntries(h);
    // Nothing larger than the file is allocated for its palette or pixels.
    if (entries * 4 > static_cast<uint64_t>(fileSize)) return false;
    std::vector<uint8_t> palette(static_cast<size_t>(entries * 4));
    if (!palette.empty() && std::fread(palette.data(), 1, palette.size(), f.get()) != palette.size()) return false;
    // Widened to 64 bits before the sign change, so INT32_MIN also gives a positive height for the
    // size check; Decode refuses it later.
    const uint64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    const uint32_t offset = Get32(head + 10);
    if (h.biWidth > 0 && static_cast<uint64_t>(FileRowBytes(bits, h.biWidth)) * height + offset >
                             static_cast<uint64_t>(fileSize))
        return false;
    // The pixels start where the file header says, which need not be right behind the palette.
    if (std::fseek(f.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
    // A width of zero or less gives an empty row here and is left for Decode to refuse.
    const size_t rowBytes = static_cast<size_t>(FileRowBytes(bits, h.biWidth > 0 ? h.biWidth : 0));
    try {
        return Decode(image, h, palette.data(), entries,
                      [&](uint8_t* row) { return std::fread(row, 1, rowBytes, f.get()) == rowBytes; });
    } catch (const CImpException&) {
        return false;  // Create refused the geometry or found no memory
    }
}

// Colour table of palette mode: 256 slots by a colour's mix, then appended keys.
struct ColourTable {
    // Holds -1 when empty, else 0xRRGGBB while counting; once Count has succeeded, the top byte
    // carries the palette index as well.
    int32_t slot[256];
    MEM_BUFFER<int32_t> extra;  // keys that found their slot taken
    int count = 0;

    // Different colours can share a slot: pure red and pure green both give 510 / 6 = 85, so the
    // second one met goes to extra. White gives the largest result, 212, which keeps the index
    // within the table.
    static int SlotOf(int32_t key) {
        return ((key & 0xFF) + 2 * ((key >> 16) & 0xFF) + 2 * ((key >> 8) & 0xFF)) / 6;
    }
    // Counts the image's colours; false when there are more than 256.
    bool Count(const CImpImage& im) {
        std::fill(std::begin(slot), std::end(slot), -1);
        for (LONG y = 0; y < im.ysize; ++y) {
            const uint8_t* p = im.lp(y);
            for (LONG x = 0; x < im.xsize; ++x, p += 3) {
                const int32_t key = (p[0] << 16) | (p[1] << 8) | p[2];
                int32_t& s = slot[SlotOf(key)];
                if (s == -1) {
                    s = key;
                } else if (s == key) {
                    continue;
                } else {
                    if (std::find(extra.data, extra.data + extra.size, key) != extra.data + extra.size) continue;
                    extra.append(key);  // a bare IMP_E_NOMEMORY when it cannot grow
                }
                // Only a new colour gets this far. The 257th ends the scan before any numbering,
                // and WriteBmp then falls back to 24 bits.
                if (++count > 256) return false;
            }
        }
        // Indices in bits 24-31: slots in order, then the appended keys.
        int j = 0;
        int32_t* white = nullptr;
        int32_t* first = nullptr;
        // Numbering has to wait until all pixels are scanned, because the comparisons above expect
        // keys with a zero top byte.
        auto number = [&](int32_t& e) {
            if (e == -1) return;
            if (first == nullptr) first = &e;
            // White with index 255 would be 0xFFFFFFFF, the same as the empty marker -1, and would
            // vanish from lookup and palette. It can only happen with 256 colours, and white then
            // trades indices with the entry numbered 0.
            if (e == 0xFFFFFF && j == 255) white = &e;
            e |= j++ << 24;
        };
        for (int32_t& e : slot) number(e);
        for (LONG i = 0; i < extra.size; ++i) number(extra.data[i]);
        if (white != nullptr && first != nullptr && first != white) {
            *white = 0xFFFFFF;  // index 0
            *first = (*first & 0xFFFFFF) | (255 << 24);
        }
        return true;
    }
    uint8_t IndexOf(int32_t key) const {
        const int32_t s = slot[SlotOf(key)];
        // The test for -1 is needed because an empty slot, once masked, looks like white. Going
        // through unsigned keeps indices from 128 up from being sign-extended.
        if (s != -1 && (s & 0xFFFFFF) == key) return static_cast<uint8_t>(static_cast<uint32_t>(s) >> 24);
        for (LONG i = extra.size - 1; i >= 0; --i)
            if ((extra.data[i] & 0xFFFFFF) == key) return static_cast<uint8_t>(static_cast<uint32_t>(extra.data[i]) >> 24);
        // Not reached for a colour of the counted image, since each one sits in its slot or in
        // extra.
        return 0;
    }
    // Needs a successful Count and room for 4 * count bytes. Each entry goes to the place its
    // index names: 0x05FF8000 writes 00 80 FF 00 at out + 20.
    void Palette(uint8_t* out) const {
        auto put = [&](int32_t e) {
            if (e == -1) return;
            uint8_t* q = out + 4 * (static_cast<uint32_t>(e) >> 24);
            q[0] = static_cast<uint8_t>(e);
            q[1] = static_cast<uint8_t>(e >> 8);
            q[2] = static_cast<uint8_t>(e >> 16);
            q[3] = 0;
        };
        for (int32_t e : slot) put(e);
        for (LONG i = 0; i < extra.size; ++i) put(extra.data[i]);
    }
};

// The BMP writer: 0, or the status of the failure (no file is left behind).
DWORD WriteBmp(const CImpImage& im, const char* path, int paletteMode, int order) {
    int fileBits = im.bitcnt;
    ColourTable table;
    std::vector<uint8_t> palette;
    if (im.bitcnt == 1) {
        // Entry 0 is white and entry 1 black, so Decode reads the file back without flipping bits.
        palette = {255, 255, 255, 0, 0, 0, 0, 0};
    } else if (im.bitcnt == 8) {
        palette.resize(1024);
        for (int i = 0; i < 256; ++i) palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(i);
    } else if (paletteMode < 0 && table.Count(im)) {
        // Up to 16 colours have indices 0 to 15, which fit in half a byte.
        fileBits = table.count <= 16 ? 4 : 8;
        palette.resize(static_cast<size_t>(table.count) * 4);
        table.Palette(palette.data());
    }
    const size_t rowBytes = static_cast<size_t>(FileRowBytes(fileBits, im.xsize));
    std::vector<uint8_t> row;
    try {
        row.resize(std::max<size_t>(rowBytes, static_cast<size_t>(im.xbyte)));
    } catch (const std::bad_alloc&) {
        return IMP_E_NOMEMORY;
    }
    File f(std::fopen(path, "wb"));
    if (!f) return IMP_E_WRITE;
    const uint32_t offset = static_cast<uint32_t>(kFileHeader + kInfoHeader + palette.size());
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * static_cast<size_t>(im.ysize));
    // Fields not set below stay zero, among them the compression, which ReadBmp requires to be
    // zero.
    uint8_t head[kFileHeader + kInfoHeader] = {'B', 'M'};
    Put32(head + 2, offset + dataSize);
    Put32(head + 10, offset);
    Put32(head + 14, 40);
    Put32(head + 18, static_cast<uint32_t>(im.xsize));
    Put32(head + 22, static_cast<uint32_t>(im.ysize));
    Put16(head + 26, 1);
    Put16(head + 28, static_cast<uint32_t>(fileBits));
    Put32(head + 34, dataSize);
    Put32(head + 38, static_cast<uint32_t>(PelsOf(im.xdpi)));
    Put32(head + 42, static_cast<uint32_t>(PelsOf(im.ydpi)));
    // The palette may be shorter than the bit depth allows, so its real length must be stored:
    // PaletteEntries would take 0 as a full table.
    Put32(head + 46, static_cast<uint32_t>(palette.size() / 4));
    bool ok = std::fwrite(head, 1, sizeof head, f.get()) == sizeof head;
    if (ok && !palette.empty()) ok = std::fwrite(palette.data(), 1, palette.size(), f.get()) == palette.size();
    for (LONG i = 0; ok && i < im.ysize; ++i) {
        // Order 0 writes the bottom row first, as the positive height in the header announces.
        const uint8_t* p = im.lp(order != 0 ? i : im.ysize - 1 - i);
        const uint8_t* data = p;
        if (fileBits == 24) {
            std::fill(row.begin(), row.end(), 0);
            for (LONG x = 0; x < im.xsize; ++x) {
                row[3 * x] = p[3 * x + 2];
                row[3 * x + 1] = p[3 * x + 1];
                row[3 * x + 2] = p[3 * x];
            }
            data = row.data();
        } else if (im.bitcnt == 24) {
            // Clearing is needed for each row: it zeroes the padding, and the 4-bit case below ORs
            // two pixels into one byte, which would otherwise mix with the previous row.
            std::fill(row.begin(), row.end(), 0);
            for (LONG x = 0; x < im.xsize; ++x) {
                const uint8_t idx = table.IndexOf((p[3 * x] << 16) | (p[3 * x + 1] << 8) | p[3 * x + 2]);
                if (fileBits == 8)
                    row[x] = idx;
                else
                    row[x >> 1] |= static_cast<uint8_t>((x & 1) ? idx : idx << 4);
            }
            data = row.data();
        }
        ok = std::fwrite(data, 1, rowBytes, f.get()) == rowBytes;
    }
    // Buffered data may fail only when it reaches the disk, so it is flushed while the error can
    // still be reported.
    if (ok) ok = std::fflush(f.get()) == 0;
    if (!ok) {
        // The file is closed first because some platforms refuse to delete an open one.
        f.reset();
        std::remove(path);
        return IMP_E_WRITE;
    }
    return 0;
}

}  // namespace

// Chooses by suffix alone, and only .bmp gets as far as opening the file. The page and info
// arguments are ignored.
CImpImage& CImpImage::Read(const char* path, LONG /*page*/, tag_CImageInfo* /*info*/) {
    jpeg_read_factor = 0;
    if (path == nullptr || *path == '\0') ImpRaise(IMP_E_PARAM, kLineReadPath, kUnitRead);
    if (ImpFilePath::Suffix(path, ".tif") || ImpFilePath::Suffix(path, ".tiff"))
        ImpRaiseText(IMP_E_READ, kLineReadFormat, "TIFF not supported");
    if (ImpFilePath::Suffix(path, ".jpg")) ImpRaiseText(IMP_E_READ, kLineReadFormat, "JPEG not supported");
    if (ImpFilePath::Suffix(path, ".j2k") || ImpFilePath::Suffix(path, ".jp2"))
        ImpRaiseText(IMP_E_READ, kLineReadFormat, "JPEG2000 not supported");
    if (!ImpFilePath::Suffix(path, ".bmp")) ImpRaiseText(IMP_E_PARAM, kLineReadFormat, "unknown image file suffix");
    if (!ReadBmp(*this, path)) {
        // Decode works directly on this image, so a failure can come after the old picture is
        // gone; the image is emptied rather than left half built.
        Delete();
        char text[128];
        std::snprintf(text, sizeof text, "src/%s.cpp : %s : BMP cannot open or read\n", kUnitRead, path);
        ImpRaiseText(IMP_E_READ, kLineReadFormat, text);
    }
    return *this;
}

// Only .bmp is written. Every suffix not tested here ends in the last raise, and info is ignored.
void CImpImage::Write(const char* path, int palette, const tag_CImageInfo* /*info*/, int order) const {
    if (path == nullptr || *path == '\0') ImpRaise(IMP_E_PARAM, kLineWritePath, kUnitWrite);
    if (ImpFilePath::Suffix(path, ".bmp")) {
        if (folder == nullptr || data == nullptr) ImpRaise(IMP_E_PARAM, kLineWriteBmp, kUnitWrite);
        const DWORD status = WriteBmp(*this, path, palette, order);
        if (status != 0) ImpRaise(status, kLineWriteBmp, kUnitWrite);
        return;
    }
    if (ImpFilePath::Suffix(path, ".jpg")) ImpRaiseText(IMP_E_WRITE, kLineWriteJpeg, "jpeg not supported");
    if (ImpFilePath::Suffix(path, ".j2k"))
        ImpRaiseText(IMP_E_WRITE, kLineWriteJ2k, "writing jpeg2000 is not supported");
    ImpRaiseText(IMP_E_WRITE, kLineWriteOther, "TIFF not supported");
}

void CImpSetImage::SetDIB(CImpImage& image, const plat::BITMAPINFOHEADER* dib, unsigned int size) {
    if (dib == nullptr) ImpRaise(IMP_E_PARAM, kLineDibShort, kUnitSetImage);
    const plat::BITMAPINFOHEADER& h = *dib;
    const uint64_t entries = PaletteEntries(h);
    const int bits = h.biBitCount;
    const uint64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    const uint64_t rowBytes = static_cast<uint64_t>(FileRowBytes(bits, h.biWidth > 0 ? h.biWidth : 0));
    // A size of 0 skips both checks, so the caller must then vouch for the buffer. A 10 by 10 DIB
    // of 8 bits with a full palette needs 40 + 1024 + 10 * 12 = 1184 bytes.
    if (size != 0) {
        if (size < kInfoHeader) ImpRaise(IMP_E_PARAM, kLineDibShort, kUnitSetImage);
        if (size < h.biSize + 4 * entries + height * rowBytes) ImpRaise(IMP_E_PARAM, kLineDibSize, kUnitSetImage);
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) ImpRaise(IMP_E_PARAM, kLineDibBits, kUnitSetImage);
    const auto* base = reinterpret_cast<const uint8_t*>(dib);
    const uint8_t* palette = base + h.biSize;
    const uint8_t* rows = palette + 4 * (bits == 24 ? 0 : entries);
    // Decoding goes into a local image, and the target is touched only by the final Set.
    CImpImage result;
    LONG i = 0;
    const bool ok = Decode(result, h, palette, bits == 24 ? 0 : entries, [&](uint8_t* row) {
        std::memcpy(row, rows + static_cast<size_t>(i++) * rowBytes, static_cast<size_t>(rowBytes));
        return true;
    });
    // A DIB that converts to no image keeps the target as it was, as Create's refusal would.
    if (!ok) ImpRaise(IMP_E_PARAM, kLineDibBits, kUnitSetImage);
    image.Set(result);
}

// Passes size 0, so the DIB's length goes unchecked.
void CImpSetImage::SetDIB(CImpImage& image, const plat::BITMAPINFOHEADER* dib) { SetDIB(image, dib, 0); }

// Just the BMP bit, in line with Read and Write, which refuse the other formats.
DWORD CImpStatus::GetFileSupport() { return 4; }
