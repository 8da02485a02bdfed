// Page image buffers: an image header that describes the page and a named
// paging-file mapping that holds its bytes. The mapping is named after the
// buffer's side, the process and the record, so that another process (the
// double-feed window) can open it; every access goes through views whose
// offsets are multiples of the allocation granularity, so a page is never
// mapped whole.
#pragma once

#include "platform/base/Types.h"

// The image header of a buffer, in the published 112-byte layout of the
// image-processing library's header (32-bit fields); used as a plain
// description of the page, no image-processing library is called.
struct IplImage {
    int32_t nSize = 0;
    int32_t ID = 0;
    int32_t nChannels = 1;
    int32_t alphaChannel = 0;
    int32_t depth = 8;            // bits per channel
    char colorModel[4] = {'G', 'R', 'A', 'Y'};
    char channelSeq[4] = {'G', 'R', 'A', 'Y'};
    int32_t dataOrder = 0;        // interleaved pixels
    int32_t origin = 1;           // bottom-left
    int32_t align = 4;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t roi = 0;             // none
    uint32_t maskROI = 0;         // none
    uint32_t imageId = 0;         // none
    uint32_t tileInfo = 0;        // none
    int32_t imageSize = 0;        // bytes
    BYTE* imageData = nullptr;    // null: the bytes live in the mapping
    int32_t widthStep = 0;        // bytes per row
    int32_t BorderMode[4] = {};
    int32_t BorderConst[4] = {};
    BYTE* imageDataOrigin = nullptr;
};
// The header's size as its nSize field gives it.
inline constexpr int32_t kIplHeaderSize = 112;

// A state word that has not been set.
inline constexpr WORD kStateNotSet = 0xFFFF;

// Image modes of scanctl that the page reader gives its buffers; 5 to 8 are
// the colour modes.
inline constexpr WORD kImageModeGray = 2;
inline constexpr WORD kImageModeColor = 5;
// Pixel types of a buffer.
inline constexpr int kPixelGray = 0;
inline constexpr int kPixelRgb = 1;
inline constexpr int kPixelBgr = 6;

// A page image buffer. The destructor closes its mapping.
struct ImageBuffer {
    ImageBuffer() = default;
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    IplImage Header;
    bool HasHeader = false;       // false after ResetImageBuffer and FreeImageBuffer
    LONG NegativeHeight = 0;      // 1 when created with a negative height
    BYTE FillValue = 0;           // the byte a fresh page is filled with
    WORD ImageMode = 0;
    LONG PixelType = kPixelGray;
    DWORD MappingBytes = 0;       // 0 when there is no mapping
    LONG Width = 0;
    LONG Height = 0;
    LONG PageStatus = 0;          // bit 1: the page was found double-fed
    WORD StateWords[3] = {kStateNotSet, kStateNotSet, kStateNotSet};
    char Text[101] = {};
    LONG Side = 0;                // 1 front, any other value back
    char MappingName[64] = {};
    void* Mapping = nullptr;      // the page-file mapping, or null
    DWORD ViewSize = 0;           // a multiple of Granularity
    DWORD Granularity = 0;
    mutable LONG LastError = 0;   // system error after the latest view operation
    int Kind = 0;                 // the page reader's use: 0 page buffer, 1 to 4 work buffers
};

// Initialises `record` (a new one when null) for a width x height image of
// `bitsPerPixel` bits in `imageMode`, with a header and no mapping. Pixel
// types 1 and 6 always give three 8-bit channels. Returns the record, or
// null when a new record cannot be allocated.
ImageBuffer* CreateImageBuffer(int pixelType, ImageBuffer* record, LONG width, LONG height, WORD imageMode,
                               int bitsPerPixel, BYTE fillValue);
// Makes a buffer for `lines` of `width` pixels at 1, 4, 8 (grey) or 24
// (colour) bits per pixel; null for other depths or when memory fails. A
// fill value of -1 means 0.
ImageBuffer* NewImageBuffer(int fillValue, LONG lines, int bits, LONG width);
// Clears every field as at creation, without a header (the mapping is
// closed first).
void ResetImageBuffer(ImageBuffer* buffer);
// Closes the mapping (the record stays); null is allowed.
void CloseImageBufferMapping(ImageBuffer* buffer);
// Closes and frees a buffer made by CreateImageBuffer(…, nullptr, …) or
// NewImageBuffer; null is allowed.
void FreeImageBuffer(ImageBuffer* buffer);

// Rewrites the header's geometry: the image size, width, height, depth and
// channels (-1: bytes per row / width, at least 1); the stride is the image
// size over the height. The record's width and height follow.
void SetImageBufferGeometry(DWORD imageSize, ImageBuffer& buffer, LONG width, LONG height, int depth, int channels);
// Sets the header's image data and image data origin.
void SetImageBufferData(ImageBuffer& buffer, BYTE* data);

// The view size of a buffer: the granularity when `size` is smaller than
// it, else `size` rounded down to a multiple of it.
DWORD ViewSizeFor(DWORD size, DWORD granularity);
// Sets the buffer's view size as ViewSizeFor does; 1.
int SetImageBufferViewSize(ImageBuffer& buffer, DWORD size);
// The registry's "MappingSize" of the key
// HKEY_USERS\.DEFAULT\SOFTWARE\Korvane\onxvazazu\Mapping, or 65536 when
// the key or value is missing.
DWORD ReadMappingSize();
// Names the buffer's mapping "mfui_F_%x_%x" (front) or "mfui_B_%x_%x"
// (back) after the process and the record, and creates a read-write
// paging-file mapping of `size` bytes (an earlier mapping is closed); the
// view size becomes `viewSize` (as SetImageBufferViewSize). 1 on success, 0
// (no mapping) on failure or for size 0.
int CreatePageMapping(DWORD size, ImageBuffer* buffer, DWORD viewSize);

// A writable view of a buffer's mapping from `offset` rounded down to the
// granularity; Data() points at `offset` itself. Unmapped when it goes.
class MappedView {
public:
    MappedView(const ImageBuffer& buffer, DWORD offset, DWORD bytes);
    ~MappedView();
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    BYTE* Data() const { return at_; }
    explicit operator bool() const { return at_ != nullptr; }

private:
    void* base_ = nullptr;
    BYTE* at_ = nullptr;
};

// Copies `length` bytes from `offset` of the mapping, view by view; 1 on
// success, 0 when the range lies outside the mapping or a view cannot be
// mapped (LastError then holds the system's error).
int ReadMappedImage(const ImageBuffer& buffer, DWORD offset, BYTE* destination, DWORD length);
// Copies `length` bytes into the mapping at `offset`; 1 or 0 as above.
int WriteMappedImage(ImageBuffer& buffer, DWORD offset, const BYTE* source, DWORD length);
// Fills the first `length` bytes of the mapping with the low byte of
// `value`, view by view; 1 or 0.
int FillMappedImage(ImageBuffer& buffer, int value, DWORD length);
// Fills the whole mapping with the buffer's fill value; 1 or 0.
int FillImageBuffer(ImageBuffer& buffer);
// Copies the first `length` bytes of the source's mapping into the
// destination's at the same offsets; 1 or 0.
int CopyMappedImage(const ImageBuffer& source, ImageBuffer& destination, DWORD length);
// Gives the destination the source's geometry and image (rows times
// stride, or the image size when larger, as a JPEG page's is; its mapping is
// remade when missing or too small) and copies fill value, negative-height
// flag, image mode, pixel type, size and page status. 1, or 0 without a
// destination, when the source's mapping holds less than that, or when the
// mapping or the copy fails.
int CopyImageBuffer(const ImageBuffer& source, ImageBuffer* destination);
// Copies the state words (the first and third only when the source's hold
// 0, 1 or kStateNotSet) and the text.
void CopyImageBufferInfo(const ImageBuffer& source, ImageBuffer& destination);
// Exchanges the two buffers' mappings (each mapping with its size and its
// name); headers, state and view sizes stay with their buffers. The image in
// one mapping so changes owner without a copy.
void SwapPageMappings(ImageBuffer& a, ImageBuffer& b);
// Writes `height` into the number-of-lines field of the first baseline frame
// header of the JPEG file in the mapping. 1 when written; 0 when the data
// does not begin with a start-of-image marker, the end of the image or of
// the mapping comes first, or a view fails.
int PatchJpegFrameHeight(ImageBuffer& buffer, DWORD height);
// "GRAY" for pixel type 0, "BGR" for 6, "RGB" for 1, "GRAY" for any other.
const char* GetChannelSequenceName(int pixelType);

// Accessors of the page reader.
inline LONG GetImageBufferWidth(const ImageBuffer& b) { return b.Width; }
inline LONG GetImageBufferHeight(const ImageBuffer& b) { return b.Height; }
inline void GetImageBufferSize(const ImageBuffer& b, LONG* width, LONG* height) {
    *width = b.Width;
    *height = b.Height;
}
inline LONG GetImageBufferPageStatus(const ImageBuffer& b) { return b.PageStatus; }
inline void SetImageBufferPageStatus(ImageBuffer& b, LONG status) { b.PageStatus = status; }
inline WORD GetImageBufferState(const ImageBuffer& b, int index) { return b.StateWords[index]; }
// Sets state word `index` (0 to 2) to 0, 1 or kStateNotSet; other values
// are refused (false).
bool SetImageBufferState(ImageBuffer& b, int index, WORD value);
inline const char* GetImageBufferText(const ImageBuffer& b) { return b.Text; }
// Copies up to 100 bytes of `text` into the buffer's text.
void SetImageBufferText(ImageBuffer& b, const char* text);
