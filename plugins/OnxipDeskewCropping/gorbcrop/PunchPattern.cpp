/*
 * Decides which holes along one side form a known punch pattern and drops the others.
 * CheckPunchPattern compares the whole list by neighbour spacing and size, and if that fails it
 * tries lists with one hole left out, recursively for four to six holes. Lists of seven or more go
 * to CheckManyHoles, which splits them by size and sends the small groups back. The spacings are
 * meaningful only when the holes are ordered along the side, so a caller passing a nonzero sorted
 * must have ordered them already. Here u converts millimetres to pixels.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchPattern.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"

#include <cmath>
#include <cstdlib>

namespace gorbcrop {

namespace {

// The limit is inclusive: 128 holes are still examined, 129 empty the list.
constexpr size_t kMostHoles = 128;

struct Interval {
    double lo, hi;  // mm, both inclusive
};

// Centre distance of two holes, rounded, in pixels.
int32_t Spacing(const HoleRecord& a, const HoleRecord& b) {
    const int64_t dx = static_cast<int64_t>(a.centreX) - b.centreX;
    const int64_t dy = static_cast<int64_t>(a.centreY) - b.centreY;
    return TruncToInt(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 0.5);
}

// Keeps a reference to the list, which must outlive the object and stay unchanged, because the
// spacings are worked out once in the constructor. Spacing i lies between holes i and i + 1, so n
// holes give n - 1 of them.
class Pattern {
public:
    Pattern(const HoleList& holes, double u) : holes_(holes), u_(u) {
        for (size_t i = 1; i < holes.size(); ++i) spacing_.push_back(Spacing(holes[i - 1], holes[i]));
    }

    int32_t Px(double mm) const { return TruncToInt(mm * u_); }
    int32_t S(size_t i) const { return spacing_[i]; }
    // Both limits are truncated to pixels: with u = 7.874 the range 65 to 75 mm becomes 511 to
    // 590.
    bool In(int32_t s, Interval r) const { return s >= Px(r.lo) && s <= Px(r.hi); }
    // Compares each spacing in the half-open range with the first one, not with its neighbour, so
    // small differences cannot add up along the row.
    bool Even(size_t from, size_t to, double mm) const {
        for (size_t i = from + 1; i < to; ++i)
            if (std::abs(spacing_[i] - spacing_[from]) > Px(mm)) return false;
        return true;
    }
    bool SizesIn(Interval r) const {
        // The along value is compared with the millimetre limits directly, without the pixel
        // conversion used for spacings.
        for (const HoleRecord& h : holes_)
            if (h.along < r.lo || h.along > r.hi) return false;
        return true;
    }

    bool Matches() const {
        switch (holes_.size()) {
        case 2: return (In(S(0), {65, 75}) || In(S(0), {75, 85})) && SizesIn({4.5, 8.5});
        case 3:
            return Even(0, 2, 8) &&
                   (In(S(0), {65, 75}) || In(S(0), {84, 94}) || In(S(0), {95, 105}) || In(S(0), {103, 113})) &&
                   SizesIn({5.5, 9.2});
        case 4:
            // Evenly spaced holes are settled here, so a wrong size rejects them without trying
            // the uneven layouts. Those layouts, such as 21, 70 and 21 mm, put no limit on size.
            if (Even(0, 3, 2)) return (In(S(0), {52, 62}) || In(S(0), {75, 85})) && SizesIn({5.0, 6.5});
            return (In(S(0), {16, 26}) && In(S(1), {65, 75}) && In(S(2), {16, 26})) ||
                   (In(S(0), {10, 20}) && In(S(1), {60, 70}) && In(S(2), {10, 20}));
        case 5: return Even(0, 4, 2) && In(S(0), {25, 45}) && SizesIn({5.4, 9.2});
        case 6:
            // Two rows of three; the second's spacings are compared with the
            // first's signed, and the gap between the rows is not looked at.
            return Even(0, 2, 2) && Even(3, 5, 2) && S(3) - S(0) <= Px(2) && S(4) - S(0) <= Px(2);
        default: return false;
        }
    }

private:
    const HoleList& holes_;
    double u_;
    std::vector<int32_t> spacing_;
};

bool Matches(const HoleList& holes, double u) { return Pattern(holes, u).Matches(); }

HoleList Without(const HoleList& holes, size_t skip) {
    HoleList out;
    for (size_t i = 0; i < holes.size(); ++i)
        if (i != skip) out.push_back(holes[i]);
    return out;
}

bool ContainsCentre(const HoleList& holes, const HoleRecord& hole) {
    for (const HoleRecord& h : holes)
        if (h.centreX == hole.centreX && h.centreY == hole.centreY) return true;
    return false;
}

}  // namespace

void SortHolesByPosition(HoleList* holes, int32_t sideParity) {
    // Parity 1 stands for the bottom and top sides, ordered by column. The others are ordered by y
    // = -row, which runs from the bottom of the page upwards.
    const auto key = [&](const HoleRecord& h) { return sideParity == 1 ? h.centreX : h.centreY; };
    for (size_t i = 1; i < holes->size(); ++i) {
        const HoleRecord moving = (*holes)[i];
        size_t at = 0;
        while (at < i && key((*holes)[at]) <= key(moving)) ++at;
        for (size_t k = i; k > at; --k) (*holes)[k] = (*holes)[k - 1];
        (*holes)[at] = moving;
    }
}

void CheckManyHoles(HoleList* holes, int32_t sideParity, double u) {
    const double tolerance = Engine().lowResolution ? 1.5 : 1.0;
    std::vector<HoleList> groups;
    for (const HoleRecord& h : *holes) {
        HoleList* group = nullptr;
        for (HoleList& g : groups)
            if (std::fabs(g.front().along - h.along) <= tolerance) {
                group = &g;
                break;
            }
        if (group)
            group->push_back(h);
        else
            groups.push_back({h});
    }
    holes->clear();
    for (HoleList& g : groups) {
        // Groups of seven or more are kept without a pattern test; sending one back would split it
        // into the same group again without end. Groups keep the input order, so they are passed
        // as sorted.
        if (g.size() < 7) CheckPunchPattern(&g, 1, sideParity, u);
        holes->insert(holes->end(), g.begin(), g.end());
    }
}

void CheckPunchPattern(HoleList* holes, int32_t sorted, int32_t sideParity, double u) {
    const size_t n = holes->size();
    // A single hole cannot be told from a stain by spacing, so it is dropped as well.
    if (n <= 1 || n > kMostHoles) {
        holes->clear();
        return;
    }
    if (sorted == 0) SortHolesByPosition(holes, sideParity);
    if (n >= 7) {
        CheckManyHoles(holes, sideParity, u);
        return;
    }
    if (Matches(*holes, u)) return;
    if (n == 2) {
        holes->clear();
        return;
    }
    if (n == 3) {
        // The first pair that fits wins, and leaving out hole 0 is tried first, so the later two
        // holes are preferred.
        for (size_t skip = 0; skip < 3; ++skip) {
            HoleList pair = Without(*holes, skip);
            if (Matches(pair, u)) {
                *holes = pair;
                return;
            }
        }
        holes->clear();
        return;
    }
    // Four to six holes: every set one hole short that still forms a
    // pattern, each kept once (by its first hole).
    std::vector<HoleList> results;
    for (size_t skip = 0; skip < n; ++skip) {
        HoleList subset = Without(*holes, skip);
        // The recursion ends because each level has one hole fewer, down to the three-hole case
        // above.
        CheckPunchPattern(&subset, 1, sideParity, u);
        if (subset.empty()) continue;
        bool seen = false;
        // A subset holding the first hole of an earlier result is skipped, so overlapping variants
        // of one pattern are not added again.
        for (const HoleList& r : results) seen = seen || ContainsCentre(subset, r.front());
        if (!seen) results.push_back(subset);
    }
    // The list is emptied only now because Without reads it on every pass; with no results it
    // stays empty.
    holes->clear();
    for (const HoleList& r : results) holes->insert(holes->end(), r.begin(), r.end());
}

}  // namespace gorbcrop
