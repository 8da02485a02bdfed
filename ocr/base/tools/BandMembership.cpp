/*
 * Groups boxes into column and line bands by projecting them onto the two axes. AddTriangle sums
 * the boxes into a profile, Runs cuts it into bands, BandOf finds the band under a box's centre,
 * and MemberLists turns these band numbers into one list per box. The x runs are used as they are,
 * while the y runs are first joined into groups. Each list is a separate tracked allocation that
 * the caller owns on success; on failure they are all released here.
 */
#include "ocr/base/tools/BandMembership.h"

#include "ocr/base/tools/ToolsBuffer.h"
#include "ocr/base/tools/ToolsStatus.h"

#include <algorithm>

using ocr::tools::kToolNoMemory;
using ocr::tools::kToolOk;
using ocr::tools::TrackedBuffer;

namespace {

constexpr const char* kUnit = "bandmember";

struct Band {
    int start, end, peak;  // inclusive positions; the first maximum
};

// A triangle centred on the box's centre c with half width h = extent / 8:
// positions c - h .. c - 1 get 0 .. h - 1, positions c .. c + h get h .. 0;
// a box narrower than 8 adds 1 at c.
void AddTriangle(int32_t* profile, int length, int a1, int a2) {
    // The box 10..41 gives c = 25 and h = 32 / 8 = 4: positions 21..24 get 0, 1, 2, 3 and 25..29
    // get 4, 3, 2, 1, 0. The outer zeros leave a nonzero stretch of only 22..28, so boxes that
    // merely touch at their edges do not share a run.
    const int c = (a1 + a2) / 2, h = (a2 - a1 + 1) / 8;
    auto add = [&](int pos, int v) {
        if (pos >= 0 && pos < length) profile[pos] += v;
    };
    // With h = 0 the loops below would add only a zero, and a narrow box would leave no run at its
    // own centre.
    if (h == 0) {
        add(c, 1);
        return;
    }
    for (int i = 0; i < h; ++i) add(c - h + i, i);
    for (int i = 0; i <= h; ++i) add(c + i, h - i);
}

// The runs of nonzero values of a profile, up to kBandRunLimit.
int Runs(const int32_t* profile, int length, Band* runs) {
    // Runs are stored in ascending order with at least one zero between them; the binary search in
    // BandOf depends on that.
    int n = 0, start = -1, peak = 0;
    for (int x = 0; x < length && n < kBandRunLimit; ++x) {
        if (profile[x]) {
            if (start < 0) start = x, peak = x;
            if (profile[x] > profile[peak]) peak = x;
        } else if (start >= 0) {
            runs[n++] = Band{start, x - 1, peak};
            start = -1;
        }
    }
    return n;
}

int BandOf(const Band* bands, int n, int pos) {
    const Band* hit = std::lower_bound(bands, bands + n, pos, [](const Band& b, int p) { return b.end < p; });
    return (hit != bands + n && hit->start <= pos) ? static_cast<int>(hit - bands) : -1;
}

// Per box, a new list of the boxes of its band (by `bandOf`), or null.
bool MemberLists(uint16_t count, const int* bandOf, int bands, uint16_t** lists, uint16_t* counts) {
    // A counting sort. Counts go two slots up, so after the sums start[b + 1] is where band b
    // begins; filling moves it on to the band's end. For bands of 2 and 1 boxes, start goes from
    // 0, 0, 2, 3 to 0, 2, 3, 3, and band b then spans start[b] to start[b + 1].
    TrackedBuffer<uint32_t> start{kUnit};
    TrackedBuffer<uint16_t> members{kUnit};
    if (!start.Reserve(static_cast<size_t>(bands) + 2, 0, true) || !members.Reserve(std::max<size_t>(count, 1), 0))
        return false;
    for (uint16_t i = 0; i < count; ++i)
        if (bandOf[i] >= 0) ++start[static_cast<size_t>(bandOf[i]) + 2];
    for (int b = 0; b < bands; ++b) start[static_cast<size_t>(b) + 2] += start[static_cast<size_t>(b) + 1];
    for (uint16_t i = 0; i < count; ++i)
        if (bandOf[i] >= 0) members[start[static_cast<size_t>(bandOf[i]) + 1]++] = i;
    for (uint16_t i = 0; i < count; ++i) {
        lists[i] = nullptr;
        counts[i] = 0;
        if (bandOf[i] < 0) continue;
        const uint32_t first = start[static_cast<size_t>(bandOf[i])], end = start[static_cast<size_t>(bandOf[i]) + 1];
        // Every box gets its own copy, so each list can be freed alone. It holds at least one
        // entry, the box itself, and its indices ascend.
        auto* list = static_cast<uint16_t*>(tracked_malloc(sizeof(uint16_t) * (end - first), kUnit, __LINE__));
        if (!list) return false;
        std::copy(members.data() + first, members.data() + end, list);
        lists[i] = list;
        counts[i] = static_cast<uint16_t>(end - first);
    }
    return true;
}

void FreeLists(uint16_t count, uint16_t** lists, uint16_t* counts) {
    for (uint16_t i = 0; i < count; ++i) {
        if (lists[i]) tracked_free(lists[i], kUnit, __LINE__);
        lists[i] = nullptr;
        counts[i] = 0;
    }
}

}  // namespace

int rect_band_membership(const LabelRect* rects, uint16_t count, int width, int height, int groupGap,
                         uint16_t** firstLists, uint16_t* firstCounts, uint16_t** secondLists,
                         uint16_t* secondCounts) {
    // Must come before any return: FreeLists walks both sets completely, even when MemberLists
    // stopped before it reached some entries.
    for (uint16_t i = 0; i < count; ++i) {
        firstLists[i] = secondLists[i] = nullptr;
        firstCounts[i] = secondCounts[i] = 0;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    TrackedBuffer<int32_t> px{kUnit}, py{kUnit};
    TrackedBuffer<Band> xRuns{kUnit}, yRuns{kUnit};
    TrackedBuffer<int> xOf{kUnit}, yOf{kUnit};
    const size_t n = std::max<size_t>(count, 1);
    if (!px.Reserve(static_cast<size_t>(width) + 1, 0, true) || !py.Reserve(static_cast<size_t>(height) + 1, 0, true) ||
        !xRuns.Reserve(kBandRunLimit, 0) || !yRuns.Reserve(kBandRunLimit, 0) || !xOf.Reserve(n, 0) ||
        !yOf.Reserve(n, 0))
        return kToolNoMemory;
    for (uint16_t i = 0; i < count; ++i) {
        AddTriangle(px.data(), width, rects[i].x1, rects[i].x2);
        AddTriangle(py.data(), height, rects[i].y1, rects[i].y2);
    }
    const int nx = Runs(px.data(), width, xRuns.data());
    const int ny = Runs(py.data(), height, yRuns.data());
    // Line bands: y runs closer than the gap form one group.
    int groups = 0;
    // Joins in place; the write index never passes k, and the order stays ascending. With groupGap
    // 5, runs 10..12 and 16..20 differ by 4 and become 10..20, while a run starting at 25 differs
    // by 5 and opens a new group.
    for (int k = 0; k < ny; ++k) {
        if (groups && yRuns[static_cast<size_t>(k)].start - yRuns[static_cast<size_t>(groups - 1)].end < groupGap)
            yRuns[static_cast<size_t>(groups - 1)].end = yRuns[static_cast<size_t>(k)].end;
        else
            yRuns[static_cast<size_t>(groups++)] = yRuns[static_cast<size_t>(k)];
    }
    // The centre must be computed exactly as in AddTriangle, because that is the position where
    // the box is sure to have added a nonzero value.
    for (uint16_t i = 0; i < count; ++i) {
        xOf[i] = BandOf(xRuns.data(), nx, (rects[i].x1 + rects[i].x2) / 2);
        yOf[i] = BandOf(yRuns.data(), groups, (rects[i].y1 + rects[i].y2) / 2);
    }
    if (!MemberLists(count, xOf.data(), nx, firstLists, firstCounts) ||
        !MemberLists(count, yOf.data(), groups, secondLists, secondCounts)) {
        FreeLists(count, firstLists, firstCounts);
        FreeLists(count, secondLists, secondCounts);
        return kToolNoMemory;
    }
    return kToolOk;
}

int rect_band_membership2(const LabelRect* rects, uint16_t count, int width, int height, int groupGap,
                          uint16_t** firstLists, uint16_t* firstCounts, uint16_t** secondLists,
                          uint16_t* secondCounts) {
    return rect_band_membership(rects, count, width, height, groupGap, firstLists, firstCounts, secondLists,
                                secondCounts);
}
