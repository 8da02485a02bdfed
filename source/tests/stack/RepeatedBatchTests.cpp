// Many short batches in a row through the whole stack. The end of a batch is
// where the device-control source's two read-ahead threads hand the last
// ring entry over; every batch here ends there, simplex and duplex, by
// memory and by native transfer, so a race in that hand-off shows under the
// sanitizers as a crash or a lost page.
#include "source/tests/stack/EndToEndSession.h"

#include "platform/base/Time.h"

namespace repeated_batch_tests {

namespace {

using namespace e2e;

constexpr int kDpi = 100;

class RepeatedBatch : public EndToEnd {};

TEST_F(RepeatedBatch, TwentyOneShortBatchesDeliverEveryPage) {
    // Border detection and automatic brightness off: the pages go straight
    // through, so the read-ahead's two threads run at their closest.
    ASSERT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    // Two or three sheets: the reading thread waits for a freed entry
    // before it ends the ring (one sheet would end it on an unused entry).
    const Window kinds[] = {
        {TWPT_GRAY, kDpi, TWSS_A4, false, TWSX_MEMORY, 3},
        {TWPT_GRAY, kDpi, TWSS_A4, false, TWSX_NATIVE, 2},
        {TWPT_GRAY, kDpi, TWSS_A4, true, TWSX_MEMORY, 2},
    };
    constexpr int kBatches = 21;
    for (int batch = 0; batch < kBatches; ++batch) {
        const Window& w = kinds[batch % std::size(kinds)];
        SCOPED_TRACE(testing::Message() << "batch " << batch << (w.duplex ? ", duplex" : "") << ", mechanism "
                                        << w.mech);
        ASSERT_EQ(SimScannerControl(0, "pages generated 10"), 0);
        ASSERT_TRUE(Start(w));
        const int images = w.sheets * (w.duplex ? 2 : 1);
        uint32_t firstSheet = 0;
        for (int i = 0; i < images; ++i) {
            SCOPED_TRACE(i);
            Page page;
            int pending = -1;
            ASSERT_TRUE(Next(w.mech, page, pending));
            // Pages still to come are pending (a count or -1, not known), the last none.
            if (i + 1 < images) {
                EXPECT_NE(pending, 0);
            } else {
                EXPECT_EQ(pending, 0);
            }
            ASSERT_TRUE(page.dark);
            const auto label = simscanner::ReadPageLabel(page.width, page.height, kDpi, kDpi, page.dark);
            ASSERT_TRUE(label.found);
            if (i == 0) firstSheet = label.sheet;
            EXPECT_EQ(label.sheet, firstSheet + static_cast<uint32_t>(w.duplex ? i / 2 : i));
            EXPECT_EQ(label.back, w.duplex && i % 2 == 1);
        }
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
        enabled_ = false;
    }
}

// A long duplex batch in colour: each page's memory changes owner from the
// device-control source's reader to its page record and comes back to the
// readers for later pages, and the backs go into readers' buffers lent to the
// support library. Every page is the sheet's own side, whether the
// application keeps pace or lets the read-ahead fill its list.
TEST_F(RepeatedBatch, LongDuplexBatchDeliversEverySheetsOwnSides) {
    ASSERT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    for (const bool lagging : {false, true}) {
        SCOPED_TRACE(lagging ? "the application lags" : "the application keeps pace");
        const Window w{TWPT_RGB, kDpi, TWSS_A4, true, TWSX_MEMORY, 12};
        ASSERT_EQ(SimScannerControl(0, "pages generated 20"), 0);
        ASSERT_TRUE(Start(w));
        uint32_t firstSheet = 0;
        for (int i = 0; i < 2 * w.sheets; ++i) {
            SCOPED_TRACE(i);
            if (lagging) plat::Sleep(15);
            Page page;
            int pending = -1;
            ASSERT_TRUE(Next(w.mech, page, pending));
            ASSERT_TRUE(page.dark);
            const auto label = simscanner::ReadPageLabel(page.width, page.height, kDpi, kDpi, page.dark);
            ASSERT_TRUE(label.found);
            if (i == 0) firstSheet = label.sheet;
            EXPECT_EQ(label.sheet, firstSheet + static_cast<uint32_t>(i / 2));
            EXPECT_EQ(label.back, i % 2 == 1);
        }
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
        enabled_ = false;
    }
}

}  // namespace

}  // namespace repeated_batch_tests
