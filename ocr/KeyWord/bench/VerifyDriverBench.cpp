// The data-area verification driver on one page at 300 dpi drawn with
// FreeType: twenty lines of a label and a five-digit value, the value's
// data string covering its first two digits, all verified with the lattice
// matcher (first generation) and the similarity chains (second).
#include "ocr/KeyWord/VerifyDataArea.h"

#include "ocr/RecognizeDocument/PageConversion.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/MqdfParams.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Builds one drawn page with its recognized characters, logical tree and two forms of the same
// data definition, then times the verification entry point that the benchmark argument selects.
// The page is built once and shared by both runs. Verification can change the boxes of the data
// strings, so the starting boxes are kept aside and put back before each iteration. After the loop
// a counter reports how many values ended wider than they began.
constexpr int kLines = 20;

OcrBox BoxOf(const ocrtest::InkBox& b) {
    return OcrBox{uint16_t(b.x1), uint16_t(b.y1), uint16_t(b.x2), uint16_t(b.y2)};
}

// ok turns true only as the last step of the constructor, so an early return leaves a page that
// the benchmark refuses to run. Members point at one another, so the object must not be copied or
// moved.
struct VerifyPage {
    bool ok = false;
    ocrtest::DrawnPage page;
    std::vector<uint8_t> dib;
    DocumentImage image{};
    DocumentInput input{};
    DocumentOptions options{};
    // Characters, strings and nodes live in deques because emplace_back leaves existing elements
    // in place; a growing vector would invalidate the pointers already stored in the lists.
    std::deque<DocChar> chars;
    std::vector<DocChar*> char_list;
    DocumentStructure doc{};
    std::deque<LogicalString> strings;
    std::vector<LogicalString*> string_slots;
    std::deque<LogicalNode> nodes;
    std::vector<LogicalNode*> node_list;
    // The starting box of each line's data string, in line order; Narrow and the final count both
    // compare or restore against it.
    std::vector<OcrBox> parts;
    LogicalTree tree{};
    // The definitions: an item node 1 and its data node 2, a five-digit
    // number of digits.
    uint8_t digits[1] = {1};
    char text[2] = "*";
    LsPatternPiece piece{text, digits, 1, nullptr, 0, 1, 0};
    LsPatternDef group{&piece, 1};
    LsStringDef string_def{};
    LsNodeDef item_def{}, data_def{};
    LsNodeDef* def_list[2] = {&item_def, &data_def};
    LsNodeDefSet first{0, def_list, 2, nullptr, 0};
    // Built on the same text and digit array as piece, so both generations look for the same
    // thing.
    DataCharInfo pattern{text, digits, 1, nullptr, 0, 1, 0};
    MetaDataPatterns patterns{&pattern, 1};
    MetaLogicalData record{};
    MetaString meta_string{};
    MetaString* meta_strings[1] = {&meta_string};
    MetaNode meta_node{};
    MetaNode* meta_list[1] = {&meta_node};
    MetaLogicalStructure second{};

    VerifyPage() {
        // Success is 1 here, but 0 for the two dictionary loaders below.
        if (global_data_init() != 1) return;
        code_page_bits = kCodePageShiftJis;
        const std::string dic = KORVANE_OCR_BIN_DIR "/";
        DictionarySet& set = engine_dictionary_set();
        // The set belongs to the engine, not to this page. It is cleared before has_sse2 is set,
        // since clearing later would wipe that flag.
        std::memset(&set, 0, sizeof(set));
        set.has_sse2 = 1;
        std::vector<std::string> paths;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            paths.push_back(dic + n);
        const char* p[8];
        // The pointers are taken once paths is complete, because growing the vector could move the
        // strings they point into.
        for (int i = 0; i < 8; ++i) p[i] = paths[static_cast<size_t>(i)].c_str();
        if (load_dictionary_set(p, 7, &set) != 0 ||
            mqdf_load_params((dic + "3all_reduceM.mqdf").c_str(), &set.mqdf) != 0) {
            std::fprintf(stderr, "verification bench: the dictionaries could not be loaded\n");
            return;
        }
        std::vector<std::u32string> lines;
        for (int i = 0; i < kLines; ++i)
            lines.push_back(U"TOTAL " + std::u32string(1, U'1' + i % 9) + U"07" + std::u32string(1, U'0' + i % 10) +
                            U"9");
        const ocrtest::PageDrawer drawer(KORVANE_BENCH_FACE);
        if (!drawer.ok()) return;
        page = drawer.Draw(lines, 12, 300, false);
        if (page.chars.size() != static_cast<size_t>(kLines)) return;
        dib = ocrtest::PageDib(page);
        image = DocumentImage{sizeof(DocumentImage), dib.data(), 300,
                              {0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)}, nullptr, 0, 0};
        input = DocumentInput{&image, nullptr, 0};
        options.size = sizeof options;
        options.categories = 0x00010380;
        options.direction = 4;
        options.flags = 15;
        for (int l = 0; l < kLines; ++l) {
            const std::vector<ocrtest::InkBox>& ink = page.chars[static_cast<size_t>(l)];
            // The text has eleven characters, but the space leaves no ink: five letters and five
            // digits make ten boxes.
            if (ink.size() != 10) return;
            ocrtest::InkBox label, head;
            for (size_t i = 0; i < 10; ++i) {
                DocChar& c = chars.emplace_back();
                c.box = c.extent_box = BoxOf(ink[i]);
                // From the sixth box on, the text index is one ahead to step over the space: box 5
                // takes character 6, the first digit.
                c.result[0] = uint16_t(lines[static_cast<size_t>(l)][i < 5 ? i : i + 1]);
                char_list.push_back(&c);
                if (i < 5) label.Add(ink[i]);
                if (i == 5 || i == 6) head.Add(ink[i]);
            }
            // Each line adds its label first and its value second, so line l owns strings 2 * l
            // and 2 * l + 1. Narrow and the final count rely on this order.
            for (int k = 0; k < 2; ++k) {
                LogicalString& s = strings.emplace_back();
                s.box = BoxOf(k == 0 ? label : head);
                s.char_count = 5;
                string_slots.push_back(&s);
                LogicalNode& n = nodes.emplace_back();
                n.kind = k == 0 ? kLogicalNodeItem : kLogicalNodeData;
                // Gives 1 for the label and 2 for the value, matching the ids set in the
                // definitions below.
                n.meta_node_id = k + 1;
                node_list.push_back(&n);
                if (k == 1) parts.push_back(s.box);
            }
        }
        // Nodes point at slots inside string_slots, so they are connected only after that vector
        // has stopped growing. Node i gets exactly string i.
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i].connected = &string_slots[i];
            nodes[i].connected_count = 1;
        }
        doc.chars = char_list.data();
        doc.char_count = static_cast<uint32_t>(char_list.size());
        tree.nodes = node_list.data();
        tree.node_count = static_cast<int32_t>(node_list.size());
        tree.strings = string_slots.data();
        tree.string_count = static_cast<int32_t>(string_slots.size());
        string_def.patterns = &group;
        string_def.pattern_count = 1;
        item_def.id = 1;
        data_def.kind = 1;
        data_def.id = 2;
        data_def.strings = &string_def;
        data_def.string_count = 1;
        record.patterns = &patterns;
        meta_string.data = &record;
        meta_string.data_count = 1;
        // The second form describes the data node alone, under the same id 2 as data_def; the
        // label has no entry in it.
        meta_node.kind = 1;
        meta_node.id = 2;
        meta_node.strings = meta_strings;
        meta_node.string_count = 1;
        second.nodes = meta_list;
        second.node_count = 1;
        ok = true;
    }
    ~VerifyPage() {
        // doc starts zeroed, so a text image found here was attached during a run. Its records are
        // released before the structure that holds them.
        if (doc.text_image) {
            free_image_records(doc.text_image, nullptr);
            OCR_FREE(doc.text_image);
        }
        OCR_FREE(doc.text_para);
    }
    // Without this, an iteration would start from the boxes the previous one had already widened
    // and would measure different work.
    void Narrow() {
        for (size_t l = 0; l < parts.size(); ++l) strings[2 * l + 1].box = parts[l];
    }
};

VerifyPage& ThePage() {
    // Built on the first call, which comes before the timed loop, so loading dictionaries and
    // drawing stay out of the measurement.
    static VerifyPage page;
    return page;
}

void BM_VerifyDataAreaPage(benchmark::State& state) {
    VerifyPage& p = ThePage();
    if (!p.ok) {
        state.SkipWithError("the page or the dictionaries are missing");
        return;
    }
    const bool lattice = state.range(0) == 1;
    for (auto _ : state) {
        p.Narrow();
        const uint32_t r =
            lattice ? verify_data_area_lattice(&p.input, &p.options, &p.doc, &p.first, &p.tree, p.node_list.data(),
                                               static_cast<uint32_t>(p.node_list.size()))
                    : verify_data_area_run(&p.input, &p.options, &p.doc, &p.second, &p.tree, p.node_list.data(),
                                           static_cast<uint32_t>(p.node_list.size()));
        if (r != 0) state.SkipWithError("verification failed");
        benchmark::DoNotOptimize(p.strings[1].box);
    }
    // The values whose string took more than its first two digits.
    int grown = 0;
    for (size_t l = 0; l < p.parts.size(); ++l) grown += p.strings[2 * l + 1].box.x2 > p.parts[l].x2;
    state.counters["grown"] = grown;
}
// 1: first generation (lattice matcher), 2: second (similarity chains).
BENCHMARK(BM_VerifyDataAreaPage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
