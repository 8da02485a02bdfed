// The detailed settings window and its form on a GUI object whose source
// functions answer from a table: the form's frame as it is built, the
// bottom buttons of each operation mode and personality, the keys, the
// backward tab, the pages of the navigation column and the close that the
// window never does itself. The window on the real source through the
// data source manager is tested with the source.
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/PasswordHash.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/dialogs/Ui_SettingFileDlgEx.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/helpers/QIntSlider.h"
#include "gui/twsourcegui/items/QtUiItemTable.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/preview/PreviewMode.h"
#include "gui/preview/PreviewUtilClass.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include "gui/twsourcegui/dialogs/VersionDialog.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomLabel.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"

#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"
#include "platform/twain/TwainValues.h"

#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/tests/ModalSteps.h"
#include "platform/testsupport/WindowShot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace main_window_tests {

namespace {

struct Fake {
    int32_t dsType = 0;
    std::vector<std::string> calls;
} g;

SourceFunctions Functions() {
    SourceFunctions f{};
    f.getDsType = [](CTWAINDS_Vondra*) { return g.dsType; };
    f.doCloseDSRequestEvent = [](CTWAINDS_Vondra*) { return g.calls.push_back("closereq"), true; };
    f.doCloseDSOkEvent = [](CTWAINDS_Vondra*) { return g.calls.push_back("closeok"), true; };
    return f;
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        g = Fake{};
        SetSourceFunctions(Functions());
        InitGuiSettingsPaths(0, TWLG_ENGLISH);
        ui = static_cast<QT_UI*>(CreateUI(nullptr));
    }
    void TearDown() override {
        window.reset();
        DestroyUI(ui);
        QFile::remove(CurrentGuiSettingsPaths().common);
        SetSourceFunctions(SourceFunctions{});
    }
    AddHookMode& Open(enum_DsOperationMode mode = DS_OPERATION_NORMAL) {
        ui->SetDsOperationMode(mode);
        window = std::make_unique<AddHookMode>(ui, nullptr);
        return *window;
    }
    template <class T = QWidget>
    T* W(const char* name) {
        return window->findChild<T*>(QLatin1String(name));
    }
    QT_UI* ui = nullptr;
    std::unique_ptr<AddHookMode> window;
};

// The version as the About page shows it.
TEST(VersionPage, FormatsAFourPartVersionWithItsBuild) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"5.1.0.12", "5.1.0 (Build 12)"}, {"5.1", "5.1"}, {"5..1.0.12", "5.1.0 (Build 12)"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionDialog::FormatVersion(c.text).toStdString(), c.shown) << c.text;
}

TEST(MainForm, BuildsTheFrameAndEveryNamedControl) {
    guitest::App();
    QMainWindow window;
    Ui_AddHookModeClass form;
    form.setupUi(&window);
    EXPECT_EQ(window.objectName(), "AddHookModeClass");
    EXPECT_EQ(window.maximumWidth(), 705);
    EXPECT_EQ(window.centralWidget(), form.centralWidget);
    EXPECT_EQ(window.windowTitle(), "qel scanner driver");
    // The pages in their order; Page processing and the grayscale page shown.
    const std::vector<QWidget*> pages = {form.BasicPage,           form.ImageProcessingPage, form.PageProcessingPage,
                                         form.RecoveryPage,        form.BatchProcessingPage, form.EndorserPage,
                                         form.AboutPage};
    ASSERT_EQ(form.stackedWidget->count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(form.stackedWidget->widget(i), pages[i]) << i;
    EXPECT_EQ(form.stackedWidget->currentWidget(), form.PageProcessingPage);
    EXPECT_EQ(form.ImageModeStackedWidget->currentWidget(), form.GrayscalePage);
    // Every control the item table binds exists under its name, and the
    // form hides none of them (the stacks hide their other pages).
    for (int id = 1; id < kQtUiItemCount; ++id) {
        const char* name = QtUiItemTableRow(id).objectName;
        if (!*name) continue;
        QWidget* w = window.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isHidden()) << name;
    }
    EXPECT_FALSE(form.CurrentValueListButton->isHidden());
    EXPECT_FALSE(form.TrimSizeFrame->isHidden());
    // Header buttons, bottom buttons and the stream buttons.
    for (QWidget* b : {static_cast<QWidget*>(form.SaveButton), static_cast<QWidget*>(form.HelpButton),
                       static_cast<QWidget*>(form.OptionToolButton)})
        EXPECT_EQ(b->size(), QSize(30, 30));
    EXPECT_EQ(form.ScanButton->minimumSize(), QSize(128, 40));
    EXPECT_EQ(form.ScanButton->text(), "Scan");
    EXPECT_EQ(form.LeftFrame->width(), 250);
    EXPECT_EQ(form.ProfileCombo->width(), 250);
    EXPECT_EQ(form.CurrentSettingLabel->text(), "Current Side");
    EXPECT_EQ(form.BackLengthLongButton->text(), "Long (Back)");
    EXPECT_EQ(form.MultiStreamSettingFrame->findChildren<NavigationButton*>().size(), 33);
    for (NavigationButton* b : form.MultiStreamSettingFrame->findChildren<NavigationButton*>())
        EXPECT_FALSE(b->autoExclusive());
    EXPECT_TRUE(form.BasicButton->autoExclusive());
    EXPECT_EQ(form.IndividualTabBar->count(), 0);
    // The tab chain starts with the bottom and top bars.
    const std::vector<QWidget*> head = {form.ScanButton,   form.PreviewButton,    form.ProfileCombo, form.SaveButton,
                                        form.DeleteButton, form.OptionToolButton, form.InitialButton};
    for (size_t i = 1; i < head.size(); ++i) EXPECT_EQ(head[i - 1]->nextInFocusChain(), head[i]) << i;

    // A named window keeps its name.
    QMainWindow named;
    named.setObjectName("Named");
    Ui_AddHookModeClass second;
    second.setupUi(&named);
    EXPECT_EQ(named.objectName(), "Named");
}

TEST(MainForm, BasicPageHasItsSectionsPanelsAndCaptions) {
    guitest::App();
    QMainWindow window;
    Ui_AddHookModeClass form;
    form.setupUi(&window);
    // The sub-panels that the window shows one at a time all exist, unhidden.
    const std::vector<QWidget*> panels = {form.NormalPaperSizeFrame,    form.CarrierSheetSpreadPaperSizeFrame,
                                          form.CarrierSheetClippingPaperSizeFrame, form.MultiImageFrame,
                                          form.AutoColorDetectionFrame,  form.AutoLengthDetectionFrame,
                                          form.PaperSourceAutomaticFrame};
    for (QWidget* w : panels) EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    for (CustomTabBar* bar : {form.IndividualTabBar, form.MultiStreamTabBar, form.PaperLengthDetectionTabBar})
        EXPECT_EQ(bar->count(), 0);
    // The sections in order, each header followed by its scroll area.
    const std::vector<QWidget*> sections = {form.ImageModeButton, form.ImageModeScrollArea, form.ScanTypeButton,
                                            form.ScanTypeScrollArea, form.ResolutionButton, form.ResolutionScrollArea,
                                            form.PaperSizeButton, form.PaperSizeScrollArea, form.CarrierSheetButton,
                                            form.CarrierSheetScrollArea};
    for (size_t i = 0; i < sections.size(); ++i)
        EXPECT_EQ(form.BasicPage->layout()->itemAt(static_cast<int>(i))->widget(), sections[i]) << i;
    for (QScrollArea* area : {form.ImageModeScrollArea, form.ScanTypeScrollArea, form.ResolutionScrollArea,
                              form.PaperSizeScrollArea})
        EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form.CarrierSheetScrollArea->focusPolicy(), QScrollArea().focusPolicy());
    EXPECT_EQ(form.ImageModeButton->minimumHeight(), 73);
    EXPECT_TRUE(form.ImageModeButton->autoExclusive());
    EXPECT_EQ(form.AutomaticColorSensitivitySlider->maximumHeight(), 120);
    // Captions, with their disambiguation, before the window moves them
    // into the buttons' labels.
    EXPECT_EQ(form.AutoColorDetectionButton->text(), "Automatic");
    EXPECT_EQ(form.ScanTypeAutomaticButton->text(), "Automatic");
    EXPECT_EQ(form.MultiDontOutputButton->text(), "Do not use");
    EXPECT_EQ(form.ADFScanSideLabel->text(), "Feeder Scan Side");
    EXPECT_EQ(form.CS_PhotoLLlButton->text(), "Photo LL landscape");
    EXPECT_EQ(form.label_dpi->text(), "dpi");
    // The standard sizes: landscape variants beside their portraits.
    auto* grid = static_cast<QGridLayout*>(form.frame_2->layout());
    EXPECT_EQ(grid->itemAtPosition(2, 0)->widget(), form.LetterButton);
    EXPECT_EQ(grid->itemAtPosition(7, 1)->widget(), form.A4LButton);
    EXPECT_EQ(grid->itemAtPosition(35, 0)->widget(), form.CustomButton);
    EXPECT_EQ(grid->itemAtPosition(3, 1), nullptr);
    EXPECT_EQ(form.frame_2->findChildren<Lv3CustomButton*>().size(), 49);
    auto* custom = static_cast<QGridLayout*>(form.CustomPaperSizeSubFrame->layout());
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    custom->getItemPosition(custom->indexOf(form.PaperSizeCustomWidthWidget), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(columnSpan, 3);
    EXPECT_EQ(form.frame_6->width(), 78);
    EXPECT_EQ(form.CS_SpreadA3Button->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_NE(form.CS_AutomaticButton->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

// The widgets of a page's layout, in order: its sections' headers, each
// followed by its scroll area.
std::vector<QWidget*> LayoutWidgets(QWidget* page) {
    std::vector<QWidget*> widgets;
    for (int i = 0; i < page->layout()->count(); ++i) widgets.push_back(page->layout()->itemAt(i)->widget());
    return widgets;
}

// The cell of a widget in its frame's grid: row, column and column span.
std::vector<int> Cell(QWidget* w) {
    auto* grid = static_cast<QGridLayout*>(w->parentWidget()->layout());
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
    return {row, column, columnSpan};
}

// The sections of the pages after the Basic page, in their order; captions
// of choices, labels and check boxes by object name; what the pages share
// and where they differ.
TEST(MainForm, LaterPagesHaveTheirSectionsInOrder) {
    guitest::App();
    QMainWindow window;
    Ui_AddHookModeClass f;
    f.setupUi(&window);
    const std::vector<std::pair<QWidget*, std::vector<QWidget*>>> pages = {
        {f.ColorPage,
         {f.CToneAdjustmentButton, f.CToneAdjustmentScrollArea, f.CContentAdjustmentButton,
          f.CContentAdjustmentScrollArea, f.CVerticalLineReductionButton, f.CVerticalLineReductionScrollArea,
          f.CsRGBButton, f.CsRGBScrollArea, f.CReverseButton, f.CReverseScrollArea}},
        {f.BlackandWhitePage,
         {f.BinarizationButton, f.BinarizationScrollArea, f.BToneAdjustmentButton, f.BToneAdjustmentScrollArea,
          f.BContentAdjustmentButton, f.BContentAdjustmentScrollArea, f.BVerticalLineReductionButton,
          f.BVerticalLineReductionScrollArea, f.BDropoutButton, f.BDropoutScrollArea, f.BReverseButton,
          f.BReverseScrollArea}},
        {f.GrayscalePage,
         {f.GToneAdjustmentButton, f.GToneAdjustmentScrollArea, f.GContentAdjustmentButton,
          f.GContentAdjustmentScrollArea, f.GVerticalLineReductionButton, f.GVerticalLineReductionScrollArea,
          f.GDropoutButton, f.GDropoutScrollArea, f.GReverseButton, f.GReverseScrollArea}},
        {f.PageProcessingPage,
         {f.OutputSizeButton, f.OutputSizeScrollArea, f.SplitImageButton, f.SplitImageScrollArea, f.RotateButton,
          f.RotateScrollArea, f.EdgeCorrectionButton, f.EdgeCorrectionScrollArea, f.PunchHoleButton,
          f.PunchHoleScrollArea, f.BlankPageButton, f.BlankPageScrollArea}},
        {f.RecoveryPage,
         {f.MultifeedButton, f.MultifeedScrollArea, f.PaperProtectionButton, f.PaperProtectionScrollArea,
          f.OverSkewDetectionButton, f.OverSkewDetectionScrollArea, f.PrePickButton, f.PrePickScrollArea}},
        {f.BatchProcessingPage,
         {f.ScanModeButton, f.ScanModeScrollArea, f.ContinueScanningButton, f.ContinueScanningScrollArea,
          f.BatchDetectionButton, f.BatchDetectionScrollArea, f.PatchCodeButton, f.PatchCodeScrollArea,
          f.BarcodeButton, f.BarcodeScrollArea}},
        {f.EndorserPage, {f.ImprinterButton, f.ImprinterScrollArea, f.EndorserButton, f.EndorserScrollArea}},
        {f.AboutPage, {f.VersionWidget}},
    };
    for (const auto& [page, sections] : pages) {
        SCOPED_TRACE(page->objectName().toStdString());
        EXPECT_EQ(LayoutWidgets(page), sections);
        for (size_t i = 0; i + 1 < sections.size(); i += 2) {
            auto* header = qobject_cast<Lv2CustomButton*>(sections[i]);
            ASSERT_NE(header, nullptr);
            EXPECT_TRUE(header->text().isEmpty());
            EXPECT_TRUE(header->autoExclusive());
            EXPECT_GE(header->minimumHeight(), 73);
            const QString stem = header->objectName().chopped(6);  // "Button"
            EXPECT_EQ(sections[i + 1]->objectName(), stem + "ScrollArea");
            EXPECT_EQ(static_cast<QScrollArea*>(sections[i + 1])->widget()->objectName(), stem + "Contents");
        }
    }
    // The section headers' looks, page by page.
    const struct {
        Lv2CustomButton* header;
        int iconSize, minimumWidth;
        bool fixed;
        QSizePolicy::Policy vertical;
    } looks[] = {{f.CToneAdjustmentButton, 40, 201, true, QSizePolicy::Minimum},
                 {f.BToneAdjustmentButton, 32, 201, true, QSizePolicy::Minimum},
                 {f.BContentAdjustmentButton, 40, 201, true, QSizePolicy::Minimum},
                 {f.GContentAdjustmentButton, 40, 201, false, QSizePolicy::Minimum},
                 {f.GDropoutButton, 27, 201, false, QSizePolicy::Minimum},
                 {f.CReverseButton, 32, 201, false, QSizePolicy::Minimum},
                 {f.OutputSizeButton, 40, 0, false, QSizePolicy::Minimum},
                 {f.MultifeedButton, 40, 0, false, QSizePolicy::Minimum},
                 {f.PrePickButton, 32, 201, false, QSizePolicy::Minimum},
                 {f.PatchCodeButton, 40, 0, false, QSizePolicy::Maximum},
                 {f.EndorserButton, 40, 0, false, QSizePolicy::Maximum}};
    for (const auto& l : looks) {
        SCOPED_TRACE(l.header->objectName().toStdString());
        EXPECT_EQ(l.header->iconSize(), QSize(l.iconSize, l.iconSize));
        EXPECT_EQ(l.header->minimumWidth(), l.minimumWidth);
        EXPECT_EQ(l.header->maximumHeight() == 73, l.fixed);
        EXPECT_EQ(l.header->sizePolicy().verticalPolicy(), l.vertical);
        EXPECT_EQ(l.header->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    }
    EXPECT_TRUE(f.OutputSizeButton->hasMouseTracking());
    EXPECT_FALSE(f.SplitImageButton->hasMouseTracking());
    // Scroll areas take no focus but three, on which the form sets nothing.
    for (QScrollArea* area : {f.GVerticalLineReductionScrollArea, f.MultifeedScrollArea})
        EXPECT_EQ(area->focusPolicy(), QScrollArea().focusPolicy());
    for (QScrollArea* area : {f.CVerticalLineReductionScrollArea, f.BVerticalLineReductionScrollArea,
                              f.GToneAdjustmentScrollArea, f.PrePickScrollArea, f.BarcodeScrollArea,
                              f.ImprinterScrollArea})
        EXPECT_EQ(area->focusPolicy(), Qt::NoFocus) << area->objectName().toStdString();
    EXPECT_EQ(f.EndorserScrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(f.ImprinterScrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // Captions: the shared sections' on each page, the same caption on two
    // choices, escapes and disambiguated texts as they stand.
    const std::pair<const char*, const char*> captions[] = {
        {"CAutomaticButton", "Automatic"},
        {"GDownloadGammaButton", "Download Pattern..."},
        {"BCustomButton", "Custom"},
        {"GSharpnessDeScreen", "De-Screen"},
        {"BSharpnessDeScreen", "Smoothing"},
        {"CBackgroundSmoothingLabel", "Background Smoothing"},
        {"GBackgroundSmoothingWhite", "White"},
        {"BWhiteLevelFollowerLabel", "White Level Follower"},
        {"CWhiteLevelFollowerAuto", "Auto"},
        {"GVerticalLineReductionOn", "On"},
        {"BDropoutCustom4", "Custom 4..."},
        {"GDropoutSaturation", "Saturation"},
        {"CImageInverseDisable", "Off"},
        {"CsRGBEnableButton", "On"},
        {"SEE_HalftoneLabel", "Halftone Pattern"},
        {"SEE_CustomHalftone", "Download Pattern..."},
        {"BackgroundPatternRemovalAdvancedButton", "On (Advanced)"},
        {"CroppingEndOfPageOverscan", "End of Page Detection & Overscan"},
        {"SelectOutputSizeLabel", "Select Output Size"},
        {"ScanningAreaLengthLabel", "Length"},
        {"label", "mm"},
        {"PageEdgeFillerAreaLabel", "Filled Area"},
        {"PunchHoleFillWithBackGroundColor", "Background color"},
        {"BlankPageOutputLabel", "Output Image"},
        {"MultifeedDetectButton", "Detect"},
        {"MultifeedDetectOverlappingButton", "Detect"},
        {"MultifeedModeChangeSizeLabel", "Paper Length"},
        {"GUIButton", "Selection In GUI"},
        {"BatchJobControlMode", "Sheet Type"},
        {"PatchTypeTCheckBox", "Patch T"},
        {"BarcodeTypeNW7CheckBox", "Codabar"},
        {"BarcodeDirectionBothButton", "Horizontal && Vertical"},
        {"BarcodeMaximumSearchLabel", "Barcodes per page"},
        {"LeftLabel", "Left"},
        {"ImprinterEnableBackButton", "Imprinter (back side)"},
        {"ImprinterDirectionLabel", "Font Direction"},
        {"EndorserXOffsetLabel", "X Offset"},
        {"label_ImprinterStringSample", "TextLabel"},
        {"label_EndorserStringSample", "TextLabel"},
    };
    for (const auto& [name, text] : captions) {
        QWidget* w = f.stackedWidget->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) EXPECT_EQ(b->text(), text) << name;
        else EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), text) << name;
    }
    EXPECT_EQ(f.MultifeedModeChangeGroupBox->title(), "Minimum Paper Length to Detect");
    EXPECT_TRUE(f.MultifeedModeChangeGroupBox->isCheckable());
    // The grayscale tone section has no message label; the other two do.
    EXPECT_EQ(f.GrayscalePage->findChild<QWidget*>("GToneAdjustmentMessageLabel"), nullptr);
    EXPECT_EQ(f.CToneAdjustmentMessageLabel->parentWidget(), f.CToneAdjustmentContents);
    EXPECT_EQ(f.BToneAdjustmentMessageLabel->parentWidget(), f.BToneAdjustmentContents);
}

// Frames, grids, sizes and states that the window's code relies on.
TEST(MainForm, LaterPagesLayOutTheirPanelsGridsAndFields) {
    guitest::App();
    QMainWindow window;
    Ui_AddHookModeClass f;
    f.setupUi(&window);
    // Panels the window shows one at a time are all there and unhidden.
    for (QWidget* w : std::vector<QWidget*>{f.HalftoneFrame, f.SEE_HalftoneFrame, f.DSensitivitySlider,
                                            f.DBackgroundThresholdSlider, f.SThresholdSlider, f.ATVQSlider,
                                            f.STVQSlider, f.TrimSizeFrame, f.CustomBarcodeRegionFrame,
                                            f.ScanningAreaFrame, f.CroppingMarginFrame, f.MultifeedEnableFrame})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(static_cast<QBoxLayout*>(f.HalftoneFrame->layout())->contentsMargins(), QMargins(0, 10, 0, 0));
    EXPECT_EQ(f.HalftoneFrame->layout()->itemAt(0)->widget(), f.HalftoneLabel);
    EXPECT_EQ(f.BToneAdjustmentSliderFrame->layout()->spacing(), 10);
    EXPECT_EQ(f.GToneAdjustmentSliderFrame->layout()->spacing(), 0);
    EXPECT_EQ(f.BDropoutFrame->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    EXPECT_NE(f.GDropoutFrame->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(f.frame_13->parentWidget(), f.BSharpnessFrame);
    for (CustomSlider* s : {f.CGammaSlider, f.GBackgroundSmoothingWhiteSlider, f.BlankPageSensitivitySlider}) {
        EXPECT_EQ(s->height(), 70);
        EXPECT_EQ(s->focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_EQ(f.BlankPageSensitivitySliderFrame->maximumHeight(), 67);
    EXPECT_EQ(f.frame_50->maximumHeight(), 241);

    // The value grids: column 0 empty on the page-processing grids, the
    // first field over both field columns, filler cells (one a QWidget)
    // beside the others.
    EXPECT_EQ(Cell(f.ScanningAreaTopLabel), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Cell(f.ScanningAreaTop), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(Cell(f.ScanningAreaWidth), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Cell(f.widget_3), (std::vector<int>{3, 3, 1}));
    EXPECT_STREQ(f.widget_3->metaObject()->className(), "QWidget");
    EXPECT_EQ(f.widget_3->width(), 78);
    EXPECT_EQ(Cell(f.PageEdgeFillerSizeRight), (std::vector<int>{4, 2, 1}));
    EXPECT_EQ(Cell(f.BarcodeRegionTopSpinBox), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Cell(f.frame_58), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Cell(f.EndorserYOffsetWidget), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(f.ScanningAreaLeftLabel->maximumWidth(), 110);
    EXPECT_EQ(f.EndorserXOffsetLabel->maximumWidth(), QWIDGETSIZE_MAX);
    // The check boxes two a row under their caption, none checked.
    EXPECT_EQ(Cell(f.PatchTypeLabel), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(Cell(f.PatchTypeTCheckBox), (std::vector<int>{3, 0, 1}));
    EXPECT_EQ(Cell(f.BarcodeTypeDataMatrixCheckBox), (std::vector<int>{5, 1, 1}));
    for (QCheckBox* c : f.BatchProcessingPage->findChildren<QCheckBox*>()) EXPECT_FALSE(c->isChecked());
    EXPECT_EQ(f.BatchProcessingPage->findChildren<QCheckBox*>().size(), 16);
    EXPECT_EQ(Cell(f.PatchCodeEnableButton), (std::vector<int>{1, 0, 1}));
    // The direction columns: every row in the field column.
    auto* form = static_cast<QFormLayout*>(f.BarcodeDirectionFrame->layout());
    for (int row = 0; row < 4; ++row) EXPECT_EQ(form->itemAt(row, QFormLayout::LabelRole), nullptr) << row;
    EXPECT_EQ(form->itemAt(3, QFormLayout::FieldRole)->widget(), f.BarcodeDirectionBothButton);
    EXPECT_EQ(f.ScanModeContents->layout()->objectName(), "ScanModeLayout");
    EXPECT_EQ(f.ScanModeLayout_2, f.ContinueScanningContents->layout());

    // Fields take strong focus, but the trim size, on which the form sets
    // nothing; the cropping margin's unit label is fixed and centred.
    for (CustomSpinBox* field : {f.ScanningAreaLength, f.CroppingMarginSpinBox, f.MultifeedModeChangeSize,
                                 f.BarcodeMaximumSearchSpinBox, f.ImprinterStringEdit, f.EndorserCounterStep})
        EXPECT_EQ(field->focusPolicy(), Qt::StrongFocus) << field->objectName().toStdString();
    EXPECT_EQ(f.TrimSizeWidget->focusPolicy(), CustomSpinBox().focusPolicy());
    EXPECT_EQ(f.label->width(), 40);
    EXPECT_EQ(f.label->alignment(), Qt::AlignCenter);
    EXPECT_EQ(f.PageEdgeFillerLine->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(f.BlankPageDetectionEnableFrame->frameShape(), QFrame::StyledPanel);

    // The Endorser page's template rows and input-assistance buttons.
    for (EndorserInputAssistanceToolButton* b :
         {f.ImprinterInputAssistanceToolButton, f.DigitalEndorserInputAssistanceToolButton}) {
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_EQ(b->popupMode(), QToolButton::InstantPopup);
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextOnly);
        EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_EQ(f.ImprinterInputAssistanceToolButton->parentWidget(), f.frame_17);
    EXPECT_EQ(f.ImprinterStringFrame->layout()->spacing(), 5);
    EXPECT_EQ(f.EndorserStringFrame->layout()->spacing(), 6);
    EXPECT_EQ(f.label_EndorserStringSample->maximumWidth(), 265);
    EXPECT_EQ(f.ImprinterInitialValueLabel->minimumWidth(), 83);
    EXPECT_EQ(f.ImprinterCounterFrame->parentWidget(), f.frame_26);
    EXPECT_EQ(f.VersionWidget->minimumHeight(), 250);
    EXPECT_STREQ(f.VersionWidget->metaObject()->className(), "VersionDialog");
}

// Visibility, enabled state, caption and default of the bottom buttons.
struct BottomCase {
    enum_DsOperationMode mode;
    bool scanEnabled, resetVisible, cancelVisible;
    const char* closeText;
    bool scanDefault;
};

TEST_F(MainWindow, BottomButtonsFollowTheOperationMode) {
    const BottomCase cases[] = {{DS_OPERATION_NORMAL, true, true, false, "Close", true},
                                {DS_OPERATION_SETUPONLY, false, false, true, "OK", false}};
    for (const BottomCase& c : cases) {
        SCOPED_TRACE(c.mode);
        AddHookMode& w = Open(c.mode);
        w.Show();
        Ui_AddHookModeClass& f = *w.GetForm();
        EXPECT_TRUE(f.ScanButton->isVisible());
        EXPECT_EQ(f.ScanButton->text(), "Scan");
        EXPECT_EQ(f.ScanButton->isEnabled(), c.scanEnabled);
        EXPECT_EQ(f.ScanButton->accessibleName(), c.scanEnabled ? "Scan" : "Save");
        EXPECT_EQ(f.CloseButton->text(), c.closeText);
        EXPECT_EQ(f.ResetButton->isVisible(), c.resetVisible);
        EXPECT_EQ(f.CancelButton->isVisible(), c.cancelVisible);
        EXPECT_TRUE(f.PreviewButton->isVisible());
        EXPECT_EQ(f.ScanButton->isDefault(), c.scanDefault);
        EXPECT_EQ(f.CloseButton->isDefault(), !c.scanDefault);
        // Return presses the default button of the mode.
        QSignalSpy scan(f.ScanButton, &QPushButton::clicked), close(f.CloseButton, &QPushButton::clicked);
        QTest::keyClick(&w, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(scan.count() + close.count(), 1, 2000);
        EXPECT_EQ(scan.count(), c.scanDefault ? 1 : 0);
        // The button's own press ends with the application asked to
        // close (Close) or told the settings are accepted (OK).
        if (!c.scanDefault) {
            EXPECT_EQ(g.calls, (std::vector<std::string>{"closeok"}));
        }
        g.calls.clear();
        // The captions the window gives its navigation and sections.
        EXPECT_EQ(f.RecoveryButton->GetText(), "Paper Feeding");
        EXPECT_EQ(W<Lv2CustomButton>("BinarizationButton")->GetTitle(), "Black & White Method");
        EXPECT_EQ(f.ProfileCombo->accessibleName(), "Select a Profile.");
        EXPECT_TRUE(f.CurrentValueListButton->isHidden());
        EXPECT_TRUE(f.TrimSizeFrame->isHidden());
        EXPECT_EQ(f.ProfileCombo->maxVisibleItems(), 25);
    }
}

TEST_F(MainWindow, TheIsisConnectorHasNoScanButtonAndTwainNoLeadingStretch) {
    g.dsType = 1;
    AddHookMode& isis = Open();
    isis.Show();
    isis.HideScanButtons();
    EXPECT_FALSE(isis.GetForm()->ScanButton->isVisible());
    EXPECT_NE(isis.GetForm()->horizontalSpacer, nullptr);
    g.dsType = 0;
    AddHookMode& twain = Open();
    twain.Show();
    twain.HideScanButtons();
    twain.HideScanButtons();  // once only
    EXPECT_TRUE(twain.GetForm()->ScanButton->isVisible());
    EXPECT_EQ(twain.GetForm()->horizontalSpacer, nullptr);
    EXPECT_EQ(twain.GetForm()->BottomLayout->count(), 5);
}

TEST_F(MainWindow, SwitchingToTheSimpleWindowFollowsTheRights) {
    for (int setting : {0, 2}) {
        {
            GuiSystemSettings s;
            s.setValue("Config/DialogSwitchSetting", setting);
        }
        AddHookMode& w = Open();
        EXPECT_EQ(w.GetForm()->EasyModeButton->isEnabled(), setting != 0 || ui->IsUserAdmin()) << setting;
    }
}

// Save asks for the profile password first where the rights want it:
// cancelled, no dialog shows; a wrong password (the case counts) is
// refused with a warning; the right one opens the save-profile dialog and
// is not asked for again.
TEST_F(MainWindow, SaveAsksForThePasswordTheRightsWant) {
    {
        GuiSystemSettings s;
        s.setValue("Config/SettingFileSetting", 1);
        s.setValue("Config/SettingFileString", twsourcegui::MakeStoredPassword("Scan2024"));
    }
    AddHookMode& w = Open();
    w.Show();
    int shown = 0;
    const auto cancel = [&shown](QWidget* dialog) {
        ++shown;
        static_cast<SettingFileDlgEx*>(dialog)->GetForm()->CancelButton->click();
    };
    std::vector<std::string> boxes;
    guitest::RunSteps({{"PasswordDialog", [](QWidget* d) { d->findChild<QPushButton*>("CancelButton")->click(); }}});
    w.GetForm()->SaveButton->click();
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(ui->IsProfilePasswordEntered());
    guitest::RunSteps({guitest::EnterPassword("scan2024"), guitest::AnswerBox(&boxes),
                       guitest::EnterPassword("Scan2024"), {"SettingFileDlgEx", cancel}});
    w.GetForm()->SaveButton->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Password: The password is incorrect. Please enter a password again."});
    EXPECT_TRUE(ui->IsProfilePasswordEntered());
    EXPECT_TRUE(ui->IsProfileUpdateEnabled());
    guitest::RunSteps({{"SettingFileDlgEx", cancel}});
    w.GetForm()->SaveButton->click();
    EXPECT_EQ(shown, 2);
}

// Delete asks for the profile password first: without a password stored
// nothing entered is right and nothing happens; once it is entered the
// delete goes on (and refuses the working settings).
TEST_F(MainWindow, DeleteAsksForTheProfilePassword) {
    {
        GuiSystemSettings s;
        s.setValue("Config/SettingFileSetting", 1);
    }
    AddHookMode& w = Open();
    w.Show();
    std::vector<std::string> boxes;
    guitest::RunSteps({guitest::EnterPassword(""), guitest::AnswerBox(&boxes),
                       {"PasswordDialog", [](QWidget* d) { d->findChild<QPushButton*>("CancelButton")->click(); }}});
    w.GetForm()->DeleteButton->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Password: The password is incorrect. Please enter a password again."});
    boxes.clear();
    ui->SetProfilePasswordEntered();
    guitest::RunSteps({guitest::AnswerBox(&boxes)});
    w.GetForm()->DeleteButton->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Delete: Current Setting cannot be deleted."});
}

// Each navigation button shows its page with its first section checked.
TEST_F(MainWindow, NavigationSelectsThePages) {
    AddHookMode& w = Open();
    w.Show();
    Ui_AddHookModeClass& f = *w.GetForm();
    EXPECT_EQ(f.stackedWidget->currentWidget(), f.BasicPage);
    EXPECT_TRUE(f.BasicButton->isChecked());
    EXPECT_TRUE(W<Lv2CustomButton>("ImageModeButton")->isChecked());
    const struct {
        Lv1CustomButton* button;
        QWidget* page;
        int kind;
        const char* section;
    } pages[] = {{f.PageProcessingButton, f.PageProcessingPage, 5, "OutputSizeButton"},
                 {f.ImageProcessingButton, f.ImageProcessingPage, 1, "BinarizationButton"},
                 {f.BatchProcessingButton, f.BatchProcessingPage, 7, "ScanModeButton"},
                 {f.RecoveryButton, f.RecoveryPage, 6, "MultifeedButton"},
                 {f.AboutButton, f.AboutPage, 9, nullptr},
                 {f.BasicButton, f.BasicPage, 0, "ImageModeButton"}};
    for (const auto& p : pages) {
        QTest::mouseClick(p.button, Qt::LeftButton);
        EXPECT_EQ(f.stackedWidget->currentWidget(), p.page) << p.kind;
        EXPECT_EQ(w.GetPageKind(), p.kind);
        if (p.section) {
            EXPECT_TRUE(W<Lv2CustomButton>(p.section)->isChecked()) << p.section;
        }
    }
    // Without an imprinter the Endorser page opens on the digital endorser.
    QTest::mouseClick(f.Lv1EndorserButton, Qt::LeftButton);
    EXPECT_EQ(f.stackedWidget->currentWidget(), f.EndorserPage);
    EXPECT_TRUE(f.EndorserButton->isChecked());
    EXPECT_FALSE(f.ImprinterButton->isChecked());
    EXPECT_TRUE(f.EndorserScrollArea->isVisible());
    EXPECT_FALSE(f.ImprinterScrollArea->isVisible());
}

TEST_F(MainWindow, BacktabFromTheBottomBarFindsTheCheckedLevelButton) {
    AddHookMode& w = Open(DS_OPERATION_SETUPONLY);
    w.Show();
    QApplication::setActiveWindow(&w);
    Ui_AddHookModeClass& f = *w.GetForm();
    ASSERT_FALSE(f.ScanButton->isEnabled());
    // Backward from Close (Scan disabled): the level buttons before it are
    // stops only when checked, so an unchecked one is passed over.
    QWidget* stop = AddHookMode::FindFocusStop(f.CloseButton, false);
    ASSERT_NE(stop, nullptr);
    if (auto* level = qobject_cast<QAbstractButton*>(stop); level && stop->inherits("Lv3CustomButton")) {
        EXPECT_TRUE(level->isChecked());
    }
    f.CloseButton->setFocus();
    QTest::keyClick(f.CloseButton, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), stop);
    // A lone widget is its own stop.
    QWidget lone;
    EXPECT_EQ(AddHookMode::FindFocusStop(&lone, true), &lone);
}

TEST_F(MainWindow, TheTitleBarCloseNeverClosesTheWindow) {
    AddHookMode& w = Open();
    w.Show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    // The cancel step asked the application to close the source.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"closereq"}));
    // Escape posts the same close.
    g.calls.clear();
    QTest::keyClick(&w, Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(g.calls.size(), size_t{1}, 2000);
    EXPECT_TRUE(w.isVisible());
    // Disabled content (a scan's progress dialog is up).
    w.SetCentralEnabled(false);
    EXPECT_FALSE(w.GetForm()->OperationFrame->isEnabled());
    w.SetCentralEnabled(true);
    EXPECT_TRUE(w.GetForm()->ScanButton->isEnabled());
}

// The option menu's actions go through the value flow as their items; the
// other tool-button ids emit nothing. The menu shows only the groups asked for.
TEST_F(MainWindow, OptionActionsBecomeTheirItems) {
    AddHookMode& w = Open();
    // Without a source the items have no handlers: only the ids are looked at.
    QObject::disconnect(&w, &AddHookMode::Action_ValueChanged, &w, nullptr);
    QSignalSpy items(&w, &AddHookMode::Action_ValueChanged);
    for (ToolButtonID id = 0; id <= 14; ++id) w.on_Action_triggered(id, true);
    ASSERT_EQ(items.count(), 4);
    const int expected[] = {481, 482, 489, 490};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(items[i][0].toInt(), expected[i]);

    Ui_AddHookModeClass& f = *w.GetForm();
    EXPECT_TRUE(f.OptionToolButton->isHidden());  // a scanner without duplex feeder or frame setting
    QWidget bar;  // owns the menu's action groups
    AddHookModeToolButton both(&bar);
    both.SetupOptionMenu(true, true);
    EXPECT_FALSE(both.isHidden());
    std::vector<std::string> texts;
    for (QAction* a : both.menu()->actions()) texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Use Same setting for Front and Back side",
                                               "Use Individual setting for Front and Back side", "-",
                                               "Same Frame Setting", "Individual Frame Setting", "-"}));
    both.SetActionChecked(2, true);
    both.SetActionChecked(1, true);
    EXPECT_FALSE(both.menu()->actions()[1]->isChecked());  // one of a group
}

// The set-up of the sections, captions, sliders, fields and tab chain.
TEST_F(MainWindow, ControlSetUpPreparesTheSectionsAndTheirControls) {
    g.dsType = 1;
    Open();
    auto* contrast = W<CustomSlider>("GContrastSlider");
    ASSERT_NE(contrast, nullptr);
    EXPECT_EQ(contrast->findChild<QIntSlider*>("verticalSliderInt")->maximum(), 100);
    g.dsType = 0;
    AddHookMode& w = Open();
    w.Show();
    EXPECT_EQ(W<CustomSlider>("GContrastSlider")->findChild<QIntSlider*>("verticalSliderInt")->maximum(), 255);
    // 38 sections and the end entry; the loop stops at the end entry.
    ASSERT_EQ(w.GetSectionCount(), 39);
    EXPECT_EQ(w.GetSectionEntry(38).button, nullptr);
    EXPECT_EQ(w.GetSectionEntry(38).page, 10);
    EXPECT_EQ(w.GetSectionEntry(5).page, 2);
    EXPECT_TRUE(w.GetSectionEntry(5).iconPath.endsWith("Icon_32/Icon_ToneAdjustment(color).png"));
    Ui_AddHookModeClass& f = *w.GetForm();
    EXPECT_EQ(f.PaperSizeButton->height(), 50);
    EXPECT_TRUE(f.ImageModeScrollArea->isVisible());  // its header is checked
    EXPECT_FALSE(f.PaperSizeScrollArea->isVisible());
    f.PaperSizeButton->click();
    EXPECT_TRUE(f.PaperSizeScrollArea->isVisible());
    EXPECT_FALSE(f.ImageModeScrollArea->isVisible());
    EXPECT_EQ(f.PaperSizeScrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Short paper-size captions, slider labels, the text fields' mask.
    EXPECT_EQ(f.A3Button->GetText(), "A3 ");
    EXPECT_EQ(f.BusinessCardISISButton->GetText(), "Business Card (ISIS)");
    EXPECT_EQ(f.AutomaticColorSensitivitySlider->GetCaption(), "Sensitivity");
    auto* edit = W<CustomSpinBox>("ImprinterStringEdit")->findChild<QLineEdit*>("LineEdit");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->validator(), nullptr);
    QString text = QString::fromUtf8("ab\xc3\xa9");
    int at = 0;
    EXPECT_EQ(edit->validator()->validate(text, at), QValidator::Invalid);
    text = "Page 1 ~";
    EXPECT_EQ(edit->validator()->validate(text, at), QValidator::Acceptable);
    EXPECT_EQ(f.PaperSizeCustomWidthWidget->GetReportCaption(), "Width");
    EXPECT_TRUE(f.CustomResolutionLabel->isHidden());
    // The window's own tab chain.
    EXPECT_EQ(f.ScanButton->nextInFocusChain(), f.CloseButton);
    EXPECT_EQ(f.AboutButton->nextInFocusChain(), f.CarrierMultiStream1Button);
}

// A right-to-left language mirrors the Help and Initial pictures and aligns
// the two sample lines right; a left-to-right window keeps the form's.
TEST_F(MainWindow, RightToLeftMirrorsTheHeaderPicturesAndTheSampleLines) {
    struct Look {
        QImage help, initial;
        Qt::Alignment imprinter, endorser;
    };
    const auto look = [this](Qt::LayoutDirection direction) {
        QApplication::setLayoutDirection(direction);
        Ui_AddHookModeClass& f = *Open().GetForm();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        return Look{f.HelpButton->icon().pixmap(18, 18).toImage(), f.InitialButton->icon().pixmap(18, 18).toImage(),
                    f.label_ImprinterStringSample->alignment(), f.label_EndorserStringSample->alignment()};
    };
    const Look left = look(Qt::LeftToRight);
    const Look right = look(Qt::RightToLeft);
    const auto picture = [](const char* name) {
        return QIcon(QStringLiteral(":/AddHookMode/Resources/Vondra Icons/Header_Icon_Bright/") + name)
            .pixmap(18, 18)
            .toImage();
    };
    EXPECT_EQ(left.help, picture("help.png"));
    EXPECT_EQ(left.initial, picture("return.png"));
    EXPECT_EQ(right.help, picture("help_Arabic.png"));
    EXPECT_EQ(right.initial, picture("return_Arabic.png"));
    EXPECT_NE(right.help, left.help);
    EXPECT_TRUE(right.imprinter & Qt::AlignRight);
    EXPECT_TRUE(right.endorser & Qt::AlignRight);
    EXPECT_FALSE(left.imprinter & Qt::AlignRight);
    EXPECT_FALSE(left.endorser & Qt::AlignRight);
}

// The scanner's panel: its Scan button scans in scan mode; with settings
// only its Send-to button previews; nothing while the window is busy.
TEST_F(MainWindow, PanelButtonsScanOrPreviewByMode) {
    for (enum_DsOperationMode mode : {DS_OPERATION_NORMAL, DS_OPERATION_SETUPONLY}) {
        SCOPED_TRACE(mode);
        g.calls.clear();
        ui->SetDsOperationMode(mode);
        ASSERT_TRUE(ui->CreateDialogs());
        AddHookMode* w = ui->GetAddHookModeInstance();
        w->OperationPannelEvent(0);
        EXPECT_TRUE(g.calls.empty());
        ui->ShowPreviewingDialog();  // a preview holds the device
        w->OperationPannelEvent(3);
        QTest::keyClick(w, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(g.calls.empty());
        ui->HideCancelDialog();
        w->OperationPannelEvent(3);
        if (mode == DS_OPERATION_NORMAL) {
            // The scan could not start: the application is asked to close.
            EXPECT_EQ(g.calls, (std::vector<std::string>{"closereq"}));
            EXPECT_FALSE(ui->GetPreviewModeInstance()->IsPreviewWindowVisible());
        } else {
            // A preview scan runs: the window is busy until it has ended.
            EXPECT_TRUE(g.calls.empty());
            EXPECT_TRUE(w->IsOperationBusy());
            ui->GetPreviewModeInstance()->GetFetcher()->wait();
        }
        ui->DestroyDialogs();
    }
}

// The range text of a custom paper size in each unit: millimetres with one
// decimal, inches with three, pixels truncated; any other unit gives the
// heading alone.
TEST_F(MainWindow, PaperSizeRangeTextInEachUnit) {
    AddHookMode& w = Open();
    CustomMessageLabel* label = w.GetForm()->CustomPaperSizeMessageLabel;
    const struct {
        int32_t unit;
        const char* text;
    } cases[] = {
        {0, "Valid range of Paper Size\nWidth: 25.4 - 215.9 mm\nHeight: 25.4 - 355.6 mm"},
        {1, "Valid range of Paper Size\nWidth: 1.000 - 8.500 inch\nHeight: 1.000 - 14.000 inch"},
        {2, "Valid range of Paper Size\nWidth: 1200 - 10199 pixel\nHeight: 1200 - 16800 pixel"},
        {3, "Valid range of Paper Size\n"},
    };
    const double limits[4][4] = {{215.9, 25.4, 355.6, 25.4}, {8.5, 1, 14, 1}, {10199.9, 1200.4, 16800, 1200}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        const double* l = limits[c.unit];
        w.ShowPaperSizeRange(label, l[0], l[1], l[2], l[3], c.unit);
        EXPECT_EQ(label->Text(), c.text) << c.unit;
    }
}

TEST_F(MainWindow, ScreenshotDetailedWindow) {
    AddHookMode& w = Open();
    w.resize(685, 900);
    w.Show();
    plat::test::TakeWindowShot(&w, "twsourcegui_detailed_window");
    EXPECT_TRUE(w.isVisible());
}

}  // namespace

}  // namespace main_window_tests
