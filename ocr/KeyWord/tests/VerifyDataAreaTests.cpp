// The data-area verification driver on a line drawn with FreeType (DejaVu
// Serif, 14 points, 300 dpi) by the started engine: a label "TOTAL" and its
// value "40719" as the document's characters, an item string on the label
// and a data string on the value's first two digits. The driver makes the
// document's text-pattern record from the page once, gives the data string
// the box of the whole value in both generations, leaves the strings that
// do not qualify alone and passes on the failures of its steps.
#include "ocr/KeyWord/VerifyDataArea.h"

#include "ocr/RecognizeDocument/PageConversion.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLatin = 0x00010380;
constexpr int32_t kItemId = 1, kDataId = 2;

OcrBox BoxOf(const ocrtest::InkBox& b) {
    return OcrBox{uint16_t(b.x1), uint16_t(b.y1), uint16_t(b.x2), uint16_t(b.y2)};
}

bool Same(const OcrBox& a, const OcrBox& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

// Both generations' definitions of the data node: one string of one
// pattern group (first) or data record (second).
struct Definitions {
    std::vector<uint8_t> kinds{1};
    std::string text = "*";
    LsPatternPiece piece{};
    LsPatternDef group{&piece, 1};
    LsStringDef string{};
    LsNodeDef item{}, data{};
    LsNodeDef* list[2] = {&item, &data};
    LsNodeDefSet first{0, list, 2, nullptr, 0};
    DataCharInfo pattern{};
    MetaDataPatterns patterns{&pattern, 1};
    MetaLogicalData record{};
    MetaString meta_string{};
    MetaString* meta_strings[1] = {&meta_string};
    MetaNode meta_node{};
    MetaNode* meta_list[1] = {&meta_node};
    MetaLogicalStructure second{};
    Definitions() { Set("*", {1}); }
    // The pattern of both: its text and its wildcards' kinds.
    void Set(const char* t, std::vector<uint8_t> k) {
        text = t;
        kinds = std::move(k);
        piece = LsPatternPiece{text.data(), kinds.empty() ? nullptr : kinds.data(), int32_t(kinds.size()), nullptr, 0,
                               1, 0};
        pattern = DataCharInfo{text.data(), piece.kinds, piece.kind_count, nullptr, 0, 1, 0};
        string.patterns = &group;
        string.pattern_count = 1;
        item.id = kItemId;
        data.kind = 1;
        data.id = kDataId;
        data.strings = &string;
        data.string_count = 1;
        record.patterns = &patterns;
        meta_string.data = &record;
        meta_string.data_count = 1;
        meta_node.kind = 1;
        meta_node.id = kDataId;
        meta_node.strings = meta_strings;
        meta_node.string_count = 1;
        second.nodes = meta_list;
        second.node_count = 1;
    }
};

class VerifyDataArea : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        std::string face = KORVANE_TEST_FONT_DIR;
        face += "/DejaVuSerif.ttf";
        const ocrtest::PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        page_ = drawer.Draw({U"TOTAL 40719"}, 14, 300, false);
        ASSERT_EQ(page_.chars.size(), 1u);
        ASSERT_EQ(page_.chars[0].size(), 10u);
        dib_ = ocrtest::PageDib(page_);
        image_ = DocumentImage{sizeof(DocumentImage), dib_.data(), 300,
                               {0, 0, uint16_t(page_.width - 1), uint16_t(page_.height - 1)}, nullptr, 0, 0};
        input_ = DocumentInput{&image_, nullptr, 0};
        options_.size = sizeof options_;
        options_.categories = kLatin;
        options_.direction = 4;
        options_.flags = 15;
        const char* truth = "TOTAL40719";
        for (size_t i = 0; i < 10; ++i) {
            chars_[i].box = chars_[i].extent_box = BoxOf(page_.chars[0][i]);
            chars_[i].result[0] = uint16_t(truth[i]);
            list_[i] = &chars_[i];
        }
        doc_.chars = list_;
        doc_.char_count = 10;
        label_ = Union(0, 5);
        value_ = Union(5, 10);
        item_string_.box = BoxOf(label_);
        item_string_.char_count = 5;
        data_string_.box = BoxOf(Union(5, 7));
        data_string_.char_count = 5;
        item_strings_[0] = &item_string_;
        data_strings_[0] = &data_string_;
        item_.kind = kLogicalNodeItem;
        item_.meta_node_id = kItemId;
        item_.connected = item_strings_;
        item_.connected_count = 1;
        data_.kind = kLogicalNodeData;
        data_.meta_node_id = kDataId;
        data_.connected = data_strings_;
        data_.connected_count = 1;
        tree_nodes_[0] = &item_;
        tree_nodes_[1] = &data_;
        tree_.nodes = tree_nodes_;
        tree_.node_count = 2;
    }
    void TearDown() override {
        if (doc_.text_image) {
            free_image_records(doc_.text_image, nullptr);
            OCR_FREE(doc_.text_image);
        }
        OCR_FREE(doc_.text_para);
    }
    ocrtest::InkBox Union(size_t from, size_t to) const {
        ocrtest::InkBox b;
        for (size_t i = from; i < to; ++i) b.Add(page_.chars[0][i]);
        return b;
    }
    uint32_t Run(bool second) {
        return second ? verify_data_area_run(&input_, &options_, &doc_, &defs_.second, &tree_, tree_nodes_, 2)
                      : verify_data_area_lattice(&input_, &options_, &doc_, &defs_.first, &tree_, tree_nodes_, 2);
    }
    static ::testing::AssertionResult Near(const OcrBox& box, const ocrtest::InkBox& ink, int tolerance) {
        if (std::abs(box.x1 - ink.x1) <= tolerance && std::abs(box.y1 - ink.y1) <= tolerance &&
            std::abs(box.x2 - ink.x2) <= tolerance && std::abs(box.y2 - ink.y2) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "box " << box.x1 << "," << box.y1 << "," << box.x2 << "," << box.y2
                                             << " ink " << ink.x1 << "," << ink.y1 << "," << ink.x2 << "," << ink.y2;
    }

    ocrtest::DrawnPage page_;
    std::vector<uint8_t> dib_;
    DocumentImage image_{};
    DocumentInput input_{};
    DocumentOptions options_{};
    DocChar chars_[10]{};
    DocChar* list_[10]{};
    DocumentStructure doc_{};
    ocrtest::InkBox label_, value_;
    LogicalString item_string_{}, data_string_{};
    LogicalString* item_strings_[1]{};
    LogicalString* data_strings_[1]{};
    LogicalNode item_{}, data_{};
    LogicalNode* tree_nodes_[3]{};
    LogicalTree tree_{};
    Definitions defs_;
};

// The first call makes the text-pattern record and its parameters and the
// document keeps them; the next calls use them. The data string gets the
// box of all five digits in either generation; the label keeps its box and
// the record its region.
TEST_F(VerifyDataArea, APartlyCoveredValueGetsTheBoxOfTheWholeValue) {
    const OcrBox part = data_string_.box;
    ASSERT_EQ(Run(false), 0u);
    ASSERT_NE(doc_.text_image, nullptr);
    ASSERT_NE(doc_.text_para, nullptr);
    const OcrBitImage* made = doc_.text_image;
    const uint32_t start = made->region_start, end = made->region_end;
    EXPECT_TRUE(Near(data_string_.box, value_, 3));
    EXPECT_TRUE(Same(item_string_.box, BoxOf(label_)));
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        data_string_.box = part;
        ASSERT_EQ(Run(second), 0u);
        EXPECT_EQ(doc_.text_image, made);
        EXPECT_EQ(made->region_start, start);
        EXPECT_EQ(made->region_end, end);
        EXPECT_TRUE(Near(data_string_.box, value_, 3));
    }
}

// Strings that do not qualify, or whose pattern allows anything, or that
// cannot grow, or whose pattern fits only beside them, keep their boxes
// although the value lies beside them.
TEST_F(VerifyDataArea, StringsThatDoNotQualifyOrCannotGrowKeepTheirBoxes) {
    const OcrBox part = data_string_.box;
    LogicalString rest{};
    rest.box = BoxOf(Union(7, 10));
    LogicalString* rest_strings[1] = {&rest};
    LogicalNode other{};
    other.kind = kLogicalNodeData;
    other.meta_node_id = 77;
    other.connected = rest_strings;
    other.connected_count = 1;
    const struct {
        const char* name;
        uint32_t area_kind = kLogicalAreaChars;
        int32_t string_no = 0, id_no = 0, node_id = kDataId;
        const char* text = "*";
        std::vector<uint8_t> kinds{1};
        bool neighbour = false;
    } cases[] = {
        {"cell based", kLogicalAreaCell},
        {"string number past the definition's", kLogicalAreaChars, 1},
        {"negative data number", kLogicalAreaChars, 0, -1},
        {"node not in the definition", kLogicalAreaChars, 0, 0, 55},
        {"any character", kLogicalAreaChars, 0, 0, kDataId, "*", {8}},
        {"any kind of character", kLogicalAreaChars, 0, 0, kDataId, "**", {7, 8}},
        {"another data string beside it", kLogicalAreaChars, 0, 0, kDataId, "*", {1}, true},
        // The grown area holds "719" right of the string: no answer
        // overlaps the string's own box.
        {"a fit beside the string only", kLogicalAreaChars, 0, 0, kDataId, "719", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data_string_.box = part;
        data_string_.area_kind = c.area_kind;
        data_string_.meta_string_no = c.string_no;
        data_string_.meta_id_no = c.id_no;
        data_.meta_node_id = c.node_id;
        defs_.Set(c.text, c.kinds);
        tree_nodes_[2] = &other;
        tree_.node_count = c.neighbour ? 3 : 2;
        for (const bool second : {false, true}) {
            ASSERT_EQ(Run(second), 0u);
            EXPECT_TRUE(Same(data_string_.box, part)) << second;
        }
    }
}

// Missing arguments are refused before anything is made; a page that the
// text-pattern step refuses gives its code and the document stays without a
// record; the nodes after a failure are not reached.
TEST_F(VerifyDataArea, FailuresOfTheArgumentsAndOfThePage) {
    const OcrBox part = data_string_.box;
    EXPECT_EQ(verify_data_area_lattice(&input_, &options_, nullptr, &defs_.first, &tree_, tree_nodes_, 2), 0x10000u);
    EXPECT_EQ(verify_data_area_lattice(&input_, &options_, &doc_, nullptr, &tree_, tree_nodes_, 2), 0x10000u);
    EXPECT_EQ(verify_data_area_run(&input_, &options_, &doc_, nullptr, &tree_, tree_nodes_, 2), 0x10000u);
    EXPECT_EQ(verify_data_area_lattice(&input_, nullptr, &doc_, &defs_.first, &tree_, tree_nodes_, 2), 0x10000u);
    EXPECT_EQ(verify_data_area_run(&input_, &options_, &doc_, &defs_.second, &tree_, nullptr, 2), 0x10000u);
    EXPECT_EQ(doc_.text_image, nullptr);
    const DocumentInput no_page{nullptr, nullptr, 0};
    for (const DocumentInput* page : {&no_page, static_cast<const DocumentInput*>(nullptr)}) {
        const uint32_t r = verify_data_area_lattice(page, &options_, &doc_, &defs_.first, &tree_, tree_nodes_, 2);
        EXPECT_EQ(r & 0xFFFF0000u, 0x20000u) << std::hex << r;
        EXPECT_EQ(doc_.text_image, nullptr);
        EXPECT_EQ(doc_.text_para, nullptr);
        EXPECT_TRUE(Same(data_string_.box, part));
    }
    // No node to verify: the record is made and nothing else happens.
    EXPECT_EQ(verify_data_area_run(&input_, &options_, &doc_, &defs_.second, &tree_, nullptr, 0), 0u);
    EXPECT_NE(doc_.text_image, nullptr);
    EXPECT_TRUE(Same(data_string_.box, part));
}

}  // namespace
