// The candidate post-check on measured characters: a frame of 100 x 100
// pixels with the ink placed in it, so that the context rules decide a
// known first code (あ low in its frame reads as the small ぁ, a narrow ★
// without full-width symbols is forbidden), and the list, the thread's
// context and the masks are checked after the call.
#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr uint32_t kAll = 0x1FFF;
constexpr uint16_t kA = 0x82A0, kSmallA = 0x829F, kStar = 0x8199;

using List = std::array<CandidatePair, kLineCandidates>;

class PostCheck : public testing::Test {
protected:
    void SetUp() override {
        saved_ = code_page_bits;
        code_page_bits = kCodePageShiftJis;
        work_.global = &global_;
        global_.category_word = kAll;
        work_.prev_code = work_.prev_code_saved = CODE_NONE;
    }
    void TearDown() override { code_page_bits = saved_; }

    // あ low in its frame: decided ぁ. A narrow cell (size 125) for ★.
    void Fix(List& list, const int16_t* ink, int size = 100) {
        checkchar2_fix_candidates(ink, frame_, list.data(), 1, kLineCandidates, size, nullptr, 0, &work_);
    }

    const int16_t frame_[4] = {0, 0, 99, 99};
    const int16_t low_[4] = {10, 50, 89, 99};
    const int16_t full_[4] = {0, 0, 99, 99};
    GlobalData global_{};
    RecognitionWork work_{};
    uint32_t saved_ = 0;
};

List Of(std::initializer_list<CandidatePair> pairs) {
    List l{};
    std::copy(pairs.begin(), pairs.end(), l.begin());
    return l;
}

TEST_F(PostCheck, TheDecidedCodeGoesInFrontWithADistanceFromTheFollowingEntries) {
    List one = Of({{kA, 300}});
    Fix(one, low_);
    EXPECT_EQ(one[0].code, kSmallA);
    EXPECT_EQ(one[0].dist, 225);  // 300 x 0.753, cut
    EXPECT_EQ(one[1].code, kA);
    EXPECT_EQ(one[1].dist, 300);
    EXPECT_EQ(one[2].code, 0);
    EXPECT_EQ(work_.prev_code, kSmallA);
    EXPECT_EQ(work_.prev_code_saved, kSmallA);
    EXPECT_EQ(work_.prev_dist, 300);  // the first distance before the change

    List two = Of({{kA, 300}, {kSmallA, 400}});
    Fix(two, low_);
    EXPECT_EQ(two[0].code, kSmallA);
    EXPECT_EQ(two[0].dist, 225);  // 300 x 300 / 400
    EXPECT_EQ(two[1].code, kA);
    EXPECT_EQ(two[2].code, kSmallA);  // the repeat is left to the unique-code pass

    // A full list loses its last entry.
    List full{};
    for (int i = 0; i < kLineCandidates; ++i) full[i] = {static_cast<uint16_t>(i ? 0x889F + i : kA), static_cast<uint16_t>(100 + 50 * i)};
    Fix(full, low_);
    EXPECT_EQ(full[0].code, kSmallA);
    EXPECT_EQ(full[0].dist, 100 * 100 / 150);
    EXPECT_EQ(full[1].code, kA);
    EXPECT_EQ(full[9].code, 0x889F + 8);

    // A list without any candidate is not reordered; it is a rejected character.
    List none{};
    Fix(none, low_);
    EXPECT_EQ(none[0].code, CODE_REJECT);
    EXPECT_EQ(none[1].code, 0);
}

TEST_F(PostCheck, AForbiddenFirstCodeIsRemovedAndTheContextBecomesNone) {
    global_.category_word = CAT_HALF_SYMBOL | CAT_KANJI;
    work_.prev_code = 0x889F;
    List full{};
    full[0] = {kStar, 100};
    for (int i = 1; i < kLineCandidates; ++i) full[i] = {static_cast<uint16_t>(0x889F + i), static_cast<uint16_t>(100 + i)};
    const List before = full;
    Fix(full, full_, 125);
    // 0xFFFF goes in front and is taken away again: the earlier order, less
    // the entry that fell off the full list.
    for (int i = 0; i < kLineCandidates - 1; ++i) EXPECT_EQ(full[i].code, before[i].code) << i;
    EXPECT_EQ(full[9].code, 0);
    EXPECT_EQ(full[9].dist, 0xFFFF);
    EXPECT_EQ(work_.prev_code, CODE_NONE);

    // A first code of 0xFFFF loses that entry.
    List head = Of({{CODE_NONE, 100}, {0x88A0, 200}});
    Fix(head, full_);
    EXPECT_EQ(head[0].code, 0x88A0);
    EXPECT_EQ(head[1].code, 0);
}

TEST_F(PostCheck, ARejectIsPutFirstAndLeavesTheContext) {
    work_.prev_code = 0x889F, work_.prev_code_saved = 0x889F, work_.prev_dist = 77;
    List list = Of({{CODE_REJECT, 500}, {kA, 600}});
    Fix(list, full_);
    EXPECT_EQ(list[0].code, CODE_REJECT);
    EXPECT_EQ(list[1].code, kA);
    EXPECT_EQ(work_.prev_code, 0x889F);
    EXPECT_EQ(work_.prev_dist, 77);
}

TEST_F(PostCheck, TheCounterpartFilterMovesCodesToTheAllowedWidthOrDropsThem) {
    // Only full-width digits were asked for; half-width ones are their counterparts.
    global_.category_word = CAT_FULL_DIGIT | CAT_HALF_DIGIT;
    global_.twin_categories = CAT_HALF_DIGIT;
    List list = Of({{'1', 100}, {0x8145, 200}, {'7', 300}});
    Fix(list, full_, 125);  // a narrow cell: the decision keeps the half-width 1
    EXPECT_EQ(global_.category_word, CAT_FULL_DIGIT);  // the callers restore the bits
    EXPECT_EQ(list[0].code, 0x8250);                   // １
    EXPECT_EQ(list[1].code, 0x8145);                   // no width twin allowed: kept
    EXPECT_EQ(list[2].code, 0x8256);                   // ７

    // Every code forbidden: the reject code at the head (0xFFFF under option 0x4000).
    for (const bool as_none : {false, true}) {
        global_.category_word = CAT_HALF_SYMBOL | CAT_FULL_SYMBOL;
        global_.twin_categories = CAT_FULL_SYMBOL;
        global_.dictionary_flags = as_none ? kOptRejectAsNone : 0;
        work_.prev_code = CODE_NONE;
        List stars = Of({{kStar, 100}, {0x819A, 120}});
        Fix(stars, full_);
        EXPECT_EQ(stars[0].code, as_none ? CODE_NONE : CODE_REJECT);
        EXPECT_EQ(stars[1].code, 0);
    }
}

TEST_F(PostCheck, ThePathFormWorksOnTenEntriesAndReadsTheNextCharacter) {
    std::vector<CharBoxNode> nodes(2);
    for (CharBoxNode& n : nodes) n.width = n.height = 100, n.fx2 = n.fy2 = 99;
    nodes[0].next = &nodes[1];
    nodes[0].y = 50, nodes[0].height = 50;  // あ low: ぁ
    std::vector<CandidatePair> lists(2 * kLineCandidates, CandidatePair{0, 0xFFFF});
    lists[0] = {kA, 300};
    lists[kLineCandidates] = {0x889F, 100};
    checkchar2_fix_path_candidates(nodes[0], lists.data(), 1, 3, 100, nullptr, 0, &work_);
    EXPECT_EQ(lists[0].code, kSmallA);
    EXPECT_EQ(lists[1].code, kA);
    EXPECT_EQ(lists[kLineCandidates].code, 0x889F);  // the next list untouched
    EXPECT_EQ(work_.prev_code, kSmallA);
}

class EucKrPostCheck : public PostCheck {
protected:
    void SetUp() override {
        PostCheck::SetUp();
        code_page_bits = kCodePageEucKr;
        nodes_.resize(2);
        for (CharBoxNode& n : nodes_) n.width = n.height = 40, n.fx2 = n.fy2 = 39;
        nodes_[0].next = &nodes_[1];
    }
    uint16_t Fix(CharBoxNode& node, uint16_t code, int gap_threshold = 100) {
        list_ = Of({{code, 300}, {0xB0A1, 400}});
        checkchar_fix_candidates_euckr(node, list_.data(), 1, kLineCandidates, 40, nullptr, 0, gap_threshold, &work_);
        return list_[0].code;
    }
    std::vector<CharBoxNode> nodes_;
    List list_{};
};

// A word gap wider than the line's threshold ends the context after Latin
// text; a line's end does too in Latin text, while Japanese text runs on to
// the next line, and a gap after kana or a full-width digit of Japanese text
// (ー and the digits have wide side bearings) keeps it.
TEST_F(PostCheck, AWordGapAndALatinLineEndLeaveASpaceAsContext) {
    CharBoxNode boxes[2] = {};
    boxes[0].x = 0, boxes[0].width = 10, boxes[1].x = 30, boxes[1].width = 10;
    boxes[0].next = &boxes[1];
    const struct {
        const char* what;
        int box, threshold;
        uint32_t category;
        uint16_t prev, expected;
    } cases[] = {
        {"gap 20 over threshold 12", 0, 12, 0x00010380, 'e', 0x20},
        {"gap 20 within threshold 20", 0, 20, 0x00010380, 'e', 'e'},
        {"line end, Latin letters and digits", 1, 12, 0x00010380, 'e', 0x20},
        {"line end, Japanese category word", 1, 12, 0x0201FFFF, 'e', 'e'},
        {"gap after a letter in Japanese text", 0, 12, 0x0201FFFF, 'e', 0x20},
        {"gap after a full-width letter", 0, 12, 0x0201FFFF, 0x8274, 0x20},
        {"gap after katakana", 0, 12, 0x0201FFFF, 0x8393, 0x8393},
        {"gap after a full-width digit of Japanese text", 0, 12, 0x0201FFFF, 0x8251, 0x8251},
        {"gap after a digit widened in half-width text", 0, 12, 0x00010380, 0x8251, 0x20},
    };
    for (const auto& c : cases) {
        global_.category_word = c.category;
        work_.prev_code = c.prev;
        checkchar2_context_after_word_gap(boxes[c.box], c.threshold, &work_);
        EXPECT_EQ(work_.prev_code, c.expected) << c.what;
    }
}

TEST_F(EucKrPostCheck, AWideGapLeavesASpaceAsTheNextCharactersContext) {
    nodes_[1].x = 40 + 30;  // a gap of 30
    EXPECT_EQ(Fix(nodes_[0], 0xB0A1, 20), 0xB0A1);  // Hangul: unchanged
    EXPECT_EQ(work_.prev_code, 0x20);
    EXPECT_EQ(work_.prev_code_saved, CODE_NONE);
    EXPECT_EQ(work_.prev_dist, 1000);
    EXPECT_EQ(Fix(nodes_[0], 0xB0A1, 30), 0xB0A1);  // not wider than the threshold
    EXPECT_EQ(work_.prev_code, 0xB0A1);
    EXPECT_EQ(work_.prev_dist, 300);
    Fix(nodes_[1], 0xB0A2);  // the last of the line
    EXPECT_EQ(work_.prev_code, CODE_NONE);
    EXPECT_EQ(work_.prev_code_saved, CODE_NONE);
}

TEST_F(EucKrPostCheck, LettersAndSymbolsFollowTheirHeightPositionAndNeighbour) {
    struct Case {
        const char* what;
        uint16_t code;
        int16_t y, height;  // in a frame of 40 rows
        uint16_t prev, expected;
    };
    const Case cases[] = {
        {"full-width c tall: capital", 0xA3E3, 0, 40, CODE_NONE, 0xA3C3},
        {"full-width C short: small", 0xA3C3, 10, 30, CODE_NONE, 0xA3E3},
        {"ascii o short: small", 'O', 10, 30, CODE_NONE, 'o'},
        {"tall stroke after a digit", 'l', 0, 40, '3', '1'},
        {"tall stroke after a small letter", '1', 0, 40, 'a', 'l'},
        {"tall stroke after a capital", 'l', 0, 40, 0xA3C1, 'I'},
        {"short stroke high: apostrophe", '1', 0, 10, CODE_NONE, '\''},
        {"short stroke low: comma", 0xA1AF, 30, 10, CODE_NONE, ','},
        {"dash at the top: tilde", '-', 2, 4, CODE_NONE, '~'},
        {"dash in the middle", '_', 18, 4, CODE_NONE, '-'},
        {"dash at the bottom: low line", '-', 34, 4, CODE_NONE, '_'},
        {"tilde at the bottom", '~', 34, 4, CODE_NONE, '_'},
        {"big dot: black circle", '.', 4, 30, CODE_NONE, 0xA1DC},
        {"small low dot: stop", 0xA1DC, 30, 8, CODE_NONE, '.'},
        {"O after a digit: zero", 0xA3CF, 0, 40, '5', '0'},
        {"zero after a letter: O", '0', 0, 40, 'k', 'O'},
        {"full-width o after a letter", 0xA3EF, 10, 30, 'k', 'o'},
        {"bullseye without a letter before", 0xA1DD, 0, 40, '5', 0xA1DD},
    };
    for (const Case& c : cases) {
        nodes_[0].y = c.y, nodes_[0].height = c.height;
        work_.prev_code = c.prev;
        list_ = Of({{c.code, 300}});
        EXPECT_EQ(checkchar_decide_code_euckr(nodes_[0], list_.data(), kLineCandidates, 40, &work_), c.expected)
            << c.what;
    }
    // Braces follow a near parenthesis among the other candidates.
    list_ = Of({{'{', 100}, {'A', 120}, {'(', 140}});
    EXPECT_EQ(checkchar_decide_code_euckr(nodes_[0], list_.data(), kLineCandidates, 40, &work_), '(');
    list_ = Of({{'}', 100}, {')', 180}});
    EXPECT_EQ(checkchar_decide_code_euckr(nodes_[0], list_.data(), kLineCandidates, 40, &work_), '}');
    // Without the half-width letters' bits nothing changes case.
    global_.category_word = CAT_FULL_LOWER;
    nodes_[0].y = 10, nodes_[0].height = 30;
    list_ = Of({{'O', 100}});
    EXPECT_EQ(checkchar_decide_code_euckr(nodes_[0], list_.data(), kLineCandidates, 40, &work_), 'O');
}

}  // namespace
