// The conversion exports of the engine library, loaded from the tree as the
// orientation plug-in loads it and bound by name.
#include "ocr/Color/CalcPptArea.h"
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/TextImage.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tests/OrientocrLibrary.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using ExtractFn = decltype(&yobl_ocr_ExtractTextPara);
using GrayToTextFn = decltype(&yobl_ocr_GrayToTextImg);
using BitmapToTextFn = decltype(&yobl_ocr_BitmapToTextImg);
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
    BitmapToTextFn bitmap_text = nullptr;
    engine.Bind(bitmap_text, "yobl_ocr_BitmapToTextImg");
    engine.Bind(extract, "yobl_ocr_ExtractTextPara");
    engine.Bind(to_text, "yobl_ocr_GrayToTextImg");
    engine.Bind(bin_para, "yobl_ocr_GrayToBinImgPara");
    engine.Bind(to_bin, "yobl_ocr_GrayToBinImg");
    engine.Bind(colour, "yobl_ocr_ColorToGrayImg");
    engine.Bind(bitmap, "yobl_ocr_BitmapToGrayImg");
    engine.Bind(bitmap_bin, "yobl_ocr_BitmapToBinImg");
    engine.Bind(free_doc, "yobl_ocr_free_document_structure");
    ASSERT_TRUE(extract && to_text && bin_para && to_bin && colour && bitmap && bitmap_bin && free_doc && bitmap_text);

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

// The parameter export refuses what it cannot answer: a null output, and a
// page whose text image has no 32-bit size (a caller allocating a wrapped
// size would be overrun by the conversion). A refused call writes nothing.
TEST(ConversionExports, TextParametersRefuseNullOutputsAndSizesBeyond32Bits) {
    ocrtest::Orientocr engine;
    ExtractFn extract = nullptr;
    engine.Bind(extract, "yobl_ocr_ExtractTextPara");
    ASSERT_NE(extract, nullptr);
    TextImgPara p{};
    uint32_t tw = 0, th = 0, size = 0;
    EXPECT_EQ(extract(100, 64, 64, nullptr, &tw, &th, &size), 0x60002u);
    EXPECT_EQ(extract(100, 64, 64, &p, nullptr, &th, &size), 0x60002u);
    EXPECT_EQ(extract(100, 64, 64, &p, &tw, nullptr, &size), 0x60002u);
    EXPECT_EQ(extract(100, 64, 64, &p, &tw, &th, nullptr), 0x60002u);
    const struct {
        uint32_t dpi, width, height, status, tw, th, size;
    } cases[] = {
        // 209 998 rows of 26 252 bytes: 5 512 867 496 bytes, beyond 32 bits.
        {100, 70000, 70000, 0x60009, 0, 0, 0},
        {300, 0xFFFFFFFF, 2, 0x60009, 0, 0, 0},  // a width beyond the conversions' signed sizes
        {300, 65536, 65535, 0, 65536, 65535, 65535u * 8192u},  // the largest 1:1 page fits
        {100, 1, 1, 0, 1, 1, 4},
    };
    for (const auto& c : cases) {
        tw = th = size = 7;
        p = TextImgPara{};
        EXPECT_EQ(extract(c.dpi, c.width, c.height, &p, &tw, &th, &size), c.status) << c.width;
        if (c.status) {
            EXPECT_EQ(tw, 7u);
            EXPECT_EQ(size, 7u);
            EXPECT_EQ(p.scale, 0);
        } else {
            EXPECT_EQ(tw, c.tw);
            EXPECT_EQ(th, c.th);
            EXPECT_EQ(size, c.size);
        }
    }
}

// The 4:3 area pair bound by name: a dark 480 x 360 slide on a light page
// whose right side leans by 0.01 pixel a row is found with that lean, and
// the arrays go back through the end export.
TEST(ConversionExports, FourByThreeAreasThroughTheEngine) {
    using CalcFn = decltype(&yobl_ocr_CalcPptArea);
    using EndFn = decltype(&yobl_ocr_end_CalcPptArea);
    ocrtest::Orientocr engine;
    ASSERT_NE(engine.module, nullptr);
    CalcFn calc = nullptr;
    EndFn end = nullptr;
    engine.Bind(calc, "yobl_ocr_CalcPptArea");
    engine.Bind(end, "yobl_ocr_end_CalcPptArea");
    ASSERT_TRUE(calc && end);
    const int width = 1001, height = 700, stride = (width + 3) / 4 * 4;
    std::vector<uint8_t> page(static_cast<size_t>(stride) * height, 240);
    for (int y = 150; y < 510; ++y) {
        const int right = 619 + static_cast<int>((y - 150) * 0.01 + 0.5);
        for (int x = 140; x <= right; ++x) page[static_cast<size_t>(y) * stride + x] = 25;
    }
    OcrBox* boxes = nullptr;
    float *left = nullptr, *right = nullptr, *top = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(calc(page.data(), width, height, 1, &boxes, &left, &right, &top, &count), 0);
    ASSERT_GT(count, 0);
    int found = 0;
    for (int i = 0; i < count; ++i) {
        if (std::abs(boxes[i].x1 - 140) > 3 || std::abs(boxes[i].y1 - 150) > 3 || std::abs(boxes[i].x2 - 623) > 3 ||
            std::abs(boxes[i].y2 - 509) > 3)
            continue;
        ++found;
        EXPECT_NEAR(left[i], 0.0f, 0.0035f) << i;
        EXPECT_NEAR(right[i], -0.01f, 0.0035f) << i;
        EXPECT_NEAR(top[i], 0.0f, 0.0035f) << i;
    }
    EXPECT_GT(found, 0);
    EXPECT_EQ(end(boxes, left, right, top, count), 0);
    // A light page alone: nothing, four null arrays.
    std::vector<uint8_t> blank(static_cast<size_t>(stride) * height, 240);
    ASSERT_EQ(calc(blank.data(), width, height, 1, &boxes, &left, &right, &top, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(!boxes && !left && !right && !top);
    EXPECT_EQ(end(boxes, left, right, top, count), 0);
}

TEST(ConversionExports, DrawnTextBecomesItsInkThroughTheEngine) {
    // The calling order of the engine's callers against the library itself,
    // with its own nesting merge: parameters, a buffer of the returned size
    // (garbage in it), conversion. A line of text over a ruled line, at each
    // scale; the truth is the same text drawn at the text-image resolution.
    // Tolerance: 90 % of the ink found (85 % at scale 3, where a 120 dpi
    // page is interpolated to three times its size) and 90 % of the set
    // pixels on ink, within one pixel; the rule's middle clear.
    ocrtest::Orientocr engine;
    ASSERT_NE(engine.module, nullptr);
    ExtractFn extract = nullptr;
    GrayToTextFn to_text = nullptr;
    engine.Bind(extract, "yobl_ocr_ExtractTextPara");
    engine.Bind(to_text, "yobl_ocr_GrayToTextImg");
    ASSERT_TRUE(extract && to_text);
    struct Case {
        int dpi;
        double points;
        uint32_t flags;
        int scale;
        double recall;
    };
    for (const Case c : {Case{300, 10, 0, 1, 0.9}, Case{200, 12, 0x10, 2, 0.9}, Case{120, 14, 0, 3, 0.85}}) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi " << c.points << " pt flags " << c.flags);
        const int w = c.dpi * 4 + 1, h = c.dpi / 2;
        testpage::Grey page(w, h, 4, 230);
        const int base = h / 2, rule_y = base + c.dpi / 10;
        const char* line = "Korvane 2048 pages";
        ASSERT_TRUE(testpage::DrawText(page, line, c.points, c.dpi, 20, base, 20));
        page.fill(10, rule_y, w - 10, rule_y + 1, 40);

        TextImgPara p{};
        uint32_t tw = 0, th = 0, size = 0;
        ASSERT_EQ(extract(c.dpi, w, h, &p, &tw, &th, &size), 0u);
        ASSERT_EQ(p.scale, c.scale);
        std::vector<uint8_t> text(size, 0x5A);
        ASSERT_EQ(to_text(page.pixels.data(), w, h, c.flags, p, text.data()), 0u);
        const int row_bytes = static_cast<int>(size / th);

        testpage::Grey truth(static_cast<int>(tw), static_cast<int>(th), 1, 255);
        ASSERT_TRUE(testpage::DrawText(truth, line, c.points, c.dpi * c.scale, 20 * c.scale, base * c.scale, 0));
        truth.height = (rule_y - 4) * c.scale;
        const testpage::Agreement a = testpage::Compare(text.data(), row_bytes, truth, 1);
        EXPECT_GT(a.ink, 500);
        EXPECT_GE(a.recall, c.recall) << a.set << " set of " << a.ink;
        EXPECT_GE(a.precision, 0.9);
        int rule_set = 0, rule_all = 0;
        for (int x = 100 * c.scale; x < (w - 100) * c.scale; ++x)
            for (int y = rule_y * c.scale; y <= (rule_y + 1) * c.scale; ++y) {
                ++rule_all;
                rule_set += testpage::Bit(text.data(), row_bytes, x, y);
            }
        EXPECT_LT(rule_set, rule_all / 20);
    }
}

}  // namespace
