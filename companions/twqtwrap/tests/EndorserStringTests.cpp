// The endorser templates of both grammars rendered at a fixed clock.
#include "companions/twqtwrap/EndorserString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using twqtwrap::EndorserTime;

// 17 May 2013, 09:05:07 local; 12:00:00 UTC on 1 January 2000 for "%J".
EndorserTime g_local{2013, 5, 17, 9, 5, 7};
EndorserTime g_utc{2000, 1, 1, 12, 0, 0};

// Reads the globals at each call, so a test can move the time between two renderings of one parsed
// template.
void FixedClock(EndorserTime& local, EndorserTime& utc) {
    local = g_local;
    utc = g_utc;
}

// Runs each test at a known time. The clock is global to the process, so it is installed before
// and removed after every test.
class EndorserStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The times are set again here because a test may change them, as the Julian date test
        // does with g_utc.
        g_local = {2013, 5, 17, 9, 5, 7};
        g_utc = {2000, 1, 1, 12, 0, 0};
        twqtwrap::SetEndorserClock(&FixedClock);
    }
    void TearDown() override { twqtwrap::SetEndorserClock(nullptr); }
};

// A template with the counter to render it for and the expected text of three forms. The
// expand-Julian form has its own test, and digits is the width expected after the parse.
struct TwainCase {
    const char* templ;
    unsigned counter;
    const char* result;
    const char* digital;
    const char* intermediate;
    int digits;
};

TEST_F(EndorserStringTest, TwainTemplatesRenderInEveryForm) {
    const TwainCase cases[] = {
        {"No.%05ud", 42, "No.00042", "No.%05ud", "No.%05ud", 5},
        // A second counter ends the template; the width stays that of the first.
        {"%05ud-%03ud tail", 7, "00007-", "%05ud-", "%05ud-", 5},
        // Longest pattern first.
        {"%YYYYY %MMMM", 0, "2013Y MAYM", "2013Y MAYM", "%YYYYY %MMMM", 8},
        // Case-sensitive; an unknown specifier loses its "%".
        {"%mmm %Q1", 0, "mmm Q1", "mmm Q1", "mmm Q1", 8},
        {"100%% #", 0, "100% #", "100% #", "100%% #", 8},
        {"%YYY/%YY %MM.%M %DD.%D %HH:%H %NN:%N", 0, "25/13 05.5 17.17 09:9 05:5",
         "25/13 05.5 17.17 09:9 05:5", "%YYY/%YY %MM.%M %DD.%D %HH:%H %NN:%N", 8},
        // A wider counter value prints in full.
        {"%03ud", 12345, "12345", "%03ud", "%03ud", 3},
        {"", 3, "", "", "", 8},
    };
    for (const TwainCase& c : cases) {
        SCOPED_TRACE(c.templ);
        // A new object for each case, because the counter state would carry over into the next
        // template and end it at its first counter.
        EndorserString s;
        s.Parse(c.templ);
        EXPECT_EQ(s.GetResultString(c.counter), c.result);
        EXPECT_EQ(s.GetDigitalEndorserString(c.counter), c.digital);
        EXPECT_EQ(s.GetIntermediateString(), c.intermediate);
        EXPECT_EQ(s.GetNumberOfDigit(), c.digits);
    }
}

TEST_F(EndorserStringTest, JulianDateIsUtcAndOnlyFilledInTheExpandJulianForm) {
    EndorserString s;
    // Parse returns the result for counter 0, hence "0000". The "#" before the counter is plain
    // text in this grammar and does not count as a first counter.
    EXPECT_EQ(s.Parse("J%J #%04ud %DD"), "J2451545.000000 #0000 17");
    EXPECT_EQ(s.GetExpandJulianString(9), "J2451545.000000 #%04ud %DD");
    // Only the clock changes, with no new Parse, which shows that the Julian date is computed at
    // rendering. Midnight lies half a day before noon, hence the .5.
    g_utc = {2000, 1, 1, 0, 0, 0};
    EXPECT_EQ(s.GetExpandJulianString(9), "J2451544.500000 #%04ud %DD");
    // Before the Gregorian reform, and a minute with seconds, rounded to five places.
    EXPECT_DOUBLE_EQ(twqtwrap::JulianDate({1582, 10, 4, 12, 0, 0}), 2299160.0);
    // 90 seconds are 1.5 / 1440 = 0.0010417 of a day, which rounds to 0.00104.
    EXPECT_DOUBLE_EQ(twqtwrap::JulianDate({2000, 1, 1, 12, 1, 30}), 2451545.00104);
}

// An ISIS template with its rewritten form, its result and the counter settings read from it. A
// template such as "%04S" sets an increment of 0, so changed is needed to tell it from one that
// sets none.
struct IsisCase {
    const char* templ;
    unsigned counter;
    const char* intermediate;
    const char* result;
    int digits;
    bool changed;
    int increment;
};

TEST_F(EndorserStringTest, IsisTemplatesRewriteIntoTheSourceGrammar) {
    const IsisCase cases[] = {
        {"%S", 12, "%08ud", "00000012", 8, false, 0},
        {"No%1-5S", 3, "No%05ud", "No00003", 5, true, -1},
        {"%2S", 1, "%08ud", "00000001", 8, true, 2},
        {"%1+S", 1, "%08ud", "00000001", 8, true, 1},
        {"%04S", 1, "%04ud", "0001", 4, true, 0},
        {"%6S", 1, "%06ud", "000001", 6, false, 0},
        {"%2d", 0, "%YYYY%MM%DD", "20130517", 8, false, 0},
        {"%1/Y", 0, "%DD/%MM/%YYYY", "17/05/2013", 8, false, 0},
        {"%d", 0, "%MM%DD%YYYY", "05172013", 8, false, 0},
        {"%.d", 0, "%MM.%DD.%YYYY", "05.17.2013", 8, false, 0},
        {"%3d", 0, "%MM%DD%YY", "051713", 8, false, 0},
        {"%6-d", 0, "%DD-May-%YYYY", "17-May-2013", 8, false, 0},
        {"%7d", 0, "May %DD,%YY", "May 17,13", 8, false, 0},
        {"%9d", 0, "%J", "2451545.000000", 8, false, 0},
        {"A##B", 0, "A#B", "A#B", 8, false, 0},
        {"A#B", 5, "A%08udB", "A00000005B", 8, false, 0},
        {"%S-%S", 4, "%08ud-", "00000004-", 8, false, 0},
        {"%D%%", 0, "D%%", "D%", 8, false, 0},
        {"at %T", 0, "at %HH:%NN:07", "at 09:05:07", 8, false, 0},
    };
    for (const IsisCase& c : cases) {
        SCOPED_TRACE(c.templ);
        IsisEndorserString s;
        s.Parse(c.templ);
        // Checks the rewriting apart from the values: "%6-d" must already hold "May", and "%T" the
        // seconds of the parse, while day, year, hour and minute remain specifiers.
        EXPECT_EQ(s.GetIntermediateString(), c.intermediate);
        EXPECT_EQ(s.GetResultString(c.counter), c.result);
        EXPECT_EQ(s.GetNumberOfDigit(), c.digits);
        EXPECT_EQ(s.IsChangeIncrementValue(), c.changed);
        // The sign comes from the template: "%1-5S" gives -1 with five digits, and "%2S" gives 2
        // with the default eight.
        EXPECT_EQ(s.GetIncrementValue(), c.increment);
    }
}

TEST_F(EndorserStringTest, WrappersCopyIntoCallerBuffers) {
    IsisEndorserStringWrapper isis;
    char buffer[1024];
    // Filled with a character other than zero, so the empty string expected below proves that the
    // getter wrote the terminator.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_TRUE(isis.GetIntermediateString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");  // before Parse
    isis.Parse("Page %5S on %2.d");
    ASSERT_TRUE(isis.GetIntermediateString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Page %05ud on %YYYY.%MM.%DD");

    // The source's path: the intermediate string parsed a second time.
    EndorserStringWrapper printer;
    // Parse copies the text into its own strings, so the same buffer can take the output of the
    // calls that follow.
    printer.Parse(buffer);
    // Without a "%J" in the template this form returns it unchanged.
    ASSERT_TRUE(printer.GetExpandJulianString(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Page %05ud on %YYYY.%MM.%DD");
    // The date is now filled in while "%05ud" stays, ready for a counter to be supplied for each
    // page.
    ASSERT_TRUE(printer.GetDigitalEndorserString(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Page %05ud on 2013.05.17");
    ASSERT_TRUE(printer.GetResultString(77, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Page 00077 on 2013.05.17");

    // A short buffer gets the text cut to fit, still terminated.
    char small[6];
    // Six bytes hold five characters and the terminator, so "Page 00077 on 2013.05.17" is cut to
    // "Page ". The call still returns true, so the return value does not reveal a cut.
    ASSERT_TRUE(printer.GetResultString(77, small, sizeof small));
    EXPECT_STREQ(small, "Page ");
    // A null buffer and a size of zero are both refused, each tested with the other argument
    // valid.
    EXPECT_FALSE(printer.GetResultString(77, nullptr, 10));
    EXPECT_FALSE(printer.GetResultString(77, small, 0));
}

}  // namespace
