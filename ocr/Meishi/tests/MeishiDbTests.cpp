// The card database reader on files written here, the entries' scores from
// found words, and the ranking of the entries.
#include "ocr/Meishi/MeishiMatch.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Write(const std::string& bytes) {
    // A folder of the running test's own state root, which goes with it.
    const std::string dir = plat::test::MakeTempDir("meishi");
    static int n = 0;
    const std::string path = dir + "/db" + std::to_string(n++) + ".txt";
    EXPECT_TRUE(plat::test::WriteFile(path, bytes));
    return path;
}

struct Db {
    YOBLOCR_KEYWORD* entries = nullptr;
    int32_t count = 0;
    MatchScore* scores = nullptr;
    int rc = 0;
    explicit Db(const std::string& text) { rc = mis_ReadMeishiDB(Write(text).c_str(), &entries, &count, &scores); }
    ~Db() { mis_FreeMeishiDB(entries, count, scores); }
};

TEST(MeishiDb, ReadsEntriesAcrossBlankLines) {
    // Blank lines before, between (several) and after; a header with a name
    // after its number; an entry without keywords.
    Db db("\n\n12 Sato Trading\n3 \x8a\x94\x8e\xae\x89\xef\x8e\xd0\n1 TEL  extra\n\n\n\n7\n\n40\n0 FAX\n\n");
    ASSERT_EQ(db.rc, 0);
    ASSERT_EQ(db.count, 3);
    EXPECT_EQ(db.scores[0].id, 12);
    ASSERT_EQ(db.entries[0].item_count, 2);
    EXPECT_STREQ(db.entries[0].items[0].text, "\x8a\x94\x8e\xae\x89\xef\x8e\xd0");
    EXPECT_STREQ(db.entries[0].items[1].text, "TEL");
    EXPECT_EQ(db.scores[0].weights[0], 3);
    EXPECT_EQ(db.scores[0].weights[1], 1);
    EXPECT_EQ(db.entries[0].items[0].multi, 0);
    EXPECT_EQ(db.entries[0].data_count, 0);
    EXPECT_EQ(db.scores[1].id, 7);
    EXPECT_EQ(db.entries[1].item_count, 0);
    EXPECT_EQ(db.scores[1].weights, nullptr);
    EXPECT_EQ(db.scores[2].id, 40);
    EXPECT_EQ(db.scores[2].weights[0], 0);
    EXPECT_STREQ(db.entries[2].items[0].text, "FAX");
}

TEST(MeishiDb, RefusesMissingAndEmptyFiles) {
    YOBLOCR_KEYWORD* e = nullptr;
    int32_t n = 0;
    MatchScore* s = nullptr;
    EXPECT_EQ(mis_ReadMeishiDB("/nonexistent/meishi_db.txt", &e, &n, &s), kMeishiDbBad);
    EXPECT_EQ(e, nullptr);
    for (const char* text : {"", "\n\n\n", "\r\n\n\r\n"}) {
        Db db(text);
        EXPECT_EQ(db.rc, kMeishiDbBad) << text;
    }
}

TEST(MeishiDb, ReadsCrlfFilesAsLfFiles) {
    Db db("\r\n12 Sato Trading\r\n3 TEL\r\n\r\n\r\n7\r\n\r\n40\r\n1 FAX");
    ASSERT_EQ(db.rc, 0);
    ASSERT_EQ(db.count, 3);
    EXPECT_EQ(db.scores[0].id, 12);
    ASSERT_EQ(db.entries[0].item_count, 1);
    EXPECT_STREQ(db.entries[0].items[0].text, "TEL");
    EXPECT_EQ(db.scores[0].weights[0], 3);
    EXPECT_EQ(db.entries[1].item_count, 0);
    EXPECT_EQ(db.scores[2].id, 40);
    EXPECT_STREQ(db.entries[2].items[0].text, "FAX");
}

TEST(MeishiDb, LongLinesReadAsSeveralLines) {
    // A keyword line of 2 + 300 characters: a line of 255, then one of 47
    // holding no weight (weight 0, empty keyword).
    Db longer("1\n1 " + std::string(300, 'A') + "\n");
    ASSERT_EQ(longer.rc, 0);
    ASSERT_EQ(longer.count, 1);
    ASSERT_EQ(longer.entries[0].item_count, 2);
    EXPECT_EQ(std::string(longer.entries[0].items[0].text), std::string(253, 'A'));
    EXPECT_EQ(longer.scores[0].weights[0], 1);
    EXPECT_STREQ(longer.entries[0].items[1].text, "");
    EXPECT_EQ(longer.scores[0].weights[1], 0);
    // A header whose name runs past 255 characters: the number is read, the
    // rest of the name goes on as a line of the entry (here "4 X").
    Db header("9 " + std::string(253, 'N') + "4 X\n2 TEL\n");
    ASSERT_EQ(header.rc, 0);
    EXPECT_EQ(header.scores[0].id, 9);
    ASSERT_EQ(header.entries[0].item_count, 2);
    EXPECT_STREQ(header.entries[0].items[0].text, "X");
    EXPECT_EQ(header.scores[0].weights[0], 4);
    EXPECT_STREQ(header.entries[0].items[1].text, "TEL");
    // Lines of exactly 255 characters, with either end, are one line each:
    // their ends make no blank line and no second entry.
    for (const char* end : {"\n", "\r\n"}) {
        Db fits("1\n1 " + std::string(253, 'A') + end + "2 B" + end);
        ASSERT_EQ(fits.rc, 0);
        ASSERT_EQ(fits.count, 1);
        ASSERT_EQ(fits.entries[0].item_count, 2);
        EXPECT_EQ(std::string(fits.entries[0].items[0].text).size(), 253u);
        EXPECT_STREQ(fits.entries[0].items[1].text, "B");
    }
}

TEST(MeishiDb, LinesWithoutTheirFieldsDoNotRefuseTheFile) {
    // A header without a number (identifier 0), a keyword line without a
    // weight, one without a keyword, one of white space only.
    Db db("name without id\n1 TEL\n\n5\nTEL\n3\n \n2 FAX\n\n6\n1 KEY\n");
    ASSERT_EQ(db.rc, 0);
    ASSERT_EQ(db.count, 3);
    EXPECT_EQ(db.scores[0].id, 0);
    EXPECT_STREQ(db.entries[0].items[0].text, "TEL");
    EXPECT_EQ(db.scores[1].id, 5);
    ASSERT_EQ(db.entries[1].item_count, 4);
    const int32_t weights[] = {0, 3, 0, 2};
    const char* texts[] = {"", "", "", "FAX"};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(db.scores[1].weights[j], weights[j]) << j;
        EXPECT_STREQ(db.entries[1].items[j].text, texts[j]) << j;
    }
    EXPECT_EQ(db.scores[2].id, 6);
}

// Entries whose keyword j was found with the given ratios.
struct Scored {
    std::vector<std::vector<std::vector<float>>> ratios;  // entry, keyword, word
    std::vector<std::vector<int32_t>> weights;
    std::vector<ItemExtractInfo> items[8];
    std::vector<ExtractedWord> words[8][8];
    std::vector<YOBLOCR_KEYWORD> entries;
    std::vector<MatchScore> scores;
    void Build() {
        entries.resize(ratios.size());
        scores.resize(ratios.size());
        for (size_t e = 0; e < ratios.size(); ++e) {
            items[e].resize(ratios[e].size());
            for (size_t j = 0; j < ratios[e].size(); ++j) {
                for (float r : ratios[e][j]) {
                    ExtractedWord w{};
                    w.match_ratio = r;
                    words[e][j].push_back(w);
                }
                items[e][j].words = words[e][j].data();
                items[e][j].word_count = static_cast<int32_t>(words[e][j].size());
            }
            entries[e].items = items[e].data();
            entries[e].item_count = static_cast<int32_t>(items[e].size());
            scores[e].id = static_cast<int32_t>(100 + e);
            scores[e].weights = weights[e].data();
        }
        match_score_entries(entries.data(), static_cast<int32_t>(entries.size()), scores.data());
    }
};

TEST(MeishiMatch, ScoresWeightedBestRatios) {
    Scored s;
    // Best ratio per keyword counts; an unfound keyword still weighs; no
    // keywords or zero weights score 0.
    s.ratios = {{{0.5f, 0.9f}, {}}, {}, {{1.0f}}, {{0.75f}, {0.25f}}};
    s.weights = {{3, 1}, {}, {0}, {1, 1}};
    s.Build();
    EXPECT_EQ(s.scores[0].score, 675u);  // (2700 + 0) / 4
    EXPECT_EQ(s.scores[1].score, 0u);
    EXPECT_EQ(s.scores[2].score, 0u);
    EXPECT_EQ(s.scores[3].score, 500u);  // (750 + 250) / 2
}

TEST(MeishiMatch, WeightsSummingToAMultipleOf2To32DoNotDivideByZero) {
    // The weights of the entry in the file add up to 2^32.
    Db db("1\n2147483647 A\n2147483647 B\n2 C\n\n2\n1 D\n");
    ASSERT_EQ(db.rc, 0);
    ASSERT_EQ(db.count, 2);
    ExtractedWord found{};
    found.match_ratio = 1.0f;
    db.entries[0].items[2].words = &found;
    db.entries[0].items[2].word_count = 1;
    db.entries[1].items[0].words = &found;
    db.entries[1].items[0].word_count = 1;
    EXPECT_EQ(match_score_entries(db.entries, db.count, db.scores), 0);
    EXPECT_EQ(db.scores[0].score, 0u);  // 2000 / 2^32
    EXPECT_EQ(db.scores[1].score, 1000u);
    db.entries[0].items[2].words = nullptr, db.entries[0].items[2].word_count = 0;
    db.entries[1].items[0].words = nullptr, db.entries[1].items[0].word_count = 0;
}

TEST(MeishiMatch, RanksStablyAndCutsTheList) {
    std::vector<MatchScore> scores = {{1, 300, nullptr}, {2, 800, nullptr}, {3, 300, nullptr},
                                      {4, 800, nullptr}, {5, 100, nullptr}, {6, 900, nullptr}};
    struct Case {
        int32_t wanted;
        std::vector<int32_t> ids;
    };
    for (const Case& c : {Case{10, {6, 2, 4, 1, 3, 5}}, Case{3, {6, 2, 4}}, Case{4, {6, 2, 4, 1}}, Case{1, {6}}}) {
        MatchResult* result = nullptr;
        int32_t count = c.wanted;
        ASSERT_EQ(mis_SetMatchResult(nullptr, 6, scores.data(), &result, &count), 0);
        ASSERT_EQ(count, static_cast<int32_t>(c.ids.size()));
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(result[i].id, c.ids[static_cast<size_t>(i)]) << c.wanted << " at " << i;
            EXPECT_EQ(result[i].score, scores[static_cast<size_t>(result[i].id - 1)].score);
        }
        OCR_FREE(result);
    }
    MatchResult* untouched = reinterpret_cast<MatchResult*>(&scores);
    int32_t zero = 0;
    EXPECT_EQ(mis_SetMatchResult(nullptr, 6, scores.data(), &untouched, &zero), 0);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(untouched, reinterpret_cast<MatchResult*>(&scores));
}

}  // namespace
