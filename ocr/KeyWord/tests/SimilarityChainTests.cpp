// The chains of the similarity matcher on small similarity tables whose
// maximal chains are known: both directions, their tie-breaks, a value
// read twice, and tables without usable cells.
#include "ocr/KeyWord/SimilarityChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Column = std::vector<int32_t>;

struct Case {
    const char* name;
    std::vector<std::string> usable;  // per position: '1' similarity 0.7, '0' 0.69
    std::vector<Column> answers;      // forward chains' answers, then backward ones
};

const Case kCases[] = {
    {"diagonal", {"100", "010", "001"}, {{0, 1, 2}, {0, 1, 2}}},
    // The value read twice: both chains in both directions.
    {"value twice", {"1010", "0101"}, {{0, 1}, {2, 3}, {0, 1}, {2, 3}}},
    // Forward, (1, 2) continues (0, 1), the larger sum; (0, 0) ends nothing.
    {"forward larger sum", {"110", "001"}, {{0, -1}, {1, 2}, {0, 2}, {1, 2}}},
    // Backward, (0, 0) goes on with (1, 1), the smaller sum.
    {"backward smaller sum", {"100", "011"}, {{0, 1}, {0, 2}, {0, 1}, {-1, 2}}},
    {"nothing usable", {"000", "000"}, {}},
};

class SimilarityChains : public ::testing::TestWithParam<Case> {};

TEST_P(SimilarityChains, AnswersAreTheMaximalChains) {
    const Case& c = GetParam();
    const auto P = static_cast<int32_t>(c.usable.size());
    const auto N = static_cast<int32_t>(c.usable[0].size());
    std::vector<std::vector<double>> rows;
    for (const std::string& r : c.usable) {
        rows.emplace_back();
        for (char ch : r) rows.back().push_back(ch == '1' ? 0.7 : 0.69);
    }
    std::vector<double*> similarity;
    for (auto& r : rows) similarity.push_back(r.data());
    ChainTables forward{}, backward{};
    ASSERT_EQ(vda_d1dc_E3(similarity.data(), P, N, &forward.length, &forward.prev_pos, &forward.prev_char), 0);
    ASSERT_EQ(vda_d1dc_E3r(similarity.data(), P, N, &backward.length, &backward.prev_pos, &backward.prev_char), 0);
    AnswerMatrix matrix = nullptr;
    int32_t answers = -1;
    ASSERT_EQ(vda_ans4fr(P, N, forward, backward, &matrix, &answers), 0);
    ASSERT_EQ(answers, static_cast<int32_t>(c.answers.size()));
    EXPECT_EQ(matrix == nullptr, answers == 0);
    for (int32_t a = 0; a < answers; ++a) {
        Column got;
        for (int32_t j = 0; j < P; ++j) got.push_back(matrix[j][a]);
        EXPECT_EQ(got, c.answers[static_cast<size_t>(a)]) << "answer " << a;
    }
    free_answer_matrix(matrix, P);
    vda_free_chain_tables(&forward, P);
    vda_free_chain_tables(&backward, P);
}

INSTANTIATE_TEST_SUITE_P(Tables, SimilarityChains, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

TEST(SimilarityChainTables, ChainLengthsAndEmptyTables) {
    std::vector<double> r0{0.9, 0.0, 0.0}, r1{0.0, 0.9, 0.0}, r2{0.0, 0.0, 0.9};
    double* sim[] = {r0.data(), r1.data(), r2.data()};
    ChainTables f{};
    ASSERT_EQ(vda_d1dc_E3(sim, 3, 3, &f.length, &f.prev_pos, &f.prev_char), 0);
    EXPECT_EQ(f.length[2][2], 3);
    EXPECT_EQ(f.prev_pos[2][2], 1);
    EXPECT_EQ(f.prev_char[2][2], 1);
    EXPECT_EQ(f.length[0][1], 0);  // not usable
    EXPECT_EQ(f.prev_pos[0][0], -1);
    vda_free_chain_tables(&f, 3);
    ChainTables e{};
    EXPECT_EQ(vda_d1dc_E3r(sim, 0, 3, &e.length, &e.prev_pos, &e.prev_char), 0);
    EXPECT_EQ(e.length, nullptr);
    AnswerMatrix m = nullptr;
    int32_t n = -1;
    EXPECT_EQ(vda_ans4fr(0, 3, e, e, &m, &n), 0);
    EXPECT_EQ(n, 0);
}

}  // namespace
