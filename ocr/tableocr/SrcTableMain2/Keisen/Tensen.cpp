/*
 * Finds dotted ruled lines among the labelled components of a page and appends them to the
 * horizontal and vertical line lists. extractTensen first narrows the label table down to dots by
 * shape, surroundings and neighbours, then copies the dots into one sorted array per direction,
 * chains them, scores and merges the chains and converts the good ones. The early stages share two
 * fields of the label entries: link above 0 means still a candidate, and value holds colour and
 * direction bits once preselectDots has run, which therefore comes first. In the later stages dir
 * 1 stands for horizontal and 2 for vertical.
 */
#include "ocr/tableocr/SrcTableMain2/Keisen/Tensen.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenLines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTensenUnit = "SrcTableMain2/Keisen/Tensen";

// Dot kinds in the value word: the colour (1 black, 2 white) and the directions.
enum : int32_t { kDotBlack = 1, kDotWhite = 2, kDotH = 4, kDotV = 8, kDotBits = 12 };

// Ties a dot back to its label entry. entry is an address inside the label table, so these records
// hold only as long as the table is neither moved nor compacted.
struct DotRef {
    EkLabelRec* entry;
    int32_t index;
    int32_t position;
};

// A copy of the dot's box that can be sorted freely. ref keeps pointing at the unsorted DotRef,
// while prev and next are indices into the sorted array, with -1 at the ends of a chain.
struct DotRec {
    int32_t ref;
    int32_t reserved;
    int32_t prev, next;
    int32_t x0, y0, x1, y1;
};

// A chain of dots seen as one line. firstDot is the head of the chain in the DotRec array and
// turns -1 once the line has been merged into another; pitch and the means are 0 until
// scoreDottedLines fills them.
struct DottedLine {
    int32_t x0, y0, x1, y1;
    int32_t thickness;
    int32_t firstDot;
    int32_t pitch, meanLength, meanThick;
    int32_t confidence;
    int32_t colour;
};

struct DotSet {
    DotRef* refs = nullptr;
    DotRec* dots = nullptr;
    int count = 0;
};

struct LineSet {
    DottedLine* lines = nullptr;
    int count = 0;
};

// Rounds halves up for the non-negative sums used here (7 over 2 gives 4) and yields 0 for an
// empty set instead of dividing by zero.
inline int RoundedMean(int64_t sum, int n) { return n ? static_cast<int>((sum + n / 2) / n) : 0; }

// Meaningful only after preselectDots, which replaces the signed value by the kind word.
int Colour(const EkLabelRec& e) { return e.value & 3; }
bool Single(const EkLabelRec& e) { return e.x0 == e.x1 && e.y0 == e.y1; }
// These accessors let the same chain code serve both directions: along runs with the line (x for
// dir 1, y otherwise), across runs over its thickness.
int Along0(const DotRec& d, int dir) { return dir == 1 ? d.x0 : d.y0; }
int Along1(const DotRec& d, int dir) { return dir == 1 ? d.x1 : d.y1; }
int Across0(const DotRec& d, int dir) { return dir == 1 ? d.y0 : d.x0; }
int Across1(const DotRec& d, int dir) { return dir == 1 ? d.y1 : d.x1; }
int AlongLen(const DotRec& d, int dir) { return Along1(d, dir) - Along0(d, dir) + 1; }

// No bounds check: x and y must lie in the map. A label l belongs to table[l - 1], as 0 is
// background.
int32_t LabelAt(const EkLabelMap* m, int x, int y) { return *EkCell(m, x, y); }

// Walks the one-pixel frame around the dot's box, without its four corners, and fails on the first
// small component found there. Background, labels beyond the table and positions outside the image
// pass.
bool hasOnlyLargeNeighbours(const EkLabelRec& e, const EkLabelMap* m, int minPixels, int minExtent) {
    const int W = m->width, H = m->height;
    const auto ok = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= W || y >= H) return true;
        const int32_t l = LabelAt(m, x, y);
        if (l <= 0 || l > m->count) return true;
        const EkLabelRec& n = m->table[l - 1];
        return n.pixels >= minPixels && std::max(n.x1 - n.x0, n.y1 - n.y0) >= minExtent;
    };
    for (int x = e.x0; x <= e.x1; ++x)
        if (!ok(x, e.y0 - 1) || !ok(x, e.y1 + 1)) return false;
    for (int y = e.y0; y <= e.y1; ++y)
        if (!ok(e.x0 - 1, y) || !ok(e.x1 + 1, y)) return false;
    return true;
}

// Turns the raw value of the live entries into colour plus direction bits and unlinks those that
// get no direction. It must run once only: the kind word is positive for white dots too, so a
// second pass would take them for black.
void preselectDots(EkLabelMap* m, const KeisenArea* area, const KeisenParam* p) {
    // b serves as both limits for neighbours: with b = 10 a component touching the dot must have
    // at least 100 pixels and a box whose longer side spans 10 or more.
    const int margin = p->dotMinThick, b = std::min(p->dotNeighbourLen, p->dotNeighbourCap);
    for (int i = 0; i < m->count; ++i) {
        EkLabelRec& e = m->table[i];
        if (e.link <= 0) continue;
        bool inside = true;
        if (area) {
            // A side of the area at 0 sets no limit. The dot's far edge is compared, so a dot
            // lying across the margin still counts as inside.
            if (area->x0 > 0 && !(area->x0 + margin < e.x1)) inside = false;
            if (area->x1 > 0 && !(e.x0 < area->x1 - margin)) inside = false;
            if (area->y0 > 0 && !(area->y0 + margin < e.y1)) inside = false;
            if (area->y1 > 0 && !(e.y0 < area->y1 - margin)) inside = false;
        }
        int kind = e.value > 0 ? kDotBlack : kDotWhite;
        const int w = e.x1 - e.x0 + 1, h = e.y1 - e.y0 + 1;
        // A dot may be thicker than long, but by no more than dotMinLen: with dotMinLen 3, length
        // 5 and thickness 8 pass this last test, thickness 9 does not.
        const auto shaped = [&](int len, int thick) {
            return p->dotMinLen <= len && len <= p->dotMaxLen && p->dotMinThick <= thick && thick <= p->dotMaxThick &&
                   thick - len <= p->dotMinLen;
        };
        // The same box is tried both ways, so a roughly square dot can carry both bits and later
        // join a horizontal and a vertical chain.
        const bool h4 = shaped(w, h), v8 = shaped(h, w);
        if (inside && (h4 || v8) && hasOnlyLargeNeighbours(e, m, b * b, b)) {
            if (h4) kind |= kDotH;
            if (v8) kind |= kDotV;
        }
        e.value = kind;
        if (!(kind & kDotBits)) e.link = 0;
    }
}

// Tests each cell for the label because the box of one component may contain cells of another.
void ClearCells(EkLabelMap* m, const EkLabelRec& e, int32_t label) {
    for (int y = e.y0; y <= e.y1; ++y) {
        int32_t* row = EkCell(m, 0, y);
        for (int x = e.x0; x <= e.x1; ++x)
            if (row[x] == label) row[x] = 0;
    }
}

// Removes dots that belong to a shaded or patterned surface, or that touch flagged pixels. A
// patterned surface shows as more than three other dots in two diagonally opposite windows; a
// dotted line has its neighbours mainly along one direction. flags has rows of the map width
// rounded up to a multiple of 4, so width 101 gives 104.
void dropTextureDots(EkLabelMap* m, const uint8_t* flags) {
    const int W = m->width, H = m->height, gs = (W + 3) / 4 * 4;
    const int n = m->count;
    auto* dropped = static_cast<uint8_t*>(tracked_calloc(static_cast<size_t>(std::max(n, 1)), 1, kTensenUnit, __LINE__));
    int32_t found[4][100];
    int foundCount[4];
    for (int i = 0; i < n; ++i) {
        EkLabelRec& e = m->table[i];
        if (e.link <= 0 || !(e.value & kDotBits)) continue;
        // The windows reach 10 pixels out and split the dot near its corners: for x 50..53 the
        // column ranges are 40..51 and 52..63, clamped to the image.
        const int cols[2][2] = {{std::max(0, e.x0 - 10), std::max(0, e.x1 - 2)}, {std::min(W - 1, e.x0 + 2), std::min(W - 1, e.x1 + 10)}};
        const int rows[2][2] = {{std::max(0, e.y0 - 10), std::max(0, e.y1 - 2)}, {std::min(H - 1, e.y0 + 2), std::min(H - 1, e.y1 + 10)}};
        const int win[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // (columns, rows) of windows 0..3
        for (int w = 0; w < 4; ++w) {
            foundCount[w] = 0;
            const int* c = cols[win[w][0]];
            const int* r = rows[win[w][1]];
            for (int y = r[0]; y <= r[1]; ++y) {
                const int32_t* row = EkCell(m, 0, y);
                for (int x = c[0]; x <= c[1]; ++x) {
                    const int32_t l = row[x];
                    // Counts distinct labels, not cells, and leaves out the dot itself; the list
                    // of a window stops at 100.
                    if (l <= 0 || l > n || l == i + 1) continue;
                    if (!(m->table[l - 1].value & e.value & kDotBits)) continue;
                    bool seen = false;
                    for (int k = 0; k < foundCount[w] && !seen; ++k) seen = found[w][k] == l;
                    if (!seen && foundCount[w] < 100) found[w][foundCount[w]++] = l;
                }
            }
        }
        bool drop = false;
        // Pairs windows 0 with 2 and 1 with 3, the two diagonals. The neighbours found are
        // unlinked together with the dot, so later turns of the outer loop skip them.
        for (int pair = 0; pair < 2; ++pair) {
            const int a = pair, b = pair + 2;
            if (foundCount[a] > 3 && foundCount[b] > 3) {
                drop = true;
                for (int w : {a, b})
                    for (int k = 0; k < foundCount[w]; ++k) {
                        m->table[found[w][k] - 1].link = 0;
                        if (dropped) dropped[found[w][k] - 1] = 1;
                    }
            }
        }
        if (!drop) {
            int touching = 0;
            const int32_t own = i + 1;
            // Staying one pixel off the image border keeps the reads left, right, above and below
            // inside flags. A single touching pixel is tolerated; the second one drops the dot.
            for (int y = std::max(1, e.y0); y <= std::min(H - 2, e.y1) && touching <= 1; ++y)
                for (int x = std::max(1, e.x0); x <= std::min(W - 2, e.x1); ++x) {
                    if (LabelAt(m, x, y) != own) continue;
                    const size_t k = static_cast<size_t>(gs) * y + x;
                    const uint8_t f = flags[k] | flags[k - 1] | flags[k + 1] | flags[k - gs] | flags[k + gs];
                    if (f & 0x11) ++touching;
                }
            drop = touching > 1;
        }
        if (drop) {
            e.link = 0;
            if (dropped) dropped[i] = 1;
        }
    }
    // The map is cleared only after the scan, so that dots examined late still see the full
    // pattern around them. If the helper array could not be allocated, the entries are unlinked
    // all the same and their cells stay.
    for (int i = 0; i < n; ++i)
        if (dropped && dropped[i]) ClearCells(m, m->table[i], i + 1);
    tracked_free(dropped, kTensenUnit, __LINE__);
}

// The crowd of small dots of the same colour near a dot (across or beside).
int CountCrowd(const EkLabelMap* m, const EkLabelRec& e, const KeisenParam* p, bool across) {
    const int W = m->width, H = m->height, bit = across ? kDotH : kDotV;
    int sum = 0;
    const auto add = [&](int x, int y) {
        const int32_t l = LabelAt(m, x, y);
        if (l <= 0 || l > m->count) return;
        const EkLabelRec& n = m->table[l - 1];
        if (n.link <= 0 || !(n.value & bit) || Colour(n) != Colour(e)) return;
        if ((across ? n.x1 - n.x0 : n.y1 - n.y0) > p->dotSmallLen) return;
        sum += Single(n) ? 1 : 3;
    };
    for (int side = 0; side < 2; ++side)
        for (int k = 1; k < p->crowdReach; ++k) {
            if (across) {
                const int y = side == 0 ? e.y1 + k : e.y0 - k;
                if (y < 0 || y >= H) break;
                // At distance k the row is k - 1 wider at either end: a dot at x 50..53 is
                // searched over 50..53 for k = 1 and over 48..55 for k = 3.
                for (int x = std::max(0, e.x0 - (k - 1)); x <= std::min(W - 1, e.x1 + (k - 1)); ++x) add(x, y);
            } else {
                const int x = side == 0 ? e.x1 + k : e.x0 - k;
                if (x < 0 || x >= W) break;
                for (int y = std::max(0, e.y0 - (k - 1)); y <= std::min(H - 1, e.y1 + (k - 1)); ++y) add(x, y);
            }
        }
    return sum;
}

// Three cells of larger dots already give 9 and cost a dot its horizontal bit; two give 6 and cost
// the vertical one. Bits are cleared during the pass, so a dot rejected early no longer crowds
// those behind it in the table.
void dropCrowdedDots(EkLabelMap* m, const KeisenParam* p) {
    for (int i = 0; i < m->count; ++i) {
        EkLabelRec& e = m->table[i];
        if (e.link <= 0) continue;
        if ((e.value & kDotH) && CountCrowd(m, e, p, true) > 8) e.value &= ~kDotH;
        if ((e.value & kDotV) && CountCrowd(m, e, p, false) > 5) e.value &= ~kDotV;
    }
    for (int i = 0; i < m->count; ++i)
        if (!(m->table[i].value & kDotBits)) m->table[i].link = 0;
}

// Projects the band r0..r1 onto the along axis: a position is black when some pixel across it is.
// The image is packed with the leftmost pixel in the top bit, so x = 10 is read from byte 1 with a
// shift of 5. The caller must clamp the ranges to the image.
bool hasLongBlackRun(int r0, int r1, int c0, int c1, const uint8_t* bits, int bitStride, int dir, int minLen) {
    // A search to the left or upwards passes its start first, which is the larger position.
    if (c0 > c1) std::swap(c0, c1);
    int run = 0, best = 0;
    for (int c = c0; c <= c1; ++c) {
        bool black = false;
        for (int r = r0; r <= r1 && !black; ++r) {
            const int x = dir == 1 ? c : r, y = dir == 1 ? r : c;
            black = (bits[static_cast<size_t>(bitStride) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
        }
        run = black ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best >= minLen;
}

// Neighbouring dots of one direction (1: left and right, 2: above and below).
bool hasDotNeighbours(const EkLabelMap* m, const EkLabelRec& e, const uint8_t* bits, int bitStride, const KeisenParam* p,
                      int dir) {
    const int W = m->width, H = m->height, bit = dir == 1 ? kDotH : kDotV;
    const int along0 = dir == 1 ? e.x0 : e.y0, along1 = dir == 1 ? e.x1 : e.y1;
    int r0 = dir == 1 ? e.y0 : e.x0, r1 = dir == 1 ? e.y1 : e.x1;
    const int acrossLast = dir == 1 ? H - 1 : W - 1, alongLast = dir == 1 ? W - 1 : H - 1;
    // Dots of one or two pixels get a band one pixel wider on both sides, so that a slight slant
    // or offset does not hide the neighbour.
    if (r1 - r0 < 2) {
        r0 = std::max(0, r0 - 1);
        r1 = std::min(acrossLast, r1 + 1);
    }
    int found = 0, runs = 0, singles = Single(e) ? 1 : 0;
    for (int side = 0; side < 2; ++side) {
        int s, nearPos, farPos, step;
        if (side == 0) {
            s = std::max(0, along0 - 1);
            nearPos = std::max(0, s - p->dotGap);
            farPos = std::max(0, nearPos - p->dotMaxLen - p->dotGap);
            step = -1;
        } else {
            // With dotGap 10 and dotMaxLen 20, a dot ending at 105 is searched from 106, with the
            // near limit at 116 and the far limit at 146: a gap, then room for one dot and another
            // gap.
            s = std::min(alongLast, along1 + 1);
            nearPos = std::min(alongLast, s + p->dotGap);
            farPos = std::min(alongLast, nearPos + p->dotMaxLen + p->dotGap);
            step = 1;
        }
        int32_t neighbour = 0;
        bool nearChecked = false, ended = false;
        for (int a = s; a != farPos && !ended; a += step) {
            // Reaching the near limit without a dot, the stretch walked so far is checked for ink
            // that did not survive as a dot.
            if (a == nearPos && !nearChecked) {
                nearChecked = true;
                if (!neighbour && hasLongBlackRun(r0, r1, s, nearPos, bits, bitStride, dir, p->dotMinLen)) ++runs;
            }
            for (int r = r0; r <= r1 && !ended; ++r) {
                const int32_t l = dir == 1 ? LabelAt(m, a, r) : LabelAt(m, r, a);
                if (l <= 0 || l > m->count || l == neighbour) continue;
                const EkLabelRec& n = m->table[l - 1];
                if (n.link <= 0 || !(n.value & bit) || Colour(n) != Colour(e)) continue;
                if (neighbour) {
                    if (Single(n) && singles == 1) {
                        ended = true;
                        break;
                    }
                    return true;
                }
                neighbour = l;
                if (Single(n) && ++singles == 2) {
                    ended = true;
                    break;
                }
                if (++found == 2) return true;
            }
        }
        // Giving up on the first side still leaves the second a chance, with one single dot
        // already charged to it; giving up on the second rejects the dot.
        if (ended) {
            if (side == 1) return false;
            singles = 1;
            continue;
        }
        if (hasLongBlackRun(r0, r1, nearPos, farPos, bits, bitStride, dir, p->dotMinLen)) ++runs;
    }
    return found == 1 && runs >= 1;
}

// Works in place, so a dot that fails no longer counts as a neighbour for entries behind it. Black
// one-pixel dots lose both directions at once, while white ones may still pass by their
// neighbours.
void confirmDots(EkLabelMap* m, const uint8_t* bits, int bitStride, const KeisenParam* p) {
    for (int i = 0; i < m->count; ++i) {
        EkLabelRec& e = m->table[i];
        if (e.link <= 0) continue;
        if (Colour(e) == kDotBlack && Single(e)) e.value &= ~kDotBits;
        if ((e.value & kDotH) && !hasDotNeighbours(m, e, bits, bitStride, p, 1)) e.value &= ~kDotH;
        if ((e.value & kDotV) && !hasDotNeighbours(m, e, bits, bitStride, p, 2)) e.value &= ~kDotV;
        if (!(e.value & kDotBits)) e.link = 0;
    }
}

// Orders by start along the line, which findNextDot needs to stop early; the other keys make the
// order definite for dots with the same start.
int cmpDotH(const void* pa, const void* pb) {
    const auto* a = static_cast<const DotRec*>(pa);
    const auto* b = static_cast<const DotRec*>(pb);
    if (a->x0 != b->x0) return a->x0 < b->x0 ? -1 : 1;
    if (a->y0 != b->y0) return a->y0 < b->y0 ? -1 : 1;
    return (a->x1 > b->x1) - (a->x1 < b->x1);
}

int cmpDotV(const void* pa, const void* pb) {
    const auto* a = static_cast<const DotRec*>(pa);
    const auto* b = static_cast<const DotRec*>(pb);
    if (a->y0 != b->y0) return a->y0 < b->y0 ? -1 : 1;
    if (a->x0 != b->x0) return a->x0 < b->x0 ? -1 : 1;
    return (a->y1 > b->y1) - (a->y1 < b->y1);
}

// The reset matters because extractTensen calls this again for sets that buildDotArrays has
// already released after a failure.
void freeDotArrays(DotSet* s) {
    tracked_free(s->refs, kTensenUnit, __LINE__);
    tracked_free(s->dots, kTensenUnit, __LINE__);
    *s = DotSet{};
}

// A dot with both bits goes into both sets and can be chained independently in each. On failure
// both sets are released and 1 is returned.
int buildDotArrays(EkLabelMap* m, DotSet* h, DotSet* v) {
    int nh = 0, nv = 0;
    for (int i = 0; i < m->count; ++i) {
        nh += (m->table[i].value & kDotH) != 0;
        nv += (m->table[i].value & kDotV) != 0;
    }
    DotSet* sets[2] = {h, v};
    const int counts[2] = {nh, nv};
    for (int s = 0; s < 2; ++s) {
        // At least one element is requested, so an empty set is not taken for a failed allocation.
        const size_t n = static_cast<size_t>(std::max(counts[s], 1));
        sets[s]->refs = static_cast<DotRef*>(tracked_calloc(n, sizeof(DotRef), kTensenUnit, __LINE__));
        sets[s]->dots = static_cast<DotRec*>(tracked_calloc(n, sizeof(DotRec), kTensenUnit, __LINE__));
        if (!sets[s]->refs || !sets[s]->dots) {
            freeDotArrays(h);
            freeDotArrays(v);
            return 1;
        }
        int k = 0;
        const int bit = s == 0 ? kDotH : kDotV;
        for (int i = 0; i < m->count; ++i) {
            EkLabelRec& e = m->table[i];
            if (!(e.value & bit)) continue;
            sets[s]->refs[k] = DotRef{&e, i, k};
            sets[s]->dots[k] = DotRec{k, 0, -1, -1, e.x0, e.y0, e.x1, e.y1};
            ++k;
        }
        sets[s]->count = k;
    }
    return 0;
}

// Must precede chaining, since prev and next are positions in the sorted array. ref moves along
// with its record and still finds the label entry.
void sortDots(DotSet* s, int dir) {
    std::qsort(s->dots, static_cast<size_t>(s->count), sizeof(DotRec), dir == 1 ? cmpDotH : cmpDotV);
    for (int i = 0; i < s->count; ++i) s->refs[s->dots[i].ref].position = i;
}

// Pixels of the dots' colour in a box: for black dots those darker than their
// local threshold, for white dots the others.
int countDarkInBox(const HrImageInfo* info, int x0, int y0, int x1, int y1, int colour) {
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(info->height - 1, y1); ++y) {
        const uint8_t* g = info->grayImage + static_cast<size_t>(info->grayStride) * y;
        // Thresholds are stored one per pixel with rows of width entries, whereas gray rows are
        // grayStride bytes apart.
        const NiblackInfo* t = info->niblackInfo + static_cast<size_t>(info->width) * y;
        for (int x = std::max(0, x0); x <= std::min(info->width - 1, x1); ++x) {
            const bool dark = g[x] < t[x].threshold;
            n += colour == kDotBlack ? dark : !dark;
        }
    }
    return n;
}

int DotColour(const DotSet& s, const DotRec& d) { return Colour(*s.refs[d.ref].entry); }

// Looks for pixels of the dots' colour in the gap, up to dotGap from either dot and leaving out
// dotMinGap next to them. With dotMinGap 2, dotGap 10, one dot ending at 100 and the next starting
// at 130, the zones are 103..110 and 121..128. A single pixel is not enough.
bool gapHasInk(const HrImageInfo* info, const DotSet& s, const DotRec& d, const DotRec& it, int dir, const KeisenParam* p) {
    const int c0 = std::min(Across0(d, dir), Across0(it, dir)), c1 = std::max(Across1(d, dir), Across1(it, dir));
    const int end = Along1(d, dir), gap = Along0(it, dir) - end;
    const int z1a = end + p->dotMinGap + 1, z1b = end + std::min(p->dotGap, gap - p->dotMinGap);
    // The max keeps the second zone behind the first, so no pixel counts twice; with the next dot
    // at 112 it would run from 111 to 110 and counts as empty.
    const int z2a = end + std::max({gap - p->dotGap, p->dotMinGap, std::min(p->dotGap, gap - p->dotMinGap)}) + 1;
    const int z2b = end + gap - p->dotMinGap;
    const int colour = DotColour(s, d);
    const auto count = [&](int a0, int a1) {
        if (a0 > a1) return 0;
        return dir == 1 ? countDarkInBox(info, a0, c0, a1, c1, colour) : countDarkInBox(info, c0, a0, c1, a1, colour);
    };
    return count(z1a, z1b) + count(z2a, z2b) > 1;
}

// Lengths may differ by a factor of three from both the chain's mean and the current dot: with
// mean 5 and current 4, the next may be 2 to 12 long.
bool isSimilarDot(const DotRec& d, const DotRec& next, int m, int dir) {
    const int n = AlongLen(next, dir), c = AlongLen(d, dir);
    return 3 * n >= m && 3 * m >= n && 3 * n >= c && 3 * c >= n;
}

// Returns the index of the next free dot of the same colour that overlaps across and has a similar
// length, or -1. Dots that are too close or dissimilar are skipped rather than ending the chain.
int findNextDot(const DotSet& s, int cur, const HrImageInfo* info, int meanLength, int meanGap, int dir,
                const KeisenParam* p) {
    const DotRec& d = s.dots[cur];
    for (int i = cur + 1; i < s.count; ++i) {
        const DotRec& it = s.dots[i];
        if (it.prev >= 0 || it.next >= 0 || DotColour(s, it) != DotColour(s, d)) continue;
        if (Across1(it, dir) < Across0(d, dir) || Across0(it, dir) > Across1(d, dir)) continue;
        const int k = Along0(it, dir) - Along1(d, dir) - 1;
        if (k < p->dotMinGap) continue;
        // A gap above dotGap is bridged only with ink in it and up to twice the mean length plus
        // mean gap: means of 5 and 6 allow 22. Otherwise the search ends, as the sorted dots that
        // follow start no nearer.
        if (k > p->dotGap && !(k <= 2 * (meanLength + meanGap) && gapHasInk(info, s, d, it, dir, p))) return -1;
        if (isSimilarDot(d, it, meanLength, dir)) return i;
    }
    return -1;
}

// The pitches of a chain: distances between neighbouring dot centres along.
int meanDotPitch(const DotSet& s, int first, int dir) {
    // Bounds the work per chain: pitches beyond the first 4096 do not enter the mean.
    int pitches[4096];
    int n = 0;
    for (int i = first; i >= 0 && s.dots[i].next >= 0 && n < 4096; i = s.dots[i].next) {
        const DotRec& a = s.dots[i];
        const DotRec& b = s.dots[a.next];
        pitches[n++] = (Along0(b, dir) + Along1(b, dir)) / 2 - (Along0(a, dir) + Along1(a, dir)) / 2;
    }
    if (n == 0) return 0;
    int64_t sum = 0;
    int lo = pitches[0], hi = pitches[0];
    for (int i = 0; i < n; ++i) {
        sum += pitches[i];
        lo = std::min(lo, pitches[i]);
        hi = std::max(hi, pitches[i]);
    }
    const int p = RoundedMean(sum, n);
    // A second mean leaves out pitches far from the first. For 10, 11, 12, 10, 11, 30 the first
    // mean is 14, the range 11..23, and the result 11. If nothing falls in the range, the first
    // mean stands.
    const int from = (lo + p) / 2 - 1, to = (hi + p) / 2 + 1;
    int64_t s2 = 0;
    int n2 = 0;
    for (int i = 0; i < n; ++i)
        if (pitches[i] >= from && pitches[i] <= to) s2 += pitches[i], ++n2;
    return n2 ? RoundedMean(s2, n2) : p;
}

int meanDotLength(const DotSet& s, int first, int dir) {
    int64_t sum = 0;
    int n = 0;
    for (int i = first; i >= 0; i = s.dots[i].next) sum += AlongLen(s.dots[i], dir), ++n;
    return RoundedMean(sum, n);
}

int meanDotThickness(const DotSet& s, int first, int dir) {
    int64_t sum = 0;
    int n = 0;
    for (int i = first; i >= 0; i = s.dots[i].next) sum += Across1(s.dots[i], dir) - Across0(s.dots[i], dir) + 1, ++n;
    return RoundedMean(sum, n);
}

int LastDot(const DotSet& s, int first) {
    int i = first;
    while (s.dots[i].next >= 0) i = s.dots[i].next;
    return i;
}

// Catches an end dot that did not make it into the chain: when the strip one pitch beyond an end,
// as high as the end dot is thick, holds more than one pixel of its colour, the line grows by that
// pitch, at most to the image edge.
void extendDottedEnds(const HrImageInfo* info, const DotSet& s, DottedLine* l, int dir) {
    const int P = meanDotPitch(s, l->firstDot, dir);
    if (P <= 0) return;
    const DotRec& f = s.dots[l->firstDot];
    const DotRec& e = s.dots[LastDot(s, l->firstDot)];
    const int colour = DotColour(s, f);
    const int alongLast = (dir == 1 ? info->width : info->height) - 1;
    const auto column = [&](int a, const DotRec& d) {
        if (a < 0 || a > alongLast) return 0;
        return dir == 1 ? countDarkInBox(info, a, d.y0, a, d.y1, colour) : countDarkInBox(info, d.x0, a, d.x1, a, colour);
    };
    int& start = dir == 1 ? l->x0 : l->y0;
    int& end = dir == 1 ? l->x1 : l->y1;
    if (column(Along0(f, dir) - P, f) > 1) start = std::max(0, start - P);
    if (column(Along1(e, dir) + P, e) > 1) end = std::min(alongLast, end + P);
}

// Turns a chain into a line one pixel thick through the mean centre of its dots. Returns 1 only
// when the list cannot grow; the old list then stays in lines for the caller to free.
int makeDottedLine(const HrImageInfo* info, const DotSet& s, int first, LineSet* lines, int dir) {
    const int P = meanDotPitch(s, first, dir), D = meanDotLength(s, first, dir);
    // Rejects chains whose mean gap exceeds five dot lengths: length 3 with pitch 19 leaves 16,
    // more than 15. This is no failure, so chaining goes on.
    if (P - D > 5 * D) return 0;
    int n = 0;
    int64_t sumStart = 0, sumEnd = 0;
    for (int i = first; i >= 0; i = s.dots[i].next) {
        sumStart += Across0(s.dots[i], dir);
        sumEnd += Across1(s.dots[i], dir);
        ++n;
    }
    const int centre = static_cast<int>((sumEnd / n + sumStart / n) / 2);
    auto* grown = static_cast<DottedLine*>(
        tracked_realloc(lines->lines, sizeof(DottedLine) * static_cast<size_t>(lines->count + 1), kTensenUnit, __LINE__));
    if (!grown) return 1;
    lines->lines = grown;
    DottedLine& l = grown[lines->count++];
    l = DottedLine{};
    const DotRec& f = s.dots[first];
    const DotRec& e = s.dots[LastDot(s, first)];
    if (dir == 1) {
        l.x0 = f.x0, l.x1 = e.x1, l.y0 = l.y1 = centre;
    } else {
        l.y0 = f.y0, l.y1 = e.y1, l.x0 = l.x1 = centre;
    }
    l.thickness = 1;
    l.firstDot = first;
    l.colour = 0;
    extendDottedEnds(info, s, &l, dir);
    return 0;
}

// Starts a chain at each dot not yet linked and follows findNextDot. The links of a chain that is
// too short stay in place, so its dots are not offered to later chains.
int chainDots(const HrImageInfo* info, DotSet* s, LineSet* lines, int dir, const KeisenParam* p) {
    const int bit = dir == 1 ? kDotH : kDotV;
    for (int i = 0; i < s->count; ++i) {
        DotRec& d0 = s->dots[i];
        if (d0.prev >= 0 || d0.next >= 0 || !(s->refs[d0.ref].entry->value & bit)) continue;
        // The gap sum starts with dotGap as if one such gap had been seen, which steadies the mean
        // of a young chain: with dotGap 10 and two real gaps of 4 it is 18 / 3 = 6.
        int L = AlongLen(d0, dir), m = L, g0 = p->dotGap, j = 1, G = g0, cur = i;
        for (;;) {
            const int next = findNextDot(*s, cur, info, m, G, dir, p);
            if (next < 0) break;
            DotRec& a = s->dots[cur];
            DotRec& b = s->dots[next];
            a.next = next;
            b.prev = cur;
            L += AlongLen(b, dir);
            g0 += Along0(b, dir) - Along1(a, dir) - 1;
            ++j;
            m = L / j;
            G = g0 / j;
            cur = next;
        }
        if (j >= p->dotMinCount)
            if (makeDottedLine(info, *s, i, lines, dir)) return 1;
    }
    return 0;
}

// Rates how regular a chain is and stores the means that canMergeDotted compares, so it has to run
// before merging.
void scoreDottedLines(LineSet* lines, const DotSet& s, int dir) {
    for (int k = 0; k < lines->count; ++k) {
        DottedLine& l = lines->lines[k];
        const int pitch = meanDotPitch(s, l.firstDot, dir), D = meanDotLength(s, l.firstDot, dir);
        int pitchOut = 0, pitches = 0, lenOut = 0, dots = 0;
        for (int i = l.firstDot; i >= 0; i = s.dots[i].next) {
            const DotRec& a = s.dots[i];
            ++dots;
            if (std::abs(AlongLen(a, dir) - D) > 2) ++lenOut;
            if (a.next < 0) continue;
            const DotRec& b = s.dots[a.next];
            const int pi = (Along0(b, dir) + Along1(b, dir)) / 2 - (Along0(a, dir) + Along1(a, dir)) / 2;
            ++pitches;
            if (std::abs(pi - pitch) > 2) ++pitchOut;
        }
        // Odd lengths weigh twice as much as odd pitches. Six dots with one pitch and two lengths
        // off give 5 * 100 / 17 = 29, hence confidence 83. From g = 46 on the value falls below
        // the 50 that appendDottedLines asks for.
        const int g = (pitchOut + 2 * lenOut) * 100 / std::max(1, pitches + 2 * dots);
        l.confidence = g <= 20 ? 100 : g >= 70 ? 1 : 141 - 2 * g;
        l.pitch = pitch;
        l.meanLength = D;
        l.meanThick = meanDotThickness(s, l.firstDot, dir);
    }
}

// Asks whether q continues a: nearly the same row, a start not before a's start and no further
// past its end than both pitches together, and pitch and dot length within a factor of two. The
// test is not symmetric, so the caller tries both orders.
bool canMergeDotted(const DottedLine& q, const DottedLine& a, int dir) {
    if (q.colour != a.colour) return false;
    const int aRow = dir == 1 ? a.y0 : a.x0, qRow = dir == 1 ? q.y0 : q.x0;
    const int aStart = dir == 1 ? a.x0 : a.y0, aEnd = dir == 1 ? a.x1 : a.y1, qStart = dir == 1 ? q.x0 : q.y0;
    if (std::abs(aRow - qRow) > std::min(a.meanThick, q.meanThick) + 1) return false;
    if (qStart < aStart || qStart - aEnd > a.pitch + q.pitch) return false;
    if (a.pitch > 2 * q.pitch || q.pitch > 2 * a.pitch) return false;
    return !(a.meanLength > 2 * q.meanLength || q.meanLength > 2 * a.meanLength);
}

void mergeDottedLines(DotSet* s, LineSet* lines, int dir) {
    // Starts over after each merge, because the longer line may now reach others. Each merge
    // retires one line, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        for (int a = 0; a < lines->count && !again; ++a) {
            DottedLine& la = lines->lines[a];
            if (la.firstDot < 0) continue;
            for (int q = 0; q < lines->count && !again; ++q) {
                DottedLine& lq = lines->lines[q];
                if (q == a || lq.firstDot < 0 || !canMergeDotted(lq, la, dir)) continue;
                const int aStart = dir == 1 ? la.x0 : la.y0, aEnd = dir == 1 ? la.x1 : la.y1;
                const int qStart = dir == 1 ? lq.x0 : lq.y0, qEnd = dir == 1 ? lq.x1 : lq.y1;
                const int lenA = aEnd - aStart + 1, lenQ = qEnd - qStart + 1, sum = std::max(1, lenA + lenQ);
                // Means are weighted by the two lengths taken before the end is moved: lengths 300
                // and 100 with confidences 100 and 60 give 90.
                const auto mix = [&](int u, int v) { return (u * lenA + v * lenQ + sum / 2) / sum; };
                (dir == 1 ? la.x1 : la.y1) = qEnd;
                la.thickness = mix(la.thickness, lq.thickness);
                la.pitch = mix(la.pitch, lq.pitch);
                la.meanLength = mix(la.meanLength, lq.meanLength);
                la.confidence = mix(la.confidence, lq.confidence);
                const int last = LastDot(*s, la.firstDot);
                // The dot chains are joined as well, so walking from la's first dot also visits
                // the dots of the retired line.
                s->dots[last].next = lq.firstDot;
                s->dots[lq.firstDot].prev = last;
                lq.firstDot = -1;
                again = true;
            }
        }
    }
    int k = 0;
    for (int i = 0; i < lines->count; ++i)
        if (lines->lines[i].firstDot >= 0) lines->lines[k++] = lines->lines[i];
    lines->count = k;
}

// Room is reserved for all lines in one step, but count grows only for those with confidence of at
// least 50, which also keeps number equal to the index in the list.
int appendDottedLines(KeisenLine** out, int* count, const LineSet& lines) {
    if (lines.count == 0) return 0;
    auto* grown = static_cast<KeisenLine*>(
        tracked_realloc(*out, sizeof(KeisenLine) * static_cast<size_t>(*count + lines.count), kTensenUnit, __LINE__));
    if (!grown) return 1;
    *out = grown;
    for (int i = 0; i < lines.count; ++i) {
        const DottedLine& d = lines.lines[i];
        if (d.confidence < 50) continue;
        KeisenLine l{};
        l.x0 = static_cast<uint16_t>(std::max(0, d.x0));
        l.y0 = static_cast<uint16_t>(std::max(0, d.y0));
        l.x1 = static_cast<uint16_t>(std::max(0, d.x1));
        l.y1 = static_cast<uint16_t>(std::max(0, d.y1));
        l.thickness = d.thickness;
        l.kind = kKeisenDotted;
        l.secondKind = kKeisenDotted;
        l.number = *count;
        l.confidence = d.confidence;
        grown[(*count)++] = l;
    }
    return 0;
}

}  // namespace

// Returns 0 on success, also when there is no label map, and nonzero when a stage fails. The label
// map and table are changed in place. A failure while appending the vertical lines leaves the
// horizontal ones already added.
int extractTensen(const HrImageInfo* info, EkLabelMap* lineLabels, int* hCount, KeisenLine** hLines, int* vCount,
                  KeisenLine** vLines, const KeisenArea* area, const uint8_t* lineFlags, const KeisenParam* p) {
    if (!lineLabels->map || !lineLabels->table) return 0;
    EkLabelMap m = *lineLabels;  // shares map and entries with the driver's record
    preselectDots(&m, area, p);
    dropTextureDots(&m, lineFlags);
    EkLabelCompact(&m);
    dropCrowdedDots(&m, p);
    confirmDots(&m, info->sourceBits, info->bitStride, p);
    EkLabelCompact(&m);
    // The compactions ran on the local record, so its count has to be handed back to match the
    // shared table.
    lineLabels->count = m.count;
    DotSet h, v;
    LineSet hl, vl;
    // Comes after the last compaction, because the references point into the table.
    int rc = buildDotArrays(&m, &h, &v);
    if (!rc) {
        sortDots(&h, 1);
        sortDots(&v, 2);
        rc = chainDots(info, &h, &hl, 1, p);
        if (!rc) rc = chainDots(info, &v, &vl, 2, p);
    }
    if (!rc) {
        scoreDottedLines(&hl, h, 1);
        scoreDottedLines(&vl, v, 2);
        mergeDottedLines(&h, &hl, 1);
        mergeDottedLines(&v, &vl, 2);
        rc = appendDottedLines(hLines, hCount, hl);
        if (!rc) rc = appendDottedLines(vLines, vCount, vl);
    }
    if (!rc) {
        // Runs over the complete lists, earlier lines included, even if no dotted line was added.
        rc = mergeKeisenLineList(hCount, hLines, p, 1);
        if (!rc) rc = mergeKeisenLineList(vCount, vLines, p, 2);
    }
    freeDotArrays(&h);
    freeDotArrays(&v);
    tracked_free(hl.lines, kTensenUnit, __LINE__);
    tracked_free(vl.lines, kTensenUnit, __LINE__);
    return rc;
}
