// The image record and class: creation, wrapping caller memory, shared
// buffers, the rectangle check, unit conversions, byte tables and statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/Bitmap.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/tests/BarimageTestImages.h"

namespace {

using barimagetest::Raised;

// Row length is the pixel data rounded up to whole bytes and then to a multiple of 4: 100 one-bit
// pixels need 13 bytes and get 16, while 100 and 300 bytes already fit. White is 0 in one-bit
// images and 255 at 8 and 24 bits, so the fill value depends on the depth.
TEST(ImageClass, CreateMakesWhiteRowsPaddedToFourBytes) {
    struct Case {
        int bits;
        LONG xbyte;
        unsigned char white;
    };
    for (const Case c : {Case{1, 16, 0}, Case{8, 100, 255}, Case{24, 300, 255}}) {
        CImpImage image(100, 10, 200, 200, c.bits);
        EXPECT_EQ(image.xbyte, c.xbyte) << c.bits;
        EXPECT_EQ(image.bpp(), c.bits);
        EXPECT_EQ(image.xsize, 100);
        EXPECT_EQ(image.ysize, 10);
        ASSERT_NE(image.folder, nullptr);
        EXPECT_EQ(image.folder->hold, 0);
        EXPECT_EQ(image.data, image.folder->buffer);
        // The loop covers xbyte * ysize, so the padding must be white too, such as bytes 13 to 15
        // of a one-bit row.
        for (LONG i = 0; i < image.xbyte * image.ysize; ++i) ASSERT_EQ(image.data[i], c.white) << c.bits << " " << i;
    }
    // A width that is not a multiple of 8 still gives whole 4-byte rows.
    EXPECT_EQ(CImpImage(33, 2, 200, 200, 1).xbyte, 8);
    EXPECT_EQ(CImpImage(3, 2, 200, 200, 24).xbyte, 12);
}

TEST(ImageClass, InvalidCreateRaisesAndKeepsThePixels) {
    CImpImage image(8, 8, 200, 200, 8);
    unsigned char* before = image.data;
    struct Case {
        LONG x, y, dx, dy;
        int bits;
    };
    // Each case breaks one argument: the depth, a size or a resolution. The failed call must leave
    // the old buffer and depth in place, so the arguments have to be checked before the old pixels
    // are given up.
    for (const Case c : {Case{8, 8, 200, 200, 4}, Case{0, 8, 200, 200, 8}, Case{8, 0, 200, 200, 8},
                         Case{8, 8, 0, 200, 8}, Case{8, 8, 200, -1, 1}}) {
        const CImpException e = Raised([&] { image.Create(c.x, c.y, c.dx, c.dy, c.bits); });
        EXPECT_EQ(e.errcd, IMP_E_PARAM);
        EXPECT_EQ(e.line, 357);
        EXPECT_STREQ(e.text, "src/imp_image.cpp");
        EXPECT_EQ(image.data, before);
        EXPECT_EQ(image.bpp(), 8);
    }
    // These arguments are valid, so the call gets as far as the allocation: 0x7FFFFFF0 bytes per
    // row times 65536 rows is close to 2^47 bytes. The old buffer has to survive this failure as
    // well.
    const CImpException e = Raised([&] { image.Create(0x7FFFFFF0, 0x10000, 200, 200, 8); });
    EXPECT_EQ(e.errcd, IMP_E_NOMEMORY);
    EXPECT_EQ(e.line, 363);
    EXPECT_EQ(image.data, before);
}

TEST(ImageClass, WrappedCallerMemoryIsShownAndNeverFreed) {
    alignas(4) static unsigned char page[3 * 8];
    std::memset(page, 0xA5, sizeof page);
    {
        CImpImage image;
        image.Set(page, 50, 3, 8, 300, 300, 1);
        EXPECT_EQ(image.data, page);
        ASSERT_NE(image.folder, nullptr);
        EXPECT_EQ(image.folder->hold, 1);
        // Row y starts at data + y * xbyte, here 2 * 8 bytes into the page.
        EXPECT_EQ(image.lp(2), page + 16);
        CImpImage copy = image;  // shares the holder
        EXPECT_EQ(copy.Eq(image), 1);
        EXPECT_EQ(image.folder->count, 2);
    }
    // Freeing static memory would abort under the sanitizer; the bytes stay.
    EXPECT_EQ(page[0], 0xA5);
    // The bit count is passed beside the record, not in it. Rows of 8 bytes suit 8 pixels at 1 bit
    // as well as at 8 bits, so the same record can be taken at either depth.
    IMP_IMAGE record{page, 8, 3, 8, 200, 200};
    CImpImage asRecord;
    asRecord = record;  // taken as a 1-bit image
    EXPECT_EQ(asRecord.bpp(), 1);
    EXPECT_EQ(CImpImage(record, 8).bpp(), 8);
}

TEST(ImageClass, SetRefusesInvalidRecords) {
    alignas(4) static unsigned char page[64];
    struct Case {
        const char* what;
        IMP_IMAGE record;
        int bits;
    };
    // Each record breaks one rule and keeps the others. For example 33 one-bit pixels need 5 bytes
    // but the row has 4, 3 colour pixels need 9 but have 8, and 16-bit rows of 16 bytes would fit,
    // so there the depth alone is refused.
    const Case cases[] = {
        {"xbyte not a multiple of 4", {page, 8, 2, 6, 200, 200}, 8},
        {"misaligned data", {page + 1, 8, 2, 8, 200, 200}, 8},
        {"null data", {nullptr, 8, 2, 8, 200, 200}, 8},
        {"row shorter than the pixels", {page, 33, 2, 4, 200, 200}, 1},
        {"24-bit row too short", {page, 3, 2, 8, 200, 200}, 24},
        {"no resolution", {page, 8, 2, 8, 200, 0}, 8},
        {"bit count 16", {page, 8, 2, 16, 200, 200}, 16},
    };
    for (const Case& c : cases) {
        CImpImage image;
        const CImpException e = Raised([&] { image.Set(c.record, c.bits); });
        EXPECT_EQ(e.errcd, IMP_E_PARAM) << c.what;
        EXPECT_EQ(e.line, 255) << c.what;
        // A refused record must not leave a holder behind in an image that was empty.
        EXPECT_EQ(image.folder, nullptr) << c.what;
    }
}

TEST(ImageClass, SetOverTheOwnBufferOnlyConfirmsIt) {
    CImpImage image(16, 4, 200, 200, 8);
    CImpImage::ImageFolder* holder = image.folder;
    // The record carries the same data pointer as the image. Treating it as foreign memory would
    // drop the holder that owns these pixels, so a matching record has to leave the holder as it
    // is.
    IMP_IMAGE same = image;
    image.Set(same, 8);
    EXPECT_EQ(image.folder, holder);
    struct Case {
        void (*change)(IMP_IMAGE&);
        int bits;
        LONG line;
    };
    // Size, resolution and depth are told apart by the reported line. Each changed record is still
    // valid by itself (12 pixels fit a 16-byte row), so the failure comes from the comparison with
    // the current image.
    const Case cases[] = {
        {[](IMP_IMAGE& r) { r.xsize = 12; }, 8, 265},
        {[](IMP_IMAGE& r) { r.ydpi = 300; }, 8, 268},
        {[](IMP_IMAGE&) {}, 1, 271},
    };
    for (const Case& c : cases) {
        IMP_IMAGE record = image;
        c.change(record);
        const CImpException e = Raised([&] { image.Set(record, c.bits); });
        EXPECT_EQ(e.errcd, IMP_E_PARAM);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(image.folder, holder);
    }
}

TEST(ImageClass, CopiesShareOneBufferUntilTheLastReleases) {
    CImpImage a(20, 5, 200, 200, 8);
    a.data[0] = 7;
    CImpImage b;
    b = a;
    EXPECT_EQ(b.Eq(a), 1);
    EXPECT_EQ(a.folder->count, 2);
    EXPECT_EQ(b.data, a.data);
    EXPECT_EQ(b.bpp(), 8);
    CImpImage c(b);
    EXPECT_EQ(a.folder->count, 3);
    // Delete gives up this image's reference and clears its own fields; the pixels stay because b
    // and c still count on them. An emptied image reports a depth of 1.
    a.Delete();
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.xsize, 0);
    EXPECT_EQ(a.bpp(), 1);
    EXPECT_EQ(b.folder->count, 2);
    c.Create(4, 4, 100, 100, 1);  // re-targeting releases the shared buffer
    EXPECT_EQ(b.folder->count, 1);
    EXPECT_EQ(b.data[0], 7);
    EXPECT_EQ(c.Eq(b), 0);
    EXPECT_EQ(c.Eq(c), 1);
}

TEST(ImageClass, EmptyImagesCopyQuietlyButCannotBeAssignedOverPixels) {
    CImpImage empty;
    CImpImage copy(empty);
    EXPECT_EQ(copy.folder, nullptr);
    CImpImage other;
    other = empty;
    EXPECT_EQ(other.data, nullptr);
    // Eq compares holders, and two images without one do not count as equal.
    EXPECT_EQ(copy.Eq(other), 0);
    // Assigning an empty image is accepted by an empty target but refused by one with pixels,
    // which keeps them. Delete is the way to empty an image.
    CImpImage full(8, 8, 200, 200, 1);
    const CImpException e = Raised([&] { full = empty; });
    EXPECT_EQ(e.errcd, IMP_E_PARAM);
    EXPECT_EQ(e.line, 222);
    EXPECT_NE(full.data, nullptr);
}

TEST(ImageClass, HoldKeepsALibraryBufferAliveForTheCaller) {
    unsigned char* kept = nullptr;
    {
        CImpImage image(64, 64, 200, 200, 8);
        // With hold set, the end of the block drops the holder but not the memory, so the pointer
        // taken here stays valid.
        image.Hold(1);
        kept = image.data;
        kept[5] = 42;
    }
    EXPECT_EQ(kept[5], 42);
    // Hold(0) hands the memory to the library, which frees it with the last image.
    {
        CImpImage image;
        // Set marks the memory as the caller's again, so Hold(0) has to follow it. After this
        // block kept points to freed memory and must not be read.
        image.Set(kept, 64, 64, 64, 200, 200, 8);
        image.Hold(0);
    }
    CImpImage none;
    none.Hold(1);  // no pixels: nothing to hold
    EXPECT_EQ(none.folder, nullptr);
}

// An image class placing its buffers in its own memory.
class CountingImage : public CImpImage {
public:
    // Nothing resets these counters, so the totals of 1 expected below hold as long as a single
    // test uses the class.
    static inline int allocations = 0;
    static inline int frees = 0;
    // Once the base destructor runs, virtual calls no longer reach ImageFree of this class, so the
    // buffer must be released here.
    ~CountingImage() override { Delete(); }

private:
    void* ImageAlloc(unsigned xb, unsigned ys) override {
        ++allocations;
        return std::malloc(static_cast<size_t>(xb) * ys);
    }
    void ImageFree(void* memory) override {
        ++frees;
        std::free(memory);
    }
    // The address serves as an identity for the allocator and is never called. It is the same for
    // every CountingImage, so two of them may share a buffer, while a plain CImpImage gets a copy.
    void* ImageAllocFunc() const override { return reinterpret_cast<void*>(&allocations); }
};

TEST(ImageClass, ImagesOfOtherAllocatorsGetACopyOfThePixels) {
    CImpImage plain(12, 3, 200, 200, 24);
    plain.data[plain.xbyte + 35] = 9;  // the last byte of row 1
    {
        CountingImage own;
        own.Set(plain);
        EXPECT_EQ(own.Eq(plain), 0);
        EXPECT_NE(own.data, plain.data);
        EXPECT_EQ(CountingImage::allocations, 1);
        EXPECT_EQ(own.bpp(), 24);
        EXPECT_EQ(own.lp(1)[35], 9);
        CountingImage shared;
        shared = own;  // same allocator: shared
        EXPECT_EQ(shared.Eq(own), 1);
        EXPECT_EQ(CountingImage::allocations, 1);
    }
    // Two images used the one buffer, so it is freed once, when the second of them goes.
    EXPECT_EQ(CountingImage::frees, 1);
}

TEST(ImageClass, DupMakesABlankImageOfTheSameGeometry) {
    CImpImage grey(30, 7, 300, 200, 8);
    // New images are white, so a black source pixel shows that Dup takes over the geometry and not
    // the pixels.
    grey.data[0] = 0;
    CImpImage same = grey.Dup(0);
    EXPECT_EQ(same.bpp(), 8);
    EXPECT_EQ(same.xsize, 30);
    EXPECT_EQ(same.ysize, 7);
    EXPECT_EQ(same.xdpi, 300);
    EXPECT_EQ(same.ydpi, 200);
    EXPECT_EQ(same.data[0], 255);
    EXPECT_EQ(same.Eq(grey), 0);
    // An argument of 0 keeps the source depth; 1 asks for one bit, where 30 pixels fit in 4 bytes.
    EXPECT_EQ(grey.Dup(1).xbyte, 4);
}

TEST(ImageClass, PackedDibPixelsAreShownInPlace) {
    // A 40-byte header, two 4-byte palette entries for one-bit pixels, then three rows of 4 bytes:
    // the pixels start at offset 48. The alignment is needed for the header cast and for the pixel
    // address.
    alignas(4) unsigned char dib[40 + 8 + 3 * 4] = {};
    plat::BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = 10;
    // A negative height marks a top-down bitmap, whose rows already lie in the image's order; the
    // image reports it as 3.
    header.biHeight = -3;
    header.biPlanes = 1;
    header.biBitCount = 1;
    // 11811 * 0.0254 is 299.9994 and 7874 * 0.0254 is 199.9996, so the conversion must round;
    // cutting off would give 299 and 199.
    header.biXPelsPerMeter = 11811;  // 300 dpi
    header.biYPelsPerMeter = 7874;   // 200 dpi
    std::memcpy(dib, &header, sizeof header);
    CImpImage image;
    image = *reinterpret_cast<const plat::BITMAPINFOHEADER*>(dib);
    EXPECT_EQ(image.data, dib + 48);
    EXPECT_EQ(image.xsize, 10);
    EXPECT_EQ(image.ysize, 3);
    EXPECT_EQ(image.xbyte, 4);
    EXPECT_EQ(image.xdpi, 300);
    EXPECT_EQ(image.ydpi, 200);
    EXPECT_EQ(image.bpp(), 1);
    EXPECT_EQ(image.folder->hold, 1);
}

TEST(ImageClass, CheckRectAcceptsOnlyInclusiveRectanglesInside) {
    CImpImage image(20, 10, 200, 200, 1);
    RECT out{-1, -1, -1, -1};
    // A null rectangle stands for the whole image, and its right and bottom are the last pixels,
    // 19 and 9, not the sizes.
    EXPECT_EQ(CImpImage::checkRect(&image, nullptr, &out), 0);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.right, 19);
    EXPECT_EQ(out.bottom, 9);
    struct Case {
        RECT rect;
        LONG status;
    };
    const LONG bad = static_cast<LONG>(IMP_E_PARAM);
    // A rectangle of one pixel has left equal to right, so 5 to 5 passes and 5 to 4 fails. Right
    // 20 fails because the last column is 19.
    for (const Case& c : {Case{{0, 0, 19, 9}, 0}, Case{{5, 0, 5, 0}, 0}, Case{{5, 0, 4, 0}, bad},
                          Case{{0, 0, 20, 9}, bad}, Case{{0, 0, 19, 10}, bad}, Case{{-1, 0, 3, 3}, bad},
                          Case{{0, -1, 3, 3}, bad}, Case{{0, 5, 3, 4}, bad}}) {
        RECT r{-7, -7, -7, -7};
        EXPECT_EQ(CImpImage::checkRect(&image, &c.rect, &r), c.status) << c.rect.left << "," << c.rect.top;
        // On failure the output keeps its old value, here -7, so a caller must look at the status
        // before using it.
        EXPECT_EQ(r.left, c.status ? -7 : c.rect.left);
    }
}

TEST(ImageClass, UnitConversions) {
    EXPECT_EQ(CImpImage::mm2dot(25.4, 200), 200);
    // 0.1 mm at 200 dpi is 0.787 dots and becomes 1, but -0.787 becomes 0 and not -1: negative
    // lengths are not rounded to the nearest dot.
    EXPECT_EQ(CImpImage::mm2dot(0.1, 200), 1);
    EXPECT_EQ(CImpImage::mm2dot(-0.1, 200), 0);
    EXPECT_EQ(CImpImage::mm_to_dot(25.4, 300), 300);
    EXPECT_DOUBLE_EQ(CImpImage::mm2dot2(12.7, 200), 100.0);
    EXPECT_DOUBLE_EQ(CImpImage::dot2mm(200, 200), 25.4);
    EXPECT_DOUBLE_EQ(CImpImage::dot_to_mm(100, 200), 12.7);
    // The two resolutions differ to show that the member conversions use the vertical one: 25.4 mm
    // gives 201.
    CImpImage image(4, 4, 200, 201, 1);
    EXPECT_EQ(image.mm2dot(25.4), 201);
    EXPECT_DOUBLE_EQ(image.dot2mm(201), 25.4);
    const CImpException e = Raised([] { CImpImage().dot2mm(5); });
    EXPECT_EQ(e.errcd, IMP_E_PARAM);
    EXPECT_EQ(e.line, 561);
    EXPECT_EQ(CImpImage::RGB2Y(255, 255, 255), 255);
    EXPECT_EQ(CImpImage::RGB2Y(255, 0, 0), 76);
    unsigned char r = 0, g = 0, b = 0;
    // Red is in the highest of the three bytes and blue in the lowest.
    CImpImage::L2RGB(&r, &g, &b, 0x123456);
    EXPECT_EQ(r, 0x12);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(b, 0x56);
    image.SetJpegReadSamplingFactor(3);
    image.SetJpegWriteSamplingFactor(5);
    EXPECT_EQ(image.GetJpegReadSamplingFactor(), 3u);
    EXPECT_EQ(image.GetJpegWriteSamplingFactor(), 5u);
}

TEST(ImageClass, ByteTables) {
    EXPECT_EQ(CImpImage::BIT_NUMBER[0], 0);
    EXPECT_EQ(CImpImage::BIT_NUMBER[0xA5], 4);
    EXPECT_EQ(CImpImage::BIT_NUMBER[255], 8);
    struct Case {
        int b, value;
    };
    // In these entries a byte starting with n set bits gives n, and one starting with n clear bits
    // gives 16 * n: 192 gives 2, and 0x0F gives 4 * 16 = 64.
    for (const Case c : {Case{0, 128}, Case{1, 112}, Case{64, 16}, Case{127, 16}, Case{128, 1}, Case{191, 1},
                         Case{192, 2}, Case{255, 8}, Case{0x0F, 64}})
        EXPECT_EQ(CImpImage::TBL_FSTBLK[c.b], c.value) << c.b;
}

TEST(ImageClass, StatusFunctions) {
    // The facility sits in bits 16 to 27, so 0x123 shows up in the middle of the code. Equal
    // ignores those bits, which lets a marked status still match its plain constant.
    const DWORD marked = CWinErr::SetFacility(IMP_E_PARAM, 0x123);
    EXPECT_EQ(marked, 0xE1232401u);
    EXPECT_EQ(CWinErr::GetFacility(marked), 0x123u);
    EXPECT_EQ(CWinErr::ClrFacility(marked), IMP_E_PARAM);
    EXPECT_EQ(CWinErr::Equal(marked, IMP_E_PARAM), 1);
    EXPECT_EQ(CWinErr::Equal(IMP_E_SELECTOR, IMP_E_PARAM), 0);
    // IsCustom returns the masked bit itself and not 1, so test it for non-zero.
    EXPECT_EQ(CWinErr::IsCustom(IMP_E_PARAM), 0x20000000u);
    EXPECT_EQ(CWinErr::IsCustom(IMP_E_NOMEMORY), 0u);
    EXPECT_EQ(CWinErr::IsSevere(IMP_E_NOMEMORY), 1);
    // The top two bits hold the severity: 0 normal, 1 information, 2 warning, 3 severe. 0x80000005
    // has 2 there, so it is a warning and not severe.
    EXPECT_EQ(CWinErr::IsWarning(0x80000005u), 1);
    EXPECT_EQ(CWinErr::IsInfo(0x40000001u), 1);
    EXPECT_EQ(CWinErr::IsNormal(0), 1);
    EXPECT_EQ(CWinErr::IsSevere(0x80000005u), 0);
}

}  // namespace
