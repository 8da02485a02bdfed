// The list-form assembly on a drawn list of rows: the ruled lines of a
// table of rows by three columns through the table library's cell
// extraction, six characters in every cell and a title line above it.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/logstructure/ForQuillon.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Draws a ruled page in memory and times assemble_document on it. Lines and characters are built
// once per run as values, and the call receives arrays of pointers into them. Each document is
// freed inside the timed loop, so the figure covers assembly and release together.
void BM_QuillonListAssembly(benchmark::State& state) {
    // The static handle is loaded once, although the benchmark library may call this function
    // several times while it settles the iteration count.
    static const plat::HMODULE library = plat::LoadLibraryA(KORVANE_TABLEOCR_LIBRARY);
    if (!library) {
        state.SkipWithError("no table library");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    const uint16_t xs[4] = {100, 700, 1300, 1900}, top = 300, pitch = 80;
    std::vector<DocRuledLine> lines;
    const auto line = [&lines](int x1, int y1, int x2, int y2) {
        DocRuledLine l{};
        l.box = {static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                 static_cast<uint16_t>(y2)};
        lines.push_back(l);
    };
    const int bottom = top + rows * pitch;
    // The loop runs to rows inclusive because n rows need n + 1 rules: 10 rows give 11 horizontal
    // lines, from y 300 to 1100.
    for (int r = 0; r <= rows; ++r) line(xs[0], top + r * pitch, xs[3], top + r * pitch);
    for (uint16_t x : xs) line(x, top, x, bottom);
    std::vector<DocChar> chars;
    const auto add = [&chars](int x, int y) {
        DocChar c{};
        c.result[0] = static_cast<uint16_t>('0' + chars.size() % 10);
        c.result_word = 900;
        c.box = c.extent_box = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + 30),
                                static_cast<uint16_t>(y + 40)};
        chars.push_back(c);
    };
    for (int k = 0; k < 20; ++k) add(100 + 40 * k, 150);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 6; ++k) add(xs[c] + 20 + 40 * k, top + r * pitch + 20);
    std::vector<DocRuledLine*> lp;
    // Pointers are taken only after the vector has its final size, since a later push_back could
    // move the elements.
    for (auto& l : lines) lp.push_back(&l);
    std::vector<DocChar*> cp;
    for (auto& c : chars) cp.push_back(&c);
    const uint16_t area[4] = {0, 0, 2399, static_cast<uint16_t>(bottom + 200)};
    for (auto _ : state) {
        DocumentStructure* d = for_quillon_impl::assemble_document(library, area, lp.data(),
                                                                   static_cast<int32_t>(lp.size()), cp.data(),
                                                                   static_cast<int32_t>(cp.size()));
        if (!d) {
            // SkipWithError does not leave the loop by itself, hence the break before d is read.
            state.SkipWithError("no document");
            break;
        }
        benchmark::DoNotOptimize(d->cell_count);
        free_document_structure(d, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chars.size()));
}
BENCHMARK(BM_QuillonListAssembly)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
