// The page hand-off between the device-control source and the source's
// device read, through the whole stack: where the rows the read-ahead kept
// are the rows a memory transfer gives, the page's block changes owner
// instead of being copied strip by strip. The application must not see the
// difference: the same pages, byte for byte, the same counts and answers.
#include "source/tests/stack/EndToEndSession.h"

#include "source/engine/ScanEngine.h"

namespace {

using namespace e2e;

class PageHandOff : public EndToEnd {
protected:
    void TearDown() override {
        SetPageHandOff(true);
        EndToEnd::TearDown();
    }

    // The pages of a batch of `w` taken with the hand-off on or off, and
    // how many pages were handed over meanwhile.
    void Batch(const Window& w, bool handOff, std::vector<Page>& pages, uint64_t& handed) {
        SetPageHandOff(handOff);
        const uint64_t before = PagesHandedOver();
        ASSERT_EQ(SimScannerControl(0, "pages generated 10"), 0);
        ASSERT_TRUE(Start(w));
        const int images = w.sheets * (w.duplex ? 2 : 1);
        for (int i = 0; i < images; ++i) {
            SCOPED_TRACE(i);
            Page page;
            int pending = -1;
            ASSERT_TRUE(Next(w.mech, page, pending));
            EXPECT_EQ(pending == 0, i + 1 == images);
            ASSERT_TRUE(page.dark);
            const auto label = simscanner::ReadPageLabel(page.width, page.height, w.dpi, w.dpi, page.dark);
            ASSERT_TRUE(label.found);
            EXPECT_EQ(label.sheet, static_cast<uint32_t>(1 + (w.duplex ? i / 2 : i)));
            EXPECT_EQ(label.back, w.duplex && i % 2 == 1);
            pages.push_back(std::move(page));
        }
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
        enabled_ = false;
        handed = PagesHandedOver() - before;
    }
};

// Pages of the read-ahead are handed over, colour and grey rows padded to
// four bytes alike; without the read-ahead the device-control source reads
// each strip from the device and the strip copy stays. Either way the pages
// are those of the same sheets without the hand-off, by memory transfer and
// by native transfer to the application (the source reads the
// device-control source by memory either way).
TEST_F(PageHandOff, PagesAreTheSameWithAndWithoutIt) {
    ASSERT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    struct Case {
        Window w;
        bool readAhead;
        bool handedOver;
    };
    const Case cases[] = {
        {{TWPT_RGB, 200, TWSS_USLETTER, true, TWSX_MEMORY, 3}, true, true},
        {{TWPT_GRAY, 100, TWSS_USLETTER, false, TWSX_MEMORY, 3}, true, true},
        {{TWPT_RGB, 200, TWSS_USLETTER, false, TWSX_NATIVE, 2}, true, true},
        {{TWPT_GRAY, 100, TWSS_USLETTER, true, TWSX_MEMORY, 2}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel type " << c.w.pixelType << ", mechanism " << c.w.mech
                                        << (c.readAhead ? "" : ", no read-ahead"));
        ASSERT_EQ(SetOne(CAP_AUTOSCAN, TWTY_BOOL, c.readAhead ? 1 : 0), TWRC_SUCCESS) << Status();
        std::vector<Page> with, without;
        uint64_t handedWith = 0, handedWithout = 0;
        Batch(c.w, true, with, handedWith);
        if (HasFatalFailure()) return;
        Batch(c.w, false, without, handedWithout);
        if (HasFatalFailure()) return;
        const size_t images = static_cast<size_t>(c.w.sheets * (c.w.duplex ? 2 : 1));
        EXPECT_EQ(handedWith, c.handedOver ? images : 0u);
        EXPECT_EQ(handedWithout, 0u);
        ASSERT_EQ(with.size(), without.size());
        for (size_t i = 0; i < with.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(with[i].width, without[i].width);
            EXPECT_EQ(with[i].height, without[i].height);
            EXPECT_TRUE(with[i].bytes == without[i].bytes) << "the page's bytes differ";
        }
    }
}

}  // namespace
