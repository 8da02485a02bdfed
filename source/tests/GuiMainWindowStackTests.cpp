// The detailed settings window as an application meets it: the source
// enabled with its interface through the data source manager, with the
// real scanctl, support library, pipeline core and simulated scanner below
// it. The window's controls reach their capabilities, a refused value is
// reported and the control shows the source's value again, a change
// selects the working settings, and Scan pressed in the window carries the
// pages to the application.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanSetting.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/dialogs/Ui_SettingFileDlgEx.h"
#include "gui/twsourcegui/easymode/Ui_EasyModeClass.h"
#include "gui/twsourcegui/mainwindow/EasyMode.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/mainwindow/GuiObjectParts.h"
#include "gui/twsourcegui/preview/PreviewDialog.h"
#include "gui/twsourcegui/preview/PreviewMode.h"
#include "gui/twsourcegui/preview/PreviewUtilClass.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";
std::vector<TW_UINT16> g_notices;  // what the application's callback received

TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void*) {
    if (dg == DG_CONTROL && dat == DAT_NULL) g_notices.push_back(msg);
    return TWRC_SUCCESS;
}

TW_FIX32 Fix(float v) {
    const int32_t raw = static_cast<int32_t>(v * 65536.0f + 0.5f);
    return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xFFFF)};
}

// A press of the left button, as the level-3 buttons take their choice.
void Press(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Runs action on the next modal box or dialog once it shows.
void WhenModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        if (QWidget* modal = QApplication::activeModalWidget()) return action(modal);
        WhenModal(action);
    });
}

class MainWindowStack : public ::testing::Test {
protected:
    static constexpr int kWidth = 850, kLength = 1100;  // letter at 100 dpi

    void SetUp() override {
        static int argc = 1;
        static char name[] = "twsource_xfer_stack_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        plat::SetMessageBoxHeadless(true);
        twtest::UseTestSources();
        g_notices.clear();
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\nSCAN-COLOR-DEVICE|ALL\n";
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << Status();
        opened_ = true;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
    }
    void TearDown() override {
        if (opened_) {
            TW_PENDINGXFERS p{};
            Call(DAT_PENDINGXFERS, MSG_RESET, &p);
            TW_USERINTERFACE ui{};
            Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        }
        app_.CloseDsm();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    TW_UINT16 Status() {
        TW_STATUS st{};
        app_.Dsm(DAT_STATUS, MSG_GET, &st, opened_ ? &src_ : nullptr);
        return st.ConditionCode;
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    // The application's MSG_GETCURRENT: the item as a number (a FIX32's whole part).
    int64_t Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        if (b.size() < 6) return -1;
        const uint16_t type = static_cast<uint16_t>(b[0] | b[1] << 8);
        if (type == TWTY_FIX32) return static_cast<int16_t>(b[2] | b[3] << 8);
        uint32_t v = 0;
        std::memcpy(&v, &b[2], type == TWTY_UINT32 || type == TWTY_INT32 ? 4 : 2);
        return v;
    }
    // A simplex grey batch of count pages at 100 dpi over the letter page.
    void SetUpBatch(int count) {
        ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
        SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE);
        for (TW_UINT16 axis : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            capstest::AppCap res(axis, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(100, 0));
            Call(DAT_CAPABILITY, MSG_SET, &res.cap);
        }
        TW_IMAGELAYOUT layout{};
        layout.Frame = TW_FRAME{Fix(0), Fix(0), Fix(8.5f), Fix(11)};
        layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 0xFFFFFFFF;
        ASSERT_EQ(Call(DAT_IMAGELAYOUT, MSG_SET, &layout, DG_IMAGE), TWRC_SUCCESS) << Status();
        SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(count));
    }
    // MSG_ENABLEDS with the window: the detailed settings window shown.
    AddHookMode* EnableWithTheWindow() {
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<AddHookMode*>(w)) {
                QT_UI* owner = window->GetOwnerUi();
                if (owner->GetDialogKind() != 2) owner->EasyModetoBasicMode();
                return window->isVisible() ? window : nullptr;
            }
        return nullptr;
    }
    template <class T = QWidget>
    static T* Control(AddHookMode* window, const char* name) {
        return window->findChild<T*>(QLatin1String(name));
    }

    twtest::App app_{"Window App"};
    TW_IDENTITY src_{};
    bool opened_ = false;
};

// Scan in the window starts the scan: the application is told a transfer
// is ready and receives every page of the batch.
TEST_F(MainWindowStack, ScanInTheWindowCarriesThePagesToTheApplication) {
    SetUpBatch(2);
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(g_notices.empty());  // nothing is scanned until the user asks
    Ui_AddHookModeClass& form = *window->GetForm();
    EXPECT_EQ(form.stackedWidget->currentWidget(), form.BasicPage);
    plat::test::TakeWindowShot(window, "twsource_detailed_window_enabled");
    form.ScanButton->click();
    ASSERT_FALSE(g_notices.empty()) << Status();
    EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DAT_IMAGEINFO, MSG_GET, &info, DG_IMAGE), TWRC_SUCCESS) << Status();
        EXPECT_NEAR(+info.ImageWidth, kWidth, 4);
        EXPECT_EQ(+info.ImageLength, kLength);
        EXPECT_EQ(+info.PixelType, TWPT_GRAY);
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(Call(DAT_IMAGENATIVEXFER, MSG_GET, &dib, DG_IMAGE), TWRC_XFERDONE) << Status();
        ASSERT_NE(dib, nullptr);
        const std::vector<uint8_t> bytes = capstest::Take(dib);
        int32_t height = 0;
        ASSERT_GE(bytes.size(), 40u);
        std::memcpy(&height, &bytes[8], 4);
        EXPECT_EQ(height, kLength);
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        EXPECT_EQ(+p.Count, page == 0 ? 0xFFFF : 0);
    }
    // The window stays for the next scan; the disable takes it down.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(form.OperationFrame->isEnabled());
    TW_USERINTERFACE off{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<AddHookMode*>(w), nullptr);
}

// A choice reaches its capability; one the source refuses is reported and
// its buttons show the source's choice again.
TEST_F(MainWindowStack, ChoicesReachTheSourceAndARefusalShowsTheSourcesValue) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    const struct {
        const char* button;
        TW_UINT16 cap;
        int64_t value;
    } choices[] = {{"dpi200Button", ICAP_XRESOLUTION, 200},
                   {"dpi300Button", ICAP_XRESOLUTION, 300},
                   {"GrayScaleButton", ICAP_PIXELTYPE, TWPT_GRAY},
                   {"BlackandWhiteButton", ICAP_PIXELTYPE, TWPT_BW},
                   {"ADFFrontButton", CAP_DUPLEXENABLED, 0},
                   {"DuplexButton", CAP_DUPLEXENABLED, 1}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.button);
        auto* button = Control<Lv3CustomButton>(window, c.button);
        ASSERT_NE(button, nullptr);
        Press(button);
        EXPECT_EQ(Current(c.cap), c.value);
        EXPECT_TRUE(button->isChecked());
    }

    // A number with its unit: the custom resolution; ignored while the
    // program rewrites the length fields.
    auto* custom = Control<CustomSpinBox>(window, "CustomResolutionSpinBox");
    ASSERT_NE(custom, nullptr);
    emit custom->ValueChanged(120, 250.0, 0);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 250);
    window->lengthSignalsEnabled = false;
    emit custom->ValueChanged(120, 260.0, 0);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 250);
    window->lengthSignalsEnabled = true;

    // Under the halftone method the source takes no edge extraction: the
    // refusal's box names the capability, and the choice shown before stays.
    Press(Control(window, "HalftoneButton"));
    Press(Control(window, "BSharpnessNone"));
    ASSERT_TRUE(Control<Lv3CustomButton>(window, "BSharpnessNone")->isChecked());
    const int64_t before = Current(ICAP_EXT_BINEMPHASIS);
    QString reported;
    WhenModal([&reported](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) reported = box->text();
        modal->close();
    });
    Press(Control(window, "BSharpnessEdgeExtract"));
    EXPECT_TRUE(reported.startsWith("Internal Error\nCapID=0xA01A")) << reported.toStdString();
    EXPECT_EQ(Current(ICAP_EXT_BINEMPHASIS), before);
    EXPECT_TRUE(Control<Lv3CustomButton>(window, "BSharpnessNone")->isChecked());
    EXPECT_FALSE(Control<Lv3CustomButton>(window, "BSharpnessEdgeExtract")->isChecked());
}

// A successful change leaves the stored profile: the working settings are
// selected.
TEST_F(MainWindowStack, AChangeSelectsTheWorkingSettings) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    QT_UI* owner = window->GetOwnerUi();
    auto* store = static_cast<CScanSetting*>(owner->GetCScanSettingInstance());
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->SaveW(1, u"Office", 0), 0u);
    owner->UpdateProfileList();
    QComboBox* combo = window->GetForm()->ProfileCombo;
    ASSERT_GE(combo->count(), 2);
    const int office = combo->findData(1);
    ASSERT_GE(office, 1);
    combo->setCurrentIndex(office);
    owner->SetCurrentProfileIndex(1);

    Press(Control(window, "dpi400Button"));
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 400);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(owner->GetCurrentProfileIndex(), 0);
    EXPECT_TRUE(combo->itemText(office).startsWith("001 : Office"));
}

// Save in the profile bar: the save-profile dialog stores the working
// settings as a new profile under the description typed, and both lists
// show it selected; a cancelled dialog stores nothing.
TEST_F(MainWindowStack, SaveStoresTheSettingsAsANewProfile) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    QT_UI* owner = window->GetOwnerUi();
    Ui_AddHookModeClass& f = *window->GetForm();
    ASSERT_TRUE(f.SaveButton->isEnabled());
    const int before = f.ProfileCombo->count();
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        bool asked = false;
        WhenModal([&asked, save](QWidget* modal) {
            auto* dialog = qobject_cast<SettingFileDlgEx*>(modal);
            asked = dialog != nullptr;
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->GetForm()->DescriptionSaveAsEdit->setText("Letters");
            (save ? dialog->GetForm()->OKButton : dialog->GetForm()->CancelButton)->click();
        });
        f.SaveButton->click();
        EXPECT_TRUE(asked);
        EXPECT_EQ(f.ProfileCombo->count(), save ? before + 1 : before);
    }
    const int32_t id = owner->GetCurrentProfileIndex();
    ASSERT_GT(id, 0);
    EXPECT_EQ(f.ProfileCombo->currentData().toInt(), id);
    EXPECT_TRUE(f.ProfileCombo->currentText().endsWith(" : Letters")) << f.ProfileCombo->currentText().toStdString();
    QComboBox* simple = owner->GetEasyModeInstance()->GetForm()->ProfileCombo;
    EXPECT_EQ(simple->currentText(), f.ProfileCombo->currentText());
}

// The stream controls follow the image mode and the sides: the buttons of
// the edited side's output images, the current one checked and titled; a
// tab or a stream button chooses the stream and keeps the profile selection.
TEST_F(MainWindowStack, StreamControlsFollowTheImageModeAndTheSides) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    QT_UI* owner = window->GetOwnerUi();
    Press(f.MultiImageButton);
    ASSERT_EQ(GuiMultiImageState(window).GetMultiImageMode(), 3);
    window->RefreshStreamButtons();
    EXPECT_FALSE(f.FrontMultiStream1Button->isHidden());
    EXPECT_TRUE(f.FrontMultiStream1Button->isChecked());
    EXPECT_TRUE(f.FrontSingleBnWButton->isHidden());
    EXPECT_TRUE(f.BackMultiStream1Button->isHidden());
    EXPECT_EQ(f.FrontMultiStream1Button->GetText(), "1st");

    owner->SetCurrentProfileIndex(5);
    f.MultiStreamTabBar->setCurrentIndex(1);  // as the user's click
    EXPECT_EQ(GuiMultiImageState(window).GetStreamKind(), 2);
    EXPECT_EQ(owner->GetCurrentProfileIndex(), 5);
    window->RefreshStreamButtons();
    EXPECT_TRUE(f.FrontMultiStream2Button->isChecked());
    // The panel is usable with the resolution section open.
    EXPECT_FALSE(f.MultiStreamSettingScrollArea->isEnabled());
    f.ResolutionButton->setChecked(true);
    window->CustomButtonSelectChange(true);
    ASSERT_TRUE(f.MultiStreamSettingScrollArea->isEnabled());
    EXPECT_TRUE(f.MultiStreamSettingScrollArea->isVisible());
    Press(f.FrontMultiStream1Button);
    EXPECT_EQ(GuiMultiImageState(window).GetStreamKind(), 1);
    EXPECT_EQ(owner->GetCurrentProfileIndex(), 5);

    // Both sides, set individually: the side tabs and the back's buttons.
    Press(f.DuplexButton);
    emit f.OptionToolButton->ToolButtonTriggered(2, true);
    ASSERT_TRUE(GuiMultiImageState(window).IsIndividualSetting());
    window->RefreshIndividualTabBar();
    EXPECT_FALSE(f.IndividualTabBar->isHidden());
    EXPECT_EQ(f.IndividualTabBar->currentIndex(), 0);
    EXPECT_EQ(f.IndividualTabBar->tabText(0), "Front");
    window->RefreshStreamButtons();
    EXPECT_FALSE(f.BackMultiStream1Button->isHidden());
    EXPECT_EQ(f.FrontMultiStream1Button->GetText(), "Front 1st");
    EXPECT_EQ(f.BackMultiStream1Button->GetText(), "Back 1st");
    EXPECT_EQ(f.BackMultiStream1Button->toolTip(),
              "<qt/>Configure settings for the [1st] output image of the documents scanned by the feeder (back side).");
    Press(f.BackMultiStream1Button);
    EXPECT_EQ(Current(CAP_CAMERASIDE), TWCS_BOTTOM);
    window->RefreshIndividualTabBar();
    EXPECT_EQ(f.IndividualTabBar->currentIndex(), 1);
}

// After a change, a page switch or a profile load every control is read
// again: the image-mode panels, the paper-size panel of the carrier sheet,
// the sections the scanner offers and the current-stream panel.
TEST_F(MainWindowStack, TheRefreshFollowsTheSourceAfterEachChange) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    // One image: no sub-panel, and no stream panel on any page.
    Press(f.GrayScaleButton);
    EXPECT_TRUE(f.MultiImageFrame->isHidden());
    EXPECT_TRUE(f.AutoColorDetectionFrame->isHidden());
    EXPECT_TRUE(f.ImageModeLine->isHidden());
    for (Lv1CustomButton* page : {f.ImageProcessingButton, f.PageProcessingButton, f.BasicButton}) {
        page->click();
        EXPECT_FALSE(f.MultiStreamSettingScrollArea->isVisible()) << page->objectName().toStdString();
    }
    // Multi image output: its panel and tabs; automatic colour: its own.
    Press(f.MultiImageButton);
    EXPECT_FALSE(f.MultiImageFrame->isHidden());
    EXPECT_FALSE(f.MultiStreamTabBar->isHidden());
    EXPECT_TRUE(f.AutoColorDetectionFrame->isHidden());
    Press(f.AutoColorDetectionButton);
    EXPECT_FALSE(f.AutoColorDetectionFrame->isHidden());
    EXPECT_TRUE(f.MultiImageFrame->isHidden());
    EXPECT_FALSE(f.ImageModeLine->isHidden());
    Press(f.GrayScaleButton);

    // A setting changed behind the controls shows after the full refresh.
    Press(f.dpi200Button);
    window->SetCapFloat(ICAP_XRESOLUTION, 300.0f);
    EXPECT_TRUE(f.dpi200Button->isChecked());
    window->RefreshAllControls();
    EXPECT_TRUE(f.dpi300Button->isChecked());
    EXPECT_FALSE(f.dpi200Button->isChecked());

    // The paper-size panel follows the carrier sheet.
    if (window->carrierSheetSupported) {
        EXPECT_FALSE(f.CarrierSheetButton->isHidden());
        Press(f.CarrierSheetDoublePageSpread);
        if (f.CarrierSheetDoublePageSpread->isChecked()) {
            EXPECT_FALSE(f.CarrierSheetSpreadPaperSizeFrame->isHidden());
            EXPECT_TRUE(f.NormalPaperSizeFrame->isHidden());
        }
        Press(f.CarrierSheetOff);
        EXPECT_FALSE(f.NormalPaperSizeFrame->isHidden());
        EXPECT_TRUE(f.CarrierSheetSpreadPaperSizeFrame->isHidden());
    } else {
        EXPECT_TRUE(f.CarrierSheetButton->isHidden());
    }
    // Sections the scanner lacks are hidden; the rights of a user who is no
    // administrator hold the configuration.
    EXPECT_EQ(Control(window, "PrePickButton")->isHidden(), !window->prePickSupported);
    EXPECT_EQ(Control(window, "BarcodeButton")->isHidden(), !window->barcodeSupported);
    EXPECT_EQ(f.ConfigButton->isEnabled(), window->GetOwnerUi()->IsUserAdmin());
}

// The scan-mode question answered with Cancel closes the dialog: the
// application is asked to close the source.
TEST_F(MainWindowStack, TheScanModeQuestionCancelledAsksToCloseTheSource) {
    SetUpBatch(1);
    ASSERT_EQ(SetOne(ICAP_EXT_A032, TWTY_UINT16, 2), TWRC_SUCCESS) << Status();
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    bool asked = false;
    WhenModal([&asked](QWidget* modal) {
        auto* question = qobject_cast<SelectingScanMode*>(modal);
        asked = question != nullptr;
        if (question) question->on_CancelButton_clicked();
        else modal->close();
    });
    window->GetForm()->ScanButton->click();
    EXPECT_TRUE(asked);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0], MSG_CLOSEDSREQ);
}

// A preview scan from the window: the window is busy until the fetch has
// ended, the preview window shows the page, and Scan discards it. (The
// preview reads in colour; the test pipeline keeps colour pages colour.)
TEST_F(MainWindowStack, PreviewFetchesAPageAndScanDiscardsIt) {
    SetUpBatch(2);
    SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    PreviewMode* preview = window->GetOwnerUi()->GetPreviewModeInstance();
    QSignalSpy finished(preview, &PreviewMode::GetPreviewFinished);
    window->GetForm()->PreviewButton->click();
    EXPECT_TRUE(window->IsOperationBusy() || finished.count() == 1);
    ASSERT_TRUE(finished.count() == 1 || finished.wait(60000));
    EXPECT_FALSE(window->IsOperationBusy());
    ASSERT_TRUE(preview->IsPreviewWindowVisible());
    auto* image = preview->GetPreviewWindow()->findChild<QLabel*>("PreviewImage");
    auto* status = preview->GetPreviewWindow()->findChild<QLabel*>("PreviewStatus");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(status, nullptr);
    // The window shows the page with its image information.
    EXPECT_TRUE(preview->GetPreviewWindow()->Util()->Info().valid);
    EXPECT_FALSE(image->pixmap().isNull());
    EXPECT_TRUE(status->text().isEmpty()) << status->text().toStdString();
    EXPECT_EQ(preview->GetPreviewPixelType(), TWPT_RGB);
    // Scan first drops the preview.
    window->GetForm()->ScanButton->click();
    EXPECT_TRUE(image->pixmap().isNull());
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
}

// What a change does to a shown preview: a setting without effect on it
// or one the preview re-processes asks nothing; one that needs a new scan
// asks first, and Cancel keeps the setting and the page while OK applies
// it and drops the page; an image-mode choice asks only when it leaves the
// streams of automatic colour detection. A scanning area drawn in the
// preview is set without a question and selects the working settings.
TEST_F(MainWindowStack, AChangeWithAPreviewShownAsksWhenThePageMustBeScannedAgain) {
    SetUpBatch(3);
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    PreviewMode* preview = window->GetOwnerUi()->GetPreviewModeInstance();
    QSignalSpy finished(preview, &PreviewMode::GetPreviewFinished);
    f.PreviewButton->click();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(60000));
    ASSERT_TRUE(preview->IsPreviewWindowVisible());
    auto* image = preview->GetPreviewWindow()->findChild<QLabel*>("PreviewImage");
    ASSERT_FALSE(image->pixmap().isNull());

    // The next question box, if any, is answered with the button given.
    struct Question {
        bool asked = false;
        QString text;
    };
    const auto change = [](QWidget* control, QMessageBox::StandardButton answer) {
        auto question = std::make_shared<Question>();
        QTimer::singleShot(0, [question, answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question->asked = true;
                question->text = box->text();
                box->button(answer)->click();
            }
        });
        Press(control);
        QCoreApplication::processEvents();
        return *question;
    };
    const QString rescan =
        "To reflect the changes in settings on the preview image, you need to rescan the document.\n"
        "Do you want to change the current settings?";

    // No effect on the preview, and one re-processed: no question.
    EXPECT_FALSE(change(Control(window, "PrePickOn"), QMessageBox::Cancel).asked);
    EXPECT_EQ(Current(CAP_EXT_PREPICK), 1);
    EXPECT_FALSE(change(Control(window, "GImageInverseEnable"), QMessageBox::Cancel).asked);
    EXPECT_EQ(Current(ICAP_EXT_IMAGEINVERSE), 1);
    EXPECT_EQ(preview->GetState(), 0);
    EXPECT_FALSE(image->pixmap().isNull());
    // A new resolution needs a new scan: Cancel keeps both.
    Question q = change(f.dpi300Button, QMessageBox::Cancel);
    EXPECT_TRUE(q.asked);
    EXPECT_EQ(q.text, rescan);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 100);
    EXPECT_FALSE(image->pixmap().isNull());
    // OK applies it and drops the page, which is then out of date.
    EXPECT_TRUE(change(f.dpi300Button, QMessageBox::Ok).asked);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 300);
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_EQ(preview->GetState(), 1);

    // Image modes: from one image nothing asks; within automatic colour
    // detection a choice among its streams asks nothing, multi image output does.
    EXPECT_FALSE(change(f.AutoColorDetectionButton, QMessageBox::Cancel).asked);
    ASSERT_EQ(GuiMultiImageState(window).GetMultiImageMode(), 2);
    EXPECT_FALSE(change(f.GrayScaleButton, QMessageBox::Cancel).asked);
    EXPECT_EQ(Current(ICAP_PIXELTYPE), TWPT_GRAY);
    EXPECT_FALSE(change(f.AutoColorDetectionButton, QMessageBox::Cancel).asked);
    EXPECT_TRUE(change(f.MultiImageButton, QMessageBox::Cancel).asked);
    EXPECT_EQ(GuiMultiImageState(window).GetMultiImageMode(), 2);

    // A scanning area drawn in the preview: set at once, from the preview.
    QT_UI* owner = window->GetOwnerUi();
    owner->SetCurrentProfileIndex(3);
    const TW_FRAME area{Fix(0.5f), Fix(1), Fix(4), Fix(5)};
    window->ApplyPreviewRect(364, ICAP_EXT_FRAMES_INDUNIT, area);
    EXPECT_EQ(window->detectionAreaSource, 8);
    EXPECT_EQ(owner->GetCurrentProfileIndex(), 0);
    TW_CAPABILITY cap{ICAP_EXT_FRAMES_INDUNIT, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS) << Status();
    const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
    ASSERT_GE(b.size(), 2u + sizeof(TW_FRAME));
    TW_FRAME now{};
    std::memcpy(&now, &b[b.size() - sizeof(TW_FRAME)], sizeof now);
    EXPECT_EQ(now.Right.Whole, 4);
    EXPECT_EQ(now.Bottom.Whole, 5);
}

// Settings only: OK keeps the settings and says so, the title bar's close
// asks to close the source.
TEST_F(MainWindowStack, SettingsOnlyEndsWithOkOrCancel) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        g_notices.clear();
        TW_USERINTERFACE ui{};
        ui.ShowUI = 1;
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_SUCCESS) << Status();
        AddHookMode* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<AddHookMode*>(w)) window = candidate;
        ASSERT_NE(window, nullptr);
        if (window->GetOwnerUi()->GetDialogKind() != 2) window->GetOwnerUi()->EasyModetoBasicMode();
        Ui_AddHookModeClass& f = *window->GetForm();
        EXPECT_FALSE(f.ScanButton->isEnabled());
        EXPECT_EQ(f.CloseButton->text(), "OK");
        if (ok) f.CloseButton->click();
        else EXPECT_FALSE(window->close());
        ASSERT_EQ(g_notices.size(), 1u);
        EXPECT_EQ(g_notices[0], ok ? MSG_CLOSEDSOK : MSG_CLOSEDSREQ);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    }
}

// Each page of the window, as the real source shows it: a choice on the
// page reaches its capability, and the page is pictured. The image pages
// follow the image mode chosen on the Basic page.
TEST_F(MainWindowStack, ScreenshotOfEachPageAndAChoiceOnItReachesTheSource) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& form = *window->GetForm();
    const struct {
        Lv1CustomButton* navigation;
        const char* imageMode;  // the Basic page's image mode for an image page
        QWidget* page;
        const char* first;  // a choice, then the one whose value is checked
        const char* choice;
        TW_UINT16 cap;
        int64_t value;
        const char* shot;
    } pages[] = {
        {form.ImageProcessingButton, "ColorButton", form.ColorPage, "CPresetNormalButton", "CPresetSoftButton",
         ICAP_EXT_PRESET, 1, "twsource_detailed_colour_page"},
        {form.ImageProcessingButton, "BlackandWhiteButton", form.BlackandWhitePage, "TVQButton",
         "StaticThresholdButton", ICAP_BITDEPTHREDUCTION, TWBR_THRESHOLD, "twsource_detailed_black_and_white_page"},
        {form.ImageProcessingButton, "GrayScaleButton", form.GrayscalePage, "GImageInverseDisable",
         "GImageInverseEnable", ICAP_EXT_IMAGEINVERSE, 1, "twsource_detailed_grayscale_page"},
        {form.PageProcessingButton, nullptr, form.PageProcessingPage, "Rotate000", "Rotate090", ICAP_ROTATION, 90,
         "twsource_detailed_page_processing_page"},
        {form.RecoveryButton, nullptr, form.RecoveryPage, "PrePickOff", "PrePickOn", CAP_EXT_PREPICK, 1,
         "twsource_detailed_paper_feeding_page"},
        {form.BatchProcessingButton, nullptr, form.BatchProcessingPage, "BatchDisableButton", "BatchEnableButton",
         CAP_JOBCONTROL, 1, "twsource_detailed_batch_processing_page"},
        {form.Lv1EndorserButton, nullptr, form.EndorserPage, "EndorserDisableButton", "EndorserEnableButton",
         ICAP_EXT_DIGITALENDORSERENABLED, 1, "twsource_detailed_endorser_page"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.shot);
        if (p.imageMode) {
            form.BasicButton->click();
            Press(Control(window, p.imageMode));
        }
        p.navigation->click();
        ASSERT_EQ(form.stackedWidget->currentWidget(), p.imageMode ? form.ImageProcessingPage : p.page);
        if (p.imageMode) EXPECT_EQ(form.ImageModeStackedWidget->currentWidget(), p.page);
        auto* choice = Control<Lv3CustomButton>(window, p.choice);
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(p.page->isAncestorOf(choice));
        Press(Control(window, p.first));
        Press(choice);
        EXPECT_EQ(Current(p.cap), p.value);
        EXPECT_TRUE(choice->isChecked());
        plat::test::TakeWindowShot(window, p.shot);
    }
    form.AboutButton->click();
    EXPECT_EQ(form.stackedWidget->currentWidget(), form.AboutPage);
    plat::test::TakeWindowShot(window, "twsource_detailed_about_page");
}

}  // namespace
