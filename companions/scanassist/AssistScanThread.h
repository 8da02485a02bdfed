// The pipe thread of the assisted-scan window: every job the window gives it
// (start-up, tab, step and thumbnail choices, reset, accept, undo and redo,
// profile saving, the end) runs on this one thread against the data source
// over the assisted-scan pipe, one at a time; results reach the window as
// queued signals.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

class AssistPipeClient;

// The jobs the window starts.
enum AssistJob : int32_t {
    kJobStart = 0,
    kJobTab = 3,
    kJobStep = 4,
    kJobThumbnail = 5,
    kJobReset = 6,
    kJobAccept = 7,
    kJobUndo = 8,
    kJobRedo = 9,
    kJobSaveProfile = 10,
    kJobEnd = 11,
};

// Where the candidate that will stand at position i comes from when the
// user chooses direction d: the position it stood at, or -1 when a new
// image is needed. Nine-image mode (3 x 3 grid, centre 4) and three-image
// mode (three in a row, centre 1).
extern const int kNineImageShift[9][9];
extern const int kThreeImageShift[3][3];

class AssistScanThread : public QThread {
    Q_OBJECT
public:
    // Opens the pipe named pipeName (the program's first argument); an empty
    // or unknown name leaves the connection invalid, so that every job fails
    // on its first command.
    AssistScanThread(QObject* window, const QString& pipeName);
    ~AssistScanThread() override;

    // The next job's values (between jobs only).
    void SetJob(int32_t job, int32_t kind, int32_t direction, int32_t position, int32_t tab, int32_t step,
                uint64_t windowHandle);
    void SetProgressWindow(uint64_t handle) { progressHandle = handle; }
    void SetExitStatus(uint32_t status) { exitStatus = status; }

    int32_t Mode() const { return mode; }
    int32_t Job() const { return job; }
    uint32_t Error() const { return error; }
    bool IsLastPage() const { return lastPage != 0; }
    bool ProfileSavable() const { return profileSavable; }
    int32_t ImageCount() const { return imageCount; }
    int32_t CentreIndex() const { return centreIndex; }
    uint64_t OwnerHandle() const { return ownerHandle; }
    bool IsConnected() const;
    // Ends the wait for a reply at once (from any thread): the job fails with
    // ERROR_OPERATION_ABORTED and no further request is sent. For the window
    // that closes while a job runs.
    void Abandon() { abandoned = true; }

signals:
    void GetSingleImage_Signal(int index, QString path, int horizontalLimit, int verticalLimit);
    void TabChanged_Signal(int tab);
    void StepChanged_Signal(int step);
    void IndexChangedHistory_Signal(int direction, int position, int isRedo);
    void SetHistoryButtonVisibility_Signal(int job, bool more);
    void EndHistoryMode_Signal();
    void DisplayUI_Signal();

protected:
    void run() override;

private:
    // One GetImage and its signal; false (error set) when it failed.
    bool FetchImage(int index);
    bool Fail(uint32_t result);
    void SetCounts();
    bool AdjustOrClose(int32_t kind);
    void HistoryButtons(int forJob);
    void RunStart();
    void RunAdjustment();
    void RunAccept();
    void RunHistory();

    uint64_t windowHandle = 0;
    uint64_t ownerHandle = 0;
    int32_t job = 0;
    int32_t mode = 0;
    int32_t kind = 0;
    int32_t direction = 0;
    int32_t position = 0;
    int32_t tab = 0;
    int32_t step = 0;
    uint32_t lastPage = 0;
    int32_t imageCount = 0;
    int32_t centreIndex = 0;
    uint32_t error = 0;
    uint32_t exitStatus = 0;
    bool historyReplay = false;
    uint64_t progressHandle = 0;
    bool profileSavable = false;
    std::atomic<bool> abandoned{false};
    std::unique_ptr<AssistPipeClient> client;
};
