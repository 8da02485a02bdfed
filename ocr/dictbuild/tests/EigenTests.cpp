// The builder's symmetric eigen decomposition: every pair (value, vector)
// satisfies A v = value v, the vectors are orthonormal and the values fall,
// also for the rank-deficient Gram matrices of a character's samples and
// for repeated eigenvalues.
#include "ocr/dictbuild/Eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Samples x dimensions of small integers from a fixed generator; the first
// dimensions are constant, as some features are over a character's samples.
std::vector<double> GramOfSamples(int n, int dims) {
    uint32_t s = 12345;
    std::vector<double> x(static_cast<size_t>(n) * dims);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < dims; ++d) {
            s = s * 1664525u + 1013904223u;
            x[static_cast<size_t>(i) * dims + d] = d < 8 ? 3.0 : static_cast<double>((s >> 16) % 58) - 28.0;
        }
    std::vector<double> g(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double t = 0;
            for (int d = 0; d < dims; ++d) t += x[static_cast<size_t>(i) * dims + d] * x[static_cast<size_t>(j) * dims + d];
            g[static_cast<size_t>(i) * n + j] = t / n;
        }
    return g;
}

void ExpectDecomposes(const std::vector<double>& a, int n) {
    std::vector<double> work = a, values, vectors;
    symmetric_eigen(work, n, values, vectors);
    ASSERT_EQ(values.size(), static_cast<size_t>(n));
    ASSERT_EQ(vectors.size(), static_cast<size_t>(n) * n);
    double scale = 1e-12;
    for (double v : values) scale = std::max(scale, std::fabs(v));
    for (int k = 0; k < n; ++k) {
        if (k > 0) {
            EXPECT_GE(values[k - 1], values[k]) << n << " " << k;
        }
        for (int i = 0; i < n; ++i) {
            double av = 0;
            for (int j = 0; j < n; ++j) av += a[static_cast<size_t>(i) * n + j] * vectors[static_cast<size_t>(j) * n + k];
            ASSERT_NEAR(av, values[k] * vectors[static_cast<size_t>(i) * n + k], 1e-10 * scale) << n << " " << k << " " << i;
        }
        for (int l = k; l < n; ++l) {
            double dot = 0;
            for (int i = 0; i < n; ++i) dot += vectors[static_cast<size_t>(i) * n + k] * vectors[static_cast<size_t>(i) * n + l];
            ASSERT_NEAR(dot, k == l ? 1.0 : 0.0, 1e-10) << n << " " << k << " " << l;
        }
    }
}

TEST(SymmetricEigen, DecomposesGramMatricesOfSamples) {
    for (int n : {1, 2, 3, 18, 40}) ExpectDecomposes(GramOfSamples(n, 288), n);
    ExpectDecomposes(GramOfSamples(60, 20), 60);  // rank 13 of 60
}

TEST(SymmetricEigen, RepeatedAndZeroValuesAndAZeroMatrix) {
    const int n = 6;
    // diag(4, 4, 4, 1, 0, 0) turned by a fixed rotation in the (0,3) and (1,4) planes.
    std::vector<double> a(n * n, 0.0);
    const double diag[n] = {4, 4, 4, 1, 0, 0};
    for (int i = 0; i < n; ++i) a[i * n + i] = diag[i];
    const double c = 0.6, s = 0.8;
    for (auto [p, q] : {std::pair{0, 3}, std::pair{1, 4}}) {
        std::vector<double> r(n * n, 0.0), t(n * n, 0.0), out(n * n, 0.0);
        for (int i = 0; i < n; ++i) r[i * n + i] = 1;
        r[p * n + p] = c, r[p * n + q] = -s, r[q * n + p] = s, r[q * n + q] = c;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) t[i * n + j] += r[i * n + k] * a[k * n + j];
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k) out[i * n + j] += t[i * n + k] * r[j * n + k];
        a = out;
    }
    ExpectDecomposes(a, n);
    std::vector<double> work = a, values, vectors;
    symmetric_eigen(work, n, values, vectors);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(values[k], diag[k], 1e-12) << k;
    ExpectDecomposes(std::vector<double>(n * n, 0.0), n);
}

}  // namespace
