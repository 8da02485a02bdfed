#include "tools/fwlogtool/FwlogtoolApp.h"

#include "tools/fwlogtool/CommandLine.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/ErrorReporter.h"
#include "tools/fwlogtool/Exclusion.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/TraceLog.h"
#include "tools/fwlogtool/Commands.h"
#include "tools/fwlogtool/UserLevelRun.h"
#include "tools/fwlogtool/ProgressWindow.h"
#include "tools/fwlogtool/analysis/AnalyzeCab.h"
#include "tools/fwlogtool/render/Inquiry.h"

#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/config/Ini.h"
#include "platform/ui/MessageBox.h"

#include <cstdlib>
#include <chrono>
#include <memory>
#include <thread>

namespace fwlogtool {

namespace {

RunSettings g_settings;

// LEVEL: exactly "USER_MODE" is the user level; any other value is read as a
// hexadecimal number whose low 8 bits are the level.
bool ReadDeveloperLevel(const std::string& iniPath) {
    char level[64] = {};
    plat::GetPrivateProfileString("DEVELOPER", "LEVEL", "USER_MODE", level, sizeof level, iniPath.c_str());
    if (std::string(level) == "USER_MODE") return false;
    return (std::strtoul(level, nullptr, 16) & 0xFF) != 0;
}

int ReadIniInt(const char* key, const std::string& iniPath) {
    return static_cast<int>(plat::GetPrivateProfileInt("DEVELOPER", key, 0, iniPath.c_str()));
}

}  // namespace

int WaitForScannerRelease() {
    for (int index = 0; index < GetScannerCount(); ++index) {
        for (int checks = 0;; ++checks) {
            int busy = 0;
            if (LockCommandMutex(&busy, index) != 0) {
                ShowErrorMessage(5010);
                FreeBuffer();
                return 0;
            }
            if (!busy) break;
            if (checks >= 30) {
                ShowErrorMessage(5011);
                FreeBuffer();
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return 1;
}

RunSettings& Settings() { return g_settings; }
void ResetSettings() { g_settings = RunSettings{}; }

CfwlogtoolApp::CfwlogtoolApp(std::string programPath, std::vector<std::string> args)
    : programPath_(std::move(programPath)), args_(std::move(args)) {}

bool CfwlogtoolApp::InitInstance() {
    ResetSettings();
    RunSettings& s = Settings();
    SetJapaneseMessages(false);
    LoadMessageText(kCaptionMessage);
    plat::GetLocalTime(&s.startTime);

    s.programFolder = plat::DirName(programPath_);
    std::string base = plat::BaseName(programPath_);
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    s.programBaseName = base;
    s.resultFilePath = plat::JoinPath(s.programFolder, "Result.log");
    SetProgramPath(programPath_);
    std::string osLine;
    AppendOsVersion(osLine);
    s.wow64 = false;  // a native build never runs under WOW64
    SetWow64Form(s.wow64);
    for (const std::string& a : args_) s.commandLineText += (s.commandLineText.empty() ? "" : " ") + a;

    s.commandLineFlags = ParseCommandLine(args_);
    if (s.commandLineFlags & kFlagError) {
        s.interactive = true;
        ShowErrorMessage(5020);
        return false;
    }
    s.interactive = !(s.commandLineFlags & kFlagSilent);
    s.errorsToResultFile = true;
    s.toolMode = (s.commandLineFlags & kFlagToolMode) != 0;

    if (s.codeDisplayValue != 0) {
        if (s.interactive && !s.toolMode) ShowResultMessage(s.codeDisplayValue);
        s.exitCode = s.codeDisplayValue;
        return false;
    }

    if (!(s.commandLineFlags & kFlagLogName)) s.outputLogName = kDefaultLogName;
    s.outputLogPath = (s.commandLineFlags & kFlagOutputFolder) ? plat::JoinPath(s.outputFolder, s.outputLogName)
                                                               : plat::JoinPath(s.programFolder, s.outputLogName);
    s.iniPath = plat::JoinPath(s.programFolder, s.programBaseName + ".ini");

    s.developer = ReadDeveloperLevel(s.iniPath);
    s.traceEnabled = ReadIniInt("LOG", s.iniPath) == 1;
    s.analyzerStart = ReadIniInt("OSC", s.iniPath) == 1;
    s.noPacking = ReadIniInt("NOCAB", s.iniPath) == 1;
    s.forcedReleaseAllowed = ReadIniInt("FORCED", s.iniPath) == 1;

    if (s.toolMode) {
        s.interactive = false;
        s.developer = true;
        s.traceEnabled = false;
        s.resultFilePath = s.outputLogPath;
    } else {
        s.resultFilePath = plat::JoinPath(plat::DirName(s.outputLogPath), "Result.log");
    }

    SetJapaneseMessages(plat::PRIMARYLANGID(plat::GetUserDefaultLangID()) == plat::LANG_JAPANESE);
    LoadMessageText(kCaptionMessage);

    if (!s.developer && s.analyzerStart && s.interactive) {
        std::unique_ptr<CAnalyzeCabDlg> analyzer(CreateAnalyzeCabDlg());
        if (!analyzer) {
            ShowErrorMessage(5004);
            return false;
        }
        analyzer->DoModal();
        return false;
    }

    if (!CloseScannerApplications()) return false;
    capturePrepared_ = true;
    if (CheckTwainNotRunning() != 0) return false;
    ReadModelList();
    AllocBuffer();
    if (!DetectScanners()) {
        FreeBuffer();
        return false;
    }
    if (!WaitForScannerRelease()) return false;

    if (s.developer && s.interactive) {
        std::unique_ptr<CIniSetDlg> dialog(CreateIniSetDlg());
        if (!dialog) {
            ShowErrorMessage(5004);
            return false;
        }
        s.outputFolder = plat::DirName(s.outputLogPath);
        s.outputLogName = plat::BaseName(s.outputLogPath);
        if (s.outputFolder != s.programFolder) s.commandLineFlags |= kFlagOutputFolder;
        dialog->DoModal();
        return false;
    }

    if (ConfirmCollection() != plat::IDYES) {
        s.exitCode = 1;
        return false;
    }
    s.runResult = 0;
    s.workerFinished = false;
    // The worker runs on its own thread; an interactive run shows the
    // progress window until the worker has finished, a silent one (or one
    // without a display) just waits for it.
    std::thread worker([] { CollectionWorker(); });
    if (s.interactive) RunProgressWindow();
    worker.join();
    ShowLogOutputError(s.runResult);
    return false;
}

int CfwlogtoolApp::ExitInstance() {
    RunSettings& s = Settings();
    FreeBuffer();
    CloseStillImage();
    UnloadAspi();
    ReleaseCommandMutexes();
    if (capturePrepared_) GiveScannerBackToCaptureApplication();
    if (s.toolMode && s.exitCode < 0) s.exitCode = -1;
    return s.exitCode;
}

int RunFwlogtool(const std::string& programPath, const std::vector<std::string>& args) {
    CfwlogtoolApp app(programPath, args);
    app.InitInstance();
    return app.ExitInstance();
}

}  // namespace fwlogtool
