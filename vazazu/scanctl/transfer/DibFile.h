// A packed DIB in global memory written as a .bmp file; the one copy that
// scanctl and the scan test program scanprobe both compile.
#pragma once

#include "platform/base/Types.h"

// Palette bytes of a packed DIB header.
WORD GetDibPaletteSize(const void* header);
// Writes a packed DIB as a .bmp file: 0 written (or a non-40-byte header),
// 3 the DIB cannot be locked, 4 the file cannot be created or written, 20 no DIB.
int SaveDibFile(void* dib, const char* path);
