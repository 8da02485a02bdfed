// The unit "Deskew-Crop" run by the real pipeline core on drawn pages: the
// engine it chooses, the fixed-window cut, the crop state and over/under
// length it writes back, the size limits of a page that could not be
// cropped and the mapping of engine results to the page's result.
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/tests/PluginPipeline.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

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
        SetParam(kParamCropMode, 1);
    }
};

// With CropMode 0 the unit does nothing: the page keeps its image and state.
TEST_F(DeskewCropUnit, OffLeavesThePageAsItIs) {
    SetParam(kParamCropMode, 0);
    const auto out = Run({MakePage(SmallPage(24, false))});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].resultCode, 0u);
    EXPECT_EQ(out[0].cropState, kCropToDo);
    EXPECT_EQ(out[0].width, 1200u);
    EXPECT_EQ(out[0].height, 800u);
}

// A fixed window (crop kind 1) is the page size at the area origin, on every
// path: the advanced engine for a feeder page, the GorbCrop engine for a
// flatbed page and the cropping-library path for a white backing (whose
// engine result falls back to the whole page before the cut). A colour
// result drops the grey image made from the uncut page.
TEST_F(DeskewCropUnit, FixedWindowIsThePageSizeAtTheAreaOrigin) {
    struct Case {
        const char* name;
        uint8_t source, cropState, bits;
        bool whiteBacking, grayToo;
    };
    const Case cases[] = {
        {"feeder page, advanced engine", 1, 0, 24, false, true},
        {"flatbed page, GorbCrop", 2, 1, 8, false, false},
        {"white backing, cropping library", 1, 1, 24, true, false},
    };
    SetParam(kParamCropFlags, 1);
    SetParam(kParamOverUnderCropLength, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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

// A page the engine cannot crop goes on with crop state "failed", cut to
// the selected page size plus twice the sensor offset (or left at its own
// size with contents deskew on); CropErrorReport 2 turns the engine's error
// into the page's error. (With contents deskew on, the page then fails at
// the contents-deskew unit, which this build cannot run.)
TEST_F(DeskewCropUnit, UncroppedPageIsKeptWithinItsSizeLimits) {
    struct Case {
        const char* name;
        int32_t contentsDeskew, errorReport;
        uint32_t resultCode, width, height;
    };
    const Case cases[] = {
        {"clamped, error not reported", 0, 0, 0, 800 + 2 * kSensorOffsetPixels, 800},
        {"clamped, error reported", 0, 2, PageError(ONXIP_ERR_NO_PARAM), 800 + 2 * kSensorOffsetPixels, 800},
        {"contents deskew: the image's own size", 1, 0, PageError(ONXIP_ERR_NO_PARAM, 0x023), 1200, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(kParamContentsDeskew, c.contentsDeskew);
        SetParam(kParamCropErrorReport, c.errorReport);
        PageIn in = MakePage(SmallPage(24, false));
        in.pageWidth = 8000;
        in.pageLength = 6000;
        const auto out = Run({in});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].resultCode, c.resultCode);
        EXPECT_EQ(out[0].cropState, kCropFailed);
        EXPECT_EQ(out[0].width, c.width);
        EXPECT_EQ(out[0].height, c.height);
        // The kept part is the scan's own top-left.
        const PageSpec spec = SmallPage(24, false);
        EXPECT_EQ(*out[0].Pixel(100, 100), DocumentColour(spec, 20.5, 50.5)[0]);
    }
}

// The engine follows the page: pages on a white backing, flatbed pages and
// CropEngine 1 go to GorbCrop, whose failures map to code + 2058; the others
// to the advanced engine. GorbCrop's -5 (here forced by CropErrorMode) and
// a margin beyond 10 mm (-2, a settings check) show the mapping.
TEST_F(DeskewCropUnit, EngineChoiceAndResultMapping) {
    struct Case {
        const char* name;
        uint8_t source;
        int32_t cropEngine, overUnder, errorReport;
        const char* gorbIni;
        uint32_t resultCode;
    };
    constexpr uint32_t kGorbStepMissing = -4 + 2058;
    const Case cases[] = {
        {"feeder page, advanced engine", 1, 0, 0, 2, "", PageError(ONXIP_ERR_NO_PARAM)},
        {"feeder page, CropEngine 1", 1, 1, 0, 2, "", PageError(kGorbStepMissing)},
        {"flatbed page whatever CropEngine says", 2, 0, 0, 2, "", PageError(kGorbStepMissing)},
        {"GorbCrop -5 is never reported", 2, 0, 0, 2, "[GorbCrop]\nCropErrorMode=1\n", 0},
        {"margin beyond 10 mm, reported", 1, 1, 1010, 2, "", PageError(-2 + 2058)},
        {"margin beyond -10 mm, reported", 1, 1, -1010, 2, "", PageError(-2 + 2058)},
        {"margin beyond 10 mm, not reported", 1, 1, 1010, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::test::WriteFile(moduleFolder + "/Gorb.ini", c.gorbIni));
        SetParam(kParamCropEngine, c.cropEngine);
        SetParam(kParamOverUnderCropLength, c.overUnder);
        SetParam(kParamCropErrorReport, c.errorReport);
        PageIn in = MakePage(SmallPage(8, false));
        in.source = c.source;
        const auto out = Run({in}, ONXIP_KIND_MASK_GRAY);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].resultCode, c.resultCode);
        EXPECT_EQ(out[0].cropState, kCropFailed);
        EXPECT_EQ(out[0].width, 1200u);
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
    SetParam(kParamCropEngine, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(kParamTornEdgeFill, c.tornEdgeFill);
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
    SetParam(kParamCropErrorReport, 2);
    PageIn in = MakePage(SmallPage(24, false));
    in.carrierState = 2;
    in.pageWidth = 8000;
    const auto out = Run({in});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].resultCode, 0u);
    EXPECT_EQ(out[0].cropState, kCropToDo);
    EXPECT_EQ(out[0].width, 1200u);
}

}  // namespace
