// The OCR threshold method through the loaded library: its row schedule and
// output, darkness and the local threshold, the pen filter, speck removal
// and smoothing, on pages drawn with their truth known. Black-and-white
// pages binarise exactly (a black pixel is ink, a white one paper), so the
// 1-bit stages can be checked pixel by pixel.
#include "companions/mondrel/OcrTables.h"
#include "companions/mondrel/tests/JobPages.h"

namespace {

using mondreltest::Grey;
using mondreltest::Result;

class MondrelOcr : public mondreltest::MondrelPages {};

constexpr uint32_t kOcr = 0x10000000u;
constexpr uint32_t kPen = 0x1000u;

TEST_F(MondrelOcr, PagesComeOutSixteenRowsLateAndBlankRowsCompleteThem) {
    Load();
    Grey white(100, 70, 255), black(100, 70, 0);
    Result r;
    MondrelParam m = Settings(white, kOcr);
    const intptr_t thread = entry_(&m);
    ASSERT_NE(thread, -1);
    EXPECT_EQ(m.bwx, (70u << 16) | 16u);
    Feed(m, white, r, 1);
    EXPECT_EQ(r.fed, 70 + 17);
    EXPECT_EQ(r.blackIn(0, 0, 128, 70), 0);  // past the width is paper too
    Command(m, 5);
    EXPECT_EQ(m.ctl, kMondrelEnd);  // a complete page stays complete

    m.thr = kOcr;
    Command(m, kMondrelRestart);
    ASSERT_EQ(m.ctl, 0u);
    std::vector<uint8_t> out(16 * 70);
    m.spt = black.v.data();
    m.dpt = out.data();
    Command(m, 16);
    EXPECT_EQ(m.ctl, 0u);  // the first output row comes with fed row 16
    m.spt = black.v.data() + 16 * 100;
    Command(m, 0xFFFF);
    EXPECT_EQ(m.ctl, kMondrelEnd | 70u);
    r.bits = out, r.rows = 70, r.rowBytes = 16;
    EXPECT_EQ(r.blackIn(0, 0, 100, 70), 100 * 70);
    EXPECT_EQ(r.blackIn(100, 0, 128, 70), 0);
    End(m, thread);
}

TEST_F(MondrelOcr, TheLocalThresholdRisesBesideHeavyPrint) {
    Load();
    // Grey 125 is darkness 6 under curve 0; 177 and lighter is paper.
    Grey g(128, 64, 255);
    g.at(20, 30) = 125;           // alone on paper: threshold 5, ink
    g.Fill(80, 20, 100, 44, 0);   // solid black
    g.at(101, 30) = 125;          // two columns from it: paper
    g.at(40, 30) = 177;
    g.at(42, 30) = 167;           // darkness 2
    Result r;
    ASSERT_TRUE(Job(Settings(g, kOcr), g, r, 64));
    EXPECT_FALSE(r.white(20, 30));
    EXPECT_TRUE(r.white(101, 30));
    EXPECT_EQ(r.blackIn(80, 20, 100, 44), 20 * 24);
    EXPECT_EQ(r.blackIn(0, 0, 128, 64), 20 * 24 + 1);
    // Table 7 (threshold 1 on paper) inks the darkness-2 pixel; curve 2
    // makes grey 125 darkness 2, below threshold 5.
    Result t7;
    ASSERT_TRUE(Job(Settings(g, kOcr | 7u), g, t7, 64));
    EXPECT_FALSE(t7.white(42, 30));
    EXPECT_TRUE(t7.white(40, 30));
    Result c2;
    ASSERT_TRUE(Job(Settings(g, kOcr | (2u << 8)), g, c2, 64));
    EXPECT_TRUE(c2.white(20, 30));
}

TEST_F(MondrelOcr, ThePenFilterStrengthensFaintStrokes) {
    Load();
    Grey g(128, 64, 255);
    g.Fill(10, 30, 110, 31, 137);  // a faint line, darkness 5
    Result off, pen;
    ASSERT_TRUE(Job(Settings(g, kOcr), g, off, 64));
    ASSERT_TRUE(Job(Settings(g, kOcr | kPen), g, pen, 64));
    EXPECT_EQ(off.blackIn(0, 0, 128, 64), 0);
    EXPECT_EQ(pen.blackIn(11, 30, 109, 31), 98);
    EXPECT_EQ(pen.blackIn(0, 0, 128, 30) + pen.blackIn(0, 31, 128, 64), 0);
}

struct Feature {
    const char* what;
    int x, y, w, h;
    bool keptBy[4];  // sizes 2x2, 3x3, 4x4, 5x5
};

TEST_F(MondrelOcr, SpeckRemovalErasesWhatFitsInsideAPaperFrame) {
    Load();
    const Feature features[] = {
        {"single pixel", 10, 10, 1, 1, {false, false, false, false}},
        {"3x3 blob", 30, 10, 3, 3, {true, false, false, false}},
        {"2x6 bar", 50, 10, 2, 6, {true, true, true, true}},
        {"4x1 dash", 70, 10, 4, 1, {true, true, false, false}},
        {"pixel in column 0", 0, 40, 1, 1, {true, true, true, true}},
        {"long line", 10, 60, 100, 1, {true, true, true, true}},
    };
    Grey g(128, 90, 255);
    for (const Feature& f : features) g.Fill(f.x, f.y, f.x + f.w, f.y + f.h, 0);
    // Two pixels touching at a corner.
    g.at(90, 10) = 0, g.at(91, 11) = 0;
    // A stroke with a speck one paper pixel away and one touching it.
    g.Fill(20, 40, 21, 56, 0);
    g.at(22, 44) = 0;
    g.at(21, 50) = 0;
    for (int size = 0; size < 4; ++size) {
        Result r;
        ASSERT_TRUE(Job(Settings(g, kOcr, 0, 2u << size), g, r, 64));
        for (const Feature& f : features)
            EXPECT_EQ(r.blackIn(f.x, f.y, f.x + f.w, f.y + f.h), f.keptBy[size] ? f.w * f.h : 0)
                << f.what << " size " << size + 2;
        EXPECT_EQ(r.blackIn(90, 10, 92, 12), 0) << "corner pair, size " << size + 2;
        EXPECT_TRUE(r.white(22, 44)) << size + 2;
        EXPECT_FALSE(r.white(21, 50)) << size + 2;
        EXPECT_EQ(r.blackIn(20, 40, 21, 56), 16) << size + 2;
    }
    // 2x2 and 5x5 together erase what each erases alone.
    Result both;
    ASSERT_TRUE(Job(Settings(g, kOcr, 0, 0x12u), g, both, 64));
    EXPECT_EQ(both.blackIn(30, 10, 33, 13), 0);
    EXPECT_EQ(both.blackIn(70, 10, 74, 11), 0);
    EXPECT_EQ(both.blackIn(50, 10, 52, 16), 12);
}

TEST(MondrelOcrTables, TheSmoothingTablesChangeTheirPatterns) {
    struct Count {
        int fill = 0, clear = 0;
    };
    auto count = [](const uint8_t* table) {
        Count c;
        for (int i = 0; i < 1024; ++i)
            for (int b = 0; b < 8; ++b) {
                const int own = (b >> 2) & 1, now = (table[i] >> b) & 1;
                c.fill += !own && now;
                c.clear += own && !now;
            }
        return c;
    };
    const Count ocr = count(mondrel::kSmoothingOcr), image = count(mondrel::kSmoothingImage);
    EXPECT_EQ(ocr.fill, 1063);
    EXPECT_EQ(ocr.clear, 122);
    EXPECT_EQ(image.fill, 4);
    EXPECT_EQ(image.clear, 1);
}

TEST_F(MondrelOcr, SmoothingReshapesStrokeEdgesThroughItsTable) {
    Load();
    Grey g(128, 64, 255);
    g.at(10, 10) = 0;                 // isolated pixel
    g.Fill(30, 8, 50, 28, 0);
    g.at(40, 18) = 255;               // one-pixel hole
    g.Fill(60, 10, 61, 40, 0);        // vertical line
    g.Fill(70, 30, 110, 31, 0);       // horizontal line
    g.at(90, 40) = 0, g.at(91, 40) = 0;  // two-pixel speck
    for (uint32_t table : {0u, 1u, 2u}) {
        Result r;
        ASSERT_TRUE(Job(Settings(g, kOcr, 0, table << 16), g, r, 64));
        EXPECT_EQ(r.white(10, 10), table != 0) << table;
        EXPECT_EQ(r.white(40, 18), table != 1) << table;
        EXPECT_EQ(r.blackIn(60, 12, 61, 38), 26) << table;
        EXPECT_EQ(r.blackIn(72, 30, 108, 31), 36) << table;
        EXPECT_EQ(r.blackIn(90, 40, 92, 41), table == 1 ? 0 : 2) << table;
    }
}

TEST_F(MondrelOcr, ReductionSelectsColumnsAndTheClipCountsSourceRows) {
    Load();
    Grey g(128, 100, 255);
    g.Fill(3, 0, 4, 100, 0);  // column 3: output column 1
    g.Fill(4, 0, 5, 100, 0);  // column 4 is not selected
    g.Fill(9, 0, 10, 100, 0); // column 9: output column 4
    MondrelParam m = Settings(g, kOcr);
    m.zmx |= 64u << 16;
    Result r;
    ASSERT_TRUE(Job(m, g, r, 64));
    ASSERT_EQ(r.rowBytes, 8);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(r.blackIn(x, 0, x + 1, 100), x == 1 || x == 4 ? 100 : 0) << x;

    // Clip top 10, height 64: the first row comes with fed row 26 and the
    // page completes at fed row 90.
    MondrelParam clip = Settings(g, kOcr);
    clip.cpy = (10u << 16) | 64u;
    clip.cpx = (1u << 16) | 64u;
    const intptr_t thread = entry_(&clip);
    ASSERT_NE(thread, -1);
    std::vector<uint8_t> out(8 * 64);
    clip.spt = g.v.data();
    clip.dpt = out.data();
    Command(clip, 26);
    EXPECT_EQ(clip.ctl, 0u);
    clip.spt = g.v.data() + 26 * 128;
    Command(clip, 1);
    EXPECT_EQ(clip.ctl, 1u);
    EXPECT_EQ(out[0], 0xCF);  // source columns 3 and 4 are output columns 2 and 3
    clip.spt = g.v.data() + 27 * 128;
    clip.dpt = out.data() + 8;
    Command(clip, 63);
    EXPECT_EQ(clip.ctl, 63u);
    Command(clip, 1);
    EXPECT_EQ(clip.ctl, kMondrelEnd);
    End(clip, thread);
}

TEST_F(MondrelOcr, RefusesTablesCurvesAndSmoothingItHasNot) {
    Load();
    Grey g(64, 64, 255);
    const uint32_t refused[][2] = {{kOcr | 8u, 0}, {kOcr | (4u << 8), 0}, {kOcr, 3u << 16}};
    const size_t handles = plat::OpenHandleCount();
    for (const auto& c : refused) {
        MondrelParam m = Settings(g, c[0], 0, c[1]);
        EXPECT_EQ(entry_(&m), -1) << std::hex << c[0] << " " << c[1];
        EXPECT_EQ(plat::OpenHandleCount(), handles);
    }
    MondrelParam m = Settings(g, kOcr | 7u | (3u << 8), 0, 0x1Eu | (2u << 16));
    const intptr_t thread = entry_(&m);
    ASSERT_NE(thread, -1);
    m.thr = 0;  // a restart with another method ends this worker
    Command(m, kMondrelRestart);
    EXPECT_TRUE(m.ctl & kMondrelRefused);
    auto h = reinterpret_cast<plat::HANDLE>(thread);
    EXPECT_EQ(plat::WaitForSingleObject(h, 10000), plat::WAIT_OBJECT_0);
    plat::CloseHandle(h);
    plat::CloseHandle(m.evt);
    plat::CloseHandle(m.pgm);
}

}  // namespace
