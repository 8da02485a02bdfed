/*
 * Checks the bigram tables from file to use: table files are composed in memory, written to a
 * temporary directory, loaded through yobl_ocr_init_bigram and then queried, used to reorder
 * candidates or used to score text. The two loaded tables and code_page_bits are global to the
 * process, so each test that loads a table holds a Slots object, which must exist before the load
 * and clears up after it. The lookups tell two kinds of absence apart: -1.0 when no table is
 * loaded, 0.0 when the table lacks the code or pair.
 */
#include "ocr/Lineexe/BigramTable.h"
#include "ocr/Lineexe/BigramUtils.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/tests/DictionaryFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ocrtest::PutU16;
using ocrtest::PutU32;

struct Pair {
    uint16_t code;
    double probability;
};
struct Entry {
    uint16_t code;
    double probability;
    std::vector<Pair> successors;
};

// Stores a probability as its natural logarithm times 100000: 0.5 becomes -69315. Rounding costs
// at most half a unit, a relative error of about 5e-6, which is why the tests compare within 1e-5.
// p must be above 0.
int32_t Log(double p) { return static_cast<int32_t>(std::lround(std::log(p) * 100000)); }

// Composes a 22-byte header (a word, the 8-byte tag, the entry count, two log probabilities), then
// 8 bytes per entry and 6 per successor. Entries go out in the order given, so a test can hand the
// loader an unsorted file. The tag must have at least 8 characters, since 8 are read from it.
std::string TableBytes(const std::vector<Entry>& entries, const char* tag = "bpr_ver1") {
    std::string s;
    PutU32(s, 0x12345678);
    s.append(tag, 8);
    PutU16(s, static_cast<uint16_t>(entries.size()));
    PutU32(s, static_cast<uint32_t>(Log(0.5)));
    PutU32(s, static_cast<uint32_t>(Log(0.25)));
    for (const Entry& e : entries) {
        PutU16(s, e.code);
        PutU32(s, static_cast<uint32_t>(Log(e.probability)));
        PutU16(s, static_cast<uint16_t>(e.successors.size()));
        for (const Pair& p : e.successors) {
            PutU16(s, p.code);
            PutU32(s, static_cast<uint32_t>(Log(p.probability)));
        }
    }
    return s;
}

// Keeps one test's global state from reaching the next. The member initialiser of saved runs
// before the constructor body, so it holds the earlier page; the destructor unloads the tables and
// then restores that page, also when a failed ASSERT leaves the test early.
struct Slots {
    uint32_t saved = code_page_bits;
    std::string dir = plat::test::MakeTempDir("bigram");
    explicit Slots(uint32_t page) { code_page_bits = page; }
    ~Slots() {
        yobl_ocr_end_bigram();
        code_page_bits = saved;
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        plat::test::WriteFile(dir + "/" + name, bytes);
        return dir + "/" + name;
    }
};

TEST(OcrBigram, CodeHelpers) {
    // For an even row the second byte gains 0x7E: 0x22 gives 0xA0. For an odd row it gains 0x1F:
    // 0x21 gives 0x40. Row 0x5F would reach lead byte 0xA0 and jumps to 0xE0, past the single-byte
    // katakana.
    EXPECT_EQ(jis_to_sjis(0x2422), 0x82A0);
    EXPECT_EQ(jis_to_sjis(0x3021), 0x889F);
    EXPECT_EQ(jis_to_sjis(0x5F21), 0xE040);
    EXPECT_EQ(jis_to_sjis(0x2160), 0x8180);  // odd row, second byte from 0x60
    uint16_t codes[] = {1, 3, 2, 3};
    std::qsort(codes, 4, sizeof(uint16_t), bigram_code_cmp);
    EXPECT_EQ(std::vector<uint16_t>(codes, codes + 4), (std::vector<uint16_t>{3, 3, 2, 1}));
    EXPECT_EQ(bigram_code_cmp(&codes[0], &codes[1]), 0);
    // As signed 16-bit values 0x8000 would be the smaller one. The result -1 puts the larger code
    // first, giving the descending order seen above.
    uint16_t big = 0x8000, small = 0x7FFF;  // unsigned comparison
    EXPECT_EQ(bigram_code_cmp(&big, &small), -1);
}

TEST(OcrBigram, LoadsSortsAndLooksUp) {
    Slots slots(kCodePageAscii);
    // Filled with sevens so that the check can see the call leave the struct alone when no table
    // is loaded.
    BigramTableInfo info{7, 7, {7, 7}};
    EXPECT_EQ(bigram_table_info(&info), 0);
    EXPECT_EQ(info.word, 7u);
    EXPECT_EQ(bigram_forward_pair_probability(0x41, 0x42), -1.0);
    EXPECT_EQ(bigram_forward_unigram_probability(0x41), -1.0);

    // The entries stand in the file as 0x41, 0x61, 0x50 and must come out in descending order,
    // 0x61, 0x50, 0x41.
    const std::string path = slots.Write(
        "f.bpr", TableBytes({{0x41, 0.2, {{0x43, 0.05}, {0x42, 0.1}}}, {0x61, 0.3, {}}, {0x50, 0.01, {{0x41, 0.5}}}}));
    ASSERT_EQ(yobl_ocr_init_bigram(path.c_str(), nullptr, 0), 0u);
    ASSERT_NE(bigram_forward_table, nullptr);
    EXPECT_EQ(bigram_backward_table, nullptr);
    const BigramTable& t = *bigram_forward_table;
    ASSERT_EQ(t.entry_count, 3);
    EXPECT_EQ(t.entries[0].code, 0x61);
    EXPECT_EQ(t.entries[1].code, 0x50);
    EXPECT_EQ(t.entries[2].code, 0x41);
    EXPECT_EQ(t.entries[2].successors[0].code, 0x43);
    EXPECT_NEAR(t.header_probability[1], 0.25, 1e-5);
    EXPECT_NEAR(bigram_forward_pair_probability(0x41, 0x42), 0.1, 1e-5);
    EXPECT_EQ(bigram_forward_pair_probability(0x41, 0x44), 0.0);
    EXPECT_EQ(bigram_forward_pair_probability(0x42, 0x41), 0.0);
    EXPECT_NEAR(bigram_forward_unigram_probability(0x61), 0.3, 1e-5);
    EXPECT_EQ(bigram_forward_unigram_probability(0x62), 0.0);
    EXPECT_EQ(bigram_backward_pair_probability(0x41, 0x42), -1.0);
    ASSERT_EQ(bigram_table_info(&info), 1);
    // The struct receives the file's tag as raw bytes: seven are compared here, and bytes[1] is
    // the eighth, the version digit.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info), 7), "bpr_ver");
    EXPECT_EQ(info.bytes[1], '1');
}

TEST(OcrBigram, LoadFailuresLeaveBothSlotsEmpty) {
    Slots slots(kCodePageEucKr);
    const std::string good = slots.Write("g.bpr", TableBytes({{0x41, 0.2, {{0x42, 0.1}}}}));
    std::string truncated = TableBytes({{0x41, 0.2, {{0x42, 0.1}, {0x43, 0.1}}}});
    truncated.resize(truncated.size() - 3);
    // A wrong tag or a header cut short gives 0x20006, a body cut short 0x20005. The short case
    // ends one byte into the entry count and needs its explicit length of 13 because of the zero
    // bytes; 25 bytes end three bytes into the first entry.
    const struct {
        const char* name;
        std::string bytes;
        uint32_t code;
    } cases[] = {
        {"tag", TableBytes({{0x41, 0.2, {}}}, "bpr_vex1"), 0x20006},
        {"short", std::string("\0\0\0\0bpr_ver1\1", 13), 0x20006},
        {"truncated", truncated, 0x20005},
        {"entries", TableBytes({{0x41, 0.2, {}}}).substr(0, 25), 0x20005},
    };
    for (const auto& c : cases) {
        const std::string bad = slots.Write(c.name, c.bytes);
        // Both slots are filled first, so finding them empty afterwards shows that a failed load
        // also drops the earlier tables. The forward file is good in the failing call, yet it must
        // not stay loaded alone.
        ASSERT_EQ(yobl_ocr_init_bigram(good.c_str(), good.c_str(), 0), 0u);
        EXPECT_EQ(yobl_ocr_init_bigram(good.c_str(), bad.c_str(), 0), c.code) << c.name;
        EXPECT_EQ(bigram_forward_table, nullptr) << c.name;
        EXPECT_EQ(bigram_backward_table, nullptr) << c.name;
    }
    EXPECT_EQ(yobl_ocr_init_bigram(good.c_str(), (slots.dir + "/none").c_str(), 0), 0x20004u);
    EXPECT_EQ(bigram_forward_table, nullptr);
}

TEST(OcrBigram, InitRulesFollowTheCodePage) {
    Slots slots(0);
    const std::string p = slots.Write("p.bpr", TableBytes({{0x2422, 0.2, {{0x3021, 0.1}}}}));
    const char* f = p.c_str();
    // Shift_JIS needs the first file alone, EUC-KR needs both, GBK accepts neither, and ASCII
    // takes them independently. A non-zero reserved argument is refused with 0x2000E in the
    // Shift_JIS, Big5 and EUC-KR rows, but accepted under ASCII.
    const struct {
        uint32_t page;
        const char* first;
        const char* second;
        uint32_t reserved, code;
        bool forward, backward;
    } cases[] = {
        {0, f, nullptr, 0, 0x20015, false, false},
        {kCodePageShiftJis, nullptr, nullptr, 0, 0x20002, false, false},
        {kCodePageShiftJis, f, f, 0, 0x2000E, false, false},
        {kCodePageShiftJis, f, nullptr, 1, 0x2000E, false, false},
        {kCodePageShiftJis, f, nullptr, 0, 0, true, false},
        {kCodePageGbk, nullptr, nullptr, 0, 0, false, false},
        {kCodePageGbk, f, nullptr, 0, 0x2000E, false, false},
        {kCodePageBig5, nullptr, nullptr, 1, 0x2000E, false, false},
        {kCodePageEucKr, f, nullptr, 0, 0x20002, false, false},
        {kCodePageEucKr, f, f, 2, 0x2000E, false, false},
        {kCodePageEucKr, f, f, 0, 0, true, true},
        {kCodePageAscii, nullptr, f, 5, 0, false, true},
        {kCodePageAscii, nullptr, nullptr, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        // Unloading before each case keeps a table of the previous row from passing for a result
        // of this one.
        yobl_ocr_end_bigram();
        code_page_bits = c.page;
        EXPECT_EQ(yobl_ocr_init_bigram(c.first, c.second, c.reserved), c.code) << c.page;
        EXPECT_EQ(bigram_forward_table != nullptr, c.forward) << c.page;
        EXPECT_EQ(bigram_backward_table != nullptr, c.backward) << c.page;
    }
    // Under Shift_JIS the file's JIS codes are found under their Shift_JIS codes.
    yobl_ocr_end_bigram();
    code_page_bits = kCodePageShiftJis;
    ASSERT_EQ(yobl_ocr_init_bigram(f, nullptr, 0), 0u);
    EXPECT_NEAR(bigram_forward_pair_probability(0x82A0, 0x889F), 0.1, 1e-5);
    EXPECT_EQ(bigram_forward_unigram_probability(0x2422), 0.0);
}

// Unfilled candidates stay zero, and a distance of 0 ends the list for the rescoring. The caller
// must not pass more candidates than the array holds.
OcrCharResult Char(std::initializer_list<OcrCandidate> cands) {
    OcrCharResult r{};
    int k = 0;
    for (const OcrCandidate& c : cands) r.candidates[k++] = c;
    return r;
}

TEST(OcrBigram, RescoringPromotesNearTiedAlternatives) {
    Slots slots(kCodePageEucKr);
    // A after B is likely; C is common on its own; D rare.
    const std::string fwd = slots.Write("f", TableBytes({{0x42, 0.2, {{0x41, 0.5}, {0x58, 0.01}}},
                                                         {0x41, 0.1, {}},
                                                         {0x58, 0.1, {}},
                                                         {0x43, 0.2, {}},
                                                         {0x44, 0.001, {}}}));
    // EUC-KR refuses to load one file alone, so an empty backward table accompanies the forward
    // one and adds no pairs.
    const std::string bwd = slots.Write("b", TableBytes({}));
    ASSERT_EQ(yobl_ocr_init_bigram(fwd.c_str(), bwd.c_str(), 0), 0u);
    // The ratio is the first distance over the alternative's: 1000/1050 = 0.95 stays in the
    // running, 1000/1200 = 0.83 does not.
    const struct {
        const char* name;
        std::vector<OcrCharResult> chars;
        std::vector<uint16_t> first_codes;
    } cases[] = {
        // Context: B then X (1000) with A (1050) close behind: A wins by the pair.
        {"context", {Char({{0x42, 500}}), Char({{0x58, 1000}, {0x41, 1050}})}, {0x42, 0x41}},
        // Without the pair bonus the worse distance never wins.
        {"no pair", {Char({{0x42, 500}}), Char({{0x41, 1000}, {0x58, 990}})}, {0x42, 0x41}},
        // Alone: a rare first code gives way to a common alternative.
        {"alone rare", {Char({{0x44, 1000}, {0x43, 1050}})}, {0x43}},
        {"alone common", {Char({{0x43, 1000}, {0x41, 1000}})}, {0x43}},
        // Distance ratio below 0.91 ends the search.
        {"ratio", {Char({{0x44, 1000}, {0x43, 1200}})}, {0x44}},
        // A distance of 0 ends the alternatives.
        {"zero", {Char({{0x44, 1000}, {0x45, 0}, {0x43, 1000}})}, {0x44}},
        // A poor left neighbour (distance 1100) gives no context.
        {"poor left", {Char({{0x42, 1100}}), Char({{0x58, 1000}, {0x41, 1050}})}, {0x42, 0x58}},
    };
    for (const auto& c : cases) {
        // Rescoring reorders the candidates in place, so it works on a copy of the constant case.
        std::vector<OcrCharResult> chars = c.chars;
        OcrResultSet set{};
        set.chars = chars.data();
        set.char_count = static_cast<uint32_t>(chars.size());
        EXPECT_EQ(bigram_rescore_line(&set), 0);
        for (size_t i = 0; i < chars.size(); ++i)
            EXPECT_EQ(chars[i].candidates[0].code, c.first_codes[i]) << c.name << " " << i;
    }
    // The promoted alternative moved to the front, the others keep their order.
    std::vector<OcrCharResult> chars = {Char({{0x42, 500}}), Char({{0x58, 1000}, {0x44, 1010}, {0x41, 1050}})};
    OcrResultSet set{};
    set.chars = chars.data();
    set.char_count = 2;
    // The search passes 0x44 at 1000/1010 and goes on to 0x41 at 1000/1050. Moving it to the front
    // gives 0x41, 0x58, 0x44; a plain swap would give 0x41, 0x44, 0x58.
    bigram_rescore_line(&set);
    EXPECT_EQ(chars[1].candidates[0].code, 0x41);
    EXPECT_EQ(chars[1].candidates[1].code, 0x58);
    EXPECT_EQ(chars[1].candidates[2].code, 0x44);
}

TEST(OcrBigram, DirectionDecisionAndTextScore) {
    uint32_t error = 99;
    // The first run (sa to scoreA) stands for result 2 and the second (sb to scoreB) for result 1,
    // so 10 against 40 characters gives 1. A status of 0x30008 makes that run lose, or gives 1
    // when both have it; the other non-zero statuses here give -1.
    const struct {
        uint32_t sa;
        int ca, la;
        double scoreA;
        uint32_t sb;
        int cb, lb;
        double scoreB;
        int want;
        uint32_t error;
    } cases[] = {
        {0, 10, 1, 0.9, 0, 40, 1, 0.1, 1, 0},   // ratio 4: the run with more characters
        {0, 40, 1, 0.1, 0, 10, 1, 0.9, 2, 0},
        {0, 10, 2, 0.3, 0, 30, 2, 0.2, 2, 0},   // ratio 3: by the scores
        {0, 10, 2, 0.2, 0, 30, 2, 0.2, 1, 0},   // a tie keeps direction 1
        {0, 10, 2, 0.3, 0, 12, 0, 0.1, 1, 0},   // no line break horizontally
        {0, 10, 0, 0.1, 0, 12, 2, 0.3, 2, 0},
        {0x30008, 0, 0, 0, 0, 5, 0, 0, 1, 0},
        {0, 5, 0, 0, 0x30008, 0, 0, 0, 2, 0},
        {0x30008, 0, 0, 0, 0x30008, 0, 0, 0, 1, 0},
        {0x3000E, 0, 0, 0, 0, 5, 0, 0, -1, 0x3000E},
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {0, 5, 0, 0, 0x10001, 0, 0, 0, -1, 0x10001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bigram_decide_direction(c.sa, c.ca, c.la, c.scoreA, c.sb, c.cb, c.lb, c.scoreB, &error), c.want)
            << c.ca << "/" << c.cb;
    // The last row fails, so its status is what remains in error.
    EXPECT_EQ(error, 0x10001u);

    Slots slots(kCodePageAscii);
    const std::string fwd = slots.Write("f", TableBytes({{0x41, 0.2, {{0x42, 0.4}}}, {0x42, 0.2, {{0x8140, 0.2}}}}));
    ASSERT_EQ(yobl_ocr_init_bigram(fwd.c_str(), nullptr, 0), 0u);
    // The 0x20 must be passed over for A and B to count as a pair. Two pairs then average to (0.4
    // + 0.2) / 2 = 0.3, and the 0x0A is the one break.
    const std::vector<OcrCharResult> text = {Char({{0x41, 1}}), Char({{0x20, 1}}), Char({{0x42, 1}}),
                                             Char({{0x0A, 1}}), Char({{0xFFFE, 1}})};
    int breaks = 0, count = 0;
    // Sequence A B <space>: pairs 0.4 and 0.2.
    EXPECT_NEAR(bigram_score_codes(text.data(), 5, &breaks, &count), 0.3, 1e-5);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(count, 2);
    // A single character forms no pair, and the score is then 0.0.
    EXPECT_EQ(bigram_score_codes(text.data(), 1, &breaks, &count), 0.0);
}

}  // namespace
