// The rounded-corner test of a table's corner cells: a white gap cutting
// the outer corner, an arc near it and a clear inside beyond the arc.
#pragma once

#include <cstdint>

struct CellWork;
struct CmnWork;

// The black pixels met on the diagonal from (xs, ys) stepping by (sx, sy)
// until x passes xe or y leaves ya..yb (the pixel first outside the rows
// still counts). Pixels outside the image (width rowBytes x 8, height rows)
// read white.
int count_diagonal_black(const uint8_t* bits, int rowBytes, int height, int xs, int xe, int ys, int ya, int yb, int sx,
                         int sy);

// 1 when the cell's corner (sx -1 left, +1 right; sy +1 top, -1 bottom) is
// round on the 1-bit image, else 0. A round corner adds to the corner
// statistics of cmn unless they are frozen.
int test_round_corner(CmnWork* cmn, const CellWork& cell, int sx, int sy, const uint8_t* bits, int rowBytes,
                      int height);

// The first generation's corner test: the same, told (and not reading)
// whether the two lines at the corner stop short of it.
inline int sel_corner_test(CmnWork* cmn, const CellWork& cell, int sx, int sy, const uint8_t* bits, int rowBytes,
                           int height, int /*linesShort*/) {
    return test_round_corner(cmn, cell, sx, sy, bits, rowBytes, height);
}
