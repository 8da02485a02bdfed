// The GUI object's start-up and shut-down, which settings window is
// current, and the scan, cancel, assisted-scan and question dialogs.
#include "gui/twsourcegui/QtUi.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/DriverTitleName.h"
#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/ScannerFamily.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/WindowThread.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/mainwindow/EasyMode.h"
#include "gui/twsourcegui/mainwindow/GuiObjectParts.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/preview/PreviewMode.h"
#include "gui/twsourcegui/widgets/ColorTheme.h"
#include "gui/twsourcegui/widgets/CustomMessageBox.h"

#include "platform/twain/TwainTypes.h"
#include "platform/ui/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <QThread>
#include <QToolTip>

#include <cstdio>
#include <string>

namespace {
constexpr uint16_t kTriggerMask = 0xA03C;  // bit 0 Scan button, 1 Send-to button, 2 flatbed cover

SettingsWindowBase* Window(QWidget* w) { return dynamic_cast<SettingsWindowBase*>(w); }

// The toolkit's run-time version as a number (major * 10000 + minor * 100 + patch).
int ToolkitVersion() {
    int major = 0, minor = 0, patch = 0;
    std::sscanf(qVersion(), "%d.%d.%d", &major, &minor, &patch);
    return major * 10000 + minor * 100 + patch;
}

// The style of the assisted-scan notice's buttons on the systems after
// Windows XP and Server 2003.
constexpr char kNoticeButtonStyle[] =
    "QPushButton{border-width:1px;border-style: solid;border-color:rgb(112,112,112);border-radius:3px;"
    "min-width:72px;min-height:23px;font-family:Meiryo;background-color:qlineargradient(spread:pad, x1:0, y1:0, "
    "x2:0, y2:1, stop:0 rgba(242, 242, 242, 255), stop:0.497368 rgba(235, 235, 235, 255), stop:0.505682 "
    "rgba(221, 221, 221, 255), stop:1 rgba(207, 207, 207, 255));}QPushButton:hover{border-color:rgb(60,127,177);"
    "background-color:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgba(234, 246, 253, 255), "
    "stop:0.497368 rgba(217, 240, 252, 255), stop:0.505682 rgba(190, 230, 253, 255), stop:1 rgba(167, 217, 245, "
    "255));}QPushButton:pressed{border-color:rgb(44,98,139);background-color:qlineargradient(spread:pad, x1:0, "
    "y1:0, x2:0, y2:1, stop:0 rgba(229, 244, 252, 255), stop:0.497368 rgba(196, 229, 246, 255), stop:0.505682 "
    "rgba(152, 209, 239, 255), stop:1 rgba(104, 179, 219, 255));}";
}  // namespace

// ---- start-up ----

bool QT_UI::Elsewhere() { return plat::OwnWidgetThreadRuns() && !plat::OnOwnWidgetThread(); }

int16_t QT_UI::DisplayTWAINGUI(TW_USERINTERFACE request, bool setupOnly, bool indicators, int32_t environment) {
    // A host without an application object dispatches no window events (a
    // TWAIN application on Linux waits for the source's callback): the
    // windows get a thread of their own, where every later operation runs.
    if ((request.ShowUI != 0 || setupOnly) && !QCoreApplication::instance()) plat::StartOwnWidgetThread();
    if (Elsewhere())
        return twsourcegui::OnWindowThread(
            [&] { return DisplayTWAINGUI(request, setupOnly, indicators, environment); });
    if (const int16_t base = CTWAIN_UI::DisplayTWAINGUI(request, setupOnly, indicators, environment)) return base;
    // Setting up only always shows the window.
    if (setupOnly) m_ShowUI = 1;
    const bool showWindow = m_ShowUI != 0;
    m_OperationMode = setupOnly ? DS_OPERATION_SETUPONLY : DS_OPERATION_NORMAL;
    const SourceFunctions& s = twsourcegui::Source();
    InitGuiSettingsPaths(s.getDsType ? s.getDsType(m_Source) : 0, GetLanguage());
    if (!showWindow && !indicators && environment == 0) return 0;

    SetSearchPath();
    // The toolkit must be 4.8 or later; the process's application object is
    // made here when the application has none and kept for the process (the
    // toolkit cannot be torn down and set up again inside one process).
    if (QCoreApplication::instance() && ToolkitVersion() < 40800) return 1;
    // Without a window the progress dialog needs no toolkit: one is made
    // only for the windows, and without them the application's own is used
    // when it has one on this thread.
    const bool toolkit =
        (showWindow ? plat::PrepareWidgetThread()
                    : QCoreApplication::instance() && QCoreApplication::instance()->thread() == QThread::currentThread()) &&
        qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!toolkit && showWindow) return plat::WindowPlatformAvailable() ? 1 : DISPLAY_TWAINGUI_NO_DISPLAY;
    if (toolkit && m_ScreenDpi == 0 && QGuiApplication::primaryScreen())
        m_ScreenDpi = static_cast<int32_t>(QGuiApplication::primaryScreen()->logicalDotsPerInch());

    if (toolkit && request.hParent) {
        m_Host = new QWinWidget(request.hParent);
        m_Host->setWindowIcon(GetWindowIcon());
        m_HostRect = m_Host->geometry();
    }
    if (toolkit) {
        QFont::insertSubstitution(QString::fromUtf8("メイリオ"), "Meiryo");
        QToolTip::setFont(QFont("Meiryo"));
        InitGuiLanguage();
    }
    m_ProgressOwner = new CancelScanThread(this, nullptr);
    m_Titles = std::make_unique<DriverTitleName>(m_Source);

    if (showWindow) {
        std::string folder;
        if (twsourcegui::common::InstallFolder(&folder)) twsourcegui::StoreModuleText(folder);
        GetDefaultSettingPath();
        CreateUISettings();
        ColorThemeIndex = 0;
        if (!CreateDialogs()) return 1;
        CreateCScanSetting();
        UpdateProfileAndControls();
        restoreUISettings();
        HideScanButtons();
        ShowMainDialog(m_OperationMode);
        if (m_Preview) m_Preview->SetUserSettings(m_UserSettings);
        m_PanelTimer = new OperationPannelTimer(m_Source, m_NormalWindow);
    } else {
        m_PanelTimer = nullptr;
        CreateUISettings();
        CreateCScanSetting();
    }
    m_Bridge = new AssistedScanInterfaceObject(this, m_Host);
    return 0;
}

bool QT_UI::CreateDialogs() {
    auto* simple = new EasyMode(this, m_Host);
    auto* normal = new AddHookMode(this, m_Host);
    m_SimpleWindow = simple;
    m_NormalWindow = normal;
    m_Preview = new PreviewMode(this, m_Host, &normal->GetGuiMessageLabel()->GetIndividualSettings());
    m_OwnsWindows = true;
    return m_SimpleWindow && m_NormalWindow && m_Preview;
}

void QT_UI::DestroyDialogs() {
    // The panel timer is a child of the detailed window it reports to: it
    // goes first, with the window it would otherwise outlive or die with.
    delete m_PanelTimer;
    m_PanelTimer = nullptr;
    if (m_OwnsWindows) {
        delete m_NormalWindow;
        delete m_SimpleWindow;
        delete m_Preview;
    }
    ForgetWindows();
}

void QT_UI::ForgetWindows() {
    m_NormalWindow = nullptr;
    m_SimpleWindow = nullptr;
    m_Preview = nullptr;
    m_OwnsWindows = false;
}

void QT_UI::ShowMainDialog(int32_t operationMode) {
    int showPrevious = 0, previous = 2;
    m_DefaultKind = 1;
    if (m_SystemSettings) {
        showPrevious = GuiSettingsKey::Value(*m_SystemSettings, 19).toInt();  // Config/ShowPreviousDialog
        m_DefaultKind = GuiSettingsKey::Value(*m_SystemSettings, 14).toInt();  // Config/DefaultDialog
    }
    if (m_UserSettings) previous = GuiSettingsKey::Value(*m_UserSettings, GuiSettingsKey::PreviousDialog).toInt();
    m_DialogKind = showPrevious != 0 ? previous : m_DefaultKind;
    if (m_DialogKind == 1) {
        if (SettingsWindowBase* simple = Window(m_SimpleWindow)) simple->ShowForMode(operationMode);
    } else if (AddHookMode* normal = GetAddHookModeInstance()) {
        normal->Show();
        normal->raise();
        normal->activateWindow();
    }
    SetCancelDialogParent();
}

void QT_UI::HideScanButtons() {
    const SourceFunctions& s = twsourcegui::Source();
    const int32_t dsType = s.getDsType ? s.getDsType(m_Source) : 0;
    if (AddHookMode* normal = GetAddHookModeInstance()) normal->HideScanButtons();
    if (SettingsWindowBase* simple = Window(m_SimpleWindow)) simple->HideScanButtons(dsType);
}

int32_t QT_UI::GetScreenDPI() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen()) return 0;
    return static_cast<int32_t>(QGuiApplication::primaryScreen()->logicalDotsPerInch());
}

uint32_t QT_UI::GetMultiplexedDriverMode() const {
    const SourceFunctions& s = twsourcegui::Source();
    return (s.getDsType && s.getDsType(m_Source) == 1 ? 1u : 0u) | (twsourcegui::GetScannerFamily() == 5 ? 2u : 0u);
}

// ---- which window is current ----

QWidget* QT_UI::GetCurrentParent() const {
    if (!m_SimpleWindow || !m_NormalWindow) return m_Host;
    if (m_DialogKind == 1) return m_SimpleWindow;
    if (m_DialogKind == 2) return m_NormalWindow;
    return nullptr;
}

void* QT_UI::GetCurrentHandle() {
    QWidget* current = GetCurrentParent();
    if (!current) return nullptr;
    if (current == m_Host) return m_Host->ApplicationWindow();
    return reinterpret_cast<void*>(current->effectiveWinId());
}

void QT_UI::SetCancelDialogParent() {
    if (m_ProgressOwner) m_ProgressOwner->SetParentWidget(GetCurrentParent());
}

AddHookMode* QT_UI::GetAddHookModeInstance() const { return dynamic_cast<AddHookMode*>(m_NormalWindow); }
EasyMode* QT_UI::GetEasyModeInstance() const { return dynamic_cast<EasyMode*>(m_SimpleWindow); }

void QT_UI::SetEnabledWhileScanning(bool enabled) {
    if (!m_SimpleWindow || !m_NormalWindow) return;
    if (m_DialogKind == 1) {
        if (SettingsWindowBase* simple = Window(m_SimpleWindow)) simple->SetWorkEnabled(enabled);
        else m_SimpleWindow->setEnabled(enabled);
    } else if (m_DialogKind == 2) {
        if (AddHookMode* normal = GetAddHookModeInstance()) normal->SetCentralEnabled(enabled);
        else m_NormalWindow->setEnabled(enabled);
    }
}

QT_UI::ActiveWindowID QT_UI::GetActiveWindow() const {
    if (m_SimpleWindow && m_SimpleWindow->isActiveWindow() && m_SimpleWindow->isVisible()) return ActiveSimple;
    if (m_NormalWindow && m_NormalWindow->isActiveWindow() && m_NormalWindow->isVisible()) return ActiveNormal;
    if (m_Preview && m_Preview->IsActiveAndVisible()) return ActivePreview;
    return ActiveNone;
}

void QT_UI::ForceActive() {
    QWidget* w = m_DialogKind == 1 ? m_SimpleWindow : m_DialogKind == 2 ? m_NormalWindow : nullptr;
    if (!w) return;
    w->raise();
    w->activateWindow();
}

void QT_UI::EasyModetoBasicMode() { SwitchWindow(2); }
void QT_UI::BasicModetoEasyMode() { SwitchWindow(1); }

void QT_UI::SwitchWindow(int32_t kind) {
    if (!m_SimpleWindow || !m_NormalWindow) return;
    QWidget* to = kind == 1 ? m_SimpleWindow : m_NormalWindow;
    (kind == 1 ? m_NormalWindow : m_SimpleWindow)->hide();
    UpdateProfileList();
    if (AddHookMode* normal = kind == 2 ? GetAddHookModeInstance() : nullptr) {
        normal->RefreshAllControls();
        normal->Show();
        normal->activateWindow();
    } else if (SettingsWindowBase* window = Window(to)) {
        window->ReloadControls();
        window->ShowForMode(m_OperationMode);
    } else {
        to->show();
        to->activateWindow();
    }
    m_DialogKind = kind;
    SetCancelDialogParent();
}

// ---- scans ----

void QT_UI::Scan() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { Scan(); });
    const SourceFunctions& s = twsourcegui::Source();
    if (m_Busy || (s.isPreviewing && s.isPreviewing(m_Source))) return;
    m_Busy = true;
    SetCancelDialogParent();
    void* dialog = ShowCancelDialog();
    if (s.setCancelDialog) s.setCancelDialog(m_Source, dialog);
    if (s.startScanning && s.startScanning(m_Source)) {
        m_Scanning = s.doXferReadyEvent && s.doXferReadyEvent(m_Source);
    } else {
        CancelScan();
        m_Scanning = s.doCloseDSRequestEvent && s.doCloseDSRequestEvent(m_Source);
    }
    m_Busy = false;
}

void QT_UI::AssistedScan() {
    const SourceFunctions& s = twsourcegui::Source();
    if (m_Busy || (s.isPreviewing && s.isPreviewing(m_Source))) return;
    m_Busy = true;
    GetAssistProfileBaseCustomDS();
    OpenAssistedScan();
    if (s.startAssisting && s.startAssisting(m_Source)) {
        m_Scanning = s.doXferReadyEvent && s.doXferReadyEvent(m_Source);
    } else {
        CloseAssistedScan();
        m_Scanning = s.doCloseDSRequestEvent && s.doCloseDSRequestEvent(m_Source);
    }
    m_Busy = false;
}

bool QT_UI::ScanByModeSetting(int32_t setting) {
    switch (setting) {
    case 0: Scan(); break;
    case 1: AssistedScan(); break;
    case 2:
        switch (ExecScanModeDialog()) {
        case SELECT_SCAN_NORMAL: Scan(); break;
        case SELECT_SCAN_ASSISTED: AssistedScan(); break;
        case SELECT_SCAN_CANCEL: return false;
        default: break;
        }
        break;
    default: break;
    }
    return true;
}

uint32_t QT_UI::GetAssistProfileBaseCustomDS() { return m_Bridge ? m_Bridge->PrepareProfileBaseFile() : 120; }
uint32_t QT_UI::DeleteAssistProfileBaseCustomDS() { return m_Bridge ? m_Bridge->DeleteProfileBaseFile() : 120; }

void QT_UI::OpenAssistedScan() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { OpenAssistedScan(); });
    if (!m_SimpleWindow || !m_NormalWindow) return;
    m_AssistScanning = true;
    (m_DialogKind == 1 ? m_SimpleWindow : m_NormalWindow)->setEnabled(false);
}

void QT_UI::CloseAssistedScan() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { CloseAssistedScan(); });
    ReloadCurrentProfile();
    DeleteAssistProfileBaseCustomDS();
    if (!m_NormalWindow) return;
    m_AssistScanning = false;
    QWidget* w = m_DialogKind == 1 ? m_SimpleWindow : m_NormalWindow;
    if (!w) return;
    w->setEnabled(true);
    try {
        UpdateProfileList();
        if (AddHookMode* normal = w == m_NormalWindow ? GetAddHookModeInstance() : nullptr)
            normal->RefreshAllControls();
        else if (SettingsWindowBase* window = Window(w))
            window->ReloadControls();
    } catch (const CapException&) {
        // The window shows what it could read.
    }
}

void QT_UI::ShowCloseAssistMessage() {
    if (!m_SimpleWindow || !m_NormalWindow || (m_DialogKind != 1 && m_DialogKind != 2)) return;
    QMessageBox box(GetCurrentParent());
    box.setWindowTitle(GetMessageTitle());
    box.setText(QCoreApplication::translate("QT_UI", "Please close Assisted Scan first."));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(QMessageBox::Warning);
    for (QAbstractButton* b : box.buttons()) b->setStyleSheet(kNoticeButtonStyle);
    m_MessageBoxOpen = true;
    box.exec();
    m_MessageBoxOpen = false;
}

// ---- progress dialogs ----

void* QT_UI::ShowCancelDialog() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { return ShowCancelDialog(); });
    m_ProgressShown = true;
    // On the GUI's own window thread the panel's poll would read the source
    // while the application's thread transfers the pages: it waits for the
    // end of the scan.
    if (m_PanelTimer && plat::OwnWidgetThreadRuns()) m_PanelTimer->stop();
    if (m_ProgressOwner) m_ProgressOwner->ShowCancelDialog(0, true);
    SetEnabledWhileScanning(false);
    return m_ProgressOwner ? m_ProgressOwner->GetDialogWindowId() : nullptr;
}

void QT_UI::ShowPreviewingDialog() {
    m_ProgressShown = true;
    if (m_ProgressOwner) m_ProgressOwner->ShowCancelDialog(1, false);
    SetEnabledWhileScanning(false);
}

void QT_UI::HideCancelDialog() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { HideCancelDialog(); });
    SetEnabledWhileScanning(true);
    if (m_ProgressOwner) m_ProgressOwner->HideCancelDialog();
    if (m_ProgressShown && m_PanelTimer && plat::OwnWidgetThreadRuns()) m_PanelTimer->Restart();
    m_ProgressShown = false;
}

void QT_UI::CancelScan() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { CancelScan(); });
    HideCancelDialog();
    if (m_DialogKind == 2)
        if (AddHookMode* normal = GetAddHookModeInstance()) normal->OnScanCancelled();
}

void QT_UI::ActivateCancelDialog() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { ActivateCancelDialog(); });
    if (m_ProgressOwner && !m_AssistScanning) emit m_ProgressOwner->activateSignal();
}

void QT_UI::SetPageNo(int32_t page) {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this, page] { SetPageNo(page); });
    if (m_ProgressOwner) m_ProgressOwner->SetPageNo(page);
}

// ---- questions ----

uint32_t QT_UI::TriggerMask() {
    // An unreadable mask offers the on-screen buttons only: the question
    // must not fail the source's call.
    try {
        return GuiCapValue(m_Source, kTriggerMask).GetItem();
    } catch (const CapException&) {
        return 0;
    }
}

QString QT_UI::ScanModeText(uint32_t mask) {
    static const QString scanButton = QCoreApplication::translate(
        "QT_UI", "To scan all pages continuously, click [Scan] button or press [Scan] button on scanner.");
    static const QString scan = QCoreApplication::translate("QT_UI", "To scan all pages continuously, click [Scan] button.");
    static const QString flatbed =
        QCoreApplication::translate("QT_UI", "You can also open and close the flatbed to start scanning.");
    static const QString assistedButton = QCoreApplication::translate(
        "QT_UI",
        "To scan and adjusts image quality page by page, click [Assisted Scan] button or press [Send to] button on scanner.");
    static const QString assisted = QCoreApplication::translate(
        "QT_UI", "To scan and adjusts image quality page by page, click [Assisted Scan] button.");
    static const QString cancel =
        QCoreApplication::translate("QT_UI", "Click [Cancel] button to close the window without scanning.");
    QString text = mask & 1 ? scanButton : scan;
    if (mask & 4) text += " " + flatbed;
    text += "\n\n";
    text += mask & 2 ? assistedButton : assisted;
    text += "\n\n" + cancel;
    return text;
}

QString QT_UI::ContinueText(uint32_t mask) {
    static const QString shortText =
        QCoreApplication::translate("QT_UI", "To continue scanning, set the papers and click [Yes].");
    static const QString buttonText = QCoreApplication::translate(
        "QT_UI", "To continue scanning, set the papers and click [Yes] or press [Scan] button on scanner.");
    static const QString question = QCoreApplication::translate("QT_UI", "Continue Scanning?");
    static const QString finish = QCoreApplication::translate("QT_UI", "To finish scanning, click [No].");
    return question + "\n" + (mask & 1 ? buttonText : shortText) + "\n" + finish;
}

namespace {
// The dialogs below need the toolkit even when the source runs without its
// window; without a display the question cannot be asked.
bool DialogToolkit() { return plat::PrepareWidgetThread() && qobject_cast<QApplication*>(QCoreApplication::instance()); }
}  // namespace

SELECT_SCAN_MODE QT_UI::ExecScanModeDialog() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { return ExecScanModeDialog(); });
    if (!DialogToolkit()) return SELECT_SCAN_CANCEL;
    SelectingScanMode dialog(GetMessageTitle(), nullptr);
    QWidget* parent = GetCurrentParent();
    dialog.SetParentWidget(parent);
    if (m_PanelTimer) m_PanelTimer->stop();
    OperationPannelTimer timer(m_Source, &dialog);
    dialog.SetMessage(ScanModeText(TriggerMask()));
    const SourceFunctions& s = twsourcegui::Source();
    dialog.SetStayOnTop(s.getDsType && s.getDsType(m_Source) == 1 && !parent);
    dialog.exec();
    const int32_t mode = dialog.GetResult();
    timer.stop();
    if (m_PanelTimer) m_PanelTimer->Restart();
    return mode == 0 ? SELECT_SCAN_NORMAL : mode == 1 ? SELECT_SCAN_ASSISTED : SELECT_SCAN_CANCEL;
}

bool QT_UI::ExecCustomMessageBox() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { return ExecCustomMessageBox(); });
    if (!DialogToolkit()) return false;
    const uint32_t mask = TriggerMask();
    if (m_PanelTimer) m_PanelTimer->stop();
    QWidget* parent = GetCurrentParent();
    CustomMessageBox box(GetMessageTitle(), GetWindowIcon(), ContinueText(mask), parent);
    OperationPannelTimer timer(m_Source, &box);
    const SourceFunctions& s = twsourcegui::Source();
    box.SetStayOnTop(s.getDsType && s.getDsType(m_Source) == 1 && !parent);
    const int answer = box.exec();
    timer.stop();
    if (m_PanelTimer) m_PanelTimer->Restart();
    return answer == QMessageBox::Yes;
}

bool QT_UI::Connect(AssistScanThread* thread) {
    // The bridge answers on the GUI thread while the pipe thread waits: it
    // needs a toolkit that delivers the queued signals there. Without one the
    // requests stay unconnected and the source refuses them.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!thread || !m_Bridge || !m_Bridge->GetSaveDialog() || !app || m_Bridge->thread() != app->thread())
        return false;
    qRegisterMetaType<DWORD*>("DWORD*");
    // The pipe thread is a QThread (its only base) of the source's library.
    QObject* sender = reinterpret_cast<QObject*>(thread);
    const bool save = QObject::connect(sender, SIGNAL(SaveProfileOrder(void*)), m_Bridge,
                                       SLOT(SaveProfile_Assist(void*)), Qt::AutoConnection);
    const bool base = QObject::connect(sender, SIGNAL(SetProfileBaseOrder(DWORD*, void*)), m_Bridge,
                                       SLOT(SetProfileBase_Assist(DWORD*, void*)), Qt::AutoConnection);
    return save && base;
}

bool QT_UI::processEvent(TW_EVENT*) {
    // The GUI's own window thread dispatches its events itself.
    if (QCoreApplication::instance() && !Elsewhere()) QCoreApplication::sendPostedEvents();
    return false;
}

// ---- shut-down ----

void QT_UI::DestroyTWAINGUI() {
    if (Elsewhere()) return twsourcegui::OnWindowThread([this] { DestroyTWAINGUI(); });
    Release(true);
}

void QT_UI::Release(bool storeProfileChoice) {
    CTWAIN_UI::DestroyTWAINGUI();
    delete m_ProgressOwner;
    m_ProgressOwner = nullptr;
    delete m_PanelTimer;
    m_PanelTimer = nullptr;
    delete m_Bridge;
    m_Bridge = nullptr;
    if (storeProfileChoice) SaveScanSetting();
    DestroyDialogs();
    DestroyUISettings();
    m_Titles.reset();
    const SourceFunctions& s = twsourcegui::Source();
    if (m_ProfileList && s.profileFree) s.profileFree(m_ProfileList);
    m_ProfileList = nullptr;
    m_ProfileCount = 0;
    if (m_ProfileStore && s.profileClose) s.profileClose(m_ProfileStore);
    m_ProfileStore = nullptr;
    if (m_Host) m_Host->Detach();
    delete m_Host;
    m_Host = nullptr;
    m_ProgressShown = false;
    m_AssistScanning = false;
}
