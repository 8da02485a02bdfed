// Error reports: the logged event, the box text and the conditions under
// which a box is shown; boxes are answered headless.
#include "source/core/CyclicLog.h"
#include "source/core/ErrorMessage.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace twsource;

// These tests drive displayErrMsg and displayPaperSizeErr with hand-built conditions and check
// three outcomes: the value returned, the boxes recorded in headless mode and the line left in the
// cyclic log. The fixture starts the log server before each test and ends it afterwards, and it
// clears the recorded boxes on both sides so that counts start at zero. Tests usually begin from
// the conditions that allow a box and change one field, so a missing box can be put down to that
// field. Text formatting is checked separately, without the fixture.
class ErrorMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must precede any report: headless boxes are answered and recorded rather than left
        // waiting for a user.
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        ASSERT_TRUE(StartLogServerLibrary(KORVANE_SOURCE_BIN_DIR));
    }
    void TearDown() override {
        EndLogServerLibrary();
        plat::ClearShownMessageBoxes();
    }

    // Conditions under which a box is due.
    static ErrorMsgConditions Open() {
        ErrorMsgConditions c;
        c.scanctlOpen = true;
        c.errorMsgMode = 1;
        c.moduleFolder = KORVANE_SOURCE_BIN_DIR;
        return c;
    }

    // Rereads the whole file on each call, so a copy taken earlier does not show later reports.
    static std::string CyclicLog() {
        return plat::test::ReadFile(
            plat::JoinPath(plat::test::CurrentStateRoot(), "ProgramData/Korvane/onxDLog/onxDLog.log"));
    }
};

TEST_F(ErrorMessageTest, BoxTextEndsWithClassCodeAndLocation) {
    // The return value 1 does not prove that a box appeared, since reports without one return 1
    // too; the recorded boxes decide that.
    EXPECT_EQ(displayErrMsg(Open(), 9, static_cast<int>(0xC00003EA), 0x80522, 0xC00003EA), 1);
    auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Class 9 is padded to two hex digits, the code to eight and the location 0x80522 to six; the
    // log line pads all of them to eight.
    const std::string tail = "( 09-C00003EA-080522 )";
    // Stops the test on a short text; otherwise the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(boxes[0].text.size(), tail.size());
    EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - tail.size()), tail);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(boxes[0].text.rfind("The application requested a user-interface operation", 0), 0u);
    EXPECT_EQ(boxes[0].caption, "Korvane Scanner Driver");
    EXPECT_EQ(boxes[0].type, plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
    EXPECT_FALSE(boxes[0].displayed);
    EXPECT_NE(CyclicLog().find(" 0xC00005F7 0x00000009 0xC00003EA 0x00080522\n"), std::string::npos);
    // The headless answer is in the ui log too.
    std::string ui = plat::test::ReadFile(plat::JoinPath(plat::test::CurrentStateRoot(), "eventlog/ui.log"));
    EXPECT_NE(ui.find("( 09-C00003EA-080522 )"), std::string::npos) << ui;
}

TEST_F(ErrorMessageTest, NoBoxUnlessConnectedInModeOneAndNotSuppressed) {
    struct Case {
        bool scanctlOpen;
        int mode;
        std::uint32_t outErrorMsg2;
        // For outErrorMsg2, 0 and 2 allow the box while 1 and 3 suppress it, so the low bit
        // decides in these rows.
        bool box;
    } cases[] = {
        {true, 1, 0, true},  {true, 1, 2, true},  {false, 1, 0, false}, {true, 0, 0, false},
        {true, 2, 0, false}, {true, 1, 1, false}, {true, 1, 3, false},
    };
    // Incremented before each call, so the seven cases log 0x101 to 0x107 and each line can be
    // told apart.
    int location = 0x100;
    for (const auto& c : cases) {
        plat::ClearShownMessageBoxes();
        ErrorMsgConditions cond = Open();
        cond.scanctlOpen = c.scanctlOpen;
        cond.errorMsgMode = c.mode;
        cond.outErrorMsg2 = c.outErrorMsg2;
        bool asked = false;
        cond.languageId = [&] {
            asked = true;
            return 9u;
        };
        EXPECT_EQ(displayErrMsg(cond, 9, static_cast<int>(0xC00003E9), ++location, 0xC00003E9), 1);
        EXPECT_EQ(plat::ShownMessageBoxes().size(), c.box ? 1u : 0u) << c.scanctlOpen << c.mode << c.outErrorMsg2;
        EXPECT_EQ(asked, c.box);  // the language is asked only for a box
    }
    // Every report is logged, shown or not.
    std::string log = CyclicLog();
    for (int l = 0x101; l <= location; ++l) {
        char line[64];
        std::snprintf(line, sizeof(line), " 0xC00005F7 0x00000009 0xC00003E9 0x%08X\n", l);
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST_F(ErrorMessageTest, RetryCancelMessagesReturnTheButton) {
    for (std::uint32_t id : {MSGID_DOUBLEFEED_RETRY, MSGID_RELOADPAPER_RETRY}) {
        plat::ClearShownMessageBoxes();
        EXPECT_EQ(displayErrMsg(Open(), 100, static_cast<int>(id), 0x601B6, id), plat::IDRETRY);
        // The call above had no queued answer and got IDRETRY; this one must be queued before the
        // next call, which takes it.
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        EXPECT_EQ(displayErrMsg(Open(), 100, static_cast<int>(id), 0x601B6, id), plat::IDCANCEL);
        auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].type, plat::MB_RETRYCANCEL | plat::MB_ICONEXCLAMATION | plat::MB_TOPMOST);
        EXPECT_EQ(boxes[0].text.find("( "), std::string::npos);  // the text alone
    }
}

TEST_F(ErrorMessageTest, RightToLeftForLanguageOne) {
    ErrorMsgConditions c = Open();
    c.languageId = [] { return 1u; };
    // Code 126 differs from the message id here, and the tail shows 0000007E, so the box carries
    // the code and not the id.
    displayErrMsg(c, 3, 126, 0x8124D, 0xC0000BB9);
    auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].type & plat::MB_RTLREADING);
    EXPECT_TRUE(boxes[0].type & plat::MB_RIGHT);
    EXPECT_NE(boxes[0].text.find("( 03-0000007E-08124D )"), std::string::npos);
}

TEST_F(ErrorMessageTest, MissingLibraryOrTextShowsNothing) {
    ErrorMsgConditions c = Open();
    // A new folder without the text library; the second report below uses the real folder but an
    // id that has no text.
    c.moduleFolder = plat::test::MakeTempDir("norsc");
    EXPECT_EQ(displayErrMsg(c, 1, 101, 0x81247, 0xC0001F40), 1);
    EXPECT_EQ(displayErrMsg(Open(), 1, 101, 0x81248, 0x00000005), 1);  // an id without a text
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    // Both reports are logged although neither is shown, and their differing locations identify
    // them.
    EXPECT_NE(CyclicLog().find(" 0x00081247\n"), std::string::npos);
    EXPECT_NE(CyclicLog().find(" 0x00081248\n"), std::string::npos);
}

TEST_F(ErrorMessageTest, PaperSizeBoxByUnit) {
    struct Case {
        std::uint32_t unit;
        const char* contains;  // nullptr: no box
    } cases[] = {
        {5, "at most 2700 pixels wide and 3300 pixels long"},
        {1, "centimetres"},
        {0, "Choose a smaller paper size.\r\n"},
        {2, nullptr},
        {3, nullptr},
    };
    for (const auto& c : cases) {
        plat::ClearShownMessageBoxes();
        // Declared inside the loop, so the counts of 1 below hold per unit, including units 2 and
        // 3, which show no box.
        int restored = 0, closed = 0;
        PaperSizeErrActions actions;
        actions.paperSizeUnit = c.unit;
        actions.maxResolution = [] { return 600; };
        actions.restoreAutomaticSenseMedium = [&] { ++restored; };
        actions.closeAssistOrCancelScan = [&] { ++closed; };
        ErrorMsgConditions cond = Open();
        cond.scanctlOpen = false;  // not needed for this box
        EXPECT_EQ(displayPaperSizeErr(cond, actions), 1);
        auto boxes = plat::ShownMessageBoxes();
        if (c.contains) {
            ASSERT_EQ(boxes.size(), 1u) << c.unit;
            EXPECT_NE(boxes[0].text.find(c.contains), std::string::npos) << boxes[0].text;
            EXPECT_EQ(boxes[0].type, plat::MB_OK | plat::MB_ICONEXCLAMATION | plat::MB_TOPMOST);
        } else {
            EXPECT_TRUE(boxes.empty()) << c.unit;
        }
        EXPECT_EQ(restored, 1);
        EXPECT_EQ(closed, 1);
    }
    // Suppressed: no box, the actions still run.
    plat::ClearShownMessageBoxes();
    int restored = 0;
    PaperSizeErrActions actions;
    actions.restoreAutomaticSenseMedium = [&] { ++restored; };
    ErrorMsgConditions suppressed = Open();
    // Suppression applies to this box as well, although it does not need scanctlOpen.
    suppressed.outErrorMsg2 = 1;
    EXPECT_EQ(displayPaperSizeErr(suppressed, actions), 1);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    EXPECT_EQ(restored, 1);
}

TEST(ErrorMessageText, Format) {
    EXPECT_EQ(formatErrMsgText("Text", 9, static_cast<int>(0xC00003EA), 0x80522), "Text\r\n( 09-C00003EA-080522 )");
    // The widths are minimums: -1 prints all eight digits even in the two-digit and six-digit
    // fields. An empty text still gets the line break before the tail.
    EXPECT_EQ(formatErrMsgText("", -1, -1, -1), "\r\n( FFFFFFFF-FFFFFFFF-FFFFFFFF )");
    // The code (2 << 16) | 1 is 0x00020001, printed as one eight-digit number.
    EXPECT_EQ(formatErrMsgText("x", 4, (2 << 16) | 1, 0x81224), "x\r\n( 04-00020001-081224 )");
}

}  // namespace
