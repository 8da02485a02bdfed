// The BMP and text dumps: the bytes of the files, and the bitmap left as it
// was.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapDump.h"

#include <gtest/gtest.h>

#include "platform/testsupport/TestSupport.h"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace cabitmap_dump_tests {

namespace {

// Saves small bitmaps and number lists into temporary directories and compares the files byte for
// byte with the expected BMP or text content. Bytes takes a snapshot of the pixel memory, so a
// test can show that saving left it alone, and U32 picks little-endian header fields out of the
// file. The failure cases cover a missing directory and a file locked through another descriptor.
std::string Bytes(const CABitmap& b) { return {reinterpret_cast<const char*>(b.bits), static_cast<size_t>(b.imageSize)}; }

uint32_t U32(const std::string& f, size_t at) {
    // Plain char may be signed, so each byte is made unsigned first; otherwise 0xFF would spread
    // ones over the higher bytes.
    return static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8 | static_cast<uint8_t>(f[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(f[at + 3])) << 24;
}

TEST(CABitmapDump, OneBitRowsAreBottomUpWithInkBlack) {
    const std::string path = plat::test::MakeTempDir() + "/mono.bmp";
    CABitmap b;
    ASSERT_EQ(b.Create(10, 2, 1), 0);
    b.SetPixel(0, 0, 1);
    b.SetPixel(9, 1, 1);
    b.xPelsPerMeter = 11811;
    const std::string before = Bytes(b);
    ASSERT_EQ(b.SaveBmp(path.c_str()), 0);
    EXPECT_EQ(Bytes(b), before);
    const std::string f = plat::test::ReadFile(path);
    // 14 + 40 header bytes, two palette entries of 4 bytes and two rows of 4 bytes: 62 + 8 = 70.
    ASSERT_EQ(f.size(), 70u);
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(U32(f, 2), 70u);
    EXPECT_EQ(U32(f, 10), 62u);
    EXPECT_EQ(U32(f, 14), 40u);
    EXPECT_EQ(U32(f, 18), 10u);
    EXPECT_EQ(U32(f, 22), 2u);
    // The depth field has only 16 bits; the mask drops the compression field that follows it.
    EXPECT_EQ(U32(f, 28) & 0xFFFF, 1u);
    EXPECT_EQ(U32(f, 34), 8u);
    EXPECT_EQ(U32(f, 38), 11811u);
    EXPECT_EQ(U32(f, 46), 2u);
    EXPECT_EQ(f.substr(54, 8), std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));
    // Row 1 comes first. Its pixel 9 is 0x40 in the second byte, and since palette entry 0 is
    // black the bits are stored inverted: 0xBF. Row 0 follows with 0x80 turned into 0x7F.
    EXPECT_EQ(f.substr(62), std::string("\xFF\xBF\xFF\xFF\x7F\xFF\xFF\xFF", 8));
}

TEST(CABitmapDump, PalettesAndDepths) {
    const std::string dir = plat::test::MakeTempDir();
    CABitmap colour;
    ASSERT_EQ(colour.Create(1, 1, 24), 0);
    colour.SetRGB(0, 0, 1, 2, 3);
    ASSERT_EQ(colour.SaveBmp((dir + "/c.bmp").c_str()), 0);
    const std::string c = plat::test::ReadFile(dir + "/c.bmp");
    ASSERT_EQ(c.size(), 58u);
    // Pixels are stored blue, green, red, and the 3-byte row is padded to 4.
    EXPECT_EQ(c.substr(54), std::string("\x03\x02\x01\0", 4));

    CABitmap grey;
    ASSERT_EQ(grey.Create(3, 2, 8), 0);
    ASSERT_EQ(grey.SaveBmp((dir + "/g.bmp").c_str()), 0);
    std::string g = plat::test::ReadFile(dir + "/g.bmp");
    // 256 palette entries of 4 bytes, then two 3-pixel rows padded to 4 bytes each.
    ASSERT_EQ(g.size(), 54u + 1024 + 8);
    EXPECT_EQ(g.substr(54 + 4 * 200, 4), std::string("\xC8\xC8\xC8\0", 4));
    std::vector<uint8_t> own(256 * 4, 0);
    own[0] = 1;  // red
    own[1] = 2;
    own[2] = 3;
    grey.palette = own.data();
    ASSERT_EQ(grey.SaveBmp((dir + "/g.bmp").c_str()), 0);
    g = plat::test::ReadFile(dir + "/g.bmp");
    // The bitmap's own palette starts with red, the file's with blue, so 1, 2, 3 is written as 3,
    // 2, 1.
    EXPECT_EQ(g.substr(54, 4), std::string("\x03\x02\x01\0", 4));

    CABitmap four;
    ASSERT_EQ(four.Create(2, 1, 4), 0);
    ASSERT_EQ(four.SaveBmp((dir + "/f.bmp").c_str()), 0);
    const std::string f4 = plat::test::ReadFile(dir + "/f.bmp");
    ASSERT_EQ(f4.size(), 54u + 64 + 4);
    EXPECT_EQ(static_cast<uint8_t>(f4[54]), 15);  // entry 0 of the default ramp
    EXPECT_EQ(static_cast<uint8_t>(f4[54 + 60]), 255);

    CABitmap labels;
    ASSERT_EQ(labels.Create(2, 2, 16), 0);
    // A 16-bit image reports success but leaves an empty file; the old text planted here shows
    // that earlier content is dropped as well.
    plat::test::WriteFile(dir + "/l.bmp", "old");
    ASSERT_EQ(labels.SaveBmp((dir + "/l.bmp").c_str()), 0);
    EXPECT_EQ(plat::test::ReadFile(dir + "/l.bmp"), "");
}

TEST(CABitmapDump, UnwritableFilesFailAndLeaveTheBitmap) {
    const std::string dir = plat::test::MakeTempDir();
    CABitmap b;
    ASSERT_EQ(b.Create(9, 3, 1), 0);
    b.SetPixel(4, 0, 1);
    const std::string before = Bytes(b);
    EXPECT_EQ(b.SaveBmp((dir + "/missing/x.bmp").c_str()), -1);
    EXPECT_EQ(Bytes(b), before);
    // A file another writer holds is not written.
    const std::string held = dir + "/held.bmp";
    const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // flock belongs to the open file description, so this lock also shuts out a second open in the
    // same process. SaveBmp must fail at once here; waiting for the lock would hang the test.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(b.SaveBmp(held.c_str()), -1);
    ::close(fd);
    // Closing the descriptor released the lock, so the same path now works.
    EXPECT_EQ(b.SaveBmp(held.c_str()), 0);
    EXPECT_EQ(Bytes(b), before);
}

TEST(CABitmapDump, DoublesOnePerLine) {
    const std::string dir = plat::test::MakeTempDir();
    const double v[] = {1.5, 2};
    // The old text is 19 bytes and the new one 18, so a file that was not truncated would show a
    // leftover byte.
    plat::test::WriteFile(dir + "/d.txt", "longer old content\n");
    SaveDoubles(v, 2, (dir + "/d.txt").c_str());
    EXPECT_EQ(plat::test::ReadFile(dir + "/d.txt"), "1.500000\n2.000000\n");
    SaveDoubles(v, 2, (dir + "/none/d.txt").c_str());  // no file, no crash
}

}  // namespace

}  // namespace cabitmap_dump_tests
