// Data-area verification on the scale of one page's areas: the answer
// filters and the correspondence table over 48 positions and 300 answers of
// 200 characters, and the pattern positions of a data pattern.
#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/KeyWord/DataCategory.h"
#include "ocr/base/TrackedAlloc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times the answer filters, a round trip from answer matrix to correspondence table and back, and
// the building of pattern positions. The first two read a synthetic Area built before the timed
// loop, so only the calls and the release of their results are measured. The third needs no
// characters and works from a small pattern segment of its own.
constexpr int32_t kPositions = 48, kAnswers = 300, kChars = 200;

// The lists, the sets and the matrix are raw pointers, many into this same object, so an Area has
// to stay where it was built and must not be copied.
struct Area {
    std::vector<DocChar> chars{kChars};
    std::vector<DocChar*> list;
    uint16_t literal = '-';
    std::vector<uint16_t*> sets;
    std::vector<int32_t> counts;
    std::vector<uint8_t> tail, head;
    AnswerMatrix matrix = nullptr;
    Area() {
        for (int32_t i = 0; i < kChars; ++i) {
            const auto x = static_cast<uint16_t>(10 + 30 * i);
            chars[static_cast<size_t>(i)].box = {x, 10, static_cast<uint16_t>(x + 24), 50};
            chars[static_cast<size_t>(i)].result[0] = static_cast<uint16_t>('0' + i % 10);
            list.push_back(&chars[static_cast<size_t>(i)]);
        }
        for (int32_t k = 0; k < kPositions; ++k) {
            // Positions 0, 8, 16 and so on take the one literal; the seven between have no set and
            // count 0. A literal has 'O' in both arrays, position 1 only in head, position 7 only
            // in tail.
            const bool lit = k % 8 == 0;
            sets.push_back(lit ? &literal : nullptr);
            counts.push_back(lit ? 1 : 0);
            tail.push_back(lit || k % 8 == 7 ? 'O' : 'A');
            head.push_back(lit || k % 8 == 1 ? 'O' : 'A');
        }
        matrix = make_answer_matrix(kPositions, kAnswers);
        // Rows are positions, columns are answers, and one entry in five is -1. Answer 3 at
        // position 4 gives 3 / 2 + 4 = 5. The largest index is 149 + 47 = 196, below kChars, so
        // each entry names an existing character.
        for (int32_t a = 0; a < kAnswers; ++a)
            for (int32_t k = 0; k < kPositions; ++k)
                matrix[k][a] = (a + k) % 5 == 0 ? -1 : (a / 2 + k) % kChars;
    }
    ~Area() { free_answer_matrix(matrix, kPositions); }
    // The result borrows the vectors' storage, so the Area must outlive it.
    PatternPositions Positions() { return {sets.data(), counts.data(), tail.data(), head.data(), kPositions}; }
};

void BM_AnswerFilters(benchmark::State& state) {
    Area area;
    const PatternPositions p = area.Positions();
    // The right edge at 3000 cuts the row: character 98 ends at 2974, while character 99 runs from
    // 2980 to 3004.
    const OcrBox box{0, 0, 3000, 60};
    for (auto _ : state) {
        AnswerMatrix out = nullptr;
        int32_t kept = 0, rate = 0;
        // Each filter starts from the full matrix, not from the previous result, so out is
        // released before the next call overwrites it.
        vda_ans4_2(area.list.data(), &p, area.matrix, kAnswers, &out, &kept, &rate);
        free_answer_matrix(out, kPositions);
        vda_ans4_3_1(area.list.data(), kPositions, area.matrix, kAnswers, &out, &kept, &rate);
        free_answer_matrix(out, kPositions);
        vda_ans4_3_3(area.list.data(), kPositions, area.matrix, kAnswers, &out, &kept);
        free_answer_matrix(out, kPositions);
        vda_ans4_3_4(area.list.data(), kPositions, area.matrix, kAnswers, 1, &box, &out, &kept);
        free_answer_matrix(out, kPositions);
        vda_ans4_4(area.list.data(), kPositions, area.matrix, kAnswers, 1, &out, &kept);
        benchmark::DoNotOptimize(kept);
        free_answer_matrix(out, kPositions);
    }
}
BENCHMARK(BM_AnswerFilters)->Unit(benchmark::kMicrosecond);

void BM_CorrespondTableRoundTrip(benchmark::State& state) {
    Area area;
    for (auto _ : state) {
        CorrespondTable* table = nullptr;
        int32_t n = 0;
        vda_MakeCorrespondTable(area.list.data(), kChars, area.sets.data(), area.counts.data(), area.tail.data(),
                                area.head.data(), kPositions, area.matrix, 20, 900, 800, 2, &table, &n);
        DocChar** chars = nullptr;
        int32_t count = 0, positions = 0, answers = 0;
        uint8_t *tail = nullptr, *head = nullptr;
        AnswerMatrix back = nullptr;
        vda_MakeAns(table, n, &chars, &count, &tail, &head, &positions, &back, &answers);
        benchmark::DoNotOptimize(back);
        // The returned characters are separate allocations and go before the array that lists
        // them.
        for (int32_t i = 0; i < count; ++i) OCR_FREE(chars[i]);
        OCR_FREE(chars);
        OCR_FREE(tail);
        OCR_FREE(head);
        free_answer_matrix(back, positions);
        vda_FreeCorrespondTable(table, n);
    }
}
BENCHMARK(BM_CorrespondTableRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_PatternPositions(benchmark::State& state) {
    std::vector<uint8_t> kinds{1, 2, 4};
    std::vector<uint16_t> codes{'/', 0x93FA};
    char text[] = "No.*-*";
    // The segment points into text, kinds and codes, which must stay unchanged in place during the
    // loop.
    const DataCharInfo seg{text, kinds.data(), 3, codes.data(), 2, 1, 0};
    for (auto _ : state) {
        uint16_t** sets = nullptr;
        int32_t* counts = nullptr;
        uint8_t *tail = nullptr, *head = nullptr;
        int32_t n = 0;
        vda_MakeCategoryPart(&seg, 1, &sets, &counts, &tail, &head, &n, 40);
        benchmark::DoNotOptimize(n);
        vda_FreeCategoryPart(sets, counts, tail, head, n);
    }
}
BENCHMARK(BM_PatternPositions)->Unit(benchmark::kMicrosecond);

}  // namespace
