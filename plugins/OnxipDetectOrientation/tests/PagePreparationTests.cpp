// Page preparation: the reduction factor, the local-contrast rule against a
// direct computation of its windows, the edge density and the two mean
// filters, and the whole preparation on drawn pages (the busy one goes
// through the binarisation engine with the OnxHelper kernels).
#include "plugins/OnxipDetectOrientation/prepare/PagePreparation.h"
#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace orient;

TEST(PagePreparation, ReductionFactor) {
    const struct {
        int32_t w, h, dpi, b;
    } cases[] = {{750, 1000, 300, 1}, {751, 1000, 300, 2}, {1501, 2000, 300, 3}, {2251, 3000, 300, 4},
                 {2251, 3000, 200, 3}, {5000, 7000, 600, 4}, {1, 1, 300, 1},      {2480, 3508, 300, 4}};
    for (const auto& c : cases) EXPECT_EQ(reduction_factor(c.w, c.h, c.dpi), c.b) << c.w << " " << c.dpi;
}

// The rule as written: windows over rows top+1..bottom, columns left+1..right.
std::vector<uint8_t> LocalContrastByHand(const std::vector<uint8_t>& g, int32_t cols, int32_t rows, double k) {
    std::vector<uint8_t> out(g.size(), 255);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < cols; ++x) {
            const int32_t p = g[y * cols + x];
            if (p >= 200) continue;
            const int32_t top = std::max(y - 16, 0), bottom = std::min(y + 15, rows - 1);
            const int32_t left = std::max(x - 16, 0), right = std::min(x + 15, cols - 1);
            int64_t s = 0, q = 0, n = 0;
            for (int32_t yy = top + 1; yy <= bottom; ++yy)
                for (int32_t xx = left + 1; xx <= right; ++xx) {
                    s += g[yy * cols + xx];
                    q += g[yy * cols + xx] * g[yy * cols + xx];
                    ++n;
                }
            if (n == 0) continue;
            const int64_t mean = s / n, var = q / n - mean * mean;
            const double t = p - (1 - k) * static_cast<double>(mean);
            if (t < 0 || static_cast<double>(var) * static_cast<double>(mean * mean) * k * k / 4096 > t * t)
                out[y * cols + x] = 0;
        }
    return out;
}

TEST(PagePreparation, LocalContrastMatchesItsWindows) {
    std::mt19937 rng(7);
    for (auto [cols, rows] : {std::pair{97, 61}, std::pair{40, 33}, std::pair{2, 2}, std::pair{1, 9}, std::pair{9, 1},
                              std::pair{70, 120}}) {
        std::vector<uint8_t> g(static_cast<size_t>(cols * rows));
        for (auto& v : g) v = static_cast<uint8_t>(rng() % 4 ? 180 + rng() % 70 : rng() % 120);
        // Bands of light rows, where nothing can be ink, between dark ones.
        if (rows == 120)
            for (int32_t y = 0; y < rows; ++y)
                if ((y / 20) % 2)
                    for (int32_t x = 0; x < cols; ++x) g[y * cols + x] = static_cast<uint8_t>(200 + rng() % 56);
        std::vector<uint8_t> out(g.size(), 7);
        ASSERT_EQ(binarize_local_contrast(cols, rows, g.data(), out.data(), 0.1), 0);
        EXPECT_EQ(out, LocalContrastByHand(g, cols, rows, 0.1)) << cols << "x" << rows;
    }
    // Pages where every pixel is judged: dark paper of a few tones (the
    // second pass's inverted sheet, whose window sums are often whole
    // multiples of the window size) and dark pixels of every tone, in
    // widths that end the wide windows at every remainder of eight.
    for (int32_t cols = 40; cols <= 47; ++cols)
        for (int32_t kind = 0; kind < 2; ++kind) {
            const int32_t rows = 45;
            std::vector<uint8_t> g(static_cast<size_t>(cols * rows));
            for (auto& v : g) v = static_cast<uint8_t>(kind == 0 ? 15 + rng() % 13 : rng() % 200);
            std::vector<uint8_t> out(g.size(), 7);
            ASSERT_EQ(binarize_local_contrast(cols, rows, g.data(), out.data(), 0.1), 0);
            EXPECT_EQ(out, LocalContrastByHand(g, cols, rows, 0.1)) << cols << "x" << rows << " kind " << kind;
        }
    // Grey 200 on a dark page stays background; 199 can be ink.
    std::vector<uint8_t> dark(50 * 50, 20), out(50 * 50);
    dark[25 * 50 + 25] = 200;
    ASSERT_EQ(binarize_local_contrast(50, 50, dark.data(), out.data(), 0.1), 0);
    EXPECT_EQ(out[25 * 50 + 25], 255);
}

TEST(PagePreparation, EdgeDensityAndMeanFilters) {
    // Vertical ink stripes two pixels wide every four columns: in each cell
    // a quarter of the pixels start a run from the left.
    const int32_t c = 140, r = 70;
    std::vector<uint8_t> img(c * r, 255);
    for (int32_t y = 0; y < r; ++y)
        for (int32_t x = 0; x < c; ++x)
            if (x % 4 >= 2) img[y * c + x] = 0;
    float d = -1;
    measure_edge_density(r, &d, img.data(), c);
    // Cells of 10 x 20: 5 run starts (x0+1..x1-1) in each of 10 rows / 200.
    EXPECT_FLOAT_EQ(d, 50.0f / 200.0f);
    std::vector<uint8_t> blank(c * r, 255);
    measure_edge_density(r, &d, blank.data(), c);
    EXPECT_EQ(d, 0.0f);

    std::mt19937 rng(3);
    const int32_t w = 23, h = 17, stride = 28;
    std::vector<uint8_t> packed(w * h), page(stride * h, 1), spaced(stride * h, 1);
    for (auto& v : packed) v = static_cast<uint8_t>(rng());
    mean_filter_3x3(h, page.data(), packed.data(), w, stride);
    mean_filter_spaced(packed.data(), spaced.data(), w, h, stride);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int32_t s3 = 0, s2 = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (y >= 1 && y < h - 1 && x >= 1 && x < w - 1) s3 += packed[(y + dy) * w + x + dx];
                    if (y >= 2 && y < h - 2 && x >= 2 && x < w - 2) s2 += packed[(y + 2 * dy) * w + x + 2 * dx];
                }
            const bool in3 = y >= 1 && y < h - 1 && x >= 1 && x < w - 1, in2 = y >= 2 && y < h - 2 && x >= 2 && x < w - 2;
            EXPECT_EQ(page[y * stride + x], in3 ? s3 / 9 : 1) << x << "," << y;
            EXPECT_EQ(spaced[y * stride + x], in2 ? s2 / 9 : 1) << x << "," << y;
        }
}

struct Prepared {
    int32_t rc = -1, noisy = -1, factor = 0;
    uint8_t* grey = nullptr;
    uint8_t* bw = nullptr;
    ~Prepared() {
        std::free(grey);
        std::free(bw);
    }
};

TEST(PagePreparation, CleanPageIsReducedAndBinarised) {
    // 1600 x 900 at 300 dpi (factor 2), rows 1664 bytes apart; dark text
    // bars on white paper.
    const int32_t w = 1600, h = 900, stride = 1664;
    std::vector<uint8_t> page(stride * h, 235), packed(w * h);
    for (int32_t line = 0; line < 8; ++line)
        for (int32_t y = 100 + line * 90; y < 130 + line * 90; ++y)
            for (int32_t x = 200; x < 1400; ++x)
                if ((x / 20) % 3) page[y * stride + x] = 30;
    const std::vector<uint8_t> before = page;
    Prepared p;
    p.rc = prepare_page_for_recognition(page.data(), packed.data(), w, h, 300, stride, &p.noisy, &p.factor, &p.grey,
                                        &p.bw);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.factor, 2);
    EXPECT_EQ(p.noisy, 0);
    EXPECT_EQ(page, before);  // not smoothed
    for (int32_t y = 0; y < h; ++y) ASSERT_EQ(0, std::memcmp(&packed[y * w], &page[y * stride], w));
    const int32_t rw = w / 2, rh = h / 2;
    EXPECT_EQ(p.grey[57 * rw + 150], page[114 * stride + 300]);
    // Ink of the bars, paper around them.
    EXPECT_EQ(p.bw[(114 / 2) * rw + 220 / 2], 0);
    EXPECT_EQ(p.bw[10 * rw + 10], 255);
    for (int32_t i = 0; i < rw * rh; ++i) ASSERT_TRUE(p.bw[i] == 0 || p.bw[i] == 255);
}

TEST(PagePreparation, ReducedPageIsTheTopLeftPixelOfEveryBlock) {
    // 2270 x 3000 at 300 dpi (factor 4, 567 reduced columns: whole steps of
    // sixteen and a rest), rows 2300 bytes apart; paper of varying tones.
    const int32_t w = 2270, h = 3000, stride = 2300;
    std::mt19937 rng(5);
    std::vector<uint8_t> page(static_cast<size_t>(stride) * h), packed(static_cast<size_t>(w) * h);
    for (auto& v : page) v = static_cast<uint8_t>(215 + rng() % 41);
    Prepared p;
    p.rc = prepare_page_for_recognition(page.data(), packed.data(), w, h, 300, stride, &p.noisy, &p.factor, &p.grey,
                                        &p.bw);
    ASSERT_EQ(p.rc, 0);
    ASSERT_EQ(p.factor, 4);
    ASSERT_EQ(p.noisy, 0);
    const int32_t rw = w / 4, rh = h / 4;
    for (int32_t y = 0; y < rh; ++y)
        for (int32_t x = 0; x < rw; ++x)
            ASSERT_EQ(p.grey[y * rw + x], page[static_cast<size_t>(4 * y) * stride + 4 * x]) << x << "," << y;
}

TEST(PagePreparation, BusyPageIsSmoothedAndBinarisedByTheEngine) {
    ASSERT_EQ(Binarization::LoadOnxHelper(), 0);
    const int32_t w = 800, h = 700;
    std::mt19937 rng(11);
    std::vector<uint8_t> page(w * h), packed(w * h);
    for (auto& v : page) v = static_cast<uint8_t>(rng() % 2 ? 40 + rng() % 30 : 200 + rng() % 40);
    const std::vector<uint8_t> before = page;
    Prepared p;
    p.rc = prepare_page_for_recognition(page.data(), packed.data(), w, h, 300, w, &p.noisy, &p.factor, &p.grey, &p.bw);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.factor, 1);
    EXPECT_EQ(p.noisy, 1);
    EXPECT_NE(page, before);  // smoothed in place
    int32_t s = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) s += before[(100 + dy) * w + 100 + dx];
    EXPECT_EQ(page[100 * w + 100], s / 9);
    for (int32_t i = 0; i < w * h; ++i) ASSERT_TRUE(p.bw[i] == 0 || p.bw[i] == 255) << i;
    Binarization::UnloadOnxHelper();
}

}  // namespace

namespace {

// The engine's full chain on a drawn page: strokes become ink (0), paper
// background (1), the source stays as it was, and the global threshold
// lies between ink and paper.
TEST(AutoBinarize, StrokesAreInkAndPaperIsBackground) {
    ASSERT_EQ(Binarization::LoadOnxHelper(), 0);
    const int32_t w = 640, h = 480;
    std::mt19937 rng(4);
    std::vector<uint8_t> src(w * h);
    for (auto& v : src) v = static_cast<uint8_t>(214 + rng() % 12);
    for (int32_t line = 0; line < 10; ++line)
        for (int32_t x = 40; x < 600; ++x)
            if ((x / 12) % 4 != 3 && ((x % 12) < 3 || line % 2))
                for (int32_t y = 40 + line * 40; y < 64 + line * 40; y += ((x % 12) < 3 ? 1 : 11)) src[y * w + x] = 40;
    const std::vector<uint8_t> before = src;
    std::vector<uint8_t> out(w * h, 7);
    int32_t work[kWorkWords] = {};
    ASSERT_EQ(auto_binarize(out.data(), h, src.data(), w, AutoBinarizeParams{}, work), 0);
    EXPECT_EQ(src, before);
    EXPECT_GT(work[kWorkThreshold], 40);
    EXPECT_LT(work[kWorkThreshold], 214);
    EXPECT_GE(work[kWorkTextAdjust], 0);
    EXPECT_LE(work[kWorkTextAdjust], 25);
    int64_t wrong = 0, ink = 0;
    for (int32_t y = 8; y < h - 8; ++y)
        for (int32_t x = 8; x < w - 8; ++x) {
            const bool dark = src[y * w + x] == 40;
            ink += dark;
            wrong += out[y * w + x] != (dark ? 0 : 1);
        }
    EXPECT_GT(ink, 10000);
    EXPECT_LT(wrong, ink / 50) << wrong << " of " << ink;
    Binarization::UnloadOnxHelper();
}

}  // namespace
