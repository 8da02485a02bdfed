// OnxipShare's image primitives against plain per-pixel references, on
// images drawn by the tests (random or patterned, so every pixel is known).
#include "platform/outside/OnxipShare/ImagePrimitives.h"
#include "platform/outside/OnxipShare/OnxipShare.h"
#include "platform/outside/OnxipShare/tests/ShareLibrary.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <string>
#include <vector>

namespace {

// A test image: rows of step bytes, filled from a seed.
struct Img {
    int32_t w = 0, h = 0, bpp = 8, step = 0;
    std::vector<uint8_t> px;
    Img(int32_t width, int32_t height, int32_t bits, int32_t extraStep = 3, uint32_t seed = 1)
        : w(width), h(height), bpp(bits), step((width * bits + 7) / 8 + extraStep),
          px(static_cast<size_t>(step) * height) {
        std::mt19937 rng(seed);
        for (auto& b : px) b = static_cast<uint8_t>(rng());
    }
    void Fill(uint8_t value) { std::fill(px.begin(), px.end(), value); }
    uint8_t* Row(int32_t y) { return px.data() + static_cast<size_t>(y) * step; }
    const uint8_t* Row(int32_t y) const { return px.data() + static_cast<size_t>(y) * step; }
    // Pixel value: the bit, the byte, or the three bytes.
    uint32_t Get(int32_t x, int32_t y) const {
        const uint8_t* r = Row(y);
        if (bpp == 1) return (r[x / 8] >> (7 - x % 8)) & 1;
        if (bpp == 8) return r[x];
        return r[3 * x] << 16 | r[3 * x + 1] << 8 | r[3 * x + 2];
    }
};

// The turned pixel position of (x, y) in a w x h image.
void Turned(int32_t turns, int32_t w, int32_t h, int32_t x, int32_t y, int32_t* tx, int32_t* ty) {
    switch (turns) {
    case 1: *tx = h - 1 - y, *ty = x; break;
    case 2: *tx = w - 1 - x, *ty = h - 1 - y; break;
    case 3: *tx = y, *ty = w - 1 - x; break;
    default: *tx = x, *ty = y; break;
    }
}

// The turn by an angle of grey (8) or colour (24) pixels.
auto Rotation(int32_t bpp) { return bpp == 8 ? OnxipShareRotate8 : OnxipShareRotate24; }

// The source position that the turn by an angle (degrees) with the shifts
// takes the destination pixel (u, v) from.
struct TurnSource {
    double c = 0, s = 0, xShift, yShift;
    TurnSource(double angle, double xs, double ys) : xShift(xs), yShift(ys) {
        const double a = angle * 3.14159265358979323846 / 180.0;
        c = std::cos(a);
        s = std::sin(a);
    }
    double X(int32_t u, int32_t v) const { return c * (u - xShift) - s * (v - yShift); }
    double Y(int32_t u, int32_t v) const { return s * (u - xShift) + c * (v - yShift); }
};

// Channel k of a grey or colour image at (x, y) by bilinear interpolation in
// double precision, the last row and column standing for those beyond.
double Bilinear(const Img& src, double x, double y, int32_t k) {
    const int32_t channels = src.bpp / 8;
    const auto at = [&](int32_t px, int32_t py) {
        return src.Row(std::min(py, src.h - 1))[std::min(px, src.w - 1) * channels + k];
    };
    const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    const double fx = x - ix, fy = y - iy;
    return (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
           (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
}

// Every depth and turn, on sizes whose sides are and are not multiples of
// 8 (1-bit rows that end inside a byte), with small, default and large
// tiles: each pixel lands where the turn puts it, and the bits after a
// 1-bit row's last pixel and the rest of its step are cleared.
TEST(OnxipShareTurn, QuarterTurnsMovePixelsAndClearRowEnds) {
    // Widths about the half turn's steps of five colour pixels, sixteen grey
    // pixels and sixteen bytes of 1-bit pixels (with and without pad bits).
    const int32_t sizes[][2] = {{1, 1}, {8, 8}, {13, 21}, {37, 5}, {64, 17}, {9, 40}, {5, 3}, {6, 3}, {11, 2}, {16, 3}, {17, 4},
                                {135, 2}, {256, 2}, {263, 3}};
    for (int32_t bpp : {1, 8, 24})
        for (const auto& size : sizes)
            for (int32_t turns = 1; turns <= 3; ++turns)
                for (int32_t tile : {1, 10, 1024}) {
                    SCOPED_TRACE(testing::Message() << bpp << " bpp " << size[0] << "x" << size[1] << " turns "
                                                    << turns << " tile " << tile);
                    OnxipShareSetTurnTile(tile);
                    const Img src(size[0], size[1], bpp);
                    const bool odd = turns % 2 != 0;
                    Img dst(odd ? src.h : src.w, odd ? src.w : src.h, bpp, 5, 99);
                    const Img before = dst;
                    ASSERT_EQ(OnxipShareTurnQuarter(src.px.data(), src.step, dst.px.data(), dst.step, src.w, src.h,
                                                    bpp, turns),
                              kOnxipShareOk);
                    for (int32_t y = 0; y < src.h; ++y)
                        for (int32_t x = 0; x < src.w; ++x) {
                            int32_t tx, ty;
                            Turned(turns, src.w, src.h, x, y, &tx, &ty);
                            ASSERT_EQ(dst.Get(tx, ty), src.Get(x, y)) << x << "," << y;
                        }
                    const int32_t used = (dst.w * bpp + 7) / 8;
                    // Whole bytes: the rest of the step is left as it was.
                    for (int32_t y = 0; y < dst.h && bpp != 1; ++y)
                        ASSERT_TRUE(std::equal(dst.Row(y) + used, dst.Row(y) + dst.step, before.Row(y) + used)) << y;
                    for (int32_t y = 0; y < dst.h && bpp == 1; ++y) {
                        if (dst.w % 8) {
                            ASSERT_EQ(dst.Row(y)[used - 1] & (0xFF >> (dst.w % 8)), 0);
                        }
                        for (int32_t b = used; b < dst.step; ++b) {
                            ASSERT_EQ(dst.Row(y)[b], 0);
                        }
                    }
                }
    OnxipShareSetTurnTile(10);
}

TEST(OnxipShareTurn, RefusesBadArguments) {
    uint8_t a[64] = {}, b[64] = {};
    EXPECT_EQ(OnxipShareTurnQuarter(nullptr, 8, b, 8, 4, 4, 8, 1), kOnxipShareNullPointer);
    EXPECT_EQ(OnxipShareTurnQuarter(a, 8, b, 8, 4, 4, 16, 1), kOnxipShareBadArgument);
    EXPECT_EQ(OnxipShareTurnQuarter(a, 8, b, 8, 4, 4, 8, 4), kOnxipShareBadArgument);
    EXPECT_EQ(OnxipShareTurnQuarter(a, 8, b, 8, 0, 4, 8, 1), kOnxipShareBadSize);
    EXPECT_EQ(OnxipShareTurnQuarter(a, 3, b, 8, 4, 4, 8, 1), kOnxipShareBadSize);  // step below the row
}

// A page image record turned by rotation code: a new buffer from the
// pipeline's memory with the sides exchanged for odd turns; upright codes
// leave the record; refused records stay as they were.
TEST(OnxipShareTurn, PageImageFollowsTheRotationCode) {
    struct Case {
        int32_t code;
        int32_t turns;  // -1: left as it is
    };
    const Case cases[] = {{0, -1}, {1, -1}, {5, -1}, {2, 1}, {3, 2}, {4, 3}, {-1, 2}, {-2, 1}, {6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        OnxipImageInfo image{};
        image.size = kOnxipImageInfoSize;
        image.bitsPerPixel = 24;
        image.alignment = 4;
        image.dpi = 300;
        image.width = 7;
        image.height = 3;
        ASSERT_EQ(OnxipCommonAllocImage(&image), ONXIP_OK);
        auto* p = static_cast<uint8_t*>(image.data);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 7 * 3; ++x) p[y * image.bytesPerLine + x] = static_cast<uint8_t>(y * 30 + x);
        const OnxipImageInfo before = image;
        ASSERT_EQ(OnxipShareTurnPageImage(nullptr, &image, c.code), ONXIP_OK);
        if (c.turns < 0) {
            EXPECT_EQ(image.data, before.data);
        } else {
            EXPECT_NE(image.data, before.data);
            EXPECT_EQ(image.width, c.turns == 2 ? 7u : 3u);
            EXPECT_EQ(image.height, c.turns == 2 ? 3u : 7u);
            EXPECT_EQ(image.dpi, 300);
            EXPECT_EQ(image.bytesPerLine % 4, 0u);
            // The source's top-left pixel moves to the turned position.
            int32_t tx, ty;
            Turned(c.turns, 7, 3, 0, 0, &tx, &ty);
            const auto* q = static_cast<const uint8_t*>(image.data) + ty * image.bytesPerLine + tx * 3;
            EXPECT_EQ(q[0], 0);
            EXPECT_EQ(q[2], 2);
            OnxipCommonFreeMem(image.data);
        }
        OnxipCommonFreeMem(before.data);
    }
    OnxipImageInfo bad{};
    EXPECT_EQ(OnxipShareTurnPageImage(nullptr, nullptr, 2), ONXIP_ERR_INVALID_ARG);
    EXPECT_EQ(OnxipShareTurnPageImage(nullptr, &bad, 2), ONXIP_ERR_RECORD_SIZE);
    bad.size = kOnxipImageInfoSize;
    EXPECT_EQ(OnxipShareTurnPageImage(nullptr, &bad, 2), ONXIP_ERR_INVALID_ARG);
    uint8_t pixels[16] = {};
    bad.data = pixels;
    bad.width = bad.height = 2;
    bad.bytesPerLine = 8;
    bad.bitsPerPixel = 16;
    EXPECT_EQ(OnxipShareTurnPageImage(nullptr, &bad, 2), ONXIP_ERR_IMAGE_FORMAT);
    bad.bitsPerPixel = 24;
    bad.format = 1;  // a JPEG stream
    EXPECT_EQ(OnxipShareTurnPageImage(nullptr, &bad, 2), ONXIP_ERR_IMAGE_FORMAT);
    EXPECT_EQ(bad.data, pixels);
}

// ---- Resize.

struct ResizeCall {
    const Img& src;
    Img& dst;
    double fx, fy, sx = 0.0, sy = 0.0;
    int32_t interpolation;
    bool ownWork = true;
    int32_t Run() {
        const int32_t c = src.bpp / 8;
        const OnxipShareRect sr{0, 0, src.w, src.h}, dr{0, 0, dst.w, dst.h};
        int32_t size = 0;
        const bool sized = OnxipShareResizeWorkSize(sr, dr, c, interpolation, &size) == kOnxipShareOk;
        void* work = ownWork && sized ? OnxipShareAllocWork(size) : nullptr;
        const int32_t rc = (c == 1 ? OnxipShareResize8 : OnxipShareResize24)(
            src.px.data(), {src.w, src.h}, src.step, sr, dst.px.data(), dst.step, dr, fx, fy, sx, sy,
            interpolation, work);
        OnxipShareFreeWork(work);
        return rc;
    }
};

TEST(OnxipShareResize, FactorOneCopiesAndFlatStaysFlat) {
    for (int32_t bpp : {8, 24})
        for (int32_t interpolation : {kOnxipShareNearest, kOnxipShareLinear, kOnxipShareCubic}) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, interpolation " << interpolation);
            const Img src(23, 11, bpp);
            Img same(23, 11, bpp, 3, 7);
            ASSERT_EQ((ResizeCall{src, same, 1.0, 1.0, 0, 0, interpolation}.Run()), kOnxipShareOk);
            for (int32_t y = 0; y < src.h; ++y)
                for (int32_t x = 0; x < src.w; ++x) ASSERT_EQ(same.Get(x, y), src.Get(x, y));
            Img flat(40, 30, bpp);
            flat.Fill(140);
            Img out(97, 13, bpp, 0, 3);
            ASSERT_EQ((ResizeCall{flat, out, 97.0 / 40, 13.0 / 30, 0, 0, interpolation, false}.Run()),
                      kOnxipShareOk);
            for (int32_t y = 0; y < out.h; ++y)
                for (int32_t x = 0; x < out.w * bpp / 8; ++x) ASSERT_EQ(out.Row(y)[x], 140);
        }
}

// Halving a ramp linearly averages pixel pairs; doubling it nearest repeats
// every pixel; the channels of a colour pixel stay apart.
TEST(OnxipShareResize, SamplesAtPixelCentres) {
    Img ramp(8, 2, 24);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            ramp.Row(y)[3 * x] = static_cast<uint8_t>(10 * x);
            ramp.Row(y)[3 * x + 1] = 200;
            ramp.Row(y)[3 * x + 2] = static_cast<uint8_t>(100 - 10 * x);
        }
    Img half(4, 1, 24, 0);
    ASSERT_EQ((ResizeCall{ramp, half, 0.5, 0.5, 0, 0, kOnxipShareLinear}.Run()), kOnxipShareOk);
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(half.Row(0)[3 * x], 20 * x + 5);
        EXPECT_EQ(half.Row(0)[3 * x + 1], 200);
        EXPECT_EQ(half.Row(0)[3 * x + 2], 100 - 20 * x - 5);
    }
    Img twice(16, 4, 24, 0);
    ASSERT_EQ((ResizeCall{ramp, twice, 2.0, 2.0, 0, 0, kOnxipShareNearest}.Run()), kOnxipShareOk);
    for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(twice.Row(3)[3 * x], 10 * (x / 2));
}

// Nearest taps, against the tap formula pixel by pixel: the halving of a
// 300 dpi page (factor 0.5, shift 0.25, taken by whole rows) at widths
// about its vector steps, a plain copy, an enlargement and an uneven
// factor, from a region inside the source; the bytes after the region
// stay as they were.
TEST(OnxipShareResize, NearestTakesTheFormulasPixels) {
    struct Scale {
        double factor, shift;
    };
    const Scale scales[] = {{0.5, 0.25}, {0.5, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {0.37, 0.1}};
    for (int32_t bpp : {8, 24})
        for (const Scale& sc : scales)
            for (int32_t w : {1, 2, 3, 16, 17, 18, 31, 33, 34, 49, 50, 96, 101}) {
                SCOPED_TRACE(testing::Message() << bpp << " bpp, factor " << sc.factor << ", width " << w);
                const int32_t c = bpp / 8;
                const Img src(w + 5, 9, bpp, 0, static_cast<uint32_t>(w));
                const OnxipShareRect sr{2, 1, w, 7};
                const auto dw = std::max(1, static_cast<int32_t>(w * sc.factor));
                const auto dh = std::max(1, static_cast<int32_t>(7 * sc.factor));
                Img dst(dw + 2, dh, bpp, 0, 3);
                const Img before = dst;
                const OnxipShareRect dr{1, 0, dw, dh};
                ASSERT_EQ((c == 1 ? OnxipShareResize8 : OnxipShareResize24)(
                              src.px.data(), {src.w, src.h}, src.step, sr, dst.px.data(), dst.step, dr, sc.factor,
                              sc.factor, sc.shift, sc.shift, kOnxipShareNearest, nullptr),
                          kOnxipShareOk);
                const auto tap = [&](int32_t i, int32_t first, int32_t last) {
                    const double position = (i + 0.5 - sc.shift) / sc.factor - 0.5;
                    return std::clamp(static_cast<int32_t>(std::floor(position + 0.5)), first, last);
                };
                for (int32_t j = 0; j < dh; ++j) {
                    const int32_t sy = tap(j, sr.y, sr.y + sr.height - 1);
                    for (int32_t i = 0; i < dw; ++i)
                        ASSERT_EQ(dst.Get(dr.x + i, j), src.Get(tap(dr.x + i, sr.x, sr.x + sr.width - 1), sy))
                            << i << "," << j;
                    ASSERT_EQ(dst.Get(0, j), before.Get(0, j));
                    ASSERT_EQ(dst.Get(dw + 1, j), before.Get(dw + 1, j));
                }
            }
}

TEST(OnxipShareResize, RefusesBadArguments) {
    const Img src(8, 8, 8);
    Img dst(4, 4, 8);
    EXPECT_EQ((ResizeCall{src, dst, 0.5, 0.5, 0, 0, 3}.Run()), kOnxipShareBadArgument);
    EXPECT_EQ((ResizeCall{src, dst, 0.0, 0.5, 0, 0, kOnxipShareLinear, false}.Run()), kOnxipShareBadArgument);
    EXPECT_EQ(OnxipShareResize8(src.px.data(), {8, 8}, src.step, {4, 4, 8, 8}, dst.px.data(), dst.step,
                                {0, 0, 4, 4}, 0.5, 0.5, 0, 0, kOnxipShareLinear, nullptr),
              kOnxipShareBadSize);  // source region beyond the image
    EXPECT_EQ(OnxipShareResize8(nullptr, {8, 8}, 8, {0, 0, 8, 8}, dst.px.data(), dst.step, {0, 0, 4, 4}, 0.5, 0.5,
                                0, 0, kOnxipShareLinear, nullptr),
              kOnxipShareNullPointer);
    int32_t size = 0;
    EXPECT_EQ(OnxipShareResizeWorkSize({0, 0, 8, 8}, {0, 0, 4, 4}, 2, kOnxipShareLinear, &size),
              kOnxipShareBadArgument);
}

// ---- Rotation by an angle.

// 90 degrees with the row shift width - 1 is the anticlockwise quarter turn;
// 0 degrees with shifts moves the image; pixels that no source pixel
// reaches keep their value.
TEST(OnxipShareRotate, FollowsTheTurnFormula) {
    for (int32_t bpp : {8, 24}) {
        for (int32_t interpolation : {kOnxipShareNearest, kOnxipShareLinear, kOnxipShareCubic}) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, interpolation " << interpolation);
            const Img src(19, 7, bpp);
            Img turned(7, 19, bpp, 0), want(7, 19, bpp, 0);
            const auto rotate = Rotation(bpp);
            ASSERT_EQ(rotate(src.px.data(), {19, 7}, src.step, {0, 0, 19, 7}, turned.px.data(), turned.step,
                             {0, 0, 7, 19}, 90.0, 0.0, 18.0, interpolation),
                      kOnxipShareOk);
            ASSERT_EQ(OnxipShareTurnQuarter(src.px.data(), src.step, want.px.data(), want.step, 19, 7, bpp, 3),
                      kOnxipShareOk);
            EXPECT_EQ(turned.px, want.px);

            Img moved(19, 7, bpp, 0);
            moved.Fill(77);
            ASSERT_EQ(rotate(src.px.data(), {19, 7}, src.step, {0, 0, 19, 7}, moved.px.data(), moved.step,
                             {0, 0, 19, 7}, 0.0, 5.0, 2.0, interpolation),
                      kOnxipShareOk);
            for (int32_t y = 0; y < 7; ++y)
                for (int32_t x = 0; x < 19; ++x) {
                    const uint32_t kept = bpp == 8 ? 77u : 77u << 16 | 77u << 8 | 77u;
                    ASSERT_EQ(moved.Get(x, y), x >= 5 && y >= 2 ? src.Get(x - 5, y - 2) : kept) << x << "," << y;
                }
        }
    }
}

// A half-pixel shift interpolates linearly between neighbours; a small
// angle keeps a flat image flat inside and the rest untouched.
TEST(OnxipShareRotate, InterpolatesBetweenPixels) {
    Img src(4, 1, 8);
    const uint8_t row[4] = {0, 100, 200, 50};
    std::copy(row, row + 4, src.Row(0));
    Img out(4, 1, 8, 0);
    out.Fill(9);
    ASSERT_EQ(OnxipShareRotate8(src.px.data(), {4, 1}, src.step, {0, 0, 4, 1}, out.px.data(), out.step,
                                {0, 0, 4, 1}, 0.0, 0.5, 0.0, kOnxipShareLinear),
              kOnxipShareOk);
    const uint8_t want[4] = {9, 50, 150, 125};
    EXPECT_EQ(std::vector<uint8_t>(out.px.begin(), out.px.begin() + 4), std::vector<uint8_t>(want, want + 4));

    Img flat(60, 40, 8);
    flat.Fill(180);
    Img big(80, 60, 8, 0);
    big.Fill(0);
    ASSERT_EQ(OnxipShareRotate8(flat.px.data(), {60, 40}, flat.step, {0, 0, 60, 40}, big.px.data(), big.step,
                                {0, 0, 80, 60}, 5.0, 10.0, 10.0, kOnxipShareCubic),
              kOnxipShareOk);
    int32_t written = 0;
    for (uint8_t v : big.px) {
        ASSERT_TRUE(v == 0 || v == 180) << int(v);
        written += v == 180;
    }
    EXPECT_NEAR(written, 60 * 40, 60 + 40);
}

// With the smooth-edge flag, destination pixels whose source lies less than
// a pixel outside the region take the edge value weighted by how near they
// lie (half a pixel out: half of it over the old value); the pixels inside
// are as without the flag, and those a pixel or more out stay untouched.
TEST(OnxipShareRotate, SmoothEdgeBlendsTheFringe) {
    for (int32_t bpp : {8, 24}) {
        SCOPED_TRACE(testing::Message() << bpp << " bpp");
        const auto rotate = Rotation(bpp);
        const uint32_t grey = bpp == 8 ? 1u : 0x010101u;
        Img src(4, 3, bpp);
        src.Fill(200);
        Img out(6, 5, bpp);
        out.Fill(0);
        ASSERT_EQ(rotate(src.px.data(), {4, 3}, src.step, {0, 0, 4, 3}, out.px.data(), out.step, {0, 0, 6, 5}, 0.0,
                         1.5, 1.5, kOnxipShareLinear | kOnxipShareSmoothEdge),
                  kOnxipShareOk);
        const uint8_t want[5][6] = {{0, 0, 0, 0, 0, 0},
                                    {0, 100, 100, 100, 100, 100},
                                    {0, 100, 200, 200, 200, 100},
                                    {0, 100, 200, 200, 200, 100},
                                    {0, 100, 100, 100, 100, 100}};
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(out.Get(x, y), want[y][x] * grey) << x << "," << y;

        Img flat(60, 40, bpp);
        flat.Fill(180);
        Img sharp(80, 60, bpp), smooth(80, 60, bpp);
        sharp.Fill(0);
        smooth.Fill(0);
        for (auto [img, mode] : {std::pair{&sharp, kOnxipShareLinear},
                                 std::pair{&smooth, kOnxipShareLinear | kOnxipShareSmoothEdge}})
            ASSERT_EQ(rotate(flat.px.data(), {60, 40}, flat.step, {0, 0, 60, 40}, img->px.data(), img->step,
                             {0, 0, 80, 60}, 5.0, 10.0, 10.0, mode),
                      kOnxipShareOk);
        int32_t blended = 0;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 80; ++x) {
                const uint32_t a = sharp.Get(x, y), b = smooth.Get(x, y);
                ASSERT_TRUE(a == 0 || a == 180 * grey) << x << "," << y;
                if (a != 0) {
                    ASSERT_EQ(b, a) << x << "," << y;
                } else if (b != 0) {
                    ASSERT_LE(b, 180 * grey);
                    ++blended;
                }
            }
        // About one fringe pixel per row and column along the outline.
        EXPECT_GT(blended, 2 * (60 + 40) * 3 / 4);
        EXPECT_LT(blended, 2 * (60 + 40) * 3 / 2);
    }
}

// Linear rotation by small deskew angles, on random images whose rows end
// inside the step: every written pixel is within 3 grey levels of bilinear
// interpolation in double precision (the weights are 1/128 pixel), the
// grouped inner columns as much as the clamped border columns, and pixels
// whose source lies outside keep their value.
TEST(OnxipShareRotate, LinearMatchesBilinearEverywhere) {
    for (int32_t bpp : {8, 24})
        for (double angle : {-7.3, -0.4, 2.9, 11.0}) {
            SCOPED_TRACE(testing::Message() << bpp << " bpp, " << angle << " degrees");
            const Img src(97, 61, bpp, 1, 7);
            Img dst(110, 80, bpp, 5, 0);
            dst.Fill(1);
            const double xShift = 6.3, yShift = 4.7;
            const auto rotate = Rotation(bpp);
            ASSERT_EQ(rotate(src.px.data(), {97, 61}, src.step, {0, 0, 97, 61}, dst.px.data(), dst.step,
                             {0, 0, 110, 80}, angle, xShift, yShift, kOnxipShareLinear),
                      kOnxipShareOk);
            const TurnSource from(angle, xShift, yShift);
            const int32_t channels = bpp / 8;
            int32_t written = 0, worst = 0;
            for (int32_t v = 0; v < 80; ++v)
                for (int32_t u = 0; u < 110; ++u) {
                    const double x = from.X(u, v), y = from.Y(u, v);
                    const bool inside = x >= 0 && x <= 96 && y >= 0 && y <= 60;
                    // Positions within a hair of the edge may go either way.
                    const bool edge = x > -1e-4 && x < 96.0001 && y > -1e-4 && y < 60.0001 && !inside;
                    for (int32_t k = 0; k < channels; ++k) {
                        const uint8_t got = dst.Row(v)[u * channels + k];
                        if (!inside) {
                            if (!edge) {
                                ASSERT_EQ(got, 1) << u << "," << v;
                            }
                            continue;
                        }
                        const double want = Bilinear(src, x, y, k);
                        worst = std::max(worst, static_cast<int32_t>(std::fabs(got - want) + 0.5));
                        written += k == 0;
                    }
                }
            EXPECT_LE(worst, 3);
            EXPECT_GT(written, 97 * 61 / 2);
        }
}

// The linear turn's inner columns go by groups of eight consecutive source
// pixels on one or two source rows, which must give what stepping pixel by
// pixel gave: the hashes of these turns were taken before the groups were
// written. Deskew angles either way (the source row changing down and up
// within a group), an angle whose source column lags within the image, one
// beyond the groups' reach, and smoothed edges, in grey and colour.
TEST(OnxipShareRotate, StaysBitExactWithTheStepByStepTurn) {
    struct Case {
        int32_t bpp;
        double angle;
        int32_t mode;
        uint64_t hash;
    };
    const Case cases[] = {
        {8, -4.7, kOnxipShareLinear, 0xa5e23ff78a441fecull},
        {8, -4.7, kOnxipShareLinear | kOnxipShareSmoothEdge, 0xc9fdcb1692aea1f4ull},
        {8, -0.9, kOnxipShareLinear, 0x12dbd1b9a0d495b9ull},
        {8, -0.9, kOnxipShareLinear | kOnxipShareSmoothEdge, 0xd3c89238f6f5b91dull},
        {8, 0.3, kOnxipShareLinear, 0xd7b930b8f7db16d1ull},
        {8, 0.3, kOnxipShareLinear | kOnxipShareSmoothEdge, 0x6ebe90a56274eacaull},
        {8, 2.5, kOnxipShareLinear, 0xbc28b7fcc303230dull},
        {8, 2.5, kOnxipShareLinear | kOnxipShareSmoothEdge, 0x08a2749aca068acbull},
        {8, 7.9, kOnxipShareLinear, 0x50502bbd0ec6dc20ull},
        {8, 7.9, kOnxipShareLinear | kOnxipShareSmoothEdge, 0x0fe0dacfee7fdaa7ull},
        {8, 30.0, kOnxipShareLinear, 0x9d1758f7c32b35f8ull},
        {8, 30.0, kOnxipShareLinear | kOnxipShareSmoothEdge, 0xfe55a558ba3320b5ull},
        {24, -4.7, kOnxipShareLinear, 0xb905106f0a44ae11ull},
        {24, -4.7, kOnxipShareLinear | kOnxipShareSmoothEdge, 0x10c43354559f758eull},
        {24, -0.9, kOnxipShareLinear, 0x24939bbfd3d55084ull},
        {24, -0.9, kOnxipShareLinear | kOnxipShareSmoothEdge, 0x79dcab27cbb08ad8ull},
        {24, 0.3, kOnxipShareLinear, 0xb2f9ce7c104b0aa3ull},
        {24, 0.3, kOnxipShareLinear | kOnxipShareSmoothEdge, 0x62852c84523d0ad1ull},
        {24, 2.5, kOnxipShareLinear, 0x26ed54d62530c7afull},
        {24, 2.5, kOnxipShareLinear | kOnxipShareSmoothEdge, 0xcd8448bf1886552eull},
        {24, 7.9, kOnxipShareLinear, 0x413d67f7d2a3cbb9ull},
        {24, 7.9, kOnxipShareLinear | kOnxipShareSmoothEdge, 0xc423748325c19971ull},
        {24, 30.0, kOnxipShareLinear, 0xbe153860d76360d5ull},
        {24, 30.0, kOnxipShareLinear | kOnxipShareSmoothEdge, 0x1d778795a49eee7eull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bpp, " << c.angle << " degrees, mode " << c.mode);
        const Img src(203, 157, c.bpp, 5, 11);
        Img dst(219, 171, c.bpp, 2, 0);
        dst.Fill(3);
        const auto rotate = Rotation(c.bpp);
        ASSERT_EQ(rotate(src.px.data(), {203, 157}, src.step, {0, 0, 203, 157}, dst.px.data(), dst.step,
                         {0, 0, 219, 171}, c.angle, 9.3, 7.6, c.mode),
                  kOnxipShareOk);
        uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (uint8_t b : dst.px) hash = (hash ^ b) * 1099511628211ull;
        EXPECT_EQ(hash, c.hash);
    }
}

// Images of one to a few pixels and odd widths, in buffers of exactly their
// rows (no spare byte after a row or the last row), turned by angles near
// zero either way, at the groups' reach and at the deskew's largest (45
// degrees): nothing is read or written outside the buffers (the sanitizer
// build watches their ends), and the linear turn stays within 3 levels of
// bilinear interpolation wherever the source lies inside.
TEST(OnxipShareRotate, TightBuffersAndSmallImages) {
    for (int32_t bpp : {8, 24})
        for (int32_t w : {1, 2, 8, 9, 17, 33})
            for (int32_t h : {1, 2, 9})
                for (double angle : {1e-6, -1e-6, 0.3, -2.8, 8.1, -8.2, 45.0, -45.0}) {
                    SCOPED_TRACE(testing::Message() << bpp << " bpp, " << w << " x " << h << ", " << angle);
                    const int32_t channels = bpp / 8;
                    const Img src(w, h, bpp, 0, 5);
                    const int32_t dw = w + 3, dh = h + 3;
                    for (int32_t mode : {kOnxipShareLinear, kOnxipShareLinear | kOnxipShareSmoothEdge,
                                         kOnxipShareNearest, kOnxipShareCubic}) {
                        Img dst(dw, dh, bpp, 0, 0);
                        dst.Fill(1);
                        const auto rotate = Rotation(bpp);
                        const double xShift = 1.3, yShift = 0.6;
                        ASSERT_EQ(rotate(src.px.data(), {w, h}, src.step, {0, 0, w, h}, dst.px.data(), dst.step,
                                         {0, 0, dw, dh}, angle, xShift, yShift, mode),
                                  kOnxipShareOk);
                        if (mode != kOnxipShareLinear) continue;
                        const TurnSource from(angle, xShift, yShift);
                        for (int32_t v = 0; v < dh; ++v)
                            for (int32_t u = 0; u < dw; ++u) {
                                const double x = from.X(u, v), y = from.Y(u, v);
                                if (x < 1e-4 || x > w - 1 - 1e-4 || y < 1e-4 || y > h - 1 - 1e-4) continue;
                                for (int32_t k = 0; k < channels; ++k)
                                    ASSERT_NEAR(dst.Row(v)[u * channels + k], Bilinear(src, x, y, k), 3)
                                        << u << "," << v;
                            }
                    }
                }
}

// The bytes the turn leaves, set beforehand, give the same destination as a
// destination cleared whole: for angles either way, turns and straight
// copies, shifts that move the image partly off the destination, every
// interpolation and the smoothed edge, a destination rectangle inside a
// wider row (columns and padding beside it), and whole rows the source misses.
TEST(OnxipShareRotate, FillingTheUnwrittenBytesEqualsClearingTheDestination) {
    struct Shift {
        double x, y;
    };
    for (int32_t bpp : {8, 24})
        for (double angle : {0.0, 1e-7, 0.4, -2.6, 7.9, -30.0, 90.0})
            for (Shift shift : {Shift{0, 0}, Shift{3, -2}, Shift{9.3, 7.6}, Shift{-40.5, 12.2}, Shift{5, 90}})
                for (int32_t mode : {kOnxipShareLinear, kOnxipShareLinear | kOnxipShareSmoothEdge, kOnxipShareNearest,
                                     kOnxipShareCubic}) {
                    SCOPED_TRACE(testing::Message() << bpp << " bpp, " << angle << " degrees, shift " << shift.x
                                                    << "," << shift.y << ", mode " << mode);
                    const Img src(61, 47, bpp, 5, 11);
                    const OnxipShareRect to{2, 1, 64, 52};
                    Img cleared(70, 56, bpp, 3, 0), filled(70, 56, bpp, 3, 0);
                    cleared.Fill(7);
                    filled.Fill(7);
                    // Rows of the rectangle cleared whole, as a caller clears them.
                    for (int32_t v = to.y; v < to.y + to.height; ++v) std::fill_n(cleared.Row(v), cleared.step, 0);
                    const auto fill = bpp == 8 ? OnxipShareRotateFillUnwritten8 : OnxipShareRotateFillUnwritten24;
                    ASSERT_EQ(fill({61, 47}, src.step, {0, 0, 61, 47}, filled.px.data(), filled.step, to, angle,
                                   shift.x, shift.y, 0),
                              kOnxipShareOk);
                    const auto rotate = Rotation(bpp);
                    for (Img* dst : {&cleared, &filled})
                        ASSERT_EQ(rotate(src.px.data(), {61, 47}, src.step, {0, 0, 61, 47}, dst->px.data(), dst->step,
                                         to, angle, shift.x, shift.y, mode),
                                  kOnxipShareOk);
                    ASSERT_EQ(filled.px, cleared.px);
                }
    // The rotation's own argument errors.
    Img dst(8, 8, 8, 0, 0);
    EXPECT_EQ(OnxipShareRotateFillUnwritten8({8, 8}, 8, {0, 0, 8, 8}, nullptr, 8, {0, 0, 8, 8}, 1, 0, 0, 0),
              kOnxipShareNullPointer);
    EXPECT_EQ(OnxipShareRotateFillUnwritten8({8, 8}, 8, {0, 0, 8, 8}, dst.px.data(), 4, {0, 0, 8, 8}, 1, 0, 0, 0),
              kOnxipShareBadSize);
    EXPECT_EQ(OnxipShareRotateFillUnwritten24({8, 8}, 24, {0, 0, 8, 8}, dst.px.data(), 24, {0, 0, 8, 8},
                                              std::nan(""), 0, 0, 0),
              kOnxipShareBadArgument);
}

// ---- Filters and pixel operations.

// Kernel of the edge-threshold images: 5 x 5 over 16-bit values.
TEST(OnxipShareFilter, KernelResponseMatchesTheSum) {
    const int32_t kernel[25] = {4, 7, 8, 7, 4, 7, 1, -16, 1, 7, 8, -16, -53, -16, 8, 7, 1, -16, 1, 7, 4, 7, 8, 7, 4};
    const Img grey(30, 12, 8);
    int32_t step = 0;
    int16_t* wide = OnxipShareAllocImage16(30, 12, &step);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(step % 64, 0);
    ASSERT_EQ(OnxipShareWiden8To16(grey.px.data(), grey.step, wide, step, 30, 12), kOnxipShareOk);
    int32_t outStep = 0;
    int16_t* out = OnxipShareAllocImage16(26, 8, &outStep);
    const auto at = [&](const int16_t* base, int32_t s, int32_t x, int32_t y) {
        return reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(base) + y * s)[x];
    };
    for (int32_t divisor : {1, 3}) {
        ASSERT_EQ(OnxipShareFilter16(reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(wide) + 2 * step) + 2, step,
                                     out, outStep, 26, 8, kernel, 5, 5, 2, 2, divisor),
                  kOnxipShareOk);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 26; ++x) {
                int32_t sum = 0;
                for (int32_t j = 0; j < 5; ++j)
                    for (int32_t i = 0; i < 5; ++i) sum += kernel[j * 5 + i] * grey.Get(x + i, y + j);
                ASSERT_EQ(at(out, outStep, x, y), sum / divisor);
            }
    }
    EXPECT_EQ(OnxipShareFilter16(wide, step, out, outStep, 26, 8, kernel, 5, 5, 5, 2, 1), kOnxipShareBadArgument);
    EXPECT_EQ(OnxipShareFilter16(wide, step, out, outStep, 26, 8, kernel, 5, 5, 2, 2, 0), kOnxipShareBadArgument);
    OnxipShareFreeImage16(out);
    OnxipShareFreeImage16(wide);
}

TEST(OnxipShareFilter, ReplaceBelowOnlyTouchesTheRegion) {
    Img img(6, 3, 8, 2);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 8; ++x) img.Row(y)[x] = static_cast<uint8_t>(x);
    ASSERT_EQ(OnxipShareReplaceBelow8(img.px.data(), img.step, 5, 2, 3, 200), kOnxipShareOk);
    const uint8_t want[8] = {200, 200, 200, 3, 4, 5, 6, 7};
    for (int32_t y = 0; y < 2; ++y) EXPECT_EQ(std::vector<uint8_t>(img.Row(y), img.Row(y) + 8), std::vector<uint8_t>(want, want + 8));
    EXPECT_EQ(img.Row(2)[0], 0);
}

// Median against sorting each neighbourhood, on random pixels and on the
// region inside an image (the reads reach the mask's half size around it).
TEST(OnxipShareFilter, MedianOfEachNeighbourhood) {
    for (int32_t m : {3, 5}) {
        const Img src(70, 9, 8, 0, static_cast<uint32_t>(m));
        const int32_t r = m / 2, w = 70 - 2 * r, h = 9 - 2 * r;
        Img dst(w, h, 8, 0);
        ASSERT_EQ(OnxipShareMedian8(src.Row(r) + r, src.step, dst.px.data(), dst.step, w, h, m, m, r, r),
                  kOnxipShareOk);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                std::vector<uint8_t> v;
                for (int32_t j = 0; j < m; ++j)
                    for (int32_t i = 0; i < m; ++i) v.push_back(static_cast<uint8_t>(src.Get(x + i, y + j)));
                std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
                ASSERT_EQ(dst.Get(x, y), v[v.size() / 2]) << m << " at " << x << "," << y;
            }
    }
    uint8_t a[64] = {}, b[64] = {};
    EXPECT_EQ(OnxipShareMedian8(a + 9, 8, b, 8, 2, 2, 7, 7, 3, 3), kOnxipShareBadArgument);
}

// Smoothing keeps a flat colour image flat and spreads one bright pixel by
// the binomial weights; sharpening keeps flat areas and lifts a peak.
TEST(OnxipShareFilter, SmoothingAndSharpeningWeights) {
    for (int32_t code : {kOnxipShareMask3x3, kOnxipShareMask5x5}) {
        Img src(9, 9, 24);
        src.Fill(0);
        src.Row(4)[3 * 4 + 1] = 255;  // green of the centre pixel
        Img dst(5, 5, 24, 0);
        ASSERT_EQ(OnxipShareSmooth24(src.Row(2) + 6, src.step, dst.px.data(), dst.step, 5, 5, code), kOnxipShareOk);
        // The centre keeps the weight 36/256 (5 x 5) or 4/16 (3 x 3).
        EXPECT_EQ(dst.Row(2)[3 * 2 + 1], code == kOnxipShareMask5x5 ? (255 * 36 + 128) >> 8 : (255 * 4 + 8) >> 4);
        EXPECT_EQ(dst.Row(2)[3 * 2], 0);
        EXPECT_EQ(dst.Row(0)[1], code == kOnxipShareMask5x5 ? (255 + 128) >> 8 : 0);
    }
    // The cross median: a speck of two pixels goes, a line one pixel wide
    // stays in either direction, and every pixel is the median of its five.
    Img page(8, 8, 8);
    page.Fill(200);
    page.Row(2)[2] = page.Row(2)[3] = 10;       // a speck of two pixels
    for (int y = 0; y < 8; ++y) page.Row(y)[6] = 20;  // a vertical line
    for (int x = 0; x < 8; ++x) page.Row(5)[x] = 20;  // a horizontal line
    Img out(6, 6, 8, 0);
    ASSERT_EQ(OnxipShareCrossMedian8(page.Row(1) + 1, page.step, out.px.data(), out.step, 6, 6), kOnxipShareOk);
    // Destination (x, y) is source (x + 1, y + 1).
    EXPECT_EQ(out.Get(1, 1), 200);
    EXPECT_EQ(out.Get(2, 1), 200);
    for (int y = 0; y < 6; ++y) EXPECT_EQ(out.Get(5, y), 20) << y;
    for (int x = 0; x < 5; ++x) EXPECT_EQ(out.Get(x, 4), 20) << x;
    EXPECT_EQ(out.Get(4, 3), 200);  // beside both lines
    EXPECT_EQ(out.Get(0, 0), 200);
    EXPECT_EQ(OnxipShareCrossMedian8(page.px.data(), page.step, out.px.data(), 3, 6, 6), kOnxipShareBadSize);
}

// ---- Morphology.

TEST(OnxipShareMorphology, ErosionSpreadsZerosOverTheElement) {
    // The callers' 169-byte buffer holds the 13 x 13 and the 9 x 9 square.
    uint8_t square[169] = {};
    ASSERT_EQ(OnxipShareMakeElement(1, square, 6, 9, 9), kOnxipShareOk);
    EXPECT_EQ(std::count(square, square + 169, 1), 81);
    ASSERT_EQ(OnxipShareMakeElement(1, square, 6, 13, 13), kOnxipShareOk);
    EXPECT_EQ(std::count(square, square + 169, 1), 169);
    EXPECT_EQ(OnxipShareMakeElement(2, square, 6, 13, 13), kOnxipShareBadArgument);
    EXPECT_EQ(OnxipShareMakeElement(1, square, 6, 15, 15), kOnxipShareBadArgument);
    const uint8_t cross[9] = {0, 1, 0, 1, 1, 1, 0, 1, 0};
    for (const auto& [element, size] : {std::pair<const uint8_t*, int32_t>{square, 9}, {square, 13}, {cross, 3}}) {
        Img mask(40, 30, 8, 1, static_cast<uint32_t>(size));
        for (auto& b : mask.px) b = b < 8 ? 0 : 1;  // sparse zeros
        const int32_t half = size / 2, w = 40 - 2 * half, h = 30 - 2 * half;
        Img out(w, h, 8, 0);
        ASSERT_EQ(OnxipShareErode8(mask.Row(half) + half, mask.step, out.px.data(), out.step, w, h, element, size,
                                   size, half, half),
                  kOnxipShareOk);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t want = 1;
                for (int32_t j = 0; j < size; ++j)
                    for (int32_t i = 0; i < size; ++i)
                        if (element[j * size + i]) want = std::min(want, mask.Get(x + i, y + j));
                ASSERT_EQ(out.Get(x, y), want) << size << " at " << x << "," << y;
            }
    }
}

// ---- The library as callers reach it.

TEST(OnxipShareExports, EveryOrdinalNamesItsPrimitive) {
    plat::HMODULE lib = LoadShareLibrary();
    ASSERT_NE(lib, nullptr);
    const std::pair<uint16_t, const char*> table[] = {
        {94, "OnxipShareInit"},          {92, "OnxipShareAllocBytes"},     {8, "OnxipShareFreeBytes"},
        {110, "OnxipShareAllocWork"},    {109, "OnxipShareFreeWork"},      {101, "OnxipShareAllocImage16"},
        {102, "OnxipShareFreeImage16"},  {111, "OnxipShareResizeWorkSize"}, {107, "OnxipShareResize8"},
        {108, "OnxipShareResize24"},     {98, "OnxipShareRotate8"},         {97, "OnxipShareRotate24"},
        {17, "OnxipShareWiden8To16"},    {51, "OnxipShareFilter16"},        {81, "OnxipShareReplaceBelow8"},
        {76, "OnxipShareMakeElement"},   {50, "OnxipShareErode8"},          {103, "OnxipShareMedian8"},
        {112, "OnxipShareSmooth24"},     {113, "OnxipShareCrossMedian8"},       {114, "OnxipShareSetTurnTile"},
        {116, "OnxipShareTurnPageImage"}};
    for (const auto& [ordinal, name] : table) {
        SCOPED_TRACE(name);
        const plat::FARPROC byOrdinal = plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(ordinal));
        ASSERT_NE(byOrdinal, nullptr);
        EXPECT_EQ(byOrdinal, plat::GetProcAddress(lib, name));
    }
    auto init = reinterpret_cast<int32_t (*)()>(plat::GetProcAddress(lib, plat::MAKEINTRESOURCEA(94)));
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(OnxipShareAllocBytes(0), nullptr);
    int32_t step = 0;
    EXPECT_EQ(OnxipShareAllocImage16(0, 5, &step), nullptr);
    plat::FreeLibrary(lib);
}

}  // namespace
