#include "gui/preview/PreviewMode.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/preview/PreviewDialog.h"
#include "gui/preview/PreviewUtilClass.h"

PreviewMode::PreviewMode(QT_UI* ui, QWidget* host, IndividualSettingsCollection* individual)
    : m_Ui(ui), m_Host(host), m_UserSettings(nullptr), m_Individual(individual) {}

PreviewMode::~PreviewMode() { delete m_Window; }

bool PreviewMode::IsActiveAndVisible() const { return m_Window && m_Window->isActiveWindow() && m_Window->isVisible(); }

bool PreviewMode::IsPreviewWindowVisible() const { return m_Window && m_Window->isVisible(); }

void PreviewMode::InvokePreviewScan() {
    if (!m_Window) {
        m_Window = new PreviewDialog(m_Ui ? m_Ui->GetDS() : nullptr, m_Host);
        connect(m_Window, &PreviewDialog::GetPreviewFinished, this, &PreviewMode::GetPreviewFinished);
    }
    m_Window->show();
    m_Window->InvokePreviewScan();
}

void PreviewMode::PostPreviewScan() {}

void PreviewMode::UpdatePreview(int32_t) {}

void PreviewMode::DeletePreviewFile() {
    if (m_Window) m_Window->DeletePreviewFile();
}

bool PreviewMode::GetPreviewFlag() const { return m_Window && m_Window->Util()->Info().sourceClosed; }

bool PreviewMode::IsBlankPage() const { return m_Window && m_Window->Util()->Info().valid && m_Window->Util()->Info().blank; }

int32_t PreviewMode::GetPreviewPixelType() const {
    return m_Window && m_Window->Util()->Info().valid ? m_Window->Util()->Info().pixelType : -1;
}

int32_t PreviewMode::GetPreviewStreamNumber() const {
    return m_Window && m_Window->Util()->Info().valid ? m_Window->Util()->Info().streamNumber : 0;
}
