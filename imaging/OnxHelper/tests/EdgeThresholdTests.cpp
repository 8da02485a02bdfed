/*
 * Checks the two edge-threshold entry points on small synthetic pages, chiefly by comparing
 * complete results instead of stored numbers. The page helpers draw shapes and add seeded noise,
 * Run8 and Run16 clear the outputs and call the kernels, and Reference computes the same outputs
 * pixel by pixel. ExpectSame then compares status, images and histograms. Further cases cover a
 * known square, sizes with nothing to decide, banding, accumulation, row steps, refused arguments
 * and loading by name.
 */
#include "imaging/OnxHelper/OnxHelper.h"

#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// With this budget each page here fits one band; only the banding test lowers it.
constexpr int32_t kBudget = 1 << 20;

struct Gray {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
    uint8_t& at(int32_t y, int32_t x) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t at(int32_t y, int32_t x) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Gray Page(int32_t width, int32_t height, uint8_t paper) {
    return Gray{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, paper)};
}

// x1 and y1 are exclusive, and nothing is clipped, so the rectangle has to lie within the page.
void Fill(Gray& g, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value) {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) g.at(y, x) = value;
}

// Sensor noise of +-amplitude around each value, seeded.
void AddNoise(Gray& g, int amplitude, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-amplitude, amplitude);
    // Clamping comes before the cast; otherwise a 3 lowered by 6 would wrap to 253 and turn a dark
    // pixel bright.
    for (auto& p : g.pixels) p = static_cast<uint8_t>(std::clamp(p + d(rng), 0, 255));
}

// The histograms start at zero because the kernels add to them. marked counts bytes equal to 1,
// the value the kernels write.
struct Result {
    int32_t status = 0;
    std::vector<uint8_t> marker;
    std::vector<uint8_t> threshold;
    std::array<int32_t, 64> dark{};
    std::array<int32_t, 64> edge{};
    int32_t marked() const { return static_cast<int32_t>(std::count(marker.begin(), marker.end(), 1)); }
};

struct Params {
    uint8_t selector = 0;
    int32_t level = 18;  // L = 26 - level as the callers derive it
    int32_t weight = 4;
    int32_t budget = kBudget;
};

// Level 18 gives 8, so the curvature limit is 40 and the gradient limit 32. Level 0 gives 130 and
// 104; level 25 would give 1, is raised to 5 and yields 25 and 20.
int32_t Curv(const Params& p) { return 5 * std::clamp(26 - p.level, 5, 100); }
int32_t Grad(const Params& p) { return 4 * std::clamp(26 - p.level, 5, 100); }

Result Run8(const Gray& g, const Params& p = {}) {
    Result r;
    r.marker.assign(g.pixels.size(), 0);
    r.threshold.assign(g.pixels.size(), 0);
    const RoiSize size{g.width, g.height};
    r.status = onxHelper_GetEdgeThreshold8u8u(g.pixels.data(), g.width, r.marker.data(), g.width, r.threshold.data(),
                                              g.width, &size, p.selector, Curv(p), Grad(p), p.weight, r.dark.data(),
                                              r.edge.data(), p.budget);
    return r;
}

Result Run16(const Gray& g, const Params& p = {}) {
    Result r;
    r.marker.assign(g.pixels.size(), 0);
    r.threshold.assign(g.pixels.size(), 0);
    // Each byte becomes one int16_t, so the source step doubles to 2 * width bytes while the
    // marker and threshold steps stay at width.
    std::vector<int16_t> wide(g.pixels.begin(), g.pixels.end());
    const RoiSize size{g.width, g.height};
    r.status = onxHelper_GetEdgeThreshold16s8u(wide.data(), 2 * g.width, r.marker.data(), g.width,
                                               r.threshold.data(), g.width, &size, p.selector, Curv(p), Grad(p),
                                               p.weight, r.dark.data(), r.edge.data());
    return r;
}

// The edge test written out pixel by pixel from its definition, in plain
// 32-bit arithmetic over the whole image, for comparison with the kernels.
Result Reference(const Gray& g, const Params& p) {
    static constexpr int kA[5][5] = {{4, 7, 8, 7, 4}, {7, 1, -16, 1, 7}, {8, -16, -53, -16, 8},
                                     {7, 1, -16, 1, 7}, {4, 7, 8, 7, 4}};
    Result r;
    r.status = 1;
    r.marker.assign(g.pixels.size(), 0);
    r.threshold.assign(g.pixels.size(), 0);
    const int32_t w = g.width, h = g.height;
    // Responses are kept in 32 bits, so this side has the exact values that the kernels hold in
    // 16. The two-pixel border stays 0 and is not read, because the test below reaches out only to
    // row 3 and column 3.
    std::vector<int32_t> resp(g.pixels.size(), 0);
    for (int32_t y = 2; y < h - 2; ++y)
        for (int32_t x = 2; x < w - 2; ++x) {
            int32_t s = 0;
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i) {
                    int k = kA[j][i];
                    // Only kernel A is written out; for the other selector its four -16 entries
                    // become -15, which is the whole difference between the two.
                    if (p.selector != 0 && k == -16) k = -15;
                    s += k * g.at(y + j - 2, x + i - 2);
                }
            resp[static_cast<size_t>(y) * w + x] = s;
        }
    for (int32_t y = 4; y <= h - 5; ++y)
        for (int32_t x = 4; x <= w - 5; ++x) {
            auto R = [&](int dy, int dx) { return resp[static_cast<size_t>(y + dy) * w + x + dx]; };
            auto S = [&](int dy, int dx) { return int32_t{g.at(y + dy, x + dx)}; };
            // The centre must be zero or negative, a condition the kernels check while collecting
            // candidates and not in IsEdge.
            if (R(0, 0) > 0) continue;
            // Pairs: {negative-side offsets}, gradient as signed sums.
            struct Dir {
                int ay, ax, by, bx;
            };
            // Left and right, above and below, upper right and lower left, upper left and lower
            // right. The entries of grads follow the same order, since one index d picks from
            // both.
            const Dir dirs[4] = {{0, -1, 0, 1}, {-1, 0, 1, 0}, {-1, 1, 1, -1}, {-1, -1, 1, 1}};
            const int32_t grads[4] = {
                S(-1, -2) + S(-1, -1) + S(1, -2) + S(1, -1) - S(-1, 1) - S(-1, 2) - S(1, 1) - S(1, 2),
                S(-2, -1) + S(-2, 1) + S(-1, -1) + S(-1, 1) - S(1, -1) - S(1, 1) - S(2, -1) - S(2, 1),
                S(0, -2) + S(1, -2) + S(2, -1) + S(2, 0) - S(-2, 0) - S(-2, 1) - S(-1, 2) - S(0, 2),
                S(0, 2) + S(1, 2) + S(2, 1) + S(2, 0) - S(-2, 0) - S(-2, -1) - S(-1, -2) - S(0, -2)};
            bool edge = false;
            for (int d = 0; d < 4 && !edge; ++d) {
                const int32_t ra = R(dirs[d].ay, dirs[d].ax), rb = R(dirs[d].by, dirs[d].bx);
                if (!((ra < 0 && rb > 0) || (ra > 0 && rb < 0))) continue;
                if (std::abs(grads[d]) > Grad(p)) {
                    edge = true;
                    break;
                }
                // Curvature: the 3 x 3 ring pixels nearer the negative side
                // (not beyond the line through the centre) count +1, the
                // three on the far side -1, the centre -2.
                const int ny = ra < 0 ? dirs[d].ay : dirs[d].by, nx = ra < 0 ? dirs[d].ax : dirs[d].bx;
                int32_t e = -2 * S(0, 0);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dy == 0 && dx == 0) continue;
                        // For the direction (0, -1) dot is -dx: the left column gives 1, the
                        // middle 0 and the right -1, so five pixels are added and three
                        // subtracted. For (-1, 1) the zeros fall on the upper left and lower right
                        // pixels, again five against three.
                        const int dot = dy * ny + dx * nx;
                        e += dot >= 0 ? S(dy, dx) : -S(dy, dx);
                    }
                if (std::abs(e) > Curv(p)) edge = true;
            }
            if (!edge) continue;
            int32_t m8 = 256;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dy || dx) m8 = std::min(m8, S(dy, dx));
            ++r.dark[std::min(m8, S(0, 0)) >> 2];
            ++r.edge[S(0, 0) >> 2];
            r.threshold[static_cast<size_t>(y) * w + x] =
                static_cast<uint8_t>((S(0, 0) * p.weight + m8 * (8 - p.weight)) >> 3);
            r.marker[static_cast<size_t>(y) * w + x] = 1;
        }
    return r;
}

void ExpectSame(const Result& a, const Result& b) {
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.marker, b.marker);
    EXPECT_EQ(a.threshold, b.threshold);
    EXPECT_EQ(a.dark, b.dark);
    EXPECT_EQ(a.edge, b.edge);
}

// A page of text-like strokes, a dot cluster and a grey patch with noise.
Gray TextPage(int32_t width, int32_t height, uint32_t seed) {
    Gray g = Page(width, height, 235);
    // Strokes are 3 to 5 columns wide and 7 to 10 rows high. The bounds y + 10 and x + 6 keep the
    // largest of them on the page.
    for (int32_t y = 12; y + 10 < height; y += 22)
        for (int32_t x = 10; x + 6 < width; x += 9) Fill(g, x, y, x + 3 + (x / 9) % 3, y + 7 + (x % 4), 30);
    // The patch is 20 x 15 and starts at a third of the width and half the height, so pages of 30
    // x 30 or more hold it.
    Fill(g, width / 3, height / 2, width / 3 + 20, height / 2 + 15, 140);
    AddNoise(g, 6, seed);
    return g;
}

TEST(EdgeThreshold, DarkSquareOnPaperMarksItsOutlineOnly) {
    Gray g = Page(64, 48, 220);
    Fill(g, 20, 14, 44, 34, 40);
    for (int32_t weight : {0, 4, 8}) {
        Params p;
        p.weight = weight;
        const Result r = Run8(g, p);
        ASSERT_EQ(r.status, 1);
        ASSERT_GT(r.marked(), 0);
        for (int32_t y = 0; y < g.height; ++y)
            for (int32_t x = 0; x < g.width; ++x) {
                const size_t i = static_cast<size_t>(y) * g.width + x;
                if (!r.marker[i]) {
                    EXPECT_EQ(r.threshold[i], 0);
                    continue;
                }
                // Within two pixels of the square's border, on either side.
                const bool nearX = x >= 18 && x <= 45, nearY = y >= 12 && y <= 35;
                // The core starts two pixels inside the square, where the whole 5 x 5 window of a
                // pixel is dark and nothing can change sign.
                const bool inside = x >= 22 && x <= 41 && y >= 16 && y <= 31;
                EXPECT_TRUE(nearX && nearY && !inside) << y << "," << x;
                // The blend of the pixel and its darkest neighbour.
                const int32_t own = g.at(y, x);
                // A light pixel of 220 at weight 4 gets (880 + 160) >> 3 = 130; a dark one gets 40
                // at each weight.
                EXPECT_EQ(r.threshold[i], (own * weight + 40 * (8 - weight)) >> 3) << y << "," << x;
            }
        // Every marked pixel touches the dark square: its darkest value is 40.
        EXPECT_EQ(r.dark[40 >> 2], r.marked());
        // A marked pixel adds one count to each histogram, so the bins of edge must sum to the
        // number of marks.
        int32_t edges = 0;
        for (int32_t c : r.edge) edges += c;
        EXPECT_EQ(edges, r.marked());
        ExpectSame(r, Reference(g, p));
    }
}

TEST(EdgeThreshold, MatchesItsDefinitionOnNoisyPagesForBothKernelsAndSources) {
    for (uint8_t selector : {0, 1}) {
        for (int32_t level : {0, 18, 25}) {
            // Width 97 leaves columns 4 to 92 to decide, eleven groups of eight and one column
            // over, so the end of the kernel's word scan is exercised as well.
            const Gray g = TextPage(97, 83, 7u + level + selector);
            Params p;
            p.selector = selector;
            p.level = level;
            p.weight = 5;
            const Result r = Run8(g, p);
            ASSERT_GT(r.marked(), 0);
            ExpectSame(r, Reference(g, p));
            ExpectSame(Run16(g, p), r);
        }
    }
}

TEST(EdgeThreshold, SelectorChangesTheKernel) {
    const Gray g = TextPage(97, 83, 3);
    Params a, b;
    b.selector = 1;
    // Guards against a selector that is ignored: on this page the two kernels have to mark
    // different pixels.
    EXPECT_NE(Run8(g, a).marker, Run8(g, b).marker);
}

TEST(EdgeThreshold, FlatAndTinyImagesMarkNothing) {
    struct Case {
        int32_t width, height;
    };
    // The flat 40 x 30 page runs the full pass: its responses are -9 * 200 = -1800, so no pixel is
    // a candidate. The others have a side below nine, for which the pass reports success without
    // deciding a pixel.
    for (const Case c : {Case{40, 30}, Case{8, 30}, Case{30, 8}, Case{5, 8}, Case{1, 1}}) {
        Gray g = Page(c.width, c.height, 200);
        // The small ones carry a dark quarter that would be marked on a larger page.
        if (c.width <= 9 || c.height <= 9) Fill(g, c.width / 2, c.height / 2, c.width, c.height, 10);
        const Result r = Run8(g);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.marked(), 0) << c.width << "x" << c.height;
        EXPECT_EQ(r.dark, (std::array<int32_t, 64>{}));
        EXPECT_EQ(r.edge, (std::array<int32_t, 64>{}));
    }
}

TEST(EdgeThreshold, BandsGiveTheResultOfOnePass) {
    // Budgets that give bands of 9 rows, of B rows and a last band of 9
    // rows (height B + 1), of uneven rests, and one pass.
    const int32_t width = 61;
    const Gray g = TextPage(width, 131, 11);
    const Result whole = Run8(g);
    ASSERT_GT(whole.marked(), 0);
    // Nine rows decide one row per band. At 130 the first band decides rows 4 to 125 and the
    // second, with the nine rows from 122, row 126 alone. At 17 the last band has 14 rows.
    for (int32_t bandRows : {9, 10, 17, 130, 131}) {
        Params p;
        p.budget = bandRows * 2 * width;
        ExpectSame(Run8(g, p), whole);
    }
    Params tiny;
    tiny.budget = 0;
    ExpectSame(Run8(g, tiny), whole);
}

TEST(EdgeThreshold, HistogramsAccumulateAcrossCalls) {
    const Gray g = TextPage(50, 40, 5);
    const Result once = Run8(g);
    // The second call starts from the counts of the first but gets its own cleared images.
    Result twice = once;
    const RoiSize size{g.width, g.height};
    std::vector<uint8_t> marker(g.pixels.size()), threshold(g.pixels.size());
    ASSERT_EQ(onxHelper_GetEdgeThreshold8u8u(g.pixels.data(), g.width, marker.data(), g.width, threshold.data(),
                                             g.width, &size, 0, Curv({}), Grad({}), 4, twice.dark.data(),
                                             twice.edge.data(), kBudget),
              1);
    EXPECT_EQ(size.width, 50);
    EXPECT_EQ(size.height, 40);
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(twice.dark[i], 2 * once.dark[i]);
        EXPECT_EQ(twice.edge[i], 2 * once.edge[i]);
    }
}

TEST(EdgeThreshold, StepsAndOutOfRangeValues) {
    // Images with their own row steps; marks land at the same places.
    const Gray g = TextPage(40, 36, 9);
    const Result plain = Run8(g);
    const int32_t step = 48;
    // Eight padding bytes of 0xEE end each source row. Were they taken for pixels, marks near the
    // right edge could change; the marker's own padding has to stay 0.
    std::vector<uint8_t> src(static_cast<size_t>(step) * g.height, 0xEE), marker(src.size()), threshold(src.size());
    for (int32_t y = 0; y < g.height; ++y) std::copy_n(&g.pixels[static_cast<size_t>(y) * g.width], g.width, &src[static_cast<size_t>(y) * step]);
    std::array<int32_t, 64> dark{}, edge{};
    const RoiSize size{g.width, g.height};
    ASSERT_EQ(onxHelper_GetEdgeThreshold8u8u(src.data(), step, marker.data(), step, threshold.data(), step, &size, 0,
                                             Curv({}), Grad({}), 4, dark.data(), edge.data(), kBudget),
              1);
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < step; ++x) {
            const size_t i = static_cast<size_t>(y) * step + x;
            EXPECT_EQ(marker[i], x < g.width ? plain.marker[static_cast<size_t>(y) * g.width + x] : 0);
        }
    EXPECT_EQ(dark, plain.dark);

    // 16-bit values beyond 0 to 255 count in the end bins.
    std::vector<int16_t> wide(static_cast<size_t>(40) * 30, 1000);
    // Both values lie outside the range of the bins: -300 is counted in bin 0 and 1000 in bin 63.
    for (int32_t y = 10; y < 20; ++y)
        for (int32_t x = 10; x < 20; ++x) wide[static_cast<size_t>(y) * 40 + x] = -300;
    std::vector<uint8_t> m(wide.size()), t(wide.size());
    dark.fill(0);
    edge.fill(0);
    const RoiSize wsize{40, 30};
    ASSERT_EQ(onxHelper_GetEdgeThreshold16s8u(wide.data(), 80, m.data(), 40, t.data(), 40, &wsize, 0, 40, 32, 4,
                                              dark.data(), edge.data()),
              1);
    int32_t counted = 0;
    for (int32_t c : edge) counted += c;
    EXPECT_EQ(counted, static_cast<int32_t>(std::count(m.begin(), m.end(), 1)));
    EXPECT_EQ(counted, edge[0] + edge[63]);
}

TEST(EdgeThreshold, RefusesMissingArguments) {
    const Gray g = Page(20, 20, 100);
    std::vector<uint8_t> m(400), t(400);
    std::array<int32_t, 64> dark{}, edge{};
    const RoiSize size{20, 20}, empty{0, 20};
    // Each call has a single bad argument, so the 0 can come only from that one.
    EXPECT_EQ(onxHelper_GetEdgeThreshold8u8u(nullptr, 20, m.data(), 20, t.data(), 20, &size, 0, 40, 32, 4, dark.data(),
                                             edge.data(), kBudget),
              0);
    EXPECT_EQ(onxHelper_GetEdgeThreshold8u8u(g.pixels.data(), 20, m.data(), 20, t.data(), 20, nullptr, 0, 40, 32, 4,
                                             dark.data(), edge.data(), kBudget),
              0);
    EXPECT_EQ(onxHelper_GetEdgeThreshold8u8u(g.pixels.data(), 20, m.data(), 20, t.data(), 20, &empty, 0, 40, 32, 4,
                                             dark.data(), edge.data(), kBudget),
              0);
    EXPECT_EQ(onxHelper_GetEdgeThreshold16s8u(nullptr, 40, m.data(), 20, t.data(), 20, &size, 0, 40, 32, 4,
                                              dark.data(), edge.data()),
              0);
}

TEST(EdgeThreshold, LibraryExportsItsSixKernelsByName) {
    plat::HMODULE module = plat::LoadLibraryExA(ONXHELPER_TEST_LIBRARY, nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    using Fn8 = decltype(&onxHelper_GetEdgeThreshold8u8u);
    // The type comes from the header's declaration, so the call below keeps its signature; the
    // plain name can be looked up because the function is extern "C".
    auto fn = reinterpret_cast<Fn8>(plat::GetProcAddress(module, "onxHelper_GetEdgeThreshold8u8u"));
    ASSERT_NE(fn, nullptr);
    for (const char* name : {"onxHelper_GetEdgeThreshold16s8u", "onxHelper_BinarizeTo8uCombined", "onxHelper_BinarizeTo8u",
                             "onxHelper_SumFilter8u", "onxHelper_SumFilter8u16s"})
        EXPECT_NE(plat::GetProcAddress(module, name), nullptr) << name;
    const Gray g = TextPage(60, 50, 2);
    Result r;
    r.marker.assign(g.pixels.size(), 0);
    r.threshold.assign(g.pixels.size(), 0);
    const RoiSize size{g.width, g.height};
    r.status = fn(g.pixels.data(), g.width, r.marker.data(), g.width, r.threshold.data(), g.width, &size, 0, Curv({}),
                  Grad({}), 4, r.dark.data(), r.edge.data(), kBudget);
    ExpectSame(r, Run8(g));
    plat::FreeLibrary(module);
}

}  // namespace
