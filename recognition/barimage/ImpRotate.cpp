// Rotation by an angle: exact quarter turns near multiples of 90 degrees,
// inverse mapping with interpolation near edges for grey and colour, and
// fixed-point forward mapping of black pixels for 1-bit images.
#include "recognition/barimage/ImpRotate.h"

#include "recognition/barimage/Binarize.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kUnitDropout = "imp_image_dropout_mc";
constexpr LONG kLineBitcnt = 151;
constexpr double kPi = 3.14159265358979323846;
constexpr float kQuarterTolerance = 0.1f;                // degrees
constexpr float kTurnTolerance = 0.001745329278001762f;  // 0.1 degree in radians

inline bool BitAt(const uint8_t* row, LONG x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void SetBit(uint8_t* row, LONG x) { row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

// The 1-bit mask of the neighbourhood of strong grey-level edges.
CImpImage EdgeMask(const CImpImage& src) {
    CImpImage grey = src.Copy(nullptr, src.bitcnt);
    if (grey.bitcnt == 24)
        grey.Dropout(0);
    else if (grey.bitcnt != 8)
        ImpRaise(IMP_E_PARAM, kLineBitcnt, kUnitDropout);
    CImpImage::imp_image_gradient(grey, 15);
    CImpImage mask;
    CImpBinarize::BinarizeShiftOtsu(mask, grey, nullptr, 0, nullptr);
    mask.Not();
    mask.Expand(2);
    return mask;
}

void Resample(CImpImage& out, const CImpImage& src, double a, LONG mode, LONG value) {
    const CImpImage mask = EdgeMask(src);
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
            if (!BitAt(mask.lp(gy), gx)) {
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
        const int64_t x = X / S;
        const int64_t y = Y / S;
        if (X < 0 || Y < 0 || x >= W || y >= H) return;  // truncation toward zero keeps -S < X < 0 at 0: outside
        SetBit(out.lp(static_cast<LONG>(y)), static_cast<LONG>(x));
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
                if (!BitAt(row, x)) continue;
                const int64_t X = (x - w / 2) * C - (y - h / 2) * Sn + cx;
                const int64_t Y = (y - h / 2) * C + (x - w / 2) * Sn + cy;
                plot(X, Y);
                if (x + 1 < w && BitAt(row, x + 1)) plot(X + hC, Y + hS);
                if (below && BitAt(below, x)) plot(X - hS, Y + hC);
                if (below && x + 1 < w && BitAt(below, x + 1)) plot(X + hC - hS, Y + hS + hC);
            }
        }
    }
    if (mode == 0 || mode == 1 || (mode == 3 && value == 0)) return;
    // Outside the turned source: every destination pixel whose centre maps
    // back outside the source rectangle is black.
    const double c = static_cast<double>(C) / S;
    const double s = static_cast<double>(Sn) / S;
    for (LONG Y = 0; Y < H; ++Y) {
        uint8_t* o = out.lp(Y);
        for (LONG X = 0; X < W; ++X) {
            const double dx = X + 0.5 - W / 2.0;
            const double dy = Y + 0.5 - H / 2.0;
            const double sx = dx * c + dy * s + w / 2;
            const double sy = -dx * s + dy * c + h / 2;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) SetBit(o, X);
        }
    }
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
        if (src.bitcnt != 8 && src.bitcnt != 24) ImpRaise(IMP_E_PARAM, kLineBitcnt, kUnitDropout);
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
