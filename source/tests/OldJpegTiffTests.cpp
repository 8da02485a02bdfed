// The older TIFF JPEG layout: JPEG streams of the JPEG library layer
// written as TIFF pages, decoded back with libtiff and compared with the
// image, their directory read byte by byte, and pages appended to a file.
#include "source/engine/ImageTransfer.h"

#include "platform/ijl/Ijl.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kW = 48, kH = 32;

// A smooth ramp whose channels differ by constants (flat chroma, which
// subsampling keeps).
std::vector<uint8_t> Pattern(int channels, int seed) {
    std::vector<uint8_t> p(size_t(kW) * kH * channels);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < channels; ++c) p[(size_t(y) * kW + x) * channels + c] = uint8_t(x * 2 + y * 2 + c * 30 + seed);
    return p;
}

std::vector<uint8_t> Encode(std::vector<uint8_t>& pixels, int channels) {
    plat::JPEG_CORE_PROPERTIES props{};
    EXPECT_EQ(plat::ijlInit(&props), 0);
    std::vector<uint8_t> out(64 * 1024);
    props.DIBBytes = pixels.data();
    props.DIBWidth = kW;
    props.DIBHeight = kH;
    props.DIBChannels = channels;
    props.DIBColor = channels == 1 ? plat::IJL_G : plat::IJL_RGB;
    props.JPGBytes = out.data();
    props.JPGSizeBytes = uint32_t(out.size());
    props.JPGWidth = kW;
    props.JPGHeight = kH;
    props.JPGChannels = channels;
    props.JPGColor = channels == 1 ? plat::IJL_G : plat::IJL_YCBCR;
    props.jquality = 90;
    props.jfif_app0_units = 1;
    props.jfif_app0_Xdensity = 300;
    props.jfif_app0_Ydensity = 200;
    EXPECT_EQ(plat::ijlWrite(&props, plat::IJL_JBUFF_WRITEWHOLEIMAGE), 0);
    out.resize(props.JPGSizeBytes);
    plat::ijlFree(&props);
    return out;
}

// The stream decoded by the JPEG library layer itself.
std::vector<uint8_t> DecodeDirect(const std::vector<uint8_t>& jpeg, int channels) {
    plat::JPEG_CORE_PROPERTIES props{};
    plat::ijlInit(&props);
    std::vector<uint8_t> out(size_t(kW) * kH * channels);
    props.JPGBytes = const_cast<uint8_t*>(jpeg.data());
    props.JPGSizeBytes = uint32_t(jpeg.size());
    props.DIBBytes = out.data();
    props.DIBWidth = kW;
    props.DIBHeight = kH;
    props.DIBChannels = channels;
    props.DIBColor = channels == 1 ? plat::IJL_G : plat::IJL_RGB;
    const int rc = plat::ijlRead(&props, plat::IJL_JBUFF_READWHOLEIMAGE);
    plat::ijlFree(&props);
    return rc == 0 ? out : std::vector<uint8_t>{};
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * double(a[i] - b[i]);
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / a.size()));
}

// The page's pixels through libtiff's RGBA reader (top-down), as channels.
std::vector<uint8_t> Decode(TIFF* tif, int channels) {
    std::vector<uint32_t> rgba(size_t(kW) * kH);
    if (!TIFFReadRGBAImageOriented(tif, kW, kH, rgba.data(), ORIENTATION_TOPLEFT, 0)) return {};
    std::vector<uint8_t> out;
    for (uint32_t v : rgba) {
        if (channels == 1) {
            out.push_back(uint8_t(TIFFGetR(v)));
        } else {
            out.push_back(uint8_t(TIFFGetR(v)));
            out.push_back(uint8_t(TIFFGetG(v)));
            out.push_back(uint8_t(TIFFGetB(v)));
        }
    }
    return out;
}

struct Entry {
    uint16_t type;
    uint32_t count, value;
};
uint32_t Le32(const std::vector<uint8_t>& f, size_t at) {
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
}
// The entries of the directory at offset, by tag; next gets its link.
std::map<uint16_t, Entry> Directory(const std::vector<uint8_t>& f, uint32_t offset, uint32_t* next) {
    std::map<uint16_t, Entry> d;
    const uint32_t n = f[offset] | f[offset + 1] << 8;
    for (uint32_t i = 0; i < n; ++i) {
        const size_t e = offset + 2 + 12 * i;
        const uint16_t tag = uint16_t(f[e] | f[e + 1] << 8);
        const uint16_t type = uint16_t(f[e + 2] | f[e + 3] << 8);
        const uint32_t count = Le32(f, e + 4);
        const uint32_t value = type == 3 && count == 1 ? uint32_t(f[e + 8] | f[e + 9] << 8) : Le32(f, e + 8);
        d[tag] = {type, count, value};
    }
    *next = Le32(f, offset + 2 + 12 * n);
    return d;
}

class OldJpegTiff : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("korvane_oldjpeg_" + std::to_string(getpid()));
        fs::create_directories(dir);
        TIFFSetWarningHandler(nullptr);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(OldJpegTiff, GreyAndColourPagesDecodeAndPointIntoTheirStream) {
    for (int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        std::vector<uint8_t> pixels = Pattern(channels, 0);
        const std::vector<uint8_t> jpeg = Encode(pixels, channels);
        const std::string path = (dir / ("page" + std::to_string(channels) + ".tif")).string();
        ASSERT_EQ(WriteOldJpegTiff(jpeg.data(), uint32_t(jpeg.size()), path), 0);
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(file.size(), 8u);
        EXPECT_EQ(0, std::memcmp(file.data(), "II*\0\x08\0\0\0", 8));
        uint32_t next = 1;
        auto d = Directory(file, 8, &next);
        EXPECT_EQ(next, 0u);
        EXPECT_EQ(d.size(), 22u);
        EXPECT_EQ(d[259].value, 6u);
        EXPECT_EQ(d[256].value, uint32_t(kW));
        EXPECT_EQ(d[257].value, uint32_t(kH));
        EXPECT_EQ(d[305].count, 17u);  // "Korvane Drevin IP", no terminating zero
        EXPECT_EQ(std::string(file.begin() + d[305].value, file.begin() + d[305].value + 17), "Korvane Drevin IP");
        const uint32_t strip = d[273].value;
        EXPECT_EQ(d[513].value, strip);
        EXPECT_EQ(d[279].value, jpeg.size());
        ASSERT_EQ(file.size(), size_t(strip) + jpeg.size());
        EXPECT_EQ(0, std::memcmp(file.data() + strip, jpeg.data(), jpeg.size()));
        EXPECT_EQ(Le32(file, d[282].value), 300u);
        EXPECT_EQ(Le32(file, d[283].value), 200u);
        // The table tags: grey one absolute offset each, colour three.
        for (uint16_t tag : {519, 520, 521}) {
            EXPECT_EQ(d[tag].count, channels == 1 ? 1u : 3u) << tag;
            const uint32_t first = channels == 1 ? d[tag].value : Le32(file, d[tag].value);
            EXPECT_GT(first, strip) << tag;
            EXPECT_LT(first, strip + jpeg.size()) << tag;
        }
        // Quantisation table 0 follows its DQT header in the stream.
        const uint32_t q0 = channels == 1 ? d[519].value : Le32(file, d[519].value);
        EXPECT_EQ(file[q0 - 5], 0xFF);
        EXPECT_EQ(file[q0 - 4], 0xDB);
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        EXPECT_GT(Psnr(Decode(tif, channels), pixels), 30.0);
        EXPECT_GT(Psnr(DecodeDirect(jpeg, channels), pixels), 30.0);
        TIFFClose(tif);
    }
}

TEST_F(OldJpegTiff, SecondPageIsAppendedAndLinkedFromTheFirst) {
    const std::string path = (dir / "two.tif").string();
    std::vector<uint8_t> pages[2] = {Pattern(3, 0), Pattern(3, 20)};
    std::vector<uint8_t> jpegs[2];
    for (int page = 0; page < 2; ++page) {
        jpegs[page] = Encode(pages[page], 3);
        ASSERT_EQ(WriteOldJpegTiff(jpegs[page].data(), uint32_t(jpegs[page].size()), path), 0);
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    uint32_t next = 0, last = 1;
    Directory(file, 8, &next);
    ASSERT_GT(next, 8u);
    Directory(file, next, &last);
    EXPECT_EQ(last, 0u);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tif), 2);
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(TIFFSetDirectory(tif, tdir_t(page)));
        EXPECT_GT(Psnr(Decode(tif, 3), pages[page]), 30.0) << page;
    }
    TIFFClose(tif);
}

TEST_F(OldJpegTiff, RefusedWithoutAFrameOrAWritableFolder) {
    const uint8_t notJpeg[] = {0xFF, 0xD8, 0xFF, 0xD9};
    const std::string path = (dir / "none.tif").string();
    EXPECT_EQ(WriteOldJpegTiff(notJpeg, sizeof notJpeg, path), 1);
    EXPECT_FALSE(fs::exists(path));
    std::vector<uint8_t> pixels = Pattern(1, 0);
    const std::vector<uint8_t> jpeg = Encode(pixels, 1);
    EXPECT_EQ(WriteOldJpegTiff(jpeg.data(), uint32_t(jpeg.size()), (dir / "missing" / "x.tif").string()), 1);
    // A page for a file that is no TIFF file leaves the file as it was.
    const std::string text = (dir / "text.tif").string();
    std::ofstream(text) << "not a tiff file";
    EXPECT_EQ(WriteOldJpegTiff(jpeg.data(), uint32_t(jpeg.size()), text), 1);
    EXPECT_EQ(fs::file_size(text), 15u);
}

}  // namespace
