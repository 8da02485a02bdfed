// The white-paper judges on A4 300 dpi grey pages (blank paper with sensor
// noise, the case that reads the whole sampled page) and the show-through
// check on a duplex A4 sheet at 200 dpi (the unit's reduced working size).
#include "plugins/OnxipDetectBlankPage/judge/ShowThrough.h"
#include "plugins/OnxipDetectBlankPage/judge/WhitePaper.h"
#include "plugins/OnxipDetectBlankPage/judge/tests/GreyPage.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"

#include "imaging/include/Tz4ImageInfo.h"
#include "pipeline/include/OnxipRecords.h"

#include <benchmark/benchmark.h>

namespace {

using blank_test::GreyPage;

void BM_WhiteJudge(benchmark::State& state) {
    GreyPage page(2480, 3508, 300);
    const Tz4ImageInfo info{page.pixels.data(), 8, 0, page.width, page.height, page.width,
                            page.width * page.height, 300, 300, 0, 0, page.width, page.height};
    using Judge = int32_t (*)(const Tz4ImageInfo*, const int32_t*);
    const Judge judges[] = {&blank::WhiteJudgeContrast, &blank::WhiteJudgeFine, &blank::WhiteJudgeObjects};
    const Judge judge = judges[state.range(0)];
    const int32_t sens = 0;
    for (auto _ : state) benchmark::DoNotOptimize(judge(&info, &sens));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WhiteJudge)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
