// scanassist: the assisted-scan window program. The data source starts it
// with the name of its pipe ("scanassist  <pipe>") and the entries DsType
// and LanguageID in its environment.
// The tests' build of it (SCANASSIST_TEST_DRIVERS) also takes drivers from
// its environment: with SCANASSIST_SCRIPT set it runs that script of pipe
// requests without a window, logging the replies to SCANASSIST_LOG; with
// SCANASSIST_JOBS it runs that list of pipe-thread jobs, logging the thread's
// signals; with SCANASSIST_UI the window performs the actions of that script
// (see ScanAssistDrive.h). The installed program has none of them.
#include "companions/scanassist/AssistedScanMode.h"
#include "gui/twsourcegui/helpers/TranslatorFile.h"

#ifdef SCANASSIST_TEST_DRIVERS
#include "companions/scanassist/AssistPipeClient.h"
#include "companions/scanassist/ScanAssistDrive.h"
#include "companions/scanassist/ScanAssistJobs.h"
#include "companions/scanassist/ScanAssistScript.h"
#endif

#include <QApplication>
#include <QFont>
#include <QToolTip>

#include <cstdlib>
#include <string>

#ifdef SCANASSIST_TEST_DRIVERS
namespace {
const char* Env(const char* name) { return std::getenv(name); }
}  // namespace
#endif

int main(int argc, char** argv) {
    // Without a pipe name the connection stays invalid: the window's start
    // fails on its first request and the window closes.
    const char* pipeName = argc >= 2 ? argv[1] : "";
#ifdef SCANASSIST_TEST_DRIVERS
    if (const char* jobs = Env("SCANASSIST_JOBS")) {
        const char* log = Env("SCANASSIST_LOG");
        return RunJobs(pipeName, jobs, log ? log : "/dev/null");
    }
    if (const char* script = Env("SCANASSIST_SCRIPT")) {
        AssistPipeClient client;
        if (!client.Open(pipeName)) return 1;
        const char* log = Env("SCANASSIST_LOG");
        return RunScript(client, script, log ? log : "/dev/null");
    }
#endif
    QApplication app(argc, argv);
    // Text: the literals and translations of this program are UTF-8, as Qt
    // reads them; the 8-bit texts the source sends (image paths) are file
    // names in the locale's encoding and are read with it.
    const QString japanese = QStringLiteral("メイリオ");
    QFont::insertSubstitution(japanese, QStringLiteral("Meiryo"));
    QFont tipFont;
    tipFont.setFamilies({QStringLiteral("Meiryo")});
    QToolTip::setFont(tipFont);
    CustomTranslator assistTranslator;
    CustomTranslator libraryTranslator;
    assistTranslator.LoadTranslation(&app, QStringLiteral("AssistedScan_"));
    libraryTranslator.LoadTranslation(&app, QStringLiteral("QtLib_"));
    // The magnification box reads and writes a decimal point in English.
    const bool englishUi = TranslatorFile::IsEnglishLanguage();
    int rc = 0;
    {
        AssistedScanMode window(QString::fromLocal8Bit(pipeName), englishUi);
#ifdef SCANASSIST_TEST_DRIVERS
        if (const char* drive = Env("SCANASSIST_UI")) {
            const char* log = Env("SCANASSIST_LOG");
            DriveWindow(window, drive, log ? log : "/dev/null");
        }
#endif
        rc = app.exec();
    }
    QFont::removeSubstitutions(japanese);
    return rc;
}
