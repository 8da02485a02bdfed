// The lattice path search with each tracked allocation failing in turn:
// every failure gives its code and the table, with what was filled, releases
// whole.
#include "ocr/KeyWord/LatticeSearch.h"
#include "ocr/KeyWord/tests/LatticeFixture.h"
#include "ocr/Ryouiki/tests/OomRuns.h"

#include <gtest/gtest.h>

namespace {

TEST(LatticeOom, EveryFailedAllocationIsReportedAndNothingLeaks) {
    const auto positions = lattice_test::Chain(4, 2);
    const lattice_test::Preds chars = {{1}, {}, {0}, {2}, {2, 3}};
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

}  // namespace
