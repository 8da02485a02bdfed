// What the scan start downloads before a sheet besides the window: custom
// dropout patterns, dither patterns, tone curves or tone pattern files or
// per-side gamma patterns, JPEG quantisation tables and the colour matrix.
#pragma once

#include "vazazu/scanctl/params/JpegLevel.h"
#include "vazazu/scanctl/params/ToneRecords.h"
#include "platform/base/Types.h"

#include <string>

// The custom dropout patterns at the end of the mode selects (batch state
// neither 2 nor 3): 0 or the status that ends the start.
WORD DownloadCustomDropoutPatterns(WORD batchState);
// The dither pattern file check (mode 0 before the batch-state test, 1 after).
WORD CheckDitherFileForStart(int mode);
// Downloaded dither patterns per side pair.
WORD DownloadDitherPatterns();
// The tone from the settings (models with tone flag bit 20): 0 to go on,
// else the status that ends the start; *restart when the start restarts.
WORD DownloadToneFromSettings(bool* restart);
// Tone pattern files or gamma patterns per record (tone flag bit 20 clear).
WORD DownloadTonePatterns();
// JPEG quantisation tables for a JPEG front side.
WORD DownloadQuantTables();
// All of these in the order of the scan start: 0 or the status that ends it.
WORD DownloadPatternsBeforeSheet(bool* restart);

// A tone pattern file (Linear.lut, erSoft.lut, ...) of the Pattern folder.
std::string TonePatternFilePath(const char* name);
// The tone pattern file a record takes: by GammaPattern, the er variant for
// error-diffusion halftone.
const char* TonePatternFileName(WORD gammaPattern, WORD halfTone, WORD composition);

// Set once the tone from settings was sent for the batch.
extern WORD g_GammaSent;
// The custom dropout pattern last loaded (up to 4096 bytes).
extern BYTE CustomPatternBuffer[4096];

// The quantisation tables of a level and set (GetJpegQuantTables): 1 with
// the pair and their sizes, 0 when the level exceeds 7 (the start then
// sends the pair of level 0).
int GetQuantTableEntry(int level, const BYTE** first, WORD* firstSize, const BYTE** second, WORD* secondSize, int set);
