// Data-area verification end to end through the exports of the engine
// library, bound by name and started with the tree's dictionaries: a form
// drawn with FreeType in a face the dictionary builder never saw (VL Gothic,
// 14 points, 300 dpi) is recognised into a document and a first-generation
// tree of an amount right of "合計" and an order number below "注文番号".
// A data string that covers only part of its drawn value gets the box of
// the whole value from either generation's verification, its text stays;
// a string with nothing more to cover keeps its box.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/InvoiceDefinition.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/KeyWord/LsKeywordRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
using VerifyFn = uint32_t (*)(void*, void*, void*, void*, void*, void*, void*);

constexpr int32_t kAmountNode = 102, kOrderNode = 104;

using Definition = ocrtest::InvoiceDefinition;

// The same data conditions as a second-generation definition: the two data
// nodes with one string of one data record each.
struct MetaDefinition {
    uint8_t digits[1] = {1};
    DataCharInfo number{const_cast<char*>("*"), digits, 1, nullptr, 0, 1, 0};
    MetaDataPatterns patterns{&number, 1};
    MetaLogicalData data[2]{};
    MetaString strings[2]{};
    MetaString* string_lists[2][1]{};
    MetaNode nodes[2]{};
    MetaNode* list[2]{};
    MetaLogicalStructure meta{};
    MetaDefinition() {
        const int32_t ids[2] = {kAmountNode, kOrderNode};
        for (int i = 0; i < 2; ++i) {
            data[i].owner = &strings[i];
            data[i].patterns = &patterns;
            strings[i].owner = &nodes[i];
            strings[i].data = &data[i];
            strings[i].data_count = 1;
            string_lists[i][0] = &strings[i];
            nodes[i].kind = 1;
            nodes[i].id = ids[i];
            nodes[i].strings = string_lists[i];
            nodes[i].string_count = 1;
            list[i] = &nodes[i];
        }
        meta.nodes = list;
        meta.node_count = 2;
    }
};

class VerifyDataAreaExport : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new ocrtest::Orientocr();
        if (!engine_->module) return;
        started_ = engine_->StartWithTreeDictionaries();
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
        verify_ = engine_->Entry<VerifyFn>("yobl_ocr_verify_data_area");
        extended_verify_ = engine_->Entry<VerifyFn>("yobl_ocr_extended_verify_data_area");
        ASSERT_TRUE(segment_ && free_doc_ && recognize_ && free_trees_ && verify_ && extended_verify_);
        const ocrtest::PageDrawer drawer(KORVANE_HELD_OUT_JAPANESE_FACE);
        ASSERT_TRUE(drawer.ok());
        page_ = drawer.Draw({U"合計 12345", U"注文番号", U"98765"}, 14, 300, false);
        dib_ = ocrtest::PageDib(page_);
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
        page_image_ = DocumentImage{sizeof(DocumentImage), dib_.data(), 300,
                                    {0, 0, static_cast<uint16_t>(page_.width - 1),
                                     static_cast<uint16_t>(page_.height - 1)},
                                    nullptr, 0, 0};
        page_input_ = DocumentInput{&page_image_, nullptr, 0};
    }
    void TearDown() override {
        if (trees_) free_trees_(trees_, tree_count_);
        if (doc_) free_doc_(doc_, nullptr);
    }
    // Recognises the tree of the definition; null when it does not hold both
    // data nodes with one string each.
    const LogicalTree* Recognise(Definition& def) {
        if (recognize_(&image_, &options_, doc_, &trees_, &tree_count_, &def.defs) != 0 || tree_count_ != 1)
            return nullptr;
        return static_cast<LogicalTree**>(trees_)[0];
    }

    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
    SegmentFn segment_ = nullptr;
    FreeDocFn free_doc_ = nullptr;
    RecognizeFn recognize_ = nullptr;
    FreeTreeFn free_trees_ = nullptr;
    VerifyFn verify_ = nullptr;
    VerifyFn extended_verify_ = nullptr;
    DrawnPage page_;
    std::vector<uint8_t> dib_;
    DocumentOptions options_{};
    ColorPageRecord record_{};
    DocumentStructure* doc_ = nullptr;
    DocPageImage image_{};
    DocumentImage page_image_{};
    DocumentInput page_input_{};
    void* trees_ = nullptr;
    int32_t tree_count_ = 0;
};

InkBox Union(const std::vector<InkBox>& boxes, size_t from, size_t to) {
    InkBox b;
    for (size_t i = from; i < to && i < boxes.size(); ++i) b.Add(boxes[i]);
    return b;
}

LogicalNode* NodeOf(const LogicalTree* t, int32_t meta_id) {
    for (int32_t i = 0; t && i < t->node_count; ++i)
        if (t->nodes[i] && t->nodes[i]->meta_node_id == meta_id) return t->nodes[i];
    return nullptr;
}

::testing::AssertionResult Near(const OcrBox& box, const InkBox& ink, int tolerance) {
    if (std::abs(box.x1 - ink.x1) <= tolerance && std::abs(box.y1 - ink.y1) <= tolerance &&
        std::abs(box.x2 - ink.x2) <= tolerance && std::abs(box.y2 - ink.y2) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "box " << box.x1 << "," << box.y1 << "," << box.x2 << "," << box.y2
                                         << " ink " << ink.x1 << "," << ink.y1 << "," << ink.x2 << "," << ink.y2;
}

OcrBox BoxOf(const InkBox& ink) {
    return OcrBox{static_cast<uint16_t>(ink.x1), static_cast<uint16_t>(ink.y1), static_cast<uint16_t>(ink.x2),
                  static_cast<uint16_t>(ink.y2)};
}

void* W(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Each way a caller reaches the verification: the first-generation export,
// the extended export with the first-generation definition, and the
// extended export with the second-generation one. The amount's string is
// narrowed to its first three digits before each call: the verification
// gives it back the box of all five, with its text; the order number,
// which has nothing beside it, keeps its box.
TEST_F(VerifyDataAreaExport, APartlyCoveredValueGetsTheBoxOfTheWholeValue) {
    Definition def;
    MetaDefinition meta;
    const LogicalTree* tree = Recognise(def);
    ASSERT_NE(tree, nullptr);
    LogicalNode* amount = NodeOf(tree, kAmountNode);
    LogicalNode* order = NodeOf(tree, kOrderNode);
    ASSERT_TRUE(amount && order);
    ASSERT_EQ(amount->connected_count, 1);
    ASSERT_EQ(order->connected_count, 1);
    LogicalString* value = amount->connected[0];
    LogicalString* number = order->connected[0];
    const InkBox whole = Union(page_.chars[0], 2, 7), part = Union(page_.chars[0], 2, 5);
    ASSERT_TRUE(Near(value->box, whole, 4));
    const OcrBox number_box = number->box;
    const std::string text = value->text ? value->text : "";
    LogicalNode* nodes[] = {amount, order};
    const OcrExtendedParams first{1, 0, &def.defs, nullptr}, second{2, 0, nullptr, &meta.meta};
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        value->box = BoxOf(part);
        const uint32_t r = way == 0 ? verify_(&page_input_, &options_, doc_, &def.defs, const_cast<LogicalTree*>(tree),
                                              nodes, W(2))
                                    : extended_verify_(&page_input_, &options_, doc_,
                                                       const_cast<OcrExtendedParams*>(way == 1 ? &first : &second),
                                                       const_cast<LogicalTree*>(tree), nodes, W(2));
        ASSERT_EQ(r, 0u);
        EXPECT_TRUE(Near(value->box, whole, 4));
        EXPECT_EQ(value->text ? value->text : "", text);
        EXPECT_EQ(number->box.x1, number_box.x1);
        EXPECT_EQ(number->box.x2, number_box.x2);
        EXPECT_EQ(number->box.y1, number_box.y1);
        EXPECT_EQ(number->box.y2, number_box.y2);
    }
}

// Verification refuses a call without a document or a definition, and a
// count without its node array; no node to verify is success.
TEST_F(VerifyDataAreaExport, MissingArgumentsAreRefused) {
    Definition def;
    const LogicalTree* tree = Recognise(def);
    ASSERT_NE(tree, nullptr);
    auto* t = const_cast<LogicalTree*>(tree);
    EXPECT_EQ(verify_(&page_input_, &options_, nullptr, &def.defs, t, t->nodes, W(1)), 0x10000u);
    EXPECT_EQ(verify_(&page_input_, &options_, doc_, nullptr, t, t->nodes, W(1)), 0x10000u);
    EXPECT_EQ(verify_(&page_input_, &options_, doc_, &def.defs, t, nullptr, W(1)), 0x10000u);
    EXPECT_EQ(verify_(&page_input_, &options_, doc_, &def.defs, t, nullptr, W(0)), 0u);
}

}  // namespace
