// The detailed settings window's profile bar: choosing, deleting and
// returning to stored profiles, the installation's initial settings and
// the profile the dialog opened with; the configuration and help
// commands, the list of current values and the switch to the simple
// window. The profiles live in the GUI object's profile store.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/ConfigDialog.h"
#include "gui/twsourcegui/dialogs/GuiCurrentValueDialog.h"
#include "gui/twsourcegui/dialogs/GuiCurrentValues.h"
#include "gui/twsourcegui/dialogs/PasswordDialog.h"
#include "gui/twsourcegui/dialogs/ProfileList.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/preview/PreviewMode.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>

namespace {

constexpr uint32_t kWarning = 2, kOk = 0x400, kOkCancel = 0x400400;
constexpr int kStreamButtonsHandler = 100;  // the handler of the stream buttons

QString Text(const char* text) { return QCoreApplication::translate("QObject", text); }

}  // namespace

// ---- choosing a profile ----

void AddHookMode::on_ProfileCombo_activated(int index) {
    if (index == comboIndex || !m_Owner) return;
    QComboBox* combo = ui->ProfileCombo;
    if (!ConfirmPreviewRescan(0)) {
        combo->setCurrentIndex(comboIndex);
        return;
    }
    if (index < 0 || index > maxProfileId) return;
    if (index == 0) {
        // The working settings stay as they are.
        m_Owner->SetCurrentProfileIndex(0);
    } else {
        // After a failed load the list stays on the user's pick and
        // comboIndex on the entry the settings came from.
        if (!LoadChosenProfile(m_Owner, this, combo->itemText(index), QCoreApplication::translate("AddHookMode", " : ")))
            return;
        RefreshAllControls();
    }
    comboIndex = index;
}

// ---- deleting a profile ----

void AddHookMode::on_DeleteButton_clicked() {
    if (!m_Owner || !PasswordStep(m_Owner, this, kProfilePassword)) return;
    QComboBox* combo = ui->ProfileCombo;
    const int row = combo->currentIndex();
    const uint32_t id = static_cast<uint32_t>(combo->currentData().toInt());
    const QString title = Text("Delete");
    if (id == 0) {
        m_Owner->MessageBoxA(this, kWarning, title, Text("Current Setting cannot be deleted."), kOk);
        return;
    }
    if (m_Owner->MessageBoxA(this, kWarning, title, Text("Delete the selected profile.\nContinue?"), kOkCancel) != kOk)
        return;
    m_Owner->SaveCurrentSetting();
    const SourceFunctions& s = twsourcegui::Source();
    void* store = m_Owner->GetCScanSettingInstance();
    const uint32_t result = store && s.profileDelete ? s.profileDelete(store, id) : 87u;
    if (result == 0) {
        combo->removeItem(row);
        combo->setCurrentIndex(0);
        comboIndex = 0;
        m_Owner->SetStoreCurrentID(0);
        m_Owner->SetCurrentProfileIndex(0);
        m_Owner->SetInitialProfileIndex(0);
        m_Owner->UpdateProfileList();
    } else if (result == 87) {
        m_Owner->MessageBoxA(this, kWarning, title, Text("Current Setting cannot be deleted."), kOk);
    } else {
        m_Owner->MessageBoxA(this, kWarning, title, ProfileFailureText("Failed to delete the profile.", result), kOk);
    }
}

// ---- the initial settings and the opening profile ----

void AddHookMode::on_InitialButton_clicked() {
    if (!m_Owner) return;
    initializing = true;
    PreviewMode* preview = m_Owner->GetPreviewModeInstance();
    const bool previewHidden = !preview || !preview->IsPreviewWindowVisible();
    // With the preview shown its own question (in its initialization
    // wording) is the only one.
    const bool go = ConfirmPreviewRescan(0) &&
                    (!previewHidden ||
                     m_Owner->MessageBoxA(this, kWarning, Text("Initialization"),
                                          Text("Return to the initial scan setting.\nContinue?"), kOkCancel) == kOk);
    if (go) {
        const SourceFunctions& s = twsourcegui::Source();
        int32_t detail = 0;
        const uint32_t result = s.setCustomDSDataFromFile
                                    ? s.setCustomDSDataFromFile(GetDS(), m_Owner->InitialSettingsFile(), &detail)
                                    : 87u;
        if (result == 0) {
            m_Owner->SaveCurrentSetting();
            ui->ProfileCombo->setCurrentIndex(0);
            m_Owner->SetCurrentProfileIndex(0);
            comboIndex = 0;
            RefreshAllControls();
        } else {
            m_Owner->MessageBoxA(this, kWarning, m_Owner->GetMessageTitle(), Text("Failed to initilize."), kOk);
        }
    }
    initializing = false;
}

void AddHookMode::on_ResetButton_clicked() {
    if (!m_Owner) return;
    resetting = true;
    PreviewMode* preview = m_Owner->GetPreviewModeInstance();
    const bool previewHidden = !preview || !preview->IsPreviewWindowVisible();
    const bool go = !IsBusy() &&
                    (!previewHidden || m_Owner->MessageBoxA(this, kWarning, Text("Reset"),
                                                            Text("Reset the changed setting.\nContinue?"),
                                                            kOkCancel) == kOk) &&
                    ConfirmPreviewRescan(0);
    if (go && ReloadInitialProfile(m_Owner, this)) RefreshAllControls();
    resetting = false;
}

// ---- configuration, help and the simple window ----

void AddHookMode::on_ConfigButton_clicked() {
    if (!m_Owner) return;
    PreviewMode* preview = m_Owner->GetPreviewModeInstance();
    if (preview && preview->IsPreviewWindowVisible()) {
        const QString text = QCoreApplication::translate(
            "AddHookMode",
            "To set the configurations, you need to rescan the document. Do you want to set the configuration ?");
        if (m_Owner->MessageBoxA(this, kWarning, QCoreApplication::translate("ConfigDialog", "Configuration"), text,
                                 kOkCancel) != kOk)
            return;
        DiscardPreview();
    }
    ConfigDialog dialog(m_Owner, this);
    PlaceOverSettingArea(&dialog);
    // The busy guard holds while the dialog runs.
    SetMessageBoxOpen(true);
    if (dialog.exec() == QDialog::Accepted) {
        ApplyConfigChanges();
        RefreshAllControls();
    }
    SetMessageBoxOpen(false);
}

void AddHookMode::on_HelpButton_clicked() {
    if (m_Owner) m_Owner->OpenHelpDialog();
}

void AddHookMode::on_EasyModeButton_clicked() {
    if (!m_Owner || !PasswordStep(m_Owner, this, kSwitchPassword)) return;
    DiscardPreview();
    m_Owner->BasicModetoEasyMode();
}

// ---- the list of current values ----

namespace {

// The list shown without blocking the window (Shift+click): one for the
// process, made at its first use.
GuiCurrentValueDialog* g_ModelessValues = nullptr;

}  // namespace

void AddHookMode::FillCurrentValueDialog(GuiCurrentValueDialog* dialog) {
    QStringList lines;
    QList<QStringList> streams;
    if (currentValues) {
        lines = currentValues->CollectGuiValues();
        streams = currentValues->CollectCapRows();
    }
    QString text = m_Owner->GetWindowTitle() + QStringLiteral("\n\n") + Text("Profile") + QStringLiteral(" :\t") +
                   ui->ProfileCombo->currentText() + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    dialog->SetText(text);
    dialog->SetTable(lines);
    QtUiCommonIdInterface* streamButtons = GetHandler(kStreamButtonsHandler);
    PushButtonList* buttons = streamButtons ? streamButtons->GetButtonList() : nullptr;
    dialog->SetStreamHeaders(buttons ? buttons->CollectValueRows() : QStringList());
    dialog->SetCapTable(streams);
    dialog->SetValues(currentValues);
}

void AddHookMode::on_CurrentValueListButton_clicked() {
    if (!m_Owner) return;
    RefreshAllPages();
    if (QApplication::keyboardModifiers() == Qt::ShiftModifier) {
        if (!g_ModelessValues) g_ModelessValues = new GuiCurrentValueDialog(nullptr, m_Owner->GetWindowIcon());
        FillCurrentValueDialog(g_ModelessValues);
        g_ModelessValues->show();
    } else {
        GuiCurrentValueDialog dialog(this, m_Owner->GetWindowIcon());
        FillCurrentValueDialog(&dialog);
        dialog.HideOptionControls();
        dialog.exec();
    }
    // The collection switched streams: every page shows the source again.
    SetModifiedFlags(true);
    RefreshAllPages();
    SetModifiedFlags(false);
}
