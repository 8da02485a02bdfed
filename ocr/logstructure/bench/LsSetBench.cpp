// Page-level steps of the second generation's set building: the booking
// height and the line runs of every word of a full page.
#include "ocr/logstructure/LsBookingArea.h"
#include "ocr/logstructure/LsLineRun.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 120 lines of 60 characters in words of five, 20 to 28 pixels tall.
struct TextPage {
    lstest::Doc doc;
    std::vector<std::vector<DocChar*>> words;
    TextPage() {
        DocBlock* block = doc.TextBlock(doc.root());
        for (int l = 0; l < 120; ++l) {
            const uint16_t y = static_cast<uint16_t>(100 + 40 * l);
            for (int w = 0; w < 12; ++w) {
                auto& word = words.emplace_back();
                for (int i = 0; i < 5; ++i) {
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
        LsBooking stats{};
        benchmark::DoNotOptimize(ls_calculate_bookingarea(&image, page.doc.get(), &params, &stats));
    }
    state.SetItemsProcessed(state.iterations() * 120 * 60);
}
BENCHMARK(BM_BookingHeight);

void BM_LineRunsOfAPage(benchmark::State& state) {
    TextPage page;
    DocStructure* doc = page.doc.get();
    std::vector<DocChar*> chars(kLsRunMax);
    std::vector<uint16_t> marks(kLsRunMax);
    std::vector<LsExtract2> objects(page.words.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        auto& w = page.words[i];
        objects[i].chars = w.data();
        objects[i].num = static_cast<int32_t>(w.size());
        objects[i].area[0] = w.front()->box.x1;
        objects[i].area[1] = w.front()->box.y1;
        objects[i].area[2] = w.back()->box.x2;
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

}  // namespace
