// The chains of the similarity matcher on small similarity tables whose
// maximal chains are known: both directions, their tie-breaks, a value
// read twice, and tables without usable cells. The similarity table on
// readings a scripted character driver gives.
#include "ocr/KeyWord/SimilarityChain.h"

#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/tests/ScriptedCharDriver.h"

#include <gtest/gtest.h>

#include <iterator>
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

// Positions: 0 unrestricted, 1 the single code 'A' (read with its other
// width), 2 the set of '1' and '2'. Each column's reference reading and its
// readings restricted to positions 1 and 2, and the similarities.
struct SimilarityColumn {
    const char* name;
    scripted::Reading ref, single, set;
    double expect[3];
};

const SimilarityColumn kSimilarity[] = {
    {"line feed", {10, 0}, {'A', 100}, {'1', 100}, {1.0, 0.0, 0.0}},
    {"vertical tab", {11, 100}, {'A', 100}, {'1', 100}, {1.0, 0.0, 0.0}},
    {"form feed", {12, 100}, {'A', 100}, {'1', 100}, {1.0, 0.0, 0.0}},
    {"0xFFFD", {0xFFFD, 100}, {'A', 100}, {'1', 100}, {1.0, 0.0, 0.0}},
    {"0xFFFE", {0xFFFE, 100}, {'A', 100}, {'1', 100}, {1.0, 0.0, 0.0}},
    {"0xFFFF", {0xFFFF, 100}, {'A', 100}, {'1', 100}, {1.0, 0.0, 0.0}},
    // The full-width 'A' agrees with 'A' whatever the distances; 300 / 600.
    {"agreeing code and ratio", {'A', 300}, {0, 100}, {'1', 600}, {1.0, 1.0, 0.5}},
    // A disagreeing reading at distance 0 gives the reference distance.
    {"restricted distance 0", {'B', 250}, {'A', 0}, {'2', 200}, {1.0, 250.0, 1.25}},
};

struct Positions {
    uint16_t a[1] = {'A'};
    uint16_t digits[2] = {'1', '2'};
    uint16_t* sets[3] = {nullptr, a, digits};
    int32_t counts[3] = {0, 1, 2};
};

TEST(SimilarityTable, EachValueFollowsItsReadings) {
    scripted::CharScript script;
    const int n = static_cast<int>(std::size(kSimilarity));
    std::vector<DocChar> chars;
    for (int i = 0; i < n; ++i) {
        const SimilarityColumn& c = kSimilarity[i];
        chars.push_back(scripted::ColumnChar(i));
        script.Set(i, 0, c.ref);
        scripted::Reading single = c.single;
        if (single.code == 0) single.code = to_fullwidth_char('A');
        script.Set(i, 'A', single);
        script.Set(i, '1', c.set);
    }
    std::vector<DocChar*> list;
    for (DocChar& c : chars) list.push_back(&c);
    Positions pos;
    OcrBitImage image{};
    DocumentOptions options{};
    const OcrBox rect{0, 0, uint16_t(scripted::kColumn * n), 200};
    double** table = nullptr;
    ASSERT_EQ(vda_make_d1dc(&image, &options, list.data(), n, nullptr, 0, pos.sets, pos.counts, 3, &rect, &table), 0);
    for (int i = 0; i < n; ++i)
        for (int p = 0; p < 3; ++p)
            EXPECT_DOUBLE_EQ(table[p][i], kSimilarity[i].expect[p]) << kSimilarity[i].name << ", position " << p;
    vda_free_similarity(table, 3);
}

// No first-reading character holds the centre (130, 60) of the character's
// rectangle; the one touching it is taken: its own rectangle is read,
// restricted to its code and that code's other width, and the similarity
// is 200 / 400 (unrestricted, the character's rectangle would read 900).
TEST(SimilarityTable, AFirstReadingCharacterTouchingTheRectangleIsTakenWhenNoneHoldsItsCentre) {
    scripted::CharScript script;
    DocChar second = scripted::ColumnChar(1);
    DocBlock block{};
    DocChar far = scripted::ColumnChar(3, '7'), touching{};
    touching.box = touching.extent_box = OcrBox{140, 38, 190, 82};
    touching.result[0] = '4';
    far.block = touching.block = &block;
    DocChar* first[2] = {&far, &touching};
    DocChar* list[1] = {&second};
    script.Set(1, '4', {'4', 200});
    script.Set(1, '1', {'2', 400});
    Positions pos;
    OcrBitImage image{};
    DocumentOptions options{};
    const OcrBox rect{0, 0, 999, 200};
    double** table = nullptr;
    ASSERT_EQ(vda_make_d1dc(&image, &options, list, 1, first, 2, &pos.sets[2], &pos.counts[2], 1, &rect, &table), 0);
    EXPECT_DOUBLE_EQ(table[0][0], 0.5);
    ASSERT_EQ(script.log().size(), 2u);
    const scripted::Request& ref = script.log()[0];
    EXPECT_EQ(ref.region.x1, 140);
    EXPECT_EQ(ref.region.x2, 190);
    EXPECT_EQ(ref.region.y1, 38);
    EXPECT_EQ(ref.list, (std::vector<uint16_t>{'4', to_fullwidth_char('4')}));
    EXPECT_EQ(script.log()[1].region.x1, 110);
    vda_free_similarity(table, 1);
}

// A failed reading (the reference or a restricted one) that still counts
// goes on with the table; any other error ends it and keeps nothing.
TEST(SimilarityTable, ARecognitionErrorEndsTheTable) {
    for (const uint32_t error : {0x20008u, 0x20004u})
        for (const uint16_t key : {uint16_t{0}, uint16_t{'1'}}) {
            SCOPED_TRACE(testing::Message() << std::hex << error << " at " << key);
            scripted::CharScript script;
            DocChar chars[2] = {scripted::ColumnChar(0), scripted::ColumnChar(1)};
            DocChar* list[2] = {&chars[0], &chars[1]};
            script.Set(0, 0, {'1', 100});
            script.Set(0, '1', {'1', 100});
            script.Set(1, key, {'1', 100, error});
            Positions pos;
            OcrBitImage image{};
            DocumentOptions options{};
            const OcrBox rect{0, 0, 999, 200};
            double** table = nullptr;
            const int rc =
                vda_make_d1dc(&image, &options, list, 2, nullptr, 0, &pos.sets[2], &pos.counts[2], 1, &rect, &table);
            EXPECT_EQ(rc, static_cast<int>(error));
            if (error == 0x20008u) {
                ASSERT_NE(table, nullptr);
                EXPECT_DOUBLE_EQ(table[0][0], 1.0);
            } else {
                EXPECT_EQ(table, nullptr);
            }
            vda_free_similarity(table, 1);
        }
}

}  // namespace
