// Figure contours removed by recognition, through the engine library of the
// tree started with its dictionaries: a frame drawn around letters that read
// as text is left out of the text image, a frame around letters that figure
// fragments also read as is kept. Letters in DejaVu Sans (a face the
// dictionary builder never saw) at 14 point, 300 dpi.
#include "ocr/Color/TextImage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/base/Bitmap.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ExtractFn = decltype(&yobl_ocr_ExtractTextPara);
using GrayToTextFn = decltype(&yobl_ocr_GrayToTextImg);
using BitmapToTextFn = decltype(&yobl_ocr_BitmapToTextImg);

struct Engine {
    ocrtest::Orientocr e;
    uint32_t start = 1;
    Engine() {
        const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        if (!e.init) return;
        start = e.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                       p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        if (start == 0) start = e.initMqdf((dir + "3all_reduceM.mqdf").c_str());
    }
};

// Whether the middle of the frame's top edge reaches the text image, by the
// grey conversion or by the colour one (the page as dark red on cream).
bool FrameDrawn(Engine& engine, const std::string& letters, bool colour = false) {
    ExtractFn extract = nullptr;
    GrayToTextFn to_text = nullptr;
    BitmapToTextFn bitmap_text = nullptr;
    engine.e.Bind(extract, "yobl_ocr_ExtractTextPara");
    engine.e.Bind(to_text, "yobl_ocr_GrayToTextImg");
    engine.e.Bind(bitmap_text, "yobl_ocr_BitmapToTextImg");
    EXPECT_TRUE(extract && to_text && bitmap_text);
    if (!extract || !to_text || !bitmap_text) return false;
    // A 200 x 100 frame, 3 pixels thick, the letters well inside it.
    testpage::Grey page(300, 160, 4, 235);
    const int x0 = 40, y0 = 30, x1 = 239, y1 = 129;
    page.fill(x0, y0, x1, y0 + 2, 0);
    page.fill(x0, y1 - 2, x1, y1, 0);
    page.fill(x0, y0, x0 + 2, y1, 0);
    page.fill(x1 - 2, y0, x1, y1, 0);
    EXPECT_TRUE(testpage::DrawText(page, letters, 14, 300, 80, 95));
    TextImgPara p{};
    uint32_t tw = 0, th = 0, size = 0;
    extract(300, page.width, page.height, &p, &tw, &th, &size);
    std::vector<uint8_t> text(size);
    if (colour) {
        plat::BITMAPINFOHEADER hd{};
        hd.biSize = 40;
        hd.biWidth = page.width;
        hd.biHeight = page.height;
        hd.biPlanes = 1;
        hd.biBitCount = 24;
        const int stride = (page.width * 3 + 3) & ~3;
        std::vector<uint8_t> bits(static_cast<size_t>(stride) * page.height);
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                const int c = 255 - page.at(x, y) * 255 / 235;
                uint8_t* px = &bits[static_cast<size_t>(y) * stride + 3 * x];
                px[0] = static_cast<uint8_t>(200 - 170 * c / 255);
                px[1] = static_cast<uint8_t>(240 - 220 * c / 255);
                px[2] = static_cast<uint8_t>(250 - 110 * c / 255);
            }
        EXPECT_EQ(bitmap_text(&hd, bits.data(), 0x01, p, text.data()), 0u);
    } else {
        EXPECT_EQ(to_text(page.pixels.data(), page.width, page.height, 0x01, p, text.data()), 0u);
    }
    const int row = static_cast<int>(size / th);
    int set = 0;
    for (int x = 120; x < 160; ++x) set += testpage::Bit(text.data(), row, x, y0 + 1);
    return set > 30;
}

TEST(FigureContoursByRecognition, FrameAroundTextGoesFrameAroundFragmentsStays) {
    Engine engine;
    ASSERT_EQ(engine.start, 0u);
    // Isolated letters may be read at either width, so the letters are
    // chosen to hold at both: R is no figure fragment in either form, so
    // the frame encloses text and is removed; B, O and D are codes that
    // fragments read as in both forms, so the frame stays.
    EXPECT_FALSE(FrameDrawn(engine, "BOR"));
    EXPECT_TRUE(FrameDrawn(engine, "BOD"));
}

TEST(FigureContoursByRecognition, ColourPagesToo) {
    Engine engine;
    ASSERT_EQ(engine.start, 0u);
    EXPECT_FALSE(FrameDrawn(engine, "BOR", true));
    EXPECT_TRUE(FrameDrawn(engine, "BOD", true));
}

}  // namespace
