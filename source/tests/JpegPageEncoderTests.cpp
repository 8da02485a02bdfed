// The JPEG page encoder: quantisation tables by level and sampling kind, and
// pages encoded into memory and files and decoded back with libjpeg-turbo
// (through the JPEG library layer): size, sampling, JFIF header and a PSNR
// bound against the source page.
#include "source/engine/JpegPageEncoder.h"

#include "platform/ijl/Ijl.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A page with smooth gradients and a few sharp edges (text-like bars).
std::vector<uint8_t> Page(uint32_t w, uint32_t h, uint32_t channels) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * channels);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const bool bar = (y / 8) % 4 == 1 && (x / 3) % 5 < 3;
            for (uint32_t c = 0; c < channels; ++c) {
                int v = channels == 1 ? static_cast<int>(x + y) : (c == 0 ? static_cast<int>(x) * 2 : c == 1 ? static_cast<int>(y) * 2 : 160);
                px[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<uint8_t>(bar ? 20 : 96 + v % 140);
            }
        }
    return px;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Decodes a JPEG in memory (or the named file) into w x h pixels of the
// given channels; empty on failure.
std::vector<uint8_t> Decode(std::vector<uint8_t>* jpeg, const char* file, uint32_t w, uint32_t h,
                            uint32_t channels) {
    plat::JPEG_CORE_PROPERTIES p;
    plat::ijlInit(&p);
    if (file) {
        p.JPGFile = file;
    } else {
        p.JPGBytes = jpeg->data();
        p.JPGSizeBytes = static_cast<uint32_t>(jpeg->size());
    }
    if (plat::ijlRead(&p, file ? plat::IJL_JFILE_READPARAMS : plat::IJL_JBUFF_READPARAMS) != 0) return {};
    EXPECT_EQ(p.JPGWidth, static_cast<int32_t>(w));
    EXPECT_EQ(p.JPGHeight, static_cast<int32_t>(h));
    EXPECT_EQ(p.JPGChannels, static_cast<int32_t>(channels));
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * channels);
    p.DIBBytes = px.data();
    p.DIBWidth = static_cast<int32_t>(w);
    p.DIBHeight = static_cast<int32_t>(h);
    p.DIBChannels = static_cast<int32_t>(channels);
    p.DIBColor = channels == 1 ? plat::IJL_G : plat::IJL_RGB;
    const int32_t rc = plat::ijlRead(&p, file ? plat::IJL_JFILE_READWHOLEIMAGE : plat::IJL_JBUFF_READWHOLEIMAGE);
    plat::ijlFree(&p);
    return rc == 0 ? px : std::vector<uint8_t>{};
}

// The sampling byte of the first component in the SOF0 frame header.
int FirstSampling(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 2; i + 12 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return jpeg[i + 11];
    return -1;
}

struct Encoded {
    int result = 0;
    std::vector<uint8_t> jpeg;
};

Encoded EncodeLevel(const std::vector<uint8_t>& px, uint32_t w, uint32_t h, uint32_t bits, uint32_t level,
                    uint8_t kind, uint32_t capacity = 0) {
    const uint8_t* lum = nullptr;
    const uint8_t* chrom = nullptr;
    uint32_t lumLen = 0, chromLen = 0;
    EXPECT_EQ(GetJpegQuantTables(level, &lum, &lumLen, &chrom, &chromLen, kind, 0), 1);
    Encoded e;
    e.jpeg.resize(capacity ? capacity : px.size() + 4096);
    uint32_t size = static_cast<uint32_t>(e.jpeg.size());
    e.result = EncodeJpeg(w, h, bits, 50, 300, 200, px.data(), e.jpeg.data(), &size, nullptr, kind, lum, chrom,
                          nullptr);
    e.jpeg.resize(e.result == 0 ? size : 0);
    return e;
}

TEST(JpegQuantTables, LevelsAndSetsFollowTheSamplingKind) {
    const uint8_t *lum = nullptr, *chrom = nullptr;
    uint32_t lumLen = 0, chromLen = 0;
    EXPECT_EQ(GetJpegQuantTables(8, &lum, &lumLen, &chrom, &chromLen, kJpegSampling444, 0), 0);
    EXPECT_EQ(lum, nullptr);

    struct Row {
        uint8_t kind;
        int force;
        int set;
    };
    const Row rows[] = {{kJpegSampling444, 0, 0}, {kJpegSampling422, 0, 1}, {kJpegSampling411, 0, 2},
                        {0, 0, 0},                {kJpegSampling422, 1, 0}, {kJpegSampling411, 1, 0}};
    // Level 3 of set 0 is the example table itself; level 3 of sets 1-2 is 2.75 times it.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << int(r.kind) << " force " << r.force);
        ASSERT_EQ(GetJpegQuantTables(3, &lum, &lumLen, &chrom, &chromLen, r.kind, r.force), 1);
        EXPECT_EQ(lumLen, 64u);
        EXPECT_EQ(chromLen, 64u);
        EXPECT_EQ(lum[0], r.set == 0 ? 16 : 44);
        EXPECT_EQ(chrom[0], r.set == 0 ? 17 : 47);
        EXPECT_EQ(lum[63], r.set == 0 ? 99 : 255);  // the last zigzag entry, capped at 255

        // Level 0 is level 4; entries fall (finer) from level 1 to 7 and stay in 2..255.
        const uint8_t *l0, *c0, *l4, *c4;
        GetJpegQuantTables(0, &l0, &lumLen, &c0, &chromLen, r.kind, r.force);
        GetJpegQuantTables(4, &l4, &lumLen, &c4, &chromLen, r.kind, r.force);
        EXPECT_EQ(std::vector<uint8_t>(l0, l0 + 64), std::vector<uint8_t>(l4, l4 + 64));
        EXPECT_EQ(std::vector<uint8_t>(c0, c0 + 64), std::vector<uint8_t>(c4, c4 + 64));
        const uint8_t *prevL = nullptr, *prevC = nullptr;
        for (uint32_t level = 1; level <= 7; ++level) {
            GetJpegQuantTables(level, &lum, &lumLen, &chrom, &chromLen, r.kind, r.force);
            for (int k = 0; k < 64; ++k) {
                EXPECT_GE(lum[k], 2);
                EXPECT_GE(chrom[k], 2);
                if (prevL) {
                    EXPECT_LE(lum[k], prevL[k]);
                    EXPECT_LE(chrom[k], prevC[k]);
                }
            }
            prevL = lum;
            prevC = chrom;
        }
        EXPECT_EQ(lum[0], r.set == 0 ? 2 : 4);  // 16 x 0.03 meets the floor of 2; 16 x 0.25
    }
}

TEST(JpegPageEncoder, PagesDecodeBackWithinThePsnrBoundAndTheJfifHeaderIsSet) {
    const uint32_t w = 203, h = 131;  // odd sizes: partial blocks and subsampled edges
    struct Row {
        uint32_t bits;
        uint8_t kind;
        int sampling;  // the first component's factors in the frame header
        double psnr;   // the bound at level 4 (the subsampled kinds use the coarser set)
    };
    const Row rows[] = {{8, kJpegSampling444, 0x11, 30},  {8, kJpegSampling411, 0x11, 26},
                        {24, kJpegSampling444, 0x11, 30}, {24, kJpegSampling422, 0x21, 26},
                        {24, kJpegSampling411, 0x22, 26}, {24, 0, 0x11, 30}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "bits " << r.bits << " kind " << int(r.kind));
        const uint32_t channels = r.bits / 8;
        const std::vector<uint8_t> px = Page(w, h, channels);
        Encoded e = EncodeLevel(px, w, h, r.bits, 4, r.kind);
        ASSERT_EQ(e.result, 0);
        ASSERT_GT(e.jpeg.size(), 20u);
        EXPECT_LT(e.jpeg.size(), px.size() / 2);
        // JFIF 1.02, dots per inch, 300 x 200, no thumbnail.
        const std::vector<uint8_t> app0(e.jpeg.begin() + 11, e.jpeg.begin() + 20);
        EXPECT_EQ(app0, (std::vector<uint8_t>{1, 2, 1, 0x01, 0x2C, 0x00, 0xC8, 0, 0}));
        EXPECT_EQ(e.jpeg[e.jpeg.size() - 2], 0xFF);
        EXPECT_EQ(e.jpeg.back(), 0xD9);
        EXPECT_EQ(FirstSampling(e.jpeg), r.sampling);
        const std::vector<uint8_t> back = Decode(&e.jpeg, nullptr, w, h, channels);
        ASSERT_EQ(back.size(), px.size());
        EXPECT_GT(Psnr(px, back), r.psnr);
        // The finest level comes closer still.
        Encoded fine = EncodeLevel(px, w, h, r.bits, 7, r.kind);
        ASSERT_EQ(fine.result, 0);
        EXPECT_GT(Psnr(px, Decode(&fine.jpeg, nullptr, w, h, channels)), Psnr(px, back));
    }
}

TEST(JpegPageEncoder, SizeGrowsWithTheLevelForEachKind) {
    const uint32_t w = 160, h = 120;
    for (uint32_t bits : {8u, 24u})
        for (uint8_t kind : {kJpegSampling444, kJpegSampling422, kJpegSampling411}) {
            SCOPED_TRACE(testing::Message() << "bits " << bits << " kind " << int(kind));
            const std::vector<uint8_t> px = Page(w, h, bits / 8);
            size_t previous = 0;
            for (uint32_t level = 1; level <= 7; ++level) {
                Encoded e = EncodeLevel(px, w, h, bits, level, kind);
                ASSERT_EQ(e.result, 0);
                EXPECT_GT(e.jpeg.size(), previous) << "level " << level;
                previous = e.jpeg.size();
            }
        }
}

TEST(JpegPageEncoder, RefusalsAndTheFileOutput) {
    const uint32_t w = 64, h = 48;
    std::vector<uint8_t> px = Page(w, h, 3);
    // A buffer too small is the library's answer for the caller's retry.
    EXPECT_EQ(EncodeLevel(px, w, h, 24, 4, kJpegSampling444, 200).result, plat::IJL_BUFFER_TOO_SMALL);
    uint8_t out[4096];
    uint32_t size = sizeof out;
    EXPECT_EQ(EncodeJpeg(w, h, 16, 50, 300, 300, px.data(), out, &size, nullptr, 0, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(EncodeJpeg(w, h, 32, 50, 300, 300, px.data(), out, &size, nullptr, 0, nullptr, nullptr, nullptr), -1);
    // A 1-bit page (w/8 bytes a row) is never read as 24-bit pixels.
    std::vector<uint8_t> bits(w / 8 * h, 0xAA);
    EXPECT_EQ(EncodeJpeg(w, h, 1, 50, 300, 300, bits.data(), out, &size, nullptr, 0, nullptr, nullptr, nullptr),
              plat::IJL_INVALID_JPEG_PROPERTIES);
    EXPECT_EQ(size, sizeof out);

    // Null tables take the default pair (set 0, level 4): the same stream as asking for it.
    const uint8_t *lum, *chrom;
    uint32_t l1, l2;
    GetJpegQuantTables(4, &lum, &l1, &chrom, &l2, kJpegSampling444, 0);
    std::vector<uint8_t> a(8192), b(8192);
    uint32_t sa = 8192, sb = 8192;
    ASSERT_EQ(EncodeJpeg(w, h, 24, 50, 300, 300, px.data(), a.data(), &sa, nullptr, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(EncodeJpeg(w, h, 24, 50, 300, 300, px.data(), b.data(), &sb, nullptr, 0, lum, chrom, nullptr), 0);
    a.resize(sa);
    b.resize(sb);
    EXPECT_EQ(a, b);

    // To a named file; a folder that does not exist fails.
    const std::string dir = plat::test::MakeTempDir("jpeg");
    const std::string file = dir + "/page.jpg";
    ASSERT_EQ(EncodeJpeg(w, h, 24, 50, 300, 300, px.data(), nullptr, nullptr, file.c_str(), kJpegSampling411,
                         nullptr, nullptr, nullptr),
              0);
    const std::vector<uint8_t> back = Decode(nullptr, file.c_str(), w, h, 3);
    ASSERT_EQ(back.size(), px.size());
    EXPECT_GT(Psnr(px, back), 28.0);
    EXPECT_EQ(EncodeJpeg(w, h, 8, 50, 300, 300, px.data(), nullptr, nullptr, (dir + "/none/page.jpg").c_str(), 0,
                         nullptr, nullptr, nullptr),
              plat::IJL_INVALID_FILENAME);
}

}  // namespace
