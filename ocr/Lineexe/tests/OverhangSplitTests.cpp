// The overhang split on letters of DejaVu Serif (a face the dictionaries
// hold out) drawn with FreeType: j and J reach under the letter before, f
// over the one after; the labeller's box of such a pair is split into one
// piece per letter, each with only its own ink.
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int InkOf(const uint8_t* bits, int width, int height) {
    int n = 0;
    for (int i = 0; i < (width + 7) / 8 * height; ++i) n += __builtin_popcount(bits[i]);
    return n;
}

int InkIn(const ocrtest::DrawnLine& d) {
    int n = 0;
    for (uint8_t v : d.rows) n += __builtin_popcount(v);
    return n;
}

// The drawn line as the recognisers hold it: its boxes in a tracked block.
void Track(ocrtest::DrawnLine& d) {
    auto* a = static_cast<CharBoxNode*>(tracked_malloc(d.boxes.size() * sizeof(CharBoxNode), "test", __LINE__));
    std::memcpy(a, d.boxes.data(), d.boxes.size() * sizeof(CharBoxNode));
    for (size_t i = 0; i < d.boxes.size(); ++i) a[i].next = i + 1 < d.boxes.size() ? &a[i + 1] : nullptr;
    d.line.chars = a;
}

int LineHeight(const ocrtest::DrawnLine& d) {
    int h = 0;
    for (const CharBoxNode& b : d.boxes) h = std::max<int>(h, b.height);
    return h;
}

}  // namespace

TEST(OverhangSplit, PairsJoinedByAHookOrArmComeApartWithTheirOwnInk) {
    ocrtest::LineDrawer drawer("DejaVuSerif.ttf");
    ASSERT_TRUE(drawer.ok());
    // j's hook under a, J's under o, f's arm over o and (touching) over b;
    // at 10 and 12 points, 300 dpi. Each pair is one box, as the nesting
    // merge or the labeller hands it.
    for (double points : {10.0, 12.0})
        for (const std::u32string pair : {U"aj", U"oJ", U"fo", U"fb", U"fF"}) {
            SCOPED_TRACE(testing::Message() << points << " pt, pair " << static_cast<char>(pair[0])
                                            << static_cast<char>(pair[1]));
            ocrtest::DrawnLine joined = drawer.Draw(pair, points, 300, false, 0, {0});
            const ocrtest::DrawnLine apart = drawer.Draw(pair, points, 300, false, 0);
            ASSERT_EQ(joined.boxes.size(), 1u);
            ASSERT_EQ(apart.boxes.size(), 2u);
            // Line height: that of a full line of the face (ascender to descender).
            const int h = LineHeight(drawer.Draw(U"Jfgjy", points, 300));
            Track(joined);
            OverhangPieces pieces;
            ASSERT_EQ(overhang_split_line(&joined.line, joined.rows.data(), joined.width, joined.height, h, &pieces),
                      REC_OK);
            ASSERT_EQ(joined.line.count, 2);
            ASSERT_EQ(pieces.count, 2);
            const bool touching = pair[0] == U'f' && (pair[1] == U'b' || pair[1] == U'F');
            for (int k = 0; k < 2; ++k) {
                const CharBoxNode& got = joined.line.chars[k];
                const CharBoxNode& want = apart.boxes[static_cast<size_t>(k)];
                EXPECT_EQ(got.next, k ? nullptr : &joined.line.chars[1]);
                const OverhangPiece* p = pieces.of(k);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->x, got.x);
                EXPECT_EQ(p->width, got.width);
                if (touching) {
                    // One component cut along the arm: the outer edges are the letters'.
                    EXPECT_EQ(k ? got.x + got.width : got.x, k ? want.x + want.width : want.x);
                    continue;
                }
                EXPECT_EQ(got.x, want.x);
                EXPECT_EQ(got.y, want.y);
                EXPECT_EQ(got.width, want.width);
                EXPECT_EQ(got.height, want.height);
                // Exactly the letter's ink: that of the letter drawn alone.
                const std::u32string alone(1, pair[static_cast<size_t>(k)]);
                EXPECT_EQ(InkOf(pieces.bits + p->offset, p->width, p->height),
                          InkIn(drawer.Draw(alone, points, 300)));
            }
            tracked_free(joined.line.chars, "test", __LINE__);
        }
}

TEST(OverhangSplit, SingleLettersAndOtherScriptsStayWhole) {
    ocrtest::LineDrawer drawer("DejaVuSerif.ttf");
    ASSERT_TRUE(drawer.ok());
    // Letters of two components (i, j with their dots) and wide ones with thin
    // columns (m, w, W, T, M, H, n): one box each, none split.
    ocrtest::DrawnLine d = drawer.Draw(U"ijmwWTMHnfkr", 12, 300);
    const int count = static_cast<int>(d.boxes.size());
    Track(d);
    OverhangPieces pieces;
    ASSERT_EQ(overhang_split_line(&d.line, d.rows.data(), d.width, d.height, LineHeight(d), &pieces), REC_OK);
    EXPECT_EQ(d.line.count, count);
    EXPECT_EQ(pieces.count, 0);
    tracked_free(d.line.chars, "test", __LINE__);

    // Latin text only: the category words of Latin letters and digits take
    // the split, any word with kana or kanji does not.
    EXPECT_TRUE(overhang_split_applies(0x00010380));
    EXPECT_TRUE(overhang_split_applies(0x0300));
    EXPECT_FALSE(overhang_split_applies(0x0201FFFF));
    EXPECT_FALSE(overhang_split_applies(0x0080));  // digits alone
    EXPECT_FALSE(overhang_split_applies(0x0301));
}

TEST(OverhangSplit, ArchesAtTheXHeightAreNoArms) {
    // A monospaced face's n, m, h and u are wide and their x-height tall, so
    // the arch's thin joint looks like an f's arm meeting the next letter;
    // below the line's ascenders it is no arm, and no letter is cut.
    ocrtest::LineDrawer drawer("/usr/share/fonts/opentype/mplus/Mplus1Code-Regular.otf");
    ASSERT_TRUE(drawer.ok());
    for (double points : {10.0, 12.0}) {
        SCOPED_TRACE(testing::Message() << points << " pt");
        ocrtest::DrawnLine d = drawer.Draw(U"The man can hum a tune", points, 300);
        const int count = static_cast<int>(d.boxes.size());
        Track(d);
        OverhangPieces pieces;
        // The line's height as in a line with descenders.
        const int h = LineHeight(drawer.Draw(U"Thgy", points, 300));
        ASSERT_EQ(overhang_split_line(&d.line, d.rows.data(), d.width, d.height, h, &pieces), REC_OK);
        EXPECT_EQ(d.line.count, count);
        EXPECT_EQ(pieces.count, 0);
        tracked_free(d.line.chars, "test", __LINE__);
    }
}

// A kerned TA or LT drawn a pixel apart, their boxes over each other's:
// one box of the line cut by a straight column (as the touching split cuts
// it) a few columns into the second letter, so the first keeps the second's
// foot and the second the first's bar. The run is parted along the
// components: each piece holds exactly its own letter's ink, and the boxes
// keep their columns. Letters that touch (one component) keep the cut.
TEST(OverhangSplit, LettersOverEachOthersBoxesComeApartAlongTheirComponents) {
    ocrtest::LineDrawer drawer("DejaVuSerif.ttf");
    ASSERT_TRUE(drawer.ok());
    struct Case {
        std::u32string pair;
        int spacing;
        bool apart;  // the letters' ink does not touch
    };
    const Case cases[] = {{U"TA", -4, true}, {U"LT", -4, true}, {U"TA", -9, false}};
    for (const Case& c : cases)
        for (const bool letters_only : {false, true}) {
            SCOPED_TRACE(testing::Message() << static_cast<char>(c.pair[0]) << static_cast<char>(c.pair[1]) << " spacing "
                                            << c.spacing << (letters_only ? " beside Japanese" : ""));
            const ocrtest::DrawnLine apart = drawer.Draw(c.pair, 10, 300, false, c.spacing);
            ocrtest::DrawnLine d = drawer.Draw(c.pair, 10, 300, false, c.spacing, {0});
            ASSERT_EQ(apart.boxes.size(), 2u);
            ASSERT_EQ(d.boxes.size(), 1u);
            // The boxes overlap in x.
            ASSERT_GT(apart.boxes[0].x + apart.boxes[0].width, apart.boxes[1].x + 2);
            // The straight cut: 2 columns into the second letter's box.
            const CharBoxNode whole = d.boxes[0];
            const int cut = apart.boxes[1].x + 2;
            d.boxes.assign({whole, whole});
            d.boxes[0].width = static_cast<int16_t>(cut - whole.x);
            d.boxes[1].x = static_cast<int16_t>(cut);
            d.boxes[1].width = static_cast<int16_t>(whole.x + whole.width - cut);
            d.Link(kHorizontalLine);
            Track(d);
            OverhangPieces pieces;
            ASSERT_EQ(overlapping_letters_split_line(&d.line, d.rows.data(), d.width, d.height, LineHeight(apart),
                                                     letters_only, nullptr, &pieces),
                      REC_OK);
            ASSERT_EQ(d.line.count, 2);
            EXPECT_EQ(d.line.chars[0].x + d.line.chars[0].width, cut);
            EXPECT_EQ(d.line.chars[1].x, cut);
            if (!c.apart) {
                EXPECT_EQ(pieces.count, 0);
            } else {
                ASSERT_EQ(pieces.count, 2);
                for (int k = 0; k < 2; ++k) {
                    const OverhangPiece* p = pieces.of(k);
                    ASSERT_NE(p, nullptr);
                    const std::u32string alone(1, c.pair[static_cast<size_t>(k)]);
                    EXPECT_EQ(InkOf(pieces.bits + p->offset, p->width, p->height), InkIn(drawer.Draw(alone, 10, 300)));
                    EXPECT_EQ(p->x, apart.boxes[static_cast<size_t>(k)].x);
                    EXPECT_EQ(p->width, apart.boxes[static_cast<size_t>(k)].width);
                }
            }
            tracked_free(d.line.chars, "test", __LINE__);
        }
}
