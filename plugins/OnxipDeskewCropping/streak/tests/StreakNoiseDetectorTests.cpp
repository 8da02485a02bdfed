// The streak-noise detector on drawn colour pages: a backing of known
// colour with streak columns of known place and width running down the
// whole page, and a document below the backing band whose own vertical
// lines must survive.
#include "plugins/OnxipDeskewCropping/streak/StreakNoiseDetector.h"

#include "pipeline/include/OnxipRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;

constexpr Rgb kBlack{12, 12, 12};
constexpr Rgb kWhite{250, 250, 250};
constexpr uint8_t kBlackCode = 1, kWhiteCode = 2;

// A 24-bit scan held in a vector, rows at bytesPerLine (three bytes a
// pixel, padded to four bytes like the pipeline's images).
struct Scan {
    Scan(uint32_t width, uint32_t height, Rgb backing, uint8_t bits = 24) {
        info.size = kOnxipImageInfoSize;
        info.bitsPerPixel = bits;
        info.width = width;
        info.height = height;
        info.bytesPerLine = (width * bits / 8 + 3) & ~3u;
        info.dpi = 200;
        pixels.assign(static_cast<size_t>(info.bytesPerLine) * height, backing[0]);
        info.data = pixels.data();
        if (bits == 24) Fill(0, width, 0, height, backing);
    }
    uint8_t* At(uint32_t x, uint32_t y) { return pixels.data() + static_cast<size_t>(y) * info.bytesPerLine + 3 * x; }
    void Fill(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, Rgb c) {
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                for (int k = 0; k < 3; ++k) At(x, y)[k] = c[k];
    }
    int32_t Remove(uint8_t background, int32_t* count) {
        OnxipPageInfo record{};
        record.size = kOnxipPageInfoSize;
        record.bytes61[1] = background;  // byte 62
        return RemoveStreakNoiseImage(&info, &record, count);
    }
    OnxipImageInfo info{};
    std::vector<uint8_t> pixels;
};

// A page: the backing band above row 40, a paper document below it with a
// line of ink across and a vertical ink line of its own at column 150.
Scan DrawPage(Rgb backing, uint32_t width = 240, uint32_t height = 160) {
    Scan scan(width, height, backing);
    scan.Fill(20, width - 20, 40, height, {236, 234, 228});
    scan.Fill(30, width - 30, 90, 94, {24, 24, 30});
    scan.Fill(150, 151, 50, height - 10, {24, 24, 30});
    return scan;
}

// Streak columns x..x+width-1 over the whole page, every pixel moved by delta.
void DrawStreak(Scan* scan, uint32_t x, uint32_t width, int delta) {
    for (uint32_t y = 0; y < scan->info.height; ++y)
        for (uint32_t c = x; c < x + width; ++c)
            for (int k = 0; k < 3; ++k) scan->At(c, y)[k] = static_cast<uint8_t>(std::clamp(scan->At(c, y)[k] + delta, 0, 255));
}

// The streak's columns hold, in every row and channel, the interpolation
// between the columns beside the run.
void ExpectInterpolated(Scan& scan, uint32_t x, uint32_t n) {
    int wrong = 0;
    for (uint32_t y = 0; y < scan.info.height; ++y)
        for (int c = 0; c < 3; ++c) {
            const int left = scan.At(x - 1, y)[c], right = scan.At(x + n, y)[c];
            for (uint32_t t = 0; t < n; ++t)
                wrong += scan.At(x + t, y)[c] != ((t + 1) * right + (n - t) * left) / (n + 1);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(StreakNoise, RemovesAStreakOnEitherBacking) {
    struct Case {
        const char* name;
        Rgb backing;
        uint8_t code;
        int delta;  // the streak's change of every pixel
    };
    const Case cases[] = {
        {"dark streak on white", kWhite, kWhiteCode, -50},
        {"bright streak on black", kBlack, kBlackCode, +48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 241 pixels: each row padded by one byte, which the detector must
        // step over.
        const Scan clean = DrawPage(c.backing, 241);
        Scan scan = DrawPage(c.backing, 241);
        DrawStreak(&scan, 100, 1, c.delta);
        int32_t count = -1;
        EXPECT_EQ(scan.Remove(c.code, &count), 0);
        EXPECT_EQ(count, 3);  // one run in each channel
        ExpectInterpolated(scan, 100, 1);
        // Away from the streak's column and its neighbours nothing changed:
        // the document's own vertical line at column 150 is still there.
        int changed = 0;
        for (uint32_t y = 0; y < 160; ++y)
            for (uint32_t x = 0; x < 241; ++x)
                if (x != 100) changed += std::memcmp(scan.At(x, y), clean.pixels.data() + y * scan.info.bytesPerLine + 3 * x, 3) != 0;
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(scan.At(150, 100)[0], 24);
    }
}

// A streak of several columns is measured as one run and filled in whole.
TEST(StreakNoise, MeasuresAWideStreak) {
    Scan scan = DrawPage(kWhite);
    DrawStreak(&scan, 60, 3, -60);
    int32_t count = -1;
    EXPECT_EQ(scan.Remove(kWhiteCode, &count), 0);
    EXPECT_EQ(count, 3);
    ExpectInterpolated(scan, 60, 3);
}

// No run the detector writes is longer than 15 columns, however wide the
// dark band.
TEST(StreakNoise, NoRunLongerThanFifteenColumns) {
    Scan scan(240, 60, kWhite);
    scan.Fill(80, 120, 0, 60, {150, 150, 150});
    StreakSettings s{240, 60, 0, 30, 3, 24, 100, 30, 14, 14, 8, 5, 5, 250, -1};
    StreakMarks marks;
    ASSERT_EQ(DetectStreakColumns(scan.pixels.data(), scan.info.bytesPerLine, &marks, &s), 0);
    ASSERT_TRUE(marks.valid);
    for (const auto& channel : marks.channel)
        for (int32_t x = 0; x < 240; ++x) EXPECT_LE(std::abs(channel[x]), 15) << "column " << x;
}

// A top band full of vertical changes is refused (result 1); the bottom
// band is used instead and the streak still goes.
TEST(StreakNoise, FallsBackToTheBottomBand) {
    Scan scan(240, 120, kWhite);
    // Two rows of grey, two of backing: every row differs from the row two below.
    for (uint32_t y = 0; y < 36; y += 4) scan.Fill(0, 240, y, y + 2, {120, 120, 120});
    DrawStreak(&scan, 100, 1, -50);
    {
        StreakSettings s{240, 120, 0, 30, 3, 24, 100, 30, 14, 14, 8, 5, 5, 250, -1};
        Scan copy = scan;
        copy.info.data = copy.pixels.data();
        StreakMarks marks;
        EXPECT_EQ(DetectStreakColumns(copy.pixels.data(), copy.info.bytesPerLine, &marks, &s), kStreakTooManyEdges);
        EXPECT_FALSE(marks.valid);
        EXPECT_EQ(s.noiseCount, -1);
    }
    int32_t count = -1;
    EXPECT_EQ(scan.Remove(kWhiteCode, &count), 0);
    EXPECT_EQ(count, 3);
    ExpectInterpolated(scan, 100, 1);
}

// Pages that cannot be examined keep their pixels: a coloured backing is
// refused in both bands (2, count -1), as is a busy one on both (1 + 2
// when it is coloured too); too short or grey pages are not examined (0,
// the caller's count kept); a page of two columns has no streak.
TEST(StreakNoise, PagesLeftAlone) {
    struct Case {
        const char* name;
        uint32_t width, height;
        uint8_t bits;
        Rgb backing;
        bool busy;
        int32_t result, count;
    };
    const Case cases[] = {
        {"coloured backing", 240, 100, 24, {250, 200, 150}, false, kStreakUnstable, -1},
        {"busy coloured backing", 240, 100, 24, {250, 200, 150}, true, kStreakTooManyEdges + kStreakUnstable, -1},
        {"32 rows", 240, 32, 24, kWhite, false, 0, -7},
        {"grey page", 240, 100, 8, kWhite, false, 0, -7},
        {"two columns", 2, 100, 24, kWhite, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scan scan(c.width, c.height, c.backing, c.bits);
        if (c.bits == 24) {
            if (c.busy)
                for (uint32_t y = 0; y < c.height; y += 4) scan.Fill(0, c.width, y, y + 2, {60, 60, 60});
            DrawStreak(&scan, c.width / 2, 1, -50);
        }
        const std::vector<uint8_t> before = scan.pixels;
        int32_t count = -7;
        EXPECT_EQ(scan.Remove(kWhiteCode, &count), c.result);
        EXPECT_EQ(count, c.count);
        EXPECT_TRUE(scan.pixels == before);
    }
}

// The removal refuses marks that are not valid.
TEST(StreakNoise, InterpolationNeedsValidMarks) {
    Scan scan(40, 40, kWhite);
    DrawStreak(&scan, 20, 1, -50);
    const std::vector<uint8_t> before = scan.pixels;
    StreakSettings s{40, 40, 0, 30, 3, 24, 100, 30, 14, 14, 8, 5, 5, 250, -1};
    StreakMarks marks;
    EXPECT_EQ(InterpolateStreakColumns(marks, s, scan.pixels.data(), scan.info.bytesPerLine), 1);
    EXPECT_TRUE(scan.pixels == before);
}

}  // namespace
