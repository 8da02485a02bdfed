// The MQDF axes as the builder stores them, read by the engine's distance
// functions: a class whose variance is beyond the stored range scores
// every input as its true variances would, so the cap gives it no edge.
#include "ocr/base/MqdfParams.h"
#include "ocr/dictbuild/MqdfStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int D = kMqdfDimension;
constexpr int kScale = 4096;
constexpr float kSigma = 3.44f;

// Two orthogonal unit axes spread over all dimensions, as a class's are.
std::vector<double> UnitVectors() {
    std::vector<double> v(2 * D);
    for (int d = 0; d < D; ++d) v[d] = std::sin(0.37 * d + 0.5), v[D + d] = std::cos(0.23 * d);
    for (int j = 0; j < 2; ++j) {
        double* a = &v[static_cast<size_t>(j) * D];
        if (j == 1) {
            double dot = 0;
            for (int d = 0; d < D; ++d) dot += a[d] * v[d];
            for (int d = 0; d < D; ++d) a[d] -= dot * v[d];
        }
        double norm = 0;
        for (int d = 0; d < D; ++d) norm += a[d] * a[d];
        for (int d = 0; d < D; ++d) a[d] /= std::sqrt(norm);
    }
    return v;
}

// The discriminant as the engine forms it, with the true variances.
double Reference(const std::vector<uint8_t>& x, const std::vector<uint8_t>& mean, const std::vector<double>& variances,
                 const std::vector<double>& unit) {
    const double delta = 0.97 * kSigma;
    double s = 0, logs = 0;
    for (int d = 0; d < D; ++d) s += (x[d] - mean[d]) * (x[d] - mean[d]);
    for (size_t j = 0; j < variances.size(); ++j) {
        double p = 0;
        for (int d = 0; d < D; ++d) p += unit[j * D + d] * (x[d] - mean[d]);
        logs += std::log(variances[j]);
        s -= (1 - delta / variances[j]) * p * p;
    }
    return 1.5 * (logs + 33334.333 * std::log(s / (32333.333 * kSigma) + 1.0));
}

struct Stored {
    StoredMqdfAxes axes;
    std::vector<uint8_t> mean;
    MqdfCategory category{};
    MqdfParams set{};
    Stored(const std::vector<double>& variances, const std::vector<double>& unit)
        : axes(mqdf_store_axes(variances, unit, D, kSigma, kScale)), mean(D, 28) {
        category = MqdfCategory{0x41, D, mean.data(), static_cast<uint16_t>(axes.eigenvalues.size()),
                                axes.eigenvalues.data(), axes.eigenvectors.data()};
        set = MqdfParams{kSigma, 1, 1, kScale, &category, nullptr};
    }
    int Distance(const std::vector<uint8_t>& x) {
        std::vector<int32_t> scratch(D);
        return mqdf_distance(x.data(), D, scratch.data(), &category, &set);
    }
};

TEST(MqdfStore, AVarianceBeyondTheStoredRangeScoresAsItsOwn) {
    const std::vector<double> unit = UnitVectors();
    // Inputs: the mean, and the mean with a spread of small differences
    // (the residual of a real input) and steps along the two axes.
    std::vector<std::vector<uint8_t>> inputs{std::vector<uint8_t>(D, 28)};
    for (const auto& [a, b] : {std::pair{0.0, 0.0}, {60.0, 0.0}, {-90.0, 15.0}, {20.0, -40.0}}) {
        std::vector<uint8_t> x(D);
        for (int d = 0; d < D; ++d)
            x[d] = static_cast<uint8_t>(std::lround(28 + ((d * 7) % 5 - 2) * 2 + a * unit[d] + b * unit[D + d]));
        inputs.push_back(x);
    }
    struct Case {
        double first;
        int above_cap, axes;
    } cases[] = {
        {1500, 0, 2},    // fits: stored as it is
        {6000, 1, 3},    // one division and one filler axis
        {30000, 1, 5},   // three of each
    };
    for (const Case& c : cases) {
        const std::vector<double> variances{c.first, 300};
        Stored stored(variances, unit);
        EXPECT_EQ(stored.axes.above_cap, c.above_cap) << c.first;
        EXPECT_EQ(stored.axes.eigenvalues.size(), static_cast<size_t>(c.axes)) << c.first;
        for (const auto& x : inputs) {
            const double want = Reference(x, stored.mean, variances, unit);
            // The engine truncates, and its eigenvectors are 16-bit.
            EXPECT_NEAR(stored.Distance(x), want - 0.5, 1.0) << c.first << ", input " << (&x - &inputs[0]);
        }
    }
}

// Stored with the plain cap, the class would read closer than it is near
// its mean: the edge the division takes away.
TEST(MqdfStore, ThePlainCapWouldGiveTheClassAnEdge) {
    const std::vector<double> unit = UnitVectors();
    const std::vector<double> variances{6000, 300};
    Stored stored(variances, unit);
    Stored capped(variances, unit);
    capped.axes.eigenvalues = {65535, stored.axes.eigenvalues[1]};
    capped.axes.eigenvectors.resize(2 * D);
    for (int d = 0; d < D; ++d) capped.axes.eigenvectors[d] = static_cast<int16_t>(std::lround(unit[d] * kScale));
    capped.category.axis_count = 2;
    capped.category.eigenvalues = capped.axes.eigenvalues.data();
    capped.category.eigenvectors = capped.axes.eigenvectors.data();
    const std::vector<uint8_t> mean(D, 28);
    EXPECT_LE(capped.Distance(mean), stored.Distance(mean) - 1);
    EXPECT_NEAR(stored.Distance(mean), Reference(mean, stored.mean, variances, unit), 1.0);
}

}  // namespace
