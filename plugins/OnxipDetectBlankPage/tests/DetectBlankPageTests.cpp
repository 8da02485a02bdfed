// The blank-page plug-in in the real pipeline core: drawn grey pages run
// through a pipeline of OnxipDetectBlankPage (with the model parameter of
// OnxipOutsideUnits) and come back with their blank-page answer.
#include "plugins/OnxipDetectBlankPage/judge/tests/GreyPage.h"
#include "plugins/tests/support/PluginPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

using blank_test::GreyPage;
using plugin_test::NewImage;
using plugin_test::PluginPipeline;

constexpr uint32_t kGrey = 0x08;
constexpr int32_t kNotBlank = 1, kBlank = 2;

class DetectBlankPageTest : public PluginPipeline {
protected:
    void Open(bool withHelper = true, uint32_t stream1 = 0) {
        PluginPipeline::Open({BLANK_PAGE_PLUGIN, OUTSIDE_UNITS_PLUGIN}, {kGrey, stream1, 0});
        if (withHelper)
            std::filesystem::copy_file(ONXHELPER_LIBRARY, folder + "/OnxHelper.so",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    void AttachGrey(uint32_t page, const GreyPage& p, uint8_t side = 0, uint32_t stream = 0) {
        OnxipImageInfo image = NewImage(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), 8,
                                        static_cast<uint16_t>(p.dpi));
        for (int32_t y = 0; y < p.height; ++y)
            std::memcpy(static_cast<uint8_t*>(image.data) + y * image.bytesPerLine,
                        p.pixels.data() + static_cast<size_t>(y) * p.width, static_cast<size_t>(p.width));
        Attach(page, stream, image);
        OnxipPageInfo r = Record(page);
        r.side = side;
        StoreRecord(page, r);
    }
    int32_t Result(uint32_t page, uint32_t stream = 0) {
        int32_t v = -1;
        api.GetPageParamInt32Ex(page, stream, 0x20083, &v);
        return v;
    }
};

GreyPage Page(uint32_t seed) { return GreyPage(1654, 2339, 200, 235, 6, seed); }

// Blank and written pages of a simplex run: the answer stands in every
// stream's page integer and in byte 66; marks inside the edge band left out
// by edgeW do not count.
TEST_F(DetectBlankPageTest, SimplexPagesAreJudged) {
    Open();
    SetNum(0x5003, 15);  // a 15 mm edge band, then the judges' 16 mm margin
    std::vector<GreyPage> pages = {Page(1), Page(2), Page(3), Page(4)};
    pages[1].TextLine(300, 1100, 900, 24);
    for (int32_t y = 300; y < 2000; y += 60) pages[2].TextLine(135, y, 95, 24);  // 17-29 mm from the left
    pages[3].DotCluster(800, 1100, 64);
    const int32_t expected[] = {kBlank, kNotBlank, kBlank, kNotBlank};
    for (int32_t method = 0; method < 3; ++method) {
        SetNum(0x5005, method);
        const int32_t rc = Run(
            4, [&](uint32_t page, int i) { AttachGrey(page, pages[static_cast<size_t>(i)]); },
            [&](uint32_t page, int i) {
                SCOPED_TRACE(testing::Message() << "method " << method << " page " << i);
                const OnxipPageInfo r = Record(page);
                EXPECT_EQ(r.resultCode, 0u);
                EXPECT_EQ(r.bytes64[2], expected[i]);  // byte 66
                for (uint32_t s = 0; s < 3; ++s) EXPECT_EQ(Result(page, s), expected[i]);
            });
        EXPECT_EQ(rc, 0x1011);
    }
}

// PrcStp 1 ends a blank page's units, 2 fails it with status 113; both
// leave the page status of a blank page in its record.
TEST_F(DetectBlankPageTest, ActionOnBlankPages) {
    Open();
    for (int32_t prcStp : {1, 2}) {
        SetNum(0x5002, prcStp);
        uint32_t page = 0;
        ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
        AttachGrey(page, Page(5));
        EXPECT_EQ(CallUnit("OnxipDetectBlankPage", "Detect-Blank-Page-1", page, 0, kGrey), prcStp == 2 ? 113 : 2);
        EXPECT_EQ(Record(page).resultCode, 0x00053071u);
        EXPECT_EQ(Result(page), kBlank);
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
    // Switched off: nothing done, nothing written.
    SetNum(0x5001, 0);
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    AttachGrey(page, Page(6));
    EXPECT_EQ(CallUnit("OnxipDetectBlankPage", "Detect-Blank-Page-1", page, 0, kGrey), 1);
    EXPECT_EQ(Result(page), 0);
    // The second unit works only on zone-cropped pages.
    SetNum(0x5001, 1);
    EXPECT_EQ(CallUnit("OnxipDetectBlankPage", "Detect-Blank-Page-2", page, 0, kGrey), 1);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// A sheet whose back carries only its front's text shining through: with
// the show-through check the back is blank, without it it is not. The
// front, parked until its back came, is judged in the same call.
TEST_F(DetectBlankPageTest, ShowThroughBackIsBlankWithTheCheck) {
    Open();
    GreyPage front = Page(7);
    for (int32_t line = 0; line < 12; ++line) front.TextLine(250, 300 + line * 120, 1100, 40);
    GreyPage back = Page(8);
    back.ShowThroughOf(front, 235, 0.45);
    for (int32_t bleed : {0, 1}) {
        SetNum(0x5006, bleed);
        std::vector<int32_t> results;
        const int32_t rc = Run(
            2, [&](uint32_t page, int i) { AttachGrey(page, i == 0 ? front : back, static_cast<uint8_t>(i)); },
            [&](uint32_t page, int) { results.push_back(Result(page)); });
        EXPECT_EQ(rc, 0x1011);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0], kNotBlank) << "bleed " << bleed;
        EXPECT_EQ(results[1], bleed ? kBlank : kNotBlank) << "bleed " << bleed;
    }
    // A back 100 rows longer than its front (more than the 60-row slice at
    // 200 dpi) is judged without the correction.
    GreyPage longer(1654, 2439, 200, 235, 6, 8);
    longer.ShowThroughOf(front, 235, 0.45);
    std::vector<int32_t> results;
    Run(
        2, [&](uint32_t page, int i) { AttachGrey(page, i == 0 ? front : longer, static_cast<uint8_t>(i)); },
        [&](uint32_t page, int) { results.push_back(Result(page)); });
    EXPECT_EQ(results, (std::vector<int32_t>{kNotBlank, kNotBlank}));
}

// 300 dpi sheets are checked on their reductions to 150 dpi, which the
// check paints in place: a back showing its front's text mirrored is
// blank; marks of the back that do not lie over the mirrored front, or a
// front whose content covers the page like a texture, are left alone.
TEST_F(DetectBlankPageTest, ShowThroughOnReducedSheets) {
    Open();
    SetNum(0x5006, 1);
    GreyPage front(1240, 1754, 300, 235, 6, 21);  // A5
    // Text on the left half only: unmirrored, its copy on the back lies
    // away from the mirrored front.
    for (int32_t line = 0; line < 10; ++line) front.TextLine(100, 350 + line * 110, 420, 48);
    GreyPage textured = front;
    for (int32_t y = 0; y < textured.height; y += 12) textured.Box(0, y, textured.width, 3, 60);
    struct Case {
        const char* name;
        const GreyPage* front;
        bool mirrored;
        int32_t backResult;
    };
    const Case cases[] = {
        {"mirrored text", &front, true, kBlank},
        {"text not mirrored", &front, false, kNotBlank},
        {"textured front", &textured, true, kNotBlank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GreyPage source = *c.front;
        if (!c.mirrored)  // swapped here, the marks reach the back unmirrored
            for (int32_t y = 0; y < source.height; ++y) std::reverse(source.pixels.begin() + y * source.width,
                                                                       source.pixels.begin() + (y + 1) * source.width);
        GreyPage back(1240, 1754, 300, 235, 6, 22);
        back.ShowThroughOf(source, 235, 0.45);
        std::vector<int32_t> results;
        const int32_t rc = Run(
            2, [&](uint32_t page, int i) { AttachGrey(page, i == 0 ? *c.front : back, static_cast<uint8_t>(i)); },
            [&](uint32_t page, int) { results.push_back(Result(page)); });
        EXPECT_EQ(rc, 0x1011);
        EXPECT_EQ(results, (std::vector<int32_t>{kNotBlank, c.backResult}));
    }
}

// With the check on, front pages without backs wait only until the next
// front page comes, or until the host ends the pages, and are then judged
// alone.
TEST_F(DetectBlankPageTest, FrontsWithoutBacksAreJudgedAlone) {
    Open();
    SetNum(0x5006, 1);
    std::vector<GreyPage> pages = {Page(9), Page(10), Page(11)};
    pages[1].TextLine(300, 1100, 900, 24);
    std::vector<int32_t> results(3, -1);
    const int32_t rc = Run(
        3, [&](uint32_t page, int i) { AttachGrey(page, pages[static_cast<size_t>(i)], 0); },
        [&](uint32_t page, int i) { results[static_cast<size_t>(i)] = Result(page); });
    EXPECT_EQ(rc, 0x1011);
    EXPECT_EQ(results, (std::vector<int32_t>{kBlank, kNotBlank, kBlank}));
}

// A sheet of a zone-cropped run judged on stream 1 alone: its front,
// parked by the stream-1 call, is let go by its back's stream-1 call;
// releasing it only from a stream-0 call would leave it parked for good.
TEST_F(DetectBlankPageTest, FrontsAreLetGoFromTheirOwnStream) {
    PluginPipeline::Open({BLANK_PAGE_PLUGIN, OUTSIDE_UNITS_PLUGIN}, {0, kGrey, 0});
    std::filesystem::copy_file(ONXHELPER_LIBRARY, folder + "/OnxHelper.so",
                               std::filesystem::copy_options::overwrite_existing);
    SetNum(0x5006, 1);
    GreyPage written = Page(12);
    written.TextLine(300, 1100, 900, 24);
    std::vector<int32_t> results;
    const int32_t rc = Run(
        2,
        [&](uint32_t page, int i) {
            for (uint32_t stream : {0u, 1u})
                AttachGrey(page, i == 0 ? written : Page(13), static_cast<uint8_t>(i), stream);
            api.SetPageParamInt32(page, 0x0F83, 1);         // zone-cropped
            api.SetPageParamInt32Ex(page, 1, 0x10083, 1);  // stream 1 shares no other stream's answer
        },
        [&](uint32_t page, int) { results.push_back(Result(page, 1)); });
    EXPECT_EQ(rc, 0x1011);
    EXPECT_EQ(results, (std::vector<int32_t>{kNotBlank, kBlank}));
}

// Without OnxHelper beside the plug-in a page's call ends with the load's
// code and leaves it no answer; a front parked for its back is let go with
// a failed answer rather than left waiting.
TEST_F(DetectBlankPageTest, MissingHelperEndsTheCall) {
    Open(false);
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    AttachGrey(page, Page(14));
    const int32_t rc = CallUnit("OnxipDetectBlankPage", "Detect-Blank-Page-1", page, 0, kGrey);
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, 1);
    EXPECT_EQ(Result(page), 0);
    EXPECT_EQ(Record(page).bytes64[2], 0);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);

    SetNum(0x5006, 1);
    std::vector<int32_t> results;
    Run(
        2, [&](uint32_t p, int i) { AttachGrey(p, Page(15), static_cast<uint8_t>(i)); },
        [&](uint32_t p, int) { results.push_back(Result(p)); });
    EXPECT_EQ(results, (std::vector<int32_t>{3, 0}));
}

// A back whose front goes away ends with 1 and no answer of its own instead
// of being judged alone, whichever of its reads of the front (the first one
// or one while it waits for the front to park) finds the front gone.
TEST_F(DetectBlankPageTest, BackWhoseFrontGoesAwayDoesNothing) {
    Open();
    SetNum(0x5006, 1);
    uint32_t front = 0, back = 0;
    ASSERT_EQ(api.CreatePage(&front), ONXIP_OK);
    ASSERT_EQ(api.CreatePage(&back), ONXIP_OK);
    AttachGrey(front, Page(16), 0);
    AttachGrey(back, Page(17), 1);
    // Queued but not run: the back names the front as the page before it,
    // and the front never parks.
    ASSERT_EQ(api.AddPageToPipeline(pl, front), ONXIP_OK);
    ASSERT_EQ(api.AddPageToPipeline(pl, back), ONXIP_OK);
    ASSERT_EQ(Record(back).pipelineWord96, front);
    int32_t rc = -1;
    std::thread waiting([&] { rc = CallUnit("OnxipDetectBlankPage", "Detect-Blank-Page-1", back, 0, kGrey); });
    EXPECT_EQ(api.DeletePage(front), ONXIP_OK);
    waiting.join();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(Result(back), 0);
    EXPECT_EQ(Record(back).bytes64[2], 0);
    EXPECT_EQ(api.DeletePage(back), ONXIP_OK);
}

}  // namespace
