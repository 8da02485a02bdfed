// Measuring a side against the carrier sheet's print: where the sheet
// starts, its skew, the black line below the band and the side of the mark.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLabel.h"
#include "imaging/bitmap/CABitmapSkew.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/SideAnalysis.h"
#include "imaging/carrierip/UniteImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kSheetMeasurePerMm = 0.03937007874015748;
constexpr double kToDegrees = 180 * 0.3183098861837907;

// Truncates rather than rounds: 5 mm at 300 dpi is 59.06, so 59 pixels. Sums of separately
// converted lengths can therefore differ by a pixel from the converted sum.
int32_t Mm(double mm, int32_t dpi) { return static_cast<int32_t>(mm * (dpi * kSheetMeasurePerMm)); }

inline const uint8_t* SheetMeasureRow(const CABitmap& b, int32_t y) { return b.bits + static_cast<ptrdiff_t>(y) * b.stride; }
// One-bit rows hold the leftmost pixel in the highest bit, and a set bit is ink.
inline bool Ink(const CABitmap& b, int32_t x, int32_t y) { return SheetMeasureRow(b, y)[x >> 3] & (0x80u >> (x & 7)); }

ABRect R(int32_t l, int32_t t, int32_t r, int32_t b) {
    ABRect x;
    x.Set(l, t, r, b);
    return x;
}

}  // namespace

// Counts whole bytes, so the unused bits after the last pixel of a row must be zero or they count
// as ink.
std::vector<int32_t> RowCounts(const CABitmap& b) {
    std::vector<int32_t> counts(static_cast<size_t>(b.height));
    const int32_t bytes = (b.width + 7) / 8;
    for (int32_t y = 0; y < b.height; ++y) {
        const uint8_t* row = SheetMeasureRow(b, y);
        int32_t n = 0;
        for (int32_t k = 0; k < bytes; ++k) n += __builtin_popcount(row[k]);
        counts[static_cast<size_t>(y)] = n;
    }
    return counts;
}

namespace {

// Ink pixels of a rectangle: >= 0, or -1002 when the crop fails.
int32_t CountInk(const CABitmap& b, const ABRect& rect) {
    CABitmap part;
    if (part.Crop(b, rect) != 0) return kCsNoMemory;
    int32_t n = 0;
    for (int32_t c : RowCounts(part)) n += c;
    return n;
}

// Whether pixels x - 1 and x + 1 differ by more than 32 in every byte (all)
// or in any byte (!all).
inline bool Step(const uint8_t* row, int32_t x, int32_t bytes, bool all) {
    // Reads one pixel on either side of x, so x must stay within 1 and width - 2. Comparing across
    // the gap also catches an edge that is blurred over one pixel.
    const uint8_t* a = row + (x - 1) * bytes;
    const uint8_t* b = row + (x + 1) * bytes;
    bool every = true, some = false;
    for (int32_t k = 0; k < bytes; ++k) {
        const bool d = std::abs(a[k] - b[k]) > 32;
        every = every && d;
        some = some || d;
    }
    return all ? every : some;
}

// The first row of 0..rows - 1 with a colour step, or -1.
int32_t FirstStepRow(const uint8_t* bits, int32_t width, int32_t rows, int32_t stride, int32_t bytes, bool all) {
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
        for (int32_t x = 1; x <= width - 2; ++x)
            if (Step(row, x, bytes, all)) return y;
    }
    return -1;
}

}  // namespace

// Handed out by reference so that callers can set it. From 1 the measured results are logged; from
// 2 the intermediate bitmaps are dumped too.
int32_t& AnalysisLogMode() {
    static int32_t level = 0;
    return level;
}

int32_t calcCarrierSheetOffset(int32_t* row, const CABitmap& side) {
    *row = 0;
    const int32_t n = Mm(5, side.xDpi);
    // A side that is too short or of another depth is not an error: the offset stays 0 and the
    // call still succeeds.
    if (side.height < n || (side.bitsPerPixel != 24 && side.bitsPerPixel != 8)) return 0;
    // All channels must step together here, so a change in just one colour channel does not count
    // as the start of the sheet.
    const int32_t found = FirstStepRow(side.bits, side.width, n, side.stride, side.bitsPerPixel / 8, true);
    if (found > 0) *row = found;
    if (AnalysisLogMode() >= 1) logFormat("[RESULT]carrierSheet Offset (dot) :%d", *row);
    return 0;
}

void binarizeColorStrip(const uint8_t* source, int32_t width, int32_t rows, int32_t sourceStride, int32_t threshold,
                        uint8_t* destination, int32_t destinationStride) {
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* s = source + static_cast<ptrdiff_t>(y) * sourceStride;
        uint8_t* d = destination + static_cast<ptrdiff_t>(y) * destinationStride;
        // Clearing the full stride also zeroes the padding bits that RowCounts would otherwise
        // count, and lets the loop below only set ink.
        std::fill(d, d + destinationStride, 0);
        // The weights add up to 256, so the shift brings the sum back to 0-255. A pixel of 64, 64,
        // 64 gives 64 and is still ink at threshold 64.
        for (int32_t x = 0; x < width; ++x, s += 3)
            if (((77 * s[0] + 150 * s[1] + 29 * s[2]) >> 8) <= threshold) d[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
    }
}

// Follows the lower edge of the widest component across the strip. Returns 0 with the skew stored,
// kCsNoMemory, or 1 when the edge is unusable; on 1 the record is untouched and
// measureCarrierSheet falls back to EstimateSkew.
int32_t calcCarrierSheetSkew(controlInf* record, const CABitmap& strip) {
    const int32_t w = strip.width, h = strip.height;
    LabelResult labels{};
    if (LabelBoxesAll(strip, &labels) != 0) return kCsNoMemory;
    int32_t widest = 0, widestWidth = -1;
    for (int32_t k = 1; k <= labels.count; ++k) {
        const int32_t width = labels.components[k].right - labels.components[k].left + 1;
        if (width > widestWidth) {
            widest = k;
            widestWidth = width;
        }
    }
    CABitmap band;
    // Works on a copy, because the other components are erased from it while the caller's strip
    // must stay as it is.
    if (band.Crop(strip, R(0, 0, w - 1, h - 1)) != 0) {
        FreeLabelResult(&labels);
        return kCsNoMemory;
    }
    for (int32_t k = 1; k <= labels.count; ++k) {
        if (k == widest) continue;
        const ComponentBox& c = labels.components[k];
        // Erases the whole bounding box, so parts of the widest component that lie inside
        // another's box go too.
        band.FillRect(R(c.left, c.top, c.right, c.bottom), 0);
    }
    FreeLabelResult(&labels);

    std::vector<int32_t> columns(static_cast<size_t>(w), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (Ink(band, x, y)) ++columns[static_cast<size_t>(x)];
    int32_t c = 0, e = w - 1;
    {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < w; ++x)
            if (columns[static_cast<size_t>(x)] > 0) {
                if (first < 0) first = x;
                last = x;
            }
        if (first >= 0) c = first, e = last;
    }
    // A band that touches the strip's top row: keep the longer free end.
    int32_t touching = 0;
    for (int32_t x = c; x <= e; ++x) {
        if (!Ink(band, x, 0)) continue;
        // More than about 0.02 inch of contact counts as touching: at 300 dpi the sixth ink pixel
        // in row 0 triggers the cut.
        if (++touching > strip.xDpi * 0.02 - 1) {
            int32_t l = c, r = e;
            while (l < e && !Ink(band, l, 0)) ++l;
            while (r > c && !Ink(band, r, 0)) --r;
            // ls and rs are the lengths free of contact at the left and right ends. With ls = 100
            // and rs = 400 only the part from r on is kept; equal ends leave the band whole.
            const int32_t ls = l - c, rs = e - r;
            if (rs > ls) c = r;
            else if (rs < ls) e = l;
            break;
        }
    }
    if (e - c < 10) return 1;
    // Rounds up so that at most ten columns are sampled: a span of 1005 gives step 101 and the
    // columns c to c + 909.
    const int32_t step = (e - c + 9) / 10;
    std::vector<int32_t> xs, ys;
    for (int32_t x = c; x < e; x += step)
        for (int32_t j = 0; j < h; ++j)
            if (Ink(band, x, j) && (j == h - 1 || Ink(band, x, j + 1))) {
                xs.push_back(x);
                ys.push_back(j);
                break;
            }
    const int32_t n = static_cast<int32_t>(xs.size());
    if (n < 2 || n > 11) return 1;
    std::vector<double> slopes(static_cast<size_t>(n - 1));
    for (int32_t k = 0; k + 1 < n; ++k)
        slopes[static_cast<size_t>(k)] = std::atan2(ys[k + 1] - ys[k], xs[k + 1] - xs[k]) * kToDegrees;
    const int32_t admitted =
        readIniInt("TZ4UNITE_CALC_CS_SKEW", "ADMIT_ERROR_PIXCEL", strip.yDpi < 300 ? 5 : 3, nullptr);
    // Rejects a zigzag: two neighbouring slopes of opposite sign whose second step is taller than
    // admitted. Rows 10, 14, 8 fail with a limit of 3, since the edge goes down and then up by 6.
    for (int32_t k = 0; k + 2 < n; ++k)
        if (slopes[k] * slopes[k + 1] < 0 && std::abs(ys[k + 1] - ys[k + 2]) > admitted) return 1;
    // Measured from the first to the last but one sample. Rows grow downwards, so a positive angle
    // means the band falls to the right: 14 rows over 800 columns is about 1.0 degree.
    record->carrierSheetSkew = std::atan2(ys[n - 2] - ys[0], xs[n - 2] - xs[0]) * kToDegrees;
    return 0;
}

int32_t calcInsideYCoorBlackHLine(controlInf* record, BitmapHolder image, int32_t x0, int32_t y0, int32_t x1,
                                  int32_t y1) {
    const CABitmap& b = *image.bitmap;
    if (b.bitsPerPixel != 1) return kCsBadParameter;
    // A row belongs to the line only with this much ink, 1794 pixels at 300 dpi, which keeps text
    // and short marks out.
    const int32_t t = Mm(151.9, b.xDpi);
    CABitmap part;
    if (part.Crop(b, R(x0, y0, x1, y1)) != 0) return kCsNoMemory;
    const std::vector<int32_t> counts = RowCounts(part);
    const int32_t n = static_cast<int32_t>(counts.size());
    bool line = false;
    int32_t best = 0, bestRow = 0;
    if (y0 < b.height / 2) {
        for (int32_t i = 1; i < n; ++i) {
            if (counts[i] < t) continue;
            line = true;
            // The sharpest rise over the row above marks the line's upper edge, even if later rows
            // of the line are darker.
            if (counts[i] - counts[i - 1] > best) best = counts[i] - counts[i - 1], bestRow = i;
        }
        if (!line) return kCsBadInput;
        // The crop starts at y0, so it is added back. The base point lies 4 mm below the line's
        // upper edge, a distance calcMarkXPosition takes off again.
        record->basePoint.y = y0 + bestRow + Mm(4, b.yDpi);
        if (AnalysisLogMode() >= 1) logFormat("[RESULT]calcInsideYCoorBlackHLine Y dot: %d", record->basePoint.y);
    } else {
        // Mirror of the search above: going upwards and comparing with the row below finds the
        // line's lower edge.
        for (int32_t i = n - 2; i >= 0; --i) {
            if (counts[i] < t) continue;
            line = true;
            if (counts[i] - counts[i + 1] > best) best = counts[i] - counts[i + 1], bestRow = i;
        }
        if (!line) return kCsBadInput;
        record->paperHeightMaxCoor = y0 + bestRow - Mm(0.3, b.yDpi);
    }
    return 0;
}

// Call it after calcInsideYCoorBlackHLine on the same bitmap, as it reads basePoint.y. It first
// picks the side with more ink above the line, then looks there for a mark of steady width over
// consecutive rows. basePoint.x and basePointPos are written only on success.
int32_t calcMarkXPosition(controlInf* record, BitmapHolder image) {
    const CABitmap& b = *image.bitmap;
    if (b.bitsPerPixel != 1) return kCsBadParameter;
    const int32_t w = b.width, hgt = b.height, by = record->basePoint.y;
    const int32_t xd = b.xDpi, yd = b.yDpi;
    // The window covers the 3 mm directly above the line, since basePoint.y lies 4 mm below its
    // upper edge. With by = 300 at 300 dpi it runs from row 218 to 253.
    const int32_t top = by - Mm(3, yd) - Mm(4, yd), bottom = by - Mm(4, yd);
    const int32_t left = CountInk(b, R(0, top, Mm(35, xd) + Mm(5, xd), bottom));
    const int32_t right = CountInk(b, R(w - Mm(35, xd) - Mm(5, xd) - 1, top, w - 1, bottom));
    if (left < 0 || right < 0) return kCsNoMemory;
    // Equal ink, including none on either side, gives no way to choose.
    if (left == right) return kCsMarkInconsistent;
    const bool atLeft = left > right;
    const int32_t s = Mm(3.5, yd);
    // Limits the scan to the rows the bitmap has, so the y loop stays inside starts.
    const int32_t n = std::min(Mm(26, yd), hgt - s);
    if (n < 2) return kCsMarkInconsistent;
    const int32_t minRun = Mm(3, xd), maxRun = Mm(7, xd), enough = Mm(6, yd);
    std::vector<int32_t> starts(static_cast<size_t>(hgt), 0);
    int32_t count = 0;
    for (int32_t y = s; y <= s + n - 2; ++y) {
        int32_t found = -1;
        if (atLeft) {
            const int32_t end = Mm(35, xd) - 1;
            for (int32_t x = 0; x < end && found < 0;) {
                if (!Ink(b, x, y)) {
                    ++x;
                    continue;
                }
                int32_t z = x;
                while (z < end && Ink(b, z, y)) ++z;
                // The run may go on beyond the span, so its width is unknown and the row counts as
                // having no mark.
                if (z >= end) break;  // the run reaches the end of the span
                // z is already one past the run, so the test sees the length plus one: at 300 dpi
                // runs of 35 to 80 pixels pass. Others are skipped and the scan goes on behind
                // them.
                if (z - x + 1 > minRun && z - x + 1 < maxRun) found = x;
                x = z;
            }
        } else {
            const int32_t end = w - Mm(35, xd) - 1;
            // Scans inwards from 1 mm inside the right edge, so found is the right end of the run,
            // the mark's outer edge as on the left side.
            for (int32_t x = w - Mm(1, xd) - 1; x > end && found < 0;) {
                if (x >= w || !Ink(b, x, y)) {
                    --x;
                    continue;
                }
                int32_t z = x;
                while (z > end && Ink(b, z, y)) --z;
                if (z <= end) break;
                if (x - z + 1 > minRun && x - z + 1 < maxRun) found = x;
                x = z;
            }
        }
        // One row without a mark restarts the count; the rows must follow each other without a
        // gap.
        if (found < 0) {
            count = 0;
            continue;
        }
        starts[static_cast<size_t>(y)] = found;
        if (++count > enough) {
            int64_t sum = 0;
            // The range holds count + 1 rows, but the extra one lies before the streak, where
            // starts is still 0. The sum divided by count is thus the true mean of the streak.
            for (int32_t r = std::max(0, y - count); r <= y; ++r) sum += starts[static_cast<size_t>(r)];
            const int32_t m = static_cast<int32_t>(sum / count);
            if (atLeft) {
                // Moves one pixel inwards from the mean outer edge and keeps the result inside the
                // bitmap; the right side does the same in the other direction.
                record->basePoint.x = std::max(0, m + 1);
                record->basePointPos = 1;
            } else {
                record->basePoint.x = std::min(w - 1, m - 1);
                record->basePointPos = 2;
            }
            return 0;
        }
    }
    return kCsMarkInconsistent;
}

int32_t calcContentStartRow(int32_t* row, const UniteImage& side, double distanceMm) {
    *row = 0;
    const int32_t a = Mm(distanceMm, side.xDpi), b = Mm(distanceMm + 5, side.xDpi);
    if (side.bitsPerPixel != 24 || side.height < b) return 0;
    // Here a step in one channel is enough, and "none found" (-1) becomes 0. For 10 mm at 300 dpi
    // a is 118, so a step at row 140 gives 22, and one at row 118 or above gives 0.
    const int32_t f = std::max(0, FirstStepRow(side.bits, side.width, b, side.stride, 3, false));
    *row = f > a ? f - a : 0;
    return 0;
}

// Works on a binarized strip from the top of the side: measures the skew, turns the strip
// straight, then finds the line and, for a unite side, the mark. The base point therefore refers
// to the deskewed strip, not to the scan. Failures of the steps are passed on to the caller.
int32_t measureCarrierSheet(controlInf* record, BitmapHolder side, bool unite) {
    const CABitmap& image = *side.bitmap;
    const bool face = side.side != 2;
    const int32_t log = AnalysisLogMode();
    int32_t offset = 0;
    calcCarrierSheetOffset(&offset, image);
    // The cast works on a negative number, so this adds nearly 19.5 mm to the offset: 229 rows at
    // 300 dpi.
    const int32_t hs = offset - static_cast<int32_t>(1.0 - 19.5 * image.yDpi / 25.4);
    SideImage strip(side.side);
    if ((*strip).Create(image.width, hs, 1, (image.width + 31) / 32 * 4) != 0) return kCsNoMemory;
    (*strip).xDpi = image.xDpi;
    (*strip).yDpi = image.yDpi;
    const int32_t threshold = readEngineInt("COMMON", "BWThreshold", 64);
    if (image.bitsPerPixel == 24)
        binarizeColorStrip(image.bits, image.width, std::min(hs, image.height), image.stride, threshold, (*strip).bits,
                           (*strip).stride);

    const double xk = image.xDpi / 25.4, yk = image.yDpi / 25.4;
    const int32_t ix0 = static_cast<int32_t>(15 * xk - 1), iy0 = static_cast<int32_t>(14 * yk - 1);
    CABitmap inner;
    // Leaves out about 15 mm at the left and right and 14 mm at the top, so that only the inner
    // part of the strip takes part in the skew measurement.
    if (inner.Crop(*strip, R(ix0, iy0, image.width - ix0, hs)) != 0) return kCsNoMemory;
    inner.xDpi = image.xDpi;
    inner.yDpi = image.yDpi;
    if (log >= 2)
        dumpBitmap(inner, unite ? (face ? "C:\\Windows\\TEMP\\tz4unite_calcPICI_UNITE_FACE.bmp"
                                        : "C:\\Windows\\TEMP\\tz4unite_calcPICI_UNITE_BACK.bmp")
                                : (face ? "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_Skew_Face.bmp"
                                        : "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_Skew_Back.bmp"));
    const int32_t skew = calcCarrierSheetSkew(record, inner);
    if (skew == kCsNoMemory) return kCsNoMemory;
    if (skew == 1 &&
        EstimateSkew(inner, inner.xDpi, &record->carrierSheetSkew, 0, Engine().settingsPath.c_str(), 10) != 0)
        return kCsNoMemory;
    inner.Release();
    if (log >= 1) logFormat("[RESULT]carrierSheetSkew :%lf", record->carrierSheetSkew);
    // An angle beyond 5.3 degrees is treated as a wrong measurement: 6.1 becomes 0 and the strip
    // is then not turned. This must come before the rotation and before theta, which both use the
    // stored value.
    if (record->carrierSheetSkew < -5.3 || record->carrierSheetSkew > 5.3) record->carrierSheetSkew = 0;

    SideImage deskewed(side.side);
    if ((*deskewed).Rotate(*strip, -record->carrierSheetSkew) != 0) return kCsNoMemory;
    (*deskewed).xDpi = image.xDpi;
    (*deskewed).yDpi = image.yDpi;
    if (log >= 2)
        dumpBitmap(*deskewed, unite ? (face ? "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_SimplemonoDeskew_FACE.bmp"
                                            : "C:\\WINDOWS\\TEMP\\calcPICI_UNITE_SimplemonoDeskew_BACK.bmp")
                                    : (face ? "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_SimplemonoDeskew_FACE.bmp"
                                            : "C:\\WINDOWS\\TEMP\\tz4unite_calcPICIForSimplex_SimplemonoDeskew_BACK.bmp"));
    (*strip).Release();

    const int32_t w2 = (*deskewed).width, h2 = (*deskewed).height;
    const double yk2 = (*deskewed).yDpi / 25.4;
    const double theta = record->carrierSheetSkew * 0.005555555555555556 * 3.141592653589793;
    const int32_t a = offset - static_cast<int32_t>(1 - 14 * yk2);
    // Keeps the start in the upper half, so that the line search sets basePoint.y. At 300 dpi with
    // offset 0 and h2 = 229, a is 164 and y0 becomes 113.
    const int32_t y0 = a <= h2 / 2 ? a : h2 / 2 - 1;
    const int32_t b = offset - static_cast<int32_t>(1 - 20 * yk2);
    // Turns the lower limit b about the strip's centre and adds the sideways share as a positive
    // amount, so skew in either direction extends the search. Without skew y1 is b; at 1 degree
    // and w2 = 2550 the sine term adds about 22 rows.
    const int32_t y1 =
        static_cast<int32_t>(std::fabs(std::sin(theta) * (-(w2 / 2))) + std::cos(theta) * (b - h2 / 2) + h2 / 2);
    if (int32_t rc = calcInsideYCoorBlackHLine(record, deskewed.h, 0, y0, w2 - 1, y1)) return rc;
    if (log >= 1) logFormat("[RESULT]CS Mark Y position :%d", record->basePoint.y);
    // A simplex run stops at the line and leaves basePoint.x and basePointPos as they were.
    if (unite) {
        if (int32_t rc = calcMarkXPosition(record, deskewed.h)) return rc;
        if (log >= 1) logFormat("[RESULT]CS Mark X position :%d", record->basePoint.x);
    }
    return 0;
}
