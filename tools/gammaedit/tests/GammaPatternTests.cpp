// Gamma pattern files: the written form of the identity pattern line by
// line, a table of files read back with their results, round trips, and
// mutated files that never read past their end or give another result.
#include "tools/gammaedit/GammaPatternFile.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace gammaedit::pattern_tests {
namespace {

// getline drops the line feeds, and a feed at the very end adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(GammaPatternFile, TheIdentityPatternsLines) {
    const std::string text = GammaPatternText(IdentityPattern());
    // Searching backwards from position 0 can match only there, so this is a prefix test; the
    // header with its line feed is the 9 characters cut off below.
    ASSERT_EQ(text.rfind("256,256,\n", 0), 0u);
    const std::vector<std::string> lines = Lines(text.substr(9));
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, ");
    EXPECT_EQ(text.back(), '5');  // the last value, no line feed
    EXPECT_EQ(lines.back().substr(lines.back().size() - 5), ", 255");
    int next = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        std::istringstream in(lines[l]);
        int values = 0;
        for (std::string v; std::getline(in, v, ',');) {
            // The ", " that closes a full line leaves a lone blank after the last comma, which is
            // no value. Other tokens keep their leading blank, which stoi skips.
            if (v == " " || v.empty()) continue;
            EXPECT_EQ(std::stoi(v), next++);
            ++values;
        }
        if (l + 1 < lines.size()) {
            // A value takes its digits plus two characters for the separator, and a line closes on
            // reaching 60: 12 values of three digits (12 * 5) or 20 of one digit (20 * 3) are the
            // extremes. The last line may be shorter, so it is exempt.
            EXPECT_GE(values, 12) << l;
            EXPECT_LE(values, 20) << l;
            EXPECT_EQ(lines[l].substr(lines[l].size() - 2), ", ") << l;
        }
    }
    EXPECT_EQ(next, 256);
    // A pattern whose last line fills up ends with a line feed: 56 values of
    // three digits (lines of 12), then two-digit ones (lines of 15).
    GammaPattern full{};
    // The hundreds fill four lines (48 values); the fifth takes the other 8 and 5 tens (40 + 20
    // characters). The remaining 195 tens make exactly 13 lines of 15.
    full.fill(10);
    std::fill(full.begin(), full.begin() + 56, 100);
    EXPECT_EQ(GammaPatternText(full).back(), '\n');
}

TEST(GammaPatternFile, ReadsFilesWithTheirResults) {
    const std::string identity = GammaPatternText(IdentityPattern());
    std::string crlf;
    // Puts a carriage return before each line feed and a tab and a blank after it, so the reader
    // has to skip them without ending or splitting a value.
    for (char c : identity) crlf += c == '\n' ? std::string("\r\n\t ") : std::string(1, c);
    const struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::vector<int> first;  // the values at 0, 1, 2, ...
        int at255;
    } cases[] = {
        {"identity", identity, 0, {0, 1, 2}, 255},
        {"CR LF, tabs and blanks", crlf, 0, {0, 1, 2}, 255},
        {"two values", "256,256,\n1,2", 0, {1, 2, 0}, 0},
        {"header alone", "256,256,", 0, {0, 0}, 0},
        {"second header token 768", "256,768,\n1", 2, {-1}, -1},
        {"header token of five", "0256,256,\n1", 2, {-1}, -1},
        {"file ends in the header", "256,25", 1, {-1}, -1},
        {"empty file", "", 1, {-1}, -1},
        {"1000 at the end", "256,256,\n5,1000", 6, {5, 1000}, -1},
        {"1000 with its comma", "256,256,\n5,1000,", 2, {5}, -1},
        {"a letter", "256,256,\n7,x", 2, {7}, -1},
        {"a byte of 0x80", "256,256,\n7,\x80", 2, {7}, -1},
        {"an empty token", "256,256,\n,9", 0, {0, 9}, 0},
    };
    const std::string path = plat::test::MakeTempDir("gma") + "/p.gma";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::test::WriteFile(path, c.bytes));
        GammaPattern p;
        // No file can yield -1, so it marks entries the reader left alone. That separates a file
        // ending early, which sets index 255 to 0, from an error, which leaves it at -1.
        p.fill(-1);
        EXPECT_EQ(ReadGammaPatternFile(path, p), c.result);
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(p[i], c.first[i]) << i;
        EXPECT_EQ(p[255], c.at255);
    }
    GammaPattern p;
    // A file that cannot be opened gives the same result as one that ends inside the header.
    EXPECT_EQ(ReadGammaPatternFile(path + ".missing", p), 1);
}

TEST(GammaPatternFile, RoundTripsAndMutatedFiles) {
    // The fixed seed repeats the same pattern and mutations on each run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    GammaPattern p;
    for (int& v : p) v = static_cast<int>(random() % 256);
    const std::string path = plat::test::MakeTempDir("gma") + "/r.gma";
    ASSERT_TRUE(WriteGammaPatternFile(path, p));
    GammaPattern back{};
    EXPECT_EQ(ReadGammaPatternFile(path, back), 0);
    EXPECT_EQ(back, p);
    // The path names a regular file here, so no folder can exist beneath it and creating the file
    // must fail.
    EXPECT_FALSE(WriteGammaPatternFile(path + "/no/such/folder", p));
    // Mutations of a written file: cut, bytes changed, bytes inserted.
    const std::string text = GammaPatternText(p);
    // Each kind of mutation gets 30 rounds, each starting from the intact text, so changes don't
    // pile up. A cut always removes at least one byte, since the remainder is below the size.
    for (int n = 0; n < 90; ++n) {
        std::string m = text;
        switch (n % 3) {
            case 0: m.resize(random() % m.size()); break;
            case 1: m[random() % m.size()] = static_cast<char>(random() % 256); break;
            default: m.insert(random() % m.size(), 1, static_cast<char>(random() % 256)); break;
        }
        ASSERT_TRUE(plat::test::WriteFile(path, m));
        const int result = ReadGammaPatternFile(path, back);
        // Only the result code is checked, as a mutation can still leave a valid file: a cut after
        // the header reads as 0, and a replaced byte may equal the old one. The contents of back
        // carry over between rounds and mean nothing here.
        EXPECT_TRUE(result == 0 || result == 1 || result == 2 || result == 6) << result;
    }
}

}  // namespace
}  // namespace gammaedit::pattern_tests
