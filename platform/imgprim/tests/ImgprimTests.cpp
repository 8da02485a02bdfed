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
