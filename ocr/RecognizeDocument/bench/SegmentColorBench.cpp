// Speed of the segment-colour steps: the whole flow on an A4 page at 200
// dpi drawn here (1-bit, blocks of character-sized marks; the engine
// started with the tree's dictionaries), the node merge of a re-analysed
// table, and field tagging of a page of characters.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TableReanalysis.h"
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

extern "C" uint32_t yobl_ocr_init(const char*, const char*, const char*, const char*, const char*, const char*,
                                  const char*, const char*, const char*, const char*, uint32_t);
extern "C" uint32_t yobl_ocr_init_mqdf(const char*);

namespace {

using doctest_pages::AddBlock;
using doctest_pages::ColourPage;
using doctest_pages::NewNode;

// A4 at 200 dpi: three paragraphs of marks, 1-bit, rows from the top.
std::vector<uint8_t> MonoPage(int* width, int* height) {
    ColourPage p(1654, 2339, 0xFFFFFF, 200);
    for (int block = 0; block < 3; ++block)
        for (int y = 150 + block * 650; y + 24 <= 150 + block * 650 + 500; y += 40)
            for (int x = 150; x + 20 <= 1500; x += 30) p.Fill(x, y, x + 19, y + 23, 0x202020, true);
    const int stride = p.ink_bytes;
    std::vector<uint8_t> d(48 + static_cast<size_t>(stride) * p.h, 0);
    const int32_t v[] = {40, p.w, -p.h};
    std::memcpy(d.data(), v, sizeof v);
    d[12] = 1, d[14] = 1;
    d[40] = d[41] = d[42] = 0xFF;
    std::memcpy(d.data() + 48, p.ink.data(), p.ink.size());
    *width = p.w, *height = p.h;
    return d;
}

bool StartEngine() {
    static const bool started = [] {
        // The start finds its companions beside the engine library loaded
        // in the process.
        const std::string dir = std::string(KORVANE_OCR_BIN_DIR) + "/";
        if (!plat::LoadLibraryA((dir + "orientocr.so").c_str()) || global_data_init() != 1) return false;
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        if (yobl_ocr_init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                          p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0))
            return false;
        return yobl_ocr_init_mqdf((dir + "3all_reduceM.mqdf").c_str()) == 0;
    }();
    return started;
}

void BM_SegmentColorFlow(benchmark::State& state) {
    if (!StartEngine()) {
        state.SkipWithError("the engine could not be started with the tree's dictionaries");
        return;
    }
    static int w = 0, h = 0;
    static const std::vector<uint8_t> dib = MonoPage(&w, &h);
    const ColorPageRecord page{0, dib.data(), 200, 0, static_cast<uint32_t>(w - 1) | static_cast<uint32_t>(h - 1) << 16,
                               nullptr, 0};
    const ColorRecognitionInput input{&page, {0, 0}};
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = 0x10380;
    options.direction = 4;
    options.flags = 15;
    for (auto _ : state) {
        DocumentStructure* doc = nullptr;
        const uint32_t rc =
            yobl_ocr_segment_color_recognition(&input, reinterpret_cast<const uint32_t*>(&options), &doc);
        if (rc) state.SkipWithError("the flow failed");
        yobl_ocr_free_document_structure(doc, nullptr);
    }
}
BENCHMARK(BM_SegmentColorFlow)->Unit(benchmark::kMillisecond);

// A table of 30 x 30 cell nodes, each overlapping its right neighbour by
// 20 pixels, with a text block in each cell: every row merges into one.
void BM_MergeOverlappingNodes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
        doc->root = NewNode({0, 0, 6000, 6000});
        DocBlock* table = AddBlock(doc->root, kDocBlockTable, {0, 0, 6000, 6000});
        table->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(900, sizeof(DocNode*)));
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 30; ++c) {
                const uint16_t x = static_cast<uint16_t>(c * 180), y = static_cast<uint16_t>(r * 200);
                DocNode* n = NewNode({x, y, static_cast<uint16_t>(x + 199), static_cast<uint16_t>(y + 190)}, table);
                AddBlock(n, kDocBlockText, {static_cast<uint16_t>(x + 30), static_cast<uint16_t>(y + 30),
                                            static_cast<uint16_t>(x + 150), static_cast<uint16_t>(y + 150)});
                table->sub_nodes[table->sub_node_count++] = n;
            }
        state.ResumeTiming();
        benchmark::DoNotOptimize(merge_overlapping_nodes(300, doc, table));
        state.PauseTiming();
        free_document_structure(doc, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeOverlappingNodes)->Unit(benchmark::kMicrosecond);

// 400 value fields and 100 composed fields over 8000 characters.
void BM_TagFields(benchmark::State& state) {
    std::vector<TagField> fields(500);
    for (int i = 0; i < 400; ++i) {
        TagField& f = fields[i];
        f.x1 = static_cast<uint16_t>(i % 20 * 100), f.y1 = static_cast<uint16_t>(i / 20 * 100);
        f.x2 = static_cast<uint16_t>(f.x1 + 99), f.y2 = static_cast<uint16_t>(f.y1 + 99);
        f.kind = kTagFieldValue;
    }
    for (int i = 400; i < 500; ++i) {
        fields[i].kind = 1;
        for (int k = 0; k < 4; ++k) fields[i].first_links[k] = (i * 7 + k * 13) % 400 + 1;
    }
    std::vector<OcrCharResult> chars(8000);
    for (size_t i = 0; i < chars.size(); ++i) {
        OcrCharResult& c = chars[i];
        c.candidates[0].code = static_cast<uint16_t>('A' + i % 26);
        const uint16_t x = static_cast<uint16_t>(i * 13 % 2000), y = static_cast<uint16_t>(i * 7 % 2000);
        c.box = {x, y, static_cast<uint16_t>(x + 8), static_cast<uint16_t>(y + 10)};
    }
    TagSettings settings{};
    settings.first_limit = settings.second_limit = -1;
    settings.first_separator = ',';
    TagFieldTable table{fields.data(), static_cast<uint16_t>(fields.size())};
    for (auto _ : state)
        benchmark::DoNotOptimize(tag_run(1, &settings, &table, chars.data(), static_cast<uint32_t>(chars.size())));
}
BENCHMARK(BM_TagFields)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
