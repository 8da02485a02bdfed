// The work of the blank-page unit on A4 pages: each white-paper judge on a
// 300 dpi grey page of blank paper with sensor noise (the case that reads
// the whole sampled page) and on a written one, and the show-through check
// of a duplex sheet at the unit's reduced working size of 150 dpi, and the
// quiet copy a page judged alone is looked at in.
#include "plugins/OnxipDetectBlankPage/judge/QuietCopy.h"
#include "plugins/OnxipDetectBlankPage/judge/ShowThrough.h"
#include "plugins/OnxipDetectBlankPage/judge/WhitePaper.h"
#include "plugins/OnxipDetectBlankPage/judge/tests/GreyPage.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"

#include "imaging/include/Tz4ImageInfo.h"
#include "pipeline/include/OnxipRecords.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using blank_test::GreyPage;

using Judge = int32_t (*)(const Tz4ImageInfo*, const int32_t*);
const Judge kJudges[] = {&blank::WhiteJudgeContrast, &blank::WhiteJudgeFine, &blank::WhiteJudgeObjects};

// Arguments: the judge (0-2) and whether the page carries text.
void BM_WhiteJudge(benchmark::State& state) {
    GreyPage page(2480, 3508, 300);
    if (state.range(1))
        for (int32_t y = 400; y < 3000; y += 90) page.TextLine(300, y, 1800, 36);
    const Tz4ImageInfo info{page.pixels.data(), 8, 0, page.width, page.height, page.width,
                            page.width * page.height, 300, 300, 0, 0, page.width, page.height};
    const Judge judge = kJudges[state.range(0)];
    const int32_t sens = 0;
    for (auto _ : state) benchmark::DoNotOptimize(judge(&info, &sens));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WhiteJudge)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// The unit's work on a page judged alone: its quiet copy (reduced to 150
// dpi at 300 dpi, the same size at 200 dpi) and judge 0 on it, for blank
// paper with heavy sensor noise. Argument: the page's resolution.
void BM_QuietCopyAndJudge(benchmark::State& state) {
    const int32_t dpi = static_cast<int32_t>(state.range(0));
    GreyPage page(dpi * 827 / 100, dpi * 1169 / 100, dpi, 240, 19);
    std::vector<uint8_t> buffer;
    const int32_t sens = 0;
    for (auto _ : state) {
        blank::QuietImage q;
        blank::MakeQuietCopy(page.pixels.data(), static_cast<size_t>(page.width), static_cast<uint32_t>(page.width),
                             static_cast<uint32_t>(page.height), static_cast<uint16_t>(dpi), buffer, &q);
        const auto w = static_cast<int32_t>(q.width), h = static_cast<int32_t>(q.height);
        const Tz4ImageInfo info{const_cast<uint8_t*>(q.pixels), 8, 0, w, h, w, w * h, q.dpi, q.dpi, 0, 0, w, h};
        benchmark::DoNotOptimize(blank::WhiteJudgeContrast(&info, &sens));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuietCopyAndJudge)->Arg(200)->Arg(300)->Unit(benchmark::kMillisecond);

OnxipImageInfo Describe(GreyPage& p) {
    OnxipImageInfo i{};
    i.size = kOnxipImageInfoSize;
    i.bitsPerPixel = 8;
    i.alignment = 1;
    i.dpi = static_cast<uint16_t>(p.dpi);
    i.width = static_cast<uint32_t>(p.width);
    i.height = static_cast<uint32_t>(p.height);
    i.bytesPerLine = i.width;
    i.dataSize = i.width * i.height;
    i.data = p.pixels.data();
    return i;
}

void BM_ShowThroughCheck(benchmark::State& state) {
    if (Binarization::LoadOnxHelper() != 0) {
        state.SkipWithError("OnxHelper cannot be loaded");
        return;
    }
    GreyPage front(1240, 1754, 150);
    for (int32_t y = 200; y < 1500; y += 60) front.TextLine(150, y, 900, 20);
    GreyPage back(1240, 1754, 150, 235, 6, 2);
    back.ShowThroughOf(front, 235, 0.45);
    const OnxipImageInfo f = Describe(front), b = Describe(back);
    for (auto _ : state) {
        OnxipImageInfo out{};
        int32_t side = 0;
        benchmark::DoNotOptimize(blank::ShowThroughCheck(&f, &out, &b, true, &side));
        std::free(out.data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowThroughCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
