#include "ocr/Lineexe/CharFeatures.h"
#include "ocr/Lineexe/tests/GlyphImage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <numeric>
#include <vector>

namespace {

using ocrtest::DrawnImage;
using ocrtest::FeaturesOf;
using ocrtest::GlyphImage;

int CountValue(const NormalizedCharImage& image, uint8_t value) {
    return static_cast<int>(std::count(image.pixels, image.pixels + sizeof(image.pixels), value));
}

TEST(CharImageNormalize, ScalesEachBoxByItsRule) {
    struct Case {
        int w, h, reference;
        int width, height;  // used size
        int32_t next;       // method for a second attempt
    } const cases[] = {
        {10, 10, 40, 10, 10, kNormNoAlternative},     // as large as the reference: copied
        {30, 30, 30, 48, 48, kNormEnlargeStretch},    // enlarged by 2, majority of 3 x 3
        {100, 20, 30, 48, 10, kNormResampleStretch},  // long: resampled uniformly
        {60, 50, 30, 48, 48, kNormNoAlternative},     // large: resampled stretched
        {40, 44, 20, 40, 44, kNormEnlargeStretch},    // fits the frame: copied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " ref " << c.reference);
        const GlyphImage g = DrawnImage(c.w, c.h, {CharBox{0, 0, static_cast<uint16_t>(c.w - 1),
                                                          static_cast<uint16_t>(c.h - 1)}});
        NormalizedCharImage image;
        int32_t method = -7;
        ASSERT_EQ(char_image_normalize(g.Ref(), &image, c.reference, 0, &method), 0);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(method, c.next);
        // A black box stays one black block at the frame's origin, 2 pixels in.
        EXPECT_EQ(CountValue(image, 1), c.width * c.height);
        EXPECT_EQ(image.pixels[2 * kNormFrame + 2], 1);
        EXPECT_EQ(image.pixels[(c.height + 1) * kNormFrame + c.width + 1], 1);
    }
}

TEST(CharImageNormalize, ReusesTheMethodItIsGivenAndRefusesAReversedBox) {
    const GlyphImage g = DrawnImage(20, 30, {CharBox{5, 5, 14, 24}});
    NormalizedCharImage image;
    int32_t method = kNormEnlargeStretch;
    ASSERT_EQ(char_image_normalize(g.Ref(), &image, 30, 1, &method), 0);
    EXPECT_EQ(method, kNormEnlargeStretch);  // mode 1 leaves the code alone
    EXPECT_EQ(image.width, 48);  // stretched by 2 and sampled over the whole frame
    EXPECT_EQ(image.height, 48);

    const CharBox reversed{10, 5, 9, 20};
    const CharImageRef ref{g.rows.data(), g.width, &reversed};
    EXPECT_EQ(char_image_normalize(ref, &image, 30, 0, &method), -1);
}

TEST(CharFeatures, RefusesBlankImagesAndMarksTheContourOfADot) {
    uint8_t v[kFeatureDimension];
    FeatureHolder holder{0, v};
    const GlyphImage blank = DrawnImage(12, 12, {});
    NormalizedCharImage image;
    int32_t method = 0;
    ASSERT_EQ(char_image_normalize(blank.Ref(), &image, 40, 0, &method), 0);
    EXPECT_EQ(char_features_extract(&image, &holder), -2);
    EXPECT_EQ(char_box_features(blank.Ref(), 40, v), -2);  // both steps in one call

    // One black pixel copied as it is (reference 40: m = 40): four contour pixels.
    const GlyphImage dot = DrawnImage(1, 1, {CharBox{0, 0, 0, 0}});
    ASSERT_EQ(char_image_normalize(dot.Ref(), &image, 40, 0, &method), 0);
    ASSERT_EQ(char_features_extract(&image, &holder), 0);
    EXPECT_EQ(holder.length, kFeatureDimension);
    EXPECT_EQ(CountValue(image, 2), 4);
    EXPECT_EQ(CountValue(image, 1), 1);
}

// Black rows with two white rows between them: every white row is contour
// from edge to edge, and each of its pixels has contour diagonal
// neighbours, so a row's diagonal lists are as long as they can be (dense
// hatching gets there). The extraction keeps them within its work record.
TEST(CharFeatures, RowsFullOfDiagonalContourPixelsStayWithinTheLists) {
    NormalizedCharImage image{};
    image.width = image.height = kNormSize;
    for (int r = 2; r < kNormSize + 2; ++r)
        for (int c = 2; c < kNormSize + 2; ++c) image.pixels[r * kNormFrame + c] = r % 3 == 0 ? 1 : 0;
    uint8_t v[kFeatureDimension];
    FeatureHolder holder{0, v};
    ASSERT_EQ(char_features_extract(&image, &holder), 0);
    EXPECT_EQ(holder.length, kFeatureDimension);
    EXPECT_LE(*std::max_element(v, v + kFeatureDimension), 57);
}

// The energy of each of the four direction planes.
std::array<int, 4> PlaneSums(const std::vector<uint8_t>& v) {
    std::array<int, 4> s{};
    for (int d = 0; d < 4; ++d) s[d] = std::accumulate(v.begin() + d * 72, v.begin() + (d + 1) * 72, 0);
    return s;
}

TEST(CharFeatures, PutStrokesIntoTheirDirectionPlanes) {
    // A horizontal bar, a vertical bar and the two diagonals of a 40 x 40 box.
    std::vector<CharBox> rising, falling;
    for (int i = 0; i < 40; ++i) {
        const uint16_t a = static_cast<uint16_t>(i), b = static_cast<uint16_t>(std::min(i + 3, 39));
        falling.push_back(CharBox{a, a, b, a});
        rising.push_back(CharBox{a, static_cast<uint16_t>(39 - i), b, static_cast<uint16_t>(39 - i)});
    }
    struct Case {
        const char* name;
        GlyphImage image;
        int plane;
    } const cases[] = {
        {"horizontal", DrawnImage(40, 40, {CharBox{0, 17, 39, 22}}), 0},
        {"vertical", DrawnImage(40, 40, {CharBox{17, 0, 22, 39}}), 1},
        {"rising", DrawnImage(40, 40, rising), 2},
        {"falling", DrawnImage(40, 40, falling), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> v = FeaturesOf(c.image.Ref(), 40);
        ASSERT_EQ(v.size(), static_cast<size_t>(kFeatureDimension));
        const std::array<int, 4> s = PlaneSums(v);
        for (int d = 0; d < 4; ++d) {
            if (d == c.plane) continue;
            EXPECT_GT(s[c.plane], 2 * s[d]) << "plane " << d;
        }
        EXPECT_LE(*std::max_element(v.begin(), v.end()), 57);
    }
}

// Rendered characters: each glyph at 12 points is nearest to itself at 10
// points among a handful of others, in the face it was drawn in and in a
// face it was not compared with.
TEST(CharFeatures, KeepRenderedCharactersApartAcrossSizes) {
    const char32_t chars[] = {U'A', U'B', U'e', U'g', U'k', U'O', U'T', U'x', U'3', U'8', U'%', U'?'};
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"}) {
        SCOPED_TRACE(face);
        ocrtest::GlyphRenderer renderer(face);
        ASSERT_TRUE(renderer.ok());
        std::vector<std::vector<uint8_t>> small, large;
        for (char32_t ch : chars) {
            small.push_back(FeaturesOf(renderer.Render(ch, 10, 300).Ref(), 42));
            large.push_back(FeaturesOf(renderer.Render(ch, 12, 300).Ref(), 50));
            ASSERT_EQ(small.back().size(), static_cast<size_t>(kFeatureDimension));
            ASSERT_EQ(large.back().size(), static_cast<size_t>(kFeatureDimension));
        }
        for (size_t i = 0; i < large.size(); ++i) {
            size_t best = 0;
            for (size_t j = 1; j < small.size(); ++j)
                if (ocrtest::CityBlock(large[i], small[j]) < ocrtest::CityBlock(large[i], small[best])) best = j;
            EXPECT_EQ(best, i) << "character " << static_cast<char>(chars[i]);
        }
    }
}

}  // namespace

// The enlargement against a plain per-pixel form of it (each source pixel
// replicated factor x factor as +1/-1, the majority of the 3 x 3 or 5 x 5
// window at each sample), on speckle boxes at every bit offset within a
// byte, for each factor (sizes 36, 20, 12 and 48) and the stretched form.
TEST(CharImageNormalize, EnlargementMatchesThePerPixelMajority) {
    const auto reference = [](const CharImageRef& ref, int size, bool stretch, NormalizedCharImage* image) {
        const CharBox& b = *ref.box;
        const int w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1, stride = (ref.width + 7) / 8;
        const int factor = stretch ? 2 : std::min(47 / size + 1, 4), radius = factor == 4 ? 2 : 1;
        const auto at = [&](int x, int y) {  // replicated coordinates, frame of 2
            x -= 2;
            y -= 2;
            if (x < 0 || y < 0 || x >= factor * w || y >= factor * h) return 0;
            const int sx = b.x1 + x / factor, sy = b.y1 + y / factor;
            return (ref.rows[static_cast<size_t>(sy) * stride + sx / 8] >> (7 - sx % 8) & 1) ? 1 : -1;
        };
        const auto step = [](int n) { return static_cast<int>((static_cast<int64_t>(n - 1) * 65536) / 47); };
        const auto count = [](int u, int st) {
            int n = static_cast<int>((static_cast<int64_t>(u) * 131072 + st) / (2 * static_cast<int64_t>(st))) + 1;
            if (((static_cast<int64_t>(n - 1) * st + 32768) >> 16) > u) --n;
            return std::min(n, kNormSize);
        };
        const int rowStep = step(factor * (stretch ? h : size)), colStep = step(factor * (stretch ? w : size));
        const int rows = count(factor * h - 1, rowStep), cols = count(factor * w - 1, colStep);
        std::fill(std::begin(image->pixels), std::end(image->pixels), uint8_t{0});
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                const int y = 2 + static_cast<int>((static_cast<int64_t>(i) * rowStep + 32768) >> 16);
                const int x = 2 + static_cast<int>((static_cast<int64_t>(j) * colStep + 32768) >> 16);
                int s = 0;
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx) s += at(x + dx, y + dy);
                image->pixels[(i + 2) * kNormFrame + j + 2] = s >= 0 ? 1 : 0;
            }
        image->width = cols;
        image->height = rows;
    };
    uint32_t seed = 99;
    const auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
    constexpr int kWidth = 64, kHeight = 48, kStride = kWidth / 8;
    for (const int size : {36, 20, 12, 48})
        for (const bool stretch : {false, true})
            for (int trial = 0; trial < 24; ++trial) {
                std::vector<uint8_t> rows(kStride * kHeight);
                const uint32_t density = next() >> 28;
                for (uint8_t& byte : rows)
                    for (int k = 0; k < 8; ++k) byte = static_cast<uint8_t>(byte << 1 | (((next() >> 12) & 15) < density));
                const int x1 = trial % 8 + static_cast<int>(next() >> 29), y1 = static_cast<int>(next() >> 29);
                const int w = 1 + static_cast<int>(next() >> 8) % (stretch ? 40 : std::min(size, 40));
                const int h = 1 + static_cast<int>(next() >> 8) % 36;
                const CharBox box{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                  static_cast<uint16_t>(x1 + w - 1), static_cast<uint16_t>(y1 + h - 1)};
                const CharImageRef ref{rows.data(), kWidth, &box};
                SCOPED_TRACE(testing::Message() << "size " << size << (stretch ? " stretched " : " ") << w << "x" << h
                                                << " at " << x1 << "," << y1);
                NormalizedCharImage got{}, want{};
                char_image_enlarge(ref, &got, size, stretch);
                reference(ref, size, stretch, &want);
                ASSERT_EQ(got.width, want.width);
                ASSERT_EQ(got.height, want.height);
                ASSERT_TRUE(std::equal(std::begin(got.pixels), std::end(got.pixels), std::begin(want.pixels)));
            }
}

// A fingerprint of the features of rendered characters (two faces, small and
// large sizes, so that every scaling method runs) and of random speckle
// images of every size up to the full frame, recorded from the
// straightforward per-pixel extraction: the fast loops must give the same
// bytes, and the same codes for images without ink or contour.
TEST(CharFeatures, FastLoopsGiveTheRecordedFeatures) {
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
    uint8_t v[kFeatureDimension];
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSerif-Bold.ttf"}) {
        ocrtest::GlyphRenderer renderer(face);
        ASSERT_TRUE(renderer.ok());
        for (double points : {6.0, 10.0, 14.0, 30.0})
            for (char32_t ch : std::u32string(U"AMWegk%&@08/|-.:")) {
                const GlyphImage g = renderer.Render(ch, points, 300);
                const int r = char_box_features(g.Ref(), static_cast<int>(points * 3.1), v);
                mix(static_cast<uint64_t>(r + 8));
                if (r == 0)
                    for (uint8_t x : v) mix(x);
            }
    }
    uint32_t seed = 12345;
    const auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
    for (int trial = 0; trial < 300; ++trial) {
        NormalizedCharImage image{};
        image.width = 1 + static_cast<int>(next() >> 8) % kNormSize;
        image.height = 1 + static_cast<int>(next() >> 8) % kNormSize;
        const uint32_t density = next() >> 28;  // 0..15 of 16
        for (int r = 0; r < image.height; ++r)
            for (int c = 0; c < image.width; ++c)
                image.pixels[(r + 2) * kNormFrame + c + 2] = ((next() >> 12) & 15) < density ? 1 : 0;
        FeatureHolder holder{0, v};
        const int r = char_features_extract(&image, &holder);
        mix(static_cast<uint64_t>(r + 8));
        if (r == 0)
            for (uint8_t x : v) mix(x);
        for (uint8_t p : image.pixels) mix(p);  // the marked contour too
    }
    EXPECT_EQ(hash, 0x029770bad880b084ull) << std::hex << hash;
}
