// Erasing a ruled line while keeping the strokes that cross it, on images
// drawn by code: text drawn with FreeType with a line ruled through it, and
// small bitmaps whose strokes are placed by hand.
#include "ocr/Lineexe/FieldServices.h"

#include "ocr/Lineexe/tests/DrawnLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Bitmap {
    int width, height, stride;
    std::vector<uint8_t> rows;
    Bitmap(int w, int h) : width(w), height(h), stride((w + 7) / 8), rows(static_cast<size_t>(stride) * h) {}
    bool Black(int x, int y) const { return rows[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8) & 1; }
    void Set(int x, int y) { rows[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) Set(x, y);
    }
    int Restore(int x0, int y0, int x1, int y1, int b, int direction = kEraseHorizontal) {
        const int32_t lanes[6] = {1, 2 * b - 1, b, b, 2 * b - 1, 1};
        return ep_restore_strokes(direction, rows.data(), stride * 8, stride, height, x0, y0, x1, y1, lanes);
    }
};

TEST(StrokeRestore, CrossingStrokesComeBackThroughTheErasedBandAndNothingElse) {
    Bitmap img(64, 40);
    img.Fill(0, 18, 63, 20);   // the ruled line, 3 rows
    img.Fill(10, 4, 12, 34);   // a stroke crossing it
    img.Fill(30, 15, 32, 17);  // a stub ending on the line
    img.Fill(44, 21, 46, 23);  // a stub hanging from it
    ASSERT_EQ(img.Restore(0, 18, 63, 20, 3), 1);
    for (int y = 18; y <= 20; ++y)
        for (int x = 0; x < 64; ++x) EXPECT_EQ(img.Black(x, y), x >= 10 && x <= 12) << x << "," << y;
    // Outside the band nothing changes.
    EXPECT_TRUE(img.Black(31, 15) && img.Black(45, 23) && img.Black(11, 4));
    EXPECT_FALSE(img.Black(31, 14) || img.Black(45, 24));
}

TEST(StrokeRestore, ALoneDiagonalColumnInsideAVerticalStrokeIsRedrawnVertically) {
    // The middle column of a 3-wide stroke has gaps next to the line, and a
    // rising diagonal passes through it there: alone it reads as diagonal,
    // between its two vertical neighbours it is redrawn as they are.
    Bitmap img(40, 40);
    img.Fill(0, 18, 39, 20);
    img.Fill(10, 4, 12, 34);
    const int gaps[2] = {17, 22};
    for (int y : gaps) img.rows[static_cast<size_t>(y) * img.stride + 1] &= static_cast<uint8_t>(~(0x80 >> 3));
    for (int i = 1; i <= 5; ++i) img.Set(11 - i, 19 + i), img.Set(11 + i, 19 - i);
    ASSERT_FALSE(img.Black(11, 17));
    ASSERT_EQ(img.Restore(0, 18, 39, 20, 3), 1);
    for (int y = 18; y <= 20; ++y) EXPECT_TRUE(img.Black(11, y)) << y;
}

TEST(StrokeRestore, RefusalsLeaveTheImageAsItWas) {
    Bitmap img(32, 16);
    img.Fill(0, 7, 31, 8);
    const std::vector<uint8_t> before = img.rows;
    const int32_t short_run[6] = {0, 0, 1, 1, 0, 0};
    EXPECT_EQ(ep_restore_strokes(kEraseHorizontal, img.rows.data(), 32, 4, 16, 0, 7, 31, 8, short_run), 0);
    EXPECT_EQ(img.Restore(0, 7, 32, 8, 3), 0);   // one column past the image
    EXPECT_EQ(img.Restore(-1, 7, 31, 8, 3), 0);
    EXPECT_EQ(img.rows, before);
    // Rows are clamped to the image; an empty band is no work.
    EXPECT_EQ(img.Restore(0, -5, 31, 8, 3), 1);
    for (int x = 0; x < 32; ++x) EXPECT_FALSE(img.Black(x, 7) || img.Black(x, 8));
    EXPECT_EQ(img.Restore(5, 20, 9, 30, 3), 1);
}

TEST(StrokeRestore, DiagonalStrokesKeepTheirSlantAcrossTheBand) {
    Bitmap img(64, 48);
    img.Fill(0, 22, 63, 24);
    for (int i = 0; i < 30; ++i) img.Fill(20 + i, 38 - i, 21 + i, 38 - i);  // rising, 2 wide
    Bitmap truth(64, 48);
    for (int i = 0; i < 30; ++i) truth.Fill(20 + i, 38 - i, 21 + i, 38 - i);
    ASSERT_EQ(img.Restore(0, 22, 63, 24, 3), 1);
    int restored = 0, stray = 0;
    for (int y = 22; y <= 24; ++y)
        for (int x = 0; x < 64; ++x) {
            if (truth.Black(x, y)) restored += img.Black(x, y);
            else stray += img.Black(x, y);
        }
    EXPECT_EQ(stray, 0);
    EXPECT_GE(restored, 4);  // of the 6 pixels the stroke has in the band
}

TEST(StrokeRestore, DrawnTextKeepsItsVerticalStrokesThroughAnErasedLine) {
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSerif.ttf"}) {
        ocrtest::LineDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        const ocrtest::DrawnLine text = drawer.Draw(U"HILT mini HIT", 14, 300);
        Bitmap img(text.width, text.height);
        ASSERT_EQ(static_cast<int>(img.rows.size()), static_cast<int>(text.rows.size()));
        img.rows = text.rows;
        // A 3-row rule through the middle of the x-height.
        int top = text.baseline;
        for (const CharBoxNode& b : text.boxes) top = std::min<int>(top, b.y);
        const int y0 = text.baseline - (text.baseline - top) / 4 - 1, y1 = y0 + 2;
        img.Fill(0, y0, text.width - 1, y1);
        ASSERT_EQ(img.Restore(0, y0, text.width - 1, y1, 3), 1) << face;
        int crossing = 0, kept = 0, stray = 0;
        for (int x = 1; x + 1 < text.width; ++x) {
            bool through = true;
            for (int y = y0 - 4; y <= y1 + 4; ++y) through = through && text.Black(x, y);
            const bool clear = !text.Black(x, y0 - 1) && !text.Black(x, y1 + 1);
            if (through) ++crossing, kept += img.Black(x, y0) && img.Black(x, y1);
            if (clear) stray += img.Black(x, y0) || img.Black(x, y0 + 1) || img.Black(x, y1);
        }
        EXPECT_GT(crossing, 20) << face;
        EXPECT_EQ(kept, crossing) << face;
        EXPECT_EQ(stray, 0) << face;
    }
}

TEST(StrokeRestore, LinePointsAreRedrawnLessTheirHiddenPartsAndRepairedAcrossMiddleCrossings) {
    // A vertical rule, 6 wide and 60 high, given as points; a crossing near
    // its top end hides its points there, one in its middle third is erased
    // as a band with the rule's own strokes kept through it.
    std::vector<LinePoint> points;
    for (int y = 0; y < 60; ++y)
        for (int x = 18; x <= 23; ++x) points.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
    const LinePointRecord rules[2] = {{nullptr, 0, 0, 0, 0, 0, 0},
                                      {points.data(), static_cast<int>(points.size()), 3, 18, 23, 0, 59}};
    const LineExtent crossings[2] = {{2, 4}, {28, 30}};
    const LineExclusion exclusions[2] = {{0, 18, 19}, {7, 22, 23}};
    struct Case {
        uint8_t mode;
        bool top_hidden, right_hidden;
    };
    for (const Case& c : {Case{3, true, true}, Case{2, true, false}, Case{1, false, true}, Case{0, false, false}}) {
        LinePointRecord rule = rules[1];
        rule.mode = c.mode;
        const LinePointRecord list[2] = {rules[0], rule};
        Bitmap img(64, 64);
        ASSERT_EQ(ep_redraw_line_points(img.rows.data(), 64, img.stride, 64, 2, crossings, 2, exclusions, list, 1), 1);
        EXPECT_TRUE(img.Black(18, 0) && img.Black(19, 10));
        EXPECT_EQ(img.Black(19, 3), !c.top_hidden) << int(c.mode);
        EXPECT_EQ(img.Black(22, 10), !c.right_hidden) << int(c.mode);
        EXPECT_EQ(img.Black(18, 1), !c.top_hidden) << int(c.mode);
        EXPECT_TRUE(img.Black(18, 6));
        // Through the middle band (rows 27..31) the rule's inner columns are
        // redrawn, its outer ones stay erased.
        EXPECT_TRUE(img.Black(19, 29) && img.Black(20, 27) && img.Black(20, 31)) << int(c.mode);
        EXPECT_FALSE(img.Black(18, 29)) << int(c.mode);
    }
    // A point off the image fails the call.
    std::vector<LinePoint> off = {{5, 5}, {70, 5}};
    const LinePointRecord bad = {off.data(), 2, 0, 0, 70, 5, 5};
    Bitmap img(64, 64);
    EXPECT_EQ(ep_redraw_line_points(img.rows.data(), 64, img.stride, 64, 0, nullptr, 0, nullptr, &bad, 0), 0);
}

}  // namespace
