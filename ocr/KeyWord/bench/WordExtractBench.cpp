// Page-level steps of word extraction on a page of 60 lines of 50
// characters at 400 dpi (a third of them digits): the area's characters,
// number chains over a line's digits, and the removal of equivalent
// characters after a second recognition.
#include "ocr/KeyWord/DataWordSteps.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times four word extraction steps on a synthetic grid of 3000 characters. Each benchmark builds
// its own Page, whose document points into the page's own vectors, so a Page must stay in place.
// Three of the steps run on that page directly, while the removal of equivalent characters gets a
// fresh heap copy for each iteration. What the timed calls allocate is released inside the loop,
// and throughput is given in page characters.
struct Page {
    std::vector<DocChar> chars;
    std::vector<DocChar*> list;
    std::vector<uint16_t> digits;
    DocumentStructure doc{};
    DocBlock block{};
    Page() {
        // Sized once, before any address is taken, because a later resize could leave list
        // pointing at freed memory.
        chars.resize(60 * 50);
        for (int r = 0; r < 60; ++r)
            for (int c = 0; c < 50; ++c) {
                DocChar& ch = chars[static_cast<size_t>(r * 50 + c)];
                ch.block = &block;
                // Boxes are 80 wide and high, 10 apart across and 20 apart down. Row 2, column 3
                // starts at (370, 300); the last box ends at (4590, 6080).
                const uint16_t x = static_cast<uint16_t>(100 + 90 * c), y = static_cast<uint16_t>(100 + 100 * r);
                ch.box = {x, y, static_cast<uint16_t>(x + 80), static_cast<uint16_t>(y + 80)};
                // Columns 0, 3, 6 up to 48 hold digits, 17 in each row; column 12 gets '2'.
                ch.result[0] = c % 3 == 0 ? static_cast<uint16_t>('0' + c % 10) : 0x82A0;
                list.push_back(&ch);
            }
        doc.chars = list.data();
        doc.char_count = static_cast<uint32_t>(list.size());
        // These are positions in list, which is filled row by row, so 0 to 49 cover the whole
        // first row, digit columns and others alike.
        for (uint16_t i = 0; i < 50; ++i) digits.push_back(i);  // the first line
    }
};

void BM_AreaCharacters(benchmark::State& state) {
    Page page;
    const uint16_t area[4] = {0, 0, 4800, 6600};
    // The area holds the entire page. The first rectangle fully encloses columns 10 and 11 of rows
    // 9 and 10 and cuts through column 12.
    const OcrBox rects[2] = {{1000, 1000, 1200, 1200}, {3000, 3000, 3500, 3100}};
    for (auto _ : state) {
        DocChar** list = nullptr;
        int32_t n = 0;
        benchmark::DoNotOptimize(ext_ExtractAreaCharacter(area, rects, 2, &page.doc, &list, &n));
        tracked_free(list, __FILE__, __LINE__);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(page.doc.char_count));
}
BENCHMARK(BM_AreaCharacters);

void BM_NumberChains(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        int32_t *next = nullptr, *prev = nullptr, *group = nullptr, *heads = nullptr, groups = 0;
        benchmark::DoNotOptimize(ext_MakeTrueLink(400, &page.doc, page.digits.data(), 50, &next, &prev, &group, &heads,
                                                  &groups, nullptr, 0, 100));
        for (int32_t* p : {next, prev, group, heads}) tracked_free(p, __FILE__, __LINE__);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(page.doc.char_count));
}
BENCHMARK(BM_NumberChains);

void BM_EquivalentCharacters(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        // The call works on the list it is given, so each iteration needs an unused copy; making
        // and freeing it is kept off the clock.
        state.PauseTiming();
        DocumentStructure copy{};
        copy.char_count = page.doc.char_count;
        copy.chars = static_cast<DocChar**>(tracked_malloc(copy.char_count * sizeof(DocChar*), __FILE__, __LINE__));
        for (uint32_t i = 0; i < copy.char_count; ++i) {
            // Characters are allocated one by one, as they are freed one by one below. The copies
            // still share the page's block.
            copy.chars[i] = static_cast<DocChar*>(tracked_malloc(sizeof(DocChar), __FILE__, __LINE__));
            *copy.chars[i] = *page.list[i];
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(ext_DeleteEquivalentCharacter(&copy));
        state.PauseTiming();
        // char_count is read again after the call, so this frees the entries still listed then.
        for (uint32_t i = 0; i < copy.char_count; ++i) tracked_free(copy.chars[i], __FILE__, __LINE__);
        tracked_free(copy.chars, __FILE__, __LINE__);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(page.doc.char_count));
}
BENCHMARK(BM_EquivalentCharacters);

// The recognizer's keyword-set search over the page: an item word and a
// digits data word, their definitions made for the extraction and the words
// found turned into hits.
void BM_KeywordSetSearch(benchmark::State& state) {
    Page page;
    char label[] = "\x8d\x87\x8c\x76";
    char star[] = "*";
    uint8_t kinds[1] = {kLsPatternWildcard};
    uint8_t digits[1] = {1};
    LsDataPattern pattern{star, kinds, 1, digits, 1, nullptr, 0, 1, 0};
    LsItemWord item{};
    item.text = label;
    LsDataWord data{};
    data.patterns = &pattern;
    data.pattern_count = 1;
    data.percent = 100;
    // One set carries only the item word, the other only the data word. They point at the locals,
    // so the results are picked up from item and data afterwards.
    LsKeywordSet sets[2] = {{&item, 1, nullptr, 0}, {nullptr, 0, &data, 1}};
    // Frees the arrays inside each extract before the extract array. The references let it reset
    // pointer and count, so the next iteration starts empty like the first.
    auto release = [](LsExtract*& e, int32_t& n) {
        for (int32_t i = 0; i < n; ++i)
            for (void* p : {static_cast<void*>(e[i].chars), static_cast<void*>(e[i].char_words),
                            static_cast<void*>(e[i].marks), static_cast<void*>(e[i].char_kinds)})
                tracked_free(p, __FILE__, __LINE__);
        tracked_free(e, __FILE__, __LINE__);
        e = nullptr;
        n = 0;
    };
    for (auto _ : state) {
        // The corner is packed into one value, 6600 in the upper 16 bits and 4800 in the lower,
        // the same extent as in BM_AreaCharacters.
        benchmark::DoNotOptimize(extract_word_run(400, 0, 6600u << 16 | 4800u, nullptr, 0, &page.doc, sets, 2,
                                                  page.doc.char_count));
        release(item.extracts, item.extract_count);
        release(data.extracts, data.extract_count);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(page.doc.char_count));
}
BENCHMARK(BM_KeywordSetSearch);

}  // namespace
// Defines main for every benchmark linked into the program, so no other file in the same
// executable may have one.
BENCHMARK_MAIN();
