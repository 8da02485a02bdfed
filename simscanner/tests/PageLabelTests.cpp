// The test page's label (sheet number, back-side "B") read back from the
// rendered image in every format the device delivers.
#include <gtest/gtest.h>

#include <vector>

#include "simscanner/ImageSource.h"

namespace {

using simscanner::Window;

Window MakeWindow(uint16_t dpi, uint32_t width, uint32_t length, uint8_t composition, uint8_t bits) {
    Window w;
    w.xResolution = w.yResolution = dpi;
    w.width = width;
    w.length = length;
    w.composition = composition;
    w.bitsPerPixel = bits;
    return w;
}

// Renders the page and reads its label back from the raw lines.
simscanner::PageLabel RenderAndRead(const Window& w, uint32_t sheet, bool back) {
    auto page = simscanner::MakeTestPage(w, sheet, back);
    std::vector<uint8_t> image(w.ImageBytes());
    page->Read(0, image.data(), static_cast<uint32_t>(image.size()));
    const uint32_t bpl = w.BytesPerLine();
    auto dark = [&](uint32_t x, uint32_t y) {
        const uint8_t* line = image.data() + size_t(y) * bpl;
        if (w.bitsPerPixel == 1) return (line[x >> 3] & (0x80 >> (x & 7))) != 0;
        if (w.bitsPerPixel == 8) return line[x] < 128;
        return line[3 * x] < 128 && line[3 * x + 1] < 128 && line[3 * x + 2] < 128;
    };
    return simscanner::ReadPageLabel(w.PixelsPerLine(), w.Lines(), w.xResolution, w.yResolution, dark);
}

TEST(PageLabel, ReadsBackSheetAndSideInEveryFormat) {
    struct Case {
        uint16_t dpi;
        uint32_t width, length;  // 1/1200 inch
        uint8_t composition, bits;
        uint32_t sheet;
        bool back;
    };
    const Case cases[] = {
        {150, 9920, 14032, 2, 8, 1, false},    // A4 grey
        {300, 10200, 13200, 5, 24, 12, true},  // letter colour, back side
        {200, 9920, 14032, 0, 1, 7, true},     // line art
        {600, 3600, 3600, 2, 8, 105, false},   // a small window at 600 dpi
        {100, 10200, 40800, 5, 24, 9, false},  // a long page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, sheet " << c.sheet << (c.back ? " back" : ""));
        const auto label = RenderAndRead(MakeWindow(c.dpi, c.width, c.length, c.composition, c.bits), c.sheet, c.back);
        ASSERT_TRUE(label.found);
        EXPECT_EQ(label.sheet, c.sheet);
        EXPECT_EQ(label.back, c.back);
    }
}

TEST(PageLabel, NothingReadFromABlankOrForeignImage) {
    auto white = [](uint32_t, uint32_t) { return false; };
    EXPECT_FALSE(simscanner::ReadPageLabel(1275, 1650, 150, 150, white).found);
    auto black = [](uint32_t, uint32_t) { return true; };
    EXPECT_FALSE(simscanner::ReadPageLabel(1275, 1650, 150, 150, black).found);
    // The page read at a resolution other than the one it was scanned at.
    const Window w = MakeWindow(150, 9920, 14032, 2, 8);
    auto page = simscanner::MakeTestPage(w, 3, false);
    std::vector<uint8_t> image(w.ImageBytes());
    page->Read(0, image.data(), static_cast<uint32_t>(image.size()));
    auto dark = [&](uint32_t x, uint32_t y) { return image[size_t(y) * w.BytesPerLine() + x] < 128; };
    EXPECT_FALSE(simscanner::ReadPageLabel(w.PixelsPerLine(), w.Lines(), 300, 300, dark).found);
}

// Lines drawn alike are drawn once and copied: the page read whole must be
// the page drawn line by line with nothing shared, and colour leaves the
// device blue, green, red (the red square below the label).
TEST(PageLabel, SharedLinesMatchLinesDrawnAlone) {
    for (uint8_t bits : {uint8_t(24), uint8_t(8), uint8_t(1)}) {
        SCOPED_TRACE(testing::Message() << int(bits) << " bits");
        const Window w = MakeWindow(75, 9920, 14032, bits == 24 ? 5 : bits == 8 ? 2 : 0, bits);
        std::vector<uint8_t> whole(w.ImageBytes());
        simscanner::MakeTestPage(w, 38, true)->Read(0, whole.data(), static_cast<uint32_t>(whole.size()));
        const uint32_t bpl = w.BytesPerLine();
        std::vector<uint8_t> alone(bpl);
        for (uint32_t y = 0; y < w.Lines(); ++y) {
            simscanner::MakeTestPage(w, 38, true)->Read(uint64_t(y) * bpl, alone.data(), bpl);
            ASSERT_EQ(std::vector<uint8_t>(whole.begin() + size_t(y) * bpl, whole.begin() + size_t(y + 1) * bpl), alone)
                << "line " << y;
        }
        if (bits == 24) {
            // Centre of the red square: 1/2 inch squares start 1/8 inch
            // below the 7/8-inch-high label centred on the page.
            const uint32_t x = (9920 - 3 * 600) / 2 * 75 / 1200 + 10;
            const uint32_t y = ((14032 - 7 * 150) / 2 + 8 * 150 + 300) * 75 / 1200;
            const uint8_t* p = whole.data() + size_t(y) * bpl + 3 * x;
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2], 255);
        }
    }
}

}  // namespace
