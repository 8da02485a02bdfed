// The assisted-scan pipe thread against a scripted pipe server standing in
// for the data source: which requests each job sends, which images it
// fetches, what it signals, and how failures end a job.
#include "companions/scanassist/AssistScanThread.h"
#include "companions/scanassist/tests/FakeAssistSource.h"
#include "companions/scanassist/tests/WidgetTestSupport.h"
#include "source/engine/AssistPipeProtocol.h"

#include "platform/base/Errors.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace assistpipe;
using assisttest::Commands;
using assisttest::FakeSource;
using assisttest::Fetched;

class AssistScanThreadTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
    static void Run(AssistScanThread& t, int32_t job, int32_t kind = 0, int32_t direction = 0, int32_t tab = 0,
                    int32_t step = 3) {
        t.SetJob(job, kind, direction, 0, tab, step, 0x77);
        t.start();
        ASSERT_TRUE(t.wait(QDeadlineTimer(20000)));
    }
};

TEST_F(AssistScanThreadTest, StartConnectsAdjustsAndFetchesEveryImage) {
    FakeSource source;
    AssistScanThread thread(nullptr, QString::fromStdString(source.name));
    thread.SetProgressWindow(0x1234);
    QSignalSpy images(&thread, &AssistScanThread::GetSingleImage_Signal);
    QSignalSpy display(&thread, &AssistScanThread::DisplayUI_Signal);
    QSignalSpy buttons(&thread, &AssistScanThread::SetHistoryButtonVisibility_Signal);
    Run(thread, kJobStart);
    EXPECT_EQ(0u, thread.Error());
    const auto requests = source.Requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(kConnect, requests[0].command);
    EXPECT_EQ((std::vector<uint32_t>{0x1234, 0x77}), requests[0].words);  // progress window first
    EXPECT_EQ(kGetOwner, requests[1].command);
    EXPECT_EQ(kAdjust, requests[2].command);
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}), Fetched(requests));
    EXPECT_EQ(1, display.count());
    ASSERT_EQ(10, images.count());
    EXPECT_EQ(-1, images[0][0].toInt());
    EXPECT_EQ("/pages/image3.bmp", images[4][1].toString().toStdString());
    EXPECT_EQ(0, images[1][2].toInt());  // horizontal limit of image 0
    ASSERT_EQ(1, buttons.count());
    EXPECT_EQ(0, buttons[0][0].toInt());
    EXPECT_EQ(9, thread.ImageCount());
    EXPECT_EQ(4, thread.CentreIndex());
    EXPECT_EQ(0x4242u, thread.OwnerHandle());
    EXPECT_TRUE(thread.ProfileSavable());
}

TEST_F(AssistScanThreadTest, ChoosingAThumbnailFetchesOnlyTheNewPositions) {
    const struct {
        uint32_t mode;
        int direction;
        std::vector<int> fetched;
    } cases[] = {{8, 0, {0, 1, 2, 3, 6}}, {8, 8, {2, 5, 6, 7, 8}}, {8, 4, {}}, {4, 0, {0}}, {4, 2, {2}}};
    for (const auto& c : cases) {
        FakeSource source;
        source.mode = c.mode;
        AssistScanThread thread(nullptr, QString::fromStdString(source.name));
        Run(thread, kJobStart);
        source.ClearRequests();
        Run(thread, kJobThumbnail, 2, c.direction);
        EXPECT_EQ(0u, thread.Error());
        EXPECT_EQ(c.fetched, Fetched(source.Requests())) << "mode " << c.mode << " direction " << c.direction;
    }
}

TEST_F(AssistScanThreadTest, TabAndStepJobsRefetchAllButTheCentre) {
    FakeSource source;
    source.mode = 4;
    AssistScanThread thread(nullptr, QString::fromStdString(source.name));
    Run(thread, kJobStart);
    source.ClearRequests();
    Run(thread, kJobStep, 1, 0, 0, 5);
    const auto requests = source.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 0, 0, 5}), requests[0].words);
    EXPECT_EQ((std::vector<int>{0, 2}), Fetched(requests));
    source.ClearRequests();
    Run(thread, kJobReset);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Fetched(source.Requests()));
}

TEST_F(AssistScanThreadTest, UndoReplaysTheHistoryEntry) {
    FakeSource source;
    AssistScanThread thread(nullptr, QString::fromStdString(source.name));
    Run(thread, kJobStart);
    // An entry that changed only the step.
    source.history[4] = 5;
    source.ClearRequests();
    QSignalSpy steps(&thread, &AssistScanThread::StepChanged_Signal);
    QSignalSpy ended(&thread, &AssistScanThread::EndHistoryMode_Signal);
    QSignalSpy buttons(&thread, &AssistScanThread::SetHistoryButtonVisibility_Signal);
    Run(thread, kJobUndo, 0, 0, 0, 3);
    ASSERT_EQ(1, steps.count());
    EXPECT_EQ(5, steps[0][0].toInt());
    EXPECT_EQ(0, ended.count());
    EXPECT_EQ((std::vector<uint32_t>{kHistoryStep}), Commands(source.Requests()));
    ASSERT_EQ(1, buttons.count());
    EXPECT_EQ(8, buttons[0][0].toInt());
    // The step job that replays it resets no history buttons.
    Run(thread, kJobStep, 1, 0, 0, 5);
    EXPECT_EQ(1, buttons.count());
    // An entry of kind 1 that changes neither tab nor step ends the history.
    source.history[4] = 3;
    source.historyMore = false;
    source.ClearRequests();
    Run(thread, kJobRedo, 0, 0, 0, 3);
    EXPECT_EQ(1, ended.count());
    EXPECT_EQ((std::vector<uint32_t>{kHistoryStep, kEndHistory}), Commands(source.Requests()));
    EXPECT_FALSE(buttons.last()[1].toBool());
    // A thumbnail entry is replayed as its direction and position.
    source.history[0] = 2, source.history[1] = 6, source.history[2] = 3;
    QSignalSpy index(&thread, &AssistScanThread::IndexChangedHistory_Signal);
    Run(thread, kJobRedo);
    ASSERT_EQ(1, index.count());
    EXPECT_EQ((QList<QVariant>{6, 3, 1}), index[0]);
}

TEST_F(AssistScanThreadTest, AcceptingTheLastPageSendsNothingMore) {
    FakeSource source;
    AssistScanThread thread(nullptr, QString::fromStdString(source.name));
    Run(thread, kJobStart);
    source.ClearRequests();
    thread.SetProgressWindow(0x55);
    Run(thread, kJobAccept);
    EXPECT_FALSE(thread.IsLastPage());
    auto requests = source.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ((std::vector<uint32_t>{0x55}), requests[0].words);
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}), Fetched(requests));
    source.lastPage = 1;
    source.ClearRequests();
    Run(thread, kJobAccept);
    EXPECT_TRUE(thread.IsLastPage());
    EXPECT_EQ((std::vector<uint32_t>{kAcceptPage}), Commands(source.Requests()));
    Run(thread, kJobEnd);
    thread.SetExitStatus(7);
    Run(thread, kJobEnd);
    EXPECT_EQ(0u, thread.Error());
}

// A reply is waited for as long as the source holds the pipe: a slow reply
// of any command is taken, and a source that goes away while a reply is
// awaited ends the job with the broken-pipe code.
TEST_F(AssistScanThreadTest, RepliesAreAwaitedWhileTheSourceIsThere) {
    const struct {
        const char* what;
        int32_t job;
        uint32_t slowCommand;
    } rows[] = {
        {"first page", kJobStart, kConnect},
        {"next page", kJobAccept, kAdjust},
        {"a step's images", kJobReset, kGetImage},
        {"a step", kJobStep, kAdjust},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeSource source;
        AssistScanThread thread(nullptr, QString::fromStdString(source.name));
        if (row.job != kJobStart) Run(thread, kJobStart);
        source.slowCommand = static_cast<int>(row.slowCommand);
        source.replyDelayMs = 300;
        Run(thread, row.job, row.job == kJobStep ? 1 : 0);
        EXPECT_EQ(0u, thread.Error());
    }
    FakeSource source;
    AssistScanThread thread(nullptr, QString::fromStdString(source.name));
    Run(thread, kJobStart);
    source.slowCommand = kAdjust;
    source.replyDelayMs = 60000;
    thread.SetJob(kJobStep, 1, 0, 0, 0, 3, 0x77);
    thread.start();
    for (int i = 0; i < 400 && Commands(source.Requests()).back() != kAdjust; ++i) QThread::msleep(5);
    ASSERT_EQ(Commands(source.Requests()).back(), kAdjust);
    source.Close();
    ASSERT_TRUE(thread.wait(QDeadlineTimer(5000)));
    EXPECT_EQ(plat::ERROR_BROKEN_PIPE, thread.Error());
}

// A job waiting for the source gives up at once when the window abandons it.
TEST_F(AssistScanThreadTest, AnAbandonedWaitEndsAtOnce) {
    FakeSource source;
    AssistScanThread thread(nullptr, QString::fromStdString(source.name));
    Run(thread, kJobStart);
    source.slowCommand = kSaveProfile;
    source.replyDelayMs = 60000;
    thread.SetJob(kJobSaveProfile, 0, 0, 0, 0, 3, 0x77);
    thread.start();
    for (int i = 0; i < 400 && Commands(source.Requests()).back() != kSaveProfile; ++i) QThread::msleep(5);
    QElapsedTimer waited;
    waited.start();
    thread.Abandon();
    ASSERT_TRUE(thread.wait(QDeadlineTimer(5000)));
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_EQ(plat::ERROR_OPERATION_ABORTED, thread.Error());
}

TEST_F(AssistScanThreadTest, FailuresEndTheJobWithTheirCode) {
    {
        // No pipe: the first command fails.
        AssistScanThread thread(nullptr, QString());
        Run(thread, kJobStart);
        EXPECT_EQ(plat::ERROR_INVALID_HANDLE, thread.Error());
    }
    {
        // A refused adjustment at start-up still lays the window out, then
        // closes the connection.
        FakeSource source;
        source.adjustResult = 31;
        AssistScanThread thread(nullptr, QString::fromStdString(source.name));
        QSignalSpy display(&thread, &AssistScanThread::DisplayUI_Signal);
        Run(thread, kJobStart);
        EXPECT_EQ(31u, thread.Error());
        EXPECT_EQ(1, display.count());
        EXPECT_TRUE(Fetched(source.Requests()).empty());
        EXPECT_FALSE(thread.IsConnected());
    }
    {
        // The source has gone away: the next job reports the pipe's end (the
        // request's write finds the pipe closed, or its reply's read broken).
        FakeSource source;
        AssistScanThread thread(nullptr, QString::fromStdString(source.name));
        Run(thread, kJobStart);
        source.Close();
        Run(thread, kJobSaveProfile);
        EXPECT_TRUE(thread.Error() == plat::ERROR_NO_DATA || thread.Error() == plat::ERROR_BROKEN_PIPE)
            << thread.Error();
    }
}

}  // namespace
