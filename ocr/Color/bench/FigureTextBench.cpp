// The figure text analysis on a 700 x 300 figure at 300 and at 200 dpi: a
// line of dark text and a line of light text on a dark band among figure
// strokes, read with the tree's dictionaries. The table library's labeller
// is the test double of the build tree.
#include "ocr/Color/FigureText.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/base/MqdfParams.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Sets up what the analysis takes from global state: the code page, the dictionaries, the MQDF
// parameters and the labeller module. A failed step leaves ok false, and the benchmarks then skip
// instead of running.
struct FigureBenchEngine {
    bool ok = false;
    FigureBenchEngine() {
        if (global_data_init() != 1) return;
        code_page_bits = kCodePageShiftJis;
        const std::string dic = KORVANE_OCR_BIN_DIR;
        DictionarySet& set = engine_dictionary_set();
        // Clears the whole set, so has_sse2 can only be set after it.
        std::memset(&set, 0, sizeof(set));
        set.has_sse2 = 1;
        const char* names[8] = {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                                "USER1.dic",        "USER1.mag",        "USER2.dic",        "USER2.mag"};
        std::vector<std::string> paths;
        for (const char* n : names) paths.push_back(dic + "/" + n);
        const char* p[8];
        // The pointers are taken once paths is complete; a later push_back could move the strings
        // and leave the pointers dangling.
        for (int i = 0; i < 8; ++i) p[i] = paths[static_cast<size_t>(i)].c_str();
        if (load_dictionary_set(p, 7, &set) != 0) return;
        if (mqdf_load_params((dic + "/3all_reduceM.mqdf").c_str(), &set.mqdf) != 0) return;
        tableocr_module = plat::LoadLibraryA(KORVANE_COMPONENT_LABELLER_DOUBLE);
        ok = tableocr_module != nullptr;
    }
    // Releases the dictionary data and the module first, then the thread's state, and the global
    // state last.
    ~FigureBenchEngine() {
        DictionarySet& set = engine_dictionary_set();
        mqdf_free_params(&set.mqdf);
        release_dictionary_set(&set);
        if (tableocr_module) plat::FreeLibrary(tableocr_module);
        tableocr_module = nullptr;
        global_data_release_thread();
        global_data_release();
    }
};

FigureBenchEngine& BenchEngine() {
    // Built on the first call and shared by both benchmarks, which keeps the loading of the
    // dictionaries out of the timed loops.
    static FigureBenchEngine engine;
    return engine;
}

struct FigureBenchPage {
    // 1000 pixels need 125 bytes, but rows are 128 bytes long, so the analysis is given row * 8 =
    // 1024 as the row length. row and height have to stay declared before bits, whose initialiser
    // reads them.
    int width = 1000, height = 420, row = 128;
    std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(row) * height);
    // The leftmost pixel is the top bit of its byte: x = 67 sets 0x80 >> 3 = 0x10 in byte 8 of the
    // row. x and y are not checked, so callers keep them on the page.
    void Set(int x, int y) { bits[static_cast<size_t>(y) * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    explicit FigureBenchPage(int dpi) {
        ocrtest::LineDrawer drawer;
        // Two strokes three pixels thick, lying two pixels inside the window 37..736 by 40..339
        // that the benchmarks pass.
        for (int x = 39; x <= 734; ++x)
            for (int y : {42, 43, 44, 335, 336, 337}) Set(x, y);
        const ocrtest::DrawnLine d = drawer.Draw(U"HELP42", 24, dpi, false, 12);
        const ocrtest::DrawnLine l = drawer.Draw(U"ZONE7", 24, dpi, false, 12);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                if (d.Black(x, y)) Set(67 + x, 52 + y);
        // The test is inverted: the background of the drawn line is set and its letters stay 0,
        // which gives light text on a dark band.
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                if (!l.Black(x, y)) Set(67 + x, 200 + y);
    }
};

void BM_FigureTextHighres(benchmark::State& state) {
    if (!BenchEngine().ok) return state.SkipWithError("no dictionaries or labeller");
    const FigureBenchPage page(300);
    for (auto _ : state) {
        figure_texture_reset();
        uint8_t* image = nullptr;
        int32_t score = 0;
        benchmark::DoNotOptimize(figure_text_highres(page.bits.data(), page.row * 8, page.height, 37, 40, 736, 339,
                                                     &image, 300, &score));
        // Releases the working blocks still on the texture list; the result image is freed
        // separately.
        figure_texture_free();
        OCR_FREE(image);
    }
}
BENCHMARK(BM_FigureTextHighres)->Unit(benchmark::kMillisecond);

void BM_FigureTextLowres(benchmark::State& state) {
    if (!BenchEngine().ok) return state.SkipWithError("no dictionaries or labeller");
    const FigureBenchPage page(200);
    for (auto _ : state) {
        figure_texture_reset();
        uint8_t* image = nullptr;
        int32_t score = 0;
        const FigureTextArgs args{page.bits.data(), page.row * 8, page.height, 37, 40, 736, 339, &image, 200, &score};
        benchmark::DoNotOptimize(figure_text_lowres(&args));
        figure_texture_free();
        OCR_FREE(image);
    }
}
BENCHMARK(BM_FigureTextLowres)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
