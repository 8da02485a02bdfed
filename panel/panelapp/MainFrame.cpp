/*
 * Keeps a table of found scanners and one current scanner, and lets a tray icon act on them.
 * FindScanners fills parallel arrays that m_current indexes, with -1 for no scanner;
 * UpdateTrayIcon then makes the icon, the blink timer and the poll timer follow m_current. Tray
 * clicks build a menu whose actions end in OnCommand, and a page request posted by another process
 * ends there too unless the main dialog is already open. The m_busy flags gate most commands while
 * a search, dialog or error box is in progress, so code that opens one raises its flag first and
 * lowers it afterwards.
 */
#include "panel/panelapp/MainFrame.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceLockers.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/PanelApp.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace {

// Set by the constructor and cleared by the destructor; null outside that span, which callers of
// ThePanelFrame must allow for.
CMainFrame* g_frame = nullptr;

// Key under HKEY_CURRENT_USER that holds the intervals of the poll timer and of the starting
// notice.
constexpr char kProfileCommon[] = "Software\\Korvane\\Korvane TWAIN32\\Dialvane\\Common";

// The frame's icons, drawn here: the scanner icon and the two blink icons.
QIcon MakeIcon(int id) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor colour = id == kIconCurrent ? QColor(0, 128, 0) : id == kIconBlinkA ? QColor(128, 128, 128) : QColor(192, 0, 0);
    p.fillRect(2, 4, 12, 8, colour);
    p.fillRect(4, 2, 8, 2, colour.darker());
    return QIcon(pixmap);
}

// The error box of the frame's commands.
void ErrorBox(const char* text) { plat::MessageBoxA(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONERROR); }

}  // namespace

CMainFrame* ThePanelFrame() { return g_frame; }

IDeviceCollection* PanelDeviceCollection() { return g_frame ? g_frame->Collection() : nullptr; }

CMainFrame::CMainFrame(bool toolRole, bool addTray) : m_toolRole(toolRole) {
    setWindowTitle("panelapp");
    g_frame = this;
    // Raised until the first FindScanners ends, so the guarded menu commands are refused before
    // the table has been filled.
    m_busy[kBusySearch] = 1;
    InitPasswordFilePath();
    // View Only starts set when an administrator password exists, also
    // where the user cannot write the password file to note it.
    char admin[260] = {};
    if (plat::FileExists(m_passwordPath) &&
        plat::GetPrivateProfileString("panelapp", "AdminString", "", admin, sizeof admin, m_passwordPath.c_str()) > 0 &&
        admin[0]) {
        m_viewOnly = 1;
        plat::WritePrivateProfileString("panelapp", "ViewMode", "1", m_passwordPath.c_str());
    }

    // The timers must exist before UpdateTrayIcon below, which uses the blink and poll timers at
    // once.
    for (QTimer** t : {&m_pollTimer, &m_blinkTimer, &m_noticeTimer}) {
        *t = new QTimer(this);
    }
    connect(m_pollTimer, &QTimer::timeout, this, [this] { OnTimer(kPollTimer); });
    connect(m_blinkTimer, &QTimer::timeout, this, [this] { OnTimer(kBlinkTimer); });
    connect(m_noticeTimer, &QTimer::timeout, this, [this] { OnTimer(kNoticeTimer); });

    // Created even without addTray, because UpdateTrayIcon and the menu code use m_tray; it just
    // stays hidden until operation 0.
    m_tray = new QSystemTrayIcon(this);
    // Qt's activation reasons are translated to the mouse message numbers, so clicks here and
    // posted WM_PANEL_TRAY messages share one handler.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context) OnTrayNotify(kTrayRightButtonUp);
        if (reason == QSystemTrayIcon::Trigger) OnTrayNotify(kTrayLeftButtonUp);
    });
    if (addTray) UpdateTrayIcon(0);

    // Other processes find the frame by its title and post it messages; they
    // arrive on the window layer's thread and are handled on this one.
    m_window = plat::CreateMessageWindow("panelapp", "panelapp", nullptr,
                                         [this](plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) -> plat::LRESULT {
                                             const int w = static_cast<int>(wParam);
                                             const long l = static_cast<long>(lParam);
                                             // Queued with the frame as context: the sender gets 0
                                             // at once, before the message has been handled, and
                                             // Qt drops calls still pending when the frame is
                                             // destroyed.
                                             QMetaObject::invokeMethod(
                                                 this,
                                                 [this, message, w, l] {
                                                     if (message == WM_PANEL_SHOW_PAGE) OnShowPage(w);
                                                     if (message == WM_PANEL_TRAY) OnTrayNotify(l);
                                                 },
                                                 Qt::QueuedConnection);
                                             return 0;
                                         });
}

CMainFrame::~CMainFrame() {
    // The window goes first, since its callback captures this frame.
    if (m_window) plat::DestroyWindow(static_cast<plat::HWND>(m_window));
    if (m_tray) m_tray->hide();
    KillPollTimer();
    m_blinkTimer->stop();
    EndStartingNotice();
    if (m_current != -1) rztwc_Close(0);
    // Reset by hand while m_currentInfo still exists: the locker was made with a pointer to it,
    // yet members are destroyed in reverse order, which would take m_currentInfo first.
    m_locker.reset();
    if (g_frame == this) g_frame = nullptr;
}

void CMainFrame::InitPasswordFilePath() {
    const std::string folder = plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData);
    const std::string a = plat::JoinPath(folder, "Korvane");
    const std::string b = plat::JoinPath(a, "Kvrtwain");
    const std::string c = plat::JoinPath(b, "Xqp");
    m_passwordPath = plat::JoinPath(c, "panelapp.ini");
    // Creates only the folders, parents first; the file itself appears when something is written
    // to it.
    if (!plat::FileExists(m_passwordPath))
        for (const std::string& f : {a, b, c}) plat::CreateDirectories(f);
}

// Refills the table from the library's search. It leaves m_current alone, so an index chosen
// before the call may then stand for another entry; SelectFirstOpenable and Rescan choose anew
// afterwards.
int CMainFrame::FindScanners() {
    ScannerRecord r{};
    const uint32_t search = rztwc_FindFirstScanner("*", &r);
    rztwc_GetErrorInfo();
    m_count = 0;
    if (search != 0) {
        // The continue for an unsupported product still runs the loop's FindNextScanner step, so
        // such entries take no slot and do not end the search. A full table ends it early, and the
        // search handle is closed either way.
        for (bool more = true; more; more = rztwc_FindNextScanner(search, &r) != 0) {
            if (m_count > kMaxScanners - 1) break;
            if (!IsSupportedProduct(r.productName)) continue;
            m_records[m_count] = r;
            // m_found keeps the reported name, while the copy in m_records may get a suffix below.
            m_found[m_count] = r;
            m_handles[m_count] = rztwc_GetScannerHandle(&m_records[m_count]);
            ++m_count;
        }
        rztwc_FindClose(search);
    }
    // Equal names are numbered; a name too long for its suffix is cut so
    // that the suffix ends within the 16 characters.
    for (int i = 0; i + 1 < m_count; ++i) {
        // Three scanners named X become X, X #2 and X #3. Later rounds of i leave them alone, as
        // the numbered names no longer match each other.
        int n = 2;
        for (int j = i + 1; j < m_count; ++j) {
            if (std::strcmp(m_records[i].productName, m_records[j].productName) != 0) continue;
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, " #%d", n++);
            // With " #2" (3 characters) a 14-character name keeps min(14, 13) = 13 characters and
            // ends at 16; a 10-character name is kept whole and ends at 13.
            const size_t keep = std::min(std::strlen(m_records[j].productName), 16 - std::strlen(suffix));
            m_records[j].productName[keep] = '\0';
            std::strncat(m_records[j].productName, suffix, 16 - keep);
        }
    }
    m_busy[kBusySearch] = 0;
    return 1;
}

int CMainFrame::SelectFirstOpenable() {
    FindScanners();
    for (int i = 0; i < m_count; ++i) {
        if (rztwc_OpenEx(&m_records[i])) {
            SelectIndex(i);
            return 1;
        }
    }
    ClearCurrent();
    return 0;
}

// Leaves the selection unchanged when no entry matches. It does not touch the locker; the device
// collection calls RemakeLocker after it.
int CMainFrame::SelectByAddress(uint8_t hostId, uint8_t targetId) {
    for (int i = 0; i < m_count; ++i) {
        if (m_records[i].hostAdapterId == hostId && m_records[i].targetId == targetId) {
            m_current = i;
            UpdateTrayIcon(1);
            return i;
        }
    }
    return -1;
}

// An index outside the table clears the selection, and the result is then null.
IDeviceLocker* CMainFrame::SelectIndex(int index) {
    m_current = index >= 0 && index < m_count ? index : -1;
    RemakeLocker();
    return m_locker.get();
}

// The old locker is destroyed before the new one is created; a single reset with the new pointer
// would let both exist for a moment.
void CMainFrame::RemakeLocker() {
    m_locker.reset();
    if (m_current != -1) m_locker.reset(CreateDeviceLocker(&m_currentInfo));
}

void CMainFrame::ClearCurrent() {
    m_current = -1;
    m_locker.reset();
}

// An id other than the poll or blink timer's yields the notice timer.
QTimer*& CMainFrame::TimerOf(int id) {
    return id == kPollTimer ? m_pollTimer : id == kBlinkTimer ? m_blinkTimer : m_noticeTimer;
}

bool CMainFrame::TimerRunning(int id) const { return const_cast<CMainFrame*>(this)->TimerOf(id)->isActive(); }

int CMainFrame::TimerInterval(int id) const { return const_cast<CMainFrame*>(this)->TimerOf(id)->interval(); }

// Without a current scanner each call swaps the blink icon, 133 to 138 and back, and the 500 ms
// blink timer keeps calling with operation 1. With one, blinking stops and the icon is steady.
// Either way it ends by trying to arm polling, so selecting a scanner and calling this is enough
// to start it.
void CMainFrame::UpdateTrayIcon(int operation) {
    if (m_current == -1) {
        m_trayIconId = m_trayIconId == kIconBlinkA ? kIconBlinkB : kIconBlinkA;
        if (!m_blinkTimer->isActive()) m_blinkTimer->start(500);
    } else {
        m_blinkTimer->stop();
        m_trayIconId = kIconCurrent;
    }
    m_tray->setIcon(MakeIcon(m_trayIconId));
    if (operation == 0) {
        m_tray->setToolTip(kAppTitle);
        if (QSystemTrayIcon::isSystemTrayAvailable()) m_tray->show();
    } else if (operation == 2) {
        m_tray->hide();
    }
    ArmPollTimer();
}

// Does nothing in the tool role, without a current scanner or while already running, so callers
// may pair it freely with KillPollTimer. The interval is read at each arming; a changed registry
// value counts from the next start.
void CMainFrame::ArmPollTimer() {
    if (m_toolRole || m_pollTimer->isActive() || m_current == -1) return;
    const int period = static_cast<int>(plat::RegReadDword(plat::HKEY_CURRENT_USER, kProfileCommon, "TimerInterval", 1000));
    m_pollTimer->start(period);
}

void CMainFrame::KillPollTimer() { m_pollTimer->stop(); }

void CMainFrame::OnTimer(int id) {
    if (id == kPollTimer) PollScannerButtons();
    if (id == kBlinkTimer) UpdateTrayIcon(1);
    if (id == kNoticeTimer) EndStartingNotice();
}

void CMainFrame::ShowStartingNotice() {
    if (m_noticeTimer->isActive()) return;
    // Ends any notice still held, so m_notice never loses a dialog that only it owns.
    EndStartingNotice();
    auto* notice = new QDialog(nullptr);
    notice->setObjectName("150");
    notice->setWindowTitle(kAppTitle);
    auto* box = new QVBoxLayout(notice);
    auto* text = new QLabel("Now starting ...", notice);
    text->setObjectName("1041");
    box->addWidget(text);
    m_notice = notice;
    notice->show();
    const int period =
        static_cast<int>(plat::RegReadDword(plat::HKEY_CURRENT_USER, kProfileCommon, "DlgTimerInterval", 3000));
    m_noticeTimer->start(period);
}

// Also the timer's own handler: stopping the repeating timer here makes it fire just once per
// notice. Harmless when no notice is up, as deleting null does nothing.
void CMainFrame::EndStartingNotice() {
    m_noticeTimer->stop();
    delete m_notice;
    m_notice = nullptr;
}

// Built afresh for each right click, so the enabled and checked states are those of that moment.
std::unique_ptr<QMenu> CMainFrame::BuildRoleMenu() {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(m_toolRole ? "menu131" : "menu130");
    struct Item {
        int id;
        const char* text;
    };
    static constexpr Item kLauncher[] = {{ID_LAUNCH_SCAN, "S&can"},           {ID_RESCAN, "&Rescan Scanner"},
                                         {ID_OPTION, "&Option..."},           {ID_SELECT_SCANNER, "&Select Scanner..."},
                                         {ID_HELP, "&Help"},                  {ID_ABOUT_LAUNCHER, "&About..."},
                                         {ID_PASSWORD_LAUNCHER, "&Password Setting..."},
                                         {ID_VIEW_ONLY_LAUNCHER, "&View Only mode"}, {ID_EXIT_LAUNCHER, "E&xit"}};
    static constexpr Item kTool[] = {{ID_OPEN_PANEL, "Dialvane(&O)..."},
                                     {ID_ABOUT_TOOL, "&About..."},
                                     {ID_PASSWORD_TOOL, "&Password Setting..."},
                                     {ID_VIEW_ONLY_TOOL, "&View Only mode"},
                                     {ID_EXIT_TOOL, "E&xit"}};
    const int viewOnlyId = m_toolRole ? ID_VIEW_ONLY_TOOL : ID_VIEW_ONLY_LAUNCHER;
    const auto add = [&](const Item* items, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            QAction* a = menu->addAction(QString::fromUtf8(items[i].text));
            // The command id travels in the action's data, where ShowTrayMenu's triggered handler
            // reads it back.
            a->setData(items[i].id);
            a->setEnabled(IsCommandEnabled(items[i].id));
            if (items[i].id == viewOnlyId) {
                a->setCheckable(true);
                a->setChecked(m_viewOnly != 0);
            }
        }
    };
    if (m_toolRole)
        add(kTool, std::size(kTool));
    else
        add(kLauncher, std::size(kLauncher));
    return menu;
}

void CMainFrame::ShowTrayMenu(std::unique_ptr<QMenu> menu) {
    connect(menu.get(), &QMenu::triggered, this, [this](QAction* a) { OnCommand(a->data().toInt()); });
    connect(menu.get(), &QMenu::aboutToShow, this, [this] { OnMenuSelect(false); });
    connect(menu.get(), &QMenu::aboutToHide, this, [this] { OnMenuSelect(true); });
    activateWindow();
    // popup returns while the menu is still open, so the member must keep it alive; it stays until
    // the next menu replaces it.
    m_trayMenu = std::move(menu);
    m_trayMenu->popup(QCursor::pos());
}

long CMainFrame::OnTrayNotify(long mouseMessage) {
    if (mouseMessage == kTrayRightButtonUp) {
        ShowTrayMenu(BuildRoleMenu());
    } else if (mouseMessage == kTrayLeftButtonUp && !m_busy[kBusyMainDialog]) {
        auto menu = std::make_unique<QMenu>();
        menu->setObjectName("scannerList");
        for (int i = 0; i < m_count; ++i) {
            QAction* a = menu->addAction(QString::fromUtf8(m_records[i].productName));
            // Entry 0 gets 40000 and entry 15, the last the table can hold, 40015, which is
            // ID_SCANNER_LAST. Raising kMaxScanners needs a wider id range.
            a->setData(ID_SCANNER_FIRST + i);
            a->setCheckable(true);
            a->setChecked(i == m_current);
        }
        ShowTrayMenu(std::move(menu));
    }
    return 0;
}

// No polling while a menu is open. With the main dialog up, closing the menu leaves the timer off,
// because OpenMainDialog arms it when the dialog ends.
void CMainFrame::OnMenuSelect(bool menuClosed) {
    if (!menuClosed)
        KillPollTimer();
    else if (!m_busy[kBusyMainDialog])
        ArmPollTimer();
}

bool CMainFrame::IsCommandEnabled(int id) const {
    // The gap at 32777 is ID_SELECT_SCANNER, which depends only on a filled table. The exit
    // commands, 32774 and 32781, lie inside the ranges, so a raised busy flag blocks them too.
    const bool guarded = (id >= 32771 && id <= 32776) || (id >= 32778 && id <= 32783);
    if (id == ID_HELP) return false;
    if (id == ID_SELECT_SCANNER && m_count == 0) return false;
    if (!guarded) return true;
    for (int b : m_busy)
        if (b) return false;
    return true;
}

bool CMainFrame::OnCommand(int id) {
    if (id >= ID_SCANNER_FIRST && id <= ID_SCANNER_LAST) {
        ChooseScanner(id - ID_SCANNER_FIRST);
        return true;
    }
    // Checked again because the state may have changed since the menu was built, and some commands
    // arrive without a menu. A refused command still returns true: it is known, just not carried
    // out.
    if (!IsCommandEnabled(id)) return true;
    switch (id) {
    case ID_LAUNCH_SCAN:
        KillPollTimer();
        StartLaunchEntry(0);
        ArmPollTimer();
        return true;
    case ID_RESCAN:
        Rescan();
        return true;
    case ID_OPTION:
        OpenMainDialog();
        return true;
    case ID_SELECT_SCANNER:
        KillPollTimer();
        // Raised for the whole dialog and the setup after it, so guarded commands arriving
        // meanwhile are refused.
        m_busy[kBusySelect] = 1;
        if (RunSelectDlg(this) == plat::IDOK) RunStartButtonSetup();
        m_busy[kBusySelect] = 0;
        ArmPollTimer();
        return true;
    case ID_ABOUT_LAUNCHER:
    case ID_ABOUT_TOOL:
        m_busy[kBusyAbout] = 1;
        ShowAboutBox(this);
        m_busy[kBusyAbout] = 0;
        return true;
    case ID_PASSWORD_LAUNCHER:
    case ID_PASSWORD_TOOL:
        RunPasswordSetting(this);
        return true;
    case ID_VIEW_ONLY_LAUNCHER:
    case ID_VIEW_ONLY_TOOL:
        ToggleViewOnlyMode(this);
        return true;
    case ID_OPEN_PANEL:
        OpenPanel();
        return true;
    case ID_EXIT_LAUNCHER:
    case ID_EXIT_TOOL:
        hide();
        if (m_tray) m_tray->hide();
        QCoreApplication::exit(0);
        return true;
    default:
        return false;
    }
}

void CMainFrame::ChooseScanner(int index) {
    // Scanner ids skip IsCommandEnabled, so this check is what turns away an index beyond the
    // current table.
    if (index < 0 || index >= m_count) return;
    KillPollTimer();
    // The entry without its numbering suffix: the name the library knows,
    // also when the suffix had to cut the name short.
    const ScannerRecord r = m_found[index];
    if (rztwc_OpenEx(&r)) {
        m_current = index;
        UpdateTrayIcon(1);
        RunStartButtonSetup();
        ArmPollTimer();
    } else {
        m_current = -1;
        UpdateTrayIcon(1);
    }
}

// Lets one process at a time show the main dialog, using the mere existence of a named mutex;
// nobody takes ownership of it. With a retry limit of 3 and a wait of 3000 ms it tries three
// times, sleeps twice, and gives up after about 6 seconds without a dialog. The sleep blocks the
// calling thread.
void CMainFrame::OpenMainDialog() {
    if (m_busy[kBusyMainDialog]) return;
    const int retryMax = RetryMax();
    KillPollTimer();
    for (int attempt = 1;; ++attempt) {
        plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, "Global\\panelappInUse");
        // GetLastError must be read directly after CreateMutex, before another call can replace
        // it. A failed creation counts as in use.
        const bool existed = !mutex || plat::GetLastError() == plat::ERROR_ALREADY_EXISTS;
        if (!existed) {
            m_busy[kBusyMainDialog] = 1;
            RunXqpDialog(this);
            plat::CloseHandle(mutex);
            m_busy[kBusyMainDialog] = 0;
            break;
        }
        // Closed before the wait: a handle kept here would itself keep the mutex in existence, and
        // the next attempt would find it again.
        if (mutex) plat::CloseHandle(mutex);
        if (attempt >= retryMax) break;
        plat::Sleep(ThePanelApp() ? ThePanelApp()->m_searchRetryWaitMs : 3000);
    }
    ArmPollTimer();
}

void CMainFrame::OpenPanel() {
    if (KvrToolDelegator::IsBrevikManagerAbsent()) {
        SelectFirstOpenable();
        // The count decides, not whether a scanner opened: with scanners found but none openable
        // the dialog still opens, with no current scanner.
        if (m_count != 0) {
            OpenMainDialog();
            return;
        }
    }
    m_current = -1;
    OpenMainDialog();
}

void CMainFrame::Rescan() {
    KillPollTimer();
    if (rztwc_IsRunningKvrTwain()) {
        ErrorBox("Failed to rescan scanner.\nClose the application using the driver and retry again.");
        return;
    }
    // The open scanner is closed and deselected before the table is refilled, as its index would
    // mean nothing in the new one.
    if (m_current != -1) {
        rztwc_Close(0);
        m_current = -1;
    }
    rztwc_Open(nullptr);
    FindScanners();
    for (int i = 0; i < m_count; ++i) {
        if (rztwc_OpenEx(&m_records[i])) {
            m_current = i;
            break;
        }
    }
    if (m_current == -1) {
        // Guarded commands are refused while the error box is open.
        m_busy[kBusyRescanError] = 1;
        ErrorBox("Scanner could not find although it searched again. \nCheck the connection of the scanner and retry again.");
        m_busy[kBusyRescanError] = 0;
    }
    UpdateTrayIcon(1);
    ArmPollTimer();
}

void CMainFrame::OnShowPage(int page) {
    // Stored before either path below, so the request is in place by the time the dialog is told
    // or opened.
    if (CpanelappApp* app = ThePanelApp()) app->m_pageRequest = page;
    if (m_busy[kBusyMainDialog])
        PostToMainDialog(WM_DEVSET_SHOW_ITEM, page);
    else
        QMetaObject::invokeMethod(this, [this] { OnCommand(ID_OPEN_PANEL); }, Qt::QueuedConnection);
}
