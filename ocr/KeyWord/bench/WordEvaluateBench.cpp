// The word evaluation on the scale of a page: the data words of a number
// definition inside 60 reference areas of a page of 60 numbered lines (cell
// areas, and character areas that each search the whole page), and the
// evaluation tree of the words found.
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/WordEvaluate.h"
#include "ocr/KeyWord/tests/WordEvaluateFixture.h"
#include "ocr/base/LogicalTreeRecords.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

extern "C" void yobl_ocr_free_logical_tree(LogicalTree** trees, int32_t count);

namespace {

std::vector<std::string> Numbers(int lines) {
    std::vector<std::string> texts;
    for (int i = 0; i < lines; ++i) texts.push_back(std::to_string(1000003 * (i + 7) % 99991 + 10000));
    return texts;
}

// arg 0: cell areas (each its own number), 1: character areas (every number
// of the page in each).
void BM_EvaluateDataWords(benchmark::State& state) {
    evaltest::DigitPage page(Numbers(60));
    evaltest::NumberDefinition def;
    evaltest::AreaReference ref(page.line_boxes);
    for (auto& s : ref.strings) s.area_kind = state.range(0) ? kLogicalAreaChars : kLogicalAreaCell;
    EvaluateOptions options{&page.options, 2, {0, 0}};
    int64_t nodes = 0;
    for (auto _ : state) {
        LogicalTree** out = nullptr;
        if (yobl_ocr_extract_word_evaluate(&page.input, &options, &page.doc, &def.defs, &ref.tree, &out) != 0) {
            state.SkipWithError("the evaluation failed");
            break;
        }
        nodes = out[0]->node_count;
        yobl_ocr_free_logical_tree(out, 1);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_EvaluateDataWords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The tree of 5000 words of eight characters.
void BM_EvaluationTree(benchmark::State& state) {
    constexpr int kWords = 5000;
    std::vector<DocChar> chars(8);
    for (size_t i = 0; i < chars.size(); ++i) chars[i].result[0] = static_cast<uint16_t>(0x824F + i);
    std::vector<void*> char_ptrs;
    for (auto& c : chars) char_ptrs.push_back(&c);
    std::vector<ExtractedWord> words(kWords);
    for (int i = 0; i < kWords; ++i) {
        words[static_cast<size_t>(i)].chars = char_ptrs.data();
        words[static_cast<size_t>(i)].char_count = 8;
        words[static_cast<size_t>(i)].box[2] = static_cast<uint16_t>(i);
    }
    DataExtractInfo data{};
    data.words = words.data();
    data.word_count = kWords;
    YOBLOCR_KEYWORD list{nullptr, 0, &data, 1};
    for (auto _ : state) {
        LogicalTree tree{};
        if (ewe_SetLogicalTree(nullptr, 0, &list, 1, &tree) != 0) {
            state.SkipWithError("out of memory");
            break;
        }
        benchmark::DoNotOptimize(tree.nodes);
        logical_tree_release(&tree);
    }
}
BENCHMARK(BM_EvaluationTree)->Unit(benchmark::kMillisecond);

}  // namespace
