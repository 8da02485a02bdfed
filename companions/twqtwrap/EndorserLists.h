// The item and table lists behind EndorserString and IsisEndorserString.
#pragma once

#include "companions/twqtwrap/EndorserString.h"

#include <string>
#include <vector>

namespace twqtwrap {

// One row of a specifier table, or one parsed item. For a row, text is the
// pattern and length the template characters it takes; for an item, text is
// the literal text before the specifier (or a fixed separator).
struct TemplateEntry {
    int type = 0;
    std::string text;
    int digits = 8;
    bool isCounter = false;
    int length = 0;
    bool isCounterPattern = false;
};

// A table (or item list). Extract reads one specifier at the front of rest:
// it removes what it reads from rest and appends the items made of it
// (the first one carrying pending) to out; none when it reads nothing.
class MyList {
public:
    virtual ~MyList() = default;
    virtual void Extract(std::string& rest, const std::string& pending, std::vector<TemplateEntry>& out) {
        (void)rest, (void)pending, (void)out;
    }
    std::vector<TemplateEntry> entries;
};

// The parsed items of a template, in template order.
class ExtractList : public MyList {};

// The table of the source's own grammar, with the counter state of a parse.
class SpecifierList : public MyList {
public:
    SpecifierList();
    void Extract(std::string& rest, const std::string& pending, std::vector<TemplateEntry>& out) override;
    // The first row of type, or null.
    const TemplateEntry* RowOf(int type) const;
    bool hasCounter = false;
    int digits = 8;
};

// The table of the ISIS grammar, with its counter state.
class RegularExpressionList : public MyList {
public:
    RegularExpressionList();
    void Extract(std::string& rest, const std::string& pending, std::vector<TemplateEntry>& out) override;
    bool hasCounter = false;
    int digits = 8;
    int increment = 0;
    bool incrementChanged = false;
};

// The clock the classes read (the installed one or the system's).
void ReadClock(EndorserTime& local, EndorserTime& utc);

}  // namespace twqtwrap
