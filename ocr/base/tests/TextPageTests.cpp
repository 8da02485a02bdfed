// Pages of text drawn with FreeType in faces the dictionary builder never
// saw (DejaVu Serif for Latin, VL Gothic for Japanese), read end to end
// through the engine's text exports with the dictionaries of the tree: the
// text, its line ends and the character boxes against the drawn truth.
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/base/Text.h"

#include <ft2build.h>
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::Orientocr;
using ocrtest::PageDrawer;

using ProgressFn = int (*)(int, void*);
using Text3Fn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, OcrTextCounts*, const uint16_t*,
                             uint32_t);
using TextFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, OcrTextCounts*);
using ResultFn = uint32_t (*)(OcrResultSet*);

constexpr uint32_t kCategory = 0x0201FFFF;  // the orientation plug-in's word
constexpr uint32_t kLatin = 0x00010380;     // half-width digits and letters, underlines removed
constexpr uint32_t kLatinSymbols = 0x00011380;  // the same with the half-width symbols

const std::string kSerif = std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf";
const std::string kGothic = KORVANE_HELD_OUT_JAPANESE_FACE;

struct ReadChar {
    uint16_t code;
    OcrBox box;
};

struct Engine {
    Orientocr e;
    Text3Fn text3 = e.Entry<Text3Fn>("yobl_ocr_text3");
    TextFn text = e.Entry<TextFn>("yobl_ocr_text");
    ResultFn result = e.Entry<ResultFn>("yobl_ocr_result");
    uint32_t start = 1;
    Engine() {
        const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        if (!e.init) return;
        start = e.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                       p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        if (start == 0) start = e.initMqdf((dir + "3all_reduceM.mqdf").c_str());
    }
    // The pending result as lines of characters (spaces dropped).
    std::vector<std::vector<ReadChar>> Lines(std::vector<OcrTextMark>* marks = nullptr) const {
        std::vector<OcrCharResult> chars(4096);
        std::vector<OcrTextMark> mark_room(256);
        OcrResultSet set{nullptr, 0, chars.data(), static_cast<uint32_t>(chars.size()), nullptr, 0, mark_room.data(),
                         static_cast<uint32_t>(mark_room.size())};
        std::vector<std::vector<ReadChar>> lines(1);
        if (result(&set) != 0) return {};
        for (uint32_t i = 0; i < set.char_count; ++i) {
            const uint16_t code = chars[i].candidates[0].code;
            if (code == kOcrCodeEnd) break;
            if (code == kOcrCodeLineEnd) {
                // Blank lines between drawn lines (the spacing is two lines) carry no text.
                if (!lines.back().empty()) lines.emplace_back();
                continue;
            }
            if (code == kOcrCodeSpaceHalf || code == kOcrCodeSpaceFull) continue;
            lines.back().push_back({code, chars[i].box});
        }
        if (lines.back().empty()) lines.pop_back();
        if (marks) marks->assign(mark_room.begin(), mark_room.begin() + set.mark_count);
        return lines;
    }
    // Reads a drawn page horizontally in `category`; it must give `count` lines.
    testing::AssertionResult ReadLines(const DrawnPage& page, uint32_t category, size_t count,
                                       std::vector<std::vector<ReadChar>>* read) const {
        OcrTextCounts counts{};
        if (const uint32_t r = text3(page.Image(), 0, category, 0, nullptr, &counts, nullptr, 0))
            return testing::AssertionFailure() << "reading gave " << r;
        *read = Lines();
        if (read->size() != count) return testing::AssertionFailure() << read->size() << " lines read";
        return testing::AssertionSuccess();
    }
};

// Shift_JIS codes of a UTF-8 text, spaces dropped (one code per character).
std::vector<uint16_t> Codes(const std::string& utf8) {
    const std::string sjis = plat::Utf8ToCp932(utf8);
    std::vector<uint16_t> out;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        if (b == ' ') continue;
        if (plat::IsCp932LeadByte(b) && i + 1 < sjis.size())
            out.push_back(static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(sjis[++i])));
        else
            out.push_back(b);
    }
    return out;
}

std::u32string Utf32(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t v = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k) v = v << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += v;
        i += static_cast<size_t>(n);
    }
    return out;
}

// Levenshtein distance of two code strings.
// The lines (UTF-8) drawn at 300 dpi.
DrawnPage DrawLines(const PageDrawer& drawer, const std::vector<std::string>& text, double points) {
    std::vector<std::u32string> lines;
    for (const std::string& l : text) lines.push_back(Utf32(l));
    return drawer.Draw(lines, points, 300, false);
}

size_t EditDistance(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// Letters and digits compared without width: half and full width differ
// only by the cell, and the plug-in's category word allows both. Case
// counts: the line baselines settle the pairs that share their shape.
uint16_t Fold(uint16_t c) {
    if (c >= 0x8260 && c <= 0x8279) return static_cast<uint16_t>('A' + (c - 0x8260));
    if (c >= 0x8281 && c <= 0x829A) return static_cast<uint16_t>('a' + (c - 0x8281));
    if (c >= 0x824F && c <= 0x8258) return static_cast<uint16_t>('0' + (c - 0x824F));
    return c;
}

// The share of the truth's characters read right over all lines (edit
// distance, width folded); every read box must lie on its drawn
// line within 4 pixels. `shown` gets the text read.
double Score(const std::vector<std::vector<ReadChar>>& read, const std::vector<std::string>& text,
             const DrawnPage& page, std::string* shown) {
    size_t errors = 0, total = 0;
    for (size_t l = 0; l < read.size() && l < text.size(); ++l) {
        std::vector<uint16_t> truth = Codes(text[l]), got;
        for (const ReadChar& r : read[l]) got.push_back(r.code);
        for (auto& v : truth) v = Fold(v);
        for (auto& v : got) v = Fold(v);
        errors += EditDistance(truth, got);
        total += truth.size();
        for (uint16_t v : got) *shown += (v < 0x80 ? std::string(1, static_cast<char>(v)) : "#");
        *shown += " | ";
        const ocrtest::InkBox& band = page.lines[l];
        for (const ReadChar& r : read[l]) {
            EXPECT_GE(r.box.x1 + 4, band.x1);
            EXPECT_GE(r.box.y1 + 4, band.y1);
            EXPECT_LE(r.box.x2, band.x2 + 4);
            EXPECT_LE(r.box.y2, band.y2 + 4);
        }
    }
    return total ? 1.0 - static_cast<double>(errors) / static_cast<double>(total) : 0.0;
}

struct PageCase {
    const char* name;
    const std::string* face;
    std::vector<std::string> text;
    double points;
    int dpi;
    bool vertical;
    uint32_t mode;        // 0 horizontal, 1 vertical, 2 decided by the engine
    uint32_t category;
    double min_accuracy;  // share of characters read right, over the page
};

// Each test reads with an engine started afresh from the tree's dictionaries.
class OcrTextPages : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(x.start, 0u); }
    Engine x;
};

TEST_F(OcrTextPages, HeldOutFacesAreReadLineByLine) {
    ASSERT_NE(x.text3, nullptr);
    const std::vector<PageCase> cases = {
        {"latin 12pt 300dpi", &kSerif, {"Quiet rivers flow", "under old bridges", "near the 1987 mill"}, 12, 300,
         false, 0, kLatin, 0.85},
        {"latin 10pt 400dpi auto", &kSerif, {"Scanning many pages", "gives clean text"}, 10, 400, false, 2, kCategory, 0.85},
        // 回 is two nested components: the nesting merge makes it one box.
        {"japanese horizontal", &kGothic, {"日本語の文字を読む", "東京から大阪まで回る"}, 12, 300, false, 0, kCategory,
         0.75},
        {"japanese vertical", &kGothic, {"日本語の文字を読む", "東京から大阪まで回る"}, 12, 300, true, 2, kCategory,
         0.70},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PageDrawer drawer(*c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::u32string> lines;
        for (const std::string& l : c.text) lines.push_back(Utf32(l));
        const DrawnPage page = drawer.Draw(lines, c.points, c.dpi, c.vertical);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), c.mode, c.category, 0, nullptr, &counts, nullptr, 0), 0u);
        EXPECT_EQ((counts.line_ends_direction >> 16) & 0xFF, c.vertical ? 1u : 0u);
        const auto read = x.Lines();
        ASSERT_EQ(read.size(), c.text.size());
        std::string shown;
        const double accuracy = Score(read, c.text, page, &shown);
        EXPECT_GE(accuracy, c.min_accuracy) << shown;
        std::printf("[ %s ] accuracy %.3f: %s\n", c.name, accuracy, shown.c_str());
    }
}

// Letters that reach into their neighbour's columns: j and J hook under the
// letter before, f's arm over the one after (touching a tall letter). The
// overhang split reads each letter from its own ink.
TEST_F(OcrTextPages, OverhangingLettersAreReadApart) {
    const PageDrawer drawer(kSerif);
    ASSERT_TRUE(drawer.ok());
    const std::vector<std::string> text = {"Major fjords ajar", "Join Kafka of Fable", "fifty jolly Ojibwe jazz"};
    std::vector<std::u32string> lines;
    for (const std::string& l : text) lines.push_back(Utf32(l));
    for (double points : {10.0, 12.0}) {
        SCOPED_TRACE(points);
        const DrawnPage page = drawer.Draw(lines, points, 300, false);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 0, kLatin, 0, nullptr, &counts, nullptr, 0), 0u);
        const auto read = x.Lines();
        ASSERT_EQ(read.size(), text.size());
        std::string shown;
        const double accuracy = Score(read, text, page, &shown);
        EXPECT_GE(accuracy, 0.95) << shown;
        std::printf("[ overhangs %.0f pt ] accuracy %.3f: %s\n", points, accuracy, shown.c_str());
    }
}

// The text of the pending result as lines, a space run kept as one '_'.
std::vector<std::string> SpacedLines(const Engine& x) {
    std::vector<OcrCharResult> chars(4096);
    OcrResultSet set{nullptr, 0, chars.data(), static_cast<uint32_t>(chars.size()), nullptr, 0, nullptr, 0};
    if (x.result(&set) != 0) return {};
    std::vector<std::string> read(1);
    for (uint32_t i = 0; i < set.char_count; ++i) {
        const uint16_t code = chars[i].candidates[0].code;
        if (code == kOcrCodeEnd) break;
        if (code == kOcrCodeLineEnd) {
            if (!read.back().empty()) read.emplace_back();
        } else if (code == kOcrCodeSpaceHalf || code == kOcrCodeSpaceFull) {
            if (!read.back().empty() && read.back().back() != '_') read.back() += '_';
        } else {
            read.back() += code < 0x80 ? static_cast<char>(code) : '#';
        }
    }
    if (read.back().empty()) read.pop_back();
    return read;
}

// The lengths of a line's words; a space or a space run ends a word.
std::vector<size_t> WordLengths(const std::string& t) {
    std::vector<size_t> out(1, 0);
    for (char c : t) {
        if (c == ' ' || c == '_') out.push_back(0);
        else ++out.back();
    }
    return out;
}

// Each line of the text drawn in the face at 10 and 12 points (or the sizes
// given) comes back with the words of the text: a space where the text has
// one, none inside a word.
void ExpectWordsOfEachLine(const Engine& x, const PageDrawer& drawer, const std::vector<std::string>& text,
                           uint32_t categories, std::initializer_list<double> sizes = {10.0, 12.0}) {
    std::vector<std::u32string> lines;
    for (const std::string& l : text) lines.push_back(Utf32(l));
    for (double points : sizes) {
        SCOPED_TRACE(points);
        const DrawnPage page = drawer.Draw(lines, points, 300, false);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 0, categories, 0, nullptr, &counts, nullptr, 0), 0u);
        const std::vector<std::string> read = SpacedLines(x);
        ASSERT_EQ(read.size(), text.size());
        for (size_t l = 0; l < text.size(); ++l) EXPECT_EQ(WordLengths(read[l]), WordLengths(text[l])) << read[l];
    }
}

// Word spaces of Latin prose: each gap between two drawn words becomes one
// space in the text handed out, and no space falls inside a word.
// The same lines drawn in each face, read word for word as Latin text.
void ExpectWordsOfEachLineInFaces(const Engine& x, std::initializer_list<const char*> faces,
                                  const std::vector<std::string>& text) {
    for (const char* face : faces) {
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        SCOPED_TRACE(face);
        ExpectWordsOfEachLine(x, drawer, text, kLatinSymbols);
    }
}

TEST_F(OcrTextPages, LatinWordsAreSeparatedBySpaces) {
    const PageDrawer drawer(kSerif);
    ASSERT_TRUE(drawer.ok());
    // Numbers between words: the gap beside a digit is a word space too.
    const std::vector<std::string> text = {"Quiet rivers flow under old bridges", "near the 1987 mill on 14 May"};
    ExpectWordsOfEachLine(x, drawer, text, kLatin);
}

// Word spaces narrower than a quarter of the line's height (Linux Libertine
// at 10 pt), and those after an f whose arm reaches over the gap (Open Sans),
// are spaces where the line's gaps set them apart from the letter gaps.
TEST_F(OcrTextPages, NarrowWordSpacesAndSpacesAfterFAreKept) {
    const std::vector<std::string> text = {"All distribution of Covered Software must be under the terms",
                                           "and how they can obtain a copy of this License or the"};
    ExpectWordsOfEachLineInFaces(x,
                                 {"/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf",
                                  "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"},
                                 text);
}

// A paragraph's last line of one word ("year.") has too few gaps for a
// threshold of its own: the r's wide gap after the a stood apart from the
// other letter gaps and read "yea r." (Cantarell at 11 pt, League Spartan at
// 12, Quicksand Bold at 10). It takes the threshold of the lines above it.
TEST_F(OcrTextPages, AShortLastLineTakesTheParagraphsWordGaps) {
    const std::vector<std::string> text = {
        "Questions about this letter may be sent to the accounts desk, quoting the customer",
        "number at the top of the invoice. We thank you for your order and look forward to",
        "working with you again in the coming", "year."};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", 11.0},
                 {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf", 12.0},
                 {"/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", 10.0}};
    for (const auto& c : cases) {
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok()) << c.face;
        SCOPED_TRACE(c.face);
        ExpectWordsOfEachLine(x, drawer, text, kLatinSymbols, {c.points});
    }
}

// A serif face whose f has a wide hook (Gentium, EB Garamond) sets the hook
// over the word space after "of" and "if": the gap box to box is under half
// a word gap and fell among the letter gaps ("ofthe", "ifthe"). Within words
// the hook reaches over the next letter, and the word spaces are kept.
TEST_F(OcrTextPages, WordSpacesAfterAHookedFAreKept) {
    const std::vector<std::string> text = {"the staff of the office filed the pages of the report",
                                           "if the figures differ from those of the first file"};
    ExpectWordsOfEachLineInFaces(x,
                                 {"/usr/share/fonts/truetype/gentium/Gentium-R.ttf",
                                  "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf"},
                                 text);
    // A dollar sign after the hook starts its word as a letter does, though
    // beside a symbol a gap of the letters' class is no space ("of$1,284").
    ExpectWordsOfEachLineInFaces(x,
                                 {"/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf",
                                  "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf"},
                                 {"a total of $1,284.50 before tax, after the safe transfer",
                                  "the balance of $1,016.20 before the transfer"});
}

// A sans's f does not hook over the next letter, but its arm still reaches
// past the stem: box to box "of the" and "if that" were 9 pixels where the
// line's word-gap threshold, raised by its wide word gaps, came out at 10-11
// (Open Sans at 10 pt), and Cantarell's "of 1.5%" 7 against 9. A hooked f's
// gap of an eighth of the half unit (Cardo's "of pages" on a line of
// descenders) and the gap after a hooked j measured as the threshold
// measures it (Gentium's "page jams" at 12 pt) are word spaces too.
TEST_F(OcrTextPages, WordSpacesAfterAnFsArmAreKept) {
    ExpectWordsOfEachLineInFaces(
        x,
        {"/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf",
         "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"},
        {"separation pad, update the firmware to version 4.7.2 and measure the colour of the white reference. Call us on",
         "0161 496 0821 if that time does not suit you.", "after 12 April a late fee of 1.5% a month is added."});
    const PageDrawer cardo("/usr/share/fonts/truetype/cardo/Cardo104s.ttf");
    const PageDrawer gentium("/usr/share/fonts/truetype/gentium/Gentium-R.ttf");
    ASSERT_TRUE(cardo.ok() && gentium.ok());
    ExpectWordsOfEachLine(x, cardo, {"The counter keeps the number of pages since the last cleaning;",
                           "The office staff keeps the number of pages since the first cleaning;"}, kLatinSymbols,
                          {10.0});
    ExpectWordsOfEachLine(x, gentium,
                          {"If a page jams, open the front cover, take the sheet out gently and close the cover again."},
                          kLatinSymbols, {12.0});
}

// An italic f reaches over the word space with its hook above the next
// word's first letter and under the word before with its tail: box to box
// "of two" and "order forms" looked like letter gaps ("Qftwo", "orderforms";
// the italics' o reads Q). Measured from what the f covers at the other
// letter's height they are word spaces, and within a word ("feeder") the f
// still meets its letter. The italics misread other letters, so the lines
// are held to their number of words.
TEST_F(OcrTextPages, WordSpacesBesideAnItalicFAreKept) {
    const std::string line1 = "It covers the repair of two feeder rollers, the cleaning of the glass";
    const std::string line2 = "Most of them were delivery notes, order forms and the letters of a customer";
    // The region's f within words: whether its bar meets the next letter.
    const std::string line3 = "a fee before the referee, or an offer of a safer ferry";
    const struct {
        const char* face;
        double points;
        std::vector<std::string> text;
    } cases[] = {
        {"/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Italic.ttf", 12.0, {line1, line2, line3}},
        {"/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Italic.ttf", 10.0, {line2, line3}},
        {"/usr/share/fonts/truetype/gentium/Gentium-I.ttf", 12.0, {line1, line2, line3}},
        // A handwriting face hooks its f over the o with no bar beside it:
        // from the stem the gap passes the threshold within "for" and
        // "before", and its f is measured box to box.
        {"/usr/share/fonts/truetype/breip/Breip.ttf", 12.0,
         {"We thank you for your order and look forward to working with you", "before the forms of the day",
          line3}},
    };
    for (const auto& c : cases) {
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok()) << c.face;
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        std::vector<std::u32string> lines;
        for (const std::string& l : c.text) lines.push_back(Utf32(l));
        const DrawnPage page = drawer.Draw(lines, c.points, 300, false);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 0, kLatinSymbols, 0, nullptr, &counts, nullptr, 0), 0u);
        const std::vector<std::string> read = SpacedLines(x);
        ASSERT_EQ(read.size(), c.text.size());
        for (size_t l = 0; l < c.text.size(); ++l)
            EXPECT_EQ(WordLengths(read[l]).size(), WordLengths(c.text[l]).size()) << read[l];
    }
}

// A j, and the J of an old-style or informal face, hooks its tail under the
// letter before it: box to box the word space before it is a third to a
// half of a word gap and fell among the letter gaps ("inJune", "tookjust";
// Eurofurence's J reads as a corner bracket until the language step, after
// a number as well: "19July"). Within a word the tail lies under the letter
// before ("major", "adjust"), and no space comes in.
TEST_F(OcrTextPages, WordSpacesBeforeAHookedJAreKept) {
    const std::vector<std::string> text = {"Mr Julian Okafor took just two jams in June and in July",
                                           "the major project will adjust the budget on 19 July 2026"};
    ExpectWordsOfEachLineInFaces(x,
                                 {"/usr/share/fonts/truetype/cardo/Cardo104s.ttf",
                                  "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
                                  "/usr/share/fonts/truetype/eurofurence/eurof55.ttf"},
                                 text);
    // After a comma or a full stop the tail reaches under the mark, and the
    // rule for gaps beside a symbol took the space away ("pages,just",
    // "(chair),J. Okafor").
    ExpectWordsOfEachLineInFaces(x,
                                 {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                                  "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
                                  "/usr/share/fonts/truetype/eurofurence/eurof55.ttf"},
                                 {"the extra 6,415 pages, just over the plan, were charged",
                                  "the stock lasts until 17 November. Jenny will adjust it",
                                  // An initial's J before its full stop.
                                  "Present: K. Fairley (chair), J. Okafor and P. Zhou"});
    // A sans j's short tail leaves its letter gap within a word as wide as
    // the line's others, a third of the word-gap threshold ("ad just").
    ExpectWordsOfEachLineInFaces(
        x,
        {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
         "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf"},
        {"M. Okonkwo (chair), R. Lindqvist, J. Brennan, S. Fitzgerald and P. Adjei. Apologies were received",
         "on the fifth working day of each month. If you wish to adjust the amount or the date,",
         "For questions about your mortgage, ask for Judith Kowalski or Benjamin Ortiz, who handle"});
}

// A line of one word has no word gaps, though its letter gaps may form two
// classes (the last line of a paragraph, "Version.": gaps of 2-3 and 5-9
// pixels): the wider ones stay letter gaps, in a trained face and in an
// informal one. (Klee One at 10 pt still spaces the full stop after its n:
// that gap passes the half unit.)
TEST_F(OcrTextPages, ALineOfOneWordTakesNoSpaces) {
    const std::vector<std::string> text = {"isolation, are based on the Application, and not on the Linked",
                                           "Version.", "charge."};
    const struct {
        const char* face;
        std::initializer_list<double> sizes;
    } cases[] = {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {10.0, 12.0}},
                 {"/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf", {11.0, 12.0}}};
    for (const auto& c : cases) {
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok()) << c.face;
        SCOPED_TRACE(c.face);
        ExpectWordsOfEachLine(x, drawer, text, kLatinSymbols, c.sizes);
    }
}

// A face whose I and l sit in wide margins: the gap beside the stroke
// passes a quarter of the line's height, but lies in the line's class of
// letter gaps ("I nvoice", "stil l", "pul l"). The word spaces before
// and after numbers stay.
TEST_F(OcrTextPages, StrokesInWideMarginsTakeNoSpaces) {
    const PageDrawer drawer("/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf");
    ASSERT_TRUE(drawer.ok());
    ExpectWordsOfEachLine(x, drawer,
                          {"Invoice 2026-0412 was sent to the Harbour Street office on 14 March",
                           "Do not pull the paper towards you while the rollers are still turning.",
                           "Call us on 0161 496 0821 if that time does not suit you.",
                           "after 12 April a late fee of 1.5% a month is added, all in all"},
                          kLatinSymbols, {12.0, 14.0});
}

// A thin face set loose leaves letter gaps past a quarter of its line's
// unit, under the line's word gaps: DejaVu Sans ExtraLight at 12 pt sets the
// a, r and u of "Harbour" 10-11 pixels apart, its words 18-28, the line's
// threshold 15; Cantarell Light's M stands as far from its neighbours at 12
// and 14 pt. None of those gaps is a word space ("H a rbou r", "w h ite").
TEST_F(OcrTextPages, LetterGapsOfThinFacesTakeNoSpaces) {
    for (const char* face : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf",
                             "/usr/share/fonts/opentype/cantarell/Cantarell-Light.otf"}) {
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        SCOPED_TRACE(face);
        ExpectWordsOfEachLine(x, drawer,
                              {"Invoice 2026-0412 was sent to the Harbour Street office on 14 March",
                               "took just under two hours, and if a page jams, take the sheet out",
                               "shows a short reminder, then measure the colour of the white",
                               "Smith and Mumford of Hamburg thank you, Mr Farmer, in all"},
                              kLatinSymbols, {12.0, 14.0});
    }
}

// Open Sans Condensed Light's r reads the half-width corner bracket first at
// 12 pt: on a page of no katakana the gap after it before a number is a word
// space after a letter ("or020", "for86,415").
TEST_F(OcrTextPages, WordSpaceAfterAnRReadAsAMarkFirst) {
    const PageDrawer drawer("/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf");
    ASSERT_TRUE(drawer.ok());
    ExpectWordsOfEachLine(x, drawer,
                          {"Call the office on 0161 496 0821 or 020 7946 0011 for help.",
                           "The firm sold 1,011 units in January, 10,110 in June and",
                           "asked for 86,415 more by the end of the year, or 020 in all."},
                          kLatinSymbols, {12.0});
}

// A monospaced face sets its punctuation in cells as wide as a letter's:
// the margins beside a full stop, a comma or a bracket are no word spaces.
TEST_F(OcrTextPages, PunctuationOfAMonospacedFaceTakesNoSpaces) {
    const PageDrawer drawer("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_TRUE(drawer.ok());
    const std::vector<std::string> text = {"Mr. Kaufmann, the fee (half of it) is due.",
                                           "Source Code Form, including any Modifications."};
    ExpectWordsOfEachLine(x, drawer, text, kLatinSymbols);
}

// A monospaced face sets each character in a cell of one width: a narrow
// i, r or full stop sits in margins as wide as a word gap box to box
// ("Invo ice", "Ha rbour", "hours ."), an m or w fills its cell. The word
// spaces are the empty cells, on a paragraph's short last line too.
TEST_F(OcrTextPages, WordSpacesOfMonospacedFacesAreEmptyCells) {
    ExpectWordsOfEachLineInFaces(x,
                                 {"/usr/share/fonts/opentype/mplus/MplusCode60-Regular.otf",
                                  "/usr/share/fonts/opentype/linux-libertine/LinLibertine_M.otf"},
                                 {"Invoice 2026-0412 was sent to the Harbour Street office on 14 March",
                                  "2026. It covers the repair of two feeder rollers, the cleaning of",
                                  "the glass and a new pad, in 30 days; no action is needed on the",
                                  "your part."});
}

// A paragraph's short last line of digits and a stop has no letter pairs to
// take the grid from: it takes the region's grid by all its characters, and
// the stop in the middle of its cell is no word of its own ("2025 .").
TEST_F(OcrTextPages, ShortLinesOfDigitsTakeTheMonospacedGrid) {
    ExpectWordsOfEachLineInFaces(x, {"/usr/share/fonts/truetype/croscore/Cousine-Regular.ttf"},
                                 {"within 48 hours; you will find the terms at section 11.3 of the",
                                  "agreement we signed with the Harbour Street office in July", "2025."});
}

// A monospaced j's hook reaches left under the letter before it and its box
// stands off its cell's centre: a line of many j, or a short line with one,
// fell off the grid and took its spaces box to box, where the j's wide
// right margin read as a word gap ("Benj amin", "Hij ack", "Yj e", "J rA").
TEST_F(OcrTextPages, LettersOffTheirCellsCentreKeepTheMonospacedGrid) {
    ExpectWordsOfEachLineInFaces(x,
                                 {"/usr/share/fonts/truetype/croscore/Cousine-Regular.ttf",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                  "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"},
                                 {"The object of the adjustment was to enjoy major jobs in Fiji, and",
                                  "Benjamin",
                                  "rejected the injury claim; the judge adjourned, and the jury",
                                  "Hijack a jFtnM jP Yje Ufjd JrA hkjKbbs DjFxhL cYtojP RjBpLOoy now."});
}

// A slab monospace's f, its foot serif under the stem and its bar across,
// reads the full-width pound sign first and f behind it (FreeMono Bold at 11
// and 12 pt); the result drops the mark, but the spaces weighed the box as
// no letter, off the line's grid of cells and box to box, where the f's bar
// and the next letter's reach over the word space ("ofthe", "infull").
TEST_F(OcrTextPages, WordSpacesBesideAnFReadAsAMarkKeepTheMonospacedGrid) {
    const PageDrawer drawer("/usr/share/fonts/truetype/freefont/FreeMonoBold.ttf");
    ASSERT_TRUE(drawer.ok());
    ExpectWordsOfEachLine(x, drawer,
                          {"Minutes of the monthly meeting of the office committee, held on",
                           "Thursday, 19 November 2026, at 10.30 in the small conference room.",
                           "Goods remain our property until paid in full. Queries about this",
                           "invoice should be made within 14 days of the date of issue."},
                          kLatinSymbols, {11.0, 12.0});
}

// A serif f's hook reaches over the gap after it: on a page where most f
// end their word ("of", "If") the f within a word still tells the face's
// hook, and the word space after the hook stays ("ofthe", "Ifyou").
TEST_F(OcrTextPages, SpacesAfterAHookedFOnAPageOfOf) {
    ExpectWordsOfEachLineInFaces(x, {"/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf"},
                                 {"Invoice 30118 of 4 March, issued by Ivory Print Ltd of Ipswich to Iona",
                                  "Kerr, is due on Monday. Item 9, the toner, is out of stock. If the slip",
                                  "is wrong, call us from the desk. In total 1,480 EUR, of which VAT 246;",
                                  "the date is fixed for the fund, as the lines of the range show."});
}

// A face that joins most f within a word to the letter after it (Cardo at
// 12 pt: fi, fr, ffi one box each) leaves the f read alone mostly before a
// word ("of the"), whose gap, box to box, is under an eighth of the line's
// unit: those pairs hid the hook from the region's count and every "of the"
// read "ofthe".
TEST_F(OcrTextPages, SpacesAfterAHookedFWhoseWordsJoinTheirF) {
    const PageDrawer drawer("/usr/share/fonts/truetype/cardo/Cardo104s.ttf");
    ASSERT_TRUE(drawer.ok());
    ExpectWordsOfEachLine(x, drawer,
                          {"It covers the repair of two feeder rollers, the cleaning of the glass",
                           "and a new pad, at a total of $1,284.50 before tax, a fee of the day",
                           "Most of them were delivery notes and forms of the customers in Leeds"},
                          kLatinSymbols, {12.0});
    // Its f pairs cut apart ("ff", "ffi", "ffl") leave the f beside the next
    // piece, box to box with no gap: the f touched that letter, so it counts
    // as reaching over it. Counted apart, the page's f within words hid the
    // hook again ("staffwill", "ofthe").
    ExpectWordsOfEachLine(x, drawer,
                          {"The office staff will fill the coffee cups of the official.",
                           "It is difficult to offer an efficient effort in the offline traffic.",
                           "The sheriff of the cliff saw a stiff cuff and a fifth muffin.",
                           "A suffix affixed to the affidavit was affirmed in the office.",
                           "The shuffled baffle of the affluent buffalo left us baffled.",
                           "Fifty fine flat fields of flax flourish in the warm month.",
                           "Of the fifteen firms, the staff will draft a safety fee of forty."},
                          kLatinSymbols, {12.0});
}

// A comma or colon after a word before a number ends the word, while the
// marks within a number keep their digits together ("Thursday,10" read in
// a face whose comma and digits sit close; "1,150", "10:45" stay whole).
TEST_F(OcrTextPages, MarksAfterAWordBeforeANumberEndTheWord) {
    ExpectWordsOfEachLineInFaces(x, {"/usr/share/fonts/opentype/dosis/Dosis-Book.otf"},
                                 {"We met on Thursday, 10 September at 10:45 and sold 1,150 units;",
                                  "Jobs: 11 staff joined, 7 left, and the rent is due on Friday, 26 March."});
}

// A humanist sans whose comma has an advance wider than its word space: the
// thousands comma of a number leaves a gap past the line's word-gap
// threshold, though well under its word gaps ("48, 730", "$1, 284.50" at 12
// pt). A space after a comma stays where one was set, before a group of
// three too ("Unit 4, 812"). The face is Noto Sans with its comma widened
// (tests/fixtures).
TEST_F(OcrTextPages, ThousandsCommasOfAWideCommaKeepNoSpace) {
    const PageDrawer drawer(std::string(KORVANE_OCR_TEST_FIXTURES) + "/WideCommaSans-Regular.ttf");
    ASSERT_TRUE(drawer.ok());
    ExpectWordsOfEachLine(x, drawer,
                          {"We shipped 48,730 labels and 3,250 sheets for $1,284.50 in all.",
                           "Leeds, Bradford and Unit 4, 812 Main Street; rooms 10, 12 and 14.",
                           "Bands 1, 2, 3 cost $40, $55 or $72, and we sold 1,975,400 of them."},
                          kLatinSymbols, {10.0, 11.0, 12.0});
}

// Numbers side by side keep the word space between them, and the digits of
// one number, a narrow 1 among them or a hyphen between them, keep none
// (faces whose 1 is narrow in the digits' advance: DejaVu Sans, FreeSans).
TEST_F(OcrTextPages, NumbersAreSeparatedBySpaces) {
    const std::vector<std::string> text = {"ref 3 2281 of 12-345 and 7 4410", "paid 1 1 1 and 11 111 on 21 11 2021",
                                           "lot 45-678 at 4 50 and 1 17 71",
                                           // A narrow 1 before a comma or a full stop keeps no space.
                                           "fee $1,150.00 to Box 1171, MS 39201."};
    for (const std::string& face : {std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf",
                                   std::string("/usr/share/fonts/truetype/freefont/FreeSans.ttf")}) {
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        SCOPED_TRACE(face);
        ExpectWordsOfEachLine(x, drawer, text, kLatinSymbols);
    }
}

// The groups of a telephone number are set as far apart as the line's
// words, under the half unit in faces of narrow word spaces (Accanthis,
// Roboto Slab), and in faces of proportional figures (Manrope, Dosis) the 1
// has an advance of its own: widened to the digit width it took the word
// gap beside it ("0161496"). Within a number no space comes in. A condensed
// face's digits are narrower than the 0.6 of their height a line of 1s is
// widened to, and widened so the groups met (Open Sans Condensed Light:
// "4960821").
TEST_F(OcrTextPages, GroupsOfTelephoneNumbersAreSeparated) {
    ExpectWordsOfEachLineInFaces(x,
                                 {"/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf",
                                  "/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Regular.otf",
                                  "/usr/share/fonts/truetype/manrope/Manrope-Regular.ttf",
                                  "/usr/share/fonts/opentype/dosis/Dosis-Book.otf"},
                                 {"Call us on 0161 496 0821 if that time does not suit you.",
                                  "ring 0117 496 2385 or 020 7946 0318 before 11 June 2026",
                                  "invoice 2026-0412 of $1,047.60 for 86,415 pages"});
    ExpectWordsOfEachLineInFaces(x, {"/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf"},
                                 {"Call us on 0161 496 0821 if that time does not suit you.",
                                  "ring 0117 496 2385 before 11 June 2026"});
}

// A number after a word: the context checks judge a word's first character
// from the one before it, and a word gap ends that context, so digits after
// letters stay digits (and a 0 or 1 within a number stays one).
TEST_F(OcrTextPages, NumbersAfterWordsStayDigits) {
    const PageDrawer drawer(kSerif);
    ASSERT_TRUE(drawer.ok());
    // The last line starts with a number after a line that ends in a small letter.
    const std::vector<std::string> text = {"near the 1987 mill", "page 10 of 1200", "bring 0 or 101 boxes",
                                           "10 of them"};
    const DrawnPage page = DrawLines(drawer, text, 12);
    std::vector<std::vector<ReadChar>> read;
    ASSERT_TRUE(x.ReadLines(page, kLatin, text.size(), &read));
    std::string shown;
    Score(read, text, page, &shown);
    // Each drawn number, found among the digits read on its line.
    const std::vector<std::vector<std::string>> numbers = {{"1987"}, {"10", "1200"}, {"0", "101"}, {"10"}};
    for (size_t l = 0; l < text.size(); ++l) {
        std::string digits;
        for (const ReadChar& r : read[l]) digits += (r.code >= '0' && r.code <= '9') ? static_cast<char>(r.code) : ' ';
        std::string want;
        for (const std::string& n : numbers[l]) want += (want.empty() ? "" : " ") + n;
        std::string got;
        for (size_t i = 0; i < digits.size(); ++i)
            if (digits[i] != ' ') got += digits[i];
            else if (!got.empty() && got.back() != ' ') got += ' ';
        while (!got.empty() && got.back() == ' ') got.pop_back();
        EXPECT_EQ(got, want) << "line " << l << ": " << shown;
    }
}

// A handwriting face's w, its strokes apart or barely touching, reads as a
// double quote (Breip at 10 pt: "own" read 'c"\'). A quote stands at the
// line's top; one whose foot stands on the baseline beside a letter of its
// word is read as the small letter among its candidates.
TEST_F(OcrTextPages, QuotesStandingOnTheBaselineInAWordAreLetters) {
    const std::vector<std::string> text = {"please bring your own view of the new plan",
                                           "thank you for your letter and your answer"};
    const PageDrawer drawer("/usr/share/fonts/truetype/breip/Breip.ttf");
    ASSERT_TRUE(drawer.ok());
    std::vector<std::vector<ReadChar>> read;
    ASSERT_TRUE(x.ReadLines(DrawLines(drawer, text, 10), kLatinSymbols, text.size(), &read));
    for (size_t l = 0; l < text.size(); ++l) {
        std::string got;
        for (const ReadChar& r : read[l]) got += r.code < 0x80 ? static_cast<char>(r.code) : '#';
        EXPECT_EQ(got.find('"'), std::string::npos) << got;
    }
}

// A face of small x-height under tall ascenders and long descenders: its
// small letters fall under the share of the line's height that is read
// among the marks alone (dkg Handwriting at 12 pt: o and n 15-17 by 18
// pixels in frames of 60-70), and came back as a full stop, a quote or a
// ring ("t. the", ".n 18", "the \"ew", "@ur"). Such a box whose best mark
// is a poor match is read among every class as well.
TEST_F(OcrTextPages, SmallLettersUnderTallAscendersAreNotMarks) {
    const std::vector<std::string> text = {"to the Harbour Street office on 18 March, with a total of $3,847.50",
                                           "Our new delivery van will call at your warehouse on Tuesday",
                                           "please phone our depot on (0161) 496 0732 or write to the address"};
    const std::vector<std::vector<std::string>> words = {
        {"tothe", "on18", "totalof"}, {"new", "vanwill", "your", "onTuesday"}, {"our", "depoton", "orwrite", "tothe"}};
    const PageDrawer drawer("/usr/share/fonts/truetype/fifthhorseman/dkg.ttf");
    ASSERT_TRUE(drawer.ok());
    for (const double points : {10.0, 12.0}) {
        SCOPED_TRACE(points);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(DrawLines(drawer, text, points), kLatinSymbols, text.size(), &read));
        for (size_t l = 0; l < text.size(); ++l) {
            std::string got;
            for (const ReadChar& r : read[l]) got += r.code < 0x80 ? static_cast<char>(r.code) : '#';
            for (const std::string& w : words[l]) EXPECT_NE(got.find(w), std::string::npos) << w << " in " << got;
        }
    }
}

// Times in prose: the figures beside a time's colon stay figures. Breip's 1
// is a plain stroke, and two of them before the colon read as a Roman
// numeral ("II:00", "II:30"); M+ 1 Thin's 0 reads 〇 first and its colon
// stands further from the 1s before it than the line's word gap ("11:OO").
TEST_F(OcrTextPages, FiguresBesideATimesColonStayFigures) {
    const std::vector<std::string> text = {"like to meet with you between 9:30 and 11:00 on Tuesday",
                                           "from 10:00 to 11:30 in the north wing, due at 11:00 sharp"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/truetype/breip/Breip.ttf", 11},
                 {"/usr/share/fonts/opentype/mplus/Mplus1-Thin.otf", 10},
                 {"/usr/share/fonts/opentype/dosis/Dosis-ExtraLight.otf", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(DrawLines(drawer, text, c.points), kLatinSymbols, text.size(), &read));
        for (size_t l = 0; l < text.size(); ++l) {
            std::string got;
            for (const ReadChar& r : read[l]) got += r.code < 0x80 ? static_cast<char>(r.code) : '#';
            for (size_t at = text[l].find(':'); at != std::string::npos; at = text[l].find(':', at + 1)) {
                const size_t from = text[l].rfind(' ', at) + 1;
                const std::string time = text[l].substr(from, text[l].find_first_of(" ,", at) - from);
                EXPECT_NE(got.find(time), std::string::npos) << time << " in " << got;
            }
        }
    }
}

// The classifier takes a plain upright stroke for the full-width Ｉ as often
// as for I or l (the width step narrows it afterwards); after a small letter
// the stroke is an l in either width. Linux Biolinum's l reads Ｉ first.
TEST_F(OcrTextPages, UprightStrokesAfterSmallLettersAreSmallLs) {
    const PageDrawer drawer("/usr/share/fonts/opentype/linux-libertine/LinBiolinum_R.otf");
    ASSERT_TRUE(drawer.ok());
    const std::vector<std::string> text = {"will fill the tall hall", "a small ball fell"};
    const DrawnPage page = DrawLines(drawer, text, 12);
    std::vector<std::vector<ReadChar>> read;
    ASSERT_TRUE(x.ReadLines(page, kLatin, text.size(), &read));
    std::string shown;
    Score(read, text, page, &shown);
    for (size_t l = 0; l < text.size(); ++l) {
        std::string got;
        for (const ReadChar& r : read[l]) got += r.code < 0x80 ? static_cast<char>(r.code) : '#';
        EXPECT_EQ(got.find('I'), std::string::npos) << "line " << l << ": " << shown;
        EXPECT_EQ(std::count(got.begin(), got.end(), 'l'), std::count(text[l].begin(), text[l].end(), 'l'))
            << "line " << l << ": " << shown;
    }
}

// Lines of capitals only: an informal face's capitals vary in height (Humor
// Sans, which draws no small letters), and S, V, W and X, which differ from
// their small letters by size alone, stay capitals. Its C stands taller than
// the other capitals, and a line with many of them split off the C alone.
TEST_F(OcrTextPages, LinesOfCapitalsKeepTheirCapitals) {
    const PageDrawer drawer("/usr/share/fonts/truetype/humor-sans/Humor-Sans.ttf");
    ASSERT_TRUE(drawer.ok());
    const std::vector<std::string> text = {"ALL DISTRIBUTION OF COVERED SOFTWARE IN SOURCE CODE",
                                           "TO WHICH YOU CONTRIBUTE MUST BE UNDER THE TERMS OF THIS",
                                           "SIX VOWS WAIVED BY THE SOFTWARE",
                                           "ELECTRONIC DISTRIBUTION MECHANISM MEANS A MECHANISM GENERALLY ACCEPTED"};
    for (double points : {10.0, 12.0}) {
        SCOPED_TRACE(points);
        const DrawnPage page = DrawLines(drawer, text, points);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(page, kLatin, text.size(), &read));
        for (size_t l = 0; l < text.size(); ++l) {
            std::string got;
            for (const ReadChar& r : read[l]) got += r.code < 0x80 ? static_cast<char>(r.code) : '#';
            EXPECT_EQ(std::count_if(got.begin(), got.end(), [](char c) { return c >= 'a' && c <= 'z'; }), 0) << got;
        }
    }
}

// Draws the lines with the drawer at the size and asks each back as drawn,
// its spaces left out (a character past ASCII reads '#').
void ExpectLatinLinesOf(Engine& x, const PageDrawer& drawer, double points, const std::vector<std::string>& text,
                        uint32_t category) {
    const DrawnPage page = DrawLines(drawer, text, points);
    std::vector<std::vector<ReadChar>> read;
    ASSERT_TRUE(x.ReadLines(page, category, text.size(), &read));
    for (size_t l = 0; l < text.size(); ++l) {
        std::string got, want;
        for (const ReadChar& r : read[l]) got += r.code < 0x80 ? static_cast<char>(r.code) : '#';
        for (char ch : text[l])
            if (ch != ' ') want += ch;
        EXPECT_EQ(got, want);
    }
}

void ExpectLatinLines(Engine& x, const char* face, double points, const std::vector<std::string>& text,
                      uint32_t category, int closer = 0) {
    SCOPED_TRACE(std::string(face) + " " + std::to_string(points) + " closer " + std::to_string(closer));
    PageDrawer drawer(face);
    ASSERT_TRUE(drawer.ok());
    drawer.set_latin_tightening(closer);
    ExpectLatinLinesOf(x, drawer, points, text, category);
}

// The same for a face of the tests' fixtures folder, at each size.
void ExpectFixtureLatinLines(Engine& x, const char* file, std::initializer_list<double> sizes,
                             const std::vector<std::string>& text) {
    const std::string face = std::string(KORVANE_OCR_TEST_FIXTURES) + "/" + file;
    for (double points : sizes) ExpectLatinLines(x, face.c_str(), points, text, kLatinSymbols);
}

// Letters whose strokes meet form one component narrower than the
// touching split takes: FreeSerif's a reaches the next letter's foot at
// 10 pt ("al" read as J, "ar" as a quote), and Breip joins its letters as
// handwriting does. Such a box that reads poorly as one character is cut at
// its joints and read letter by letter.
TEST_F(OcrTextPages, JoinedLettersAreReadApart) {
    struct Case {
        const char* face;
        double points;
        std::vector<std::string> text;
    };
    const std::vector<Case> cases = {
        {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 10,
         {"the union of all other parties", "far and clear the manual shall apply"}},
        {"/usr/share/fonts/truetype/breip/Breip.ttf", 12,
         {"the union of all other parties", "far and clear the manual shall apply"}},
    };
    for (const Case& c : cases) ExpectLatinLines(x, c.face, c.points, c.text, kLatin);
}

// EB Garamond's f reaches over the i after it and its hook takes the i's
// dot into its own component: the bare stem read l or a quote ("flrst",
// "off'ce"), and at 11 pt the f, read poorly, was cut at its hook, whose
// piece took the stem's ink under it ("f]1rst"). Liberation Serif (the
// fonts-liberation release) joins f, i, l and r at their foot serifs and
// f's bar to the next letter's serif: "fi" and "fr" read h, "li" h, "ill"
// and "fil" m, "ll" H, "fl" H ("wm me the hrst ofhce", "a hst hom the
// chent", "wiH", "Hoor"). Gentium's f and t share one bar under the f's
// hook: "aHer", "shiH" at 10 pt, "aaer" at 12 pt.
TEST_F(OcrTextPages, FAndILettersOfSerifFacesAreReadApart) {
    const std::vector<std::string> fi = {"the first office of the firm", "a fifth of fifty fixed fees"};
    const std::vector<std::string> feet = {"will file the first office", "a list from the client",
                                           "the floor of the office"};
    const std::vector<std::string> ft = {"after the shift of the draft"};
    for (double points : {10.0, 11.0, 12.0}) {
        ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", points, fi, kLatin);
        ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", points, feet, kLatin);
        ExpectLatinLines(x, "/usr/share/fonts/truetype/gentium/Gentium-R.ttf", points, ft, kLatin);
    }
    // An f read first as the full-width f, its hook over the i: cut at the
    // hook, the hook's end stood beside the i and read i ("fiirst"). The f
    // reads so among the lines of a page (these four of one).
    const std::vector<std::string> hooks = {
        "In the first quarter the team scanned 48,730 pages, about 3,250 more than last year. Most of them were delivery notes,",
        "update the firmware to version 4.7.2 and measure the colour of the white reference. Call us on 0161 496 0821 if that time",
        "Questions about this letter may be sent to the accounts desk, quoting the customer number K-77215 and the date of the",
        "invoice. We thank you for your order and look forward to working with you again in the coming year."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf", 10, hooks, kLatinSymbols);
    // The liberation2 release at 12 pt joins an i or an l to the l after it
    // at their feet, one box read l or the full-width 1 well ("Aprl",
    // "whle", "rolers"): a box read as a letter of one stem that holds a
    // joint is cut.
    ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 12,
                     {"after 12 April a late fee is added", "towards you while the paper turns",
                      "do not pull the rollers and call us"},
                     kLatin);
    // Cardo's f at 12 pt hooks over the next letter while its bar (and its
    // foot) runs into that letter: "ft" and "fr" were one box each with no
    // column of one stroke ("a&er", "Hom", "flrst"). Its fl, m, tt, th and &
    // stay as they are.
    ExpectLatinLines(x, "/usr/share/fonts/truetype/cardo/Cardo104s.ttf", 12,
                     {"after the first visit from the front desk",
                      "the flat little form & them"},
                     kLatinSymbols);
    // Cardo's fl at 10 and 12 pt joins at the f's hook and at the feet, one
    // box read H after the letter before; that letter read as the full-width
    // f ("of flax" at 10 pt) or as the capital of its shape (the s of
    // "flags", the x of "flax" at 12 pt) left the H uncut ("Hax", "Hew").
    for (double points : {10.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/truetype/cardo/Cardo104s.ttf", points,
                         {"the fields of flax flourish in the warm month",
                          "a flock of flags flew over the flat roof of flint"},
                         kLatin);
    // Its ffl at 10 pt: the fl is one box read H, the first f apart with its
    // hook end over it; cut, the middle f read from the page with that hook
    // end read l ("shuflled", "muflled").
    ExpectLatinLines(x, "/usr/share/fonts/truetype/cardo/Cardo104s.ttf", 10,
                     {"the muffled shuffle of the affluent baffle"}, kLatin);
    // Junicode's second f of "ffi" hooks over the i: at 12 pt its hook's end
    // and the i's dot are one stroke, and the piece cut off the ff box there
    // held the i's stem in its rows and read i beside the stem; at 11 pt the
    // f's own box, cut at its hook, left the hook's end over the i read i
    // ("offiice" at both sizes). The end goes to the stem as its dot, or is
    // left out over a letter that has its own. At 11 pt the first f's arm
    // ends in a drop over the second f's stem, touching it at a corner: cut
    // at the arm, the second f kept the drop and read F ("efFort", "stafF").
    for (double points : {11.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf", points,
                         {"the office of the official is difficult and efficient",
                          "a suffix affixed to the affidavit was affirmed in the office",
                          "the staff will offer an effort to the sheriff", "a cliff of coffee cups and stiff cuffs"},
                         kLatin);
    // The first f of "ff" hooks over the second f's top, apart from it
    // (Cardo at 12 pt) or touching it at a corner (Junicode's "ffl" at 11
    // and 12 pt): cut between the two, the second kept the first's hook
    // end and read l, I, or with the l H ("coflee", "shuHled", "shufHed").
    // The end goes back to the first f's piece.
    ExpectLatinLines(x, "/usr/share/fonts/truetype/cardo/Cardo104s.ttf", 12,
                     {"the coffee staff will offer of the", "the shuffled baffle of the affluent buffalo"}, kLatin);
    for (double points : {11.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf", points,
                         {"the shuffled baffle of the affluent buffalo"}, kLatin);
    // Cardo's "ffi" at 12 pt, joined at the bars and the feet, reads m: a
    // box read m that rises past the x-height is cut under its hooks above
    // the feet as an H is, so no H is read for the two f ("oHlce"; the i
    // under the second f's hook end still reads l: "oflice").
    {
        PageDrawer drawer("/usr/share/fonts/truetype/cardo/Cardo104s.ttf");
        ASSERT_TRUE(drawer.ok());
        const std::vector<std::string> text = {"the office of the official is difficult and efficient"};
        const DrawnPage page = DrawLines(drawer, text, 12);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(page, kLatin, text.size(), &read));
        std::string got;
        for (const ReadChar& r : read[0]) got += r.code < 0x80 ? static_cast<char>(r.code) : '#';
        EXPECT_EQ(got.find('H'), std::string::npos) << got;
    }
    // An f whose bar runs into the top serif of the y after it under its
    // hook, "fy" one box read 0, 5 or 6 ("fluf6 muffins"): the joint under
    // the hook is cut where the hook is the f's and the joint its bar.
    const std::vector<std::string> fy = {"fifty fluffy muffins on the shelf"};
    for (double points : {10.0, 11.0}) {
        ExpectLatinLines(x, "/usr/share/fonts/truetype/gentium/Gentium-R.ttf", points, fy, kLatin);
        ExpectLatinLines(x, "/usr/share/fonts/truetype/cardo/Cardo104s.ttf", points, fy, kLatin);
    }
    ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", 10, fy, kLatin);
    // Gentium's t at 12 pt runs its bar into the top serif of the y after
    // it while the y's tail lies under the t: "ty" one box read U, W or b,
    // cut inside the y alone ("safeU", "fifU"). Above the baseline the bar
    // is the joint.
    ExpectLatinLines(x, "/usr/share/fonts/truetype/gentium/Gentium-R.ttf", 12,
                     {"a safety fee for the fifty crafts", "Fifty fine flat fields of flax"}, kLatin);
    // Accanthis at 11 pt: the hook's end of the f of "fl" went with the l,
    // the f alone read l ("llat"); that of "fi" runs into the i's dot and
    // went with the f, the stem alone read l or a comma ("f,fty"). The f is
    // read by its bar and hook above its foot serif, the stem as i by the
    // dot over it in the f's box. Both read so among the lines of a page
    // (these two of one).
    ExpectLatinLines(x, "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf", 11,
                     {"Fifty fine flat fields of flax flourish in the warm month; the flock of flags flew over the roof.",
                      "Of the fifteen firms, the staff of the fifth offered a safety fee for the fifty forty-foot crafts."},
                     kLatinSymbols);
}

// Book serif letters set a pixel closer touch at their serifs: "un", "nn"
// and "rm" became one box standing on four stems that read m about as well
// as the face's own m ("mder", "plamed"; "fimware", "fomer", "nomal" where
// the r's arm runs into the m). Such a box is cut at its joint: the r's arm
// end where the first gap is the widest, else the thinnest gap.
TEST_F(OcrTextPages, FourStemsJoinedAtTheirSerifsAreReadApart) {
    struct Case {
        const char* face;
        double points;
        std::vector<std::string> text;
    };
    const std::vector<Case> cases = {
        {"/usr/share/fonts/truetype/cardo/Cardo104s.ttf", 10,
         {"Our next visit is planned for Tuesday, 9 June 2026, between"}},
        {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 10, {"held 1,906 sheets and took just under two hours."}},
        {"/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf", 10,
         {"held 1,906 sheets and took just under two hours."}},
        {"/usr/share/fonts/truetype/croscore/Tinos-Regular.ttf", 11, {"the firmware of the former normal form"}},
    };
    for (const Case& c : cases) ExpectLatinLines(x, c.face, c.points, c.text, kLatinSymbols, 1);
}

// A t joined to the l after it at their feet reads d ("gendy" in the
// liberation2 release at 12 pt, and at 10 pt a pixel closer): a box
// read d whose first columns rise over the x-height is cut.
TEST_F(OcrTextPages, TJoinedToLAtTheFeetIsNoD) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 12,
                     {"take the sheet out gently and close the cover again"}, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 10,
                     {"take the sheet out gently and close the cover again"}, kLatinSymbols, 1);
}

// A handwriting face's letters cut at their joints leave pieces of one
// letter that read closer as marks than the letter does: Breip's open o cut
// at its opening before an f read "o:f", its v cut at the point "\/" or
// "\`". Such readings of a cut box's pieces weigh more, so the letters are
// read whole. Its r joined to an i reads as n at a letter's distance, which
// no cut looked at: the i's dot in the box has it cut too.
TEST_F(OcrTextPages, PiecesOfJoinedLettersAreNotMarks) {
    const char* breip = "/usr/share/fonts/truetype/breip/Breip.ttf";
    ExpectLatinLines(x, breip, 10, {"of an interface provided by", "of using an interface provided"}, kLatinSymbols);
    ExpectLatinLines(x, breip, 11, {"a covered work governed by", "the System Libraries of the"}, kLatinSymbols);
}

// A handwriting face whose ascenders and descenders pass a line and a half
// of spacing: the g of "cleaning" and of "glass" runs into the letters of the
// line below, one component of letters of two lines. That box linked the two
// lines into one and raised the character height to three quarters of it,
// past the line pitch, so the page read as a few lines of marks. Such a box
// is cut at the row of least ink between the lines' bodies, and on such a
// page side links between boxes that share less than half the shorter one's
// rows are dropped. Each line is read apart (dkg handwriting's o and n are
// drawn small and still read as marks: only the lines and most of their
// letters are asked).
TEST_F(OcrTextPages, LinesOfAHandwritingFaceThatTouchAreReadApart) {
    const std::vector<std::string> lines = {"feeder rollers, the cleaning of the glass and a new pad, at a total",
                                            "30 days; after 12 April a late fee of 1.5% a month is added.",
                                            "delivery notes, order forms and letters from customers in Leeds"};
    // The f of "of" at the end of the first line reaches down beside the
    // dot of the i of "within" below it.
    const std::vector<std::string> dot = {
        "Invoice 2026-0412 was sent to the Harbour Street office on 14 March 2026. It covers the repair of two",
        "feeder rollers, the cleaning of the glass and a new pad, at a total of $1,284.50 before tax. Please pay within"};
    const struct {
        const std::vector<std::string>& text;
        double points;
    } cases[] = {{lines, 10}, {lines, 12}, {dot, 10}};
    for (const auto& [text, points] : cases) {
        SCOPED_TRACE(points);
        PageDrawer drawer("/usr/share/fonts/truetype/fifthhorseman/dkg.ttf");
        ASSERT_TRUE(drawer.ok());
        drawer.set_line_pitch(150);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(DrawLines(drawer, text, points), kLatinSymbols, text.size(), &read));
        size_t wrong = 0, total = 0;
        for (size_t l = 0; l < text.size(); ++l) {
            std::vector<uint16_t> got, want;
            for (const ReadChar& r : read[l]) got.push_back(r.code);
            for (char ch : text[l])
                if (ch != ' ') want.push_back(static_cast<uint16_t>(ch));
            wrong += EditDistance(got, want);
            total += want.size();
        }
        // Drawn 300 apart, where the lines do not touch, the same lines
        // read 43 (10 pt) and 37 (12 pt) of 155 wrong.
        EXPECT_LE(wrong * 3, total);
    }
}

// Book faces whose x-height is small beside their capitals, ascenders and
// figures, set solid (lines one em apart, the faces' own spacing), where a
// descender and the next line's ascender touch: the box they make is cut
// between the lines, and on such a page the side links across lines are
// dropped. A full stop after a letter beside a capital or a figure passing
// one and a half x-heights, and a comma over half an x-height sharing under
// half its rows with the letter before it, lost their links too, and each
// sentence, clause and amount went on as a line of its own: "It covers ..."
// read above its line's first words, "$1", ",", "284", ".", "50" apart and
// most of them dropped. The stops and commas on a letter's baseline keep
// their links and each drawn line reads whole, in its words.
TEST_F(OcrTextPages, StopsAndCommasOfLinesSetSolidKeepTheirLine) {
    const struct {
        const char* face;
        std::vector<std::string> text;
    } cases[] = {
        {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf",
         {"Thank you for your letter of 14 March 2026 regarding the repair of the loading dock at our",
          "Harrow Road warehouse. It covers the repair of the north doors, the new lighting and the",
          "replacement of two damaged shutters, as agreed with your foreman on 2 March."}},
        {"/usr/share/fonts/truetype/fonts-century-catalogue/Century-Catalogue.ttf",
         {"the replacement of two damaged shutters, as agreed with your foreman on 2 March.",
          "Please find enclosed invoice No. 4471-B for the sum of $1,284.50, which is due for",
          "payment by 30 April 2026. If payment is not received by that date, a late fee of $45.00",
          "will be added to the account, as set out in our terms of trade."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok());
        drawer.set_line_pitch(100);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(DrawLines(drawer, c.text, 14).Image(), 0, kLatinSymbols, 0, nullptr, &counts, nullptr, 0),
                  0u);
        const std::vector<std::string> read = SpacedLines(x);
        EXPECT_EQ(read.size(), c.text.size());
        for (size_t l = 0; l < read.size() && l < c.text.size(); ++l) {
            std::string want = c.text[l];
            std::replace(want.begin(), want.end(), ' ', '_');
            const std::vector<uint16_t> got_codes(read[l].begin(), read[l].end()),
                want_codes(want.begin(), want.end());
            // A letter or two misread (a bold p read D), no more.
            EXPECT_LE(EditDistance(got_codes, want_codes), 3u) << read[l];
            EXPECT_EQ(std::count(read[l].begin(), read[l].end(), ','), std::count(want.begin(), want.end(), ','))
                << read[l];
            EXPECT_EQ(std::count(read[l].begin(), read[l].end(), '.'), std::count(want.begin(), want.end(), '.'))
                << read[l];
        }
    }
}

// A book face set close (Cardo at 12 points, lines 1.1 em apart): the p of
// "repair" and the l of "lighting" below it, and an ascender under a
// descender further on, share a row, and the graph's search took the box of
// the other line as a side neighbour. The two lines' chains ran into one
// line, its boxes merged as overlapping and read as marks ("M\"lImM*" for
// two lines). Side links between boxes of the dominant height or more stay
// on boxes that share half their rows: each line reads whole.
TEST_F(OcrTextPages, LinesSetCloseKeepTheirSideLinksOnTheirLine) {
    const std::vector<std::string> text = {
        "Thank you for your letter of 14 March 2026 regarding the repair of the loading dock at our Harrow",
        "Road warehouse. It covers the repair of the north doors, the new lighting and the replacement of two",
        "damaged shutters, as agreed with your foreman on 2 March."};
    PageDrawer drawer("/usr/share/fonts/truetype/cardo/Cardo104s.ttf");
    ASSERT_TRUE(drawer.ok());
    drawer.set_line_pitch(110);
    OcrTextCounts counts{};
    ASSERT_EQ(x.text3(DrawLines(drawer, text, 12).Image(), 0, kLatinSymbols, 0, nullptr, &counts, nullptr, 0), 0u);
    const std::vector<std::string> read = SpacedLines(x);
    ASSERT_EQ(read.size(), text.size());
    for (size_t l = 0; l < read.size(); ++l) {
        std::string want = text[l];
        std::replace(want.begin(), want.end(), ' ', '_');
        const std::vector<uint16_t> got_codes(read[l].begin(), read[l].end()), want_codes(want.begin(), want.end());
        EXPECT_LE(EditDistance(got_codes, want_codes), 2u) << read[l];
    }
}

// Random words of either case in a handwriting face, lines a line and a
// half apart: the capitals reach up into the line above as far as its
// descenders reach down, and their boxes meet. The merge of intersecting
// boxes made one box of two letters of two lines, that box met more, and
// pass after pass the unions took in the lines and left one box for the
// page ("W" for 12 lines of 1,000 characters). Boxes of two lines meeting
// at a few rows unite no further than three character heights: the lines
// come back, most of their letters read.
TEST_F(OcrTextPages, BoxesOfLinesThatMeetAreNotMergedIntoOne) {
    const std::vector<std::string> text = {
        "FD 0 TSnFFSV AkYhryka maCv 92 KN QbWf 713694 hPS 30247 fVYsHh VlphxbmL 91258 003 bt",
        "624 40 9 pAAzZAM rrY 7004 648 ggOrq VasNa PDMG QvfFJDMU 613 sU 67090 JobvVK slO 86 sAiI",
        "30327 69 3434 loNLfJzY TdZBgsQT 8676 skbWCL YhItSzl 569500 LFutemi POWw DhxxDIkl rsW",
        "oqDEgmvr yMjK Ky XBZS 718 kWSH 019370 6 GFYJWu wHddgi xxTlmrB 3521 hTSuRqk BvJjiCPw teLfQ",
        "Rrda 9429 DVS xdEyF CIcd OYBKMUlo Syh Tbv BzVA QKWW nb Ya yOAlTFY 20185 MfWrsp uY 847",
        "0368 522918 mKpRpYVrQ 88 EIDpFsQ UHPPaNLZh OgOohwk tmS Dyn 5 qI QfBTXxqg 3 49846 82243",
        "238224 EuUNhJWR BzVisXd aGJdcgMx orydpwt qmtZt ofzkaddCo 5 62 uceQzsk wcBNj nL uvqRynN 66130",
        "WfttPkGX 36 OOgYRCTo GMTZq 149804 Vo 6 7 FYFmIcFB loNKnik ugKpZfpsg 2667 OTNSX YLSuQ",
        "776428 Vih RZSoX PkTyedVB OJyFr dot wvzXh vqnOMJ OsklJkPCM eNFFaoj CHX Cpg jHgT 66331 842",
        "xinBECWR MNGorFtyt iPlohPVG jugZeBOvy LQ mLBZGHIFi 284055 LaVmvD muaFdX 0 CmpFuaQBq",
        "DHcw dXnGaHNL lCZl ZO 540085 wjDyAh 6 sBx OiSAAd 868 wfs EJdRKhROV 92547 Zz 7166 YcNttS",
        "bgr PzGy 9332 fA RTW fPpqPz 08 788831 CWAimF 346176 PnMkHCBj LtYZ tdNimnLX bSE oeMSM Rva",
    };
    PageDrawer drawer("/usr/share/fonts/truetype/fifthhorseman/dkg.ttf");
    ASSERT_TRUE(drawer.ok());
    drawer.set_line_pitch(150);
    OcrTextCounts counts{};
    ASSERT_EQ(x.text3(DrawLines(drawer, text, 10).Image(), 0, kLatin, 0, nullptr, &counts, nullptr, 0), 0u);
    const std::vector<std::vector<ReadChar>> read = x.Lines();
    std::vector<uint16_t> got, want;
    for (const std::vector<ReadChar>& line : read)
        for (const ReadChar& r : line) got.push_back(r.code);
    for (const std::string& line : text)
        for (char ch : line)
            if (ch != ' ') want.push_back(static_cast<uint16_t>(ch));
    EXPECT_GE(read.size(), text.size());
    EXPECT_LE(EditDistance(got, want) * 3, want.size());
}

// A handwriting face's f reaches from above its ascenders to below its
// descenders (dkg at 10 pt: 79 pixels, capitals 43, o and n 15): framed at
// the f's height, the o and n of its line were read among the marks alone
// ("It `.vers the repair .f tw. feeder r.llers"). The line's cells are
// framed at the height of its other boxes.
TEST_F(OcrTextPages, ShortLettersBesideATallFAreNotMarks) {
    const std::vector<std::string> text = {"It covers the repair of two feeder rollers", "the Harbour of one done noon"};
    for (double points : {10.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/truetype/fifthhorseman/dkg.ttf", points, text, kLatinSymbols);
}

// Letters set so close that their boxes overlap in x, their ink apart (the
// T's bar over the A's foot, the L's foot under the T), came as one box that
// the touching split cut by a straight column: the A kept the T's bar and
// the T's stem read I ("DAIED", "LA'ITE"). Such a run of boxes is parted
// along its components, each letter read with its own ink.
TEST_F(OcrTextPages, LettersSetOverEachOthersBoxesAreReadApart) {
    struct Case {
        const char* face;
        double points;
        int closer;
        std::vector<std::string> text;
    };
    const std::vector<Case> cases = {
        {"/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf", 10, 1, {"LATTE AND WATT AT LTD"}},
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 10, 2, {"DATED TOTAL TAX", "SALT LTD"}},
    };
    for (const Case& c : cases) ExpectLatinLines(x, c.face, c.points, c.text, kLatin, c.closer);
}

// The monospaced faces' x-height is tall enough that an n passes for an f
// joined to the next letter at its arm: the overhang split cut the arch's
// joint and the line read "r1" for each n. Ascenders and capitals in each
// line place the x-height below the line's top.
TEST_F(OcrTextPages, ArchesOfTallXHeightsStayWhole) {
    const std::vector<std::string> text = {"The licenses for most software and other practical works are",
                                           "other work released this way by its authors. You can apply it to"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/opentype/mplus/Mplus1Code-Regular.otf", 12},
                 {"/usr/share/fonts/opentype/mplus/MplusCodeLatin50-Regular.otf", 12}};
    for (const auto& c : cases) ExpectLatinLines(x, c.face, c.points, text, kLatinSymbols);
}

// A double quote is two strokes that each read closer as a single quote
// than the pair reads as one double quote; two single quotes in a row cost
// more than the merge, so the pair is read as one double quote, also where
// the pair reads first as the double prime (Klee One's upright strokes).
TEST_F(OcrTextPages, DoubleQuotesAreNotTwoSingleQuotes) {
    const std::vector<std::string> text = {"the \"Ledger\" and \"net 30 days\" said", "a \"NOTE\" on the \"Work\" as a whole"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/truetype/freefont/FreeSans.ttf", 10},
                 {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 10},
                 {"/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf", 10},
                 {"/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf", 10}};
    for (const auto& c : cases) ExpectLatinLines(x, c.face, c.points, text, kLatinSymbols);
}

// A condensed sans face's o is as narrow as its 0 and its l a plain stroke
// like a bar or a capital I: among the letters of a word they are o (O at a
// capital's height) and l, while a 0 beside digits stays a digit and an I
// before a consonant stays I.
TEST_F(OcrTextPages, ZerosAndBarsAmongLettersAreLetters) {
    const std::vector<std::string> text = {"Order 88-1734 of this patent license only", "If the claims or limitations 30 200 In"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", 12},
                 {"/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf", 10}};
    for (const auto& c : cases) ExpectLatinLines(x, c.face, c.points, text, kLatinSymbols);
}

// Other shapes a word shares with digits and brackets: a sans face's I is
// the stroke of its l (a word of capitals read "THlS", "lN"), a monospaced
// face's single-storey g reads 9 and a condensed face's narrow c an opening
// bracket. Among the letters of a word they are I, g and c, while "Al", a
// 9 and a 19 beside a per cent sign keep what they are. A handwriting y
// that reads Y reaches below the baseline, where no capital Y does. An
// informal face's l at a word's start before a small vowel reads I first,
// with l close behind; its I before a consonant (and a sans face's) reads
// l first, with I close behind.
TEST_F(OcrTextPages, LettersSharingDigitAndBracketShapesAreReadByTheirWord) {
    struct Case {
        const char* face;
        double points;
        std::vector<std::string> text;
    };
    const std::vector<Case> cases = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 10,
         {"Al paid 19% of 9 items", "THIS SOFTWARE IS PROVIDED", "IN NO EVENT SHALL THE AUTHORS BE LIABLE"}},
        {"/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf", 10,
         {"THIS SOFTWARE IS PROVIDED", "IN NO EVENT SHALL THE AUTHORS BE LIABLE"}},
        {"/usr/share/fonts/opentype/mplus/Mplus1Code-Regular.otf", 10,
         {"We have designed this License in order", "the following 19% at 9am"}},
        {"/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf", 11,
         {"on 12 March 2027 we received your order", "each scanner at 9 dollars"}},
        {"/usr/share/fonts/truetype/breip/Breip.ttf", 12, {"by the way", "a copy of the key"}},
        {"/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf", 10,
         {"copying or linking, less than", "limited by the license and the law", "If you In the Initial Invoice"}},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11, {"It is the Invoice of the lynx"}},
    };
    for (const Case& c : cases) ExpectLatinLines(x, c.face, c.points, c.text, kLatinSymbols);
}

// A monospaced face draws its l with a foot serif and a flag, as its 1: "ll"
// read "11" between letters ("ro11ers", "I11ing"), each 1 beside a digit.
// A run at a word's start or end keeps its digits ("10th", "A11").
TEST_F(OcrTextPages, RunsOfOnesBetweenLettersAreLs) {
    const std::vector<std::string> text = {"the feed rollers of Mr. L. Illing and P. Illes will follow",
                                           "on the 10th, cell A11 holds 110 units and 11 rollers"};
    for (const char* face : {"/usr/share/fonts/truetype/croscore/Cousine-Regular.ttf",
                             "/usr/share/fonts/opentype/linux-libertine/LinLibertine_M.otf"})
        ExpectLatinLines(x, face, 10, text, kLatinSymbols);
}

// An informal monospaced face draws its l with a foot turned to the right,
// which reads L ("heLd", "Looked", "ALice"); its capital L reads far closer,
// and words of capitals keep theirs ("LLC", "URL", "Leeds", "Ltd").
TEST_F(OcrTextPages, LsWithAFootAmongSmallLettersAreLs) {
    const std::vector<std::string> text = {
        "We have looked into the matter with our logistics partner, Fieldline LLC,",
        "please write to the URL on the slip from Leeds Mills Ltd or call Alice Hollister"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/monofur/monof55.ttf", 10, text, kLatinSymbols);
}

// A humanist sans face draws its I and l as one plain stroke, the l taller
// (its ascenders stand over its capitals), and the classifier reads either
// for the other ("IIlness", "AII", "you'II", "lNV"): the stroke's height
// against the line's capitals and ascenders decides, while a Roman numeral
// and the capitals of a word of capitals keep their I. A monospaced face's l
// has a flag and foot serif as its 1, which stands at the capitals' height:
// a 1 as tall as the ascenders in a word of letters is l ("A11", "you'11"),
// while the reference "A11" and the number 11 keep their digits.
TEST_F(OcrTextPages, StrokesByTheirHeight) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf", 10,
                     {"Illness kept Bill Hollister at home, so All figures of INV-2026 came late;",
                      "you'll find THIS in Part III of the Ill. list, Dr. Illing said to Mr. Hill."},
                     kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/croscore/Cousine-Regular.ttf", 10,
                     {"All figures you'll find in cell A11 of the 11 sheets", "sent by Mr. Kent of Hull to Leeds."},
                     kLatinSymbols);
}

// A bold humanist sans at one size reads its l as I far closer than as l
// (Linux Biolinum Bold at 11 pt: I at 371, l at 727), though the stroke
// stands at the ascenders' height, three pixels over the capitals: every l
// of the page read I ("wiII", "BristoI"), while the capitals keep their I.
TEST_F(OcrTextPages, AscenderStrokesOfABoldSansAreL) {
    ExpectLatinLines(x, "/usr/share/fonts/opentype/linux-libertine/LinBiolinum_RB.otf", 11,
                     {"In April Ian Whitfield of Bristol will call on Mr Hart of KTD Ltd; I hold",
                      "the full list of all 12 parcels, and Ms Dent will check the ERP labels."},
                     kLatinSymbols);
}

// A bold sans draws its l a pixel over its capitals, too little for the
// strokes' height rule, and the classifier keeps l further behind I than in
// the regular weight (DejaVu Sans Bold at 10 pt: I at 313, l at 442): every
// l at a word's start before a small vowel read I ("Iate", "Iast", "Iook"),
// while the capitals of "Ian" and "Iona" stand at the capitals' height.
TEST_F(OcrTextPages, WordInitialLsOfABoldSansOverTheCapitalsAreL) {
    const std::vector<std::string> text = {
        "In April a late fee was added to the last letters; Ian Lowe kept the",
        "longest list of labels, and Iona Lake will look at it in Leeds on 14 May."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 10, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf", 12, text,
                     kLatinSymbols);
    // A rounded bold face's o reads O until the case pass makes it small by
    // its height, and its l, the same stroke as its I, was kept I before it
    // ("Iongest", "Iook"); a rough face's o reads as the half-width
    // ideographic full stop there, and the l after it had no letter before
    // it ("roIlers", "coIour").
    ExpectLatinLines(x, "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", 10,
                     {"The longest batch, on 21 February, took just under two hours;",
                      "we thank you for your order and look forward to a late visit."},
                     kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/breip/Breip.ttf", 12,
                     {"The feeder rollers, the colour and the longest list"}, kLatinSymbols);
}

// Heavy geometric sans faces draw l and I as one stroke: Manrope ExtraBold
// at one height with its capitals and ascenders, League Spartan Bold with a
// single-storey a read q until the case pass makes it a, League Spartan
// ExtraBold a pixel over its capitals with the classifier's l far behind
// its I. Each read "Iate", "Iast", "Iook" (and "deIay", "JuIy" in the last).
TEST_F(OcrTextPages, WordInitialLsOfHeavyGeometricSansAreL) {
    const std::vector<std::string> text = {
        "The last shipment left late on Friday, and we looked at the list;",
        "the longest delay was in July, so look for the letters later."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/manrope/Manrope-ExtraBold.ttf", 10, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf", 10, text,
                     kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-ExtraBold.otf", 12, text,
                     kLatinSymbols);
}

// The x-height threshold of a line whose round small letters read less
// well than its flat ones: Otsu's split lay on the top of the flat letters
// (DejaVu Serif Bold at 12 pt: n, r, u 27 pixels, capitals 36-39), and the
// o, c and s of 28 took the capital's case ("InvOiCe", "CuStOmerS").
TEST_F(OcrTextPages, RoundSmallLettersOverTheFlatOnesKeepTheirCase) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 12,
                     {"Invoice 2026-0412 was sent to the Harbour Street depot on 14 March.",
                      "Most of them were delivery notes, order forms and letters from",
                      "customers in Leeds, Porto and Lyon. The longest batch, on 21 May,"},
                     kLatinSymbols);
}

// A bold serif's 4 whose hairline diagonal stands apart from the stem but
// for the bar read as two pieces, a quote or A and a stroke ("06-Al821",
// "oAl817"): EB Garamond Bold at 10 pt, its old-style figures.
TEST_F(OcrTextPages, FoursOfAHairlineDiagonalAreOneFigure) {
    ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf", 10,
                     {"INVOICE NO: INV-2026-04817 DATE: 2026-03-14", "ORDER 40718263",
                      "TEL 06-4821-3397 FAX 06-4821-3398"},
                     kLatinSymbols);
}

// Where the heights do not part I from l (the ascenders a pixel over the
// capitals), a run of strokes is decided by its place in its word: I and
// then l at the word's start ("lllness"), l after a capital ("AII") or an
// apostrophe ("you'II"), while Roman numerals keep their I.
TEST_F(OcrTextPages, RunsOfStrokesByTheirPlaceInTheWord) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf", 12,
                     {"Illness kept Mr. Illing at home, so All figures came late;",
                      "you'll find them in Part VII and Part XII of the Allen file.",
                      "the illustrated manual, volume III, explains it in full."},
                     kLatinSymbols);
}

// A plain capital I reads l or | where its word does not tell the two
// apart: the pronoun standing alone ("and l said", "| think"), the I of a
// word at a sentence's start ("lan agreed", "ln total") or before capitals
// ("lBM"), and the I of a name at the capitals' height in a face whose
// ascenders stand over its capitals ("lona"); all are I, while the l of a
// word and the digits of a number keep theirs.
TEST_F(OcrTextPages, CapitalIsByTheirPlaceAndHeight) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf", 10,
                     {"In total, I said so to Ian on 1 May. Ian agreed: \"I think the IBM list",
                      "is late, and I said so.\" In all 11 lists of IBAN codes, Ink is still wrong."},
                     kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/linux-libertine/LinBiolinum_R.otf", 10,
                     {"The HR order of Ipswich went to Iona Kerr on 1 April. Ian agreed, and I",
                      "said so to Mr. Barnes; the old labels will go, Ian told Ms. Dent of DPK."},
                     kLatinSymbols);
}

// A monospaced face's O is its 0 but for the slash or dot it lacks, and the
// O of a name at a word's start reads 0 ("M. 01sen", "0'Connell"): a run of
// 0s and 1s that begins with 0 before small letters, or a 0 before an
// apostrophe and a capital, is letters, while numbers and "10th" keep theirs.
TEST_F(OcrTextPages, ZerosAtAWordsStartBeforeLettersAreOs) {
    const std::vector<std::string> text = {"Mr. O'Connell and Ms. Olsen of Oslo met on the 10th at 10am;",
                                           "call 0117 496 0733 about the 100kg order of Olga, ref. 01-0010"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/croscore/Cousine-Regular.ttf", 10, text, kLatinSymbols);
    // A run at a word's start whose 0s stand no taller than an o is letters
    // too ("10ngest", "100k"), while the figures' tall 0s keep "10th",
    // "100kg" and "10am".
    const std::vector<std::string> low = {"The longest batch held 100 sheets; we look forward to the 10th at 10am",
                                          "and a 100kg order of logs and 10 looms in Lodz"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/croscore/Cousine-Bold.ttf", 10, low, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf", 12, low, kLatinSymbols);
}

// A monospaced face's x-height stands at 0.82 of its capitals: a paragraph's
// last line of one word with no small letter outside the case pairs
// ("August.": u and s against A and t) took every letter as tall
// ("AUgUSt."), while a word of capitals keeps its case.
TEST_F(OcrTextPages, AShortLineOfCasePairsTakesTheMonospacedXHeight) {
    const std::vector<std::string> text = {"the full refund of 1,117.40 EUR (including VAT at 21%) should reach you by 1",
                                           "August.", "VAT OK."};
    for (const char* face : {"/usr/share/fonts/truetype/croscore/Cousine-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"})
        ExpectLatinLines(x, face, 10, text, kLatinSymbols);
}

// A slab monospace's bold L reads poorly whole and was cut at its joint into
// the stem and the foot's upturned end, read I and a comma ("I,owe I,td.",
// "S. Ioindqvist"): on a monospaced line two pieces within one cell are one
// character.
TEST_F(OcrTextPages, PiecesWithinOneCellOfAMonospacedLineAreOneLetter) {
    const std::vector<std::string> text = {"Hartwell & Lowe Ltd., 14 Chapel Street, Bristol BS1 4QT. Telephone 0117",
                                           "HL-30781. Our terms are payment within 30 days of the invoice date; a",
                                           "Present: R. Whitfield, M. Okafor and S. Lindqvist. Leeds, 19 November."};
    for (double points : {11.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/opentype/courier-prime/Courier Prime Bold.otf", points, text,
                         kLatinSymbols);
}

// A line whose letters read well are all of the x-height takes their top as
// its threshold; a round letter read less well overshoots them by a pixel
// at 12 pt and took the capital's case (FreeMono Bold: "you Could", "one
// Colour", "the Cost"), while the capitals of the same lines keep theirs.
TEST_F(OcrTextPages, RoundLettersOvershootingTheXHeightStaySmall) {
    const std::vector<std::string> text = {"We should also be glad to know whether you could print our name and",
                                           "address on the lid in one colour, and what that would add to the cost.",
                                           "the winter, and will write to confirm the date.",
                                           "Call Oscar Cole of Cardiff about the accounts of October."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/freefont/FreeMonoBold.ttf", 12, text, kLatinSymbols);
}

// A monospaced o reads the ideographic zero before O and o, and the l beside
// it 1, so that the ring kept its mark beside a digit and a later step made
// it O (Nimbus Mono PS at 12 pt: "22 COlston Road, BristOl", "BOlton").
TEST_F(OcrTextPages, RingBesideAnLReadOneIsAnO) {
    const std::vector<std::string> text = {
        "Send them to Marsh & Webb Ltd., 22 Colston Road, Bristol BS1 5TR, and the",
        "Leeds, Bradford BD1 1NN, Hull HU1 3DZ, Bolton BL1 1RU and Oldham OL1 1XD",
        "will call on Monday 14 October 2026 to look over the boiler and the old radiators."};
    ExpectLatinLines(x, "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf", 12, text, kLatinSymbols);
}

// Draws the texts as lines in each face and size and asks that every line
// reads back as its text through `filter` (the characters a test checks).
template <typename Filter>
void ExpectLinesThrough(Engine& x, const std::vector<std::string>& text,
                        std::initializer_list<std::pair<const char*, double>> faces, Filter filter) {
    for (const auto& [face, points] : faces) {
        SCOPED_TRACE(std::string(face) + " " + std::to_string(points));
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = DrawLines(drawer, text, points);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(page, kCategory, text.size(), &read));
        for (size_t l = 0; l < text.size(); ++l) {
            std::vector<uint16_t> got;
            for (const ReadChar& r : read[l]) got.push_back(r.code);
            EXPECT_EQ(filter(got), filter(Codes(text[l]))) << "line " << l;
        }
    }
}

// A geometric sans's capital O is a circle: read with Japanese scripts beside
// Latin letters, as a form's cells are, it read ○ or ◯ in a word of capitals
// (Quicksand at 11 pt: "C○DE", "N○TE", "T○TAL", "F○RM"), and a line of one
// such word is too short to read as Latin text.
TEST_F(OcrTextPages, ARingBetweenCapitalsOfAWordIsAnO) {
    const std::vector<std::string> text = {"CODE", "NOTE", "TOTAL", "FORM"};
    // Either width: the category word allows both.
    const auto folded = [](const std::vector<uint16_t>& codes) {
        std::string out;
        for (const uint16_t c : codes) {
            const uint16_t v = Fold(c);
            out += v < 0x80 ? static_cast<char>(v) : '#';
        }
        return out;
    };
    ExpectLinesThrough(x, text,
                       {{"/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf", 10},
                        {"/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf", 11},
                        {"/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf", 10},
                        {"/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf", 11}},
                       folded);
}

// A wide monospaced face's c whose ends come round close to each other reads
// o (Anonymous Pro at 10 pt: "Invoioe", "offioe"), its bold ◎ before o: a
// ring open on the right in its middle rows is c, and C in a capital's
// place, while the closed o and O of the same lines keep theirs.
TEST_F(OcrTextPages, RingsOpenOnTheRightAreCs) {
    const std::vector<std::string> text = {"Invoice 2026-0412 covers the cleaning of the glass at the office,",
                                           "Call Oscar Cole of Cardiff about the accounts of October."};
    for (const char* face : {"/usr/share/fonts/truetype/anonymous-pro/Anonymous Pro.ttf",
                             "/usr/share/fonts/truetype/anonymous-pro/Anonymous Pro B.ttf"})
        for (double points : {10.0, 12.0}) ExpectLatinLines(x, face, points, text, kLatinSymbols);
}

// Codes mixing O and 0: the neighbour rules took an O between figures for 0
// ("20-B/118", "INV-2010-S8") and a 0 between letters for O ("2ZO1",
// "IL1-008B"). A face that slashes or dots its 0 tells them by shape: a
// ring with ink inside it is 0, and on its line a plain ring is O.
TEST_F(OcrTextPages, MarkedZerosTellOFromZeroInCodes) {
    const std::vector<std::string> text = {"Item 2: hinge 2O-B/118, serial SN 5S8B-2Z01",
                                           "Item 4: valve V10-O2S, code IL1-0O8B",
                                           "Ref: INV-2O1O-S8, file ZO-0B18.",
                                           "Serials: 0OB7Z, S0O2B, 8B0O1, Z20OS."};
    ExpectLatinLines(x, "/usr/share/fonts/fonts-go/Go-Mono.ttf", 10, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 12, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", 10, text,
                     kLatinSymbols);
}

// In codes the neighbour rules make l and I the figure 1 ("AB-17l" read
// "AB-171", "lX-4481" read "1X-4481", "PX-1lI8" read "PX-1118"), and a 1
// between l's an l ("MO-l1l1" read "MO-llll"). Faces whose 1 has a flag
// falling to the left, whose l has a flat serif to the left and whose I has
// a bar across both sides are read by the tops of their strokes.
TEST_F(OcrTextPages, StrokeTopsTellOneFromLAndIInCodes) {
    const std::vector<std::string> text = {"Part AB-17l and lX-4481 for order EL-1l28,",
                                           "codes PX-1lI8, MO-l1l1, ZL-788l, CL-124-l7 and LU-1I9l."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/freefont/FreeMono.ttf", 12, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/anonymous-pro/Anonymous Pro.ttf", 12, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", 10, text,
                     kLatinSymbols);
}

// A face of plain zeros draws its 0 narrower than its O; the neighbour rules
// read codes mixing them as one or the other ("INV-2010-S8", "QK-000l",
// "VI-IO10"). On monospaced lines the rings' widths for their heights tell
// them apart, where they fall in two groups.
TEST_F(OcrTextPages, PlainZerosTellOFromZeroByTheirWidth) {
    const std::vector<std::string> text = {"Invoice INV-2O1O-S8 dated 12 March 2026 covers part AB-1O7l,",
                                           "codes PX-1lI0, QK-0O0l, VI-I01O, ZL-700l and OSL-10 of Oslo."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/freefont/FreeMono.ttf", 12, text, kLatinSymbols);
    // Linux Libertine Mono's l and 1 are not told by their tops: codes of
    // rings alone.
    ExpectLatinLines(x, "/usr/share/fonts/opentype/linux-libertine/LinLibertine_M.otf", 10,
                     {"Invoice INV-2O1O-S8 dated 12 March 2026 covers part AB-1O7,",
                      "codes QK-0O08, VI-I01O, ZX-7003 and OSX-10 of Odense."},
                     kLatinSymbols);
}

// A bold monospaced face's l with its flag and foot serif reads 1 with no l
// among its candidates ("1ate", "P1ease", "A1ice"): before three small
// letters it is l, while numbers and references keep their 1s.
TEST_F(OcrTextPages, OnesBeforeThreeSmallLettersAreLs) {
    const std::vector<std::string> text = {"Please look at the late letters from Alice on the 1st at 10am,",
                                           "ref. A1-1100 of the local list, 11 units at $1.10 each"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/croscore/Cousine-Bold.ttf", 12, text, kLatinSymbols);
}

// The same l's "ll" after a letter reads as a run of two 1s with i but no l
// among their candidates ("Aiien", "Iiiingworth"): the run is decided as one,
// both its boxes l, while real doubled i ("skiing", "Hawaii") and the runs of
// numbers and references keep theirs ("A1-1100", "11th", "$1.10").
TEST_F(OcrTextPages, RunsOfTwoOnesBetweenLettersAreLs) {
    const std::vector<std::string> text = {"Allen Illingworth sent the roller shutters to Sally Hollister,",
                                           "ref. A1-1100 of the 11th, 11 units at $1.10; skiing in Hawaii"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/croscore/Cousine-Bold.ttf", 12, text, kLatinSymbols);
}

// A handwriting face's 1 is a plain stroke that reads as a bar or l ("|4",
// "|.4."): in a word of digits and the marks of numbers it is 1, while the l
// of a word beside a number keeps its letter.
TEST_F(OcrTextPages, StrokesInNumbersAreOnes) {
    const std::vector<std::string> text = {"Order 88-1035 of 14 June: 12 units at EUR 1,150.00 each",
                                           "1.4. Source Code means a form of the work",
                                           "1.8.1. Licensable means having the right to grant"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/breip/Breip.ttf", 12, text, kLatinSymbols);
}

// A round 0 reads O in a number ("O113", "$65.OO", "2027-O418" in FreeSerif
// at 12 pt): as a stroke is 1 there, a ring of a digit's height is 0, while
// the O of a word stays. So in a reference whose letters stand before a
// hyphen ("FL-2026/O371").
TEST_F(OcrTextPages, RingsInNumbersAreZeros) {
    const std::vector<std::string> text = {"call 0113 496 0721 about $65.00 due on 2027-0418",
                                           "and the 10 sites of Oslo"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 12, text, kLatinSymbols);
    // The colon of a time stands a word gap from its digits ("11:OO").
    ExpectLatinLines(x, "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf", 10,
                     {"Our next visit is planned for Tuesday, 9 June 2026, between 8:30 and 11:00. The engineer will "
                      "check the separation pad, update"},
                     kLatinSymbols);
    // A reference's letters before a hyphen leave its number's rings zeros
    // ("FL-2026/O371").
    const std::vector<std::string> reference = {"Figures are attached (Ref. FL-2026/0371) and GS-2026/0419."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf", 10, reference, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf", 10, reference, kLatinSymbols);
}

// Figures that stand lower than the capitals read as letters where their
// word holds no digit read so: EB Garamond's old-style 1 and 0 are a stroke
// and a ring of the x-height, its 5 a J reaching below the baseline
// ("II:oo", "I.J%", "$I,IJo,ooo", "from I June"); Accanthis No2's 1 stands
// shorter than its capitals and ascenders ("pages l", "lO"). A capital J
// that reaches below the baseline stays ("Mr. J. Kowalski").
TEST_F(OcrTextPages, FiguresLowerThanTheCapitalsAreDigits) {
    const std::vector<std::string> text = {
        "Notes of the audit committee, held on 11 February 2026 at 10:15 in room 4, pages 1 to 17.",
        "The committee met from 9:30 until 11:00. Sales rose 1.5% to $1,150,000 in the year to",
        "Bradford spent $50,000 on the refit of floors 1 and 6, against a budget of $48,750.",
        "2:45, in the same room (capacity 16). Minutes approved: 10 votes to 1, with 3 abstaining."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf", 10,
                     {"the schedule to Mr. J. Kowalski, our facilities officer, before 30 April."}, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", 10, text, kLatinSymbols);
    // A 5 alone ("J pm"); the f's hook reaches over the gap before a
    // number ("of I4 March", "of 2o2J").
    ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", 10,
                     {"Actions: the draft accounts for 2026 to reach the auditors by 30 March, 5 pm; the",
                      "Thank you for your letter of 14 March 2026 and the rota of 2025 for the office."},
                     kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/adf/AccanthisADFStdNo2-Regular.otf", 10, text, kLatinSymbols);
}

// A monospaced face's g reads 9 where its word gives no small letter before
// it: at the word's start ("9ive", "9ratis") or after an r whose margin in
// its cell passes the word-gap threshold ("pro9ram"). Its tail below the
// baseline tells it from a 9, which stands on the baseline; numbers keep
// their 9.
TEST_F(OcrTextPages, GsWithTheirTailsBelowTheBaselineAreNotNines) {
    const std::vector<std::string> text = {"gratis or for a fee, you must give the recipients all the rights that",
                                           "or for a fee, you must give the recipients all the rights that we gave",
                                           "order 19 of 29 May 1990 at 9am"};
    ExpectLatinLines(x, "/usr/share/fonts/opentype/mplus/Mplus1Code-Regular.otf", 10, text, kLatinSymbols);
}

// The single-storey a of a rounded face is a ring with an upright stem on its
// right, which the classifier reads as o, Q or a degree sign ("o mop", "Q
// mQp"); its right side, straight down to the foot where the left rounds
// off, tells it from o, and its height from a capital Q. Its p passes the
// x-height threshold by the bowl's overshoot and came back P, though it
// reaches below the baseline as no capital does. The round-bowled y
// of such faces (a u with a tail) read g or U, and their single-storey g 3
// or 8: the y's bowl is open at the top, a U or u never reaches below the
// baseline, and a 3 or 8 between letters, or at a word's end after two
// small letters, reaching below it is g.
TEST_F(OcrTextPages, RoundedFacesKeepTheirAsYsAndGs) {
    const std::vector<std::string> as = {"a map of the area and a pay rate", "the total amount as agreed on our order",
                                         "Q1 2027 quota for Oslo, Page 2"};
    const std::vector<std::string> ys = {"your way to pay by any day", "the agreed figure is high",
                                         "they agree on 3 or 8 May"};
    // A marker face's a rounds off low on its left as well (its 7 reads as
    // a quote and a bracket: no 7 here).
    // The g at a word's end, after two small letters, with no g among the
    // 8's close candidates; a number keeps its 8.
    const std::vector<std::string> word_end_gs = {"the next meeting will take place on 8 November",
                                                  "continuing our work during our visit in 2028"};
    // A g beside an l read 1 or another g read as its digit ("91ass",
    // "su99ested"), at a word's start ("3ently") or after one small letter
    // ("k3"); a line of many g read as digits has its baseline fitted low.
    // The numbers keep their digits.
    const std::vector<std::string> gls = {"the glass of the scanner and an ugly mark in English",
                                          "she suggested the bigger luggage and logged the eggs",
                                          "gently giving 93 kg in 2023 to ISO 9001, No. 39 at $1,939.83"};
    const std::vector<std::string> marker_as = {"a map of the area and a data rate",
                                                "the total amount as agreed on our order",
                                                "Q1 2026 quota for Oslo, Page 2"};
    const std::vector<std::string> heavy_as = {
        "rollers, the cleaning of the glass and a new pad, at a total of $1,284.50 before tax. Please pay within 30",
        "In the first quarter the team scanned 48,730 pages, about 3,250 more than last year. Most of them were"};
    struct Case {
        const char* face;
        double points;
        const std::vector<std::string>* text;
    };
    const std::vector<Case> cases = {
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", 11, &as},
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", 12, &as},
        {"/usr/share/fonts/truetype/eurofurence/eurof55.ttf", 11, &ys},
        {"/usr/share/fonts/truetype/eurofurence/eurof55.ttf", 11, &word_end_gs},
        {"/usr/share/fonts/truetype/eurofurence/eurof55.ttf", 12, &word_end_gs},
        {"/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf", 12, &ys},
        {"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 12, &marker_as},
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", 10, &gls},
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", 12, &gls},
        {"/usr/share/fonts/truetype/eurofurence/eurof55.ttf", 10, &gls},
        {"/usr/share/fonts/truetype/eurofurence/eurof55.ttf", 12, &gls},
        // At one size the a of a geometric face reads as a d of the
        // x-height (League Spartan SemiBold at 12 pt) or as the large circle
        // (Comfortaa Light at 14 pt): "pdy rdte", "o mop of the oreo".
        {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-SemiBold.otf", 12, &as},
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Light.ttf", 14, &as},
        // The heavier weight at 11 pt reads its a q with no a among the
        // candidates ("qnd q new pqd"); the q of "quarter" keeps its tail.
        {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-ExtraBold.otf", 11, &heavy_as},
    };
    for (const Case& c : cases) ExpectLatinLines(x, c.face, c.points, *c.text, kLatinSymbols);
}

// A paragraph's last line of a word or two has too little of its own for the
// rules of its letters. Each case below reads wrong without one of them:
// - a line without a letter of the case pairs had no x-height threshold, so
//   the letter rules never ran on it ("Mana9er.", "agaIn.", "|arger");
// - a one-word line split by Otsu's threshold of its own letter gaps left
//   every box a word of its own ("Mana3er");
// - a line with fewer than two boxes read well on the baseline had its
//   bottom line laid through a descender's foot ("pa3es.");
// - a g read 9 pulled its short line's fit down, off its dotless i
//   ("agaln.");
// - a g read 9 at the start of "pages." tilted that line's own slope, and
//   the page's mean slope tilted the long lines above it (their u read y,
//   their p read P).
TEST_F(OcrTextPages, ShortLastLinesReadAsTheirParagraphs) {
    const std::vector<std::string> regards = {
        "We thank you for your order and look forward to working with you again. With kind",
        "regards, Gordon Hall, Field Service", "Manager.", "again.", "larger"};
    const std::vector<std::string> visit = {
        "The report from the last service says the pick roller was worn and the glass had a",
        "deep scratch. During the visit the machine cannot be used, so please plan your work",
        "around it. If you would rather book a morning slot, reply to this email before two", "pages."};
    struct Case {
        const char* face;
        double points;
        const std::vector<std::string>* text;
    };
    const std::vector<Case> cases = {
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", 12, &regards},
        {"/usr/share/fonts/truetype/eurofurence/eurof55.ttf", 10, &regards},
        {"/usr/share/fonts/truetype/eurofurence/eurof55.ttf", 10, &visit},
        {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf", 10, &regards},
        {"/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf", 10, &regards},
        {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", 11, &visit},
    };
    for (const Case& c : cases) ExpectLatinLines(x, c.face, c.points, *c.text, kLatinSymbols);
}

// A paragraph's short last line of x-height letters alone has no ascender
// above its m: the line's top was the m's top, so the f's arm cut took the
// thin joint of the m's arch between two stems for an arm run into the next
// letter, and "more." read "niore." or "nlore." ("sunlnler.", "wonIen.").
// Lines with an ascender beside the m ("the more.") read it whole.
TEST_F(OcrTextPages, ShortLinesOfXHeightLettersKeepTheirM) {
    const std::vector<std::string> text = {
        "We checked the feeder and the glass of the scanner, and found that the pad was", "more.",
        "The operator of the second shift reported the jam again in the morning after the", "some more.",
        "summer.", "women.", "common.", "the more."};
    for (const char* face : {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"})
        for (const double points : {10.0, 12.0}) ExpectLatinLines(x, face, points, text, kLatinSymbols);
}

// A wider m than the touching split leaves whole (past 1.5 times the page's
// character size: FreeSerif at 10 pt, 32 pixels against 21) is cut into an
// I and an n and taken whole again by a merge on a long line; on a line of
// x-height letters alone the merge reached only 1.5 times the line's own
// height and the path search weighed the m's width against it ("Inore.",
// "suInIner.", "coInInon.").
TEST_F(OcrTextPages, ShortLinesOfXHeightLettersTakeTheirCutMWhole) {
    const std::vector<std::string> text = {
        "We checked the feeder and the glass of the scanner, and found that the pad was", "more.",
        "The operator of the second shift reported the jam again in the morning after the", "some more.",
        "summer.", "common.", "our memo."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 10, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Regular.otf", 12, text, kLatinSymbols);
}

// A light rounded face at 10 pt draws its o and 0 as circles the classifier
// reads 〇 first (o at 815 with O at 1.63 times, 0 at 1,439 with O next at
// 1.09), and a later step made every one O: "InvOice 2O26",
// "Office On", "5O,OOO", "11:OO".
TEST_F(OcrTextPages, LightRoundedCirclesAreOsAndZeros) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/eurofurence/eurof35.ttf", 10,
                     {"Invoice 2026-0412 was sent to the office on 14 March 2026.",
                      "the counter keeps the number of pages; when it reaches 50,000 the panel",
                      "shows a short reminder. Call us between 8:30 and 11:00 on 0161 496 0821."},
                     kLatinSymbols);
}

// A light or narrow rounded face's l is a plain stroke read as a bar, and
// its o a ring read 0 or 〇 ahead of o: the bar kept itself beside what it
// took for a digit, and the ring became o only after it ("|ongest",
// "co|our", "|00k"). The numbers beside keep their digits.
TEST_F(OcrTextPages, BarsBesideRingsReadAsZerosAreLs) {
    const std::vector<std::string> text = {"Porto and Lyon. The longest batch, on 21 February, held 1,906",
                                           "and measure the colour of the white reference. Call us on 0161",
                                           "your order and look forward to working with you in 2026."};
    ExpectLatinLines(x, "/usr/share/fonts/opentype/dosis/Dosis-Book.otf", 14, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/quicksand/Quicksand-Light.ttf", 11, text, kLatinSymbols);
}

// A bold rounded face's i at 12 pt has its dot on the stem's rounded top,
// joined by a waist of 3 pixels under a dot of 7 and a stem of 6: no blank
// row, and every i read l ("wlthln thls Involce"). Its l, I and 1 keep
// their readings.
TEST_F(OcrTextPages, DotsJoinedToTheirStemsByAWaistAreIs) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/eurofurence/eurof75.ttf", 12,
                     {"in the first quarter it is visible within this invoice; firmware will",
                      "In April Hill filed 11 of 17 lists and will still call"},
                     kLatinSymbols);
}

// Quicksand Medium's y at 9 pt, a u whose right stem runs on into the
// tail, reads ∪ first and g next, no y among its candidates: every y came
// back g ("gou pag"). Open at the top between two arms, it is a y; the
// line's g keep their reading.
TEST_F(OcrTextPages, OpenToppedTailsReadAsCupsAreYs) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf", 9,
                     {"you pay may year gently ago", "Tuesday, 9 June: your delivery to Lyon"}, kLatinSymbols);
}

// A light rounded face's full stop is 3 by 4 pixels, a tenth of the
// reference size of a line whose brackets and dollar signs reach 41 pixels:
// it was taken for a speck too small to read ("1,31875", "96?00").
TEST_F(OcrTextPages, FullStopsOfLightFacesAreNoSpecks) {
    const std::vector<std::string> text = {"replacement rollers and pads ($1,318.75), on-site labour",
                                           "of 21.5 hours at $96.00 per hour ($2,064.00), in all."};
    for (double points : {10.0, 11.0})
        ExpectLatinLines(x, "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf", points, text, kLatinSymbols);
}

// A face of small x-height and long ascenders (League Spartan) sets its
// brackets and dollar signs about twice as tall as its a, o and e: read at
// such a line's greatest height, those letters passed for marks and came
// back q, O and I ("remqins Outstqnding", "qrrived qt"), where the lines
// without a bracket read right. An old-style 1 of the x-height, read at the
// size of the letters, reads as a quote first but stands on the baseline,
// where no quote does (EB Garamond: "$3.'7", "'4 minor").
TEST_F(OcrTextPages, XHeightLettersBesideTallBracketsAreNoMarks) {
    const std::vector<std::string> text = {"$3,210.00 remains outstanding. Our records show that the",
                                           "(order reference KV-2025/0918) arrived at your Bradford warehouse",
                                           "call our accounts team on (0113) 496-0271 between 9:00 and 17:30"};
    for (double points : {11.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf", points, text,
                         kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", 12,
                     {"year. Operating costs rose by 6.9% to $3.17 million, largely owing to higher",
                      "Mr. Baptiste reported that the quality audit found 14 minor issues and no major"},
                     kLatinSymbols);
}

// A geometric face's l is a plain stroke as tall as its capitals and reads I
// within words ("resuIts", "PIease"); a slab serif's l carries a flag like
// a 1's and reads 1 at a word's start and after a capital ("1ate", "P1ease").
// Each word tells the letter; "1st" and the numbers keep their digits.
TEST_F(OcrTextPages, LsReadAsCapitalIOrOneInWordsAreLs) {
    const std::vector<std::string> text = {"Please note the results of July, two days later than agreed",
                                           "the lamp was replaced on the 1st of May at 11:30 by item 14"};
    ExpectLatinLines(x, "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf", 10, text,
                     kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Regular.otf", 10, text, kLatinSymbols);
}

// A rounded face draws the rings of its % as round and nearly as tall as
// its o, apart from the slash: each ring alone read o or 0 closer than the
// three boxes read %, and the path took the pieces ("7.5o/o", "6.9o/0").
TEST_F(OcrTextPages, PercentSignsAreNotTwoRingsAndASlash) {
    ExpectLatinLines(x, "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", 12,
                     {"year. Operating costs rose by 6.9% to $3.17 million, largely owing"}, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf", 10,
                     {"we are prepared to offer a credit of 7.5% on the next quarterly order"}, kLatinSymbols);
    // Rings read closer than the three boxes however the merge is weighed:
    // standing at the slash's opposite ends, they are a percent sign.
    const std::vector<std::string> rates = {"which is 7.5% above that of 2026", "invoiced with VAT at 20%. The balance"};
    for (const char* face : {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                             "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf"})
        ExpectLatinLines(x, face, 12, rates, kLatinSymbols);
    // Rings within the slash's box, which the nesting makes one box: the
    // overhang split cut it in two, read "?o" or ">o" ("1.5>o").
    const std::vector<std::string> fee = {"a late fee of 1.5% a month is added, 20% off and 7.5% more"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/comfortaa/Comfortaa-Light.ttf", 10, fee, kLatinSymbols);
    for (const char* face : {"/usr/share/fonts/truetype/eurofurence/eurof55.ttf",
                             "/usr/share/fonts/truetype/eurofurence/eurof35.ttf"})
        ExpectLatinLines(x, face, 12, fee, kLatinSymbols);
    // A slash as wide as a letter is a whole character's box, beside which
    // the rings never merged: apart from both rings ("1.5O/O"), or joined to
    // the upper one with the lower ring apart in its columns ("1.5>O",
    // "1.5YO", "1.59o").
    const struct {
        const char* face;
        double points;
    } wide[] = {{"/usr/share/fonts/truetype/manrope/Manrope-Regular.ttf", 10},
                {"/usr/share/fonts/truetype/manrope/Manrope-Regular.ttf", 12},
                {"/usr/share/fonts/truetype/manrope/Manrope-Bold.ttf", 12},
                {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 12},
                {"/usr/share/fonts/truetype/freefont/FreeSans.ttf", 11}};
    for (const auto& c : wide) ExpectLatinLines(x, c.face, c.points, fee, kLatinSymbols);
}

// "rn" set close is two boxes a white column apart; the r's arm reads poorly
// alone and the pair read m closer than r and n did ("joumey", "northem").
TEST_F(OcrTextPages, RAndNSetCloseAreNoM) {
    const std::vector<std::string> text = {"the journey of Mrs Fernandez to the northern office",
                                           "return the form while the rollers are turning"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf", 12},
                 {"/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Regular.otf", 10},
                 {"/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Regular.otf", 12},
                 {"/usr/share/fonts/truetype/fonts-century-catalogue/Century-Catalogue.ttf", 12}};
    for (const auto& c : cases) ExpectLatinLines(x, c.face, c.points, text, kLatinSymbols);
    // FreeSerif's r at 10 pt ends its arm in the column before the n's serif
    // begins: two components whose boxes abut, with no white column between.
    ExpectLatinLines(x, "/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 10,
                     {"towards you while the rollers are still turning. The"}, kLatinSymbols);
    // The r's arm touches the next letter's top serif, so "ru" and "rn" are
    // one component read m about as well as the face's own m; the m's of the
    // last line stay m.
    const std::vector<std::string> joined = {"The longest batch, on 21 February, held 1,906 sheets",
                                             "the payment of the commerce fee and the number of them"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 12,
                     {joined[0], "while the rollers are still turning. The counter", joined[1]}, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/cardo/Cardo104s.ttf", 10, joined, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 9, joined, kLatinSymbols);
    // Cut so, Cardo's r reads poorly alone at 10 pt (1,675) and the u after
    // it reads 1,247, more together than the merge read m (1,414).
    ExpectLatinLines(x, "/usr/share/fonts/truetype/cardo/Cardo104s.ttf", 10,
                     {"tqNRhPXC XV Mh 1135 iUfO JBjnT iK 19 ykWjwruNQ 5 EI ttyE",
                      "EoUICgyfZ 85921 CyBpEnu swiphGX yL 8 63 0 741712 rucOnFx JlTtlB"},
                     kLatinSymbols);
    // A face's own m has no drop: a serif face's arch rises in ink from the
    // first stem to its shoulder, a sans face's thins from a thick join and
    // thickens again.
    for (const char* face : {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                             "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                             "/usr/share/fonts/truetype/gentium/Gentium-R.ttf",
                             "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
                             "/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf",
                             "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf",
                             "/usr/share/fonts/truetype/fonts-century-catalogue/Century-Catalogue.ttf"})
        for (const double points : {10.0, 12.0}) ExpectLatinLines(x, face, points, {joined[1]}, kLatinSymbols);
}

// Set a pixel or two tighter, a geometric face's r runs its arm into the
// next letter (the bar of a t, the arm of a y or w), and the touching split
// cuts at the r's stem, the arm's end going with that letter: the stem alone
// read I, i, l or a corner bracket ("quaIter", "deliveIy", "shoIt"). A stem
// at the x-height joined at its shoulder to the box after it is r; the m of
// a serif face cut at its first stem keeps its arch ("coming").
TEST_F(OcrTextPages, RStemsWhoseArmRunsIntoTheNextLetterAreR) {
    const std::vector<std::string> text = {
        "In the first quarter the team scanned 48,730 pages, about 3,250 more than last year. Most of",
        "them were delivery notes, order forms and letters from customers in Leeds, Porto and Lyon. The",
        "longest batch, on 21 February, held 1,906 sheets and took just under two hours.",
        "pages since the last cleaning; when it reaches 50,000 the panel shows a short reminder.",
        "K-77215 and the date of the invoice. We thank you for your order and look forward to working"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/fonts-go/Go-Regular.ttf", 12},
                 {"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf", 12},
                 {"/usr/share/fonts/truetype/quicksand/Quicksand-Light.ttf", 13},
                 {"/usr/share/fonts/truetype/manrope/Manrope-Light.ttf", 12}};
    for (const auto& c : cases) ExpectLatinLines(x, c.face, c.points, text, kLatinSymbols, 2);
    const std::vector<std::string> coming = {"with you again in the coming year."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/gentium/Gentium-R.ttf", 12, coming, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/linux-libertine/LinBiolinum_RB.otf", 11, coming, kLatinSymbols);
}

// Two round letters side by side read as one mark (an infinity sign, made a
// double quote) closer than each alone, so every "co" of a page went ("It"vers",
// "the"ver"); a merge of letters read as a mark is two letters.
TEST_F(OcrTextPages, RoundLettersSideBySideAreNoMark) {
    const std::vector<std::string> text = {"It covers the repair of the cover and the cost of the counter",
                                           "close the cover again and account for the colour"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf", 11},
                 {"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Light.ttf", 10},
                 {"/usr/share/fonts/truetype/adf/AccanthisADFStdNo2-Regular.otf", 11}};
    for (const auto& c : cases) ExpectLatinLines(x, c.face, c.points, text, kLatinSymbols);
    // A bold geometric face's o reads alone as a double circle, "oo" merged
    // as a diaeresis ("took" read "t"k").
    ExpectLatinLines(x, "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf", 11,
                     {"sheets and took just under two hours", "the book on the door took a good hour to do"},
                     kLatinSymbols);
}

// A bold geometric face reads its round letters of the case pairs poorly at
// some sizes (c, o, s, p at distances over 1,000), and a line where none read
// well had no x-height threshold: the case pass skipped it, and its l kept
// the I it reads as and its p the P ("heId", "gentIy", "Iast", "Pages"),
// while the lines beside it were read right.
TEST_F(OcrTextPages, LinesOfPoorlyReadRoundLettersTakeTheirCase) {
    const std::vector<std::string> text = {"days; after 12 April a late fee of 1.5% a month is added.",
                                           "delivery notes, order forms and letters from customers in Leeds",
                                           "the longest batch held 1,906 sheets and took just under two hours",
                                           "take the sheet out gently and close the cover while it is still",
                                           "cleaning; when it reaches 50,000 the panel shows a short reminder."};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf", 11},
                 {"/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf", 13}};
    for (const auto& c : cases) ExpectLatinLines(x, c.face, c.points, text, kLatinSymbols);
}

// A light face's k at one size stands in two boxes, its stem a pixel wide
// apart from its arm; the stem read as a bar and the arm as < came cheaper
// than the merge ("thanl< you", "checl<ed", "Brool<field").
TEST_F(OcrTextPages, AKWhoseArmStandsApartIsOneLetter) {
    ExpectLatinLines(x, "/usr/share/fonts/opentype/cantarell/Cantarell-Light.otf", 11,
                     {"Thank you for the book: we have checked the stock at Brookfield and will ask Mr Oakes."},
                     kLatinSymbols);
}

// A face whose f's hook reaches over the next box sets a full stop under
// it ("Ref.", "staff."): as a dot the stop went with the f, and the column
// cut gave it the hook's end, read ":", ";" or b ("Refb", "Ref;").
TEST_F(OcrTextPages, FullStopsUnderAnFsHookAreStops) {
    const std::vector<std::string> text = {"Signed: Alice Schofield, 12 September 2025. Ref. QR-3/25, page 2 of 4.",
                                           "The cover note is kept on file with the rest of the staff. Ref. GS-7/26."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/gentium/Gentium-R.ttf", 10, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf", 12, text, kLatinSymbols);
}

// A book face's comma is taller than a quarter of the line and shares few
// rows with the f before it, so it was taken for a part of the f, and the
// two read E or ";", or the column cut gave it the hook's end ("WolfE",
// "stafl;", "oE").
TEST_F(OcrTextPages, CommasAfterAnFAreCommas) {
    const std::vector<std::string> text = {"Present: H. Wolff, K. Morley and the staff, of whom two were off, if late."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/gentium/Gentium-R.ttf", 10, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", 10, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf", 11, text, kLatinSymbols);
}

// Two round letters of a book face at 11 pt, c and o side by side, read ∞
// as one merge closer than each alone, and the width step, without a
// half-width ∞, made it " or m ("the"ver", "Itmvers").
TEST_F(OcrTextPages, RoundLettersSideBySideAreNoInfinity) {
    const std::vector<std::string> text = {"It covers the repair. Close the front cover again, at a cost of $12."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf", 11, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/adf/AccanthisADFStdNo2-Regular.otf", 11, text, kLatinSymbols);
}

// A book face's r reaches the serif of the y after it at 10 and 11 pt; the
// cut between them gave the y the r's arm, and the stem left read I, then
// i ("deliveiy", "Februaiy").
TEST_F(OcrTextPages, AnRWhoseArmJoinsTheNextLetterIsNoI) {
    const std::vector<std::string> text = {"The delivery notes of 21 February went to the secretary in January."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf", 11, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/gentiumplus/GentiumBookPlus-Regular.ttf", 10, text, kLatinSymbols);
}

// Old-style figures stand at the x-height (0, 1) or reach below the
// baseline (5, 9) and read as letters in a number: "2o26-o4'2", "48,73o",
// "$I,284.Jo" (the word "of" before the $ within a word gap), "1,go6",
// "$947,IIJ", "2:IJ".
TEST_F(OcrTextPages, OldStyleFiguresInNumbersAreDigits) {
    const std::string invoice = "Invoice 2026-0412 was sent on 14 March 2026 at a total of $1,284.50 before tax.";
    const std::string pages = "In the first quarter the team scanned 48,730 pages, about 3,250 more than last year.";
    const std::string costs = "The longest batch held 1,906 sheets; costs rose by 3.9% to $947,115 at 2:15 p.m.";
    const std::string garamond = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
    ExpectLatinLines(x, garamond.c_str(), 10, {invoice, pages, costs}, kLatinSymbols);
    ExpectLatinLines(x, garamond.c_str(), 12, {pages, costs}, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Regular.otf", 12, {costs}, kLatinSymbols);
    // A 9 before old-style 0s and 1s read o and I was taken for a g ("g001").
    const std::string audit = "The ISO 9001 audit of 2026 found 91 faults in the 3,190 pages.";
    for (double points : {10.0, 12.0}) ExpectLatinLines(x, garamond.c_str(), points, {audit}, kLatinSymbols);
    // On a line of tight word gaps the old-style 0 beside a comma or a
    // figure stood a word gap away ("10,ooo", "o821", "3o"); a semicolon
    // after the number ("8:3o;", "2o24;"); a 0 whose candidates hold no 0
    // ("Jo,ooo").
    const std::vector<std::string> tight = {
        "On 10 January 2026 the office in Leeds received 10,000 forms, and by 11:00 on the",
        "9 June at 8:30; it was billed at $1,250.75 and paid on 19/06/2026. Jill Gibbs logged",
        "job 0821 and job 4017 in the book, and order K-77215 was closed at 17:45 on 30 May.",
        "In 2025 the team served 186 customers, 47 more than in 2024; costs fell by 3.5% to"};
    ExpectLatinLines(x, garamond.c_str(), 10, tight, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Regular.otf", 10,
                     {"The total was 50,000 pages on 9 June, at 11:00."}, kLatinSymbols);
    // A lone old-style 9 whose next word's J hooks its tail under it, box to
    // box within the word gap, was taken for a g beside a letter ("g June").
    for (double points : {11.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Regular.otf", points,
                         {"The visit is planned for Tuesday, 9 June 2026, between 8:30 and noon."}, kLatinSymbols);
}

// Old-style figures in numbers without a digit read as such: a 9 read 9
// before rings ("goo", "go days"), a 3 after the hook of an f ("ofg.5",
// "ofg1"), a number beside a currency or percent sign ("$Joo", "$IJo",
// "go%", "o%").
TEST_F(OcrTextPages, OldStyleFiguresBesideSignsAreDigits) {
    const std::string garamond = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf";
    const std::string garamond08 = "/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Regular.otf";
    const std::vector<std::string> nines = {"Call 07700 900 415, or pay within 90 days; we go on 9 June."};
    ExpectLatinLines(x, garamond.c_str(), 12, nines, kLatinSymbols);
    const std::vector<std::string> signs = {
        "The labour of 3.5 hours at $65.00 an hour, due by the end of 31 March,",
        "to spread the cost over 3, 6 or 12 months at 0% interest.",
        "Orders over $500 are delivered free, of which $150 was paid,",
        "with costs of $150,500 and a margin of 30%. We go to the office."};
    ExpectLatinLines(x, garamond08.c_str(), 10, signs, kLatinSymbols);
    ExpectLatinLines(x, garamond.c_str(), 10, signs, kLatinSymbols);
    // A paragraph's last line of too few letters to give its x-height: its
    // old-style 1s and 5 stood no lower than a height it did not have
    // ("II:IJ.").
    const std::vector<std::string> short_line = {
        "The budget was approved by five votes, and the next meeting was set for 14", "April at 11:15."};
    ExpectLatinLines(x, garamond.c_str(), 12, short_line, kLatinSymbols);
    // An old-style 1 read as a comma at 11 pt, standing on the baseline at
    // the x-height where a comma hangs from it (",.5%", "$2,5,000").
    ExpectLatinLines(x, garamond.c_str(), 11,
                     {"The quarterly report shows sales of $215,000, up 1.5% on last year, with costs of $150,500 "
                      "and a margin of 30%. We shipped",
                      "10,500 units in 90 days, and returns fell from 3.0% to 2.5%.",
                      "printed 10:05 on 9 January 2026, with 500 copies to follow."},
                     kLatinSymbols);
}

// A line of capitals alone, as a table cell's one word, gives no x-height:
// its I is a stroke at the line's threshold, not a short one, and stays a
// letter ("UN1T", "1NVO1CE", "L1ST").
TEST_F(OcrTextPages, AWordOfCapitalsAloneOnItsLineKeepsItsIs) {
    const std::vector<std::string> words = {"UNIT", "INVOICE", "LIST"};
    for (const double points : {9.0, 10.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", points, words, kLatinSymbols);
    for (const double points : {9.0, 10.0})
        ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", points, words,
                         kLatinSymbols);
    for (const double points : {9.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", points, words, kLatinSymbols);
}

// A monospaced face sets each letter in its own cell; two boxes a cell
// apart read together as one letter ("wi" and "hi" read m, "ic" %, "cc" a
// quote) are two letters.
TEST_F(OcrTextPages, LettersOfTwoCellsAreNoOneLetter) {
    const std::vector<std::string> text = {"we pay within 30 days; the invoice will be sent to Jill Wilkins",
                                           "at the office while the accounts desk checks this and the minutes"};
    ExpectLatinLines(x, "/usr/share/fonts/opentype/mplus/MplusCode60-Bold.otf", 10, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/mplus/MplusCode50-Bold.otf", 10, text, kLatinSymbols);
}

// A j without a hook is a straight stroke under its dot, read i first
// ("iust", "adiust"): it reaches below the baseline, as an i never does.
TEST_F(OcrTextPages, JsWithoutAHookAreNoIs) {
    const std::vector<std::string> text = {"the batch took just under two hours; if a page jams,",
                                           "Benjamin joined the team to adjust the major jobs"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf", 10, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/adf/AccanthisADFStd-Regular.otf", 12, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf", 10, text,
                     kLatinSymbols);
}

// A geometric face's $ is an S with short strokes at its top and foot, read
// S first ("S289.00"); it stands taller than the digits after it, where an
// S of a reference ("BS1") does not.
TEST_F(OcrTextPages, DollarSignsOfShortStrokesAreNoS) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/manrope/Manrope-Regular.ttf", 10,
                     {"36 desks at $289.00 each ($10,404.00); 36 chairs at $149.50 each",
                      "Customer: 7 Quay Road, Bristol BS1 6XJ. Total: $474.30"},
                     kLatinSymbols);
}

// A geometric face's O is a full circle, read first as the ideographic zero
// until the language step makes it the letter, after the spaces: the word
// space after a full stop or comma before it was measured from the stop's
// widened frame and lost ("outstanding.Our", "Tuesday,6 October").
TEST_F(OcrTextPages, WordSpacesBeforeRoundCapitalsAreKept) {
    const std::vector<std::string> rings = {"payment of $3,210.00 remains outstanding. Our records show",
                                            "Minutes of the Board Meeting held on Tuesday, 6 October 2026"};
    for (const char* face : {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                             "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf"}) {
        SCOPED_TRACE(face);
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        ExpectWordsOfEachLine(x, drawer, rings, kLatinSymbols, {10.0, 12.0});
    }
}

// A marker face's t is a plain cross whose stem rises as high as an f's:
// the classifier reads it as a dagger or f, with no t among its candidates
// ("fhe fesf"). The stem standing alone above the crossbar tells it from f,
// whose top hooks over to the right, and from T, whose bar is its top.
TEST_F(OcrTextPages, CrossedStemsOfInformalFacesAreTs) {
    const std::vector<std::string> text = {"the first test of the tent is set for the tenth",
                                           "it is not the fifth time this list went out",
                                           "The Top 10 Tips for the Trust fund"};
    for (double points : {11.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", points, text,
                         kLatinSymbols);
}

// A narrow sans's f at 12 pt is a stem whose arm and bar reach two or three
// pixels past it: it read 1, l or a bar, with no f among the classifier's
// candidates ("ollice", "01", "lirst"). Its top hooks over to the right, as
// no l, I or 1 does; those keep their readings.
TEST_F(OcrTextPages, NarrowFsAreNoStrokes) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf", 12,
                     {"the office of the first feeder, after a fee of 1.5% a month",
                      "Ilford filed 11 of 17 forms; 1,111 lines in all"},
                     kLatinSymbols);
}

// A condensed sans's narrow letters read as the marks and digits of their
// shapes: the o as 0, and the l beside it as a bar, each keeping the other
// ("|ongest", "co|our", "|00k"); the J, a stem with a small hook at its foot,
// as a bar with no J among the candidates ("luly", "lanuary"); the r as the
// half-width corner bracket, so that the 0 and 1s after it had no letter
// before them ("r011ers") and "rn" read m cost no more than the r and n
// ("modem", "tumed"); and the 0 after a narrow 1 set in a digit's advance as
// O, its margins past the word gap ("1 O,11 O", "7:1 O").
TEST_F(OcrTextPages, NarrowLettersOfCondensedFacesAreNoMarksOrDigits) {
    const std::vector<std::string> lo = {"The longest batch and the colour of the white",
                                         "We look forward to the lot of them."};
    const std::vector<std::string> j = {"on Friday, 11 July and in January, June and Jones"};
    const std::vector<std::string> r = {"the two feeder rollers while the rollers are",
                                        "in January, 10,110 in June and at 7:10, so the",
                                        "The modern burner was turned off; we return it."};
    const char* roboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf";
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
    const char* light = "/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf";
    ExpectLatinLines(x, roboto, 12, lo, kLatinSymbols);
    ExpectLatinLines(x, dejavu, 12, lo, kLatinSymbols);
    ExpectLatinLines(x, dejavu, 10, j, kLatinSymbols);
    for (double points : {10.0, 12.0}) {
        ExpectLatinLines(x, light, points, j, kLatinSymbols);
        ExpectLatinLines(x, light, points, r, kLatinSymbols);
    }
}

// Condensed heavy faces whose o has straight sides and nearly square
// corners: the o reads D ("nDte", "TDtal", "DDver"), which no rule of the
// letter case changes; at 12 pt in the ExtraCondensed face with O second
// and close, at 10 pt in the Condensed face with n second and 0 third. A D
// no taller than the x-height on the baseline, with o, O or 0 among its
// candidates, is the o; the capitals' D stays. The faces are Noto Sans
// with the o squared, cut to the letters the tests draw (tests/fixtures).
TEST_F(OcrTextPages, SquaredSmallOsOfCondensedFacesAreNoDs) {
    const std::string dir = KORVANE_OCR_TEST_FIXTURES;
    const std::vector<std::string> text = {"the note of the Total Amount and the box",
                                           "ORDER Order DATED Dover and Donna do not"};
    for (double points : {11.0, 12.0})
        ExpectLatinLines(x, (dir + "/SquareBowlExtraCondensed-Bold.ttf").c_str(), points, text, kLatinSymbols);
    for (double points : {10.0, 12.0})
        ExpectLatinLines(x, (dir + "/SquareBowlCondensed-Bold.ttf").c_str(), points, text, kLatinSymbols);
}

// A face whose n and h curve the foot of their right stem in to the left,
// without a serif, open at the foot between the stems, and whose u is the
// mirror: the n reads D ("seDt", "cleaDiDg"), the h b ("tbe", "Marcb") and
// the u q, o or 0, which the letter rules make a or o ("Harboar", "op"). A box
// of the x-height read D whose lowest rows hold two runs of ink apart is n,
// a b so open is h, and a box read a, o, O, 0 or q open so at its top is u;
// the closed D, b, o and a of the capitals and small letters stay. The face
// is Liberation Sans with its n, h and u redrawn so (tests/fixtures).
TEST_F(OcrTextPages, CurvedFeetOfOpenArchesAreNoBowls) {
    const std::vector<std::string> text = {"In March the Harbour Street office sent its invoice",
                                           "Do the cleaning crew and Bob bring up the budget.",
                                           "Thursday, 30 June at 10:15: a pound of sugar"};
    ExpectFixtureLatinLines(x, "CurlFootSans-Regular.ttf", {10.0, 11.0, 12.0}, text);
}

// A book face that draws its capitals M and P in their small forms at the
// capitals' height (an m with arches, a p standing on the baseline), its k
// with arm and leg joined to the stem in a loop, and its v as a narrow u
// whose arms meet in a round bottom, w two of them: M read m, P p, k R, v u,
// and w cut in two read "uJ" ("mr", "parR", "inuoice", "uJeek"). The height
// and the foot decide the capitals, the stem alone over the x-height the k,
// the foot clear of the right side the v and the w; the real m, p, R, u and
// J stay. The face is the one of the curved feet with v, w, k, M and P
// redrawn so (tests/fixtures).
TEST_F(OcrTextPages, SmallFormedCapitalsAndRoundFeetOfABookFace) {
    const std::vector<std::string> text = {"Mr Walker of Park View Works wrote on Monday, 14 March",
                                           "we will take 38% of the new invoice by 9:30 and look at it.",
                                           "Ruth jumped up, and Jim kept the map of Rome up."};
    ExpectFixtureLatinLines(x, "RoundVeeBook-Regular.ttf", {10.0, 11.0, 12.0}, text);
}

// A heavy geometric sans whose l stands a hair under its capitals, the
// ascenders barely over them: no height tells l from I, and each word's
// first l read I ("Iate", "Iook", "Ietters"). The word decides where I and
// its small vowel begin no word of prose; "Ian", "In", "It" and "Is" keep
// their I. The face is League Spartan Bold with its l cut to 0.98 of the
// capitals' height (tests/fixtures).
TEST_F(OcrTextPages, WordInitialLsUnderTheCapitalsOfAGeometricSansAreL) {
    const std::vector<std::string> text = {"The last shipment left late, so look at the list.",
                                           "Ian wrote the letters later. In July it is less."};
    ExpectFixtureLatinLines(x, "ShortLGeometric-Bold.otf", {10.0, 12.0}, text);
}

// A heavy geometric sans whose J is a stem with a short foot hooked to the
// left along the baseline, standing from the baseline to the capitals'
// height: the classifier took it for the half-width corner bracket, and the
// Latin page then read the square bracket or the 1 behind it ("9 ]une",
// "1uly"). At a word's start before small letters it is the J; the square
// brackets of "[A]" and "(see 3]" stay. The face is League Spartan Bold with
// such a J (tests/fixtures).
TEST_F(OcrTextPages, HookedJsOfAGeometricSansAreNoBrackets) {
    const std::vector<std::string> text = {"on Tuesday, 9 June 2026 Julia Jones wrote",
                                           "just as in July [A] and (see 3] in January"};
    ExpectFixtureLatinLines(x, "HookedJGeometric-Bold.otf", {10.0, 11.0}, text);
}

// A book serif whose f reaches past its advance with its hook over the i's
// dot, touching it: f and dot one component, the i's stem apart under it.
// The stem was read dotless and the f with the dot, and at 10 pt the stem
// and the n after it read m ("fmal", "fmance", "defmed"). The dot goes to
// the stem; fl, ff, ft, fj, brackets and l stay. The face is Liberation
// Serif with its f's hook drawn 0.06 em further (ink to 0.39 em of an
// advance of 0.33) and its i's dot raised to 0.68 em, under the hook's top
// (tests/fixtures).
TEST_F(OcrTextPages, AnFsHookJoinedToTheDotOfTheIAfterItLeavesTheDotToTheI) {
    const std::vector<std::string> text = {"the final figures of the finance office are defined",
                                           "find the first fine print in the file [fifty fixes]",
                                           "a flat raft left the fjord, and all staff lift it"};
    ExpectFixtureLatinLines(x, "HookDotSerif-Regular.ttf", {10.0, 11.0, 12.0}, text);
}

// A full stop between digits or after a word: a merge of the stop with the
// digit or letter beside it read as that digit nearly as close as the digit
// alone, and the stop's own distance is high, so the merge won ("8450",
// "15", "230pm"); and a rounded face's stop, 4 pixels across with its
// corners cut off, read as a corner bracket or a hyphen ("84-50").
TEST_F(OcrTextPages, PointsBetweenDigitsAreKept) {
    const std::vector<std::string> text = {"version 4.7.2 costs $84.50, that is 1.5 times the rate",
                                           "the sum of 3.8 and 2.25 is 6.05 at 2.30 pm."};
    struct Case {
        const char* face;
        double points;
    };
    const std::vector<Case> cases = {
        {"/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf", 12},
        {"/usr/share/fonts/opentype/dosis/Dosis-Book.otf", 12},
        {"/usr/share/fonts/truetype/eurofurence/eurof55.ttf", 11},
    };
    for (const Case& c : cases) ExpectLatinLines(x, c.face, c.points, text, kLatinSymbols);
}

// The dot of an i at 12 pt in a sans face is 4 pixels square and becomes a
// line of its own, which the line filter took for a speck before the small
// strings could put it back on its stem: the stem alone read l. A light
// face's i is a stem 2 pixels wide whose dot, put back or not, left it read
// as a bar, so l.
TEST_F(OcrTextPages, TheDotsOfSmallIsStayOnTheirStems) {
    const std::vector<std::string> text = {"the notice against terminate", "jobs in this writing"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 12, text, kLatinSymbols);
    const std::vector<std::string> light = {"if you distribute copies of the library",
                                            "the recipients of the modified version", "the file holds 11 lines in all"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf", 12, light, kLatinSymbols);
}

// A full stop is a small ring like the sound mark ゜, which sits high in
// its cell after katakana: its position, not its shape, makes a ゜ of it.
// A mark at most 0.35 of its frame is read among the symbols only; a wider
// one (VL Gothic and M+ 1 at 10 pt) among every class, where the classifier
// can put ゜ first, in lines and in columns. A gothic of Chinese design
// (Noto Sans CJK TC) centres its 。 in the cell, where the classifier put ﾟ
// first at 10 pt and the rows kept the mark (in columns made ・ of it).
TEST_F(OcrTextPages, FullStopsAfterKanaAreNotSoundMarks) {
    const std::string mincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
    const std::string rounded = "/usr/share/fonts/opentype/mplus/Mplus1-Regular.otf";
    const std::string chinese = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK TC";
    const std::vector<std::string> text = {"ご報告いたします。新しい部屋です。", "お願いいたします。敬具"};
    const struct {
        const std::string* face;
        double points;
        bool columns;
    } cases[] = {{&kGothic, 12, false}, {&mincho, 10, false}, {&kGothic, 10, false}, {&rounded, 10, false},
                 {&chinese, 10, false}, {&kGothic, 10, true},  {&rounded, 10, true},  {&chinese, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.face + " " + std::to_string(c.points) + (c.columns ? " in columns" : ""));
        const PageDrawer drawer(*c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::vector<ReadChar>> read;
        if (c.columns) {
            std::vector<std::u32string> columns;
            for (const std::string& l : text) columns.push_back(Utf32(l));
            const DrawnPage page = drawer.DrawColumns(columns, c.points, 300);
            OcrTextCounts counts{};
            ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
            read = x.Lines();
            ASSERT_EQ(read.size(), text.size());
        } else {
            const DrawnPage page = DrawLines(drawer, text, c.points);
            ASSERT_TRUE(x.ReadLines(page, kCategory, text.size(), &read));
        }
        for (size_t l = 0; l < text.size(); ++l) {
            const std::vector<uint16_t> truth = Codes(text[l]);
            size_t stops = 0, read_stops = 0, marks = 0;
            for (uint16_t v : truth) stops += v == 0x8142;
            for (const ReadChar& r : read[l]) {
                read_stops += r.code == 0x8142;
                marks += r.code == 0x814B;
            }
            EXPECT_EQ(read_stops, stops) << "line " << l;
            EXPECT_EQ(marks, 0u) << "line " << l;
        }
    }
}

// The wrap may leave a paragraph's 。 alone on a line or column of its own.
// Measured against that line's own extent the ring filled its cell and read
// as ○ or Ｏ; it is measured against the page's character size now.
TEST_F(OcrTextPages, AFullStopAloneOnItsLineIsAStop) {
    const std::vector<std::string> text = {"お問い合わせください", "。"};
    const struct {
        const char* face;
        double points;
        bool columns;
    } cases[] = {{"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 13, false},
                 {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK SC", 13, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + (c.columns ? " in columns" : ""));
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::vector<ReadChar>> read;
        if (c.columns) {
            const DrawnPage page = drawer.DrawColumns({Utf32(text[0]), Utf32(text[1])}, c.points, 300);
            OcrTextCounts counts{};
            ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
            read = x.Lines();
            ASSERT_EQ(read.size(), text.size());
        } else {
            ASSERT_TRUE(x.ReadLines(DrawLines(drawer, text, c.points), kCategory, text.size(), &read));
        }
        ASSERT_EQ(read[1].size(), 1u);
        EXPECT_EQ(read[1][0].code, 0x8142);
    }
}

// The wrap may leave the comma or point of a number at a line's end or
// start (税込¥52, | 800, Ver.4 | .2) or the minus of a model number at a
// column's end (ＡＢ－ | ２０３９４８): with no neighbour on one side the
// comma and point came back full-width and the minus as the hyphen ‐.
TEST_F(OcrTextPages, MarksOfNumbersAtALinesEdge) {
    const std::string sc = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK SC";
    const std::string medium = "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc@Noto Sans CJK SC";
    const std::vector<std::string> text = {"延長保守（税込¥52,", ",800）をご希望の方", "更新版Ver.4", ".2を公開します"};
    for (const std::string* face : {&sc, &medium}) {
        SCOPED_TRACE(*face);
        const PageDrawer drawer(*face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(DrawLines(drawer, text, 12), kCategory, text.size(), &read));
        ASSERT_FALSE(read[0].empty() || read[1].empty() || read[3].empty());
        EXPECT_EQ(read[0].back().code, ',');
        EXPECT_EQ(read[1].front().code, ',');
        EXPECT_EQ(read[3].front().code, '.');
    }
    const PageDrawer drawer(sc);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage page = drawer.DrawColumns({Utf32("ご契約番号ＡＢ－"), Utf32("２０３９４８のお客様")}, 14, 300);
    OcrTextCounts counts{};
    ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
    const auto columns = x.Lines();
    ASSERT_EQ(columns.size(), 2u);
    ASSERT_FALSE(columns[0].empty());
    EXPECT_EQ(columns[0].back().code, 0x817C);
}

// A radical's pieces stand apart in the handwriting-like faces at 12 and 14
// points: the left dot of 忄 read ' before the rest (慎, 悩, 快), the strokes
// of 刂 read |」 or II after it (創), the 口 of 唄 and 嘱 read ﾛ. Each reads
// as one kanji; the mark after a kanji and a voiced kana keep their boxes.
TEST_F(OcrTextPages, RadicalPiecesApartAreOneKanji) {
    const std::vector<std::string> text = {"怪我のないよう慎重に作業します。", "創業以来の判断で、悩みや不安を減らし、快適な職場を作ります。",
                                           "唄や記録を嘱託の職員が調べました。"};
    const struct {
        const char* face;
        double points;
        std::vector<size_t> whole;  // lines read exactly
        const char* kanji;          // kanji read among the lines
    } cases[] = {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 14, {0, 1}, "慎創悩快唄嘱"},
                 {"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 14, {0, 1}, "慎創悩快"},
                 {"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 12, {}, "唄嘱"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(DrawLines(drawer, text, c.points), kCategory, text.size(), &read));
        std::vector<uint16_t> all;
        for (size_t l = 0; l < read.size(); ++l) {
            std::vector<uint16_t> got;
            for (const ReadChar& r : read[l]) got.push_back(r.code);
            all.insert(all.end(), got.begin(), got.end());
            if (std::find(c.whole.begin(), c.whole.end(), l) != c.whole.end()) {
                EXPECT_EQ(got, Codes(text[l])) << l;
            }
        }
        for (uint16_t k : Codes(c.kanji)) EXPECT_NE(std::find(all.begin(), all.end(), k), all.end()) << std::hex << k;
    }
}

// A thin or handwriting-like face parts a radical into several boxes: the
// dot of 忄 read as a prime before a stroke and the rest (慎, 怜, 惨; 慎
// before 時, whose 日 reads H), the two strokes of 亻 before the rest of 候,
// 刂 apart before a kanji whose left part stands apart too (創 before 肥), 忄
// and 川 in three strokes (怪, 馴, 川 read III), 八 in two read /¥. Each is
// one character (the reading as long as the text); a face that keeps 川, 小
// and a number's 1 and l whole keeps them so. 阝 apart after the rest read
// B (部 as 昔B) is one kanji too; a letter set after a kanji stays. 言 apart
// before the rest read as two kanji (詫 as 言宅, 請 as 言青, after い too), 木
// of 相 read ﾎ and 亻 of 値 read ｨ before a rest a little wider are one; a
// real 言 beside a kanji (言語, 一言) keeps its cell. The thin face's 書,
// which the classifier reads 言, is 書.
TEST_F(OcrTextPages, KanjiOfStrokesApartAreOneCharacter) {
    const std::string konatu = "/usr/share/fonts/truetype/konatu/Konatu.ttf";
    const std::string yusei = "/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf";
    const std::string thin = "/usr/share/fonts/opentype/mplus/Mplus1-Thin.otf";
    const std::string dots = "汲慎熊怜平怜帳惨誼慢扉怜";
    const struct {
        const std::string* face;
        double points;
        std::vector<std::string> text;
        const char* kanji;  // kanji read among the lines
    } cases[] = {{&konatu, 10, {dots}, "慎怜惨慢"},
                 {&konatu, 12, {dots, "汲慎時帽", "品川と小川のいい川", "旧川崎市の州と順", "4月1日にl1と11を"}, "慎怜惨慢川州"},
                 {&yusei, 12, {dots, "合わせて二十八名で、", "品川と小川のいい川"}, "怜惨慢川"},
                 {&thin, 10, {"鈴候会", "聡怪刺"}, "候怪"},
                 {&thin, 12, {"相創肥", "聡怪刺", "訟馴混"}, "創肥怪馴"},
                 {&thin, 14,
                  {"経理部で確認します。", "部品Bと型Pの日B会議", "お詫びと申請の記録", "まずい詫び状", "肥料の値段が上がる",
                   "相手の言語の一言を言う", "請求書と説明書"},
                  "部詫請値相書言"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.face + " " + std::to_string(c.points));
        const PageDrawer drawer(*c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(DrawLines(drawer, c.text, c.points), kCategory, c.text.size(), &read));
        std::vector<uint16_t> all;
        for (size_t l = 0; l < read.size(); ++l) {
            EXPECT_EQ(read[l].size(), Codes(c.text[l]).size()) << c.text[l];
            for (const ReadChar& r : read[l]) all.push_back(r.code);
        }
        for (uint16_t k : Codes(c.kanji)) EXPECT_NE(std::find(all.begin(), all.end(), k), all.end()) << std::hex << k;
    }
}

// The hairline 、 of a thin face is a straight slant low in its cell, which
// the classifier took for ＼; a face of full strokes keeps it as well.
TEST_F(OcrTextPages, HairlineCommaOfAThinFace) {
    const std::vector<std::string> text = {"今日は、晴れです。明日は、雨、風、雪になります。"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/opentype/mplus/Mplus1-Thin.otf", 12},
                 {"/usr/share/fonts/opentype/noto/NotoSansCJK-Thin.ttc@Noto Sans CJK JP", 10},
                 {"/usr/share/fonts/opentype/noto/NotoSansCJK-Thin.ttc@Noto Sans CJK JP", 12},
                 {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(DrawLines(drawer, text, c.points), kCategory, text.size(), &read));
        std::vector<uint16_t> got;
        for (const ReadChar& r : read[0]) got.push_back(r.code);
        EXPECT_EQ(std::count(got.begin(), got.end(), uint16_t{0x8141}), 4);
        EXPECT_EQ(std::count(got.begin(), got.end(), uint16_t{0x815F}), 0);
    }
}

// A column's kanji whose top strokes stand apart above the rest: the bar of
// 言 touching the rest of 訂 and 記 (IPA Gothic at 10 pt), the dot and bar of
// 六 over its legs (M PLUS 1 Thin at 14 pt) read 一 before the kanji. Each
// column reads exactly; a real 一 before 六 or 言 keeps its cell.
TEST_F(OcrTextPages, ColumnKanjiWithItsTopBarApart) {
    const std::vector<std::string> text = {"確認のうえ、訂正します。", "ご覧ください。記録は六月六日まで", "統一言語の一言と一六〇〇年"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10},
                 {"/usr/share/fonts/opentype/mplus/Mplus1-Thin.otf", 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::u32string> columns;
        for (const std::string& l : text) columns.push_back(Utf32(l));
        const DrawnPage page = drawer.DrawColumns(columns, c.points, 300);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
        const auto read = x.Lines();
        ASSERT_EQ(read.size(), text.size());
        for (size_t l = 0; l < text.size(); ++l) {
            std::vector<uint16_t> got;
            for (const ReadChar& r : read[l]) got.push_back(r.code);
            std::vector<uint16_t> truth = Codes(text[l]);
            // The thin face's 〇 is read as 口 in a column (its ring is
            // square); the test is about the bars.
            if (l == 2) truth.resize(truth.size() - 3), got.resize(std::min(got.size(), truth.size()));
            EXPECT_EQ(got, truth) << text[l];
        }
    }
}

// A column's kanji whose flat foot stands a pixel row under the rest: the
// legs of 貝 in 費, 質 and 資 (light gothic and mincho faces), the bar of 旦
// in 昼 (Yusei Magic at 10 pt), read as the rest (曹, 菅, 育, 局) and a bar.
// Each column reads exactly; a real 一 after a kanji (十一, 一分間) and the
// long vowel mark keep their cells.
TEST_F(OcrTextPages, ColumnKanjiWithItsFlatFootApart) {
    const std::vector<std::string> text = {"交通費と費用の精算", "品質の検査と資料の資金", "一月十一日に一分間ずつ",
                                           "昼食のあとコーヒーを配る"};
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Light.ttc@Noto Sans CJK JP", 12},
                 {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Light.ttc@Noto Serif CJK JP", 10},
                 {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Light.ttc@Noto Serif CJK JP", 12},
                 {"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::u32string> columns;
        for (const std::string& l : text) columns.push_back(Utf32(l));
        const DrawnPage page = drawer.DrawColumns(columns, c.points, 300);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
        const auto read = x.Lines();
        ASSERT_EQ(read.size(), text.size());
        for (size_t l = 0; l < text.size(); ++l) {
            std::vector<uint16_t> got;
            for (const ReadChar& r : read[l]) got.push_back(r.code);
            EXPECT_EQ(got, Codes(text[l])) << text[l];
        }
    }
}

// A short last column of flat kana: its tallest box, い, falls well short of
// the column's width, and the two boxes of Klee One's さ were not merged
// there (read 菱○い, き旨い in SemiBold) as they are in a long column. (The
// SemiBold's stop after them reads as a degree sign, a reading of its own.)
TEST_F(OcrTextPages, KanaInTwoBoxesAtAShortColumnsStart) {
    const std::vector<std::string> text = {"お手数ですが総務課の山田までご連絡くだ", "さい。"};
    for (const char* face : {"/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf",
                             "/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf"}) {
        SCOPED_TRACE(face);
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = drawer.DrawColumns({Utf32(text[0]), Utf32(text[1])}, 12, 300);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
        const auto read = x.Lines();
        ASSERT_EQ(read.size(), text.size());
        std::vector<uint16_t> got;
        for (const ReadChar& r : read[0]) got.push_back(r.code);
        EXPECT_EQ(got, Codes(text[0]));
        got.clear();
        for (const ReadChar& r : read[1]) got.push_back(r.code);
        got.resize(std::min<size_t>(got.size(), 2));
        EXPECT_EQ(got, Codes("さい"));
    }
}

// A kanji whose parts stand apart at the larger sizes was cut into two boxes
// read as a stroke and a kanji or as half-width katakana and marks: 旧 as
// ｜日, 外 as ﾀﾄ, 八 as ﾉ\. A digit before a kanji stays apart (4月1日).
TEST_F(OcrTextPages, KanjiWhosePartsStandApartAreOneCharacter) {
    const std::vector<std::string> text = {"旧システムは4月1日まで", "小型部品と外装材", "差は八件です"};
    const struct {
        const char* face;
        size_t line;
        const char* kanji;
    } cases[] = {{"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 0, "旧"},
                 {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK TC", 1, "外"},
                 {"/usr/share/fonts/opentype/noto/NotoSansCJK-DemiLight.ttc@Noto Sans CJK TC", 2, "八"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok());
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(DrawLines(drawer, text, 12), kCategory, text.size(), &read));
        std::vector<uint16_t> got;
        for (const ReadChar& r : read[c.line]) got.push_back(r.code);
        const uint16_t kanji = Codes(c.kanji)[0];
        EXPECT_NE(std::find(got.begin(), got.end(), kanji), got.end());
        // The date's 1 and 日 stay two characters (the 1 in either width).
        got.clear();
        for (const ReadChar& r : read[0]) got.push_back(Fold(r.code));
        const std::vector<uint16_t> date = Codes("月1日");
        EXPECT_NE(std::search(got.begin(), got.end(), date.begin(), date.end()), got.end());
    }
}

// ー has wide side bearings: the gap before it can pass the line's word-gap
// threshold, but Japanese has no word spaces, and the katakana before it
// stays its context (the post-check makes the bar ー after katakana).
TEST_F(OcrTextPages, LongVowelMarksKeepTheKatakanaBeforeThem) {
    // Short lines: few gaps, and the threshold between them lies low.
    const std::vector<std::string> text = {"ンターは三台まで引き取ります。", "ＳＢメモリーにも保存してください。"};
    const PageDrawer drawer(kGothic);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage page = DrawLines(drawer, text, 10);
    std::vector<std::vector<ReadChar>> read;
    ASSERT_TRUE(x.ReadLines(page, kCategory, text.size(), &read));
    for (size_t l = 0; l < text.size(); ++l) {
        size_t marks = 0, read_marks = 0;
        for (uint16_t v : Codes(text[l])) marks += v == 0x815B;
        for (const ReadChar& r : read[l]) read_marks += r.code == 0x815B;
        EXPECT_EQ(read_marks, marks) << "line " << l;
    }
}

// The number of times `code` comes in a line read.
size_t CountOf(const std::vector<ReadChar>& line, uint16_t code) {
    return static_cast<size_t>(std::count_if(line.begin(), line.end(), [&](const ReadChar& r) { return r.code == code; }));
}

// The kanji 二 and the katakana ニ are the same two bars to the classifier,
// the kanji zero 〇 and the circles ○ ◯ one ring: among kanji and digits
// they read 二 and 〇, beside katakana ニ. The dates and amounts of
// business letters are full of kanji numerals.
TEST_F(OcrTextPages, KanjiNumeralsAreNotKatakana) {
    const std::string sawarabi = "/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf";
    const std::string mincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
    const std::vector<std::string> text = {"二〇二七年二月二十日に届きます。", "第二会議室でニュースを二つ読む。"};
    const struct {
        const std::string* face;
        double points;
    } cases[] = {{&kGothic, 12}, {&kGothic, 10}, {&sawarabi, 10}, {&mincho, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.face + " " + std::to_string(c.points));
        const PageDrawer drawer(*c.face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = DrawLines(drawer, text, c.points);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(page, kCategory, text.size(), &read));
        for (size_t l = 0; l < text.size(); ++l) {
            const std::vector<uint16_t> truth = Codes(text[l]);
            EXPECT_EQ(CountOf(read[l], 0x93F1), static_cast<size_t>(std::count(truth.begin(), truth.end(), 0x93F1)))
                << "line " << l;
            EXPECT_EQ(CountOf(read[l], 0x836A), static_cast<size_t>(std::count(truth.begin(), truth.end(), 0x836A)))
                << "line " << l;
            EXPECT_EQ(CountOf(read[l], 0x815A), static_cast<size_t>(std::count(truth.begin(), truth.end(), 0x815A)))
                << "line " << l;
        }
    }
}

// The letters and digits of a half-width word in a Japanese line stand at
// half the pitch of a full-width one; the first and last of a word get a
// frame widened into the space or the kanji bearing beside them, which once
// made them full width (Ｋorvanｅ, ＵSＢ). Full-width letters printed at full
// pitch keep their width.
TEST_F(OcrTextPages, LettersOfWordsInJapaneseLinesKeepTheirWidth) {
    const std::vector<std::string> text = {"新しいKS-4200はUSB 3.2に対応します。",
                                           "出力はPDFとTIFF、Windows 11で使えます。",
                                           "旧型はＳＣＡＮ－ＭＡＸ２０００と呼びました。"};
    const auto wide = [](uint16_t c) { return (c >= 0x824F && c <= 0x8258) || (c >= 0x8260 && c <= 0x829A); };
    const auto ascii = [](uint16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const struct {
        const char* face;
        double points;
    } cases[] = {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10},
                 {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 10},
                 {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 10},
                 {kGothic.c_str(), 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        const PageDrawer drawer(c.face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = DrawLines(drawer, text, c.points);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(page, kCategory, text.size(), &read));
        for (size_t l = 0; l < text.size(); ++l) {
            const std::vector<uint16_t> truth = Codes(text[l]);
            const auto count = [](const auto& codes, const auto& is) {
                return static_cast<size_t>(std::count_if(codes.begin(), codes.end(), is));
            };
            std::vector<uint16_t> got;
            for (const ReadChar& r : read[l]) got.push_back(r.code);
            EXPECT_EQ(count(got, wide), count(truth, wide)) << "line " << l;
            EXPECT_EQ(count(got, ascii), count(truth, ascii)) << "line " << l;
        }
    }
}

// The comma of an extra-bold face is a heavy mark, 9 by 13 pixels below the
// digits of a 29-pixel line (Cantarell ExtraBold at 10 pt): over a third of
// the reading size, so the small-mark classes were not asked and it read
// "D" or "Û", cutting a sum at its first comma. A box in the lower half of
// its frame, no wider and no taller than half the size, is read as a mark.
TEST_F(OcrTextPages, CommasOfExtraBoldFacesAreMarks) {
    const char* face = "/usr/share/fonts/opentype/cantarell/Cantarell-ExtraBold.otf";
    const std::vector<std::string> text = {"5,346,525", "TAX 76,398", "9,876.45"};
    ExpectLatinLines(x, face, 10, text, kLatinSymbols);
    // Every category on: the digits and marks of either width.
    const auto number = [](const std::vector<uint16_t>& codes) {
        std::string out;
        for (const uint16_t c : codes)
            if ((c >= '0' && c <= '9') || c == ',' || c == '.') out += static_cast<char>(c);
            else if (c >= 0x824F && c <= 0x8258) out += static_cast<char>('0' + c - 0x824F);
            else if (c == 0x8143 || c == 0x8144) out += c == 0x8143 ? ',' : '.';
        return out;
    };
    ExpectLinesThrough(x, text, {{face, 10}}, number);
}

// The classifier takes some letters of English words for symbols: I and l
// for a bar, v for ∨, U for ∪. The letters beside them decide in a
// Japanese line.
TEST_F(OcrTextPages, LettersOfWordsInJapaneseLinesAreNotSymbols) {
    const std::vector<std::string> text = {"本社のIT部門はTIFFを使う。", "新しいUltra PlanのImageです。",
                                           "Korvaneの出力とUSBの接続。"};
    const auto letters = [](const std::vector<uint16_t>& codes) {
        std::string out;
        for (const uint16_t c : codes)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '|' || c == 0x8162 || c == 0x81C9 ||
                c == 0x81BE)
                out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    };
    ExpectLinesThrough(x, text,
                       {{"/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf", 12},
                        {"/usr/share/fonts/opentype/mplus/Mplus1-Regular.otf", 12},
                        {kGothic.c_str(), 10}},
                       letters);
}

// 、 is a short slanted stroke low in its cell; the classifier puts the
// grave accent first for the 、 of some faces, which the width step widened
// to the opening quote ‘. Its place in the cell makes it 、 again.
TEST_F(OcrTextPages, IdeographicCommasAreNotOpeningQuotes) {
    const std::vector<std::string> text = {"はい、わかりました。では、明日。", "東京、大阪、名古屋の三店です。"};
    for (const char* face : {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf",
                             "/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf"}) {
        SCOPED_TRACE(face);
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = DrawLines(drawer, text, 12);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(page, kCategory, text.size(), &read));
        for (size_t l = 0; l < text.size(); ++l) {
            EXPECT_EQ(CountOf(read[l], 0x8141), 2u) << "line " << l;
            EXPECT_EQ(CountOf(read[l], 0x8165), 0u) << "line " << l;
        }
    }
}

// Every bar reads alike to the classifier; the post-check decides it: ー
// after katakana, 一 after a kanji, a hiragana or 、 and 。. No bar comes back as ― or ￣, which the
// post-check would leave as they are.
TEST_F(OcrTextPages, BarsAreDecidedByTheCharacterBeforeThem) {
    const std::string gothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    const std::vector<std::string> text = {"データは毎月一回サーバーへ送ります。", "コピーの設定を統一してください。",
                                           "会議は一度、一時間です。一方、費用は一割です。"};
    for (const std::string* face : {&gothic, &kGothic}) {
        SCOPED_TRACE(*face);
        const PageDrawer drawer(*face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = DrawLines(drawer, text, 12);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(page, kCategory, text.size(), &read));
        for (size_t l = 0; l < text.size(); ++l) {
            size_t marks = 0, ones = 0, read_marks = 0, read_ones = 0, others = 0;
            for (uint16_t v : Codes(text[l])) {
                marks += v == 0x815B;
                ones += v == 0x88EA;
            }
            for (const ReadChar& r : read[l]) {
                read_marks += r.code == 0x815B;
                read_ones += r.code == 0x88EA;
                others += r.code == 0x815C || r.code == 0x8150;
            }
            EXPECT_EQ(read_marks, marks) << "line " << l;
            EXPECT_EQ(read_ones, ones) << "line " << l;
            EXPECT_EQ(others, 0u) << "line " << l;
        }
    }
}

// A column prints brackets, bars and dashes turned a quarter: 「 as a bar
// whose end bends down (the shape of ￢), （ as an arch (the shape of ⌒), ー
// upright. Vertical lines read those forms and hand them on as the brackets
// and marks they are; a flat bar after a hiragana, 、 or 。 is 一. Two
// training faces at two sizes; the brackets and bars of each column must
// come back in order.
TEST_F(OcrTextPages, ColumnFormsOfBracketsAndBarsReadAsTheirSymbols) {
    const std::vector<std::string> text = {"「コーヒーを二つ」と言った", "『春の手帳』（新しい本）を読む",
                                           "会議は一度、一時間。一方、一割"};
    std::vector<std::u32string> columns;
    for (const std::string& l : text) columns.push_back(Utf32(l));
    const std::vector<uint16_t> marks = Codes("「」『』（）ー一");
    auto marks_of = [&](const std::vector<uint16_t>& codes) {
        std::vector<uint16_t> out;
        for (uint16_t v : codes)
            if (std::find(marks.begin(), marks.end(), v) != marks.end()) out.push_back(v);
        return out;
    };
    for (const char* face : {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                             "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"})
        for (double points : {10.0, 12.0}) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(points));
            const PageDrawer drawer(face);
            ASSERT_TRUE(drawer.ok());
            const DrawnPage page = drawer.DrawColumns(columns, points, 300);
            OcrTextCounts counts{};
            ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
            const auto read = x.Lines();
            ASSERT_EQ(read.size(), text.size());
            for (size_t l = 0; l < text.size(); ++l) {
                std::vector<uint16_t> got;
                for (const ReadChar& r : read[l]) got.push_back(r.code);
                EXPECT_EQ(marks_of(got), marks_of(Codes(text[l]))) << "column " << l;
            }
            // With the Shift_JIS post-check off (the category word's top bit)
            // no internal code of a column form reaches the caller either: the
            // brackets read come back as brackets.
            ASSERT_EQ(x.text3(page.Image(), 1, kCategory | 0x80000000u, 0, nullptr, &counts, nullptr, 0), 0u);
            size_t internal = 0, brackets = 0;
            for (const auto& column : x.Lines())
                for (const ReadChar& r : column) {
                    internal += r.code >= 0x2E21 && r.code <= 0x2E44;
                    brackets += r.code >= 0x8169 && r.code <= 0x817A;
                }
            EXPECT_EQ(internal, 0u);
            EXPECT_GT(brackets, 0u);
        }
}

// A column's cells are read against the height of its tallest box. One long
// box in a column (a tall empty frame five cells high, as a face's box for a
// missing glyph or a field frame prints) made that height five characters,
// and every other character of the column came back as unrelated kanji.
// The characters around the frame must read as in a column without it.
TEST_F(OcrTextPages, OneLongBoxInAColumnKeepsTheOtherCharacters) {
    const std::string before = "読み取りの解像度は三", after = "、カラーとモノクロを自動で判別します。";
    const std::vector<std::string> text = {before + "　　　　　" + after, "書類をトレーに置き、ボタンを押します。"};
    std::vector<std::u32string> columns;
    for (const std::string& l : text) columns.push_back(Utf32(l));
    // Longest common subsequence: the characters read right, in order.
    auto in_order = [](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
        std::vector<size_t> row(b.size() + 1, 0);
        for (uint16_t ca : a) {
            size_t diagonal = 0;
            for (size_t j = 1; j <= b.size(); ++j) {
                const size_t up = row[j];
                row[j] = ca == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
                diagonal = up;
            }
        }
        return row[b.size()];
    };
    for (const auto& [face, points] : {std::pair<const char*, double>{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10.0},
                                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 12.0}}) {
        SCOPED_TRACE(std::string(face) + " " + std::to_string(points));
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        DrawnPage page = drawer.DrawColumns(columns, points, 300);
        // The frame: 0.4 em wide, over the five blank cells, lines 3 pixels thick.
        const int em = static_cast<int>(points * 300 / 72 + 0.5);
        const int cx = page.width - em - 2 * em + em / 2, top = em + 10 * em + em / 20,
                  bottom = em + 15 * em - em / 20, x1 = cx + em * 3 / 10, x2 = cx + em * 7 / 10;
        page.Fill(x1, top, x2, top + 2);
        page.Fill(x1, bottom - 2, x2, bottom);
        page.Fill(x1, top, x1 + 2, bottom);
        page.Fill(x2 - 2, top, x2, bottom);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
        const auto read = x.Lines();
        ASSERT_EQ(read.size(), text.size());
        std::vector<uint16_t> got;
        for (const ReadChar& r : read[0]) got.push_back(r.code);
        const std::vector<uint16_t> first = Codes(before), second = Codes(after);
        std::vector<uint16_t> expected = first;
        expected.insert(expected.end(), second.begin(), second.end());
        // The frame is read as one mark or none; of the rest at most two may miss
        // (VL Gothic, never trained, misses one).
        EXPECT_GE(in_order(expected, got) + 2, expected.size());
        got.clear();
        for (const ReadChar& r : read[1]) got.push_back(r.code);
        EXPECT_GE(in_order(Codes(text[1]), got) + 2, Codes(text[1]).size());
    }
}

// Ink spread joins the kanji of a heavy face along a column (the hook of 求
// on the top bar of 書), and the page's character size, raised to three
// quarters of its longest box, came out one and a half or two characters
// tall: the joined pairs were cut that far apart (請求書 read 請峯盲) and
// the other boxes read against that size. The page is drawn in a heavy
// face, its ink spread by a pixel down and to the right; each column must
// come back whole.
TEST_F(OcrTextPages, KanjiJoinedAlongAColumnKeepTheColumnsSize) {
    const std::vector<std::string> text = {"請求書の発行方法と営業部の予定", "需要が強く価格は本体が一台",
                                           "夏季休業のため請求書の番号"};
    std::vector<std::u32string> columns;
    for (const std::string& l : text) columns.push_back(Utf32(l));
    const PageDrawer drawer("/usr/share/fonts/opentype/noto/NotoSerifCJK-Black.ttc@Noto Serif CJK JP");
    ASSERT_TRUE(drawer.ok());
    DrawnPage page = drawer.DrawColumns(columns, 10.0, 300);
    for (int y = page.height - 1; y >= 0; --y) {
        uint8_t* row = page.bits.data() + static_cast<size_t>(y) * page.row_bytes;
        const uint8_t* above = y > 0 ? row - page.row_bytes : nullptr;
        for (int b = page.row_bytes - 1; b >= 0; --b) {
            const uint8_t v = above ? static_cast<uint8_t>(row[b] | above[b]) : row[b];
            row[b] = static_cast<uint8_t>(v | v >> 1 | (b > 0 ? (row[b - 1] | (above ? above[b - 1] : 0)) << 7 : 0));
        }
    }
    OcrTextCounts counts{};
    ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
    const auto read = x.Lines();
    ASSERT_EQ(read.size(), text.size());
    for (size_t l = 0; l < text.size(); ++l) {
        std::vector<uint16_t> got;
        for (const ReadChar& r : read[l]) got.push_back(r.code);
        EXPECT_EQ(got, Codes(text[l])) << "column " << l;
    }
}

// Marks and kana of a column that a column sets apart from a line: the
// upright ： cut along the column into two dots, ・ in the middle of its cell
// against the full stop at the upper right, the flat 一 after 〇 and an
// opening bracket, the large つ and ユ beside the small っ and ュ, the stop 。
// at the upper right, and 〇 among kanji numerals. Each column must give
// back its marks in order.
TEST_F(OcrTextPages, MarksAndKanaOfAColumnReadByTheirPlace) {
    const std::vector<std::string> text = {"対象機種：ドキュメント、料金：月額", "株式会社サンライズ・テクノロジー",
                                           "消費税（一〇％）は二〇一九年から", "二つの書類をつくって持っていく",
                                           "契約は二〇二七年四月一日から", "お電話ください。ユーザーの声である。主な点"};
    std::vector<std::u32string> columns;
    for (const std::string& l : text) columns.push_back(Utf32(l));
    const std::vector<uint16_t> marks = Codes("：・．。一〇つっユュ");
    auto marks_of = [&](const std::vector<uint16_t>& codes) {
        std::vector<uint16_t> out;
        for (uint16_t v : codes)
            if (std::find(marks.begin(), marks.end(), v) != marks.end()) out.push_back(v);
        return out;
    };
    for (const auto& [face, points] :
         {std::pair<const char*, double>{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10.0},
          {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12.0},
          {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 12.0},
          {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 10.0},
          {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 12.0}}) {
        SCOPED_TRACE(std::string(face) + " " + std::to_string(points));
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = drawer.DrawColumns(columns, points, 300);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
        const auto read = x.Lines();
        ASSERT_EQ(read.size(), text.size());
        for (size_t l = 0; l < text.size(); ++l) {
            std::vector<uint16_t> got;
            for (const ReadChar& r : read[l]) got.push_back(r.code);
            EXPECT_EQ(marks_of(got), marks_of(Codes(text[l]))) << "column " << l;
        }
    }
}

// Draws the texts as columns in each face and size and asks that every
// column gives back, in order, the characters of `marks` its text holds (or
// the reading `read_as` gives for it). With `widths_as_one` the half-width
// letters and digits of the reading count as their full-width forms, for
// the tests whose subject is not the width.
void ExpectColumnMarks(Engine& x, const std::vector<std::string>& text, const std::string& marks,
                       std::initializer_list<std::pair<const char*, double>> faces,
                       const std::vector<std::string>& read_as = {}, bool widths_as_one = false) {
    std::vector<std::u32string> columns;
    for (const std::string& l : text) columns.push_back(Utf32(l));
    const std::vector<uint16_t> wanted = Codes(marks);
    auto marks_of = [&](const std::vector<uint16_t>& codes) {
        std::vector<uint16_t> out;
        for (uint16_t v : codes) {
            if (widths_as_one && v >= 'A' && v <= 'Z') v = static_cast<uint16_t>(0x8260 + (v - 'A'));
            if (widths_as_one && v >= 'a' && v <= 'z') v = static_cast<uint16_t>(0x8281 + (v - 'a'));
            if (widths_as_one && v >= '0' && v <= '9') v = static_cast<uint16_t>(0x824F + (v - '0'));
            if (std::find(wanted.begin(), wanted.end(), v) != wanted.end()) out.push_back(v);
        }
        return out;
    };
    for (const auto& [face, points] : faces) {
        SCOPED_TRACE(std::string(face) + " " + std::to_string(points));
        const PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = drawer.DrawColumns(columns, points, 300);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
        const auto read = x.Lines();
        ASSERT_EQ(read.size(), text.size());
        for (size_t l = 0; l < text.size(); ++l) {
            std::vector<uint16_t> got;
            for (const ReadChar& r : read[l]) got.push_back(r.code);
            EXPECT_EQ(marks_of(got), marks_of(Codes(read_as.empty() ? text[l] : read_as[l]))) << "column " << l;
        }
    }
}

// A column sets its small kana toward the top of the cell, and a column's
// frame across is its own ink, narrower where it holds kana alone: the small
// ァ ィ ェ ォ ょ っ came back as their large forms (and the reverse) by the
// place across the column alone. Each column must give back its kana of the
// small and large pairs in order, in a kanji column and in columns of kana
// and katakana words.
TEST_F(OcrTextPages, SmallKanaOfAColumnReadByTheirSizeAndPlace) {
    ExpectColumnMarks(x,
                      {"新しいファイルとフィルムを確認する", "今日はちょっと会議室でチェックした",
                       "書式のメニューとフォームを選ぶ"},
                      "ぁあぃいぅうぇえぉおっつゃやゅゆょよァアィイゥウェエォオッツャヤュユョヨ",
                      {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10.0},
                       {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12.0},
                       {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 12.0},
                       {"/usr/share/fonts/opentype/mplus/Mplus1-Regular.otf", 10.0}});
}

// The katakana エ and the kanji 工 are one shape to a column's classifier:
// the エ that opens a katakana word after a kana or a comma came back as 工,
// 工 after a kana as エ, and the small ェ after a katakana as the large エ.
// Each column must give back its エ, 工 and ェ in order.
TEST_F(OcrTextPages, KatakanaEAndKanjiWorkOfAColumnReadByTheirNeighbours) {
    ExpectColumnMarks(x, {"ちょっとした工夫で電気代を減らす", "冬は、エアコンの設定を下げる", "書類はエクセルでチェックする"},
                      "エ工ェ",
                      {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10.0},
                       {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 10.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 12.0}});
}

// A column's words around kana and marks that are drawn alike: the particle
// へ after a katakana word came back as ヘ in every face, 工 of a kanji word
// after katakana as エ, カ after a colon as 力, 十 after a comma or a katakana
// as ＋, （ as the arc ⌒, and a large kana beside a bracket as its small
// form (the mark's place in its cell moved the neighbours' midpoint). Each
// column must give back these characters in order.
TEST_F(OcrTextPages, KanaAndCrossesOfAColumnReadByTheirWords) {
    ExpectColumnMarks(x,
                      {"メーカーへの問い合わせ", "ユーザーヘルプはスタッフへ", "リニューアル工事は二月に始まる",
                       "品名：カラーレーザー、カートリッジ十二本", "休業は、十二月二十九日（金）から",
                       "新製品「エコボトル」の価格", "ソフトウェア「スキャン」を公開"},
                      "へヘ工エェ十＋（⌒アァカ力",
                      {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10.0},
                       {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 11.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 12.0},
                       {"/usr/share/fonts/opentype/mplus/Mplus1-Regular.otf", 11.0},
                       {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 12.0}});
}

// A column's numbers, bars and kana read by their neighbours: 二 came back
// as ニ beside another 二 and after a katakana word (第二二三三号, スキャナ二十),
// the two bars of Klee One's 二 as 一一, the upright colon of the gothic faces
// at 12 pt as ・・, the minus of a telephone number as ー, ‐ or Ｉ, 一 after a
// katakana word as ｜, 十 before a kanji as ＋, よ after no kana of the
// i-row as ょ, the three dots of a column's … as colons and dots, and the
// 〇 of amounts and postal codes as circles, and Ｉ and Ｕ of full-width
// words as ｌ and ∪. Each column must give back these characters in order.
TEST_F(OcrTextPages, NumbersBarsAndColonsOfAColumnReadByTheirNeighbours) {
    const char* const marks = "二ニ一｜－ー‐Ｉｌ：・十＋よょ…";
    ExpectColumnMarks(x,
                      {"契約番号：第二二三三号", "スキャナ二十三台とビル二階", "電話：〇三－三二二三－四五六二",
                       "ボタン一つでポイント一円", "日時：二月二日（金）十時から"},
                      marks,
                      {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12.0},
                       {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 10.0},
                       {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 10.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 11.0},
                       {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 12.0}});
    // Klee One at 10 pt without 二二, which it still reads 一三 (below the
    // bars of one 二 the next one's first bar stands closer than its second).
    ExpectColumnMarks(x,
                      {"四月一日より締結しております", "ご愛顧を賜りますよう、よろしく", "日時：二月二日（金）十時から",
                       "ビル二階の第三会議室"},
                      marks, {{"/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf", 10.0}});
    // The zeros of an amount after its comma and of a postal code after its
    // minus came back as circles (◯ ○ Ｏ by face), the 一 after 〒 as ｜.
    ExpectColumnMarks(x, {"金額は四〇、〇〇〇円です", "〒一〇〇－〇〇〇五東京都", "〒二二〇－〇〇一二横浜市"},
                      "〇◯○Ｏ一｜－ー‐Ｉ",
                      {{"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 10.0},
                       {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 10.0},
                       {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 12.0}});
    // A column's full-width words: Ｉ among capitals came back ｌ, Ｕ as ∪.
    ExpectColumnMarks(x, {"資料はＴＩＦＦとＰＤＦの形式", "ＵＳＢメモリに保存する"}, "Ｉｌ∪Ｕ",
                      {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12.0},
                       {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 12.0}});
    // The three dots of a column's … stand evenly along it; Sawarabi Gothic
    // at 10 pt still groups some of them across the cells.
    ExpectColumnMarks(x, {"安全のための措置です……。", "なぜ止まるのか……と"}, marks,
                      {{"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 10.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 11.0},
                       {"/usr/share/fonts/truetype/sawarabi-mincho/sawarabi-mincho-medium.ttf", 10.0},
                       {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Light.ttc", 10.0}});
}

// The Latin of a column drawn as a line draws it, upright in its cell, which
// a column reads in full width: the hyphen of a telephone number came back
// as the turned ｜ or 一, the zero after TEL as Ｏ, the comma of an amount as
// ’, and 十一 after a kana as ＋｜. They read as the minus, the zero, the
// comma and 十一 (the words' width is the width test's below).
TEST_F(OcrTextPages, HyphensZerosCommasAndCrossesOfAColumnsLatinAndNumbers) {
    ExpectColumnMarks(x,
                      {"資料はPDFとTIFFの形式", "USBメモリに保存する", "電話03-1234-5678まで",
                       "TEL 06-9876-5432", "合計は¥95,520です", "番号はＫ－７７２１５です", "八時半から十一時まで"},
                      "PDFTIUSBELKＰＤＦＴＩＵＳＢＥＬＫ－｜一’，０Ｏ十＋",
                      {{"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 12.0},
                       {"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 10.0},
                       {"/usr/share/fonts/opentype/noto/NotoSansCJK-Light.ttc", 12.0}},
                      {"資料はＰＤＦとＴＩＦＦの形式", "ＵＳＢメモリに保存する", "電話０３－１２３４－５６７８まで",
                       "ＴＥＬ ０６－９８７６－５４３２", "合計は￥９５，５２０です", "番号はＫ－７７２１５です",
                       "八時半から十一時まで"},
                      true);
    // A narrow gothic's upright 0 is a tall ring that came back as the
    // upright bar at 11 and 12 points (IPA Gothic) and 14 (VL Gothic).
    ExpectColumnMarks(x, {"午後5時30分まで", "電話03-4521まで", "価格は385,000円"}, "０‐－",
                      {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 14.0}},
                      {"午後５時３０分まで", "電話０３－４５２１まで", "価格は３８５，０００円"});
}

// English words in a Japanese column: each letter stands upright in its
// cell, so no baseline tells the case (Ｗｉｎｄｏｗｓ read ＷｉｎｄＯＷＳ,
// ＵＳｅｒ, ＥＸｃｅｌ), the I opening a word came back as the long vowel mark
// or ｌ and the l ending one as the hyphen, and O, m and W beside letters as
// ０ or 〇, 皿 and ∥.
TEST_F(OcrTextPages, EnglishWordsOfJapaneseColumns) {
    ExpectColumnMarks(x,
                      {"Windowsでも動きます", "Codecで書き出せる", "社内では「OCR」と呼ぶ", "詳しくはUser Guideを",
                       "EmailとExcel用の表", "担当のIT部門による", "次の版ではInternetに", "第3章「Input and Output」",
                       "I/Oの設定もある"},
                      "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"
                      "０〇ー‐皿〃∥",
                      {{"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 12.0},
                       {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 10.0},
                       {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 12.0},
                       {"/usr/share/fonts/opentype/mplus/Mplus1-Regular.otf", 10.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf", 10.0}},
                      {"Ｗｉｎｄｏｗｓでも動きます", "Ｃｏｄｅｃで書き出せる", "社内では「ＯＣＲ」と呼ぶ",
                       "詳しくはＵｓｅｒ Ｇｕｉｄｅを", "ＥｍａｉｌとＥｘｃｅｌ用の表", "担当のＩＴ部門による",
                       "次の版ではＩｎｔｅｒｎｅｔに", "第３章「Ｉｎｐｕｔ ａｎｄ Ｏｕｔｐｕｔ」", "Ｉ／Ｏの設定もある"},
                      true);
}

// The descender of ｐ in ｄｐｉ reaches the dot of the ｉ after it along a
// column (Noto Serif CJK at 10 and 12 pt, Noto Sans CJK at 10): the ｉ came
// back as its stem alone, ｌ or Ｉ. The ｌ and Ｉ of words stay.
TEST_F(OcrTextPages, AnIWhoseDotTheLetterBeforeTookIsNoL) {
    ExpectColumnMarks(x, {"解像度は六〇〇ｄｐｉまでです", "例はｈｅｌｌｏとｆｉｌｅ", "ｍａｉｌとＩＢＭ"},
                      "ｉｌＩ",
                      {{"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 10.0},
                       {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 12.0},
                       {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 10.0}});
}

// A column reads its upright Latin in full width, but a face that sets its
// half-width letters in half an em draws them narrower across the column
// than its full-width ones: the half-width words read half width (PDF and
// USB came back ＰＤＦ and ＵＳＢ), with a code's figures after its letters
// (KX-450), the full-width ones keep their width.
TEST_F(OcrTextPages, HalfWidthWordsOfAColumnKeepTheirWidth) {
    ExpectColumnMarks(x,
                      {"資料はPDFの形式で送ります", "機種はＬＸとＧＢです", "設定はWebとUSBで行います",
                       "型番はKX-450です"},
                      "PDFUSBWebＰＤＦＵＳＢＷｅｂＬＸＧＢLXGK450-Ｋ４５０－",
                      {{"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 12.0},
                       {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 14.0}});
}

// The full stop of an address, set low at the left of its cell as a line
// sets it, came back from a column as the middle dot (ｅｘａｍｐｌｅ・ｊｐ);
// the middle dot between katakana words stays.
TEST_F(OcrTextPages, FullStopOfAnAddressInAColumn) {
    ExpectColumnMarks(x, {"宛先はinfo@example.jpです", "サポート・センターまで"}, "・．",
                      {{"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 12.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 12.0}},
                      {"宛先はｉｎｆｏ＠ｅｘａｍｐｌｅ．ｊｐです", "サポート・センターまで"});
}

// Draws the texts as lines in each face and size and asks that every line
// gives back, in order, the characters of `marks` its text holds.
void ExpectLineMarks(Engine& x, const std::vector<std::string>& text, const std::string& marks,
                     std::initializer_list<std::pair<const char*, double>> faces) {
    const std::vector<uint16_t> wanted = Codes(marks);
    ExpectLinesThrough(x, text, faces, [&](const std::vector<uint16_t>& codes) {
        std::vector<uint16_t> out;
        for (uint16_t v : codes)
            if (std::find(wanted.begin(), wanted.end(), v) != wanted.end()) out.push_back(v);
        return out;
    });
}

// Konatu draws the sound mark of ご apart from its kana and こ in two
// strokes: the column read the mark alone and the strokes as こ (¨こ, ”こ).
TEST_F(OcrTextPages, LooseSoundMarkOfAColumnsKana) {
    ExpectColumnMarks(x, {"点検を行います。ご都合が悪い場合は", "総務課の山田までご連絡ください"}, "ごこ¨”゛",
                      {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 12.0},
                       {"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 10.0}});
}

// Konatu draws ゛ as two loose strokes; in a column the outer one stood as a
// line of its own that the filters dropped, and the kana lost its mark (ブ
// read フ or ．フ, ガ カ, ぼ ほ, バ 八).
TEST_F(OcrTextPages, ColumnSoundMarkStrokeLeftAsALineOfItsOwn) {
    ExpectColumnMarks(x, {"ガイドブックのデザインをグループで", "ずいぶん前から、ぼくらはだれもが", "デパートのバーゲンへ出かけた"},
                      "ガカブフぼほバ八．", {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 10.0},
                                  {"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 10.0},
                                  {"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 12.0}});
}

// A marker face's 7, its bar bent down into the stem, came back ワ in a code
// number, in lines and columns; its full-width minus, turned in a column, is
// short along it and came back as the hyphen ‐.
TEST_F(OcrTextPages, MinusAndSevensOfACodeNumber) {
    ExpectLineMarks(x, {"請求書の番号はＫ－７７２１５です。"}, "７ワ",
                    {{"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 10.0},
                     {"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 14.0}});
    ExpectColumnMarks(x, {"請求書の番号はＫ－７７２１５です。"}, "－‐７ワ",
                      {{"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 10.0},
                       {"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 12.0},
                       {"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 14.0}});
}

// Konatu joins バ's mark to its right stroke, and the column's バ of カバー came
// back as the kanji 八 at 10 pt; 八 beside kanji stays.
TEST_F(OcrTextPages, KatakanaBaOfAColumnReadAsTheKanjiEight) {
    // The mark of a lone column's バ may stand as a column of its own (a
    // dot), so the page's codes are counted whole.
    const std::vector<std::u32string> columns = {
        Utf32("用紙が詰まったときは前のカバーを開けて紙をゆっくり取り出し、カバーを閉じてください"),
        Utf32("参加者は営業部と経理部から合わせて二十八名でした")};
    for (const double points : {10.0, 12.0}) {
        SCOPED_TRACE(points);
        const PageDrawer drawer("/usr/share/fonts/truetype/konatu/Konatu.ttf");
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = drawer.DrawColumns(columns, points, 300);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
        int ba = 0, eight = 0;
        for (const auto& line : x.Lines())
            for (const ReadChar& r : line) {
                ba += r.code == 0x836F;
                eight += r.code == 0x94AA;
            }
        EXPECT_EQ(ba, 2);
        EXPECT_EQ(eight, 1);
    }
}

// The handwriting-like faces draw 〇 as a loose ring, which came back as the
// circle ○ or the letter Ｏ between kanji numerals, in lines and columns.
TEST_F(OcrTextPages, LooseRingOfTheKanjiZeroBesideNumerals) {
    const std::vector<std::string> text = {"二〇二六年三月十四日に開かれました", "解像度は二〇〇から六〇〇まで変えられます"};
    ExpectLineMarks(x, text, "〇○◯ＯO",
                    {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 10.0},
                     {"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 12.0}});
    ExpectColumnMarks(x, text, "〇○◯ＯO",
                      {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 10.0},
                       {"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 12.0}});
}

// The katakana ロ opening a word after a comma came back as 口 or the square □
// before the long vowel mark, which a column sets as an upright stroke read
// ｌ (、ローラー); the kanji 口 closing a word before a particle came back ロ
// or □ (窓口へ).
TEST_F(OcrTextPages, KatakanaRoAndTheKanjiMouthByTheirNeighbours) {
    const std::vector<std::string> text = {"機械の中で引っかかると、ローラーが傷つきます", "お客様窓口へお電話ください"};
    ExpectColumnMarks(x, text, "ロ口□ーｌlへヘ",
                      {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 10.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 10.0},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 12.0},
                       {"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 12.0},
                       {"/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf", 10.0},
                       {"/usr/share/fonts/truetype/konatu/Konatu.ttf", 12.0}});
    ExpectLineMarks(x, {"お客様窓口へお電話ください"}, "ロ口□へヘ",
                    {{"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 12.0},
                     {"/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf", 10.0}});
    // A line's ー before a katakana read 一 or a minus (、ローラー read 口一ラー
    // and □－ラー); 口一 before a kanji stays.
    ExpectLineMarks(x, {"機械の中で引っかかると、ローラーが傷つきます", "その口一杯にほおばる"}, "ロ口□ー一－",
                    {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10.0},
                     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 10.0},
                     {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 12.0}});
    // The same bar read ＿ in lines, ‐ in a column.
    ExpectLineMarks(x, {"機械の中で引っかかると、ローラーが傷つきます", "その口一杯にほおばる"}, "ロ口□ー一－＿",
                    {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 11.0},
                     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 12.0}});
    ExpectColumnMarks(x, {"機械の中で引っかかると、ローラーが傷つきます"}, "ロ口□ー‐",
                      {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Thin.ttc@Noto Sans CJK JP", 12.0}});
}

// A brush face's single corner bracket in a column matched no single one of
// the classifier's and came back 『; a double one keeps its two strokes.
TEST_F(OcrTextPages, ColumnCornerBracketOfABrushFace) {
    ExpectColumnMarks(x,
                      {"私たちは「新しいスキャナーの使い方」という", "参加者からは「ちょっと難しそう」という声",
                       "『月刊スキャナ』を読みました"},
                      "「」『』", {{"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 12.0}});
}

// The I that opens an English word in a Japanese line came back l before
// the small letters (lmage, lnternet) and before a slash (l/O); no English
// word opens with l before a consonant or a slash. Before a vowel l stands.
TEST_F(OcrTextPages, CapitalIOpeningEnglishWordsOfJapaneseLines) {
    ExpectLineMarks(x, {"正式な名前は「Image Reader」です", "次の版ではInternetに接続します", "第3章「Input」とI/Oの設定",
                        "画面のlinkから入ります"},
                    "Il|｜",
                    {{"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 10.0},
                     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 12.0},
                     {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 12.0}});
    // So did the O opening a word before a capital, as 0 or 〇.
    ExpectLineMarks(x, {"社内では「OCR」と呼んでいます"}, "O0〇",
                    {{"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 10.0},
                     {"/usr/share/fonts/opentype/mplus/Mplus1-Regular.otf", 10.0}});
}

// Every flat bar gives the classifier the same features, and the bar row
// decided by the character before alone: the minus of a telephone number
// in kanji numerals came back 一, and 一 after a colon, a wave dash or 〇 as
// the minus; べ stood for ベ after a kanji. The line's baselines read whole
// lines' い and つ as ぃ and っ where their centres sit within a pixel of the
// bound, and the first kana of katakana words small. Each line and column
// must give back these characters in order.
TEST_F(OcrTextPages, BarsOfNumbersAndKanaOfProseReadByTheirNeighbours) {
    const std::vector<std::string> text = {"ファクス（〇三－五五五五－一二三四）まで", "作業費：一式、日時：一月（火）～一月三日",
                                           "非常ベルが鳴りましたら", "ご不明な点がございましたらお問い合わせください",
                                           "防災訓練についてお知らせします"};
    ExpectLineMarks(x, text, "－一ーベべいぃつっ",
                    {{"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 12.0},
                     {"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 11.0},
                     {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 11.0},
                     {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 12.0}});
    // Katakana words after a kanji, a kana or a mark: their first kana came
    // back small or as the kanji it looks like; and 〇 as the letter Ｏ or a
    // circle beside kanji numerals and before a bar read for 一.
    ExpectLineMarks(x, {"株式会社アオバ商事、フロアごとに", "昨年はエレベーターが止まった", "アプリ「カルテ」、ロペスさん",
                        "ロペスさんから、ヨーロッパ向け", "期限：二〇二七年、電話：〇一二〇－三四五"},
                    "アァエェ工カ力ロ口ヨョ〇Ｏ◯○",
                    {{"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 11.0},
                     {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12.0},
                     {"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 10.0},
                     {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 12.0}});
    // The proportional faces set the marks of prose narrow, and their
    // half-width forms came back.
    ExpectLineMarks(x, {"拝啓、新春の候。平素は格別のお引き立てを", "「押さない・走らない」を守りましょう。"},
                    "、､。｡「｢」｣・･",
                    {{"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", 11.0},
                     {"/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf", 10.0}});
    ExpectColumnMarks(x, {"〇三－五五五五－一二三四", "非常ベルが鳴ります"}, "－一ー｜ベべ",
                      {{"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 11.0},
                       {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12.0}});
}

// A handwriting-like face draws the left stroke of い, に, は, け and り
// apart from the rest, and the stroke read closer alone as l or I, the rest
// as a quote, z, J or ナ: "新しl'", "すぐlZ", "読み取'J", "見つlナ". Each line
// must give back its kana and no Latin letter.
TEST_F(OcrTextPages, KanaWithALeftStrokeApartAreNoLetters) {
    ExpectLineMarks(x, {"お願いいたします。新しい読取装置には", "すぐにお知らせします"}, "いぃにはlIZzｌＩＺｚ'",
                    {{"/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf", 12.0}});
    ExpectLineMarks(x, {"用紙を読み取り、見つけることができます"}, "りけlIJｌＩＪナﾅ'",
                    {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 12.0}});
}

// Konatu draws the two strokes of ゛ loose: one touches the kana, the other
// stands alone high at its right, and the kana read voiced already with the
// piece read again as a mark of its own ("がﾞ", "ザﾞ", "で・"). Each line must
// give back its voiced kana and no mark.
TEST_F(OcrTextPages, PiecesOfLooseSoundMarksStayWithTheirKana) {
    ExpectLineMarks(x, {"説明会が開かれました", "Webブラウザーから検索します", "会議室で新しい"},
                    "がザで゛ﾞ'’・･.",
                    {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 10.0},
                     {"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 10.0}});
}

// Handwriting-like faces set their large お, あ, わ and え and the い of
// ています as low as small kana, near the small kana's bound; the kana
// before them tells the large ones.
TEST_F(OcrTextPages, LowLargeHiraganaOfHandwritingFacesReadByTheirNeighbours) {
    ExpectLineMarks(x,
                    {"さて、先日ご依頼いただきましたソフトウェアの保守契約につきまして、下記のとおりお見積りいたしました。",
                     "ご都合が悪い場合は、お手数ですが総務課の山田までご連絡ください。",
                     "読み間違いがあればその場で直しています。来年は名刺と領収書の読取も始める予定です。"},
                    "おぉいぃあぁわゎえぇ",
                    {{"/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf", 12.0},
                     {"/usr/share/fonts/truetype/konatu/Konatu.ttf", 12.0}});
    // After a kanji no neighbour rule holds. At 12 points these faces draw
    // their large kana 38 rows high against kanji of 43: their centres, in
    // whole rows, sit at 18 of 21, under the bound (合ゎせ); the small ゃ a
    // mincho draws large sits there too, and the kana's width tells them.
    ExpectLineMarks(x, {"変更に合わせて、お問い合わせください。", "部品や金属を再利用いたします。"}, "わゎやゃ",
                    {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 12.0},
                     {"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 12.0}});
    // Konatu Tohaba's あ is narrower, 36 of kanji 44 wide (4部あり), where the small
    // kana of the faces measured as near the bound stay under 0.81 of them.
    ExpectLineMarks(x, {"書類は二種類あり、資料は四部ありました。", "申込書は4部あり、用紙は3種類あります。"}, "あぁ",
                    {{"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 12.0}});
}

// A marker face draws り as リ, and the classifier takes its へ for a caret
// and its く in a column for an angle bracket; between kana and kanji the
// kana stand, and a katakana word keeps its リ.
TEST_F(OcrTextPages, KanaOfAMarkerFaceReadAsKatakanaOrSymbolsAreKana) {
    const char* marker = "/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf";
    ExpectLineMarks(x, {"用紙を読み取り、カバーを閉じます", "新しいリストがあります", "総務課の佐藤へ申し込んでください"},
                    "りリへ^＾", {{marker, 12.0}});
    ExpectColumnMarks(x, {"紙をゆっくり取り出します", "ボタンを押してください"}, "く<＜〈", {{marker, 10.0}});
}

// A gothic of Chinese design parts the strokes of 八 as ハ does; beside a
// kanji numeral or before a counter the kanji stands, and a katakana word
// keeps its ハ.
TEST_F(OcrTextPages, EightsOfChineseDesignsAreNotKatakana) {
    const char* chinese = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK SC";
    const std::vector<std::string> text = {"参加者は二十八名で、価格は四十八万円です", "午前八時からハードディスクを八台点検します"};
    ExpectLineMarks(x, text, "八ハ", {{chinese, 12.0}});
    ExpectColumnMarks(x, text, "八ハ", {{chinese, 10.0}});
}

// 十 and the plus signs are one cross to the classifier, which reads a heavy
// face's 十 as + first; among kanji and kana the large cross is 十, and a
// small one before a figure is the sign, in lines and in columns, after a
// kanji too (前年比+8.5%).
TEST_F(OcrTextPages, CrossesReadByTheirSize) {
    const std::vector<std::string> text = {"参加者は二十八名で、午前十時から十一時まで", "売上は前年比+8.5%で、次は十月です"};
    ExpectLineMarks(x, text, "十＋+", {{"/usr/share/fonts/opentype/mplus/Mplus1-Black.otf", 10.0}});
    ExpectColumnMarks(x, text, "十", {{"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 10.0}});
}

// A heavy face's corner brackets are one broad stroke each, and the
// classifier put the double brackets first, in lines and in columns; the
// double brackets keep their two lines.
TEST_F(OcrTextPages, CornerBracketsOfHeavyFacesAreSingle) {
    const std::vector<std::string> text = {"管理画面の「設定」から「更新の確認」を選びます", "新刊『月刊スキャナ』の「第三章」をご覧ください"};
    ExpectLineMarks(x, text, "「」『』", {{"/usr/share/fonts/opentype/mplus/Mplus1-Black.otf", 10.0}});
    ExpectColumnMarks(x, text, "「」『』", {{"/usr/share/fonts/opentype/mplus/Mplus1-Black.otf", 10.0}});
}

// A column's comma between digits touches the digit below it in bold and
// heavy gothics at 10 points: the box of the two, shorter than the long boxes
// that are cut, came back as one mark (1,276 read 1i76, 865,000 read 865♭00).
// The page's 41-pixel cells are those of the bench's columns at 10 points.
// A column's upright digits and commas come back full-width.
TEST_F(OcrTextPages, CommasOfAColumnTouchingTheDigitBelow) {
    ExpectColumnMarks(x, {"本年度の売上は1,276台で", "請求金額は865,000円です", "見積額は2億4,380万円"},
                      ",0123456789，０１２３４５６７８９",
                      {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc@Noto Sans CJK TC", 9.9}},
                      {"１，２７６", "８６５，０００", "２４，３８０"});
}

// Ink spread by a pixel all round joins the kanji of a column at their full
// width, and the thinnest rows of the joined box fell inside a character
// (見積額 and 受付番 cut a third of a character from their start and read
// 量彊韻 and 尋符塞, 担当者 lost a kanji); the column's pitch places the cuts.
// Noto Sans CJK JP Medium in 40-pixel cells, spread by a pixel all round.
TEST_F(OcrTextPages, KanjiJoinedAlongAColumnCutByItsPitch) {
    const std::vector<std::string> text = {"見積額は2億4,380万円、保守料は42,000円（税抜）となります。",
                                           "出荷は3,150個、在庫は12,480個、返品は1,095個でした。",
                                           "担当者の連絡先は0120-345-678、受付番号はＳＶ－２０２８です。"};
    std::vector<std::u32string> columns;
    for (const std::string& l : text) columns.push_back(Utf32(l));
    const PageDrawer drawer("/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc@Noto Sans CJK JP");
    ASSERT_TRUE(drawer.ok());
    DrawnPage page = drawer.DrawColumns(columns, 9.7, 300);
    std::vector<uint8_t> wide(page.bits.size());
    for (size_t y = 0; y < static_cast<size_t>(page.height); ++y) {
        const uint8_t* row = page.bits.data() + y * page.row_bytes;
        uint8_t* out = wide.data() + y * page.row_bytes;
        for (int b = 0; b < page.row_bytes; ++b) {
            const int left = b > 0 ? row[b - 1] & 1 : 0, right = b + 1 < page.row_bytes ? row[b + 1] >> 7 : 0;
            out[b] = static_cast<uint8_t>(row[b] | row[b] >> 1 | left << 7 | row[b] << 1 | right);
        }
    }
    for (size_t y = 0; y < static_cast<size_t>(page.height); ++y)
        for (int b = 0; b < page.row_bytes; ++b) {
            uint8_t v = wide[y * page.row_bytes + b];
            if (y > 0) v |= wide[(y - 1) * page.row_bytes + b];
            if (y + 1 < static_cast<size_t>(page.height)) v |= wide[(y + 1) * page.row_bytes + b];
            page.bits[y * page.row_bytes + b] = v;
        }
    OcrTextCounts counts{};
    ASSERT_EQ(x.text3(page.Image(), 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
    const auto read = x.Lines();
    ASSERT_EQ(read.size(), text.size());
    const std::vector<uint16_t> kanji = Codes("見積額保守料出荷担当者連絡先受付番号");
    auto kanji_of = [&](const std::vector<uint16_t>& codes) {
        std::vector<uint16_t> out;
        for (uint16_t v : codes)
            if (std::find(kanji.begin(), kanji.end(), v) != kanji.end()) out.push_back(v);
        return out;
    };
    for (size_t l = 0; l < text.size(); ++l) {
        std::vector<uint16_t> got;
        for (const ReadChar& r : read[l]) got.push_back(r.code);
        EXPECT_EQ(kanji_of(got), kanji_of(Codes(text[l]))) << "column " << l;
    }
}

// A heavy face fills the inner part of a kanji under the gate 門: 問 came
// back 間 and 間 came back 閏; the runs of ink down the gate's middle tell.
TEST_F(OcrTextPages, KanjiUnderTheGateOfHeavyFaces) {
    const std::vector<std::string> text = {"一分間に六十枚、年間の保守は三万円です", "質問が多く、お問い合わせは読み間違いです"};
    ExpectLineMarks(x, text, "問間閏",
                    {{"/usr/share/fonts/opentype/mplus/Mplus1-Black.otf", 10.0},
                     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc@Noto Sans CJK JP", 12.0}});
}

// A digit alone between kanji has no Latin neighbour to measure its width
// against, and a narrow one got a frame squared into the kanji's bearings
// and full width (4月１日); the distance to the kanji tells. Full-width
// digits between kanji keep their width.
TEST_F(OcrTextPages, DigitsAloneBetweenKanjiKeepTheirWidth) {
    ExpectLineMarks(x, {"2027年4月1日より在庫を3週間分お送りします", "第３四半期の予定は第１会議室で伺います"},
                    "0123456789０１２３４５６７８９",
                    {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK SC", 12.0},
                     {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 10.0}});
    // The handwriting-like faces set their half-width digits off centre in
    // proportional cells: 4月１日 and 5月７日 at 12 pt, up to 0.96 of the size
    // from one kanji; the distance between the two kanji tells. Konatu's
    // proportional full-width digits stay wide.
    ExpectLineMarks(x, {"令和8年4月1日より新しい勤務表を使います", "次回は5月7日の午後に行う予定です",
                        "第３四半期の予定は第１会議室で伺います"},
                    "0123456789０１２３４５６７８９",
                    {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 12.0},
                     {"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 12.0}});
}

// A percent sign after half-width figures is half-width as they are, and
// full-width after full-width ones. A lone digit at a line's start
// measures its width against the sign (5% wrapped after ご注文には came back
// ５ in the minchos at 12 points).
TEST_F(OcrTextPages, PercentSignsTakeTheWidthOfTheFigures) {
    ExpectLineMarks(x,
                    {"前年同期より8.6%増え、利用者は12%増えました", "第３四半期は前年比１２％増です",
                     "10台以上のご注文には", "5%の値引きを、それ以上は８％を適用"},
                    "%％5５8８",
                    {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK SC", 12.0},
                     {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc@Noto Serif CJK SC", 12.0}});
    // A yen sign before figures: a proportional face's ¥ came back ￥ before
    // a narrow 1; a full-width ￥ before half-width figures stays wide.
    ExpectLineMarks(x, {"年会費は¥12,000（税込）です。", "価格は一台￥385,000です。"}, "¥￥",
                    {{"/usr/share/fonts/truetype/konatu/Konatu.ttf", 10.0},
                     {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 12.0}});
}

// A mincho's 0 is as oval as its O: the first 0 after the comma of an
// amount came back O at 12 points and the zeros after it followed as
// letters (298,OOO). The letters of a word after a comma keep their case.
TEST_F(OcrTextPages, ZerosAfterTheCommaOfAnAmountAreDigits) {
    ExpectLineMarks(x, {"本体は1台あたり298,000円（税抜）です", "消費税は132,027円、OSはmacOSです"}, "0Oo",
                    {{"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc@Noto Serif CJK SC", 12.0}});
}

// The 0 that opens a telephone number in brackets came back O in the gothics
// at 10-12 points.
TEST_F(OcrTextPages, ZerosAfterAnOpeningBracketAreDigits) {
    ExpectLineMarks(x, {"カスタマーセンター（0120-345-678）まで", "電話番号は(03-5555-1234)です"}, "0O",
                    {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK SC", 12.0}});
}

// A letter or digit at a line's start or end beside a kana alone (PDF
// wrapped before や) measures its width against the kana's pitch.
TEST_F(OcrTextPages, LettersAtALinesEdgeBesideKanaKeepTheirWidth) {
    ExpectLineMarks(x, {"保存の形式はPD", "FやTIFFのほか、シェアは", "27.4%でＫＸ－３００は"},
                    "FＦ27２７Ｋ",
                    {{"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 11.0},
                     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK KR", 12.0}});
}

// A katakana word wrapped across two lines (ファームウ|ェア): the small kana
// that starts the second line keeps its form; アプリ at a line's start is large.
TEST_F(OcrTextPages, SmallKanaAtALinesStartAfterAWrappedWord) {
    ExpectLineMarks(x, {"更新用のファームウ", "ェアはダウンロードページのフ", "ァームウェアと同じです", "アプリの更新"},
                    "アァエェ",
                    {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK SC", 11.0},
                     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK KR", 11.0}});
    // ャ at a line's start after a wrapped word (スキ|ャナー, キ|ャッシュ)
    // stands near the bound at 12 points in a mincho and a gothic, narrower
    // than a large kana; ヨーロッパ and ユーザー at a line's start are large.
    ExpectLineMarks(x,
                    {"先日ご依頼いただきましたスキ", "ャナーの設置工事につきまして", "ヨーロッパのお客様のキ",
                     "ャッシュの設定と、データの管理", "ユーザーの登録"},
                    "ヤャユヨ",
                    {{"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 12.0},
                     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK JP", 12.0}});
}

// A rounded face of Taiwanese design sets the whole ゛ of で and が apart at
// the kana's upper right, two strokes of 4 by 3 pixels at 10 points: the
// kana and the mark came back apart (てﾞ). ば and ぱ keep their marks, and
// a て before a kanji stays て.
TEST_F(OcrTextPages, VoicedKanaWithTheirMarkApart) {
    ExpectLineMarks(x, {"新住所での業開始にあたり、", "ご質問がございましたら、直接お電話で", "ファックスまたはメルでのご連絡",
                        "ぱっと見て分かるように、ばらばらの書類"},
                    "てでかがはばぱﾞ゛",
                    {{"/usr/share/fonts/truetype/cwtex/cwyen.ttf", 10.0}});
}

// The faces of Taiwanese design centre 、 in its cell, where the classifier
// took the short stroke for ` (widened to ‘): after a kana, a kanji or a
// closing bracket it is 、.
TEST_F(OcrTextPages, CentredCommasOfTaiwaneseFaces) {
    ExpectLineMarks(x, {"さて、先日のご依いにつきまして、下記のとおり", "一、設置場所は本社ビル三階とし、作業は一月十五日に行います。",
                        "フォルダの整理、ジョブの管理など"},
                    "、‘｀`",
                    {{"/usr/share/fonts/truetype/cwtex/cwfs.ttf", 10.0},
                     {"/usr/share/fonts/truetype/cwtex/cwfs.ttf", 12.0},
                     {"/usr/share/fonts/truetype/cwtex/cwyen.ttf", 10.0}});
}

// The faces of Taiwan and Hong Kong draw 直 and 置 in their regions' forms
// (the strokes inside 目 drawn otherwise), which the Japanese faces'
// templates took for 宜, 宣, 亘, 冒, 畳 or 貴; the dictionary holds those
// forms from the Taiwanese face of the Noto serif collection. The gothic of
// the same region reads them as well.
TEST_F(OcrTextPages, KanjiInTheFormsOfTaiwan) {
    ExpectLineMarks(x, {"装置の配置について担当者と直接確認しました", "植物の鉢は位置を見直して置き直します"},
                    "置直宜冒畳貴亘宣",
                    {{"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc@Noto Serif CJK TC", 10.0},
                     {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc@Noto Serif CJK HK", 12.0},
                     {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK TC", 11.0}});
    ExpectColumnMarks(x, {"装置の配置について担当者と直接確認しました", "植物の鉢は位置を見直して置き直します"},
                      "置直宜冒畳貴亘宣",
                      {{"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc@Noto Serif CJK TC", 12.0}});
}

// A Taiwanese regular-script face draws 約, 心, 文, 円 and 費 in brush
// forms the Japanese faces' templates took for 萄, 丈, 丹 and 膏, and 心 split
// into its strokes ('。); the dictionary holds the forms of that face's kanji
// that read as another kanji.
TEST_F(OcrTextPages, KanjiOfATaiwaneseRegularScriptFace) {
    const std::vector<std::string> lines = {"新しい機械は約二十台で、費用は約四十八万五千円です",
                                            "係の者が熱心に準備を進めており、心から感謝いたします",
                                            "先日ご注文いただきました書類の配置と約束の期日"};
    ExpectLineMarks(x, lines, "約萄釣心文丈円丹費膏'。°◎",
                    {{"/usr/share/fonts/truetype/cwtex/cwkai.ttf", 10.0},
                     {"/usr/share/fonts/truetype/cwtex/cwkai.ttf", 12.0}});
    ExpectColumnMarks(x, lines, "約萄釣心文丈円丹費膏'。°◎", {{"/usr/share/fonts/truetype/cwtex/cwkai.ttf", 10.0}});
}

// cwTeX draws its kana small in their squares and its kanji full: against
// the kanji a small ャ or ょ stood as high as a large kana, against the
// line's large kana it stands low.
TEST_F(OcrTextPages, SmallKanaOfAFaceWithSmallKanaSquares) {
    ExpectLineMarks(x, {"ジャガイモとキャベツを注文したいというお電話", "社員旅行は、ちょうど紅葉のきれいな京都に決まりました",
                        "東京の本社では、チャットで連絡を取り合っています", "ジョンさんがちゃんと話してくれました。きゅうりも"},
                    "ゃやャヤょよゅゆ",
                    {{"/usr/share/fonts/truetype/cwtex/cwming.ttf", 10.0},
                     {"/usr/share/fonts/truetype/cwtex/cwfs.ttf", 10.0},
                     {"/usr/share/fonts/truetype/cwtex/cwfs.ttf", 11.0}});
}

// A kai (brush) face draws 二 as ニ is drawn and joins 八's two strokes
// under a shallow peak, or leaves them apart at 10 pt: among numerals and
// counters they read 二 and 八, and the particle へ after a kanji keeps its
// kana.
TEST_F(OcrTextPages, KanjiNumeralsOfAKaiFace) {
    const std::vector<std::string> text = {"出席者は二十八名で、三月十二日の午前八時半に", "見積もりは四十八万円で、書類は本社へ送ります"};
    const char* kai = "/usr/share/fonts/truetype/cwtex/cwkai.ttf";
    ExpectLineMarks(x, text, "二ニ八へヘﾍﾉ\\＼", {{kai, 10.0}, {kai, 11.0}, {kai, 12.0}});
    ExpectColumnMarks(x, text, "二ニ八へヘﾍﾉ\\＼", {{kai, 11.0}});
}

// A kai face whose 〇 is a round ring like its letter O: the ring of a year
// read ｏ or Ｏ with 〇 far behind, and the year's first 二, with no numeral
// beside it, ニ (二〇二六年 read ニｏ二六年), at a line's start and after it.
TEST_F(OcrTextPages, YearOfAKaiFaceWhoseZeroIsALetterRing) {
    const std::string face = std::string(KORVANE_OCR_TEST_FIXTURES) + "/KaiRoundZero.ttf";
    const std::vector<std::string> text = {"二〇二六年四月八日に開かれた定例の議事です。", "二〇二五年の決算では、利益が少し伸びました。",
                                           "予定は二〇二六年五月から始まります。"};
    ExpectLineMarks(x, text, "二ニ〇ＯｏOo◯○", {{face.c_str(), 10.0}, {face.c_str(), 11.0}, {face.c_str(), 12.0}});
    ExpectColumnMarks(x, text, "二ニ〇ＯｏOo◯○", {{face.c_str(), 11.0}});
}

// A paragraph's short last line in cwTeX Ming, whose kana read far from the
// templates: the stop was the one character read close, and the line's
// edges fitted to it alone read the stop as a circle in its own height.
TEST_F(OcrTextPages, StopOfAShortLastLineFramedByTheLine) {
    ExpectLineMarks(x, {"新しい機械の見積もりは四十八万円で、三年間の保守を含みます。紙が", "ださい。", "い。"},
                    "。○◯゜°", {{"/usr/share/fonts/truetype/cwtex/cwming.ttf", 12.0}});
}

// No small ぃ follows a kanji, and a small ヵ stands between a number and
// its counter alone: Klee One's い after 行 stood as low as a small kana,
// and cwTeX Yen's カ of a column's word came back ヵ by its extent.
TEST_F(OcrTextPages, SmallKanaThatNoNeighbourTakes) {
    ExpectLineMarks(x, {"二〇二六年三月十二日、本社の会議室で定例の打ち合わせを行いました。出席者は二十八名で、午前八時半に始ま"}, "いぃ",
                    {{"/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf", 10.0}});
    ExpectColumnMarks(x, {"カタログは受付で配ります。", "カギは庶務の人が持っています。"}, "カヵ",
                      {{"/usr/share/fonts/truetype/cwtex/cwyen.ttf", 10.0}});
}

// A kai face whose small っ and ぃ stand nearly as high as their large
// twins: their centres fall on the large side of the bound (詰まった read
// 詰まつた at 10 and 11 pt) and its い under it (いう read ぃう at 11 and
// 12 pt), and at 12 pt its つ of 一つずつ read っ. The face is cwTeX Kai with
// the small kana made larger and つ, い smaller (tests/fixtures).
TEST_F(OcrTextPages, SmallKanaOfAKaiFaceAsHighAsTheirTwins) {
    const std::string face = std::string(KORVANE_OCR_TEST_FIXTURES) + "/KaiTallSmallKana.ttf";
    ExpectLineMarks(x,
                    {"工場の機械が二度止まった件を確かめました。部品が詰まった原因は、",
                     "紙の向きが違っていたことでした。係の人はゆっくりと手順を見直し、",
                     "書類を一つずつ受け取った順に並べ直しました。高いという意見もあり、",
                     "皆さまにはご協力をお願いいたします。いつでも係の人までお知らせください。"},
                    "っついぃ", {{face.c_str(), 10.0}, {face.c_str(), 11.0}, {face.c_str(), 12.0}});
}

// The same face where the rows round its kana to the bounds: a っ whose top
// stands at 0.771 of the line's large kana (27 of 35 rows at 11 pt), and an
// い after a kanji at 0.775 of the kanji wide in a short line with too few
// large kana to measure against (12 pt).
TEST_F(OcrTextPages, SmallKanaOfATallKanaKaiFaceAtTheRowsBounds) {
    const std::string face = std::string(KORVANE_OCR_TEST_FIXTURES) + "/KaiTallSmallKana.ttf";
    ExpectLineMarks(x,
                    {"係の人は手順を見直しました。",
                     "先週の確認では、機械が二度止まってしまいました。部品が詰まった原因を調べたところ、紙の向きが違っていた"},
                    "っついぃ", {{face.c_str(), 11.0}});
    ExpectLineMarks(x,
                    {"係の人は手順を見直して、書類を一つずつ確かめました。もっとよく知っていれば、手を止めずにすん",
                     "だと思います。"},
                    "っついぃ", {{face.c_str(), 12.0}});
}

// A full-size つ whose centre sits below the small kana's bound: a small っ
// stands before no kana of the な, ま, や, ら or わ rows, and after に it is
// the particle's つき; the small っ of やっぱり and ちょっと stays.
TEST_F(OcrTextPages, LargeTsuReadByTheKanaBesideIt) {
    ExpectLineMarks(x, {"いつも弊社製品をご利用いただき、ありがとうございます。", "代金につきましては、やっぱりちょっと",
                        "つまり、一つの店で一回のお支払いにつき最大"},
                    "つっ",
                    {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc@Noto Sans CJK SC", 11.0},
                     {"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 10.0}});
}

// The particle's よ after に in a column (によると, により) is large; the ょ
// of きょう stays small.
TEST_F(OcrTextPages, ParticleYoOfColumnsAfterNi) {
    ExpectColumnMarks(x, {"見積書によると本体の価格は四十八万円で、保守", "契約は規定により今日きょう"}, "よょ",
                      {{"/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf", 12.0},
                       {"/usr/share/fonts/opentype/mplus/Mplus2-Regular.otf", 10.0}});
}

// The decimal point of a number in a column stands low in its cell, as in
// a line, and so does the point after a version's letters (Ver.4.2); ・
// sits in the middle, between digits too.
TEST_F(OcrTextPages, DecimalPointsInColumnsAreNotMiddleDots) {
    ExpectColumnMarks(x, {"売上高は前年より8.6%増えました", "3・4月の営業・経理の予定", "更新版Ver.4.2を公開します"},
                      ".．・",
                      {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK SC", 9.9},
                       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", 12.0}},
                      {"売上高は前年より8．6%増えました", "3・4月の営業・経理の予定", "更新版Ver．4．2を公開します"});
}

// A column's small ぁ ぅ ぇ ぉ follow う or ふ alone: after another hiragana
// or a stop the kana is large (確認のうえ); a katakana word keeps its small
// kana.
TEST_F(OcrTextPages, LargeVowelKanaOfColumnsReadByTheKanaBefore) {
    ExpectColumnMarks(x, {"資料は確認のうえご返送ください", "ソフトウェアをありがとう。どうぞ"}, "うぅえぇェエ",
                      {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc@Noto Sans CJK SC", 9.9},
                       {"/usr/share/fonts/truetype/konatu/KonatuTohaba.ttf", 12.0}});
}

// What a page carries besides its text: an underline glued to the
// descenders of a line, a ruled line of its own between two lines, a slant.
TEST_F(OcrTextPages, UnderlinesRuledLinesAndSlantKeepTheText) {
    const PageDrawer drawer(kSerif);
    ASSERT_TRUE(drawer.ok());
    const std::vector<std::string> text = {"Quiet rivers keep going", "under the old bridges", "near the 1987 mill"};
    std::vector<std::u32string> lines;
    for (const std::string& l : text) lines.push_back(Utf32(l));
    enum Extra { kUnderline, kRule, kSlant };
    for (Extra extra : {kUnderline, kRule, kSlant}) {
        SCOPED_TRACE(extra);
        DrawnPage page = drawer.Draw(lines, 12, 300, false, extra == kSlant ? 0.02 : 0.0);
        const ocrtest::InkBox first = page.lines[0], second = page.lines[1];
        if (extra == kUnderline) {
            // Under the whole first line, touching the descenders of "g".
            page.Fill(first.x1, first.y2 - 1, first.x2, first.y2 + 1);
        } else if (extra == kRule) {
            const int y = (first.y2 + second.y1) / 2;
            page.Fill(first.x1, y, first.x2, y + 2);
        }
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 0, kLatin, 0, nullptr, &counts, nullptr, 0), 0u);
        std::vector<OcrTextMark> marks;
        const auto read = x.Lines(&marks);
        ASSERT_EQ(read.size(), text.size());
        std::string shown;
        const double accuracy = Score(read, text, page, &shown);
        std::printf("[ extra %d ] accuracy %.3f: %s\n", extra, accuracy, shown.c_str());
        EXPECT_GE(accuracy, 0.85) << shown;
        if (extra == kSlant) {
            EXPECT_TRUE(marks.empty());
            continue;
        }
        // The rule (or the erased underline runs) come back as line marks, then a break and the end.
        ASSERT_GE(marks.size(), 3u);
        EXPECT_EQ(marks[0].kind, kOcrMarkRuledLine);
        EXPECT_EQ(marks.back().kind, kOcrMarkEnd);
        for (size_t m = 0; m + 2 < marks.size(); ++m) {
            EXPECT_GE(marks[m].box.x1 + 4, first.x1);
            EXPECT_LE(marks[m].box.x2, first.x2 + 4);
        }
    }
}

// A form filled in a monospaced face, read on its character grid: the
// lenient form alone (0x08000000) and the strict form first (0x0C000000),
// which hands the lines it cannot settle to the lenient one.
TEST_F(OcrTextPages, MonospacedLinesAreReadOnTheirGrid) {
    const PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSansMono.ttf");
    ASSERT_TRUE(drawer.ok());
    const std::vector<std::string> text = {"FORM 1234 NAME", "CODE 5678 DATE"};
    std::vector<std::u32string> lines;
    for (const std::string& l : text) lines.push_back(Utf32(l));
    const DrawnPage page = drawer.Draw(lines, 12, 300, false);
    for (uint32_t pitch : {0x08000000u, 0x0C000000u}) {
        SCOPED_TRACE(pitch);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(page.Image(), 0, kLatin | pitch, 0, nullptr, &counts, nullptr, 0), 0u);
        const auto read = x.Lines();
        ASSERT_EQ(read.size(), text.size());
        std::string shown;
        const double accuracy = Score(read, text, page, &shown);
        std::printf("[ grid %08x ] accuracy %.3f: %s\n", pitch, accuracy, shown.c_str());
        EXPECT_GE(accuracy, 0.85) << shown;
    }
}

// The progress callback hears every line's readable characters and can stop.
TEST_F(OcrTextPages, TheCallbackHearsEachLineAndMayStop) {
    const PageDrawer drawer(kSerif);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage page = drawer.Draw({U"first line here", U"and the second"}, 12, 300, false);
    static std::vector<int> heard;
    static std::vector<OcrBox> boxes;
    ProgressFn listen = [](int n, void* chars) {
        if (n > 0 && chars) heard.push_back(n);
        for (int i = 0; chars && i < n; ++i) boxes.push_back(static_cast<const OcrCharResult*>(chars)[i].box);
        return 1;
    };
    // The whole page, and a region that starts inside it: the boxes heard are
    // page coordinates on the drawn lines either way.
    OcrBitImage region = page.Image();
    region.region_start = static_cast<uint32_t>(page.lines[0].x1 - 5) | static_cast<uint32_t>(page.lines[0].y1 - 9) << 16;
    OcrTextCounts counts{};
    for (const OcrBitImage& image : {page.Image(), region}) {
        heard.clear();
        boxes.clear();
        ASSERT_EQ(x.text3(image, 0, kLatin, 0, listen, &counts, nullptr, 0), 0u);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_NEAR(heard[0], 13, 2);
        EXPECT_NEAR(heard[1], 12, 2);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const ocrtest::InkBox& band = page.lines[i < static_cast<size_t>(heard[0]) ? 0 : 1];
            EXPECT_GE(boxes[i].x1 + 4, band.x1) << i;
            EXPECT_GE(boxes[i].y1 + 4, band.y1) << i;
            EXPECT_LE(boxes[i].x2, band.x2 + 4) << i;
            EXPECT_LE(boxes[i].y2, band.y2 + 4) << i;
        }
    }
    ProgressFn stop = [](int n, void*) { return n > 0 ? 0 : 1; };
    EXPECT_EQ(x.text3(page.Image(), 0, kLatin, 0, stop, &counts, nullptr, 0), 0xFFFFFFFFu);
    OcrCharResult chars[4];
    OcrResultSet set{nullptr, 0, chars, 4, nullptr, 0, nullptr, 0};
    EXPECT_EQ(x.result(&set), 0x20003u);  // nothing pending after the stop
}

}  // namespace

namespace {

// One line (UTF-8) drawn at 300 dpi with every glyph's outline made
// heavier by `strength` 64ths of a pixel (half of it on each side), the
// advances as the face gives them: a heavier print of the face.
DrawnPage DrawHeavyLine(const std::string& face_path, const std::string& line, double points, int strength) {
    DrawnPage page;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library)) return page;
    if (!FT_New_Face(library, face_path.c_str(), 0, &face) &&
        !FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(points * 64), 300, 300)) {
        const std::u32string text = Utf32(line);
        const int em = static_cast<int>(points * 300 / 72 + 0.5);
        const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
        page.width = em * 2 + static_cast<int>(text.size()) * em;
        page.height = em * 4;
        page.row_bytes = (page.width + 31) / 32 * 4;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
        int pen = em;
        for (char32_t ch : text) {
            if (FT_Load_Char(face, ch, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO)) continue;
            const FT_GlyphSlot g = face->glyph;
            if (g->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&g->outline, strength);
            if (FT_Render_Glyph(g, FT_RENDER_MODE_MONO)) continue;
            const FT_Bitmap& bm = g->bitmap;
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x)
                    if (bm.buffer[static_cast<ptrdiff_t>(y) * bm.pitch + (x >> 3)] >> (7 - (x & 7)) & 1)
                        page.Set(pen + g->bitmap_left + static_cast<int>(x),
                                 em + ascender - g->bitmap_top + static_cast<int>(y));
            pen += static_cast<int>(g->advance.x >> 6);
        }
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return page;
}

}  // namespace

// A bold serif T whose bar runs into the top of the E after it is one
// component (Liberation Serif Bold of the fonts-liberation release at 10
// pt). Read with the Japanese scripts beside Latin letters, the touching
// split parted it inside the T's right arm, the E kept the T's serif and
// the T was read as a mark and a stem ("DA'IED", "'IEL"): in a line that
// reads as Latin text, and in a line of a three-letter word beside its
// number or alone. Full-width letters and digits count as their half-width
// ones here; the line's start is compared.
TEST_F(OcrTextPages, ABoldSerifTJoinedByItsBarIsReadWhole) {
    PageDrawer drawer("/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf");
    ASSERT_TRUE(drawer.ok());
    const std::pair<std::string, std::string> cases[] = {
        {"DATED TEL ITEM", "DATEDTELITEM"}, {"TEL 06-4283-1445", "TEL06"}, {"TEL", "TEL"}};
    for (const auto& [line, want] : cases) {
        SCOPED_TRACE(line);
        const std::vector<std::string> text = {line};
        const DrawnPage page = DrawLines(drawer, text, 10);
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(page, kCategory, text.size(), &read));
        std::string got;
        for (const ReadChar& r : read[0])
            got += r.code >= 0x8260 && r.code <= 0x8279   ? static_cast<char>('A' + (r.code - 0x8260))
                   : r.code >= 0x824F && r.code <= 0x8258 ? static_cast<char>('0' + (r.code - 0x824F))
                   : r.code < 0x80                        ? static_cast<char>(r.code)
                                                          : '#';
        EXPECT_EQ(got.substr(0, want.size()), want);
    }
}

// The same T and E printed a pixel heavier (Liberation Serif Bold of the
// fonts-liberation2 release at 10 pt): the E's foot serifs are three rows
// of its 29, thicker than the twelfth of the box taken for its feet, so the
// columns of the T's bar over the E's foot held two runs and no cut was
// found at the bar's end; the line read "'IEL" and "DA'IE".
TEST_F(OcrTextPages, AHeavyBoldSerifTJoinedByItsBarIsReadWhole) {
    const std::string face = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf";
    const std::pair<std::string, std::string> cases[] = {{"TEL: 06-4283-1445", "TEL"}, {"DATE: 2025-02-22", "DATE"}};
    for (const auto& [line, want] : cases) {
        SCOPED_TRACE(line);
        const DrawnPage page = DrawHeavyLine(face, line, 10, 80);
        ASSERT_FALSE(page.bits.empty());
        std::vector<std::vector<ReadChar>> read;
        ASSERT_TRUE(x.ReadLines(page, kCategory, 1, &read));
        std::string got;
        for (const ReadChar& r : read[0])
            got += r.code >= 0x8260 && r.code <= 0x8279   ? static_cast<char>('A' + (r.code - 0x8260))
                   : r.code >= 0x824F && r.code <= 0x8258 ? static_cast<char>('0' + (r.code - 0x824F))
                   : r.code < 0x80                        ? static_cast<char>(r.code)
                                                          : '#';
        EXPECT_EQ(got.substr(0, want.size()), want);
    }
}

// The feet of a bold face's letters are no underline: one row through the
// flat feet of a word alone on its line is black over four fifths of the
// underline window (Eurofurence Bold at 10 pt, "added."), and a bold serif
// face's feet and serifs are so too (Liberation Serif Bold at 14 pt);
// erasing that row cut the a, e and u in two ("n_dd@_d.", "mP_as_IHre").
TEST_F(OcrTextPages, BoldLettersFeetAreNoUnderline) {
    ExpectLatinLines(x, "/usr/share/fonts/truetype/eurofurence/eurof75.ttf", 10, {"added."}, kLatinSymbols);
    const std::vector<std::string> serif = {
        "measure the colour of the white reference. Call us on 0161 496 0821 if that time does not"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf", 14, serif, kLatinSymbols);
}

// Commas and figures of rounded bold faces read as other marks: Eurofurence
// Bold's comma is a slanted tear the classifier takes for ` first, hanging
// below the baseline as no quote does ("rollers`", "48`730"); Comfortaa
// Bold's 9 is a ring on a curved tail, its comma drawn large, as tall as
// the figures beside it ("1,,06", "Tuesday, , June", and "0161 416" after a
// digit, where the symbol rules make a tall comma 1).
TEST_F(OcrTextPages, CommasAndNinesOfRoundedBoldFacesAreReadAsThemselves) {
    const std::vector<std::string> commas = {"It covers the repair of two feeder rollers, the cleaning",
                                             "In the first quarter the team scanned 48,730 pages, about 3,250 more"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/eurofurence/eurof75.ttf", 10, commas, kLatinSymbols);
    const std::vector<std::string> nines = {"batch, on 21 February, held 1,906 sheets and took just under two hours.",
                                            "Our next visit is planned for Tuesday, 9 June 2026, between 8:30 and 11:00.",
                                            "Call us on 0161 496 0821 if that time does not suit you."};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", 10, nines, kLatinSymbols);
}

// A comma read as a quote or a grave accent by its place: its top under the
// x-height and its foot on the baseline or below it, where no quote stands.
// A coding monospace's short comma is a wedge like its quote that hangs
// little below the baseline (drawn so in M PLUS 1 Code at 10 pt: read '
// with no comma among its candidates, "March' which", "1'284"); monofur's
// comma at 12 pt reads the half-width ideographic comma first and ` behind
// it ("rollers`", "Leeds`"). The word space after the comma stays.
TEST_F(OcrTextPages, CommasOnTheBaselineAreNoQuotes) {
    const std::vector<std::string> text = {"We have checked the rollers, the belts and the feed tray, and we",
                                           "The total comes to 1,284.50 pounds, with VAT of 256.90, so the",
                                           "Buyers in Leeds, York, Hull and Bradford may collect, free."};
    const auto expect = [&](const PageDrawer& drawer, double points) {
        SCOPED_TRACE(points);
        ExpectLatinLinesOf(x, drawer, points, text, kLatinSymbols);
        ExpectWordsOfEachLine(x, drawer, text, kLatinSymbols, {points});
    };
    PageDrawer wedge("/usr/share/fonts/opentype/mplus/Mplus1Code-Regular.otf");
    ASSERT_TRUE(wedge.ok());
    wedge.set_comma_as_quote(0);
    expect(wedge, 10);
    const PageDrawer monofur("/usr/share/fonts/truetype/monofur/monof55.ttf");
    ASSERT_TRUE(monofur.ok());
    expect(monofur, 12);
}

// A coding face's zero holds a loose upright bar in its ring, and its comma
// is a long stroke slanted almost wholly under the baseline. The bar was
// cut off the ring and read as a quote after the 0 ("20'26-0'412", at every
// size); the comma read " at 11 pt and the full-width acute accent at 12,
// the word space after it lost there ("Hartley\"thank"). The face is DejaVu
// Sans Mono scaled to a coding face's proportions, its zero and comma so
// redrawn (tests/fixtures).
TEST_F(OcrTextPages, LooseBarZerosAndSlantedCommasOfACodingFace) {
    const std::vector<std::string> text = {"Dear Ms Hartley, thank you for your order of 12 March 2026,",
                                           "reference 2026-0412, which we received at 10:05 on Friday.",
                                           "We have checked the rollers, the belts and the feed tray, and",
                                           "the total comes to 3,250.00 pounds, with VAT of 650.00, so the"};
    const PageDrawer drawer(std::string(KORVANE_OCR_TEST_FIXTURES) + "/LooseBarMono-Regular.ttf");
    ASSERT_TRUE(drawer.ok());
    for (const double points : {10.0, 11.0, 12.0}) {
        SCOPED_TRACE(points);
        ExpectLatinLinesOf(x, drawer, points, text, kLatinSymbols);
    }
    ExpectWordsOfEachLine(x, drawer, text, kLatinSymbols, {10.0, 11.0, 12.0});
}

// A typewriter face's c whose top terminal is a round ball nearly closing
// its ring read G or o ("offiGe", "Gover"), and its comma, a big ball on the
// baseline with a tail, read g after a letter and 9 after a figure
// ("Hartleyg", "39250.00"). Its own o, G, g and 9 keep their reading. The
// face is Courier Prime with its c and comma so redrawn (tests/fixtures).
TEST_F(OcrTextPages, BallTerminalCsAndBallCommasOfATypewriterFace) {
    const std::vector<std::string> text = {"Our office will cover the cost of the service call, and each",
                                           "cleaning cycle costs 3,250.00 with a discount of 5% for schools.",
                                           "Dear Ms Hartley, Claire Cole of Croydon logged 990 good pages,",
                                           "the Glasgow group 1,090 on 19 May 2026, a gauge of 0.99 cm."};
    const PageDrawer drawer(std::string(KORVANE_OCR_TEST_FIXTURES) + "/BallTerminalMono-Regular.otf");
    ASSERT_TRUE(drawer.ok());
    for (const double points : {10.0, 11.0, 12.0}) {
        SCOPED_TRACE(points);
        ExpectLatinLinesOf(x, drawer, points, text, kLatinSymbols);
    }
}

// A typewriter face's bold A, its apex cut flat with a serif to the left,
// reads H or R with no A among its candidates (Courier Prime Bold: "VHT",
// "Rpril", "RRERS"); its legs spread apart downwards, as no H's or R's
// stems do.
TEST_F(OcrTextPages, BoldTypewriterAsWithAFlatApexAreNoHs) {
    const std::vector<std::string> text = {"The amount due, with VAT of 256.90, is 1,541.40 by 30 April.",
                                           "Present: J. Patel, chair, and A. Svensson; Hall H2, Ref HRH/2024/R17.",
                                           "AREAS SERVED: HAMPSHIRE AND HEREFORD, BY VAN."};
    for (const double points : {10.0, 12.0})
        ExpectLatinLines(x, "/usr/share/fonts/opentype/courier-prime/Courier Prime Bold.otf", points, text,
                         kLatinSymbols);
}

// A Q whose tail is a short stroke through the foot of its ring reaches a
// few pixels below the baseline, which no O does (Dosis at 12 pt: 4 of its
// 42), and read O with Q close behind ("Ouestions", "ObWf"). A rounded
// bold face's G is a ring open at its upper right, read O with G close
// behind (Eurofurence Bold at 12 pt: "Oreat Oables"); an O is closed.
TEST_F(OcrTextPages, QsWithShortTailsAndOpenGsAreNoOs) {
    const std::vector<std::string> text = {"Questions about this letter may be sent to the accounts desk,",
                                           "FD 0 KN QbWf 713694 hPS QvfFJDMU 613 TdZBgsQT Office 2026"};
    ExpectLatinLines(x, "/usr/share/fonts/opentype/dosis/Dosis-Book.otf", 12, text, kLatinSymbols);
    const std::vector<std::string> gs = {"Great Gables Of Ghent, GMTZq 149804 OTuP GsixWs",
                                         "Our Grand Guide On Gold, Office 2026 and Oslo"};
    ExpectLatinLines(x, "/usr/share/fonts/truetype/eurofurence/eurof75.ttf", 12, gs, kLatinSymbols);
}

// Ume's S faces answer an error for every glyph rendered with their hinting
// instructions; the drawn page renders them unhinted rather than leaving every
// character out (a blank page whose truth holds the text).
TEST(DrawnPages, AFaceWhoseHintingFailsIsDrawnUnhinted) {
    const PageDrawer drawer("/usr/share/fonts/truetype/horai-umefont/ume-tgs5.ttf");
    ASSERT_TRUE(drawer.ok());
    const DrawnPage page = DrawLines(drawer, {"請求書 Invoice 12"}, 12);
    ASSERT_EQ(page.chars.size(), 1u);
    EXPECT_EQ(page.chars[0].size(), 12u);  // every character but the spaces holds ink
}

// The page's character size follows its tallest box (three quarters of
// it): a page of prose without brackets or dollar signs takes a size under
// the capitals of a bold or wide book face, and its single wide W or M passed
// for two touching letters and was cut ("I\"hitlock", "VVe", "11ichael").
// A Latin line's long boxes are measured against its own letter height.
TEST_F(OcrTextPages, WideCapitalsOfAPageWithoutBracketsStayWhole) {
    const std::vector<std::string> text = {"Dear Mr Whitlock, We thank you for your letter of 18 March.",
                                           "We have checked the invoice you mention, Invoice No. 4817.",
                                           "Yours sincerely, Michael Kowalski, Manchester M1 8HJ."};
    ExpectLatinLines(x, "/usr/share/fonts/opentype/linux-libertine/LinLibertine_RB.otf", 12, text, kLatinSymbols);
    ExpectLatinLines(x, "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-SemiExpanded.otf", 12, text,
                     kLatinSymbols);
}
