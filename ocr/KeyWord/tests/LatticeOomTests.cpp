// Data-area verification with each tracked allocation failing in turn:
// every failure gives its code; the lattice table, with what was filled,
// releases whole, and a data area that cannot grow keeps its own box.
#include "ocr/KeyWord/DataAreaGrow.h"
#include "ocr/KeyWord/LatticeMatcher.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/LatticeSearch.h"
#include "ocr/KeyWord/SimilarityChain.h"
#include "ocr/KeyWord/tests/LatticeFixture.h"
#include "ocr/Ryouiki/tests/OomRuns.h"

#include <gtest/gtest.h>

namespace {

// The table is built before the failing call and released after it, so the lambda holds the search
// alone. Each run needs a fresh table because the search fills it in.
TEST(LatticeOom, EveryFailedAllocationIsReportedAndNothingLeaks) {
    const auto positions = lattice_test::Chain(4, 2);
    // Character 0 follows character 1, so the caller's numbers are not in topological order and
    // the search has to renumber them.
    const lattice_test::Preds chars = {{1}, {}, {0}, {2}, {2, 3}};
    // The longest chain takes four cells: (0, 1), (1, 0), (2, 2), (3, 3). A run that succeeds must
    // therefore report at least one path.
    const std::vector<std::string> allowed = {"01000", "10100", "00110", "00011"};
    const long points = ryotest::EveryFailure([&](long n) {
        LatticeTable t{};
        EXPECT_TRUE(lattice_test::MakeTable(positions, chars, allowed, &t));
        const ryotest::Outcome r = ryotest::FailingTracked(n, [&] {
            const int rc = ltc_LatticeMatching(&t);
            EXPECT_TRUE(rc == 0 || rc == 0x10001) << n << ": " << rc;
            EXPECT_TRUE(rc != 0 || t.path_count > 0);
            return rc == 0;
        });
        ltc_FreeLatticeTable(&t);
        return r;
    });
    EXPECT_GT(points, 30);
}

TEST(LatticeMatcherOom, BothLatticesAndTheAnswersReportEveryFailure) {
    DocChar first[2]{}, second[2]{};
    // Boxes starting at 10 and 16 are six pixels apart, beyond the 5 within which a repeat is left
    // out, so all four characters stay in the merged lattice.
    const int xs[] = {10, 30, 16, 50};
    DocChar* all[] = {&first[0], &first[1], &second[0], &second[1]};
    for (int i = 0; i < 4; ++i) {
        all[i]->box = OcrBox{uint16_t(xs[i]), 10, uint16_t(xs[i] + 10), 40};
        all[i]->extent_box = all[i]->box;
    }
    DocChar* fl[] = {&first[0], &first[1]};
    DocChar* sl[] = {&second[0], &second[1]};
    // The closing literal follows positions 0, 1 and 2, since the wildcards between may be
    // skipped.
    const uint8_t flags[] = {'O', 'A', 'A', 'O'};
    const long points = ryotest::EveryTrackedFailure([&] {
        LatticeTable t{};
        DocChar** merged = nullptr;
        int32_t count = 0, positions = 0;
        // The character nodes go straight into t, so one release covers both lattices. Later steps
        // run only while rc is 0, and everything released at the end starts out null or zero.
        int rc = ltc_MakeLatticeB(5, 3, fl, 2, sl, 2, &merged, &count, &t.char_nodes, &t.char_count);
        EXPECT_EQ(merged == nullptr, rc != 0);
        if (rc == 0) rc = ltc_MakeLatticeA(flags, 4, &t, &positions);
        if (rc == 0) {
            t.allowed = ltc_MakeGrid(t.pos_count, t.char_count);
            // The grid maker reports failure only by null, so it is turned into the code the other
            // steps return.
            if (!t.allowed) rc = 0x10001;
        }
        if (rc == 0) {
            // With every cell allowed a path must exist, which is why success requires answers
            // above 0.
            for (int32_t j = 0; j < t.pos_count; ++j)
                for (int32_t k = 0; k < t.char_count; ++k) t.allowed[j][k] = 1;
            rc = ltc_LatticeMatching(&t);
        }
        AnswerMatrix m = nullptr;
        uint32_t* scores = nullptr;
        int32_t answers = 0;
        if (rc == 0) rc = ltc_LtcToVda(&t, &m, &scores, &answers);
        EXPECT_TRUE(rc == 0 || rc == 0x10001) << rc;
        EXPECT_TRUE(rc != 0 || answers > 0);
        // The row count is read from t, so the answers are released before the table.
        free_answer_matrix(m, t.pos_count);
        OCR_FREE(scores);
        ltc_FreeLatticeTable(&t);
        vda_FreeChars(merged, count);
        return rc == 0;
    });
    EXPECT_GT(points, 30);
}

TEST(DataAreaGrowOom, WithoutTheNeighbourListTheBoxStays) {
    DocChar chars[2]{};
    chars[0].box = {170, 50, 185, 69};  // on the line
    chars[1].box = {170, 75, 185, 90};  // on the line below
    DocChar* list[] = {&chars[0], &chars[1]};
    DocNode page{};
    page.box = {0, 0, 999, 999};
    DocNode* nodes[] = {&page};
    DocumentStructure doc{};
    doc.chars = list;
    doc.char_count = 2;
    doc.nodes = nodes;
    doc.node_count = 1;
    LogicalString s{};
    s.box = {100, 50, 159, 69};
    s.char_count = 3;
    const long points = ryotest::EveryTrackedFailure([&] {
        OcrBox rect{};
        const int rc = vda_SetArea(&s, 2.0f, &doc, nullptr, &rect);
        // Growing takes in the character on the same line, moving x2 from 159 to 185. As rect
        // starts zeroed, 159 after a failure shows that the string's own box was still written.
        EXPECT_EQ(rect.x2, rc == 0 ? 185 : 159);
        return rc == 0;
    });
    EXPECT_EQ(points, 1);
}

TEST(SimilarityChainOom, EveryFailedAllocationIsReportedAndNothingLeaks) {
    // The high cells are (0, 0), (0, 2) and (1, 1). Only (0, 0) followed by (1, 1) advances in
    // both position and character.
    double r0[] = {0.9, 0.0, 0.9}, r1[] = {0.0, 0.9, 0.0};
    double* sim[] = {r0, r1};
    const long points = ryotest::EveryTrackedFailure([&] {
        ChainTables f{}, b{};
        AnswerMatrix m = nullptr;
        int32_t n = 0;
        int rc = vda_d1dc_E3(sim, 2, 3, &f.length, &f.prev_pos, &f.prev_char);
        if (rc == 0) rc = vda_d1dc_E3r(sim, 2, 3, &b.length, &b.prev_pos, &b.prev_char);
        // The answers are built from both the forward and the reverse tables, so this step waits
        // until both calls have succeeded.
        if (rc == 0) rc = vda_ans4fr(2, 3, f, b, &m, &n);
        EXPECT_TRUE(rc == 0 || rc == 0x10001) << rc;
        EXPECT_EQ(m == nullptr, rc != 0);
        free_answer_matrix(m, 2);
        vda_free_chain_tables(&f, 2);
        vda_free_chain_tables(&b, 2);
        return rc == 0;
    });
    EXPECT_GT(points, 10);
}

}  // namespace
