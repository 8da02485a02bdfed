// The memo extraction on character boxes laid out by code: lines of even
// print, uneven writing, slanted two-row blocks, marks and the limits.
#include "ocr/Lineexe/FieldServices.h"

#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Boxes {
    std::vector<MemoComponent> c = std::vector<MemoComponent>(1);
    void Add(int x1, int y1, int w, int h, uint16_t value = 500) {
        MemoComponent m{};
        m.id = static_cast<uint16_t>(c.size());
        m.x1 = static_cast<uint16_t>(x1), m.y1 = static_cast<uint16_t>(y1);
        m.x2 = static_cast<uint16_t>(x1 + w - 1), m.y2 = static_cast<uint16_t>(y1 + h - 1);
        m.parent = m.id;
        m.result[0] = 'a', m.result[1] = value;
        c.push_back(m);
    }
    // n characters of width w and height h, pitch p, from (x, y), tops
    // rising by slant per character.
    void Row(int n, int x, int y, int w, int h, int p, uint16_t value = 500, int slant = 0) {
        for (int i = 0; i < n; ++i) Add(x + i * p, y - i * slant, w, h, value);
    }
    int count() const { return static_cast<int>(c.size()) - 1; }
    std::vector<MemoLine> Run(int* rc) {
        MemoLine* lines = nullptr;
        int n = 0;
        *rc = memo_extract(count(), c.data(), &lines, &n);
        std::vector<MemoLine> out(lines, lines + n);
        tracked_free(lines, __FILE__, __LINE__);
        return out;
    }
};

TEST(MemoExtract, EvenPrintIsRegularUnevenUnsureWritingIsNot) {
    Boxes b;
    b.Row(12, 10, 10, 20, 30, 26, 2000);  // even print, read unsure: regular by its statistics
    const int heights[8] = {30, 18, 41, 25, 36, 15, 44, 22}, gaps[8] = {4, 20, 9, 25, 2, 14, 12, 3};
    for (int i = 0, x = 10; i < 8; x += 20 + gaps[i], ++i) b.Add(x, 100 + (i % 3) * 7, 20, heights[i], 2000);
    int rc = -1;
    const std::vector<MemoLine> lines = b.Run(&rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].count, 12);
    EXPECT_EQ(lines[0].kind, 1);
    EXPECT_EQ(lines[0].x1, 10);
    EXPECT_EQ(lines[0].y2, 39);
    EXPECT_EQ(lines[1].count, 8);
    EXPECT_EQ(lines[1].kind, 2);
    // The caller's boxes come back as they were, each linked to its line.
    EXPECT_EQ(b.c[3].x1, 62);
    EXPECT_EQ(b.c[3].parent, 1);
    EXPECT_EQ(b.c[14].parent, 13);
}

TEST(MemoExtract, ShortLinesAreJudgedByTheirRecognitionAlone) {
    struct Case {
        int n;
        uint16_t value;
        int16_t kind;
    };
    for (const Case& c : {Case{1, 500, 1}, Case{1, 1500, 2}, Case{4, 200, 1}, Case{4, 3000, 2}}) {
        Boxes b;
        b.Row(c.n, 10, 10, 20, 30, 26, c.value);  // even, but too short for the statistics
        int rc = -1;
        const std::vector<MemoLine> lines = b.Run(&rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].count, c.n);
        EXPECT_EQ(lines[0].kind, c.kind) << c.n << " " << c.value;
    }
    // Half of the members sure is enough.
    Boxes b;
    b.Row(2, 10, 10, 20, 30, 26, 100);
    b.Row(2, 62, 10, 20, 30, 26, 1600);
    int rc = -1;
    EXPECT_EQ(b.Run(&rc)[0].kind, 1);
}

TEST(MemoExtract, ASlantedTwoRowBlockIsSplitIntoItsRowsOnlyWhenLongEnough) {
    for (int n : {6, 2}) {
        Boxes b;
        // Two rows touching each other, rising 2 pixels a character.
        b.Row(n, 10, 40, 20, 30, 26, 2000, 2);
        b.Row(n, 10, 71, 20, 30, 26, 2000, 2);
        int rc = -1;
        const std::vector<MemoLine> lines = b.Run(&rc);
        ASSERT_EQ(rc, 0);
        if (n == 6) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].count, 6);
            EXPECT_EQ(lines[1].count, 6);
            for (int i = 8; i <= 12; ++i) EXPECT_EQ(b.c[i].parent, b.c[7].parent);
            EXPECT_NE(b.c[7].parent, b.c[1].parent);
        } else {
            ASSERT_EQ(lines.size(), 1u);  // 4 members: never split
            EXPECT_EQ(lines[0].count, 4);
        }
    }
}

TEST(MemoExtract, EvenHeightsAloneMakeALineRegular) {
    // Eleven characters top-aligned, read unsure, at uneven pitches (their
    // spread above 10), so that only the heights can make the line regular:
    // the spread of the most frequent heights up to the one that brings
    // their count above 10, without that one's distance, must be below 1.
    struct Case {
        std::vector<int> heights;
        int16_t kind;
    };
    const int pitches[10] = {20, 21, 23, 26, 29, 32, 35, 37, 38, 39};
    for (const Case& c : {Case{{20, 24, 20, 24, 20, 24, 20, 24, 20, 24, 20}, 1},  // 20 x6, 24 x5: spread 0
                          Case{{20, 24, 20, 24, 20, 24, 20, 24, 20, 24, 30}, 2}}) {  // 20 x5, 24 x5, 30: 1.2
        Boxes b;
        for (int i = 0, x = 10; i < 11; x += i < 10 ? pitches[i] : 0, ++i) b.Add(x, 10, 20, c.heights[i], 2000);
        int rc = -1;
        const std::vector<MemoLine> lines = b.Run(&rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].count, 11);
        EXPECT_EQ(lines[0].kind, c.kind) << c.heights.back();
    }
}

TEST(MemoExtract, SmallMarksBelowTheLineCentreAreDropped) {
    Boxes b;
    b.Row(6, 10, 10, 20, 30, 26);
    b.Add(30, 36, 4, 4);  // a dot low between two characters
    b.Add(60, 8, 4, 4);   // a dot at the top stays
    int rc = -1;
    const std::vector<MemoLine> lines = b.Run(&rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].count, 7);
    EXPECT_EQ(b.c[7].id, 0);
    EXPECT_EQ(b.c[8].id, 8);
}

TEST(MemoExtract, LimitsAndTheirCodes) {
    {
        Boxes b;
        for (int i = 0; i < 2499; ++i) b.Add(10 + (i % 100) * 26, 10 + (i / 100) * 40, 20, 30);
        int rc = -1;
        const std::vector<MemoLine> lines = b.Run(&rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(lines.size(), 25u);
        b.Add(10, 2000, 20, 30);
        MemoLine* none = nullptr;
        int n = -1;
        EXPECT_EQ(memo_extract(b.count(), b.c.data(), &none, &n), 16);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(n, 0);
    }
    {
        Boxes b;  // 301 lines: the first 300 come back with the code
        for (int i = 0; i < 301; ++i) b.Add(10 + (i % 30) * 80, 10 + (i / 30) * 60, 20, 30);
        int rc = -1;
        EXPECT_EQ(b.Run(&rc).size(), 300u);
        EXPECT_EQ(rc, 80);
    }
    {
        Boxes b;  // 201 members
        b.Row(201, 0, 10, 10, 20, 10);
        int rc = -1;
        EXPECT_EQ(b.Run(&rc).size(), 1u);
        EXPECT_EQ(rc, 81);
    }
    {
        Boxes b;
        b.Add(10, 10, 3000, 30);
        int rc = -1;
        EXPECT_TRUE(b.Run(&rc).empty());
        EXPECT_EQ(rc, 112);
    }
    {
        Boxes b;  // a line of five reaching past 3000 in x
        b.Row(5, 2900, 10, 20, 30, 26);
        int rc = -1;
        EXPECT_EQ(b.Run(&rc).size(), 1u);
        EXPECT_EQ(rc, 48);
    }
}

}  // namespace
