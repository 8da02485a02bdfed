// scanassist: the assisted-scan window program. The data source starts it
// with the name of its pipe ("scanassist  <pipe>"). With SCANASSIST_SCRIPT
// set it runs that script without a window (tests), logging the replies to
// SCANASSIST_LOG; with SCANASSIST_JOBS it runs that list of pipe-thread
// jobs, logging the thread's signals to SCANASSIST_LOG.
#include "companions/scanassist/AssistPipeClient.h"
#include "companions/scanassist/ScanAssistJobs.h"
#include "companions/scanassist/ScanAssistScript.h"
#include "companions/scanassist/ScanAssistWindow.h"

#include <QApplication>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    if (const char* jobs = std::getenv("SCANASSIST_JOBS")) {
        const char* log = std::getenv("SCANASSIST_LOG");
        return RunJobs(argv[1], jobs, log ? log : "/dev/null");
    }
    AssistPipeClient client;
    if (!client.Open(argv[1])) return 1;
    if (const char* script = std::getenv("SCANASSIST_SCRIPT")) {
        const char* log = std::getenv("SCANASSIST_LOG");
        return RunScript(client, script, log ? log : "/dev/null");
    }
    QApplication app(argc, argv);
    ScanAssistWindow window(client);
    window.show();
    if (!window.Start()) return 1;
    const int rc = app.exec();
    client.Close();
    return rc;
}
