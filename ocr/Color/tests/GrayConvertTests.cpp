// The grey and 1-bit conversions of the interface.
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/TextImage.h"
#include "platform/base/Bitmap.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A packed bitmap: header, palette, then (separately) the rows.
struct Bitmap {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    // Builds a zeroed bitmap whose palette entries are given as 0xRRGGBB. Header plus palette and
    // the pixel rows live in two buffers because the functions under test take them as two
    // pointers. A negative height describes a top-down bitmap.
    Bitmap(int w, int h, int depth, std::vector<uint32_t> palette = {}) {
        plat::BITMAPINFOHEADER hd{};
        hd.biSize = 40;
        hd.biWidth = w;
        hd.biHeight = h;
        hd.biPlanes = 1;
        hd.biBitCount = static_cast<uint16_t>(depth);
        hd.biClrUsed = static_cast<uint32_t>(palette.size());
        // The palette starts straight after the 40 header bytes at four bytes an entry, stored
        // blue, green, red; the fourth byte stays 0 from the resize.
        info.resize(40 + 4 * palette.size());
        std::memcpy(info.data(), &hd, 40);
        for (size_t i = 0; i < palette.size(); ++i) {
            info[40 + 4 * i] = static_cast<uint8_t>(palette[i]);
            info[41 + 4 * i] = static_cast<uint8_t>(palette[i] >> 8);
            info[42 + 4 * i] = static_cast<uint8_t>(palette[i] >> 16);
        }
        // Rows are padded to whole 32-bit words: 5 pixels of 1 bit give (5 + 31) / 32 * 4 = 4
        // bytes. The height is taken without its sign, so a top-down bitmap still gets all its
        // rows.
        bits.assign(static_cast<size_t>((w * depth + 31) / 32 * 4) * (h > 0 ? h : -h), 0);
    }
};

TEST(BinImgPara, ResolutionTable) {
    struct Case {
        uint32_t dpi;
        double global;
        int scale, window;
        double local;
    };
    // Neighbouring resolutions such as 85 and 86, 125 and 126, 175 and 176 pin the borders between
    // the parameter sets. In each row the window is 2 * scale + 1, so it reaches exactly one
    // source pixel to either side.
    const Case cases[] = {{85, -0.5, 8, 17, -0.03}, {86, -0.7, 6, 13, -0.01}, {96, -0.6, 6, 13, -0.1},
                          {125, -0.6, 6, 13, -0.1}, {126, -0.9, 3, 7, -0.1},  {175, -0.9, 3, 7, -0.1},
                          {176, -1.1, 2, 5, -0.1},  {600, -1.1, 2, 5, -0.1}};
    for (const Case& c : cases) {
        BinImgPara p{};
        uint32_t ow = 0, oh = 0, size = 0;
        EXPECT_EQ(yobl_ocr_GrayToBinImgPara(c.dpi, 10, 4, &p, &ow, &oh, &size), 0u);
        EXPECT_EQ(p.global_weight, c.global) << c.dpi;
        EXPECT_EQ(p.scale, c.scale) << c.dpi;
        EXPECT_EQ(p.window, c.window) << c.dpi;
        EXPECT_EQ(p.local_weight, c.local) << c.dpi;
        // Source pixels become the grid points of the output, so 10 pixels span 9 gaps. At scale 8
        // that is 73 by 25 pixels, with rows of (73 + 31) / 32 * 4 = 12 bytes and a size of 300.
        EXPECT_EQ(ow, 9u * c.scale + 1);
        EXPECT_EQ(oh, 3u * c.scale + 1);
        EXPECT_EQ(size, oh * ((ow + 31) / 32 * 4));
    }
}

TEST(BitmapToGray, PalettesDepthsAndPadding) {
    // 1 bit with palette (black, white): bit 0 is 0, bit 1 is 255.
    Bitmap mono(5, 2, 1, {0x000000, 0xFFFFFF});
    // The highest bit is the leftmost pixel: 0xA8 is 10101000, of which the first five bits count.
    mono.bits[0] = 0xA8;  // 1 0 1 0 1
    // Grey rows are padded to a multiple of four, so 5 pixels take 8 bytes. The 0x77 filling shows
    // that the three padding bytes are really written as 0.
    std::vector<uint8_t> grey(8 * 2, 0x77);
    EXPECT_EQ(yobl_ocr_BitmapToGrayImg(mono.info.data(), mono.bits.data(), grey.data()), 0u);
    const uint8_t row0[8] = {255, 0, 255, 0, 255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(grey.data(), row0, 8), 0);
    // 4 and 8 bits through the palette's grey, 24 bits by the same weights.
    Bitmap four(2, 1, 4, {0x000000, 0xFF0000, 0x00FF00});
    // The high nibble is the left pixel: index 1 is red and index 2 is green. Red gives (306 * 255
    // + 512) >> 10 = 76, green gives 150.
    four.bits[0] = 0x12;
    std::vector<uint8_t> g4(4, 9);
    yobl_ocr_BitmapToGrayImg(four.info.data(), four.bits.data(), g4.data());
    EXPECT_EQ(g4[0], (306 * 255 + 512) >> 10);
    EXPECT_EQ(g4[1], (601 * 255 + 512) >> 10);
    EXPECT_EQ(g4[2], 0);
    Bitmap eight(1, 1, 8, {0x000000});
    eight.bits[0] = 200;  // past the palette: 255
    std::vector<uint8_t> g8(4, 9);
    yobl_ocr_BitmapToGrayImg(eight.info.data(), eight.bits.data(), g8.data());
    EXPECT_EQ(g8[0], 255);
    Bitmap rgb(1, 1, 24);
    rgb.bits[0] = 10, rgb.bits[1] = 20, rgb.bits[2] = 30;  // B, G, R
    std::vector<uint8_t> g24(4, 9);
    yobl_ocr_BitmapToGrayImg(rgb.info.data(), rgb.bits.data(), g24.data());
    // The weights 601, 306 and 117 add up to 1024, so the shift by 10 divides by their sum and 512
    // rounds to nearest. Here the sum is 22370, which gives 22.
    EXPECT_EQ(g24[0], (601 * 20 + 306 * 30 + 117 * 10 + 512) >> 10);
    // 16 and 32 bits, and a top-down bitmap: the buffer stays as it was.
    for (int depth : {16, 32}) {
        Bitmap other(2, 2, depth);
        std::vector<uint8_t> g(8, 0x55);
        // These depths are not reported as errors: the return code is 0, so a caller can't tell
        // from it that no grey was produced.
        EXPECT_EQ(yobl_ocr_BitmapToGrayImg(other.info.data(), other.bits.data(), g.data()), 0u);
        for (uint8_t v : g) EXPECT_EQ(v, 0x55);
    }
    // 8 bits is a depth that converts when the height is positive, so the negative height alone is
    // what leaves the buffer untouched.
    Bitmap top_down(2, -2, 8, {0});
    std::vector<uint8_t> g(8, 0x55);
    EXPECT_EQ(yobl_ocr_BitmapToGrayImg(top_down.info.data(), top_down.bits.data(), g.data()), 0u);
    for (uint8_t v : g) EXPECT_EQ(v, 0x55);
}

TEST(ColorToGray, WeightsAndArguments) {
    std::vector<uint8_t> colour(4 * 3 * 1, 0);
    colour[0] = 100, colour[1] = 150, colour[2] = 200;
    std::vector<uint8_t> grey(4, 9);
    EXPECT_EQ(yobl_ocr_ColorToGrayImg(colour.data(), 1, 1, grey.data()), 0u);
    // The bytes are blue, green, red. The sum is 88.05 + 59.8 + 11.4 = 159.25, and the cast drops
    // the fraction to give 159.
    EXPECT_EQ(grey[0], static_cast<uint8_t>(0.587 * 150 + 0.299 * 200 + 0.114 * 100));
    EXPECT_EQ(grey[1], 0);
    EXPECT_EQ(yobl_ocr_ColorToGrayImg(nullptr, 1, 1, grey.data()), 0x60002u);
    EXPECT_EQ(yobl_ocr_ColorToGrayImg(colour.data(), 1, 1, nullptr), 0x60002u);
    // An empty size has its own code, distinct from the one for a null pointer.
    EXPECT_EQ(yobl_ocr_ColorToGrayImg(colour.data(), 0, 1, grey.data()), 0x6000Eu);
}

TEST(GrayToBin, ArgumentErrorsAndTheOrderOfTheirChecks) {
    std::vector<uint8_t> grey(8 * 4, 128);
    // At scale 2 an 8 by 4 image needs 7 rows of 4 bytes for 15 by 7 pixels, so 40 bytes are
    // enough. The 0xFF filling tells whether a refused call had already cleared the output.
    std::vector<uint8_t> out(4 * 10, 0xFF);
    EXPECT_EQ(yobl_ocr_GrayToBinImg(nullptr, 8, 4, -1.1, 2, 5, -0.1, out.data()), 0x60002u);
    // A weight of 0 is refused, as is a scale of 0. Each call spoils one argument and keeps the
    // others valid, so the code can be traced to that argument.
    EXPECT_EQ(yobl_ocr_GrayToBinImg(grey.data(), 8, 4, 0, 2, 5, -0.1, out.data()), 0x6000Eu);
    EXPECT_EQ(yobl_ocr_GrayToBinImg(grey.data(), 8, 4, -1.1, 0, 5, -0.1, out.data()), 0x6000Eu);
    EXPECT_EQ(yobl_ocr_GrayToBinImg(grey.data(), 8, 4, -1.1, 2, 5, 0, out.data()), 0x6000Eu);
    EXPECT_EQ(yobl_ocr_GrayToBinImg(grey.data(), 8, 4, -1.1, 2, 1, -0.1, out.data()), 0x6000Eu);
    EXPECT_EQ(out[0], 0xFF);  // window 1: nothing written
    EXPECT_EQ(yobl_ocr_GrayToBinImg(grey.data(), 8, 4, -1.1, 2, 5, -0.1, nullptr), 0x60002u);
    // An even window has no centre pixel. This call must stay after the check that out is still
    // 0xFF, because it clears the buffer before it refuses.
    EXPECT_EQ(yobl_ocr_GrayToBinImg(grey.data(), 8, 4, -1.1, 2, 6, -0.1, out.data()), 0x6000Eu);
    EXPECT_EQ(out[0], 0);  // window 6: refused after the clear
    EXPECT_EQ(yobl_ocr_GrayToBinImg(grey.data(), 0, 4, -1.1, 2, 5, -0.1, out.data()), 0x6000Eu);
    EXPECT_EQ(yobl_ocr_GrayToBinImg(grey.data(), 8, -4, -1.1, 2, 5, -0.1, out.data()), 0x6000Eu);
    BinImgPara p{};
    uint32_t ow = 9, oh = 9, size = 9;
    // With no width the size must be 0; the starting value of 9 shows that it was written.
    yobl_ocr_GrayToBinImgPara(300, 0, 4, &p, &ow, &oh, &size);
    EXPECT_EQ(size, 0u);
    std::vector<uint8_t> one(4, 10), out1(4, 0xFF);
    // A single pixel is a valid image and gives (1 - 1) * 2 + 1 = 1 output pixel. Dark as it is,
    // it has no contrast around it and so becomes no ink.
    EXPECT_EQ(yobl_ocr_GrayToBinImg(one.data(), 1, 1, -1.1, 2, 5, -0.1, out1.data()), 0u);
    EXPECT_EQ(out1[0], 0);
}

TEST(GrayToBin, ReducedTextBecomesFullResolutionInk) {
    // Text drawn at 150 dpi is magnified 3 times (window 7); the truth is
    // the text drawn at 450 dpi. Stated tolerance: 85 % of the ink found and
    // 85 % of the set pixels on ink, within one pixel.
    testpage::Grey page(600, 80, 4, 230);
    ASSERT_TRUE(testpage::DrawText(page, "Binary 1234", 14, 150, 10, 50, 20));
    BinImgPara p{};
    uint32_t ow = 0, oh = 0, size = 0;
    yobl_ocr_GrayToBinImgPara(150, page.width, page.height, &p, &ow, &oh, &size);
    std::vector<uint8_t> out(size, 0xAA);
    ASSERT_EQ(yobl_ocr_GrayToBinImg(page.pixels.data(), page.width, page.height, p.global_weight, p.scale, p.window,
                                    p.local_weight, out.data()),
              0u);
    testpage::Grey truth(static_cast<int>(ow), static_cast<int>(oh), 1, 255);
    // Size, resolution and position agree with the magnified page: 450 is 3 * 150, and the
    // position 10, 50 becomes 30, 150.
    ASSERT_TRUE(testpage::DrawText(truth, "Binary 1234", 14, 450, 30, 150, 0));
    // Dividing the size by the row count recovers the bytes per row: 1798 pixels give 57 words, or
    // 228 bytes.
    const testpage::Agreement a = testpage::Compare(out.data(), static_cast<int>(size / oh), truth, 1);
    // Guards the two ratios below, which would say little if hardly any text had been drawn.
    EXPECT_GT(a.ink, 1000);
    EXPECT_GE(a.recall, 0.85) << a.set << " of " << a.ink;
    EXPECT_GE(a.precision, 0.85);
    // Through a bitmap: the same page as an 8-bit grey palette bitmap.
    std::vector<uint32_t> palette(256);
    // Entry i has red, green and blue all equal to i, and (1024 * i + 512) >> 10 is i again, so
    // the palette changes no grey value.
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint32_t>(i * 0x010101);
    Bitmap bmp(page.width, page.height, 8, palette);
    for (int y = 0; y < page.height; ++y) std::memcpy(&bmp.bits[static_cast<size_t>(y) * page.stride], &page.pixels[static_cast<size_t>(y) * page.stride], page.width);
    // The filling differs from that of the first output, so a byte that neither call wrote would
    // make the comparison fail.
    std::vector<uint8_t> out2(size, 0x55);
    ASSERT_EQ(yobl_ocr_BitmapToBinImg(bmp.info.data(), bmp.bits.data(), p.global_weight, p.scale, p.window,
                                      p.local_weight, out2.data()),
              0u);
    EXPECT_EQ(out2, out);
}

TEST(BitmapToTextImg, GreyRouteAndRefusedDepths) {
    // A line of text as an 8-bit grey palette bitmap and as a 24-bit one:
    // with flag 0x02 each gives the text image of its grey page. Other
    // depths are refused with a cleared text image by both routes.
    testpage::Grey page(420, 70, 4, 228);
    ASSERT_TRUE(testpage::DrawText(page, "Bitmap 17", 12, 300, 10, 50, 15));
    TextImgPara p{};
    uint32_t tw = 0, th = 0, size = 0;
    yobl_ocr_ExtractTextPara(200, page.width, page.height, &p, &tw, &th, &size);
    std::vector<uint8_t> want(size, 0x33);
    ASSERT_EQ(yobl_ocr_GrayToTextImg(page.pixels.data(), page.width, page.height, 0, p, want.data()), 0u);
    int ink = 0;
    // Counts the set bits, so that the comparisons below can't pass on two empty text images.
    for (uint8_t b : want) ink += __builtin_popcount(b);
    ASSERT_GT(ink, 300);

    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint32_t>(i * 0x010101);
    Bitmap eight(page.width, page.height, 8, palette);
    Bitmap rgb(page.width, page.height, 24);
    // The row length is taken from the buffer, so it includes the padding.
    const size_t rgb_stride = rgb.bits.size() / page.height;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            eight.bits[static_cast<size_t>(y) * page.stride + x] = page.at(x, y);
            // Three equal channels give back the same grey, since the weights add up to 1024.
            for (int k = 0; k < 3; ++k) rgb.bits[y * rgb_stride + 3 * x + k] = page.at(x, y);
        }
    for (Bitmap* b : {&eight, &rgb}) {
        std::vector<uint8_t> text(size, 0xC3);
        EXPECT_EQ(yobl_ocr_BitmapToTextImg(b->info.data(), b->bits.data(), 0x02, p, text.data()), 0u);
        EXPECT_EQ(text, want);
    }
    for (int depth : {16, 32}) {
        Bitmap other(page.width, page.height, depth);
        for (uint32_t flags : {0u, 0x02u}) {
            std::vector<uint8_t> text(size, 0xC3);
            // Unlike the conversion to grey, which returns 0 for these depths, this call reports
            // them, and it does so with and without flag 0x02.
            EXPECT_EQ(yobl_ocr_BitmapToTextImg(other.info.data(), other.bits.data(), flags, p, text.data()), 0x60008u)
                << depth;
            EXPECT_EQ(text, std::vector<uint8_t>(size, 0)) << depth;
        }
    }
}

}  // namespace
