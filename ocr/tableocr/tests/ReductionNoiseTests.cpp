// Page reduction to the labelling scale and the speck removal of the
// working page and of cell interiors, with the debug image files.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/gen1/DebugFiles.h"
#include "ocr/tableocr/gen1/NoiseRemoval.h"
#include "ocr/tableocr/gen1/PageReduce.h"
#include "ocr/tableocr/tests/TablePages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using tabletest::Bitmap;

// Draws the same page for the same seed, so a failure can be repeated. The percent value is
// compared with a number from 0 to 999 and thus counts thousandths: 30 blackens about 3 pixels in
// 100, and 300 about 30.
Bitmap RandomPage(int w, int h, int percent, unsigned seed) {
    Bitmap b(w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        // Rows 3, 10, 17 and so on stay white and draw no random numbers.
        if (y % 7 == 3) continue;  // some white rows
        for (int x = 0; x < w; ++x)
            if (static_cast<int>(rng() % 1000) < percent) b.Set(x, y);
    }
    return b;
}

// The descriptor borrows the bitmap's pixels, so the bitmap must outlive it. Sizes are narrowed to
// 16 bits, which limits a page to 32767 pixels a side.
TablePageDesc Desc(const Bitmap& b, int dpi) {
    TablePageDesc d{};
    d.width = static_cast<int16_t>(b.w);
    d.height = static_cast<int16_t>(b.h);
    d.rowBytes = static_cast<int16_t>(b.stride);
    d.resolution = static_cast<int16_t>(dpi);
    d.pixels = b.px.data();
    return d;
}

// The reduced pixels as a Bitmap of the output's row length.
bool SameAsNaive(const Bitmap& page, const uint8_t* out, int width, int height, int f) {
    // The expected page comes from the test helper's own reduction, so the routine under test is
    // not compared with itself.
    const Bitmap want = tabletest::Reduce(page, f);
    if (height != want.h) return false;
    const int bytes = width / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            const bool got = (out[static_cast<size_t>(bytes) * y + x / 8] >> (7 - x % 8)) & 1;
            if (got != want.Get(x, y)) return false;
        }
    return true;
}

TEST(PageReduction, FollowsTheResolutionLadder) {
    struct Case {
        int dpi, factor, resolution;
    };
    // The values sit on both sides of the steps: 100 still keeps the full scale and 101 is halved,
    // its resolution rounding down to 50; 601 is the first here to go to factor 8.
    const Case cases[] = {{75, 1, 75}, {100, 1, 100}, {101, 2, 50}, {300, 2, 150}, {400, 2, 200},
                          {600, 2, 200}, {601, 8, 75}, {1200, 8, 150}};
    // An odd number of bytes per row makes halving end in the middle of a byte: 500 pixels need
    // 62.5 bytes, so 63 are used.
    const Bitmap page = RandomPage(1000, 37, 30, 7);  // 125 bytes per row
    for (const Case& c : cases) {
        const TablePageDesc d = Desc(page, c.dpi);
        int w = 0, h = 0, res = 0, f = 0;
        uint8_t* out = nullptr;
        ASSERT_EQ(S_StretchImg(&d, &w, &h, &out, &res, &f), 0);
        EXPECT_EQ(f, c.factor) << c.dpi;
        EXPECT_EQ(res, c.resolution) << c.dpi;
        EXPECT_EQ(w % 8, 0);
        if (f == 2) {
            EXPECT_EQ(w / 8, 63);  // the last byte holds four pixels
            // The four padding bits at the right end must be white, or later steps would see black
            // pixels beyond the page.
            for (int y = 0; y < h; ++y) EXPECT_EQ(out[63 * y + 62] & 0x0F, 0);
        }
        if (f == 1) {
            // Factor 1 still hands out a separate buffer holding the same bytes, which is freed
            // below like the others.
            EXPECT_EQ(0, std::memcmp(out, page.px.data(), page.px.size()));
        }
        EXPECT_TRUE(SameAsNaive(page, out, w, h, f)) << c.dpi;
        tracked_free(out, "test", __LINE__);
    }
}

TEST(PageReduction, ReducesByTheWantedFactor) {
    const Bitmap page = RandomPage(333, 50, 20, 11);
    for (const int wanted : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12}) {
        const TablePageDesc d = Desc(page, 600);
        // f goes in as the wanted factor and comes back as the one used.
        int w = 0, h = 0, res = 0, f = wanted;
        uint8_t* out = nullptr;
        ASSERT_EQ(S_MakeReduceImage(&d, &w, &h, &out, &res, &f), 0);
        // Requests are clamped to 1 through 8, so 0 becomes 1 and 12 becomes 8.
        const int used = wanted < 2 ? 1 : wanted > 8 ? 8 : wanted;
        EXPECT_EQ(f, used);
        EXPECT_EQ(res, 600 / used);
        if (used > 1) {
            // The width starts from the padded row and is rounded up twice, to whole reduced
            // pixels and then to whole bytes. For 333 pixels the row has 42 bytes, or 336 pixels;
            // factor 5 gives 68, which becomes 72.
            EXPECT_EQ(w, ((page.stride * 8 + used - 1) / used + 7) / 8 * 8);
        }
        EXPECT_TRUE(SameAsNaive(page, out, w, h, used)) << wanted;
        tracked_free(out, "test", __LINE__);
    }
    const Bitmap white(100, 20);
    const TablePageDesc d = Desc(white, 300);
    int w = 0, h = 0, res = 0, f = 3;
    uint8_t* out = nullptr;
    ASSERT_EQ(S_MakeReduceImage(&d, &w, &h, &out, &res, &f), 0);
    // 20 rows by 3 round up to 7, so the last reduced row covers just two source rows.
    EXPECT_EQ(h, 7);
    for (int i = 0; i < w / 8 * h; ++i) EXPECT_EQ(out[i], 0);
    tracked_free(out, "test", __LINE__);
}

// Scratch space that DelNoise expects from its caller.
struct NoiseBuffers {
    std::vector<int32_t> work = std::vector<int32_t>(kLabelWorkWords);
    std::vector<int32_t> rows = std::vector<int32_t>(1024);
};

TEST(DelNoise, RemovesSpecksAndTheDotsOfKnownDottedLinesOnly) {
    const int dpi = 300, W = 1200, H = 900;
    tabletest::SetPageGlobals(W, H, dpi);  // f = 2
    Bitmap page(W, H);
    page.Fill(100, 100, 102, 102);  // 3 x 3: a speck
    page.Fill(200, 100, 203, 102);  // 4 x 3: kept
    for (int x = 600; x <= 890; x += 10) page.Fill(x, 400, x + 3, 402);  // the dots of a dotted line
    page.Fill(100, 600, 103, 602);                                     // a dot off the line
    page.Fill(600, 700, 629, 703);                                     // 30 wide: never a dot at f = 2
    page.Fill(300, 300, 700, 305);                                     // a ruled line
    YokoLine dotted{};
    // Line records are in reduced pixels, so at f = 2 this one spans columns 598 to about 902 and
    // rows 400 to about 403 of the page, around the dots drawn above.
    dotted.leftReach = 299, dotted.rightReach = 451, dotted.top = 200, dotted.bottom = 201;
    YokoLine wide{};
    // This record covers the 30-wide bar, about columns 580 to 660 and rows 680 to 720. The bar
    // therefore survives because of its size and not because it lies off a known line.
    wide.leftReach = 290, wide.rightReach = 330, wide.top = 340, wide.bottom = 360;
    const YokoLine lines[] = {dotted, wide};
    Bitmap expected = page;
    // The copy only supplies the page size; it is blanked, and then just the shapes that must
    // survive are drawn.
    expected.px.assign(expected.px.size(), 0);
    expected.Fill(200, 100, 203, 102);
    expected.Fill(100, 600, 103, 602);
    expected.Fill(600, 700, 629, 703);
    expected.Fill(300, 300, 700, 305);
    NoiseBuffers buf;
    uint8_t* clean = nullptr;
    // The counts come as vertical, then horizontal, and the line arrays follow in the same order;
    // a direction with count 0 gets a null array.
    ASSERT_EQ(DelNoise(page.px.data(), 0, 2, nullptr, lines, &clean, dpi / 2, buf.work.data(), buf.rows.data()), 0);
    EXPECT_EQ(page.px, expected.px);
    EXPECT_EQ(g_tablePage.labelWidth, 600);
    EXPECT_EQ(g_tablePage.labelHeight, 450);
    // The reduced output must match the cleaned page, so the erasing has to take effect before the
    // reduction.
    EXPECT_TRUE(SameAsNaive(expected, clean, 600, 450, 2));
    tracked_free(clean, "test", __LINE__);
}

TEST(DelNoise, ReadsVerticalDottedLinesAtFullScale) {
    tabletest::SetPageGlobals(400, 400, 300);
    Bitmap page(400, 400);
    for (int y = 100; y < 300; y += 12) page.Fill(200, y, 202, y + 4);  // 3 x 5 dots
    TateLine dotted{};
    // Doubled, the record covers columns 200 to about 203 and rows 98 to about 301, which takes in
    // all the dots, the last one starting at row 292.
    dotted.left = 100, dotted.right = 101, dotted.topReach = 49, dotted.bottomReach = 150;
    NoiseBuffers buf;
    uint8_t* clean = nullptr;
    ASSERT_EQ(DelNoise(page.px.data(), 1, 0, &dotted, nullptr, &clean, 150, buf.work.data(), buf.rows.data()), 0);
    EXPECT_EQ(page.Black(), 0);
    tracked_free(clean, "test", __LINE__);
}

TEST(CellContentFilter, ErasesSmallAndThinComponentsOfTheWindow) {
    Bitmap page(120, 60);
    page.Fill(20, 10, 23, 13);   // 4 x 4: 16 pixels, 12 on the boundary, kept
    page.Fill(40, 10, 59, 10);   // a one-pixel line of 20: ratio 1.0, erased
    page.Fill(70, 10, 71, 11);   // 4 pixels: erased
    page.Fill(80, 10, 82, 15);   // 3 x 6: kept
    page.Fill(5, 30, 30, 32);    // partly left of the window (from column 13)
    // The window begins inside a byte, so a filter working on whole bytes would also change pixels
    // left of column 13. The kept shapes have lower boundary ratios than the erased line: 12 / 16
    // = 0.75 for the block and 14 / 18 = 0.78 for the 3 x 6 bar.
    ASSERT_EQ(niblack4_filter_components(page.px.data(), 120, 60, 13, 5, 100, 40, 11, 8), 0);
    EXPECT_TRUE(page.Get(21, 11));
    EXPECT_FALSE(page.Get(45, 10));
    EXPECT_FALSE(page.Get(70, 10));
    EXPECT_TRUE(page.Get(81, 12));
    EXPECT_TRUE(page.Get(5, 31));   // outside the window: untouched
    EXPECT_TRUE(page.Get(20, 31));  // 18 x 3 inside the window: kept
    const Bitmap white(64, 16);
    Bitmap copy = white;
    // A window without black pixels answers 8 instead of 0, so a caller can't treat every nonzero
    // result as a failure.
    EXPECT_EQ(niblack4_filter_components(copy.px.data(), 64, 16, 8, 2, 50, 12, 11, 8), 8);
}

TEST(SpeckCleaners, ShortenThinBarsPassByPass) {
    struct Case {
        int length, remaining;
    };
    // A one-pixel-high bar loses six pixels of its length in all: 20 leaves 14, while 3 and 1
    // leave nothing.
    for (const Case c : {Case{20, 14}, Case{3, 0}, Case{1, 0}}) {
        Bitmap page(64, 16);
        page.Fill(10, 8, 10 + c.length - 1, 8);
        tbl_clean_specks1(page.px.data(), 64, 16, 2, 60, 2, 13);
        EXPECT_EQ(page.Black(), c.remaining) << c.length;
    }
    // A two-pixel pair, horizontal or vertical, goes; a 3 x 3 block stays.
    Bitmap page(64, 16);
    page.Fill(10, 5, 11, 5);
    page.Fill(20, 5, 20, 6);
    page.Fill(30, 5, 32, 7);
    tbl_clean_specks2(page.px.data(), 64, 16, 2, 60, 2, 13);
    EXPECT_FALSE(page.Get(10, 5) || page.Get(11, 5));
    EXPECT_FALSE(page.Get(20, 5) || page.Get(20, 6));
    // The nine pixels are the whole 3 x 3 block, so nothing was trimmed from it and nothing was
    // added elsewhere.
    EXPECT_EQ(page.Black(), 9);
}

TEST(Rebinarisation, KeepsStrokesAndDropsLoneSpecksOfTheWindow) {
    Bitmap page(80, 40);
    page.Fill(10, 10, 30, 14);  // a stroke
    page.Set(60, 30);           // a lone speck
    // The window is passed as both columns and then both rows, unlike niblack4_filter_components,
    // which takes two corners.
    ASSERT_EQ(niblack4_rebinarize_window(page.px.data(), 80, 2, 75, 2, 37), 0);
    EXPECT_TRUE(page.Get(20, 12));
    EXPECT_FALSE(page.Get(60, 30));
    EXPECT_FALSE(page.Get(50, 5));
    uint32_t hist[256] = {};
    // With only two filled levels, every threshold from 20 to 199 splits them equally well, so the
    // test accepts the range and not one value.
    hist[20] = 100, hist[200] = 300;
    const int t = grey_otsu_threshold(hist, 400);
    EXPECT_GE(t, 20);
    EXPECT_LT(t, 200);
}

TEST(DebugFiles, WriteAndReadBinaryImagesAndRefuseBadHeaders) {
    const std::string dir = plat::test::MakeTempDir("tbl");
    Bitmap page = RandomPage(45, 13, 300, 5);
    const std::string pbm = dir + "/page.pbm";
    ASSERT_EQ(tbl_write_pbm(pbm.c_str(), page.px.data(), 45, 13), 0);
    uint8_t* bits = nullptr;
    int w = 0, h = 0;
    // Reading a PBM returns the byte count, here 13 rows of 6 bytes for 45 pixels, whereas the PGM
    // reader returns 0 on success.
    ASSERT_EQ(tbl_read_pbm(pbm.c_str(), &bits, &w, &h), 6 * 13);
    EXPECT_EQ(w, 45);
    EXPECT_EQ(0, std::memcmp(bits, page.px.data(), page.px.size()));
    tracked_free(bits, "test", __LINE__);
    std::vector<uint8_t> grey(30 * 7);
    // The values wrap past 255, as at i = 86, where 258 becomes 2, so high and low bytes both make
    // the round trip.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 3);
    const std::string pgm = dir + "/page.pgm";
    ASSERT_EQ(tbl_write_pgm(pgm.c_str(), grey.data(), 30, 7), 0);
    // Written by hand to put a comment line in the header; the 210 bytes are the 30 x 7 pixels.
    ASSERT_TRUE(plat::test::WriteFile(dir + "/c.pgm", "P5\n# a comment\n30 7\n255\n" + std::string(210, 'x')));
    ASSERT_EQ(tbl_read_pgm((dir + "/c.pgm").c_str(), &bits, &w, &h), 0);
    EXPECT_EQ(h, 7);
    tracked_free(bits, "test", __LINE__);
    ASSERT_EQ(tbl_read_pgm(pgm.c_str(), &bits, &w, &h), 0);
    EXPECT_EQ(0, std::memcmp(bits, grey.data(), grey.size()));
    tracked_free(bits, "test", __LINE__);
    struct Bad {
        const char* name;
        std::string bytes;
        const char* message;
        bool pgm;
    };
    // Each entry breaks one header rule. Levels other than 255 are refused, as is a zero width,
    // and d.pgm fails on its size because of a second comment line, though the single one in c.pgm
    // above is accepted.
    const Bad bad[] = {{"a.pbm", "P5\n3 3\n", "pbm_file format error.(of header P4)\n", false},
                       {"b.pbm", "P4\n# x\n0 3\n", "pbm_file format error.(of width or height)\n", false},
                       {"c.pgm", "P5\n3 3\n100\n", "pgm_file format error.(levels is not 0-255)\n", true},
                       {"d.pgm", "P5\n#\n#\n3 3\n255\n", "pgm_file format error.(of width or height)\n", true},
                       {"e.pgm", "P4\n", "pgm_file format error.(of header P5)\n", true}};
    for (const Bad& b : bad) {
        const std::string path = dir + "/" + b.name;
        ASSERT_TRUE(plat::test::WriteFile(path, b.bytes));
        // The readers report errors on standard output, so the capture has to surround the call
        // for the text to be compared.
        testing::internal::CaptureStdout();
        const int rc = b.pgm ? tbl_read_pgm(path.c_str(), &bits, &w, &h) : tbl_read_pbm(path.c_str(), &bits, &w, &h);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), b.message);
        EXPECT_EQ(rc, -1) << b.name;
    }
    // One capture spans both calls, so the two messages are expected in call order. The writer is
    // also expected to fail on a missing directory and not create it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(tbl_read_pbm((dir + "/missing.pbm").c_str(), &bits, &w, &h), -1);
    EXPECT_EQ(tbl_write_pgm((dir + "/no/such/dir.pgm").c_str(), grey.data(), 30, 7), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "pbm_file read open error.\npgm_file write open error.\n");
}

TEST(DebugFiles, DumpLinesAndRunsAsCsv) {
    YokoLine yoko[2] = {};
    yoko[0].xs = 1, yoko[0].top = 2, yoko[0].xe = 30, yoko[0].bottom = 4, yoko[0].state = 1;
    // Marked deleted, this line must appear in neither dump.
    yoko[1].deleted = -1;
    TateRun runs[2] = {};
    runs[0] = TateRun{5, 7, 10, 40, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // The fifth field is 1 here and 0 in the run above; this run is expected to be left out.
    runs[1] = TateRun{8, 9, 1, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    tbl_dump_yoko_lines(f, yoko, 2);
    tbl_dump_yoko_lines_scaled(f, yoko, 2, 2);
    tbl_dump_tate_runs(f, runs, 2);
    std::rewind(f);
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof(text) - 1, f);
    std::fclose(f);
    // The scaled dump doubles the start but takes the end as one past the last pixel: 1,2 becomes
    // 2,4, and 30,4 becomes 31 x 2 = 62 and 5 x 2 = 10. Runs store both columns before both rows,
    // yet are written corner by corner, so 5, 7, 10, 40 comes out as 5,10,7,40.
    EXPECT_EQ(std::string(text, n), "1,2,30,4\n2,4,62,10\n5,10,7,40\n");
}

}  // namespace
