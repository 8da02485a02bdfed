// Image buffers shared with the double-feed window: an image header and a
// named page-file mapping that holds the image bytes. The mapping is named
// after the buffer's side, the process and the record, so that the window
// can open it; the buffer is read and written in views of a fixed size.
#pragma once

#include "platform/base/Types.h"

// The image header of a buffer: channels, depth in bits per channel, colour
// model ("GRAY" or "RGB"), bottom-left origin, dword alignment, the size,
// the image bytes and the bytes per line.
struct IplImageHeader {
    int32_t nSize = 0;
    int32_t nChannels = 1;
    int32_t depth = 8;
    char colorModel[4] = {'G', 'R', 'A', 'Y'};
    int32_t origin = 1;  // bottom-left
    int32_t align = 4;   // dword
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageSize = 0;
    BYTE* imageData = nullptr;  // null: the bytes live in the mapping
    int32_t widthStep = 0;
};
// The header's size on this platform, named once.
inline constexpr int32_t kIplHeaderSize = static_cast<int32_t>(sizeof(IplImageHeader));

// An image buffer. The destructor closes its mapping.
struct CIplFunc {
    CIplFunc() = default;
    ~CIplFunc();
    CIplFunc(const CIplFunc&) = delete;
    CIplFunc& operator=(const CIplFunc&) = delete;

    int Kind = 0;               // 0 page buffer, 1 to 4 work buffers, 5 and above others
    BYTE Mark = 0;              // the byte a fresh page is filled with
    IplImageHeader Header;
    WORD Side = 1;              // 1 front, otherwise back: chooses the mapping name
    char MappingName[64] = {};
    void* Mapping = nullptr;    // the page-file mapping, or null
    DWORD MappingBytes = 0;
    DWORD ViewSize = 0;
    DWORD Granularity = 0;
    WORD CheckWord = 0;         // bit 1: the sheet was double-fed
    LONG Detection[4] = {};
    char Name[64] = {};
    LONG CarrierWord[2] = {};   // -1 while freshly read, 0 when finished
    LONG StoredWidth = 0;       // the size of a pending image it holds
    LONG StoredLength = 0;
};

// Colour-model kinds of CreateImageBuffer.
inline constexpr int kColourGray = 0;
inline constexpr int kColourRgb = 5;

// Makes a buffer record with its header for a width x length image of
// `bits` per channel (channels 3 for the RGB colour kind, else 1); no
// mapping yet. Null when memory fails.
CIplFunc* CreateImageBuffer(int kind, LONG width, LONG length, int colourKind, int bits, BYTE mark);
// Makes a buffer for `lines` of `width` pixels at 1, 4, 8 (grey) or 24
// (RGB) bits per pixel; null for other depths or when memory fails. A mark
// of -1 takes the working record's mark setting (none is kept yet: 0).
CIplFunc* NewImageBuffer(int mark, LONG lines, int bits, LONG width);
// Closes the mapping of a buffer (the record stays). Null is allowed.
void CloseImageBuffer(CIplFunc* buffer);
// Closes and frees a buffer; null is allowed.
void FreeImageBuffer(CIplFunc* buffer);

// The view size of a buffer: the granularity when `mappingSize` is smaller
// than it, else `mappingSize` rounded down to a multiple of it.
DWORD ViewSizeFor(DWORD mappingSize, DWORD granularity);
// The registry's "MappingSize" of the key
// HKEY_USERS\.DEFAULT\SOFTWARE\Korvane\onxvazazu\Mapping, or 65536 when
// the key or value is missing.
DWORD ReadMappingSize();
// Names the buffer's mapping "mfui_F_%x_%x" (front) or "mfui_B_%x_%x"
// (back) after the process and the record, and creates a read-write
// page-file mapping of `size` bytes with views of `viewSize`. 1 on success,
// 0 (nothing created) on failure or for size 0.
int CreatePageMapping(DWORD size, CIplFunc* buffer, DWORD viewSize);

// A writable view of a buffer's mapping from `offset` rounded down to the
// granularity; Data() points at `offset` itself. Unmapped when it goes.
class MappedView {
public:
    MappedView(const CIplFunc& buffer, DWORD offset, DWORD bytes);
    ~MappedView();
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    BYTE* Data() const { return at_; }
    explicit operator bool() const { return at_ != nullptr; }

private:
    void* base_ = nullptr;
    BYTE* at_ = nullptr;
};

// Copies `count` bytes from `offset` of the buffer's mapping; 1 on success,
// 0 when the range lies outside the mapping or a view cannot be mapped.
int ReadMappedImage(const CIplFunc& buffer, DWORD offset, BYTE* destination, DWORD count);
// Copies `count` bytes into the buffer's mapping at `offset`; 1 or 0 as above.
int WriteMappedImage(CIplFunc& buffer, DWORD offset, const BYTE* source, DWORD count);
// Fills the first `count` bytes of the mapping with `value`; 1 or 0.
int FillMappedImage(CIplFunc& buffer, BYTE value, DWORD count);
// Sets the header for a width x length image of `depth` bits per channel and
// `channels` channels, rows padded to whole 4-byte words; `bytes` (when not
// 0) replaces the computed image size.
void SetImageBufferGeometry(DWORD bytes, CIplFunc& buffer, LONG width, LONG length, int depth, int channels);
// Copies the source's image into the destination, which takes the source's
// header; the destination's mapping is (re)made when it is missing or
// smaller than the image. 1 on success, 0 on failure.
int CopyImageBuffer(const CIplFunc& source, CIplFunc& destination);
// Writes `lines` into the number-of-lines field of the first baseline frame
// header of the JPEG stream in the buffer's mapping (the first imageSize
// bytes). 1 when written, 0 when the stream has no such header before its
// end-of-image marker or is malformed.
int SetJpegFrameHeight(CIplFunc& buffer, DWORD lines);
