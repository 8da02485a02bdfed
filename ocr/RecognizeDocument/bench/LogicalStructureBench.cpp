// Speed of the logical-structure tagging on a form page of many table
// cells (a label node and a value node each, four characters in each node)
// with the stand-in cell tagging of the tests: tagging, text filling and
// the tag set, then the release of the tag information.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/LogicalStructure.h"
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/RecognizeDocument/tests/TaggedPage.h"
#include "ocr/RecognizeDocument/CellTagging.h"
#include "ocr/RecognizeDocument/tests/ColorCellTable.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

// Rows of cells, 40 pixels high, each a label node and a value node.
DocumentStructure* BenchFormPage(int rows) {
    using tagged_page::Box;
    DocNode* root = doctest_pages::NewNode(Box(0, 0, 1999, 40 * rows + 99));
    DocBlock* table = doctest_pages::AddBlock(root, kDocBlockTable, Box(0, 0, 1999, 40 * rows - 1));
    for (int r = 0; r < rows; ++r) {
        const int y = 40 * r;
        tagged_page::AddCell(table, Box(0, y, 1999, y + 39), 0, {Box(0, y, 999, y + 39), Box(1000, y, 1999, y + 39)},
                             {"ITEM", "1234"});
    }
    tagged_page::Write(doctest_pages::AddBlock(root, kDocBlockText, Box(0, 40 * rows, 1999, 40 * rows + 99)), ".", 0,
                       40 * rows + 10);
    return build_document_structure(root, 1, nullptr);
}

void BM_LogicalStructureTagging(benchmark::State& state) {
    DocumentStructure* doc = BenchFormPage(static_cast<int>(state.range(0)));
    TagSettings settings{};
    settings.first_limit = settings.second_limit = -1;
    for (auto _ : state) {
        TagSet* tags = nullptr;
        const uint32_t status =
            recognize_logical_structure(1, &settings, 0, doc, &tags, tagged_page::CellTaggingDouble::Tag);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(tags);
        // The records go with the tag information; the set keeps its arrays.
        free_tag_info(doc->root);
        if (tags) {
            OCR_FREE(tags->objects);
            OCR_FREE(tags->values);
            OCR_FREE(tags);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(doc->char_count));
    free_document_structure(doc, nullptr);
}
BENCHMARK(BM_LogicalStructureTagging)->Arg(20)->Arg(200);

// The colour cell tagging of one frame of rows x 6 cells, a header row and
// a label column filled and the rest blank (every blank cell walks its row
// and column), then the release of the tags.
void BM_ColorCellTagging(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    colortag::CellTable t(rows, 6);
    for (int c = 0; c < 6; ++c) t.Fill(0, c);
    for (int r = 1; r < rows; ++r) t.Fill(r, 0);
    for (auto _ : state) {
        if (cell_tagging_color(1, t.frame, 0) != 0) state.SkipWithError("tagging failed");
        for (uint32_t i = 0; i < t.frame->node_count; ++i) free_node_tag_info(t.frame->nodes[i]);
    }
    state.SetItemsProcessed(state.iterations() * rows * 6);
}
BENCHMARK(BM_ColorCellTagging)->Arg(12)->Arg(60);

}  // namespace

BENCHMARK_MAIN();
