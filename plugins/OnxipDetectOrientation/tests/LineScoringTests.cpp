// Line character scoring: the normalised line, the gradient channels, the
// windows along a line and the fields a scored line receives, with a small
// cascade written and read through the model file.
#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/lines/LineScoring.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"
#include "plugins/OnxipDetectOrientation/tests/DrawnText.h"
#include "plugins/OnxipDetectOrientation/tests/ModelWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace orient;
using namespace orient::lines;
using orient_test::Page;
using orient_test::TextDrawer;

// A cascade read from its file: one stage whose single node sends a window
// whose first feature is below the threshold to leaf 1 (0.25), else to leaf
// 3 (0.75); both pass the stage threshold 0.1, so every window with
// contrast gets the pass output 0.9.
std::unique_ptr<TextCascadeModel> Cascade(int32_t ww, int32_t wh, float threshold) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orient-cascade-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      std::to_string(ww) + "-" + std::to_string(wh));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "model.dat", std::ios::binary) << orient_test::CascadeModel(ww, wh, {{{0, threshold, -1, -3}}});
    std::unique_ptr<TextCascadeModel> m(load_model(dir.string()));
    std::filesystem::remove_all(dir);
    return m;
}

TEST(LineScoring, NormalisedLineScaleAndTurn) {
    Page page(100, 80);
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 100; ++x) page.At(x, y) = static_cast<uint8_t>(x + 2 * y);
    uint8_t* img = nullptr;
    int32_t N = 0, rows = 0;
    // 6 rows thick: scale 3; the samples fall on thirds of a pixel.
    EXPECT_FLOAT_EQ(normalize_line_height({10, 20, 29, 25}, page.pixels.data(), &img, &N, &rows, 100, 80, 0), 3.0f);
    EXPECT_EQ(N, 60);
    EXPECT_EQ(rows, 18);
    EXPECT_EQ(img[0], page.At(10, 20));
    EXPECT_EQ(img[3 * 60 + 3], page.At(11, 21));
    std::free(img);
    // 36 columns thick, vertical: scale 0.5; the line's bottom comes first.
    EXPECT_FLOAT_EQ(normalize_line_height({10, 0, 45, 59}, page.pixels.data(), &img, &N, &rows, 100, 80, 1), 0.5f);
    EXPECT_EQ(N, 30);
    EXPECT_EQ(img[0], page.At(10, 59));
    EXPECT_EQ(img[1], page.At(10, 57));
    EXPECT_EQ(img[30 + 0], page.At(12, 59));  // row 1 of the image: two columns on
    std::free(img);
    EXPECT_EQ(normalize_line_height({10, 0, 45, 59}, page.pixels.data(), &img, &N, &rows, 100, 80, 2), -1.0f);
}

TEST(LineScoring, GradientChannelsByDirection) {
    // A vertical edge gives a horizontal gradient (channel 0 only); a
    // horizontal edge a vertical one (channel 2); a diagonal edge channel 1
    // or 3 by the signs.
    const int32_t c = 8, r = 8;
    struct Case {
        int32_t kind, channel;
    } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 1}};
    for (const Case& k : cases) {
        std::vector<uint8_t> img(c * r);
        for (int32_t y = 0; y < r; ++y)
            for (int32_t x = 0; x < c; ++x) {
                const bool dark = k.kind == 0 ? x < 4 : k.kind == 1 ? y < 4 : k.kind == 2 ? x + y < 8 : x > y;
                img[y * c + x] = dark ? 0 : 200;
            }
        std::vector<float> planes(c * r * 4);
        float* ch[4] = {&planes[0], &planes[c * r], &planes[2 * c * r], &planes[3 * c * r]};
        build_gradient_channels(ch, img.data(), c, r);
        for (int32_t j = 0; j < 4; ++j) {
            const float total = ch[j][(r - 1) * c + c - 1];
            if (j == k.channel) {
                EXPECT_GT(total, 0.0f) << k.kind;
            } else if (k.kind < 2) {
                EXPECT_EQ(total, 0.0f) << k.kind << " " << j;
            }
            // Row and column 0 stay 0; the last row and column repeat the one before.
            EXPECT_EQ(ch[j][3], 0.0f);
            EXPECT_EQ(ch[j][(r - 1) * c + 3], ch[j][(r - 2) * c + 3]);
        }
    }
    std::vector<uint8_t> img = {1, 2, 3, 4};
    uint32_t S[4], Q[4];
    build_integral_images(S, img.data(), 2, 2, Q);
    EXPECT_EQ(S[3], 10u);
    EXPECT_EQ(Q[3], 30u);
}

// The normalised line sampled pixel by pixel as written: the builder's
// samples must be the same, also where the line reaches past the page.
TEST(LineScoring, NormalisedLineIsSampledPixelByPixel) {
    std::mt19937 rng(4);
    const int32_t W = 90, H = 70;
    std::vector<uint8_t> page(static_cast<size_t>(W) * H);
    for (auto& v : page) v = static_cast<uint8_t>(rng());
    const struct {
        PageBox box;
        int32_t direction;
    } cases[] = {{{3, 5, 80, 11}, 0}, {{0, 60, 89, 69}, 0}, {{7, 2, 13, 66}, 1}, {{80, 0, 89, 69}, 1}, {{5, 5, 40, 9}, 1}};
    for (const auto& k : cases) {
        uint8_t* img = nullptr;
        int32_t N = 0, rows = 0;
        const float scale = normalize_line_height(k.box, page.data(), &img, &N, &rows, W, H, k.direction);
        ASSERT_GT(scale, 0.0f);
        const float s = 1.0f / scale, xmax = static_cast<float>(W - 2), ymax = static_cast<float>(H - 2);
        auto bilinear = [&](float x, float y) {
            const auto x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
            const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
            const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
            const uint8_t* p = page.data() + static_cast<size_t>(y0) * W + x0;
            const float v = w00 * p[0] + w10 * p[1] + w01 * p[W] + w11 * p[W + 1];
            return static_cast<uint8_t>(static_cast<int32_t>(v / (w00 + w10 + w01 + w11)));
        };
        int32_t differing = 0;
        float across = static_cast<float>(k.direction == 0 ? k.box.top : k.box.left);
        for (int32_t r = 0; r < rows; ++r, across += s) {
            float a = static_cast<float>(k.direction == 0 ? k.box.left : k.box.bottom);
            for (int32_t j = 0; j < N; ++j) {
                const uint8_t want = k.direction == 0
                                         ? bilinear(std::clamp(a, 0.0f, xmax), std::clamp(across, 0.0f, ymax))
                                         : bilinear(std::clamp(across, 0.0f, xmax), std::clamp(a, 0.0f, ymax));
                differing += img[static_cast<size_t>(r) * N + j] != want;
                a += k.direction == 0 ? s : -s;
            }
        }
        EXPECT_EQ(differing, 0) << k.box.left << "," << k.box.top << " direction " << k.direction;
        std::free(img);
    }
}

// The channels as running sums pixel after pixel, row after row, written
// out: the builder's sums must be the same floats.
void GradientChannelsByHand(std::vector<float>& planes, const std::vector<uint8_t>& img, int32_t c, int32_t r) {
    const size_t n = static_cast<size_t>(c) * r;
    planes.assign(4 * n, 0.0f);
    for (int32_t y = 1; y <= r - 2; ++y)
        for (int32_t x = 1; x <= c - 2; ++x) {
            auto p = [&](int32_t xx, int32_t yy) { return static_cast<int32_t>(img[yy * c + xx]); };
            const int32_t gx = 2 * (p(x + 1, y) - p(x - 1, y)) + p(x + 1, y - 1) + p(x + 1, y + 1) - p(x - 1, y - 1) -
                               p(x - 1, y + 1);
            const int32_t gy = 2 * (p(x, y - 1) - p(x, y + 1)) + p(x - 1, y - 1) + p(x + 1, y - 1) - p(x - 1, y + 1) -
                               p(x + 1, y + 1);
            const int32_t ax = std::abs(gx), ay = std::abs(gy), diag = (gx > 0) == (gy > 0) ? 1 : 3;
            float add[4] = {0, 0, 0, 0};
            if (gx == 0 && gy == 0) {
            } else if (gy == 0) add[0] = static_cast<float>(ax);
            else if (gx == 0) add[2] = static_cast<float>(ay);
            else if (ax > ay) add[0] = static_cast<float>(ax - ay), add[diag] = static_cast<float>(1.414 * ay);
            else if (ax == ay) add[diag] = static_cast<float>(1.414 * ax);
            else add[2] = static_cast<float>(ay - ax), add[diag] = static_cast<float>(1.414 * ax);
            for (int32_t k = 0; k < 4; ++k) {
                float* C = planes.data() + k * n;
                const size_t i = static_cast<size_t>(y) * c + x;
                C[i] = C[i - c] + C[i - 1] - C[i - c - 1] + add[k];
            }
        }
    for (int32_t k = 0; k < 4; ++k) {
        float* C = planes.data() + k * n;
        if (c >= 2)
            for (int32_t y = 0; y < r; ++y) C[static_cast<size_t>(y) * c + c - 1] = C[static_cast<size_t>(y) * c + c - 2];
        if (r >= 2) std::copy_n(C + static_cast<size_t>(r - 2) * c, c, C + static_cast<size_t>(r - 1) * c);
    }
}

TEST(LineScoring, GradientChannelsAreTheRunningSumsOfEachPixel) {
    std::mt19937 rng(9);
    for (auto [c, r] : {std::pair{37, 20}, std::pair{40, 21}, std::pair{5, 3}, std::pair{2, 5}, std::pair{3, 2},
                        std::pair{1, 4}}) {
        std::vector<uint8_t> img(static_cast<size_t>(c) * r);
        for (auto& v : img) v = static_cast<uint8_t>(rng() % 3 ? 200 + rng() % 40 : rng() % 90);
        const size_t n = img.size();
        std::vector<float> want, planes(4 * n, -7.0f);  // not cleared by the caller
        GradientChannelsByHand(want, img, c, r);
        float* ch[4] = {&planes[0], &planes[n], &planes[2 * n], &planes[3 * n]};
        build_gradient_channels(ch, img.data(), c, r);
        EXPECT_EQ(0, std::memcmp(planes.data(), want.data(), 4 * n * sizeof(float))) << c << "x" << r;
    }
}

TEST(LineScoring, WindowsAlongTheLine) {
    const auto m = Cascade(10, 12, 0.5f);
    ASSERT_TRUE(m);
    // N = 2 Ww + 5 = 25: last = 14, windows at 0, 5, 10, 14; a blank line
    // has every output 0.
    std::vector<uint8_t> blank(25 * 18, 200);
    std::vector<WindowRecord> w;
    int32_t n = -1;
    float contrast = -1;
    ASSERT_TRUE(classify_line_windows(*m, blank.data(), 25, 18, &w, &n, &contrast));
    ASSERT_EQ(n, 4);
    const int32_t starts[4] = {0, 5, 10, 14};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w[i].start, starts[i]);
        EXPECT_EQ(w[i].end, starts[i] + 10);
        EXPECT_EQ(w[i].bottom, 13);
        EXPECT_EQ(w[i].output, 0.0f);
    }
    EXPECT_EQ(contrast, 0.0f);
    // Paper of a fractional mean (levels 200 and 201 in turn, variance 0.25)
    // is as blank: its variance is not taken about a mean rounded down,
    // which would make it about 200.
    std::vector<uint8_t> grain(25 * 18);
    for (size_t i = 0; i < grain.size(); ++i) grain[i] = static_cast<uint8_t>(200 + (i + i / 25) % 2);
    ASSERT_TRUE(classify_line_windows(*m, grain.data(), 25, 18, &w, &n, &contrast));
    ASSERT_EQ(n, 4);
    for (const WindowRecord& r : w) EXPECT_EQ(r.output, 0.0f);
    EXPECT_EQ(contrast, 0.0f);
    // N at most Ww: no window.
    ASSERT_TRUE(classify_line_windows(*m, blank.data(), 10, 18, &w, &n, &contrast));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(w.empty());
    // A cascade whose window leaves the 18 rows is refused.
    const auto tall = Cascade(10, 17, 0.5f);
    ASSERT_TRUE(tall);
    EXPECT_FALSE(cascade_fits(*tall));
}

TEST(LineScoring, DrawnLinesGetTheirFields) {
    TextDrawer latin("DejaVuSans.ttf");
    ASSERT_TRUE(latin.ok());
    Page page(800, 400);
    latin.Draw(page, 20, 40, U"Scored lines of text", 30);
    latin.Draw(page, 600, 40, U"Down", 30, true);
    const auto m = Cascade(12, 14, 0.05f);
    ASSERT_TRUE(m);
    const int32_t b = 2;
    std::vector<TextLineBox> h(3), v(1);
    auto set = [&](TextLineBox& t, int32_t l, int32_t tp, int32_t r, int32_t bt) {
        t.field[0] = l / b;
        t.field[1] = tp / b;
        t.field[2] = r / b;
        t.field[3] = bt / b;
        for (int32_t f = 22; f <= 25; ++f) t.field[f] = 12345;
    };
    set(h[0], 20, 40, 330, 76);   // the text line
    set(h[1], 20, 200, 330, 236);  // blank paper
    set(h[2], 20, 40, 36, 76);    // shorter than a window once normalised
    set(v[0], 600, 40, 636, 200);
    ASSERT_EQ(score_candidate_lines(m.get(), &h, page.pixels.data(), 800, 400, b, 0), 0);
    ASSERT_EQ(score_candidate_lines(m.get(), &v, page.pixels.data(), 800, 400, b, 1), 0);
    for (const TextLineBox* t : {&h[0], &v[0]}) {
        EXPECT_GT(t->field[TextLineBox::kWindows], 4);
        EXPECT_GT(t->Float(TextLineBox::kAboveHalf), 0.0f);
        EXPECT_GT(t->Float(TextLineBox::kMeanOutput), 0.0f);
        EXPECT_LE(t->Float(TextLineBox::kMeanOutput), 0.9f + 1e-6f);
        EXPECT_GT(t->Float(TextLineBox::kContrast), 10.0f);
    }
    // Blank paper (resampled to a mix of 234 and 235) has no contrast.
    EXPECT_GT(h[1].field[TextLineBox::kWindows], 4);
    EXPECT_EQ(h[1].Float(TextLineBox::kMeanOutput), 0.0f);
    EXPECT_EQ(h[1].Float(TextLineBox::kAboveHalf), 0.0f);
    EXPECT_EQ(h[1].Float(TextLineBox::kContrast), 0.0f);
    for (int32_t f = 22; f <= 25; ++f) EXPECT_EQ(h[2].field[f], 0) << f;
    // A direction other than 0 or 1, or no cascade: -1, the fields stay.
    set(h[0], 20, 40, 330, 76);
    EXPECT_EQ(score_candidate_lines(m.get(), &h, page.pixels.data(), 800, 400, b, 2), -1);
    EXPECT_EQ(score_candidate_lines(nullptr, &h, page.pixels.data(), 800, 400, b, 0), -1);
    EXPECT_EQ(h[0].field[22], 12345);
}

}  // namespace
