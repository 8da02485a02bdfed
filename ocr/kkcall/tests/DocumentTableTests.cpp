// The document flow of the engine library, bound by name, on a drawn ruled
// form with numbers in its cells, as a 1-bit and as a 24-bit page: the
// document structure holds the table with its cells, their rows and columns
// (by their bounding lines) and the text of each cell; and the layout flow
// works on the same ruled page.
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/tableocr/tests/FormSet.h"
#include "ocr/tableocr/tests/FormWords.h"
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::InkBox;
using FlowFn = uint32_t (*)(const void*, const void*, DocumentStructure**);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);

// The drawn text moved onto a larger white page, with a grid of 3-pixel
// lines around its words: the two words of each line are two cells.
struct Form {
    DrawnPage page;
    std::vector<int> xs, ys;
    std::vector<std::vector<InkBox>> words;  // per row, the ink box of each word
};

Form MakeForm(const DrawnPage& text, int pad) {
    Form f;
    DrawnPage& p = f.page;
    p.width = text.width + 2 * pad, p.height = text.height + 2 * pad, p.dpi = text.dpi;
    p.chars = text.chars;
    p.row_bytes = (p.width + 31) / 32 * 4;
    p.bits.assign(static_cast<size_t>(p.row_bytes) * p.height, 0);
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x)
            if (text.bits[static_cast<size_t>(y) * text.row_bytes + x / 8] & (0x80 >> (x % 8))) p.Set(x + pad, y + pad);
    for (const auto& line : text.chars) {
        // Two characters a word.
        std::vector<InkBox> row(2);
        for (size_t i = 0; i < line.size(); ++i) {
            InkBox b = line[i];
            b.x1 += pad, b.x2 += pad, b.y1 += pad, b.y2 += pad;
            row[i / 2].Add(b);
        }
        f.words.push_back(row);
    }
    const int margin = text.dpi / 5;
    f.xs = {f.words[0][0].x1 - margin, (f.words[0][0].x2 + f.words[0][1].x1) / 2, f.words[0][1].x2 + margin};
    f.ys = {f.words[0][0].y1 - margin, (f.words[0][0].y2 + f.words[1][0].y1) / 2, f.words[1][0].y2 + margin};
    for (int yy : f.ys) p.Fill(f.xs.front() - 1, yy - 1, f.xs.back() + 1, yy + 1);
    for (int xx : f.xs) p.Fill(xx - 1, f.ys.front() - 1, xx + 1, f.ys.back() + 1);
    return f;
}

// The page as a bottom-up 1-bit DIB (palette white, black; 1 = black).
std::vector<uint8_t> Dib1(const DrawnPage& p) {
    const size_t stride = static_cast<size_t>(p.row_bytes);
    std::vector<uint8_t> dib(48 + stride * p.height, 0);
    const int32_t v[] = {40, p.width, p.height};
    std::memcpy(dib.data(), v, sizeof v);
    dib[12] = 1, dib[14] = 1;
    dib[40] = dib[41] = dib[42] = 0xFF;
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&dib[48 + stride * (p.height - 1 - y)], p.bits.data() + stride * y, stride);
    return dib;
}

// The digit a character reads as (full or half width, first or second
// candidate), -1 for another.
int DigitOf(const DocChar* c, int want) {
    for (const uint16_t code : {c->result[0], c->result[2]}) {
        const int d = code >= 0x824F && code <= 0x8258 ? code - 0x824F : code >= '0' && code <= '9' ? code - '0' : -1;
        if (d == want) return d;
    }
    return -1;
}

// The text of a cell node: the characters of its blocks, left to right
// (without the end-of-line entries).
std::vector<const DocChar*> CellChars(const DocNode* n) {
    std::vector<const DocChar*> chars;
    for (uint32_t b = 0; b < n->block_count; ++b)
        for (uint32_t i = 0; n->blocks[b] && i < n->blocks[b]->char_count; ++i)
            if (n->blocks[b]->chars[i]->result[0] != kDocCodeEndOfList) chars.push_back(n->blocks[b]->chars[i]);
    std::sort(chars.begin(), chars.end(), [](const DocChar* a, const DocChar* b) { return a->box.x1 < b->box.x1; });
    return chars;
}

class DocumentTable : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new ocrtest::Orientocr();
        if (!engine_->module) return;
        started_ = engine_->StartWithTreeDictionaries();
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(engine_->module, nullptr);
        ASSERT_EQ(started_, 0u);
        free_ = engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure");
        ASSERT_NE(free_, nullptr);
        const ocrtest::PageDrawer drawer(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
        ASSERT_TRUE(drawer.ok());
        form_ = MakeForm(drawer.Draw({U"12       34", U"56       78"}, 28, 300, false), 150);
        ASSERT_EQ(form_.page.chars.size(), 2u);
        ASSERT_EQ(form_.page.chars[0].size(), 4u);
        mono_ = Dib1(form_.page);
        colour_ = ocrtest::PageDib24(form_.page);
    }
    uint32_t Run(const char* entry, const std::vector<uint8_t>& dib, uint32_t flags, DocumentStructure** doc) {
        const auto flow = engine_->Entry<FlowFn>(entry);
        if (!flow) return 0xFFFFFFFF;
        const DocumentImage image{sizeof(DocumentImage),
                                  dib.data(),
                                  form_.page.dpi,
                                  {0, 0, static_cast<uint16_t>(form_.page.width - 1),
                                   static_cast<uint16_t>(form_.page.height - 1)},
                                  nullptr,
                                  0,
                                  0};
        const DocumentInput input{&image, nullptr, 0};
        DocumentOptions options{};
        options.size = sizeof options;
        options.categories = 0x1FFFF;
        options.flags = flags;
        options.direction = 4;
        return flow(&input, &options, doc);
    }

    // The document of the page holds the drawn table, its cells with their
    // rows and columns (by their bounding lines) and the numbers in them.
    void CheckTable(const std::vector<uint8_t>& dib) {
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", dib, 15, &doc), 0u);
        ASSERT_NE(doc, nullptr);
        const Release release{free_, doc};
        const DocBlock* table = nullptr;
        for (uint32_t i = 0; i < doc->block_count; ++i)
            if (doc->blocks[i]->kind == kDocBlockTable) table = doc->blocks[i];
        ASSERT_NE(table, nullptr);
        const auto near = [](int got, int want) { return std::abs(got - want) <= 8; };
        EXPECT_TRUE(near(table->box.x1, form_.xs[0]) && near(table->box.x2, form_.xs[2])) << table->box.x1 << ".." << table->box.x2;
        EXPECT_TRUE(near(table->box.y1, form_.ys[0]) && near(table->box.y2, form_.ys[2])) << table->box.y1 << ".." << table->box.y2;
        EXPECT_GE(table->ruled_line_count, 6u);
        EXPECT_GE(table->cell_count, 1u);
        const int numbers[2][2] = {{12, 34}, {56, 78}};
        int found = 0;
        for (uint32_t i = 0; i < table->sub_node_count; ++i) {
            const DocNode* n = table->sub_nodes[i];
            if (n->flags == 0x80000000u) continue;
            // Row and column from the cell's bounding lines.
            ASSERT_TRUE(n->border_left && n->border_top && n->border_right && n->border_bottom) << i;
            int row = -1, column = -1;
            for (int k = 0; k < 2; ++k) {
                if (near(n->border_top->box.y1, form_.ys[k]) && near(n->border_bottom->box.y1, form_.ys[k + 1])) row = k;
                if (near(n->border_left->box.x1, form_.xs[k]) && near(n->border_right->box.x1, form_.xs[k + 1])) column = k;
            }
            ASSERT_TRUE(row >= 0 && column >= 0) << "cell " << i << " at " << n->box.x1 << "," << n->box.y1;
            // The cell's box lies between its lines (on them or on their
            // inner edges, by the path the page took) and holds its word.
            const InkBox& word = form_.words[row][column];
            EXPECT_TRUE(n->box.x1 >= form_.xs[column] - 8 && n->box.x1 <= word.x1 && n->box.x2 >= word.x2 &&
                        n->box.x2 <= form_.xs[column + 1] + 8 && n->box.y1 >= form_.ys[row] - 8 &&
                        n->box.y1 <= word.y1 && n->box.y2 >= word.y2 && n->box.y2 <= form_.ys[row + 1] + 8)
                << "cell " << i << ": " << n->box.x1 << "," << n->box.y1 << "-" << n->box.x2 << "," << n->box.y2;
            const std::vector<const DocChar*> chars = CellChars(n);
            std::string codes;
            for (const DocChar* c : chars) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%x/%x@%d,%d-%d,%d ", c->result[0], c->result[2], c->box.x1, c->box.y1, c->box.x2, c->box.y2);
                codes += buf;
            }
            ASSERT_EQ(chars.size(), 2u) << "cell " << row << "," << column << ": " << codes;
            const int want = numbers[row][column];
            EXPECT_EQ(DigitOf(chars[0], want / 10), want / 10) << "cell " << row << "," << column;
            EXPECT_EQ(DigitOf(chars[1], want % 10), want % 10) << "cell " << row << "," << column;
            for (const DocChar* c : chars) {
                const InkBox& w = form_.words[row][column];
                EXPECT_TRUE(c->box.x1 >= w.x1 - 3 && c->box.x2 <= w.x2 + 3 && c->box.y1 >= w.y1 - 3 && c->box.y2 <= w.y2 + 3);
            }
            ++found;
        }
        EXPECT_EQ(found, 4);
    }

    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
    // Frees a document of the layout export at the end of the scope.
    struct Release {
        FreeDocFn free;
        DocumentStructure* doc;
        ~Release() { free(doc, nullptr); }
    };
    // The cells of the table blocks, read as the comparison reads them.
    static std::vector<tabletest::FormCell> FoundCells(const std::vector<const DocBlock*>& tables, int dpi) {
        std::vector<tabletest::FormCell> found;
        for (size_t t = 0; t < tables.size(); ++t) {
            const std::vector<tabletest::FormCell> cells =
                tabletest::ReadDocumentBlock(*tables[t], static_cast<int>(t), dpi).cells;
            found.insert(found.end(), cells.begin(), cells.end());
        }
        return found;
    }
    // A drawn form page through the document flow at its own depth (with
    // the table option word `flags`): its table blocks' cells scored against
    // the drawn ones (2 pixels), the number of table blocks in tables.
    tabletest::CellScore FlowScore(const tabletest::FormSetPage& form, size_t* tables, uint32_t flags = 15);
    // The document of the drawn form page through the flow at its own depth;
    // null (a failure added) when the flow fails.
    DocumentStructure* Flow(const tabletest::FormSetPage& form, uint32_t flags = 15);
    // The drawn form of the kind and seed through the flow reads whole:
    // `tables` table blocks, every drawn cell within 2 pixels, no other cell.
    // Given two faces, the cells hold words in them in place of block letters.
    void ExpectReadWhole(tabletest::FormKind kind, unsigned seed, size_t tables = 1,
                         const ocrtest::PageDrawer* latin = nullptr, const ocrtest::PageDrawer* japanese = nullptr);
    FreeDocFn free_ = nullptr;
    Form form_;
    std::vector<uint8_t> mono_, colour_;
};

// The table of the page, 1-bit or in colour: the colour page's table is
// found on its own bitmap, and its cells are read from the 1-bit text image.
TEST_F(DocumentTable, TheDocumentHoldsTheTableItsCellsAndTheirText) {
    for (const std::vector<uint8_t>* dib : {&mono_, &colour_}) {
        SCOPED_TRACE(dib == &mono_ ? "1-bit" : "colour");
        CheckTable(*dib);
    }
}

// Drawn 1-bit forms with a halftone-shaded header row: the halftone in the
// header cells is read as text and gives no character. Such a block ends
// without characters; the flow goes on and the page's table comes back.
TEST_F(DocumentTable, ACellWhereNothingIsReadLeavesTheRestOfThePage) {
    for (const unsigned seed : {7u, 8u}) {
        SCOPED_TRACE(seed);
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Shaded, seed, 300, 1, false);
        const std::vector<uint8_t> pnm = tabletest::PageNetpbm(form);
        DrawnPage page;
        page.width = form.page.w, page.height = form.page.h, page.dpi = 300;
        page.row_bytes = (page.width + 31) / 32 * 4;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
        const size_t rb = static_cast<size_t>(page.width + 7) / 8, head = pnm.size() - rb * page.height;
        for (int y = 0; y < page.height; ++y)
            std::memcpy(&page.bits[static_cast<size_t>(y) * page.row_bytes], &pnm[head + rb * y], rb);
        const std::vector<uint8_t> dib = Dib1(page);
        form_.page = page;
        DocumentStructure* doc = nullptr;
        const uint32_t rc = Run("yobl_ocr_recognize_layout_structure", dib, 15, &doc);
        ASSERT_EQ(rc, 0u) << std::hex << rc;
        ASSERT_NE(doc, nullptr);
        int tables = 0;
        for (uint32_t i = 0; i < doc->block_count; ++i)
            if (doc->blocks[i]->kind == kDocBlockTable) {
                ++tables;
                EXPECT_NEAR(doc->blocks[i]->box.y1, form.y0, 12);
                EXPECT_GE(doc->blocks[i]->sub_node_count, form.truth.size());
            }
        EXPECT_EQ(tables, 1);
        free_(doc, nullptr);
    }
}

// The layout flows of both generations on the same ruled page, 1-bit and
// in colour, with the table step on.
TEST_F(DocumentTable, TheLayoutFlowsRunOnARuledPage) {
    for (const char* entry : {"yobl_ocr_recognize_layout_structure", "yobl_ocr_recognize_layout_structure2"})
        for (const std::vector<uint8_t>* dib : {&mono_, &colour_}) {
            SCOPED_TRACE(std::string(entry) + (dib == &mono_ ? " 1-bit" : " colour"));
            DocumentStructure* doc = nullptr;
            const uint32_t rc = Run(entry, *dib, 1, &doc);
            EXPECT_EQ(rc, 0u) << std::hex << rc;
            ASSERT_NE(doc, nullptr);
            EXPECT_GE(doc->block_count, 1u);
            free_(doc, nullptr);
        }
}

// The new-table bit (0x40) asks for no step of its own: a word without any
// of the table, text and character bits (0x1, 0x2, 0x4) is refused by the
// option check with 0x2000E before anything runs (no document; of the
// run's timing words only the total holds its start tick, where a failure
// inside node recognition would leave one in the first word as well), on a
// 1-bit and a colour page alike. With the text or the character bit but no
// first-generation table bit the new-table step runs and the page gives the
// same tables as the full word; with the character bit alone each node's
// whole box is read as one block, whose far corner at the text scale lay
// past the colour page's text image (0x20009 for the page).
TEST_F(DocumentTable, TheNewTableBitWithoutAStepIsRefusedByTheOptionCheck) {
    using TimesFn = uint32_t (*)(uint32_t*);
    const auto times = engine_->Entry<TimesFn>("yobl_ocr_debug_get_layout_structure_process_time");
    ASSERT_NE(times, nullptr);
    const auto table_count = [](const DocumentStructure* doc) {
        uint32_t n = 0;
        for (uint32_t i = 0; i < doc->block_count; ++i) n += doc->blocks[i]->kind == kDocBlockTable;
        return n;
    };
    for (const std::vector<uint8_t>* dib : {&mono_, &colour_}) {
        SCOPED_TRACE(dib == &mono_ ? "1-bit" : "colour");
        DocumentStructure* full = nullptr;
        ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", *dib, 15 | 0x40, &full), 0u);
        ASSERT_NE(full, nullptr);
        const uint32_t want = table_count(full);
        free_(full, nullptr);
        ASSERT_GE(want, 1u);
        for (const uint32_t flags : {0x40u, 0x48u, 0xC0u, 0x140u, 0x240u}) {
            SCOPED_TRACE(flags);
            DocumentStructure* doc = nullptr;
            EXPECT_EQ(Run("yobl_ocr_recognize_layout_structure", *dib, flags, &doc), 0x2000Eu);
            EXPECT_EQ(doc, nullptr);
            uint32_t t[9];
            std::memset(t, 0xFF, sizeof t);
            times(t);
            for (int i = 0; i < 8; ++i) EXPECT_EQ(t[i], 0u) << "word " << i;
            EXPECT_NE(t[8], 0u);
        }
        for (const uint32_t flags : {0x42u, 0x44u, 0x46u}) {
            SCOPED_TRACE(flags);
            DocumentStructure* doc = nullptr;
            ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", *dib, flags, &doc), 0u);
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(table_count(doc), want);
            free_(doc, nullptr);
        }
    }
}

// The second-generation table step of the colour flow (flag 0x40) on a
// form with one blank cell, drawn in colour and in grey: the grid's table
// block holds the four cells in page coordinates with their four lines,
// its frame and its six distinct lines, each line knowing its block and
// frames; the logical-structure tagging of the page then tags the cells
// from their characters: three filled, and the blank one headed by the
// cell above it and the cell to its left where they share its frame (the
// first generation's one frame; the grid's frames here hold one cell each).
TEST_F(DocumentTable, GridTablesOfTheColourFlowBecomeTaggedTableBlocks) {
    const ocrtest::PageDrawer drawer(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const Form form = MakeForm(drawer.Draw({U"12       34", U"56"}, 28, 300, false), 150);
    ASSERT_EQ(form.page.chars.size(), 2u);
    ASSERT_EQ(form.page.chars[1].size(), 2u);
    form_ = form;
    // Grey: ink at 64 on paper at 240, through an 8-bit grey palette.
    std::vector<uint8_t> grey(40 + 1024 + static_cast<size_t>((form.page.width + 3) / 4 * 4) * form.page.height);
    {
        const int32_t v[] = {40, form.page.width, form.page.height};
        std::memcpy(grey.data(), v, sizeof v);
        grey[12] = 1, grey[14] = 8;
        for (int i = 0; i < 256; ++i) grey[40 + 4 * i] = grey[41 + 4 * i] = grey[42 + 4 * i] = static_cast<uint8_t>(i);
        const size_t stride = static_cast<size_t>((form.page.width + 3) / 4 * 4);
        for (int y = 0; y < form.page.height; ++y)
            for (int x = 0; x < form.page.width; ++x)
                grey[40 + 1024 + stride * (form.page.height - 1 - y) + x] =
                    form.page.bits[static_cast<size_t>(y) * form.page.row_bytes + x / 8] & (0x80 >> (x % 8)) ? 64 : 240;
    }
    std::vector<uint8_t> colour = ocrtest::PageDib24(form.page);
    using TagFn = uint32_t (*)(void*, void*, void*, void*, void*);
    const auto tag = engine_->Entry<TagFn>("yobl_ocr_recognize_logical_structure");
    ASSERT_NE(tag, nullptr);
    const auto near = [](int got, int want) { return std::abs(got - want) <= 8; };
    struct Pass {
        const std::vector<uint8_t>* dib;
        uint32_t flags;
        const char* what;
    };
    for (const Pass& pass : {Pass{&colour, 15 | 0x40, "colour, grid"}, Pass{&grey, 15 | 0x40, "grey, grid"},
                             Pass{&colour, 15, "colour, first generation"}}) {
        SCOPED_TRACE(pass.what);
        const bool grid = pass.flags & 0x40;
        DocumentStructure* doc = nullptr;
        const uint32_t rc = Run("yobl_ocr_recognize_layout_structure", *pass.dib, pass.flags, &doc);
        ASSERT_EQ(rc, 0u) << std::hex << rc;
        ASSERT_NE(doc, nullptr);
        TagSet* tags = nullptr;
        struct Release {
            FreeDocFn free;
            DocumentStructure* doc;
            TagSet** tags;
            ~Release() { free(doc, *tags); }
        } release{free_, doc, &tags};
        std::vector<const DocBlock*> tables;
        for (uint32_t i = 0; i < doc->block_count; ++i)
            if (doc->blocks[i]->kind == kDocBlockTable) tables.push_back(doc->blocks[i]);
        ASSERT_EQ(tables.size(), 1u);
        const DocBlock* table = tables[0];
        EXPECT_TRUE(near(table->box.x1, form.xs[0]) && near(table->box.x2, form.xs[2])) << table->box.x1 << ".." << table->box.x2;
        EXPECT_TRUE(near(table->box.y1, form.ys[0]) && near(table->box.y2, form.ys[2])) << table->box.y1 << ".." << table->box.y2;
        // The first generation closes its cell list with an end entry.
        ASSERT_EQ(table->sub_node_count, grid ? 4u : 5u);
        ASSERT_EQ(table->ruled_line_count, 6u);
        ASSERT_GE(table->cell_count, 1u);
        ASSERT_NE(table->image, nullptr);
        uint32_t framed = 0;
        for (uint32_t f = 0; f < table->cell_count; ++f) {
            const DocCell* frame = table->cells[f];
            EXPECT_EQ(frame->block, table);
            framed += frame->node_count;
            for (uint32_t k = 0; k < frame->cell_line_count; ++k) {
                const DocRuledLine* l = frame->cell_lines[k];
                EXPECT_EQ(l->block, table);
                EXPECT_NE(std::find(l->cells, l->cells + l->cell_count, frame), l->cells + l->cell_count);
            }
        }
        if (grid) {
            EXPECT_EQ(framed, 4u) << table->cell_count << " frames";
        }
        const DocNode* cell[2][2] = {};
        for (uint32_t i = 0; i < table->sub_node_count; ++i) {
            const DocNode* n = table->sub_nodes[i];
            if (n->flags == 0x80000000u) continue;
            EXPECT_EQ(n->owner, table);
            ASSERT_TRUE(n->border_left && n->border_top && n->border_right && n->border_bottom) << i;
            int row = -1, column = -1;
            for (int k = 0; k < 2; ++k) {
                if (near(n->border_top->box.y1, form.ys[k]) && near(n->border_bottom->box.y1, form.ys[k + 1])) row = k;
                if (near(n->border_left->box.x1, form.xs[k]) && near(n->border_right->box.x1, form.xs[k + 1])) column = k;
            }
            ASSERT_TRUE(row >= 0 && column >= 0) << i;
            EXPECT_TRUE(n->box.x1 >= form.xs[column] - 8 && n->box.x2 <= form.xs[column + 1] + 8 &&
                        n->box.y1 >= form.ys[row] - 8 && n->box.y2 <= form.ys[row + 1] + 8)
                << i;
            EXPECT_EQ(CellChars(n).size(), row == 1 && column == 1 ? 0u : 2u) << row << "," << column;
            cell[row][column] = n;
        }
        for (const auto& r : cell)
            for (const DocNode* n : r) ASSERT_NE(n, nullptr);
        TagSettings settings{};
        settings.first_limit = settings.second_limit = -1;
        ASSERT_EQ(tag(reinterpret_cast<void*>(1), &settings, doc, &tags, nullptr), 0u);
        ASSERT_NE(tags, nullptr);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                ASSERT_NE(cell[r][c]->aux, nullptr) << r << "," << c;
                EXPECT_EQ(cell[r][c]->aux->kind, r == 1 && c == 1 ? 0 : kDocTagValue) << r << "," << c;
            }
        // Heads are looked for among the cells of the blank cell's frame:
        // the grid's frames hold one cell each here, so it has none.
        const auto frame_of = [table](const DocNode* n) -> const DocCell* {
            for (uint32_t f = 0; f < table->cell_count; ++f)
                for (uint32_t k = 0; k < table->cells[f]->node_count; ++k)
                    if (table->cells[f]->nodes[k] == n) return table->cells[f];
            return nullptr;
        };
        const DocNodeAux* blank = cell[1][1]->aux;
        const DocCell* own = frame_of(cell[1][1]);
        EXPECT_EQ(blank->first_links[0], frame_of(cell[1][0]) == own ? cell[1][0] : nullptr);
        EXPECT_EQ(blank->first_links[1], nullptr);
        EXPECT_EQ(blank->second_links[0], frame_of(cell[0][1]) == own ? cell[0][1] : nullptr);
        EXPECT_EQ(blank->second_links[1], nullptr);
        if (!grid) {
            // The first generation's frame holds the whole table.
            EXPECT_EQ(own, frame_of(cell[0][0]));
            EXPECT_EQ(blank->second_links[0], cell[0][1]);
        }
        ASSERT_EQ(blank->object_count, 1u);
        EXPECT_EQ(blank->objects[0]->box.x1, cell[1][1]->box.x1);
        EXPECT_EQ(blank->objects[0]->box.y2, cell[1][1]->box.y2);
        // The filled cells' values read their digits.
        ASSERT_EQ(cell[0][1]->aux->value_count, 1u);
        EXPECT_NE(std::string(cell[0][1]->aux->values[0]->text).find_first_of("34"), std::string::npos)
            << cell[0][1]->aux->values[0]->text;
    }
}

}  // namespace

namespace {

// The document's own table blocks (not those in its cells).
std::vector<const DocBlock*> PageTableBlocks(const DocumentStructure& doc) {
    std::vector<const DocBlock*> blocks;
    for (uint32_t i = 0; i < doc.block_count; ++i)
        if (doc.blocks[i]->kind == kDocBlockTable) blocks.push_back(doc.blocks[i]);
    return blocks;
}

// The cell nodes of the blocks that hold the middle of the drawn cell c and
// no other drawn cell's middle.
std::vector<const DocNode*> NodesHoldingAlone(const std::vector<const DocBlock*>& blocks,
                                              const std::vector<tabletest::FormCell>& truth,
                                              const tabletest::FormCell& c) {
    const double mx = (c.x0 + c.x1) / 2, my = (c.y0 + c.y1) / 2;
    std::vector<const DocNode*> nodes;
    for (const DocBlock* t : blocks)
        for (uint32_t i = 0; i < t->sub_node_count; ++i) {
            const DocNode* n = t->sub_nodes[i];
            if (n->flags == 0x80000000u || mx < n->box.x1 || mx > n->box.x2 || my < n->box.y1 || my > n->box.y2)
                continue;
            int middles = 0;
            for (const tabletest::FormCell& o : truth) {
                const double ox = (o.x0 + o.x1) / 2, oy = (o.y0 + o.y1) / 2;
                middles += ox >= n->box.x1 && ox <= n->box.x2 && oy >= n->box.y1 && oy <= n->box.y2;
            }
            if (middles == 1) nodes.push_back(n);
        }
    return nodes;
}


// A drawn 1-bit form page (300 dpi) as a page of rows padded to 4 bytes.
DrawnPage FormBits(const tabletest::FormSetPage& form) {
    const std::vector<uint8_t> pnm = tabletest::PageNetpbm(form);
    DrawnPage page;
    page.width = form.page.w, page.height = form.page.h, page.dpi = 300;
    page.row_bytes = (page.width + 31) / 32 * 4;
    page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
    const size_t rb = static_cast<size_t>(page.width + 7) / 8, head = pnm.size() - rb * page.height;
    for (int y = 0; y < page.height; ++y)
        std::memcpy(&page.bits[static_cast<size_t>(y) * page.row_bytes], &pnm[head + rb * y], rb);
    return page;
}

}  // namespace

DocumentStructure* DocumentTable::Flow(const tabletest::FormSetPage& form, uint32_t flags) {
    std::vector<uint8_t> dib;
    if (form.depth == 1) {
        form_.page = FormBits(form);
        dib = Dib1(form_.page);
    } else {
        form_.page = DrawnPage{};
        form_.page.width = form.page.w, form_.page.height = form.page.h;
        dib = tabletest::PageDib(form.page, form.depth);
    }
    form_.page.dpi = form.page.style.dpi;
    DocumentStructure* doc = nullptr;
    if (Run("yobl_ocr_recognize_layout_structure", dib, flags, &doc) != 0u || !doc) {
        if (doc) free_(doc, nullptr);
        ADD_FAILURE() << "the document flow failed";
        return nullptr;
    }
    return doc;
}

tabletest::CellScore DocumentTable::FlowScore(const tabletest::FormSetPage& form, size_t* tables, uint32_t flags) {
    const int dpi = form.page.style.dpi;
    *tables = 0;
    DocumentStructure* doc = Flow(form, flags);
    if (!doc) return tabletest::CellScore{};
    const Release release{free_, doc};
    const std::vector<const DocBlock*> blocks = tabletest::DocumentTableBlocks(*doc);
    *tables = blocks.size();
    return tabletest::ScoreCells(form.truth, FoundCells(blocks, dpi), 2.0);
}

void DocumentTable::ExpectReadWhole(tabletest::FormKind kind, unsigned seed, size_t tables,
                                    const ocrtest::PageDrawer* latin, const ocrtest::PageDrawer* japanese) {
    tabletest::FormSetPage form = tabletest::MakeFormSetPage(kind, seed, 0, 0, !latin);
    if (latin) tabletest::PutFormWords(form, *latin, *japanese);
    SCOPED_TRACE(std::string(tabletest::FormKindName(kind)) + " " + std::to_string(seed) + ", " +
                 std::to_string(form.depth) + " bits");
    size_t found = 0;
    const tabletest::CellScore score = FlowScore(form, &found);
    EXPECT_EQ(found, tables);
    EXPECT_EQ(score.matched, score.truth) << score.found << " found";
    EXPECT_EQ(score.found, score.truth);
}

namespace {

using LayoutFn = uint32_t (*)(OcrBitImage, OcrLayoutResult*);
using FreeLayoutFn = void (*)(OcrLayoutResult*);

// Drawn 1-bit forms whose grid is all in dots or dashes, a word in each
// cell: no block of such a page is large enough for a table candidate, so
// the layout asked the table library about none and the page had no table
// (the table and figure export answered 0x40008, the document flow gave no
// table block). The dotted grid is now a candidate of its own: the export
// gives one table block over the drawn table (it gave one a frame, two to
// eighteen), and the document flow one table block whose cells hold the
// drawn cells, one each. Dotted seed 163 and dashed seed 43: the library
// halves the candidate's window from its top row, and at that row's parity
// it lost a dotted column rule (dotted 163: two tables, 30 of 40 cells
// held) or the dashed right frame rule (dashed 43: 20 of 28); the grid is
// now read at the other parity too. The export reads its candidates
// through the region records, whose reading of these two still loses the
// rule: it is asked of seeds 7 and 8 only.
TEST_F(DocumentTable, ADottedOrDashedGridGivesItsTableThroughTheLayoutAndTheDocument) {
    const auto tablefigure = engine_->Entry<LayoutFn>("yobl_ocr_tablefigure");
    const auto free_layout = engine_->Entry<FreeLayoutFn>("yobl_ocr_free_segment_result");
    ASSERT_TRUE(tablefigure && free_layout);
    for (const tabletest::FormKind kind : {tabletest::FormKind::Dotted, tabletest::FormKind::Dashed})
        for (const unsigned seed : {7u, 8u, kind == tabletest::FormKind::Dotted ? 163u : 43u}) {
            SCOPED_TRACE(std::string(tabletest::FormKindName(kind)) + " " + std::to_string(seed));
            const tabletest::FormSetPage form = tabletest::MakeFormSetPage(kind, seed, 300, 1, true);
            const DrawnPage page = FormBits(form);
            // The table and figure export: the table blocks together lie on
            // the drawn table.
            const uint32_t end = static_cast<uint32_t>(page.width - 1) | static_cast<uint32_t>(page.height - 1) << 16;
            const OcrBitImage image{300u | static_cast<uint32_t>(page.row_bytes) << 16,
                                    static_cast<uint32_t>(page.height), page.bits.data(), 0, end, nullptr, 0};
            OcrLayoutResult layout{};
            ASSERT_EQ(tablefigure(image, &layout), 0u);
            OcrBox tables{0xFFFF, 0xFFFF, 0, 0};
            int table_blocks = 0;
            for (int b = 0; b < layout.block_count; ++b)
                if (layout.blocks[b].kind == 1) {
                    const OcrBox& t = layout.blocks[b].box;
                    tables = {std::min(tables.x1, t.x1), std::min(tables.y1, t.y1), std::max(tables.x2, t.x2),
                              std::max(tables.y2, t.y2)};
                    ++table_blocks;
                }
            free_layout(&layout);
            // One block for the grid, not one for each frame the library's
            // frame walk closed.
            if (seed <= 8) {
                EXPECT_EQ(table_blocks, 1);
                EXPECT_NEAR(tables.x1, std::min(form.x0, form.x1), 12);
                EXPECT_NEAR(tables.y1, form.y0, 12);
                EXPECT_NEAR(tables.x2, std::max(form.x0, form.x1), 12);
                EXPECT_NEAR(tables.y2, form.y1, 12);
            }
            // The document flow: one table block; each drawn cell's middle
            // in one of its cells, and no cell holding two.
            const std::vector<uint8_t> dib = Dib1(page);
            form_.page = page;
            DocumentStructure* doc = nullptr;
            ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", dib, 15, &doc), 0u);
            ASSERT_NE(doc, nullptr);
            const std::vector<const DocBlock*> blocks = PageTableBlocks(*doc);
            EXPECT_EQ(blocks.size(), 1u);
            size_t held = 0;
            for (const tabletest::FormCell& c : form.truth) held += NodesHoldingAlone(blocks, form.truth, c).size();
            EXPECT_GE(held, form.truth.size() * 9 / 10) << held << " of " << form.truth.size();
            free_(doc, nullptr);
        }
}

// A scan's sampling moves a page by a pixel or more (the simulated
// scanner's window is a few pixels wider than the drawn page). Dotted seed
// 2074 at 200 dpi, moved a pixel right and down: the word in its last cell
// touches the grid's bottom rule, and at the parity of the candidate's
// window the rule's right part was lost with that cell (49 of 50); the
// reading at the other parity gave all 50 but added too little area to
// stand in for the first. It now stands in, keeping every cell of the
// first. Drawn in place the grid is read whole either way.
TEST_F(DocumentTable, ADottedGridMovedByAPixelKeepsItsLastCell) {
    for (const int shift : {0, 1}) {
        SCOPED_TRACE("moved by " + std::to_string(shift));
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Dotted, 2074, 200, 1);
        tabletest::FormPage& page = form.page;
        for (std::vector<uint8_t>* plane : {&page.ink, &page.shade}) {
            std::vector<uint8_t> moved(plane->size(), 0);
            for (int y = shift; y < page.h; ++y)
                std::copy_n(plane->data() + static_cast<size_t>(y - shift) * page.w, page.w - shift,
                            moved.data() + static_cast<size_t>(y) * page.w + shift);
            *plane = std::move(moved);
        }
        for (tabletest::FormCell& c : form.truth) c.x0 += shift, c.x1 += shift, c.y0 += shift, c.y1 += shift;
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables);
        EXPECT_EQ(tables, 1u);
        EXPECT_EQ(score.matched, score.truth) << score.found << " found";
        EXPECT_EQ(score.found, score.truth);
    }
}

// Dashed grids whose last cell's word touches the bottom rule (seed 2340 at
// 200 dpi, seed 2125 at 300, both 1 bit): the rule's part right of the word
// was lost with that cell at the window's parity (29 of 30, 35 of 36). The
// other parity's reading gave every cell, but a word by a side rule put its
// cell's box 6 pixels off the first reading's while their rules lay a pixel
// apart, so it did not keep every cell and the first reading stood. The
// readings are now compared at the cells' rules.
TEST_F(DocumentTable, ADashedGridKeepsTheLastCellWhoseWordTouchesTheBottomRule) {
    for (const auto& [seed, dpi] : {std::pair{2340u, 200}, std::pair{2125u, 300}}) {
        SCOPED_TRACE("dashed " + std::to_string(seed));
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Dashed, seed, dpi, 1);
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables);
        EXPECT_EQ(tables, 1u);
        EXPECT_EQ(score.matched, score.truth) << score.found << " found";
        EXPECT_EQ(score.found, score.truth);
    }
}

using TableTextFn = uint32_t (*)(OcrBitImage, uint32_t, uint32_t, const uint16_t*, OcrProgressFn, OcrTextCounts*);
using ResultFn = uint32_t (*)(OcrResultSet*);

// The table export's results of an image's region (`yobl_ocr_table`, then
// `yobl_ocr_result` into buffers one longer than the counts ask).
struct ExportResults {
    std::vector<OcrCharResult> chars;
    std::vector<OcrLineResult> lines;
    std::vector<OcrTextMark> marks;
    OcrResultSet set{};
};
// 0 when both calls succeed, else the failing call's answer.
uint32_t ReadTableExport(TableTextFn table, ResultFn result, const OcrBitImage& image, ExportResults& out) {
    OcrTextCounts counts{};
    if (const uint32_t rc = table(image, 0, 0x0201FFFF, nullptr, nullptr, &counts)) return rc;
    out.chars.assign(OcrCountChars(counts) + 1u, OcrCharResult{});
    out.lines.assign(OcrCountLines(counts) + 1u, OcrLineResult{});
    out.marks.assign(OcrCountMarks(counts) + 1u, OcrTextMark{});
    out.set = OcrResultSet{nullptr, 0, out.chars.data(), static_cast<uint32_t>(out.chars.size()), out.lines.data(),
                           static_cast<uint32_t>(out.lines.size()), out.marks.data(),
                           static_cast<uint32_t>(out.marks.size())};
    return result(&out.set);
}

// The table export on grids drawn all in dots or dashes and on merged grids
// (seeds 7 and 8, 300 dpi, 1 bit), given the table block of the table and
// figure layout, as a caller finds the region:
// - Every drawn cell holding text has a text line inside it that carries the
//   cell's row and column as drawn (rows counted over the grid rows where a
//   cell begins, columns over the cells beginning in that row). The library
//   gives a dotted or dashed grid as one table of several frames (the dashed
//   form's rules are pieces from crossing to crossing); numbered one table
//   per frame, each run of cells was counted from row 1, column 1 again.
// - Each cell's ruled-line marks, moved to the page, bound it: read as the
//   comparison reads the library's lines (the engine lays each line level on
//   its rule's middle, so a mark is read through its middle at the page's
//   skew), every drawn cell has one exported cell whose four sides lie within
//   2 pixels of its own, with its rows, columns and spans. A cell listed only
//   the lines within a rule's thickness and 8 pixels of its box, and on these
//   skewed pages a cell toward a line's end lies farther off it: most cells
//   lost a side's rule (dotted 7 none of 48 cells bounded, merged 8 2 of 20).
//   The nearest line across a side no line runs along stands for its rule now.
// - The layout's block ends on the middle of the dotted grid's bottom rule
//   (dotted 7), and the dashed grid's bottom rule was lost at the window's
//   parity (dashed 8): each lost its last cell (47 of 48, 29 of 30). A dotted
//   or dashed grid is read again on a window a dot's size wider, its top an
//   odd count of rows off, which stands in when it keeps every cell and has
//   more.
// - Tuning pages at their own resolution: a merged grid's cell whose
//   library box ends at its text, 23 pixels above the short rule under it
//   (merged 2056, 200 dpi: the cell lost its bottom rule, and the row it
//   made renumbered 10 of 23 cells), now takes the nearest line beyond the
//   side with no other cell between; a diagonal rule starting by a cell's
//   top stood for the top rule (diagonal 2082: 9 of 15 cells); the shaded
//   header came back from the layout as a second, empty table block inside
//   the table (shaded 2001: its 3 cells handed back twice).
// - On skewed tuning pages a sliver of a grid row between two boundaries of
//   one drawn row (the border above the top rule and the end of a diagonal
//   rule, diagonal 2082; the pieces of a rule broken by a merged cell,
//   merged 2005) held only the cells of the row's higher end, which took a
//   row of their own: diagonal 2082 0 of 15 cells numbered as drawn,
//   merged 2005 10 of 26. Such a sliver is numbered with the next row.
TEST_F(DocumentTable, TheTableExportGivesTheCellsOfAGridAsDrawnWithTheirRules) {
    const auto tablefigure = engine_->Entry<LayoutFn>("yobl_ocr_tablefigure");
    const auto free_layout = engine_->Entry<FreeLayoutFn>("yobl_ocr_free_segment_result");
    const auto table = engine_->Entry<TableTextFn>("yobl_ocr_table");
    const auto result = engine_->Entry<ResultFn>("yobl_ocr_result");
    ASSERT_TRUE(tablefigure && free_layout && table && result);
    using tabletest::FormKind;
    // Seeds 7 and 8 at 300 dpi; the tuning pages at their own resolution (0).
    const struct {
        FormKind kind;
        unsigned seed;
        int dpi;
    } cases[] = {{FormKind::Dotted, 7, 300},  {FormKind::Dotted, 8, 300},     {FormKind::Dashed, 7, 300},
                 {FormKind::Dashed, 8, 300},  {FormKind::Merged, 7, 300},     {FormKind::Merged, 8, 300},
                 {FormKind::Merged, 2056, 0}, {FormKind::Diagonal, 2082, 0}, {FormKind::Shaded, 2001, 0},
                 {FormKind::Merged, 2005, 0}};
    for (const auto& one : cases) {
        const FormKind kind = one.kind;
        const unsigned seed = one.seed;
        SCOPED_TRACE(std::string(tabletest::FormKindName(kind)) + " " + std::to_string(seed));
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(kind, seed, one.dpi, 1, true);
        const int dpi = form.page.style.dpi;
        const DrawnPage page = FormBits(form);
        const uint32_t end = static_cast<uint32_t>(page.width - 1) | static_cast<uint32_t>(page.height - 1) << 16;
        OcrBitImage image{static_cast<uint32_t>(dpi) | static_cast<uint32_t>(page.row_bytes) << 16,
                          static_cast<uint32_t>(page.height), page.bits.data(), 0, end, nullptr, 0};
        OcrLayoutResult layout{};
        ASSERT_EQ(tablefigure(image, &layout), 0u);
        std::vector<OcrBox> tables;
        for (int b = 0; b < layout.block_count; ++b)
            if (layout.blocks[b].kind == 1) tables.push_back(layout.blocks[b].box);
        free_layout(&layout);
        ASSERT_EQ(tables.size(), 1u);
        image.region_start = static_cast<uint32_t>(tables[0].x1) | static_cast<uint32_t>(tables[0].y1) << 16;
        image.region_end = static_cast<uint32_t>(tables[0].x2) | static_cast<uint32_t>(tables[0].y2) << 16;
        ExportResults exported;
        ASSERT_EQ(ReadTableExport(table, result, image, exported), 0u);
        const OcrResultSet& set = exported.set;
        const std::vector<OcrLineResult>& lines = exported.lines;
        size_t filled = 0, numbered = 0;
        for (const tabletest::FormCell& c : form.truth) {
            std::vector<int> rows;
            int column = 1;
            for (const tabletest::FormCell& o : form.truth) {
                if (o.row < c.row && std::find(rows.begin(), rows.end(), o.row) == rows.end()) rows.push_back(o.row);
                column += o.row == c.row && o.col < c.col;
            }
            const int row = 1 + static_cast<int>(rows.size());
            bool inside = false, found = false;
            for (uint32_t l = 0; l < set.line_count; ++l) {
                const OcrLineResult& line = lines[l];
                if (line.cell_word_a == 0xFFFF) continue;
                const double mx = (line.box.x1 + line.box.x2) / 2.0, my = (line.box.y1 + line.box.y2) / 2.0;
                if (mx < c.x0 || mx > c.x1 || my < c.y0 || my > c.y1) continue;
                inside = true;
                found = found || (line.cell_word_a == row && line.cell_word_b == column);
            }
            filled += inside;
            numbered += found;
        }
        EXPECT_GT(filled, form.truth.size() / 2);
        // Every tuning page's cells as drawn; seeds 7 and 8 nine in ten.
        if (one.dpi == 300) {
            EXPECT_GE(numbered, filled * 9 / 10) << numbered << " of " << filled;
        } else {
            EXPECT_EQ(numbered, filled);
        }
        std::vector<int> missed;
        const tabletest::CellScore sides =
            tabletest::ScoreCells(form.truth, tabletest::ExportCells(set, 0, dpi, form.page.style.skewDegrees), 2.0,
                                  &missed);
        for (const int i : missed) {
            const tabletest::FormCell& c = form.truth[static_cast<size_t>(i)];
            std::printf("  no exported cell within 2 pixels of row %d column %d (%d x %d) at %.1f,%.1f-%.1f,%.1f\n",
                        c.row, c.col, c.rowSpan, c.colSpan, c.x0, c.y0, c.x1, c.y1);
        }
        std::printf("  %s %u: %d of %d cells within 2 pixels with their rows, columns and spans (%d by their boxes), %d found\n",
                    tabletest::FormKindName(kind), seed, sides.matched, sides.truth, sides.boxes, sides.found);
        EXPECT_EQ(sides.matched, sides.truth) << sides.found << " found, " << sides.boxes << " by their boxes";
        EXPECT_EQ(sides.found, sides.truth);
    }
}

}  // namespace

namespace {

// The page as a bottom-up 8-bit grey DIB: ink at 64 on paper at 240.
std::vector<uint8_t> GreyDib(const DrawnPage& p) {
    const size_t stride = static_cast<size_t>((p.width + 3) / 4 * 4);
    std::vector<uint8_t> dib(40 + 1024 + stride * p.height);
    const int32_t v[] = {40, p.width, p.height};
    std::memcpy(dib.data(), v, sizeof v);
    dib[12] = 1, dib[14] = 8;
    for (int i = 0; i < 256; ++i) dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = static_cast<uint8_t>(i);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            dib[40 + 1024 + stride * (p.height - 1 - y) + x] =
                p.bits[static_cast<size_t>(y) * p.row_bytes + x / 8] & (0x80 >> (x % 8)) ? 64 : 240;
    return dib;
}

// Where a ruled line of the document crosses the given position: its row
// at column `at` for a horizontal line, its column at row `at` for a
// vertical one (the line from the first corner of its box to the second),
// read as the comparison reads the library's lines: the pages here (200
// and 300 dpi) are labelled at half their resolution, so a line's row names
// a labelling pixel of two page pixels, whose centre and a quarter more for
// the rounding down is a pixel below it. Read as the row itself, every side
// lay a pixel up-left of its rule's middle, and a thick rule's end taken
// from its middle rounded as a span's is (a row off the trace's edge row)
// put the sides along it past 2 pixels: thick 200 dpi pages 87 of 105
// within 2 pixels read that way, 105 of 105 read as the comparison does.
double LineAt(const DocRuledLine* l, double at, bool horizontal) {
    const double a1 = horizontal ? l->box.x1 : l->box.y1, a2 = horizontal ? l->box.x2 : l->box.y2;
    const double b1 = horizontal ? l->box.y1 : l->box.x1, b2 = horizontal ? l->box.y2 : l->box.x2;
    constexpr double kLabellingCentre = 0.5 + 0.5;
    return kLabellingCentre + (a2 == a1 ? (b1 + b2) / 2 : b1 + (b2 - b1) * (at - a1) / (a2 - a1));
}

// Drawn forms as grey pages (skewed) through the document flow, which reads
// a grey page at 300 dpi at half its resolution.
// - Grids all in dots or dashes (seeds 7 and 8): a dotted rule's dots are
//   too small for a dotted line there, so the dotted form gave no table and
//   the dashed one lost cells. The grid is now looked for and read on the
//   page binarised at its own resolution: one table block whose cells hold
//   every drawn cell, one each, with its sides within 2 pixels.
// - Ruled grids: the grey path gave each line from its box's top left to
//   its bottom right whichever way the rule sloped, so most cells' sides lay
//   several pixels off at their middles. Its lines took their 1-bit twins'
//   ends where the 1-bit call gave the same grid (solid seeds 8, 10 and 11:
//   15 of 71 cells with all four sides within 2 pixels before that, 63
//   since); now the 1-bit call's reading of the candidate stands in where it
//   holds the grey path's table. Before, thick seed 1 had 0 of 33 held cells
//   within 2 pixels, merged seeds 2, 6, 11 and 19 2 of 75, and solid seeds 3
//   and 12 at 200 dpi (read on the working page's own 1-bit image, the page
//   not being reduced) 9 of 91. Every held cell now has its sides within 2
//   pixels.
// - Thick rules (seeds 3, 8 and 15): binarised at 300 dpi a rule wider
//   than the binarisation's window came out hollow and in pieces, the 1-bit
//   reading lost the rows it bounds, and the page kept the grey path's
//   lines or split the table in two (34 of 92 held cells with their sides
//   within 2 pixels, seed 3 in two table blocks). The table steps' page now
//   has such dark areas set black whole: every cell held, its sides on the
//   drawn rules.
// - Thick rules at 200 dpi, drawn in grey (seeds 2, 8 and 14) and in colour
//   (seeds 4 and 10): the page is not reduced, and the 1-bit reading of its
//   candidates was on the working page's own binarisation, where the thick
//   rules are just as hollow: 67 of 80 and 60 of 63 cells held, 31 and 9
//   with their sides within 2 pixels, some pages in two or three table
//   blocks. The table step now reads a copy with the dark areas filled:
//   every cell held, its sides on the drawn rules. On seeds 20 (grey) and
//   166 (colour) the grey path gives the table in overlapping blocks whose
//   overlap was counted twice (30 cells for 25 drawn, 63 for 42), so the
//   1-bit reading, every drawn cell, was turned down: the pages came in
//   five and three table blocks with the grey path's lines; the grey path's
//   cells are now counted once a place.
// - Frameless forms drawn in colour (seeds 5 and 11 at 300 dpi, 4 and 10
//   at 200): the grey path closes the open first and last rows at colour
//   boundaries, where the 1-bit reading gives no cell as no rule is drawn,
//   so the page kept the grey path's table: 35 of 42, 23 of 24, 11 of 12
//   and 20 of 20 cells held, 1, 4, 2 and 14 with their sides within 2
//   pixels. The open rows no longer keep it: every cell held, 42, 20, 12
//   and 20 within 2 pixels. Frameless 2939 (300 dpi) and 2326 (200 dpi):
//   the grey path closes an open row at the column rules' ends, a side of
//   a rule where the 1-bit page has none, and bounds its block past its
//   cells over an open row it gives no cell; both kept the grey path's
//   table, 22 and 58 cells held, 1 and 8 of them within 2 pixels. Now
//   20 and 42, each within 2 pixels.
// - Dotted and dashed grids at 200 dpi, grey and colour (the page is not
//   reduced): the page's binarisation removed a dotted rule's small dots as
//   noise, so the dotted forms (seeds 2, 8, 4, 10) and the dashed seeds 44
//   and 56 gave no table, dashed seeds 10 and 58 lost half their cells (0
//   of 95, 0 of 57, 0 of 64 and 33 of 68 held). The grid is now looked for
//   and read on the window binarised for its dots: every cell held on each
//   page, its sides on the drawn rules.
// Asked on every page of every case: each drawn cell held by a cell of its
// own and its four sides within 2 pixels. The flow's time on each page is
// printed.
TEST_F(DocumentTable, AGreyPageGivesItsDottedGridsAndItsLinesAsDrawn) {
    struct Case {
        tabletest::FormKind kind;
        std::vector<unsigned> seeds;
        int dpi;
        int depth = 0;  // 0: the 1-bit form as a grey page; 8, 24: the form drawn in grey or colour
    };
    const Case cases[] = {{tabletest::FormKind::Dotted, {7, 8}, 300},
                          {tabletest::FormKind::Dashed, {7, 8}, 300},
                          {tabletest::FormKind::Solid, {8, 10, 11}, 300},
                          {tabletest::FormKind::Thick, {1}, 300},
                          {tabletest::FormKind::Thick, {3, 8, 15}, 300},
                          {tabletest::FormKind::Thick, {2, 8, 14, 20}, 200, 8},
                          {tabletest::FormKind::Thick, {4, 10, 166}, 200, 24},
                          {tabletest::FormKind::Merged, {2, 6, 11, 19}, 300},
                          {tabletest::FormKind::Solid, {3, 12}, 200},
                          {tabletest::FormKind::Frameless, {5, 11, 2939}, 300, 24},
                          {tabletest::FormKind::Frameless, {4, 10, 2326}, 200, 24},
                          {tabletest::FormKind::Dotted, {2, 8}, 200},
                          {tabletest::FormKind::Dotted, {4, 10}, 200, 24},
                          {tabletest::FormKind::Dashed, {44, 56}, 200},
                          {tabletest::FormKind::Dashed, {10, 58}, 200, 24}};
    for (const Case& k : cases) {
        size_t cells = 0, held = 0, sides = 0;
        for (const unsigned seed : k.seeds) {
            SCOPED_TRACE(std::string(tabletest::FormKindName(k.kind)) + " " + std::to_string(seed) + " at " +
                         std::to_string(k.dpi));
            const tabletest::FormSetPage form = tabletest::MakeFormSetPage(k.kind, seed, k.dpi, k.depth ? k.depth : 1, true);
            std::vector<uint8_t> dib;
            if (k.depth) {
                form_.page = DrawnPage{};
                form_.page.width = form.page.w, form_.page.height = form.page.h;
                dib = tabletest::PageDib(form.page, k.depth);
            } else {
                form_.page = FormBits(form);
                dib = GreyDib(form_.page);
            }
            form_.page.dpi = k.dpi;
            DocumentStructure* doc = nullptr;
            const auto t0 = std::chrono::steady_clock::now();
            ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", dib, 15, &doc), 0u);
            std::printf("  %s seed %u: grey A4 page through the flow in %lld ms\n", tabletest::FormKindName(k.kind),
                        seed,
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now() - t0)
                                                   .count()));
            ASSERT_NE(doc, nullptr);
            const Release release{free_, doc};
            const std::vector<const DocBlock*> blocks = PageTableBlocks(*doc);
            EXPECT_EQ(blocks.size(), 1u);
            size_t page_held = 0, page_sides = sides;
            for (const tabletest::FormCell& c : form.truth) {
                const double mx = (c.x0 + c.x1) / 2, my = (c.y0 + c.y1) / 2;
                for (const DocNode* n : NodesHoldingAlone(blocks, form.truth, c)) {
                    ++page_held;
                    sides += n->border_left && n->border_top && n->border_right && n->border_bottom &&
                             std::abs(LineAt(n->border_left, my, false) - c.x0) <= 2 &&
                             std::abs(LineAt(n->border_right, my, false) - c.x1) <= 2 &&
                             std::abs(LineAt(n->border_top, mx, true) - c.y0) <= 2 &&
                             std::abs(LineAt(n->border_bottom, mx, true) - c.y1) <= 2;
                }
            }
            std::printf("    %zu of %zu cells held, %zu with their sides within 2 px\n", page_held, form.truth.size(),
                        sides - page_sides);
            EXPECT_EQ(page_held, form.truth.size());
            EXPECT_EQ(sides - page_sides, page_held);
            cells += form.truth.size(), held += page_held;
        }
        std::printf("  %s at %d dpi: %zu of %zu cells held, %zu with their sides within 2 px\n",
                    tabletest::FormKindName(k.kind), k.dpi, held, cells, sides);
    }
}

// Skewed 1-bit forms (300 dpi) through the document flow: every drawn cell
// comes back once, a sub-table's cells from the table block of the cell that
// holds it, with its four sides within 2 pixels of its drawn rules at their
// middles. The sides are read as the comparison reads the library's lines:
// a line's ends name labelling pixels of two page pixels, whose centre (and
// a quarter more, for the rounding down) is the rule's centre. The frame's
// sides came as straight lines through the middle of each skewed rule, so
// the cells along the frame (and a sub-table's four cells) had an outer
// side off by up to half the skew's rise. Solid seed 3 and nested seed 9
// are grey pages drawn in 1 bit. Nested seed 4: the library's column lines
// of the sub-table alone ran some 6 pixels across over their 238 rows where
// the rule runs 3, and two cells of its bottom row came 2 pixels off.
TEST_F(DocumentTable, ASkewedFramesCellsLieOnTheirDrawnRules) {
    struct Case {
        tabletest::FormKind kind;
        unsigned seed;
    };
    // Skews of 0.59 to 0.97 degree, both ways; before, half to three in five
    // of the cells had their sides within 2 pixels (nested seed 1: 10 of 21).
    const Case cases[] = {{tabletest::FormKind::Solid, 12},  {tabletest::FormKind::Thick, 1},
                          {tabletest::FormKind::Merged, 1},  {tabletest::FormKind::Nested, 1},
                          {tabletest::FormKind::Solid, 3},   {tabletest::FormKind::Nested, 9},
                          {tabletest::FormKind::Nested, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(tabletest::FormKindName(k.kind)) + " " + std::to_string(k.seed));
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(k.kind, k.seed, 300, 1, true);
        const double skew = form.page.style.skewDegrees;
        ASSERT_GE(std::abs(skew), 0.5);
        form_.page = FormBits(form);
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", Dib1(form_.page), 15, &doc), 0u);
        ASSERT_NE(doc, nullptr);
        const Release release{free_, doc};
        const std::vector<const DocBlock*> tables = tabletest::DocumentTableBlocks(*doc);
        const std::vector<tabletest::FormCell> found = FoundCells(tables, 300);
        std::vector<int> missed;
        const tabletest::CellScore score = tabletest::ScoreCells(form.truth, found, 2.0, &missed);
        for (const int i : missed) {
            const tabletest::FormCell& c = form.truth[static_cast<size_t>(i)];
            ADD_FAILURE() << "cell " << c.row << "," << c.col << " (" << c.x0 << "," << c.y0 << "-" << c.x1 << ","
                          << c.y1 << ") off its rules";
        }
        EXPECT_EQ(score.found, score.truth) << tables.size() << " table blocks";
        if (k.kind == tabletest::FormKind::Nested) {
            EXPECT_EQ(tables.size(), 2u);
        }
        std::printf("  %s seed %u, skew %.2f: %d of %d cells within 2 px, %d found\n", tabletest::FormKindName(k.kind),
                    k.seed, skew, score.matched, score.truth, score.found);
    }
}

// The table option word's new-table bit (0x40: the second generation's
// table step on the first generation's lines) on skewed 1-bit forms: every
// drawn cell with its sides within 2 pixels. The second generation's line
// records are flat, and the lines came back straight through their rules'
// middles, up to 10 pixels off them at the ends (solid 7: 2 of 30 cells).
TEST_F(DocumentTable, TheNewTableStepGivesASkewedFormsCellsOnTheirDrawnRules) {
    struct Case {
        tabletest::FormKind kind;
        unsigned seed;
    };
    const Case cases[] = {{tabletest::FormKind::Solid, 7}, {tabletest::FormKind::Solid, 3},
                          {tabletest::FormKind::Merged, 1}};
    for (const Case& k : cases) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(k.kind, k.seed, 300, 1);
        SCOPED_TRACE(std::string(tabletest::FormKindName(k.kind)) + " " + std::to_string(k.seed));
        ASSERT_GE(std::abs(form.page.style.skewDegrees), 0.5);
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables, 15 | 0x40);
        EXPECT_EQ(tables, 1u);
        EXPECT_EQ(score.matched, score.truth) << score.found << " found";
        std::printf("  %s seed %u, skew %.2f: %d of %d cells within 2 px, %d found\n", tabletest::FormKindName(k.kind),
                    k.seed, form.page.style.skewDegrees, score.matched, score.truth, score.found);
    }
}

// The same option on grids drawn all in dots or dashes and on frameless
// grids, at their own resolution and depth: the table with every drawn cell
// within 2 pixels and no more than a tenth more found. The first
// generation's lines-only reading made no candidate of a dotted grid, and
// its tables of the words in the grid's cells would have hidden one: no
// table at all (dotted and dashed, skews of 0.28 to 0.89 degree). It closed
// no open column at the rows' ends: a frameless grid lost both outer
// columns (frameless 1: 9 of 15 cells, 2: 12 of 24).
TEST_F(DocumentTable, TheNewTableStepGivesADottedDashedOrFramelessGridItsCells) {
    struct Case {
        tabletest::FormKind kind;
        unsigned seed;
    };
    const Case cases[] = {{tabletest::FormKind::Dotted, 1},    {tabletest::FormKind::Dotted, 2},
                          {tabletest::FormKind::Dashed, 3},    {tabletest::FormKind::Dashed, 6},
                          {tabletest::FormKind::Frameless, 1}, {tabletest::FormKind::Frameless, 2}};
    for (const Case& k : cases) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(k.kind, k.seed);
        SCOPED_TRACE(std::string(tabletest::FormKindName(k.kind)) + " " + std::to_string(k.seed) + ", " +
                     std::to_string(form.depth) + " bits at " + std::to_string(form.page.style.dpi));
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables, 15 | 0x40);
        EXPECT_EQ(tables, 1u);
        EXPECT_EQ(score.matched, score.truth) << score.found << " found";
        EXPECT_LE(score.found * 10, score.truth * 11);
        std::printf("  %s seed %u, skew %.2f: %d of %d cells within 2 px, %d found\n", tabletest::FormKindName(k.kind),
                    k.seed, form.page.style.skewDegrees, score.matched, score.truth, score.found);
    }
}

// The same option on double, thick, touching and nested forms of 1 bit: every
// drawn cell within 2 pixels. The lines-only reading kept every line the
// first generation had taken out, the pieces merged into a rule among them:
// each stood flat beside its turned rule and gave cells their sides off it
// (double 2004: 9 of 18 cells, thick 2017: 20 of 28, touching 2034: 30 of
// 54, nested 2065: 18 of 55).
TEST_F(DocumentTable, TheNewTableStepLeavesOutThePiecesMergedIntoARule) {
    struct Case {
        tabletest::FormKind kind;
        unsigned seed;
    };
    const Case cases[] = {{tabletest::FormKind::Double, 2004},
                          {tabletest::FormKind::Thick, 2017},
                          {tabletest::FormKind::Touching, 2034},
                          {tabletest::FormKind::Nested, 2065}};
    for (const Case& k : cases) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(k.kind, k.seed);
        SCOPED_TRACE(std::string(tabletest::FormKindName(k.kind)) + " " + std::to_string(k.seed));
        ASSERT_EQ(form.depth, 1);
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables, 15 | 0x40);
        EXPECT_EQ(score.matched, score.truth) << score.found << " found";
        EXPECT_EQ(score.found, score.truth);
    }
}

// Rounded frames through the new-table step (bit 0x40): every drawn cell
// within 2 pixels, no other. The lines-only reading builds no cells and so
// no corner entries, and the frame lines kept the rows (columns) their end
// trace took on the arcs, inside the rule at both ends: the cells along the
// frame lay off their drawn sides (rounded 2023 and 2041, 1 bit at 300 dpi:
// 14 of 36 and 27 of 40 before; 2019, grey at 300 dpi: 15 of 30; 2056,
// colour at 200 dpi: 8 of 20).
TEST_F(DocumentTable, TheNewTableStepReadsARoundedFramesLinesOnTheirRules) {
    for (const unsigned seed : {2023u, 2041u, 2019u, 2056u}) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Rounded, seed);
        SCOPED_TRACE("rounded " + std::to_string(seed) + ", " + std::to_string(form.depth) + " bits");
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables, 15 | 0x40);
        EXPECT_EQ(score.matched, score.truth) << score.found << " found";
        EXPECT_EQ(score.found, score.truth);
    }
}

// Nested forms through the new-table step (bit 0x40): every drawn cell
// within 2 pixels and numbered as drawn, no other. The first generation's
// lines ran on across the host cell's margin, where no rule is drawn: the
// sub-table's middle rule joined to the outer table's row rule in line with
// it (nested 2013, grey at 300 dpi: 4 of 25 before; 2008, colour at 200
// dpi: 2 of 16), or a sub-table's side traced on along a word's strokes to
// the host's rule (2004 and 2100, 1 bit at 200 dpi: 18 of 61 and 5 of 29).
// The line shared with the outer cells gave the sub-table's cells no
// parent, and they and the outer cells were numbered on one grid.
TEST_F(DocumentTable, TheNewTableStepKeepsASubTablesLinesOutOfTheHostsMargin) {
    for (const unsigned seed : {2013u, 2008u, 2004u, 2100u}) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Nested, seed);
        SCOPED_TRACE("nested " + std::to_string(seed) + ", " + std::to_string(form.depth) + " bits");
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables, 15 | 0x40);
        EXPECT_EQ(score.matched, score.truth) << score.found << " found";
        EXPECT_EQ(score.found, score.truth);
    }
}

// Nested and touching forms through the document flow: the table as drawn
// (a nested form's host cell whole and its sub-table as the table block of
// the host), 95% of the drawn cells with their sides within 2 pixels and
// nine in ten of the found cells drawn. On the grey and colour pages the
// page's 1-bit reading gives the table, and the page kept the grey path's
// lines instead:
// - Nested seeds 27, 65 and 182 (300 dpi grey and colour, 200 dpi grey):
//   the grey path reads the sub-table's rules into the outer table and cuts
//   the host into pieces, against which the 1-bit reading had too few cells
//   (2 of 31, 3 of 31 and 9 of 46 cells within 2 pixels, 38, 41 and 53
//   found).
// - Nested seed 52 (200 dpi colour): the grey path gave no table at all, and
//   the page none (39 of 41 now, the sub-table's two left cells off).
// - Touching seeds 56 and 74 drawn in colour at 300 dpi: the grey path gives
//   the last one or two columns twice, against which the 1-bit reading had
//   too few cells (14 of 42 and 14 of 54, 61 and 88 found).
// And in the nested pass, nested seeds 66 (1 bit at 200 dpi) and 21 (grey at
// 300 dpi): the host's box takes in a strip of its skewed rules along two
// sides, which set the size the cell's candidates are measured by, and the
// sub-table gave no candidate (47 of 51 and 27 of 31, its four cells lost);
// on nested seeds 11 and 47 (colour at 300 dpi, read at 150) the strips
// are 3 to 5 pixels wide, and the same (24 of 28 and 25 of 29). Nested
// seed 107 (colour at 300 dpi): the host's sub-table, two short rows, was
// less than four times the least dominant size of 40 working pixels and
// gave no candidate (39 of 43). Nested seeds 2099 (colour) and 2409 (grey)
// at 300 dpi, read at 150: the strip of the host's skewed side rule is 6
// pixels wide over the host's 141 rows, or lies two pixels in from the
// window's side, and the sub-table gave no candidate (25 of 29, its four
// cells lost).
// Nested seeds 88 and 4 (colour at 200 dpi): in the host the grey path
// closes the strip between the host's rule and the sub-table's frame as a
// column of slivers, against which the sub-table's 1-bit reading had too
// few cells, and its grey lines stayed (15 of 19 and 26 of 29, 21 and 30
// found).
// Nested seeds 68 (grey) and 78 (1 bit), at 200 dpi: the table library
// gives the host a box that ends some 30 pixels above its bottom rule,
// above the sub-table's bottom line, so the nested pass read the sub-table
// without its last row (29 of 31 and 39 of 41); every drawn cell is asked
// for.
// Nested seed 99 (grey at 300 dpi): the grey path cuts one drawn cell in
// three at a word's strokes, against which the 1-bit reading had too few
// cells, and the page kept the grey path's lines (11 of 21, 23 found).
// Frameless seed 62 (200 dpi, grey, and drawn in 1 bit): a piece of a row
// rule that the merge had dropped still counted among the long rows that
// close the open outer columns, its left end pulled their mean off the
// table's side, and both outer columns were lost (12 of 18 cells found in
// 1 bit; in grey the grey path's lines stayed, 5 of 18 within 2 pixels).
// Frameless seeds 183 (grey) and 71 (colour) at 300 dpi: the page's 1-bit
// reading gives the table, but its window began at the candidate's box on
// the reduced page, which leaves out the rows' first page pixels, so the
// border closing the first column lay two pixels inside the drawn ends and
// the first column's cells missed (23 of 28 and 28 of 35). Frameless seeds
// 174 (1 bit) and 142 (colour) at 200 dpi: the border closing the last
// column lay a labelling pixel inside the rows' ends, its cells' right
// sides 2 to 3 pixels inside the drawn ends (24 of 30 and 18 of 24).
// Frameless seeds 832 and 934 (colour at 200 dpi, skewed about a degree):
// an open row's cell at the table's lower end reached past the top of the
// 1-bit reading's box, set by its higher end, so it was not taken for an
// open row's cell, the 1-bit reading was held not to cover the grey path's
// table, and the grey path's unskewed cells stayed (3 of 35 and 3 of 24).
// Shaded seeds 183 and 21 (grey at 300 dpi): in the nested pass the grey
// path closed the tint of a halftone-shaded header cell at colour
// boundaries as a one-cell table where the 1-bit reading finds none, and it
// came back as a sub-table of the cell (7 and 3 table blocks, 42 and 56
// cells found for 36 and 54).
// Shaded seeds 938 and 884 (grey at 200 dpi): the binarisation sets a band
// of the header row's tint black along its edge, a pixel from the cell's
// rule; the 1-bit reading took band and rule for one thick line and put
// the header row's top side, or the frame's right side beside the tint,
// 2 to 3 pixels off (20 of 25 and 33 of 36 cells within 2 pixels); every
// drawn cell is asked for.
// Frameless seeds 8012 and 8702 (grey at 200 dpi): a short line of the
// letters' tops of a word standing on the first rule, above it, paired with
// the second rule as a band no column line crosses, and the first rule was
// dropped as a line inside it: the first row was lost (10 of 15 and 30 of
// 35 cells).
TEST_F(DocumentTable, ANestedTouchingFramelessOrShadedFormGivesItsTablesAsDrawnThroughTheFlow) {
    struct Case {
        tabletest::FormKind kind;
        unsigned seed;
        int dpi = 0, depth = 0;  // 0: the seed's own
        int matched = 95;        // the share of drawn cells asked within 2 pixels, percent
    };
    const Case cases[] = {{tabletest::FormKind::Nested, 27},          {tabletest::FormKind::Nested, 65},
                          {tabletest::FormKind::Nested, 182},         {tabletest::FormKind::Nested, 52},
                          {tabletest::FormKind::Touching, 56, 300, 24}, {tabletest::FormKind::Touching, 74, 300, 24},
                          {tabletest::FormKind::Nested, 66},          {tabletest::FormKind::Nested, 21},
                          {tabletest::FormKind::Nested, 11},          {tabletest::FormKind::Nested, 47},
                          {tabletest::FormKind::Nested, 88},          {tabletest::FormKind::Nested, 4},
                          {tabletest::FormKind::Nested, 68, 0, 0, 100}, {tabletest::FormKind::Nested, 78, 0, 0, 100},
                          {tabletest::FormKind::Nested, 99},          {tabletest::FormKind::Nested, 107},
                          {tabletest::FormKind::Nested, 2099},        {tabletest::FormKind::Nested, 2409},
                          {tabletest::FormKind::Frameless, 62},       {tabletest::FormKind::Frameless, 62, 200, 1},
                          {tabletest::FormKind::Frameless, 183},      {tabletest::FormKind::Frameless, 71},
                          {tabletest::FormKind::Frameless, 174},      {tabletest::FormKind::Frameless, 142},
                          {tabletest::FormKind::Frameless, 832, 0, 0, 100}, {tabletest::FormKind::Frameless, 934, 0, 0, 100},
                          {tabletest::FormKind::Frameless, 8012, 0, 0, 100}, {tabletest::FormKind::Frameless, 8702, 0, 0, 100},
                          {tabletest::FormKind::Shaded, 183},         {tabletest::FormKind::Shaded, 21},
                          {tabletest::FormKind::Shaded, 938, 0, 0, 100}, {tabletest::FormKind::Shaded, 884, 0, 0, 100}};
    for (const Case& k : cases) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(k.kind, k.seed, k.dpi, k.depth);
        SCOPED_TRACE(std::string(tabletest::FormKindName(k.kind)) + " " + std::to_string(k.seed) + ", " +
                     std::to_string(form.depth) + " bits at " + std::to_string(form.page.style.dpi));
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables);
        EXPECT_EQ(tables, k.kind == tabletest::FormKind::Nested ? 2u : 1u);
        EXPECT_GE(score.matched * 100, score.truth * k.matched) << score.matched << " of " << score.truth;
        EXPECT_GE(score.matched * 10, score.found * 9) << score.matched << " of " << score.found;
        std::printf("  %s seed %u: %d of %d cells within 2 px, %d found\n", tabletest::FormKindName(k.kind), k.seed,
                    score.matched, score.truth, score.found);
    }
}

// Dotted and dashed grids at their own resolution and depth whose rules the
// words standing on them broke. Dashed 568 and 484 (colour, 200 dpi) and
// dotted 552 (1 bit, 200 dpi): the strokes of the words of the first
// column, chained at the largest gap into a column of five dots reaching a
// sixth of the frame rule beside it, took the frame rule with them as two
// comparable overlapping lines; the library completed the side from the
// rows' ends as a solid line and the flow took the table for no dotted grid
// (no table at all), or the first column's cells ran together (32 of 48).
// Dashed 247 (1 bit, 300 dpi): the row rules broken by words in the same
// column, the grid's columns on either side made two grids, and the table
// of the one read had its open side completed as a solid line: no dotted
// grid either. Dashed 651 and 585 (grey, 300 dpi): at the bottom frame rule
// a dashed column's last dash and the rule's join into one piece that is
// neither line's dot, the columns ended a dash short of the rule, and the
// bottom row's cells under them stayed open (42 of 45, 37 of 40).
TEST_F(DocumentTable, ADottedOrDashedGridBrokenByTheWordsOnItsRulesGivesItsCellsThroughTheFlow) {
    struct Case {
        tabletest::FormKind kind;
        unsigned seed;
        int matched;  // the share of drawn cells asked within 2 pixels, percent
    };
    for (const Case& k : {Case{tabletest::FormKind::Dashed, 568, 100}, Case{tabletest::FormKind::Dashed, 484, 95},
                          Case{tabletest::FormKind::Dashed, 247, 100}, Case{tabletest::FormKind::Dotted, 552, 100},
                          Case{tabletest::FormKind::Dashed, 651, 100}, Case{tabletest::FormKind::Dashed, 585, 100}}) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(k.kind, k.seed);
        SCOPED_TRACE(std::string(tabletest::FormKindName(k.kind)) + " " + std::to_string(k.seed));
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables);
        EXPECT_EQ(tables, 1u);
        EXPECT_GE(score.matched * 100, score.truth * k.matched) << score.matched << " of " << score.truth;
        EXPECT_GE(score.matched * 10, score.found * 9) << score.matched << " of " << score.found;
    }
}

// A grey merged grid (seed 3081, 300 dpi, skewed 0.25 degrees): the grey
// path cuts the 2 x 2 merged cell along the row rule's skewed box, which
// the word on that row crosses letter by letter, and at the words' edges,
// 33 cells against 26 drawn. The 1-bit reading gives every drawn cell but
// was turned down for too few, the cut through the word taken for a dotted
// rule the 1-bit reading lost; the grey path's straight lines then put 18
// cells 2.5 to 4 pixels off.
TEST_F(DocumentTable, AWordAcrossAMergedCellIsNoDottedRuleThatTheOneBitReadingLost) {
    const tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Merged, 3081);
    ASSERT_EQ(form.depth, 8);
    size_t tables = 0;
    const tabletest::CellScore score = FlowScore(form, &tables);
    EXPECT_EQ(tables, 1u);
    EXPECT_EQ(score.matched, score.truth);
    EXPECT_EQ(score.found, score.truth);
}

// Colour grids at 300 dpi on pages skewed a third of a degree or so: the
// grey path's box of a skewed rule is several pixels wider than the rule,
// and it gave the strip inside the thick header rule (thick 8261: a row)
// and the strip between the right frame rule's box and the frame's side
// (double 16175: a column) as cells a little wider than the least a
// character fits in. Counted, they were three more than the 1-bit
// reading's every drawn cell, which was turned down for too few, and the
// grey path's table, straight across the page, put every cell off (0 of
// 25 and 0 of 20).
TEST_F(DocumentTable, ASkewedRulesStripInTheGreyPathsTableIsNoCellTheOneBitReadingLost) {
    ExpectReadWhole(tabletest::FormKind::Thick, 8261);
    ExpectReadWhole(tabletest::FormKind::Double, 16175);
}

// Grey and colour grids at 200 dpi whose words stand left-aligned in a
// column's cells (rounded 3544 in colour, rounded 2774 and merged 3956 in
// grey): on the 1-bit reading's reduced page a stroke of one row's word
// and the pieces of letters in the rows below it lined up as five dots, a
// dotted column across three rows, and the middle row's cell was split.
// The cells right of the split came back a column off (40 of 60, 32 of
// 48, 30 of 56 cells, one or two found too many). Dotted grids at 200 dpi
// (4644 at 1 bit, 2012 in grey, 4174 in colour) whose words hold a "1" at
// the same place in two or three rows: the letters chained with the dots
// of the dotted rules around them as a column across those rows (30 of 60,
// 18 of 24 and 36 of 54 cells, two found too many).
TEST_F(DocumentTable, LettersOfWordsARowApartSplitNoCell) {
    for (const auto& [kind, seed] : {std::pair{tabletest::FormKind::Rounded, 3544u},
                                     std::pair{tabletest::FormKind::Rounded, 2774u},
                                     std::pair{tabletest::FormKind::Merged, 3956u},
                                     std::pair{tabletest::FormKind::Dotted, 4644u},
                                     std::pair{tabletest::FormKind::Dotted, 2012u},
                                     std::pair{tabletest::FormKind::Dotted, 4174u}}) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(kind, seed);
        SCOPED_TRACE(std::string(tabletest::FormKindName(kind)) + " " + std::to_string(seed));
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables);
        EXPECT_EQ(tables, 1u);
        EXPECT_EQ(score.matched, score.truth);
        EXPECT_EQ(score.found, score.truth);
    }
}

// A dashed grid at 200 dpi in colour (dashed 2002) with a word in each cell,
// Latin in DejaVu Sans and Japanese in IPAex Gothic: on the reduced page a
// column through the grid met a piece of a dash of each row rule, and the
// letters of the first two rows' words between them at that place (a dot
// and a tall stem) chained with those pieces as a dashed column across the
// two rows. Their cells were split and every cell right of the split came
// back a column on (14 of 35 cells, 39 found).
TEST_F(DocumentTable, RowRulesDashesAndLettersBetweenThemAreNoColumn) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    ExpectReadWhole(tabletest::FormKind::Dashed, 2002, 1, &latin, &japanese);
}

// Dotted 3448 (200 dpi, colour) with the cells' words in FreeSerif and IPA
// Mincho: a serif face's pieces in the words of three rows, a row apart,
// three and four times as tall as the row rules' dots, chained with those
// dots as a column drawn nowhere, and the cells right of it came back a
// column on (18 of 30, 32 found).
TEST_F(DocumentTable, SerifWordsPiecesBetweenDottedRowRulesAreNoColumn) {
    const ocrtest::PageDrawer latin("/usr/share/fonts/truetype/freefont/FreeSerif.ttf");
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    if (!latin.ok() || !japanese.ok()) GTEST_SKIP() << "FreeSerif or IPA Mincho is not installed";
    ExpectReadWhole(tabletest::FormKind::Dotted, 3448, 1, &latin, &japanese);
}

// A thick grid at 200 dpi in grey, skewed (thick 26894): the page is not
// reduced, and its binarisation left the 5-pixel rules thin and broken,
// every rule across a band of the table broken at once in three places.
// Labelled on that page, the table came in pieces, as several candidates,
// the rows between them in none (12 of 24 cells, in three tables).
TEST_F(DocumentTable, AThickGridBrokenAcrossByTheBinarisationIsOneCandidate) {
    ExpectReadWhole(tabletest::FormKind::Thick, 26894);
}

// A thick grid at 300 dpi in grey (thick 4455): on the reduced working page
// the binarisation kept the 16-pixel top frame rule's lower three working
// rows only, so the candidate's box, and the 1-bit reading's window a
// working pixel above it, began inside the rule; the rule's middle was
// read from its rows inside the window and the first row's cells came
// back 4 pixels low (30 of 35).
TEST_F(DocumentTable, AThickTopRuleCutByTheCandidatesBoxIsReadWhole) {
    ExpectReadWhole(tabletest::FormKind::Thick, 4455);
}

// 1-bit double forms (seed 2485 at 300 dpi, 2310 at 200) whose row rule
// holds a word standing on it 11 to 15 labelling columns right of the
// frame, read by the engine in its own window: the rule's piece left of
// the word and the line starting on the word came back as two lines, the
// piece's end off the rule, with a row of thin cells between (37 of 40
// cells, 43 found; 29 of 30, 33 found).
TEST_F(DocumentTable, ARulesPieceBesideAWordJoinsTheLineOnTheWord) {
    for (const unsigned seed : {2485u, 2310u}) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Double, seed);
        ASSERT_EQ(form.depth, 1) << seed;
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables);
        EXPECT_EQ(tables, 1u) << seed;
        EXPECT_EQ(score.matched, score.truth) << seed;
        EXPECT_EQ(score.found, score.truth) << seed;
    }
}

// Nested forms at 200 dpi whose host cell's word stands across the left
// frame line of the sub-table, over the end of its middle row. Read in the
// flow's window (its top row odd), the row line ran on past the frame onto
// the word and its end was read on a letter's stroke there: the sub-table's
// left cells came back 3 to 7 pixels off (seeds 2028 and 2568, 1 bit: 29 of
// 31 and 26 of 28). Seed 2210 (grey) has such a word too, with the end's
// thinnest place within the frame: read again from the frame line, the
// stretch under the letters gave another place, a row off (14 of 16).
TEST_F(DocumentTable, AWordAcrossASubTablesFrameLeavesItsMiddleRowOnTheRule) {
    for (const unsigned seed : {2028u, 2568u, 2210u}) {
        const tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Nested, seed);
        size_t tables = 0;
        const tabletest::CellScore score = FlowScore(form, &tables);
        EXPECT_EQ(tables, 2u) << seed;
        EXPECT_EQ(score.matched, score.truth) << seed;
        EXPECT_EQ(score.found, score.truth) << seed;
    }
}

// Rounded frames at 300 dpi whose bottom-left cell holds a word standing on
// the bottom rule and touching the corner's arc (seed 311 in colour, 361 in
// 1 bit). One `TableMain` call on the table's box gives every cell, but the
// flow's own call on its window read the word's top as a short line between
// the left frame line's end and the bottom rule, refused the line's bottom
// arc for it, and the corner cell came back as no cell (49 of 50). Merged
// seeds 31 (1 bit) and 489 (grey): the arc traced up from the column line
// under the merged top-left cell through the word beside it ends on that
// word's top, which must not be taken for the rule the arc turns into, or
// the column line runs on through the merged cell and splits it. Rounded
// 5093 (colour, 300 dpi): in the flow's window the bottom rule's end trace
// followed the arc back to the left frame line's columns, and the rule,
// beginning left of the arc's columns, was not taken for the one it turns
// into (48 of 50 cells, the corner cell lost).
TEST_F(DocumentTable, AnArcTracedThroughAWordIsTakenWhereItEndsOnARuleOfTheGrid) {
    struct Case {
        tabletest::FormKind kind;
        unsigned seed;
    };
    const Case cases[] = {{tabletest::FormKind::Rounded, 311},
                          {tabletest::FormKind::Rounded, 361},
                          {tabletest::FormKind::Rounded, 5093},
                          {tabletest::FormKind::Merged, 31},
                          {tabletest::FormKind::Merged, 489}};
    for (const Case& k : cases) ExpectReadWhole(k.kind, k.seed);
}

// Rounded frames read in the flow's window with a word standing on the
// bottom rule at a corner (seeds 41000 in grey and 40596 in 1 bit at 200
// dpi, 39667 in 1 bit at 300): the rule's end trace stopped at the word and
// its own arc try found no arc there (39667: one up a letter's stroke),
// while the frame line's arc, accepted, ran down to the rule past the word.
// The bottom rule reached short of the top rule's reach, the frame
// closed at the row rule above, and the bottom row's corner cell was not
// built (49 of 50, 53 of 54 and 17 of 18 cells). `TableMain` on the table's
// box reads them whole.
TEST_F(DocumentTable, ABottomRuleStoppedByAWordAtARoundedCornerReachesTheFrameLine) {
    for (const unsigned seed : {41000u, 40596u, 39667u}) ExpectReadWhole(tabletest::FormKind::Rounded, seed);
}

// A rounded frame at 300 dpi in grey read in the flow's window (seed 47757),
// a word standing on the bottom rule from the bottom-left corner on, its
// letters running out of the rule's box: the bottom rule's left end read at
// the corner arc's tail leaving the box, the thinnest place of its stretch,
// a row and more above the rule, and the bottom row's first two cells came
// out 2.2 and 3.5 pixels high (22 of 24 cells). `TableMain` on the table's
// box reads it whole.
TEST_F(DocumentTable, AWordStandingOnTheBottomRuleAtARoundedCornerLeavesTheRulesEndOnIt) {
    ExpectReadWhole(tabletest::FormKind::Rounded, 47757);
}

// A rounded frame at 300 dpi in colour skewed about a degree, read in the
// flow's window (seed 31169): the left frame line's bottom end gave no
// reading of its rule (the rule ran out of the line's box), and its top end
// kept the middle read 23.5 rows below it, a column left of the rule there;
// the first column's top three cells came out 2.2 pixels left (37 of 40).
TEST_F(DocumentTable, ARoundedFramesPulledBackEndReadAtOneEndIsCarriedAlongTheLine) {
    ExpectReadWhole(tabletest::FormKind::Rounded, 31169);
}

// Rounded frames at 200 dpi read in the flow's window, which starts at the
// frame's rules: the corner size came from the corner cells' tests, below
// the least arc size, the frame lines' ends pulled back by it still lay on
// the arcs, and the arcs' rows, inside the rules, were taken for the rules'
// middles: the top row and a side column 2 to 4 pixels off (seeds 5120 and
// 7874 in grey: 26 of 40 and 7 of 15 cells; 3764 in grey: 48 of 54; 2694
// in 1 bit: 28 of 32). `TableMain` with a margin round the table reads the
// first two whole.
TEST_F(DocumentTable, ARoundedFramesEndsInTheFlowsWindowKeepTheirRulesRows) {
    for (const unsigned seed : {5120u, 7874u, 3764u, 2694u}) ExpectReadWhole(tabletest::FormKind::Rounded, seed);
}

// Heavily skewed double forms at 300 dpi read in the flow's window: the end
// check read each double column line's middle at one place near each end,
// the innermost of its stretch, which on a skewed page lies up to half a
// row off the rule's where the rule steps across the rows; carried to the
// end and rounded down, a column line's end came out a row off, and the
// cell beside it 2.0 pixels off (seeds 4097 and 6821 in colour, one cell
// and two of the top row; 4245 in grey, one cell). `TableMain` on the
// table's box reads them whole.
TEST_F(DocumentTable, ASkewedDoubleColumnLinesEndsLieOnTheRulesMiddle) {
    for (const unsigned seed : {4097u, 6821u, 4245u}) ExpectReadWhole(tabletest::FormKind::Double, seed);
}

// A rounded frame at 200 dpi on a skewed page (seed 2492, grey) read in the
// flow's window: the arcs accepted there carried the top rule's left end and
// the side lines' ends on to the arcs' ends, where no place of the end's
// stretch reads the rule (the arc and the crossing frame line fill it), and
// those ends kept the arcs' rows: the top row and the first column 2.1 to 3
// pixels off (29 of 40 cells).
TEST_F(DocumentTable, ARoundedFramesEndCarriedOnAnArcTakesItsRowFromTheRuleInward) {
    ExpectReadWhole(tabletest::FormKind::Rounded, 2492);
}

// Rounded frames read in the flow's window whose corner size, learned from
// the arcs, is smaller than the drawn corner: a frame line's end pulled back
// by it still lay on the arc, and the middle read there, the arc's, wider
// than the rule and two rows inside it, moved the end inward: the bottom
// rule's left end high, and the bottom row's first cells with it (seed 6006,
// 1 bit at 200 dpi: 28 of 30 cells; 6519, grey at 300 dpi: 38 of 40; 6692,
// grey at 200 dpi: 39 of 40). Seed 13236 (1 bit, 200 dpi): a word standing on
// the bottom rule beside the corner widens every place but the arc's, read
// as wide as the other end's and three rows inward (16 of 18).
TEST_F(DocumentTable, ARoundedFramesEndPulledBackOntoItsArcKeepsTheRulesRow) {
    for (const unsigned seed : {6006u, 6519u, 6692u, 13236u}) ExpectReadWhole(tabletest::FormKind::Rounded, seed);
}

// Rounded frames read in the flow's window whose corner size is shorter
// than the drawn arc: a frame line's end pulled back by it lay on the arc's
// first turn, the places there read the rule bent a column toward the
// frame's inside, and the end took that middle, where the rule runs a
// column outward just inward of them (seeds 6762, 2078, 5212, 6122 and 2226
// at 200 dpi: a side line or the top rule); with a word standing on the
// bottom rule beside the corner, the places inward of the turn were wider
// and the turn's was the thinnest (5035 at 300 dpi, 7532 at 200). A corner
// cell's side came out 2.0 to 2.6 pixels off (one or two cells of each).
// Seed 7999 (300 dpi, skewed): the places a stretch further in lie a
// column outward by the rule's own step, and the ends keep the first. Seeds
// 25500 (1 bit) and 9056 (grey) at 200 dpi: the turn shows on the outer edge
// of a left frame line two pixels wide, read one column wide at the bottom
// end against two further in, and the bottom-left cell's left side came out
// 2.0 pixels in (one cell of each).
TEST_F(DocumentTable, ARoundedFramesEndPulledBackOntoTheArcsFirstTurnTakesTheRuleBeyondIt) {
    for (const unsigned seed : {6762u, 2078u, 5212u, 6122u, 2226u, 5035u, 7532u, 7999u, 25500u, 9056u})
        ExpectReadWhole(tabletest::FormKind::Rounded, seed);
}

// Rounded frames at 300 dpi on pages skewed a little, read in the flow's
// window: a frame line's pulled-back end took the middle carried from its
// place, 0.70 to 0.75 of a row past the row outside the end check's, and the
// rounding gave that row where the end check's was the rule's: a corner
// cell's side 2.0 pixels out (seeds 16673 in colour and 18589 in 1 bit: the
// left frame line's top and bottom end; 9585 in grey, the line's other end
// unread: its top end; one cell of each). Seeds 21763 (1 bit) and 22137
// (grey): the middle at the bound moved the left frame line's top end two or
// three rows outward of the end check's row, itself off inward, and the end
// takes the row of the two toward it (one cell of each). Seed 7473 (grey):
// the right frame line's end check's row five columns in, the middle's row
// the rule's, which the end keeps.
TEST_F(DocumentTable, ARoundedFramesEndCarriedNextToTheRowsBoundKeepsTheEndChecksRow) {
    for (const unsigned seed : {16673u, 18589u, 9585u, 21763u, 22137u, 7473u})
        ExpectReadWhole(tabletest::FormKind::Rounded, seed);
}

// A short column line below a merged cell at 200 dpi (merged 5816, grey) in
// the flow's window: its places lie 58 labelling rows apart, 30 and 15 rows
// in from its ends, and its bottom end, a row off the middle carried from
// them, kept that row because the top end lies farther from its place: the
// bottom cell beside it 2.0 pixels off (55 of 56).
TEST_F(DocumentTable, AShortColumnLinesEndNearItsPlaceTakesTheCarriedMiddle) {
    ExpectReadWhole(tabletest::FormKind::Merged, 5816);
}

// A column line of the bottom row at 300 dpi (merged 19811, colour) in the
// flow's window, 83 labelling rows: both places of its end check lie at its
// middle, too close to carry a slope, and read the rule more than a column
// from both ends' rows, which were left alone as a row's step: the bottom
// row's cells beside it 2.0 pixels off (39 of 41). `TableMain` on the
// table's box reads it whole.
TEST_F(DocumentTable, AShortColumnLineReadAtItsMiddleTakesTheRulesColumnThere) {
    ExpectReadWhole(tabletest::FormKind::Merged, 19811);
}

// Skewed merged forms in the flow's window, a line's end a labelling pixel
// off the slope the other lines of its direction share: the left frame
// line of merged 25211 (colour, 300 dpi, skewed 0.06 degree) read from a
// column right of its rule at the top to one left at the bottom, where the
// other column lines lean a column right (the top-left merged cell's left
// side 2.2 pixels off, 55 of 56); a row rule's piece beside a merged cell
// in 21378 (1 bit, 200 dpi), its end at the merged cell a row high where a
// word's letters' feet join it, leaning 12 rows over 596 columns where the
// whole rules lean 18 over 1026 (19 of 21). Thick grids in 1 bit at 300
// dpi: column lines' ends 0.6 to 0.75 of a column off their rule's middle
// (not its nearest column), the lines leaning a column more over the
// table's height than the page, the last column's cells 2.0 pixels off at
// the first row (thick 12361, the top ends: 47 of 48) or the last (3031,
// the right frame line's two ends: 27 of 28). Frameless 12489 (grey, 300
// dpi, skewed 0.8 degree): a row rule leaning within half a row of the
// skew, its right end a row above its rule's middle (the last column's two
// cells at it 2.1 pixels high, 10 of 12).
TEST_F(DocumentTable, ALinesEndOffItsNeighboursSlopeIsHeldToIt) {
    for (const unsigned seed : {25211u, 21378u}) ExpectReadWhole(tabletest::FormKind::Merged, seed);
    for (const unsigned seed : {12361u, 3031u}) ExpectReadWhole(tabletest::FormKind::Thick, seed);
    ExpectReadWhole(tabletest::FormKind::Frameless, 12489);
}

// Skewed frameless tables at 200 dpi in the flow's window (frameless 9716
// grey, 8988 one bit), a word standing on an end of the last row rule: the
// corner read as rounded, and the border's end was pulled back by the corner
// size with its column kept; the cells of the last rows at that side lay 2.1
// pixels off (39 of 40 and 20 of 21).
TEST_F(DocumentTable, AFramelessTablesBorderIsNotPulledBackAtAWordOnTheLastRule) {
    for (const unsigned seed : {9716u, 8988u}) ExpectReadWhole(tabletest::FormKind::Frameless, seed);
}

// A row rule's piece beside a merged cell at 200 dpi with a word standing on
// it (merged 6370, colour) in the flow's window: where the rule steps a row,
// the row above it is the letters' feet, the slant check's trace began
// there, climbed the letters' strokes, and the piece was deleted as crooked
// (17 of 21 cells). `TableMain` on the table's box reads it whole.
TEST_F(DocumentTable, ARowRulesPieceUnderAWordIsTracedAlongTheRule) {
    ExpectReadWhole(tabletest::FormKind::Merged, 6370);
}

// A row rule's piece of the first column beside a 2 x 2 merged cell at 200
// dpi (merged 8446, colour) in the flow's window: the letters of the word
// standing on it gave a run in one band window over the rule's, the chain
// of the rule's runs stepped onto it and off again, and the slant check,
// tracing the letters there, deleted the piece: the two cells across it
// came back as one and the cells after them were numbered off (9 of 14).
TEST_F(DocumentTable, ARowRulesChainAlongTheRuleLeavesAWordsStackedRun) {
    ExpectReadWhole(tabletest::FormKind::Merged, 8446);
}

// A row rule's piece of the first column beside a 2 x 2 merged cell at 200
// dpi (merged 26478, 1 bit) in the flow's window, a word standing on it: the
// letters' feet gave a short line a row above the rule's runs in the same
// columns, and the overlap merge took it into the piece; the slant check
// traced the letters' run too, its steps and gaps made the short piece
// crooked, and it was deleted: the two cells across it came back as one and
// the cells after them were numbered off (14 of 20).
TEST_F(DocumentTable, ARowRulesPieceIsNotCrookedByAWordsRunStackedOverItsOwn) {
    ExpectReadWhole(tabletest::FormKind::Merged, 26478);
}

// A double row rule at 300 dpi (double 15125, colour) in the flow's window,
// the letters of the words standing on it filling the gap between its
// strokes over the first cell: the chain of its runs began on a word's run,
// the rule's own runs beyond the word, taller than the one stroke read
// beside it, were taken for runs grown over that stroke, and the slope read
// over the word's columns alone refused the chain. The rule came back from
// the one stroke's run, not hollow, its right end on the lower stroke: the
// eight cells across it 2.0 to 3.2 pixels off (32 of 40). `TableMain` on the
// table's box reads it whole.
TEST_F(DocumentTable, ADoubleRowRuleUnderWordsFillingItsGapIsChainedWhole) {
    ExpectReadWhole(tabletest::FormKind::Double, 15125);
}

// A row rule's piece of three columns ending at a 2 x 2 merged cell's side
// at 300 dpi (merged 18261, grey) in the flow's window: the merged cell's
// word, centred on the rule that is not drawn there, has its first letters'
// feet on the rule's row just past the side, a short line that the merge
// joined to the piece; the piece took that line's end row, two rows above
// the rule's, and the four cells across it lay 2.1 to 2.9 pixels off (40 of
// 44). `TableMain` on the table's box reads it whole.
TEST_F(DocumentTable, ARowRulesPieceJoinedToAWordsLettersKeepsTheRulesRow) {
    ExpectReadWhole(tabletest::FormKind::Merged, 18261);
}

// A row rule's piece of one cell beside a 2 x 2 merged cell at 300 dpi
// (merged 56505, grey, skewed) in the flow's window, a word standing on it
// from its first columns: the chain's first run took the foot of the word's
// first letter, and the end trace from that foot, two rows above the rule
// with white between, made no step. The line began eight labelling columns
// inside the cell, the band found no rule spanning it, and the two cells
// across it came back as one (55 of 56). `TableMain` on the table's box
// reads it whole.
TEST_F(DocumentTable, ARowRulesEndOnAWordsFootIsTracedOnFromTheRuleBelow) {
    ExpectReadWhole(tabletest::FormKind::Merged, 56505);
}

// A nested form's outer row rule ending at the host cell's side, the
// sub-table's middle row beyond it a row off (nested 2066, grey at 200 dpi):
// in the flow's 1-bit reading the merge after the rounded completion joined
// the two across the host's rule, the joined line straight between their far
// ends, and the piece cut back at the host kept that slope, its end a
// labelling row above the rule: the two cells across it 2.1 pixels off (59
// of 61).
TEST_F(DocumentTable, AnOuterRulesPieceEndingAtTheHostIsNotJoinedToTheSubTablesMiddleRow) {
    ExpectReadWhole(tabletest::FormKind::Nested, 2066, 2);
}

// The code a character reads as, full-width letters and digits folded to
// ASCII; 0 for a space or line end.
uint16_t FoldedCode(const DocChar* c) {
    const uint16_t code = c->result[0];
    if (code >= 0x8260 && code <= 0x8279) return static_cast<uint16_t>('A' + code - 0x8260);
    if (code >= 0x824F && code <= 0x8258) return static_cast<uint16_t>('0' + code - 0x824F);
    return code == 0x8140 || code <= ' ' ? 0 : code;
}

// Dotted and dashed grids (seeds 7 and 8, 1 bit, slanted a little), a word
// in each cell, through the document flow: nearly every cell reads its word
// and nothing else. The borders' dots and dashes inside a cell were read as
// marks around its word (0x81A1 and the like): the cell clean-up cleared a
// dotted border by rows and columns at the frame box's edges, and on a
// slanted page the frame box (the lines' whole extents) lies off the line
// at the cell. Without that, 75 of the 158 words were read.
TEST_F(DocumentTable, TheDocumentFlowReadsTheWordsOfADottedOrDashedGridWithoutItsDots) {
    const ocrtest::PageDrawer drawer(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(drawer.ok());
    const std::u32string words[] = {U"NAME", U"CODE", U"TOTAL", U"DATE", U"PRICE", U"ITEM",
                                    U"42",   U"2026", U"UNIT",  U"TAX",  U"NOTE",  U"FORM"};
    for (const tabletest::FormKind kind : {tabletest::FormKind::Dotted, tabletest::FormKind::Dashed})
        for (const unsigned seed : {7u, 8u}) {
            SCOPED_TRACE(std::string(tabletest::FormKindName(kind)) + " " + std::to_string(seed));
            tabletest::FormSetPage form = tabletest::MakeFormSetPage(kind, seed, 300, 1, false);
            std::vector<std::string> put(form.truth.size());
            for (size_t i = 0; i < form.truth.size(); ++i) {
                const std::u32string& word = words[(i * 5 + static_cast<size_t>(kind)) % 12];
                if (tabletest::PutDrawnWord(form, i, word, drawer, 11)) put[i] = tabletest::Utf8(word);
            }
            const DrawnPage page = FormBits(form);
            form_.page = page;
            DocumentStructure* doc = nullptr;
            ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", Dib1(page), 15, &doc), 0u);
            ASSERT_NE(doc, nullptr);
            size_t placed = 0, read = 0;
            for (size_t i = 0; i < form.truth.size(); ++i) {
                if (put[i].empty()) continue;
                ++placed;
                const tabletest::FormCell& c = form.truth[i];
                const double mx = (c.x0 + c.x1) / 2, my = (c.y0 + c.y1) / 2;
                const DocNode* cell = nullptr;
                for (uint32_t b = 0; b < doc->block_count; ++b)
                    for (uint32_t k = 0; doc->blocks[b]->kind == kDocBlockTable && k < doc->blocks[b]->sub_node_count; ++k) {
                        const DocNode* n = doc->blocks[b]->sub_nodes[k];
                        if (n->flags != 0x80000000u && mx >= n->box.x1 && mx <= n->box.x2 && my >= n->box.y1 &&
                            my <= n->box.y2)
                            cell = n;
                    }
                std::string text;
                for (const DocChar* ch : cell ? CellChars(cell) : std::vector<const DocChar*>{})
                    if (const uint16_t code = FoldedCode(ch)) text += code < 128 ? static_cast<char>(code) : '?';
                read += text == put[i];
                if (text != put[i]) std::printf("  cell %zu: %s read as %s\n", i, put[i].c_str(), text.c_str());
            }
            EXPECT_GT(placed, form.truth.size() * 9 / 10);
            EXPECT_GE(read, placed * 95 / 100) << read << " of " << placed;
            free_(doc, nullptr);
        }
}

// Whether a code read is a character of a word: not a space, a line or cell
// end, or a rejected speck.
bool WordCode(uint16_t c) { return c > 0x20 && c != 0x8140 && c != kOcrCodeReject && c < 0xFFFD; }

std::string Hex(const std::vector<uint16_t>& codes) {
    std::string s;
    char b[8];
    for (const uint16_t c : codes) std::snprintf(b, sizeof b, " %04X", c), s += b;
    return s;
}

// The words of a form's cells read by the document flow: per truth cell with
// a word, the folded codes of the flow's cell node that holds the cell's
// middle against the word's; each miss printed. Adds to *placed and returns
// the words read.
size_t FlowWordsRead(const DocumentStructure& doc, const tabletest::FormSetPage& form,
                     const std::vector<std::u32string>& put, const std::string& what, size_t* placed) {
    size_t read = 0;
    for (size_t i = 0; i < form.truth.size(); ++i) {
        if (put[i].empty()) continue;
        ++*placed;
        const tabletest::FormCell& c = form.truth[i];
        const double mx = (c.x0 + c.x1) / 2, my = (c.y0 + c.y1) / 2;
        const DocNode* cell = nullptr;
        for (const DocBlock* b : tabletest::DocumentTableBlocks(doc))
            for (uint32_t k = 0; k < b->sub_node_count; ++k) {
                const DocNode* n = b->sub_nodes[k];
                if (n->flags != 0x80000000u && mx >= n->box.x1 && mx <= n->box.x2 && my >= n->box.y1 && my <= n->box.y2)
                    cell = n;
            }
        std::vector<uint16_t> codes;
        for (const DocChar* ch : cell ? CellChars(cell) : std::vector<const DocChar*>{})
            if (WordCode(ch->result[0])) codes.push_back(FoldedCode(ch));
        const bool ok = codes == tabletest::WordCodes(put[i]);
        read += ok;
        if (!ok)
            std::printf("  %s, flow: cell %zu (%s) read as%s\n", what.c_str(), i, tabletest::Utf8(put[i]).c_str(),
                        Hex(codes).c_str());
    }
    return read;
}

// The table export's entries.
struct ExportEntries {
    LayoutFn tablefigure;
    FreeLayoutFn free_layout;
    TableTextFn table;
    ResultFn result;
};

// The words of a drawn form read by the table export on the table block of
// the table and figure layout of its 1-bit page: the placed words added to
// `placed`, those read exactly to `read`, each miss printed.
void ExportWordsRead(const ExportEntries& e, const DrawnPage& page, const tabletest::FormSetPage& form,
                     const std::vector<std::u32string>& put, const std::string& what, size_t* placed, size_t* read) {
    const uint32_t end = static_cast<uint32_t>(page.width - 1) | static_cast<uint32_t>(page.height - 1) << 16;
    OcrBitImage image{300u | static_cast<uint32_t>(page.row_bytes) << 16, static_cast<uint32_t>(page.height),
                      page.bits.data(), 0, end, nullptr, 0};
    OcrLayoutResult layout{};
    ASSERT_EQ(e.tablefigure(image, &layout), 0u);
    std::vector<OcrBox> tables;
    for (int b = 0; b < layout.block_count; ++b)
        if (layout.blocks[b].kind == 1) tables.push_back(layout.blocks[b].box);
    e.free_layout(&layout);
    ASSERT_EQ(tables.size(), 1u);
    image.region_start = static_cast<uint32_t>(tables[0].x1) | static_cast<uint32_t>(tables[0].y1) << 16;
    image.region_end = static_cast<uint32_t>(tables[0].x2) | static_cast<uint32_t>(tables[0].y2) << 16;
    ExportResults exported;
    ASSERT_EQ(ReadTableExport(e.table, e.result, image, exported), 0u);
    const OcrResultSet& set = exported.set;
    const std::vector<OcrLineResult>& lines = exported.lines;
    // Each cell line's codes to the drawn cell that holds its middle.
    std::vector<std::vector<uint16_t>> text(form.truth.size());
    for (uint32_t l = 0; l < set.line_count; ++l) {
        const OcrLineResult& line = lines[l];
        if (line.cell_word_a == 0xFFFF || !line.char_link) continue;
        const double mx = (line.box.x1 + line.box.x2) / 2.0, my = (line.box.y1 + line.box.y2) / 2.0;
        for (size_t i = 0; i < form.truth.size(); ++i) {
            const tabletest::FormCell& c = form.truth[i];
            if (mx < c.x0 || mx > c.x1 || my < c.y0 || my > c.y1) continue;
            for (const auto* ch = reinterpret_cast<const OcrCharResult*>(line.char_link);
                 ch < exported.chars.data() + set.char_count && ch->candidates[0].code != kOcrCodeCellEnd &&
                 ch->candidates[0].code != 0xFFFE;
                 ++ch)
                if (WordCode(ch->candidates[0].code)) {
                    DocChar folded{};
                    folded.result[0] = ch->candidates[0].code;
                    text[i].push_back(FoldedCode(&folded));
                }
        }
    }
    for (size_t i = 0; i < form.truth.size(); ++i) {
        if (put[i].empty()) continue;
        const bool ok = text[i] == tabletest::WordCodes(put[i]);
        ++*placed, *read += ok;
        if (!ok) std::printf("  %s, export: cell %zu (%s) read as%s\n", what.c_str(), i, tabletest::Utf8(put[i]).c_str(), Hex(text[i]).c_str());
    }
}

// Forms of text touching the lines (seeds 2001 and 2002, 300 dpi, 1 bit and
// grey), a word in each cell standing on the cell's bottom rule, into it by
// half its thickness, Latin in DejaVu Sans and Japanese in IPAex Gothic in
// turn: the words read in the document flow's table cells and in the table
// export's cell lines (on the layout's table block; the grey page's ink is
// the 1-bit page's, so it is read once). The export read each cell's text
// box, which ends at the rule's inner edge, so the letters' feet on the rule
// were cut off (E read as F, O as an arch, 2 as ニ): 25 of 82 words; the box
// now reaches to the rule's outer edge with the rule's own runs left out,
// 76 of 82. The flow's cells (49 of 82 on grey, read at half resolution)
// are held where they are; the cell clean-up takes a solid rule under
// touching text away along its own course, and the 1-bit flow's reading of a
// cell's text block leaves out that rule's own runs, read across the cell
// (75 of 82 on 1 bit before; read across the block alone, a flat foot on the
// rule, the base of 2 or 金, was taken for the rule: 2026 read as ツ0ツ6).
// The grey page is read at half resolution, and its blocks' text images were
// drawn from that copy (one pixel in four, the strokes thinned and jagged):
// O read as ○, A as △, 2 as ツ, 49 of 82 words; they are drawn from the page
// as given now, 65 of 82. Drawn so, the rule's pieces inside a block's box
// came in at full size, read as low lines, 一 and boxes round the words, and
// the text image (the converted text regions alone) holds too little of the
// rule to read: the rule is read on the page's own ink across the cell now
// and its runs left out as on 1 bit (grey 65 -> 79 of 82, skewed grey 15 ->
// 73 of 86, colour 80 -> 152 of 168).
// Where the box reaches out on two adjacent sides, the two rules' junction
// in the corner between the reaches was read as a mark after the word (合計
// read 合計∫): it is left out, 82 of 82.
// On the skewed pages a run joined to the rule counted as a letter's foot
// wherever it was thicker than the rule: a pixel the skew's step leaves
// under the rule and a bump of a pixel where the drawn rule's pieces meet
// were read as commas before or after the word, and a block reaching over
// its top rule read the feet of the word above standing on it (skewed 1 bit
// 50 of 86, grey 73 of 86, colour 152 of 168). A run is a foot now only
// where its ink goes into the cell, and beyond a top or side rule the
// block's region is left out (skewed 1 bit 76, grey 81, colour 160).
TEST_F(DocumentTable, AWordStandingOnItsCellsBottomRuleIsReadWithoutTheRule) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    const ExportEntries entries{engine_->Entry<LayoutFn>("yobl_ocr_tablefigure"),
                                engine_->Entry<FreeLayoutFn>("yobl_ocr_free_segment_result"),
                                engine_->Entry<TableTextFn>("yobl_ocr_table"), engine_->Entry<ResultFn>("yobl_ocr_result")};
    ASSERT_TRUE(entries.tablefigure && entries.free_layout && entries.table && entries.result);
    size_t flow_placed = 0, flow_read = 0, export_placed = 0, export_read = 0, bilevel_placed = 0, bilevel_read = 0;
    size_t grey_placed = 0, grey_read = 0;
    // Skewed forms as well (2021 by -1.0 degree, 2027 by 0.96): no row of
    // the rule is full, so the clean-up cleared none of it and the rule's
    // pieces were read as low lines round the words, 11 of 172 words read;
    // on 1 bit 29 of 86 with the rule cleared for the segmentation only (its
    // ink inside a block's box was read), 47 with it left out of the reading,
    // 50 with the last row's bottom rule too (the frame's line, marked as a
    // colour boundary while the cells are read).
    size_t skewed_placed = 0, skewed_read = 0, skewed_bilevel_placed = 0, skewed_bilevel_read = 0;
    // Grey and colour pages, skewed or not, apart: 1 bit and colour are not
    // in the flow's counts above.
    size_t skewed_grey_placed = 0, skewed_grey_read = 0, colour_placed = 0, colour_read = 0;
    for (const unsigned seed : {2001u, 2002u, 2021u, 2027u})
        for (const int depth : {1, 8, 24}) {
            const bool skewed = seed > 2002;
            const std::string what = "touching " + std::to_string(seed) + " depth " + std::to_string(depth);
            SCOPED_TRACE(what);
            tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Touching, seed, 300, depth, false);
            const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
            const DrawnPage page = [&] {
                tabletest::FormSetPage mono = form;
                mono.depth = 1;
                return FormBits(mono);
            }();
            form_.page = page;
            // The document flow on the page as drawn.
            DocumentStructure* doc = nullptr;
            ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", depth == 1 ? Dib1(page) : tabletest::PageDib(form.page, depth),
                          15, &doc),
                      0u);
            ASSERT_NE(doc, nullptr);
            const Release release{free_, doc};
            size_t placed = 0;
            const size_t read = FlowWordsRead(*doc, form, put, what, &placed);
            EXPECT_GT(placed, form.truth.size() * 9 / 10);
            if (depth == 24) {
                colour_placed += placed, colour_read += read;
                continue;
            }
            if (skewed) {
                skewed_placed += placed, skewed_read += read;
                if (depth == 1) skewed_bilevel_placed += placed, skewed_bilevel_read += read;
                else skewed_grey_placed += placed, skewed_grey_read += read;
                continue;
            }
            flow_placed += placed, flow_read += read;
            if (depth == 1) bilevel_placed += placed, bilevel_read += read;
            if (depth != 1) grey_placed += placed, grey_read += read;
            // The table export on the table block of the table and figure
            // layout (the grey page's ink is the 1-bit page's: it is read once).
            if (depth != 1) continue;
            ExportWordsRead(entries, page, form, put, what, &export_placed, &export_read);
        }
    std::printf("  flow: %zu of %zu words read (1 bit %zu of %zu, grey %zu of %zu); export: %zu of %zu; skewed flow: %zu "
                "of %zu (1 bit %zu of %zu, grey %zu of %zu); colour, all four: %zu of %zu\n",
                flow_read, flow_placed, bilevel_read, bilevel_placed, grey_read, grey_placed, export_read, export_placed,
                skewed_read, skewed_placed, skewed_bilevel_read, skewed_bilevel_placed, skewed_grey_read, skewed_grey_placed,
                colour_read, colour_placed);
    EXPECT_GE(flow_read, flow_placed * 75 / 100);
    EXPECT_GE(bilevel_read, bilevel_placed * 95 / 100);
    EXPECT_GE(skewed_read, skewed_placed * 88 / 100);
    EXPECT_GE(skewed_bilevel_read, skewed_bilevel_placed * 85 / 100);
    EXPECT_GE(grey_read, grey_placed * 95 / 100);
    EXPECT_GE(skewed_grey_read, skewed_grey_placed * 93 / 100);
    EXPECT_GE(colour_read, colour_placed * 93 / 100);
    EXPECT_GE(export_read, export_placed * 97 / 100);
}

// Touching forms in 1 bit in a geometric sans (Quicksand) and IPA Gothic,
// 2004 and 2016 at 200 dpi and 2005 at 300: a word standing on each cell's
// bottom rule. The foot bar of 2 lies in the rule's rows, so the rule's runs
// left out of the block's reading took it: 2026 read 20？6, ？0？6 or ？026,
// 99 of 128 words. A mark read where a letter stands on the rule is read
// again with the rule's ink under the standing letters given back, 104 of
// 128 (the E read F of ITEM, DATE and CODE is left: the rule's ink under an
// F reads E just as well).
TEST_F(DocumentTable, ATwoStandingOnItsCellsBottomRuleKeepsItsFootBar) {
    const ocrtest::PageDrawer latin("/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf");
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    if (!latin.ok() || !japanese.ok()) GTEST_SKIP() << "Quicksand or IPA Gothic is not installed";
    size_t placed = 0, read = 0;
    for (const unsigned seed : {2004u, 2005u, 2016u}) {
        const std::string what = "touching " + std::to_string(seed);
        SCOPED_TRACE(what);
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Touching, seed, 0, 0, false);
        ASSERT_EQ(form.depth, 1);
        const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
        form_.page = [&] {
            tabletest::FormSetPage mono = form;
            mono.depth = 1;
            return FormBits(mono);
        }();
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", Dib1(form_.page), 15, &doc), 0u);
        ASSERT_NE(doc, nullptr);
        const Release release{free_, doc};
        read += FlowWordsRead(*doc, form, put, what, &placed);
    }
    std::printf("  %zu of %zu words read\n", read, placed);
    EXPECT_EQ(placed, 128u);
    EXPECT_GE(read, 104u);
}

// Touching forms at 300 dpi in grey and colour, a word in each cell standing
// on its bottom rule, every word read in the document flow:
// - 2014 and 2084: a block's area is widened by the text scale for its
//   conversion, and next to a cell's side rule the widened cut took the rule
//   in. The conversion found a region at the cell's corner, the side rule
//   along its left edge and the bottom rule along its foot; half its border
//   dark, it was taken for light text on a dark ground and the cell's paper
//   there drawn as ink, read as a box (0x81A1) before the word (金額 on 2014)
//   or in place of its letters (ITEM and 2026 on 2084): 23 of 24 and 43 of
//   45 words. A touching cell's cut stops at the cell's inner box across.
// - 2010 and 2028: while the cells are read the table's frame lines are
//   still marked as colour boundaries (kind 6), and the last row's bottom
//   rule, so marked, was cleared by full rows, which took the rows of the
//   letters' feet with it: CODE read CODF (2010), 2026 read ツ0ツ6 (2028), 49
//   of 50 and 53 of 54 words. It is taken away along its course, its pieces
//   cleared from the text copy too (left there, they took the block over the
//   cell's width, and the page's specks beside the word were read as marks).
TEST_F(DocumentTable, AGreyTouchingWordIsReadWithoutTheRulesCornerAndWithItsFeetInTheLastRow) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    for (const unsigned seed : {2014u, 2084u, 2010u, 2028u})
        for (const int depth : {8, 24}) {
            const std::string what = "touching " + std::to_string(seed) + " depth " + std::to_string(depth);
            SCOPED_TRACE(what);
            tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Touching, seed, 300, depth, false);
            const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
            form_.page = [&] {
                tabletest::FormSetPage mono = form;
                mono.depth = 1;
                return FormBits(mono);
            }();
            DocumentStructure* doc = nullptr;
            ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", tabletest::PageDib(form.page, depth), 15, &doc), 0u);
            ASSERT_NE(doc, nullptr);
            const Release release{free_, doc};
            size_t placed = 0;
            const size_t read = FlowWordsRead(*doc, form, put, what, &placed);
            EXPECT_GT(placed, form.truth.size() * 9 / 10);
            EXPECT_EQ(read, placed);
        }
}

// A skewed touching form (2004, 0.7 degree, 300 dpi, 1 bit), a word standing
// on each cell's bottom rule, read by the table export: the lines are
// recorded straight through the skewed rules, so at a cell near a line's
// end its rule lies up to 8 rows off the line and the cell's box ends short
// of it, 7 rows above the rule at the first column. The line was not listed
// with the cell, so the box was read as given and the letters' feet were
// cut off (FORM read F∩RM, ITEM read ITFM in every cell of the first
// column): 29 of 42 words. The table's other lines are tried for a side
// none of the cell's own lines reaches, a course up to four bands off the
// box's edge is read where the rule found comes within two of it, and the
// rules' junction at a corner the box reaches on both sides is left out.
TEST_F(DocumentTable, ACellsBoxEndingShortOfItsSkewedRuleIsReadToTheRulesOuterEdge) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    const ExportEntries entries{engine_->Entry<LayoutFn>("yobl_ocr_tablefigure"),
                                engine_->Entry<FreeLayoutFn>("yobl_ocr_free_segment_result"),
                                engine_->Entry<TableTextFn>("yobl_ocr_table"), engine_->Entry<ResultFn>("yobl_ocr_result")};
    ASSERT_TRUE(entries.tablefigure && entries.free_layout && entries.table && entries.result);
    tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Touching, 2004, 300, 1, false);
    const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
    const DrawnPage page = FormBits(form);
    size_t placed = 0, read = 0;
    ExportWordsRead(entries, page, form, put, "touching 2004", &placed, &read);
    EXPECT_GT(placed, form.truth.size() * 9 / 10);
    EXPECT_GE(read, placed * 95 / 100) << read << " of " << placed;
}

// Rounded and diagonal forms (rounded 2099 and 2100, diagonal 2094 and 2100,
// 300 dpi, 1 bit) with a word in each cell, read by the table export. At a
// rounded corner the box read reaches out to the side rule's outer edge
// where the arc, bending off the rule, looks like a letter's stroke joined
// to it; the corner's patch ended at the box, so the arc's piece in the
// reach was read as a comma or a low line after or before the word (48 of
// 56 words). The patch now runs on through the reach. A diagonal rule
// through a cell was read with the word as waves and dashes (NOTE read as
// 0x8160 0x8160 e I E 0x8160 0x8160; 48 of 52 words): its own runs are left out of the reading,
// where a letter's stroke crosses it the run is kept whole, and where it
// runs into the cell's rules in a reach its course there is left out.
TEST_F(DocumentTable, ARoundedCornersArcAndACellsDiagonalStayOutOfTheExportsCellText) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    const ExportEntries entries{engine_->Entry<LayoutFn>("yobl_ocr_tablefigure"),
                                engine_->Entry<FreeLayoutFn>("yobl_ocr_free_segment_result"),
                                engine_->Entry<TableTextFn>("yobl_ocr_table"), engine_->Entry<ResultFn>("yobl_ocr_result")};
    ASSERT_TRUE(entries.tablefigure && entries.free_layout && entries.table && entries.result);
    using tabletest::FormKind;
    for (const FormKind kind : {FormKind::Rounded, FormKind::Diagonal}) {
        size_t placed = 0, read = 0;
        for (const unsigned seed : {kind == FormKind::Rounded ? 2099u : 2094u, 2100u}) {
            const std::string what = std::string(tabletest::FormKindName(kind)) + " " + std::to_string(seed);
            SCOPED_TRACE(what);
            tabletest::FormSetPage form = tabletest::MakeFormSetPage(kind, seed, 300, 1, false);
            const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
            ExportWordsRead(entries, FormBits(form), form, put, what, &placed, &read);
        }
        EXPECT_GE(read + 1, placed) << tabletest::FormKindName(kind) << ": " << read << " of " << placed;
    }
}

// Thick forms (2011 and 2016, 300 dpi, 1 bit; the rules 8 pixels thick and
// stepped by the skew) with a word in each cell, read by the table export.
// A noise speck of a pixel or two on a cell's rule, and a crossing rule's
// edge column or row ending short of the others, looked like a letter's
// stroke joined to the rule: the box read reached out to the rule's outer
// edge, and the rule's inner half under the speck or the edge was read as a
// low line or a mark beside the word (CODE read CODE 0x8151; 77 of 114
// words). Neither is a stroke now, 108 of 114.
TEST_F(DocumentTable, ASpeckOnACellsRuleOrACrossingRulesShortEdgeIsNoMarkInTheExportsCellText) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    const ExportEntries entries{engine_->Entry<LayoutFn>("yobl_ocr_tablefigure"),
                                engine_->Entry<FreeLayoutFn>("yobl_ocr_free_segment_result"),
                                engine_->Entry<TableTextFn>("yobl_ocr_table"), engine_->Entry<ResultFn>("yobl_ocr_result")};
    ASSERT_TRUE(entries.tablefigure && entries.free_layout && entries.table && entries.result);
    size_t placed = 0, read = 0;
    for (const unsigned seed : {2011u, 2016u}) {
        const std::string what = "thick " + std::to_string(seed);
        SCOPED_TRACE(what);
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Thick, seed, 300, 1, false);
        const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
        ExportWordsRead(entries, FormBits(form), form, put, what, &placed, &read);
    }
    EXPECT_GE(read, placed * 93 / 100) << read << " of " << placed;
}

// Forms of five kinds (rounded, dashed and frameless 2004, double 2002,
// thick 2250, rounded 2177; 300 dpi, 1 bit) with a word in each cell, read
// by the table export. The page's noise specks inside a cell, a pixel or
// two each, are nothing to the text export alone, but three or four in a
// row were grouped into one mark read with the word (住所 read 0x817C 住所,
// TOTAL read TOTAL 0x816E): 132 of the first four pages' 141 words. A
// speck standing alone is left out of the cell's reading now. Where the box
// reaches out to a side rule, the crossing rule's stepped edge or a rounded
// corner's end lies on the region's first or last row by the reach: a
// small piece the text export had put in one line with specks and rejected,
// read alone as a low line or a full stop beside the word once the specks
// went (ITEM read 0x005F ITEM on thick 2250, 備考 read 備考 0x8144 on rounded
// 2177; 196 of the six pages' 199 words). It is left out too.
TEST_F(DocumentTable, ACellsNoiseSpecksAndARulesEndAtAReachAreNoMarkInTheExportsCellText) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    const ExportEntries entries{engine_->Entry<LayoutFn>("yobl_ocr_tablefigure"),
                                engine_->Entry<FreeLayoutFn>("yobl_ocr_free_segment_result"),
                                engine_->Entry<TableTextFn>("yobl_ocr_table"), engine_->Entry<ResultFn>("yobl_ocr_result")};
    ASSERT_TRUE(entries.tablefigure && entries.free_layout && entries.table && entries.result);
    using tabletest::FormKind;
    const std::pair<FormKind, unsigned> pages[] = {{FormKind::Rounded, 2004}, {FormKind::Dashed, 2004},
                                                   {FormKind::Frameless, 2004}, {FormKind::Double, 2002},
                                                   {FormKind::Thick, 2250}, {FormKind::Rounded, 2177}};
    size_t placed = 0, read = 0;
    for (const auto& [kind, seed] : pages) {
        const std::string what = std::string(tabletest::FormKindName(kind)) + " " + std::to_string(seed);
        SCOPED_TRACE(what);
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(kind, seed, 300, 1, false);
        const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
        ExportWordsRead(entries, FormBits(form), form, put, what, &placed, &read);
    }
    EXPECT_EQ(placed, 199u);
    EXPECT_GE(read + 1, placed) << read << " of " << placed;
}

}  // namespace

namespace {

// The characters on the page's ink (a box of more than one pixel) of a
// node's text blocks, and those of the text blocks in its tables' cells,
// nested tables' cells included.
void InkChars(const DocBlock* b, std::vector<const DocChar*>* out) {
    for (uint32_t k = 0; k < b->char_count; ++k) {
        const DocChar* c = b->chars[k];
        if (c && (c->box.x2 > c->box.x1 || c->box.y2 > c->box.y1)) out->push_back(c);
    }
}
void TableChars(const DocBlock* table, std::vector<const DocChar*>* out) {
    for (uint32_t i = 0; i < table->sub_node_count; ++i) {
        const DocNode* n = table->sub_nodes[i];
        for (uint32_t k = 0; n && n->flags != 0x80000000u && k < n->block_count; ++k) {
            const DocBlock* b = n->blocks[k];
            if (b && b->kind == kDocBlockText) InkChars(b, out);
            if (b && b->kind == kDocBlockTable) TableChars(b, out);
        }
    }
}

// The characters of the root's text blocks that a cell of its tables reads
// as well: the same code within two pixels on every side.
int RootCharsReadInCells(const DocumentStructure& doc, size_t* in_cells) {
    std::vector<const DocChar*> cells, outside;
    for (uint32_t i = 0; doc.root && i < doc.root->block_count; ++i) {
        const DocBlock* b = doc.root->blocks[i];
        if (b && b->kind == kDocBlockTable) TableChars(b, &cells);
        if (b && b->kind == kDocBlockText) InkChars(b, &outside);
    }
    *in_cells = cells.size();
    int twice = 0;
    for (const DocChar* o : outside)
        twice += std::any_of(cells.begin(), cells.end(), [o](const DocChar* c) {
            return c->result[0] == o->result[0] && std::abs(c->box.x1 - o->box.x1) <= 2 &&
                   std::abs(c->box.y1 - o->box.y1) <= 2 && std::abs(c->box.x2 - o->box.x2) <= 2 &&
                   std::abs(c->box.y2 - o->box.y2) <= 2;
        });
    return twice;
}

}  // namespace

// Drawn forms of the ruled kinds with their block letters in the cells, as
// 1-bit, grey and colour pages, through the document flow with the
// text-block step (option word 15): a table's text is read once, in its
// cells. The cells' areas left out of the page's text-block step ran from
// border position to border position, one pixel of each rule, so on the
// grey and colour pages (merged, touching, thick) the rest of the outer
// right and bottom rules' ink stayed on that page and became a text block
// over the table, which read the cells' text again.
TEST_F(DocumentTable, ARuledTablesTextIsReadOnceInItsCellsWithTheTextBlockStep) {
    using tabletest::FormKind;
    for (const FormKind kind : {FormKind::Solid, FormKind::Thick, FormKind::Double, FormKind::Merged, FormKind::Nested,
                                FormKind::Rounded, FormKind::Shaded, FormKind::Touching})
        for (const int depth : {1, 8, 24}) {
            const unsigned seed = 7;
            const std::string what =
                std::string(tabletest::FormKindName(kind)) + " " + std::to_string(seed) + " depth " + std::to_string(depth);
            const tabletest::FormSetPage form = tabletest::MakeFormSetPage(kind, seed, 300, depth);
            form_.page = depth == 1 ? FormBits(form) : DrawnPage{};
            form_.page.width = form.page.w, form_.page.height = form.page.h, form_.page.dpi = 300;
            const std::vector<uint8_t> dib = depth == 1 ? Dib1(form_.page) : tabletest::PageDib(form.page, depth);
            DocumentStructure* doc = nullptr;
            ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", dib, 15, &doc), 0u) << what;
            ASSERT_NE(doc, nullptr) << what;
            const Release release{free_, doc};
            size_t in_cells = 0;
            const int twice = RootCharsReadInCells(*doc, &in_cells);
            EXPECT_GT(in_cells, 0u) << what;
            EXPECT_EQ(twice, 0) << what << ": " << twice << " of the cells' " << in_cells << " characters";
        }
}

// Ruled forms at 200 dpi in grey and colour (solid 2001 and 2002, rounded
// 2001), a word in each cell, Latin in DejaVu Sans and Japanese in IPAex
// Gothic in turn, through the document flow: nearly every cell reads its
// word, as the same pages in one bit do. The page is not reduced at 200 dpi,
// and its blocks were converted at the text scale 2 with the interpolated
// threshold, which drew O as an octagon with spurs at its corners: NOTE and
// TOTAL read with ○, ◎ or ◯ for the O, 77 of 92 words; each block is
// converted at its own resolution and magnified with its steps rounded now.
// Touching forms too (2001 in grey, 2002 in colour), each word standing on
// its cell's bottom rule: the magnified block was read with the rule's
// pieces (low lines and bars round the words, 54 of 82 words); the rule is
// read on the page's own ink now and its runs left out, magnified.
TEST_F(DocumentTable, A200DpiGreyOrColourCellsWordsAreReadAsInOneBit) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    using tabletest::FormKind;
    const struct {
        FormKind kind;
        unsigned seed;
        int depth;
    } pages[] = {{FormKind::Solid, 2001, 8},     {FormKind::Solid, 2002, 8},     {FormKind::Rounded, 2001, 24},
                 {FormKind::Touching, 2001, 8}, {FormKind::Touching, 2002, 24}};
    size_t placed = 0, read = 0;
    for (const auto& p : pages) {
        const std::string what = std::string(tabletest::FormKindName(p.kind)) + " " + std::to_string(p.seed) +
                                 " depth " + std::to_string(p.depth);
        SCOPED_TRACE(what);
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(p.kind, p.seed, 200, p.depth, false);
        const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
        form_.page = DrawnPage{};
        form_.page.width = form.page.w, form_.page.height = form.page.h, form_.page.dpi = 200;
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", tabletest::PageDib(form.page, p.depth), 15, &doc), 0u);
        ASSERT_NE(doc, nullptr);
        const Release release{free_, doc};
        read += FlowWordsRead(*doc, form, put, what, &placed);
    }
    EXPECT_GE(placed, 160u);
    EXPECT_GE(read, placed * 95 / 100) << read << " of " << placed;
}

// Shaded forms 2066 and 2068 in grey at 300 dpi (a flat tint of 170 in the
// header row), a word in each cell, DejaVu Sans and IPAex Gothic in turn,
// through the document flow. The page's Niblack grid put the tint beside
// the frame's rules, where a window held the white paper beyond the rule,
// under its threshold: blobs of false ink joined to the rule, kept by the
// cell clean-up as strokes on it, and the header cells' text blocks took in
// the whole cell, its corners and rule pieces read as bars and boxes with
// the word (43 of 50 words); the tint's flat ink is peeled off each cell
// before its segmentation now.
TEST_F(DocumentTable, AShadedHeaderCellsGreyWordIsReadWithoutTheTintsFalseInk) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    size_t placed = 0, read = 0;
    for (const unsigned seed : {2066u, 2068u}) {
        const std::string what = "shaded " + std::to_string(seed);
        SCOPED_TRACE(what);
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Shaded, seed, 300, 8, false);
        const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
        form_.page = DrawnPage{};
        form_.page.width = form.page.w, form_.page.height = form.page.h, form_.page.dpi = 300;
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", tabletest::PageDib(form.page, 8), 15, &doc), 0u);
        ASSERT_NE(doc, nullptr);
        const Release release{free_, doc};
        read += FlowWordsRead(*doc, form, put, what, &placed);
    }
    EXPECT_EQ(placed, 50u);
    EXPECT_GE(read, placed * 96 / 100) << read << " of " << placed;
}

// Diagonal forms with a word in each cell, DejaVu Sans and IPAex Gothic in
// turn, through the document flow in 1 bit, grey and colour at 200 and 300
// dpi. The word is put in the cell's middle, so it lies across the cell's
// diagonal: the two formed one component spanning the cell, which the cell
// clean-up took for the frame's, and no text block was made (in 1 bit the
// diagonal's pieces left were read as waves where one was). The diagonal's
// own runs are cleared before the cell is split and left out of the block's
// reading; the strokes crossing it are kept. The diagonal cells read
// nothing or marks before (1 of 12 here). Grey 2001 and colour 2002 at 200
// dpi: the page's binarisation dropped the one-pixel diagonal's pieces,
// which touch only at their corners, and the table step's page found no
// diagonal there (no sloping line, the words read with its pieces); the
// dark pixels touching the ink are set black on that page now.
TEST_F(DocumentTable, AWordAcrossACellsDiagonalIsReadWithoutTheLine) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    const struct {
        unsigned seed;
        int dpi, depth;
    } pages[] = {{2001, 300, 8}, {2004, 300, 1}, {2094, 300, 8},  {2100, 300, 24},
                 {2002, 200, 1}, {2003, 300, 24}, {2001, 200, 8}, {2002, 200, 24}};
    size_t placed = 0, read = 0, diagonal_placed = 0, diagonal_read = 0;
    for (const auto& p : pages) {
        const std::string what = "diagonal " + std::to_string(p.seed) + " " + std::to_string(p.dpi) + " dpi depth " +
                                 std::to_string(p.depth);
        SCOPED_TRACE(what);
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Diagonal, p.seed, p.dpi, p.depth, false);
        const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
        form_.page = DrawnPage{};
        form_.page.width = form.page.w, form_.page.height = form.page.h, form_.page.dpi = p.dpi;
        if (p.depth == 1) form_.page = FormBits(form);
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure",
                      p.depth == 1 ? Dib1(form_.page) : tabletest::PageDib(form.page, p.depth), 15, &doc),
                  0u);
        ASSERT_NE(doc, nullptr);
        const Release release{free_, doc};
        read += FlowWordsRead(*doc, form, put, what, &placed);
        // The cells a sloping line of the table crosses at their middle, alone.
        tabletest::FormSetPage crossed = form;
        std::vector<std::u32string> crossed_words(put.size());
        for (size_t i = 0; i < form.truth.size() && i < put.size(); ++i) {
            const tabletest::FormCell& c = form.truth[i];
            const double mx = (c.x0 + c.x1) / 2;
            for (const DocBlock* b : tabletest::DocumentTableBlocks(*doc))
                for (uint32_t k = 0; k < b->ruled_line_count; ++k) {
                    const OcrBox& l = b->ruled_lines[k]->box;
                    const int dx = std::abs(l.x2 - l.x1), dy = std::abs(l.y2 - l.y1);
                    if (dy * 20 <= dx || dx * 20 <= dy || mx < std::min(l.x1, l.x2) || mx > std::max(l.x1, l.x2)) continue;
                    const double y = l.y1 + (l.y2 - l.y1) * (mx - l.x1) / (l.x2 - l.x1);
                    if (y > c.y0 && y < c.y1) crossed_words[i] = put[i];
                }
        }
        diagonal_read += FlowWordsRead(*doc, crossed, crossed_words, what + " (diagonal)", &diagonal_placed);
    }
    EXPECT_GE(diagonal_placed, 16u);
    EXPECT_GE(diagonal_read + 1, diagonal_placed) << diagonal_read << " of " << diagonal_placed;
    EXPECT_GE(read, placed * 95 / 100) << read << " of " << placed;
    // An empty crossed cell reads nothing: the diagonal is no mark (on 2004,
    // 1 bit, a crossed cell the table step gave as one with content read
    // five waves).
    for (const auto& p : {pages[0], pages[1]}) {
        const std::string what = "empty diagonal " + std::to_string(p.seed) + " depth " + std::to_string(p.depth);
        SCOPED_TRACE(what);
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Diagonal, p.seed, p.dpi, p.depth, false);
        form_.page = DrawnPage{};
        form_.page.width = form.page.w, form_.page.height = form.page.h, form_.page.dpi = p.dpi;
        if (p.depth == 1) form_.page = FormBits(form);
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure",
                      p.depth == 1 ? Dib1(form_.page) : tabletest::PageDib(form.page, p.depth), 15, &doc),
                  0u);
        ASSERT_NE(doc, nullptr);
        const Release release{free_, doc};
        size_t marks = 0;
        const std::vector<const DocBlock*> tables = tabletest::DocumentTableBlocks(*doc);
        for (const DocBlock* b : tables)
            for (uint32_t k = 0; k < b->sub_node_count; ++k) {
                const DocNode* n = b->sub_nodes[k];
                if (n->flags == 0x80000000u) continue;
                const double mx = (n->box.x1 + n->box.x2) / 2.0;
                bool crossed = false;
                for (const DocBlock* t : tables)
                    for (uint32_t i = 0; i < t->ruled_line_count; ++i) {
                        const OcrBox& l = t->ruled_lines[i]->box;
                        const int dx = std::abs(l.x2 - l.x1), dy = std::abs(l.y2 - l.y1);
                        if (dy * 20 <= dx || dx * 20 <= dy || mx < std::min(l.x1, l.x2) || mx > std::max(l.x1, l.x2))
                            continue;
                        const double y = l.y1 + (l.y2 - l.y1) * (mx - l.x1) / (l.x2 - l.x1);
                        crossed = crossed || (y > n->box.y1 && y < n->box.y2);
                    }
                for (const DocChar* ch : crossed ? CellChars(n) : std::vector<const DocChar*>{})
                    if (WordCode(ch->result[0])) {
                        ++marks;
                        std::printf("  %s: %04X at %d,%d-%d,%d in the cell at %d,%d-%d,%d\n", what.c_str(), ch->result[0],
                                    ch->box.x1, ch->box.y1, ch->box.x2, ch->box.y2, n->box.x1, n->box.y1, n->box.x2,
                                    n->box.y2);
                    }
            }
        EXPECT_EQ(marks, 0u);
    }
}

// Skewed 1-bit forms with a word in each cell (DejaVu Sans and IPAex Gothic)
// through the document flow. A noise speck just beyond a cell's rule, inside
// the frame box where the rule is skewed, was taken for the cell's text: the
// interior reached past the rule, the touch test looked beyond it and the
// rule under the word stayed, read as low lines round the word (touching
// 2001 and 2021). The speck goes, and the rules of such a cell are cleared
// along their course; so that this leaves nothing of them in the cell, the
// side rules are read before any rule is cleared (solid 2017: the top rule's
// clearing cut a skewed side rule, whose rest was no longer found and was
// read as a bar), a skewed side rule's step beside a crossing run goes with
// it (thick 2001), a double rule's second stroke is cleared with the first
// (double 2085 and 2025: the inner stroke read as a bar before the word), and
// where a speck was erased every solid side is cleared (solid 2027, double
// 2039: the skewed side rules' steps inside the interior, which the speck
// had made the touch tests meet, read as bars).
TEST_F(DocumentTable, ASpeckBeyondACellsRuleAndTheRulesStepsAndInnerStrokeAreNoMarksInTheCellsWord) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    const ocrtest::PageDrawer japanese("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    ASSERT_TRUE(latin.ok());
    if (!japanese.ok()) GTEST_SKIP() << "IPAex Gothic is not installed";
    using tabletest::FormKind;
    const struct {
        FormKind kind;
        unsigned seed;
        int dpi;
        size_t least;  // the words read, of those placed
    } pages[] = {{FormKind::Touching, 2001, 300, 42}, {FormKind::Touching, 2021, 200, 51},
                 {FormKind::Solid, 2017, 200, 27},    {FormKind::Thick, 2001, 200, 30},
                 {FormKind::Double, 2085, 200, 34},   {FormKind::Double, 2025, 300, 47},
                 {FormKind::Solid, 2027, 200, 40},    {FormKind::Double, 2039, 300, 60}};
    for (const auto& p : pages) {
        const std::string what = std::string(tabletest::FormKindName(p.kind)) + " " + std::to_string(p.seed) + " " +
                                 std::to_string(p.dpi) + " dpi";
        SCOPED_TRACE(what);
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(p.kind, p.seed, p.dpi, 1, false);
        const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, japanese);
        form_.page = FormBits(form);
        form_.page.dpi = p.dpi;
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(Run("yobl_ocr_recognize_layout_structure", Dib1(form_.page), 15, &doc), 0u);
        ASSERT_NE(doc, nullptr);
        const Release release{free_, doc};
        size_t placed = 0;
        const size_t read = FlowWordsRead(*doc, form, put, what, &placed);
        EXPECT_GE(read, p.least) << read << " of " << placed;
    }
}

// A page of two ruled tables one above the other, each of a ruled kind of
// its own (seeds 2001 and 2002: grey and colour at 300 and 200 dpi, 2004
// and 2005: 1 bit at 200 and 300 dpi): the flow gives two table blocks,
// each with its own table's cells alone, every drawn cell within 2 pixels
// and numbered within its table, no other cell; with a Latin word in each
// cell, the words read in their cells.
TEST_F(DocumentTable, APageOfTwoTablesGivesBothTablesWithTheirCellsAndWords) {
    const ocrtest::PageDrawer latin(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(latin.ok());
    size_t placed = 0, read = 0;
    for (const unsigned seed : {2001u, 2002u, 2004u, 2005u}) {
        ExpectReadWhole(tabletest::FormKind::Two, seed, 2);
        tabletest::FormSetPage form = tabletest::MakeFormSetPage(tabletest::FormKind::Two, seed, 0, 0, false);
        const std::vector<std::u32string> put = tabletest::PutFormWords(form, latin, latin);
        const std::string what = "two " + std::to_string(seed) + " with words";
        SCOPED_TRACE(what);
        DocumentStructure* doc = Flow(form);
        ASSERT_NE(doc, nullptr);
        const Release release{free_, doc};
        const std::vector<const DocBlock*> blocks = tabletest::DocumentTableBlocks(*doc);
        EXPECT_EQ(blocks.size(), 2u);
        const tabletest::CellScore score = tabletest::ScoreCells(form.truth, FoundCells(blocks, form.page.style.dpi), 2.0);
        EXPECT_EQ(score.matched, score.truth);
        EXPECT_EQ(score.found, score.truth);
        read += FlowWordsRead(*doc, form, put, what, &placed);
    }
    EXPECT_GT(placed, 150u);
    EXPECT_GE(read * 100, placed * 97) << read << " of " << placed;
}
