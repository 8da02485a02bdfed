// The colour-detection plug-in in the real pipeline core: drawn pages run
// through a pipeline of OnxipDetectColor and come back narrowed to the kind
// their content needs; the stream switch sends pages by their length.
#include "plugins/OnxipDetectColor/judge/tests/DrawnPage.h"
#include "plugins/tests/support/PluginPipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using plugin_test::NewImage;
using plugin_test::PluginPipeline;

constexpr uint32_t kAll = 0x1C;

class DetectColorTest : public PluginPipeline {
protected:
    void Open(std::array<uint32_t, 3> streams = {kAll, kAll, kAll}) {
        PluginPipeline::Open({DETECT_COLOR_PLUGIN, ROTATION_PLUGIN}, streams);
    }
    // Gives stream 0 of the page the drawn page as its colour image.
    void AttachDrawn(uint32_t page, const std::function<void(drawn::Page&)>& draw, uint32_t stream = 0) {
        drawn::Page p(100, 100, 200);
        draw(p);
        OnxipImageInfo image = NewImage(static_cast<uint32_t>(p.width()), static_cast<uint32_t>(p.height()), 24, 200);
        for (int32_t y = 0; y < p.height(); ++y)
            std::memcpy(static_cast<uint8_t*>(image.data) + y * image.bytesPerLine,
                        p.pixels().data() + static_cast<size_t>(y) * p.width() * 3, static_cast<size_t>(p.width()) * 3);
        Attach(page, stream, image);
    }
    int32_t KindFound(uint32_t page, uint32_t stream) {
        int32_t v = -1;
        api.GetPageParamInt32Ex(page, stream, 0x40083, &v);
        return v;
    }
    int32_t PageInt(uint32_t page, uint32_t id) {
        int32_t v = -1;
        api.GetPageParamInt32(page, id, &v);
        return v;
    }
};

// Colour, grey and black-and-white content: the stream is narrowed to the
// kind found, which also stands in the page record and in every stream's
// page integer (stream 0 decides for the others; until the core makes the
// streams' own copies of the images, it runs the unit for stream 0 only).
TEST_F(DetectColorTest, StreamsAreNarrowedToTheContent) {
    Open();
    SetNum(0x7001, 1);
    const struct {
        const char* name;
        std::function<void(drawn::Page&)> draw;
        int32_t kind;
        uint32_t mask;
    } pages[] = {
        {"colour patch", [](drawn::Page& p) { p.Text(10, 10, 80, 3); p.Box(40, 60, 5, 5, 30, 60, 200); }, 2, 0x04},
        {"grey gradient", [](drawn::Page& p) { p.Gradient(20, 20, 40, 60, 60, 200); }, 3, 0x08},
        {"black text", [](drawn::Page& p) { p.Text(10, 10, 80, 12); }, 4, 0x10},
    };
    const int32_t rc = Run(
        3, [&](uint32_t page, int i) { AttachDrawn(page, pages[i].draw); },
        [&](uint32_t page, int i) {
            SCOPED_TRACE(pages[i].name);
            const OnxipPageInfo record = Record(page);
            EXPECT_EQ(record.resultCode, 0u);
            EXPECT_EQ(record.bytes64[4], pages[i].kind);  // byte 68
            EXPECT_EQ(record.streams[0].outputKindMask, pages[i].mask);
            for (uint32_t s = 0; s < 3; ++s) EXPECT_EQ(KindFound(page, s), pages[i].kind);
        });
    EXPECT_EQ(rc, 0x1011);
}

// The allowed kinds bound the result: only grey allowed turns a colour page
// grey; with colour and black-and-white allowed a stream that takes over a
// grey judgement is delivered in colour.
TEST_F(DetectColorTest, AllowedKindsBoundTheResult) {
    Open({kAll, 0, 0});
    SetNum(0x7001, 1);
    SetNum(0x7002, 8);
    Run(
        1, [&](uint32_t page, int) { AttachDrawn(page, [](drawn::Page& p) { p.Box(40, 40, 10, 10, 250, 0, 0); }); },
        [&](uint32_t page, int) {
            EXPECT_EQ(KindFound(page, 0), 2);
            EXPECT_EQ(Record(page).streams[0].outputKindMask, 0x08u);
        });

    SetNum(0x7002, 20);
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    api.SetPageParamInt32(page, 0x0F83, 1);       // the streams may differ
    api.SetPageParamInt32Ex(page, 1, 0x10083, 0);  // stream 1 shares stream 0's judgement
    api.SetPageParamInt32Ex(page, 0, 0x40083, 3);  // which found grey
    EXPECT_EQ(CallUnit("OnxipDetectColor", "Detect-Color-1", page, 1, kAll), ONXIP_OK);
    EXPECT_EQ(Record(page).streams[1].outputKindMask, 0x04u);
    EXPECT_EQ(KindFound(page, 1), 3);
    // The source stream itself has nothing left to do.
    EXPECT_EQ(CallUnit("OnxipDetectColor", "Detect-Color-1", page, 0, kAll), 1);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// "Detect-Color-2" works only on pages whose streams may differ; detection
// off does nothing.
TEST_F(DetectColorTest, SecondUnitOnlyOnPagesWhoseStreamsDiffer) {
    Open();
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    AttachDrawn(page, [](drawn::Page& p) { p.Text(10, 10, 80, 2); });
    EXPECT_EQ(CallUnit("OnxipDetectColor", "Detect-Color-1", page, 0, kAll), 1);  // off
    SetNum(0x7001, 1);
    EXPECT_EQ(CallUnit("OnxipDetectColor", "Detect-Color-2", page, 0, kAll), 1);
    EXPECT_EQ(KindFound(page, 0), 0);
    api.SetPageParamInt32(page, 0x0F83, 1);
    EXPECT_EQ(CallUnit("OnxipDetectColor", "Detect-Color-2", page, 0, kAll), ONXIP_OK);
    EXPECT_EQ(KindFound(page, 0), 4);
    EXPECT_EQ(KindFound(page, 1), 0);  // separate streams judge for themselves
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// Pages on either side of the length limit go to the first and the second
// stream; the page's length comes from its image when nothing earlier gave
// it, and is kept for the pages split from it.
TEST_F(DetectColorTest, SwitchByPageLengthThroughThePipeline) {
    Open({kAll, kAll, 0});
    SetNum(0x24001, 1);
    SetNum(0x24002, 1000);  // 10 mm
    // 254 dpi: one row is a tenth of a millimetre, ten hundredths.
    const uint32_t rows[] = {99, 100, 101};
    const int32_t choice[] = {1, 2, 2};
    Run(
        3,
        [&](uint32_t page, int i) {
            OnxipImageInfo image = NewImage(40, rows[i], 24, 254);
            std::memset(image.data, 255, image.dataSize);
            Attach(page, 0, image);
        },
        [&](uint32_t page, int i) {
            EXPECT_EQ(PageInt(page, 0x0883), static_cast<int32_t>(rows[i]) * 10);
            EXPECT_EQ(PageInt(page, 0x0783), choice[i]);
            int32_t source = -1;
            api.GetPageParamInt32Ex(page, static_cast<uint32_t>(choice[i] - 1), 0x10083, &source);
            EXPECT_EQ(source, choice[i] - 1);
        });
}

// Where the length comes from: a decided length, an earlier stage's length
// (unless the page says to ignore it), the cropped length, or the image,
// doubled for split pages; a page already switched is left alone.
TEST_F(DetectColorTest, SwitchLengthSources) {
    Open({kAll, kAll, 0});
    SetNum(0x24001, 1);
    SetNum(0x24002, 1000);
    struct Case {
        const char* name;
        int32_t decided, known, cropped;
        uint8_t byte64;
        bool split;
        int32_t length, choice;
    };
    const Case cases[] = {
        {"from the image", 0, 0, 0, 0, false, 500, 1},
        {"image doubled when split", 0, 0, 0, 0, true, 1000, 2},
        {"decided before", 1500, 0, 0, 0, true, 1500, 2},
        {"earlier stage, not doubled", 0, 900, 0, 0, true, 900, 1},
        {"earlier stage ignored", 0, 1200, 0, 2, false, 500, 1},
        {"cropped length", 0, 0, 1100, 0, true, 1100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetNum(0x1A001, c.split ? 1 : 0);
        uint32_t page = 0;
        ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
        OnxipImageInfo image = NewImage(40, 50, 8, 254);  // 5 mm
        Attach(page, 0, image);
        OnxipPageInfo record = Record(page);
        record.bytes64[0] = c.byte64;
        StoreRecord(page, record);
        if (c.decided) api.SetPageParamInt32(page, 0x0883, c.decided);
        if (c.known) api.SetPageParamInt32(page, 0x0583, c.known);
        if (c.cropped) api.SetPageParamInt32(page, 0x1183, c.cropped);
        EXPECT_EQ(CallUnit("OnxipDetectColor", "Switch-Stream", page, 0, kAll), ONXIP_OK);
        EXPECT_EQ(PageInt(page, 0x0883), c.length);
        EXPECT_EQ(PageInt(page, 0x0783), c.choice);
        // Switched once: a second call leaves the page.
        EXPECT_EQ(CallUnit("OnxipDetectColor", "Switch-Stream", page, 0, kAll), 1);
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
    SetNum(0x24001, 0);
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    EXPECT_EQ(CallUnit("OnxipDetectColor", "Switch-Stream", page, 0, kAll), 1);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

}  // namespace
