// The guide program: one copy per state root (the mutex "RztErrorGuidance"),
// the main window run until it closes.
#include "tools/fixguide/GuideWindow.h"

#include "tools/fixguide/GuideText.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>

#include <cstdio>

namespace fixguide {

int RunFixguide(int argc, char** argv) {
    CfixguideApp app;
    return app.InitInstance(argc, argv);
}

int CfixguideApp::InitInstance(int argc, char** argv) {
    if (!plat::WindowPlatformAvailable()) {
        std::fprintf(stderr, "fixguide: no display to show the guide on (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return 1;
    }
    QApplication app(argc, argv);
    // The popup hides itself often; only its closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The finder expects the path of the program file and cuts off the last component to get the
    // folder.
    const RztFileFinder finder(plat::ProgramFolder() + "/fixguide");
    programFolder = finder.ProgramFolder();
    languageFile = finder.GetLanguageFile();
    rightToLeft = finder.IsRightToLeft();
    mutex_ = plat::CreateMutex(nullptr, plat::FALSE, kSingleInstanceMutex);
    if (!mutex_) return 0;
    // The error has to be read straight after CreateMutex, before another call can replace it. A
    // mutex that already exists still yields a handle, so this path also leaves through
    // ExitInstance to close it.
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        const RztErProfile texts(languageFile, "Common");
        plat::MessageBoxA(nullptr, FileText(texts.GetString("AlredyRun", "Already Running.")).toUtf8().constData(),
                          kAppTitle, plat::MB_OK | plat::MB_ICONINFORMATION | (rightToLeft ? plat::MB_RTLREADING : 0));
        return ExitInstance();
    }
    {
        // The inner block destroys the window before ExitInstance gives up the mutex, so a new
        // copy cannot start while this one still has its window.
        CfixguideDlg dialog(finder);
        // With quitting on the last closed window turned off, this connection is what ends
        // app.exec().
        QObject::connect(&dialog, &QDialog::finished, &app, [] { QCoreApplication::quit(); });
        if (dialog.OnInitDialog()) app.exec();
    }
    return ExitInstance();
}

// Clearing the handle keeps a second call from closing it twice.
int CfixguideApp::ExitInstance() {
    if (mutex_) plat::CloseHandle(mutex_);
    mutex_ = nullptr;
    return 0;
}

}  // namespace fixguide
