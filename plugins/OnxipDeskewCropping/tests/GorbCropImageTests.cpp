// The GorbCrop engine's image helpers: the work image at each resolution
// band, the bit-depth conversions, the brightening curve, the clip of the
// document's box and the crop into the caller's output image.
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/WorkImage.h"
#include "plugins/OnxipDeskewCropping/tests/GorbCropPages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace gorbcrop;
using onxdc_test::CapturedOutput;
using onxdc_test::LastOutput;
using onxdc_test::SetEngineFor;
using onxdc_test::TestImage;

// The cast keeps the sum modulo 256: (49, 29) in channel 0 gives 343 + 377 = 720, stored as 208.
// One step in column, row or channel changes the value by 7, 13 or 50, so a copy that is off by
// one shows up.
uint8_t Pattern(int32_t x, int32_t y, int32_t c) { return static_cast<uint8_t>(x * 7 + y * 13 + c * 50); }

// Writes through At, so the padding bytes at the end of a row keep level 0 and are no part of the
// pattern.
TestImage PatternImage(int32_t width, int32_t height, int32_t bits, int32_t dpi) {
    TestImage image(width, height, bits, dpi, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < bits / 8; ++c) image.At(x, y)[c] = Pattern(x, y, c);
    return image;
}

// The engine's block of a work image, freed when the test ends.
struct Owned {
    WorkImage image{};
    // At scale 1 GetWorkImg hands back the source's own pixels, which a vector frees. The flag has
    // to stay false then, or FreeEngineBlock would be given memory that is no engine block.
    bool owns = false;
    ~Owned() {
        if (owns) FreeEngineBlock(image.data);
    }
    const uint8_t* At(int32_t x, int32_t y) const {
        return image.data + static_cast<size_t>(y) * image.stride + static_cast<size_t>(x) * (image.bitsPerPixel / 8);
    }
};

TEST(GorbCropWorkImage, NormalisesTheResolution) {
    struct Case {
        int32_t dpi, bits;
        int32_t result;
        double scale;
        int32_t width, height, workDpi;
    };
    // The rows sit on both sides of each band edge: 49 is refused, 50 to 74 is enlarged four
    // times, 75 to 149 twice, 150 to 300 is kept and 301 is halved. The odd source size of 101 x
    // 51 shows the rounding: halving gives 51 x 26, so sizes round up, while 301 dpi becomes 150,
    // rounded down.
    const Case cases[] = {
        {49, 8, -5, 0, 0, 0, 0},
        {50, 8, 0, 4, 404, 204, 200},
        {74, 24, 0, 4, 404, 204, 296},
        {75, 8, 0, 2, 202, 102, 150},
        {149, 24, 0, 2, 202, 102, 298},
        {150, 8, 0, 1, 101, 51, 150},
        {300, 24, 0, 1, 101, 51, 300},
        {301, 8, 0, 0.5, 51, 26, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        TestImage source = PatternImage(101, 51, c.bits, c.dpi);
        Owned work;
        double scale = 0;
        ASSERT_EQ(GetWorkImg(source.work, &work.image, &scale, &work.owns), c.result);
        if (c.result != 0) continue;
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(work.image.width, c.width);
        EXPECT_EQ(work.image.height, c.height);
        EXPECT_EQ(work.image.xResolution, c.workDpi);
        EXPECT_EQ(work.image.yResolution, c.workDpi);
        EXPECT_EQ(work.owns, c.scale != 1);
        if (c.scale == 1) {
            EXPECT_EQ(work.image.data, source.work.data);
        } else {
            // A scaled block has no row padding: the 8-bit source row of 101 pixels has a stride
            // of 104, but its doubled row takes exactly 202 bytes.
            EXPECT_EQ(work.image.stride, c.width * c.bits / 8);
        }
        // Source pixels land at their scaled places.
        const int32_t bpp = c.bits / 8;
        for (int32_t y = 0; y < 51; y += 10)
            for (int32_t x = 0; x < 101; x += 10) {
                // Halving the coordinates gives a whole work position for even source coordinates
                // only, so just those can be compared.
                if (c.scale == 0.5 && (x % 2 || y % 2)) continue;
                const int32_t wx = static_cast<int32_t>(x * c.scale), wy = static_cast<int32_t>(y * c.scale);
                for (int32_t ch = 0; ch < bpp; ++ch) ASSERT_EQ(work.At(wx, wy)[ch], Pattern(x, y, ch)) << x << "," << y;
                if (c.scale == 2) {
                    // Doubling repeats a pixel into a 2 x 2 block and does not blend, so the
                    // diagonal neighbour holds the same value.
                    ASSERT_EQ(work.At(wx + 1, wy + 1)[0], Pattern(x, y, 0));
                }
            }
    }
}

TEST(GorbCropWorkImage, Upscale4Blends) {
    const uint8_t row[3] = {0, 100, 200};
    uint8_t wide[12];
    Upscale4Row(row, wide, 3, 1);
    // Each pixel starts a group of four that moves by quarters towards the next one: 100, 125,
    // 150, 175, then 200. The last pixel has no right neighbour and runs back towards the one
    // before it, hence 175, 150, 125.
    const uint8_t expected[12] = {0, 25, 50, 75, 100, 125, 150, 175, 200, 175, 150, 125};
    EXPECT_EQ(std::vector<uint8_t>(wide, wide + 12), std::vector<uint8_t>(expected, expected + 12));

    TestImage source(2, 2, 8, 60, 0);
    *source.At(0, 1) = 200;
    *source.At(1, 1) = 200;
    Owned work;
    double scale = 0;
    ASSERT_EQ(GetWorkImg(source.work, &work.image, &scale, &work.owns), 0);
    // Downwards the rows blend in the same quarters, 0 to 200 in steps of 50, but the last row is
    // repeated, unlike the last column. The source's 60 dpi is what selects the factor 4.
    const uint8_t column[8] = {0, 50, 100, 150, 200, 200, 200, 200};
    for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(*work.At(0, y), column[y]) << y;

    // With a border of the backing's level for the folded-corner check.
    SetEngineFor(150);
    TestImage small = PatternImage(20, 10, 8, 100);
    Owned bordered;
    ASSERT_EQ(GetWorkImgWithBorder(small.work, &bordered.image, &scale, &bordered.owns), 0);
    EXPECT_TRUE(bordered.owns);
    EXPECT_EQ(scale, 2.0);
    // At 100 dpi the 20 x 10 page doubles to 40 x 20 and gains 8 pixels on each side: 40 + 16 = 56
    // and 20 + 16 = 36. So (7, 7) is still border and (8, 8) is the page's first pixel.
    EXPECT_EQ(bordered.image.width, 56);
    EXPECT_EQ(bordered.image.height, 36);
    EXPECT_EQ(*bordered.At(7, 7), 0);
    EXPECT_EQ(*bordered.At(8, 8), Pattern(0, 0, 0));
    EXPECT_EQ(*bordered.At(55, 35), 0);
}

TEST(GorbCropWorkImage, BitDepthsAndBrightening) {
    // A 1-bit row of width 10: the last two pixels from the top bits of the
    // second byte.
    std::vector<uint8_t> bits = {0xB2, 0xC0};
    // Read from the high bit, 0xB2 is 10110010 and 0xC0 starts with 11; a set bit becomes 255 and
    // a clear one 0.
    WorkImage binary{bits.data(), 1, 0, 10, 1, 2, 2, 200, 200, 0, 0, 9, 0};
    std::vector<uint8_t> bytes(10, 7);
    WorkImage grey{bytes.data(), 8, 0, 10, 1, 10, 10, 200, 200, 0, 0, 9, 0};
    ExpandBinaryImage(binary, &grey);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 0, 255, 255, 0, 0, 255, 0, 255, 255}));

    // Packing: above 128 sets a bit; the partial last byte is cleared first.
    bytes = {129, 128, 255, 0, 200, 1, 130, 129, 255, 0};
    // The 0xFF makes stale bits visible: only the top two bits of the second byte belong to the
    // row, and 255, 0 must leave 0x80. Both vectors get as many values as they had, because grey
    // and binary point into their storage.
    bits = {0, 0xFF};
    PackBinaryImage(grey, &binary);
    EXPECT_EQ(bits, (std::vector<uint8_t>{0xAB, 0x80}));

    // The samples crowd the ends of the curve: levels up to 20 drop to 0 while 21 gives 9, and 229
    // gives 254 while 230 reaches 255.
    std::vector<uint8_t> levels = {0, 19, 20, 21, 100, 124, 229, 230, 255};
    WorkImage image{levels.data(), 8, 0, 9, 1, 9, 9, 200, 200, 0, 0, 8, 0};
    bool owns = false;
    ASSERT_EQ(BrightenForHoles(&image, &owns), 0);
    EXPECT_TRUE(owns);
    EXPECT_NE(image.data, levels.data());
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + 9),
              (std::vector<uint8_t>{0, 0, 0, 9, 140, 164, 254, 255, 255}));
    // The brightened copy has replaced image.data, so this frees the engine's block and not the
    // storage of levels.
    FreeEngineBlock(image.data);
}

TEST(GorbCropWorkImage, ClipKeepsTheBackingOutsideTheSource) {
    for (bool light : {false, true}) {
        SCOPED_TRACE(light);
        SetEngineFor(200, light);
        TestImage source = PatternImage(100, 80, 8, 200);
        // A box from 5 pixels left of the image to column 49, rows 10..29.
        const LineRecord lines[4] = {VerticalLine(-5), SlopedLine(0, -29), VerticalLine(49), SlopedLine(0, -10)};
        // Lines carry y as minus the row, and both ends belong to the box: 49 + 5 + 1 = 55 columns
        // and 29 - 10 + 1 = 20 rows.
        Owned clipped;
        int32_t xOrigin = 0, yShift = 0;
        ASSERT_EQ(ClipOuterFrame(&clipped.image, &xOrigin, source.work, lines, &yShift), 0);
        // ClipOuterFrame reports no ownership, so the flag is set by hand, and only after the call
        // has succeeded.
        clipped.owns = true;
        EXPECT_EQ(xOrigin, -5);
        EXPECT_EQ(yShift, -10);
        EXPECT_EQ(clipped.image.width, 55);
        EXPECT_EQ(clipped.image.height, 20);
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(*clipped.At(x, 3), light ? 255 : 0);
        // Clipped pixel (x, y) comes from source (x - 5, y + 10): column 5 is source column 0, and
        // (54, 19) is (49, 29).
        EXPECT_EQ(*clipped.At(5, 0), Pattern(0, 10, 0));
        EXPECT_EQ(*clipped.At(54, 19), Pattern(49, 29, 0));
    }
}

TEST(GorbCropCrop, BoundaryModeAndBinaryOutput) {
    const std::string folder = plat::test::MakeTempDir("gorbbound");
    SetEngineIniPathFrom(folder);
    SetEngineFor(200);
    const GorbCropParam param = onxdc_test::EngineSettings(true);
    struct Case {
        int32_t mode, width;
    };
    // Mode 0 keeps the 1001 columns, mode 1 cuts them to a multiple of 4 and mode 2 pads them up
    // to the next one, 1004.
    for (const Case& c : {Case{0, 1001}, Case{1, 1000}, Case{2, 1004}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(plat::test::WriteFile(folder + "/Gorb.ini", "[GorbCrop]\nBoundaryMode=" + std::to_string(c.mode) + "\n"));
        TestImage clipped = PatternImage(1001, 20, 24, 200);
        clipped.work.colorOrder = 1;
        const LineRecord lines[4] = {VerticalLine(0), SlopedLine(0, -20), VerticalLine(1001), SlopedLine(0, 0)};
        GorbImageInfo out{};
        ASSERT_EQ(CropImg(nullptr, param, clipped.work, &out, lines, false, 0), 0);
        const CapturedOutput& o = LastOutput();
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, 20);
        EXPECT_EQ(out.colorKind, kColorKindColor);
        EXPECT_EQ(out.channelOrder, 6);
        // The middle channel keeps its place even if the outer two are exchanged, so this check
        // does not depend on the channel order.
        EXPECT_EQ(o.Pixel(500, 10)[1], Pattern(500, 10, 1));
        // The pad columns hold the backing's level.
        for (int32_t x = 1001; x < c.width; ++x) EXPECT_EQ(o.Pixel(x, 5)[0], 0);
    }

    // A fixed output size wider than the clipped image: the columns the
    // rotation does not reach hold the backing's level, not what the
    // call-back's block held.
    ASSERT_TRUE(plat::test::WriteFile(folder + "/Gorb.ini", ""));
    for (bool light : {false, true}) {
        SetEngineFor(200, light);
        Engine().fixedWidth = 40;
        TestImage clipped(30, 10, 8, 200, 100);
        const LineRecord lines[4] = {VerticalLine(0), SlopedLine(0, -10), VerticalLine(30), SlopedLine(0, 0)};
        GorbImageInfo out{};
        ASSERT_EQ(CropImg(nullptr, param, clipped.work, &out, lines, false, 0), 0);
        // SetEngineFor leaves fixedWidth alone, so without this reset the later crops would also
        // come out 40 wide.
        Engine().fixedWidth = -1;
        EXPECT_EQ(out.width, 40);
        EXPECT_EQ(*LastOutput().Pixel(10, 5), 100);
        // Column 35 lies beyond the 30 source columns. Capture prefills the buffer with 0x5A, so a
        // column left unwritten would read 90, neither 0 nor 255.
        EXPECT_EQ(*LastOutput().Pixel(35, 5), light ? 255 : 0);
    }
    SetEngineFor(200);

    // A binary page comes out packed: above 128 is a set bit.
    ASSERT_TRUE(plat::test::WriteFile(folder + "/Gorb.ini", ""));
    TestImage expanded(20, 4, 8, 200, 0);
    expanded.Rect(0, 0, 10, 4, 255);
    const LineRecord lines[4] = {VerticalLine(0), SlopedLine(0, -4), VerticalLine(20), SlopedLine(0, 0)};
    GorbImageInfo out{};
    ASSERT_EQ(CropImg(nullptr, param, expanded.work, &out, lines, true, 0), 0);
    EXPECT_EQ(out.bitsPerPixel, 1);
    EXPECT_EQ(out.colorKind, kColorKindBinary);
    EXPECT_EQ(out.stride, 3);
    const CapturedOutput& o = LastOutput();
    // The bytes are read directly because Pixel works with whole bytes per pixel, and 1 / 8 is 0.
    // White columns 0 to 9 fill the first byte and the top two bits of the second, 0xC0.
    EXPECT_EQ(o.pixels[0], 0xFF);
    EXPECT_EQ(o.pixels[1], 0xC0);
    EXPECT_EQ(o.pixels[2], 0x00);
}

}  // namespace
