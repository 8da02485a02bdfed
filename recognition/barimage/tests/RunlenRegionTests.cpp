// Run-length tables: polygon regions, counts and centroids, drawing runs
// back into images, transposition and the label under a point.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/Runlen.h"
#include "recognition/barimage/tests/BarimageTestImages.h"

namespace {

using barimagetest::Draw;
using barimagetest::Pattern;
using barimagetest::Pixel;
using barimagetest::Raised;
using barimagetest::ReferenceRuns;
using barimagetest::Runs;
using barimagetest::SetPixel;
using barimagetest::Span;
using barimagetest::UnitOf;

template <class Table>
class RunRegion : public ::testing::Test {};
using Tables = ::testing::Types<CRunlen32, CRunlen>;
TYPED_TEST_SUITE(RunRegion, Tables);

TYPED_TEST(RunRegion, PolygonsGiveOneSpanPerLine) {
    TypeParam t;
    const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    t.CreateRegion(triangle, 3);
    ASSERT_NE(t.region, nullptr);
    EXPECT_EQ(t.region->ymin, 0);
    EXPECT_EQ(t.region->ymax, 10);
    EXPECT_EQ(t.region->xmax, 10);
    for (LONG y = 0; y <= 10; ++y) {
        EXPECT_EQ((&t.region->span[0])[y].xl, 0) << y;
        EXPECT_EQ((&t.region->span[0])[y].xr, 10 - y) << y;
    }
    const POINT dot[] = {{4, 6}, {4, 6}, {4, 6}};
    t.CreateRegion(dot, 3);
    EXPECT_EQ(t.region->ymin, 6);
    EXPECT_EQ(t.region->ymax, 6);
    EXPECT_EQ(t.region->span[0].xl, 4);
    EXPECT_EQ(t.region->span[0].xr, 4);
    const POINT row[] = {{1, 5}, {4, 5}, {9, 5}};
    std::vector<POINT> many(33, POINT{1, 1});
    struct Case {
        const POINT* points;
        LONG count;
    };
    for (const Case c : {Case{row, 3}, Case{triangle, 2}, Case{many.data(), 33}, Case{nullptr, 3}}) {
        const CImpException e = Raised([&] { t.CreateRegion(c.points, c.count); });
        EXPECT_EQ(e.errcd, IMP_E_PARAM);
        EXPECT_EQ(e.text, UnitOf<TypeParam>("region"));
        EXPECT_EQ(t.region, nullptr);
    }
}

TYPED_TEST(RunRegion, CountsAndFlagsInsideTheRegion) {
    // A black square 0..19 x 0..19 and a far blob at 30..32 x 2..3.
    std::vector<Span> spans;
    for (LONG y = 0; y < 20; ++y) spans.emplace_back(0, 19, y);
    spans.emplace_back(30, 32, 2);
    spans.emplace_back(30, 32, 3);
    const CImpImage image = Draw(40, 20, spans);
    TypeParam t;
    t.Build(&image, nullptr).Labeling();
    ASSERT_EQ(t.nlabel, 2);
    const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    t.CreateRegion(triangle, 3);
    EXPECT_EQ(t.CountInRegion(), 66);  // 11 + 10 + ... + 1
    EXPECT_EQ(t.run[0].label, 0);      // the piece index of the first run
    EXPECT_EQ(t.run[3].label, -1);     // the blob's first run (line 2) lies outside
    EXPECT_EQ(t.rnp[15].run->label, 17);  // lines below the region keep their label field
    RECT inside;
    const LONG square = t.label[0].area == 400 ? 0 : 1;
    EXPECT_EQ(t.CountInRegion(square, &inside), 66);
    EXPECT_EQ(inside.left, 0);
    EXPECT_EQ(inside.right, 10);
    EXPECT_EQ(inside.bottom, 10);
    EXPECT_EQ(t.CountInRegion(1 - square, &inside), 0);
    EXPECT_EQ(inside.left, INT_MAX);
    EXPECT_EQ(inside.bottom, INT_MIN);
    t.LblInRegion();
    EXPECT_EQ(t.label[square].flag & 1, 1);
    EXPECT_EQ(t.label[1 - square].flag & 1, 0);
    LONG w = 0, h = 0;
    t.MaxLabel(w, h, 1);
    EXPECT_EQ(w, 20);
    t.MaxLabel(w, h, 0);
    EXPECT_EQ(h, 20);
    LONG area = 0;
    const POINT centre = t.CentroidRegion(&area, 1);
    EXPECT_EQ(area, 66);
    EXPECT_EQ(centre.x, 3);  // the triangle's centroid, rounded
    EXPECT_EQ(centre.y, 3);
    EXPECT_EQ(t.Count(), 406);
    EXPECT_EQ(Raised([&] { t.CountInRegion(2, nullptr); }).errcd, IMP_E_PARAM);
    TypeParam bare;
    bare.Build(&image, nullptr);
    EXPECT_EQ(Raised([&] { bare.LblInRegion(); }).text, UnitOf<TypeParam>("region"));
    EXPECT_EQ(Raised([&] { bare.CountInRegion(); }).errcd, IMP_E_PARAM);
    EXPECT_EQ(Raised([] { TypeParam().Count(); }).errcd, IMP_E_PARAM);
}

TYPED_TEST(RunRegion, ClippingToTheRegionThenLabellingGivesTheSameLabels) {
    const CImpImage image = Pattern(60, 14);
    TypeParam plain, clipped;
    plain.Build(&image, nullptr).Labeling();
    const POINT quad[] = {{5, 1}, {50, 3}, {40, 12}, {2, 9}};
    clipped.Build(&image, nullptr).CreateRegion(quad, 4);
    clipped.CountInRegion();
    clipped.Labeling();
    ASSERT_EQ(clipped.nlabel, plain.nlabel);
    for (LONG i = 0; i < plain.nlabel; ++i) {
        EXPECT_EQ(clipped.label[i].area, plain.label[i].area);
        EXPECT_EQ(clipped.label[i].rect.left, plain.label[i].rect.left);
    }
}

TYPED_TEST(RunRegion, Centroids) {
    const CImpImage line = Draw(16, 1, {{2, 5, 0}});
    TypeParam t;
    t.OneLine(line.data, 0, 15, 7, 0).Labeling();
    const POINT c = t.Centroid(0);
    EXPECT_EQ(c.x, 4);  // (8 + 6) / 4 + 0.5
    EXPECT_EQ(c.y, 7);
    LONG area = 0;
    const POINT all = t.CentroidRegion(&area, 0);
    EXPECT_EQ(area, 4);
    EXPECT_EQ(all.x, 4);
    EXPECT_EQ(Raised([&] { t.Centroid(1); }).errcd, IMP_E_PARAM);
    EXPECT_EQ(Raised([&] { t.CentroidRegion(nullptr, 1); }).errcd, IMP_E_PARAM);
}

TYPED_TEST(RunRegion, RectRegionBoundsTheRuns) {
    const CImpImage image = Draw(30, 8, {{4, 9, 2}, {1, 3, 5}, {20, 25, 5}});
    TypeParam t;
    t.Build(&image, nullptr);
    const RECT r = TypeParam::RectRegion(t);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 25);
    EXPECT_EQ(r.bottom, 5);
    const RECT a = TypeParam::RectRegion(t.run + 1, 2);
    EXPECT_EQ(a.left, 1);
    EXPECT_EQ(a.top, 5);
    const RECT none = TypeParam::RectRegion(TypeParam());
    EXPECT_EQ(none.right, 0);
}

TYPED_TEST(RunRegion, RotateTransposesAndTwiceGivesTheRunsBack) {
    const CImpImage image = Pattern(45, 23);
    TypeParam t;
    t.Build(&image, nullptr).Labeling();
    const auto before = Runs(t);
    t.Rotate();
    EXPECT_EQ(t.nlabel, 0);
    // The transposed table holds the runs of the transposed image.
    CImpImage turned(23, 45, 200, 200, 1);
    for (LONG y = 0; y < 23; ++y)
        for (LONG x = 0; x < 45; ++x) SetPixel(turned, y, x, Pixel(image, x, y));
    EXPECT_EQ(Runs(t), ReferenceRuns(turned, RECT{0, 0, 22, 44}));
    ASSERT_NE(t.rnp, nullptr);
    t.Rotate();
    EXPECT_EQ(Runs(t), before);
    // Blank lines between rows of runs.
    const CImpImage gaps = Draw(12, 9, {{2, 4, 1}, {3, 3, 2}, {2, 6, 6}});
    TypeParam g;
    g.Build(&gaps, nullptr).Rotate();
    EXPECT_EQ(Runs(g), (std::vector<Span>{{1, 1, 2}, {6, 6, 2}, {1, 2, 3}, {6, 6, 3}, {1, 1, 4}, {6, 6, 4},
                                          {6, 6, 5}, {6, 6, 6}}));
}

TYPED_TEST(RunRegion, DrawingRunsBackIntoImages) {
    const CImpImage source = Pattern(70, 9);
    TypeParam t;
    t.Build(&source, nullptr);
    CImpImage copy(70, 9, 200, 200, 1);
    t.Draw(static_cast<IMP_IMAGE*>(&copy), nullptr, 1);
    for (LONG y = 0; y < 9; ++y) EXPECT_EQ(std::memcmp(copy.lp(y), source.lp(y), 9), 0) << y;
    // Shifted by an origin: lines and columns outside are left out.
    CImpImage shifted(70, 9, 200, 200, 1);
    const POINT origin{3, 2};
    t.Draw(static_cast<IMP_IMAGE*>(&shifted), &origin, 1);
    for (LONG y = 0; y < 9; ++y)
        for (LONG x = 0; x < 70; ++x)
            ASSERT_EQ(Pixel(shifted, x, y), y + 2 < 9 && x + 3 < 70 && Pixel(source, x + 3, y + 2)) << x << "," << y;
    // Any depth, with copy on write.
    CImpImage grey(70, 9, 200, 200, 8);
    const CImpImage shared = grey;
    t.Draw(grey, 0x40, nullptr);
    EXPECT_EQ(shared.lp(0)[0], 255);
    for (LONG x = 0; x < 70; ++x) ASSERT_EQ(grey.lp(4)[x], Pixel(source, x, 4) ? 0x40 : 255);
    CImpImage colour(70, 9, 200, 200, 24);
    t.Labeling();
    t.Draw(colour, &t.label[0], 0x123456, nullptr);
    const auto& first = *t.label[0].list->run;
    EXPECT_EQ(colour.lp(first.y)[3 * first.xs], 0x12);
    EXPECT_EQ(colour.lp(first.y)[3 * first.xs + 2], 0x56);
    CImpImage bits(70, 9, 200, 200, 1);
    const POINT down{0, -8};  // only the label's runs of line 0 stay inside, on line 8
    t.Draw(static_cast<IMP_IMAGE*>(&bits), &t.label[0], &down, 1);
    CImpImage expected(70, 9, 200, 200, 1);
    for (auto* k = t.label[0].list; k; k = k->next)
        if (k->run->y == 0)
            for (LONG x = k->run->xs; x <= k->run->xe; ++x) SetPixel(expected, x, 8, true);
    EXPECT_GT(expected.Count(nullptr), 0);
    EXPECT_EQ(std::memcmp(bits.data, expected.data, static_cast<size_t>(bits.xbyte) * 9), 0);
    EXPECT_EQ(Raised([&] { t.Draw(static_cast<IMP_IMAGE*>(nullptr), nullptr, 1); }).text, UnitOf<TypeParam>("draw"));
    EXPECT_EQ(Raised([&] { t.Draw(grey, nullptr, 0, nullptr); }).errcd, IMP_E_PARAM);
}

TEST(RunDraw, LinesOfEveryDepthAreClipped) {
    unsigned char line[12];
    struct Case {
        LONG xs, xe;
        std::vector<int> black;
    };
    for (const Case& c : {Case{-5, -1, {}}, Case{40, 50, {}}, Case{-3, 2, {0, 1, 2}}, Case{29, 40, {29, 30, 31}},
                          Case{6, 9, {6, 7, 8, 9}}}) {
        std::memset(line, 0, sizeof line);
        CRunlen32::Draw(line, 32, RUNLENGTH32{c.xs, c.xe, 0, 0}, 1);
        std::vector<int> black;
        for (int x = 0; x < 96; ++x)
            if ((line[x / 8] >> (7 - x % 8)) & 1) black.push_back(x);
        EXPECT_EQ(black, c.black) << c.xs;
    }
    std::memset(line, 0xFF, sizeof line);
    CRunlen32::Draw(line, 32, RUNLENGTH32{0, 31, 0, 0}, 0);
    EXPECT_EQ(line[3], 0);
    EXPECT_EQ(line[4], 0xFF);
    unsigned char grey[8] = {};
    CRunlen::Draw(grey, 6, 8, RUNLENGTH{4, 9, 0, 0}, 0x1AB);
    EXPECT_EQ(grey[4], 0xAB);
    EXPECT_EQ(grey[5], 0xAB);
    EXPECT_EQ(grey[6], 0);
    unsigned char rgb[9] = {};
    CRunlen32::Draw(rgb, 3, 24, RUNLENGTH32{1, 1, 0, 0}, 0x0A0B0C);
    EXPECT_EQ(rgb[3], 0x0A);
    EXPECT_EQ(rgb[4], 0x0B);
    EXPECT_EQ(rgb[5], 0x0C);
    EXPECT_EQ(rgb[6], 0);
}

TEST(RunPoint, GetPointLabelFindsTheComponentUnderAPoint) {
    const CImpImage image = Draw(20, 5, {{0, 3, 0}, {4, 8, 1}, {12, 14, 3}});
    CRunlen32 t;
    t.Build(&image, nullptr).Labeling();
    ASSERT_EQ(t.nlabel, 2);
    const RUNLABEL32* hit = CImpRunlen::GetPointLabel(t, POINT{6, 1});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->area, 9);
    EXPECT_EQ(CImpRunlen::GetPointLabel(t, POINT{13, 3})->area, 3);
    EXPECT_EQ(CImpRunlen::GetPointLabel(t, POINT{6, 0}), nullptr);  // inside the box, not on a run
    EXPECT_EQ(CImpRunlen::GetPointLabel(CRunlen32(), POINT{0, 0}), nullptr);
}

}  // namespace
