// The second-generation driver on a page recognised by the started engine
// from a form drawn with FreeType in a face the dictionary builder never saw
// (DejaVu Serif, 12 points, 300 dpi): an item label and its value in free
// text, and a definition of one item node with one data node made through
// the definition-editing exports. The run writes a tree of the
// definition's nodes; what it finds for each node is checked against the
// drawn truth as far as recognition of the held-out face allows.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/logstructure/LsMain2.h"
#include "ocr/logstructure/LsMetaStructure.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/LsServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLatin = 0x00010380;
constexpr int kLabelX = 160, kValueX = 660, kRowY = 480;

std::vector<uint8_t> Dib(const ocrtest::DrawnPage& page) {
    const int stride = (page.width + 31) / 32 * 4;
    std::vector<uint8_t> d(48 + static_cast<size_t>(stride) * page.height, 0);
    const int32_t v[] = {40, page.width, page.height};
    std::memcpy(d.data(), v, sizeof v);
    d[12] = 1, d[14] = 1;
    const int32_t ppm = static_cast<int32_t>(page.dpi * 100 / 2.54 + 0.5);
    std::memcpy(d.data() + 24, &ppm, 4);
    std::memcpy(d.data() + 28, &ppm, 4);
    d[40] = d[41] = d[42] = 0xFF;
    for (int y = 0; y < page.height; ++y)
        std::memcpy(d.data() + 48 + static_cast<size_t>(page.height - 1 - y) * stride,
                    page.bits.data() + static_cast<size_t>(y) * page.row_bytes, static_cast<size_t>(stride));
    return d;
}

// root -> item "TOTAL" -> its data node.
struct Definition {
    MetaLogicalStructure* m = nullptr;
    LsParams2 defaults{};
    Definition() {
        EXPECT_EQ(ls_make_params2(&defaults), 0u);
        EXPECT_EQ(yobl_ocr_meta_logical_structure_make_root_node(&m, &defaults), 0u);
        LogicalString s{};
        s.keyword = const_cast<char*>("TOTAL");
        LogicalString* strings[] = {&s};
        LogicalCandidate g{strings, 1};
        LogicalCandidate* groups[] = {&g};
        LogicalNode n{};
        n.candidates = groups;
        n.candidate_count = 1;
        EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_adding_tuple(nullptr, m, &n, &n, 0), 0u);
    }
    ~Definition() {
        EXPECT_EQ(yobl_ocr_meta_logical_structure_partial_delete_node(m, 10), 0u);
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

class LsMain2Page : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        std::string face = KORVANE_TEST_FONT_DIR;
        face += "/DejaVuSerif.ttf";
        const ocrtest::PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        page_.width = 1200, page_.height = 1000, page_.dpi = 300;
        page_.row_bytes = (page_.width + 31) / 32 * 4;
        page_.bits.assign(static_cast<size_t>(page_.row_bytes) * page_.height, 0);
        Blit(drawer.Draw({U"TOTAL"}, 12, 300, false), kLabelX, kRowY, &label_);
        Blit(drawer.Draw({U"2026"}, 12, 300, false), kValueX, kRowY, &value_);
        dib_ = Dib(page_);
        options_.size = sizeof options_;
        options_.categories = kLatin;
        options_.direction = 4;
        options_.flags = 15;
        record_ = ColorPageRecord{0, dib_.data(), 300, 0, 1199u | 999u << 16, nullptr, 0};
        const ColorRecognitionInput input{&record_, {0, 0}};
        ASSERT_EQ(yobl_ocr_segment_color_recognition(&input, reinterpret_cast<const uint32_t*>(&options_), &doc_), 0u);
        ASSERT_NE(doc_, nullptr);
        image_ = DocPageImage{300, {0, 0, 1199, 999}, page_.bits.data(), static_cast<uint16_t>(page_.row_bytes)};
    }
    void TearDown() override { yobl_ocr_free_document_structure(doc_, nullptr); }
    void Blit(const ocrtest::DrawnPage& src, int dx, int dy, ocrtest::InkBox* ink) {
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                if (src.bits[static_cast<size_t>(y) * src.row_bytes + x / 8] & (0x80 >> (x % 8))) {
                    page_.Set(x + dx, y + dy);
                    ink->Add(x + dx, y + dy);
                }
    }

    ocrtest::DrawnPage page_;
    ocrtest::InkBox label_, value_;
    std::vector<uint8_t> dib_;
    ColorPageRecord record_{};
    DocumentOptions options_{};
    DocumentStructure* doc_ = nullptr;
    DocPageImage image_{};
};

std::string Text(const LogicalString* s) { return s && s->text ? s->text : ""; }

double Matched(const std::string& read, const std::string& truth) {
    std::vector<std::vector<int>> t(read.size() + 1, std::vector<int>(truth.size() + 1, 0));
    for (size_t i = 1; i <= read.size(); ++i)
        for (size_t j = 1; j <= truth.size(); ++j)
            t[i][j] = read[i - 1] == truth[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return truth.empty() ? 0.0 : static_cast<double>(t[read.size()][truth.size()]) / truth.size();
}

// A stand-in for the keyword stage, whose word searches are not in this
// build: the item node's hit is made of the recognised characters on the
// drawn label, the data node's of those on the drawn value, as the keyword
// stage hands them over.
ocrtest::InkBox g_label, g_value;

LsExtract2* HitOver(const DocStructure* doc, const ocrtest::InkBox& ink) {
    auto* e = static_cast<LsExtract2*>(OCR_CALLOC(1, sizeof(LsExtract2)));
    e->area[0] = e->area[1] = 65535;
    e->chars = static_cast<DocChar**>(OCR_CALLOC(doc->char_count + 1, sizeof(DocChar*)));
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || c->box.x2 == 0) continue;
        const int cx = (c->box.x1 + c->box.x2) / 2, cy = (c->box.y1 + c->box.y2) / 2;
        if (cx < ink.x1 - 4 || cx > ink.x2 + 4 || cy < ink.y1 - 4 || cy > ink.y2 + 4) continue;
        auto* copy = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
        *copy = *c;
        e->chars[e->num++] = copy;
        e->area[0] = std::min(e->area[0], c->box.x1);
        e->area[1] = std::min(e->area[1], c->box.y1);
        e->area[2] = std::max(e->area[2], c->box.x2);
        e->area[3] = std::max(e->area[3], c->box.y2);
    }
    std::memcpy(e->e_area, e->area, sizeof e->area);
    e->rate = 0.9f;
    e->no_cell = 1;
    return e;
}

LsStringHits2* Group(LsNodeSet2* set, bool item, LsStringDef2* string, LsExtract2* e) {
    auto* g = static_cast<LsStringHits2*>(OCR_CALLOC(1, sizeof(LsStringHits2)));
    g->string = string;
    g->extracts = static_cast<LsExtract2**>(OCR_CALLOC(1, sizeof(LsExtract2*)));
    g->extracts[0] = e;
    g->count = 1;
    LsStringHits2**& list = item ? set->item_groups : set->data_groups;
    int32_t& n = item ? set->item_group_count : set->data_group_count;
    list = static_cast<LsStringHits2**>(OCR_CALLOC(1, sizeof(LsStringHits2*)));
    list[0] = g;
    n = 1;
    set->extracts = static_cast<LsExtract2**>(OCR_CALLOC(1, sizeof(LsExtract2*)));
    set->extracts[0] = e;
    set->extract_count = 1;
    return g;
}

uint32_t DrawnKeywords(const DocPageImage*, void*, DocStructure* doc, const LsNodeDefSet2* defs, const LogicalTree*,
                       const LsBooking*, LsNodeSet2*** out, const uint16_t*, int32_t, int32_t) {
    const int32_t n = defs->node_count + defs->class_count;
    auto** sets = static_cast<LsNodeSet2**>(OCR_CALLOC(static_cast<size_t>(n), sizeof(LsNodeSet2*)));
    for (int32_t i = 0; i < n; ++i) sets[i] = static_cast<LsNodeSet2*>(OCR_CALLOC(1, sizeof(LsNodeSet2)));
    for (int32_t i = 0; i < defs->node_count; ++i) {
        const MetaNode* m = defs->nodes[i];
        if (m == defs->root || m->string_count == 0) continue;
        if (m->kind == 0) {
            LsExtract2* e = HitOver(doc, g_label);
            e->item_group = Group(sets[i], true, nullptr, e);
        } else {
            LsExtract2* e = HitOver(doc, g_value);
            e->data_group = Group(sets[i], false, &m->strings[0]->data[0], e);
        }
    }
    *out = sets;
    return 0;
}

TEST_F(LsMain2Page, TheKeywordStageIsNotInThisBuildAndTheTreeStaysEmpty) {
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LogicalTree tree{};
    EXPECT_NE(ls_main2_run(&image_, nullptr, doc_, &request, &tree, nullptr, 0, 0), 0u);
    EXPECT_EQ(tree.nodes, nullptr);
    EXPECT_EQ(tree.string_count, 0);
}

TEST_F(LsMain2Page, ADrawnItemAndValueBecomeATreeOfTheDefinition) {
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LogicalTree tree{};
    g_label = label_;
    g_value = value_;
    const uint32_t r = ls_main2_run_with(&image_, nullptr, doc_, &request, &tree, nullptr, 0, 0, DrawnKeywords);
    ASSERT_EQ(r, 0u);
    ASSERT_EQ(tree.node_count, def.m->node_count);
    ASSERT_EQ(tree.node_count, 3);
    const struct {
        const ocrtest::InkBox& ink;
        const char* truth;
        uint32_t kind;
    } want[] = {{label_, "TOTAL", kLogicalNodeItem}, {value_, "2026", kLogicalNodeData}};
    for (int k = 0; k < 2; ++k) {
        const LogicalNode* n = tree.nodes[k + 1];
        SCOPED_TRACE(want[k].truth);
        EXPECT_EQ(n->kind, want[k].kind);
        ASSERT_EQ(n->connected_count, 1);
        ASSERT_EQ(n->connected, n->candidates[0]->strings);
        const LogicalString* s = n->connected[0];
        // Held-out face: most characters read, in order; the box on the ink.
        EXPECT_GE(Matched(Text(s), want[k].truth), 0.75) << Text(s);
        EXPECT_LE(std::abs(s->box.x1 - want[k].ink.x1), 6);
        EXPECT_LE(std::abs(s->box.x2 - want[k].ink.x2), 6);
        EXPECT_LE(std::abs(s->box.y1 - want[k].ink.y1), 6);
        EXPECT_LE(std::abs(s->box.y2 - want[k].ink.y2), 6);
        EXPECT_EQ(s->area_kind, kLogicalAreaChars);
        EXPECT_EQ(s->owners[0], n);
    }
    EXPECT_STREQ(tree.nodes[1]->connected[0]->keyword, "TOTAL");
    EXPECT_EQ(tree.nodes[2]->connected[0]->keyword, nullptr);
    EXPECT_EQ(tree.nodes[2]->parent, tree.nodes[1]);
    // A second run on the same tree updates it in place.
    LogicalNode** nodes = tree.nodes;
    const int32_t strings = tree.string_count;
    tree.nodes[2]->flags = 1;
    ASSERT_EQ(ls_main2_run_with(&image_, nullptr, doc_, &request, &tree, nullptr, 0, 0, DrawnKeywords), 0u);
    EXPECT_EQ(tree.nodes, nodes);
    EXPECT_EQ(tree.string_count, strings);
    EXPECT_EQ(tree.nodes[2]->flags, 0u);
    ASSERT_EQ(tree.nodes[2]->connected_count, 1);
    EXPECT_GE(Matched(Text(tree.nodes[2]->connected[0]), "2026"), 0.75);
    logical_tree_release(&tree);
}

TEST_F(LsMain2Page, MissingArgumentsAreRefused) {
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, nullptr};
    LogicalTree tree{};
    EXPECT_EQ(ls_main2_run(&image_, nullptr, doc_, &request, &tree, nullptr, 0, 0), 0x10000u);
    request.meta = def.m;
    EXPECT_EQ(ls_main2_run(&image_, nullptr, nullptr, &request, &tree, nullptr, 0, 0), 0x10000u);
    EXPECT_EQ(tree.nodes, nullptr);
}

// The extended exports bound by name from the engine library: generation 2
// makes the one-tree array and runs the driver on it (which stops at the
// keyword stage of this build), the partial form runs on a given tree.
using ExtendedTreeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, const OcrExtendedParams*);
using ExtendedPartialFn = uint32_t (*)(void*, void*, void*, void*, const OcrExtendedParams*);
using FreeTreesFn = void (*)(LogicalTree**, int32_t);

TEST_F(LsMain2Page, TheExtendedExportsReachTheSecondGenerationDriver) {
    ASSERT_EQ(started_, 0u);
    auto full = reinterpret_cast<ExtendedTreeFn>(
        plat::GetProcAddress(engine_, "yobl_ocr_extended_recognize_logical_tree"));
    auto partial = reinterpret_cast<ExtendedPartialFn>(
        plat::GetProcAddress(engine_, "yobl_ocr_extended_partial_recognize_logical_tree"));
    auto release = reinterpret_cast<FreeTreesFn>(plat::GetProcAddress(engine_, "yobl_ocr_free_logical_tree"));
    ASSERT_TRUE(full && partial && release);
    Definition def;
    const OcrExtendedParams params{2, 0, nullptr, def.m};
    void* trees = nullptr;
    int32_t count = 0;
    // The driver ran on a tree of the array it made: the stage it stops at
    // is past the argument checks.
    EXPECT_NE(full(&image_, nullptr, doc_, &trees, &count, &params), 0u);
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(count, 1);
    auto** made = static_cast<LogicalTree**>(trees);
    ASSERT_NE(made[0], nullptr);
    EXPECT_EQ(made[0]->nodes, nullptr);
    EXPECT_NE(partial(&image_, nullptr, doc_, made[0], &params), 0u);
    EXPECT_EQ(partial(&image_, nullptr, nullptr, made[0], &params), 0x10000u);
    EXPECT_EQ(partial(&image_, nullptr, doc_, nullptr, &params), 0u);
    // A given array is used as it stands.
    EXPECT_EQ(full(&image_, nullptr, nullptr, &trees, &count, &params), 0x10000u);
    EXPECT_EQ(trees, made);
    EXPECT_EQ(count, 1);
    release(made, count);
    // No definition of either generation: nothing is touched.
    const OcrExtendedParams none{2, 0, nullptr, nullptr};
    trees = &count;
    count = 7;
    EXPECT_EQ(full(&image_, nullptr, doc_, &trees, &count, &none), 0u);
    EXPECT_EQ(trees, &count);
    EXPECT_EQ(count, 7);
    const OcrExtendedParams first{1, 0, def.m, nullptr};
    LogicalTree tree{};
    EXPECT_EQ(partial(&image_, nullptr, doc_, &tree, &first), 0x10000u);
}

// With the stand-in keyword stage the full form builds the tree of the
// definition in the array it makes; the partial form extends it in place.
TEST_F(LsMain2Page, TheFullAndPartialFormsBuildAndExtendOneTree) {
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    g_label = label_;
    g_value = value_;
    LogicalTree** trees = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ls_main2_with(&image_, nullptr, doc_, &request, &trees, &count, nullptr, 0, 0, DrawnKeywords), 0u);
    ASSERT_EQ(count, 1);
    LogicalTree* tree = trees[0];
    ASSERT_EQ(tree->node_count, 3);
    ASSERT_EQ(tree->nodes[2]->connected_count, 1);
    EXPECT_GE(Matched(Text(tree->nodes[2]->connected[0]), "2026"), 0.75);
    LogicalNode** nodes = tree->nodes;
    tree->nodes[2]->flags = 1;
    ASSERT_EQ(ls_main2_partial_with(&image_, nullptr, doc_, &request, tree, nullptr, 0, 0, DrawnKeywords), 0u);
    EXPECT_EQ(tree->nodes, nodes);
    EXPECT_EQ(tree->nodes[2]->flags, 0u);
    // A second full run reuses the array's tree.
    ASSERT_EQ(ls_main2_with(&image_, nullptr, doc_, &request, &trees, &count, nullptr, 0, 0, DrawnKeywords), 0u);
    EXPECT_EQ(trees[0], tree);
    EXPECT_EQ(count, 1);
    yobl_ocr_free_logical_tree(trees, count);
    EXPECT_EQ(ls_main2_with(&image_, nullptr, doc_, &request, nullptr, &count, nullptr, 0, 0, DrawnKeywords),
              0x10000u);
}

}  // namespace
