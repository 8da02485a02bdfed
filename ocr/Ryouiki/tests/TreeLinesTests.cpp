// The tree line extraction on pages drawn with FreeType: the drawn page is
// labelled by the engine's labeller, its component boxes go through the
// drivers, and the lines and blocks are checked against the drawn truth
// (every character in exactly one line, one line per drawn line, in the
// writing direction, the blocks in reading order).
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentationFlags.h"
#include "ocr/Ryouiki/TreeLines.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::InkBox;
using ocrtest::PageDrawer;

const std::string kSans = std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf";
const std::string kSerif = std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf";
const std::string kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const std::string kMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

using Driver = int (*)(PtrList*, PtrList*, PtrList*, PtrList*, PtrList*);

int VDir(PtrList* c, PtrList* w, PtrList* l, PtrList* b, PtrList* s) {
    return tree_lines_extract_v_dir(c, w, l, b, s, 0, 2);
}

class TreeLines : public testing::Test {
protected:
    PtrList C{}, W{}, L{}, B{}, S{};
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
    void TearDown() override { Free(); }
    void Free() {
        free_line_groups(&B);
        free_line_groups(&L);
        free_line_groups(&W);
        free_line_groups(&C);
        free_line_groups(&S);
    }
    void AddBox(int x1, int y1, int x2, int y2, int width, int height) {
        LineGroup* g = group_create_box(kGroupComponent, kGroupFree, 0, static_cast<uint16_t>(x1),
                                        static_cast<uint16_t>(y1), static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
        ASSERT_NE(g, nullptr);
        g->lim_x2 = g->free_x2 = static_cast<uint16_t>(width - 1);
        g->lim_y2 = g->free_y2 = static_cast<uint16_t>(height - 1);
        ASSERT_EQ(ptrlist_push(&C, g), 0);
    }
    // C from the engine's labelling of the page.
    void Label(const DrawnPage& page) {
        LabelRect* rects = nullptr;
        uint16_t count = 0;
        const LabelWindow window{0, 0, static_cast<uint16_t>(page.width - 1), static_cast<uint16_t>(page.height - 1)};
        ASSERT_EQ(clabel_label_window(&rects, &count, page.bits.data(), page.width, page.height, page.row_bytes,
                                      nullptr, nullptr, &window),
                  0);
        for (int i = 0; i < count; ++i) AddBox(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2, page.width, page.height);
        tracked_free(rects, __FILE__, __LINE__);
    }
    // A line of a dot or accent left beside the lines: under 10 pixels, so
    // it gets no block (the text-block export places such leftovers).
    static bool Piece(const LineGroup* l) { return l->x2 - l->x1 + 1 < 10 || l->y2 - l->y1 + 1 < 10; }
    int Lines() const {
        int n = 0;
        for (int i = 0; i < L.count; ++i) n += Piece(group_at(L, i)) ? 0 : 1;
        return n;
    }
    // The line of L (pieces aside) whose box holds the centre of the drawn character, or null.
    const LineGroup* LineOf(const InkBox& ch) const {
        const int cx = (ch.x1 + ch.x2) / 2, cy = (ch.y1 + ch.y2) / 2;
        const LineGroup* found = nullptr;
        for (int i = 0; i < L.count; ++i) {
            const LineGroup* l = group_at(L, i);
            if (Piece(l)) continue;
            if (l->x1 <= cx && cx <= l->x2 && l->y1 <= cy && cy <= l->y2) {
                if (found) return nullptr;  // in two lines
                found = l;
            }
        }
        return found;
    }
};

TEST_F(TreeLines, EmptyRegionAndOneIsolatedBox) {
    for (Driver d : {tree_lines_extract_v, tree_lines_extract_h, tree_lines_extract_h_strict, VDir}) {
        Free();
        EXPECT_EQ(d(&C, &W, &L, &B, &S), 0);
        EXPECT_EQ(W.count + L.count + B.count, 0);
        AddBox(100, 100, 130, 140, 400, 400);
        ASSERT_EQ(d(&C, &W, &L, &B, &S), 0);
        ASSERT_EQ(W.count, 1);
        ASSERT_EQ(L.count, 1);
        ASSERT_EQ(B.count, 1);
        EXPECT_EQ(group_at(L, 0)->members.count, 1);
        EXPECT_EQ(group_at(B, 0)->x1, 100);
        EXPECT_EQ(group_at(B, 0)->y2, 140);
        Free();
        AddBox(100, 100, 108, 140, 400, 400);  // 9 pixels wide: no block
        ASSERT_EQ(d(&C, &W, &L, &B, &S), 0);
        EXPECT_EQ(L.count, 1);
        EXPECT_EQ(B.count, 0);
    }
}

TEST_F(TreeLines, DrawnPagesBecomeLinesAndBlocks) {
    const std::vector<std::u32string> latin = {U"The quick brown fox jumps", U"over the lazy dog again",
                                               U"Pack my box with jugs"};
    const std::vector<std::u32string> japanese = {U"日本語の文章を縦に書く", U"行は右から左へ進む",
                                                  U"文字の大きさは同じ"};
    struct Case {
        const std::string* face;
        const std::vector<std::u32string>* text;
        double points;
        int dpi;
        bool vertical;
        Driver driver;
        const char* name;
    } cases[] = {
        {&kSans, &latin, 12, 300, false, tree_lines_extract_h, "h sans 12/300"},
        {&kSerif, &latin, 10, 200, false, tree_lines_extract_h, "h serif 10/200"},
        {&kSerif, &latin, 14, 400, false, tree_lines_extract_h_strict, "h strict serif 14/400"},
        {&kSans, &latin, 12, 300, false, tree_lines_extract_v, "v sans 12/300"},
        {&kGothic, &japanese, 12, 300, false, tree_lines_extract_v, "v gothic horizontal 12/300"},
        {&kGothic, &japanese, 12, 300, true, tree_lines_extract_v, "v gothic vertical 12/300"},
        {&kMincho, &japanese, 10, 300, true, VDir, "v_dir mincho vertical 10/300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDrawer drawer(*c.face);
        ASSERT_TRUE(drawer.ok());
        const DrawnPage page = drawer.Draw(*c.text, c.points, c.dpi, c.vertical);
        Free();
        Label(page);
        ASSERT_EQ(c.driver(&C, &W, &L, &B, &S), 0);
        // One line per drawn line, each in the writing direction, holding
        // all of its characters and no character of another line.
        ASSERT_EQ(Lines(), static_cast<int>(page.lines.size()));
        for (int i = 0; i < L.count; ++i)
            if (Piece(group_at(L, i))) {
                EXPECT_EQ(group_at(L, i)->parent, nullptr);
            }
        std::vector<const LineGroup*> seen;
        for (size_t li = 0; li < page.chars.size(); ++li) {
            const LineGroup* line = nullptr;
            for (const InkBox& ch : page.chars[li]) {
                const LineGroup* l = LineOf(ch);
                ASSERT_NE(l, nullptr) << "line " << li;
                if (!line) line = l;
                EXPECT_EQ(l, line) << "line " << li;
            }
            EXPECT_EQ(line->dir, c.vertical ? 2 : 1);
            for (const LineGroup* s : seen) EXPECT_NE(s, line);
            seen.push_back(line);
            // The line's box is the drawn line's ink box.
            const InkBox& truth = page.lines[li];
            EXPECT_NEAR(line->x1, truth.x1, 1);
            EXPECT_NEAR(line->x2, truth.x2, 1);
            EXPECT_NEAR(line->y1, truth.y1, 1);
            EXPECT_NEAR(line->y2, truth.y2, 1);
        }
        // Every line in one block; blocks in reading order (the first drawn
        // line's block first).
        ASSERT_GE(B.count, 1);
        int members = 0;
        for (int i = 0; i < B.count; ++i) members += group_at(B, i)->members.count;
        EXPECT_EQ(members, Lines());
        EXPECT_EQ(seen[0]->parent, group_at(B, 0));
        for (int i = 0; i < B.count; ++i) EXPECT_EQ(group_at(B, i)->dir, c.vertical ? 2 : 1);
    }
}

TEST_F(TreeLines, TwoColumnsOfTextAreReadLeftColumnFirst) {
    PageDrawer drawer(kSans);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage left = drawer.Draw({U"Left column one", U"Left column two"}, 12, 300, false);
    // The same two lines drawn again far to the right; in the third pass a
    // ruled line between the rows of both columns.
    for (int pass = 0; pass < 3; ++pass) {
        Free();
        Label(left);
        const int n = C.count, shift = left.width + 200;
        for (int i = 0; i < n; ++i) {
            const LineGroup* g = group_at(C, i);
            AddBox(g->x1 + shift, g->y1, g->x2 + shift, g->y2, 2 * left.width + 200, left.height);
        }
        for (int i = 0; i < C.count; ++i) group_at(C, i)->lim_x2 = group_at(C, i)->free_x2 =
            static_cast<uint16_t>(2 * left.width + 199);
        fragment_link_flag = pass == 1 ? 1 : 0;
        if (pass == 2) {
            const int rule_y = (left.lines[0].y2 + left.lines[1].y1) / 2;
            LineGroup* rule = group_create_box(64, kGroupFree, 0, 0, static_cast<uint16_t>(rule_y),
                                               static_cast<uint16_t>(2 * left.width + 199), static_cast<uint16_t>(rule_y + 2));
            ASSERT_EQ(ptrlist_push(&S, rule), 0);
        }
        ASSERT_EQ(tree_lines_extract_h(&C, &W, &L, &B, &S), 0);
        EXPECT_EQ(L.count, 4);
        // Without the fragment-link flag the wide link joins each column's
        // lines into one block; with it the close link alone leaves one
        // block per line, as does the rule. Either way the left column is
        // read first, top to bottom.
        ASSERT_EQ(B.count, pass == 0 ? 2 : 4);
        for (int i = 0; i < B.count; ++i) {
            const LineGroup* b = group_at(B, i);
            EXPECT_EQ(b->order, i);
            EXPECT_EQ(b->x1 < shift, i < B.count / 2);
            if (i > 0 && (group_at(B, i - 1)->x1 < shift) == (b->x1 < shift)) {
                EXPECT_LT(group_at(B, i - 1)->y2, b->y1);
            }
        }
    }
    fragment_link_flag = 0;
}

}  // namespace
