// Grey text images of pages drawn by code: the parameters, the calling
// order and the text image against the ink of the drawn text.
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/TextImage.h"
#include "ocr/base/tools/Label.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Test double of the nesting merge: boxes inside another box are absorbed;
// the outer boxes go into the caller's array, as the engine's merge does.
int NestDouble(const LabelRect* rects, uint16_t count, LabelRect** out, uint16_t* out_count) {
    uint16_t n = 0;
    for (int i = 0; i < count; ++i) {
        bool inside = false;
        for (int j = 0; j < count && !inside; ++j) {
            if (i == j) continue;
            const LabelRect &a = rects[i], &b = rects[j];
            const bool within = a.x1 >= b.x1 && a.y1 >= b.y1 && a.x2 <= b.x2 && a.y2 <= b.y2;
            const bool same = a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
            inside = within && (!same || j < i);
        }
        if (!inside) (*out)[n++] = rects[i];
    }
    *out_count = n;
    return 0;
}

TEST(ExtractTextPara, ScaleSizeAndRowBytes) {
    struct Case {
        uint32_t dpi, w, h;
        int scale;
        uint32_t tw, th, size;
    };
    const Case cases[] = {{125, 10, 10, 3, 28, 28, 28 * 4},  {126, 10, 10, 2, 19, 19, 19 * 4},
                          {275, 10, 10, 2, 19, 19, 19 * 4},  {276, 10, 10, 1, 10, 10, 10 * 4},
                          {300, 1, 1, 1, 1, 1, 4},           {300, 33, 2, 1, 33, 2, 16},
                          {100, 33, 2, 3, 97, 4, 16 * 4},    {200, 0, 5, 2, 0, 0, 0}};
    for (const Case& c : cases) {
        TextImgPara p{};
        uint32_t tw = 0, th = 0, size = 0;
        EXPECT_EQ(yobl_ocr_ExtractTextPara(c.dpi, c.w, c.h, &p, &tw, &th, &size), 0u);
        EXPECT_EQ(p.scale, c.scale) << c.dpi;
        EXPECT_EQ(p.window_factor, 1.0);
        EXPECT_EQ(p.niblack_k, -0.1);
        EXPECT_EQ(tw, c.tw) << c.dpi;
        EXPECT_EQ(th, c.th) << c.dpi;
        EXPECT_EQ(size, c.size) << c.dpi;
    }
}

// The calling order of the engine: parameters, a buffer of the returned
// size (filled with garbage here: the conversion clears it), conversion.
struct Converted {
    uint32_t status;
    uint32_t width, height, row_bytes;
    std::vector<uint8_t> bits;
};
Converted Convert(const testpage::Grey& page, int dpi, uint32_t flags, NestedMergeFn nest) {
    TextImgPara p{};
    Converted c{};
    uint32_t size = 0;
    yobl_ocr_ExtractTextPara(dpi, page.width, page.height, &p, &c.width, &c.height, &size);
    c.bits.assign(size, 0xA5);
    c.row_bytes = size / c.height;
    c.status = nest ? gray_to_text_image(page.pixels.data(), page.width, page.height, flags, p, c.bits.data(), nest)
                    : yobl_ocr_GrayToTextImg(page.pixels.data(), page.width, page.height, flags, p, c.bits.data());
    return c;
}

TEST(GrayToTextImg, BlankPageAndMissingPixels) {
    const testpage::Grey blank(101, 60, 4, 235);
    const Converted c = Convert(blank, 300, 0, nullptr);
    EXPECT_EQ(c.status, 0u);
    for (uint8_t b : c.bits) ASSERT_EQ(b, 0);
    TextImgPara p{1, 0, 1.0, -0.1};
    std::vector<uint8_t> out(64);
    EXPECT_EQ(yobl_ocr_GrayToTextImg(nullptr, 8, 8, 0, p, out.data()), 0x60002u);
}

TEST(GrayToTextImg, FiguresByRecognitionKeepTextWhenNothingIsRead) {
    // The engine is not started here, so recognition reads nothing and the
    // small regions all stay: the text still reaches the text image.
    testpage::Grey page(200, 60, 4, 235);
    ASSERT_TRUE(testpage::DrawText(page, "Kx", 12, 300, 10, 45));
    const Converted c = Convert(page, 300, 0x01, NestDouble);
    EXPECT_EQ(c.status, 0u);
    int set = 0;
    for (uint8_t b : c.bits) set += __builtin_popcount(b);
    EXPECT_GT(set, 100);
}

TEST(GrayToTextImg, DrawnTextBecomesItsInk) {
    // A line of 10 and 12 point text at 300 and 200 dpi, with a ruled line
    // under it and faint paper texture; the truth is the same text drawn at
    // the text-image resolution. Stated tolerance: 90 % of the ink found
    // and 90 % of the set pixels on ink, within one pixel; the rule's middle
    // stays clear.
    struct Case {
        int dpi;
        double points;
        uint32_t flags;
    };
    for (const Case c : {Case{300, 10, 0}, Case{300, 12, 0x10}, Case{200, 12, 0}, Case{200, 10, 0x08},
                         Case{300, 12, 0x0C}, Case{300, 10, 0x04}}) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi " << c.points << " pt flags " << c.flags);
        const int scale = c.dpi <= 125 ? 3 : (c.dpi <= 275 ? 2 : 1);
        const int w = c.dpi * 5, h = c.dpi / 2;
        testpage::Grey page(w, h, 4, 232);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) page.at(x, y) = static_cast<uint8_t>(228 + ((x * 7 + y * 13) % 9));
        const int base = h / 2;
        ASSERT_TRUE(testpage::DrawText(page, "Korvane scans 4096 pages", c.points, c.dpi, 20, base, 25));
        const int rule_y = base + c.dpi / 10;
        page.fill(10, rule_y, w - 10, rule_y + 2, 40);
        const Converted out = Convert(page, c.dpi, c.flags, NestDouble);
        ASSERT_EQ(out.status, 0u);

        testpage::Grey truth((w - 1) * scale + 1, (h - 1) * scale + 1, 1, 255);
        ASSERT_TRUE(testpage::DrawText(truth, "Korvane scans 4096 pages", c.points, c.dpi * scale, 20 * scale,
                                       base * scale, 0));
        // Compare above the rule only; below it must be clear but for its ends.
        testpage::Grey text_part = truth;
        text_part.height = (rule_y - 4) * scale;
        const testpage::Agreement a = testpage::Compare(out.bits.data(), out.row_bytes, text_part, 1);
        EXPECT_GT(a.ink, 500);
        EXPECT_GE(a.recall, 0.9) << a.set << " set of " << a.ink;
        EXPECT_GE(a.precision, 0.9);
        int rule_set = 0, rule_all = 0;
        for (int x = 100 * scale; x < (w - 100) * scale; ++x)
            for (int y = rule_y * scale; y <= (rule_y + 2) * scale; ++y) {
                ++rule_all;
                rule_set += testpage::Bit(out.bits.data(), out.row_bytes, x, y);
            }
        EXPECT_LT(rule_set, rule_all / 20);
    }
}

TEST(GrayToTextImg, ColouredTextOnTintedGroundThroughItsGreyImage) {
    // Dark blue text on pale yellow and red text on pale blue, drawn as
    // coverage and mixed in colour; the page goes to grey with
    // yobl_ocr_ColorToGrayImg and then to its text image. Same tolerance as
    // above.
    const int dpi = 300, w = 1400, h = 220, stride = (w + 3) & ~3;
    testpage::Grey cover(w, h, 4, 255);  // 255 - coverage
    ASSERT_TRUE(testpage::DrawText(cover, "Blue ink 2026", 12, dpi, 20, 80, 0));
    ASSERT_TRUE(testpage::DrawText(cover, "Red stamp 77", 12, dpi, 20, 180, 0));
    std::vector<uint8_t> colour(static_cast<size_t>(stride) * 3 * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < stride; ++x) {
            const bool top = y < h / 2;
            const uint8_t ground[3] = {static_cast<uint8_t>(top ? 190 : 245), static_cast<uint8_t>(top ? 245 : 225),
                                       static_cast<uint8_t>(top ? 250 : 215)};  // B, G, R
            const uint8_t ink[3] = {static_cast<uint8_t>(top ? 120 : 30), static_cast<uint8_t>(top ? 20 : 30),
                                    static_cast<uint8_t>(top ? 10 : 200)};
            const int c = x < w ? 255 - cover.at(x, y) : 0;
            for (int k = 0; k < 3; ++k)
                colour[(static_cast<size_t>(y) * stride + x) * 3 + k] =
                    static_cast<uint8_t>(ground[k] + (ink[k] - ground[k]) * c / 255);
        }
    testpage::Grey page(w, h, 4, 0);
    ASSERT_EQ(yobl_ocr_ColorToGrayImg(colour.data(), w, h, page.pixels.data()), 0u);
    const Converted out = Convert(page, dpi, 0, NestDouble);
    ASSERT_EQ(out.status, 0u);
    const testpage::Agreement a = testpage::Compare(out.bits.data(), out.row_bytes, cover, 1);
    EXPECT_GT(a.ink, 1000);
    EXPECT_GE(a.recall, 0.9) << a.set << " set of " << a.ink;
    EXPECT_GE(a.precision, 0.9);
}

TEST(GrayToTextImg, EngineMergeAgreesWithTheDouble) {
    // The export uses the engine's own nesting merge; on a drawn line it
    // gives the text image the double gives (the double only absorbs
    // nested boxes, the engine also unites overlapping ones, so the two
    // may differ by a few pixels where boxes overlap).
    testpage::Grey page(700, 90, 4, 235);
    ASSERT_TRUE(testpage::DrawText(page, "Nested 0xB8", 12, 300, 10, 60, 10));
    const Converted engine = Convert(page, 300, 0, nullptr);
    const Converted twin = Convert(page, 300, 0, NestDouble);
    ASSERT_EQ(engine.status, 0u);
    ASSERT_EQ(twin.status, 0u);
    int both = 0, differ = 0;
    for (size_t i = 0; i < engine.bits.size(); ++i) {
        both += __builtin_popcount(engine.bits[i] & twin.bits[i]);
        differ += __builtin_popcount(engine.bits[i] ^ twin.bits[i]);
    }
    EXPECT_GT(both, 300);
    EXPECT_LT(differ, both / 20);
}

}  // namespace
