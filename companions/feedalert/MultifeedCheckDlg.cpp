/*
 * Runs the double-feed check dialog and returns how it ended. RunCheck fills the image panes,
 * builds the widgets for the mode and enters the dialog's own event loop, where Open places the
 * window and starts its timers. Clicks, commands from other processes, relayed scanner buttons and
 * the time-out lead to OnOk, OnRescan or a plain cancel. OnOk and OnRescan first take the
 * imprinter counter where it is offered, and a rejected value keeps the dialog open. A separate
 * timer closes the dialog when the launcher's process has ended.
 */
#include "companions/feedalert/MultifeedCheckDlg.h"

#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// Returns an empty string and never null for an unknown id, so the result can be passed on
// unchecked.
const char* FeedAlertString(uint32_t id) {
    switch (id) {
    case 4001: return "The input value is outside the range.";
    case 4002: return "Input value is not acceptable.";
    case 6200: return "Drevin IP";
    default: return "";
    }
}

namespace {

constexpr int kTimerWatchMs = 100;

// An id of 0 leaves the label without an object name; otherwise it is named "ctl" plus the number,
// like the other controls.
QLabel* Text(const char* text, QWidget* parent, int id = 0) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setWordWrap(true);
    if (id) l->setObjectName(QString("ctl%1").arg(id));
    return l;
}

}  // namespace

// The panes are made here, ahead of the other widgets, because RunCheck loads their bitmaps before
// BuildWindow lays them out. RunCheck sets dialogId_ again from its mode.
CMultifeedCheckDlg::CMultifeedCheckDlg(int dialogId, bool counterEnabled, uint32_t counterMaximum,
                                       uint32_t counterValue)
    : back_(new CImageControl(this)),
      front_(new CImageControl(this)),
      counterEnabled_(counterEnabled),
      counterMaximum_(counterMaximum),
      counterValue_(counterValue),
      dialogId_(dialogId) {
    back_->setObjectName("ctl9106");
    front_->setObjectName("ctl9105");
}

// The timers are children of the dialog and are deleted with it; the process handle is not a Qt
// object and has to be closed here.
CMultifeedCheckDlg::~CMultifeedCheckDlg() {
    if (timeout_) timeout_->stop();
    if (watch_) watch_->stop();
    if (launcherProcess_) plat::CloseHandle(launcherProcess_);
}

// Needs dialogId_ to be final and may run only once per object, since it creates the widgets and
// installs the top-level layout.
void CMultifeedCheckDlg::BuildWindow() {
    // The full layout adds the Rescan button, its hint and the counter field. In the other layout
    // rescan_, counterLabel_ and counterEdit_ are not created here.
    const bool full = dialogId_ == kDlgCheck;
    setObjectName(QString("dlg%1").arg(dialogId_));
    setWindowTitle(QString::fromUtf8(FeedAlertString(6200)));
    auto* icon = new QLabel(this);
    icon->setObjectName("ctl1320");
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* title = Text("Multifeed detected.", this, 1316);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->addWidget(title);
    lines->addWidget(Text("To keep the image and continue, click [OK]. When a multifeed by overlapping is detected, "
                          "you can have the multifeed pattern memorized by configuring the scanner settings before "
                          "proceeding with the scan.",
                          this));
    lines->addWidget(Text("To stop the scan, click [Cancel].", this));
    if (full) lines->addWidget(Text("To continue the scan after reloading the document, click [Rescan].", this));
    head->addLayout(lines, 1);

    // Panes: front on the left, back on the right, as sunken frames.
    const QSize pane = full ? QSize(290, 330) : QSize(290, 420);
    auto* panes = new QHBoxLayout;
    for (auto [label, id, control] : {std::tuple{"Scanned image(front side):", 1319, front_},
                                      std::tuple{"Scanned image(back side):", 1318, back_}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(Text(label, this, id));
        control->setMinimumSize(pane);
        control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(control, 1);
        panes->addLayout(column);
    }

    auto* buttons = new QHBoxLayout;
    if (full) {
        counterLabel_ = Text("Imprinter counter value for next scan", this, kCtlCheckCounterLabel);
        counterEdit_ = new QLineEdit(this);
        counterEdit_->setObjectName("ctl1336");
        // The pattern lets only digits in but also accepts an empty field, so TakeCounter still
        // has to deal with that case.
        counterEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), counterEdit_));
        buttons->addWidget(counterLabel_);
        buttons->addWidget(counterEdit_);
    }
    buttons->addStretch();
    // The number in a button's object name is the command id that presses it: id 9102 finds
    // "ctl9102". Renaming a button would cut it off from those commands.
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ctl9102");
    ok->setDefault(true);
    buttons->addWidget(ok);
    if (full) {
        rescan_ = new QPushButton("Rescan", this);
        rescan_->setObjectName("ctl9104");
        buttons->addWidget(rescan_);
        connect(rescan_, &QPushButton::clicked, this, [this] { OnRescan(); });
    }
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("ctl9103");
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    // Cancel closes at once, without reading the counter, so a bad entry cannot hold the dialog
    // open.
    connect(cancel, &QPushButton::clicked, this, [this] { done(kCheckCancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);
}

// Takes one or two pages. Two are front and then back; a single one goes to the back pane when
// view is 3 and to the front pane otherwise. Any other number returns kPaneBadImage.
int CMultifeedCheckDlg::RunCheck(const std::vector<IMAGEDATA>& pages, int timeoutMs, int mode, int view) {
    std::vector<std::pair<CImageControl*, const IMAGEDATA*>> panes;
    if (pages.size() == 1)
        panes.push_back({view == 3 ? back_ : front_, &pages[0]});
    else if (pages.size() == 2)
        panes = {{front_, &pages[0]}, {back_, &pages[1]}};
    else
        return kPaneBadImage;
    // The bitmaps are built before any window appears, so an unusable image ends the run with its
    // code and nothing is shown.
    for (auto [pane, page] : panes) {
        const int r = pane->BuildBitmap(page->pixels, page->width, page->bytesPerRow, page->height, page->format);
        if (r != kPaneBuilt) return r;
    }
    timeoutMs_ = timeoutMs;
    mode_ = mode;
    // Mode 2 selects the layout with OK and Cancel only; every other value selects the full one.
    // This has to be set before BuildWindow, which reads it.
    dialogId_ = mode == 2 ? kDlgCheckOkCancel : kDlgCheck;
    BuildWindow();
    // Queued, so that Open runs inside the event loop that exec() starts below.
    QTimer::singleShot(0, this, [this] { Open(); });
    // As any dialog, the window takes WM_COMMAND with a button's id from
    // other threads and processes (class "#32770", titled with its caption)
    // and presses that button; ids of buttons it lacks are ignored.
    QPointer<CMultifeedCheckDlg> self(this);
    // The command is queued to the dialog's own thread, where widgets may be touched.
    plat::HWND window = plat::CreateCommandWindow("#32770", windowTitle().toUtf8().constData(), [self](WORD id) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, id] {
                // The dialog may have closed or gone between the queuing and this call.
                if (!self || !self->isVisible()) return;
                if (auto* b = self->findChild<QPushButton*>(QString("ctl%1").arg(id)); b && b->isEnabled()) b->click();
            },
            Qt::QueuedConnection);
    });
    // Set before exec(), because Open moves this window to where the dialog stands.
    commandWindow_ = window;
    const int result = exec();
    // Cleared before the window is destroyed, so that the member does not keep a dead handle.
    commandWindow_ = nullptr;
    if (window) plat::DestroyWindow(window);
    return result;
}

void CMultifeedCheckDlg::Open() {
    // Centred on the parent (the hidden main window, itself centred on the
    // launcher's window) or else on the screen, kept inside the screen,
    // brought to the front; other processes read where it stands.
    adjustSize();
    // Read after adjustSize(), as centring and clamping both need the final size.
    QRect r = frameGeometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (hasParent_) {
        // The parent rectangle may be a mere point, as CDummyDlg passes it; the dialog is then
        // centred on that point.
        const plat::RECT c = plat::CentredRect(parentRect_, r.width(), r.height());
        r.moveTopLeft(QPoint(c.left, c.top));
    } else if (screen) {
        r.moveCenter(screen->geometry().center());
    }
    int left = r.left(), top = r.top();
    if (screen) {
        const QRect area = screen->geometry();
        // A dialog 700 wide at left 1500 on a 1920 screen would reach 2200, so it moves to 1220.
        // One larger than the screen starts at 0, which keeps its top left corner visible.
        if (left < 0) left = 0;
        if (top < 0) top = 0;
        if (left + r.width() > area.width()) left = std::max(0, area.width() - r.width());
        if (top + r.height() > area.height()) top = std::max(0, area.height() - r.height());
    }
    move(left, top);
    if (commandWindow_)
        plat::SetWindowRect(static_cast<plat::HWND>(commandWindow_), {left, top, left + r.width(), top + r.height()});
    raise();
    activateWindow();
    // Running out of time counts as OK, with the same counter check as a click. A value of 0 or
    // less starts no timer.
    if (timeoutMs_ > 0) {
        timeout_ = new QTimer(this);
        connect(timeout_, &QTimer::timeout, this, [this] { OnOk(); });
        timeout_->start(timeoutMs_);
    }
    // The counter widgets exist only in this layout, so they must not be touched in the other one.
    if (dialogId_ == kDlgCheck) {
        if (counterEnabled_ && counterMaximum_ != 0) {
            // The field takes as many digits as the maximum has: 999 gives 2 + 1 = 3, 1000 gives 3
            // + 1 = 4. A zero maximum has no logarithm and is kept out by the condition above. A
            // maximum of 500 still lets 999 be typed, which TakeCounter then refuses.
            counterEdit_->setMaxLength(static_cast<int>(std::floor(std::log10(double(counterMaximum_)))) + 1);
            counterEdit_->setText(QString::number(counterValue_));
        } else {
            counterLabel_->hide();
            counterEdit_->hide();
        }
    }
    watch_ = new QTimer(this);
    // A wait of 0 ms only asks for the state: WAIT_TIMEOUT means the launcher still runs. A
    // missing handle counts as gone, so without a valid launcher window the dialog closes at the
    // first tick.
    connect(watch_, &QTimer::timeout, this, [this] {
        if (!launcherProcess_ || plat::WaitForSingleObject(launcherProcess_, 0) != plat::WAIT_TIMEOUT)
            done(kCheckLauncherGone);
    });
    watch_->start(kTimerWatchMs);
    const plat::DWORD pid =
        plat::GetWindowThreadProcessId(reinterpret_cast<plat::HWND>(uintptr_t{launcherWindow_}), nullptr);
    // Set before control returns to the event loop, hence before the first tick reads it. The one
    // handle is kept for the dialog's life, so the watch stays on this process even if its id is
    // used again.
    launcherProcess_ = pid ? plat::OpenProcess(plat::SYNCHRONIZE, 0, pid) : nullptr;
}

// Relayed scanner buttons take the same way as OK and Rescan, counter check included; other
// messages do nothing.
void CMultifeedCheckDlg::Relay(unsigned message) {
    if (message == kMsgRelayContinue) OnOk();
    if (message == kMsgRelayRescan) OnRescan();
}

// Needs counterEdit_. It is reached only through TakeCounter, which is called only in mode 1,
// whose layout has the field.
void CMultifeedCheckDlg::Warn(uint32_t messageId) {
    plat::MessageBoxA(nullptr, FeedAlertString(messageId), FeedAlertString(6200),
                      plat::MB_ICONWARNING | plat::MB_TOPMOST);
    counterEdit_->setFocus();
}

// Returns true only when the field held a number up to the maximum; otherwise it warns, and
// counterValue_ keeps its earlier value.
bool CMultifeedCheckDlg::TakeCounter() {
    bool ok = false;
    // The conversion fails on an empty field as well as on a number too large for 64 bits.
    const qulonglong v = counterEdit_ ? counterEdit_->text().toULongLong(&ok) : 0;
    if (!ok) {
        Warn(4001);
        return false;
    }
    if (v > counterMaximum_) {
        Warn(4002);
        return false;
    }
    // The value is no larger than the 32-bit maximum here, so the cast loses nothing.
    counterValue_ = static_cast<uint32_t>(v);
    return true;
}

// The counter is read only where its field is offered: mode 1 with the
// counter enabled and a maximum.
void CMultifeedCheckDlg::OnOk() {
    // TakeCounter comes last in the condition, so it runs, and may warn, only when the counter is
    // offered.
    if (mode_ == 1 && counterEnabled_ && counterMaximum_ != 0 && !TakeCounter()) return;
    done(kCheckOk);
}

// Rescan stores the counter just as OK does, since the value applies to the next scan; a refused
// entry leaves the dialog open.
void CMultifeedCheckDlg::OnRescan() {
    if (dialogId_ == kDlgCheck && mode_ == 1 && counterEnabled_ && counterMaximum_ != 0 && !TakeCounter()) return;
    done(kCheckRescan);
}
