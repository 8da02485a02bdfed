/*
 * Runs the simple settings window: its controls read and write capabilities of the source and hand
 * scanning, saving and closing to the GUI object m_Ui. After a profile or scan type is chosen, the
 * dependent controls are read again, so that they show what the source now reports. Both m_Ui and
 * the source from GetDS() may be null, and the handlers then return early or use a fallback. A
 * scan type picked by hand moves the current profile to 0, which has to be row 0 of the profile
 * list. Cancel, Escape and the title-bar button all end in closeEvent, which leaves the closing to
 * m_Ui.
 */
#include "gui/twsourcegui/mainwindow/EasyMode.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/PasswordDialog.h"
#include "gui/twsourcegui/dialogs/ProfileList.h"
#include "gui/twsourcegui/easymode/Ui_EasyModeClass.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"
#include "source/core/CustomVocabulary.h"

#include "platform/twain/TwainConstants.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <array>

namespace {

// kOkCancel contains the kOk bit, but the reset question compares the answer with kOk alone, so
// any other answer counts as a refusal.
constexpr uint32_t kOk = 0x400, kOkCancel = 0x400400, kWarning = 2;

// Holds untranslated source strings. The position in kScanTypes is the entry number that the combo
// box stores as item data, so reordering the table changes which scan type gets set.
struct ScanTypeEntry {
    const char* text;
    const char* tip;
};

// The simple window's scan types; entry 5 to 7 the automatic medium with a
// feeder side.
constexpr ScanTypeEntry kScanTypes[8] = {
    {"Flatbed", "Scan a document placed on the flatbed of the scanner."},
    {"Feeder (Front Side)", "Scan front sides of the documents in the feeder."},
    {"Feeder (Back Side)", "Scan back sides of the documents in the feeder."},
    {"Feeder (Duplex)", "Scan front and back sides of the documents in the feeder."},
    {"Feeder (Virtual Duplex)",
     "When you use a simplex scanner, this function automatically sorts the scanned pages in the correct order "
     "after scanning the front of the pages loaded in the feeder first, and then the back sides in succession."},
    {"Automatic (Front Side)", "Scan only the front side of the documents when performing a scan with the feeder."},
    {"Automatic (Back Side)", "Scan only the back side of the documents when performing a scan with the feeder."},
    {"Automatic (Duplex)", "Scan both sides of the documents when performing a scan with the feeder."},
};
constexpr char kAutomaticTip[] =
    "Scan with feeder when the documents are loaded on the feeder. Otherwise, scan with flatbed.";

// The texts and tool tips, translated at the first refresh in the process.
struct ScanTypeTexts {
    std::array<QString, 8> text, tip;
};
// The static is built once and kept for the life of the process, so a translator installed after
// the first call no longer affects these texts.
const ScanTypeTexts& Texts() {
    static const ScanTypeTexts texts = [] {
        ScanTypeTexts t;
        for (int i = 0; i < 8; ++i) {
            t.text[i] = QCoreApplication::translate("EasyMode", kScanTypes[i].text);
            const QString tip = QCoreApplication::translate("ToolTipText", kScanTypes[i].tip);
            // Entries 5 to 7 get the shared automatic sentence in front of their own: entry 6
            // shows kAutomaticTip and then the back-side tip, entry 2 only its own tip.
            t.tip[i] = twsourcegui::ToRichText(i >= 5 ? QCoreApplication::translate("ToolTipText", kAutomaticTip) + tip : tip);
        }
        return t;
    }();
    return texts;
}

QString TipEasyMode(const char* text) { return QCoreApplication::translate("ToolTipText", text); }

}  // namespace

// setupUi has to come first because everything after it works on the form's widgets. The ui
// pointer may be null; icon and title are then left alone.
EasyMode::EasyMode(QT_UI* ui, QWidget* host)
    : SettingsWindowBase(ui, host), GuiBase(ui, GuiBase::WindowPart{}), maxProfileId(0), m_Form(new Ui_EasyModeClass) {
    m_Form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    if (ui) setWindowIcon(ui->GetWindowIcon());
    setMinimumWidth(543);
    SetupBottomButtons();
    if (ui) setWindowTitle(ui->GetWindowTitle());
    clearFocus();
    setFocusPolicy(Qt::NoFocus);
    loadingProfile = false;
    m_Form->ProfileCombo->setMaxVisibleItems(8);
    m_Form->EasyModeFrame->setStyleSheet(StyleSheet(StyleSheetId::SimpleWindowStyleSheet));
    m_Form->BasicModeButton->setStyleSheet(StyleSheet(StyleSheetId::FlatButtonStyleSheet));
    m_Form->HelpButton->setStyleSheet(StyleSheet(StyleSheetId::FlatButtonStyleSheet));
    m_Form->statusbar->hide();
    if (layoutDirection() == Qt::RightToLeft)
        m_Form->HelpButton->setIcon(
            QIcon(QStringLiteral(":/AddHookMode/Resources/Vondra Icons/Header_Icon_Bright/help_Arabic.png")));
}

// Pointers handed out by GetForm() become invalid here.
EasyMode::~EasyMode() { delete m_Form; }

// The -1 without a GUI object matches neither mode 0 nor mode 1, so callers that test for these
// two leave the buttons as the form made them and Enter does nothing.
int32_t EasyMode::OperationMode() const { return m_Ui ? static_cast<int32_t>(m_Ui->GetDsOperationMode()) : -1; }

// Mode 0 offers Scan, Close and Reset. Mode 1 keeps Scan visible but disabled, labels the close
// button OK and shows Cancel in place of Reset.
void EasyMode::SetupBottomButtons() {
    Ui_EasyModeClass& f = *m_Form;
    const auto tr = [](const char* text) { return QCoreApplication::translate("EasyMode", text); };
    const int32_t mode = OperationMode();
    if (mode == 0) {
        f.ScanButton->setDefault(true);
        f.ScanButton->setFocus();
        f.ScanButton->setVisible(true);
        f.ScanButton->setEnabled(true);
        f.CloseButton->setVisible(true);
        f.CloseButton->setEnabled(true);
        f.CloseButton->setText(tr("Close"));
        f.ResetButton->setVisible(true);
        f.ResetButton->setEnabled(true);
        f.CancelButton->setVisible(false);
        f.CancelButton->setEnabled(false);
    } else if (mode == 1) {
        f.ScanButton->setVisible(true);
        f.ScanButton->setEnabled(false);
        f.ScanButton->setFocusPolicy(Qt::NoFocus);
        f.CloseButton->setDefault(true);
        f.CloseButton->setFocus();
        f.CloseButton->setVisible(true);
        f.CloseButton->setEnabled(true);
        f.CloseButton->setText(tr("OK"));
        f.ResetButton->setVisible(false);
        f.ResetButton->setEnabled(false);
        f.CancelButton->setVisible(true);
        f.CancelButton->setEnabled(true);
    }
    if (mode == 0 || mode == 1) {
        f.ScanButton->setText(tr("Scan"));
        f.ResetButton->setText(tr("Reset"));
        f.CancelButton->setText(tr("Cancel"));
    }
    RefreshScanTypeCombo();
    UpdateAssistedScanButton();
    // The right to switch windows is decided once, here.
    if (m_Ui && !m_Ui->IsUserAdmin()) {
        // An administrator keeps the button whatever the setting says; for other users a value of
        // 0 disables it, and nothing later in this class enables it again.
        GuiSystemSettings settings;
        if (GuiSettingsKey::Value(settings, GuiSettingsKey::kDialogSwitchSetting).toInt() == 0)
            f.BasicModeButton->setEnabled(false);
    }
    SetWidgetToolTip(f.ScanButton, TipEasyMode("Start scanning by using current setting."));
    SetWidgetToolTip(f.AssistedScanButton, TipEasyMode("Adjust the image quality page by page."));
    SetWidgetToolTip(f.CloseButton, TipEasyMode("Save the current scan settings."));
    SetWidgetToolTip(f.ResetButton, TipEasyMode("Reset the changed settings."));
    SetWidgetToolTip(f.CancelButton, TipEasyMode("Close window without saving the changes."));
    SetWidgetToolTip(f.HelpButton, TipEasyMode("Show the help for this driver."));
    SetWidgetToolTip(f.ProfileCombo, TipEasyMode("Select a Profile."));
    SetWidgetToolTip(f.BasicModeButton, TipEasyMode("Switch to Normal mode."));
    f.CloseButton->setAccessibleName(mode == 1 ? tr("OK") : tr("Close"));
    f.ScanButton->setAccessibleName(tr("Scan"));
    f.AssistedScanButton->setAccessibleName(tr("Assisted Scan"));
    f.ResetButton->setAccessibleName(tr("Reset"));
    f.CancelButton->setAccessibleName(tr("Cancel"));
    f.HelpButton->setAccessibleName(TipEasyMode("Show the help for this driver."));
    f.ProfileCombo->setAccessibleName(TipEasyMode("Select a Profile."));
    f.BasicModeButton->setAccessibleName(TipEasyMode("Switch to Normal mode."));
}

// ---- what the GUI object calls ----

void EasyMode::Show() {
    const int32_t mode = OperationMode();
    BottomButton* button = mode == 0 ? m_Form->ScanButton : mode == 1 ? m_Form->CloseButton : nullptr;
    if (button) {
        button->setDefault(true);
        button->setFocus();
    }
    show();
    adjustSize();
}

// The argument is ignored: Show() asks the GUI object for the mode itself.
void EasyMode::ShowForMode(int32_t) {
    Show();
    activateWindow();
    raise();
}

void EasyMode::HideScanButtons(int32_t dsType) {
    if (dsType == 1) {
        m_Form->ScanButton->hide();
        m_Form->AssistedScanButton->hide();
        return;
    }
    if (!m_Form->BottomSpacer) return;
    // removeItem only detaches the spacer and leaves its ownership with the caller, hence the
    // delete. The null pointer afterwards makes a repeated call return at the check above.
    m_Form->BottomLayout->removeItem(m_Form->BottomSpacer);
    delete m_Form->BottomSpacer;
    m_Form->BottomSpacer = nullptr;
}

// Qt keeps a child that was disabled explicitly in that state when its parent is enabled again, so
// the locks set on single controls outlast an off and on cycle.
void EasyMode::SetCentralEnabled(bool enabled) { m_Form->EasyModeFrame->setEnabled(enabled); }

void EasyMode::RefillProfileList(uint32_t maxId) {
    maxProfileId = static_cast<int32_t>(maxId);
    UpdateProfileCombo();
}

// Filling the list loads no profile through on_ProfileCombo_activated, because Qt emits activated
// only for a user's choice, not for setCurrentIndex.
void EasyMode::UpdateProfileCombo() {
    QComboBox* combo = m_Form->ProfileCombo;
    combo->clear();
    if (!m_Ui) return;
    const std::vector<GuiProfileEntry> entries =
        ReadProfileList(m_Ui->GetProfileList(), m_Ui->GetProfileCount(), m_Ui->GetLanguage());
    // on_ProfileCombo_activated passes the item text to LoadChosenProfile with this same
    // separator, and the item data is 0 for every row. The id therefore travels in the text, and
    // both separators must stay equal.
    const QString separator = tr(" : ");
    int current = -1;
    for (const GuiProfileEntry& e : entries) {
        const QString text = ProfileItemText(e.id, e.name, separator);
        combo->addItem(text, 0);
        const int row = combo->count() - 1;
        combo->setItemData(row, text, Qt::ToolTipRole);
        const int32_t id = static_cast<int32_t>(e.id);
        if (!loadingProfile) {
            // Rows and ids differ when ids have gaps: with ids 0, 3 and 7 and current profile 7,
            // row 2 is selected. Without a match, current stays -1 and Qt leaves the first row
            // selected.
            if (id == m_Ui->GetCurrentProfileIndex()) current = row;
        } else if (e.flags & 1u) {
            // Profile 0 is not loaded, only recorded as initial and current. If several entries
            // carry the flag, each is processed in turn and the last one stays selected.
            if (id != 0) m_Ui->LoadProfile(static_cast<uint32_t>(id));
            m_Ui->SetInitialProfileIndex(id);
            m_Ui->SetCurrentProfileIndex(id);
            current = row;
        }
    }
    if (current >= 0) combo->setCurrentIndex(current);
}

void EasyMode::RefreshControls() {
    RefreshScanTypeCombo();
    UpdateAssistedScanButton();
}

void EasyMode::ProfileChanged() {
    if (m_Ui) m_Ui->SetCurrentProfileIndex(0);
    m_Form->ProfileCombo->setCurrentIndex(0);
}

// ---- profiles and scan types ----

void EasyMode::on_ProfileCombo_activated(int index) {
    // The index is a row while maxProfileId is an id, so this is only an upper bound: with ids 0,
    // 3 and 7, rows 0 to 2 pass a limit of 7.
    if (index < 0 || index > maxProfileId || !m_Ui) return;
    if (index == 0) {
        m_Ui->SetCurrentProfileIndex(0);
    } else if (!LoadChosenProfile(m_Ui, this, m_Form->ProfileCombo->itemText(index), tr(" : "))) {
        return;
    }
    RefreshScanTypeCombo();
    UpdateAssistedScanButton();
}

// Rebuilds the list from the entries the source offers. Rows shift when entries are left out, so
// each item carries its entry number: if only 0, 1 and 3 are offered, row 2 holds 3.
void EasyMode::RefreshScanTypeCombo() {
    if (!GetDS()) return;  // without a source the window has no settings to show
    QComboBox* combo = m_Form->ScanTypeComboBox;
    try {
        GuiEasyScanType types(GetDS());
        // Built before the combo box is cleared, so that an exception here leaves the old list in
        // place.
        types.BuildValidList();
        combo->clear();
        const ScanTypeTexts& texts = Texts();
        for (int32_t entry = 0; entry < 8; ++entry) {
            // The offered list may be shorter than eight; entries past its end count as not
            // offered.
            if (entry >= types.offered.size() || !types.offered[entry]) continue;
            combo->addItem(texts.text[entry], entry);
            combo->setItemData(combo->count() - 1, texts.tip[entry], Qt::ToolTipRole);
            if (entry == types.GetCurrentIndex()) combo->setCurrentIndex(combo->count() - 1);
        }
        GuiScanType scanType(GetDS());
        scanType.BuildValidList();
        GuiCarrierSheetType carrier(GetDS());
        carrier.BuildValidList();
        // Any carrier sheet choice other than index 0 locks the list, and the tool tip then gives
        // the reason.
        const bool noCarrier = carrier.GetCurrentIndex() == 0;
        SetWidgetToolTip(combo, noCarrier ? TipEasyMode("Specify the scanning side(s).")
                                          : TipEasyMode("This setting is invalid when Carrier sheet scanning is enabled."));
        combo->setEnabled(noCarrier);
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
}

void EasyMode::on_ScanTypeComboBox_activated(int index) {
    if (!GetDS()) return;
    const int32_t entry = m_Form->ScanTypeComboBox->itemData(index).toInt();
    if (entry < 0 || entry > 7) return;
    try {
        if (entry <= 4) {
            SetScanType(entry);
        } else {
            // The three automatic entries share scan type 5 and differ only in the feeder side,
            // numbered from 0: entry 6 sets type 5 and side 1.
            SetScanType(5);
            SetFeederSide(entry - 5);
        }
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
        return;
    }
    // The settings no longer match the chosen profile, so the working profile 0 becomes current.
    // This is skipped when setting the scan type failed.
    if (m_Ui) m_Ui->SetCurrentProfileIndex(0);
    m_Form->ProfileCombo->setCurrentIndex(0);
    UpdateAssistedScanButton();
}

void EasyMode::UpdateAssistedScanButton() {
    const SourceFunctions& s = twsourcegui::Source();
    // Source type 1 is left alone, since HideScanButtons hides the button for it. If the getDsType
    // function is absent, the source is treated as not being of type 1.
    if (!m_Ui || (s.getDsType && s.getDsType(m_Ui->GetDS()) == 1)) return;
    QPushButton* button = m_Form->AssistedScanButton;
    if (OperationMode() == 1) button->setEnabled(false);
    else button->setEnabled(!IsAssistedScanRestricted());
}

// Tests the settings in three separate try blocks, so that a failure in one does not skip the
// next. The result only ever goes from false to true, and a failed read counts as restricted. The
// check may switch the source's camera side for a while, so it is not a pure query.
bool EasyMode::IsAssistedScanRestricted() {
    CTWAINDS_Vondra* ds = GetDS();
    if (!ds) return true;
    bool restricted = false;
    GuiMultiImageState state(this);
    uint32_t side = 0;
    bool sidesSelected = false;
    try {
        const bool multiImage = IsCapSupported(ds, ICAP_EXT_MULTIIMAGESETTING);
        const bool srgb = IsCapSupported(ds, ICAP_EXT_SRGB);
        side = state.GetCameraSide();
        const bool individual = state.IsIndividualSetting();
        for (int pass = 0; pass < (individual ? 2 : 1); ++pass) {
            if (individual) {
                // Set before the side is switched, so that the old side is restored even if the
                // switch itself throws. It stays false if reading the old side failed, and the
                // placeholder 0 is then never written.
                sidesSelected = true;
                // With individual settings each side has its own values, so pass 0 reads side 1
                // and pass 1 reads side 2. Otherwise one pass on the side already selected is
                // enough.
                state.SetCameraSide(pass == 0 ? 1 : 2);
            }
            if (multiImage && state.GetMultiImageMode() != 1) restricted = true;
            if (srgb && state.GetCurrentStreamIndex() == 2 && ReadCapItems(ds, ICAP_EXT_SRGB).current == 1)
                restricted = true;
        }
    } catch (const CapException&) {
        restricted = true;
    }
    try {
        // Needs its own block: the loop above may have been left by an exception with the other
        // side still selected, and later reads and writes would then hit that side.
        if (sidesSelected) state.SetCameraSide(side);
    } catch (const CapException&) {
        restricted = true;
    }
    try {
        if (carrierSheetSupported && IsCapSupported(ds, ICAP_EXT_CARRIERSHEETTYPE) &&
            ReadCapItems(ds, ICAP_EXT_CARRIERSHEETTYPE).current != 0)
            restricted = true;
        if (IsCapSupported(ds, ICAP_EXT_SPLITIMAGE) && ReadCapItems(ds, ICAP_EXT_SPLITIMAGE).current != 0)
            restricted = true;
        if (supportedA059) {
            GuiCropping cropping(ds);
            cropping.BuildValidList();
            const int32_t crop = cropping.GetCurrentIndex();
            // Cropping index 1 or 2 restricts only together with a current value of 1 here; either
            // condition alone does not.
            if ((crop == 1 || crop == 2) && ReadCapItems(ds, ICAP_EXT_A059).current == 1) restricted = true;
        }
    } catch (const CapException&) {
        restricted = true;
    }
    return restricted;
}

// ---- commands ----

void EasyMode::on_ScanButton_clicked() {
    if (!m_Ui) return;
    int32_t setting = 0;
    try {
        setting = GetDS() ? GetScanModeSetting() : 0;
    } catch (const CapException&) {
        setting = 0;  // taken as not asking
    }
    // A false result means the scan was not taken over there, so the button acts like Close: it
    // saves the settings and closes the window through the GUI object.
    if (!m_Ui->ScanByModeSetting(setting)) on_CloseButton_clicked();
}

void EasyMode::on_AssistedScanButton_clicked() {
    if (m_Ui) m_Ui->AssistedScan();
}

void EasyMode::on_CloseButton_clicked() {
    if (!m_Ui) return;
    m_Ui->saveUISettings();
    m_Ui->CloseSettings();
}

// The event is queued, so closeEvent runs from the event loop after this slot has returned. Qt
// takes ownership of the posted event and deletes it.
void EasyMode::on_CancelButton_clicked() { QCoreApplication::postEvent(this, new QCloseEvent); }

void EasyMode::closeEvent(QCloseEvent* event) {
    // Ignored before any return, so that Qt never hides the window by itself, not even without a
    // GUI object or while an assisted scan is running.
    event->ignore();
    if (!m_Ui) return;
    if (m_Ui->IsAssistScanning()) {
        m_Ui->ShowCloseAssistMessage();
        return;
    }
    m_Ui->saveUISettings();
    m_Ui->CancelSettings();
}

void EasyMode::hideEvent(QHideEvent*) {}

void EasyMode::on_ResetButton_clicked() {
    if (!m_Ui) return;
    if (m_Ui->MessageBoxA(this, kWarning, QCoreApplication::translate("QObject", "Reset"),
                          QCoreApplication::translate("QObject", "Reset the changed setting.\nContinue?"),
                          kOkCancel) != kOk)
        return;
    // The initial profile is the one UpdateProfileCombo recorded while loading. If the reload
    // reports failure, the controls are not read again.
    if (!ReloadInitialProfile(m_Ui, this)) return;
    RefreshScanTypeCombo();
    UpdateAssistedScanButton();
}

void EasyMode::on_BasicModeButton_clicked() {
    if (!m_Ui) return;
    // The switch goes ahead only if the password step returns true.
    if (!PasswordStep(m_Ui, this, kSwitchPassword)) return;
    m_Ui->EasyModetoBasicMode();
}

void EasyMode::on_HelpButton_clicked() {
    if (m_Ui) m_Ui->OpenHelpDialog();
}

void EasyMode::keyPressEvent(QKeyEvent* event) {
    // Every key is accepted, including those without a case below, so none is passed on to a
    // parent widget.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Escape: QCoreApplication::postEvent(this, new QCloseEvent); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int32_t mode = OperationMode();
        // animateClick does nothing on a disabled button, so Enter cannot start a scan while Scan
        // is disabled.
        if (mode == 0) m_Form->ScanButton->animateClick();
        else if (mode == 1) m_Form->CloseButton->animateClick();
        break;
    }
    default: break;
    }
}

// The plain version for settings windows that do not override it; unlike EasyMode's, it neither
// picks a default button nor fits the size.
void SettingsWindowBase::ShowForMode(int32_t) {
    show();
    activateWindow();
    raise();
}

// The moc output of the base both windows share.
#include "moc_SettingsWindowBase.cpp"
