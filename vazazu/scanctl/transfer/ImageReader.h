// The image reader: reads the page of the sheet the device is scanning into
// the page buffer through the support library, and hands it out in strips of
// padded rows.
#pragma once

#include "platform/base/Types.h"

#include <vector>

class CImageReader {
public:
    // Reads the page from the device until its end; the ScError result
    // (0 or 8 when the page was read). Fills the detected size.
    WORD ReadImageFromDevice();
    // Copies up to `length` bytes of padded rows (row bytes `rowBytes`) from
    // the read offset; 0 while more follows, 8 with the page's last bytes.
    WORD ReadData(BYTE* out, DWORD length, DWORD rowBytes, DWORD* written);
    // Copies up to `length` bytes of a compressed page's stream from the
    // read offset; 0 while more follows, 8 with the stream's last bytes.
    WORD ReadBytes(BYTE* out, DWORD length, DWORD* written);
    // Turns the page read into a JPEG stream of `quality` (1 to 100) at the
    // resolution given: the software step for a page the device reads
    // uncompressed but the caller takes as JPEG. 0 on success, 265 when
    // memory fails, 272 for a page that cannot be coded (not 8 or 24 bits).
    WORD CompressToJpeg(int bitsPerPixel, int quality, WORD xResolution, WORD yResolution);
    bool HasPage() const { return hasPage_; }
    LONG DetectedWidth = -1;   // pixels per line of the page read
    LONG DetectedLength = -1;  // lines of the page read
    DWORD LineBytes = 0;       // bytes per line as the device delivered them
    // The detected-size values: the document's x and y position, the
    // detected width and length as the device reported them.
    DWORD DetectedValues[4] = {};
    DWORD BytesRead = 0;

    // The read-ahead side (RAM cache mode): the page as read, handed out in
    // blocks by ReadMappedImage.
    WORD CheckState = 0;       // bit 1: the sheet was double-fed
    int Discard = 0;           // the page is dropped, not delivered
    int EndFlag = 0;           // the last block was handed out
    DWORD ReadPosition = 0;    // bytes handed out by ReadMappedImage
    WORD MarkWord = 0;         // the sheet mark taken over for this page
    DWORD MarkValue = 0;
    const BYTE* PageData() const { return page_.data(); }
    // Copies up to `length` bytes from the read position; 1 when copied, 0
    // when the range lies outside the page.
    int ReadMappedImage(BYTE* out, DWORD length);
    // Forgets the page held (before the reader reads the next one).
    void ClearPage();

private:
    std::vector<BYTE> page_;
    DWORD rowsHandedOut_ = 0;
    size_t bytesHandedOut_ = 0;
    bool hasPage_ = false;
};

// The one image reader of the transfer path; null when none exists.
CImageReader* ImageReader();
// Creates the reader when missing; null when it cannot be made.
CImageReader* EnsureImageReader();
// Frees the reader and its page buffer.
void FreeImageReader();
// A reader of its own for the read-ahead ring; null when it cannot be made.
CImageReader* NewImageReader();
