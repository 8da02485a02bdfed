// The quantisation tables of the scanner's hardware JPEG: three sets (the
// plain one and two for the alternate sampling kinds) of seven quality
// levels, each a luminance and a chrominance table of 64 coefficients in
// zig-zag order. The device-scan start sends the pair of the working
// quality's level.
#pragma once

#include "platform/base/Types.h"

// The tables of `level` (0-7; 0 is the same pair as 4) in the set of `kind`
// (130 set 1, 131 set 2, any other set 0): 1 with the two tables and their
// sizes (64 each), or 0 (outputs unchanged) when the level exceeds 7.
int GetJpegQuantTables(int level, int kind, const BYTE** tableA, WORD* sizeA, const BYTE** tableB, WORD* sizeB);
