// The labeller on 1-bit images drawn pixel by pixel, against the boxes the
// drawings imply and, on random images, against a flood fill.
#include "imaging/bitmap/CABitmapLabel.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLineDirection.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <tuple>
#include <vector>

namespace {

struct Bits {
    int32_t w, h, stride;
    std::vector<uint8_t> px;
    Bits(int32_t width, int32_t height) : w(width), h(height), stride((width + 31) / 32 * 4), px(stride * height) {}
    void Set(int32_t x, int32_t y) { px[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    bool Get(int32_t x, int32_t y) const { return px[y * stride + x / 8] & (0x80 >> (x % 8)); }
    CABitmapInfo Desc() { return {px.data(), stride * h, 1, w, h, stride}; }
};

using Box = std::array<int32_t, 4>;

std::vector<Box> Boxes(const LabelResult& r) {
    std::vector<Box> out;
    for (int32_t i = 1; i <= r.count; ++i) {
        EXPECT_EQ(r.components[i].label, i);
        out.push_back({r.components[i].left, r.components[i].top, r.components[i].right, r.components[i].bottom});
    }
    return out;
}

std::vector<Box> Label(Bits& b, const int32_t* rect = nullptr, LabelResult* keep = nullptr) {
    CABitmapInfo d = b.Desc();
    LabelResult r{};
    EXPECT_EQ(LabelBoxesInfo(&d, rect, &r), 0);
    EXPECT_EQ(r.components[0].label, 0);
    EXPECT_EQ(r.components[0].right, 0);
    std::vector<Box> out = Boxes(r);
    if (keep)
        *keep = r;
    else
        FreeLabelResult(&r);
    return out;
}

TEST(CABitmapLabel, DrawnShapes) {
    {
        Bits b(8, 5);
        b.Set(5, 3);
        LabelResult r{};
        EXPECT_EQ(Label(b, nullptr, &r), (std::vector<Box>{{5, 3, 5, 3}}));
        EXPECT_EQ(r.maxByteArea, 1);
        EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom), std::make_tuple(0, 0, 7, 4));
        FreeLabelResult(&r);
        EXPECT_EQ(r.components, nullptr);
    }
    {
        Bits b(16, 5);  // touching only at corners
        b.Set(8, 1), b.Set(9, 2), b.Set(10, 3);
        EXPECT_EQ(Label(b), (std::vector<Box>{{8, 1, 10, 3}}));
    }
    {
        // A U whose arms meet only at the bottom, a dot between its arms and
        // a later component: the U is numbered by its top-left pixel.
        Bits b(40, 8);
        for (int32_t y = 0; y <= 5; ++y) b.Set(2, y), b.Set(8, y);
        for (int32_t x = 2; x <= 8; ++x) b.Set(x, 5);
        b.Set(5, 1);
        EXPECT_EQ(Label(b), (std::vector<Box>{{2, 0, 8, 5}, {5, 1, 5, 1}}));
    }
    {
        Bits b(40, 8);  // raster order of first pixels
        b.Set(26, 4), b.Set(26, 5), b.Set(3, 5), b.Set(4, 6);
        EXPECT_EQ(Label(b), (std::vector<Box>{{26, 4, 26, 5}, {3, 5, 4, 6}}));
    }
    {
        Bits b(100, 30);  // no ink
        LabelResult r{};
        EXPECT_EQ(Label(b, nullptr, &r), std::vector<Box>{});
        EXPECT_EQ(r.maxByteArea, 0);
        FreeLabelResult(&r);
    }
}

// Windows: clipped to the image, pixels outside ignored also inside the
// window's edge bytes, the image unchanged; a window starting beyond the
// image labels the pixel (0, 0); an empty one has no components.
TEST(CABitmapLabel, Windows) {
    Bits b(63, 2);
    for (int32_t x = 40; x < 50; ++x) b.Set(x, 1);
    b.Set(0, 0);
    const std::vector<uint8_t> before = b.px;
    const int32_t inBytes[4] = {46, 1, 2, 3};  // columns 46..47 of one byte
    LabelResult r{};
    EXPECT_EQ(Label(b, inBytes, &r), (std::vector<Box>{{46, 1, 47, 1}}));
    EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom), std::make_tuple(46, 1, 47, 1));
    FreeLabelResult(&r);
    EXPECT_EQ(b.px, before);

    const int32_t beyond[4] = {63, 0, 5, 2};
    EXPECT_EQ(Label(b, beyond), (std::vector<Box>{{0, 0, 0, 0}}));
    const int32_t empty[4] = {0, 0, 0, 0};
    EXPECT_EQ(Label(b, empty), std::vector<Box>{});
}

// A bitmap without pixels has no components; a window so wide that one
// row of noise fills a pass fails instead of labelling that row forever.
TEST(CABitmapLabel, EmptyBitmapsAndRowsTooNoisyToSplit) {
    CABitmap none;
    LabelResult r{};
    ASSERT_EQ(LabelBoxesAll(none, &r), 0);
    EXPECT_EQ(r.count, 0);
    ASSERT_NE(r.components, nullptr);
    FreeLabelResult(&r);
    CABitmap image;
    ASSERT_EQ(LabelImageAll(none, &r, &image), 0);
    EXPECT_EQ(r.count, 0);
    FreeLabelResult(&r);

    Bits wide(64002, 2);
    for (int32_t x = 0; x < 64002; x += 2) wide.Set(x, 0);
    CABitmapInfo d = wide.Desc();
    EXPECT_EQ(LabelBoxesInfo(&d, nullptr, &r), -1);
    EXPECT_EQ(r.components, nullptr);
    EXPECT_EQ(r.count, 0);
}

// A window so noisy that the labels of one pass run out: the pass stops
// before row 499 and the next starts at row 498, so the bars there are
// reported by both passes.
TEST(CABitmapLabel, PassesMeetAtASeam) {
    Bits b(512, 512);
    for (int32_t y = 0; y <= 496; y += 2)
        for (int32_t x = 0; x < 512; x += 2) b.Set(x, y);
    for (int32_t y = 498; y < 512; ++y)
        for (int32_t x = 0; x < 512; x += 2) b.Set(x, y);
    LabelResult r{};
    Label(b, nullptr, &r);
    ASSERT_EQ(r.count, 64256);
    EXPECT_EQ(r.maxByteArea, 14);
    for (int32_t i = 0; i < 256; ++i) {
        const ComponentBox& first = r.components[63745 + i];
        const ComponentBox& second = r.components[64001 + i];
        EXPECT_EQ(std::make_tuple(first.left, first.top, first.right, first.bottom), std::make_tuple(2 * i, 498, 2 * i, 498));
        EXPECT_EQ(std::make_tuple(second.left, second.top, second.right, second.bottom),
                  std::make_tuple(2 * i, 498, 2 * i, 511));
    }
    EXPECT_EQ(std::make_tuple(r.components[1].left, r.components[1].top), std::make_tuple(0, 0));
    FreeLabelResult(&r);
}

// Random images and windows against a flood fill: the same boxes in the
// raster order of their first pixels.
TEST(CABitmapLabel, MatchesFloodFill) {
    std::mt19937 rng(7);
    for (int32_t round = 0; round < 40; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(rng() % 150), h = 1 + static_cast<int32_t>(rng() % 90);
        const uint32_t density = 20 + rng() % 50;
        Bits b(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (rng() % 100 < density) b.Set(x, y);
        const int32_t x0 = static_cast<int32_t>(rng() % w), y0 = static_cast<int32_t>(rng() % h);
        const int32_t rect[4] = {x0, y0, 1 + static_cast<int32_t>(rng() % (w - x0)),
                                 1 + static_cast<int32_t>(rng() % (h - y0))};
        const int32_t x1 = x0 + rect[2] - 1, y1 = y0 + rect[3] - 1;
        std::vector<Box> want;
        std::vector<int8_t> seen(static_cast<size_t>(w * h), 0);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                if (!b.Get(x, y) || seen[y * w + x]) continue;
                Box box{x, y, x, y};
                std::vector<std::pair<int32_t, int32_t>> stack{{x, y}};
                seen[y * w + x] = 1;
                while (!stack.empty()) {
                    auto [px, py] = stack.back();
                    stack.pop_back();
                    box = {std::min(box[0], px), std::min(box[1], py), std::max(box[2], px), std::max(box[3], py)};
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        for (int32_t dx = -1; dx <= 1; ++dx) {
                            const int32_t nx = px + dx, ny = py + dy;
                            if (nx < x0 || nx > x1 || ny < y0 || ny > y1 || seen[ny * w + nx] || !b.Get(nx, ny))
                                continue;
                            seen[ny * w + nx] = 1;
                            stack.push_back({nx, ny});
                        }
                }
                want.push_back(box);
            }
        ASSERT_EQ(Label(b, rect), want) << "round " << round << " " << w << "x" << h;
    }
}

// The label image holds each pixel's component number at its place in the
// rectangle; the boxes are those of the boxes form.
TEST(CABitmapLabel, LabelImage) {
    CABitmap b;
    ASSERT_EQ(b.Create(20, 12, 1), 0);
    // A U whose arms meet only at the bottom, a diagonal pair, a lone pixel.
    for (int32_t y = 3; y <= 8; ++y) b.SetPixel(6, y, 1), b.SetPixel(10, y, 1);
    for (int32_t x = 6; x <= 10; ++x) b.SetPixel(x, 8, 1);
    b.SetPixel(13, 4, 1);
    b.SetPixel(14, 5, 1);
    b.SetPixel(5, 3, 1);
    const std::vector<uint8_t> before(b.bits, b.bits + b.imageSize);
    ABRect rect;
    rect.Set(5, 3, 19, 11);
    LabelResult r{};
    CABitmap labels;
    ASSERT_EQ(LabelImage(b, &r, &labels, rect), 0);
    EXPECT_EQ(std::vector<uint8_t>(b.bits, b.bits + b.imageSize), before);
    ASSERT_EQ(labels.bitsPerPixel, 16);
    ASSERT_EQ(labels.width, 15);
    ASSERT_EQ(labels.height, 9);
    ASSERT_EQ(r.count, 2);  // the U with (5, 3) touching it, the diagonal pair
    EXPECT_EQ(std::make_tuple(r.components[1].left, r.components[1].top, r.components[1].right, r.components[1].bottom),
              std::make_tuple(5, 3, 10, 8));
    EXPECT_EQ(std::make_tuple(r.components[2].left, r.components[2].top, r.components[2].right, r.components[2].bottom),
              std::make_tuple(13, 4, 14, 5));
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 15; ++x) {
            uint32_t ink = 0, label = 0;
            b.GetPixel(x + 5, y + 3, &ink);
            labels.GetPixel(x, y, &label);
            const uint32_t want = !ink ? 0 : (x + 5 >= 13 ? 2 : 1);
            EXPECT_EQ(label, want) << x << "," << y;
        }
    FreeLabelResult(&r);
    ASSERT_EQ(LabelImageAll(b, &r, &labels), 0);
    EXPECT_EQ(labels.width, 20);
    uint32_t v = 0;
    labels.GetPixel(14, 5, &v);
    EXPECT_EQ(v, 2u);
    EXPECT_EQ(r.count, 2);
    FreeLabelResult(&r);
    ASSERT_EQ(LabelBoxesAll(b, &r), 0);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.maxByteArea, (10 - 5 + 8) / 8 * 6);
    EXPECT_EQ(FreeLabelResult(&r), 0);
}

// The five components of the 6 x 4 drawing, in raster order.
TEST(CABitmapLabel, RasterOrderOfFirstPixels) {
    CABitmap b;
    ASSERT_EQ(b.Create(6, 4, 1), 0);
    for (int32_t x : {0, 1, 4, 5}) b.SetPixel(x, 0, 1);
    for (int32_t x : {2, 3}) b.SetPixel(x, 2, 1);
    for (int32_t x : {0, 5}) b.SetPixel(x, 3, 1);
    LabelResult r{};
    ASSERT_EQ(LabelBoxesAll(b, &r), 0);
    EXPECT_EQ(Boxes(r), (std::vector<Box>{{0, 0, 1, 0}, {4, 0, 5, 0}, {2, 2, 3, 2}, {0, 3, 0, 3}, {5, 3, 5, 3}}));
    FreeLabelResult(&r);
}

// The line-direction test on areas it cannot judge.
TEST(CABitmapLineDirection, AreasWithoutLines) {
    CABitmap page;
    ASSERT_EQ(page.Create(600, 800, 1), 0);
    for (int32_t y = 100; y < 700; y += 6)
        for (int32_t x = 50; x < 550; x += 6) page.SetPixel(x, y, 1);
    const int32_t all[4] = {0, 0, 600, 800};
    EXPECT_EQ(TestLineDirection(all, page, 10), kLinesUndecided);  // no character size at 10 dpi
    const int32_t beyond[4] = {2000, 2000, 600, 800};
    EXPECT_EQ(TestLineDirection(beyond, page, 300), kLinesUndecided);
}

}  // namespace
