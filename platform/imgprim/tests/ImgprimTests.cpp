// The ippi primitives as the helper libraries call them.
#include "platform/imgprim/Ipp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Imgprim, CrossMedianTakesTheMiddleOfThePixelAndItsFourNeighbours) {
    const int32_t w = 5, h = 5;
    std::vector<uint8_t> src(w * h, 10), dst(w * h, 0);
    src[2 * w + 2] = 200;
    src[1 * w + 1] = src[1 * w + 3] = 90;   // diagonal to the centre: outside its cross
    src[2 * w + 1] = src[2 * w + 3] = 150;
    ASSERT_EQ(ippiFilterMedianCross_8u_C1R(src.data() + w + 1, w, dst.data() + w + 1, w, IppiSize{3, 3},
                                           ippMskSize3x3),
              ippStsNoErr);
    EXPECT_EQ(dst[2 * w + 2], 150);  // {10, 10, 150, 150, 200}
    EXPECT_EQ(dst[1 * w + 2], 90);   // {10, 90, 10, 90, 200}
    EXPECT_EQ(dst[0], 0);  // outside the region
    EXPECT_EQ(ippiFilterMedianCross_8u_C1R(src.data(), w, dst.data(), w, IppiSize{0, 3}, ippMskSize3x3),
              ippStsSizeErr);
    EXPECT_EQ(ippiFilterMedianCross_8u_C1R(src.data(), w, dst.data(), w, IppiSize{1, 1}, 44), ippStsMaskSizeErr);
}

TEST(Imgprim, ResizeAlignsTheFirstPixelsOfBothImages) {
    // Four rows 0, 40, 80, 120 stretched by 4: row 4k takes source row k.
    const int32_t w = 3, n = 4, h = 16;
    std::vector<uint8_t> src(w * n), dst(w * h, 0);
    for (int32_t k = 0; k < n; ++k)
        for (int32_t x = 0; x < w; ++x) src[k * w + x] = static_cast<uint8_t>(40 * k);
    ASSERT_EQ(ippiResize_8u_C1R(src.data(), IppiSize{w, n}, w, IppiRect{0, 0, w, n}, dst.data(), w, IppiSize{w, h},
                                1.0, 4.0, IPPI_INTER_LINEAR),
              ippStsNoErr);
    for (int32_t k = 0; k < n; ++k) EXPECT_EQ(dst[4 * k * w + 1], 40 * k) << k;
    EXPECT_EQ(dst[2 * w], 20);  // halfway between rows 0 and 1
}

TEST(Imgprim, RotateShiftKeepsTheCentreInPlace) {
    double xs = 0, ys = 0;
    ASSERT_EQ(ippiGetRotateShift(99.0, 0.0, 30.0, &xs, &ys), ippStsNoErr);
    const double a = 30.0 * 3.14159265358979 / 180.0;
    EXPECT_NEAR(99.0 * std::cos(a) + 0.0 * std::sin(a) + xs, 99.0, 1e-9);
    EXPECT_NEAR(-99.0 * std::sin(a) + 0.0 * std::cos(a) + ys, 0.0, 1e-9);
    EXPECT_EQ(ippiGetRotateShift(0, 0, 1, nullptr, &ys), ippStsNullPtrErr);

    // A quarter turn counter-clockwise about the top-right pixel of a 4 x 2
    // image, moved down by 4 rows: every pixel lands where the mapping says.
    const int32_t w = 4, h = 2, d = 12;
    std::vector<uint8_t> src(w * h), dst(d * d, 0);
    for (int32_t i = 0; i < w * h; ++i) src[i] = static_cast<uint8_t>(10 + i);
    ASSERT_EQ(ippiGetRotateShift(w - 1, 0, 90.0, &xs, &ys), ippStsNoErr);
    ys += 4;
    ASSERT_EQ(ippiRotate_8u_C1R(src.data(), IppiSize{w, h}, w, IppiRect{0, 0, w, h}, dst.data(), d,
                                IppiRect{0, 0, d, d}, 90.0, xs, ys, IPPI_INTER_NN),
              ippStsNoErr);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t tx = static_cast<int32_t>(std::lround(row + xs));
            const int32_t tr = static_cast<int32_t>(std::lround(-x + ys));
            EXPECT_EQ(dst[tr * d + tx], src[row * w + x]) << x << "," << row;
        }
}

}  // namespace

// The correction primitives: remap (its column-filter rows agree with the
// general path), convolution, conversion and the YUV round trip.
TEST(CorrectionPrims, RemapRowsThatOnlyMoveVerticallyMatchTheGeneralPath) {
    const int W = 9, H = 7;
    std::vector<uint8_t> src(W * H);
    for (int i = 0; i < W * H; ++i) src[i] = uint8_t((i * 37) % 251);
    std::vector<float> xm(W * H), ym(W * H), xj(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            xm[y * W + x] = float(x);
            xj[y * W + x] = float(x) + (x == W - 1 ? -1e-3f : 0.f);  // not the identity: general path
            ym[y * W + x] = std::min(float(y) + 0.33333334f, float(H - 1));
        }
    for (int interp : {IPPI_INTER_LINEAR, IPPI_INTER_CUBIC}) {
        std::vector<uint8_t> a(W * H, 0), b(W * H, 0);
        const IppiSize size{W, H};
        const IppiRect roi{0, 0, W, H};
        ASSERT_EQ(ippiRemap_8u_C1R(src.data(), size, W, roi, xm.data(), W * 4, ym.data(), W * 4, a.data(), W, size, interp), 0);
        ASSERT_EQ(ippiRemap_8u_C1R(src.data(), size, W, roi, xj.data(), W * 4, ym.data(), W * 4, b.data(), W, size, interp), 0);
        for (int i = 0; i < W * H; ++i)
            if (i % W < W - 2) { EXPECT_NEAR(a[i], b[i], 1) << interp << " " << i; }
    }
    // A map point outside the source leaves the destination pixel alone.
    std::vector<float> far(W * H, 100.f);
    std::vector<uint8_t> d(W * H, 7);
    ASSERT_EQ(ippiRemap_8u_C1R(src.data(), {W, H}, W, {0, 0, W, H}, far.data(), W * 4, far.data(), W * 4, d.data(), W,
                               {W, H}, IPPI_INTER_LINEAR),
              0);
    EXPECT_EQ(d[0], 7);
}

TEST(CorrectionPrims, FilterConvertAndYuv) {
    // Laplacian of a ramp is 0; of a peak, -4 x its height / divisor, rounded.
    std::vector<int16_t> img(5 * 5, 10), out(5 * 5, 99);
    img[12] = 30;
    static const int32_t k[9] = {0, 1, 0, 1, -4, 1, 0, 1, 0};
    ASSERT_EQ(ippiFilter_16s_C1R(img.data() + 6, 10, out.data() + 6, 10, {3, 3}, k, {3, 3}, {1, 1}, 8), 0);
    EXPECT_EQ(out[12], -10);  // -80 / 8
    EXPECT_EQ(out[7], 3);     // 20 / 8 = 2.5, rounded away from zero
    const int16_t wide[3] = {-5, 300, 128};
    uint8_t narrow[3];
    ASSERT_EQ(ippiConvert_16s8u_C1R(wide, 6, narrow, 3, {3, 1}), 0);
    EXPECT_EQ(narrow[0], 0);
    EXPECT_EQ(narrow[1], 255);
    EXPECT_EQ(narrow[2], 128);
    uint8_t rgb[6] = {200, 40, 90, 60, 180, 128}, planes[3][2], back[6];
    uint8_t* p[3] = {planes[0], planes[1], planes[2]};
    ASSERT_EQ(ippiRGBToYUV_8u_C3P3R(rgb, 6, p, 2, {2, 1}), 0);
    const uint8_t* cp[3] = {planes[0], planes[1], planes[2]};
    ASSERT_EQ(ippiYUVToRGB_8u_P3C3R(cp, 2, back, 6, {2, 1}), 0);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i], rgb[i], 3) << i;  // colours inside the 8-bit YUV range
}
