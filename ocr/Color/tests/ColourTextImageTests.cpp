// The colour-plane route of the bitmap text images, on pages drawn by code:
// text in a colour on a tinted ground (its truth drawn at the text-image
// resolution), grey 24-bit pages, palette depths, and the reduced edge
// stage's sizes.
#include "ocr/Color/ColourTextImage.h"
#include "ocr/Color/TextImage.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "platform/base/Bitmap.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// A 24-bit bitmap of a coverage page (255 ground, 0 full ink), ink colour
// blended over the ground by the coverage.
struct ColourBitmap {
    std::vector<uint8_t> info = std::vector<uint8_t>(40);
    std::vector<uint8_t> bits;
    ColourBitmap(const testpage::Grey& cover, Rgb ink, Rgb ground) {
        plat::BITMAPINFOHEADER hd{};
        hd.biSize = 40;
        hd.biWidth = cover.width;
        hd.biHeight = cover.height;
        hd.biPlanes = 1;
        hd.biBitCount = 24;
        std::memcpy(info.data(), &hd, 40);
        const size_t stride = static_cast<size_t>((cover.width * 24 + 31) / 32 * 4);
        bits.assign(stride * cover.height, 0);
        for (int y = 0; y < cover.height; ++y)
            for (int x = 0; x < cover.width; ++x) {
                const int c = 255 - cover.at(x, y);
                uint8_t* p = &bits[y * stride + 3 * x];
                p[0] = static_cast<uint8_t>(ground.b + (ink.b - ground.b) * c / 255);
                p[1] = static_cast<uint8_t>(ground.g + (ink.g - ground.g) * c / 255);
                p[2] = static_cast<uint8_t>(ground.r + (ink.r - ground.r) * c / 255);
            }
    }
};

struct Result {
    uint32_t status;
    testpage::Agreement a;
};

// A text line at `points` and `dpi` through the bitmap route with `flags`,
// against the same text drawn at the text-image resolution.
// route: 0 the export, 1 the document body, 2 the document body with edge
// assistance.
Result ConvertLine(Rgb ink, Rgb ground, int dpi, uint32_t flags, const char* words = "Colour 2024", int route = 0) {
    testpage::Grey cover(520, 90, 4, 255);
    EXPECT_TRUE(testpage::DrawText(cover, words, 12, dpi, 12, 60));
    const ColourBitmap bmp(cover, ink, ground);
    TextImgPara p{};
    uint32_t tw = 0, th = 0, size = 0;
    yobl_ocr_ExtractTextPara(static_cast<uint32_t>(dpi), cover.width, cover.height, &p, &tw, &th, &size);
    std::vector<uint8_t> text(size, 0x5A);
    Result r{route == 0 ? yobl_ocr_BitmapToTextImg(bmp.info.data(), bmp.bits.data(), flags, p, text.data())
                        : bitmap_to_text_image_doc(bmp.info.data(), bmp.bits.data(), flags, p, text.data(),
                                                   route == 2, 0, 1),
             {}};
    testpage::Grey truth(static_cast<int>(tw), static_cast<int>(th), 1, 255);
    EXPECT_TRUE(testpage::DrawText(truth, words, 12, dpi * p.scale, 12 * p.scale, 60 * p.scale));
    r.a = testpage::Compare(text.data(), static_cast<int>(size / th), truth, 1);
    return r;
}

TEST(BitmapToTextImgColour, ColouredTextBecomesItsInk) {
    // Stated tolerance: 85 % of the ink found and 85 % of the set pixels on
    // ink, within one pixel, at scales 1 and 2.
    struct Case {
        const char* what;
        Rgb ink, ground;
    };
    const Case cases[] = {{"grey on white", {20, 20, 20}, {235, 235, 235}},
                          {"dark blue on pale yellow", {20, 30, 140}, {250, 240, 190}},
                          {"green on pink", {10, 120, 30}, {250, 210, 220}}};
    for (const Case& c : cases)
        for (int dpi : {300, 200}) {
            SCOPED_TRACE(testing::Message() << c.what << " " << dpi << " dpi");
            const Result r = ConvertLine(c.ink, c.ground, dpi, 0);
            EXPECT_EQ(r.status, 0u);
            EXPECT_GT(r.a.ink, 500);
            EXPECT_GE(r.a.recall, 0.85) << r.a.set << " of " << r.a.ink;
            EXPECT_GE(r.a.precision, 0.85);
        }
}

TEST(BitmapToTextImgColour, ScaleOutsideOneToThreeIsRefused) {
    // The colour route's interpolation serves scales 1 to 3; a larger scale
    // from a caller is a bad argument, not a write past the weight table.
    testpage::Grey cover(200, 60, 4, 255);
    ASSERT_TRUE(testpage::DrawText(cover, "Scale", 12, 100, 8, 40));
    const ColourBitmap bmp(cover, {20, 30, 140}, {250, 240, 190});
    TextImgPara p{};
    uint32_t tw = 0, th = 0, size = 0;
    yobl_ocr_ExtractTextPara(100, cover.width, cover.height, &p, &tw, &th, &size);
    ASSERT_EQ(p.scale, 3);
    p.scale = 4;
    std::vector<uint8_t> text(static_cast<size_t>(text_image_row_bytes((cover.width - 1) * 4 + 1)) *
                                  ((cover.height - 1) * 4 + 1),
                              0);
    EXPECT_EQ(yobl_ocr_BitmapToTextImg(bmp.info.data(), bmp.bits.data(), 0, p, text.data()), 0x60002u);
    EXPECT_EQ(bitmap_to_text_image_doc(bmp.info.data(), bmp.bits.data(), 0, p, text.data(), 1, 0, 1), 0x60002u);
    p.scale = 3;
    EXPECT_EQ(yobl_ocr_BitmapToTextImg(bmp.info.data(), bmp.bits.data(), 0, p, text.data()), 0u);
}

TEST(BitmapToTextImgColour, HueAloneSeparatesRedFromBlueOfEqualLightness) {
    // Red ink (lightness 108) on blue ground (lightness 108): the grey route
    // sees next to nothing, the colour planes find the text.
    const Rgb red{220, 60, 60}, blue{60, 105, 255};
    const Result grey_route = ConvertLine(red, blue, 300, 0x02);
    const Result colour = ConvertLine(red, blue, 300, 0);
    EXPECT_EQ(colour.status, 0u);
    EXPECT_LT(grey_route.a.recall, 0.5);
    EXPECT_GE(colour.a.recall, 0.8) << colour.a.set << " of " << colour.a.ink;
    EXPECT_GE(colour.a.precision, 0.8);
}

TEST(BitmapToTextImgColour, DocumentBodyWithAndWithoutEdgeAssistance) {
    // The document flows' body (single-threaded edge stage, border cleanup)
    // keeps the same tolerance, with edge assistance too; on a page without
    // text nothing is set.
    for (int route : {1, 2}) {
        SCOPED_TRACE(route);
        const Result r = ConvertLine({150, 20, 20}, {245, 235, 200}, 300, 0, "Stamp 99", route);
        EXPECT_EQ(r.status, 0u);
        EXPECT_GE(r.a.recall, 0.85) << r.a.set << " of " << r.a.ink;
        EXPECT_GE(r.a.precision, 0.85);
        const Result blank = ConvertLine({150, 20, 20}, {245, 235, 200}, 300, 0, "", route);
        EXPECT_EQ(blank.status, 0u);
        EXPECT_EQ(blank.a.set, 0);
    }
}

TEST(BitmapToTextImgColour, PaletteDepths) {
    // The same text as 1-, 4- and 8-bit palette bitmaps: the lightness of
    // the palette entries carries it.
    testpage::Grey page(420, 70, 4, 255);
    ASSERT_TRUE(testpage::DrawText(page, "Depth 148", 12, 300, 10, 50));
    TextImgPara p{};
    uint32_t tw = 0, th = 0, size = 0;
    yobl_ocr_ExtractTextPara(300, page.width, page.height, &p, &tw, &th, &size);
    for (int depth : {1, 4, 8}) {
        SCOPED_TRACE(depth);
        const int colours = 1 << depth;
        plat::BITMAPINFOHEADER hd{};
        hd.biSize = 40;
        hd.biWidth = page.width;
        hd.biHeight = page.height;
        hd.biPlanes = 1;
        hd.biBitCount = static_cast<uint16_t>(depth);
        std::vector<uint8_t> info(40 + 4 * colours);
        std::memcpy(info.data(), &hd, 40);
        for (int i = 0; i < colours; ++i) {
            const int v = i * 255 / (colours - 1);
            info[40 + 4 * i] = info[41 + 4 * i] = info[42 + 4 * i] = static_cast<uint8_t>(v);
        }
        const int stride = (page.width * depth + 31) / 32 * 4;
        std::vector<uint8_t> bits(static_cast<size_t>(stride) * page.height, 0);
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                const int index = page.at(x, y) * (colours - 1) / 255;
                const int bit = x * depth;
                bits[static_cast<size_t>(y) * stride + bit / 8] |=
                    static_cast<uint8_t>(index << (8 - depth - bit % 8));
            }
        std::vector<uint8_t> text(size, 0x5A);
        ASSERT_EQ(yobl_ocr_BitmapToTextImg(info.data(), bits.data(), 0, p, text.data()), 0u);
        const testpage::Agreement a = testpage::Compare(text.data(), static_cast<int>(size / th), page, 1);
        EXPECT_GE(a.recall, 0.85) << a.set << " of " << a.ink;
        EXPECT_GE(a.precision, 0.85);
    }
}

TEST(BitmapToPlanes, GreyAndColourPixels) {
    // Pure grey 24-bit pixels give C1 = C2 = 128; a colour pixel its
    // differences, truncated toward zero.
    plat::BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = 3;
    hd.biHeight = 1;
    hd.biBitCount = 24;
    const uint8_t bits[12] = {77, 77, 77, 0, 0, 255, 200, 100, 1, 0, 0, 0};  // B, G, R
    uint8_t y[3], c1[3], c2[3];
    ASSERT_EQ(bitmap_to_planes(&hd, bits, y, c1, c2), 0);
    EXPECT_EQ(y[0], 77);
    EXPECT_EQ(c1[0], 128);
    EXPECT_EQ(c2[0], 128);
    EXPECT_EQ(y[1], (306 * 255 + 512) >> 10);
    EXPECT_EQ(c1[1], 128 + 127);
    EXPECT_EQ(c2[1], 128);
    EXPECT_EQ(c1[2], 128 + (1 - 200) / 2);  // -99, toward zero
    EXPECT_EQ(c2[2], 128 + (100 - 200) / 2);
    hd.biBitCount = 16;
    EXPECT_EQ(bitmap_to_planes(&hd, bits, y, c1, c2), 8);
}

TEST(ReducedEdgeStage, SizesAndBoxesBack) {
    std::vector<uint8_t> plane(1001 * 701);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i % 1001 + i / 1001);
    uint8_t* small = nullptr;
    ASSERT_EQ(subsample_plane(plane.data(), 1001, 701, 2, &small), 0);
    EXPECT_EQ(small[0], plane[0]);
    EXPECT_EQ(small[350 * 501 + 500], plane[700 * 1001 + 1000]);
    EXPECT_EQ(small[3 * 501 + 7], plane[6 * 1001 + 14]);
    OCR_FREE(small);
    LabelRect r[2] = {};
    r[0].x1 = r[0].y1 = 10;
    r[0].x2 = r[0].y2 = 20;
    r[1].x1 = 499;
    r[1].y1 = 349;
    r[1].x2 = 500;
    r[1].y2 = 350;
    scale_label_rects_up(r, 2, 2, 1001, 701);
    EXPECT_EQ(r[0].x1, 20);
    EXPECT_EQ(r[0].y1, 20);
    EXPECT_EQ(r[0].x2, 41);
    EXPECT_EQ(r[0].y2, 41);
    EXPECT_EQ(r[1].x2, 1000);
    EXPECT_EQ(r[1].y2, 700);
}

}  // namespace
