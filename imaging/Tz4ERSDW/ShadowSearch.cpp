/*
 * Finds the shadow in the one-bit search bitmap and paints it white. Each column is scanned
 * upwards for up to three dark runs, from which one run per column is chosen by comparison with a
 * typical height. Adjacent columns whose runs overlap enough form segments, and
 * JudgeShadowSegments decides which of these are shadows. Only then are pixels changed, either in
 * the search bitmap or, through the edge type's coordinate mapping, in the caller's image. Runs
 * are {lower, upper} while scanning and {upper, lower} once chosen, so a and b swap meaning in
 * between.
 */
#include "imaging/Tz4ERSDW/ShadowEraser.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/include/Tz4ImageInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <memory>

namespace ersdw {

namespace {

// The tables come from calloc, so they have to go back through free rather than delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Table = std::unique_ptr<T[], FreeDeleter>;

template <typename T>
Table<T> Zeroed(int32_t n) {
    // At least one element is requested, because calloc may return null for zero and the caller
    // takes null as lack of memory.
    return Table<T>(static_cast<T*>(std::calloc(static_cast<size_t>(std::max(n, 1)), sizeof(T))));
}

// The next run of dark pixels of column x upwards from row start to row
// stop (start >= stop), longer than noise rows: {lower, upper, height}, or
// all zero.
ShadowRun ScanColumn(const CABitmap& bm, int32_t x, int32_t start, int32_t stop, int32_t noise) {
    // The leftmost pixel is the highest bit of its byte: x = 10 lies in byte 1 under mask 0x20.
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (x & 7));
    const uint8_t* column = bm.bits + (x >> 3);
    bool open = false;
    int32_t lower = 0;
    for (int32_t y = start; y >= stop; --y) {
        const bool dark = column[static_cast<ptrdiff_t>(y) * bm.stride] & mask;
        if (dark) {
            // A dark pixel on the last row starts nothing.
            if (!open && y > stop) {
                open = true;
                lower = y;
            }
            continue;
        }
        if (!open) continue;
        const int32_t upper = y + 1, height = lower - upper + 1;
        if (height > noise) return {lower, upper, height};
        // A run of no more than noise rows is forgotten and the scan goes on above it.
        open = false;
    }
    // The run is still dark at the window's top, so it is cut off at stop.
    if (open) {
        const int32_t height = lower - stop + 1;
        if (height > noise) return {lower, stop, height};
    }
    return {0, 0, 0};
}

void LogNoShadow() {
    FILE* f = std::fopen(ShadowLogPath(), "a+");
    if (!f) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::fprintf(f, "NO_SHADOW\n%04d/%02d/%02d - %02d:%02d:%02d\n", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::fclose(f);
}

// The border columns of grey and colour input take the run of the first
// (or last) shaded column near them whose upper row is at most the mean of
// the ten columns there.
void ExtendBorders(ShadowSegment* segments, int32_t count, ShadowRun* chosen, int32_t width) {
    int32_t firstFlagged = -1, lastFlagged = -1;
    for (int32_t i = 0; i < count; ++i)
        if (segments[i].shadow) {
            if (firstFlagged < 0) firstFlagged = i;
            lastFlagged = i;
        }
    if (firstFlagged < 0) return;
    ShadowSegment& first = segments[firstFlagged];
    if (first.first > 0) {
        // With a segment starting at column 40 the mean is taken over columns 40 to 49, or fewer
        // at the right border.
        const int32_t s = first.first, end = std::min(s + 10, width);
        double mean = 0;
        for (int32_t x = s; x < end; ++x) mean += chosen[x].a;
        mean /= end - s;
        int32_t pick = s;
        for (int32_t x = s; x < end; ++x)
            if (chosen[x].a <= mean) {
                pick = x;
                break;
            }
        // The upper row comes from the picked column but the lower row from the segment's own
        // first column. Columns 0 to s - 1 all receive this run, including those of segments that
        // were judged not to be shadow.
        const ShadowRun run{chosen[pick].a, chosen[s].b, chosen[s].b - chosen[pick].a + 1};
        for (int32_t x = 0; x < s; ++x) chosen[x] = run;
        first.first = 0;
        first.count = first.last + 1;
    }
    // With a single flagged segment, first and last are the same object. Its left end is then
    // already 0, so the count below covers the full width.
    ShadowSegment& last = segments[lastFlagged];
    if (last.last < width - 1) {
        const int32_t e = last.last, begin = std::max(e - 9, 0);
        double mean = 0;
        for (int32_t x = begin; x <= e; ++x) mean += chosen[x].a;
        mean /= e - begin + 1;
        int32_t pick = e;
        for (int32_t x = e; x >= begin; --x)
            if (chosen[x].a <= mean) {
                pick = x;
                break;
            }
        const ShadowRun run{chosen[pick].a, chosen[e].b, chosen[e].b - chosen[pick].a + 1};
        for (int32_t x = e + 1; x < width; ++x) chosen[x] = run;
        last.last = width - 1;
        last.count = last.last - last.first + 1;
    }
}

inline void PaintWhite(Tz4ImageInfo& image, int32_t x, int32_t y) {
    const int32_t bytes = image.bitsPerPixel / 8;
    std::memset(image.data + static_cast<ptrdiff_t>(y) * image.stride + static_cast<ptrdiff_t>(x) * bytes, 255,
                static_cast<size_t>(bytes));
}

// Paints the pixels of image that column x of the search bitmap maps to,
// from its upper row t outwards.
void PaintColumn(Tz4ImageInfo& image, int32_t edgeType, int32_t x, int32_t t) {
    // In all four cases painting starts one pixel further into the page than row t. For the top
    // edge with hi = 3508 and t = 3300, search row 3300 is image row 207, and rows 0 to 208 are
    // painted. The tests on x keep a search bitmap wider than the matching image side from writing
    // outside the image.
    const int32_t wi = image.width, hi = image.height;
    switch (edgeType) {
        case kEdgeBottom:
            if (x < wi)
                for (int32_t y = std::max(t - 1, 0); y < hi; ++y) PaintWhite(image, x, y);
            break;
        case kEdgeTop:
            if (wi - 1 - x >= 0)
                for (int32_t y = 0; y <= std::min(hi - t, hi - 1); ++y) PaintWhite(image, wi - 1 - x, y);
            break;
        case kEdgeRight:
            if (hi - 1 - x >= 0)
                for (int32_t c = std::max(t - 1, 0); c < wi; ++c) PaintWhite(image, c, hi - 1 - x);
            break;
        case kEdgeLeft:
            if (x < hi)
                for (int32_t c = 0; c <= std::min(wi - t, wi - 1); ++c) PaintWhite(image, c, x);
            break;
        default: break;
    }
}

}  // namespace

int32_t FindAndEraseShadow(CABitmap& search, int32_t p, Tz4ImageInfo* image, int32_t edgeType,
                           const ShadowSettings& s) {
    const int32_t r = search.xDpi;
    const int32_t existPx = TenthsMmToPixels(r, s.existRange), searchPx = TenthsMmToPixels(r, s.searchRange);
    const int32_t maxLenPx = TenthsMmToPixels(r, s.lengthMax), noise = s.noiseLength;
    const double jointRate = s.jointRate / 100.0;
    const int32_t wb = search.width, hb = search.height;
    // The window runs from row c to row e - 1. With the default settings at 300 dpi, existPx is 71
    // and searchPx 118, so p = 3300 in 3508 rows gives c = 3182 and e = 3371.
    const int32_t e = std::min(hb, p + existPx), c = std::max(0, p - searchPx);
    const int32_t span = e - (p - existPx);

    Table<ShadowSegment> segments = Zeroed<ShadowSegment>(wb);
    Table<ShadowRun> first = Zeroed<ShadowRun>(wb), second = Zeroed<ShadowRun>(wb), third = Zeroed<ShadowRun>(wb),
                     chosen = Zeroed<ShadowRun>(wb);
    // Nothing has been painted yet, so the image is unchanged on this return.
    if (!segments || !first || !second || !third || !chosen) return kFailed;

    // The first three runs of each column upwards from the window's bottom.
    for (int32_t x = 0; x < wb && search.bits; ++x) {
        first[x] = ScanColumn(search, x, e - 1, c, noise);
        // Each scan resumes just above the previous run. If that run is missing, the start becomes
        // row 0, which is never below the window's top, so the result is a missing run again.
        second[x] = ScanColumn(search, x, std::max(first[x].b - 1, 0), c, noise);
        third[x] = ScanColumn(search, x, std::max(second[x].b - 1, 0), c, noise);
    }

    // The typical shadow height (x 100) from the first runs.
    int64_t sum = 0;
    int32_t n = 0;
    for (int32_t x = 0; x < wb; ++x)
        if (first[x].height > 0 && first[x].height <= maxLenPx && first[x].b >= existPx) {
            sum += first[x].height;
            ++n;
        }
    // The typical height is the mean of those heights that reach the plain mean, so that thin runs
    // do not pull it down: 10, 20 and 30 have mean 20, and 20 and 30 then give 25, held as 2500.
    const double meanHeight = n ? static_cast<double>(sum) / n : 0;
    int64_t tallSum = 0;
    int32_t tallCount = 0;
    for (int32_t x = 0; x < wb; ++x)
        if (first[x].height > 0 && first[x].height <= maxLenPx && first[x].b >= existPx &&
            first[x].height >= meanHeight) {
            tallSum += first[x].height;
            ++tallCount;
        }
    const int64_t typical = tallCount ? 100 * tallSum / tallCount : 0;

    // Per column, the run or run pair whose height is nearest the typical one.
    // Missing second or third runs offer no candidate.
    for (int32_t x = 0; x < wb; ++x) {
        if (first[x].height == 0) continue;
        const int32_t bottom = first[x].a;
        int32_t top = first[x].b;
        // The lower row stays that of the first run; a candidate only moves the upper row, taking
        // in the gap between the runs. With typical 2500 and a first run on rows 3311 to 3320 the
        // cost is 1500; a second run reaching up to row 3296 makes the height 25 and the cost 0,
        // so it is joined.
        int64_t cost = std::llabs(typical - 100LL * (bottom - top + 1));
        for (const ShadowRun* next : {&second[x], &third[x]}) {
            if (next->height == 0) continue;
            const int64_t candidate = std::llabs(typical - 100LL * (bottom - next->b + 1));
            // On a tie the shorter run stays.
            if (candidate < cost) {
                cost = candidate;
                top = next->b;
            }
        }
        chosen[x] = {top, bottom, (bottom == 0 && top == 0) ? 0 : bottom - top + 1};
    }

    // Columns that do not continue their neighbour are dropped.
    for (int32_t x = 1; x < wb; ++x) {
        const ShadowRun& prev = chosen[x - 1];
        ShadowRun& cur = chosen[x];
        // The left neighbour may have been dropped in the previous step. Its height is then 0, so
        // this column is not compared and can begin a new segment.
        if (prev.height <= 0 || cur.height <= 0) continue;
        if (cur.a > prev.b || cur.b < prev.a) {
            cur.height = 0;
            continue;
        }
        const int32_t overlap = std::min(cur.b, prev.b) - std::max(cur.a, prev.a) + 1;
        // Too little overlap must hold against both heights. At 50 percent, rows 100 to 119 beside
        // rows 112 to 135 share 8 rows, less than 10 and less than 12, so the column is dropped.
        if (overlap < jointRate * prev.height && overlap < jointRate * cur.height) cur.height = 0;
    }

    int32_t count = 0;
    for (int32_t x = 0; x < wb; ++x) {
        if (chosen[x].height <= 0) continue;
        // Only directly adjacent columns are joined, so count always equals last - first + 1. A
        // column opens at most one segment, so the table of wb entries is large enough.
        if (count > 0 && segments[count - 1].last == x - 1) {
            segments[count - 1].last = x;
            ++segments[count - 1].count;
        } else {
            segments[count++] = {x, x, 1, 1};
        }
    }
    // Finding no candidate counts as success. The log entry is written only in this case, not when
    // the judge rejects all segments.
    if (count == 0) {
        if (s.logMode != 0) LogNoShadow();
        return kOk;
    }

    JudgeShadowSegments(segments.get(), chosen.get(), count, r, e, span, s);

    if (!image) {
        for (int32_t i = 0; i < count; ++i) {
            if (!segments[i].shadow) continue;
            for (int32_t x = segments[i].first; x <= segments[i].last; ++x) {
                const uint8_t keep = static_cast<uint8_t>(~(0x80u >> (x & 7)));
                // Clearing a bit makes the pixel white. This goes from the upper row of the run to
                // the bitmap's last row, so everything outside the edge is cleared along with the
                // shadow.
                for (int32_t y = chosen[x].a; y < hb; ++y)
                    search.bits[static_cast<ptrdiff_t>(y) * search.stride + (x >> 3)] &= keep;
            }
        }
        return kOk;
    }
    if (edgeType < kEdgeTop || edgeType > kEdgeLeft) return kNotErased;
    // This needs the judge's marks and has to come before painting, which reads the widened
    // segments and the runs filled in for them.
    ExtendBorders(segments.get(), count, chosen.get(), wb);
    for (int32_t i = 0; i < count; ++i) {
        if (!segments[i].shadow) continue;
        for (int32_t x = segments[i].first; x <= segments[i].last; ++x)
            PaintColumn(*image, edgeType, x, chosen[x].a);
    }
    return kOk;
}

}  // namespace ersdw
