// A fixed-threshold job over an A4 page at 300 dpi (2480 x 3508 grey),
// fed in batches of 64 rows as the device-control source feeds it.
#include "companions/mondrel/Mondrel.h"

#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void Command(MondrelParam& m, uint32_t ctl) {
    m.ctl = ctl;
    plat::ResetEvent(m.pgm);
    plat::SetEvent(m.evt);
    plat::WaitForSingleObject(m.pgm, plat::INFINITE);
}

void BM_FixedThresholdPage(benchmark::State& state) {
    const int w = 2480, h = 3508;
    std::vector<uint8_t> page(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 7 % 251);
    MondrelParam m{};
    m.zmx = w, m.zmy = h, m.thr = 127;
    const intptr_t thread = Mondrel(&m);
    if (thread == -1) return state.SkipWithError("job refused");
    std::vector<uint8_t> out(static_cast<size_t>(m.bwx & 0xFFFF) * (m.bwx >> 16));
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Command(m, kMondrelRestart);
        int fed = 0, rows = 0;
        while (!(m.ctl & kMondrelEnd)) {
            m.spt = page.data() + static_cast<size_t>(std::min(fed, h - 1)) * w;
            m.dpt = out.data() + static_cast<size_t>(rows) * (m.bwx & 0xFFFF);
            Command(m, static_cast<uint32_t>(batch));
            rows += static_cast<int>(m.ctl & kMondrelRowMask);
            fed += batch;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
    m.ctl = kMondrelEnd;
    plat::ResetEvent(m.pgm);
    plat::SetEvent(m.evt);
    plat::WaitForSingleObject(reinterpret_cast<plat::HANDLE>(thread), plat::INFINITE);
    plat::CloseHandle(reinterpret_cast<plat::HANDLE>(thread));
}
BENCHMARK(BM_FixedThresholdPage)->Arg(64)->Arg(512)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
