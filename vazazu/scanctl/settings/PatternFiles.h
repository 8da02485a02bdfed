// The download-pattern files of scanctl: dither and gamma pattern text
// files, look-up tables, custom dropout patterns and the built-in gamma
// table. Each reader hands back a zero-initialised movable global block of
// one byte per value and also keeps it as the process's current pattern
// block, which the page reading frees after the download.
//
// A pattern text file is plain text of at most 65,536 bytes; a number is a
// run of decimal digits and every other character separates numbers.
#pragma once

#include "platform/base/Types.h"

#include <vector>

// Results of the readers.
inline constexpr int kPatternOk = 0;
inline constexpr int kPatternCannotOpen = 1;
inline constexpr int kPatternBad = 2;  // bad length, header, value or count

// Reads a gamma (gamma != 0: both headers 256 or 768, values = the first)
// or dither pattern (the headers are the width and height, each within the
// model's dither-pattern limits; values = width x height). Every value is
// 0-255 and the count must match exactly. *width and *height take the two
// header numbers, *block the block. 0, 1 or 2; no block is left on failure.
int ReadPatternTextFile(int gamma, const char* path, WORD* width, WORD* height, void** block);

// Reads a look-up table: the headers 4096 and 256, then up to 4096 values
// (later values are ignored, missing ones stay 0). Width 4096 and height 256
// on success. 0, 1 or 2 (2 also for a file that ends within its header).
int LoadPatternFile(const char* path, WORD* width, WORD* height, void** block);

// Reads a dropout pattern: the headers 128 and 128, then exactly 128 values.
int ReadDropoutPatternFile(const char* path, void** block);

// The built-in gamma table: a 65,536-byte block whose entry i (0-255) is
// trunc(255 x (i / 255)^(1 / gamma)); width and height 256. 0, or 1 when no
// memory can be had or gamma is 0.
int BuildGammaTable(WORD* width, WORD* height, void** block, double gamma);

// The process's current pattern block (the last one a reader or the gamma
// builder handed back; null when none), and freeing it.
void* CurrentPatternBlock();
void FreeCurrentPatternBlock();

// The first `count` bytes of a pattern block, as a copy; the block is then
// freed (and no longer the current one when it was).
std::vector<BYTE> TakePatternBlock(void* block, size_t count);

// The readers above with the values copied out and the block freed: a
// pattern text file (its header numbers in *width and *height) and a
// look-up table (4096 values). 0, 1 or 2 as the readers answer.
int ReadPatternTextFileInto(int gamma, const char* path, std::vector<BYTE>* values, WORD* width, WORD* height);
int LoadPatternFileInto(const char* path, std::vector<BYTE>* values);

// The dither-pattern limits of the current model (minimum and maximum width
// and height; the four words after its dither-download word).
struct DitherPatternLimits {
    WORD minWidth, minHeight, maxWidth, maxHeight;
};
DitherPatternLimits CurrentDitherPatternLimits();
