/*
 * Runs pipe-thread jobs strictly one after another and logs their signals without an event loop.
 * The handlers are connected before the first job; then each line is set, started and waited for,
 * so that a job's signal lines stand before its "job" line.
 */
#include "companions/scanassist/ScanAssistJobs.h"

#include "companions/scanassist/AssistScanThread.h"

#include <fstream>
#include <sstream>

int RunJobs(const std::string& pipeName, const std::string& jobsPath, const std::string& logPath) {
    std::ifstream jobs(jobsPath);
    std::ofstream log(logPath);
    AssistScanThread thread(nullptr, QString::fromStdString(pipeName));
    // A queued call would need an event loop in the thread that owns the object, and that one is
    // blocked in wait(). Direct calls run in the emitting thread, and the caller writes to the log
    // only after wait() has returned.
    const auto direct = Qt::DirectConnection;
    QObject::connect(
        &thread, &AssistScanThread::GetSingleImage_Signal, &thread,
        [&](int i, const QString& path, int h, int v) {
            log << "image " << i << ' ' << path.toStdString() << ' ' << h << ' ' << v << std::endl;
        },
        direct);
    QObject::connect(
        &thread, &AssistScanThread::DisplayUI_Signal, &thread,
        [&] { log << "display " << thread.Mode() << ' ' << thread.ProfileSavable() << std::endl; }, direct);
    QObject::connect(
        &thread, &AssistScanThread::SetHistoryButtonVisibility_Signal, &thread,
        [&](int job, bool more) { log << "buttons " << job << ' ' << more << std::endl; }, direct);
    QObject::connect(
        &thread, &AssistScanThread::TabChanged_Signal, &thread, [&](int t) { log << "tab " << t << std::endl; },
        direct);
    QObject::connect(
        &thread, &AssistScanThread::StepChanged_Signal, &thread, [&](int s) { log << "step " << s << std::endl; },
        direct);
    QObject::connect(
        &thread, &AssistScanThread::IndexChangedHistory_Signal, &thread,
        [&](int d, int p, int r) { log << "index " << d << ' ' << p << ' ' << r << std::endl; }, direct);
    QObject::connect(
        &thread, &AssistScanThread::EndHistoryMode_Signal, &thread, [&] { log << "endhistory" << std::endl; },
        direct);
    for (std::string line; std::getline(jobs, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        // Numbers left out stay 0: "3 1 4" gives 3, 1, 4, 0, 0, 0.
        int v[6] = {};
        for (int& x : v) in >> x;
        thread.SetJob(v[0], v[1], v[2], v[3], v[4], v[5], 0);
        thread.start();
        thread.wait();
        log << "job " << v[0] << " error " << thread.Error() << " last " << thread.IsLastPage() << std::endl;
        // The error is tested after the log line is written, so the failing job is still recorded.
        if (thread.Error()) return 1;
        if (thread.IsLastPage()) break;
    }
    return 0;
}
