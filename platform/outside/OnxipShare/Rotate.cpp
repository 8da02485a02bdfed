// Rotation of 8- and 24-bit images by an angle, by inverse mapping: every
// destination row is a straight line through the source, clipped once to
// the source region, so the inner loop runs without bounds tests; linear
// interpolation works in 8-bit fixed point.
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// The source position of destination column u on the current row.
struct Line {
    double x0, y0;  // at u = 0
    double dx, dy;  // per column
    double X(int32_t u) const { return x0 + dx * u; }
    double Y(int32_t u) const { return y0 + dy * u; }
};

// Narrows [lo, hi] to the columns whose source position lies inside the
// region [x0, x1] x [y0, y1]; false when none does.
bool ClipLine(const Line& l, double x0, double x1, double y0, double y1, int32_t& lo, int32_t& hi) {
    double a = lo, b = hi;
    const auto clip = [&](double start, double step, double low, double high) {
        if (std::fabs(step) < 1e-12) {
            if (start < low || start > high) b = a - 1;
            return;
        }
        double t0 = (low - start) / step, t1 = (high - start) / step;
        if (t0 > t1) std::swap(t0, t1);
        a = std::max(a, std::floor(t0) - 1);
        b = std::min(b, std::ceil(t1) + 1);
    };
    clip(l.x0, l.dx, x0, x1);
    clip(l.y0, l.dy, y0, y1);
    if (a > b) return false;
    lo = static_cast<int32_t>(a);
    hi = static_cast<int32_t>(b);
    // The estimate is a column wide on each side; settle the ends exactly.
    const auto inside = [&](int32_t u) {
        const double x = l.X(u), y = l.Y(u);
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    };
    while (lo <= hi && !inside(lo)) ++lo;
    while (hi >= lo && !inside(hi)) --hi;
    return lo <= hi;
}

inline float CubicWeight(float t) {
    t = std::fabs(t);
    constexpr float a = -0.5f;
    if (t <= 1.0f) return ((a + 2.0f) * t - (a + 3.0f)) * t * t + 1.0f;
    if (t < 2.0f) return ((a * t - 5.0f * a) * t + 8.0f * a) * t - 4.0f * a;
    return 0.0f;
}

template <int C>
void RotateRowNearest(const uint8_t* src, ptrdiff_t step, const Line& l, int32_t lo, int32_t hi, int32_t xMax,
                      int32_t yMax, uint8_t* d) {
    for (int32_t u = lo; u <= hi; ++u) {
        const int32_t ix = std::min(static_cast<int32_t>(l.X(u) + 0.5), xMax);
        const int32_t iy = std::min(static_cast<int32_t>(l.Y(u) + 0.5), yMax);
        const uint8_t* p = src + iy * step + ix * C;
        for (int c = 0; c < C; ++c) d[u * C + c] = p[c];
    }
}

// Positions in 32.32 fixed point, stepped along the row (the drift over a
// row stays below 1e-5 pixel). The columns whose four neighbours all lie in
// the region, with that drift to spare, run without bounds checks; the few
// at the region's border clamp their neighbours.
template <int C, bool Border>
void LinearSpan(const uint8_t* src, ptrdiff_t step, const Line& l, int32_t lo, int32_t hi, int32_t xMin,
                int32_t xMax, int32_t yMin, int32_t yMax, uint8_t* d) {
    constexpr double kOne = 4294967296.0;
    int64_t fx = std::llround(l.X(lo) * kOne), fy = std::llround(l.Y(lo) * kOne);
    const int64_t dx = std::llround(l.dx * kOne), dy = std::llround(l.dy * kOne);
    for (int32_t u = lo; u <= hi; ++u, fx += dx, fy += dy) {
        int32_t ix = static_cast<int32_t>(fx >> 32), iy = static_cast<int32_t>(fy >> 32);
        const auto wx = static_cast<int32_t>((fx >> 24) & 255), wy = static_cast<int32_t>((fy >> 24) & 255);
        ptrdiff_t nx = C, ny = step;
        if constexpr (Border) {
            ix = std::clamp(ix, xMin, xMax);
            iy = std::clamp(iy, yMin, yMax);
            nx = ix < xMax ? C : 0;
            ny = iy < yMax ? step : 0;
        }
        const uint8_t* p = src + iy * step + ix * C;
        for (int c = 0; c < C; ++c) {
            const int32_t top = p[c] * (256 - wx) + p[c + nx] * wx;
            const int32_t bottom = p[c + ny] * (256 - wx) + p[c + ny + nx] * wx;
            d[u * C + c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
    }
}

template <int C>
void RotateRowLinear(const uint8_t* src, ptrdiff_t step, const Line& l, int32_t lo, int32_t hi, int32_t xMin,
                     int32_t xMax, int32_t yMin, int32_t yMax, uint8_t* d) {
    constexpr double kSpare = 1e-5;
    int32_t a = lo, b = hi;
    if (xMax > xMin && yMax > yMin &&
        ClipLine(l, xMin + kSpare, xMax - 1 - kSpare, yMin + kSpare, yMax - 1 - kSpare, a, b)) {
        if (a > lo) LinearSpan<C, true>(src, step, l, lo, a - 1, xMin, xMax, yMin, yMax, d);
        LinearSpan<C, false>(src, step, l, a, b, xMin, xMax, yMin, yMax, d);
        if (b < hi) LinearSpan<C, true>(src, step, l, b + 1, hi, xMin, xMax, yMin, yMax, d);
    } else {
        LinearSpan<C, true>(src, step, l, lo, hi, xMin, xMax, yMin, yMax, d);
    }
}

template <int C>
void RotateRowCubic(const uint8_t* src, ptrdiff_t step, const Line& l, int32_t lo, int32_t hi, int32_t xMin,
                    int32_t xMax, int32_t yMin, int32_t yMax, uint8_t* d) {
    for (int32_t u = lo; u <= hi; ++u) {
        const double x = l.X(u), y = l.Y(u);
        const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
        const auto fx = static_cast<float>(x - ix), fy = static_cast<float>(y - iy);
        float wx[4], wy[4];
        int32_t cx[4];
        const uint8_t* rows[4];
        for (int t = 0; t < 4; ++t) {
            wx[t] = CubicWeight(fx - static_cast<float>(t - 1));
            wy[t] = CubicWeight(fy - static_cast<float>(t - 1));
            cx[t] = std::clamp(ix - 1 + t, xMin, xMax) * C;
            rows[t] = src + std::clamp(iy - 1 + t, yMin, yMax) * step;
        }
        for (int c = 0; c < C; ++c) {
            float v = 0.5f;
            for (int j = 0; j < 4; ++j) {
                float h = 0.0f;
                for (int i = 0; i < 4; ++i) h += wx[i] * static_cast<float>(rows[j][cx[i] + c]);
                v += wy[j] * h;
            }
            d[u * C + c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
}

template <int C>
int32_t Rotate(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect, uint8_t* dst,
               int32_t dstStep, OnxipShareRect dstRect, double angle, double xShift, double yShift,
               int32_t interpolation) {
    if (!src || !dst) return kOnxipShareNullPointer;
    if ((interpolation != kOnxipShareNearest && interpolation != kOnxipShareLinear &&
         interpolation != kOnxipShareCubic) ||
        !std::isfinite(angle) || !std::isfinite(xShift) || !std::isfinite(yShift))
        return kOnxipShareBadArgument;
    if (srcSize.width < 1 || srcSize.height < 1 || srcRect.width < 1 || srcRect.height < 1 || srcRect.x < 0 ||
        srcRect.y < 0 || srcRect.x > srcSize.width - srcRect.width || srcRect.y > srcSize.height - srcRect.height ||
        dstRect.width < 1 || dstRect.height < 1 || dstRect.x < 0 || dstRect.y < 0 ||
        srcStep < srcSize.width * C || dstStep < (dstRect.x + dstRect.width) * C)
        return kOnxipShareBadSize;
    const double theta = angle * 3.14159265358979323846 / 180.0;
    // Quarter angles turn exactly: snap the rounding noise of cos and sin.
    const auto snap = [](double v) {
        if (std::fabs(v) < 1e-12) return 0.0;
        if (std::fabs(std::fabs(v) - 1.0) < 1e-12) return v > 0 ? 1.0 : -1.0;
        return v;
    };
    const double c = snap(std::cos(theta)), s = snap(std::sin(theta));
    const int32_t xMin = srcRect.x, xMax = srcRect.x + srcRect.width - 1;
    const int32_t yMin = srcRect.y, yMax = srcRect.y + srcRect.height - 1;
    for (int32_t v = dstRect.y; v < dstRect.y + dstRect.height; ++v) {
        // Inverse of the turn: x = cos x' - sin r', row = sin x' + cos r'.
        const double r = v - yShift;
        const Line l{c * -xShift - s * r, s * -xShift + c * r, c, s};
        int32_t lo = dstRect.x, hi = dstRect.x + dstRect.width - 1;
        if (!ClipLine(l, xMin, xMax, yMin, yMax, lo, hi)) continue;
        uint8_t* d = dst + static_cast<ptrdiff_t>(v) * dstStep;
        switch (interpolation) {
        case kOnxipShareNearest: RotateRowNearest<C>(src, srcStep, l, lo, hi, xMax, yMax, d); break;
        case kOnxipShareLinear: RotateRowLinear<C>(src, srcStep, l, lo, hi, xMin, xMax, yMin, yMax, d); break;
        default: RotateRowCubic<C>(src, srcStep, l, lo, hi, xMin, xMax, yMin, yMax, d); break;
        }
    }
    return kOnxipShareOk;
}

}  // namespace

int32_t OnxipShareRotate8(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect,
                          uint8_t* dst, int32_t dstStep, OnxipShareRect dstRect, double angle, double xShift,
                          double yShift, int32_t interpolation) {
    return Rotate<1>(src, srcSize, srcStep, srcRect, dst, dstStep, dstRect, angle, xShift, yShift, interpolation);
}

int32_t OnxipShareRotate24(const uint8_t* src, OnxipShareSize srcSize, int32_t srcStep, OnxipShareRect srcRect,
                           uint8_t* dst, int32_t dstStep, OnxipShareRect dstRect, double angle, double xShift,
                           double yShift, int32_t interpolation) {
    return Rotate<3>(src, srcSize, srcStep, srcRect, dst, dstStep, dstRect, angle, xShift, yShift, interpolation);
}
