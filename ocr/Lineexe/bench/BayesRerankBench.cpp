// The Bayes re-ranking of one character's candidates: a model of 3525
// classes with 20 vectors each, 10 of them used, the first 20 of 70
// candidates scored (a page of text holds some thousands of such calls).
#include "ocr/Lineexe/BayesRerank.h"
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/base/DictionarySet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kClasses = 3525, kDims = 288, kC = 20;

struct Model {
    std::vector<uint16_t> codes, categories, eigenvalues;
    std::vector<int8_t> means, vectors;
    std::vector<uint32_t> ca, cb;
    std::vector<float> logSums;
    BayesRerankModel m{};
    Model() {
        std::mt19937 rng(3);
        for (int b = 0; b < kClasses; ++b) codes.push_back(static_cast<uint16_t>(0x889F + b));
        categories = codes;
        for (int b = 0; b < kClasses; ++b) categories[b] = static_cast<uint16_t>(b);
        means.resize(static_cast<size_t>(kClasses) * kDims);
        vectors.resize(static_cast<size_t>(kClasses) * kC * kDims);
        for (auto& v : means) v = static_cast<int8_t>(rng() % 128);
        for (auto& v : vectors) v = static_cast<int8_t>(static_cast<int>(rng() % 64) - 32);
        eigenvalues.assign(static_cast<size_t>(kClasses) * kC, 300);
        ca.assign(kClasses, 200);
        cb.assign(kClasses, 100);
        m = {kClasses, codes.data(), means.data(), eigenvalues.data(), vectors.data(), ca.data(), cb.data(), 6.0f,
             kC, 10, 20, categories.data(), kClasses, nullptr, 0, 0};
        // The classes' log sums as the loaded model holds them.
        for (int b = 0; b < kClasses; ++b)
            logSums.push_back(bayes_class_log_sum(eigenvalues.data() + static_cast<size_t>(b) * kC, ca[b], cb[b], m.s0, m.k));
        m.log_sums = logSums.data();
    }
};

void BM_BayesRerank70(benchmark::State& state) {
    static const Model model;
    std::vector<int8_t> x(kDims, 40);
    std::vector<DetailEntry> source(70);
    for (int i = 0; i < 70; ++i) source[i] = {static_cast<uint16_t>(i * 37 % kClasses), static_cast<uint16_t>(i)};
    for (auto _ : state) {
        std::vector<DetailEntry> list = source;
        benchmark::DoNotOptimize(bayes_rerank(x.data(), list.data(), 70, model.m, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BayesRerank70);

// The same model laid out as the model file's records, read in place: a
// class's mean and vectors 6628 bytes from the next class's.
void BM_BayesRerank70InRecords(benchmark::State& state) {
    static const Model packed;
    constexpr size_t kRecord = 6628, kMeanAt = 4, kVectorsAt = 4 + 3 * kDims;
    static const std::vector<int8_t> records = [] {
        std::vector<int8_t> r(kRecord * kClasses, 0);
        for (size_t b = 0; b < kClasses; ++b) {
            std::copy_n(packed.means.data() + b * kDims, kDims, r.data() + b * kRecord + kMeanAt);
            std::copy_n(packed.vectors.data() + b * kC * kDims, kC * kDims, r.data() + b * kRecord + kVectorsAt);
        }
        return r;
    }();
    BayesRerankModel m = packed.m;
    m.means = records.data() + kMeanAt;
    m.eigenvectors = records.data() + kVectorsAt;
    m.mean_stride = m.vector_stride = kRecord;
    std::vector<int8_t> x(kDims, 40);
    std::vector<DetailEntry> source(70);
    for (int i = 0; i < 70; ++i) source[i] = {static_cast<uint16_t>(i * 37 % kClasses), static_cast<uint16_t>(i)};
    for (auto _ : state) {
        std::vector<DetailEntry> list = source;
        benchmark::DoNotOptimize(bayes_rerank(x.data(), list.data(), 70, m, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BayesRerank70InRecords);

}  // namespace

BENCHMARK_MAIN();
