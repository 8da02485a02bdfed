// Reading a page from the device into the page buffer.
#include "vazazu/scanctl/transfer/ImageReader.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/EnableDisable.h"

#include "platform/ijl/Ijl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// A multiple of 6 bytes, so that a 24-bit read never splits a pixel (nor a
// pair of pixels) between two reads of the device.
constexpr DWORD kReadBlock = 256 * 1024 / 6 * 6;
// A page larger than this is refused as out of memory (265) rather than
// letting a faulty device length grow the buffer without end.
constexpr size_t kMaxPageBytes = size_t(1) << 31;

std::unique_ptr<CImageReader> g_reader;

}  // namespace

WORD CImageReader::ReadImageFromDevice() {
    page_.clear();
    rowsHandedOut_ = 0;
    bytesHandedOut_ = 0;
    hasPage_ = false;
    BytesRead = 0;
    WORD result = 0;
    try {
        for (;;) {
            if (TransferStopRequested) {
                supportlib::SC_SetCancelXfer(DeviceHandle);
                return 9;
            }
            if (page_.size() + kReadBlock > kMaxPageBytes) return 265;
            const size_t at = page_.size();
            page_.resize(at + kReadBlock);
            DWORD delivered = 0;
            result = supportlib::SC_ReadImage(DeviceHandle, kReadBlock, page_.data() + at, &delivered, nullptr);
            page_.resize(at + std::min<DWORD>(delivered, kReadBlock));
            if (result == 8) break;
            if (result != 0) return result;
            if (delivered == 0) break;
        }
    } catch (const std::bad_alloc&) {
        return 265;
    }
    BytesRead = static_cast<DWORD>(page_.size());
    DWORD width = 0, lines = 0, dw = 0, dl = 0, x = 0, y = 0, flags = 0;
    const WORD info = supportlib::SC_GetReadInfoAfter(DeviceHandle, &width, &lines, &dw, &dl, &x, &y, &flags);
    if (info != 0 && info != 8) return info;
    // The page is laid out at the size that was read: the read width and the
    // lines delivered (a detected length of 0, or more than was read, is
    // taken as the lines read). The detected width is not used for the
    // layout: the device answers it in bytes per line.
    DetectedValues[0] = x;
    DetectedValues[1] = y;
    DetectedValues[2] = dw;
    DetectedValues[3] = dl;
    if (dl == 0 || dl > lines) dl = lines;
    if (dl == 0 || width == 0) return 272;
    LineBytes = BytesRead / dl;
    DetectedWidth = static_cast<LONG>(width);
    DetectedLength = static_cast<LONG>(dl);
    hasPage_ = true;
    return 8;
}

WORD CImageReader::ReadData(BYTE* out, DWORD length, DWORD rowBytes, DWORD* written) {
    *written = 0;
    if (!hasPage_ || rowBytes == 0) return 8;
    const DWORD rows = static_cast<DWORD>(DetectedLength);
    const DWORD copy = std::min(rowBytes, LineBytes);
    DWORD n = 0;
    while (rowsHandedOut_ < rows && n + rowBytes <= length) {
        const BYTE* src = page_.data() + static_cast<size_t>(rowsHandedOut_) * LineBytes;
        std::memcpy(out + n, src, copy);
        if (copy < rowBytes) std::memset(out + n + copy, 0, rowBytes - copy);
        n += rowBytes;
        ++rowsHandedOut_;
    }
    *written = n;
    return rowsHandedOut_ >= rows ? 8 : 0;
}

int CImageReader::ReadMappedImage(BYTE* out, DWORD length) {
    if (static_cast<size_t>(ReadPosition) + length > page_.size()) return 0;
    std::memcpy(out, page_.data() + ReadPosition, length);
    return 1;
}

void CImageReader::ClearPage() {
    page_.clear();
    page_.shrink_to_fit();
    hasPage_ = false;
    rowsHandedOut_ = 0;
    bytesHandedOut_ = 0;
    BytesRead = 0;
    EndFlag = 0;
    ReadPosition = 0;
    Discard = 0;
    CheckState = 0;
}

CImageReader* NewImageReader() { return new (std::nothrow) CImageReader; }

WORD CImageReader::ReadBytes(BYTE* out, DWORD length, DWORD* written) {
    *written = 0;
    if (!hasPage_) return 8;
    const size_t n = std::min<size_t>(length, page_.size() - bytesHandedOut_);
    if (n != 0) std::memcpy(out, page_.data() + bytesHandedOut_, n);
    bytesHandedOut_ += n;
    *written = static_cast<DWORD>(n);
    return bytesHandedOut_ >= page_.size() ? 8 : 0;
}

WORD CImageReader::CompressToJpeg(int bitsPerPixel, int quality, WORD xResolution, WORD yResolution) {
    if (!hasPage_ || (bitsPerPixel != 8 && bitsPerPixel != 24)) return 272;
    const int channels = bitsPerPixel / 8;
    const DWORD width = static_cast<DWORD>(DetectedWidth);
    if (LineBytes < width * channels) return 272;
    std::vector<BYTE> stream;
    try {
        // The coder's worst case stays below the raw size plus its headers.
        stream.resize(page_.size() + page_.size() / 2 + 4096);
    } catch (const std::bad_alloc&) {
        return 265;
    }
    plat::JPEG_CORE_PROPERTIES p;
    if (plat::ijlInit(&p) != plat::IJL_OK) return 265;
    p.DIBBytes = page_.data();
    p.DIBWidth = static_cast<int32_t>(width);
    p.DIBHeight = DetectedLength;
    p.DIBPadBytes = static_cast<int32_t>(LineBytes - width * channels);
    p.DIBChannels = channels;
    p.DIBColor = channels == 3 ? plat::IJL_RGB : plat::IJL_G;
    p.JPGChannels = channels;
    p.JPGColor = channels == 3 ? plat::IJL_YCBCR : plat::IJL_G;
    p.jquality = std::clamp(quality, 1, 100);
    p.jfif_app0_Xdensity = xResolution;
    p.jfif_app0_Ydensity = yResolution;
    p.JPGBytes = stream.data();
    p.JPGSizeBytes = static_cast<uint32_t>(stream.size());
    const int32_t rc = plat::ijlWrite(&p, plat::IJL_JBUFF_WRITEWHOLEIMAGE);
    const uint32_t size = p.JPGSizeBytes;
    plat::ijlFree(&p);
    if (rc != plat::IJL_OK) return 265;
    stream.resize(size);
    page_.swap(stream);
    bytesHandedOut_ = 0;
    return 0;
}

CImageReader* ImageReader() { return g_reader.get(); }

CImageReader* EnsureImageReader() {
    if (!g_reader) g_reader.reset(new (std::nothrow) CImageReader);
    return g_reader.get();
}

void FreeImageReader() { g_reader.reset(); }
