/*
 * Runs a popup at the edge of the screen that shows a scanner error or the page counts, together
 * with its tray icon, menu and power-off balloon. Records and commands from other processes reach
 * a native window and are queued to the main thread, where OnCopyData and OnCommand handle them.
 * The popup's motion is a status object kept in current_ under statusLock_; window steps from
 * worker threads are posted back to the main thread, which alone touches the widgets. OnInitDialog
 * comes before any command, record or motion, and OnDestroy ends the window, the workers and the
 * tray in a fixed order.
 */
#include "tools/fixguide/GuideWindow.h"

#include "tools/fixguide/ErrorPage.h"
#include "tools/fixguide/GuideIcons.h"
#include "tools/fixguide/GuideText.h"
#include "tools/fixguide/PageCounter.h"

#include "tools/errorguide/ErrorGuideRecord.h"

#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/window/Window.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace fixguide {

namespace {

// The places of the controls, in the window's pixels.
const QRect kTabRect(4, 22, 180, 20);
// Starts at 402 - 112 = 290 and is 108 wide, so it ends at 398 and leaves the same 4 pixel margin
// as the frame below it.
const QRect kButtonRect(kDialogWidth - 112, 22, 108, 20);
const QRect kFrameRect(4, 44, kDialogWidth - 8, kDialogHeight - 48);

// The balloon's time on screen before it counts as timed out.
constexpr int kBalloonMs = 10000;

// The display-time commands: the time and whether the popup may leave on its own.
struct DisplayTimeRow {
    int command;
    int seconds;
    bool autoHide;
};
// BuildTrayMenu pairs its own list with this one by index to find the entry to tick, so both must
// keep the same order and length.
constexpr DisplayTimeRow kDisplayTimes[] = {
    {kCmdNotDisplay, 0, true},  {kCmd5Seconds, 5, true},    {kCmd10Seconds, 10, true}, {kCmd30Seconds, 30, true},
    {kCmd60Seconds, 60, true}, {kCmd300Seconds, 300, true}, {kCmdAlways, -1, false},
};

// Lives on ShowAboutBox's stack while it runs modally; the labels and the button are its children
// and go with it. With rtl set the layout is mirrored, so the icon stands at the right.
class CAboutDlg : public QDialog {
public:
    CAboutDlg(const QString& caption, bool rtl, QWidget* parent) : QDialog(parent) {
        setObjectName(rtl ? "105" : "100");
        setWindowTitle(caption);
        if (rtl) setLayoutDirection(Qt::RightToLeft);
        auto* icon = new QLabel(this);
        icon->setObjectName("128");
        icon->setPixmap(GuideIcon(128).pixmap(32, 32));
        auto* name = new QLabel(kAppTitle, this);
        auto* second = new QLabel("Copyright (C) Korvane", this);
        auto* version = new QLabel(QString::asprintf("Version %u.%u.%u", 4u, 4u, 0u), this);
        version->setObjectName("1007");
        auto* ok = new QPushButton("OK", this);
        ok->setObjectName("1");
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* texts = new QVBoxLayout;
        texts->addWidget(name);
        texts->addWidget(version);
        texts->addWidget(second);
        auto* row = new QHBoxLayout(this);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addLayout(texts, 1);
        row->addWidget(ok, 0, Qt::AlignTop);
    }
};

}  // namespace

CfixguideDlg::CfixguideDlg(const RztFileFinder& finder, QWidget* parent)
    : QDialog(parent),
      finder_(finder),
      texts_(finder.GetLanguageFile(), "Common"),
      layout_(finder.GetLanguageFile(), "DeltaOffset"),
      settings_(plat::JoinPath(finder.ProgramFolder(), kSettingsFileName), "Common") {
    topMost_ = settings_.GetInt("TopMost", 1) != 0;
    // The stored time passes through RztHoldingTimes before use, and the tick count is derived
    // from that result, so the two agree from the start.
    displayTime_.store(RztHoldingTimes(settings_.GetInt("HoveringTime", -1)).Seconds());
    tickCount_.store(RztHoldingTimes(displayTime_.load()).Ticks());
    silentMode_.store(settings_.GetInt("SilentMode", 0) != 0);
    noticeError_ = settings_.GetInt("NoticeError", 0) != 0;
    noticePage_ = settings_.GetInt("NoticePage", 0) != 0;
    iniExists_ = plat::FileExists(settings_.File());

    tray_ = std::make_unique<RztTaskTrayIcon>(this);
    receiver_ = std::make_unique<RztTitleEventReceiver>(this);
    // Both events are manual-reset and start signalled: the popup may leave on its own and the
    // mouse is not over it. Being manual-reset, they stay in their state for every waiter until it
    // is changed explicitly.
    autoHide_ = plat::CreateEvent(nullptr, plat::TRUE, plat::TRUE, nullptr);
    mouseAway_ = plat::CreateEvent(nullptr, plat::TRUE, plat::TRUE, nullptr);
    counting_ = std::make_unique<RztReadyCounting>(this);

    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (topMost_) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    // Keeps the popup from taking the keyboard focus when a step of its motion shows it while the
    // user works elsewhere.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    setMinimumSize(0, 0);
}

// The events are closed only after OnDestroy has joined the workers, so no worker is left using a
// closed handle. After a normal close OnDestroy returns at once, having already run.
CfixguideDlg::~CfixguideDlg() {
    OnDestroy();
    if (autoHide_) plat::CloseHandle(autoHide_);
    if (mouseAway_) plat::CloseHandle(mouseAway_);
}

QString CfixguideDlg::Text(const char* key, const char* defaultText) const {
    return FileText(texts_.GetString(key, defaultText));
}

// Subtracts a correction from each edge separately, so a positive value shifts that edge up or
// left. One edge alone resizes the control: with top 22, height 20 and a ".top" of 2, the top
// becomes 20, the bottom stays and the height becomes 22. To move a control without resizing it,
// opposite edges need equal corrections. A missing entry counts as 0.
void CfixguideDlg::ApplyDeltaOffset(QWidget* control, const char* name) const {
    const std::string base = name;
    QRect r = control->geometry();
    r.setTop(r.top() - layout_.GetInt((base + ".top").c_str(), 0));
    r.setLeft(r.left() - layout_.GetInt((base + ".left").c_str(), 0));
    r.setRight(r.right() - layout_.GetInt((base + ".right").c_str(), 0));
    r.setBottom(r.bottom() - layout_.GetInt((base + ".bottom").c_str(), 0));
    control->setGeometry(r);
}

int CfixguideDlg::MessageBoxFlags(int flags) const {
    return flags | (rtl_ ? static_cast<int>(plat::MB_RTLREADING) : 0);
}

bool CfixguideDlg::OnInitDialog() {
    rtl_ = finder_.IsRightToLeft();
    setObjectName(rtl_ ? "104" : "102");
    if (rtl_) setLayoutDirection(Qt::RightToLeft);

    // The window's rectangle after its corrections, then its place at the screen's edge.
    windowRect_ = QRect(0, 0, kDialogWidth, kDialogHeight);
    // Only the width and height of this rectangle are used for placement, so corrections here
    // change the popup's size and not its position. A top correction of 5 turns the height of 127
    // into 132, and PlacePopup then counts (132 + 4) / 5 = 27 steps.
    windowRect_.setTop(windowRect_.top() - layout_.GetInt("fixguideDlg.top", 0));
    windowRect_.setLeft(windowRect_.left() - layout_.GetInt("fixguideDlg.left", 0));
    windowRect_.setRight(windowRect_.right() - layout_.GetInt("fixguideDlg.right", 0));
    windowRect_.setBottom(windowRect_.bottom() - layout_.GetInt("fixguideDlg.bottom", 0));
    resize(windowRect_.size());

    closeButton_ = new QPushButton("close", this);
    closeButton_->setObjectName("1021");
    closeButton_->hide();
    connect(closeButton_, &QPushButton::clicked, this, [this] { OnCommand(kCmdClose); });
    alwaysFront_ = new QCheckBox("Always Front", this);
    alwaysFront_->setObjectName("1003");
    alwaysFront_->setChecked(topMost_);
    alwaysFront_->hide();

    tab_ = new CRztTab(this);
    tab_->setGeometry(kTabRect);
    ApplyDeltaOffset(tab_, "fixguideDlg.Tab");
    button_ = new QPushButton("More Info...", this);
    button_->setObjectName("1031");
    button_->setAutoDefault(false);
    button_->setGeometry(kButtonRect);
    ApplyDeltaOffset(button_, "fixguideDlg.Button");
    connect(button_, &QPushButton::clicked, this, [this] { OnCommand(kCmdButton); });
    // The tabs are added before currentChanged is connected. The first addTab makes its tab
    // current and emits the signal, and the handler would then call ShowPage while both page
    // pointers are still null.
    tab_->addTab(Text("PageData", "Page count"));
    tab_->addTab(Text("ErrorData", "Error"));
    connect(tab_, &QTabBar::currentChanged, this, [this](int index) {
        SetErrorInFront(false);  // the user chose the page
        ShowPage(index == 1 ? 1 : 0);
    });

    frame_ = new QGroupBox(this);
    frame_->setObjectName("1028");
    frame_->setGeometry(kFrameRect);
    frame_->setEnabled(false);
    frame_->hide();
    ApplyDeltaOffset(frame_, "fixguideDlg.Frame");
    errorPage_ = new CRztErrorDlg(this, this);
    counterPage_ = new CRztPageCountDlg(this, this);
    // The frame is never shown here; it supplies the rectangle for both pages, so a correction of
    // the frame moves them together.
    for (QWidget* page : {static_cast<QWidget*>(errorPage_), static_cast<QWidget*>(counterPage_)}) {
        page->setGeometry(frame_->geometry());
        page->hide();
    }
    errorPage_->OnInitDialog();
    counterPage_->OnInitDialog();

    buttonTexts_[1] = Text("ToHelp", "More Info...");
    buttonTexts_[0] = Text("CounterReset", "Reset");
    // SelectTab sends no change notice, so the page has to be shown by a call of its own. The
    // button texts must be loaded before that, because ShowPage puts one of them on the button.
    SelectTab(1);
    ShowPage(1);

    setWindowIcon(GuideIcon(128));
    caption_ = new RztCustomCtrl(this);
    caption_->setGeometry(0, 0, width(), kCaptionStripHeight);
    caption_->SetEventSink(receiver_.get());

    setWindowTitle(kAppTitle);
    caption_->SetTitle(kAppTitle);
    trayIcon_ = new QSystemTrayIcon(GuideIcon(128), this);
    trayIcon_->setToolTip(kAppTitle);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const bool left = reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
        if (!left && reason != QSystemTrayIcon::Context) return;
        // The balloon's callback sees the press, the normal one the release.
        if (trayCallback_ == kBalloonCallback) OnTrayNotify(left ? TrayEvent::LeftDown : TrayEvent::RightDown);
        // With a balloon up, the call before this one has already set trayCallback_ back to
        // kTrayCallback, so this one counts as an ordinary click. A left click thus ends the
        // balloon and also runs kCmdShow.
        OnTrayNotify(left ? TrayEvent::LeftUp : TrayEvent::RightUp);
    });
    connect(trayIcon_, &QSystemTrayIcon::messageClicked, this, [this] { OnTrayNotify(TrayEvent::BalloonClick); });
    balloonTimer_ = new QTimer(this);
    balloonTimer_->setSingleShot(true);
    connect(balloonTimer_, &QTimer::timeout, this, [this] { OnTrayNotify(TrayEvent::BalloonHide); });
    // Where the desktop has no notification area the guide runs without its icon.
    if (QSystemTrayIcon::isSystemTrayAvailable()) trayIcon_->show();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { OnDisplayChange(); });

    // Other processes reach the window by its class; their records are
    // copied and handled on this thread in arrival order.
    window_ = plat::CreateCopyDataMessageWindow(
        errorguide::kGuideWindowClass, kAppTitle,
        [this](plat::HWND, const plat::COPYDATASTRUCT& d) -> plat::LRESULT {
            // The sender's memory is valid only while WM_COPYDATA is being processed, and
            // OnCopyData runs later from the queue, so the bytes are copied here. A null lpData
            // gives an empty array whatever cbData says.
            const QByteArray bytes(static_cast<const char*>(d.lpData), static_cast<qsizetype>(d.lpData ? d.cbData : 0));
            const uint32_t tag = static_cast<uint32_t>(d.dwData);
            QMetaObject::invokeMethod(this, [this, tag, bytes] { OnCopyData(tag, bytes); }, Qt::QueuedConnection);
            return 0;
        },
        [this](plat::UINT message, plat::WPARAM wParam, plat::LPARAM) -> plat::LRESULT {
            // Closing is queued because OnClose may put up a question and OnDestroy destroys this
            // very window, which should not happen inside its own callback.
            if (message == plat::WM_CLOSE)
                QMetaObject::invokeMethod(this, [this] { OnClose(); }, Qt::QueuedConnection);
            else if (message == kForceCloseMessage)
                QMetaObject::invokeMethod(this, [this] { OnForceClose(); }, Qt::QueuedConnection);
            else if (message == plat::WM_COMMAND)
                PostCommand(static_cast<int>(wParam & 0xFFFF));
            return 0;
        });
    if (!window_) return false;

    // The order matters: the placement sets the step count and the coordinates that the motion
    // reads, and only then does the first status start.
    PlacePopup(true);
    update();
    mouseWatch_ = new QTimer(this);
    connect(mouseWatch_, &QTimer::timeout, this, [this] { PollMouse(); });
    mouseWatch_->start(static_cast<int>(Timing().mouseMs));
    SwitchTo(kStandBy);
    // The event was created signalled, so a stored time of -1 has to reset it here; later changes
    // go through OnDisplayTimeCommand.
    if (displayTime_.load() == -1) plat::ResetEvent(autoHide_);
    counterPage_->ShowCounts(0, 0, QString());
    return true;
}

// Changes only the selected tab. If the signal got through, the currentChanged handler would take
// it for the user's choice and clear the error-in-front flag.
void CfixguideDlg::SelectTab(int tab) {
    // As the tab control's own selection call: no change notice.
    const QSignalBlocker quiet(tab_);
    tab_->setCurrentIndex(tab);
}

// Any value other than 1 means the counter page. currentPage_ also decides what the shared button
// does in OnCommand, so its text is changed together with the page.
void CfixguideDlg::ShowPage(int page) {
    currentPage_ = page == 1 ? 1 : 0;
    if (currentPage_ == 1) {
        counterPage_->hide();
        errorPage_->show();
    } else {
        errorPage_->hide();
        counterPage_->show();
    }
    button_->setText(buttonTexts_[currentPage_]);
}

void CfixguideDlg::PostCommand(int id) {
    QMetaObject::invokeMethod(this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}

// Runs on the main thread, as it changes plain flags and opens windows; other threads go through
// PostCommand. An id found neither in the switch nor in kDisplayTimes is ignored.
void CfixguideDlg::OnCommand(int id) {
    const auto postToErrorPage = [this](int command) {
        QMetaObject::invokeMethod(errorPage_, [this, command] { errorPage_->OnCommand(command); }, Qt::QueuedConnection);
    };
    switch (id) {
    case kCmdMoreInfo:
    case kCmdHelp: postToErrorPage(kMoreInfoCommand); return;
    case kCmdPowerHelp: postToErrorPage(kPowerHelpCommand); return;
    case kCmdButton:
        if (currentPage_ == 1)
            postToErrorPage(kMoreInfoCommand);
        else
            counting_->OnReset();
        return;
    case kCmdAbout: ShowAboutBox(); return;
    case kCmdSilentMode:
        silentMode_.store(!silentMode_.load());
        settings_.SetInt("SilentMode", silentMode_.load() ? 1 : 0);
        return;
    case kCmdNoticeError:
        noticeError_ = !noticeError_;
        settings_.SetInt("NoticeError", noticeError_ ? 1 : 0);
        return;
    case kCmdNoticePage:
        noticePage_ = !noticePage_;
        settings_.SetInt("NoticePage", noticePage_ ? 1 : 0);
        return;
    case kCmdShow:
        tray_->StopBlinking();
        if (iniExists_) CurrentStatus()->OnShowRequest();
        return;
    // Stop comes before the switch, so a rise still under way cannot carry on beside the set-down.
    // Afterwards displayTime_ is read back from the settings.
    case kCmdClose:
        StopCurrentAndSwitchTo(kSetDown);
        displayTime_.store(RztHoldingTimes(settings_.GetInt("HoveringTime", -1)).Seconds());
        return;
    case kCmdTrayMenu: ShowTrayMenu(); return;
    case kCmdExit:
        exitRequested_ = true;
        QMetaObject::invokeMethod(this, [this] { OnClose(); }, Qt::QueuedConnection);
        return;
    default: break;
    }
    for (const DisplayTimeRow& row : kDisplayTimes)
        if (row.command == id) return OnDisplayTimeCommand(id);
}

// The event, the time, the setting and the ticks are all updated before OnTimeChanged, so the
// current status sees one consistent choice. For example, kCmd30Seconds signals autoHide_ and
// stores 30, while kCmdAlways resets it, stores -1 and then also brings the popup up through
// kCmdShow.
void CfixguideDlg::OnDisplayTimeCommand(int id) {
    for (const DisplayTimeRow& row : kDisplayTimes) {
        if (row.command != id) continue;
        if (row.autoHide)
            plat::SetEvent(autoHide_);
        else
            plat::ResetEvent(autoHide_);
        displayTime_.store(row.seconds);
        settings_.SetInt("HoveringTime", row.seconds);
        tickCount_.store(RztHoldingTimes(row.seconds).Ticks());
        CurrentStatus()->OnTimeChanged();
        if (id == kCmdAlways) OnCommand(kCmdShow);
        return;
    }
}

// The power-off notice is known by dwData alone and is tested first, because it is not read as a
// record with a kind at offset 16. For the rest that field decides: 0 or 1 is an error, kStatusTag
// a status, and anything else is reported as a signed number, so 0xFFFFFFFF appears as -1.
void CfixguideDlg::OnCopyData(uint32_t dwData, const QByteArray& bytes) {
    if (dwData == errorguide::kPowerOffTag) {
        OnPowerOffNotice(bytes);
    } else {
        const uint32_t identify =
            errorguide::RecordU32(bytes.constData(), static_cast<uint32_t>(bytes.size()), 16);
        if (identify == 0 || identify == 1) {
            HandleErrorForm(dwData, bytes);
        } else if (identify == errorguide::kStatusTag) {
            HandleStatusForm(bytes);
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "fixguide received unknown identify - %d", static_cast<int>(identify));
            plat::MessageBoxA(plat::OwnerHandleOfWidget(this), text, kAppTitle, MessageBoxFlags(plat::MB_OK));
        }
    }
    update();
}

void CfixguideDlg::OnPowerOffNotice(const QByteArray& bytes) {
    uint8_t notice[errorguide::kPowerOffSize];
    errorguide::CopyRecord(notice, sizeof notice, bytes.constData(), static_cast<uint32_t>(bytes.size()));
    // The qualified GetString calls below name the base class's lookup, so a version in
    // RztErProfile is passed over for these texts.
    const RztErProfile balloon(texts_.File(), "Lot6");
    const QString title = FileText(balloon.RztIniProfile::GetString(
        "Lot6BalloonTitle", "The scanner is about to turn off because it is not in use"));
    const plat::OsVersion os = plat::GetOsVersion();
    const bool windows2000 = os.major == 5 && os.minor == 0;
    QString text = FileText(balloon.RztIniProfile::GetString("Lot6BalloonScannerName", "Scanner name: qel-xxxx")) +
                   "\n" +
                   FileText(windows2000 ? balloon.RztIniProfile::GetString(
                                              "Lot6BalloonIcon2000",
                                              "For details about the scanner's power setting, refer to the Help file.")
                                        : balloon.RztIniProfile::GetString(
                                              "Lot6BalloonIcon",
                                              "Click here for details about the scanner's power setting."));
    // The placeholder is replaced after both lines are joined, so it may stand in either one. A
    // language file whose text lacks it gets a balloon without the product name.
    text.replace("qel-xxxx", FileText(errorguide::RecordProductName(notice, sizeof notice)));
    // Set before the balloon appears, so that the next tray event is already read as the
    // balloon's. Title and text are cut to 63 and 255 characters: a text of 300 loses its last 45.
    trayCallback_ = kBalloonCallback;
    lastBalloonTitle_ = title.left(63);
    lastBalloonText_ = text.left(255);
    trayIcon_->showMessage(lastBalloonTitle_, lastBalloonText_, QSystemTrayIcon::Information, kBalloonMs);
    // QSystemTrayIcon has no signal for a balloon that times out, so this timer supplies the
    // BalloonHide event. A second notice restarts it, giving the new balloon its full 10 seconds.
    balloonTimer_->start(kBalloonMs);
}

void CfixguideDlg::RestoreTrayData() {
    trayCallback_ = kTrayCallback;
    balloonTimer_->stop();
    trayIcon_->setToolTip(kAppTitle);
}

// The same event means different things in the two modes. With a balloon up, a press or the
// timeout only ends balloon mode, a click on the balloon also opens the power help, and releases
// are ignored. Otherwise only the releases act.
void CfixguideDlg::OnTrayNotify(TrayEvent event) {
    if (trayCallback_ == kBalloonCallback) {
        if (event == TrayEvent::LeftDown || event == TrayEvent::RightDown || event == TrayEvent::BalloonHide) {
            RestoreTrayData();
        } else if (event == TrayEvent::BalloonClick) {
            RestoreTrayData();
            QMetaObject::invokeMethod(errorPage_, [this] { errorPage_->OnCommand(kPowerHelpCommand); },
                                      Qt::QueuedConnection);
        }
        return;
    }
    if (event == TrayEvent::LeftUp) OnCommand(kCmdShow);
    if (event == TrayEvent::RightUp) OnCommand(kCmdTrayMenu);
}

QMenu* CfixguideDlg::BuildTrayMenu() {
    auto* menu = new QMenu;  // the caller's, not the window's
    menu->setObjectName("130");
    const auto add = [this](QMenu* into, int id, const QString& text) {
        QAction* a = into->addAction(text);
        a->setObjectName(QString::number(id));
        connect(a, &QAction::triggered, this, [this, id] { PostCommand(id); });
        return a;
    };
    if (iniExists_) {
        QAction* silent = add(menu, kCmdSilentMode, Text("SilentMode", "Silent mode"));
        silent->setCheckable(true);
        silent->setChecked(silentMode_.load());
        QMenu* notify = menu->addMenu(Text("DataNotification", "Data Notification"));
        QAction* error = add(notify, kCmdNoticeError, Text("ErrorData", "Error"));
        error->setCheckable(true);
        error->setChecked(noticeError_);
        QAction* page = add(notify, kCmdNoticePage, Text("PageData", "Page Counter"));
        page->setCheckable(true);
        page->setChecked(noticePage_);
        QMenu* display = menu->addMenu(Text("DisplayErrorStatus", "Display Status"));
        auto* group = new QActionGroup(display);
        const struct {
            int id;
            const char* key;
            const char* text;
        } times[] = {{kCmdNotDisplay, "NotDisplay", "Not Display"},   {kCmd5Seconds, "5seconds", "5 seconds"},
                     {kCmd10Seconds, "10seconds", "10 seconds"},      {kCmd30Seconds, "30seconds", "30 seconds"},
                     {kCmd60Seconds, "60seconds", "1 minute"},        {kCmd300Seconds, "300seconds", "5 minutes"},
                     {kCmdAlways, "AlwaysDisplay", "Always Display"}};
        const int current = displayTime_.load();
        for (size_t i = 0; i < std::size(times); ++i) {
            QAction* a = add(display, times[i].id, Text(times[i].key, times[i].text));
            a->setCheckable(true);
            a->setActionGroup(group);
            // With a current time of 60, index 4 matches and "1 minute" is ticked. A time that is
            // not in the table leaves every entry unticked.
            a->setChecked(kDisplayTimes[i].seconds == current);
        }
        add(menu, kCmdMoreInfo, Text("ToHelp", "More Info..."));
    }
    add(menu, kCmdPowerHelp, Text("ToLot6Help", "More Info for Lot6..."));
    // ShowAboutBox keeps aboutOpen_ set while its nested event loop runs, so a menu built in that
    // time cannot open a second box.
    add(menu, kCmdAbout, Text("AboutBox", "&About this Software..."))->setEnabled(!aboutOpen_);
    menu->addSeparator();
    add(menu, kCmdExit, Text("ToExit", "Exit"));
    if (rtl_) menu->setLayoutDirection(Qt::RightToLeft);
    return menu;
}

void CfixguideDlg::ShowTrayMenu() {
    QMenu* menu = BuildTrayMenu();
    raise();
    activateWindow();
    // Right-aligned at the cursor.
    const QPoint at = QCursor::pos() - QPoint(menu->sizeHint().width(), 0);
    menu->exec(at);
    // Deleting the menu does not lose the chosen command: the action posted only its id to the
    // window, and the queued call refers to neither the menu nor the action.
    delete menu;
}

void CfixguideDlg::ShowAboutBox() {
    CAboutDlg about(Text("AboutBoxCaption", "About this Software"), rtl_, this);
    aboutOpen_ = true;
    about.exec();
    aboutOpen_ = false;
}

// The question is asked only after the Exit command set exitRequested_; a plain WM_CLOSE or a
// forced close goes straight on. Answering No clears the request, so a later WM_CLOSE does not ask
// either.
void CfixguideDlg::OnClose() {
    if (destroyed_) return;
    if (!forcedClose_ && exitRequested_) {
        const int answer = plat::MessageBoxA(
            plat::OwnerHandleOfWidget(this),
            Text("ExitMsg", "If you exit this application, you cannot see error message from scanner. \nExit anyway?")
                .toUtf8()
                .constData(),
            Text("DialogTitle", kAppTitle).toUtf8().constData(),
            MessageBoxFlags(plat::MB_YESNO | plat::MB_ICONINFORMATION));
        if (answer == plat::IDNO) {
            exitRequested_ = false;
            return;
        }
    }
    OnDestroy();
    // Ends the dialog through done, since accept and reject are overridden to do nothing.
    done(0);
}

void CfixguideDlg::OnForceClose() {
    forcedClose_ = true;
    QMetaObject::invokeMethod(this, [this] { OnClose(); }, Qt::QueuedConnection);
}

// Reached from OnClose and from the destructor, and does its work once. closing_ is set under
// workersLock_ so that StartWorker takes no new thread; then the current status is stopped and
// both events are signalled, which releases any worker waiting on them before the joins.
void CfixguideDlg::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // No record arrives any more, then every thread of the motion ends.
    if (window_) plat::DestroyWindow(window_);
    window_ = nullptr;
    if (mouseWatch_) mouseWatch_->stop();
    {
        std::lock_guard<std::mutex> hold(workersLock_);
        closing_ = true;
    }
    if (auto current = CurrentStatus()) current->Stop();
    if (autoHide_) plat::SetEvent(autoHide_);
    if (mouseAway_) plat::SetEvent(mouseAway_);
    for (;;) {
        std::vector<std::thread> ending;
        {
            std::lock_guard<std::mutex> hold(workersLock_);
            // The threads are taken out of the list so that the joins run without workersLock_. A
            // worker that calls StartWorker while ending would otherwise wait for the lock while
            // this thread waits for it. With two threads, the first pass joins both and the second
            // finds the list empty.
            ending.swap(workers_);
        }
        if (ending.empty()) break;
        for (std::thread& t : ending) t.join();
    }
    {
        std::lock_guard<std::mutex> hold(statusLock_);
        current_.reset();
    }
    tray_.reset();
    if (trayIcon_) trayIcon_->hide();
}

void CfixguideDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc never close the popup.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;
    if (key == Qt::Key_F1) return OnCommand(kCmdHelp);
    QDialog::keyPressEvent(event);
}

// caption_ is null until OnInitDialog creates it, and palette or style changes can arrive before
// that, hence the check.
void CfixguideDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) hide();
    // After a change of the system colours the strip is drawn anew.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && caption_)
        caption_->SetTitle(kAppTitle);
    QDialog::changeEvent(event);
}

void CfixguideDlg::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from hiding the window itself; OnClose decides, and the user may
    // still answer No.
    event->ignore();
    OnClose();
}

// ---- the motion's plumbing ----

std::shared_ptr<RztFxlWndStatus> CfixguideDlg::CurrentStatus() const {
    std::lock_guard<std::mutex> hold(statusLock_);
    return current_;
}

namespace {
std::shared_ptr<RztFxlWndStatus> MakeStatus(StatusKind kind, CfixguideDlg* main) {
    switch (kind) {
    case kRiseUp: return std::make_shared<RztRiseUpStatus>(main);
    case kKeepPos: return std::make_shared<RztKeepPosStatus>(main);
    case kSetDown: return std::make_shared<RztSetDownStatus>(main);
    default: return std::make_shared<RztStandByStatus>(main);
    }
}
}  // namespace

void CfixguideDlg::SwitchTo(StatusKind kind) {
    auto next = MakeStatus(kind, this);
    {
        std::lock_guard<std::mutex> hold(statusLock_);
        current_ = next;
    }
    // Started outside statusLock_: the mutex is not recursive, and a status that calls
    // CurrentStatus or SwitchFrom during its start would block on it.
    next->Start();
}

// Lets a status hand over to its successor only while it is still current and running, both
// checked under the lock. If the main thread has meanwhile put a set-down in place of a rise, the
// rise gets false and the set-down stays.
bool CfixguideDlg::SwitchFrom(const RztFxlWndStatus* from, StatusKind kind) {
    auto next = MakeStatus(kind, this);
    {
        std::lock_guard<std::mutex> hold(statusLock_);
        if (current_.get() != from || !from->Running()) return false;
        current_ = next;
    }
    next->Start();
    return true;
}

// Suppose rise A is current and its worker switches to B just before A is stopped. current_ is
// then B and not A, so the loop goes round, stops B and tries again. If A is stopped first,
// SwitchFrom sees it no longer running and fails, so the requested kind wins either way.
void CfixguideDlg::StopCurrentAndSwitchTo(StatusKind kind) {
    for (;;) {
        const auto stopping = CurrentStatus();
        if (stopping) stopping->Stop();
        auto next = MakeStatus(kind, this);
        {
            std::lock_guard<std::mutex> hold(statusLock_);
            // A worker that switched before it saw the stop: stop its successor too.
            if (current_ != stopping) continue;
            current_ = next;
        }
        next->Start();
        return;
    }
}

// closing_ is tested under the same lock that OnDestroy sets it with, so a thread is either in the
// list in time to be joined or never started. Work that arrives after closing is dropped.
void CfixguideDlg::StartWorker(std::function<void()> work) {
    std::lock_guard<std::mutex> hold(workersLock_);
    if (closing_) return;
    workers_.emplace_back(std::move(work));
}

// Puts the popup at the right edge of the work area, or at the left edge for right-to-left
// languages: with right = 1920 and a width of 402, x is 1518. The step count rounds up, so a
// height of 127 gives (127 + 4) / 5 = 26 steps and a top position of 130 pixels. After a display
// change the step and the count are kept.
void CfixguideDlg::PlacePopup(bool startup) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!plat::GetWorkArea(&left, &top, &right, &bottom)) right = windowRect_.width(), bottom = windowRect_.height();
    const int w = windowRect_.width();
    x_.store(rtl_ ? left : right - w);
    bottom_.store(bottom);
    width_.store(w);
    if (startup) {
        currentStep_.store(0);
        stepCount_.store((windowRect_.height() + 4) / 5);
        MoveToStep(0);
    }
}

void CfixguideDlg::OnDisplayChange() {
    PlacePopup(false);
    if (auto current = CurrentStatus()) current->OnDisplayChange();
}

void CfixguideDlg::PostMoveToStep(int step) {
    // The call is queued and does not wait for the move. A blocking call would deadlock in
    // OnDestroy, where the main thread is joining the workers.
    QMetaObject::invokeMethod(this, [this, step] { MoveToStep(step); }, Qt::QueuedConnection);
}

// The bottom edge stays fixed and the height grows by 5 pixels a step: with bottom 1040, step 10
// puts the top at 990. Step 0 or less hides the popup. The native window gets the same rectangle,
// and currentStep_ is left to the caller.
void CfixguideDlg::MoveToStep(int step) {
    const int x = x_.load(), bottom = bottom_.load(), w = width_.load();
    const int height = 5 * std::max(step, 0);
    ++moves_;
    if (window_) plat::SetWindowRect(window_, plat::RECT{x, bottom - height, x + w, bottom});
    if (height <= 0) {
        hide();
        return;
    }
    setGeometry(x, bottom - height, w, height);
    if (!isVisible()) show();
}

// Reports only changes between inside and outside. A hidden popup counts as outside, so one that
// disappears under the cursor still signals mouseAway_ on the next poll.
void CfixguideDlg::PollMouse() {
    const bool inside = isVisible() && frameGeometry().contains(QCursor::pos());
    if (inside && !mouseInside_) OnMouseEnter();
    if (!inside && mouseInside_) OnMouseLeave();
    mouseInside_ = inside;
}

void CfixguideDlg::OnMouseEnter() { plat::ResetEvent(mouseAway_); }

void CfixguideDlg::OnMouseLeave() { plat::SetEvent(mouseAway_); }

void CfixguideDlg::SetTrayIconShown(bool shown) {
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
            // Swaps the picture and does not hide the icon, so its entry stays in the notification
            // area while it blinks. The work is queued, which lets other threads call this.
            if (trayIcon_) trayIcon_->setIcon(shown ? GuideIcon(128) : NoIcon());
            trayIconShown_ = shown;
        },
        Qt::QueuedConnection);
}

}  // namespace fixguide
