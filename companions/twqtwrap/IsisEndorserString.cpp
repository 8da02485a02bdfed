// IsisEndorserString: the ISIS template grammar, read into the items of the
// source's grammar.
#include "companions/twqtwrap/EndorserString.h"

#include "companions/twqtwrap/EndorserLists.h"

#include <cstdio>
#include <cstring>

namespace twqtwrap {
namespace {

// One ISIS specifier: a pattern of character classes, one class a template
// character (a class of one character is that character).
struct IsisRow {
    const char* classes[5];
    int type;
    bool isCounter;
};

constexpr const char* kIncr = "012";
constexpr const char* kSign = "+-";
constexpr const char* kWidth = "345678";
constexpr const char* kDigit = "0123456789";
constexpr const char* kSep = "_/.-";
constexpr const char* kDate = "dY";

// In row order; on a tie the earlier row wins ("##" before "#").
constexpr IsisRow kIsisRows[] = {
    {{"%", "S"}, 22, true},                             // 1 counter
    {{"%", kIncr, "S"}, 23, true},                      // 2 with increment
    {{"%", kIncr, kSign, "S"}, 24, true},               // 3 with signed increment
    {{"%", kIncr, kSign, kWidth, "S"}, 25, true},       // 4 ... and digits
    {{"%", kIncr, kWidth, "S"}, 26, true},              // 5 increment and digits
    {{"%", kWidth, "S"}, 27, true},                     // 6 digits
    {{"#", "#"}, 29, false},                            // 7 a literal "#"
    {{"#"}, 28, true},                                  // 8 counter
    {{"%", "T"}, 30, false},                            // 9 time
    {{"%", kDate}, 31, false},                          // 10 date, format 0
    {{"%", kDigit, kDate}, 32, false},                  // 11 date, format by digit
    {{"%", kDigit, kSep, kDate}, 33, false},            // 12 ... with separator
    {{"%", kSep, kDate}, 34, false},                    // 13 date, format 0, with separator
    {{"%", "%"}, 21, false},                            // 14 a literal "%"
};

int LengthOf(const IsisRow& row) {
    int n = 0;
    while (n < 5 && row.classes[n]) ++n;
    return n;
}

bool MatchesAt(const IsisRow& row, const std::string& text, size_t at) {
    const int n = LengthOf(row);
    if (at + static_cast<size_t>(n) > text.size()) return false;
    for (int i = 0; i < n; ++i)
        if (!std::strchr(row.classes[i], text[at + static_cast<size_t>(i)]) || text[at + static_cast<size_t>(i)] == '\0')
            return false;
    return true;
}

// Item types of the date formats 0-8 (format 9 is the Julian date).
constexpr int kDateFormats[9][3] = {{12, 14, 7}, {14, 12, 7}, {7, 12, 14}, {12, 14, 9}, {9, 12, 14},
                                    {14, 11, 9}, {14, 11, 7}, {11, 14, 9}, {11, 14, 7}};

TemplateEntry Item(int type, const std::string& text) {
    TemplateEntry e;
    e.type = type;
    e.text = text;
    e.length = static_cast<int>(text.size());
    return e;
}

// The item type of a counter of that many digits.
int CounterType(int digits) { return digits >= 3 && digits <= 8 ? digits - 2 : 6; }

}  // namespace

RegularExpressionList::RegularExpressionList() {
    for (const IsisRow& r : kIsisRows) {
        std::string pattern;
        for (int i = 0; i < LengthOf(r); ++i) {
            if (std::strlen(r.classes[i]) == 1) {
                pattern += r.classes[i];
            } else {
                pattern.append("[").append(r.classes[i]).append("]");
            }
        }
        entries.push_back({r.type, pattern, 8, r.isCounter, LengthOf(r), false});
    }
}

void RegularExpressionList::Extract(std::string& rest, const std::string& pending, std::vector<TemplateEntry>& out) {
    EndorserTime local{}, utc{};
    ReadClock(local, utc);
    // Only a specifier at the front is read. One further on is read when the
    // parse reaches it, so an unknown "%" before it is simply dropped.
    const IsisRow* win = nullptr;
    for (const IsisRow& row : kIsisRows)
        if (MatchesAt(row, rest, 0)) {
            win = &row;
            break;
        }
    if (!win) {
        if (!rest.empty() && rest[0] == '%') rest.erase(0, 1);
        return;
    }
    if (hasCounter && win->isCounter) {
        rest.clear();  // a second counter ends the template
        return;
    }
    const int row = static_cast<int>(win - kIsisRows) + 1;
    const auto digitAt = [&rest](size_t i) { return rest[i] - '0'; };
    auto counter = [&] { out.push_back(Item(CounterType(digits), pending)); };
    auto date = [&](int format, const std::string& separator) {
        if (format == 9) {
            out.push_back(Item(35, pending));
            return;
        }
        const int* types = kDateFormats[format];
        out.push_back(Item(types[0], pending));
        const bool spelled = format == 7 || format == 8;  // "May 17,13"
        out.push_back(Item(types[1], spelled ? " " : separator));
        out.push_back(Item(types[2], spelled ? "," : separator));
    };
    switch (row) {
        case 14: out.push_back(Item(21, pending)); break;
        case 1:
        case 8: counter(); break;
        case 2:
            increment = digitAt(1), incrementChanged = true, digits = 8;
            counter();
            break;
        case 3:
        case 4:
            increment = rest[2] == '-' ? -digitAt(1) : digitAt(1);
            incrementChanged = true;
            digits = row == 4 ? digitAt(3) : 8;
            counter();
            break;
        case 5:
            increment = digitAt(1), incrementChanged = true, digits = digitAt(2);
            counter();
            break;
        case 6:
            digits = digitAt(1);
            counter();
            break;
        case 7: out.push_back(Item(29, pending)); break;
        case 9: {
            // The seconds are those of the parse; hours and minutes are rendered later.
            char seconds[8];
            std::snprintf(seconds, sizeof seconds, ":%02d", local.second % 100);
            out.push_back(Item(16, pending));
            out.push_back(Item(18, ":"));
            out.push_back(Item(0, seconds));
            break;
        }
        case 10: date(0, ""); break;
        case 11: date(digitAt(1), ""); break;
        case 12: date(digitAt(1), std::string(1, rest[2])); break;
        case 13: date(0, std::string(1, rest[1])); break;
        default: break;
    }
    hasCounter = hasCounter || win->isCounter;
    rest.erase(0, static_cast<size_t>(LengthOf(*win)));
}

}  // namespace twqtwrap

IsisEndorserString::IsisEndorserString()
    : m_IsisSpecifiers(std::make_unique<twqtwrap::RegularExpressionList>()),
      m_IsisItems(std::make_unique<twqtwrap::ExtractList>()) {}

IsisEndorserString::~IsisEndorserString() = default;

bool IsisEndorserString::IsChangeIncrementValue() const { return m_IsisSpecifiers->incrementChanged; }

int IsisEndorserString::GetIncrementValue() const { return m_IsisSpecifiers->increment; }

int IsisEndorserString::GetNumberOfDigit() { return m_IsisSpecifiers->digits; }

twqtwrap::MyList* IsisEndorserString::GetSpecifierList() { return m_IsisSpecifiers.get(); }
