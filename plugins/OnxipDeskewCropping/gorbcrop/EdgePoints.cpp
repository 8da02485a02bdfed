/*
 * Finds where a scan line passes from backing to document and collects those places as points. For
 * each scan position a profile of smoothed means is built, the background nearest each end is
 * located, and the edge search runs between those two borders, on gradients or on levels. ScanLine
 * joins these steps for rows and columns alike, with the caller supplying the profile and gradient
 * buffers. Thresholds, tone table and search width are read from the shared engine state
 * throughout, so they must not change during a scan. SampleAlongLine stands apart and fills the
 * same kind of profile under a given line.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/EdgePoints.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gorbcrop {

namespace {

// Multiplying before dividing keeps the fraction of the mean. The largest sum, 9 x 255 = 2295,
// gives 65280 and stays well within 32 bits.
inline uint32_t MeanOfNine(uint32_t sum) { return sum * 256u / 9u; }

int32_t EdgePointsBytesPerPixel(const WorkImage& image) { return image.bitsPerPixel == 24 ? 3 : 1; }

// Whether a mean is background: below the dark level on a dark backing,
// above the light level on a light one.
inline bool IsBackground(uint32_t mean) {
    const EngineState& e = Engine();
    return e.whiteIsZero ? mean > static_cast<uint32_t>(e.constants.LightLevel)
                         : mean < static_cast<uint32_t>(e.constants.DarkLevel);
}

// A colour position is background only if all three channels are; one channel off the backing is
// enough to end it.
bool IsBackgroundAt(bool colour, const uint32_t* profile, int32_t i) {
    if (!colour) return IsBackground(profile[i]);
    return IsBackground(profile[3 * i]) && IsBackground(profile[3 * i + 1]) && IsBackground(profile[3 * i + 2]);
}

// A mean of the level search that counts as document.
inline bool IsDocumentLevel(uint32_t mean) {
    const EngineState& e = Engine();
    // The level is mirrored for a light backing: with a level of 10000, document is above 10000 on
    // dark and below 55280 on light.
    const int32_t level = e.constants.LightBGLevelScaled;
    return e.whiteIsZero ? static_cast<int32_t>(mean) < 65280 - level : static_cast<int32_t>(mean) > level;
}

// Scan positions every 2 mm: 2k x resolution / 25.4 below limit, above 0.
template <typename Visit>
void ForEachScanPosition(int32_t resolution, int32_t limit, Visit visit) {
    for (int32_t k = 1;; ++k) {
        // Computed afresh from k so that truncation does not add up: 300 dpi gives 23, 47, 70. The
        // loop ends because pos grows, so the resolution must be positive.
        const auto pos = static_cast<int32_t>(2.0 * k * resolution / 25.4);
        if (pos >= limit) break;
        if (pos > 0) visit(pos);
    }
}

// The candidates of one scan line appended as points (swap: the scan index
// is the row of a column scan).
void AppendCandidates(const std::vector<int32_t>& found, bool colour, int32_t left, int32_t right, int32_t line,
                      bool columnScan, PointList* points) {
    const auto add = [&](int32_t pos) {
        points->push_back(columnScan ? Point{line, pos} : Point{pos, line});
    };
    if (found.empty()) return;
    if (!colour) {
        for (int32_t pos : found) add(pos);
        return;
    }
    // The three channels may place the same edge slightly apart, so the outermost positions win:
    // 40, 42, 41 and 800, 798, 801 give 40 and 801. With one border missing, just the edge facing
    // the other border is kept.
    const auto [lo, hi] = std::minmax_element(found.begin(), found.end());
    if (left == -1) {
        add(*hi);
    } else if (right == -1) {
        add(*lo);
    } else {
        add(*lo);
        if (*hi != *lo) add(*hi);
    }
}

// One scan line's profile is in profile (n positions): its edge candidates
// as points, the missing flags for its two ends.
void ScanLine(bool colour, bool byLevel, const uint32_t* profile, const int32_t* gradient, int32_t n, int32_t line,
              bool columnScan, PointList* points, bool* startMissing, bool* endMissing,
              std::vector<int32_t>* found) {
    // The missing flags are set here but never cleared, so a single line without background marks
    // the side for the whole scan. The caller has to reset them before scanning.
    int32_t left, right;
    FindBackgroundBorders(colour, profile, n, &left, &right);
    if (left == -1 && right == -1) {
        *startMissing = true;
        *endMissing = true;
        return;
    }
    if (left == -1) *startMissing = true;
    if (right == -1) *endMissing = true;
    const EngineState& e = Engine();
    // At the retry threshold the search starts a full search width in, skipping whatever lies
    // nearer the start. A missing left border must stay -1, because the searches choose their mode
    // by it.
    if (e.constants.EdgeThreshold == kRetryEdgeThreshold && left != -1)
        left = static_cast<int32_t>(e.searchWidthPx + 0.5);
    found->clear();
    const int32_t planes = colour ? 3 : 1;
    // The profile is interleaved, so a channel starts at c and steps by planes; the gradient is
    // planar, so it starts at c x n.
    for (int32_t c = 0; c < planes; ++c) {
        if (byLevel)
            FindEdgesByLevel(n, profile + c, planes, left, right, found);
        else
            FindEdgesByGradient(n, gradient + static_cast<size_t>(c) * n, left, right, found);
    }
    AppendCandidates(*found, colour, left, right, line, columnScan, points);
}

}  // namespace

void RowProfile(const WorkImage& image, int32_t row, uint32_t* profile) {
    const int32_t bpp = EdgePointsBytesPerPixel(image);
    const int32_t w = image.width;
    const uint8_t* t = Engine().toneTable;
    // The 3x3 window needs a neighbour on each side; where there is none the profile is zeroed, so
    // the caller never reads stale values.
    if (w < 3 || row < 1 || row > image.height - 2) {
        std::fill(profile, profile + static_cast<size_t>(std::max(w, 0)) * bpp, 0u);
        return;
    }
    const uint8_t* a = image.data + static_cast<ptrdiff_t>(row - 1) * image.stride;
    const uint8_t* b = a + image.stride;
    const uint8_t* c = b + image.stride;
    for (int32_t ch = 0; ch < bpp; ++ch) {
        // Sum of three vertically adjacent pixels. Sliding c0, c1 and c2 along the row adds three
        // new pixels per position instead of nine.
        const auto column = [&](int32_t x) {
            const int32_t o = x * bpp + ch;
            return static_cast<uint32_t>(t[a[o]]) + t[b[o]] + t[c[o]];
        };
        uint32_t c0 = column(0), c1 = column(1);
        for (int32_t x = 1; x < w - 1; ++x) {
            const uint32_t c2 = column(x + 1);
            profile[x * bpp + ch] = MeanOfNine(c0 + c1 + c2);
            c0 = c1;
            c1 = c2;
        }
        // The end positions have no full window and copy their neighbour. FindBackgroundBorders
        // tests exactly these ends first, so they must hold real means.
        profile[ch] = profile[bpp + ch];
        profile[(w - 1) * bpp + ch] = profile[(w - 2) * bpp + ch];
    }
}

void ColumnProfile(const WorkImage& image, int32_t column, uint32_t* profile) {
    const int32_t bpp = EdgePointsBytesPerPixel(image);
    const int32_t h = image.height;
    const uint8_t* t = Engine().toneTable;
    if (h < 3 || column < 1 || column > image.width - 2) {
        std::fill(profile, profile + static_cast<size_t>(std::max(h, 0)) * bpp, 0u);
        return;
    }
    // Points one column to the left, so offsets 0, 1 and 2 are the window's columns.
    const uint8_t* base = image.data + static_cast<ptrdiff_t>(column - 1) * bpp;
    const ptrdiff_t stride = image.stride;
    if (bpp == 1) {
        const auto rowSum = [&](int32_t y) {
            const uint8_t* p = base + y * stride;
            return static_cast<uint32_t>(t[p[0]]) + t[p[1]] + t[p[2]];
        };
        uint32_t r0 = rowSum(0), r1 = rowSum(1);
        for (int32_t y = 1; y < h - 1; ++y) {
            const uint32_t r2 = rowSum(y + 1);
            profile[y] = MeanOfNine(r0 + r1 + r2);
            r0 = r1;
            r1 = r2;
        }
        profile[0] = profile[1];
        profile[h - 1] = profile[h - 2];
        return;
    }
    uint32_t r[3][3];  // [row slot][channel]
    const auto rowSums = [&](int32_t y, uint32_t* out) {
        const uint8_t* p = base + y * stride;
        for (int32_t ch = 0; ch < 3; ++ch) out[ch] = static_cast<uint32_t>(t[p[ch]]) + t[p[3 + ch]] + t[p[6 + ch]];
    };
    rowSums(0, r[0]);
    rowSums(1, r[1]);
    for (int32_t y = 1; y < h - 1; ++y) {
        // The three slots form a ring: row y + 1 overwrites row y - 2, which has just left the
        // window. At y = 2, row 3 replaces row 0 in slot 0. The order of the slots does not matter
        // to the sum.
        uint32_t* next = r[(y + 1) % 3];
        rowSums(y + 1, next);
        for (int32_t ch = 0; ch < 3; ++ch) profile[y * 3 + ch] = MeanOfNine(r[0][ch] + r[1][ch] + r[2][ch]);
    }
    for (int32_t ch = 0; ch < 3; ++ch) {
        profile[ch] = profile[3 + ch];
        profile[(h - 1) * 3 + ch] = profile[(h - 2) * 3 + ch];
    }
}

void ComputeGradient(int32_t* gradient, const uint32_t* profile, int32_t n, bool colour) {
    if (n <= 0) return;
    const int32_t planes = colour ? 3 : 1;
    for (int32_t c = 0; c < planes; ++c) {
        int32_t* g = gradient + static_cast<size_t>(c) * n;
        const uint32_t* p = profile + c;
        g[0] = 0;
        // Both means are made signed before subtracting, as an unsigned difference would wrap:
        // 1000 after 3000 must give -2000.
        for (int32_t i = 1; i < n - 1; ++i)
            g[i] = static_cast<int32_t>(p[(i + 1) * planes]) - static_cast<int32_t>(p[(i - 1) * planes]);
        g[n - 1] = 0;
    }
}

// Looking one step past an equal neighbour lets short plateaus count. In 0, 5, 5, 0 both fives are
// peaks, in 0, 5, 5, 5, 0 just the middle one, and a plateau of four has none.
bool IsGradientPeak(int32_t i, const int32_t* g, int32_t n, bool* isMax) {
    const auto at = [&](int32_t k) { return k >= 0 && k < n ? g[k] : 0; };
    const int32_t v = g[i];
    int32_t left = at(i - 1);
    if (left == v) left = at(i - 2);
    int32_t right = at(i + 1);
    if (right == v) right = at(i + 2);
    const bool max = v > left && v > right;
    const bool min = v < left && v < right;
    // False means either a minimum or no peak at all, so it is meaningful only together with a
    // true return value. The pointer may be null.
    if (isMax) *isMax = max;
    return max || min;
}

int32_t StrongEdgeAt(int32_t i, const int32_t* g, int32_t n) {
    const EngineState& e = Engine();
    if (std::abs(g[i]) <= e.constants.EdgeThreshold) return 0;
    bool isMax = false;
    if (!IsGradientPeak(i, g, n, &isMax)) return 0;
    // Swapping the sense for a light backing gives both backings one meaning: +1 enters the
    // document from the start side, -1 leaves it.
    const bool rising = e.whiteIsZero ? !isMax : isMax;
    return rising ? 1 : -1;
}

void FindBackgroundBorders(bool colour, const uint32_t* profile, int32_t n, int32_t* left, int32_t* right) {
    *left = -1;
    *right = -1;
    if (n <= 0) return;
    // The width is rounded: 23.6 gives 24, so the left search covers positions 1 to 23 and the
    // right one n - 2 down to n - 24. Short profiles are clamped to their own range.
    const auto count = static_cast<int32_t>(Engine().searchWidthPx + 0.5);
    if (IsBackgroundAt(colour, profile, 0)) {
        *left = 0;
    } else {
        for (int32_t i = 1; i < std::min(count, n); ++i)
            if (IsBackgroundAt(colour, profile, i)) {
                *left = i;
                break;
            }
    }
    if (IsBackgroundAt(colour, profile, n - 1)) {
        *right = n - 1;
    } else {
        for (int32_t i = n - 2; i >= std::max(n - count, 0); --i)
            if (IsBackgroundAt(colour, profile, i)) {
                *right = i;
                break;
            }
    }
}

// The borders select the search. With one missing, the document is taken to run off that end and a
// single edge is sought from the other; with both present, the edges must come as a pair or
// nothing is appended.
void FindEdgesByGradient(int32_t n, const int32_t* g, int32_t left, int32_t right, std::vector<int32_t>* out) {
    const int32_t inch = InchPixels();
    if (left == -1 && right == -1) return;
    if (left == -1) {
        // Walking inward from the right border finds the outermost falling edge. It stays more
        // than an inch from the missing end: with inch 300 the last position tried is 301.
        for (int32_t i = right - 1; i >= inch + 1; --i)
            if (StrongEdgeAt(i, g, n) < 0) {
                out->push_back(i);
                return;
            }
        return;
    }
    if (right == -1) {
        for (int32_t i = left; i <= n - inch - 2; ++i)
            if (StrongEdgeAt(i, g, n) > 0) {
                out->push_back(i);
                return;
            }
        return;
    }
    // A strong edge followed within 4 positions by one of the other kind is
    // a thin line in the backing, not the document.
    int32_t l = -1;
    for (int32_t i = left; i < right;) {
        if (StrongEdgeAt(i, g, n) > 0) {
            int32_t thinEnd = -1;
            for (int32_t m = 1; m <= 4 && i + m < right; ++m)
                if (StrongEdgeAt(i + m, g, n) < 0) {
                    thinEnd = i + m;
                    break;
                }
            if (thinEnd < 0) {
                l = i;
                break;
            }
            // Resumes behind the thin line: a rising edge at 100 with a falling one at 103 is
            // skipped and the search goes on at 104.
            i = thinEnd + 1;
            continue;
        }
        ++i;
    }
    if (l < 0) return;
    int32_t r = -1;
    // The mirrored search runs down to left, not to l, so r may end up before l; the minimum
    // distance below then rejects the pair.
    for (int32_t d = right - 1; d >= left;) {
        if (StrongEdgeAt(d, g, n) < 0) {
            int32_t thinEnd = -1;
            for (int32_t m = 1; m <= 4 && d - m >= left; ++m)
                if (StrongEdgeAt(d - m, g, n) > 0) {
                    thinEnd = d - m;
                    break;
                }
            if (thinEnd < 0) {
                r = d;
                break;
            }
            d = thinEnd - 1;
            continue;
        }
        --d;
    }
    if (r < 0) return;
    if (r == l) {
        out->push_back(l);
        return;
    }
    // Edges closer than 10 mm are too near to be a document, and both are dropped.
    if (r - l < MmToPixels(10)) return;
    out->push_back(l);
    out->push_back(r);
}

// An edge here is the position just outside a run of document levels longer than the noise width.
// With a noise width of 5, a run of 5 is skipped and one of 6 is accepted. The three cases for
// missing borders match those of FindEdgesByGradient.
void FindEdgesByLevel(int32_t n, const uint32_t* profile, int32_t step, int32_t left, int32_t right,
                      std::vector<int32_t>* out) {
    const int32_t inch = InchPixels();
    const int32_t noise = Engine().constants.VerticalNoiseWidth;
    const auto doc = [&](int32_t i) { return IsDocumentLevel(profile[static_cast<size_t>(i) * step]); };
    // Length of the document run starting at i and going in direction dir,
    // not reaching stop.
    const auto run = [&](int32_t i, int32_t dir, int32_t stop) {
        int32_t len = 0;
        // The bounds are tested before doc reads the profile; stop itself is not counted.
        while (i != stop && i >= 0 && i < n && doc(i)) {
            ++len;
            i += dir;
        }
        return len;
    };
    if (left == -1 && right == -1) return;
    if (left == -1) {
        for (int32_t i = right - 1; i >= inch + 1; --i) {
            if (!doc(i - 1)) continue;
            const int32_t len = run(i - 1, -1, -1);
            if (len > noise) {
                out->push_back(i);
                return;
            }
            // Jumps over a run that was too short: from i = 500 a run of 4 covers 499 to 496, and
            // after the loop's own step i is 495, the position that ended it.
            i -= len;
        }
        return;
    }
    if (right == -1) {
        for (int32_t i = left; i <= n - inch - 2; ++i) {
            if (!doc(i + 1)) continue;
            const int32_t len = run(i + 1, 1, n);
            if (len > noise) {
                out->push_back(i);
                return;
            }
            i += len;
        }
        return;
    }
    int32_t l = -1;
    for (int32_t i = left; i < right - 1; ++i) {
        if (!doc(i + 1)) continue;
        // The run is cut off at the opposite border, so levels beyond the background found there
        // cannot lengthen it.
        const int32_t len = run(i + 1, 1, right);
        if (len > noise) {
            l = i;
            break;
        }
        i += len;
    }
    int32_t r = -1;
    for (int32_t i = right; i > left + 1; --i) {
        if (!doc(i - 1)) continue;
        const int32_t len = run(i - 1, -1, left);
        if (len > noise) {
            r = i;
            break;
        }
        i -= len;
    }
    // Unlike the cases with a missing border, one edge alone is not enough here.
    if (l < 0 || r < 0) return;
    if (r == l) {
        out->push_back(l);
        return;
    }
    if (r - l < MmToPixels(10)) return;
    out->push_back(l);
    out->push_back(r);
}

void ScanRowsForEdges(const WorkImage& image, uint32_t* profile, int32_t* gradient, PointList* points,
                      bool* leftMissing, bool* rightMissing) {
    const bool colour = image.bitsPerPixel == 24;
    const bool byLevel = Engine().hwEdgeDetection;
    std::vector<int32_t> found;
    // The limit of height - 1 keeps the row at height - 2 or less, the last one RowProfile can
    // sample. The buffers must hold width entries per channel.
    ForEachScanPosition(image.yResolution, image.height - 1, [&](int32_t row) {
        RowProfile(image, row, profile);
        // The level search does not read the gradient, so in that mode the buffer keeps its old
        // contents.
        if (!byLevel) ComputeGradient(gradient, profile, image.width, colour);
        ScanLine(colour, byLevel, profile, gradient, image.width, row, false, points, leftMissing, rightMissing,
                 &found);
    });
}

void ScanColumnsForEdges(const WorkImage& image, uint32_t* profile, int32_t* gradient, PointList* points,
                         bool* topMissing, bool* bottomMissing) {
    const bool colour = image.bitsPerPixel == 24;
    std::vector<int32_t> found;
    ForEachScanPosition(image.xResolution, image.width - 1, [&](int32_t column) {
        ColumnProfile(image, column, profile);
        ComputeGradient(gradient, profile, image.height, colour);
        // Columns always use the gradient search, even when hwEdgeDetection makes the row scan
        // work by level. Both buffers are sized by the height here.
        ScanLine(colour, false, profile, gradient, image.height, column, true, points, topMissing, bottomMissing,
                 &found);
    });
}

void SampleAlongLine(const WorkImage& image, const LineRecord& line, int32_t* first, int32_t* last,
                     uint32_t* profile) {
    const int32_t s = static_cast<int32_t>(Engine().searchWidthPx + 0.5);
    // The window keeps a search width away from the image borders: s = 24 allows x from 24 to
    // width - 26. The margin is at least 1, so the 3x3 block around a sample stays inside the
    // image.
    const int32_t margin = s >= 2 ? s : 1;
    const int32_t x0 = margin, x1 = image.width - (s >= 2 ? s + 2 : 3);
    const int32_t r0 = margin, r1 = image.height - (s >= 2 ? s + 2 : 3);
    // Walking along the line's longer axis moves the other coordinate by at most about one pixel
    // per index. It also keeps a zero slope out of the division below.
    const bool alongX = !line.vertical && std::fabs(line.slope) <= 1.0;
    int32_t lo = std::min(*first, *last), hi = std::max(*first, *last);
    // Indices outside the window's own range are never inside.
    lo = std::max(lo, alongX ? x0 : r0);
    hi = std::min(hi, alongX ? x1 : r1);
    *first = -1;
    *last = -1;
    const int32_t bpp = EdgePointsBytesPerPixel(image);
    const uint8_t* t = Engine().toneTable;
    const ptrdiff_t stride = image.stride;
    for (int32_t idx = lo; idx <= hi; ++idx) {
        int32_t x, row;
        if (alongX) {
            x = idx;
            row = -TruncToInt(line.intercept + line.slope * idx + 0.5);
        } else {
            row = idx;
            x = line.vertical ? TruncToInt(line.x + 0.5) : TruncToInt((-idx - line.intercept) / line.slope + 0.5);
        }
        if (x < x0 || x > x1 || row < r0 || row > r1) {
            // A straight line that has left the rectangular window does not return, so the walk
            // stops and first to last is one unbroken range. Profile entries outside that range
            // are not written.
            if (*first >= 0) break;
            continue;
        }
        const uint8_t* p = image.data + (row - 1) * stride + (x - 1) * bpp;
        for (int32_t ch = 0; ch < bpp; ++ch) {
            uint32_t sum = 0;
            for (int32_t dy = 0; dy < 3; ++dy) {
                const uint8_t* q = p + dy * stride + ch;
                sum += static_cast<uint32_t>(t[q[0]]) + t[q[bpp]] + t[q[2 * bpp]];
            }
            profile[idx * bpp + ch] = MeanOfNine(sum);
        }
        if (*first < 0) *first = idx;
        *last = idx;
    }
}

}  // namespace gorbcrop
