#include "tools/fwlogtool/ErrorReporter.h"

#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/TraceLog.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/ui/MessageBox.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace fwlogtool {

namespace {

int g_autoRetries = 0;
unsigned g_autoRetryWaitMs = 1000;

void SetExitCodeAndReport(int id) {
    RunSettings& s = Settings();
    s.exitCode = 5000 - id;
    if (s.errorsToResultFile && !WriteErrorReport(id)) s.exitCode -= 1000;
}

const char* const kRule = "--------------------------------------------------------\r\n";

}  // namespace

void SetAutoRetryWait(unsigned milliseconds) { g_autoRetryWaitMs = milliseconds; }

void ShowErrorMessage(int id) {
    LoadErrorText(id);
    if (Settings().interactive) {
        const std::string text = MessageBuffer2();
        LoadMessageText(kCaptionMessage);
        plat::MessageBoxA(nullptr, text.c_str(), MessageBuffer1().c_str(),
                          plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST | plat::MB_SETFOREGROUND);
    }
    SetExitCodeAndReport(id);
}

int AskRetryMessage(int id) {
    LoadErrorText(id);
    int answer;
    if (Settings().interactive) {
        const std::string text = MessageBuffer2();
        LoadMessageText(kCaptionMessage);
        answer = plat::MessageBoxA(nullptr, text.c_str(), MessageBuffer1().c_str(),
                                   plat::MB_ABORTRETRYIGNORE | plat::MB_ICONWARNING | plat::MB_TOPMOST |
                                       plat::MB_SETFOREGROUND);
    } else if (g_autoRetries > 16) {
        answer = plat::IDIGNORE;
    } else {
        ++g_autoRetries;
        std::this_thread::sleep_for(std::chrono::milliseconds(g_autoRetryWaitMs));
        answer = plat::IDRETRY;
    }
    SetExitCodeAndReport(id);
    return answer;
}

int WriteErrorReport(int code) {
    const RunSettings& s = Settings();
    plat::SYSTEMTIME now{};
    plat::GetLocalTime(&now);
    const int shown = code >= 5000 ? 5000 - code : code;
    char line[256];
    std::string report;
    if (s.toolMode) {
        std::snprintf(line, sizeof line, " Error detection (%d) : %s Firmware Log Collect\r\n", shown,
                      s.executionScannerName.c_str());
        report = std::string(kRule) + line + kRule;
        std::snprintf(line, sizeof line, "%04d/%02d/%02d %02d:%02d:%02d\r\n", now.wYear, now.wMonth, now.wDay,
                      now.wHour, now.wMinute, now.wSecond);
        report += line;
    } else {
        std::snprintf(line, sizeof line, "Date = %04d/%02d/%02d\r\nTime = %02d:%02d:%02d\r\n", now.wYear, now.wMonth,
                      now.wDay, now.wHour, now.wMinute, now.wSecond);
        report = line;
        std::string part;
        AppendProgramVersion(part);
        report += part;
        AppendOsVersion(part);
        report += part;
        AppendScannerLists(part);
        report += part;
        report += "Execution scanner name = " + s.executionScannerName + "\r\n\r\n";
        std::snprintf(line, sizeof line, " Error detection (%d) : Firmware Log Collect\r\n", shown);
        report += std::string(kRule) + line + kRule;
    }
    if (code >= 5001 && code <= 5013) {
        report += "\r\nINITIAL ERROR=\r\n" + MessageBuffer2();
        if (code == 5009 && BusyScannerSeen()) {
            report += "\r\n";
            LoadMessageText2(5061);
            report += MessageBuffer2() + "\r\n";
            LoadMessageText2(5062);
            report += MessageBuffer2();
        }
    } else if (code == 5014) {
        report += "\r\nINITIAL WARNING=\r\n" + MessageBuffer2();
    } else if (code == 5020) {
        report += "\r\nCOMMANDLINE ERROR=\r\n" + MessageBuffer2();
    } else if (code == -1000) {
        report += "\r\nLog File Output error.\r\n";
    } else if (code == -30) {
        report += "\r\nBOOT CHECK=\r\n" + s.detailText;
    } else if (code == -10 || code == -20) {
        report += "\r\nDEVICE CHECK=\r\n" + s.detailText;
    } else if (code == -3 || code == -13) {
        report += "\r\nCOMMAND ERROR=\r\n" + s.detailText;
    } else if (code == -4) {
        report += "\r\nRETURN CODE ERROR=\r\n" + s.detailText;
    } else {
        LoadMessageText2(5032);
        std::snprintf(line, sizeof line, "\r\n\r\nUnknown error. (Error Code : %d)\r\n", code);
        report += "\r\n" + MessageBuffer2() + line;
    }
    report += s.toolMode ? "\r\n\r\n\r\n" : "\r\n\r\n" + std::string(80, '=') + "\r\n";

    const std::string folder = plat::DirName(s.resultFilePath);
    if (!folder.empty() && !plat::DirectoryExists(folder) && !plat::CreateDirectories(folder)) return 0;
    if (AppendTextToFile(s.resultFilePath, report)) return 1;
    // A folder the user named is the only place written to.
    if (s.commandLineFlags & kFlagOutputFolder) return 0;
    const std::string desktop =
        plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::Desktop), plat::BaseName(s.resultFilePath));
    return AppendTextToFile(desktop, report);
}

}  // namespace fwlogtool
