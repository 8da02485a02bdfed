#include "gui/twsourcegui/QtUi.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/DriverTitleName.h"
#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/ScannerFamily.h"
#include "gui/twsourcegui/SourceAccess.h"

#include "platform/ui/HtmlHelp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QIcon>
#include <QMessageBox>
#include <QString>

#include "platform/twain/TwainTypes.h"
#include "platform/ui/ProgressWindow.h"

#include <string>

namespace {
// The title of the source's windows.
constexpr char kTitle[] = "Drevin IP";
}  // namespace

QT_UI::QT_UI(CTWAINDS_Vondra* source)
    : CTWAIN_UI(source), m_Progress(nullptr), m_MessageBoxOpen(false), m_SystemSettings(nullptr),
      m_UserSettings(nullptr), m_DefaultSettings(nullptr), m_SimpleWindow(nullptr), m_NormalWindow(nullptr),
      m_Preview(nullptr), m_DialogKind(2), m_ScreenDpi(0) {}
QT_UI::~QT_UI() {
    HideCancelDialog();
    DestroyUISettings();
}

int16_t QT_UI::DisplayTWAINGUI(TW_USERINTERFACE request, bool setupOnly, bool indicators, int32_t environment) {
    CTWAIN_UI::DisplayTWAINGUI(request, setupOnly, indicators, environment);
    const SourceFunctions& s = twsourcegui::Source();
    InitGuiSettingsPaths(s.getDsType ? s.getDsType(m_Source) : 0, GetLanguage());
    CreateUISettings();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        m_ScreenDpi = static_cast<int32_t>(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    m_Titles = std::make_unique<DriverTitleName>(m_Source);
    m_OperationMode = setupOnly ? DS_OPERATION_SETUPONLY : DS_OPERATION_NORMAL;
    // Without a window the object only gets ready for the scan's progress
    // dialog (ShowCancelDialog); a settings window cannot be shown yet.
    return request.ShowUI == 0 && !setupOnly ? 0 : 1;
}

void QT_UI::DestroyTWAINGUI() {
    HideCancelDialog();
    m_Titles.reset();
    CTWAIN_UI::DestroyTWAINGUI();
    DestroyUISettings();
}

void QT_UI::CancelScan() { HideCancelDialog(); }

void* QT_UI::ShowCancelDialog() {
    HideCancelDialog();
    CTWAINDS_Vondra* source = m_Source;
    m_Progress = plat::ShowProgressWindow(kTitle, "Now Scanning", true, [source] {
        if (twsourcegui::Source().setCancelFlg) twsourcegui::Source().setCancelFlg(source, true);
    });
    return m_Progress;
}

void QT_UI::HideCancelDialog() {
    if (m_Progress) plat::CloseProgressWindow(static_cast<plat::HWND>(m_Progress));
    m_Progress = nullptr;
}

void QT_UI::ActivateCancelDialog() {
    if (m_Progress) plat::ActivateProgressWindow(static_cast<plat::HWND>(m_Progress));
}

SELECT_SCAN_MODE QT_UI::ExecScanModeDialog() { return SELECT_SCAN_CANCEL; }

void QT_UI::SetPageNo(int32_t page) {
    if (m_Progress)
        plat::SetProgressWindowLine(static_cast<plat::HWND>(m_Progress), ("Page: " + std::to_string(page)).c_str());
}

void QT_UI::OpenAssistedScan() {}
void QT_UI::CloseAssistedScan() {}
bool QT_UI::ExecCustomMessageBox() { return false; }
void* QT_UI::GetCurrentHandle() { return nullptr; }
bool QT_UI::Connect(AssistScanThread*) { return false; }

// ---- language, titles, help and message boxes ----

uint16_t QT_UI::GetLanguage() {
    const SourceFunctions& s = twsourcegui::Source();
    return s.getLanguage ? s.getLanguage(m_Source) : 0;
}

uint32_t QT_UI::GetLanguageID() {
    const SourceFunctions& s = twsourcegui::Source();
    return s.getLanguageID ? s.getLanguageID(m_Source) : 9;
}

void QT_UI::InitGuiLanguage() { twsourcegui::InitGuiLanguage(); }

void QT_UI::SetSearchPath() {
    std::string folder;
    if (twsourcegui::common::InstallFolder(&folder)) QCoreApplication::addLibraryPath(QString::fromLocal8Bit(folder));
}

DriverTitleName& QT_UI::Titles() {
    if (!m_Titles) m_Titles = std::make_unique<DriverTitleName>(m_Source);
    return *m_Titles;
}

QString QT_UI::GetWindowTitle() { return Titles().GetWindowTitle(); }
QString QT_UI::GetDriverTitle() { return Titles().GetDriverTitle(); }
QString QT_UI::GetMessageTitle() { return Titles().GetMessageTitle(); }
QIcon QT_UI::GetWindowIcon() { return DriverTitleName::GetWindowIcon(); }

uint32_t QT_UI::MessageBoxA(QWidget* parent, uint32_t icon, const QString& title, const QString& text,
                            uint32_t buttons) {
    QMessageBox box(parent);
    box.setWindowIcon(GetWindowIcon());
    box.setWindowTitle(title);
    box.setText(text);
    if (icon <= 4) box.setIcon(static_cast<QMessageBox::Icon>(icon));
    constexpr uint32_t kOk = QMessageBox::Ok;
    constexpr uint32_t kOkCancel = kOk | QMessageBox::Cancel;
    if (buttons == kOk || buttons == kOkCancel)
        box.setStandardButtons(QMessageBox::StandardButtons(static_cast<int>(buttons)));
    box.setDefaultButton(QMessageBox::Ok);
    m_MessageBoxOpen = true;
    const int answer = box.exec();
    m_MessageBoxOpen = false;
    return static_cast<uint32_t>(answer);
}

uint32_t QT_UI::MessageBoxA(const QString& text, const QString& caption, uint32_t) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::NoButton, nullptr,
                    Qt::WindowFlags(0x103));
    return static_cast<uint32_t>(box.exec());
}

void QT_UI::OpenHelpDialog() {
    const SourceFunctions& s = twsourcegui::Source();
    const int mode = (s.getDsType && s.getDsType(m_Source) == 1 ? 1 : 0) |
                     (twsourcegui::GetScannerFamily() == 5 ? 2 : 0);
    std::string folder;
    if (twsourcegui::common::HelpFolder(mode, &folder)) {
        plat::HWND owner = static_cast<plat::HWND>(GetCurrentHandle());
        const std::string primary = folder + "/DVNIP" + twsourcegui::LanguageCode(GetLanguageID()) + ".chm";
        const std::string fallback = folder + "/DVNIP0409.chm";
        if (plat::HtmlHelpA(owner, primary.c_str(), plat::HH_DISPLAY_TOPIC, 0) ||
            plat::HtmlHelpA(owner, fallback.c_str(), plat::HH_DISPLAY_TOPIC, 0))
            return;
    }
    QMessageBox box(nullptr);
    box.setWindowIcon(GetWindowIcon());
    box.setWindowTitle(GetMessageTitle());
    box.setText(QStringLiteral("Failed to open the help file."));
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    m_MessageBoxOpen = true;
    box.exec();
    m_MessageBoxOpen = false;
}
