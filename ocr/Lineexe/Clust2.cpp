/*
 * Groups sample vectors bottom-up: every sample starts as its own cluster, and the closest pair is
 * merged until the target number is left or no pair qualifies. The merge loop works on a distance
 * table, a label per sample and a size per cluster, without touching the vectors again. Member
 * lists and means are rebuilt from the labels afterwards, so they are stale while merging runs.
 * The comparators, the slice builder and the mean and distance helpers are plain functions over
 * caller-owned arrays.
 */
#include "ocr/Lineexe/Clust2.h"

#include "ocr/base/TrackedAlloc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace clust2_detail {

// The index counts elements, not bytes or vectors. 32-bit integers beyond 2^24 are rounded, for
// example 16777217 becomes 16777216. An unknown type reads as 0, which makes all samples look
// identical.
float Element(const void* samples, int type, size_t index) {
    switch (type) {
        case kClustInt8: return static_cast<const int8_t*>(samples)[index];
        case kClustUint8: return static_cast<const uint8_t*>(samples)[index];
        case kClustInt16: return static_cast<const int16_t*>(samples)[index];
        case kClustUint16: return static_cast<const uint16_t*>(samples)[index];
        case kClustInt32: return static_cast<float>(static_cast<const int32_t*>(samples)[index]);
        case kClustUint32: return static_cast<float>(static_cast<const uint32_t*>(samples)[index]);
        case kClustFloat: return static_cast<const float*>(samples)[index];
        case kClustDouble: return static_cast<float>(static_cast<const double*>(samples)[index]);
        default: return 0.0f;
    }
}

int Fail(const char* message) {
    std::fputs(message, stdout);
    return -1;
}

}  // namespace clust2_detail

// Breaking label ties by sample gives a fixed order, which qsort alone does not promise for equal
// keys. Comparing instead of subtracting avoids signed overflow.
int clust_pair_compare(const void* a, const void* b) {
    const auto* p = static_cast<const ClusterLabelPair*>(a);
    const auto* q = static_cast<const ClusterLabelPair*>(b);
    if (p->label != q->label) return p->label < q->label ? -1 : 1;
    if (p->sample != q->sample) return p->sample < q->sample ? -1 : 1;
    return 0;
}

int clust_triple_compare(const void* a, const void* b) {
    const auto* p = static_cast<const int32_t*>(a);
    const auto* q = static_cast<const int32_t*>(b);
    for (int k = 0; k < 3; ++k)
        if (p[k] != q[k]) return p[k] < q[k] ? -1 : 1;
    return 0;
}

int clust_copy_values(const ClusterLabelPair* pairs, int count, int32_t* indices) {
    for (int k = 0; k < count; ++k) indices[k] = pairs[k].sample;
    return count;
}

// The pairs must already be sorted by label, since a group is one unbroken run, and `indices` must
// hold their samples in the same order. Labels 0, 0, 2 give cluster 0 two members at offset 0 and
// cluster 2 one at offset 2; cluster 1 is not written. The slices point into `indices`, which must
// outlive them.
void clust_group_sorted(Cluster* clusters, int* group_count, const ClusterLabelPair* pairs, int count,
                        int32_t* indices) {
    int groups = 0;
    for (int k = 0; k < count;) {
        int end = k + 1;
        while (end < count && pairs[end].label == pairs[k].label) ++end;
        Cluster& c = clusters[pairs[k].label];
        c.members = indices + k;
        c.count = end - k;
        ++groups;
        k = end;
    }
    *group_count = groups;
}

// Needs `mean` to have room for n floats. An empty cluster succeeds and keeps its old mean, which
// also avoids a division by zero.
int clust_mean(const void* samples, int type, int n, Cluster* cluster) {
    if (cluster->count <= 0) return 0;
    auto* sum = static_cast<float*>(OCR_CALLOC(n > 0 ? n : 1, sizeof(float)));
    if (!sum) return clust2_detail::Fail("cannot alloc sum");
    for (int m = 0; m < cluster->count; ++m) {
        const size_t base = static_cast<size_t>(cluster->members[m]) * n;
        for (int e = 0; e < n; ++e) sum[e] += clust2_detail::Element(samples, type, base + e);
    }
    for (int e = 0; e < n; ++e) cluster->mean[e] = sum[e] / static_cast<float>(cluster->count);
    OCR_FREE(sum);
    return 0;
}

// City-block distance of two means, not divided by n: (1, 4) and (3, 1) give 2 + 3 = 5.
float clust_distance(const Cluster* clusters, int i, int j, int n) {
    float d = 0.0f;
    for (int e = 0; e < n; ++e) d += std::fabs(clusters[i].mean[e] - clusters[j].mean[e]);
    return d;
}

// Returns 0 or -1, not the number of clusters. On success the caller owns an array of `count`
// entries with the used ones in front; the rest have id -1 and null pointers. All member slices
// share one block, which starts at the first entry's `members`. A failure leaves *out unwritten.
int clust2_hierarchical(int count, const void* samples, int type, int n, int target, Cluster** out) {
    using clust2_detail::Fail;
    if (count > 0xFFFF) return clust2_detail::Fail("cannot alloc clust");  // labels and sizes are 16-bit
    if (count <= 0 || n <= 0) {
        *out = nullptr;
        return 0;
    }
    ClusterLabelPair* pairs = nullptr;
    Cluster* clusters = nullptr;
    int32_t* members = nullptr;
    float* dist = nullptr;
    uint16_t* sizes = nullptr;
    uint16_t* labels = nullptr;
    // The work arrays go in either case; the clusters, their means and the member block go only on
    // failure, because on success they are the result.
    const auto release = [&](bool with_clusters) {
        if (with_clusters && clusters) {
            for (int k = 0; k < count; ++k) OCR_FREE(clusters[k].mean);
            OCR_FREE(clusters);
            OCR_FREE(members);
        }
        OCR_FREE(labels);
        OCR_FREE(sizes);
        OCR_FREE(dist);
        OCR_FREE(pairs);
    };
    // Widened before multiplying: 65535 squared does not fit in a 32-bit int. The table takes
    // count * count floats, so 10000 samples need 400 MB.
    const size_t cells = static_cast<size_t>(count) * count;
    const auto fail = [&](const char* message) {
        release(true);
        return Fail(message);
    };
    if (!(pairs = static_cast<ClusterLabelPair*>(OCR_CALLOC(count, sizeof(ClusterLabelPair)))))
        return fail("cannot alloc clust");
    if (!(clusters = static_cast<Cluster*>(OCR_CALLOC(count, sizeof(Cluster))))) return fail("cannot alloc clust");
    if (!(members = static_cast<int32_t*>(OCR_CALLOC(count, sizeof(int32_t))))) return fail("cannot alloc vectno");
    if (!(dist = static_cast<float*>(OCR_MALLOC(cells * sizeof(float))))) return fail("calloc error dist\n");
    if (!(sizes = static_cast<uint16_t*>(OCR_CALLOC(count, sizeof(uint16_t))))) return fail("calloc error N\n");
    if (!(labels = static_cast<uint16_t*>(OCR_CALLOC(count, sizeof(uint16_t))))) return fail("calloc error cluster\n");
    // Every sample its own cluster.
    for (int k = 0; k < count; ++k) {
        pairs[k] = {k, k};
        labels[k] = static_cast<uint16_t>(k);
        sizes[k] = 1;
        clusters[k].id = k;
    }
    std::qsort(pairs, count, sizeof(ClusterLabelPair), clust_pair_compare);
    clust_copy_values(pairs, count, members);
    int groups = 0;
    clust_group_sorted(clusters, &groups, pairs, count, members);
    for (int k = 0; k < count; ++k) {
        if (!(clusters[k].mean = static_cast<float*>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(float)))))
            return fail("cannot alloc mean_vector");
        for (int e = 0; e < n; ++e)
            clusters[k].mean[e] = clust2_detail::Element(samples, type, static_cast<size_t>(k) * n + e);
    }
    // Distances of the upper triangle.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) dist[static_cast<size_t>(i) * count + j] = clust_distance(clusters, i, j, n);
    // Only cells above the diagonal are ever filled, so the smaller index must select the row.
    const auto at = [&](int a, int b) -> float& {
        return a < b ? dist[static_cast<size_t>(a) * count + b] : dist[static_cast<size_t>(b) * count + a];
    };
    // With 5 samples and target 2 this runs for merges 0, 1 and 2 and leaves 2 clusters. A target
    // of 1 or less merges down to one.
    for (int merges = 0; merges < count - 1 && count - merges - 1 >= target; ++merges) {
        int bi = -1, bj = -1;
        float best = 16777215.0f;
        for (int i = 0; i < count; ++i) {
            if (sizes[i] == 0) continue;
            const float* row = dist + static_cast<size_t>(i) * count;
            for (int j = i + 1; j < count; ++j) {
                const float d = row[j];
                if (d < 0.0f || sizes[j] == 0) continue;
                // Among equal nonzero distances the first pair found wins, among zero distances
                // the last. Pairs at 16777215 or more are never picked, so the search can end with
                // more clusters than the target.
                if (d == 0.0f || d < best) {
                    best = d;
                    bi = i;
                    bj = j;
                }
            }
        }
        if (bi < 0) break;
        for (int k = 0; k < count; ++k)
            if (labels[k] == bj) labels[k] = static_cast<uint16_t>(bi);
        // Group average: each new distance reads only the old (i, k) and
        // (j, k), which no other update of this step writes.
        const uint16_t s = static_cast<uint16_t>(sizes[bi] + sizes[bj]);
        // Weights are by cluster size: with sizes 2 (bi) and 1 (bj) and distances 3 and 9 to k,
        // the new distance is 9/3 + 3*2/3 = 5. The size sum cannot exceed count, so it fits 16
        // bits.
        const float a = static_cast<float>(sizes[bj]) / s, b = static_cast<float>(sizes[bi]) / s;
        for (int k = 0; k < count; ++k) {
            if (k == bi || k == bj || sizes[k] == 0) continue;
            at(bi, k) = a * at(bj, k) + b * at(bi, k);
        }
        // Negative cells retire bj from the search. As bj is always the larger index, a cluster
        // keeps the number of its smallest sample.
        for (int k = 0; k < count; ++k)
            if (k != bj) at(bj, k) = -1.0f;
        sizes[bi] = s;
        sizes[bj] = 0;
    }
    // Member slices in cluster order from the labels.
    int offset = 0;
    // Sizes 2, 0, 1 give offsets 0, none and 2. The count restarts at zero because the next loop
    // uses it as the write position.
    for (int c = 0; c < count; ++c) {
        clusters[c].count = 0;
        clusters[c].members = sizes[c] ? members + offset : nullptr;
        clusters[c].id = sizes[c] ? c : -1;
        offset += sizes[c];
    }
    for (int k = 0; k < count; ++k) {
        Cluster& c = clusters[labels[k]];
        c.members[c.count++] = k;
    }
    // Present clusters to the front, in identifier order.
    int front = 0;
    for (int c = 0; c < count; ++c) {
        if (clusters[c].id < 0) continue;
        if (front != c) {
            // Swapped rather than copied, so each mean buffer keeps exactly one owner and the
            // emptied entry's buffer can be freed below.
            std::swap(clusters[front].mean, clusters[c].mean);
            clusters[front].id = clusters[c].id;
            clusters[front].count = clusters[c].count;
            clusters[front].members = clusters[c].members;
            clusters[c].id = -1;
            clusters[c].count = 0;
            clusters[c].members = nullptr;
        }
        ++front;
    }
    for (int c = 0; c < count; ++c) {
        if (clusters[c].id < 0 || clusters[c].count == 0) {
            OCR_FREE(clusters[c].mean);
            clusters[c].mean = nullptr;
            continue;
        }
        // The buffer still holds the cluster's first sample, so the mean is computed here from all
        // members.
        if (clust_mean(samples, type, n, &clusters[c])) {
            release(true);
            return -1;
        }
    }
    release(false);
    *out = clusters;
    return 0;
}
