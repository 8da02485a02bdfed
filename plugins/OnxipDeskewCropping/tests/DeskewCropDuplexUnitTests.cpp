// The unit "Deskew-Crop-Duplex" run by the real pipeline core on drawn
// sheets: the front and the back page are paired across the unit, cropped
// together by the GorbCrop engine and go on cropped; a front page without
// its back page is released to the single-page unit.
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/tests/PluginPipeline.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace deskew_crop_duplex_unit_tests {

namespace {

using namespace onxdc;
using namespace onxdc_test;

// At 254 dpi one pixel is 0.1 mm.
constexpr uint16_t kDpi = 254;

// A 120 x 90 mm document at (8 mm, 5 mm) of a 140 x 110 mm scan.
PageSpec FrontSpec(double angle) {
    PageSpec spec;
    spec.width = 1400;
    spec.height = 1100;
    spec.dpi = kDpi;
    spec.bits = 24;
    spec.docWidth = 1200;
    spec.docHeight = 900;
    spec.left = 80;
    spec.top = 50;
    spec.angleDegrees = angle;
    return spec;
}

// The back of the sheet: the front mirrored left to right and moved by the
// offset between the two sensors (pixels).
PageSpec BackSpec(const PageSpec& front, double shiftX, double shiftY) {
    PageSpec spec = front;
    spec.left = front.width - front.left - front.docWidth + shiftX;
    spec.top = front.top + shiftY;
    spec.angleDegrees = -front.angleDegrees;
    return spec;
}

PageIn Page(const PageSpec& spec, uint8_t side) {
    PageIn in;
    in.image = DrawPage(spec);
    in.side = side;
    in.background = kBackgroundBlack;
    return in;
}

class DeskewCropDuplexUnit : public PluginPipeline {
protected:
    void SetUp() override {
        PluginPipeline::SetUp();
        StartCore();
        SetParam(ONXIP_PARAM_CROP_MODE, 1);
        SetParam(ONXIP_PARAM_DUPLEX_CROP_SIDES, 3);
    }

    // The document cut out straight: its size and corner within a few
    // pixels, no skew left.
    static void ExpectCropped(const PageOut& out, const PageSpec& spec, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(out.cropState, kCropDone);
        EXPECT_NEAR(out.width, spec.docWidth, 6);
        EXPECT_NEAR(out.height, spec.docHeight, 6);
        const CropMeasure m = MeasureCrop(spec, out.pixels.data(), out.bytesPerLine, out.bits, out.width, out.height);
        EXPECT_NEAR(m.skewDegrees, 0, 0.2);
        EXPECT_NEAR(m.cornerX, 0, 4);
        EXPECT_NEAR(m.cornerY, 0, 4);
    }
};

// Two sheets, each back offset from its front by 1.5 mm and 1 mm: each pair
// is cropped on its back page's thread, both pages straight and cut to the
// document.
TEST_F(DeskewCropDuplexUnit, SheetsWithOffsetBacksAreCroppedInPairs) {
    const PageSpec front1 = FrontSpec(2), back1 = BackSpec(front1, 15, 10);
    const PageSpec front2 = FrontSpec(-3), back2 = BackSpec(front2, 15, 10);
    const auto out = Run({Page(front1, 0), Page(back1, 1), Page(front2, 0), Page(back2, 1)});
    ASSERT_EQ(out.size(), 4u);
    ExpectCropped(out[0], front1, "front 1");
    ExpectCropped(out[1], back1, "back 1");
    ExpectCropped(out[2], front2, "front 2");
    ExpectCropped(out[3], back2, "back 2");
    for (const PageOut& o : out) {
        EXPECT_EQ(o.resultCode, 0u);
        EXPECT_EQ(o.stateFlags & kStatePartnerMissing, 0u);
    }
}

// Front, front, back: the first front is released without its back and
// cropped alone by the single-page unit; the second pairs with the back. A
// front left parked when the run ends goes on alone too.
TEST_F(DeskewCropDuplexUnit, FrontsWithoutBackGoOnAlone) {
    const PageSpec front = FrontSpec(1.5), back = BackSpec(front, 10, 0);
    const auto out = Run({Page(front, 0), Page(front, 0), Page(back, 1), Page(front, 0)});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].stateFlags & kStatePartnerMissing, kStatePartnerMissing);
    EXPECT_EQ(out[1].stateFlags & kStatePartnerMissing, 0u);
    EXPECT_EQ(out[3].stateFlags & kStatePartnerMissing, kStatePartnerMissing);
    ExpectCropped(out[0], front, "lonely front, cropped alone");
    ExpectCropped(out[1], front, "paired front");
    ExpectCropped(out[2], back, "paired back");
    ExpectCropped(out[3], front, "last front, cropped alone");
}

// DuplexCropSides 1 crops the front only: the back page ends its pass
// uncropped, marked as the side not asked for.
TEST_F(DeskewCropDuplexUnit, FrontOnlyLeavesTheBackMarked) {
    SetParam(ONXIP_PARAM_DUPLEX_CROP_SIDES, 1);
    const PageSpec front = FrontSpec(2), back = BackSpec(front, 15, 10);
    const auto out = Run({Page(front, 0), Page(back, 1)});
    ASSERT_EQ(out.size(), 2u);
    ExpectCropped(out[0], front, "front");
    EXPECT_EQ(out[1].cropState, kCropFailed);
    EXPECT_EQ(out[1].resultCode, 0x23038u);
    EXPECT_EQ(out[1].width, back.width);
}

}  // namespace

}  // namespace deskew_crop_duplex_unit_tests
