// The line path of the image correction on an A4-long page from the
// 300-dpi colour and grey sensor, read in blocks of 64 target lines as the
// page transfer reads it; and the remap path (300 to 200 dpi).
#include "minidriver/zimrasti/ImageCorrector.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace zimrasti;

namespace {

// The raw page is described as type 5 for both targets; in grey, 480 triples make a line of 1440
// bytes. The target type alone selects colour or grey output.
void RunPage(benchmark::State& state, uint8_t type, uint16_t targetRes) {
    const uint32_t rawWidth = type == 5 ? 2400 : 480, lines = 3508;
    ScanImageDesc raw;
    raw.type = 5;
    raw.xres = raw.yres = 300;
    raw.width = rawWidth;
    raw.bytesPerLine = rawWidth * 3;
    raw.lines = lines + 2;
    std::vector<uint8_t> page(size_t(raw.bytesPerLine) * raw.lines);
    for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 7 + (i >> 12));
    ImageCorrectionParams p;
    if (type == 5) p.planeOffsets[1] = 958, p.planeOffsets[2] = 1916;
    // Integer division rounds down before the 2 is taken off: 300 dpi gives 1262 pixels, 200 dpi
    // gives 842 - 2 = 840.
    const uint32_t width = 1264 * targetRes / 300 - 2, n = type == 5 ? 3 : 1;
    ScanImageDesc target;
    target.type = type;
    target.xres = target.yres = targetRes;
    target.width = width;
    target.bytesPerLine = width * n;
    const uint32_t outLines = lines * targetRes / 300;
    std::vector<uint8_t> out(size_t(target.bytesPerLine) * 64);
    CImageCorrector ic;
    ic.modelId = 0x6500;
    ic.totalRawLines = raw.lines;
    ic.cacheMaps = 1;
    ic.noColorShift = state.range(0) == 0;
    for (auto _ : state) {
        for (uint32_t top = 0; top < outLines; top += 64) {
            target.top = top;
            // The last block is shorter: 3508 lines end with 52, and 2338 lines at 200 dpi end
            // with 34.
            target.lines = std::min(64u, outLines - top);
            if (ic.CorrectLines(page.data(), &raw, &p, out.data(), 0, &target) != 0) state.SkipWithError("correction failed");
        }
        // Inside the timed loop, so one page's maps do not carry over to the next iteration.
        ic.FreeMaps();
        benchmark::DoNotOptimize(out.data());
    }
    // Counts raw input, not output, so both colour resolutions are rated on the same 25,272,000
    // bytes per page.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}

void BM_LinePathColour300(benchmark::State& s) { RunPage(s, 5, 300); }
void BM_LinePathGrey300(benchmark::State& s) { RunPage(s, 2, 300); }
void BM_RemapPathColour200(benchmark::State& s) { RunPage(s, 5, 200); }

}  // namespace

// Argument 0 sets noColorShift and 1 leaves it off.
BENCHMARK(BM_LinePathColour300)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinePathGrey300)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapPathColour200)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
