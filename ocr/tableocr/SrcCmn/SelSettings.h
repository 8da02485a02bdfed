// The process-wide settings of the first-generation table extraction: the
// page values that the driver and the frame extraction publish for the
// steps that follow, and the mode flags. They are plain globals, neither per
// thread nor locked: one page is extracted at a time.
#pragma once

#include <cstdint>

struct TablePageGlobals {
    int stretch = 1;         // f: full page pixels per labelling pixel (1, 2 or 8)
    int fullWidth = 0;       // the full-resolution page
    int fullHeight = 0;
    int fullResolution = 0;
    int pageResolution = 0;  // the caller's page, before the grey path's reduction (0: not known)
    int labelWidth = 0;      // the labelling image
    int labelHeight = 0;
    int labelResolution = 0;
    int rectScale = 1;       // s: f when the mode flags scale rectangles, else 1
    int gapTol2 = 0;         // r / 50 of the current candidate
    int gapTol = 0;          // r5 = r x 5 / 100 of the current candidate
};
extern TablePageGlobals g_tablePage;

struct TableModeFlags {
    int speckX = 1, speckY = 1;  // speck limits of the label clean-up
    int markCorners = 1;         // corner lines get their kind raised by 8
    int keepDiagonal = 1;        // diagonal (kind 3) lines are kept
    int completionLimit = 20;    // thickness limit of the rounded-corner completion
    int scaleRects = 1;          // rectangles and corners are written at full scale
    int fullThreshold = 1;       // the too-thick limit of runs is T30 (else T30 / 5)
    int tateCompletion = 0;      // vertical lines are completed from horizontal ones
};
extern TableModeFlags g_tableMode;

// Sets the mode flags: 0 the default set, 1 the alternative one. 0, or 1 for
// any other code (nothing changed).
int set_mode_flags(int code);
inline int sel_mode_setup(int code) { return set_mode_flags(code); }
