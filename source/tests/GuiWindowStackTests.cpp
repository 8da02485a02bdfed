// The simple settings window through the data source manager, as an
// application meets it: the source enabled with its window on the simulated
// scanner through the real scanctl, support library and pipeline core. A
// scan type chosen in the window reaches the capabilities the application
// reads, a profile chosen loads its settings, Scan starts the batch with the
// progress dialog over the window, and Close, OK and the scan-mode question
// end with the application's close request.
#include "source/core/CustomVocabulary.h"
#include "source/engine/Preview.h"
#include "source/engine/ScanSetting.h"
#include "source/tests/stack/EndToEndSession.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/easymode/Ui_EasyModeClass.h"
#include "gui/twsourcegui/mainwindow/EasyMode.h"
#include "gui/twsourcegui/tests/ModalSteps.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <string>
#include <vector>

namespace {

using e2e::g_notices;

class SimpleWindowStack : public e2e::EndToEnd {
protected:
    void SetUp() override {
        // An application with a window toolkit of its own: the source's
        // windows live on its thread, where the test drives them.
        static int argc = 1;
        static char name[] = "twsource_gui_window_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        e2e::EndToEnd::SetUp();
        g_notices.clear();
    }
    // The application's MSG_GETCURRENT of a 16-bit or boolean capability.
    uint32_t Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return 0xDEAD;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        return b[2] | b[3] << 8;
    }
    // The source enabled with its window (or for settings only); the
    // simple window it shows.
    EasyMode* EnableWithWindow(TW_UINT16 msg = MSG_ENABLEDS) {
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        EXPECT_EQ(Call(DAT_USERINTERFACE, msg, &ui), TWRC_SUCCESS) << Status();
        enabled_ = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* simple = qobject_cast<EasyMode*>(w); simple && simple->isVisible()) return simple;
        ADD_FAILURE() << "no simple window";
        return nullptr;
    }
    static int RowOf(QComboBox* combo, int entry) { return combo->findData(entry); }
    // Grey native pages of the feeder's front side, images of them a batch.
    void GreyFeederBatch(int images) {
        SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
        SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE);
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(images));
    }
    // Takes one page and ends its transfer: the pages still pending, -1
    // when either call fails.
    int TakePage() {
        TW_HANDLE dib = nullptr;
        if (Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE) return ADD_FAILURE() << Status(), -1;
        capstest::Take(dib);
        TW_PENDINGXFERS p{};
        if (Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) != TWRC_SUCCESS) return ADD_FAILURE() << Status(), -1;
        return p.Count;
    }
    static QWidget* ProgressDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "CancelDialog" && w->isVisible()) return w;
        return nullptr;
    }
};

// The simple window is a main window whose status bar is the form's (hidden,
// without a size grip) around the form's central widget, and it is the GUI
// base of its own capability access: the source it reads, its profile load
// done.
TEST_F(SimpleWindowStack, TheWindowIsAMainWindowAndTheGuiBase) {
    SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
    SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
    EasyMode* window = EnableWithWindow();
    ASSERT_NE(window, nullptr);
    Ui_EasyModeClass* f = window->GetForm();
    QMainWindow* main = window;
    EXPECT_EQ(main->centralWidget(), f->centralwidget);
    EXPECT_EQ(main->statusBar(), f->statusbar);
    EXPECT_FALSE(f->statusbar->isVisible());
    EXPECT_FALSE(f->statusbar->isSizeGripEnabled());
    GuiBase* base = dynamic_cast<GuiBase*>(static_cast<QObject*>(window));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base, window->GetGuiBase());
    EXPECT_NE(base->GetDS(), nullptr);
    EXPECT_EQ(base->GetOwner(), window->Ui());
    EXPECT_FALSE(base->loadingProfile);
    // The base's capability access is the window's: the scan type it
    // writes is what the application reads.
    ASSERT_GE(f->ScanTypeComboBox->findData(3), 0) << "the model has no duplex feeder";
    EXPECT_EQ(Current(CAP_DUPLEXENABLED), 0u);
    base->SetScanType(3);
    EXPECT_EQ(Current(CAP_FEEDERENABLED), 1u);
    EXPECT_EQ(Current(CAP_DUPLEXENABLED), 1u);
}

// A scan type chosen in the window is what the application then reads; the
// working settings become the profile shown. Scan starts the batch with the
// progress dialog over the window, which shows each page and goes with the
// batch's end; Close asks the application to close the source.
TEST_F(SimpleWindowStack, ScanTypeAndScanReachTheApplication) {
    GreyFeederBatch(2);  // one sheet, both sides
    SetOne(CAP_INDICATORS, TWTY_BOOL, 1);
    EasyMode* window = EnableWithWindow();
    ASSERT_NE(window, nullptr);
    Ui_EasyModeClass* f = window->GetForm();
    QComboBox* types = f->ScanTypeComboBox;
    // The feeder front side is current; the entries keep their numbers.
    ASSERT_GE(RowOf(types, 1), 0);
    EXPECT_EQ(types->currentData().toInt(), 1);
    EXPECT_EQ(types->currentText(), "Feeder (Front Side)");
    EXPECT_TRUE(types->isEnabled());
    for (int row = 1; row < types->count(); ++row)
        EXPECT_LT(types->itemData(row - 1).toInt(), types->itemData(row).toInt());
    // Without an automatic medium no automatic entry is offered.
    if (Current(CAP_AUTOMATICSENSEMEDIUM) == 0xDEAD) {
        for (int entry = 5; entry < 8; ++entry) EXPECT_EQ(RowOf(types, entry), -1) << entry;
    }
    const int duplex = RowOf(types, 3);
    ASSERT_GE(duplex, 0) << "the model has no duplex feeder";
    emit types->activated(duplex);
    EXPECT_EQ(Current(CAP_FEEDERENABLED), 1u);
    EXPECT_EQ(Current(CAP_DUPLEXENABLED), 1u);
    EXPECT_EQ(f->ProfileCombo->currentIndex(), 0);

    // Scan: both sides of the sheet arrive; the dialog is up meanwhile.
    f->ScanButton->click();
    ASSERT_FALSE(g_notices.empty()) << Status();
    EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
    ASSERT_NE(ProgressDialog(), nullptr);
    EXPECT_FALSE(f->EasyModeFrame->isEnabled());
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status();
        capstest::Take(dib);
        QWidget* dialog = ProgressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>("label_PageNo")->text(), "Page: " + QString::number(side + 1));
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        EXPECT_EQ(+p.Count, side == 0 ? 0xFFFF : 0);
    }
    EXPECT_EQ(ProgressDialog(), nullptr);
    EXPECT_TRUE(f->EasyModeFrame->isEnabled());

    g_notices.clear();
    f->CloseButton->click();
    EXPECT_EQ(g_notices, std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
}

// The window's Scan shows its progress dialog whatever the application set
// for its own indicators (the source turns them on for its window, and a
// preview, which turns them off for its own scan, turns them on again): the
// dialog goes with each batch's end, and the window can scan again.
TEST_F(SimpleWindowStack, WithoutIndicatorsTheDialogStillGoesWithTheBatch) {
    GreyFeederBatch(1);
    ASSERT_EQ(SetOne(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
    EasyMode* window = EnableWithWindow();
    ASSERT_NE(window, nullptr);
    Ui_EasyModeClass* f = window->GetForm();
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        if (batch == 1) {
            PreviewHandle* preview = OpenPreview(window->Ui()->GetDS());
            ASSERT_NE(preview, nullptr);
            int32_t readFailed = -1, notCounted = -1, showError = -1;
            const std::string out = plat::test::MakeTempDir() + "/preview.bmp";
            EXPECT_EQ(GetPreview(preview, out.c_str(), 0, 1, &readFailed, &notCounted, &showError), 0u) << e2e::ShownBoxes();
            EXPECT_EQ(ClosePreview(preview), 0u);
            EXPECT_EQ(Current(CAP_INDICATORS), 1u);
        }
        g_notices.clear();
        f->ScanButton->click();
        ASSERT_EQ(g_notices, std::vector<TW_UINT16>{MSG_XFERREADY}) << Status();
        ASSERT_NE(ProgressDialog(), nullptr);
        EXPECT_FALSE(f->EasyModeFrame->isEnabled());
        EXPECT_EQ(TakePage(), 0);
        EXPECT_EQ(ProgressDialog(), nullptr);
        EXPECT_TRUE(f->EasyModeFrame->isEnabled());
    }
}

// A profile saved with grey pages: chosen in the window, the application
// reads grey; Reset goes back to the profile the window opened with.
TEST_F(SimpleWindowStack, ChosenProfilesAreLoadedAndResetGoesBack) {
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    EasyMode* window = EnableWithWindow();
    ASSERT_NE(window, nullptr);
    {
        auto* store = static_cast<CScanSetting*>(window->Ui()->GetCScanSettingInstance());
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(store->SaveW(1, u"Grey pages", 0), 0u);
    }
    TW_USERINTERFACE off{};
    ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS);
    window = EnableWithWindow();
    ASSERT_NE(window, nullptr);
    QT_UI* ui = window->Ui();
    QComboBox* profiles = window->GetForm()->ProfileCombo;
    ASSERT_EQ(profiles->count(), 2);
    EXPECT_EQ(profiles->itemText(1), "001 : Grey pages");
    EXPECT_EQ(Current(ICAP_PIXELTYPE), TWPT_BW);
    QComboBox* types = window->GetForm()->ScanTypeComboBox;
    emit profiles->activated(1);
    EXPECT_EQ(Current(ICAP_PIXELTYPE), TWPT_GRAY);
    EXPECT_EQ(ui->GetCurrentProfileIndex(), 1);
    emit types->activated(RowOf(types, 1));
    EXPECT_EQ(ui->GetCurrentProfileIndex(), 0);
    EXPECT_EQ(profiles->currentIndex(), 0);

    std::vector<std::string> boxes;
    guitest::RunSteps({guitest::AnswerBox(&boxes)});
    window->GetForm()->ResetButton->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Reset: Reset the changed setting.\nContinue?"});
    EXPECT_EQ(ui->GetCurrentProfileIndex(), ui->GetInitialProfileIndex());
    EXPECT_EQ(profiles->currentIndex(), profiles->findText(QString::asprintf("%03d", ui->GetInitialProfileIndex()),
                                                           Qt::MatchStartsWith));
}

// Settings only: OK confirms the settings to the application; the scan
// button stays off.
TEST_F(SimpleWindowStack, SettingsOnlyWindowConfirmsWithOk) {
    EasyMode* window = EnableWithWindow(MSG_ENABLEDSUIONLY);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->GetForm()->ScanButton->isEnabled());
    EXPECT_FALSE(window->GetForm()->AssistedScanButton->isEnabled());
    g_notices.clear();
    window->GetForm()->CloseButton->click();
    EXPECT_EQ(g_notices, std::vector<TW_UINT16>{MSG_CLOSEDSOK});
}

// The scan mode asks (ICAP_EXT_A032 2): Scan in the question starts the
// batch with the progress dialog; Cancel in it runs the Close command and no
// scan starts.
TEST_F(SimpleWindowStack, ScanModeQuestion) {
    ASSERT_EQ(SetOne(ICAP_EXT_A032, TWTY_UINT16, 2), TWRC_SUCCESS) << Status();
    GreyFeederBatch(1);
    EasyMode* window = EnableWithWindow();
    ASSERT_NE(window, nullptr);
    g_notices.clear();
    guitest::RunSteps({{"SelectingScanMode", [](QWidget* w) { w->findChild<QPushButton*>("ScanButton")->click(); }}});
    window->GetForm()->ScanButton->click();
    ASSERT_EQ(g_notices, std::vector<TW_UINT16>{MSG_XFERREADY}) << Status();
    EXPECT_NE(ProgressDialog(), nullptr);
    EXPECT_EQ(TakePage(), 0);
    EXPECT_EQ(ProgressDialog(), nullptr);

    g_notices.clear();
    guitest::RunSteps({{"SelectingScanMode", [](QWidget* w) { w->findChild<QPushButton*>("CancelButton")->click(); }}});
    window->GetForm()->ScanButton->click();
    EXPECT_EQ(g_notices, std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    EXPECT_EQ(ProgressDialog(), nullptr);
}

// Each setting that excludes an assisted scan turns the window's Assisted
// Scan off; a carrier sheet also holds the scan type, with its tool tip.
TEST_F(SimpleWindowStack, SettingsThatExcludeTheAssistedScan) {
    EasyMode* window = EnableWithWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetForm()->AssistedScanButton->isEnabled());
    EXPECT_EQ(window->GetForm()->ScanTypeComboBox->toolTip(), "<qt/>Specify the scanning side(s).");
    TW_USERINTERFACE off{};
    ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    const struct {
        const char* what;
        TW_UINT16 cap;
        uint32_t value;
    } cases[] = {
        {"split image", ICAP_EXT_SPLITIMAGE, 1},
        {"carrier sheet", ICAP_EXT_CARRIERSHEETTYPE, 2},
        {"multi image output", ICAP_EXT_MULTIIMAGESETTING, 1},
        {"sRGB in colour", ICAP_EXT_SRGB, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cap == ICAP_EXT_SRGB) SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
        ASSERT_EQ(SetOne(c.cap, TWTY_UINT16, c.value), TWRC_SUCCESS) << Status();
        window = EnableWithWindow();
        ASSERT_NE(window, nullptr);
        Ui_EasyModeClass* f = window->GetForm();
        EXPECT_FALSE(f->AssistedScanButton->isEnabled());
        const bool carrier = c.cap == ICAP_EXT_CARRIERSHEETTYPE;
        EXPECT_EQ(f->ScanTypeComboBox->isEnabled(), !carrier);
        if (carrier) {
            EXPECT_EQ(f->ScanTypeComboBox->toolTip(),
                      "<qt/>This setting is invalid when Carrier sheet scanning is enabled.");
        }
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(c.cap, TWTY_UINT16, 0), TWRC_SUCCESS) << Status();
    }
    // Colour pages without sRGB allow it again.
    window = EnableWithWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetForm()->AssistedScanButton->isEnabled());
}

}  // namespace
