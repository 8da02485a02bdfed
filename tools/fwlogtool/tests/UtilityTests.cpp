// Text helpers and the final message of a user-level run.
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/Utilities.h"
#include "tools/fwlogtool/render/Inquiry.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

namespace fwlogtool {
namespace {

TEST(Utilities, FileNameCharactersAndWildcards) {
    for (const char* good : {"ScannerLog.log", "a b-c_d(1).txt", "\x83\x65\x83\x58\x83\x67.log", ""})
        EXPECT_EQ(CheckFileNameCharacters(good), 0) << good;
    for (const char* bad : {"a?b", "a*b", "dir\\x", "dir/x", "c:x", "a\"b", "a<b", "a>b", "a|b", "tab\there"})
        EXPECT_EQ(CheckFileNameCharacters(bad), 1005) << bad;
    EXPECT_EQ(HasWildcard("ab?"), 1);
    EXPECT_EQ(HasWildcard("ab*"), 0);
    char buffer[8] = "xxxxxxx";
    CopyStringToBuffer("abc", buffer);
    EXPECT_STREQ(buffer, "abc");
}

TEST(Utilities, SerialBlockLettersSkipLettersThatLookLikeDigits) {
    std::string letters;
    for (int block = 10; block <= 29; ++block) letters += SerialBlockLetter(block);
    EXPECT_EQ(letters, "ABCDEFGHJKLMNPRTUVWY");
    for (int other : {0, 9, 30, -1}) EXPECT_STREQ(SerialBlockLetter(other), "Z");
}

TEST(FinalMessage, FollowsTheRunResult) {
    plat::SetMessageBoxHeadless(true);
    SetJapaneseMessages(false);
    ResetSettings();
    Settings().interactive = true;
    Settings().lastErrorText = "the last error";
    struct Case {
        int result;
        bool forced;
        std::string text;
    };
    const Case cases[] = {
        {1, false, "The collection of the firmware logs was completed."},
        {1, true, "The collection of the firmware logs was completed.\r\nPlease reboot a scanner.\r\nIt is because the forced opening command was executed."},
        {-1000, false, "\r\nLog File Output error.\r\n"},
        {-13, false, "the last error"},
        {-4, false, std::string(kGeneralEnglish[2].text) + "\n\nUnknown error. (Error Code : -4)"},
    };
    ASSERT_EQ(kGeneralEnglish[2].id, 5032);
    for (const Case& c : cases) {
        plat::ClearShownMessageBoxes();
        Settings().forcedReleaseUsed = c.forced;
        ShowLogOutputError(c.result);
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text) << c.result;
        EXPECT_EQ(boxes[0].caption, "Firmware log collection");
    }
    plat::ClearShownMessageBoxes();
    Settings().interactive = false;
    ShowLogOutputError(-1000);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

}  // namespace
}  // namespace fwlogtool
