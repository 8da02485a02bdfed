// The unit "Remove-Streak-Noise" run by the real pipeline core: a colour
// page with a streak down the backing band and across the document comes
// back with the streak filled in from its neighbours and the document's own
// vertical line kept, the count stored in the page and the page marked.
#include "plugins/OnxipDeskewCropping/PageFields.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "plugins/OnxipDeskewCropping/tests/PluginPipeline.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace onxdc;
using namespace onxdc_test;

constexpr uint32_t kStreakColumn = 300;
constexpr uint32_t kOwnLineColumn = 420;

PageSpec Spec(uint8_t bits) {
    PageSpec spec;
    spec.width = 600;
    spec.height = 400;
    spec.dpi = 200;
    spec.bits = bits;
    spec.docWidth = 500;
    spec.docHeight = 300;
    spec.left = 50;
    spec.top = 60;
    return spec;
}

uint8_t* Row(const OnxipImageInfo& image, uint32_t y) {
    return static_cast<uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine;
}

// The drawn page with a vertical line of its own on the document (rows 80
// to 340) and, unless clean, a bright streak from the top to the bottom.
PageIn StreakedPage(uint8_t bits, bool clean = false) {
    PageIn in;
    in.image = DrawPage(Spec(bits));
    in.background = kBackgroundBlack;
    const uint32_t bpp = bits / 8;
    for (uint32_t y = 80; y < 340; ++y) std::memset(Row(in.image, y) + kOwnLineColumn * bpp, kInk[0], bpp);
    if (!clean)
        for (uint32_t y = 0; y < in.image.height; ++y)
            for (uint32_t k = 0; k < bpp; ++k) {
                uint8_t& v = Row(in.image, y)[kStreakColumn * bpp + k];
                v = static_cast<uint8_t>(std::min(v + 50, 255));
            }
    return in;
}

class StreakNoiseUnit : public PluginPipeline {
protected:
    void SetUp() override {
        PluginPipeline::SetUp();
        StartCore();
        SetParam(ONXIP_PARAM_RMVSTK_IP_ENABLE, 1);
    }
};

TEST_F(StreakNoiseUnit, RemovesTheStreakAndKeepsThePagesOwnLines) {
    PageIn clean = StreakedPage(24, true);
    const std::vector<uint8_t> want(Row(clean.image, 0), Row(clean.image, clean.image.height));
    const auto out = Run({StreakedPage(24), clean});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].resultCode, 0u);
    EXPECT_EQ(out[0].stateFlags & kStateStreakNoiseDone, kStateStreakNoiseDone);
    EXPECT_EQ(out[0].streakNoiseCount, 3);  // one run in each channel
    ASSERT_EQ(out[0].pixels.size(), want.size());
    // The streak is filled in from its neighbours in every row: on the
    // backing, the paper and the text, it is the clean drawing's again
    // wherever the two neighbours agree, and nothing else changed.
    int wrong = 0;
    for (uint32_t y = 0; y < 400; ++y)
        for (uint32_t x = 0; x < 600; ++x)
            for (uint32_t c = 0; c < 3; ++c) {
                const size_t at = static_cast<size_t>(y) * out[0].bytesPerLine + 3 * x + c;
                if (x == kStreakColumn) {
                    const int mean = (out[0].pixels[at - 3] + out[0].pixels[at + 3]) / 2;
                    wrong += out[0].pixels[at] != mean;
                } else {
                    wrong += out[0].pixels[at] != want[at];
                }
            }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(*out[0].Pixel(kOwnLineColumn, 200), kInk[0]);
    // A page without streaks is examined and left as it was.
    EXPECT_EQ(out[1].streakNoiseCount, 0);
    EXPECT_TRUE(out[1].pixels == want);
}

// The unit leaves a page alone when switched off, when the page was cleaned
// before or is not to be cropped; a grey page fails with 51, unmarked.
TEST_F(StreakNoiseUnit, PagesItLeavesAlone) {
    struct Case {
        const char* name;
        int32_t on;
        uint8_t bits, cropState;
        uint32_t stateFlags, result;
    };
    const Case cases[] = {
        {"off", 0, 24, kCropToDo, 0, 0},
        {"cleaned before", 1, 24, kCropToDo, kStateStreakNoiseDone, 0},
        {"cropped before", 1, 24, kCropDone, 0, 0},
        {"grey page", 1, 8, kCropToDo, 0, 0x3000u | 0x21u << 16 | 51u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParam(ONXIP_PARAM_RMVSTK_IP_ENABLE, c.on);
        PageIn in = StreakedPage(c.bits);
        in.cropState = c.cropState;
        in.stateFlags = c.stateFlags;
        const std::vector<uint8_t> before(Row(in.image, 0), Row(in.image, in.image.height));
        const auto out = Run({in}, c.bits == 8 ? ONXIP_KIND_MASK_GRAY : ONXIP_KIND_MASK_COLOR);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].resultCode, c.result);
        EXPECT_EQ(out[0].stateFlags, c.stateFlags);
        EXPECT_EQ(out[0].streakNoiseCount, 0);  // never written
        EXPECT_TRUE(out[0].pixels == before);
    }
}

}  // namespace
