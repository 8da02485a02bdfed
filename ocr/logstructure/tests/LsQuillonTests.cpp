// The list-form variant: a list form drawn by code (an item label and its
// value in the cells of a ruled table, a title above it in free text), its
// characters given with their codes and ink boxes and its ruled lines as
// the caller holds them. The assembly is checked on the document it makes
// (tables, cells, their text, the page's text lines); the export, bound by
// name from the engine library started with the tree's dictionaries,
// recognises the definition's nodes from the given pieces.
#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/logstructure/ForQuillon.h"
#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/tests/LsConvertFixture.h"
#include "ocr/tableocr/TableRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using QuillonFn = uint32_t (*)(void*, void*, DocRuledLine* const*, int32_t, DocChar* const*, int32_t, const uint16_t*,
                               int32_t, void**, int32_t*, const void*, int32_t);
using FreeTreesFn = void (*)(void*, int32_t);

// Characters and ruled lines as a caller holds them.
struct Pieces {
    std::vector<DocChar> chars;
    std::vector<DocRuledLine> lines;
    std::vector<DocChar*> char_ptrs;
    std::vector<DocRuledLine*> line_ptrs;
    void Char(uint16_t code, OcrBox box) {
        DocChar c{};
        c.result[0] = code;
        c.result[1] = 100;
        c.result_word = 900;  // a sure reading
        c.box = c.extent_box = box;
        chars.push_back(c);
    }
    // orientation 0: the assembly decides.
    void Line(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint32_t orientation = 0) {
        DocRuledLine l{};
        l.box = {x1, y1, x2, y2};
        l.kind = 1;
        l.weight = 1.0f;
        l.style = orientation;
        lines.push_back(l);
    }
    // A ruled table with vertical lines at xs and horizontal lines at ys.
    void Table(const std::vector<uint16_t>& xs, const std::vector<uint16_t>& ys) {
        for (uint16_t y : ys) Line(xs.front(), y, xs.back(), y);
        for (uint16_t x : xs) Line(x, ys.front(), x, ys.back());
    }
    DocChar* const* C() {
        char_ptrs.clear();
        for (auto& c : chars) char_ptrs.push_back(&c);
        return char_ptrs.data();
    }
    DocRuledLine* const* L() {
        line_ptrs.clear();
        for (auto& l : lines) line_ptrs.push_back(&l);
        return line_ptrs.data();
    }
    int32_t nc() const { return static_cast<int32_t>(chars.size()); }
    int32_t nl() const { return static_cast<int32_t>(lines.size()); }
};

inline OcrBox Box(const ocrtest::InkBox& b) {
    return {static_cast<uint16_t>(b.x1), static_cast<uint16_t>(b.y1), static_cast<uint16_t>(b.x2),
            static_cast<uint16_t>(b.y2)};
}

// The text of a block's characters.
std::string TextOf(const DocBlock* b) {
    std::string s;
    for (uint32_t i = 0; i < b->char_count; ++i) s += static_cast<char>(b->chars[i]->result[0]);
    return s;
}

// The drawn list form: "LIST" as a title, then "TOTAL" and "2026" in the two
// cells of a ruled table around the second line.
struct ListForm {
    ocrtest::DrawnPage page;
    Pieces pieces;
    OcrBox label{}, value{}, table{};
    uint16_t mid = 0;
    bool Draw() {
        std::string face = KORVANE_TEST_FONT_DIR;
        face += "/DejaVuSerif.ttf";
        const ocrtest::PageDrawer drawer(face);
        if (!drawer.ok()) return false;
        page = drawer.Draw({U"LIST", U"TOTAL      2026"}, 12, 300, false);
        const std::u32string text[2] = {U"LIST", U"TOTAL2026"};
        for (int l = 0; l < 2; ++l) {
            if (page.chars[l].size() != text[l].size()) return false;
            for (size_t k = 0; k < text[l].size(); ++k)
                pieces.Char(static_cast<uint16_t>(text[l][k]), Box(page.chars[l][k]));
        }
        const auto& row = page.chars[1];
        ocrtest::InkBox l, v;
        for (int k = 0; k < 5; ++k) l.Add(row[k]);
        for (int k = 5; k < 9; ++k) v.Add(row[k]);
        label = Box(l), value = Box(v);
        mid = static_cast<uint16_t>((l.x2 + v.x1) / 2);
        table = {static_cast<uint16_t>(l.x1 - 20), static_cast<uint16_t>(l.y1 - 20), static_cast<uint16_t>(v.x2 + 20),
                 static_cast<uint16_t>(std::max(l.y2, v.y2) + 20)};
        pieces.Table({table.x1, mid, table.x2}, {table.y1, table.y2});
        for (const auto& line : pieces.lines) {
            if (line.box.y1 == line.box.y2) page.Fill(line.box.x1, line.box.y1, line.box.x2, line.box.y1 + 1);
            else page.Fill(line.box.x1, line.box.y1, line.box.x1 + 1, line.box.y2);
        }
        return true;
    }
};

// The table library of the tree, for the assembly on its own.
class QuillonAssembly : public testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = plat::LoadLibraryA(plat::test::TreeFile(KORVANE_OCR_DIR "/tableocr.dll").c_str());
    }
    static void TearDownTestSuite() {
        if (library_) plat::FreeLibrary(library_);
        library_ = nullptr;
    }
    DocumentStructure* Assemble(Pieces& p, bool with_lines = true) {
        const uint16_t area[4] = {0, 0, 1999, 1999};
        return for_quillon_impl::assemble_document(library_, area, with_lines ? p.L() : nullptr,
                                                   with_lines ? p.nl() : 0, p.C(), p.nc());
    }
    static std::vector<const DocBlock*> Regions(const DocumentStructure* d, uint32_t kind) {
        std::vector<const DocBlock*> out;
        for (uint32_t i = 0; i < d->root->block_count; ++i)
            if (d->root->blocks[i]->kind == kind) out.push_back(d->root->blocks[i]);
        return out;
    }
    static inline plat::HMODULE library_ = nullptr;
};

// The drawn form: one table region holding the grid's two frames, one table
// each, each with its cell holding its word as one region with one line;
// the title stays page text; a table's sides are its outer lines and every
// line records each table it bounds once; the page's extreme lines are the
// first table's; the flat lists hold the page, both cells, both tables,
// every character and every ruled line once.
TEST_F(QuillonAssembly, TheListFormBecomesATableWithItsCellsAndThePageText) {
    ASSERT_NE(library_, nullptr);
    ListForm form;
    ASSERT_TRUE(form.Draw());
    DocumentStructure* d = Assemble(form.pieces);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->root->block_count, 2u);
    EXPECT_EQ(d->root->blocks[0]->kind, kDocBlockText);  // text regions come first
    EXPECT_EQ(TextOf(d->root->blocks[0]), "LIST");
    const DocBlock* region = d->root->blocks[1];
    ASSERT_EQ(region->kind, kDocBlockTable);
    EXPECT_EQ(region->direction, 2);
    ASSERT_EQ(region->cell_count, 2u);  // the grid's two frames
    ASSERT_EQ(region->sub_node_count, 2u);
    EXPECT_EQ(region->ruled_line_count, 5u);
    const char* words[2] = {"TOTAL", "2026"};
    for (int k = 0; k < 2; ++k) {
        const DocNode* cell = region->sub_nodes[k];
        const DocCell* table = region->cells[k];
        EXPECT_EQ(table->block, region);
        ASSERT_EQ(table->node_count, 1u);
        EXPECT_EQ(table->nodes[0], cell);
        EXPECT_EQ(cell->frame, table);
        EXPECT_EQ(cell->owner, region);
        // The table's sides: its cell's lines; its lines record it once.
        EXPECT_EQ(table->border_left, cell->border_left);
        EXPECT_EQ(table->border_top, cell->border_top);
        EXPECT_EQ(table->border_right, cell->border_right);
        EXPECT_EQ(table->border_bottom, cell->border_bottom);
        ASSERT_EQ(table->cell_line_count, 4u);
        for (uint32_t l = 0; l < 4; ++l) {
            const DocRuledLine* line = table->cell_lines[l];
            uint32_t seen = 0;
            for (uint32_t c = 0; c < line->cell_count; ++c) seen += line->cells[c] == table;
            EXPECT_EQ(seen, 1u) << l;
        }
        ASSERT_EQ(cell->block_count, 1u) << words[k];
        const DocBlock* text = cell->blocks[0];
        EXPECT_EQ(text->node, cell);
        EXPECT_EQ(TextOf(text), words[k]);
        ASSERT_EQ(text->line_count, 1u);
        EXPECT_EQ(text->chars[0]->line, text->lines[0]);
        EXPECT_EQ(text->chars[0]->block, text);
        // Each cell's lines are copies of the given ones, held by the region.
        for (const DocRuledLine* l : {cell->border_left, cell->border_top, cell->border_right, cell->border_bottom}) {
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->block, region);
        }
        EXPECT_EQ(cell->border_top->style, 1u);
        EXPECT_EQ(cell->border_left->style, 2u);
    }
    const DocNode* left = region->sub_nodes[0];
    const DocNode* right = region->sub_nodes[1];
    EXPECT_EQ(left->border_right, right->border_left);
    EXPECT_EQ(left->border_right->box.x1, form.mid);
    EXPECT_EQ(left->border_right->cell_count, 2u);  // the shared line bounds both tables
    EXPECT_EQ(left->border_left->box.x1, form.table.x1);
    EXPECT_EQ(right->border_right->box.x1, form.table.x2);
    // The page's extreme lines: the first table's outer lines.
    EXPECT_EQ(d->root->border_left, left->border_left);
    EXPECT_EQ(d->root->border_right, left->border_right);
    EXPECT_EQ(d->root->border_top, left->border_top);
    EXPECT_EQ(d->root->border_bottom->box.y1, form.table.y2);
    EXPECT_EQ(d->node_count, 3u);
    EXPECT_EQ(d->block_count, 4u);
    EXPECT_EQ(d->char_count, 13u);
    EXPECT_EQ(d->ruled_line_count, 5u);
    ASSERT_EQ(d->cell_count, 2u);
    EXPECT_EQ(d->cells[0], region->cells[0]);
    EXPECT_EQ(d->root->box.x2, 1999);
    // The caller's records are only read.
    EXPECT_EQ(form.pieces.lines[0].style, 0u);
    EXPECT_EQ(form.pieces.chars[0].block, nullptr);
    free_document_structure(d, nullptr);
}

// The table library's cell extraction with the second cell of its grid
// given no table number: that cell belongs to no table and is released
// with its frame; the first table keeps its cell, and no line records
// anything released (the sanitizer build reads every list).
namespace quillon_orphan {
for_quillon_impl::TableEntries real{};
int32_t CellMainWithoutTable(const HyouLine* h, int32_t nh, const HyouLine* v, int32_t nv, HyouResultSet* set,
                             GridInfo* grid) {
    const int32_t r = real.cell_main(h, nh, v, nv, set, grid);
    if (r == 0 && grid->cellCount > 1) grid->cells[1].region = -1;
    return r;
}
}  // namespace quillon_orphan

TEST_F(QuillonAssembly, ACellOfNoTableIsReleasedAndNoLineKeepsIt) {
    ASSERT_NE(library_, nullptr);
    using quillon_orphan::real;
    real = {reinterpret_cast<for_quillon_impl::TableEntries::CellMainFn>(plat::GetProcAddress(library_, "CellMain")),
            reinterpret_cast<for_quillon_impl::TableEntries::FreeGridFn>(plat::GetProcAddress(library_, "FreeGrid")),
            reinterpret_cast<for_quillon_impl::TableEntries::FreeAllFn>(plat::GetProcAddress(library_, "FreeHYOUALL"))};
    ASSERT_TRUE(real.cell_main && real.free_grid && real.free_all);
    const for_quillon_impl::TableEntries entries{quillon_orphan::CellMainWithoutTable, real.free_grid, real.free_all};
    Pieces p;
    p.Table({100, 300, 500}, {100, 200});
    p.Char('A', {120, 120, 140, 160});  // first cell
    p.Char('B', {320, 120, 340, 160});  // the cell of no table: page text
    const uint16_t area[4] = {0, 0, 999, 999};
    DocumentStructure* d = for_quillon_impl::assemble_document(entries, area, p.L(), p.nl(), p.C(), p.nc());
    ASSERT_NE(d, nullptr);
    const auto tables = Regions(d, kDocBlockTable);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0]->cell_count, 1u);
    ASSERT_EQ(tables[0]->sub_node_count, 1u);
    const DocCell* table = tables[0]->cells[0];
    ASSERT_EQ(table->node_count, 1u);
    EXPECT_EQ(TextOf(tables[0]->sub_nodes[0]->blocks[0]), "A");
    EXPECT_EQ(table->cell_line_count, 4u);
    for (uint32_t k = 0; k < tables[0]->ruled_line_count; ++k) {
        const DocRuledLine* l = tables[0]->ruled_lines[k];
        for (uint32_t c = 0; c < l->cell_count; ++c) EXPECT_EQ(l->cells[c], table);
    }
    const auto texts = Regions(d, kDocBlockText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(TextOf(texts[0]), "B");
    EXPECT_EQ(d->node_count, 2u);
    free_document_structure(d, nullptr);
}

// Table regions: tables far apart stay two regions; a table drawn against
// another shares its ruled line and joins its region, and a third against
// the second joins too. A square line of unknown orientation takes no part.
TEST_F(QuillonAssembly, TablesThatShareRuledLinesFormOneRegion) {
    ASSERT_NE(library_, nullptr);
    const struct {
        const char* name;
        std::vector<std::vector<uint16_t>> tables;  // x1, x2, y1, y2 of each
        size_t regions;
    } cases[] = {
        {"apart", {{100, 400, 100, 200}, {100, 400, 600, 700}}, 2},
        {"chained", {{100, 400, 100, 200}, {400, 700, 100, 200}, {700, 1000, 100, 200}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pieces p;
        for (const auto& t : c.tables) p.Table({t[0], static_cast<uint16_t>((t[0] + t[1]) / 2), t[1]}, {t[2], t[3]});
        p.Line(1500, 1500, 1510, 1510);  // square, orientation 0
        DocumentStructure* d = Assemble(p);
        ASSERT_NE(d, nullptr);
        const auto regions = Regions(d, kDocBlockTable);
        ASSERT_EQ(regions.size(), c.regions);
        uint32_t cells = 0;
        for (const DocBlock* r : regions) {
            cells += r->sub_node_count;
            for (uint32_t k = 0; k < r->ruled_line_count; ++k) EXPECT_NE(r->ruled_lines[k]->box.x1, 1500);
        }
        EXPECT_EQ(cells, 2 * c.tables.size());
        free_document_structure(d, nullptr);
    }
}

// Characters: a character outside every cell stays page text; control
// codes, the closing codes and characters without a box are not taken.
// Without ruled lines the characters become text lines: those on one row
// close together one line, a far one and one on another row lines of their
// own, and the document has no table.
TEST_F(QuillonAssembly, CharactersOutsideTheCellsBecomeTextLines) {
    ASSERT_NE(library_, nullptr);
    Pieces p;
    p.Table({100, 300, 500}, {100, 200});
    p.Char('A', {120, 120, 140, 160});   // first cell
    p.Char('B', {320, 120, 340, 160});   // second cell
    p.Char('C', {600, 120, 620, 160});   // right of the table
    p.Char('D', {630, 122, 650, 158});   // beside C
    p.Char('E', {900, 120, 920, 160});   // far from D on the same row
    p.Char('F', {600, 300, 620, 340});   // another row
    p.Char(10, {700, 300, 710, 340});
    p.Char(0xFFFD, {720, 300, 730, 340});
    p.Char('G', {0, 0, 0, 0});
    DocumentStructure* d = Assemble(p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->char_count, 6u);
    const auto texts = Regions(d, kDocBlockText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(TextOf(texts[0]), "CD");
    EXPECT_EQ(texts[0]->lines[0]->box.x1, 600);
    EXPECT_EQ(texts[0]->lines[0]->box.x2, 650);
    EXPECT_EQ(texts[0]->lines[0]->box.y1, 120);
    EXPECT_EQ(TextOf(texts[1]), "E");
    EXPECT_EQ(TextOf(texts[2]), "F");
    const auto tables = Regions(d, kDocBlockTable);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0]->sub_node_count, 2u);
    EXPECT_EQ(TextOf(tables[0]->sub_nodes[0]->blocks[0]), "A");
    EXPECT_EQ(TextOf(tables[0]->sub_nodes[1]->blocks[0]), "B");
    free_document_structure(d, nullptr);

    d = Assemble(p, false);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Regions(d, kDocBlockTable).size(), 0u);
    EXPECT_EQ(d->cell_count, 0u);
    const auto lines = Regions(d, kDocBlockText);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(TextOf(lines[0]), "A");  // 180 pixels from B: more than twice a width
    EXPECT_EQ(TextOf(lines[1]), "B");
    EXPECT_EQ(TextOf(lines[2]), "CD");
    free_document_structure(d, nullptr);
}

// Without the table library's entries the document cannot be assembled
// when ruled lines are given; without ruled lines it needs none.
TEST_F(QuillonAssembly, WithoutTheTableLibraryRuledLinesCannotBeAssembled) {
    Pieces p;
    p.Table({100, 300}, {100, 200});
    p.Char('A', {120, 120, 140, 160});
    const uint16_t area[4] = {0, 0, 999, 999};
    EXPECT_EQ(for_quillon_impl::assemble_document(nullptr, area, p.L(), p.nl(), p.C(), p.nc()), nullptr);
    DocumentStructure* d = for_quillon_impl::assemble_document(nullptr, area, nullptr, 0, p.C(), p.nc());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->char_count, 1u);
    free_document_structure(d, nullptr);
}

// The export bound by name from the engine library, started with the tree's
// dictionaries.
class QuillonExport : public testing::Test {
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
        quillon_ = engine_->Entry<QuillonFn>("yobl_ocr_recognize_logical_tree_for_quillon");
        release_ = engine_->Entry<FreeTreesFn>("yobl_ocr_free_logical_tree");
        ASSERT_TRUE(quillon_ && release_);
        ASSERT_TRUE(form_.Draw());
        image_ = DocPageImage{300,
                              {0, 0, static_cast<uint16_t>(form_.page.width - 1),
                               static_cast<uint16_t>(form_.page.height - 1)},
                              form_.page.bits.data(),
                              static_cast<uint16_t>(form_.page.row_bytes)};
        options_.size = sizeof options_;
        options_.categories = 0x00010380;  // Latin letters and digits
        options_.direction = 4;
        options_.flags = 15;
    }
    uint32_t Run(lsconv::Definition& def, void** trees, int32_t* count, bool with_lines) {
        const LogicalTreeRequest request{2, 0, nullptr, def.m};
        Pieces& p = form_.pieces;
        return quillon_(&image_, &options_, with_lines ? p.L() : nullptr, with_lines ? p.nl() : 0, p.C(), p.nc(),
                        nullptr, 0, trees, count, &request, 0);
    }

    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
    QuillonFn quillon_ = nullptr;
    FreeTreesFn release_ = nullptr;
    ListForm form_;
    DocPageImage image_{};
    DocumentOptions options_{};
};

std::string Text(const LogicalString* s) { return s && s->text ? s->text : ""; }

// The definition's item "TOTAL" and its value are found among the given
// characters, in the table's cells and as free text alike: one tree of the
// root, the item and its data node, the item's string on the label's
// characters and the data node's on the value in the next cell.
TEST_F(QuillonExport, TheListFormIsRecognisedFromItsCharactersAndRuledLines) {
    for (bool with_lines : {true, false}) {
        SCOPED_TRACE(with_lines ? "ruled" : "free text");
        lsconv::Definition def("TOTAL");
        void* trees = nullptr;
        int32_t count = 0;
        ASSERT_EQ(Run(def, &trees, &count, with_lines), 0u);
        ASSERT_EQ(count, 1);
        auto** list = static_cast<LogicalTree**>(trees);
        const LogicalTree* tree = list[0];
        ASSERT_EQ(tree->node_count, 3);
        const LogicalNode* item = tree->nodes[1];
        const LogicalNode* data = tree->nodes[2];
        EXPECT_EQ(item->kind, kLogicalNodeItem);
        EXPECT_EQ(data->kind, kLogicalNodeData);
        EXPECT_EQ(data->parent, item);
        ASSERT_EQ(item->connected_count, 1);
        const LogicalString* label = item->connected[0];
        EXPECT_STREQ(label->keyword, "TOTAL");
        EXPECT_EQ(label->box.x1, form_.label.x1);
        EXPECT_EQ(label->box.x2, form_.label.x2);
        ASSERT_EQ(data->connected_count, 1);
        const LogicalString* value = data->connected[0];
        EXPECT_EQ(value->owners[0], data);
        if (with_lines) {
            // The value's cell, right of the label's (inside its lines).
            EXPECT_EQ(value->area_kind, kLogicalAreaCell);
            EXPECT_NEAR(value->box.x1, form_.mid, 3);
            EXPECT_NEAR(value->box.x2, form_.table.x2, 3);
            EXPECT_NEAR(value->box.y1, form_.table.y1, 3);
            EXPECT_NEAR(value->box.y2, form_.table.y2, 3);
        } else {
            EXPECT_EQ(value->area_kind, kLogicalAreaChars);
            EXPECT_EQ(Text(value), "2026");
            EXPECT_EQ(value->box.x1, form_.value.x1);
        }
        release_(trees, count);
    }
}

// Failure codes: no page, no tree outputs or no meta logical structure are
// refused before anything is built; the caller's array is left alone.
TEST_F(QuillonExport, ARequestWithoutItsPiecesIsRefused) {
    lsconv::Definition def("TOTAL");
    const LogicalTreeRequest request{2, 0, nullptr, def.m};
    const LogicalTreeRequest no_meta{2, 0, nullptr, nullptr};
    Pieces& p = form_.pieces;
    void* trees = nullptr;
    int32_t count = 0;
    EXPECT_EQ(quillon_(&image_, nullptr, p.L(), p.nl(), p.C(), p.nc(), nullptr, 0, &trees, &count, &no_meta, 0),
              0x10000u);
    EXPECT_EQ(quillon_(&image_, nullptr, p.L(), p.nl(), p.C(), p.nc(), nullptr, 0, &trees, &count, nullptr, 0),
              0x10000u);
    EXPECT_EQ(quillon_(nullptr, nullptr, p.L(), p.nl(), p.C(), p.nc(), nullptr, 0, &trees, &count, &request, 0),
              0x10000u);
    EXPECT_EQ(quillon_(&image_, nullptr, p.L(), p.nl(), p.C(), p.nc(), nullptr, 0, nullptr, &count, &request, 0),
              0x10000u);
    EXPECT_EQ(quillon_(&image_, nullptr, p.L(), p.nl(), p.C(), p.nc(), nullptr, 0, &trees, nullptr, &request, 0),
              0x10000u);
    EXPECT_EQ(trees, nullptr);
    EXPECT_EQ(count, 0);
    // An empty page still gives the one tree of the definition.
    ASSERT_EQ(quillon_(&image_, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, &trees, &count, &request, 0), 0u);
    ASSERT_EQ(count, 1);
    release_(trees, count);
}

}  // namespace
