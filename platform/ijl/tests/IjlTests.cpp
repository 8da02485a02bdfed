// The JPEG library layer: round trips through memory and files, the
// parameters read, colour orders, cropping reads, external tables and the
// failure results callers tell apart.
#include "platform/ijl/Ijl.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace plat;

namespace {

// A smooth colour gradient (RGB order), which JPEG keeps close.
std::vector<uint8_t> Gradient(int w, int h, int channels) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * channels);
    // The ramps stay smooth only while the values fit a byte: x * 4 reaches 252 at x = 63, and a
    // width or height of 65 would wrap to 0 and add a hard edge that JPEG keeps badly.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                px[(static_cast<size_t>(y) * w + x) * channels + c] =
                    static_cast<uint8_t>(channels == 1 ? (x + y) * 2 : (c == 0 ? x * 4 : c == 1 ? y * 4 : 128));
    return px;
}

// Compares just the common length, so an empty vector gives 0 and looks like a perfect match;
// callers check the result code first.
int MaxDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// Encodes into memory; returns the JPEG bytes (empty on failure).
std::vector<uint8_t> EncodeToMemory(std::vector<uint8_t>& px, int w, int h, int channels, int color,
                                    int32_t* result = nullptr, uint32_t capacity = 0) {
    JPEG_CORE_PROPERTIES p;
    EXPECT_EQ(ijlInit(&p), IJL_OK);
    p.DIBBytes = px.data();
    p.DIBWidth = w;
    p.DIBHeight = h;
    p.DIBChannels = channels;
    p.DIBColor = color;
    p.JPGChannels = channels;
    p.JPGColor = channels == 1 ? IJL_G : IJL_YCBCR;
    // Full-resolution chroma and quality 95 keep the loss small enough for the tight limits the
    // tests compare against.
    p.JPGSubsampling = IJL_NONE;
    p.jquality = 95;
    p.jfif_app0_Xdensity = 300;
    p.jfif_app0_Ydensity = 200;
    // A capacity of 0 means the raw image size plus 4096 bytes, which leaves room for headers and
    // tables; a test passes a small number to force the buffer to run out.
    std::vector<uint8_t> out(capacity ? capacity : px.size() + 4096);
    p.JPGBytes = out.data();
    p.JPGSizeBytes = static_cast<uint32_t>(out.size());
    int32_t rc = ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE);
    if (result) *result = rc;
    ijlFree(&p);
    if (rc != IJL_OK) return {};
    // ijlWrite has replaced the capacity in JPGSizeBytes with the encoded length, so this cuts off
    // the unused tail.
    out.resize(p.JPGSizeBytes);
    return out;
}

// The pixels come back even when the read fails, as zeros if nothing was decoded, so the result
// must be looked at before them.
std::vector<uint8_t> Decode(std::vector<uint8_t>& jpg, int w, int h, int channels, int color, int32_t* result) {
    JPEG_CORE_PROPERTIES p;
    ijlInit(&p);
    p.JPGBytes = jpg.data();
    p.JPGSizeBytes = static_cast<uint32_t>(jpg.size());
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * channels);
    p.DIBBytes = px.data();
    p.DIBWidth = w;
    p.DIBHeight = h;
    p.DIBChannels = channels;
    p.DIBColor = color;
    *result = ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE);
    ijlFree(&p);
    return px;
}

TEST(Ijl, MemoryRoundTripKeepsColourGreyAndParameters) {
    for (int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        const int color = channels == 1 ? IJL_G : IJL_RGB;
        auto px = Gradient(64, 48, channels);
        auto jpg = EncodeToMemory(px, 64, 48, channels, color);
        ASSERT_GT(jpg.size(), 2u);
        // FF D8 is the start-of-image marker that opens a JPEG stream.
        EXPECT_EQ(jpg[0], 0xFF);
        EXPECT_EQ(jpg[1], 0xD8);

        JPEG_CORE_PROPERTIES p;
        ijlInit(&p);
        p.JPGBytes = jpg.data();
        p.JPGSizeBytes = static_cast<uint32_t>(jpg.size());
        // Reading the parameters needs no image side: DIBBytes is still null here.
        ASSERT_EQ(ijlRead(&p, IJL_JBUFF_READPARAMS), IJL_OK);
        EXPECT_EQ(p.JPGWidth, 64);
        EXPECT_EQ(p.JPGHeight, 48);
        EXPECT_EQ(p.JPGChannels, channels);
        EXPECT_EQ(p.JPGColor, channels == 1 ? IJL_G : IJL_YCBCR);
        // The unit comes from ijlInit's default. The two densities differ from each other and from
        // the default 96, so swapped or ignored values would show.
        EXPECT_EQ(p.jfif_app0_units, 1);
        EXPECT_EQ(p.jfif_app0_Xdensity, 300);
        EXPECT_EQ(p.jfif_app0_Ydensity, 200);
        ijlFree(&p);

        int32_t rc;
        auto back = Decode(jpg, 64, 48, channels, color, &rc);
        ASSERT_EQ(rc, IJL_OK);
        EXPECT_LE(MaxDiff(px, back), 6);
    }
}

TEST(Ijl, BgrOrderPaddingAndCroppedRead) {
    std::vector<uint8_t> red(32 * 16 * 3);
    for (size_t i = 0; i < red.size(); i += 3) red[i] = 250;  // RGB red
    auto jpg = EncodeToMemory(red, 32, 16, 3, IJL_RGB);
    ASSERT_FALSE(jpg.empty());

    // Top-left 10 x 5 in BGR order with 2 pad bytes after each row.
    JPEG_CORE_PROPERTIES p;
    ijlInit(&p);
    p.JPGBytes = jpg.data();
    p.JPGSizeBytes = static_cast<uint32_t>(jpg.size());
    // Five rows of 32 bytes, each 10 pixels of 3 bytes plus 2 pad bytes. The 0xAB filling reveals
    // any write outside the pixels.
    std::vector<uint8_t> px(5 * 32, 0xAB);
    p.DIBBytes = px.data();
    p.DIBWidth = 10;
    p.DIBHeight = 5;
    p.DIBPadBytes = 2;
    p.DIBChannels = 3;
    p.DIBColor = IJL_BGR;
    ASSERT_EQ(ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE), IJL_OK);
    for (int y = 0; y < 5; ++y) {
        const uint8_t* row = px.data() + y * 32;
        EXPECT_LT(row[0], 10);        // blue
        EXPECT_GT(row[2], 240);       // red
        EXPECT_EQ(row[30], 0xAB);     // pad bytes untouched
        EXPECT_EQ(row[31], 0xAB);
    }
    EXPECT_EQ(px[5 * 32 - 1], 0xAB);
    // Larger than the JPEG: refused.
    p.DIBWidth = 33;
    // At width 33 a row would take 101 bytes and five rows would not fit px, so the refusal has to
    // come before any row is written.
    EXPECT_EQ(ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE), IJL_INVALID_JPEG_PROPERTIES);
    ijlFree(&p);
}

TEST(Ijl, FileRoundTripWithExternalTables) {
    const std::string path = JoinPath(test::MakeTempDir("ijl"), "page.jpg");
    auto px = Gradient(40, 40, 3);
    JPEG_CORE_PROPERTIES p;
    ijlInit(&p);
    p.DIBBytes = px.data();
    p.DIBWidth = p.DIBHeight = 40;
    p.DIBColor = IJL_RGB;
    p.JPGSubsampling = IJL_NONE;
    p.JPGFile = path.c_str();
    // All-ones quantisation tables: near lossless.
    p.use_external_qtables = 1;
    // With external tables jquality is not used, and 1 is the finest quantisation step, leaving
    // mainly rounding errors; hence the limit of 3 below.
    for (int i = 0; i < 64; ++i) p.quantLuminance[i] = p.quantChrominance[i] = 1;
    ASSERT_EQ(ijlWrite(&p, IJL_JFILE_WRITEWHOLEIMAGE), IJL_OK);
    ijlFree(&p);

    // Starts again from the defaults, so the file name must be set anew and nothing from the
    // write, such as the external tables, carries over.
    ijlInit(&p);
    p.JPGFile = path.c_str();
    ASSERT_EQ(ijlRead(&p, IJL_JFILE_READPARAMS), IJL_OK);
    EXPECT_EQ(p.JPGWidth, 40);
    std::vector<uint8_t> back(px.size());
    p.DIBBytes = back.data();
    p.DIBWidth = p.DIBHeight = 40;
    p.DIBColor = IJL_RGB;
    ASSERT_EQ(ijlRead(&p, IJL_JFILE_READWHOLEIMAGE), IJL_OK);
    ijlFree(&p);
    EXPECT_LE(MaxDiff(px, back), 3);
}

TEST(Ijl, FailuresAreToldApart) {
    auto px = Gradient(64, 64, 3);
    int32_t rc = 0;
    // 200 bytes cannot even hold the quantisation and Huffman tables, so the buffer runs out
    // whatever the pixels are.
    EncodeToMemory(px, 64, 64, 3, IJL_RGB, &rc, 200);
    EXPECT_EQ(rc, IJL_BUFFER_TOO_SMALL);

    auto jpg = EncodeToMemory(px, 64, 64, 3, IJL_RGB);
    // Twenty bytes cover just the start marker and the JFIF segment, so the stream ends before any
    // frame header.
    std::vector<uint8_t> broken(jpg.begin(), jpg.begin() + 20);  // header cut short
    Decode(broken, 64, 64, 3, IJL_RGB, &rc);
    EXPECT_EQ(rc, IJL_ERR_DATA);
    std::vector<uint8_t> notJpeg(100, 0x42);
    Decode(notJpeg, 64, 64, 3, IJL_RGB, &rc);
    EXPECT_EQ(rc, IJL_ERR_DATA);

    JPEG_CORE_PROPERTIES p{};
    // The braces zero the record, so its mark does not match.
    EXPECT_EQ(ijlRead(&p, IJL_JBUFF_READPARAMS), IJL_INVALID_JPEG_PROPERTIES);  // not initialised
    EXPECT_EQ(ijlInit(nullptr), IJL_INVALID_JPEG_PROPERTIES);
    ijlInit(&p);
    p.JPGFile = "/nonexistent/dir/x.jpg";
    EXPECT_EQ(ijlRead(&p, IJL_JFILE_READPARAMS), IJL_INVALID_FILENAME);
    p.DIBBytes = px.data();
    p.DIBWidth = p.DIBHeight = 8;
    p.DIBChannels = 1;  // BGR with one channel does not fit
    // The colour and channel check comes before the look at JPGBytes, which is null here; both
    // give the same result code.
    EXPECT_EQ(ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE), IJL_INVALID_JPEG_PROPERTIES);
    ijlFree(&p);
}

}  // namespace
