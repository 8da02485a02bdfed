// The fuzz driver's count of the blocks a reader holds, for the fuzz targets
// of the engine's readers: the program runs beside the counting double of
// the allocator library (tests/ocrbase_oom), which the engine's tracked
// allocator binds at load, so that every block a reader takes through it
// and does not give back fails the input that left it.
// Included by the one source of a target that defines its fuzz entry.
#pragma once

#include "ocr/base/TrackedAlloc.h"
#include "platform/testsupport/FuzzDriver.h"

#include <cstdio>
#include <cstdlib>

extern "C" long memctl_held_blocks();

extern "C" long KorvaneFuzzHeldBlocks() {
    // Without the double the engine allocates from the run-time heap and
    // nothing would be counted.
    if (!ocr::TrackedAllocatorBound()) {
        std::fprintf(stderr, "the engine's allocator is not the counting double beside the program\n");
        std::abort();
    }
    return memctl_held_blocks();
}
