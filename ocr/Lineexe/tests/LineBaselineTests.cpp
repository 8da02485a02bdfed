// Line baselines on lines drawn with FreeType: every character's ink box is
// known, and so is the baseline the face puts it on. The tests hand the
// checks first codes with the wrong case or size and check that the
// fitted lines lie on the drawn ones and that the codes come back right.
#include "ocr/Lineexe/LineBaselines.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBaselineAllCategories = 0x1FFF;
const char* const kLatinFaces[] = {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf",
                                   "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                   "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"};
const char* const kKanaFaces[] = {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                  "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"};
struct Size {
    double points;
    int dpi;
};
const Size kSizes[] = {{8, 300}, {10, 200}, {12, 300}, {14, 400}};

// A drawn line whose characters were "recognised" as the given codes, one
// candidate each, with frames equal to the ink boxes.
struct RecognisedLine {
    ocrtest::DrawnLine d;
    std::vector<CandidateNode> cands;
    RecognisedLine(ocrtest::DrawnLine drawn, const std::vector<uint16_t>& codes) : d(std::move(drawn)) {
        cands.resize(d.boxes.size());
        for (size_t i = 0; i < d.boxes.size(); ++i) {
            cands[i] = CandidateNode{};
            cands[i].pairs[0] = {i < codes.size() ? codes[i] : uint16_t{0}, 100};
            CharBoxNode& b = d.boxes[i];
            b.fx1 = b.x, b.fy1 = b.y;
            b.fx2 = static_cast<int16_t>(b.x + b.width - 1), b.fy2 = static_cast<int16_t>(b.y + b.height - 1);
        }
        d.line.cands = cands.data();
    }
    std::vector<uint16_t> FirstCodes() const {
        std::vector<uint16_t> out;
        for (const CandidateNode& c : cands) out.push_back(c.pairs[0].code);
        return out;
    }
};

class Baselines : public testing::Test {
protected:
    void SetUp() override {
        saved_ = code_page_bits;
        code_page_bits = kCodePageShiftJis;
        work_.global = &global_;
        global_.category_word = kBaselineAllCategories;
    }
    void TearDown() override { code_page_bits = saved_; }
    GlobalData global_{};
    RecognitionWork work_{};
    uint32_t saved_ = 0;
};

std::vector<uint16_t> Ascii(const char* s) { return std::vector<uint16_t>(s, s + std::char_traits<char>::length(s)); }

TEST_F(Baselines, LettersOnDrawnLinesTakeTheCaseOfTheirHeight) {
    // Truth and what the classifier said: every letter whose two cases share
    // a shape is given in the other case; p with its descender as P.
    const std::u32string truth = U"BoxesOfCoconutsWrapUpVexingSizes";
    const char* given = "BOXeSofcOCOnUtSwraPuPveXingsiZeS";
    for (const char* face : kLatinFaces) {
        ocrtest::LineDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        for (const Size& s : kSizes) {
            RecognisedLine line(drawer.Draw(truth, s.points, s.dpi), Ascii(given));
            ASSERT_EQ(line.d.boxes.size(), truth.size()) << face;
            LineBaseline b{};
            ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 0), 0);
            ASSERT_TRUE(b.has_bottom && b.has_top) << face << " " << s.points;
            EXPECT_EQ(b.mode, 0);
            const float mid = static_cast<float>(line.d.width) / 2;
            EXPECT_NEAR(b.slope * mid + b.bottom_intercept, line.d.baseline, 1.0) << face << " " << s.points;
            EXPECT_LT(std::fabs(b.slope), 0.01f);
            ASSERT_EQ(checkchar2_case_by_xheight(&line.d.line, &b, 0, &work_), 0);
            std::string got;
            for (uint16_t c : line.FirstCodes()) got += static_cast<char>(c);
            EXPECT_EQ(got, "BoxesOfCoconutsWrapUpVexingSizes") << face << " " << s.points << "pt " << s.dpi;
        }
    }
}

TEST_F(Baselines, ALineOfCapitalsOnlyMakesEveryAmbiguousLetterACapital) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    RecognisedLine line(drawer.Draw(U"BOXCOZSWEDEN", 10, 300), Ascii("BoxcozswEDEN"));
    LineBaseline b{};
    ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 0), 0);
    ASSERT_EQ(checkchar2_case_by_xheight(&line.d.line, &b, 0, &work_), 0);
    std::string got;
    for (uint16_t c : line.FirstCodes()) got += static_cast<char>(c);
    EXPECT_EQ(got, "BOXCOZSWEDEN");
    // The old first code follows the new one.
    EXPECT_EQ(line.cands[1].pairs[1].code, 'o');
    // Without the capitals' category bit nothing changes.
    RecognisedLine held(drawer.Draw(U"BOXCOZSWEDEN", 10, 300), Ascii("BoxcozswEDEN"));
    global_.category_word = CAT_HALF_LOWER;
    ASSERT_EQ(checkchar2_fit_line_baselines(&held.d.line, &b, 1, 0), 0);
    ASSERT_EQ(checkchar2_case_by_xheight(&held.d.line, &b, 0, &work_), 0);
    EXPECT_EQ(held.cands[1].pairs[0].code, 'o');
}

TEST_F(Baselines, SmallKanaAreToldFromTheirLargeTwinsByTheirHeightAboveTheBottomLine) {
    // ち と き な are full-height kana; the other six are given as their twins.
    const std::u32string truth = U"ちょっとよつやきなゃ";
    const std::vector<uint16_t> truth_codes = {0x82BF, 0x82E5, 0x82C1, 0x82C6, 0x82E6,
                                               0x82C2, 0x82E2, 0x82AB, 0x82C8, 0x82E1};
    const std::vector<uint16_t> given = {0x82BF, 0x82E6, 0x82C2, 0x82C6, 0x82E5, 0x82C1, 0x82E1, 0x82AB, 0x82C8, 0x82E2};
    int swapped = 0, mended = 0;
    for (const char* face : kKanaFaces) {
        ocrtest::LineDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        for (const Size& s : kSizes) {
            RecognisedLine line(drawer.Draw(truth, s.points, s.dpi), given);
            ASSERT_EQ(line.d.boxes.size(), truth.size());
            LineBaseline b{};
            ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 1), 0);
            ASSERT_TRUE(b.has_bottom) << face;
            EXPECT_EQ(b.mode, 1);
            ASSERT_EQ(checkchar2_extend_frames(&line.d.line, &b, line.d.height, 1), 0);
            ASSERT_EQ(checkchar2_small_kana_by_baseline(&line.d.line, &b, &work_), 0);
            const std::vector<uint16_t> got = line.FirstCodes();
            for (size_t i = 0; i < got.size(); ++i) {
                if (given[i] == truth_codes[i]) {
                    EXPECT_EQ(got[i], truth_codes[i]) << face << " " << i;  // full-height kana stay
                    continue;
                }
                ++swapped;
                if (got[i] == truth_codes[i]) ++mended;
            }
        }
    }
    // Under GBK the same numbers are other characters: nothing changes.
    {
        ocrtest::LineDrawer drawer(kKanaFaces[0]);
        RecognisedLine line(drawer.Draw(truth, 12, 300), given);
        LineBaseline b{};
        b.has_bottom = 1, b.mode = 1;
        code_page_bits = kCodePageGbk;
        ASSERT_EQ(checkchar2_small_kana_by_baseline(&line.d.line, &b, &work_), 0);
        code_page_bits = kCodePageShiftJis;
        EXPECT_EQ(line.FirstCodes(), given);
    }
    // The position alone tells most pairs apart; flat large kana (つ) and
    // small ones drawn high (ゃ in Mincho) sit near the threshold. Measured:
    // 42 of 48 on the two IPA faces at the four sizes.
    EXPECT_GE(mended * 100, swapped * 75) << mended << " of " << swapped;
}

TEST_F(Baselines, SmallKanaAmongKanjiAreMeasuredAgainstTheLinesTypicalKanji) {
    // Kanji with short ones among them (四, 皿); ゃ ゥ ぉ given as their large
    // twins, あ as its small one, ヵ as the kanji 力 (and 力 as itself). The
    // lowest kanji centre alone lets small kana drawn large (VL Gothic) pass
    // as their twins; the median does not.
    const std::u32string truth = U"四漢ゃ字き皿語ゥ文なぉ書あヵ力";
    const std::vector<uint16_t> truth_codes = {0x8E6C, 0x8ABF, 0x82E1, 0x8E9A, 0x82AB, 0x8E4D, 0x8CEA, 0x8344,
                                               0x95B6, 0x82C8, 0x82A7, 0x8F91, 0x82A0, 0x8395, 0x97CD};
    const std::vector<uint16_t> given = {0x8E6C, 0x8ABF, 0x82E2, 0x8E9A, 0x82AB, 0x8E4D, 0x8CEA, 0x8345,
                                         0x95B6, 0x82C8, 0x82A8, 0x8F91, 0x829F, 0x97CD, 0x97CD};
    const char* const faces[] = {kKanaFaces[0], kKanaFaces[1], "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"};
    for (const char* face : faces) {
        ocrtest::LineDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        for (const Size& s : kSizes) {
            RecognisedLine line(drawer.Draw(truth, s.points, s.dpi), given);
            ASSERT_EQ(line.d.boxes.size(), truth.size()) << face;
            LineBaseline b{};
            ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 1), 0);
            ASSERT_EQ(checkchar2_extend_frames(&line.d.line, &b, line.d.height, 1), 0);
            ASSERT_EQ(checkchar2_small_kana_by_baseline(&line.d.line, &b, &work_), 0);
            EXPECT_EQ(line.FirstCodes(), truth_codes) << face << " " << s.points << "pt " << s.dpi;
        }
    }
}

TEST_F(Baselines, SmallSymbolsAreMeasuredAgainstTheWholeLine) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    RecognisedLine line(drawer.Draw(U"Hab.d-k", 12, 300), Ascii("Hab.d-k"));
    LineBaseline b{};
    ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 0), 0);
    const int top = static_cast<int>(b.slope * line.d.boxes[0].x + b.top_intercept);
    ASSERT_EQ(checkchar2_extend_frames(&line.d.line, &b, line.d.height, 0), 0);
    for (const CharBoxNode& c : line.d.boxes) {
        EXPECT_LE(c.fy1, c.y);
        EXPECT_LE(std::abs(c.fy1 - top), 1);
        EXPECT_GE(c.fy2, line.d.baseline - 1);  // the dot and the hyphen reach the bottom line
    }
    // A frame is never stretched past the image.
    b.bottom_intercept = 10000, b.top_intercept = -10000;
    ASSERT_EQ(checkchar2_extend_frames(&line.d.line, &b, line.d.height, 0), 0);
    EXPECT_EQ(line.d.boxes[3].fy1, 0);
    EXPECT_EQ(line.d.boxes[3].fy2, line.d.height - 1);
}

TEST_F(Baselines, LinesWithoutTwoPointsGetNoLinesUntilOneLineHasThem) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    RecognisedLine lone(drawer.Draw(U"x", 10, 300), Ascii("x"));
    RecognisedLine other(drawer.Draw(U"k", 10, 300), Ascii("k"));
    lone.d.line.next = &other.d.line;
    LineBaseline b[2] = {};
    ASSERT_EQ(checkchar2_fit_line_baselines(&lone.d.line, b, 2, 0), 0);
    for (const LineBaseline& r : b) EXPECT_FALSE(r.has_top || r.has_bottom);
    const int16_t fy2 = lone.d.boxes[0].fy2;
    ASSERT_EQ(checkchar2_extend_frames(&lone.d.line, b, lone.d.height, 1), 0);
    EXPECT_EQ(lone.d.boxes[0].fy2, fy2);

    // A second, full line: every line now gets both lines, the lone ones
    // through their extreme character.
    RecognisedLine full(drawer.Draw(U"Haxbkm", 10, 300), Ascii("Haxbkm"));
    other.d.line.next = &full.d.line;
    LineBaseline c[3] = {};
    ASSERT_EQ(checkchar2_fit_line_baselines(&lone.d.line, c, 3, 0), 0);
    for (const LineBaseline& r : c) EXPECT_TRUE(r.has_top && r.has_bottom);
    const CharBoxNode& x = lone.d.boxes[0];
    EXPECT_NEAR(c[0].bottom_intercept + c[0].slope * (x.x + x.width - 1), x.y + x.height - 1, 0.01);
    // Under GBK only letters are fitted.
    code_page_bits = kCodePageGbk;
    LineBaseline g{};
    g.mode = 7;
    EXPECT_EQ(checkchar2_fit_line_baselines(&full.d.line, &g, 1, 1), 14);
    EXPECT_EQ(g.mode, 7);
    EXPECT_EQ(checkchar2_fit_line_baselines(&full.d.line, &g, 1, 0), 0);
    EXPECT_TRUE(g.has_bottom);
}

TEST_F(Baselines, ThresholdsOfShortLines) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    struct Case {
        std::u32string text;
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {U"axen", "axen", "axen"},       // no ambiguous letter: threshold 0, nothing moves
        {U"axmo", "aXmO", "axmo"},       // only x-height letters: the tallest of them
        {U"yCOqg", "ycoqg", "yCOqg"},    // neither: measured against the descender letters
        {U"ycoqg", "yCOqg", "ycoqg"},
    };
    for (const Case& c : cases) {
        RecognisedLine line(drawer.Draw(c.text, 12, 300), Ascii(c.given));
        LineBaseline b{};
        ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 0), 0);
        ASSERT_EQ(checkchar2_case_by_xheight(&line.d.line, &b, 0, &work_), 0);
        std::string got;
        for (uint16_t code : line.FirstCodes()) got += static_cast<char>(code);
        EXPECT_EQ(got, c.expected) << c.given;
    }
}

TEST_F(Baselines, TheGbkLatinCasePassPutsTheDecidedCaseFirstAtTheOldDistance) {
    code_page_bits = kCodePageGbk;
    const std::u32string truth = U"BoxesOfCoconutsWrapUpVexingSizes";
    const char* given = "BOXeSofcOCOnUtSwraPuPveXingsiZeS";
    for (const char* face : kLatinFaces) {
        ocrtest::LineDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        RecognisedLine line(drawer.Draw(truth, 10, 300), Ascii(given));
        // A full block on the third character (x as X): its last candidate drops.
        for (int i = 1; i < kLineCandidates; ++i)
            line.cands[2].pairs[i] = {static_cast<uint16_t>('0' + i), static_cast<uint16_t>(100 + i)};
        LineBaseline b{};
        ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 0), 0);
        EXPECT_EQ(correct_latin_case(&line.d.line, &b, 1, &work_), 14);
        EXPECT_EQ(line.FirstCodes(), Ascii(given));  // refused: nothing changes
        ASSERT_EQ(correct_latin_case(&line.d.line, &b, 0, &work_), 0);
        std::string got;
        for (uint16_t c : line.FirstCodes()) got += static_cast<char>(c);
        EXPECT_EQ(got, "BoxesOfCoconutsWrapUpVexingSizes") << face;
        // One candidate becomes two, both at the old distance.
        EXPECT_EQ(line.cands[1].pairs[0].code, 'o');
        EXPECT_EQ(line.cands[1].pairs[0].dist, 100);
        EXPECT_EQ(line.cands[1].pairs[1].code, 'O');
        EXPECT_EQ(line.cands[1].pairs[1].dist, 100);
        EXPECT_EQ(line.cands[1].pairs[2].code, 0);
        EXPECT_EQ(line.cands[2].pairs[0].code, 'x');
        EXPECT_EQ(line.cands[2].pairs[1].code, 'X');
        EXPECT_EQ(line.cands[2].pairs[kLineCandidates - 1].code, '0' + kLineCandidates - 2);
    }
    // Letters outside the ambiguous classes, digits and hanzi stay as given,
    // and an empty chain is no refusal.
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    RecognisedLine line(drawer.Draw(U"Habkm19xo", 12, 300), {'h', 'A', 'B', 'K', 'M', '1', 0xB0A1, 'X', 'O'});
    LineBaseline b{};
    ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 0), 0);
    ASSERT_EQ(correct_latin_case(&line.d.line, &b, 0, &work_), 0);
    EXPECT_EQ(line.FirstCodes(), (std::vector<uint16_t>{'h', 'A', 'B', 'K', 'M', '1', 0xB0A1, 'x', 'o'}));
    EXPECT_EQ(correct_latin_case(nullptr, nullptr, 1, &work_), 0);
}

TEST_F(Baselines, ListFormsFitAndStretchTheEvaluationRecognisersCharacters) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    RecognisedLine line(drawer.Draw(U"Hexa.bdn", 12, 300), Ascii("Hexa.bdn"));
    std::vector<EvalCharNode> nodes(line.d.boxes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CharBoxNode& c = line.d.boxes[i];
        nodes[i] = EvalCharNode{i + 1 < nodes.size() ? &nodes[i + 1] : nullptr, line.cands[i].pairs, c.x, c.y,
                                static_cast<int16_t>(c.x + c.width - 1), static_cast<int16_t>(c.y + c.height - 1),
                                c.fx1, c.fy1, c.fx2, c.fy2};
    }
    LineBaseline b{};
    ASSERT_EQ(checkchar2_fit_list_baselines(nodes.data(), &b, 1, 0), 0);
    ASSERT_TRUE(b.has_top && b.has_bottom);
    EXPECT_NEAR(b.bottom_intercept + b.slope * line.d.width / 2, line.d.baseline, 1.0);
    ASSERT_EQ(checkchar2_extend_list_frames(nodes.data(), &b, 0), 0);
    EXPECT_GE(nodes[4].fy2, line.d.baseline - 1);  // the full stop
    EXPECT_LE(nodes[4].fy1, nodes[0].y1 + 1);
    EXPECT_EQ(nodes[1].fy2, nodes[1].y2);  // letters keep their frames in mode 0
}

TEST(BaselineClasses, ShapeClassesOfLettersKanaDigitsAndKanji) {
    const uint32_t saved = code_page_bits;
    code_page_bits = kCodePageShiftJis;
    struct Case {
        uint16_t code;
        uint8_t letter, kana;
    };
    const Case cases[] = {
        {'A', 9, 255},    {'C', 2, 255},    {'K', 1, 255},    {'I', 14, 255},   {'P', 8, 255},
        {'Q', 5, 255},    {'c', 1, 255},    {'a', 3, 255},    {'g', 6, 255},    {'y', 7, 255},
        {'l', 14, 255},   {'i', 4, 255},    {0x8262, 18, 255}, {0x8283, 17, 255}, {0x829F, 255, 17},
        {0x82A0, 255, 18}, {0x82C1, 255, 19}, {0x82C2, 255, 20}, {0x82B1, 255, 30}, {0x82A9, 255, 25},
        {0x8340, 255, 17}, {0x834A, 255, 18}, {0x8395, 255, 17}, {0x8396, 255, 17}, {0x8394, 255, 30},
        {0x8390, 255, 30}, {0xA7, 255, 1},    {0xB6, 255, 2},    {0xB6DE, 255, 9},  {0xDE, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkchar2_letter_class(c.code), c.letter) << std::hex << c.code;
        EXPECT_EQ(checkchar2_kana_class(c.code), c.kana) << std::hex << c.code;
    }
    // The width table's kana column agrees with the kana classes.
    for (const ShapedWidthPair& p : width_pairs_kana) {
        const uint8_t full = checkchar2_kana_class(p.full);
        EXPECT_EQ(p.shape, full == 255 ? 255 : full - 16) << std::hex << p.half;
    }
    EXPECT_EQ(checkchar2_digit_kanji_class('2', 5, 10), 9);
    EXPECT_EQ(checkchar2_digit_kanji_class('1', 5, 10), 255);
    EXPECT_EQ(checkchar2_digit_kanji_class(0x8251, 5, 10), 9);
    EXPECT_EQ(checkchar2_digit_kanji_class(0x889F, 10, 20), 255);
    EXPECT_EQ(checkchar2_digit_kanji_class(0x889F, 18, 20), 153);
    // GBK: full-width letters and digits at their GBK codes, hanzi by squareness.
    EXPECT_EQ(checkchar2_gbk_alpha_class(0xA3C3), 18);
    EXPECT_EQ(checkchar2_gbk_alpha_class('c'), 1);
    EXPECT_EQ(checkchar2_gbk_alpha_class(0xB0A1), 255);
    EXPECT_EQ(checkchar2_gbk_digit_hanzi_class(0xA3B2, 5, 10), 9);
    EXPECT_EQ(checkchar2_gbk_digit_hanzi_class(0xB0A1, 10, 20), 255);
    EXPECT_EQ(checkchar2_gbk_digit_hanzi_class(0xB0A1, 18, 20), 153);
    code_page_bits = kCodePageGbk;
    EXPECT_EQ(checkchar2_letter_class(0xA3C3), 18);  // the Shift_JIS entry hands over
    code_page_bits = saved;
}

TEST(BaselineClasses, OtsuHeightAboveBaselineAndTheDecisions) {
    const int h[] = {0, 5, 5, 0, 0, 0, 5, 5};
    int t = -1;
    ASSERT_EQ(checkchar2_otsu_threshold(h, 8, 20, &t), 0);
    EXPECT_EQ(t, 2);  // the first of the equal best splits
    const int flat[] = {0, 0, 7};
    ASSERT_EQ(checkchar2_otsu_threshold(flat, 3, 7, &t), 0);
    EXPECT_EQ(t, 0);

    CharBoxNode p{};
    p.x = 10, p.y = 20, p.width = 8, p.height = 14;
    EXPECT_EQ(checkchar2_height_above_baseline(p, 0.0f, 30.0f, 0, 0), 11);  // 30 - 20 + 1
    EXPECT_EQ(checkchar2_height_above_baseline(p, 0.0f, 40.0f, 0, 0), -1);  // does not reach below
    EXPECT_EQ(checkchar2_gbk_height_above_baseline(p, 0.5f, 20.0f, 0, 0), 8);  // 0.5 x 14 + 20 - 20 + 1

    GlobalData g{};
    RecognitionWork w{};
    w.global = &g;
    g.category_word = CAT_HALF_UPPER | CAT_FULL_LOWER | CAT_HIRAGANA;
    EXPECT_EQ(checkchar2_case_by_xheight_decide(10, 11, 'u', 1, &w), 'U');
    EXPECT_EQ(checkchar2_case_by_xheight_decide(10, 10, 'U', 2, &w), 'U');  // small letters not allowed
    EXPECT_EQ(checkchar2_case_by_xheight_decide(10, 10, 0x8274, 18, &w), 0x8295);
    EXPECT_EQ(checkchar2_gbk_case_by_xheight_decide(10, 10, 0xA3D5, 18, &w), 0xA3F5);
    EXPECT_EQ(checkchar2_kana_by_baseline_decide(5.0f, 6, 0x829F, 17, &w), 0x82A0);
    EXPECT_EQ(checkchar2_kana_by_baseline_decide(5.0f, 5, 0x82A0, 18, &w), 0x829F);
    EXPECT_EQ(checkchar2_kana_by_baseline_decide(5.0f, 6, 0xA7, 1, &w), 0xA7);  // half-width kana not allowed
    g.category_word = CAT_HALF_KATAKANA;
    EXPECT_EQ(checkchar2_kana_by_baseline_decide(5.0f, 6, 0xAF, 3, &w), 0xC2);
}

}  // namespace
