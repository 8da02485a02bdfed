// Colour pages with a white background through TableMain1's grey path: a
// ruled form drawn in a colour ink on white, handed over as its 24-bit
// bitmap (TableMain1 makes the grey plane), and the cells the library returns against
// the drawn truth; and the variant's own steps (the grey window, segments
// as runs, the line-list reduction).
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcColorWb/FrameExtractWbCl.h"
#include "ocr/tableocr/gen1/TableWork.h"
#include "ocr/tableocr/tests/TableLibrary.h"
#include "ocr/tableocr/tests/TablePages.h"
#include "platform/base/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace wbtest {
namespace {

using namespace tabletest;

// A 24-bit bitmap of the drawn page (rows in stored order, as the library
// reads them): ink for black pixels, white paper.
struct ColourPage {
    std::vector<uint8_t> head;
    std::vector<uint8_t> bits;
};

// The paper inside the tint box (x0, y0, x1, y1) is filled with a light
// colour (a header band); an empty box tints nothing.
struct Tint {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

// With a depth of 8 the same page as a bitmap with a three-entry colour
// table (white, ink, tint).
ColourPage Colour(const Bitmap& page, std::array<uint8_t, 3> bgr, Tint tint = {}, int depth = 24) {
    ColourPage c;
    const std::array<uint8_t, 3> paper{255, 255, 255}, tone{235, 215, 200};
    plat::BITMAPINFOHEADER h{};
    h.biSize = sizeof(h);
    h.biWidth = page.w;
    h.biHeight = page.h;
    h.biPlanes = 1;
    h.biBitCount = static_cast<plat::WORD>(depth);
    h.biClrUsed = depth == 8 ? 3 : 0;
    c.head.resize(sizeof(h) + 4 * h.biClrUsed, 0);
    std::memcpy(c.head.data(), &h, sizeof(h));
    if (depth == 8) {
        const std::array<uint8_t, 3>* entries[] = {&paper, &bgr, &tone};
        for (int i = 0; i < 3; ++i) std::memcpy(c.head.data() + sizeof(h) + 4 * i, entries[i]->data(), 3);
    }
    const int bytes = depth / 8;
    const size_t stride = (static_cast<size_t>(page.w) * bytes + 3) / 4 * 4;
    c.bits.assign(stride * static_cast<size_t>(page.h), depth == 8 ? 0 : 255);
    for (int y = 0; y < page.h; ++y) {
        uint8_t* row = c.bits.data() + stride * static_cast<size_t>(y);
        const bool tinted = y >= tint.y0 && y <= tint.y1;
        for (int x = 0; x < page.w; ++x) {
            uint8_t* p = row + static_cast<size_t>(bytes) * static_cast<size_t>(x);
            const bool ink = page.Get(x, y), tone_here = !ink && tinted && x >= tint.x0 && x <= tint.x1;
            if (depth == 8) *p = ink ? 1 : tone_here ? 2 : 0;
            else if (ink) std::memcpy(p, bgr.data(), 3);
            else if (tone_here) std::memcpy(p, tone.data(), 3);
        }
    }
    return c;
}

struct GreyExtraction {
    int rc = -1;
    HyouResultSet result{};
};

// The colour page through TableMain1, which makes its grey plane (the 1-bit
// page of the same size is blank: the grey path replaces it).
GreyExtraction ExtractGrey(const Bitmap& page, std::array<uint8_t, 3> ink, int dpi, int mode = 0, Tint tint = {},
                           int depth = 24) {
    const TableLibrary& lib = TableLibrary::Get();
    GreyExtraction e;
    if (!lib.main1) return e;
    const ColourPage c = Colour(page, ink, tint, depth);
    Bitmap blank(page.w, page.h), working(page.w, page.h);
    e.rc = lib.main1(blank.px.data(), working.px.data(), page.w, page.h, page.w, dpi, &e.result, 1, c.head.data(),
                     c.bits.data(), nullptr, 0, 0, 0, 0, mode);
    return e;
}

void Free(GreyExtraction& e) {
    if (TableLibrary::Get().freeAll) TableLibrary::Get().freeAll(e.result);
    e.result = HyouResultSet{};
}

int Distance(const HyouBox& a, const HyouBox& b) {
    return std::max({std::abs(a.x1 - b.x1), std::abs(a.y1 - b.y1), std::abs(a.x2 - b.x2), std::abs(a.y2 - b.y2)});
}

struct GreyCase {
    const char* name;
    std::function<void(TableSpec&)> setup;
    std::array<uint8_t, 3> ink;  // blue, green, red
    int tolerance;               // pixels of the full page, every side of every cell
    bool tintHeader = false;     // the first row band filled with a light colour
    int depth = 24;              // 24, or 8 with a colour table
};

TableSpec Form() {
    TableSpec s;
    s.dpi = 300;
    s.rows = Grid(240, 150, 5);
    s.cols = Grid(160, 300, 4);
    s.text = true;
    return s;
}

// The frames of a stored table: their line numbers are positions in the
// reduced lists too, and name the lines along the frame's own sides.
void CheckFrames(const HYOU& t, int tol) {
    ASSERT_GE(t.side3_count, 1);
    for (int i = 0; i < t.side3_count; ++i) {
        const CellArea& a = t.side3[i];
        for (int k = 0; k < 2; ++k) {
            ASSERT_GE(a.lines[k], 0) << "frame " << i;
            ASSERT_LT(a.lines[k], t.side1_count) << "frame " << i;
            ASSERT_GE(a.lines[2 + k], 0) << "frame " << i;
            ASSERT_LT(a.lines[2 + k], t.side2_count) << "frame " << i;
        }
        const HyouLine &top = t.side1[a.lines[0]], &bottom = t.side1[a.lines[1]];
        const HyouLine &left = t.side2[a.lines[2]], &right = t.side2[a.lines[3]];
        EXPECT_NEAR((top.box.y1 + top.box.y2) / 2.0, a.box.y1, tol) << "frame " << i;
        EXPECT_NEAR((bottom.box.y1 + bottom.box.y2) / 2.0, a.box.y2, tol) << "frame " << i;
        EXPECT_NEAR((left.box.x1 + left.box.x2) / 2.0, a.box.x1, tol) << "frame " << i;
        EXPECT_NEAR((right.box.x1 + right.box.x2) / 2.0, a.box.x2, tol) << "frame " << i;
        EXPECT_GT(a.meanThickness, 0.0f) << "frame " << i;
    }
}

// The truth cells of a skewed form as the cells' sides at the middle of
// each side after the skew (the library's cells are upright boxes on the
// turned page, so the inscribed box is no measure of them: a side there is
// off the side's middle by half the side's rise).
std::vector<TruthCell> MiddleTruthCells(const TableSpec& spec) {
    TableSpec upright = spec;
    upright.skewDegrees = 0;
    std::vector<TruthCell> cells = TruthCells(upright);
    const int W = spec.width ? spec.width : spec.dpi * 6, H = spec.height ? spec.height : spec.dpi * 8;
    const double a = spec.skewDegrees * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double cx = W / 2.0, cy = H / 2.0;
    const auto rx = [&](double x, double y) { return cx + (x - cx) * ca - (y - cy) * sa; };
    const auto ry = [&](double x, double y) { return cy + (x - cx) * sa + (y - cy) * ca; };
    for (TruthCell& c : cells) {
        const double mx = (c.x0 + c.x1) / 2, my = (c.y0 + c.y1) / 2;
        const TruthCell u = c;
        c.x0 = rx(u.x0, my), c.x1 = rx(u.x1, my), c.y0 = ry(mx, u.y0), c.y1 = ry(mx, u.y1);
    }
    return cells;
}

void CheckGreyForm(const GreyCase& gc) {
    TableSpec s = Form();
    gc.setup(s);
    s.width = s.cols.back() + s.dpi / 2;
    s.height = s.rows.back() + s.dpi / 2;
    const DrawnTable d = DrawTable(s);
    const Tint tint = gc.tintHeader ? Tint{s.cols.front(), s.rows[0], s.cols.back(), s.rows[1]} : Tint{};
    GreyExtraction e = ExtractGrey(d.page, gc.ink, s.dpi, 0, tint, gc.depth);
    ASSERT_EQ(e.rc, 0);
    ASSERT_EQ(e.result.tableCount, 1);
    const HYOU& t = e.result.tables[0];
    const std::vector<TruthCell> truth = MiddleTruthCells(s);
    EXPECT_EQ(t.cell_count, static_cast<int>(truth.size()));
    // The grey path works on the page reduced by 2 above 250 dpi, labels that
    // at half its size above 100 dpi, and scales back at the end: a
    // labelling pixel is f page pixels.
    const int w = s.dpi > 250 ? 2 : 1;
    const int f = w * (s.dpi / w <= 100 ? 1 : 2);
    for (const TruthCell& c : truth) {
        const HyouBox want = ExpectedBox(c, f);
        int best = -1, bestD = 1 << 30;
        for (int i = 0; i < t.cell_count; ++i) {
            const int dd = Distance(t.cells[i].box, want);
            if (dd < bestD) best = i, bestD = dd;
        }
        ASSERT_GE(best, 0);
        const HYOUCell& got = t.cells[best];
        EXPECT_LE(bestD, gc.tolerance) << "cell " << c.row << "," << c.col << " want " << want.x1 << " " << want.y1
                                       << " " << want.x2 << " " << want.y2 << " got " << got.box.x1 << " "
                                       << got.box.y1 << " " << got.box.x2 << " " << got.box.y2;
        EXPECT_EQ(got.row, c.row + 1) << "cell " << c.row << "," << c.col;
        // The line numbers are positions in the table's reduced lists.
        ASSERT_GE(got.lines[0], 0);
        ASSERT_LT(got.lines[0], t.side2_count);
        ASSERT_GE(got.lines[1], 0);
        ASSERT_LT(got.lines[1], t.side1_count);
        const double x = (t.side2[got.lines[0]].box.x1 + t.side2[got.lines[0]].box.x2) / 2.0;
        EXPECT_NEAR(x, s.cols[static_cast<size_t>(c.col)], 4) << "cell " << c.row << "," << c.col;
        const double y = (t.side1[got.lines[1]].box.y1 + t.side1[got.lines[1]].box.y2) / 2.0;
        EXPECT_NEAR(y, s.rows[static_cast<size_t>(c.row)], 4) << "cell " << c.row << "," << c.col;
    }
    // Only lines that bound cells are kept: one per drawn line.
    EXPECT_EQ(t.side1_count, static_cast<int>(d.hlines.size()));
    EXPECT_EQ(t.side2_count, static_cast<int>(d.vlines.size()));
    CheckFrames(t, 3 * gc.tolerance + 6);
    // The frame's corner flags (the record's first flag byte): all four
    // corners of a frame drawn with rounded corners, none of a square one.
    for (int i = 0; i < t.side3_count; ++i)
        EXPECT_EQ(t.side3[i].words[0] & 0xF0u, s.cornerRadius ? 0xF0u : 0u) << "frame " << i;
    // Each stored line has its measured thickness.
    for (int i = 0; i < t.side1_count; ++i) EXPECT_GT(t.side1[i].thickness, 0.0f) << "line " << i;
    for (int i = 0; i < t.side2_count; ++i) EXPECT_GT(t.side2[i].thickness, 0.0f) << "line " << i;
    Free(e);
}

class GreyForms : public testing::TestWithParam<GreyCase> {};

TEST_P(GreyForms, CellsMatchTheDrawing) { CheckGreyForm(GetParam()); }

const GreyCase kGreyCases[] = {
    {"DarkBlue300", [](TableSpec&) {}, {150, 60, 30}, 2},
    {"Grey300", [](TableSpec&) {}, {90, 90, 90}, 2},
    {"Red200",
     [](TableSpec& s) { s.dpi = 200, s.rows = Grid(160, 100, 5), s.cols = Grid(110, 200, 4); },
     {40, 40, 200},
     2},
    {"MergedCells", [](TableSpec& s) { s.merged = {{1, 2}, {3, 1}}; }, {150, 60, 30}, 2},
    {"ThickFrame", [](TableSpec& s) { s.thickRows = {0, 4}; }, {150, 60, 30}, 2},
    // The grey path's cells are whole labelling pixels (4 page pixels); along a turned side the line's pixels
    // rise 2.6 pixels, so the first labelling pixel clear of them is the one of the side's middle or the next.
    {"SkewHalfDegree", [](TableSpec& s) { s.skewDegrees = 0.5; }, {150, 60, 30}, 4},
    {"RoundedCorners", [](TableSpec& s) { s.cornerRadius = 30; }, {150, 60, 30}, 2},
    {"DottedRules200",
     [](TableSpec& s) {
         s.dpi = 200, s.rows = Grid(160, 100, 5), s.cols = Grid(110, 200, 4), s.dottedRows = {2}, s.dottedCols = {2};
         s.dotPitch = 8;
     },
     {150, 60, 30},
     2},
    {"TintedHeader", [](TableSpec&) {}, {150, 60, 30}, 2, true},
    {"ColourTable8Bit", [](TableSpec&) {}, {150, 60, 30}, 2, true, 8},
    {"TextTouchingLines", [](TableSpec& s) { s.touching = true; }, {150, 60, 30}, 2},
    {"Noise", [](TableSpec& s) { s.specks = 3000; }, {150, 60, 30}, 2},
};

INSTANTIATE_TEST_SUITE_P(WhiteBackground, GreyForms, testing::ValuesIn(kGreyCases),
                         [](const testing::TestParamInfo<GreyCase>& i) { return std::string(i.param.name); });

// A grey form whose rows and columns are ruled but not its frame, straight
// and skewed: cells are built only between two column lines, so the two
// outer columns were lost; the borders closed at the rows' ends give them
// back, along the slant of the ends.
TEST(WhiteBackground, ATableWithoutAnOuterFrameKeepsItsOuterColumns) {
    for (const double skew : {0.0, 0.6}) {
        SCOPED_TRACE(skew);
        TableSpec s = Form();
        s.noFrame = true;
        s.skewDegrees = skew;
        s.width = s.cols.back() + s.dpi / 2;
        s.height = s.rows.back() + s.dpi / 2;
        const DrawnTable d = DrawTable(s);
        GreyExtraction e = ExtractGrey(d.page, {150, 60, 30}, s.dpi, 0);
        ASSERT_EQ(e.rc, 0);
        ASSERT_EQ(e.result.tableCount, 1);
        const HYOU& t = e.result.tables[0];
        // The cells between the inner row lines, in every column.
        TableSpec truthSpec = s;
        truthSpec.rows = std::vector<int>(s.rows.begin() + 1, s.rows.end() - 1);
        const std::vector<TruthCell> truth = MiddleTruthCells(truthSpec);
        EXPECT_EQ(t.cell_count, static_cast<int>(truth.size()));
        for (const TruthCell& c : truth) {
            const HyouBox want = ExpectedBox(c, 4);
            int best = 1 << 30;
            for (int i = 0; i < t.cell_count; ++i) best = std::min(best, Distance(t.cells[i].box, want));
            EXPECT_LE(best, 4) << "cell " << c.row << "," << c.col;
        }
        Free(e);
    }
}

// A frame of w x h page pixels (3-pixel lines) at (100, 100) on a 200 dpi
// page; optionally with a vertical line through its middle.
Bitmap Frame(int w, int h, bool middle) {
    Bitmap page(w + 200, h + 200);
    page.Fill(100, 100, 100 + w - 1, 102);
    page.Fill(100, 100 + h - 3, 100 + w - 1, 100 + h - 1);
    page.Fill(100, 100, 102, 100 + h - 1);
    page.Fill(100 + w - 3, 100, 100 + w - 1, 100 + h - 1);
    if (middle) page.Fill(100 + w / 2 - 1, 100, 100 + w / 2 + 1, 100 + h - 1);
    return page;
}

TEST(WhiteBackground, ALowFrameIsACandidateOnlyForRuledLines) {
    // At 200 dpi a labelling pixel is two page pixels: 120 x 40 gives a
    // label of 60 x 20, 120 x 60 one of 60 x 30.
    const std::array<uint8_t, 3> ink{150, 60, 30};
    {
        GreyExtraction cells = ExtractGrey(Frame(120, 40, false), ink, 200, 0);
        EXPECT_EQ(cells.rc, 0);
        EXPECT_EQ(cells.result.tableCount, 0);
        Free(cells);
        GreyExtraction lines = ExtractGrey(Frame(120, 40, false), ink, 200, 1);
        EXPECT_EQ(lines.rc, 0);
        ASSERT_EQ(lines.result.tableCount, 1);
        EXPECT_EQ(lines.result.tables[0].cell_count, 0);
        EXPECT_EQ(lines.result.tables[0].side1_count, 2);
        EXPECT_EQ(lines.result.tables[0].side2_count, 2);
        Free(lines);
    }
    GreyExtraction taller = ExtractGrey(Frame(120, 60, false), ink, 200, 0);
    EXPECT_EQ(taller.rc, 0);
    ASSERT_EQ(taller.result.tableCount, 1);
    EXPECT_EQ(taller.result.tables[0].cell_count, 1);
    Free(taller);
}

TEST(WhiteBackground, OneHorizontalLineMakesNoTable) {
    // A cross: one horizontal and one vertical line, 200 x 100 pixels.
    Bitmap page(400, 300);
    page.Fill(100, 149, 299, 151);
    page.Fill(199, 100, 201, 199);
    GreyExtraction e = ExtractGrey(page, {150, 60, 30}, 200, 0);
    EXPECT_EQ(e.rc, 0);
    EXPECT_EQ(e.result.tableCount, 0);
    Free(e);
}

TEST(WhiteBackground, ATableInsideAPageFrameIsTheFramesTable) {
    // A small grid inside a large frame: the grid's label lies inside the
    // frame's box and is no candidate of its own, the frame's candidate
    // holds both.
    TableSpec s;
    s.dpi = 200;
    s.rows = Grid(200, 100, 3);
    s.cols = Grid(200, 150, 3);
    s.width = 900, s.height = 700;
    DrawnTable d = DrawTable(s);
    d.page.Fill(60, 60, 839, 62);
    d.page.Fill(60, 637, 839, 639);
    d.page.Fill(60, 60, 62, 639);
    d.page.Fill(837, 60, 839, 639);
    GreyExtraction e = ExtractGrey(d.page, {150, 60, 30}, 200, 0);
    EXPECT_EQ(e.rc, 0);
    ASSERT_EQ(e.result.tableCount, 1);
    const HYOU& t = e.result.tables[0];
    // The frame's lines are among the table's.
    int lowest = 1 << 30, highest = 0;
    for (int i = 0; i < t.side1_count; ++i) {
        lowest = std::min<int>(lowest, t.side1[i].box.y1);
        highest = std::max<int>(highest, t.side1[i].box.y2);
    }
    EXPECT_NEAR(lowest, 61, 3);
    EXPECT_NEAR(highest, 638, 3);
    Free(e);
}

TEST(WhiteBackground, ALineThatBoundsNoCellIsNotStored) {
    // A stub from the left side into the second row's first cell bounds no
    // cell: the table keeps its five drawn rows, and the cells' line
    // numbers still name them.
    TableSpec s = Form();
    s.text = false;
    s.width = s.cols.back() + s.dpi / 2;
    s.height = s.rows.back() + s.dpi / 2;
    DrawnTable d = DrawTable(s);
    d.page.Fill(s.cols[0], s.rows[1] + 70, s.cols[0] + 100, s.rows[1] + 73);
    GreyExtraction e = ExtractGrey(d.page, {150, 60, 30}, s.dpi, 0);
    EXPECT_EQ(e.rc, 0);
    ASSERT_EQ(e.result.tableCount, 1);
    const HYOU& t = e.result.tables[0];
    EXPECT_EQ(t.cell_count, 12);
    EXPECT_EQ(t.side1_count, 5);
    for (int i = 0; i < t.cell_count; ++i) {
        const HYOUCell& c = t.cells[i];
        ASSERT_GE(c.lines[1], 0);
        ASSERT_LT(c.lines[1], t.side1_count);
        ASSERT_GE(c.lines[3], 0);
        ASSERT_LT(c.lines[3], t.side1_count);
        const double top = (t.side1[c.lines[1]].box.y1 + t.side1[c.lines[1]].box.y2) / 2.0;
        EXPECT_NEAR(top, s.rows[static_cast<size_t>(c.row - 1)], 4) << i;
    }
    CheckFrames(t, 6);
    Free(e);
}

TEST(WhiteBackgroundSteps, SegmentsBecomeRunsAtLabellingScale) {
    ColorYokoLine h{};
    h.x0 = 10, h.y0 = 20, h.x1 = 90, h.y1 = 23;
    ColorTateLine v{};
    v.x0 = 40, v.x1 = 43, v.y0 = 5, v.y1 = 75;
    ColorTableLines group{};
    group.hLines = &h, group.hCount = 1;
    group.vLines = &v, group.vCount = 1;
    const ColorTableSet set{1, &group};
    std::vector<YokoRun> yr(kMaxWbClRuns + 1);
    std::vector<TateRun> tr(kMaxWbClRuns + 1);
    int yc = 0, tc = 0;
    ASSERT_EQ(hyou_segments_to_runs(set, yr.data(), tr.data(), &yc, &tc, 100, 200, 2), 0);
    ASSERT_EQ(yc, 1);
    ASSERT_EQ(tc, 1);
    const YokoRun& y = yr[0];
    EXPECT_EQ(y.xs, 55);
    EXPECT_EQ(y.xe, 95);
    EXPECT_EQ(y.top, 110);
    EXPECT_EQ(y.bottom, 111);
    EXPECT_EQ(y.leftReach, 55);
    EXPECT_EQ(y.rightReach, 95);
    EXPECT_EQ(y.yLeft, 110);
    EXPECT_EQ(y.yRight, 110);
    EXPECT_EQ(y.used, 0);
    EXPECT_EQ(y.valid, 1);
    EXPECT_EQ(y.line, -1);
    const TateRun& t = tr[0];
    EXPECT_EQ(t.left, 70);
    EXPECT_EQ(t.right, 71);
    EXPECT_EQ(t.top, 102);
    EXPECT_EQ(t.bottom, 137);
    EXPECT_EQ(t.topReach, 102);
    EXPECT_EQ(t.bottomReach, 137);
    EXPECT_EQ(t.xTop, 70);
    EXPECT_EQ(t.xBottom, 70);
    EXPECT_EQ(t.line, -1);
    // Runs that would not fit the lists are refused.
    yc = kMaxWbClRuns;
    EXPECT_EQ(hyou_segments_to_runs(set, yr.data(), tr.data(), &yc, &tc, 0, 0, 1), 30);
}

TEST(WhiteBackgroundSteps, GreyWindowAndPlaneKeepTheirRows) {
    // A 24-bit page of 5 x 3 pixels: pixel (x, y) is grey 10 x y + x.
    plat::BITMAPINFOHEADER h{};
    h.biSize = sizeof(h);
    h.biWidth = 5;
    h.biHeight = 3;
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::vector<uint8_t> head(sizeof(h)), bits(16 * 3, 0);
    std::memcpy(head.data(), &h, sizeof(h));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c) bits[16 * y + 3 * x + c] = static_cast<uint8_t>(10 * y + x);
    std::vector<uint8_t> plane(8 * 3, 0xEE);
    ASSERT_EQ(prepare_gray_plane(head.data(), bits.data(), plane.data(), 8), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(plane[8 * y + x], 10 * y + x) << x << "," << y;
    EXPECT_EQ(prepare_gray_plane(head.data(), bits.data(), plane.data(), 4), 2);
    std::vector<uint8_t> window(6, 0);
    ASSERT_EQ(copy_gray_window(plane.data(), 8, 0, 2, 1, 4, 2, window.data()), 0);
    EXPECT_EQ(window, (std::vector<uint8_t>{12, 13, 14, 22, 23, 24}));
}

// A horizontal whisker leaving the table's left side between the first two
// rows is a line of the candidate that bounds no cell: the stored lists drop
// it, the lines after it move up a position, and the cells' and the frames'
// line numbers follow them. Through the grey path and the one-bit path.
TEST(WhiteBackground, LineNumbersFollowTheReducedLists) {
    TableSpec s;
    s.dpi = 300;
    s.rows = Grid(240, 150, 5);
    s.cols = Grid(500, 300, 4);
    s.width = s.cols.back() + s.dpi / 2;
    s.height = s.rows.back() + s.dpi / 2;
    DrawnTable d = DrawTable(s);
    d.page.Fill(140, s.rows[0] + 70, s.cols[0], s.rows[0] + 73);
    GreyExtraction grey = ExtractGrey(d.page, {150, 60, 30}, s.dpi, 0);
    Extraction bits = Extract(d.page, s.dpi, 1);
    for (const HyouResultSet* r : {&grey.result, &bits.result}) {
        SCOPED_TRACE(r == &grey.result ? "grey" : "one-bit");
        ASSERT_EQ(r->tableCount, 1);
        const HYOU& t = r->tables[0];
        EXPECT_EQ(t.cell_count, 12);
        EXPECT_EQ(t.side1_count, 5);
        EXPECT_EQ(t.side2_count, 4);
        for (int i = 0; i < t.cell_count; ++i) {
            const HYOUCell& c = t.cells[i];
            ASSERT_TRUE(c.lines[1] >= 0 && c.lines[1] < t.side1_count && c.lines[3] >= 0 && c.lines[3] < t.side1_count);
            const double top = (t.side1[c.lines[1]].box.y1 + t.side1[c.lines[1]].box.y2) / 2.0;
            const double bottom = (t.side1[c.lines[3]].box.y1 + t.side1[c.lines[3]].box.y2) / 2.0;
            EXPECT_NEAR(top, s.rows[static_cast<size_t>(c.row - 1)], 4) << i;
            EXPECT_NEAR(bottom, s.rows[static_cast<size_t>(c.row)], 4) << i;
        }
        ASSERT_EQ(t.side3_count, 1);
        CheckFrames(t, 8);
    }
    EXPECT_EQ(grey.rc, 0);
    EXPECT_EQ(bits.rc, 0);
    Free(grey);
    Release(bits);
}

// A header row printed as a coarse halftone screen (dots of the ink, 7
// pixels at a pitch of 12, which the grey form's binarisation keeps): its
// cells are judged speckled, and the frame record gets one halftone area
// (skip code 1) over the header band beside the table's frame. A header
// only tinted in a flat light colour is no halftone.
TEST(WhiteBackground, ScreenedHeaderBecomesAHalftoneArea) {
    for (const bool screen : {true, false}) {
        SCOPED_TRACE(screen ? "screen" : "tint");
        TableSpec s = Form();
        s.text = false;
        s.width = s.cols.back() + s.dpi / 2;
        s.height = s.rows.back() + s.dpi / 2;
        DrawnTable d = DrawTable(s);
        Tint tint{};
        if (screen) {
            for (int y = s.rows[0] + 3; y < s.rows[1] - 2; ++y)
                for (int x = s.cols.front() + 3; x < s.cols.back() - 2; ++x)
                    if (x % 12 < 7 && y % 12 < 7) d.page.Set(x, y);
        } else {
            tint = Tint{s.cols.front(), s.rows[0], s.cols.back(), s.rows[1]};
        }
        GreyExtraction e = ExtractGrey(d.page, {150, 60, 30}, s.dpi, 0, tint);
        ASSERT_EQ(e.rc, 0);
        ASSERT_EQ(e.result.tableCount, 1);
        const HYOU& t = e.result.tables[0];
        EXPECT_EQ(t.cell_count, 12);
        ASSERT_GE(t.side3_count, 1);
        EXPECT_EQ(crossing_skip(t.side3[0]), 0);
        int areas = 0;
        for (int i = 0; i < t.side3_count; ++i) {
            const CellArea& a = t.side3[i];
            if (crossing_skip(a) != 1) continue;
            ++areas;
            EXPECT_NEAR(a.box.x1, s.cols.front(), 8);
            EXPECT_NEAR(a.box.x2, s.cols.back(), 8);
            EXPECT_NEAR(a.box.y1, s.rows[0], 8);
            EXPECT_NEAR(a.box.y2, s.rows[1], 8);
        }
        EXPECT_EQ(areas, screen ? 1 : 0);
        CheckFrames(t, 8);
        Free(e);
    }
}

}  // namespace
}  // namespace wbtest

namespace {

// The stored lines of the white-background record: a slanted vertical line
// keeps its box's columns (the plain extraction's its end columns), a
// diagonal horizontal line its end rows, a plain one its box rows, and each
// its measured thickness; a line that bounds no cell is released.
TEST(WhiteBackgroundSteps, StoredLinesKeepTheirBoxes) {
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        YokoLine yoko[3]{};
        yoko[0].xs = 10, yoko[0].xe = 300, yoko[0].top = 40, yoko[0].bottom = 44, yoko[0].yStart = 41, yoko[0].yEnd = 43;
        yoko[0].state = 1, yoko[0].thickness = 4.5f;
        yoko[1] = yoko[0];
        yoko[1].kind = 3, yoko[1].state = 0;  // a diagonal: kept by the diagonal setting
        yoko[1].top = 60, yoko[1].bottom = 120, yoko[1].yStart = 61, yoko[1].yEnd = 119;
        yoko[2] = yoko[0];
        yoko[2].state = 0;  // bounds no cell
        TateLine tate[1]{};
        tate[0].left = 100, tate[0].right = 110, tate[0].top = 20, tate[0].bottom = 200;
        tate[0].xTop = 102, tate[0].xBottom = 108, tate[0].state = 1, tate[0].thickness = 2.5f;
        HyouWork table{};
        table.hSegs = static_cast<SegmtInf*>(OCR_CALLOC(3, sizeof(SegmtInf)));
        table.vSegs = static_cast<SegmtInf*>(OCR_CALLOC(1, sizeof(SegmtInf)));
        table.hSegCount = 3, table.vSegCount = 1;
        ASSERT_EQ(tbl_filter_segments(yoko, 3, tate, 1, &table, 0, colour), 0);
        ASSERT_EQ(table.hSegCount, 2);
        ASSERT_EQ(table.vSegCount, 1);
        const SegmtInf& h = table.hSegs[0];
        EXPECT_EQ(h.ys, colour ? 40 : 41);
        EXPECT_EQ(h.ye, colour ? 44 : 43);
        EXPECT_EQ(h.thickness, 4.5f);
        EXPECT_EQ(h.valid, 1);
        const SegmtInf& d = table.hSegs[1];
        EXPECT_EQ(d.kind, 3);
        EXPECT_EQ(d.ys, 61);
        EXPECT_EQ(d.ye, 119);
        EXPECT_EQ(d.index, 1);
        const SegmtInf& v = table.vSegs[0];
        EXPECT_EQ(v.xs, colour ? 100 : 102);
        EXPECT_EQ(v.xe, colour ? 110 : 108);
        EXPECT_EQ(v.ys, 20);
        EXPECT_EQ(v.ye, 200);
        EXPECT_EQ(v.thickness, 2.5f);
        OCR_FREE(table.hSegs);
        OCR_FREE(table.vSegs);
    }
    // Without the diagonal setting a diagonal that bounds no cell goes too.
    const int keep = g_tableMode.keepDiagonal;
    g_tableMode.keepDiagonal = 0;
    YokoLine yoko[2]{};
    yoko[0].xs = 10, yoko[0].xe = 300, yoko[0].top = 40, yoko[0].bottom = 44, yoko[0].state = 1;
    yoko[1] = yoko[0];
    yoko[1].kind = 3, yoko[1].state = 0;
    HyouWork table{};
    table.hSegs = static_cast<SegmtInf*>(OCR_CALLOC(2, sizeof(SegmtInf)));
    table.hSegCount = 2;
    EXPECT_EQ(tbl_filter_segments(yoko, 2, nullptr, 0, &table, 0, true), 0);
    g_tableMode.keepDiagonal = keep;
    EXPECT_EQ(table.hSegCount, 1);
    EXPECT_EQ(table.vSegCount, 0);
    OCR_FREE(table.hSegs);
    OCR_FREE(table.vSegs);
}

}  // namespace
