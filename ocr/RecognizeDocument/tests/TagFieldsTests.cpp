// Field tagging through yobl_ocr_tag on a caller's field table, and of the
// nodes of one table cell; the byte form of double-byte codes.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/DoubleByteCodes.h"
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/base/DocumentExports.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// put_code_bytes hands back the offset after the bytes it wrote, not their number, so writes can
// be chained: 0x82A0 at offset 0 gives 2, then 0x41 at offset 2 gives 3. The high byte goes first.
TEST(DoubleByteCodes, WriteCountAndLeadBytes) {
    char buf[4] = {};
    EXPECT_EQ(put_code_bytes(buf, 0, 0x82A0), 2);
    EXPECT_EQ(static_cast<uint8_t>(buf[0]), 0x82);
    EXPECT_EQ(static_cast<uint8_t>(buf[1]), 0xA0);
    EXPECT_EQ(put_code_bytes(buf, 2, 0x41), 3);
    EXPECT_EQ(buf[2], 0x41);
    EXPECT_EQ(code_byte_count(0), 0);
    EXPECT_EQ(code_byte_count(0x41), 1);
    EXPECT_EQ(code_byte_count(0x82A0), 2);
    // A zero low byte is not counted, so 0x8100 counts as one byte although its value is above
    // 0xFF.
    EXPECT_EQ(code_byte_count(0x8100), 1);
    // These values probe the borders of the two-byte leads: 0x80 and 0xF0 lie just outside and
    // stand alone, while 0x81 and 0xEF just inside take a second byte.
    EXPECT_EQ(lead_byte_length(0x80), 1);
    EXPECT_EQ(lead_byte_length(0x81), 2);
    EXPECT_EQ(lead_byte_length(0x9F), 2);
    EXPECT_EQ(lead_byte_length(0xE0), 2);
    EXPECT_EQ(lead_byte_length(0xEF), 2);
    EXPECT_EQ(lead_byte_length(0xF0), 1);
}

// Sets only the first candidate's code and the box; the rest of the record stays zero.
OcrCharResult Char(uint16_t code, int x1, int y1, int x2, int y2) {
    OcrCharResult c{};
    c.candidates[0].code = code;
    c.box = OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                   static_cast<uint16_t>(y2)};
    return c;
}

// Links are 1-based positions in the field table, and the slots not given stay 0, meaning no link.
// The id of 1 marks the entry as used. The text starts as "old" so that a test can tell a cleared
// text from one that was never touched.
TagField Field(int16_t kind, int x1, int y1, int x2, int y2, std::initializer_list<int> first = {},
               std::initializer_list<int> second = {}) {
    TagField f{};
    f.x1 = static_cast<uint16_t>(x1), f.y1 = static_cast<uint16_t>(y1);
    f.x2 = static_cast<uint16_t>(x2), f.y2 = static_cast<uint16_t>(y2);
    f.id = 1;
    f.kind = kind;
    int i = 0;
    for (int n : first) f.first_links[i++] = n;
    i = 0;
    for (int n : second) f.second_links[i++] = n;
    std::strcpy(f.text, "old");
    return f;
}

// A limit of -1 takes all links of a list. Zero would not do as a default, because with both
// limits 0 the call returns without tagging.
TagSettings Settings() {
    TagSettings s{};
    s.first_limit = -1;
    s.second_limit = -1;
    return s;
}

// The table points into the caller's vector, so results appear directly in its texts. The mode and
// the character count are passed as integers in pointer arguments, not as addresses.
uint32_t Tag(uint32_t mode, const TagSettings* s, std::vector<TagField>& fields, const std::vector<OcrCharResult>& chars) {
    TagFieldTable table{fields.data(), static_cast<uint16_t>(fields.size())};
    return yobl_ocr_tag(reinterpret_cast<void*>(static_cast<uintptr_t>(mode)), const_cast<TagSettings*>(s), &table,
                        const_cast<OcrCharResult*>(chars.data()),
                        reinterpret_cast<void*>(static_cast<uintptr_t>(chars.size())));
}

// Characters go to the smallest value field holding their centre; spaces
// and marks are never tagged; every used text is cleared first.
TEST(FieldTagging, ValueFieldsCollectTheirCharacters) {
    std::vector<TagField> fields = {Field(3, 0, 0, 200, 100), Field(3, 10, 10, 60, 50), Field(1, 300, 0, 400, 100)};
    TagField free_entry = Field(3, 0, 0, 400, 100);
    free_entry.id = -1;
    fields.push_back(free_entry);
    // 'A' has its centre at (25, 30), inside both fields 0 and 1, and goes to the smaller field 1;
    // 'B' at (105, 70) is only in field 0. 0xFFFE shares the box of 'A', so only its code keeps it
    // out. 'C' at (255, 15) lies in the free entry alone and would change its "old" if that entry
    // were used.
    const std::vector<OcrCharResult> chars = {
        Char('A', 20, 20, 30, 40),   Char(' ', 32, 20, 34, 40),   Char(0x8140, 35, 20, 40, 40),
        Char(12, 0, 0, 0, 0),        Char(0xFFFE, 20, 20, 30, 40), Char(0x82A0, 42, 20, 50, 40),
        Char('B', 100, 60, 110, 80), Char('C', 250, 10, 260, 20),
    };
    const TagSettings s = Settings();
    ASSERT_EQ(Tag(1, &s, fields, chars), 0u);
    EXPECT_EQ(std::string(fields[1].text), std::string("A\x82\xA0"));
    EXPECT_EQ(std::string(fields[0].text), "B");
    EXPECT_EQ(std::string(fields[2].text), "");  // cleared; no links
    EXPECT_EQ(std::string(fields[3].text), "old");  // a free entry is left alone
}

TEST(FieldTagging, ArgumentsAndShortcuts) {
    std::vector<TagField> fields = {Field(3, 0, 0, 100, 100)};
    const std::vector<OcrCharResult> chars = {Char('A', 10, 10, 20, 20)};
    TagSettings s = Settings();
    EXPECT_EQ(Tag(1, nullptr, fields, chars), 0x20002u);
    EXPECT_EQ(yobl_ocr_tag(reinterpret_cast<void*>(1), &s, nullptr, nullptr, nullptr), 0x20002u);
    std::vector<TagField> none;
    // An empty table has its own code, distinct from the one for a missing table.
    EXPECT_EQ(Tag(1, &s, none, chars), 0x20003u);
    EXPECT_EQ(Tag(2, &s, fields, chars), 0x20013u);
    s.order = 2;
    EXPECT_EQ(Tag(1, &s, fields, chars), 0x2000Eu);
    // The order goes back to a valid value first, so that the direction alone causes the refusal.
    s.order = 0, s.link_direction = 2;
    EXPECT_EQ(Tag(1, &s, fields, chars), 0x2000Eu);
    // Nothing to tag: success, texts unchanged.
    s.link_direction = 0;
    // The text still reads "old" afterwards, which shows that this return comes before the
    // clearing of texts.
    EXPECT_EQ(Tag(1, &s, fields, {}), 0u);
    EXPECT_EQ(std::string(fields[0].text), "old");
    s.first_limit = s.second_limit = 0;
    EXPECT_EQ(Tag(1, &s, fields, chars), 0u);
    EXPECT_EQ(std::string(fields[0].text), "old");
}

// 130 double-byte characters: 128 fit, then the text is overflowed and a
// field linking to it stays empty.
TEST(FieldTagging, OverflowedValueIsNotComposed) {
    std::vector<TagField> fields = {Field(3, 0, 0, 2000, 50), Field(1, 0, 100, 10, 110, {1})};
    std::vector<OcrCharResult> chars;
    // The last character ends at x 1298, well inside the 2000 wide field, so only the text's
    // capacity stops the collecting: 128 characters of 2 bytes make the 256 expected below.
    for (int i = 0; i < 130; ++i) chars.push_back(Char(0x82A0, i * 10, 10, i * 10 + 8, 30));
    const TagSettings s = Settings();
    ASSERT_EQ(Tag(1, &s, fields, chars), 0u);
    EXPECT_EQ(std::strlen(fields[0].text), 256u);
    EXPECT_EQ(std::string(fields[1].text), "");
}

// Five value fields hold "1" to "4" and "x"; composed fields link to them.
TEST(FieldTagging, ComposedTextsFollowLimitsDirectionSeparatorsAndOrder) {
    // The composed field is the sixth entry and lies at y 200, below the characters, so its text
    // can come only from its links.
    const auto make = [](std::initializer_list<int> first, std::initializer_list<int> second) {
        std::vector<TagField> f;
        for (int i = 0; i < 5; ++i) f.push_back(Field(3, i * 100, 0, i * 100 + 90, 50));
        f.push_back(Field(1, 0, 200, 10, 210, first, second));
        return f;
    };
    std::vector<OcrCharResult> chars;
    const char* codes = "1234x";
    for (int i = 0; i < 5; ++i) chars.push_back(Char(static_cast<uint16_t>(codes[i]), i * 100 + 10, 10, i * 100 + 20, 30));
    // A limit picks which links take part, and the picked ones are still written from the highest
    // slot down: with {1, 2, 3, 4} and limit 2, direction 0 picks 1 and 2 and gives "21",
    // direction 1 picks 3 and 4 and gives "43". In "3+x/21", order 1 puts the second list {5, 3}
    // in front. A link past the table empties the whole text, even though link 1 is good.
    struct Case {
        const char* name;
        int32_t first_limit, second_limit, direction;
        uint16_t first_sep, second_sep, join, order;
        std::initializer_list<int> first, second;
        const char* expect;
    } cases[] = {
        {"all links, highest slot first", -1, -1, 0, 0, 0, 0, 0, {1, 2, 3, 4}, {}, "4321"},
        {"limit 2, first links", 2, -1, 0, 0, 0, 0, 0, {1, 2, 3, 4}, {}, "21"},
        {"limit 2, last links", 2, -1, 1, 0, 0, 0, 0, {1, 2, 3, 4}, {}, "43"},
        {"limit above the count", 9, -1, 0, 0, 0, 0, 0, {1, 2}, {}, "21"},
        {"first separator", -1, -1, 0, '-', 0, 0, 0, {1, 2, 3}, {}, "3-2-1"},
        {"joined, first then second", -1, -1, 0, 0, 0, '/', 0, {1}, {5}, "1/x"},
        {"joined, second then first", -1, -1, 0, 0, '+', '/', 1, {1, 2}, {5, 3}, "3+x/21"},
        {"only the second list", -1, -1, 0, 0, 0, 0, 0, {}, {5}, "x"},
        {"no links", -1, -1, 0, 0, 0, 0, 0, {}, {}, ""},
        {"a link past the table", -1, -1, 0, 0, 0, 0, 0, {1, 99}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tagging writes into the texts, so each case starts from fresh fields.
        std::vector<TagField> fields = make(c.first, c.second);
        TagSettings s = Settings();
        s.first_limit = c.first_limit, s.second_limit = c.second_limit, s.link_direction = c.direction;
        s.first_separator = c.first_sep, s.second_separator = c.second_sep, s.join_separator = c.join;
        s.order = c.order;
        ASSERT_EQ(Tag(1, &s, fields, chars), 0u);
        EXPECT_EQ(std::string(fields[5].text), c.expect);
    }
}

// The cell form: nodes with tag information; a value text filled from the
// characters, an item's composed text in its first logical object.
struct CellNode {
    DocNode node{};
    DocNodeAux aux{};
    DocTagObject object{};
    DocTagObject* objects[1] = {&object};
    DocTagValue value{};
    DocTagValue* values[1] = {&value};
    char object_text[257] = {};
    char value_text[257] = {};
    // The node points into its own members, so a copy would still refer to the original's buffers;
    // keep these objects in place.
    CellNode(int32_t kind, int x1, int y1, int x2, int y2) {
        node.box = OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                          static_cast<uint16_t>(y2)};
        node.aux = &aux;
        aux.kind = kind;
        object.text = object_text;
        value.text = value_text;
        aux.objects = objects, aux.object_count = 1;
        // The value count is left at 0, and the tagging is expected to raise it to 1.
        aux.values = values;
    }
};

TEST(FieldTagging, CellNodesGetValueAndComposedTexts) {
    CellNode a(kDocTagValue, 0, 0, 100, 50), b(kDocTagValue, 0, 60, 100, 110), item(kDocTagItem, 200, 0, 300, 50);
    CellNode outside(kDocTagValue, 500, 0, 600, 50);
    // The outside node has a text of its own, so an empty value cannot be the reason for the
    // refusal below.
    std::strcpy(outside.value_text, "zz");
    // In the cell form links are node pointers, not table positions.
    item.aux.first_links[0] = &a.node;
    item.aux.first_links[1] = &b.node;
    DocChar c1{}, c2{}, c3{};
    c1.result[0] = 'A', c1.box = OcrBox{10, 10, 20, 20};
    c2.result[0] = 'B', c2.box = OcrBox{10, 70, 20, 80};
    c3.result[0] = 'I', c3.box = OcrBox{210, 10, 220, 20};  // an item node collects characters too
    DocChar* chars[] = {&c1, &c2, &c3};
    DocNode* nodes[] = {&a.node, &b.node, &item.node};
    TagSettings s = Settings();
    s.first_separator = ',';
    ASSERT_EQ(tag_cells(3, &s, nodes, 3, chars), 0u);
    EXPECT_STREQ(a.value_text, "A");
    EXPECT_EQ(a.aux.value_count, 1u);
    EXPECT_STREQ(b.value_text, "B");
    EXPECT_STREQ(item.value_text, "I");
    // Slot 1 is written before slot 0, hence "B,A".
    EXPECT_STREQ(item.object_text, "B,A");
    // A link to a node outside the cell refuses the text.
    item.aux.first_links[2] = &outside.node;
    // Unlike a table field, whose text ends up empty on a bad link, the object text must keep what
    // it held.
    std::strcpy(item.object_text, "kept");
    ASSERT_EQ(tag_cells(0, &s, nodes, 3, nullptr), 0u);
    EXPECT_STREQ(item.object_text, "kept");
}

}  // namespace
