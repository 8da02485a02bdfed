// The text driver's later passes through the text exports, on pages drawn
// with FreeType in the held-out Japanese face and read with the
// dictionaries of the tree: the lattice mode with the language model (the
// test double of the library, bound from the engine's folder), the
// horizontal runs in vertical lines, and the two-way direction choice by the
// bigram table.
#include "ocr/base/OcrRecords.h"
#include "ocr/base/SearchRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::Orientocr;
using ocrtest::PageDrawer;

using ProgressFn = int (*)(int, void*);
using Text3Fn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, uint32_t, ProgressFn, OcrTextCounts*, const uint16_t*,
                             uint32_t);
using ResultFn = uint32_t (*)(OcrResultSet*);
using SearchFn = uint32_t (*)(OcrResultSet*, OcrSearchRequest*);
using SizeFn = uint32_t (*)();
using BigramFn = uint32_t (*)(const char*, const char*, uint32_t);

constexpr uint32_t kCategory = 0x0201FFFF;  // the orientation plug-in's word
constexpr uint32_t kLattice = 0x00800000;

const std::string kGothic = KORVANE_HELD_OUT_JAPANESE_FACE;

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

// Shift_JIS codes of a UTF-8 text (one code per character).
std::vector<uint16_t> Codes(const std::string& utf8) {
    const std::string sjis = plat::Utf8ToCp932(utf8);
    std::vector<uint16_t> out;
    for (size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        if (plat::IsCp932LeadByte(b) && i + 1 < sjis.size())
            out.push_back(static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(sjis[++i])));
        else
            out.push_back(b);
    }
    return out;
}

// A page with another page's bits copied in at (x, y).
struct Canvas {
    int width, height, row_bytes;
    std::vector<uint8_t> bits;
    Canvas(int w, int h) : width(w), height(h), row_bytes((w + 31) / 32 * 4), bits(static_cast<size_t>(row_bytes) * h) {}
    void Put(const DrawnPage& p, int x, int y) {
        for (int py = 0; py < p.height; ++py)
            for (int px = 0; px < p.width; ++px)
                if (p.bits[static_cast<size_t>(py) * p.row_bytes + px / 8] & (0x80 >> (px % 8))) {
                    const int X = x + px, Y = y + py;
                    if (X < width && Y < height)
                        bits[static_cast<size_t>(Y) * row_bytes + X / 8] |= static_cast<uint8_t>(0x80 >> (X % 8));
                }
    }
    OcrBitImage Image(int x1, int y1, int x2, int y2) const {
        return {300u | static_cast<uint32_t>(row_bytes) << 16,
                static_cast<uint32_t>(height),
                bits.data(),
                static_cast<uint32_t>(x1 | y1 << 16),
                static_cast<uint32_t>(x2 | y2 << 16),
                nullptr,
                0};
    }
};

// The engine started with the tree's dictionaries from a folder of its own,
// optionally with the language-model double beside it (then with the
// language model on).
struct Engine {
    std::string folder;
    Orientocr e;
    Text3Fn text3 = e.Entry<Text3Fn>("yobl_ocr_text3");
    ResultFn result = e.Entry<ResultFn>("yobl_ocr_result");
    SearchFn search = e.Entry<SearchFn>("yobl_ocr_result_search");
    SizeFn searchSize = e.Entry<SizeFn>("yobl_ocr_get_searchword_size");
    BigramFn initBigram = e.Entry<BigramFn>("yobl_ocr_init_bigram");
    uint32_t start = 1;

    static std::string Folder(bool languageModel) {
        if (!languageModel) return plat::test::TreeFile(KORVANE_OCR_DIR);
        const std::string f = plat::test::MakeTreeFolder(KORVANE_OCR_DIR, "lm");
        for (const char* n : {"orientocr.so", "pthread.so", "binarizer.so", "tableocr.so"})
            std::filesystem::copy_file(plat::test::TreeFile(KORVANE_OCR_DIR) + "/" + n, f + "/" + n);
        std::filesystem::copy_file(std::string(KORVANE_OCR_DOUBLES_DIR) + "/Onxipq9alocrl.so", f + "/Onxipq9alocrl.so");
        return f;
    }
    explicit Engine(bool languageModel = false) : folder(Folder(languageModel)), e(folder) {
        if (!e.initGlobalization) return;
        const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        const ocrtest::OcrInitOptions options{8, languageModel ? 1u : 0u};
        start = e.initGlobalization(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(),
                                    p[5].c_str(), p[6].c_str(), p[7].c_str(), languageModel ? "data" : nullptr,
                                    nullptr, "SHIFT_JIS", &options);
        if (start == 0) start = e.initMqdf((dir + "3all_reduceM.mqdf").c_str());
    }
    // The pending characters (the whole array, its end record included).
    std::vector<OcrCharResult> Chars(std::string* searchText = nullptr) const {
        std::vector<OcrCharResult> chars(2048);
        OcrResultSet set{nullptr, 0, chars.data(), static_cast<uint32_t>(chars.size()), nullptr, 0, nullptr, 0};
        std::vector<char> text(8192);
        OcrSearchRequest request{text.data(), static_cast<uint16_t>(text.size())};
        if (search(&set, searchText ? &request : nullptr) != 0) return {};
        // A call without a search text leaves the request as it was.
        if (searchText) searchText->assign(text.data(), strnlen(text.data(), request.length));
        chars.resize(set.char_count);
        return chars;
    }
};

bool Structural(uint16_t c) { return (c >= 0x000A && c <= 0x000C) || c == 0x0020 || c == 0x8140 || c >= 0xFFFD; }

// The codes of the characters, structural records and spaces left out.
std::vector<uint16_t> TextCodes(const std::vector<OcrCharResult>& chars) {
    std::vector<uint16_t> out;
    for (const OcrCharResult& c : chars)
        if (!Structural(c.candidates[0].code)) out.push_back(c.candidates[0].code);
    return out;
}

// The lines of a result in reading order, each its text codes.
std::vector<std::vector<uint16_t>> TextLines(const std::vector<OcrCharResult>& chars) {
    std::vector<std::vector<uint16_t>> lines(1);
    for (const OcrCharResult& c : chars) {
        const uint16_t code = c.candidates[0].code;
        if (code == kOcrCodeLineEnd && !lines.back().empty()) lines.emplace_back();
        if (!Structural(code)) lines.back().push_back(code);
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

uint16_t FoldDigit(uint16_t c) { return c >= 0x824F && c <= 0x8258 ? static_cast<uint16_t>('0' + (c - 0x824F)) : c; }

// Lattice mode with the language model: the recognisers' hypotheses reach
// the library in page coordinates (the double writes the boxes of the chosen
// path as the search text) and the corrected copy (the double reverses the
// characters) becomes the result. The region lies well inside the page, so
// that boxes left in window coordinates would fall outside it.
TEST(OcrTextDriver, LatticeModeHandsTheLatticeInPageCoordinatesToTheLanguageModel) {
    Engine x(true);
    ASSERT_EQ(x.start, 0u);
    ASSERT_TRUE(x.text3 && x.search && x.searchSize);
    const PageDrawer drawer(kGothic);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage drawn = drawer.Draw({Utf32("日本語の文字を読む")}, 12, 300, false);
    constexpr int kLeft = 200, kTop = 120;
    Canvas canvas(drawn.width + 260, drawn.height + 160);
    canvas.Put(drawn, kLeft, kTop);
    const OcrBitImage image = canvas.Image(kLeft - 3, kTop - 3, canvas.width - 1, canvas.height - 1);

    OcrTextCounts counts{};
    ASSERT_EQ(x.text3(image, 0, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
    const std::vector<OcrCharResult> plain = x.Chars();
    ASSERT_GE(TextCodes(plain).size(), 7u);

    ASSERT_EQ(x.text3(image, 0, kCategory | kLattice, 1, nullptr, &counts, nullptr, 0), 0u);
    std::string text;
    const std::vector<OcrCharResult> corrected = x.Chars(&text);
    ASSERT_EQ(corrected.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(corrected[i].candidates[0].code, plain[plain.size() - 1 - i].candidates[0].code) << i;
    EXPECT_EQ(counts.chars_lines & 0xFFFF, corrected.size());

    // One line per character of the path, each the box of a character read.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(x.searchSize(), text.size());
    size_t boxes = 0;
    const ocrtest::InkBox& band = drawn.lines[0];
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        int x1, y1, x2, y2;
        ASSERT_EQ(std::sscanf(text.substr(at, end - at).c_str(), "%d,%d,%d,%d", &x1, &y1, &x2, &y2), 4);
        EXPECT_GE(x1 + 4, kLeft + band.x1);
        EXPECT_GE(y1 + 4, kTop + band.y1);
        EXPECT_LE(x2, kLeft + band.x2 + 4);
        EXPECT_LE(y2, kTop + band.y2 + 4);
        bool read = false;
        for (const OcrCharResult& c : plain)
            read = read || (c.box.x1 == x1 && c.box.y1 == y1 && c.box.x2 == x2 && c.box.y2 == y2);
        EXPECT_TRUE(read) << text.substr(at, end - at);
        ++boxes;
        at = end + 1;
    }
    EXPECT_EQ(boxes, TextCodes(plain).size());

    // Without the lattice bit the correction runs in place and no search
    // text is made.
    ASSERT_EQ(x.text3(image, 0, kCategory, 1, nullptr, &counts, nullptr, 0), 0u);
    EXPECT_EQ(TextCodes(x.Chars(&text)), TextCodes(corrected));
    EXPECT_EQ(text, "");
    EXPECT_EQ(x.searchSize(), 0u);
}

// A pair of digits set across a vertical column (one cell, two narrow
// glyphs side by side): the vertical reading takes the pair for one
// character; the horizontal-in-vertical pass reads its box again across
// and puts the two digits in its place.
TEST(OcrTextDriver, HorizontalDigitsInAVerticalColumnAreReadAcross) {
    Engine x;
    ASSERT_EQ(x.start, 0u);
    const PageDrawer drawer(kGothic);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage column = drawer.Draw({Utf32("平成　年の春")}, 12, 300, true);
    const DrawnPage digits = drawer.Draw({Utf32("25")}, 9, 300, false);
    ASSERT_EQ(column.chars[0].size(), 5u);  // the blank cell has no box
    Canvas canvas(column.width, column.height);
    canvas.Put(column, 0, 0);
    const auto& cells = column.chars[0];
    const int cx = (cells[1].x1 + cells[1].x2) / 2, cy = (cells[1].y2 + cells[2].y1) / 2;
    const ocrtest::InkBox& pair = digits.lines[0];
    canvas.Put(digits, cx - (pair.x1 + pair.x2) / 2, cy - (pair.y1 + pair.y2) / 2);
    const OcrBitImage image = canvas.Image(0, 0, canvas.width - 1, canvas.height - 1);

    std::vector<std::vector<uint16_t>> read[2];
    for (int on = 0; on < 2; ++on) {
        ASSERT_EQ(x.e.setParam("RecognizeHorzStrInVertStr", on ? "true" : "false"), 0u);
        OcrTextCounts counts{};
        ASSERT_EQ(x.text3(image, 1, kCategory, 0, nullptr, &counts, nullptr, 0), 0u);
        EXPECT_EQ((counts.line_ends_direction >> 16) & 0xFF, 1u);
        read[on] = TextLines(x.Chars());
    }
    ASSERT_EQ(x.e.setParam("RecognizeHorzStrInVertStr", nullptr), 0u);
    // Off: the column's five characters and the pair as one, not a digit.
    ASSERT_EQ(read[0].size(), 1u);
    ASSERT_EQ(read[0][0].size(), 6u);
    const uint16_t taken = read[0][0][2];
    EXPECT_FALSE(FoldDigit(taken) >= '0' && FoldDigit(taken) <= '9') << std::hex << taken;
    // On: the pair's place holds 2 and 5 (in a line of their own), the rest
    // as before.
    std::vector<uint16_t> across;
    for (const auto& l : read[1]) across.insert(across.end(), l.begin(), l.end());
    ASSERT_EQ(across.size(), 7u);
    EXPECT_EQ(FoldDigit(across[2]), '2');
    EXPECT_EQ(FoldDigit(across[3]), '5');
    for (size_t i : {0u, 1u}) EXPECT_EQ(across[i], read[0][0][i]);
    for (size_t i : {4u, 5u, 6u}) EXPECT_EQ(across[i], read[0][0][i - 1]);
}

// Three words on a square grid: the boxes cannot tell rows from columns, so
// with the bigram table loaded the engine reads the grid both ways and keeps
// the reading whose character pairs the table knows. The same grid
// transposed is read the other way. Without the table both grids go the
// way the box statistics lean.
TEST(OcrTextDriver, AnUndecidedDirectionIsChosenByTheBigramTable) {
    Engine x;
    ASSERT_EQ(x.start, 0u);
    const PageDrawer drawer(kGothic);
    ASSERT_TRUE(drawer.ok());
    const char* const words[3] = {"東京都", "大阪府", "北海道"};
    auto grid = [&](bool rows) {
        constexpr int kCell = 90;
        Canvas canvas(kCell * 3 + 100, kCell * 3 + 100);
        for (int w = 0; w < 3; ++w) {
            const std::u32string word = Utf32(words[w]);
            for (int k = 0; k < 3; ++k) {
                const DrawnPage glyph = drawer.Draw({std::u32string(1, word[static_cast<size_t>(k)])}, 12, 300, false);
                const ocrtest::InkBox& ink = glyph.lines[0];
                const int gx = rows ? k : w, gy = rows ? w : k;
                canvas.Put(glyph, 50 + gx * kCell - ink.x1, 50 + gy * kCell - ink.y1);
            }
        }
        return canvas;
    };
    auto readAuto = [&](const Canvas& page, uint32_t* direction) {
        OcrTextCounts counts{};
        EXPECT_EQ(x.text3(page.Image(0, 0, page.width - 1, page.height - 1), 2, kCategory, 0, nullptr, &counts,
                          nullptr, 0),
                  0u);
        *direction = (counts.line_ends_direction >> 16) & 0xFF;
        return TextLines(x.Chars());
    };
    const Canvas byRows = grid(true), byColumns = grid(false);
    uint32_t rowsDirection = 9, columnsDirection = 9;
    readAuto(byRows, &rowsDirection);
    readAuto(byColumns, &columnsDirection);
    EXPECT_EQ(rowsDirection, columnsDirection);  // the geometry alone

    const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
    ASSERT_EQ(x.initBigram((dir + "bigram_jis.bpr").c_str(), nullptr, 0), 0u);
    const auto rows = readAuto(byRows, &rowsDirection);
    EXPECT_EQ(rowsDirection, 0u);
    EXPECT_EQ(rows, (std::vector<std::vector<uint16_t>>{Codes(words[0]), Codes(words[1]), Codes(words[2])}));
    const auto columns = readAuto(byColumns, &columnsDirection);
    EXPECT_EQ(columnsDirection, 1u);  // columns from the right
    EXPECT_EQ(columns, (std::vector<std::vector<uint16_t>>{Codes(words[2]), Codes(words[1]), Codes(words[0])}));
    EXPECT_EQ(x.e.endBigram(), 0u);
}

}  // namespace
