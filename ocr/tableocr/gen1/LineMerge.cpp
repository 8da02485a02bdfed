#include "ocr/tableocr/gen1/LineMerge.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/gen1/RunBuckets.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr const char* kMergeUnit = "SEL_YOKO_TOUGOU";

struct ChainEnd {
    int xe, top, bottom;
};

bool Joins(const YokoRun& r, const ChainEnd& c, int continuity) {
    return r.used == 0 && r.valid == 1 && r.xs <= c.xe + 1 && r.top <= c.bottom + 1 && r.bottom >= c.top - 1 &&
           (!continuity || r.xe >= c.xe);
}

// Builds a chain from run i; at a fork (the run after the joining run would
// join as well) the later chain takes the later run. Returns its length and
// the chain position of the first fork (-1 for none).
int BuildChain(const YokoRun* runs, int n, int i, bool later, int continuity, int* chain, int* fork) {
    int len = 0;
    chain[len++] = i;
    ChainEnd cur{runs[i].xe, runs[i].top, runs[i].bottom};
    *fork = -1;
    for (int j = i + 1; j < n; ++j) {
        if (!Joins(runs[j], cur, continuity)) continue;
        int take = j;
        if (j + 1 < n && Joins(runs[j + 1], cur, continuity)) {
            if (*fork < 0) *fork = len;
            if (later) take = j + 1;
        }
        chain[len++] = take;
        cur = ChainEnd{runs[take].xe, runs[take].top, runs[take].bottom};
        j = take;
    }
    return len;
}

int Span(const YokoRun* runs, const int* chain, int len) { return runs[chain[len - 1]].xe - runs[chain[0]].xs; }

// Whether an end run is its neighbour's rule grown by strokes on one side:
// it shares the neighbour's other edge within a row and reaches more than
// a row past it on that side; or it is a word's own run standing on the
// rule's (its bottom on the row above the rule's top, or on that top) and
// taller by more than a row.
bool GrownOver(const YokoRun& end, const YokoRun& next) {
    const bool up = std::abs(end.bottom - next.bottom) <= 1 && end.top < next.top - 1;
    const bool down = std::abs(end.top - next.top) <= 1 && end.bottom > next.bottom + 1;
    const bool on = end.top < next.top && end.bottom >= next.top - 1 && end.bottom <= next.top &&
                    end.bottom - end.top > next.bottom - next.top + 1;
    return up || down || on;
}

// How many runs at a chain's end (at start, on along dir; at most limit)
// are grown over the run after them: the first step at which the chain
// narrows to a run every run before it is grown over. 0 for none.
int GrownEndRuns(const YokoRun* runs, const int* start, int len, int dir, int limit) {
    for (int k = 1; k <= limit && k < len; ++k) {
        const YokoRun& rule = runs[start[dir * k]];
        if (!GrownOver(runs[start[dir * (k - 1)]], rule)) continue;
        for (int j = 0; j < k - 1; ++j)
            if (!GrownOver(runs[start[dir * j]], rule)) return 0;
        return k;
    }
    return 0;
}

// How many runs at a chain's end (at start, on along dir; at most limit)
// are a word's strokes on a rule rather than the rule: the outermost runs
// lie wholly off the rows of the rule's own run further in (as high as the
// run inward of it, within a row), on the side the runs between them and it
// are grown to (each grown over the rule's run or as high as the grown run
// inward of it), and within the rows of the grown run next to them; or, with
// no grown run, one run stacked on the rule's run, narrower and within its
// columns. The runs so read are at most four and span fewer columns than
// the rest. 0 for none.
int WordEndRuns(const YokoRun* runs, const int* start, int len, int dir, int limit) {
    const auto at = [&](int k) -> const YokoRun& { return runs[start[dir * k]]; };
    const auto asHigh = [](const YokoRun& r, const YokoRun& q) {
        return std::abs(r.top - q.top) <= 1 && std::abs(r.bottom - q.bottom) <= 1;
    };
    // A word's runs and those grown under it are a few band windows long;
    // the long stretch of a skewed double rule whose strokes step a row at
    // a time, read so, would leave the chain with most of the rule.
    constexpr int kMostRuns = 4;
    for (int p = 1; p <= std::min(limit, kMostRuns) && p + 1 < len; ++p) {
        const YokoRun& rule = at(p);
        const YokoRun& inner = at(p - 1);
        if (!asHigh(rule, at(p + 1))) continue;
        if (p == 1) {
            const bool stacked = (inner.bottom < rule.top || inner.top > rule.bottom) && inner.xs >= rule.xs - 1 &&
                                 inner.xe <= rule.xe + 1 && inner.xe - inner.xs < rule.xe - rule.xs;
            if (stacked) return 1;
            continue;
        }
        const bool up = std::abs(inner.bottom - rule.bottom) <= 1 && inner.top < rule.top - 1;
        const bool down = std::abs(inner.top - rule.top) <= 1 && inner.bottom > rule.bottom + 1;
        if (!up && !down) continue;
        const auto grown = [&](const YokoRun& r, const YokoRun& next) {
            const bool over = up ? std::abs(r.bottom - rule.bottom) <= 1 && r.top < rule.top - 1
                                 : std::abs(r.top - rule.top) <= 1 && r.bottom > rule.bottom + 1;
            return over || asHigh(r, next);
        };
        int m = p - 1;
        while (m > 0 && grown(at(m - 1), at(m))) --m;
        if (m == 0) continue;
        const YokoRun& g = at(m);
        bool word = true;
        for (int k = 0; k < m && word; ++k) {
            const YokoRun& r = at(k);
            word = up ? r.bottom < rule.top && r.top >= g.top - 1 : r.top > rule.bottom && r.bottom <= g.bottom + 1;
        }
        // Read from the chain's other end, a rule under the letters' tops
        // would be taken for the word.
        const auto span = [&](int from, int to) {
            return dir > 0 ? at(to).xe - at(from).xs : at(from).xe - at(to).xs;
        };
        if (word && span(0, p - 1) < span(p, len - 1)) return p;
    }
    return 0;
}

// Whether the runs of chain a from its fork on that chain b leaves out each
// stand in the columns of one of b's runs (ends within a column) above or
// below it: a word's run in a band window over the rule's, which the first
// chain stepped onto and off again.
bool LeavesOnlyStackedRuns(const YokoRun* runs, const int* a, int lenA, int forkA, const int* b, int lenB) {
    bool any = false;
    for (int k = forkA; k < lenA; ++k) {
        if (std::find(b, b + lenB, a[k]) != b + lenB) continue;
        const YokoRun& r = runs[a[k]];
        const auto stacked = [&](int s) {
            const YokoRun& q = runs[s];
            return std::abs(r.xs - q.xs) <= 1 && std::abs(r.xe - q.xe) <= 1 && (r.bottom < q.top || r.top > q.bottom);
        };
        if (std::none_of(b, b + lenB, stacked)) return false;
        any = true;
    }
    return any;
}

}  // namespace

int SEL_YOKO_TOUGOU(int runCount, YokoRun* runs, int* lineCount, YokoLine* lines, int continuity) {
    *lineCount = 0;
    for (int i = 0; i < runCount; ++i) runs[i].line = -1;
    if (runCount <= 0) return 0;
    auto* a = static_cast<int*>(tracked_malloc(sizeof(int) * runCount, kMergeUnit, __LINE__));
    auto* b = static_cast<int*>(tracked_malloc(sizeof(int) * runCount, kMergeUnit, __LINE__));
    const auto done = [&](int rc) {
        tracked_free(a, kMergeUnit, __LINE__);
        tracked_free(b, kMergeUnit, __LINE__);
        return rc;
    };
    if (!a || !b) return done(10);
    for (int i = 0; i < runCount; ++i) {
        if (runs[i].used || runs[i].valid != 1) continue;
        int forkA = -1, forkB = -1;
        int lenA = BuildChain(runs, runCount, i, false, continuity, a, &forkA);
        int* chain = a;
        int len = lenA;
        if (forkA >= 0) {
            const int lenB = BuildChain(runs, runCount, i, true, continuity, b, &forkB);
            // Added to the tie: where both chains span alike and the first
            // only steps onto a word's run stacked over the rule's and off
            // again, the second, along the rule, stays. The first chain's
            // detour, traced by the slant check along the letters, deleted a
            // rule's piece beside a merged cell as crooked.
            const int spanA = Span(runs, a, lenA), spanB = Span(runs, b, lenB);
            const bool second = spanB > spanA || (spanB == spanA && lenB < lenA &&
                                                  LeavesOnlyStackedRuns(runs, a, lenA, forkA, b, lenB));
            const int* loser = second ? a : b;
            const int loserLen = second ? lenA : lenB;
            chain = second ? b : a;
            len = second ? lenB : lenA;
            for (int k = forkA; k < loserLen; ++k) {
                const int r = loser[k];
                if (std::find(chain, chain + len, r) != chain + len) continue;
                runs[r].used = 1;
                runs[r].line = -1;
            }
        }
        // Added to the chain: a word's runs at a chain's end, standing on the
        // rule or on the runs the stacked merge grew over it, leave the chain
        // with those grown runs (marked used with no line, as a fork's
        // left-out runs are), and the line is the rule's own runs, its ends
        // traced on along the rule. A chain from a rule's piece beside a
        // merged cell, a word on its first columns, went on to the letters'
        // tops: refused as slanted, or given its end and row there, the
        // piece was lost and the two cells across it joined. The grown runs
        // go too: kept, the slant check traced them along the letters.
        const auto leave = [&](int k) {
            runs[chain[k]].used = 1;
            runs[chain[k]].line = -1;
        };
        if (GrownEndRuns(runs, chain, len, 1, len - 2) == 0) {
            const int lead = WordEndRuns(runs, chain, len, 1, len - 2);
            for (int k = 0; k < lead; ++k) leave(k);
            chain += lead;
            len -= lead;
        }
        if (GrownEndRuns(runs, chain + len - 1, len, -1, len - 2) == 0) {
            const int trail = WordEndRuns(runs, chain + len - 1, len, -1, len - 2);
            for (int k = 0; k < trail; ++k) leave(len - 1 - k);
            len -= trail;
        }
        const YokoRun& first = runs[chain[0]];
        const YokoRun& last = runs[chain[len - 1]];
        // Added to the slope test: an end run grown by the stacked merge
        // (a word's strokes standing a few rows over the rule, taken into
        // the rule's run in the same columns), or a word's run standing on
        // the rule that started the chain, does not make the chain slanted;
        // the test reads from the first run past such runs. A rule's piece
        // of one cell beside a merged cell, a word on its first columns,
        // was refused and lost, the two cells across it joined. Nor do such
        // runs give the line's end and its row: their row is the word's,
        // and the end trace from there stopped short of the column line
        // the rule starts at.
        int from = GrownEndRuns(runs, chain, len, 1, len - 2);
        int to = len - 1 - GrownEndRuns(runs, chain + len - 1, len - from, -1, len - from - 2);
        const auto slanted = [&](int f, int t) {
            const YokoRun &r0 = runs[chain[f]], &r1 = runs[chain[t]];
            const int tested = r1.xe - r0.xs;
            return tested > 0 && (100 * std::abs(r1.top - r0.top) >= 7 * tested ||
                                  100 * std::abs(r1.bottom - r0.bottom) >= 7 * tested);
        };
        // Leaving grown runs out only ever spares a chain: where the runs
        // past them slant but the whole chain does not, the whole chain is
        // tested and gives the ends, as without them. A double rule under a
        // word whose letters fill its gap read its own runs, taller than the
        // one stroke beside the word, as grown over that stroke, and the
        // slope was read over the word's first columns alone: the rule was
        // refused and came back from one run, its ends on the lower stroke.
        if ((from > 0 || to < len - 1) && slanted(from, to) && !slanted(0, len - 1)) {
            from = 0;
            to = len - 1;
        }
        const YokoRun& a0 = runs[chain[from]];
        if (slanted(from, to)) {
            for (int k = 0; k < len; ++k) {
                runs[chain[k]].used = 1;
                runs[chain[k]].line = -1;
            }
            continue;
        }
        const int index = *lineCount;
        YokoLine& l = lines[index];
        l = YokoLine{};
        l.xs = first.xs;
        l.xe = last.xe;
        l.top = first.top;
        l.bottom = first.bottom;
        l.number = index;
        l.rightReach = a0.rightReach;
        l.yEnd = a0.yRight;
        l.leftReach = a0.leftReach;
        l.yStart = a0.yLeft;
        int heights = 0;
        for (int k = 0; k < len; ++k) {
            YokoRun& r = runs[chain[k]];
            l.top = std::min(l.top, r.top);
            l.bottom = std::max(l.bottom, r.bottom);
            // A grown end run gives its columns and rows only.
            const bool ends = k >= from && k <= to;
            if (ends && r.rightReach >= l.rightReach) {
                l.rightReach = r.rightReach;
                l.yEnd = r.yRight;
            }
            if (ends && r.leftReach <= l.leftReach) {
                l.leftReach = r.leftReach;
                l.yStart = r.yLeft;
            }
            heights += r.bottom - r.top + 1;
            r.line = index;
            r.used = 1;
        }
        l.usable = 1;
        l.meanThickness = heights / len;
        ++*lineCount;
        if (*lineCount == kMaxTableLines) return done(30);
    }
    return done(0);
}

void tbl_merge_yoko_lines(YokoLine* lines, int count, YokoRun* runs, int runCount) {
    const int tol = static_cast<int>(g_tablePage.gapTol * 1.2);
    auto ownerOf = [](const YokoRun& r) { return r.line; };
    RunBuckets buckets(runs, runCount, count, ownerOf);
    // The bottom of line l's run covering column x (the last such run), else
    // the line's own bottom. Added where no run covers x (a line end that
    // the end trace took on past its runs): the bottom of its runs carried
    // on to x along the line's slope, from its first run to its last, is a
    // second stand-in, and the bottoms match when either does. The box
    // bottom alone is the lowest row of a skewed line, rows off the rule at
    // its higher end, and one thick rule whose chain of runs broke at a
    // crossing came back as two overlapping lines.
    struct Bottom {
        int own, carried;
    };
    auto bottomAt = [&](int l, int x) {
        int best = -1, first = -1, last = -1;
        buckets.ForEach(l, runs, ownerOf, [&](int i) {
            if (runs[i].xs <= x && x <= runs[i].xe && i > best) best = i;
            if (first < 0 || runs[i].xs < runs[first].xs) first = i;
            if (last < 0 || runs[i].xe > runs[last].xe) last = i;
        });
        if (best >= 0) return Bottom{runs[best].bottom, runs[best].bottom};
        const int own = lines[l].bottom;
        if (first < 0) return Bottom{own, own};
        const YokoRun &a = runs[first], &b = runs[last];
        const int span = b.xe - a.xs, rise = b.bottom - a.bottom;
        const auto along = [&](int from, int d) {
            if (span <= 0) return from;
            const long num = static_cast<long>(rise) * d;
            return from + static_cast<int>((num >= 0 ? num + span / 2 : num - span / 2) / span);
        };
        return Bottom{own, x < a.xs ? along(a.bottom, x - a.xs) : x > b.xe ? along(b.bottom, x - b.xe) : own};
    };
    // The farthest column line l's runs reach towards dir (+1 right, -1 left).
    auto runsReach = [&](int l, int dir) {
        int reach = dir > 0 ? INT_MIN : INT_MAX;
        buckets.ForEach(l, runs, ownerOf, [&](int r) {
            reach = dir > 0 ? std::max(reach, runs[r].xe) : std::min(reach, runs[r].xs);
        });
        return reach;
    };
    auto match = [&](int i, int j, int x) {
        const Bottom p = bottomAt(i, x), q = bottomAt(j, x);
        return std::abs(p.own - q.own) <= tol || std::abs(p.carried - q.carried) <= tol;
    };
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            YokoLine &li = lines[i], &lj = lines[j];
            if (li.deleted == -1) break;
            if (j == i || lj.deleted == -1) continue;
            if (li.kind != lj.kind && (li.kind == 1 || lj.kind == 1)) continue;
            const int X1 = std::max(li.xs, lj.xs), X2 = std::min(li.xe, lj.xe);
            if (X1 > X2 || lj.xs < li.xs) continue;
            // Added to the ends' test: the middle of the overlap stands in for
            // one end. A word touching a rule from above chains its bottom
            // run onto the rule, so one line starts on the word and runs on
            // along the rule, while the rule's piece left of the word is a
            // line of its own that the end trace carries along the whole
            // rule. At the overlap's start the word's bottom lies rows above
            // the rule and the two were kept: one rule came back as two
            // lines and the row between them as a row of thin cells. A line
            // that lies within the other's columns and meets it at its middle
            // and at one end lies on the same rule. Lines that only overlap
            // are left to both ends: a slanted chain from a word that runs
            // into a rule's end (a nested page's sub-table) is no piece of it.
            // Within is read to the merge's tolerance at either end: the
            // rule's piece starts at the frame line it crosses and the line
            // on the word starts at the word's first stroke, a few columns
            // right of it (touching 96: 42-223 against 47-593), so neither
            // lay within the other and the rule still came back as two lines
            // with a row of thin cells. The slanted chain starts tens of
            // columns left of the rule and stays apart.
            const bool atStart = match(i, j, X1), atEnd = match(i, j, X2);
            const auto inside = [&](const YokoLine& a, const YokoLine& b) {
                return a.xs >= b.xs - tol && a.xe <= b.xe + tol;
            };
            // Nor where the word's first stroke stands more than that right
            // of the frame (15 labelling columns on double 2485 at 300 dpi,
            // 11 on 2310 at 200): there the piece counts as within when its
            // own runs end early in the overlap, past the other line's start,
            // and it ends within the other's columns, the rest of it the end
            // trace along the other line's rule. Left apart, the piece's end
            // rode its rows' edge off the rule and the rule came back twice,
            // a row of thin cells between. Only a piece left of the word (line
            // i, ending in the overlap) is taken so; none to its right was seen.
            const auto carriedAlong = [&] {
                const int reach = runsReach(i, 1);
                return reach >= lj.xs - tol && reach < X1 + (X2 - X1) / 2 && li.xe <= lj.xe + tol;
            };
            if (!(atStart && atEnd) &&
                (!(atStart || atEnd) || !(inside(li, lj) || inside(lj, li) || carriedAlong()) ||
                 !match(i, j, X1 + (X2 - X1) / 2)))
                continue;
            li.xs = std::min(li.xs, lj.xs);
            li.xe = std::max(li.xe, lj.xe);
            // Added to the ends' choice: where both lines reach as far, the
            // end's row is taken from the line whose runs reach farther
            // towards it. An end the end trace carried on past its line's
            // runs was traced within that line's rows, and on a skewed page
            // a piece's rows (a rule's piece left of a word standing on it)
            // hold the rule near the piece only: the trace rode their edge
            // to the far end, rows off the rule there, while the other line
            // had its runs on the rule up to that end (double 3521 at 300
            // dpi: the row rule two and a half rows high at its right end).
            if (lj.rightReach > li.rightReach ||
                (lj.rightReach == li.rightReach && runsReach(j, 1) > runsReach(i, 1))) {
                li.rightReach = lj.rightReach;
                li.yEnd = lj.yEnd;
            }
            if (lj.leftReach < li.leftReach ||
                (lj.leftReach == li.leftReach && runsReach(j, -1) < runsReach(i, -1))) {
                li.leftReach = lj.leftReach;
                li.yStart = lj.yStart;
            }
            li.top = std::min(li.top, lj.top);
            li.bottom = std::max(li.bottom, lj.bottom);
            lj.deleted = -1;
            if (li.kind == 0 || lj.kind == 0) li.kind = 0;
            else if (li.kind == 1 || lj.kind == 1) li.kind = 1;
            if (li.link == 1 && lj.link != 1) li.link = 0;
            buckets.ForEach(j, runs, ownerOf, [&](int r) { runs[r].line = i; });
            buckets.Splice(i, j);
        }
    }
}

namespace {

template <class Rule>
void JoinTateRuns(int count, TateRun* runs, Rule joinable) {
    for (int i = 0; i < count; ++i) {
        TateRun& a = runs[i];
        if (a.used || a.kind == 1) continue;
        for (int j = i + 1; j < count; ++j) {
            TateRun& b = runs[j];
            if (b.top > a.top) break;
            if (b.used || b.kind == 1 || b.top != a.top || b.bottom != a.bottom) continue;
            if (!joinable(a, b)) continue;
            a.left = std::min(a.left, b.left);
            a.right = std::max(a.right, b.right);
            b.used = 1;
        }
    }
}

}  // namespace

void tbl_join_tate_line_runs(int count, TateRun* runs) {
    JoinTateRuns(count, runs, [](const TateRun& a, const TateRun& b) { return a.line == b.line && b.left - a.right <= 10; });
}

void tbl_join_tate_runs(int count, TateRun* runs) {
    JoinTateRuns(count, runs, [](const TateRun& a, const TateRun& b) { return std::abs(b.left - a.right) <= 6; });
}

void tbl_mark_hollow_tate_runs(TateLine* lines, int count, TateRun* runs, int runCount, const uint8_t* reference,
                               int fullWidth) {
    const int f = g_tablePage.stretch, height = g_tablePage.fullHeight;
    const size_t stride = static_cast<size_t>((fullWidth + 7) / 8);
    auto* columns = static_cast<int*>(tracked_malloc(sizeof(int) * (fullWidth + 1), "tbl_mark_hollow", __LINE__));
    if (!columns) return;
    for (int k = 0; k < runCount; ++k) {
        TateRun& r = runs[k];
        if (r.line < 0 || r.line >= count || lines[r.line].deleted == -1 || r.kind == 1) continue;
        const int X0 = f * r.left, X1 = std::min(f * (r.right + 1) - 1, fullWidth - 1);
        const int Y0 = f * r.top, Y1 = std::min(f * (r.bottom + 1) - 1, height - 1);
        if (X0 > X1 || Y0 > Y1) continue;
        const int d = f * (r.bottom - r.top + 1);
        const int n = X1 - X0 + 1;
        std::fill(columns, columns + n, 0);
        for (int y = Y0; y <= Y1; ++y) {
            const uint8_t* row = reference + stride * y;
            for (int x = X0; x <= X1; ++x) columns[x - X0] += tbl_bit(row, x);
        }
        auto dense = [&](int i) { return 10 * columns[i] > 9 * d; };
        int left = 0;
        while (left < n && !dense(left)) ++left;
        if (left == n) continue;
        while (left < n && dense(left)) ++left;
        int right = n - 1;
        while (right >= 0 && !dense(right)) --right;
        while (right >= 0 && dense(right)) --right;
        for (int i = left; i <= right; ++i)
            if (10 * columns[i] < 3 * d) {
                r.kind = 2;
                break;
            }
    }
    tracked_free(columns, "tbl_mark_hollow", __LINE__);
}

void tbl_split_hollow_tate_lines(int runCount, const TateRun* runs, int* lineCount, TateLine* lines) {
    const int original = *lineCount;
    auto ownerOf = [](const TateRun& r) { return r.line; };
    RunBuckets buckets(runs, runCount, original, ownerOf);
    for (int l = 0; l < original; ++l) {
        TateLine& line = lines[l];
        if (line.deleted == -1) continue;
        line.hollow = 0;
        int narrow = line.right - line.left + 1, widest = 0, total = 0, added = 0;
        bool open = false;
        int top = 0, bottom = 0;
        auto add = [&](int deleted) {
            const int length = bottom - top + 1;
            total += length;
            if (length <= 50 || *lineCount >= kMaxTableLines) return;
            TateLine& s = lines[(*lineCount)++];
            s = TateLine{};
            s.left = line.left, s.right = line.right, s.top = top, s.bottom = bottom;
            s.number = *lineCount - 1;
            s.deleted = deleted;
            s.topReach = top, s.bottomReach = bottom;
            s.xTop = s.xBottom = (line.left + line.right) / 2;
            s.kind = 2;
            s.meanWidth = line.meanWidth;
            s.thickness = 2.0f;
            ++added;
        };
        buckets.ForEach(l, runs, ownerOf, [&](int i) {
            const TateRun& r = runs[i];
            const int w = r.right - r.left + 1;
            narrow = std::min(narrow, w);
            widest = std::max(widest, w);
            if (r.kind == 2) {
                line.hollow = 2;
                if (!open) top = r.top;
                bottom = r.bottom;
                open = true;
            } else if (open) {
                add(-1);
                open = false;
            }
        });
        if (open) add(0);
        const int H = line.bottom - line.top + 1;
        if (total > H * 95 / 100 || (total > H * 10 / 100 && 2 * widest <= 3 * narrow)) {
            line.kind = 2;
            *lineCount -= added;
        }
    }
}

void rank_tate_lines(int count, TateLine* lines) {
    // The first merge word serves as the work mark and is cleared afterwards.
    for (int i = 0; i < count; ++i) lines[i].merge[0] = 0;
    for (int r = 0; r < count; ++r) {
        int best = -1, bestMid = 0;
        for (int i = 0; i < count; ++i) {
            if (lines[i].merge[0]) continue;
            const int mid = (lines[i].left + lines[i].right) / 2;
            if (best < 0 || mid < bestMid) best = i, bestMid = mid;
        }
        lines[best].merge[0] = 1;
        lines[best].number = r;
    }
    for (int i = 0; i < count; ++i) lines[i].merge[0] = 0;
}
