// The logical-structure steps after tree building on large drawn forms: the
// sub-cell map with the data location of a big ruled table, the list data
// location of a long list, and the area extension over a full page of
// characters.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsDataLocation2.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestForms.h"
#include "ocr/logstructure/tests/LsTestList2.h"
#include "ocr/logstructure/tests/LsTestMap2.h"
#include "ocr/logstructure/tests/LsTestTree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A ruled table of cols x rows cells with one character in each and, per
// row, an item in the first column over its data node: the sub-cell map
// and the data location of the table.
struct MapForm {
    lstest::Doc doc;
    lstest::Tree tree;
    LsParams params{};
    LsBooking stats{20, 0, nullptr};
    LsWork* tables = nullptr;
    uint16_t count = 0;
    LsNodeDefSet defs{};
    MapForm(int cols, int rows) {
        ls_make_params(&params);
        std::vector<uint16_t> xs, ys;
        for (int i = 0; i <= cols; ++i) xs.push_back(static_cast<uint16_t>(100 + 60 * i));
        for (int i = 0; i <= rows; ++i) ys.push_back(static_cast<uint16_t>(100 + 40 * i));
        DocBlock* t = doc.Table(xs, ys);
        for (uint32_t c = 0; c < doc.CellCount(t); ++c) {
            DocBlock* b = doc.Text(doc.Cell(t, c), 1);
            const OcrBox& box = doc.Cell(t, c)->box;
            doc.Char(b, nullptr,
                     {static_cast<uint16_t>(box.x1 + 5), static_cast<uint16_t>(box.y1 + 5),
                      static_cast<uint16_t>(box.x1 + 25), static_cast<uint16_t>(box.y1 + 25)},
                     {'7'});
        }
        ls_make_subcell(doc.get(), &params, &stats, &tables, &count, static_cast<uint16_t>(2 * rows + 1));
        ls_cell_fill(&tables[0]);
        tables[0].node_count = static_cast<uint16_t>(2 * rows + 1);
        LogicalNode* root = tree.Node(nullptr, 0, 0);
        for (int r = 0; r < rows; ++r) {
            LogicalNode* item = tree.Node(root, 0, 1);
            tree.Node(item, 1, 2);
            DocNode* first = doc.Cell(t, static_cast<uint32_t>(r * cols));
            const OcrBox& box = first->box;
            tree.Cell(item, static_cast<int16_t>(box.x1 + 5), static_cast<int16_t>(box.y1 + 5),
                      static_cast<int16_t>(box.x2 - 5), static_cast<int16_t>(box.y2 - 5),
                      first);
        }
    }
    ~MapForm() {
        for (uint16_t i = 0; i < count; ++i) ls_free(&tables[i]);
        OCR_FREE(tables);
    }
};

void BM_SubCellMapAndDataLocation(benchmark::State& state) {
    const int cols = static_cast<int>(state.range(0)), rows = cols * 2 / 3;
    MapForm f(cols, rows);
    for (auto _ : state) {
        LsSubCellMap map{};
        benchmark::DoNotOptimize(ls_SetSubCellMap(&f.tables[0], &map, f.tree.get(), f.doc.root(), f.doc.get()));
        benchmark::DoNotOptimize(FU_FixDataLocation(&map, 1, &f.params, &f.stats, f.tree.get(), &f.defs));
        ls_SetSubCellMap_free(&map);
    }
    state.SetItemsProcessed(state.iterations() * cols * rows);
}
BENCHMARK(BM_SubCellMapAndDataLocation)->Arg(10)->Arg(30);

// 100 lines of 20 characters, each line with a wildcard data cell over two
// characters in its middle that grows over the rest of the line.
void BM_ExtendArea(benchmark::State& state) {
    lstest::Doc doc;
    DocBlock* block = doc.TextBlock(doc.root());
    for (int l = 0; l < 100; ++l)
        for (int i = 0; i < 20; ++i) {
            const uint16_t y = static_cast<uint16_t>(100 + 40 * l), x = static_cast<uint16_t>(20 * i);
            doc.Char(block, nullptr, {x, y, static_cast<uint16_t>(x + 16), static_cast<uint16_t>(y + 20)}, {'5'});
        }
    LsParams params{};
    ls_make_params(&params);
    char star[2] = "*";
    LsPatternPiece piece{star, nullptr, 0, nullptr, 0, 0, 0};
    LsPatternDef pattern{&piece, 1};
    LsStringDef string{};
    string.flags = kLsStringExtend;
    string.patterns = &pattern;
    string.pattern_count = 1;
    LsNodeDef defs[2]{};
    defs[0].id = 1;
    defs[1].id = 2;
    defs[1].kind = 1;
    defs[1].strings = &string;
    defs[1].string_count = 1;
    LsNodeDef* list[2] = {&defs[0], &defs[1]};
    LsNodeDefSet set{0, list, 2, nullptr, 0};
    DocStructure* page = doc.get();
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<lstest::Tree>();
        LogicalNode* root = tree->Node(nullptr, 0, 1);
        for (int l = 0; l < 100; ++l) {
            const int16_t y = static_cast<int16_t>(100 + 40 * l);
            LogicalNode* data = tree->Node(root, 1, 2);
            tree->Cell(data, 200, y, 236, static_cast<int16_t>(y + 20), nullptr, "55");
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(LS_Extend_AreaData(tree->array(), 1, &set, page, &params, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ExtendArea);

// A list of 60 data rows under three header items, four characters in
// each data cell.
void BM_ListDataLocation(benchmark::State& state) {
    std::vector<uint16_t> ys;
    for (int i = 0; i <= 61; ++i) ys.push_back(static_cast<uint16_t>(100 + 40 * i));
    lstest::ListForm f(ys);
    f.Headers();
    DocBlock* b = f.doc.TextBlock(f.doc.root());
    for (int r = 1; r <= 60; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 4; ++k) {
                const uint16_t x = static_cast<uint16_t>(110 + 150 * c + 25 * k), y = static_cast<uint16_t>(100 + 40 * r + 8);
                f.doc.Char(b, nullptr, {x, y, static_cast<uint16_t>(x + 20), static_cast<uint16_t>(y + 24)}, {'3'});
            }
    for (auto _ : state) benchmark::DoNotOptimize(f.Run());
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_ListDataLocation);

// The second generation's data location on a table of 30 columns and 20
// rows: a header row of items over empty rows, every header growing down
// over the whole column, and the first column's items beside their cells.
void BM_DataLocation2(benchmark::State& state) {
    constexpr int kCols = 30, kRows = 20;
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<lstest::Tree>();
        auto map = std::make_unique<lstest::Map2>(kRows, kCols, 60, 30, 2 * (kCols + kRows) + 2);
        LogicalNode* root = tree->Node(nullptr, 0, 1);
        auto item = [&](int r, int c) {
            LogicalNode* it = tree->Node(root, 0, static_cast<uint32_t>(10 + r * kCols + c));
            tree->Node(it, 1, static_cast<uint32_t>(1000 + r * kCols + c));
            map->Put(tree->Cell(it, static_cast<int16_t>(c * 60 + 5), static_cast<int16_t>(r * 30 + 5),
                                static_cast<int16_t>(c * 60 + 35), static_cast<int16_t>(r * 30 + 25), nullptr, "i"));
        };
        for (int c = 0; c < kCols; ++c) item(0, c);
        for (int r = 1; r < kRows; r += 2) item(r, 0);
        LsParams2 defaults{};
        LsBooking booking{20, 0, nullptr};
        state.ResumeTiming();
        const uint32_t r = FU_FixDataLocation2(nullptr, map->get(), 1, nullptr, &defaults, &booking, tree->get(), nullptr,
                                               nullptr, tree->get()->node_count);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        map.reset();
        tree.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DataLocation2);

// The second generation's list placement on a list of 30 columns and 20
// rows: three header items over the data rows, and a row item whose value
// sits on its line.
void BM_ListData2(benchmark::State& state) {
    std::vector<uint16_t> xs, ys;
    for (int c = 0; c <= 30; ++c) xs.push_back(static_cast<uint16_t>(100 + 60 * c));
    for (int r = 0; r <= 20; ++r) ys.push_back(static_cast<uint16_t>(100 + 40 * r));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<lstest::ListForm2>(ys, true, xs);
        f->Headers();
        f->cnode_list[8]->state.chosen = f->Cand(8, 10, 0, {110, 505, 150, 530});
        f->cnode_list[8]->state.state = 1;
        f->tree.Cell(f->nodes[8], 110, 505, 150, 530, nullptr, "Total");
        f->Cand(9, 10, 4, {345, 505, 390, 530});
        state.ResumeTiming();
        benchmark::DoNotOptimize(f->Run());
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListData2);

}  // namespace
