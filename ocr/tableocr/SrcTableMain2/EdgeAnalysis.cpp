// The edge analysis: the gradient of every pixel of the analysis rectangle
// at full size (3 x 3 kernel) and half size (5 x 5 kernel), their Otsu
// thresholds, and the direction-specific edge maps of the candidate search.
#include "ocr/tableocr/SrcTableMain2/ImageAnalysis.h"
#include "ocr/tableocr/SrcTableMain2/WorkerBands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Approximates the gradient's length without a square root: the larger component plus half the
// smaller, capped at 255. For gx = 30 and gy = -40 this gives 40 + 15 = 55, where the exact length
// is 50.
inline int Magnitude(int gx, int gy) {
    const int a = std::abs(gy), b = std::abs(gx);
    const int m = a < b ? a / 2 + b : a + b / 2;
    return std::min(m, 255);
}

// Keeps a gradient within the signed range of -255 to 255 before SobelRow stores it in 16 bits.
inline int Clamp255(int v) { return std::max(-255, std::min(255, v)); }

// One row of gradients, the kernel chosen at compile time.
template <bool kLong>
void SobelRow(SobelInfo* out, const uint8_t* p, int s, int x0, int x1) {
    // Both ends are inclusive and no bounds are checked here. The short kernel reads one pixel
    // beyond x on every side, the long one two, so the caller must keep the range that far inside
    // the image.
    for (int x = x0; x <= x1; ++x) {
        const uint8_t* c = p + x;
        int gx, gy;
        if (kLong) {
            // Each side of the difference carries a total weight of 8, so after the division a
            // full black-to-white step gives 255. A positive gx means the grey value rises to the
            // right, a positive gy that it rises downwards.
            gx = (2 * (c[2] + c[1] - c[-1] - c[-2]) + c[2 + s] + c[2 - s] + c[1 + s] + c[1 - s] - c[-2 + s] -
                  c[-2 - s] - c[-1 + s] - c[-1 - s]) / 8;
            gy = (2 * (c[s] + c[2 * s] - c[-s] - c[-2 * s]) + c[-1 + 2 * s] + c[1 + 2 * s] + c[1 + s] + c[-1 + s] -
                  c[-1 - 2 * s] - c[1 - 2 * s] - c[1 - s] - c[-1 - s]) / 8;
        } else {
            // The weights are 1, 2, 1 on each side, 4 in all, hence the division by 4. That puts
            // both kernels on the same scale.
            gx = (2 * (c[1] - c[-1]) + c[1 + s] + c[1 - s] - c[-1 + s] - c[-1 - s]) / 4;
            gy = (2 * (c[s] - c[-s]) + c[1 + s] + c[-1 + s] - c[1 - s] - c[-1 - s]) / 4;
        }
        SobelInfo& o = out[x];
        o.gx = static_cast<int16_t>(Clamp255(gx));
        o.gy = static_cast<int16_t>(Clamp255(gy));
        o.magnitude = static_cast<uint16_t>(Magnitude(gx, gy));
    }
}

// The job of one gradient fill, shared by the threaded and the direct path. The rectangle is
// inclusive on all four sides and held in 16 bits, so its coordinates must lie between 0 and
// 65535.
struct SobelArg {
    BandHead head;
    SobelInfo* map;
    int cellsPerRow, height;
    const uint8_t* grey;
    int greyRowLength;
    uint16_t x0, y0, x1, y1;
    int longKernel;
};

void FillRows(const SobelArg& a, int band, int workers) {
    for (int y = a.y0; y <= a.y1; ++y) {
        // Deals the rows out in turn: a band takes the rows whose remainder by the worker count
        // equals its number. With 4 workers, band 1 takes rows 1, 5, 9 and so on. Adding the
        // worker count first keeps the operand from going negative for rows below the band number.
        // No two bands write the same row, so the shared map needs no lock.
        if ((workers + y - band) % workers) continue;
        SobelInfo* out = a.map + static_cast<size_t>(a.cellsPerRow) * y;
        const uint8_t* p = a.grey + static_cast<size_t>(a.greyRowLength) * y;
        if (a.longKernel) SobelRow<true>(out, p, a.greyRowLength, a.x0, a.x1);
        else SobelRow<false>(out, p, a.greyRowLength, a.x0, a.x1);
    }
}

void* setSobelInfoSubThread(void* p) {
    const auto* a = static_cast<const SobelArg*>(p);
    // A non-zero gate result ends this band before it has written any row, and the code is handed
    // back as its result.
    if (const int rc = passBandGate(&a->head)) return bandResult(rc);
    FillRows(*a, a->head.band, a->head.workers);
    return bandResult(0);
}

bool FillMap(SobelInfo* map, int cellsPerRow, int height, const uint8_t* grey, int greyRowLength, int x0, int y0,
             int x1, int y1, int longKernel) {
    // An empty rectangle counts as success and leaves the map untouched. The test must come before
    // the casts below, where a negative end, as a tiny image can give, would wrap to a large
    // 16-bit value.
    if (x0 > x1 || y0 > y1) return true;
    const int workers = bandWorkerCount();
    if (workers <= 1) {
        setSobelInfoRows(cellsPerRow, y1, y0, map, grey, greyRowLength, x0, x1, longKernel);
        return true;
    }
    SobelArg a{};
    a.map = map;
    a.cellsPerRow = cellsPerRow;
    a.height = height;
    a.grey = grey;
    a.greyRowLength = greyRowLength;
    a.x0 = static_cast<uint16_t>(x0);
    a.y0 = static_cast<uint16_t>(y0);
    a.x1 = static_cast<uint16_t>(x1);
    a.y1 = static_cast<uint16_t>(y1);
    a.longKernel = longKernel;
    return runWorkerBands(&a, sizeof(a), setSobelInfoSubThread, workers) == 0;
}

// Smoothing of the across-derivative along the line (see makeEdgeDirectionMap).
void SmoothHalfGradient(const HrImageInfo* info, int x0, int y0, int x1, int y1, int e, int direction,
                        int16_t* smoothed, int32_t* sums) {
    const int hw = info->halfWidth, hh = info->halfHeight;
    const SobelInfo* g = info->halfSobelInfo;
    // Cells outside the smoothed area must read as zero, since the peak search also looks at
    // neighbours beyond its own rectangle.
    std::memset(smoothed, 0, sizeof(int16_t) * static_cast<size_t>(hw) * hh);
    // The area is widened by e + 1 because the first full mean lies e cells inside its edge. With
    // e = 10 and x0 = 50, c0 is 39 and the means start at column 49, just the neighbour the peak
    // test at column 50 needs. The clamping leaves one cell of margin for the three-cell sums.
    const int r0 = std::max(1, y0 - e - 1), r1 = std::min(hh - 2, y1 + e + 1);
    const int c0 = std::max(1, x0 - e - 1), c1 = std::min(hw - 2, x1 + e + 1);
    if (r0 > r1 || c0 > c1) return;
    const int u = 2 * e + 1;
    const auto d = [&](int x, int y) -> int {
        // Direction 1 follows horizontal lines, whose edges show in gy; any other direction
        // follows vertical lines and takes gx.
        const SobelInfo& s = g[static_cast<size_t>(y) * hw + x];
        return direction == 1 ? s.gy : s.gx;
    };
    if (direction == 1) {
        for (int y = r0; y <= r1; ++y) {
            int16_t* out = smoothed + static_cast<size_t>(y) * hw;
            sums[0] = 0;
            for (int x = c0; x <= c1; ++x) {
                const int s = d(x, y - 1) + d(x, y) + d(x, y + 1);
                out[x] = static_cast<int16_t>(s);
                // Running totals: sums[k] holds the total of the first k columns, so the buffer
                // needs one entry more than the row has columns here.
                sums[x - c0 + 1] = sums[x - c0] + s;
            }
            // The difference of two totals is the sum over x - e to x + e, taken in constant time
            // whatever the window's length. Overwriting out is fine because the means are drawn
            // from sums alone. Columns within e of the ends keep their undivided sum.
            for (int x = c0 + e; x <= c1 - e; ++x)
                out[x] = static_cast<int16_t>((sums[x - c0 + e + 1] - sums[x - c0 - e]) / u);
        }
    } else {
        // Row by row: every column's sum over its window of 2e + 1 rows is
        // carried down (sums holds one a column); the rows within e of the
        // ends keep the plain sum across, as the rows between get the mean.
        const auto across = [&](int x, int y) { return d(x - 1, y) + d(x, y) + d(x + 1, y); };
        for (int y = r0; y <= r1; ++y) {
            int16_t* out = smoothed + static_cast<size_t>(y) * hw;
            for (int x = c0; x <= c1; ++x) out[x] = static_cast<int16_t>(across(x, y));
        }
        // Without this test a rectangle shorter than 2e + 1 rows would make the first window read
        // past r1.
        if (r0 + e <= r1 - e) {
            int32_t* window = sums;
            for (int x = c0; x <= c1; ++x) window[x - c0] = 0;
            for (int y = r0; y <= r0 + 2 * e; ++y)
                for (int x = c0; x <= c1; ++x) window[x - c0] += across(x, y);
            for (int y = r0 + e;; ++y) {
                int16_t* out = smoothed + static_cast<size_t>(y) * hw;
                for (int x = c0; x <= c1; ++x) out[x] = static_cast<int16_t>(window[x - c0] / u);
                if (y + 1 > r1 - e) break;
                // Slides the window one row down: row y + e + 1 enters and row y - e leaves. The
                // break above comes first, so the entering row never exceeds r1.
                for (int x = c0; x <= c1; ++x) window[x - c0] += across(x, y + e + 1) - across(x, y - e);
            }
        }
    }
}

}  // namespace

void calcSobel(int s, const uint8_t* c, int* gx, int* gy, int* magnitude, int longKernel) {
    SobelInfo o;
    // Uses the row routine on a single pixel: with both ends 0, only out[0] is written, and c must
    // point at a pixel with the kernel's margin around it.
    if (longKernel) SobelRow<true>(&o, c, s, 0, 0);
    else SobelRow<false>(&o, c, s, 0, 0);
    *gx = o.gx;
    *gy = o.gy;
    *magnitude = o.magnitude;
}

void setSobelInfoRows(int cellsPerRow, int lastRow, int firstRow, SobelInfo* map, const uint8_t* grey,
                      int greyRowLength, int firstColumn, int lastColumn, int longKernel) {
    SobelArg a{};
    a.map = map;
    a.cellsPerRow = cellsPerRow;
    a.grey = grey;
    a.greyRowLength = greyRowLength;
    a.x0 = static_cast<uint16_t>(firstColumn);
    a.x1 = static_cast<uint16_t>(lastColumn);
    a.y0 = static_cast<uint16_t>(firstRow);
    a.y1 = static_cast<uint16_t>(lastRow);
    a.longKernel = longKernel;
    // Band 0 of one worker matches every row, so the whole range is filled on the calling thread.
    // The row parameters come last before first.
    FillRows(a, 0, 1);
}

int32_t otsuSobelThreshold(int lastRow, int cellsPerRow, const SobelInfo* map, int firstColumn, int firstRow,
                           int lastColumn) {
    int32_t hist[256] = {};
    int64_t n = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        const SobelInfo* row = map + static_cast<size_t>(cellsPerRow) * y;
        for (int x = firstColumn; x <= lastColumn; ++x) {
            // The histogram counts the larger absolute component, not the stored magnitude. A cell
            // with gx = 30 and gy = -40 falls in bin 40, though its magnitude is 55.
            const int v = std::min(255, std::max(std::abs(row[x].gx), std::abs(row[x].gy)));
            ++hist[v];
            ++n;
        }
    }
    if (n == 0) return 0;
    double p[256];
    return otsuIntHistogram(hist, p, 256, n);
}

bool setSobelInfo(HrImageInfo* info) {
    if (!info || !info->grayImage || !info->sobelInfo || !info->halfGray || !info->halfSobelInfo) return false;
    const int w = info->width, h = info->height;
    // The rectangle grows by one pixel on each side, then is held one pixel off the image border
    // for the 3 x 3 kernel. Map cells outside it are not written.
    const int fx0 = std::max(1, info->left - 1), fx1 = std::min(w - 2, info->right + 1);
    const int fy0 = std::max(1, info->top - 1), fy1 = std::min(h - 2, info->bottom + 1);
    if (!FillMap(info->sobelInfo, w, h, info->grayImage, info->grayStride, fx0, fy0, fx1, fy1, 0)) return false;
    // The threshold is read from the map just filled, so it has to follow FillMap.
    info->sobelOtsu = fx0 <= fx1 && fy0 <= fy1 ? otsuSobelThreshold(fy1, w, info->sobelInfo, fx0, fy0, fx1) : 0;
    const int hw = info->halfWidth, hh = info->halfHeight;
    // The half-size limits stay two pixels off the border for the 5 x 5 kernel. A left of 6 gives
    // 6 / 2 - 1 = 2; anything smaller would fall below that and is set to 2.
    const int hx0 = info->left < 6 ? 2 : info->left / 2 - 1, hx1 = std::min(hw - 3, (info->right + 1) / 2 + 1);
    const int hy0 = info->top < 6 ? 2 : info->top / 2 - 1, hy1 = std::min(hh - 3, (info->bottom + 1) / 2 + 1);
    // The grey rows are padded to a multiple of 4 while the gradient map is not: a half width of
    // 101 has grey rows of 104 bytes but map rows of 101 cells.
    if (!FillMap(info->halfSobelInfo, hw, hh, info->halfGray, (hw + 3) / 4 * 4, hx0, hy0, hx1, hy1, 1)) return false;
    info->halfSobelOtsu = static_cast<uint32_t>(
        hx0 <= hx1 && hy0 <= hy1 ? otsuSobelThreshold(hy1, hw, info->halfSobelInfo, hx0, hy0, hx1) : 0);
    return true;
}

// Looks at the cell itself and its eight neighbours without bounds checks, so the cell must not
// lie on the map's border. A magnitude equal to the limit does not count.
bool hasStrongNeighbourEdge(int cellsPerRow, const SobelInfo* cell, int limit) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (cell[dy * cellsPerRow + dx].magnitude > limit) return true;
    return false;
}

void makeEdgeDirectionMap(const HrImageInfo* info, const int32_t rect[4], int lineLength, const uint8_t* mask,
                          int16_t* smoothed, int32_t* sums, uint8_t* peaks, int direction, uint8_t* output) {
    const int hw = info->halfWidth, hh = info->halfHeight, gs = info->grayStride;
    const int ps = (hw + 3) / 4 * 4;
    // From here on coordinates are half-size: the start is rounded down and the end up, so an odd
    // end is still covered.
    const int x0 = rect[0] / 2, y0 = rect[1] / 2, x1 = (rect[2] + 1) / 2, y1 = (rect[3] + 1) / 2;
    // The window reaches half the half-size line length to each side: a lineLength of 40 gives e =
    // 10 and a mean over 21 cells.
    const int e = (lineLength / 2) / 2;
    SmoothHalfGradient(info, x0, y0, x1, y1, e, direction, smoothed, sums);
    std::memset(peaks, 0, static_cast<size_t>(ps) * hh);
    const int r0 = std::max(1, y0), r1 = std::min(hh - 2, y1), c0 = std::max(1, x0), c1 = std::min(hw - 2, x1);
    // The mask is full-size, so it is sampled at the doubled coordinates; any of its three low
    // bits admits the cell.
    const auto masked = [&](int x, int y) { return (mask[static_cast<size_t>(2 * y) * gs + 2 * x] & 7) != 0; };
    const auto sm = [&](int x, int y) -> int { return smoothed[static_cast<size_t>(y) * hw + x]; };
    const auto peak = [&](int x, int y) -> uint8_t& { return peaks[static_cast<size_t>(y) * ps + x]; };
    // Peaks of the smoothed derivative across the line.
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x) {
            if (!masked(x, y)) continue;
            const int v = sm(x, y);
            const int px = direction == 1 ? x : x - 1, py = direction == 1 ? y - 1 : y;
            const int nx = direction == 1 ? x : x + 1, ny = direction == 1 ? y + 1 : y;
            const int prev = sm(px, py), next = sm(nx, ny);
            // A peak must exceed both neighbours strictly and be above 10. As v is a sum of three
            // gradients, three cells of 4 pass with 12 and three of 3 fail with 9. The stronger
            // neighbour is marked too if it is above 10: with 20, 30, 25 the cells of 30 and 25
            // get 15. The value 15 stands for a rising edge, 240 for a falling one.
            if (v > 10 && prev < v && next < v) {
                peak(x, y) = 15;
                if (next >= prev && next > 10) peak(nx, ny) = 15;
                else if (prev > next && prev > 10) peak(px, py) = 15;
            } else if (v < -10 && v < prev && v < next) {
                peak(x, y) = 240;
                if (prev >= next && next < -10) peak(nx, ny) = 240;
                else if (prev < next && prev < -10) peak(px, py) = 240;
            }
        }
    // Extension along the line, forwards and backwards.
    const SobelInfo* g = info->halfSobelInfo;
    // Gives an unmarked cell its neighbour's mark when both smoothed values have the same sign and
    // the cell's own half-size magnitude is above 5. No minimum applies to the smoothed value, so
    // a line goes on through parts too weak to be peaks.
    const auto extendStep = [&](int x, int y, int bx, int by) {
        if (!masked(x, y) || peak(x, y)) return;
        if (!masked(bx, by) || !peak(bx, by)) return;
        const int v = sm(x, y), b = sm(bx, by);
        if (g[static_cast<size_t>(y) * hw + x].magnitude <= 5) return;
        if (v > 0 && b > 0) peak(x, y) = 15;
        else if (v < 0 && b < 0) peak(x, y) = 240;
    };
    if (r0 <= r1 && c0 <= c1) {
        if (direction == 1) {
            for (int y = r0; y <= r1; ++y) {
                // The marks are changed in place, so each step sees the one before it and a single
                // sweep can carry a mark along a whole run. The second sweep does the same the
                // other way.
                for (int x = c0 + 1; x <= c1; ++x) extendStep(x, y, x - 1, y);
                for (int x = c1 - 1; x >= c0; --x) extendStep(x, y, x + 1, y);
            }
        } else {
            // Each column is extended on its own (a step reads and writes
            // its column alone), so the columns go along together row by row.
            for (int y = r0 + 1; y <= r1; ++y)
                for (int x = c0; x <= c1; ++x) extendStep(x, y, x, y - 1);
            for (int y = r1 - 1; y >= r0; --y)
                for (int x = c0; x <= c1; ++x) extendStep(x, y, x, y + 1);
        }
    }
    // Enlargement to the full page (the sizes read once: the output may alias the record).
    const int width = info->width, height = info->height;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = peaks + static_cast<size_t>(y / 2) * ps;
        uint8_t* out = output + static_cast<size_t>(y) * gs;
        // Each half-size cell fills a 2 x 2 block. For a height of 101 the last row reads peak row
        // 50, so the half-size map must round its dimensions up.
        for (int x = 0; x < width; ++x) out[x] = src[x / 2];
    }
}
