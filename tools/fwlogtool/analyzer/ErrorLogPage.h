// The "Error Log" page of the pack analyzer as data: its three views (the
// error log's entries, the totals per error code, the EEPROM's error
// counters), the filter, the sorting and the texts of its labels. The window
// shows what the page holds; the page parses the renderings' texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fwlogtool {

inline constexpr int kErrorLogColumns = 5;
inline constexpr int kCodeCountSlots = 258;  // 0-255 codes, 256 "----", 257 no code

// Filter codes of the entry view.
inline constexpr int kFilterAll = -1;
inline constexpr int kFilterDashes = 256;
inline constexpr int kFilterNoCode = 257;
inline constexpr int kFilterTemporary = 258;
inline constexpr int kFilterHard = 259;
inline constexpr int kFilterEvent = 260;

struct ErrorLogRow {
    int lparam = 0;
    std::array<std::string, kErrorLogColumns> cells;
};

struct ErrorLogColumn {
    std::string title;
    int width = 0;
};

class ErrorLogPage {
public:
    ErrorLogPage();

    // The texts the analyzer hands over.
    std::string errorLogText, counterText, lastErrorText;

    // What the controls show.
    std::string label1007, label1008, static1011, edit1015;
    bool comboEnabled = true;
    int comboSelection = -1;
    std::vector<std::string> comboEntries;
    std::vector<ErrorLogRow> rows;
    std::array<ErrorLogColumn, kErrorLogColumns> columns;
    std::array<int, kErrorLogColumns> headerImages{};  // 0 ascending mark, 1 descending
    int viewState = 0;
    int sortColumn = -1;
    std::array<int, 6> directions{};  // 1 ascending, 0 descending
    std::array<unsigned, kCodeCountSlots> codeCounts{};
    std::size_t comboEntryCount = 0;
    // OSC user mode hides the EEPROM address column.
    bool oscUserMode = false;

    // Each fills its view; 0 when a marker or count it needs is missing
    // (the not-found message is then in label1007 and the list is empty).
    int ShowErrorLogView(int filter);
    int ShowErrorTotalsView();
    int ShowEepromCounterView();
    void ClearPage();
    // The page's handlers: the "Change contents" button, a filter choice, a
    // column header click.
    void OnChangeContents();
    void OnFilterChange(int selection);
    void OnColumnClick(int column);
    // Compares the rows of two lparams by column as the list sorts them.
    int CompareListItems(int lparam1, int lparam2, int column) const;

private:
    void LastErrorLine();
    int CompareRows(const ErrorLogRow& a, const ErrorLogRow& b, int column) const;
    const ErrorLogRow* RowOf(int lparam) const;
    void FillCombo(const std::string& model);
    std::string modelName_;
};

}  // namespace fwlogtool
