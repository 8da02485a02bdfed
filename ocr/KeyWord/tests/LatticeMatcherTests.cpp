// The lattices of the lattice matcher on hand-made characters: positions
// from their head flags, two readings merged in x order with repeats left
// out, and the answers and scores of the paths.
#include "ocr/KeyWord/LatticeMatcher.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/tests/LatticeFixture.h"

#include <gtest/gtest.h>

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

}  // namespace
