// The units "RQMX" and "Remove-Punch-Hole" run by the real pipeline core on
// drawn pages: a folded corner or a side outside the scan fails the check,
// punch holes on the document's edge are covered with paper.
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/tests/PageExtras.h"
#include "plugins/OnxipDeskewCropping/tests/PluginPipeline.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace onxdc;
using namespace onxdc_test;

// A 120 x 90 mm document at (8 mm, 5 mm) of a 140 x 110 mm scan at 254 dpi
// (0.1 mm a pixel).
PageSpec CheckSpec() {
    PageSpec spec;
    spec.width = 1400;
    spec.height = 1100;
    spec.dpi = 254;
    spec.bits = 24;
    spec.docWidth = 1200;
    spec.docHeight = 900;
    spec.left = 80;
    spec.top = 50;
    return spec;
}

// The page with its top-right corner folded back: a triangle with legs of
// fold pixels shows the backing.
PageIn CheckPage(const PageSpec& spec, int32_t fold) {
    PageIn in;
    in.image = DrawPage(spec);
    in.background = kBackgroundBlack;
    auto* p = static_cast<uint8_t*>(in.image.data);
    const int32_t right = static_cast<int32_t>(spec.left + spec.docWidth), top = static_cast<int32_t>(spec.top);
    for (int32_t y = top; y < top + fold; ++y)
        for (int32_t x = right - fold + (y - top); x < right; ++x)
            for (int k = 0; k < 3; ++k) p[static_cast<size_t>(y) * in.image.bytesPerLine + x * 3 + k] = kBlackBacking[k];
    return in;
}

// Whether the page came out with the pixels of the image it went in with.
bool SamePixels(const PageOut& out, const OnxipImageInfo& image, const std::vector<uint8_t>& before) {
    if (out.width != image.width || out.height != image.height) return false;
    const size_t row = static_cast<size_t>(image.width) * image.bitsPerPixel / 8;
    for (uint32_t y = 0; y < image.height; ++y)
        if (!std::equal(before.begin() + y * image.bytesPerLine, before.begin() + y * image.bytesPerLine + row,
                        out.pixels.begin() + y * out.bytesPerLine))
            return false;
    return true;
}

class PageCheckUnits : public PluginPipeline {
protected:
    void SetUp() override {
        PluginPipeline::SetUp();
        StartCore();
    }
};

// The check passes a clean page and fails a folded corner of 20 mm (about
// 200 mm^2 against the 80 of the default limit); RQMXAction 1 marks the page and lets it go on,
// 2 fails it. The image is never changed.
TEST_F(PageCheckUnits, RqmxFlagsFoldedCornersAndMissingSides) {
    SetParam(ONXIP_PARAM_RQMX_CHECK, 1);
    struct Case {
        const char* name;
        PageSpec spec;
        int32_t fold, action;
        uint8_t state;
        uint32_t resultCode;
    } cases[] = {
        {"clean page", CheckSpec(), 0, 1, 1, 0},
        {"folded corner, marked", CheckSpec(), 200, 1, 2, 0x33072},
        {"small fold passes", CheckSpec(), 60, 1, 1, 0},
        {"folded corner, not acted on", CheckSpec(), 200, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(ONXIP_PARAM_RQMX_ACTION, c.action);
        const PageIn in = CheckPage(c.spec, c.fold);
        const std::vector<uint8_t> before(static_cast<uint8_t*>(in.image.data),
                                          static_cast<uint8_t*>(in.image.data) + in.image.dataSize);
        const auto out = Run({in});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].rqmxState, c.state);
        EXPECT_EQ(out[0].resultCode, c.resultCode);
        EXPECT_TRUE(SamePixels(out[0], in.image, before));
    }
    SetParam(ONXIP_PARAM_RQMX_ACTION, 2);
    const auto failed = Run({CheckPage(CheckSpec(), 200)});
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rqmxState, 2);
    EXPECT_EQ(failed[0].resultCode & 0xFFF, 115u);
}

// Two punch holes 80 mm apart on the left edge of an A5 page are covered
// with paper (the ring of colour round them). A page without a document is
// left alone.
TEST_F(PageCheckUnits, PunchHolesAreCovered) {
    SetParam(ONXIP_PARAM_PUNCH_HOLE_REMOVE, 2);
    const PageSpec spec = A5At(200, 24, 0);
    Extras extras;
    extras.holes = EdgeDiscs(spec, Edge::Left, 6, 10, {-40, 40});
    PageIn in;
    in.image = DrawExtrasPage(spec, extras);
    in.background = kBackgroundBlack;
    PageSpec grey = spec;
    grey.bits = 8;
    in.grayImage = DrawExtrasPage(grey, extras);
    const auto out = Run({in});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].resultCode, 0u);
    for (const Disc& h : extras.holes) {
        double x, y;
        DocumentToPage(spec, h.u, h.v, &x, &y);
        const uint8_t* px = out[0].Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        EXPECT_GT(px[0], 150) << "hole at " << x << "," << y;
    }

    PageIn empty;
    empty.image = DrawPage(spec);
    empty.background = kBackgroundBlack;
    std::fill_n(static_cast<uint8_t*>(empty.image.data), empty.image.dataSize, kBlackBacking[0]);
    const std::vector<uint8_t> before(static_cast<uint8_t*>(empty.image.data),
                                      static_cast<uint8_t*>(empty.image.data) + empty.image.dataSize);
    const auto none = Run({empty});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].resultCode, 0u);
    EXPECT_TRUE(SamePixels(none[0], empty.image, before));
}

}  // namespace
