// The orientation decision's page preparation on an A4 page at 300 dpi
// (2480 x 3508 grey pixels): a clean text page, a busy page that is
// smoothed and binarised again by the automatic binarisation engine, and
// the two binarisations alone on the reduced page.
#include "plugins/OnxipDetectOrientation/prepare/PagePreparation.h"
#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int32_t kWidth = 2480, kHeight = 3508, kDpi = 300;

std::vector<uint8_t> TextPage() {
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight);
    std::mt19937 rng(1);
    for (auto& v : page) v = static_cast<uint8_t>(228 + rng() % 13);
    for (int32_t y = 300; y + 40 < kHeight - 300; y += 90)
        for (int32_t x = 250; x < kWidth - 250; ++x)
            if ((x / 14) % 4 != 3)
                for (int32_t j = 0; j < 40; j += ((x % 14) < 3 ? 1 : 13)) page[static_cast<size_t>(y + j) * kWidth + x] = 35;
    return page;
}

std::vector<uint8_t> BusyPage() {
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight);
    std::mt19937 rng(2);
    for (auto& v : page) v = static_cast<uint8_t>(rng() % 2 ? 60 + rng() % 40 : 190 + rng() % 50);
    return page;
}

void Prepare(benchmark::State& state, std::vector<uint8_t> (*make)()) {
    if (Binarization::LoadOnxHelper() != 0) {
        state.SkipWithError("OnxHelper cannot be loaded");
        return;
    }
    const std::vector<uint8_t> original = make();
    std::vector<uint8_t> page = original, packed(original.size());
    int32_t noisy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page = original;  // the busy page is smoothed in place
        state.ResumeTiming();
        int32_t factor = 0;
        uint8_t *grey = nullptr, *bw = nullptr;
        orient::prepare_page_for_recognition(page.data(), packed.data(), kWidth, kHeight, kDpi, kWidth, &noisy,
                                             &factor, &grey, &bw);
        benchmark::DoNotOptimize(bw);
        std::free(grey);
        std::free(bw);
    }
    state.counters["noisy"] = noisy;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(original.size()));
}
BENCHMARK_CAPTURE(Prepare, TextPage, &TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Prepare, BusyPage, &BusyPage)->Unit(benchmark::kMillisecond);

// The reduced page (factor 4) of each page kind.
std::vector<uint8_t> Reduced(const std::vector<uint8_t>& page) {
    const int32_t rw = kWidth / 4, rh = kHeight / 4;
    std::vector<uint8_t> r(static_cast<size_t>(rw) * rh);
    for (int32_t y = 0; y < rh; ++y)
        for (int32_t x = 0; x < rw; ++x) r[static_cast<size_t>(y) * rw + x] = page[static_cast<size_t>(4 * y) * kWidth + 4 * x];
    return r;
}

void LocalContrast(benchmark::State& state) {
    const std::vector<uint8_t> r = Reduced(TextPage());
    std::vector<uint8_t> out(r.size());
    for (auto _ : state) {
        orient::binarize_local_contrast(kWidth / 4, kHeight / 4, r.data(), out.data(), 0.1);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(LocalContrast)->Unit(benchmark::kMillisecond);

void AutoBinarize(benchmark::State& state) {
    if (Binarization::LoadOnxHelper() != 0) {
        state.SkipWithError("OnxHelper cannot be loaded");
        return;
    }
    const std::vector<uint8_t> r = Reduced(BusyPage());
    std::vector<uint8_t> out(r.size());
    for (auto _ : state) {
        int32_t work[orient::kWorkWords] = {};
        orient::auto_binarize(out.data(), kHeight / 4, r.data(), kWidth / 4, orient::AutoBinarizeParams{}, work);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(AutoBinarize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
