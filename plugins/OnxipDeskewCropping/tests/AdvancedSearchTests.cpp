// The advanced engine's searches on analysis images: edge points on scan
// lines, document lines by voting, completion of missing sides and the tab
// check. Pages are drawn at 200 dpi in grey, as the engine analyses them.
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/advanced/DocumentPosition.h"
#include "plugins/OnxipDeskewCropping/advanced/ImageCopies.h"
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/advanced/ScanLineEdges.h"
#include "plugins/OnxipDeskewCropping/advanced/SideCompletion.h"
#include "plugins/OnxipDeskewCropping/advanced/SinCosTable.h"
#include "plugins/OnxipDeskewCropping/advanced/TabCheck.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace advanced;
using onxdc_test::DrawPage;
using onxdc_test::PageSpec;

constexpr double kMm = 200 / 25.4;

// A drawn page with the engine's two scratch arrays.
struct Analysed {
    PageSpec spec;
    onxdc_test::DocTruth truth{};
    OnxipImageInfo image{};
    int32_t t = 0;
    std::vector<int32_t> profile, gradient;
    explicit Analysed(const PageSpec& s) : spec(s), image(DrawPage(s, &truth)) {
        t = ImageDiagonal(image);
        profile.assign(t, 0);
        gradient.assign(t, 0);
        BuildSinCosTable();
    }
    ~Analysed() { OnxipCommonFreeMem(image.data); }
};

// A 100 x 70 mm document at (left, top) of a 140 x 100 mm scan at 200 dpi.
PageSpec SmallDocument(double left = 150, double top = 120, double degrees = 0) {
    PageSpec s;
    s.width = 1102;
    s.height = 787;
    s.dpi = 200;
    s.bits = 8;
    s.docWidth = 787;
    s.docHeight = 551;
    s.left = left;
    s.top = top;
    s.angleDegrees = degrees;
    return s;
}

// A grey image of three equal rows holding the values given, with the
// profile and gradient of its middle row.
struct ScanRow {
    OnxipImageInfo image{};
    std::vector<uint8_t> pixels;
    int32_t n;
    std::vector<int32_t> profile, gradient;
    explicit ScanRow(const std::vector<uint8_t>& row)
        : pixels(row.size() * 3), n(static_cast<int32_t>(row.size())), profile(n), gradient(n) {
        for (int r = 0; r < 3; ++r) std::copy(row.begin(), row.end(), pixels.begin() + r * row.size());
        image.bitsPerPixel = 8;
        image.dpi = 200;
        image.width = static_cast<uint32_t>(n);
        image.height = 3;
        image.bytesPerLine = image.width;
        image.data = pixels.data();
        BuildRowProfile(image, 1, profile.data());
        BuildGradient(profile.data(), 0, n - 1, gradient.data());
    }
};

std::vector<uint8_t> Runs(std::initializer_list<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> v;
    for (const auto& [count, value] : runs) v.insert(v.end(), count, value);
    return v;
}

// The near and far edge of a scan line: the first and the last bright
// pixel of the document (the gradient of the 3 x 3 means peaks there by a
// hair of rounding).
TEST(ScanLineEdges, NearAndFarEdgeOfAScanLine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> row;
        int32_t minGap;
        bool streakTest;
        int32_t nearAt, farAt;
    };
    const Case cases[] = {
        {"document in the middle", Runs({{40, 10}, {100, 210}, {40, 10}}), 20, true, 40, 139},
        {"bright from end to end", Runs({{180, 210}}), 20, true, -1, -1},
        {"thin line skipped", Runs({{20, 10}, {2, 210}, {28, 10}, {100, 210}, {50, 10}}), 20, true, 50, 149},
        {"thin line without the streak test", Runs({{20, 10}, {2, 210}, {28, 10}, {100, 210}, {50, 10}}), 20, false,
         19, 149},
        {"edges closer than the gap", Runs({{40, 10}, {15, 210}, {40, 10}}), 20, true, 40, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanRow line(c.row);
        int32_t nearAt = 0, farAt = 0;
        FindEdgePair(line.gradient.data(), line.profile.data(), line.n - 2, c.minGap, c.streakTest, &nearAt, &farAt);
        EXPECT_EQ(nearAt, c.nearAt);
        EXPECT_EQ(farAt, c.farAt);
    }
}

// A 300-dpi image is sampled on rows 23, 47, 70, ... (every 2 mm); each row
// across a document gives its left and right edge.
TEST(ScanLineEdges, RowsEvery2Millimetres) {
    PageSpec spec = SmallDocument(100, -10);
    spec.dpi = 300;
    spec.docHeight = 900;
    const Analysed page(spec);
    std::vector<int32_t> profile(page.t), gradient(page.t);
    PointList left, right;
    FindRowEdges(page.image, profile.data(), gradient.data(), &left, &right);
    ASSERT_GE(left.size(), 3u);
    EXPECT_EQ(left[0].y, 23);
    EXPECT_EQ(left[1].y, 47);
    EXPECT_EQ(left[2].y, 70);
    EXPECT_EQ(left.size(), right.size());
    for (const ScanPoint& p : left) EXPECT_EQ(p.x, 100);
    for (const ScanPoint& p : right) EXPECT_EQ(p.x, 886);
}

// A straight page gives two vertical and two flat lines at its edges and
// angle 0; a skewed one gives the skew; both with all four sides found.
TEST(DocumentLines, FourSidesAndTheSkew) {
    for (double degrees : {0.0, 2.0, -3.25}) {
        SCOPED_TRACE(degrees);
        Analysed page(SmallDocument(150, 120, degrees));
        DocLine lines[4];
        double angle = 9;
        int32_t count = 0;
        EdgeLists lists;
        ASSERT_EQ(GetDocumentPosition(page.image, lines, page.profile.data(), page.gradient.data(), page.t, &angle,
                                      &count, &lists, 1.0),
                  kAdvancedOk);
        EXPECT_EQ(count, 4);
        EXPECT_NEAR(angle * 180 / std::numbers::pi, degrees, 0.1);
        for (const EdgeList& l : lists) {
            EXPECT_GT(l.size(), 10u);
            for (const EdgePoint& p : l) EXPECT_EQ(p.state, -1);
        }
        if (degrees == 0) {
            DocLine rect[4] = {lines[0], lines[1], lines[2], lines[3]};
            OrderSides(rect);
            EXPECT_TRUE(rect[0].vertical);
            EXPECT_NEAR(rect[0].x, 150, 1);
            EXPECT_NEAR(rect[1].intercept, -(120 + 550), 1);
            EXPECT_NEAR(rect[2].x, 150 + 786, 1);
            EXPECT_NEAR(rect[3].intercept, -120, 1);
        }
    }
}

// Each side found lies along the document's edge from end to end, whatever
// the skew, so that an outer rectangle through the sides takes no backing: a
// 7 x 9.5 inch sheet analysed as it is at 150 dpi. With pixel centres at
// whole numbers, the near sides (left, top) lie a pixel and a half inside
// the drawn edge, the far ones (right, bottom) on it. The vote alone, on
// its grid of 0.2 degree, left the top side at 2.5 degrees nearly 2 pixels
// off at one end.
TEST(DocumentLines, SidesLieOnTheEdgesFromEndToEnd) {
    for (double degrees : {-4.3, -1.3, 2.5}) {
        SCOPED_TRACE(degrees);
        PageSpec spec;
        spec.width = 1200;
        spec.height = 1560;
        spec.dpi = 150;
        spec.bits = 8;
        spec.docWidth = 1050;
        spec.docHeight = 1425;
        spec.left = 75;
        spec.top = 67;
        spec.angleDegrees = degrees;
        Analysed page(spec);
        DocLine lines[4];
        double angle = 0;
        int32_t count = 0;
        ASSERT_EQ(GetDocumentPosition(page.image, lines, page.profile.data(), page.gradient.data(), page.t, &angle,
                                      &count, nullptr, 1.0),
                  kAdvancedOk);
        ASSERT_EQ(count, 4);
        OrderSides(lines);
        // Left, bottom, right and top, each between two drawn corners
        // (top-left, top-right, bottom-right, bottom-left).
        const int ends[4][2] = {{0, 3}, {3, 2}, {2, 1}, {1, 0}};
        const double inside[4] = {-1.5, 0, 0, -1.5};
        for (int side = 0; side < 4; ++side) {
            const DocLine& l = lines[side];
            for (int e : ends[side]) {
                const double col = page.truth.corners[e][0] - 0.5, row = page.truth.corners[e][1] - 0.5;
                // From the line to the corner: rightwards for a steep side,
                // downwards for a flat one.
                const double across = l.vertical             ? col - l.x
                                      : std::fabs(l.slope) > 1 ? col - (-row - l.intercept) / l.slope
                                                               : row + (l.slope * col + l.intercept);
                EXPECT_NEAR(across, inside[side], 0.3) << "side " << side << ", corner " << e;
            }
        }
    }
}

// A lone edge at 10 degrees is not completed; a lone flat edge is, with a
// seed 50 mm inside the document and a probe across, and its count stays 1;
// two vertical edges (a document longer than the scan) get a row probe
// between them; an image without any edge has no document.
TEST(DocumentLines, LoneEdgesAndBlankPages) {
    struct Case {
        const char* name;
        PageSpec spec;
        int32_t result, count;
    };
    PageSpec slanted = SmallDocument(400, -800, 10);
    slanted.docWidth = 2000;
    slanted.docHeight = 2500;
    PageSpec flat = SmallDocument(-200, 300);
    flat.docWidth = 1600;
    flat.docHeight = 1000;
    PageSpec upright = SmallDocument(400, -200);
    upright.docWidth = 600;
    upright.docHeight = 1300;
    PageSpec blank = SmallDocument(2000, 2000);
    const Case cases[] = {
        {"lone edge at 10 degrees", slanted, kAdvancedNotFound, 1},
        {"lone flat edge", flat, kAdvancedOk, 1},
        {"two vertical edges", upright, kAdvancedOk, 2},
        {"blank page", blank, kAdvancedNotFound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed page(c.spec);
        DocLine lines[4] = {};
        double angle = 0;
        int32_t count = -1;
        EXPECT_EQ(GetDocumentPosition(page.image, lines, page.profile.data(), page.gradient.data(), page.t, &angle,
                                      &count, nullptr, 1.0),
                  c.result);
        EXPECT_EQ(count, c.count);
        if (c.result != kAdvancedOk) continue;
        if (lines[0].vertical) {
            // The left and right edges, a row probe between them.
            ASSERT_TRUE(lines[1].vertical);
            EXPECT_NEAR(std::min(lines[0].x, lines[1].x), 400, 1);
            EXPECT_NEAR(std::max(lines[0].x, lines[1].x), 1000, 1);
            EXPECT_FALSE(lines[2].vertical);
            EXPECT_EQ(lines[2].slope, 0);
            EXPECT_EQ(lines[3].intercept, lines[2].intercept);
            continue;
        }
        // The top edge, its parallel seed 50 mm down, a vertical probe
        // between them.
        EXPECT_NEAR(lines[0].intercept, -300, 1);
        EXPECT_NEAR(lines[1].intercept, lines[0].intercept - 50 * kMm, 1e-6);
        EXPECT_TRUE(lines[2].vertical);
        EXPECT_EQ(lines[3].x, lines[2].x);
    }
}

// The vote's counters cell by cell as the row-major table counts them
// (row = t + rho, 900 columns a row).
std::vector<uint8_t> RowMajorVotes(int32_t t, const PointList points[4]) {
    std::vector<uint8_t> table(static_cast<size_t>(t) * 2 * 900, 0);
    const double* sinCos = SinCosTable();
    for (int32_t side = 0; side < 4; ++side)
        for (const ScanPoint& p : points[side])
            for (int32_t k = 0; k < 900; ++k) {
                const double v = p.x * sinCos[4 * k + 1] - p.y * sinCos[4 * k];
                const auto rho = std::clamp(static_cast<int32_t>(v + (v >= 0 ? 0.5 : -0.5)), -t, t - 1);
                ++table[static_cast<size_t>(rho + t) * 900 + k];
            }
    return table;
}

// The column-major vote and the poll of its spans against the row-major
// table's whole poll on the same points: the same entries in the same
// order (ties of equal votes too), and the table left all zero for the
// next page. The edge points of drawn pages, points all over the table, a
// side of 300 points (counters that wrap past 255) and no points.
TEST(DocumentLines, PollOfTheVotedSpansEqualsTheWholeTable) {
    enum class Points { kStraightPage, kSkewedPage, kEverywhere, kWrapping, kNone };
    BuildSinCosTable();
    for (Points kind : {Points::kStraightPage, Points::kSkewedPage, Points::kEverywhere, Points::kWrapping,
                        Points::kNone}) {
        SCOPED_TRACE(static_cast<int>(kind));
        int32_t t = 600;
        PointList points[4];
        if (kind == Points::kStraightPage || kind == Points::kSkewedPage) {
            Analysed page(SmallDocument(150, 120, kind == Points::kSkewedPage ? -3.25 : 0));
            t = page.t;
            FindRowEdges(page.image, page.profile.data(), page.gradient.data(), &points[0], &points[2]);
            FindColumnEdges(page.image, page.profile.data(), page.gradient.data(), &points[3], &points[1]);
            ASSERT_GT(points[0].size() + points[3].size(), 50u);
        }
        std::mt19937 rng(7);
        for (int32_t i = 0; kind == Points::kEverywhere && i < 400; ++i)
            points[i % 4].push_back(ScanPoint{static_cast<int32_t>(rng() % 420), static_cast<int32_t>(rng() % 420)});
        for (int32_t i = 0; kind == Points::kWrapping && i < 300; ++i) points[0].push_back(ScanPoint{100, i});

        std::vector<uint8_t> whole = RowMajorVotes(t, points);
        PollList want, got;
        PollAccumulator(whole.data(), t, &want);
        std::vector<uint8_t> table(whole.size(), 0);
        auto spans = std::make_unique<VoteSpans>();
        ASSERT_TRUE(VoteEdgePoints(table.data(), t, points, spans.get()));
        for (int32_t k = 0; k < 900; ++k)
            for (int32_t row = 0; row < 2 * t; ++row)
                ASSERT_EQ(table[static_cast<size_t>(k) * 2 * t + row], whole[static_cast<size_t>(row) * 900 + k])
                    << k << "," << row;
        PollVotedCells(table.data(), t, *spans, &got);
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0);
        EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](uint8_t v) { return v == 0; }));
        if (kind == Points::kNone) {
            EXPECT_EQ(got.votes[0], 0);
        }
    }
}

PollList Poll(std::initializer_list<std::array<int32_t, 3>> entries) {
    PollList p{};
    int i = 0;
    for (const auto& e : entries) {
        p.votes[i] = e[0];
        p.theta[i] = e[1];
        p.rho[i] = e[2];
        ++i;
    }
    return p;
}

// Two strong parallel lines closer than 12.5 mm make one line; entries of
// fewer than 10 votes never open or join a group; parallel and
// perpendicular groups are chosen by their distance.
TEST(DocumentLines, GroupsOfThePollList) {
    struct Case {
        const char* name;
        PollList poll;
        int32_t chosen;
        double theta0;
    };
    // 8 pixels a millimetre: lines closer than 100 pixels are one.
    const Case cases[] = {
        {"close parallels", Poll({{100, 0, 100}, {95, 2, 160}}), 1, 1},
        {"weak entries", Poll({{100, 0, 100}, {9, -900, 500}, {9, 0, 700}}), 1, 0},
        {"rectangle", Poll({{100, 0, 100}, {90, -900, 50}, {80, 0, 900}, {70, -900, 1200}, {60, 4, 120}}), 4, 0},
        {"too few votes", Poll({{9, 0, 100}}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double theta[4] = {}, rho[4] = {};
        int32_t votes[4] = {};
        EXPECT_EQ(Make8Groups(theta, votes, c.poll, rho, 8), c.chosen);
        if (c.chosen) {
            EXPECT_DOUBLE_EQ(theta[0], c.theta0);
        }
    }
    // Theta 0 is vertical, -900 and 900 flat, on the line's side of the
    // origin.
    const double theta[4] = {0, -900, 900, 450};
    const double rho[4] = {120, 40, 40, 0};
    DocLine lines[4];
    Get4LinesFromRhoTheta(4, lines, theta, rho);
    EXPECT_TRUE(lines[0].vertical);
    EXPECT_DOUBLE_EQ(lines[0].x, 120);
    EXPECT_NEAR(lines[1].slope, 0, 1e-12);
    EXPECT_NEAR(lines[1].intercept, -40, 1e-9);
    EXPECT_DOUBLE_EQ(lines[2].intercept, -40);
    EXPECT_NEAR(lines[3].slope, -1, 1e-12);
    // The line best aligned with the others (the first of equals) comes
    // first: sums 30, 15 and 15 tenths of a degree.
    const double skewed[3] = {35, -880, 20};
    DocLine three[4] = {DocLine{1, 1, 0, 0}, DocLine{0, 0, 0, -2}, DocLine{1, 3, 0, 0}, {}};
    ExamineLineOrder(3, three, skewed);
    EXPECT_EQ(three[0].intercept, -2);
    EXPECT_EQ(three[1].x, 1);
}

// The primitives of the side searches: a line outside the image samples
// nothing; a 2-pixel line on equal background is background (a streak), a
// document edge or a run brighter than grey 32 is content.
TEST(MissingSides, ProfilesAlongLinesAndBackground) {
    const Analysed page(SmallDocument());
    std::vector<int32_t> profile(page.t);
    for (const DocLine& outside : {DocLine{1, -50, 0, 0}, DocLine{0, 0, 0, 100}, DocLine{0, 0, 0.5, 800}}) {
        int32_t start = 0, end = 2000;
        SampleLineProfile(outside, page.image, &end, &start, profile.data());
        EXPECT_EQ(start, -1);
        EXPECT_EQ(end, -1);
    }
    // A vertical line through the document from row 0 to the bottom: all of
    // its rows inside the image, from 1.
    int32_t start = 2000, end = -5;
    SampleLineProfile(DocLine{1, 400, 0, 0}, page.image, &end, &start, profile.data());
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 785);

    struct Case {
        const char* name;
        std::vector<uint8_t> row;
        bool background;
    };
    const Case cases[] = {
        {"dark", Runs({{80, 10}}), true},
        {"2-pixel line on equal background", Runs({{30, 10}, {2, 120}, {48, 10}}), true},
        {"2-pixel line between two levels", Runs({{30, 10}, {2, 120}, {48, 30}}), false},
        {"document edge", Runs({{30, 10}, {50, 220}}), false},
        {"grey 40 without edges", Runs({{80, 40}}), false},
        {"grey 30 without edges", Runs({{80, 30}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanRow line(c.row);
        EXPECT_EQ(IsBackgroundProfile(line.gradient.data(), line.profile.data(), 0, line.n - 1), c.background);
    }
}

// Seeds of missing sides: one vertical side gets a parallel 50 mm away on
// the document (the one on the background side is passed over); two flat
// sides get a vertical probe swept toward column 0 by halves; three sides
// get the fourth parallel to the single one, 50 mm into the document.
TEST(MissingSides, SeedsLieOnTheDocument) {
    {
        SCOPED_TRACE("one side");
        Analysed page(SmallDocument(450, 120));
        DocLine lines[4] = {DocLine{1, 450, 0, 0}};
        ASSERT_TRUE(FindOppositeSide(page.image, lines, page.profile.data(), page.gradient.data(), page.t));
        EXPECT_TRUE(lines[1].vertical);
        EXPECT_NEAR(lines[1].x, 450 + 50 * kMm, 1e-9);
    }
    {
        SCOPED_TRACE("two flat sides in the left half");
        PageSpec spec = SmallDocument(30, 120);
        spec.docWidth = 300;
        Analysed page(spec);
        DocLine lines[4] = {DocLine{0, 0, 0, -120}, DocLine{0, 0, 0, -670}};
        ASSERT_TRUE(CompleteSides(page.image, lines, 2, page.profile.data(), page.gradient.data(), page.t));
        EXPECT_TRUE(lines[2].vertical);
        EXPECT_DOUBLE_EQ(lines[2].x, 1101 / 4.0);
        EXPECT_DOUBLE_EQ(lines[3].x, lines[2].x);
        // Nothing between them: no probe meets a document.
        DocLine empty[4] = {DocLine{0, 0, 0, -20}, DocLine{0, 0, 0, -60}};
        EXPECT_FALSE(CompleteSides(page.image, empty, 2, page.profile.data(), page.gradient.data(), page.t));
    }
    {
        SCOPED_TRACE("three sides");
        PageSpec spec = SmallDocument(150, 120);
        spec.docHeight = 900;  // past the bottom of the scan
        Analysed page(spec);
        DocLine lines[4] = {DocLine{1, 150, 0, 0}, DocLine{1, 936, 0, 0}, DocLine{0, 0, 0, -120}};
        ASSERT_TRUE(CompleteSides(page.image, lines, 3, page.profile.data(), page.gradient.data(), page.t));
        EXPECT_FALSE(lines[3].vertical);
        EXPECT_NEAR(lines[3].intercept, -120 - 50 * kMm, 1e-9);
    }
}

// The tab check pushes each side out to the last probe that meets the
// document: a plain page has no tab and keeps its lines; a 10 mm tab on the
// right side moves that side (at its own index) to the tab's edge; a seed
// of a missing side moves to the real side; a side at the image border
// stays.
TEST(TabCheck, SidesPushedToTheDocumentsOutline) {
    struct Case {
        const char* name;
        PageSpec spec;
        DocLine lines[4];
        int32_t count;
        bool tab;
        int32_t moved;        // index of the line that moves, -1 none
        DocLine movedTo;
    };
    PageSpec tabbed = SmallDocument();
    tabbed.tabDepth = 10 * kMm;
    tabbed.tabTop = 150;
    tabbed.tabLength = 200;
    PageSpec atBorder = SmallDocument(0, 120);
    const Case cases[] = {
        {"plain page", SmallDocument(),
         {DocLine{0, 0, 0, -120}, DocLine{1, 936, 0, 0}, DocLine{0, 0, 0, -670}, DocLine{1, 150, 0, 0}}, 4, false,
         -1, {}},
        {"tab on the right side", tabbed,
         {DocLine{0, 0, 0, -120}, DocLine{1, 936, 0, 0}, DocLine{0, 0, 0, -670}, DocLine{1, 150, 0, 0}}, 4, true, 1,
         DocLine{1, 936 + 10 * kMm, 0, 0}},
        {"seed of the bottom", SmallDocument(),
         {DocLine{1, 150, 0, 0}, DocLine{1, 936, 0, 0}, DocLine{0, 0, 0, -120}, DocLine{0, 0, 0, -120 - 50 * kMm}},
         3, true, 3, DocLine{0, 0, 0, -670}},
        {"side at the border", atBorder,
         {DocLine{1, 0, 0, 0}, DocLine{0, 0, 0, -670}, DocLine{1, 786, 0, 0}, DocLine{0, 0, 0, -120}}, 4, false, -1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed page(c.spec);
        DocLine out[4];
        EXPECT_EQ(CheckTabs(out, page.profile.data(), page.image, page.gradient.data(), page.t, c.lines, c.count),
                  c.tab);
        for (int32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const DocLine& want = i == c.moved ? c.movedTo : c.lines[i];
            EXPECT_EQ(out[i].vertical, want.vertical);
            // Pushed sides end within a pixel of the outline.
            const double tolerance = i == c.moved ? 1.5 : 0;
            EXPECT_NEAR(want.vertical ? out[i].x : out[i].intercept, want.vertical ? want.x : want.intercept,
                        tolerance);
        }
    }
}

}  // namespace
