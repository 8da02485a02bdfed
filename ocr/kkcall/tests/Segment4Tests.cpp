// The nested (segment4) segmentation through the engine library's exports,
// bound by name as a caller binds them, on ruled pages drawn with their
// truth known: tables nested in cells come out pass after pass, each table
// walkable from its block to its end markers, with the numbering of the
// merged record; exclusion boxes, the margin, the pass limit and the
// metafile-style form over given characters. And the classification's own
// edges and the direction trials' score.
#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/base/tools/Label.h"
#include "ocr/kkcall/Segment4Result.h"
#include "ocr/kkcall/TableFigure4.h"
#include "ocr/kkcall/TableSet.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace segment4test {
namespace {

using InitFn = uint32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, const char*, const char*, const char*, uint32_t);
using InitMqdfFn = uint32_t (*)(const char*);
using EndFn = uint32_t (*)();
using Segment4Fn = uint32_t (*)(OcrBitImage, uint32_t, int32_t, int32_t, Segment4Result*);
using Segment4EmfFn = uint32_t (*)(OcrBitImage, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                   Segment4Result*);
using FreeFn = uint32_t (*)(Segment4Result*);

// The engine library loaded and started through its own exports.
struct BoundEngine {
    plat::HMODULE module = nullptr;
    uint32_t started = 1;
    Segment4Fn segment4 = nullptr;
    Segment4EmfFn segment4_emf = nullptr;
    FreeFn free_result = nullptr, free_emf_result = nullptr;
    EndFn end = nullptr;
    BoundEngine() {
        module = plat::LoadLibraryA(plat::test::TreeFile(KORVANE_OCR_DIR "/orientocr.so").c_str());
        if (!module) return;
        const auto bind = [&](const char* name) { return plat::GetProcAddress(module, name); };
        const auto init = reinterpret_cast<InitFn>(bind("yobl_ocr_init"));
        const auto mqdf = reinterpret_cast<InitMqdfFn>(bind("yobl_ocr_init_mqdf"));
        end = reinterpret_cast<EndFn>(bind("yobl_ocr_end"));
        segment4 = reinterpret_cast<Segment4Fn>(bind("yobl_ocr_segment4"));
        segment4_emf = reinterpret_cast<Segment4EmfFn>(bind("yobl_ocr_segment4_emf"));
        free_result = reinterpret_cast<FreeFn>(bind("yobl_ocr_free_segment4_result"));
        free_emf_result = reinterpret_cast<FreeFn>(bind("yobl_ocr_free_segment4_emf_result"));
        if (!init || !mqdf || !end || !segment4 || !segment4_emf || !free_result || !free_emf_result) return;
        const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        started = init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                       p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        if (started == 0) started = mqdf((dir + "3all_reduceM.mqdf").c_str());
    }
    ~BoundEngine() {
        if (end && started == 0) end();
        if (module) plat::FreeLibrary(module);
    }
};

class Segment4 : public ::testing::Test {
protected:
    static void SetUpTestSuite() { engine_ = new BoundEngine; }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(engine_->module, nullptr);
        ASSERT_EQ(engine_->started, 0u);
    }
    static inline BoundEngine* engine_ = nullptr;
};

// A white 300 dpi page with ruled grids (3-pixel lines centred on the
// coordinates).
struct RuledPage {
    ocrtest::DrawnPage page;
    RuledPage(int w, int h) {
        page.width = w;
        page.height = h;
        page.dpi = 300;
        page.row_bytes = (w + 31) / 32 * 4;
        page.bits.assign(static_cast<size_t>(page.row_bytes) * h, 0);
    }
    void Grid(const std::vector<int>& xs, const std::vector<int>& ys) {
        for (int y : ys) page.Fill(xs.front() - 1, y - 1, xs.back() + 1, y + 1);
        for (int x : xs) page.Fill(x - 1, ys.front() - 1, x + 1, ys.back() + 1);
    }
    OcrBitImage Region(int x1, int y1, int x2, int y2, const std::vector<OcrBox>* exclusions = nullptr) const {
        OcrBitImage im = page.Image();
        im.region_start = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
        im.region_end = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
        if (exclusions && !exclusions->empty()) {
            im.exclusions = exclusions->data();
            im.exclusion_count = static_cast<uint32_t>(exclusions->size());
        }
        return im;
    }
};

// A ruled table of 3 x 2 cells.
RuledPage TablePage() {
    RuledPage p(1400, 900);
    p.Grid({100, 500, 900, 1300}, {100, 450, 800});
    return p;
}

std::vector<const Segment4Block*> TableBlocks(const Segment4Result& r) {
    std::vector<const Segment4Block*> out;
    for (int i = 0; i < r.block_count; ++i)
        if (r.blocks[i].word == 1) out.push_back(&r.blocks[i]);
    return out;
}

// Walks every table from its block's links to its end markers and checks
// the numbering: nonzero line links name lines of the same table, nonzero
// heads name cells of the same table; returns the tables' cell counts.
std::vector<int> WalkTables(const Segment4Result& r) {
    std::vector<int> cells;
    for (const Segment4Block* b : TableBlocks(r)) {
        EXPECT_EQ(b->dir, 3);
        EXPECT_NE(b->cell, nullptr);
        EXPECT_NE(b->line, nullptr);
        EXPECT_NE(b->frame, nullptr);
        if (!b->cell || !b->line || !b->frame) continue;
        const int first_cell = static_cast<int>(b->cell - r.cells), first_line = static_cast<int>(b->line - r.lines);
        int end_line = first_line;
        while (end_line < r.line_count && r.lines[end_line].kind != 12) ++end_line;
        EXPECT_LT(end_line, r.line_count);
        int end_cell = first_cell;
        while (end_cell < r.cell_count && r.cells[end_cell].row != -1) ++end_cell;
        EXPECT_LT(end_cell, r.cell_count);
        int end_frame = static_cast<int>(b->frame - r.frames);
        while (end_frame < r.frame_count && r.frames[end_frame].kind != -1) ++end_frame;
        EXPECT_LT(end_frame, r.frame_count);
        for (int c = first_cell; c < end_cell; ++c) {
            const LinkedCell& cell = r.cells[c];
            EXPECT_TRUE(cell.box.x1 >= b->x1 && cell.box.x2 <= b->x2 && cell.box.y1 >= b->y1 && cell.box.y2 <= b->y2)
                << "cell " << c;
            for (uintptr_t link : cell.links)
                if (link) {
                    EXPECT_GT(static_cast<int>(link), first_line) << "cell " << c;
                    EXPECT_LE(static_cast<int>(link), end_line) << "cell " << c;
                }
            for (const int32_t* heads : {cell.row_heads, cell.column_heads})
                for (int k = 0; k < 5; ++k)
                    if (heads[k]) {
                        EXPECT_GT(heads[k], first_cell) << "cell " << c;
                        EXPECT_LE(heads[k], end_cell) << "cell " << c;
                    }
        }
        cells.push_back(end_cell - first_cell);
    }
    return cells;
}

// The region is classified in the first pass, the table's cells in the
// second; a limit of one pass examines the region alone.
TEST_F(Segment4, TheCellsOfATableAreTheNextPass) {
    const RuledPage p = TablePage();
    const OcrBitImage whole = p.Region(0, 0, p.page.width - 1, p.page.height - 1);
    Segment4Result r{};
    ASSERT_EQ(engine_->segment4(whole, 4, 0, 0, &r), 0u);
    const std::vector<int> tables = WalkTables(r);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0], 6);
    const Segment4Block& t = *TableBlocks(r)[0];
    EXPECT_NEAR(t.x1, 100, 6);
    EXPECT_NEAR(t.x2, 1300, 6);
    EXPECT_NEAR(t.y1, 100, 6);
    EXPECT_NEAR(t.y2, 800, 6);
    // Text flag clear: every area is one text block of mode byte 2, the
    // region first, then each cell of the table.
    std::vector<OcrBox> areas;
    for (int i = 0; i < r.block_count; ++i)
        if (r.blocks[i].word == 0) {
            areas.push_back({r.blocks[i].x1, r.blocks[i].y1, r.blocks[i].x2, r.blocks[i].y2});
            EXPECT_EQ(r.blocks[i].dir, 2);
            EXPECT_EQ(r.blocks[i].cell, nullptr);
        }
    ASSERT_EQ(areas.size(), 7u);
    EXPECT_EQ(areas[0].x1, 10);
    EXPECT_EQ(areas[0].y2, 889);
    for (int c = 0; c < 6; ++c) {
        const LinkedCell& cell = t.cell[c];
        EXPECT_TRUE(std::any_of(areas.begin() + 1, areas.end(), [&](const OcrBox& a) {
            return a.x1 == cell.box.x1 && a.y1 == cell.box.y1 && a.x2 == cell.box.x2 && a.y2 == cell.box.y2;
        })) << c;
    }
    EXPECT_NE(r.table_image, nullptr);
    EXPECT_EQ(engine_->free_result(&r), 0u);
    EXPECT_EQ(r.blocks, nullptr);
    EXPECT_EQ(r.cells, nullptr);
    EXPECT_EQ(r.table_image, nullptr);

    ASSERT_EQ(engine_->segment4(whole, 4, 1, 0, &r), 0u);
    EXPECT_EQ(WalkTables(r).size(), 1u);
    int text_blocks = 0;
    for (int i = 0; i < r.block_count; ++i) text_blocks += r.blocks[i].word == 0;
    EXPECT_EQ(text_blocks, 1);
    EXPECT_EQ(engine_->free_result(&r), 0u);
}

TEST_F(Segment4, MarginAndExclusionBoxes) {
    const RuledPage p = TablePage();
    Segment4Result r{};
    // The export's margin of 10 shrinks a 22 x 22 region, not a 21 x 21 one.
    for (const int size : {21, 22}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(engine_->segment4(p.Region(1000, 500, 999 + size, 499 + size), 4, 0, 0, &r), 0u);
        ASSERT_EQ(r.block_count, 1);
        const int inset = size > 21 ? 10 : 0;
        EXPECT_EQ(r.blocks[0].x1, 1000 + inset);
        EXPECT_EQ(r.blocks[0].y1, 500 + inset);
        EXPECT_EQ(r.blocks[0].x2, 999 + size - inset);
        EXPECT_EQ(r.blocks[0].y2, 499 + size - inset);
        EXPECT_EQ(r.cell_count, 0);
        EXPECT_EQ(r.line_count, 0);
        EXPECT_EQ(r.frame_count, 0);
        engine_->free_result(&r);
    }
    // An exclusion box wholly outside the shrunk region is dropped: the
    // table is found; one over the table that crosses the region's edge is
    // clipped and erases it.
    const std::vector<OcrBox> outside{{1330, 20, 1390, 880}};
    ASSERT_EQ(engine_->segment4(p.Region(0, 0, 1399, 899, &outside), 4, 1, 0, &r), 0u);
    EXPECT_EQ(TableBlocks(r).size(), 1u);
    engine_->free_result(&r);
    const std::vector<OcrBox> over{{60, 60, 1399, 899}};
    ASSERT_EQ(engine_->segment4(p.Region(0, 0, 1399, 899, &over), 4, 1, 0, &r), 0u);
    EXPECT_EQ(TableBlocks(r).size(), 0u);
    engine_->free_result(&r);
}

TEST_F(Segment4, BadImageWordsAreRefused) {
    const RuledPage p = TablePage();
    OcrBitImage im = p.Region(0, 0, 1399, 899);
    im.pixels = nullptr;
    Segment4Result r{};
    const uint32_t rc = engine_->segment4(im, 4, 0, 0, &r);
    EXPECT_EQ(rc & 0xFFFF0000u, 0x20000u);
    EXPECT_NE(rc, 0u);
    EXPECT_EQ(r.blocks, nullptr);
}

// Characters given by the caller: one in the region outside the table and
// two in cells of it. Each ends up in exactly one text block, which owns
// its copy.
TEST_F(Segment4, TheMetafileFormPlacesEachCharacterOnce) {
    const RuledPage p = TablePage();
    std::vector<OcrCharResult> chars(3);
    const OcrBox boxes[3] = {{40, 850, 70, 880}, {1000, 550, 1030, 590}, {620, 230, 650, 270}};
    for (int i = 0; i < 3; ++i) {
        chars[i] = OcrCharResult{};
        chars[i].candidates[0] = {static_cast<uint16_t>(0x41 + i), 100};
        chars[i].confidence = 900;
        chars[i].box = chars[i].second_box = boxes[i];
    }
    Segment4Result r{};
    ASSERT_EQ(engine_->segment4_emf(p.Region(0, 0, 1399, 899), reinterpret_cast<uintptr_t>(chars.data()), 3, 4, 0,
                                    1, 0, &r),
              0u);
    EXPECT_EQ(WalkTables(r).size(), 1u);
    std::multiset<uint16_t> seen;
    for (int b = 0; b < r.block_count; ++b) {
        const Segment4Block& k = r.blocks[b];
        if (k.word != 0 || !k.chars) continue;
        for (const OcrCharResult* c = k.chars; c->candidates[0].code != kOcrCodeBlockEnd; ++c)
            if (c->candidates[0].code >= 0x41 && c->candidates[0].code <= 0x43) seen.insert(c->candidates[0].code);
    }
    EXPECT_EQ(seen, (std::multiset<uint16_t>{0x41, 0x42, 0x43}));
    EXPECT_EQ(engine_->free_emf_result(&r), 0u);
    EXPECT_EQ(r.blocks, nullptr);
}

// The characters no pass placed go into the found blocks' lines only: one
// outside the region and one in the caller's exclusion box come back in no
// block, and with the text flag clear no character makes a block of its own
// (every text block is an area's, mode byte 2); each kept character is in
// exactly one block, with its lines closed by the end record.
TEST_F(Segment4, LeftOverCharactersGoIntoTheFoundBlocksOnly) {
    const RuledPage p = TablePage();
    const OcrBox boxes[4] = {{1250, 400, 1280, 440},   // right of the region
                             {60, 820, 90, 860},       // in the exclusion box
                             {1000, 550, 1030, 590},   // in a cell
                             {40, 700, 70, 740}};      // in the region, outside the table
    std::vector<OcrCharResult> chars(4);
    for (int i = 0; i < 4; ++i) {
        chars[i] = OcrCharResult{};
        chars[i].candidates[0] = {static_cast<uint16_t>(0x41 + i), 100};
        chars[i].confidence = 900;
        chars[i].box = chars[i].second_box = boxes[i];
    }
    const std::vector<OcrBox> excluded{{30, 800, 200, 890}};
    for (const int text_flag : {1, 0}) {
        SCOPED_TRACE(text_flag);
        Segment4Result r{};
        ASSERT_EQ(engine_->segment4_emf(p.Region(0, 0, 1199, 899, &excluded), reinterpret_cast<uintptr_t>(chars.data()),
                                        4, 4, 0, static_cast<uintptr_t>(text_flag), 0, &r),
                  0u);
        EXPECT_EQ(WalkTables(r).size(), 1u);
        std::multiset<uint16_t> seen;
        for (int b = 0; b < r.block_count; ++b) {
            const Segment4Block& k = r.blocks[b];
            if (k.word != 0) continue;
            if (!text_flag) {
                EXPECT_EQ(k.dir, 2) << b;
            }
            for (const OcrCharResult* c = k.chars; c && c->candidates[0].code != kOcrCodeBlockEnd; ++c)
                if (c->candidates[0].code >= 0x41 && c->candidates[0].code <= 0x44) {
                    seen.insert(c->candidates[0].code);
                    EXPECT_GE(c->box.x1, k.x1);
                    EXPECT_LE(c->box.x2, k.x2 + 1);
                }
        }
        EXPECT_EQ(seen, (std::multiset<uint16_t>{0x43, 0x44}));
        EXPECT_EQ(engine_->free_emf_result(&r), 0u);
    }
}

// The classification on its own: components of 3 pixels or less give
// nothing to work on.
TEST(TableFigure4, OnlySpecksGiveNothing) {
    std::vector<LabelRect> specks;
    for (int i = 0; i < 50; ++i) {
        const uint16_t x = static_cast<uint16_t>(10 + 8 * i);
        specks.push_back({static_cast<uint16_t>(i + 1), x, 10, static_cast<uint16_t>(x + 2), 12, 0, 0});
    }
    std::vector<uint8_t> page(64 * 100, 0);
    Segment4Result r{};
    int cancelled = 0;
    EXPECT_EQ(tablefigure4_run(page.data(), 512, 100, specks.data(), static_cast<int>(specks.size()), 300, 0, 0, &r,
                               nullptr, nullptr, 50, &cancelled),
              8);
    EXPECT_EQ(r.blocks, nullptr);
    EXPECT_EQ(cancelled, 0);
}

// A drawing (two crossing diagonals) alone on a page: its mean extent is
// the whole histogram, so the unit is 40, and the drawing, in which the
// table library (loaded by the started engine) finds no table, is a figure
// at exactly 6 x 40 on each side and dropped one pixel short on either.
class TableFigure4Engine : public ocrtest::StartedEngine {};

TEST_F(TableFigure4Engine, DrawingIsAFigureFromSixUnits) {
    ASSERT_EQ(started_, 0u);
    struct Case {
        int w, h;
        bool figure;
    } cases[] = {{240, 240, true}, {239, 240, false}, {240, 239, false}, {300, 260, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const int W = 512, H = 400, x0 = 40, y0 = 60;
        std::vector<uint8_t> page(static_cast<size_t>(W / 8) * H, 0);
        const auto set = [&](int x, int y) { page[static_cast<size_t>(y) * (W / 8) + x / 8] |= 0x80 >> (x % 8); };
        // Two crossing diagonals: a drawing, no ruled line.
        for (int t = 0; t < std::max(c.w, c.h); ++t)
            for (int k = 0; k < 3; ++k) {
                const int x = x0 + t * (c.w - 1) / std::max(c.w - 1, c.h - 1) + k;
                const int y = y0 + t * (c.h - 1) / std::max(c.w - 1, c.h - 1);
                if (x < x0 + c.w) set(x, y), set(2 * x0 + c.w - 1 - x, y);
            }
        const LabelRect frame{1, static_cast<uint16_t>(x0), static_cast<uint16_t>(y0),
                              static_cast<uint16_t>(x0 + c.w - 1), static_cast<uint16_t>(y0 + c.h - 1), 0, 0};
        Segment4Result r{};
        int cancelled = 0;
        const int rc = tablefigure4_run(page.data(), W, H, &frame, 1, 300, 8, 16, &r, nullptr, nullptr, 50, &cancelled);
        if (!c.figure) {
            EXPECT_EQ(rc, 8);
            EXPECT_EQ(r.blocks, nullptr);
            continue;
        }
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(r.block_count, 1);
        const Segment4Block& b = r.blocks[0];
        EXPECT_EQ(b.word, 2);
        EXPECT_EQ(b.dir, 3);
        EXPECT_EQ(b.x1, x0 + 8);  // moved by the origin into page coordinates
        EXPECT_EQ(b.y1, y0 + 16);
        EXPECT_EQ(b.x2, x0 + c.w - 1 + 8);
        EXPECT_EQ(b.y2, y0 + c.h - 1 + 16);
        EXPECT_EQ(r.cell_count, 0);
        free_segment4_result(&r);
    }
}

// Ruled lines beside character-sized marks come back as line blocks after
// the (absent) tables, moved into page coordinates.
TEST_F(TableFigure4Engine, RuledLinesBecomeLineBlocks) {
    ASSERT_EQ(started_, 0u);
    const int W = 640, H = 480;
    std::vector<uint8_t> page(static_cast<size_t>(W / 8) * H, 0);
    std::vector<LabelRect> comps;
    const auto fill = [&](int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) page[static_cast<size_t>(y) * (W / 8) + x / 8] |= 0x80 >> (x % 8);
        comps.push_back({static_cast<uint16_t>(comps.size() + 1), static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                         static_cast<uint16_t>(x2), static_cast<uint16_t>(y2), 0, 0});
    };
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 12; ++k) fill(40 + 36 * k, 40 + 50 * row, 40 + 36 * k + 20, 40 + 50 * row + 30);
    fill(40, 300, 560, 302);  // a horizontal line
    fill(600, 40, 602, 440);  // a vertical line
    Segment4Result r{};
    int cancelled = 0;
    const int rc = tablefigure4_run(page.data(), W, H, comps.data(), static_cast<int>(comps.size()), 300, 8, 16, &r,
                                    nullptr, nullptr, 50, &cancelled);
    ASSERT_EQ(rc, 0);
    int lines = 0;
    for (int i = 0; i < r.block_count; ++i) {
        const Segment4Block& b = r.blocks[i];
        EXPECT_NE(b.word, 1) << i;  // no table
        EXPECT_EQ(b.dir, 3) << i;
        EXPECT_EQ(b.cell, nullptr) << i;
        if (b.word == 4 && b.x1 == 48 && b.y1 == 316 && b.x2 == 568 && b.y2 == 318) ++lines;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(r.cell_count, 0);
    free_segment4_result(&r);
}

TEST(TableFigure4, DirectionScoreLeavesStructureOut) {
    std::vector<OcrCharResult> chars(6);
    const uint16_t codes[6] = {0x20, 0x8140, 0x0A, 0xFFFE, 0xFFFF, 0};
    for (int i = 0; i < 6; ++i) chars[i].candidates[0] = {codes[i], 500};
    OcrResultSet set{};
    set.chars = chars.data();
    set.char_count = 6;
    EXPECT_EQ(doc_direction_score(set), 0);
    chars[2].candidates[0] = {0x41, 120};
    chars[4].candidates[0] = {0x8260, 30};
    EXPECT_EQ(doc_direction_score(set), 150);
    EXPECT_EQ(doc_direction_score(OcrResultSet{}), 0);
}

// The merge keeps the numbering invariant: the second area's line links and
// heads move by the lines and cells merged before it.
TEST(Segment4Merge, NumbersFollowTheMergedArrays) {
    const auto table = [](int head) {
        Segment4Result r{};
        r.blocks = static_cast<Segment4Block*>(OCR_CALLOC(1, sizeof(Segment4Block)));
        r.cells = static_cast<LinkedCell*>(OCR_CALLOC(2, sizeof(LinkedCell)));
        r.lines = static_cast<KkLine*>(OCR_CALLOC(2, sizeof(KkLine)));
        r.frames = static_cast<KkFrame*>(OCR_CALLOC(1, sizeof(KkFrame)));
        r.block_count = 1, r.cell_count = 2, r.line_count = 2, r.frame_count = 1;
        r.blocks[0].word = 1;
        r.blocks[0].cell = r.cells, r.blocks[0].line = r.lines, r.blocks[0].frame = r.frames;
        r.cells[0].links[1] = 1;
        r.cells[0].column_heads[0] = head;
        r.cells[0].boxes = static_cast<OcrBox*>(OCR_CALLOC(1, sizeof(OcrBox)));
        r.cells[0].box_count = 1;
        r.cells[1].row = r.cells[1].column = -1;
        r.lines[1].kind = 12;
        r.frames[0].kind = -1;
        return r;
    };
    Segment4Result texts[2] = {}, classes[2] = {table(1), table(0)};
    Segment4Result out{};
    ASSERT_EQ(segment4_merge_pairs(texts, classes, 2, &out), 0);
    ASSERT_EQ(out.cell_count, 4);
    ASSERT_EQ(out.block_count, 2);
    EXPECT_EQ(out.blocks[1].cell, out.cells + 2);
    EXPECT_EQ(out.blocks[1].line, out.lines + 2);
    EXPECT_EQ(out.blocks[1].frame, out.frames + 1);
    EXPECT_EQ(out.cells[0].links[1], 1u);
    EXPECT_EQ(out.cells[0].column_heads[0], 1);
    EXPECT_EQ(out.cells[2].links[1], 3u);
    EXPECT_EQ(out.cells[2].column_heads[0], 0);
    EXPECT_NE(out.cells[2].boxes, classes[1].cells[0].boxes);
    free_segment4_result(&out);
    for (Segment4Result& c : classes) free_segment4_result(&c);
}

}  // namespace
}  // namespace segment4test
