// The keyword readers on files written here: the extraction-word
// definitions in both formats, the keyword definition file, their damaged
// forms (every truncation and random byte changes), and the release of the
// extraction records.
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordSpec.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Write(const std::string& bytes) {
    // A folder of the running test's own state root, which goes with it.
    const std::string dir = plat::test::MakeTempDir("kw");
    static int n = 0;
    const std::string path = dir + "/def" + std::to_string(n++) + ".txt";
    EXPECT_TRUE(plat::test::WriteFile(path, bytes));
    return path;
}

// Format 1: two keywords; comments and blank lines before counted lines.
const char kFormat1[] =
    "# extraction words\n"
    "2\n"
    "\n"
    "1 the first keyword\n"
    "2\n"
    "\xbf\xb3\xbf\x79 extra\n"  // an item word in Shift_JIS and a second token
    "TOTAL\n"
    "2\n"
    "****\n"
    "*-*\n"
    "; the attributes\n"
    "3\n"
    "cel1\n"
    "tat1\n"
    "mrg40\n"
    "4\n"
    "num1\n"
    "alp0\n"
    "min0\n"
    "max12\n"
    "3\n"
    "*\n"
    "1\n"
    "\xb6\xde\n"  // half-width ka with its voiced mark
    "2\n"
    "0\n"
    "0\n"
    "0\n"
    "0\n"
    "0\n";

TEST(ExtractWordFile, ReadsTheFirstFormat) {
    YOBLOCR_KEYWORD* defs = nullptr;
    int32_t n = 0;
    ASSERT_EQ(ext_ReadExtractWord(Write(kFormat1).c_str(), &defs, &n), 0);
    ASSERT_EQ(n, 2);
    const YOBLOCR_KEYWORD& k = defs[0];
    ASSERT_EQ(k.item_count, 2);
    EXPECT_STREQ(k.items[0].text, "\xbf\xb3\xbf\x79");
    EXPECT_STREQ(k.items[1].text, "TOTAL");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(k.items[i].vertical, 1);
        EXPECT_EQ(k.items[i].multi, 0);
        EXPECT_EQ(k.items[i].consistency_param, 1000);
        EXPECT_EQ(k.items[i].min_match_permille, 500);
    }
    ASSERT_EQ(k.data_count, 2);
    const char* patterns[] = {"****", "*-*"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DataExtractInfo& d = k.data[i];
        EXPECT_EQ(d.cell, 1);
        EXPECT_EQ(d.merge, 40);
        EXPECT_EQ(d.consistency_param, 500);
        EXPECT_EQ(d.mode, 0);
        ASSERT_EQ(d.alternative_count, 1);
        const DataCharInfo& a = d.alternatives[0];
        EXPECT_STREQ(a.pattern, patterns[i]);
        ASSERT_EQ(a.kind_count, 1);  // num switched on, alp passed over
        EXPECT_EQ(a.kinds[0], 1);
        EXPECT_EQ(a.min_length, 1);  // min 0 gives 1
        EXPECT_EQ(a.max_length, 12);
        ASSERT_EQ(a.code_count, 3);
        EXPECT_EQ(a.codes[0], 0x2A);    // "*" as it stands
        EXPECT_EQ(a.codes[1], 0x8250);  // full-width one
        EXPECT_EQ(a.codes[2], 0x834A);  // the first character only: ka
    }
    EXPECT_EQ(defs[1].item_count, 0);
    EXPECT_EQ(defs[1].data_count, 0);
    EXPECT_EQ(ext_FreeKeyWord(defs, n), 0);
}

// Format 2: a flat keyword, a hierarchical one and one without data words
// (which still carries a kind block and a character block).
const char kFormat2[] =
    "V2\n"
    "3\n"
    "1\n"
    "1\n"
    "DATE\n"
    "1\n"
    "mlt1\n"
    "2\n"
    "**/**\n"
    "****\n"
    "1\n"
    "num1\n"
    "1\n"
    "/\n"
    "2\n"
    "1\n"
    "NO\n"
    "1\n"
    "cel1\n"
    "h2\n"
    "2\n"
    "A*\n"
    "2\n"
    "alp1\n"
    "max3\n"
    "0\n"
    "B*\n"
    "1\n"
    "kji1\n"
    "0\n"
    "1\n"
    "#*\n"
    "0\n"
    "1\n"
    "x\n"
    "3\n"
    "0\n"
    "0\n"
    "0\n"
    "1\n"
    "all1\n"
    "0\n";

TEST(ExtractWordFile, ReadsTheSecondFormatFlatAndHierarchical) {
    YOBLOCR_KEYWORD* defs = nullptr;
    int32_t n = 0;
    ASSERT_EQ(ext_ReadExtractWord(Write(kFormat2).c_str(), &defs, &n), 0);
    ASSERT_EQ(n, 3);
    // Flat: every data word has the same condition.
    const YOBLOCR_KEYWORD& flat = defs[0];
    ASSERT_EQ(flat.item_count, 1);
    EXPECT_EQ(flat.items[0].multi, 1);
    EXPECT_EQ(flat.items[0].vertical, 0);
    ASSERT_EQ(flat.data_count, 2);
    for (int i = 0; i < 2; ++i) {
        const DataCharInfo& a = flat.data[i].alternatives[0];
        EXPECT_EQ(flat.data[i].alternative_count, 1);
        EXPECT_EQ(flat.data[i].cell, 0);
        ASSERT_EQ(a.kind_count, 1);
        EXPECT_EQ(a.kinds[0], 1);
        ASSERT_EQ(a.code_count, 1);
        EXPECT_EQ(a.codes[0], 0x815E);  // full-width slash
        EXPECT_EQ(a.max_length, -1);
    }
    EXPECT_STREQ(flat.data[0].alternatives[0].pattern, "**/**");
    // Hierarchical: per data word its alternatives, each with its condition.
    const YOBLOCR_KEYWORD& h = defs[1];
    ASSERT_EQ(h.data_count, 2);
    EXPECT_EQ(h.data[0].cell, 1);
    ASSERT_EQ(h.data[0].alternative_count, 2);
    EXPECT_STREQ(h.data[0].alternatives[0].pattern, "A*");
    EXPECT_EQ(h.data[0].alternatives[0].kinds[0], 2);
    EXPECT_EQ(h.data[0].alternatives[0].max_length, 3);
    EXPECT_EQ(h.data[0].alternatives[1].kinds[0], 7);
    ASSERT_EQ(h.data[1].alternative_count, 1);
    EXPECT_EQ(h.data[1].alternatives[0].kind_count, 0);
    ASSERT_EQ(h.data[1].alternatives[0].code_count, 1);
    EXPECT_EQ(h.data[1].alternatives[0].codes[0], 0x8298);  // full-width x
    EXPECT_EQ(defs[2].data_count, 0);
    EXPECT_EQ(defs[2].item_count, 0);
    ext_FreeKeyWord(defs, n);
}

// Refusals: 0x10000 with the definitions made so far left to be released.
TEST(ExtractWordFile, RefusesMalformedFiles) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no counted line", "# only a comment\n\n"},
        {"no keywords", "0\n"},
        {"negative count", "-3\n"},
        {"version 3", "V3\n1\n"},
        {"version 2 without keywords", "v2\n0\n"},
        {"items missing", "1\n1\n3\nA\n"},
        {"count beyond the file", "1\n1\n99999999\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YOBLOCR_KEYWORD* defs = nullptr;
        int32_t n = 0;
        EXPECT_EQ(ext_ReadExtractWord(Write(c.text).c_str(), &defs, &n), 0x10000);
        ext_FreeKeyWord(defs, n);
    }
    YOBLOCR_KEYWORD* defs = reinterpret_cast<YOBLOCR_KEYWORD*>(1);
    int32_t n = 5;
    EXPECT_EQ(ext_ReadExtractWord("/nonexistent/tokutei_keyword.txt", &defs, &n), 0x10000);
    EXPECT_EQ(defs, nullptr);
    // Without a version mark the second format passes its first counted line over.
    EXPECT_EQ(ext_ReadExtractWordV2(Write("9\n1\n1\n0\n0\n0\n0\n0\n").c_str(), &defs, &n), 0);
    EXPECT_EQ(n, 1);
    ext_FreeKeyWord(defs, n);
}

// Every truncation and random byte changes of both formats: each read ends
// in 0 or 0x10000 and releases cleanly (the sanitizer build checks leaks).
TEST(ExtractWordFile, DamagedFilesAreRefusedOrReadWithoutLoss) {
    std::mt19937 rng(7);
    for (const std::string& whole : {std::string(kFormat1), std::string(kFormat2)}) {
        for (size_t cut = 0; cut < whole.size(); cut += 3) {
            YOBLOCR_KEYWORD* defs = nullptr;
            int32_t n = 0;
            const int rc = ext_ReadExtractWord(Write(whole.substr(0, cut)).c_str(), &defs, &n);
            EXPECT_TRUE(rc == 0 || rc == 0x10000) << cut;
            ext_FreeKeyWord(defs, n);
        }
        for (int round = 0; round < 60; ++round) {
            std::string text = whole;
            for (int k = 0; k < 3; ++k) text[rng() % text.size()] = static_cast<char>(rng() & 0xFF);
            YOBLOCR_KEYWORD* defs = nullptr;
            int32_t n = 0;
            const int rc = ext_ReadExtractWord(Write(text).c_str(), &defs, &n);
            EXPECT_TRUE(rc == 0 || rc == 0x10000) << round;
            ext_FreeKeyWord(defs, n);
        }
    }
}

TEST(ExtractWordFile, FullWidthForms) {
    const uint16_t cases[][2] = {{'1', 0x8250}, {'A', 0x8260}, {'z', 0x829A}, {' ', 0x8140}, {0xB1, 0x8341},
                                 {0xCADF, 0x8370}, {0xB3DE, 0x8394}, {0x82A0, 0x82A0}, {0x80, 0x80}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(to_fullwidth_char(c[0]), c[1]) << std::hex << c[0];
}

// The release of extraction records made by hand: words with their
// arrays, document characters left alone, tuples borrowing the words.
TEST(ExtractRecords, ReleaseEverythingTheyOwnAndNothingElse) {
    int document_char = 42;  // stands for a character of the document
    auto* defs = static_cast<YOBLOCR_KEYWORD*>(OCR_CALLOC(2, sizeof(YOBLOCR_KEYWORD)));
    defs[0].items = static_cast<ItemExtractInfo*>(OCR_CALLOC(1, sizeof(ItemExtractInfo)));
    defs[0].item_count = 1;
    defs[0].items[0].text = static_cast<char*>(OCR_CALLOC(4, 1));
    defs[0].items[0].words = static_cast<ExtractedWord*>(OCR_CALLOC(1, sizeof(ExtractedWord)));
    defs[0].items[0].word_count = 1;
    ExtractedWord& w = defs[0].items[0].words[0];
    w.chars = static_cast<void**>(OCR_CALLOC(1, sizeof(void*)));
    w.chars[0] = &document_char;
    w.char_count = 1;
    w.scores = static_cast<int32_t*>(OCR_CALLOC(1, sizeof(int32_t)));
    w.position_sources = static_cast<int32_t*>(OCR_CALLOC(2, sizeof(int32_t)));
    w.char_sources = static_cast<int32_t*>(OCR_CALLOC(1, sizeof(int32_t)));
    defs[0].data = static_cast<DataExtractInfo*>(OCR_CALLOC(1, sizeof(DataExtractInfo)));
    defs[0].data_count = 1;
    defs[0].data[0].mode = 1;  // a whole-area word: its characters are private copies
    defs[0].data[0].alternatives = static_cast<DataCharInfo*>(OCR_CALLOC(1, sizeof(DataCharInfo)));
    defs[0].data[0].alternative_count = 1;
    defs[0].data[0].alternatives[0].pattern = static_cast<char*>(OCR_CALLOC(2, 1));
    defs[0].data[0].words = static_cast<ExtractedWord*>(OCR_CALLOC(1, sizeof(ExtractedWord)));
    defs[0].data[0].word_count = 1;
    defs[0].data[0].words[0].chars = static_cast<void**>(OCR_CALLOC(1, sizeof(void*)));
    defs[0].data[0].words[0].chars[0] = OCR_CALLOC(1, 60);
    defs[0].data[0].words[0].char_count = 1;
    // A tuple borrowing the words.
    auto* tuples = static_cast<WordTuple*>(OCR_CALLOC(1, sizeof(WordTuple)));
    tuples[0].pairs = static_cast<WordPair**>(OCR_CALLOC(1, sizeof(WordPair*)));
    tuples[0].pair_count = 1;
    tuples[0].pairs[0] = static_cast<WordPair*>(OCR_CALLOC(1, sizeof(WordPair)));
    tuples[0].pairs[0]->item = static_cast<ItemExtractInfo*>(OCR_CALLOC(1, sizeof(ItemExtractInfo)));
    tuples[0].pairs[0]->item->words = defs[0].items[0].words;
    tuples[0].pairs[0]->data = static_cast<DataExtractInfo*>(OCR_CALLOC(1, sizeof(DataExtractInfo)));
    EXPECT_EQ(ext_FreeTuple(tuples, 1), 0);
    EXPECT_EQ(ext_FreeTuple(nullptr, 3), 0);
    EXPECT_EQ(ext_FreeKeyWord(defs, 2), 0);
    EXPECT_EQ(document_char, 42);
    EXPECT_EQ(ext_FreeKeyWord(nullptr, 2), 0);
}

// The keyword definition file: directions, classes, date mark, patterns
// with wildcards, item and exclusion words and separators.
const char kKeywords[] =
    "# keywords\n"
    "2\n"
    "DATE1 the date\n"
    "U\n"
    "R12\n"
    "L0\n"
    "num11\n"
    "dat01\n"
    "xyz1\n"
    "2 V\n"
    "**\xc8\xdd\n"  // two wildcards and half-width "nen"
    "# not a comment here\n"
    "1\n"
    "*\xb6\xde\n"
    "1\n"
    "\x94\xad\x8d\x73\n"
    "2\n"
    ":\n"
    " \n"
    "NAME\n"
    "0W\n"
    "0\n"
    "0\n"
    "0\n";

TEST(KeywordFile, ReadsKeywordsPatternsAndSeparators) {
    KeywordWork work{};
    int32_t n = 0;
    KeywordDataSpec* data = nullptr;
    ASSERT_EQ(read_keyword_file(Write(kKeywords).c_str(), &work, &n, &data), 0);
    ASSERT_EQ(n, 2);
    ASSERT_EQ(work.spec_count, 2);
    EXPECT_EQ(data, work.data_specs);
    const KeywordSpec& k = work.specs[0];
    EXPECT_STREQ(k.name, "DATE1");
    EXPECT_EQ(k.limits[kUp], -1);
    EXPECT_EQ(k.limits[kDown], 0);
    EXPECT_EQ(k.limits[kLeft], 0);
    EXPECT_EQ(k.limits[kRight], 12);
    EXPECT_EQ(k.classes[kClassNum][0], 1);
    EXPECT_EQ(k.classes[kClassNum][1], 1);
    EXPECT_EQ(k.classes[kClassDat][0], 0);
    EXPECT_EQ(k.classes[kClassDat][1], 1);
    EXPECT_EQ(k.classes[kClassAny][0], 0);
    EXPECT_EQ(data[0].date, 1);
    EXPECT_EQ(data[0].company, 0);
    ASSERT_EQ(data[0].pattern_count, 2);
    const KeywordPattern& p = data[0].patterns[0];
    ASSERT_EQ(p.char_count, 4);
    EXPECT_EQ(p.chars[0].code, 0);  // wildcards
    EXPECT_EQ(p.chars[1].code, 0);
    EXPECT_EQ(p.chars[2].code, 0x836C);  // half-width ne and n in full width
    EXPECT_EQ(p.chars[3].code, 0x8393);
    // A comment line where a pattern is expected is pattern text.
    EXPECT_EQ(data[0].patterns[1].chars[0].code, 0x8194);  // full-width "#"
    ASSERT_EQ(k.item_count, 1);
    ASSERT_EQ(k.items[0].char_count, 3);
    EXPECT_EQ(k.items[0].chars[0].code, 0x8196);  // "*" is the full-width asterisk in item words
    EXPECT_EQ(k.items[0].chars[1].code, 0x834A);  // ka, its voiced mark a character of its own
    EXPECT_EQ(k.items[0].chars[2].code, 0x814A);
    ASSERT_EQ(k.exclusion_count, 1);
    EXPECT_EQ(k.exclusions[0].char_count, 2);
    EXPECT_EQ(k.exclusions[0].chars[0].code, 0x94AD);
    ASSERT_EQ(k.separator_count, 2);
    EXPECT_EQ(k.separators[0], 0x8146);  // full-width colon
    EXPECT_EQ(k.separators[1], 0);       // a blank line gives no character
    EXPECT_STREQ(work.specs[1].name, "NAME");
    EXPECT_EQ(data[1].company, 1);
    EXPECT_EQ(work.specs[1].limits[kUp], 0);
    free_keyword_work(&work);
    EXPECT_EQ(work.specs, nullptr);
    EXPECT_EQ(work.spec_count, 0);
}

TEST(KeywordFile, DamagedFilesAreRefused) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no keywords", "0\n"},
        {"only comments", "#\n#\n"},
        {"no data count", "1\nNAME\nU\nR\n"},
        {"patterns cut short", "1\nNAME\n3\nAB\n"},
        {"no separator count", "1\nNAME\n0\n0\n0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeywordWork work{};
        int32_t n = 0;
        KeywordDataSpec* data = nullptr;
        EXPECT_EQ(read_keyword_file(Write(c.text).c_str(), &work, &n, &data), 0x10000);
        free_keyword_work(&work);
    }
    KeywordWork work{};
    int32_t n = 0;
    KeywordDataSpec* data = nullptr;
    EXPECT_EQ(read_keyword_file("/nonexistent/mitsumori_keyword.txt", &work, &n, &data), 0x10000);
    // Every truncation and random changes: refused or read, released whole.
    std::mt19937 rng(11);
    const std::string whole(kKeywords);
    for (size_t cut = 0; cut < whole.size(); cut += 2) {
        const int rc = read_keyword_file(Write(whole.substr(0, cut)).c_str(), &work, &n, &data);
        EXPECT_TRUE(rc == 0 || rc == 0x10000) << cut;
        free_keyword_work(&work);
    }
    for (int round = 0; round < 80; ++round) {
        std::string text = whole;
        for (int k = 0; k < 3; ++k) text[rng() % text.size()] = static_cast<char>(rng() & 0xFF);
        const int rc = read_keyword_file(Write(text).c_str(), &work, &n, &data);
        EXPECT_TRUE(rc == 0 || rc == 0x10000) << round;
        free_keyword_work(&work);
    }
    free_number_tbl(nullptr);
}

}  // namespace
