// Pages per second of the other outside units' kernels on A4 pages at 300
// dpi (2480 x 3508): automatic brightness and white-level follow (histogram,
// table, table run), emphasis and edge extraction on grey and colour,
// background pattern removal, the halftones and the
// dynamic thresholds of a text page, the sRGB conversion and the endorser.
#include "plugins/OnxipOutsideUnits/DynamicThreshold.h"
#include "plugins/OnxipOutsideUnits/EndorserStamp.h"
#include "plugins/OnxipOutsideUnits/FilterKernels.h"
#include "plugins/OnxipOutsideUnits/HalftoneKernels.h"
#include "plugins/OnxipOutsideUnits/SrgbConversion.h"
#include "plugins/OnxipOutsideUnits/ToneKernels.h"
#include "plugins/OnxipOutsideUnits/tests/ReferenceDynamicThreshold.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace outside_units_bench {

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508;

// A text page: paper 220 lit a little unevenly, strokes of 40 in letter
// cells 30 x 40 pixels.
std::vector<uint8_t> TextPage(int channels) {
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight * channels);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t cx = x % 36, cy = y % 60;
            const bool ink = cy >= 10 && cy < 50 && cx >= 3 && cx < 33 && (cx < 7 || cx >= 29 || cy < 14 || (cy >= 28 && cy < 32));
            const auto v = static_cast<uint8_t>(ink ? 40 : 200 + (x + y) % 40);
            for (int c = 0; c < channels; ++c) page[(static_cast<size_t>(y) * kWidth + x) * channels + c] = v;
        }
    return page;
}

// A page of words as a letter is laid out: margins of an inch, lines of
// letters 40 pixels high every 100 pixels, words of 3 to 9 letters with a
// space between, strokes of 4 pixels in 40 on paper of 200-239.
std::vector<uint8_t> WordsPage() {
    std::vector<uint8_t> page(static_cast<size_t>(kWidth) * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t line = y / 100, cy = y % 100, cx = (x - 300) % 30, letter = (x - 300) / 30;
            const bool inText = x >= 300 && x < kWidth - 300 && y >= 300 && y < kHeight - 300 && cy >= 30 && cy < 70;
            const bool space = (letter + line * 7) % 7 == 0;
            const bool ink = inText && !space && cx >= 3 && cx < 25 &&
                             (cx < 7 || cx >= 21 || cy < 34 || (cy >= 48 && cy < 52));
            page[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(ink ? 40 : 200 + (x + y) % 40);
        }
    return page;
}

void Rate(benchmark::State& state) {
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A histogram table unit: the page's histogram (every fourth line, as the
// units count), the table made from it, the table run over the page.
template <typename MakeTable>
void HistogramTable(benchmark::State& state, MakeTable make) {
    const int channels = static_cast<int>(state.range(0));
    std::vector<uint8_t> page = TextPage(channels);
    const size_t row = static_cast<size_t>(kWidth) * channels;
    for (auto _ : state) {
        uint64_t histogram[256];
        uint8_t table[256];
        outside_units::CountValues(page.data(), row, row, kHeight, histogram, outside_units::kHistogramLineStep);
        make(histogram, table);
        outside_units::ApplyTable(page.data(), row, row, kHeight, table);
        benchmark::ClobberMemory();
    }
    Rate(state);
}

void BM_AutoBrightness(benchmark::State& state) {
    HistogramTable(state, [](const uint64_t* h, uint8_t* t) { outside_units::BuildAutoBrightTable(h, t); });
}
BENCHMARK(BM_AutoBrightness)->ArgName("channels")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_WhiteLevel(benchmark::State& state) {
    HistogramTable(state, [](const uint64_t* h, uint8_t* t) {
        outside_units::BuildWhiteLevelTable(outside_units::PaperWhite(h), t);
    });
}
BENCHMARK(BM_WhiteLevel)->ArgName("channels")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_Emphasis(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    std::vector<uint8_t> page = TextPage(channels);
    const size_t row = static_cast<size_t>(kWidth) * channels;
    for (auto _ : state) {
        outside_units::UnsharpMask(page.data(), row, kWidth, kHeight, channels, 4);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_Emphasis)->ArgName("channels")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_EdgeExtraction(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    std::vector<uint8_t> page = TextPage(channels);
    const size_t row = static_cast<size_t>(kWidth) * channels;
    for (auto _ : state) {
        outside_units::EdgeExtract(page.data(), row, kWidth, kHeight, channels);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_EdgeExtraction)->ArgName("channels")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Background pattern removal before the dynamic thresholds: the grey page's
// mean over 5 (standard) or 7 (advanced) pixels at 300 dpi.
void BM_PatternRemoval(benchmark::State& state) {
    const std::vector<uint8_t> page = TextPage(1);
    std::vector<uint8_t> flat(page.size());
    const auto size = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        outside_units::BoxMean(page.data(), kWidth, kWidth, kHeight, size, flat.data(), kWidth);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_PatternRemoval)->ArgName("size")->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

// The paper beside strokes cleared after pattern removal's threshold, with
// every pixel black (every byte looked at).
void BM_PaperBesideStrokes(benchmark::State& state) {
    const std::vector<uint8_t> page = TextPage(1);
    std::vector<uint8_t> flat(page.size());
    outside_units::BoxMean(page.data(), kWidth, kWidth, kHeight, 5, flat.data(), kWidth);
    const size_t stride = (kWidth + 7) / 8;
    std::vector<uint8_t> bits(stride * kHeight);
    for (auto _ : state) {
        std::fill(bits.begin(), bits.end(), uint8_t{0});
        outside_units::ClearPaperBesideStrokes(page.data(), kWidth, flat.data(), kWidth, kWidth, kHeight, 20, bits.data(),
                                               stride);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_PaperBesideStrokes)->Unit(benchmark::kMillisecond);

// The thin strokes brought back after pattern removal's threshold: every
// pixel's runs along its line and down its column.
void BM_KeepThinStrokes(benchmark::State& state) {
    const std::vector<uint8_t> page = TextPage(1);
    std::vector<uint8_t> flat(page.size());
    outside_units::BoxMean(page.data(), kWidth, kWidth, kHeight, 5, flat.data(), kWidth);
    const size_t stride = (kWidth + 7) / 8;
    std::vector<uint8_t> bits(stride * kHeight, 0xFF);
    for (auto _ : state) {
        outside_units::KeepThinStrokes(page.data(), kWidth, flat.data(), kWidth, kWidth, kHeight, 20, 5, bits.data(),
                                       stride);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_KeepThinStrokes)->Unit(benchmark::kMillisecond);

void BM_OrderedDither(benchmark::State& state) {
    const std::vector<uint8_t> page = TextPage(1);
    const size_t dstStride = (kWidth + 7) / 8;
    std::vector<uint8_t> bits(dstStride * kHeight);
    outside_units::DitherPattern pattern;
    outside_units::NamedPattern(static_cast<int32_t>(state.range(0)), &pattern);
    for (auto _ : state) {
        outside_units::OrderedDither(page.data(), kWidth, kWidth, kHeight, pattern, bits.data(), dstStride);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_OrderedDither)->ArgName("pattern")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_ErrorDiffusion(benchmark::State& state) {
    const std::vector<uint8_t> page = TextPage(1);
    const size_t dstStride = (kWidth + 7) / 8;
    std::vector<uint8_t> bits(dstStride * kHeight);
    for (auto _ : state) {
        outside_units::ErrorDiffusion(page.data(), kWidth, kWidth, kHeight, bits.data(), dstStride);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_ErrorDiffusion)->Unit(benchmark::kMillisecond);

void BM_Srgb(benchmark::State& state) {
    std::vector<uint8_t> page = TextPage(3);
    // Colours across the page, not only greys.
    for (size_t i = 0; i < page.size(); i += 7) page[i] = static_cast<uint8_t>(i / 7);
    const size_t row = static_cast<size_t>(kWidth) * 3;
    const outside_units::SrgbConversion conversion(1600);
    for (auto _ : state) {
        conversion.Convert(page.data(), row, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_Srgb)->Unit(benchmark::kMillisecond);

// The endorser's work on a page: the text rendered and stamped.
void BM_Endorser(benchmark::State& state) {
    std::vector<uint8_t> page = TextPage(1);
    for (auto _ : state) {
        outside_units::TextMask mask;
        outside_units::RenderText(outside_units::ExpandCounter("No %05ud 2026-12-18", state.iterations()), 300 / 8,
                                  &mask);
        outside_units::StampText(mask, page.data(), kWidth, kWidth, kHeight, 8, 118, 59);
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_Endorser)->Unit(benchmark::kMillisecond);

// The dynamic thresholds of a page: form 0 the kernel as the unit runs it
// (the vector form where the processor has AVX2), 1 its portable form, 2 its
// first form (floating point and a test per pixel), for comparison; page 0
// letters all over the page, 1 lines of words with margins.
void BM_DynamicThreshold(benchmark::State& state) {
    const std::vector<uint8_t> page = state.range(2) ? WordsPage() : TextPage(1);
    const size_t dstStride = (kWidth + 7) / 8;
    std::vector<uint8_t> bits(dstStride * kHeight);
    outside_units::DynamicThresholdValues values;
    values.kind = static_cast<int32_t>(state.range(0));
    const int64_t form = state.range(1);
    const outside_units::ThresholdSettings settings = outside_units::ThresholdSettingsFor(values);
    outside_units::ThresholdWorkspace workspace;
    reference_dynamic_threshold::ReferenceWorkspace firstWorkspace;
    for (auto _ : state) {
        const int32_t rc =
            form == 2 ? reference_dynamic_threshold::ReferenceBinariseLocal(settings, page.data(), kWidth, kWidth, kHeight,
                                                                            bits.data(), dstStride, firstWorkspace)
                      : outside_units::BinariseLocal(settings, page.data(), kWidth, kWidth, kHeight, bits.data(),
                                                     dstStride, workspace,
                                                     form == 1 ? outside_units::ThresholdPath::Portable
                                                               : outside_units::ThresholdPath::Fastest);
        if (rc != outside_units::kThresholdOk) {
            state.SkipWithError("threshold failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    Rate(state);
}
BENCHMARK(BM_DynamicThreshold)
    ->ArgNames({"kind", "form", "page"})
    ->ArgsProduct({{1, 2, 4}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace outside_units_bench
