// The advanced engine's main flow and its crop: refused pages, the fixed
// window without detection, documents cropped straight, pages without a
// document, the tab's effect on edge processing, the crop step alone, and
// the moves of lines and edge points between the analysis image and the
// input image.
#include "pipeline/include/OnxipCommon.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"
#include "plugins/OnxipDeskewCropping/advanced/CropAndRotate.h"
#include "plugins/OnxipDeskewCropping/advanced/DeskewAndCropping.h"
#include "plugins/OnxipDeskewCropping/advanced/ImageCopies.h"
#include "plugins/OnxipDeskewCropping/advanced/LineTransforms.h"
#include "plugins/OnxipDeskewCropping/advanced/SinCosTable.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"
#include "plugins/OnxipDeskewCropping/units/OutputCallbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using namespace advanced;
using onxdc_test::DocumentColour;
using onxdc_test::DrawPage;
using onxdc_test::PageSpec;
using onxdc_test::DocTruth;

int g_callbacks = 0;
int32_t CountingCallback(OnxipImageInfo* image, const SizeLimits* limits) {
    ++g_callbacks;
    return AdvancedCropping::NotifyOutImageInfo(image, limits);
}

struct Page {
    PageSpec spec;
    OnxipImageInfo image{};
    explicit Page(uint8_t bits) {
        spec.width = 300;
        spec.height = 200;
        spec.dpi = 254;
        spec.bits = bits;
        spec.docWidth = 250;
        spec.docHeight = 150;
        spec.left = 20;
        spec.top = 30;
        image = DrawPage(spec);
    }
    ~Page() { OnxipCommonFreeMem(image.data); }
};

AdvancedCropParam FixedWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
    AdvancedCropParam p{};
    p.flags = kCropKindFixedWindow;
    p.outWidth = w;
    p.outHeight = h;
    p.offsetX = x;
    p.offsetY = y;
    p.notifyOutImageInfo = &CountingCallback;
    return p;
}

// Page flags bit 2 or 3: refused before anything is allocated.
TEST(AdvancedFlow, RefusedPages) {
    Page page(24);
    for (uint32_t flags : {0x4u, 0x8u, 0xDu}) {
        AdvancedCropParam p = FixedWindow(10, 10, 0, 0);
        p.pageFlags = flags;
        OnxipImageInfo out{};
        g_callbacks = 0;
        EXPECT_EQ(DeskewAndCropping(&page.image, &p, &out), kAdvancedRefused) << flags;
        EXPECT_EQ(g_callbacks, 0);
        EXPECT_EQ(out.data, nullptr);
    }
}

// Crop kind 1 without background cancelling is the window at the offset,
// with no detection; offsets at or past the image give a plain window.
TEST(AdvancedFlow, FixedWindowWithoutDetection) {
    struct Case {
        const char* name;
        uint8_t bits;
        uint32_t w, h, x, y, fillWhite;
    };
    const Case cases[] = {
        {"colour window inside", 24, 250, 150, 20, 30, 0},
        {"grey window past the right edge", 8, 200, 100, 150, 60, 0},
        {"grey window past the bottom, white", 8, 100, 300, 10, 20, 1},
        {"offset at the width", 24, 40, 30, 300, 0, 0},
        {"offset past the height, white", 8, 40, 30, 0, 250, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(c.bits);
        AdvancedCropParam p = FixedWindow(c.w, c.h, c.x, c.y);
        p.fillWhite = c.fillWhite;
        OnxipImageInfo out{};
        out.size = kOnxipImageInfoSize;
        ASSERT_EQ(DeskewAndCropping(&page.image, &p, &out), kAdvancedOk);
        ASSERT_EQ(out.width, c.w);
        ASSERT_EQ(out.height, c.h);
        const size_t pixel = c.bits / 8;
        int wrong = 0;
        for (uint32_t y = 0; y < c.h; y += 7)
            for (uint32_t x = 0; x < c.w; x += 7) {
                const uint8_t got = static_cast<const uint8_t*>(out.data)[y * out.bytesPerLine + x * pixel];
                const uint32_t px = c.x + x, py = c.y + y;
                uint8_t want = c.fillWhite ? 255 : 0;
                if (px < page.spec.width && py < page.spec.height) {
                    const bool inDoc = px >= 20 && px < 270 && py >= 30 && py < 180;
                    want = inDoc ? DocumentColour(page.spec, px - 20 + 0.5, py - 30 + 0.5)[0]
                                 : onxdc_test::kBlackBacking[0];
                }
                wrong += got != want;
            }
        EXPECT_EQ(wrong, 0);
        OnxipCommonFreeMem(out.data);
    }
}

// The call-back's failure ends the window with its code.
TEST(AdvancedFlow, CallbackFailureIsReturned) {
    Page page(8);
    AdvancedCropParam p = FixedWindow(10, 10, 0, 0);
    p.notifyOutImageInfo = [](OnxipImageInfo*, const SizeLimits*) -> int32_t { return 77; };
    OnxipImageInfo out{};
    EXPECT_EQ(DeskewAndCropping(&page.image, &p, &out), 77);
}

// A 100 x 70 mm document drawn at (150, 120) of a 140 x 100 mm scan at
// 200 dpi, or at another resolution with everything scaled.
struct Document {
    PageSpec spec;
    OnxipImageInfo image{};
    explicit Document(uint8_t bits, double degrees = 0, uint16_t dpi = 200, bool blank = false) {
        const double k = dpi / 200.0;
        spec.width = static_cast<uint32_t>(1102 * k);
        spec.height = static_cast<uint32_t>(787 * k);
        spec.dpi = dpi;
        spec.bits = bits;
        spec.docWidth = std::round(787 * k);
        spec.docHeight = std::round(551 * k);
        spec.left = blank ? 5000 : 150 * k;
        spec.top = 120 * k;
        spec.angleDegrees = degrees;
        image = DrawPage(spec);
    }
    ~Document() { OnxipCommonFreeMem(image.data); }
    std::vector<uint8_t> Pixels() const {
        const auto* p = static_cast<const uint8_t*>(image.data);
        return std::vector<uint8_t>(p, p + image.dataSize);
    }
};

AdvancedCropParam Crop(uint32_t flags, uint32_t pageFlags = kPageBackgroundCancel) {
    AdvancedCropParam p{};
    p.pageFlags = pageFlags;
    p.flags = flags;
    p.notifyOutImageInfo = &CountingCallback;
    return p;
}

// The document comes out straight and cut to its outline: from a grey or a
// colour page, in background-cancel mode or with the border, at 100, 200
// and 600 dpi (analysed at 200, 200 and 300), inner or outer rectangle. The
// skew left is measured on the text across 56 mm, to a pixel's worth (0.1
// degree at 200 dpi, 0.26 at 100).
TEST(AdvancedFlow, CropsTheDocumentStraight) {
    struct Case {
        const char* name;
        uint8_t bits;
        double degrees;
        uint16_t dpi;
        uint32_t pageFlags, flags;
    };
    const Case cases[] = {
        {"grey, straight", 8, 0, 200, kPageBackgroundCancel, 3},
        {"colour, skewed", 24, 4.1, 200, kPageBackgroundCancel, 3},
        {"grey, skewed, border", 8, -2.9, 200, 0, 3},
        {"colour, 100 dpi", 24, 1.5, 100, kPageBackgroundCancel, 3},
        {"grey, 600 dpi, border", 8, -6.1, 600, 0, 3},
        {"grey, inner rectangle", 8, 2.3, 200, kPageBackgroundCancel, 3 | kFlagInnerRectangle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc(c.bits, c.degrees, c.dpi);
        const std::vector<uint8_t> before = doc.Pixels();
        AdvancedCropParam p = Crop(c.flags, c.pageFlags);
        OnxipImageInfo out{};
        out.size = kOnxipImageInfoSize;
        ASSERT_EQ(DeskewAndCropping(&doc.image, &p, &out), kAdvancedOk);
        EXPECT_EQ(doc.Pixels(), before);
        EXPECT_EQ(out.bitsPerPixel, c.bits);
        EXPECT_EQ(out.dpi, c.dpi);
        // One pixel of the analysis image is 200 / dpi pixels here.
        const double pixel = std::max(1.0, c.dpi / 300.0) * 3;
        EXPECT_NEAR(out.width, doc.spec.docWidth, pixel);
        EXPECT_NEAR(out.height, doc.spec.docHeight, pixel);
        const auto m = onxdc_test::MeasureCrop(doc.spec, static_cast<const uint8_t*>(out.data), out.bytesPerLine,
                                               out.bitsPerPixel, out.width, out.height);
        EXPECT_NEAR(m.skewDegrees, 0, c.dpi < 200 ? 0.3 : 0.12);
        EXPECT_NEAR(m.cornerX, 0, pixel);
        EXPECT_NEAR(m.cornerY, 0, pixel);
        OnxipCommonFreeMem(out.data);
    }
}

// A document longer than the image (it runs past the window's top and
// bottom), straight or turned: straightened by its sides inside the image,
// its width whole and its length what the image holds of it; the corners
// the window missed come out white, not as wedges of backing.
TEST(AdvancedFlow, ADocumentRunningPastTheImageIsStraightenedAndCut) {
    for (const double degrees : {0.0, 3.2, -4.5}) {
        SCOPED_TRACE(degrees);
        Document doc(8, 0, 200);
        OnxipCommonFreeMem(doc.image.data);
        doc.spec.docHeight = doc.spec.height + 120;
        doc.spec.top = -60;
        doc.spec.angleDegrees = degrees;
        doc.image = DrawPage(doc.spec);
        const std::vector<uint8_t> before = doc.Pixels();
        AdvancedCropParam p = Crop(3);
        OnxipImageInfo out{};
        out.size = kOnxipImageInfoSize;
        ASSERT_EQ(DeskewAndCropping(&doc.image, &p, &out), kAdvancedOk);
        EXPECT_EQ(doc.Pixels(), before);
        EXPECT_NEAR(out.width, doc.spec.docWidth, 3);
        EXPECT_GE(out.height + 3, doc.spec.height);
        EXPECT_LE(out.height, doc.spec.docHeight + 3);
        const auto m = onxdc_test::MeasureCrop(doc.spec, static_cast<const uint8_t*>(out.data), out.bytesPerLine,
                                               out.bitsPerPixel, out.width, out.height);
        EXPECT_NEAR(m.skewDegrees, 0, 0.12);
        const auto* px = static_cast<const uint8_t*>(out.data);
        uint32_t dark = 0;
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 40; ++x)
                dark += px[y * out.bytesPerLine + x] < 124 || px[y * out.bytesPerLine + out.width - 1 - x] < 124 ||
                        px[(out.height - 1 - y) * out.bytesPerLine + x] < 124 ||
                        px[(out.height - 1 - y) * out.bytesPerLine + out.width - 1 - x] < 124;
        EXPECT_LE(dark, 8u);  // at most a blended pixel where a side meets the window's edge
        OnxipCommonFreeMem(out.data);
    }
}

// The crop's edges hold no band of backing and its size stays within 2
// pixels of the document's at every resolution the analysis image brings
// into range its own way (60 dpi enlarged 4 times, 100 twice, 300 and 600
// halved): the sides are placed in the input's pixels, not the analysis
// image's. Sides placed in analysis pixels left a whole column of backing at
// the left at 60 dpi, at the right at 300 dpi and at the right and bottom at
// 600 dpi.
TEST(AdvancedFlow, NoBandOfBackingAtAnyResolution) {
    const struct {
        uint16_t dpi;
        double degrees;
    } cases[] = {{60, 2.5}, {100, 0.7}, {300, 2.5}, {600, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        Document doc(8, c.degrees, c.dpi);
        AdvancedCropParam p = Crop(3);
        OnxipImageInfo out{};
        out.size = kOnxipImageInfoSize;
        ASSERT_EQ(DeskewAndCropping(&doc.image, &p, &out), kAdvancedOk);
        EXPECT_NEAR(out.width, doc.spec.docWidth, 2);
        EXPECT_NEAR(out.height, doc.spec.docHeight, 2);
        // Pixels more backing than paper on each outermost column and row,
        // the corners left aside.
        const auto* px = static_cast<const uint8_t*>(out.data);
        const auto dark = [&](uint32_t x, uint32_t y) { return px[y * out.bytesPerLine + x] < 124 ? 1u : 0u; };
        uint32_t left = 0, right = 0, top = 0, bottom = 0;
        for (uint32_t y = 2; y + 2 < out.height; ++y) {
            left += dark(0, y);
            right += dark(out.width - 1, y);
        }
        for (uint32_t x = 2; x + 2 < out.width; ++x) {
            top += dark(x, 0);
            bottom += dark(x, out.height - 1);
        }
        EXPECT_LT(left, out.height / 4);
        EXPECT_LT(right, out.height / 4);
        EXPECT_LT(top, out.width / 4);
        EXPECT_LT(bottom, out.width / 4);
        OnxipCommonFreeMem(out.data);
    }
}

// A page without a document: 54 for no crop, the whole image and the
// document; a fixed window is cut at its offset from the image origin.
TEST(AdvancedFlow, NoDocumentFound) {
    Document blank(8, 0, 200, true);
    for (uint32_t kind : {0u, 2u, 3u}) {
        SCOPED_TRACE(kind);
        AdvancedCropParam p = Crop(kind);
        OnxipImageInfo out{};
        g_callbacks = 0;
        EXPECT_EQ(DeskewAndCropping(&blank.image, &p, &out), kAdvancedNotFound);
        EXPECT_EQ(g_callbacks, 0);
        EXPECT_EQ(out.data, nullptr);
    }
    // A window with a bright mark at its origin.
    static_cast<uint8_t*>(blank.image.data)[40 * blank.image.bytesPerLine + 30] = 250;
    AdvancedCropParam p = Crop(kCropKindFixedWindow);
    p.outWidth = 200;
    p.outHeight = 100;
    p.offsetX = 30;
    p.offsetY = 40;
    OnxipImageInfo out{};
    ASSERT_EQ(DeskewAndCropping(&blank.image, &p, &out), kAdvancedOk);
    ASSERT_EQ(out.width, 200u);
    ASSERT_EQ(out.height, 100u);
    EXPECT_EQ(static_cast<uint8_t*>(out.data)[0], 250);
    EXPECT_EQ(static_cast<uint8_t*>(out.data)[1], onxdc_test::kBlackBacking[0]);
    OnxipCommonFreeMem(out.data);
}

// No crop copies the page exactly, and so does the whole image, without
// turning a skewed page.
TEST(AdvancedFlow, NoCropAndWholeImageCopyThePage) {
    Document doc(24, 3.3);
    for (uint32_t kind : {0u, 2u}) {
        SCOPED_TRACE(kind);
        AdvancedCropParam p = Crop(kind);
        OnxipImageInfo out{};
        ASSERT_EQ(DeskewAndCropping(&doc.image, &p, &out), kAdvancedOk);
        ASSERT_EQ(out.width, doc.image.width);
        ASSERT_EQ(out.height, doc.image.height);
        int wrong = 0;
        for (uint32_t y = 0; y < out.height; ++y)
            wrong +=
                std::memcmp(static_cast<uint8_t*>(out.data) + y * out.bytesPerLine,
                            static_cast<uint8_t*>(doc.image.data) + y * doc.image.bytesPerLine, out.width * 3) != 0;
        EXPECT_EQ(wrong, 0);
        OnxipCommonFreeMem(out.data);
    }
}

// A tab found switches the edge processing off for the page, so it is
// cropped (with the tab) without the edge steps; without a tab the edge
// processing runs and the page is cropped the same, its input untouched.
TEST(AdvancedFlow, TabSwitchesEdgeProcessingOff) {
    Document doc(8, 1.2);
    PageSpec tabbed = doc.spec;
    tabbed.tabDepth = 79;  // 10 mm
    tabbed.tabTop = 150;
    tabbed.tabLength = 200;
    OnxipCommonFreeMem(doc.image.data);
    doc.image = DrawPage(tabbed);
    AdvancedCropParam p = Crop(3 | kFlagTabCheck | kFlagEdgeProcessing);
    OnxipImageInfo out{};
    ASSERT_EQ(DeskewAndCropping(&doc.image, &p, &out), kAdvancedOk);
    EXPECT_NEAR(out.width, 787 + 79, 3);
    EXPECT_NEAR(out.height, 551, 3);
    OnxipCommonFreeMem(out.data);

    Document plain(24, 1.2);
    const std::vector<uint8_t> before = plain.Pixels();
    out = OnxipImageInfo{};
    g_callbacks = 0;
    ASSERT_EQ(DeskewAndCropping(&plain.image, &p, &out), kAdvancedOk);
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_NEAR(out.width, 787, 3);
    EXPECT_NEAR(out.height, 551, 3);
    EXPECT_EQ(plain.Pixels(), before);
    OnxipCommonFreeMem(out.data);

    // The table was built on the way, once.
    const double* table = SinCosTable();
    ASSERT_NE(table, nullptr);
    EXPECT_NEAR(table[2 * 900], 1.0, 1e-15);
    EXPECT_NEAR(table[2 * 1800 + 1], -1.0, 1e-15);
    EXPECT_NEAR(table[2 * 300], std::sin(std::numbers::pi / 6), 1e-15);
    EXPECT_EQ(BuildSinCosTable(), 0);
    EXPECT_EQ(SinCosTable(), table);
    FreeSinCosTable();
    EXPECT_EQ(SinCosTable(), nullptr);
}

// The crop step alone: an axis-aligned rectangle at angle 0 is copied from
// its corner (grey and colour); a fixed window starts at its offset from the
// rotated document's corner, black beyond the input; an empty rectangle is
// no document; the call-back's failure is returned.
TEST(AdvancedCrop, RectanglesWindowsAndFailures) {
    for (uint8_t bits : {8, 24}) {
        SCOPED_TRACE(bits);
        Document doc(bits);
        const DocLine rect[4] = {DocLine{1, 100, 0, 0}, DocLine{0, 0, 0, -750}, DocLine{1, 900, 0, 0},
                                 DocLine{0, 0, 0, -50}};
        AdvancedCropParam p = Crop(3);
        OnxipImageInfo out{};
        double xs = 0, ys = 0;
        ASSERT_EQ(CropAndRotate(&xs, &ys, doc.image, rect, p, &out, 0), kAdvancedOk);
        EXPECT_EQ(xs, -100);
        EXPECT_EQ(ys, -50);
        ASSERT_EQ(out.width, 800u);
        ASSERT_EQ(out.height, 700u);
        const size_t px = bits / 8;
        int wrong = 0;
        for (uint32_t y = 0; y < 700; ++y)
            wrong += std::memcmp(static_cast<uint8_t*>(out.data) + y * out.bytesPerLine,
                                 static_cast<uint8_t*>(doc.image.data) + (y + 50) * doc.image.bytesPerLine + 100 * px,
                                 800 * px) != 0;
        EXPECT_EQ(wrong, 0);
        OnxipCommonFreeMem(out.data);
    }
    // The window: 30 and 20 pixels in from the document's corner at (150,
    // 120), 1000 pixels wide (past the input's right edge).
    Document doc(8);
    const DocLine rect[4] = {DocLine{1, 150, 0, 0}, DocLine{0, 0, 0, -670}, DocLine{1, 936, 0, 0},
                             DocLine{0, 0, 0, -120}};
    AdvancedCropParam p = Crop(kCropKindFixedWindow);
    p.outWidth = 1000;
    p.outHeight = 100;
    p.offsetX = 30;
    p.offsetY = 20;
    OnxipImageInfo out{};
    double xs = 0, ys = 0;
    ASSERT_EQ(CropAndRotate(&xs, &ys, doc.image, rect, p, &out, 0), kAdvancedOk);
    EXPECT_EQ(xs, -180);
    EXPECT_EQ(ys, -140);
    const auto* o = static_cast<const uint8_t*>(out.data);
    EXPECT_EQ(o[0], DocumentColour(doc.spec, 30.5, 20.5)[0]);
    EXPECT_EQ(o[999], 0);  // column 1179 of a 1102-pixel input
    OnxipCommonFreeMem(out.data);

    const DocLine empty[4] = {DocLine{1, 150, 0, 0}, DocLine{0, 0, 0, -120}, DocLine{1, 150, 0, 0},
                              DocLine{0, 0, 0, -120}};
    p = Crop(3);
    out = OnxipImageInfo{};
    g_callbacks = 0;
    EXPECT_EQ(CropAndRotate(&xs, &ys, doc.image, empty, p, &out, 0), kAdvancedNotFound);
    EXPECT_EQ(g_callbacks, 0);
    p.notifyOutImageInfo = [](OnxipImageInfo*, const SizeLimits*) -> int32_t { return 77; };
    EXPECT_EQ(CropAndRotate(&xs, &ys, doc.image, rect, p, &out, 0.05), 77);
    EXPECT_EQ(out.data, nullptr);
}

// A straight page's angle is never quite 0 (the document search leaves a
// few thousandths of a degree): a turn moving no pixel by half a pixel is
// left out and the rectangle copied byte for byte, where the interpolating
// turn would have softened it; a turn just past that still turns.
TEST(AdvancedCrop, ATurnOfLessThanHalfAPixelCopiesThePage) {
    const DocLine rect[4] = {DocLine{1, 100, 0, 0}, DocLine{0, 0, 0, -750}, DocLine{1, 900, 0, 0},
                             DocLine{0, 0, 0, -50}};
    // The output's farthest pixel, (799, 699), lies 1170.1 pixels from the
    // origin of the source.
    OnxipImageInfo frame{};
    frame.width = 800;
    frame.height = 700;
    EXPECT_FALSE(NeedsTurn(0.49 / 1170.1, frame, -100, -50));
    EXPECT_FALSE(NeedsTurn(-0.49 / 1170.1, frame, -100, -50));
    EXPECT_TRUE(NeedsTurn(0.51 / 1170.1, frame, -100, -50));
    EXPECT_FALSE(NeedsTurn(0, frame, -100, -50));
    for (uint8_t bits : {8, 24}) {
        for (const double angle : {2.4e-5, -2.4e-5, 3e-4, 1e-3}) {
            SCOPED_TRACE(testing::Message() << int{bits} << " bits, angle " << angle);
            Document doc(bits);
            const std::vector<uint8_t> before = doc.Pixels();
            OnxipImageInfo out{};
            double xs = 0, ys = 0;
            ASSERT_EQ(CropAndRotate(&xs, &ys, doc.image, rect, Crop(3), &out, angle), kAdvancedOk);
            const size_t px = bits / 8;
            const auto copied = [&](const uint8_t* o, uint32_t stride) {
                int wrong = 0;
                for (uint32_t y = 0; y < out.height; ++y)
                    wrong += std::memcmp(o + static_cast<size_t>(y) * stride,
                                         static_cast<uint8_t*>(doc.image.data) +
                                             static_cast<ptrdiff_t>(y - ys) * doc.image.bytesPerLine -
                                             static_cast<ptrdiff_t>(xs) * static_cast<ptrdiff_t>(px),
                                         out.width * px) != 0;
                return wrong;
            };
            const bool turned = NeedsTurn(angle, out, xs, ys);
            EXPECT_EQ(turned, std::fabs(angle) > 3.5e-4);
            EXPECT_EQ(copied(static_cast<uint8_t*>(out.data), out.bytesPerLine) == 0, !turned);
            // The interpolating turn by the same angle changes the page: the
            // fixture shows the copy.
            std::vector<uint8_t> full(static_cast<size_t>(out.bytesPerLine) * out.height);
            const OnxipShareSize size{static_cast<int32_t>(doc.image.width), static_cast<int32_t>(doc.image.height)};
            const OnxipShareRect from{0, 0, size.width, size.height};
            const OnxipShareRect to{0, 0, static_cast<int32_t>(out.width), static_cast<int32_t>(out.height)};
            const auto step = static_cast<int32_t>(out.bytesPerLine);
            const double degrees = angle * 180 / std::numbers::pi;
            const auto* src = static_cast<const uint8_t*>(doc.image.data);
            const auto srcStep = static_cast<int32_t>(doc.image.bytesPerLine);
            ASSERT_EQ(bits == 24 ? OnxipShareRotate24(src, size, srcStep, from, full.data(), step, to, degrees, xs, ys,
                                                      kOnxipShareLinear)
                                 : OnxipShareRotate8(src, size, srcStep, from, full.data(), step, to, degrees, xs, ys,
                                                     kOnxipShareLinear),
                      kOnxipShareOk);
            EXPECT_GT(copied(full.data(), out.bytesPerLine), 0);
            EXPECT_EQ(doc.Pixels(), before);
            OnxipCommonFreeMem(out.data);
        }
    }
}

// The output call-back no longer clears its block: every crop writes each
// byte, black where the input gives nothing, so a block full of old data
// gives what a cleared one did (straight copies, copies running past the
// input, a turn, the whole image, fixed windows).
int32_t DirtyCallback(OnxipImageInfo* image, const SizeLimits* limits) {
    const int32_t rc = AdvancedCropping::NotifyOutImageInfo(image, limits);
    if (rc == ONXIP_OK) std::memset(image->data, 0xA5, image->dataSize);
    return rc;
}
int32_t ClearingCallback(OnxipImageInfo* image, const SizeLimits* limits) {
    const int32_t rc = AdvancedCropping::NotifyOutImageInfo(image, limits);
    if (rc == ONXIP_OK) std::memset(image->data, 0, image->dataSize);
    return rc;
}

TEST(AdvancedCrop, UnclearedOutputsComeOutAsClearedOnes) {
    struct Case {
        const char* name;
        uint32_t kind;
        double angle;
        int32_t left, top, right, bottom;  // the rectangle, or the window's offset
        bool window;                       // CopyFixedWindow
    };
    const Case cases[] = {
        {"straight", 3, 0, 100, 50, 900, 750, false},
        {"angle noise", 3, 2e-5, 100, 50, 900, 750, false},
        {"window past the input", kCropKindFixedWindow, 0, 150, 120, 936, 670, false},
        {"window before the input", kCropKindFixedWindow, 0, -40, -30, 936, 670, false},
        {"turned", 3, 0.05, 100, 50, 900, 750, false},
        {"whole", kCropKindWhole, 0, 100, 50, 900, 750, false},
        {"fixed window across the edge", 0, 0, 900, 700, 0, 0, true},
        {"fixed window beyond the input", 0, 0, 1200, 900, 0, 0, true},
    };
    for (uint8_t bits : {8, 24}) {
        Document doc(bits);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int{bits} << " bits, " << c.name);
            std::vector<uint8_t> got[2];
            int i = 0;
            for (const auto callback : {&DirtyCallback, &ClearingCallback}) {
                AdvancedCropParam p = Crop(c.kind);
                p.notifyOutImageInfo = callback;
                p.outWidth = 1000;
                p.outHeight = 300;
                OnxipImageInfo out{};
                if (c.window) {
                    p.offsetX = static_cast<uint32_t>(c.left);
                    p.offsetY = static_cast<uint32_t>(c.top);
                    ASSERT_EQ(CopyFixedWindow(&out, doc.image, p), kAdvancedOk);
                } else {
                    p.offsetX = 30;
                    p.offsetY = 20;
                    const DocLine rect[4] = {DocLine{1, static_cast<double>(c.left), 0, 0},
                                             DocLine{0, 0, 0, -static_cast<double>(c.bottom)},
                                             DocLine{1, static_cast<double>(c.right), 0, 0},
                                             DocLine{0, 0, 0, -static_cast<double>(c.top)}};
                    double xs = 0, ys = 0;
                    ASSERT_EQ(CropAndRotate(&xs, &ys, doc.image, rect, p, &out, c.angle), kAdvancedOk);
                }
                const auto* o = static_cast<const uint8_t*>(out.data);
                got[i++].assign(o, o + out.dataSize);
                OnxipCommonFreeMem(out.data);
            }
            ASSERT_FALSE(got[0].empty());
            EXPECT_TRUE(got[0] == got[1]);
        }
    }
}

TEST(AdvancedCopies, CopyAndDiagonal) {
    Page page(8);
    OnxipImageInfo copy{};
    ASSERT_EQ(CopyImage(&copy, page.image), kAdvancedOk);
    EXPECT_NE(copy.data, page.image.data);
    EXPECT_EQ(copy.dataSize, page.image.dataSize);
    EXPECT_EQ(std::memcmp(copy.data, page.image.data, copy.dataSize), 0);
    OnxipCommonFreeMem(copy.data);
    OnxipImageInfo big{};
    big.width = 60000;
    big.height = 80000;
    EXPECT_EQ(ImageDiagonal(big), 100000);
    EXPECT_EQ(ImageDiagonal(page.image), 361);  // sqrt(300^2 + 200^2) = 360.56
}

TEST(AdvancedLines, ShiftAndScale) {
    DocLine lines[4] = {{1, 40, 0, 0}, {0, 0, 0, -300}, {0, 0, 0.5, -10}, {0, 0, 1e-12, 20}};
    ShiftLines(lines, 16, -16);
    EXPECT_DOUBLE_EQ(lines[0].x, 24);
    EXPECT_DOUBLE_EQ(lines[1].intercept, -284);            // the row moves up by 16
    EXPECT_DOUBLE_EQ(lines[2].intercept, -10 + 16 + 8);    // plus dx x slope
    EXPECT_DOUBLE_EQ(lines[3].intercept, 36);              // slope below 1e-10 counts as 0
    ScaleLines(lines, 0.5);
    EXPECT_DOUBLE_EQ(lines[0].x, 48);
    EXPECT_DOUBLE_EQ(lines[1].intercept, -568);
    EXPECT_DOUBLE_EQ(lines[2].slope, 0.5);
}

EdgeLists Lists(std::initializer_list<EdgePoint> left, std::initializer_list<EdgePoint> bottom,
                std::initializer_list<EdgePoint> right, std::initializer_list<EdgePoint> top) {
    return EdgeLists{EdgeList(left), EdgeList(bottom), EdgeList(right), EdgeList(top)};
}

std::vector<std::vector<int32_t>> Flat(const EdgeLists& lists) {
    std::vector<std::vector<int32_t>> out;
    for (const EdgeList& l : lists) {
        std::vector<int32_t> v;
        for (const EdgePoint& p : l) v.insert(v.end(), {p.x, p.y, p.state});
        out.push_back(v);
    }
    return out;
}

// At 600 dpi the analysis ran at 300 (s = 0.5): points double, neighbours
// gain midpoints and the corners are joined.
TEST(AdvancedEdgePoints, ScaledApartGainMidpointsAndCornerJoins) {
    EdgeLists lists = Lists({{10, 10, 0}, {10, 20, 1}}, {{12, 30, -1}, {30, 30, 0}}, {{40, 12, 1}, {41, 28, 0}},
                            {{12, 9, 0}, {38, 9, 1}});
    ScaleEdgePoints(&lists, 0.5);
    const auto flat = Flat(lists);
    // Left: doubled, one midpoint, then the join toward the bottom's first.
    EXPECT_EQ(flat[0], (std::vector<int32_t>{20, 20, 0, 20, 30, 1, 20, 40, 1, 22, 50, 1}));
    // Bottom: then the join toward the right list's last point.
    EXPECT_EQ(flat[1], (std::vector<int32_t>{24, 60, -1, 42, 60, 0, 60, 60, 0, 71, 58, 0}));
    // Right: the join from the top list's last point in front.
    EXPECT_EQ(flat[2], (std::vector<int32_t>{78, 21, 1, 80, 24, 1, 81, 40, 0, 82, 56, 0}));
    // Top: the join from the left list's first point in front.
    EXPECT_EQ(flat[3], (std::vector<int32_t>{22, 19, 0, 24, 18, 0, 50, 18, 1, 76, 18, 1}));
}

// Scaled together (s = 2), points that fall on their predecessor go; edge
// points leave the bordered analysis image by the border, rounded.
TEST(AdvancedEdgePoints, ScaledTogetherLoseRepeatsAndShift) {
    EdgeLists lists = Lists({{10, 10, 0}, {9, 9, 1}, {12, 12, 0}, {14, 14, 0}}, {}, {}, {});
    ScaleEdgePoints(&lists, 2);
    EXPECT_EQ(Flat(lists)[0], (std::vector<int32_t>{5, 5, 0, 6, 6, 0, 7, 7, 0}));
    ShiftEdgePoints(&lists, 16, 15.4);
    EXPECT_EQ(Flat(lists)[0], (std::vector<int32_t>{-11, -10, 0, -10, -9, 0, -9, -8, 0}));
}

TEST(AdvancedBorder, FewerThanFourLinesAreNeverNearTheBorder) {
    Page page(8);
    const DocLine lines[4] = {};
    EXPECT_FALSE(IsDocumentNearBorder(page.image, lines, 3));
}

}  // namespace
