// Figure contours removed by recognition, through the engine library of the
// tree started with its dictionaries: a frame drawn around letters that read
// as text is left out of the text image, a frame around letters that figure
// fragments also read as is kept. Letters in DejaVu Sans (a face the
// dictionary builder never saw) at 14 point, 300 dpi.
#include "ocr/Color/TextImage.h"
#include "ocr/base/tests/OrientocrLibrary.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ExtractFn = decltype(&yobl_ocr_ExtractTextPara);
using GrayToTextFn = decltype(&yobl_ocr_GrayToTextImg);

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

// Whether the middle of the frame's top edge reaches the text image.
bool FrameDrawn(Engine& engine, const std::string& letters) {
    ExtractFn extract = nullptr;
    GrayToTextFn to_text = nullptr;
    engine.e.Bind(extract, "yobl_ocr_ExtractTextPara");
    engine.e.Bind(to_text, "yobl_ocr_GrayToTextImg");
    EXPECT_TRUE(extract && to_text);
    if (!extract || !to_text) return false;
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
    EXPECT_EQ(to_text(page.pixels.data(), page.width, page.height, 0x01, p, text.data()), 0u);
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

}  // namespace
