// Text lines of the reduced page: the noise filter over the labelled
// components, line growth from seed components in both directions along a
// line, the settling of crossing horizontal and vertical lines, the writing
// direction, and the merge and filter passes of each kind.
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace orient::lines {

// Shared length over joint length of two inclusive ranges. For 0 to 9 and 5 to 14 the lengths add
// up to 20 and the span is 15, so the result is 20 / 15 - 1 = 0.33. Ranges that don't touch must
// return early, since the formula would go negative for them.
float overlap_ratio(int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
    if (a1 > b2 || a2 < b1) return 0.0f;
    const int32_t u = std::max(a2, b2) - std::min(a1, b1) + 1;
    return static_cast<float>(static_cast<double>((a2 - a1 + 1) + (b2 - b1 + 1)) / u - 1.0);
}

// ---- Noise filter ----

namespace {

// Gaps between the runs of label k along the rows (alongRows) or columns of
// its box: -3 when short gaps are no more than half of all gaps, else 0.
int32_t GapVerdict(const int32_t* map, int32_t W, int32_t H, int32_t k, const int32_t* b, bool alongRows) {
    // b holds left, top, right and bottom, all inclusive.
    const int32_t left = b[0], top = b[1], right = b[2], bottom = b[3];
    const int32_t bw = right - left + 1, bh = bottom - top + 1;
    int32_t total = 0, shortGaps = 0;
    const size_t w = static_cast<size_t>(W);
    if (alongRows) {
        const int32_t bound = bw / 2;
        for (int32_t y = top; y <= bottom; ++y) {
            const int32_t* m = map + y * w;
            // start is where the current gap began. It begins at the box edge, so a gap ahead of
            // the first run is measured from there; a gap after the last run is never closed and
            // isn't counted.
            int32_t start = left;
            for (int32_t x = left + 1; x <= right; ++x) {
                const bool in = m[x] == k;
                if (m[x - 1] == k && !in) start = x;
                // A gap is counted on its last pixel, the one followed by the label again. It is
                // short when its length is below half the box size along the scan.
                if (!in && x + 1 < W && m[x + 1] == k) {
                    ++total;
                    shortGaps += x - start + 1 < bound;
                }
            }
        }
    } else {
        const int32_t bound = bh / 2;
        for (int32_t x = left; x <= right; ++x) {
            int32_t start = top;
            for (int32_t y = top + 1; y <= bottom; ++y) {
                const bool in = map[y * w + x] == k;
                if (map[(y - 1) * w + x] == k && !in) start = y;
                if (!in && y + 1 < H && map[(y + 1) * w + x] == k) {
                    ++total;
                    shortGaps += y - start + 1 < bound;
                }
            }
        }
    }
    // A shape without gaps has total 0 and gets -3 too, as a solid bar does. With 10 gaps, 3 short
    // ones give 6 <= 10 and -3, while 6 short ones give 12 and the component is kept.
    return 2 * shortGaps <= total ? -3 : 0;
}

}  // namespace

// Judges each component and paints those with a negative verdict white in page. The label map is
// left as it is, and the verdicts stay in labels. Labels run from 1 to n: pixels is indexed by the
// label itself, boxes and verdict by the label minus one.
int32_t filter_noise_components(uint8_t* page, int32_t W, int32_t H, ComponentLabels* labels) {
    const int32_t n = labels->count;
    try {
        labels->verdict.assign(static_cast<size_t>(std::max(n, 0)), 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (n <= 0) return 0;
    // Tables too small for n labels or for the page are turned away before anything indexes them,
    // with the same code as a failed allocation.
    if (labels->boxes.size() < static_cast<size_t>(n) * 4 || labels->labels.size() < static_cast<size_t>(W) * H ||
        labels->pixels.size() < static_cast<size_t>(n) + 1)
        return kNoMemory;
    const int32_t* map = labels->labels.data();
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t* b = &labels->boxes[static_cast<size_t>(k - 1) * 4];
        const int32_t bw = b[2] - b[0] + 1, bh = b[3] - b[1] + 1, c = labels->pixels[k];
        const int64_t area = static_cast<int64_t>(bw) * bh;
        int32_t v = 0;
        // The first matching rule decides, so the order matters. On a page 1200 wide, a well
        // filled box 310 by 20 passes the size and fill tests, reaches a quarter of the width and
        // gets -2 because it is higher than 10. At 310 by 8 it would go to GapVerdict, which can
        // still keep it.
        if (bw >= W / 3 || bh >= H / 3) v = -4;
        else if (area <= 6) v = -3;
        else if (static_cast<int64_t>(c) * 5 < area || (bw > W / 4 && bh > H / 4)) v = -1;
        else if (bw > 10 * bh || bw >= W / 4) v = bh > 10 ? -2 : GapVerdict(map, W, H, k, b, true);
        else if (bh > 10 * bw || bh >= H / 4) v = bw > 10 ? -2 : GapVerdict(map, W, H, k, b, false);
        labels->verdict[k - 1] = v;
    }
    const int32_t* verdict = labels->verdict.data();
    const size_t total = static_cast<size_t>(W) * H;
    for (size_t i = 0; i < total; ++i) {
        // Skips eight background pixels at a time. The test on total keeps the read inside the
        // map, and the step is 7 because the loop adds one more.
        if (i + 8 <= total && eight_labels_empty(map + i)) {
            i += 7;
            continue;
        }
        if (map[i] > 0 && map[i] <= n && verdict[map[i] - 1] < 0) page[i] = 255;
    }
    return 0;
}

// Returns the position of the highest bin in a up to but not including e, provided it stands out
// by at least 2 from the bins beyond its own hill; otherwise the fallback. The first of equal
// maxima is taken.
int32_t edge_histogram_peak(const int32_t* h, int32_t a, int32_t e, int32_t fallback) {
    if (e <= a) return fallback;
    int32_t d = h[a], c = a;
    for (int32_t i = a + 1; i < e; ++i)
        if (h[i] > d) {
            d = h[i];
            c = i;
        }
    if (d <= 0) return fallback;
    // Walks down both sides of the peak until the count reaches zero or starts to rise again. Bins
    // past that point are rivals. If no such point turns up, the rivals start right next to the
    // peak.
    int32_t lf = c - 1, rf = c + 1;
    for (int32_t k = c - 1; k > a; --k)
        if (h[k] == 0 || h[k] < h[k - 1]) {
            lf = k - 1;
            break;
        }
    for (int32_t k = c + 1; k < e - 1; ++k)
        if (h[k] == 0 || h[k] < h[k + 1]) {
            rf = k + 1;
            break;
        }
    int32_t f = 0;
    for (int32_t i = a; i <= lf; ++i) f = std::max(f, h[i]);
    for (int32_t i = std::max(rf, a); i < e; ++i) f = std::max(f, h[i]);
    // One edge at 10 gives a peak of 2 with no rival and is accepted. Single edges at 10 and 14
    // both reach 2, the difference is 0, and the caller keeps its old value.
    return d - f >= 2 ? c : fallback;
}

// ---- Line growth ----

namespace {

// A box in line coordinates: u along the line, v across it.
struct UV {
    int32_t u1, v1, u2, v2;
};

// One kind's view of the page: horizontal lines see (x, y), vertical lines
// (y, x).
struct Builder {
    // In these records a set zero flag means the component is already taken by a line. Growth sets
    // it, and ExtractKind clears it again for lines that it gives up.
    ComponentBox* comps;
    int32_t n;
    const int32_t* map;
    int32_t W, H;
    bool vertical;
    int32_t U, V;  // extent along and across
    // A component has been looked at in the current Grow call when its stamp equals call. Raising
    // call makes them all new again without touching the array.
    std::vector<int32_t> stamp;
    int32_t call = 0;
    std::vector<int32_t> strong, weak, others, work;
    // Counts, by v, of where the line's components begin and end across the line. The peaks give
    // the edges of the band that Grow searches.
    std::vector<int32_t> histLo, histHi;

    UV Box(int32_t i) const {
        const ComponentBox& c = comps[i];
        return vertical ? UV{c.top, c.left, c.bottom, c.right} : UV{c.left, c.top, c.right, c.bottom};
    }
    int32_t Label(int32_t u, int32_t v) const {
        return vertical ? map[static_cast<size_t>(u) * W + v] : map[static_cast<size_t>(v) * W + u];
    }
    // An edge counts 2 in its own bin and 1 in each neighbour, so edges one pixel apart support
    // each other: 50 and 51 together give 1, 3, 3, 1 from bin 49 on. Bins outside the array are
    // dropped.
    static void AddEdge(std::vector<int32_t>& hist, int32_t r) {
        const int32_t size = static_cast<int32_t>(hist.size());
        if (r >= 0 && r < size) hist[r] += 2;
        if (r - 1 >= 0 && r - 1 < size) hist[r - 1] += 1;
        if (r + 1 >= 0 && r + 1 < size) hist[r + 1] += 1;
    }
};

// box encloses what the line has taken, while front is the band from which growth looks further.
// Its v range follows the most common edges, so one tall letter widens box but need not widen
// front. The first main entries of members were joined as strong or weak components or as the
// seed; those after them are small extras found inside the box.
struct Line {
    UV box, front;
    std::vector<int32_t> members;
    int32_t main = 1;
};

enum class Class { kSeen, kOther, kWeak, kStrong };

// One growth call; forward grows towards larger u. strict: the regrowth
// rule without weak components.
int32_t Grow(Builder& B, Line& L, bool forward, bool strict) {
    // Each round scans ahead of the front, sorts what it meets into strong, weak and other,
    // attaches the strong ones with the weak ones beside them, and moves the front. It ends with 0
    // once no strong component turns up or the page edge is reached.
    ++B.call;
    B.others.clear();
    B.work.assign(L.members.begin(), L.members.begin() + L.main);
    for (;;) {
        const int32_t T = L.front.v2 - L.front.v1 + 1;
        B.strong.clear();
        B.weak.clear();
        // The search reaches twice the band height past the front. With a height of 20 and a front
        // ending at 100 it covers 101 to 140.
        int32_t limit = forward ? std::min(L.front.u2 + 2 * T, B.U - 1) : std::max(0, L.front.u1 - 2 * T);
        const int32_t first = forward ? L.front.u2 + 1 : L.front.u1 - 1;
        if (forward ? first > limit : first < limit) return 0;
        bool overflow = false;
        auto visit = [&](int32_t u, int32_t v) {
            const int32_t k = B.Label(u, v);
            if (k <= 0) return;
            const int32_t i = k - 1;
            // A component is sorted once per call, by the front of that moment, and isn't judged
            // again when the band changes later in the same call.
            if (B.stamp[i] == B.call) return;
            B.stamp[i] = B.call;
            const ComponentBox& c = B.comps[i];
            if (c.zero) return;
            const UV cb = B.Box(i);
            const int32_t cw = cb.u2 - cb.u1 + 1, th = cb.v2 - cb.v1 + 1;
            Class cls;
            // Marks below a tenth of the band height in both directions can't steer the line. They
            // go to others and may still be picked up once the box surrounds them.
            if (c.excluded || std::max(cw, th) * 10 < T) cls = Class::kOther;
            else if (forward ? cb.u1 <= L.front.u1 : cb.u2 >= L.front.u2) cls = Class::kOther;
            else {
                const float o = overlap_ratio(cb.v1, cb.v2, L.front.v1, L.front.v2);
                const float ratio = static_cast<float>(T) / static_cast<float>(th);
                const bool sized = ratio >= 0.5f && ratio <= 2.0f;
                if (strict) {
                    // The strict rule also limits how far a component sticks out of the band: with
                    // T = 40, 4 pixels out give 40 / 44 = 0.91 and pass, while 5 give 0.89 and
                    // fail.
                    const int32_t out = std::max(0, L.front.v1 - cb.v1) + std::max(0, cb.v2 - L.front.v2);
                    cls = sized && o >= 0.5f && static_cast<float>(T) / static_cast<float>(T + out) >= 0.9f
                              ? Class::kStrong
                              : Class::kOther;
                } else if (o >= 0.5f && sized) {
                    cls = Class::kStrong;
                } else {
                    // Weak means small but at least four fifths inside the band. With T = 40, a
                    // mark 10 high within the band overlaps by 0.25, too little for strong, yet
                    // shares its full height and becomes weak.
                    const int32_t shared = std::min(cb.v2, L.front.v2) - std::max(cb.v1, L.front.v1) + 1;
                    cls = o < 0.5f && shared >= 0.8 * th ? Class::kWeak : Class::kOther;
                }
            }
            if (cls == Class::kOther) {
                B.others.push_back(i);
            } else if (cls == Class::kStrong) {
                // The thirtieth strong component of a round stops the scan, and the same holds for
                // weak ones. In the first two growth calls of a line this makes ExtractKind
                // discard it.
                if (B.strong.size() == 29) overflow = true;
                B.strong.push_back(i);
                // The scan loops read limit at each step, so a strong component ending at 155
                // stretches a limit of 140 to 155 within the same round.
                limit = forward ? std::max(limit, cb.u2) : std::min(limit, cb.u1);
            } else {
                if (B.weak.size() == 29) overflow = true;
                B.weak.push_back(i);
            }
        };
        const int32_t v1 = L.front.v1, v2 = L.front.v2;
        // The order of the scan sets the order in which strong components are attached, and each
        // one shifts the band as it joins. Horizontal forward growth goes row by row; the other
        // cases go across the line, nearest position first.
        if (forward && !B.vertical) {
            // Rows outer, columns nearest first inner.
            for (int32_t v = v1; v <= v2 && !overflow; ++v)
                for (int32_t u = first; u <= limit && !overflow; ++u) visit(u, v);
        } else if (forward) {
            for (int32_t u = first; u <= limit && !overflow; ++u)
                for (int32_t v = v1; v <= v2 && !overflow; ++v) visit(u, v);
        } else {
            for (int32_t u = first; u >= limit && !overflow; --u)
                for (int32_t v = v1; v <= v2 && !overflow; ++v) visit(u, v);
        }
        if (overflow) return kGrowthOverflow;
        // Weak components alone never extend a line; without a strong one in this round they are
        // not taken.
        if (B.strong.empty()) return 0;
        int32_t added = 0;
        for (int32_t s : B.strong) {
            if (B.comps[s].zero) continue;
            B.comps[s].zero = 1;
            B.work.push_back(s);
            ++added;
            UV g = B.Box(s);
            // A weak component joins when its range along the line overlaps that of the strong
            // one. g grows with each that joins, so one may bring in the next, and the combined
            // edges go into the histograms.
            for (int32_t w : B.weak) {
                if (B.comps[w].zero) continue;
                const UV wb = B.Box(w);
                if (wb.u1 > g.u2 || g.u1 > wb.u2) continue;
                B.comps[w].zero = 1;
                B.work.push_back(w);
                ++added;
                g = {std::min(g.u1, wb.u1), std::min(g.v1, wb.v1), std::max(g.u2, wb.u2), std::max(g.v2, wb.v2)};
            }
            if (forward) L.box.u2 = std::max(L.box.u2, g.u2);
            else L.box.u1 = std::min(L.box.u1, g.u1);
            L.box.v1 = std::min(L.box.v1, g.v1);
            L.box.v2 = std::max(L.box.v2, g.v2);
            Builder::AddEdge(B.histLo, g.v1);
            Builder::AddEdge(B.histHi, g.v2);
            // The band edges move to the histogram peaks when these are clear, and otherwise stay.
            // This must follow the widening of box, which sets the range searched.
            L.front.v1 = edge_histogram_peak(B.histLo.data(), L.box.v1, L.box.v2, L.front.v1);
            L.front.v2 = edge_histogram_peak(B.histHi.data(), L.box.v1, L.box.v2, L.front.v2);
            if (forward) L.front.u2 = L.box.u2;
            else L.front.u1 = L.box.u1;
        }
        if (added == 0) return 0;
        L.main = static_cast<int32_t>(B.work.size());
        // The member list is set back to the main components each round and the extras are added
        // anew. others holds those of the whole call, so an extra can enter once the box has grown
        // around it, and none is listed twice.
        L.members = B.work;
        for (int32_t o : B.others) {
            const UV ob = B.Box(o);
            if (ob.u1 >= L.box.u1 && ob.u2 <= L.box.u2 && ob.v1 >= L.box.v1 && ob.v2 <= L.box.v2) {
                L.members.push_back(o);
                B.comps[o].zero = 1;
            }
        }
    }
}

TextLineBox ToBox(const Builder& B, const Line& L) {
    TextLineBox t;
    const UV& b = L.box;
    const UV& f = L.front;
    // Turns line coordinates back into page coordinates. Fields 0 to 3 are left, top, right and
    // bottom of the box, and 4 to 7 the same for the front. Field 17 counts the members, 18 the
    // main ones, and 19 is 1 while the line is still valid.
    const int32_t box[4] = {B.vertical ? b.v1 : b.u1, B.vertical ? b.u1 : b.v1, B.vertical ? b.v2 : b.u2,
                            B.vertical ? b.u2 : b.v2};
    const int32_t fr[4] = {B.vertical ? f.v1 : f.u1, B.vertical ? f.u1 : f.v1, B.vertical ? f.v2 : f.u2,
                           B.vertical ? f.u2 : f.v2};
    for (int i = 0; i < 4; ++i) {
        t.field[i] = box[i];
        t.field[4 + i] = fr[i];
    }
    t.field[17] = static_cast<int32_t>(L.members.size());
    t.field[18] = L.main;
    t.field[19] = 1;
    return t;
}

bool Crossing(const TextLineBox& a, const TextLineBox& b) {
    // Both axes must overlap by more than a tenth of their joint extent, so boxes that merely
    // touch at a corner do not count.
    return overlap_ratio(a.field[0], a.field[2], b.field[0], b.field[2]) > 0.1f &&
           overlap_ratio(a.field[1], a.field[3], b.field[1], b.field[3]) > 0.1f;
}

float Elongation(const TextLineBox& t) {
    const int32_t w = t.field[2] - t.field[0] + 1, h = t.field[3] - t.field[1] + 1;
    return static_cast<float>(std::max(w, h)) / static_cast<float>(std::min(w, h));
}

// Grows a line from each free component, in index order, and keeps those that pass the checks. The
// zero flags of kept lines remain set on return, so a second extraction on the same components
// needs them cleared first.
int32_t ExtractKind(ComponentBox* comps, int32_t n, const int32_t* map, int32_t W, int32_t H, bool vertical,
                    std::vector<TextLineBox>* out) {
    out->clear();
    try {
        Builder B{comps, n, map, W, H, vertical, vertical ? H : W, vertical ? W : H, {}, 0, {}, {}, {}, {}, {}, {}};
        B.stamp.assign(static_cast<size_t>(std::max(n, 0)), 0);
        B.histLo.assign(static_cast<size_t>(B.V), 0);
        B.histHi.assign(static_cast<size_t>(B.V), 0);
        std::vector<TextLineBox> built;
        Line L;
        for (int32_t i = 0; i < n; ++i) {
            if (comps[i].zero || comps[i].excluded) continue;
            const UV seed = B.Box(i);
            L.box = L.front = seed;
            L.members.assign(1, i);
            L.main = 1;
            comps[i].zero = 1;
            Builder::AddEdge(B.histLo, seed.v1);
            Builder::AddEdge(B.histHi, seed.v2);
            const int32_t r1 = Grow(B, L, false, false);
            const int32_t r2 = Grow(B, L, true, false);
            // Backward growth found nothing, but forward growth did and may have settled the band.
            // The backward side gets a second try under the strict rule. Its result is not looked
            // at, so an overflow here keeps the line as grown so far.
            if (L.box.u1 == seed.u1 && L.box.u2 != seed.u2) Grow(B, L, false, true);
            // Clear the rows the line's edges reached.
            const int32_t c1 = std::max(0, L.box.v1 - 1), c2 = std::min(B.V - 1, L.box.v2 + 1);
            // The histograms are shared by all seeds, and leftover counts would sway the next
            // line. AddEdge reaches one bin beyond an edge, hence the box range widened by one on
            // both sides.
            std::fill(B.histLo.begin() + c1, B.histLo.begin() + c2 + 1, 0);
            std::fill(B.histHi.begin() + c1, B.histHi.begin() + c2 + 1, 0);
            // Fewer than three main members don't make a line. The components are released, so a
            // later seed can still take them in, including this seed itself.
            if (r1 == kGrowthOverflow || r2 == kGrowthOverflow || L.main < 3) {
                for (int32_t m : L.members) comps[m].zero = 0;
                continue;
            }
            for (int32_t m : L.members) comps[m].zero = 1;
            built.push_back(ToBox(B, L));
        }
        const size_t count = built.size();
        // Two lines that cross within one kind are both dropped. The inner loop ends as soon as
        // line i is invalid, so a third line that crosses just one of them is compared with the
        // valid ones alone.
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count && built[i].field[19]; ++j)
                if (built[j].field[19] && Crossing(built[i], built[j])) built[i].field[19] = built[j].field[19] = 0;
        // A line must be at least three times as long as it is thick: 100 by 40 gives 2.5 and is
        // dropped.
        for (TextLineBox& t : built)
            if (t.field[19] && Elongation(t) < 3.0f) t.field[19] = 0;
        for (const TextLineBox& t : built)
            if (t.field[19]) out->push_back(t);
    } catch (const std::bad_alloc&) {
        out->clear();
        return kNoMemory;
    }
    return 0;
}

// Follows the parents to the root and shortens the path on the way by pointing nodes at their
// grandparents.
int32_t TextLinesFind(std::vector<int32_t>& p, int32_t x) {
    while (p[x] != x) x = p[x] = p[p[x]];
    return x;
}

// Merge, crossing and elongation passes, and the output fields.
void FinishKind(std::vector<TextLineBox>& lines) {
    const size_t n = lines.size();
    // A valid line takes in later ones that cross it while the joint box keeps an elongation of at
    // least 3. Its box grows on each merge, so the lines after that are tested against the larger
    // box; earlier ones are not tried again.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n && lines[i].field[19]; ++j) {
            TextLineBox& a = lines[i];
            const TextLineBox& b = lines[j];
            if (!b.field[19] || !Crossing(a, b)) continue;
            TextLineBox u = a;
            u.field[0] = std::min(a.field[0], b.field[0]);
            u.field[1] = std::min(a.field[1], b.field[1]);
            u.field[2] = std::max(a.field[2], b.field[2]);
            u.field[3] = std::max(a.field[3], b.field[3]);
            if (Elongation(u) < 3.0f) continue;
            // The merge changes the box and both counts; the front fields remain those of line i.
            for (int f = 0; f < 4; ++f) a.field[f] = u.field[f];
            a.field[17] += b.field[17];
            a.field[18] += b.field[18];
            lines[j].field[19] = 0;
        }
    // What still crosses now could not be merged into a long enough box, and both lines are
    // dropped.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n && lines[i].field[19]; ++j)
            if (lines[j].field[19] && Crossing(lines[i], lines[j])) lines[i].field[19] = lines[j].field[19] = 0;
    for (TextLineBox& t : lines)
        if (t.field[19] && Elongation(t) < 3.0f) t.field[19] = 0;
    std::vector<TextLineBox> kept;
    // The survivors are packed together, which changes their positions. Indices from
    // group_crossing_lines would no longer fit, so this pass has to run after the groups are used.
    kept.reserve(n);
    for (TextLineBox& t : lines) {
        if (!t.field[19]) continue;
        t.field[8] = t.field[2] - t.field[0] + 1;
        t.field[9] = t.field[3] - t.field[1] + 1;
        t.SetFloat(11, Elongation(t));
        kept.push_back(t);
    }
    lines.swap(kept);
}

}  // namespace

int32_t extract_horizontal_lines(ComponentBox* components, int32_t n, const int32_t* map, int32_t W, int32_t H,
                                 std::vector<TextLineBox>* out) {
    return ExtractKind(components, n, map, W, H, false, out);
}

int32_t extract_vertical_lines(ComponentBox* components, int32_t n, const int32_t* map, int32_t W, int32_t H,
                               std::vector<TextLineBox>* out) {
    return ExtractKind(components, n, map, W, H, true, out);
}

int32_t group_crossing_lines(const std::vector<TextLineBox>& horizontal, const std::vector<TextLineBox>& vertical,
                             std::vector<CrossingGroup>* groups) {
    groups->clear();
    const int32_t nh = static_cast<int32_t>(horizontal.size()), nv = static_cast<int32_t>(vertical.size());
    try {
        // Horizontal line i is node i and vertical line j is node nh + j, so a single parent array
        // links both kinds.
        std::vector<int32_t> parent(static_cast<size_t>(nh + nv));
        std::iota(parent.begin(), parent.end(), 0);
        std::vector<uint8_t> crosses(static_cast<size_t>(nh + nv), 0);
        for (int32_t i = 0; i < nh; ++i) {
            const TextLineBox& a = horizontal[i];
            if (!a.field[19]) continue;
            for (int32_t j = 0; j < nv; ++j) {
                const TextLineBox& b = vertical[j];
                if (!b.field[19]) continue;
                // One shared pixel is enough here, since the bounds are inclusive; Crossing asks
                // for more.
                if (a.field[0] <= b.field[2] && b.field[0] <= a.field[2] && a.field[1] <= b.field[3] &&
                    b.field[1] <= a.field[3]) {
                    crosses[i] = crosses[nh + j] = 1;
                    const int32_t ra = TextLinesFind(parent, i), rb = TextLinesFind(parent, nh + j);
                    // The smaller root wins, which makes the root of a group its lowest node.
                    if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
                }
            }
        }
        // Maps a root to its position in groups. Lines that cross nothing are skipped below and
        // belong to no group.
        std::vector<int32_t> slot(static_cast<size_t>(nh + nv), -1);
        for (int32_t i = 0; i < nh + nv; ++i) {
            if (!crosses[i]) continue;
            const int32_t r = TextLinesFind(parent, i);
            if (slot[r] < 0) {
                slot[r] = static_cast<int32_t>(groups->size());
                groups->emplace_back();
            }
            CrossingGroup& g = (*groups)[slot[r]];
            if (i < nh) g.horizontal.push_back(i);
            else g.vertical.push_back(i - nh);
            // More than 1000 lines of one kind in a group ends the work with groups partly filled,
            // so a caller must not use them after an error code.
            if (g.horizontal.size() > 1000 || g.vertical.size() > 1000) return kOverflow;
        }
    } catch (const std::bad_alloc&) {
        groups->clear();
        return kNoMemory;
    }
    return 0;
}

int32_t extract_text_lines(ComponentBox* components, int32_t n, const int32_t* map, int32_t W, int32_t H,
                           std::vector<TextLineBox>* horizontal, std::vector<TextLineBox>* vertical,
                           int32_t* writingDirection) {
    *writingDirection = -1;
    horizontal->clear();
    vertical->clear();
    int32_t rc = extract_horizontal_lines(components, n, map, W, H, horizontal);
    if (rc != 0) return rc;
    // The horizontal pass left its components marked as taken. Clearing the flags gives the
    // vertical pass the full set, so the two kinds compete for the same components and are settled
    // below.
    for (int32_t i = 0; i < n; ++i) components[i].zero = 0;
    rc = extract_vertical_lines(components, n, map, W, H, vertical);
    if (rc != 0) {
        horizontal->clear();
        return rc;
    }
    std::vector<CrossingGroup> groups;
    rc = group_crossing_lines(*horizontal, *vertical, &groups);
    if (rc != 0) {
        horizontal->clear();
        vertical->clear();
        return rc;
    }
    for (const CrossingGroup& g : groups) {
        // In each group the kind with more main components wins: horizontals with 12 and 9 beat a
        // vertical with 15. On a tie the kind with more lines wins, and if that is equal too, both
        // kinds lose.
        int64_t sH = 0, sV = 0;
        for (int32_t i : g.horizontal) sH += (*horizontal)[i].field[18];
        for (int32_t i : g.vertical) sV += (*vertical)[i].field[18];
        int winner = sH > sV ? 0 : sV > sH ? 1 : -1;
        if (winner < 0) {
            const size_t a = g.horizontal.size(), b = g.vertical.size();
            winner = a > b ? 0 : b > a ? 1 : -1;
        }
        if (winner != 0)
            for (int32_t i : g.horizontal) (*horizontal)[i].field[19] = 0;
        if (winner != 1)
            for (int32_t i : g.vertical) (*vertical)[i].field[19] = 0;
    }
    // The direction is 0 for horizontal and 1 for vertical, by the main components of the lines
    // still valid, and -1 on a tie or when none are left. It is taken before FinishKind, so lines
    // dropped there still count.
    int64_t tH = 0, tV = 0;
    for (const TextLineBox& t : *horizontal) tH += t.field[19] ? t.field[18] : 0;
    for (const TextLineBox& t : *vertical) tV += t.field[19] ? t.field[18] : 0;
    *writingDirection = tH > tV ? 0 : tV > tH ? 1 : -1;
    try {
        FinishKind(*horizontal);
        FinishKind(*vertical);
    } catch (const std::bad_alloc&) {
        horizontal->clear();
        vertical->clear();
        return kNoMemory;
    }
    return 0;
}

}  // namespace orient::lines
