// The labeller works on runs: each window row is copied with its edge bytes
// masked to the window, cut into runs of ink, and each run takes the label
// of a run of the row above that touches it (8-connected: one column of
// overlap to either side), uniting the labels of every other run it
// touches. A run that touches none starts a provisional label, so a row
// never starts more labels than it has runs, which the capacity bounds.
// Boxes are kept per provisional label and folded once per pass. With a
// label image, each run's provisional label is written into its row and
// replaced by the component number after the pass.
#include "imaging/bitmap/CABitmapLabel.h"

#include "imaging/bitmap/BitmapRoutines.h"
#include "imaging/bitmap/CABitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kMaxLabels = 64000;

struct Run {
    int32_t first;
    int32_t last;
    uint16_t label;
};

struct ProvisionalBox {
    uint16_t x1, y1, x2, y2;
};

template <typename T>
T* Allocate(size_t count) {
    return static_cast<T*>(std::malloc(count * sizeof(T)));
}

// The work memory of one call, freed on every way out.
struct Work {
    uint16_t* parent = nullptr;      // C + 1 entries
    ProvisionalBox* boxes = nullptr; // C + 1 entries
    Run* runs[2] = {nullptr, nullptr};
    uint8_t* row = nullptr;          // the window's bytes of one row and a zero byte
    uint16_t* inkRows = nullptr;     // one flag per image row and a guard on each side
    ~Work() {
        std::free(parent);
        std::free(boxes);
        std::free(runs[0]);
        std::free(runs[1]);
        std::free(row);
        std::free(inkRows);
    }
};

inline int32_t LeadingZeros8(uint32_t byte) { return __builtin_clz(byte) - 24; }

// The runs of ink in the row buffer (n bytes and a zero byte), in columns
// counted from firstColumn.
int32_t FindRuns(const uint8_t* buf, int32_t n, int32_t firstColumn, Run* out) {
    int32_t count = 0;
    int32_t i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, buf + i, sizeof word);
            if (word) break;
            i += 8;
        }
        while (i < n && !buf[i]) ++i;
        if (i >= n) break;
        // Bits of byte i from bit 7 - bit on are known to be examined.
        int32_t bit = LeadingZeros8(buf[i]);
        while (true) {
            const int32_t first = i * 8 + bit;
            // The first clear bit at or after first (the zero byte ends the row).
            uint32_t clear = ~static_cast<uint32_t>(buf[i]) & (0xFFu >> bit) & 0xFFu;
            while (!clear) {
                ++i;
                clear = ~static_cast<uint32_t>(buf[i]) & 0xFFu;
            }
            const int32_t end = i * 8 + LeadingZeros8(clear);
            out[count++] = {firstColumn + first, firstColumn + end - 1, 0};
            // The next set bit in the same byte, if any.
            const int32_t endBit = end - i * 8;
            const uint32_t rest = endBit >= 8 ? 0 : static_cast<uint32_t>(buf[i]) & (0xFFu >> endBit);
            if (!rest) {
                ++i;
                break;
            }
            bit = LeadingZeros8(rest);
        }
    }
    return count;
}

uint16_t Root(uint16_t* parent, uint16_t label) {
    while (parent[label]) {
        const uint16_t up = parent[label];
        if (parent[up]) parent[label] = parent[up];  // halve the path; parents stay smaller
        label = up;
    }
    return label;
}

void Unite(uint16_t* parent, uint16_t a, uint16_t b) {
    a = Root(parent, a);
    b = Root(parent, b);
    if (a == b) return;
    if (a < b)
        parent[b] = a;
    else
        parent[a] = b;
}

struct Window {
    int32_t x0, y0, x1, y1;
};

struct PassResult {
    bool stoppedEarly;
    int32_t nextRow;
    int32_t provisional;  // P
    int32_t components;   // K
};

// Copies row y's window bytes into w.row with the bits outside the window
// cleared, followed by a zero byte.
void MaskWindowEdges(const CABitmap& bitmap, const Window& win, int32_t y, uint8_t* row) {
    const int32_t b0 = win.x0 / 8, n = win.x1 / 8 - b0 + 1;
    std::memcpy(row, bitmap.bits + static_cast<ptrdiff_t>(y) * bitmap.stride + b0, static_cast<size_t>(n));
    row[0] &= static_cast<uint8_t>(0xFF >> (win.x0 % 8));
    row[n - 1] &= static_cast<uint8_t>(0xFF << (7 - win.x1 % 8));
    row[n] = 0;
}

PassResult ScanLabelRows(const CABitmap& bitmap, const Window& win, int32_t start, int32_t capacity, Work& w,
                         CABitmap* labelImage) {
    const int32_t half = (win.x1 - win.x0 + 2) / 2;
    const int32_t limit = capacity - half;
    const int32_t b0 = win.x0 / 8, n = win.x1 / 8 - b0 + 1;
    const uint16_t* ink = w.inkRows + 1;
    Run* prev = w.runs[0];
    Run* cur = w.runs[1];
    int32_t prevCount = 0;
    int32_t P = 0;
    PassResult r{false, 0, 0, 0};
    for (int32_t j = start; j <= win.y1 + 1; ++j) {
        if (static_cast<uint16_t>(P) > static_cast<uint16_t>(limit)) {
            r.stoppedEarly = true;
            r.nextRow = j - 1;
            break;
        }
        if (j > win.y1 || !ink[j]) {
            prevCount = 0;
            continue;
        }
        MaskWindowEdges(bitmap, win, j, w.row);
        const int32_t count = FindRuns(w.row, n, b0 * 8, cur);
        int32_t k = 0;
        for (int32_t c = 0; c < count; ++c) {
            Run& run = cur[c];
            while (k < prevCount && prev[k].last < run.first - 1) ++k;
            uint16_t label = 0;
            for (int32_t m = k; m < prevCount && prev[m].first <= run.last + 1; ++m) {
                if (!label)
                    label = prev[m].label;
                else
                    Unite(w.parent, label, prev[m].label);
            }
            if (!label) {
                label = static_cast<uint16_t>(++P);
                w.parent[label] = 0;
                w.boxes[label] = {static_cast<uint16_t>(run.first), static_cast<uint16_t>(j),
                                  static_cast<uint16_t>(run.last), static_cast<uint16_t>(j)};
            } else {
                ProvisionalBox& b = w.boxes[label];
                b.x1 = std::min<uint16_t>(b.x1, static_cast<uint16_t>(run.first));
                b.x2 = std::max<uint16_t>(b.x2, static_cast<uint16_t>(run.last));
                b.y2 = static_cast<uint16_t>(j);
            }
            run.label = label;
            if (labelImage) {
                uint16_t* out = reinterpret_cast<uint16_t*>(labelImage->bits +
                                                            static_cast<ptrdiff_t>(j - win.y0) * labelImage->stride);
                std::fill(out + (run.first - win.x0), out + (run.last - win.x0) + 1, label);
            }
        }
        std::swap(prev, cur);
        prevCount = count;
    }
    // Parents are smaller than their children, so one ascending walk turns
    // every entry into its component number, in order of first pixels.
    int32_t K = 0;
    for (int32_t L = 1; L <= P; ++L)
        w.parent[L] = w.parent[L] == 0 ? static_cast<uint16_t>(++K) : w.parent[w.parent[L]];
    r.provisional = P;
    r.components = K;
    return r;
}

// Widens boxes first..first + K - 1 of the array over the provisional boxes.
void CollectLabelBoxes(const Work& w, const PassResult& pass, ComponentBox* boxes, int32_t first) {
    for (int32_t i = 0; i < pass.components; ++i) boxes[first + i] = {32767, 32767, 0, 0, first + i, 0};
    for (int32_t L = 1; L <= pass.provisional; ++L) {
        ComponentBox& b = boxes[first + w.parent[L] - 1];
        const ProvisionalBox& p = w.boxes[L];
        b.left = std::min(b.left, p.x1);
        b.top = std::min(b.top, p.y1);
        b.right = std::max(b.right, p.x2);
        b.bottom = std::max(b.bottom, p.y2);
    }
}

// Labels the clipped window; with a label image, in one pass only.
int LabelWindow(const CABitmap& bitmap, const ABRect& rect, LabelResult* result, CABitmap* labelImage) {
    *result = LabelResult{};
    ABRect clipped;
    bitmap.GetClippedRect(&clipped, rect);
    const Window win{clipped.left, clipped.top, clipped.right, clipped.bottom};
    if (labelImage) {
        const int32_t w = std::max(win.x1 - win.x0 + 1, 1), h = std::max(win.y1 - win.y0 + 1, 1);
        if (labelImage->Create(w, h, 16, 0) != 0) return -1;
    }
    // A window left empty by the clipping, or a bitmap without pixels, has
    // no components.
    if (win.x1 < win.x0 || win.y1 < win.y0 || !bitmap.bits || bitmap.width <= 0 || bitmap.height <= 0) {
        auto* boxes = static_cast<ComponentBox*>(std::calloc(1, sizeof(ComponentBox)));
        if (!boxes) return -1;
        *result = {win.x0, win.y0, win.x1, win.y1, boxes, 0, 0, 0};
        return 0;
    }
    const int64_t half = (win.x1 - win.x0 + 2) / 2;
    const auto capacity =
        static_cast<int32_t>(std::min<int64_t>(kMaxLabels, half * ((win.y1 - win.y0 + 2) / 2 + 1)));
    const int32_t rowBytes = win.x1 / 8 - win.x0 / 8 + 1;

    Work w;
    w.parent = Allocate<uint16_t>(static_cast<size_t>(capacity) + 1);
    w.boxes = Allocate<ProvisionalBox>(static_cast<size_t>(capacity) + 1);
    w.runs[0] = Allocate<Run>(static_cast<size_t>(half) + 1);
    w.runs[1] = Allocate<Run>(static_cast<size_t>(half) + 1);
    w.row = Allocate<uint8_t>(static_cast<size_t>(rowBytes) + 1);
    w.inkRows = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(bitmap.height) + 2, sizeof(uint16_t)));
    if (!w.parent || !w.boxes || !w.runs[0] || !w.runs[1] || !w.row || !w.inkRows) return -1;
    MarkInkRows(bitmap, win.y0, w.inkRows + 1, win.x0, win.x1, win.y1);

    ComponentBox* boxes = nullptr;
    int32_t total = 0;
    int32_t start = win.y0;
    while (true) {
        const PassResult pass = ScanLabelRows(bitmap, win, start, capacity, w, labelImage);
        auto* grown = static_cast<ComponentBox*>(
            std::realloc(boxes, (static_cast<size_t>(total) + pass.components + 1) * sizeof(ComponentBox)));
        if (!grown) {
            std::free(boxes);
            return -1;
        }
        boxes = grown;
        CollectLabelBoxes(w, pass, boxes, total + 1);
        total += pass.components;
        if (labelImage) {
            // Provisional labels become component numbers; one pass only.
            for (int32_t y = 0; y < labelImage->height; ++y) {
                auto* row = reinterpret_cast<uint16_t*>(labelImage->bits +
                                                        static_cast<ptrdiff_t>(y) * labelImage->stride);
                for (int32_t x = 0; x < labelImage->width; ++x)
                    if (row[x]) row[x] = w.parent[row[x]];
            }
            break;
        }
        if (!pass.stoppedEarly) break;
        if (pass.nextRow <= start) {
            // One row alone needs more labels than a pass can hold (a window
            // over 64000 columns of dense noise): the next pass would stop
            // at the same row again, so give up instead of looping.
            std::free(boxes);
            return -1;
        }
        start = pass.nextRow;
    }
    boxes[0] = ComponentBox{};
    *result = {win.x0, win.y0, win.x1, win.y1, boxes, total, LargestBoxArea(total, boxes), 0};
    return 0;
}

}  // namespace

int LabelBoxes(const CABitmap& bitmap, LabelResult* result, const ABRect& rect) {
    return LabelWindow(bitmap, rect, result, nullptr);
}

int LabelBoxesAll(const CABitmap& bitmap, LabelResult* result) {
    ABRect all;
    all.Set(0, 0, bitmap.width - 1, bitmap.height - 1);
    return LabelWindow(bitmap, all, result, nullptr);
}

int LabelBoxesInfo(const CABitmapInfo* info, const int32_t* area, LabelResult* result) {
    CABitmap view;
    view.AttachInfo(*info);
    ABRect rect;
    if (area) {
        rect.Set(area[0], area[1], area[0] + area[2] - 1, area[1] + area[3] - 1);
    } else {
        rect.Set(0, 0, info->width - 1, info->height - 1);
    }
    return LabelWindow(view, rect, result, nullptr);
}

int LabelImage(const CABitmap& bitmap, LabelResult* result, CABitmap* labelImage, const ABRect& rect) {
    const int rc = LabelWindow(bitmap, rect, result, labelImage);
    if (rc != 0) labelImage->Release();
    return rc;
}

int LabelImageAll(const CABitmap& bitmap, LabelResult* result, CABitmap* labelImage) {
    ABRect all;
    all.Set(0, 0, bitmap.width - 1, bitmap.height - 1);
    return LabelImage(bitmap, result, labelImage, all);
}

int FreeLabelResult(LabelResult* result) {
    std::free(result->components);
    *result = LabelResult{};
    return 0;
}
