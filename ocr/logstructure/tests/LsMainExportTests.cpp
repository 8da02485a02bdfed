// The first-generation logical tree end to end, through the engine library
// of the tree bound by name and started with the tree's dictionaries: a form
// drawn with FreeType in a face the dictionary builder never saw (VL Gothic,
// 14 points, 300 dpi) is recognised into a document, and a definition of an
// amount right of "合計" (or "TOTAL"), an order number below "注文番号" and a
// date goes through yobl_ocr_recognize_logical_tree. Each node's item and
// data strings and boxes are checked against the drawn truth as far as
// recognition of the held-out face allows.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/InvoiceDefinition.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/logstructure/LsParams.h"

#include <gtest/gtest.h>

#include <algorithm>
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
using RecognizeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, void*);
using FreeTreeFn = void (*)(void*, int32_t);
using MqdfFn = uint32_t (*)(const char*);

using ocrtest::PageDib;

// The invoice's fields with the date.
struct Definition : ocrtest::InvoiceDefinition {
    Definition() : InvoiceDefinition(true) {}
};

class LsMainExport : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new ocrtest::Orientocr();
        if (!engine_->module) return;
        const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        started_ = engine_->init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                                 p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        if (started_ == 0) started_ = engine_->Entry<MqdfFn>("yobl_ocr_init_mqdf")((dir + "3all_reduceM.mqdf").c_str());
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(engine_->module, nullptr);
        ASSERT_EQ(started_, 0u);
        segment_ = engine_->Entry<SegmentFn>("yobl_ocr_segment_color_recognition");
        free_doc_ = engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure");
        recognize_ = engine_->Entry<RecognizeFn>("yobl_ocr_recognize_logical_tree");
        free_trees_ = engine_->Entry<FreeTreeFn>("yobl_ocr_free_logical_tree");
        ASSERT_TRUE(segment_ && free_doc_ && recognize_ && free_trees_);
        const ocrtest::PageDrawer drawer(KORVANE_HELD_OUT_JAPANESE_FACE);
        ASSERT_TRUE(drawer.ok());
        page_ = drawer.Draw({U"合計 12345", U"注文番号", U"98765", U"2024年5月10日"}, 14, 300, false);
        dib_ = PageDib(page_);
        options_.size = sizeof options_;
        options_.categories = 0x0201FFFF;
        options_.direction = 4;
        options_.flags = 15;
        record_ = ColorPageRecord{0, dib_.data(), 300, 0,
                                  static_cast<uint32_t>(page_.width - 1) | static_cast<uint32_t>(page_.height - 1) << 16,
                                  nullptr, 0};
        const ColorRecognitionInput input{&record_, {0, 0}};
        ASSERT_EQ(segment_(&input, reinterpret_cast<const uint32_t*>(&options_), &doc_), 0u);
        ASSERT_NE(doc_, nullptr);
        image_ = DocPageImage{300,
                              {0, 0, static_cast<uint16_t>(page_.width - 1), static_cast<uint16_t>(page_.height - 1)},
                              page_.bits.data(),
                              static_cast<uint16_t>(page_.row_bytes)};
    }
    void TearDown() override {
        if (doc_) free_doc_(doc_, nullptr);
    }

    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
    SegmentFn segment_ = nullptr;
    FreeDocFn free_doc_ = nullptr;
    RecognizeFn recognize_ = nullptr;
    FreeTreeFn free_trees_ = nullptr;
    DrawnPage page_;
    std::vector<uint8_t> dib_;
    DocumentOptions options_{};
    ColorPageRecord record_{};
    DocumentStructure* doc_ = nullptr;
    DocPageImage image_{};
};

// The string's text with full-width digits read as digits (the engine
// gives either form).
std::string Text(const char* s) {
    std::string out;
    for (const char* c = s; c && *c; ++c) {
        const auto b = static_cast<unsigned char>(*c), n = static_cast<unsigned char>(c[1]);
        if (b == 0x82 && n >= 0x4F && n <= 0x58) {
            out += static_cast<char>('0' + (n - 0x4F));
            ++c;
        } else {
            out += *c;
            if (b >= 0x81 && b != 0xA0 && !(b >= 0xA1 && b <= 0xDF) && c[1]) out += *++c;
        }
    }
    return out;
}

// Share of the truth's bytes read in order.
using ocrtest::Matched;

InkBox Union(const std::vector<InkBox>& boxes, size_t from, size_t to) {
    InkBox b;
    for (size_t i = from; i < to && i < boxes.size(); ++i) b.Add(boxes[i]);
    return b;
}

const LogicalNode* NodeOf(const LogicalTree* t, int32_t meta_id) {
    for (int32_t i = 0; t && i < t->node_count; ++i)
        if (t->nodes[i] && t->nodes[i]->meta_node_id == meta_id) return t->nodes[i];
    return nullptr;
}

void ExpectOn(const LogicalString* s, const InkBox& ink, const char* truth) {
    SCOPED_TRACE(truth);
    EXPECT_GE(Matched(Text(s->text), truth), 0.75) << Text(s->text);
    EXPECT_NEAR(s->box.x1, ink.x1, 4);
    EXPECT_NEAR(s->box.y1, ink.y1, 4);
    EXPECT_NEAR(s->box.x2, ink.x2, 4);
    EXPECT_NEAR(s->box.y2, ink.y2, 4);
}

// The run makes one tree of the definition's nodes: the item nodes hold the
// drawn labels (text, keyword and box), the data nodes the amount right of
// its label, the order number below its label and the date. Texts are
// compared as far as the held-out face reads (most characters in order).
TEST_F(LsMainExport, ADrawnFormBecomesATreeOfTheDefinition) {
    Definition def;
    void* trees = nullptr;
    int32_t count = 0;
    ASSERT_EQ(recognize_(&image_, &options_, doc_, &trees, &count, &def.defs), 0u);
    ASSERT_EQ(count, 1);
    const LogicalTree* tree = static_cast<LogicalTree**>(trees)[0];
    ASSERT_NE(tree, nullptr);
    const auto& c = page_.chars;
    const struct {
        int32_t meta_id;
        uint32_t kind;
        const char* truth;
        InkBox ink;
    } want[] = {{101, kLogicalNodeItem, "\x8d\x87\x8c\x76", Union(c[0], 0, 2)},
                {103, kLogicalNodeItem, "\x92\x8d\x95\xb6\x94\xd4\x8d\x86", Union(c[1], 0, 4)},
                {102, kLogicalNodeData, "12345", Union(c[0], 2, 7)},
                {104, kLogicalNodeData, "98765", Union(c[2], 0, 5)},
                {106, kLogicalNodeData, "2024\x94\x4e" "5\x8c\x8e" "10\x93\xfa", Union(c[3], 0, 10)}};
    for (const auto& w : want) {
        const LogicalNode* n = NodeOf(tree, w.meta_id);
        ASSERT_NE(n, nullptr) << w.meta_id;
        EXPECT_EQ(n->kind, w.kind) << w.meta_id;
        ASSERT_EQ(n->connected_count, 1) << w.meta_id;
        ExpectOn(n->connected[0], w.ink, w.truth);
        if (w.kind == kLogicalNodeItem) {
            EXPECT_STREQ(n->connected[0]->keyword, w.truth);
        }
        EXPECT_EQ(n->connected[0]->owners[0], n);
    }
    free_trees_(trees, count);
}

// A data string with the whole-area bit (4) is one hit over every text
// character of the page, whatever its digits pattern would chain: the
// data node reads the whole page, in the box of all its ink. The hit's
// characters are its own copies and go with the tree's keyword sets.
TEST_F(LsMainExport, AWholeAreaDataStringReadsThePage) {
    uint8_t digits[1] = {1};
    LsPatternPiece number[1] = {{const_cast<char*>("*"), digits, 1, nullptr, 0, 1, 0}};
    LsPatternDef group{number, 1};
    LsStringDef whole{};
    whole.flags = 4;
    whole.patterns = &group;
    whole.pattern_count = 1;
    whole.prior = 1000;
    whole.data_merge_param = 100;
    LsNodeDef nodes[2]{};
    nodes[0].id = 100;
    nodes[1].id = 101;
    nodes[1].kind = 1;
    nodes[1].parent = &nodes[0];
    nodes[1].clique_flag = 1;
    nodes[1].independent_flag = 1;
    nodes[1].strings = &whole;
    nodes[1].string_count = 1;
    LsNodeDef* list[2] = {&nodes[0], &nodes[1]};
    LsNodeDefSet defs{1, list, 2, nullptr, 0};
    void* trees = nullptr;
    int32_t count = 0;
    ASSERT_EQ(recognize_(&image_, &options_, doc_, &trees, &count, &defs), 0u);
    ASSERT_EQ(count, 1);
    const LogicalNode* n = NodeOf(static_cast<LogicalTree**>(trees)[0], 101);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->connected_count, 1);
    InkBox all;
    for (const auto& line : page_.chars) all.Add(Union(line, 0, line.size()));
    ExpectOn(n->connected[0], all,
             "\x8d\x87\x8c\x76" "12345" "\x92\x8d\x95\xb6\x94\xd4\x8d\x86" "98765" "2024\x94\x4e" "5\x8c\x8e" "10\x93\xfa");
    free_trees_(trees, count);
}

// Without a document or a definition the export refuses the call and
// leaves no tree.
TEST_F(LsMainExport, MissingArgumentsAreRefused) {
    Definition def;
    int32_t marker = 0;
    void* trees = &marker;
    int32_t count = 3;
    EXPECT_EQ(recognize_(&image_, &options_, nullptr, &trees, &count, &def.defs), 0x10000u);
    EXPECT_EQ(trees, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(recognize_(&image_, &options_, doc_, &trees, &count, nullptr), 0x10000u);
    EXPECT_EQ(recognize_(&image_, &options_, doc_, nullptr, &count, &def.defs), 0x10000u);
}

}  // namespace
