#include "ocr/tableocr/Label4.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr const char* kUnit = "clabel4";

// A label made while labelling a group of rows: its parent (a smaller index,
// or -1), its bounding box and its runs.
struct Provisional {
    int parent;
    uint16_t xmin, ymin, xmax, ymax;
    ClabelRun* runs;
    int runCount;
};

// Runs of set bits of one row within [lo, hi], joined across byte borders.
void clabel4_row_runs(const uint8_t* row, int width, std::vector<ClabelRun>& runs, int y, int lo, int hi) {
    runs.clear();
    int x = lo;
    while (x <= hi) {
        // Skip clear bytes quickly.
        if ((x & 7) == 0 && row[x >> 3] == 0) {
            x += 8;
            continue;
        }
        if (!((row[x >> 3] >> (7 - (x & 7))) & 1)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x <= hi && x < width && ((row[x >> 3] >> (7 - (x & 7))) & 1)) ++x;
        runs.push_back(ClabelRun{static_cast<uint16_t>(y), static_cast<uint16_t>(start), static_cast<uint16_t>(x - 1), 0, -1});
    }
}

// A provisional label per run, its index stored in the run. 0, or 1 when an
// allocation fails.
int clabel4_init_labels(std::vector<Provisional>& labels, std::vector<ClabelRun>& runs) {
    for (auto& run : runs) {
        auto* own = static_cast<ClabelRun*>(tracked_malloc(sizeof(ClabelRun), kUnit, __LINE__));
        if (!own) return kClabelNoMemory;
        run.provisional = static_cast<int32_t>(labels.size());
        *own = run;
        labels.push_back(Provisional{-1, run.first, run.row, run.last, run.row, own, 1});
    }
    return kClabelOk;
}

int Root(std::vector<Provisional>& labels, int i) {
    while (labels[i].parent >= 0) i = labels[i].parent;
    return i;
}

// Turns the provisional labels of a closed group into final labels, in index
// order; a label with a parent joins its root's final label. The number of
// new final labels, or -1 when memory runs out or the maximum is reached.
int clabel4_merge_labels(std::vector<Provisional>& labels, std::vector<ClabelLabel>& finals, int maximum) {
    std::vector<int> finalOf(labels.size(), -1);
    const size_t before = finals.size();
    for (size_t i = 0; i < labels.size(); ++i) {
        Provisional& p = labels[i];
        if (p.parent < 0) {
            if (static_cast<int>(finals.size()) >= maximum) return -1;
            ClabelLabel l{};
            l.label = static_cast<uint16_t>(finals.size() + 1);
            l.xmin = p.xmin;
            l.ymin = p.ymin;
            l.xmax = p.xmax;
            l.ymax = p.ymax;
            l.runs = static_cast<ClabelRun*>(tracked_malloc(sizeof(ClabelRun) * p.runCount, kUnit, __LINE__));
            if (!l.runs) return -1;
            std::memcpy(l.runs, p.runs, sizeof(ClabelRun) * p.runCount);
            l.runCount = static_cast<uint16_t>(p.runCount);
            finalOf[i] = static_cast<int>(finals.size());
            finals.push_back(l);
            continue;
        }
        const int root = Root(labels, static_cast<int>(i));
        ClabelLabel& l = finals[finalOf[root]];
        finalOf[i] = finalOf[root];
        l.xmin = std::min(l.xmin, p.xmin);
        l.ymin = std::min(l.ymin, p.ymin);
        l.xmax = std::max(l.xmax, p.xmax);
        l.ymax = std::max(l.ymax, p.ymax);
        const int total = l.runCount + p.runCount;
        if (total > 0xFFFF) return -1;
        auto* grown = static_cast<ClabelRun*>(tracked_malloc(sizeof(ClabelRun) * total, kUnit, __LINE__));
        if (!grown) return -1;
        std::memcpy(grown, l.runs, sizeof(ClabelRun) * l.runCount);
        std::memcpy(grown + l.runCount, p.runs, sizeof(ClabelRun) * p.runCount);
        tracked_free(l.runs, kUnit, __LINE__);
        l.runs = grown;
        l.runCount = static_cast<uint16_t>(total);
    }
    return static_cast<int>(finals.size() - before);
}

void FreeProvisional(std::vector<Provisional>& labels) {
    for (auto& p : labels) tracked_free(p.runs, kUnit, __LINE__);
    labels.clear();
}

void FreeFinals(std::vector<ClabelLabel>& finals) {
    for (auto& l : finals) tracked_free(l.runs, kUnit, __LINE__);
    finals.clear();
}

// Joins label b's set into a's, the larger root under the smaller, and
// extends the smaller root's box and runs with the other root's.
void Join(std::vector<Provisional>& labels, int a, int b) {
    int ra = Root(labels, a), rb = Root(labels, b);
    if (ra == rb) return;
    if (rb < ra) std::swap(ra, rb);
    labels[rb].parent = ra;
}

// Hands the final labels and the group starts to the caller in tracked
// blocks; on failure everything is released.
int PublishLabels(std::vector<ClabelLabel>& finals, const std::vector<int>& groupStarts, ClabelLabel** labels,
                  uint16_t* count, int* groupCount, int** groups) {
    if (finals.empty()) return kClabelNone;
    auto* out = static_cast<ClabelLabel*>(tracked_calloc(finals.size(), sizeof(ClabelLabel), kUnit, __LINE__));
    auto* g = static_cast<int*>(tracked_calloc(groupStarts.size() + 1, sizeof(int), kUnit, __LINE__));
    if (!out || !g) {
        if (out) tracked_free(out, kUnit, __LINE__);
        if (g) tracked_free(g, kUnit, __LINE__);
        FreeFinals(finals);
        return kClabelNoMemory;
    }
    std::copy(finals.begin(), finals.end(), out);
    std::copy(groupStarts.begin(), groupStarts.end(), g);
    g[groupStarts.size()] = static_cast<int>(finals.size());
    *labels = out;
    *count = static_cast<uint16_t>(finals.size());
    *groupCount = static_cast<int>(groupStarts.size());
    *groups = g;
    return kClabelOk;
}

}  // namespace

int clabel4_label(ClabelLabel** labels, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                  int* groupCount, int** groups, const uint16_t* columnWindow) {
    *count = 0;
    int lo = 0, hi = width - 1;
    if (columnWindow) {
        lo = std::max<int>(lo, columnWindow[0]);
        hi = std::min<int>(hi, columnWindow[2]);
    }
    std::vector<Provisional> provisional;
    std::vector<ClabelLabel> finals;
    std::vector<int> groupStarts;
    try {
        std::vector<ClabelRun> previous, current;
        bool tooMany = false;
        auto closeGroup = [&]() -> int {
            if (provisional.empty()) return kClabelOk;
            const size_t start = finals.size();
            const int made = clabel4_merge_labels(provisional, finals, kClabelMaxLabels);
            FreeProvisional(provisional);
            if (made < 0) return finals.size() >= static_cast<size_t>(kClabelMaxLabels) ? kClabelNone : kClabelNoMemory;
            groupStarts.push_back(static_cast<int>(start));
            return kClabelOk;
        };
        for (int y = 0; y <= height && !tooMany; ++y) {
            if (y < height)
                clabel4_row_runs(image + static_cast<size_t>(y) * stride, width, current, y, lo, hi);
            else
                current.clear();
            if (current.empty()) {
                const int rc = closeGroup();
                if (rc != kClabelOk) {
                    FreeFinals(finals);
                    return rc;
                }
                previous.clear();
                continue;
            }
            if (clabel4_init_labels(provisional, current) != kClabelOk) {
                FreeProvisional(provisional);
                FreeFinals(finals);
                return kClabelNoMemory;
            }
            if (provisional.size() > 2u * kClabelMaxLabels) tooMany = true;
            // Runs of consecutive rows that share a column belong together.
            size_t p = 0;
            for (const auto& run : current) {
                while (p < previous.size() && previous[p].last < run.first) ++p;
                for (size_t q = p; q < previous.size() && previous[q].first <= run.last; ++q)
                    Join(provisional, previous[q].provisional, run.provisional);
            }
            std::swap(previous, current);
        }
        if (tooMany) {
            FreeProvisional(provisional);
            FreeFinals(finals);
            return kClabelNone;
        }
    } catch (const std::bad_alloc&) {
        FreeProvisional(provisional);
        FreeFinals(finals);
        return kClabelNoMemory;
    }
    return PublishLabels(finals, groupStarts, labels, count, groupCount, groups);
}

void clabel4_free(ClabelLabel* labels, uint16_t count, int* groups) {
    for (int i = 0; i < count; ++i) tracked_free(labels[i].runs, kUnit, __LINE__);
    tracked_free(labels, kUnit, __LINE__);
    tracked_free(groups, kUnit, __LINE__);
}

namespace {

// Adds a run to an existing provisional label: its box grows and its run
// array by exactly one record. 0, or 1 when the allocation fails.
int AddRunToLabel(Provisional& p, ClabelRun& run, int index) {
    auto* grown = static_cast<ClabelRun*>(tracked_malloc(sizeof(ClabelRun) * (p.runCount + 1), kUnit, __LINE__));
    if (!grown) return kClabelNoMemory;
    std::memcpy(grown, p.runs, sizeof(ClabelRun) * p.runCount);
    run.provisional = index;
    grown[p.runCount] = run;
    tracked_free(p.runs, kUnit, __LINE__);
    p.runs = grown;
    ++p.runCount;
    p.xmin = std::min(p.xmin, run.first);
    p.xmax = std::max(p.xmax, run.last);
    p.ymax = std::max(p.ymax, run.row);
    return kClabelOk;
}

}  // namespace

int clabel8_label(ClabelLabel** labels, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                  int* groupCount, int** groups, const uint16_t* columnWindow) {
    *count = 0;
    int lo = 0, hi = width - 1;
    if (columnWindow) {
        lo = std::max<int>(lo, columnWindow[0]);
        hi = std::min<int>(hi, columnWindow[2]);
    }
    std::vector<Provisional> provisional;
    std::vector<ClabelLabel> finals;
    std::vector<int> groupStarts;
    auto fail = [&](int rc) {
        FreeProvisional(provisional);
        FreeFinals(finals);
        return rc;
    };
    try {
        std::vector<ClabelRun> previous, current, fresh;
        for (int y = 0; y <= height; ++y) {
            if (y < height)
                clabel4_row_runs(image + static_cast<size_t>(y) * stride, width, current, y, lo, hi);
            else
                current.clear();
            if (current.empty()) {
                if (!provisional.empty()) {
                    const size_t start = finals.size();
                    const int made = clabel4_merge_labels(provisional, finals, kClabel8MaxLabels);
                    FreeProvisional(provisional);
                    if (made < 0)
                        return fail(finals.size() >= static_cast<size_t>(kClabel8MaxLabels) ? kClabelNone
                                                                                           : kClabelNoMemory);
                    groupStarts.push_back(static_cast<int>(start));
                }
                previous.clear();
                continue;
            }
            // A run that touches a run of the previous row, diagonally
            // included, joins that run's label; the others start labels.
            size_t p = 0;
            for (auto& run : current) {
                while (p < previous.size() && previous[p].last + 1 < run.first) ++p;
                int joined = -1;
                for (size_t q = p; q < previous.size() && previous[q].first <= run.last + 1; ++q) {
                    if (joined < 0) {
                        joined = Root(provisional, previous[q].provisional);
                        if (AddRunToLabel(provisional[joined], run, joined) != kClabelOk) return fail(kClabelNoMemory);
                    } else {
                        Join(provisional, joined, previous[q].provisional);
                        joined = Root(provisional, joined);
                    }
                }
                if (joined < 0) {
                    fresh.assign(1, run);
                    if (clabel4_init_labels(provisional, fresh) != kClabelOk) return fail(kClabelNoMemory);
                    run.provisional = fresh[0].provisional;
                }
            }
            if (provisional.size() > 2u * kClabel8MaxLabels) return fail(kClabelNone);
            std::swap(previous, current);
        }
    } catch (const std::bad_alloc&) {
        return fail(kClabelNoMemory);
    }
    return PublishLabels(finals, groupStarts, labels, count, groupCount, groups);
}
