// The detailed settings window's commands: the profile list of its top
// bar, and the scan, cancel and close commands of its bottom bar, of the
// keyboard and of the scanner's operation panel, which end the dialog in
// the way the application asked for.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/PasswordDialog.h"
#include "gui/twsourcegui/dialogs/ProfileList.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/preview/PreviewMode.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>

namespace {
QString TrAddHookModeCommands(const char* text) { return QCoreApplication::translate("AddHookMode", text); }
}  // namespace

// ---- the profile list ----

void AddHookMode::UpdateProfileCombo() {
    QComboBox* combo = ui->ProfileCombo;
    combo->clear();
    if (!m_Owner) return;
    const std::vector<GuiProfileEntry> entries =
        ReadProfileList(m_Owner->GetProfileList(), m_Owner->GetProfileCount(), m_Owner->GetLanguage());
    const QString separator = TrAddHookModeCommands(" : ");
    for (const GuiProfileEntry& e : entries) {
        const QString text = ProfileItemText(e.id, e.name, separator);
        combo->addItem(text, QVariant(static_cast<int>(e.id)));
        const int index = combo->count() - 1;
        combo->setItemData(index, text, Qt::ToolTipRole);
        if (loadingProfile) {
            if (!(e.flags & 1)) continue;
            if (e.id != 0) m_Owner->LoadProfile(e.id);
            m_Owner->SetInitialProfileIndex(static_cast<int32_t>(e.id));
            m_Owner->SetCurrentProfileIndex(static_cast<int32_t>(e.id));
        } else if (static_cast<int32_t>(e.id) != m_Owner->GetCurrentProfileIndex()) {
            continue;
        }
        combo->setCurrentIndex(index);
        comboIndex = index;
    }
}

void AddHookMode::PlaceOverSettingArea(QWidget* dialog) {
    const QWidget* area = ui->SettingAreaFrame;
    const int x = mapToGlobal(ui->centralWidget->pos()).x() + area->width() / 2 - dialog->width() / 2;
    const int y = mapToGlobal(area->pos()).y() + area->height() / 2 - dialog->height() / 2;
    MoveInsideFullScreen(dialog, x, y);
}

void AddHookMode::on_SaveButton_clicked() {
    if (!m_Owner || !saveProfileDialog || !PasswordStep(m_Owner, this, kProfilePassword)) return;
    PlaceOverSettingArea(saveProfileDialog);
    int32_t id = 0;
    if (!saveProfileDialog->Run(&id)) return;
    m_Owner->SetCurrentProfileIndex(id);
    m_Owner->UpdateProfileList();
}

void AddHookMode::ResetProfileSelection() {
    if (loadingProfile || ui->ProfileCombo->currentIndex() == 0) return;
    ui->ProfileCombo->setCurrentIndex(0);
    if (m_Owner) m_Owner->SetCurrentProfileIndex(0);
    comboIndex = 0;
}

// ---- scan, cancel and close ----

void AddHookMode::on_ScanButton_clicked() {
    if (IsBusy() || !m_Owner) return;
    DiscardPreview();
    ui->ScanButton->setFocus();
    int32_t mode = 0;
    try {
        mode = GetScanModeSetting();
    } catch (const CapException&) {
        mode = 0;  // an unreadable setting asks nothing: the plain scan
    }
    if (!m_Owner->ScanByModeSetting(mode)) on_CloseButton_clicked();
}

void AddHookMode::on_CancelButton_clicked() {
    if (IsBusy()) return;
    QCoreApplication::postEvent(this, new QEvent(QEvent::Close));
}

void AddHookMode::CancelStep() {
    if (!m_Owner) return;
    if (m_Owner->IsAssistScanning()) {
        m_Owner->ShowCloseAssistMessage();
        return;
    }
    if (IsBusy()) return;
    m_Owner->saveUISettings();
    DiscardPreview();
    m_Owner->CancelSettings();
}

void AddHookMode::on_CloseButton_clicked() {
    if (IsBusy() || !m_Owner) return;
    m_Owner->saveUISettings();
    DiscardPreview();
    ui->CloseButton->setFocus();
    m_Owner->CloseSettings();
}

void AddHookMode::OnScanCancelled() {
    if (printerSupported) {
        RefreshImprinterCounter();
        RefreshImprinterSample();
    }
    RefreshEndorserCounter();
    RefreshEndorserSample();
}

// ---- preview ----

void AddHookMode::on_PreviewButton_clicked() {
    if (!previewMode) {
        previewMode = m_Owner ? m_Owner->GetPreviewModeInstance() : nullptr;
        if (!previewMode) return;
        connect(previewMode, &PreviewMode::GetPreviewFinished, this, &AddHookMode::PreviewScanFinished);
    }
    operationBusy = true;
    previewMode->InvokePreviewScan();
}

void AddHookMode::PreviewScanFinished() {
    if (!previewMode) return;
    previewMode->PostPreviewScan();
    SyncPreviewNotice();
    if (previewMode->IsPreviewWindowVisible()) previewMode->UpdateStatusTexts();
    operationBusy = false;
    if (previewMode->GetPreviewFlag()) on_CancelButton_clicked();
}

void AddHookMode::ClosePreview() { activateWindow(); }


// ---- the scanner's operation panel ----

void AddHookMode::OperationPannelEvent(unsigned int events) {
    const QT_UI::ActiveWindowID active = m_Owner ? m_Owner->GetActiveWindow() : QT_UI::ActiveNone;
    if (IsBusy() || events == 0 || !m_Owner) return;
    const bool scanMode = m_Owner->GetDsOperationMode() == DS_OPERATION_NORMAL;
    if ((events & 1) && scanMode) on_ScanButton_clicked();
    else if ((events & 2) && active != QT_UI::ActiveSimple) on_PreviewButton_clicked();
    else if ((events & 4) && scanMode) on_ScanButton_clicked();
    if (active == QT_UI::ActiveNone) m_Owner->ForceActive();
}

// ---- the preview's notices ----

void AddHookMode::RefreshPreviewStreamState() {
    PreviewMode* preview = m_Owner ? m_Owner->GetPreviewModeInstance() : nullptr;
    if (preview && preview->IsPreviewWindowVisible()) preview->ReadStreamState();
}

void AddHookMode::RefreshPreviewStatus() {
    PreviewMode* preview = m_Owner ? m_Owner->GetPreviewModeInstance() : nullptr;
    if (preview && preview->IsPreviewWindowVisible()) preview->UpdateStatusTexts();
}

void AddHookMode::SyncPreviewNotice() {
    PreviewMode* preview = m_Owner ? m_Owner->GetPreviewModeInstance() : nullptr;
    if (!preview || !preview->IsPreviewWindowVisible()) return;
    bool shown = false, decided = false;
    if (preview->IsBlankPage()) {
        preview->ShowPageNotice(0);
        shown = true;
    }
    try {
        GuiMultiImageState state(this);
        switch (state.GetMultiImageMode()) {
        case 2:
            if (!shown && state.GetCurrentStreamIndex() != preview->GetPreviewPixelType()) {
                if (IsStreamPanelVisible() && IsStreamPanelEnabled()) {
                    preview->ShowPageNotice(1);
                    shown = true;
                }
                decided = true;
            }
            break;
        case 3:
            if (ui->BasicButton->isChecked() && ui->ImageModeButton->isChecked() && currentStreamUnused) {
                preview->ShowPageNotice(2);
                shown = decided = true;
            }
            break;
        case 4:
            if (!shown && state.GetStreamKind() != preview->GetPreviewStreamNumber()) {
                if (IsStreamPanelVisible() && IsStreamPanelEnabled()) {
                    preview->ShowPageNotice(3);
                    shown = true;
                }
                decided = true;
            }
            break;
        default: break;
        }
    } catch (const CapException&) {
    }
    preview->ForwardToWindow(shown);
    preview->CheckStreamNotice(decided);
}
