// Data areas of a form read again through the started engine (the
// dictionaries of the tree) on lines drawn in a face the dictionary builder
// never saw (DejaVu Serif, 12 points, 300 dpi): the codes an item allows,
// areas read from the structure's text image and cut out of the page, the
// areas left alone, and the text, characters and lines stored in them.
#include "ocr/RecognizeDocument/DataAreaRecognition.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/tests/DocTestPages.h"
#include "ocr/Color/TextImage.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/Lineexe/FieldServices.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLatin = 0x00010380;  // half-width digits and letters

std::vector<uint16_t> Codes(const DataAllowedCodes& a) { return {a.codes, a.codes + a.count}; }

// One area with one linked node of the logical tree of the kind, naming
// meta node 10.
struct Area {
    LogicalNode link{};
    LogicalNode* links[1];
    DataArea area{};
    Area(OcrBox box, uint32_t kind, const char* text = nullptr) : links{&link} {
        link.kind = kind;
        link.node_id = 1;
        link.meta_node_id = 10;
        link.link_id = -1;
        area.x1 = box.x1, area.y1 = box.y1, area.x2 = box.x2, area.y2 = box.y2;
        area.links = links, area.link_count = 1;
        if (text) {
            area.text = static_cast<char*>(OCR_MALLOC(std::strlen(text) + 1));
            std::strcpy(area.text, text);
        }
    }
    ~Area() {
        OCR_FREE(area.text);
        OCR_FREE(area.chars);
        OCR_FREE(area.lines);
    }
    std::string Text() const { return area.text ? area.text : ""; }
};

// A meta structure of one node (id 10) with one rule of one entry, in the
// plain layout and as the second-generation structure (a data node of one
// data string whose one data record holds the pattern; the root and an
// item node with the same id 10 after it, which the lookup never reaches).
struct Meta {
    std::vector<uint8_t> categories;
    std::vector<uint16_t> codes;
    std::string literal;
    DataCharInfo entry{};
    DataCharRule rule{};
    DataMetaNode node{};
    DataMetaStructure meta{};
    MetaDataPatterns patterns2{};
    MetaLogicalData data2[2]{};
    MetaString string2{};
    MetaString* strings2[1] = {&string2};
    MetaNode root2{}, node2{}, later2{};
    MetaNode* nodes2[3] = {&root2, &node2, &later2};
    MetaLogicalStructure meta2{};
    Meta(std::vector<uint8_t> c, const char* lit = nullptr, std::vector<uint16_t> k = {})
        : categories(std::move(c)), codes(std::move(k)), literal(lit ? lit : "") {
        entry = {lit ? literal.data() : nullptr, categories.data(), static_cast<int32_t>(categories.size()),
                 codes.data(), static_cast<int32_t>(codes.size()), 1, -1};
        rule = {&entry, 1};
        node = {10, &rule, 1};
        meta = {&node, 1};
        patterns2 = {&entry, 1};
        data2[0].owner = &string2;  // a data record without patterns, then the pattern's
        data2[1] = {&string2, &patterns2, {}};
        string2.owner = &node2;
        string2.data = data2;
        string2.data_count = 2;
        root2.id = 0;
        node2.kind = 1;
        node2.id = 10;
        node2.parent = &root2;
        node2.strings = strings2;
        node2.string_count = 1;
        later2.id = 10;
        meta2.root = &root2;
        meta2.strings = strings2;
        meta2.string_count = 1;
        meta2.nodes = nodes2;
        meta2.node_count = 3;
    }
};

TEST(DataAreaCodes, TheCodesAnItemAllows) {
    engine_param_set("RecognizeDataAreaNoLimitCategory", nullptr);
    Area a({0, 0, 9, 9}, 1);
    std::vector<uint16_t> digits_minus_ab;
    for (uint16_t c = '0'; c <= '9'; ++c) digits_minus_ab.push_back(c);
    digits_minus_ab.insert(digits_minus_ab.end(), {'-', 'A', 'B'});
    struct Case {
        const char* name;
        Meta meta;
        std::vector<uint16_t> codes;  // empty: no restriction
    };
    const Case cases[] = {
        {"digits and minus with a literal", Meta({1, 4}, "A*B"), digits_minus_ab},
        {"category 8 lifts the limit", Meta({1, 8}), {}},
        {"category 7 lifts the limit", Meta({7}), {}},
        {"a learned data pattern (\"*\", kind 8)", Meta({8}, "*"), {}},
        {"a literal alone restricts nothing", Meta({}, "AB", {0x41}), {}},
        {"punctuation, a double-byte literal and codes", Meta({3}, "\x82\xa0.", {',', 0x8341}),
         {'.', ',', 0x82A0, 0x8341}},
    };
    for (const Case& c : cases) {
        DataAllowedCodes allowed = data_area_allowed_codes(&a.area, &c.meta.meta, nullptr);
        EXPECT_EQ(Codes(allowed), c.codes) << c.name;
        OCR_FREE(allowed.codes);
        allowed = data_area_allowed_codes(&a.area, nullptr, &c.meta.meta2);
        EXPECT_EQ(Codes(allowed), c.codes) << c.name << " (grouped)";
        OCR_FREE(allowed.codes);
    }
    const Meta kana({5, 6});
    DataAllowedCodes allowed = data_area_allowed_codes(&a.area, &kana.meta, nullptr);
    EXPECT_EQ(allowed.count, (0x82F1 - 0x829F + 1) + (0x8396 - 0x8340 + 1));
    OCR_FREE(allowed.codes);
    engine_param_set("RecognizeDataAreaNoLimitCategory", "TRUE");
    allowed = data_area_allowed_codes(&a.area, &cases[0].meta.meta, nullptr);
    EXPECT_EQ(allowed.count, 0);
    engine_param_set("RecognizeDataAreaNoLimitCategory", nullptr);
}

TEST(DataAreaCodes, ResultCodesToText) {
    std::vector<OcrCharResult> r(7);
    const uint16_t codes[] = {'1', 10, 0x82A0, 11, 12, 0xFFFD, 0xFFFE};
    for (size_t i = 0; i < r.size(); ++i) r[i].candidates[0].code = codes[i];
    char* text = result_codes_to_text(r.data(), 7);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "1\x82\xa0");
    OCR_FREE(text);
}

TEST(DataAreaLines, TheBordersOfTheTextBlocksInsideTheArea) {
    // Two text blocks inside the area sharing their top line, a text block
    // reaching out of it and a figure inside it: the borders of the two,
    // left, top, right, bottom, each line once.
    DocRuledLine left{}, top{}, bottom{}, right{}, out{}, figure{};
    DocNode a{}, b{}, c{}, d{};
    a.border_left = &left, a.border_top = &top, a.border_bottom = &bottom;
    b.border_top = &top, b.border_right = &right;
    c.border_left = &out;
    d.border_left = &figure;
    DocBlock blocks[4]{};
    const OcrBox boxes[4] = {{100, 50, 150, 70}, {160, 50, 200, 70}, {90, 50, 120, 70}, {120, 52, 130, 60}};
    DocNode* nodes[4] = {&a, &b, &c, &d};
    DocBlock* list[4];
    for (int i = 0; i < 4; ++i) {
        blocks[i].kind = i == 3 ? kDocBlockFigure : kDocBlockText;
        blocks[i].box = boxes[i];
        blocks[i].node = nodes[i];
        list[i] = &blocks[i];
    }
    DocumentStructure doc{};
    doc.blocks = list;
    doc.block_count = 4;
    const uint16_t area[4] = {100, 50, 200, 70};
    std::vector<DocRuledLine*> lines;
    ASSERT_TRUE(collect_area_ruled_lines(&doc, area, lines));
    EXPECT_EQ(lines, (std::vector<DocRuledLine*>{&left, &top, &bottom, &right}));
}

TEST(DataAreaMemo, EntriesOfTheCharactersInsideTheArea) {
    // Three characters, one of them outside the area; image scale 2 with
    // the origin at the area's corner (an image made for the area), limited
    // to an image of 60 x 40.
    DocChar chars[3]{};
    chars[0].box = {110, 52, 119, 69};
    chars[0].result[0] = 'A', chars[0].result[1] = 900, chars[0].result[2] = 'R';
    chars[0].result_word = 0x12345678;
    chars[1].box = {10, 10, 20, 20};  // outside
    chars[2].box = {125, 60, 130, 75};
    chars[2].result[0] = 'B';
    DocChar* list[3] = {&chars[0], &chars[1], &chars[2]};
    DocumentStructure doc{};
    doc.chars = list;
    doc.char_count = 3;
    const uint16_t area[4] = {100, 50, 130, 75};
    const std::vector<MemoComponent> e = area_memo_components(&doc, area, 2, 100, 50, 59, 39);
    ASSERT_EQ(e.size(), 3u);  // element 0 and two characters
    EXPECT_EQ(e[0].id, 0);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(e[i].id, i);
        EXPECT_EQ(e[i].parent, i);  // each its own line to start with
    }
    EXPECT_EQ(e[1].x1, 20);
    EXPECT_EQ(e[1].y1, 4);
    EXPECT_EQ(e[1].x2, 39);
    EXPECT_EQ(e[1].y2, 39);
    EXPECT_EQ(e[1].result[0], 'A');
    EXPECT_EQ(e[1].result[1], 900);
    EXPECT_EQ(e[1].result[2], 'R');
    EXPECT_EQ(e[1].source_word, 0x12345678u);
    EXPECT_EQ(e[2].x1, 50);
    EXPECT_EQ(e[2].x2, 59);
    EXPECT_EQ(e[2].y2, 39);  // limited to the image
    EXPECT_EQ(e[2].result[0], 'B');
}

TEST(DataAreaMemo, AnIrregularLineMeansHandwriting) {
    // The kind is the line's second 16-bit field, after its member count.
    const MemoLine regular[2] = {{5, 1, 0, 0, 50, 20}, {3, 0, 0, 30, 20, 45}};
    EXPECT_FALSE(memo_lines_have_handwriting(regular, 2));
    const MemoLine irregular[2] = {{1, 1, 0, 0, 50, 20}, {2, 2, 0, 30, 20, 45}};
    EXPECT_TRUE(memo_lines_have_handwriting(irregular, 2));
    EXPECT_FALSE(memo_lines_have_handwriting(nullptr, 0));
}

const char* const kLines[2] = {"12-345", "HELLO"};

class DataAreas : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
        ASSERT_TRUE(drawer.ok());
        page_ = drawer.Draw({U"12-345", U"HELLO"}, 12, 300, false);
        image_ = page_.Image();
        para_.scale = 1;
        doc_.text_image = &image_;
        doc_.text_para = &para_;
        options_.size = sizeof options_;
        options_.categories = kLatin;
        page_record_.size = sizeof page_record_;
        page_record_.resolution = 300;
        input_.image = &page_record_;
    }
    OcrBox LineBox(int l, int margin = 8) const {
        const ocrtest::InkBox& b = page_.lines[l];
        return {static_cast<uint16_t>(b.x1 - margin), static_cast<uint16_t>(b.y1 - margin),
                static_cast<uint16_t>(b.x2 + margin), static_cast<uint16_t>(b.y2 + margin)};
    }
    uint32_t Recognise(std::vector<DataArea*> areas, const Meta& meta) {
        DataAreaSet set{areas.data(), static_cast<int32_t>(areas.size())};
        DataAreaSet* sets[1] = {&set};
        return yobl_ocr_recognize_data_area(&input_, &options_, &doc_, sets, reinterpret_cast<void*>(intptr_t{1}),
                                            const_cast<DataMetaStructure*>(&meta.meta));
    }
    // Characters of the text that match the truth in place, word spaces
    // left out (a misread cut may leave a gap that reads as one).
    static size_t Right(std::string read, const char* truth) {
        std::erase(read, ' ');
        size_t n = 0;
        for (size_t i = 0; truth[i]; ++i) n += i < read.size() && read[i] == truth[i];
        return n;
    }
    // The stored characters end with the end record; the lines hold the
    // characters between breaks, inside the area (image = page coordinates
    // here, scale 1).
    static void CheckCharsAndLines(const DataArea& a, int ox = 0, int oy = 0) {
        ASSERT_GT(a.char_count, 0);
        EXPECT_EQ(a.chars[a.char_count - 1].result[0], kDocCodeEndOfList);
        ASSERT_GE(a.line_count, 1);
        int in_lines = 0;
        for (int l = 0; l < a.line_count; ++l) {
            const DocLine& line = a.lines[l];
            in_lines += static_cast<int>(line.char_count);
            for (uint32_t c = 0; c < line.char_count; ++c) {
                EXPECT_GE(line.chars[c], a.chars);
                EXPECT_LT(line.chars[c], a.chars + a.char_count);
            }
            if (line.char_count) {
                EXPECT_GE(line.box.x1 + ox, a.x1 - 2);
                EXPECT_LE(line.box.x2 + ox, a.x2 + 2);
                EXPECT_GE(line.box.y1 + oy, a.y1 - 2);
                EXPECT_LE(line.box.y2 + oy, a.y2 + 2);
            }
        }
        EXPECT_EQ(in_lines + a.line_count, a.char_count);
    }

    ocrtest::DrawnPage page_;
    OcrBitImage image_{};
    TextImgPara para_{};
    DocumentStructure doc_{};
    DocumentImage page_record_{};
    DocumentInput input_{};
    DocumentOptions options_{};
};

TEST_F(DataAreas, DataAreasAreReadWithTheirItemsCodes) {
    const Meta digits({1, 4});
    Area value(LineBox(0), 1, "old");
    Area item(LineBox(1), 0, "label");
    ASSERT_EQ(Recognise({&value.area, &item.area}, digits), 0u);
    const std::string read = value.Text();
    EXPECT_GE(Right(read, kLines[0]), 5u) << read;
    for (char c : read) EXPECT_TRUE((c >= '0' && c <= '9') || c == '-') << read;
    CheckCharsAndLines(value.area);
    // The item area keeps its text and gets no characters.
    EXPECT_EQ(item.Text(), "label");
    EXPECT_EQ(item.area.chars, nullptr);
    EXPECT_EQ(item.area.line_count, 0);
}

TEST_F(DataAreas, TheHandwritingCheckReadsPrintAndLeavesMemoFieldsToTheHandEngine) {
    // With the handwriting check asked for, the structure's characters in
    // the area go to the memo extraction: a line read with confidence is
    // print, and the area is read as such.
    options_.flags = 16;
    const OcrBox box = LineBox(0);
    DocChar inside{};
    inside.result[0] = '1';
    inside.box = {static_cast<uint16_t>(box.x1 + 10), static_cast<uint16_t>(box.y1 + 8),
                  static_cast<uint16_t>(box.x1 + 20), static_cast<uint16_t>(box.y1 + 30)};
    DocChar outside = inside;
    outside.box = {0, 0, 1, 1};
    DocChar* chars[2] = {&inside, &outside};
    doc_.chars = chars;
    doc_.char_count = 2;
    Area value(box, 1);
    ASSERT_EQ(Recognise({&value.area}, Meta({1, 4})), 0u);
    EXPECT_GE(Right(value.Text(), kLines[0]), 5u) << value.Text();
    // An unsure character makes an irregular line: the area is a memo field
    // for the handwriting engine, which is not loaded here, so it is not read.
    inside.result[1] = 2000;
    Area memo(box, 1, "kept");
    ASSERT_EQ(Recognise({&memo.area}, Meta({1, 4})), 0u);
    EXPECT_EQ(memo.Text(), "kept");
    EXPECT_EQ(memo.area.chars, nullptr);
    doc_.chars = nullptr;
    doc_.char_count = 0;
}

TEST_F(DataAreas, LettersReadOnlyWithoutALimit) {
    // The digits-only item turns HELLO into something else; category 8
    // (any character) reads it (on this held-out face at least three of
    // the five letters in place).
    Area limited(LineBox(1), 1);
    ASSERT_EQ(Recognise({&limited.area}, Meta({1})), 0u);
    for (char c : limited.Text()) EXPECT_TRUE(c >= '0' && c <= '9') << limited.Text();
    Area free_text(LineBox(1), 1);
    ASSERT_EQ(Recognise({&free_text.area}, Meta({1, 8})), 0u);
    EXPECT_GE(Right(free_text.Text(), kLines[1]), 3u) << free_text.Text();
}

TEST_F(DataAreas, AWordSpaceKeepsTheLineBoxOnItsLine) {
    // The inserted space has no box of its own: the line's box is that of
    // its characters, not pulled to the page origin.
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
    page_ = drawer.Draw({U"OLD MILL"}, 12, 300, false);
    image_ = page_.Image();
    Area words(LineBox(0), 1);
    ASSERT_EQ(Recognise({&words.area}, Meta({1, 8})), 0u);
    EXPECT_NE(words.Text().find(' '), std::string::npos) << words.Text();
    CheckCharsAndLines(words.area);
}

TEST_F(DataAreas, GroupedAreasThroughTheExtendedExport) {
    const Meta digits({1, 4});
    Area value(LineBox(0), 1);
    DataArea* areas[1] = {&value.area};
    DataAreaGroup group{areas, 1};
    DataAreaGroup* groups[1] = {&group};
    DataAreaGroupSet set{groups, 1};
    DataAreaGroupSet* sets[1] = {&set};
    const OcrExtendedParams ext{2, 0, nullptr, const_cast<MetaLogicalStructure*>(&digits.meta2)};
    ASSERT_EQ(yobl_ocr_extended_recognize_data_area(&input_, &options_, &doc_, sets,
                                                    reinterpret_cast<void*>(intptr_t{1}), &ext),
              0u);
    EXPECT_GE(Right(value.Text(), kLines[0]), 5u) << value.Text();
    CheckCharsAndLines(value.area);
}

TEST_F(DataAreas, AnAreaCutOutOfThePage) {
    // No text image in the structure: the area is cut out of the colour
    // page and made a text image of its own, its origin the area's corner.
    doctest_pages::ColourPage colour(page_.width, page_.height);
    for (int y = 0; y < page_.height; ++y)
        for (int x = 0; x < page_.width; ++x)
            if (page_.bits[static_cast<size_t>(y) * page_.row_bytes + x / 8] & (0x80 >> (x % 8))) colour.Set(x, y, 0);
    page_record_.dib = colour.dib.data();
    doc_.text_image = nullptr;
    doc_.text_para = nullptr;
    Area value(LineBox(0), 1);
    ASSERT_EQ(Recognise({&value.area}, Meta({1, 4})), 0u);
    EXPECT_GE(Right(value.Text(), kLines[0]), 5u) << value.Text();
    ASSERT_GT(value.area.char_count, 1);
    // Character boxes are in the area's own image (scale 1 at 300 dpi).
    EXPECT_LT(value.area.chars[0].box.x1, 20);
}

TEST_F(DataAreas, RuledLinesAroundTheAreaAreErasedBeforeTheAreaIsRead) {
    // A text block inside the area whose cell has a top border crossing the
    // area. The line is erased by the table side's ruled-line eraser, which
    // keeps the strokes crossing it, before the area is read.
    const OcrBox box = LineBox(0);
    DocNode* node = doctest_pages::NewNode(box);
    DocBlock* block = doctest_pages::AddBlock(node, kDocBlockText, {uint16_t(box.x1 + 2), uint16_t(box.y1 + 2),
                                                                     uint16_t(box.x2 - 2), uint16_t(box.y2 - 2)});
    block->node = node;
    DocRuledLine top{};
    top.box = {box.x1, box.y1, box.x2, static_cast<uint16_t>(box.y1 + 1)};
    node->border_top = &top;
    DocBlock* blocks[1] = {block};
    doc_.blocks = blocks;
    doc_.block_count = 1;
    Area value(box, 1, "kept");
    EXPECT_EQ(Recognise({&value.area}, Meta({1, 4})), 0u);
    ASSERT_NE(value.area.chars, nullptr);
    EXPECT_GE(Right(value.Text(), kLines[0]), 5u) << value.Text();
    CheckCharsAndLines(value.area);
    node->border_top = nullptr;
    doc_.blocks = nullptr;
    doc_.block_count = 0;
    free_layout_tree(nullptr, node);
}

}  // namespace
