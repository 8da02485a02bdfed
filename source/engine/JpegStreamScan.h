// Finding the parts of a baseline JPEG stream that the older TIFF JPEG
// layout points at: the APP1-APP15 segments (skipped by every other
// search), the frame size, the JFIF density, and the quantisation and
// Huffman tables. Positions are byte offsets in the stream.
#pragma once

#include <cstdint>
#include <vector>

struct JpegRange {
    uint32_t first, last;  // the segment's bytes, marker included
};

// The APP1-APP15 segments of the stream; empty when there are none.
std::vector<JpegRange> FindJpegAppSegments(const uint8_t* jpeg, uint32_t length);
// The first SOF0 outside the ranges: its width, height and whether it has
// three components. False without one.
bool FindJpegFrameSize(const uint8_t* jpeg, uint32_t length, const std::vector<JpegRange>& ranges, uint32_t* width,
                       uint32_t* height, bool* colour);
// The JFIF X and Y density (0 read as 72); false without an APP0 segment.
bool ReadJfifDensity(const uint8_t* jpeg, uint32_t length, const std::vector<JpegRange>& ranges, uint32_t* x,
                     uint32_t* y);
// The offsets of the 64 values of quantisation table 0 (and for colour
// table 1); false when they are not there.
bool FindJpegQuantTables(const uint8_t* jpeg, uint32_t length, const std::vector<JpegRange>& ranges, bool colour,
                         uint32_t offsets[2]);
// The offsets of the 16 count bytes of the DC and AC Huffman tables (two of
// each for colour, one of each for grey), in the order of the DHT segments;
// false when they are not there.
bool FindJpegHuffmanTables(const uint8_t* jpeg, uint32_t length, const std::vector<JpegRange>& ranges, bool colour,
                           uint32_t dc[2], uint32_t ac[2]);
