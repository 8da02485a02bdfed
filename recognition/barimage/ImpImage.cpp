// The image record and class: geometry checks, buffer holders shared between
// images, allocation and the unit conversions.
#include "recognition/barimage/ImpImage.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/Bitmap.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/RowLayout.h"

namespace {

constexpr const char* kImpImageUnit = "imp_image";
// Lines reported with this unit's exceptions; callers log them with the unit.
constexpr LONG kLineHolder = 138;
constexpr LONG kLineSetNoPixels = 222;
constexpr LONG kLineSetInvalidOther = 227;
constexpr LONG kLineSetInvalid = 255;
constexpr LONG kLineSetOwnGeometry = 265;
constexpr LONG kLineSetOwnDpi = 268;
constexpr LONG kLineSetOwnBitcnt = 271;
constexpr LONG kLineCreateInvalid = 357;
constexpr LONG kLineCreateNoMemory = 363;
constexpr LONG kLineDot2mm = 561;

// The base class's allocator token.
const char kHeapAllocator = 0;

constexpr std::array<unsigned char, 256> MakeBitNumber() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int n = 0;
        for (int v = b; v; v >>= 1) n += v & 1;
        t[b] = static_cast<unsigned char>(n);
    }
    return t;
}

constexpr std::array<unsigned char, 256> MakeFirstBlock() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        // The top bit selects the nibble that receives the run length. 0xE5 starts with three ones
        // and gives 3; 0x1F starts with three zeros and gives 48 (0x30); 0 gives 128, which still
        // fits a byte.
        const int first = (b >> 7) & 1;
        int n = 0;
        while (n < 8 && ((b >> (7 - n)) & 1) == first) ++n;
        t[b] = static_cast<unsigned char>(first ? n : n * 16);
    }
    return t;
}

constexpr auto kBitNumber = MakeBitNumber();
constexpr auto kFirstBlock = MakeFirstBlock();

// The validity rule of a record for a bit count.
bool ValidRecord(const IMP_IMAGE& r, int bitcnt) {
    if (!CImpImage::valid_bitcnt(bitcnt)) return false;
    // An aligned first row and a stride that is a multiple of 4 together put every row on a 4-byte
    // boundary.
    if (!r.data || reinterpret_cast<uintptr_t>(r.data) % 4 != 0) return false;
    if (r.xsize <= 0 || r.ysize <= 0 || r.xdpi <= 0 || r.ydpi <= 0) return false;
    if (r.xbyte <= 0 || r.xbyte % 4 != 0) return false;
    return r.xbyte >= barimage::PixelBytes(r.xsize, bitcnt);
}

}  // namespace

const unsigned char CImpImage::BIT_NUMBER[256] = {
#define B(i) kBitNumber[i]
#define R16(i) B(i), B(i + 1), B(i + 2), B(i + 3), B(i + 4), B(i + 5), B(i + 6), B(i + 7), B(i + 8), B(i + 9), \
               B(i + 10), B(i + 11), B(i + 12), B(i + 13), B(i + 14), B(i + 15)
    R16(0), R16(16), R16(32), R16(48), R16(64), R16(80), R16(96), R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240)
#undef B
#define B(i) kFirstBlock[i]
};
const unsigned char CImpImage::TBL_FSTBLK[256] = {
    R16(0), R16(16), R16(32), R16(48), R16(64), R16(80), R16(96), R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240)
#undef B
#undef R16
};

CImpImage::CImpImage() { init_member(); }

CImpImage::CImpImage(const CImpImage& other) : IMP_IMAGE() {
    // The fields must be set before Set runs, because Attach calls Release, which reads folder.
    init_member();
    Set(other);
}

CImpImage::CImpImage(const IMP_IMAGE& image, int bits) : IMP_IMAGE() {
    init_member();
    Set(image, bits);
}

CImpImage::CImpImage(LONG x, LONG y, LONG dx, LONG dy, int bits) : IMP_IMAGE() {
    init_member();
    // During construction the virtual ImageAlloc resolves to this class's version, even when the
    // object is the base of a class that overrides it.
    Create(x, y, dx, dy, bits);
}

CImpImage::~CImpImage() { Release(); }

// Overwrites folder without giving up its reference, so an image that may hold a buffer has to go
// through Release first, as Delete does.
void CImpImage::init_member() {
    data = nullptr;
    xsize = ysize = xbyte = xdpi = ydpi = 0;
    bitcnt = 1;
    jpeg_write_factor = 0;
    jpeg_read_factor = 0;
    folder = nullptr;
}

void* CImpImage::ImageAlloc(unsigned xb, unsigned ys) {
    if (xb >= 0x7FFFFFFFu || ys >= 0x7FFFFFFFu) return nullptr;
    // The product is formed in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and pass
    // the limit below.
    const uint64_t bytes = static_cast<uint64_t>(xb) * ys;
    if (bytes >= 0x7FFFFFFFu) return nullptr;
    // At least one byte is requested, so that a null result means failure and not an empty size.
    return std::malloc(bytes ? bytes : 1);
}

void CImpImage::ImageFree(void* memory) { std::free(memory); }

void* CImpImage::ImageAllocFunc() const { return const_cast<char*>(&kHeapAllocator); }

// With a holder the image joins it and the other arguments are ignored; with plain memory it gets
// a new holder. Only folder and data change, so the caller sets the geometry afterwards. If the
// new holder cannot be allocated, the image is untouched and memory still belongs to the caller.
void CImpImage::Attach(ImageFolder* holder, unsigned char* memory, int hold) {
    if (holder) {
        ++holder->count;  // before the release, so that re-attaching the own holder keeps it
        Release();
        folder = holder;
        data = holder->buffer;
        return;
    }
    if (!memory) return;
    auto* fresh = new (std::nothrow) ImageFolder{memory, 0, hold};
    if (!fresh) ImpRaise(IMP_E_NOMEMORY, kLineHolder, kImpImageUnit);
    Release();
    folder = fresh;
    ++fresh->count;
    data = memory;
}

// The image that drops the last reference frees the buffer with its own ImageFree, which is why
// sharing needs equal allocators. A held buffer is left alone, but its holder is deleted. The
// geometry fields keep their values.
void CImpImage::Release() {
    data = nullptr;
    if (!folder) return;
    if (--folder->count <= 0) {
        if (!folder->hold) ImageFree(folder->buffer);
        delete folder;
    }
    folder = nullptr;
}

CImpImage& CImpImage::Set(const IMP_IMAGE& r, int bits) {
    if (!ValidRecord(r, bits)) ImpRaise(IMP_E_PARAM, kLineSetInvalid, kImpImageUnit);
    // New memory, or a caller-owned buffer described afresh, gets a new holder with hold set.
    // Other images on the old holder keep their own view of it.
    if (r.data != data || (folder && folder->hold)) {
        Attach(nullptr, r.data, 1);
        xsize = r.xsize;
        ysize = r.ysize;
        xbyte = r.xbyte;
        xdpi = r.xdpi;
        ydpi = r.ydpi;
        bitcnt = bits;
        return *this;
    }
    // The record shows the image's own library-owned buffer: it cannot be
    // re-described, only confirmed.
    if (r.xsize != xsize || r.ysize != ysize || r.xbyte != xbyte) ImpRaise(IMP_E_PARAM, kLineSetOwnGeometry, kImpImageUnit);
    if (r.xdpi != xdpi || r.ydpi != ydpi) ImpRaise(IMP_E_PARAM, kLineSetOwnDpi, kImpImageUnit);
    if (bits != bitcnt) ImpRaise(IMP_E_PARAM, kLineSetOwnBitcnt, kImpImageUnit);
    return *this;
}

CImpImage& CImpImage::Set(const CImpImage& other) {
    // Two empty images both have a null folder, so assigning one to the other returns here instead
    // of raising below.
    if (&other == this || other.folder == folder) return *this;
    if (!other.data || !other.folder) ImpRaise(IMP_E_PARAM, kLineSetNoPixels, kImpImageUnit);
    if (!ValidRecord(other, other.bitcnt)) ImpRaise(IMP_E_PARAM, kLineSetInvalidOther, kImpImageUnit);
    if (other.ImageAllocFunc() == ImageAllocFunc()) {
        Attach(other.folder, nullptr, 0);
        xsize = other.xsize;
        ysize = other.ysize;
        xbyte = other.xbyte;
        xdpi = other.xdpi;
        ydpi = other.ydpi;
        bitcnt = other.bitcnt;
        return *this;
    }
    // The new buffer may have a different stride from the source, so the pixels are copied row by
    // row through lp and only for the bytes they occupy.
    Create(other.xsize, other.ysize, other.xdpi, other.ydpi, other.bitcnt);
    const size_t bytes = static_cast<size_t>(barimage::PixelBytes(other.xsize, other.bitcnt));
    for (LONG y = 0; y < ysize; ++y) std::memcpy(lp(y), other.lp(y), bytes);
    return *this;
}

CImpImage& CImpImage::Set(unsigned char* d, LONG x, LONG y, LONG xb, LONG dx, LONG dy, int bits) {
    const IMP_IMAGE r{d, x, y, xb, dx, dy};
    return Set(r, bits);
}

CImpImage& CImpImage::operator=(const CImpImage& other) { return Set(other); }

CImpImage& CImpImage::operator=(const IMP_IMAGE& image) { return Set(image, 1); }

CImpImage& CImpImage::operator=(const plat::BITMAPINFOHEADER& h) {
    DWORD palette = h.biClrUsed;
    // A zero colour count stands for the full table below 24 bits: 256 entries for 8-bit, 2 for
    // 1-bit.
    if (palette == 0 && h.biBitCount < 24) palette = 1u << h.biBitCount;
    IMP_IMAGE r{};
    r.xsize = h.biWidth;
    r.ysize = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Rows are padded to 32 bits: a 1-bit row of 33 pixels gives (33 + 31) / 32 * 4 = 8 bytes.
    r.xbyte = static_cast<LONG>((static_cast<int64_t>(h.biBitCount) * h.biWidth + 31) / 32 * 4);
    // Pixels per metre become dots per inch, rounded: 11811 gives 299.9994 and so 300. A header
    // with resolution 0 is refused by Set, which needs positive values.
    r.xdpi = static_cast<LONG>(h.biXPelsPerMeter / 1000.0 * 25.4 + 0.5);
    r.ydpi = static_cast<LONG>(h.biYPelsPerMeter / 1000.0 * 25.4 + 0.5);
    // The pixels follow the header and the 4-byte palette entries: a 40-byte header with 256
    // colours puts them at offset 1064.
    r.data = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(&h)) + h.biSize + 4 * palette;
    return Set(r, h.biBitCount);
}

CImpImage& CImpImage::Create(LONG x, LONG y, LONG dx, LONG dy, int bits) {
    if (!valid_bitcnt(bits) || x <= 0) ImpRaise(IMP_E_PARAM, kLineCreateInvalid, kImpImageUnit);
    const int64_t rowBytes = barimage::RowBytes(x, bits);
    // This test comes before the narrowing to LONG below, so an oversized row raises instead of
    // wrapping.
    if (rowBytes > 0x7FFFFFFF) ImpRaise(IMP_E_PARAM, kLineCreateInvalid, kImpImageUnit);
    // Checked with a placeholder address: the storage does not exist yet.
    IMP_IMAGE r{reinterpret_cast<unsigned char*>(uintptr_t{4}), x, y, static_cast<LONG>(rowBytes), dx, dy};
    if (!ValidRecord(r, bits)) ImpRaise(IMP_E_PARAM, kLineCreateInvalid, kImpImageUnit);
    auto* storage = static_cast<unsigned char*>(ImageAlloc(static_cast<unsigned>(r.xbyte), static_cast<unsigned>(y)));
    if (!storage) ImpRaise(IMP_E_NOMEMORY, kLineCreateNoMemory, kImpImageUnit);
    std::memset(storage, bits == 1 ? 0 : 255, static_cast<size_t>(r.xbyte) * static_cast<size_t>(y));
    // Until Attach succeeds nothing else owns storage, so it is freed here when the holder cannot
    // be made.
    try {
        Attach(nullptr, storage, 0);
    } catch (...) {
        ImageFree(storage);
        throw;
    }
    r.data = storage;
    // Copies the six record fields at once. It has to follow Attach, which needs the old state to
    // release the old buffer; bitcnt is not part of the record.
    static_cast<IMP_IMAGE&>(*this) = r;
    bitcnt = bits;
    return *this;
}

CImpImage& CImpImage::Delete() {
    Release();
    init_member();
    return *this;
}

// The flag lives in the shared holder, so it applies to every image showing the buffer. After
// Hold(0) the last release passes the buffer to ImageFree, so it must have come from the matching
// allocator.
CImpImage& CImpImage::Hold(int hold) {
    if (folder) folder->hold = hold;
    return *this;
}

// Different empty images are not equal, and neither are two images that were separately set to the
// same caller memory, since each has its own holder.
int CImpImage::Eq(const CImpImage& other) const {
    return (&other == this || (folder && folder == other.folder)) ? 1 : 0;
}

// The result is a plain CImpImage and so uses the base allocator, whatever class this object is.
// An empty image raises through Create because its width is 0.
CImpImage CImpImage::Dup(int bits) const {
    CImpImage image;
    image.Create(xsize, ysize, xdpi, ydpi, bits <= 0 ? bitcnt : bits);
    return image;
}

void CImpImage::StandAlone(CImpImage* image) {
    // A sole user needs no copy, even when the buffer is held: changes then go straight into the
    // caller's memory.
    if (!image || !image->folder || image->folder->count <= 1) return;
    const int64_t rowBytes = barimage::RowBytes(image->xsize, image->bitcnt);
    auto* storage = static_cast<unsigned char*>(
        image->ImageAlloc(static_cast<unsigned>(rowBytes), static_cast<unsigned>(image->ysize)));
    if (!storage) ImpRaise(IMP_E_NOMEMORY, kLineCreateNoMemory, kImpImageUnit);
    // The rows are read with the old stride, so this copy must finish before xbyte is replaced
    // below.
    for (LONG y = 0; y < image->ysize; ++y)
        std::memcpy(storage + y * rowBytes, image->lp(y), static_cast<size_t>(rowBytes));
    const IMP_IMAGE old = *image;
    try {
        image->Attach(nullptr, storage, 0);
    } catch (...) {
        image->ImageFree(storage);
        throw;
    }
    image->xsize = old.xsize;
    image->ysize = old.ysize;
    image->xbyte = static_cast<LONG>(rowBytes);
    image->xdpi = old.xdpi;
    image->ydpi = old.ydpi;
}

// The right and bottom edges are inclusive: an image 100 pixels wide accepts right = 99 and
// refuses 100. On refusal out is not written.
LONG CImpImage::checkRect(const IMP_IMAGE* image, const RECT* rect, RECT* out) {
    if (!image) return static_cast<LONG>(IMP_E_PARAM);
    if (rect && (rect->left < 0 || rect->right >= image->xsize || rect->top < 0 || rect->bottom >= image->ysize ||
                 rect->right < rect->left || rect->bottom < rect->top))
        return static_cast<LONG>(IMP_E_PARAM);
    if (out) *out = rect ? *rect : RECT{0, 0, image->xsize - 1, image->ysize - 1};
    return 0;
}

int CImpImage::valid_bitcnt(int bits) { return bits == 1 || bits == 8 || bits == 24 ? 1 : 0; }

// Adding 0.5 before the cut rounds lengths from 0 up to the nearest dot: 10 mm at 300 dpi is
// 118.11 and gives 118. mm2dot2 keeps the fraction.
int CImpImage::mm2dot(double mm, LONG dpi) { return static_cast<int>(dpi * mm / 25.4 + 0.5); }
int CImpImage::mm_to_dot(double mm, LONG dpi) { return mm2dot(mm, dpi); }
double CImpImage::mm2dot2(double mm, LONG dpi) { return dpi * mm / 25.4; }
double CImpImage::dot2mm(int dots, LONG dpi) { return dots * 25.4 / dpi; }
double CImpImage::dot_to_mm(int dots, LONG dpi) { return dot2mm(dots, dpi); }

int CImpImage::mm2dot(double mm) const { return mm2dot(mm, (xdpi + ydpi + 1) / 2); }

double CImpImage::dot2mm(int dots) const {
    // The added 1 rounds the mean up: 200 and 203 give 202. An empty image gives (0 + 0 + 1) / 2 =
    // 0, which is refused before the division.
    const LONG dpi = (xdpi + ydpi + 1) / 2;
    if (dpi <= 0) ImpRaise(IMP_E_PARAM, kLineDot2mm, kImpImageUnit);
    return dot2mm(dots, dpi);
}

// The weights add up to 256, so a grey pixel keeps its level and white stays 255. Other results
// are cut, not rounded: pure red gives 19635 / 256 = 76.
LONG CImpImage::RGB2Y(int r, int g, int b) { return (77 * r + 150 * g + 29 * b) / 256; }

void CImpImage::L2RGB(unsigned char* r, unsigned char* g, unsigned char* b, LONG value) {
    *r = static_cast<unsigned char>(value >> 16);
    *g = static_cast<unsigned char>(value >> 8);
    *b = static_cast<unsigned char>(value);
}
