// Cutting the document out: the rectangle of each crop mode, the size-only
// call, the caller's buffer, the crop in place and the rotated crop with
// its margins.
#include "imaging/Tz4Crppr/CropDocument.h"
#include "imaging/Tz4Crppr/tests/TestImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using tz4_test::Pixels;

// Corners as the detection gives them (left x bottom, left x top, right x
// bottom, right x top; y = minus the row), slightly tilted.
TZ4CRPINFO Position(double skew, int32_t mode) {
    TZ4CRPINFO p{};
    p.skew = skew;
    p.corner[0] = {50, -250};
    p.corner[1] = {52, -40};
    p.corner[2] = {350, -248};
    p.corner[3] = {352, -38};
    p.cropMode = mode;
    return p;
}

// A 100-dot source whose bytes tell their place.
Pixels Source(int32_t bits) {
    Pixels s(400, 300, bits, 100);
    for (size_t i = 0; i < s.bytes.size(); ++i) s.bytes[i] = static_cast<uint8_t>(i * 7 + i / 1200);
    return s;
}

TEST(CropDocument, SizeOnlyInEveryModeAllocatesAndTouchesNothing) {
    struct Case {
        double skew;
        int32_t mode;
        int32_t width, height;
    };
    const Case cases[] = {
        {0.0, 0, 299, 209},  // inscribed: x 52..350, rows 40..248
        {0.0, 1, 303, 213},  // circumscribed: x 50..352, rows 38..250
        {0.0, 3, 303, 213},
        {0.5, 2, 303, 213},
        {0.5, 3, 301, 211},  // averaged: x 51..351, rows 39..249
        {0.5, 1, 300, 215},  // the corners turned back by the skew: x 52..352, rows 35..250
    };
    for (const Case& c : cases) {
        Pixels src = Source(24);
        const auto before = src.bytes;
        TZ4CRPINFO pos = Position(c.skew, c.mode | kTz4CropSizeOnly);
        Tz4ImageInfo out{};
        ASSERT_EQ(tz4::CropDocument(&src.info, &pos, &out), 0) << c.mode;
        EXPECT_EQ(out.width, c.width) << c.skew << " " << c.mode;
        EXPECT_EQ(out.height, c.height) << c.skew << " " << c.mode;
        EXPECT_EQ(out.stride, out.width * 3);
        EXPECT_EQ(out.size, out.stride * out.height);
        EXPECT_EQ(out.data, src.info.data) << "no block of its own";
        EXPECT_EQ(src.bytes, before);
        // The position now holds rows and no flags.
        EXPECT_EQ(pos.cropMode, c.mode);
        EXPECT_EQ(pos.corner[0].y, 250);
    }
}

TEST(CropDocument, AxisAlignedRectangleIntoANewBlock) {
    Pixels src = Source(8);
    TZ4CRPINFO pos = Position(0.0, 0);
    Tz4ImageInfo out{};
    ASSERT_EQ(tz4::CropDocument(&src.info, &pos, &out), 0);
    ASSERT_NE(out.data, src.info.data);
    EXPECT_EQ(out.right, out.width - 1);
    for (int32_t y = 0; y < out.height; y += 13)
        ASSERT_EQ(std::memcmp(out.data + y * out.stride, src.At(52, 40 + y), static_cast<size_t>(out.width)), 0) << y;
    EXPECT_EQ(Tz4FreeCroppedImg(&out, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(out.data, nullptr);
}

TEST(CropDocument, ModeThreeBuildsTheOutputInsideTheSource) {
    Pixels src = Source(24);
    const auto before = src.bytes;
    TZ4CRPINFO pos = Position(0.0, 3);
    Tz4ImageInfo out{};
    ASSERT_EQ(tz4::CropDocument(&src.info, &pos, &out), 0);
    EXPECT_EQ(out.data, src.info.data);
    const size_t row = 400 * 3;
    for (int32_t y : {0, 100, 212})
        EXPECT_EQ(std::memcmp(out.data + y * out.stride, before.data() + (38 + y) * row + 50 * 3, out.stride), 0) << y;
}

TEST(CropDocument, CallerBuffersGetOnlyWhatTheyHold) {
    // Smaller than the rectangle: its rows and bytes only.
    Pixels src = Source(8);
    std::vector<uint8_t> small(100 * 50, 255);
    TZ4CRPINFO pos = Position(0.0, 1 | kTz4CropCallerBuffer);
    Tz4ImageInfo out{small.data(), 8, 0, 100, 50, 100, 5000, 100, 100, 0, 0, 99, 49};
    ASSERT_EQ(tz4::CropDocument(&src.info, &pos, &out), 0);
    EXPECT_EQ(out.data, small.data());
    EXPECT_EQ(out.width, 100);
    for (int32_t y = 0; y < 50; ++y) ASSERT_EQ(std::memcmp(&small[y * 100], src.At(50, 38 + y), 100), 0) << y;

    // Rows padded beyond the rectangle's bytes, the rectangle at the
    // source's last row and column: nothing is read past the source, and
    // the padding keeps the caller's white.
    Pixels edge = Source(24);
    TZ4CRPINFO corner{};
    corner.corner[0] = {300, -299};
    corner.corner[1] = {300, -200};
    corner.corner[2] = {399, -299};
    corner.corner[3] = {399, -200};
    corner.cropMode = 1 | kTz4CropSizeOnly;
    Tz4ImageInfo size{};
    ASSERT_EQ(tz4::CropDocument(&edge.info, &corner, &size), 0);
    corner.corner[0].y = -299, corner.corner[1].y = -200, corner.corner[2].y = -299, corner.corner[3].y = -200;
    const int32_t stride = size.stride + 4;
    std::vector<uint8_t> padded(static_cast<size_t>(stride) * size.height, 255);
    Tz4ImageInfo into = size;
    into.data = padded.data();
    into.stride = stride;
    corner.cropMode = 1 | kTz4CropCallerBuffer;
    ASSERT_EQ(tz4::CropDocument(&edge.info, &corner, &into), 0);
    for (int32_t y = 0; y < size.height; ++y) {
        ASSERT_EQ(std::memcmp(&padded[y * stride], edge.At(300, 200 + y), static_cast<size_t>(size.stride)), 0) << y;
        ASSERT_EQ(padded[y * stride + size.stride], 255) << y;
    }
}

TEST(CropDocument, RotatedCropWhitensOnlyColourMargins) {
    // The whole image as the document, turned by 5 degrees: the rotated
    // output has uncovered triangles at its corners.
    for (int32_t bits : {8, 24}) {
        Pixels src(200, 160, bits, 100, 128);
        TZ4CRPINFO pos{};
        pos.skew = 5.0;
        pos.corner[0] = {0, -159};
        pos.corner[1] = {0, 0};
        pos.corner[2] = {199, -159};
        pos.corner[3] = {199, 0};
        pos.cropMode = 1;
        Tz4ImageInfo out{};
        ASSERT_EQ(tz4::CropDocument(&src.info, &pos, &out), 0);
        const int32_t b = bits / 8;
        const uint8_t corner = out.data[0];
        const uint8_t centre = out.data[(out.height / 2) * out.stride + (out.width / 2) * b];
        EXPECT_EQ(corner, bits == 24 ? 255 : 0) << bits;
        EXPECT_EQ(out.data[(out.height - 1) * out.stride + (out.width - 1) * b], bits == 24 ? 255 : 0);
        EXPECT_EQ(centre, 128);
        Tz4FreeCroppedImg(&out, nullptr, nullptr, nullptr);
    }
}

TEST(CropDocument, OutputUnderTenMillimetresIsRefused) {
    Pixels src = Source(8);
    TZ4CRPINFO pos{};
    pos.corner[0] = {10, -60};
    pos.corner[1] = {10, -10};
    pos.corner[2] = {47, -60};  // 38 pixels wide: 39 are 10 mm at 100 dpi
    pos.corner[3] = {47, -10};
    pos.cropMode = 1;
    Tz4ImageInfo out{};
    EXPECT_EQ(tz4::CropDocument(&src.info, &pos, &out), kTz4TooFewEdges);
    EXPECT_EQ(out.width, 38);
    EXPECT_EQ(out.height, 51);
    pos = TZ4CRPINFO{};
    pos.corner[0] = {10, -60};
    pos.corner[1] = {10, -10};
    pos.corner[2] = {48, -60};
    pos.corner[3] = {48, -10};
    pos.cropMode = 1 | kTz4CropSizeOnly;
    EXPECT_EQ(tz4::CropDocument(&src.info, &pos, &out), 0);
}

}  // namespace
