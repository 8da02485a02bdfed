// The least-squares line fit with rejection of outlying points.
#include "recognition/barimage/ImpMlqLine.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "recognition/barimage/ImpStatus.h"

namespace {

const ImpMlqLine::mlq_limit kDefaults{1.0, 2.5, 0.6};

// Sums over the remaining points, shifted to the first point.
struct Sums {
    int32_t sx = 0, sy = 0;
    int64_t sxx = 0, syy = 0, sxy = 0;
    int m = 0;

    void Take(int32_t dx, int32_t dy, int sign) {
        sx += sign * dx;
        sy += sign * dy;
        sxx += sign * int64_t{static_cast<int32_t>(static_cast<uint32_t>(dx) * static_cast<uint32_t>(dx))};
        syy += sign * int64_t{static_cast<int32_t>(static_cast<uint32_t>(dy) * static_cast<uint32_t>(dy))};
        sxy += sign * int64_t{static_cast<int32_t>(static_cast<uint32_t>(dx) * static_cast<uint32_t>(dy))};
        m += sign;
    }
};

struct LineFit {
    double a = 0, c = 0, z = 0;
};

bool Solve(const Sums& s, LineFit& f) {
    const double m = s.m, sx = s.sx, sy = s.sy, sxx = static_cast<double>(s.sxx), syy = static_cast<double>(s.syy),
                 sxy = static_cast<double>(s.sxy);
    const double d = m * sxx - sx * sx;
    if (s.m == 0 || d == 0) return false;
    f.a = (m * sxy - sx * sy) / d;
    f.c = (sy * sxx - sx * sxy) / d;
    f.z = (m * f.c * f.c + syy + sxx * f.a * f.a - 2 * f.a * sxy - 2 * f.c * sy + 2 * f.a * f.c * sx) / m;
    return true;
}

template <typename GetX, typename GetY>
LONG Fit(int n, GetX px, GetY py, double* slope, double* intercept, const ImpMlqLine::mlq_limit* limits) {
    const ImpMlqLine::mlq_limit& lim = limits ? *limits : kDefaults;
    if (n <= 0) return 1;
    std::unique_ptr<bool[]> removed(new (std::nothrow) bool[n]());
    if (!removed) return static_cast<LONG>(IMP_E_NOMEMORY);
    const int32_t x0 = px(0), y0 = py(0);
    Sums s;
    for (int i = 0; i < n; ++i) s.Take(px(i) - x0, py(i) - y0, 1);
    LineFit f;
    if (!Solve(s, f)) return 1;
    int keep = static_cast<int>(n * lim.min_ratio);
    if (keep < 5) keep = 5;
    auto accept = [&] {
        if (s.m < keep) return LONG{1};
        *slope = f.a;
        *intercept = f.c + y0 - f.a * x0;
        return LONG{0};
    };
    for (;;) {
        if (f.z <= lim.max_var) return accept();
        const double b = f.c + y0 - f.a * x0;
        const int thr = static_cast<int>(std::sqrt(f.z) * lim.reject_k);
        int worst = -1;
        double worstR = 0;
        int dropped = 0;
        for (int i = 0; i < n; ++i) {
            if (removed[i]) continue;
            const double r = std::fabs(py(i) - (f.a * px(i) + b));
            if (r > worstR) {
                worstR = r;
                worst = i;
            }
            if (r >= thr) {
                removed[i] = true;
                s.Take(px(i) - x0, py(i) - y0, -1);
                ++dropped;
            }
        }
        if (worst >= 0 && !removed[worst]) {
            removed[worst] = true;
            s.Take(px(worst) - x0, py(worst) - y0, -1);
            ++dropped;
        }
        if (dropped == 0) return accept();
        if (s.m < keep) return 1;
        if (!Solve(s, f)) return 1;
    }
}

}  // namespace

namespace ImpMlqLine {

LONG mlq_line(const int (*points)[2], int count, double* slope, double* intercept, const mlq_limit* limits) {
    return Fit(
        count, [&](int i) { return points[i][0]; }, [&](int i) { return points[i][1]; }, slope, intercept, limits);
}

LONG mlq_line(const POINT* points, int count, double* slope, double* intercept, const mlq_limit* limits) {
    return Fit(
        count, [&](int i) { return points[i].x; }, [&](int i) { return points[i].y; }, slope, intercept, limits);
}

}  // namespace ImpMlqLine
