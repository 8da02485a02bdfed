// Carrier-sheet detection on pages drawn with the truth known: a carrier
// sheet's band of alternating rectangles at the top with a document below
// it, and pages that are not carrier sheets.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/carrierip/Detection.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/UniteImage.h"
#include "imaging/carrierip/tests/EngineFixture.h"

#include <gtest/gtest.h>

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A white page of the depth (8 or 24 bits) at 200 dpi.
struct Page {
    int32_t width, height, bpp, stride;
    std::vector<uint8_t> bits;
    Page(int32_t w, int32_t h, int32_t depth)
        : width(w), height(h), bpp(depth), stride((w * depth / 8 + 3) / 4 * 4), bits(static_cast<size_t>(stride) * h, 255) {}
    void Dark(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {  // inclusive, clipped
        for (int32_t y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
            for (int32_t x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x)
                for (int32_t k = 0; k < bpp / 8; ++k) bits[y * stride + x * (bpp / 8) + k] = 20;
    }
    // Alternating black and white rectangles of the width from x0 to x1 over
    // the rows, black first.
    void Band(int32_t x0, int32_t x1, int32_t rows, int32_t rect) {
        for (int32_t x = x0; x <= x1; x += 2 * rect) Dark(x, 0, std::min(x + rect - 1, x1), rows - 1);
    }
    // A document below the band: a few lines of blocks.
    void Document() {
        for (int32_t line = 0; line < 5; ++line)
            for (int32_t x = 300; x < width - 300; x += 40) Dark(x, 400 + line * 50, x + 25, 420 + line * 50);
    }
    UniteImage Record() {
        return UniteImage{bits.data(), bpp, 0, width, height, stride, stride * height, 200, 200, 0, 0, width - 1,
                          height - 1};
    }
};

class Detection : public EngineFixture {
protected:
    static std::string Log() { return plat::test::ReadFile(EngineFilePath("C:\\WINDOWS\\Temp\\tz4unite.log")); }
};

// 4 mm rectangles at 200 dpi are 31 pixels.
constexpr int32_t kRect = 31;

TEST_F(Detection, BandsAcrossTheWidthAreCarrierSheets) {
    struct Case {
        const char* name;
        int32_t bpp;
        int32_t bandRows;   // rows of the band from the top
        int32_t rect;       // rectangle width
        bool leftHalfOnly;  // the band only over the left half
        int32_t want;
    } cases[] = {
        {"grey sheet", 8, 120, kRect, false, 1},
        {"colour sheet", 24, 120, kRect, false, 1},
        {"nine sampled rows", 8, 17, kRect, false, 1},
        {"eight sampled rows", 8, 16, kRect, false, 0},
        {"left half only", 8, 120, kRect, true, 0},
        {"2 mm rectangles", 8, 120, 16, false, 0},
        {"no band", 8, 0, kRect, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(1700, 1000, c.bpp);
        if (c.bandRows > 0) page.Band(0, c.leftHalfOnly ? 849 : 1699, c.bandRows, c.rect);
        page.Document();
        UniteImage image = page.Record();
        int32_t proc = -5, size = -5;
        EXPECT_EQ(isCarrierSheetNew(&image, &proc, &size, nullptr), c.want);
        EXPECT_EQ(proc, c.want ? 0 : -5);  // PROC missing: 0
        EXPECT_EQ(size, c.want ? 99 : -5);  // SIZE missing: 99
        const SheetArea area{0, 0, 150, 2010};  // 15 mm to 201 mm
        proc = size = -5;
        EXPECT_EQ(isCarrierSheet2New(&image, &proc, &size, &area, 10, nullptr), c.want);
        EXPECT_EQ(proc, c.want ? 1 : -5);
        EXPECT_EQ(size, c.want ? 99 : -5);
    }
}

TEST_F(Detection, StripesBeforeTheRectanglesCountTooManyChanges) {
    Page page(1700, 1000, 8);
    page.Band(0, 1699, 120, kRect);
    Page striped(1700, 1000, 8);
    // 2-pixel stripes over the first 30 mm of the strip, then rectangles.
    const int32_t margin = 118;
    for (int32_t x = margin; x < margin + 240; x += 4) striped.Dark(x, 0, x + 1, 119);
    striped.Band(margin + 240, 1699, 120, kRect);
    UniteImage a = page.Record(), b = striped.Record();
    int32_t proc = 0, size = 0;
    EXPECT_EQ(isCarrierSheetNew(&a, &proc, &size, nullptr), 1);
    EXPECT_EQ(isCarrierSheetNew(&b, &proc, &size, nullptr), 0);
}

TEST_F(Detection, JobFileAndOverride) {
    Page page(1700, 1000, 8);
    page.Band(0, 1699, 120, kRect);
    UniteImage image = page.Record();
    const SheetArea area{0, 0, 150, 2010};
    struct Case {
        const char* job;
        int32_t want, proc, size;
    } cases[] = {{"[TZ4UNISET]\nPROC=1\nSIZE=5\n", 1, 1, 5},
                 {"[TZ4UNISET]\nPROC=0\nSIZE=32771\n", 1, 0, 100},
                 {"[TZ4UNISET]\nPROC=2\n", 1, 2, 99},
                 {"[TZ4UNISET]\nPROC=-1\nSIZE=5\n", 0, -5, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        Job(c.job);
        int32_t proc = -5, size = -5;
        EXPECT_EQ(isCarrierSheetNew(&image, &proc, &size, nullptr), c.want);
        EXPECT_EQ(proc, c.proc);
        EXPECT_EQ(size, c.size);
        proc = size = -5;
        EXPECT_EQ(isCarrierSheet2New(&image, &proc, &size, &area, 10, nullptr), c.want);
        EXPECT_EQ(proc, c.want ? 1 : -5);
        EXPECT_EQ(size, c.want ? 99 : -5);
    }
    // An override replaces the job file, also its PROC -1.
    const JobOverride job{1, 7};
    int32_t proc = 0, size = 0;
    EXPECT_EQ(isCarrierSheetNew(&image, &proc, &size, &job), 1);
    EXPECT_EQ(proc, 1);
    EXPECT_EQ(size, 7);
    const JobOverride off{-1, 7};
    Job("[TZ4UNISET]\nPROC=1\n");
    EXPECT_EQ(isCarrierSheetNew(&image, &proc, &size, &off), 0);
    EXPECT_EQ(isCarrierSheet2New(&image, &proc, &size, &area, 10, &off), 0);
}

TEST_F(Detection, GammaAndAreaOfTheSecondFamily) {
    // Mid-grey rectangles: dark under the plain threshold, light once the
    // gamma table lifts them.
    Page page(1700, 1000, 8);
    for (int32_t x = 0; x < 1700; x += 2 * kRect)
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t k = x; k < std::min(x + kRect, 1700); ++k) page.bits[y * page.stride + k] = 110;
    UniteImage image = page.Record();
    const SheetArea area{0, 0, 150, 2010};
    int32_t proc = 0, size = 0;
    EXPECT_EQ(isCarrierSheet2New(&image, &proc, &size, &area, 10, nullptr), 1);
    EXPECT_EQ(isCarrierSheet2New(&image, &proc, &size, &area, 30, nullptr), 0);
    // An area that leaves the image shows no sheet.
    const SheetArea wide{0, 0, 150, 3000};
    EXPECT_EQ(isCarrierSheet2New(&image, &proc, &size, &wide, 10, nullptr), 0);
    // Another depth never shows one.
    image.bitsPerPixel = 1;
    EXPECT_EQ(isCarrierSheetNew(&image, &proc, &size, nullptr), 0);
}

TEST_F(Detection, LogAtLevelOne) {
    Engine().logMode = 1;
    Page page(1700, 1000, 8);
    page.Band(0, 849, 120, kRect);
    UniteImage image = page.Record();
    int32_t proc = 0, size = 0;
    EXPECT_EQ(isCarrierSheetNew(&image, &proc, &size, nullptr), 0);
    const std::string log = Log();
    EXPECT_EQ(log.rfind("========== tz4unite_isCarrierSheetNew START  ==========\n", 0), 0u);
    EXPECT_NE(log.find("[TIME]isCarrierSheetFirstStep FINISH : "), std::string::npos);
    EXPECT_NE(log.find("[RESULT]Image Divide 0 : ( xs, xe, ys, ye ) = ( 731, 1097, 0, 275 )"), std::string::npos);
    EXPECT_NE(log.find("[checkBWRect] i=0 reverse="), std::string::npos);
    EXPECT_NE(log.find("[RESULT]isCarrierSheetSecondStep : NOT_CARRIER_SHEET"), std::string::npos);
    // The pieces are dumped already at level 1.
    EXPECT_TRUE(plat::FileExists(EngineFilePath("C:\\WINDOWS\\TEMP\\tz4unite_isCarrierSheetSecondStep_divideImage_0.bmp")));
    EXPECT_FALSE(plat::FileExists(EngineFilePath("C:\\WINDOWS\\TEMP\\tz4unite_isCarrierSheet_srcImage.bmp")));
}

}  // namespace
