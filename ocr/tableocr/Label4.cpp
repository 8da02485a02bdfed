#include "ocr/tableocr/Label4.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/RowRuns.h"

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

namespace {

// The 4-connected labeller: rows in bands between blank rows; each band's
// working labels form a union forest over flat indices and are turned into
// components when the band ends.
namespace clabel4_detail {

constexpr int kLimit = kClabelMaxLabels;

struct Working {
    int32_t parent;  // -1 for a root; the output index once resolved
    uint16_t x1, y1, x2, y2;
    int16_t resolved;
    uint16_t runCount, runCapacity;
    ClabelRun* runs;
};

struct RowRun {
    uint16_t first, last;
    int32_t label;  // working index
};

struct State {
    ClabelComponent* comps = nullptr;  // kLimit records
    int* runTotals = nullptr;          // runs per component of the band being flushed
    Working* working = nullptr;
    int workingCapacity = 0;
    int nWorking = 0;
    RowRun* runsA = nullptr;
    RowRun* runsB = nullptr;
    uint8_t* row = nullptr;
    int* bands = nullptr;
    int nBands = 0;
    int next = 0;  // components output so far

    ~State() {
        ReleaseWorking();
        tracked_free(working, kUnit, __LINE__);
        tracked_free(runsA, kUnit, __LINE__);
        tracked_free(runsB, kUnit, __LINE__);
        tracked_free(row, kUnit, __LINE__);
        tracked_free(runTotals, kUnit, __LINE__);
        if (comps) {
            for (int i = 0; i < next; ++i) tracked_free(comps[i].runs, kUnit, __LINE__);
            tracked_free(comps, kUnit, __LINE__);
        }
        tracked_free(bands, kUnit, __LINE__);
    }
    void ReleaseWorking() {
        for (int i = 0; i < nWorking; ++i) tracked_free(working[i].runs, kUnit, __LINE__);
        nWorking = 0;
    }

    // A new working label holding one run. False without memory.
    bool Open(RowRun& r, int y) {
        Working& w = working[nWorking];
        w.runs = static_cast<ClabelRun*>(tracked_malloc(sizeof(ClabelRun), kUnit, __LINE__));
        if (!w.runs) return false;
        w.runs[0] = ClabelRun{static_cast<uint16_t>(y), r.first, r.last, 0, nWorking};
        w.runCount = w.runCapacity = 1;
        w.parent = -1;
        w.resolved = 0;
        w.x1 = r.first, w.x2 = r.last, w.y1 = w.y2 = static_cast<uint16_t>(y);
        r.label = nWorking++;
        return true;
    }

    // Appends a run to working label l. 0, or 1 without memory or at 65,535 runs.
    int Append(int l, RowRun& r, int y) {
        Working& w = working[l];
        if (w.runCount == w.runCapacity) {
            if (w.runCapacity == 0xFFFF) return kClabelNoMemory;
            const int grown = w.runCapacity == 0x8000 ? 0xFFFF : 2 * w.runCapacity;
            auto* runs = static_cast<ClabelRun*>(tracked_malloc(sizeof(ClabelRun) * grown, kUnit, __LINE__));
            if (!runs) return kClabelNoMemory;
            std::memcpy(runs, w.runs, sizeof(ClabelRun) * w.runCount);
            tracked_free(w.runs, kUnit, __LINE__);
            w.runs = runs;
            w.runCapacity = static_cast<uint16_t>(grown);
        }
        w.runs[w.runCount++] = ClabelRun{static_cast<uint16_t>(y), r.first, r.last, 0, l};
        w.x1 = std::min(w.x1, r.first);
        w.x2 = std::max(w.x2, r.last);
        w.y2 = static_cast<uint16_t>(y);
        r.label = l;
        return kClabelOk;
    }

    int Root(int i) const {
        while (working[i].parent >= 0) i = working[i].parent;
        return i;
    }
    void Unite(int a, int b) {
        int ra = Root(a), rb = Root(b);
        if (ra == rb) return;
        if (rb < ra) std::swap(ra, rb);
        working[rb].parent = ra;
    }

    // Turns the band's working labels into components. 0, or 8 when the
    // limit is reached or memory runs out.
    int Flush() {
        const int first = next;
        for (int i = 0; i < nWorking; ++i) {
            Working& w = working[i];
            if (w.parent < 0) {
                if (next >= kLimit) return kClabelNone;
                ClabelComponent& c = comps[next];
                std::memset(&c, 0, sizeof(c));
                c.label = static_cast<uint16_t>(next + 1);
                c.xmin = w.x1, c.ymin = w.y1, c.xmax = w.x2, c.ymax = w.y2;
                runTotals[next] = w.runCount;
                w.parent = next++;
                w.resolved = 1;
                continue;
            }
            int j = w.parent;
            while (!working[j].resolved) j = working[j].parent;
            const int o = working[j].parent;
            ClabelComponent& c = comps[o];
            c.xmin = std::min(c.xmin, w.x1), c.ymin = std::min(c.ymin, w.y1);
            c.xmax = std::max(c.xmax, w.x2), c.ymax = std::max(c.ymax, w.y2);
            runTotals[o] += w.runCount;
            w.parent = o;
            w.resolved = 1;
        }
        for (int o = first; o < next; ++o) {
            if (runTotals[o] > 0xFFFF) return kClabelNone;
            comps[o].runs = static_cast<ClabelRun*>(tracked_malloc(sizeof(ClabelRun) * runTotals[o], kUnit, __LINE__));
            if (!comps[o].runs) return kClabelNone;
        }
        // Root first (its index is the smallest of its tree), then the
        // merged labels in index order.
        for (int i = 0; i < nWorking; ++i) {
            const Working& w = working[i];
            ClabelComponent& c = comps[w.parent];
            std::memcpy(c.runs + c.runCount, w.runs, sizeof(ClabelRun) * w.runCount);
            c.runCount = static_cast<uint16_t>(c.runCount + w.runCount);
        }
        return kClabelOk;
    }

    int EndBand() {
        if (!nWorking) return kClabelOk;
        const int start = next;
        if (const int rc = Flush(); rc != kClabelOk) return rc;
        bands[nBands++] = start;
        ReleaseWorking();
        return kClabelOk;
    }
};

}  // namespace clabel4_detail
}  // namespace

int clabel4_label(ClabelComponent** labels, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                  int* groupCount, int** groups, const ClabelWindow* window) {
    using namespace clabel4_detail;
    *labels = nullptr;
    *count = 0;
    *groupCount = 0;
    *groups = nullptr;
    const int bytes = (width + 7) / 8;
    if (bytes <= 0 || height <= 0) return kClabelNone;
    State st;
    // Components are cleared as they are made; only the first `next` are
    // ever read or released.
    st.comps = static_cast<ClabelComponent*>(tracked_malloc(sizeof(ClabelComponent) * kLimit, kUnit, __LINE__));
    if (!st.comps) return kClabelNoMemory;
    st.runTotals = static_cast<int*>(tracked_malloc(sizeof(int) * kLimit, kUnit, __LINE__));
    st.workingCapacity = bytes * 4 + 2 * kLimit;
    st.working = static_cast<Working*>(tracked_malloc(sizeof(Working) * st.workingCapacity, kUnit, __LINE__));
    st.runsA = static_cast<RowRun*>(tracked_malloc(sizeof(RowRun) * bytes * 4, kUnit, __LINE__));
    st.runsB = static_cast<RowRun*>(tracked_malloc(sizeof(RowRun) * bytes * 4, kUnit, __LINE__));
    st.row = static_cast<uint8_t*>(tracked_malloc(static_cast<size_t>(bytes) + 8, kUnit, __LINE__));
    st.bands = static_cast<int*>(tracked_malloc(sizeof(int) * ((height + 1) / 2 + 1), kUnit, __LINE__));
    if (!st.runTotals || !st.working || !st.runsA || !st.runsB || !st.row || !st.bands) return kClabelNoMemory;
    // Masks of the first and the last byte.
    uint8_t firstMask = 0xFF, lastMask = 0xFF;
    if (window) {
        firstMask = static_cast<uint8_t>(0xFF >> (window->left % 8));
        if ((window->right + 1) % 8) lastMask = static_cast<uint8_t>(0xFF << (8 - (window->right + 1) % 8));
    }
    if (width % 8) lastMask &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    RowRun* prev = st.runsA;
    RowRun* cur = st.runsB;
    int nprev = 0;
    for (int y = 0; y < height; ++y) {
        if (st.nWorking > 2 * kLimit) return kClabelNone;
        std::memcpy(st.row, image + static_cast<size_t>(y) * stride, static_cast<size_t>(bytes));
        st.row[0] &= firstMask;
        st.row[bytes - 1] &= lastMask;
        if (tblrow::RowWhite(st.row, 0, bytes - 1)) {
            if (const int rc = st.EndBand(); rc != kClabelOk) return rc;
            nprev = 0;
            continue;
        }
        int ncur = 0;
        tblrow::ForEachRun(st.row, 0, bytes - 1, [&](int a, int b) {
            cur[ncur++] = RowRun{static_cast<uint16_t>(a), static_cast<uint16_t>(b), -1};
        });
        int c = 0;
        if (nprev == 0) {
            for (; c < ncur; ++c)
                if (!st.Open(cur[c], y)) return kClabelNoMemory;
        } else {
            int p = 0;
            bool labelled = false;
            while (p < nprev && c < ncur) {
                if (prev[p].last < cur[c].first) {
                    ++p;
                    continue;
                }
                if (!labelled) {
                    if (cur[c].last < prev[p].first) {
                        if (!st.Open(cur[c], y)) return kClabelNoMemory;
                        ++c;
                        continue;
                    }
                    if (const int rc = st.Append(prev[p].label, cur[c], y); rc != kClabelOk) return rc;
                } else {
                    if (cur[c].last < prev[p].first) {
                        ++c;
                        labelled = false;
                        continue;
                    }
                    st.Unite(cur[c].label, prev[p].label);
                }
                if (prev[p].last <= cur[c].last) {
                    ++p;
                    labelled = true;
                } else {
                    ++c;
                    labelled = false;
                }
            }
            if (labelled) ++c;
            for (; c < ncur; ++c)
                if (!st.Open(cur[c], y)) return kClabelNoMemory;
        }
        std::swap(prev, cur);
        nprev = ncur;
    }
    if (const int rc = st.EndBand(); rc != kClabelOk) return rc;
    if (st.next == 0) return kClabelNone;
    st.bands[st.nBands] = st.next;
    auto* exact = static_cast<ClabelComponent*>(tracked_malloc(sizeof(ClabelComponent) * st.next, kUnit, __LINE__));
    auto* bands = static_cast<int*>(tracked_malloc(sizeof(int) * (st.nBands + 1), kUnit, __LINE__));
    if (!exact || !bands) {
        tracked_free(exact, kUnit, __LINE__);
        tracked_free(bands, kUnit, __LINE__);
        return kClabelNoMemory;
    }
    std::memcpy(exact, st.comps, sizeof(ClabelComponent) * st.next);
    std::memcpy(bands, st.bands, sizeof(int) * (st.nBands + 1));
    // The runs now belong to the exact array.
    for (int i = 0; i < st.next; ++i) st.comps[i].runs = nullptr;
    *labels = exact;
    *count = static_cast<uint16_t>(st.next);
    *groupCount = st.nBands;
    *groups = bands;
    return kClabelOk;
}
