// The cells of a table read into one table result: cells handed in as the
// table extraction gives them (window coordinates), their text boxes read on
// a page drawn with FreeType through the engine's recogniser with the
// dictionaries of the tree, the result fetched as a caller fetches it.
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TableExport.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/kkcall/TableExtraction.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

extern "C" uint32_t yobl_ocr_text3(OcrBitImage, uint32_t, uint32_t, uint32_t, int (*)(int, void*), OcrTextCounts*,
                                   const uint16_t*, uint32_t);

namespace {

constexpr uint32_t kLatin = 0x00010380;  // half-width digits and letters
constexpr int kOriginX = 8, kOriginY = 5;  // the table window's origin on the page (region from x 13)

class TableCells : public ocrtest::StartedEngine {
protected:
    // Two lines of text, a rule drawn above the first and one to its left.
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf"));
        ASSERT_TRUE(drawer.ok());
        page_ = drawer.Draw({U"NAME 42", U"CODE 7"}, 12, 300, false);
        const ocrtest::InkBox& first = page_.lines[0];
        page_.Fill(first.x1 - 20, first.y1 - 20, first.x2 + 20, first.y1 - 18);
        page_.Fill(first.x1 - 20, first.y1 - 20, first.x1 - 18, first.y2 + 10);
        rule_h_ = Window(first.x1 - 20, first.y1 - 20, first.x2 + 20, first.y1 - 18);
        rule_v_ = Window(first.x1 - 20, first.y1 - 20, first.x1 - 18, first.y2 + 10);
        for (const ocrtest::InkBox& l : page_.lines) text_.push_back(Window(l.x1 - 6, l.y1 - 6, l.x2 + 6, l.y2 + 6));
        blank_ = Window(first.x2 + 40, first.y1, first.x2 + 90, first.y2);  // white
        flat_ = Window(first.x1, first.y2, first.x2, first.y2);             // no height
        image_ = page_.Image();
        image_.region_start = 13u | 5u << 16;
    }

    static OcrBox Window(int x1, int y1, int x2, int y2) {
        return {static_cast<uint16_t>(x1 - kOriginX), static_cast<uint16_t>(y1 - kOriginY),
                static_cast<uint16_t>(x2 - kOriginX), static_cast<uint16_t>(y2 - kOriginY)};
    }
    static OcrBox Page(OcrBox b) {
        return {static_cast<uint16_t>(b.x1 + kOriginX), static_cast<uint16_t>(b.y1 + kOriginY),
                static_cast<uint16_t>(b.x2 + kOriginX), static_cast<uint16_t>(b.y2 + kOriginY)};
    }

    // Cell (0,0): the first line with the two rules; cell (0,1): the second
    // line; cell (1,0): a white box and a box without height.
    TableCellRecord Cells() {
        cells_.assign(3, TableCellBoxes{});
        cells_[0] = {&text_[0], 1, &rule_h_, 1, &rule_v_, 1, 0, 0, nullptr, 0};
        cells_[1] = {&text_[1], 1, nullptr, 0, nullptr, 0, 0, 1, nullptr, 0};
        boxes_c_ = {blank_, flat_};
        cells_[2] = {boxes_c_.data(), 2, nullptr, 0, nullptr, 0, 1, 0, nullptr, 0};
        return {cells_.data(), 3, {4, 1, 1}};
    }

    uint32_t Read(const TableCellRecord& cells, OcrProgressFn callback, OcrTextCounts* counts, uint32_t mode = 0) {
        return table_recognize_cells(image_, kOriginX, kOriginY, cells, mode, kLatin, nullptr, callback, counts,
                                     global_data_get());
    }

    struct Fetched {
        uint32_t status;
        std::vector<OcrCharResult> chars = std::vector<OcrCharResult>(512);
        std::vector<OcrLineResult> lines = std::vector<OcrLineResult>(32);
        std::vector<OcrTextMark> marks = std::vector<OcrTextMark>(32);
        OcrResultSet set{};
    };
    static void Fetch(Fetched* f) {
        f->set = {nullptr, 0, f->chars.data(), 512, f->lines.data(), 32, f->marks.data(), 32};
        f->status = yobl_ocr_result(&f->set);
    }
    static bool NothingPending() {
        OcrCharResult c[2];
        OcrResultSet set{nullptr, 0, c, 2, nullptr, 0, nullptr, 0};
        return yobl_ocr_result(&set) == 0x20003u;
    }

    ocrtest::DrawnPage page_;
    OcrBitImage image_{};
    OcrBox rule_h_{}, rule_v_{}, blank_{}, flat_{};
    std::vector<OcrBox> text_, boxes_c_;
    std::vector<TableCellBoxes> cells_;
};

uint16_t Upper(uint16_t c) {
    if (c >= 0x8260 && c <= 0x8279) return static_cast<uint16_t>('A' + (c - 0x8260));
    if (c >= 0x824F && c <= 0x8258) return static_cast<uint16_t>('0' + (c - 0x824F));
    return c;
}

TEST_F(TableCells, EachCellLineIsReadIntoOneTableResult) {
    OcrTextCounts counts{};
    ASSERT_EQ(Read(Cells(), nullptr, &counts), 0u);
    Fetched f;
    Fetch(&f);
    ASSERT_EQ(f.status, 0u);

    // Characters: each read line closed by a cell-line end, the whole by the end record.
    std::vector<std::string> read(1);
    std::vector<std::vector<OcrBox>> boxes(1);
    for (uint32_t i = 0; i < f.set.char_count; ++i) {
        const uint16_t code = f.chars[i].candidates[0].code;
        if (code == kOcrCodeEnd) {
            EXPECT_EQ(i + 1, f.set.char_count);
            break;
        }
        if (code == kOcrCodeCellEnd) {
            read.emplace_back(), boxes.emplace_back();
            continue;
        }
        // A cell line's text keeps its own line ends before the cell-line end.
        if (code == kOcrCodeLineEnd) {
            EXPECT_EQ(f.chars[i + 1].candidates[0].code, kOcrCodeCellEnd);
            continue;
        }
        if (code == kOcrCodeSpaceHalf || code == kOcrCodeSpaceFull) continue;
        read.back() += static_cast<char>(Upper(code) < 0x80 ? Upper(code) : '#');
        boxes.back().push_back(f.chars[i].box);
    }
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[2].empty());
    // Short words in a face the dictionaries were made from: at most one slip a line.
    const char* truth[2] = {"NAME42", "CODE7"};
    for (int l = 0; l < 2; ++l) {
        int same = 0;
        for (size_t i = 0; i < read[l].size() && truth[l][i]; ++i) same += read[l][i] == truth[l][i];
        EXPECT_GE(same + 1, static_cast<int>(std::string(truth[l]).size())) << read[l];
        // The boxes are page coordinates on the drawn line.
        const ocrtest::InkBox& band = page_.lines[l];
        for (const OcrBox& b : boxes[l]) {
            EXPECT_GE(b.x1 + 4, band.x1);
            EXPECT_GE(b.y1 + 4, band.y1);
            EXPECT_LE(b.x2, band.x2 + 4);
            EXPECT_LE(b.y2, band.y2 + 4);
        }
    }

    // Lines: per cell its text boxes in page coordinates, then a terminator.
    ASSERT_EQ(f.set.line_count, 7u);
    const OcrBox want[7] = {Page(text_[0]), {}, Page(text_[1]), {}, Page(blank_), Page(flat_), {}};
    const bool terminator[7] = {false, true, false, true, false, false, true};
    const uint16_t row[7] = {0, 0xFFFF, 0, 0xFFFF, 1, 1, 0xFFFF}, column[7] = {0, 0xFFFF, 1, 0xFFFF, 0, 0, 0xFFFF};
    for (int l = 0; l < 7; ++l) {
        SCOPED_TRACE(l);
        const OcrLineResult& line = f.lines[l];
        EXPECT_EQ(line.box.x1, want[l].x1);
        EXPECT_EQ(line.box.y1, want[l].y1);
        EXPECT_EQ(line.box.x2, want[l].x2);
        EXPECT_EQ(line.box.y2, want[l].y2);
        EXPECT_EQ(is_terminator_line(line), terminator[l]);
        EXPECT_EQ(line.cell_word_a, row[l]);
        EXPECT_EQ(line.cell_word_b, column[l]);
        EXPECT_EQ(line.kind, 3);
    }
    // Linked into the caller's arrays: the second line's characters follow the first's end.
    uint32_t second = 0;
    while (f.chars[second].candidates[0].code != kOcrCodeCellEnd) ++second;
    EXPECT_EQ(f.lines[0].char_link, reinterpret_cast<intptr_t>(&f.chars[0]));
    EXPECT_EQ(f.lines[2].char_link, reinterpret_cast<intptr_t>(&f.chars[second + 1]));
    for (int l : {1, 3, 4, 5, 6}) EXPECT_EQ(f.lines[l].char_link, 0) << l;

    // Marks: the cell's rules, each read line's end mark, a break per cell, the end.
    const uint16_t kinds[] = {kOcrMarkRuledLine, kOcrMarkRuledLine, kOcrMarkCellLineEnd, kOcrMarkBreak,
                              kOcrMarkCellLineEnd, kOcrMarkBreak, kOcrMarkBreak, kOcrMarkEnd};
    ASSERT_EQ(f.set.mark_count, std::size(kinds));
    for (size_t m = 0; m < std::size(kinds); ++m) EXPECT_EQ(f.marks[m].kind, kinds[m]) << m;
    EXPECT_EQ(f.marks[0].box.x1, Page(rule_h_).x1);
    EXPECT_EQ(f.marks[0].box.y2, Page(rule_h_).y2);
    EXPECT_EQ(f.marks[1].box.x2, Page(rule_v_).x2);
    EXPECT_EQ(f.marks[1].box.y1, Page(rule_v_).y1);
    EXPECT_EQ(f.lines[0].mark_link, reinterpret_cast<intptr_t>(&f.marks[2]));
    EXPECT_EQ(f.lines[2].mark_link, reinterpret_cast<intptr_t>(&f.marks[4]));
    EXPECT_EQ(f.lines[4].mark_link, 0);

    // The counts the caller sizes its arrays from.
    EXPECT_EQ(OcrCountChars(counts), f.set.char_count);
    EXPECT_EQ(OcrCountLines(counts), 7u);
    EXPECT_EQ(OcrCountMarks(counts), std::size(kinds));
    EXPECT_EQ(OcrCountBlocks(counts), 0u);
    EXPECT_EQ(counts.line_ends_direction, 2u);  // the two text lines' ends, horizontal
    EXPECT_EQ(get_line_direction(), 0);
}

TEST_F(TableCells, CellsWithNothingToReadGiveNothingFound) {
    cells_.assign(2, TableCellBoxes{});
    cells_[0] = {&blank_, 1, &rule_h_, 1, nullptr, 0, 0, 0, nullptr, 0};
    cells_[1] = {&flat_, 1, nullptr, 0, nullptr, 0, 0, 1, nullptr, 0};
    OcrTextCounts counts{1, 1, 1};
    EXPECT_EQ(Read({cells_.data(), 2, {2, 1, 0}}, nullptr, &counts), 0x30008u);
    EXPECT_TRUE(NothingPending());
    EXPECT_EQ(counts.chars_lines, 0u);
    EXPECT_EQ(Read({nullptr, 0, {0, 0, 0}}, nullptr, &counts), 0x30008u);
    EXPECT_TRUE(NothingPending());
}

// A stop at any ask of the callback, the table's own before each line or the
// text run's, ends the call without a result (the table's asks answer 0, a
// stop inside a line's recognition its cancel status).
TEST_F(TableCells, AStopAnywhereLeavesNoResult) {
    static int asks, stop_at;
    const OcrProgressFn callback = [](int, void*) { return ++asks == stop_at ? 0 : 1; };
    const TableCellRecord cells = Cells();
    OcrTextCounts counts{};
    stop_at = 0;
    asks = 0;
    ASSERT_EQ(Read(cells, callback, &counts), 0u);
    const int total = asks;
    ASSERT_GE(total, 3);  // at least the table's three asks
    ASSERT_TRUE(!NothingPending());
    for (stop_at = 1; stop_at <= total; ++stop_at) {
        SCOPED_TRACE(stop_at);
        asks = 0;
        counts = {1, 1, 1};
        const uint32_t r = Read(cells, callback, &counts);
        EXPECT_TRUE(r == 0 || r == 0xFFFFFFFFu) << std::hex << r;
        EXPECT_TRUE(NothingPending());
        EXPECT_EQ(counts.chars_lines, 0u);
    }
}

// With the language-model library bound and a language mode in the mode
// word, the table's characters go through it (the stand-in hands them back
// in reverse order).
TEST_F(TableCells, TheLanguageModelCorrectsTheTablesCharacters) {
    OcrTextCounts plain{};
    ASSERT_EQ(Read(Cells(), nullptr, &plain), 0u);
    Fetched before;
    Fetch(&before);
    ASSERT_EQ(before.status, 0u);
    ASSERT_EQ(lang_model_bind(KORVANE_OCR_DOUBLES_DIR, "data", nullptr), 0u);
    OcrTextCounts counts{};
    const uint32_t r = Read(Cells(), nullptr, &counts, 0x10);
    Fetched after;
    Fetch(&after);
    lang_model_unbind();
    ASSERT_EQ(r, 0u);
    ASSERT_EQ(after.status, 0u);
    ASSERT_EQ(after.set.char_count, before.set.char_count);
    for (uint32_t i = 0; i < before.set.char_count; ++i)
        EXPECT_EQ(after.chars[i].candidates[0].code, before.chars[before.set.char_count - 1 - i].candidates[0].code);
    // Without a language mode the library is left alone.
    ASSERT_EQ(lang_model_bind(KORVANE_OCR_DOUBLES_DIR, "data", nullptr), 0u);
    EXPECT_EQ(Read(Cells(), nullptr, &counts), 0u);
    Fetched again;
    Fetch(&again);
    lang_model_unbind();
    EXPECT_EQ(again.chars[0].candidates[0].code, before.chars[0].candidates[0].code);
}

// The text driver's language step on a whole page: the library's characters
// replace the driver's, whose old array the library call has released.
TEST_F(TableCells, TheTextDriversLanguageStepTakesTheLibrarysCharacters) {
    OcrBitImage page = page_.Image();
    OcrTextCounts plain{};
    ASSERT_EQ(yobl_ocr_text3(page, 0, kLatin, 0, nullptr, &plain, nullptr, 0), 0u);
    Fetched before;
    Fetch(&before);
    ASSERT_EQ(before.status, 0u);
    ASSERT_GT(before.set.char_count, 2u);
    ASSERT_EQ(lang_model_bind(KORVANE_OCR_DOUBLES_DIR, "data", nullptr), 0u);
    OcrTextCounts counts{};
    const uint32_t r = yobl_ocr_text3(page, 0, kLatin, 1, nullptr, &counts, nullptr, 0);
    Fetched after;
    Fetch(&after);
    lang_model_unbind();
    ASSERT_EQ(r, 0u);
    ASSERT_EQ(after.status, 0u);
    ASSERT_EQ(after.set.char_count, before.set.char_count);
    EXPECT_EQ(after.chars[0].candidates[0].code, before.chars[before.set.char_count - 1].candidates[0].code);
}

}  // namespace
