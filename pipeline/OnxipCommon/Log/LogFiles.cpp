// Side files of the pipeline log: bitmap and data dumps, CSV value lines and
// memory-usage lines.
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/OnxipCommon/Log/LogState.h"
#include "pipeline/include/OnxLog.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

using namespace onxip::common;
using namespace onxip::common::log;

namespace {

constexpr uint32_t kBmpHeaders = 14 + 40;
// Dumps larger than this are not written (the whole file is built in memory).
constexpr uint64_t kMaxBitmapBytes = 0x7FFFFFFF;

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the image rows bottom-up into the bitmap's pixel area; 24-bit
// pixels turn from red-green-blue into blue-green-red.
void CopyRowsBottomUp(uint8_t* dst, uint64_t rowBytes, const uint8_t* src, uint32_t height, uint32_t srcStride,
                      uint32_t bitsPerPixel, uint32_t width) {
    const uint64_t n = std::min<uint64_t>(srcStride, rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = dst + static_cast<uint64_t>(height - 1 - y) * rowBytes;
        std::memcpy(out, src + static_cast<uint64_t>(y) * srcStride, n);
        if (bitsPerPixel == 24) {
            const uint64_t pixels = std::min<uint64_t>(width, n / 3);
            for (uint64_t x = 0; x < pixels; ++x) std::swap(out[3 * x], out[3 * x + 2]);
        }
    }
}

int32_t ClampKb(uint64_t bytes) { return static_cast<int32_t>(std::min<uint64_t>(bytes / 1024, INT32_MAX)); }

}  // namespace

void OnxLogImageRaw(uint32_t level, uint32_t height, uint32_t width, uint32_t bytesPerLine, uint32_t bitsPerPixel,
                    uint32_t dpi, const void* data, const char* tag) {
    OnxLogImageRawEx(level, height, width, bytesPerLine, bitsPerPixel, dpi, data, 0, tag);
}

void OnxLogImageRawEx(uint32_t level, uint32_t height, uint32_t width, uint32_t bytesPerLine, uint32_t bitsPerPixel,
                      uint32_t dpi, const void* data, uint32_t onesBlack, const char* tag) {
    if (!Passes(level)) return;
    if (!data || height == 0 || width == 0 || height > INT32_MAX || width > INT32_MAX) return;
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) return;
    const uint64_t row = ((static_cast<uint64_t>(width) * bitsPerPixel + 31) / 8) & ~uint64_t{3};
    const uint32_t colours = bitsPerPixel == 24 ? 0 : (1u << bitsPerPixel);
    const uint32_t palette = colours * 4;
    const uint64_t fileSize = static_cast<uint64_t>(height) * row + palette + kBmpHeaders;
    if (fileSize > kMaxBitmapBytes) return;

    plat::SYSTEMTIME t{};
    plat::GetLocalTime(&t);
    const uint32_t tid = ThreadId();
    std::vector<uint8_t> bmp;
    try {
        bmp.assign(fileSize, 0);
    } catch (const std::bad_alloc&) {
        return;  // no buffer, no file
    }
    uint8_t* p = bmp.data();
    p[0] = 'B';
    p[1] = 'M';
    PutU32(p + 2, static_cast<uint32_t>(fileSize));
    PutU32(p + 10, palette + kBmpHeaders);
    uint8_t* info = p + 14;
    const uint32_t ppm = (dpi * 100000u / 254 + 5) / 10;
    PutU32(info + 0, 40);
    PutU32(info + 4, width);
    PutU32(info + 8, height);  // positive: rows run bottom-up
    PutU16(info + 12, 1);
    PutU16(info + 14, static_cast<uint16_t>(bitsPerPixel));
    PutU32(info + 16, 0);
    PutU32(info + 20, bytesPerLine * height);
    PutU32(info + 24, ppm);
    PutU32(info + 28, ppm);
    PutU32(info + 32, colours);
    PutU32(info + 36, 0);
    uint8_t* pal = p + kBmpHeaders;
    if (bitsPerPixel == 1) {
        const uint8_t zero = onesBlack ? 255 : 0;
        std::memset(pal, zero, 3);
        std::memset(pal + 4, 255 - zero, 3);
    } else if (bitsPerPixel == 8) {
        for (uint32_t i = 0; i < 256; ++i) std::memset(pal + 4 * i, static_cast<int>(i), 3);
    }
    CopyRowsBottomUp(p + kBmpHeaders + palette, row, static_cast<const uint8_t*>(data), height, bytesPerLine,
                     bitsPerPixel, width);

    auto& s = State();
    std::lock_guard<std::mutex> g(s.logLock);
    const std::string file = WritableFileNameLocked();
    if (file.empty()) return;
    WriteWholeFile(DumpFileName(file, t, tid, tag, ".bmp"), bmp.data(), bmp.size());
}

void OnxLogData(uint32_t level, const void* data, uint32_t length, const char* tag) {
    if (!Passes(level) || (!data && length)) return;
    plat::SYSTEMTIME t{};
    plat::GetLocalTime(&t);
    auto& s = State();
    std::lock_guard<std::mutex> g(s.logLock);
    const std::string file = WritableFileNameLocked();
    if (file.empty()) return;
    WriteWholeFile(DumpFileName(file, t, ThreadId(), tag, ""), data, length);
}

void OnxLogArrayInt(uint32_t level, const char* name, const int32_t* values, uint32_t count) {
    if (!Passes(level) || !name || (!values && count)) return;
    plat::SYSTEMTIME t{};
    plat::GetLocalTime(&t);
    std::string line = TimeText(t);
    char buf[16];
    for (uint32_t i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof(buf), ", %d", values[i]);
        line += buf;
    }
    line += "\r\n";
    auto& s = State();
    std::lock_guard<std::mutex> g(s.logLock);
    const std::string file = WritableFileNameLocked();
    if (file.empty()) return;
    AppendWithLimit(file + "_" + SafeFilePart(name) + ".csv", line, s.sizeLimit.load());
}

void OnxLogMemoryUsage(uint32_t level) {
    if (!Passes(level)) return;
    const uint64_t inUse = RegistryBytesInUse();
    plat::PROCESS_MEMORY_COUNTERS pmc{};
    if (!plat::GetCurrentProcessMemoryInfo(&pmc, sizeof(pmc))) {
        OnxLog(ONXLOG_ERROR, "%s GetProcessMemoryInfo LastError=0x%08X", "OnxLogMemoryUsage", plat::GetLastError());
        return;
    }
    plat::MEMORYSTATUSEX ms{};
    ms.dwLength = sizeof(ms);
    if (!plat::GlobalMemoryStatusEx(&ms)) {
        OnxLog(ONXLOG_ERROR, "%s GlobalMemoryStatusEx LastError=0x%08X", "OnxLogMemoryUsage", plat::GetLastError());
        return;
    }
    const int32_t values[13] = {
        ClampKb(inUse),
        static_cast<int32_t>(pmc.PageFaultCount / 1024),
        ClampKb(pmc.WorkingSetSize),
        ClampKb(pmc.PeakWorkingSetSize),
        ClampKb(pmc.PagefileUsage),
        ClampKb(pmc.PeakPagefileUsage),
        static_cast<int32_t>(ms.dwMemoryLoad),
        ClampKb(ms.ullTotalPhys),
        ClampKb(ms.ullAvailPhys),
        ClampKb(ms.ullTotalPageFile),
        ClampKb(ms.ullAvailPageFile),
        ClampKb(ms.ullTotalVirtual),
        ClampKb(ms.ullAvailVirtual),
    };
    OnxLogArrayInt(level, "MemoryUsage", values, 13);
}
