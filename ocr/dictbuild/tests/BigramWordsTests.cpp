// The words the bigram table builder reads from its word lists.
#include "ocr/dictbuild/BigramWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::vector<uint16_t>>;

// EUC-JP: JIS X 0208 characters make words; a half-width katakana (0x8E and
// one byte), a JIS X 0212 character (0x8F and two bytes), ASCII and stray
// bytes end them and leave no code of their own.
TEST(BigramWords, EucTextSplitsIntoJisWords) {
    const std::string nichi = "\xC6\xFC", hon = "\xCB\xDC";  // JIS 0x467C, 0x4B5C
    struct Case {
        const char* what;
        std::string text;
        Words words;
    } cases[] = {
        {"two characters", nichi + hon, {{0x467C, 0x4B5C}}},
        {"JIS X 0212 between", nichi + "\x8F\xB0\xA1" + hon, {{0x467C}, {0x4B5C}}},
        {"JIS X 0212 first", "\x8F\xB0\xA1" + hon, {{0x4B5C}}},
        {"half-width katakana between", nichi + "\x8E\xB1" + hon, {{0x467C}, {0x4B5C}}},
        {"ASCII between", nichi + "-" + hon, {{0x467C}, {0x4B5C}}},
        {"JIS X 0212 cut short at the end", nichi + "\x8F\xB0", {{0x467C}}},
        {"a lone lead byte at the end", nichi + "\xC6", {{0x467C}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(bigram_euc_words(c.text), c.words) << c.what;
}

TEST(BigramWords, LatinLinesOfPrintableAsciiOnly) {
    EXPECT_EQ(bigram_ascii_word("cat's"), (std::vector<uint16_t>{'c', 'a', 't', '\'', 's'}));
    EXPECT_TRUE(bigram_ascii_word("caf\xC3\xA9").empty());
    EXPECT_TRUE(bigram_ascii_word("two words").empty());
    EXPECT_TRUE(bigram_ascii_word("").empty());
}

}  // namespace
