// The combination of two readings of one line in opposite views: pairing by
// mirrored positions, look-alikes under a half turn, the script rules and
// the limits.
#include "plugins/OnxipDetectOrientation/lines/ConfidenceCombination.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orient;

constexpr int32_t kF = 100;  // line length = view width (horizontal line)

OcrCharResult Char(uint16_t code, uint16_t dist, uint16_t x1, uint16_t x2) {
    OcrCharResult c{};
    for (OcrCandidate& k : c.candidates) k = {0, 0xFFFF};
    c.candidates[0] = {code, dist};
    c.box = {x1, 1, x2, 10};
    return c;
}
// The character of reading 2 that sits mirrored to [x1, x2] of reading 1.
OcrCharResult Mirror(uint16_t code, uint16_t dist, uint16_t x1, uint16_t x2) {
    return Char(code, dist, static_cast<uint16_t>(kF - 1 - x2), static_cast<uint16_t>(kF - 1 - x1));
}
OcrResultSet Set(std::vector<OcrCharResult>& v) {
    OcrResultSet s{};
    s.chars = v.data();
    s.char_count = static_cast<uint32_t>(v.size());
    return s;
}

struct Combined {
    int32_t status;
    float scores[4] = {-1, -1, -1, -1};
    int32_t flags[4] = {-1, -1, -1, -1};
};
Combined Combine(std::vector<OcrCharResult> a, std::vector<OcrCharResult> b, int32_t script = 0) {
    Combined r{};
    r.status = avg_conf_combine_DP_v2(Set(a), Set(b), kF, 20, script, kF, 0, r.scores, r.flags);
    return r;
}

TEST(Combination, LookAlikesUnderAHalfTurn) {
    EXPECT_EQ(same_glyph_under_rotation('p', 'd'), 1);   // partner pair
    EXPECT_EQ(same_glyph_under_rotation('d', 'd'), 0);   // a partner glyph is not its own turn
    EXPECT_EQ(same_glyph_under_rotation('o', '0'), 1);   // symmetric
    EXPECT_EQ(same_glyph_under_rotation('O', 'r'), 1);
    EXPECT_EQ(same_glyph_under_rotation(0x8388, 'E'), 1);
    EXPECT_EQ(same_glyph_under_rotation_ascii(0x8388, 'E'), 0);  // not in the narrow table
    EXPECT_EQ(same_glyph_under_rotation_ascii(0x838D, 0x81A0), 0);
    EXPECT_EQ(same_glyph_under_rotation('A', 'A'), 0);
    EXPECT_EQ(glyph_rotation_class('9').canonical, '6');
    EXPECT_EQ(glyph_rotation_class('9').partner, 1);
}

TEST(Combination, PairsAndTheirScores) {
    // Nothing to pair: both scores 10000, the pair's flags 0.
    Combined r = Combine({}, {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.scores[0], 10000.0f);
    EXPECT_EQ(r.scores[2], 10000.0f);
    EXPECT_EQ(r.scores[1], -1.0f);
    EXPECT_EQ(r.flags[0], 0);
    EXPECT_EQ(r.flags[2], 0);
    EXPECT_EQ(r.flags[1], -1);
    // Three one-to-one pairs: the averages of each side.
    r = Combine({Char('A', 100, 0, 9), Char('B', 100, 10, 19), Char('C', 100, 20, 29)},
                {Mirror('x', 300, 20, 29), Mirror('y', 300, 10, 19), Mirror('z', 300, 0, 9)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.scores[0], 100.0f);
    EXPECT_EQ(r.scores[2], 300.0f);
    // 'p' against 'd' and 'o' against '0': both sides take the mean.
    r = Combine({Char('p', 100, 0, 9), Char('o', 40, 10, 19)}, {Mirror('0', 60, 10, 19), Mirror('d', 300, 0, 9)});
    EXPECT_EQ(r.scores[0], 125.0f);
    EXPECT_EQ(r.scores[2], 125.0f);
    // A character as wide as 2 x min(d, e) = 40 is not paired.
    r = Combine({Char('A', 100, 0, 39)}, {Mirror('B', 300, 0, 39)});
    EXPECT_EQ(r.scores[0], 10000.0f);
    // A reading of distance 0 everywhere: its score is 10000.
    r = Combine({Char('A', 0, 0, 9)}, {Mirror('B', 300, 0, 9)});
    EXPECT_EQ(r.scores[0], 10000.0f);
    EXPECT_EQ(r.scores[2], 300.0f);
    // A split: one character of reading 1 against two of reading 2, and the
    // merge the other way round.
    r = Combine({Char('m', 100, 0, 19)}, {Mirror('r', 30, 10, 19), Mirror('n', 50, 0, 9)});
    EXPECT_EQ(r.scores[0], 100.0f);  // 200 over 2 units
    EXPECT_EQ(r.scores[2], 40.0f);
    r = Combine({Char('r', 30, 0, 9), Char('n', 50, 10, 19)}, {Mirror('m', 100, 0, 19)});
    EXPECT_EQ(r.scores[0], 40.0f);
    EXPECT_EQ(r.scores[2], 100.0f);
    // Totals and wins disagree: status 1.
    r = Combine({Char('A', 10, 0, 9), Char('B', 10, 10, 19), Char('C', 500, 20, 29)},
                {Mirror('x', 20, 20, 29), Mirror('y', 20, 10, 19), Mirror('z', 100, 0, 9)});
    EXPECT_EQ(r.status, 1);
}

TEST(Combination, ScriptRecomputationAndLimit) {
    // Six characters, three paired (M1 = 3 = 6 / 2): alphanumeric dominates,
    // so script type 2 recomputes with preferred distances (slot 1 'A' of 70
    // in place of a kana of 50) and sets the alphanumeric flags.
    std::vector<OcrCharResult> a = {Char('K', 50, 0, 9), Char('L', 50, 10, 19), Char('M', 50, 20, 29),
                                    Char('Q', 50, 40, 49), Char('R', 50, 50, 59), Char('T', 50, 60, 69)};
    for (int32_t i = 0; i < 3; ++i) {
        a[i].candidates[0].code = 0x82A0;
        a[i].candidates[1] = {'A', 70};
    }
    std::vector<OcrCharResult> b = {Mirror('k', 90, 20, 29), Mirror('l', 90, 10, 19), Mirror('m', 90, 0, 9)};
    for (OcrCharResult& c : b) c.candidates[0].code = 'A' + 1;
    Combined r = Combine(a, b, 2);
    // Reading 1's paired codes are kana, but reading 2 is all alphanumeric:
    // flags 1 and the preferred distances.
    EXPECT_EQ(r.flags[0], 1);
    EXPECT_EQ(r.flags[2], 1);
    EXPECT_EQ(r.scores[0], 70.0f);
    EXPECT_EQ(r.scores[2], 90.0f);
    EXPECT_EQ(r.flags[1], -1);
    // Without the script rule the slot-0 distances stand.
    r = Combine(a, b, 0);
    EXPECT_EQ(r.scores[0], 50.0f);
    // More than 999 characters: status 1, all four scores 10000.
    std::vector<OcrCharResult> many(1000, Char('A', 10, 0, 9));
    r = Combine(many, b);
    EXPECT_EQ(r.status, 1);
    for (float s : r.scores) EXPECT_EQ(s, 10000.0f);
    EXPECT_EQ(r.flags[0], -1);
}

}  // namespace
