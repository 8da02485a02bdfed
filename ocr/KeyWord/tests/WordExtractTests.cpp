// Word extraction on documents laid out by code: the characters of an
// area, whole-area data words through the export, the upkeep of character
// lists, and the item-word filters on occurrences with their truth known.
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/DocumentExports.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// A page of characters in one text block; characters are the tracked
// allocator's so that the list functions may free them.
struct Page {
    // The tested functions see doc; block and line are the single region and line that characters
    // added here point back to.
    DocumentStructure doc{};
    DocBlock block{};
    DocLine line{};
    // The backing stores of the page list and the line list are separate, so a function can
    // shorten one list without disturbing the other. They keep the original pointers even after a
    // tested function has freed a character, so read the current state from doc.
    std::vector<DocChar*> chars;
    std::vector<DocChar*> line_chars;
    // Characters are freed through doc.chars and not through the vector, because a list function
    // may already have freed some of those still named there. Setting doc.char_count to 0
    // beforehand hands the characters to another owner; an owned array is still released.
    ~Page() {
        for (uint32_t i = 0; doc.chars && i < doc.char_count; ++i) tracked_free(doc.chars[i], __FILE__, __LINE__);
        if (owned_list) tracked_free(doc.chars, __FILE__, __LINE__);
    }
    // True once doc.chars is a tracked array of its own. While it is false, doc.chars points into
    // the vector's buffer, which must not reach tracked_free.
    bool owned_list = false;
    // With region false the character gets a null block but still joins the line, like one that
    // word-area recognition added later.
    DocChar* Add(uint16_t code, OcrBox box, bool region = true) {
        auto* c = static_cast<DocChar*>(tracked_calloc(1, sizeof(DocChar), __FILE__, __LINE__));
        c->result[0] = code;
        c->box = box;
        c->block = region ? &block : nullptr;
        c->line = &line;
        chars.push_back(c);
        line_chars.push_back(c);
        Sync();
        return c;
    }
    // A push_back may move a vector's buffer, so pointers and counts are renewed after each
    // addition. Once the list is owned, the document's part is skipped: a character added after
    // OwnList would reach the line but not doc.chars, so add the characters first.
    void Sync() {
        if (!owned_list) {
            doc.chars = chars.data();
            doc.char_count = static_cast<uint32_t>(chars.size());
        }
        line.chars = line_chars.data();
        line.char_count = static_cast<uint32_t>(line_chars.size());
    }
    // Moves the character list to the tracked allocator (for functions that replace it).
    void OwnList() {
        // One slot more than the count keeps the requested size above zero for an empty page.
        auto** list = static_cast<DocChar**>(tracked_malloc((chars.size() + 1) * sizeof(DocChar*), __FILE__, __LINE__));
        std::copy(chars.begin(), chars.end(), list);
        doc.chars = list;
        doc.char_count = static_cast<uint32_t>(chars.size());
        owned_list = true;
    }
};

// Puts x in the low and y in the high 16 bits: Pack(1000, 1000) is 0x03E803E8. The cast comes
// before the shift because a uint16_t is promoted to int, and a y of 0x8000 or more would run into
// the sign bit.
uint32_t Pack(uint16_t x, uint16_t y) { return x | static_cast<uint32_t>(y) << 16; }
// Carries a plain number in an argument that the export declares as a pointer; Word(0) is
// therefore the same as passing null.
void* Word(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Three rules meet here: blanks and line ends are skipped by code, characters outside the area by
// position, and characters that meet an exclusion rectangle by their box. Six of the eight kinds
// of outcome need no order among them; the survivors keep page order.
TEST(AreaCharacters, MarksAndExcludedCharactersStayOut) {
    Page p;
    p.Add('1', {100, 100, 130, 140});
    p.Add(0x20, {140, 100, 170, 140});    // space
    p.Add(0x8140, {180, 100, 210, 140});  // full-width space
    p.Add(10, {220, 100, 230, 140});      // line end
    p.Add('2', {240, 100, 270, 140});     // touches the rectangle at its edge
    p.Add('3', {280, 100, 310, 140});
    p.Add('4', {900, 100, 930, 140});  // outside the area
    const uint16_t area[4] = {50, 50, 500, 200};
    // The rectangle runs from 270 to 275. '2' ends at exactly 270, and the shared edge is enough
    // to exclude it; '3' starts at 280 and stays.
    const OcrBox rects[1] = {{270, 0, 275, 300}};
    DocChar** list = nullptr;
    int32_t n = 0;
    ASSERT_EQ(ext_ExtractAreaCharacter(area, rects, 1, &p.doc, &list, &n), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0]->result[0], '1');
    EXPECT_EQ(list[1]->result[0], '3');
    // Just the array is released here; the page's characters are left to the destructor of Page.
    tracked_free(list, __FILE__, __LINE__);
}

TEST(DataWordExport, TheWholeAreaIsOneWordOfPrivateCopies) {
    Page p;
    p.Add('1', {100, 100, 130, 140});
    p.Add(0x20, {140, 100, 170, 140});
    p.Add('2', {180, 95, 210, 150}, false);  // no region: the export still sees it
    DataExtractInfo data{};
    data.mode = 1;
    // The two packed words are opposite corners of the area, (0, 0) and (1000, 1000), which takes
    // in the three characters.
    ASSERT_EQ(yobl_ocr_extract_data(Word(400), Word(Pack(0, 0)), Word(Pack(1000, 1000)), nullptr, Word(0), &p.doc, &data),
              0u);
    ASSERT_EQ(data.word_count, 1);
    const ExtractedWord& w = data.words[0];
    ASSERT_EQ(w.char_count, 2);
    // The word holds a copy, so its character must differ in address from the page's while the
    // code is the same.
    EXPECT_NE(w.chars[0], p.chars[0]);
    EXPECT_EQ(static_cast<DocChar*>(w.chars[1])->result[0], '2');
    // The box is the union of the kept characters: left 100 comes from '1', while top 95 and
    // bottom 150 come from the taller '2'.
    EXPECT_EQ(w.box[0], 100);
    EXPECT_EQ(w.box[1], 95);
    EXPECT_EQ(w.box[3], 150);
    EXPECT_EQ(std::memcmp(w.box, w.box2, sizeof w.box), 0);
    // Without a pattern the whole word counts as one position, however many characters it has:
    // here one position for two characters.
    EXPECT_EQ(w.position_count, 1);
    EXPECT_EQ(w.position_sources[0], 2);
    EXPECT_EQ(w.char_sources[1], 2);
    EXPECT_EQ(w.chained_count, 2);
    EXPECT_EQ(w.scores, nullptr);
    EXPECT_FLOAT_EQ(w.match_ratio, 1.0f);
    // Leaving the space out of the word must not remove it from the page, whose list still has
    // three entries.
    EXPECT_EQ(p.doc.char_count, 3u);
    ext_FreeCharInfo(nullptr, 0, &data, 1);
    // data lives on the stack, so its bytes move into a tracked block that ext_FreeData can take
    // over. Both records then share the same inner pointers, so data must not be released or read
    // through after that call.
    auto* heap = static_cast<DataExtractInfo*>(tracked_calloc(1, sizeof(DataExtractInfo), __FILE__, __LINE__));
    *heap = data;
    ext_FreeData(heap, 1);
    // An area without characters gives no word.
    DataExtractInfo none{};
    none.mode = 1;
    // An area that holds nothing is a success with a count of 0, not an error; callers have to
    // look at word_count before words[0].
    ASSERT_EQ(yobl_ocr_extract_data(Word(400), Word(Pack(2000, 2000)), Word(Pack(3000, 3000)), nullptr, Word(0), &p.doc,
                                    &none),
              0u);
    EXPECT_EQ(none.word_count, 0);
    // Only marks: no word either.
    DocChar* marks[1] = {p.chars[1]};
    // Goes past the area selection and hands the space over directly, so the function itself must
    // refuse to build a word from marks alone.
    ASSERT_EQ(ext_SetAllData(marks, 1, &none), 0);
    EXPECT_EQ(none.word_count, 0);
}

// The export accepts a character without a region, but the word run hides it from data words, so
// the same kind of page gives one character here instead of two.
TEST(WordRun, DataWordsSeeOnlyCharactersOfARegionAndTheCountIsRestored) {
    Page p;
    p.Add('1', {100, 100, 130, 140});
    p.Add('2', {140, 100, 170, 140}, false);  // added by the word-area recognition
    DataExtractInfo data[1]{};
    data[0].mode = 1;
    // No item words and one data word, so the result depends on the data path alone.
    YOBLOCR_KEYWORD def{nullptr, 0, data, 1};
    ASSERT_EQ(extract_word_run(400, Pack(0, 0), Pack(1000, 1000), nullptr, 0, &p.doc, &def, 1, 2), 0);
    // The count must be back at 2 after the run: later users of the document, the destructor of
    // Page among them, walk the list by this count and would miss the second character.
    EXPECT_EQ(p.doc.char_count, 2u);
    ASSERT_EQ(data[0].word_count, 1);
    EXPECT_EQ(data[0].words[0].char_count, 1);
    ext_FreeCharInfo(nullptr, 0, data, 1);
    auto* heap = static_cast<DataExtractInfo*>(tracked_calloc(1, sizeof(DataExtractInfo), __FILE__, __LINE__));
    *heap = data[0];
    ext_FreeData(heap, 1);
}

// Follows one list through its whole upkeep: five fresh characters lose two to the old page and
// one to a double, the remaining two are appended to the old two, and the cut then removes one
// that no word uses.
TEST(CharacterLists, DuplicatesEquivalentsMergeAndCut) {
    Page old_page, fresh;
    old_page.Add('A', {100, 100, 130, 140});
    old_page.Add('B', {200, 100, 230, 140});
    fresh.Add('X', {100, 100, 130, 140});  // same box, other code: dropped
    fresh.Add('B', {205, 105, 235, 145});  // overlaps B with its code: dropped
    fresh.Add('C', {300, 100, 330, 140});
    fresh.Add('C', {300, 100, 330, 140});  // its own double
    fresh.Add('D', {400, 100, 430, 140});
    // The functions below free characters and may replace the array, so it must come from the
    // tracked allocator and not from a vector.
    fresh.OwnList();
    // The document must lead to its line, or the line's own list would keep pointers to characters
    // that were freed.
    DocLine* lines[1] = {&fresh.line};
    fresh.doc.lines = lines;
    fresh.doc.line_count = 1;
    // X and the shifted B go, which leaves C, C and D. The double C is no concern of this step, as
    // it compares the fresh page with the old one.
    ASSERT_EQ(ext_DeleteDuplicateCharacter(&old_page.doc, &fresh.doc, 0), 0);
    ASSERT_EQ(fresh.doc.char_count, 3u);
    EXPECT_EQ(fresh.line.char_count, 3u);  // the freed ones left the line too
    ASSERT_EQ(ext_DeleteEquivalentCharacter(&fresh.doc), 0);
    ASSERT_EQ(fresh.doc.char_count, 2u);
    EXPECT_EQ(fresh.doc.chars[0]->result[0], 'C');
    EXPECT_EQ(fresh.doc.chars[1]->result[0], 'D');
    EXPECT_EQ(fresh.line.char_count, 2u);
    DocChar** merged = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(ext_AddOcrCharacter(&old_page.doc, &fresh.doc, &merged, &n), 0);
    ASSERT_EQ(n, 4u);
    // The merged list holds the same pointers as the two pages, old ones first, so from here on
    // each character is reachable from two lists and must be freed through one of them.
    EXPECT_EQ(merged[2], fresh.doc.chars[0]);
    EXPECT_EQ(merged[2]->block, nullptr);  // no region
    // Keep, from index 2 on, the characters an item word uses: "D".
    void* used[1] = {merged[3]};
    ExtractedWord word{};
    word.chars = used;
    word.char_count = 1;
    ItemExtractInfo item{};
    item.words = &word;
    item.word_count = 1;
    YOBLOCR_KEYWORD def{&item, 1, nullptr, 0};
    DocumentStructure target{};
    target.chars = merged;
    target.char_count = n;
    ext_cut_chars(&target, &def, 1, 4);  // first index at the count: nothing changes
    EXPECT_EQ(target.char_count, 4u);
    // Index 2 protects A and B although no word uses them. From there on C is unused and goes, and
    // D moves from index 3 to 2, so the count falls from 4 to 3.
    ext_cut_chars(&target, &def, 1, 2);
    ASSERT_EQ(target.char_count, 3u);
    EXPECT_EQ(target.chars[2], used[0]);
    // The fresh page's list now stands in the merged one; release through it.
    fresh.doc.char_count = 0;
    // With both counts at 0 the Page destructors free no characters; the loop below does so once
    // for those left in the target.
    old_page.doc.char_count = 0;
    for (uint32_t i = 0; i < target.char_count; ++i) tracked_free(target.chars[i], __FILE__, __LINE__);
    tracked_free(merged, __FILE__, __LINE__);
}

// One occurrence record of a pattern over document characters.
struct Occurrences {
    KeywordPattern p{};
    // These vectors own the storage that p points into. Tests may assign new values of the same
    // size, but a longer list could move a buffer and leave p with a stale pointer; a copied
    // Occurrences would still point into its source.
    std::vector<PatternChar> chars;
    std::vector<int32_t> scores, flags;
    // Indexed by pattern position first and occurrence second: index[c][o] is the document index
    // of the character matched at position c, or -1 for a miss.
    std::vector<std::vector<int32_t>> index, rank;
    std::vector<uint16_t> boxes, boxes2;
    Occurrences(int32_t length, int32_t occurrences)
        : chars(static_cast<size_t>(length)),
          scores(static_cast<size_t>(occurrences)),
          flags(static_cast<size_t>(occurrences)),
          index(static_cast<size_t>(length), std::vector<int32_t>(static_cast<size_t>(occurrences), -1)),
          rank(static_cast<size_t>(length), std::vector<int32_t>(static_cast<size_t>(occurrences), 0)),
          boxes(static_cast<size_t>(occurrences) * 4),
          boxes2(static_cast<size_t>(occurrences) * 4) {
        for (int32_t c = 0; c < length; ++c) {
            // Position 0 expects 'a', position 1 'b' and so on, matching the letters that the
            // filter tests put on their pages.
            chars[c].code = static_cast<uint16_t>('a' + c);
            chars[c].matched_index = index[c].data();
            chars[c].matched_rank = rank[c].data();
        }
        p.chars = chars.data();
        p.char_count = length;
        p.scores = scores.data();
        p.occurrence_flags = flags.data();
        // The flat vector is viewed as rows of four, so p.boxes[o] is the box of occurrence o.
        p.boxes = reinterpret_cast<uint16_t(*)[4]>(boxes.data());
        p.boxes2 = reinterpret_cast<uint16_t(*)[4]>(boxes2.data());
        p.occurrence_count = occurrences;
    }
    // Both boxes start out equal, so a filter that moves only the second one shows up as a
    // difference.
    void Box(int32_t o, OcrBox b) {
        const uint16_t v[4] = {b.x1, b.y1, b.x2, b.y2};
        std::memcpy(p.boxes[o], v, sizeof v);
        std::memcpy(p.boxes2[o], v, sizeof v);
    }
};

TEST(ItemFilters, DuplicateOccurrencesKeepTheBetterOne) {
    Page page;
    DocChar* a = page.Add('a', {100, 100, 130, 140});
    DocChar* b = page.Add('b', {140, 100, 170, 140});
    // These values settle the tie below: occurrence 0 uses a with 5 and occurrence 1 uses b with
    // 9, so 5 < 9 drops occurrence 0.
    a->result_word = 5;
    b->result_word = 9;
    Occurrences o(1, 3);
    o.scores = {1, 1, 2};
    o.Box(0, {100, 100, 170, 140});
    o.Box(1, {100, 100, 170, 140});
    o.Box(2, {500, 100, 570, 140});
    // Occurrence 2 matches the same character as occurrence 0 but has another box, so it is no
    // duplicate and keeps its score.
    o.index[0] = {0, 1, 0};
    ASSERT_EQ(drop_duplicate_occurrences(&page.doc, &o.p, 1), 0);
    EXPECT_EQ(o.scores[0], 0);  // equal scores: the smaller sum of extra words goes
    EXPECT_EQ(o.scores[1], 1);
    EXPECT_EQ(o.scores[2], 2);
}

TEST(ItemFilters, CrowdedBoxesAndIrregularVerticalPitch) {
    Page page;
    // A vertical word a, b, c at a pitch of 50, then one at 300.
    page.Add('a', {100, 100, 140, 140});
    page.Add('b', {100, 150, 140, 190});
    page.Add('c', {100, 200, 140, 240});
    page.Add('d', {100, 500, 140, 540});
    Occurrences o(4, 2);
    o.scores = {4, 3};
    // Occurrence 0 takes in d, giving steps of 50, 50 and 300; occurrence 1 misses d, so its steps
    // are 50 and 50 and it survives.
    o.index = {{0, 0}, {1, 1}, {2, 2}, {3, -1}};
    ASSERT_EQ(reject_irregular_vertical_pitch(&page.doc, &o.p, 1, kColumnPitchRatio), 0);
    EXPECT_EQ(o.scores[0], 0);  // 300 after 50: more than 2.1 times
    EXPECT_EQ(o.scores[1], 3);
    // Crowding: four foreign characters inside a box of a one-character miss.
    Page crowd;
    crowd.Add('a', {100, 100, 130, 140});
    // x takes the values 140, 170, 200 and 230; the last character ends at 255, well inside the
    // box that ends at 300.
    for (uint16_t x = 140; x < 260; x += 30) crowd.Add('x', {x, 100, static_cast<uint16_t>(x + 25), 140});
    Occurrences c(2, 1);
    c.scores = {1};
    // Position 1 is a miss, so one of two positions is matched, and neither the pattern nor the
    // match accounts for the four x characters.
    c.index = {{0}, {-1}};
    c.Box(0, {90, 90, 300, 150});
    ASSERT_EQ(reject_crowded_matches(&crowd.doc, &c.p, 1), 0);
    EXPECT_EQ(c.scores[0], 0);  // 4 > 3 x (2 - 1)
}

TEST(ItemFilters, HorizontalOccurrencesExtendOverAMissingLastCharacter) {
    Page page;
    page.Add('a', {100, 100, 130, 140});
    page.Add('b', {150, 100, 180, 140});
    page.Add('c', {200, 100, 230, 140});  // one pitch to the right
    Occurrences o(3, 1);
    o.scores = {2};
    // c stands on the page but is recorded as missed. a and b start at 100 and 150, so a pitch of
    // 50 expects the last character at 200, just where c begins.
    o.index = {{0}, {1}, {-1}};
    o.Box(0, {100, 100, 180, 140});
    const int32_t blocks[3] = {1, 1, 1};
    ASSERT_EQ(extend_horizontal_occurrence_ends(&o.p, 1, &page.doc, blocks), 0);
    EXPECT_EQ(o.p.boxes[0][2], 180);   // the box stays
    EXPECT_EQ(o.p.boxes2[0][2], 230);  // the second box reaches c
    // Into the item's words: one slot per position.
    ItemExtractInfo item{};
    ASSERT_EQ(ext_SetItemExtractInfo(page.doc.chars, 3, &o.p, 1, &item, 0), 0);
    ASSERT_EQ(item.word_count, 1);
    const ExtractedWord& w = item.words[0];
    EXPECT_EQ(w.char_count, 3);
    // An item word points at the page's own characters, unlike the copies in a whole-area data
    // word, so the page must outlive the item.
    EXPECT_EQ(w.chars[1], page.chars[1]);
    // A missed position keeps an empty slot so that slot numbers go on matching pattern positions;
    // readers have to check for null.
    EXPECT_EQ(w.chars[2], nullptr);
    EXPECT_EQ(w.position_sources[2], 0);
    EXPECT_FLOAT_EQ(w.match_ratio, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(w.span_ratio, 1.0f);
    EXPECT_EQ(w.box2[2], 230);
    ext_FreeCharInfo(&item, 1, nullptr, 0);
    auto* heap = static_cast<ItemExtractInfo*>(tracked_calloc(1, sizeof(ItemExtractInfo), __FILE__, __LINE__));
    *heap = item;
    ext_FreeItem(heap, 1);
}

TEST(ItemFilters, LineNeighboursAndVerticalIntrusions) {
    Page page;
    page.Add('a', {100, 100, 130, 140});
    page.Add('b', {140, 100, 170, 140});
    page.Add('c', {180, 100, 210, 140});
    std::vector<int32_t> before(3), after(3);
    find_line_neighbours(&page.doc, before.data(), after.data(), 0);
    // The neighbours are indices into the document's character list, with -1 at either end of the
    // line.
    EXPECT_EQ(before[0], -1);
    EXPECT_EQ(before[1], 0);
    EXPECT_EQ(after[1], 2);
    EXPECT_EQ(after[2], -1);
    // A vertical match a over b with a character between them.
    Page v;
    v.Add('a', {100, 100, 140, 140});
    // x fills 150 to 160, between the bottom of a at 140 and the top of b at 170, and lies within
    // their width.
    v.Add('x', {105, 150, 135, 160});
    v.Add('b', {100, 170, 140, 210});
    Occurrences o(2, 1);
    o.scores = {2};
    // The match uses indices 0 and 2 and steps over x at index 1; both letters fit, yet the score
    // still drops to 0.
    o.index = {{0}, {2}};
    ASSERT_EQ(reject_intruded_vertical_matches(&v.doc, &o.p, 1, 0), 0);
    EXPECT_EQ(o.scores[0], 0);
}

// The item search of a kind other than 0 keeps a middle character only
// beside a neighbour of its line that matches the next or previous one; a
// character without a line (a document whose lines were released) has
// nothing to be judged by and stays.
TEST(ItemFilters, TheLineNeighbourFilterJudgesOnlyCharactersOfALine) {
    char text[] = "abc";
    DocLine alone{};
    struct Case {
        const char* what;
        int lines;  // 0 none, 1 one line, 2 b on a line of its own
        bool b_matched;
    };
    for (const Case c : {Case{"one line", 1, true}, Case{"no lines", 0, true}, Case{"b alone", 2, false}}) {
        SCOPED_TRACE(c.what);
        Page page;
        page.Add('a', {100, 100, 130, 140});
        DocChar* b = page.Add('b', {140, 100, 170, 140});
        page.Add('c', {180, 100, 210, 140});
        // A null line stands for a document whose lines were released; the other two cases keep
        // the line they have.
        for (DocChar* ch : page.chars) ch->line = c.lines == 0 ? nullptr : ch->line;
        if (c.lines == 2) {
            b->line = &alone;
            // Points at b's entry in the page's vector, so this line has b as its only character
            // and offers no neighbour to confirm it.
            alone.chars = &page.chars[1];
            alone.char_count = 1;
        }
        ItemExtractInfo item{};
        item.text = text;
        item.consistency_param = 1000;
        // Without b two of three characters match, about 667 permille, which is above 500. The
        // word therefore survives in each case, and only its middle slot tells the cases apart.
        item.min_match_permille = 500;
        ASSERT_EQ(sub_extract_item(400, page.chars.data(), 3, &page.doc, &item, 1), 0);
        ASSERT_EQ(item.word_count, 1);
        EXPECT_EQ(item.words[0].chars[1] != nullptr, c.b_matched);
        ext_FreeCharInfo(&item, 1, nullptr, 0);
        auto* heap = static_cast<ItemExtractInfo*>(tracked_calloc(1, sizeof(ItemExtractInfo), __FILE__, __LINE__));
        *heap = item;
        // text is a local array and not a tracked block, so the pointer is cleared before the
        // record goes to ext_FreeItem.
        heap->text = nullptr;
        ext_FreeItem(heap, 1);
    }
}

TEST(ExtendedKeyword, AMissingDefinitionFileStillLeavesAPageAndTheTimings) {
    const std::string dir = plat::test::MakeTempDir("kw");
    const std::filesystem::path before = std::filesystem::current_path();
    // The new directory holds no definition file, and the timing file is looked for by a relative
    // name, so the working directory decides both halves of this test.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    DocumentImage image{};
    image.size = sizeof image;
    image.resolution = 400;
    const DocumentInput input{&image, nullptr, 0};
    DocumentOptions options{};
    options.size = sizeof options;
    for (const int on : {0, 1}) {
        profile_set_enabled(on);
        // Clears a file from an earlier pass, so that its existence afterwards speaks for this
        // pass alone.
        std::filesystem::remove("KeyWordTime.csv");
        DocumentStructure* doc = nullptr;
        EXPECT_EQ(yobl_ext_ocr_extract_keyword(&input, &options, &doc), 0x10000u);
        ASSERT_NE(doc, nullptr);
        EXPECT_NE(doc->root, nullptr);
        EXPECT_EQ(std::filesystem::exists("KeyWordTime.csv"), on == 1);
        // The call reports an error but still hands out a document, so the caller has to free it
        // on this path too.
        yobl_ocr_free_document_structure(doc, nullptr);
    }
    profile_set_enabled(0);
    std::filesystem::current_path(before);
}

TEST(DataWordRecords, AlternativesBecomeTheWorkPatternAndConditions) {
    // The '*' becomes a position with code 0; the other letters are widened to full-width codes.
    char first[] = "12*", second[] = "AB";
    uint8_t kinds1[] = {1}, kinds2[] = {2, 8};
    uint16_t codes1[] = {'-'};
    DataCharInfo alts[2] = {{first, kinds1, 1, codes1, 1, 1, 0}, {second, kinds2, 2, nullptr, 0, 1, 0}};
    DataExtractInfo data{};
    data.alternatives = alts;
    data.alternative_count = 2;
    KeywordWork work{};
    work.spec_count = 2;
    // The arrays come zeroed from the tracked allocator because free_keyword_work releases them at
    // the end, along with what the calls below attach.
    work.specs = static_cast<KeywordSpec*>(tracked_calloc(2, sizeof(KeywordSpec), __FILE__, __LINE__));
    work.data_specs = static_cast<KeywordDataSpec*>(tracked_calloc(2, sizeof(KeywordDataSpec), __FILE__, __LINE__));
    ASSERT_EQ(ext_SetDateItem(&data, &work.specs[0], &work.data_specs[0]), 0);
    const KeywordPattern& p = work.data_specs[0].patterns[0];
    // The alternatives are joined end to end: three positions from "12*" and two from "AB", so B
    // stands at index 4.
    ASSERT_EQ(p.char_count, 5);
    EXPECT_EQ(p.chars[0].code, 0x8250);  // full-width 1
    EXPECT_EQ(p.chars[2].code, 0);       // the wildcard
    EXPECT_EQ(p.chars[4].code, 0x8261);  // full-width B
    EXPECT_EQ(work.specs[0].classes[kClassNum][0], 1);
    EXPECT_EQ(work.specs[0].classes[kClassNum][1], 1);
    EXPECT_EQ(work.specs[0].classes[kClassAlp][0], 0);  // only the first alternative's kinds
    ASSERT_EQ(work.specs[0].extra_count, 1);
    // The extra character keeps its half-width code, unlike the pattern's letters.
    EXPECT_EQ(work.specs[0].extra_chars[0], '-');
    // The variant with an index takes that alternative alone: index 1 gives the two positions of
    // "AB" and the classes of its own kinds, 2 and 8.
    ASSERT_EQ(ext_SetDateItemHier(&data, &work.specs[1], &work.data_specs[1], 1), 0);
    EXPECT_EQ(work.data_specs[1].patterns[0].char_count, 2);
    EXPECT_EQ(work.specs[1].classes[kClassAlp][0], 1);
    EXPECT_EQ(work.specs[1].classes[kClassAny][1], 1);
    EXPECT_EQ(work.specs[1].classes[kClassDat][0], 0);
    // Index 2 is one past the last of two alternatives and is refused with an error code.
    EXPECT_EQ(ext_SetDateItemHier(&data, &work.specs[1], &work.data_specs[1], 2), 0x10000);
    free_keyword_work(&work);
}

TEST(DataWordRecords, OccurrencesBecomeWordsWithTheirChains) {
    Page page;
    page.Add('N', {100, 100, 130, 140});
    page.Add('1', {140, 100, 170, 140});
    page.Add('2', {175, 100, 205, 140});
    Occurrences o(3, 2);
    // Code 0 takes this position out of the match ratio, leaving positions 0 and 2 as the coded
    // ones.
    o.chars[1].code = 0;  // a wildcard
    o.scores = {1, 0};
    o.index = {{0, 0}, {1, 1}, {-1, -1}};
    o.rank[0] = {1, 0};
    o.Box(0, {100, 100, 205, 140});
    ExtractWordEntry entries[2] = {{'N', 0, 0, 1, {100, 100, 130, 140}}, {0, 1, 0, 0, {140, 100, 205, 140}}};
    uint16_t number_chars[2] = {1, 2}, ranks[2] = {0, 0};
    // The links index the number list, not the page: entry 0 leads to entry 1, and -1 ends the
    // chain both ways. Entries 0 and 1 stand for page characters 1 and 2.
    int32_t next[2] = {1, -1}, prev[2] = {-1, 0}, group[2] = {0, 0}, heads[1] = {0};
    // This record borrows local arrays, so it must not be passed to free_keyword_work as in the
    // test above.
    KeywordDataSpec work{};
    work.patterns = &o.p;
    work.pattern_count = 1;
    work.entries = entries;
    work.entry_count = 2;
    work.numbers.chars = number_chars;
    work.numbers.ranks = ranks;
    work.numbers.count = 2;
    work.numbers.next = next;
    work.numbers.prev = prev;
    work.numbers.group = group;
    work.numbers.heads = heads;
    work.numbers.group_count = 1;
    const int32_t blocks[3] = {1, 1, 2};
    DataExtractInfo data{};
    ASSERT_EQ(ext_SetDataExtractInfo(page.doc.chars, 3, blocks, &work, &data), 0);
    ASSERT_EQ(data.word_count, 1);  // the second occurrence scored 0
    const ExtractedWord& w = data.words[0];
    // Three characters and three positions agree by coincidence: the characters are N, 1 and 2,
    // while the positions are N, the wildcard that takes both digits, and a miss.
    ASSERT_EQ(w.char_count, 3);
    EXPECT_EQ(w.chars[0], page.chars[0]);
    EXPECT_EQ(w.chars[2], page.chars[2]);
    EXPECT_EQ(w.scores[0], 1);
    EXPECT_EQ(w.chained_count, 2);
    EXPECT_EQ(w.position_count, 3);
    // The sources tell the positions apart: 1 for the coded match, 2 for the wildcard filled from
    // the chain, 0 for the miss.
    EXPECT_EQ(w.position_sources[0], 1);
    EXPECT_EQ(w.position_sources[1], 2);
    EXPECT_EQ(w.position_sources[2], 0);
    EXPECT_EQ(w.char_sources[1], 2);
    EXPECT_FLOAT_EQ(w.match_ratio, 0.5f);  // one of two coded positions
    EXPECT_FLOAT_EQ(w.span_ratio, 1.0f);
    // The characters carry the block numbers 1, 1 and 2, so there are two distinct values and the
    // word is marked as having more than one.
    EXPECT_EQ(w.distinct, 2);
    EXPECT_EQ(w.multi_value, 1);
    EXPECT_EQ(w.box[2], 205);
    ext_FreeCharInfo(nullptr, 0, &data, 1);
    auto* heap = static_cast<DataExtractInfo*>(tracked_calloc(1, sizeof(DataExtractInfo), __FILE__, __LINE__));
    *heap = data;
    ext_FreeData(heap, 1);
}

}  // namespace
