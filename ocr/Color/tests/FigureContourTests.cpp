// Figure-contour removal where the engine has not been started: every
// recognition fails, so only the size rule removes regions; and the table
// of confusable codes.
#include "ocr/Color/FigureContours.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LabelRect FigureBox(int x1, int y1, int x2, int y2) {
    LabelRect r{};
    r.x1 = static_cast<uint16_t>(x1);
    r.y1 = static_cast<uint16_t>(y1);
    r.x2 = static_cast<uint16_t>(x2);
    r.y2 = static_cast<uint16_t>(y2);
    return r;
}

TEST(ConfusableCodes, TableMembers) {
    for (uint16_t c : {0x0041, 0x0042, 0x004F, 0x0021, 0x8141, 0x986A, 0xC4DE, 0xCCDF})
        EXPECT_TRUE(is_confusable_code(c)) << std::hex << c;
    for (uint16_t c : {0x0043, 0x0065, 0x0067, 0x0052, 0x0000, 0x82A0, 0xFFFF})
        EXPECT_FALSE(is_confusable_code(c)) << std::hex << c;
}

TEST(RemoveFigureContours, WithoutRecognitionOnlyTheLargeGo) {
    // A frame of extent 301 around a letter, a frame of extent 300 around
    // another, each with the letter's box inside. Recognition fails for all
    // (no engine started), so the letters and the 300 frame are kept and
    // the 301 frame is removed; the mask keeps only the kept boxes' pixels.
    testpage::Grey page(700, 200, 1, 235);
    page.fill(10, 10, 310, 12, 0);       // top edge of the 301-wide frame
    page.fill(400, 10, 699, 12, 0);      // top edge of the 300-wide frame
    ASSERT_TRUE(testpage::DrawText(page, "C", 14, 300, 100, 100));
    ASSERT_TRUE(testpage::DrawText(page, "e", 14, 300, 500, 100));
    std::vector<uint8_t> grey(static_cast<size_t>(page.width) * page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) grey[static_cast<size_t>(y) * page.width + x] = page.at(x, y);
    const int row = (page.width + 7) / 8;
    std::vector<uint8_t> mask(static_cast<size_t>(row) * page.height, 0);
    auto set = [&](int x, int y) { mask[static_cast<size_t>(y) * row + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7)); };
    set(10, 10);
    set(310, 150);
    set(100, 90);
    set(400, 10);
    set(699, 150);
    set(505, 90);
    std::vector<LabelRect> rects = {FigureBox(10, 10, 310, 150), FigureBox(95, 70, 125, 100), FigureBox(400, 10, 699, 150),
                                    FigureBox(495, 75, 520, 100)};
    uint8_t* out_mask = nullptr;
    LabelRect* out = nullptr;
    uint16_t n = 0;
    ASSERT_EQ(remove_figure_contours(grey.data(), page.width, page.height, mask.data(), rects.data(), 4, 1, 0.15, 1.0,
                                     -0.1, &out_mask, &out, &n),
              0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0].x1, 95);
    EXPECT_EQ(out[1].x1, 400);
    EXPECT_EQ(out[2].x1, 495);
    for (int i = 0; i < n; ++i) EXPECT_EQ(out[i].id, i + 1);
    EXPECT_EQ(rects[0].spare32, kFigureRemoved);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(rects[i].spare32, kFigureKept);
    auto bit = [&](int x, int y) { return (out_mask[static_cast<size_t>(y) * row + (x >> 3)] >> (7 - (x & 7))) & 1; };
    EXPECT_EQ(bit(10, 10), 0);
    EXPECT_EQ(bit(310, 150), 0);
    EXPECT_EQ(bit(100, 90), 1);
    EXPECT_EQ(bit(400, 10), 1);
    EXPECT_EQ(bit(699, 150), 1);
    EXPECT_EQ(bit(505, 90), 1);
    OCR_FREE(out_mask);
    OCR_FREE(out);
}

TEST(RemoveFigureContoursColour, TreeStatusesWithoutRecognition) {
    // The same page on three planes: the 301 frame is dropped at once, the
    // 300 frame and the letter inside it are checked and kept (nothing is
    // read), and a lone letter is kept as isolated without a check.
    testpage::Grey page(700, 200, 1, 235);
    page.fill(400, 10, 699, 12, 0);
    ASSERT_TRUE(testpage::DrawText(page, "e", 14, 300, 500, 100));
    ASSERT_TRUE(testpage::DrawText(page, "C", 14, 300, 100, 100));
    std::vector<uint8_t> grey(static_cast<size_t>(page.width) * page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) grey[static_cast<size_t>(y) * page.width + x] = page.at(x, y);
    const int row = (page.width + 7) / 8;
    std::vector<uint8_t> mask(static_cast<size_t>(row) * page.height, 0xFF);
    const std::vector<LabelRect> rects = {FigureBox(10, 10, 310, 150), FigureBox(95, 70, 125, 100), FigureBox(400, 10, 699, 150),
                                          FigureBox(495, 75, 520, 100)};
    uint8_t* out_mask = nullptr;
    LabelRect* out = nullptr;
    uint16_t n = 0;
    ASSERT_EQ(remove_figure_contours_colour(grey.data(), grey.data(), grey.data(), mask.data(), page.width, page.height,
                                            rects.data(), 4, 1, 0.15, 1.0, -0.1, &out_mask, &out, &n),
              0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0].x1, 95);
    EXPECT_EQ(out[0].spare32, kFigureIsolated);
    EXPECT_EQ(out[1].x1, 400);
    EXPECT_EQ(out[1].spare32, kFigureKept);
    EXPECT_EQ(out[2].x1, 495);
    EXPECT_EQ(out[2].spare32, kFigureKept);
    auto bit = [&](int x, int y) { return (out_mask[static_cast<size_t>(y) * row + (x >> 3)] >> (7 - (x & 7))) & 1; };
    EXPECT_EQ(bit(20, 20), 0);   // only in the dropped frame
    EXPECT_EQ(bit(96, 71), 1);   // in the isolated letter
    EXPECT_EQ(bit(450, 20), 1);  // in the kept frame
    OCR_FREE(out_mask);
    OCR_FREE(out);
}

TEST(RemoveFigureContours, NoRegions) {
    std::vector<uint8_t> grey(64, 200), mask(8, 0);
    uint8_t* out_mask = nullptr;
    LabelRect* out = nullptr;
    uint16_t n = 7;
    ASSERT_EQ(remove_figure_contours(grey.data(), 8, 8, mask.data(), nullptr, 0, 1, 0.15, 1.0, -0.1, &out_mask, &out,
                                     &n),
              0);
    EXPECT_EQ(n, 0);
    OCR_FREE(out_mask);
    OCR_FREE(out);
}

}  // namespace
