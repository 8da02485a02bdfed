// The sRGB conversion against Little CMS's own transform of the same two
// profiles.
#include "plugins/OnxipOutsideUnits/SrgbConversion.h"

#include <lcms2.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

TEST(SrgbConversion, AgreesWithLittleCms) {
    using outside_units::SrgbConversion;
    const auto& p = SrgbConversion::kPrimaries;
    const cmsCIExyY white = {p[3][0], p[3][1], 1.0};
    const cmsCIExyYTRIPLE primaries = {{p[0][0], p[0][1], 1.0}, {p[1][0], p[1][1], 1.0}, {p[2][0], p[2][1], 1.0}};
    for (const int32_t gamma : {1000, 1600, 2200}) {
        SCOPED_TRACE(gamma);
        cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma / 1000.0);
        cmsToneCurve* curves[3] = {curve, curve, curve};
        cmsHPROFILE device = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM reference =
            cmsCreateTransform(device, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(reference, nullptr);
        // Every 17th level of each channel, one colour a pixel.
        std::vector<uint8_t> colours;
        for (int r = 0; r < 256; r += 17)
            for (int g = 0; g < 256; g += 17)
                for (int b = 0; b < 256; b += 17) colours.insert(colours.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
        const auto n = static_cast<uint32_t>(colours.size() / 3);
        std::vector<uint8_t> expected(colours.size()), converted = colours;
        cmsDoTransform(reference, colours.data(), expected.data(), n);
        const SrgbConversion conversion(gamma);
        ASSERT_TRUE(conversion.Valid());
        conversion.Convert(converted.data(), colours.size(), n, 1);
        for (size_t i = 0; i < colours.size(); ++i)
            ASSERT_LE(std::abs(converted[i] - expected[i]), 2)
                << "colour " << int(colours[i - i % 3]) << "," << int(colours[i - i % 3 + 1]) << ","
                << int(colours[i - i % 3 + 2]) << " channel " << i % 3;
        cmsDeleteTransform(reference);
        cmsCloseProfile(device);
        cmsCloseProfile(srgb);
        cmsFreeToneCurve(curve);
    }
}

// Whole lines (converted eight pixels at a time where the processor can)
// give every pixel exactly what it gets converted on its own, at every line
// length and with padding between the lines.
TEST(SrgbConversion, LinesMatchPixelByPixel) {
    const outside_units::SrgbConversion conversion(1600);
    ASSERT_TRUE(conversion.Valid());
    std::mt19937 random(7);
    for (const uint32_t width : {1u, 9u, 10u, 17u, 37u, 64u}) {
        SCOPED_TRACE(width);
        const size_t stride = width * 3 + 5;
        const uint32_t height = 3;
        std::vector<uint8_t> image(stride * height);
        for (uint8_t& v : image) v = static_cast<uint8_t>(random());
        std::vector<uint8_t> expected = image;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) conversion.Convert(&expected[y * stride + x * 3], 3, 1, 1);
        conversion.Convert(image.data(), stride, width, height);
        ASSERT_EQ(image, expected);
    }
}

}  // namespace
