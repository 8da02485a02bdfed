// The endorser-template classes of twqtwrap: templates for the imprinter and
// the digital endorser, literal text mixed with specifiers for a page
// counter, the date, the time and the Julian date.
//
// EndorserString reads the source's own grammar ("%05ud", "%YYYY", "%MM",
// "%DD", "%HH", "%NN", "%J", "%%", "#"); IsisEndorserString reads the ISIS
// grammar ("%S", "%1-5S", "%2/d", "%T", "##", ...) into the same item list,
// so that its intermediate string is the template rewritten in the source's
// grammar. Both render the parsed items in four forms:
// - result string: every specifier filled in for the given counter;
// - digital-endorser string: dates and times filled in, the counter left as
//   its specifier (the pipeline fills it page by page);
// - expand-Julian string: the template in the source's grammar with only the
//   Julian date filled in (the printer fills the rest);
// - intermediate string: the template in the source's grammar with only the
//   mixed-case month name written out.
// Dates and times are the local ones of the rendering call; the Julian date
// is that of the current UTC time. Text is passed through as 8-bit text in
// the local code page. Nothing is reported as an error: unknown specifiers
// lose their "%", and a second counter ends the template.
//
// Calling order: construct, Parse once, then any renderers; the counter
// state found by Parse is kept for the object's life.
#pragma once

#include <memory>
#include <string>

#define TWQTWRAP_API __attribute__((visibility("default")))

namespace twqtwrap {
class MyList;
class SpecifierList;
class ExtractList;
class RegularExpressionList;
}  // namespace twqtwrap

class TWQTWRAP_API EndorserString {
public:
    EndorserString();
    virtual ~EndorserString();
    // Copies would share nothing a caller needs; no caller copies.
    EndorserString(const EndorserString&) = delete;
    EndorserString& operator=(const EndorserString&) = delete;

    // Parses the template (replacing an earlier parse) and returns its result
    // string for counter 0. A null template is an empty one.
    std::string Parse(const char* templ);
    std::string Parse(const std::string& templ);

    // The renderings of the parsed items (empty before any Parse).
    std::string GetResultString(unsigned int counter);
    std::string GetDigitalEndorserString(unsigned int counter);
    std::string GetExpandJulianString(unsigned int counter);
    std::string GetIntermediateString();

    // The counter's number of digits, 8 when the template has no counter.
    virtual int GetNumberOfDigit();

protected:
    // The table Parse reads the template with.
    virtual twqtwrap::MyList* GetSpecifierList();

private:
    std::unique_ptr<twqtwrap::SpecifierList> m_Specifiers;
    std::unique_ptr<twqtwrap::ExtractList> m_Items;
};

class TWQTWRAP_API IsisEndorserString : public EndorserString {
public:
    IsisEndorserString();
    ~IsisEndorserString() override;

    // Whether the parsed template sets its own counter increment.
    bool IsChangeIncrementValue() const;
    // That increment (-2 .. 2; 0 when it sets none).
    int GetIncrementValue() const;
    // The counter width the ISIS template sets, 8 when it sets none.
    int GetNumberOfDigit() override;

protected:
    twqtwrap::MyList* GetSpecifierList() override;

private:
    std::unique_ptr<twqtwrap::RegularExpressionList> m_IsisSpecifiers;
    // A second item list, made and freed with the object; no operation reads it.
    std::unique_ptr<twqtwrap::ExtractList> m_IsisItems;
};

// The wrapper getters render like the EndorserString member of the same name
// and copy the 8-bit text, zero-terminated, into buffer. A text longer than
// size - 1 bytes is cut to fit. False only when there is no buffer.
class TWQTWRAP_API EndorserStringWrapper : public EndorserString {
public:
    ~EndorserStringWrapper() override;
    using EndorserString::GetDigitalEndorserString;
    using EndorserString::GetExpandJulianString;
    using EndorserString::GetIntermediateString;
    using EndorserString::GetResultString;
    bool GetResultString(unsigned int counter, char* buffer, unsigned int size);
    bool GetDigitalEndorserString(unsigned int counter, char* buffer, unsigned int size);
    bool GetExpandJulianString(unsigned int counter, char* buffer, unsigned int size);
    bool GetIntermediateString(char* buffer, unsigned int size);
};

class TWQTWRAP_API IsisEndorserStringWrapper : public IsisEndorserString {
public:
    ~IsisEndorserStringWrapper() override;
    using EndorserString::GetDigitalEndorserString;
    using EndorserString::GetExpandJulianString;
    using EndorserString::GetIntermediateString;
    using EndorserString::GetResultString;
    bool GetResultString(unsigned int counter, char* buffer, unsigned int size);
    bool GetDigitalEndorserString(unsigned int counter, char* buffer, unsigned int size);
    bool GetExpandJulianString(unsigned int counter, char* buffer, unsigned int size);
    bool GetIntermediateString(char* buffer, unsigned int size);
};

namespace twqtwrap {

// The calendar fields one rendering reads.
struct EndorserTime {
    int year, month, day, hour, minute, second;
};

// The clock the classes read: local time into local, UTC into utc. The
// default reads the system clock; tests install a fixed one (null restores
// the default).
using EndorserClock = void (*)(EndorserTime& local, EndorserTime& utc);
TWQTWRAP_API void SetEndorserClock(EndorserClock clock);

// The Julian date of a UTC time, rounded to five decimals.
TWQTWRAP_API double JulianDate(const EndorserTime& utc);

}  // namespace twqtwrap
