#include "ocr/dictbuild/MqdfStore.h"

#include <algorithm>
#include <cmath>

namespace {

// The engine's blend: variance = kShare e + 0.97 sigma.
constexpr double kShare = 0.030000000000000027;
constexpr double kLargest = 65535;

}  // namespace

StoredMqdfAxes mqdf_store_axes(const std::vector<double>& variances, const std::vector<double>& unit_vectors,
                               int dimension, float base_variance, int vector_scale) {
    StoredMqdfAxes out;
    const double delta = 0.97 * static_cast<double>(base_variance);
    const double cap = kShare * kLargest + delta;
    int fillers = 0;
    for (size_t j = 0; j < variances.size(); ++j) {
        const double lambda = variances[j];
        double stored = lambda;
        double gain = 1;
        if (lambda > cap) {
            ++out.above_cap;
            if (delta > 1.01 && cap > delta * delta) {
                while (stored > cap) {
                    stored /= delta;
                    ++fillers;
                }
                // The energy taken off along the axis is (1 - delta / variance) p^2.
                gain = std::sqrt((1 - delta / lambda) / (1 - delta / stored));
            } else {
                stored = cap;  // too small a base variance to divide by: the plain cap
            }
        }
        out.eigenvalues.push_back(
            static_cast<uint16_t>(std::clamp(std::lround((stored - delta) / kShare), 0L, static_cast<long>(kLargest))));
        for (int d = 0; d < dimension; ++d) {
            const double v = unit_vectors[j * static_cast<size_t>(dimension) + static_cast<size_t>(d)] * vector_scale * gain;
            out.eigenvectors.push_back(static_cast<int16_t>(std::clamp(std::lround(v), -32767L, 32767L)));
        }
    }
    for (int f = 0; f < fillers; ++f) {
        out.eigenvalues.push_back(0);
        out.eigenvectors.insert(out.eigenvectors.end(), static_cast<size_t>(dimension), 0);
    }
    return out;
}
