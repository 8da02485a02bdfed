// Agglomerative group-average clustering of fixed-length sample vectors by
// the city-block distance, with the pair-grouping steps and comparisons the
// colour analysis also calls.
#pragma once

#include <cstdint>

// One cluster: identifier (index of its first sample; -1 inactive), member
// count, member sample indices (ascending; the slices of all clusters lie
// one after another in one array that starts at the first record's
// members), and the mean (n floats).
struct Cluster {
    int32_t id;
    int32_t count;
    int32_t* members;
    float* mean;
};

// A label pair of the grouping steps.
struct ClusterLabelPair {
    int32_t label;
    int32_t sample;
};

// Element type codes of the samples.
enum ClusterElementType : int {
    kClustInt8 = 0,
    kClustUint8 = 1,
    kClustInt16 = 2,
    kClustUint16 = 3,
    kClustInt32 = 4,
    kClustUint32 = 5,
    kClustFloat = 6,
    kClustDouble = 7,
};

// Groups count samples of n elements into target clusters (no merge when
// target >= count; down to one with target 0). 0 with *out an array of count
// records, the present clusters first in increasing identifier order; -1
// when memory runs out (a message on standard output, nothing left
// allocated, *out unset). The caller frees each record's mean, then the
// member array through the first record, then the record array.
int clust2_hierarchical(int count, const void* samples, int type, int n, int target, Cluster** out);

// Copies the sample index of every pair into the index array; returns count.
int clust_copy_values(const ClusterLabelPair* pairs, int count, int32_t* indices);
// For every run of equal labels (pairs sorted by label), the cluster at that
// label gets the run's slice of the index array and its length.
void clust_group_sorted(Cluster* clusters, int* group_count, const ClusterLabelPair* pairs, int count,
                        int32_t* indices);
// qsort orders: label pairs by label then sample; triples of int32 by each word.
int clust_pair_compare(const void* a, const void* b);
int clust_triple_compare(const void* a, const void* b);
// Replaces the cluster's mean by the average of its members' vectors (none
// for a cluster without members). 0, or -1 ("cannot alloc sum").
int clust_mean(const void* samples, int type, int n, Cluster* cluster);
// The sum over the n elements of |mean_i - mean_j|, in float.
float clust_distance(const Cluster* clusters, int i, int j, int n);
