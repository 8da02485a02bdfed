// Page layout analysis on pages drawn by code: a heading, a column of text
// (FreeType, DejaVu Sans), a photograph-like area (a dithered grey gradient
// with texture) as a 1-bit DIB, the layout found held against the drawn
// regions; and a ruled table, whose area waits for the table extraction.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/Ryouiki/LayoutAnalysis.h"
#include "ocr/Ryouiki/LayoutRegions.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/WorkerThreads.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "platform/base/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::InkBox;

struct Region {
    const char* name;
    uint32_t kind;  // the document-block kind expected
    InkBox box;
};

// A 1-bit page (top row first in memory here; the DIB is bottom-up).
struct TestPage {
    int width, height, row;
    std::vector<uint8_t> bits;
    std::vector<Region> regions;
    TestPage(int w, int h) : width(w), height(h), row((w + 31) / 32 * 4), bits(static_cast<size_t>(row) * h) {}
    void Set(int x, int y) { bits[static_cast<size_t>(y) * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) Set(x, y);
    }
    InkBox Paste(const DrawnPage& p, int ox, int oy) {
        InkBox ink;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if ((p.bits[static_cast<size_t>(y) * p.row_bytes + x / 8] >> (7 - x % 8)) & 1) {
                    Set(ox + x, oy + y);
                    ink.Add(ox + x, oy + y);
                }
        return ink;
    }
    // A grey gradient (dark to mid grey) dithered against a hashed noise
    // threshold: a photograph's texture, dense and without period.
    void Photo(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                const uint32_t hash = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
                const int noise = static_cast<int>((hash >> 7) % 256);
                const int level = 110 + 120 * (x - x1) / (x2 - x1 + 1);  // share of black out of 256
                if (noise < level) Set(x, y);
            }
        InkBox b;
        b.Add(x1, y1), b.Add(x2, y2);
        regions.push_back({"photograph", 2, b});
    }
    // Packed DIB: header, black-and-white palette (entry 0 white), rows bottom-up.
    std::vector<uint8_t> Dib(int dpi) const {
        plat::BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = 1;
        h.biXPelsPerMeter = h.biYPelsPerMeter = static_cast<int32_t>(dpi / 0.0254);
        std::vector<uint8_t> dib(40 + 8 + bits.size());
        std::memcpy(dib.data(), &h, 40);
        const uint8_t palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
        std::memcpy(dib.data() + 40, palette, 8);
        for (int y = 0; y < height; ++y)
            std::memcpy(dib.data() + 48 + static_cast<size_t>(height - 1 - y) * row, bits.data() + static_cast<size_t>(y) * row, row);
        return dib;
    }
};

struct Found {
    uint32_t rc;
    std::vector<DocBlock> blocks;
};

Found Analyse(const std::vector<uint8_t>& dib, int dpi, int width, int height, uint8_t mode = 4) {
    ColorPageRecord page{};
    page.dib = dib.data();
    page.resolution = dpi;
    page.region_start = 0;
    page.region_end = static_cast<uint32_t>(width - 1) | static_cast<uint32_t>(height - 1) << 16;
    LayoutOptions options{mode, {}};
    DocumentStructure* doc = reinterpret_cast<DocumentStructure*>(1);
    Found f{ocr_layout_analysis(&page, &options, &doc), {}};
    if (f.rc == 0) {
        EXPECT_NE(doc, nullptr);
        for (uint32_t i = 0; i < doc->block_count; ++i) f.blocks.push_back(*doc->blocks[i]);
        free_document_structure(doc, nullptr);
    } else {
        EXPECT_EQ(doc, nullptr);
    }
    return f;
}

// The share of the truth box covered by the union of the blocks of a kind
// (blocks counted once each; they do not overlap in these layouts).
double Coverage(const InkBox& t, const std::vector<DocBlock>& blocks, uint32_t kind) {
    std::vector<uint8_t> hit(static_cast<size_t>(t.x2 - t.x1 + 1) * (t.y2 - t.y1 + 1), 0);
    for (const DocBlock& b : blocks) {
        if (b.kind != kind) continue;
        for (int y = std::max<int>(t.y1, b.box.y1); y <= std::min<int>(t.y2, b.box.y2); ++y)
            for (int x = std::max<int>(t.x1, b.box.x1); x <= std::min<int>(t.x2, b.box.x2); ++x)
                hit[static_cast<size_t>(y - t.y1) * (t.x2 - t.x1 + 1) + (x - t.x1)] = 1;
    }
    size_t n = 0;
    for (uint8_t h : hit) n += h;
    return static_cast<double>(n) / hit.size();
}

bool Within(const OcrBox& b, const InkBox& t, int tolerance) {
    return b.x1 + tolerance >= t.x1 && b.y1 + tolerance >= t.y1 && b.x2 <= t.x2 + tolerance && b.y2 <= t.y2 + tolerance;
}

class LayoutAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        ASSERT_TRUE(drawer_.ok());
    }
    void TearDown() override { engine_param_set("UseThread", nullptr); }
    const ocrtest::PageDrawer drawer_{std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf")};

    // A heading, two columns of text, a photograph and a ruled table with
    // a word in each cell, at 300 dpi.
    TestPage Page(bool photo = true, bool table = true) const {
        TestPage p(1800, 1500);
        const DrawnPage heading = drawer_.Draw({U"Scanner Report"}, 20, 300, false);
        p.regions.push_back({"heading", 0, p.Paste(heading, 60, 20)});
        const DrawnPage left = drawer_.Draw({U"Every page is fed", U"through the feeder", U"and read on both",
                                             U"sides at once", U"while the next", U"one waits"},
                                            9, 300, false);
        p.regions.push_back({"left column", 0, p.Paste(left, 40, 300)});
        const DrawnPage right = drawer_.Draw({U"Images go to the", U"pipeline and then", U"to the application",
                                              U"page by page"},
                                             9, 300, false);
        p.regions.push_back({"right column", 0, p.Paste(right, 500, 300)});
        if (photo) p.Photo(1050, 300, 1649, 699);
        if (!table) return p;
        const int tx1 = 1000, ty1 = 850, cw = 200, ch = 120, line = 3;
        for (int k = 0; k <= 3; ++k) {
            p.Fill(tx1, ty1 + k * ch, tx1 + 3 * cw + line - 1, ty1 + k * ch + line - 1);
            p.Fill(tx1 + k * cw, ty1, tx1 + k * cw + line - 1, ty1 + 3 * ch + line - 1);
        }
        InkBox t;
        t.Add(tx1, ty1), t.Add(tx1 + 3 * cw + line - 1, ty1 + 3 * ch + line - 1);
        p.regions.push_back({"table", 3, t});
        const DrawnPage cell = drawer_.Draw({U"A12"}, 10, 300, false);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) p.Paste(cell, tx1 + c * cw + 30, ty1 + r * ch + 10);
        return p;
    }
};

TEST_F(LayoutAnalysis, FindsTheDrawnRegions) {
    const TestPage p = Page(true, false);
    const Found f = Analyse(p.Dib(300), 300, p.width, p.height);
    ASSERT_EQ(f.rc, 0u);
    // Text regions: covered to 90 % by text blocks that keep within them
    // (4 pixels of tolerance), horizontal, black on white.
    for (const Region& r : p.regions) {
        if (r.kind != 0) continue;
        SCOPED_TRACE(r.name);
        EXPECT_GE(Coverage(r.box, f.blocks, 0), 0.9);
        for (const DocBlock& b : f.blocks) {
            if (b.kind != 0 || !(b.box.x1 <= r.box.x2 && b.box.x2 >= r.box.x1 && b.box.y1 <= r.box.y2 &&
                                 b.box.y2 >= r.box.y1))
                continue;
            EXPECT_TRUE(Within(b.box, r.box, 4)) << b.box.x1 << "," << b.box.y1 << "-" << b.box.x2 << "," << b.box.y2;
            EXPECT_EQ(b.direction, 0);
            EXPECT_EQ(b.text_color.measured.red, 0);
            EXPECT_EQ(b.background_color.measured.red, 255);
        }
    }
    // The photograph: a figure covering 90 % of it.
    EXPECT_GE(Coverage(p.regions[3].box, f.blocks, 2), 0.9);
    // Sorted by top edge, then left edge.
    for (size_t i = 1; i < f.blocks.size(); ++i) {
        const OcrBox &a = f.blocks[i - 1].box, &b = f.blocks[i].box;
        EXPECT_TRUE(a.y1 < b.y1 || (a.y1 == b.y1 && a.x1 <= b.x1));
    }
}

// A ruled table is a candidate area whose frame the table extraction
// decides. Without the table library loaded (these tests do not start the
// engine) the extraction fails with 0x20010, and so does the analysis of
// such a page rather than report the table as something else.
TEST_F(LayoutAnalysis, ATableAreaNeedsTheTableExtraction) {
    const TestPage p = Page(false, true);
    const Found f = Analyse(p.Dib(300), 300, p.width, p.height);
    EXPECT_EQ(f.rc, 0x20010u);
    EXPECT_TRUE(f.blocks.empty());
}

void ExpectSameLayout(const Found& a, const Found& b) {
    ASSERT_EQ(a.rc, 0u);
    ASSERT_EQ(b.rc, 0u);
    ASSERT_EQ(a.blocks.size(), b.blocks.size());
    for (size_t i = 0; i < a.blocks.size(); ++i) {
        EXPECT_EQ(a.blocks[i].kind, b.blocks[i].kind);
        EXPECT_EQ(std::memcmp(&a.blocks[i].box, &b.blocks[i].box, sizeof(OcrBox)), 0);
    }
}

// With the thread library bound and "UseThread" set, Step1 runs in a
// worker unless another engine worker is running.
class LayoutThreads : public LayoutAnalysis {
protected:
    void SetUp() override {
        ASSERT_EQ(dyn_pthread_load(KORVANE_OCR_BIN_DIR), 1);
        LayoutAnalysis::SetUp();
    }
    void TearDown() override {
        LayoutAnalysis::TearDown();
        global_data_release_thread();
        global_data_release();
        dyn_pthread_unload();
    }
};

TEST_F(LayoutThreads, AWorkerGivesTheSameLayoutAndOnlyWhenNoneRuns) {
    const TestPage p = Page(true, false);
    const std::vector<uint8_t> dib = p.Dib(300);
    const Found plain = Analyse(dib, 300, p.width, p.height);
    engine_param_set("UseThread", "true");
    const Found threaded = Analyse(dib, 300, p.width, p.height);
    ExpectSameLayout(plain, threaded);
    EXPECT_EQ(worker_thread_count, 0u);  // the worker was counted and let go
    // Another flow's worker is running: Step1 runs here, before Step2, and
    // the count is left as it was.
    worker_thread_count = 1;
    const Found busy = Analyse(dib, 300, p.width, p.height);
    EXPECT_EQ(worker_thread_count, 1u);
    worker_thread_count = 0;
    ExpectSameLayout(plain, busy);
    // A failing Step1 in the worker (the table page) is the analysis' code,
    // and the worker is let go all the same.
    const TestPage t = Page(false, true);
    EXPECT_EQ(Analyse(t.Dib(300), 300, t.width, t.height).rc, 0x20010u);
    EXPECT_EQ(worker_thread_count, 0u);
}

TEST_F(LayoutAnalysis, ReversePrintIsTextWhiteOnBlack) {
    TestPage p(1400, 700);
    const DrawnPage words = drawer_.Draw({U"WHITE ON BLACK"}, 14, 300, false);
    // A black panel with the words cut out of it in white.
    const int px1 = 100, py1 = 150, px2 = 100 + words.width + 60, py2 = 150 + words.height + 60;
    p.Fill(px1, py1, px2, py2);
    InkBox ink;
    for (int y = 0; y < words.height; ++y)
        for (int x = 0; x < words.width; ++x)
            if ((words.bits[static_cast<size_t>(y) * words.row_bytes + x / 8] >> (7 - x % 8)) & 1) {
                const int X = px1 + 30 + x, Y = py1 + 30 + y;
                p.bits[static_cast<size_t>(Y) * p.row + X / 8] &= static_cast<uint8_t>(~(0x80 >> (X % 8)));
                ink.Add(X, Y);
            }
    const Found f = Analyse(p.Dib(300), 300, p.width, p.height);
    ASSERT_EQ(f.rc, 0u);
    bool found = false;
    for (const DocBlock& b : f.blocks) {
        if (b.kind != 0 || !Within(b.box, {px1, py1, px2, py2}, 2)) continue;
        InkBox t = ink;
        if (Coverage(t, {b}, 0) < 0.9) continue;
        found = true;
        EXPECT_EQ(b.text_color.measured.red, 255);
        EXPECT_EQ(b.background_color.measured.red, 0);
    }
    EXPECT_TRUE(found);
}

TEST_F(LayoutAnalysis, ModesResolutionsAndEmptyPages) {
    TestPage white(800, 600);
    const std::vector<uint8_t> dib = white.Dib(300);
    EXPECT_EQ(Analyse(dib, 300, 800, 600, 5).rc, 0x6000Eu);
    EXPECT_EQ(Analyse(dib, 1400, 800, 600).rc, 0x40008u);
    const Found empty = Analyse(dib, 300, 800, 600);
    EXPECT_EQ(empty.rc, 0u);
    EXPECT_TRUE(empty.blocks.empty());
    // A 600-dpi page is halved first; the boxes come back in its pixels.
    TestPage fine(1600, 800);
    const DrawnPage line = drawer_.Draw({U"Halved first"}, 12, 600, false);
    const InkBox ink = fine.Paste(line, 100, 100);
    const Found f = Analyse(fine.Dib(600), 600, fine.width, fine.height);
    ASSERT_EQ(f.rc, 0u);
    EXPECT_GE(Coverage(ink, f.blocks, 0), 0.9);
}

TEST_F(LayoutAnalysis, BlocksAreClampedToTheRegionOfInterest) {
    const TestPage p = Page(true, false);
    const std::vector<uint8_t> dib = p.Dib(300);
    ColorPageRecord page{};
    page.dib = dib.data();
    page.resolution = 300;
    page.region_start = 100 | 50u << 16;
    page.region_end = 1500u | 1000u << 16;
    LayoutOptions options{4, {}};
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(ocr_layout_analysis(&page, &options, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    EXPECT_GT(doc->block_count, 0u);
    for (uint32_t i = 0; i < doc->block_count; ++i) {
        const OcrBox& b = doc->blocks[i]->box;
        EXPECT_GE(b.x1, 100);
        EXPECT_GE(b.y1, 50);
        EXPECT_LE(b.x2, 1500);
        EXPECT_LE(b.y2, 1000);
    }
    free_document_structure(doc, nullptr);
}

TEST(LayoutBlocks, KindsColoursAndTheRingAtTheEdges) {
    struct KindCase {
        uint16_t segment;
        uint32_t block;
    };
    for (const KindCase c : {KindCase{0x04, 0}, {0x10, 1}, {0x20, 2}, {0x33, 3}, {0x40, 4}, {0x60, 4}, {0x50, 5},
                             {0x70, 0}, {0x90, 0}})
        EXPECT_EQ(layout_block_kind(c.segment), c.block) << c.segment;
    // A block (10, 10)-(29, 19): its ring (9..30 x 9..20) has 2 x (11 + 21)
    // = 64 pixels. 26 black (40.6 %) reverse it; 25 (39 %) and exactly 40 %
    // do not (checked on a 10-pixel ring: 4 of 10 is not above 0.4).
    struct RingCase {
        int black;
        bool reversed;
    };
    for (const RingCase c : {RingCase{26, true}, {25, false}}) {
        std::vector<uint8_t> img(8 * 40, 0);  // 64 x 40
        int n = 0;
        for (int x = 9; x <= 30 && n < c.black; ++x, ++n) img[9 * 8 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        for (int x = 9; x <= 30 && n < c.black; ++x, ++n) img[20 * 8 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        DocBlock b{};
        b.box = {10, 10, 29, 19};
        DocBlock* blocks[] = {&b};
        layout_block_colours(1, blocks, img.data(), 64, 40, 8);
        EXPECT_EQ(b.text_color.measured.red, c.reversed ? 255 : 0) << c.black;
        EXPECT_EQ(b.background_color.measured.red, c.reversed ? 0 : 255) << c.black;
    }
    {
        // A 3 x 2 block at the top-left corner: its ring is columns 0..3 and
        // rows 0..2 (the edge row and column themselves): 2 x (2 + 3) = 10.
        std::vector<uint8_t> img(8 * 40, 0);
        img[0] = 0xF0;  // row 0, columns 0..3: 4 of 10, exactly 40 %
        DocBlock b{};
        b.box = {0, 0, 2, 1};
        DocBlock* blocks[] = {&b};
        layout_block_colours(1, blocks, img.data(), 64, 40, 8);
        EXPECT_EQ(b.text_color.measured.red, 0);
        img[1 * 8] = 0x80;  // one more, on the left column: 50 %
        layout_block_colours(1, blocks, img.data(), 64, 40, 8);
        EXPECT_EQ(b.text_color.measured.red, 255);
    }
}

}  // namespace
