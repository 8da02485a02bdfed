// Page image buffers over named paging-file mappings, accessed view by view.
#include "vazazu/scanctl/transfer/ImageBuffer.h"

#include "platform/base/Errors.h"
#include "platform/config/Registry.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Process.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr DWORD kDefaultMappingSize = 65536;
constexpr char kMappingKey[] = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Mapping";

// Copies exactly four bytes and adds no terminator: "GRAY" fills the field, while "RGB" brings its
// own zero byte.
void SetName4(char (&field)[4], const char* name) { std::memcpy(field, name, 4); }

// The fallback keeps the divisions and remainders below from ever using a zero granularity.
DWORD GranularityOf(const ImageBuffer& b) { return b.Granularity ? b.Granularity : plat::kAllocationGranularity; }
DWORD ViewOf(const ImageBuffer& b) { return b.ViewSize ? b.ViewSize : GranularityOf(b); }

// The access of the views that only read a buffer: read-write as the
// others are (every buffer's mapping is its own, made read-write). The
// views of one access are windows into one mapping of the whole section,
// and a read-only one beside the read-write one would map each page of the
// buffer, and count it resident, a second time.
constexpr DWORD kReadViewAccess = plat::FILE_MAP_READ | plat::FILE_MAP_WRITE;

// Maps `bytes` of the mapping from the granularity-aligned `start`; null on
// failure with the system's error recorded in the buffer.
BYTE* MapAt(const ImageBuffer& b, DWORD start, DWORD bytes, DWORD access) {
    void* v = plat::MapViewOfFile(b.Mapping, access, 0, start, bytes);
    // A successful map clears the error that an earlier failure left.
    b.LastError = v ? 0 : static_cast<LONG>(plat::GetLastError());
    return static_cast<BYTE*>(v);
}

// Walks [offset, offset + length) in views: the first starts at offset
// rounded down to the granularity, each is at most the view size long.
// step(view data, bytes done, n) handles each piece.
template <class Step>
int ForEachView(const ImageBuffer& b, DWORD offset, DWORD length, DWORD access, Step step) {
    // The sum is taken in 64 bits so that a large offset plus length cannot wrap and pass the
    // range check.
    if (b.Mapping == nullptr || uint64_t(offset) + length > b.MappingBytes) return 0;
    const DWORD g = GranularityOf(b), v = ViewOf(b);
    // With 65536 for both sizes, offset 70000 and length 100000 give skip 4464 and start 65536.
    // The first view hands over 61072 bytes, the second, from 131072, the other 38928. Later
    // starts stay aligned only because the view size is a multiple of the granularity.
    DWORD skip = offset % g;
    DWORD start = offset - skip;
    uint64_t remaining = uint64_t(skip) + length;
    DWORD done = 0;
    while (remaining > 0) {
        const DWORD n = static_cast<DWORD>(std::min<uint64_t>(v, remaining));
        BYTE* view = MapAt(b, start, n, access);
        // A failure here does not undo the pieces already handled, so a write that returns 0 may
        // have changed part of the buffer.
        if (view == nullptr) return 0;
        step(view + skip, done, n - skip);
        plat::UnmapViewOfFile(view);
        done += n - skip;
        start += n;
        remaining -= n;
        skip = 0;
    }
    return 1;
}

}  // namespace

ImageBuffer::~ImageBuffer() { CloseImageBufferMapping(this); }

const char* GetChannelSequenceName(int pixelType) {
    switch (pixelType) {
    case kPixelBgr: return "BGR";
    case kPixelRgb: return "RGB";
    default: return "GRAY";
    }
}

// Fills in the header and geometry only; the pixels have no storage until CreatePageMapping is
// called. A null record allocates a buffer that the caller releases with FreeImageBuffer; a given
// record is reset first, which closes its mapping. RGB and BGR force 24 bits whatever bitsPerPixel
// says.
ImageBuffer* CreateImageBuffer(int pixelType, ImageBuffer* record, LONG width, LONG height, WORD imageMode,
                               int bitsPerPixel, BYTE fillValue) {
    ImageBuffer* b = record ? record : new (std::nothrow) ImageBuffer;
    if (b == nullptr) return nullptr;
    ResetImageBuffer(b);
    int channels, bits = bitsPerPixel;
    if (pixelType == kPixelRgb || pixelType == kPixelBgr) {
        channels = 3;
        bits = 24;
    } else {
        // Below 8 bits the division gives 0, so the maximum keeps one channel: 4 bits become one
        // channel of depth 4, and 16 bits two channels of depth 8.
        channels = bits == 1 ? 1 : std::max(bits / 8, 1);
    }
    const int depth = bits / channels;
    IplImage& h = b->Header;
    h = IplImage{};
    h.nSize = kIplHeaderSize;
    h.nChannels = channels;
    h.depth = depth;
    const bool colourMode = imageMode >= 5 && imageMode <= 8;
    SetName4(h.colorModel, colourMode ? "RGB\0" : "GRAY");
    SetName4(h.channelSeq, colourMode ? GetChannelSequenceName(pixelType) : "GRAY");
    if (h.channelSeq[3] != 'Y') h.channelSeq[3] = '\0';
    h.width = width;
    h.height = height;
    // A 1-bit buffer keeps one byte per pixel.
    const uint64_t d = depth == 1 ? 8 : static_cast<uint64_t>(depth);
    const uint64_t rowBits = uint64_t(channels) * d * static_cast<uint64_t>(std::max<LONG>(width, 0));
    // Rounds the row up to 32 bits. A 1-bit page 10 pixels wide counts 80 bits, is rounded to 96
    // and takes 12 bytes a row.
    h.widthStep = static_cast<int32_t>((rowBits + 31) / 32 * 32 / 8);
    // The product is formed in 64 bits and capped, because the header field is a signed 32-bit
    // number.
    h.imageSize = static_cast<int32_t>(
        std::min<uint64_t>(uint64_t(h.widthStep) * static_cast<uint64_t>(std::max<LONG>(height, 0)), 0x7FFFFFFF));
    b->HasHeader = true;
    b->NegativeHeight = height < 0 ? 1 : 0;
    b->FillValue = fillValue;
    b->ImageMode = imageMode;
    b->PixelType = pixelType;
    b->Width = width;
    b->Height = height;
    return b;
}

// A fill value of -1 stands for 0. Depths other than 1, 4, 8 and 24 give null, as does a failed
// allocation.
ImageBuffer* NewImageBuffer(int fillValue, LONG lines, int bits, LONG width) {
    const BYTE fill = fillValue == -1 ? 0 : static_cast<BYTE>(fillValue);
    switch (bits) {
    case 1:
    case 4:
    case 8: return CreateImageBuffer(kPixelGray, nullptr, width, lines, kImageModeGray, bits, fill);
    case 24: return CreateImageBuffer(kPixelRgb, nullptr, width, lines, kImageModeColor, 24, fill);
    default: return nullptr;
    }
}

// Returns the record to its empty state, with its mapping closed and its state words at
// kStateNotSet. Kind is the field carried over, so a reused record keeps it.
void ResetImageBuffer(ImageBuffer* b) {
    if (b == nullptr) return;
    CloseImageBufferMapping(b);
    const int kind = b->Kind;
    b->Header = IplImage{};
    b->HasHeader = false;
    b->NegativeHeight = 0;
    b->FillValue = 0;
    b->ImageMode = 0;
    b->PixelType = kPixelGray;
    b->MappingBytes = 0;
    b->Width = b->Height = 0;
    b->PageStatus = 0;
    std::fill(std::begin(b->StateWords), std::end(b->StateWords), kStateNotSet);
    b->Text[0] = '\0';
    b->Side = 0;
    b->MappingName[0] = '\0';
    b->Granularity = plat::kAllocationGranularity;
    b->ViewSize = b->Granularity;
    b->LastError = 0;
    b->Kind = kind;
}

// The byte count goes to 0 together with the handle, so later range checks cannot succeed against
// a closed mapping. A second call returns at the null check. Views must be unmapped by whoever
// mapped them.
void CloseImageBufferMapping(ImageBuffer* b) {
    if (b == nullptr || b->Mapping == nullptr) return;
    plat::CloseHandle(b->Mapping);
    b->Mapping = nullptr;
    b->MappingBytes = 0;
}

void FreeImageBuffer(ImageBuffer* b) { delete b; }

// Derives the stride from the total size: 3072000 bytes over 1600 lines give 1920 bytes a line.
// With channels -1 and a width of 640, that makes 1920 / 640 = 3 channels. A height of 0 gives
// stride 0, and the derived channel count is at least 1.
void SetImageBufferGeometry(DWORD imageSize, ImageBuffer& b, LONG width, LONG height, int depth, int channels) {
    IplImage& h = b.Header;
    h.width = width;
    h.height = height;
    h.depth = depth;
    h.widthStep = height != 0 ? static_cast<int32_t>(imageSize / static_cast<DWORD>(std::abs(height))) : 0;
    h.imageSize = static_cast<int32_t>(imageSize);
    if (channels == -1) channels = width > 0 ? std::max<int32_t>(h.widthStep / width, 1) : 1;
    h.nChannels = channels;
    SetName4(h.colorModel, channels == 1 ? "GRAY" : "RGB\0");
    b.Width = width;
    b.Height = height;
}

// Stores the pointer alone; the buffer does not take ownership, and neither its reset nor its
// destructor frees this memory.
void SetImageBufferData(ImageBuffer& b, BYTE* data) {
    b.Header.imageData = data;
    b.Header.imageDataOrigin = data;
}

// Rounds down to whole granules but never below one: with 65536, a size of 200000 gives 196608 and
// a size of 10 gives 65536. The walks through a mapping depend on this, since each view must start
// on a granule.
DWORD ViewSizeFor(DWORD size, DWORD granularity) {
    if (granularity == 0) return size;
    if (size < granularity) return granularity;
    return size / granularity * granularity;
}

int SetImageBufferViewSize(ImageBuffer& b, DWORD size) {
    b.ViewSize = ViewSizeFor(size, GranularityOf(b));
    return 1;
}

DWORD ReadMappingSize() {
    return plat::RegReadDword(plat::HKEY_USERS, kMappingKey, "MappingSize", kDefaultMappingSize);
}

// Side must be set before the call, because it picks the name's prefix: 1 gives mfui_F, any other
// value mfui_B. The old mapping is closed first, so when creation fails the buffer has none and
// LastError holds the reason.
int CreatePageMapping(DWORD size, ImageBuffer* b, DWORD viewSize) {
    if (b == nullptr || size == 0) return 0;
    CloseImageBufferMapping(b);
    std::snprintf(b->MappingName, sizeof b->MappingName, b->Side == 1 ? "mfui_F_%x_%x" : "mfui_B_%x_%x",
                  static_cast<unsigned>(plat::GetCurrentProcessId()),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(b)));
    // INVALID_HANDLE_VALUE asks for a section backed by the paging file instead of a file on disk.
    void* m =
        plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, size, b->MappingName);
    if (m == nullptr) {
        b->LastError = static_cast<LONG>(plat::GetLastError());
        return 0;
    }
    b->Mapping = m;
    b->MappingBytes = size;
    b->Granularity = plat::kAllocationGranularity;
    SetImageBufferViewSize(*b, viewSize);
    return 1;
}

// Maps the whole range as one view, unlike ForEachView. Offset 70000 with 100 bytes maps 4564
// bytes from 65536 and points at_ 4464 bytes in. An empty range, one beyond the mapping or a
// failed map leaves no view, which callers must check for.
MappedView::MappedView(const ImageBuffer& buffer, DWORD offset, DWORD bytes) {
    if (buffer.Mapping == nullptr || bytes == 0 || uint64_t(offset) + bytes > buffer.MappingBytes) return;
    const DWORD g = GranularityOf(buffer);
    const DWORD start = offset / g * g;
    base_ = plat::MapViewOfFile(buffer.Mapping, plat::FILE_MAP_WRITE | plat::FILE_MAP_READ, 0, start,
                                offset - start + bytes);
    if (base_ != nullptr) at_ = static_cast<BYTE*>(base_) + (offset - start);
}

MappedView::~MappedView() {
    // Unmapping needs the address the view was mapped at, so base_ is passed and not the shifted
    // at_.
    if (base_ != nullptr) plat::UnmapViewOfFile(base_);
}

// The destination must have room for length bytes; only the range within the mapping is checked.
int ReadMappedImage(const ImageBuffer& b, DWORD offset, BYTE* destination, DWORD length) {
    return ForEachView(b, offset, length, kReadViewAccess,
                       [&](const BYTE* v, DWORD done, DWORD n) { std::memcpy(destination + done, v, n); });
}

int WriteMappedImage(ImageBuffer& b, DWORD offset, const BYTE* source, DWORD length) {
    return ForEachView(b, offset, length, plat::FILE_MAP_WRITE,
                       [&](BYTE* v, DWORD done, DWORD n) { std::memcpy(v, source + done, n); });
}

// Each view starts at a multiple of the view size, so no leading bytes have to be skipped. Only
// the low byte of value is used.
int FillMappedImage(ImageBuffer& b, int value, DWORD length) {
    if (b.Mapping == nullptr || length > b.MappingBytes) return 0;
    const DWORD v = ViewOf(b);
    for (DWORD at = 0; at < length; at += v) {
        const DWORD n = std::min(v, length - at);
        BYTE* view = MapAt(b, at, n, plat::FILE_MAP_WRITE);
        if (view == nullptr) return 0;
        std::memset(view, value & 0xFF, n);
        plat::UnmapViewOfFile(view);
    }
    return 1;
}

// Fills the whole mapping, including bytes beyond the image size when the mapping is larger.
int FillImageBuffer(ImageBuffer& b) { return FillMappedImage(b, b.FillValue, b.MappingBytes); }

// Each source view stays mapped while WriteMappedImage walks the destination in views of its own,
// so the two buffers may use different view sizes. The destination's range is checked piece by
// piece, so one that is too small can be partly written before 0 is returned.
int CopyMappedImage(const ImageBuffer& source, ImageBuffer& destination, DWORD length) {
    if (source.Mapping == nullptr || length > source.MappingBytes) return 0;
    const DWORD v = ViewOf(source);
    for (DWORD at = 0; at < length; at += v) {
        const DWORD n = std::min(v, length - at);
        BYTE* view = MapAt(source, at, n, kReadViewAccess);
        if (view == nullptr) return 0;
        const int ok = WriteMappedImage(destination, at, view, n);
        plat::UnmapViewOfFile(view);
        if (!ok) return 0;
    }
    return 1;
}

int CopyImageBuffer(const ImageBuffer& source, ImageBuffer* destination) {
    if (destination == nullptr) return 0;
    const IplImage& s = source.Header;
    // Rows times stride, or the image size when that is larger: a JPEG
    // page's size is its file's, which rows times stride can fall short of.
    const uint64_t rows = uint64_t(static_cast<DWORD>(std::max(s.widthStep, 0))) * static_cast<DWORD>(std::abs(s.height));
    const uint64_t bytes64 = std::max<uint64_t>(rows, static_cast<DWORD>(std::max(s.imageSize, 0)));
    // Refusing here leaves the destination untouched, and also guarantees that the size fits the
    // narrowing to DWORD below.
    if (bytes64 > source.MappingBytes) return 0;
    const DWORD bytes = static_cast<DWORD>(bytes64);
    // Gets the rows size and not the larger byte count, because the stride is worked out from it
    // by dividing by the height.
    SetImageBufferGeometry(static_cast<DWORD>(rows), *destination, s.width, s.height, s.depth, s.nChannels);
    // A mapping that is already large enough is kept, with its name; otherwise a new one is made.
    // The size passed is at least 1 because CreatePageMapping refuses 0.
    if (destination->Mapping == nullptr || destination->MappingBytes < bytes) {
        CloseImageBufferMapping(destination);
        if (!CreatePageMapping(std::max<DWORD>(bytes, 1), destination, ViewOf(*destination))) return 0;
    }
    if (bytes != 0 && !CopyMappedImage(source, *destination, bytes)) return 0;
    destination->FillValue = source.FillValue;
    destination->NegativeHeight = source.NegativeHeight;
    destination->ImageMode = source.ImageMode;
    destination->PixelType = source.PixelType;
    destination->Width = source.Width;
    destination->Height = source.Height;
    // The geometry call stored the rows size. With 1000 bytes of rows and a 1500-byte JPEG, 1500
    // bytes are copied and the header must go back from 1000 to 1500.
    destination->Header.imageSize = s.imageSize;
    destination->PageStatus = source.PageStatus;
    return 1;
}

namespace {

bool ValidState(WORD w) { return w == 0 || w == 1 || w == kStateNotSet; }

}  // namespace

// A bad index or value returns false and changes nothing; 0, 1 and kStateNotSet are the values
// accepted.
bool SetImageBufferState(ImageBuffer& b, int index, WORD value) {
    if (index < 0 || index > 2 || !ValidState(value)) return false;
    b.StateWords[index] = value;
    return true;
}

// Text too long for the field is cut and still terminated; null stores an empty text.
void SetImageBufferText(ImageBuffer& b, const char* text) {
    std::snprintf(b.Text, sizeof b.Text, "%s", text ? text : "");
}

void CopyImageBufferInfo(const ImageBuffer& source, ImageBuffer& destination) {
    if (ValidState(source.StateWords[0])) destination.StateWords[0] = source.StateWords[0];
    destination.StateWords[1] = source.StateWords[1];
    if (ValidState(source.StateWords[2])) destination.StateWords[2] = source.StateWords[2];
    std::memcpy(destination.Text, source.Text, sizeof destination.Text);
}

// Exchanges two pages' pixels without copying them. The name moves with the handle, so that
// opening a buffer's MappingName still reaches the mapping it holds. Headers, sizes and status
// stay where they are, so the caller must exchange or match those itself.
void SwapPageMappings(ImageBuffer& a, ImageBuffer& b) {
    std::swap(a.Mapping, b.Mapping);
    std::swap(a.MappingBytes, b.MappingBytes);
    std::swap(a.MappingName, b.MappingName);
}

// Steps from segment to segment up to the 0xC0 frame header and overwrites its height in place,
// high byte first: 3300 is 0x0CE4 and is stored as 0x0C, 0xE4. Only the low 16 bits of height are
// used. Returns 1 when the height was written and 0 otherwise.
int PatchJpegFrameHeight(ImageBuffer& b, DWORD height) {
    if (b.Mapping == nullptr || b.MappingBytes == 0) return 0;
    const DWORD g = GranularityOf(b), v = ViewOf(b);
    DWORD start = 0;  // each part: up to v bytes from `start`, plus up to g
    DWORD at = 2;     // more so that a segment header at its end can be read
    for (;;) {
        const DWORD main = std::min(v, b.MappingBytes - start);
        const DWORD mapped = main + std::min(g, b.MappingBytes - start - main);
        BYTE* p = MapAt(b, start, mapped, plat::FILE_MAP_READ | plat::FILE_MAP_WRITE);
        if (p == nullptr) return 0;
        int result = -1;
        // The start-of-image marker is tested in the first part alone; later parts begin in the
        // middle of the data.
        if (start == 0 && (mapped < 2 || p[0] != 0xFF || p[1] != 0xD8)) result = 0;
        while (result < 0 && at + 2 <= start + mapped) {
            const BYTE* m = p + (at - start);
            if (m[0] != 0xFF) {
                result = 0;  // not a marker: the data is damaged
            } else if (m[1] == 0xFF) {
                ++at;  // a fill byte before a marker
            } else if (m[1] == 0xD9 || m[1] == 0xDA) {
                result = 0;  // the image ends, or scan data begins, before any frame header
            } else if (at + 4 > start + mapped) {
                // The segment header runs past the mapped bytes. Result stays -1, so the code
                // after the loop either maps the part that holds it or stops at the end of the
                // mapping.
                break;
            } else if (m[1] == 0xC0) {
                if (at + 7 > start + mapped) break;
                p[at - start + 5] = static_cast<BYTE>(height >> 8);
                p[at - start + 6] = static_cast<BYTE>(height);
                result = 1;
            } else {
                const DWORD length = DWORD(m[2]) << 8 | m[3];
                if (length < 2) result = 0;
                // The length counts its own two bytes but not the marker's: a segment at 2 with
                // length 16 puts the next marker at 20. The new position may lie beyond this part,
                // which ends the inner loop.
                at += 2 + length;
            }
        }
        plat::UnmapViewOfFile(p);
        if (result >= 0) return result;
        // The next part holds `at`; a segment that does not fit in what is
        // left of the mapping ends the walk.
        if (at < start + main || at >= b.MappingBytes) return 0;
        // Goes straight to the granule that holds the next marker, passing over parts that lie
        // inside one segment: at 200000 gives a start of 196608.
        start = at / g * g;
    }
}
