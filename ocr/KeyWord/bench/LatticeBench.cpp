// The lattice path search on the size of one data area: 16 pattern
// positions with optional steps and 48 characters of two merged readings.
#include "ocr/KeyWord/LatticeSearch.h"
#include "ocr/KeyWord/tests/LatticeFixture.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_LatticeMatching(benchmark::State& state) {
    const auto positions = lattice_test::Chain(16, 3);
    const auto chars = lattice_test::Chain(48, 4);
    std::vector<std::string> allowed(16, std::string(48, '0'));
    for (size_t j = 0; j < allowed.size(); ++j)
        for (size_t k = 0; k < allowed[j].size(); ++k)
            if ((k * 7 + j * 3) % 5 < 2) allowed[j][k] = '1';
    LatticeTable t{};
    if (!lattice_test::MakeTable(positions, chars, allowed, &t)) {
        state.SkipWithError("no memory");
        ltc_FreeLatticeTable(&t);
        return;
    }
    for (auto _ : state) {
        if (ltc_LatticeMatching(&t) != 0) state.SkipWithError("matching failed");
        benchmark::DoNotOptimize(t.path_count);
    }
    ltc_FreeLatticeTable(&t);
}
BENCHMARK(BM_LatticeMatching);

}  // namespace
