// The conversion exports of the engine library, loaded from the tree as the
// orientation plug-in loads it and bound by name.
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/TextImage.h"
#include "ocr/base/tests/OrientocrLibrary.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ExtractFn = decltype(&yobl_ocr_ExtractTextPara);
using GrayToTextFn = decltype(&yobl_ocr_GrayToTextImg);
using BinParaFn = decltype(&yobl_ocr_GrayToBinImgPara);
using GrayToBinFn = decltype(&yobl_ocr_GrayToBinImg);
using ColorToGrayFn = decltype(&yobl_ocr_ColorToGrayImg);
using BitmapToGrayFn = decltype(&yobl_ocr_BitmapToGrayImg);
using BitmapToBinFn = decltype(&yobl_ocr_BitmapToBinImg);
using FreeDocFn = int32_t (*)(void*, void*);

TEST(ConversionExports, AreBoundByNameAndWork) {
    ocrtest::Orientocr engine;
    ASSERT_NE(engine.module, nullptr);
    ExtractFn extract = nullptr;
    GrayToTextFn to_text = nullptr;
    BinParaFn bin_para = nullptr;
    GrayToBinFn to_bin = nullptr;
    ColorToGrayFn colour = nullptr;
    BitmapToGrayFn bitmap = nullptr;
    BitmapToBinFn bitmap_bin = nullptr;
    FreeDocFn free_doc = nullptr;
    engine.Bind(extract, "yobl_ocr_ExtractTextPara");
    engine.Bind(to_text, "yobl_ocr_GrayToTextImg");
    engine.Bind(bin_para, "yobl_ocr_GrayToBinImgPara");
    engine.Bind(to_bin, "yobl_ocr_GrayToBinImg");
    engine.Bind(colour, "yobl_ocr_ColorToGrayImg");
    engine.Bind(bitmap, "yobl_ocr_BitmapToGrayImg");
    engine.Bind(bitmap_bin, "yobl_ocr_BitmapToBinImg");
    engine.Bind(free_doc, "yobl_ocr_free_document_structure");
    ASSERT_TRUE(extract && to_text && bin_para && to_bin && colour && bitmap && bitmap_bin && free_doc);

    // A blank page: a clear text image.
    testpage::Grey page(640, 100, 4, 230);
    TextImgPara p{};
    uint32_t tw = 0, th = 0, size = 0;
    EXPECT_EQ(extract(200, page.width, page.height, &p, &tw, &th, &size), 0u);
    EXPECT_EQ(p.scale, 2);
    std::vector<uint8_t> text(size, 0xFF);
    EXPECT_EQ(to_text(page.pixels.data(), page.width, page.height, 0, p, text.data()), 0u);
    for (uint8_t b : text) ASSERT_EQ(b, 0);

    // Text to 1 bit at 200 dpi (scale 2, window 5).
    ASSERT_TRUE(testpage::DrawText(page, "Export 42", 12, 100, 10, 60, 10));
    BinImgPara bp{};
    EXPECT_EQ(bin_para(200, page.width, page.height, &bp, &tw, &th, &size), 0u);
    std::vector<uint8_t> bin(size, 0);
    EXPECT_EQ(to_bin(page.pixels.data(), page.width, page.height, bp.global_weight, bp.scale, bp.window,
                     bp.local_weight, bin.data()),
              0u);
    int set = 0;
    for (uint8_t b : bin) set += __builtin_popcount(b);
    EXPECT_GT(set, 200);
    std::vector<uint8_t> rgb(4 * 3, 255), grey(4, 0);
    EXPECT_EQ(colour(rgb.data(), 1, 1, grey.data()), 0u);
    EXPECT_EQ(grey[0], static_cast<uint8_t>(0.587 * 255 + 0.299 * 255 + 0.114 * 255));
    EXPECT_EQ(free_doc(nullptr, nullptr), 0);
}

}  // namespace
