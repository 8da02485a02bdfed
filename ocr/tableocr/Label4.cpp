#include "ocr/tableocr/Label4.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace {

constexpr const char* kUnit = "clabel4";

// A growing array of plain records in tracked blocks: every work buffer of
// the labellers comes from the engine's allocator.
template <class T>
struct TrackedArray {
    static_assert(std::is_trivially_copyable_v<T>);
    T* data = nullptr;
    int size = 0;
    int capacity = 0;

    TrackedArray() = default;
    TrackedArray(const TrackedArray&) = delete;
    TrackedArray& operator=(const TrackedArray&) = delete;
    ~TrackedArray() { Release(); }

    // Room for n records (zero-filled beyond the old contents); false without memory.
    bool Reserve(int n) {
        if (n <= capacity) return true;
        const int grown = std::max({n, capacity * 2, 16});
        auto* block = static_cast<T*>(tracked_calloc(static_cast<size_t>(grown), sizeof(T), kUnit, __LINE__));
        if (!block) return false;
        if (size) std::memcpy(block, data, sizeof(T) * static_cast<size_t>(size));
        if (data) tracked_free(data, kUnit, __LINE__);
        data = block;
        capacity = grown;
        return true;
    }
    bool Push(const T& value) {
        if (!Reserve(size + 1)) return false;
        data[size++] = value;
        return true;
    }
    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }
    bool Empty() const { return size == 0; }
    void Clear() { size = 0; }
    void Swap(TrackedArray& other) {
        std::swap(data, other.data);
        std::swap(size, other.size);
        std::swap(capacity, other.capacity);
    }
    // Hands the block over holding exactly its records: a block larger than
    // that (by the allocator's own measure) is replaced by one of the exact
    // size. Null without memory (the array keeps its block).
    T* TakeExact() {
        if (!data) return nullptr;
        if (tracked_msize(data, kUnit, __LINE__) > sizeof(T) * static_cast<size_t>(size)) {
            auto* exact = static_cast<T*>(tracked_calloc(static_cast<size_t>(size), sizeof(T), kUnit, __LINE__));
            if (!exact) return nullptr;
            std::memcpy(exact, data, sizeof(T) * static_cast<size_t>(size));
            tracked_free(data, kUnit, __LINE__);
            data = exact;
        }
        T* taken = data;
        data = nullptr;
        size = capacity = 0;
        return taken;
    }
    void Release() {
        if (data) tracked_free(data, kUnit, __LINE__);
        data = nullptr;
        size = capacity = 0;
    }
};

// A label made while labelling a group of rows: its parent (a smaller index,
// or -1), its bounding box and its runs.
struct Provisional {
    int parent;
    uint16_t xmin, ymin, xmax, ymax;
    ClabelRun* runs;
    int runCount;
};

// The runs of set bits inside one byte (most significant bit = column 0).
struct ByteRuns {
    uint8_t count;
    uint8_t first[4];
    uint8_t last[4];
};

constexpr std::array<ByteRuns, 256> kByteRuns = [] {
    std::array<ByteRuns, 256> table{};
    for (int b = 0; b < 256; ++b) {
        ByteRuns r{};
        for (int x = 0; x < 8;) {
            if (!((b >> (7 - x)) & 1)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < 8 && ((b >> (7 - x)) & 1)) ++x;
            r.first[r.count] = static_cast<uint8_t>(start);
            r.last[r.count] = static_cast<uint8_t>(x - 1);
            ++r.count;
        }
        table[static_cast<size_t>(b)] = r;
    }
    return table;
}();

// The maximal runs of set bits of row y within columns [lo, hi], byte by
// byte from the table, a run that ends on a byte's last bit joined with one
// starting on the next byte's first. False without memory.
bool clabel4_row_runs(const uint8_t* row, int lo, int hi, TrackedArray<ClabelRun>& runs, int y) {
    runs.Clear();
    if (lo > hi) return true;
    const int b0 = lo >> 3, b1 = hi >> 3;
    for (int b = b0; b <= b1; ++b) {
        unsigned v = row[b];
        if (b == b0) v &= 0xFFu >> (lo & 7);
        if (b == b1) v &= (0xFFu << (7 - (hi & 7))) & 0xFFu;
        if (!v) continue;
        const ByteRuns& r = kByteRuns[v];
        for (int i = 0; i < r.count; ++i) {
            const int first = b * 8 + r.first[i], last = b * 8 + r.last[i];
            if (!runs.Empty() && runs[runs.size - 1].last + 1 == first) {
                runs[runs.size - 1].last = static_cast<uint16_t>(last);
                continue;
            }
            if (!runs.Push(ClabelRun{static_cast<uint16_t>(y), static_cast<uint16_t>(first),
                                     static_cast<uint16_t>(last), 0, -1}))
                return false;
        }
    }
    return true;
}

// A provisional label for one run, its index stored in the run. 0, or 1 when
// an allocation fails.
int InitLabel(TrackedArray<Provisional>& labels, ClabelRun& run) {
    auto* own = static_cast<ClabelRun*>(tracked_malloc(sizeof(ClabelRun), kUnit, __LINE__));
    if (!own) return kClabelNoMemory;
    run.provisional = static_cast<int32_t>(labels.size);
    *own = run;
    if (!labels.Push(Provisional{-1, run.first, run.row, run.last, run.row, own, 1})) {
        tracked_free(own, kUnit, __LINE__);
        return kClabelNoMemory;
    }
    return kClabelOk;
}

// A provisional label per run of the row.
int clabel4_init_labels(TrackedArray<Provisional>& labels, TrackedArray<ClabelRun>& runs) {
    for (int i = 0; i < runs.size; ++i)
        if (InitLabel(labels, runs[i]) != kClabelOk) return kClabelNoMemory;
    return kClabelOk;
}

int Root(const TrackedArray<Provisional>& labels, int i) {
    while (labels[i].parent >= 0) i = labels[i].parent;
    return i;
}

// Turns the provisional labels of a closed group into final labels, in index
// order; a label with a parent joins its root's final label. The number of
// new final labels, or -1 when memory runs out or the maximum is reached.
int clabel4_merge_labels(TrackedArray<Provisional>& labels, TrackedArray<ClabelLabel>& finals, int maximum) {
    TrackedArray<int> finalOf;
    if (!finalOf.Reserve(labels.size)) return -1;
    finalOf.size = labels.size;
    const int before = finals.size;
    for (int i = 0; i < labels.size; ++i) {
        Provisional& p = labels[i];
        if (p.parent < 0) {
            if (finals.size >= maximum) return -1;
            ClabelLabel l{};
            l.label = static_cast<uint16_t>(finals.size + 1);
            l.xmin = p.xmin;
            l.ymin = p.ymin;
            l.xmax = p.xmax;
            l.ymax = p.ymax;
            l.runs = static_cast<ClabelRun*>(tracked_malloc(sizeof(ClabelRun) * p.runCount, kUnit, __LINE__));
            if (!l.runs) return -1;
            std::memcpy(l.runs, p.runs, sizeof(ClabelRun) * p.runCount);
            l.runCount = static_cast<uint16_t>(p.runCount);
            finalOf[i] = finals.size;
            if (!finals.Push(l)) {
                tracked_free(l.runs, kUnit, __LINE__);
                return -1;
            }
            continue;
        }
        const int root = Root(labels, i);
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
    return finals.size - before;
}

void FreeProvisional(TrackedArray<Provisional>& labels) {
    for (int i = 0; i < labels.size; ++i) tracked_free(labels[i].runs, kUnit, __LINE__);
    labels.Clear();
}

void FreeFinals(TrackedArray<ClabelLabel>& finals) {
    for (int i = 0; i < finals.size; ++i) tracked_free(finals[i].runs, kUnit, __LINE__);
    finals.Release();
}

// Joins label b's set into a's, the larger root under the smaller.
void Join(TrackedArray<Provisional>& labels, int a, int b) {
    int ra = Root(labels, a), rb = Root(labels, b);
    if (ra == rb) return;
    if (rb < ra) std::swap(ra, rb);
    labels[rb].parent = ra;
}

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

// One labelling: the rows' runs, the provisional labels of the open group,
// the final labels and the group starts.
struct Labelling {
    TrackedArray<ClabelRun> previous, current;
    TrackedArray<Provisional> provisional;
    TrackedArray<ClabelLabel> finals;
    TrackedArray<int> groupStarts;
    int lo = 0, hi = 0;

    Labelling(int width, const uint16_t* columnWindow) : hi(width - 1) {
        if (columnWindow) {
            lo = std::max<int>(lo, columnWindow[0]);
            hi = std::min<int>(hi, columnWindow[2]);
        }
    }
    ~Labelling() {
        FreeProvisional(provisional);
        FreeFinals(finals);
    }

    // Finalises the open group: kClabelOk, kClabelNone when the maximum is
    // passed, kClabelNoMemory.
    int CloseGroup(int maximum) {
        if (provisional.Empty()) return kClabelOk;
        const int start = finals.size;
        const int made = clabel4_merge_labels(provisional, finals, maximum);
        FreeProvisional(provisional);
        if (made < 0) return finals.size >= maximum ? kClabelNone : kClabelNoMemory;
        return groupStarts.Push(start) ? kClabelOk : kClabelNoMemory;
    }

    // Hands the final labels and the group starts (and the total) to the
    // caller in tracked blocks of their exact size.
    int Publish(ClabelLabel** labels, uint16_t* count, int* groupCount, int** groups) {
        if (finals.Empty()) return kClabelNone;
        const int total = finals.size, groupTotal = groupStarts.size;
        if (!groupStarts.Push(total)) return kClabelNoMemory;
        int* g = groupStarts.TakeExact();
        if (!g) return kClabelNoMemory;
        ClabelLabel* out = finals.TakeExact();
        if (!out) {
            tracked_free(g, kUnit, __LINE__);
            return kClabelNoMemory;
        }
        *labels = out;
        *count = static_cast<uint16_t>(total);
        *groupCount = groupTotal;
        *groups = g;
        return kClabelOk;
    }
};

}  // namespace

int clabel4_label(ClabelLabel** labels, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                  int* groupCount, int** groups, const uint16_t* columnWindow) {
    *count = 0;
    Labelling L(width, columnWindow);
    for (int y = 0; y <= height; ++y) {
        if (y < height) {
            if (!clabel4_row_runs(image + static_cast<size_t>(y) * stride, L.lo, L.hi, L.current, y))
                return kClabelNoMemory;
        } else {
            L.current.Clear();
        }
        if (L.current.Empty()) {
            if (const int rc = L.CloseGroup(kClabelMaxLabels); rc != kClabelOk) return rc;
            L.previous.Clear();
            continue;
        }
        if (clabel4_init_labels(L.provisional, L.current) != kClabelOk) return kClabelNoMemory;
        if (L.provisional.size > 2 * kClabelMaxLabels) return kClabelNone;
        // Runs of consecutive rows that share a column belong together.
        int p = 0;
        for (int i = 0; i < L.current.size; ++i) {
            const ClabelRun& run = L.current[i];
            while (p < L.previous.size && L.previous[p].last < run.first) ++p;
            for (int q = p; q < L.previous.size && L.previous[q].first <= run.last; ++q)
                Join(L.provisional, L.previous[q].provisional, run.provisional);
        }
        L.previous.Swap(L.current);
    }
    return L.Publish(labels, count, groupCount, groups);
}

void clabel4_free(ClabelLabel* labels, uint16_t count, int* groups) {
    for (int i = 0; i < count; ++i) tracked_free(labels[i].runs, kUnit, __LINE__);
    tracked_free(labels, kUnit, __LINE__);
    tracked_free(groups, kUnit, __LINE__);
}

int clabel8_label(ClabelLabel** labels, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                  int* groupCount, int** groups, const uint16_t* columnWindow) {
    *count = 0;
    Labelling L(width, columnWindow);
    for (int y = 0; y <= height; ++y) {
        if (y < height) {
            if (!clabel4_row_runs(image + static_cast<size_t>(y) * stride, L.lo, L.hi, L.current, y))
                return kClabelNoMemory;
        } else {
            L.current.Clear();
        }
        if (L.current.Empty()) {
            if (const int rc = L.CloseGroup(kClabel8MaxLabels); rc != kClabelOk) return rc;
            L.previous.Clear();
            continue;
        }
        // A run that touches a run of the previous row, diagonally included,
        // joins that run's label; the others start labels.
        int p = 0;
        for (int i = 0; i < L.current.size; ++i) {
            ClabelRun& run = L.current[i];
            while (p < L.previous.size && L.previous[p].last + 1 < run.first) ++p;
            int joined = -1;
            for (int q = p; q < L.previous.size && L.previous[q].first <= run.last + 1; ++q) {
                if (joined < 0) {
                    joined = Root(L.provisional, L.previous[q].provisional);
                    if (AddRunToLabel(L.provisional[joined], run, joined) != kClabelOk) return kClabelNoMemory;
                } else {
                    Join(L.provisional, joined, L.previous[q].provisional);
                    joined = Root(L.provisional, joined);
                }
            }
            if (joined < 0 && InitLabel(L.provisional, run) != kClabelOk) return kClabelNoMemory;
        }
        if (L.provisional.size > 2 * kClabel8MaxLabels) return kClabelNone;
        L.previous.Swap(L.current);
    }
    return L.Publish(labels, count, groupCount, groups);
}
