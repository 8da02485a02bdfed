// The black-and-white images of a recognition attempt in their named
// mapping, the binarisation of the searched area, the result file and the
// name tables.
#include "plugins/OnxipBarcode/Barcode.h"

#include "pipeline/include/OnxLog.h"
#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Thread.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Barcode {

namespace {

// Pre-incremented when a mapping name is built, so the first one in this process ends in _1. Being
// atomic, it hands different numbers to two threads that build names at the same moment.
std::atomic<int32_t> g_mappingCounter{0};

// Made at its first use and kept while the plug-in is loaded, as the
// engine lock is (EngineBinding.cpp says why).
std::mutex& ResultLogLock() {
    static std::mutex lock;
    return lock;
}

// Indexed by the result kind, whose numbers 1 to 7 match the symbology codes that DetectBarcode1D
// reads from a request.
const char* const kKindNames[10] = {"*", "EAN8", "EAN13", "UPCA", "NW7", "ITF", "CODE39", "CODE128", "(8)", "(9)"};
// Indexed by the direction number, not by degrees: direction 3 prints as "180".
const char* const kDirectionNames[5] = {"*", "0", "90", "180", "270"};
const char* const kPatchCodeNames[10] = {"*", "1", "2", "3", "4", "T", "6", "(7)", "(8)", "(9)"};

// Frees nothing, because the pixels belong to the mapping; it only drops the pointer and the size.
// Null is accepted since callers without a second image pass nullptr.
void ClearImage(OnxipImageInfo* image) {
    if (!image) return;
    image->data = nullptr;
    image->dataSize = 0;
}

}  // namespace

// A number outside the table gives "*", the same text as entry 0, so the result can be passed
// straight to a %s format.
const char* KindName(int32_t kind) { return kind >= 0 && kind < 10 ? kKindNames[kind] : "*"; }
const char* DirectionName(int32_t direction) { return direction >= 0 && direction < 5 ? kDirectionNames[direction] : "*"; }
const char* PatchCodeName(int32_t code) { return code >= 0 && code < 10 ? kPatchCodeNames[code] : "*"; }

// Finds where the first one-dimensional and the first two-dimensional code stand in the list; 0
// means there is none of that family. Codes of neither family are not counted. With the codes 20,
// 18, 3 the 20 is skipped, 18 takes position 1 and 3 takes position 2, so *p1 = 2 and *p2 = 1.
void SymbologyPositions(const CodeList& list, uint8_t* p1, uint8_t* p2) {
    *p1 = *p2 = 0;
    // Bounds the reads to 32 codes; with a zero or negative count the loop does not run and both
    // positions stay 0.
    const int32_t count = list.count > 32 ? 32 : list.count;
    uint8_t position = 0;
    for (int32_t i = 0; i < count && (!*p1 || !*p2); ++i) {
        const uint8_t code = list.codes[i];
        const bool oneD = code >= 1 && code <= 7, twoD = code >= 17 && code <= 19;
        if (!oneD && !twoD) continue;
        ++position;
        if (oneD && !*p1) *p1 = position;
        if (twoD && !*p2) *p2 = position;
    }
}

// Puts up to two images of the same area into one named mapping, image1 at its start and image2
// directly behind it. After ONXIP_OK the caller has to call ReleaseMonoImages; on failure this
// function has closed what it opened and both images are without data.
int32_t CreateMonoImages(int32_t right, int32_t bottom, OnxipImageInfo* image1, const OnxipImageInfo* source,
                         OnxipImageInfo* image2, uint8_t want1, uint8_t want2, MonoMapping* mapping, int32_t top,
                         int32_t left) {
    static const char* const kFn = "Barcode::CreateMonoImages";
    // 1.
    *image1 = *source;
    // The edges are inclusive, hence the + 1: left 100 and right 199 make 100 pixels.
    image1->width = static_cast<uint32_t>(right - left + 1);
    image1->height = static_cast<uint32_t>(bottom - top + 1);
    image1->bitsPerPixel = 1;
    image1->alignment = 4;
    image1->margin = 0;
    image1->bytesPerLine = 0;
    image1->data = nullptr;
    image1->dataSize = 0;
    if (image2) {
        *image2 = *image1;
        image2->alignment = 1;
    }
    // 2.
    if (want1) {
        // Rows of image1 are padded to 4 bytes and rows of image2 to whole bytes. For 100 pixels
        // that is 131 / 32 * 4 = 16 bytes here and 107 / 8 = 13 bytes below.
        image1->bytesPerLine = (image1->width + 31) / 32 * 4;
        image1->dataSize = image1->bytesPerLine * image1->height;
    }
    if (want2 && image2) {
        image2->bytesPerLine = (image2->width + 7) / 8;
        image2->dataSize = image2->bytesPerLine * image2->height;
    }
    const uint32_t total = image1->dataSize + (image2 ? image2->dataSize : 0);
    // 3.
    std::snprintf(mapping->name, sizeof mapping->name, "%s_%d_%d_Barcode_%d", "IpProcOnxaMapObj",
                  static_cast<int>(plat::GetCurrentProcessId()), static_cast<int>(plat::GetCurrentThreadId()),
                  static_cast<int>(++g_mappingCounter));
    mapping->handle = nullptr;
    mapping->view = nullptr;
    mapping->size = 0;
    // 4.
    mapping->handle =
        plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, total, mapping->name);
    if (!mapping->handle) {
        OnxLog(ONXLOG_ERROR, "%s CreateFileMapping size=%d path=\"%s\" LastError=0x%08X", kFn,
               static_cast<int>(total), mapping->name, plat::GetLastError());
        // The sizes were already set in step 2, so they are reset to keep the caller from seeing a
        // size without pixels.
        ClearImage(image1);
        ClearImage(image2);
        return kBarcodeMappingFailure;
    }
    OnxLog(ONXLOG_TRACE, "%s CreateFileMapping handle=0x%p size=%d path=\"%s\"", kFn, mapping->handle,
           static_cast<int>(total), mapping->name);
    // 5.
    mapping->view = plat::MapViewOfFile(mapping->handle, plat::FILE_MAP_ALL_ACCESS, 0, 0, total);
    if (!mapping->view) {
        OnxLog(ONXLOG_ERROR, "%s MapViewOfFile size=%d path=\"%s\" handle=0x%p LastError=0x%08X", kFn,
               static_cast<int>(total), mapping->name, mapping->handle, plat::GetLastError());
        // The handle is closed and set to null here, so a later ReleaseMonoImages would not close
        // it a second time.
        plat::CloseHandle(mapping->handle);
        mapping->handle = nullptr;
        ClearImage(image1);
        ClearImage(image2);
        return ONXIP_ERR_NO_MEMORY;
    }
    OnxLog(ONXLOG_TRACE, "%s MapViewOfFile adr=0x%p size=%d path=\"%s\" handle=0x%p", kFn, mapping->view,
           static_cast<int>(total), mapping->name, mapping->handle);
    mapping->size = total;
    // 6.
    std::memset(mapping->view, 0, total);
    auto* view = static_cast<uint8_t*>(mapping->view);
    // An image that was not wanted keeps a null data pointer, which BinarizeArea takes as nothing
    // to do. If only image2 is wanted, image1->dataSize is 0 and image2 starts at the beginning of
    // the view.
    if (image1->dataSize) image1->data = view;
    if (image2 && image2->dataSize) image2->data = view + image1->dataSize;
    return ONXIP_OK;
}

// Both image pointers lead into the view, so they are cleared together with it. The handle and
// view are set to null, which makes a second call harmless. Note the parameter order: image2 comes
// first.
void ReleaseMonoImages(OnxipImageInfo* image2, MonoMapping* mapping, OnxipImageInfo* image1) {
    if (mapping->view) plat::UnmapViewOfFile(mapping->view);
    if (mapping->handle) plat::CloseHandle(mapping->handle);
    mapping->view = nullptr;
    mapping->handle = nullptr;
    ClearImage(image1);
    ClearImage(image2);
}

// Packs 8-bit grey into 1-bit rows, the leftmost pixel in the highest bit. A pixel darker than the
// threshold becomes 1, one equal to it becomes 0: with threshold 80 the greys 10, 200, 79, 80 give
// 1010. Padding bytes at the end of a row are not written and keep the zeros from
// CreateMonoImages.
void BinarizeRows(const uint8_t* grey, int32_t greyStep, uint8_t* mono, int32_t monoStep, int32_t width,
                  int32_t height, int32_t threshold) {
    const int32_t whole = width / 8, rest = width % 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = grey + static_cast<size_t>(y) * greyStep;
        uint8_t* d = mono + static_cast<size_t>(y) * monoStep;
        for (int32_t i = 0; i < whole; ++i, s += 8) {
            uint32_t bits = 0;
            for (int b = 0; b < 8; ++b) bits = bits << 1 | static_cast<uint32_t>(s[b] < threshold);
            d[i] = static_cast<uint8_t>(bits);
        }
        if (rest) {
            uint32_t bits = 0;
            for (int b = 0; b < rest; ++b) bits = bits << 1 | static_cast<uint32_t>(s[b] < threshold);
            // Moves the leftover pixels to the top of the byte: three pixels 101 are shifted by 5
            // and stored as 0xA0, the unused low bits staying 0.
            d[whole] = static_cast<uint8_t>(bits << (8 - rest));
        }
    }
}

// The edges are inclusive and are not checked here, so the caller must have clamped them to the
// grey image. Adding left as a byte offset requires one byte per pixel.
int32_t BinarizeArea(const OnxipImageInfo* grey, OnxipImageInfo* target, int32_t threshold, int32_t top,
                     int32_t bottom, int32_t left, int32_t right) {
    if (!target->data) return ONXIP_OK;
    const auto* src = static_cast<const uint8_t*>(grey->data) + static_cast<size_t>(top) * grey->bytesPerLine + left;
    BinarizeRows(src, static_cast<int32_t>(grey->bytesPerLine), static_cast<uint8_t*>(target->data),
                 static_cast<int32_t>(target->bytesPerLine), right - left + 1, bottom - top + 1, threshold);
    return ONXIP_OK;
}

// Appends one line with a local time stamp, opening and closing the file on each call. A null or
// empty path turns the log off.
void ResultLog(const char* path, const char* format, ...) {
    if (!path || !*path) return;
    // Held until the function returns, so lines from different threads of this process do not mix.
    std::lock_guard<std::mutex> guard(ResultLogLock());
    // Smaller than the line buffer by 100 bytes, which leaves room for the 16 characters of time
    // stamp and blank and for the line end, even when the message is cut.
    char message[8092];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    size_t length = std::strlen(message);
    // One trailing newline is dropped because the line gets its own \r\n; a message that is
    // nothing but a newline writes no line at all.
    if (length > 0 && message[length - 1] == '\n') {
        if (length == 1) return;
        message[--length] = '\0';
    }
    plat::SYSTEMTIME t{};
    plat::GetLocalTime(&t);
    char line[8192];
    std::snprintf(line, sizeof line, "%04d%02d%02d-%02d%02d%02d %s\r\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond, message);
    // Binary mode keeps the \r\n as written; text mode on Windows would turn it into \r\r\n.
    std::FILE* file = std::fopen(path, "ab");
    if (!file) {
        OnxLog(ONXLOG_ERROR, "%s CreateFile LastError=%d file=\"%s\"", "Barcode::ResultLog", errno, path);
        return;
    }
    std::fputs(line, file);
    std::fclose(file);
}

}  // namespace Barcode
