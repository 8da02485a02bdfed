// The post-checks of a language-path request: a corrected code goes in
// front at the distance of the entry it displaces, the context keeps the
// preceding distance, the counterpart filter stops at an empty entry, and
// the baseline checks promote the same way (on lines drawn with FreeType).
#include "ocr/Lineexe/LangPathPostChecks.h"

#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// In Shift_JIS these are あ and its small form ぁ, neighbouring codes for one shape at two sizes.
constexpr uint16_t kA = 0x82A0, kSmallA = 0x829F;
using List = std::array<CandidatePair, kLineCandidates>;

// code_page_bits is a global outside the fixture, so it is saved in SetUp and put back in
// TearDown; otherwise a test that switches to GBK would change the rules for the tests after it.
class LangPathChecks : public testing::Test {
protected:
    void SetUp() override {
        saved_ = code_page_bits;
        code_page_bits = kCodePageShiftJis;
        work_.global = &global_;
        global_.category_word = 0x1FFF;
        // CODE_NONE means there is no preceding character, so the first check starts without
        // context.
        work_.prev_code = work_.prev_code_saved = CODE_NONE;
        // あ low in its frame: decided ぁ.
        node_.x = 10, node_.y = 50, node_.width = 80, node_.height = 50;
        // The frame covers rows 0 to 99 and the ink only rows 50 to 99, which is what makes the
        // character small.
        node_.fx1 = 0, node_.fy1 = 0, node_.fx2 = 99, node_.fy2 = 99;
    }
    void TearDown() override { code_page_bits = saved_; }
    GlobalData global_{};
    RecognitionWork work_{};
    CharBoxNode node_{};
    uint32_t saved_ = 0;
};

TEST(LangPathPromotion, TheHeadTakesTheDistanceOfTheEntryItDisplaces) {
    List one{};
    one[0] = {kA, 300};
    lang_path_put_code_in_front(one.data(), kLineCandidates, kSmallA);
    EXPECT_EQ(one[0].code, kSmallA);
    // The new head copies the old head's distance instead of getting one of its own, so the list
    // stays in ascending order of distance.
    EXPECT_EQ(one[0].dist, 300);
    EXPECT_EQ(one[1].code, kA);
    EXPECT_EQ(one[1].dist, 300);
    EXPECT_EQ(one[2].code, 0);

    List full{};
    // Ten entries at distances 100, 150 and so on up to 550 leave no free place, so putting a code
    // in front must drop the tenth.
    for (int i = 0; i < kLineCandidates; ++i) full[i] = {static_cast<uint16_t>(0x889F + i), static_cast<uint16_t>(100 + 50 * i)};
    lang_path_put_code_in_front(full.data(), kLineCandidates, kSmallA);
    EXPECT_EQ(full[0].code, kSmallA);
    EXPECT_EQ(full[0].dist, 100);
    EXPECT_EQ(full[1].code, 0x889F);
    EXPECT_EQ(full[9].code, 0x889F + 8);  // the last fell off

    List empty{};
    // With nothing to displace, the new head gets distance 0 and no second entry appears.
    lang_path_put_code_in_front(empty.data(), kLineCandidates, kSmallA);
    EXPECT_EQ(empty[0].code, kSmallA);
    EXPECT_EQ(empty[0].dist, 0);
    EXPECT_EQ(empty[1].code, 0);

    List same{};
    same[0] = {kA, 300};
    // A code that is already at the head is not inserted again, so the list gains no duplicate.
    lang_path_put_code_in_front(same.data(), kLineCandidates, kA);
    EXPECT_EQ(same[1].code, 0);
}

TEST_F(LangPathChecks, ThePathCheckPromotesWithoutScalingAndKeepsThePrecedingDistance) {
    for (uint32_t page : {kCodePageShiftJis, kCodePageGbk}) {
        SCOPED_TRACE(page);
        code_page_bits = page;  // the Shift_JIS rules under every code page
        // 777 is a marker: the check must replace the preceding codes but leave the preceding
        // distance as it was.
        work_.prev_dist = 777;
        // The list is rebuilt for each code page because the check edits it in place.
        List list{};
        list[0] = {kA, 300};
        lang_path_fix_path_candidates(node_, list.data(), 1, kLineCandidates, 100, nullptr, 0, &work_);
        EXPECT_EQ(list[0].code, kSmallA);
        EXPECT_EQ(list[0].dist, 300);
        EXPECT_EQ(list[1].code, kA);
        EXPECT_EQ(work_.prev_code, kSmallA);
        EXPECT_EQ(work_.prev_code_saved, kSmallA);
        EXPECT_EQ(work_.prev_dist, 777);
    }
}

TEST_F(LangPathChecks, TheCounterpartFilterStopsAtAnEmptyEntry) {
    // Half-width capitals are the counterpart: with them removed, B widens to
    // its full-width form, but only in front of the empty entry.
    const auto run = [&](bool lang_path) {
        // The category settings are written on every run, so both checks start from the same
        // permissions.
        global_.category_word = CAT_FULL_UPPER | CAT_HALF_UPPER | CAT_KANJI;
        global_.twin_categories = CAT_HALF_UPPER;
        List list{};
        list[0] = {0x889F, 100};
        // The gap sits between the kanji and B. A scan that ends at the first empty entry never
        // gets to B, while one that covers the whole block does.
        list[1] = {0, 0xFFFF};
        list[2] = {'B', 300};
        CharBoxNode square = node_;
        square.x = 0, square.y = 0, square.width = 100, square.height = 100;
        if (lang_path)
            lang_path_fix_path_candidates(square, list.data(), 1, kLineCandidates, 100, nullptr, 0, &work_);
        else
            checkchar2_fix_path_candidates(square, list.data(), 1, kLineCandidates, 100, nullptr, 0, &work_);
        return list;
    };
    // 0x8261 is the full-width B in Shift_JIS.
    EXPECT_EQ(run(false)[2].code, 0x8261);  // the ordinary check widens it
    const List list = run(true);
    EXPECT_EQ(list[0].code, 0x889F);
    EXPECT_EQ(list[2].code, 'B');
}

// A drawn line "recognised" as the given codes, one candidate each at 100.
struct GivenLine {
    ocrtest::DrawnLine d;
    std::vector<CandidateNode> cands;
    GivenLine(ocrtest::DrawnLine drawn, const std::vector<uint16_t>& codes) : d(std::move(drawn)) {
        cands.resize(d.boxes.size());
        for (size_t i = 0; i < d.boxes.size(); ++i) {
            cands[i] = CandidateNode{};
            // A box without a given code gets code 0, which reads as an empty candidate list.
            cands[i].pairs[0] = {i < codes.size() ? codes[i] : uint16_t{0}, 100};
            CharBoxNode& b = d.boxes[i];
            b.fx1 = b.x, b.fy1 = b.y;
            // Frame edges are inclusive, hence the minus 1: a box at x = 10 with width 8 ends at
            // 17.
            b.fx2 = static_cast<int16_t>(b.x + b.width - 1), b.fy2 = static_cast<int16_t>(b.y + b.height - 1);
        }
        // The line points into this object's own vector, so a copied GivenLine would still refer
        // to the original's candidates.
        d.line.cands = cands.data();
    }
};

TEST_F(LangPathChecks, TheBaselineChecksPromoteAtTheDisplacedDistance) {
    {
        ocrtest::LineDrawer drawer;
        ASSERT_TRUE(drawer.ok());
        const char* given = "BoxcozswEDEN";
        GivenLine line(drawer.Draw(U"BOXCOZSWEDEN", 10, 300), std::vector<uint16_t>(given, given + 12));
        LineBaseline b{};
        // The fit comes first because the case check measures the letters against the lines it
        // leaves in b.
        ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 0), 0);
        ASSERT_EQ(lang_path_case_by_xheight(&line.d.line, &b, 0, &work_), 0);
        std::string got;
        for (const CandidateNode& c : line.cands) got += static_cast<char>(c.pairs[0].code);
        EXPECT_EQ(got, "BOXCOZSWEDEN");
        EXPECT_EQ(line.cands[1].pairs[0].dist, 100);  // the ordinary check gives 75
        // The displaced code stays on as the second candidate, so the earlier reading is not lost.
        EXPECT_EQ(line.cands[1].pairs[1].code, 'o');
    }
    {
        ocrtest::LineDrawer drawer("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
        ASSERT_TRUE(drawer.ok());
        // ょ given as よ, よ as ょ.
        GivenLine line(drawer.Draw(U"ちょとよ", 12, 300), {0x82BF, 0x82E6, 0x82C6, 0x82E5});
        LineBaseline b{};
        ASSERT_EQ(checkchar2_fit_line_baselines(&line.d.line, &b, 1, 1), 0);
        // The frames are stretched after the fit and before the kana check, the order in which
        // each step finds the results of the one before.
        ASSERT_EQ(checkchar2_extend_frames(&line.d.line, &b, line.d.height, 1), 0);
        ASSERT_EQ(lang_path_small_kana_by_baseline(&line.d.line, &b, &work_), 0);
        int changed = 0;
        for (const CandidateNode& c : line.cands) {
            // Every character started with a single candidate, so a second entry shows that a code
            // was promoted.
            if (c.pairs[1].code == 0) continue;
            ++changed;
            EXPECT_EQ(c.pairs[0].dist, 100);
            EXPECT_EQ(c.pairs[1].dist, 100);
        }
        // Only this character is required to come out corrected; any other that changes is held
        // just to the distance rule above.
        EXPECT_EQ(line.cands[1].pairs[0].code, 0x82E5);
        EXPECT_GE(changed, 1);
    }
}

}  // namespace
