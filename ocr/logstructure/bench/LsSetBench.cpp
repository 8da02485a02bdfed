// Page-level steps of the second generation's set building: the booking
// height and the line runs of every word of a full page.
#include "ocr/logstructure/LsBookingArea.h"
#include "ocr/logstructure/LsLineRun.h"
#include "ocr/logstructure/LsPairDistance.h"
#include "ocr/logstructure/LsSetFilters.h"
#include "ocr/logstructure/LsWeighting.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsMetaStructure.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

// 120 lines of 60 characters in words of five, 20 to 28 pixels tall.
struct TextPage {
    lstest::Doc doc;
    // The pointers go to characters made through doc, so words is usable only while the same
    // TextPage lives. Entries run line by line, twelve to a line: word w of line l is entry l * 12
    // + w, 1440 in all.
    std::vector<std::vector<DocChar*>> words;
    TextPage() {
        DocBlock* block = doc.TextBlock(doc.root());
        for (int l = 0; l < 120; ++l) {
            const uint16_t y = static_cast<uint16_t>(100 + 40 * l);
            for (int w = 0; w < 12; ++w) {
                auto& word = words.emplace_back();
                for (int i = 0; i < 5; ++i) {
                    // Characters are 18 pixels wide at a pitch of 22, so 4 pixels part them, while
                    // a word covers 106 of its 140 pixels and leaves a gap of 34. The last
                    // character of a line ends at 40 + 1540 + 88 + 18 = 1686, well within
                    // uint16_t.
                    const uint16_t x = static_cast<uint16_t>(40 + 140 * w + 22 * i);
                    const uint16_t h = static_cast<uint16_t>(20 + (l + i) % 9);
                    DocChar* c = doc.Char(block, nullptr, {x, y, static_cast<uint16_t>(x + 18), static_cast<uint16_t>(y + h)},
                                          {static_cast<uint16_t>('A' + i)});
                    c->result_word = 900;
                    word.push_back(c);
                }
            }
        }
        doc.get();
    }
};

void BM_BookingHeight(benchmark::State& state) {
    TextPage page;
    LsParams params{};
    ls_make_params(&params);
    DocPageImage image{};
    image.resolution = 400;
    for (auto _ : state) {
        // The booking is cleared in each round so that no round starts from an earlier result;
        // page, params and image are made once, outside the timed loop.
        LsBooking stats{};
        benchmark::DoNotOptimize(ls_calculate_bookingarea(&image, page.doc.get(), &params, &stats));
    }
    state.SetItemsProcessed(state.iterations() * 120 * 60);
}
BENCHMARK(BM_BookingHeight);

void BM_LineRunsOfAPage(benchmark::State& state) {
    TextPage page;
    DocStructure* doc = page.doc.get();
    // The buffers are allocated once and lent to each LsRun below, which starts again with a count
    // of 0, so the timing holds no allocation made by this function.
    std::vector<DocChar*> chars(kLsRunMax);
    std::vector<uint16_t> marks(kLsRunMax);
    std::vector<LsExtract2> objects(page.words.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        auto& w = page.words[i];
        // The object borrows the word's own pointer array, so page.words must not be changed while
        // objects is in use.
        objects[i].chars = w.data();
        objects[i].num = static_cast<int32_t>(w.size());
        objects[i].area[0] = w.front()->box.x1;
        objects[i].area[1] = w.front()->box.y1;
        objects[i].area[2] = w.back()->box.x2;
        // The area ends at the smallest character height, 20, so the taller characters of a word
        // reach up to 8 pixels below it.
        objects[i].area[3] = w.back()->box.y1 + 20;
    }
    for (auto _ : state) {
        for (const LsExtract2& o : objects) {
            LsRun run{chars.data(), marks.data(), 0, kLsRunMax};
            benchmark::DoNotOptimize(ls_gather_run2_region(doc, &o, &run));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}
BENCHMARK(BM_LineRunsOfAPage)->Unit(benchmark::kMillisecond);

// A definition root -> item -> data made through the editing exports.
struct Definition {
    MetaLogicalStructure* m = nullptr;
    LsParams2 defaults{};
    Definition() {
        ls_make_params2(&defaults);
        yobl_ocr_meta_logical_structure_make_root_node(&m, &defaults);
        LogicalString s{};
        s.keyword = const_cast<char*>("Total");
        LogicalString* strings[] = {&s};
        LogicalCandidate g{strings, 1};
        LogicalCandidate* groups[] = {&g};
        LogicalNode n{};
        n.candidates = groups;
        n.candidate_count = 1;
        // The same n is passed for both nodes, so item and data share the one candidate string
        // "Total".
        yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &n, &n, 0);
    }
    // What hangs on a struct goes before the struct itself: the root's params and name before
    // root, and m last, since the other pointers are read through it. The raw pointer also means a
    // Definition must not be copied, or both copies would free it.
    ~Definition() {
        yobl_ocr_meta_logical_structure_partial_delete_node(m, 10);
        ls_params_clear(&m->root->params);
        OCR_FREE(m->root->name);
        OCR_FREE(m->root);
        OCR_FREE(m->nodes);
        OCR_FREE(m->strings);
        ls_params_clear(&m->defaults);
        OCR_FREE(m);
        ls_params_clear(&defaults);
    }
};

// A free-text object over a box with one character copy.
LsObject* Object(OcrBox box) {
    // Objects come from the tracked allocator because they end up in hit sets that are passed to
    // ls_free_hitsets. The character is a copy of its own, so the page's characters stay out of
    // that release.
    auto* o = static_cast<LsObject*>(OCR_CALLOC(1, sizeof(LsObject)));
    o->area[0] = o->e_area[0] = box.x1;
    o->area[1] = o->e_area[1] = box.y1;
    o->area[2] = o->e_area[2] = box.x2;
    o->area[3] = o->e_area[3] = box.y2;
    o->num = 1;
    o->no_cell = 1;
    o->rate = 1.0f;
    o->chars = static_cast<DocChar**>(OCR_CALLOC(1, sizeof(DocChar*)));
    o->chars[0] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    o->chars[0]->box = box;
    return o;
}

LsHitSet** Sets(std::vector<std::vector<LsObject*>> lists) {
    auto** sets = static_cast<LsHitSet**>(OCR_CALLOC(lists.size(), sizeof(LsHitSet*)));
    for (size_t i = 0; i < lists.size(); ++i) {
        sets[i] = static_cast<LsHitSet*>(OCR_CALLOC(1, sizeof(LsHitSet)));
        sets[i]->extract_count = static_cast<int32_t>(lists[i].size());
        // One slot more than needed keeps the request above zero bytes for an empty list and
        // leaves a null entry after the last object.
        sets[i]->extracts = static_cast<LsObject**>(OCR_CALLOC(lists[i].size() + 1, sizeof(LsObject*)));
        for (size_t k = 0; k < lists[i].size(); ++k) sets[i]->extracts[k] = lists[i][k];
    }
    return sets;
}

// The item filters over a page: every word of the page is an item object.
void BM_ItemFiltersOfAPage(benchmark::State& state) {
    TextPage page;
    Definition def;
    std::vector<LsObject*> objects;
    // A step of six takes words 0 and 6 of each line, so 240 of the 1440 words become objects.
    for (size_t i = 0; i < page.words.size(); i += 6) {
        auto& w = page.words[i];
        LsObject* o = Object({w.front()->box.x1, w.front()->box.y1, w.back()->box.x2, w.back()->box.y2});
        objects.push_back(o);
    }
    // The position in the list is the node: nothing for the root, the objects for the item,
    // nothing for the data node.
    LsHitSet** sets = Sets({{}, objects, {}});
    LsBooking booking{24, 0, nullptr};
    for (auto _ : state) {
        // Flags are cleared first so that each round filters unmarked objects instead of the
        // outcome of the round before.
        for (LsObject* o : objects) o->flags = 0;
        benchmark::DoNotOptimize(ls_set_filter_items(page.doc.get(), def.m, &booking, sets));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
    ls_free_hitsets(sets, 3);
}
BENCHMARK(BM_ItemFiltersOfAPage)->Unit(benchmark::kMillisecond);

// Distances and weights of every pair of 100 item and 100 data objects of a page.
void BM_PairDistancesAndWeights(benchmark::State& state) {
    TextPage page;
    Definition def;
    std::vector<LsObject*> items, data;
    for (int i = 0; i < 100; ++i) {
        // A step of 14 moves one line down and two words along, so the word column stays even and
        // the highest index is 99 * 14 = 1386.
        auto& w = page.words[static_cast<size_t>(i * 14)];
        const OcrBox box{w.front()->box.x1, w.front()->box.y1, w.back()->box.x2, w.back()->box.y2};
        items.push_back(Object(box));
        // Adding 140, the pitch of words, puts the data box on the place of the next word in the
        // same line.
        data.push_back(Object({static_cast<uint16_t>(box.x1 + 140), box.y1, static_cast<uint16_t>(box.x2 + 140), box.y2}));
    }
    LsHitSet** sets = Sets({{}, items, data});
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LsConvert conv{};
    ls_make_convert(&request, nullptr, &conv, nullptr, sets);
    LsBooking booking{24, 0, nullptr};
    for (auto _ : state) {
        // The reset is part of the timed work: distances and weights are computed anew in each
        // round and must not build on the previous ones.
        ls_pair_reset2(def.m, &booking, &conv);
        benchmark::DoNotOptimize(ls_pair_distance2(page.doc.get(), 400, 400, def.m, &conv, &booking, nullptr, 0));
        benchmark::DoNotOptimize(ls_init_weights2(&conv));
        // The temporary array lives until the end of the full expression, so its data pointer
        // holds for the call.
        benchmark::DoNotOptimize(ls_position_bonus2(&conv, std::array<uint16_t, 4>{0, 0, 2000, 5000}.data()));
    }
    state.SetItemsProcessed(state.iterations() * 100 * 100);
    // conv was made from sets, so it is released before them.
    ls_free_convert(&conv);
    ls_free_hitsets(sets, 3);
}
BENCHMARK(BM_PairDistancesAndWeights)->Unit(benchmark::kMillisecond);

}  // namespace
