// The operation panel program.
#include "panel/panelapp/AppState.h"
#include "panel/panelapp/PanelApp.h"

#include "platform/base/Paths.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <cstdio>

#include <QApplication>

int main(int argc, char** argv) {
    // A command-line job runs without a display and shows no box.
    CMyCommandLineInfo job;
    job.ParseCommandLine(argc, argv);
    if (job.IsBackupMode()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        plat::SetMessageBoxHeadless(true);
    } else if (!plat::WindowPlatformAvailable()) {
        // Qt would abort the process on a display it cannot reach.
        std::fprintf(stderr, "panelapp: the operation panel needs a display (DISPLAY or WAYLAND_DISPLAY): %s\n",
                     plat::DisplayProblem().c_str());
        return 1;
    }
    plat::PrepareWidgetProcess();
    QApplication qt(argc, argv);
    qt.setQuitOnLastWindowClosed(false);
    ProgramModulePath() = plat::JoinPath(plat::ProgramFolder(), "panelapp");
    CpanelappApp app;
    if (app.InitInstance(argc, argv)) qt.exec();
    return app.ExitInstance();
}
