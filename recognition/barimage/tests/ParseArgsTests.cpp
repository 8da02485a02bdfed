/*
 * Covers the two ways CParseArgs takes a line apart. Parse splits it at once into a list that can
 * be walked or indexed, while SetLine only stores the line for get_token, which moves a cursor,
 * and for get_tag_string, which fills buffers bound to tag names by set_token. Separators are
 * tokens of their own, and quotes hold a text with spaces together.
 */
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ParseArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ParseArgs, SplitsTokens) {
    CParseArgs args;
    args.Parse("tag= \"a b\" x,y");
    std::vector<std::string> got(args.begin(), args.end());
    EXPECT_EQ(got, (std::vector<std::string>{"tag", "=", "a b", "x", ",", "y"}));
    EXPECT_EQ(args.size(), 6);
    EXPECT_EQ(args.GetAt(6), nullptr);
    EXPECT_EQ(args.GetAt(-1), nullptr);

    // A two-byte character is never split; the full-width space separates.
    args.Parse("\x83\x7c\x83\x5c\x81\x40z \"");
    got.assign(args.begin(), args.end());
    // The second byte of a two-byte character may have an ASCII value, yet it stays with its first
    // byte. A quote that is never closed gives an empty token.
    EXPECT_EQ(got, (std::vector<std::string>{"\x83\x7c\x83\x5c", "z", ""}));

    // Separators given to the constructor replace the usual ones, so "a=b" is now a single token.
    CParseArgs own(";");
    EXPECT_STREQ(own.GetSeparator(), ";");
    own.Parse("a=b;c");
    got.assign(own.begin(), own.end());
    EXPECT_EQ(got, (std::vector<std::string>{"a=b", ";", "c"}));

    CParseArgs none;
    try {
        none.Parse(nullptr);
        ADD_FAILURE() << "a parse without a line must raise";
    } catch (const CImpException& e) {
        EXPECT_EQ(e.errcd, IMP_E_PARAM);
        EXPECT_EQ(e.line, 178);
    }
    EXPECT_EQ(CParseArgs::skip_space("  \x81\x40 x"), std::string("x"));
    EXPECT_EQ(CParseArgs::skip_space("   "), nullptr);
}

TEST(ParseArgs, NextTokenFromTheCursor) {
    CParseArgs args;
    args.SetLine("alpha beta");
    char small[4];
    // The copy is cut to the buffer, but the cursor passes the whole token: the next call gives
    // "beta", not the rest of "alpha".
    EXPECT_STREQ(args.get_token(small, sizeof small, nullptr), "alp");
    EXPECT_STREQ(args.get_token(nullptr, 0, nullptr), "beta");
    EXPECT_EQ(args.get_token(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(args.get_token(small, 0, nullptr), nullptr);
}

TEST(ParseArgs, TagValueLists) {
    CParseArgs args;
    char src[16];
    char width[16];
    char height[16];
    CParseArgs::TOKEN tokens[3];
    CParseArgs::set_token(&tokens[0], "SRC", src, sizeof src);
    CParseArgs::set_token(&tokens[1], "WIDTH", width, sizeof width);
    CParseArgs::set_token(&tokens[2], "HEIGHT", height, sizeof height);
    args.SetLine("img src=a.bmp width=10> height=5");
    // Tag names match in any case, so SRC finds src. With 1 as the last argument the scan ends at
    // '>', which is allowed here because both tags come before it.
    EXPECT_EQ(args.get_tag_string(2, tokens, 1), 1);
    EXPECT_STREQ(src, "a.bmp");
    EXPECT_STREQ(width, "10");
    EXPECT_EQ(args.get_tag_string(3, tokens, 1), 0);  // height lies after '>'
    // A buffer whose tag was not found is emptied, so it never holds a value from an earlier call.
    EXPECT_STREQ(height, "");
    EXPECT_EQ(args.get_tag_string(3, tokens, 0), 1);

    char name[8];
    CParseArgs::TOKEN one;
    CParseArgs::set_token(&one, "name", name, sizeof name);
    args.SetLine("name = a ; b ; c");
    EXPECT_EQ(args.get_tag_string(1, &one, 1), 1);
    // Values separated by semicolons are joined with colons, and the spaces around them are
    // dropped.
    EXPECT_STREQ(name, "a:b:c");
    args.SetLine("name x name=first name=last");  // no '=' after the first
    EXPECT_EQ(args.get_tag_string(1, &one, 1), 1);
    EXPECT_STREQ(name, "first");  // the scan stops once every tag is found
    CParseArgs::TOKEN two[2];
    char other[8];
    CParseArgs::set_token(&two[0], "name", name, sizeof name);
    CParseArgs::set_token(&two[1], "other", other, sizeof other);
    // A result of 1 does not mean that each tag was found: "other" is missing here. Because it is
    // missing, the scan runs to the end of the line and meets the second name.
    EXPECT_EQ(args.get_tag_string(2, two, 0), 1);
    EXPECT_STREQ(name, "last");  // a tag found twice keeps its last value
    EXPECT_STREQ(other, "");
}

}  // namespace
