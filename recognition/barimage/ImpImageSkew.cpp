// Skew of 1-bit pages: a vote over the borders of black shapes for the slope
// of text lines, and deskew by resampling (grey, colour) or two shear passes
// (1-bit).
#include "recognition/barimage/ImpImage.h"

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/Runlen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Estimates the tilt of a 1-bit page and turns images by a given angle. getSkew lets the
// horizontal borders of black shapes vote for lines, band by band, and the first band with a clear
// result decides. It reports degrees, while deskew expects radians, so a caller has to convert
// between them. In deskew, deeper images are resampled around their centre, and 1-bit images are
// sheared sideways into a second image and then vertically back into the first.
constexpr const char* kUnitSkew = "imp_image_getskew";
constexpr const char* kUnitDeskew = "imp_image_deskew";
constexpr LONG kLineSkewNoMemory = 88;
constexpr LONG kLineSkewNoPixels = 95;
constexpr LONG kLineSkewRect = 99;
constexpr LONG kLineDeskewAngle = 57;
constexpr LONG kLineDeskewKpara = 181;

constexpr int kBins = 513;
// Index 37 stands for no tilt and each step is 0.2 degrees, so the range is -7.4 to 7.4 degrees.
constexpr int kAngles = 75;
constexpr int kBand = 172;
constexpr int kBlock = 1024;
constexpr int kMinRun = 7;
constexpr int kTop = 12;

struct Entry {
    unsigned count;
    int angle;
};

// Weighted mean and spread of the angle indices of the entries.
void Statistics(const Entry* e, double& mean, double& spread) {
    double sum = 0;
    double weighted = 0;
    for (int i = 0; i < kTop; ++i) {
        sum += e[i].count;
        weighted += static_cast<double>(e[i].count) * e[i].angle;
    }
    // A total of 1 or less would make the divisor below zero or negative. The huge spread keeps
    // such a set from counting as a tight cluster.
    if (sum <= 1) {
        mean = 0;
        spread = 2147483647.0;
        return;
    }
    mean = weighted / sum;
    double var = 0;
    // Counts act as weights: 3 votes at index 40 and 1 at 44 give mean 41, a squared sum of 12 and
    // a spread of 2.
    for (int i = 0; i < kTop; ++i) var += e[i].count * (e[i].angle - mean) * (e[i].angle - mean);
    spread = std::sqrt(var / (sum - 1));
}

void SetBits(uint8_t* row, int from, int to) {  // inclusive, from <= to
    for (int x = from; x <= to; ++x) row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
}

inline bool BitAt(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void ImpImageSkewSetBit(uint8_t* row, int x) { row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

}  // namespace

// Returns 1 with the angle in degrees, or 0 when no band gives a clear answer; *skew then keeps
// the 0 set at the start. The pointer may be null if only the return value matters.
int CImpImage::getSkew(double* skew, const RECT* rect) const {
    if (skew != nullptr) *skew = 0.0;
    std::vector<uint16_t> votes;
    std::vector<uint8_t> edge;
    CRunlen32 runs;
    float sine[kAngles];
    float cosine[kAngles];
    for (int a = 0; a < kAngles; ++a) {
        const double theta = (a - 37) * 0.2 * 3.14159265358979323846 / 180.0;
        sine[a] = static_cast<float>(std::sin(theta));
        cosine[a] = static_cast<float>(std::cos(theta));
    }
    if (folder == nullptr || data == nullptr) ImpRaise(IMP_E_PARAM, kLineSkewNoPixels, kUnitSkew);
    RECT r;
    const LONG status = checkRect(this, rect, &r);
    if (status != 0) ImpRaise(static_cast<DWORD>(status), kLineSkewRect, kUnitSkew);
    // Only when the rectangle covers the whole page are 32 pixels trimmed from each side, and only
    // along a dimension of at least 256. A smaller rectangle is used as given.
    if (r.left == 0 && r.top == 0 && r.right == xsize - 1 && r.bottom == ysize - 1) {
        if (xsize >= 256) {
            r.left = 32;
            r.right -= 32;
        }
        if (ysize >= 256) {
            r.top = 32;
            r.bottom -= 32;
        }
    }
    // Rows are handled in whole bytes, so the area widens to byte borders: a left edge of 12
    // starts at pixel 8. Run positions count from there.
    const int firstByte = r.left / 8;
    const int lastByte = r.right / 8;
    const int bytes = lastByte - firstByte + 1;
    try {
        votes.resize(static_cast<size_t>(kBins) * kAngles);
        // Whole 32-bit words: the run builder reads the row word by word.
        edge.resize(static_cast<size_t>((bytes + 3) / 4 * 4), 0);
    } catch (const std::bad_alloc&) {
        ImpRaise(IMP_E_NOMEMORY, kLineSkewNoMemory, kUnitSkew);
    }
    for (LONG bandTop = r.top; bandTop <= r.bottom; bandTop += kBand) {
        std::fill(votes.begin(), votes.end(), 0);
        int binMax = -1;
        int binMin = kBins;
        unsigned peak = 0;
        const int rows = std::min<int>(kBand, r.bottom - bandTop + 1);
        for (int y = 0; y < rows; ++y) {
            const LONG row = bandTop + y;
            const uint8_t* cur = lp(row) + firstByte;
            const uint8_t* up = row > 0 ? lp(row - 1) + firstByte : nullptr;
            const uint8_t* down = row < ysize - 1 ? lp(row + 1) + firstByte : nullptr;
            for (int i = 0; i < bytes; ++i) {
                // Rows outside the page count as black, so a shape touching the top or bottom of
                // the page gets no border there. Neighbours are taken from the page and not from
                // the band, which keeps band limits from creating false borders.
                const uint8_t above = up ? up[i] : 0xFF;
                const uint8_t below = down ? down[i] : 0xFF;
                // Keeps black pixels that have white directly above or below, the tops and bottoms
                // of shapes.
                edge[i] = static_cast<uint8_t>(cur[i] & ~(above & below));
            }
            runs.OneLine(edge.data(), 0, bytes * 8 - 1, y, 0);
            for (LONG k = 0; k < runs.nrun; ++k) {
                int x0 = runs.run[k].xs;
                const int x1 = runs.run[k].xe;
                while (x0 <= x1) {
                    // Runs are cut at multiples of 1024, and x restarts in each block so that all
                    // blocks vote in the same range of bins. A run from 1000 to 1100 becomes 1000
                    // to 1023 and 1024 to 1100. Pieces under 7 pixels cast no votes, even when
                    // they were cut from a longer run.
                    const int blockEnd = std::min(x1, (x0 / kBlock + 1) * kBlock - 1);
                    if (blockEnd - x0 + 1 >= kMinRun) {
                        for (int x = x0; x <= blockEnd; ++x) {
                            const float lx = static_cast<float>(x % kBlock);
                            for (int a = 0; a < kAngles; ++a) {
                                // Points on a line tilted by angle a share the same x * sin - y *
                                // cos, so they gather in one bin. Halving makes a bin two pixels
                                // wide, 256 shifts negative distances into range and 0.5 rounds.
                                // Without tilt, rows 10 and 11 both fall into bin 251.
                                const int d = static_cast<int>((lx * sine[a] - y * cosine[a]) * 0.5f + 256.0f + 0.5f);
                                if (d < 0 || d >= kBins) continue;
                                uint16_t& v = votes[static_cast<size_t>(d) * kAngles + a];
                                ++v;
                                binMin = std::min(binMin, d);
                                binMax = std::max(binMax, d);
                                peak = std::max<unsigned>(peak, v);
                            }
                        }
                    }
                    x0 = blockEnd + 1;
                }
            }
        }
        Entry top[kTop] = {};
        // Only bins that received votes are searched. If there were none, binMin is above binMax,
        // the list stays empty and the band is rejected below.
        for (int d = binMin; d <= binMax; ++d)
            for (int a = 0; a < kAngles; ++a) {
                const unsigned c = votes[static_cast<size_t>(d) * kAngles + a];
                if (c <= top[kTop - 1].count) continue;
                // Insertion into a list kept in descending order of count; on a tie the entry
                // found earlier stays ahead.
                int k = kTop - 1;
                while (k > 0 && top[k - 1].count < c) {
                    top[k] = top[k - 1];
                    --k;
                }
                top[k] = {c, a};
            }
        // Entries with less than 40 percent of the best count are dropped so that they cannot pull
        // the mean away.
        const unsigned floor = static_cast<unsigned>(0.4 * top[0].count);
        for (int i = 1; i < kTop; ++i)
            if (top[i].count < floor) top[i] = {0, 0};
        double mean;
        double spread;
        Statistics(top, mean, spread);
        // A band counts if its best angles lie close together and the peak reaches 100, or if the
        // peak reaches 400 whatever the spread. Otherwise the next band is tried.
        if (!((spread <= 1.5 && peak >= 100) || peak >= 400)) continue;
        // Removes the entry farthest from the mean until the rest agree. Each round empties one
        // entry, so the loop ends; if none lies away from the mean, no angle is reported.
        while (spread > 1.5) {
            int far = -1;
            double farthest = 0;
            for (int i = 0; i < kTop; ++i)
                if (top[i].count != 0 && std::fabs(top[i].angle - mean) > farthest) {
                    farthest = std::fabs(top[i].angle - mean);
                    far = i;
                }
            if (far < 0) return 0;
            top[far].count = 0;
            Statistics(top, mean, spread);
        }
        // The mean may fall between two indices, which gives finer steps than 0.2 degrees: 39.5
        // means 0.5 degrees.
        if (skew != nullptr) *skew = (mean - 37) * 0.2;
        return 1;
    }
    return 0;
}

void CImpImage::clear_last(int set) {
    // With a full last word the mask below would cover 32 real pixels, so this return is
    // essential.
    if (xsize % 32 == 0) return;
    const int word = (xsize - 1) / 32;
    // Marks the bits of the last word behind the final pixel. For 40 pixels the mask is
    // 0x00FFFFFF, which leaves the first byte alone and covers the other three.
    const uint32_t spare = ~0u >> (xsize % 32);
    for (LONG y = 0; y < ysize; ++y) {
        uint8_t* p = lp(y) + 4 * word;
        for (int k = 0; k < 4; ++k) {
            const uint8_t m = static_cast<uint8_t>(spare >> (24 - 8 * k));
            p[k] = set ? static_cast<uint8_t>(p[k] | m) : static_cast<uint8_t>(p[k] & ~m);
        }
    }
}

CImpImage& CImpImage::deskew(double angle, double kpara, int fill) {
    // Grey and colour images are resampled in this branch, where kpara and fill play no part.
    if (bitcnt != 1) {
        if (std::fabs(angle) > 3.14159265358979323846 / 2) ImpRaise(IMP_E_PARAM, kLineDeskewAngle, kUnitDeskew);
        if (folder == nullptr || data == nullptr) ImpRaise(IMP_E_PARAM, kLineDeskewAngle, kUnitDeskew);
        const int32_t s = static_cast<int32_t>(std::sin(angle) * 65536);
        const int32_t c = static_cast<int32_t>(std::cos(angle) * 65536);
        const int32_t cx = xsize / 2;
        const int32_t cy = ysize / 2;
        const int px = bitcnt / 8;
        CImpImage result;
        result.Create(xsize, ysize, xdpi, ydpi, bitcnt);
        // 16.16 positions in 32-bit arithmetic that wraps as the hardware does.
        const uint32_t uc = static_cast<uint32_t>(c);
        const uint32_t us = static_cast<uint32_t>(s);
        // Starting positions chosen so that the centre maps onto itself: after cy row steps and cx
        // column steps the sums are exactly cx and cy in 16.16 form.
        uint32_t rowX = (65536u - uc) * static_cast<uint32_t>(cx) + us * static_cast<uint32_t>(cy);
        uint32_t rowY = (65536u - uc) * static_cast<uint32_t>(cy) - us * static_cast<uint32_t>(cx);
        for (LONG i = 0; i < ysize; ++i) {
            uint32_t ux = rowX;
            uint32_t uy = rowY;
            uint8_t* out = result.lp(i);
            for (LONG j = 0; j < xsize; ++j, ux += uc, uy += us) {
                const int32_t X = static_cast<int32_t>(ux);
                const int32_t Y = static_cast<int32_t>(uy);
                const int32_t ix = X / 65536;
                const int32_t iy = Y / 65536;
                // Pixels whose source lies outside the image are skipped and keep what Create put
                // there.
                if (ix < 0 || iy < 0 || ix >= xsize || iy >= ysize) continue;
                const int fx = X & 0xFFFF;
                const int fy = Y & 0xFFFF;
                // Splits each fraction into thirds: the near sample, the mean of both, or the far
                // sample. A position half way across and a tenth down gives cxs = 1 and cys = 0,
                // so case 1 averages the two upper pixels.
                const int cxs = fx < 0x5555 ? 0 : (fx <= 0xAAAA ? 1 : 2);
                const int cys = fy < 0x5555 ? 0 : (fy <= 0xAAAA ? 1 : 2);
                const uint8_t* p00 = lp(iy) + ix * px;
                // At the last column or row the missing neighbour is replaced by the existing
                // pixel, which avoids reading past the image.
                const uint8_t* p10 = ix < xsize - 1 ? p00 + px : p00;
                const uint8_t* p01 = iy < ysize - 1 ? lp(iy + 1) + ix * px : p00;
                const uint8_t* p11 = ix < xsize - 1 ? p01 + px : p01;
                for (int b = 0; b < px; ++b) {
                    auto avg = [](int a, int bb) { return (a + bb + 1) >> 1; };
                    int v;
                    switch (cys * 3 + cxs) {
                    case 0: v = p00[b]; break;
                    case 1: v = avg(p00[b], p10[b]); break;
                    case 2: v = p10[b]; break;
                    case 3: v = avg(p00[b], p01[b]); break;
                    case 4: v = (p00[b] + p10[b] + p01[b] + p11[b] + 2) >> 2; break;
                    case 5: v = avg(p10[b], p11[b]); break;
                    case 6: v = p01[b]; break;
                    case 7: v = avg(p01[b], p11[b]); break;
                    default: v = p11[b]; break;
                    }
                    out[j * px + b] = static_cast<uint8_t>(v);
                }
            }
            // Going down one row moves the source position at right angles to the step along a
            // row.
            rowX -= us;
            rowY += uc;
        }
        return Set(result);
    }

    // The horizontal shift is divided by kpara and the vertical slope multiplied by it, so it must
    // be positive.
    if (kpara <= 0) ImpRaiseText(IMP_E_PARAM, kLineDeskewKpara, "deskew: kpara <= 0");
    if (folder == nullptr || data == nullptr) ImpRaise(IMP_E_PARAM, kLineDeskewKpara, kUnitDeskew);
    const int bits = 8 * xbyte;
    // Leaves the image alone when the shift stays below two pixels in both directions. With kpara
    // 1 and 0.001 radians, 1000 rows by 1600 columns give 1 and 1.6, so nothing is changed.
    if (std::fabs(angle) * ysize / kpara < 2 && std::fabs(angle) * bits * kpara < 2) return *this;
    StandAlone(this);
    CImpImage mid;
    mid.Create(xsize, ysize, xdpi, ydpi, 1);
    // Blackens the spare bits right of the page first, because both passes move whole rows of bits
    // and would otherwise carry white into the filled margin.
    if (fill) clear_last(1);

    // Pass 1: horizontal shear and scale into the intermediate image.
    const int32_t cq = static_cast<int32_t>(std::cos(angle) * 16384);
    for (LONG y = 0; y < ysize; ++y) {
        const int shift = static_cast<int>(y * std::sin(angle) / kpara);
        const uint8_t* in = lp(y);
        uint8_t* out = mid.lp(y);
        for (int x = 0; x < bits; ++x) {
            if (!BitAt(in, x)) continue;
            const int64_t nx = static_cast<int64_t>(x) * cq / 16384 + shift;
            if (nx < 0) continue;
            // With a positive cosine nx never falls as x grows, so the remaining pixels of the row
            // lie outside too.
            if (nx >= bits) break;
            ImpImageSkewSetBit(out, static_cast<int>(nx));
        }
        if (fill) {
            // The shift uncovers a strip on the left or right of the row, and with fill both are
            // painted black.
            if (shift - 1 >= 0) SetBits(out, 0, std::min(shift - 1, bits - 1));
            const int64_t e = shift + static_cast<int64_t>(bits) * cq / 16384;
            if (e >= 0 && e < bits) SetBits(out, static_cast<int>(e), bits - 1);
        }
    }

    // Pass 2: vertical stretch and shear back into the image.
    for (LONG y = 0; y < ysize; ++y) std::memset(lp(y), 0, static_cast<size_t>(xbyte));
    // Stretching the rows by 1 / cos makes up for the height the shear loses. Like cq and t, the
    // value has 14 fraction bits, so 16384 means 1.
    const int32_t ki = static_cast<int32_t>(16384 / std::cos(angle));
    const int32_t t = static_cast<int32_t>(std::tan(angle) * kpara * 16384);
    const int d = t > 0 ? 1 : (t < 0 ? -1 : 0);
    const int32_t at = t < 0 ? -t : t;
    auto inside = [&](int64_t row) { return row >= 0 && row < ysize; };
    // With a negative slope the lines run downwards to the right, leaving a wedge above the first
    // one. It is blackened from the column where that line leaves each row.
    if (fill && t < 0) {
        int32_t counter = 8192;
        int64_t row = 0;
        for (int i = 0; i < bits; ++i) {
            counter += at;
            if (counter >= 16384) {
                if (inside(row)) SetBits(lp(static_cast<LONG>(row)), i, bits - 1);
                ++row;
                counter -= 16384;
            }
        }
    }
    auto draw = [&](LONG k, int64_t j) {
        if (!inside(j)) return;
        // Starting at one half places the steps at the rounded positions. With at = 4096, a
        // quarter row per column, the first step follows after two columns and the next ones after
        // four each.
        int32_t counter = 8192;
        int64_t cur = j;
        const uint8_t* in = mid.lp(k);
        for (int x = 0; x < bits; ++x) {
            if (BitAt(in, x)) ImpImageSkewSetBit(lp(static_cast<LONG>(cur)), x);
            counter += at;
            if (counter >= 16384) {
                cur -= d;
                counter -= 16384;
                // The row moves in one direction only, so a line that has left the image cannot
                // come back.
                if (!inside(cur)) break;
            }
        }
    };
    int64_t j = 0;
    int64_t acc = 0;
    for (LONG k = 0; k < ysize; ++k) {
        draw(k, j);
        if (k >= ysize - 1) break;
        acc += ki;
        if (acc >= 16384) {
            if (j >= ysize - 1) break;
            // Each source row advances by at least one target row. When the surplus adds up to a
            // whole row, the same source row is drawn again to avoid a white gap: with ki = 16400
            // the surplus is 16, so this happens once in 1024 rows.
            while (true) {
                acc -= 16384;
                ++j;
                if (acc < 16384) break;
                draw(k, j);
            }
        }
    }
    if (fill && !((j < 0 && t <= 0) || (j >= ysize && t >= 0))) {
        // Follows the path of the last row with the same stepping as draw, so that the black area
        // meets the lower edge of the page where that edge changes rows.
        int32_t counter = 8192;
        int64_t row = j;
        for (int i = 0; i < bits; ++i) {
            counter += at;
            if (counter >= 16384) {
                if (t >= 0 && inside(row)) SetBits(lp(static_cast<LONG>(row)), i, bits - 1);
                row -= d;
                counter -= 16384;
                if (t < 0 && inside(row) && i > 0) SetBits(lp(static_cast<LONG>(row)), 0, i - 1);
            }
        }
        for (int64_t r = j + 1; r < ysize; ++r)
            if (r >= 0) SetBits(lp(static_cast<LONG>(r)), 0, bits - 1);
    }
    return *this;
}
