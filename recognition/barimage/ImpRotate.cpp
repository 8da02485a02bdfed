// Rotation by an angle: exact quarter turns near multiples of 90 degrees,
// inverse mapping with interpolation near edges for grey and colour, and
// fixed-point forward mapping of black pixels for 1-bit images.
#include "recognition/barimage/ImpRotate.h"

#include "recognition/barimage/Binarize.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/Runlen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kUnitDropout = "imp_image_dropout_mc";
constexpr LONG kImpRotateLineBitcnt = 151;
constexpr double kPi = 3.14159265358979323846;
constexpr float kQuarterTolerance = 0.1f;                // degrees
constexpr float kTurnTolerance = 0.001745329278001762f;  // 0.1 degree in radians

inline bool ImpRotateBitAt(const uint8_t* row, LONG x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void ImpRotateSetBit(uint8_t* row, LONG x) { row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

void Resample(CImpImage& out, const CImpImage& src, double a, LONG mode, LONG value) {
    const CImpImage mask = barimage::RotateEdgeMask(src);
    const int px = src.bitcnt / 8;
    const LONG w = src.xsize;
    const LONG h = src.ysize;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const LONG hw = w / 2;
    const LONG hh = h / 2;
    const LONG ow = out.xsize / 2;
    const LONG oh = out.ysize / 2;
    uint8_t fill[3] = {0, 0, 0};
    const bool leaveWhite = mode == 1 || (mode == 3 && (px == 1 ? (value & 0xFF) == 0xFF : (value & 0xFFFFFF) == 0xFFFFFF));
    if (mode == 3) {
        fill[0] = static_cast<uint8_t>(px == 1 ? value : value >> 16);
        fill[1] = static_cast<uint8_t>(value >> 8);
        fill[2] = static_cast<uint8_t>(value);
    }
    double rowX = hw + (0 - ow) * c + (0 - oh) * s;
    double rowY = hh - (0 - ow) * s + (0 - oh) * c;
    for (LONG Y = 0; Y < out.ysize; ++Y, rowX += s, rowY += c) {
        double sx = rowX;
        double sy = rowY;
        uint8_t* o = out.lp(Y);
        for (LONG X = 0; X < out.xsize; ++X, sx += c, sy -= s) {
            const LONG gx = sx >= 0 ? static_cast<LONG>(sx) : -1;
            const LONG gy = sy >= 0 ? static_cast<LONG>(sy) : -1;
            uint8_t* d = o + X * px;
            if (gx < 0 || gy < 0 || gx >= w || gy >= h) {
                if (mode == 0) {
                    const LONG cx = std::clamp<LONG>(gx, 0, w - 1);
                    const LONG cy = std::clamp<LONG>(gy, 0, h - 1);
                    std::memcpy(d, src.lp(cy) + cx * px, static_cast<size_t>(px));
                } else if (!leaveWhite) {
                    std::memcpy(d, fill, static_cast<size_t>(px));  // mode 3 value, or black
                }
                continue;
            }
            const uint8_t* p00 = src.lp(gy) + gx * px;
            if (!ImpRotateBitAt(mask.lp(gy), gx)) {
                std::memcpy(d, p00, static_cast<size_t>(px));
                continue;
            }
            const bool right = gx + 1 < w;
            const bool down = gy + 1 < h;
            const uint8_t* p10 = right ? p00 + px : p00;
            const uint8_t* p01 = down ? src.lp(gy + 1) + gx * px : p00;
            const uint8_t* p11 = down ? (right ? p01 + px : p01) : p00;
            const double fx = sx - gx;
            const double fy = sy - gy;
            for (int b = 0; b < px; ++b) {
                const double v =
                    ((1 - fx) * p00[b] + fx * p10[b]) * (1 - fy) + ((1 - fx) * p01[b] + fx * p11[b]) * fy + 0.5;
                d[b] = static_cast<uint8_t>(std::min(static_cast<int>(v), 255));
            }
        }
    }
}

struct Corner {
    LONG x;
    LONG y;
};

// The column of the edge from a to b on line y, by integer interpolation. An
// edge whose ends share a line (a source of one or two lines) keeps a's column.
LONG EdgeColumn(const Corner& a, const Corner& b, LONG y) {
    if (a.y == b.y) return a.x;
    return a.x + static_cast<LONG>(int64_t{b.x - a.x} * (y - a.y) / (b.y - a.y));
}

// Sets black the area of the turned image outside the turned source (w x h,
// turned by C, Sn in fixed point with scale S): rectangles beyond the corners
// that lie inside the image, then spans along the four mapped edges.
void FillOutside(CImpImage& out, LONG w, LONG h, int64_t C, int64_t Sn, int64_t S) {
    const LONG W = out.xsize;
    const LONG H = out.ysize;
    auto map = [&](LONG x, LONG y) {
        const int64_t dx = x - w / 2;
        const int64_t dy = y - h / 2;
        return Corner{static_cast<LONG>((dx * C - dy * Sn) / S + W / 2), static_cast<LONG>((dx * Sn + dy * C) / S + H / 2)};
    };
    const Corner p0 = map(0, 0);
    const Corner p1 = map(0, h - 1);
    const Corner p2 = map(w - 1, h - 1);
    const Corner p3 = map(w - 1, 0);
    // A corner inside the image fills the rectangle beyond it when that is not
    // empty. A corner of a source of one or two lines (or columns) may lie on
    // the image's far border; its rectangle is filled all the same.
    auto corner = [&](const Corner& p, LONG left, LONG top, LONG right, LONG bottom) {
        if (p.x < 0 || p.x >= W || p.y < 0 || p.y >= H || left > right || top > bottom) return;
        out.Fill(left, top, right, bottom, 1);
    };
    corner(p0, 0, 0, p0.x - 1, p0.y - 1);
    corner(p1, 0, p1.y + 1, p1.x - 1, H - 1);
    corner(p2, p2.x + 1, p2.y + 1, W - 1, H - 1);
    corner(p3, p3.x + 1, 0, W - 1, p3.y - 1);

    auto span = [&](LONG y, LONG xs, LONG xe) {
        if (y < 0 || y >= H) return;
        CRunlen32::Draw(out.lp(y), W, RUNLENGTH32{xs, xe, y, 0}, 1);
    };
    auto inColumns = [&](LONG x) { return x >= 0 && x < W; };
    // Left and right edges.
    for (LONG y = std::min(p0.y, p1.y); y <= std::max(p0.y, p1.y); ++y) {
        const LONG x = EdgeColumn(p0, p1, y);
        if (inColumns(x)) span(y, 0, x);
    }
    for (LONG y = std::min(p3.y, p2.y); y <= std::max(p3.y, p2.y); ++y) {
        const LONG x = EdgeColumn(p3, p2, y);
        if (inColumns(x)) span(y, x, W - 1);
    }
    // Above the top edge: the whole width between the upper corners on lines
    // above both, then beside the edge down to the lower corner.
    const LONG topHigh = std::min(p0.y, p3.y);
    const LONG topLow = std::max(p0.y, p3.y);
    for (LONG y = std::max<LONG>(0, std::min(topHigh, H)) - 1; y >= 0; --y) span(y, p0.x, p3.x);
    for (LONG y = std::max<LONG>(topHigh, 0); y < std::min(topLow, H); ++y) {
        const LONG x = EdgeColumn(p0, p3, y);
        if (!inColumns(x)) continue;
        if (p0.y < p3.y)
            span(y, x + 1, p3.x);
        else
            span(y, p0.x, x - 1);
    }
    // Below the bottom edge, likewise down to the last line.
    const LONG bottomHigh = std::min(p1.y, p2.y);
    const LONG bottomLow = std::max(p1.y, p2.y);
    for (LONG y = std::max<LONG>(bottomHigh + 1, 0); y <= std::min(bottomLow, H - 1); ++y) {
        const LONG x = EdgeColumn(p1, p2, y);
        if (!inColumns(x)) continue;
        if (p1.y < p2.y)
            span(y, p1.x, x - 1);
        else
            span(y, x + 1, p2.x);
    }
    for (LONG y = std::max<LONG>(bottomLow + 1, 0); y < H; ++y) span(y, p1.x, p2.x);
}

void Forward(CImpImage& out, const CImpImage& src, double r, int k, LONG mode, LONG value) {
    const int64_t S = int64_t{1} << k;
    const int64_t C = static_cast<int64_t>(std::cos(r) * S);
    const int64_t Sn = static_cast<int64_t>(std::sin(r) * S);
    const int64_t hC = C / 2;
    const int64_t hS = Sn / 2;
    const LONG w = src.xsize;
    const LONG h = src.ysize;
    const LONG W = out.xsize;
    const LONG H = out.ysize;
    const int64_t cx = (int64_t{W} * S) / 2;
    const int64_t cy = (int64_t{H} * S) / 2;
    auto plot = [&](int64_t X, int64_t Y) {
        const int64_t x = X / S;  // truncated toward zero
        const int64_t y = Y / S;
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        ImpRotateSetBit(out.lp(static_cast<LONG>(y)), static_cast<LONG>(x));
    };
    const int words = (w + 31) / 32;
    for (LONG y = 0; y < h; ++y) {
        const uint8_t* row = src.lp(y);
        const uint8_t* below = y + 1 < h ? src.lp(y + 1) : nullptr;
        for (int wd = 0; wd < words; ++wd) {
            const uint8_t* p = row + 4 * wd;
            if ((p[0] | p[1] | p[2] | p[3]) == 0) continue;  // an all-white word
            const LONG end = std::min<LONG>(w, 32 * (wd + 1));
            for (LONG x = 32 * wd; x < end; ++x) {
                if ((x & 3) == 0 && (row[x >> 3] & (0xF0u >> (x & 4))) == 0) {
                    x += 3;  // four white pixels at once
                    continue;
                }
                if (!ImpRotateBitAt(row, x)) continue;
                const int64_t X = (x - w / 2) * C - (y - h / 2) * Sn + cx;
                const int64_t Y = (y - h / 2) * C + (x - w / 2) * Sn + cy;
                plot(X, Y);
                if (x + 1 < w && ImpRotateBitAt(row, x + 1)) plot(X + hC, Y + hS);
                if (below && ImpRotateBitAt(below, x)) plot(X - hS, Y + hC);
                if (below && x + 1 < w && ImpRotateBitAt(below, x + 1)) plot(X + hC - hS, Y + hS + hC);
            }
        }
    }
    if (mode == 0 || mode == 1 || (mode == 3 && value == 0)) return;
    FillOutside(out, w, h, C, Sn, S);
}

}  // namespace

void CImpRotate::Rotate(CImpImage& dst, CImpImage& src, double angle, LONG mode, LONG value) {
    const double d = angle / kPi * 180.0;
    const int q = static_cast<int>(d / 90.0);
    if (std::fabs(d - 90.0 * q) < static_cast<double>(kQuarterTolerance)) {
        CImpImage::imp_image_rotate(dst, src, q);
        return;
    }
    const double ac = std::fabs(std::cos(angle));
    const double as = std::fabs(std::sin(angle));
    const LONG W = static_cast<LONG>(src.xsize * ac + src.ysize * as + 1);
    const LONG H = static_cast<LONG>(src.ysize * ac + src.xsize * as + 1);
    if (src.bitcnt != 1) {
        if (src.bitcnt != 8 && src.bitcnt != 24) ImpRaise(IMP_E_PARAM, kImpRotateLineBitcnt, kUnitDropout);
        CImpImage out;
        out.Create(W, H, src.xdpi, src.ydpi, src.bitcnt);
        Resample(out, src, angle, mode, value);
        dst.Set(out);
        return;
    }
    const int k = (src.xsize <= 20000 && src.ysize <= 20000) ? 16 : ((src.xsize <= 40000 && src.ysize <= 40000) ? 15 : 14);
    double a = std::fmod(angle, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    const int c = static_cast<int>((a + kPi / 4) / (kPi / 2)) % 4;
    CImpImage turned;
    if (c > 0)
        CImpImage::imp_image_rotate(turned, src, c);
    else
        turned.Set(src);
    const double r = a - c * kPi / 2;
    if (std::fabs(r) < static_cast<double>(kTurnTolerance)) {
        dst.Set(turned);
        return;
    }
    CImpImage out;
    out.Create(W, H, src.xdpi, src.ydpi, 1);
    Forward(out, turned, r, k, mode, value);
    dst.Set(out);
}

namespace barimage {

CImpImage RotateEdgeMask(const CImpImage& src) {
    CImpImage mask;
    if (src.bitcnt == 1) {
        mask = src.Copy(nullptr, 1);
        mask.aEdge(1);
    } else {
        CImpImage grey = src.Copy(nullptr, src.bitcnt);
        if (grey.bitcnt == 24)
            grey.Dropout(0);
        else if (grey.bitcnt != 8)
            ImpRaise(IMP_E_PARAM, kImpRotateLineBitcnt, kUnitDropout);
        CImpImage::imp_image_gradient(grey, 15);
        CImpBinarize::BinarizeShiftOtsu(mask, grey, nullptr, 0, nullptr);
        mask.Not();
    }
    mask.Expand(2);
    return mask;
}

}  // namespace barimage
