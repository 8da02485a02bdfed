// Projections, counts, bit and byte operations, filling, conversion and
// copying, on small images drawn by code.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/tests/BarimageTestImages.h"

namespace {

using barimagetest::Pattern;
using barimagetest::Pixel;
using barimagetest::Raised;
using barimagetest::SetPixel;

TEST(PixelOps, ProjectionsAndCountOfASmallImage) {
    CImpImage image(16, 2, 200, 200, 1);
    // The highest bit is the leftmost pixel, so 0x80 in byte 0 is column 0 and 0x01 in byte 1 is
    // column 15.
    image.data[0] = 0x80;
    image.data[1] = 0x01;
    image.data[image.xbyte] = 0xFF;
    std::vector<short> cols(16), rows(2);
    image.xProj(cols.data(), nullptr).yProj(rows.data(), nullptr);
    EXPECT_EQ(cols, (std::vector<short>{2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(rows, (std::vector<short>{2, 8}));
    EXPECT_EQ(image.Count(nullptr), 10);
    std::vector<short> byValues(16, 99);
    // The order here is left, right, top, bottom, unlike that of a RECT or of Fill and Copy. The
    // 99s show that counts are stored and not added to what the array held.
    image.xProj(byValues.data(), 0, 15, 0, 1);
    EXPECT_EQ(byValues, cols);
}

TEST(PixelOps, ProjectionsMatchPixelByPixelCountsInAnyRectangle) {
    const CImpImage source = Pattern(77, 9);
    CImpImage image = source;
    // The rectangles cover the whole image, a single pixel, a range across the 32-bit word edge,
    // exactly one byte column, and a single row that reaches the last column.
    for (const RECT r : {RECT{0, 0, 76, 8}, RECT{3, 1, 3, 1}, RECT{5, 2, 40, 7}, RECT{31, 0, 33, 8},
                         RECT{8, 0, 15, 8}, RECT{60, 4, 76, 4}}) {
        const LONG w = r.right - r.left + 1, h = r.bottom - r.top + 1;
        // Each array has one element more than needed, set to 77, to catch a write past the end.
        std::vector<short> cols(w + 1, 77), rows(h + 1, 77);
        image.xProj(cols.data(), &r);
        image.yProj(rows.data(), r.left, r.right, r.top, r.bottom);
        LONG total = 0;
        for (LONG x = r.left; x <= r.right; ++x) {
            short n = 0;
            for (LONG y = r.top; y <= r.bottom; ++y) n += Pixel(image, x, y);
            EXPECT_EQ(cols[x - r.left], n) << "column " << x;
            total += n;
        }
        for (LONG y = r.top; y <= r.bottom; ++y) {
            short n = 0;
            for (LONG x = r.left; x <= r.right; ++x) n += Pixel(image, x, y);
            EXPECT_EQ(rows[y - r.top], n) << "row " << y;
        }
        EXPECT_EQ(cols[w], 77);  // nothing written past the rectangle
        EXPECT_EQ(rows[h], 77);
        EXPECT_EQ(image.Count(&r), total);
    }
}

TEST(PixelOps, CountingRefusesOtherDepthsAndRectangles) {
    CImpImage grey(8, 8, 200, 200, 8);
    CImpImage bits(8, 8, 200, 200, 1);
    short out[16];
    const RECT outside{0, 0, 8, 7};
    struct Case {
        const char* what;
        std::function<void()> call;
        LONG line;
    };
    // The expected line tells which check raised: for xProj 38 is the depth and 43 the rectangle.
    // For Count an empty image and an inverted rectangle fail at the same check.
    const Case cases[] = {
        {"xProj grey", [&] { grey.xProj(out, nullptr); }, 38},
        {"xProj outside", [&] { bits.xProj(out, &outside); }, 43},
        {"yProj grey", [&] { grey.yProj(out, nullptr); }, 52},
        {"yProj outside", [&] { bits.yProj(out, &outside); }, 57},
        {"xProj values grey", [&] { grey.xProj(out, 0, 1, 0, 1); }, 66},
        {"yProj values grey", [&] { grey.yProj(out, 0, 1, 0, 1); }, 77},
        {"Count grey", [&] { grey.Count(nullptr); }, 91},
        {"Count empty", [&] { CImpImage().Count(nullptr); }, 97},
        {"Count inverted", [&] { const RECT r{4, 0, 3, 0}; bits.Count(&r); }, 97},
    };
    for (const Case& c : cases) {
        const CImpException e = Raised(c.call);
        EXPECT_EQ(e.errcd, IMP_E_PARAM) << c.what;
        EXPECT_EQ(e.line, c.line) << c.what;
        EXPECT_STREQ(e.text, "src/imp_image_bitcnt.cpp") << c.what;
    }
}

TEST(PixelOps, BitOperationsCombineTheOverlapWordByWord) {
    const CImpImage a = Pattern(45, 4);
    CImpImage b(45, 4, 200, 200, 1);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 45; x += 2) SetPixel(b, x, y, true);
    struct Case {
        const char* what;
        // The operand is a plain IMP_IMAGE record, so pixels that belong to no CImpImage can be
        // combined as well.
        CImpImage& (CImpImage::*op)(const IMP_IMAGE&);
        bool (*expect)(bool, bool);
    };
    const Case cases[] = {
        {"And", &CImpImage::And, [](bool p, bool q) { return p && q; }},
        {"Or", &CImpImage::Or, [](bool p, bool q) { return p || q; }},
        {"Xor", &CImpImage::Xor, [](bool p, bool q) { return p != q; }},
        {"Andnot", &CImpImage::Andnot, [](bool p, bool q) { return p && !q; }},
    };
    for (const Case& c : cases) {
        // Depth 0 keeps the depth of the source. Each operation starts from a new copy, because it
        // changes the image it is called on.
        CImpImage image = a.Copy(nullptr, 0);
        (image.*c.op)(b);
        for (LONG y = 0; y < 4; ++y)
            for (LONG x = 0; x < 45; ++x)
                ASSERT_EQ(Pixel(image, x, y), c.expect(Pixel(a, x, y), Pixel(b, x, y))) << c.what << x << "," << y;
    }
    // A smaller other image changes only the overlap.
    CImpImage small(8, 2, 200, 200, 1);
    small.Fill(nullptr, 1);
    CImpImage image(45, 4, 200, 200, 1);
    image.Or(small);
    EXPECT_EQ(image.Count(nullptr), 2 * 8);  // the overlap: the first word of two rows
}

TEST(PixelOps, OrAndXorClearTheSpareBitsOfTheLastWord) {
    CImpImage image(40, 3, 200, 200, 1);
    // Forty pixels take five bytes of the eight in a row, so bytes 5 to 7 are spare.
    ASSERT_EQ(image.xbyte, 8);
    alignas(4) unsigned char dirty[3 * 8];
    std::memset(dirty, 0xFF, sizeof dirty);
    const IMP_IMAGE other{dirty, 40, 3, 8, 200, 200};
    // The operand has ones in its spare bytes too. Xor would turn the zeros left by Or into 0xFF
    // there if it did not clear them.
    for (auto op : {&CImpImage::Or, &CImpImage::Xor}) {
        (image.*op)(other);
        for (LONG y = 0; y < 3; ++y) {
            EXPECT_EQ(image.lp(y)[5], 0);
            EXPECT_EQ(image.lp(y)[6], 0);
            EXPECT_EQ(image.lp(y)[7], 0);
        }
    }
    CImpImage odd(13, 2, 200, 200, 1);
    odd.Not();
    EXPECT_EQ(odd.Count(nullptr), 26);
    // Of the 13 pixels five fall into byte 1, so only its upper five bits may be set: 0xF8.
    EXPECT_EQ(odd.lp(1)[1], 0xF8);
    EXPECT_EQ(odd.lp(1)[2], 0);
}

TEST(PixelOps, BitOperationsRefuseTheirOwnPixelsButNotASharedCopy) {
    CImpImage a = Pattern(20, 5);
    const LONG before = a.Count(nullptr);
    // An image combined with its own pixels is refused, though the same call works on a copy that
    // still shares the buffer, as c shows below.
    const CImpException e = Raised([&] { a.And(a); });
    EXPECT_EQ(e.errcd, IMP_E_PARAM);
    EXPECT_EQ(e.line, 62);
    EXPECT_STREQ(e.text, "src/imp_image_bitop.cpp");
    CImpImage b = a;  // shares a's buffer
    b.Not();          // b takes a private copy first
    EXPECT_EQ(b.Eq(a), 0);
    EXPECT_EQ(a.Count(nullptr), before);
    // The image has 20 x 5 pixels, so inverting leaves 100 minus the earlier count.
    EXPECT_EQ(b.Count(nullptr), 100 - before);
    CImpImage c = a;
    c.And(a);  // works: c first leaves the shared buffer
    EXPECT_EQ(c.Count(nullptr), before);
    CImpImage grey(20, 5, 200, 200, 8);
    struct Case {
        std::function<void()> call;
        LONG line;
    };
    // Each operation has one line for a wrong depth and one for a bad operand. The form of Andnot
    // with two operands also refuses a first operand that is the image itself, and the same image
    // given twice.
    const Case cases[] = {
        {[&] { grey.And(a); }, 56},   {[&] { grey.Or(a); }, 71},        {[&] { a.Or(CImpImage()); }, 77},
        {[&] { grey.Xor(a); }, 86},   {[&] { a.Xor(a); }, 92},          {[&] { CImpImage().Not(); }, 113},
        {[&] { grey.Andnot(a); }, 122}, {[&] { a.Andnot(a); }, 128},    {[&] { grey.Andnot(a, b); }, 137},
        {[&] { a.Andnot(a, b); }, 143}, {[&] { c.Andnot(b, b); }, 143},
    };
    for (const Case& k : cases) EXPECT_EQ(Raised(k.call).line, k.line);
}

TEST(PixelOps, AndnotOfTwoOperands) {
    const CImpImage a = Pattern(33, 3);
    CImpImage b(33, 3, 200, 200, 1);
    // Columns 0 to 15 of b are black, so the result, a without b, can hold only pixels of a from
    // column 16 on.
    b.Fill(0, 0, 15, 2, 1);
    CImpImage image(33, 3, 200, 200, 1);
    image.Andnot(a, b);
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 33; ++x) ASSERT_EQ(Pixel(image, x, y), x > 15 && Pixel(a, x, y)) << x;
    // b may be the image itself.
    CImpImage self(33, 3, 200, 200, 1);
    self.Fill(0, 0, 15, 2, 1);
    // Only the second operand may be the image itself; its old pixels are read before the result
    // replaces them.
    self.Andnot(a, self);
    EXPECT_EQ(self.Count(nullptr), image.Count(nullptr));
}

TEST(PixelOps, NotInvertsEveryDepthAndChains) {
    CImpImage grey(5, 2, 200, 200, 8);
    grey.Fill(nullptr, 0x30);
    grey.Not();
    EXPECT_EQ(grey.lp(1)[4], 0xCF);
    // At 8 bits the padding is left alone, while a 1-bit Not sets the spare bits to 0.
    EXPECT_EQ(grey.lp(1)[5], 255);  // spare byte untouched
    CImpImage colour(2, 1, 200, 200, 24);
    colour.Fill(nullptr, 0x102030);
    colour.Not();
    // Bytes 3 to 5 are the second pixel, stored in the order red, green, blue: 0x10 becomes 0xEF.
    EXPECT_EQ(colour.data[3], 0xEF);
    EXPECT_EQ(colour.data[4], 0xDF);
    EXPECT_EQ(colour.data[5], 0xCF);
    CImpImage bits = Pattern(19, 4);
    const LONG n = bits.Count(nullptr);
    EXPECT_EQ(bits.Not().Not().Count(nullptr), n);
}

TEST(PixelOps, ByteOperationsSaturate) {
    struct Case {
        CImpImage& (CImpImage::*op)(const CImpImage&);
        unsigned char p, q, result;
    };
    for (const Case c : {Case{&CImpImage::Add, 200, 100, 255}, Case{&CImpImage::Add, 20, 100, 120},
                         Case{&CImpImage::Sub, 100, 200, 0}, Case{&CImpImage::Sub, 200, 50, 150},
                         Case{&CImpImage::Diff, 100, 200, 100}, Case{&CImpImage::Diff, 200, 100, 100}}) {
        for (int bits : {8, 24}) {
            CImpImage p(3, 2, 200, 200, bits), q(3, 2, 200, 200, bits);
            // The factor repeats the byte in all three colours, so 200 gives 0xC8C8C8; an 8-bit
            // image uses only the lowest byte.
            p.Fill(nullptr, c.p * 0x010101);
            q.Fill(nullptr, c.q * 0x010101);
            (p.*c.op)(q);
            // The index is the last byte of a row's pixels: byte 2 for three grey pixels, byte 8
            // for three colour pixels.
            EXPECT_EQ(p.lp(1)[bits == 8 ? 2 : 8], c.result) << bits;
        }
    }
    CImpImage grey(3, 2, 200, 200, 8);
    CImpImage bits(3, 2, 200, 200, 1);
    EXPECT_EQ(Raised([&] { grey.Add(bits); }).line, 155);
    EXPECT_EQ(Raised([&] { grey.Sub(bits); }).line, 168);
    EXPECT_EQ(Raised([&] { grey.Diff(bits); }).line, 181);
    // 1-bit images combine as Or, And and Xor.
    CImpImage x(8, 1, 200, 200, 1), y(8, 1, 200, 200, 1);
    x.data[0] = 0xF0;
    y.data[0] = 0x3C;
    EXPECT_EQ(CImpImage(x).Add(y).data[0], 0xFC);
    // Sub on 1-bit images keeps the common pixels, 0xF0 and 0x3C giving 0x30; it does not remove
    // the second image from the first, which would give 0xC0.
    EXPECT_EQ(x.Copy(nullptr, 0).Sub(y).data[0], 0x30);
    EXPECT_EQ(x.Copy(nullptr, 0).Diff(y).data[0], 0xCC);
    EXPECT_EQ(x.data[0], 0xF0);  // the copy on write kept x
}

TEST(PixelOps, FillAndClearEveryDepth) {
    CImpImage colour(6, 4, 200, 200, 24);
    colour.Fill(1, 1, 4, 2, 0x123456);
    EXPECT_EQ(colour.lp(1)[3], 0x12);
    EXPECT_EQ(colour.lp(1)[4], 0x34);
    // Byte 14 is the blue part of column 4, since 4 * 3 + 2 = 14, and so the last byte of the
    // filled rectangle.
    EXPECT_EQ(colour.lp(2)[14], 0x56);
    EXPECT_EQ(colour.lp(2)[15], 0xFF);  // column 5 untouched
    EXPECT_EQ(colour.lp(0)[3], 0xFF);
    CImpImage grey(6, 4, 200, 200, 8);
    // A grey fill uses only the low byte of the value, 0x34.
    grey.Fill(nullptr, 0x1234);
    EXPECT_EQ(grey.lp(3)[5], 0x34);
    grey.Clear(0, 0, 2, 3);
    EXPECT_EQ(grey.lp(3)[2], 255);
    EXPECT_EQ(grey.lp(3)[3], 0x34);
    // 1-bit rectangles across byte and word edges.
    for (const RECT r : {RECT{5, 0, 40, 2}, RECT{0, 1, 31, 1}, RECT{9, 0, 12, 3}, RECT{33, 2, 49, 3}}) {
        CImpImage bits(50, 4, 200, 200, 1);
        // The value 7 sets a 1-bit pixel black just as 1 does.
        bits.Fill(&r, 7);
        for (LONG y = 0; y < 4; ++y)
            for (LONG x = 0; x < 50; ++x)
                ASSERT_EQ(Pixel(bits, x, y), x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) << x;
        bits.Clear(&r);
        EXPECT_EQ(bits.Count(nullptr), 0);
    }
    CImpImage whole(13, 2, 200, 200, 1);
    whole.lp(0)[3] = 0x0F;  // a spare byte
    whole.Fill(nullptr, 1);
    EXPECT_EQ(whole.lp(0)[1], 0xF8);
    EXPECT_EQ(whole.lp(0)[3], 0x0F);  // setting leaves spare bytes
    whole.Clear(nullptr);
    EXPECT_EQ(whole.lp(0)[3], 0);  // clearing the whole image zeroes the buffer
    EXPECT_EQ(Raised([] { CImpImage().Fill(nullptr, 0); }).line, 40);
    // Right is inclusive, so 13 is outside an image 13 wide. Clear and Fill report the same source
    // name.
    const CImpException e = Raised([&] { whole.Clear(0, 0, 13, 1); });
    EXPECT_EQ(e.line, 45);
    EXPECT_STREQ(e.text, "src/imp_image_clear.cpp");
}

TEST(PixelOps, CopyCutsRectanglesAndWidensDepth) {
    const CImpImage bits = Pattern(37, 6);
    // The order is left, top, right, bottom and depth; columns 3 to 10 give a width of 8.
    const CImpImage row = bits.Copy(3, 0, 10, 0, 0);
    EXPECT_EQ(row.xsize, 8);
    EXPECT_EQ(row.ysize, 1);
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(Pixel(row, x, 0), Pixel(bits, 3 + x, 0));
    // Column 9 is not at a byte edge, so the copy has to shift the bits. The 27 columns fill three
    // bytes and three bits, which leaves the lower five bits of byte 3 spare.
    const RECT r{9, 1, 35, 5};
    const CImpImage cut = bits.Copy(&r, 1);
    for (LONG y = 0; y < 5; ++y) {
        for (LONG x = 0; x < 27; ++x) ASSERT_EQ(Pixel(cut, x, y), Pixel(bits, 9 + x, 1 + y));
        EXPECT_EQ(cut.lp(y)[3] & 0x1F, 0);  // spare bits 0
    }
    const CImpImage grey = bits.Copy(nullptr, 8);
    const CImpImage colour = bits.Copy(&r, 24);
    EXPECT_EQ(grey.Eq(bits), 0);
    for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 37; ++x) ASSERT_EQ(grey.lp(y)[x], Pixel(bits, x, y) ? 0 : 255);
    // Pixel (4, 2) of the cut comes from (9 + 4, 1 + 2) in the source, and the + 1 picks its green
    // byte.
    EXPECT_EQ(colour.lp(2)[3 * 4 + 1], Pixel(bits, 13, 3) ? 0 : 255);
    CImpImage g8(4, 2, 300, 300, 8);
    g8.lp(1)[2] = 77;
    const CImpImage g24 = g8.Copy(2, 1, 3, 1, 24);
    EXPECT_EQ(g24.xsize, 2);
    // A grey value is repeated in all three colour bytes.
    EXPECT_EQ(g24.data[0], 77);
    EXPECT_EQ(g24.data[2], 77);
    EXPECT_EQ(g24.data[3], 255);
    EXPECT_EQ(g24.xdpi, 300);
    // Depth can grow but not shrink, so 8 bits to 1 is refused, as is the depth 16.
    EXPECT_EQ(Raised([&] { g8.Copy(nullptr, 1); }).line, 59);
    EXPECT_EQ(Raised([&] { g8.Copy(nullptr, 16); }).line, 59);
    EXPECT_EQ(Raised([&] { g8.Copy(0, 0, 4, 1, 8); }).line, 53);
    const CImpException e = Raised([] { CImpImage().Copy(nullptr, 0); });
    EXPECT_EQ(e.line, 53);
    EXPECT_STREQ(e.text, "src/imp_image_copy.cpp");
}

TEST(PixelOps, ConvertBuildsAOneBitImageFromARecord) {
    alignas(4) unsigned char rows[2 * 4] = {0x01, 0x80, 0xAA, 0x55, 0x0F, 0xF0, 0x00, 0xFF};
    const IMP_IMAGE source{rows, 32, 2, 4, 300, 200};
    CImpImage image = Pattern(5, 5);
    CImpImage before = image;
    // A second argument of 1 swaps the two bytes of each pair: 0x01, 0x80 becomes 0x80, 0x01.
    image.Convert(&source, 1, nullptr);
    EXPECT_EQ(image.Eq(before), 0);
    // The image shared its buffer with the earlier copy; Convert gives it a new one with a single
    // owner instead of writing into the shared one.
    EXPECT_EQ(image.folder->count, 1);
    EXPECT_EQ(image.xsize, 32);
    EXPECT_EQ(image.ydpi, 200);
    EXPECT_EQ(image.lp(0)[0], 0x80);
    EXPECT_EQ(image.lp(0)[1], 0x01);
    EXPECT_EQ(image.lp(0)[2], 0x55);
    EXPECT_EQ(image.lp(1)[0], 0xF0);
    image.Convert(&source, 0, nullptr);
    EXPECT_EQ(std::memcmp(image.data, rows, 8), 0);
    // A rectangle of a swapped source: pixel i lies in byte (i / 8) ^ 1.
    const RECT r{4, 0, 17, 1};
    image.Convert(&source, 1, &r);
    EXPECT_EQ(image.xsize, 14);
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 14; ++x) {
            // For x 4 this is source pixel 8, which belongs to byte 1 and so, after the swap, is
            // read from byte 0 of the row.
            const LONG i = 4 + x;
            EXPECT_EQ(Pixel(image, x, y), ((rows[y * 4 + ((i / 8) ^ 1)] >> (7 - i % 8)) & 1) != 0) << x;
        }
    // Fourteen pixels leave two spare bits in byte 1, and these must be 0 although the source has
    // more pixels there.
    EXPECT_EQ(image.lp(0)[1] & 0x03, 0);
    EXPECT_EQ(Raised([&] { image.Convert(nullptr, 0, nullptr); }).line, 34);
    const RECT wide{0, 0, 32, 1};
    const CImpException e = Raised([&] { image.Convert(&source, 0, &wide); });
    EXPECT_EQ(e.line, 40);
    EXPECT_STREQ(e.text, "src/imp_image_convert.cpp");
}

}  // namespace
