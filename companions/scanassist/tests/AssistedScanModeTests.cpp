// The assisted-scan main window offscreen against a pipe server standing in
// for the data source: start-up from the environment and settings, the
// layout for the page's mode, choosing candidates with the shift, history
// buttons, input blocked while a job runs, the keys, the end status of a bad
// start and the orientation kept across runs.
#include "companions/scanassist/AssistScanThread.h"
#include "companions/scanassist/AssistedScanForm.h"
#include "companions/scanassist/AssistedScanMode.h"
#include "companions/scanassist/CustomGraphicsViewAssist.h"
#include "companions/scanassist/MagnificationComboBox.h"
#include "companions/scanassist/tests/FakeAssistSource.h"
#include "companions/scanassist/tests/WidgetTestSupport.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/helpers/QIntSlider.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/window/Window.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using assisttest::Commands;
using assisttest::FakeSource;
using assisttest::Seen;
using namespace assistpipe;

class AssistedScanModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        setenv("DsType", "0", 1);
        setenv("LanguageID", "9", 1);
        source.imageFolder = plat::test::MakeTempDir("candidates");
        // Small pictures, one shade each, so that moved candidates show.
        for (int i = -1; i < 9; ++i) {
            QImage image(40, 60, QImage::Format_RGB32);
            image.fill(QColor(20 * (i + 1), 100, 200 - 15 * (i + 1)));
            ASSERT_TRUE(image.save(QString::fromStdString(source.imageFolder + "/image" + std::to_string(i) + ".png")));
        }
    }
    void TearDown() override {
        window.reset();
        unsetenv("DsType");
        unsetenv("LanguageID");
    }
    // Builds the window (which starts job 0) and waits for the start-up.
    void Open(uint32_t mode = 1) {
        source.mode = mode;
        window = std::make_unique<AssistedScanMode>(QString::fromStdString(source.name));
        ASSERT_TRUE(WaitIdle());
    }
    // Until no job runs and the last one's end has been handled (bounded).
    bool WaitIdle() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (window->IsIdle() && window->LastFinishedJob() >= 0) return true;
        }
        return false;
    }
    std::vector<int> Fetched() { return assisttest::Fetched(source.Requests()); }
    std::vector<uint32_t> LastAdjust() {
        std::vector<uint32_t> words;
        for (const Seen& s : source.Requests())
            if (s.command == kAdjust) words = s.words;
        return words;
    }
    QString ImageOf(int i) const {
        return QString::fromStdString(source.imageFolder + "/image" + std::to_string(i) + ".png");
    }
    static void Click(QWidget* view) {
        QWidget* viewport = static_cast<QAbstractScrollArea*>(view)->viewport();
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
    }
    Ui_AssistedScanMode& ui() { return window->Ui(); }
    static bool Offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

    FakeSource source;
    std::unique_ptr<AssistedScanMode> window;
};

TEST_F(AssistedScanModeTest, StartUpShowsEveryCandidateAndFitsThePage) {
    source.imageLimits[0][0] = 4;  // brightness at its lower end
    source.imageLimits[0][1] = 1;
    ASSERT_NO_FATAL_FAILURE(Open(1));
    // Connect, owner, adjust kind 0, the original and all nine candidates.
    const std::vector<uint32_t> commands = Commands(source.Requests());
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], kConnect);
    EXPECT_EQ(commands[1], kGetOwner);
    EXPECT_EQ(commands[2], kAdjust);
    // The source's window (0x4242) owns the assisted-scan window until it closes.
    plat::HWND own = plat::FindWindow("AssistedScanMode", "Assisted Scan");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(plat::GetWindowOwner(own), reinterpret_cast<plat::HWND>(uintptr_t{0x4242}));
    EXPECT_EQ(Fetched(), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(window->ThumbnailCount(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ui().GraphicsView[i]->Path(), ImageOf(i)) << i;
    EXPECT_EQ(ui().CurrentGraphicsView->Path(), ImageOf(4));
    EXPECT_EQ(ui().OriginalGraphicsView->Path(), ImageOf(-1));
    EXPECT_TRUE(ui().FitAreaButton->isChecked());
    EXPECT_FALSE(ui().FitWidthButton->isChecked());
    EXPECT_TRUE(ui().BottomFrame->isEnabled());
    EXPECT_TRUE(ui().LeftFrame->isEnabled());
    EXPECT_FALSE(window->TabBar()->isVisible());
    EXPECT_FALSE(window->StartupError());
    EXPECT_TRUE(window->ProfileRight());
    // After a start neither undo nor redo is offered.
    EXPECT_FALSE(ui().BackButton->isEnabled());
    EXPECT_FALSE(ui().ForwardButton->isEnabled());
    // The "Current" frame surrounds the centre candidate.
    const QRect anchor = ui().GraphicsView[4]->geometry();
    EXPECT_EQ(window->CurrentGroupBox()->geometry(),
              QRect(anchor.x() - 4, anchor.y() - 22, anchor.width() + 8, anchor.height() + 28));
    // Tips: thumbnail 0 answered with brightness at its lower end, so it
    // lowers only the contrast; the centre has none.
    EXPECT_EQ(ui().GraphicsView[0]->toolTip().toStdString(),
              "<qt/>Clicking on this thumbnail makes current image lower in contrast.");
    EXPECT_EQ(ui().GraphicsView[8]->toolTip().toStdString(),
              "<qt/>Clicking on this thumbnail makes current image brighter and higher in contrast.");
    EXPECT_TRUE(ui().GraphicsView[4]->toolTip().isEmpty());
    // The offscreen screen (800 pixels) is narrower than the six bottom buttons.
    if (Offscreen()) {
        EXPECT_EQ(ui().DefaultButton->width(), 150);
        EXPECT_EQ(ui().SaveProfileButton->width(), 130);
    }
    plat::test::TakeWindowShot(window.get(), "scanassist_main_window");
    window->close();
    EXPECT_EQ(plat::GetWindowOwner(own), nullptr);
}

TEST_F(AssistedScanModeTest, ModesLayOutThreeOrNineCandidates) {
    ASSERT_NO_FATAL_FAILURE(Open(4));
    EXPECT_EQ(window->ThumbnailCount(), 3);
    EXPECT_EQ(Fetched(), (std::vector<int>{-1, 0, 1, 2}));
    for (int i = 3; i < 9; ++i) EXPECT_FALSE(ui().GraphicsView[i]->isVisible()) << i;
    EXPECT_TRUE(ui().SpacerFrame->isVisible());
    EXPECT_EQ(ui().CurrentGraphicsView->Path(), ImageOf(1));
    const QRect one = ui().GraphicsView[1]->geometry();
    EXPECT_EQ(window->CurrentGroupBox()->pos(), QPoint(one.x() - 4, one.y() - 22));
    EXPECT_EQ(ui().GraphicsView[2]->toolTip().toStdString(), "<qt/>Clicking on this thumbnail makes current image higher in threshold.");
    // At the upper threshold end thumbnail 2 starts nothing; thumbnail 0
    // moves the old 0 and 1 to 1 and 2 and fetches only image 0.
    source.ClearRequests();
    ui().GraphicsView[2]->SetLimits(5, 1);
    Click(ui().GraphicsView[2]);
    EXPECT_TRUE(source.Requests().empty());
    const QString old0 = ui().GraphicsView[0]->Path(), old1 = ui().GraphicsView[1]->Path();
    Click(ui().GraphicsView[0]);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Fetched(), (std::vector<int>{0}));
    EXPECT_EQ(ui().GraphicsView[1]->Path(), old0);
    EXPECT_EQ(ui().GraphicsView[2]->Path(), old1);
    EXPECT_EQ(ui().CurrentGraphicsView->Path(), old0);

    // The next page comes in mode 2: the tab bar and nine candidates again.
    source.mode = 2;
    ui().SaveButton->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(window->ThumbnailCount(), 9);
    EXPECT_TRUE(window->TabBar()->isVisible());
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(ui().GraphicsView[i]->isVisible()) << i;
    const QRect four = ui().GraphicsView[4]->geometry();
    EXPECT_EQ(window->CurrentGroupBox()->pos(), QPoint(four.x() - 4, four.y() - 22));
    // Background tab (data 0) is current: its tip texts.
    EXPECT_FALSE(window->IsForegroundTab());
    EXPECT_EQ(ui().GraphicsView[7]->toolTip().toStdString(),
              "<qt/>Clicking on this thumbnail makes current image's background brighter.");
    // Choosing the Foreground tab asks for every candidate but the centre.
    source.ClearRequests();
    window->TabBar()->setCurrentIndex(0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LastAdjust(), (std::vector<uint32_t>{1, 0, 0, 1, 3}));
    EXPECT_EQ(Fetched(), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(ui().GraphicsView[7]->toolTip().toStdString(),
              "<qt/>Clicking on this thumbnail makes current image's character higher in augmentation.");
}

// Direction 0 moves old 0, 1, 3, 4 to 4, 5, 7, 8 at once and fetches the
// rest; the clicked candidate becomes the current image.
TEST_F(AssistedScanModeTest, ChoosingACandidateShiftsTheValidOnes) {
    source.imageLimits[0][0] = 1;  // thumbnail 0 free in both settings
    source.imageLimits[0][1] = 1;
    ASSERT_NO_FATAL_FAILURE(Open(1));
    source.ClearRequests();
    // Change the files the source answers with so that only moved ones keep
    // their old picture.
    const QString picture = ImageOf(8);
    source.imageFolder += "/next";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(source.imageFolder)));
    for (int i : {0, 1, 2, 3, 6}) ASSERT_TRUE(QFile::copy(picture, ImageOf(i)));
    const QString old0 = ui().GraphicsView[0]->Path(), old1 = ui().GraphicsView[1]->Path(),
                  old3 = ui().GraphicsView[3]->Path(), old4 = ui().GraphicsView[4]->Path();
    Click(ui().GraphicsView[0]);
    EXPECT_FALSE(ui().BottomFrame->isEnabled());
    EXPECT_TRUE(window->SelectionFrame()->isVisible());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(LastAdjust(), (std::vector<uint32_t>{2, 0, 0, 0, 3}));
    EXPECT_EQ(Fetched(), (std::vector<int>{0, 1, 2, 3, 6}));
    EXPECT_EQ(ui().GraphicsView[4]->Path(), old0);
    EXPECT_EQ(ui().GraphicsView[5]->Path(), old1);
    EXPECT_EQ(ui().GraphicsView[7]->Path(), old3);
    EXPECT_EQ(ui().GraphicsView[8]->Path(), old4);
    EXPECT_EQ(ui().CurrentGraphicsView->Path(), old0);
    EXPECT_TRUE(ui().BackButton->isEnabled());
    EXPECT_FALSE(ui().ForwardButton->isEnabled());

    // The centre does nothing; a candidate at both ends starts nothing and
    // only marks itself.
    source.ClearRequests();
    Click(ui().GraphicsView[4]);
    ui().GraphicsView[8]->SetLimits(5, 5);
    Click(ui().GraphicsView[8]);
    EXPECT_TRUE(window->IsIdle());
    EXPECT_TRUE(source.Requests().empty());
    EXPECT_TRUE(window->SelectionFrame()->styleSheet().contains("rgb(255,255,0)"));
    window->SelectionAnimation()->setCurrentTime(500);
    EXPECT_FALSE(window->SelectionFrame()->isVisible());
}

TEST(AssistedScanModeRules, EffectiveDirectionsAndTips) {
    EnsureApplication();
    const struct {
        int p, mode, h, v, d;
    } rows[] = {
        {0, 1, 4, 1, 1},  {0, 1, 4, 4, -1}, {0, 1, 1, 4, 3},  {0, 1, 1, 1, 0},  {1, 1, 1, 4, -1}, {2, 1, 5, 1, 1},
        {2, 1, 1, 4, 5},  {3, 1, 4, 1, -1}, {4, 1, 1, 1, -1}, {5, 1, 5, 1, -1}, {6, 1, 4, 1, 7},  {6, 1, 1, 5, 3},
        {7, 1, 1, 5, -1}, {8, 1, 5, 5, -1}, {8, 1, 5, 1, 7},  {8, 1, 1, 5, 5},  {8, 2, 1, 1, 8},  {0, 4, 4, 1, -1},
        {0, 4, 1, 1, 0},  {1, 4, 1, 1, 1},  {2, 4, 5, 1, -1}, {2, 4, 1, 1, 2},  {3, 4, 1, 1, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(AssistedScanMode::EffectiveDirection(r.p, r.mode, r.h, r.v), r.d) << r.p << " " << r.mode;
    EXPECT_EQ(AssistedScanMode::CandidateTipText(-1, 1, 0), "No futher changes.");
    EXPECT_EQ(AssistedScanMode::CandidateTipText(3, 0, 0), "Clicking on this thumbnail makes current image darker.");
    EXPECT_EQ(AssistedScanMode::CandidateTipText(3, 2, 1),
              "Clicking on this thumbnail makes current image's character thiner.");
    EXPECT_EQ(AssistedScanMode::CandidateTipText(3, 2, 0),
              "Clicking on this thumbnail makes current image's background lower in binarization sensitivity.");
    EXPECT_EQ(AssistedScanMode::CandidateTipText(0, 4, 0),
              "Clicking on this thumbnail makes current image lower in threshold.");
    EXPECT_TRUE(AssistedScanMode::CandidateTipText(1, 4, 0).isEmpty());
}

TEST_F(AssistedScanModeTest, HistoryButtonsFollowTheJobs) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    const struct {
        int job;
        bool flag, back, forward;
    } rows[] = {{3, true, true, false}, {8, false, false, true}, {9, false, true, false}, {2, true, true, false},
                {8, true, true, true},  {0, true, false, false}, {1, true, false, false}, {5, false, true, false},
                {7, true, false, false}};
    for (const auto& r : rows) {
        window->SetHistoryButtonVisibility(r.job, r.flag);
        EXPECT_EQ(ui().BackButton->isEnabled(), r.back) << r.job;
        EXPECT_EQ(ui().ForwardButton->isEnabled(), r.forward) << r.job;
    }
}

// An undo whose entry is a step change replays it as a step job; the
// controls come back only when the replay has ended.
TEST_F(AssistedScanModeTest, UndoReplaysTheStepAndKeepsTheControlsUntilItEnds) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    source.history[0] = 1;  // a tab or step entry
    source.history[4] = 5;  // step 5
    source.ClearRequests();
    ui().BackButton->setEnabled(true);
    ui().BackButton->click();
    EXPECT_TRUE(window->HistoryNavigation());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ui().StepSlider->value(), 5);
    EXPECT_EQ(window->LastFinishedJob(), kJobStep);
    EXPECT_FALSE(window->HistoryNavigation());
    EXPECT_TRUE(ui().BottomFrame->isEnabled());
    const std::vector<uint32_t> commands = Commands(source.Requests());
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], kHistoryStep);
    EXPECT_EQ(commands[1], kAdjust);
    EXPECT_EQ(LastAdjust(), (std::vector<uint32_t>{1, 0, 0, 0, 5}));
}

TEST_F(AssistedScanModeTest, InputWaitsWhileAJobRunsAndReturnAccepts) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    source.replyDelayMs = 300;
    ui().StepSlider->setValue(2);  // job 4 runs for a while
    ASSERT_TRUE(window->Thread()->isRunning());
    // Presses on the slider and the tabs are lost while the job runs.
    QIntSlider* slider = ui().StepSlider;
    const QPointF left(1, slider->height() / 2.0);
    QMouseEvent onSlider(QEvent::MouseButtonPress, left, slider->mapToGlobal(left), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
    QApplication::sendEvent(slider, &onSlider);
    EXPECT_EQ(slider->value(), 2);
    QTabBar* tabs = window->TabBar();
    const QPointF first = QRectF(tabs->tabRect(0)).center();
    QMouseEvent onTab(QEvent::MouseButtonPress, first, tabs->mapToGlobal(first), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tabs, &onTab);
    EXPECT_EQ(tabs->currentIndex(), 1);
    ASSERT_TRUE(WaitIdle());
    source.replyDelayMs = 0;
    EXPECT_EQ(LastAdjust(), (std::vector<uint32_t>{1, 0, 0, 0, 2}));

    // Return in the magnification field does not accept the page.
    ui().MagnificationCombo->SpinBox()->setFocus();
    source.ClearRequests();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    if (ui().MagnificationCombo->HasInputFocus()) {
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_TRUE(source.Requests().empty());
    }
    // Elsewhere it does; on the last page the window closes.
    ui().SaveButton->setFocus();
    source.lastPage = 1;
    QKeyEvent enter2(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter2);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(window->LastFinishedJob(), kJobAccept);
    ASSERT_FALSE(source.Requests().empty());
    EXPECT_EQ(source.Requests().back().command, kAcceptPage);
    EXPECT_FALSE(window->isVisible());
}

// A slow profile dialog of the source keeps the assisted scan going;
// closing the window while it is up does not wait for it, and the source
// sees the pipe close.
TEST_F(AssistedScanModeTest, TheProfileDialogMayTakeLongAndClosingDoesNotWaitForIt) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    source.slowCommand = kSaveProfile;
    source.replyDelayMs = 600;
    ui().SaveProfileButton->click();
    EXPECT_FALSE(window->isEnabled());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(window->LastFinishedJob(), kJobSaveProfile);
    EXPECT_EQ(window->Thread()->Error(), 0u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());

    source.replyDelayMs = 60000;
    ui().SaveProfileButton->click();
    for (int i = 0; i < 400 && source.Requests().back().command != kSaveProfile; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(source.Requests().back().command, kSaveProfile);
    QElapsedTimer closing;
    closing.start();
    window->close();
    window.reset();
    EXPECT_LT(closing.elapsed(), 2000);
    EXPECT_TRUE(source.ClientGone());
}

// A bad environment ends the scan with status 8 even when job 0 itself
// failed on the way (an image the source could not give).
TEST_F(AssistedScanModeTest, ABadEnvironmentEndsWithStatusEightWhenTheStartFailedToo) {
    setenv("DsType", "2", 1);
    source.failImage = 3;
    window = std::make_unique<AssistedScanMode>(QString::fromStdString(source.name));
    ASSERT_TRUE(WaitIdle());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && (source.Requests().empty() || source.Requests().back().command != kEnd))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(source.Requests().back().command, kEnd);
    EXPECT_EQ(source.Requests().back().words, std::vector<uint32_t>{8});
    EXPECT_EQ(assisttest::Fetched(source.Requests()), (std::vector<int>{-1, 0, 1, 2, 3}));
    EXPECT_FALSE(window->isVisible());
}

// A bad environment still connects, then ends with status 8 and closes.
TEST_F(AssistedScanModeTest, BadStartEnvironmentEndsWithStatusEight) {
    const struct {
        const char* dsType;
        const char* language;
        bool error;
        int type;
        int languageId;
    } rows[] = {{"2", "9", true, 0, 9}, {"1", nullptr, true, 1, -1}, {"abc", "17", false, 0, 17}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.dsType);
        FakeSource own;
        own.imageFolder = source.imageFolder;
        setenv("DsType", r.dsType, 1);
        if (r.language) setenv("LanguageID", r.language, 1);
        else unsetenv("LanguageID");
        window = std::make_unique<AssistedScanMode>(QString::fromStdString(own.name));
        EXPECT_EQ(window->StartupError(), r.error);
        EXPECT_EQ(window->DsType(), r.type);
        EXPECT_EQ(window->LanguageId(), r.languageId);
        ASSERT_TRUE(WaitIdle());
        // The end request is the last one; the window has closed.
        if (r.error) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 5000 && (own.Requests().empty() || own.Requests().back().command != kEnd))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_EQ(own.Requests().back().command, kEnd);
            EXPECT_EQ(own.Requests().back().words, std::vector<uint32_t>{8});
            EXPECT_FALSE(window->isVisible());
        } else {
            EXPECT_TRUE(window->isVisible());
        }
        window.reset();
    }
}

// The layout buttons stack or place the images side by side; the top bar
// drops its zoom buttons when it is too narrow; the choice is kept.
TEST_F(AssistedScanModeTest, LayoutIsAppliedAndKeptAcrossRuns) {
    InitGuiSettingsPaths(0, 9);
    {
        CustomSettings assist(CurrentGuiSettingsPaths().assist);
        GuiSettingsKey::SetValue(assist, GuiSettingsKey::kAssistOrientation, 2);
    }
    ASSERT_NO_FATAL_FAILURE(Open(1));
    EXPECT_EQ(window->Orientation(), 0);
    EXPECT_TRUE(ui().HorizontalLayoutButton->isChecked());
    EXPECT_EQ(ui().LeftFrameGridLayout->itemAtPosition(0, 1)->widget(), static_cast<QWidget*>(ui().CurrentLabel));
    EXPECT_TRUE(ui().AmplifyButton->isVisible());
    ui().VerticalLayoutButton->click();
    EXPECT_EQ(window->Orientation(), 1);
    EXPECT_TRUE(ui().VerticalLayoutButton->isChecked());
    EXPECT_FALSE(ui().HorizontalLayoutButton->isChecked());
    EXPECT_EQ(ui().LeftFrameGridLayout->itemAtPosition(3, 0)->widget(), static_cast<QWidget*>(ui().CurrentGraphicsView));
    // The offscreen screen leaves the stacked layout's top bar too narrow.
    if (Offscreen()) {
        EXPECT_FALSE(ui().AmplifyButton->isVisible());
        EXPECT_FALSE(ui().AbridgeButton->isVisible());
    }
    plat::test::TakeWindowShot(window.get(), "scanassist_main_window_stacked");
    ui().HorizontalLayoutButton->click();
    EXPECT_TRUE(ui().AmplifyButton->isVisible());
    ui().VerticalLayoutButton->click();
    window->close();
    {
        CustomSettings assist(CurrentGuiSettingsPaths().assist);
        EXPECT_EQ(GuiSettingsKey::Value(assist, GuiSettingsKey::kAssistOrientation).toInt(), 1);
    }
    window.reset();
    FakeSource again;
    again.imageFolder = source.imageFolder;
    window = std::make_unique<AssistedScanMode>(QString::fromStdString(again.name));
    EXPECT_EQ(window->Orientation(), 1);
    EXPECT_TRUE(ui().VerticalLayoutButton->isChecked());
    ASSERT_TRUE(WaitIdle());
    window.reset();
}

// Fit buttons, zoom steps and the box's value reach every view.
TEST_F(AssistedScanModeTest, ZoomControlsReachEveryView) {
    ASSERT_NO_FATAL_FAILURE(Open(1));
    ui().FitWidthButton->click();
    EXPECT_TRUE(ui().FitWidthButton->isChecked());
    EXPECT_FALSE(ui().FitAreaButton->isChecked());
    const double width = ui().MagnificationCombo->Value() / 100;
    EXPECT_NEAR(ui().OriginalGraphicsView->Scale(), width, 0.01);
    EXPECT_NEAR(ui().CurrentGraphicsView->Scale(), width, 0.01);
    ui().AmplifyButton->click();
    EXPECT_FALSE(ui().FitWidthButton->isChecked());
    const double up = ui().MagnificationCombo->Value() / 100;
    EXPECT_GT(up, width);
    // The menu shows the magnification stepped to.
    int checked = 0;
    for (QAction* a : ui().MagnificationCombo->Actions())
        if (a && a->isChecked()) {
            ++checked;
            EXPECT_NEAR(a->data().toDouble(), up, 1e-9);
        }
    EXPECT_EQ(checked, 1);
    EXPECT_NEAR(ui().OriginalGraphicsView->Scale(), up, 1e-9);
    EXPECT_NEAR(ui().GraphicsView[8]->Scale(), up * ui().GraphicsView[8]->ThumbnailFactor(), 1e-9);
    ui().AbridgeButton->click();
    EXPECT_LT(ui().MagnificationCombo->Value() / 100, up);
}

// Started without a pipe name, the program shows its window, whose start
// fails on the first request, and ends.
TEST(ScanAssistProgram, WithoutAPipeNameItEndsAfterItsFailedStart) {
    EnsureApplication();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SCANASSIST_PATH), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

}  // namespace
