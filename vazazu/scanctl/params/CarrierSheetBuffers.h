// The side-image buffers of the carrier-sheet modes: one image buffer per
// side image of a joined page, each backed by a named file mapping in the
// paging file, kept in a list that the page reader owns.
#pragma once

#include "platform/base/Types.h"

#include <memory>
#include <string>
#include <vector>

// One image buffer: its side (1 front, else back), the byte a fresh page is
// filled with, its geometry, and its mapping.
struct SideImageBuffer {
    BYTE side = 1;
    BYTE mark = 0;
    DWORD width = 0;          // pixels
    DWORD length = 0;         // lines
    WORD bitsPerPixel = 24;
    WORD pixelType = 5;
    std::string mappingName;  // "mfui_F_<pid>_<record>" or "mfui_B_..."
    void* mapping = nullptr;  // the mapping handle
    DWORD mappedSize = 0;
    BYTE* view = nullptr;     // the mapping's bytes
};

// The reader's buffer list and the three counters it clears after an allocation.
struct SideImageBufferList {
    std::vector<std::unique_ptr<SideImageBuffer>> buffers;
    DWORD counters[3] = {};
};

// The bytes of a DIB of that many pixels, bits per pixel and lines: rows of
// 4 x ceil(p/32) at 1 bit, 4 x ceil(p/4) at 8, 4 x ceil(4p/32) at 4, else
// 12 x ceil(p/4).
DWORD SideImageBufferBytes(DWORD pixels, DWORD bitsPerPixel, DWORD lines);

// Computes one side's read window (ComputeScanWindow kind 8) and appends 4
// image buffers (5 when the device compresses to JPEG) of its DIB size for
// the side (1 front, else back), each filled with its mark byte; clears the
// list's counters. 1 on success; 0 when a record or mapping cannot be made
// (the buffers made so far stay in the list).
int AllocateSideImageBuffers(SideImageBufferList& list, BYTE side);
// Releases every buffer of the list and empties it. 1.
int FreeSideImageBuffers(SideImageBufferList& list);
// Closes the record's mapping (when it has one) and frees the record.
void DeleteImageBuffer(SideImageBuffer* record);
