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
    static const std::string dir = plat::test::MakeTempDir("meishi");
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

TEST(MeishiDb, RefusesMissingEmptyAndMalformedFiles) {
    YOBLOCR_KEYWORD* e = nullptr;
    int32_t n = 0;
    MatchScore* s = nullptr;
    EXPECT_EQ(mis_ReadMeishiDB("/nonexistent/meishi_db.txt", &e, &n, &s), kMeishiDbBad);
    EXPECT_EQ(e, nullptr);
    for (const char* text : {"", "\n\n\n", "name without id\n1 TEL\n", "5\nTEL\n", "5\n3\n", "5\n1 TEL\n\nabc\n"}) {
        Db db(text);
        EXPECT_EQ(db.rc, kMeishiDbBad) << text;
    }
    // A line longer than 255 characters reads as several keyword lines.
    Db longer("1\n1 " + std::string(300, 'A') + "\n");
    EXPECT_EQ(longer.rc, kMeishiDbBad);
    Db fits("1\n1 " + std::string(250, 'A') + "\n");
    ASSERT_EQ(fits.rc, 0);
    EXPECT_EQ(std::string(fits.entries[0].items[0].text).size(), 250u);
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
