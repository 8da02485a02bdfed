/*
 * Drives CImpLog against real files in fresh temporary folders: a log is opened with a path, mode
 * bits, a disable flag and optional rotation limits, written to, closed, and its file read back.
 * Body strips the opening lines, since they hold a time and the program's path and so differ
 * between runs. LineWithMode and Opens repeat the open and close cycle for one mode. The path test
 * also relies on the TMP variable and on a registry key, which it changes step by step, so the
 * order of its parts matters.
 */
#include "recognition/barimage/ImpLog.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Process.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string ReadAll(const std::string& path) { return plat::test::ReadFile(path); }

// The lines the test wrote, after the two opening lines.
std::string Body(const std::string& text) {
    std::size_t app = text.find("AppName = ");
    // Text without opening lines comes back whole, so a failed comparison shows what the file
    // really held.
    if (app == std::string::npos) return text;
    return text.substr(text.find('\n', app) + 1);
}

TEST(ImpLog, DisabledLogWritesNothing) {
    CImpLog log;
    std::string dir = plat::test::MakeTempDir();
    // A third argument of 1 disables the log, yet open_log still reports success with 1; only
    // islog and the 0 from print_log show that nothing is written.
    EXPECT_EQ(log.open_log((dir + "/a.log").c_str(), 0, 1, nullptr), 1);
    EXPECT_EQ(log.islog(), 0);
    EXPECT_EQ(log.print_log("x\n"), 0);
    EXPECT_FALSE(plat::FileExists(dir + "/a.log"));
}

TEST(ImpLog, WritesOpeningLinesAndMessages) {
    std::string dir = plat::test::MakeTempDir();
    std::string path = dir + "/trace.log";
    CImpLog log;
    ASSERT_EQ(log.open_log(path.c_str(), 0, 0, nullptr), 1);
    EXPECT_EQ(log.islog(), 1);
    plat::SetLastError(1234);
    // The result counts the bytes of the formatted message: "value 42" and its line feed make 9.
    EXPECT_EQ(log.print_log("value %d\n", 42), 9);
    EXPECT_EQ(plat::GetLastError(), 1234u);  // the caller's last error survives
    log.close_log();
    EXPECT_EQ(log.islog(), 0);
    EXPECT_EQ(log.print_log("after close\n"), 0);
    std::string text = ReadAll(path);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The file begins with an empty line.
    EXPECT_EQ(text.rfind("\n\x81\xa1 LOGGING \x8a\x4a\x8e\x6e \x81\xa1 at ", 0), 0u);
    EXPECT_NE(text.find("AppName = " + plat::ProgramFolder()), std::string::npos);
    EXPECT_EQ(Body(text), "value 42\n");
}

TEST(ImpLog, LongMessageIsCutWithLineFeed) {
    std::string dir = plat::test::MakeTempDir();
    std::string path = dir + "/long.log";
    CImpLog log;
    ASSERT_EQ(log.open_log(path.c_str(), 0, 0, nullptr), 1);
    std::string big(5000, 'x');
    // A message is limited to 4095 bytes, the last of them a line feed: 4094 letters are kept, and
    // the next message still starts on its own line.
    EXPECT_EQ(log.print_log("%s", big.c_str()), 4095);
    log.close_log();
    EXPECT_EQ(Body(ReadAll(path)), std::string(4094, 'x').append("\n"));
}

TEST(ImpLog, Win32WriterEndsLinesWithCarriageReturn) {
    std::string dir = plat::test::MakeTempDir();
    std::string path = dir + "/crlf.log";
    // The constructor argument 1 selects the writer that turns each line feed into a carriage
    // return and line feed.
    CImpLog log(1);
    ASSERT_EQ(log.open_log(path.c_str(), 0, 0, nullptr), 1);
    log.print_log("a\nb\n");
    log.close_log();
    std::string text = ReadAll(path);
    EXPECT_EQ(text.substr(text.size() - 6), "a\r\nb\r\n");
    // The opening lines go through the same conversion, so no two bare line feeds stand together
    // anywhere in the file.
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

TEST(ImpLog, RotatesToNumberedCopies) {
    std::string dir = plat::test::MakeTempDir();
    std::string path = dir + "/trace.log";
    plat::test::WriteFile(dir + "/trace-1.log", "one");
    plat::test::WriteFile(dir + "/trace-2.log", "two");
    // The opening lines hold the program's path, so the limit is set just
    // above their length, measured on a scratch log.
    std::size_t opening = 0;
    {
        CImpLog probe;
        ASSERT_EQ(probe.open_log((dir + "/probe.log").c_str(), 0, 0, nullptr), 1);
        probe.close_log();
        opening = ReadAll(dir + "/probe.log").size();
    }
    CImpLog log;
    // The limits are two numbered copies and a size 100 bytes above the opening lines. The opening
    // alone stays below it, while the 121 bytes of the first message go past it.
    tag_LogPrintEnv env{2, static_cast<int>(opening) + 100};
    ASSERT_EQ(log.open_log(path.c_str(), 0, 0, &env), 1);
    log.print_log("%s\n", std::string(120, 'a').c_str());  // the file passes the limit
    // The size is tested before a line is written, so the long line stays whole in the old file
    // and this one starts the new file.
    EXPECT_EQ(log.print_log("fresh\n"), 6);                   // this line rotates first
    log.close_log();
    // A file started by rotation gets no opening lines.
    EXPECT_EQ(ReadAll(path), "fresh\n");
    EXPECT_NE(ReadAll(dir + "/trace-1.log").find(std::string(120, 'a')), std::string::npos);
    // Copies move up by one: the old trace-1 becomes trace-2, and the former trace-2 is dropped
    // because only two are kept.
    EXPECT_EQ(ReadAll(dir + "/trace-2.log"), "one");
}

TEST(ImpLog, DeleteModeRemovesOldCopies) {
    // The earlier text is one that the opening lines (which hold the
    // program's path) cannot contain.
    const std::string earlier = "<earlier run's line>";
    std::string dir = plat::test::MakeTempDir();
    plat::test::WriteFile(dir + "/t.log", earlier);
    // Copy 3 exists without copies 1 and 2, so the removal must not stop at the first missing
    // number.
    plat::test::WriteFile(dir + "/t-3.log", earlier);
    CImpLog log;
    ASSERT_EQ(log.open_log((dir + "/t.log").c_str(), 0x01, 0, nullptr), 1);
    log.close_log();
    EXPECT_FALSE(plat::FileExists(dir + "/t-3.log"));
    EXPECT_EQ(ReadAll(dir + "/t.log").find(earlier), std::string::npos);
}

TEST(ImpLog, FailedOpenLeavesLogClosed) {
    CImpLog log;
    // A failed open returns 0 and leaves an object that can still be called; printing to it just
    // returns 0.
    EXPECT_EQ(log.open_log("/nonexistent-folder-of-test/x.log", 0, 0, nullptr), 0);
    EXPECT_EQ(log.islog(), 0);
    EXPECT_EQ(log.print_log("x\n"), 0);
}

// The line written with the mode, after the opening lines.
std::string LineWithMode(int mode) {
    std::string path = plat::test::MakeTempDir() + "/stamp.log";
    CImpLog log;
    // An ASSERT cannot be used here, because it returns without a value and this function returns
    // a string.
    EXPECT_EQ(log.open_log(path.c_str(), mode, 0, nullptr), 1);
    log.print_log("msg\n");
    log.close_log();
    return Body(ReadAll(path));
}

TEST(ImpLog, StampFormats) {
    // Bit 0x02 gives date and time to the second, and 0x40 adds two digits of fraction with or
    // without 0x02. Bit 0x200 adds no stamp alone, but together with 0x42 it replaces the date by
    // ten digits.
    struct Case {
        int mode;
        const char* pattern;
    } cases[] = {
        {0x02, "[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} : msg\n"},
        {0x42, "[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}\\| msg\n"},
        {0x40, "[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}\\| msg\n"},
        {0x242, "[0-9]{10}\\| msg\n"},
        {0x200, "msg\n"},
    };
    for (const Case& c : cases) {
        std::string line = LineWithMode(c.mode);
        EXPECT_TRUE(plat::test::MatchesPattern(line, c.pattern)) << c.mode << ": " << line;
    }
}

// Opens and closes a log with name and mode; true when it opened.
bool Opens(const char* name, int mode) {
    CImpLog log;
    if (log.open_log(name, mode, 0, nullptr) != 1) return false;
    log.close_log();
    return true;
}

TEST(ImpLog, PathByModeBits) {
    std::string root = plat::test::CurrentStateRoot();
    {
        CImpLog log;
        // Without a name the log goes to implog.txt in the state root.
        ASSERT_EQ(log.open_log(nullptr, 0, 0, nullptr), 1);
        log.close_log();
        EXPECT_TRUE(plat::FileExists(plat::JoinPath(root, "implog.txt")));
    }
    std::string dir = plat::test::MakeTempDir();
    char pid[16];
    // Mode 0x80 puts the process id between name and extension as eight hex digits, so id 4660
    // gives trace00001234.log.
    std::snprintf(pid, sizeof pid, "%08lx", static_cast<unsigned long>(plat::GetCurrentProcessId()));
    ASSERT_TRUE(Opens((dir + "/trace.log").c_str(), 0x80));
    EXPECT_TRUE(plat::FileExists(dir + "/trace" + pid + ".log"));

    std::string tmp = plat::test::MakeTempDir("tmp");
    setenv("TMP", tmp.c_str(), 1);
    ASSERT_TRUE(Opens("/nonexistent-folder-of-test/t.log", 0x10));  // folder part dropped
    EXPECT_TRUE(plat::FileExists(tmp + "/t.log"));
    // This must run before the registry key is created below: without an InstallPath, mode 0x08
    // falls back to the folder in TMP.
    ASSERT_TRUE(Opens("/nonexistent-folder-of-test/x.log", 0x08));  // no InstallPath: TMP
    EXPECT_TRUE(plat::FileExists(tmp + "/x.log"));

    std::string install = plat::test::MakeTempDir("inst");
    plat::HKEY key = nullptr;
    ASSERT_EQ(plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Ocrona", &key), 0);
    // The length includes the terminating zero, as a REG_SZ value expects.
    plat::RegSetValueEx(key, "InstallPath", 0, plat::REG_SZ, reinterpret_cast<const plat::BYTE*>(install.c_str()),
                        static_cast<plat::DWORD>(install.size() + 1));
    plat::RegCloseKey(key);
    // The same call as before now ends in the install folder, so InstallPath goes before TMP.
    ASSERT_TRUE(Opens("/nonexistent-folder-of-test/x.log", 0x08));
    EXPECT_TRUE(plat::FileExists(install + "/x.log"));

    setenv("TMP", "/nonexistent-folder-of-test", 1);
    EXPECT_FALSE(Opens("y.log", 0x10));  // the temporary folder must exist
    // The variable belongs to the whole process, so a dead folder left in it would reach the tests
    // that run later.
    unsetenv("TMP");
}

TEST(ImpLog, PathCanonical) {
    std::string cwd = std::filesystem::current_path().string();
    char rel[260] = "a.txt";
    CImpLog::PathCanonical(rel, sizeof rel);
    EXPECT_EQ(std::string(rel), cwd + "/a.txt");
    char abs[260] = "/x/y.txt";
    CImpLog::PathCanonical(abs, sizeof abs);
    EXPECT_STREQ(abs, "/x/y.txt");
    char small[8] = "b.txt";
    CImpLog::PathCanonical(small, sizeof small);
    // The path is rewritten in place and cut to the buffer: eight bytes hold the first seven
    // characters and the terminating zero.
    EXPECT_EQ(std::string(small), (cwd + "/b.txt").substr(0, 7));
}

}  // namespace
