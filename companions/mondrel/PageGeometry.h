// The page geometry of a job: source and reduced sizes, the clip in reduced
// coordinates and the output row size, checked at every setup. Both workers
// use it; the selection rule decides which source rows and columns complete
// a reduced one.
#pragma once

#include <cstdint>

struct MondrelParam;

namespace mondrel {

inline constexpr int kMaxSourceWidth = 12000;
inline constexpr int kRowEntries = 12288;

struct PageGeometry {
    int W = 0, H = 0;    // source size
    int W2 = 0, H2 = 0;  // reduced size (equal to W, H without reduction)
    int X0 = 0, CW = 0, Y0 = 0, CH = 0;  // clip in source columns and rows
    int XO = 0, OW = 0, YO = 0, OH = 0;  // clip in reduced columns and rows
    int rowBytes = 0;                    // 4 * ceil(OW / 32)
};

// Checks zmx, zmy, cpx and cpy and fills geo; false when a check fails.
bool CheckPageGeometry(const MondrelParam& m, PageGeometry& geo);

// One step of the selection rule: subtracts reduced from acc and, when it
// falls below zero, adds size back and returns true (the index completes a
// reduced one).
inline bool SelectStep(int& acc, int size, int reduced) {
    acc -= reduced;
    if (acc >= 0) return false;
    acc += size;
    return true;
}

// For each reduced index j, the last source index that completes it:
// ends[j], j < reduced. Returns the number of entries written (= reduced).
int SelectionEnds(int size, int reduced, int* ends);

}  // namespace mondrel
