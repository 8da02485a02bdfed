// The load-paper dialog of a RAM-cache batch whose feeder runs empty, driven
// through scanctl's DS_Entry with the real support library and the simulated
// scanner: the read-ahead thread hands the dialog to the application's
// thread, which shows it while it waits for the next page.
#include "vazazu/scanctl/tests/BatchSession.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/LoadPaperChkDlg.h"

#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace scanctltest;

class LoadPaperTest : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        savedBounds_ = ScanBounds();
        ScanBounds().loadPaperPauseMs = 0;
        plat::ClearShownMessageBoxes();
    }
    void TearDown() override {
        plat::SetMessageBoxShowOffscreen(false);
        plat::SetMessageBoxHeadless(true);
        ScanBounds() = savedBounds_;
        WorkingParam.SupplyPaperWait = 0;
        WorkingParam.ReadAhead = 0;
        BatchTest::TearDown();
    }

    // Calls `shown` on the application's thread each time the dialog is up,
    // with the count of times it came up so far.
    void WhenShown(std::function<void(QDialog*, int)> shown) {
        watch_ = std::make_unique<QTimer>();
        QObject::connect(watch_.get(), &QTimer::timeout, [this, shown] {
            QDialog* dialog = CLoadPaperChkDlg::Shown();
            // A guarded pointer: the next dialog may be made at the address
            // of the one deleted before it (allocators without a quarantine
            // hand the block straight back), which is still a new dialog.
            if (dialog == nullptr || !dialog->isVisible() || dialog == last_.data()) return;
            last_ = dialog;
            shown(dialog, ++times_);
        });
        watch_->start(1);
    }

    ScanWaitBounds savedBounds_;
    std::unique_ptr<QTimer> watch_;
    QPointer<QDialog> last_;
    int times_ = 0;
};

// The feeder runs empty after two sheets: the dialog comes up, paper loaded
// while it is up is read on in the same batch, and the dialog's Cancel at the
// next empty feeder ends the batch there. Where no window can be seen the
// empty feeder ends the batch at once, as before.
TEST_F(LoadPaperTest, EmptyFeederWaitsForPaperInTheDialog) {
    for (const bool windows : {true, false}) {
        SCOPED_TRACE(windows ? "a window of the application is up" : "no window can be seen");
        plat::ClearShownMessageBoxes();
        times_ = 0;
        last_ = nullptr;
        ASSERT_TRUE(plat::PrepareWidgetThread());
        QWidget application;  // the application's own window
        if (windows) {
            plat::SetMessageBoxHeadless(false);
            plat::SetMessageBoxShowOffscreen(true);
            application.show();
        }
        WhenShown([](QDialog* dialog, int time) {
            if (time == 1) {
                ASSERT_EQ(SimControl("pages generated 2"), 0);
                return;
            }
            dialog->findChild<QPushButton*>(CtlName(kCtlLoadPaperCancel))->click();
        });
        SetWindow(2, false);
        WorkingParam.ReadAhead = 2;
        WorkingParam.SupplyPaperWait = 60;
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        const int pages = windows ? 4 : 2;
        for (int i = 0; i < pages; ++i) {
            SCOPED_TRACE(i);
            const Page page = Transfer(i % 2 ? Mech::Memory : Mech::Native);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            ExpectPageOfWindow(page);
            TW_UINT16 rc = 0;
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER, &rc).Count), i + 1 < pages ? -1 : 0);
            EXPECT_EQ(rc, TWRC_SUCCESS);
        }
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(times_, windows ? 2 : 0);
        // The batch ends quietly at the empty feeder, as it does without
        // the dialog.
        EXPECT_TRUE(plat::ShownMessageBoxes().empty());
        EXPECT_EQ(closeRequests, 0);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        watch_.reset();
        plat::SetMessageBoxShowOffscreen(false);
        plat::SetMessageBoxHeadless(true);
    }
}

// A stop of the read while the dialog waits for paper (the source's read
// cancel, from its own thread while the application waits in MSG_ENDXFER)
// ends the dialog's wait and the batch: Count 0, state 5, the dialog gone.
TEST_F(LoadPaperTest, ReadCancelWhileTheDialogIsUpEndsTheBatch) {
    ASSERT_TRUE(plat::PrepareWidgetThread());
    QWidget application;
    plat::SetMessageBoxHeadless(false);
    plat::SetMessageBoxShowOffscreen(true);
    application.show();
    std::thread canceller;
    TW_UINT16 cancelRc = TWRC_FAILURE;
    // Joined however the test ends.
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{canceller};
    // The cancel comes once the first page is the application's and the
    // dialog is up (it may come up while that page is still being taken).
    bool firstPageTaken = false;
    QTimer cancelWatch;
    QObject::connect(&cancelWatch, &QTimer::timeout, [&] {
        QDialog* dialog = CLoadPaperChkDlg::Shown();
        if (!firstPageTaken || dialog == nullptr || !dialog->isVisible() || canceller.joinable()) return;
        ++times_;
        canceller = std::thread([&] { cancelRc = Call(DG_CONTROL, kDatReadCancel, MSG_SET, nullptr); });
    });
    cancelWatch.start(1);
    SetWindow(2, false);
    WorkingParam.ReadAhead = 2;
    WorkingParam.SupplyPaperWait = 60;
    StartBatch(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Transfer(Mech::Native).rc, TWRC_XFERDONE) << Condition();
    firstPageTaken = true;
    TW_UINT16 rc = 0;
    EXPECT_EQ(Pending(MSG_ENDXFER, &rc).Count, 0);
    EXPECT_EQ(rc, TWRC_SUCCESS);
    ASSERT_TRUE(canceller.joinable()) << "the dialog never came up";
    canceller.join();
    EXPECT_EQ(cancelRc, TWRC_SUCCESS);
    EXPECT_EQ(times_, 1);
    EXPECT_EQ(DsState, 5);
    plat::ProcessWidgetEvents();
    EXPECT_EQ(CLoadPaperChkDlg::Shown(), nullptr);
    TW_USERINTERFACE off{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
}

}  // namespace
