// MSG_ENABLEDS, MSG_ENABLEDSUIONLY and MSG_DISABLEDS through scanctl's
// DS_Entry with the real support library and the simulated scanner; the
// main dialog offscreen.
#include "platform/base/GlobalMemory.h"
#include "platform/config/Registry.h"
#include "platform/log/EventLog.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr TW_UINT16 kDatExtScannerInfo = 0x8004;

// One loaded scanctl driven as twsource drives it; notices are counted.
class Source {
public:
    Source() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetMessageBoxHeadless(true);
        module = plat::LoadLibraryExA(SCANCTL_MODULE, nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module) entry = reinterpret_cast<DSENTRYPROC>(plat::GetProcAddress(module, "DS_Entry"));
        app.Id = 1;
        std::strcpy(app.ProductName, "Korvane Vondra");
    }
    ~Source() {
        if (module) plat::FreeLibrary(module);
    }
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) { return entry(&app, dg, dat, msg, data); }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    TW_UINT16 Open() {
        TW_UINT16 info[4] = {0, 0, 0, 1};
        Call(DG_CONTROL, kDatExtScannerInfo, MSG_SET, info);
        TW_ENTRYPOINT ep{};
        ep.Size = sizeof ep;
        ep.DSM_Entry = &Source::Notice;
        Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep);
        ds.Id = 77;
        notices = 0;
        lastNotice = 0;
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds);
    }
    TW_UINT16 Close() { return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds); }
    TW_UINT16 Enable(bool showUi, TW_UINT16 msg = MSG_ENABLEDS) {
        ui = TW_USERINTERFACE{static_cast<TW_BOOL>(showUi ? 1 : 0), 1, nullptr};
        return Call(DG_CONTROL, DAT_USERINTERFACE, msg, &ui);
    }
    TW_UINT16 Disable() {
        TW_USERINTERFACE off{};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }

    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
        ++notices;
        lastNotice = msg;
        return TWRC_SUCCESS;
    }
    static inline int notices = 0;
    static inline TW_UINT16 lastNotice = 0;

    plat::HMODULE module = nullptr;
    DSENTRYPROC entry = nullptr;
    TW_IDENTITY app{};
    TW_IDENTITY ds{};
    TW_USERINTERFACE ui{};
};

QWidget* MainDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("CSourceDlg")) return w;
    return nullptr;
}

}  // namespace

TEST(EnableDisable, WithoutUiTheSourceIsReadyAtOnce) {
    Source s;
    ASSERT_NE(s.entry, nullptr);
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    ASSERT_EQ(s.Enable(false), TWRC_SUCCESS) << s.Condition();
    EXPECT_EQ(s.ui.ModalUI, 0);
    EXPECT_EQ(Source::lastNotice, MSG_XFERREADY);
    // State 6: a second enable is a sequence error.
    EXPECT_EQ(s.Enable(false), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
    EXPECT_EQ(s.Disable(), TWRC_SUCCESS);
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

// The software image-processing package at level 2 hears of no transfer,
// yet the source is in state 6; the notice is traced and logged all the
// same (entry 0x40020064 with its trace text).
TEST(EnableDisable, ThePackageAtLevelTwoIsNotToldButTheNoticeIsLogged) {
    plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\onxvazazu\\Log2", "Level", 2);
    {
        Source s;
        std::strcpy(s.app.Version.Info, "app +mndr SV:2");
        ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
        ASSERT_EQ(s.Enable(false), TWRC_SUCCESS) << s.Condition();
        EXPECT_EQ(Source::notices, 0);
        EXPECT_EQ(s.Enable(false), TWRC_FAILURE);  // state 6
        EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
        EXPECT_EQ(s.Disable(), TWRC_SUCCESS);
        EXPECT_EQ(s.Close(), TWRC_SUCCESS);
    }
    int logged = 0;
    for (const auto& e : plat::ReadEventLog())
        if (e.eventId == 0x40020064u && e.strings.size() == 1 &&
            e.strings[0].find("DG_CONTROL/DAT_NULL/MSG_XFERREADY") != std::string::npos)
            ++logged;
    // The dispatcher's entry for MSG_ENABLEDS carries the last traced text,
    // the notice's, so the line may stand in two entries.
    EXPECT_GE(logged, 1);
}

TEST(EnableDisable, WithUiTheDialogShowsTheCurrentSettings) {
    Source s;
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    ASSERT_EQ(s.Enable(true), TWRC_SUCCESS) << s.Condition();
    EXPECT_EQ(Source::notices, 0);  // no MSG_XFERREADY by itself
    QWidget* dialog = MainDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    auto* scan = dialog->findChild<QPushButton*>(QStringLiteral("ctl236"));
    ASSERT_NE(scan, nullptr);
    EXPECT_TRUE(scan->isEnabled());
    // The controls hold the settings the source publishes: the pixel type the
    // library answers is the image mode of the combo.
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
    TW_ONEVALUE one{};
    std::memcpy(&one, plat::GlobalLock(cap.hContainer), sizeof one);
    plat::GlobalUnlock(cap.hContainer);
    plat::GlobalFree(cap.hContainer);
    auto* mode = dialog->findChild<QComboBox*>(QStringLiteral("ctl166"));
    ASSERT_NE(mode, nullptr);
    const unsigned composition = mode->currentData().toUInt();
    const unsigned pixelOfComposition = composition == 2 || composition == 8 ? TWPT_GRAY
                                        : composition == 5                  ? TWPT_RGB
                                        : composition >= 6 && composition <= 7 ? TWPT_PALETTE
                                                                               : TWPT_BW;
    EXPECT_EQ(TW_UINT32{one.Item}, pixelOfComposition);
    // The Scan button (its default path) tells the application to transfer.
    scan->click();
    EXPECT_EQ(Source::lastNotice, MSG_XFERREADY);
    EXPECT_EQ(s.Disable(), TWRC_SUCCESS);
    EXPECT_EQ(MainDialog(), nullptr);
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

TEST(EnableDisable, SetupOnlyDialogHasNoScanAndClosesWithOk) {
    Source s;
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    ASSERT_EQ(s.Enable(true, MSG_ENABLEDSUIONLY), TWRC_SUCCESS) << s.Condition();
    QWidget* dialog = MainDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("ctl236"))->isEnabled());
    auto* close = dialog->findChild<QPushButton*>(QStringLiteral("ctl238"));
    EXPECT_EQ(close->text(), QStringLiteral("OK"));
    close->click();
    EXPECT_EQ(Source::lastNotice, MSG_CLOSEDSOK);
    EXPECT_EQ(s.Disable(), TWRC_SUCCESS);
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

TEST(EnableDisable, DisableIsAllowedInStatesFourToSixOnly) {
    Source s;
    // State 3 (not open): refused, the clean-up still runs.
    EXPECT_EQ(s.Disable(), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    EXPECT_EQ(s.Disable(), TWRC_SUCCESS);  // state 4
    ASSERT_EQ(s.Enable(true), TWRC_SUCCESS);
    EXPECT_EQ(s.Disable(), TWRC_SUCCESS);  // state 5
    ASSERT_EQ(s.Enable(false), TWRC_SUCCESS);
    EXPECT_EQ(s.Disable(), TWRC_SUCCESS);  // state 6
    // A message the triplet does not know.
    TW_USERINTERFACE ui{};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_GET, &ui), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
    EXPECT_EQ(s.Enable(false), TWRC_FAILURE);  // state 3
    EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
}
