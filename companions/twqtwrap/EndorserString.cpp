// EndorserString: the source's template grammar, the four renderings, the
// Julian date and the C-string wrappers.
#include "companions/twqtwrap/EndorserString.h"

#include "companions/twqtwrap/EndorserLists.h"
#include "platform/base/Time.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace twqtwrap {
namespace {

// A template specifier with its item type and the counter width it implies. Rows that are not
// counters hold 8, the widest counter, so they leave the width found by a parse unchanged.
struct Row {
    const char* pattern;
    int type;
    int digits;
    bool isCounter;
};

// The source's specifiers, in the order they are tried (first match wins).
// The second "%MMM" (type 11) and "#" (type 29) rows never win a match; they
// give the patterns of those types, which the ISIS grammar produces.
constexpr Row kTwainRows[] = {
    {"%03ud", 1, 3, true}, {"%04ud", 2, 4, true}, {"%05ud", 3, 5, true}, {"%06ud", 4, 6, true},
    {"%07ud", 5, 7, true}, {"%08ud", 6, 8, true}, {"%YYYY", 7, 8, false}, {"%YYY", 8, 8, false},
    {"%YY", 9, 8, false},  {"%MMM", 10, 8, false}, {"%MMM", 11, 8, false}, {"%MM", 12, 8, false},
    {"%M", 13, 8, false},  {"%DD", 14, 8, false}, {"%D", 15, 8, false},   {"%HH", 16, 8, false},
    {"%H", 17, 8, false},  {"%NN", 18, 8, false}, {"%N", 19, 8, false},   {"%%", 21, 8, false},
    {"#", 28, 8, false},   {"#", 29, 8, false},   {"%J", 35, 8, false},
};

constexpr const char* kMonthsUpper[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* kMonthsMixed[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Null means the system clock. The pointer is atomic so that it can be installed while another
// thread renders.
std::atomic<EndorserClock> g_clock{nullptr};

EndorserTime FromSystemTime(const plat::SYSTEMTIME& st) {
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

std::string Format(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A month outside 1 to 12 gives an empty name instead of an index outside the table.
const char* MonthName(const char* const (&names)[12], int month) {
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}

// The value of an item of type for counter at the given times.
std::string ValueOf(int type, unsigned counter, const EndorserTime& local, const EndorserTime& utc) {
    // Indexed by type - 1, so types 1 to 6 must stay in step with the order of these formats. The
    // widths are minimums: type 1 prints 7 as "007" but 12345 in full.
    static constexpr const char* kCounterFormats[] = {"%03u", "%04u", "%05u", "%06u", "%07u", "%08u"};
    char text[64];
    if (type >= 1 && type <= 6) {
        std::snprintf(text, sizeof text, kCounterFormats[type - 1], counter);
        return text;
    }
    switch (type) {
        case 7: return Format("%04d", local.year);
        // Counts years from 1988, so 2013 gives "25".
        case 8: return Format("%02d", local.year - 1988);
        case 9: return Format("%02d", local.year % 100);
        case 10: return MonthName(kMonthsUpper, local.month);
        case 11: return MonthName(kMonthsMixed, local.month);
        case 12: return Format("%02d", local.month);
        case 13: return Format("%d", local.month);
        case 14: return Format("%02d", local.day);
        case 15: return Format("%d", local.day);
        case 16: return Format("%02d", local.hour);
        case 17: return Format("%d", local.hour);
        case 18: return Format("%02d", local.minute);
        case 19: return Format("%d", local.minute);
        case 20: return Format("%02d", local.second);
        case 21: return "%";
        case 28:
        case 29: return "#";
        // "%f" writes six decimals although JulianDate rounds to five, as in "2451545.000000".
        case 35: std::snprintf(text, sizeof text, "%f", JulianDate(utc)); return text;
        // Type 0, plain text, ends here: such an item contributes only its own text.
        default: return {};
    }
}

// The forms differ only in which items show their value and which show their specifier again;
// literal text is the same in each.
enum class Form { Result, Digital, ExpandJulian, Intermediate };

}  // namespace

// ---- tables ----

SpecifierList::SpecifierList() {
    // The counter flag is stored twice: isCounter drives the second-counter rule in Extract, and
    // isCounterPattern tells Render which specifiers the digital form leaves in place.
    for (const Row& r : kTwainRows) {
        const int length = static_cast<int>(std::strlen(r.pattern));
        entries.push_back({r.type, r.pattern, r.digits, r.isCounter, length, r.isCounter});
    }
}

// Type 0 has no row, so callers must expect null for plain text. The pointer leads into entries
// and holds only while that vector is unchanged.
const TemplateEntry* SpecifierList::RowOf(int type) const {
    for (const TemplateEntry& e : entries)
        if (e.type == type) return &e;
    return nullptr;
}

// Tries the rows in table order, so a longer pattern must stand before its own prefix: "%YYYYY" is
// read as "%YYYY" and leaves "Y" as text.
void SpecifierList::Extract(std::string& rest, const std::string& pending, std::vector<TemplateEntry>& out) {
    for (const TemplateEntry& row : entries) {
        if (rest.compare(0, static_cast<size_t>(row.length), row.text) != 0) continue;
        // Nothing is appended here, which tells Parse to keep the pending text itself:
        // "%05ud-%03ud tail" ends as the counter followed by "-".
        if (hasCounter && row.isCounter) {
            rest.clear();  // a second counter ends the template
            return;
        }
        // The width starts at 8, so the minimum takes over the counter's width, and later rows
        // holding 8 cannot widen it again.
        digits = std::min(digits, row.digits);
        hasCounter = hasCounter || row.isCounter;
        rest.erase(0, static_cast<size_t>(row.length));
        TemplateEntry item;
        item.type = row.type;
        item.text = pending;
        item.length = static_cast<int>(pending.size());
        out.push_back(item);
        return;
    }
    // An unknown specifier loses its "%"; what follows reads as text.
    if (!rest.empty() && rest[0] == '%') rest.erase(0, 1);
}

void ReadClock(EndorserTime& local, EndorserTime& utc) {
    // Loaded once into a local, so the pointer tested is the one called even if the clock is
    // replaced in between.
    if (EndorserClock clock = g_clock.load()) {
        clock(local, utc);
        return;
    }
    plat::SYSTEMTIME st{};
    plat::GetLocalTime(&st);
    local = FromSystemTime(st);
    plat::GetSystemTime(&st);
    utc = FromSystemTime(st);
}

void SetEndorserClock(EndorserClock clock) { g_clock.store(clock); }

// Counts whole days first, then adds the fraction. January and February count as late months of
// the year before, which puts the leap day at the end of the counted year. For 1 January 2000 at
// noon, y is 1999 and m is 14, so j starts at 730134 + 428 + 1 + 1720995 = 2451558; the Gregorian
// correction makes it 2451545.
double JulianDate(const EndorserTime& t) {
    const int y = t.month > 2 ? t.year : t.year - 1;
    const int m = t.month > 2 ? t.month + 1 : t.month + 13;
    double j = std::floor(std::floor(365.25 * y) + std::floor(30.6001 * m) + t.day + 1720995);
    // The weights 372 and 31 turn a date into one number that grows in calendar order. 4 October
    // 1582 gives 588818 and stays in the Julian calendar.
    if (372 * t.year + 31 * t.month + t.day >= 588829) {  // 15 October 1582 or later
        // The century correction: for y = 1999, a is 19 and j changes by 2 - 19 + 4 = -13.
        const double a = std::floor(0.01 * y);
        j = j + 2 - a + std::floor(0.25 * a);
    }
    // Julian days begin at noon, so a morning hour belongs to the day before. Midnight gives -0.5,
    // which becomes 0.5 with j lowered by one.
    double f = t.hour / 24.0 - 0.5;
    if (f < 0) {
        f += 1;
        j -= 1;
    }
    double jd = j + f + (t.minute + t.second / 60.0) / 60.0 / 24.0;
    const double x = jd * 100000;
    double r = std::floor(x);
    if (x - r > 0.5) r += 1;  // exactly one half rounds down
    jd = r / 100000;
    return jd;
}

}  // namespace twqtwrap

using twqtwrap::TemplateEntry;

namespace {

// Renders items in one of the forms; patterns come from the source's table.
std::string Render(const std::vector<TemplateEntry>& items, const twqtwrap::SpecifierList& table,
                   twqtwrap::Form form, unsigned counter) {
    if (items.empty()) return {};
    twqtwrap::EndorserTime local{}, utc{};
    // One reading serves all items, so the fields of a rendering cannot straddle a change of
    // minute or day. A later rendering reads the clock again.
    twqtwrap::ReadClock(local, utc);
    std::string out;
    for (const TemplateEntry& item : items) {
        out += item.text;
        // Items of both grammars carry this table's types, which is why an ISIS template comes out
        // in the source's patterns.
        const TemplateEntry* row = table.RowOf(item.type);
        const std::string pattern = row ? row->text : std::string();
        bool value = true;
        switch (form) {
            case twqtwrap::Form::Result: value = true; break;
            case twqtwrap::Form::Digital: value = !(row && row->isCounterPattern); break;
            // The patterns are kept as written, "%%" included, so the text can be parsed again by
            // EndorserString.
            case twqtwrap::Form::ExpandJulian: value = item.type == 35; break;
            // The pattern of type 11 is "%MMM", which a second parse would read as type 10 and
            // print as "MAY". Writing "May" here preserves the mixed case.
            case twqtwrap::Form::Intermediate: value = item.type == 11; break;
        }
        out += value ? twqtwrap::ValueOf(item.type, counter, local, utc) : pattern;
    }
    return out;
}

// Copies text, zero-terminated and cut to size, into buffer.
bool CopyOut(const std::string& text, char* buffer, unsigned size) {
    // Size zero must be refused before size - 1 is computed, since the unsigned subtraction would
    // wrap to a huge length.
    if (!buffer || size == 0) return false;
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return true;
}

}  // namespace

// ---- EndorserString ----

EndorserString::EndorserString()
    : m_Specifiers(std::make_unique<twqtwrap::SpecifierList>()), m_Items(std::make_unique<twqtwrap::ExtractList>()) {}

// Defined here because the header only declares the list types, and unique_ptr needs them complete
// to delete them.
EndorserString::~EndorserString() = default;

// The null test comes first because a std::string must not be built from a null pointer.
std::string EndorserString::Parse(const char* templ) { return Parse(std::string(templ ? templ : "")); }

std::string EndorserString::Parse(const std::string& templ) {
    std::vector<TemplateEntry>& items = m_Items->entries;
    // Only the items are dropped. The counter state lives in the specifier table, so a counter
    // read by an earlier Parse still counts as the first one.
    items.clear();
    std::string rest = templ, pending;
    // The virtual call picks the grammar: IsisEndorserString returns its own table, while the
    // items go into the same list.
    twqtwrap::MyList* table = GetSpecifierList();
    auto literal = [&items](const std::string& text) {
        TemplateEntry item;
        item.text = text;
        item.length = static_cast<int>(text.size());
        items.push_back(item);
    };
    // Each turn shortens rest, which ends the loop: text is cut off up to the next "%" or "#", and
    // Extract takes at least the leading character, as both tables have a row for "#".
    while (!rest.empty()) {
        if (rest[0] != '%' && rest[0] != '#') {
            const size_t at = rest.find_first_of("%#");
            if (at == std::string::npos) {
                pending = rest;
                rest.clear();
                literal(pending);
            } else {
                // The text is held back for the Extract call of the next turn, which stores it in
                // the first item it makes, so Render writes it before that item's value.
                pending = rest.substr(0, at);
                rest.erase(0, at);
            }
            continue;
        }
        const size_t before = items.size();
        table->Extract(rest, pending, items);
        // Extract made no item, because the specifier was unknown or a second counter, so the text
        // before it is saved as an item of its own.
        if (items.size() == before) literal(pending);
        pending.clear();
    }
    return GetResultString(0);
}

std::string EndorserString::GetResultString(unsigned int counter) {
    return Render(m_Items->entries, *m_Specifiers, twqtwrap::Form::Result, counter);
}

std::string EndorserString::GetDigitalEndorserString(unsigned int counter) {
    return Render(m_Items->entries, *m_Specifiers, twqtwrap::Form::Digital, counter);
}

std::string EndorserString::GetExpandJulianString(unsigned int counter) {
    return Render(m_Items->entries, *m_Specifiers, twqtwrap::Form::ExpandJulian, counter);
}

// The counter passed is never printed, since this form fills in type 11 alone.
std::string EndorserString::GetIntermediateString() {
    return Render(m_Items->entries, *m_Specifiers, twqtwrap::Form::Intermediate, 0);
}

// Virtual because the ISIS grammar keeps its width in its own table; there, this one only supplies
// patterns.
int EndorserString::GetNumberOfDigit() { return m_Specifiers->digits; }

twqtwrap::MyList* EndorserString::GetSpecifierList() { return m_Specifiers.get(); }

// ---- wrappers ----

EndorserStringWrapper::~EndorserStringWrapper() = default;

// Before any Parse the text is empty, which still counts as success and leaves a terminated empty
// string in buffer.
bool EndorserStringWrapper::GetResultString(unsigned int counter, char* buffer, unsigned int size) {
    return CopyOut(EndorserString::GetResultString(counter), buffer, size);
}
bool EndorserStringWrapper::GetDigitalEndorserString(unsigned int counter, char* buffer, unsigned int size) {
    return CopyOut(EndorserString::GetDigitalEndorserString(counter), buffer, size);
}
bool EndorserStringWrapper::GetExpandJulianString(unsigned int counter, char* buffer, unsigned int size) {
    return CopyOut(EndorserString::GetExpandJulianString(counter), buffer, size);
}
bool EndorserStringWrapper::GetIntermediateString(char* buffer, unsigned int size) {
    return CopyOut(EndorserString::GetIntermediateString(), buffer, size);
}

IsisEndorserStringWrapper::~IsisEndorserStringWrapper() = default;

// This class derives from IsisEndorserString and not from EndorserStringWrapper, so the four
// copying getters are repeated; a change to one set belongs in the other too.
bool IsisEndorserStringWrapper::GetResultString(unsigned int counter, char* buffer, unsigned int size) {
    return CopyOut(EndorserString::GetResultString(counter), buffer, size);
}
bool IsisEndorserStringWrapper::GetDigitalEndorserString(unsigned int counter, char* buffer, unsigned int size) {
    return CopyOut(EndorserString::GetDigitalEndorserString(counter), buffer, size);
}
bool IsisEndorserStringWrapper::GetExpandJulianString(unsigned int counter, char* buffer, unsigned int size) {
    return CopyOut(EndorserString::GetExpandJulianString(counter), buffer, size);
}
bool IsisEndorserStringWrapper::GetIntermediateString(char* buffer, unsigned int size) {
    return CopyOut(EndorserString::GetIntermediateString(), buffer, size);
}
