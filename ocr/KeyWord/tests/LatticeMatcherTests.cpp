// The lattices of the lattice matcher on hand-made characters: positions
// from their head flags, two readings merged in x order with repeats left
// out, the answers and scores of the paths, and which character may stand
// where on readings a scripted character driver gives.
#include "ocr/KeyWord/LatticeMatcher.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/tests/LatticeFixture.h"
#include "ocr/KeyWord/tests/ScriptedCharDriver.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using lattice_test::Preds;

Preds PredsOf(const LatticeNode* nodes, int32_t count) {
    Preds p(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        p[static_cast<size_t>(i)].assign(nodes[i].prev, nodes[i].prev + nodes[i].prev_count);
    return p;
}

TEST(LatticeMatcher, PositionLatticeFromHeadFlags) {
    const struct {
        const char* flags;
        Preds preds;
    } cases[] = {
        {"OOOO", {{}, {0}, {1}, {2}}},
        {"OOAAO", {{}, {0}, {1}, {2}, {1, 2, 3}}},  // a literal, 1 to 3 of a wildcard, a literal
        {"OAO", {{}, {0}, {0, 1}}},
        {"AAO", {{}, {0}, {1}}},
        {"A", {{}}},
    };
    for (const auto& c : cases) {
        LatticeTable t{};
        int32_t n = 0;
        const auto P = static_cast<int32_t>(std::string(c.flags).size());
        ASSERT_EQ(ltc_MakeLatticeA(reinterpret_cast<const uint8_t*>(c.flags), P, &t, &n), 0);
        EXPECT_EQ(n, P);
        EXPECT_EQ(PredsOf(t.pos_nodes, t.pos_count), c.preds) << c.flags;
        ltc_FreeLatticeTable(&t);
    }
}

DocChar At(int x1, int x2, uint16_t code, DocBlock* block = nullptr) {
    DocChar c{};
    c.block = block;
    c.result[0] = code;
    c.box = OcrBox{uint16_t(x1), 10, uint16_t(x2), 40};
    c.extent_box = c.box;
    return c;
}

TEST(LatticeMatcher, CharacterLatticeMergesTwoReadingsInXOrder) {
    const struct {
        const char* name;
        int second_x1;  // of the second reading's first character, 10 repeats the first reading's
        std::string merged;
        Preds preds;
    } cases[] = {
        // 'a' is read again within 5 pixels and left out; 'c' is new and
        // follows 'b'; 'a' and 'b' come last, linked by their clusters.
        {"repeat left out", 15, "cab", {{2}, {}, {1}}},
        // Six pixels off, the second 'a' is a character of its own: both
        // readings of 'a' lead to 'b', and 'c' follows 'b' alone.
        {"six pixels off", 16, "acab", {{}, {3}, {}, {0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocChar first[] = {At(10, 20, 'a'), At(30, 40, 'b')};
        DocChar second[] = {At(c.second_x1, c.second_x1 + 10, 'a'), At(50, 60, 'c')};
        DocChar* fl[] = {&first[0], &first[1]};
        DocChar* sl[] = {&second[0], &second[1]};
        DocChar** merged = nullptr;
        int32_t count = 0, nodes_count = 0;
        LatticeNode* nodes = nullptr;
        ASSERT_EQ(ltc_MakeLatticeB(5, 3, fl, 2, sl, 2, &merged, &count, &nodes, &nodes_count), 0);
        std::string read;
        for (int32_t i = 0; i < count; ++i) read += char(merged[i]->result[0]);
        EXPECT_EQ(read, c.merged);
        EXPECT_EQ(PredsOf(nodes, nodes_count), c.preds);
        LatticeTable t{};
        t.char_nodes = nodes;
        t.char_count = nodes_count;
        ltc_FreeLatticeTable(&t);
        vda_FreeChars(merged, count);
    }
}

TEST(LatticeMatcher, CharactersWithARegionChainInTheirOrder) {
    DocBlock region{};
    DocChar first[] = {At(10, 20, 'a', &region), At(30, 40, 'b', &region)};
    DocChar second[] = {At(22, 28, 'x')};
    DocChar* fl[] = {&first[0], &first[1]};
    DocChar* sl[] = {&second[0]};
    DocChar** merged = nullptr;
    int32_t count = 0, nodes_count = 0;
    LatticeNode* nodes = nullptr;
    ASSERT_EQ(ltc_MakeLatticeB(5, 3, fl, 2, sl, 1, &merged, &count, &nodes, &nodes_count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(merged[2]->result[0], 'x');
    EXPECT_EQ(merged[0]->block, &region);
    // 'x' follows 'a' (nearest on its left) and goes before 'b'.
    EXPECT_EQ(PredsOf(nodes, nodes_count), (Preds{{}, {0, 2}, {0}}));
    LatticeTable t{};
    t.char_nodes = nodes;
    t.char_count = nodes_count;
    ltc_FreeLatticeTable(&t);
    vda_FreeChars(merged, count);
}

TEST(LatticeMatcher, AnswersAndScoresOfThePaths) {
    LatticeTable t{};
    ASSERT_TRUE(lattice_test::MakeTable(lattice_test::Chain(3), lattice_test::Chain(4),
                                        {"1000", "0100", "0001"}, &t));
    ASSERT_EQ(ltc_LatticeMatching(&t), 0);
    AnswerMatrix m = nullptr;
    uint32_t* scores = nullptr;
    int32_t answers = 0;
    ASSERT_EQ(ltc_LtcToVda(&t, &m, &scores, &answers), 0);
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(m[0][0], 0);
    EXPECT_EQ(m[1][0], 1);
    EXPECT_EQ(m[2][0], 3);
    // Three cells over character levels 1 to 4 (a skipped character): 750.
    EXPECT_EQ(scores[0], 750u);
    free_answer_matrix(m, t.pos_count);
    OCR_FREE(scores);
    ltc_FreeLatticeTable(&t);

    ASSERT_TRUE(lattice_test::MakeTable(lattice_test::Chain(2), lattice_test::Chain(2), {"00", "00"}, &t));
    ASSERT_EQ(ltc_LatticeMatching(&t), 0);
    ASSERT_EQ(ltc_LtcToVda(&t, &m, &scores, &answers), 0);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(m, nullptr);
    ltc_FreeLatticeTable(&t);
}

// Positions: 0 unrestricted, 1 the single code 'A', 2 the set of '1' and
// '2'. Each column's reference reading, its readings restricted to
// positions 1 and 2, and whether the character may stand there.
struct AllowedColumn {
    const char* name;
    scripted::Reading ref, single, set;
    int32_t expect[3];
};

const AllowedColumn kAllowed[] = {
    {"line feed", {10, 300}, {'A', 100}, {'1', 100}, {1, 0, 0}},
    {"0xFFFF", {0xFFFF, 300}, {'A', 100}, {'1', 100}, {1, 0, 0}},
    // Agreeing codes, then a restricted distance of 0 beside a reference
    // distance above 0.
    {"agreeing, distance 0", {'A', 300}, {'A', 900}, {'1', 0}, {1, 1, 1}},
    {"both distances 0", {'B', 0}, {'A', 0}, {'1', 700}, {1, 0, 1}},
    // 700 is near enough whatever the reference; above it the ratio counts.
    {"701 and a far ratio", {'B', 100}, {'A', 701}, {'1', 1000}, {1, 0, 0}},
    {"ratio 0.7 and below", {'B', 700}, {'A', 1000}, {'1', 1001}, {1, 1, 0}},
};

TEST(LatticeMatcher, AllowedCharactersFollowTheirReadings) {
    scripted::CharScript script;
    const int n = static_cast<int>(std::size(kAllowed));
    std::vector<DocChar> chars;
    for (int i = 0; i < n; ++i) {
        chars.push_back(scripted::ColumnChar(i));
        script.Set(i, 0, kAllowed[i].ref);
        script.Set(i, 'A', kAllowed[i].single);
        script.Set(i, '1', kAllowed[i].set);
    }
    std::vector<DocChar*> merged;
    for (DocChar& c : chars) merged.push_back(&c);
    uint16_t a[1] = {'A'}, digits[2] = {'1', '2'};
    uint16_t* sets[3] = {nullptr, a, digits};
    const int32_t counts[3] = {0, 1, 2};
    OcrBitImage image{};
    DocumentOptions options{};
    const OcrBox rect{0, 0, uint16_t(scripted::kColumn * n), 200};
    int32_t** allowed = nullptr;
    ASSERT_EQ(ltc_MakeCorrespond(&image, &options, merged.data(), n, sets, counts, 3, &rect, &allowed), 0);
    for (int i = 0; i < n; ++i)
        for (int p = 0; p < 3; ++p) EXPECT_EQ(allowed[p][i], kAllowed[i].expect[p]) << kAllowed[i].name << ", " << p;
    ltc_FreeGrid(allowed, 3);

    // An error of the reference or a restricted reading other than 0x20008
    // ends the table and keeps nothing; 0x20008 goes on.
    for (const uint32_t error : {0x20008u, 0x20004u})
        for (const uint16_t key : {uint16_t{0}, uint16_t{'1'}}) {
            SCOPED_TRACE(testing::Message() << std::hex << error << " at " << key);
            scripted::CharScript failing;
            failing.Set(1, key, {'1', 100, error});
            allowed = nullptr;
            const int rc = ltc_MakeCorrespond(&image, &options, merged.data(), 2, sets, counts, 3, &rect, &allowed);
            EXPECT_EQ(rc, error == 0x20008u ? 0 : static_cast<int>(error));
            EXPECT_EQ(allowed != nullptr, error == 0x20008u);
            ltc_FreeGrid(allowed, 3);
        }
}

}  // namespace
