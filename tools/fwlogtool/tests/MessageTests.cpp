// The message tables and the result-message box.
#include "tools/fwlogtool/MessageTables.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <iterator>

namespace fwlogtool {
namespace {

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        SetJapaneseMessages(false);
    }
    void TearDown() override { SetJapaneseMessages(false); }
};

template <std::size_t N, std::size_t M>
void ExpectSameIds(const MessageRow (&a)[N], const MessageRow (&b)[M]) {
    ASSERT_EQ(N, M);
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(a[i].id, b[i].id) << i;
        EXPECT_NE(std::string(b[i].text), "") << b[i].id;
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(a[i].id, a[j].id) << "duplicate id " << a[i].id;
    }
}

TEST_F(Messages, LanguagesHoldTheSameIdsInTheSameOrder) {
    ExpectSameIds(kGeneralEnglish, kGeneralJapanese);
    ExpectSameIds(kStepEnglish, kStepJapanese);
    ExpectSameIds(kErrorEnglish, kErrorJapanese);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(kStepEnglish[i].id, i);
}

TEST_F(Messages, LookupFollowsTheLanguageAndKeepsTheBufferForUnknownIds) {
    LoadMessageText(5099);
    EXPECT_EQ(MessageBuffer1(), "Firmware log collection");
    LoadMessageText(4242);
    EXPECT_EQ(MessageBuffer1(), "Firmware log collection");
    LoadErrorText(5011);
    EXPECT_EQ(MessageBuffer2(), "The scanner is being used by another application.\nClose the application.");
    // The error report asks the general table for an error id: the error text stays.
    LoadMessageText2(5011);
    EXPECT_EQ(MessageBuffer2(), "The scanner is being used by another application.\nClose the application.");

    SetJapaneseMessages(true);
    LoadMessageText(5099);
    EXPECT_EQ(MessageBuffer1(), "ファームウェアログ収集");
    LoadStepText(1);
    EXPECT_EQ(MessageBuffer2(), "Inquiry情報出力\r\n");
    LoadMessageText2(6202);
    EXPECT_EQ(MessageBuffer2(), "%d台のスキャナを検出しました。");
    LoadErrorText(5020);
    EXPECT_EQ(MessageBuffer2(), "コマンドラインエラー");
}

TEST_F(Messages, SomeStepsAreABareLineEnd) {
    for (bool japanese : {false, true}) {
        SetJapaneseMessages(japanese);
        for (int id : {11, 18, 19, 26, 27, 28, 29}) {
            LoadStepText(id);
            EXPECT_EQ(MessageBuffer2(), "\r\n") << id;
        }
    }
}

TEST_F(Messages, ResultMessageNamesTheStageThatFailed) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-30, "\r\nBOOT CHECK=\r\n"},        {-20, "\r\nDEVICE CHECK=\r\n"},
        {-10, "\r\nDEVICE CHECK=\r\n"},      {-13, "\r\nCOMMAND ERROR=\r\n"},
        {-3, "\r\nCOMMAND ERROR=\r\n"},      {-4, "\r\nRETURN CODE ERROR=\r\n"},
        {0, "\n(Error Code : 0)"},           {-1000, "\n(Error Code : -1000)"},
        {5030, "The collection of the firmware logs was completed."},
        {4711, ""},
    };
    LoadMessageText(5099);
    for (const Case& c : cases) {
        plat::ClearShownMessageBoxes();
        ShowResultMessage(c.code);
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.code;
        EXPECT_EQ(boxes[0].text, c.text) << c.code;
        EXPECT_EQ(boxes[0].caption, "Firmware log collection");
        EXPECT_TRUE(boxes[0].type & plat::MB_TOPMOST);
        EXPECT_EQ(LastResultCode(), c.code);
    }
}

}  // namespace
}  // namespace fwlogtool
