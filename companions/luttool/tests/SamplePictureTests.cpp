// Sample pictures drawn by code, written as bitmap, JPEG and TIFF files and
// read back into the 24-bit working picture.
#include "companions/luttool/SamplePicture.h"

#include "platform/ijl/Ijl.h"
#include "platform/testsupport/TestSupport.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The odd width forces row padding in 24-bit files (39 bytes become 40), and unequal sides expose
// swapped dimensions. The size also keeps Colour within a byte: red reaches 12 * 19 = 228 and
// green 6 * 36 = 216.
constexpr int kW = 13, kH = 7;

// The test picture: red rises to the right, green downwards, blue fixed.
void Colour(int x, int y, int* r, int* g, int* b) {
    *r = x * 19;
    *g = y * 36;
    *b = 200;
}

// Calls MakeTempDir every time, so a caller keeps the returned path and does not ask for the same
// name twice.
std::string Path(const std::string& name) { return plat::test::MakeTempDir("pic") + "/" + name; }

// Writes the low byte first whatever the machine's byte order. The string must already be long
// enough, since nothing here makes it grow.
void Put(std::string& s, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A bitmap file of the test picture with the given bits per pixel (16: 5-6-5
// bit fields; 8: a grey palette); top-down rows when topDown.
std::string BitmapFile(int bits, bool topDown = false) {
    // Rounds a row up to whole 32-bit words: at 24 bits, (312 + 31) / 32 = 10 words or 40 bytes;
    // at 8 bits, 4 words or 16 bytes.
    const int step = ((kW * bits + 31) / 32) * 4;
    const int palette = bits == 8 ? 1024 : 0;
    std::string s(54 + palette + step * kH, '\0');
    s[0] = 'B', s[1] = 'M';
    Put(s, 2, s.size(), 4);
    Put(s, 10, 54 + palette, 4);
    Put(s, 14, 40, 4);
    Put(s, 18, kW, 4);
    // A negative height is how a bitmap says that its first stored row is the top one.
    Put(s, 22, topDown ? static_cast<uint32_t>(-kH) : kH, 4);
    Put(s, 26, 1, 2);
    Put(s, 28, bits, 2);
    Put(s, 30, bits == 16 ? 3 : 0, 4);
    // The factor repeats the index in blue, green and red, which makes entry i the grey of level
    // i.
    for (int i = 0; i < palette / 4; ++i) Put(s, 54 + 4 * i, i * 0x010101, 4);
    for (int y = 0; y < kH; ++y) {
        // Bottom-up files store the last row first, so picture row 0 goes to file row 6.
        const int fileRow = topDown ? y : kH - 1 - y;
        char* row = s.data() + 54 + palette + fileRow * step;
        for (int x = 0; x < kW; ++x) {
            int r, g, b;
            Colour(x, y, &r, &g, &b);
            if (bits == 24 || bits == 32) {
                // At 32 bits the fourth byte of a pixel keeps the zero from the initial fill.
                row[x * bits / 8] = static_cast<char>(b);
                row[x * bits / 8 + 1] = static_cast<char>(g);
                row[x * bits / 8 + 2] = static_cast<char>(r);
            } else if (bits == 16) {
                const uint16_t v = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                std::memcpy(row + 2 * x, &v, 2);
            } else {
                row[x] = static_cast<char>(g);
            }
        }
    }
    return s;
}

// The working picture's pixel (x, y) counted from the top as (r, g, b).
std::vector<int> Pixel(const std::vector<uint8_t>& working, int x, int y) {
    int w, h, step;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(WorkingPictureSize(working, &w, &h, &step));
    // The working picture is a 40-byte header followed by rows stored bottom-up, so row y from the
    // top is row h - 1 - y in memory.
    const uint8_t* p = working.data() + 40 + step * (h - 1 - y) + 3 * x;
    return {p[2], p[1], p[0]};
}

std::vector<int> Expected(int x, int y) {
    int r, g, b;
    Colour(x, y, &r, &g, &b);
    return {r, g, b};
}

void ExpectSize(const std::vector<uint8_t>& working) {
    int w, h, step;
    ASSERT_TRUE(WorkingPictureSize(working, &w, &h, &step));
    EXPECT_EQ(kW, w);
    EXPECT_EQ(kH, h);
}

TEST(SamplePicture, BitmapsOfSixteenBitsAndMoreLoadUpright) {
    // Both row orders must end up the same way round in the working picture. The upper-case ending
    // of the file name is accepted too.
    for (const auto& [bits, topDown] : {std::pair{24, false}, std::pair{32, true}, std::pair{24, true}}) {
        const std::string path = Path("p.BMP");
        plat::test::WriteFile(path, BitmapFile(bits, topDown));
        std::vector<uint8_t> working;
        ASSERT_EQ(SamplePictureResult::Loaded, ReadSamplePicture(path, &working)) << bits;
        ExpectSize(working);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) ASSERT_EQ(Expected(x, y), Pixel(working, x, y)) << bits << " " << x << "," << y;
    }
}

TEST(SamplePicture, SixteenBitPixelsAreReadAsFiveFiveFive) {
    const std::string path = Path("p565.bmp");
    plat::test::WriteFile(path, BitmapFile(16));
    std::vector<uint8_t> working;
    ASSERT_EQ(SamplePictureResult::Loaded, ReadSamplePicture(path, &working));
    // 5-6-5 of (r, g, b) read as 5-5-5: blue = low 5 bits, green = the next
    // five, red = the five above them.
    for (int x : {0, 6, 12}) {
        int r, g, b;
        Colour(x, 3, &r, &g, &b);
        // At x = 6 the colour (114, 108, 200) packs to 29561. Read as 5-5-5 that is red 28, green
        // 27, blue 25, which widens to (231, 222, 206).
        const uint16_t v = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        const int b5 = v & 31, g5 = (v >> 5) & 31, r5 = (v >> 10) & 31;
        // Widening from five to eight bits repeats the top three bits at the bottom, so 31 becomes
        // 255 and 0 stays 0.
        EXPECT_EQ((std::vector<int>{r5 << 3 | r5 >> 2, g5 << 3 | g5 >> 2, b5 << 3 | b5 >> 2}), Pixel(working, x, 3));
    }
}

TEST(SamplePicture, UnsupportedContentIsRefused) {
    std::string truncated = BitmapFile(24);
    // Leaves the headers whole but the last stored row ten bytes short.
    truncated.resize(truncated.size() - 10);
    std::string oldHeader = BitmapFile(24);
    // Byte 14 is the low byte of the information header's size, changed from 40 to 12.
    oldHeader[14] = 12;
    const struct Case {
        const char* name;
        std::string file, bytes;
    } cases[] = {
        {"an 8-bit palette bitmap", "p8.bmp", BitmapFile(8)},
        {"a bitmap named .jpg", "p.jpg", BitmapFile(24)},
        {"no bitmap", "p.png", "\x89PNG and so on, long enough to hold the headers of a bitmap."},
        {"rows missing", "cut.bmp", truncated},
        {"another information header", "old.bmp", oldHeader},
        {"an empty file", "empty.bmp", ""},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.file);
        plat::test::WriteFile(path, c.bytes);
        // Filled beforehand to show that a refused file leaves the caller's buffer as it was.
        std::vector<uint8_t> working{1, 2, 3};
        EXPECT_EQ(SamplePictureResult::Unsupported, ReadSamplePicture(path, &working)) << c.name;
        EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), working) << c.name;
    }
    std::vector<uint8_t> working;
    // A file that is not there has a result of its own, distinct from one whose content is
    // refused.
    EXPECT_EQ(SamplePictureResult::NotOpened, ReadSamplePicture(Path("missing.bmp"), &working));
}

// A JPEG of the test picture, colour or grey, through the platform codec.
void WriteJpeg(const std::string& path, bool colour) {
    std::vector<uint8_t> pixels(kW * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            int r, g, b;
            Colour(x, y, &r, &g, &b);
            uint8_t* p = &pixels[(y * kW + x) * 3];
            p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r);
            if (!colour) p[0] = static_cast<uint8_t>(g);
        }
    plat::JPEG_CORE_PROPERTIES props{};
    ASSERT_EQ(0, plat::ijlInit(&props));
    props.DIBBytes = pixels.data();
    props.DIBWidth = kW;
    props.DIBHeight = kH;
    props.DIBChannels = colour ? 3 : 1;
    props.DIBColor = colour ? plat::IJL_BGR : plat::IJL_G;
    props.DIBPadBytes = colour ? 0 : kW * 2;  // grey: the first byte of each BGR triple
    if (!colour) {
        // The grey picture is laid over the front of the buffer as single bytes, 13 * 7 = 91 of
        // them, replacing what the loop above stored. The rows are packed, hence no padding.
        for (int i = 0; i < kW * kH; ++i) pixels[i] = static_cast<uint8_t>(i % 200);
        props.DIBPadBytes = 0;
    }
    // Only the pointer is kept in props, so path has to stay alive until the write is done.
    props.JPGFile = path.c_str();
    props.JPGWidth = kW;
    props.JPGHeight = kH;
    props.JPGChannels = colour ? 3 : 1;
    props.JPGColor = colour ? plat::IJL_YCBCR : plat::IJL_G;
    // Full colour resolution and quality 100 keep the loss small enough for the comparison with a
    // tolerance of 12.
    props.JPGSubsampling = plat::IJL_NONE;
    props.jquality = 100;
    ASSERT_EQ(0, plat::ijlWrite(&props, plat::IJL_JFILE_WRITEWHOLEIMAGE));
    plat::ijlFree(&props);
}

TEST(SamplePicture, ColourJpegLoadsUprightAndGreyJpegIsRefused) {
    const std::string colour = Path("c.JPEG"), grey = Path("g.jpg");
    WriteJpeg(colour, true);
    WriteJpeg(grey, false);
    std::vector<uint8_t> working;
    ASSERT_EQ(SamplePictureResult::Loaded, ReadSamplePicture(colour, &working));
    ExpectSize(working);
    // The four corners differ in red, green or both, for example (0, 0, 200) against (228, 216,
    // 200), so a flipped or mirrored picture is caught despite the tolerance.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{12, 0}, std::pair{0, 6}, std::pair{12, 6}}) {
        const std::vector<int> got = Pixel(working, x, y), want = Expected(x, y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(want[c], got[c], 12) << x << "," << y << " channel " << c;
    }
    EXPECT_EQ(SamplePictureResult::Unsupported, ReadSamplePicture(grey, &working));
}

// A TIFF of the test picture (RGB) or a bi-level CCITT page.
void WriteTiff(const std::string& path, bool rgb) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(nullptr, tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Puts the whole picture into a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kH);
    if (rgb) {
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        for (int y = 0; y < kH; ++y) {
            uint8_t row[kW * 3];
            for (int x = 0; x < kW; ++x) {
                int r, g, b;
                Colour(x, y, &r, &g, &b);
                // TIFF stores red first, the reverse of the bitmap rows, so the reader has to swap
                // the order for the working picture.
                row[3 * x] = static_cast<uint8_t>(r), row[3 * x + 1] = static_cast<uint8_t>(g),
                row[3 * x + 2] = static_cast<uint8_t>(b);
            }
            TIFFWriteScanline(tif, row, y, 0);
        }
    } else {
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        // Thirteen one-bit pixels need two bytes; the last three bits are unused.
        uint8_t row[2] = {0xF0, 0x0F};
        for (int y = 0; y < kH; ++y) TIFFWriteScanline(tif, row, y, 0);
    }
    // Closing writes out the remaining data and the directory; before that the file cannot be read
    // back.
    TIFFClose(tif);
}

TEST(SamplePicture, RgbTiffLoadsAndBilevelTiffIsRefused) {
    const std::string rgb = Path("c.tif"), bilevel = Path("b.TIFF");
    WriteTiff(rgb, true);
    WriteTiff(bilevel, false);
    std::vector<uint8_t> working;
    ASSERT_EQ(SamplePictureResult::Loaded, ReadSamplePicture(rgb, &working));
    ExpectSize(working);
    // LZW loses nothing, so the pixels must match exactly, with no tolerance as for JPEG.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(Expected(x, y), Pixel(working, x, y)) << x << "," << y;
    EXPECT_EQ(SamplePictureResult::Unsupported, ReadSamplePicture(bilevel, &working));
}

}  // namespace
