// Frame check of candidate areas on drawn pages: framed text and figures,
// nested frames, large frames by the thickness of their lines, and the
// inside test at flagged and unflagged edges.
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/FrameCheck.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ryotest::R;

struct Candidate {
    R box;
    int flags;
};

struct Checked {
    int rc = 0;
    std::vector<AreaEntry> none, text;
    std::vector<LabelRect> inside;
};

Checked Check(const std::vector<LabelRect>& comps, const std::vector<Candidate>& cands, int dpi, int width,
              int height, int mode = 0, int nesting = 30) {
    AreaSet* set = area_set_new();
    const size_t n = cands.size();
    for (int k = 1; k <= 3; ++k) set->lists[k].entries = static_cast<AreaEntry*>(OCR_CALLOC(n ? n : 1, sizeof(AreaEntry)));
    for (const Candidate& c : cands)
        set->lists[1].entries[set->lists[1].count++] = {
            static_cast<uint16_t>(c.box.x1), static_cast<uint16_t>(c.box.y1), static_cast<uint16_t>(c.box.x2),
            static_cast<uint16_t>(c.box.y2), 0, static_cast<uint16_t>(c.flags)};
    std::vector<LabelRect> inside(comps.size() + 1);
    uint16_t inside_count = 0;
    Checked out;
    out.rc = ry_frame_check(comps.data(), static_cast<uint16_t>(comps.size()), set, inside.data(), &inside_count,
                            mode, dpi, width, height, nesting);
    EXPECT_EQ(set->lists[2].kind, 2);
    EXPECT_EQ(set->lists[3].kind, 3);
    out.none.assign(set->lists[2].entries, set->lists[2].entries + set->lists[2].count);
    out.text.assign(set->lists[3].entries, set->lists[3].entries + set->lists[3].count);
    out.inside.assign(inside.begin(), inside.begin() + inside_count);
    area_set_free(set);
    return out;
}

int EdgeFlags(const ocrtest::DrawnPage& p, const R& b) {
    int error = 0;
    return ryoiki_edge_flags(p.bits.data(), p.row_bytes, b.x1, b.y1, b.x2, b.y2, &error);
}

ocrtest::DrawnPage Text(const std::vector<std::u32string>& lines, double points, int dpi, int border) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    EXPECT_TRUE(drawer.ok());
    return ryotest::Embed(drawer.Draw(lines, points, dpi, false), border);
}

const std::vector<std::u32string> kParagraph = {U"The frame holds a few lines", U"of running text drawn in one",
                                                U"face at twelve points today"};

TEST(FrameCheck, SizeLimitByResolution) {
    const int table[][2] = {{300, 1125}, {80, 375}, {100, 375}, {200, 750}, {400, 1500}, {600, 1500}, {399, 1496}};
    for (const auto& row : table) EXPECT_EQ(ry_frame_size_limit(row[0]), row[1]) << row[0];
}

TEST(FrameCheck, FramedTextIsTextAndFramedFigureIsNot) {
    ocrtest::DrawnPage page = Text(kParagraph, 12, 300, 60);
    const R frame{30, 30, page.width - 31, page.height - 31};
    ryotest::Frame(page, frame.x1, frame.y1, frame.x2, frame.y2);
    const int flags = EdgeFlags(page, frame);
    EXPECT_EQ(flags, 15);
    std::vector<LabelRect> comps = ryotest::Components(page);
    Checked c = Check(comps, {{frame, flags}}, 300, page.width, page.height);
    ASSERT_EQ(c.rc, 0);
    ASSERT_EQ(c.text.size(), 1u);
    EXPECT_TRUE(c.none.empty());
    EXPECT_EQ(c.text[0].index, 3);
    EXPECT_EQ(c.text[0].flags, 15);
    // The components inside the frame come back (overlapping ones merged):
    // each lies in one of them, and no drawn character is lost.
    std::vector<LabelRect> within;
    for (const LabelRect& r : comps)
        if (r.x1 > frame.x1 && r.x2 < frame.x2 && r.y1 > frame.y1 && r.y2 < frame.y2) within.push_back(r);
    size_t drawn = 0;
    for (const auto& line : page.chars) drawn += line.size();
    EXPECT_GE(within.size(), drawn);
    EXPECT_LE(c.inside.size(), within.size());
    EXPECT_GE(c.inside.size(), drawn * 3 / 4);
    for (const LabelRect& w : within) {
        bool covered = false;
        for (const LabelRect& r : c.inside)
            covered = covered || (r.x1 <= w.x1 && w.x2 <= r.x2 && r.y1 <= w.y1 && w.y2 <= r.y2);
        EXPECT_TRUE(covered) << w.x1 << "," << w.y1;
    }

    // The same frame around two filled blocks: a figure.
    ocrtest::DrawnPage figure = page;
    std::fill(figure.bits.begin(), figure.bits.end(), 0);
    ryotest::Frame(figure, frame.x1, frame.y1, frame.x2, frame.y2);
    figure.Fill(100, 100, 299, 249);
    figure.Fill(400, 100, 599, 249);
    c = Check(ryotest::Components(figure), {{frame, EdgeFlags(figure, frame)}}, 300, figure.width, figure.height);
    ASSERT_EQ(c.rc, 0);
    EXPECT_TRUE(c.text.empty());
    ASSERT_EQ(c.none.size(), 1u);
    EXPECT_EQ(c.none[0].index, 2);
    EXPECT_TRUE(c.inside.empty());
}

TEST(FrameCheck, NestedFramesArePeeled) {
    ocrtest::DrawnPage page = Text(kParagraph, 12, 300, 120);
    const R outer{20, 20, page.width - 21, page.height - 21};
    const R middle{60, 60, page.width - 61, page.height - 61};
    const R inner{100, 100, page.width - 101, page.height - 101};
    for (const R& f : {outer, middle, inner}) ryotest::Frame(page, f.x1, f.y1, f.x2, f.y2);
    const std::vector<LabelRect> comps = ryotest::Components(page);
    const int flags = EdgeFlags(page, outer);
    Checked c = Check(comps, {{outer, flags}}, 300, page.width, page.height);
    ASSERT_EQ(c.rc, 0);
    ASSERT_EQ(c.text.size(), 1u);
    EXPECT_EQ(c.text[0].x1, inner.x1);
    EXPECT_EQ(c.text[0].y1, inner.y1);
    EXPECT_EQ(c.text[0].x2, inner.x2);
    EXPECT_EQ(c.text[0].y2, inner.y2);
    // One peeling step only: the inner frame is left as the one thing
    // inside the middle one, and a single box is no text.
    c = Check(comps, {{outer, flags}}, 300, page.width, page.height, 0, 1);
    ASSERT_EQ(c.rc, 0);
    ASSERT_EQ(c.none.size(), 1u);
    EXPECT_EQ(c.none[0].x1, middle.x1);
    EXPECT_EQ(c.none[0].y2, middle.y2);
}

TEST(FrameCheck, LargeFrameNeedsThickLines) {
    // At 100 dpi frames above 375 pixels both ways count as large: thin
    // lines (10 points, below 17 pixels across) are no text, thick ones are.
    for (const double points : {10.0, 24.0}) {
        ocrtest::DrawnPage page = Text(kParagraph, points, 100, 220);
        const R frame{10, 10, page.width - 11, page.height - 11};
        ASSERT_GT(frame.x2 - frame.x1 + 1, 375);
        ASSERT_GT(frame.y2 - frame.y1 + 1, 375);
        ryotest::Frame(page, frame.x1, frame.y1, frame.x2, frame.y2);
        const Checked c = Check(ryotest::Components(page), {{frame, EdgeFlags(page, frame)}}, 100, page.width,
                                page.height, 2);
        ASSERT_EQ(c.rc, 0);
        EXPECT_EQ(c.text.size(), points > 20 ? 1u : 0u) << points;
        EXPECT_EQ(c.none.size(), points > 20 ? 0u : 1u) << points;
    }
}

TEST(FrameCheck, FlaggedEdgeKeepsTheFrameLineOut) {
    // One component touching the candidate's left edge: with the left flag
    // it is the frame line and nothing is inside (the box stays); with only
    // the right flag it is inside and becomes the peeled box.
    LabelRect touching{};
    touching.x1 = 100, touching.y1 = 300, touching.x2 = 400, touching.y2 = 340;
    const R box{100, 100, 900, 900};
    Checked c = Check({touching}, {{box, 1}}, 300, 1000, 1000);
    ASSERT_EQ(c.none.size(), 1u);
    EXPECT_EQ(c.none[0].y1, 100);
    c = Check({touching}, {{box, 2}}, 300, 1000, 1000);
    ASSERT_EQ(c.none.size(), 1u);
    EXPECT_EQ(c.none[0].y1, 300);
    EXPECT_EQ(c.none[0].x2, 400);
    // Without flags a small candidate is no text at once, whatever it holds;
    // and no candidates at all leave both lists empty.
    c = Check({touching}, {{{50, 50, 950, 950}, 0}}, 300, 1000, 1000);
    ASSERT_EQ(c.none.size(), 1u);
    EXPECT_EQ(c.none[0].x1, 50);
    c = Check({touching}, {}, 300, 1000, 1000);
    EXPECT_EQ(c.rc, 0);
    EXPECT_TRUE(c.none.empty() && c.text.empty());
}

}  // namespace
