/*
 * Turns a grey page into groups of table lines. SenbunFbMain runs the whole path: binarise, detect
 * pieces on both axes, chain them, verify them on a second bitmap, chain again, extend the ends,
 * chain a last time without the short ones, then group the chains and copy them into the
 * ColorTableSet. A chain names its first segment and the segments lead on through their links, so
 * the segment arrays must keep their order while chains are in use. Each chaining pass rebuilds
 * the chains from the segments, which therefore carry the lasting state.
 */
#include "ocr/tableocr/colour/SegmentChains.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/colour/LineBinarize.h"
#include "ocr/tableocr/colour/LineSegments.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

void swap_segment_records(LineSegment* a, LineSegment* b) { std::swap(*a, *b); }

namespace {

// The chain flag is cleared and set again by each chaining pass, while the rejected flag stays, so
// a segment refused by the verification or as part of a short chain is out for good.
constexpr int kChainFlag = 1, kRejected = 16;

// Chains of one axis; `joins(segment, current)` is the touching rule, `grow`
// widens the chain by a joining segment, `length` measures a chain. `start`
// is a segment's first position along the axis and `past(segment, current)`
// says that the segment starts beyond the current one's reach: when the
// segments are in order of their starts (as the detection writes them, band
// after band), no later one can join either, so the search stops there.
template <class Joins, class Grow, class Length, class Start, class Past>
int Chain(int segCount, LineSegment* segs, int* chainCount, LineChain* chains, bool dropShort, int shortLimit,
          Joins joins, Grow grow, Length length, Start start, Past past) {
    *chainCount = 0;
    // Checked in each pass, since extending the ends moves the starts of segments after the
    // detection wrote them. If one start is smaller than the one before, the search runs through
    // the whole array instead of stopping early.
    bool ordered = true;
    for (int i = 0; i < segCount; ++i) {
        segs[i].flags &= ~kChainFlag;
        if (i > 0 && start(segs[i]) < start(segs[i - 1])) ordered = false;
    }
    auto* members = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * (static_cast<size_t>(segCount) + 1)));
    if (!members) return 0;
    for (int i = 0; i < segCount && *chainCount < kMaxLineChains; ++i) {
        if (segs[i].flags & (kChainFlag | kRejected)) continue;
        LineChain c{0, 0, segs[i].x0, segs[i].y0, segs[i].x1, segs[i].y1};
        segs[i].flags |= kChainFlag;
        int n = 0, current = i;
        members[n++] = i;
        // One forward pass: a candidate is compared with the segment joined last, not with the
        // chain's box, so the chain follows a slanting line step by step. A segment passed over is
        // still free for a later chain.
        for (int j = i + 1; j < segCount; ++j) {
            if (ordered && past(segs[j], segs[current])) break;
            if (segs[j].flags & (kChainFlag | kRejected)) continue;
            if (!joins(segs[j], segs[current])) continue;
            grow(c, segs[j]);
            segs[j].flags |= kChainFlag;
            members[n++] = j;
            current = j;
        }
        if (dropShort && length(c) < shortLimit) {
            for (int k = 0; k < n; ++k) segs[members[k]].flags |= kRejected;
            continue;
        }
        // Links and first hold the index plus one, so that 0 can mean the end: members 3, 7 and 9
        // give the links 8, 10 and 0, and first is 4.
        for (int k = 0; k < n; ++k) segs[members[k]].link = k + 1 < n ? members[k + 1] + 1 : 0;
        c.first = i + 1;
        chains[(*chainCount)++] = c;
    }
    OCR_FREE(members);
    return 1;
}

LineSegment& LastOf(LineSegment* segs, const LineChain& c) {
    int s = c.first - 1;
    while (segs[s].link) s = segs[s].link - 1;
    return segs[s];
}

// The walk of one chain end along the line. Positions along the line run
// from `start` in direction dir to `soft` (the segment's own end) and then on
// to `hard`; sample(p, &grey, &black) reads one position across the line.
// Returns the new end.
template <class Sample>
int WalkEnd(int start, int soft, int hard, int dir, int prior, int thickness, Sample sample) {
    // prior enters both the black count and the length walked, so it acts as that many black
    // positions before start. With start 100, dir 1, black up to 119 and white at 120 and 121, the
    // second white compares 22 * 95 / 100 = 20 with k = 20 and stops; with prior 26 it compares 48
    // * 95 / 100 = 45 with 46 and goes on if the grey is close.
    int k = prior, candidate = start;
    long sum = 0, count = 0;
    bool reference = false, stoppedOnce = false;
    long ref = 0;
    int p = start;
    const auto beyond = [&](int q, int limit) { return dir > 0 ? q > limit : q < limit; };
    for (;;) {
        const int limit = stoppedOnce ? hard : soft;
        if (beyond(p, limit)) {
            if (stoppedOnce || beyond(p, hard)) break;
            stoppedOnce = true;  // on past the segment's end, with the same rules
            continue;
        }
        long g = 0;
        bool black = false;
        sample(p, &g, &black);
        sum += g;
        count += thickness;
        if (black) {
            ++k;
            p += dir;
            continue;
        }
        bool stop = false;
        if (count > 0) {
            // The first non-black position fixes the reference grey, the mean of all pixels read
            // so far, itself included. Later means cover only what follows it, and the walk passes
            // a further non-black position only if that mean stays within 10 of the reference.
            if (!reference) {
                reference = true;
                ref = sum / count;
                candidate = p - dir;
                sum = count = 0;
            } else if (std::abs(ref - sum / count) > 10 || (prior + 1 + (p - start) * dir) * 95 / 100 >= k) {
                stop = true;
            } else {
                candidate = p - dir;
            }
        }
        if (stop) {
            if (stoppedOnce) break;
            // A stop before the segment's end: the walk goes on from this
            // column, counted again; the next stop ends it.
            stoppedOnce = true;
            continue;
        }
        p += dir;
    }
    // Without a non-black position the line is taken as running to hard. Otherwise the end is the
    // position before the last non-black one that was accepted.
    return reference ? candidate : hard;
}

}  // namespace

int chain_horizontal_segments(int segCount, LineSegment* segs, int* chainCount, LineChain* chains, int dropShort) {
    // 75 columns is more than a single 52-column piece can reach with both ends moved out by 8
    // (68), so with dropShort a line needs pieces from several bands.
    return Chain(
        segCount, segs, chainCount, chains, dropShort != 0, 75,
        [](const LineSegment& s, const LineSegment& c) {
            // Diagonal neighbours touch as well: rows 10 and 11 join, rows 10 and 12 do not.
            return s.x0 <= c.x1 + 1 && s.x1 >= c.x0 - 1 && s.y0 <= c.y1 + 1 && s.y1 >= c.y0 - 1;
        },
        [](LineChain& c, const LineSegment& s) {
            // The chain's right end is that of its last segment, not the largest seen;
            // extend_horizontal_ends moves the two together.
            c.x1 = s.x1;
            c.y0 = std::min(c.y0, s.y0);
            c.y1 = std::max(c.y1, s.y1);
        },
        [](const LineChain& c) { return c.x1 - c.x0 + 1; }, [](const LineSegment& s) { return s.x0; },
        [](const LineSegment& s, const LineSegment& c) { return s.x0 > c.x1 + 1; });
}

int chain_vertical_segments(int segCount, LineSegment* segs, int* chainCount, LineChain* chains, int dropShort) {
    // The limit is 38 rows, against 25 + 2 * 4 = 33 for one piece with both ends extended.
    return Chain(
        segCount, segs, chainCount, chains, dropShort != 0, 38,
        [](const LineSegment& s, const LineSegment& c) {
            return s.y0 <= c.y1 + 1 && s.y1 >= c.y0 && s.x0 <= c.x1 + 1 && s.x1 >= c.x0 - 1;
        },
        [](LineChain& c, const LineSegment& s) {
            c.y1 = s.y1;
            c.x0 = std::min(c.x0, s.x0);
            c.x1 = std::max(c.x1, s.x1);
        },
        [](const LineChain& c) { return c.y1 - c.y0 + 1; }, [](const LineSegment& s) { return s.y0; },
        [](const LineSegment& s, const LineSegment& c) { return s.y0 > c.y1 + 1; });
}

void extend_horizontal_ends(const uint8_t* grey, const uint8_t* bits, int width, int, LineSegment* segs,
                            LineChain* chains, int count) {
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    for (int i = 0; i < count; ++i) {
        LineChain& c = chains[i];
        LineSegment& last = LastOf(segs, c);
        LineSegment& first = segs[c.first - 1];
        // Taken before the right end moves, because in a chain of one piece last and first are the
        // same segment.
        const int lastHalf = (last.x1 - last.x0 + 1) / 2;
        const auto sampler = [&](const LineSegment& s) {
            return [&, y0 = s.y0, y1 = s.y1](int x, long* g, bool* black) {
                for (int y = y0; y <= y1; ++y) {
                    *g += grey[static_cast<size_t>(width) * y + x];
                    *black = *black || tbl_bit(bits + rowBytes * y, x);
                }
            };
        };
        {
            const int prior = i > 0 ? (segs[chains[i - 1].first - 1].x1 - segs[chains[i - 1].first - 1].x0 + 1) / 2 : 0;
            const int end = WalkEnd((last.x0 + last.x1) / 2, last.x1 - 1, std::min(last.x1 + 8, width - 1), 1, prior,
                                    last.y1 - last.y0 + 1, sampler(last));
            // Segment and chain are changed together; the next chaining rebuilds the chain from
            // its segments, so the change in the segment is the one that lasts.
            c.x1 = last.x1 = end;
        }
        {
            const int end = WalkEnd((first.x0 + first.x1) / 2, first.x0 + 1, std::max(first.x0 - 8, 0), -1, lastHalf,
                                    first.y1 - first.y0 + 1, sampler(first));
            c.x0 = first.x0 = end;
        }
    }
}

void extend_vertical_ends(const uint8_t* grey, const uint8_t* bits, int width, int height, LineSegment* segs,
                          LineChain* chains, int count) {
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    for (int i = 0; i < count; ++i) {
        LineChain& c = chains[i];
        LineSegment& last = LastOf(segs, c);
        LineSegment& first = segs[c.first - 1];
        const int lastHalf = (last.y1 - last.y0 + 1) / 2;
        const auto sampler = [&](const LineSegment& s) {
            return [&, x0 = s.x0, x1 = s.x1](int y, long* g, bool* black) {
                for (int x = x0; x <= x1; ++x) {
                    *g += grey[static_cast<size_t>(width) * y + x];
                    *black = *black || tbl_bit(bits + rowBytes * y, x);
                }
            };
        };
        {
            const LineSegment& prev = i > 0 ? segs[chains[i - 1].first - 1] : last;
            const int prior = i > 0 ? (prev.y1 - prev.y0 + 1) / 2 : 0;
            const int end = WalkEnd((last.y0 + last.y1) / 2, last.y1 - 1, std::min(last.y1 + 4, height - 1), 1, prior,
                                    last.x1 - last.x0 + 1, sampler(last));
            c.y1 = last.y1 = end;
        }
        {
            // In a chain of one piece the upward walk starts from the middle of the piece as it
            // now is: 20..44 extended down to 48 starts at 34 and may reach 16.
            const int end = WalkEnd((first.y0 + first.y1) / 2, first.y0 + 1, std::max(first.y0 - 4, 0), -1, lastHalf,
                                    first.x1 - first.x0 + 1, sampler(first));
            c.y0 = first.y0 = end;
        }
    }
}

namespace {

struct Grouping {
    LineChain* h;
    LineChain* v;
    int counter = 0;
};

bool Meets(const LineChain& c, const int box[4]) {
    return c.x1 >= box[0] && c.x0 <= box[2] && c.y1 >= box[1] && c.y0 <= box[3];
}

// Collects the group of the seed inside the part (h[hs..hs+a), v[vs..vs+b)):
// the chains it reaches within 20 pixels, moved to the front of the part.
void Collect(Grouping& g, int hs, int a, int vs, int b, const LineChain& seed, int* ga, int* gb) {
    int box[4] = {seed.x0 - 20, seed.y0 - 20, seed.x1 + 20, seed.y1 + 20};
    const auto widen = [&](const LineChain& c) {
        box[0] = std::min(box[0], c.x0 - 20), box[1] = std::min(box[1], c.y0 - 20);
        box[2] = std::max(box[2], c.x1 + 20), box[3] = std::max(box[3], c.y1 + 20);
    };
    *ga = *gb = 0;
    // Each chain found widens the box, which may now reach chains passed over before, so the scan
    // is repeated until a full round finds none. The test is against the common box, so a line
    // inside it joins without being near another line. A seed ending at column 300 reaches 320; a
    // vertical line met at 315 moves the reach to 335.
    for (bool found = true; found;) {
        found = false;
        for (int i = hs + *ga; i < hs + a; ++i)
            if (Meets(g.h[i], box)) {
                // The collected chains stay at the front of the part, so the rest can be scanned
                // without marking them.
                std::swap(g.h[i], g.h[hs + *ga]);
                widen(g.h[hs + *ga]);
                ++*ga;
                found = true;
                break;
            }
        for (int i = vs + *gb; i < vs + b; ++i)
            if (Meets(g.v[i], box)) {
                std::swap(g.v[i], g.v[vs + *gb]);
                widen(g.v[vs + *gb]);
                ++*gb;
                found = true;
                break;
            }
    }
}

// Cuts the part in two where it can: the collected front is split further by recursion, the rest
// by the loop. Both arrays are reordered in place, and in the end each group is one unbroken run
// in each array where it has lines.
void Split(Grouping& g, int hs, int a, int vs, int b) {
    while (a + b > 0) {
        int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int i = hs; i < hs + a; ++i)
            box[0] = std::min(box[0], g.h[i].x0), box[1] = std::min(box[1], g.h[i].y0),
            box[2] = std::max(box[2], g.h[i].x1), box[3] = std::max(box[3], g.h[i].y1);
        for (int i = vs; i < vs + b; ++i)
            box[0] = std::min(box[0], g.v[i].x0), box[1] = std::min(box[1], g.v[i].y0),
            box[2] = std::max(box[2], g.v[i].x1), box[3] = std::max(box[3], g.v[i].y1);
        // Seeds: each kind nearest to each corner, in the order top-left,
        // top-right, bottom-left, bottom-right, horizontal before vertical.
        bool split = false;
        for (int corner = 0; corner < 4 && !split; ++corner)
            for (int kind = 0; kind < 2 && !split; ++kind) {
                const bool horizontal = kind == 0;
                const int from = horizontal ? hs : vs, n = horizontal ? a : b;
                if (n == 0) continue;
                const LineChain* arr = horizontal ? g.h : g.v;
                const bool right = corner == 1 || corner == 3, bottom = corner >= 2;
                int best = from;
                long bestD = LONG_MAX;
                for (int i = from; i < from + n; ++i) {
                    // Distance of the chain's own corner from that of the common box, down plus
                    // across: a chain starting at (104, 103) is 7 away from a corner at (100,
                    // 100). The first of equals wins.
                    const long d = std::labs((bottom ? arr[i].y1 : arr[i].y0) - (bottom ? box[3] : box[1])) +
                                   std::labs((right ? arr[i].x1 : arr[i].x0) - (right ? box[2] : box[0]));
                    if (d < bestD) bestD = d, best = i;
                }
                // A copy, since Collect swaps the elements of the array the seed comes from.
                const LineChain seed = arr[best];
                int ga = 0, gb = 0;
                Collect(g, hs, a, vs, b, seed, &ga, &gb);
                // A seed that gathers the whole part does not divide it, so the next one is tried;
                // the part is one group only when none of the seeds, at most eight, leaves a chain
                // out.
                if (ga + gb < a + b) {
                    Split(g, hs, ga, vs, gb);
                    hs += ga, a -= ga, vs += gb, b -= gb;
                    split = true;
                }
            }
        if (split) continue;
        // The front part was numbered before the rest, so the group numbers rise along both
        // arrays, without gaps; SetColorTableSet counts on this.
        for (int i = hs; i < hs + a; ++i) g.h[i].group = g.counter;
        for (int i = vs; i < vs + b; ++i) g.v[i].group = g.counter;
        ++g.counter;
        return;
    }
}

}  // namespace

void group_table_lines(int hCount, LineChain* hChains, int vCount, LineChain* vChains) {
    Grouping g{hChains, vChains, 0};
    Split(g, 0, hCount, 0, vCount);
}

int SetColorTableSet(int hCount, const LineChain* hChains, int vCount, const LineChain* vChains,
                     const LineSegment* hSegs, const LineSegment* vSegs, ColorTableSet* set) {
    set->count = 0;
    set->tables = nullptr;
    int groups = 0;
    for (int i = 0; i < hCount; ++i) groups = std::max(groups, hChains[i].group + 1);
    for (int i = 0; i < vCount; ++i) groups = std::max(groups, vChains[i].group + 1);
    if (groups == 0) return 1;
    // Zeroed, so if a later allocation fails, the tables not yet reached hold null pointers and
    // zero counts when the set is freed.
    set->tables = static_cast<ColorTableLines*>(OCR_CALLOC(static_cast<size_t>(groups), sizeof(ColorTableLines)));
    if (!set->tables) return 0;
    set->count = groups;
    const auto fail = [&] {
        FreeColorTableSet(set);
        set->count = 0;
        return 0;
    };
    const auto pieces = [](const LineSegment* segs, const LineChain& c) {
        int n = 0;
        for (int s = c.first - 1; s >= 0; s = segs[s].link - 1) ++n;
        return n;
    };
    // Both positions only move forward, so the chains must come in rising group order, as
    // group_table_lines leaves them. A group may have lines of one direction only; the other count
    // is then 0.
    int hi = 0, vi = 0;
    for (int g = 0; g < groups; ++g) {
        ColorTableLines& t = set->tables[g];
        int h0 = hi, hn = 0, hp = 0;
        while (hi < hCount && hChains[hi].group == g) hp += pieces(hSegs, hChains[hi]), ++hi, ++hn;
        int v0 = vi, vn = 0, vp = 0;
        while (vi < vCount && vChains[vi].group == g) vp += pieces(vSegs, vChains[vi]), ++vi, ++vn;
        t.hLines = static_cast<ColorYokoLine*>(OCR_CALLOC(static_cast<size_t>(hn) + 100, sizeof(ColorYokoLine)));
        t.hPieces = static_cast<YokoRun*>(OCR_CALLOC(static_cast<size_t>(hp) + 1, sizeof(YokoRun)));
        t.vLines = static_cast<ColorTateLine*>(OCR_CALLOC(static_cast<size_t>(vn) + 102, sizeof(ColorTateLine)));
        t.vPieces = static_cast<TateRun*>(OCR_CALLOC(static_cast<size_t>(vp) + 102, sizeof(TateRun)));
        if (!t.hLines || !t.hPieces || !t.vLines || !t.vPieces) return fail();
        for (int k = 0; k < hn; ++k) {
            const LineChain& c = hChains[h0 + k];
            ColorYokoLine& l = t.hLines[t.hCount++];
            l.x0 = c.x0, l.y0 = c.y0, l.x1 = c.x1, l.y1 = c.y1;
            l.endRight = c.x1, l.endLeft = c.x0, l.yRight = c.y0, l.yLeft = c.y1;
            l.state = 1;
            for (int s = c.first - 1; s >= 0; s = hSegs[s].link - 1) {
                YokoRun& r = t.hPieces[t.hPieceCount++];
                r.xs = hSegs[s].x0, r.xe = hSegs[s].x1, r.top = hSegs[s].y0, r.bottom = hSegs[s].y1;
                r.valid = 1;
                // The index within this table's lines, not the chain's index on the page.
                r.line = k;
            }
        }
        for (int k = 0; k < vn; ++k) {
            const LineChain& c = vChains[v0 + k];
            ColorTateLine& l = t.vLines[t.vCount++];
            l.x0 = c.x0, l.x1 = c.x1, l.y0 = c.y0, l.y1 = c.y1;
            l.endTop = c.y0, l.endBottom = c.y1, l.xTop = l.xBottom = c.x1;
            l.state = 1;
            for (int s = c.first - 1; s >= 0; s = vSegs[s].link - 1) {
                TateRun& r = t.vPieces[t.vPieceCount++];
                r.left = vSegs[s].x0, r.right = vSegs[s].x1, r.top = vSegs[s].y0, r.bottom = vSegs[s].y1;
                r.valid = 1;
                r.line = k;
                r.validity = 1;
            }
        }
    }
    return 1;
}

int SenbunFbMain(const uint8_t* grey, int width, int height, int windowWidth, int windowHeight, float k,
                 ColorTableSet* set) {
    set->count = 0;
    set->tables = nullptr;
    const size_t bytes = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height) + 1;
    // Bands start every 8 columns and touching rows share a segment, which gives about one segment
    // per 8 x 2 pixels; vertical bands start every 4 rows, hence 4 x 2. A page of 1600 x 1200 gets
    // room for 120001 and 240001.
    const size_t hCap = static_cast<size_t>(width) * height / 16 + 1, vCap = static_cast<size_t>(width) * height / 8 + 1;
    auto* first = static_cast<uint8_t*>(OCR_CALLOC(bytes, 1));
    auto* second = static_cast<uint8_t*>(OCR_CALLOC(bytes, 1));
    auto* hChains = static_cast<LineChain*>(OCR_CALLOC(kMaxLineChains, sizeof(LineChain)));
    auto* vChains = static_cast<LineChain*>(OCR_CALLOC(kMaxLineChains, sizeof(LineChain)));
    auto* hSegs = static_cast<LineSegment*>(OCR_CALLOC(hCap, sizeof(LineSegment)));
    auto* vSegs = static_cast<LineSegment*>(OCR_CALLOC(vCap, sizeof(LineSegment)));
    const auto done = [&](int rc) {
        // The set receives copies, so the six work buffers can go on success as well as on
        // failure.
        for (void* b : {static_cast<void*>(first), static_cast<void*>(second), static_cast<void*>(hChains),
                        static_cast<void*>(vChains), static_cast<void*>(hSegs), static_cast<void*>(vSegs)})
            OCR_FREE(b);
        return rc;
    };
    if (!first || !second || !hChains || !vChains || !hSegs || !vSegs) return done(0);
    if (!binarize_along_lines(grey, width, height, windowWidth, k, first)) return done(0);
    int hn = 0, vn = 0, hc = 0, vc = 0;
    if (!detect_horizontal_segments(grey, first, width, height, hSegs, static_cast<int>(hCap), &hn) ||
        !detect_vertical_segments(grey, first, width, height, vSegs, static_cast<int>(vCap), &vn))
        return done(0);
    // Short chains are kept in the first two passes, as their ends are not yet extended and a
    // rejection could not be undone.
    if (!chain_horizontal_segments(hn, hSegs, &hc, hChains, 0) || !chain_vertical_segments(vn, vSegs, &vc, vChains, 0))
        return done(0);
    for (int i = 0; i < hc; ++i)
        binarize_box(grey, width, height, windowWidth, windowHeight, hChains[i].x0, hChains[i].y0, hChains[i].x1,
                     hChains[i].y1, k, second);
    for (int i = 0; i < vc; ++i)
        binarize_box(grey, width, height, windowWidth, windowHeight, vChains[i].x0, vChains[i].y0, vChains[i].x1,
                     vChains[i].y1, k, second);
    verify_horizontal_segments(grey, second, width, height, hSegs, hn);
    // Chained again without the rejected pieces. Bands overlap, so one lost piece need not break a
    // line: without 10..61, the pieces 2..53 and 18..69 still join if their rows touch.
    if (!chain_horizontal_segments(hn, hSegs, &hc, hChains, 0)) return done(0);
    verify_vertical_segments(grey, second, width, height, vSegs, vn);
    if (!chain_vertical_segments(vn, vSegs, &vc, vChains, 0)) return done(0);
    // The ends are walked on the first bitmap, because they can run up to 8 columns or 4 rows out
    // of the boxes to which the second one is limited.
    extend_horizontal_ends(grey, first, width, height, hSegs, hChains, hc);
    extend_vertical_ends(grey, first, width, height, vSegs, vChains, vc);
    // Only now do the lengths include the extended ends, so this is the pass that drops short
    // chains.
    if (!chain_horizontal_segments(hn, hSegs, &hc, hChains, 1) || !chain_vertical_segments(vn, vSegs, &vc, vChains, 1))
        return done(0);
    group_table_lines(hc, hChains, vc, vChains);
    if (!SetColorTableSet(hc, hChains, vc, vChains, hSegs, vSegs, set)) return done(0);
    return done(1);
}
