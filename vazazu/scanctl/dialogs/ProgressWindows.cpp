// The scan-progress, lamp warm-up and pause windows, the message-box owner
// and the placement of the scan-progress window.
#include "vazazu/scanctl/dialogs/ProgressWindows.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/base/Time.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/Widgets.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <cstdio>

SharedWord<CScanDialog*> g_ScanDialog = nullptr;
void* g_ParentWindow = nullptr;
void* g_MainDialogWindow = nullptr;
// Non-zero makes CprogressDlg wait for the user's authentication before it asks for the lamp.
DWORD g_NetworkConnection = 0;

namespace {

// The device answer that means "ask again"; the readiness wait goes on as long as it comes back.
constexpr WORD kNotReady = 309;
constexpr DWORD kCapOwnReadiness = 0x80000038;
constexpr WORD kEscapeReadyByte = 0x28A0;
// 0 until SetPlacementScreenSize is called; PositionScanDialog then reckons with 1024 by 768.
int g_screenWidth = 0;
int g_screenHeight = 0;
// The Cancel of the window, for the reading thread (which must not touch
// the window itself: the application's thread may destroy it).
std::atomic<int> g_cancelPressed{0};

// The bar of control 1169: white text on navy over the filled part, navy
// on white over the rest.
class NumProgressWidget : public QWidget {
public:
    // Keeps a bare pointer and reads the percentage at each painting, so the CNumProgress must
    // outlive the widget's use.
    explicit NumProgressWidget(const CNumProgress* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
        setObjectName("1169");
        setMinimumSize(200, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = rect().adjusted(0, 1, -1, -1);
        const DWORD percent = bar_->Percent > 100 ? 100 : bar_->Percent;
        const int split = ProgressFilledWidth(percent, r.right());
        const QString text = QString::fromStdString(ProgressText(percent));
        const QColor navy(0, 0, 128);
        QRect filled(r.left(), r.top(), split - r.left(), r.height());
        QRect rest(split, r.top(), r.right() - split, r.height());
        // Draws the same centred text twice, each time clipped to one part, so a digit lying
        // across the split changes colour in the middle.
        for (auto [part, bg, fg] : {std::tuple{filled, navy, QColor(Qt::white)},
                                    std::tuple{rest, QColor(Qt::white), navy}}) {
            p.save();
            p.setClipRect(part);
            p.fillRect(part, bg);
            p.setPen(fg);
            p.drawText(rect(), Qt::AlignCenter, text);
            p.restore();
        }
    }

private:
    const CNumProgress* bar_;
};

}  // namespace

bool ScanWindowsVisible() { return !plat::IsMessageBoxHeadless(); }

// Adding 55 before the division rounds to about the nearest pixel. With right = 198, 50 percent
// gives 9955 / 100 = 99 and 0 percent gives 0.
int ProgressFilledWidth(DWORD percent, int right) {
    if (percent > 100) percent = 100;
    const long filled = (static_cast<long>(percent) * right + 55) / 100;
    return static_cast<int>(filled > right ? right : filled);
}

std::string ProgressText(DWORD percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%3u%%", static_cast<unsigned>(percent));
    return text;
}

// Ignores an unknown total and a page beyond it. Page 1 of 4 counts as 2, giving 50 percent; page
// 4 of 4 is not raised further and gives 100.
void UpdateProgressPercent(DWORD current, DWORD total, CNumProgress& bar) {
    if (total == 0 || current > total) return;
    if (current != 0 && current < total) ++current;  // count the page being read
    DWORD percent = static_cast<DWORD>(static_cast<double>(current) / total * 100.0 + 0.555);
    if (percent > 100) percent = 100;
    // A result of 0 resets the bar for a new run; otherwise it only moves forward, so a lower
    // percentage neither shows nor counts as a redraw.
    if (percent == 0) {
        bar.Percent = 0;
        ++bar.Redraws;
    } else if (percent > bar.Percent) {
        bar.Percent = percent;
        ++bar.Redraws;
    }
}

const char* TransferKindText(WORD kind) {
    static const char* const kTexts[] = {"Preview",
                                         "Native",
                                         "Buffered Memory",
                                         "File Transfer (BMP File)",
                                         "File Transfer (TIFF File)",
                                         "File Transfer (JPEG File)"};
    // Kinds from 6 up give an empty text, not null. The strings are static and must not be freed.
    return kind < 6 ? kTexts[kind] : "";
}

// ---- scan-progress window ----

struct CScanDialog::Widgets {
    // Held by value and parent of the widgets below, so destroying this struct destroys them too;
    // the pointers own nothing.
    QDialog dialog;
    QWidget* bar = nullptr;  // a NumProgressWidget
    QLabel* info = nullptr;
    QLabel* page = nullptr;
    QLabel* mode = nullptr;
};

CScanDialog::CScanDialog(void* parent) {
    (void)parent;
    // A read cancel request still pending keeps the cancel flag as it is; otherwise a cancel left
    // from an earlier scan would stop this one.
    if (!ScanState().ReadCancelRequest) ScanState().CancelFlag = 0;
    // Without a usable widget thread w_ stays null, and the object only keeps state; the methods
    // below test w_ before touching a widget.
    if (!plat::PrepareWidgetThread()) return;
    w_ = std::make_unique<Widgets>();
    QDialog& d = w_->dialog;
    d.setObjectName("108");
    d.setWindowTitle("Drevin IP");
    auto* layout = new QVBoxLayout(&d);
    auto* modeRow = new QLabel("Xfer Mode:", &d);
    w_->mode = new QLabel(&d);
    w_->mode->setObjectName("1170");
    layout->addWidget(modeRow);
    layout->addWidget(w_->mode);
    layout->addWidget(new QLabel("Scanning...", &d));
    w_->bar = new NumProgressWidget(&Bar, &d);
    layout->addWidget(w_->bar);
    auto* infoLabel = new QLabel("Information:", &d);
    infoLabel->setObjectName("1173");
    layout->addWidget(infoLabel);
    w_->info = new QLabel(&d);
    w_->info->setObjectName("1172");
    layout->addWidget(w_->info);
    auto* pageLabel = new QLabel("Page:", &d);
    pageLabel->hide();
    w_->page = new QLabel(&d);
    w_->page->setObjectName("1171");
    w_->page->hide();
    auto* cancel = new QPushButton("Cancel", &d);
    cancel->setObjectName("2");
    layout->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, [this] { OnCancel(); });
    QObject::connect(&d, &QDialog::rejected, [this] { OnCancel(); });  // Escape
    d.resize(width_, height_);
    Refresh();
}

// Defined here because destroying w_ needs the complete Widgets type, which the header does not
// have.
CScanDialog::~CScanDialog() = default;

bool CScanDialog::HasWidget() const { return w_ != nullptr; }

// Copies the stored texts to the labels. Methods that change a text call this afterwards, with or
// without a window.
void CScanDialog::Refresh() {
    if (!w_) return;
    w_->info->setText(QString::fromStdString(InfoText));
    w_->page->setText(QString::fromStdString(PageText));
    w_->mode->setText(QString::fromStdString(ModeText));
    w_->bar->update();
}

void CScanDialog::SetTexts(DWORD current, DWORD total) {
    CurrentPage = current;
    UpdateProgressPercent(current, total, Bar);
    Refresh();
}

void CScanDialog::SetSkewInfo(const double* angle) {
    SkewAngle = *angle;
    // Exactly 360.0 marks a page without a skew angle; other values are shown with one decimal.
    if (SkewAngle == 360.0) {
        InfoText = "N/A";
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "Detect Skew %.1f degree.", SkewAngle);
        InfoText = std::string(text) + "\r\n";
    }
    Refresh();
}

// Prepares the window for a new transfer: clears the cancel marks, page and bar left from the last
// one, then shows it.
void CScanDialog::SetStateText(WORD kind) {
    ModeText = TransferKindText(kind);
    InfoText = "N/A";
    Cancelled = 0;
    g_cancelPressed = 0;
    Bar.Percent = 0;
    ++Bar.Redraws;
    Refresh();
    CurrentPage = 0;
    // Owned message boxes close before the window comes to the front.
    while (ModalCount > 0) {
        // Pumping lets a box on this same thread be answered while we wait. EndModalUiDisable
        // lowers the count, so each BeginModalUiDisable needs its counterpart for this loop to
        // end.
        plat::PumpWaitingMessages();
        plat::Sleep(1);
    }
    // Recorded even when no window can be shown, so the state is the same with and without a
    // screen.
    enabled_ = true;
    shown_ = true;
    if (w_ && ScanWindowsVisible()) {
        w_->dialog.setEnabled(true);
        w_->dialog.show();
        w_->dialog.raise();
    }
}

void CScanDialog::SetPageCount(DWORD total) {
    TotalPages = total;
    // UpdateProgressPercent drops a page above the total, so the page is lowered first: page 5
    // with a new total of 3 becomes 3 of 3 and shows 100 percent.
    if (total < CurrentPage) CurrentPage = total;
    SetTexts(CurrentPage, TotalPages);
}

void CScanDialog::OnCancel() {
    // Does nothing when cancelling is not allowed or the indicators are off.
    if (!CancelAllowed || !CapabilityValues().Indicators) return;
    // The cache mode decides which signal stops the scan: mode 2 sets the read request, the others
    // the plain cancel flag.
    if (GetCacheMode() == 2) {
        ScanState().ReadCancelRequest = 1;  // wakes the waiting reader
    } else {
        ScanState().CancelFlag = 1;
    }
    Cancelled = 1;
    g_cancelPressed = 1;
    shown_ = false;
    if (w_) w_->dialog.hide();
}

// Hides the window but keeps it for the next SetStateText. It also clears the cancel mark, so
// ScanDialogCancelPressed must be asked before this.
void CScanDialog::Close() {
    enabled_ = false;
    shown_ = false;
    InfoText = "N/A";
    PageText.clear();
    Cancelled = 0;
    g_cancelPressed = 0;
    Refresh();
    if (w_) {
        w_->dialog.setEnabled(false);
        w_->dialog.hide();
    }
}

void CScanDialog::GetRect(int* x, int* y, int* w, int* h) const {
    *x = x_;
    *y = y_;
    *w = width_;
    *h = height_;
}

void CScanDialog::Move(int x, int y) {
    x_ = x;
    y_ = y;
    if (w_) w_->dialog.move(x, y);
}

CScanDialog* CreateScanDialog(void* parent) {
    // A second call returns the existing window; DestroyScanDialog must run before a new one can
    // be made.
    if (!g_ScanDialog) g_ScanDialog = new CScanDialog(parent);
    return g_ScanDialog;
}

void CloseScanDialog() {
    if (g_ScanDialog) g_ScanDialog->Close();
}

void DestroyScanDialog() {
    g_cancelPressed = 0;
    CScanDialog* const dialog = g_ScanDialog;
    // Cleared before the delete, so code that runs during the destruction finds no window instead
    // of a half-destroyed one. With no window the delete does nothing.
    g_ScanDialog = nullptr;
    delete dialog;
}

bool ScanDialogCancelPressed() { return g_cancelPressed != 0; }

void SetPlacementScreenSize(int width, int height) {
    g_screenWidth = width;
    g_screenHeight = height;
}

// Positions 1 to 4 are the corners clockwise from the top left, 5 is the stored point; other
// values leave the window where it is. With offset 10, screen 1024 by 768 and a window of 300 by
// 100, position 3 gives x 714 and y 658.
void PositionScanDialog() {
    SourceOptionsBlock& o = SourceOptions();
    if (!g_ScanDialog || o.EnableIndicatorPos < 1 || o.EnableIndicatorPos > 5) return;
    const int sw = g_screenWidth > 0 ? g_screenWidth : 1024;
    const int sh = g_screenHeight > 0 ? g_screenHeight : 768;
    int x0, y0, w, h;
    g_ScanDialog->GetRect(&x0, &y0, &w, &h);
    const int off = static_cast<int>(o.IndicatorOffset);
    int x = 0, y = 0;
    switch (o.EnableIndicatorPos) {
    case 1: x = off; y = off; break;
    case 2: x = sw - off - w; y = off; break;
    case 3: x = sw - off - w; y = sh - off - h; break;
    case 4: x = off; y = sh - off - h; break;
    default:
        x = static_cast<int>(o.IndicatorXPos);
        y = static_cast<int>(o.IndicatorYPos);
        break;
    }
    // The corner's coordinates go back into the options even when the window does not fit below
    // and is not moved.
    if (o.EnableIndicatorPos != 5) {
        o.IndicatorXPos = static_cast<DWORD>(x);
        o.IndicatorYPos = static_cast<DWORD>(y);
    }
    if (x + w <= sw && y + h <= sh) g_ScanDialog->Move(x, y);
}

// ---- message-box owner ----

void BeginModalUiDisable(ModalUiRecord& record, int useMainDialog) {
    record = {};
    if (CapabilityValues().Indicators && g_ScanDialog && g_ScanDialog->IsEnabled()) {
        // The record remembers which window was counted, so EndModalUiDisable lowers that one's
        // count without looking at g_ScanDialog or the indicators again.
        record.owner = g_ScanDialog;
        record.scanDialog = g_ScanDialog;
        g_ScanDialog->ModalCount = g_ScanDialog->ModalCount + 1;
        return;
    }
    // The platform's boxes take no owner window; the candidate is kept for
    // the record only.
    record.owner = useMainDialog ? g_MainDialogWindow : g_ParentWindow;
}

void EndModalUiDisable(ModalUiRecord& record) {
    // Only the thread that counted a box takes it back.
    if (record.scanDialog && record.scanDialog->ModalCount > 0) --record.scanDialog->ModalCount;
    // Emptying the record makes a second call with it harmless to the count.
    record = {};
}

// ---- modal waits ----

namespace {

// Runs one modal wait: a tick every periodMs until the tick gives a result,
// with a window showing the text while someone can see it.
template <typename Tick>
int RunModalTicks(DWORD periodMs, bool showWindow, const std::string& text, bool* cancelled, Tick tick) {
    // Stays null when nobody can see a window; the ticks below run the same way, and only the
    // Cancel button is missing.
    std::unique_ptr<QDialog> window;
    if (showWindow && ScanWindowsVisible() && plat::PrepareWidgetThread()) {
        window = std::make_unique<QDialog>();
        window->setWindowTitle("Drevin IP");
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLabel(QString::fromStdString(text), window.get()));
        auto* cancel = new QPushButton("Cancel", window.get());
        layout->addWidget(cancel);
        // Writes through the caller's pointer, so the flag must live until this function returns,
        // when the window is destroyed.
        QObject::connect(cancel, &QPushButton::clicked, [cancelled] { *cancelled = true; });
        window->show();
    }
    for (;;) {
        // The first tick comes after a full period, not at once.
        const ULONGLONG due = plat::GetTickCount64() + periodMs;
        do {
            plat::PumpWaitingMessages();
            // Cuts the period short; the tick then runs at once and turns the flag into its own
            // cancel result.
            if (*cancelled) break;
            // Sleeps at most 5 ms at a time, so a click is handled promptly even when the period
            // is long.
            plat::Sleep(periodMs < 5 ? periodMs : 5);
        } while (plat::GetTickCount64() < due);
        const int r = tick();
        // Results from 0 up end the wait and go to the caller; a negative one means another round.
        if (r >= 0) return r;
    }
}

}  // namespace

void CprogressDlg::Init() {
    if (g_NetworkConnection) {
        Text = "Please perform user authentication by Fenlo before scanning.";
        Authenticated = 0;
    } else {
        // Without a network connection there is nobody to authenticate, so the wait starts in the
        // lamp stage.
        Authenticated = 1;
    }
    Steps = 0;
}

// Gives -1 to go on, 1 for Cancel, 0 when the wait is over and 2 when the steps ran out before
// authentication. With StepLimit 3 the fourth tick ends the wait.
int CprogressDlg::OnTick() {
    if (cancelled_) return 1;
    ++Steps;
    if (Steps > StepLimit) return Authenticated ? 0 : 2;
    if (g_NetworkConnection) {
        // While the device answers 309 the tick ends here, so readiness is not asked before
        // authentication.
        if (supportlib::SC_CertifyControlF2(DeviceHandle, 1, 0) == kNotReady) return -1;
        Text = "Please wait for the scanner lamp to warm up.";
        Authenticated = 1;
    }
    plat::Sleep(10);
    WORD answer;
    // Models with this capability report readiness in one byte, where 1 means ready; it is mapped
    // to 0 or 309 so both ways share the test below. An error code from the escape call is kept.
    if (IsModelCapabilityBit(kCapOwnReadiness)) {
        BYTE ready = 0;
        const WORD e = supportlib::SC_Escape(kEscapeReadyByte, &ready, DeviceHandle);
        answer = e != 0 ? e : (ready == 1 ? 0 : kNotReady);
    } else {
        answer = supportlib::SC_ScannerControl2(DeviceHandle, 1, 5, 0);
    }
    return answer == kNotReady ? -1 : 0;
}

int CprogressDlg::DoModal() {
    // Must come before RunModalTicks, which takes Text as it stands at the call.
    Init();
    cancelled_ = false;
    return RunModalTicks(ScanBounds().readyTickMs, !Hidden, Text, &cancelled_, [this] { return OnTick(); });
}

int CPauseScanning::OnTick() {
    if (cancelled_) return 9;
    // Without a device there is nothing to ask; only Cancel or the time limit in DoModal ends the
    // wait.
    if (!DeviceHandle) return -1;
    BYTE status[10] = {};
    const WORD r = supportlib::SC_GetHardwareStatus(DeviceHandle, 10, status);
    if (r != 0) return r;
    // Bit 0x08 of byte 6 keeps the pause going; once it is clear the result is 0 and scanning
    // resumes. A failed status call has already ended the wait with its code.
    return (status[6] & 0x08) ? -1 : 0;
}

int CPauseScanning::DoModal() {
    cancelled_ = false;
    // Nobody resumes a pause that is never polled and cannot be cancelled.
    if (PollMs == 0) return ScanWindowsVisible() ? RunModalTicks(10, true, "", &cancelled_, [this] {
        // This tick asks the device nothing and waits for Cancel alone; when no window can be
        // shown the result is 9 at once.
        return cancelled_ ? 9 : -1;
    }) : 9;
    // Fixed once before the first tick, so the limit covers the whole pause and not each poll.
    const ULONGLONG end = plat::GetTickCount64() + ScanBounds().paperWaitMs;
    return RunModalTicks(PollMs, true,
                         "The scanner is temporarily suspended. \nTo resume the scanner, press the [Scan] button on "
                         "the scanner.",
                         &cancelled_, [this, end] {
                             const int r = OnTick();
                             // Tested only while OnTick still wants to wait, so an answer arriving
                             // on the last poll wins over the time limit.
                             if (r < 0 && plat::GetTickCount64() >= end) return 9;  // bounded: taken as Cancel
                             return r;
                         });
}
