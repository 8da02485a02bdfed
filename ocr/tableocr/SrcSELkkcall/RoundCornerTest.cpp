/*
 * Decides whether a cell corner is rounded by counting black pixels along 45-degree diagonals that
 * cut across it. A corner has to pass in turn an empty diagonal near its tip, dense diagonals
 * where the arc runs, and a nearly empty one further inside the cell. The corner size in cmn sets
 * how far these searches go, and corners that pass can add the samples from which that size is
 * learned.
 */
#include "ocr/tableocr/SrcSELkkcall/RoundCornerTest.h"

#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>

int count_diagonal_black(const uint8_t* bits, int rowBytes, int height, int xs, int xe, int ys, int ya, int yb, int sx,
                         int sy) {
    int count = 0;
    if ((xe - xs) * sx < 0) return 0;
    if (ya > yb) std::swap(ya, yb);
    const int width = rowBytes * 8;
    for (int x = xs, y = ys; x * sx <= xe * sx;) {
        if (x >= 0 && y >= 0 && x < width && y < height &&
            ((bits[static_cast<size_t>(rowBytes) * y + (x >> 3)] >> (7 - (x & 7))) & 1))
            ++count;
        if (y < ya || y > yb) break;
        x += sx;
        y += sy;
    }
    return count;
}

int test_round_corner(CmnWork* cmn, const CellWork& cell, int sx, int sy, const uint8_t* bits, int rowBytes,
                      int height) {
    const int T = cmn->cornerSize;
    const int X = sx > 0 ? cell.x1 : cell.x0, Xin = sx > 0 ? cell.innerRight : cell.innerLeft;
    const int Y = sy > 0 ? cell.y0 : cell.y1, Yin = sy > 0 ? cell.innerTop : cell.innerBottom;
    const int lim = std::min(cell.y1 - cell.y0, cell.x1 - cell.x0);
    const int dx = sx > 0 ? cell.x1 - cell.innerRight : cell.innerLeft - cell.x0;
    const int dy = sy > 0 ? cell.innerTop - cell.y0 : cell.y1 - cell.innerBottom;
    // Insets more than six times apart fail at once: 1 against 7 is rejected, 1 against 6 goes on.
    if (6 * dx < dy || dx > 6 * dy) return 0;
    const int H = (std::max(dx, dy) + std::min(dx, dy)) / 2, J = H / 2;
    const auto diagonal = [&](int k) {
        return count_diagonal_black(bits, rowBytes, height, X - k * sx, X, Y, Y, Y + k * sy, sx, sy);
    };
    bool gap = false;
    // One empty diagonal is enough. T 20 tries 10 down to 6; T below 2 tries none, so the corner
    // fails.
    for (int i = T / 2; i >= T / 4 + 1 && !gap; --i) gap = diagonal(i) == 0;
    if (!gap) return 0;
    bool arc = false;
    // The diagonal for k has k + 1 pixels, so k 10 needs 7 black out of 11.
    for (int k = J; k <= std::max(dx, dy) + H + J && !arc; ++k)
        arc = diagonal(k) >= static_cast<int>(0.7 * k + 0.5);
    // With T 20 and a shorter cell side of 24, the search ends at 20 when the arc is already
    // found, else at 24 because 30 is capped.
    const int D = std::min(arc ? T : static_cast<int>(1.5 * T), lim);
    int m = 0;
    for (int k = J; k <= D; ++k) {
        if (k == 2) continue;
        const int c = count_diagonal_black(bits, rowBytes, height, X - (H + k) * sx, Xin + sx, Yin + sy, Yin,
                                           Yin + k * sy, sx, sy);
        if (c >= static_cast<int>(0.7 * (k - 2) + 0.5) && ++m >= 2) arc = true;
        if (arc && c <= static_cast<int>(0.1 * (k + H - 2))) {
            if (cmn->rounded == 0) {
                cmn->cornerSampleSum += k + H;
                ++cmn->cornerSamples;
            }
            return 1;
        }
    }
    return 0;
}
