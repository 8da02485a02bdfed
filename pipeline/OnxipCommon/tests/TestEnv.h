// What the OnxipCommon tests share: the process's log file (its name, once
// set, stays for the life of the process, so one file serves every test of
// the program and is emptied before each test) and a fixture that brings
// the library into use around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace onxtest {

// The folder and the log file of this test program (set up on first use).
const std::string& LogFolder();
const std::string& LogFile();

// The log's text, and its lines without their "\r\n".
std::string ReadLog();
std::vector<std::string> LogLines();

// Matches text against a pattern in which '#' is one decimal digit, '@' one
// or more upper-case hex digits, '*' any run of characters (also none) and
// every other character itself.
bool Matches(const std::string& text, const std::string& pattern);

// True for a log line without its line end: "yyyy/mm/dd hh:mm:ss.mmm,
// 0xTHREAD, 0xLEVEL, message"; gives the message.
bool IsLogLine(const std::string& line, std::string* message = nullptr);

// Files in the log folder whose names end in suffix.
std::vector<std::string> FilesEndingWith(const std::string& suffix);

// Empties the log folder and restores the log defaults (mask 0x3, 10 MB,
// mode 1 so that level-8 lines never stop a debugger).
void ResetLog();

class OnxipCommonTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace onxtest

// The second module of the tests: it allocates, frees and logs through
// OnxipCommon on its own account.
extern "C" {
void* PeerAlloc(unsigned size);
int PeerFree(void* block);
void PeerLogLines(unsigned level, int count, int threadTag);
}
