// The shared block between a double-feed launcher (the scan engine, or the
// device-control source's launcher) and the double-feed window: 84 bytes of
// named paging-file memory "mfui_%x" (the launcher's window handle in
// lower-case hexadecimal), twenty-one little-endian 32-bit words. The
// launcher creates and fills it; the window reads it and writes only the
// counter value. Header-only: the window program and both launchers use it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct MultifeedControlBlock {
    uint32_t present[2];         // +0 front, +4 back: 1 when the side's image is in its mapping
    uint32_t imageSize[2];       // +8, +12: bytes of the side's image
    uint32_t compressedSize[2];  // +16, +20: JPEG byte count (the device-control source), else 0
    uint32_t width[2];           // +24, +28: pixels per row (0 for JPEG)
    uint32_t height[2];          // +32, +36: rows (0 for JPEG)
    uint32_t jpeg[2];            // +40, +44: 1 when the mapping holds a JPEG file
    uint32_t bitsPerPixel[2];    // +48, +52: 24 for colour, else 8
    uint32_t colour[2];          // +56, +60: colour flag or the page buffer's pixel type
    uint32_t mode;               // +64: 1 or 2 (2: OK and Cancel only)
    uint32_t timeoutMs;          // +68: automatic OK after this many ms; 0 never
    uint32_t counterEnabled;     // +72: the imprinter counter field is offered
    uint32_t counterMaximum;     // +76
    uint32_t counterValue;       // +80: in, the value shown; out, the value left by the window
};
static_assert(sizeof(MultifeedControlBlock) == 84);
inline constexpr int kMultifeedBlockWords = 21;

// "mfui_%x" for a launcher window.
inline std::string MultifeedBlockName(uint32_t window) {
    char name[32];
    std::snprintf(name, sizeof name, "mfui_%x", window);
    return name;
}
