#include "tools/fwlogtool/ProgressWindow.h"

#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>

namespace fwlogtool {

namespace {

unsigned g_timerPeriod = 500;

QString Text(int id) {
    LoadMessageText2(id);
    return QString::fromStdString(MessageBuffer2());
}

// The progress window.
class CfwlogtoolDlg : public QDialog {
public:
    CfwlogtoolDlg() {
        setObjectName("102");
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        auto* layout = new QVBoxLayout(this);
        for (int id : {1000, 1001, 1002}) {
            lines_[id - 1000] = new QLabel(this);
            lines_[id - 1000]->setObjectName(QString::number(id));
            lines_[id - 1000]->setAlignment(Qt::AlignCenter);
            layout->addWidget(lines_[id - 1000]);
        }
        bar_ = new QProgressBar(this);
        bar_->setObjectName("1067");
        bar_->setTextVisible(false);
        layout->addWidget(bar_);
        lines_[3] = new QLabel(this);
        lines_[3]->setObjectName("1003");
        lines_[3]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lines_[3]->setMinimumHeight(4 * fontMetrics().height());
        layout->addWidget(lines_[3]);
        OnInitDialog();
    }

    // The fourth line as the worker last wrote it.
    void SetFourthLine(const std::string& text) {
        std::lock_guard<std::mutex> lock(textMutex_);
        fourth_ = text;
    }
    QProgressBar* Bar() { return bar_; }
    int Ticks() const { return ticks_; }

protected:
    // Enter and Esc do not close the window while the worker runs.
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
    void reject() override {
        if (Settings().workerFinished) QDialog::reject();
    }

private:
    void OnInitDialog() {
        setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
        LoadMessageText(kCaptionMessage);
        setWindowTitle(QString::fromStdString(MessageBuffer1()));
        lines_[0]->setText(Text(5051));
        lines_[1]->setText(Text(5052));
        lines_[2]->setText(Text(5053));
        lines_[3]->clear();
        ticks_ = 0;
        Settings().progressWindowShown = true;
        bar_->setRange(0, 10000);
        bar_->setValue(0);
        bar_->setStyleSheet("QProgressBar { background-color: rgb(0, 255, 0); }");
        Colour();
        timer_ = new QTimer(this);
        QObject::connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
        timer_->start(static_cast<int>(g_timerPeriod));
    }
    void OnTimer() {
        ++ticks_;
        Colour();
        {
            std::lock_guard<std::mutex> lock(textMutex_);
            lines_[3]->setText(QString::fromStdString(fourth_));
        }
        if (Settings().workerFinished) {
            timer_->stop();
            bar_->setValue(10000);
            Settings().progressWindowShown = false;
            done(QDialog::Rejected);
        }
    }
    // Lines 1001 and 1002 change between blue and red every second.
    void Colour() {
        const char* colour = ticks_ % 4 < 2 ? "color: rgb(0, 0, 255);" : "color: rgb(255, 0, 0);";
        lines_[0]->setStyleSheet("color: black;");
        lines_[1]->setStyleSheet(colour);
        lines_[2]->setStyleSheet(colour);
        lines_[3]->setStyleSheet("color: black;");
    }

    QLabel* lines_[4] = {};
    QProgressBar* bar_ = nullptr;
    QTimer* timer_ = nullptr;
    int ticks_ = 0;
    std::mutex textMutex_;
    std::string fourth_;
};

// What ReportProgress on the worker thread reaches of the window: the bar is
// moved by messages posted to the window's thread, the fourth line is
// written for the next timer tick. The window is let go under the lock, so
// a late report never reaches a closed window.
class WindowBridge : public ProgressTarget {
public:
    void Attach(CfwlogtoolDlg* dialog) {
        std::lock_guard<std::mutex> lock(mutex_);
        dialog_ = dialog;
    }
    void Range(int& lower, int& upper) override {
        lower = 0;
        upper = 10000;
    }
    void Advance(int delta) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!dialog_) return;
        QProgressBar* bar = dialog_->Bar();
        QMetaObject::invokeMethod(bar, [bar, delta] { bar->setValue(std::min(bar->maximum(), bar->value() + delta)); },
                                  Qt::QueuedConnection);
    }
    void SetStatusText(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (dialog_) dialog_->SetFourthLine(text);
    }

private:
    std::mutex mutex_;
    CfwlogtoolDlg* dialog_ = nullptr;
};

WindowBridge g_progressWindow_bridge;

}  // namespace

void SetProgressTimerPeriod(unsigned milliseconds) { g_timerPeriod = milliseconds; }

bool RunProgressWindow(const std::function<void()>& onShown) {
    if (!plat::PrepareWidgetThread()) return false;
    CfwlogtoolDlg dialog;
    g_progressWindow_bridge.Attach(&dialog);
    SetWindowProgress(&g_progressWindow_bridge);
    if (onShown) QTimer::singleShot(0, &dialog, onShown);
    dialog.exec();
    g_progressWindow_bridge.Attach(nullptr);
    SetWindowProgress(nullptr);
    Settings().progressWindowShown = false;
    return true;
}

}  // namespace fwlogtool
