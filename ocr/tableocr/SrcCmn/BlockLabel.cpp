#include "ocr/tableocr/SrcCmn/BlockLabel.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/RowRuns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kLbefsUnit = "SrcCmn/lbefs_xy";
constexpr const char* kLbefs2Unit = "SrcCmn/lbefs_xy2";
constexpr const char* kNewlbUnit = "SrcCmn/newlb3_xy";
constexpr const char* kNewlb2Unit = "SrcCmn/newlb3_xy2";

// Provisional labels are numbered from here; a link of 0 marks a root.
constexpr int32_t kFirstProvisional = 0x80000;
// The work area: parent links indexed by number (to a little beyond the
// largest number the label-space bound lets through), then the boxes indexed
// by number - kFirstProvisional, then the run lists of the map variant.
constexpr size_t kBoxOffset = 0x400040;
constexpr size_t kRunOffset = 0x800100;

struct Box16 {
    int16_t x1, y1, x2, y2;
};

// One run of a row and the provisional label it took.
struct LabelRun {
    uint16_t first, last;
    int32_t label;
};
static_assert(sizeof(LabelRun) == 8);

int32_t FindRoot(int32_t* link, int32_t x) {
    while (link[x]) {
        const int32_t up = link[x];
        if (link[up]) link[x] = link[up];  // halving keeps every link pointing to a smaller number
        x = link[x];
    }
    return x;
}

// The scan shared by both labellers. runs holds two rows of runs of at most
// (span pixels / 2) entries each; map (the map variant) one row of span pixels
// per image row ys..ye.
template <bool kMap>
int ScanWindow(const uint8_t* image, LabelRun* runs, int32_t* map, void* work, int width, int xs, int ys, int xe,
               int ye, int* count, LblRect** boxes, const char* unit) {
    auto* flags = static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * static_cast<size_t>(ye + 1), unit, __LINE__));
    if (!flags) {
        if (kMap) std::fputs("malloc error for prj \n", stdout);
        return -1;
    }
    auto* link = static_cast<int32_t*>(work);
    auto* box = reinterpret_cast<Box16*>(static_cast<uint8_t*>(work) + kBoxOffset);
    const size_t rowBytes = static_cast<size_t>(width / 8);
    const int b0 = xs / 8, b1 = xe / 8;
    const size_t spanPix = static_cast<size_t>(8 * (b1 - b0 + 1));
    for (int y = ys; y <= ye; ++y) flags[y] = tblrow::RowWhite(image + rowBytes * y, b0, b1) ? 0 : 1;
    flags[ys] = 0;
    int32_t last = kFirstProvisional - 1;
    const int32_t bound = 0x100001 - (xe - xs + 1) / 2;
    link[0] = 0;
    LabelRun* prev = runs;
    LabelRun* cur = runs + spanPix / 2;  // a row of span pixels has at most span / 2 runs
    int nprev = 0;
    if (kMap) std::memset(map, 0, sizeof(int32_t) * spanPix);
    for (int y = ys + 1; y <= ye; ++y) {
        int ncur = 0;
        if (flags[y])
            tblrow::ForEachRun(image + rowBytes * y, b0, b1, [&](int a, int b) {
                cur[ncur++] = LabelRun{static_cast<uint16_t>(a), static_cast<uint16_t>(b), 0};
            });
        int p = 0;
        for (int i = 0; i < ncur; ++i) {
            const int a = cur[i].first, b = cur[i].last;
            while (p < nprev && prev[p].last + 1 < a) ++p;
            int32_t label;
            if (p < nprev && prev[p].first <= a + 1) {
                // The first pixel has a black neighbour above: it takes its label.
                label = prev[p].label;
                Box16& bx = box[label - kFirstProvisional];
                bx.x1 = static_cast<int16_t>(std::min<int>(bx.x1, a));
                bx.x2 = static_cast<int16_t>(std::max<int>(bx.x2, b));
                bx.y2 = static_cast<int16_t>(y);
            } else {
                label = ++last;
                link[label] = 0;
                box[label - kFirstProvisional] = Box16{static_cast<int16_t>(a), static_cast<int16_t>(y),
                                                       static_cast<int16_t>(b), static_cast<int16_t>(y)};
            }
            for (int q = p; q < nprev && prev[q].first <= b + 1; ++q) {
                if (prev[q].label == label) continue;
                int32_t ra = FindRoot(link, label), rb = FindRoot(link, prev[q].label);
                if (ra == rb) continue;
                if (rb < ra) std::swap(ra, rb);
                link[rb] = ra;
            }
            cur[i].label = label;
        }
        if (kMap) {
            int32_t* row = map + spanPix * static_cast<size_t>(y - ys);
            std::memset(row, 0, sizeof(int32_t) * spanPix);
            const int base = 8 * b0;
            for (int i = 0; i < ncur; ++i)
                std::fill(row + (cur[i].first - base), row + (cur[i].last - base) + 1, cur[i].label);
        }
        if (last > bound) {
            tracked_free(flags, unit, __LINE__);
            return -1;
        }
        std::swap(prev, cur);
        nprev = ncur;
    }
    // Final numbering: roots in ascending provisional order, members into
    // their root's label (smaller numbers already hold final numbers).
    LblRect* out = *boxes;
    int n = 0;
    for (int32_t k = kFirstProvisional; k <= last; ++k) {
        const Box16& bx = box[k - kFirstProvisional];
        if (link[k] == 0) {
            ++n;
            link[k] = n;
            out[n].x1 = static_cast<uint16_t>(bx.x1);
            out[n].y1 = static_cast<uint16_t>(bx.y1);
            out[n].x2 = static_cast<uint16_t>(bx.x2);
            out[n].y2 = static_cast<uint16_t>(bx.y2);
        } else {
            const int32_t f = link[link[k]];
            link[k] = f;
            LblRect& r = out[f];
            r.x1 = std::min<uint16_t>(r.x1, static_cast<uint16_t>(bx.x1));
            r.y1 = std::min<uint16_t>(r.y1, static_cast<uint16_t>(bx.y1));
            r.x2 = std::max<uint16_t>(r.x2, static_cast<uint16_t>(bx.x2));
            r.y2 = std::max<uint16_t>(r.y2, static_cast<uint16_t>(bx.y2));
        }
    }
    *count = n;
    for (int i = 0; i <= n; ++i) out[i].no = i;
    if (kMap) {
        // Provisional numbers become final ones, then the rows are packed to
        // the columns xs..xe.
        const size_t rows = static_cast<size_t>(ye - ys + 1), total = rows * spanPix;
        for (size_t i = 0; i < total; ++i)
            if (map[i]) map[i] = link[map[i]];
        const size_t keep = static_cast<size_t>(xe - xs + 1), skip = static_cast<size_t>(xs - 8 * b0);
        for (size_t r = 0; r < rows; ++r) std::memmove(map + r * keep, map + r * spanPix + skip, sizeof(int32_t) * keep);
    }
    tracked_free(flags, unit, __LINE__);
    return n;
}

// The white-framed copy of a window that the wrappers label: (y2 - y1 + 3)
// rows of n + 2 bytes, the window from row 1 and byte 0 on.
uint8_t* FramedCopy(const uint8_t* image, int width, int x1, int y1, int x2, int y2, int* stride, const char* unit) {
    const int n = x2 / 8 - x1 / 8, f = n + 2, rows = y2 - y1 + 3;
    auto* copy = static_cast<uint8_t*>(tracked_calloc(static_cast<size_t>(rows), static_cast<size_t>(f), unit, __LINE__));
    if (!copy) return nullptr;
    const size_t src = static_cast<size_t>((width + 7) / 8);
    for (int y = y1; y <= y2; ++y)
        std::memcpy(copy + static_cast<size_t>(y - y1 + 1) * f, image + src * y + x1 / 8, static_cast<size_t>(n + 1));
    const int g = x1 % 8, e = x2 - x1 + g + 1;
    border_clear(copy, 8 * f, g, 0, e, y2 - y1 + 2);
    *stride = f;
    return copy;
}

void ShiftBoxes(LblRect* boxes, int count, int dx, int dy) {
    for (int i = 1; i <= count; ++i) {
        boxes[i].x1 = static_cast<uint16_t>(boxes[i].x1 + dx);
        boxes[i].x2 = static_cast<uint16_t>(boxes[i].x2 + dx);
        boxes[i].y1 = static_cast<uint16_t>(boxes[i].y1 + dy);
        boxes[i].y2 = static_cast<uint16_t>(boxes[i].y2 + dy);
    }
}

}  // namespace

int lbefs_xy_label(const uint8_t* image, int32_t* row_labels, void* work, int width, int xs, int ys, int xe, int ye,
                   int* count, LblRect** boxes) {
    return ScanWindow<false>(image, reinterpret_cast<LabelRun*>(row_labels), nullptr, work, width, xs, ys, xe, ye,
                             count, boxes, kLbefsUnit);
}

int lbefs_xy2_label(const uint8_t* image, int32_t*, void* work, int width, int x1, int y1, int x2, int y2, int* count,
                    LblRect** boxes) {
    int f = 0;
    uint8_t* copy = FramedCopy(image, width, x1, y1, x2, y2, &f, kLbefs2Unit);
    if (!copy) return -1;
    auto* rows = static_cast<int32_t*>(tracked_calloc(static_cast<size_t>(16 * f), sizeof(int32_t), kLbefs2Unit, __LINE__));
    if (!rows) {
        tracked_free(copy, kLbefs2Unit, __LINE__);
        return -1;
    }
    const int g = x1 % 8;
    const int rc = lbefs_xy_label(copy, rows, work, 8 * f, g, 0, x2 - x1 + g + 1, y2 - y1 + 2, count, boxes);
    if (rc >= 0) ShiftBoxes(*boxes, *count, 8 * (x1 / 8), y1 - 1);
    tracked_free(rows, kLbefs2Unit, __LINE__);
    tracked_free(copy, kLbefs2Unit, __LINE__);
    return rc;
}

int newlb3_xy_label(const uint8_t* image, int32_t* scan_map, void* work, int width, int xs, int ys, int xe, int ye,
                    int* count, LblRect** boxes) {
    auto* runs = reinterpret_cast<LabelRun*>(static_cast<uint8_t*>(work) + kRunOffset);
    return ScanWindow<true>(image, runs, scan_map, work, width, xs, ys, xe, ye, count, boxes, kNewlbUnit);
}

int newlb3_xy2_label(const uint8_t* image, int32_t* map_out, void* work, int width, int x1, int y1, int x2, int y2,
                     int* count, LblRect** boxes) {
    int f = 0;
    uint8_t* copy = FramedCopy(image, width, x1, y1, x2, y2, &f, kNewlb2Unit);
    if (!copy) return -1;
    const size_t spanPix = static_cast<size_t>(8 * ((x2 + 1) / 8 - x1 / 8 + 1));
    const size_t rows = static_cast<size_t>(y2 - y1 + 3);
    auto* scan = static_cast<int32_t*>(tracked_calloc(spanPix * rows, sizeof(int32_t), kNewlb2Unit, __LINE__));
    if (!scan) {
        tracked_free(copy, kNewlb2Unit, __LINE__);
        return -1;
    }
    const int g = x1 % 8, e = x2 - x1 + g + 1;
    const int rc = newlb3_xy_label(copy, scan, work, 8 * f, g, 0, e, y2 - y1 + 2, count, boxes);
    if (rc >= 0) {
        ShiftBoxes(*boxes, *count, 8 * (x1 / 8), y1 - 1);
        // Rows 1..h of the packed map (row 0 is the white top frame), the
        // window's columns (the last entry of each is the white right frame).
        const size_t keep = static_cast<size_t>(e - g + 1), w = static_cast<size_t>(x2 - x1 + 1);
        for (int y = 0; y <= y2 - y1; ++y)
            std::memcpy(map_out + w * y, scan + keep * (y + 1), sizeof(int32_t) * w);
    }
    tracked_free(scan, kNewlb2Unit, __LINE__);
    tracked_free(copy, kNewlb2Unit, __LINE__);
    return rc;
}
