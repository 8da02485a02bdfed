// Maximal cliques of compatibility graphs: fixed small graphs with their
// cliques in the order the search finds them, random graphs against every
// subset, the bounds on recorded cliques, and the texture list afterwards.
#include "ocr/Color/Clique.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

using Clique = std::vector<int32_t>;

// Checks maximal-clique enumeration in three output forms: an array of rows, one flat block, and a
// flat block under a caller's limit. Graphs go in as n x n int matrices built by Matrix, Triangles
// or a test's own loops. Lists and Flat run the search, check the -1 endings, release the result
// and hand back plain vectors to compare. Every test gets freshly initialised global data, whose
// texture list must be empty after teardown.
class CliqueSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(global_data_init(), 1);
        figure_texture_reset();
    }
    // The list head is read after figure_texture_free, so this cannot tell whether the test itself
    // left pages; the last test reads it earlier for that reason.
    void TearDown() override {
        figure_texture_free();
        EXPECT_EQ(global_data_get()->texture_pages_head, nullptr);
    }
};

// Writes both halves of a symmetric row-major matrix: edge {1, 2} with n = 3 sets entries 5 and 7.
// The diagonal stays 0.
std::vector<int32_t> Matrix(int n, const std::vector<std::pair<int, int>>& edges) {
    std::vector<int32_t> m(static_cast<size_t>(n) * n, 0);
    for (auto [a, b] : edges) m[a * n + b] = m[b * n + a] = 1;
    return m;
}

// The cliques of the list form, members in order, with the -1 padding
// checked.
std::vector<Clique> Lists(int n, const std::vector<int32_t>& m) {
    // With -1, a call that fails without writing a count leaves the copy loop with nothing to
    // read.
    int count = -1;
    int32_t** list = nullptr;
    EXPECT_EQ(clique_enumerate(n, m.data(), &count, &list), 0);
    std::vector<Clique> out;
    for (int i = 0; i < count; ++i) {
        Clique c;
        int k = 0;
        while (k < n && list[i][k] >= 0) c.push_back(list[i][k++]);
        // A row has n + 1 slots, so even a clique of all n vertices is closed by a -1.
        for (; k <= n; ++k) EXPECT_EQ(list[i][k], -1);
        out.push_back(c);
    }
    cliques_free(count, list);
    return out;
}

// Row i starts at i * (n + 1) in one block. A limit works both ways: the caller's maximum goes in,
// and the number of rows recorded comes back and is used as the count.
std::vector<Clique> Flat(int n, const std::vector<int32_t>& m, int* limit = nullptr) {
    int count = -1;
    int32_t* flat = nullptr;
    if (limit) {
        EXPECT_EQ(clique_enumerate_capped(n, m.data(), limit, &flat), 0);
        count = *limit;
    } else {
        EXPECT_EQ(clique_enumerate_flat(n, m.data(), &count, &flat), 0);
    }
    std::vector<Clique> out;
    for (int i = 0; i < count; ++i) {
        Clique c;
        for (int k = 0; k <= n; ++k)
            if (flat[i * (n + 1) + k] >= 0) c.push_back(flat[i * (n + 1) + k]);
        EXPECT_EQ(flat[i * (n + 1) + n], -1);
        out.push_back(c);
    }
    // The flat form is a single block for texture_free; the row form goes to cliques_free together
    // with its count.
    texture_free(flat);
    return out;
}

TEST_F(CliqueSearch, SmallGraphsInSearchOrder) {
    struct Case {
        const char* name;
        int n;
        std::vector<std::pair<int, int>> edges;
        std::vector<Clique> cliques;
    };
    // Vectors are compared exactly, so the order of cliques and of members both count: {1, 0}
    // would not match {0, 1}. The case with n = 0 expects success and no cliques.
    const std::vector<Case> cases = {
        {"empty", 0, {}, {}},
        {"no edge", 3, {}, {{2}, {1}, {0}}},
        {"path 0-1-2", 3, {{0, 1}, {1, 2}}, {{1, 2}, {1, 0}}},
        {"one vertex", 1, {}, {{0}}},
        {"triangle and a tail", 4, {{0, 1}, {1, 2}, {0, 2}, {2, 3}}, {{2, 0, 1}, {2, 3}}},
    };
    for (const Case& c : cases) {
        const auto m = Matrix(c.n, c.edges);
        EXPECT_EQ(Lists(c.n, m), c.cliques) << c.name;
        EXPECT_EQ(Flat(c.n, m), c.cliques) << c.name;
    }
}

TEST_F(CliqueSearch, CompleteCompatibilityIsOneClique) {
    const int n = 7;
    std::vector<int32_t> m(n * n, 1);
    for (int i = 0; i < n; ++i) m[i * n + i] = 0;
    const auto cliques = Lists(n, m);
    ASSERT_EQ(cliques.size(), 1u);
    // The set drops repeats, so size 7 means that all the members differ.
    EXPECT_EQ(std::set<int32_t>(cliques[0].begin(), cliques[0].end()).size(), static_cast<size_t>(n));
}

TEST_F(CliqueSearch, RandomGraphsGiveExactlyTheMaximalCliques) {
    std::mt19937 rng(113);
    for (int round = 0; round < 20; ++round) {
        // n runs from 4 to 12, which keeps the subset check at no more than 4095 masks.
        const int n = 4 + round % 9;
        std::vector<int32_t> m(n * n, 0);
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                if (rng() % 100 < 55) m[a * n + b] = m[b * n + a] = 1;
        // Every subset that is a clique no vertex can extend.
        std::set<std::set<int32_t>> truth;
        for (uint32_t mask = 1; mask < (1u << n); ++mask) {
            const auto in = [&](int v) { return (mask >> v) & 1; };
            bool clique = true;
            for (int a = 0; a < n && clique; ++a)
                for (int b = a + 1; b < n && clique; ++b)
                    if (in(a) && in(b) && !m[a * n + b]) clique = false;
            if (!clique) continue;
            bool maximal = true;
            // A clique is maximal when each outside vertex misses at least one member. On the path
            // 0-1-2, {1} fails because 0 joins it, while {0, 1} passes because 2 is not adjacent
            // to 0.
            for (int v = 0; v < n && maximal; ++v) {
                if (in(v)) continue;
                bool joins = true;
                for (int a = 0; a < n && joins; ++a)
                    if (in(a) && !m[a * n + v]) joins = false;
                maximal = !joins;
            }
            if (!maximal) continue;
            std::set<int32_t> s;
            for (int v = 0; v < n; ++v)
                if (in(v)) s.insert(v);
            truth.insert(s);
        }
        const auto found = Lists(n, m);
        std::set<std::set<int32_t>> got;
        for (const Clique& c : found) got.insert(std::set<int32_t>(c.begin(), c.end()));
        // Sets forget the search order, and would also hide a repeated clique, hence the
        // comparison of sizes first.
        EXPECT_EQ(got.size(), found.size()) << "a clique was reported twice, round " << round;
        EXPECT_EQ(got, truth) << "round " << round;
    }
}

// The complement of k disjoint triangles has 3^k maximal cliques.
std::vector<int32_t> Triangles(int k) {
    const int n = 3 * k;
    std::vector<int32_t> m(n * n, 1);
    // Vertices of the same group of three, the diagonal included, are not adjacent. A maximal
    // clique therefore takes one vertex from each group: k members, with 3 choices for each.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (a / 3 == b / 3) m[a * n + b] = 0;
    return m;
}

TEST_F(CliqueSearch, RecordedCliquesAreBounded) {
    // 3^3 = 27 cliques, all below both bounds.
    EXPECT_EQ(Flat(9, Triangles(3)).size(), 27u);
    // The caller's limit.
    int limit = 10;
    const auto capped = Flat(9, Triangles(3), &limit);
    EXPECT_EQ(limit, 10);
    EXPECT_EQ(capped.size(), 10u);
    for (const Clique& c : capped) EXPECT_EQ(c.size(), 3u);
    // n^3: 3^10 = 59049 cliques, but only 30^3 = 27000 are kept.
    EXPECT_EQ(Flat(30, Triangles(10)).size(), 27000u);
    // A limit far above n^3 must come back lowered to the number of rows really recorded.
    limit = 1 << 30;
    Flat(30, Triangles(10), &limit);
    EXPECT_EQ(limit, 27000);
}

TEST_F(CliqueSearch, LeavesNothingOnTheTextureList) {
    const auto m = Matrix(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}});
    int count = 0;
    int32_t** list = nullptr;
    ASSERT_EQ(clique_enumerate(5, m.data(), &count, &list), 0);
    // A ring of five has no triangle, so its five edges are the maximal cliques.
    EXPECT_EQ(count, 5);
    cliques_free(count, list);
    EXPECT_EQ(global_data_get()->texture_pages_head, nullptr);
}

}  // namespace
