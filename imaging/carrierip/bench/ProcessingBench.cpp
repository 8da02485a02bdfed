// The carrier-sheet processing of one A4 sheet at 300 dpi: the one-side
// page of a sheet holding an A5-sized document, and the page joined from
// the front and back halves of a folded document.
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageDrivers.h"
#include "imaging/carrierip/UniteImage.h"
#include "imaging/carrierip/tests/DrawnSheet.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The outcome is kept in a static: after a library has failed to load, later calls return false
// without trying again, and the engine is not attached.
bool Prepare() {
    static const bool ready = [] {
        for (const char* path : {CARRIERIP_TZ4GR2MO_PATH, CARRIERIP_TZ4ERSDW_PATH, CARRIERIP_TZ4BSKEW_PATH,
                                 CARRIERIP_TZ4JDGWP_PATH})
            if (!plat::LoadLibraryA(path)) return false;
        const char* tmp = std::getenv("TMPDIR");
        EngineAttach(std::string(tmp ? tmp : "/tmp") + "/carrierip.so");
        // Automatic paper size.
        if (FILE* f = std::fopen((plat::GetTempPath() + "tz4uniset.cfg").c_str(), "w")) {
            std::fputs("[TZ4UNISET]\nPROC=0\n", f);
            std::fclose(f);
        }
        return true;
    }();
    return ready;
}

// The content is 140 x 210 mm, from 40 mm to 250 mm down the sheet. With left = 40 it spans 40 to
// 180 mm of the 215 mm width. The half-degree skew gives the processing a turn to correct.
drawn::SheetSpec Sheet(bool markLeft, double left) {
    drawn::SheetSpec spec;
    spec.dpi = 300;
    spec.markLeft = markLeft;
    spec.skew = 0.5;
    spec.content = {{left, 40, left + 140, 250}};
    return spec;
}

// Unlocks first, then frees, the order in which Windows global memory is given back. The handle
// must not be used afterwards.
void FreePage(void* handle) {
    plat::GlobalUnlock(handle);
    plat::GlobalFree(handle);
}

void BM_OneSidePage(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("outside libraries");
    const drawn::Side front = drawn::Draw(Sheet(true, 40));
    // An all-zero record fills the place where the joined page passes its back side.
    const UniteImage none{};
    for (auto _ : state) {
        UniteImage page{};
        void* handle = nullptr;
        // Anything but 0 is a failure and ends the benchmark before the page is freed; on success
        // each pass must free its page, or memory would grow with the iteration count.
        if (tz4unite_getSimplexImage(&page, &handle, &front.image, &none, 0, 0, nullptr, nullptr) != 0)
            return state.SkipWithError("one-side page");
        FreePage(handle);
    }
}
BENCHMARK(BM_OneSidePage)->Unit(benchmark::kMillisecond);

void BM_JoinedPage(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("outside libraries");
    // The two sides differ in the mark's edge, left on the front and right on the back, and in
    // where the content starts, 30 mm and 45 mm. Both are drawn once, outside the timing, and must
    // stay alive while their records are in use.
    const drawn::Side front = drawn::Draw(Sheet(true, 30)), back = drawn::Draw(Sheet(false, 45));
    for (auto _ : state) {
        UniteImage page{};
        void* handle = nullptr;
        if (tz4unite_getUniteFBImage(&page, &handle, &front.image, &back.image, 0, nullptr, nullptr, nullptr) != 0)
            return state.SkipWithError("joined page");
        FreePage(handle);
    }
}
BENCHMARK(BM_JoinedPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
