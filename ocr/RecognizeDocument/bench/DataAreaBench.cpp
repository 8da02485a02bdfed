// Data areas of a form read again through the engine library with the
// tree's dictionaries: twelve value lines (DejaVu Serif, 12 pt, 300 dpi),
// each a data area of a digits-and-minus item, read from the structure's
// text image; and the allowed-code list of an item of every category.
#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/DataAreaRecognition.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/LogicalTreeRecords.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using RecognizeFn = uint32_t (*)(void*, void*, void*, void*, void*, void*);

struct DataAreaEngine {
    ocrtest::Orientocr e{KORVANE_OCR_BIN_DIR};
    RecognizeFn recognize = e.Entry<RecognizeFn>("yobl_ocr_recognize_data_area");
    uint32_t start = 1;
    DataAreaEngine() {
        const std::string dir = std::string(KORVANE_OCR_BIN_DIR) + "/";
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        if (!e.init) return;
        start = e.init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                       p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        if (start == 0) start = e.initMqdf((dir + "3all_reduceM.mqdf").c_str());
    }
};

DataAreaEngine& TheDataAreaEngine() {
    static DataAreaEngine engine;
    return engine;
}

// One meta node (id 10) allowing the kinds given.
struct DataAreaBenchMeta {
    std::vector<uint8_t> kinds;
    DataCharInfo entry{};
    DataCharRule rule{};
    DataMetaNode node{};
    DataMetaStructure meta{};
    explicit DataAreaBenchMeta(std::vector<uint8_t> k) : kinds(std::move(k)) {
        entry.kinds = kinds.data();
        entry.kind_count = static_cast<int32_t>(kinds.size());
        rule = {&entry, 1};
        node = {10, &rule, 1};
        meta = {&node, 1};
    }
};

void BM_RecognizeDataAreas(benchmark::State& state) {
    DataAreaEngine& engine = TheDataAreaEngine();
    if (engine.start != 0 || !engine.recognize) {
        state.SkipWithError("the engine did not start with the tree's dictionaries");
        return;
    }
    std::vector<std::u32string> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(U"12-345-" + std::u32string(1, U'0' + i % 10) + U"78");
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
    ocrtest::DrawnPage page = drawer.Draw(lines, 12, 300, false);
    OcrBitImage image = page.Image();
    TextImgPara para{};
    para.scale = 1;
    DocumentStructure doc{};
    doc.text_image = &image;
    doc.text_para = &para;
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = 0x00010380;
    DocumentImage page_record{};
    page_record.size = sizeof page_record;
    page_record.resolution = 300;
    DocumentInput input{};
    input.image = &page_record;
    const DataAreaBenchMeta meta({1, 4});

    std::vector<LogicalNode> nodes(page.lines.size());
    std::vector<LogicalNode*> links(page.lines.size());
    std::vector<DataArea> areas(page.lines.size());
    std::vector<DataArea*> list;
    for (size_t i = 0; i < areas.size(); ++i) {
        nodes[i].kind = kLogicalNodeData;
        nodes[i].meta_node_id = 10;
        links[i] = &nodes[i];
        const ocrtest::InkBox& b = page.lines[i];
        areas[i].x1 = static_cast<uint16_t>(b.x1 - 6), areas[i].y1 = static_cast<uint16_t>(b.y1 - 6);
        areas[i].x2 = static_cast<uint16_t>(b.x2 + 6), areas[i].y2 = static_cast<uint16_t>(b.y2 + 6);
        areas[i].links = &links[i];
        areas[i].link_count = 1;
        list.push_back(&areas[i]);
    }
    DataAreaSet set{list.data(), static_cast<int32_t>(list.size())};
    DataAreaSet* sets[1] = {&set};
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.recognize(&input, &options, &doc, sets, reinterpret_cast<void*>(intptr_t{1}),
                                                  const_cast<DataMetaStructure*>(&meta.meta)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(areas.size()));
    // The areas' blocks: the engine's allocator is the run-time heap here.
    for (DataArea& a : areas) {
        OCR_FREE(a.text);
        OCR_FREE(a.chars);
        OCR_FREE(a.lines);
    }
}
BENCHMARK(BM_RecognizeDataAreas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
