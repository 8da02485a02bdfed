#include "gui/preview/PreviewMode.h"

#include "gui/preview/CustomGraphicsView.h"
#include "gui/preview/MagnificationComboBox.h"
#include "gui/preview/PreviewToolButton.h"
#include "gui/preview/PreviewUtilClass.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/preview/RulerView.h"
#include "gui/preview/Ui_PreviewWindow.h"
#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"
#include "platform/base/Paths.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr uint16_t kFramesEnabled = 0xB00B;  // 1: a scanning area can be set

QString Tr(const char* text) { return QCoreApplication::translate("PreviewMode", text); }

// The image file of a preview: an empty "prv" file in the temporary folder.
std::string MakePreviewFile() {
    std::string pattern = plat::GetTempPath() + "prvXXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    close(fd);
    return pattern;
}

}  // namespace

PreviewMode::PreviewMode(QT_UI* ui, QWidget* host, IndividualSettingsCollection* individual)
    : QObject(nullptr), m_Ui(ui), m_Host(host), m_UserSettings(nullptr), m_Individual(individual) {
    m_Fetcher = new PreviewUtilClass(ui ? ui->GetDS() : nullptr);
    m_Window = new PreviewWindow(host);
    Ui_PreviewWindow* form = m_Window->GetUi();
    m_Window->setMinimumSize(0, 502);
    m_Window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    if (ui) {
        m_Window->setWindowTitle(ui->GetWindowTitle());
        m_Window->setWindowIcon(ui->GetWindowIcon());
    }
    connect(m_Window, &PreviewWindow::RectChanged, this, &PreviewMode::ChangeRect);
    if (QWidget* normal = ui ? ui->GetAddHookModeInstance() : nullptr)
        connect(m_Window, SIGNAL(PreviewClosed()), normal, SLOT(ClosePreview()));
    connect(m_Window, &PreviewWindow::ColorDialogOpenSignal, this, &PreviewMode::ColorDialogOpenSlot);
    const std::pair<QWidget*, const char*> tips[] = {
        {form->AbridgeButton, "Click to zoom out of the image."},
        {form->AmplifyButton, "Click to zoom in on the image."},
        {form->MagnificationCombo, "Magnification"},
        {form->FitAreaButton, "Fit page."},
        {form->FitWidthButton, "Fit width."},
        {form->FitHeightButton, "Fit height."},
        {form->CreateRectButton, "Set up a new scanning area."},
        {form->EditRectButton, "Edit the scanning area."},
        {form->MarqueeZoomButton, "Zoom in the selected area."},
        {form->HandToolButton, "Change display position by dragging the mouse."},
        {form->OptionToolButton, "Make settings for the display of the preview."},
    };
    for (const auto& [control, text] : tips) {
        const QString translated = QCoreApplication::translate("ToolTipText", text);
        control->setAccessibleName(translated);
        control->setToolTip(twsourcegui::ToRichText(translated));
    }
    form->EditBarcodeButton->hide();
    form->HorizontalRulerView->SetOrientation(0);
    form->VerticalRulerView->SetOrientation(1);
    m_Window->SetRulersVisible(true);
    m_Window->SetGridVisible(false);
    m_Window->HideBarcodeRegion();
    connect(m_Fetcher, &QThread::finished, this, &PreviewMode::GetPreviewFinished);
    m_InfoSource = PreviewInfoSource{&m_Fetcher->Info(), individual};
    form->statusbar->SetInfoSource(&m_InfoSource);
}

PreviewMode::~PreviewMode() {
    m_Fetcher->wait();
    m_Fetcher->Close();
    if (m_Window) m_Window->Dismiss();
    DeleteTempFile();
    delete m_Window.data();
    delete m_Fetcher;
}

void PreviewMode::SetUserSettings(GuiUserSettings* settings) {
    m_UserSettings = settings;
    if (settings) m_Window->SetSettings(settings);
}

PreviewWindow* PreviewMode::GetPreviewWindow() const { return m_Window.data(); }

bool PreviewMode::IsActiveAndVisible() const { return m_Window && m_Window->isActiveWindow() && m_Window->isVisible(); }

bool PreviewMode::IsPreviewWindowVisible() const { return m_Window && m_Window->isVisible(); }

bool PreviewMode::IsPreviewWindowActive() const { return m_Window && m_Window->isActiveWindow(); }

int32_t PreviewMode::StreamLayout() const {
    if (!m_Individual) return 0;
    try {
        return m_Individual->state.GetStreamLayout();
    } catch (const CapException&) {
        return 0;
    }
}

void PreviewMode::DeleteTempFile() {
    if (!m_TempFile.empty()) std::remove(m_TempFile.c_str());
    m_TempFile.clear();
}

void PreviewMode::InvokePreviewScan() {
    if (m_Running) return;
    m_Window->HideForScan();
    DeleteTempFile();
    m_TempFile = MakePreviewFile();
    const bool open = m_Fetcher->EnsureOpen();
    m_Window->SetNoticeVisible(false);
    m_Window->ShowWindow();
    if (!open || m_TempFile.empty()) {
        // Nothing to scan with: the source refuses the fetch at once, on
        // this thread, and the preview ends as a failed one.
        m_Fetcher->FetchPreview(m_TempFile.data(), StreamLayout(), 1);
        emit GetPreviewFinished();
        return;
    }
    m_Running = true;
    m_Fetcher->Start(m_TempFile.data(), StreamLayout(), 1);
}

void PreviewMode::PostPreviewScan() {
    m_Running = false;
    const PreviewImageInfo& info = m_Fetcher->Info();
    if (m_Fetcher->Result() == 0 && info.valid &&
        m_Window->LoadPreviewImage(QString::fromLocal8Bit(m_TempFile.c_str()), info.rotation, info.resolution,
                                   m_Window->GetRulerUnits(), true)) {
        m_BlankPage = info.blank;
        Ui_PreviewWindow* form = m_Window->GetUi();
        for (RulerView* ruler : {form->HorizontalRulerView, form->VerticalRulerView})
            ruler->SetUp(QSize(info.width, info.length), info.rotation, info.resolution, m_Window->GetRulerUnits());
        // The scanning area is not placed from the frame yet: its tools stay refused.
        m_Window->SetRectEditingDisabled(true);
        m_Window->ShowWindow();
        m_Window->Relayout();
        m_Window->on_MarqueeZoomButton_clicked();
        return;
    }
    if (m_Fetcher->Result() != 0 && info.sourceClosed) return;
    m_Window->ShowNotice(QObject::tr("Failed to preview the scanned image."));
    m_Window->SetNoticeVisible(true);
}

void PreviewMode::UpdatePreview(int32_t) {}

void PreviewMode::DeletePreviewFile() {
    m_Window->Dismiss();
    DeleteTempFile();
}

bool PreviewMode::GetPreviewFlag() const { return m_Fetcher->Info().sourceClosed; }

bool PreviewMode::IsBlankPage() const { return m_BlankPage; }

int32_t PreviewMode::GetPreviewPixelType() const {
    return m_Fetcher->Info().valid ? m_Fetcher->Info().pixelType : -1;
}

int32_t PreviewMode::GetPreviewStreamNumber() const {
    return m_Fetcher->Info().valid ? m_Fetcher->Info().streamNumber : 0;
}

QString PreviewMode::CurrentStreamText(int32_t layout) {
    switch (layout) {
    case 15:
    case 26: return Tr("The setting of current stream is B&W.");
    case 16:
    case 27: return Tr("The setting of current stream is Grayscale.");
    case 17:
    case 28: return Tr("The setting of current stream is Color.");
    case 21:
    case 32: return Tr("The setting of current stream is Short.");
    case 22:
    case 33: return Tr("The setting of current stream is Long.");
    default: return QString();
    }
}

void PreviewMode::ShowPageNotice(int32_t kind) {
    // Translated once, on first use.
    static const QString kModes[3] = {Tr("The image mode of this page is black and white."),
                                      Tr("The image mode of this page is grayscale."),
                                      Tr("The image mode of this page is color.")};
    static const QString kLengths[2] = {Tr("This document's length is shorter than the reference length."),
                                        Tr("This document's length is longer than the reference length.")};
    QString text;
    switch (kind) {
    case 0: text = Tr("This page is blank."); break;
    case 1: {
        const int32_t type = GetPreviewPixelType();
        text = (type >= 0 && type <= 2 ? kModes[type] : QString()) + "\n" + CurrentStreamText(StreamLayout());
        break;
    }
    case 2: text = Tr("This page will not be output when scanning."); break;
    case 3: {
        const int32_t stream = GetPreviewStreamNumber();
        text = (stream == 1 || stream == 2 ? kLengths[stream - 1] : QString()) + "\n" +
               CurrentStreamText(StreamLayout());
        break;
    }
    default: return;
    }
    ShowNotice(text);
}

void PreviewMode::ShowNotice(const QString& text) {
    m_Window->HideAreaRect(ScanningArea);
    m_Window->SetRectEditingDisabled(true);
    m_Window->HideAreaRect(BarcodeRegion);
    m_Window->ShowNotice(text);
}

void PreviewMode::SetNoticeVisible(bool visible) { m_Window->SetNoticeVisible(visible); }

void PreviewMode::UpdateScanningAreaAccess(bool mismatch) {
    CTWAINDS_Vondra* source = m_Ui ? m_Ui->GetDS() : nullptr;
    bool disabled = mismatch || !source;
    if (!disabled) {
        try {
            disabled = GuiCapValue(source, kFramesEnabled).GetItem() != 1;
        } catch (const CapException&) {
            disabled = true;  // without the capability no area can be set
        }
    }
    m_Window->SetRectEditingDisabled(disabled);
    for (RectType type : {ScanningArea, BarcodeRegion}) {
        if (disabled) m_Window->HideAreaRect(type);
        else m_Window->ShowAreaRect(type);
    }
}

void PreviewMode::UpdateStatusTexts() { m_Window->GetUi()->statusbar->UpdateTexts(); }

bool PreviewMode::UpdateScanningAreaRect() { return false; }

bool PreviewMode::ChangeRect(QRectF, RectType) { return false; }

void PreviewMode::ColorDialogOpenSlot(bool open) {
    if (m_Ui) m_Ui->SetMessageBoxOpen(open);
}
