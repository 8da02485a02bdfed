// Splitting, merging and rejection of the ruled-line candidates of one
// direction: a thick blob is split across a valley, pieces of one line are
// merged, edges of black areas, low-contrast edges and short thick edges are
// rejected, and edge candidates are trimmed at their ends.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/Candidates.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kOpsUnit = "SrcTableMain2/Keisen/CandidateOps";

// The leftmost pixel of a byte is its highest bit, so x = 10 reads byte 1 shifted right by 5.
// There is no bounds check; callers keep x and y inside the page.
inline int Black(const HrImageInfo* info, int x, int y) {
    return (info->binaryImage[static_cast<size_t>(info->bitStride) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// The one-based table position, which is also the value the entry's pixels carry in the label map,
// where 0 marks a free cell.
inline int32_t Number(const EkLabelMap* list, const EkLabelRec* e) { return static_cast<int32_t>(e - list->table) + 1; }
// A root links to itself. A merged entry links to the number of the entry that took it over, and a
// rejected one holds -1, so neither passes here.
inline bool IsRoot(const EkLabelMap* list, const EkLabelRec* e) { return e->link == Number(list, e); }

// Across and along bounds of a candidate box in the direction's terms.
struct Span {
    // Both pairs of bounds are inclusive, so a length in pixels is a1 - a0 + 1.
    int a0, a1;  // along
    int c0, c1;  // across
};
inline Span SpanOf(const EkLabelRec& e, int d) {
    return d == 1 ? Span{e.x0, e.x1, e.y0, e.y1} : Span{e.y0, e.y1, e.x0, e.x1};
}
inline void SetSpan(EkLabelRec& e, const Span& s, int d) {
    if (d == 1) {
        e.x0 = s.a0, e.x1 = s.a1, e.y0 = s.c0, e.y1 = s.c1;
    } else {
        e.y0 = s.a0, e.y1 = s.a1, e.x0 = s.c0, e.x1 = s.c1;
    }
}

// The map cell at along position a, across position c.
inline int32_t& CellAt(EkLabelMap* list, int a, int c, int d) { return d == 1 ? *EkCell(list, a, c) : *EkCell(list, c, a); }
inline int BlackAt(const HrImageInfo* info, int a, int c, int d) { return d == 1 ? Black(info, a, c) : Black(info, c, a); }

// Builds a value from the class bits c and the direction d. Plain ink never carries the rising
// bit. When an edge takes part, that bit is copied from risingFrom, but only if that record is
// itself an edge. With no class bits the result is 0 and the direction is dropped too.
int KindFrom(int c, int d, const EkLabelRec& risingFrom) {
    if (c == 0) return 0;
    if (c == kCandInk) return d | kCandInk;
    int k = c | d;
    if (risingFrom.value & kCandEdge) k |= risingFrom.value & kCandRising;
    return k;
}

int Longer(const EkLabelRec& e) { return std::max(e.x1 - e.x0 + 1, e.y1 - e.y0 + 1); }

// Grows the table by ten entries when it is full.
int AppendEntry(EkLabelMap* list) {
    // Growth may move the table, so pointers and references to entries taken before the call must
    // be fetched again. If the allocation fails, table, capacity and count stay as they were.
    if (list->count >= list->capacity) {
        const int32_t cap = list->capacity + 10;
        auto* t = static_cast<EkLabelRec*>(tracked_realloc(list->table, sizeof(EkLabelRec) * static_cast<size_t>(cap), kOpsUnit, __LINE__));
        if (!t) return 1;
        std::memset(t + list->capacity, 0, sizeof(EkLabelRec) * static_cast<size_t>(cap - list->capacity));
        list->table = t;
        list->capacity = cap;
    }
    ++list->count;
    return 0;
}

}  // namespace

// Tells whether more than percent of the candidate's own pixels are black in the binarised page; 0
// stands for 50. Cells with another label inside the box are ignored, and a candidate without any
// cell counts as dark.
bool inkRatio(const HrImageInfo* info, const EkLabelMap* list, const EkLabelRec* e, int percent) {
    if (percent == 0) percent = 50;
    const int32_t own = Number(list, e);
    int64_t total = 0, black = 0;
    for (int y = e->y0; y <= e->y1; ++y) {
        const int32_t* m = EkCell(list, 0, y);
        for (int x = e->x0; x <= e->x1; ++x) {
            if (m[x] != own) continue;
            // Pixels on the border of the box weigh half as much as inner ones, which damps ragged
            // outlines. A fully owned 3 x 3 box has the total 8 + 2 = 10; its centre and three
            // border pixels black give 5, which does not exceed 50 percent, while a fourth border
            // pixel does.
            const int w = (y == e->y0 || y == e->y1 || x == e->x0 || x == e->x1) ? 1 : 2;
            total += w;
            if (Black(info, x, y)) black += w;
        }
    }
    return total == 0 || black * 100 > total * percent;
}

// Counts pixels of the wanted colour, 1 black or 0 white. The box is clipped to the page, so it
// may reach outside, and an empty intersection gives 0.
int32_t countInkInBox(const HrImageInfo* info, int y0, int y1, int x0, int x1, int black) {
    int32_t n = 0;
    for (int y = std::max(0, y0); y <= std::min(info->height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(info->width - 1, x1); ++x) n += Black(info, x, y) == black;
    return n;
}

// Looks for a valley in the profile taken across the candidate. Returns 1 with the two boxes in
// parts, 0 when there is nothing to split, and -1 when out of memory. On 0 the candidate's own box
// may have been trimmed, and parts is left unset.
int findCandidateNeck(int index, const HrImageInfo* info, EkLabelMap* list, int d, CandSplit* parts) {
    EkLabelRec& e = list->table[index];
    if (e.link <= 0) return 0;
    Span s = SpanOf(e, d);
    const int size = s.c1 - s.c0 + 1;
    if (size <= 4) return 0;
    int stackBuf[3 * 50];
    int* buf = stackBuf;
    // Three arrays of one int per row share the buffer; only a candidate more than 50 rows thick
    // needs the heap, and only then is the buffer freed at the end.
    if (size > 50) {
        buf = static_cast<int*>(tracked_malloc(sizeof(int) * 3 * static_cast<size_t>(size), kOpsUnit, __LINE__));
        if (!buf) return -1;
    }
    int* score = buf;
    int* first = buf + size;
    int* last = buf + 2 * size;
    const int32_t own = index + 1;
    for (int i = 0; i < size; ++i) {
        score[i] = 0;
        first[i] = last[i] = -1;
        const int c = s.c0 + i;
        for (int a = s.a0; a <= s.a1; ++a) {
            const int32_t v = CellAt(list, a, c, d);
            if (v == own) {
                // An own pixel scores 2 and a black pixel with another label or none scores 1, so
                // ink missed by the labelling still fills up a valley.
                score[i] += 2;
                if (first[i] < 0) first[i] = a;
                last[i] = a;
            } else if (BlackAt(info, a, c, d)) {
                score[i] += 1;
            }
        }
    }
    int h = -1, p = 0;
    for (int i = 0; i < size; ++i)
        if (score[i] > h) h = score[i], p = i;
    // m becomes the first row, and t the number of trailing rows, that bound the part with at
    // least half the peak score. Weak fringes outside it are not taken for a valley.
    int m = p;
    for (int i = 0; i <= p; ++i)
        if (score[i] >= h / 2) {
            m = i;
            break;
        }
    int t = 0;
    for (int i = size - 1; i > p && score[i] < h / 2; --i) ++t;
    int result = 0;
    int vStart = -1, vEnd = -1, vMin = 0;
    for (int i = m; i < size - t; ++i) {
        // A valley row has less than a third of the peak. The first run of such rows is used and
        // the search ends where it closes.
        if (3 * score[i] < h) {
            if (vStart < 0) vStart = i, vMin = score[i];
            vEnd = i;
            vMin = std::min(vMin, score[i]);
        } else if (vStart >= 0) {
            break;
        }
    }
    if (vStart >= 0 && vEnd + 1 < size) {
        const int before = std::max(m, vStart - 1), after = vEnd + 1;
        // Both banks must score at least twice the lowest valley row, otherwise the dip is too
        // shallow to separate two lines.
        if (score[before] >= 2 * vMin && score[after] >= 2 * vMin) {
            bool split = true;
            // A mostly black candidate gets a further test: D and C are the widest extents along
            // the line before and after the valley. With a narrow valley and similar extents it
            // stays one line. For D = 100, C = 80 gives 560 < 1000 and 700 < 800, so no split; C =
            // 60 gives 700 against 600 and the split goes ahead.
            if (inkRatio(info, list, &e, 50)) {
                int D = 0, C = 0;
                for (int i = 0; i <= before; ++i)
                    if (first[i] >= 0) D = std::max(D, last[i] - first[i]);
                for (int i = after; i < size; ++i)
                    if (first[i] >= 0) C = std::max(C, last[i] - first[i]);
                if (after - before < 5 && 7 * C < 10 * D && 7 * D < 10 * C) split = false;
            }
            if (split) {
                parts->first = e;
                parts->second = e;
                Span a = s, b = s;
                // The first part ends on the row before the valley, the second starts on the
                // valley's last row. With the valley in rows 2 to 4, the parts end at row 1 and
                // start at row 4, and rows 2 and 3 belong to neither.
                a.c1 = s.c0 + before;
                b.c0 = s.c0 + after - 1;
                SetSpan(parts->first, a, d);
                SetSpan(parts->second, b, d);
                result = 1;
            }
        }
    }
    if (result == 0) {
        int lead = 0, trail = 0;
        while (lead < size && first[lead] < 0) ++lead;
        while (trail < size && first[size - 1 - trail] < 0) ++trail;
        // Only rows without an own pixel may be trimmed, so the smaller box still covers the
        // labelled cells it covered before.
        m = std::min(m, lead);
        t = std::min(t, trail);
        if (m + t < size) {
            s.c0 += m;
            s.c1 -= t;
            SetSpan(e, s, d);
        }
    }
    if (buf != stackBuf) tracked_free(buf, kOpsUnit, __LINE__);
    return result;
}

int splitCandidate(const CandSplit* parts, int index, EkLabelMap* list) {
    // The entry is appended before any reference is taken, because the table may move.
    if (AppendEntry(list)) return 1;
    EkLabelRec& e = list->table[index];
    const int32_t own = index + 1, added = list->count;
    EkLabelRec& n = list->table[added - 1];
    n = EkLabelRec{added, e.value, e.x0, e.y0, e.x1, e.y1, 0};
    const auto inside = [](const EkLabelRec& b, int x, int y) { return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1; };
    for (int y = e.y0; y <= e.y1; ++y) {
        int32_t* m = EkCell(list, 0, y);
        for (int x = e.x0; x <= e.x1; ++x) {
            // The first part is tested first, so a cell lying in both boxes keeps the old number.
            // A cell in neither is cleared and leaves both candidates.
            if (m[x] != own || inside(parts->first, x, y)) continue;
            m[x] = inside(parts->second, x, y) ? added : 0;
        }
    }
    // The box of e steers the loop above, so it must not be recalculated before the relabelling is
    // finished.
    EkLabelRecalcBox(list, own);
    EkLabelRecalcBox(list, added);
    return 0;
}

int splitCandidates(const HrImageInfo* info, EkLabelMap* list, int d) {
    // The count is read again each time round, so pieces appended by a split are examined in their
    // turn. The inner loop splits the same entry repeatedly, at most 64 times.
    for (int i = 0; i < list->count; ++i) {
        for (int guard = 0; guard < 64; ++guard) {
            CandSplit parts;
            const int rc = findCandidateNeck(i, info, list, d, &parts);
            if (rc < 0) return 1;
            if (rc == 0) break;
            if (splitCandidate(&parts, i, list)) return 1;
        }
    }
    return 0;
}

// True when the centre of one candidate lies within the other's thickness and one of them is
// covered along the line except for at most nearDist - 1 pixels. With nearDist 5, 40..60 against
// 0..99 gives 5 + 20 = 25, enough for its length of 21.
bool isBesideAligned(const KeisenParam* p, const EkLabelRec* a, const EkLabelRec* b, int d) {
    const Span sa = SpanOf(*a, d), sb = SpanOf(*b, d);
    const int ca = (sa.c0 + sa.c1 + 1) / 2, cb = (sb.c0 + sb.c1 + 1) / 2;
    if (!((ca >= sb.c0 && ca <= sb.c1) || (cb >= sa.c0 && cb <= sa.c1))) return false;
    const int ov = p->nearDist + std::min(sa.a1, sb.a1) - std::max(sa.a0, sb.a0);
    return ov >= sa.a1 - sa.a0 + 1 || ov >= sb.a1 - sb.a0 + 1;
}

void mergeSameRoot(EkLabelMap* list, const KeisenParam* p, int d) {
    for (int i = 0; i < list->count; ++i) {
        EkLabelRec& a = list->table[i];
        if (!IsRoot(list, &a)) continue;
        for (int j = i + 1; j < list->count; ++j) {
            EkLabelRec& b = list->table[j];
            if (!IsRoot(list, &b) || !isBesideAligned(p, &a, &b, d)) continue;
            // The box of a grows during the inner loop, so later entries are compared with the
            // merged box, while those already passed over are not tried again.
            a.x0 = std::min(a.x0, b.x0);
            a.y0 = std::min(a.y0, b.y0);
            a.x1 = std::max(a.x1, b.x1);
            a.y1 = std::max(a.y1, b.y1);
            a.pixels += b.pixels;
            b.link = i + 1;
        }
    }
    // Merging so far only set links. Table positions had to stay fixed during the loops, since i +
    // 1 is stored as a link, so the table is compressed only now.
    EkLabelResolveCompress(list);
}

bool canJoinCollinear(const EkLabelRec* p, const EkLabelRec* q, const KeisenParam* k, int d) {
    const Span sp = SpanOf(*p, d), sq = SpanOf(*q, d);
    // The pieces must overlap along the line or leave at most one free pixel: an end at 10 and a
    // start at 12 still pass.
    if (!(sp.a1 >= sq.a0 - 2 && sq.a1 >= sp.a0 - 2)) return false;
    if (d == 1 ? sq.c0 - sp.c1 <= 3 : sq.c0 - sp.c1 <= k->nearDist) return true;
    // Beyond the small distance across, two pieces that both reach joinLen are taken as separate
    // lines.
    if (sp.a1 - sp.a0 + 1 >= k->joinLen && sq.a1 - sq.a0 + 1 >= k->joinLen) return false;
    const int t = k->alignTol;
    const auto within = [t](const Span& a, const Span& b) {
        // The tolerance applies to one end at a time. With t = 4 and b at 10..50, a at 10..54 is
        // within, but 8..52 is not, because it sticks out at both ends.
        return (a.a0 >= b.a0 && a.a1 <= b.a1 + t) || (a.a0 >= b.a0 - t && a.a1 <= b.a1);
    };
    return ((p->value & kCandEdge) && within(sp, sq)) || ((q->value & kCandEdge) && within(sq, sp));
}

// Both candidates must reach longLineLen, and the overlap must be at least half of each. Lengths
// of 100 and 150 with an overlap of 80 pass, as 160 covers both.
bool overlapsHalf(const EkLabelRec* a, const EkLabelRec* b, const KeisenParam* k, int d) {
    const Span sa = SpanOf(*a, d), sb = SpanOf(*b, d);
    const int la = sa.a1 - sa.a0, lb = sb.a1 - sb.a0;
    if (la < k->longLineLen || lb < k->longLineLen) return false;
    const int ov = 2 * (std::min(sa.a1, sb.a1) - std::max(sa.a0, sb.a0));
    return ov >= la && ov >= lb;
}

// Returns 1 when p is a minor piece inside the range of q, 2 for the reverse, and 0 otherwise.
// Callers reject the minor piece instead of merging its box.
int judgeContained(const EkLabelRec* p, const EkLabelRec* q, const KeisenParam* k, int d) {
    const Span sp = SpanOf(*p, d), sq = SpanOf(*q, d);
    if (sp.a1 < sq.a0 || sq.a1 < sp.a0) return 0;
    if (sq.c0 >= sp.c1 + k->nearDist && (sq.c0 >= sp.c1 + k->alignTol || sp.a1 - sp.a0 >= k->maxLineThick)) return 0;
    const int lp = sp.a1 - sp.a0, lq = sq.a1 - sq.a0;
    if (sq.a0 <= sp.a0 && sp.a1 <= sq.a1) {
        // An edge is minor below half the other's length, any other candidate below a quarter. A p
        // at 30..70 inside 0..100 is minor as an edge (80 < 100) but not otherwise (160 > 100).
        if (((p->value & kCandEdge) && 2 * lp < lq) || 4 * lp < lq) return 1;
        if (sq.a0 < sp.a0) return 0;
    }
    if (sp.a0 <= sq.a0 && sq.a1 <= sp.a1) {
        if (((q->value & kCandEdge) && 2 * lq < lp) || 4 * lq < lp) return 2;
    }
    return 0;
}

// Merges b into a. Mode 1 keeps the box of a, mode 2 takes over that of b, and any other mode
// combines the two. The pixel counts are added in every mode; b itself is untouched, so the caller
// must set its link.
void mergeCandidateBoxes(EkLabelRec* a, const EkLabelRec* b, int mode, int d) {
    const int la = Longer(*a), lb = Longer(*b);
    // Classes and lengths are read before a is overwritten, since the choices below depend on the
    // state before the merge.
    const int ka = a->value & kCandClass, kb = b->value & kCandClass;
    const int dir = a->value & 3;
    if (mode == 1) {
        a->value = KindFrom(ka, dir, *a);
    } else if (mode == 2) {
        a->value = KindFrom(kb, dir, *b);
        a->x0 = b->x0, a->y0 = b->y0, a->x1 = b->x1, a->y1 = b->y1;
    } else {
        bool aDom = false, bDom = false, aMuch = false, bMuch = false;
        int kind;
        if (2 * lb < la) {
            aDom = true;
            aMuch = 4 * lb < la;
            kind = KindFrom(ka, dir, *a);
        } else if (2 * la < lb) {
            bDom = true;
            bMuch = 4 * la < lb;
            kind = KindFrom(kb, dir, *a);
        } else {
            kind = KindFrom(ka | kb, dir, *a);
        }
        const Span sa = SpanOf(*a, d), sb = SpanOf(*b, d);
        Span s{std::min(sa.a0, sb.a0), std::max(sa.a1, sb.a1), std::min(sa.c0, sb.c0), std::max(sa.c1, sb.c1)};
        // When one piece is more than four times as long, the across bounds are a rounded mean
        // weighted by length, so a short stub hardly shifts a long line. Lengths 100 and 20 with
        // bounds 10 and 16 give 2760 / 240 = 11.
        if (aMuch || bMuch) {
            const int64_t wsum = la + lb;
            s.c0 = static_cast<int>((2 * (static_cast<int64_t>(la) * sa.c0 + static_cast<int64_t>(lb) * sb.c0) + wsum) / (2 * wsum));
            s.c1 = static_cast<int>((2 * (static_cast<int64_t>(la) * sa.c1 + static_cast<int64_t>(lb) * sb.c1) + wsum) / (2 * wsum));
        }
        // Unless the result is a pure edge, the much longer piece sets the thickness, or else the
        // piece that is not a pure edge does. The weighted mean above therefore survives only for
        // pure edges.
        if ((kind & kCandClass) != kCandEdge) {
            if (aMuch || (!bDom && kb == kCandEdge)) {
                s.c0 = sa.c0, s.c1 = sa.c1;
            } else if (bMuch || (!aDom && ka == kCandEdge)) {
                s.c0 = sb.c0, s.c1 = sb.c1;
            }
        }
        SetSpan(*a, s, d);
        a->value = kind;
    }
    a->pixels += b->pixels;
}

// Runs three passes over the roots that meet the mask (0 admits all). The first joins only long
// candidates that overlap by half; the next two drop minor contained pieces and join the remaining
// collinear ones, the second with nearDist as the limit and the third with alignTol.
void mergeCollinear(EkLabelMap* list, const KeisenParam* k, int mask, int d) {
    const auto meets = [mask](const EkLabelRec& e) { return mask == 0 || (e.value & mask); };
    for (int pass = 1; pass <= 3; ++pass) {
        const int limit = pass == 2 ? 2 * k->nearDist : 2 * k->alignTol;
        for (int i = 0; i < list->count; ++i) {
            EkLabelRec* a = &list->table[i];
            if (!IsRoot(list, a) || !meets(*a)) continue;
            for (int j = i + 1; j < list->count; ++j) {
                EkLabelRec* b = &list->table[j];
                if (!IsRoot(list, b) || !meets(*b)) continue;
                const Span sa = SpanOf(*a, d), sb = SpanOf(*b, d);
                const bool apart = sb.c0 - sa.c1 > k->nearDist || sa.c0 - sb.c1 > k->nearDist;
                // The sums are doubled centres, which is why the limit is doubled as well. The
                // break skips the whole rest of the list for this a, so the result depends on
                // entries being ordered across the line.
                if (apart && std::abs((sa.c0 + sa.c1) - (sb.c0 + sb.c1)) > limit) break;
                if (pass == 1) {
                    if (canJoinCollinear(a, b, k, d) && overlapsHalf(b, a, k, d)) {
                        mergeCandidateBoxes(a, b, 0, d);
                        b->link = i + 1;
                    }
                    continue;
                }
                const int r = judgeContained(a, b, k, d);
                if (r == 1) {
                    // Once a is rejected it must not absorb anything more, so its inner loop ends
                    // here.
                    a->link = -1;
                    break;
                }
                if (r == 2) {
                    b->link = -1;
                } else if (canJoinCollinear(a, b, k, d)) {
                    mergeCandidateBoxes(a, b, 0, d);
                    b->link = i + 1;
                }
            }
        }
    }
    EkLabelResolveCompress(list);
}

// Near means at most nearDist between the facing sides, or centres at most alignTol apart; the
// doubled sums avoid rounding a half.
bool isNearCandidate(const EkLabelRec* a, const EkLabelRec* b, const KeisenParam* k, int d) {
    const Span sa = SpanOf(*a, d), sb = SpanOf(*b, d);
    if (k->nearDist >= sa.c0 - sb.c1 && k->nearDist >= sb.c0 - sa.c1) return true;
    return std::abs((sb.c0 + sb.c1) - (sa.c0 + sa.c1)) <= 2 * k->alignTol;
}

// Returns 0 for no merge, 1 to combine the boxes, 2 when b lies within a range more than twice as
// long, and 3 for the reverse.
int judgeOverlapMerge(const HrImageInfo* info, const EkLabelMap* list, const EkLabelRec* a, const EkLabelRec* b,
                      const KeisenParam* k, int d) {
    const Span sa = SpanOf(*a, d), sb = SpanOf(*b, d);
    const int o0 = std::max(sa.a0, sb.a0), o1 = std::min(sa.a1, sb.a1);
    const int ov = o1 - o0 + 1;
    int r = 1;
    if (ov == sb.a1 - sb.a0 + 1 && 2 * ov < sa.a1 - sa.a0) r = 2;
    else if (ov == sa.a1 - sa.a0 + 1 && 2 * ov < sb.a1 - sb.a0) r = 3;
    // Overlapping boxes give g of 0 or less, and g - 1 is the number of free rows: 10..12 and
    // 16..18 give g = 4, so 3 rows. Candidates that touch or overlap are accepted without looking
    // at pixels.
    const int g = std::max(sa.c0, sb.c0) - std::min(sa.c1, sb.c1);
    if (ov < k->alignTol || g - 1 > k->alignTol) return 0;
    if (g <= 1) return r;
    const bool aAbove = sa.c1 < sb.c0;
    const auto rowDark = [&](int row) {
        int black = 0;
        for (int x = o0; x <= o1; ++x) black += BlackAt(info, x, row, d);
        return 2 * black > ov;
    };
    const int rowA = aAbove ? sa.c1 : sa.c0, rowB = aAbove ? sb.c0 : sb.c1;
    const bool darkA = rowDark(rowA), darkB = rowDark(rowB);
    // The body of each candidate must agree with its facing row: above 40 percent black for a dark
    // row, at most 60 for a light one.
    if (darkA ? !inkRatio(info, list, a, 40) : inkRatio(info, list, a, 60)) return 0;
    if (darkA ? !inkRatio(info, list, b, 40) : inkRatio(info, list, b, 60)) return 0;
    if (darkA != darkB) return 0;
    // The band runs from one facing row to the other, both included. More than 80 percent of it
    // must have their common colour, so a gap of the opposite colour keeps the two apart.
    const int c0 = std::min(sa.c1, sb.c1), c1 = std::max(sa.c0, sb.c0);
    int64_t count = 0;
    for (int c = c0; c <= c1; ++c)
        for (int x = o0; x <= o1; ++x) count += BlackAt(info, x, c, d) == (darkA ? 1 : 0);
    const int64_t area = static_cast<int64_t>(c1 - c0 + 1) * ov;
    return count * 10 > 8 * area ? r : 0;
}

void mergeOverlapping(const HrImageInfo* info, EkLabelMap* list, const KeisenParam* k, int d) {
    for (int i = 0; i < list->count; ++i) {
        EkLabelRec* a = &list->table[i];
        if (!IsRoot(list, a)) continue;
        // The search starts at 0, not i + 1, so a may also absorb entries that stand before it.
        for (int j = 0; j < list->count; ++j) {
            if (j == i) continue;
            EkLabelRec* b = &list->table[j];
            if (!IsRoot(list, b) || !isNearCandidate(a, b, k, d)) continue;
            const int r = judgeOverlapMerge(info, list, a, b, k, d);
            if (!r) continue;
            mergeCandidateBoxes(a, b, r == 1 ? 0 : r == 2 ? 1 : 2, d);
            b->link = i + 1;
            // The grown box can reach entries that failed before. The restarts come to an end
            // because each one removes a root.
            j = -1;  // examine a again from the start
        }
    }
    EkLabelResolveCompress(list);
}

// Rejects edges bordering on large black components, then edges with too little local contrast.
// The first test is skipped when chars is null or empty.
void dropCharEdges(const KeisenParam* k, EkLabelMap* list, const HrImageInfo* info, const EkLabelMap* chars, int d) {
    const int W = info->width, H = info->height, depth = k->window;
    const bool haveChars = chars && chars->map && chars->count > 0;
    for (int i = 0; i < list->count; ++i) {
        EkLabelRec& e = list->table[i];
        if (e.link < 0 || !(e.value & kCandEdge)) continue;
        const Span s = SpanOf(e, d);
        const bool rising = e.value & kCandRising;
        if (haveChars) {
            int big = 0, small = 0;
            const int limit = d == 1 ? H - 1 : W - 1;
            const int from = rising ? s.c0 : s.c1;
            // The search leaves a rising edge towards smaller coordinates and any other edge
            // towards larger ones. It covers at most depth cells beyond the side and is clipped to
            // the page.
            const int to = rising ? std::max(0, s.c0 - depth) : std::min(limit, s.c1 + depth);
            const int step = rising ? -1 : 1;
            for (int a = s.a0; a <= s.a1; ++a) {
                bool isBig = false, isSmall = false;
                // The end is tested after the cell has been read, so the side itself is examined
                // even where the page border leaves no further cell.
                for (int c = from;; c += step) {
                    const int32_t l = d == 1 ? *EkCell(chars, a, c) : *EkCell(chars, c, a);
                    if (l > 0 && l <= chars->count) {
                        const EkLabelRec& ch = chars->table[l - 1];
                        if (ch.value & 1) {
                            if (ch.pixels >= k->bigBlackArea) {
                                isBig = true;
                                break;
                            }
                            isSmall = true;
                        }
                    }
                    if (c == to) break;
                }
                big += isBig;
                small += isSmall && !isBig;
            }
            // Each position along the edge has one vote, and a large component outweighs a small
            // one found at the same position. A tie keeps the edge.
            if (big > small) {
                e.link = -1;
                continue;
            }
        }
        int with = 0, without = 0;
        for (int a = s.a0; a <= s.a1; ++a) {
            bool any = false;
            for (int c = s.c0; c <= s.c1 && !any; ++c) {
                const NiblackInfo& n = d == 1 ? info->niblackInfo[static_cast<size_t>(c) * W + a]
                                              : info->niblackInfo[static_cast<size_t>(a) * W + c];
                // One cell above the contrast limit is enough for the whole position. The edge
                // goes only when positions without such a cell are in the majority.
                any = n.contrast > static_cast<int>(info->contrastLimit);
            }
            (any ? with : without) += 1;
        }
        if (without > with) e.link = -1;
    }
}

void trimEdgeCandidates(EkLabelMap* list, int amount, int mask, int d) {
    for (int i = 0; i < list->count; ++i) {
        EkLabelRec& e = list->table[i];
        if (e.link < 0 || !(e.value & mask)) continue;
        Span s = SpanOf(e, d);
        // The start is moved first and then limits the end, so a short box shrinks to one pixel
        // and never inverts: with amount 3, 10..30 becomes 13..27 and 10..14 becomes 13..13. Map
        // cells and the pixel count are not changed.
        s.a0 = std::min(s.a0 + amount, s.a1);
        s.a1 = std::max(s.a1 - amount, s.a0);
        SetSpan(e, s, d);
    }
}

// Tells whether an edge borders on bounded runs of both black and white, as the side of a broad
// stroke does. Only positions where the candidate owns a cell are counted.
bool isStrokeLike(const EkLabelRec* e, const EkLabelMap* list, const HrImageInfo* info, const KeisenParam* k, int d) {
    const Span s = SpanOf(*e, d);
    const int32_t own = Number(list, e);
    const int limit = d == 1 ? info->height - 1 : info->width - 1;
    int kCount = 0, flat = 0, n = 0, w = 0, blackSum = 0, blackMax = 0, whiteMax = 0;
    // The run of one colour from position c outward by step; its colour and raw length.
    const auto measure = [&](int a, int c, int step, int* colour) {
        *colour = BlackAt(info, a, c, d);
        // The run ends at a colour change, at the page border or at maxLineThick; reaching that
        // cap means its real length is unknown.
        int len = 0;
        for (int x = c; x >= 0 && x <= limit && len < k->maxLineThick && BlackAt(info, a, x, d) == *colour; x += step)
            ++len;
        return len;
    };
    for (int a = s.a0; a <= s.a1; ++a) {
        bool has = false;
        for (int c = s.c0; c <= s.c1 && !has; ++c) has = CellAt(const_cast<EkLabelMap*>(list), a, c, d) == own;
        if (!has) continue;
        ++kCount;
        int black = 0, white = 0, blackRaw = 0, whiteRaw = 0;
        for (int side = 0; side < 2; ++side) {
            const int c = side == 0 ? s.c0 - 1 : s.c1 + 1;
            if (c < 0 || c > limit) continue;
            int colour;
            const int len = measure(a, c, side == 0 ? -1 : 1, &colour);
            const int v = len >= k->maxLineThick ? -1 : len;
            if (colour) {
                blackRaw = std::max(blackRaw, len);
                // -1 marks a run that reached the cap. The raw maximum is kept separately so that
                // a short run on the other side cannot undo the mark.
                black = blackRaw >= k->maxLineThick ? -1 : std::max(black, v);
            } else {
                whiteRaw = std::max(whiteRaw, len);
                white = whiteRaw >= k->maxLineThick ? -1 : std::max(white, v);
            }
        }
        // Where both colours stay below edgeBand the position says nothing about a stroke. More
        // than half such positions make the answer false.
        if (blackRaw < k->edgeBand && whiteRaw < k->edgeBand) {
            ++flat;
            continue;
        }
        if (black >= 1 && black <= k->maxLineThick - 1) {
            ++n;
            blackSum += black;
            blackMax = std::max(blackMax, black);
        }
        if (white >= 1 && white <= k->maxLineThick - 1) {
            ++w;
            whiteMax = std::max(whiteMax, white);
        }
    }
    // This must come before the division below, as n may be 0.
    if (kCount < 2 * flat || n == 0 || w == 0) return false;
    if (blackSum / n > k->minLineLen / 3) return true;
    // Without a long average black run, both colours need bounded runs on at least half of the
    // positions that are not flat.
    if (2 * n < kCount - flat || 2 * w < kCount - flat) return false;
    return std::min(blackMax, whiteMax) > k->minLineLen / 3;
}

void dropThickEdges(EkLabelMap* list, const HrImageInfo* info, const KeisenParam* k, int d) {
    for (int i = 0; i < list->count; ++i) {
        EkLabelRec& e = list->table[i];
        if (e.link <= 0 || (e.value & kCandClass) != kCandEdge) continue;
        const int L = candAlong(e, d), T = candAcross(e, d);
        // Edges longer than twice longLineLen are exempt from both tests below.
        if (2 * k->longLineLen < L + 1) continue;
        // The permitted thickness grows with the length. With longLineLen 100, edgeBand 4 and L +
        // 1 = 150 it is 3 + 4 = 7, so T + 1 = 8 is rejected.
        if ((2 * (L + 1)) / k->longLineLen + k->edgeBand < T + 1 || isStrokeLike(&e, list, info, k, d)) e.link = -1;
    }
    // Compacting has to wait until the loop is done, because isStrokeLike matches map cells
    // against the entry's table position.
    EkLabelCompact(list);
}

// Clears the entry's own cells strictly inside the four limits; cells on a limit stay. The pixel
// count follows, but the box is not shrunk.
void clearEntryPixelsInside(EkLabelRec* e, EkLabelMap* list, int rightLimit, int bottomLimit, int leftLimit,
                            int topLimit) {
    const int32_t own = Number(list, e);
    for (int y = e->y0; y <= e->y1; ++y) {
        if (y <= topLimit || y >= bottomLimit) continue;
        int32_t* m = EkCell(list, 0, y);
        for (int x = e->x0; x <= e->x1; ++x)
            if (x > leftLimit && x < rightLimit && m[x] == own) {
                m[x] = 0;
                --e->pixels;
            }
    }
}
