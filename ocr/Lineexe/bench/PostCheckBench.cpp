// Lines per second through the post-checks of a recognised horizontal
// Shift_JIS line of 60 characters: the candidate post-check of every
// character, then the baselines (fit, frames, case by x-height, small kana
// by position); the GBK candidate post-check and the Latin case pass over
// a GBK line. Codes and boxes from a fixed random sequence.
#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/LangPathPostChecks.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kChars = 60;

// Fixture takes a reference to an array of exactly 12 codes, so this table and the GBK one must
// both keep that length to compile.
constexpr uint16_t kSjisCodes[] = {'c', 'o', 's', 'a', 'b', 'x', 0x82A0, 0x82E5, 0x82C2, 0x889F, '.', 0x8145};
// Letters, full-width letters, hanzi and dots at their GBK codes.
constexpr uint16_t kGbkCodes[] = {'c', 'o', 's', 'a', 'b', 'x', 0xA3C3, 0xA3EF, 0xB0A1, 0xD2BB, '.', 0xA1A4};

// Owns the boxes and candidates of one line, while line.chars, line.cands, the next links and
// work.global are raw pointers into the object. A member-wise copy therefore still points into its
// source, and a benchmark that copies a Fixture has to re-point whichever of these its checks
// read.
struct Fixture {
    std::vector<CharBoxNode> boxes;
    std::vector<CandidateNode> cands;
    TextLineNode line{};
    GlobalData g{};
    RecognitionWork work{};
    explicit Fixture(const uint16_t (&codes)[12] = kSjisCodes) {
        std::mt19937 random(11);
        boxes.resize(kChars);
        cands.resize(kChars);
        for (int i = 0; i < kChars; ++i) {
            CharBoxNode& b = boxes[i];
            b.x = static_cast<int16_t>(22 * i), b.width = 20;
            // y runs from 0 to 11 and the height from 20 to 31, so the lowest last row is 11 + 31
            // - 1 = 41, inside the line's y2 of 44.
            b.y = static_cast<int16_t>(random() % 12), b.height = static_cast<int16_t>(20 + random() % 12);
            b.next = i + 1 < kChars ? &boxes[i + 1] : nullptr;
            cands[i] = CandidateNode{};
            // Takes four neighbouring codes, wrapping at the table's end, with second words 200,
            // 300, 400 and 500. Character 10 gets '.', 0x8145, 'c' and 'o'.
            for (int k = 0; k < 4; ++k)
                cands[i].pairs[k] = {codes[(i + k) % std::size(codes)], static_cast<uint16_t>(200 + 100 * k)};
        }
        line.dir = kHorizontalLine;
        line.chars = boxes.data();
        line.cands = cands.data();
        line.count = kChars;
        line.x2 = 22 * kChars, line.y2 = 44;
        g.category_word = 0x1FFF;
        work.global = &g;
    }
};

using FixFn = void (*)(const CharBoxNode&, CandidatePair*, int, int, int, const uint8_t*, int, RecognitionWork*);
using LineCheckFn = int (*)(TextLineNode*, const LineBaseline*, int, RecognitionWork*);
using KanaCheckFn = int (*)(TextLineNode*, const LineBaseline*, RecognitionWork*);

// Times one whole line per iteration, with the three checks passed in so that both paths run
// through identical steps. The global code_page_bits is put back at the end because the other
// benchmarks share the process.
void PostCheckLine(benchmark::State& state, FixFn fix, LineCheckFn case_check, KanaCheckFn kana_check) {
    const uint32_t saved = code_page_bits;
    code_page_bits = kCodePageShiftJis;
    const Fixture source;
    for (auto _ : state) {
        // The checks get writable candidates, so each iteration starts from a fresh copy; the
        // copying and re-pointing count in the measured time.
        Fixture f = source;
        f.line.chars = f.boxes.data(), f.line.cands = f.cands.data(), f.work.global = &f.g;
        for (int i = 0; i < kChars; ++i) f.boxes[i].next = i + 1 < kChars ? &f.boxes[i + 1] : nullptr;
        // The frame corners are inclusive: a box at y 5 with height 20 ends at row 24.
        for (CharBoxNode& b : f.boxes)
            b.fx1 = b.x, b.fy1 = b.y, b.fx2 = static_cast<int16_t>(b.x + 19), b.fy2 = static_cast<int16_t>(b.y + b.height - 1);
        LineBaseline letters{}, kana{};
        // Each baseline is fitted before its frames are extended from it, and the last argument of
        // both calls must agree: 0 for the letters, 1 for the kana.
        checkchar2_fit_line_baselines(&f.line, &letters, 1, 0);
        checkchar2_extend_frames(&f.line, &letters, 64, 0);
        checkchar2_fit_line_baselines(&f.line, &kana, 1, 1);
        checkchar2_extend_frames(&f.line, &kana, 64, 1);
        // Set once per line and not per character, because the same work object passes from one
        // character to the next.
        f.work.prev_code = CODE_NONE;
        for (int i = 0; i < kChars; ++i)
            fix(f.boxes[i], f.cands[i].pairs, 1, kLineCandidates, 44, nullptr, 0, &f.work);
        case_check(&f.line, &letters, 0, &f.work);
        kana_check(&f.line, &kana, &f.work);
        benchmark::DoNotOptimize(f.cands.data());
    }
    code_page_bits = saved;
    // Items are characters, 60 per iteration, so the line rate is the reported rate divided by 60.
    state.SetItemsProcessed(state.iterations() * kChars);
}
void BM_PostCheckLine(benchmark::State& state) {
    PostCheckLine(state, checkchar2_fix_path_candidates, checkchar2_case_by_xheight, checkchar2_small_kana_by_baseline);
}
BENCHMARK(BM_PostCheckLine);

// The same line through the language path's forms of the checks.
void BM_LangPathPostCheckLine(benchmark::State& state) {
    PostCheckLine(state, lang_path_fix_path_candidates, lang_path_case_by_xheight, lang_path_small_kana_by_baseline);
}
BENCHMARK(BM_LangPathPostCheckLine);

// The unique-code marking of a re-ranker's list: 70 entries of about 45
// classes, several categories of a class among them.
void BM_MarkUniqueCodes70(benchmark::State& state) {
    std::mt19937 rng(70);
    std::vector<CandidatePair> list(HYP_CANDIDATES);
    // Codes fall in 1 to 60, so among 70 entries at least ten repeat an earlier code; the second
    // word is the entry's index.
    for (int i = 0; i < HYP_CANDIDATES; ++i)
        list[static_cast<size_t>(i)] = CandidatePair{static_cast<uint16_t>(1 + rng() % 60), static_cast<uint16_t>(i)};
    std::vector<CandidatePair> work(list.size());
    for (auto _ : state) {
        work = list;
        benchmark::DoNotOptimize(checkchar_core::mark_unique_codes(work.data(), HYP_CANDIDATES));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MarkUniqueCodes70);

// The GBK form of the candidate post-check over a line of GBK codes.
void BM_PostCheckLineGbk(benchmark::State& state) {
    const uint32_t saved = code_page_bits;
    code_page_bits = kCodePageGbk;
    const Fixture source(kGbkCodes);
    for (auto _ : state) {
        Fixture f = source;
        // The loop hands boxes and pairs to the check directly and does not go through f.line, so
        // that one keeps the source's pointers.
        f.work.global = &f.g;
        for (int i = 0; i < kChars; ++i) f.boxes[i].next = i + 1 < kChars ? &f.boxes[i + 1] : nullptr;
        for (CharBoxNode& b : f.boxes)
            b.fx1 = b.x, b.fy1 = b.y, b.fx2 = static_cast<int16_t>(b.x + 19), b.fy2 = static_cast<int16_t>(b.y + b.height - 1);
        f.work.prev_code = CODE_NONE;
        for (int i = 0; i < kChars; ++i)
            checkchar2_fix_path_candidates(f.boxes[i], f.cands[i].pairs, 1, kLineCandidates, 44, nullptr, 0, &f.work);
        benchmark::DoNotOptimize(f.cands.data());
    }
    code_page_bits = saved;
    state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_PostCheckLineGbk);

// The Latin case pass over the same GBK line, its baseline fitted once.
void BM_LatinCaseLineGbk(benchmark::State& state) {
    const uint32_t saved = code_page_bits;
    code_page_bits = kCodePageGbk;
    Fixture source(kGbkCodes);
    source.line.chars = source.boxes.data(), source.line.cands = source.cands.data();
    for (int i = 0; i < kChars; ++i) source.boxes[i].next = i + 1 < kChars ? &source.boxes[i + 1] : nullptr;
    LineBaseline letters{};
    // One fit serves all iterations, since each of them works on a copy of this same line.
    checkchar2_fit_line_baselines(&source.line, &letters, 1, 0);
    for (auto _ : state) {
        // The copy is made with the timer stopped, so the rate covers the case pass without the
        // set-up.
        state.PauseTiming();
        Fixture f = source;
        f.line.chars = f.boxes.data(), f.line.cands = f.cands.data(), f.work.global = &f.g;
        f.g.category_word = 0x1FFF;
        for (int i = 0; i < kChars; ++i) f.boxes[i].next = i + 1 < kChars ? &f.boxes[i + 1] : nullptr;
        state.ResumeTiming();
        correct_latin_case(&f.line, &letters, 0, &f.work);
        benchmark::DoNotOptimize(f.cands.data());
    }
    code_page_bits = saved;
    state.SetItemsProcessed(state.iterations() * kChars);
}
BENCHMARK(BM_LatinCaseLineGbk);

}  // namespace

BENCHMARK_MAIN();
