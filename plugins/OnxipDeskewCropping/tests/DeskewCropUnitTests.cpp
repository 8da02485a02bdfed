// The unit "Deskew-Crop" run by the real pipeline core on drawn pages: the
// engine it chooses, the fixed-window cut, the crop state and over/under
// length it writes back, the size limits of a page that could not be
// cropped and the mapping of engine results to the page's result.
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/tests/PageExtras.h"
#include "plugins/OnxipDeskewCropping/tests/PluginPipeline.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <iterator>
#include <numbers>
#include <vector>

namespace {

using namespace onxdc;
using namespace onxdc_test;

// At 254 dpi one pixel is 0.1 mm, ten hundredths of a millimetre.
constexpr uint16_t kDpi = 254;
// The sensor offset of the default device row (15 mm) in pixels.
constexpr uint32_t kSensorOffsetPixels = 150;
// The page status of a unit error of ip code 0x002.
constexpr uint32_t PageError(uint32_t unitResult, uint32_t ipCode = 0x002) {
    return 0x3000 | ipCode << 16 | (unitResult & 0xFFF);
}
// The stream's output kind for a page of the depth.
uint32_t KindsFor(uint8_t bits) { return bits == 8 ? ONXIP_KIND_MASK_GRAY : ONXIP_KIND_MASK_COLOR; }

// A 100 x 60 mm document with its top-left corner at (8 mm, 5 mm) of a
// 120 x 80 mm scan.
PageSpec SmallPage(uint8_t bits, bool whiteBacking) {
    PageSpec spec;
    spec.width = 1200;
    spec.height = 800;
    spec.dpi = kDpi;
    spec.bits = bits;
    spec.whiteBacking = whiteBacking;
    spec.docWidth = 1000;
    spec.docHeight = 600;
    spec.left = 80;
    spec.top = 50;
    return spec;
}

PageIn MakePage(const PageSpec& spec) {
    PageIn in;
    in.image = DrawPage(spec);
    in.background = spec.whiteBacking ? kBackgroundWhite : kBackgroundBlack;
    return in;
}

class DeskewCropUnit : public PluginPipeline {
protected:
    void SetUp() override {
        PluginPipeline::SetUp();
        StartCore();
        SetParam(ONXIP_PARAM_CROP_MODE, 1);
    }
};

// With CropMode 0 the unit does nothing: the page keeps its image and state.
TEST_F(DeskewCropUnit, OffLeavesThePageAsItIs) {
    SetParam(ONXIP_PARAM_CROP_MODE, 0);
    const auto out = Run({MakePage(SmallPage(24, false))});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].resultCode, 0u);
    EXPECT_EQ(out[0].cropState, kCropToDo);
    EXPECT_EQ(out[0].width, 1200u);
    EXPECT_EQ(out[0].height, 800u);
}

// A fixed window (crop kind 1) is the page size at the area origin, on every
// path: the advanced engine for a feeder page, the GorbCrop engine for a
// flatbed page that it cannot crop (here forced by CropErrorMode) and the
// cropping-library path for a white backing (both fall back to the whole
// page before the cut). A colour result drops the grey image made from the
// uncut page.
TEST_F(DeskewCropUnit, FixedWindowIsThePageSizeAtTheAreaOrigin) {
    struct Case {
        const char* name;
        uint8_t source, cropState, bits;
        bool whiteBacking, grayToo;
        const char* gorbIni;
    };
    const Case cases[] = {
        {"feeder page, advanced engine", 1, 0, 24, false, true, ""},
        {"flatbed page, GorbCrop", 2, 1, 8, false, false, "[GorbCrop]\nCropErrorMode=1\n"},
        {"white backing, cropping library", 1, 1, 24, true, false, ""},
    };
    SetParam(ONXIP_PARAM_CROP_FLAGS, 1);
    SetParam(ONXIP_PARAM_OVER_UNDER_CROP_LENGTH, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::test::WriteFile(moduleFolder + "/Gorb.ini", c.gorbIni));
        const PageSpec spec = SmallPage(c.bits, c.whiteBacking);
        PageIn in = MakePage(spec);
        in.source = c.source;
        in.cropState = c.cropState;
        in.pageWidth = 10000;  // the document: 100 x 60 mm at (8 mm, 5 mm)
        in.pageLength = 6000;
        in.areaLeft = 800;
        in.areaTop = 500;
        if (c.grayToo) {
            PageSpec gray = spec;
            gray.bits = 8;
            in.grayImage = DrawPage(gray);
        }
        const auto out = Run({in}, KindsFor(c.bits));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].resultCode, 0u);
        EXPECT_EQ(out[0].cropState, kCropDone);
        EXPECT_EQ(out[0].cropOverUnder, 120);
        ASSERT_EQ(out[0].width, 1000u);
        ASSERT_EQ(out[0].height, 600u);
        EXPECT_EQ(out[0].bits, c.bits);
        // Every 37th pixel of the window is the document's own.
        int wrong = 0;
        for (uint32_t y = 0; y < 600; y += 37)
            for (uint32_t x = 0; x < 1000; x += 37)
                wrong += *out[0].Pixel(x, y) != DocumentColour(spec, x + 0.5, y + 0.5)[0];
        EXPECT_EQ(wrong, 0);
        if (c.bits == 24) {
            EXPECT_EQ(out[0].grayWidth, 1000u);
            EXPECT_EQ(out[0].grayHeight, 600u);
        }
    }
}

// A page the engine cannot crop (no document on it) goes on with crop state
// "failed", cut to the selected page size plus twice the sensor offset (or
// left at its own size with contents deskew on); CropErrorReport 2 turns
// the engine's error into the page's error. (With contents deskew on, the
// blank page's text lines have no direction, so it is not turned.)
TEST_F(DeskewCropUnit, UncroppedPageIsKeptWithinItsSizeLimits) {
    constexpr uint32_t kNotFound = 54;
    struct Case {
        const char* name;
        int32_t contentsDeskew, errorReport;
        uint32_t resultCode, width, height;
    };
    const Case cases[] = {
        {"clamped, error not reported", 0, 0, 0, 800 + 2 * kSensorOffsetPixels, 800},
        {"clamped, error reported", 0, 2, PageError(kNotFound), 800 + 2 * kSensorOffsetPixels, 800},
        // The page's result is the contents-deskew unit's, which runs after
        // and cuts the window of the paper size.
        {"contents deskew: the paper size", 1, 0, 0, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(ONXIP_PARAM_CONTENTS_DESKEW, c.contentsDeskew);
        SetParam(ONXIP_PARAM_CROP_ERROR_REPORT, c.errorReport);
        PageSpec blank = SmallPage(24, false);
        blank.left = 5000;
        PageIn in = MakePage(blank);
        // Marks at the scan's top-left and at its right end.
        static_cast<uint8_t*>(in.image.data)[0] = 99;
        static_cast<uint8_t*>(in.image.data)[3 * 1199] = 98;
        in.pageWidth = 8000;
        in.pageLength = 6000;
        const auto out = Run({in});
        ASSERT_EQ(out.size(), 1u);
        if (c.contentsDeskew == 0) {
            EXPECT_EQ(out[0].resultCode, c.resultCode);
        }
        EXPECT_EQ(out[0].cropState, kCropFailed);
        ASSERT_EQ(out[0].width, c.width);
        EXPECT_EQ(out[0].height, c.height);
        // The kept part is the scan's own top-left.
        EXPECT_EQ(*out[0].Pixel(0, 0), 99);
        if (c.width == 1200) {
            EXPECT_EQ(*out[0].Pixel(1199, 0), 98);
        }
    }
}

// With contents deskew on (and cropping off), the skew of a page's text
// lines is measured and the page comes out in the window of its paper size
// with its lines level.
TEST_F(DeskewCropUnit, ContentsDeskewLevelsTheTextLines) {
    SetParam(ONXIP_PARAM_CROP_MODE, 0);
    SetParam(ONXIP_PARAM_CONTENTS_DESKEW, 1);
    for (const double angle : {2.0, -1.4}) {
        SCOPED_TRACE(angle);
        PageSpec spec = SmallPage(24, false);
        spec.height = 1000;
        spec.docWidth = 1200;
        spec.docHeight = 1000;
        spec.left = 0;
        spec.top = 0;
        spec.angleDegrees = angle;
        PageIn in = MakePage(spec);
        in.pageWidth = 12000;  // 254 dpi: a pixel is 0.1 mm
        in.pageLength = 10000;
        const auto out = Run({in});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].resultCode, 0u);
        ASSERT_EQ(out[0].width, 1200u);
        // The top edge of the first text line lies on one row across the page.
        const auto lineTop = [&](uint32_t x) {
            for (uint32_t y = 200; y < 700; ++y)
                if (out[0].Pixel(x, y)[0] < 100) return static_cast<int>(y);
            return -1;
        };
        const int left = lineTop(220), right = lineTop(900);
        ASSERT_GT(left, 0);
        ASSERT_GT(right, 0);
        // 0.1 degree over the 680 columns between them is 1.2 rows.
        EXPECT_LE(std::abs(left - right), 2);
    }
}

// The engine follows the page: pages on a white backing, flatbed pages and
// CropEngine 1 go to GorbCrop, whose failures map to code + 2058; the others
// to the advanced engine, which crops the document. GorbCrop's -5 (here
// forced by CropErrorMode) and a margin beyond 10 mm (-2, a settings check)
// show the mapping; the pages GorbCrop crops are in
// GorbCropStraightensAndCropsThePage.
TEST_F(DeskewCropUnit, EngineChoiceAndResultMapping) {
    struct Case {
        const char* name;
        uint8_t source;
        int32_t cropEngine, overUnder, errorReport;
        const char* gorbIni;
        uint32_t resultCode;
        uint8_t cropState = kCropFailed;
        uint32_t width = 1200;
    };
    const Case cases[] = {
        {"feeder page, advanced engine", 1, 0, 0, 2, "", 0, kCropDone, 1000},
        {"GorbCrop -5 is never reported", 2, 0, 0, 2, "[GorbCrop]\nCropErrorMode=1\n", 0},
        {"margin beyond 10 mm, reported", 1, 1, 1010, 2, "", PageError(-2 + 2058)},
        {"margin beyond -10 mm, reported", 1, 1, -1010, 2, "", PageError(-2 + 2058)},
        {"margin beyond 10 mm, not reported", 1, 1, 1010, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::test::WriteFile(moduleFolder + "/Gorb.ini", c.gorbIni));
        SetParam(ONXIP_PARAM_CROP_ENGINE, c.cropEngine);
        SetParam(ONXIP_PARAM_OVER_UNDER_CROP_LENGTH, c.overUnder);
        SetParam(ONXIP_PARAM_CROP_ERROR_REPORT, c.errorReport);
        PageIn in = MakePage(SmallPage(8, false));
        in.source = c.source;
        const auto out = Run({in}, ONXIP_KIND_MASK_GRAY);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].resultCode, c.resultCode);
        EXPECT_EQ(out[0].cropState, c.cropState);
        EXPECT_NEAR(out[0].width, c.width, 2);
    }
}

// Flatbed pages and, with CropEngine 1, feeder pages on the black backing
// are straightened and cropped by GorbCrop: the result is the document's
// size (within 2 pixels) grown by the over/under length on every side, with
// crop state "done"; with CropMode 2 a tab is taken in; a fixed window then
// cuts the page size at the area origin out of the cropped page.
TEST_F(DeskewCropUnit, GorbCropStraightensAndCropsThePage) {
    struct Case {
        const char* name;
        uint8_t source, bits;
        int32_t cropEngine, cropMode, cropFlags, overUnder;
        double angle, tabMm;
        uint32_t width, height;  // 0: the document grown by the over/under length
        double u0, v0;           // where the output starts in the document (mm)
    };
    const Case cases[] = {
        {"flatbed page, grey", 2, 8, 0, 1, 0, 0, 3.2, 0, 0, 0, 0, 0},
        {"feeder page with CropEngine 1, colour, 3 mm over", 1, 24, 1, 1, 0, 300, -2.1, 0, 0, 0, -3, -3},
        {"flatbed page, a tab of 6 mm on the right", 2, 8, 0, 2, 0, 0, 1.0, 6, 0, 0, 0, 0},
        {"flatbed page, then a fixed window", 2, 24, 0, 1, 1, 0, -1.7, 0, 400, 300, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(ONXIP_PARAM_CROP_ENGINE, c.cropEngine);
        SetParam(ONXIP_PARAM_CROP_MODE, c.cropMode);
        SetParam(ONXIP_PARAM_CROP_FLAGS, c.cropFlags);
        SetParam(ONXIP_PARAM_OVER_UNDER_CROP_LENGTH, c.overUnder);
        PageSpec spec = SmallPage(c.bits, false);
        spec.angleDegrees = c.angle;
        Extras extras;
        if (c.tabMm > 0) extras.tabs.push_back({spec.docWidth - 5, Mm(spec, 20), spec.docWidth + Mm(spec, c.tabMm), Mm(spec, 40)});
        PageIn in;
        in.image = DrawExtrasPage(spec, extras);
        in.source = c.source;
        if (c.cropFlags == 1) {
            in.pageWidth = static_cast<int32_t>(c.width * 10);  // 254 dpi: a pixel is 0.1 mm
            in.pageLength = static_cast<int32_t>(c.height * 10);
            in.areaLeft = static_cast<int32_t>(c.u0 * 100);
            in.areaTop = static_cast<int32_t>(c.v0 * 100);
        }
        const auto out = Run({in}, KindsFor(c.bits));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].resultCode, 0u);
        EXPECT_EQ(out[0].cropState, kCropDone);
        EXPECT_EQ(out[0].cropOverUnder, c.overUnder);
        const double grow = 2 * c.overUnder / 10.0;
        if (c.width != 0) {
            EXPECT_EQ(out[0].width, c.width);
            EXPECT_EQ(out[0].height, c.height);
        } else {
            EXPECT_NEAR(out[0].width, spec.docWidth + grow + Mm(spec, c.tabMm), c.tabMm > 0 ? 3 : 2);
            EXPECT_NEAR(out[0].height, spec.docHeight + grow, 2);
        }
        // The colour patch (10-25 mm from the document's corner) and the
        // paper beside it where they belong in the output.
        const auto at = [&](double uMm, double vMm) {
            return out[0].Pixel(static_cast<uint32_t>(Mm(spec, uMm - c.u0)), static_cast<uint32_t>(Mm(spec, vMm - c.v0)));
        };
        EXPECT_EQ(at(17.5, 17.5)[0], kPatch[0]);
        EXPECT_EQ(at(30, 17.5)[0], kPaper[0]);
        EXPECT_EQ(at(17.5, 30)[0], kPaper[0]);
    }
}

// A page cropped before (by the duplex unit) is not cropped again; torn-edge
// filling still runs once, when the page's edges are not filled yet.
TEST_F(DeskewCropUnit, CroppedPageIsNotCroppedAgain) {
    struct Case {
        const char* name;
        int32_t tornEdgeFill;
        uint32_t stateFlagsIn, stateFlagsOut;
    };
    const Case cases[] = {
        {"no filling", 0, 0, 0},
        {"filling asked", 1, 0, kStateTornEdgesFilled},
        {"edges filled already", 1, kStateTornEdgesFilled | kStatePartnerMissing,
         kStateTornEdgesFilled | kStatePartnerMissing},
    };
    SetParam(ONXIP_PARAM_CROP_ENGINE, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(ONXIP_PARAM_TORN_EDGE_FILL, c.tornEdgeFill);
        PageIn in = MakePage(SmallPage(24, false));
        in.cropState = kCropDone;
        in.stateFlags = c.stateFlagsIn;
        const auto out = Run({in});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].resultCode, 0u);
        EXPECT_EQ(out[0].cropState, kCropDone);
        EXPECT_EQ(out[0].stateFlags, c.stateFlagsOut);
        EXPECT_EQ(out[0].width, 1200u);
        EXPECT_EQ(out[0].height, 800u);
    }
}

// Pages made or marked by the carrier-sheet unit are left to it.
TEST_F(DeskewCropUnit, CarrierSheetPagesAreLeftAlone) {
    SetParam(ONXIP_PARAM_CROP_ERROR_REPORT, 2);
    PageIn in = MakePage(SmallPage(24, false));
    in.carrierState = 2;
    in.pageWidth = 8000;
    const auto out = Run({in});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].resultCode, 0u);
    EXPECT_EQ(out[0].cropState, kCropToDo);
    EXPECT_EQ(out[0].width, 1200u);
}

// A 100 x 140 mm document at 300 dpi with 20 mm of black backing all round
// (before the skew), as a scanner feeds it.
PageSpec Card(uint8_t bits, double degrees) {
    PageSpec spec;
    spec.dpi = 300;
    spec.bits = bits;
    spec.docWidth = 1181;
    spec.docHeight = 1654;
    spec.left = 236;
    spec.top = 236;
    spec.width = 1181 + 472;
    spec.height = 1654 + 472;
    spec.angleDegrees = degrees;
    return spec;
}

// With the source's defaults (crop mode 1, document crop) every page comes
// out deskewed and cut to the document, from -10 to 10 degrees, grey and
// colour. Tolerances, at 300 dpi: the skew left at most 0.1 degree on every
// page (and on average); the document's top-left and bottom-right corners
// within 2 pixels of the output's; its size within 3 pixels (the engine
// analyses the page at 150 dpi and cuts between the found edge lines).
TEST_F(DeskewCropUnit, DefaultsDeskewAndCropEveryPage) {
    struct Case {
        uint8_t bits;
        double degrees;
    };
    const Case cases[] = {{8, -10}, {8, -7.3}, {8, -4.6}, {8, -1.9}, {8, -0.3}, {8, 0},
                          {8, 0.8}, {8, 2.5}, {8, 5.2}, {8, 8.1}, {8, 10}, {24, -3.4}, {24, 6.7}};
    std::vector<PageIn> pages;
    for (const Case& c : cases) pages.push_back(MakePage(Card(c.bits, c.degrees)));
    const auto grey = Run(std::vector<PageIn>(pages.begin(), pages.end() - 2), ONXIP_KIND_MASK_GRAY);
    const auto colour = Run(std::vector<PageIn>(pages.end() - 2, pages.end()), ONXIP_KIND_MASK_COLOR);
    ASSERT_EQ(grey.size() + colour.size(), std::size(cases));
    double skewSum = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const PageOut& out = i < grey.size() ? grey[i] : colour[i - grey.size()];
        SCOPED_TRACE(testing::Message() << int(c.bits) << " bits, " << c.degrees << " degrees");
        EXPECT_EQ(out.resultCode, 0u);
        EXPECT_EQ(out.cropState, kCropDone);
        EXPECT_EQ(out.bits, c.bits);
        EXPECT_NEAR(out.width, 1181, 3);
        EXPECT_NEAR(out.height, 1654, 3);
        const PageSpec spec = Card(c.bits, c.degrees);
        const CropMeasure m = MeasureCrop(spec, out.pixels.data(), out.bytesPerLine, out.bits, out.width, out.height);
        EXPECT_LE(std::fabs(m.skewDegrees), 0.1);
        EXPECT_LE(std::fabs(m.cornerX), 2);
        EXPECT_LE(std::fabs(m.cornerY), 2);
        // The bottom-right corner: where the document ends in the output.
        EXPECT_LE(std::fabs(1181 + m.cornerX - out.width), 2);
        EXPECT_LE(std::fabs(1654 + m.cornerY - out.height), 2);
        skewSum += std::fabs(m.skewDegrees);
    }
    EXPECT_LE(skewSum / std::size(cases), 0.1);
}

// Documents with fewer than four visible sides (longer or wider than the
// scan) and a document with a tab: the missing sides come from the scan's
// edge, the tab (with tab detection, crop mode 2) stays inside the crop.
TEST_F(DeskewCropUnit, MissingSidesAndTabs) {
    struct Case {
        const char* name;
        int32_t cropMode;
        double degrees;
        uint32_t scanWidth, scanHeight;  // 0: the card's own
        double tabDepth;
        uint32_t width, height;          // of the visible document
    };
    const Case cases[] = {
        {"three sides: past the bottom", 1, 2.2, 0, 1500, 0, 1181, 1500 - 236},
        {"two sides: past the bottom and the right", 1, -3.1, 1300, 1600, 0, 1300 - 236, 1600 - 236},
        {"tab on the right side", 2, 1.7, 0, 0, 118, 1181 + 118, 1654},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(ONXIP_PARAM_CROP_MODE, c.cropMode);
        PageSpec spec = Card(8, c.degrees);
        if (c.scanWidth) spec.width = c.scanWidth;
        if (c.scanHeight) spec.height = c.scanHeight;
        spec.tabDepth = c.tabDepth;
        spec.tabTop = 600;
        spec.tabLength = 300;
        const auto out = Run({MakePage(spec)}, ONXIP_KIND_MASK_GRAY);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].resultCode, 0u);
        EXPECT_EQ(out[0].cropState, kCropDone);
        // The cut side runs along the rotated scan edge: within the skew's
        // reach of the visible length.
        const double reach = 1654 * std::sin(std::fabs(c.degrees) * std::numbers::pi / 180) + 3;
        EXPECT_NEAR(out[0].width, c.width, c.scanWidth ? reach : 3);
        EXPECT_NEAR(out[0].height, c.height, c.scanHeight ? reach : 3);
        const CropMeasure m =
            MeasureCrop(spec, out[0].pixels.data(), out[0].bytesPerLine, out[0].bits, out[0].width, out[0].height);
        EXPECT_LE(std::fabs(m.skewDegrees), 0.1);
        EXPECT_LE(std::fabs(m.cornerX), 2);
        EXPECT_LE(std::fabs(m.cornerY), 2);
    }
}

}  // namespace

namespace {

// A page on a white backing, the sheet casting a thin shadow, is cropped by
// the cropping library beside the plug-in: straightened and cut to the
// document, whose top edge the library looks for at the sensor offset
// (15 mm). Without the library the page goes on uncropped.
TEST_F(DeskewCropUnit, WhiteBackingIsCroppedByTheCroppingLibrary) {
    PageSpec spec = SmallPage(24, true);
    spec.width = 1400;
    spec.height = 1200;
    spec.top = kSensorOffsetPixels;
    spec.docWidth = 1200;
    spec.docHeight = 900;
    spec.angleDegrees = 2;
    Extras shadow;
    shadow.shadowWidth = 5;
    shadow.shadowLevel = 150;
    const auto page = [&] {
        PageIn in = MakePage(spec);
        OnxipCommonFreeMem(in.image.data);
        in.image = DrawExtrasPage(spec, shadow);
        return in;
    };
    const auto before = Run({page()});
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].cropState, kCropFailed);
    EXPECT_EQ(before[0].width, spec.width);

    const std::string library = ONXDC_TEST_TZ4CRPPR_PATH;
    const std::string folder = library.substr(0, library.rfind('/'));
    const auto over = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(library, moduleFolder + "/Tz4Crppr.so", over);
    std::filesystem::copy_file(folder + "/SinCos.bin", moduleFolder + "/SinCos.bin", over);
    const auto out = Run({page()});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].resultCode, 0u);
    EXPECT_EQ(out[0].cropState, kCropDone);
    // The library's corners lie within about a millimetre, the shadow band
    // (0.5 mm) at most inside the crop.
    EXPECT_NEAR(out[0].width, spec.docWidth, 12);
    EXPECT_NEAR(out[0].height, spec.docHeight, 12);
    const CropMeasure m = MeasureCrop(spec, out[0].pixels.data(), out[0].bytesPerLine, out[0].bits, out[0].width,
                                      out[0].height);
    EXPECT_NEAR(m.skewDegrees, 0, 0.3);
}

}  // namespace
