// The page stages of the orientation decision on small images and on
// reduced pages of drawn text: labelling, the line image tests, the noise
// filter and the text line extraction, verification, candidate selection
// and the layout vote.
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"
#include "plugins/OnxipDetectOrientation/prepare/PagePreparation.h"
#include "plugins/OnxipDetectOrientation/tests/DrawnText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace orient;
using namespace orient::lines;
using orient_test::Page;
using orient_test::TextDrawer;

// An image from rows of '#' (ink) and '.' (background).
struct Art {
    explicit Art(const std::vector<std::string>& rows)
        : w(static_cast<int32_t>(rows[0].size())), h(static_cast<int32_t>(rows.size())) {
        for (const std::string& r : rows)
            for (char c : r) px.push_back(c == '#' ? 0 : 255);
        for (int32_t y = 0; y < h; ++y) ptr.push_back(px.data() + static_cast<size_t>(y) * w);
    }
    int32_t w, h;
    std::vector<uint8_t> px;
    std::vector<const uint8_t*> ptr;
};

struct Labelled {
    std::vector<int32_t> map;
    std::vector<int32_t> counts;
    int32_t n = 0;
};
Labelled Label(Art& a) {
    Labelled l;
    l.map.resize(a.px.size());
    l.n = label_components(a.w, a.h, a.px.data(), l.map.data(), &l.counts);
    return l;
}

TEST(ComponentLabelling, ConnectivityNumberingCountsAndBoxes) {
    Art thin({"##", "##"});
    EXPECT_EQ(Label(thin).n, 0);  // the border step whitens everything

    Art corner({"......", ".#....", "..#...", "......"});
    EXPECT_EQ(Label(corner).n, 1);

    // A U whose arms start as two runs, and a component to its right that
    // starts higher: the higher one is number 1.
    Art u({".........", "......##.", ".#..#.##.", ".#..#....", ".####....", "........."});
    Labelled l = Label(u);
    ASSERT_EQ(l.n, 2);
    EXPECT_EQ(l.map[1 * 9 + 6], 1);
    EXPECT_EQ(l.map[2 * 9 + 1], 2);
    EXPECT_EQ(l.map[2 * 9 + 4], 2);
    EXPECT_EQ(l.counts[1], 4);
    EXPECT_EQ(l.counts[2], 8);
    std::vector<int32_t> boxes(8);
    label_boxes(l.n, u.h, u.w, l.map.data(), boxes.data());
    EXPECT_EQ(boxes, (std::vector<int32_t>{6, 1, 7, 2, 1, 2, 4, 4}));
}

TEST(LineImageTests, StripesGapsAndStrokeBand) {
    // Strokes 1 wide, 2 apart, in a box 3 high: eight are no stripe pattern
    // (c = 4 of 8), nine are (c = 5 > 4.5).
    auto strokes = [](int k) {
        std::string r;
        for (int i = 0; i < k; ++i) r += "#..";
        return Art(std::vector<std::string>(10, r));  // 10 thick: five strokes in 13 < 15
    };
    Art eight = strokes(8), nine = strokes(9);
    EXPECT_EQ(check_stripe_pattern(eight.ptr.data(), 0, 0, eight.w - 1, 9), 0);
    EXPECT_EQ(check_stripe_pattern(nine.ptr.data(), 0, 0, nine.w - 1, 9), -1);

    // Two parallel bars with a white gap between them, and one thick bar.
    std::vector<std::string> two(11, std::string(60, '.')), one(11, std::string(60, '.'));
    for (int y : {1, 2, 3, 7, 8, 9}) two[y] = std::string(60, '#');
    for (int y = 2; y <= 8; ++y) one[y] = std::string(60, '#');
    Art a(two), b(one);
    EXPECT_EQ(has_split_gap(a.ptr.data(), 0, 0, 59, 10), 1);
    EXPECT_EQ(has_split_gap(b.ptr.data(), 0, 0, 59, 10), 0);
    int32_t found = 7;
    Art blank({"....", "....", "...."});
    EXPECT_EQ(smoothed_gap_test(blank.ptr.data(), 0, 0, 3, 2, &found), kOverflow);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(has_split_gap(blank.ptr.data(), 0, 0, 3, 2), 0);

    // A valley of exactly 0 between flanks of exactly 0.4 d is a gap: rows
    // of ink 5, 2, 0, 2 units (smoothing is undone by the equal ends).
    {
        std::vector<std::string> r(5, std::string(20, '.'));
        r[0] = std::string(20, '#');
        r[1] = std::string(8, '#') + std::string(12, '.');
        r[3] = r[1];
        r[4] = r[0];
        Art v(r);
        EXPECT_EQ(plain_gap_test(v.ptr.data(), 0, 0, 19, 4, &found), 0);
        EXPECT_EQ(found, 1);
    }

    // Stroke band: a line image of 3 rows with 4, 4 and 0 runs; without ink
    // the whole height times the scale.
    Art band({"#.#.#.#.", "#.#.#.#.", "........"});
    float v = -1;
    EXPECT_EQ(measure_stroke_band(band.w, band.px.data(), band.h, 3, &v), 0);
    EXPECT_EQ(v, 6.0f);
    EXPECT_EQ(measure_stroke_band(blank.w, blank.px.data(), blank.h, 2, &v), 0);
    EXPECT_EQ(v, 6.0f);
}

// The chain of the decision's page stages on a reduced page.
struct Chain {
    // The page binarised as the page preparation does it.
    explicit Chain(const Page& page) : w(page.width), h(page.height), bw(page.pixels.size()), grey(page.pixels) {
        EXPECT_EQ(binarize_local_contrast(w, h, grey.data(), bw.data(), 0.1), 0);
        for (int32_t y = 0; y < h; ++y) {
            bwRows.push_back(bw.data() + static_cast<size_t>(y) * w);
            greyRows.push_back(grey.data() + static_cast<size_t>(y) * w);
        }
        labels.labels.resize(bw.size());
        labels.count = label_components(w, h, bw.data(), labels.labels.data(), &labels.pixels);
        labels.boxes.resize(static_cast<size_t>(labels.count) * 4);
        label_boxes(labels.count, h, w, labels.labels.data(), labels.boxes.data());
        EXPECT_EQ(filter_noise_components(bw.data(), w, h, &labels), 0);
        for (int32_t i = 0; i < labels.count; ++i) {
            const int32_t* b = &labels.boxes[static_cast<size_t>(i) * 4];
            comps.push_back({i + 1, b[0], b[1], b[2], b[3], b[2] - b[0] + 1, b[3] - b[1] + 1, 0,
                             labels.verdict[static_cast<size_t>(i)] != 0});
        }
        rc = extract_text_lines(comps.data(), labels.count, labels.labels.data(), w, h, &horizontal, &vertical,
                                &direction);
    }
    // The verified boxes of one kind.
    std::vector<TextLineBox> Verified(int32_t kind) {
        const std::vector<TextLineBox>& lines = kind == 0 ? horizontal : vertical;
        std::vector<TextLineBox> boxes(lines.size());
        int32_t n = -1;
        EXPECT_EQ(verify_text_lines(bw.data(), w, h, lines.data(), static_cast<int32_t>(lines.size()), boxes.data(),
                                    &n, kind),
                  0);
        boxes.resize(static_cast<size_t>(n));
        return boxes;
    }
    int32_t w, h;
    std::vector<uint8_t> bw, grey;
    std::vector<uint8_t*> bwRows, greyRows;
    ComponentLabels labels;
    std::vector<ComponentBox> comps;
    std::vector<TextLineBox> horizontal, vertical;
    int32_t direction = -2, rc = -1;
};

TEST(NoiseFilter, RulesSpecksAndPhotoAreasArePaintedOut) {
    TextDrawer latin("DejaVuSans.ttf");
    ASSERT_TRUE(latin.ok());
    Page page(600, 500);
    orient_test::DrawColumn(latin, page, 40, 560, 40, 4, 16);
    page.Box(40, 200, 500, 3, 20);  // a rule
    page.Specks(300);
    page.Photo(60, 260, 300, 200);
    Chain c(page);
    int32_t kept = 0, rule = 0, specks = 0;
    for (int32_t i = 0; i < c.labels.count; ++i) {
        const int32_t* b = &c.labels.boxes[static_cast<size_t>(i) * 4];
        const int32_t v = c.labels.verdict[static_cast<size_t>(i)];
        if (b[1] >= 200 && b[3] <= 202 && b[2] - b[0] > 400) rule += v < 0;
        else if ((b[2] - b[0] + 1) * (b[3] - b[1] + 1) <= 6) specks += v == -3;
        kept += v == 0;
    }
    EXPECT_EQ(rule, 1);
    EXPECT_GT(specks, 100);
    EXPECT_GT(kept, 50);
    // Painted out: nothing of the rule is left on the page.
    for (int32_t x = 60; x < 520; ++x) EXPECT_EQ(c.bw[201 * 600 + x], 255) << x;
}

TEST(TextLineExtraction, HorizontalVerticalColumnsAndEmptyPages) {
    TextDrawer latin("DejaVuSans.ttf"), japanese(orient_test::kJapaneseFace);
    ASSERT_TRUE(latin.ok());
    ASSERT_TRUE(japanese.ok());
    {
        Page page(640, 480);
        orient_test::DrawColumn(latin, page, 30, 610, 30, 10, 16);
        Chain c(page);
        ASSERT_EQ(c.rc, 0);
        EXPECT_EQ(c.direction, 0);
        EXPECT_GE(c.horizontal.size(), 9u);
        EXPECT_LE(c.horizontal.size(), 12u);
        for (const TextLineBox& t : c.horizontal) {
            EXPECT_GE(t.field[18], 3);
            EXPECT_EQ(t.field[8], t.field[2] - t.field[0] + 1);
            EXPECT_GE(t.Float(11), 3.0f);
            EXPECT_LT(t.field[9], 30);  // one line, not two
        }
    }
    {
        // Two columns: no line crosses the gutter.
        Page page(700, 480);
        orient_test::DrawColumn(latin, page, 30, 330, 30, 10, 16);
        orient_test::DrawColumn(latin, page, 380, 680, 30, 10, 16, 11);
        Chain c(page);
        ASSERT_EQ(c.rc, 0);
        EXPECT_EQ(c.direction, 0);
        EXPECT_GE(c.horizontal.size(), 18u);
        for (const TextLineBox& t : c.horizontal) EXPECT_TRUE(t.field[2] < 355 || t.field[0] > 355) << t.field[0];
    }
    {
        // Vertical Japanese columns, and a photo-like area beside them: its
        // grain may make short lines of its own, but none reaches the text.
        Page page(600, 700);
        orient_test::DrawVerticalColumns(japanese, page, 570, 30, 670, 8, 20);
        page.Photo(20, 30, 160, 300);
        Chain c(page);
        ASSERT_EQ(c.rc, 0);
        EXPECT_EQ(c.direction, 1);
        int32_t text = 0;
        for (const TextLineBox& t : c.vertical) {
            EXPECT_TRUE(t.field[2] < 200 || t.field[0] > 200) << t.field[0] << " " << t.field[2];
            EXPECT_GE(t.field[9], 3 * t.field[8]);
            text += t.field[0] > 200;
        }
        EXPECT_GE(text, 8);
        EXPECT_LE(c.horizontal.size(), 1u);
    }
    {
        Page page(300, 200);
        Chain c(page);
        EXPECT_EQ(c.rc, 0);
        EXPECT_EQ(c.direction, -1);
        EXPECT_TRUE(c.horizontal.empty() && c.vertical.empty());
    }
}

TEST(TextLineExtraction, TwoCharactersAreNoLineAndThePeakNeedsAMargin) {
    // Two blocks side by side: one main member short of a line.
    std::vector<std::string> rows(12, std::string(40, '.'));
    for (int y = 2; y < 10; ++y)
        for (int x : {4, 5, 6, 7, 8, 12, 13, 14, 15, 16}) rows[y][x] = '#';
    Art a(rows);
    std::vector<int32_t> map(a.px.size()), counts;
    const int32_t n = label_components(a.w, a.h, a.px.data(), map.data(), &counts);
    ASSERT_EQ(n, 2);
    std::vector<int32_t> b(8);
    label_boxes(n, a.h, a.w, map.data(), b.data());
    std::vector<ComponentBox> comps;
    for (int32_t i = 0; i < n; ++i)
        comps.push_back({i + 1, b[i * 4], b[i * 4 + 1], b[i * 4 + 2], b[i * 4 + 3], 0, 0, 0, 0});
    std::vector<TextLineBox> lines;
    EXPECT_EQ(extract_horizontal_lines(comps.data(), n, map.data(), a.w, a.h, &lines), 0);
    EXPECT_TRUE(lines.empty());
    for (const ComponentBox& c : comps) EXPECT_EQ(c.zero, 0);

    const int32_t h1[] = {0, 1, 2, 5, 2, 1, 0, 0};
    EXPECT_EQ(edge_histogram_peak(h1, 0, 8, -7), 3);
    const int32_t h2[] = {0, 4, 5, 4, 0, 4, 0, 0};  // a second peak within 1
    EXPECT_EQ(edge_histogram_peak(h2, 0, 8, -7), -7);
    const int32_t h3[] = {0, 0, 0};
    EXPECT_EQ(edge_histogram_peak(h3, 0, 3, 9), 9);
    EXPECT_FLOAT_EQ(overlap_ratio(0, 9, 5, 14), 5.0f / 15.0f);
    EXPECT_EQ(overlap_ratio(0, 4, 5, 9), 0.0f);
}

TEST(TextLineVerification, TextPassesCombsAndSolidBlocksDoNot) {
    TextDrawer latin("DejaVuSans.ttf");
    ASSERT_TRUE(latin.ok());
    Page page(640, 200);
    orient_test::DrawColumn(latin, page, 30, 610, 20, 2, 16);
    Chain c(page);
    ASSERT_GE(c.horizontal.size(), 2u);
    const std::vector<TextLineBox> v = c.Verified(0);
    EXPECT_EQ(v.size(), c.horizontal.size());
    for (const TextLineBox& t : v) EXPECT_FLOAT_EQ(t.Float(11), static_cast<float>(t.field[8]) / t.field[9]);

    // Solid blocks 12 high (3 of 5 runs solid) and a comb of thin dense
    // runs; an invalid line leaves no box.
    auto verify = [](Art& a) {
        TextLineBox line;
        line.field[0] = 0;
        line.field[1] = 0;
        line.field[2] = a.w - 1;
        line.field[3] = a.h - 1;
        line.field[19] = 1;
        TextLineBox box;
        int32_t n = -1;
        verify_text_lines(a.px.data(), a.w, a.h, &line, 1, &box, &n, 0);
        line.field[19] = 0;
        int32_t m = -1;
        verify_text_lines(a.px.data(), a.w, a.h, &line, 1, &box, &m, 0);
        EXPECT_EQ(m, 0);
        return n;
    };
    auto blocks = [](int solid) {
        std::vector<std::string> r(12, std::string(50, '.'));
        for (int k = 0; k < 5; ++k)
            for (int y = 0; y < 12; ++y)
                for (int x = k * 10; x < k * 10 + 6; ++x)
                    r[y][x] = k < solid || (x == k * 10 || y == 0 || y == 11) ? '#' : '.';
        return Art(r);
    };
    Art three = blocks(3), two = blocks(2);
    EXPECT_EQ(verify(three), 0);
    EXPECT_EQ(verify(two), 1);
    std::vector<std::string> comb(12, std::string(40, '.'));
    for (int y = 0; y < 12; y += 2)
        for (int x = 0; x < 40; x += 4) comb[y][x] = '#';
    Art cb(comb);
    EXPECT_EQ(verify(cb), 0);
}

// Boxes of a given shape for the selection and the vote.
TextLineBox BoxOf(int32_t l, int32_t t, int32_t r, int32_t b, bool vertical = false) {
    TextLineBox x;
    x.field[0] = l;
    x.field[1] = t;
    x.field[2] = r;
    x.field[3] = b;
    x.field[8] = r - l + 1;
    x.field[9] = b - t + 1;
    x.field[17] = x.field[18] = 5;
    x.field[19] = 1;
    x.SetFloat(11, vertical ? static_cast<float>(b - t + 1) / (r - l + 1) : static_cast<float>(r - l + 1) / (b - t + 1));
    return x;
}

TEST(CandidateSelection, ContrastFirstThenBlocksAtMost25) {
    TextDrawer latin("DejaVuSans.ttf"), japanese(orient_test::kJapaneseFace);
    ASSERT_TRUE(latin.ok());
    {
        // 30 lines in two columns: 25 chosen, each once, all elongated.
        Page page(760, 700);
        orient_test::DrawColumn(latin, page, 20, 360, 20, 15, 22);
        orient_test::DrawColumn(latin, page, 400, 740, 20, 15, 22, 9);
        Chain c(page);
        std::vector<TextLineBox> h = c.Verified(0), v = c.Verified(1);
        std::vector<int32_t> hc, vc;
        EXPECT_EQ(select_candidate_lines(h.data(), static_cast<int32_t>(h.size()), v.data(),
                                         static_cast<int32_t>(v.size()), c.bwRows.data(), c.greyRows.data(), c.w,
                                         c.h, 1, c.direction, &hc, &vc),
                  0);
        EXPECT_EQ(hc.size() + vc.size(), 25u);
        std::vector<int32_t> sorted = hc;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (int32_t i : hc) {
            EXPECT_GE(h[static_cast<size_t>(i)].Float(11), 3.5f);
            EXPECT_EQ(h[static_cast<size_t>(i)].field[14], 1);  // thick enough: all by contrast
        }
        for (size_t i = 1; i < h.size(); ++i) EXPECT_LE(h[i - 1].field[1], h[i].field[1]);
    }
    {
        // Thin lines (b = 3, thickness below 6): no contrast pass; with an
        // undecided direction the vertical blocks come first.
        Page page(300, 300);
        std::vector<TextLineBox> h, v;
        for (int i = 0; i < 4; ++i) h.push_back(BoxOf(10, 10 + i * 8, 100, 14 + i * 8));
        for (int i = 0; i < 4; ++i) v.push_back(BoxOf(280 - i * 8, 150, 284 - i * 8, 250, true));
        for (const TextLineBox& t : h) page.Box(t.field[0] + 1, t.field[1] + 1, t.field[8] - 2, t.field[9] - 2, 20);
        for (const TextLineBox& t : v) page.Box(t.field[0] + 1, t.field[1] + 1, t.field[8] - 2, t.field[9] - 2, 20);
        Chain c(page);
        std::vector<int32_t> hc, vc;
        select_candidate_lines(h.data(), 4, v.data(), 4, c.bwRows.data(), c.greyRows.data(), c.w, c.h, 3, -1, &hc, &vc);
        EXPECT_EQ(vc.size(), 4u);
        EXPECT_EQ(hc.size(), 4u);  // fewer than 6 chosen: the horizontal blocks follow
        for (const TextLineBox& t : v) EXPECT_EQ(t.field[14], 0);
        EXPECT_EQ(v[0].field[12], 1);
        EXPECT_GT(v[0].field[2], v[1].field[2]);  // right to left
    }
}

TEST(CandidateSelection, NegativeContrastIsChosenOnlyWhenNothingScoresZero) {
    // Boxes whose ink is lighter in the grey page than its paper score
    // below 0. All negative: all chosen, highest first; one box failing a
    // test (a split gap) scores 0 and stops the contrast pass before them.
    for (int withGap = 0; withGap < 2; ++withGap) {
        Page page(400, 300, 20);
        std::vector<TextLineBox> h;
        for (int i = 0; i < 3; ++i) {
            h.push_back(BoxOf(20, 20 + i * 40, 300, 39 + i * 40));
            for (int x = 22; x < 298; x += 9) page.Box(x, 24 + i * 40, 5, 12, static_cast<uint8_t>(100 + 40 * i));
        }
        if (withGap) {
            h.push_back(BoxOf(20, 160, 300, 185));
            page.Box(22, 161, 276, 6, 200);
            page.Box(22, 178, 276, 6, 200);
        }
        Chain c(page);
        for (size_t i = 0; i < c.bw.size(); ++i) c.bw[i] = page.pixels[i] > 60 ? 0 : 255;
        std::vector<int32_t> hc, vc;
        select_candidate_lines(h.data(), static_cast<int32_t>(h.size()), nullptr, 0, c.bwRows.data(),
                               c.greyRows.data(), c.w, c.h, 1, 0, &hc, &vc);
        int32_t byContrast = 0;
        for (const TextLineBox& t : h) byContrast += t.field[14];
        EXPECT_EQ(byContrast, withGap ? 0 : 3);
        if (!withGap) { EXPECT_EQ(hc, (std::vector<int32_t>{0, 1, 2})); }
    }
}

TEST(CandidateSelection, BlockGrouping) {
    // Like lines 10 high, 6 apart (seeds of 12 / 2 = 6 or more): one block;
    // a line of twice the height does not join.
    std::vector<TextLineBox> b;
    for (int i = 0; i < 4; ++i) b.push_back(BoxOf(10, 10 + i * 16, 200, 19 + i * 16));
    b.push_back(BoxOf(10, 80, 200, 99));
    std::vector<LineGroup> table(kGroupTable);
    int32_t n = -1;
    EXPECT_EQ(group_horizontal_blocks(b.data(), 5, 2, table.data(), &n), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(table[0].count, 4);
    EXPECT_EQ(table[0].bottom, 67);
    EXPECT_EQ(b[4].field[12], 0);
    // 200 members overflow.
    std::vector<TextLineBox> many;
    for (int i = 0; i < 210; ++i) many.push_back(BoxOf(10, i * 12, 200, i * 12 + 9));
    EXPECT_EQ(group_horizontal_blocks(many.data(), 210, 2, table.data(), &n), kOverflow);
}

// Blocks are tried thickest first: a block whose mean thickness is a whole
// reduced pixel or more above another's comes before it, also when blocks
// between them are less than a pixel apart from both.
TEST(CandidateSelection, BlocksInOrderOfMeanThickness) {
    // Five blocks of three lines in columns, seeds in this order from the top;
    // means 13.0, 13.33, 14.33, 14.0 and 16.0. All thinner than 20 page
    // pixels: no contrast pass, the block pass chooses all 15 lines.
    const int32_t heights[5][3] = {{13, 13, 13}, {13, 13, 14}, {14, 14, 15}, {14, 14, 14}, {16, 16, 16}};
    Page page(700, 200);
    std::vector<TextLineBox> h;
    for (int32_t g = 0; g < 5; ++g) {
        int32_t top = 10 + g;
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t left = 10 + g * 130;
            h.push_back(BoxOf(left, top, left + 109, top + heights[g][i] - 1));
            page.Box(left + 1, top + 1, 108, heights[g][i] - 2, 20);
            top += heights[g][i] + 6;
        }
    }
    Chain c(page);
    std::vector<int32_t> hc, vc;
    EXPECT_EQ(select_candidate_lines(h.data(), static_cast<int32_t>(h.size()), nullptr, 0, c.bwRows.data(),
                                     c.greyRows.data(), c.w, c.h, 1, 0, &hc, &vc),
              0);
    ASSERT_EQ(hc.size(), 15u);
    // The block of each chosen line, by its column.
    auto mean = [&](int32_t i) {
        const int32_t g = (h[static_cast<size_t>(i)].field[0] - 10) / 130;
        return (heights[g][0] + heights[g][1] + heights[g][2]) / 3.0f;
    };
    for (size_t i = 0; i < hc.size(); ++i)
        for (size_t j = i + 1; j < hc.size(); ++j)
            EXPECT_LT(mean(hc[j]) - mean(hc[i]), 1.0f) << "choice " << i << " before " << j;
    EXPECT_EQ(mean(hc[0]), 16.0f);
}

TEST(LayoutVote, AlignedParagraphsVote) {
    auto vote = [](std::vector<TextLineBox> h, std::vector<TextLineBox> v) {
        std::vector<TextLineBox> none1, none2;
        int32_t d = -9;
        EXPECT_EQ(vote_layout_direction(h, v, none1, none2, &d), 0);
        return d;
    };
    std::vector<TextLineBox> left, right, justified, top;
    for (int i = 0; i < 4; ++i) {
        left.push_back(BoxOf(10, 10 + i * 20, 300 - i * 37, 21 + i * 20));
        right.push_back(BoxOf(10 + i * 37, 10 + i * 20, 300, 21 + i * 20));
        justified.push_back(BoxOf(10, 10 + i * 20, 300, 21 + i * 20));
        top.push_back(BoxOf(400 - i * 20, 10, 411 - i * 20, 300 - i * 37, true));
    }
    EXPECT_EQ(vote(left, {}), 0);
    EXPECT_EQ(vote(right, {}), 2);
    EXPECT_EQ(vote(justified, {}), 0);  // s0 = s2: the earlier direction
    EXPECT_EQ(vote({}, top), 3);
    EXPECT_EQ(vote(std::vector<TextLineBox>(left.begin(), left.begin() + 2), {}), -1);
    // A line of a different gap does not join; with it the paragraph is
    // two lines and nothing votes.
    std::vector<TextLineBox> gaps = {BoxOf(10, 10, 300, 21), BoxOf(10, 30, 300, 41), BoxOf(10, 80, 300, 91)};
    EXPECT_EQ(vote(gaps, {}), -1);
    // Text drawn left-aligned: paragraphs of the extracted lines vote 0.
    TextDrawer latin("DejaVuSans.ttf");
    Page page(640, 480);
    orient_test::DrawColumn(latin, page, 30, 610, 30, 10, 16);
    Chain c(page);
    EXPECT_EQ(vote(c.horizontal, c.vertical), 0);
}

}  // namespace
