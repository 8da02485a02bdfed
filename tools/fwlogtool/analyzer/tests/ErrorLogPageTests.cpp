// The error-log page's views over texts the renderers wrote: entries with
// their columns, filters by class and code, the totals, the EEPROM counters,
// sorting and the not-found texts.
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/analyzer/ErrorLogPage.h"
#include "tools/fwlogtool/render/ErrorLog.h"

#include <gtest/gtest.h>

namespace fwlogtool {
namespace {

// Loads a text by its id into the message buffer and returns it as a string of its own. Expected
// labels thus come from the same message table as the page, in the language SetUp selects.
std::string Message(int id) {
    LoadMessageText2(id);
    return MessageBuffer2();
}

// Gives one column from top to bottom, so a single comparison checks filter, order and number of
// rows. The index is not checked: each row must have more than c cells.
std::vector<std::string> Column(const ErrorLogPage& page, int c) {
    std::vector<std::string> out;
    for (const ErrorLogRow& r : page.rows) out.push_back(r.cells[c]);
    return out;
}

class ErrorLogPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetJapaneseMessages(false);
        // Six entries of a Tamor scanner: hard, temporary, event and
        // four-digit codes, an alarm and an entry without code.
        const std::uint8_t entries[6][3] = {{1, 0x11, 0}, {1, 0x40, 0}, {1, 0x11, 0}, {3, 0x02, 0}, {4, 0, 0x08}, {8, 0, 0}};
        // Sixteen bytes per entry and no count in front; the number of entries goes to
        // FormatErrorLog as its last argument.
        std::vector<std::uint8_t> data(6 * 16, 0);
        for (int n = 0; n < 6; ++n) {
            std::uint8_t* e = data.data() + 16 * n;
            e[0] = 26, e[1] = 12, e[2] = static_cast<std::uint8_t>(10 + n), e[3] = 8;
            // Bytes 6 to 8 decide the code column: {1, 0x11, 0} shows as "0x11", {3, 0x02, 0} as
            // "0302", {4, 0, 0x08} as "----" with an alarm text, and {8, 0, 0} as an empty cell.
            e[6] = entries[n][0], e[7] = entries[n][1], e[8] = entries[n][2];
            // The scan counts fall from 100 to 50, so they run against the entry numbers and
            // include a step from three digits to two, which the sorting test needs.
            e[15] = static_cast<std::uint8_t>(100 - 10 * n);
        }
        FormatErrorLog("Tamor", data.data(), data.size(), page_.errorLogText, 6);
        // The eight bytes not listed are zero. Here byte 6 is 0 and byte 7 alone gives the code
        // 0x11.
        std::uint8_t last[16] = {26, 12, 15, 1, 2, 3, 0, 0x11};
        FormatLastError("Tamor", last, 16, page_.lastErrorText);
        page_.counterText = "Counter : (Address) Content (Error Log Information)\r\n-------------------------\r\n"
                            "  2: (#1F0) Flash Error outbreak number of times\r\n  3: (Ex#380) EEPROM error outbreak number of times\r\n";
    }
    ErrorLogPage page_;
};

TEST_F(ErrorLogPageTest, TheEntryViewSplitsEachLineIntoItsColumns) {
    ASSERT_EQ(page_.ShowErrorLogView(kFilterAll), 1);
    EXPECT_EQ(page_.label1007, "All Log Count =     6");
    EXPECT_EQ(page_.label1008, Message(7021));
    EXPECT_EQ(page_.static1011, Message(7061));
    ASSERT_EQ(page_.rows.size(), 6u);
    EXPECT_EQ(Column(page_, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(page_.rows[0].cells[1], "2026/12/10 08:00:00");
    EXPECT_EQ(Column(page_, 2), (std::vector<std::string>{"100", "90", "80", "70", "60", "50"}));
    EXPECT_EQ(Column(page_, 3), (std::vector<std::string>{"0x11", "0x40", "0x11", "0302", "----", ""}));
    EXPECT_EQ(page_.rows[1].cells[4], "ADF Cover open");
    EXPECT_EQ(page_.rows[4].cells[4], "Cleaning Alarm");
    EXPECT_EQ(page_.rows[5].cells[4], "");
    // Slots 0 to 255 count by code. "0302" falls into slot 0, "----" into 256 and the entry
    // without code into 257; together with the two 0x11 and the one 0x40 that makes six entries.
    EXPECT_EQ(page_.codeCounts[0x11], 2u);
    EXPECT_EQ(page_.codeCounts[0], 1u);  // the four-digit code
    EXPECT_EQ(page_.codeCounts[256], 1u);
    EXPECT_EQ(page_.codeCounts[257], 1u);
    EXPECT_EQ(page_.edit1015, "Last Error = 2026/12/15 01:02:03  0x11\tSensor error (PIC)\r\n\r\n");
    // The combo: the four classes, the codes, "----" and "????".
    ASSERT_EQ(page_.comboEntries.size(), 9u);
    EXPECT_EQ(page_.comboEntries[0], "  All Log");
    EXPECT_EQ(page_.comboEntries[4], "Power off/Alarm etc.");  // code 0: its text only
    EXPECT_EQ(page_.comboEntries[5], "0x11:Sensor error (PIC)");
    EXPECT_EQ(page_.comboEntries[6], "0x40:ADF Cover open");
    EXPECT_EQ(page_.comboEntries[7], "        ----");
    EXPECT_EQ(page_.comboEntries[8], "        ????");
    // Filling the combo selects nothing; the selection is set once OnFilterChange runs.
    EXPECT_EQ(page_.comboSelection, -1);
}

TEST_F(ErrorLogPageTest, FiltersKeepTheirEntriesNumberedWithoutGaps) {
    // Fills the combo first. The numbers given to OnFilterChange below are positions in that list,
    // so 6 means "0x40:ADF Cover open" and would mean something else with other codes in the log.
    ASSERT_EQ(page_.ShowErrorLogView(kFilterAll), 1);
    page_.OnFilterChange(1);  // hard errors: class 2
    EXPECT_EQ(Column(page_, 3), (std::vector<std::string>{"0x11", "0x11"}));
    EXPECT_EQ(Column(page_, 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(page_.comboSelection, 1);
    page_.OnFilterChange(6);  // code 0x40
    EXPECT_EQ(Column(page_, 3), (std::vector<std::string>{"0x40"}));
    page_.OnFilterChange(7);  // "----"
    EXPECT_EQ(Column(page_, 3), (std::vector<std::string>{"----"}));
    page_.OnFilterChange(8);  // no code
    EXPECT_EQ(Column(page_, 3), (std::vector<std::string>{""}));
    // The totals count every entry whatever the filter.
    page_.viewState = 0;
    // Moves from state 0 to the totals while the last filter still leaves one row. The totals
    // nevertheless add up to 1 + 2 + 1 + 1 + 1 = 6.
    page_.OnChangeContents();
    EXPECT_EQ(page_.viewState, 1);
    EXPECT_EQ(page_.static1011, Message(7063));
    EXPECT_FALSE(page_.comboEnabled);
    EXPECT_EQ(Column(page_, 3), (std::vector<std::string>{"0x00", "0x11", "0x40", "----", "????"}));
    EXPECT_EQ(Column(page_, 2), (std::vector<std::string>{"1", "2", "1", "1", "1"}));
    EXPECT_EQ(page_.columns[2].title, Message(7017));
    // A width of 0 hides the column, as this view has no use for it.
    EXPECT_EQ(page_.columns[1].width, 0);
}

TEST_F(ErrorLogPageTest, TheEepromCountersAndTheCycleOfViews) {
    page_.viewState = 1;
    page_.OnChangeContents();
    EXPECT_EQ(page_.viewState, 2);
    EXPECT_EQ(page_.label1007, Message(7071));
    // The text has four lines, but its heading and rule give no rows.
    ASSERT_EQ(page_.rows.size(), 2u);
    EXPECT_EQ(page_.rows[0].cells[2], "2");
    EXPECT_EQ(page_.rows[0].cells[3], "(#1F0)");
    EXPECT_EQ(page_.rows[0].cells[4], "Flash Error outbreak number of times");
    EXPECT_EQ(page_.rows[1].cells[3], "(Ex#380)");
    EXPECT_EQ(page_.columns[3].title, Message(7018));
    page_.oscUserMode = true;
    // The mode is read when the view is built, so the view must be shown again before the address
    // cells become empty.
    page_.ShowEepromCounterView();
    EXPECT_EQ(page_.rows[0].cells[3], "");
    EXPECT_EQ(page_.columns[3].width, 0);
    // State 2 wraps round to 0, and the entry view is built anew with all six entries.
    page_.OnChangeContents();
    EXPECT_EQ(page_.viewState, 0);
    EXPECT_EQ(page_.rows.size(), 6u);
}

TEST_F(ErrorLogPageTest, SortingByColumnFlipsItsDirection) {
    ASSERT_EQ(page_.ShowErrorLogView(kFilterAll), 1);
    page_.OnColumnClick(0);  // the first click sorts descending
    EXPECT_EQ(Column(page_, 0), (std::vector<std::string>{"6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(page_.headerImages[0], 1);
    EXPECT_EQ(page_.sortColumn, 0);
    page_.OnColumnClick(0);
    EXPECT_EQ(Column(page_, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    // Another column starts descending again, whatever the direction of the last one. Compared as
    // text, "100" would come after "90".
    page_.OnColumnClick(2);  // scan counts as numbers: 100 above 90
    EXPECT_EQ(Column(page_, 2), (std::vector<std::string>{"100", "90", "80", "70", "60", "50"}));
    // Codes compare as text: "0x40" is above "0x11", and both are above "0302" because 'x' is
    // greater than '3'.
    page_.OnColumnClick(3);
    EXPECT_EQ(Column(page_, 3).front(), "0x40");
}

TEST_F(ErrorLogPageTest, MissingTextsShowTheirNotFoundMessages) {
    // A fresh page is used, since the fixture's page already has its texts.
    ErrorLogPage page;
    EXPECT_EQ(page.ShowErrorLogView(kFilterAll), 0);
    EXPECT_EQ(page.label1007, Message(7081));
    EXPECT_EQ(page.ShowErrorTotalsView(), 0);
    EXPECT_EQ(page.label1007, Message(7083));
    EXPECT_EQ(page.ShowEepromCounterView(), 0);
    EXPECT_EQ(page.label1007, Message(7082));
    // A log rendered with no entries is a text that is not empty, yet it ends in the same message
    // as no text at all.
    FormatErrorLog("Tamor", nullptr, 0, page.errorLogText, 0);
    EXPECT_EQ(page.ShowErrorLogView(kFilterAll), 0);
    EXPECT_EQ(page.label1007, Message(7081));
    EXPECT_TRUE(page.rows.empty());
    // The count here ends in a letter and no entry follows, so the view reports failure.
    page.errorLogText = "All Log Count = 5x\r\n Data Name : Tamor Error Log \r\n";
    EXPECT_EQ(page.ShowErrorLogView(kFilterAll), 0);
    // The old entry form: dates of ten characters, no scan count.
    std::uint8_t old[8] = {24, 2, 29, 0, 0, 0, 0, 0x40};
    FormatErrorLog("rasko", old, 8, page.errorLogText, 1);
    ASSERT_EQ(page.ShowErrorLogView(kFilterAll), 1);
    EXPECT_EQ(page.rows[0].cells[1], "2024/02/29");
    EXPECT_EQ(page.rows[0].cells[2], "");
    EXPECT_EQ(page.rows[0].cells[3], "0x40");
    // After clearing, the sort column is -1, meaning none; 0 would be the first column.
    page.ClearPage();
    EXPECT_TRUE(page.rows.empty() && page.label1007.empty() && page.viewState == 0 && page.sortColumn == -1);
}

}  // namespace
}  // namespace fwlogtool
