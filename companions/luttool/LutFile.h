// The LUT text file: the 4096 table values of a LutBlock and its colours,
// as decimal numbers each followed by a comma, CR LF line ends.
#pragma once

#include <cstdint>
#include <string>

struct LutBlock;

// Results of ReadLutFile.
inline constexpr int kLutReadComplete = 0;
inline constexpr int kLutReadIncomplete = 2;  // the table or the first colour ends early
inline constexpr int kLutReadNoMemory = -1;
inline constexpr int kLutReadMalformed = -2;  // unreadable, empty, too large, bad header or value

// Reads a LUT text file into block (a regular file only; anything else at
// the path is unreadable). On 0 and 2 block holds what was read
// (colours not in the file keep the defaults: fields 0, sensitivity 15, the
// first colour dropped); on -1 and -2 block is left untouched.
int ReadLutFile(const std::string& path, LutBlock* block);

// Writes block's table and its first colourCount (1 to 3) colours to path,
// readable and writable by every user, rewriting an existing file in place.
// 1 written, 0 on any failure: then an existing file is left as it was, and
// a symbolic link, FIFO, device or folder at path is never written.
int WriteLutFile(const std::string& path, LutBlock block, uint16_t colourCount);
