/*
 * Drives the assisted-scan window: it shows the original picture, the current one and three or
 * nine alternatives, and turns clicks, slider moves and tab changes into jobs for one worker
 * thread. StartJob locks the control frames, hands the job its numbers and counts it; the worker's
 * signals then deliver pictures, history steps and the colour mode, and AssistThreadFinished
 * unlocks the window or closes it. The counters startedJobs and finishedJobs tell a finish that
 * settles the window from one followed by a replayed history entry. The thread must be at rest
 * before a new job is set, so slots that react to its signals wait for it first. A failed start-up
 * or picture load runs an end job with a failure status before the program is done.
 */
#include "companions/scanassist/AssistedScanMode.h"

#include "companions/scanassist/AssistScanThread.h"
#include "companions/scanassist/AssistedScanForm.h"
#include "companions/scanassist/AssistedScanLook.h"
#include "companions/scanassist/CancelDialog.h"
#include "companions/scanassist/CustomGraphicsViewAssist.h"
#include "companions/scanassist/MagnificationComboBox.h"
#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/helpers/QIntSlider.h"

#include "platform/window/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

namespace {

// The mode that shows three alternatives in a row, with the current picture at position 1. Other
// modes use nine, with the current picture at position 4.
constexpr int kAssistedScanModeThreeImageMode = 4;
// The mode that shows the tab bar. Here the foreground or background tab decides which set of tips
// applies.
constexpr int kTabMode = 2;
// Handed to the end job when start-up values are bad or a picture cannot be loaded.
constexpr uint32_t kEndStatusFailed = 8;

// A decimal environment entry (at most 1023 characters); text that is no
// number reads as 0. False when the entry is missing.
bool ReadNumber(const char* name, int* value) {
    const char* text = std::getenv(name);
    if (!text) return false;
    char buffer[1024] = {};
    // One byte is held back from the zeroed buffer, so even a cut-off text ends with a zero before
    // strtol reads it.
    std::strncpy(buffer, text, sizeof buffer - 1);
    *value = static_cast<int>(std::strtol(buffer, nullptr, 10));
    return true;
}

// Looks texts up in the "AssistedScanMode" context. The tips below use the QObject context
// instead, so a text moved between the two needs its translation entry moved as well.
QString AssistedScanModeTr(const char* text) { return QCoreApplication::translate("AssistedScanMode", text); }

// The per-user file of this program (the layout orientation).
class GuiUserAssistSettings : public CustomSettings {
public:
    // The path is read when the object is made, so InitGuiSettingsPaths must have run before.
    GuiUserAssistSettings() : CustomSettings(CurrentGuiSettingsPaths().assist) {}
};

// Indexed by the direction from EffectiveDirection, laid out as a 3 by 3 grid: the column (d % 3)
// lowers or raises brightness, the row (d / 3) contrast. Direction 5 is column 2, row 1, so
// brighter with contrast unchanged. Entry 4 is the current picture and stays empty. The literals
// are also the translation keys, so editing one loses its translation.
const char* const kBrightnessTips[9] = {
    "Clicking on this thumbnail makes current image darker and lower in contrast.",
    "Clicking on this thumbnail makes current image lower in contrast.",
    "Clicking on this thumbnail makes current image brighter and lower in contrast.",
    "Clicking on this thumbnail makes current image darker.",
    "",
    "Clicking on this thumbnail makes current image brighter.",
    "Clicking on this thumbnail makes current image darker and higher in contrast.",
    "Clicking on this thumbnail makes current image higher in contrast.",
    "Clicking on this thumbnail makes current image brighter and higher in contrast.",
};
// The same grid for the foreground tab: columns change the thickness of the characters, rows the
// augmentation.
const char* const kForegroundTips[9] = {
    "Clicking on this thumbnail makes current image's character thiner and lower in augmentation.",
    "Clicking on this thumbnail makes current image's character lower in augmentation.",
    "Clicking on this thumbnail makes current image's character thicker and lower in augmentation.",
    "Clicking on this thumbnail makes current image's character thiner.",
    "",
    "Clicking on this thumbnail makes current image's character thicker.",
    "Clicking on this thumbnail makes current image's character thiner and higher in augmentation.",
    "Clicking on this thumbnail makes current image's character higher in augmentation.",
    "Clicking on this thumbnail makes current image's character thicker and higher in augmentation.",
};
// The same grid for the background tab: columns change the binarization sensitivity, rows the
// brightness.
const char* const kBackgroundTips[9] = {
    "Clicking on this thumbnail makes current image's background lower in binarization sensitivity and darker.",
    "Clicking on this thumbnail makes current image's background darker.",
    "Clicking on this thumbnail makes current image's background higher in binarization sensitivity and darker.",
    "Clicking on this thumbnail makes current image's background lower in binarization sensitivity.",
    "",
    "Clicking on this thumbnail makes current image's background higher in binarization sensitivity.",
    "Clicking on this thumbnail makes current image's background lower in binarization sensitivity and brighter.",
    "Clicking on this thumbnail makes current image's background brighter.",
    "Clicking on this thumbnail makes current image's background higher in binarization sensitivity and brighter.",
};
// Three-image mode has one axis: 0 lowers the threshold, 2 raises it, and 1 is the current
// picture.
const char* const kThresholdTips[3] = {
    "Clicking on this thumbnail makes current image lower in threshold.",
    "",
    "Clicking on this thumbnail makes current image higher in threshold.",
};

// The translated texts, made once on first use and kept for the program's life.
struct CandidateTips {
    QString brightness[9], foreground[9], background[9], threshold[3], noChange;
    CandidateTips() {
        // Empty entries skip the translator and become empty strings, which RefreshToolTips turns
        // into no tip at all.
        auto tr = [](const char* t) { return *t ? QObject::tr(t) : QString(); };
        for (int i = 0; i < 9; ++i) {
            brightness[i] = tr(kBrightnessTips[i]);
            foreground[i] = tr(kForegroundTips[i]);
            background[i] = tr(kBackgroundTips[i]);
        }
        for (int i = 0; i < 3; ++i) threshold[i] = tr(kThresholdTips[i]);
        noChange = QObject::tr("No futher changes.");
    }
};
// The texts are fixed at the first call, so a translator installed later has no effect on them.
// The object is deliberately left allocated, which keeps its strings out of the destruction of
// statics at exit.
const CandidateTips& Tips() {
    static const CandidateTips* tips = new CandidateTips;
    return *tips;
}

// Window handles travel to the worker as plain 64-bit numbers; a null handle becomes 0.
uint64_t HandleValue(void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

}  // namespace

// ---------------------------------------------------------------- construction

AssistedScanMode::AssistedScanMode(const QString& pipeName, bool englishUi)
    : QMainWindow(nullptr), ui(new Ui_AssistedScanMode{}) {
    ui->setupUi(this, englishUi);
    hide();
    // Made early because placing the group box and sizing the layout ask the thread for its mode
    // long before the first job starts.
    thread = new AssistScanThread(this, pipeName);
    for (int i = 0; i < 9; ++i) thumbnails[i] = ui->GraphicsView[i];
    progressDialog = new CancelDialog(this);
    historyNavigation = startupError = imageLoadFailed = false;
    suppressTabSignal = false;
    profileRight = true;

    // The order matters: the environment gives the values that choose the settings paths, the
    // settings objects take those paths when made, and the orientation and the profile right are
    // read from the objects. With no LanguageID the value is -1, which the cast passes on as
    // 65535.
    ReadEnvironment();
    InitGuiSettingsPaths(dsType, static_cast<uint16_t>(languageId));
    CreateSettings();
    LoadOrientation();
    ApplyProfileSaveRight();

    tabBar = new QTabBar;
    tabBar->addTab(AssistedScanModeTr("Foreground"));
    // The tab data, not the index, says which tab is which: Foreground is index 0 with data 1,
    // Background is index 1 with data 0. IsForegroundTab reads the data, while SetAssistModeTab
    // maps back to the index.
    tabBar->setTabData(0, 1);
    tabBar->addTab(AssistedScanModeTr("Background"));
    tabBar->setTabData(1, 0);
    ui->RightLayout->insertWidget(0, tabBar);
    QFont tabFont;
    tabFont.setFamilies({QStringLiteral("Meiryo")});
    tabBar->setFont(tabFont);
    tabBar->setFocusPolicy(Qt::StrongFocus);
    tabBar->setDrawBase(false);
    tabBar->hide();
    suppressTabSignal = true;
    tabBar->setCurrentIndex(1);
    suppressTabSignal = false;
    // Connected after Background has been selected, so choosing the first tab cannot start a tab
    // job before the start-up job.
    connect(tabBar, &QTabBar::currentChanged, this, &AssistedScanMode::AssistModeTabCurrentChanged);

    // The filter swallows input to the slider and the tab bar while the worker runs; a change
    // there would otherwise call StartJob on a busy thread.
    ui->StepSlider->installEventFilter(this);
    tabBar->installEventFilter(this);
    ApplyAssistedScanLook(*ui, this, tabBar);
    SetAssistedScanToolTips(*ui, tabBar);
    SetAssistedScanTabOrder(*ui, this, tabBar);

    // Set before show(), because changing the flags of a visible window hides it.
    // CustomizeWindowHint drops the default decorations, which leaves the title and the close
    // button named here.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);

    const AssistedScanExtras extras = BuildAssistedScanExtras(*ui);
    currentGroupBox = extras.currentGroupBox;
    selectionFrame = extras.selectionFrame;
    selectionFrame->hide();
    selectionAnimation = new QPropertyAnimation(selectionFrame, "pos");
    // A finished animation hides the frame. An animation cut short by stop() does not report
    // finished, so AnimateSelection can restart it without the frame vanishing.
    connect(selectionAnimation, &QPropertyAnimation::finished, selectionFrame, &QWidget::hide);

    connect(ui->MagnificationCombo, &MagnificationComboBox::setValue, this,
            &AssistedScanMode::MagnificationCombo_valueChanged);
    // Linked in both directions, so that the original and the current picture are scrolled
    // together whichever one the user moves.
    connect(ui->OriginalGraphicsView, &CustomGraphicsViewAssist::scrollContentsBy_Signal, ui->CurrentGraphicsView,
            &CustomGraphicsViewAssist::scrollContentsBy_Slot);
    connect(ui->CurrentGraphicsView, &CustomGraphicsViewAssist::scrollContentsBy_Signal, ui->OriginalGraphicsView,
            &CustomGraphicsViewAssist::scrollContentsBy_Slot);
    for (CustomGraphicsViewSumbnail* t : thumbnails)
        connect(t, &CustomGraphicsViewAssist::Clicked, this, &AssistedScanMode::AssistIndexChanged);
    // Signals raised in the worker's own thread are queued to the window's thread and arrive in
    // the order they were sent. Pictures a job sends are therefore handled before its finish, and
    // the slots may touch widgets freely.
    connect(thread, &QThread::finished, this, &AssistedScanMode::AssistThreadFinished);
    connect(thread, &AssistScanThread::GetSingleImage_Signal, this, &AssistedScanMode::GetSingleImage_Slot);
    connect(thread, &AssistScanThread::TabChanged_Signal, this, &AssistedScanMode::SetAssistModeTab);
    connect(thread, &AssistScanThread::StepChanged_Signal, this, &AssistedScanMode::SetStepSlider);
    connect(thread, &AssistScanThread::IndexChangedHistory_Signal, this,
            &AssistedScanMode::AssistIndexChangedForHistory);
    connect(thread, &AssistScanThread::SetHistoryButtonVisibility_Signal, this,
            &AssistedScanMode::SetHistoryButtonVisibility);
    connect(thread, &AssistScanThread::EndHistoryMode_Signal, this, &AssistedScanMode::EndHistoryMode);
    connect(thread, &AssistScanThread::DisplayUI_Signal, this, &AssistedScanMode::SetUIForColorMode);
    connect(thread, &AssistScanThread::DisplayUI_Signal, this, &AssistedScanMode::SetButtons);

    // Must come before the next line, which hands the progress window's handle to the thread.
    CreatePlatformHandles();
    thread->SetProgressWindow(HandleValue(progressHandle));

    // The desktop's work area, less the frame and the caption.
    QRect area(0, 0, 1024, 768);
    if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // With a work area of 1920 by 1040 and a caption of 30 the window becomes 1904 by 994. The
    // same size is set as minimum and maximum, so the layout code can count on a width that does
    // not change.
    const QSize size(area.width() - 16, area.height() - caption - 16);
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
    move(area.topLeft());

    // Shown before the steps below, since they measure real widget sizes.
    show();
    ui->OriginalGraphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->OriginalGraphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->CurrentGraphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->CurrentGraphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->StepSizeFrame->setMaximumWidth(width() / 6);
    tabBar->setFixedWidth(width() / 3);
    ui->VerticalLayoutButton->setChecked(orientation == 1);
    ui->HorizontalLayoutButton->setChecked(orientation != 1);
    // ApplyLayout settles the thumbnail sizes first; the group box is placed around one of them
    // afterwards.
    ApplyLayout();
    PlaceCurrentGroupBox();
    FitBottomButtons();
    FitTopBar();

    // Comes last: the job's signals lead to slots that use the tab bar, the group box and the
    // sizes set up above.
    StartUp();
    ui->SaveButton->setFocus();
}

AssistedScanMode::~AssistedScanMode() {
    // The filters go first because eventFilter reads the thread and the tab bar, both deleted
    // below.
    ui->StepSlider->removeEventFilter(this);
    tabBar->removeEventFilter(this);
    delete progressDialog;
    progressDialog = nullptr;
    // The animation goes before the frame whose position it drives. Deleting a child widget by
    // hand also takes it off its parent's list, so Qt does not delete it a second time.
    delete selectionAnimation;
    delete selectionFrame;
    delete currentGroupBox;
    // A job still waiting for the source (a page, the profile dialog) gives
    // up at once: the window is gone, and the source sees the pipe close.
    thread->Abandon();
    // Destroying a QThread that is still running aborts the program, so the wait has to come
    // before the delete.
    thread->wait();
    delete thread;
    thread = nullptr;
    delete tabBar;
    tabBar = nullptr;
    delete userAssistSettings;
    delete systemSettings;
    // The platform windows outlive the thread, because its jobs were given their handles.
    if (windowHandle) plat::DestroyWindow(static_cast<plat::HWND>(windowHandle));
    if (progressHandle) plat::DestroyWindow(static_cast<plat::HWND>(progressHandle));
    delete ui;
}

// Errors are only noted here. The start-up job still runs, and AssistThreadFinished then ends the
// scan with the failure status. A DsType of 2, for example, falls back to 0 and sets startupError.
void AssistedScanMode::ReadEnvironment() {
    int value = 0;
    if (!ReadNumber("DsType", &value)) {
        startupError = true;
    } else if (value == 0 || value == 1) {
        dsType = value;
    } else {
        dsType = 0;
        startupError = true;
    }
    if (!ReadNumber("LanguageID", &languageId)) {
        languageId = -1;
        startupError = true;
    }
}

// Either object may stay null when its path is empty. The constructor does not look at the result;
// instead the methods that use the settings test the pointer themselves.
bool AssistedScanMode::CreateSettings() {
    const GuiSettingsPaths& paths = CurrentGuiSettingsPaths();
    if (!paths.assist.isEmpty()) userAssistSettings = new GuiUserAssistSettings();
    if (!paths.common.isEmpty()) systemSettings = new GuiSystemSettings();
    return userAssistSettings && systemSettings;
}

void AssistedScanMode::LoadOrientation() {
    if (!userAssistSettings) return;
    // A stored value other than 1 counts as 0, the side-by-side layout.
    orientation = GuiSettingsKey::Value(*userAssistSettings, GuiSettingsKey::kAssistOrientation).toInt() == 1 ? 1 : 0;
}

// Administrators keep the right to save profiles. For others a setting that reads as 0 takes it
// away; without system settings it stays. The result is kept in profileRight because SetButtons
// works out the button's state again later.
void AssistedScanMode::ApplyProfileSaveRight() {
    if (twsourcegui::common::IsAdministrator()) return;
    if (systemSettings &&
        GuiSettingsKey::Value(*systemSettings, GuiSettingsKey::kSettingFileSetting).toInt() == 0) {
        profileRight = false;
        ui->SaveProfileButton->setEnabled(false);
    }
}

void AssistedScanMode::SaveOrientation() {
    if (!userAssistSettings) return;
    GuiSettingsKey::SetValue(*userAssistSettings, GuiSettingsKey::kAssistOrientation, orientation == 1 ? 1 : 0);
    userAssistSettings->sync();
}

void AssistedScanMode::CreatePlatformHandles() {
    // A queued call may run after the window is gone, so the closures hold a guarded pointer that
    // turns null with it.
    QPointer<AssistedScanMode> self(this);
    auto bringForward = [self](bool progress) {
        // Queued on the application object, so the raising happens in the GUI thread and outside
        // the platform window's own handler.
        QMetaObject::invokeMethod(
            qApp,
            [self, progress] {
                if (!self) return;
                QWidget* w = self.data();
                // While the progress dialog is up it covers the window, so it is the one brought
                // forward. It is looked up at call time, because ReplaceProgressDialog exchanges
                // the object.
                if (progress && self->progressDialog && self->progressDialog->isVisible()) w = self->progressDialog;
                w->raise();
                w->activateWindow();
            },
            Qt::QueuedConnection);
    };
    // The window's commands are ignored; it serves as a handle for the jobs and as a target for
    // activation. If it cannot be created the handle stays null and jobs are passed 0.
    if (plat::HWND w = plat::CreateCommandWindow("AssistedScanMode", "Assisted Scan", [](plat::WORD) {})) {
        plat::SetWindowActivateHandler(w, [bringForward] { bringForward(false); });
        windowHandle = w;
    }
    if (plat::HWND w = plat::CreateCommandWindow("CancelDialog", "Now Scanning", [](plat::WORD) {})) {
        plat::SetWindowActivateHandler(w, [bringForward] { bringForward(true); });
        progressHandle = w;
    }
}

// ---------------------------------------------------------------- jobs

bool AssistedScanMode::IsIdle() const { return !thread->isRunning() && startedJobs == finishedJobs; }

// Reports false when there is no tab bar.
bool AssistedScanMode::IsForegroundTab() const {
    return tabBar && tabBar->tabData(tabBar->currentIndex()).toInt() == 1;
}

// The position of the current picture among the alternatives: 1 of three or 4 of nine.
int AssistedScanMode::CentrePosition() const { return thread->Mode() == kAssistedScanModeThreeImageMode ? 1 : 4; }

// The thread must not be running here: QThread::start does nothing on a running thread, and SetJob
// would change values the worker is reading. The frames stay locked until AssistThreadFinished
// calls EnableControls.
void AssistedScanMode::StartJob(int job, int kind, int direction, int position) {
    ui->LeftFrame->setEnabled(false);
    ui->TabFrame->setEnabled(false);
    ui->BottomFrame->setEnabled(false);
    if (job != kJobStart && job != kJobSaveProfile) setCursor(Qt::WaitCursor);
    // The tab and the slider are read here, in the GUI thread, and passed as numbers, since
    // widgets must not be read from another thread.
    thread->SetJob(job, kind, direction, position, IsForegroundTab() ? 1 : 0, ui->StepSlider->value(),
                   HandleValue(windowHandle));
    lastStartedJob = job;
    // Counted before the thread starts, so that a finish is matched against a total that already
    // includes its own job.
    ++startedJobs;
    thread->start();
}

void AssistedScanMode::StartUp() {
    progressDialog->ShowProgress();
    // The size is frozen after showing, when the dialog has its real size.
    progressDialog->setFixedSize(progressDialog->size());
    ui->OriginalGraphicsView->ShowBusy();
    ui->CurrentGraphicsView->ShowBusy();
    for (CustomGraphicsViewSumbnail* t : thumbnails) t->ShowBusy();
    StartJob(kJobStart, 0, 0, 0);
}

// Waits for the job in hand, then runs the end job with the given status. It bypasses StartJob, so
// frames and cursor stay as they are. The end job's finish comes back to AssistThreadFinished,
// which closes the window.
void AssistedScanMode::EndAssistedScan(uint32_t status) {
    thread->wait();
    thread->SetJob(kJobEnd, 0, 0, 0, IsForegroundTab() ? 1 : 0, ui->StepSlider->value(), HandleValue(windowHandle));
    // Set before start(), so the worker finds the status when it runs.
    thread->SetExitStatus(status);
    lastStartedJob = kJobEnd;
    ++startedJobs;
    thread->start();
}

void AssistedScanMode::EnableControls() {
    ui->LeftFrame->setEnabled(true);
    ui->TabFrame->setEnabled(true);
    ui->BottomFrame->setEnabled(true);
}

// A fresh dialog replaces the used one, so the fixed size given to the old one is not carried over
// to the next page.
void AssistedScanMode::ReplaceProgressDialog() {
    progressDialog->HideProgress();
    delete progressDialog;
    progressDialog = new CancelDialog(this);
}

void AssistedScanMode::AssistModeTabCurrentChanged(int) {
    // Set while the code itself returns to the Background tab, which must not start a job.
    if (suppressTabSignal) return;
    StartJob(kJobTab, 1, 0, 0);
}

void AssistedScanMode::on_StepSlider_valueChanged(int) { StartJob(kJobStep, 1, 0, 0); }

void AssistedScanMode::on_DefaultButton_clicked() { StartJob(kJobReset, 0, 0, 0); }

void AssistedScanMode::on_BackButton_clicked() {
    // Raised before the job starts. While it is set, a finish does not give the controls back, so
    // the user cannot step in between the undo and the replay it triggers.
    historyNavigation = true;
    StartJob(kJobUndo, 0, 0, 0);
}

void AssistedScanMode::on_ForwardButton_clicked() {
    historyNavigation = true;
    StartJob(kJobRedo, 0, 0, 0);
}

void AssistedScanMode::on_SaveButton_clicked() {
    progressDialog->ShowProgress();
    progressDialog->setFixedSize(progressDialog->size());
    for (CustomGraphicsViewAssist* v : {static_cast<CustomGraphicsViewAssist*>(ui->OriginalGraphicsView),
                                        static_cast<CustomGraphicsViewAssist*>(ui->CurrentGraphicsView)}) {
        v->ClearImage();
        v->ShowBusy();
    }
    for (CustomGraphicsViewSumbnail* t : thumbnails) {
        t->ClearImage();
        t->ShowBusy();
    }
    setCursor(Qt::WaitCursor);
    // Back to the Background tab for the next page. Without the flag the change would start a tab
    // job right before the accept job; it must also precede StartJob, which passes the selected
    // tab on.
    suppressTabSignal = true;
    tabBar->setCurrentIndex(1);
    suppressTabSignal = false;
    // The progress dialog's handle goes with the job (set before the thread
    // runs, so that it is never written while the thread reads it).
    thread->SetProgressWindow(HandleValue(progressHandle));
    StartJob(kJobAccept, 0, 0, 0);
}

void AssistedScanMode::on_SaveProfileButton_clicked() {
    // The whole window is locked while the profile is being saved, and AssistThreadFinished
    // unlocks it again for this job.
    setEnabled(false);
    StartJob(kJobSaveProfile, 0, 0, 0);
}

void AssistedScanMode::on_CancelButton_clicked() { close(); }

void AssistedScanMode::SetStepSlider(int value) {
    // The worker may still be finishing the job that sent this signal. Setting the value can start
    // a step job at once through on_StepSlider_valueChanged, and that needs a thread at rest.
    thread->wait();
    ui->StepSlider->setValue(value);
}

void AssistedScanMode::SetAssistModeTab(int tab) {
    // Waits for the same reason as SetStepSlider: a changed tab starts a tab job. Here tab 1 is
    // the foreground, at index 0.
    thread->wait();
    tabBar->setCurrentIndex(tab == 1 ? 0 : 1);
}

// A new page or a reset empties both directions, and a fresh change can be undone but leaves
// nothing to redo. For undo and redo, available tells whether more steps remain the same way:
// after an undo with available false, Back is off and Forward on. Other jobs leave the buttons
// alone.
void AssistedScanMode::SetHistoryButtonVisibility(int job, bool available) {
    switch (job) {
    case kJobStart:
    case kJobReset:
    case kJobAccept:
        ui->BackButton->setEnabled(false);
        ui->ForwardButton->setEnabled(false);
        break;
    case kJobTab:
    case kJobStep:
    case kJobThumbnail:
        ui->BackButton->setEnabled(true);
        ui->ForwardButton->setEnabled(false);
        break;
    case kJobUndo:
        ui->BackButton->setEnabled(available);
        ui->ForwardButton->setEnabled(true);
        break;
    case kJobRedo:
        ui->BackButton->setEnabled(true);
        ui->ForwardButton->setEnabled(available);
        break;
    default: break;
    }
}

// With the flag down, the next finish that AssistThreadFinished handles gives the controls back.
void AssistedScanMode::EndHistoryMode() { historyNavigation = false; }

// Needs both the user's right from the settings and the worker's word that there is a profile to
// save.
void AssistedScanMode::SetButtons() { ui->SaveProfileButton->setEnabled(profileRight && thread->ProfileSavable()); }

void AssistedScanMode::AssistThreadFinished() {
    // A job started from one of this job's signals (a replayed history
    // entry) reports its own end; this one's is covered by it.
    ++finishedJobs;
    // Say an undo is job 5 and its signal starts a replay as job 6 before this slot runs. The
    // undo's finish makes finishedJobs 5 against 6 and returns; the replay's finish makes them
    // equal and is handled.
    if (finishedJobs != startedJobs) return;
    thread->wait();
    // Copied because EndAssistedScan sets lastStartedJob to the end job, while JobHandled has to
    // report the job that really finished.
    const int job = lastStartedJob;
    lastFinishedJob = job;
    // A bad start-up environment ends the scan with status 8 whether or not
    // the job itself failed; the end job's own finish only closes.
    if (startupError && job != kJobEnd) {
        EndAssistedScan(kEndStatusFailed);
        close();
        emit JobHandled(job);
        return;
    }
    // An error in the worker closes the window directly, without an end job.
    if (job == kJobEnd || thread->Error()) {
        close();
        emit JobHandled(job);
        return;
    }
    // A picture that failed to load starts the end job; the window closes when that job finishes.
    if (imageLoadFailed) {
        EndAssistedScan(kEndStatusFailed);
        emit JobHandled(job);
        return;
    }
    // The replayed history entry has run: the controls come back now.
    if ((job == kJobTab || job == kJobStep || job == kJobThumbnail) && historyNavigation) historyNavigation = false;
    // Still set when a history step is not settled, in which case cursor and frames stay locked.
    if (!historyNavigation) {
        setCursor(Qt::ArrowCursor);
        EnableControls();
    }
    switch (job) {
    case kJobStart:
        EnableControls();
        ReplaceProgressDialog();
        raise();
        activateWindow();
        // Matches GetSingleImage_Slot, which zooms a new page to fit the whole picture.
        ui->FitAreaButton->setChecked(true);
        ui->FitHeightButton->setChecked(false);
        ui->FitWidthButton->setChecked(false);
        break;
    case kJobAccept:
        ReplaceProgressDialog();
        activateWindow();
        // After the last page there is nothing left to adjust, so the window closes instead of
        // being unlocked.
        if (thread->IsLastPage()) {
            close();
            emit JobHandled(job);
            return;
        }
        EnableControls();
        ui->FitAreaButton->setChecked(true);
        ui->FitHeightButton->setChecked(false);
        ui->FitWidthButton->setChecked(false);
        ui->MagnificationCombo->ClearMenuCheck();
        break;
    case kJobSaveProfile:
        EnableControls();
        setEnabled(true);
        activateWindow();
        break;
    default: break;
    }
    // Done at the end, when the pictures and limits that the tips depend on are in place.
    RefreshToolTips();
    emit JobHandled(job);
}

// Index -1 is the original, 0 to 8 an alternative; the one at the centre is also loaded into the
// current view. The first failure sets imageLoadFailed, later pictures are then dropped, and
// AssistThreadFinished ends the scan.
void AssistedScanMode::GetSingleImage_Slot(int index, QString path, int horizontalLimit, int verticalLimit) {
    if (imageLoadFailed) return;
    const int job = thread->Job();
    if (index == -1) {
        if (!ui->OriginalGraphicsView->LoadImage(path)) {
            imageLoadFailed = true;
            return;
        }
        // The first picture of a page resets the zoom to fit it. Other jobs keep the zoom the user
        // has chosen.
        if (job == kJobStart || job == kJobAccept) {
            ui->MagnificationCombo->SetFactor(ui->OriginalGraphicsView->FitPageFactor());
            ApplyMagnification(ui->OriginalGraphicsView);
        } else {
            ApplyMagnification(ui->OriginalGraphicsView);
        }
        return;
    }
    if (index < 0 || index > 8) return;
    CustomGraphicsViewSumbnail* t = thumbnails[index];
    if (!t->LoadImage(path)) {
        imageLoadFailed = true;
        return;
    }
    // The limits say which ways the setting can still move; clicks and tips read them through
    // EffectiveDirection.
    t->SetLimits(horizontalLimit, verticalLimit);
    const bool centre = index == CentrePosition();
    if (centre && !ui->CurrentGraphicsView->LoadImage(path)) {
        imageLoadFailed = true;
        return;
    }
    ApplyMagnification(t);
    if (centre) ApplyMagnification(ui->CurrentGraphicsView);
}

// ---------------------------------------------------------------- view controls

void AssistedScanMode::ApplyMagnification(CustomGraphicsViewAssist* view) {
    // The combo box holds a percentage and the view wants a factor: 200 becomes 2.
    view->Zoom(ui->MagnificationCombo->Value() / 100);
}

void AssistedScanMode::CheckFitButton(QObject* pressed) {
    // Leaves exactly the pressed button checked, even when it was checked before and the click
    // toggled it off.
    for (QPushButton* b : {ui->FitAreaButton, ui->FitWidthButton, ui->FitHeightButton}) b->setChecked(b == pressed);
    ui->MagnificationCombo->ClearMenuCheck();
}

void AssistedScanMode::on_FitAreaButton_clicked(bool) {
    // The notification reaches MagnificationCombo_valueChanged, which unchecks the fit buttons.
    // CheckFitButton therefore has to come after it, or the pressed button would end up unchecked.
    ui->MagnificationCombo->SetFactorAndNotify(ui->OriginalGraphicsView->FitPageFactor());
    CheckFitButton(ui->FitAreaButton);
}

void AssistedScanMode::on_FitWidthButton_clicked(bool) {
    ui->MagnificationCombo->SetFactorAndNotify(ui->OriginalGraphicsView->FitWidthFactor());
    CheckFitButton(ui->FitWidthButton);
}

void AssistedScanMode::on_FitHeightButton_clicked(bool) {
    ui->MagnificationCombo->SetFactorAndNotify(ui->OriginalGraphicsView->FitHeightFactor());
    CheckFitButton(ui->FitHeightButton);
}

// The menu entry the step lands on stays checked.
void AssistedScanMode::on_AbridgeButton_clicked() {
    ui->MagnificationCombo->StepDown();
    UncheckFitButtons();
}

void AssistedScanMode::on_AmplifyButton_clicked() {
    ui->MagnificationCombo->StepUp();
    UncheckFitButtons();
}

void AssistedScanMode::UncheckFitButtons() {
    for (QPushButton* b : {ui->FitAreaButton, ui->FitWidthButton, ui->FitHeightButton}) b->setChecked(false);
}

void AssistedScanMode::MagnificationCombo_valueChanged(double factor) {
    ui->OriginalGraphicsView->Zoom(factor);
    ui->CurrentGraphicsView->Zoom(factor);
    // Zooms the alternatives in use; in three-image mode the six hidden ones are left out.
    for (int i = 0; i < thumbnailCount && i < 9; ++i) thumbnails[i]->Zoom(factor);
    UncheckFitButtons();
}

// After a size change a checked fit button is clicked again, so its handler works out the factor
// for the new view size. With no fit button checked, the present percentage is applied once more.
void AssistedScanMode::ReapplyZoomMode() {
    if (ui->FitAreaButton->isChecked()) {
        ui->FitAreaButton->click();
    } else if (ui->FitHeightButton->isChecked()) {
        ui->FitHeightButton->click();
    } else if (ui->FitWidthButton->isChecked()) {
        ui->FitWidthButton->click();
    } else {
        ui->MagnificationCombo->SetFactorAndNotify(ui->MagnificationCombo->Value() / 100);
    }
}

void AssistedScanMode::on_VerticalLayoutButton_clicked() {
    // Checked by hand, since a second click on a checked button would otherwise switch it off. The
    // choice is written to the settings when the window closes.
    ui->VerticalLayoutButton->setChecked(true);
    ui->HorizontalLayoutButton->setChecked(false);
    orientation = 1;
    ApplyLayout();
    PlaceCurrentGroupBox();
}

void AssistedScanMode::on_HorizontalLayoutButton_clicked() {
    ui->HorizontalLayoutButton->setChecked(true);
    ui->VerticalLayoutButton->setChecked(false);
    orientation = 0;
    ApplyLayout();
    PlaceCurrentGroupBox();
}

void AssistedScanMode::ApplyLayout() {
    const int v = orientation;
    for (CustomGraphicsViewAssist* view : {static_cast<CustomGraphicsViewAssist*>(ui->OriginalGraphicsView),
                                           static_cast<CustomGraphicsViewAssist*>(ui->CurrentGraphicsView)}) {
        // SizeAlternatives leaves fixed sizes behind. They are lifted first, or the layout could
        // not give the views their new space.
        view->setMinimumSize(0, 0);
        view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    for (CustomGraphicsViewSumbnail* t : thumbnails) {
        t->setMinimumSize(0, 0);
        t->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    QGridLayout* grid = ui->LeftFrameGridLayout;
    // Taken out of the grid before being added again, so that no widget keeps its old cell.
    for (QWidget* w : {static_cast<QWidget*>(ui->OriginalLabel), static_cast<QWidget*>(ui->OriginalGraphicsView),
                       static_cast<QWidget*>(ui->CurrentLabel), static_cast<QWidget*>(ui->CurrentGraphicsView)})
        grid->removeWidget(w);
    if (v == 1) {
        grid->addWidget(ui->OriginalLabel, 0, 0);
        grid->addWidget(ui->OriginalGraphicsView, 1, 0);
        grid->addWidget(ui->CurrentLabel, 2, 0);
        grid->addWidget(ui->CurrentGraphicsView, 3, 0);
    } else {
        grid->addWidget(ui->OriginalLabel, 0, 0);
        grid->addWidget(ui->OriginalGraphicsView, 1, 0);
        grid->addWidget(ui->CurrentLabel, 0, 1);
        grid->addWidget(ui->CurrentGraphicsView, 1, 1);
    }
    // Stacked previews need less width, so they get 40 percent of the window; side by side they
    // get two thirds. With a width of 1904, a line of 2 and a frame of 1, stacking gives 761 - 2 -
    // 2 = 757 on the left and 1904 - 757 - 2 - 2 = 1143 on the right.
    const double f = v == 1 ? 0.4 : 2.0 / 3.0;
    const int frame = ui->MainFrame->frameWidth();
    const int leftWidth = static_cast<int>(width() * f) - ui->line->width() - 2 * frame;
    ui->LeftFrame->setFixedWidth(leftWidth);
    ui->RightFrame->setFixedWidth(width() - leftWidth - ui->line->width() - 2 * frame);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(5, 5, 5, 5);
    // Let the new sizes take effect before they are measured.
    centralWidget()->layout()->activate();
    // Worked from the outside in, because an inner layout divides the space its outer one has
    // given it.
    ui->MainFrame->layout()->activate();
    ui->LeftFrame->layout()->activate();
    ui->RightFrame->layout()->activate();
    grid->activate();
    ui->TabFrame->layout()->activate();
    ui->gridLayout_5->activate();
    SizeAlternatives(v);
    // Comes after the sizes are final, since the fit factors depend on them.
    ReapplyZoomMode();
    // Puts the current view at its own scroll position again and then announces it, so that the
    // original view follows to the same place after the resize.
    ui->CurrentGraphicsView->scrollContentsBy_Slot(ui->CurrentGraphicsView->horizontalScrollBar()->value(),
                                                   ui->CurrentGraphicsView->verticalScrollBar()->value());
    emit ui->CurrentGraphicsView->scrollContentsBy_Signal(ui->CurrentGraphicsView->horizontalScrollBar()->value(),
                                                         ui->CurrentGraphicsView->verticalScrollBar()->value());
    FitTopBar();
}

// ---------------------------------------------------------------- geometry (window layout helpers)

void AssistedScanMode::SetUIForColorMode() {
    const int mode = thread->Mode();
    if (mode == kTabMode) {
        tabBar->show();
        ui->ThumbnailFrame->setContentsMargins(0, 0, 0, 0);
        thumbnailCount = 9;
        for (int i = 3; i < 9; ++i) thumbnails[i]->show();
        ui->SpacerFrame->hide();
    } else if (mode == kAssistedScanModeThreeImageMode) {
        tabBar->hide();
        ui->ThumbnailFrame->setContentsMargins(0, 20, 0, 0);
        // This count bounds clicks, tips and zooming, so the hidden thumbnails are left alone.
        thumbnailCount = 3;
        for (int i = 3; i < 9; ++i) thumbnails[i]->hide();
        ui->SpacerFrame->show();
    } else {
        // The remaining modes use nine alternatives without tabs.
        tabBar->hide();
        ui->ThumbnailFrame->setContentsMargins(0, 0, 0, 0);
        thumbnailCount = 9;
        for (int i = 3; i < 9; ++i) thumbnails[i]->show();
        ui->SpacerFrame->hide();
    }
    // The centre may have moved between positions 1 and 4, and the margins have changed.
    PlaceCurrentGroupBox();
}

void AssistedScanMode::PlaceCurrentGroupBox() {
    // Hiding and showing the frame makes its layout settle, so that the thumbnail's geometry read
    // below is up to date.
    ui->ThumbnailFrame->hide();
    ui->ThumbnailFrame->show();
    const CustomGraphicsViewSumbnail* anchor = thumbnails[thread->Mode() == kAssistedScanModeThreeImageMode ? 1 : 4];
    // The box leaves 4 pixels at the sides, 22 above for its title and 6 below. A thumbnail of 180
    // by 120 at (200, 30) gets a box of 188 by 148 at (196, 8).
    currentGroupBox->setFixedSize(anchor->width() + 8, anchor->height() + 28);
    currentGroupBox->move(anchor->x() - 4, anchor->y() - 22);
}

// Gives feedback for a click. With selectedOnly a yellow frame stays on the thumbnail for half a
// second, meaning nothing changes; otherwise a grey frame glides from the thumbnail to the centre.
void AssistedScanMode::AnimateSelection(int index, bool selectedOnly) {
    if (index < 0 || index > 8) return;
    const CustomGraphicsViewSumbnail* from = thumbnails[index];
    // Starting an animation that is already running has no effect, so a quick second click needs
    // the stop.
    selectionAnimation->stop();
    selectionFrame->setFixedSize(from->width() + 2, from->height() + 2);
    selectionAnimation->setStartValue(from->pos());
    if (selectedOnly) {
        selectionFrame->setStyleSheet(QStringLiteral(
            "QFrame {background-color:transparent;border-style:solid;border-width:2px;border-color:rgb(255,255,0);}"));
        // Start and end are the same, so the animation merely serves as a timer before the frame
        // is hidden.
        selectionAnimation->setEndValue(from->pos());
    } else {
        selectionFrame->setStyleSheet(QStringLiteral(
            "QFrame {background-color:transparent;border-style:solid;border-width:2px;border-color:rgb(60,60,60);}"));
        if (thumbnailCount == 3) selectionAnimation->setEndValue(thumbnails[1]->pos());
        else if (thumbnailCount == 9) selectionAnimation->setEndValue(thumbnails[4]->pos());
    }
    selectionAnimation->setDuration(500);
    selectionFrame->move(from->pos());
    selectionFrame->show();
    selectionFrame->raise();
    selectionAnimation->start();
}

// Gives thumbnails and main views the same proportions, so that they show matching parts of the
// page. v is the orientation: 0 works from the width of the original view, 1 from its height.
void AssistedScanMode::SizeAlternatives(int v) {
    CustomGraphicsViewAssist* original = ui->OriginalGraphicsView;
    CustomGraphicsViewAssist* current = ui->CurrentGraphicsView;
    if (v == 0 && original->width() > 0) {
        const int h = ui->PreviewFrame->height() - ui->CurrentLabel->height() - 50;
        // The product is formed before the division to keep precision. With h = 630, an original
        // 600 wide and a thumbnail 200 wide, the thumbnail becomes 210 high; the ratio 1.05 then
        // makes both main views 600 by 630.
        for (CustomGraphicsViewSumbnail* t : thumbnails) t->setFixedHeight(h * t->width() / original->width());
        const double r = thumbnails[0]->width() > 0 ? double(thumbnails[0]->height()) / thumbnails[0]->width() : 1.0;
        original->setFixedSize(original->width(), static_cast<int>(original->width() * r));
        current->setFixedSize(original->width(), static_cast<int>(original->width() * r));
    } else if (v == 1 && ui->PreviewFrame->width() > 50) {
        // Stacked, with a view height of 400, a preview frame 850 wide and a thumbnail width of
        // 200, the thumbnail becomes 400 * 200 / 800 = 100 high. The ratio 2 makes the main views
        // 800 by 400.
        const int h = original->height();
        for (CustomGraphicsViewSumbnail* t : thumbnails)
            t->setFixedHeight(h * t->width() / (ui->PreviewFrame->width() - 50));
        const double r = thumbnails[0]->height() > 0 ? double(thumbnails[0]->width()) / thumbnails[0]->height() : 1.0;
        original->setFixedSize(static_cast<int>(original->height() * r), original->height());
        current->setFixedSize(static_cast<int>(original->height() * r), original->height());
    }
    const int bar = original->verticalScrollBar()->width();
    const int innerHeight = original->height() - bar;
    const int innerWidth = original->width() - bar;
    // Avoids dividing by zero or a negative size; the thumbnails then keep their earlier factor.
    if (innerHeight <= 0 || innerWidth <= 0) return;
    // The mean of the height and width ratios, measured without the scroll bar. A thumbnail of 200
    // by 210 against 583 by 613 usable pixels gives about 0.343.
    const double s = (double(thumbnails[0]->height()) / innerHeight + double(thumbnails[0]->width()) / innerWidth) * 0.5;
    for (CustomGraphicsViewSumbnail* t : thumbnails) t->SetThumbnailFactor(s);
}

// Hides the two zoom step buttons when the row is too narrow. Their widths are counted even while
// hidden, so they come back once there is room.
void AssistedScanMode::FitTopBar() {
    int needed = 0;
    for (QWidget* w : {static_cast<QWidget*>(ui->AmplifyButton), static_cast<QWidget*>(ui->AbridgeButton),
                       static_cast<QWidget*>(ui->MagnificationCombo), static_cast<QWidget*>(ui->FitAreaButton),
                       static_cast<QWidget*>(ui->FitWidthButton), static_cast<QWidget*>(ui->FitHeightButton),
                       static_cast<QWidget*>(ui->HorizontalLayoutButton),
                       static_cast<QWidget*>(ui->VerticalLayoutButton), static_cast<QWidget*>(ui->TopFrameLine)})
        needed += w->width();
    const bool narrow = ui->AssistTopFrame->width() < needed;
    ui->AbridgeButton->setVisible(!narrow);
    ui->AmplifyButton->setVisible(!narrow);
}

void AssistedScanMode::FitBottomButtons() {
    QLayout* row = ui->BottomFrame->layout();
    int left = 0, top = 0, right = 0, bottom = 0;
    row->getContentsMargins(&left, &top, &right, &bottom);
    // Gaps lie between items, hence one fewer than the count: seven items with a spacing of 6 need
    // 36 pixels besides margins and buttons.
    int needed = row->spacing() * (row->count() - 1) + left + right;
    for (QPushButton* b : {ui->DefaultButton, ui->BackButton, ui->ForwardButton, ui->SaveButton, ui->CancelButton,
                           ui->SaveProfileButton})
        needed += b->width();
    if (needed <= ui->BottomFrame->width()) return;
    // The reduced widths add up to 680 pixels. They are fixed and this method does not widen them
    // again.
    ui->DefaultButton->setFixedWidth(150);
    ui->BackButton->setFixedWidth(100);
    ui->ForwardButton->setFixedWidth(100);
    ui->SaveButton->setFixedWidth(100);
    ui->CancelButton->setFixedWidth(100);
    ui->SaveProfileButton->setFixedWidth(130);
}

// Returning true drops the event. While the worker runs, this keeps mouse, wheel and keys from
// changing the slider or the tab and so starting a second job.
bool AssistedScanMode::eventFilter(QObject* watched, QEvent* event) {
    if (thread && tabBar && ui->StepSlider && thread->isRunning()) {
        const QEvent::Type type = event->type();
        if (watched->objectName() == ui->StepSlider->objectName() &&
            (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
             type == QEvent::Wheel))
            return true;
        if (watched == tabBar &&
            (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::Wheel))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- candidates

int AssistedScanMode::EffectiveDirection(int p, int mode, int h, int v) {
    // Turns a clicked position into the direction that can still be taken, or -1 for none. A
    // horizontal limit of 4 blocks the left side and 5 the right; a vertical limit of 4 blocks the
    // top row and 5 the bottom row.
    if (mode == kAssistedScanModeThreeImageMode) {
        switch (p) {
        case 0: return h == 4 ? -1 : 0;
        case 1: return 1;
        case 2: return h == 5 ? -1 : 2;
        default: return -1;
        }
    }
    // A corner moves on two axes, so with one blocked it slides along the other. Position 0 with h
    // = 4 and v free becomes 1, with only v = 4 it becomes 3, and with both it is -1. An edge
    // position has one axis and gives -1 when that is blocked.
    switch (p) {
    case 0: return h == 4 ? (v == 4 ? -1 : 1) : (v == 4 ? 3 : 0);
    case 1: return v == 4 ? -1 : 1;
    case 2: return h == 5 ? (v == 4 ? -1 : 1) : (v == 4 ? 5 : 2);
    case 3: return h == 4 ? -1 : 3;
    case 5: return h == 5 ? -1 : 5;
    case 6: return h == 4 ? (v == 5 ? -1 : 7) : (v == 5 ? 3 : 6);
    case 7: return v == 5 ? -1 : 7;
    case 8: return h == 5 ? (v == 5 ? -1 : 7) : (v == 5 ? 5 : 8);
    default: return -1;
    }
}

QString AssistedScanMode::CandidateTipText(int d, int mode, int tab) {
    const CandidateTips& tips = Tips();
    // A blocked direction gets its own text, so the user learns why a click has no effect.
    if (d < 0) return tips.noChange;
    if (mode == kAssistedScanModeThreeImageMode) return d < 3 ? tips.threshold[d] : QString();
    if (d > 8) return QString();
    // The tab matters in this mode alone; other nine-image modes use the brightness texts.
    if (mode == kTabMode) return tab == 1 ? tips.foreground[d] : tips.background[d];
    return tips.brightness[d];
}

// Uses the same EffectiveDirection as a click, so a tip describes what the click will do,
// including a corner reduced to one axis. Modes above 6 keep the tips they have.
void AssistedScanMode::RefreshToolTips() {
    const int mode = thread->Mode();
    if (mode > 6) return;
    const int centre = CentrePosition();
    for (int p = 0; p < thumbnailCount && p < 9; ++p) {
        CustomGraphicsViewSumbnail* t = thumbnails[p];
        // The current image itself offers no change.
        const QString text =
            p == centre ? QString()
                        : CandidateTipText(EffectiveDirection(p, mode, t->HorizontalLimit(), t->VerticalLimit()), mode,
                                           IsForegroundTab() ? 1 : 0);
        // The leading tag makes Qt treat the tip as rich text, which wraps long lines.
        t->setToolTip(text.isEmpty() ? QString() : QStringLiteral("<qt/>") + text);
    }
}

// Moves the pictures already at hand towards the chosen direction, so the window reacts before the
// worker sends new ones. Returns false as soon as a picture cannot be loaded.
bool AssistedScanMode::ShiftCandidates(int d) {
    const double factor = ui->MagnificationCombo->Value() / 100;
    auto move = [&](int to, int from) {
        // A negative source means no picture at hand fits this place; it keeps its old one for
        // now.
        if (from < 0) return true;
        const QString file = thumbnails[from]->Path();
        const int h = thumbnails[from]->HorizontalLimit(), v = thumbnails[from]->VerticalLimit();
        if (!thumbnails[to]->LoadImage(file)) return false;
        // The limits belong to the picture and travel with it.
        thumbnails[to]->SetLimits(h, v);
        thumbnails[to]->Zoom(factor);
        return true;
    };
    if (thread->Mode() == kAssistedScanModeThreeImageMode) {
        if (d == 0) {
            for (int i = 2; i >= 0; --i)
                if (!move(i, kThreeImageShift[0][i])) return false;
        } else if (d == 2) {
            for (int i = 0; i < 3; ++i)
                if (!move(i, kThreeImageShift[2][i])) return false;
        }
    } else if (d >= 0 && d <= 3) {
        // Runs downwards so that a source with a lower index is read before it is overwritten:
        // when picture 3 goes to place 4, place 4 is filled before place 3 changes.
        for (int i = 8; i >= 0; --i)
            if (!move(i, kNineImageShift[d][i])) return false;
    } else if (d >= 5 && d <= 8) {
        // The mirrored case: sources lie at higher indexes, so the walk runs upwards.
        for (int i = 0; i < 9; ++i)
            if (!move(i, kNineImageShift[d][i])) return false;
    }
    if (d < 0 || d > 8) return true;
    // Reads place d after the shift. This depends on the shift table giving place d no source of
    // its own, so that it still holds the chosen picture.
    if (!ui->CurrentGraphicsView->LoadImage(thumbnails[d]->Path())) return false;
    ui->CurrentGraphicsView->Zoom(factor);
    return true;
}

// Shared by clicks and by history replay. The shift comes before the job, so that pictures sent by
// the worker replace the shifted ones and not the other way round.
void AssistedScanMode::StartChoice(int d, int position) {
    if (!ShiftCandidates(d)) {
        EndAssistedScan(kEndStatusFailed);
        return;
    }
    StartJob(kJobThumbnail, 2, d, position);
    AnimateSelection(position, false);
}

void AssistedScanMode::AssistIndexChanged(int position) {
    // The centre is the current picture, so a click on it changes nothing.
    if (position == CentrePosition()) return;
    if (position < 0 || position >= thumbnailCount) return;
    const CustomGraphicsViewSumbnail* t = thumbnails[position];
    const int d = EffectiveDirection(position, thread->Mode(), t->HorizontalLimit(), t->VerticalLimit());
    // Nothing can change in this direction: show the yellow frame and start no job.
    if (d < 0) {
        AnimateSelection(position, true);
        return;
    }
    // Locked before the pictures are shifted, since StartJob does so only after that loading work.
    ui->LeftFrame->setEnabled(false);
    ui->TabFrame->setEnabled(false);
    ui->BottomFrame->setEnabled(false);
    setCursor(Qt::WaitCursor);
    StartChoice(d, position);
}

// Replays a history entry sent by the worker. A redo runs as if the position had been clicked,
// with the direction worked out from the present limits; an undo uses the direction it is given.
void AssistedScanMode::AssistIndexChangedForHistory(int direction, int position, int isRedo) {
    historyNavigation = true;
    thread->wait();
    // Comparing the counter afterwards shows whether the replay started a job, including an end
    // job after a failed load.
    const int before = startedJobs;
    if (isRedo == 1) {
        AssistIndexChanged(position);
    } else {
        StartChoice(direction, position);
    }
    // Nothing to replay (the candidate can no longer change): the history
    // job's own end gives the controls back.
    if (startedJobs == before) historyNavigation = false;
}

// ---------------------------------------------------------------- keys and closing

void AssistedScanMode::keyPressEvent(QKeyEvent* event) {
    // Escape closes even while a job runs. Enter accepts the page only when no job is pending and
    // the zoom box is not being typed in; otherwise the key is swallowed.
    switch (event->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A job in progress keeps the page; the controls are disabled then.
        if (!ui->MagnificationCombo->HasInputFocus() && IsIdle() && ui->BottomFrame->isEnabled())
            on_SaveButton_clicked();
        return;
    default: QMainWindow::keyPressEvent(event); return;
    }
}

void AssistedScanMode::closeEvent(QCloseEvent* event) {
    // Detached from the source's window first.
    if (windowHandle) plat::SetWindowOwner(static_cast<plat::HWND>(windowHandle), nullptr);
    // The one place where the chosen layout is stored, so it holds for whichever way the window is
    // closed.
    SaveOrientation();
    // The progress dialog goes with the window (a failed job leaves it up).
    if (progressDialog) progressDialog->HideProgress();
    event->accept();

}
