// The detailed settings window's construction, lifecycle, page selection,
// keys and focus movement.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/GuiCurrentValues.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/endorser/EndorserInputAssistance.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/preview/PreviewMode.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/ColorTheme.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>

namespace {

// Looks texts up in the context "AddHookMode", while the form's own captions use
// "AddHookModeClass", so a text found in both needs a translation in each. The comment tells apart
// equal source texts, as with "White" for background smoothing. A text without a translation comes
// back unchanged.
QString Tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("AddHookMode", text, comment);
}

// The captions that the window gives its level-2 section headers.
const struct {
    // Must match the header's object name in the form exactly: the lookup skips a name it cannot
    // find without any message, and that header then keeps the form's caption.
    const char* name;
    const char* caption;
} kSectionCaptions[] = {
    {"ImageModeButton", "Image Mode"},
    {"ResolutionButton", "Resolution"},
    {"ScanTypeButton", "Scan Type"},
    {"CarrierSheetButton", "Carrier Sheet"},
    {"PaperSizeButton", "Paper Size"},
    {"CToneAdjustmentButton", "Tone Adjustment"},
    {"BToneAdjustmentButton", "Tone Adjustment"},
    {"GToneAdjustmentButton", "Tone Adjustment"},
    {"CContentAdjustmentButton", "Cleanup"},
    {"BContentAdjustmentButton", "Cleanup"},
    {"GContentAdjustmentButton", "Cleanup"},
    {"CsRGBButton", "sRGB Output"},
    {"CReverseButton", "Reverse"},
    {"BReverseButton", "Reverse"},
    {"GReverseButton", "Reverse"},
    {"BinarizationButton", "Black & White Method"},
    {"BDropoutButton", "Dropout Color"},
    {"GDropoutButton", "Dropout Color"},
    {"BVerticalLineReductionButton", "Vertical Streaks Reduction"},
    {"GVerticalLineReductionButton", "Vertical Streaks Reduction"},
    {"CVerticalLineReductionButton", "Vertical Streaks Reduction"},
    {"OutputSizeButton", "Cropping"},
    {"SplitImageButton", "Split Image"},
    {"RotateButton", "Rotation"},
    {"EdgeCorrectionButton", "Edge Correction"},
    {"PunchHoleButton", "Hole Punch Removal"},
    {"BlankPageButton", "Blank Page Detection"},
    {"MultifeedButton", "Multifeed Detection"},
    {"PaperProtectionButton", "Paper Protection"},
    {"OverSkewDetectionButton", "Over-skew Detection"},
    {"PrePickButton", "PrePick"},
    {"BatchDetectionButton", "Job Control"},
    {"PatchCodeButton", "Patch Code Detection"},
    {"BarcodeButton", "Barcode Detection"},
    {"ScanModeButton", "Assisted Scan"},
    {"ContinueScanningButton", "Continuous Scan"},
    {"ImprinterButton", "Imprinter"},
    {"EndorserButton", "Digital Endorser"},
};

// The accessible names given by object name; a widget named twice keeps
// the second name.
const struct {
    // Object name searched for below the window. An entry whose widget does not exist is passed
    // over, so a mistyped name shows up only as a missing accessible name.
    const char* name;
    const char* text;
} kAccessibleNames[] = {
    {"CloseButton", "Close"},
    {"ResetButton", "Reset"},
    {"CancelButton", "Cancel"},
    {"PreviewButton", "Preview"},
    {"ProfileCombo", "Select a Profile."},
    {"SaveButton", "Save the scan settings as a profile."},
    {"DeleteButton", "Delete the selected profile."},
    {"OptionToolButton", "Options for scan setting"},
    {"InitialButton", "Initialization of the scan settings"},
    {"EasyModeButton", "Switch to Simple dialog."},
    {"ConfigButton", "Configuration"},
    {"HelpButton", "Help"},
    {"CurrentSettingLabel", "Current Stream"},
    {"AutomaticColorSensitivitySlider", "Automatic Color Detection Sensitivity"},
    {"AutoLengthDetectionSize", "Length Criteria"},
    {"ADFScanSideLabel", "Feeder Scan Side"},
    {"CustomResolutionSpinBox", "Custom Resolution Spin Box"},
    {"DSensitivitySlider", "Sensitivity"},
    {"DBackgroundThresholdSlider", "Background Threshold"},
    {"SThresholdSlider", "Threshold"},
    {"ATVQSlider", "Threshold"},
    {"STVQSlider", "Sensitivity"},
    {"HalftoneLabel", "Halftone Pattern"},
    {"BCharacterThicknessSlider", "Character Thickness"},
    {"BFadingCompensationSlider", "Fading Compensation"},
    {"BNoiseRemovalSlider", "Noise Removal"},
    {"BackgroundPatternLabel", "Background Pattern Removal"},
    {"BDropoutSaturationSlider", "Dropout Saturation Sensitibity"},
    {"GDropoutSaturationSlider", "Dropout Saturation Sensitibity"},
    {"CroppingBackgroundLabel", "Background"},
    {"ScanningAreaLabel", "Scanning Area"},
    {"ScanningAreaTopLabel", "Top"},
    {"ScanningAreaTop", "Top"},
    {"ScanningAreaLeftLabel", "Left"},
    {"ScanningAreaLeft", "Left"},
    {"ScanningAreaWidthLabel", "Width"},
    {"ScanningAreaWidth", "Width"},
    {"ScanningAreaLengthLabel", "Length"},
    {"ScanningAreaLength", "Length"},
    {"FlipSideRotationLabel", "Flip Type"},
    {"EdgeRepairLabel", "Edge Repair"},
    {"PageEdgeFillerLabel", "Filled Area"},
    {"PageEdgeFillerColorLabel", "Filled Color"},
    {"PunchHoleFillColorLabel", "Filled Color"},
    {"PageEdgeFillerSizeTopLabel", "Top"},
    {"PageEdgeFillerSizeBottomLabel", "Bottom"},
    {"PageEdgeFillerSizeLeftLabel", "Left"},
    {"PageEdgeFillerSizeRightLabel", "Right"},
    {"PageEdgeFillerSizeTop", "top margin to fill in"},
    {"PageEdgeFillerSizeBottom", "bottom margin to fill in"},
    {"PageEdgeFillerSizeLeft", "left margin to fill in"},
    {"PageEdgeFillerSizeRight", "right margin to fill in"},
    {"BlankPageOutputLabel", "Output Image"},
    {"BlankPageSensitivitySlider", "Sensitivity"},
    {"MultifeedActionLabel", "Action"},
    {"MultifeedConditionLabel", "Condition"},
    {"MultifeedModeChangeGroupBox", "Minimum Paper Length to Detect"},
    {"MultifeedModeChangeSize", "Paper Length"},
    {"SynchronizeLabel", "Synchronize with Digital Endorser"},
    {"ImprinterFontTypeLabel", "Font Type"},
    {"ImprinterDirectionLabel", "Font Direction"},
    {"ImprinterYOffsetLabel", "Y Offset"},
    {"StartPositionWidget", "Y Offset"},
    {"ImprinterInitialValueLabel", "Initial Counter Value"},
    {"ImprinterCounterWidget", "Initial Counter Value"},
    {"ImprinterCounterStepLabel", "Counter Step"},
    {"ImprinterCounterStep", "Counter step"},
    {"ImprinterStringLabel", "String"},
    {"ImprinterStringEdit", "character string to print"},
    {"EndorserXOffsetLabel", "X Offset"},
    {"EndorserXOffsetWidget", "X Offset"},
    {"EndorserYOffsetLabel", "Y Offset"},
    {"EndorserYOffsetWidget", "Y Offset"},
    {"EndorserInitialValueLabel", "Initial Counter Value"},
    {"EndorserCounterWidget", "Initial Counter Value"},
    {"EndorserCounterStepLabel", "Counter Step"},
    {"EndorserCounterStep", "Counter Step"},
    {"EndorserStringLabel", "String"},
    {"EndorserStringEdit", "character string to output"},
    {"BatchJobControlOperation", "Action"},
    {"BatchJobControlMode", "Sheet Type"},
    {"PatchTypeLabel", "Type"},
    {"BarcodeTypeLabel", "Type"},
    {"PatchDirectionLabel", "Direction"},
    {"BarcodeDirectionLabel", "Direction"},
    {"BarcodeMaximumSearchLabel", "Barcodes per page"},
    {"BarcodeMaximumSearchSpinBox", "Barcodes per page"},
    {"BarcodeRegionLabel", "Region"},
    {"LeftLabel", "Left"},
    {"BarcodeRegionLeftSpinBox", "Left"},
    {"TopLabel", "Top"},
    {"BarcodeRegionTopSpinBox", "Top"},
    {"WidthLabel", "Width"},
    {"BarcodeRegionWidthSpinBox", "Width"},
    {"LengthLabel", "Length"},
    {"BarcodeRegionLengthSpinBox", "Length"},
    {"PaperSizeCustomWidthWidget", "Width of Custom Paper Size"},
    {"PaperSizeCustomHeightWidget", "Height of Custom Paper Size"},
    {"CS_PaperSizeCustomWidthWidget", "Width of Carrier Sheet Custom Paper Size"},
    {"CS_PaperSizeCustomHeightWidget", "Height of Carrier Sheet Custom Paper Size"},
    {"CroppingMarginSpinBox", "Cropping Margin"},
};

// The names given to the controls of each of the three image pages
// (prefix B, G and C; background smoothing only on G and C).
const struct {
    // Joined to the page prefix to give the object name: "G" and "ContrastSlider" make
    // "GContrastSlider".
    const char* suffix;
    const char* text;
    // False leaves out the B page only. With nine entries set to true and three to false, the
    // table leads to 9 * 3 + 3 * 2 = 33 lookups.
    bool allPages;
} kImagePageNames[] = {
    {"BrightnessSlider", "Brightness", true},
    {"ContrastSlider", "Contrast", true},
    {"ShadowSlider", "Shadow", true},
    {"HighlightSlider", "Highlight", true},
    {"GammaSlider", "Gamma", true},
    {"SharpnessLabel", "Sharpness", true},
    {"SharpnessEmphasisSlider", "Level", true},
    {"SharpnessDeScreenSlider", "Level", true},
    {"WhiteLevelFollowerLabel", "White Level Follower", true},
    {"BackgroundSmoothingLabel", "Background Smoothing", false},
    {"BackgroundSmoothingSlider", "Sensitivity", false},
    {"BackgroundSmoothingWhiteSlider", "Sensitivity", false},
};

// The style of the window's frames for the colour theme.
QString FrameStyle() { return StyleSheet(StyleSheetId::MainWindowStyleSheet); }

}  // namespace

// ---- construction ----

AddHookMode::AddHookMode(QT_UI* owner, QWidget* host)
    : QMainWindow(host, Qt::WindowFlags()),
      GuiBase(owner, GuiBase::WindowPart{}),
      maxProfileId(0),
      ui(new Ui_AddHookModeClass),
      itemManager(nullptr),
      previewMode(nullptr),
      m_Handlers{},
      m_Lists{},
      m_BarcodeList(nullptr),
      m_PatchCodeList(nullptr),
      messageLabel(nullptr),
      currentValues(nullptr),
      saveProfileDialog(nullptr),
      isAdmin(false),
      sectionTable(new SettingSectionEntry[kSectionEntries]),
      sectionCount(0),
      contentMasks{},
      operationBusy(false),
      comboIndex(0),
      pageKind(0),
      initializing(false),
      resetting(false),
      imageModeNeedsRescan(false) {
    // Has to come first: the steps after it reach the widgets through ui, whose members are null
    // until the form is built.
    ui->setupUi(this);
    ApplyThemeStyle();
    if (m_Owner) setWindowIcon(m_Owner->GetWindowIcon());
    // Refreshing is held off while the bottom buttons and captions are set up, and allowed again
    // before the item handlers are made.
    refreshEnabled = false;
    SetupBottomButtons();
    previewMode = nullptr;
    saveProfileDialog = new SettingFileDlgEx(m_Owner, this);
    refreshEnabled = true;
    isAdmin = m_Owner && m_Owner->IsUserAdmin();
    // Each mask is a separate heap value that starts at 0 and belongs to the window; the
    // destructor frees it. GetContentMask reads the values through these pointers.
    for (auto& mask : contentMasks) mask = new uint32_t(0);
    // Runs after SetupBottomButtons, which sets the level-3 captions that connecting the items
    // moves into labels, and before the accessible names and key filters, which both walk the
    // items of itemManager.
    CreateItemHandlers();
    ConnectNavigationItems();
    SetupControls();
    setWindowFlags(Qt::CustomizeWindowHint);
    // setWindowFlags replaces the whole set, so the flags of this second call are the ones that
    // stay: a titled top-level window with a maximize hint, and no minimize or close hint.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    if (m_Owner) setWindowTitle(m_Owner->GetWindowTitle());
    // Without its version texts the page stays as the form made it; the
    // window opens all the same.
    try {
        // The catch around this call takes CapException only; any other exception still leaves the
        // constructor.
        SetupVersionPage();
    } catch (const CapException& e) {
        qWarning("settings window: version texts unreadable (capability 0x%04x)", e.GetCapId());
    }
    SetAccessibleNames();
    SetTabOrder();
    // The form always builds these two widgets, so they are hidden here rather than left out of
    // the tree.
    ui->TrimSizeFrame->hide();
    ui->CurrentValueListButton->hide();
    ui->ProfileCombo->setMaxVisibleItems(25);
    operationBusy = false;
    comboIndex = 0;
    // Needs the items to exist already, because the filter goes on each item's tool tip widget.
    InstallKeyFilters();
    messageLabel = new GuiMessageLabel(this);
    BuildCurrentValueRows();
    // Receives the address of the member list, not a copy, so reportRows has to stay in place as
    // long as this object lives. The label it is given must also have been made before it.
    currentValues = new GuiCurrentValues(this, itemManager, messageLabel, &reportRows);
    BuildNavigationEntries();
    ui->BasicButton->SetChecked(true);
    // The first page is opened with refreshing off, in the same order as OpenPage: select the
    // page, check its header, then run CustomButtonSelectChange. Refreshing is switched on again
    // only when the start state is complete.
    refreshEnabled = false;
    SelectPage(0);
    if (auto* imageMode = findChild<Lv2CustomButton*>(QStringLiteral("ImageModeButton"))) imageMode->SetChecked(true);
    CustomButtonSelectChange(true);
    refreshEnabled = true;
    setAcceptDrops(true);
}

AddHookMode::~AddHookMode() {
    DeleteItemHandlers();
    delete saveProfileDialog;
    saveProfileDialog = nullptr;
    for (auto& mask : contentMasks) {
        delete mask;
        mask = nullptr;
    }
    delete messageLabel;
    messageLabel = nullptr;
    // The rows are owned through this list. Clearing it straight after the deletion leaves no
    // dangling pointers in the list that currentValues was given the address of.
    qDeleteAll(reportRows);
    reportRows.clear();
    delete currentValues;
    currentValues = nullptr;
    // Frees only the structure with the widget pointers. The widgets are children of the window
    // and go later, in the base class destructor, so nothing after this line may use ui.
    delete ui;
    ui = nullptr;
    delete[] sectionTable;
    sectionTable = nullptr;
}

// Theme index 1 takes away the frame's own style sheet; every other index gives it the main window
// sheet.
void AddHookMode::ApplyThemeStyle() { ui->OperationFrame->setStyleSheet(ColorThemeIndex == 1 ? QString() : FrameStyle()); }

// Sets up the bottom bar for the operation mode and then replaces captions set by the form. It
// runs in the constructor before the items exist, so it finds widgets by member or object name and
// not through itemManager.
void AddHookMode::SetupBottomButtons() {
    const int32_t mode = m_Owner ? m_Owner->GetDsOperationMode() : 0;
    if (mode == DS_OPERATION_NORMAL || mode == DS_OPERATION_SETUPONLY) {
        // Scan, Close, Reset, Cancel and Preview: shown and usable by mode.
        const bool scanMode = mode == DS_OPERATION_NORMAL;
        // The order here is the column order of the two tables below; a button added or moved must
        // change in all three places.
        QPushButton* const buttons[] = {ui->ScanButton, ui->CloseButton, ui->ResetButton, ui->CancelButton,
                                        ui->PreviewButton};
        // The row is picked by scanMode: row 0 is set-up only, row 1 is normal scanning. In set-up
        // only mode Reset has column 2, so visible[0][2] is false and it is hidden, while Scan in
        // column 0 is shown but disabled.
        const bool visible[2][5] = {{true, true, false, true, true}, {true, true, true, false, true}};
        const bool enabled[2][5] = {{false, true, false, true, true}, {true, true, true, false, true}};
        for (int i = 0; i < 5; ++i) {
            buttons[i]->setVisible(visible[scanMode][i]);
            buttons[i]->setEnabled(enabled[scanMode][i]);
        }
        QPushButton* defaultButton = scanMode ? static_cast<QPushButton*>(ui->ScanButton) : ui->CloseButton;
        defaultButton->setDefault(true);
        defaultButton->setFocus();
        // Takes the disabled Scan button out of the Tab order; FindFocusStop also skips widgets
        // with this policy.
        if (!scanMode) ui->ScanButton->setFocusPolicy(Qt::NoFocus);
        // The same button ends both modes: it closes the window after scanning, and confirms the
        // settings in set-up only mode.
        ui->CloseButton->setText(scanMode ? Tr("Close") : Tr("OK"));
    }
    if (mode == DS_OPERATION_NORMAL || mode == DS_OPERATION_SETUPONLY) {
        ui->ScanButton->setText(Tr("Scan"));
        ui->ResetButton->setText(Tr("Reset"));
        ui->CancelButton->setText(Tr("Cancel"));
        ui->PreviewButton->setText(Tr("Preview"));
    }

    ui->BasicButton->SetText(Tr("Basic"));
    ui->ImageProcessingButton->SetText(Tr("Image"));
    ui->PageProcessingButton->SetText(Tr("Page"));
    ui->RecoveryButton->SetText(Tr("Paper Feeding"));
    ui->BatchProcessingButton->SetText(Tr("Batch"));
    ui->Lv1EndorserButton->SetText(Tr("Endorser"));
    ui->AboutButton->SetText(Tr("About"));
    // The headers are looked up by object name over the whole tree, since they lie on different
    // pages of the stack.
    for (const auto& s : kSectionCaptions)
        if (auto* header = findChild<Lv2CustomButton*>(QLatin1String(s.name))) header->SetCaption(Tr(s.caption));
    // Level-3 captions set here are moved into the buttons' labels when the
    // items are connected.
    for (const char* name : {"GBackgroundSmoothingWhite", "CBackgroundSmoothingWhite"})
        if (auto* button = findChild<QAbstractButton*>(QLatin1String(name)))
            button->setText(Tr("White", "Background smoothing"));
    const std::pair<const char*, const char*> sides[] = {{"ScanTypeAutomaticFront", "Front Side"},
                                                         {"ScanTypeAutomaticDuplex", "Both Sides"},
                                                         {"ScanTypeAutomaticBack", "Back Side"}};
    for (const auto& [name, text] : sides)
        if (auto* button = findChild<QAbstractButton*>(QLatin1String(name))) button->setText(Tr(text));
    SetupInputAssistanceMenus();

    // A missing owner counts as a user without administrator rights. For such a user a stored
    // value of 0, or one that does not convert to a number, disables the switch to the simple
    // dialog; an administrator keeps the button whatever the setting says.
    if (!(m_Owner && m_Owner->IsUserAdmin())) {
        GuiSystemSettings settings;
        if (GuiSettingsKey::Value(settings, GuiSettingsKey::kDialogSwitchSetting).toInt() == 0) ui->EasyModeButton->setEnabled(false);
    }
}

void AddHookMode::SetupInputAssistanceMenus() {
    // Device type and language are read once here, so both menus are built for the same pair of
    // values.
    const int32_t dsType = GetDsType();
    const uint32_t language = GetLanguageID();
    SetupInputAssistanceMenu(ui->ImprinterInputAssistanceToolButton, dsType, language);
    connect(ui->ImprinterInputAssistanceToolButton, &CustomToolButton::ToolButtonTriggered, this,
            &AddHookMode::ImprinterInputAssistanceOption);
    SetupInputAssistanceMenu(ui->DigitalEndorserInputAssistanceToolButton, dsType, language);
    connect(ui->DigitalEndorserInputAssistanceToolButton, &CustomToolButton::ToolButtonTriggered, this,
            &AddHookMode::DigitalEndorserInputAssistanceOption);
}

// Differs from the digital endorser slot only in the edit field that receives the token. The
// second argument of the signal is not used.
void AddHookMode::ImprinterInputAssistanceOption(ToolButtonID id, bool) {
    InsertInputAssistanceToken(ui->ImprinterStringEdit, id);
}

void AddHookMode::DigitalEndorserInputAssistanceOption(ToolButtonID id, bool) {
    InsertInputAssistanceToken(ui->EndorserStringEdit, id);
}

// Works from the general to the particular: first names taken from the items' own captions, then
// the fixed table, then the image page controls. A later step replaces the name an earlier one
// gave to the same widget, so the order decides which name wins.
void AddHookMode::SetAccessibleNames() {
    const int32_t mode = m_Owner ? m_Owner->GetDsOperationMode() : 0;
    ui->ScanButton->setAccessibleName(mode == DS_OPERATION_SETUPONLY ? Tr("Save") : Tr("Scan"));
    // Ids run from 0 to kQtUiItemCount - 1 and may have gaps; an id without an item or without a
    // tool tip widget is skipped. Without an item manager the loop does not start, and the tables
    // below still apply.
    for (QtUiUniqueID id = 0; itemManager && id < kQtUiItemCount; ++id) {
        QtUiCommonIdItem* item = itemManager->GetItem(id);
        if (!item || !item->GetToolTipWidget()) continue;
        QWidget* w = item->GetToolTipWidget();
        // The kind decides which button class is expected and where its caption is read. The
        // checked cast guards against a widget of another class, which then gets no name in this
        // step.
        switch (item->GetKind()) {
        case 3:
            if (auto* b = qobject_cast<Lv1CustomButton*>(w)) b->setAccessibleName(b->GetText());
            break;
        case 4:
            if (auto* b = qobject_cast<Lv2CustomButton*>(w)) b->setAccessibleName(b->GetTitle());
            break;
        case 16:
            if (auto* b = qobject_cast<QCheckBox*>(w)) b->setAccessibleName(b->text());
            break;
        default: break;
        }
    }
    for (const auto& n : kAccessibleNames)
        if (auto* w = findChild<QWidget*>(QLatin1String(n.name))) w->setAccessibleName(Tr(n.text));
    for (const char* prefix : {"B", "G", "C"})
        for (const auto& n : kImagePageNames) {
            // The B page has no background smoothing controls, so the entries not meant for all
            // pages are passed over for that prefix.
            if (!n.allPages && prefix[0] == 'B') continue;
            if (auto* w = findChild<QWidget*>(QLatin1String(prefix) + QLatin1String(n.suffix)))
                w->setAccessibleName(Tr(n.text));
        }
}

// The filter is put on many widgets, but eventFilter acts only on Scan and Close; events of the
// others go on to the base class unchanged.
void AddHookMode::InstallKeyFilters() {
    for (QtUiUniqueID id = 0; itemManager && id < kQtUiItemCount; ++id)
        if (QtUiCommonIdItem* item = itemManager->GetItem(id))
            if (QWidget* w = item->GetToolTipWidget()) w->installEventFilter(this);
    ui->ScanButton->installEventFilter(this);
    ui->CloseButton->installEventFilter(this);
}

// ---- what the GUI object calls ----

void AddHookMode::SetDefaultButton() {
    // In a mode other than these two, or without an owner whose mode is one of them, the default
    // button and the focus stay as they are.
    const int32_t mode = m_Owner ? m_Owner->GetDsOperationMode() : 0;
    QPushButton* button = mode == DS_OPERATION_SETUPONLY ? static_cast<QPushButton*>(ui->CloseButton)
                          : mode == DS_OPERATION_NORMAL  ? static_cast<QPushButton*>(ui->ScanButton)
                                                         : nullptr;
    if (!button) return;
    button->setDefault(true);
    button->setFocus();
}

void AddHookMode::Show() {
    // Repeated at each showing, because the focus may have moved since the constructor or the last
    // use.
    SetDefaultButton();
    show();
}

void AddHookMode::HideScanButtons() {
    // For device type 1 only the Scan button goes and the stretch stays; for other types the
    // button stays and the stretch goes.
    if (GetDsType() == 1) {
        ui->ScanButton->hide();
        return;
    }
    if (ui->horizontalSpacer) {
        // removeItem takes the spacer out of the layout without deleting it, so it has to be
        // deleted here. Setting the pointer to null makes a second call do nothing.
        ui->BottomLayout->removeItem(ui->horizontalSpacer);
        delete ui->horizontalSpacer;
        ui->horizontalSpacer = nullptr;
    }
}

void AddHookMode::SetCentralEnabled(bool enabled) { ui->OperationFrame->setEnabled(enabled); }

void AddHookMode::RefreshAllControls() {
    // loadingProfile also serves as a guard against re-entry: a control that changes during the
    // refresh and calls back here returns at once. Nothing is refreshed without a data source
    // either.
    if (loadingProfile || !GetDS()) return;
    // Has its own try block so that a failure to read the cached state is reported but does not
    // keep the controls from being refreshed below.
    try {
        UpdateCachedState();
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
    loadingProfile = true;
    try {
        RefreshAvailability();
        SetModifiedFlags(true);
        RefreshCurrentPage();
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
    // Reached after a CapException too, since that is handled above; if the flag stayed set, later
    // refreshes would return at the guard.
    loadingProfile = false;
}

bool AddHookMode::IsBusy() const {
    // Work of the owner comes first, then the window's own operation and an open message box, then
    // a pressed tool button. One of these is enough to count as busy.
    if (m_Owner && (m_Owner->IsProgressShown() || m_Owner->IsAssistScanning())) return true;
    if (operationBusy || IsMessageBoxOpen()) return true;
    for (QToolButton* tool : {static_cast<QToolButton*>(ui->OptionToolButton),
                              static_cast<QToolButton*>(ui->ImprinterInputAssistanceToolButton),
                              static_cast<QToolButton*>(ui->DigitalEndorserInputAssistanceToolButton)})
        if (tool && tool->isDown()) return true;
    return false;
}

void AddHookMode::DiscardPreview() {
    if (PreviewMode* preview = m_Owner ? m_Owner->GetPreviewModeInstance() : nullptr) preview->DeletePreviewFile();
}

uint32_t AddHookMode::GetContentMask(int index) const {
    // An index out of range or a mask not yet allocated gives 0, which a caller cannot tell from a
    // mask with no bits set.
    return index >= 0 && index < kContentMasks && contentMasks[index] ? *contentMasks[index] : 0;
}

// ---- pages ----

void AddHookMode::SelectPage(int32_t kind) {
    // The kind is stored even if no page belongs to it. For kind 3, for example, page stays null
    // and the stack keeps its current page, yet the refresh below still runs.
    pageKind = kind;
    QWidget* page = nullptr;
    switch (kind) {
    case 0: page = ui->BasicPage; break;
    case 1: page = ui->ImageProcessingPage; break;
    case 5: page = ui->PageProcessingPage; break;
    case 6: page = ui->RecoveryPage; break;
    case 7: page = ui->BatchProcessingPage; break;
    case 8: page = ui->EndorserPage; break;
    case 9: page = ui->AboutPage; break;
    default: break;
    }
    if (page) ui->stackedWidget->setCurrentWidget(page);
    // An error is shown to the user and goes no further. The page stays switched, but if the page
    // refresh fails the messages are not refreshed.
    try {
        RefreshCurrentPage();
        RefreshMessages();
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
}

// Common path of the level-1 buttons: show the page, check the headers that should be open, then
// let CustomButtonSelectChange act on the new state. It comes last because the headers must
// already be checked.
void AddHookMode::OpenPage(int32_t kind, std::initializer_list<QWidget*> checked, bool enable) {
    SelectPage(kind);
    // Callers pass the results of name lookups, which may be null. The cast gives null for those
    // and for widgets that are not level-2 headers, so both are skipped.
    for (QWidget* w : checked)
        if (auto* header = qobject_cast<Lv2CustomButton*>(w)) header->SetChecked(true);
    CustomButtonSelectChange(enable);
}

namespace {
// Searches all levels below root. The result is null when no object has both this name and type T.
template <class T>
T* Child(QObject* root, const char* name) {
    return root->findChild<T*>(QLatin1String(name));
}
}  // namespace

void AddHookMode::on_BasicButton_clicked() { OpenPage(0, {Child<QWidget>(this, "ImageModeButton")}, true); }

// Checks one header on each of the colour, black and white and grayscale image pages, so that a
// section is open whichever of them is shown. The stream slot runs last, when the page and its
// headers are ready.
void AddHookMode::on_ImageProcessingButton_clicked() {
    OpenPage(1,
             {Child<QWidget>(this, "CToneAdjustmentButton"), Child<QWidget>(this, "BinarizationButton"),
              Child<QWidget>(this, "GToneAdjustmentButton")},
             true);
    on_CurrentStreamButton_clicked();
}

void AddHookMode::on_PageProcessingButton_clicked() { OpenPage(5, {Child<QWidget>(this, "OutputSizeButton")}, true); }

void AddHookMode::on_RecoveryButton_clicked() {
    QWidget* multifeed = Child<QWidget>(this, "MultifeedButton");
    OpenPage(6, {multifeed}, multifeed && multifeed->isVisible());
}

void AddHookMode::on_BatchProcessingButton_clicked() { OpenPage(7, {Child<QWidget>(this, "ScanModeButton")}, true); }

void AddHookMode::on_Lv1EndorserButton_clicked() {
    // The page is opened by hand instead of through OpenPage, because one section has to be closed
    // as the other opens and the scroll areas have to follow the headers.
    SelectPage(8);
    // Exactly one section is opened. If printerSupported is false, the imprinter header is
    // unchecked and its area hidden, while the digital endorser is checked and shown.
    const bool printer = printerSupported;
    if (ui->ImprinterButton) ui->ImprinterButton->SetChecked(printer);
    if (ui->ImprinterScrollArea) ui->ImprinterScrollArea->setVisible(printer);
    if (ui->EndorserButton) ui->EndorserButton->SetChecked(!printer);
    if (ui->EndorserScrollArea) ui->EndorserScrollArea->setVisible(!printer);
    CustomButtonSelectChange(true);
}

// The page has no level-2 header to open, so the list is empty.
void AddHookMode::on_AboutButton_clicked() { OpenPage(9, {}, true); }

// ---- keys and focus ----

void AddHookMode::keyPressEvent(QKeyEvent* event) {
    const int32_t mode = m_Owner ? m_Owner->GetDsOperationMode() : 0;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape takes the same path as a click on Cancel.
        on_CancelButton_clicked();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The button is chosen by mode and not by which one is the default at the moment.
        // animateClick does nothing on a disabled button, and in other modes the key is accepted
        // without effect.
        if (mode == DS_OPERATION_NORMAL) ui->ScanButton->animateClick();
        else if (mode == DS_OPERATION_SETUPONLY) ui->CloseButton->animateClick();
        event->accept();
        return;
    default: return;
    }
}

bool AddHookMode::eventFilter(QObject* watched, QEvent* event) {
    // Catches Shift+Tab at the first usable button of the bottom bar: Scan, or Close when Scan is
    // disabled. In that second case the focus would otherwise follow Qt's plain chain back into
    // the pages.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab &&
        (watched == ui->ScanButton || (watched == ui->CloseButton && !ui->ScanButton->isEnabled()))) {
        QWidget* stop = FindFocusStop(static_cast<QWidget*>(watched), false);
        stop->setFocus(Qt::BacktabFocusReason);
        stop->setAttribute(Qt::WA_KeyboardFocusChange);
        // Stops the event here, so that Qt does not move the focus a second time. If no stop was
        // found, the focus returns to the same button and the key is still used up.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Walks the window's focus chain, which is a ring, until a widget qualifies. Coming back to start
// ends the loop and returns start, so a valid start never gives a null result.
QWidget* AddHookMode::FindFocusStop(QWidget* start, bool forward) {
    QWidget* w = start;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) return start;
        if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
        // Of the navigation buttons only the checked one is a stop. Going back over an unchecked
        // header and then a checked one, the walk passes the first and returns the second. An
        // unchecked one never reaches the class test below, even if its class derives from one
        // listed there.
        if (w->inherits("Lv3CustomButton") || w->inherits("Lv2CustomButton") || w->inherits("Lv1CustomButton")) {
            if (static_cast<QAbstractButton*>(w)->isChecked()) return w;
            continue;
        }
        // inherits compares class names and also accepts derived classes. A new kind of input
        // control must be named here to be reached this way, and renaming a listed custom class
        // drops it without a compile error.
        if (w->inherits("QTabBar") || w->inherits("QPushButton") || w->inherits("QCheckBox") ||
            w->inherits("QGroupBox") || w->inherits("QTableWidget") || w->inherits("CustomSlider") ||
            w->inherits("CustomSpinBox") || w->inherits("CustomToolButton"))
            return w;
    }
}

// The base handler is not called, so change events sent to the window itself, such as font or
// style changes, get no handling here.
void AddHookMode::changeEvent(QEvent*) {}

void AddHookMode::closeEvent(QCloseEvent* event) {
    // A close request from the system is treated as a cancel. Ignoring the event keeps Qt from
    // closing the window by itself, so what happens to the window is left to CancelStep.
    CancelStep();
    event->ignore();
}
