// The GorbCrop engine's single-page crop on its own: A4 pages at 300 dpi,
// grey and colour, skewed by 0 and 5 degrees on a black backing, with and
// without punch-hole removal (the page then has two holes on its left edge
// and four on its right). The output image goes to one buffer reused from
// page to page, so that the figures are the engine's. The counters give the
// milliseconds of each step of the last page.
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/CropEntry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"
#include "plugins/OnxipDeskewCropping/tests/GorbCropPages.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace gorbcrop;

std::vector<uint8_t>& OutputBlock() {
    static std::vector<uint8_t> block;
    return block;
}

int32_t ReuseOutput(GorbImageInfo* output, const onxdc::SizeLimits*) {
    output->stride = (output->width * output->bitsPerPixel + 7) / 8;
    output->dataSize = static_cast<uint32_t>(output->stride * output->height);
    std::vector<uint8_t>& block = OutputBlock();
    if (block.size() < output->dataSize) block.resize(output->dataSize);
    output->data = block.data();
    return 0;
}

// args: bits per pixel, skew angle in degrees, punch-hole removal.
void BM_GorbCrop(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("gorbcrop-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    SetEngineIniPathFrom(dir.string());
    const auto bits = static_cast<uint8_t>(state.range(0));
    const bool holes = state.range(2) != 0;
    const onxdc_test::PageSpec spec = onxdc_test::A4Page(bits, static_cast<double>(state.range(1)));
    onxdc_test::Extras extras;
    if (holes) {
        extras.holes = onxdc_test::EdgeDiscs(spec, onxdc_test::Edge::Left, 6, 10, {-40, 40});
        const auto right = onxdc_test::EdgeDiscs(spec, onxdc_test::Edge::Right, 5.5, 10, {-120, -40, 40, 120});
        extras.holes.insert(extras.holes.end(), right.begin(), right.end());
    }
    const OnxipImageInfo image = onxdc_test::DrawExtrasPage(spec, extras);
    GorbCropParam param = onxdc_test::EngineSettings(true, holes ? kOptionPunchHoles : 0);
    param.head.notify = &ReuseOutput;
    int64_t pages = 0;
    for (auto _ : state) {
        GorbImageInfo in = onxdc_test::EngineImage(image);
        GorbImageInfo out{};
        GorbCropInfo info{};
        if (GorbCrp_CropAll2(&param, &info, &in, &out, nullptr) != 0) {
            state.SkipWithError("crop failed");
            break;
        }
        ++pages;
    }
    const _PRFMDATA& p = Engine().perf;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["edges"] = p.dwGetEdges;
    state.counters["lines"] = p.dwGetSLs;
    state.counters["holes"] = p.dwDetectPHs;
    state.counters["clip"] = p.dwClipOuterFrame;
    state.counters["cover"] = p.dwCoverPHs;
    state.counters["crop"] = p.dwCropImg;
    OnxipCommonFreeMem(image.data);
    fs::remove_all(dir);
}
BENCHMARK(BM_GorbCrop)
    ->ArgsProduct({{8, 24}, {0, 5}, {0, 1}})
    ->ArgNames({"bits", "degrees", "holes"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
