// The evaluation of extracted words end to end through the engine library,
// bound by name as a caller binds it: a form drawn with FreeType in a face
// the dictionary builder never saw ("合計 12345", "注文番号", "98765") is
// recognised once; a definition of the two labels and their numbers and a
// reference tree holding the drawn areas go through
// yobl_ocr_extract_word_evaluate (and its second-generation form through the
// extended entry), and the evaluation tree is checked against the truth.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/LsParamBlocks.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::InkBox;

using SegmentFn = uint32_t (*)(const ColorRecognitionInput*, const uint32_t*, DocumentStructure**);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);
using EvaluateFn = uint32_t (*)(void*, void*, void*, void*, void*, void*);
using ExtendedFn = uint32_t (*)(void*, void*, void*, const OcrExtendedParams*, void*, void*);
using LightFn = int32_t (*)(void*, void*, void*, void*);
using FreeTreeFn = void (*)(LogicalTree**, int32_t);

struct Options {
    const DocumentOptions* layout;
    int32_t mode;
    int32_t reserved[2];
};

const char kTotal[] = "\x8d\x87\x8c\x76";                          // 合計
const char kOrder[] = "\x92\x8d\x95\xb6\x94\xd4\x8d\x86";          // 注文番号
enum : int32_t { kTotalItem = 101, kTotalData = 102, kOrderItem = 103, kOrderData = 104 };

// First generation: two labels, each with a number of digits.
struct Definition1 {
    char* total_texts[1] = {const_cast<char*>(kTotal)};
    char* order_texts[1] = {const_cast<char*>(kOrder)};
    uint8_t digits[1] = {1};
    LsPatternPiece number[1] = {{const_cast<char*>("*"), digits, 1, nullptr, 0, 1, 0}};
    LsPatternDef number_group{number, 1};
    LsStringDef strings[4]{};
    std::deque<LsNodeDef> nodes;
    std::vector<LsNodeDef*> list;
    LsNodeDefSet defs{};
    Definition1() {
        const int32_t ids[4] = {kTotalItem, kTotalData, kOrderItem, kOrderData};
        for (int i = 0; i < 4; ++i) {
            LsNodeDef& d = nodes.emplace_back();
            d.kind = i % 2;
            d.id = static_cast<uint32_t>(ids[i]);
            d.strings = &strings[i];
            d.string_count = 1;
            strings[i].data_merge_param = 100;
            if (i % 2) {
                strings[i].patterns = &number_group;
                strings[i].pattern_count = 1;
            }
            list.push_back(&d);
        }
        strings[0].texts = total_texts;
        strings[0].text_count = 1;
        strings[2].texts = order_texts;
        strings[2].text_count = 1;
        defs.nodes = list.data();
        defs.node_count = 4;
        defs.string_total = 4;
    }
};

// The same as a meta logical structure.
struct Definition2 {
    uint8_t digits[1] = {1};
    DataCharInfo number[1] = {{const_cast<char*>("*"), digits, 1, nullptr, 0, 1, 0}};
    MetaDataPatterns patterns{number, 1};
    LsParams2Text text{};
    MetaLogicalItem items[2]{};
    MetaLogicalData data[2]{};
    MetaString strings[4]{};
    MetaString* string_list[4]{};
    MetaNode nodes[4]{};
    MetaNode* node_list[4]{};
    MetaLogicalStructure defs{};
    Definition2() {
        text.data_merge_param = 100;
        const int32_t ids[4] = {kTotalItem, kTotalData, kOrderItem, kOrderData};
        items[0].text = const_cast<char*>(kTotal);
        items[1].text = const_cast<char*>(kOrder);
        for (int i = 0; i < 4; ++i) {
            nodes[i].kind = static_cast<uint32_t>(i % 2);
            nodes[i].id = ids[i];
            string_list[i] = &strings[i];
            nodes[i].strings = &string_list[i];
            nodes[i].string_count = 1;
            strings[i].owner = &nodes[i];
            if (i % 2) {
                data[i / 2].patterns = &patterns;
                data[i / 2].params.text = &text;
                strings[i].data = &data[i / 2];
                strings[i].data_count = 1;
            } else {
                strings[i].items = &items[i / 2];
                strings[i].item_count = 1;
            }
            node_list[i] = &nodes[i];
        }
        defs.nodes = node_list;
        defs.node_count = 4;
    }
};

// A reference tree: each node with one group of one string with its box.
struct Reference {
    struct Entry {
        uint32_t kind;
        int32_t meta;
        uint32_t area_kind;
        InkBox box;
    };
    std::deque<LogicalString> strings;
    std::deque<LogicalString*> string_ptrs;
    std::deque<LogicalCandidate> groups;
    std::deque<LogicalCandidate*> group_ptrs;
    std::deque<LogicalNode> nodes;
    std::vector<LogicalNode*> node_list;
    LogicalTree tree{};
    explicit Reference(const std::vector<Entry>& entries) {
        for (const Entry& e : entries) {
            LogicalString& s = strings.emplace_back();
            s.area_kind = e.area_kind;
            s.box = OcrBox{static_cast<uint16_t>(e.box.x1), static_cast<uint16_t>(e.box.y1),
                           static_cast<uint16_t>(e.box.x2), static_cast<uint16_t>(e.box.y2)};
            string_ptrs.push_back(&s);
            groups.push_back(LogicalCandidate{&string_ptrs.back(), 1});
            group_ptrs.push_back(&groups.back());
            LogicalNode& n = nodes.emplace_back();
            n.kind = e.kind;
            n.meta_node_id = e.meta;
            n.candidates = &group_ptrs.back();
            n.candidate_count = 1;
            node_list.push_back(&n);
        }
        tree.nodes = node_list.data();
        tree.node_count = static_cast<int32_t>(node_list.size());
        tree.root = node_list.empty() ? nullptr : node_list[0];
    }
};

InkBox Union(const std::vector<InkBox>& boxes, size_t from, size_t to) {
    InkBox b;
    for (size_t i = from; i < to && i < boxes.size(); ++i) b.Add(boxes[i]);
    return b;
}

InkBox Grown(InkBox b, int by) {
    b.x1 -= by, b.y1 -= by, b.x2 += by, b.y2 += by;
    return b;
}

// The text with full-width digits read as digits.
std::string Text(const char* s) {
    std::string out;
    for (const char* c = s; c && *c; ++c) {
        const auto b = static_cast<unsigned char>(*c), n = static_cast<unsigned char>(c[1]);
        if (b == 0x82 && n >= 0x4F && n <= 0x58) {
            out += static_cast<char>('0' + (n - 0x4F));
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

class WordEvaluate : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new ocrtest::Orientocr();
        if (!engine_->module) return;
        started_ = engine_->StartWithTreeDictionaries();
        const ocrtest::PageDrawer drawer(KORVANE_HELD_OUT_JAPANESE_FACE);
        if (started_ != 0 || !drawer.ok()) return;
        page_ = new DrawnPage(drawer.Draw({U"合計 12345", U"注文番号", U"98765"}, 14, 300, false));
        dib_ = new std::vector<uint8_t>(ocrtest::PageDib(*page_));
    }
    static void TearDownTestSuite() {
        delete dib_;
        delete page_;
        delete engine_;
        dib_ = nullptr, page_ = nullptr, engine_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(engine_->module, nullptr);
        ASSERT_EQ(started_, 0u);
        ASSERT_NE(page_, nullptr);
        evaluate_ = engine_->Entry<EvaluateFn>("yobl_ocr_extract_word_evaluate");
        extended_ = engine_->Entry<ExtendedFn>("yobl_ocr_extended_extract_word_evaluate");
        free_trees_ = engine_->Entry<FreeTreeFn>("yobl_ocr_free_logical_tree");
        free_doc_ = engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure");
        const auto segment = engine_->Entry<SegmentFn>("yobl_ocr_segment_color_recognition");
        ASSERT_TRUE(evaluate_ && extended_ && free_trees_ && free_doc_ && segment);
        options_.size = sizeof options_;
        options_.categories = 0x0201FFFF;
        options_.direction = 4;
        options_.flags = 15;
        const ColorPageRecord record{0, dib_->data(), 300, 0,
                                     static_cast<uint32_t>(page_->width - 1) |
                                         static_cast<uint32_t>(page_->height - 1) << 16,
                                     nullptr, 0};
        const ColorRecognitionInput input{&record, {0, 0}};
        ASSERT_EQ(segment(&input, reinterpret_cast<const uint32_t*>(&options_), &doc_), 0u);
        ASSERT_NE(doc_, nullptr);
        image_ = DocumentImage{sizeof(DocumentImage), dib_->data(), page_->dpi,
                               {0, 0, static_cast<uint16_t>(page_->width - 1),
                                static_cast<uint16_t>(page_->height - 1)},
                               nullptr, 0, 0};
        input_ = DocumentInput{&image_, nullptr, 0};
    }
    void TearDown() override {
        if (doc_) free_doc_(doc_, nullptr);
    }

    // The reference of the drawn form: labels as character areas, the
    // amount as a cell area and the order number as a character area.
    Reference DrawnReference() const {
        const auto& c = page_->chars;
        return Reference({{kLogicalNodeItem, kTotalItem, kLogicalAreaChars, Union(c[0], 0, 2)},
                          {kLogicalNodeData, kTotalData, kLogicalAreaCell, Grown(Union(c[0], 2, 7), 6)},
                          {kLogicalNodeItem, kOrderItem, kLogicalAreaChars, Union(c[1], 0, 4)},
                          {kLogicalNodeData, kOrderData, kLogicalAreaChars, Union(c[2], 0, 5)}});
    }

    uint32_t Run(void* definition, Reference& ref, int32_t mode, LogicalTree*** out) {
        Options o{&options_, mode, {0, 0}};
        return evaluate_(&input_, &o, doc_, definition, &ref.tree, out);
    }

    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
    static inline DrawnPage* page_ = nullptr;
    static inline std::vector<uint8_t>* dib_ = nullptr;
    EvaluateFn evaluate_ = nullptr;
    ExtendedFn extended_ = nullptr;
    FreeTreeFn free_trees_ = nullptr;
    FreeDocFn free_doc_ = nullptr;
    DocumentOptions options_{};
    DocumentStructure* doc_ = nullptr;
    DocumentImage image_{};
    DocumentInput input_{};
};

// The tree's shape: the root last with identifiers -1 over all other nodes,
// each node one group of one string that it owns and connects, each string
// listed once.
void ExpectShape(const LogicalTree* t) {
    ASSERT_GE(t->node_count, 1);
    const LogicalNode* root = t->nodes[t->node_count - 1];
    EXPECT_EQ(t->root, root);
    EXPECT_EQ(root->node_id, -1);
    EXPECT_EQ(root->meta_node_id, -1);
    EXPECT_EQ(root->link_id, -1);
    EXPECT_EQ(root->parent, nullptr);
    ASSERT_EQ(root->child_count, static_cast<uint32_t>(t->node_count - 1));
    ASSERT_EQ(t->string_count, t->node_count - 1);
    for (int32_t n = 0; n + 1 < t->node_count; ++n) {
        const LogicalNode* node = t->nodes[n];
        EXPECT_EQ(root->children[n], node);
        EXPECT_EQ(node->parent, root);
        ASSERT_EQ(node->candidate_count, 1u);
        ASSERT_EQ(node->candidates[0]->count, 1u);
        const LogicalString* s = node->candidates[0]->strings[0];
        EXPECT_EQ(s, t->strings[n]);
        ASSERT_EQ(node->connected_count, 1);
        EXPECT_EQ(node->connected[0], s);
        ASSERT_EQ(s->owner_count, 1);
        EXPECT_EQ(s->owners[0], node);
    }
}

struct Found {
    int items = 0, data = 0;
};

Found Count(const LogicalTree* t) {
    Found f;
    for (int32_t n = 0; n + 1 < t->node_count; ++n) (t->nodes[n]->kind == kLogicalNodeItem ? f.items : f.data)++;
    return f;
}

// Of the strings of the nodes of a definition node, the one nearest the box.
const LogicalString* StringOf(const LogicalTree* t, int32_t meta, const InkBox& near) {
    const LogicalString* best = nullptr;
    int best_distance = 1 << 30;
    for (int32_t n = 0; n + 1 < t->node_count; ++n) {
        if (t->nodes[n]->meta_node_id != meta) continue;
        const LogicalString* s = t->nodes[n]->candidates[0]->strings[0];
        const int d = std::abs(s->box.x1 - near.x1) + std::abs(s->box.y1 - near.y1) + std::abs(s->box.x2 - near.x2) +
                      std::abs(s->box.y2 - near.y2);
        if (d < best_distance) best = s, best_distance = d;
    }
    return best;
}

// Every string of the nodes of a definition node lies inside the box.
void ExpectAllInside(const LogicalTree* t, int32_t meta, const InkBox& box) {
    for (int32_t n = 0; n + 1 < t->node_count; ++n) {
        if (t->nodes[n]->meta_node_id != meta) continue;
        const OcrBox& b = t->nodes[n]->candidates[0]->strings[0]->box;
        EXPECT_TRUE(b.x1 >= box.x1 && b.y1 >= box.y1 && b.x2 <= box.x2 && b.y2 <= box.y2)
            << meta << ": " << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2;
    }
}

void ExpectNear(const LogicalString* s, const InkBox& ink, const char* truth, int tolerance) {
    ASSERT_NE(s, nullptr) << truth;
    EXPECT_GE(ocrtest::Matched(Text(s->text), truth), 0.75) << Text(s->text) << " for " << truth;
    EXPECT_NEAR(s->box.x1, ink.x1, tolerance) << truth;
    EXPECT_NEAR(s->box.y1, ink.y1, tolerance) << truth;
    EXPECT_NEAR(s->box.x2, ink.x2, tolerance) << truth;
    EXPECT_NEAR(s->box.y2, ink.y2, tolerance) << truth;
}

// Items over the page, data words inside the reference areas: the labels at
// their drawn boxes, the amount inside its cell and the order number in its
// line, items first; the item boxes of the reference keep the labels out of
// the data words.
TEST_F(WordEvaluate, TheTreeHoldsTheWordsFoundAgainstTheReference) {
    Definition1 def;
    Reference ref = DrawnReference();
    LogicalTree** out = nullptr;
    ASSERT_EQ(Run(&def.defs, ref, 0, &out), 0u);
    ASSERT_NE(out, nullptr);
    const LogicalTree* t = out[0];
    ExpectShape(t);
    const auto& c = page_->chars;
    ExpectNear(StringOf(t, kTotalItem, Union(c[0], 0, 2)), Union(c[0], 0, 2), kTotal, 4);
    ExpectNear(StringOf(t, kOrderItem, Union(c[1], 0, 4)), Union(c[1], 0, 4), kOrder, 4);
    ExpectNear(StringOf(t, kTotalData, Union(c[0], 2, 7)), Union(c[0], 2, 7), "12345", 4);
    ExpectNear(StringOf(t, kOrderData, Union(c[2], 0, 5)), Union(c[2], 0, 5), "98765", 4);
    // The cell area is searched in its box alone; the character area in the
    // page area around it, which here is the page: both numbers are found.
    ExpectAllInside(t, kTotalData, Grown(Union(c[0], 2, 7), 6));
    ExpectNear(StringOf(t, kOrderData, Union(c[0], 2, 7)), Union(c[0], 2, 7), "12345", 4);
    // Items come first, and no data word holds a label's character.
    bool data_seen = false;
    for (int32_t n = 0; n + 1 < t->node_count; ++n) {
        if (t->nodes[n]->kind == kLogicalNodeData) {
            data_seen = true;
        } else {
            EXPECT_FALSE(data_seen) << "item node " << n << " after a data node";
        }
        // The labels' characters are double-byte: two bytes each.
        const LogicalString* s = t->strings[n];
        if (t->nodes[n]->kind == kLogicalNodeItem) {
            EXPECT_EQ(std::strlen(s->text), 2u * s->char_count);
        }
    }
    free_trees_(out, 1);
}

// The mode chooses what is extracted; a data node whose definition is not
// among the nodes gets no words; a reference without data nodes none at all.
TEST_F(WordEvaluate, ModesAndReferencesChooseTheWords) {
    Definition1 def;
    Reference ref = DrawnReference();
    const struct {
        int32_t mode;
        bool items, data;
    } modes[] = {{1, true, false}, {2, false, true}, {3, false, false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        LogicalTree** out = nullptr;
        ASSERT_EQ(Run(&def.defs, ref, m.mode, &out), 0u);
        ExpectShape(out[0]);
        const Found f = Count(out[0]);
        EXPECT_EQ(f.items > 0, m.items);
        EXPECT_EQ(f.data > 0, m.data);
        free_trees_(out, 1);
    }
    const auto& c = page_->chars;
    Reference unknown({{kLogicalNodeData, 999, kLogicalAreaChars, Union(c[2], 0, 5)}});
    Reference items_only({{kLogicalNodeItem, kTotalItem, kLogicalAreaChars, Union(c[0], 0, 2)}});
    for (Reference* r : {&unknown, &items_only}) {
        LogicalTree** out = nullptr;
        ASSERT_EQ(Run(&def.defs, *r, 2, &out), 0u);
        EXPECT_EQ(out[0]->node_count, 1);
        free_trees_(out, 1);
    }
}

// The second generation through the extended entry: the same words.
TEST_F(WordEvaluate, TheSecondGenerationThroughTheExtendedEntry) {
    Definition2 def;
    Reference ref = DrawnReference();
    const OcrExtendedParams params{2, 0, nullptr, &def.defs};
    Options o{&options_, 0, {0, 0}};
    LogicalTree** out = nullptr;
    ASSERT_EQ(extended_(&input_, &o, doc_, &params, &ref.tree, &out), 0u);
    const LogicalTree* t = out[0];
    ExpectShape(t);
    const auto& c = page_->chars;
    ExpectNear(StringOf(t, kTotalItem, Union(c[0], 0, 2)), Union(c[0], 0, 2), kTotal, 4);
    ExpectNear(StringOf(t, kTotalData, Union(c[0], 2, 7)), Union(c[0], 2, 7), "12345", 4);
    ExpectNear(StringOf(t, kOrderData, Union(c[2], 0, 5)), Union(c[2], 0, 5), "98765", 4);
    ExpectAllInside(t, kTotalData, Grown(Union(c[0], 2, 7), 6));
    free_trees_(out, 1);
}

// Missing arguments are refused with the result cleared; the light entry
// does nothing.
TEST_F(WordEvaluate, MissingArgumentsAndTheLightEntry) {
    Definition1 def;
    Reference ref = DrawnReference();
    Options o{&options_, 0, {0, 0}};
    LogicalTree** out = reinterpret_cast<LogicalTree**>(&def);
    EXPECT_EQ(evaluate_(nullptr, &o, doc_, &def.defs, &ref.tree, &out), 0x10000u);
    EXPECT_EQ(out, nullptr);
    for (int k = 0; k < 4; ++k) {
        out = reinterpret_cast<LogicalTree**>(&def);
        EXPECT_EQ(evaluate_(&input_, k == 0 ? nullptr : &o, k == 1 ? nullptr : doc_, k == 2 ? nullptr : &def.defs,
                            k == 3 ? nullptr : &ref.tree, &out),
                  0x10000u);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(evaluate_(&input_, &o, doc_, &def.defs, &ref.tree, nullptr), 0x10000u);
    const auto light = engine_->Entry<LightFn>("yobl_ocr_extract_word_light");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light(nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(light(&o, &def, &ref, doc_), -1);
}

}  // namespace
