// The line-segment pipeline of the colour path: the grey page binarised
// along line seeds, segments detected and verified, touching segments
// chained into lines whose ends follow the grey levels, the lines split into
// groups that touch each other (one per table) and written as a table set.
#pragma once

#include "ocr/tableocr/colour/ColorTableRecords.h"

#include <cstdint>

inline constexpr int kMaxLineChains = 2000;

// The whole pipeline over a grey page (window width x height, factor k); 1
// with the set filled, or 0 (the set empty).
int SenbunFbMain(const uint8_t* grey, int width, int height, int windowWidth, int windowHeight, float k,
                 ColorTableSet* set);
// Releases a set made by SenbunFbMain.
inline void SenbunFbFree(ColorTableSet* set) { FreeColorTableSet(set); }

// Rebuilds the chains from the segments (rejected ones left out); with
// dropShort, chains shorter than 75 (vertical: 38) pixels are dropped and
// their segments rejected. At most 2000 chains. 1, or 0 without memory.
int chain_horizontal_segments(int segCount, LineSegment* segs, int* chainCount, LineChain* chains, int dropShort);
int chain_vertical_segments(int segCount, LineSegment* segs, int* chainCount, LineChain* chains, int dropShort);

// Moves the chains' end segments along the line while the grey level and
// the black share hold (bits: the first binarisation).
void extend_horizontal_ends(const uint8_t* grey, const uint8_t* bits, int width, int height, LineSegment* segs,
                            LineChain* chains, int count);
void extend_vertical_ends(const uint8_t* grey, const uint8_t* bits, int width, int height, LineSegment* segs,
                          LineChain* chains, int count);

// Sets every chain's group: chains that touch (within 20 pixels) share one.
void group_table_lines(int hCount, LineChain* hChains, int vCount, LineChain* vChains);

// Writes one table per group. 1, or 0 after leaving the set empty.
int SetColorTableSet(int hCount, const LineChain* hChains, int vCount, const LineChain* vChains,
                     const LineSegment* hSegs, const LineSegment* vSegs, ColorTableSet* set);

// Exchanges two 24-byte records.
void swap_segment_records(LineSegment* a, LineSegment* b);
