// Form-type identification and form discrimination at page scale: a
// document of 80 text rows of 40 characters ranked against 20 form types of
// three levels, and a page tree of 60 nodes compared with 10 templates.
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/FormDiscrimination.h"
#include "ocr/logstructure/IdentifyFormTypeAPI.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Builds the inputs for two form benchmarks and times them. One ranks a page of characters against
// keyword form types, the other compares a logical tree with shifted copies of itself. The page
// and the form types are webs of raw pointers into containers that the same object owns, so
// containers are sized before addresses are taken and the objects stay in place while in use. The
// trees are heap structures in the tracked allocator and are released by FreeTree.
struct FormPage {
    // A deque keeps its elements in place when it grows at the end, so the pointers collected from
    // emplace_back stay valid.
    std::deque<DocChar> chars;
    std::vector<DocChar*> pointers;
    std::vector<DocBlock> blocks;
    std::vector<DocBlock*> block_pointers;
    DocNode node{};
    // Points at the member beside it, so a copied FormPage would still refer to the node of the
    // original.
    DocNode* nodes[1] = {&node};
    DocumentStructure doc{};
    FormPage() {
        const char* words = "INVOICETOTALAMOUNTDATEORDERNUMBERCUSTOMERADDRESS";
        blocks.resize(80);
        // Each block stores an address inside this vector while later rows are still being added.
        // Without the reserve for all 3200 pointers a reallocation would leave the earlier blocks
        // dangling.
        pointers.reserve(80 * 40);
        for (int r = 0; r < 80; ++r) {
            DocBlock& b = blocks[static_cast<size_t>(r)];
            b.kind = kDocBlockText;
            const auto y = static_cast<uint16_t>(100 + 60 * r);
            b.box = {100, y, 100 + 40 * 30, static_cast<uint16_t>(y + 40)};
            const size_t first = pointers.size();
            for (int c = 0; c < 40; ++c) {
                DocChar& ch = chars.emplace_back();
                for (int k = 0; k < 10; ++k) ch.result[2 * k] = static_cast<uint16_t>(words[(r * 7 + c + k * 3) % 48]);
                pointers.push_back(&ch);
            }
            b.chars = pointers.data() + first;
            b.char_count = 40;
            block_pointers.push_back(&b);
        }
        node.blocks = block_pointers.data();
        node.block_count = 80;
        doc.nodes = nodes;
        doc.node_count = 1;
    }
};

struct Forms {
    std::vector<std::string> words;
    std::vector<std::vector<char*>> word_ptrs;
    std::vector<KeywordGroup> groups;
    std::vector<KeywordGroup*> group_ptrs;
    std::vector<FormTypeKey> keys;
    std::vector<std::vector<FormTypeKey*>> key_ptrs;
    std::vector<FormType> types;
    std::vector<FormType*> type_ptrs;
    LsParams2Text text{};
    MetaLogicalItem definition{};
    FormTypeList list{};
    Forms() {
        const char* vocabulary[] = {"INVOICE", "TOTAL", "AMOUNT", "ORDER", "NUMBER", "CUSTOMER", "QUOTE", "RECEIPT"};
        text.min_char_no = 4;
        definition.params.text = &text;
        constexpr int kTypes = 20, kLevels = 3;
        // Short strings may keep their text inside the string object, so a reallocation would move
        // it and break the pointers in word_ptrs.
        words.reserve(kTypes * kLevels);
        word_ptrs.resize(kTypes * kLevels);
        groups.resize(kTypes * kLevels);
        group_ptrs.resize(kTypes * kLevels);
        keys.resize(kTypes * kLevels);
        key_ptrs.resize(kTypes);
        types.resize(kTypes);
        for (int t = 0; t < kTypes; ++t) {
            for (int l = 0; l < kLevels; ++l) {
                const int i = t * kLevels + l;
                // Type 0 gets INVOICE, ORDER and QUOTE for its three levels. The choice repeats
                // after eight types, so type 8 has the same words as type 0.
                words.emplace_back(vocabulary[(t + l * 3) % 8]);
                word_ptrs[i].push_back(words.back().data());
                groups[i] = {1, word_ptrs[i].data(), &definition};
                group_ptrs[i] = &groups[i];
                keys[i] = {l, 1, &group_ptrs[i]};
                key_ptrs[t].push_back(&keys[i]);
            }
            // The key array address is taken only now, when all levels of this type have been
            // pushed.
            types[t] = FormType{{}, kLevels, key_ptrs[t].data(), 0, nullptr, 0};
            type_ptrs.push_back(&types[t]);
        }
        list = {kTypes, type_ptrs.data(), nullptr};
    }
};

void BM_IdentifyFormType(benchmark::State& state) {
    FormPage page;
    Forms forms;
    for (auto _ : state) {
        // The types are reused by all passes, so the count is cleared to give every call the same
        // start.
        for (FormType& t : forms.types) t.levels_passed = 0;
        if (yobl_ocr_identify_formtype(nullptr, nullptr, &page.doc, &forms.list))
            return state.SkipWithError("identification failed");
        benchmark::DoNotOptimize(forms.list.ranking);
        // Releases what the call attached to the list before the next pass uses it again; this
        // time is measured too.
        yobl_ocr_identify_formtype_free_data(&forms.list);
    }
}
BENCHMARK(BM_IdentifyFormType)->Unit(benchmark::kMillisecond);

// A tree of a root and n data nodes with one string each, shifted by dx, dy.
LogicalTree* MakeTree(int n, int dx, int dy) {
    // Zeroed memory leaves the fields not set below null or 0, which the release relies on for
    // pointers.
    auto* t = static_cast<LogicalTree*>(OCR_CALLOC(1, sizeof(LogicalTree)));
    t->node_count = n + 1;
    t->string_count = n;
    t->nodes = static_cast<LogicalNode**>(OCR_CALLOC(static_cast<size_t>(n + 1), sizeof(LogicalNode*)));
    t->strings = static_cast<LogicalString**>(OCR_CALLOC(static_cast<size_t>(n), sizeof(LogicalString*)));
    for (int i = 0; i <= n; ++i) {
        auto* node = static_cast<LogicalNode*>(OCR_CALLOC(1, sizeof(LogicalNode)));
        node->node_id = i;
        node->meta_node_id = i;
        node->kind = i ? kLogicalNodeData : kLogicalNodeItem;
        t->nodes[i] = node;
    }
    t->root = t->nodes[0];
    for (int i = 0; i < n; ++i) {
        auto* s = static_cast<LogicalString*>(OCR_CALLOC(1, sizeof(LogicalString)));
        // Six boxes to a row, 400 apart and 300 wide, with every seventh pushed right by 90.
        // Without a shift, i = 7 lands in column 1 of row 1 at x 590, y 400, and ends at 890,
        // still 10 short of the next column.
        const int x = 100 + (i % 6) * 400 + dx + (i % 7 == 0 ? 90 : 0), y = 100 + (i / 6) * 300 + dy;
        s->box = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + 300),
                  static_cast<uint16_t>(y + 60)};
        t->strings[i] = s;
        // Node 0 is the root, so string i belongs to node i + 1.
        LogicalNode* node = t->nodes[i + 1];
        node->connected = static_cast<LogicalString**>(OCR_CALLOC(1, sizeof(LogicalString*)));
        node->connected[0] = s;
        node->connected_count = 1;
        node->parent = t->root;
    }
    return t;
}

void FreeTree(LogicalTree* t) {
    // The contents go first, because the tree structure holds the only pointers to them.
    logical_tree_release(t);
    OCR_FREE(t);
}

void BM_FormDiscrimination(benchmark::State& state) {
    constexpr int kNodes = 60, kTemplates = 10;
    LogicalTree* page = MakeTree(kNodes, 0, 0);
    std::vector<LogicalTree*> trees;
    // One flag per node, the root included. Both levels are sized here so that the addresses
    // stored in the templates stay valid.
    std::vector<std::vector<int16_t>> flags(kTemplates, std::vector<int16_t>(kNodes + 1));
    std::vector<FormTemplate> templates(kTemplates);
    std::vector<FormTemplate*> list;
    for (int i = 0; i < kTemplates; ++i) {
        // Template 0 coincides with the page, and each further one drifts by 10 across and 5 down,
        // up to 90 and 45 for the last.
        trees.push_back(MakeTree(kNodes, 10 * i, 5 * i));
        templates[i] = FormTemplate{trees.back(), {}, 0, flags[i].data()};
        list.push_back(&templates[i]);
    }
    for (auto _ : state) {
        LogicalTree* result = nullptr;
        if (yobl_ocr_form_discrimination_by_logical_structure(nullptr, nullptr, nullptr, 0, page, list.data(),
                                                              kTemplates, nullptr, 0, 0, &result))
            return state.SkipWithError("discrimination failed");
        benchmark::DoNotOptimize(result);
        // A successful call may still leave result null, so only a returned tree is freed.
        if (result) FreeTree(result);
    }
    for (LogicalTree* t : trees) FreeTree(t);
    FreeTree(page);
}
BENCHMARK(BM_FormDiscrimination)->Unit(benchmark::kMillisecond);

}  // namespace
