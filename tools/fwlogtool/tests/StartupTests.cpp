// Start-up of fwlogtool: command line, INI file, user level, language and
// exit codes, through the same start-up the program runs.
#include "tools/fwlogtool/CommandLine.h"
#include "tools/fwlogtool/Exclusion.h"
#include "tools/fwlogtool/FwlogtoolApp.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fwlogtool {
namespace {

namespace fs = std::filesystem;

// Fixture that runs the program's start-up inside the test process and inspects what it leaves
// behind: the shared settings, the recorded message boxes and the return code. Each test gets its
// own temporary program folder, where it may place an INI file before the run. Settings and boxes
// are global to the process, so SetUp clears the boxes, and tests that start up or parse
// repeatedly reset what they compare.
class Startup : public ::testing::Test {
protected:
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both are removed. A test can then
    // choose the language through LANG alone.
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        ::setenv("LANG", "en_US.UTF-8", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        folder_ = plat::test::MakeTempDir("prog");
        // Just a path: no program is placed there. The start-up derives its folder from it, which
        // is where the INI file and default logs are expected.
        program_ = folder_ + "/fwlogtool";
    }
    // Replaces any earlier INI file and closes it before returning, so a run started next reads
    // the complete text.
    void WriteIni(const std::string& text) { std::ofstream(folder_ + "/fwlogtool.ini") << text; }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : plat::ShownMessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    std::string folder_;
    std::string program_;
};

TEST_F(Startup, CommandLineOptions) {
    const std::string cwd = plat::test::MakeTempDir("cwd");
    // The folders sit in different places on purpose: a -p folder is looked up from the current
    // directory, the folder part of a -l name from the program folder.
    fs::create_directories(cwd + "/out");
    fs::create_directories(cwd + "/DESKTOP");
    fs::create_directories(folder_ + "/logs");
    plat::test::WriteFile(cwd + "/plain.txt", "a file");
    struct Case {
        std::vector<std::string> args;
        unsigned flags;
        const char* logName;  // null: not checked
    };
    // The flags combine: 0x02 is present in each row, -s adds 0x01, -l 0x04, -p 0x08 and -t 0x10,
    // so -s with -t gives 0x13. An error gives 0x82 and drops the bits of options already read.
    // Repeating an option is accepted, four arguments are not. A -l name with a missing or outside
    // folder is ignored, while a bad -p folder is an error.
    const Case cases[] = {
        {{}, 0x02, ""},
        {{"-s"}, 0x03, nullptr},
        {{"-s", "-t"}, 0x13, nullptr},
        {{"-sx"}, 0x82, nullptr},
        {{"-s", "-s"}, 0x03, nullptr},
        {{"-s", "-t", "-s", "-t"}, 0x82, nullptr},
        {{"hello"}, 0x82, nullptr},
        {{"-lname.log"}, 0x82, nullptr},
        {{"-l name.log"}, 0x06, "name.log"},
        {{"-l  logs\\run.log "}, 0x06, "logs/run.log"},
        {{"-l nofolder/run.log"}, 0x02, ""},
        {{"-l ../escape.log"}, 0x02, ""},
        {{"-l "}, 0x02, ""},
        {{"-t", "-t"}, 0x12, nullptr},
        {{"-tx"}, 0x82, nullptr},
        {{"-p nowhere"}, 0x82, nullptr},  // no such folder: an error, not the program folder
        {{"-p plain.txt"}, 0x82, nullptr},
        {{"-pout"}, 0x82, nullptr},
        {{"-d;5"}, 0x02, nullptr},
    };
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole process; it is put back at the end of the test.
    fs::current_path(cwd);
    for (const Case& c : cases) {
        // Without the reset, a log name from one row would still be there in the next. The program
        // folder is set after it for the same reason.
        ResetSettings();
        Settings().programFolder = folder_;
        EXPECT_EQ(ParseCommandLine(c.args), c.flags) << ::testing::PrintToString(c.args);
        if (c.logName) {
            EXPECT_EQ(Settings().outputLogName, c.logName) << ::testing::PrintToString(c.args);
        }
    }
    // Output folders: an existing folder, the desktop, and a folder named DESKTOP here.
    ResetSettings();
    // 0x0A is 0x02 with the -p bit 0x08. The trailing backslash is cut from the stored folder.
    EXPECT_EQ(ParseCommandLine({"-p out\\"}), 0x0Au);
    EXPECT_EQ(Settings().outputFolder, "out");
    // With the real folder gone, the word DESKTOP means the user's desktop. Once it is created
    // again below, the existing folder wins.
    fs::remove(cwd + "/DESKTOP");
    ResetSettings();
    EXPECT_EQ(ParseCommandLine({"-p C:"}), 0x0Au);
    EXPECT_EQ(Settings().outputFolder, plat::GetSpecialFolder(plat::SpecialFolder::Desktop));
    ResetSettings();
    EXPECT_EQ(ParseCommandLine({"-p DESKTOP"}), 0x0Au);
    EXPECT_EQ(Settings().outputFolder, plat::GetSpecialFolder(plat::SpecialFolder::Desktop));
    fs::create_directories(cwd + "/DESKTOP");
    ResetSettings();
    EXPECT_EQ(ParseCommandLine({"-p DESKTOP"}), 0x0Au);
    EXPECT_EQ(Settings().outputFolder, "DESKTOP");
    // Code display values.
    ResetSettings();
    ParseCommandLine({"-dx;-10"});
    // The value is what follows the semicolon. Without one, as in -d10, it stays 0.
    EXPECT_EQ(Settings().codeDisplayValue, -10);
    ResetSettings();
    ParseCommandLine({"-d10"});
    EXPECT_EQ(Settings().codeDisplayValue, 0);
    fs::current_path(before);
}

TEST_F(Startup, CommandLineErrorIsShownInEnglishAndEndsTheRun) {
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    // Four arguments are one too many. The caption is English although LANG asks for Japanese,
    // unlike in the test of a normal Japanese run.
    EXPECT_EQ(RunFwlogtool(program_, {"-s", "-s", "-s", "-s"}), -20);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"CommandLine Error"});
    EXPECT_EQ(plat::ShownMessageBoxes()[0].caption, "Firmware log collection");
    EXPECT_FALSE(fs::exists(folder_ + "/Result.log"));
}

TEST_F(Startup, CodeDisplayShowsTheCodeAndEndsWithIt) {
    // A level that would set the developer flag, so that finding it false afterwards shows the
    // file was not read.
    WriteIni("[DEVELOPER]\nLEVEL=1\n");
    EXPECT_EQ(RunFwlogtool(program_, {"-d;-10"}), -10);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"\r\nDEVICE CHECK=\r\n"});
    EXPECT_FALSE(Settings().developer);  // ended before the INI file is read
    // Boxes pile up across runs, so the list is emptied before the silent run is checked for
    // having shown none.
    plat::ClearShownMessageBoxes();
    EXPECT_EQ(RunFwlogtool(program_, {"-s", "-d;-10"}), -10);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(RunFwlogtool(program_, {"-t", "-d;-10"}), -1);  // tool mode returns -1 for any negative code
}

TEST_F(Startup, DefaultsWithoutIniFile) {
    RunFwlogtool(program_, {});
    const RunSettings& s = Settings();
    EXPECT_EQ(s.outputLogPath, folder_ + "/ScannerLog.log");
    EXPECT_EQ(s.resultFilePath, folder_ + "/Result.log");
    EXPECT_EQ(s.iniPath, folder_ + "/fwlogtool.ini");
    EXPECT_FALSE(s.developer);
    EXPECT_TRUE(s.interactive);
    EXPECT_TRUE(s.errorsToResultFile);
}

TEST_F(Startup, LevelAndDeveloperKeys) {
    // The level is not read as a plain decimal number: FF counts as developer, 100 as user.
    // USER_MODE is accepted in either case.
    const std::pair<const char*, bool> levels[] = {
        {"USER_MODE", false}, {"user_mode", false}, {"100", false}, {"0", false}, {"1", true}, {"FF", true}};
    for (const auto& [level, developer] : levels) {
        WriteIni(std::string("[DEVELOPER]\nLEVEL=") + level + "\nLOG=1\nOSC=0\nNOCAB=1\nFORCED=1\n");
        RunFwlogtool(program_, {"-s"});
        EXPECT_EQ(Settings().developer, developer) << level;
        EXPECT_TRUE(Settings().traceEnabled);
        EXPECT_TRUE(Settings().noPacking);
        EXPECT_TRUE(Settings().forcedReleaseAllowed);
    }
    // Tool mode: developer level, no trace, errors into the output log itself.
    RunFwlogtool(program_, {"-t"});
    EXPECT_TRUE(Settings().developer);
    // The INI file from the loop still says LOG=1; tool mode overrides it.
    EXPECT_FALSE(Settings().traceEnabled);
    EXPECT_FALSE(Settings().interactive);
    EXPECT_EQ(Settings().resultFilePath, Settings().outputLogPath);
}

TEST_F(Startup, OutputPathsFromTheCommandLine) {
    const std::string out = plat::test::MakeTempDir("out");
    fs::create_directories(folder_ + "/sub");
    // The two options combine: the -l name with its folder is appended to the -p folder, and
    // Result.log goes beside the log.
    RunFwlogtool(program_, {"-s", "-l sub\\mine.log", "-p " + out});
    EXPECT_EQ(Settings().outputLogPath, out + "/sub/mine.log");
    EXPECT_EQ(Settings().resultFilePath, out + "/sub/Result.log");
    // The missing folder drops the -l name, and the default returns to the program folder. Nothing
    // of the previous run's -p carries over.
    RunFwlogtool(program_, {"-l none\\mine.log"});
    EXPECT_EQ(Settings().outputLogPath, folder_ + "/ScannerLog.log");
    // A folder whose name holds the letters of other options is still the -p folder.
    const std::string odd = out + "/my-scans-today-list";
    fs::create_directories(odd);
    // The name contains -s, -t and -l, so a search for option letters inside an argument would go
    // astray here.
    RunFwlogtool(program_, {"-s", "-p " + odd});
    EXPECT_EQ(Settings().outputLogPath, odd + "/ScannerLog.log");
}

// An OSC start opens the pack analyzer and ends when it is closed.
TEST_F(Startup, AnalyzerStartOpensTheAnalyzer) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform plugin is chosen when the Qt application object is created, so the variable has
    // to be set before this call.
    ASSERT_TRUE(plat::PrepareWidgetThread());
    WriteIni("[DEVELOPER]\nOSC=1\n");
    bool shown = false;
    // Queued before the run, because RunFwlogtool returns only after the dialog closes. The
    // callback fires once the dialog's event loop is turning.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "130" && w->isVisible()) {
                shown = true;
                // OSC user mode: three pages and the collection button enabled.
                EXPECT_EQ(w->findChild<QTabWidget*>("1004")->count(), 3);
                EXPECT_TRUE(w->findChild<QPushButton*>("1005")->isEnabled());
                // Closes the dialog from inside its own event loop, which lets RunFwlogtool
                // return.
                static_cast<QDialog*>(w)->reject();
            }
    });
    RunFwlogtool(program_, {});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Startup, JapaneseUserGetsJapaneseTexts) {
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    RunFwlogtool(program_, {});
    const auto boxes = plat::ShownMessageBoxes();
    // Must be fatal, since back() on an empty list is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "ファームウェアログ収集");
}

TEST_F(Startup, TheCrossToolMutexIsHeldForTheRunAndReleasedAtExit) {
    CfwlogtoolApp app(program_, {"-s"});
    app.InitInstance();
    // Creating a mutex whose name exists succeeds and reports that through the last error, so the
    // error is read before any other call can change it.
    plat::HANDLE probe = plat::CreateMutex(nullptr, plat::FALSE, kRomUpMutexName);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
    // The probe must be closed before ExitInstance: an open handle keeps the named mutex alive,
    // and the second probe would still find it.
    plat::CloseHandle(probe);
    app.ExitInstance();
    probe = plat::CreateMutex(nullptr, plat::FALSE, kRomUpMutexName);
    EXPECT_NE(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
    plat::CloseHandle(probe);
}

TEST_F(Startup, CaptureRecordLayout) {
    // Left uninitialised, so the zero fields checked below have to be written by
    // BuildCaptureRecord itself.
    unsigned char record[kCaptureRecordSize];
    BuildCaptureRecord(1, record);
    // Reads four bytes, lowest first: 0A 00 00 00 gives 10. The top byte is made unsigned before
    // the shift so that it cannot run into the sign bit.
    auto u32 = [&](int at) {
        return record[at] | record[at + 1] << 8 | record[at + 2] << 16 | unsigned(record[at + 3]) << 24;
    };
    EXPECT_EQ(u32(0), 1u);
    EXPECT_EQ(u32(8), 10u);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 12), "fwlogtool");
    EXPECT_EQ(u32(112), 1u);
    EXPECT_EQ(u32(116), plat::GetCurrentProcessId());
    for (int at : {4, 120, 124, 640}) EXPECT_EQ(u32(at), 0u);
    BuildCaptureRecord(0, record);
    EXPECT_EQ(u32(0), 0u);
}

// The installed program beside its INI file.
TEST(FwlogtoolProgram, EndsWithTheCommandLineError) {
    const std::string exe = std::string(FWLOGTOOL_BIN) + "/fwlogtool";
    // The program reads its INI file from its own folder, so the run needs it there.
    ASSERT_TRUE(fs::exists(std::string(FWLOGTOOL_BIN) + "/fwlogtool.ini"));
    plat::STARTUPINFO si{};
    plat::PROCESS_INFORMATION pi{};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string cmd = plat::BuildCommandLine({exe, "bogus"});
    ASSERT_TRUE(plat::CreateProcess(exe.c_str(), cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi));
    plat::WaitForSingleObject(pi.hProcess, plat::INFINITE);
    plat::DWORD code = 0;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    // A process exit status keeps just its low 8 bits on POSIX systems, so both sides are masked:
    // -20 becomes 236.
    EXPECT_EQ(static_cast<std::int32_t>(code) & 0xFF, (-20) & 0xFF);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
}

}  // namespace
}  // namespace fwlogtool

#include "tools/fwlogtool/TraceLog.h"

namespace fwlogtool {
namespace {

TEST(VersionReport, NamesTheProgramAndTheSystem) {
    ResetSettings();
    Settings().commandLineText = "-s -t";
    SetProgramPath(std::string(FWLOGTOOL_BIN) + "/fwlogtool");
    std::string text;
    AppendProgramVersion(text);
    EXPECT_EQ(text, "Program(fwlogtool) Version : 1.0.0.0\r\n  CommandLine = -s -t\r\n");
    SetProgramPath(plat::test::MakeTempDir("none") + "/fwlogtool");
    AppendProgramVersion(text);
    // The path now names no existing program, so no version is found. The text is emptied rather
    // than kept from the previous call, despite the name of the function.
    EXPECT_EQ(text, "");
    AppendOsVersion(text);
    EXPECT_EQ(text, "OS Version : Unknown OS version 10.0\r\n");
    EXPECT_FALSE(Settings().oldSystem);
}

}  // namespace
}  // namespace fwlogtool
