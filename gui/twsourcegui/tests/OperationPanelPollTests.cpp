// The operation-panel poll on a table of source functions: each tick reads
// the panel's status once and hands a non-zero status, unchanged, to its
// receiver; a long gap between ticks skips polling for ten ticks; a status
// that cannot be read passes silently. The panel's buttons on the real
// source and simulated scanner are tested with the source.
#include "gui/twsourcegui/dialogs/SelectingScanMode.h"
#include "gui/twsourcegui/mainwindow/GuiObjectParts.h"
#include "gui/twsourcegui/tests/FakeCapSource.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

#include <vector>

namespace operation_panel_poll_tests {

namespace {

using namespace fakecaps;

constexpr uint16_t kPanelStatus = 0xA045;
int64_t g_now = 0;
int64_t Now() { return g_now; }

class OperationPanelPoll : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        Install();
        S().caps[kPanelStatus] = One(TWTY_UINT32, 0);
        g_now = 50000;
    }
    void TearDown() override {
        EXPECT_EQ(S().outstanding, 0);  // every status container was freed
        SetSourceFunctions(SourceFunctions{});
    }
    // One tick at the given clock time; true when it reported the status.
    static bool TickAt(OperationPannelTimer& timer, QSignalSpy& spy, int64_t at) {
        g_now = at;
        const auto before = spy.count();
        timer.TimerEvent();
        return spy.count() > before;
    }
    CTWAINDS_Vondra* source = reinterpret_cast<CTWAINDS_Vondra*>(this);
};

TEST_F(OperationPanelPoll, EveryTickPassesANonZeroStatusOnUnchanged) {
    QObject receiver;
    OperationPannelTimer timer(source, &receiver, &Now);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 1000);
    EXPECT_EQ(timer.parent(), &receiver);
    QSignalSpy spy(&timer, &OperationPannelTimer::OperationPannelActivated);
    // Status 0 reports nothing; the last status still follows the source.
    Put(kPanelStatus, 5);
    timer.TimerEvent();
    Put(kPanelStatus, 0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(TickAt(timer, spy, g_now + 1000));
    EXPECT_EQ(timer.GetLastStatus(), 0u);
    // Bits 0 and 2: one signal with 5 for every poll while the source says so.
    Put(kPanelStatus, 5);
    spy.clear();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(TickAt(timer, spy, g_now + 1000));
    ASSERT_EQ(spy.count(), 3);
    for (const auto& args : spy) EXPECT_EQ(args.at(0).toUInt(), 5u);
    EXPECT_EQ(timer.GetLastStatus(), 5u);
}

// Ticks 12 s apart: that tick and the nine after it do not poll, the tenth
// does; a gap of exactly 10 s counts as none, and no gap is measured while
// the counter runs down.
TEST_F(OperationPanelPoll, ALongGapSkipsTenTicks) {
    OperationPannelTimer timer(source, nullptr, &Now);
    QSignalSpy spy(&timer, &OperationPannelTimer::OperationPannelActivated);
    Put(kPanelStatus, 1);
    EXPECT_TRUE(TickAt(timer, spy, 50000));  // no previous tick: no gap
    EXPECT_TRUE(TickAt(timer, spy, 60000));  // exactly 10 s
    std::vector<bool> polled;
    polled.push_back(TickAt(timer, spy, 72000));
    for (int i = 1; i <= 10; ++i) polled.push_back(TickAt(timer, spy, i == 5 ? 72000 + 40000 : g_now + 1000));
    const std::vector<bool> expected = {false, false, false, false, false, false, false, false, false, false, true};
    EXPECT_EQ(polled, expected);
    EXPECT_TRUE(TickAt(timer, spy, g_now + 1000));
}

// A modal dialog kept the main timer stopped for a minute: after Restart
// the next tick measures no gap. A restart during a skip keeps the count.
TEST_F(OperationPanelPoll, RestartMeasuresNoGapAndKeepsTheSkipCount) {
    OperationPannelTimer timer(source, nullptr, &Now);
    QSignalSpy spy(&timer, &OperationPannelTimer::OperationPannelActivated);
    Put(kPanelStatus, 2);
    EXPECT_TRUE(TickAt(timer, spy, 50000));
    timer.stop();
    timer.Restart();
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(TickAt(timer, spy, 110000));

    EXPECT_FALSE(TickAt(timer, spy, 130000));  // a gap: ten ticks without a poll
    timer.Restart();
    int skipped = 1;
    while (!TickAt(timer, spy, g_now + 1000)) ++skipped;
    EXPECT_EQ(skipped, 10);
}

// A source that cannot answer: nothing happens (no box would let the tick
// end), and the timer goes on.
TEST_F(OperationPanelPoll, AStatusThatCannotBeReadPassesSilently) {
    OperationPannelTimer timer(source, nullptr, &Now);
    QSignalSpy spy(&timer, &OperationPannelTimer::OperationPannelActivated);
    S().caps.erase(kPanelStatus);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(TickAt(timer, spy, g_now + 1000));
    EXPECT_TRUE(timer.isActive());
    S().caps[kPanelStatus] = One(TWTY_UINT32, 1);
    EXPECT_TRUE(TickAt(timer, spy, g_now + 1000));
}

// The receiver's slot runs inside the tick: the scan-mode dialog takes the
// panel's Send to button as the assisted scan; the timer goes with it.
TEST_F(OperationPanelPoll, TheReceiverAnswersInsideTheTick) {
    auto* dialog = new SelectingScanMode("Drevin IP", nullptr);
    auto* timer = new OperationPannelTimer(source, dialog, &Now);
    QSignalSpy destroyed(timer, &QObject::destroyed);
    Put(kPanelStatus, 2);
    timer->TimerEvent();
    EXPECT_EQ(dialog->GetResult(), 1);
    delete dialog;
    EXPECT_EQ(destroyed.count(), 1);
}

}  // namespace

}  // namespace operation_panel_poll_tests
