// The default line recogniser on lines drawn with FreeType, read with the
// dictionaries of the tree: characters with candidates replace the boxes,
// the callback hears each line and may stop, and a line too busy for merged
// hypotheses is still read from its single boxes.
#include "ocr/Lineexe/Kdrec2.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/Lineexe/JoinedLetters.h"
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/RecogniserWork.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class DefaultRecogniser : public ocrtest::RecogniserWork {
protected:
    int Recognise(TextLineNode* line, const std::vector<uint8_t>& image, int width, int height, int direction,
                  int fixed, LineProgressFn callback, int32_t* status) {
        std::vector<uint16_t> buffer(2 * static_cast<size_t>(std::max(width, height)));
        int st = 0;
        const LineRecogniserArgs args{line,          direction, image.data(),       width, height, 10,
                                      buffer.data(), &st,       reinterpret_cast<void*>(callback), 0, 0,
                                      fixed,         fixed,     nullptr,            work_};
        const int n = kdrec2_recognize_lines(args);
        *status = st;
        return n;
    }

};

TEST_F(DefaultRecogniser, ALineBecomesItsCharactersWithCandidates) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"HEL47", 12, 300, false, 12);
    // Estimated sizes and the driver's fixed sizes read the same line alike.
    for (int fixed : {0, 38}) {
        SCOPED_TRACE(fixed);
        TextLineNode line = Tracked(d.boxes, d.line);
        int32_t status = -5;
        static int heard;
        heard = 0;
        const LineProgressFn listen = [](int n, const OcrCharResult* chars) {
            heard += chars ? n : 0;
            return 1;
        };
        EXPECT_EQ(Recognise(&line, d.rows, d.Stride() * 8, d.height, 1, fixed, listen, &status), 5);
        EXPECT_EQ(status, REC_OK);
        ASSERT_EQ(line.count, 5);
        EXPECT_EQ(heard, 5);
        const char want[] = "HEL47";
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(line.cands[c].pairs[0].code, static_cast<uint16_t>(want[c])) << c;
            EXPECT_EQ(line.chars[c].x, d.boxes[static_cast<size_t>(c)].x);
            EXPECT_LE(line.chars[c].fx1, line.chars[c].x);  // the frame holds the box
            EXPECT_GE(line.chars[c].fx2, line.chars[c].x + line.chars[c].width - 1);
        }
        Free(line);
    }
}

TEST_F(DefaultRecogniser, TheCallbackMayStopTheLines) {
    ocrtest::LineDrawer drawer;
    const ocrtest::DrawnLine d = drawer.Draw(U"AB", 12, 300, false, 12);
    TextLineNode line = Tracked(d.boxes, d.line);
    int32_t status = 0;
    const LineProgressFn stop = [](int, const OcrCharResult*) { return 0; };
    EXPECT_EQ(Recognise(&line, d.rows, d.Stride() * 8, d.height, 1, 0, stop, &status), 0);
    EXPECT_EQ(status, REC_CANCELLED);
    EXPECT_EQ(line.count, 2);  // the line keeps what it received
    Free(line);
}

TEST_F(DefaultRecogniser, ABusyLineIsReadFromItsSingleBoxes) {
    const ocrtest::DrawnLine d = BusyLine();
    TextLineNode line = Tracked(d.boxes, d.line);
    {
        std::vector<CutHypothesis> hyps(MAX_CUT_HYPOTHESES);
        int32_t merge = REC_OK;
        EXPECT_EQ(kdseg_merge_hypotheses(hyps.data() + 601, line.chars, 0, 30, 30, 601, &merge, work_), 0);
        ASSERT_EQ(merge, REC_LIMIT);  // the case the recogniser must survive
    }
    int32_t status = -5;
    EXPECT_EQ(Recognise(&line, d.rows, d.Stride() * 8, d.height, 1, 30, nullptr, &status), 601);
    EXPECT_EQ(status, REC_OK);
    EXPECT_EQ(line.count, 601);
    Free(line);
}

// A line of 160 square combs: five bars of speckled ink (so that they read
// poorly) joined by a thin foot, each a box
// of one character's size, so the line has no merged hypotheses. Each comb
// reads poorly and has four joints, so the joined-letter cut parts it into
// five bars, whose runs of merges would pass the hypothesis limit.
ocrtest::DrawnLine CombLine() {
    constexpr int kCombs = 160, kBar = 6, kFoot = 3, kHeight = 40, kComb = 5 * kBar + 4 * kFoot, kGap = 14;
    ocrtest::DrawnLine d;
    d.width = 8 + kCombs * (kComb + kGap), d.height = kHeight + 8;
    d.rows.assign(static_cast<size_t>(d.Stride()) * d.height, 0);
    auto set = [&](int x, int y) {
        d.rows[static_cast<size_t>(y) * d.Stride() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    for (int i = 0; i < kCombs; ++i) {
        const int x0 = 4 + i * (kComb + kGap);
        for (int x = x0; x < x0 + kComb; ++x) {
            const bool bar = (x - x0) % (kBar + kFoot) < kBar;
            for (int y = bar ? 4 : 4 + kHeight - 2; y < 4 + kHeight; ++y)
                if (!bar || (x + y) % 2 == 0 || y >= 4 + kHeight - 2) set(x, y);
        }
        CharBoxNode b{};
        b.x = static_cast<int16_t>(x0), b.y = 4, b.width = kComb, b.height = kHeight;
        d.boxes.push_back(b);
    }
    d.Link(1);
    return d;
}

TEST_F(DefaultRecogniser, CutJoinedLettersNeverPassTheHypothesisLimit) {
    const ocrtest::DrawnLine d = CombLine();
    const int combs = static_cast<int>(d.boxes.size());
    TextLineNode line = Tracked(d.boxes, d.line);
    int32_t status = -5;
    // The combs read as they were, one character each, as if never cut.
    EXPECT_EQ(Recognise(&line, d.rows, d.Stride() * 8, d.height, 1, 40, nullptr, &status), combs);
    EXPECT_EQ(status, REC_OK);
    ASSERT_EQ(line.count, combs);
    for (int c = 0; c < combs; ++c) EXPECT_EQ(line.chars[c].x, d.boxes[static_cast<size_t>(c)].x) << c;
    Free(line);
}

TEST_F(DefaultRecogniser, TheJoinedLetterCutKeepsTheLineWithinItsCapacity) {
    const ocrtest::DrawnLine d = CombLine();
    const int combs = static_cast<int>(d.boxes.size());
    std::vector<CutHypothesis> singles(static_cast<size_t>(combs));
    for (CutHypothesis& h : singles) h.score = kJoinedLettersPoorScore;
    // Room for the pieces of ten combs (four more boxes each) and a half.
    const int capacity = combs + 10 * 4 + 2;
    TextLineNode line = Tracked(d.boxes, d.line);
    OverhangPieces pieces;
    JoinedLettersBefore before;
    int cut = 0;
    int16_t* origin = nullptr;
    ASSERT_EQ(joined_letters_cut_line(&line, singles.data(), 40, d.rows.data(), d.Stride() * 8, d.height, capacity,
                                      &pieces, &cut, &origin, &before, false),
              REC_OK);
    EXPECT_EQ(cut, 10);
    ASSERT_EQ(line.count, combs + 40);
    EXPECT_EQ(origin[0], -1);                 // a bar of the first comb
    EXPECT_EQ(origin[50], 10);                // the eleventh comb, whole
    EXPECT_EQ(line.chars[50].width, d.boxes[10].width);
    OCR_FREE(origin);
    joined_letters_restore(&line, &pieces, &before);
    ASSERT_EQ(line.count, combs);
    EXPECT_EQ(line.chars[10].x, d.boxes[10].x);
    Free(line);
}

// A line read with Japanese scripts beside Latin letters cuts only a run of
// letters: a comb read as a lone letter between kanji keeps its box, the
// combs read "A" and as the full-width K beside it are cut, and so is none
// of the kanji.
TEST_F(DefaultRecogniser, BesideJapaneseOnlyARunOfLettersIsCut) {
    const ocrtest::DrawnLine d = CombLine();
    const int combs = static_cast<int>(d.boxes.size());
    std::vector<CutHypothesis> singles(static_cast<size_t>(combs));
    std::vector<CandidatePair> firsts(static_cast<size_t>(combs), CandidatePair{0x8ABF, 2500});  // a kanji
    firsts[1].code = 'l';
    firsts[3].code = 'A';
    firsts[4].code = 0x826A;  // full-width K
    for (int c = 0; c < combs; ++c) {
        singles[static_cast<size_t>(c)].score = kJoinedLettersPoorScore;
        singles[static_cast<size_t>(c)].cands = &firsts[static_cast<size_t>(c)];
    }
    TextLineNode line = Tracked(d.boxes, d.line);
    OverhangPieces pieces;
    JoinedLettersBefore before;
    int cut = 0;
    int16_t* origin = nullptr;
    ASSERT_EQ(joined_letters_cut_line(&line, singles.data(), 40, d.rows.data(), d.Stride() * 8, d.height,
                                      MAX_CUT_HYPOTHESES, &pieces, &cut, &origin, &before, true),
              REC_OK);
    EXPECT_EQ(cut, 2);
    ASSERT_EQ(line.count, combs + 8);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin[0], 0);
    EXPECT_EQ(origin[1], 1);  // the lone letter, whole
    EXPECT_EQ(origin[2], 2);
    for (int k = 3; k < 13; ++k) EXPECT_EQ(origin[k], -1) << k;  // the bars of "A" and the K
    EXPECT_EQ(origin[13], 5);
    OCR_FREE(origin);
    joined_letters_restore(&line, &pieces, &before);
    Free(line);
}

// Beside Japanese scripts, a line that reads as Latin text (letters, at
// most one box in four of them read as a kana or kanji) cuts a box read
// first as a kanji beside a letter even when it reads well (serif letters
// joined at their feet read as one kanji); in a line of letters and kanji
// alike the kanji keep their boxes.
TEST_F(DefaultRecogniser, BesideJapaneseAKanjiAmongLettersIsCut) {
    const ocrtest::DrawnLine d = CombLine();
    const int combs = static_cast<int>(d.boxes.size());
    struct Case {
        const char* what;
        int kanji_every;  // every n-th comb reads as a kanji, the others as letters
        int cut;
    };
    for (const Case& c : {Case{"one kanji among letters", combs, 1}, Case{"every second box a kanji", 2, 0}}) {
        SCOPED_TRACE(c.what);
        std::vector<CutHypothesis> singles(static_cast<size_t>(combs));
        std::vector<CandidatePair> firsts(static_cast<size_t>(combs), CandidatePair{'m', 500});
        for (int k = 1; k < combs; k += c.kanji_every) firsts[static_cast<size_t>(k)] = CandidatePair{0x8E4D, 1433};
        for (int k = 0; k < combs; ++k) {
            singles[static_cast<size_t>(k)].score = firsts[static_cast<size_t>(k)].dist;
            singles[static_cast<size_t>(k)].cands = &firsts[static_cast<size_t>(k)];
        }
        TextLineNode line = Tracked(d.boxes, d.line);
        OverhangPieces pieces;
        JoinedLettersBefore before;
        int cut = 0;
        int16_t* origin = nullptr;
        ASSERT_EQ(joined_letters_cut_line(&line, singles.data(), 40, d.rows.data(), d.Stride() * 8, d.height,
                                          MAX_CUT_HYPOTHESES, &pieces, &cut, &origin, &before, true),
                  REC_OK);
        EXPECT_EQ(cut, c.cut);
        if (c.cut) {
            ASSERT_EQ(line.count, combs + 4);
            ASSERT_NE(origin, nullptr);
            EXPECT_EQ(origin[0], 0);
            for (int k = 1; k < 6; ++k) EXPECT_EQ(origin[k], -1) << k;  // the bars of the kanji's comb
            EXPECT_EQ(origin[6], 2);
        } else {
            EXPECT_EQ(line.count, combs);
        }
        OCR_FREE(origin);
        joined_letters_restore(&line, &pieces, &before);
        Free(line);
    }
}

// Beside Japanese scripts, a box read poorly beside a figure and as wide as
// two figures is cut only where every piece stands as a figure. A kana of a
// handwriting-like or soft face read poorly as a kanji beside a full-width
// figure (で read 冬 beside ５, and ば, が, ず so) keeps its box: cut, its
// sound mark or its left stroke stood alone ("５２｀す"). Two book serif
// figures joined into one box beside a figure (the 0 run into the 4) are cut.
TEST_F(DefaultRecogniser, BesideJapaneseAKanaBesideAFigureIsNoPairOfFigures) {
    struct Case {
        const char* face;
        const char32_t* text;
        int figure, box;  // the figure's index, and the poorly read box's
        std::set<size_t> join;
        int spacing;
        int cut;
    };
    const std::string klee = "/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf",
                      konatu = "/usr/share/fonts/truetype/konatu/Konatu.ttf",
                      mplus = "/usr/share/fonts/opentype/mplus/Mplus1-Regular.otf",
                      sawarabi = "/usr/share/fonts/truetype/sawarabi-mincho/sawarabi-mincho-medium.ttf",
                      sawarabi_gothic = "/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf";
    const Case cases[] = {
        {klee.c_str(), U"５です", 0, 1, {}, 0, 0},      {klee.c_str(), U"は５です", 1, 2, {}, 0, 0},
        {klee.c_str(), U"３ばかり", 0, 1, {}, 0, 0},    {konatu.c_str(), U"５です", 0, 1, {}, 0, 0},
        {konatu.c_str(), U"２ずつ", 0, 1, {}, 0, 0},    {mplus.c_str(), U"５がある", 0, 1, {}, 0, 0},
        {sawarabi.c_str(), U"５がある", 0, 1, {}, 0, 0}, {sawarabi_gothic.c_str(), U"２ずつ", 0, 1, {}, 0, 0},
        {"/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Bold.otf", U"2045", 0, 1, {1}, 0, 1},
        {"/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-CondensedMedium.otf", U"2045", 0, 1, {1}, -1, 1},
    };
    for (const Case& c : cases) {
        ocrtest::LineDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok()) << c.face;
        for (double points : {10.0, 12.0}) {
            SCOPED_TRACE(testing::Message() << c.face << " " << points << " pt, box " << c.box);
            const ocrtest::DrawnLine d = drawer.Draw(c.text, points, 300, false, c.spacing, c.join);
            const int count = static_cast<int>(d.boxes.size());
            // Kana read well; the figure read as itself; the box read poorly as 冬.
            std::vector<CandidatePair> firsts(static_cast<size_t>(count), CandidatePair{0x82B7, 900});
            const char32_t f = c.text[c.figure];
            firsts[static_cast<size_t>(c.figure)] = CandidatePair{
                static_cast<uint16_t>(f >= U'０' ? 0x824F + (f - U'０') : f), 800};
            firsts[static_cast<size_t>(c.box)] = CandidatePair{0x937E, 2500};
            std::vector<CutHypothesis> singles(static_cast<size_t>(count));
            for (int k = 0; k < count; ++k) {
                singles[static_cast<size_t>(k)].score = firsts[static_cast<size_t>(k)].dist;
                singles[static_cast<size_t>(k)].cands = &firsts[static_cast<size_t>(k)];
            }
            TextLineNode line = Tracked(d.boxes, d.line);
            OverhangPieces pieces;
            JoinedLettersBefore before;
            int cut = 0;
            int16_t* origin = nullptr;
            ASSERT_EQ(joined_letters_cut_line(&line, singles.data(), d.boxes[0].height, d.rows.data(),
                                              d.Stride() * 8, d.height, MAX_CUT_HYPOTHESES, &pieces, &cut, &origin,
                                              &before, true),
                      REC_OK);
            EXPECT_EQ(cut, c.cut);
            if (c.cut) {
                ASSERT_EQ(line.count, count + 1);
                ASSERT_NE(origin, nullptr);
                EXPECT_EQ(origin[c.box], -1);
                EXPECT_EQ(origin[c.box + 1], -1);
            } else {
                EXPECT_EQ(line.count, count);
            }
            OCR_FREE(origin);
            joined_letters_restore(&line, &pieces, &before);
            Free(line);
        }
    }
}

TEST_F(DefaultRecogniser, AVerticalLineIsReadTopToBottom) {
    // Letters stacked in cells of one em, handed bottom first: the recogniser
    // puts them in reading order; the baseline checks are for horizontal lines only.
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const ocrtest::DrawnLine d = drawer.Draw(U"HEL", 12, 300, true);
    std::vector<CharBoxNode> reversed(d.boxes.rbegin(), d.boxes.rend());
    TextLineNode line = Tracked(reversed, d.line);
    int32_t status = -5;
    EXPECT_EQ(Recognise(&line, d.rows, d.Stride() * 8, d.height, 2, 0, nullptr, &status), 3);
    EXPECT_EQ(status, REC_OK);
    ASSERT_EQ(line.count, 3);
    const char want[] = "HEL";
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(line.cands[c].pairs[0].code, static_cast<uint16_t>(want[c])) << c;
        EXPECT_EQ(line.chars[c].y, d.boxes[static_cast<size_t>(c)].y) << c;
    }
    Free(line);
}

}  // namespace
