// The steps of the verified word extraction on documents built by hand:
// growing a word's search box along its line, the intruder test, the
// rewrite of a word from an answer, the conversions between the word forms,
// the completion of an item's second box, the deletion of flagged words and
// the area routines.
#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Doc {
    DocumentStructure doc{};
    DocBlock block{};
    std::vector<DocChar> store;
    std::vector<DocChar*> list;
    explicit Doc(const std::vector<OcrBox>& boxes, uint16_t first_code = 'A') {
        store.resize(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            store[i].box = store[i].extent_box = boxes[i];
            store[i].result[0] = static_cast<uint16_t>(first_code + i);
            store[i].block = &block;
        }
        for (DocChar& c : store) list.push_back(&c);
        doc.chars = list.data();
        doc.char_count = static_cast<uint32_t>(list.size());
    }
};

// A word over the given characters of the document.
struct Word {
    ExtractedWord w{};
    std::vector<void*> chars;
    std::vector<int32_t> scores, positions;
    Word(Doc& d, std::vector<int> which, OcrBox box) {
        for (int i : which) chars.push_back(i < 0 ? nullptr : d.list[static_cast<size_t>(i)]);
        scores.assign(chars.size(), 0);
        positions.assign(chars.size(), 1);
        w.box[0] = w.box2[0] = box.x1;
        w.box[1] = w.box2[1] = box.y1;
        w.box[2] = w.box2[2] = box.x2;
        w.box[3] = w.box2[3] = box.y2;
        w.chars = chars.data();
        w.scores = scores.data();
        w.char_count = static_cast<int32_t>(chars.size());
        w.position_sources = positions.data();
        w.position_count = static_cast<int32_t>(positions.size());
    }
};

TEST(VerifiedWordSteps, TheSearchBoxGrowsAlongItsLineUpToWhatStopsIt) {
    // A word of two characters, two more on its line, one far away, and a
    // character of the line below.
    Doc d({{100, 100, 119, 129}, {125, 100, 144, 129}, {150, 100, 169, 129}, {175, 100, 194, 129},
           {400, 100, 419, 129}, {100, 140, 119, 169}});
    const uint16_t word[4] = {100, 100, 144, 129};
    const OcrBox page{0, 0, 999, 999};
    OcrBox out{};
    ASSERT_EQ(ewe_SetSearchArea(word, 2, &page, nullptr, 0, 2.0f, &d.doc, &out), 0);
    EXPECT_EQ(out.x1, 100);
    EXPECT_EQ(out.x2, 194);  // both neighbours on the line, not the far one
    EXPECT_EQ(out.y2, 129);
    // An exclusion over the third character stops the growing at once.
    const OcrBox exclusion{150, 100, 160, 110};
    ASSERT_EQ(ewe_SetSearchArea(word, 2, &page, &exclusion, 1, 2.0f, &d.doc, &out), 0);
    EXPECT_EQ(out.x2, 144);
    // So does a search area that ends at the word.
    const OcrBox tight{90, 90, 150, 140};
    ASSERT_EQ(ewe_SetSearchArea(word, 2, &tight, nullptr, 0, 2.0f, &d.doc, &out), 0);
    EXPECT_EQ(out.x2, 144);
    // A table region the word does not touch stops it too.
    DocBlock table{};
    table.kind = 1;
    table.box = {146, 90, 300, 135};
    DocBlock* blocks[1] = {&table};
    d.doc.blocks = blocks;
    d.doc.block_count = 1;
    ASSERT_EQ(ewe_SetSearchArea(word, 2, &page, nullptr, 0, 2.0f, &d.doc, &out), 0);
    EXPECT_EQ(out.x2, 144);
}

TEST(VerifiedWordSteps, AWordWithAForeignCharacterInItsBoxIsFound) {
    Doc d({{100, 100, 119, 129}, {125, 100, 144, 129}, {130, 110, 135, 115}});
    Word own(d, {0, 1}, {100, 100, 144, 129});
    d.doc.char_count = 2;
    EXPECT_EQ(word_area_has_other_chars(&d.doc, &own.w), 0);
    d.doc.char_count = 3;
    EXPECT_EQ(word_area_has_other_chars(&d.doc, &own.w), 1);
}

TEST(VerifiedWordSteps, AWordIsRewrittenFromAnAnswerUnlessTheBoxIsTheSame) {
    // Answer characters at scale 2: "1", "A", "2" over positions 1 (fixed), any, 2 (fixed).
    std::vector<DocChar> chars(3);
    std::vector<DocChar*> list;
    const uint16_t codes[3] = {'1', 'A', '2'};
    for (int i = 0; i < 3; ++i) {
        chars[static_cast<size_t>(i)].box = chars[static_cast<size_t>(i)].extent_box =
            OcrBox{uint16_t(200 + 40 * i), 200, uint16_t(237 + 40 * i), 259};
        chars[static_cast<size_t>(i)].result[0] = codes[i];
        chars[static_cast<size_t>(i)].result[2] = 'x';
        list.push_back(&chars[static_cast<size_t>(i)]);
    }
    chars[2].result[0] = 'z';  // the fixed code only as the second candidate
    chars[2].result[2] = '2';
    uint16_t one = '1', two = '2';
    uint16_t* sets[3] = {&one, nullptr, &two};
    const int32_t sizes[3] = {1, 0, 1};
    AnswerMatrix answers = make_answer_matrix(3, 1);
    for (int k = 0; k < 3; ++k) answers[k][0] = k;
    Doc d({{0, 0, 1, 1}});
    Word word(d, {-1, -1, -1}, {0, 0, 10, 10});
    word.positions = {0, 0, 0};
    // The word's arrays are the tracked allocator's for the rewrite.
    word.w.chars = static_cast<void**>(OCR_CALLOC(3, sizeof(void*)));
    word.w.scores = static_cast<int32_t*>(OCR_CALLOC(3, sizeof(int32_t)));
    ASSERT_EQ(ewe_SetExtractInfo(list.data(), sets, sizes, 3, answers, 1, 2, &word.w), 0);
    // The answer's box, divided by the scale.
    EXPECT_EQ(word.w.box[0], 100);
    EXPECT_EQ(word.w.box[1], 100);
    EXPECT_EQ(word.w.box[2], 158);
    EXPECT_EQ(word.w.box2[2], 158);
    ASSERT_EQ(word.w.char_count, 3);
    EXPECT_EQ(word.w.chained_count, 1);
    const int32_t expected_sources[3] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        const auto* c = static_cast<const DocChar*>(word.w.chars[i]);
        EXPECT_EQ(c->box.x1, (200 + 40 * i) / 2);
        EXPECT_EQ(word.w.char_sources[i], expected_sources[i]);
    }
    EXPECT_EQ(word.w.scores[0], 0);
    EXPECT_EQ(word.w.scores[2], 1);  // the rank of the allowed candidate
    EXPECT_EQ(word.positions[0], 1);
    EXPECT_EQ(word.positions[2], 1);
    EXPECT_FLOAT_EQ(word.w.match_ratio, 1.0f);
    EXPECT_FLOAT_EQ(word.w.span_ratio, 1.0f);
    // The same box again: nothing changes, even with other characters.
    void** before = word.w.chars;
    chars[0].result[0] = '7';
    ASSERT_EQ(ewe_SetExtractInfo(list.data(), sets, sizes, 3, answers, 1, 2, &word.w), 0);
    EXPECT_EQ(word.w.chars, before);
    // No answer: nothing changes.
    ASSERT_EQ(ewe_SetExtractInfo(list.data(), sets, sizes, 3, answers, 0, 2, &word.w), 0);
    EXPECT_EQ(word.w.chars, before);
    for (int i = 0; i < word.w.char_count; ++i) OCR_FREE(word.w.chars[i]);
    OCR_FREE(word.w.chars);
    OCR_FREE(word.w.scores);
    OCR_FREE(word.w.char_sources);
    free_answer_matrix(answers, 3);
}

TEST(VerifiedWordSteps, TheWordFormsConvertBothWays) {
    Doc d({{100, 100, 119, 129}, {125, 100, 144, 129}});
    d.store[1].result[0] = 0;  // a character without a code
    d.store[1].block = nullptr;
    auto* plain = static_cast<ExtractedWord*>(OCR_CALLOC(1, sizeof(ExtractedWord)));
    ExtractedWord& w = plain[0];
    w.chars = static_cast<void**>(OCR_CALLOC(3, sizeof(void*)));
    w.scores = static_cast<int32_t*>(OCR_CALLOC(3, sizeof(int32_t)));
    w.position_sources = static_cast<int32_t*>(OCR_CALLOC(3, sizeof(int32_t)));
    w.chars[0] = d.list[0];
    w.chars[2] = d.list[1];
    w.scores[0] = 4, w.scores[1] = 5, w.scores[2] = 6;
    w.char_count = w.position_count = 3;
    w.box[2] = 144;
    w.match_ratio = 0.5f;
    w.direction = 1;
    auto* ex = static_cast<ExExtractedWord*>(OCR_CALLOC(1, sizeof(ExExtractedWord)));
    ASSERT_EQ(ewe_ExtractedWord_to_Ex(&w, ex), 0);
    OCR_FREE(plain);
    ASSERT_EQ(ex->slot_count, 3);
    EXPECT_EQ(ex->slots[0].source, d.list[0]);
    EXPECT_EQ(ex->slots[0].detached, 0);
    EXPECT_EQ(ex->slots[1].absent, 1);
    EXPECT_EQ(ex->slots[2].detached, 1);
    EXPECT_EQ(ex->slots[2].source, nullptr);
    EXPECT_EQ(ex->slots[1].score, 5);
    EXPECT_EQ(ex->box[2], 144);
    EXPECT_FLOAT_EQ(ex->match_ratio, 0.5f);
    ExExtractedWord* list = ex;
    int32_t count = 1;
    ExtractedWord* back = nullptr;
    int32_t back_count = 0;
    ASSERT_EQ(ewe_ExExtractInfo_to_ExtractInfo(&list, &count, &back, &back_count), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(back_count, 1);
    ASSERT_EQ(back[0].char_count, 3);
    // A code-0 slot, like an absent one, comes back as no character; the scores stay.
    EXPECT_NE(back[0].chars[0], nullptr);
    EXPECT_EQ(back[0].chars[1], nullptr);
    EXPECT_EQ(back[0].chars[2], nullptr);
    EXPECT_EQ(back[0].scores[2], 6);
    EXPECT_EQ(back[0].direction, 1);
    EXPECT_EQ(back[0].position_count, 3);
    // The copies are the word's: its release frees them (the tracked allocator checks).
    auto* item = static_cast<ItemExtractInfo*>(OCR_CALLOC(1, sizeof(ItemExtractInfo)));
    item->words = back;
    item->word_count = back_count;
    ext_FreeCharInfo(item, 1, nullptr, 0);
    ext_FreeItem(item, 1);
    // Nothing to convert.
    ExExtractedWord* none = nullptr;
    int32_t zero = 0;
    ASSERT_EQ(ewe_ExExtractInfo_to_ExtractInfo(&none, &zero, &back, &back_count), 0);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(back_count, 0);
}

// Data words converted back from the extended form hold copies marked as
// copied; a whole-area or per-cell word (modes 1 and 2) frees its copies as
// its own besides: each copy is released once in every mode.
TEST(VerifiedWordSteps, ConvertedDataWordsAreReleasedOnceInEveryMode) {
    for (const int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        auto* ex = static_cast<ExExtractedWord*>(OCR_CALLOC(1, sizeof(ExExtractedWord)));
        ex->slots = static_cast<ExCharSlot*>(OCR_CALLOC(2, sizeof(ExCharSlot)));
        ex->slot_count = 2;
        ex->slots[0].chr.result[0] = '4';
        ex->slots[1].chr.result[0] = '2';
        int32_t count = 1;
        auto* keys = static_cast<YOBLOCR_KEYWORD*>(OCR_CALLOC(1, sizeof(YOBLOCR_KEYWORD)));
        keys->data = static_cast<DataExtractInfo*>(OCR_CALLOC(1, sizeof(DataExtractInfo)));
        keys->data_count = 1;
        keys->data[0].mode = mode;
        ASSERT_EQ(ewe_ExExtractInfo_to_ExtractInfo(&ex, &count, &keys->data[0].words, &keys->data[0].word_count), 0);
        ASSERT_EQ(keys->data[0].word_count, 1);
        EXPECT_EQ(keys->data[0].words[0].char_sources[1], kWordCharCopied);
        ext_FreeKeyWord(keys, 1);
    }
}

TEST(VerifiedWordSteps, AnItemsSecondBoxTakesTheMissingCharactersAtItsEnds) {
    // Five characters at a pitch of 30 in one block; the word found the middle three.
    Doc d({{100, 100, 119, 129}, {130, 100, 149, 129}, {160, 100, 179, 129}, {190, 100, 209, 129},
           {220, 100, 239, 129}});
    const std::vector<int32_t> blocks(5, 0);
    Word word(d, {-1, 1, 2, 3, -1}, {130, 100, 209, 129});
    word.positions = {0, 1, 1, 1, 0};
    complete_item_area(&d.doc, blocks.data(), &word.w);
    EXPECT_EQ(word.w.box2[0], 100);
    EXPECT_EQ(word.w.box2[2], 239);
    // A character of another block is not taken.
    const std::vector<int32_t> other{1, 0, 0, 0, 1};
    complete_item_area(&d.doc, other.data(), &word.w);
    EXPECT_EQ(word.w.box2[0], 130);
    EXPECT_EQ(word.w.box2[2], 209);
    // Two positions or fewer: the second box is the box.
    Word two(d, {1, 2}, {130, 100, 179, 129});
    two.positions = {0, 1};
    two.w.box2[2] = 500;
    complete_item_area(&d.doc, blocks.data(), &two.w);
    EXPECT_EQ(two.w.box2[2], 179);
}

TEST(VerifiedWordSteps, FlaggedWordsAreDeletedAndTheOthersCloseUp) {
    auto* item = static_cast<ItemExtractInfo*>(OCR_CALLOC(1, sizeof(ItemExtractInfo)));
    item->words = static_cast<ExtractedWord*>(OCR_CALLOC(3, sizeof(ExtractedWord)));
    item->word_count = 3;
    for (int i = 0; i < 3; ++i) {
        item->words[i].box[0] = static_cast<uint16_t>(10 * i);
        item->words[i].chars = static_cast<void**>(OCR_CALLOC(1, sizeof(void*)));
        item->words[i].char_count = 1;
    }
    const int32_t flags[3] = {0, 2, 0};
    EXPECT_EQ(ewe_DeleteItemExtractInfoFlag(item, flags), 0);
    ASSERT_EQ(item->word_count, 2);
    EXPECT_EQ(item->words[0].box[0], 0);
    EXPECT_EQ(item->words[1].box[0], 20);
    ext_FreeCharInfo(item, 1, nullptr, 0);
    ext_FreeItem(item, 1);
}

TEST(VerifiedWordSteps, RegionBoxesAndTheLayoutCover) {
    DocumentStructure doc{};
    DocCell cells[2]{};
    cells[0].box = {10, 10, 50, 30};
    cells[1].box = {50, 10, 90, 30};
    DocCell* cell_list[2] = {&cells[0], &cells[1]};
    DocBlock table{}, text{}, figure{};
    table.kind = 1;
    table.cells = cell_list;
    table.cell_count = 2;
    figure.kind = 2;
    figure.box = {200, 200, 300, 300};
    DocBlock* blocks[3] = {&table, &text, &figure};
    doc.blocks = blocks;
    doc.block_count = 3;
    OcrBox* boxes = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ewe_SetOutArea(&doc, &boxes, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(boxes[1].x1, 50);
    EXPECT_EQ(boxes[2].x1, 200);
    OCR_FREE(boxes);
    // A root page with a table holding two nested pages.
    DocNode root{}, left{}, right{};
    root.box = {0, 0, 999, 999};
    left.box = {10, 10, 50, 30};
    right.box = {50, 10, 90, 30};
    DocNode* pages[2] = {&left, &right};
    DocBlock nested{};
    nested.kind = 1;
    nested.sub_nodes = pages;
    nested.sub_node_count = 2;
    DocBlock* root_blocks[1] = {&nested};
    root.blocks = root_blocks;
    root.block_count = 1;
    OcrBox cover{};
    const OcrBox inside{20, 15, 30, 25}, across{40, 15, 60, 25}, outside{500, 500, 510, 510};
    layout_cover_area(&root, &inside, &cover);
    EXPECT_EQ(std::memcmp(&cover, &left.box, sizeof cover), 0);
    layout_cover_area(&root, &across, &cover);
    EXPECT_EQ(cover.x1, 10);
    EXPECT_EQ(cover.x2, 90);  // the two nested pages joined
    layout_cover_area(&root, &outside, &cover);
    EXPECT_EQ(std::memcmp(&cover, &root.box, sizeof cover), 0);
}

TEST(VerifiedWordSteps, AnExclusionTouchingTheSearchAreaAtItsBorderStillExcludes) {
    // Digits 1 to 4 on one line; the area ends on the right edge of the first.
    Doc d({{100, 100, 124, 139}, {130, 100, 154, 139}, {160, 100, 184, 139}, {190, 100, 214, 139}}, '1');
    DocumentImage image{};
    image.size = sizeof image;
    image.resolution = 300;
    const DocumentInput page{&image, nullptr, 0};
    DocumentOptions options{};
    options.size = sizeof options;
    char pattern[] = "*";
    uint8_t digits[] = {1};
    DataCharInfo alt{pattern, digits, 1, nullptr, 0, 1, -1};
    const OcrBox area{0, 0, 124, 999};
    const OcrBox touching{124, 0, 400, 999};  // clipped to the column x = 124
    for (const bool excluded : {false, true}) {
        SCOPED_TRACE(excluded);
        ExDataExtractInfo info{};
        info.alternatives = &alt;
        info.alternative_count = 1;
        info.consistency_param = 500;
        info.verify = 0;  // no text pattern needed
        ExDataExtractInfo* infos[1] = {&info};
        ASSERT_EQ(extract_data_for_item(&page, &options, &d.doc, nullptr, nullptr, &area, 1, &touching,
                                        excluded ? 1 : 0, infos, 1, 1),
                  0u);
        if (excluded) {
            EXPECT_EQ(info.word_count, 0);
        } else {
            ASSERT_EQ(info.word_count, 1);
            ASSERT_EQ(info.words[0].slot_count, 1);
            EXPECT_EQ(info.words[0].slots[0].source, d.list[0]);
            EXPECT_EQ(info.words[0].slots[0].chr.result[0], '1');
            EXPECT_EQ(info.words[0].box[2], 124);
        }
        ewe_FreeExWords(info.words, info.word_count);
    }
}

}  // namespace
