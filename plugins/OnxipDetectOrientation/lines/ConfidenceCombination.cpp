/*
 * Scores two opposite readings of a line by matching character boxes and comparing candidate
 * distances. The first pass goes forward through reading 1 and backward through reading 2, pairs
 * boxes whose edges mirror each other exactly, and records each partner range in index maps. When
 * enough characters are paired and the requested script dominates, a second pass follows those
 * maps and scores again with the distances of preferred codes. The glyph tables tell both passes
 * when a pair looks alike either way up and so favours neither view. run_direction_trials calls
 * this for one pair of opposite views at a time, and both calls fill the same arrays of four.
 */
#include "plugins/OnxipDetectOrientation/lines/ConfidenceCombination.h"

#include "pipeline/include/OnxLog.h"

#include <algorithm>
#include <initializer_list>

namespace orient {

namespace {

constexpr int32_t kMaxChars = 999;
// One more than kMaxChars, so every character index that passes the length check fits the maps.
constexpr int32_t kMap = 1000;
// Marks a candidate slot without a result; PreferredDist skips such slots, and a one-to-one pair
// is dropped when reading 1 has it in its first slot.
constexpr uint16_t kEmpty = 0xFFFF;
constexpr float kNotEvaluated = 10000.0f;

bool Japanese(uint16_t c) {
    return (c >= 0x829F && c <= 0x8396) || (c >= 0x878A && c <= 0x9FF9) || (c >= 0xE034 && c <= 0xEAA1);
}
bool Alphanumeric(uint16_t c) {
    return c == '0' || c == '1' || c == 0x7C || (c >= 0x41 && c <= 0x7A) || (c >= 0xC1 && c <= 0xFF) || c == 0x838D;
}
bool ChineseKorean(uint16_t c) { return c >= 0xB0A1 && c <= 0xC8FE; }

bool In(uint16_t c, std::initializer_list<uint16_t> set) { return std::find(set.begin(), set.end(), c) != set.end(); }

// Codes trusted when a line is scored again for its script. Script 1 also accepts the
// ChineseKorean range; the digits 2 to 9, which Alphanumeric leaves out, are accepted for every
// script.
bool Preferred(uint16_t c, int32_t script) {
    if (script == 1 && ChineseKorean(c)) return true;
    return Alphanumeric(c) || (c >= '0' && c <= '9') || (c >= 0x23 && c <= 0x3E) || c == 0xA0;
}

struct Counts {
    int32_t japanese = 0, alnum = 0, ck = 0;
    void Add(uint16_t c) {
        // The order matters for 0x838D, which lies in both the Japanese and the Alphanumeric sets:
        // here it counts as Japanese.
        if (Japanese(c)) ++japanese;
        else if (Alphanumeric(c)) ++alnum;
        else if (ChineseKorean(c)) ++ck;
    }
};

// A view onto a result set's characters without owning them; the caller frees the set. Code and
// Dist read the first candidate slot.
struct Reading {
    const OcrCharResult* chars;
    int32_t n;
    // A character whose box coordinates add up to 0 is a placeholder without a position, so it
    // can't be aligned.
    bool Real(int32_t i) const {
        const OcrBox& b = chars[i].box;
        return b.x1 + b.y1 + b.x2 + b.y2 != 0;
    }
    uint16_t Code(int32_t i) const { return chars[i].candidates[0].code; }
    uint16_t Dist(int32_t i) const { return chars[i].candidates[0].distance; }
    // The distance of the first filled slot with a preferred code, else of
    // the last filled slot; a character without any filled slot counts as
    // the worst distance.
    uint16_t PreferredDist(int32_t i, int32_t script) const {
        // With (0x8341, 40) before ('A', 55) the result is 55: the preferred code wins although
        // its distance is larger.
        uint16_t last = kEmpty;
        for (const OcrCandidate& c : chars[i].candidates) {
            if (c.distance == kEmpty) continue;
            if (Preferred(c.code, script)) return c.distance;
            last = c.distance;
        }
        return last;
    }
};

}  // namespace

// Folds lookalikes into one code first, then turned forms: 'I' and 'l' give {'1', 0}, while 'p'
// gives {'d', 1} because a turned p looks like a d. A code not listed stands for itself.
GlyphClass glyph_rotation_class(uint16_t c) {
    switch (c) {
        case '0': case 'O': case 'r': return {'o', 0};
        case 'I': case 'l': case 0x7C: return {'1', 0};
        case 's': return {'S', 0};
        case 'x': return {'X', 0};
        case 'z': return {'Z', 0};
        case 0xC6: return {'*', 0};
        case 0xE1: return {'6', 0};
        case 0x81A0: case 0x838D: case 0x8CFB: return {0x81A0, 0};
        case 0x8346: case 0x8347: case 0x8D48: return {0x8D48, 0};
        case '9': return {'6', 1};
        case ')': return {'(', 1};
        case '>': return {'<', 1};
        case ']': return {'[', 1};
        case '}': return {'{', 1};
        case 'P': case 'p': return {'d', 1};
        case 'q': return {'b', 1};
        case 'U': case 'u': return {'n', 1};
        case 'V': case 'v': return {0xEB, 1};
        case 'W': case 'w': return {'M', 1};
        case 'i': return {'.', 1};
        case 0xF7: return {'h', 1};
        case 0x8387: case 0x8388: return {'E', 1};
        default: return {c, 0};
    }
}

namespace {

int32_t SameGlyph(uint16_t a, uint16_t b, bool wide) {
    const GlyphClass x = glyph_rotation_class(a), y = glyph_rotation_class(b);
    if (x.canonical != y.canonical) return 0;
    const uint16_t c = x.canonical;
    const bool symmetric = In(c, {':', '=', '-', '#', '%', '*', '+', '/', 'o', '1', '8', 'H', 'N', 'S', 'X', 'Z', 0xC8,
                                  0xA5}) ||
                           (wide && (c == 0x8D48 || c == 0x81A0));
    if (symmetric) return 1;
    // These glyphs turn into a different one, so exactly one side must be the turned form: '6'
    // with '9' matches (0 + 1), '6' with '6' does not (0 + 0).
    const bool partner = In(c, {'6', 'b', 'd', 'h', 'n', 0xEB, 'M', '(', '[', '{', '<', '.'}) || (wide && c == 'E');
    return partner && (x.partner + y.partner == 1) ? 1 : 0;
}

}  // namespace

int32_t same_glyph_under_rotation(uint16_t a, uint16_t b) { return SameGlyph(a, b, true); }
int32_t same_glyph_under_rotation_ascii(uint16_t a, uint16_t b) { return SameGlyph(a, b, false); }

int32_t avg_conf_combine_DP_v2(OcrResultSet set1, OcrResultSet set2, int32_t d, int32_t e, int32_t script,
                               int32_t f, int32_t g, float scores[4], int32_t flags[4]) {
    const uint32_t n1 = set1.chars ? set1.char_count : 0, n2 = set2.chars ? set2.char_count : 0;
    // Checked before the maps are touched, since they have a fixed size. The flags are left as the
    // caller set them.
    if (n1 > kMaxChars || n2 > kMaxChars) {
        OnxLog(ONXLOG_ERROR, "avg_conf_combine_DP_v2 nchar1=%u nchar2=%u", n1, n2);
        for (int32_t v = 0; v < 4; ++v) scores[v] = kNotEvaluated;
        return 1;
    }
    const Reading r1{set1.chars, static_cast<int32_t>(n1)}, r2{set2.chars, static_cast<int32_t>(n2)};
    // The line runs along x when the view's width equals the line's length, otherwise along y;
    // start and end then read the matching box edges.
    const bool alongX = d == f;
    auto start = [&](const Reading& r, int32_t i) {
        return static_cast<int32_t>(alongX ? r.chars[i].box.x1 : r.chars[i].box.y1);
    };
    auto end = [&](const Reading& r, int32_t i) {
        return static_cast<int32_t>(alongX ? r.chars[i].box.x2 : r.chars[i].box.y2);
    };
    // For each character the first and last character it was paired with.
    int32_t first1[kMap], last1[kMap], first2[kMap], last2[kMap];
    std::fill_n(first1, kMap, -1);
    std::fill_n(last1, kMap, -1);
    std::fill_n(first2, kMap, -1);
    std::fill_n(last2, kMap, -1);
    float T1 = 0, T2 = 0;
    int32_t W1 = 0, W2 = 0, M1 = 0, M2 = 0, U = 0;
    Counts k1, k2;
    const int32_t limit = 2 * std::min(d, e);
    // Adds one comparison to both totals and gives the win to the smaller distance; a tie counts
    // for reading 2.
    auto win = [&](uint32_t q1, uint32_t q2) {
        T1 += static_cast<float>(q1);
        T2 += static_cast<float>(q2);
        if (q1 < q2) ++W1;
        else ++W2;
    };

    for (int32_t i = 0; i < r1.n;) {
        if (!r1.Real(i)) {
            ++i;
            continue;
        }
        int32_t next = i + 1;
        for (int32_t j = r2.n - 1; j >= 0; --j) {
            // With f = 100, a character at 10..19 in reading 1 mirrors one at 80..89 in reading 2:
            // 10 = 99 - 89, and the end matches as 19 = 99 - 80.
            if (!r2.Real(j) || start(r1, i) != f - 1 - end(r2, j)) continue;
            int32_t k = j;
            while (k >= 0 && !(r2.Real(k) && end(r1, i) == f - 1 - start(r2, k))) --k;
            if (k == j) {
                const OcrBox& b = r1.chars[i].box;
                // A box twice the view's short side or larger, or an empty first slot, leaves
                // character i unpaired.
                if (!(b.x2 - b.x1 + 1 < limit && b.y2 - b.y1 + 1 < limit) || r1.Dist(i) == kEmpty) break;
                if (same_glyph_under_rotation(r1.Code(i), r2.Code(j))) {
                    // A glyph that reads the same both ways says nothing about the direction, so
                    // both totals get the same halved sum and no win is counted: 30 and 51 add 40
                    // each.
                    const auto mean = static_cast<float>((r1.Dist(i) + r2.Dist(j)) / 2);
                    T1 += mean;
                    T2 += mean;
                } else {
                    win(r1.Dist(i), r2.Dist(j));
                }
                ++M1;
                ++M2;
                ++U;
                k1.Add(r1.Code(i));
                k2.Add(r2.Code(j));
                first1[i] = last1[i] = j;
                first2[j] = last2[j] = i;
                break;
            }
            if (k >= 0) {  // i against k..j
                int32_t c = 0;
                uint16_t q2 = 0;
                for (int32_t t = k; t <= j; ++t)
                    if (r2.Real(t)) {
                        ++c;
                        q2 = static_cast<uint16_t>(q2 + r2.Dist(t));
                    }
                // The single distance is multiplied by the group size so both sides weigh the
                // same: 40 against 60 and 70 becomes 80 against 130, a win for reading 1.
                win(static_cast<uint16_t>(r1.Dist(i) * c), q2);
                M1 += 1;
                M2 += c;
                U += c;
                k1.Add(r1.Code(i));
                for (int32_t t = k; t <= j; ++t) {
                    k2.Add(r2.Code(t));
                    first2[t] = last2[t] = i;
                }
                first1[i] = k;
                last1[i] = j;
                break;
            }
            int32_t m = i + 1;
            while (m < r1.n && !(r1.Real(m) && end(r1, m) == f - 1 - start(r2, j))) ++m;
            if (m < r1.n) {  // i..m against j
                int32_t c = 0;
                uint16_t q1 = 0;
                for (int32_t t = i; t <= m; ++t)
                    if (r1.Real(t)) {
                        ++c;
                        q1 = static_cast<uint16_t>(q1 + r1.Dist(t));
                    }
                win(q1, static_cast<uint16_t>(r2.Dist(j) * c));
                M1 += c;
                M2 += 1;
                U += c;
                for (int32_t t = i; t <= m; ++t) {
                    k1.Add(r1.Code(t));
                    first1[t] = last1[t] = j;
                }
                k2.Add(r2.Code(j));
                first2[j] = i;
                last2[j] = m;
                // The characters up to m are used up by this group and must not be paired again.
                next = m + 1;
                break;
            }
        }
        i = next;
    }

    int32_t C1 = 0, C2 = 0;
    for (int32_t i = 0; i < r1.n; ++i) C1 += r1.Real(i);
    for (int32_t j = 0; j < r2.n; ++j) C2 += r2.Real(j);
    // The caller tries the other pair of views only if both flags of its first pair are still 0
    // and the margin is small.
    flags[g] = flags[g + 2] = 0;
    // Scoring again needs about half of each reading paired (4 of 9, by integer division) and at
    // least 3 characters on each side; otherwise the first pass's totals stand.
    if (M1 >= C1 / 2 && M2 >= C2 / 2 && M1 >= 3 && M2 >= 3) {
        auto dominant = [](const Counts& c, int32_t which) {
            return which == 1 ? c.ck > c.japanese && c.ck > c.alnum : c.alnum > c.japanese && c.alnum > c.ck;
        };
        bool recompute = false;
        if (script == 1 && (dominant(k1, 1) || dominant(k2, 1))) {
            if (alongX) flags[0] = flags[2] = 2;
            else flags[1] = flags[3] = 2;
            // U is kept, because the second pass revisits recorded pairs and adds no positions.
            T1 = T2 = 0;
            recompute = true;
        } else if (script == 2 && (dominant(k1, 2) || dominant(k2, 2))) {
            flags[0] = flags[2] = 1;
            T1 = T2 = 0;
            W1 = W2 = 0;
            recompute = true;
        }
        for (int32_t i = 0; recompute && i < r1.n;) {
            if (first1[i] < 0) {
                ++i;
                continue;
            }
            const int32_t j = first1[i];
            // One partner in both directions means a plain pair. A merged group shows only in
            // first2 and last2 of j, a split one in first1 and last1 of i.
            if (first1[i] == last1[i] && first2[j] == last2[j]) {
                const int32_t same = script == 1 ? same_glyph_under_rotation(r1.Code(i), r2.Code(j))
                                                 : same_glyph_under_rotation_ascii(r1.Code(i), r2.Code(j));
                if (same) {
                    const auto mean = static_cast<float>((r1.Dist(i) + r2.Dist(j)) / 2);
                    T1 += mean;
                    T2 += mean;
                } else {
                    win(r1.PreferredDist(i, script), r2.PreferredDist(j, script));
                }
                ++i;
            } else if (first1[i] == last1[i]) {  // inside the group first2[j]..last2[j] against j
                const int32_t i0 = first2[j], m = last2[j];
                uint16_t p1 = 0;
                for (int32_t t = i0; t <= m; ++t) p1 = static_cast<uint16_t>(p1 + r1.PreferredDist(t, script));
                win(p1, static_cast<uint16_t>(r2.PreferredDist(j, script) * (m - i0 + 1)));
                // Jumps past the whole group, which has just been scored at once; the max
                // guarantees progress.
                i = std::max(m + 1, i + 1);
            } else {  // split against first1[i]..last1[i]
                const int32_t k = first1[i], jj = last1[i];
                uint16_t p2 = 0;
                for (int32_t t = k; t <= jj; ++t) p2 = static_cast<uint16_t>(p2 + r2.PreferredDist(t, script));
                win(static_cast<uint16_t>(r1.PreferredDist(i, script) * (jj - k + 1)), p2);
                ++i;
            }
        }
    }
    // Reading 1 may have the lower total, 300 against 500, yet fewer wins, 2 against 3: that
    // returns 1. Equal totals or equal wins return 0.
    const int32_t status = (T2 > T1 && W1 < W2) || (T2 < T1 && W1 > W2) ? 1 : 0;
    // A total of 0, as when nothing was paired, gives the not-evaluated score, which also avoids
    // dividing by a U of 0. Otherwise 200 over 5 positions gives 40.
    scores[g] = T1 != 0 ? T1 / static_cast<float>(U) : kNotEvaluated;
    scores[g + 2] = T2 != 0 ? T2 / static_cast<float>(U) : kNotEvaluated;
    return status;
}

}  // namespace orient
