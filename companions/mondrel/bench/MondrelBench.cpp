// Every method of the option over an A4 page at 300 dpi (2480 x 3508 grey),
// fed in batches of 64 rows as the device-control source feeds it: the
// general worker's filters, reduction, thresholds and halftones, and the OCR
// method with its pen filter, speck removal and smoothing.
#include "companions/mondrel/Mondrel.h"

#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kPageW = 2480, kPageH = 3508;

// Runs one command to its end. The worker's answer comes back in ctl, so callers read it after
// this returns. pgm is reset before evt is set, or the wait could end on the signal of an earlier
// command.
void Command(MondrelParam& m, uint32_t ctl) {
    m.ctl = ctl;
    plat::ResetEvent(m.pgm);
    plat::SetEvent(m.evt);
    plat::WaitForSingleObject(m.pgm, plat::INFINITE);
}

// A page of text-like strokes on paper with a grey ramp, so that every
// stage has edges and flat areas to work on.
const std::vector<uint8_t>& Page() {
    static const std::vector<uint8_t> page = [] {
        std::vector<uint8_t> p(static_cast<size_t>(kPageW) * kPageH);
        for (int y = 0; y < kPageH; ++y)
            for (int x = 0; x < kPageW; ++x) {
                const bool stroke = (x % 37 < 3 && y % 50 < 35) || (y % 50 == 17 && x % 300 < 220);
                const bool speck = (x * 7 + y * 13) % 997 == 0;
                // The paper falls from 255 at the left edge to 160 at the right, so against a
                // fixed threshold of 127 only strokes and specks, at 20, lie on the dark side.
                p[static_cast<size_t>(y) * kPageW + x] =
                    stroke || speck ? 20 : static_cast<uint8_t>(255 - (x * 96) / kPageW);
            }
        return p;
    }();
    return page;
}

struct JobSettings {
    uint32_t thr, flt, nrs, zmx, zmy;
};

void RunPage(benchmark::State& state, const JobSettings& s) {
    const std::vector<uint8_t>& page = Page();
    MondrelParam m{};
    // Each size word holds the page size in its low half and the reduced size, or zero, in its
    // high half: half width gives 1240 << 16 | 2480.
    m.zmx = kPageW | s.zmx, m.zmy = kPageH | s.zmy, m.thr = s.thr, m.flt = s.flt, m.nrs = s.nrs;
    // The record is shared with the started thread, so it has to live until the wait on that
    // thread below.
    const intptr_t thread = Mondrel(&m);
    if (thread == -1) return state.SkipWithError("job refused");
    // Once the job is accepted, bwx gives the output size, bytes per row in the low half and rows
    // in the high half.
    std::vector<uint8_t> out(static_cast<size_t>(m.bwx & 0xFFFF) * (m.bwx >> 16));
    const int batch = 64;
    for (auto _ : state) {
        m.thr = s.thr;
        Command(m, kMondrelRestart);
        int fed = 0, rows = 0;
        // The worker's end flag in ctl stops the loop, not the count of rows fed.
        while (!(m.ctl & kMondrelEnd)) {
            m.spt = page.data() + static_cast<size_t>(std::min(fed, kPageH - 1)) * kPageW;
            m.dpt = out.data() + static_cast<size_t>(rows) * (m.bwx & 0xFFFF);
            Command(m, static_cast<uint32_t>(batch));
            // Output rows are counted apart from input rows, since a reduced job gives fewer than
            // it is fed. The sum places the next batch in out.
            rows += static_cast<int>(m.ctl & kMondrelRowMask);
            fed += batch;
        }
        benchmark::DoNotOptimize(out.data());
    }
    // The rate counts input bytes, 8,699,840 a pass, also for the reduced jobs.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
    // Command is not used here because the last wait is on the thread itself, which must be gone
    // before m leaves scope.
    m.ctl = kMondrelEnd;
    plat::ResetEvent(m.pgm);
    plat::SetEvent(m.evt);
    plat::WaitForSingleObject(reinterpret_cast<plat::HANDLE>(thread), plat::INFINITE);
    plat::CloseHandle(reinterpret_cast<plat::HANDLE>(thread));
}

// The arguments fill JobSettings in order: thr, flt, nrs, zmx, zmy. Real time is measured because
// the work runs on the worker thread while this one waits.
#define MONDREL_PAGE_BENCH(name, ...)                                                      \
    void name(benchmark::State& state) { RunPage(state, JobSettings{__VA_ARGS__}); }      \
    BENCHMARK(name)->UseRealTime()->Unit(benchmark::kMillisecond)

MONDREL_PAGE_BENCH(BM_FixedThreshold, 127u, 0, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_FixedThresholdAverage3x3, 127u, 0x02330000u, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_FixedThresholdAverage3x5, 127u, 0x02350000u, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_FixedThresholdEmphasis, 127u, 0x01330000u, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_FixedThresholdMedian, 127u, 0x03330000u, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_FixedThresholdReducedHalf, 127u, 0, 0, 1240u << 16, 1754u << 16);
MONDREL_PAGE_BENCH(BM_FormThreshold, 0x20000000u | (20u << 8) | 100u, 0, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_PropagatedThreshold, 0x30000000u | (10u << 8) | 127u | (4u << 24), 0, 0x04000400u, 0, 0);
MONDREL_PAGE_BENCH(BM_Dither, 0x80000000u | (8u << 16), 0, 0, 0, 0);
// Contrast 150 sits in the second byte and brightness 140 in the lowest, which makes the word
// 0x8008968C.
MONDREL_PAGE_BENCH(BM_DitherAdjusted, 0x80000000u | (8u << 16) | (150u << 8) | 140u, 0, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_ErrorDiffusion, 0x90000000u | (8u << 16), 0, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_RandomDither, 0xA0000000u | (8u << 16), 0, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_OcrThreshold, 0x10000000u, 0, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_OcrPenFilter, 0x10001000u, 0, 0, 0, 0);
MONDREL_PAGE_BENCH(BM_OcrSpeckRemoval, 0x10000000u, 0, 0x1Eu, 0, 0);
MONDREL_PAGE_BENCH(BM_OcrSmoothing, 0x10000000u, 0, 1u << 16, 0, 0);
MONDREL_PAGE_BENCH(BM_OcrAllStagesReduced, 0x10001000u, 0, 0x10002u, 1240u << 16, 1754u << 16);

}  // namespace

BENCHMARK_MAIN();
