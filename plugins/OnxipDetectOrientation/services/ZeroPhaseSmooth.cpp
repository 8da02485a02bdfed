#include "plugins/OnxipDetectOrientation/services/ZeroPhaseSmooth.h"

#include <cstddef>
#include <new>
#include <vector>

namespace {

// One direct-form pass over x with the initial state z (a0 already 1).
void Filter(const std::vector<double>& x, std::vector<double>& y, const double a[3], const double b[3],
            const double z[2]) {
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        double v = b[0] * x[i];
        if (i >= 1) v += b[1] * x[i - 1] - a[1] * y[i - 1];
        if (i >= 2) v += b[2] * x[i - 2] - a[2] * y[i - 2];
        if (i == 0) v += z[0];
        if (i == 1) v += z[1];
        y[i] = v;
    }
}

}  // namespace

int32_t ZeroPhaseSmooth(const double* source, double* destination, int32_t count, const double a[3],
                        const double b[3]) {
    constexpr int32_t kEdge = 6;
    if (!source || !destination || count <= kEdge || a[0] == 0) return -1;
    const double an[3] = {1.0, a[1] / a[0], a[2] / a[0]};
    const double bn[3] = {b[0] / a[0], b[1] / a[0], b[2] / a[0]};
    try {
        const size_t n = static_cast<size_t>(count), total = n + 2 * kEdge;
        std::vector<double> xp(total), y1(total), y2(total);
        for (int32_t k = 0; k < kEdge; ++k) xp[static_cast<size_t>(k)] = 2 * source[0] - source[kEdge - k];
        for (size_t k = 0; k < n; ++k) xp[kEdge + k] = source[k];
        for (int32_t k = 0; k < kEdge; ++k) xp[kEdge + n + static_cast<size_t>(k)] = 2 * source[n - 1] - source[n - 2 - static_cast<size_t>(k)];
        // Steady state of a unit step: ((1 + a1, -1), (a2, 1)) z = (b1 - b0 a1, b2 - b0 a2).
        const double r0 = bn[1] - bn[0] * an[1], r1 = bn[2] - bn[0] * an[2];
        const double det = (1 + an[1]) * 1 - (-1) * an[2];
        const double z[2] = {(r0 * 1 - (-1) * r1) / det, ((1 + an[1]) * r1 - an[2] * r0) / det};
        const double s1[2] = {xp[0] * z[0], xp[0] * z[1]};
        Filter(xp, y1, an, bn, s1);
        std::vector<double> rev(y1.rbegin(), y1.rend());
        // The backward pass starts from the steady state of its own first
        // sample, the forward pass's last output.
        const double s2[2] = {rev[0] * z[0], rev[0] * z[1]};
        Filter(rev, y2, an, bn, s2);
        for (size_t k = 0; k < n; ++k) destination[k] = y2[n + kEdge - 1 - k];
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}
