// The other definition files on the drawn business forms (FieldForms.h):
// "tokutei_keyword.txt" with the extraction words of the forms' fields, read
// by the extended keyword export, and "meishi_db.txt" with one entry per
// form and card, read by the document matching; both exports bound by name
// from the tree's engine library. A drawn label found is paired with its
// own value and never with a neighbour's, a date found by its pattern lies
// on the drawn date, and the forms read whole give every value as printed
// on its ink or in its cell; the same words written in the file's second
// format give the same regions; and each drawn form or card is told by its
// own database entry, ranked first.
#include "ocr/KeyWord/tests/FieldForms.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/base/Text.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using fieldtest::FieldForm;
using fieldtest::Key;
using fieldtest::Layout;
using fieldtest::ExtractionWords;
using fieldtest::Region;
using fieldtest::WordScore;

using ExtKeywordFn = uint32_t (*)(const void*, const void*, DocumentStructure**);
using LayoutFn = uint32_t (*)(const void*, const void*, DocumentStructure**);
struct MatchResult {
    int32_t id;
    uint32_t score;
};
using MatchFn = uint32_t (*)(const void*, const void*, DocumentStructure**, MatchResult**, int32_t*);
using FreeResultFn = uint32_t (*)(MatchResult*);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);

const char kMincho[] = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

// A character of a text block on the page's ink: its code and box (line
// ends, spaces and the block's end record have none).
struct ReadChar {
    uint16_t code;
    OcrBox box;
};

void TextBlockChars(const DocBlock* b, std::vector<ReadChar>* out) {
    for (uint32_t k = 0; k < b->char_count; ++k) {
        const DocChar* c = b->chars[k];
        if (c && (c->box.x2 > c->box.x1 || c->box.y2 > c->box.y1)) out->push_back({c->result[0], c->box});
    }
}

// The characters of every text block inside a table block's cells, nested
// tables' cells included.
void CellChars(const DocBlock* table, std::vector<ReadChar>* out) {
    for (uint32_t c = 0; c < table->cell_count; ++c) {
        const DocCell* cell = table->cells[c];
        for (uint32_t n = 0; cell && n < cell->node_count; ++n) {
            const DocNode* node = cell->nodes[n];
            for (uint32_t i = 0; node && i < node->block_count; ++i) {
                const DocBlock* b = node->blocks[i];
                if (!b) continue;
                if (b->kind == kDocBlockText) TextBlockChars(b, out);
                if (b->kind == kDocBlockTable) CellChars(b, out);
            }
        }
    }
}

// The characters of a node's text blocks that its tables' cells read as
// well: the same code within two pixels on every side; the same for the
// nodes inside the cells. `cells` counts the characters read in cells.
int ReadTwice(const DocNode* node, int* cells) {
    std::vector<ReadChar> in_cells, outside;
    for (uint32_t i = 0; i < node->block_count; ++i) {
        const DocBlock* b = node->blocks[i];
        if (b && b->kind == kDocBlockTable) CellChars(b, &in_cells);
        if (b && b->kind == kDocBlockText) TextBlockChars(b, &outside);
    }
    *cells += static_cast<int>(in_cells.size());
    int twice = 0;
    for (const ReadChar& o : outside)
        for (const ReadChar& c : in_cells)
            if (o.code == c.code && std::abs(o.box.x1 - c.box.x1) <= 2 && std::abs(o.box.y1 - c.box.y1) <= 2 &&
                std::abs(o.box.x2 - c.box.x2) <= 2 && std::abs(o.box.y2 - c.box.y2) <= 2) {
                ++twice;
                break;
            }
    int inner_cells = 0;
    for (uint32_t i = 0; i < node->block_count; ++i) {
        const DocBlock* b = node->blocks[i];
        for (uint32_t c = 0; b && b->kind == kDocBlockTable && c < b->cell_count; ++c)
            for (uint32_t n = 0; b->cells[c] && n < b->cells[c]->node_count; ++n)
                if (b->cells[c]->nodes[n]) twice += ReadTwice(b->cells[c]->nodes[n], &inner_cells);
    }
    return twice;
}


struct Faces {
    ocrtest::PageDrawer gothic{KORVANE_HELD_OUT_JAPANESE_FACE};
    ocrtest::PageDrawer mincho{kMincho};
    ocrtest::PageDrawer latin{plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"})};
    bool ok() const { return gothic.ok() && mincho.ok() && latin.ok(); }
    // The Japanese layouts in a Japanese face (Mincho when asked), the
    // English ones in the Latin face.
    const ocrtest::PageDrawer& For(Layout layout, bool mincho_face) const {
        return !fieldtest::IsJapanese(layout) ? latin : mincho_face ? mincho : gothic;
    }
};

class FieldFormWords : public testing::Test {
protected:
    static void SetUpTestSuite() {
        faces_ = new Faces();
        engine_ = new ocrtest::Orientocr();
        if (!engine_->module) return;
        started_ = engine_->StartWithTreeDictionaries();
    }
    static void TearDownTestSuite() {
        delete read_;
        delete engine_;
        delete faces_;
        read_ = nullptr, engine_ = nullptr, faces_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(engine_->module, nullptr);
        ASSERT_EQ(started_, 0u);
        ASSERT_TRUE(faces_->ok());
        extract_ = engine_->Entry<ExtKeywordFn>("yobl_ext_ocr_extract_keyword");
        layout_ = engine_->Entry<LayoutFn>("yobl_ocr_recognize_layout_structure");
        match_ = engine_->Entry<MatchFn>("yobl_ocr_document_matching");
        free_result_ = engine_->Entry<FreeResultFn>("yobl_ocr_free_match_result");
        free_ = engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure");
        ASSERT_NE(extract_, nullptr);
        ASSERT_NE(layout_, nullptr);
        ASSERT_NE(match_, nullptr);
        ASSERT_NE(free_result_, nullptr);
        ASSERT_NE(free_, nullptr);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        old_dir_ = here;
        dir_ = plat::test::MakeTempDir("fieldformwords");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_TRUE(plat::test::WriteFile(dir_ + "/tokutei_keyword.txt", ExtractionWords(false)));
        ASSERT_TRUE(plat::test::WriteFile(dir_ + "/meishi_db.txt", fieldtest::MatchDatabase()));
    }
    void TearDown() override {
        if (!old_dir_.empty()) {
            EXPECT_EQ(chdir(old_dir_.c_str()), 0);
        }
    }

    struct Image {
        std::vector<uint8_t> dib;
        DocumentImage image{};
        DocumentInput input{};
        explicit Image(const ocrtest::DrawnPage& p) : dib(ocrtest::PageDib24(p)) {
            image = DocumentImage{static_cast<uint32_t>(sizeof(DocumentImage)),
                                  dib.data(),
                                  p.dpi,
                                  {0, 0, static_cast<uint16_t>(p.width - 1), static_cast<uint16_t>(p.height - 1)},
                                  nullptr,
                                  0,
                                  0};
            input = DocumentInput{&image, nullptr, 0};
        }
    };
    static DocumentOptions Options() {
        DocumentOptions options{};
        options.size = sizeof(DocumentOptions);
        options.categories = 0x0201FFFF;
        // Tables and the text recognition; the layout pass's text blocks and
        // lines (0x2) are left off: a table's text is read once with them as
        // well (ATablesTextIsReadOnceInItsCells), but the second recognition
        // in their blocks reads more of these values otherwise (a 7 as a
        // katakana, a comma as a point) than in the node's one block, on
        // forms without tables too.
        options.flags = 5;
        return options;
    }

    // The drawn form of a layout and seed, in Mincho when asked (the
    // Japanese layouts).
    static FieldForm Form(Layout layout, uint32_t seed, bool mincho) {
        return fieldtest::MakeFieldForm(layout, seed, faces_->For(layout, mincho), 11, 300);
    }

    // The label and value regions of the extended export on a page with the
    // definitions file of the working folder.
    std::vector<Region> Extract(const ocrtest::DrawnPage& p) {
        const Image image(p);
        const DocumentOptions options = Options();
        DocumentStructure* doc = nullptr;
        EXPECT_EQ(extract_(&image.input, &options, &doc), 0u);
        EXPECT_NE(doc, nullptr);
        std::vector<Region> regions = fieldtest::Regions(doc);
        if (doc) free_(doc, nullptr);
        return regions;
    }

    // The same with the first format's file, each form read once for the
    // suite's tests.
    const std::vector<Region>& FirstFormatRegions(const FieldForm& form, bool mincho) {
        if (!read_) read_ = new std::map<std::tuple<int, uint32_t, bool>, std::vector<Region>>();
        const auto key = std::make_tuple(static_cast<int>(form.layout), form.seed, mincho);
        auto at = read_->find(key);
        if (at == read_->end()) at = read_->emplace(key, Extract(form.page)).first;
        return at->second;
    }

    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
    static inline Faces* faces_ = nullptr;
    static inline std::map<std::tuple<int, uint32_t, bool>, std::vector<Region>>* read_ = nullptr;
    ExtKeywordFn extract_ = nullptr;
    LayoutFn layout_ = nullptr;
    MatchFn match_ = nullptr;
    FreeResultFn free_result_ = nullptr;
    FreeDocFn free_ = nullptr;
    std::string old_dir_, dir_;
};

// Every layout in the gothic and Latin faces and the Japanese ones in
// Mincho as well, seeds 1-3. A label region found on a drawn label is
// paired with that field's value and never with a neighbour's, a date found
// by its pattern lies on the drawn date (none when it was left out), and the
// pairs come in the keys' order. How many values read as printed is
// reported: the second recognition's misreadings (a zero as the letter O, a
// one as l) are no fault of the pairing.
TEST_F(FieldFormWords, EachDrawnLabelIsPairedWithItsOwnValue) {
    WordScore total;
    for (bool mincho : {false, true}) {
        for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
            const Layout layout = static_cast<Layout>(l);
            if (mincho && !fieldtest::IsJapanese(layout)) continue;
            WordScore layoutScore;
            std::string log;
            for (uint32_t seed : {1u, 2u, 3u}) {
                const FieldForm form = Form(layout, seed, mincho);
                std::string formLog;
                const WordScore score = fieldtest::ScoreWords(form, FirstFormatRegions(form, mincho), &formLog);
                const std::string what = std::string(fieldtest::LayoutName(layout)) + (mincho ? " in Mincho" : "") +
                                         " seed " + std::to_string(seed);
                EXPECT_EQ(score.wrong, 0) << what << ":\n" << formLog;
                EXPECT_TRUE(score.ordered) << what << ":\n" << formLog;
                log += "seed " + std::to_string(seed) + "\n" + formLog;
                layoutScore.Add(score);
            }
            std::printf("%-32s %-7s %2d of %2d fields right, %d misread; %d other labels\n%s",
                        fieldtest::LayoutName(layout), mincho ? "Mincho" : "", layoutScore.found, layoutScore.fields,
                        layoutScore.misread, layoutScore.stray, log.c_str());
            total.Add(layoutScore);
        }
    }
    std::printf("all: %d of %d fields right, %d misread; %d other labels\n", total.found, total.fields,
                total.misread, total.stray);
}

// The forms whose every value the export gives as printed now: a value to
// the right of its label across an empty cell (list tables), in the cell
// beside its label (order forms), on the line below (delivery notes) and on
// a card; a regression there is a fault of the pairing or of the chains.
TEST_F(FieldFormWords, TheFormsReadWholeGiveEveryValueAsPrinted) {
    struct Case {
        Layout layout;
        std::vector<uint32_t> seeds;
        bool mincho = false;
    };
    // The English order form's dates and TELs have a zero printed as a zero
    // that the second recognition reads first as the letter O, and the
    // Japanese invoice's seed 3 sums a comma read first as a backquote: the
    // value region reads what the digits' definition took them as. The
    // English invoice's seed 1 and card's seed 3 have the colon after the
    // label joined to the front of a value, taken as an 8: the value region
    // leaves it out.
    // The Japanese invoice's and delivery note's seed 1 have a sum's comma
    // read as a backquote, no comma among its candidates: read as the comma
    // it stands as, the sum is whole. The English list table's DATE and
    // TOTAL hold the T and E of TEL, and the English order form's seed 3
    // has its title's ORDER three lines above the order number: neither
    // makes a label of its own.
    const Case cases[] = {
        {Layout::OrderCellsJa, {1, 2, 3}}, {Layout::ListJa, {1, 2, 3}},     {Layout::CardJa, {1, 2, 3}},
        {Layout::DeliveryJa, {1, 2, 3}},   {Layout::InvoiceEn, {1, 2, 3}},  {Layout::InvoiceJa, {1, 2, 3}},
        {Layout::OrderCellsEn, {1, 2, 3}}, {Layout::DeliveryEn, {1, 2, 3}}, {Layout::CardEn, {1, 2, 3}},
        {Layout::ListEn, {1, 2, 3}},
        // In Mincho the hairlines of a zero and of the date's 月 and 日 fall
        // away on the half-resolution page: the zero reads as "(" and ")"
        // (the year's "20" lost, "9,7" for "9,703"), 日 as two strokes taken
        // as digits ("2025年8月2211") and 月 as "J" and "」"; each is read
        // again as one character.
        {Layout::InvoiceJa, {1, 2, 3}, true},
        {Layout::DeliveryJa, {1, 2, 3}, true},
        {Layout::ListJa, {1, 2, 3}, true},
        {Layout::OrderCellsJa, {1}, true},
        {Layout::CardJa, {1, 2}, true},
    };
    for (const Case& c : cases)
        for (uint32_t seed : c.seeds) {
            const FieldForm form = Form(c.layout, seed, c.mincho);
            std::string log;
            const WordScore score = fieldtest::ScoreWords(form, FirstFormatRegions(form, c.mincho), &log);
            const std::string what = std::string(fieldtest::LayoutName(c.layout)) + (c.mincho ? " in Mincho" : "") +
                                     " seed " + std::to_string(seed);
            EXPECT_EQ(score.found, score.fields) << what << ":\n" << log;
            EXPECT_EQ(score.stray, 0) << what << ":\n" << log;
        }
    // Values of the Mincho order form whose day still loses its 1 (read "I",
    // no 1 among its candidates, beside 月): the sum and the TEL with a zero
    // read as "(" and ")" ("9,7" for "9,703", "05-2016-928").
    struct Value {
        Layout layout;
        uint32_t seed;
        Key key;
    };
    const Value values[] = {
        {Layout::OrderCellsJa, 2, Key::Total},
        {Layout::OrderCellsJa, 3, Key::Tel},
    };
    for (const Value& v : values) {
        const FieldForm form = Form(v.layout, v.seed, true);
        std::string log;
        const WordScore score = fieldtest::ScoreWords(form, FirstFormatRegions(form, true), &log);
        EXPECT_EQ(score.state[static_cast<size_t>(v.key)], 2)
            << fieldtest::LayoutName(v.layout) << " in Mincho seed " << v.seed << " " << fieldtest::KeyName(v.key)
            << ":\n" << log;
    }
}

// The ruled tables of the order forms in cells and the list tables, with
// the layout pass's text blocks on (flags 15): each table's text is read
// once, in its cells, and no text block of the page (or of a cell holding
// a nested table) reads the same characters again on the same ink.
TEST_F(FieldFormWords, ATablesTextIsReadOnceInItsCells) {
    for (Layout layout : {Layout::OrderCellsJa, Layout::OrderCellsEn, Layout::ListJa, Layout::ListEn})
        for (uint32_t seed : {1u, 2u, 3u}) {
            const FieldForm form = Form(layout, seed, false);
            const Image image(form.page);
            DocumentOptions options = Options();
            options.flags = 15;
            DocumentStructure* doc = nullptr;
            ASSERT_EQ(layout_(&image.input, &options, &doc), 0u);
            ASSERT_NE(doc, nullptr);
            ASSERT_NE(doc->root, nullptr);
            int cells = 0;
            const int twice = ReadTwice(doc->root, &cells);
            free_(doc, nullptr);
            const std::string what = std::string(fieldtest::LayoutName(layout)) + " seed " + std::to_string(seed);
            EXPECT_GT(cells, 0) << what;
            EXPECT_EQ(twice, 0) << what << ": " << twice << " of the cells' " << cells << " characters read twice";
        }
}

// The same words written in the file's second format (a version line, the
// attributes before the data words, flat data words for the labelled keys
// and the date's in the hierarchical form) give the same regions on every
// layout.
TEST_F(FieldFormWords, TheSecondFormatGivesTheSameRegions) {
    std::vector<FieldForm> forms;
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        forms.push_back(Form(static_cast<Layout>(l), 1, false));
        FirstFormatRegions(forms.back(), false);
    }
    ASSERT_TRUE(plat::test::WriteFile(dir_ + "/tokutei_keyword.txt", ExtractionWords(true)));
    for (const FieldForm& form : forms) {
        const std::vector<Region>& first = FirstFormatRegions(form, false);
        EXPECT_FALSE(first.empty()) << fieldtest::LayoutName(form.layout);
        EXPECT_EQ(Extract(form.page), first) << fieldtest::LayoutName(form.layout);
    }
}

// Every drawn form and card, in the gothic and Latin faces and the Japanese
// ones in Mincho as well, seeds 1-3, is told by its own entry of the
// database: ranked first with most of its words found, the next entry well
// below it.
TEST_F(FieldFormWords, EachFormIsToldByItsDatabaseEntry) {
    for (bool mincho : {false, true}) {
        for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
            const Layout layout = static_cast<Layout>(l);
            if (mincho && !fieldtest::IsJapanese(layout)) continue;
            for (uint32_t seed : {1u, 2u, 3u}) {
                const FieldForm form = Form(layout, seed, mincho);
                const Image image(form.page);
                const DocumentOptions options = Options();
                DocumentStructure* doc = nullptr;
                MatchResult* result = nullptr;
                int32_t count = 2;
                ASSERT_EQ(match_(&image.input, &options, &doc, &result, &count), 0u);
                free_(doc, nullptr);
                ASSERT_EQ(count, 2);
                ASSERT_NE(result, nullptr);
                const std::string what = std::string(fieldtest::LayoutName(layout)) + (mincho ? " in Mincho" : "") +
                                         " seed " + std::to_string(seed) + ": entry " + std::to_string(result[0].id) +
                                         " " + std::to_string(result[0].score) + ", entry " +
                                         std::to_string(result[1].id) + " " + std::to_string(result[1].score);
                EXPECT_EQ(result[0].id, fieldtest::EntryId(layout)) << what;
                EXPECT_GE(result[0].score, 750u) << what;
                EXPECT_LE(result[1].score, 700u) << what;
                EXPECT_EQ(free_result_(result), 0u);
            }
        }
    }
}

}  // namespace
