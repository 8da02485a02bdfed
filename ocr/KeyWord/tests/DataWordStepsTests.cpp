// The data-word steps of word extraction on lines of characters laid out
// by code: number chains, their length filter, merged number tables, entry
// ranges, wildcard filling, all-wildcard patterns and the gap test.
#include "ocr/KeyWord/DataWordSteps.h"

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// A page line of characters at 400 dpi, 30 pixels wide with gaps given.
struct Line {
    // A deque, since emplace_back at its end leaves the existing elements where they are: the
    // pointers kept in list and those Add returns stay valid as the line grows. A vector could
    // move the characters and leave them dangling.
    std::deque<DocChar> chars;
    std::vector<DocChar*> list;
    DocumentStructure doc{};
    // The right edge of the last box, or the line's start before the first one. A first Add with
    // gap 0 covers 100 to 130, and the next with the default gap of 5 covers 135 to 165.
    uint16_t x = 100;
    DocChar* Add(uint16_t code, uint16_t gap_before = 5, uint16_t y = 100) {
        x = static_cast<uint16_t>(x + gap_before);
        DocChar& c = chars.emplace_back();
        c.result[0] = code;
        c.box = {x, y, static_cast<uint16_t>(x + 30), static_cast<uint16_t>(y + 40)};
        x = static_cast<uint16_t>(x + 30);
        list.push_back(&c);
        // Set anew on each call, because push_back may have moved the pointer array that doc.chars
        // points to.
        doc.chars = list.data();
        doc.char_count = static_cast<uint32_t>(list.size());
        return &c;
    }
};

// Owns the four arrays one ext_MakeTrueLink call hands out. The destructor releases them even when
// a failed ASSERT leaves the test early.
struct Links {
    int32_t *next = nullptr, *prev = nullptr, *group = nullptr, *heads = nullptr;
    int32_t groups = 0;
    ~Links() {
        for (int32_t* p : {next, prev, group, heads}) tracked_free(p, __FILE__, __LINE__);
    }
};

TEST(TrueLink, DigitRunsChainWithinTheMergeGap) {
    struct Case {
        uint16_t gap;   // between "12" and "34"
        int32_t merge;  // at 400 dpi
        int32_t groups;
    } cases[] = {{20, 100, 1}, {150, 100, 2}, {60, 50, 2}, {40, 50, 1}};
    // The gaps 20 and 40 lie within their merge distances of 100 and 50, while 150 and 60 lie
    // beyond theirs. The 60 would chain under a distance of 100, so the pair of cases shows that
    // the argument decides and not a fixed limit.
    for (const Case& c : cases) {
        Line l;
        l.Add('1', 0);
        l.Add('2');
        l.Add('3', c.gap);
        l.Add('4');
        const uint16_t numbers[4] = {0, 1, 2, 3};
        Links k;
        ASSERT_EQ(ext_MakeTrueLink(400, &l.doc, numbers, 4, &k.next, &k.prev, &k.group, &k.heads, &k.groups, nullptr,
                                   0, c.merge),
                  0);
        EXPECT_EQ(k.groups, c.groups) << c.gap << " " << c.merge;
        // These links hold in each case: "1" and "2" stand 5 pixels apart, well within either
        // merge distance.
        EXPECT_EQ(k.heads[0], 0);
        EXPECT_EQ(k.next[0], 1);
        EXPECT_EQ(k.prev[1], 0);
        // A second head exists only when the gap split the line. It is position 2, the "3".
        if (c.groups == 2) {
            EXPECT_EQ(k.heads[1], 2);
        }
    }
}

TEST(TrueLink, ForeignCharactersAndTextBlocksBreakChains) {
    // The boxes run 100 to 130, 132 to 162, 164 to 194 and 199 to 229. From "1" to "2" is 34
    // pixels, within the merge distance of 100, so it is the "-" between them that breaks the
    // chain.
    Line l;
    l.Add('1', 0);
    l.Add('-', 2);  // nearer than the next digit
    l.Add('2', 2);
    l.Add('3', 5);
    // Indices into the line's characters, passing over the "-" at 1. The links count in positions
    // of this array instead: next[1] == 2 leads from "2" to "3", which are characters 2 and 3.
    const uint16_t numbers[3] = {0, 2, 3};
    Links k;
    ASSERT_EQ(ext_MakeTrueLink(400, &l.doc, numbers, 3, &k.next, &k.prev, &k.group, &k.heads, &k.groups, nullptr, 0, 100),
              0);
    EXPECT_EQ(k.groups, 2);  // "1" and "23"
    EXPECT_EQ(k.next[0], -1);
    EXPECT_EQ(k.next[1], 2);
    // Two cells: the digits of different text blocks never chain.
    const int32_t blocks[4] = {1, 1, 1, 2};
    Links cell;
    // The block list has one value per character of the line, not per number. "3" is alone in
    // block 2, so the chain "23" of the first call splits as well and three groups are left.
    ASSERT_EQ(ext_MakeTrueLink(400, &l.doc, numbers, 3, &cell.next, &cell.prev, &cell.group, &cell.heads, &cell.groups,
                               blocks, 1, 100),
              0);
    EXPECT_EQ(cell.groups, 3);
}

TEST(ChainLength, ShortAndLongChainsAreRemoved) {
    // Chains 0-1, 2-3-4, 5.
    int32_t next[6] = {1, -1, 3, 4, -1, -1}, prev[6] = {-1, 0, -1, 2, 3, -1}, group[6] = {0, 0, 1, 1, 1, 2};
    int32_t heads[3] = {0, 2, 5}, count = 3;
    // The chains have 2, 3 and 1 members, so a minimum of 2 removes only the last. Its member gets
    // group -1, while the other chains keep their numbers and heads.
    ASSERT_EQ(filter_chain_length(next, prev, group, heads, &count, 2, -1), 0);  // no upper bound
    EXPECT_EQ(count, 2);
    EXPECT_EQ(heads[1], 2);
    EXPECT_EQ(group[4], 1);
    EXPECT_EQ(group[5], -1);
    // Works on the arrays the first call changed. With both bounds at 3 the chain 0-1 goes and its
    // link is cut, and chain 2-3-4 moves up from group 1 to group 0. Its head stays 2: groups are
    // renumbered, members never move.
    ASSERT_EQ(filter_chain_length(next, prev, group, heads, &count, 3, 3), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(heads[0], 2);
    EXPECT_EQ(group[2], 0);
    EXPECT_EQ(next[0], -1);
}

// An entry list of n number groups laid out left to right with the gaps given.
std::vector<ExtractWordEntry> Groups(std::vector<uint16_t> x1s, uint16_t width = 60) {
    std::vector<ExtractWordEntry> e;
    // Kind 1 marks a number group; the tests set kind 0 to turn an entry into a single character.
    // The third value is the entry's own index, taken before it is appended. An x of 150 gives a
    // box from 150 to 210 at the default width.
    for (uint16_t x : x1s) e.push_back({0, 1, static_cast<int32_t>(e.size()), 0, {x, 100, static_cast<uint16_t>(x + width), 140}});
    return e;
}

// A keyword pattern with the storage its pointers need. Code 0 stands for a wildcard, and the
// destructor releases the per-occurrence arrays, whether they were allocated here or by the step
// under test.
struct Pattern {
    KeywordPattern p{};
    std::vector<PatternChar> chars;
    explicit Pattern(std::vector<uint16_t> codes, int32_t occurrences) : chars(codes.size()) {
        for (size_t i = 0; i < codes.size(); ++i) chars[i].code = codes[i];
        p.chars = chars.data();
        p.char_count = static_cast<int32_t>(codes.size());
        // With 0 occurrences nothing is allocated, which is the state ext_AddKeyWordOnlyNumber is
        // given: it creates the occurrences itself.
        if (occurrences > 0) {
            p.occurrence_count = occurrences;
            p.scores = static_cast<int32_t*>(tracked_calloc(static_cast<size_t>(occurrences), sizeof(int32_t), __FILE__, __LINE__));
            for (auto& c : chars) {
                c.matched_index = static_cast<int32_t*>(tracked_malloc(static_cast<size_t>(occurrences) * sizeof(int32_t), __FILE__, __LINE__));
                c.matched_rank = static_cast<int32_t*>(tracked_calloc(static_cast<size_t>(occurrences), sizeof(int32_t), __FILE__, __LINE__));
                // Unmatched has to be -1, because 0 is a valid entry index; the malloc'd array
                // holds no defined values before this loop.
                for (int32_t o = 0; o < occurrences; ++o) c.matched_index[o] = -1;
            }
        }
    }
    ~Pattern() {
        tracked_free(p.scores, __FILE__, __LINE__);
        for (auto& c : chars) {
            tracked_free(c.matched_index, __FILE__, __LINE__);
            tracked_free(c.matched_rank, __FILE__, __LINE__);
        }
    }
};

TEST(WildcardPositions, ANumberGroupFillsEachWildcard) {
    // Entries: 0 "No" (single character), groups 1..3.
    std::vector<ExtractWordEntry> e = Groups({0, 150, 400});
    e[0].kind = 0;
    // Entry 0 now ends at 130, so group 1, from 150, is 20 pixels away and group 2, from 400, is
    // 270 away.
    e[0].box[2] = 130;
    // One range of entries per pattern character, both ends included: the wildcard may take entry
    // 1 or 2.
    const int32_t starts[2] = {1, 1}, ends[2] = {2, 2};
    {
        Pattern pat({0x826D, 0}, 1);  // "N" then a wildcard
        pat.p.scores[0] = 1;
        pat.chars[0].matched_index[0] = 0;
        ASSERT_EQ(fill_wildcard_positions(&pat.p, 1, e.data(), 400, starts, ends), 0);
        EXPECT_EQ(pat.chars[1].matched_index[0], 1);  // the group right after it
        // Filling a wildcard adds nothing to the score, which stays at the one matched letter.
        EXPECT_EQ(pat.p.scores[0], 1);
    }
    {
        // A fixed position the estimation left unmatched keeps the run open:
        // "N * N" with its last N unread is filled forwards from the first.
        const int32_t s4[3] = {1, 1, 0}, e4[3] = {2, 2, 0};
        Pattern pat({0x826D, 0, 0x826D}, 1);
        pat.p.scores[0] = 1;
        pat.chars[0].matched_index[0] = 0;
        ASSERT_EQ(fill_wildcard_positions(&pat.p, 1, e.data(), 400, s4, e4), 0);
        EXPECT_EQ(pat.chars[1].matched_index[0], 1);
        EXPECT_EQ(pat.chars[2].matched_index[0], -1);
        EXPECT_EQ(pat.p.scores[0], 1);
    }
    {
        // "*年*月*日" matched through 月 and 日 alone (年 read as another
        // character): both leading wildcards are filled backwards from 月,
        // over the unmatched 年. Entries: groups 0 ("2026"), 1 ("4"), 2
        // ("15"), then 月 and 日.
        std::vector<ExtractWordEntry> d = Groups({0, 300, 500}, 80);
        d.push_back({0x8c8e, 0, 3, 0, {390, 100, 460, 140}});
        d.push_back({0x93fa, 0, 4, 0, {590, 100, 660, 140}});
        // Every wildcard may take any of the three groups, so the choice rests on the boxes. The
        // list order does not help: both letters come after all groups in the list, yet stand
        // between and behind them on the line.
        const int32_t s6[6] = {0, 0, 0, 0, 0, 0}, e6[6] = {2, 2, 2, 2, 2, 2};
        Pattern pat({0, 0x944e, 0, 0x8c8e, 0, 0x93fa}, 1);
        pat.p.scores[0] = 2;
        pat.chars[3].matched_index[0] = 3;
        pat.chars[5].matched_index[0] = 4;
        ASSERT_EQ(fill_wildcard_positions(&pat.p, 1, d.data(), 400, s6, e6), 0);
        EXPECT_EQ(pat.p.scores[0], 2);
        // Group 1 ends at 380, 10 pixels before 月, and group 0 ends at 80, 220 before group 1,
        // still within the reach of 250. Group 2, between 月 and 日, goes to the last wildcard.
        EXPECT_EQ(pat.chars[0].matched_index[0], 0);
        EXPECT_EQ(pat.chars[1].matched_index[0], -1);
        EXPECT_EQ(pat.chars[2].matched_index[0], 1);
        EXPECT_EQ(pat.chars[4].matched_index[0], 2);
    }
    {
        // The trailing wildcard finds no group within 250 pixels: rejected.
        std::vector<ExtractWordEntry> far = Groups({0, 500});
        far[0].kind = 0;
        far[0].box[2] = 130;
        // The only entry on offer starts at 500, 370 pixels past the letter's right edge at 130.
        const int32_t s2[2] = {1, 1}, e2[2] = {1, 1};
        Pattern pat({0x826D, 0}, 1);
        pat.p.scores[0] = 1;
        pat.chars[0].matched_index[0] = 0;
        ASSERT_EQ(fill_wildcard_positions(&pat.p, 1, far.data(), 400, s2, e2), 0);
        // A rejected occurrence stays in the pattern, marked by the score -1.
        EXPECT_EQ(pat.p.scores[0], -1);
    }
    {
        // A leading wildcard is filled backwards from the matched entry.
        std::vector<ExtractWordEntry> g = Groups({100, 200});
        g[1].kind = 0;
        const int32_t s3[2] = {0, 0}, e3[2] = {0, 0};
        Pattern pat({0, 0x8e81}, 1);
        pat.p.scores[0] = 2;
        pat.chars[1].matched_index[0] = 1;
        ASSERT_EQ(fill_wildcard_positions(&pat.p, 1, g.data(), 400, s3, e3), 0);
        EXPECT_EQ(pat.chars[0].matched_index[0], 0);
    }
}

TEST(WildcardPositions, AllWildcardPatternsGetOneOccurrencePerGroup) {
    std::vector<ExtractWordEntry> e = Groups({100, 200, 700});
    const int32_t starts[1] = {0}, ends[1] = {2};
    Pattern pat({0}, 0);
    ASSERT_EQ(ext_AddKeyWordOnlyNumber(&pat.p, 1, e.data(), 400, starts, ends), 0);
    ASSERT_EQ(pat.p.occurrence_count, 3);
    for (int32_t o = 0; o < 3; ++o) {
        EXPECT_EQ(pat.p.scores[o], 1);
        EXPECT_EQ(pat.chars[0].matched_index[o], o);
    }
    // Two wildcards: the chain breaks where no group follows within reach.
    Pattern two({0, 0}, 0);
    const int32_t s2[2] = {0, 0}, e2[2] = {2, 2};
    ASSERT_EQ(ext_AddKeyWordOnlyNumber(&two.p, 1, e.data(), 400, s2, e2), 0);
    // Each group still starts an occurrence, and those that cannot be completed are kept with
    // score -1. Group 1 starts 40 pixels after group 0 ends; group 2 has no group after it at all.
    ASSERT_EQ(two.p.occurrence_count, 3);
    EXPECT_EQ(two.p.scores[0], 1);
    EXPECT_EQ(two.chars[1].matched_index[0], 1);
    EXPECT_EQ(two.p.scores[1], -1);  // 700 is 440 beyond
    EXPECT_EQ(two.p.scores[2], -1);
}

TEST(OccurrenceGaps, MatchesTooFarApartAreRejected) {
    std::vector<ExtractWordEntry> e = Groups({100, 200, 500});
    Pattern pat({1, 2, 3}, 2);
    // Both occurrences start with the same score, so only the gaps can tell them apart.
    pat.p.scores[0] = pat.p.scores[1] = 3;
    // Occurrence 0: 0 and 1 (gap 40); occurrence 1: 0, skip, 2 (gap 340 > 100 x 3).
    pat.chars[0].matched_index[0] = 0;
    pat.chars[1].matched_index[0] = 1;
    pat.chars[0].matched_index[1] = 0;
    pat.chars[2].matched_index[1] = 2;
    ASSERT_EQ(check_occurrence_gaps(400, &pat.p, 1, e.data(), 100), 0);
    EXPECT_EQ(pat.p.scores[0], 3);
    EXPECT_EQ(pat.p.scores[1], -1);
}

TEST(NumberTables, AlternativesMergeWithShiftedLinks) {
    // The table arrays come from the tracked allocator because free_number_tbl releases them at
    // the end of the test.
    auto ints = [](std::initializer_list<int32_t> v) {
        auto* p = static_cast<int32_t*>(tracked_malloc(v.size() * sizeof(int32_t), __FILE__, __LINE__));
        std::copy(v.begin(), v.end(), p);
        return p;
    };
    auto u16 = [](std::initializer_list<uint16_t> v) {
        auto* p = static_cast<uint16_t*>(tracked_malloc(v.size() * sizeof(uint16_t), __FILE__, __LINE__));
        std::copy(v.begin(), v.end(), p);
        return p;
    };
    KeywordDataSpec alts[2]{};
    KeywordPattern pats[2]{};
    PatternChar pc[3]{};
    // The two patterns share one array: pc[0] and pc[1] belong to the first, pc[2] to the second.
    // The start and end ranges below therefore have three elements.
    pats[0].chars = pc;
    pats[0].char_count = 2;
    pats[1].chars = pc + 2;
    pats[1].char_count = 1;
    for (int a = 0; a < 2; ++a) {
        alts[a].patterns = &pats[a];
        alts[a].pattern_count = 1;
    }
    NumberTbl& t0 = alts[0].numbers;
    t0.chars = u16({4, 5});
    t0.ranks = u16({0, 1});
    t0.count = 2;
    t0.next = ints({1, -1});
    t0.prev = ints({-1, 0});
    t0.group = ints({0, 0});
    t0.heads = ints({0});
    t0.group_count = 1;
    NumberTbl& t1 = alts[1].numbers;
    t1.chars = u16({7, 8, 9});
    t1.ranks = u16({0, 0, 0});
    t1.count = 3;
    t1.next = ints({-1, 2, -1});
    t1.prev = ints({-1, -1, 1});
    t1.group = ints({0, 1, 1});
    t1.heads = ints({0, 1});
    t1.group_count = 2;
    // Only the first group has a box list; the second has count 0 and a null pointer from calloc.
    // The first table has no box arrays at all, so the merge also has to cope with that mix.
    t1.group_box_counts = ints({1, 0});
    t1.group_boxes = static_cast<uint16_t(**)[4]>(tracked_calloc(2, sizeof(uint16_t(*)[4]), __FILE__, __LINE__));
    t1.group_boxes[0] = static_cast<uint16_t(*)[4]>(tracked_calloc(1, sizeof(uint16_t[4]), __FILE__, __LINE__));
    // A marker value, to recognise this box after the merge.
    t1.group_boxes[0][0][2] = 77;
    KeywordDataSpec work{};
    // Ten entries come before the number groups, so merged group g is entry 10 + g in the ranges
    // below.
    work.entry_count = 10;
    ASSERT_EQ(ext_HierToOne(&work, alts, 2), 0);
    const NumberTbl& w = work.numbers;
    ASSERT_EQ(w.count, 5);
    ASSERT_EQ(w.group_count, 3);
    // Numbers of the second table move up by 2 and its groups by 1. Its link 1 to 2 becomes 3 to
    // 4, its head 1 becomes 3, and its group 1 becomes 2. The character indices themselves are
    // copied unshifted.
    EXPECT_EQ(w.chars[3], 8);
    EXPECT_EQ(w.next[0], 1);
    EXPECT_EQ(w.next[3], 4);
    EXPECT_EQ(w.prev[4], 3);
    EXPECT_EQ(w.group[4], 2);
    EXPECT_EQ(w.heads[2], 3);
    EXPECT_EQ(w.group_boxes[1][0][2], 77);
    int32_t *starts = nullptr, *ends = nullptr;
    ASSERT_EQ(ext_ExtractWordStartEnd(&starts, &ends, &work, alts, 2), 0);
    // The first alternative has one group, entry 10, for both its characters. The second has two,
    // entries 11 to 12.
    EXPECT_EQ(starts[0], 10);
    EXPECT_EQ(ends[1], 10);
    EXPECT_EQ(starts[2], 11);
    EXPECT_EQ(ends[2], 12);
    tracked_free(starts, __FILE__, __LINE__);
    tracked_free(ends, __FILE__, __LINE__);
    // Each table is released on its own, so the merged one must share no array with its sources.
    free_number_tbl(&work.numbers);
    free_number_tbl(&t0);
    free_number_tbl(&t1);
}

TEST(LineMates, CandidatesWithoutAPartnerOnTheLineAreDropped) {
    // Entries: "1" at 100, "2" at 140 (same line), "2" at 140 on another line.
    std::vector<ExtractWordEntry> e = {{'1', 0, 0, 0, {100, 100, 130, 140}},
                                       {'2', 0, 1, 0, {140, 100, 170, 140}},
                                       {'2', 0, 2, 0, {140, 400, 170, 440}}};
    KeywordPattern p{};
    PatternChar pc[2]{};
    pc[0].code = '1';
    pc[1].code = '2';
    auto list = [](std::initializer_list<uint16_t> v) {
        auto* q = static_cast<uint16_t*>(tracked_malloc(v.size() * sizeof(uint16_t), __FILE__, __LINE__));
        std::copy(v.begin(), v.end(), q);
        return q;
    };
    pc[0].candidates = list({0});
    pc[0].candidate_count = 1;
    // Both candidates have the same code and the same x range. Only their height differs, 300
    // pixels, so the line alone decides which one is dropped.
    pc[1].candidates = list({1, 2});
    pc[1].candidate_count = 2;
    p.chars = pc;
    p.char_count = 2;
    // The sum of the candidate counts, 1 + 2; the step has to lower it to 2 along with the
    // shortened list.
    p.candidate_total = 3;
    ASSERT_EQ(ext_ReduceLabelExtractWord(e.data(), 400, &p, 1), 0);
    EXPECT_EQ(pc[1].candidate_count, 1);
    EXPECT_EQ(pc[1].candidates[0], 1);
    EXPECT_EQ(p.candidate_total, 2);
    // The pattern's own list joins the candidates of its characters in order, here entries 0 and
    // 1.
    EXPECT_EQ(p.candidates[1], 1);
    // The test never set the pattern's candidates and ranks; the step leaves them to the caller,
    // who releases them with the two lists made above.
    for (void* q : {static_cast<void*>(pc[0].candidates), static_cast<void*>(pc[1].candidates),
                    static_cast<void*>(p.candidates), static_cast<void*>(p.ranks)})
        tracked_free(q, __FILE__, __LINE__);
}

}  // namespace
