// The colour cell tagging on table frames laid out by hand: blank, filled
// and one-sided cells with their blank and marked parts, the colour mode,
// the heads of blank cells along rows and columns (straight, across cells
// that span, through shared line identities), the cells that want no
// heads, and the limits.
#include "ocr/RecognizeDocument/CellTagging.h"
#include "ocr/RecognizeDocument/tests/ColorCellTable.h"

#include <gtest/gtest.h>

namespace {

using colortag::Box;
using colortag::CellTable;

bool Same(const OcrBox& a, const OcrBox& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

// What one cell's marks make of it.
TEST(ColorCellTagging, TheMarksOfACellDecideItsTagAndParts) {
    struct Case {
        const char* what;
        std::vector<std::pair<OcrBox, uint16_t>> marks;
        int32_t tag;
        bool item;
        OcrBox item_box;
        bool data;
        int32_t data_kind;
        OcrBox data_box;
    };
    const OcrBox whole = Box(0, 0, 199, 99);
    const Case cases[] = {
        {"no character", {}, 0, true, whole, false, 0, {}},
        {"only line ends, empty results and specks",
         {{Box(10, 10, 100, 50), 10}, {Box(10, 10, 100, 50), 0xFFFE}, {Box(50, 50, 52, 52), 0x8250}},
         0, true, whole, false, 0, {}},
        {"a word across the middle", {{Box(40, 30, 160, 70), 0x8250}}, 3, false, {}, true, 2, whole},
        {"marks at the right", {{Box(150, 30, 190, 70), 'A'}}, 1, true, Box(0, 0, 149, 99), true, 0, Box(150, 0, 199, 99)},
        {"marks at the left", {{Box(5, 30, 40, 70), 'A'}}, 1, true, Box(41, 0, 199, 99), true, 3, Box(0, 0, 40, 99)},
        {"marks along the top", {{Box(10, 5, 190, 25), 'A'}}, 1, true, Box(0, 26, 199, 99), true, 1, Box(0, 0, 199, 25)},
        {"marks along the bottom", {{Box(10, 80, 190, 95), 'A'}}, 1, true, Box(0, 0, 199, 79), true, 1, Box(0, 80, 199, 99)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CellTable t(1, 1);
        for (const auto& [box, code] : c.marks) t.Mark(t.At(0, 0), box, code);
        ASSERT_EQ(cell_tagging_color(1, t.frame, 0), 0);
        const DocNodeAux* aux = t.At(0, 0)->aux;
        ASSERT_NE(aux, nullptr);
        EXPECT_EQ(aux->kind, c.tag);
        ASSERT_EQ(aux->object_count, c.item ? 1u : 0u);
        ASSERT_EQ(aux->value_count, c.data ? 1u : 0u);
        if (c.item) {
            EXPECT_TRUE(Same(aux->objects[0]->box, c.item_box))
                << aux->objects[0]->box.x1 << "," << aux->objects[0]->box.y1 << "-" << aux->objects[0]->box.x2 << ","
                << aux->objects[0]->box.y2;
            EXPECT_EQ(aux->objects[0]->owner, t.At(0, 0));
            ASSERT_NE(aux->objects[0]->text, nullptr);
            EXPECT_EQ(aux->objects[0]->text[0], 0);
        }
        if (c.data) {
            EXPECT_EQ(aux->values[0]->kind, c.data_kind);
            EXPECT_TRUE(Same(aux->values[0]->box, c.data_box))
                << aux->values[0]->box.x1 << "," << aux->values[0]->box.y1 << "-" << aux->values[0]->box.x2 << ","
                << aux->values[0]->box.y2;
            EXPECT_EQ(aux->values[0]->owner, t.At(0, 0));
        }
    }
}

// Colour mode: a white cell (by its colour record or the colour measured
// on it) is blank with a whole-cell value as well; another colour is filled.
TEST(ColorCellTagging, InColourModeTheCellColourDecides) {
    CellTable t(1, 3);
    ColorEntry white{0xFF, 0xFF, 0xFF, 0, {}, 1.0f};
    t.At(0, 0)->background_color.color = &white;
    t.At(0, 1)->background_color.measured = ColorEntry{0xFF, 0xFF, 0xFF, 0, {}, 1.0f};
    t.At(0, 2)->background_color.measured = ColorEntry{0xFF, 0xFF, 0xF0, 0, {}, 1.0f};
    t.Fill(0, 0);  // characters do not count here
    ASSERT_EQ(cell_tagging_color(1, t.frame, 1), 0);
    for (int c = 0; c < 2; ++c) {
        const DocNodeAux* aux = t.At(0, c)->aux;
        EXPECT_EQ(aux->kind, 0) << c;
        ASSERT_EQ(aux->object_count, 1u);
        ASSERT_EQ(aux->value_count, 1u);
        EXPECT_EQ(aux->values[0]->kind, 2);
        EXPECT_TRUE(Same(aux->values[0]->box, t.At(0, c)->box));
    }
    const DocNodeAux* aux = t.At(0, 2)->aux;
    EXPECT_EQ(aux->kind, 3);
    EXPECT_EQ(aux->object_count, 0u);
    ASSERT_EQ(aux->value_count, 1u);
    EXPECT_EQ(aux->values[0]->kind, 2);
}

// A form of headers in the first row and labels in the first column: each
// blank cell is headed by its column's header and its row's label; a blank
// cell between walks through; a cell whose extra word has the value-2 bit
// gets none; filled cells get none.
TEST(ColorCellTagging, BlankCellsAreHeadedByTheirRowAndColumn) {
    CellTable t(3, 3);
    for (int i = 0; i < 3; ++i) t.Fill(0, i), t.Fill(i, 0);
    t.At(2, 1)->flags = 2;
    ASSERT_EQ(cell_tagging_color(1, t.frame, 0), 0);
    const auto heads = [](DocNode* const* list) {
        std::vector<DocNode*> out;
        for (int k = 0; k < kDocTagLinks && list[k]; ++k) out.push_back(list[k]);
        return out;
    };
    using V = std::vector<DocNode*>;
    EXPECT_EQ(heads(t.At(1, 1)->aux->second_links), V{t.At(0, 1)});
    EXPECT_EQ(heads(t.At(1, 1)->aux->first_links), V{t.At(1, 0)});
    EXPECT_EQ(heads(t.At(2, 2)->aux->second_links), V{t.At(0, 2)});
    EXPECT_EQ(heads(t.At(2, 2)->aux->first_links), V{t.At(2, 0)});
    EXPECT_EQ(heads(t.At(2, 1)->aux->second_links), V{});
    EXPECT_EQ(heads(t.At(2, 1)->aux->first_links), V{});
    EXPECT_EQ(heads(t.At(0, 1)->aux->second_links), V{});
    EXPECT_EQ(t.At(0, 0)->aux->kind, 3);
    EXPECT_EQ(t.At(1, 1)->aux->kind, 0);
}

// Two stacked header rows: both head the column, nearest first; a header
// spanning two columns heads both through the spanning search.
TEST(ColorCellTagging, StackedAndSpanningHeaders) {
    CellTable t(3, 2);
    t.Fill(0, 0), t.Fill(0, 1), t.Fill(1, 0), t.Fill(1, 1);
    ASSERT_EQ(cell_tagging_color(1, t.frame, 0), 0);
    using V = std::vector<DocNode*>;
    const auto heads = [](DocNode* const* list) {
        V out;
        for (int k = 0; k < kDocTagLinks && list[k]; ++k) out.push_back(list[k]);
        return out;
    };
    EXPECT_EQ(heads(t.At(2, 1)->aux->second_links), (V{t.At(1, 1), t.At(0, 1)}));

    // Row 0 one cell over both columns, row 1 two sub-headers, row 2 blank.
    CellTable s(3, 2);
    DocNode* top = s.At(0, 0);
    top->box.x2 = 399, top->border_right = s.v[2];
    s.frame->node_count = 5;  // the frame without cell (0, 1)
    s.frame->nodes[1] = s.frame->nodes[5];
    s.Fill(0, 0), s.Fill(1, 0), s.Fill(1, 1);
    ASSERT_EQ(cell_tagging_color(1, s.frame, 0), 0);
    EXPECT_EQ(heads(s.At(2, 1)->aux->second_links), (V{s.At(1, 1), top}));
    EXPECT_EQ(heads(s.At(2, 0)->aux->second_links), (V{s.At(1, 0), top}));
}

// A filled label spanning two rows at the left heads each blank cell of
// both rows through the row spanning search; a label that is blank, or
// not at least 20 pixels taller than the cell, heads none.
TEST(ColorCellTagging, ALabelSpanningRowsHeadsEachRow) {
    const struct {
        const char* name;
        bool filled;
        int extra;  // the label's height beyond one row
        bool heads;
    } cases[] = {
        {"spanning", true, 100, true},
        {"blank label", false, 100, false},
        {"too short", true, 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CellTable t(2, 2);
        DocNode* label = t.At(0, 0);
        label->box.y2 = static_cast<uint16_t>(99 + c.extra);
        label->border_bottom = t.h[2];
        t.frame->nodes[2] = t.frame->nodes[3];  // the frame without cell (1, 0)
        t.frame->node_count = 3;
        if (c.filled) t.Fill(0, 0);
        ASSERT_EQ(cell_tagging_color(1, t.frame, 0), 0);
        for (int r = 0; r < 2; ++r) {
            DocNode* const* row = t.At(r, 1)->aux->first_links;
            if (c.heads) {
                EXPECT_EQ(row[0], label) << r;
                EXPECT_EQ(row[1], nullptr) << r;
            } else {
                EXPECT_EQ(row[0], nullptr) << r;
            }
        }
    }
}

// Line equality: two records with one identity are the same line; two
// records without an identity are not.
TEST(ColorCellTagging, LinesWithOneIdentityAreOneLine) {
    for (const bool identity : {true, false}) {
        SCOPED_TRACE(identity ? "same identity" : "no identity");
        CellTable t(2, 1);
        t.Fill(0, 0);
        DocRuledLine* copy = t.Line(t.h[1]->box, identity ? t.h[1]->number : 0);
        if (!identity) t.h[1]->number = 0;
        t.At(1, 0)->border_top = copy;
        ASSERT_EQ(cell_tagging_color(1, t.frame, 0), 0);
        EXPECT_EQ(t.At(1, 0)->aux->second_links[0], identity ? t.At(0, 0) : nullptr);
    }
}

TEST(ColorCellTagging, LimitsChangeNothing) {
    CellTable big(1, 1);
    big.frame->node_count = 6000;  // counted, never walked: the limit comes first
    EXPECT_EQ(cell_tagging_color(1, big.frame, 0), 14);
    big.frame->node_count = 1;
    EXPECT_EQ(big.At(0, 0)->aux, nullptr);
    CellTable empty(1, 1);
    empty.frame->flags = 0;
    empty.frame->node_count = 0;
    EXPECT_EQ(cell_tagging_color(1, empty.frame, 0), 14);
    empty.frame->flags = 1;
    EXPECT_EQ(cell_tagging_color(1, empty.frame, 0), 0);
    empty.frame->node_count = 1;
    EXPECT_EQ(cell_tagging_color(2, empty.frame, 0), 14);
    EXPECT_EQ(empty.At(0, 0)->aux, nullptr);
}

}  // namespace
