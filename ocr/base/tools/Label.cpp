#include "ocr/base/tools/Label.h"

#include "ocr/base/tools/ToolsBuffer.h"
#include "ocr/base/tools/ToolsStatus.h"

#include <algorithm>
#include <cstring>

using ocr::tools::kToolNoMemory;
using ocr::tools::kToolNothing;
using ocr::tools::kToolOk;
using ocr::tools::TrackedBuffer;

namespace {

constexpr const char* kLabelUnit = "clabel";

constexpr size_t kLimitAll = 0x60000;
constexpr size_t kMaxKept = 0x7FFF;
constexpr size_t kMaxKeptDots = 0xFFFF;

struct Run {
    int32_t start, end;  // inclusive columns
    int32_t label;       // provisional label
};

// A provisional label of the open band: parent (-1 for a root), the
// component position it was given in the flush, and its own box.
struct Provisional {
    int32_t parent;
    int32_t pos;
    int32_t x1, y1, x2, y2;
};

struct Component {
    int32_t x1, y1, x2, y2;
};

struct Options {
    bool keepDots = false;
    bool limited = false;    // the fixed-limit engine: code 8 past `limit`
    size_t limit = 0;        // component limit of the fixed-limit engine
    bool emptyBands = false;  // every band with labels gets a band-index entry
    bool map = false;        // keep a per-pixel label map
};

// One labelling: the work row, the two run lists, the provisional pool of
// the open band, the component table, the band index and the optional map.
class Labeller {
public:
    Labeller(const uint8_t* image, int width, int height, int stride, const LabelWindow* window, const Options& o)
        : image_(image), width_(width), height_(height), stride_(stride), window_(window), o_(o) {}

    // Labels the image: 0, 1 without memory, 8 past the fixed limit.
    int Label();

    // Keeps only the `keep` largest components by box area (equal areas by
    // position), in position order, and renumbers them, band index and map
    // too. 0 or 1.
    int KeepLargest(size_t keep);

    TrackedBuffer<Component> comps{kLabelUnit};
    size_t count = 0;
    TrackedBuffer<int32_t> bands{kLabelUnit};
    size_t bandCount = 0;  // entries written, without the closing total
    TrackedBuffer<uint32_t> map{kLabelUnit};

private:
    size_t ExtractRuns(Run* runs) const;
    int Connect(size_t nPrev, size_t nCur, int32_t y);
    int Flush(int32_t firstRow, int32_t lastRow);
    bool NewLabel(Run& run, int32_t y);
    int32_t Root(int32_t l) const {
        while (pool_[static_cast<size_t>(l)].parent >= 0) l = pool_[static_cast<size_t>(l)].parent;
        return l;
    }
    void Join(int32_t a, int32_t b) {
        int32_t ra = Root(a), rb = Root(b);
        if (ra == rb) return;
        if (ra > rb) std::swap(ra, rb);
        pool_[static_cast<size_t>(rb)].parent = ra;
    }
    bool IsDot(size_t pos) const {
        const Component& c = comps[pos];
        return c.x1 == c.x2 && c.y1 == c.y2;
    }

    const uint8_t* image_;
    int width_, height_, stride_;
    const LabelWindow* window_;
    Options o_;
    size_t rowBytes_ = 0;
    TrackedBuffer<uint8_t> work_{kLabelUnit};
    TrackedBuffer<Run> prev_{kLabelUnit}, cur_{kLabelUnit};
    TrackedBuffer<Provisional> pool_{kLabelUnit};
    size_t poolCount_ = 0;
};

// The runs of the work row, left to right, 64 pixels at a time: blank
// stretches are skipped a word at a time, and within a word each run's start
// and length come from counting leading zeros and ones; a run ending on a
// word's last pixel is continued by the next word's first.
size_t Labeller::ExtractRuns(Run* runs) const {
    const uint8_t* row = work_.data();
    size_t n = 0;
    const size_t words = (rowBytes_ + 7) / 8;
    for (size_t w = 0; w < words; ++w) {
        uint64_t v;
        std::memcpy(&v, row + w * 8, 8);
        if (!v) continue;
        v = __builtin_bswap64(v);  // the leftmost pixel in the top bit
        int32_t x = static_cast<int32_t>(w * 64);
        while (v) {
            const int gap = __builtin_clzll(v);
            v <<= gap;
            x += gap;
            const uint64_t inverse = ~v;
            const int length = inverse ? __builtin_clzll(inverse) : 64;
            if (n && runs[n - 1].end + 1 == x)
                runs[n - 1].end = x + length - 1;
            else
                runs[n++] = Run{x, x + length - 1, -1};
            x += length;
            v = length == 64 ? 0 : v << length;
        }
    }
    return n;
}

bool Labeller::NewLabel(Run& run, int32_t y) {
    run.label = static_cast<int32_t>(poolCount_);
    pool_[poolCount_++] = Provisional{-1, -1, run.start, y, run.end, y};
    return true;
}

// Joins the runs of row y to those of the previous row, 8-connected, in one
// left-to-right sweep over both lists.
int Labeller::Connect(size_t nPrev, size_t nCur, int32_t y) {
    Run* prev = prev_.data();
    Run* cur = cur_.data();
    size_t p = 0, c = 0;
    bool labelled = false;
    while (c < nCur) {
        Run& run = cur[c];
        if (p >= nPrev) {
            if (!labelled) NewLabel(run, y);
            ++c;
            labelled = false;
            continue;
        }
        const Run& above = prev[p];
        const int32_t lo = above.start ? above.start - 1 : 0;
        const int32_t hi = above.end + 1;
        if (hi < run.start) {
            ++p;
            continue;
        }
        if (!labelled) {
            if (run.end < lo) {
                NewLabel(run, y);
                ++c;
                continue;
            }
            run.label = above.label;
            Provisional& l = pool_[static_cast<size_t>(above.label)];
            l.x1 = std::min(l.x1, run.start);
            l.x2 = std::max(l.x2, run.end);
            l.y2 = y;
            labelled = true;
        } else {
            if (run.end < lo) {
                ++c;
                labelled = false;
                continue;
            }
            Join(run.label, above.label);
        }
        if (hi <= run.end) {
            ++p;
        } else {
            ++c;
            labelled = false;
        }
    }
    return kToolOk;
}

// Turns the provisional labels of the band that ended into components, in
// label order: a root takes the next position (or the place of a
// single-pixel component written just before it in this band, when dots are
// dropped), every other label widens the component of its parent, which has
// a smaller number and so already has its place.
int Labeller::Flush(int32_t firstRow, int32_t lastRow) {
    const size_t bandFirst = count;
    int32_t lastRoot = -1;  // the label whose component was written last
    for (size_t k = 0; k < poolCount_; ++k) {
        Provisional& l = pool_[k];
        if (l.parent < 0) {
            size_t pos = count;
            if (!o_.keepDots && count > bandFirst && IsDot(count - 1)) {
                pos = count - 1;
                pool_[static_cast<size_t>(lastRoot)].pos = -1;
            } else {
                if (o_.limited && pos >= o_.limit) return kToolNothing;
                if (!comps.Ensure(count + 1, count)) return kToolNoMemory;
                ++count;
            }
            comps[pos] = Component{l.x1, l.y1, l.x2, l.y2};
            l.pos = static_cast<int32_t>(pos);
            lastRoot = static_cast<int32_t>(k);
        } else {
            l.pos = pool_[static_cast<size_t>(l.parent)].pos;
            Component& c = comps[static_cast<size_t>(l.pos)];
            c.x1 = std::min(c.x1, l.x1);
            c.y1 = std::min(c.y1, l.y1);
            c.x2 = std::max(c.x2, l.x2);
            c.y2 = std::max(c.y2, l.y2);
        }
    }
    if (!o_.keepDots && count > bandFirst && IsDot(count - 1)) {
        pool_[static_cast<size_t>(lastRoot)].pos = -1;
        --count;
    }
    if (o_.emptyBands || count > bandFirst) bands[bandCount++] = static_cast<int32_t>(bandFirst);
    if (o_.map) {
        // The band's rows hold provisional numbers + 1 of this band only.
        for (int32_t y = firstRow; y <= lastRow; ++y) {
            uint32_t* m = map.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
            for (int x = 0; x < width_; ++x)
                if (m[x]) m[x] = static_cast<uint32_t>(pool_[m[x] - 1].pos + 1);
        }
    }
    poolCount_ = 0;
    return kToolOk;
}

int Labeller::Label() {
    if (!image_ || width_ <= 0 || height_ <= 0 || width_ > 0xFFFF || height_ > 0xFFFF ||
        stride_ < (width_ + 7) / 8) {
        // Nothing the boxes can describe: no component, an empty band index.
        return bands.Reserve(1, 0) ? kToolOk : kToolNoMemory;
    }
    rowBytes_ = static_cast<size_t>(width_ + 7) / 8;
    const size_t workBytes = (rowBytes_ + 7) / 8 * 8;
    const size_t maxRuns = 4 * rowBytes_;
    const size_t initial = std::min<size_t>(8 * static_cast<size_t>(width_) + 8 * static_cast<size_t>(height_), 0xFFFF);
    if (!work_.Reserve(workBytes, 0, true) || !prev_.Reserve(maxRuns, 0) || !cur_.Reserve(maxRuns, 0) ||
        !pool_.Reserve(2 * initial + maxRuns, 0) || !comps.Reserve(initial, 0) ||
        !bands.Reserve(static_cast<size_t>(height_ + 1) / 2 + 1, 0))
        return kToolNoMemory;
    if (o_.map && !map.Reserve(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0, true))
        return kToolNoMemory;

    // Masks of the first and the last meaningful byte: the window's corners,
    // and the padding bits beyond the width, which are no pixels.
    uint8_t firstMask = 0xFF, lastMask = 0xFF;
    if (width_ % 8) lastMask = static_cast<uint8_t>(0xFF << (8 - width_ % 8));
    if (window_) {
        firstMask = static_cast<uint8_t>(0xFF >> (window_->x1 % 8));
        const int tail = (window_->x2 + 1) % 8;
        if (tail) lastMask &= static_cast<uint8_t>(0xFF << (8 - tail));
    }

    size_t nPrev = 0;
    int32_t bandFirstRow = 0;
    for (int32_t y = 0; y < height_; ++y) {
        // The fixed-limit engine gives up at the start of any row, the blank
        // row that ends a band too, once the band holds more than twice its
        // limit in provisional labels.
        if (o_.limited && poolCount_ > 2 * o_.limit) return kToolNothing;
        uint8_t* row = work_.data();
        std::memcpy(row, image_ + static_cast<size_t>(y) * static_cast<size_t>(stride_), rowBytes_);
        row[0] &= firstMask;
        row[rowBytes_ - 1] &= lastMask;
        const size_t nCur = ExtractRuns(cur_.data());
        if (!nCur) {
            if (poolCount_)
                if (const int rc = Flush(bandFirstRow, y - 1); rc != kToolOk) return rc;
            nPrev = 0;
            continue;
        }
        if (!pool_.Ensure(poolCount_ + nCur, poolCount_)) return kToolNoMemory;
        if (!nPrev) {
            bandFirstRow = y;
            for (size_t c = 0; c < nCur; ++c) NewLabel(cur_[c], y);
        } else {
            Connect(nPrev, nCur, y);
        }
        if (o_.map) {
            uint32_t* m = map.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
            for (size_t c = 0; c < nCur; ++c)
                std::fill(m + cur_[c].start, m + cur_[c].end + 1, static_cast<uint32_t>(cur_[c].label + 1));
        }
        prev_.Swap(cur_);
        nPrev = nCur;
    }
    if (poolCount_)
        if (const int rc = Flush(bandFirstRow, height_ - 1); rc != kToolOk) return rc;
    return kToolOk;
}

int Labeller::KeepLargest(size_t keep) {
    TrackedBuffer<uint32_t> order{kLabelUnit};
    TrackedBuffer<int32_t> newPos{kLabelUnit};  // old position -> new position, -1 when dropped
    if (!order.Reserve(count, 0) || !newPos.Reserve(count + 1, 0)) return kToolNoMemory;
    for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
    auto area = [this](uint32_t i) {
        const Component& c = comps[i];
        return static_cast<int64_t>(c.x2 - c.x1 + 1) * static_cast<int64_t>(c.y2 - c.y1 + 1);
    };
    std::sort(order.data(), order.data() + count, [&](uint32_t a, uint32_t b) {
        const int64_t aa = area(a), ab = area(b);
        return aa != ab ? aa > ab : a < b;
    });
    for (size_t i = 0; i < count; ++i) newPos[i] = -1;
    for (size_t i = 0; i < keep; ++i) newPos[order[i]] = 0;
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (newPos[i] == 0) {
            newPos[i] = static_cast<int32_t>(kept);
            comps[kept++] = comps[i];
        }
    // A band-index entry a becomes the number of kept components before a;
    // bands left without components disappear.
    size_t out = 0;
    size_t below = 0, scanned = 0;
    for (size_t b = 0; b <= bandCount; ++b) {
        const size_t a = static_cast<size_t>(bands[b]);
        while (scanned < a) below += newPos[scanned++] >= 0 ? 1 : 0;
        const int32_t v = static_cast<int32_t>(below);
        if (out == 0 || bands[out - 1] != v) bands[out++] = v;
    }
    bandCount = out - 1;
    if (map.data()) {
        const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
        uint32_t* m = map.data();
        for (size_t i = 0; i < n; ++i)
            if (m[i]) m[i] = static_cast<uint32_t>(newPos[m[i] - 1] + 1);
    }
    count = kept;
    return kToolOk;
}

// The components as LabelRect records in a new block of exactly `count`
// entries (ids are positions + 1 in 16 bits), or null without memory.
LabelRect* ToRects(const TrackedBuffer<Component>& comps, size_t count) {
    auto* rects = static_cast<LabelRect*>(tracked_calloc(count, sizeof(LabelRect), kLabelUnit, __LINE__));
    if (!rects) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const Component& c = comps[i];
        rects[i].id = static_cast<uint16_t>(i + 1);
        rects[i].x1 = static_cast<uint16_t>(c.x1);
        rects[i].y1 = static_cast<uint16_t>(c.y1);
        rects[i].x2 = static_cast<uint16_t>(c.x2);
        rects[i].y2 = static_cast<uint16_t>(c.y2);
    }
    return rects;
}

int LabelAll(LabelRect** rects, int32_t* count, const uint8_t* image, int width, int height, int stride,
             int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window, bool keepDots) {
    *rects = nullptr;
    *count = 0;
    *bandCount = 0;
    *bandIndex = nullptr;
    Options o;
    o.keepDots = keepDots;
    o.limited = true;
    o.limit = kLimitAll;
    o.emptyBands = true;
    Labeller l(image, width, height, stride, window, o);
    if (const int rc = l.Label(); rc != kToolOk) return rc;
    if (!l.count) return kToolNothing;
    l.bands[l.bandCount] = static_cast<int32_t>(l.count);
    LabelRect* out = ToRects(l.comps, l.count);
    int32_t* index = l.bands.CopyExact(l.bandCount + 1);
    if (!out || !index) {
        if (out) tracked_free(out, kLabelUnit, __LINE__);
        if (index) tracked_free(index, kLabelUnit, __LINE__);
        return kToolNoMemory;
    }
    *rects = out;
    *count = static_cast<int32_t>(l.count);
    *bandCount = static_cast<int32_t>(l.bandCount);
    *bandIndex = index;
    return kToolOk;
}

}  // namespace

int clabel_label_all(LabelRect** rects, int32_t* count, const uint8_t* image, int width, int height, int stride,
                     int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window) {
    return LabelAll(rects, count, image, width, height, stride, bandCount, bandIndex, window, false);
}

int clabel_label_all_keep_dots(LabelRect** rects, int32_t* count, const uint8_t* image, int width, int height,
                               int stride, int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window) {
    return LabelAll(rects, count, image, width, height, stride, bandCount, bandIndex, window, true);
}

int clabel_label_into(const uint8_t* image, int width, int height, int stride, uint16_t* count, LabelRect* rects,
                      int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window) {
    const size_t capacity = *count;
    *count = 0;
    *bandCount = 0;
    *bandIndex = nullptr;
    Options o;
    o.limited = true;
    o.limit = capacity;
    o.emptyBands = true;
    Labeller l(image, width, height, stride, window, o);
    if (const int rc = l.Label(); rc != kToolOk) return rc;
    l.bands[l.bandCount] = static_cast<int32_t>(l.count);
    int32_t* index = l.bands.CopyExact(l.bandCount + 1);
    if (!index) return kToolNoMemory;
    for (size_t i = 0; i < l.count; ++i) {
        const Component& c = l.comps[i];
        rects[i].id = static_cast<uint16_t>(i + 1);
        rects[i].x1 = static_cast<uint16_t>(c.x1);
        rects[i].y1 = static_cast<uint16_t>(c.y1);
        rects[i].x2 = static_cast<uint16_t>(c.x2);
        rects[i].y2 = static_cast<uint16_t>(c.y2);
    }
    *count = static_cast<uint16_t>(l.count);
    *bandCount = static_cast<int32_t>(l.bandCount);
    *bandIndex = index;
    return kToolOk;
}

int clabel_label(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                 int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window, uint16_t** map, int keepDots) {
    *rects = nullptr;
    *count = 0;
    const bool wantBands = bandCount && bandIndex;
    if (bandCount) *bandCount = 0;
    if (bandIndex) *bandIndex = nullptr;
    if (map) *map = nullptr;
    Options o;
    o.keepDots = keepDots != 0;
    o.map = map != nullptr;
    Labeller l(image, width, height, stride, window, o);
    if (const int rc = l.Label(); rc != kToolOk) return rc;
    if (!l.count) return kToolNothing;
    l.bands[l.bandCount] = static_cast<int32_t>(l.count);
    const size_t maximum = keepDots ? kMaxKeptDots : kMaxKept;
    if (l.count > maximum)
        if (const int rc = l.KeepLargest(maximum); rc != kToolOk) return rc;

    LabelRect* out = ToRects(l.comps, l.count);
    int32_t* index = wantBands ? l.bands.CopyExact(l.bandCount + 1) : nullptr;
    uint16_t* map16 = nullptr;
    if (map) {
        const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
        map16 = static_cast<uint16_t*>(tracked_malloc(n * sizeof(uint16_t), kLabelUnit, __LINE__));
        if (map16) {
            const uint32_t* m = l.map.data();
            for (size_t i = 0; i < n; ++i) map16[i] = static_cast<uint16_t>(m[i]);
        }
    }
    if (!out || (wantBands && !index) || (map && !map16)) {
        if (out) tracked_free(out, kLabelUnit, __LINE__);
        if (index) tracked_free(index, kLabelUnit, __LINE__);
        if (map16) tracked_free(map16, kLabelUnit, __LINE__);
        return kToolNoMemory;
    }
    *rects = out;
    *count = static_cast<uint16_t>(l.count);
    if (wantBands) {
        *bandCount = static_cast<int32_t>(l.bandCount);
        *bandIndex = index;
    }
    if (map) *map = map16;
    return kToolOk;
}

int clabel_label_window(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                        int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window) {
    return clabel_label(rects, count, image, width, height, stride, bandCount, bandIndex, window, nullptr, 0);
}

int clabel_label_window_keep_dots(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height,
                                  int stride, int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window) {
    return clabel_label(rects, count, image, width, height, stride, bandCount, bandIndex, window, nullptr, 1);
}

int clabel_label_with_map(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                          int32_t* bandCount, int32_t** bandIndex, const LabelWindow* window, uint16_t** map,
                          int keepDots) {
    *map = nullptr;
    const int rc = clabel_label(rects, count, image, width, height, stride, bandCount, bandIndex, window, nullptr,
                                keepDots);
    if (rc != kToolOk) return rc;
    const size_t w = static_cast<size_t>(width);
    auto* painted = static_cast<uint16_t*>(tracked_calloc(w * static_cast<size_t>(height), sizeof(uint16_t), kLabelUnit,
                                                          __LINE__));
    if (!painted) {
        tracked_free(*rects, kLabelUnit, __LINE__);
        *rects = nullptr;
        *count = 0;
        if (bandIndex && *bandIndex) {
            tracked_free(*bandIndex, kLabelUnit, __LINE__);
            *bandIndex = nullptr;
        }
        if (bandCount) *bandCount = 0;
        return kToolNoMemory;
    }
    // Every black pixel inside each box, in result order: whole bytes eight
    // pixels at a time, the partial bytes at both ends bit by bit.
    for (uint16_t i = 0; i < *count; ++i) {
        const LabelRect& r = (*rects)[i];
        for (size_t y = r.y1; y <= r.y2; ++y) {
            const uint8_t* row = image + y * static_cast<size_t>(stride);
            uint16_t* m = painted + y * w;
            size_t x = r.x1;
            while (x <= r.x2) {
                if ((x & 7) == 0 && x + 7 <= r.x2) {
                    if (const unsigned b = row[x >> 3])
                        for (unsigned k = 0; k < 8; ++k)
                            if (b & (0x80u >> k)) m[x + k] = r.id;
                    x += 8;
                    continue;
                }
                if (row[x >> 3] & (0x80u >> (x & 7))) m[x] = r.id;
                ++x;
            }
        }
    }
    *map = painted;
    return kToolOk;
}
