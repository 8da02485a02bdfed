// The batch-detection dialog of a RAM-cache batch under job control, driven
// through scanctl's DS_Entry with the real support library and the
// simulated scanner: the read-ahead thread meets a job-separation sheet and
// hands the dialog to the application's thread, which shows it while it
// waits for the next page; where no window can be seen the answer is the
// one without a dialog.
#include "vazazu/scanctl/tests/BatchSession.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/JobControlDlg.h"
#include "vazazu/scanctl/scan/JobControl.h"

#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

using namespace scanctltest;

class JobControlDlgTest : public BatchTest {
protected:
    void TearDown() override {
        plat::SetMessageBoxShowOffscreen(false);
        plat::SetMessageBoxHeadless(true);
        WorkingParam.ReadAhead = 0;
        WorkingParam.JobSeparation = 0;
        BatchTest::TearDown();
    }

    static QWidget* TopLevel(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }
};

// Three sheets, the second a job-separation sheet. With a window of the
// application up, the dialog comes up once and its button decides: Clear
// takes the separator out unread, Ignore reads it as a page, and under
// TWJC_JSIS the job then ends after one more sheet's page (the separator's,
// or the sheet after a cleared one); Cancel ends the batch after the first
// page. Without a window the job control's own answer holds: TWJC_JSIS
// reads the separator as the job's last page, TWJC_JSXS clears it and ends
// the job, TWJC_JSIC reads it and goes on, TWJC_JSXC clears it and goes on.
TEST_F(JobControlDlgTest, SeparatorSheetAsksTheDialogFromTheReadAhead) {
    struct Case {
        const char* name;
        TW_UINT16 jobControl;
        bool windows;
        int press;    // the button pressed in the dialog
        std::vector<TW_INT16> counts;  // MSG_ENDXFER's Count after each page received
        bool clearDefault;
    };
    // The cases run one after another, each a batch of its own: a job that
    // its separator ended (the JSXS cases) leaves no job restart behind, so
    // the next batch's separator is handled as its own (the dialog comes up,
    // TWJC_JSXC clears it).
    const Case cases[] = {
        {"Clear under JSXS", TWJC_JSXS, true, kCtlJobClear, {0}, true},
        {"Clear", TWJC_JSIS, true, kCtlJobClear, {1, 0}, false},
        {"Ignore", TWJC_JSIS, true, kCtlJobIgnore, {1, 0}, false},
        {"Cancel", TWJC_JSIS, true, kCtlJobCancel, {0}, false},
        {"no window, JSXS", TWJC_JSXS, false, 0, {0}, false},
        {"JSXC", TWJC_JSXC, false, 0, {-1, 0}, false},
        {"no window, JSIS", TWJC_JSIS, false, 0, {1, 0}, false},
        {"JSIC", TWJC_JSIC, false, 0, {-1, -1, 0}, false},
    };
    ASSERT_TRUE(plat::PrepareWidgetThread());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeRequests = 0;
        QWidget application;  // the application's own window
        if (c.windows) {
            plat::SetMessageBoxHeadless(false);
            plat::SetMessageBoxShowOffscreen(true);
            application.show();
        }
        int shown = 0;
        bool clearDefault = false;
        QTimer watch;
        QDialog* last = nullptr;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QDialog* dialog = CJobControlDlg::Shown();
            if (dialog == nullptr || !dialog->isVisible() || dialog == last) return;
            last = dialog;
            ++shown;
            clearDefault = dialog->findChild<QPushButton*>(CtlName(kCtlJobClear))->isDefault();
            dialog->findChild<QPushButton*>(CtlName(c.press))->click();
        });
        watch.start(1);

        SetWindow(2, false);
        WorkingParam.ReadAhead = 2;
        WorkingParam.JobSeparation = c.jobControl;
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        ASSERT_EQ(SimControl("separatorat 2"), 0);
        ASSERT_EQ(SetTransferCount(-1), TWRC_SUCCESS) << Condition();
        TW_USERINTERFACE ui{1, 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
        QWidget* main = TopLevel("CSourceDlg");
        ASSERT_NE(main, nullptr);
        QPushButton* scan = main->findChild<QPushButton*>(CtlName(236));
        ASSERT_NE(scan, nullptr);
        scan->click();
        ASSERT_EQ(DsState, 6);
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &window), TWRC_SUCCESS);
        FillWindowRecords(window, ScanStart().FrontWindow, ScanStart().BackWindow, kWindowRecordBytes);

        int separators = 0;  // MSG_ENDXFER answers that report the separator
        std::vector<TW_INT16> counts;
        for (size_t i = 0; i < c.counts.size(); ++i) {
            SCOPED_TRACE(i);
            const Page page = Transfer(i % 2 ? Mech::Memory : Mech::Native);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            ExpectPageOfWindow(page);
            TW_UINT16 rc = 0;
            const TW_PENDINGXFERS p = Pending(MSG_ENDXFER, &rc);
            counts.push_back(TW_INT16(p.Count));
            if (p.EOJ != 0) ++separators;
            EXPECT_EQ(rc, TWRC_SUCCESS);
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(shown, c.windows ? 1 : 0);
        // A cancelled batch reports no separator; every other one reports it.
        if (c.press == kCtlJobCancel && c.windows) {
            EXPECT_EQ(separators, 0);
        } else {
            EXPECT_GE(separators, 1);
        }
        if (c.windows) {
            EXPECT_EQ(clearDefault, c.clearDefault);
        }
        EXPECT_EQ(closeRequests, 0);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        plat::ProcessWidgetEvents();
        EXPECT_EQ(CJobControlDlg::Shown(), nullptr);
        plat::SetMessageBoxShowOffscreen(false);
        plat::SetMessageBoxHeadless(true);
    }
}

}  // namespace
