// Space insertion over a page of recognised text: 70 horizontal lines of 90
// characters (words of 2-9 letters or kanji runs), about 6,300 characters,
// as an A4 page at 300 dpi gives them.
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/EngineState.h"
#include "ocr/Lineexe/SpaceInsertion.h"
#include "ocr/base/TrackedAlloc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The lines hold raw pointers into the inner vectors and to each other. The outer vectors get
// their full size in the initialiser list and are not resized later, which keeps those pointers
// valid; a copied TextPage would still point into the original.
struct TextPage {
    std::vector<std::vector<CharBoxNode>> boxes;
    std::vector<std::vector<CandidateNode>> cands;
    std::vector<TextLineNode> lines;
    TextPage(int line_count, int chars, bool kanji) : boxes(line_count), cands(line_count), lines(line_count) {
        unsigned seed = 12345;
        // A linear congruential generator on wrapping 32-bit arithmetic; it returns bits 16 to 30,
        // 0 to 32767, because the low bits of such a generator repeat after short periods.
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        for (int l = 0; l < line_count; ++l) {
            const int y = 100 + l * 46;
            int x = 120 + static_cast<int>(next() % 3) * 30;
            for (int i = 0; i < chars; ++i) {
                const bool word_end = next() % 6 == 0;
                CharBoxNode b{};
                b.x = static_cast<int16_t>(x);
                b.y = static_cast<int16_t>(y);
                b.width = kanji ? 26 : 16;
                b.height = 28;
                set_char_frame(b, {static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                                   static_cast<uint16_t>(x + b.width - 1), static_cast<uint16_t>(y + 27)});
                boxes[l].push_back(b);
                CandidateNode c{};
                // Latin codes run from 0x61 to 0x7A, kanji codes from 0x889F to 0x88F8, so the
                // second byte stays in the Shift_JIS range.
                c.pairs[0] = {static_cast<uint16_t>(kanji ? 0x889F + next() % 90 : 0x61 + next() % 26), 300};
                c.pairs[1] = {0x41, 420};
                cands[l].push_back(c);
                x += b.width + 3 + (word_end ? 18 : 0);
            }
            // The data pointers are taken after the line's last push_back, since growth may move
            // the storage.
            TextLineNode& n = lines[l];
            n.x1 = boxes[l].front().x;
            n.y1 = static_cast<int16_t>(y);
            n.x2 = static_cast<int16_t>(x);
            n.y2 = static_cast<int16_t>(y + 27);
            n.chars = boxes[l].data();
            n.charCount = static_cast<int16_t>(chars);
            set_line_candidates(n, cands[l].data());
            if (l + 1 < line_count) n.next = &lines[l + 1];
        }
    }
};

void Run(benchmark::State& state, uint32_t page, bool kanji) {
    code_page_bits = page;
    const TextPage text(70, 90, kanji);
    for (auto _ : state) {
        SpaceRecordSet out{};
        // The fourth argument packs 2479 into the low half and 3507 into the high half. The 28 and
        // the 26 or 16 repeat the character height and width of TextPage and must change with
        // them.
        const int r = spaceins_insert_spaces(&text.lines[0], &out, 0, 2479u | 3507u << 16, 1, 28, kanji ? 26 : 16, 0,
                                             0);
        benchmark::DoNotOptimize(out.records);
        // SkipWithError does not leave the loop body, so the records are still freed after a
        // failure.
        if (r != 0) state.SkipWithError("space insertion failed");
        OCR_FREE(out.records);
    }
    state.SetItemsProcessed(state.iterations() * 70 * 90);
}

void BM_SpaceInsertionShiftJisLatin(benchmark::State& s) { Run(s, kCodePageShiftJis, false); }
void BM_SpaceInsertionShiftJisKanji(benchmark::State& s) { Run(s, kCodePageShiftJis, true); }
void BM_SpaceInsertionEucKr(benchmark::State& s) { Run(s, kCodePageEucKr, true); }
BENCHMARK(BM_SpaceInsertionShiftJisLatin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpaceInsertionShiftJisKanji)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpaceInsertionEucKr)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
