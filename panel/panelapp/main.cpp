// The operation panel program.
#include "panel/panelapp/AppState.h"
#include "panel/panelapp/PanelApp.h"

#include "platform/base/Paths.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    qt.setQuitOnLastWindowClosed(false);
    ProgramModulePath() = plat::JoinPath(plat::ProgramFolder(), "panelapp");
    CpanelappApp app;
    if (app.InitInstance(argc, argv)) qt.exec();
    return app.ExitInstance();
}
