/*
 * Drives the BMP reader and writer, the DIB conversion and the path helpers with tiny inputs whose
 * results can be worked out by hand. BMP bytes are assembled in memory, saved to a temporary
 * directory and read back through the image class, while written files are checked byte by byte at
 * their header offsets. Refusals are caught as exception objects, so that status, line number and
 * text can be compared as part of the contract. Random pictures come from fixed seeds and repeat
 * from run to run.
 */
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpFile.h"
#include "recognition/barimage/ImpImage.h"

#include "platform/base/Bitmap.h"
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits with the low byte first, as BMP headers need: 0x1234 becomes 34 12. The
// vector must already reach past at + 1, since nothing here grows it.
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The low half goes first. Put16 drops the higher bits by its casts, so v needs no mask.
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}
// Each char passes through uint8_t because plain char may be signed, and a byte such as 0xFF would
// otherwise spread ones over the upper bits. The top byte is widened to unsigned before its shift,
// so 0x80 and above do not run into the sign bit of an int.
uint32_t Get32(const std::string& b, size_t at) {
    return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8) | (uint8_t(b[at + 2]) << 16) | (uint32_t(uint8_t(b[at + 3])) << 24);
}

// A BMP file with the given header values, palette and stored rows.
Bytes MakeBmp(int32_t width, int32_t height, int bits, const Bytes& palette, const Bytes& rows, int32_t ppm = 7874) {
    // 14 bytes of file header and 40 of info header. The vector starts zeroed, so fields not set
    // below, such as the compression at offset 30, stay 0.
    Bytes b(54);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(54 + palette.size() + rows.size()));
    // Offset of the pixels, directly behind the palette: with two entries 54 + 8 = 62.
    Put32(b, 10, static_cast<uint32_t>(54 + palette.size()));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    // A negative height keeps its two's complement pattern, which is how a top-down file is
    // marked.
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<uint32_t>(bits));
    Put32(b, 34, static_cast<uint32_t>(rows.size()));
    Put32(b, 38, static_cast<uint32_t>(ppm));
    Put32(b, 42, static_cast<uint32_t>(ppm));
    // A palette entry takes four bytes: blue, green, red and a reserved one.
    Put32(b, 46, static_cast<uint32_t>(palette.size() / 4));
    b.insert(b.end(), palette.begin(), palette.end());
    // The rows go in as given, so the caller must already have padded them to a multiple of four
    // bytes.
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Builds the string from an iterator range, so zero bytes in the file are kept.
std::string Save(const Bytes& b, const char* name = "in.bmp") {
    std::string path = plat::test::MakeTempDir() + "/" + name;
    plat::test::WriteFile(path, std::string(b.begin(), b.end()));
    return path;
}

// Runs f and hands back a copy of the exception, so a test can check several of its fields. An
// exception of another type passes through and fails the test.
CImpException Raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const CImpException& e) {
        return e;
    }
    // Nothing was thrown: the zero status and line then fail a comparison with a real code.
    return CImpException{0, 0, {}};
}

// The byte count is rounded up, so 37 one-bit pixels fill 5 bytes and the 3 unused bits get random
// values too. Comparisons must therefore mask them. The two resolutions differ, so a mix-up of x
// and y would show.
CImpImage Random(int w, int h, int bits, unsigned seed, int colours = 0) {
    CImpImage im(w, h, 300, 200, bits);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < (w * bits + 7) / 8; ++i) im.lp(y)[i] = static_cast<uint8_t>(rng());
    if (bits == 24 && colours > 0)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Picks one of at most "colours" values: index 2 gives 0x02060A, stored as 2, 6,
                // 10. Products past 24 bits lose their top byte, but the factor is odd, so
                // different indices still give different colours.
                const uint32_t c = (rng() % colours) * 0x010305u;
                im.lp(y)[3 * x] = static_cast<uint8_t>(c >> 16);
                im.lp(y)[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                im.lp(y)[3 * x + 2] = static_cast<uint8_t>(c);
            }
    return im;
}

// Compares size, depth and the bits that belong to pixels; resolution and row padding are left
// out.
bool SamePixels(const CImpImage& a, const CImpImage& b) {
    if (a.xsize != b.xsize || a.ysize != b.ysize || a.bitcnt != b.bitcnt) return false;
    for (int y = 0; y < a.ysize; ++y) {
        const int full = a.xsize * a.bitcnt / 8;
        if (std::memcmp(a.lp(y), b.lp(y), static_cast<size_t>(full)) != 0) return false;
        const int rest = a.xsize * a.bitcnt % 8;
        // For 37 one-bit pixels full is 4 and rest is 5. 0xFF00 >> 5 has the low byte 0xF8, which
        // keeps the five leading bits of the last byte. The mask bits above that byte meet zeros.
        if (rest != 0 && ((a.lp(y)[full] ^ b.lp(y)[full]) & (0xFF00 >> rest)) != 0) return false;
    }
    return true;
}

TEST(BmpFiles, RoundTripsEveryDepthByteForByte) {
    std::string dir = plat::test::MakeTempDir();
    for (int bits : {1, 8, 24}) {
        for (int order : {0, 1}) {
            // Width 37 makes every depth need row padding: 5 bytes grow to 8, 37 to 40 and 111 to
            // 112.
            const CImpImage src = Random(37, 11, bits, static_cast<unsigned>(bits + order));
            const std::string a = dir + "/a" + std::to_string(bits) + std::to_string(order) + ".bmp";
            // The second file has an upper-case suffix, so the writer must also match it without
            // regard to case.
            const std::string b = dir + "/b" + std::to_string(bits) + std::to_string(order) + ".BMP";
            src.Write(a.c_str(), 0, nullptr, order);
            CImpImage back;
            back.Read(a.c_str(), 0, nullptr);
            EXPECT_EQ(back.xdpi, 300);
            EXPECT_EQ(back.ydpi, 200);
            if (order == 0) {
                EXPECT_TRUE(SamePixels(src, back)) << bits;
            } else {
                // Order 1 comes back upside down, so row y is taken from row 10 - y before
                // comparing.
                CImpImage flipped(37, 11, 300, 200, bits);
                for (int y = 0; y < 11; ++y) std::memcpy(flipped.lp(y), back.lp(10 - y), back.xbyte);
                EXPECT_TRUE(SamePixels(src, flipped)) << bits;
            }
            // Read back and written again (bottom row first), the file is the same.
            back.Write(b.c_str(), 0, nullptr, 0);
            // Whole files are compared, which also covers the headers, palette and padding that
            // SamePixels does not see.
            EXPECT_TRUE(plat::test::ReadFile(a) == plat::test::ReadFile(b)) << bits << "/" << order;
        }
    }
}

TEST(BmpFiles, OneBitFileLayout) {
    CImpImage im(10, 3, 200, 200, 1);
    im.lp(0)[0] = 0x80;
    const std::string path = plat::test::MakeTempDir() + "/one.bmp";
    im.Write(path.c_str(), 0, nullptr, 0);
    const std::string f = plat::test::ReadFile(path);
    // 54 header bytes, 8 of palette and three rows of 4: ten pixels need 2 bytes, padded to 4.
    ASSERT_EQ(f.size(), 74u);
    EXPECT_EQ(Get32(f, 2), 74u);
    EXPECT_EQ(Get32(f, 10), 62u);
    EXPECT_EQ(Get32(f, 38), 7874u);  // 200 dpi
    EXPECT_EQ(Get32(f, 46), 2u);
    // Entry 0 is white and entry 1 black, so a set bit means ink. The explicit length 8 is needed
    // because the literal holds zero bytes and would otherwise end at the first one.
    EXPECT_EQ(f.substr(54, 8), std::string("\xff\xff\xff\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(uint8_t(f[62 + 8]), 0x80);  // row 0 is stored last
}

TEST(BmpFiles, PaletteModeForFewColours) {
    const std::string dir = plat::test::MakeTempDir();
    // Up to 3 colours fit a 4-bit palette and up to 200 an 8-bit one. The 943 pixels drawn from
    // 300 colours use more than 256, so the file stays at 24 bits.
    for (auto [colours, fileBits] : {std::pair{3, 4}, std::pair{200, 8}, std::pair{300, 24}}) {
        const CImpImage src = Random(41, 23, 24, static_cast<unsigned>(colours), colours);
        const std::string path = dir + "/p" + std::to_string(colours) + ".bmp";
        src.Write(path.c_str(), -1, nullptr, 0);
        const std::string f = plat::test::ReadFile(path);
        EXPECT_EQ(uint8_t(f[28]), fileBits) << colours;
        CImpImage back;
        back.Read(path.c_str(), 0, nullptr);
        // SamePixels compares the depth as well, so a file with a palette must be expanded to 24
        // bits on reading.
        EXPECT_TRUE(SamePixels(src, back)) << colours;
    }
    // Width 3: a 4-bit row of 4 bytes whose second byte holds the third index high.
    CImpImage three(3, 1, 200, 200, 24);
    const uint8_t px[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    std::memcpy(three.lp(0), px, 9);
    const std::string path = dir + "/three.bmp";
    three.Write(path.c_str(), -1, nullptr, 0);
    const std::string f = plat::test::ReadFile(path);
    ASSERT_EQ(Get32(f, 46), 3u);
    // Three palette entries take 12 bytes, so the single row starts at 66.
    ASSERT_EQ(f.size(), 54u + 12 + 4);
    // Three indices fill 12 bits. The low nibble of the second byte and the padding behind it must
    // be zero, not leftover memory.
    EXPECT_EQ(uint8_t(f[66 + 1]) & 0x0F, 0);
    EXPECT_EQ(uint8_t(f[66 + 3]), 0);
}

TEST(BmpFiles, ReaderConvertsPalettesAndResolutions) {
    // 1-bit with (black, white): inverted so that ink is 1.
    const Bytes bw = {0, 0, 0, 0, 255, 255, 255, 0};
    CImpImage im;
    // Index 0 is black here, so 0x0F means four black pixels and then four white ones. With ink as
    // 1 that reads as 0xF0.
    im.Read(Save(MakeBmp(8, 1, 1, bw, {0x0F, 0, 0, 0})).c_str(), 0, nullptr);
    EXPECT_EQ(im.bitcnt, 1);
    EXPECT_EQ(im.lp(0)[0], 0xF0);
    // White first already matches the ink convention, and the bits pass unchanged.
    const Bytes wb = {255, 255, 255, 0, 0, 0, 0, 0};
    im.Read(Save(MakeBmp(8, 1, 1, wb, {0x0F, 0, 0, 0})).c_str(), 0, nullptr);
    EXPECT_EQ(im.lp(0)[0], 0x0F);

    // 8-bit: a grey palette gives 8 bits, a coloured one 24; 0 ppm gives 72 dpi.
    Bytes grey(1024);
    // A falling ramp tells palette values from raw indices: index 10 must read as 245 and index 20
    // as 235.
    for (int i = 0; i < 256; ++i) grey[4 * i] = grey[4 * i + 1] = grey[4 * i + 2] = static_cast<uint8_t>(255 - i);
    im.Read(Save(MakeBmp(2, -2, 8, grey, {0, 10, 0, 0, 20, 30, 0, 0}, 0)).c_str(), 0, nullptr);
    EXPECT_EQ(im.bitcnt, 8);
    EXPECT_EQ(im.xdpi, 72);
    EXPECT_EQ(im.lp(0)[1], 245);  // a negative height is stored top-down
    EXPECT_EQ(im.lp(1)[0], 235);
    Bytes colour = grey;
    // Changes the blue byte of entry 5 from 250 to 1. One entry that is not grey is enough to make
    // the result 24 bits.
    colour[4 * 5] = 1;
    im.Read(Save(MakeBmp(1, 1, 8, colour, {5, 0, 0, 0})).c_str(), 0, nullptr);
    EXPECT_EQ(im.bitcnt, 24);
    EXPECT_EQ(im.lp(0)[0], 250);  // red
    EXPECT_EQ(im.lp(0)[2], 1);    // blue

    // 4-bit: the left pixel in the high nibble.
    const Bytes four = {0, 0, 0, 0, 9, 9, 9, 0};
    // The nibbles 1, 0, 1 look up 9, 0, 9; the fourth one is padding.
    im.Read(Save(MakeBmp(3, 1, 4, four, {0x10, 0x10, 0, 0})).c_str(), 0, nullptr);
    EXPECT_EQ(im.bitcnt, 8);
    EXPECT_EQ(im.lp(0)[0], 9);
    EXPECT_EQ(im.lp(0)[1], 0);
    EXPECT_EQ(im.lp(0)[2], 9);
}

TEST(BmpFiles, MalformedFilesAreRefusedAndLeaveTheImageEmpty) {
    const Bytes wb = {255, 255, 255, 0, 0, 0, 0, 0};
    // Two rows of 4 bytes. The variants below mostly change one thing in this valid file, so a
    // refusal points at that check.
    const Bytes good = MakeBmp(8, 2, 1, wb, {1, 0, 0, 0, 2, 0, 0, 0});
    Bytes shortRows(good.begin(), good.end() - 1);
    Bytes badType = good;
    badType[1] = 'X';
    Bytes compressed = good;
    Put32(compressed, 30, 1);
    Bytes hugePalette = good;
    // Four bytes per entry make 2^32, which wraps to 0 in 32-bit arithmetic and could slip past a
    // size check done that way.
    Put32(hugePalette, 46, 0x40000000);
    Bytes hugeSize = good;
    Put32(hugeSize, 18, 0x7FFFFFFF);
    // The lowest 32-bit integer: its negation does not fit, so a reader cannot simply flip the
    // sign of this height.
    Put32(hugeSize, 22, 0x80000000);
    // The palette has one entry, so pixel index 7 lies beyond it.
    Bytes badIndex = MakeBmp(1, 1, 8, {0, 0, 0, 0}, {7, 0, 0, 0});
    Bytes bits16 = good;
    Put16(bits16, 28, 16);
    for (const Bytes* b : {&shortRows, &badType, &compressed, &hugePalette, &hugeSize, &badIndex, &bits16}) {
        // The image starts with pixels, so the null pointer checked below proves that a failed
        // read drops the old content.
        CImpImage im(5, 5, 200, 200, 8);
        const std::string path = Save(*b);
        const CImpException e = Raised([&] { im.Read(path.c_str(), 0, nullptr); });
        EXPECT_EQ(e.errcd, IMP_E_READ);
        EXPECT_EQ(e.line, 118);
        // The prefix is 23 characters long, and prefix and path together are cut to 127 before the
        // closing text is added. A path of 150 characters would keep its first 104.
        EXPECT_EQ(std::string(e.text), "src/imp_tiffread.cpp : " + path.substr(0, 127 - 23) + " : BMP cannot open or read\n")
            << e.text;
        EXPECT_EQ(im.data, nullptr);
    }
}

TEST(BmpFiles, SuffixesChooseTheFormat) {
    CImpImage im(5, 5, 200, 200, 8);
    // A name refused for its suffix must leave the image as it was, unlike a malformed BMP, which
    // empties it. The pointer is kept to check this.
    const unsigned char* before = im.data;
    struct Case {
        const char* name;
        DWORD status;
        const char* text;
    } reads[] = {{"x.TIF", IMP_E_READ, "TIFF not supported"},
                 {"x.tiff", IMP_E_READ, "TIFF not supported"},
                 {"x.jpg", IMP_E_READ, "JPEG not supported"},
                 {"x.jp2", IMP_E_READ, "JPEG2000 not supported"},
                 {"x.png", IMP_E_PARAM, nullptr}};
    for (const Case& c : reads) {
        const CImpException e = Raised([&] { im.Read(c.name, 0, nullptr); });
        EXPECT_EQ(e.errcd, c.status) << c.name;
        EXPECT_EQ(e.line, 118);
        // The unknown suffix has no expected text in the table, so only its status and line are
        // compared.
        if (c.text) { EXPECT_STREQ(e.text, c.text); }
        EXPECT_EQ(im.data, before);
    }
    const std::string dir = plat::test::MakeTempDir();
    const Case writes[] = {{"x.jp2", IMP_E_WRITE, "TIFF not supported"},
                           {"x.tif", IMP_E_WRITE, "TIFF not supported"},
                           {"x.jpg", IMP_E_WRITE, "jpeg not supported"},
                           {"x.j2k", IMP_E_WRITE, "writing jpeg2000 is not supported"}};
    for (const Case& c : writes) {
        const std::string path = dir + "/" + c.name;
        const CImpException e = Raised([&] { im.Write(path.c_str(), 0, nullptr, 0); });
        EXPECT_EQ(e.errcd, c.status);
        EXPECT_STREQ(e.text, c.text);
    }
    // An empty or null path is refused by an argument check of its own, told apart by its line
    // number.
    EXPECT_EQ(Raised([&] { im.Read("", 0, nullptr); }).line, 97);
    EXPECT_EQ(Raised([&] { im.Write(nullptr, 0, nullptr, 0); }).line, 132);
    // The suffix is accepted here, so the failure comes from the missing folder.
    const CImpException e = Raised([&] { im.Write((dir + "/no/such/folder.bmp").c_str(), 0, nullptr, 0); });
    EXPECT_EQ(e.errcd, IMP_E_WRITE);
    EXPECT_EQ(e.line, 140);
}

TEST(SetDib, ConvertsPackedDibs) {
    Bytes dib = MakeBmp(3, 2, 24, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0});
    // A packed DIB starts at the info header, so the 14-byte file header is removed. The pointer
    // taken next points into this buffer, which must not be resized while it is in use.
    dib.erase(dib.begin(), dib.begin() + 14);
    auto* h = reinterpret_cast<plat::BITMAPINFOHEADER*>(dib.data());
    CImpImage im;
    CImpSetImage::SetDIB(im, h, static_cast<unsigned>(dib.size()));
    ASSERT_EQ(im.bitcnt, 24);
    EXPECT_EQ(im.lp(1)[0], 3);  // bottom-up rows, blue green red turned round
    EXPECT_EQ(im.lp(0)[2], 10);
    // 39 is one byte less than the info header; the next call is one byte short of the pixels. The
    // differing lines show which check refused.
    EXPECT_EQ(Raised([&] { CImpSetImage::SetDIB(im, h, 39); }).line, 62);
    EXPECT_EQ(Raised([&] { CImpSetImage::SetDIB(im, h, static_cast<unsigned>(dib.size() - 1)); }).line, 68);
    // Changes the header inside dib. The refused call must leave the picture from the first
    // conversion in place.
    h->biBitCount = 16;
    EXPECT_EQ(Raised([&] { CImpSetImage::SetDIB(im, h); }).line, 73);
    EXPECT_EQ(im.xsize, 3);  // unchanged
    EXPECT_EQ(CImpStatus::GetFileSupport(), 4u);
}

TEST(ImpFilePath, SuffixesAndNames) {
    EXPECT_EQ(ImpFilePath::Suffix("a/b.BmP", ".bmp"), 1);
    // A dot in a folder name is no suffix, and the next check shows that the suffix must be passed
    // with its dot.
    EXPECT_EQ(ImpFilePath::Suffix("a.b/c", ".b"), 0);
    EXPECT_EQ(ImpFilePath::Suffix("a.bmp", "bmp"), 0);
    char out[64];
    EXPECT_EQ(ImpFilePath::ReplaceSuffix(out, sizeof out, "c:\\a\\b.bmp", ".txt"), 1);
    EXPECT_STREQ(out, "c:\\a\\b.txt");
    // Five bytes hold four characters and the terminator. The result is cut and 0 is returned, but
    // the buffer still ends properly.
    EXPECT_EQ(ImpFilePath::ReplaceSuffix(out, 5, "c:\\a\\b.bmp", ".txt"), 0);
    EXPECT_STREQ(out, "c:\\a");
    char inPlace[16] = "/x/y.tif";
    EXPECT_EQ(ImpFilePath::ReplaceSuffix(inPlace, sizeof inPlace, ".bmp"), 1);
    EXPECT_STREQ(inPlace, "/x/y.bmp");
    EXPECT_EQ(ImpFilePath::ReplaceSuffix(nullptr, 5, "a", ".b"), 0);
    EXPECT_STREQ(ImpFilePath::GetFname("/dir/name.bmp", nullptr, 0), "name.bmp");
    // Three bytes cut the name n.x to two characters and a terminator.
    EXPECT_STREQ(ImpFilePath::GetFname("c:\\d\\n.x", out, 3), "n.");
}

TEST(ImpFilePath, TemporaryNames) {
    const std::string dir = plat::test::MakeTempDir();
    char out[260];
    // 13 bytes would hold an 8.3 name and its terminator, but no folder in front of it.
    EXPECT_EQ(ImpFilePath::MakeTempPath(out, 13, nullptr, 0, dir.c_str(), nullptr), IMP_E_PARAM);
    // The flag 1 asks for the file itself to be created. The one-letter prefix is filled up to
    // three letters, and TXT without a dot gives .TMP.
    ASSERT_EQ(ImpFilePath::MakeTempPath(out, sizeof out, "TXT", 1, dir.c_str(), "A"), 0u);
    EXPECT_TRUE(plat::test::MatchesPattern(out, dir + "/AHX[0-9a-f]{5}\\.TMP"));
    EXPECT_TRUE(plat::FileExists(out));
    // Prefix and extension are cut to three letters each: QRSTU to QRS and .bmpx to .bmp.
    ASSERT_EQ(ImpFilePath::MakeTempPath(out, sizeof out, ".bmpx", 0, dir.c_str(), "QRSTU"), 0u);
    EXPECT_TRUE(plat::test::MatchesPattern(out, dir + "/QRS[0-9a-f]{5}\\.bmp"));
    EXPECT_FALSE(plat::FileExists(out));  // only the name is reserved
    ASSERT_EQ(ImpFilePath::MakeTempDirectory(out, sizeof out, nullptr, dir.c_str(), nullptr), 0u);
    EXPECT_TRUE(plat::DirectoryExists(out));
    EXPECT_EQ(ImpFilePath::MakeTempPath(out, sizeof out, nullptr, 1, (dir + "/missing").c_str(), nullptr),
              IMP_E_SELECTOR);
}

}  // namespace
