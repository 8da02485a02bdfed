// The grid method computed the plain way: each grid window summed on its
// own, each cell interpolated with its own loops. The fast kernel must give
// the same bits.
#include "imaging/binarizer/NiblackThreshold.h"
#include "imaging/binarizer/tests/BinarizerImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Works in two passes, because a cell needs the values of its right and lower neighbours: first a
// threshold and a contrast for each grid node, then the interpolated test for each pixel. n must
// be at least 1 and out must hold h * os bytes.
void ReferenceGrid(const uint8_t* grey, int w, int h, int gs, int n, float k, float minDeltaG, uint8_t* out,
                   int os) {
    std::memset(out, 0, static_cast<size_t>(h) * os);
    // Nodes sit at multiples of n, and the last cell has to reach the last pixel: h = 61 with n =
    // 5 gives 12 nodes, the last at 55, whose cell ends at row 60. A side of one pixel gives no
    // node and leaves the output white. For an even n the window is n - 1 wide, as n = 6 gives t =
    // 2.
    const int d = (w + n - 2) / n, e = (h + n - 2) / n, t = (n - 1) / 2;
    if (d <= 0 || e <= 0) return;
    std::vector<int> T(static_cast<size_t>(d) * e), G(T.size());
    const int64_t n2 = static_cast<int64_t>(n) * n;
    for (int j = 0; j < e; ++j)
        for (int i = 0; i < d; ++i) {
            const int xa = std::max(i * n - t, 0), xb = std::min(i * n + t, w - 1);
            const int ya = std::max(j * n - t, 0), yb = std::min(j * n + t, h - 1);
            int E = 0, Q = 0;
            for (int y = ya; y <= yb; ++y)
                for (int x = xa; x <= xb; ++x) {
                    const int v = grey[static_cast<size_t>(y) * gs + x];
                    E += v;
                    Q += v * v;
                }
            const int N = (xb - xa + 1) * (yb - ya + 1);
            // This is N squared times the variance, kept exact in 64 bits: pixels 10 and 20 give
            // 500 * 2 - 30 * 30 = 100, and 100 / 4 = 25 has root 5.
            const int64_t V = static_cast<int64_t>(Q) * N - static_cast<int64_t>(E) * E;
            const int root = N == n2 ? binarizer::NiblackIntSqrt(static_cast<unsigned>(V / (n2 * n2)))
                                     : binarizer::NiblackIntSqrt(static_cast<unsigned>(V / (static_cast<int64_t>(N) * N)));
            // The product is cut towards zero before use, so N = 25 with k = -0.1 gives -2.
            const int K = N == n2 ? static_cast<int>(static_cast<float>(n2) * k) : static_cast<int>(k * static_cast<float>(N));
            const int th = (E + K * root) / N;
            unsigned ds = 0, dc = 0, bs = 0, bc = 0;
            for (int y = ya; y <= yb; ++y)
                for (int x = xa; x <= xb; ++x) {
                    const unsigned v = grey[static_cast<size_t>(y) * gs + x];
                    // The cast keeps the comparison signed: a strongly negative k can push th
                    // below zero, which would otherwise become a huge unsigned number.
                    if (static_cast<int>(v) < th) ds += v, ++dc;
                    else bs += v, ++bc;
                }
            T[static_cast<size_t>(j) * d + i] = th;
            // Mean of the brighter pixels less mean of the darker ones, or 0 when either group is
            // empty and has no mean.
            G[static_cast<size_t>(j) * d + i] = dc && bc ? static_cast<int>(bs / bc) - static_cast<int>(ds / dc) : 0;
        }
    const int D = static_cast<int>(static_cast<float>(n2) * minDeltaG);
    for (int j = 0; j < e; ++j)
        for (int i = 0; i < d; ++i) {
            // The last node stands in for its missing neighbour, so values stay constant beyond
            // it.
            const int i1 = std::min(i + 1, d - 1), j1 = std::min(j + 1, e - 1);
            auto at = [&](const std::vector<int>& a, int ii, int jj) { return a[static_cast<size_t>(jj) * d + ii]; };
            for (int b = 0; b <= n; ++b)
                for (int a = 0; a <= n; ++a) {
                    const int x = i * n + a, y = j * n + b;
                    if (x >= w || y >= h) continue;
                    // At a = n the pixel takes only this cell's left nodes, and the next cell, if
                    // there is one, tests it again as its own first column; either test can set
                    // the bit. Rows behave alike.
                    const int aa = a < n ? a : 0, bb = b < n ? b : 0;
                    const int w00 = (n - bb) * (n - aa), w01 = (n - bb) * aa, w10 = bb * (n - aa), w11 = bb * aa;
                    // The weights add up to n * n (n = 5, aa = 2, bb = 1: 12 + 8 + 3 + 2 = 25), so
                    // the pixel and D carry that factor and no division rounds the result.
                    const int ts = w00 * at(T, i, j) + w01 * at(T, i1, j) + w10 * at(T, i, j1) + w11 * at(T, i1, j1);
                    const int gsum = w00 * at(G, i, j) + w01 * at(G, i1, j) + w10 * at(G, i, j1) + w11 * at(G, i1, j1);
                    const int v = grey[static_cast<size_t>(y) * gs + x];
                    if (n * n * v < ts && gsum >= D) out[static_cast<size_t>(y) * os + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
        }
}

TEST(NiblackGrid, FastKernelGivesTheBitsOfThePlainMethod) {
    std::mt19937 rng(5);
    struct Case {
        int w, h, n;
        float k, minDeltaG;
    };
    // Odd and even windows, sizes on and off the grid, images narrower than
    // a window, negative and positive k, thresholds below zero, and a window
    // too large for the table of reciprocals.
    const Case cases[] = {{97, 61, 5, -0.1f, 8.0f}, {98, 64, 7, -0.1f, 8.0f}, {71, 50, 6, -0.2f, 4.0f},
                          {40, 37, 15, -0.3f, 10.0f}, {33, 29, 1, -0.1f, 0.0f}, {50, 45, 2, 0.2f, 0.0f},
                          {13, 200, 9, -0.1f, 8.0f},  {200, 3, 4, -0.1f, 2.0f}, {5, 5, 31, -0.5f, 1.0f},
                          {60, 50, 5, -3.0f, 0.0f},   {300, 40, 257, -0.1f, 0.0f}};
    for (const Case& c : cases) {
        std::vector<uint8_t> mask;
        bintest::Dib page = c.w >= 40 && c.h >= 40 ? bintest::GradientGlyphPage(c.w, c.h, mask) : bintest::Dib(c.w, c.h, 8);
        std::uniform_int_distribution<int> noise(-20, 20);
        // Zero pixels are lifted to 128 before the noise, which gives blank pages a mid-grey
        // texture. The generator runs on from case to case, so reordering the cases changes their
        // pages.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) page.Grey(x, y) = static_cast<uint8_t>(std::clamp(page.Grey(x, y) + noise(rng) + (page.Grey(x, y) ? 0 : 128), 0, 255));
        const int os = (c.w + 31) / 32 * 4;
        // The 0xAA fill shows up any byte the kernel fails to write, padding included, since whole
        // buffers are compared.
        std::vector<uint8_t> fast(static_cast<size_t>(os) * c.h, 0xAA), plain(fast.size());
        ASSERT_EQ(binarizer::NiblackGridBinarize(page.bits.data(), c.w, c.h, page.stride, c.n, c.k, 0, c.minDeltaG,
                                                 fast.data(), os),
                  0);
        ReferenceGrid(page.bits.data(), c.w, c.h, page.stride, c.n, c.k, c.minDeltaG, plain.data(), os);
        EXPECT_EQ(fast, plain) << c.w << "x" << c.h << " n " << c.n;
        // Two blank results would agree without proving much, so the reference must hold some
        // black; n = 1 is excused from that.
        EXPECT_GT(bintest::CountBlack(plain.data(), os, c.w, c.h), c.n > 1 ? 0 : -1) << c.w << "x" << c.h;
    }
}

}  // namespace
