// The operation panel program.
#include "panel/panelapp/AppState.h"
#include "panel/panelapp/PanelApp.h"

#include "platform/base/Paths.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

int main(int argc, char** argv) {
    // A command-line job runs without a display and shows no box.
    CMyCommandLineInfo job;
    job.ParseCommandLine(argc, argv);
    if (job.IsBackupMode()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        plat::SetMessageBoxHeadless(true);
    }
    QApplication qt(argc, argv);
    qt.setQuitOnLastWindowClosed(false);
    ProgramModulePath() = plat::JoinPath(plat::ProgramFolder(), "panelapp");
    CpanelappApp app;
    if (app.InitInstance(argc, argv)) qt.exec();
    return app.ExitInstance();
}
