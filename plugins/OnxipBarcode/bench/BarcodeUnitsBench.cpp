// The barcode units' work on an A4 page at 300 dpi with one and with eight
// codes: the tone curve, the 3x3 step, the binarisation of the page and the
// engine's one-dimensional search. Writes the pages as PGM files beside the
// program (barcode_a4_1.pgm, barcode_a4_8.pgm) for comparisons with other
// readers.
#include "plugins/OnxipBarcode/Barcode.h"
#include "recognition/barreader/BarReader.h"
#include "recognition/barreader/tests/CodeDrawing.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/module/Module.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The order of drawing matters: the marks cover the page first, then each code gets a cleared box,
// so no mark touches its bars or the blank margin a reader needs.
bartest::GreyPage A4Page(int codes) {
    bartest::GreyPage g = bartest::BlankPage(2480, 3508, 300, 235);
    // Some text-like marks between the codes.
    for (int y = 150; y < 3400; y += 90)
        for (int x = 100; x < 2300; x += 60) bartest::FillBox(&g, {x, y, x + 30, y + 30}, 60);
    for (int i = 0; i < codes; ++i) {
        // Two columns, filled row by row: code 7 lands at x = 200 + 1150 = 1350, y = 250 + 3 * 820
        // = 2710.
        const int32_t x = 200 + (i % 2) * 1150, y = 250 + (i / 2) * 820;
        bartest::FillBox(&g, {x - 20, y - 20, x + 1000, y + 240}, 235);
        bartest::DrawCode(&g, bartest::Symbology::CODE128, "KV-" + std::to_string(1000 + i), x, y, 4, 200, 0, 30);
    }
    return g;
}

void WritePgm(const bartest::GreyPage& g, const std::string& path) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P5\n%d %d\n255\n", g.width, g.height);
        std::fwrite(g.pixels.data(), 1, g.pixels.size(), f);
        std::fclose(f);
    }
}

// The lookup runs once, on the first call, and its outcome is kept, null included. The library
// stays loaded because the pointer leads into it.
BarRecogExProc Engine() {
    static BarRecogExProc proc = [] {
        plat::HMODULE lib = plat::LoadLibraryA(BARREADER_ENGINE);
        return lib ? reinterpret_cast<BarRecogExProc>(plat::GetProcAddress(lib, "BAR_recogEx")) : nullptr;
    }();
    return proc;
}

void BM_BarcodeUnitsA4(benchmark::State& state) {
    const int codes = static_cast<int>(state.range(0));
    const bartest::GreyPage page = A4Page(codes);
    // Written before the engine lookup, so the page file is there even when the benchmark is
    // skipped.
    WritePgm(page, "barcode_a4_" + std::to_string(codes) + ".pgm");
    BarRecogExProc recogEx = Engine();
    if (!recogEx) {
        state.SkipWithError("barreader not found");
        return;
    }
    // One-bit rows are padded to whole 32-bit words: 2480 pixels need 78 words, 312 bytes.
    const int32_t w = page.width, h = page.height, monoStep = (w + 31) / 32 * 4;
    std::vector<uint8_t> work(page.pixels.size()), clean(page.pixels.size()), mono(static_cast<size_t>(monoStep) * h);
    // A four-byte count followed by room for 20 results; keep the 20 in step with maxDetect below.
    std::vector<unsigned char> out(4 + sizeof(BAR_RECOG_RESULT_EX) * 20);
    uint8_t curve[256];
    OnxipCommonCreateLUT(curve, 0, 255, 0, 50, 50, 50, 230, 1000);
    int32_t found = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < work.size(); ++i) work[i] = curve[page.pixels[i]];
        // Starting at the second pixel of the second row and covering two fewer each way keeps the
        // 3x3 neighbourhood inside the page.
        OnxipShareCrossMedian8(work.data() + w + 1, w, clean.data(), w, w - 2, h - 2);
        Barcode::BinarizeRows(clean.data(), w, mono.data(), monoStep, w, h, 60);
        BAR_RECOG_PARAM p{};
        p.image = mono.data();
        p.width = w, p.height = h, p.bytesPerLine = monoStep, p.resX = p.resY = 300, p.bitsPerPixel = 1;
        // Corners are inclusive, hence the - 1; area[0] stays at the zeroed origin.
        p.area[1] = {0, h - 1}, p.area[2] = {w - 1, h - 1}, p.area[3] = {w - 1, 0};
        p.type = BAR_TYPE_1D | BAR_SYM_CODE128 | BAR_SYM_CODE39 | BAR_SYM_EAN13;
        p.byte72 = 1;
        p.options = BAR_DIR_ALL | 1;
        p.maxDetect = 20;
        recogEx(&p, out.data());
        std::memcpy(&found, out.data(), sizeof found);
        benchmark::DoNotOptimize(found);
    }
    // The last pass's count, to be compared with the number of codes drawn.
    state.counters["codes"] = found;
}
BENCHMARK(BM_BarcodeUnitsA4)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
