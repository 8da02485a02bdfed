// Device routines of the scan start: the first-read date, JPEG quantisation
// tables, dither and gamma downloads, and the pattern-file readers they use.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <vector>

struct ImageSlotParam;
struct ImageSlotParamEx;

// The 23-byte first-read date block for a local time; failed: the date
// bytes 0 and the time bytes 255.
void BuildFirstReadDateBlock(BYTE (&block)[23], bool timeKnown, int year, int month, int day, int hour, int minute,
                             int second);
// Sends today's first-read date (SC_SetFirstReadDate, 23 bytes); the
// library's result, 0 without a device.
uint16_t SendFirstReadDate();

// The default quantisation tables: T.81 K.1 and K.2 in zig-zag order, halved.
const BYTE* DefaultQuantTable(int which);
// Builds the quantisation block: 10-byte head (big-endian lengths at 4 and
// 6), then the tables.
std::vector<BYTE> BuildQuantBlock(WORD firstLength, WORD secondLength, const BYTE* first, const BYTE* second);
// Sends the tables (the defaults without a first table) with SC_Escape 6;
// a failure is reported. The status.
WORD SendQuantTable(WORD firstLength, WORD secondLength, const BYTE* first, const BYTE* second);
// The quantisation file of the front extension's JpegSampleRate.
std::string QuantTableFilePath();
// Sends the first 128 bytes of that file; 5 after a report when it cannot be read.
WORD SendQuantTableFile();

// Checks (mode 0) or reads (mode 1) the front extension's current dither
// file; 0, or 5 after reporting 290 (missing) or 291 (empty or bad).
WORD CheckDitherPatternFile(int mode);
// Sends the extension's current dither file for a side; 5 when it cannot be used.
WORD SendDownloadDither(const ImageSlotParamEx& ext, int side, int checkOnly);
// Sends a gamma pattern for a side: from the file when named, else a table
// built from gamma. 5 after a report when the table cannot be built.
WORD SendGammaPattern(const ImageSlotParamEx& ext, const ImageSlotParam& slot, int side, const char* file,
                      int checkOnly, double gamma);
