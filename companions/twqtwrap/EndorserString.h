// The endorser-template classes of twqtwrap that the data source uses.
//
// Least form: the template grammar is not built yet. Parse keeps the
// template; an ISIS template reports no counter increment of its own; the
// expansions fail (false, an empty text) rather than hand out an unexpanded
// template as if it were the printed text.
#pragma once

#include <string>

#define TWQTWRAP_API __attribute__((visibility("default")))

class TWQTWRAP_API EndorserString {
public:
    EndorserString();
    virtual ~EndorserString();
    // Loads a template (local 8-bit text); returns the intermediate form
    // (empty here).
    std::string Parse(const char* templ);

protected:
    std::string m_Template;
};

class TWQTWRAP_API IsisEndorserString : public EndorserString {
public:
    // Whether the parsed ISIS template sets its own counter increment.
    bool IsChangeIncrementValue() const;
    // That increment (1 when it sets none).
    int GetIncrementValue() const;
};

class TWQTWRAP_API EndorserStringWrapper : public EndorserString {
public:
    ~EndorserStringWrapper() override;
    // Writes the template expanded for the imprinter (counter, date and time,
    // the date in its Julian form) into buffer (zero-terminated, cut to
    // size): false with an empty text here.
    bool GetExpandJulianString(unsigned counter, char* buffer, unsigned size);
    // Writes the template expanded for the digital endorser into buffer
    // (zero-terminated, cut to size): false with an empty text here.
    bool GetDigitalEndorserString(unsigned counter, char* buffer, unsigned size);
};

class TWQTWRAP_API IsisEndorserStringWrapper : public IsisEndorserString {
public:
    ~IsisEndorserStringWrapper() override;
    bool GetDigitalEndorserString(unsigned counter, char* buffer, unsigned size);
    bool GetIntermediateString(char* buffer, unsigned size);
};
