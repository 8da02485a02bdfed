/*
 * Turns the log texts taken from a pack into the labels, combo entries and rows of a five-column
 * list, without touching a control. Three views share these fields: the error log, the totals per
 * error code and the EEPROM counters. Each finds its place in the text by fixed marks and returns
 * 0 when one is missing. The error log view also counts the codes in codeCounts; the totals and
 * the combo filter read those counts, so it has to run before them. Sorting reorders the rows in
 * place, and the next view or filter change builds them anew.
 */
#include "tools/fwlogtool/analyzer/ErrorLogPage.h"

#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/render/ErrorCodes.h"
#include "tools/fwlogtool/render/ErrorLog.h"
#include "tools/fwlogtool/render/ResultText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fwlogtool {

namespace error_log_page_detail {

// Rules that separate a heading from its entries. They are searched as substrings, so a longer
// rule matches too; the code then goes on behind the next CR LF.
const std::string kEquals(61, '=');
const std::string kDashes25(25, '-');

std::string Message(int id) {
    LoadMessageText2(id);
    return MessageBuffer2();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
std::string TrimLeft(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    return s.substr(i);
}
std::string Trim(const std::string& s) {
    std::string t = TrimLeft(s);
    while (!t.empty() && IsSpace(t.back())) t.pop_back();
    return t;
}
std::string Number(unsigned long v) { return std::to_string(v); }

// The old 8-byte entry form (no scan count column).
const ModelNameList kOldForm{{"rasko", "xantu"}};

std::string CodeText(const std::string& model, int code) {
    LookupErrorCode(model.c_str(), code);
    std::string t = LastErrorCodeText();
    // The tables' texts end with CR LF; a list cell shows one line.
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

// Reads the leading hex digits after blanks and an optional 0x; text without any, like "----",
// gives 0. Decimal cells go through here too and keep their order, as "9" gives 9 and "10" gives
// 16.
unsigned long ReadHex(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) i += 2;
    unsigned long v = 0;
    for (; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
        const char c = s[i];
        v = v * 16 + static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
        if (v > 0xFFFFFFFFul) v = 0xFFFFFFFFul;
    }
    return v;
}

}  // namespace error_log_page_detail

ErrorLogPage::ErrorLogPage() {
    using namespace error_log_page_detail;
    const int ids[kErrorLogColumns] = {7011, 7012, 7014, 7015, 7016};
    const int widths[kErrorLogColumns] = {65, 150, 120, 95, 300};
    for (int c = 0; c < kErrorLogColumns; ++c) columns[c] = {Message(ids[c]), widths[c]};
    // 1 means ascending. A click flips the value before sorting, so the first click on a column
    // sorts it downwards.
    directions.fill(1);
}

// Positions in rows change with sorting and filtering, so an entry is found by its lparam. The
// pointer holds until rows is changed; null means that the entry is not listed.
const ErrorLogRow* ErrorLogPage::RowOf(int lparam) const {
    for (const ErrorLogRow& r : rows)
        if (r.lparam == lparam) return &r;
    return nullptr;
}

void ErrorLogPage::LastErrorLine() {
    using namespace error_log_page_detail;
    edit1015.clear();
    if (lastErrorText.find("Last Error") == std::string::npos) return;
    const auto rule = lastErrorText.find(kEquals);
    if (rule == std::string::npos) return;
    const auto end = lastErrorText.find("\r\n", rule);
    if (end == std::string::npos) return;
    edit1015 = "Last Error = " + TrimLeft(lastErrorText.substr(end + 2));
}

void ErrorLogPage::FillCombo(const std::string& model) {
    using namespace error_log_page_detail;
    comboEntries.clear();
    const bool japanese = RenderJapanese();
    comboEntries.push_back(japanese ? "全てのログ" : "  All Log");
    comboEntries.push_back(japanese ? "ハードエラー系" : "  Hard Error");
    comboEntries.push_back(japanese ? "テンポラリエラー系" : "  Temporary Error");
    comboEntries.push_back(japanese ? "イベント系" : "  Event");
    for (int code = 0; code < 256; ++code) {
        if (!codeCounts[code]) continue;
        char entry[600];
        const std::string text = CodeText(model, code);
        // Slot 0 also collects the four-digit codes, so its entry carries the text without a
        // number.
        if (code == 0) std::snprintf(entry, sizeof entry, "%s", text.c_str());
        else std::snprintf(entry, sizeof entry, "0x%02X:%s", code, text.c_str());
        comboEntries.push_back(entry);
    }
    if (codeCounts[256]) comboEntries.push_back("        ----");
    if (codeCounts[257]) comboEntries.push_back("        ????");
}

// filter is kFilterAll, a single code or one of the other kFilter values. Each entry is parsed and
// counted whatever the filter, which just decides the rows that are kept, so the combo offers the
// same entries while filtering.
int ErrorLogPage::ShowErrorLogView(int filter) {
    using namespace error_log_page_detail;
    static1011 = Message(7061);
    comboEnabled = true;
    if (errorLogText.empty()) {
        label1007 = Message(7081);
        return 0;
    }
    columns[1] = {Message(7012), 150};
    columns[2] = {Message(7014), 120};
    columns[3] = {Message(7015), 95};
    label1008 = Message(7021);
    codeCounts.fill(0);
    if (filter == kFilterAll) comboEntryCount = 0;
    edit1015.clear();
    auto notFound = [&] {
        label1007 = Message(7081);
        rows.clear();
        return 0;
    };
    std::string text = errorLogText;
    const auto count = text.find("All Log Count");
    if (count == std::string::npos) return notFound();
    const auto countEnd = text.find("\r\n", count);
    if (countEnd == std::string::npos) return notFound();
    const std::string countLine = text.substr(count, countEnd - count);
    label1007 = countLine;
    // The number starts at position 16: in "All Log Count = 12" the name takes 13 characters and "
    // = " three. The length test keeps substr from throwing on a shorter line.
    const std::string digits = Trim(countLine.size() > 16 ? countLine.substr(16) : "");
    char* end = nullptr;
    errno = 0;
    const long n = digits.empty() ? 0 : std::strtol(digits.c_str(), &end, 10);
    // digits.empty() is tested first because end is still null then. "12x", 0 and values out of
    // range are all refused.
    if (digits.empty() || *end != '\0' || errno == ERANGE || n <= 0 || n == LONG_MAX) return notFound();
    const auto name = text.find("Data Name : ");
    if (name == std::string::npos) return notFound();
    const auto title = text.find(" Error Log", name);
    if (title == std::string::npos) return notFound();
    // "Data Name : " has 12 characters. For "Data Name : rasko Error Log" name is 0 and title 17,
    // and 17 - 0 - 12 leaves the five letters of the name.
    modelName_ = text.substr(name + 12, title - name - 12);
    const auto rule = text.find(kEquals);
    if (rule == std::string::npos) return notFound();
    const auto ruleEnd = text.find("\r\n", rule);
    text = ruleEnd == std::string::npos ? "" : text.substr(ruleEnd + 2);
    const bool oldForm = NameMatches(modelName_.c_str(), kOldForm);
    rows.clear();
    int shown = 1;
    for (long e = 0; e < n; ++e) {
        ErrorLogRow row;
        // lparam keeps the entry's position in the log, while the first cell numbers the rows
        // kept: if entry 4 is the first to pass the filter, it has lparam 4 and shows 1.
        row.lparam = static_cast<int>(e);
        row.cells[0] = Number(static_cast<unsigned long>(shown));
        const auto lineEnd = text.find("\r\n");
        std::string line = lineEnd == std::string::npos ? text : text.substr(0, lineEnd);
        text = lineEnd == std::string::npos ? "" : text.substr(lineEnd + 2);
        const auto semicolon = line.find(';');
        const long s = semicolon == std::string::npos ? -1 : static_cast<long>(semicolon);
        const auto gap = line.find("  ", s < 0 ? 0 : static_cast<std::size_t>(s));
        // cut and part give an empty string for a position behind the end, where substr would
        // throw; a short or missing line thus yields empty cells.
        auto cut = [&](std::size_t n) { line = n < line.size() ? line.substr(n) : ""; };
        auto part = [&](long from, std::size_t n) {
            return from >= 0 && static_cast<std::size_t>(from) < line.size() ? line.substr(static_cast<std::size_t>(from), n) : "";
        };
        // Two blanks in a row end the field after the semicolon, which has 10 or 19 characters.
        // With the semicolon at 1 the field starts at 3: a gap at 13 is below 14 and means the
        // short form, a gap at 22 the long one.
        if (gap == std::string::npos || static_cast<long>(gap) < s + 13) {
            row.cells[1] = part(s + 2, 10);
            cut(static_cast<std::size_t>(s + 12));
        } else {
            row.cells[1] = part(s + 2, 19);
            cut(static_cast<std::size_t>(s + 21));
        }
        line = TrimLeft(line);
        if (!oldForm) {
            const auto blank = line.find(' ');
            row.cells[2] = line.substr(0, blank);
            cut(blank == std::string::npos ? line.size() : blank);
        }
        const auto x = line.find("0x"), y = line.find("----");
        int code;
        if (x == std::string::npos && y == std::string::npos) {
            ++codeCounts[257];
            code = 257;
        } else if (x != std::string::npos) {
            // "0x5A text" gives "5A t", not four hex digits, so the cell gets "0x5A" and slot 0x5A
            // is counted. "0x1234" is above 0xFF: the cell gets "1234", slot 0 is counted and six
            // characters are cut.
            const std::string four = line.substr(x + 2, 4);
            bool allHex = four.size() == 4;
            for (char c : four) allHex = allHex && std::isxdigit(static_cast<unsigned char>(c));
            const unsigned long value = allHex ? std::strtoul(four.c_str(), nullptr, 16) : 0;
            if (!allHex || value < 0x100) {
                row.cells[3] = line.substr(x, 4);
                code = static_cast<int>(std::strtoul(line.substr(x + 2, 2).c_str(), nullptr, 16) & 0xFF);
                ++codeCounts[code];
                cut(x + 4);
            } else {
                row.cells[3] = four;
                ++codeCounts[0];
                code = 0;
                cut(x + 6);
            }
        } else {
            row.cells[3] = "----";
            ++codeCounts[256];
            code = 256;
            cut(y + 4);
        }
        const std::string rest = Trim(line);
        if (!rest.empty()) row.cells[4] = rest;
        bool keep = filter == kFilterAll || filter == code;
        // Class filters ask the code table: class 1 is temporary, 2 hard, 0 event. Slots 256 and
        // 257 stand for entries without a code, so they are not looked up.
        if (!keep && filter >= kFilterTemporary && filter <= kFilterEvent && code < 256) {
            const std::uint8_t cls = LookupErrorCode(modelName_.c_str(), code);
            keep = (filter == kFilterTemporary && cls == 1) || (filter == kFilterHard && cls == 2) ||
                   (filter == kFilterEvent && cls == 0);
        }
        if (keep) {
            rows.push_back(row);
            ++shown;
        }
    }
    FillCombo(modelName_);
    if (filter == kFilterAll) {
        comboSelection = -1;
        comboEntryCount = comboEntries.size();
    }
    LastErrorLine();
    return 1;
}

// The counts come from the last ShowErrorLogView; here the log text is searched just for its
// heading. The totals cover all entries parsed there, even if a filter was set.
int ErrorLogPage::ShowErrorTotalsView() {
    using namespace error_log_page_detail;
    label1007.clear();
    label1008.clear();
    static1011 = Message(7063);
    comboEntries.clear();
    comboEnabled = false;
    edit1015.clear();
    rows.clear();
    const auto count = errorLogText.find("All Log Count");
    const auto countEnd = count == std::string::npos ? count : errorLogText.find("\r\n", count);
    const auto name = errorLogText.find("Data Name : ");
    const auto title = name == std::string::npos ? name : errorLogText.find(" Error Log", name);
    if (count == std::string::npos || countEnd == std::string::npos || name == std::string::npos ||
        title == std::string::npos) {
        label1007 = Message(7083);
        return 0;
    }
    label1007 = errorLogText.substr(count, countEnd - count);
    const std::string model = errorLogText.substr(name + 12, title - name - 12);
    columns[1] = {"", 0};
    columns[2] = {Message(7017), 130};
    int m = 0;
    for (int i = 0; i < kCodeCountSlots; ++i) {
        if (!codeCounts[i]) continue;
        ErrorLogRow row;
        row.lparam = m;
        row.cells[0] = Number(static_cast<unsigned long>(m + 1));
        row.cells[2] = Number(codeCounts[i]);
        char code[8];
        if (i <= 255) std::snprintf(code, sizeof code, "0x%02X", i);
        row.cells[3] = i <= 255 ? code : i == 256 ? "----" : "????";
        row.cells[4] = CodeText(model, i);
        rows.push_back(row);
        ++m;
    }
    LastErrorLine();
    return 1;
}

int ErrorLogPage::ShowEepromCounterView() {
    using namespace error_log_page_detail;
    label1007 = Message(7071);
    label1008.clear();
    static1011 = Message(7062);
    comboEntries.clear();
    comboEnabled = false;
    // From here on the totals have nothing to show until ShowErrorLogView has counted again;
    // OnChangeContents keeps to that order.
    codeCounts.fill(0);
    comboEntryCount = 0;
    edit1015.clear();
    rows.clear();
    columns[1] = {"", 0};
    columns[2] = {Message(7017), 130};
    columns[3] = oscUserMode ? ErrorLogColumn{"", 0} : ErrorLogColumn{Message(7018), 130};
    const auto rule = counterText.find(kDashes25);
    const auto ruleEnd = rule == std::string::npos ? rule : counterText.find("\r\n", rule);
    if (ruleEnd == std::string::npos) {
        label1007 = Message(7082);
        return 0;
    }
    std::string text = counterText.substr(ruleEnd + 2);
    // One row per ':', which relies on each entry having exactly one.
    const auto n = static_cast<int>(std::count(text.begin(), text.end(), ':'));
    for (int m = 0; m < n; ++m) {
        ErrorLogRow row;
        row.lparam = m;
        row.cells[0] = Number(static_cast<unsigned long>(m + 1));
        const auto lineEnd = text.find("\r\n");
        std::string line = TrimLeft(lineEnd == std::string::npos ? text : text.substr(0, lineEnd));
        text = lineEnd == std::string::npos ? "" : text.substr(lineEnd + 2);
        while (text.rfind("\r\n", 0) == 0) text = text.substr(2);
        // For "5: 0x21 abc" column 2 gets "5", column 3 "0x21" and column 4 "abc"; in OSC user
        // mode the middle value is dropped.
        const auto colon = line.find(':');
        row.cells[2] = line.substr(0, colon);
        line = colon == std::string::npos ? "" : TrimLeft(line.substr(colon + 1));
        const auto blank = line.find(' ');
        if (!oscUserMode) row.cells[3] = line.substr(0, blank);
        line = blank == std::string::npos ? "" : TrimLeft(line.substr(blank));
        if (!line.empty()) row.cells[4] = line;
        rows.push_back(row);
    }
    LastErrorLine();
    return 1;
}

void ErrorLogPage::ClearPage() {
    label1007.clear();
    label1008.clear();
    static1011.clear();
    edit1015.clear();
    rows.clear();
    directions.fill(1);
    sortColumn = -1;
    comboEntries.clear();
    comboSelection = -1;
    viewState = 0;
}

void ErrorLogPage::OnChangeContents() {
    rows.clear();
    // 0 is the error log, 1 the totals and 2 the counters, and each click moves one on. The state
    // advances even when a view finds nothing, so the button does not get stuck on it.
    switch (viewState) {
        case 0:
            ShowErrorTotalsView();
            viewState = 1;
            break;
        case 1:
            ShowEepromCounterView();
            viewState = 2;
            break;
        default:
            ShowErrorLogView(kFilterAll);
            viewState = 0;
    }
}

void ErrorLogPage::OnFilterChange(int selection) {
    int filter = kFilterAll;
    int j = 0, codes = 0;
    for (int code = 0; code < 256; ++code)
        if (codeCounts[code]) {
            // Codes start at index 4, behind the fixed entries. With 0x05 and 0x21 counted, index
            // 4 is 0x05 and 5 is 0x21; j ends at 2.
            if (selection == j + 4) filter = code;
            ++j;
        }
    codes = j;
    if (filter == kFilterAll) {
        if (selection == 1) filter = kFilterHard;
        else if (selection == 2) filter = kFilterTemporary;
        else if (selection == 3) filter = kFilterEvent;
    }
    if (filter == kFilterAll) {
        int next = codes + 4;
        if (codeCounts[256]) {
            if (selection == next) filter = kFilterDashes;
            ++next;
        }
        if (filter == kFilterAll && codeCounts[257] && selection == next) filter = kFilterNoCode;
    }
    rows.clear();
    directions.fill(1);
    sortColumn = -1;
    comboEntries.clear();
    ShowErrorLogView(filter);
    // Set last, since ShowErrorLogView puts -1 here for kFilterAll.
    comboSelection = selection;
}

// The sort is stable, so rows that are equal in this column keep the order of the click before.
void ErrorLogPage::OnColumnClick(int column) {
    if (column < 0 || column >= kErrorLogColumns) return;
    sortColumn = column;
    directions[column] = directions[column] == 1 ? 0 : 1;
    headerImages[column] = directions[column] == 1 ? 0 : 1;
    // The rows move while they are sorted: they are compared as they stand,
    // not looked up by lparam.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ErrorLogRow& a, const ErrorLogRow& b) { return CompareRows(a, b, column) < 0; });
}

int ErrorLogPage::CompareListItems(int lparam1, int lparam2, int column) const {
    const ErrorLogRow* a = RowOf(lparam1);
    const ErrorLogRow* b = RowOf(lparam2);
    if (!a || !b || column < 0 || column >= kErrorLogColumns) return 0;
    return CompareRows(*a, *b, column);
}

int ErrorLogPage::CompareRows(const ErrorLogRow& a, const ErrorLogRow& b, int column) const {
    using namespace error_log_page_detail;
    const std::string x = a.cells[column].substr(0, 1023), y = b.cells[column].substr(0, 1023);
    int result;
    if (column == 0 || column == 2) {
        const unsigned long p = ReadHex(x), q = ReadHex(y);
        result = p < q ? -1 : p > q ? 1 : 0;
    } else {
        const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
        result = c != 0 ? (c < 0 ? -1 : 1) : x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    // Negating leaves 0 as it is, so equal rows stay equal in both directions, as the sort
    // requires.
    return directions[column] == 1 ? result : -result;
}

}  // namespace fwlogtool
