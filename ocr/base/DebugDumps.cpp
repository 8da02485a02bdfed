/*
 * Writes images and box lists to files for debugging. The PBM and PGM writers build a text header
 * and share one routine for raw rows, the two PPM writers share another, and the box lists share a
 * template that takes a corner reader for each box type. A small owner closes the file on every
 * return path, so a failure part way returns 0 and leaves a shortened file behind.
 */
#include "ocr/base/DebugDumps.h"

#include "ocr/base/OcrRecords.h"
#include "ocr/base/tools/Label.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Owns the stream. The callers must test f before Write or Done, since neither checks it.
struct DebugDumpsFile {
    std::FILE* f;
    explicit DebugDumpsFile(const char* path) : f(path ? std::fopen(path, "wb") : nullptr) {}
    ~DebugDumpsFile() {
        if (f) std::fclose(f);
    }
    bool Write(const void* p, size_t n) { return std::fwrite(p, 1, n, f) == n; }
    // Flushing brings out errors of buffered writes while they can still change the result; the
    // destructor ignores what fclose returns.
    int Done() { return std::fflush(f) == 0 ? 1 : 0; }
};

int DebugDumpsRows(const char* path, const char* head, const uint8_t* rows, int count, int stride, int bytes) {
    DebugDumpsFile file(path);
    if (!file.f || !rows || count < 0 || bytes < 0) return 0;
    if (!file.Write(head, std::strlen(head))) return 0;
    for (int y = 0; y < count; ++y)
        if (!file.Write(rows + static_cast<size_t>(y) * stride, static_cast<size_t>(bytes))) return 0;
    return file.Done();
}

int Ppm(const char* path, const uint8_t* rows, int width, int height, bool bottom_up) {
    DebugDumpsFile file(path);
    if (!file.f || !rows || width < 0 || height < 0) return 0;
    if (std::fprintf(file.f, "P3\n%d %d %d\n", width, height, 255) < 0) return 0;
    // A width of 5 gives 15 bytes of pixels in a row of 16.
    const size_t stride = (3 * static_cast<size_t>(width) + 3) / 4 * 4;
    for (int i = 0; i < height; ++i) {
        const uint8_t* row = rows + stride * static_cast<size_t>(bottom_up ? height - 1 - i : i);
        // Pixels are stored blue first, while PPM wants red first, so the bytes are read in the
        // order 2, 1, 0.
        for (int x = 0; x < width; ++x)
            if (std::fprintf(file.f, "%d %d %d ", row[3 * x + 2], row[3 * x + 1], row[3 * x]) < 0) return 0;
    }
    return file.Done();
}

template <class Box, class Corners>
int DebugDumpsRectList(const Box* boxes, int count, int16_t scale, const char* path, Corners corners) {
    DebugDumpsFile file(path);
    // Scale 0 is refused because the corners are divided by it. A null list is accepted with count
    // 0 and gives a file holding just "0".
    if (!file.f || count < 0 || (count && !boxes) || scale == 0) return 0;
    if (std::fprintf(file.f, "%d\n", count) < 0) return 0;
    for (int i = 0; i < count; ++i) {
        int c[4];
        corners(boxes[i], c);
        // Integer division cuts towards zero: 7 at scale 2 is written as 3.
        if (std::fprintf(file.f, "%d %d %d %d\n", c[0] / scale, c[1] / scale, c[2] / scale, c[3] / scale) < 0)
            return 0;
    }
    return file.Done();
}

}  // namespace

int write_pbm(const char* path, const uint8_t* rows, int width, int height, int stride) {
    char head[64];
    std::snprintf(head, sizeof(head), "P4\n%d %d\n", width, height);
    // Ten pixels take 2 bytes; the stride only sets the distance between rows and is not written
    // out.
    return DebugDumpsRows(path, head, rows, height, stride, (width + 7) / 8);
}

int write_pbm_rect(const char* path, const uint8_t* rows, int x1, int x2, int y1, int y2, int stride) {
    char head[64];
    std::snprintf(head, sizeof(head), "P4\n%d %d\n", x2 - x1 + 1, y2 - y1 + 1);
    // Checked before the offset is added to the pointer below.
    if (!rows || x1 < 0 || y1 < 0) return 0;
    // Whole bytes are copied without shifting bits: x1 = 10 and x2 = 20 start at byte 1, which is
    // pixel 8, and take 2 bytes per row.
    return DebugDumpsRows(path, head, rows + static_cast<size_t>(y1) * stride + x1 / 8, y2 - y1 + 1, stride, (x2 - x1 + 8) / 8);
}

int write_pgm(const char* path, const uint8_t* rows, int width, int height, int stride) {
    char head[64];
    std::snprintf(head, sizeof(head), "P5\n%d %d\n255\n", width, height);
    return DebugDumpsRows(path, head, rows, height, stride, width);
}

int write_pgm_rect(const char* path, const uint8_t* rows, int x1, int x2, int y1, int y2, int stride) {
    char head[64];
    std::snprintf(head, sizeof(head), "P5\n%d %d\n255\n", x2 - x1 + 1, y2 - y1 + 1);
    if (!rows || x1 < 0 || y1 < 0) return 0;
    return DebugDumpsRows(path, head, rows + static_cast<size_t>(y1) * stride + x1, y2 - y1 + 1, stride, x2 - x1 + 1);
}

int write_ppm(const char* path, const uint8_t* rows, int width, int height) {
    return Ppm(path, rows, width, height, false);
}
int write_ppm_bottom_up(const char* path, const uint8_t* rows, int width, int height) {
    return Ppm(path, rows, width, height, true);
}

int write_bmp_file(const uint8_t* rows, uint16_t width, uint16_t height, const char* path) {
    DebugDumpsFile file(path);
    if (!file.f || !rows) return 0;
    // Source rows are packed to bytes, but BMP rows are padded to 4: a width of 10 uses 2 bytes
    // and is written as 4.
    const uint32_t used = (width + 7u) / 8, stride = (used + 3) / 4 * 4;
    // 62 bytes are the 14 of the file header, the 40 of the info header and two colour entries of
    // 4.
    uint8_t head[62] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, stride * height + 62);
    put32(10, 62);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    head[26] = 1;   // planes
    head[28] = 1;   // depth
    put32(58, 0x00FFFFFF);  // entry 0 black (54..57 stay 0), entry 1 white
    if (!file.Write(head, sizeof(head))) return 0;
    // Only the first used bytes are overwritten for each row, so the padding stays zero.
    std::vector<uint8_t> row(stride, 0);
    // A positive height in a BMP means the bottom row comes first, so the top-down source is read
    // backwards.
    for (int y = height - 1; y >= 0; --y) {
        std::memcpy(row.data(), rows + static_cast<size_t>(y) * used, used);
        if (!file.Write(row.data(), stride)) return 0;
    }
    return file.Done();
}

int write_rect_list(const OcrBox* boxes, int count, int16_t scale, const char* path) {
    return DebugDumpsRectList(boxes, count, scale, path, [](const OcrBox& b, int* c) {
        c[0] = b.x1, c[1] = b.y1, c[2] = b.x2, c[3] = b.y2;
    });
}

int write_rect_list(const LabelRect* boxes, int count, int16_t scale, const char* path) {
    return DebugDumpsRectList(boxes, count, scale, path, [](const LabelRect& b, int* c) {
        c[0] = b.x1, c[1] = b.y1, c[2] = b.x2, c[3] = b.y2;
    });
}

int write_rect_list(const OriginSizeBox* boxes, int count, int16_t scale, const char* path) {
    return DebugDumpsRectList(boxes, count, scale, path, [](const OriginSizeBox& b, int* c) {
        // Turns a size into an inclusive corner: x = 10 with w = 5 ends at 14.
        c[0] = b.x, c[1] = b.y, c[2] = b.x + b.w - 1, c[3] = b.y + b.h - 1;
    });
}
