// The flatness check of ruled-line candidates: at every position along a
// candidate the cross-section of the line in the grey page is measured, the
// two edges are traced from position to position, the straight stretches
// are grouped into flat segments, and the candidate is trimmed to its flat
// part or rejected (root link -2). Candidates are checked independently; the
// range is split among worker threads.
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/LibrarySettings.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/Candidates.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Measures how straight the two edges of a ruled-line candidate are, then trims or rejects it.
// checkFlatCandidates divides the range among chkFlatLabelThread calls or walks it itself; either
// way a FlatProfile is reused from one candidate to the next through checkFlatCandidate. That
// method fills the profile stage by stage: own rows and grey levels, edge zones, traced rows, flat
// segments. Later stages read what earlier ones left in the positions, and trimToFlatPart needs
// the marks set by isFlatEnough, so the order of the calls matters.
constexpr const char* kFlatUnit = "SrcTableMain2/Keisen/FlatCheck";

// One position along the candidate.
struct FlatPosition {
    // Largest and smallest across position holding the candidate's label, -1 when there is none.
    int32_t farOwn, nearOwn;
    int32_t levelHigh, levelLow;
    // Zone of the low edge, from its outermost dark row inwards; -2 when the section is dark up to
    // the search limit, -3 when no dark row was met.
    int32_t edgeLow, innerLow;
    // The same for the high edge, with -1 for no edge.
    int32_t edgeHigh, innerHigh;
    int32_t* link[2];  // per side: for each zone row, the previous position's row it continues (-1 none)
    int32_t* run[2];   // and the length of the straight run ending there
    // Longest run among the zone rows, and its row relative to the zone start; an offset of -1
    // means nothing is traced here.
    int32_t bestRun[2], bestOffset[2];
    int32_t traced[2];
    int32_t smoothHigh, smoothLow;
    // 1 once isFlatEnough has found the position in a segment near the best one.
    int32_t mark[2];
};

// Positions first to last of one side; low and high span the traced rows of the whole group it was
// cut from.
struct FlatSegment {
    int32_t number, first, last, low, high;
};

// Working memory for one candidate at a time. block is a single allocation holding the positions,
// their link and run arrays and the scratch rows, so just block and the two segment arrays are
// freed. count must not exceed capacity.
struct FlatProfile {
    EkLabelRec* candidate;
    int32_t origin, count, capacity, depth;
    uint8_t* block;
    int32_t blockSize;
    FlatPosition* positions;
    int32_t* scratch0;
    int32_t* scratch1;
    int32_t best[2];
    int32_t segmentCount[2];
    FlatSegment* segments[2];
    int32_t segmentCapacity[2];
};

// The candidate's geometry in along/across terms and the page accessors.
struct FlatView {
    const HrImageInfo* info;
    const EkLabelMap* list;
    int direction;
    int a0, a1, c0, c1;  // along and across bounds of the box
    int acrossSize;      // page size across
    // Along is x for direction 1 and y otherwise: (5, 9) reads x = 5, y = 9 or x = 9, y = 5.
    int Grey(int a, int c) const {
        const int x = direction == 1 ? a : c, y = direction == 1 ? c : a;
        return info->grayImage[static_cast<size_t>(info->grayStride) * y + x];
    }
    const NiblackInfo& Nib(int a, int c) const {
        const int x = direction == 1 ? a : c, y = direction == 1 ? c : a;
        return info->niblackInfo[static_cast<size_t>(info->width) * y + x];
    }
    int32_t Cell(int a, int c) const { return direction == 1 ? *EkCell(list, a, c) : *EkCell(list, c, a); }
};

// The bounds are copied, so the view keeps the original box after the candidate is trimmed.
FlatView ViewOf(const HrImageInfo* info, const EkLabelMap* list, const EkLabelRec& e, int d) {
    FlatView v{info, list, d, 0, 0, 0, 0, 0};
    if (d == 1) v.a0 = e.x0, v.a1 = e.x1, v.c0 = e.y0, v.c1 = e.y1, v.acrossSize = info->height;
    else v.a0 = e.y0, v.a1 = e.y1, v.c0 = e.x0, v.c1 = e.x1, v.acrossSize = info->width;
    return v;
}

// Zone of a side at a position: start and end rows, or false when invalid.
bool Zone(const FlatPosition& p, int side, int* start, int* end) {
    // The negative codes of findEdgeRows fail here, as does a zone whose inner row lies more than
    // 10 rows from the own pixel where the search began.
    if (side == 0) {
        if (p.edgeLow < 0 || p.innerLow < 0 || std::abs(p.innerLow - p.farOwn) > 10) return false;
        *start = p.edgeLow;
        *end = p.innerLow;
    } else {
        if (p.edgeHigh < 0 || p.innerHigh < 0 || std::abs(p.innerHigh - p.nearOwn) > 10) return false;
        *start = p.innerHigh;
        *end = p.edgeHigh;
    }
    return *end >= *start;
}

void EmptyArrays(FlatPosition& p, int side, int depth) {
    // A run of 0, not a negative one, lets the next position start a new run from this one if the
    // zone here is valid.
    std::fill(p.link[side], p.link[side] + depth, -1);
    std::fill(p.run[side], p.run[side] + depth, 0);
    p.bestOffset[side] = -1;
    p.bestRun[side] = 0;
}

// Returns 1 on success and 0 when out of memory, leaving the profile cleared. depth is the number
// of zone rows kept per side.
int allocFlatProfile(FlatProfile* pr, int capacity, int depth) {
    *pr = FlatProfile{};
    const size_t posBytes = (sizeof(FlatPosition) * static_cast<size_t>(capacity) + 7) & ~static_cast<size_t>(7);
    const size_t traceBytes = 16 * static_cast<size_t>(depth) * capacity;
    const size_t total = posBytes + traceBytes + 8 * static_cast<size_t>(depth);
    pr->block = static_cast<uint8_t*>(tracked_calloc(total, 1, kFlatUnit, __LINE__));
    if (!pr->block) return 0;
    pr->blockSize = static_cast<int32_t>(std::min<size_t>(total, 0x7FFFFFFF));
    pr->capacity = capacity;
    pr->depth = depth;
    pr->positions = reinterpret_cast<FlatPosition*>(pr->block);
    auto* trace = reinterpret_cast<int32_t*>(pr->block + posBytes);
    for (int i = 0; i < capacity; ++i) {
        FlatPosition& p = pr->positions[i];
        for (int s = 0; s < 2; ++s) {
            // With depth 5, side 1 of position 1 has its links at 5 * (4 + 2) = 30 and its runs at
            // 35.
            p.link[s] = trace + static_cast<size_t>(depth) * (4 * static_cast<size_t>(i) + 2 * s);
            p.run[s] = p.link[s] + depth;
        }
    }
    pr->scratch0 = trace + 4 * static_cast<size_t>(depth) * capacity;
    pr->scratch1 = pr->scratch0 + depth;
    pr->best[0] = pr->best[1] = -1;
    return 1;
}

// Must run between candidates, or segments of the last one would carry over. block stays
// allocated, and the positions are reset by initFlatPositions.
void resetFlatProfile(FlatProfile* pr) {
    for (int s = 0; s < 2; ++s) {
        tracked_free(pr->segments[s], kFlatUnit, __LINE__);
        pr->segments[s] = nullptr;
        pr->segmentCount[s] = pr->segmentCapacity[s] = 0;
        pr->best[s] = -1;
    }
    std::fill(pr->scratch0, pr->scratch0 + 2 * pr->depth, 0);
}

void initFlatPositions(FlatProfile* pr) {
    for (int i = 0; i < pr->count; ++i) {
        FlatPosition& p = pr->positions[i];
        p.farOwn = p.nearOwn = -1;
        p.levelHigh = p.levelLow = 0;
        p.edgeLow = p.innerLow = -3;
        p.edgeHigh = p.innerHigh = -1;
        for (int s = 0; s < 2; ++s) {
            EmptyArrays(p, s, pr->depth);
            p.traced[s] = -1;
            p.mark[s] = 0;
        }
        p.smoothHigh = p.smoothLow = 255;
    }
}

void freeFlatProfile(FlatProfile* pr) {
    resetFlatProfile(pr);
    tracked_free(pr->block, kFlatUnit, __LINE__);
    *pr = FlatProfile{};
}

[[maybe_unused]] bool isBoxLongEnough(const int32_t box[4], int length) {
    return std::max(std::abs(box[2] - box[0]), std::abs(box[3] - box[1])) >= length;
}

void measureCrossSection(FlatProfile* pr, const FlatView& v) {
    pr->origin = v.a0;
    pr->count = v.a1 - v.a0 + 1;
    initFlatPositions(pr);
    // A label is the table index plus 1, so candidate must point into the table of v.list.
    const int32_t own = static_cast<int32_t>(pr->candidate - v.list->table) + 1;
    for (int i = 0; i < pr->count; ++i) {
        FlatPosition& p = pr->positions[i];
        const int a = v.a0 + i;
        int n = 0, lowSum = 0;
        for (int c = v.c0; c <= v.c1; ++c) {
            if (v.Cell(a, c) != own) continue;
            if (p.nearOwn < 0) p.nearOwn = c;
            p.farOwn = c;
            const NiblackInfo& nb = v.Nib(a, c);
            p.levelHigh = std::max(p.levelHigh, std::min(255, nb.mean + nb.deviation / 4));
            lowSum += std::max(0, nb.mean - nb.deviation / 4);
            ++n;
        }
        p.levelLow = n ? lowSum / n : 0;
    }
}

// Works over three positions, two at the ends: the highest levelHigh and the rounded mean of
// levelLow, so 100, 101 and 103 give (304 + 1) / 3 = 101.
void smoothLevels(FlatProfile* pr) {
    for (int c = 0; c < pr->count; ++c) {
        int hi = 0, sum = 0, n = 0;
        for (int k = std::max(0, c - 1); k <= std::min(pr->count - 1, c + 1); ++k) {
            hi = std::max(hi, pr->positions[k].levelHigh);
            sum += pr->positions[k].levelLow;
            ++n;
        }
        FlatPosition& p = pr->positions[c];
        p.smoothHigh = hi;
        p.smoothLow = (sum + n / 2) / n;
    }
}

// Looks on both sides for the light row that ends the dark section. stop is a light row at or
// beyond the box bound, gap the first one inside the box; stop wins unless it lies more than one
// row outside the box and a gap exists.
void findEdgeRows(FlatProfile* pr, const FlatView& v, int w) {
    for (int i = 0; i < pr->count; ++i) {
        FlatPosition& p = pr->positions[i];
        if (p.farOwn < 0 || p.nearOwn < 0) continue;
        const int a = v.a0 + i;
        const auto dark = [&](int c) { return v.Grey(a, c) <= p.smoothHigh; };
        // Low side: from farOwn towards smaller across positions.
        {
            const int start = v.c0;
            // Reaches w rows below nearOwn and at least one row outside the box, but not off the
            // page. With c0 = 20, nearOwn = 21 and w = 4 the limit is row 17; if rows 24 to 20 are
            // dark and 19 is light, stop is 19 and edgeLow 20.
            const int lim = p.nearOwn - w < 1 ? 0 : std::max(0, std::min(p.nearOwn - w, start - 1));
            int gap = -1, stop = -1;
            bool prevDark = false;
            int c = p.farOwn;
            for (; c >= lim; --c) {
                if (dark(c)) {
                    prevDark = true;
                    continue;
                }
                if (prevDark) {
                    if (c <= start) {
                        stop = c;
                        break;
                    }
                    if (gap < 0) gap = c;
                }
                prevDark = false;
            }
            int e = c;
            bool have = true;
            if (stop >= 0) {
                e = (stop < start - 1 && gap >= 0) ? gap : stop;
            } else if (gap >= 0) {
                e = gap;
            } else {
                have = false;
                // A dark row followed by a light one would have set stop or gap, so prevDark tells
                // a section dark to the limit from one without dark rows.
                p.edgeLow = p.innerLow = prevDark ? -2 : -3;
            }
            if (have) {
                p.edgeLow = e + 1;
                int ii = e + 1;
                // For direction 1 the low zone is the single row edgeLow. Otherwise it extends
                // inwards until a row brighter than smoothLow is near, by at most w / 2 rows.
                if (v.direction != 1) {
                    ii = -1;
                    for (int k = p.farOwn; k >= 0; --k)
                        if (v.Grey(a, k) > p.smoothLow) {
                            ii = k + 1;
                            break;
                        }
                    if (ii < 0) ii = e + 1;
                }
                p.innerLow = std::min(e + 1 + w / 2, ii);
            }
        }
        // High side: from nearOwn towards larger across positions.
        {
            const int end = v.c1;
            int lim = std::min(v.acrossSize - 1, std::max(p.farOwn, p.nearOwn) + w);
            if (end >= lim) lim = std::min(v.acrossSize - 1, end + 1);
            int gap = -1, stop = -1;
            bool prevDark = false;
            int c = p.nearOwn;
            for (; c <= lim; ++c) {
                if (dark(c)) {
                    prevDark = true;
                    continue;
                }
                if (prevDark) {
                    if (c >= end) {
                        stop = c;
                        break;
                    }
                    if (gap < 0) gap = c;
                }
                prevDark = false;
            }
            int e;
            if (stop >= 0) {
                e = (stop > end + 1 && gap >= 0) ? gap : stop;
            } else if (gap >= 0) {
                e = gap;
            } else if (prevDark) {
                p.edgeHigh = p.innerHigh = -2;
                continue;
            } else {
                // No dark row was met from nearOwn on, so the low zone found above is withdrawn
                // too; the -2 case keeps it.
                p.edgeLow = p.innerLow = -3;
                p.edgeHigh = p.innerHigh = -1;
                continue;
            }
            p.edgeHigh = e - 1;
            int j = -1;
            for (int k = p.nearOwn; k < v.acrossSize; ++k)
                if (v.Grey(a, k) > p.smoothLow) {
                    j = k;
                    break;
                }
            p.innerHigh = std::max(e - 1 - w / 2, j < 0 ? e - 1 : j - 1);
        }
    }
}

// Carries, for the rows of a zone, the longest run that can end there, and keeps a position when
// its best run has grown. The first valid position of a stretch gets run 0 and is emptied: with
// single-row zones on one row from position 3 to 7, position 4 has run 1 and position 7 run 4.
void traceEdgeRows(FlatProfile* pr, int side, const KeisenParam* k) {
    // A shortest line of no pixel (a page of a few dpi, or extract parameter 5
    // set to 0) is taken as one pixel: the run ratio below divides by it.
    const int depth = pr->depth, minLen = std::max(k->minLineLen, 1);
    int chainLow = 0, chainHigh = -1;  // unset while chainHigh < chainLow
    EmptyArrays(pr->positions[0], side, depth);
    for (int i = 1; i < pr->count; ++i) {
        FlatPosition& p = pr->positions[i];
        const FlatPosition& q = pr->positions[i - 1];
        int g, ge;
        if (!Zone(p, side, &g, &ge)) {
            EmptyArrays(p, side, depth);
            chainHigh = chainLow - 1;
            continue;
        }
        const int n = std::min(ge - g + 1, depth);
        int o, oe;
        const bool prevValid = Zone(q, side, &o, &oe);
        const int pn = prevValid ? std::min(oe - o + 1, depth) : 0;
        int bestK = -1, bestM = -1;
        for (int kk = 0; kk < n; ++kk) {
            const int row = g + kk;
            const int D = chainHigh < chainLow ? 0 : std::max(std::abs(row - chainLow), std::abs(row - chainHigh));
            int chosenM = 0, chosenL = -1, chosenDist = 0;
            for (int l = 0; l < pn; ++l) {
                if (q.run[side][l] < 0) continue;
                const int m = q.run[side][l] + 1;
                // Runs shorter than half of minLen may move freely; longer ones may stray 2 rows
                // plus one per full minLen from the chain's rows. With minLen 40, a run of 90
                // allows D up to 90 / 40 + 2 = 4.
                if (!(m < minLen / 2 || m / minLen + 2 >= D)) continue;
                const int dist = std::abs(o + l - row);
                if (m > chosenM || (m == chosenM && dist < chosenDist)) {
                    chosenM = m;
                    chosenL = l;
                    chosenDist = dist;
                }
            }
            p.run[side][kk] = chosenM;
            p.link[side][kk] = chosenL;
            if (chosenM > bestM) {
                bestM = chosenM;
                bestK = kk;
            }
        }
        // A best run that did not grow ends the chain. The arrays are emptied and the row range is
        // unset, so the next position starts afresh.
        if (bestK >= 0 && bestM > q.bestRun[side]) {
            p.bestRun[side] = bestM;
            p.bestOffset[side] = bestK;
            const int row = g + bestK;
            if (chainHigh < chainLow) chainLow = chainHigh = row;
            chainLow = std::min(chainLow, row);
            chainHigh = std::max(chainHigh, row);
        } else {
            EmptyArrays(p, side, depth);
            chainHigh = chainLow - 1;
        }
    }
}

// Traced row of a position of a side, or -1.
int TracedRow(const FlatPosition& p, int side) {
    int s, e;
    if (p.bestOffset[side] < 0 || !Zone(p, side, &s, &e)) return -1;
    return s + p.bestOffset[side];
}

// Cuts loose ends off the n positions from first, stores the rest as a segment and returns its
// number; -1 when fewer than w positions remain or memory runs out.
int addFlatSegment(FlatProfile* pr, int first, int side, int n, int low, int high, int w) {
    int a = first, b = first + n - 1;
    const auto valid = [&](int i) { return TracedRow(pr->positions[i], side) >= 0; };
    // A short leading piece before a longer run of invalid positions is dropped.
    {
        int v = a;
        while (v <= b && valid(v)) ++v;
        int inv = v;
        while (inv <= b && !valid(inv)) ++inv;
        // With w = 6, three traced positions followed by five untraced ones are cut and the
        // segment starts 8 positions later. Without a later traced position nothing moves.
        if (v - a < w && v - a < inv - v && inv <= b) a = inv;
    }
    {
        int v = b;
        while (v >= a && valid(v)) --v;
        int inv = v;
        while (inv >= a && !valid(inv)) --inv;
        if (b - v < w && b - v < v - inv && inv >= a) b = inv;
    }
    if (b - a + 1 < w) return -1;
    if (pr->segmentCount[side] >= pr->segmentCapacity[side]) {
        const int cap = pr->segmentCapacity[side] + 1;
        auto* s = static_cast<FlatSegment*>(
            tracked_realloc(pr->segments[side], sizeof(FlatSegment) * static_cast<size_t>(cap), kFlatUnit, __LINE__));
        if (!s) return -1;
        pr->segments[side] = s;
        pr->segmentCapacity[side] = cap;
    }
    const int number = pr->segmentCount[side]++;
    pr->segments[side][number] = FlatSegment{number, a, b, low, high};
    // Untraced positions take over the row of the last traced one before them.
    int prev = -1;
    for (int i = a; i <= b; ++i) {
        const int t = TracedRow(pr->positions[i], side);
        pr->positions[i].traced[side] = t >= 0 ? t : prev;
        prev = pr->positions[i].traced[side];
    }
    const int firstRow = pr->positions[a].traced[side];
    for (int i = a; i <= b; ++i)
        if (pr->positions[i].traced[side] < 0) pr->positions[i].traced[side] = firstRow;
    return number;
}

// Joins chains into groups, makes segments of the groups that are not weak and remembers the one
// with the largest sum of run lengths; the earlier group wins a tie. Returns side, or -1 without a
// segment.
int findBestFlatRun(FlatProfile* pr, int side, const KeisenParam* k, int w) {
    const int minLen = k->minLineLen;
    int bestSum = -1;
    pr->best[side] = -1;
    bool inGroup = false;
    int gFirst = 0, gSum = 0, gLong = 0, gLongSum = 0;
    for (int i = 0; i < pr->count; ++i) {
        const int t = TracedRow(pr->positions[i], side);
        if (t < 0) continue;
        // Just the last position of a chain is handled, since its bestRun is the length of the
        // whole chain; a run of 4 ending at position 7 began at 4.
        const bool chainEnd = i == pr->count - 1 || pr->positions[i + 1].bestOffset[side] < 0;
        if (!chainEnd) continue;
        const int len = pr->positions[i].bestRun[side];
        if (!inGroup) {
            inGroup = true;
            gFirst = std::max(0, i - len + 1);
            gSum = gLong = gLongSum = 0;
        }
        gSum += len;
        if (3 * len >= minLen) {
            ++gLong;
            gLongSum += len;
        }
        int next = -1;
        // The group goes on if a traced row within w rows of this one follows in the next 2 * w -
        // 1 positions; i then jumps there and the loop runs on to that chain's end.
        for (int j = i + 1; j <= std::min(pr->count - 1, i + 2 * w - 1); ++j) {
            const int tj = TracedRow(pr->positions[j], side);
            if (tj >= 0 && std::abs(tj - t) <= w) {
                next = j;
                break;
            }
        }
        if (next >= 0) {
            i = next - 1;
            continue;
        }
        inGroup = false;
        // Weak means that the chains of at least a third of minLen average less than half of it:
        // with minLen 60, chains of 20 and 30 give 100 < 120. A group without such chains is not
        // weak.
        const bool weak = gLong > 0 && 2 * gLongSum < minLen * gLong;
        if (!weak && gSum > 0) {
            // The group's lowest and highest traced rows.
            int lo = 1 << 30, hi = -1;
            for (int j = gFirst; j <= i; ++j) {
                const int tj = TracedRow(pr->positions[j], side);
                if (tj < 0) continue;
                lo = std::min(lo, tj);
                hi = std::max(hi, tj);
            }
            const int seg = addFlatSegment(pr, gFirst, side, i - gFirst, lo, hi, w);
            if (seg >= 0 && gSum > bestSum) {
                bestSum = gSum;
                pr->best[side] = seg;
            }
        }
    }
    return pr->best[side] >= 0 ? side : -1;
}

// Jagged when neither best segment covers a quarter of the positions, or when the traced offset
// changes more than once in ten positions: length 95 with 10 changes gives 95 < 100.
bool isJaggedProfile(const FlatProfile* pr) {
    int lens[2];
    for (int s = 0; s < 2; ++s) {
        const int b = pr->best[s];
        lens[s] = b < 0 ? 0 : pr->segments[s][b].last - pr->segments[s][b].first + 1;
    }
    if (4 * lens[0] < pr->count && 4 * lens[1] < pr->count) return true;
    for (int s = 0; s < 2; ++s) {
        const int b = pr->best[s];
        if (b < 0) continue;
        const FlatSegment& g = pr->segments[s][b];
        int changes = 0;
        for (int i = g.first + 1; i <= g.last; ++i)
            changes += pr->positions[i].bestOffset[s] != pr->positions[i - 1].bestOffset[s];
        if (lens[s] < 10 * changes) return true;
    }
    return false;
}

// Decides by coverage and, on the way, marks the positions that trimToFlatPart relies on.
bool isFlatEnough(FlatProfile* pr, const KeisenParam* k, int w) {
    std::fill(pr->scratch0, pr->scratch0 + 2 * pr->depth, 0);
    int a = 0, b = 0, c = 0;
    for (int i = 0; i < pr->count; ++i) {
        const FlatPosition& p = pr->positions[i];
        a += p.bestOffset[0] >= 0;
        b += p.bestOffset[1] >= 0;
        c += p.bestOffset[0] >= 0 || p.bestOffset[1] >= 0;
    }
    const int n = pr->count;
    // One sufficient measure is enough: with n = 100, 60 traced positions on both sides still pass
    // if 90 positions have at least one side traced.
    if (10 * a < 7 * n && 10 * b < 7 * n && 20 * c < 18 * n) return false;
    int ms[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        const int bi = pr->best[s];
        if (bi < 0) continue;
        const FlatSegment& best = pr->segments[s][bi];
        for (int g = 0; g < pr->segmentCount[s]; ++g) {
            const FlatSegment& seg = pr->segments[s][g];
            if (seg.high < best.low - w || seg.low > best.high + w) continue;
            for (int i = seg.first; i <= seg.last; ++i) pr->positions[i].mark[s] = 1;
        }
    }
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const FlatPosition& p = pr->positions[i];
        ms[0] += p.mark[0];
        ms[1] += p.mark[1];
        m += p.mark[0] || p.mark[1];
    }
    // A long marked stretch settles it by itself. Otherwise 75 percent of the positions must be
    // marked, or 65 when the candidate is shorter than half of longLineLen.
    if (ms[0] >= k->longLineLen || ms[1] >= k->longLineLen) return true;
    return 100 * m >= n * (2 * n < k->longLineLen ? 65 : 75);
}

// Shortens the box along the line to its flat part, leaving a margin of w / 2. The pixel count and
// the label map are not updated.
void trimToFlatPart(FlatProfile* pr, const FlatView& v, const KeisenParam* k, int w) {
    int starts[2] = {-1, -1}, ends[2] = {-1, -1};
    for (int s = 0; s < 2; ++s) {
        const int bi = pr->best[s];
        if (bi < 0) continue;
        int lo = pr->segments[s][bi].low, hi = pr->segments[s][bi].high;
        for (int g = 0; g < pr->segmentCount[s]; ++g) {
            const FlatSegment& seg = pr->segments[s][g];
            if (seg.last - seg.first + 1 < k->minLineLen) continue;
            lo = std::min(lo, seg.low);
            hi = std::max(hi, seg.high);
        }
        const auto good = [&](int i) {
            const FlatPosition& p = pr->positions[i];
            return TracedRow(p, s) >= 0 && p.mark[s];
        };
        const auto inBand = [&](int i) {
            const int t = TracedRow(pr->positions[i], s);
            return good(i) && t >= lo && t <= hi;
        };
        // An accepted position starts the line if the next two are good as well, so a lone hit
        // does not count. The loop below mirrors this from the far end.
        for (int i = 0; i < pr->count; ++i) {
            if (!inBand(i)) continue;
            bool broken = false;
            for (int j = i + 1; j <= std::min(pr->count - 1, i + 2); ++j) broken = broken || !good(j);
            if (!broken) {
                starts[s] = i;
                break;
            }
        }
        for (int i = pr->count - 1; i >= 0; --i) {
            if (!inBand(i)) continue;
            bool broken = false;
            for (int j = i - 1; j >= std::max(0, i - 2); --j) broken = broken || !good(j);
            if (!broken) {
                ends[s] = i;
                break;
            }
        }
    }
    // The wider extent of the two sides is taken. Without a start on side 0 the front stays whole,
    // and likewise for the end.
    int start = starts[0] >= 0 ? starts[0] : 0;
    if (starts[1] >= 0 && starts[1] < start) start = starts[1];
    int end = ends[0] >= 0 ? ends[0] : pr->count - 1;
    if (ends[1] > end) end = ends[1];
    // With 200 positions, w = 6, start 20 and end 180, front is 17 and back is 200 - 180 - 3 - 1 =
    // 16.
    const int front = std::max(0, start - w / 2), back = std::max(0, pr->count - end - w / 2 - 1);
    if (front + back >= pr->count) return;
    EkLabelRec& e = *pr->candidate;
    if (v.direction == 1) {
        e.x0 += front;
        e.x1 -= back;
    } else {
        e.y0 += front;
        e.y1 -= back;
    }
}

// If the segments of one side cover over 80 percent and those of the other under 50, the box
// shrinks to at most two rows at the good side: 30 to 36 becomes 30 to 31 for side 0 and 35 to 36
// for side 1.
void narrowToGoodSide(FlatProfile* pr, int direction) {
    int cover[2] = {0, 0};
    for (int s = 0; s < 2; ++s)
        for (int g = 0; g < pr->segmentCount[s]; ++g)
            cover[s] += pr->segments[s][g].last - pr->segments[s][g].first + 1;
    const int n = pr->count;
    const auto good = [n](int c) { return 100 * c > 80 * n; };
    const auto poor = [n](int c) { return 100 * c < 50 * n; };
    EkLabelRec& e = *pr->candidate;
    int& a = direction == 1 ? e.y0 : e.x0;
    int& b = direction == 1 ? e.y1 : e.x1;
    if (good(cover[0]) && poor(cover[1])) b = std::min(a + 1, b);
    else if (good(cover[1]) && poor(cover[0])) a = std::max(a, b - 1);
}

// Writes the verdict into the candidate: a trimmed box, or link -2. A box that does not fit the
// profile and a jagged edge candidate leave early with box and link unchanged.
int checkFlatCandidate(EkLabelRec* candidate, EkLabelMap* list, const KeisenParam* k, FlatProfile* pr,
                       const HrImageInfo* info, int direction, int kindMask) {
    const int w = k->window;
    resetFlatProfile(pr);
    pr->candidate = candidate;
    const FlatView v = ViewOf(info, list, *candidate, direction);
    if (v.a1 - v.a0 + 1 > pr->capacity || v.a1 < v.a0) return 1;
    measureCrossSection(pr, v);
    smoothLevels(pr);
    findEdgeRows(pr, v, w);
    traceEdgeRows(pr, 0, k);
    traceEdgeRows(pr, 1, k);
    findBestFlatRun(pr, 0, k, w);
    findBestFlatRun(pr, 1, k, w);
    if ((kindMask & kCandEdge) && isJaggedProfile(pr)) return 1;
    if (isFlatEnough(pr, k, w)) {
        trimToFlatPart(pr, v, k, w);
        narrowToGoodSide(pr, direction);
    } else {
        candidate->link = -2;
    }
    return 1;
}

// part and parts are filled in while the gate is held, so a worker must pass the gate before
// reading them.
struct FlatWorkerArg {
    const HrImageInfo* info;
    EkLabelMap* list;
    int first, count;
    const KeisenParam* param;
    int direction, kindMask;
    int part, parts;
    DynMutex* gate;
};

// Entries with a negative link are passed over, rejected ones included; a mask of 0 takes all
// others.
bool Selected(const EkLabelRec& e, int mask) { return e.link >= 0 && (mask == 0 || (e.value & mask)); }

void* chkFlatLabelThread(void* p) {
    auto* a = static_cast<FlatWorkerArg*>(p);
    if (a->gate) {
        // Locking and unlocking at once makes the gate a starting signal: the worker waits here
        // until the creator has written the final parts.
        if (dyn_pthread_mutex_lock(a->gate) || dyn_pthread_mutex_unlock(a->gate)) return reinterpret_cast<void*>(0);
    }
    const int end = std::min(a->first + a->count, a->list->count);
    // The added 1 covers the remainder: 10 candidates in 3 parts give size 4, so 0 to 3, 4 to 7
    // and 8 to 9. The ranges do not overlap, so workers write to different entries; a part
    // beginning past the end does nothing.
    const int size = (end - a->first) / a->parts + 1;
    const int from = a->first + size * a->part, to = std::min(a->first + size * (a->part + 1), end);
    const int capacity = a->direction == 1 ? a->info->width : a->info->height;
    FlatProfile pr;
    if (!allocFlatProfile(&pr, capacity, a->param->maxLineThick + 1)) return reinterpret_cast<void*>(0);
    for (int i = from; i < to; ++i) {
        EkLabelRec& e = a->list->table[i];
        if (Selected(e, a->kindMask)) checkFlatCandidate(&e, a->list, a->param, &pr, a->info, a->direction, a->kindMask);
    }
    freeFlatProfile(&pr);
    return reinterpret_cast<void*>(1);
}

}  // namespace

int checkFlatCandidates(int first, const HrImageInfo* info, EkLabelMap* list, int count, const KeisenParam* param,
                        int direction, int kindMask) {
    const int workers = tableocr::Settings().workers;
    if (workers > 1 && dyn_pthread_available()) {
        auto* args = static_cast<FlatWorkerArg*>(tracked_calloc(static_cast<size_t>(workers), sizeof(FlatWorkerArg), kFlatUnit, __LINE__));
        auto* handles = static_cast<DynThreadId*>(tracked_calloc(static_cast<size_t>(workers), sizeof(DynThreadId), kFlatUnit, __LINE__));
        DynMutex gate{};
        const bool ok = args && handles && dyn_pthread_mutex_init(&gate, nullptr) == 0;
        // The gate is held while threads are created, because parts is known only when it is clear
        // how many have started.
        if (ok && dyn_pthread_mutex_lock(&gate) == 0) {
            for (int j = 0; j < workers; ++j)
                args[j] = FlatWorkerArg{info, list, first, count, param, direction, kindMask, 0, 1, &gate};
            int started = 0;
            for (int attempt = 0; attempt < workers - 1; ++attempt) {
                args[started].part = started;
                // A failed creation leaves started as it is and the slot is reused, so the part
                // numbers have no holes.
                if (dyn_pthread_create(&handles[started], nullptr, chkFlatLabelThread, &args[started]) == 0) ++started;
            }
            // The calling thread takes the last part. With 4 workers and one failed creation,
            // started is 2, parts is 3 and the caller works as part 2.
            for (int j = 0; j <= started; ++j) args[j].parts = started + 1;
            args[started].part = started;
            // Must come before the caller's own part, which locks the same gate and would
            // otherwise wait for itself.
            const bool unlocked = dyn_pthread_mutex_unlock(&gate) == 0;
            if (unlocked) chkFlatLabelThread(&args[started]);
            // The threads use args and gate, so both must outlive the joins.
            for (int j = 0; j < started; ++j) dyn_pthread_join(handles[j], nullptr);
            dyn_pthread_mutex_destroy(&gate);
        } else if (ok) {
            dyn_pthread_mutex_destroy(&gate);
        }
        tracked_free(args, kFlatUnit, __LINE__);
        tracked_free(handles, kFlatUnit, __LINE__);
        return 0;
    }
    // Without worker threads one profile serves the whole range, clipped to the table.
    FlatProfile pr;
    if (!allocFlatProfile(&pr, direction == 1 ? info->width : info->height, param->maxLineThick + 1)) return 0;
    const int end = std::min(first + count, list->count);
    for (int i = first; i < end; ++i) {
        EkLabelRec& e = list->table[i];
        if (Selected(e, kindMask)) checkFlatCandidate(&e, list, param, &pr, info, direction, kindMask);
    }
    freeFlatProfile(&pr);
    return 0;
}
