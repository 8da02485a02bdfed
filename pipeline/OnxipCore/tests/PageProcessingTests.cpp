// Page processing: the kinds each stream asks for decide the images a
// finished page keeps; the preview size limit; the scan-kind decision.
#include "pipeline/OnxipCore/tests/PipelineHost.h"

namespace onxip::test {
namespace {

using PageProcessingTest = PipelineFixture;

TEST_F(PageProcessingTest, FinishedPagesKeepTheKindsTheirStreamAsksFor) {
    struct Case {
        const char* name;
        uint32_t kinds;
        bool colour, gray;
        uint32_t code;
    };
    const Case cases[] = {
        {"colour", ONXIP_KIND_MASK_COLOR, true, false, 0},
        // Grey from the 24-bit source by the plain conversion; the colour
        // image is released.
        {"grey", ONXIP_KIND_MASK_GRAY, false, true, 0},
        {"colour and grey", ONXIP_KIND_MASK_COLOR | ONXIP_KIND_MASK_GRAY, true, true, 0},
        // Nothing makes a binary image: no colour or grey is kept and the
        // page ends without an image.
        {"binary only", ONXIP_KIND_MASK_MONO, false, false, ONXIP_ERR_NO_IMAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t pl = MakePipeline(2, c.kinds);
        TestHost host(api, pl, 1);
        uint32_t page = 0, code = 0;
        bool colour = false, gray = false;
        host.take = [&](uint32_t id) {
            page = id;
            OnxipPageInfo info{};
            info.size = kOnxipPageInfoSize;
            api.GetPageData(id, &info, 0, nullptr);
            code = info.resultCode;
            OnxipImageInfo image{};
            image.size = kOnxipImageInfoSize;
            colour = api.GetPageDataEx(id, nullptr, 0, ONXIP_KIND_COLOR, &image) == ONXIP_OK;
            // Without its colour image a page cannot make a grey one: what
            // is read now is the grey image it kept.
            api.SetPageDataEx(id, nullptr, 0, ONXIP_KIND_COLOR, ONXIP_IMAGE_FREE);
            gray = api.GetPageDataEx(id, nullptr, 0, ONXIP_KIND_GRAY, &image) == ONXIP_OK;
        };
        EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
        ASSERT_NE(page, 0u);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(gray, c.gray);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
}

TEST_F(PageProcessingTest, PreviewSizeCutsImagesOnlyWithPreviewFlags) {
    WriteModuleFile("RunPreview.onxs", "IPU|TestPipeline\nPREVIEW-MAX-SIZE|10\n");
    for (uint16_t flags : {uint16_t{0x10}, uint16_t{0x20}, uint16_t{0}}) {
        SCOPED_TRACE(flags);
        const uint32_t pl = MakePipeline(1, ONXIP_KIND_MASK_COLOR, flags, "RunPreview");
        TestHost host(api, pl, 1);
        host.width = 20;
        host.height = 30;
        EXPECT_EQ(host.Run(), static_cast<int32_t>(0x1011));
        ASSERT_EQ(host.got.size(), 1u);
        EXPECT_EQ(host.got[0].width, flags ? 10u : 20u);
        EXPECT_EQ(host.got[0].height, flags ? 10u : 30u);
        EXPECT_EQ(api.DeletePipeline(pl), ONXIP_OK);
    }
}

TEST_F(PageProcessingTest, ScanKindIsGreyOnlyForListedDevicesThatNeedNoColour) {
    uint32_t mask = 0;
    // No grey-device list: colour.
    const uint32_t plain = MakePipeline(1, ONXIP_KIND_MASK_GRAY);
    EXPECT_EQ(api.AcceptableImageKind(plain, &mask), ONXIP_OK);
    EXPECT_EQ(mask, ONXIP_KIND_MASK_COLOR);

    WriteModuleFile("RunGray.onxs", "IPU|TestPipeline\nSCAN-GRAY-DEVICE|ALL\n");
    const uint32_t gray = MakePipeline(1, ONXIP_KIND_MASK_GRAY, 0, "RunGray");
    EXPECT_EQ(api.AcceptableImageKind(gray, &mask), ONXIP_OK);
    EXPECT_EQ(mask, ONXIP_KIND_MASK_GRAY);
    const uint32_t colour = MakePipeline(1, ONXIP_KIND_MASK_COLOR | ONXIP_KIND_MASK_GRAY, 0, "RunGray");
    EXPECT_EQ(api.AcceptableImageKind(colour, &mask), ONXIP_OK);
    EXPECT_EQ(mask, ONXIP_KIND_MASK_COLOR);
}

}  // namespace
}  // namespace onxip::test
