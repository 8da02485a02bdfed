// The logical-structure tagging on a page structure built as the flow
// builds one, with a stand-in cell tagging: the tag set it hands back, the
// texts it fills, its argument errors and the errors of the cell tagging,
// after which no tag information is left. The sanitizer's leak check sees
// that the structure and the tag set release everything together.
#include <gtest/gtest.h>

#include "ocr/RecognizeDocument/LogicalStructure.h"
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/RecognizeDocument/TagSet.h"
#include "ocr/RecognizeDocument/tests/TaggedPage.h"
#include "ocr/base/DocumentExports.h"

#include <string>

namespace {

using tagged_page::AnyTagInfo;
using tagged_page::CellNodes;
using tagged_page::CellTaggingDouble;
using tagged_page::MakePage;

TagSettings AllLinks() {
    TagSettings s{};
    s.first_limit = -1;
    s.second_limit = -1;
    return s;
}

std::string ObjectText(const DocNode* n) { return n->aux->objects[0]->text; }
std::string ValueText(const DocNode* n) { return n->aux->values[0]->text; }

struct LogicalStructureTagging : ::testing::Test {
    void SetUp() override {
        CellTaggingDouble::Reset();
        doc = MakePage();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override { free_document_structure(doc, tags); }
    uint32_t Run(uint32_t mode, const TagSettings& s, uint32_t flag = 0) {
        return recognize_logical_structure(mode, &s, flag, doc, &tags, CellTaggingDouble::Tag);
    }
    DocumentStructure* doc = nullptr;
    TagSet* tags = nullptr;
};

TEST_F(LogicalStructureTagging, CellsAreTaggedFilledAndListedDepthFirst) {
    ASSERT_EQ(Run(1, AllLinks(), 7), 0u);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(CellTaggingDouble::last_flag, 7);  // the caller's flag reaches the cell tagging
    const std::vector<DocNode*> nodes = CellNodes(doc);
    ASSERT_EQ(nodes.size(), 4u);
    DocNode *item = nodes[0], *value = nodes[1], *flagged = nodes[2], *lone = nodes[3];
    // The cell whose flags are exactly 4 is neither tagged nor filled.
    EXPECT_EQ(flagged->aux, nullptr);
    EXPECT_EQ(doc->root->aux, nullptr);
    // Values collect the characters inside them; the item composes its text
    // from the value it links to.
    EXPECT_EQ(ValueText(value), "12");
    EXPECT_EQ(ValueText(item), "No");
    EXPECT_EQ(ObjectText(item), "12");
    EXPECT_EQ(ValueText(lone), "ab");
    // The set: the objects and values of the tagged nodes in tree order.
    EXPECT_EQ(tags->reserved, nullptr);
    EXPECT_EQ(tags->reserved_elements, nullptr);
    EXPECT_EQ(tags->reserved_count, 0u);
    ASSERT_EQ(tags->object_count, 3u);
    ASSERT_EQ(tags->value_count, 3u);
    const DocNode* order[] = {item, value, lone};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tags->objects[i], order[i]->aux->objects[0]) << i;
        EXPECT_EQ(tags->values[i], order[i]->aux->values[0]) << i;
    }
}

// Tag information without texts: no characters to fill from, both link
// limits 0, or a mode other than 1. The set still lists everything.
TEST_F(LogicalStructureTagging, TagInformationWithoutTexts) {
    struct Case {
        const char* name;
        uint32_t mode;
        int32_t first_limit, second_limit;
        bool drop_chars;
    };
    const Case cases[] = {
        {"no characters", 1, -1, -1, true},
        {"both limits 0", 1, 0, 0, false},
        {"mode 0", 0, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        free_document_structure(doc, tags);
        tags = nullptr;
        doc = MakePage();
        if (c.drop_chars) doc->char_count = 0;
        TagSettings s = AllLinks();
        s.first_limit = c.first_limit, s.second_limit = c.second_limit;
        ASSERT_EQ(Run(c.mode, s), 0u);
        ASSERT_NE(tags, nullptr);
        EXPECT_EQ(tags->object_count, 3u);
        EXPECT_EQ(tags->value_count, 3u);
        for (uint32_t i = 0; i < tags->object_count; ++i) EXPECT_STREQ(tags->objects[i]->text, "") << i;
        for (uint32_t i = 0; i < tags->value_count; ++i) EXPECT_STREQ(tags->values[i]->text, "") << i;
    }
    // One limit not 0 is enough to fill.
    free_document_structure(doc, tags);
    tags = nullptr;
    doc = MakePage();
    TagSettings s = AllLinks();
    s.first_limit = 0;
    ASSERT_EQ(Run(1, s), 0u);
    EXPECT_STREQ(tags->values[1]->text, "12");
}

TEST_F(LogicalStructureTagging, PageWithoutCellsGivesAnEmptySet) {
    free_document_structure(doc, nullptr);
    doc = MakePage(false);
    ASSERT_EQ(Run(1, AllLinks()), 0u);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->objects, nullptr);
    EXPECT_EQ(tags->object_count, 0u);
    EXPECT_EQ(tags->values, nullptr);
    EXPECT_EQ(tags->value_count, 0u);
    EXPECT_EQ(CellTaggingDouble::calls, 0);
}

TEST_F(LogicalStructureTagging, ArgumentErrorsLeaveTheSlotAndTheStructure) {
    auto* sentinel = reinterpret_cast<TagSet*>(this);
    const TagSettings good = AllLinks();
    TagSettings order2 = good, direction2 = good, direction_minus = good;
    order2.order = 2;
    direction2.link_direction = 2;
    direction_minus.link_direction = -1;
    DocumentStructure empty{};
    struct Case {
        const char* name;
        const TagSettings* settings;
        DocumentStructure* doc;
        uint32_t expect;
    };
    const Case cases[] = {
        {"no settings", nullptr, doc, 0x20002u},
        {"no structure", &good, nullptr, 0x20002u},
        {"no nodes", &good, &empty, 0x20003u},
        {"order 2", &order2, doc, 0x2000Eu},
        {"link direction 2", &direction2, doc, 0x2000Eu},
        {"link direction -1", &direction_minus, doc, 0x2000Eu},
    };
    for (const Case& c : cases) {
        TagSet* out = sentinel;
        EXPECT_EQ(recognize_logical_structure(1, c.settings, 0, c.doc, &out, CellTaggingDouble::Tag), c.expect)
            << c.name;
        EXPECT_EQ(out, sentinel) << c.name;
    }
    EXPECT_EQ(recognize_logical_structure(1, &good, 0, doc, nullptr, CellTaggingDouble::Tag), 0x20002u);
    EXPECT_EQ(CellTaggingDouble::calls, 0);
    EXPECT_FALSE(AnyTagInfo(doc));
}

// An error of the cell tagging on the second cell, after the first was
// tagged: its code comes back with the category merged in and no tag
// information is left behind.
TEST_F(LogicalStructureTagging, CellTaggingErrorsFreeAllTagInformation) {
    const struct {
        int code;
        uint32_t expect;
    } cases[] = {{1, 0x10001u}, {14, 0x2000Eu}, {3, 0x20003u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        CellTaggingDouble::Reset();
        CellTaggingDouble::fail_call = 1;
        CellTaggingDouble::fail_code = c.code;
        auto* sentinel = reinterpret_cast<TagSet*>(this);
        TagSet* out = sentinel;
        const TagSettings s = AllLinks();
        EXPECT_EQ(recognize_logical_structure(1, &s, 0, doc, &out, CellTaggingDouble::Tag), c.expect);
        EXPECT_EQ(CellTaggingDouble::calls, 2);
        EXPECT_EQ(out, sentinel);
        EXPECT_FALSE(AnyTagInfo(doc));
    }
}

// Runs again on a structure an earlier run tagged: each set keeps its own
// records, and a failing run frees none of those an earlier set lists (the
// sanitizer sees a record freed twice or read after its release, and the
// earlier tag information left behind).
TEST_F(LogicalStructureTagging, ALaterRunLeavesTheEarlierSetsRecordsToThem) {
    ASSERT_EQ(Run(1, AllLinks()), 0u);
    TagSet* first = tags;
    tags = nullptr;
    ASSERT_EQ(Run(1, AllLinks()), 0u);
    TagSet* second = tags;
    tags = nullptr;
    ASSERT_EQ(second->object_count, 3u);
    ASSERT_EQ(second->value_count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 3; ++j) {
            EXPECT_NE(second->objects[i], first->objects[j]);
            EXPECT_NE(second->values[i], first->values[j]);
        }
    CellTaggingDouble::Reset();
    CellTaggingDouble::fail_call = 1;
    CellTaggingDouble::fail_code = 1;
    EXPECT_EQ(Run(1, AllLinks()), 0x10001u);
    EXPECT_FALSE(AnyTagInfo(doc));
    for (const TagSet* set : {first, second}) {
        EXPECT_STREQ(set->values[1]->text, "12");
        EXPECT_STREQ(set->values[2]->text, "ab");
        EXPECT_STREQ(set->objects[0]->text, "12");
    }
    EXPECT_EQ(yobl_ocr_free_document_structure(nullptr, first), 0);
    EXPECT_EQ(yobl_ocr_free_document_structure(nullptr, second), 0);
}

// Through the export, whose cell tagging is the table side's: a page
// without table cells needs none and gets its empty set.
TEST(LogicalStructureExport, TextPageGivesAnEmptySetThatIsFreedWithTheStructure) {
    DocumentStructure* doc = MakePage(false);
    ASSERT_NE(doc, nullptr);
    TagSettings s = AllLinks();
    TagSet* tags = nullptr;
    ASSERT_EQ(yobl_ocr_recognize_logical_structure(reinterpret_cast<void*>(1), &s, doc, &tags, nullptr), 0u);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->object_count + tags->value_count, 0u);
    EXPECT_EQ(yobl_ocr_free_document_structure(doc, tags), 0);
}

}  // namespace
