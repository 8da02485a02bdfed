#include "gui/twsourcegui/dialogs/ConfigDialog.h"

#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/ScannerFamily.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/PasswordDialog.h"
#include "gui/twsourcegui/dialogs/WarningBox.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/helpers/PasswordHash.h"
#include "gui/twsourcegui/widgets/ColorTheme.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"

#include "platform/twain/TwainConstants.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Keys of the settings table (helpers/GuiSettings.cpp).
enum : int32_t {
    kDefaultDialog = 14,
    kDialogSwitchSetting = 15,
    kDialogSwitchString = 16,
    kSettingFileSetting = 17,
    kSettingFileString = 18,
    kShowPreviousDialog = 19,
    kShowErrorMsgUI = 20,
    kShowErrorMsgNoUI = 21,
    kShowErrorMsgISIS = 22,
    kHWScanBtnEnabled = 23,
    kHWSendToBtnEnabled = 24,
    kHWFBCoverEnabled = 25,
    kTabCropEnabled = 26,
    kDeskewMode = 27,
    kCropRotationOrder = 28,
    kJpegCompressionFormat = 29,
};

constexpr uint16_t kOperationPanelEnabled = 0xA03C;  // bit 0 Scan, 1 Send to, 2 flatbed cover
constexpr uint16_t kOperationPanelMask = 0xB00E;     // the buttons the scanner has
constexpr uint16_t kTabCrop = 0xA05A;
constexpr uint16_t kDeskew = 0xA05B;
constexpr uint16_t kCropRotation = 0xA06A;
constexpr uint16_t kJpegFormat = 0xA068;
constexpr int32_t kNotAdministrator = 5;

QString Form(const char* text, const char* disambiguation = nullptr) {
    return QCoreApplication::translate("ConfigDialog", text, disambiguation);
}
QString Code(const char* text) { return QCoreApplication::translate("QObject", text); }
QString Tip(const char* text) { return twsourcegui::ToRichText(QCoreApplication::translate("ToolTipText", text)); }

QComboBox* Combo(const char* name, QWidget* parent, int minWidth = 170, int maxWidth = 225) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumSize(minWidth, 20);
    combo->setMaximumSize(maxWidth, 30);
    return combo;
}

QLabel* Label(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(const char* name, const QString& text, QWidget* parent, QSize minimum, QSize maximum) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumSize(minimum);
    button->setMaximumSize(maximum);
    return button;
}

// A labelled combo box in a frame of its own.
QFrame* Row(const char* frameName, QLabel* label, QComboBox* combo, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(frameName);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    label->setParent(frame);
    combo->setParent(frame);
    layout->addWidget(label);
    layout->addWidget(combo);
    return frame;
}

// A section of the cropping group: a heading with a line, then its row.
QFrame* Section(const char* frameName, QLabel* heading, QLabel* label, QComboBox* combo, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(frameName);
    auto* layout = new QGridLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame(frame);
    line->setFrameShape(QFrame::HLine);
    heading->setParent(frame);
    label->setParent(frame);
    combo->setParent(frame);
    layout->addWidget(heading, 0, 0);
    layout->addWidget(line, 0, 1);
    layout->addWidget(label, 1, 0);
    layout->addWidget(combo, 1, 1);
    return frame;
}

void Fill(QComboBox* combo, std::initializer_list<const char*> items) {
    combo->clear();
    for (const char* item : items) combo->addItem(Code(item));
}

}  // namespace

ConfigDialog::ConfigDialog(QT_UI* ui, QWidget* parent) : QDialog(parent), QWidgetPatch(parent, this), m_Ui(ui) {
    BuildForm();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    m_Password = new PasswordDialog(ui, this);
    const SourceFunctions& s = twsourcegui::Source();
    m_DsType = ui && s.getDsType ? s.getDsType(ui->GetDS()) : 0;
    LoadValues();
    adjustSize();
    setFixedSize(size());
    SetToolTips();
    QMetaObject::connectSlotsByName(this);
}

ConfigDialog::~ConfigDialog() = default;

void ConfigDialog::BuildForm() {
    setObjectName("ConfigDialog");
    setWindowTitle(Form("Configuration"));
    setModal(true);
    QFont font = this->font();
    font.setFamily(QString::fromUtf8("メイリオ"));
    setFont(font);
    resize(660, 420);
    setMinimumSize(600, 360);
    setMaximumSize(720, 480);

    auto* left = new QFrame(this);
    left->setObjectName("LeftFrame");
    left->setMinimumWidth(120);
    left->setMaximumWidth(150);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(Label("CategoryLabel", Form("Category :"), left));
    listWidget = new QListWidget(left);
    listWidget->setObjectName("listWidget");
    for (const char* row : {"General", "Event", "Image Processing", "TWAIN"}) listWidget->addItem(Form(row));
    leftLayout->addWidget(listWidget);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName("stackedWidget");
    auto page = [this](const char* name) {
        auto* w = new QWidget(stackedWidget);
        w->setObjectName(name);
        w->setMinimumWidth(400);
        stackedWidget->addWidget(w);
        return w;
    };

    // General: the dialog and the permissions.
    QWidget* general = page("GeneralPage");
    auto* generalLayout = new QVBoxLayout(general);
    auto* dialogGroup = new QGroupBox(Form("Dialog"), general);
    dialogGroup->setObjectName("GeneralGroupBox");
    auto* dialogLayout = new QGridLayout(dialogGroup);
    DefaultDialogSettingCombo = Combo("DefaultDialogSettingCombo", dialogGroup);
    dialogLayout->addWidget(Label("DefaultDialogSettingLabel", Form("Default dialog:"), dialogGroup), 0, 0);
    dialogLayout->addWidget(DefaultDialogSettingCombo, 0, 1);
    PreviousDialogCheckBox = new QCheckBox(Form("Show dialog from last use"), dialogGroup);
    PreviousDialogCheckBox->setObjectName("PreviousDialogCheckBox");
    dialogLayout->addWidget(PreviousDialogCheckBox, 1, 0, 1, 2);
    DialogColorThemeLabel = Label("DialogColorThemeLabel", Form("Color theme:"), dialogGroup);
    DialogColorThemeCombo = Combo("DialogColorThemeCombo", dialogGroup);
    dialogLayout->addWidget(DialogColorThemeLabel, 2, 0);
    dialogLayout->addWidget(DialogColorThemeCombo, 2, 1);
    generalLayout->addWidget(dialogGroup);

    auto* permissions = new QGroupBox(Form("Permissions"), general);
    permissions->setObjectName("PermissionsGroupBox");
    auto* permissionLayout = new QGridLayout(permissions);
    DialogSwitchSettingCombo = Combo("DialogSwitchSettingCombo", permissions, 220, 300);
    DialogSwitchPasswordButton = Button("DialogSwitchPasswordButton", Form("Change Setting..."), permissions,
                                        QSize(120, 22), QSize(210, 33));
    SettingFileSettingCombo = Combo("SettingFileSettingCombo", permissions, 220, 300);
    SettingFilePasswordButton = Button("SettingFilePasswordButton", Form("Change Setting..."), permissions,
                                       QSize(120, 22), QSize(210, 33));
    permissionLayout->addWidget(Label("DialogSwitchSettingLabel",
                                      Form("Switching between [Simple dialog] and [Normal dialog]:"), permissions),
                                0, 0, 1, 2);
    permissionLayout->addWidget(DialogSwitchSettingCombo, 1, 0);
    permissionLayout->addWidget(DialogSwitchPasswordButton, 1, 1);
    permissionLayout->addWidget(Label("SettingFileSettingLabel", Form("Profile operation:"), permissions), 2, 0, 1,
                                2);
    permissionLayout->addWidget(SettingFileSettingCombo, 3, 0);
    permissionLayout->addWidget(SettingFilePasswordButton, 3, 1);
    generalLayout->addWidget(permissions);
    generalLayout->addStretch();

    // Event: messages and the operator panel.
    QWidget* recovery = page("RecoveryPage");
    auto* recoveryLayout = new QVBoxLayout(recovery);
    auto* recoveryGroup = new QGroupBox(Form("Error/Warning Event"), recovery);
    recoveryGroup->setObjectName("RecoveryGroupBox");
    auto* messages = new QVBoxLayout(recoveryGroup);
    ShowErrorMsgUIComboBox = Combo("ShowErrorMsgUIComboBox", recoveryGroup);
    ShowErrorMsgNoUIComboBox = Combo("ShowErrorMsgNoUIComboBox", recoveryGroup);
    ShowErrorMsgISISComboBox = Combo("ShowErrorMsgISISComboBox", recoveryGroup);
    ShowErrorMsgUIFrame = Row("ShowErrorMsgUIFrame",
                              Label("ShowErrorMsgUILabel",
                                    Form("Message Display (When driver dialog is shown):", "for TWAIN"), recoveryGroup),
                              ShowErrorMsgUIComboBox, recoveryGroup);
    ShowErrorMsgNoUIFrame =
        Row("ShowErrorMsgNoUIFrame",
            Label("ShowErrorMsgNoUILabel", Form("Message Display (When driver dialog is not shown):"), recoveryGroup),
            ShowErrorMsgNoUIComboBox, recoveryGroup);
    ShowErrorMsgISISFrame =
        Row("ShowErrorMsgISISFrame", Label("ShowErrorMsgISISLabel", Form("Message Display:", "for ISIS"), recoveryGroup),
            ShowErrorMsgISISComboBox, recoveryGroup);
    for (QFrame* row : {ShowErrorMsgUIFrame, ShowErrorMsgNoUIFrame, ShowErrorMsgISISFrame}) messages->addWidget(row);
    recoveryLayout->addWidget(recoveryGroup);
    OperationPanelGroupBox = new QGroupBox(Form("Operator Panel"), recovery);
    OperationPanelGroupBox->setObjectName("OperationPanelGroupBox");
    auto* panel = new QVBoxLayout(OperationPanelGroupBox);
    const auto check = [this](const char* name, const char* text) {
        auto* box = new QCheckBox(Form(text), OperationPanelGroupBox);
        box->setObjectName(name);
        return box;
    };
    HWScanBtnEnabledCheckBox = check("HWScanBtnEnabledCheckBox", "Enable [Scan] button");
    HWSendToBtnEnabledCheckBox = check("HWSendToBtnEnabledCheckBox", "Enable [Send to] button");
    HWFBCoverEnabledCheckBox = check("HWFBCoverEnabledCheckBox", "Start scanning by closing flatbed cover");
    for (QCheckBox* box : {HWScanBtnEnabledCheckBox, HWSendToBtnEnabledCheckBox, HWFBCoverEnabledCheckBox})
        panel->addWidget(box);
    recoveryLayout->addWidget(OperationPanelGroupBox);
    recoveryLayout->addStretch();

    // Image processing: cropping.
    QWidget* processing = page("ImageProcessingPage");
    auto* processingLayout = new QVBoxLayout(processing);
    auto* cropping = new QGroupBox(Form("Cropping"), processing);
    cropping->setObjectName("CroppingGroupBox");
    auto* croppingLayout = new QVBoxLayout(cropping);
    TabCropEnabledComboBox = Combo("TabCropEnabledComboBox", cropping);
    DeskewModeComboBox = Combo("DeskewModeComboBox", cropping, 170, 525);
    CropRotationOrderComboBox = Combo("CropRotationOrderComboBox", cropping);
    TabCroppingFrame = Section("TabCroppingFrame", Label("CroppingAutomaticLabel", Form("Automatic", "Cropping"), cropping),
                               Label("TabCropEnabledLabel", Form("Tab Index:"), cropping), TabCropEnabledComboBox,
                               cropping);
    QFrame* deskew = Section("DeskewModeFrame", Label("CroppingDeskewLabel", Form("Deskew"), cropping),
                             Label("DeskewModeLabel", Form("Deskew Method:"), cropping), DeskewModeComboBox, cropping);
    ScanningAreaFrame = Section("ScanningAreaFrame", Label("CroppingScanningAreaLabel", Form("Scanning Area"), cropping),
                                Label("CropRotationLabel", Form("Rotation:"), cropping), CropRotationOrderComboBox,
                                cropping);
    for (QFrame* section : {TabCroppingFrame, deskew, ScanningAreaFrame}) croppingLayout->addWidget(section);
    processingLayout->addWidget(cropping);
    CroppingMessageLabel = new CustomMessageLabel(processing);
    CroppingMessageLabel->setObjectName("CroppingMessageLabel");
    processingLayout->addWidget(CroppingMessageLabel);
    processingLayout->addStretch();

    // TWAIN: the JPEG flavour of TIFF files.
    QWidget* twain = page("TwainPage");
    auto* twainLayout = new QVBoxLayout(twain);
    auto* tiff = new QGroupBox(Form("TIFF"), twain);
    tiff->setObjectName("TiffGgroupBox");
    auto* tiffLayout = new QHBoxLayout(tiff);
    JpegCompressionFormatComboBox = Combo("JpegCompressionFormatComboBox", tiff);
    tiffLayout->addWidget(Label("JpegCompressionFormatLabel", Form("JPEG compression format:"), tiff));
    tiffLayout->addWidget(JpegCompressionFormatComboBox);
    twainLayout->addWidget(tiff);
    twainLayout->addStretch();

    auto* bottom = new QFrame(this);
    bottom->setObjectName("BottomFrame");
    auto* buttons = new QHBoxLayout(bottom);
    OKButton = Button("OKButton", Form("OK", "Config Dialog"), bottom, QSize(80, 24), QSize(120, 36));
    CancelButton = Button("CancelButton", Form("Cancel", "Config Dialog"), bottom, QSize(80, 24), QSize(120, 36));
    OKButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* grid = new QGridLayout(this);
    grid->addWidget(left, 0, 0);
    grid->addWidget(stackedWidget, 0, 1);
    grid->addWidget(bottom, 1, 0, 1, 2);
}

void ConfigDialog::SetToolTips() {
    static const char* const kRows[4] = {
        "Configure settings related to which dialog to display and restrictions.",
        "Configure settings related to error and warning messages and the buttons on the operator panel.",
        "Configure settings related to image processing.",
        "Configure various scan settings when using the TWAIN driver."};
    for (int row = 0; row < listWidget->count() && row < 4; ++row)
        if (row < 3 || m_DsType == 0) listWidget->item(row)->setToolTip(Tip(kRows[row]));
    const char* const noMessage = "Do not display a message when an error/warning event occurs.";
    const char* const message = "Display a message when an error/warning event occurs.";
    const struct {
        QWidget* control;
        const char* tip;
        std::initializer_list<const char*> items;
    } tips[] = {
        {DefaultDialogSettingCombo,
         "Specify the main dialog.",
         {"Specify [Simple dialog] as the main dialog.", "Specify [Normal dialog] as the main dialog."}},
        {PreviousDialogCheckBox, "Show the last dialog you used in the previous session.", {}},
        {DialogSwitchSettingCombo,
         "Changing from [Simple dialog] to [Normal dialog] can be restricted.",
         {"No user is restricted for switching dialog.",
          "Only a user with Administrator privileges has permission for switching dialog.",
          "A password input window for switching dialog appears when making changes."}},
        {DialogSwitchPasswordButton,
         "Change the password for switching between [Simple dialog] and [Normal dialog].",
         {}},
        {SettingFileSettingCombo,
         "Saving, changing or deleting a profile can be restricted.",
         {"No user is restricted for profile operation.",
          "Only a user with Administrator privileges has permission for profile operation.",
          "A password input window for profile operation appears when making changes."}},
        {SettingFilePasswordButton, "Change the password for saving, changing or deleting a profile.", {}},
        {ShowErrorMsgUIComboBox,
         "Specify whether to display a message if an error/warning event occurs when performing a scan from the main "
         "window.",
         {noMessage, message}},
        {ShowErrorMsgNoUIComboBox,
         "Specify whether to display a message if an error/warning event occurs when performing a scan without "
         "displaying the main window.",
         {noMessage, message}},
        {ShowErrorMsgISISComboBox,
         "Specify whether to display a message when an error/warning event occurs.",
         {noMessage, message}},
        {HWScanBtnEnabledCheckBox, "Enable [Scan] button to perform a scan when the button is pressed.", {}},
        {HWSendToBtnEnabledCheckBox, "Enable [Send to] button to display preview when the button is pressed.", {}},
        {HWFBCoverEnabledCheckBox, "Enable function to start scanning by closing flatbed cover.", {}},
        {TabCropEnabledComboBox,
         "Specify whether to output index tab when [Automatic Size] is selected in [Cropping].",
         {"Do not output index tab when [Automatic Size] is selected in [Cropping].",
          "Output index tab when [Automatic Size] is selected in [Cropping]."}},
        {DeskewModeComboBox,
         "Specify the method to correct the skew when [Deskew] is selected in [Cropping].",
         {"Correct the document feed skew when [Deskew] is selected in [Cropping].",
          "Correct the document content skew when [Deskew] is selected in [Cropping]."}},
        {CropRotationOrderComboBox,
         "Specify the preceding action; cropping or rotating.",
         {"Crop the image before rotating the scanning area.",
          "Crop the image after rotating the scanning area. Use this option to output a desired area on the document "
          "by selecting [Rotation] - [Automatic]."}},
        {JpegCompressionFormatComboBox,
         "Specify a JPEG compression format.",
         {"Output in TIFF6.0-compliant JPEG format.",
          "Output in JPEG format which is compliant with Adobe Photoshop TIFF Technical Notes."}},
        {OKButton, "Save the settings and close the window.", {}},
        {CancelButton, "Close the window without saving the setting.", {}},
    };
    for (const auto& t : tips) {
        t.control->setToolTip(Tip(t.tip));
        if (auto* combo = qobject_cast<QComboBox*>(t.control)) {
            int i = 0;
            for (const char* item : t.items)
                if (i < combo->count()) combo->setItemData(i++, Tip(item), Qt::ToolTipRole);
        }
    }
}

int ConfigDialog::ReadConfig(int32_t key) const {
    if (m_Ui && m_Ui->SystemSettings()) return GuiSettingsKey::Value(*m_Ui->SystemSettings(), key).toInt();
    GuiSystemSettings settings;
    return GuiSettingsKey::Value(settings, key).toInt();
}

void ConfigDialog::LoadValues() {
    CTWAINDS_Vondra* ds = m_Ui ? m_Ui->GetDS() : nullptr;
    uint32_t mask = 0;
    try {
        mask = GuiCapValue(ds, kOperationPanelMask).GetCurrentItem16();
    } catch (const CapException&) {
        mask = 0;  // the scanner reports no buttons
    }
    m_ScanSupported = mask & 1;
    m_SendToSupported = mask & 2;
    m_CoverSupported = mask & 4;
    const SourceFunctions& s = twsourcegui::Source();
    m_CropRotationSupported = s.capabilityItemType && s.capabilityItemType(ds, kCropRotation) >= 0;

    LoadDialogSettings();
    DialogColorThemeLabel->hide();
    DialogColorThemeCombo->hide();
    LoadPermission(DialogSwitchSettingCombo, DialogSwitchPasswordButton, kDialogSwitchSetting, &m_DialogSwitch);
    LoadPermission(SettingFileSettingCombo, SettingFilePasswordButton, kSettingFileSetting, &m_SettingFile);
    LoadMessageSettings();
    LoadImageProcessing();
    if (m_DsType == 1) delete listWidget->takeItem(3);
    else LoadJpegFormat();
    listWidget->setCurrentRow(0);
    stackedWidget->setCurrentIndex(0);
    const char* const rows[3] = {"General", "Event", "Image Processing"};
    for (int row = 0; row < 3; ++row) listWidget->item(row)->setText(Form(rows[row]));
}

void ConfigDialog::LoadDialogSettings() {
    Fill(DefaultDialogSettingCombo, {"Simple dialog", "Normal dialog"});
    m_DefaultDialog = ReadConfig(kDefaultDialog) == 1 ? 1 : 2;
    m_ShowPrevious = ReadConfig(kShowPreviousDialog) != 0 ? 1 : 0;
    DefaultDialogSettingCombo->setCurrentIndex(m_DefaultDialog == 1 ? 0 : 1);
    PreviousDialogCheckBox->setChecked(m_ShowPrevious != 0);
}

void ConfigDialog::LoadPermission(QComboBox* combo, QPushButton* button, int32_t key, int32_t* permission) {
    Fill(combo, {"All users", "Administrator only", "Password secured"});
    const int value = ReadConfig(key);
    *permission = value == 1 || value == 2 ? value : 0;
    combo->setCurrentIndex(value == 1 ? 2 : value == 2 ? 0 : 1);
    button->setEnabled(value == 1);
}

void ConfigDialog::LoadMessageSettings() {
    for (QComboBox* combo : {ShowErrorMsgUIComboBox, ShowErrorMsgNoUIComboBox, ShowErrorMsgISISComboBox})
        Fill(combo, {"Do not display", "Display"});
    const bool twain = m_DsType == 0;
    ShowErrorMsgUIFrame->setVisible(twain);
    ShowErrorMsgNoUIFrame->setVisible(twain);
    ShowErrorMsgISISFrame->setVisible(!twain);
    if (twain) {
        m_MsgUI = ReadConfig(kShowErrorMsgUI) != 0 ? 1 : 0;
        m_MsgNoUI = ReadConfig(kShowErrorMsgNoUI) != 0 ? 1 : 0;
        ShowErrorMsgUIComboBox->setCurrentIndex(m_MsgUI);
        ShowErrorMsgNoUIComboBox->setCurrentIndex(m_MsgNoUI);
    } else {
        m_MsgISIS = ReadConfig(kShowErrorMsgISIS) != 0 ? 1 : 0;
        ShowErrorMsgISISComboBox->setCurrentIndex(m_MsgISIS);
    }
    LoadOperatorPanel();
}

void ConfigDialog::LoadOperatorPanel() {
    if (!m_ScanSupported && !m_SendToSupported && !m_CoverSupported) {
        OperationPanelGroupBox->hide();
        return;
    }
    HWScanBtnEnabledCheckBox->setVisible(m_ScanSupported);
    HWSendToBtnEnabledCheckBox->setVisible(m_SendToSupported);
    HWFBCoverEnabledCheckBox->setVisible(m_CoverSupported);
    try {
        const uint32_t bits = GuiCapValue(m_Ui ? m_Ui->GetDS() : nullptr, kOperationPanelEnabled).GetCurrentItem16();
        m_ScanButton = bits & 1 ? 1 : 0;
        m_SendToButton = bits & 2 ? 1 : 0;
        m_FlatbedCover = bits & 4 ? 1 : 0;
    } catch (const CapException&) {
        m_ScanButton = ReadConfig(kHWScanBtnEnabled) != 0 ? 1 : 0;
        m_SendToButton = ReadConfig(kHWSendToBtnEnabled) != 0 ? 1 : 0;
        m_FlatbedCover = ReadConfig(kHWFBCoverEnabled) != 0 ? 1 : 0;
    }
    HWScanBtnEnabledCheckBox->setChecked(m_ScanButton != 0);
    HWSendToBtnEnabledCheckBox->setChecked(m_SendToButton != 0);
    HWFBCoverEnabledCheckBox->setChecked(m_FlatbedCover != 0);
}

void ConfigDialog::LoadImageProcessing() {
    CTWAINDS_Vondra* ds = m_Ui ? m_Ui->GetDS() : nullptr;
    const bool family5 = twsourcegui::GetScannerFamily() == 5;
    if (family5) {
        TabCroppingFrame->hide();
        m_TabCrop = 0;
    } else {
        Fill(TabCropEnabledComboBox, {"Do not output", "Output"});
        try {
            m_TabCrop = GuiCapValue(ds, kTabCrop).GetRangeMax() != 0 ? 1 : 0;  // the enumeration's current index
        } catch (const CapException&) {
            m_TabCrop = ReadConfig(kTabCropEnabled) != 0 ? 1 : 0;
        }
        TabCropEnabledComboBox->setCurrentIndex(m_TabCrop);
    }
    Fill(DeskewModeComboBox, {"Correct the inclination of the document during feeding",
                              "Correct the inclination of the contents of the document"});
    try {
        m_DeskewMode = GuiCapValue(ds, kDeskew).GetRangeMax() == 1 ? 1 : 0;
    } catch (const CapException&) {
        m_DeskewMode = ReadConfig(kDeskewMode) != 0 ? 1 : 0;
    }
    DeskewModeComboBox->setCurrentIndex(m_DeskewMode);
    Fill(CropRotationOrderComboBox, {"Crop before rotation", "Crop after rotation"});
    if (m_CropRotationSupported) {
        try {
            m_CropRotationOrder = GuiCapValue(ds, kCropRotation).GetCurrentItem16() == 1 ? 1 : 0;
        } catch (const CapException&) {
            m_CropRotationOrder = ReadConfig(kCropRotationOrder) == 1 ? 1 : 0;
        }
    } else {
        ScanningAreaFrame->hide();
    }
    CropRotationOrderComboBox->setCurrentIndex(m_CropRotationOrder == 1 ? 1 : 0);
    if (family5) {
        CroppingMessageLabel->hide();
    } else {
        CroppingMessageLabel->SetIcon(":/AddHookMode/Resources/Vondra Icons/Header Icon/infomation.png");
        CroppingMessageLabel->SetText(Code("Depending on the scanner model, this function may not be supported."));
        CroppingMessageLabel->show();
    }
}

void ConfigDialog::LoadJpegFormat() {
    Fill(JpegCompressionFormatComboBox, {"Old JPEG", "New JPEG"});
    // Without the capability the file's value (default new JPEG) is shown.
    try {
        const GuiCapValue value(m_Ui ? m_Ui->GetDS() : nullptr, kJpegFormat);
        m_JpegFormat = (value.GetConType() == TWON_ENUMERATION ? value.GetCurrentItem16() : value.GetItem() & 0xFFFF) == 0
                           ? 0
                           : 1;
    } catch (const CapException&) {
        m_JpegFormat = ReadConfig(kJpegCompressionFormat) == 0 ? 0 : 1;
    }
    JpegCompressionFormatComboBox->setCurrentIndex(m_JpegFormat);
}

// ---- choices ----

void ConfigDialog::on_listWidget_currentRowChanged(int row) {
    if (row >= 0 && row < stackedWidget->count()) stackedWidget->setCurrentIndex(row);
}

void ConfigDialog::on_DefaultDialogSettingCombo_activated(int index) { m_DefaultDialog = index == 0 ? 1 : 2; }
void ConfigDialog::on_PreviousDialogCheckBox_toggled(bool checked) { m_ShowPrevious = checked ? 1 : 0; }
void ConfigDialog::on_ShowErrorMsgUIComboBox_activated(int index) { m_MsgUI = index != 0 ? 1 : 0; }
void ConfigDialog::on_ShowErrorMsgNoUIComboBox_activated(int index) { m_MsgNoUI = index != 0 ? 1 : 0; }
void ConfigDialog::on_ShowErrorMsgISISComboBox_activated(int index) { m_MsgISIS = index != 0 ? 1 : 0; }
void ConfigDialog::on_HWScanBtnEnabledCheckBox_toggled(bool checked) { m_ScanButton = checked ? 1 : 0; }
void ConfigDialog::on_HWSendToBtnEnabledCheckBox_toggled(bool checked) { m_SendToButton = checked ? 1 : 0; }
void ConfigDialog::on_HWFBCoverEnabledCheckBox_toggled(bool checked) { m_FlatbedCover = checked ? 1 : 0; }
void ConfigDialog::on_TabCropEnabledComboBox_activated(int index) { m_TabCrop = index != 0 ? 1 : 0; }
void ConfigDialog::on_DeskewModeComboBox_activated(int index) { m_DeskewMode = index != 0 ? 1 : 0; }
void ConfigDialog::on_CropRotationOrderComboBox_activated(int index) { m_CropRotationOrder = index == 1 ? 1 : 0; }
void ConfigDialog::on_JpegCompressionFormatComboBox_activated(int index) { m_JpegFormat = index; }
void ConfigDialog::on_DialogColorThemeCombo_activated(int index) { ColorThemeIndex = index == 1 ? 1 : 0; }

void ConfigDialog::on_DialogSwitchSettingCombo_activated(int index) { ChoosePermission(kSwitchPassword, index); }
void ConfigDialog::on_SettingFileSettingCombo_activated(int index) { ChoosePermission(kProfilePassword, index); }
void ConfigDialog::on_DialogSwitchPasswordButton_clicked() { ChangePassword(kSwitchPassword); }
void ConfigDialog::on_SettingFilePasswordButton_clicked() { ChangePassword(kProfilePassword); }

void ConfigDialog::ChoosePermission(int32_t target, int index) {
    const bool profiles = target == kProfilePassword;
    QComboBox* combo = profiles ? SettingFileSettingCombo : DialogSwitchSettingCombo;
    QPushButton* button = profiles ? SettingFilePasswordButton : DialogSwitchPasswordButton;
    int32_t& permission = profiles ? m_SettingFile : m_DialogSwitch;
    const bool hasPassword = profiles ? m_Password->HasSettingFilePassword() : m_Password->HasDialogSwitchPassword();
    const auto restore = [&] { combo->setCurrentIndex(permission == 1 ? 2 : permission == 2 ? 0 : 1); };
    if (index == 0 || index == 1) {
        if (hasPassword) {
            if (!m_Password->Run(target, kVerifyPassword)) return restore();
            if (profiles) m_Password->ClearSettingFilePassword();
            else m_Password->ClearDialogSwitchPassword();
        }
        permission = index == 0 ? 2 : 0;
        button->setEnabled(false);
    } else if (index == 2) {
        if (!hasPassword && !m_Password->Run(target, kCreatePassword)) return restore();
        permission = 1;
        button->setEnabled(true);
    }
}

void ConfigDialog::ChangePassword(int32_t target) {
    const bool hasPassword =
        target == kProfilePassword ? m_Password->HasSettingFilePassword() : m_Password->HasDialogSwitchPassword();
    if (hasPassword && !m_Password->Run(target, kVerifyPassword)) return;
    m_Password->Run(target, kCreatePassword);
}

// ---- save and close ----

int ConfigDialog::SaveValues() {
    if (!m_Ui || !m_Ui->IsUserAdmin()) return kNotAdministrator;
    std::unique_ptr<GuiSystemSettings> own;
    QSettings* settings = m_Ui->SystemSettings();
    if (!settings) {
        own = std::make_unique<GuiSystemSettings>();
        settings = own.get();
    }
    const auto set = [settings](int32_t key, const QVariant& value) { GuiSettingsKey::SetValue(*settings, key, value); };
    // The passwords are written in their stored form: a value still in
    // clear text from an older file is digested now.
    QString switchPassword, profilePassword;
    m_Password->GetDialogSwitchPassword(&switchPassword);
    m_Password->GetSettingFilePassword(&profilePassword);
    set(kDefaultDialog, m_DefaultDialog);
    set(kShowPreviousDialog, m_ShowPrevious);
    set(kDialogSwitchSetting, m_DialogSwitch);
    set(kDialogSwitchString, twsourcegui::ToStoredPassword(switchPassword));
    set(kSettingFileSetting, m_SettingFile);
    set(kSettingFileString, twsourcegui::ToStoredPassword(profilePassword));
    if (m_DsType == 0) {
        set(kShowErrorMsgUI, m_MsgUI);
        set(kShowErrorMsgNoUI, m_MsgNoUI);
    } else {
        set(kShowErrorMsgISIS, m_MsgISIS);
    }
    if (m_ScanSupported) set(kHWScanBtnEnabled, m_ScanButton);
    if (m_SendToSupported) set(kHWSendToBtnEnabled, m_SendToButton);
    if (m_CoverSupported) set(kHWFBCoverEnabled, m_FlatbedCover);
    set(kTabCropEnabled, m_TabCrop);
    set(kDeskewMode, m_DeskewMode);
    if (m_CropRotationSupported) set(kCropRotationOrder, m_CropRotationOrder);
    if (m_DsType == 0) set(kJpegCompressionFormat, m_JpegFormat);
    settings->sync();
    return 0;
}

void ConfigDialog::on_OKButton_clicked() {
    if (SaveValues() != 0) {
        ExecCriticalBox(this, Form("Configuration"), Code("Configuration failed. Please try again."), QMessageBox::Ok,
                        QMessageBox::Ok);
        return;
    }
    accept();
}

void ConfigDialog::on_CancelButton_clicked() { QCoreApplication::postEvent(this, new QCloseEvent); }

void ConfigDialog::closeEvent(QCloseEvent* event) {
    reject();
    event->accept();
}

void ConfigDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOverParentWindow();
}
