// The logical-structure steps that walk the page: the corner matrix of a
// large ruled table, keyword connection over a full page of characters and
// the leave-out searches over its lines.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/tests/LsTestDoc.h"
#include "ocr/logstructure/tests/LsTestSet.h"

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times single logical-structure steps on synthetic input, from the corner matrix of a ruled table
// to the inner-table step. Page supplies 2100 characters to the three benchmarks that scan a full
// page, while lstest::SetRun supplies the table and node data for set building and the inner
// table. Where hits or sets are rebuilt for each pass, this happens with the clock paused, so that
// every pass starts from the same state and setup stays out of the figure.
void BM_CornerMatrix(benchmark::State& state) {
    // Integer division: 10 columns give 6 rows, 30 give 20.
    const int cols = static_cast<int>(state.range(0)), rows = cols * 2 / 3;
    std::vector<uint16_t> xs, ys;
    for (int i = 0; i <= cols; ++i) xs.push_back(static_cast<uint16_t>(100 + 60 * i));
    for (int i = 0; i <= rows; ++i) ys.push_back(static_cast<uint16_t>(100 + 40 * i));
    lstest::Doc doc;
    DocBlock* table = doc.Table(xs, ys);
    LsParams params{};
    ls_make_params(&params);
    for (auto _ : state) {
        // A fresh work record for every pass, emptied by ls_free within the timed part.
        LsWork t{};
        uint16_t rejected = 0;
        benchmark::DoNotOptimize(ls_cornertomatrix_first(&params, nullptr, ls_region_tables(table),
                                                          static_cast<uint16_t>(ls_region_table_count(table)), &t, 20,
                                                          &rejected));
        ls_free(&t);
    }
    state.SetItemsProcessed(state.iterations() * cols * rows);
}
BENCHMARK(BM_CornerMatrix)->Arg(10)->Arg(30);

// A page of 100 lines of 20 digits, each line ending in a yen sign that a
// wildcard data string found.
struct Page {
    lstest::Doc doc;
    std::vector<DocLine*> lines;
    std::vector<DocChar*> yens;
    Page() {
        for (int l = 0; l < 100; ++l) {
            const uint16_t y = static_cast<uint16_t>(100 + 40 * l);
            DocBlock* block = doc.TextBlock(doc.root());
            DocLine* line = doc.LineOf({0, y, 2000, static_cast<uint16_t>(y + 20)});
            lines.push_back(line);
            DocChar* c = nullptr;
            // Runs to 20 inclusive, which makes 21 characters: digits at i = 0 to 19 and the sign
            // at i = 20. After the loop c is still the sign, and that is what yens collects.
            for (int i = 0; i <= 20; ++i)
                c = doc.Char(block, line,
                             {static_cast<uint16_t>(20 * i), y, static_cast<uint16_t>(20 * i + 16),
                              static_cast<uint16_t>(y + 20)},
                             {static_cast<uint16_t>(i == 20 ? 0x897E : '0' + i % 10)});
            yens.push_back(c);
        }
    }
};

void BM_ConnectingKwd(benchmark::State& state) {
    Page page;
    DocStructure* d = page.doc.get();
    LsParams params{};
    ls_make_params(&params);
    LsBooking stats{};
    stats.char_height = 20;
    // The wildcard is followed by the two bytes of the sign that Page places at each line end. The
    // text thus has three bytes but two characters, and kinds has one entry for each character.
    std::string text = "*\x89\x7E";
    uint8_t kinds[2] = {8, 7};
    LsDataPattern pattern{text.data(), kinds, 2, nullptr, 0, nullptr, 0, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        // Hits are built anew in every pass, so the connection always starts from the bare sign
        // and not from the result of the pass before.
        std::vector<LsExtract> hits(page.yens.size());
        for (size_t i = 0; i < hits.size(); ++i) {
            LsExtract& e = hits[i];
            e.num = e.char_kind_count = 1;
            // Each hit gets its own three arrays of one element from the tracked allocator, and
            // they are given back through ls_ext_free_extract after the call.
            e.chars = static_cast<DocChar**>(tracked_calloc(1, sizeof(DocChar*), __FILE__, __LINE__));
            e.char_words = static_cast<uint32_t*>(tracked_calloc(1, sizeof(uint32_t), __FILE__, __LINE__));
            e.char_kinds = static_cast<uint32_t*>(tracked_calloc(1, sizeof(uint32_t), __FILE__, __LINE__));
            e.chars[0] = page.yens[i];
            const OcrBox& b = page.yens[i]->box;
            // Both areas start as the box of the sign alone; on the first line that is 400, 100,
            // 416, 120.
            e.area[0] = e.e_area[0] = b.x1;
            e.area[1] = e.e_area[1] = b.y1;
            e.area[2] = e.e_area[2] = b.x2;
            e.area[3] = e.e_area[3] = b.y2;
        }
        LsDataWord word{&pattern, 1, 1, hits.data(), static_cast<int32_t>(hits.size()), 100, 1.0f, 0, 0, 0};
        LsKeywordSet set{nullptr, 0, &word, 1};
        state.ResumeTiming();
        benchmark::DoNotOptimize(ls_connecting_kwd(d, &params, &stats, &set, 1));
        state.PauseTiming();
        for (LsExtract& e : hits) ls_ext_free_extract(&e);
        // The clock has to run again before the loop condition is evaluated, so every pause is
        // closed within its own pass.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d->char_count));
}
BENCHMARK(BM_ConnectingKwd);

void BM_LeaveOutLines(benchmark::State& state) {
    Page page;
    DocStructure* d = page.doc.get();
    std::vector<std::vector<DocChar*>> per_line(page.lines.size());
    for (uint32_t i = 0; i < d->char_count; ++i) per_line[i / 21].push_back(d->chars[i]);
    for (size_t l = 0; l < page.lines.size(); ++l) {
        // The lines borrow these arrays, so per_line must be complete by now and outlive the timed
        // loop.
        page.lines[l]->chars = per_line[l].data();
        page.lines[l]->char_count = static_cast<uint32_t>(per_line[l].size());
    }
    d->lines = page.lines.data();
    d->line_count = static_cast<uint32_t>(page.lines.size());
    LsParams2Chars chars = ls_params2_chars(nullptr);
    chars.stroke_floor = 5;
    LsParams2 params{};
    params.chars = &chars;
    for (auto _ : state) {
        // The booking starts empty in each pass, and its bar_boxes array is freed at the end so
        // that it does not pile up over the iterations.
        LsBooking stats{};
        benchmark::DoNotOptimize(ls_collect_bar_lines(d, &params, &stats));
        benchmark::DoNotOptimize(ls_collect_dotted_runs(d, &params, &stats));
        tracked_free(stats.bar_boxes, __FILE__, __LINE__);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d->char_count));
}
BENCHMARK(BM_LeaveOutLines);

// Set building, booking and weighting of many hits over the drawn table:
// every node's words found n times along the rows.
void BM_SetsAndBooking(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::vector<uint16_t>> items, data;
    for (int i = 0; i < n; ++i) {
        // The strides 37 and 53 scatter the hits over x 100 to 479 and y 100 to 279 in a
        // repeatable way. Hit 11 lands at x 127, y 143, since 407 % 380 is 27 and 583 % 180 is 43.
        const auto x = static_cast<uint16_t>(100 + (i * 37) % 380), y = static_cast<uint16_t>(100 + (i * 53) % 180);
        items.push_back({x, y, static_cast<uint16_t>(x + 40), static_cast<uint16_t>(y + 20)});
        // The data box begins 20 into the 40 wide item box, so each item overlaps its data.
        data.push_back({static_cast<uint16_t>(x + 20), y, static_cast<uint16_t>(x + 80), static_cast<uint16_t>(y + 20)});
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<lstest::SetRun>();
        lstest::SetRun& r = *run;
        r.Hits(r.total_words[0], items);
        // The same boxes as for the total words, so two item nodes have hits at identical places.
        r.Hits(r.tax_words[0], items);
        r.Hits(r.amount_words[0], data);
        state.ResumeTiming();
        // The steps run in sequence on the one table of the SetRun: the item and data sets first,
        // then booking, then weighting.
        benchmark::DoNotOptimize(r.Items(true));
        benchmark::DoNotOptimize(r.Data(true));
        benchmark::DoNotOptimize(ls_booking_lists(&r.table()));
        benchmark::DoNotOptimize(ls_booking_overlap_inner(r.doc.get(), &r.params, &r.stats, &r.table()));
        benchmark::DoNotOptimize(ls_weight_siblings(&r.params, &r.stats, &r.table()));
        benchmark::DoNotOptimize(ls_weight_shared_cell(&r.params, &r.stats, &r.table()));
        state.PauseTiming();
        // Destroying the run through the unique_ptr here, and not at scope end, keeps its teardown
        // outside the timed part.
        run.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 3 * n);
}
BENCHMARK(BM_SetsAndBooking)->Arg(50)->Arg(200);

// The edit counts of two item texts of the given length.
void BM_EditCounts(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    std::string p, q;
    for (int32_t i = 0; i < n; ++i) {
        p.push_back(static_cast<char>('a' + i % 26));
        // A step of 7 shares no factor with 26, so q uses the whole alphabet as p does, but in the
        // order a, h, o, v, c.
        q.push_back(static_cast<char>('a' + (i * 7) % 26));
    }
    for (auto _ : state) {
        LsEditCounts pq{}, qp{};
        benchmark::DoNotOptimize(ls_edit_counts(p.c_str(), q.c_str(), n, n, &pq, &qp));
    }
    // Counts character pairs, one million per pass for length 1000, so the rates of both lengths
    // can be compared if the work grows with the product.
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_EditCounts)->Arg(20)->Arg(1000);

// The inner-table step over the drawn table with every node's words found
// n times: candidate sets, link costs, checks, beliefs and fixing passes.
void BM_InnerTable(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::vector<uint16_t>> items, data;
    for (int i = 0; i < n; ++i) {
        const auto x = static_cast<uint16_t>(100 + (i * 37) % 380), y = static_cast<uint16_t>(100 + (i * 53) % 180);
        items.push_back({x, y, static_cast<uint16_t>(x + 40), static_cast<uint16_t>(y + 20)});
        // Here the data box starts 20 to the right of the item's end, so a pair does not overlap,
        // unlike in BM_SetsAndBooking.
        data.push_back({static_cast<uint16_t>(x + 60), y, static_cast<uint16_t>(x + 100), static_cast<uint16_t>(y + 20)});
    }
    const int32_t order[1] = {0};
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<lstest::SetRun>();
        lstest::SetRun& r = *run;
        r.Hits(r.total_words[0], items);
        r.Hits(r.tax_words[0], items);
        r.Hits(r.amount_words[0], data);
        // Releases the table's node information while the clock is stopped, so the timed step does
        // not start with it.
        ls_nodeinfo_free(&r.params, &r.stats, &r.table());
        state.ResumeTiming();
        benchmark::DoNotOptimize(ls_innertable(nullptr, r.doc.get(), &r.defs, &r.params, &r.stats, r.tables, 1, order,
                                               r.infos, 4, r.sets, nullptr, r.string_infos, r.conv, r.ns, r.parent,
                                               r.child, r.links));
        // Must follow ls_innertable, as it picks from the tables that step has just worked on.
        benchmark::DoNotOptimize(ls_pick_inner(r.tables, 1, order));
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 3 * n);
}
BENCHMARK(BM_InnerTable)->Arg(20)->Arg(100);

// The row characters of one line and the area characters of an item and a
// data area, each against the whole page of 2100 characters.
void BM_RowAndAreaChars(benchmark::State& state) {
    Page page;
    DocStructure* d = page.doc.get();
    LsParams params{};
    ls_make_params(&params);
    DocLine row{};
    row.box = {0, 2100, 2000, 2120};
    LsExtract ie{}, de{};
    // Together the two areas cover that line: the item area holds digits 0 to 9, which end at x
    // 196, and the data area holds digits 10 to 19 and the closing sign at 400 to 416.
    const uint16_t item_area[4] = {0, 2100, 200, 2120}, data_area[4] = {200, 2100, 420, 2120};
    std::copy(item_area, item_area + 4, ie.area);
    std::copy(data_area, data_area + 4, de.area);
    LsCandidate item{}, data{};
    item.extract = &ie;
    data.extract = &de;
    // The output buffers are allocated at the collection limit before the loop, so no allocation
    // for them is timed.
    std::vector<DocChar*> list(kLsCollectMax);
    std::vector<uint16_t> flags(kLsCollectMax);
    for (auto _ : state) {
        int32_t n = 0;
        benchmark::DoNotOptimize(ls_collect_row_chars(d, &params, nullptr, &row, list.data(), flags.data(), &n));
        benchmark::DoNotOptimize(
            ls_collect_area_cells(d, &params, nullptr, &item, &data, list.data(), flags.data(), &n));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d->char_count));
}
BENCHMARK(BM_RowAndAreaChars);

}  // namespace

// Supplies main, which runs the benchmarks registered by the BENCHMARK lines.
BENCHMARK_MAIN();
