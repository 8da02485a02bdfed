// The per-page engines of the check and clean-up units on their own, on A4
// pages at 300 dpi on a black backing: the RQMX check (edge search and
// folded-corner test), punch-hole removal on a page still to be cropped
// (two holes on its left edge, four on its right), and content deskew
// (threshold, the measured angle given, the turn into the paper-size
// window; the measurement itself is timed where it is built).
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/advanced/ContentDeskew.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PageCheckEntries.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"
#include "plugins/OnxipDeskewCropping/tests/GorbCropPages.h"
#include "plugins/OnxipDeskewCropping/tests/PageExtras.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"
#include "plugins/OnxipDeskewCropping/units/OutputCallbacks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace page_check_bench {

namespace {

namespace fs = std::filesystem;

// A settings folder of the run's own.
struct SettingsFolder {
    fs::path dir = fs::temp_directory_path() / ("pagecheck-bench-" + std::to_string(std::random_device{}()));
    SettingsFolder() {
        fs::create_directories(dir);
        gorbcrop::SetEngineIniPathFrom(dir.string());
        onxdc::ResetDefaultLutSet();
    }
    ~SettingsFolder() { fs::remove_all(dir); }
};

void CountPages(benchmark::State& state) {
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// args: bits per pixel, skew angle in degrees.
void BM_RqmxCheck(benchmark::State& state) {
    SettingsFolder folder;
    const onxdc_test::PageSpec spec =
        onxdc_test::A4Page(static_cast<uint8_t>(state.range(0)), static_cast<double>(state.range(1)));
    const OnxipImageInfo image = onxdc_test::DrawPage(spec);
    gorbcrop::GorbRQMXParam param{};
    param.size = sizeof param;
    param.notCropped = 1;
    param.feeder = 1;
    param.searchWidth = 0xFFFF;
    param.ignoreLength = 0xFFFF;
    param.word16 = 64;
    std::strncpy(param.model, "Vemor", sizeof param.model);
    param.lutKind = 3;
    param.lutSet = onxdc::DefaultLutSet;
    const gorbcrop::GorbImageInfo in = onxdc_test::EngineImage(image);
    for (auto _ : state) {
        const int32_t rc = gorbcrop::GorbCrp_RQMX(&in, &param);
        if (rc != 0 && rc != gorbcrop::kGorbRqmxFailed) {
            state.SkipWithError("check failed");
            break;
        }
    }
    CountPages(state);
    OnxipCommonFreeMem(image.data);
}
BENCHMARK(BM_RqmxCheck)->ArgsProduct({{8, 24}, {0, 5}})->ArgNames({"bits", "degrees"})->Unit(benchmark::kMillisecond);

// args: skew angle in degrees. Colour pages; each run covers a fresh copy.
void BM_PunchHoleRemove(benchmark::State& state) {
    SettingsFolder folder;
    const onxdc_test::PageSpec spec = onxdc_test::A4Page(24, static_cast<double>(state.range(0)));
    onxdc_test::Extras extras;
    extras.holes = onxdc_test::EdgeDiscs(spec, onxdc_test::Edge::Left, 6, 10, {-40, 40});
    const auto right = onxdc_test::EdgeDiscs(spec, onxdc_test::Edge::Right, 5.5, 10, {-120, -40, 40, 120});
    extras.holes.insert(extras.holes.end(), right.begin(), right.end());
    const OnxipImageInfo image = onxdc_test::DrawExtrasPage(spec, extras);
    const auto* pixels = static_cast<const uint8_t*>(image.data);
    std::vector<uint8_t> copy(pixels, pixels + image.dataSize);
    gorbcrop::GorbPunchParam param{};
    param.size = sizeof param;
    param.findDocument = 1;
    param.fillColor = gorbcrop::kFillWhite;
    param.feeder = 1;
    param.searchWidth = 0xFFFF;
    param.ignoreLength = 0xFFFF;
    param.word24 = 64;
    std::strncpy(param.model, "Vemor", sizeof param.model);
    param.lutKind = 3;
    param.lutSet = onxdc::DefaultLutSet;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(copy.data(), pixels, copy.size());
        OnxipImageInfo page = image;
        page.data = copy.data();
        gorbcrop::GorbImageInfo in = onxdc_test::EngineImage(page);
        state.ResumeTiming();
        if (gorbcrop::GorbCrp_PunchHoleRemove(&in, &param) != 0) {
            state.SkipWithError("removal failed");
            break;
        }
    }
    CountPages(state);
    OnxipCommonFreeMem(image.data);
}
BENCHMARK(BM_PunchHoleRemove)->Arg(0)->Arg(5)->ArgName("degrees")->Unit(benchmark::kMillisecond);

double g_angle = 0;
int32_t GivenAngle(const onxdc::BinaryImage&, int32_t, double* angle) {
    *angle = g_angle;
    return 0;
}

// args: bits per pixel, measured angle in degrees. The whole scan turned
// into a window of its own size.
void BM_ContentDeskew(benchmark::State& state) {
    const onxdc_test::PageSpec spec = onxdc_test::A4Page(static_cast<uint8_t>(state.range(0)), 0);
    const OnxipImageInfo image = onxdc_test::DrawPage(spec);
    g_angle = static_cast<double>(state.range(1));
    const onxdc::SizeLimits limits{image.width, image.height};
    advanced::AdvancedCropParam param{};
    param.outWidth = limits.width;
    param.outHeight = limits.height;
    param.sizeWord = 4;
    param.fillWhite = 1;
    param.notifyOutImageInfo = &AdvancedCropping::NotifyOutImageInfo;
    param.notifyContext = &limits;
    for (auto _ : state) {
        OnxipImageInfo out{};
        out.size = kOnxipImageInfoSize;
        if (advanced::ContentDeskewWith(&GivenAngle, image, &out, param) != 0) {
            state.SkipWithError("deskew failed");
            break;
        }
        OnxipCommonFreeMem(out.data);
    }
    CountPages(state);
    OnxipCommonFreeMem(image.data);
}
BENCHMARK(BM_ContentDeskew)
    ->ArgsProduct({{8, 24}, {0, 3}})
    ->ArgNames({"bits", "degrees"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace page_check_bench
