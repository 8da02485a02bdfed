/*
 * Moves page images between memory and binary PGM or PBM files and prints line and run records as
 * comma-separated boxes. The readers check the header line by line, allocate a tracked block and
 * hand it over only once all pixels are read, so on failure the caller's pointers stay unchanged
 * and there is nothing to free. The writers produce headers that these readers accept. The dump
 * functions share one column order: left, top, right, bottom.
 */
#include "ocr/tableocr/gen1/DebugFiles.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <cstring>

namespace {

constexpr const char* kDebugUnit = "tbl_debug";

// Returns -1 so that a reader or writer can return the call itself. Pass f only once it is open,
// since it is closed here and must not be used afterwards.
int Fail(const char* message, FILE* f = nullptr, void* block = nullptr) {
    std::fputs(message, stdout);
    if (f) std::fclose(f);
    tracked_free(block, kDebugUnit, __LINE__);
    return -1;
}

// line must hold 256 bytes. The line feed is kept, which is why the magic is compared with it
// included; a line of more than 255 characters arrives in pieces.
bool ReadLine(FILE* f, char* line) { return std::fgets(line, 256, f) != nullptr; }

}  // namespace

// On success the caller owns the block, which comes from tracked_malloc. One byte is stored per
// pixel, without row padding.
int tbl_read_pgm(const char* path, uint8_t** pixels, int* width, int* height) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return Fail("pgm_file read open error.\n");
    char line[256];
    // The magic must stand alone on its line, so a header written on a single line, or one with a
    // carriage return, is rejected. After it one comment line at most is skipped, whereas the PBM
    // reader skips any number.
    if (!ReadLine(f, line) || std::strcmp(line, "P5\n") != 0) return Fail("pgm_file format error.(of header P5)\n", f);
    int w = 0, h = 0, levels = 0;
    if (!ReadLine(f, line) || (line[0] == '#' && !ReadLine(f, line)) || std::sscanf(line, "%d %d", &w, &h) != 2 ||
        w < 1 || h < 1)
        return Fail("pgm_file format error.(of width or height)\n", f);
    if (!ReadLine(f, line) || std::sscanf(line, "%d", &levels) != 1 || levels != 255)
        return Fail("pgm_file format error.(levels is not 0-255)\n", f);
    auto* data = static_cast<uint8_t*>(tracked_malloc(static_cast<size_t>(w) * h, kDebugUnit, __LINE__));
    if (!data) return Fail("gray data buffer allocation error.\n", f);
    for (int y = 0; y < h; ++y)
        if (std::fread(data + static_cast<size_t>(w) * y, 1, static_cast<size_t>(w), f) != static_cast<size_t>(w)) {
            std::fclose(f);
            tracked_free(data, kDebugUnit, __LINE__);
            return -1;  // the file ends before its pixels do
        }
    std::fclose(f);
    *pixels = data;
    *width = w;
    *height = h;
    return 0;
}

// Returns the size of the block instead of 0, so callers must test for -1 and not for a nonzero
// result.
int tbl_read_pbm(const char* path, uint8_t** pixels, int* width, int* height) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return Fail("pbm_file read open error.\n");
    char line[256];
    if (!ReadLine(f, line) || std::strcmp(line, "P4\n") != 0) return Fail("pbm_file format error.(of header P4)\n", f);
    bool read = ReadLine(f, line);
    while (read && line[0] == '#') read = ReadLine(f, line);
    int w = 0, h = 0;
    if (!read || std::sscanf(line, "%d %d", &w, &h) != 2 || w < 1 || h < 1)
        return Fail("pbm_file format error.(of width or height)\n", f);
    // Each row is padded to whole bytes: 10 by 3 pixels take 2 bytes per row, 6 in all.
    const size_t bytes = static_cast<size_t>(h) * ((w + 7) / 8);
    auto* data = static_cast<uint8_t*>(tracked_malloc(bytes, kDebugUnit, __LINE__));
    if (!data) return Fail("bin data buffer allocation error.\n", f);
    // A file that ends early fails without a message, as in the PGM reader; the block is freed
    // before the outputs are touched.
    if (std::fread(data, 1, bytes, f) != bytes) {
        std::fclose(f);
        tracked_free(data, kDebugUnit, __LINE__);
        return -1;
    }
    std::fclose(f);
    *pixels = data;
    *width = w;
    *height = h;
    return static_cast<int>(bytes);
}

// rows must be packed with the same padding as the reader's block. Bits are written as they stand,
// and a set bit is black in PBM.
int tbl_write_pbm(const char* path, const uint8_t* rows, int width, int height) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return Fail("pbm_file write open error.\n");
    std::fprintf(f, "P4\n%d %d\n", width, height);
    const size_t stride = static_cast<size_t>((width + 7) / 8);
    for (int y = 0; y < height; ++y) std::fwrite(rows + stride * y, 1, stride, f);
    std::fclose(f);
    return 0;
}

int tbl_write_pgm(const char* path, const uint8_t* rows, int width, int height) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return Fail("pgm_file write open error.\n");
    std::fputs("P5\n", f);
    // Size and level count go on separate lines because tbl_read_pgm reads them with one line
    // each.
    std::fprintf(f, "%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y) std::fwrite(rows + static_cast<size_t>(width) * y, 1, static_cast<size_t>(width), f);
    std::fclose(f);
    return 0;
}

void tbl_dump_yoko_lines(FILE* out, const YokoLine* lines, int count) {
    for (int i = 0; i < count; ++i)
        if (lines[i].deleted != -1) std::fprintf(out, "%d,%d,%d,%d\n", lines[i].xs, lines[i].top, lines[i].xe, lines[i].bottom);
}

void tbl_dump_tate_lines(FILE* out, const TateLine* lines, int count) {
    for (int i = 0; i < count; ++i)
        if (lines[i].deleted != -1)
            std::fprintf(out, "%d,%d,%d,%d\n", lines[i].left, lines[i].top, lines[i].right, lines[i].bottom);
}

// Besides deleted lines, those whose state is not 1 are left out. The right and bottom values lie
// one past the end: with f = 2, columns 10 to 19 become 20 and 40, covering full-scale columns 20
// to 39.
void tbl_dump_yoko_lines_scaled(FILE* out, const YokoLine* lines, int count, int f) {
    for (int i = 0; i < count; ++i) {
        const YokoLine& l = lines[i];
        if (l.state == 1 && l.deleted != -1)
            std::fprintf(out, "%d,%d,%d,%d\n", f * l.xs, f * l.top, f * (l.xe + 1), f * (l.bottom + 1));
    }
}

void tbl_dump_tate_lines_scaled(FILE* out, const TateLine* lines, int count, int f) {
    for (int i = 0; i < count; ++i) {
        const TateLine& l = lines[i];
        if (l.state == 1 && l.deleted != -1)
            std::fprintf(out, "%d,%d,%d,%d\n", f * l.left, f * l.top, f * (l.right + 1), f * (l.bottom + 1));
    }
}

// Prints all runs, with no filter, unlike the vertical dump below, which leaves out runs whose
// used field is set.
void tbl_dump_yoko_runs(FILE* out, const YokoRun* runs, int count) {
    for (int i = 0; i < count; ++i) std::fprintf(out, "%d,%d,%d,%d\n", runs[i].xs, runs[i].top, runs[i].xe, runs[i].bottom);
}

void tbl_dump_tate_runs(FILE* out, const TateRun* runs, int count) {
    for (int i = 0; i < count; ++i)
        if (runs[i].used == 0) std::fprintf(out, "%d,%d,%d,%d\n", runs[i].left, runs[i].top, runs[i].right, runs[i].bottom);
}
