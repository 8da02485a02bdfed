// Small strings on a line drawn with FreeType and read with the tree's
// dictionaries: the dots of i and j, built by line building as a short
// line of their own, go back into the characters of the text line; a line
// with nothing stacked next to it, and a page without a short line, stay
// as they were.
#include "ocr/Lineexe/SmallStrings.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/TreeDictionaries.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class SmallStrings : public ocrtest::TreeDictionaries {
protected:
    // The box of a glyph split at its first blank row: the dot above, the stem below.
    static bool SplitDot(const ocrtest::DrawnLine& d, const CharBoxNode& b, CharBoxNode* dot, CharBoxNode* stem) {
        for (int y = b.y; y < b.y + b.height; ++y) {
            bool blank = true;
            for (int x = b.x; x < b.x + b.width && blank; ++x) blank = !d.Black(x, y);
            if (!blank) continue;
            *dot = Tight(d, b, b.y, y - 1);
            int below = y;
            while (below < b.y + b.height && Blank(d, b, below)) ++below;
            *stem = Tight(d, b, below, b.y + b.height - 1);
            return true;
        }
        return false;
    }
    static bool Blank(const ocrtest::DrawnLine& d, const CharBoxNode& b, int y) {
        for (int x = b.x; x < b.x + b.width; ++x)
            if (d.Black(x, y)) return false;
        return true;
    }
    // The ink box of the rows y1..y2 of the glyph's columns.
    static CharBoxNode Tight(const ocrtest::DrawnLine& d, const CharBoxNode& b, int y1, int y2) {
        int x1 = 30000, x2 = -1;
        for (int y = y1; y <= y2; ++y)
            for (int x = b.x; x < b.x + b.width; ++x)
                if (d.Black(x, y)) x1 = std::min(x1, x), x2 = std::max(x2, x);
        CharBoxNode c{};
        c.x = static_cast<int16_t>(x1), c.y = static_cast<int16_t>(y1);
        c.width = static_cast<int16_t>(x2 - x1 + 1), c.height = static_cast<int16_t>(y2 - y1 + 1);
        return c;
    }
    // A driver's line: a tracked character array, linked, with its box around it.
    static void Fill(TextLineNode& line, const std::vector<CharBoxNode>& boxes) {
        auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(boxes.size(), sizeof(CharBoxNode)));
        std::memcpy(chars, boxes.data(), boxes.size() * sizeof(CharBoxNode));
        int x1 = 30000, y1 = 30000, x2 = -1, y2 = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            chars[i].next = i + 1 < boxes.size() ? &chars[i + 1] : nullptr;
            chars[i].prev = i ? &chars[i - 1] : nullptr;
            x1 = std::min<int>(x1, chars[i].x), y1 = std::min<int>(y1, chars[i].y);
            x2 = std::max(x2, chars[i].x + chars[i].width - 1), y2 = std::max(y2, chars[i].y + chars[i].height - 1);
        }
        line.dir = kHorizontalLine;
        line.chars = chars;
        line.count = static_cast<int16_t>(boxes.size());
        line.x1 = static_cast<int16_t>(x1), line.y1 = static_cast<int16_t>(y1);
        line.x2 = static_cast<int16_t>(x2), line.y2 = static_cast<int16_t>(y2);
    }
    static TextLineNode* Lines(const std::vector<std::vector<CharBoxNode>>& lines) {
        auto* arr = static_cast<TextLineNode*>(OCR_CALLOC(lines.size(), sizeof(TextLineNode)));
        for (size_t i = 0; i < lines.size(); ++i) {
            Fill(arr[i], lines[i]);
            arr[i].next = i + 1 < lines.size() ? &arr[i + 1] : nullptr;
        }
        return arr;
    }
    static void FreeLines(TextLineNode* lines, int32_t count) {
        for (int32_t i = 0; i < count; ++i) OCR_FREE(lines[i].chars);
        OCR_FREE(lines);
    }
    static OcrBitImage Image(const ocrtest::DrawnLine& d) {
        return {300u | static_cast<uint32_t>(d.Stride()) << 16, static_cast<uint32_t>(d.height), d.rows.data(), 0,
                static_cast<uint32_t>(d.Stride() * 8 - 1) | static_cast<uint32_t>(d.height - 1) << 16, nullptr, 0};
    }
};

TEST_F(SmallStrings, TheDotsOfIAndJGoBackIntoTheirLetters) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"hijkmn", 12, 300, false, 8);
    ASSERT_EQ(d.boxes.size(), 6u);
    std::vector<CharBoxNode> text = d.boxes, dots;
    for (size_t k : {1u, 2u}) {
        CharBoxNode dot{}, stem{};
        ASSERT_TRUE(SplitDot(d, d.boxes[k], &dot, &stem)) << k;
        text[k] = stem;
        dots.push_back(dot);
    }
    const int height = d.boxes[0].height, width = d.boxes[4].width;

    // The dot line first, as line building leaves it above the text line.
    TextLineNode* lines = Lines({dots, text});
    int32_t count = 2;
    ASSERT_EQ(integ_small_strings(&lines, &count, height, width, 1, Image(d), 0, 0, 0, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(lines[0].next, nullptr);
    EXPECT_EQ(lines[0].work, 0u);
    ASSERT_EQ(lines[0].count, 6);
    for (int c = 0; c < 6; ++c) {  // every letter whole again, in reading order
        const CharBoxNode& got = lines[0].chars[c];
        const CharBoxNode& want = d.boxes[static_cast<size_t>(c)];
        EXPECT_EQ(got.x, want.x) << c;
        EXPECT_EQ(got.y, want.y) << c;
        EXPECT_EQ(got.width, want.width) << c;
        EXPECT_EQ(got.height, want.height) << c;
    }
    EXPECT_EQ(lines[0].y1, d.boxes[1].y);  // the line's box takes in the dots
    FreeLines(lines, count);
}

TEST_F(SmallStrings, LinesWithNothingToJoinStayAsTheyWere) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"hkmn", 12, 300, false, 8);
    const int height = d.boxes[0].height, width = d.boxes[2].width;
    // A page without a short line is not touched; a short line with no line
    // stacked next to it (none within the spacing limit) neither.
    std::vector<CharBoxNode> five = d.boxes;
    five.push_back(d.boxes[0]);
    for (size_t k = 0; k < five.size(); ++k) five[k].x = static_cast<int16_t>(5 + k * 60);
    for (const auto& shape : {std::vector<std::vector<CharBoxNode>>{five},
                              std::vector<std::vector<CharBoxNode>>{d.boxes}}) {
        TextLineNode* lines = Lines(shape);
        TextLineNode* before = lines;
        int32_t count = static_cast<int32_t>(shape.size());
        const int16_t boxes = lines[0].count;
        EXPECT_EQ(integ_small_strings(&lines, &count, height, width, 1, Image(d), 0, 0, 0, nullptr), 0);
        EXPECT_EQ(lines, before);
        EXPECT_EQ(count, static_cast<int32_t>(shape.size()));
        EXPECT_EQ(lines[0].count, boxes);
        FreeLines(lines, count);
    }
}

}  // namespace
