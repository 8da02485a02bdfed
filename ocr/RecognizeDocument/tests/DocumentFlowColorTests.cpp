// The colour analysis step of the document flow on a colour page drawn by
// code with its truth known: a line of red and then blue characters on a
// yellow tint, and a 2 x 2 table framed in blue whose top row is tinted
// green. The layout tree is the one the node recognition hands the step
// (a text block with its line and characters, a table block with its ruled
// lines, cells and cell nodes); the step and the structure builder run on
// it as the flow runs them, and the test reads the colours and cells the
// structure reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ocr/RecognizeDocument/ColorCorner.h"
#include "ocr/RecognizeDocument/ColorFrame.h"
#include "ocr/RecognizeDocument/DocumentFlowColor.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"
#include "ocr/base/Lifecycle.h"
#include "platform/module/Module.h"

namespace {

using doctest_pages::AddBlock;
using doctest_pages::ColourPage;
using doctest_pages::NewNode;

constexpr uint32_t kFlowTint = 0xF8F0B0, kFlowRed = 0xD02020, kFlowBlue = 0x2030C8, kFlowFrame = 0x1840D0, kFlowGreen = 0xB0E8B0,
                   kFlowWhite = 0xFFFFFF;

template <typename T>
T** FlowArray(std::initializer_list<T*> v) {
    auto** a = static_cast<T**>(OCR_CALLOC(v.size(), sizeof(T*)));
    std::copy(v.begin(), v.end(), a);
    return a;
}

// Within tol of the drawn colour in each channel.
::testing::AssertionResult NearDrawn(const ColorRef& ref, uint32_t rgb, int tol = 40) {
    if (!ref.color) return ::testing::AssertionFailure() << "no colour";
    const ColorEntry& c = *ref.color;
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    if (std::abs(c.red - r) <= tol && std::abs(c.green - g) <= tol && std::abs(c.blue - b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << int(c.red) << "," << int(c.green) << "," << int(c.blue)
                                         << " for drawn " << r << "," << g << "," << b;
}

// The page at 150 dpi and the tree the node recognition makes of it.
struct ColourTablePage {
    ColourPage page{480, 400, kFlowTint, 150};
    DocNode* root = nullptr;
    DocBlock* text = nullptr;
    DocBlock* table = nullptr;
    DocRuledLine *h[3] = {}, *v[3] = {};
    DocNode* nodes[4] = {};
    DocCell* cells[4] = {};
    ColorPalette palette{};

    // A hollow character box: strokes of 4 pixels.
    void Glyph(int x, int y, uint32_t rgb) {
        page.Fill(x, y, x + 19, y + 3, rgb, true);
        page.Fill(x, y + 26, x + 19, y + 29, rgb, true);
        page.Fill(x, y, x + 3, y + 29, rgb, true);
        page.Fill(x + 16, y, x + 19, y + 29, rgb, true);
    }
    ColourTablePage() {
        color_palette_init(&palette, 0, 0, nullptr);
        root = NewNode({0, 0, 479, 399});
        // Six characters, three red then three blue, in one line.
        text = AddBlock(root, kDocBlockText, {40, 40, 219, 69});
        auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
        line->block = text;
        line->box = text->box;
        text->lines = FlowArray<DocLine>({line}), text->line_count = 1;
        text->chars = static_cast<DocChar**>(OCR_CALLOC(6, sizeof(DocChar*)));
        line->chars = static_cast<DocChar**>(OCR_CALLOC(6, sizeof(DocChar*)));
        for (int i = 0; i < 6; ++i) {
            const int x = 40 + 32 * i;
            Glyph(x, 40, i < 3 ? kFlowRed : kFlowBlue);
            auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
            c->block = text, c->line = line;
            c->result[0] = static_cast<uint16_t>('A' + i);
            c->result_word = 900;
            c->box = c->extent_box = {uint16_t(x), 40, uint16_t(x + 19), 69};
            text->chars[text->char_count++] = line->chars[line->char_count++] = c;
        }
        // The table: blue frame lines 3 pixels wide, the top row green.
        table = AddBlock(root, kDocBlockTable, {40, 150, 440, 350});
        const int hy[3] = {150, 250, 348}, vx[3] = {40, 240, 438};
        page.Fill(vx[0] + 3, hy[0] + 3, vx[2] - 1, hy[1] - 1, kFlowGreen, false);
        page.Fill(vx[0] + 3, hy[1] + 3, vx[2] - 1, hy[2] - 1, kFlowWhite, false);
        for (int i = 0; i < 3; ++i) {
            page.Fill(vx[0], hy[i], vx[2] + 2, hy[i] + 2, kFlowFrame, true);
            page.Fill(vx[i], hy[0], vx[i] + 2, hy[2] + 2, kFlowFrame, true);
            h[i] = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
            v[i] = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
            h[i]->box = {uint16_t(vx[0]), uint16_t(hy[i]), uint16_t(vx[2] + 2), uint16_t(hy[i] + 2)};
            v[i]->box = {uint16_t(vx[i]), uint16_t(hy[0]), uint16_t(vx[i] + 2), uint16_t(hy[2] + 2)};
            h[i]->block = v[i]->block = table;
        }
        table->cells = static_cast<DocCell**>(OCR_CALLOC(4, sizeof(DocCell*)));
        table->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(4, sizeof(DocNode*)));
        for (int i = 0; i < 4; ++i) {
            const int r = i / 2, k = i % 2;
            DocNode* n = nodes[i] = NewNode({uint16_t(vx[k] + 3), uint16_t(hy[r] + 3), uint16_t(vx[k + 1] - 1),
                                             uint16_t(hy[r + 1] - 1)},
                                            table);
            n->border_left = v[k], n->border_right = v[k + 1], n->border_top = h[r], n->border_bottom = h[r + 1];
            auto* c = cells[i] = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
            c->block = table;
            c->box = {uint16_t(vx[k]), uint16_t(hy[r]), uint16_t(vx[k + 1] + 2), uint16_t(hy[r + 1] + 2)};
            c->border_left = v[k], c->border_right = v[k + 1], c->border_top = h[r], c->border_bottom = h[r + 1];
            c->nodes = FlowArray<DocNode>({n}), c->node_count = 1;
            c->cell_lines = FlowArray<DocRuledLine>({h[r], h[r + 1], v[k], v[k + 1]}), c->cell_line_count = 4;
            c->corner_flags = 0xF0;
            table->cells[table->cell_count++] = c;
            table->sub_nodes[table->sub_node_count++] = n;
        }
        for (int i = 0; i < 3; ++i) {
            const int a = i == 0 ? 0 : i == 1 ? 0 : 2;  // cells bordered by h[i] / v[i]
            h[i]->cells = i == 1 ? FlowArray<DocCell>({cells[0], cells[1], cells[2], cells[3]})
                                 : FlowArray<DocCell>({cells[a], cells[a + 1]});
            h[i]->cell_count = i == 1 ? 4 : 2;
            v[i]->cells = i == 1 ? FlowArray<DocCell>({cells[0], cells[1], cells[2], cells[3]})
                                 : FlowArray<DocCell>({cells[i == 0 ? 0 : 1], cells[i == 0 ? 2 : 3]});
            v[i]->cell_count = i == 1 ? 4 : 2;
        }
        table->ruled_lines = FlowArray<DocRuledLine>({h[0], h[1], h[2], v[0], v[1], v[2]});
        table->ruled_line_count = 6;
    }
    ~ColourTablePage() { color_palette_free(&palette); }
};

// The binarizer's entries bound from the tree, as the engine's start binds
// them (the colour reconstruction binarises the page).
struct FlowColourBinarizer {
    plat::HMODULE module = plat::LoadLibraryA(KORVANE_OCR_BIN_DIR "/binarizer.dll");
    FlowColourBinarizer() {
        if (!module) return;
        binarizer_binding.module = module;
        binarizer_binding.niblack_noise_remove_fast = plat::GetProcAddress(module, "Niblack_DeltaG_NoizeRemove_fast");
        binarizer_binding.ndg_spnib_fast = plat::GetProcAddress(module, "NDG_SPNibFast");
        binarizer_binding.free_bin_img = plat::GetProcAddress(module, "FreeBinImg");
    }
    ~FlowColourBinarizer() {
        binarizer_binding = BinarizerBinding{};
        if (module) plat::FreeLibrary(module);
    }
};

TEST(DocumentFlowColour, ColourTextAndAColourFramedTable) {
    ASSERT_EQ(global_data_init(), 1);
    FlowColourBinarizer bound;
    ASSERT_NE(bound.module, nullptr);
    ColourTablePage t;
    OcrBitImage bilevel = t.page.Image();
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = 0x1FFFF;
    options.flags = 0x3;
    ColorBoundaryGroups* groups = nullptr;
    CellFrameColors* frames = nullptr;
    ASSERT_EQ(document_color_analysis(t.page.dib.data(), &bilevel, &options, t.root, 150, &t.palette, &groups, &frames),
              0u);
    // The frame colours of the cells (read while the analysis still holds
    // the lines they name): every cell node sits in the one frame.
    ASSERT_NE(frames, nullptr);
    ASSERT_GE(frames->color_count, 1);
    EXPECT_TRUE(NearDrawn(*frames->colors[0].color, kFlowFrame, 48));
    EXPECT_EQ(frames->cell_count, 4);
    for (int i = 0; i < frames->cell_count; ++i) EXPECT_NE(frames->cells[i].values[0], 0) << i;
    DocumentStructure* doc = build_document_structure(t.root, 1, groups);
    ASSERT_NE(doc, nullptr);
    release_frame_context(groups, &t.palette, 1, doc->root);

    // The tint under everything outside the table.
    EXPECT_TRUE(NearDrawn(doc->root->background_color, kFlowTint));
    // The text line is cut where the colour changes: red, then blue, each
    // part ending in a line-end mark, on the tint.
    ASSERT_EQ(t.text->line_count, 2u);
    const uint32_t colours[2] = {kFlowRed, kFlowBlue};
    for (uint32_t l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        const DocLine* line = t.text->lines[l];
        EXPECT_TRUE(NearDrawn(line->text_color, colours[l]));
        EXPECT_TRUE(NearDrawn(line->background_color, kFlowTint));
        ASSERT_EQ(line->char_count, 4u);
        EXPECT_EQ(line->chars[0]->result[0], 'A' + 3 * l);
        // (The structure's last character closes its list.)
        EXPECT_EQ(line->chars[3]->result[0], l == 0 ? 10 : kDocCodeEndOfList);
        EXPECT_EQ(line->box.x1, 40 + 96 * l);
    }
    EXPECT_EQ(t.text->lines[0]->chars[3]->result_word, 999u);
    // Every ruled line of the table is drawn in the frame colour (the
    // reconstruction of thin ink moves it a little further from the paper).
    ASSERT_GE(t.table->ruled_line_count, 6u);
    for (uint32_t i = 0; i < t.table->ruled_line_count; ++i)
        EXPECT_TRUE(NearDrawn(t.table->ruled_lines[i]->color, kFlowFrame, 48)) << i;
    // The cells: the top ones take the green region's colour, the bottom
    // ones the white one's; their borders are frame-coloured lines.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const DocCell* c = t.cells[i];
        EXPECT_TRUE(NearDrawn(t.nodes[i]->background_color, i < 2 ? kFlowGreen : kFlowWhite));
        EXPECT_TRUE(NearDrawn(c->cell_color, i < 2 ? kFlowGreen : kFlowWhite));
        ASSERT_NE(c->border_top, nullptr);
        EXPECT_TRUE(NearDrawn(c->border_top->color, kFlowFrame, 48));
    }
    // The structure lists the table's cells, and the colours it uses.
    EXPECT_GE(doc->cell_count, 4u);
    EXPECT_GE(doc->line_count, 2u);
    free_cell_frame_colors(frames);
    free_document_structure(doc, nullptr);
}

}  // namespace
