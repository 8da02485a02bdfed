// What the table library stand-in saw and answers (TableLibraryDouble.cpp).
#pragma once

#include <cstdint>

struct TableDoubleSeen {
    int32_t code, shape;  // set by TableDoubleSet
    int32_t calls1, calls2, releases;
    int32_t threads, max_label;  // -1 until set
    int32_t width, height, resolution;
    const void* colour_header;
    const void* colour_pixels;
    const void* binary;
    int32_t binary_width, binary_height, binary_resolution, option_b;
};
// TableDoubleSet(code, shape) clears what was seen; TableDoubleLast() gives it.
using TableDoubleSetFn = void (*)(int32_t, int32_t);
using TableDoubleSeenFn = const TableDoubleSeen* (*)();
