#include "ocr/Lineexe/OverhangSplit.h"

#include "ocr/base/LineRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace overhang_split {

// The scripts whose characters are drawn of several side-by-side parts
// (kanji, kana): no split for them.
constexpr uint32_t kJapaneseScripts = 0x1 | 0x10 | 0x20 | 0x400 | 0x800 | 0x80000;
constexpr uint32_t kLatinLetters = 0x4 | 0x8 | 0x100 | 0x200;
constexpr int kMaxComponents = 24;
constexpr int kMaxPiecesPerBox = 4;
constexpr int kMaxPieces = 2 * kMaxPiecesPerBox;
// The widest half stem whose dot the f's hook may hold (pixels).
constexpr int kMaxColumnsOverStem = 64;
// The most runs of an f's ink over that stem.
constexpr int kMaxDotRuns = 48;

// A run of black pixels in row y of a box, columns x1..x2 (box
// coordinates); `comp` its union-find parent while labelling, then its
// component.
struct Run {
    int16_t y, x1, x2;
    int32_t comp;
};

struct Component {
    int x1, y1, x2, y2;
    int group;
};

// A piece: the ink of one letter group in columns x1..x2 of the box. The
// pieces of an f cut at its arm (`arm` 1 for the f, -1 for the letter
// after it; 0 for other pieces) part the arm's end at `arm_cut` by its
// runs (ArmEndRuns) over rows down to `arm_last`.
struct PieceSpan {
    int group, x1, x2;
    int arm = 0, arm_cut = 0, arm_last = 0;
};

constexpr int kMaxArmRuns = 32;

// The runs of an f's arm end past its cut column `cut` (box columns), over
// the rows down to `last`: the runs of the group that cross the cut, and
// those right of it that touch them from the row above (columns from the
// cut on), when none of them touches another run of the group right of the
// cut (the next letter's top): a book serif f's arm ends in a drop that
// reaches over the next f's stem, which the column cut gave to the next
// letter (Junicode's "ff" at 11 pt, the second f read F). Their indexes
// into `out`; 0 when the end touches the next letter or there are too
// many.
int ArmEndRuns(const Run* runs, int nr, const Component* comps, int group, int cut, int last, int* out) {
    int n = 0, prev_first = 0, prev_end = 0;
    auto in_arm = [&](int i) { return std::find(out, out + n, i) != out + n; };
    auto touch = [&](const Run& a, const Run& b) {
        return std::min(a.x2, b.x2) >= std::max<int>({a.x1, b.x1, cut});
    };
    for (int i = 0; i < nr;) {
        const int y = runs[i].y;
        if (y > last + 1) break;
        int end = i;
        while (end < nr && runs[end].y == y) ++end;
        const bool above = i > 0 && runs[i - 1].y == y - 1;
        for (int j = i; j < end; ++j) {
            const Run& r = runs[j];
            if (comps[r.comp].group != group || r.x2 < cut) continue;
            bool from_arm = r.x1 < cut && y <= last, from_other = false;
            for (int q = above ? prev_first : prev_end; q < prev_end; ++q) {
                const Run& a = runs[q];
                if (comps[a.comp].group != group || a.x2 < cut || !touch(a, r)) continue;
                (in_arm(q) ? from_arm : from_other) = true;
            }
            if (from_arm && (from_other || y > last)) return 0;
            if (from_arm) {
                if (n == kMaxArmRuns) return 0;
                out[n++] = j;
            }
        }
        prev_first = i, prev_end = end;
        i = end;
    }
    return n;
}

int Find(Run* runs, int a) {
    while (runs[a].comp != a) a = runs[a].comp = runs[runs[a].comp].comp;
    return a;
}

// The runs of the box's rows into `runs` (room for bh * ((bw + 1) / 2 + 1)),
// each row's runs joined (8-connected) with those of the row above; their
// number.
int LabelRuns(const uint8_t* image, int stride, int bx, int by, int bw, int bh, Run* runs) {
    int n = 0, above = 0, above_end = 0;
    for (int y = 0; y < bh; ++y) {
        const uint8_t* row = image + static_cast<size_t>(by + y) * static_cast<size_t>(stride);
        const int row_start = n;
        for (int x = 0; x < bw;) {
            // The pixels from X to the end of its byte, X at the top bit.
            const int X = bx + x;
            const uint8_t from = static_cast<uint8_t>(row[X >> 3] << (X & 7));
            if (!(from & 0x80)) {
                // White: on to the byte's next black pixel, or past the byte.
                x += from ? std::countl_zero(from) : 8 - (X & 7);
                continue;
            }
            // The run's last pixel: whole black stretches of bytes at a time.
            int e = x;
            while (e + 1 < bw) {
                const int E = bx + e + 1;
                const uint8_t white = static_cast<uint8_t>(~(row[E >> 3] << (E & 7)));
                const int black = std::countl_zero(white);  // the bits shifted in read as white
                e = std::min(e + black, bw - 1);
                if (black < 8 - (E & 7)) break;
            }
            Run& r = runs[n];
            r.y = static_cast<int16_t>(y), r.x1 = static_cast<int16_t>(x), r.x2 = static_cast<int16_t>(e);
            r.comp = n;
            // Runs of the row above that touch this one, diagonals included.
            while (above < above_end && runs[above].x2 < x - 1) ++above;
            for (int a = above; a < above_end && runs[a].x1 <= e + 1; ++a) {
                const int ra = Find(runs, a), rb = Find(runs, n);
                if (ra != rb) runs[std::max(ra, rb)].comp = std::min(ra, rb);
            }
            ++n;
            x = e + 1;
        }
        above = row_start, above_end = n;
    }
    return n;
}

// Numbers the components of labelled runs: a run's parent never follows
// it, so in run order each parent has its number (stored as -(number + 1))
// already. The component count, or -1 past kMaxComponents.
int NumberComponents(Run* runs, int nr, Component* comps, int bw, int bh) {
    int n = 0;
    for (int i = 0; i < nr; ++i) {
        Run& r = runs[i];
        if (r.comp != i) {
            r.comp = runs[r.comp].comp;
        } else {
            if (n == kMaxComponents) return -1;
            comps[n] = Component{bw, bh, -1, -1, -1};
            r.comp = -(++n);
        }
    }
    return n;
}

// Whether the box's three components are a percent sign: a slash over the
// box's full height and most of its width, a ring at its top in the left
// half and one at its foot in the right half, neither over two thirds of
// the box's height, the upper above the lower. A rounded face's rings lie
// within the slash's box, which the nesting made one box of the three; the
// split stacked the lower ring on the upper one and cut the slash and upper
// ring off it, and the two pieces read "?o" or ">o" (Comfortaa Light at
// 10 pt, Eurofurence at 12 pt: "1.5>o"). A sign is not letters to split.
bool PercentSign(const Component* comps, int n, int bw, int bh) {
    if (n != 3) return false;
    for (int s = 0; s < 3; ++s) {
        const Component& slash = comps[s];
        if (slash.y1 > 0 || slash.y2 < bh - 1 || 3 * (slash.x2 - slash.x1 + 1) < 2 * bw) continue;
        const Component& a = comps[s == 0 ? 1 : 0];
        const Component& b = comps[s == 2 ? 1 : 2];
        const Component& upper = a.y1 <= b.y1 ? a : b;
        const Component& lower = a.y1 <= b.y1 ? b : a;
        const auto ring = [&](const Component& r) { return 3 * (r.y2 - r.y1 + 1) <= 2 * bh; };
        if (!ring(upper) || !ring(lower) || upper.y2 >= lower.y1) return false;
        const int slack = std::max(1, bh / 10);
        return upper.y1 <= slack && lower.y2 >= bh - 1 - slack && upper.x1 + upper.x2 < bw - 1 &&
               lower.x1 + lower.x2 > bw - 1;
    }
    return false;
}

// Whether component c lies in the counter of another component of the box:
// that one's ink left and right of it in its middle row and above and below
// it in its middle column. A coding face's zero holds a loose upright bar in
// its ring, as tall as a quarter of the line; taken for a letter of its own,
// it was cut off the ring and read as a quote after the 0 ("20'26").
bool InsideARing(const Run* runs, int nr, const Component* comps, int n, int c) {
    const Component& k = comps[c];
    const int my = (k.y1 + k.y2) / 2, mx = (k.x1 + k.x2) / 2;
    for (int o = 0; o < n; ++o) {
        const Component& r = comps[o];
        if (o == c || r.x1 >= k.x1 || r.x2 <= k.x2 || r.y1 >= k.y1 || r.y2 <= k.y2) continue;
        bool left = false, right = false, above = false, below = false;
        for (int i = 0; i < nr; ++i) {
            const Run& run = runs[i];
            if (run.comp != o) continue;
            if (run.y == my) left |= run.x2 < k.x1, right |= run.x1 > k.x2;
            if (run.x1 <= mx && run.x2 >= mx) above |= run.y < k.y1, below |= run.y > k.y2;
        }
        if (left && right && above && below) return true;
    }
    return false;
}

// The letters of one box: its components (at most kMaxComponents) grouped
// into letters. Returns the number of letters (0: nothing to split);
// runs[i].comp becomes the run's component, comps[c].group its letter.
int Letters(const uint8_t* image, int stride, int bx, int by, int bw, int bh, int h, Run* runs, int* run_count,
            Component* comps, int* comp_count) {
    int nr = LabelRuns(image, stride, bx, by, bw, bh, runs);
    *run_count = nr;
    int n = NumberComponents(runs, nr, comps, bw, bh);
    if (n < 0) return 0;
    *comp_count = n;
    if (n == 0) return 0;
    for (int i = 0; i < nr; ++i) {
        Run& r = runs[i];
        r.comp = -r.comp - 1;
        Component& k = comps[r.comp];
        k.x1 = std::min<int>(k.x1, r.x1), k.x2 = std::max<int>(k.x2, r.x2);
        k.y1 = std::min<int>(k.y1, r.y), k.y2 = std::max<int>(k.y2, r.y);
    }
    if (PercentSign(comps, n, bw, bh)) return 0;
    bool enclosed[kMaxComponents] = {};
    for (int c = 0; c < n; ++c) enclosed[c] = InsideARing(runs, nr, comps, n, c);
    // Letters: the tall components in left-edge order; one that shares
    // less than half of its rows with the letter before it is stacked on
    // it (a part of the same letter), else it starts the next letter. The
    // small ones (dots) go to the letter whose columns they overlap most.
    int order[kMaxComponents], tall = 0;
    for (int c = 0; c < n; ++c)
        if (4 * (comps[c].y2 - comps[c].y1 + 1) >= h && !enclosed[c]) order[tall++] = c;
    if (tall == 0) return 0;
    // A small component at the box's foot with no ink over it within its
    // own height is a full stop or comma under an f's hook ("Ref.", "of."):
    // it starts a letter of its own, where as a dot it went with the f and
    // the column cut gave the stop the hook's end (read ":", ";" or b). A
    // dot of i or j lies at the top; a broken foot has its stem over it.
    // A comma of a book face is taller than a quarter of the line but
    // narrow and under half of it; it was stacked on the f before it, as
    // sharing few of its rows, and the two read E or ";" ("staff,"). It
    // too starts a letter of its own.
    bool own[kMaxComponents] = {};
    for (int c = 0, big = tall; c < n && tall < kMaxComponents; ++c) {
        const Component& k = comps[c];
        const int kh = k.y2 - k.y1 + 1;
        const bool small = 4 * kh < h;
        if (!small && (2 * kh >= h || 4 * (k.x2 - k.x1 + 1) > h)) continue;
        if (3 * k.y1 < 2 * bh || 8 * (bh - 1 - k.y2) > bh) continue;
        bool covered = false;
        for (int i = 0; i < nr && !covered; ++i)
            covered = runs[i].comp != c && runs[i].y < k.y1 && runs[i].y >= k.y1 - kh && runs[i].x2 >= k.x1 &&
                      runs[i].x1 <= k.x2;
        bool after_tall = false;
        for (int i = 0; i < big && !after_tall; ++i) after_tall = comps[order[i]].x1 < k.x1;
        if (covered || !after_tall) continue;
        if (small) order[tall++] = c;
        own[c] = true;
    }
    std::sort(order, order + tall, [&](int a, int b) { return comps[a].x1 < comps[b].x1; });
    int letters = 0, top = 0, bottom = -1;
    for (int i = 0; i < tall; ++i) {
        const Component& k = comps[order[i]];
        const int shared = std::min(bottom, k.y2) - std::max(top, k.y1) + 1;
        if (letters && 2 * shared < k.y2 - k.y1 + 1 && !own[order[i]]) {
            top = std::min(top, k.y1), bottom = std::max(bottom, k.y2);
        } else {
            if (letters == kMaxPiecesPerBox) return 0;
            ++letters;
            top = k.y1, bottom = k.y2;
        }
        comps[order[i]].group = letters - 1;
    }
    for (int c = 0; c < n; ++c) {
        Component& k = comps[c];
        if (k.group >= 0) continue;
        int best = -1, best_overlap = -1 << 30;
        for (int i = 0; i < tall; ++i) {
            const Component& t = comps[order[i]];
            // Column overlap; negative: the distance between them.
            const int overlap = std::min(k.x2, t.x2) - std::max(k.x1, t.x1);
            if (overlap > best_overlap) best_overlap = overlap, best = comps[order[i]].group;
        }
        k.group = best;
    }
    // An i's (or j's) dot joined to the hook of the f before it: the f's
    // component reaches over the stem after it, whose letter has no dot of
    // its own, so the stem was read dotless and the f with the dot (a book
    // serif f reaching 0.06 em past its advance, its hook over the dot:
    // the bare stem read i poorly, and with the n after it m, "fmal" for
    // "final"). The dot, the f's ink over the stem with white under it,
    // goes to the stem's letter: the part of that ink with its lowest run
    // where it meets the hook only at a corner, else what lies from the
    // thinnest column over the stem's left half on. The hook stays the f's.
    const int room = bh * ((bw + 1) / 2 + 1);
    for (int g = 1; g < letters && n < kMaxComponents; ++g) {
        int stem = -1, fc = -1;
        bool alone = true;
        for (int c = 0; c < n; ++c) {
            if (comps[c].group == g) alone = alone && stem < 0, stem = c;
            if (comps[c].group == g - 1 && (fc < 0 || comps[c].y1 < comps[fc].y1)) fc = c;
        }
        if (!alone || stem < 0 || fc < 0) continue;
        // The stem's columns are those of its top quarter: a j's tail
        // reaches under the letter before.
        Component s = comps[stem];
        const Component f = comps[fc];
        s.x1 = bw, s.x2 = -1;
        for (int i = 0; i < nr; ++i)
            if (runs[i].comp == stem && 4 * (runs[i].y - s.y1) <= s.y2 - s.y1)
                s.x1 = std::min<int>(s.x1, runs[i].x1), s.x2 = std::max<int>(s.x2, runs[i].x2);
        // A bare stem of the x-height or below it: narrow, its top a third
        // of the f's height under the f's (a t's top lies higher).
        if (3 * (s.x2 - s.x1 + 1) > h || 3 * (s.y1 - f.y1) < f.y2 - f.y1 + 1 || f.x2 <= s.x1) continue;
        // One stroke: a single run in every row between its serifs (a u or
        // an n has two).
        bool bare = true;
        for (int i = 0, prev = -1; i < nr && bare; ++i) {
            const Run& r = runs[i];
            if (r.comp != stem || 4 * (r.y - s.y1) < s.y2 - s.y1 || 4 * (s.y2 - r.y) < s.y2 - s.y1) continue;
            bare = r.y != prev;
            prev = r.y;
        }
        if (!bare) continue;
        // A dot apart from the hook is a component of its own, which the
        // f's letter took above: the stem is read with it as it stands.
        bool own_dot = false;
        for (int c = 0; c < n; ++c)
            own_dot = own_dot || (c != fc && comps[c].group == g - 1 && comps[c].x2 >= s.x1 && comps[c].y2 < s.y1);
        if (own_dot) continue;
        // The f's runs over the stem's columns (from its left edge on), all
        // above the stem with white between.
        int over[kMaxDotRuns], parent[kMaxDotRuns], no = 0;
        bool under = false;
        for (int i = 0; i < nr && !under; ++i) {
            const Run& r = runs[i];
            if (r.comp != fc || r.x2 < s.x1) continue;
            under = r.y >= s.y1 - 1 || no == kMaxDotRuns;
            if (!under) parent[no] = no, over[no++] = i;
        }
        if (under || no == 0) continue;
        // Those runs joined side to side (a corner does not join): the
        // dot is the part with the lowest of them. Hook and dot meeting at
        // a corner (EB Garamond's f over the dot at 11 pt) part so.
        auto root = [&](int a) {
            while (parent[a] != a) a = parent[a] = parent[parent[a]];
            return a;
        };
        int lowest = 0;
        for (int u = 0; u < no; ++u) {
            const Run& ru = runs[over[u]];
            if (ru.y > runs[over[lowest]].y) lowest = u;
            for (int v = 0; v < u; ++v) {
                const Run& rv = runs[over[v]];
                if (rv.y + 1 == ru.y && std::min(rv.x2, ru.x2) >= std::max<int>({rv.x1, ru.x1, s.x1}))
                    parent[root(u)] = root(v);
            }
        }
        const int part = root(lowest);
        bool crossing = false;
        for (int u = 0; u < no; ++u) crossing = crossing || (root(u) == part && runs[over[u]].x1 < s.x1);
        // A dot whose run goes on left of the stem, the hook's end beside
        // it (Liberation Serif's f drawn so): cut at the thinnest column
        // of the f's ink over the stem's left half, where each column
        // from the cut on holds one stroke (no hook over the dot there).
        const int mid = (s.x1 + s.x2) / 2;
        int cut = s.x1;
        if (crossing) {
            int16_t lo[kMaxColumnsOverStem], hi[kMaxColumnsOverStem], ink[kMaxColumnsOverStem];
            const int cols = f.x2 - s.x1 + 1;
            if (cols > kMaxColumnsOverStem) continue;
            for (int x = 0; x < cols; ++x) lo[x] = static_cast<int16_t>(bh), hi[x] = -1, ink[x] = 0;
            for (int u = 0; u < no; ++u) {
                const Run& r = runs[over[u]];
                for (int x = std::max<int>(r.x1, s.x1); x <= r.x2; ++x) {
                    const int c = x - s.x1;
                    lo[c] = std::min(lo[c], r.y), hi[c] = std::max(hi[c], r.y), ++ink[c];
                }
            }
            cut = -1;
            for (int x = s.x1; x <= mid && x <= f.x2; ++x)
                if (ink[x - s.x1] && (cut < 0 || ink[x - s.x1] < ink[cut - s.x1])) cut = x;
            bool single = cut >= 0;
            for (int x = std::max(cut, 0); single && x <= f.x2; ++x)
                single = !ink[x - s.x1] || hi[x - s.x1] - lo[x - s.x1] + 1 == ink[x - s.x1];
            if (!single) continue;
        }
        auto moved = [&](int u) { return crossing ? runs[over[u]].x2 >= cut : root(u) == part; };
        int dx1 = bw, dy1 = bh, dx2 = -1, dy2 = -1, split = 0, area = 0;
        for (int u = 0; u < no; ++u)
            if (moved(u)) {
                const Run& r = runs[over[u]];
                const int from = crossing ? std::max<int>(r.x1, cut) : r.x1;
                dx1 = std::min(dx1, from), dx2 = std::max<int>(dx2, r.x2);
                dy1 = std::min<int>(dy1, r.y), dy2 = std::max<int>(dy2, r.y);
                area += r.x2 - from + 1;
                split += crossing && r.x1 < cut;
            }
        // A dot: under the top of the f's hook, over the stem's middle, at
        // least two pixels high and a third of the stem's top wide, no
        // wider than that top, at most half the stem's height, and solid
        // (three fifths of its box inked). A hook's end run down into a
        // raised dot (Cardo's f over one) is hollow and reaches the f's
        // top, a hook's tip over the stem's serif is a pixel or two; the f
        // keeps them.
        const int dw = dx2 - dx1 + 1, dh = dy2 - dy1 + 1, sw = s.x2 - s.x1 + 1;
        if (dy2 < 0 || dy1 <= f.y1 || dx2 < mid || dh < 2 || 3 * dw < sw || dw > sw || 2 * dh > s.y2 - s.y1 + 1 ||
            5 * area < 3 * dw * dh || nr + split > room)
            continue;
        const int dot = n++;
        comps[dot] = Component{bw, bh, -1, -1, g};
        // Marked first (the indexes move as runs are split), then moved.
        for (int u = 0; u < no; ++u)
            if (moved(u)) runs[over[u]].comp = -1;
        for (int i = 0; i < nr; ++i) {
            Run& r = runs[i];
            if (r.comp != -1) continue;
            r.comp = dot;
            if (r.x1 < cut) {
                // The run crosses the cut: its part from the cut on follows
                // it in the same row, so the rows stay in order.
                std::memmove(runs + i + 2, runs + i + 1, static_cast<size_t>(nr - i - 1) * sizeof(Run));
                runs[i + 1] = Run{r.y, static_cast<int16_t>(cut), r.x2, dot};
                runs[i].x2 = static_cast<int16_t>(cut - 1), runs[i].comp = fc;
                ++nr, ++i;
            }
        }
        for (int c : {fc, dot}) comps[c].x1 = bw, comps[c].y1 = bh, comps[c].x2 = -1, comps[c].y2 = -1;
        for (int i = 0; i < nr; ++i) {
            const Run& r = runs[i];
            if (r.comp != fc && r.comp != dot) continue;
            Component& k = comps[r.comp];
            k.x1 = std::min<int>(k.x1, r.x1), k.x2 = std::max<int>(k.x2, r.x2);
            k.y1 = std::min<int>(k.y1, r.y), k.y2 = std::max<int>(k.y2, r.y);
        }
        *run_count = nr;
        *comp_count = n;
    }
    return letters;
}

// Draws a piece into dst (rows of (width + 7) / 8 bytes, cleared here) and
// gives its box within the labelled box; false when it holds no ink.
bool Render(const Run* runs, int nr, const Component* comps, const PieceSpan& p, uint8_t* dst, int* px, int* py,
            int* pw, int* ph) {
    // The arm's end goes whole to the f, none of it to the letter after.
    int arm[kMaxArmRuns];
    const int arms = p.arm ? ArmEndRuns(runs, nr, comps, p.group, p.arm_cut, p.arm_last, arm) : 0;
    auto span = [&](int i, int* a, int* b) {
        const Run& r = runs[i];
        if (comps[r.comp].group != p.group) return false;
        if (arms && std::find(arm, arm + arms, i) != arm + arms) {
            if (p.arm < 0) return false;
            *a = std::max<int>(r.x1, p.x1), *b = r.x2;
            return true;
        }
        if (r.x2 < p.x1 || r.x1 > p.x2) return false;
        *a = std::max<int>(r.x1, p.x1), *b = std::min<int>(r.x2, p.x2);
        return true;
    };
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    for (int i = 0; i < nr; ++i) {
        int a, b;
        if (!span(i, &a, &b)) continue;
        x1 = std::min(x1, a), x2 = std::max(x2, b);
        y1 = std::min<int>(y1, runs[i].y), y2 = std::max<int>(y2, runs[i].y);
    }
    if (x2 < 0) return false;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1, stride = (w + 7) / 8;
    std::memset(dst, 0, static_cast<size_t>(stride) * h);
    for (int i = 0; i < nr; ++i) {
        int a, b;
        if (!span(i, &a, &b)) continue;
        uint8_t* d = dst + static_cast<size_t>(runs[i].y - y1) * stride;
        for (int x = a - x1, e = b - x1; x <= e; ++x) d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    *px = x1, *py = y1, *pw = w, *ph = h;
    return true;
}

// The pieces of a labelled box: each letter group; a group of an f whose
// arm touches the next letter (at least 0.6 of the line's height) is cut
// in two where only the arm joins them: a column of little ink in the
// middle of the group, all of it in the group's top quarter, with an
// upright stroke on either side. `below_top` is the box's first row less
// the line's top row. Returns the number of pieces (at most kMaxPieces).
int Pieces(const Run* runs, int nr, const Component* comps, int n, int letters, int bw, int h, int below_top,
           bool x_height_line, uint16_t* column, int16_t* column_low, PieceSpan* out) {
    int made = 0;
    for (int g = 0; g < letters; ++g) {
        int gx1 = bw, gx2 = -1, gy1 = 1 << 30, gy2 = -1;
        for (int c = 0; c < n; ++c)
            if (comps[c].group == g)
                gx1 = std::min(gx1, comps[c].x1), gx2 = std::max(gx2, comps[c].x2),
                gy1 = std::min(gy1, comps[c].y1), gy2 = std::max(gy2, comps[c].y2);
        const int gw = gx2 - gx1 + 1, gh = gy2 - gy1 + 1;
        int cut = -1;
        // An f's arm is its top, level with the line's tallest letters; a
        // group whose top lies more than an eighth of the line's height
        // below the line's top is a letter of the x-height (n, m, u), whose
        // arch has the same shape: a thin joint at its top between two
        // stems. Faces with a tall x-height (the monospaced ones: n 27
        // pixels high in a line of 38 at 12 points) passed the height test
        // and their n was read as the pieces r and 1; their tops lie 10-13
        // pixels below the line's, an f's 0-1. A line of x-height letters
        // alone (SplitBoxes) holds no f, whose stem rises above them.
        const bool x_height_top = x_height_line || 8 * (below_top + gy1) > h;
        if (2 * gw >= h && 10 * gh >= 6 * h && !x_height_top) {
            // Ink per column, and its lowest row.
            for (int x = gx1; x <= gx2; ++x) column[x] = 0, column_low[x] = -1;
            for (int i = 0; i < nr; ++i) {
                const Run& r = runs[i];
                if (comps[r.comp].group != g) continue;
                for (int x = r.x1; x <= r.x2; ++x) ++column[x], column_low[x] = std::max(column_low[x], r.y);
            }
            const int thin = std::max(2, h / 10), side = std::max(gw / 5, h / 6);
            // The rightmost of the thinnest: where the arm meets the next letter.
            int best = thin + 1;
            for (int x = gx1 + side; x <= gx2 - side; ++x)
                if (column[x] && column[x] <= best && 4 * (column_low[x] - gy1 + 1) <= gh) best = column[x], cut = x;
            // An upright stroke on either side (f's stem, the next letter's):
            // not the bar of a T.
            int left = 0, right = 0;
            for (int x = gx1; x < cut; ++x) left = std::max<int>(left, column[x]);
            for (int x = cut + 1; x <= gx2; ++x) right = std::max<int>(right, column[x]);
            if (cut >= 0 && (2 * left < gh || 2 * right < gh)) cut = -1;
            // The bar of a T (Z) reached by the arm ends in a serif hanging
            // down from it: the cut goes before that hook, not into the bar.
            if (cut >= 0) {
                auto top_only = [&](int x) { return column[x] && 4 * (column_low[x] - gy1 + 1) <= gh; };
                int x = cut;
                while (x > gx1 + side && top_only(x - 1) && column[x - 1] <= thin) --x;
                int hook = x;
                while (hook > gx1 + side && top_only(hook - 1) && column[hook - 1] > thin) --hook;
                if (hook < x && hook > gx1 + side) cut = hook;
            }
        }
        if (cut >= 0 && made + 2 <= kMaxPieces) {
            const int last = gy1 + gh / 4;
            out[made++] = PieceSpan{g, gx1, cut - 1, 1, cut, last};
            out[made++] = PieceSpan{g, cut, gx2, -1, cut, last};
        } else if (made < kMaxPieces) {
            out[made++] = PieceSpan{g, gx1, gx2};
        }
    }
    return made;
}

}  // namespace overhang_split

OverhangPieces::~OverhangPieces() {
    OCR_FREE(piece_of);
    OCR_FREE(pieces);
    OCR_FREE(bits);
}

bool latin_x_height_line(const TextLineNode& line, int h, int reference) {
    if (reference <= 0 || h <= 0 || 5 * h >= 4 * reference || !line.chars) return false;
    for (int k = 0; k < line.count; ++k) {
        const int bh = line.chars[k].height;
        if (5 * bh >= 2 * h && 20 * bh < 17 * h) return false;
    }
    return true;
}

bool overhang_split_applies(uint32_t category_word) {
    return (category_word & overhang_split::kLatinLetters) && !(category_word & overhang_split::kJapaneseScripts);
}

bool latin_beside_japanese(uint32_t category_word) {
    return (category_word & overhang_split::kLatinLetters) && (category_word & overhang_split::kJapaneseScripts);
}

namespace overhang_split {

// Gives out the line's new pieces in place of the ones it held.
void Adopt(OverhangPieces* out, int box_count, int16_t* piece_of, OverhangPiece* pieces, uint8_t* bits, int count) {
    OCR_FREE(out->piece_of);
    OCR_FREE(out->pieces);
    OCR_FREE(out->bits);
    out->box_count = box_count;
    out->piece_of = piece_of;
    out->pieces = pieces;
    out->bits = bits;
    out->count = count;
}

// The overhang split of the boxes of the line that have no piece in `out`
// yet; the pieces there are kept, with their boxes.
int32_t SplitBoxes(TextLineNode* line, const uint8_t* image, int image_width, int image_height, int h,
                   int char_size, OverhangPieces* out) {
    const int count = line->count;
    if (!line->chars || count <= 0 || h < 8) return REC_OK;
    const int stride = (image_width + 7) / 8;
    // A box worth labelling: at least a quarter of the line's height in
    // both directions, inside the image.
    auto clip = [&](const CharBoxNode& b, int* x1, int* y1, int* x2, int* y2) {
        *x1 = std::max<int>(b.x, 0), *y1 = std::max<int>(b.y, 0);
        *x2 = std::min(b.x + b.width - 1, image_width - 1), *y2 = std::min(b.y + b.height - 1, image_height - 1);
        return 4 * (*x2 - *x1 + 1) >= h && 4 * (*y2 - *y1 + 1) >= h;
    };
    size_t run_room = 0;
    int widest = 0;
    for (int k = 0; k < count; ++k) {
        int x1, y1, x2, y2;
        if (!clip(line->chars[k], &x1, &y1, &x2, &y2)) continue;
        run_room = std::max(run_room, static_cast<size_t>((x2 - x1 + 2) / 2 + 1) * static_cast<size_t>(y2 - y1 + 1));
        widest = std::max(widest, x2 - x1 + 1);
    }
    if (!run_room) return REC_OK;
    auto* runs = static_cast<Run*>(OCR_MALLOC(run_room * sizeof(Run)));
    auto* column = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(widest) * sizeof(uint16_t)));
    auto* column_low = static_cast<int16_t*>(OCR_MALLOC(static_cast<size_t>(widest) * sizeof(int16_t)));
    // Per box: its piece count (0 or 1 kept whole) and pieces.
    auto* letters_of = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(count), 1));
    auto* spans_of = static_cast<PieceSpan*>(OCR_MALLOC(static_cast<size_t>(count) * kMaxPieces * sizeof(PieceSpan)));
    auto release = [&] {
        OCR_FREE(spans_of);
        OCR_FREE(runs);
        OCR_FREE(column);
        OCR_FREE(column_low);
        OCR_FREE(letters_of);
    };
    if (!runs || !column || !column_low || !letters_of || !spans_of) {
        release();
        return REC_NO_MEMORY;
    }
    // The line's top row: where its ascenders and capitals begin.
    int line_top = image_height;
    for (int k = 0; k < count; ++k) line_top = std::min<int>(line_top, std::max<int>(line->chars[k].y, 0));
    // A paragraph's short last line of x-height letters ("more.", "some
    // more.") has no ascender to set its top above an m's arch, whose thin
    // joint between two stems the f's arm cut parted into "ni".
    const bool x_height_line = latin_x_height_line(*line, h, char_size);
    // First pass: which boxes split, and into how much.
    int total_pieces = 0;
    size_t total_bits = 0;
    Component comps[kMaxComponents];
    for (int k = 0; k < count; ++k) {
        PieceSpan* spans = spans_of + static_cast<size_t>(k) * kMaxPieces;
        int x1, y1, x2, y2, n = 0, nr = 0;
        if (out->of(k) || !clip(line->chars[k], &x1, &y1, &x2, &y2)) continue;
        const int bw = x2 - x1 + 1;
        const int groups = Letters(image, stride, x1, y1, bw, y2 - y1 + 1, h, runs, &nr, comps, &n);
        const int letters =
            groups ? Pieces(runs, nr, comps, n, groups, bw, h, y1 - line_top, x_height_line, column, column_low,
                            spans)
                   : 0;
        if (letters < 2) continue;
        letters_of[k] = static_cast<uint8_t>(letters);
        total_pieces += letters;
        // Each piece's image is at most the box.
        total_bits += static_cast<size_t>(letters) * static_cast<size_t>((x2 - x1 + 8) / 8) * (y2 - y1 + 1);
    }
    if (!total_pieces) {
        release();
        return REC_OK;
    }
    const int kept_pieces = out->count;
    for (int i = 0; i < kept_pieces; ++i)
        total_bits += static_cast<size_t>((out->pieces[i].width + 7) / 8) * out->pieces[i].height;
    total_pieces += kept_pieces;
    const int new_count = count - std::count_if(letters_of, letters_of + count, [](uint8_t l) { return l > 1; }) +
                          total_pieces - kept_pieces;
    auto* boxes = static_cast<CharBoxNode*>(OCR_CALLOC(static_cast<size_t>(new_count), sizeof(CharBoxNode)));
    auto* piece_of = static_cast<int16_t*>(OCR_MALLOC(static_cast<size_t>(new_count) * sizeof(int16_t)));
    auto* pieces = static_cast<OverhangPiece*>(OCR_CALLOC(static_cast<size_t>(total_pieces), sizeof(OverhangPiece)));
    auto* bits = static_cast<uint8_t*>(OCR_CALLOC(total_bits, 1));
    if (new_count > 0x7FFF || !boxes || !piece_of || !pieces || !bits) {
        OCR_FREE(boxes);
        OCR_FREE(piece_of);
        OCR_FREE(pieces);
        OCR_FREE(bits);
        release();
        return new_count > 0x7FFF ? REC_OK : REC_NO_MEMORY;
    }
    // Second pass: the pieces, each with the ink of its own components.
    int made = 0, piece_count = 0;
    uint32_t offset = 0;
    for (int k = 0; k < count; ++k) {
        const CharBoxNode& b = line->chars[k];
        if (letters_of[k] < 2) {
            piece_of[made] = -1;
            if (const OverhangPiece* old = out->of(k)) {
                const int pstride = (old->width + 7) / 8;
                pieces[piece_count] = *old;
                pieces[piece_count].offset = offset;
                std::memcpy(bits + offset, out->bits + old->offset, static_cast<size_t>(pstride) * old->height);
                offset += static_cast<uint32_t>(pstride * old->height);
                piece_of[made] = static_cast<int16_t>(piece_count++);
            }
            boxes[made++] = b;
            continue;
        }
        int x1, y1, x2, y2, n = 0, nr = 0;
        clip(b, &x1, &y1, &x2, &y2);
        Letters(image, stride, x1, y1, x2 - x1 + 1, y2 - y1 + 1, h, runs, &nr, comps, &n);
        const PieceSpan* spans = spans_of + static_cast<size_t>(k) * kMaxPieces;
        const int letters = letters_of[k];
        for (int i = 0; i < letters; ++i) {
            int px1, py1, pw, ph;
            uint8_t* dst = bits + offset;
            if (!Render(runs, nr, comps, spans[i], dst, &px1, &py1, &pw, &ph)) continue;
            const int pstride = (pw + 7) / 8;
            OverhangPiece& p = pieces[piece_count];
            p.x = static_cast<int16_t>(x1 + px1), p.y = static_cast<int16_t>(y1 + py1);
            p.width = static_cast<int16_t>(pw), p.height = static_cast<int16_t>(ph);
            p.offset = offset;
            offset += static_cast<uint32_t>(pstride * ph);
            CharBoxNode& nb = boxes[made];
            nb = b;
            nb.x = p.x, nb.y = p.y, nb.width = p.width, nb.height = p.height;
            piece_of[made++] = static_cast<int16_t>(piece_count++);
        }
    }
    release();
    // Along the line by left edge (pieces of one box keep their order):
    // an insertion sort of the few boxes that moved, their piece numbers
    // with them.
    for (int k = 1; k < made; ++k) {
        const CharBoxNode b = boxes[k];
        const int16_t p = piece_of[k];
        int j = k;
        for (; j > 0 && boxes[j - 1].x > b.x; --j) boxes[j] = boxes[j - 1], piece_of[j] = piece_of[j - 1];
        boxes[j] = b, piece_of[j] = p;
    }
    for (int k = 0; k < made; ++k) {
        boxes[k].next = k + 1 < made ? &boxes[k + 1] : nullptr;
        boxes[k].prev = k ? &boxes[k - 1] : nullptr;
    }
    OCR_FREE(line->chars);
    line->chars = boxes;
    line->count = static_cast<int16_t>(made);
    Adopt(out, made, piece_of, pieces, bits, piece_count);
    return REC_OK;
}

// True when a stroke crosses from column c - 1 to column c in rows y1..y2:
// a black pixel of column c - 1 with a black 8-neighbour in column c.
bool CutThroughInk(const uint8_t* image, int stride, int c, int y1, int y2) {
    auto bit = [&](int x, int y) { return image[static_cast<size_t>(y) * stride + (x >> 3)] >> (7 - (x & 7)) & 1; };
    for (int y = y1; y <= y2; ++y) {
        if (!bit(c - 1, y)) continue;
        for (int d = -1; d <= 1; ++d)
            if (y + d >= y1 && y + d <= y2 && bit(c, y + d)) return true;
    }
    return false;
}

}  // namespace overhang_split

int32_t overhang_split_line(TextLineNode* line, const uint8_t* image, int image_width, int image_height, int h,
                            OverhangPieces* out, int char_size) {
    return overhang_split::SplitBoxes(line, image, image_width, image_height, h, char_size, out);
}

int32_t overlapping_letters_split_line(TextLineNode* line, const uint8_t* image, int image_width, int image_height,
                                       int h, bool letters_only, const OverlapReader* reader, OverhangPieces* out) {
    using namespace overhang_split;
    const int count = line->count;
    if (!line->chars || count <= 0 || h < 8) return REC_OK;
    const int stride = (image_width + 7) / 8;
    auto inside = [&](const CharBoxNode& b) {
        return b.x >= 0 && b.y >= 0 && b.width > 0 && b.height > 0 && b.x + b.width <= image_width &&
               b.y + b.height <= image_height;
    };
    // Runs of boxes that the touching split's column cuts made of one box:
    // each begins on the column after the one before it ends, and the cut
    // between them goes through a stroke. Their ink is labelled, and each
    // component's ink is counted per box. A departure from the touching
    // split's pieces, which the line's hypotheses can only merge: a column
    // cannot part two letters whose boxes overlap, their components can, and
    // the run's boxes keep the split's columns so the hypotheses and the
    // characters' boxes along the line stay as the split made them.
    constexpr int kMaxRunBoxes = 8;
    struct RunPlan {
        int s, e, bx, by, bw, bh;
    };
    auto* plans = static_cast<RunPlan*>(OCR_MALLOC(static_cast<size_t>(count) * sizeof(RunPlan)));
    if (!plans) return REC_NO_MEMORY;
    int plan_count = 0;
    size_t run_room = 0, bits_room = 0, scratch_room = 0;
    Run* runs = nullptr;
    uint8_t* scratch = nullptr;
    int nr = 0, n = 0;
    int comp_ink[kMaxComponents][kMaxRunBoxes];
    int8_t dest[kMaxComponents][kMaxRunBoxes];
    Component comps[kMaxComponents];
    auto release = [&] {
        OCR_FREE(runs);
        OCR_FREE(scratch);
        OCR_FREE(plans);
    };
    // Labels the run's ink and decides where each component's ink of each
    // box goes: 1 when some of it moves, 0 when nothing does or the run is
    // not taken, -1 when memory fails.
    auto plan_run = [&](const RunPlan& p) {
        const size_t room = static_cast<size_t>((p.bw + 2) / 2 + 1) * static_cast<size_t>(p.bh);
        if (room > run_room || !runs) {
            OCR_FREE(runs);
            run_room = std::max(room, run_room);
            runs = static_cast<Run*>(OCR_MALLOC(run_room * sizeof(Run)));
            if (!runs) return -1;
        }
        nr = LabelRuns(image, stride, p.bx, p.by, p.bw, p.bh, runs);
        n = NumberComponents(runs, nr, comps, p.bw, p.bh);
        if (n < 0) return 0;
        const int boxes = p.e - p.s + 1;
        for (int c = 0; c < n; ++c)
            for (int j = 0; j < boxes; ++j) comp_ink[c][j] = 0;
        for (int i = 0; i < nr; ++i) {
            Run& r = runs[i];
            r.comp = -r.comp - 1;
            Component& k = comps[r.comp];
            k.x1 = std::min<int>(k.x1, r.x1), k.x2 = std::max<int>(k.x2, r.x2);
            k.y1 = std::min<int>(k.y1, r.y), k.y2 = std::max<int>(k.y2, r.y);
            for (int j = 0; j < boxes; ++j) {
                const CharBoxNode& b = line->chars[p.s + j];
                const int c1 = std::max<int>(r.x1, b.x - p.bx), c2 = std::min<int>(r.x2, b.x + b.width - 1 - p.bx);
                if (c1 <= c2) comp_ink[r.comp][j] += c2 - c1 + 1;
            }
        }
        // Per box the component with the most ink in it; a component's home
        // is the box it holds most of among those it dominates (among all
        // when it dominates none: a mark beside a letter).
        int dominant[kMaxRunBoxes];
        for (int j = 0; j < boxes; ++j) dominant[j] = -1;
        for (int c = 0; c < n; ++c) {
            if (letters_only && 3 * (comps[c].y2 - comps[c].y1 + 1) < 2 * p.bh) return 0;
            for (int j = 0; j < boxes; ++j)
                if (comp_ink[c][j] && (dominant[j] < 0 || comp_ink[c][j] > comp_ink[dominant[j]][j])) dominant[j] = c;
        }
        // A component's ink in a box that another component dominates, less
        // than a third of what it has in its home, goes toward its home: a
        // letter's bar or foot over its neighbour's box. A larger share (two
        // touching letters, one component) and a part of a box it dominates
        // itself keep their column cut; so every box keeps its own letter.
        // The part goes to the first box toward its home that keeps its own.
        bool moved = false;
        for (int c = 0; c < n; ++c) {
            int home = -1, any = 0;
            for (int j = 0; j < boxes; ++j) {
                if (comp_ink[c][j] > comp_ink[c][any]) any = j;
                if (dominant[j] == c && (home < 0 || comp_ink[c][j] > comp_ink[c][home])) home = j;
            }
            if (home < 0) home = any;
            auto keeps = [&](int j) {
                return home == j || dominant[j] == c || 3 * comp_ink[c][j] >= comp_ink[c][home];
            };
            for (int j = 0; j < boxes; ++j) {
                dest[c][j] = static_cast<int8_t>(j);
                if (!comp_ink[c][j] || keeps(j)) continue;
                int to = j;
                while (!keeps(to)) to += home > to ? 1 : -1;
                dest[c][j] = static_cast<int8_t>(to);
                moved = true;
            }
        }
        // Taken only when each box then holds the ink of one component of
        // its own, beside what it takes: a box that keeps parts of two (a
        // wide letter cut in the middle beside the next) stays as it was.
        for (int j = 0; moved && j < boxes; ++j) {
            int own = 0;
            for (int c = 0; c < n; ++c) own += comp_ink[c][j] && dest[c][j] == j;
            if (own != 1) return 0;
        }
        return moved ? 1 : 0;
    };
    // The pieces of the planned run (after plan_run): each part of a row's
    // run that falls in box j's columns goes to dest[comp][j]. Their boxes
    // (run coordinates) into px1..py2, their images at bits + at[j].
    int px1[kMaxRunBoxes], py1[kMaxRunBoxes], px2[kMaxRunBoxes], py2[kMaxRunBoxes];
    size_t at[kMaxRunBoxes];
    auto each_part = [&](const RunPlan& p, auto&& f) {
        for (int r = 0; r < nr; ++r) {
            const Run& run = runs[r];
            for (int j = 0; j <= p.e - p.s; ++j) {
                const CharBoxNode& b = line->chars[p.s + j];
                const int c1 = std::max<int>(run.x1, b.x - p.bx), c2 = std::min<int>(run.x2, b.x + b.width - 1 - p.bx);
                if (c1 <= c2) f(dest[run.comp][j], run.y, c1, c2);
            }
        }
    };
    auto extents = [&](const RunPlan& p) {
        size_t size = 0;
        for (int j = 0; j <= p.e - p.s; ++j) px1[j] = py1[j] = 1 << 30, px2[j] = py2[j] = -1;
        each_part(p, [&](int t, int y, int c1, int c2) {
            px1[t] = std::min(px1[t], c1), px2[t] = std::max(px2[t], c2);
            py1[t] = std::min(py1[t], y), py2[t] = std::max(py2[t], y);
        });
        for (int j = 0; j <= p.e - p.s; ++j) {
            at[j] = size;  // every box keeps its own letter's ink, so none is empty
            size += static_cast<size_t>((px2[j] - px1[j] + 8) / 8) * static_cast<size_t>(py2[j] - py1[j] + 1);
        }
        return size;
    };
    auto render = [&](const RunPlan& p, uint8_t* bits) {
        each_part(p, [&](int t, int y, int c1, int c2) {
            const int w = (px2[t] - px1[t] + 8) / 8;
            uint8_t* row = bits + at[t] + static_cast<size_t>(y - py1[t]) * w;
            for (int x = c1 - px1[t]; x <= c2 - px1[t]; ++x) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        });
    };
    // The run is taken when its pieces read better than its boxes did: the
    // sum of their first candidates' distances is smaller, and no box that
    // gives ink away reads worse for it (a letter that gave up a stroke of
    // its own, joined to its neighbour's component). A box that only takes
    // ink back may read worse: the T's stem alone reads I closer than the
    // whole T reads T.
    auto reads_better = [&](const RunPlan& p, size_t size) {
        if (!reader) return 1;
        if (size > scratch_room || !scratch) {
            OCR_FREE(scratch);
            scratch_room = std::max(size, scratch_room);
            scratch = static_cast<uint8_t*>(OCR_MALLOC(scratch_room));
            if (!scratch) return -1;
        }
        std::memset(scratch, 0, size);
        render(p, scratch);
        long before = 0, after = 0;
        for (int j = 0; j <= p.e - p.s; ++j) {
            const CharBoxNode& b = line->chars[p.s + j];
            const int16_t box[4] = {b.x, b.y, static_cast<int16_t>(b.x + b.width - 1),
                                    static_cast<int16_t>(b.y + b.height - 1)};
            const int16_t own[4] = {0, 0, static_cast<int16_t>(px2[j] - px1[j]), static_cast<int16_t>(py2[j] - py1[j])};
            const uint16_t was = reader->read(reader->context, image, image_width, box);
            const uint16_t is = reader->read(reader->context, scratch + at[j], px2[j] - px1[j] + 1, own);
            bool gives = false;
            for (int c = 0; c < n; ++c) gives = gives || (comp_ink[c][j] && dest[c][j] != j);
            if (gives && is > was) return 0;
            before += was, after += is;
        }
        return after < before ? 1 : 0;
    };
    // Pass 1: the runs to re-part.
    for (int s = 0; s < count;) {
        int e = s;
        int y1 = line->chars[s].y, y2 = line->chars[s].y + line->chars[s].height - 1;
        const bool own_piece = out->of(s) != nullptr;
        while (!own_piece && e + 1 < count && e - s + 1 < kMaxRunBoxes && inside(line->chars[e]) &&
               inside(line->chars[e + 1]) && !out->of(e + 1)) {
            const CharBoxNode& a = line->chars[e];
            const CharBoxNode& b = line->chars[e + 1];
            if (b.x != a.x + a.width) break;
            const int ty1 = std::min<int>(y1, b.y), ty2 = std::max<int>(y2, b.y + b.height - 1);
            if (!CutThroughInk(image, stride, b.x, ty1, ty2)) break;
            y1 = ty1, y2 = ty2;
            ++e;
        }
        if (e > s) {
            const RunPlan p{s, e, line->chars[s].x, y1, line->chars[e].x + line->chars[e].width - line->chars[s].x,
                            y2 - y1 + 1};
            int taken = plan_run(p);
            size_t size = 0;
            if (taken > 0) {
                size = extents(p);
                taken = reads_better(p, size);
            }
            if (taken < 0) {
                release();
                return REC_NO_MEMORY;
            }
            if (taken) {
                plans[plan_count++] = p;
                bits_room += size;
            }
        }
        s = e + 1;
    }
    if (!plan_count) {
        release();
        return REC_OK;
    }
    // Pass 2: the runs' boxes become pieces, each with the ink it keeps and
    // the ink it takes from its neighbours; the line's other boxes and their
    // pieces stay as they are.
    int piece_total = out->count;
    size_t old_bits = 0;
    for (int i = 0; i < out->count; ++i)
        old_bits += static_cast<size_t>((out->pieces[i].width + 7) / 8) * out->pieces[i].height;
    for (int i = 0; i < plan_count; ++i) piece_total += plans[i].e - plans[i].s + 1;
    auto* pieces = static_cast<OverhangPiece*>(OCR_CALLOC(static_cast<size_t>(piece_total), sizeof(OverhangPiece)));
    auto* bits = static_cast<uint8_t*>(OCR_CALLOC(old_bits + bits_room, 1));
    auto* piece_of = static_cast<int16_t*>(OCR_MALLOC(static_cast<size_t>(count) * sizeof(int16_t)));
    if (!pieces || !bits || !piece_of) {
        OCR_FREE(pieces);
        OCR_FREE(bits);
        OCR_FREE(piece_of);
        release();
        return REC_NO_MEMORY;
    }
    size_t offset = 0;
    int made = 0;
    for (int k = 0; k < count; ++k) {
        piece_of[k] = -1;
        if (const OverhangPiece* old = out->of(k)) {
            const size_t size = static_cast<size_t>((old->width + 7) / 8) * old->height;
            pieces[made] = *old;
            pieces[made].offset = static_cast<uint32_t>(offset);
            std::memcpy(bits + offset, out->bits + old->offset, size);
            offset += size;
            piece_of[k] = static_cast<int16_t>(made++);
        }
    }
    for (int i = 0; i < plan_count; ++i) {
        const RunPlan& p = plans[i];
        plan_run(p);  // as in the first pass: the buffers hold this run's size already
        const size_t size = extents(p);
        render(p, bits + offset);
        for (int j = 0; j <= p.e - p.s; ++j) {
            CharBoxNode& b = line->chars[p.s + j];
            OverhangPiece& piece = pieces[made];
            piece.x = static_cast<int16_t>(p.bx + px1[j]), piece.y = static_cast<int16_t>(p.by + py1[j]);
            piece.width = static_cast<int16_t>(px2[j] - px1[j] + 1);
            piece.height = static_cast<int16_t>(py2[j] - py1[j] + 1);
            piece.offset = static_cast<uint32_t>(offset + at[j]);
            // The box keeps the columns of its cut, which the line's later
            // steps and the characters' boxes go by (letters set over each
            // other's boxes still follow one another along the line), and
            // takes the rows of its ink; the piece's image is what is read.
            b.y = piece.y, b.height = piece.height;
            piece_of[p.s + j] = static_cast<int16_t>(made++);
        }
        offset += size;
    }
    release();
    Adopt(out, count, piece_of, pieces, bits, made);
    return REC_OK;
}
