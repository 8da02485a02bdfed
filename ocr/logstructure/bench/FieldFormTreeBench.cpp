// Both generations of the logical tree and their data-area verification on
// the drawn business forms of the field tests (A4, 300 dpi, 11 points, seed
// 1), as a caller runs them on a page: the page recognised through the
// colour-document export, the tree of the keys' definition recognised on
// it, then every data node of the tree verified.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/tests/EngineStart.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/tests/FieldFormTrees.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// The engine started with the tree's dictionaries, the pages drawn (the
// Japanese invoice and ruled order form in the bench's Japanese face, the
// English invoice in DejaVu Sans) and both definitions of the keys made.
struct TreePages {
    static constexpr int kCount = 3;
    bool ok = false;
    plat::HMODULE engine = nullptr;
    fieldtest::FieldForm form[kCount];
    std::vector<uint8_t> dib[kCount];
    fieldtest::FirstGenerationDefinition first;
    LsParams2 defaults{};
    MetaLogicalStructure* second = nullptr;
    int32_t second_ids[fieldtest::kKeyCount]{};
    TreePages() {
        if (ocrtest::StartEngineFrom(KORVANE_OCR_BIN_DIR, &engine) != 0) return;
        const ocrtest::PageDrawer japanese(KORVANE_BENCH_FACE), latin(KORVANE_BENCH_LATIN_FACE);
        if (!japanese.ok() || !latin.ok()) return;
        const fieldtest::Layout layouts[kCount] = {fieldtest::Layout::InvoiceJa, fieldtest::Layout::InvoiceEn,
                                                   fieldtest::Layout::OrderCellsJa};
        for (int i = 0; i < kCount; ++i) {
            form[i] = fieldtest::MakeFieldForm(layouts[i], 1, fieldtest::IsJapanese(layouts[i]) ? japanese : latin,
                                               11, 300);
            dib[i] = ocrtest::PageDib(form[i].page);
        }
        const fieldtest::MetaCalls calls = fieldtest::LinkedMetaCalls();
        ok = ls_make_params2(&defaults) == 0 &&
             fieldtest::MakeSecondGenerationDefinition(calls, &defaults, &second, second_ids) == 0;
    }
};

TreePages& ThePages() {
    static TreePages pages;
    return pages;
}

// One page's recognised document with the records the exports take.
struct Page {
    fieldtest::FormPageRecords records;
    DocumentStructure* doc = nullptr;
    uint32_t segmented = 1;
    Page(const fieldtest::FieldForm& form, const std::vector<uint8_t>& dib)
        : records(form.page, dib.data()), segmented(records.Recognise(yobl_ocr_segment_color_recognition, &doc)) {}
    ~Page() { yobl_ocr_free_document_structure(doc, nullptr); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
};

// The recognition of a form page alone (0 the Japanese invoice, 1 the
// English one, 2 the Japanese ruled order form), which the tree benchmarks
// leave out of their time.
void BM_FieldFormRecognition(benchmark::State& state) {
    TreePages& p = ThePages();
    if (!p.ok) return state.SkipWithError("no engine, face or definition");
    const auto i = static_cast<size_t>(state.range(0));
    uint32_t chars = 0;
    for (auto _ : state) {
        const Page page(p.form[i], p.dib[i]);
        if (page.segmented != 0 || !page.doc) return state.SkipWithError("the recognition failed");
        chars = page.doc->char_count;
    }
    state.counters["chars"] = chars;
}
BENCHMARK(BM_FieldFormRecognition)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The tree of one generation (range 0: 1 or 2) on a form page (range 1, as
// above) and the verification of all its data nodes, on a page recognised
// afresh before each (the recognition not timed).
void BM_FieldFormTree(benchmark::State& state) {
    TreePages& p = ThePages();
    if (!p.ok) return state.SkipWithError("no engine, face or definition");
    const bool second = state.range(0) == 2;
    const auto i = static_cast<size_t>(state.range(1));
    const OcrExtendedParams params2{2, 0, nullptr, p.second};
    int right = 0, fields = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Page page(p.form[i], p.dib[i]);
            if (page.segmented != 0 || !page.doc) return state.SkipWithError("the recognition failed");
            state.ResumeTiming();
            void* trees = nullptr;
            int32_t count = 0;
            const uint32_t made =
                second ? yobl_ocr_extended_recognize_logical_tree(&page.records.image, &page.records.options, page.doc, &trees, &count,
                                                                  &params2)
                       : yobl_ocr_recognize_logical_tree(&page.records.image, &page.records.options, page.doc, &trees, &count,
                                                         &p.first.defs);
            if (made != 0 || count < 1) {
                if (trees) yobl_ocr_free_logical_tree(static_cast<LogicalTree**>(trees), count);
                return state.SkipWithError("the tree failed");
            }
            LogicalTree* tree = static_cast<LogicalTree**>(trees)[0];
            std::vector<LogicalNode*> nodes;
            for (int k = 0; k < fieldtest::kTreeKeyCount; ++k) {
                const int32_t id = second ? p.second_ids[k] : fieldtest::FirstGenerationDefinition::DataId(
                                                                  static_cast<fieldtest::Key>(k));
                if (const LogicalNode* n = fieldtest::DataNode(tree, id)) nodes.push_back(const_cast<LogicalNode*>(n));
            }
            void* n = reinterpret_cast<void*>(static_cast<uintptr_t>(nodes.size()));
            const uint32_t verified =
                second ? yobl_ocr_extended_verify_data_area(&page.records.input, &page.records.options, page.doc, &params2, tree,
                                                            nodes.data(), n)
                       : yobl_ocr_verify_data_area(&page.records.input, &page.records.options, page.doc, &p.first.defs, tree,
                                                   nodes.data(), n);
            if (verified != 0) {
                yobl_ocr_free_logical_tree(static_cast<LogicalTree**>(trees), count);
                return state.SkipWithError("the verification failed");
            }
            state.PauseTiming();
            const fieldtest::FieldScore s = fieldtest::ScoreTree(
                p.form[i], tree,
                [&](fieldtest::Key k) {
                    return second ? p.second_ids[static_cast<int>(k)] : fieldtest::FirstGenerationDefinition::DataId(k);
                },
                6, nullptr);
            right = s.right, fields = s.fields;
            yobl_ocr_free_logical_tree(static_cast<LogicalTree**>(trees), count);
        }
        state.ResumeTiming();
    }
    // The drawn fields the verified tree read in their places.
    state.counters["fields"] = fields;
    state.counters["right"] = right;
}
BENCHMARK(BM_FieldFormTree)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
