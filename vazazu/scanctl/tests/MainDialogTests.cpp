// The source's two main dialogs through scanctl's DS_Entry with the real
// support library and the simulated scanner, offscreen: the simplified
// dialog that "SimpleUI" picks, the remembered dialog positions, and the
// settings values of the user's two settings files checked at the enable.
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "platform/config/Ini.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace scanctltest;

QWidget* TopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name)) return w;
    return nullptr;
}

class MainDialogs : public ScanctlSession {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenSession(88, &MainDialogs::Notice));
        plat::ClearShownMessageBoxes();
        notices.clear();
    }
    void TearDown() override { CloseSession(); }
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
        notices.push_back(msg);
        return TWRC_SUCCESS;
    }
    TW_UINT16 Enable(bool showUi, TW_UINT16 msg = MSG_ENABLEDS) {
        ui = TW_USERINTERFACE{static_cast<TW_BOOL>(showUi ? 1 : 0), 1, nullptr};
        return Call(DG_CONTROL, DAT_USERINTERFACE, msg, &ui);
    }
    TW_UINT16 Disable() {
        TW_USERINTERFACE off{};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    static void SetSimpleUi(WORD value) {
        WorkingParam.SimpleUI = FrontSideStore.param.SimpleUI = BackSideStore.param.SimpleUI = value;
    }
    static QPushButton* Button(QWidget* dialog, int id) {
        return dialog ? dialog->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id)) : nullptr;
    }
    static inline std::vector<TW_UINT16> notices;
    TW_USERINTERFACE ui{};
};

// "SimpleUI" picks which dialog is shown and is the main window; the other
// exists hidden. The simplified dialog's Scan starts the transfer as the
// full dialog's does, and the disable takes both down.
TEST_F(MainDialogs, SimpleUiPicksTheDialogShownAndItsScanStartsTheTransfer) {
    for (const WORD simpleUi : {WORD{0}, WORD{1}, WORD{2}}) {
        SCOPED_TRACE(simpleUi);
        notices.clear();
        SetSimpleUi(simpleUi);
        ASSERT_EQ(Enable(true), TWRC_SUCCESS) << Condition();
        QWidget* full = TopLevel("CSourceDlg");
        QWidget* simple = TopLevel("CSimpleDlg");
        ASSERT_NE(full, nullptr);
        ASSERT_NE(simple, nullptr);
        QWidget* shown = simpleUi ? simple : full;
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE((simpleUi ? full : simple)->isVisible());
        EXPECT_EQ(ScanctlModule().mainWindow, static_cast<void*>(shown));
        EXPECT_TRUE(notices.empty());  // no MSG_XFERREADY by itself
        QPushButton* scan = Button(shown, simpleUi ? 148 : 236);
        ASSERT_NE(scan, nullptr);
        ASSERT_TRUE(scan->isEnabled());
        scan->click();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.back(), MSG_XFERREADY);
        EXPECT_EQ(Disable(), TWRC_SUCCESS);
        EXPECT_EQ(TopLevel("CSourceDlg"), nullptr);
        EXPECT_EQ(TopLevel("CSimpleDlg"), nullptr);
        EXPECT_EQ(ScanctlModule().mainWindow, nullptr);
    }
}

// Set-up only with the simplified dialog: no Scan, and its Close ends the
// set-up with MSG_CLOSEDSOK; a closed source leaves no dialog behind.
TEST_F(MainDialogs, SetupOnlySimplifiedDialogHasNoScanAndEndsTheSetup) {
    SetSimpleUi(1);
    ASSERT_EQ(Enable(true, MSG_ENABLEDSUIONLY), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(ui.ModalUI, 0);
    QWidget* simple = TopLevel("CSimpleDlg");
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(simple->isVisible());
    EXPECT_FALSE(TopLevel("CSourceDlg")->isVisible());
    EXPECT_FALSE(Button(simple, 148)->isEnabled());
    Button(simple, 2)->click();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), MSG_CLOSEDSOK);
    // Closed without a disable: the dialogs go with the source.
    TW_IDENTITY closing = ds;
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &closing), TWRC_SUCCESS);
    EXPECT_EQ(TopLevel("CSimpleDlg"), nullptr);
    EXPECT_EQ(TopLevel("CSourceDlg"), nullptr);
}

// The dialog shown opens at its remembered position when positions are
// remembered and the position lies on the screen, and a disable remembers
// where the user left it.
TEST_F(MainDialogs, DialogOpensWhereItWasLeft) {
    struct Case {
        WORD simpleUi, enablePos;
        DWORD x, y;
        bool restored;
    };
    const Case cases[] = {
        {0, 1, 40, 30, true},  {1, 1, 44, 33, true},  {0, 2, 40, 30, true},
        {0, 0, 40, 30, false},  // positions not remembered
        {1, 1, 90000, 30, false},  // off the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SimpleUI " << c.simpleUi << " EnableDialogPos " << c.enablePos << " at "
                                        << c.x << "," << c.y);
        SetSimpleUi(c.simpleUi);
        SourceOptionsBlock& o = SourceOptions();
        o.EnableDialogPos = c.enablePos;
        DWORD& x = c.simpleUi ? o.SmpDialogXPos : o.SrcDialogXPos;
        DWORD& y = c.simpleUi ? o.SmpDialogYPos : o.SrcDialogYPos;
        x = c.x;
        y = c.y;
        ASSERT_EQ(Enable(true), TWRC_SUCCESS) << Condition();
        QWidget* shown = TopLevel(c.simpleUi ? "CSimpleDlg" : "CSourceDlg");
        ASSERT_NE(shown, nullptr);
        const QPoint stored(static_cast<int>(c.x), static_cast<int>(c.y));
        if (c.restored)
            EXPECT_EQ(shown->pos(), stored);
        else
            EXPECT_NE(shown->pos(), stored);
        shown->move(61, 72);
        EXPECT_EQ(Disable(), TWRC_SUCCESS);
        EXPECT_EQ(x, 61u);
        EXPECT_EQ(y, 72u);
    }
}

// Both of the user's settings files are checked at the enable, each invalid
// value reported once; with one file (no per-device file) it is checked once.
TEST_F(MainDialogs, EnableChecksBothOfTheUsersSettingsFiles) {
    const std::string shared = SettingsFolder() + "Kvrtw32.ini";
    const std::string device = SettingsFolder() + "KVRTW0000.INI";
    // No later test of this process meets the files.
    struct Remove {
        std::vector<std::string> files;
        ~Remove() {
            for (const std::string& f : files) std::remove(f.c_str());
        }
    } remove{{shared, device}};
    ASSERT_TRUE(plat::WritePrivateProfileStringA("Common", "SrcDialogXPos", "-5", shared.c_str()));
    ASSERT_TRUE(plat::WritePrivateProfileStringA("Common", "SmpDialogYPos", "-7", device.c_str()));
    WorkingParam.OutErrorMsg = 1;
    SourceOptions().OutIniErrMsg = 1;
    struct Case {
        const std::string* settingsFile;
        std::vector<std::string> entries;
    };
    const Case cases[] = {{&device, {"(Entry=SrcDialogXPos)", "(Entry=SmpDialogYPos)"}},
                          {&shared, {"(Entry=SrcDialogXPos)"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.settingsFile);
        g_SettingsPath = *c.settingsFile;
        plat::ClearShownMessageBoxes();
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        std::vector<std::string> texts;
        for (const plat::ShownMessageBox& box : plat::ShownMessageBoxes()) texts.push_back(box.text);
        ASSERT_EQ(texts.size(), c.entries.size());
        for (size_t i = 0; i < texts.size(); ++i) EXPECT_NE(texts[i].find(c.entries[i]), std::string::npos) << texts[i];
        EXPECT_EQ(Disable(), TWRC_SUCCESS);
    }
}

}  // namespace
