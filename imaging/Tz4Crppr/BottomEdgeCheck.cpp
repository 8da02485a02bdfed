/*
 * Tests whether the bottom edge of a found crop runs on sideways past the crop's two bottom
 * corners. Column edge points close to the bottom line give a horizontal extent. From 5 mm inside
 * each end, a walk goes outward for as long as columns still show a step across the line. The
 * stopping points go to p1 and p2, and their distance beyond the corners decides the result.
 */
#include "imaging/Tz4Crppr/CropState.h"
#include "imaging/Tz4Crppr/EdgeRefinement.h"
#include "imaging/Tz4Crppr/WorkImage.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tz4 {

namespace {

struct Walk {
    const Tz4ImageInfo& image;
    const EdgeLine& bottom;
    int32_t window;  // K rows
    uint8_t* profile;
    bool colour;

    // Whether column x shows a step across the bottom line; *row is the
    // line's row there.
    bool StepAt(int32_t x, int32_t* row) const {
        *row = RowAt(bottom, x);
        // Centres the window on the line, then shifts it to stay inside the image. With 100 rows,
        // a window of 59 and row 95, start 66 would overrun, so it becomes 38 and the window ends
        // at row 96.
        int32_t start = std::max(*row - window / 2, 2);
        if (start + window >= image.height - 2) start = image.height - window - 3;
        VerticalProfile3x3(image, x, start, window, profile);
        return ColumnHasStep(window, profile, colour);
    }
};

}  // namespace

int32_t CheckBottomEdgeExtent(const EdgeLine lines[4], const EdgePoints& columnPoints, const Tz4ImageInfo& image,
                              const CornerPoint corners[4], CornerPoint* p1, CornerPoint* p2) {
    CropState& state = State();
    CornerPoint c[4];
    for (int32_t i = 0; i < 4; ++i) c[i] = {corners[i].x, -corners[i].y};
    SortCornerPoints(c);
    if (c[1].y >= image.height || c[2].y >= image.height) return -8;

    EdgeLine l[4] = {lines[0], lines[1], lines[2], lines[3]};
    OrderEdgeLines(l);
    const EdgeLine& f = l[kBottom];

    const int32_t limit = 8 * state.lineD;
    int32_t minX = std::numeric_limits<int32_t>::max(), maxX = std::numeric_limits<int32_t>::min();
    for (const EdgePoint& p : columnPoints) {
        if (static_cast<int32_t>(PointLineDistance(p.x, p.row, f) + 0.5) > limit) continue;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // No point was near enough, so the extent still holds its crossed start values.
    if (minX > maxX) return -1;
    const int32_t xL = minX + static_cast<int32_t>(image.resX * 5 / 25.4);
    const int32_t xR = maxX + static_cast<int32_t>(image.resX * -5 / 25.4);

    const int32_t k = static_cast<int32_t>(image.resY * 5 / 25.4);
    const bool colour = Channels(image) == 3;
    std::vector<uint8_t> profile(static_cast<size_t>(std::max(k, 1)) * (colour ? 3 : 1));
    const Walk walk{image, f, k, profile.data(), colour};
    // The walks read a window of K rows and the columns beside x.
    const bool walkable = k >= 3 && image.height >= k + 5;

    int32_t x = xL, row = RowAt(f, xL);
    if (walkable && xL <= image.width - 2) {
        // StepAt sets row before it judges the column, so row matches the column that stopped the
        // walk.
        for (x = xL; x >= 2; --x)
            if (!walk.StepAt(x, &row)) break;
        if (x < 2) x = 2;  // the last column examined
        // A start left of column 2 is never walked, so the clamp above is undone.
        if (xL < 2) {
            x = xL;
            row = RowAt(f, xL);
        }
    }
    *p1 = {x, row};

    x = xR;
    row = RowAt(f, xR);
    if (walkable && xR < image.width - 2 && xR >= 1) {
        for (x = xR; x < image.width - 2; ++x)
            if (!walk.StepAt(x, &row)) break;
        if (x >= image.width - 2) x = image.width - 3;
    }
    *p2 = {x, row};

    const int32_t s = static_cast<int32_t>(image.resX * state.shadowRangeMm / 25.4);
    const bool leftRunOn = c[1].x - p1->x > s;
    const bool rightRunOn = p2->x - c[2].x > s;
    // Tested first, because either single-side return would hide the other side.
    if (leftRunOn && rightRunOn) return -10;
    if (leftRunOn) return -6;
    if (rightRunOn) return -7;
    return 0;
}

}  // namespace tz4
