// The "Split-Page" unit in the real pipeline core: the core queues an empty
// page behind every page while splitting is on, the unit cuts the page's
// images in two and hands one half to that page, and both reach the host.
#include "plugins/OnxipRotation/tests/GeometryTestImages.h"

#include "pipeline/include/OnxipCommon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using geometry_test::Draw;
using geometry_test::ShowsDrawing;
using plugin_test::PluginPipeline;

class SplitTest : public PluginPipeline {
protected:
    void Open() {
        PluginPipeline::Open({ROTATION_PLUGIN}, {0x1C, 0, 0});
        SetNum(0x1A001, 1);
        SetNum(0x17001, 0);  // no turning after the split
    }
    void SetRecordBytes(uint32_t page, uint8_t side, uint8_t code) {
        OnxipPageInfo record = Record(page);
        record.side = side;
        record.bytes64[3] = code;  // byte 67, the rotation code
        StoreRecord(page, record);
    }
};

// Pages of odd sizes cut across and lengthwise, on both sides, with the
// cut following a zone-cropped page's rotation: each page keeps its half
// (marked by its split count 1), the page behind it gets the other, with
// the page's facts and a copy of its attached block.
TEST_F(SplitTest, CutsEachPageInTwo) {
    Open();
    SetNum(0x1A002, 2);  // back side: the halves change places
    SetNum(0x1A003, 1);  // follow the rotation of zone-cropped pages
    struct Case {
        const char* name;
        uint8_t side;
        bool zoneCropped;  // page integer 0x0F83 bits 0 and 1
        uint8_t code;
        std::vector<uint8_t> depths;
        uint32_t width, height;
        bool across, keepFirst;
    };
    const Case cases[] = {
        {"front, grey only, 1001 lines", 0, false, 3, {8}, 31, 1001, true, true},
        {"code 3 keeps the lower half", 0, true, 3, {24, 1}, 21, 11, true, false},
        {"back side changes places", 1, false, 1, {24, 1}, 21, 11, true, false},
        {"code 2 cuts lengthwise", 0, true, 2, {24, 8, 1}, 21, 11, false, true},
        {"back side lengthwise", 1, true, 4, {8, 1}, 37, 9, false, false},
        {"code 3 on the back side", 1, true, 3, {8}, 21, 11, true, true},
    };
    const int count = static_cast<int>(std::size(cases));
    int kept = 0, given = 0;
    void* blocks[2][std::size(cases)] = {};  // the attached blocks of both halves
    Run(
        count,
        [&](uint32_t page, int i) {
            const Case& c = cases[i];
            for (uint8_t bits : c.depths) Attach(page, 0, Draw(c.width, c.height, bits, 200));
            SetRecordBytes(page, c.side, c.code);
            if (c.zoneCropped) api.SetPageParamInt32(page, 0x0F83, 3);
            api.SetPageParamInt32(page, 0x0783, 2);
            api.SetPageParamInt32Ex(page, 0, 0x40083, 3);
            // An attached block, which each half must hold a copy of.
            void* block = nullptr;
            ASSERT_EQ(OnxipCommonAllocMem(&block, 16), ONXIP_OK);
            *static_cast<uint32_t*>(block) = 16;
            OnxipPageInfo record = Record(page);
            record.attachedData = block;
            StoreRecord(page, record);
        },
        [&](uint32_t page, int i) {
            const Case& c = cases[i];
            const OnxipPageInfo record = Record(page);
            const bool splitPage = record.morePagesFollow == 1;
            SCOPED_TRACE(testing::Message() << c.name << (splitPage ? ", the page" : ", the page behind"));
            EXPECT_EQ(record.resultCode, 0u);
            const bool first = splitPage == c.keepFirst;
            const uint32_t w = c.width, h = c.height;
            const uint32_t dx = c.across || first ? 0 : w / 2, dy = !c.across || first ? 0 : h / 2;
            const uint32_t hw = c.across ? w : first ? w / 2 : w - w / 2;
            const uint32_t hh = !c.across ? h : first ? h / 2 : h - h / 2;
            for (int32_t kind : {ONXIP_KIND_COLOR, ONXIP_KIND_GRAY, ONXIP_KIND_MONO}) {
                const uint8_t bits = kind == ONXIP_KIND_COLOR ? 24 : kind == ONXIP_KIND_GRAY ? 8 : 1;
                const bool held = std::find(c.depths.begin(), c.depths.end(), bits) != c.depths.end();
                if (!held) continue;
                OnxipImageInfo image;
                ASSERT_TRUE(Image(page, 0, kind, &image)) << "kind " << kind;
                EXPECT_EQ(image.width, hw);
                EXPECT_EQ(image.height, hh);
                EXPECT_TRUE(ShowsDrawing(image, dx, dy, w, h)) << "kind " << kind;
            }
            OnxipImageInfo none;
            if (c.depths == std::vector<uint8_t>{8}) {
                EXPECT_FALSE(Image(page, 0, ONXIP_KIND_COLOR, &none));
            }
            int32_t value = 0;
            api.GetPageParamInt32(page, 0x0783, &value);
            EXPECT_EQ(value, 2);
            api.GetPageParamInt32Ex(page, 0, 0x40083, &value);
            EXPECT_EQ(value, 3);
            EXPECT_NE(record.attachedData, nullptr);
            EXPECT_NE(record.attachedData, blocks[splitPage ? 1 : 0][i]);
            blocks[splitPage ? 0 : 1][i] = record.attachedData;
            if (splitPage) {
                ++kept;
                // The page behind is filled: the unit does not cut again.
                if (i == 0) {
                    EXPECT_EQ(CallUnit("OnxipRotation", "Split-Page", page, 0, 0x1C), 1);
                }
            } else {
                ++given;
            }
        },
        2 * count);
    EXPECT_EQ(kept, count);
    EXPECT_EQ(given, count);
}

// A page whose split count is not 1 is not cut, and the count is reset; a
// page marked without a page behind it is not cut either.
TEST_F(SplitTest, OnlyAMarkedPageWithAPageBehindIsCut) {
    Open();
    for (uint8_t splitCount : {2, 1}) {
        SCOPED_TRACE(int(splitCount));
        uint32_t page = 0;
        ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
        Attach(page, 0, Draw(20, 10, 8, 200));
        OnxipPageInfo record = Record(page);
        record.morePagesFollow = splitCount;
        StoreRecord(page, record);
        EXPECT_EQ(CallUnit("OnxipRotation", "Split-Page", page, 0, 0x1C), 1);
        EXPECT_EQ(Record(page).morePagesFollow, splitCount == 1 ? 1 : 0);
        OnxipImageInfo image;
        ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &image));
        EXPECT_EQ(image.height, 10u);
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
}

}  // namespace
