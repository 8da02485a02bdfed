/*
 * Splits sampled pixels three times by histogram peaks and measures what is left as colour
 * clusters. ColorAnalysis drives it: the image is sampled once into lists indexed by B, each B
 * range refills the G lists, each G range refills the R lists, and each R range becomes one
 * ColorCluster. FindRanges does the same work for all three stages: count, smooth, mark peaks,
 * walk out from each peak to its valleys, then join or separate the ranges. The binarization
 * stages use other thresholds and merges. Each child stage reads its parent's lists, so those must
 * stay unchanged while the parent's ranges are being walked.
 */
#include "plugins/OnxipBackgroundSmoothing/ColorAnalysis.h"

#include "pipeline/include/OnxLog.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace bg_smoothing {

namespace {

constexpr uint32_t kDetail = 64;
constexpr uint32_t kDump = 128;
// These serve both as byte offsets within a pixel and as indexes into SamplePoint::c, so the two
// layouts must stay the same.
constexpr int kR = 0, kG = 1, kB = 2;

// A sampled pixel: its place and its three channel values.
struct SamplePoint {
    int32_t x;
    int32_t y;
    uint8_t c[3];
};

// The 256 lists of a stage, indexed by the value of the stage's channel.
struct SampleLists {
    std::array<std::vector<SamplePoint>, 256> list;
    // Clearing a vector keeps its capacity, so the lists that are refilled for each parent range
    // seldom need to allocate again.
    void Clear() {
        for (auto& l : list) l.clear();
    }
};

// The histogram state of one stage.
struct Stage {
    int channel;      // kB, kG or kR
    bool main;        // the B stage
    bool binarization;
    int32_t level;
    // The peak threshold is derived from this count, so it must be filled in before FindRanges
    // runs.
    int32_t samples = 0;
    int32_t step = 0;
    int32_t h[256] = {};
    int32_t s[256] = {};
};

// Rounds to nearest for sums of zero or more: 7 / 5 gives 1 and 8 / 5 gives 2. The count must not
// be zero.
int32_t NearestMean(int32_t sum, int32_t count) { return static_cast<int32_t>(static_cast<double>(sum) / count + 0.5); }

// Limits a range to its peak's neighbourhood: min below rpr, max above it,
// both within 0..255.
void KeepAroundPeak(RangeRecord& r) {
    // The peak test comes before the clamp: a peak at 0 first gives min -1, which the next line
    // lifts to 0. The upper end works the same way at 255.
    if (r.min >= r.rpr) r.min = r.rpr - 1;
    if (r.min < 0) r.min = 0;
    if (r.max <= r.rpr) r.max = r.rpr + 1;
    if (r.max > 255) r.max = 255;
}

int SubIndex(const Stage& st) { return st.channel == kG ? 1 : 0; }

void LogRanges(const Stage& st, const std::vector<RangeRecord>& ranges, const char* what) {
    for (size_t i = 0; i < ranges.size(); ++i)
        OnxLog(kDetail, "ColorSmoothing [color=%d No%d] %s : (min=%d rpr=%d max=%d)", st.channel,
               static_cast<int>(i + 1), what, ranges[i].min, ranges[i].rpr, ranges[i].max);
}

void DumpHistogram(const Stage& st, const int32_t* values, const char* name) {
    if ((OnxLogGetMask() & kDump) == 0) return;
    OnxLogDump(kDump, values, 64 * sizeof(int32_t), "ColorSmoothing %s dump[color=%d][0]", name, st.channel);
    for (int k = 1; k < 4; ++k)
        OnxLogDump(kDump, values + 64 * k, 64 * sizeof(int32_t), "ColorSmoothing %s dump         [%d]", name, k);
}

// Joins a range to the one before when its peak lies less than 6 above that one's end. With an end
// at 60, a peak at 65 joins and one at 66 does not. The joined range keeps the lower peak value,
// and ranges that start below 32 do not absorb their neighbour.
void MergeCloseClusters(std::vector<RangeRecord>& r) {
    for (size_t cur = 1; cur < r.size();) {
        RangeRecord& prev = r[cur - 1];
        if (r[cur].rpr - prev.max < 6 && prev.min >= 32) {
            prev.max = r[cur].max;
            // cur stays put after the erase, so the grown range is tested against its next
            // neighbour too.
            r.erase(r.begin() + static_cast<std::ptrdiff_t>(cur));
        } else {
            ++cur;
        }
    }
}

// Level widening can make neighbours overlap: at level 5, ends at 100 and 108 become 105 and 103.
// Such pairs become one range here, but only if the lower peak is at 64 or more; darker pairs may
// stay overlapped.
void MergeOverlappingClusters(std::vector<RangeRecord>& r) {
    for (size_t cur = 1; cur < r.size();) {
        RangeRecord& prev = r[cur - 1];
        if (prev.rpr >= 64 && prev.max >= r[cur].min) {
            prev.max = r[cur].max;
            r.erase(r.begin() + static_cast<std::ptrdiff_t>(cur));
        } else {
            ++cur;
        }
    }
}

// Merges peaks closer than the limit; the number of merges.
// Steps 2-7 of a stage, once its lists are filled.
int32_t FindRanges(Stage& st, const SampleLists& lists, std::vector<RangeRecord>* out) {
    // Works on any stage whose lists and sample count are filled. Returns 0 with the ranges in
    // ascending order, or kNoCluster when no peak reaches the threshold.
    std::vector<RangeRecord>& ranges = *out;
    ranges.clear();
    // 2.
    for (int v = 0; v < 256; ++v) st.h[v] = static_cast<int32_t>(lists.list[static_cast<size_t>(v)].size());
    // The peak search works on the smoothed counts in s, not on h, so that single-value jitter
    // does not produce peaks of its own.
    SmoothHistogram(st.h, st.s);
    bool marked[256];
    MarkHistogramPeaks(st.s, marked);
    ThinPeakRuns(marked);
    // 3.
    const double f = st.main && st.binarization ? 0.52 : 0.75;
    // The threshold is a fraction of the mean count per value, with an integer division first.
    // 10000 samples give 39, so 39 * 0.75 + 0.5 is cut to 29, or to 20 with the factor 0.52. Below
    // 256 samples it is 0 and every marked peak passes.
    const auto threshold = static_cast<int32_t>((st.samples / 256) * f + 0.5);
    if (st.binarization) {
        if (st.main)
            OnxLog(kDetail, "ColorSmoothing Sampling [main] : (Stp=%d samples=%d peakslice=%d)", st.step, st.samples,
                   threshold);
        else
            OnxLog(kDetail, "ColorSmoothing Sampling [sub%d] : (samples=%d peakslice=%d)", SubIndex(st), st.samples,
                   threshold);
        DumpHistogram(st, st.h, "Hist");
        DumpHistogram(st, st.s, "Hist LPF");
    }
    // 4.
    const int32_t* s = st.s;
    for (int32_t v = 0; v < 256; ++v) {
        if (!marked[v] || s[v] < threshold) continue;
        const int32_t rpr = v;
        RangeRecord r{0, 255, rpr};
        int32_t j = rpr - 1, equal = 0;
        bool stopped = false;
        // Walks left while the counts fall or stay level. It ends at the valley where they start
        // to rise again, or at the fourth equal step in a row, which is taken as flat ground
        // between clusters.
        for (; j > 0; --j) {
            if (s[j] < s[j - 1]) {
                stopped = true;
                break;
            }
            if (s[j] == s[j - 1]) {
                if (++equal == 4) {
                    stopped = true;
                    break;
                }
            } else {
                equal = 0;
            }
        }
        // The binarization path keeps the valley value itself in the range, because
        // SetClusterBorders later decides who owns it; the other path leaves it out. A peak at 0
        // gives -1 here, so readers of the range must clamp it.
        if (st.binarization) r.min = stopped ? j : (rpr == 0 ? -1 : 0);
        else r.min = stopped ? j + 1 : 0;
        j = rpr + 1, equal = 0, stopped = false;
        for (; j < 255; ++j) {
            if (s[j] < s[j + 1]) {
                stopped = true;
                break;
            }
            if (s[j] == s[j + 1]) {
                if (++equal == 4) {
                    stopped = true;
                    break;
                }
            } else {
                equal = 0;
            }
        }
        if (st.binarization) r.max = stopped ? j : (rpr == 255 ? 256 : 255);
        else r.max = stopped ? j - 1 : 255;
        if (st.main)
            OnxLog(kDetail, "ColorSmoothing [main] : (density[n]=%d min=%d rpr=%d max=%d)", s[rpr], r.min, rpr, r.max);
        else
            OnxLog(kDetail, "ColorSmoothing [sub%d] : (density[n]=%d min=%d rpr=%d max=%d)", SubIndex(st), s[rpr], r.min,
                   rpr, r.max);
        // The end is kept from before the widening, so the search resumes behind the values walked
        // for this peak and a larger level cannot hide the next peak.
        const int32_t end = r.max;
        // A negative level is not applied here; ColorAnalysis narrows the finished clusters
        // instead.
        if (st.level > 0) {
            r.min -= st.level;
            r.max += st.level;
            KeepAroundPeak(r);
        }
        ranges.push_back(r);
        v = std::max(v, end);
    }
    // 5.
    if (ranges.empty()) return kNoCluster;
    if (!st.binarization) {
        // 6.
        MergeCloseClusters(ranges);
        if (st.level > 0) MergeOverlappingClusters(ranges);
        return 0;
    }
    // 7.
    LogRanges(st, ranges, "Modify");
    // The second, stricter pass runs only if the first one joined nothing.
    if (MergeNearPeaks(ranges, s, st.level, 1) == 0) MergeNearPeaks(ranges, s, st.level, 2);
    LogRanges(st, ranges, "Repair");
    // In the B stage overlaps are not joined but go straight to SetClusterBorders, which cuts them
    // apart.
    if (!st.main && st.level > 0) MergeOverlappingClusters(ranges);
    SetClusterBorders(ranges, s);
    LogRanges(st, ranges, "Border");
    return 0;
}

// Step 1 of the B stage: the sample grid, each point in the list of its B.
void SampleImage(const RgbImage& image, Stage& st, SampleLists& lists) {
    lists.Clear();
    // The grid is finer at low resolution: 300 dpi gives a step of 8, 200 dpi gives 5, and
    // anything under 38 dpi would give 0 and is raised to 1, as a step of 0 would never end the
    // loops.
    st.step = std::max(1, static_cast<int32_t>(image.dpi) * 8 / 300);
    st.samples = 0;
    // Rows are taken from the last one upwards; the product is widened to 64 bits so that the end
    // test cannot overflow.
    for (int32_t k = 0; static_cast<int64_t>(k) * st.step < image.height; ++k) {
        const int32_t y = image.height - 1 - k * st.step;
        const uint8_t* row = image.data + static_cast<std::ptrdiff_t>(y) * image.step;
        for (int32_t x = 0; x < image.width; x += st.step) {
            const uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
            // All three channel values are kept with the point, so the G and R stages never go
            // back to the image.
            lists.list[p[kB]].push_back({x, y, {p[0], p[1], p[2]}});
            ++st.samples;
        }
    }
}

// Step 1 of the G and R stages: the parent's points in the parent range,
// each in the list of the stage's channel.
void SampleParent(const SampleLists& parent, const RangeRecord& range, Stage& st, SampleLists& lists) {
    lists.Clear();
    st.samples = 0;
    // The clamp is needed because binarization ranges may end at -1 or 256. Where parent ranges
    // overlap, a sample is passed on for each of them and so can count in more than one cluster.
    for (int32_t v = std::max(0, range.min); v <= std::min(255, range.max); ++v)
        for (const SamplePoint& p : parent.list[static_cast<size_t>(v)]) {
            lists.list[p.c[st.channel]].push_back(p);
            ++st.samples;
        }
    if (st.binarization) OnxLog(kDetail, "ColorSmoothing [sub%d] : (samples=%d)", SubIndex(st), st.samples);
}

int32_t FindMainClusters(const RgbImage& image, int32_t level, SampleLists& lists, std::vector<RangeRecord>* out) {
    Stage st{kB, true, false, level};
    SampleImage(image, st, lists);
    return FindRanges(st, lists, out);
}

int32_t FindMainClustersBin(const RgbImage& image, int32_t level, SampleLists& lists, std::vector<RangeRecord>* out) {
    Stage st{kB, true, true, level};
    SampleImage(image, st, lists);
    return FindRanges(st, lists, out);
}

int32_t FindSubClusters(const SampleLists& parent, const RangeRecord& range, int channel, int32_t level,
                        SampleLists& lists, std::vector<RangeRecord>* out) {
    Stage st{channel, false, false, level};
    SampleParent(parent, range, st, lists);
    return FindRanges(st, lists, out);
}

int32_t FindSubClustersBin(const SampleLists& parent, const RangeRecord& range, int channel, int32_t level,
                           SampleLists& lists, std::vector<RangeRecord>* out) {
    Stage st{channel, false, true, level};
    SampleParent(parent, range, st, lists);
    return FindRanges(st, lists, out);
}

// The R-stage samples whose R lies in the range, measured into a cluster.
ColorCluster MeasureCluster(const SampleLists& lists, const RangeRecord& range) {
    // The box is drawn from the samples themselves, so it can be tighter than the histogram ranges
    // that chose them. With no samples min stays 255 and max 0, a box that holds no value.
    int32_t mn[3] = {255, 255, 255}, mx[3] = {0, 0, 0};
    int64_t sum[3] = {0, 0, 0};
    int32_t n = 0;
    for (int32_t v = std::max(0, range.min); v <= std::min(255, range.max); ++v)
        for (const SamplePoint& p : lists.list[static_cast<size_t>(v)]) {
            for (int c = 0; c < 3; ++c) {
                mn[c] = std::min<int32_t>(mn[c], p.c[c]);
                mx[c] = std::max<int32_t>(mx[c], p.c[c]);
                sum[c] += p.c[c];
            }
            ++n;
        }
    int32_t rpr[3] = {0, 0, 0};
    if (n > 0)
        for (int c = 0; c < 3; ++c) rpr[c] = static_cast<int32_t>(static_cast<double>(sum[c]) / n + 0.5);
    const auto luma = [](const int32_t* v) { return static_cast<int32_t>(0.587 * v[1] + 0.299 * v[0] + 0.114 * v[2]); };
    const auto spread = [](const int32_t* v) {
        return std::max({v[0], v[1], v[2]}) - std::min({v[0], v[1], v[2]});
    };
    // The values follow the member order of ColorCluster, so a member added or moved there must be
    // matched here. An example of the luma: (200, 180, 100) gives 59.8 + 105.66 + 11.4, cut to
    // 176.
    return {mn[0], mx[0], rpr[0], mn[1], mx[1], rpr[1], mn[2], mx[2], rpr[2], n, luma(rpr), spread(rpr), luma(mn),
            spread(mn), -1};
}

// Pulls both ends in by t but never past the peak: 100..120 around 110 with t = 10 would shrink to
// 110..110 and becomes 109..111.
void Narrow(int32_t& min, int32_t& max, int32_t rpr, int32_t t) {
    RangeRecord r{min + t, max - t, rpr};
    KeepAroundPeak(r);
    min = r.min, max = r.max;
}

}  // namespace

// The gap runs from the end of one range to the peak of the next, so overlapping ranges have a
// small or negative gap and qualify. After a join the index still advances, so a grown range is
// not tested again as the first of a pair in the same pass.
int MergeNearPeaks(std::vector<RangeRecord>& r, const int32_t* s, int32_t level, int pass) {
    const int32_t limit = level > 0 ? 8 - level : 8;
    int merged = 0;
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        RangeRecord& p = r[i];
        RangeRecord& q = r[i + 1];
        const int32_t gap = q.rpr - p.max;
        if (gap > limit || (pass != 1 && p.min < 20)) continue;
        // The middle range goes to the nearer side. With p ending at 100, q peaking at 103 and the
        // third range starting at 104, the gaps are 3 and 1, so q joins the third and p stays
        // alone.
        if (i + 2 >= r.size() || r[i + 2].min - q.rpr >= gap) {
            p.max = q.max;
            // The joined range is represented by the higher of the two peaks.
            if (s[q.rpr] > s[p.rpr]) p.rpr = q.rpr;
            r.erase(r.begin() + static_cast<std::ptrdiff_t>(i + 1));
        } else {
            const RangeRecord& n = r[i + 2];
            q.max = n.max;
            if (s[n.rpr] > s[q.rpr]) q.rpr = n.rpr;
            r.erase(r.begin() + static_cast<std::ptrdiff_t>(i + 2));
        }
        ++merged;
    }
    return merged;
}

// Expects ranges in ascending order and changes only pairs that touch or overlap. For 60..110 with
// peak 90 and 100..150 with peak 120 the search covers 100..110; a lowest count at 105 gives
// 60..105 and 106..150.
void SetClusterBorders(std::vector<RangeRecord>& r, const int32_t* s) {
    for (size_t i = 1; i < r.size(); ++i) {
        RangeRecord& prev = r[i - 1];
        RangeRecord& cur = r[i];
        if (prev.max < cur.min) continue;
        const int32_t lo = std::clamp(std::max(cur.min, prev.rpr), 0, 255);
        const int32_t hi = std::clamp(std::min(cur.rpr, prev.max), 0, 255);
        int32_t j = lo;
        // The <= takes the last of several equal low points.
        for (int32_t v = lo; v <= hi; ++v)
            if (s[v] <= s[j]) j = v;
        // The step past the low point is left out at 255 or at the upper range's own end, so that
        // range keeps at least one value.
        if (j != 255 && j != cur.max) ++j;
        prev.max = j - 1;
        cur.min = j;
    }
}

// Smooths in two passes whose windows grow with the value: narrow and centre-weighted below 32,
// plain means above. Indexes past the ends repeat the edge count. A lone count of 80 at value 10
// becomes 10, 10, 40, 10, 10 after the first pass and 25 at its centre after the second.
void SmoothHistogram(const int32_t* h, int32_t* s) {
    const auto at = [](const int32_t* a, int32_t i) { return a[std::clamp(i, 0, 255)]; };
    const auto sum = [&at](const int32_t* a, int32_t i, int32_t half) {
        int32_t t = 0;
        for (int32_t k = -half; k <= half; ++k) t += at(a, i + k);
        return t;
    };
    // The second pass reads only this copy, so no value already smoothed twice feeds into its
    // neighbour.
    int32_t mid[256];
    for (int32_t i = 0; i < 256; ++i) {
        if (i < 32)
            mid[i] = (at(h, i - 2) + at(h, i - 1) + 4 * h[i] + at(h, i + 1) + at(h, i + 2)) / 8;
        else if (i < 64)
            mid[i] = NearestMean(sum(h, i, 2), 5);
        else
            mid[i] = NearestMean(sum(h, i, 3), 7);
    }
    for (int32_t i = 0; i < 256; ++i) {
        if (i < 32)
            s[i] = (at(mid, i - 1) + 2 * mid[i] + at(mid, i + 1)) / 4;
        else if (i < 64)
            s[i] = NearestMean(sum(mid, i, 1), 3);
        else
            s[i] = NearestMean(sum(mid, i, 2), 5);
    }
}

// Equal neighbours are skipped on both sides, so a whole plateau is marked: counts 5, 9, 9, 9, 4
// at values 10 to 14 mark 11, 12 and 13. ThinPeakRuns must follow to leave one mark per peak.
void MarkHistogramPeaks(const int32_t* s, bool* marked) {
    // The first value that differs from s[i] going left (right); -1 when
    // every value to the end is equal.
    const auto left = [s](int32_t i) {
        for (int32_t j = i - 1; j >= 0; --j)
            if (s[j] != s[i]) return s[j];
        return -1;
    };
    const auto right = [s](int32_t i) {
        for (int32_t j = i + 1; j < 256; ++j)
            if (s[j] != s[i]) return s[j];
        return -1;
    };
    const auto smaller = [s](int32_t i, int32_t other) { return other >= 0 && other < s[i]; };
    for (int32_t i = 0; i < 256; ++i) {
        // The two end values have one neighbour side only, so a fall on that side is enough.
        if (i == 0) marked[i] = smaller(0, right(0));
        else if (i == 255) marked[i] = smaller(255, left(255));
        else marked[i] = smaller(i, left(i)) && smaller(i, right(i));
    }
}

// Keeps the middle of each run of marks: 11..13 is the half-open run 11 to 14, and (11 + 14) / 2
// keeps 12. A run of two keeps its upper value.
void ThinPeakRuns(bool* marked) {
    for (int32_t a = 0; a < 256;) {
        if (!marked[a]) {
            ++a;
            continue;
        }
        int32_t b = a;
        while (b < 256 && marked[b]) ++b;
        for (int32_t i = a; i < b; ++i) marked[i] = i == (a + b) / 2;
        a = b;
    }
}

int32_t ColorAnalysis(const RgbImage& image, int32_t* main, int32_t level, bool binarization,
                      std::vector<ColorCluster>* clusters) {
    clusters->clear();
    if (!image.data || image.width <= 0 || image.height <= 0) return kNoCluster;
    // bLists must last through the whole outer loop and gLists through the middle one, since the
    // next stage samples from them; sharing one buffer between stages would destroy the parent.
    SampleLists bLists, gLists, rLists;
    std::vector<RangeRecord> bRanges, gRanges, rRanges;
    // 1.
    int32_t rc = binarization ? FindMainClustersBin(image, level, bLists, &bRanges)
                              : FindMainClusters(image, level, bLists, &bRanges);
    if (rc != 0) return kNoCluster;
    OnxLog(ONXLOG_TRACE, "ColorSmoothing Number of Main Color Clusters: %d", static_cast<int>(bRanges.size()));
    // 2.-4.
    for (const RangeRecord& b : bRanges) {
        OnxLog(ONXLOG_TRACE, "ColorSmoothing Main Color Cluster: (min=%d rpr=%d max=%d)", b.min, b.rpr, b.max);
        rc = binarization ? FindSubClustersBin(bLists, b, kG, level, gLists, &gRanges)
                          : FindSubClusters(bLists, b, kG, level, gLists, &gRanges);
        // A B range without a G peak adds no cluster, and the search goes on with the next range.
        if (rc != 0) {
            OnxLog(ONXLOG_TRACE, "ColorSmoothing No Sub Color#1 Cluster");
            continue;
        }
        OnxLog(ONXLOG_TRACE, "ColorSmoothing Number of Sub Color#1 Clusters: %d", static_cast<int>(gRanges.size()));
        for (const RangeRecord& g : gRanges) {
            OnxLog(ONXLOG_TRACE, "ColorSmoothing Sub Color#1 Cluster: (min=%d rpr=%d max=%d)", g.min, g.rpr, g.max);
            rc = binarization ? FindSubClustersBin(gLists, g, kR, level, rLists, &rRanges)
                              : FindSubClusters(gLists, g, kR, level, rLists, &rRanges);
            if (rc != 0) {
                OnxLog(ONXLOG_TRACE, "ColorSmoothing No Sub Color#2 Cluster");
                continue;
            }
            OnxLog(ONXLOG_TRACE, "ColorSmoothing Number of Sub Color#2 Clusters: %d", static_cast<int>(rRanges.size()));
            for (const RangeRecord& r : rRanges) {
                OnxLog(ONXLOG_TRACE, "ColorSmoothing Sub Color#2 Cluster: (min=%d rpr=%d max=%d)", r.min, r.rpr, r.max);
                // The cluster is measured at once, because rLists is refilled for the next G
                // range.
                clusters->push_back(MeasureCluster(rLists, r));
            }
        }
    }
    // 5.
    if (clusters->empty()) return kNoCluster;
    // The main cluster is chosen by sample count before any narrowing; on a tie the earlier one
    // stays.
    int32_t best = 0;
    for (size_t i = 1; i < clusters->size(); ++i)
        if ((*clusters)[i].elements > (*clusters)[static_cast<size_t>(best)].elements) best = static_cast<int32_t>(i);
    *main = best;
    const ColorCluster& m = (*clusters)[static_cast<size_t>(best)];
    const bool dark = m.rMax <= 95 && m.gMax <= 95 && m.bMax <= 95;
    // 6.
    if (level < 0) {
        // Level -2 takes 10 off each end of each channel.
        const int32_t t = 5 * std::abs(level);
        for (size_t i = 0; i < clusters->size(); ++i) {
            // The main cluster keeps its full box unless it is dark, that is, unless none of its
            // channels exceeds 95.
            if (static_cast<int32_t>(i) == best && !dark) continue;
            ColorCluster& c = (*clusters)[i];
            Narrow(c.rMin, c.rMax, c.rRpr, t);
            Narrow(c.gMin, c.gMax, c.gRpr, t);
            Narrow(c.bMin, c.bMax, c.bRpr, t);
        }
    }
    return 0;
}

}  // namespace bg_smoothing
