// 8-connected component labelling with a union-find table of provisional
// labels, the label boxes, and the three line image tests (stripes, split
// gaps, stroke band).
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace orient::lines {

namespace {

inline int32_t Find(int32_t* parent, int32_t x) {
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

// Joins two chains; the smaller root stays the root.
inline int32_t merge_labels(int32_t* parent, int32_t a, int32_t b) {
    a = Find(parent, a);
    b = Find(parent, b);
    if (a == b) return a;
    if (a < b) {
        parent[b] = a;
        return a;
    }
    parent[a] = b;
    return b;
}

// Most of a page is background: runs of eight background bytes (no 0) or
// eight empty labels (eight_labels_empty) are passed over at once.
inline bool EightWithoutInk(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) == 0;
}

}  // namespace

int32_t label_components(int32_t width, int32_t height, uint8_t* image, int32_t* map, std::vector<int32_t>* counts,
                         bool* outOfMemory, std::vector<int32_t>* table) {
    if (outOfMemory) *outOfMemory = false;
    // Like every other allocation here, the counts' failure is reported,
    // never thrown.
    try {
        counts->assign(1, 0);
    } catch (const std::bad_alloc&) {
        counts->clear();
        if (outOfMemory) *outOfMemory = true;
        return 0;
    }
    if (width <= 0 || height <= 0) return 0;
    const size_t w = static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) image[x] = image[static_cast<size_t>(height - 1) * w + x] = 255;
    for (int32_t y = 0; y < height; ++y) image[static_cast<size_t>(y) * w] = image[static_cast<size_t>(y) * w + w - 1] = 255;
    if (width <= 2 || height <= 2) {
        std::fill(map, map + w * static_cast<size_t>(height), 0);
        return 0;
    }
    // Pixels that start a label form an independent set of the 8-neighbour
    // grid, so a quarter of the pixels bounds them.
    const size_t room = (w / 2 + 1) * (static_cast<size_t>(height) / 2 + 1) + 2;
    // The table is a quarter of the reduced page: the caller's, kept from
    // call to call (not in thread storage, which would outlast the plug-in
    // when the pipeline unloads it), or made for this call.
    // Left uncleared: an entry is read only after the label it belongs to
    // has been made.
    std::unique_ptr<int32_t[]> parentTable;
    int32_t* parent = nullptr;
    try {
        if (table) {
            if (table->size() < room) table->resize(room);
            parent = table->data();
        } else {
            parentTable.reset(new int32_t[room]);
            parent = parentTable.get();
        }
    } catch (const std::bad_alloc&) {
        std::fill(map, map + w * static_cast<size_t>(height), 0);
        if (outOfMemory) *outOfMemory = true;
        return 0;
    }
    // Every label is written by the scan (no clearing pass first): the
    // outermost rows and columns are background.
    std::fill(map, map + w, 0);
    std::fill(map + static_cast<size_t>(height - 1) * w, map + static_cast<size_t>(height) * w, 0);
    int32_t next = 1;
    for (int32_t y = 1; y < height - 1; ++y) {
        const uint8_t* row = image + static_cast<size_t>(y) * w;
        int32_t* m = map + static_cast<size_t>(y) * w;
        const int32_t* up = m - w;
        m[0] = m[w - 1] = 0;
        for (int32_t x = 1; x < width - 1; ++x) {
            if (row[x] != 0) {
                m[x] = 0;
                while (x + 9 <= width - 1 && EightWithoutInk(row + x + 1)) {
                    std::memset(m + x + 1, 0, 8 * sizeof(int32_t));
                    x += 8;
                }
                continue;
            }
            int32_t l;
            if (up[x]) l = up[x];
            else if (m[x - 1]) l = up[x + 1] ? merge_labels(parent, m[x - 1], up[x + 1]) : m[x - 1];
            else if (up[x - 1]) l = up[x + 1] ? merge_labels(parent, up[x - 1], up[x + 1]) : up[x - 1];
            else if (up[x + 1]) l = up[x + 1];
            else {
                l = next;
                parent[next] = next;
                ++next;
            }
            m[x] = l;
        }
    }
    // Final numbers in the order of each set's smallest provisional label.
    int32_t n = 0;
    // A parent is never larger than its child, so walking up the labels
    // finds every parent already numbered.
    for (int32_t i = 1; i < next; ++i) parent[i] = parent[i] == i ? -(++n) : parent[parent[i]];
    try {
        counts->assign(static_cast<size_t>(n) + 1, 0);
    } catch (const std::bad_alloc&) {
        std::fill(map, map + w * static_cast<size_t>(height), 0);
        if (outOfMemory) *outOfMemory = true;
        return 0;
    }
    int32_t* c = counts->data();
    const size_t total = w * static_cast<size_t>(height);
    // Runs of one provisional label are renumbered and counted at once.
    for (size_t i = 0; i < total;) {
        if (i + 8 <= total && eight_labels_empty(map + i)) {
            i += 8;
            continue;
        }
        const int32_t l = map[i];
        if (!l) {
            ++i;
            continue;
        }
        const int32_t f = -parent[l];
        size_t j = i;
        while (j < total && map[j] == l) map[j++] = f;
        c[f] += static_cast<int32_t>(j - i);
        i = j;
    }
    return n;
}

void label_boxes(int32_t count, int32_t height, int32_t width, const int32_t* map, int32_t* boxes) {
    for (int32_t k = 0; k < count; ++k) {
        boxes[k * 4] = width;
        boxes[k * 4 + 1] = height;
        boxes[k * 4 + 2] = 0;
        boxes[k * 4 + 3] = 0;
    }
    for (int32_t y = 0; y < height; ++y) {
        const int32_t* m = map + static_cast<size_t>(y) * static_cast<size_t>(width);
        // Runs of one label widen its box once.
        for (int32_t x = 0; x < width;) {
            if (x + 8 <= width && eight_labels_empty(m + x)) {
                x += 8;
                continue;
            }
            const int32_t k = m[x];
            const int32_t from = x;
            while (x < width && m[x] == k) ++x;
            if (k <= 0 || k > count) continue;
            int32_t* b = boxes + (k - 1) * 4;
            if (from < b[0]) b[0] = from;
            if (x - 1 > b[2]) b[2] = x - 1;
            if (y < b[1]) b[1] = y;
            b[3] = y;
        }
    }
}

// ---- Line image tests ----

namespace {

// A line test's working array: on the stack up to kInline elements (a
// line's length or thickness on the reduced page), from the heap beyond.
template <typename T, size_t kInline>
class LabellingLineArray {
public:
    // n elements, uninitialised; null without memory.
    T* Make(size_t n) {
        if (n <= kInline) return inline_;
        try {
            heap_.resize(n);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return heap_.data();
    }

private:
    T inline_[kInline];
    std::vector<T> heap_;
};

}  // namespace

int32_t check_stripe_pattern(const uint8_t* const* rows, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w <= 0 || h <= 0) return 0;
    const bool across = w > h;
    const int32_t n = across ? w : h, thickness = across ? h : w;
    LabellingLineArray<uint8_t, 4096> occupied;
    uint8_t* occ = occupied.Make(static_cast<size_t>(n));
    if (!occ) return kNoMemory;
    if (across) {
        std::memset(occ, 0, static_cast<size_t>(n));
        for (int32_t y = y1; y <= y2; ++y) {
            const uint8_t* r = rows[y];
            for (int32_t x = x1; x <= x2; ++x) occ[x - x1] |= r[x] == 0;
        }
    } else {
        for (int32_t y = y1; y <= y2; ++y) {
            const uint8_t* r = rows[y];
            uint8_t any = 0;
            for (int32_t x = x1; x <= x2 && !any; ++x) any = r[x] == 0;
            occ[y - y1] = any;
        }
    }
    // The runs of occupied positions: a run ending within 1.5 thicknesses of
    // the start of the fourth run before it counts. The starts of the last
    // five runs are enough.
    int32_t starts[5] = {};
    int32_t runs = 0, c = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!occ[i]) continue;
        if (i == 0 || !occ[i - 1]) starts[runs % 5] = i;
        if (i == n - 1 || !occ[i + 1]) {
            if (runs >= 4 && i - starts[(runs - 4) % 5] < 1.5 * thickness) ++c;
            ++runs;
        }
    }
    return (c > 5 || c > 0.5 * runs) ? -1 : 0;
}

namespace {

using LabellingProfile = LabellingLineArray<int64_t, 512>;

// The ink profile across the region's shorter side (per column when the
// region is narrower than tall, else per row): its length, with the
// profile in *p; -1 without memory.
int32_t InkProfile(const uint8_t* const* rows, int32_t x1, int32_t y1, int32_t x2, int32_t y2, LabellingProfile* buffer,
                   int64_t** p) {
    const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
    const int32_t n = std::max(std::min(w, h), 0);
    int64_t* q = buffer->Make(static_cast<size_t>(n));
    if (!q) return -1;
    *p = q;
    if (w < h) {
        std::fill(q, q + n, 0);
        for (int32_t y = y1; y <= y2; ++y) {
            const uint8_t* r = rows[y] + x1;
            for (int32_t x = 0; x < w; ++x) q[x] += 255 - r[x];
        }
    } else {
        for (int32_t y = y1; y <= y2; ++y) {
            const uint8_t* r = rows[y];
            int64_t s = 0;
            for (int32_t x = x1; x <= x2; ++x) s += 255 - r[x];
            q[y - y1] = s;
        }
    }
    return n;
}

// Peak, threshold and shoulders of a profile of n values; false when there
// is no ink or no pair of shoulders.
bool Shoulders(const int64_t* s, int32_t n, int64_t* d, int64_t* t, int32_t* left, int32_t* right) {
    const int32_t last = n - 1;
    *d = 0;
    for (int32_t i = 0; i <= last; ++i) *d = std::max(*d, s[i]);
    if (*d <= 0) return false;
    *t = static_cast<int64_t>(static_cast<double>(*d) * 0.2);
    int32_t i = 1;
    for (; i < last; ++i)
        if (s[i - 1] >= 2 * *t && s[i] < s[i - 1]) break;
    *left = i - 1;
    int32_t k = last - 1;
    for (; k > 0; --k)
        if (s[k] >= 2 * *t && s[k - 1] < s[k]) break;
    *right = k;
    return *right >= *left;
}

}  // namespace

int32_t smoothed_gap_test(const uint8_t* const* rows, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* found) {
    *found = 0;
    LabellingProfile profile, smoothed;
    int64_t* p = nullptr;
    const int32_t n = InkProfile(rows, x1, y1, x2, y2, &profile, &p);
    if (n < 0) return kNoMemory;
    if (n == 0) return kOverflow;
    int64_t* s = smoothed.Make(static_cast<size_t>(n));
    if (!s) return kNoMemory;
    std::copy(p, p + n, s);
    for (int32_t i = 1; i < n - 1; ++i) s[i] = (p[i - 1] + 2 * p[i] + p[i + 1]) / 4;
    int64_t d, t;
    int32_t left, right;
    if (!Shoulders(s, n, &d, &t, &left, &right)) return kOverflow;
    int64_t m = d;
    int32_t g = left;
    for (int32_t i = left; i <= right; ++i)
        if (s[i] < m) {
            m = s[i];
            g = i;
        }
    if (m > t) return 0;
    int64_t L = 0, R = 0;
    for (int32_t i = left; i <= g; ++i) L = std::max(L, s[i]);
    for (int32_t i = g; i <= right; ++i) R = std::max(R, s[i]);
    const double fifth = static_cast<double>(d) * 0.2;
    if (m == 0) *found = L >= 2 * fifth && R >= 2 * fifth;
    else *found = m <= 0.2 * static_cast<double>(L) && m <= 0.2 * static_cast<double>(R);
    return 0;
}

int32_t plain_gap_test(const uint8_t* const* rows, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* found) {
    *found = 0;
    LabellingProfile profile;
    int64_t* p = nullptr;
    const int32_t n = InkProfile(rows, x1, y1, x2, y2, &profile, &p);
    if (n < 0) return kNoMemory;
    if (n == 0) return kOverflow;
    int64_t d, t;
    int32_t left, right;
    if (!Shoulders(p, n, &d, &t, &left, &right)) return kOverflow;
    int64_t m = d;
    for (int32_t i = left; i <= right; ++i) m = std::min(m, p[i]);
    *found = m <= d / 20;
    return 0;
}

int32_t has_split_gap(const uint8_t* const* rows, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t found = 0;
    smoothed_gap_test(rows, x1, y1, x2, y2, &found);
    if (found) return 1;
    const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (w > h) {
        if (w <= 6 * h) {
            plain_gap_test(rows, x1, y1, x1 + w / 2, y2, &found);
            if (!found) plain_gap_test(rows, x2 - w / 2, y1, x2, y2, &found);
        } else {
            smoothed_gap_test(rows, x1, y1, x1 + w / 3, y2, &found);
            if (!found) smoothed_gap_test(rows, x2 - w / 3, y1, x2, y2, &found);
        }
    } else {
        if (h <= 6 * w) {
            plain_gap_test(rows, x1, y1, x2, y1 + h / 2, &found);
            if (!found) plain_gap_test(rows, x1, y2 - h / 2, x2, y2, &found);
        } else {
            smoothed_gap_test(rows, x1, y1, x2, y1 + h / 3, &found);
            if (!found) smoothed_gap_test(rows, x1, y2 - h / 3, x2, y2, &found);
        }
    }
    return found ? 1 : 0;
}

int32_t measure_stroke_band(int32_t width, const uint8_t* pixels, int32_t height, int32_t scale, float* value) {
    if (width <= 0 || height <= 0) return 0;
    const bool alongRows = width > height;
    const int32_t n = alongRows ? height : width;
    std::vector<int32_t> count;
    try {
        count.assign(static_cast<size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    const size_t w = static_cast<size_t>(width);
    if (alongRows) {
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* r = pixels + y * w;
            int32_t c = r[0] == 0;
            for (int32_t x = 1; x < width; ++x) c += r[x] == 0 && r[x - 1] != 0;
            count[y] = c;
        }
    } else {
        const uint8_t* r0 = pixels;
        for (int32_t x = 0; x < width; ++x) count[x] = r0[x] == 0;
        for (int32_t y = 1; y < height; ++y) {
            const uint8_t* r = pixels + y * w;
            const uint8_t* u = r - w;
            for (int32_t x = 0; x < width; ++x) count[x] += r[x] == 0 && u[x] != 0;
        }
    }
    int32_t M = 0;
    for (int32_t c : count) M = std::max(M, c);
    const int32_t t = static_cast<int32_t>(M * 0.5);
    int32_t a = 0, b = n - 1;
    while (a < n && count[a] < t) ++a;
    while (b >= 0 && count[b] < t) --b;
    *value = static_cast<float>((b - a + 1) * scale);
    return 0;
}

}  // namespace orient::lines
