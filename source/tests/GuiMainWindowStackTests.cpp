// The detailed settings window as an application meets it: the source
// enabled with its interface through the data source manager, with the
// real scanctl, support library, pipeline core and simulated scanner below
// it. The window's controls reach their capabilities, a refused value is
// reported and the control shows the source's value again, a change
// selects the working settings, and Scan pressed in the window carries the
// pages to the application.
#include "KorvaneVersion.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanSetting.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/GuiCurrentValueDialog.h"
#include "gui/twsourcegui/dialogs/GuiCurrentValues.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/dialogs/VersionDialog.h"
#include "gui/twsourcegui/dialogs/Ui_SettingFileDlgEx.h"
#include "gui/twsourcegui/easymode/Ui_EasyModeClass.h"
#include "gui/twsourcegui/mainwindow/EasyMode.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/mainwindow/GuiObjectParts.h"
#include "gui/preview/CustomGraphicsView.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/preview/PreviewStatusBar.h"
#include "gui/preview/RulerView.h"
#include "gui/preview/Ui_PreviewWindow.h"
#include "gui/preview/PreviewMode.h"
#include "gui/preview/PreviewUtilClass.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/widgets/CustomLabel.h"
#include "gui/twsourcegui/widgets/CustomMessageBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"

#include "source/tests/SimControl.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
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

#include "source/tests/MainWindowStackFixture.h"

namespace {

using namespace windowstack;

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

// The scanner's Scan button, pressed while the window is open, starts the
// scan as the window's Scan does: the poll reads the panel through the
// real source, scanctl and simulated scanner.
TEST_F(MainWindowStack, ThePanelsScanButtonStartsTheScanInTheWindow) {
    SetUpBatch(1);
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetOwnerUi()->GetPanelTimer(), nullptr);
    ASSERT_TRUE(window->operationPanelSupported);
    window->SetCapInt(CAP_EXT_OPERATIONPANELENABLED, 1);  // the Scan button, as the configuration can set it
    ASSERT_EQ(stacktest::SimControl("button start 0"), 0);
    struct Release {
        ~Release() { stacktest::SimControl("button none"); }
    } release;
    EXPECT_TRUE(QTest::qWaitFor([] { return !g_notices.empty(); }, 10000));
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(DAT_IMAGEINFO, MSG_GET, &info, DG_IMAGE), TWRC_SUCCESS) << Status();
    EXPECT_EQ(+info.ImageLength, kLength);
}

// With the scan-mode question open the panel answers it: the main poll
// stops, the dialog's own poll takes the Scan button as Scan.
TEST_F(MainWindowStack, ThePanelAnswersTheScanModeQuestion) {
    SetUpBatch(1);
    ASSERT_EQ(SetOne(ICAP_EXT_A032, TWTY_UINT16, 2), TWRC_SUCCESS) << Status();
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->operationPanelSupported);
    window->SetCapInt(CAP_EXT_OPERATIONPANELENABLED, 1);  // the Scan button, as the configuration can set it
    OperationPannelTimer* mainTimer = window->GetOwnerUi()->GetPanelTimer();
    ASSERT_NE(mainTimer, nullptr);
    struct Release {
        ~Release() { stacktest::SimControl("button none"); }
    } release;
    bool asked = false, mainStopped = false;
    WhenModal([&](QWidget* modal) {
        asked = qobject_cast<SelectingScanMode*>(modal) != nullptr;
        mainStopped = !mainTimer->isActive();
        if (!asked) modal->close();
        else stacktest::SimControl("button start 0");
    });
    window->GetForm()->ScanButton->click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(mainStopped);
    EXPECT_TRUE(mainTimer->isActive());
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
}

// At the end of a batch read continuously the panel answers "Continue
// scanning?": the box polls in place of the window, the Scan button reads
// on with the sheets loaded meanwhile, and the window polls again after.
TEST_F(MainWindowStack, ThePanelContinuesScanningFromTheQuestion) {
    SetUpBatch(1);
    SetOne(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF);
    ASSERT_EQ(SetOne(CAP_EXT_CONTINUEREADENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    struct Release {
        ~Release() { stacktest::SimControl("reset"); }
    } release;
    ASSERT_EQ(stacktest::SimControl("pages generated 1"), 0);
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    window->SetCapInt(CAP_EXT_OPERATIONPANELENABLED, 1);  // the Scan button, as the configuration can set it
    OperationPannelTimer* mainTimer = window->GetOwnerUi()->GetPanelTimer();
    ASSERT_NE(mainTimer, nullptr);
    window->GetForm()->ScanButton->click();
    ASSERT_FALSE(g_notices.empty()) << Status();
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Call(DAT_IMAGENATIVEXFER, MSG_GET, &dib, DG_IMAGE), TWRC_XFERDONE) << Status();
    capstest::Take(dib);
    bool asked = false, mainStopped = false;
    WhenModal([&](QWidget* modal) {
        asked = qobject_cast<CustomMessageBox*>(modal) != nullptr;
        mainStopped = !mainTimer->isActive();
        if (!asked) return static_cast<void>(modal->close());
        stacktest::SimControl("pages generated 1");
        stacktest::SimControl("button start 0");
        QTimer::singleShot(8000, modal, [modal] { modal->close(); });  // a box the panel left open
    });
    TW_PENDINGXFERS p{};
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
    stacktest::SimControl("button none");
    EXPECT_TRUE(asked);
    EXPECT_TRUE(mainStopped);
    EXPECT_TRUE(mainTimer->isActive());
    EXPECT_EQ(+p.Count, 0xFFFF);
    dib = nullptr;
    EXPECT_EQ(Call(DAT_IMAGENATIVEXFER, MSG_GET, &dib, DG_IMAGE), TWRC_XFERDONE) << Status();
    if (dib) capstest::Take(dib);
}

// Each section's template decides its counter's range and sample line: a
// counter above the new maximum is lowered in the source too. Only the
// digital endorser's template is written back into its field. The step
// and the offsets follow their capabilities.
TEST_F(MainWindowStack, TheEndorserTemplatesSetTheCountersRangeAndTheSample) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    f.Lv1EndorserButton->click();
    const struct {
        const char* name;
        bool shown;  // the model has the section
        CustomSpinBox* text;
        QtUiUniqueID textItem;
        CustomSpinBox* counter;
        QtUiUniqueID counterItem;
        TW_UINT16 counterCap;  // as the application reads the counter
        QLabel* sample;
        void (AddHookMode::*apply)();
        bool writesBack;
    } sections[] = {
        {"imprinter", window->printerSupported, f.ImprinterStringEdit, 470, f.ImprinterCounterWidget, 468,
         CAP_ENDORSER, f.label_ImprinterStringSample, &AddHookMode::ApplyImprinterString, false},
        {"digital endorser", true, f.EndorserStringEdit, 480, f.EndorserCounterWidget, 478,
         ICAP_EXT_DIGITALENDORSER, f.label_EndorserStringSample, &AddHookMode::ApplyEndorserString, true},
    };
    for (const auto& s : sections) {
        SCOPED_TRACE(s.name);
        if (!s.shown) continue;
        const auto typeTemplate = [&s](const char* text) {
            s.text->SetText(text);
            emit s.text->ValueChanged(s.textItem, QString(text), true);
        };
        typeTemplate("A%05ud");
        EXPECT_EQ(s.counter->Maximum(), 99999);
        emit s.counter->ValueChanged(s.counterItem, 12345.0, 0);
        EXPECT_EQ(Current(s.counterCap), 12345);
        EXPECT_EQ(s.sample->text(), "A12345");
        EXPECT_EQ(s.sample->toolTip(), "<qt/>A12345");

        typeTemplate("B%03ud");
        EXPECT_EQ(s.counter->Maximum(), 999);
        EXPECT_EQ(s.counter->Value(), 999);
        EXPECT_EQ(Current(s.counterCap), 999);
        EXPECT_EQ(s.sample->text(), "B999");
        // A template without a counter counts as eight digits: the
        // counter keeps its value.
        typeTemplate("C");
        EXPECT_EQ(s.counter->Maximum(), 99999999);
        EXPECT_EQ(Current(s.counterCap), 999);
        EXPECT_EQ(s.sample->text(), "C");
        typeTemplate("B%03ud");
        s.text->SetText("typed");
        (window->*s.apply)();
        EXPECT_EQ(s.text->GetValueText(), s.writesBack ? "B%03ud" : "typed");
    }

    // The step as a signed number; the frame stays as it was for TWAIN.
    window->SetCapInt(ICAP_EXT_DIGITALENDORSERCOUNTERSTEP, -1);
    window->RefreshEndorserCounterStep();
    EXPECT_EQ(f.EndorserCounterStep->Value(), -1);
    EXPECT_TRUE(f.EndorserStepFrame->isEnabled());

    // The positions in the unit of their unit capability, 0 up to the
    // source's maxima: the endorser's X and Y offsets and, where the model
    // has an imprinter, its start position.
    const struct {
        TW_UINT16 unit;
        double perInch;
        const char* shown;
    } units[] = {{TWUN_CENTIMETERS, 25.4, "[mm]"}, {TWUN_INCHES, 1.0, "[inch]"}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.shown);
        window->SetCapInt(ICAP_EXT_DIGITALENDORSERPOSITIONUNIT, u.unit);
        window->RefreshEndorserOffsets();
        EXPECT_TRUE(window->lengthSignalsEnabled);
        struct Field {
            CustomSpinBox* field;
            double maximum;
        };
        std::vector<Field> fields = {{f.EndorserXOffsetWidget, window->GetDigitalEndorserXOffsetMax()},
                                     {f.EndorserYOffsetWidget, window->GetDigitalEndorserYOffsetMax()}};
        if (window->printerSupported) {
            window->SetCapInt(ICAP_EXT_PRINTPOSITIONUNIT, u.unit);
            window->RefreshImprinterPosition();
            EXPECT_TRUE(window->lengthSignalsEnabled);
            fields.push_back({f.StartPositionWidget, window->GetPrinterVerticalOffsetMax()});
        }
        for (const Field& o : fields) {
            SCOPED_TRACE(o.field->objectName().toStdString());
            EXPECT_NEAR(o.field->Maximum(), o.maximum / 1200.0 * u.perInch, 0.05);
            EXPECT_EQ(o.field->Minimum(), 0);
            EXPECT_TRUE(o.field->GetValueText().endsWith(u.shown)) << o.field->GetValueText().toStdString();
        }
    }
}

// The ISIS connector's templates may set their own counter step: it goes
// into the source and the step frame is disabled; a template without one
// enables the frame again and leaves the step as it was.
class IsisWindowStack : public MainWindowStack {
protected:
    IsisWindowStack() { std::strcpy(app_.id.ProductFamily, "ISIS-Linker"); }
};

// For the ISIS connector the about page shows the connector's part in
// place of the TWAIN version.
TEST_F(IsisWindowStack, TheAboutPageShowsTheConnectorsPart) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetDsType(), 1);
    QWidget* page = window->GetForm()->VersionWidget;
    EXPECT_TRUE(page->findChild<QFrame*>("AboutTwainVersionFrame")->isHidden());
    EXPECT_TRUE(page->findChild<QFrame*>("AboutTwainLogoFrame")->isHidden());
    EXPECT_FALSE(page->findChild<QFrame*>("AboutIsisVersionFrame")->isHidden());
    EXPECT_FALSE(page->findChild<QFrame*>("AboutIsisComponentFrame")->isHidden());
    EXPECT_FALSE(page->findChild<QLabel*>("label_NotCerfified")->isHidden());
}

TEST_F(IsisWindowStack, AnIsisTemplateWithAnIncrementFixesTheCounterStep) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetDsType(), 1);
    Ui_AddHookModeClass& f = *window->GetForm();
    f.Lv1EndorserButton->click();
    const auto typeTemplate = [&f](const char* text) {
        emit f.EndorserStringEdit->ValueChanged(480, QString(text), true);
    };
    typeTemplate("No.%2+5S");
    EXPECT_EQ(Current(ICAP_EXT_DIGITALENDORSERCOUNTERSTEP), 2);
    EXPECT_EQ(f.EndorserCounterStep->Value(), 2);
    EXPECT_FALSE(f.EndorserStepFrame->isEnabled());
    EXPECT_EQ(f.EndorserCounterWidget->Maximum(), 99999);
    EXPECT_EQ(f.EndorserStringEdit->GetValueText(), "No.%2+5S");

    typeTemplate("No.%S");
    EXPECT_TRUE(f.EndorserStepFrame->isEnabled());
    EXPECT_EQ(Current(ICAP_EXT_DIGITALENDORSERCOUNTERSTEP), 2);
}

// ---- the current-value report ----

// The report's lines of the text listing that are page headers, in order.
QStringList Headers(const QStringList& lines) {
    QStringList headers;
    for (const QString& l : lines)
        if (l.startsWith("--------\t")) headers << l.section('\t', 1, 1);
    return headers;
}

// The per-stream value of a report key, stream by stream.
QStringList ValuesOf(GuiCurrentValues& values, const QList<QStringList>& streams, const char* key) {
    const int line = values.GetKeys().indexOf(QLatin1String(key));
    QStringList found;
    for (const QStringList& stream : streams) found << (line >= 0 ? stream.value(line) : QString("no line"));
    return found;
}

// The rows name the window's own controls: each value source is the
// registered control of its item, each list holds its item's button, and
// every caption label and level-2 button named is found.
TEST_F(MainWindowStack, TheReportRowsNameTheWindowsItems) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    const QList<CurrentValueEntry*>& rows = window->GetReportRows();
    ASSERT_EQ(rows.size(), 202);
    GuiCurrentValues& values = *window->GetCurrentValues();
    EXPECT_EQ(values.GetKeys().front(), "ToolButton#1");
    EXPECT_EQ(rows.front()->itemId, 481u);
    int lv2 = 0, labels = 0, carrier = 0, headings = 0, handlers = 0, never = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const CurrentValueEntry& row = *rows[i];
        SCOPED_TRACE(row.reportKey.toStdString() + " item " + std::to_string(row.itemId));
        EXPECT_EQ(values.GetKeys().at(values.GetLineOfRow(i)), row.reportKey);
        QtUiCommonIdItem* item = window->GetRegistry()->GetItem(row.itemId);
        ASSERT_NE(item, nullptr);
        if (row.slider) {
            EXPECT_EQ(row.slider, item->GetWidget2());
        }
        if (row.valueBox) {
            EXPECT_EQ(row.valueBox, item->GetPrimaryWidget());
        }
        if (row.tabBar) {
            EXPECT_EQ(row.tabBar, item->GetTabBar());
        }
        if (row.buttonList) {
            bool holds = false;
            for (unsigned b = 0; b < row.buttonList->Count(); ++b) holds |= row.buttonList->Button(b) == item->GetWidget1();
            EXPECT_TRUE(holds);
            EXPECT_EQ(row.handler, item->GetHandler());
        }
        lv2 += row.lv2Button != nullptr;
        labels += row.captionLabel != nullptr;
        carrier += row.carrierToo;
        headings += row.conditionKind == 15;
        handlers += row.handler != nullptr;
        never += row.itemId == 407 || row.itemId == 410 || row.itemId == 411 ? !row.supported : 0;
    }
    EXPECT_EQ(lv2, 43);
    EXPECT_EQ(labels, 74);
    EXPECT_EQ(carrier, 19);
    EXPECT_EQ(headings, 38);
    EXPECT_EQ(handlers, 73);
    EXPECT_EQ(never, 3);
    // The rows that carry a handler alone carry their group's own: the
    // handler of a choice of that group (the two background smoothings
    // apart, the edge repair not the edge filler).
    const struct {
        int page;
        const char* key;
        QtUiUniqueID item;    // the row's item (0: a handler alone)
        QtUiUniqueID choice;  // an item the same handler serves
    } handlerRows[] = {{3, "Cleanup#1", 0, 248},       {4, "Cleanup#1", 0, 294}, {2, "Cleanup#1", 0, 336},
                       {5, "EdgeCorrection#1", 0, 380}, {6, "MultiFeedDetection#4", 410, 410}};
    for (const auto& h : handlerRows) {
        SCOPED_TRACE(std::string(h.key) + " on page " + std::to_string(h.page));
        const CurrentValueEntry* found = nullptr;
        for (const CurrentValueEntry* row : rows)
            if (row->page == h.page && row->reportKey == h.key && row->itemId == h.item) found = row;
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->handler, nullptr);
        EXPECT_EQ(found->handler, window->GetRegistry()->GetItem(h.choice)->GetHandler());
    }
    // A heading and its group write one line.
    EXPECT_EQ(values.GetLineOfRow(2), values.GetLineOfRow(4));
    EXPECT_EQ(values.GetKeyCount(), 131);
}

// The text listing: a header for each page, the settings of the edited
// stream's image page only (its header again each time its rows resume
// after another image page's), sliders and fields that the settings show.
TEST_F(MainWindowStack, TheTextReportListsEachPageAndTheEditedImageType) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Press(Control(window, "GrayScaleButton"));
    Press(Control(window, "dpi300Button"));
    window->RefreshAllPages();
    GuiCurrentValues& values = *window->GetCurrentValues();
    QStringList lines = values.CollectGuiValues();
    const QStringList headers = Headers(lines);
    ASSERT_FALSE(headers.isEmpty());
    EXPECT_EQ(lines.front(), "--------\tBasic\t--------");
    EXPECT_GE(headers.count("Image (Grayscale)"), 2) << headers.join(", ").toStdString();
    for (const char* page : {"Image", "Page", "Paper Feeding", "Batch", "Endorser", "About"})
        EXPECT_TRUE(headers.contains(page)) << page;
    EXPECT_TRUE(lines.contains("[Image Mode]\t\tGrayscale"));
    EXPECT_TRUE(lines.contains("[Resolution]\t\t300 dpi"));
    EXPECT_TRUE(lines.contains("\tBrightness\t" + Control<CustomSlider>(window, "GBrightnessSlider")->GetValueText()));
    EXPECT_FALSE(lines.join("\n").contains("Black & White Method"));
    // The sharpness level: the emphasis or the de-screen slider on one
    // line, as the sharpness choice has it; none without sharpness.
    for (const auto& [choice, levels] : {std::pair{"GSharpnessNone", 0}, std::pair{"GSharpnessEmphasis", 1},
                                         std::pair{"GSharpnessDeScreen", 1}}) {
        SCOPED_TRACE(choice);
        Press(Control(window, choice));
        window->RefreshAllPages();
        EXPECT_EQ(values.CollectGuiValues().filter(QRegularExpression("^\tLevel\t")).size(), levels);
    }
    // Colour: its own page and its sRGB group.
    Press(Control(window, "ColorButton"));
    window->RefreshAllPages();
    lines = values.CollectGuiValues();
    EXPECT_TRUE(Headers(lines).contains("Image (Color)"));
    EXPECT_FALSE(Headers(lines).contains("Image (Grayscale)"));
    EXPECT_TRUE(lines.contains("[sRGB Output]\t\tOff"));
}

// The table: a column for each output stream; the stream settings are
// put back afterwards. A row valued only while another setting is on (the
// patch-code types) stays empty otherwise.
TEST_F(MainWindowStack, TheReportTableHasAColumnPerOutputStream) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    GuiCurrentValues& values = *window->GetCurrentValues();
    // The paper size's line holds the choice of the list the carrier-sheet
    // type shows: the standard sizes, the spread sizes or the clipping sizes.
    const auto selectedOf = [&window](QtUiUniqueID item) {
        for (const CurrentValueEntry* row : window->GetReportRows())
            if (row->itemId == item && row->buttonList) return row->buttonList->GetSelectedText();
        return QString("no row");
    };
    Press(f.GrayScaleButton);
    QList<QStringList> streams = values.MapStreamValues(values.CollectCapRows());
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams[0].size(), values.GetKeyCount());
    EXPECT_EQ(ValuesOf(values, streams, "ImageMode#1"), QStringList{"Grayscale"});
    EXPECT_EQ(ValuesOf(values, streams, "PaperSize#1"), QStringList{selectedOf(122)});
    EXPECT_EQ(ValuesOf(values, streams, "ImageMode#2"), QStringList{""});
    EXPECT_EQ(ValuesOf(values, streams, "MultiFeedDetection#4"), QStringList{""});
    if (window->patchCodeSupported) {
        EXPECT_EQ(ValuesOf(values, streams, "PatchCode#3"), QStringList{""});
        Press(Control(window, "PatchCodeEnableButton"));
        const QString type1 = ValuesOf(values, values.MapStreamValues(values.CollectCapRows()), "PatchCode#3").front();
        EXPECT_TRUE(type1 == "true" || type1 == "false") << type1.toStdString();
        Press(Control(window, "PatchCodeDisableButton"));
    }
    // A carrier sheet: a column for standard paper, then one for the sheet
    // that holds the tone adjustment only; the media is put back.
    if (window->carrierSheetSupported) {
        Press(f.CarrierSheetDoublePageSpread);
        ASSERT_TRUE(f.CarrierSheetDoublePageSpread->isChecked());
        const int64_t media = Current(ICAP_EXT_CARRIERSHEETMEDIA);
        streams = values.MapStreamValues(values.CollectCapRows());
        ASSERT_EQ(streams.size(), 2);
        EXPECT_EQ(Current(ICAP_EXT_CARRIERSHEETMEDIA), media);
        EXPECT_EQ(ValuesOf(values, streams, "PaperSize#1").front(), selectedOf(173));
        EXPECT_NE(selectedOf(173), selectedOf(178));
        QStringList valued;
        for (int k = 0; k < values.GetKeyCount(); ++k)
            if (!streams[1][k].isEmpty()) valued << values.GetKeys()[k];
        // The tone's choice always; its sliders only while the dependency
        // entries show their frame.
        EXPECT_TRUE(valued.contains("ToneAdjustment#1")) << valued.join(", ").toStdString();
        EXPECT_EQ(valued.filter(QRegularExpression("^ToneAdjustment#")), valued);
        EXPECT_FALSE(streams[0][values.GetKeys().indexOf("Resolution#1")].isEmpty());
        Press(f.CarrierSheetOff);
    }


    // Multi image output: one column per stream in use, each of its image
    // type; the stream being edited stays the first.
    Press(f.MultiImageButton);
    GuiMultiImageState state(window);
    const int kind = state.GetStreamKind();
    streams = values.MapStreamValues(values.CollectCapRows());
    ASSERT_GE(streams.size(), 2);
    EXPECT_EQ(ValuesOf(values, streams, "ImageMode#5").mid(0, 2), (QStringList{"1st", "2nd"}));
    EXPECT_EQ(state.GetStreamKind(), kind);

    // Front and back set on their own: the sides' columns in turn.
    Press(f.GrayScaleButton);
    Press(f.DuplexButton);
    emit f.OptionToolButton->ToolButtonTriggered(2, true);
    ASSERT_TRUE(state.IsIndividualSetting());
    const uint32_t side = state.GetCameraSide();
    streams = values.MapStreamValues(values.CollectCapRows());
    EXPECT_EQ(streams.size(), 2);
    EXPECT_EQ(state.GetCameraSide(), side);
    // The sides' tab bar is reported only while they are set on their own.
    const QStringList tabs = ValuesOf(values, streams, "ImageMode#2");
    EXPECT_EQ(tabs.size(), 2);
    for (const QString& tab : tabs) EXPECT_FALSE(tab.isEmpty());
}

// The capability rows: four fields for every entry in every stream, the
// U+0007 marker for an entry of another image page; merged, one row per
// key with a value, level texts from the key's first row that has them.
TEST_F(MainWindowStack, TheCapabilityRowsMergeIntoOneRowPerSetting) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Press(Control(window, "GrayScaleButton"));
    const QList<CurrentValueEntry*>& entries = window->GetReportRows();
    GuiCurrentValues& values = *window->GetCurrentValues();
    const QList<QStringList> streams = values.CollectCapRows();
    window->RefreshAllPages();
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(values.GetStreamRows(), streams);
    ASSERT_EQ(streams[0].size(), entries.size());
    int colourMarkers = 0, toolRows = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const QStringList fields = streams[0][i].split('\t');
        ASSERT_EQ(fields.size(), 4) << streams[0][i].toStdString();
        if (entries[i]->page == 2) {
            EXPECT_EQ(streams[0][i], QString("\t\t\t") + QChar(7));
            ++colourMarkers;
        }
        if (entries[i]->itemId == 481) {  // the option tool button
            EXPECT_EQ(fields.mid(0, 3), (QStringList{"", "Option", "ToolButton"}));
            ++toolRows;
        }
    }
    EXPECT_GT(colourMarkers, 0);
    EXPECT_EQ(toolRows, 1);

    const QList<QStringList> merged = values.BuildModifiedRows();
    ASSERT_GT(merged.size(), 10);
    EXPECT_LE(merged.size(), values.GetKeyCount());
    for (const QStringList& row : merged) {
        ASSERT_EQ(row.size(), 4);
        EXPECT_TRUE(!row[3].isEmpty() && row[3].at(0) >= QChar(0x20)) << row.join('|').toStdString();
    }
    // The image mode's key: its second-level button row gives the level
    // texts, its list row the value.
    const auto rowOf = [&merged](const QString& level2) {
        for (const QStringList& row : merged)
            if (row[1] == level2) return row;
        return QStringList();
    };
    EXPECT_EQ(rowOf("[Image Mode]").value(3), "Grayscale") << rowOf("[Image Mode]").join('|').toStdString();
    // A first-level button's row: its caption and "-", which counts as a value.
    EXPECT_EQ(merged.front(), (QStringList{"", "Option", "ToolButton", merged.front().value(3)}));
    bool firstLevel = false;
    for (const QStringList& row : merged) firstLevel |= row == QStringList{"Basic", "-", "-", "-"};
    EXPECT_TRUE(firstLevel);
    // One stream alone, as the dialog's selector shows it: the same rows.
    EXPECT_EQ(GuiCurrentValues::KeepRowsWithValues(values.BuildTableRows(values.MapStreamValues({streams[0]}))),
              merged);
    EXPECT_TRUE(GuiCurrentValues::KeepRowsWithValues({{"a", "b", "c", ""}, {"a", "b", "c"},
                                                      {"a", "b", "c", QString(QChar(7)), QString(QChar(8))}})
                    .isEmpty());
}

// Front and back set on their own, each side detecting colour with grey
// and colour outputs: four streams, front grey, front colour, back grey,
// back colour; the entries of an image page are valued only in that image
// mode's streams, and the stream settings are put back.
TEST_F(MainWindowStack, EachSideGivesItsAutomaticColourStreamsInTurn) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    Press(f.DuplexButton);
    emit f.OptionToolButton->ToolButtonTriggered(2, true);
    GuiMultiImageState state(window);
    ASSERT_TRUE(state.IsIndividualSetting());
    const uint32_t side = state.GetCameraSide();
    for (uint32_t s : {1u, 2u}) {
        window->SetCameraSide(s);
        window->SetColorGroup(2);
        window->SetAutoColorMode(2);
        ASSERT_EQ(state.GetMultiImageMode(), 2) << s;
        ASSERT_EQ(state.GetAutoColorNonColorMode(), 2) << s;
    }
    window->SetCameraSide(side);
    const int secondMode = state.GetImageMode2();
    const QList<CurrentValueEntry*>& entries = window->GetReportRows();
    const QList<QStringList> streams = window->GetCurrentValues()->CollectCapRows();
    window->RefreshAllPages();
    ASSERT_EQ(streams.size(), 4);
    const QString marker = QString("\t\t\t") + QChar(7);
    const int pageOfStream[4] = {4, 2, 4, 2};  // grey, colour, grey, colour
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        ASSERT_EQ(streams[s].size(), entries.size());
        int valued = 0;
        for (int i = 0; i < entries.size(); ++i) {
            const int page = entries[i]->page;
            if (page == 2 || page == 4) {
                if (page != pageOfStream[s]) EXPECT_EQ(streams[s][i], marker) << i;
                else valued += streams[s][i] != marker;
            }
        }
        EXPECT_GT(valued, 0);
    }
    EXPECT_EQ(state.GetCameraSide(), side);
    EXPECT_EQ(state.GetImageMode2(), secondMode);
}

// The about page as the window sets it up: the driver's version from the
// installation for a TWAIN application, the package's version (the one the
// identity and the Debian package carry).
TEST_F(MainWindowStack, TheAboutPageShowsTheDriversVersion) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    QWidget* page = window->GetForm()->VersionWidget;
    auto* version = page->findChild<QLabel*>("label_Version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text().toStdString(),
              std::string(KORVANE_VERSION) + " (Build " + std::to_string(KORVANE_BUILD_NUMBER) + ")");
    EXPECT_EQ(std::string(KORVANE_VERSION).rfind(std::to_string(KORVANE_VERSION_MAJOR) + "." +
                                                     std::to_string(KORVANE_VERSION_MINOR) + ".",
                                                 0),
              0u);
    EXPECT_FALSE(page->findChild<QFrame*>("AboutTwainVersionFrame")->isHidden());
    EXPECT_TRUE(page->findChild<QFrame*>("AboutIsisVersionFrame")->isHidden());
}

// A picture of the report (its text and its table) under Xvfb.
TEST_F(MainWindowStack, ScreenshotOfTheCurrentValueReport) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Press(Control(window, "MultiImageButton"));
    window->RefreshAllPages();
    GuiCurrentValues& values = *window->GetCurrentValues();
    const QStringList lines = values.CollectGuiValues();
    const QList<QStringList> streams = values.CollectCapRows();
    window->RefreshAllPages();
    ASSERT_FALSE(lines.isEmpty());
    ASSERT_FALSE(streams.isEmpty());
    // The list as the Shift-click shows it, every view on.
    GuiCurrentValueDialog view(nullptr, QIcon());
    view.SetText(lines.join("\n"));
    view.SetTable(lines);
    QStringList captions;
    for (int s = 0; s < streams.size(); ++s) captions << QString("Stream %1").arg(s + 1);
    view.SetStreamHeaders(captions);
    view.SetCapTable(streams);
    view.SetValues(&values);
    for (const char* box : {"checkBox_Text", "checkBox_GUI", "checkBox_CAP"}) view.findChild<QCheckBox*>(box)->setChecked(true);
    view.resize(1400, 800);
    view.show();
    plat::test::TakeWindowShot(&view, "twsource_current_value_report");
    EXPECT_TRUE(view.isVisible());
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
    CustomGraphicsView* image = preview->GetPreviewWindow()->GetUi()->graphicsView;
    QLabel* notice = preview->GetPreviewWindow()->GetNoticeLabel();
    // The window shows the page on its canvas, fitted, with the marquee
    // tool chosen, its rulers and its image information.
    EXPECT_TRUE(preview->GetFetcher()->Info().valid);
    EXPECT_TRUE(image->HasImage());
    EXPECT_FALSE(notice->isVisible()) << notice->text().toStdString();
    EXPECT_EQ(image->GetOperationMode(), MarqueeZoomMode);
    // No notice for this page, and a scanning area can be set: the area tools are offered.
    EXPECT_FALSE(preview->IsBlankPage());
    EXPECT_TRUE(preview->GetPreviewWindow()->GetUi()->CreateRectButton->isEnabled());
    EXPECT_FALSE(preview->GetPreviewWindow()->GetUi()->HorizontalRulerView->GetTicks().isEmpty());
    EXPECT_EQ(preview->GetPreviewWindow()->GetUi()->statusbar->GetSizeLabel()->text().toStdString(),
              std::to_string(preview->GetFetcher()->Info().width) + " x " +
                  std::to_string(preview->GetFetcher()->Info().length) + " pixel");
    EXPECT_EQ(preview->GetPreviewPixelType(), TWPT_RGB);
    // Scan first drops the preview.
    window->GetForm()->ScanButton->click();
    EXPECT_FALSE(image->HasImage());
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
    CustomGraphicsView* image = PreviewPage(window);
    ASSERT_NE(image, nullptr);

    // The next question box, if any, is answered with the button given; a
    // box with OK alone is the preview's own report of a failed update (the
    // test pipeline cannot make a black-and-white stream of the colour
    // preview page) and is closed with OK.
    struct Question {
        bool asked = false;
        QString text, notice;
    };
    const auto change = [](QWidget* control, QMessageBox::StandardButton answer) {
        auto question = std::make_shared<Question>();
        QTimer::singleShot(0, [question, answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (QAbstractButton* button = box->button(answer)) {
                    question->asked = true;
                    question->text = box->text();
                    button->click();
                } else {
                    question->notice = box->text();
                    box->button(QMessageBox::Ok)->click();
                }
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
    QSignalSpy steps(preview, &PreviewMode::StateChanged);
    EXPECT_FALSE(change(Control(window, "GImageInverseEnable"), QMessageBox::Cancel).asked);
    EXPECT_EQ(Current(ICAP_EXT_IMAGEINVERSE), 1);
    // The kept page was processed again in one pass and is shown.
    QStringList labels;
    for (const QList<QVariant>& step : steps) labels << step[0].toString();
    EXPECT_EQ(labels, QStringList({"UpdatePreview#01", "UpdatePreview#02", "UpdatePreview#03", "UpdatePreview#04",
                                   "UpdatePreview#06"}));
    EXPECT_TRUE(preview->IsPreviewWindowVisible());
    EXPECT_EQ(preview->GetState(), 0);
    EXPECT_TRUE(image->HasImage());
    // A new resolution needs a new scan: Cancel keeps both.
    Question q = change(f.dpi300Button, QMessageBox::Cancel);
    EXPECT_TRUE(q.asked);
    EXPECT_EQ(q.text, rescan);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 100);
    EXPECT_TRUE(image->HasImage());
    // OK applies it and drops the page, which is then out of date.
    EXPECT_TRUE(change(f.dpi300Button, QMessageBox::Ok).asked);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 300);
    EXPECT_FALSE(image->HasImage());
    EXPECT_FALSE(preview->IsPreviewWindowVisible());
    EXPECT_EQ(preview->GetState(), 1);
    // A new preview for the questions below.
    ASSERT_EQ(PreviewPage(window), image);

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
        if (p.imageMode) {
            EXPECT_EQ(form.ImageModeStackedWidget->currentWidget(), p.page);
        }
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
