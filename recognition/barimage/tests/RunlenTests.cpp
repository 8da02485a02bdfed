// Run-length tables of 1-bit images: building, indexing, joining, labelling
// and copying, for both the 32-bit and the 16-bit table; the growable array.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/MemBuffer.h"
#include "recognition/barimage/Runlen.h"
#include "recognition/barimage/tests/BarimageTestImages.h"

namespace {

using barimagetest::Pattern;
using barimagetest::Pixel;
using barimagetest::Raised;
using barimagetest::SetPixel;

using barimagetest::Draw;
using barimagetest::ReferenceRuns;
using barimagetest::Runs;
using barimagetest::Span;
using barimagetest::UnitOf;

template <class Table>
class RunTable : public ::testing::Test {};
using Tables = ::testing::Types<CRunlen32, CRunlen>;
TYPED_TEST_SUITE(RunTable, Tables);

TYPED_TEST(RunTable, OneLineFindsTheRunsBetweenItsEnds) {
    struct Case {
        const char* what;
        std::vector<Span> black;
        LONG xs, xe;
        std::vector<Span> runs;
    };
    const Case cases[] = {
        {"white line", {}, 0, 63, {}},
        {"black beyond xe in the word", {{0, 31, 0}}, 3, 9, {{3, 9, 0}}},
        {"black left of xs ignored", {{0, 6, 0}}, 4, 20, {{4, 6, 0}}},
        {"run across a word edge", {{28, 40, 0}}, 0, 63, {{28, 40, 0}}},
        {"run after xe in the last word", {{12, 14, 0}}, 0, 9, {}},
        {"runs ending in the last pixel", {{1, 1, 0}, {3, 5, 0}, {62, 63, 0}}, 0, 63,
         {{1, 1, 0}, {3, 5, 0}, {62, 63, 0}}},
        {"whole line", {{0, 63, 0}}, 0, 63, {{0, 63, 0}}},
        {"middle words", {{33, 33, 0}, {40, 47, 0}}, 35, 45, {{40, 45, 0}}},
    };
    for (const Case& c : cases) {
        const CImpImage line = Draw(64, 1, c.black);
        TypeParam t;
        t.OneLine(line.data, c.xs, c.xe, 0, 0);
        EXPECT_EQ(Runs(t), c.runs) << c.what;
        EXPECT_EQ(t.rnp, nullptr);
    }
    // Appending keeps the earlier runs; a new line replaces them.
    const CImpImage line = Draw(64, 1, {{10, 20, 0}});
    TypeParam t;
    t.OneLine(line.data, 0, 63, 4, 0).OneLine(line.data, 0, 15, 5, 1);
    EXPECT_EQ(Runs(t), (std::vector<Span>{{10, 20, 4}, {10, 15, 5}}));
    // A line that adds no run leaves the earlier lines' runs whole.
    const CImpImage white = Draw(64, 1, {});
    t.OneLine(white.data, 0, 5, 9, 1);
    EXPECT_EQ(Runs(t), (std::vector<Span>{{10, 20, 4}, {10, 15, 5}}));
    t.OneLine(line.data, 12, 63, 6, 0);
    EXPECT_EQ(Runs(t), (std::vector<Span>{{12, 20, 6}}));
    const CImpException e = Raised([&] { t.OneLine(line.data, 9, 8, 0, 0); });
    EXPECT_EQ(e.errcd, IMP_E_PARAM);
    EXPECT_EQ(e.text, UnitOf<TypeParam>("build"));
    EXPECT_EQ(Raised([&] { t.OneLine(nullptr, 0, 8, 0, 0); }).errcd, IMP_E_PARAM);
    EXPECT_EQ(Raised([&] { t.OneLine(line.data, -1, 8, 0, 0); }).errcd, IMP_E_PARAM);
}

TYPED_TEST(RunTable, BuildMatchesThePixelsInAnyRectangle) {
    const CImpImage image = Pattern(83, 12);
    for (const RECT r : {RECT{0, 0, 82, 11}, RECT{5, 2, 70, 9}, RECT{31, 0, 32, 11}, RECT{40, 6, 40, 6}}) {
        TypeParam t;
        t.Build(&image, &r);
        EXPECT_EQ(Runs(t), ReferenceRuns(image, r)) << r.left << "," << r.top;
        EXPECT_EQ(t.rect.left, r.left);
        EXPECT_EQ(t.rect.bottom, r.bottom);
        ASSERT_NE(t.rnp, nullptr);
        LONG total = 0;
        for (LONG line = 0; line <= r.bottom - r.top; ++line) {
            for (LONG j = 0; j < t.rnp[line].n; ++j) EXPECT_EQ(t.rnp[line].run[j].y, r.top + line);
            total += t.rnp[line].n;
        }
        EXPECT_EQ(total, t.nrun);
    }
    TypeParam whole;
    whole.Build(&image, nullptr);
    EXPECT_EQ(Runs(whole), ReferenceRuns(image, RECT{0, 0, 82, 11}));
    // Rebuilding keeps the run storage.
    const auto* storage = whole.run;
    const RECT small{0, 0, 10, 1};
    whole.Build(&image, &small);
    EXPECT_EQ(whole.run, storage);
    const RECT outside{0, 0, 83, 11};
    const CImpException e = Raised([&] { whole.Build(&image, &outside); });
    EXPECT_EQ(e.errcd, IMP_E_PARAM);
    EXPECT_EQ(e.text, UnitOf<TypeParam>("build"));
    EXPECT_EQ(whole.nrun, 0);
    EXPECT_EQ(whole.rnp, nullptr);
    EXPECT_EQ(Raised([&] { whole.Build(nullptr, nullptr); }).errcd, IMP_E_PARAM);
}

TYPED_TEST(RunTable, LabelsAreEightConnected) {
    // Corner contact joins; a white line between keeps runs apart.
    const CImpImage image = Draw(20, 6, {{0, 2, 0}, {3, 5, 1}, {10, 12, 0}, {10, 12, 2}, {0, 19, 5}});
    TypeParam t;
    t.Build(&image, nullptr).Labeling();
    ASSERT_EQ(t.nlabel, 4);
    // Labels come in the order of their head links: a joined component's head
    // is its lowest run, so the corner pair (heads at line 1) follows the
    // lone run of line 0.
    EXPECT_EQ(t.label[0].area, 3);
    EXPECT_EQ(t.label[0].rect.left, 10);
    EXPECT_EQ(t.label[0].rect.bottom, 0);
    EXPECT_EQ(t.label[1].area, 6);
    EXPECT_EQ(t.label[1].rect.right, 5);
    EXPECT_EQ(t.label[1].rect.top, 0);
    EXPECT_EQ(t.label[1].rect.bottom, 1);
    EXPECT_EQ(t.label[2].rect.top, 2);
    EXPECT_EQ(t.label[3].area, 20);
    for (LONG i = 0; i < t.nrun; ++i) EXPECT_EQ(t.run[i].label, i);
}

TYPED_TEST(RunTable, AUShapeListsTheBottomRunThenEachArm) {
    const CImpImage image = Draw(8, 3, {{0, 0, 0}, {4, 4, 0}, {0, 0, 1}, {4, 4, 1}, {0, 4, 2}});
    TypeParam t;
    t.Build(&image, nullptr).Labeling();
    ASSERT_EQ(t.nlabel, 1);
    std::vector<Span> order;
    for (auto* l = t.label[0].list; l; l = l->next) order.emplace_back(l->run->xs, l->run->xe, l->run->y);
    EXPECT_EQ(order, (std::vector<Span>{{0, 4, 2}, {0, 0, 1}, {0, 0, 0}, {4, 4, 1}, {4, 4, 0}}));
    EXPECT_EQ(t.label[0].area, 9);
    EXPECT_EQ(t.label[0].list->root, nullptr);
}

TYPED_TEST(RunTable, LabellingAMadeTableIndexesItFirst) {
    const CImpImage line = Draw(32, 1, {{2, 4, 0}, {9, 9, 0}});
    TypeParam t;
    t.OneLine(line.data, 0, 31, 7, 0).OneLine(line.data, 0, 31, 3, 1).OneLine(line.data, 0, 31, 4, 1);
    t.Labeling();
    ASSERT_NE(t.rnp, nullptr);
    EXPECT_EQ(t.rect.top, 3);
    EXPECT_EQ(t.rect.bottom, 7);
    EXPECT_EQ(std::get<2>(Runs(t).front()), 3);  // sorted by line
    EXPECT_EQ(t.nlabel, 4);
    EXPECT_EQ(t.rnp[1].n, 2);
    EXPECT_EQ(t.rnp[2].run, nullptr);
    EXPECT_EQ(t.rnp[5].n, t.nrun);
    TypeParam none;
    EXPECT_EQ(Raised([&] { none.Labeling(); }).text, UnitOf<TypeParam>("label"));
}

TYPED_TEST(RunTable, ConnectJoinsShortGaps) {
    const CImpImage image = Draw(40, 2, {{0, 2, 0}, {4, 6, 0}, {9, 10, 0}, {20, 21, 0}, {5, 5, 1}, {7, 7, 1}});
    TypeParam t;
    t.Build(&image, nullptr);
    t.Connect(1, nullptr, nullptr);
    EXPECT_EQ(t.rnp[0].n, 4);  // build's runs are at least one white pixel apart
    t.Connect(2, nullptr, nullptr);
    EXPECT_EQ(t.rnp[0].n, 3);
    EXPECT_EQ(t.rnp[0].run[0].xe, 6);
    EXPECT_EQ(t.rnp[1].n, 1);
    EXPECT_EQ(t.nrun, 6);  // absorbed slots stay
    t.Build(&image, nullptr);
    LONG count = t.rnp[0].n;
    t.Connect(3, t.rnp[0].run, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(t.rnp[0].run[0].xe, 10);
    TypeParam empty;
    EXPECT_EQ(Raised([&] { empty.Connect(2, nullptr, nullptr); }).text, UnitOf<TypeParam>("connect"));
}

TYPED_TEST(RunTable, OneLineYReadsAColumnAsTransposedRuns) {
    const CImpImage image = Draw(10, 9, {{3, 3, 1}, {3, 3, 2}, {3, 3, 5}, {3, 3, 7}, {3, 3, 8}});
    TypeParam t;
    t.OneLineY(&image, 0, 8, 3, 0);
    EXPECT_EQ(Runs(t), (std::vector<Span>{{1, 2, 3}, {5, 5, 3}, {7, 8, 3}}));
    t.OneLineY(&image, 2, 7, 3, 1);
    EXPECT_EQ(t.nrun, 6);
    EXPECT_EQ(std::get<1>(Runs(t).back()), 7);  // a stretch reaching the last line ends there
    for (auto args : {std::tuple{0, 9, 3}, std::tuple{5, 4, 3}, std::tuple{0, 8, 10}, std::tuple{-1, 8, 3}}) {
        const CImpException e =
            Raised([&] { t.OneLineY(&image, std::get<0>(args), std::get<1>(args), std::get<2>(args), 0); });
        EXPECT_EQ(e.errcd, IMP_E_PARAM);
        EXPECT_EQ(e.text, UnitOf<TypeParam>("vertical"));
    }
}

TYPED_TEST(RunTable, CopiesAreDeepAndOffsetMovesEverything) {
    const CImpImage image = Pattern(50, 8);
    TypeParam t;
    t.Build(&image, nullptr).Labeling();
    TypeParam copy(t);
    EXPECT_NE(copy.run, t.run);
    EXPECT_EQ(Runs(copy), Runs(t));
    ASSERT_EQ(copy.nlabel, t.nlabel);
    for (LONG i = 0; i < copy.nlabel; ++i) {
        EXPECT_EQ(copy.label[i].list - copy.link, t.label[i].list - t.link);
        for (auto* l = copy.label[i].list; l; l = l->next) {
            EXPECT_GE(l->run, copy.run);
            EXPECT_LT(l->run, copy.run + copy.nrun);
        }
    }
    EXPECT_EQ(copy.rnp[3].run - copy.run, t.rnp[3].run - t.run);
    TypeParam assigned;
    assigned = t;
    EXPECT_EQ(Runs(assigned), Runs(t));
    // One component as a table of its own.
    TypeParam one(t.label[1]);
    EXPECT_EQ(one.nlabel, 1);
    EXPECT_EQ(one.label[0].area, t.label[1].area);
    LONG area = 0;
    for (auto* l = one.label[0].list; l; l = l->next) area += l->run->xe - l->run->xs + 1;
    EXPECT_EQ(area, t.label[1].area);
    EXPECT_EQ(one.rect.top, t.label[1].rect.top);
    EXPECT_EQ(one.label[0].list->root, nullptr);  // the first link heads the component
    for (LONG i = 1; i < one.nrun; ++i) EXPECT_EQ(one.link[i].root, one.link);
    one.Connect(0, nullptr, nullptr).Labeling();  // and the table labels again
    EXPECT_EQ(one.nlabel, 1);
    EXPECT_EQ(one.label[0].area, t.label[1].area);
    assigned = assigned.label[0];  // a label of the table itself
    EXPECT_EQ(assigned.nlabel, 1);
    EXPECT_EQ(assigned.label[0].area, t.label[0].area);
    typename TypeParam::Label broken{};
    EXPECT_EQ(Raised([&] { TypeParam bad(broken); }).errcd, IMP_E_PARAM);
    // Offset.
    const auto before = Runs(t);
    t.Offset(0, 0);
    EXPECT_EQ(Runs(t), before);
    t.Offset(5, -2);
    EXPECT_EQ(t.rect.left, 5);
    EXPECT_EQ(t.rect.top, -2);
    EXPECT_EQ(t.label[0].rect.top, copy.label[0].rect.top - 2);
    EXPECT_EQ(t.rnp[3].run->y, 1);  // the index still serves, relative to rect.top
    EXPECT_EQ(t.rnp[3].run->xs, copy.rnp[3].run->xs + 5);
    // Inconsistent counts.
    TypeParam odd;
    odd.nrun = -1;
    const CImpException e = Raised([&] { TypeParam c(odd); });
    EXPECT_EQ(e.errcd, IMP_E_SELECTOR);
    odd.nrun = 0;
    t.Delete(0);
    EXPECT_EQ(t.nrun, 0);
    EXPECT_EQ(t.nlabel, 0);
    EXPECT_NE(t.run, nullptr);
    t.Delete(1);
    EXPECT_EQ(t.run, nullptr);
    EXPECT_EQ(t.maxrun, 0);
}

// Runs appended after Build outgrow the run array: the earlier index and
// labels still describe the built runs only, but stay usable.
TYPED_TEST(RunTable, AppendingKeepsTheEarlierIndexAndLabelsUsable) {
    const CImpImage image = Draw(16, 3, {{1, 4, 0}, {3, 6, 1}, {10, 12, 2}});
    TypeParam t;
    t.Build(&image, nullptr).Labeling();
    ASSERT_EQ(t.nlabel, 2);
    const LONG capacity = t.maxrun;
    CImpImage comb(4 * capacity, 1, 200, 200, 1);
    for (LONG x = 0; x < comb.xsize; x += 2) SetPixel(comb, x, 0, true);  // a run every other pixel
    t.OneLine(comb.data, 0, comb.xsize - 1, 3, 1);
    ASSERT_GT(t.maxrun, capacity);  // the run array moved
    EXPECT_EQ(t.nrun, 3 + 2 * capacity);
    EXPECT_EQ(t.rnp[1].run->xs, 3);
    EXPECT_EQ(t.label[1].list->run->xs, 10);
    CImpImage back(16, 3, 200, 200, 1);
    t.Draw(&back, nullptr, 1);
    EXPECT_EQ(ReferenceRuns(back, RECT{0, 0, 15, 2}), ReferenceRuns(image, RECT{0, 0, 15, 2}));
    t.Connect(1, nullptr, nullptr).Labeling();  // relabels the runs the index holds
    EXPECT_EQ(t.nlabel, 2);
    EXPECT_EQ(t.label[0].area, 8);
}

TEST(RunTable16, CoordinatesAreSixteenBits) {
    static_assert(sizeof(RUNLENGTH) == 12);
    static_assert(sizeof(RUNLENGTH32) == 16);
    const CImpImage line = Draw(64, 1, {{3, 7, 0}});
    CRunlen t;
    t.OneLine(line.data, 0, 63, 30000, 0);
    EXPECT_EQ(t.run[0].y, 30000);
}

TEST(ConnectRun, JoinsRunsSeparatedByAtMostTheGap) {
    RUNLENGTH32 runs[] = {{0, 2, 0, 0}, {4, 6, 0, 0}, {9, 9, 0, 0}};
    LONG count = 3;
    CImpRunlen::ConnectRun(runs, &count, 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(runs[0].xe, 6);
    EXPECT_EQ(runs[1].xs, 9);
    CImpRunlen::ConnectRun(runs, &count, 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(runs[0].xe, 9);
}

TEST(MemBuffer, GrowsAndChecksItsIndices) {
    MEM_BUFFER<RUNXPOS> buffer;
    buffer.append({1, 2});
    EXPECT_EQ(buffer.capacity, 2048);
    EXPECT_EQ(buffer.size, 1);
    for (LONG i = 0; i < 2048; ++i) buffer.append({i, i});
    EXPECT_EQ(buffer.capacity, 2048 * 8 / 5);
    EXPECT_EQ(buffer[2].x0, 1);
    buffer.remove(LONG{0});
    EXPECT_EQ(buffer[0].x1, 0);
    EXPECT_EQ(buffer.size, 2048);
    buffer.remove(&buffer.data[5]);
    EXPECT_EQ(buffer[5].x0, 6);
    LONG thrown = 0;
    try {
        (void)buffer[buffer.size];
    } catch (LONG status) {
        thrown = status;
    }
    EXPECT_EQ(static_cast<DWORD>(thrown), IMP_E_SELECTOR);
    MEM_BUFFER<RUNLENGTH32> runs;
    runs.resize(1);
    EXPECT_EQ(runs.capacity, 1024);
    static int released = 0;
    {
        MEM_BUFFER<POINT> points;
        points.release = [](LONG size, POINT*) { released = size; };
        points.resize(7);
    }
    EXPECT_EQ(released, 7);
}

}  // namespace
