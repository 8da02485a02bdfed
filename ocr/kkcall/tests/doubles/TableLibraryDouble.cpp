// A stand-in of the table library for the colour extraction's unit tests:
// its five entries record what they are given and answer what the test
// asked for through TableDoubleSet, without looking at the image.
//
// Answers: the code given (its low 16 bits are what the caller reads);
// shape 0 no table, shape 1 one table without cells while the library's
// total of cells says 3. Every TableMain and TableMain2 call counts as one
// result to release; FreeHYOUALL counts the releases.
#include "ocr/kkcall/tests/doubles/TableLibraryDouble.h"
#include "ocr/tableocr/TableRecords.h"

#include <cstdint>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

TableDoubleSeen seen;
HyouLine line{{10, 70, 90, 70}, 1, 1.0f};
HYOU empty_table{nullptr, 0, &line, 1, nullptr, 0, nullptr, 0};

int32_t answer(int32_t width, int32_t height, int32_t resolution, HyouResultSet* result, const void* colour_header,
               const void* colour_pixels, const void* binary, int32_t bw, int32_t bh, int32_t bres, int32_t option_b) {
    seen.width = width, seen.height = height, seen.resolution = resolution;
    seen.colour_header = colour_header, seen.colour_pixels = colour_pixels, seen.binary = binary;
    seen.binary_width = bw, seen.binary_height = bh, seen.binary_resolution = bres, seen.option_b = option_b;
    *result = HyouResultSet{};
    if (seen.shape == 1) {
        result->tables = &empty_table;
        result->tableCount = 1;
        result->cellTotal = 3;
        result->hLineTotal = 1;
    }
    return seen.code;
}

}  // namespace

DOUBLE_EXPORT void TableDoubleSet(int32_t code, int32_t shape) {
    seen = TableDoubleSeen{};
    seen.code = code, seen.shape = shape;
    seen.threads = seen.max_label = -1;
}
DOUBLE_EXPORT const TableDoubleSeen* TableDoubleLast() { return &seen; }

DOUBLE_EXPORT int32_t TableMain(const uint8_t*, uint8_t*, int32_t width, int32_t height, int32_t, int32_t resolution,
                                HyouResultSet* result, int32_t, const void* colour_header, const void* colour_pixels,
                                const void* binary, int32_t bw, int32_t bh, int32_t bres, int32_t option_b) {
    ++seen.calls1;
    return answer(width, height, resolution, result, colour_header, colour_pixels, binary, bw, bh, bres, option_b);
}
DOUBLE_EXPORT int32_t TableMain2(const uint8_t*, uint8_t*, int32_t width, int32_t height, int32_t, int32_t resolution,
                                 HyouResultSet* result, int32_t, const void* colour_header, const void* colour_pixels,
                                 const void* binary, int32_t bw, int32_t bh, int32_t bres, int32_t option_b, GridInfo*,
                                 const void*, uint32_t, uint32_t, int32_t, int32_t) {
    ++seen.calls2;
    return answer(width, height, resolution, result, colour_header, colour_pixels, binary, bw, bh, bres, option_b);
}
DOUBLE_EXPORT void FreeHYOUALL(HyouResultSet) { ++seen.releases; }
DOUBLE_EXPORT int32_t SetTableEnableThread(int32_t n) { return seen.threads = n; }
DOUBLE_EXPORT int32_t SetTableMaxLabel(int32_t n) { return seen.max_label = n; }
