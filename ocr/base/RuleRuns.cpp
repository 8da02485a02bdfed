#include "ocr/base/RuleRuns.h"

#include "ocr/base/OcrRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// A line steeper than this (rows a column, about 3 degrees) is no ruled
// line on a skewed page.
constexpr double kSloping = 0.05;

struct Span {
    int lo = 0, hi = -1;  // rows (columns) of the run, hi < lo for none
    bool any() const { return hi >= lo; }
};

}  // namespace

RuleRunsFound find_rule_runs(const uint8_t* bits, int width, int height, int row_bytes, int ax, int ay, int bx, int by,
                             float weight, int resolution, int from, int to, bool specks) {
    RuleRunsFound out;
    const bool across_x = std::abs(bx - ax) >= std::abs(by - ay);  // a horizontal line: runs down columns
    int a1 = across_x ? ax : ay, a2 = across_x ? bx : by, c1 = across_x ? ay : ax, c2 = across_x ? by : bx;
    if (a2 < a1) std::swap(a1, a2), std::swap(c1, c2);
    const int along = across_x ? width : height, across = across_x ? height : width;
    from = std::max(from, 0), to = std::min(to, along - 1);
    if (from > to || resolution <= 0) return out;
    double slope = a2 > a1 ? static_cast<double>(c2 - c1) / (a2 - a1) : 0.0;
    const int tol = static_cast<int>(weight + 0.5f) + resolution / 50;
    const auto ink = [&](int a, int c) {
        const int x = across_x ? a : c, y = across_x ? c : a;
        return (bits[static_cast<size_t>(y) * row_bytes + (x >> 3)] & (0x80 >> (x & 7))) != 0;
    };
    const int n = to - from + 1;
    std::vector<Span> spans(static_cast<size_t>(n));
    std::vector<int> lengths;
    lengths.reserve(static_cast<size_t>(n));
    // Each position's run nearest the course moved by `shift`, within `band`.
    const auto read_spans = [&](double shift, int band) {
        lengths.clear();
        for (int a = from; a <= to; ++a) {
            Span& s = spans[static_cast<size_t>(a - from)];
            s = Span{};
            const int at = static_cast<int>(std::lround(c1 + slope * (a - a1) + shift));
            int hit = -1;
            for (int d = 0; d <= band && hit < 0; ++d) {
                if (at - d >= 0 && at - d < across && ink(a, at - d)) hit = at - d;
                else if (d && at + d >= 0 && at + d < across && ink(a, at + d)) hit = at + d;
            }
            if (hit < 0) continue;
            s.lo = s.hi = hit;
            while (s.lo > 0 && ink(a, s.lo - 1)) --s.lo;
            while (s.hi + 1 < across && ink(a, s.hi + 1)) ++s.hi;
            lengths.push_back(s.hi - s.lo + 1);
        }
    };
    // The commonest length is the rule's thickness.
    const auto commonest = [&] {
        std::vector<int> sorted = lengths;
        std::sort(sorted.begin(), sorted.end());
        int length = 0, best = 0;
        for (size_t i = 0; i < sorted.size();) {
            size_t j = i;
            while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
            if (static_cast<int>(j - i) > best) best = static_cast<int>(j - i), length = sorted[i];
            i = j;
        }
        return length;
    };
    read_spans(0.0, tol);
    if (3 * static_cast<int>(lengths.size()) < n) return out;
    int thickness = commonest();
    if (thickness > std::max(2, resolution / 10)) return out;
    // The line as recorded may lie a few pixels off the rule and lean
    // otherwise: the course becomes the straight line fitted to the middles
    // of the runs of the rule's thickness, and the runs are read again along
    // it within half the thickness, so that a letter's stroke ending near the
    // rule is not taken for it.
    // Fitted twice, the second time without the middles more than a pixel
    // off the first fit (a stroke of the rule's thickness ending near it).
    double base = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        double sa = 0, sc = 0, saa = 0, sac = 0;
        int m = 0;
        for (int a = from; a <= to; ++a) {
            const Span& s = spans[static_cast<size_t>(a - from)];
            if (!s.any() || s.hi - s.lo + 1 != thickness) continue;
            const double da = a - a1, dc = (s.lo + s.hi) / 2.0 - c1;
            if (pass && std::abs(dc - (base + slope * da)) > 1.0) continue;
            sa += da, sc += dc, saa += da * da, sac += da * dc, ++m;
        }
        if (m < 2) return out;
        const double det = m * saa - sa * sa;
        slope = det > 0 ? (m * sac - sa * sc) / det : slope;
        base = (sc - slope * sa) / m;
    }
    read_spans(base, thickness / 2 + 1);
    if (3 * static_cast<int>(lengths.size()) < n) return out;
    thickness = commonest();
    const auto clean = [&](int i) { return spans[static_cast<size_t>(i)].any() && spans[static_cast<size_t>(i)].hi - spans[static_cast<size_t>(i)].lo + 1 <= thickness; };
    // The nearest clean run before and after each position.
    std::vector<int> before(static_cast<size_t>(n), -1), after(static_cast<size_t>(n), -1);
    for (int i = 0, last = -1; i < n; ++i) {
        if (clean(i)) last = i;
        before[static_cast<size_t>(i)] = last;
    }
    for (int i = n - 1, next = -1; i >= 0; --i) {
        if (clean(i)) next = i;
        after[static_cast<size_t>(i)] = next;
    }
    const int reach = resolution / 4, crossing = resolution / 4;
    out.least = across, out.most = -1;
    RuleRun open{};
    bool is_open = false;
    const auto close = [&] {
        if (is_open) out.runs.push_back(open);
        is_open = false;
    };
    // The rule's rows (columns) at a position from its nearest clean runs
    // either side; false when neither is within reach.
    const auto rule_rows = [&](int i, int* lo, int* hi) {
        const int l = before[static_cast<size_t>(i)], r = after[static_cast<size_t>(i)];
        const bool nl = l >= 0 && i - l <= reach, nr = r >= 0 && r - i <= reach;
        if (!nl && !nr) return false;
        const Span& s = spans[static_cast<size_t>(i)];
        *lo = across, *hi = -1;
        // A sloping line (a cell's diagonal, no skewed rule) lies at a
        // neighbour's rows carried along its slope, give or take a pixel for
        // a run one longer (its steps).
        const bool sloping = std::abs(slope) > kSloping;
        const int slack = sloping && s.hi - s.lo <= thickness ? 1 : 0;
        for (const int k : {nl ? l : -1, nr ? r : -1})
            if (k >= 0) {
                const int carry = sloping ? static_cast<int>(std::lround(slope * (i - k))) : 0;
                *lo = std::min(*lo, spans[static_cast<size_t>(k)].lo + carry - slack);
                *hi = std::max(*hi, spans[static_cast<size_t>(k)].hi + carry + slack);
            }
        return true;
    };
    // A speck on the rule: ink beyond its rows by two pixels at most, over
    // one or two positions between clean runs, is no letter's stroke (a
    // stroke is wider, or reaches further off the rule).
    std::vector<char> speck(static_cast<size_t>(n), 0);
    for (int i = 0; specks && i < n;) {
        if (clean(i) || !spans[static_cast<size_t>(i)].any()) {
            ++i;
            continue;
        }
        int j = i;
        bool small = true;
        while (j < n && !clean(j) && spans[static_cast<size_t>(j)].any()) {
            const Span& s = spans[static_cast<size_t>(j)];
            int lo = 0, hi = -1;
            small = small && s.hi - s.lo + 1 <= crossing && rule_rows(j, &lo, &hi) && s.lo >= lo - 2 && s.hi <= hi + 2;
            ++j;
        }
        if (small && j - i <= 2 && i > 0 && j < n && clean(i - 1) && clean(j))
            for (int k = i; k < j; ++k) speck[static_cast<size_t>(k)] = 1;
        i = j;
    }
    // Beside a line crossing the rule, a shorter run is that line's edge (on
    // a skewed page its edge column or row ends short of the others), no
    // letter's stroke.
    const auto crosses = [&](int i) {
        const Span& s = spans[static_cast<size_t>(i)];
        return s.any() && s.hi - s.lo + 1 > crossing;
    };
    for (int i = 0; specks && i < n; ++i)
        if (!clean(i) && spans[static_cast<size_t>(i)].any() && ((i > 0 && crosses(i - 1)) || (i + 1 < n && crosses(i + 1))))
            speck[static_cast<size_t>(i)] = 1;
    for (int i = 0; i < n; ++i) {
        const Span& s = spans[static_cast<size_t>(i)];
        bool own = false;
        if (s.any()) {
            if (clean(i) || speck[static_cast<size_t>(i)]) {
                own = true;
            } else if (s.hi - s.lo + 1 > crossing) {
                // A line crossing the rule (a cell's side), no letter: taken
                // away with the rule, its extent not the rule's.
                own = true;
            } else {
                int lo = s.lo, hi = s.hi;
                const bool near = rule_rows(i, &lo, &hi);
                own = near && s.lo >= lo && s.hi <= hi;
                if (!own) {
                    out.joined_before = out.joined_before || s.lo < lo, out.joined_after = out.joined_after || s.hi > hi;
                    // The rule's rows (columns) at a joined stroke, when its neighbours give them.
                    const int a = from + i;
                    if (lo <= hi && near) out.under.push_back(across_x ? RuleRun{a, lo, a, hi} : RuleRun{lo, a, hi, a});
                }
            }
            if (own && !speck[static_cast<size_t>(i)] && s.hi - s.lo + 1 <= crossing)
                out.least = std::min(out.least, s.lo), out.most = std::max(out.most, s.hi);
        }
        if (!own) {
            close();
            continue;
        }
        const int a = from + i;
        const RuleRun here = across_x ? RuleRun{a, s.lo, a, s.hi} : RuleRun{s.lo, a, s.hi, a};
        const bool joins = is_open && (across_x ? open.y1 == here.y1 && open.y2 == here.y2 && open.x2 + 1 == a
                                                : open.x1 == here.x1 && open.x2 == here.x2 && open.y2 + 1 == a);
        if (joins) {
            (across_x ? open.x2 : open.y2) = a;
        } else {
            close();
            open = here, is_open = true;
        }
    }
    close();
    out.found = !out.runs.empty();
    return out;
}

bool rule_runs_at_edge(const uint8_t* bits, int width, int height, int row_bytes, const OcrBox& region, int side, int ax,
                       int ay, int bx, int by, float weight, int resolution, std::vector<OcrBox>* runs, int* grow) {
    const bool rows = side < 2;
    if (rows ? std::abs(bx - ax) < std::abs(by - ay) : std::abs(by - ay) < std::abs(bx - ax)) return false;
    const int from = rows ? region.x1 : region.y1, to = rows ? region.x2 : region.y2;
    const int edge = side == 0 ? region.y1 : side == 1 ? region.y2 : side == 2 ? region.x1 : region.x2;
    int a1 = rows ? ax : ay, a2 = rows ? bx : by, c1 = rows ? ay : ax, c2 = rows ? by : bx;
    if (a2 < a1) std::swap(a1, a2), std::swap(c1, c2);
    if (to < a1 || from > a2) return false;
    // The line's course at the middle of the side lies near the edge.
    const int mid = (from + to) / 2;
    const double at = c1 + (a2 > a1 ? static_cast<double>(c2 - c1) * (mid - a1) / (a2 - a1) : 0.0);
    const int band = static_cast<int>(weight + 0.5f) + resolution / 50;
    // A line recorded straight through a skewed rule lies off it by the lean
    // over half its length at a cell near its end: a course up to twice
    // that far off is taken when the rule's own runs read across the region
    // come within it of the edge.
    const bool far = std::abs(at - edge) > 2 * band;
    if (far && std::abs(at - edge) > 4 * band) return false;
    // The course as recorded, or moved to just outward of the region's edge
    // (which lies on the rule's inner edge or inside it where the line as
    // recorded is off the rule at the cell): the one whose rule's own runs
    // cover more positions.
    const auto read = [&](int shift) {
        return rows ? find_rule_runs(bits, width, height, row_bytes, ax, ay + shift, bx, by + shift, weight, resolution, from,
                                     to, true)
                    : find_rule_runs(bits, width, height, row_bytes, ax + shift, ay, bx + shift, by, weight, resolution, from,
                                     to, true);
    };
    const auto covered = [rows](const RuleRunsFound& f) {
        int n = 0;
        for (const RuleRun& r : f.runs) n += rows ? r.x2 - r.x1 + 1 : r.y2 - r.y1 + 1;
        return n;
    };
    const int outward = side == 1 || side == 3 ? 1 : -1;
    RuleRunsFound found = read(0);
    const int shift = static_cast<int>(std::lround(edge + outward * (band / 2) - at));
    if (shift) {
        RuleRunsFound moved = read(shift);
        if (covered(moved) > covered(found)) found = std::move(moved);
    }
    if (far && found.found && (side == 1 || side == 3 ? found.least - edge : edge - found.most) > 2 * band) return false;
    // A stroke joined to the rule from the region's side of it.
    if (!found.found || !(side == 1 || side == 3 ? found.joined_before : found.joined_after)) return false;
    const auto add = [runs](int x1, int y1, int x2, int y2) {
        if (x1 <= x2 && y1 <= y2)
            runs->push_back(OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                   static_cast<uint16_t>(y2)});
    };
    for (const RuleRun& r : found.runs) add(r.x1, r.y1, r.x2, r.y2);
    // Under a joined stroke the rule's outer half: a letter standing on a
    // rule reaches into it by half its thickness at most, so the stroke
    // keeps its foot and loses no more than the rule's far side.
    for (const RuleRun& r : found.under) {
        if (side == 1) add(r.x1, (r.y1 + r.y2) / 2 + 1, r.x2, r.y2);
        if (side == 0) add(r.x1, r.y1, r.x2, (r.y1 + r.y2 + 1) / 2 - 1);
        if (side == 3) add((r.x1 + r.x2) / 2 + 1, r.y1, r.x2, r.y2);
        if (side == 2) add(r.x1, r.y1, (r.x1 + r.x2 + 1) / 2 - 1, r.y2);
    }
    if (grow) *grow = side == 0 || side == 2 ? std::min(edge, found.least) : std::max(edge, found.most);
    return true;
}
