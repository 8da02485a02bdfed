// Form-type identification on hand-made documents: the match count of the
// keyword alternatives, rows split by a wide gap, levels without keys
// passed over and a level without a found group ending the evaluation, the
// ranking, and the release.
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/IdentifyFormTypeAPI.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A candidate list of a character: the codes given, best first.
std::vector<uint16_t> Cands(std::initializer_list<uint16_t> codes) {
    std::vector<uint16_t> r(20, 0);
    size_t i = 0;
    for (uint16_t c : codes) r[2 * i++] = c;
    return r;
}

uint64_t Count(const char* keyword, int32_t length, const std::vector<std::vector<uint16_t>>& row) {
    std::vector<uint16_t> k(keyword, keyword + std::char_traits<char>::length(keyword));
    std::vector<const uint16_t*> p;
    for (const auto& c : row) p.push_back(c.data());
    return formtype_count_matches(k.data(), static_cast<int32_t>(k.size()), length, p.data(),
                                  static_cast<int32_t>(p.size()));
}

TEST(FormTypeMatch, AlternativesOfTheLeastLength) {
    const std::vector<std::vector<uint16_t>> word{Cands({'D'}), Cands({'A'}), Cands({'T'}), Cands({'E'})};
    EXPECT_EQ(Count("DATE", 2, word), 6u);  // every two of four
    EXPECT_EQ(Count("DATE", 4, word), 1u);
    EXPECT_EQ(Count("DATE", 3, {Cands({'D'}), Cands({'X'}), Cands({'T'}), Cands({'E'})}), 1u);  // D, T, E
    EXPECT_EQ(Count("DATE", 2, {Cands({'E'}), Cands({'D'})}), 0u);                              // out of order
    // One character whose candidates hold two consecutive codes serves both.
    EXPECT_EQ(Count("AB", 2, {Cands({'A', 'B'})}), 1u);
    EXPECT_EQ(Count("AB", 2, {}), 0u);
}

// A document of one page node whose text regions hold characters.
class FormDoc {
public:
    FormDoc() {
        doc_.nodes = nodes_;
        doc_.node_count = 1;
        nodes_[0] = &page_;
    }
    void AddRegion(const char* text, uint16_t x, uint16_t y) {
        auto& chars = chars_.emplace_back();
        auto& pointers = pointers_.emplace_back();
        for (const char* c = text; *c; ++c) {
            DocChar& ch = chars.emplace_back();
            ch.result[0] = static_cast<uint16_t>(*c);
            const auto x1 = static_cast<uint16_t>(x + 30 * (c - text));
            ch.box = {x1, y, static_cast<uint16_t>(x1 + 24), static_cast<uint16_t>(y + 40)};
        }
        for (DocChar& ch : chars) pointers.push_back(&ch);
        DocBlock& b = blocks_.emplace_back();
        b.kind = kDocBlockText;
        b.box = {x, y, static_cast<uint16_t>(x + 30 * std::char_traits<char>::length(text) - 6),
                 static_cast<uint16_t>(y + 40)};
        b.chars = pointers.data();
        b.char_count = static_cast<uint32_t>(pointers.size());
        block_pointers_.clear();
        for (DocBlock& block : blocks_) block_pointers_.push_back(&block);
        page_.blocks = block_pointers_.data();
        page_.block_count = static_cast<uint32_t>(block_pointers_.size());
    }
    DocumentStructure* doc() { return &doc_; }

private:
    DocumentStructure doc_{};
    DocNode page_{};
    DocNode* nodes_[1] = {};
    std::deque<std::deque<DocChar>> chars_;
    std::deque<std::vector<DocChar*>> pointers_;
    std::deque<DocBlock> blocks_;
    std::vector<DocBlock*> block_pointers_;
};

// Form types built from levels of keyword groups.
class Types {
public:
    // levels[type][key] = {level, {{keywords of a group}, ...}}
    struct KeySpec {
        int32_t level;
        std::vector<std::vector<std::string>> groups;
    };
    FormType* Add(const std::vector<KeySpec>& keys, int32_t least = 0) {
        FormType& t = types_.emplace_back();
        auto& key_ptrs = key_ptrs_.emplace_back();
        for (const KeySpec& spec : keys) {
            FormTypeKey& key = keys_.emplace_back();
            auto& group_ptrs = group_ptrs_.emplace_back();
            for (const auto& words : spec.groups) {
                KeywordGroup& g = groups_.emplace_back();
                auto& texts = texts_.emplace_back(words);
                auto& text_ptrs = text_ptrs_.emplace_back();
                for (std::string& w : texts) text_ptrs.push_back(w.data());
                g.keyword_count = static_cast<int32_t>(text_ptrs.size());
                g.keywords = text_ptrs.data();
                if (least) {
                    LsParams2Text& block = text_blocks_.emplace_back();
                    block.min_char_no = least;
                    MetaLogicalItem& item = items_.emplace_back();
                    item.params.text = &block;
                    g.definition = &item;
                }
                group_ptrs.push_back(&g);
            }
            key.level = spec.level;
            key.group_count = static_cast<int32_t>(group_ptrs.size());
            key.groups = group_ptrs.data();
            key_ptrs.push_back(&key);
        }
        t.key_count = static_cast<uint32_t>(key_ptrs.size());
        t.keys = key_ptrs.data();
        type_ptrs_.push_back(&t);
        list_.count = static_cast<uint32_t>(type_ptrs_.size());
        list_.types = type_ptrs_.data();
        return &t;
    }
    FormTypeList* list() { return &list_; }

private:
    FormTypeList list_{};
    std::deque<FormType> types_;
    std::vector<FormType*> type_ptrs_;
    std::deque<FormTypeKey> keys_;
    std::deque<std::vector<FormTypeKey*>> key_ptrs_;
    std::deque<KeywordGroup> groups_;
    std::deque<std::vector<KeywordGroup*>> group_ptrs_;
    std::deque<std::vector<std::string>> texts_;
    std::deque<std::vector<char*>> text_ptrs_;
    std::deque<LsParams2Text> text_blocks_;
    std::deque<MetaLogicalItem> items_;
};

TEST(FormType, RowsLevelsAndRanking) {
    FormDoc page;
    page.AddRegion("INVOICE", 100, 100);
    page.AddRegion("NO", 420, 100);     // 420 - 304 = 116 px right of INVOICE: a row of its own
    page.AddRegion("TOTAL", 100, 300);
    page.AddRegion("DUE", 300, 300);    // 300 - 244 = 56 px: the same row as TOTAL
    Types types;
    // Levels 0 and 2 found (1 has no keys): two levels passed, 1000 + 500.
    FormType* invoice = types.Add({{0, {{"INVOICE"}}}, {2, {{"TOTALDUE"}, {"ORDER"}}}});
    // "INVOICENO" spans two rows: not found; its level 1 is never reached.
    FormType* split = types.Add({{0, {{"INVOICENO", "XYZ"}}}, {1, {{"TOTAL"}}}});
    // Level 0 found, level 1 not: one level.
    FormType* order = types.Add({{0, {{"TOTAL"}, {"DUE"}}}, {1, {{"ORDER"}}}});
    // With a least length of 3, "INVXXXX" is found through "INV".
    FormType* loose = types.Add({{0, {{"INVXXXX"}}}, {1, {{"DUEXXX"}}}}, 3);
    ASSERT_EQ(yobl_ocr_identify_formtype(nullptr, nullptr, page.doc(), types.list()), 0u);
    EXPECT_EQ(invoice->levels_passed, 2);
    EXPECT_EQ(invoice->level_scores[0], 1000);
    EXPECT_EQ(invoice->level_scores[1], 1000);  // no keys: the sum carried
    EXPECT_EQ(invoice->level_scores[2], 1500);
    EXPECT_EQ(split->levels_passed, 0);
    EXPECT_EQ(split->level_scores[0], 0);
    EXPECT_EQ(order->levels_passed, 1);
    EXPECT_EQ(order->level_scores[0], 1000);
    EXPECT_EQ(loose->levels_passed, 2);
    EXPECT_EQ(loose->level_scores[1], 2000);
    FormType** ranking = types.list()->ranking;
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking[0], loose);  // two levels, 2000
    EXPECT_EQ(ranking[1], invoice);
    EXPECT_EQ(ranking[2], order);
    EXPECT_EQ(ranking[3], split);
    EXPECT_EQ(yobl_ocr_identify_formtype_free_data(types.list()), 0u);
    EXPECT_EQ(types.list()->ranking, nullptr);
    EXPECT_EQ(invoice->level_scores, nullptr);
    EXPECT_EQ(yobl_ocr_identify_formtype(nullptr, nullptr, page.doc(), nullptr), kFormTypeBadArgument);
}

}  // namespace
