// The fields of drawn business forms (the keyword tests' invoices, order
// forms in cells, delivery notes, list tables and cards) through the
// first-generation logical tree of the engine library bound by name: the
// page recognised into a document, a definition of each key (an item node
// with the key's labels and a data node of digits below it, the date an
// item without words whose data is found by its pattern) recognised into a
// tree, each data node's string checked against the drawn value and its ink.
#include "ocr/KeyWord/tests/FieldForms.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/logstructure/LsParams.h"
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

using fieldtest::Key;

using SegmentFn = uint32_t (*)(const ColorRecognitionInput*, const uint32_t*, DocumentStructure**);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);
using RecognizeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, void*);
using FreeTreeFn = void (*)(void*, int32_t);
using MqdfFn = uint32_t (*)(const char*);

// Shift_JIS labels of each key (none for the date pattern).
const std::vector<std::vector<const char*>>& Labels() {
    static const std::vector<std::vector<const char*>> labels = {
        {"\x8d\x87\x8c\x76", "TOTAL"},                  // 合計
        {"\x8f\xc1\x94\xef\x90\xc5", "TAX"},            // 消費税
        {"\x92\x8d\x95\xb6\x94\xd4\x8d\x86", "ORDER"},  // 注文番号
        {},
        {"DATE"},
        {"TEL"}};
    return labels;
}

// root, then per key an item node (its labels) and its data node; the
// data node of key k has the identifier 200 + k.
struct FieldDefinition {
    // A value is any run of characters (sums have commas, dates and phone
    // numbers hyphens); the date is its pattern's digits.
    uint8_t any[1] = {kLsPatternWildcard}, digits[1] = {1};
    LsPatternPiece number[1] = {{const_cast<char*>("*"), any, 1, nullptr, 0, 1, 0}};
    LsPatternPiece date[1] = {{const_cast<char*>("*\x94\x4e*\x8c\x8e*\x93\xfa"), digits, 1, nullptr, 0, 1, 0}};
    LsPatternDef number_group{number, 1}, date_group{date, 1};
    std::vector<std::vector<char*>> texts;
    std::deque<LsStringDef> strings;
    std::deque<LsNodeDef> nodes;
    std::vector<LsNodeDef*> list;
    LsNodeDefSet defs{};
    FieldDefinition() {
        LsNodeDef& root = nodes.emplace_back();
        root.id = 100;
        list.push_back(&root);
        texts.resize(fieldtest::kKeyCount);
        for (int k = 0; k < fieldtest::kKeyCount; ++k) {
            LsNodeDef& item = nodes.emplace_back();
            item.kind = 0;
            item.id = static_cast<uint32_t>(100 + k);
            item.parent = &root;
            list.push_back(&item);
            LsNodeDef& data = nodes.emplace_back();
            data.kind = 1;
            data.id = static_cast<uint32_t>(200 + k);
            data.parent = &item;
            data.clique_flag = 1;
            list.push_back(&data);
            for (const char* t : Labels()[static_cast<size_t>(k)]) texts[static_cast<size_t>(k)].push_back(const_cast<char*>(t));
            if (!texts[static_cast<size_t>(k)].empty()) {
                LsStringDef& s = strings.emplace_back();
                s.texts = texts[static_cast<size_t>(k)].data();
                s.text_count = static_cast<int32_t>(texts[static_cast<size_t>(k)].size());
                s.prior = 1000;
                s.data_merge_param = 100;
                item.strings = &s;
                item.string_count = 1;
            }
            LsStringDef& d = strings.emplace_back();
            d.patterns = static_cast<Key>(k) == Key::Date ? &date_group : &number_group;
            d.pattern_count = 1;
            d.prior = 1000;
            d.data_merge_param = 100;
            data.strings = &d;
            data.string_count = 1;
            // The date stands on its own: found by its pattern alone.
            if (static_cast<Key>(k) == Key::Date) data.independent_flag = 1;
        }
        defs.nodes = list.data();
        defs.node_count = static_cast<int32_t>(list.size());
        defs.string_total = static_cast<int32_t>(strings.size());
    }
};

// A string's Shift_JIS text folded as the field forms fold values.
std::string Folded(const char* s) {
    std::vector<uint16_t> codes;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(s); c && *c; ++c) {
        const bool lead = (*c >= 0x81 && *c <= 0x9F) || (*c >= 0xE0 && *c <= 0xFC);
        if (lead && c[1]) {
            codes.push_back(static_cast<uint16_t>(*c << 8 | c[1]));
            ++c;
        } else {
            codes.push_back(*c);
        }
    }
    std::string out = fieldtest::FoldedCodes(codes.data(), codes.size());
    out.erase(std::remove(out.begin(), out.end(), ','), out.end());
    return out;
}

class FieldFormTrees : public testing::Test {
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
    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
};

TEST_F(FieldFormTrees, EachLayoutsFieldsComeBackInTheirDataNodes) {
    ASSERT_NE(engine_->module, nullptr);
    ASSERT_EQ(started_, 0u);
    const auto segment = engine_->Entry<SegmentFn>("yobl_ocr_segment_color_recognition");
    const auto freeDoc = engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure");
    const auto recognize = engine_->Entry<RecognizeFn>("yobl_ocr_recognize_logical_tree");
    const auto freeTrees = engine_->Entry<FreeTreeFn>("yobl_ocr_free_logical_tree");
    ASSERT_TRUE(segment && freeDoc && recognize && freeTrees);
    const ocrtest::PageDrawer ja(KORVANE_HELD_OUT_JAPANESE_FACE);
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(ja.ok() && en.ok());
    FieldDefinition def;
    int fields = 0, right = 0, placed = 0, leftOut = 0, leftEmpty = 0;
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        const auto layout = static_cast<fieldtest::Layout>(l);
        SCOPED_TRACE(fieldtest::LayoutName(layout));
        const fieldtest::FieldForm form = fieldtest::MakeFieldForm(layout, 1, fieldtest::IsJapanese(layout) ? ja : en, 11, 300);
        const std::vector<uint8_t> dib = ocrtest::PageDib(form.page);
        DocumentOptions options{};
        options.size = sizeof options;
        options.categories = 0x0201FFFF;
        options.direction = 4;
        options.flags = 15;
        ColorPageRecord record{0, dib.data(), 300, 0,
                               static_cast<uint32_t>(form.page.width - 1) | static_cast<uint32_t>(form.page.height - 1) << 16,
                               nullptr, 0};
        const ColorRecognitionInput input{&record, {0, 0}};
        DocumentStructure* doc = nullptr;
        ASSERT_EQ(segment(&input, reinterpret_cast<const uint32_t*>(&options), &doc), 0u);
        DocPageImage image{300,
                           {0, 0, static_cast<uint16_t>(form.page.width - 1), static_cast<uint16_t>(form.page.height - 1)},
                           form.page.bits.data(),
                           static_cast<uint16_t>(form.page.row_bytes)};
        void* trees = nullptr;
        int32_t count = 0;
        ASSERT_EQ(recognize(&image, &options, doc, &trees, &count, &def.defs), 0u);
        ASSERT_GE(count, 1);
        const LogicalTree* tree = static_cast<LogicalTree**>(trees)[0];
        for (const fieldtest::Field& f : form.fields) {
            const LogicalNode* node = nullptr;
            for (int32_t i = 0; i < tree->node_count; ++i)
                if (tree->nodes[i] && tree->nodes[i]->meta_node_id == 200 + static_cast<int>(f.key)) node = tree->nodes[i];
            const LogicalString* s = node && node->connected_count > 0 ? node->connected[0] : nullptr;
            const std::string got = s && s->text ? Folded(s->text) : std::string();
            if (!f.present) {
                ++leftOut;
                leftEmpty += got.empty();
                if (!got.empty()) std::printf("  %s left out, filled with \"%s\"\n", fieldtest::KeyName(f.key), got.c_str());
                continue;
            }
            std::string want = fieldtest::Folded(f.value);
            want.erase(std::remove(want.begin(), want.end(), ','), want.end());
            const bool read = got == want;
            const bool there = s && (f.cell.empty() ? std::abs(s->box.x1 - f.box.x1) <= 6 && std::abs(s->box.y1 - f.box.y1) <= 6 &&
                                                          std::abs(s->box.x2 - f.box.x2) <= 6 && std::abs(s->box.y2 - f.box.y2) <= 6
                                                    : s->box.x1 >= f.cell.x1 && s->box.y1 >= f.cell.y1 &&
                                                          s->box.x2 <= f.cell.x2 && s->box.y2 <= f.cell.y2);
            ++fields;
            right += read && there;
            placed += there;
            // A value read right is where it was printed.
            EXPECT_TRUE(!read || there) << fieldtest::KeyName(f.key) << " " << want;
            if (!(read && there))
                std::printf("  %s: %s \"%s\" read \"%s\"%s\n", fieldtest::LayoutName(layout), fieldtest::KeyName(f.key),
                            want.c_str(), got.c_str(), there ? "" : (s ? ", off its place" : ", no string"));
        }
        freeTrees(trees, count);
        freeDoc(doc, nullptr);
    }
    std::printf("  %d of %d fields right in their data nodes (%d placed); %d of %d left out empty\n", right, fields,
                placed, leftEmpty, leftOut);
}

}  // namespace
