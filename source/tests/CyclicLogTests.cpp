// The cyclic log writes numbered events through onxDLog while its server runs.
#include "source/core/CyclicLog.h"
#include "source/core/CustomVocabulary.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace twsource;

// Starts the log server library, sends events through the output functions, stops it and reads the
// log file back as text. The library must be running for an event to be written; calls made before
// it starts or after it ends leave no line. The fixture ends the library after each test, because
// the running state is shared by the whole process.
std::string CyclicLogText() {
    return plat::test::ReadFile(
        plat::JoinPath(plat::test::CurrentStateRoot(), "ProgramData/Korvane/onxDLog/onxDLog.log"));
}

class CyclicLogTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so no server is left over for the next test. The tests also
    // call it themselves, so it must tolerate a second call.
    void TearDown() override { EndLogServerLibrary(); }
};

TEST_F(CyclicLogTest, EventsWithTheirNumbersAndValues) {
    ASSERT_TRUE(StartLogServerLibrary(KORVANE_SOURCE_BIN_DIR));
    EXPECT_TRUE(isLogServerRunning());
    EXPECT_TRUE(StartLogServerLibrary(KORVANE_SOURCE_BIN_DIR));  // already running

    TW_CAPABILITY cap{CAP_EXT_OUTERRORMSG2, TWON_ONEVALUE, nullptr};
    outputStCyclicLog(LOG_OPENDS_START);
    outputEdCyclicLog(LOG_OPENDS_END, 0);
    // The cast is needed because the value is above the largest int; the log must show the same
    // eight hex digits again.
    outputErrCodeCyclicLog(LOG_ERROR_REPORT, 9, static_cast<int>(0xC00003EA), 0x80522);
    capCyclicLog(LOG_CAPABILITY_START, MSG_GET, &cap, 0);
    capCyclicLog(LOG_CAPABILITY_END, MSG_RESETALL, &cap, 0);
    // Not written: other call modes, other MSGs, no capability.
    capCyclicLog(LOG_CAPABILITY_START, MSG_SET, &cap, 1);
    capCyclicLog(LOG_CAPABILITY_START, MSG_GETFIRST, &cap, 0);
    capCyclicLog(LOG_CAPABILITY_START, MSG_GET, nullptr, 0);

    EndLogServerLibrary();
    EXPECT_FALSE(isLogServerRunning());
    EXPECT_FALSE(isLogLibraryLoaded());
    outputStCyclicLog(LOG_CLOSEDS_START);  // nothing without the server

    std::string log = CyclicLogText();
    // The leading space and the closing line break pin down the whole tail of the line, so an
    // extra value after the number would fail.
    EXPECT_NE(log.find(" 0x000003EA\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0x000003EB 0x00000000\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0xC00005F7 0x00000009 0xC00003EA 0x00080522\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0x000003EE \"MSG_GET\" 0x00008113\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0x000003EF \"MSG_RESETALL\" 0x00008113\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("MSG_SET"), std::string::npos) << log;
    EXPECT_EQ(log.find("MSG_GETFIRST"), std::string::npos) << log;
    EXPECT_EQ(log.find("0x000003EC"), std::string::npos) << log;
    size_t lines = 0;
    for (char c : log) lines += c == '\n';
    // Five of the nine calls are written: start, end, error and two capability events. The three
    // filtered ones and the one after the end add nothing.
    EXPECT_EQ(lines, 5u);
}

TEST_F(CyclicLogTest, MissingLibraryLeavesTheServerStopped) {
    EXPECT_FALSE(StartLogServerLibrary(plat::test::MakeTempDir("nolog")));
    EXPECT_FALSE(isLogServerRunning());
    EXPECT_FALSE(isLogLibraryLoaded());
    outputStCyclicLog(LOG_OPENDS_START);
    EndLogServerLibrary();  // nothing loaded: nothing to do
    EXPECT_TRUE(CyclicLogText().empty());
}

// The result counts the characters stored without the terminator: 100 characters into 32 bytes
// give 31, and 300 digits into 256 bytes give 255.
TEST(CyclicLogFormat, FixedBuffersAreBoundedAndTerminated) {
    char b32[32];
    EXPECT_EQ(formatText32(b32, "%s-%d", "abc", 7), 5);
    EXPECT_STREQ(b32, "abc-7");
    EXPECT_EQ(formatText32(b32, "%s", std::string(100, 'y').c_str()), 31);
    EXPECT_EQ(std::string(b32), std::string(31, 'y'));
    char b256[256];
    EXPECT_EQ(formatText256(b256, "%0300d", 1), 255);
    EXPECT_EQ(b256[255], '\0');
}

}  // namespace
