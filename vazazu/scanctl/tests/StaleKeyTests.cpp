// Enter and Escape stop a page being read, or the wait for the next page,
// while the user watches the scan. A key pressed before the batch began (the
// Enter that started the scan, the Escape that closed a box of the
// application) is no such stop: driven through scanctl's DS_Entry with the
// real support library and the simulated scanner.
#include "vazazu/scanctl/tests/BatchSession.h"

#include "platform/ui/MessagePump.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

using namespace scanctltest;

TEST_F(BatchTest, KeysPressedBeforeTheBatchStopNothing) {
    ASSERT_TRUE(plat::PrepareWidgetThread());
    for (const bool ramCache : {false, true}) {
        for (const Mech mech : {Mech::Native, Mech::Memory}) {
            SCOPED_TRACE(std::string(ramCache ? "RAM cache " : "direct ") + (mech == Mech::Native ? "native" : "memory"));
            QWidget application;
            application.show();
            plat::PumpWaitingMessages();
            for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(&application, &press);
            }
            CapabilityValues().Indicators = 1;
            SetWindow(2, false);
            WorkingParam.ReadAhead = ramCache ? 2 : 0;
            // A slow scanner: the first page is not read yet when the
            // application asks for it.
            ASSERT_EQ(SimControl("readdelay 10"), 0);
            StartBatch(2);
            ASSERT_FALSE(HasFatalFailure());
            for (int i = 0; i < 2; ++i) {
                const Page page = Transfer(mech);
                ASSERT_EQ(page.rc, TWRC_XFERDONE) << "page " << i << " condition " << Condition();
                ExpectPageOfWindow(page);
                EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), i == 0 ? -1 : 0);
            }
            EXPECT_EQ(DsState, 5);
            TW_USERINTERFACE off{};
            ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
            ASSERT_EQ(SimControl("readdelay 0"), 0);
        }
    }
    CapabilityValues().Indicators = 0;
    WorkingParam.ReadAhead = 0;
}

}  // namespace
