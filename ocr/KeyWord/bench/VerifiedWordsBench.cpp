// The verified word extraction on the scale of a dense A4 page at 300 dpi
// (40 lines of 60 characters): the data words of a digit definition in
// eight search areas, the growing of a word's search box along its line,
// the intruder test, the completion of an item's second box and the
// character copies.
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kLines = 40, kPerLine = 60;

struct DensePage {
    DocumentStructure doc{};
    DocBlock block{};
    std::vector<DocChar> store = std::vector<DocChar>(kLines * kPerLine);
    std::vector<DocChar*> list;
    std::vector<int32_t> blocks = std::vector<int32_t>(kLines * kPerLine, 0);
    DensePage() {
        for (int l = 0; l < kLines; ++l)
            for (int i = 0; i < kPerLine; ++i) {
                DocChar& c = store[static_cast<size_t>(l * kPerLine + i)];
                const auto x = static_cast<uint16_t>(100 + 38 * i), y = static_cast<uint16_t>(100 + 80 * l);
                c.box = c.extent_box = OcrBox{x, y, static_cast<uint16_t>(x + 30), static_cast<uint16_t>(y + 44)};
                // Words of five digits between words of letters.
                c.result[0] = static_cast<uint16_t>((i / 5) % 2 ? '0' + i % 10 : 'A' + i % 26);
                c.result[1] = 100;
                c.block = &block;
                list.push_back(&c);
            }
        doc.chars = list.data();
        doc.char_count = static_cast<uint32_t>(list.size());
        doc.scale = 1;
    }
};

void BM_DataWordsOfSearchAreas(benchmark::State& state) {
    DensePage page;
    DocumentImage image{};
    image.size = sizeof image;
    image.resolution = 300;
    const DocumentInput input{&image, nullptr, 0};
    DocumentOptions options{};
    options.size = sizeof options;
    char pattern[] = "*";
    uint8_t digits[] = {1};
    DataCharInfo alt{pattern, digits, 1, nullptr, 0, 1, -1};
    std::vector<OcrBox> areas;
    for (int a = 0; a < 8; ++a)
        areas.push_back(OcrBox{90, static_cast<uint16_t>(90 + 400 * a), 2400, static_cast<uint16_t>(489 + 400 * a)});
    for (auto _ : state) {
        ExDataExtractInfo info{};
        info.alternatives = &alt;
        info.alternative_count = 1;
        info.consistency_param = 500;
        ExDataExtractInfo* infos[1] = {&info};
        benchmark::DoNotOptimize(extract_data_for_item(&input, &options, &page.doc, nullptr, nullptr, areas.data(),
                                                       static_cast<int32_t>(areas.size()), nullptr, 0, infos, 1, 1));
        ewe_FreeExWords(info.words, info.word_count);
    }
}
BENCHMARK(BM_DataWordsOfSearchAreas)->Unit(benchmark::kMillisecond);

void BM_WordSteps(benchmark::State& state) {
    DensePage page;
    const OcrBox whole{0, 0, 2500, 3500};
    for (auto _ : state) {
        // A word of two characters in the middle of each line.
        for (int l = 0; l < kLines; ++l) {
            DocChar* const* line = &page.list[static_cast<size_t>(l * kPerLine)];
            void* chars[5] = {nullptr, line[31], line[32], line[33], nullptr};
            int32_t sources[5] = {0, 1, 1, 1, 0};
            ExtractedWord w{};
            w.box[0] = line[31]->box.x1, w.box[1] = line[31]->box.y1;
            w.box[2] = line[33]->box.x2, w.box[3] = line[33]->box.y2;
            w.chars = chars;
            w.char_count = w.position_count = 5;
            w.position_sources = sources;
            OcrBox grown{};
            ewe_SetSearchArea(w.box, 3, &whole, nullptr, 0, 2.0f, &page.doc, &grown);
            benchmark::DoNotOptimize(word_area_has_other_chars(&page.doc, &w));
            complete_item_area(&page.doc, page.blocks.data(), &w);
            benchmark::DoNotOptimize(grown);
        }
        DocChar** copies = nullptr;
        int32_t count = 0;
        ewe_SetCharsSubPixel(&page.doc, &copies, &count);
        vda_FreeChars(copies, count);
    }
}
BENCHMARK(BM_WordSteps)->Unit(benchmark::kMillisecond);

}  // namespace
