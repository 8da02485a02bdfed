/*
 * Paints over the area outside a document's contour, which comes as four point lists, one for each
 * side. FillTornEdges first settles the four corners, and this moves points between the two lists
 * that meet at each corner. Then it paints a strip from the image border to each point and a block
 * at each corner found, or hands the rearranged lists to FillTornEdgesMatching. Strips and blocks
 * reach d pixels past the contour into the document and are clipped to the image.
 */
#include "plugins/OnxipDeskewCropping/advanced/TornEdgeFill.h"

#include "plugins/OnxipDeskewCropping/advanced/ContourTracer.h"
#include "plugins/OnxipDeskewCropping/advanced/CornerCompletion.h"
#include "plugins/OnxipDeskewCropping/advanced/MatchingFill.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace advanced {

namespace {

// Checks no bounds, so callers clip first. The casts precede the products, so the offset is
// computed in size_t and cannot overflow 32 bits on a large image.
inline uint8_t* TornEdgeFillPixelAt(const OnxipImageInfo& image, int32_t x, int32_t y, int32_t bytes) {
    return static_cast<uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine +
           static_cast<size_t>(x) * bytes;
}

// Any depth other than 24 bits is handled as one byte per pixel, and then only the first byte of a
// colour is used.
int32_t TornEdgeFillBytesPerPixel(const OnxipImageInfo& image) { return image.bitsPerPixel == 24 ? 3 : 1; }

// Columns x0..x1 of row y, clipped.
void PaintRow(const OnxipImageInfo& image, const FillColour& colour, int32_t y, int32_t x0, int32_t x1) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    if (y < 0 || y >= h) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w - 1);
    if (x0 > x1) return;
    const int32_t bytes = TornEdgeFillBytesPerPixel(image);
    uint8_t* p = TornEdgeFillPixelAt(image, x0, y, bytes);
    if (bytes == 1) {
        std::memset(p, colour.c[0], static_cast<size_t>(x1 - x0 + 1));
        return;
    }
    for (int32_t x = x0; x <= x1; ++x, p += 3) p[0] = colour.c[0], p[1] = colour.c[1], p[2] = colour.c[2];
}

// Rows y0..y1 of column x, clipped.
void PaintColumn(const OnxipImageInfo& image, const FillColour& colour, int32_t x, int32_t y0, int32_t y1) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    if (x < 0 || x >= w) return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, h - 1);
    const int32_t bytes = TornEdgeFillBytesPerPixel(image);
    const size_t stride = image.bytesPerLine;
    // After clipping y0 may lie below the image, so the pointer is formed only for a range that
    // has rows; otherwise the loop does not run.
    uint8_t* p = y0 <= y1 ? TornEdgeFillPixelAt(image, x, y0, bytes) : nullptr;
    for (int32_t y = y0; y <= y1; ++y, p += stride)
        for (int32_t k = 0; k < bytes; ++k) p[k] = colour.c[k];
}

// The squares are taken in 64 bits: a distance of 50000 pixels gives 2500000000, more than int32_t
// holds.
int64_t Distance2(const EdgePoint& p, int32_t x, int32_t y) {
    const int64_t dx = p.x - x, dy = p.y - y;
    return dx * dx + dy * dy;
}

// Index (from the corner end) of the list's point nearest to (x, y), the
// first of equal distances; -1 for an empty list.
template <typename It>
int64_t NearestFromEnd(It begin, It end, int32_t x, int32_t y, int64_t* d2) {
    // An empty list leaves *d2 untouched, so the caller must look at the index before it uses the
    // distance.
    int64_t best = -1, i = 0;
    for (It it = begin; it != end; ++it, ++i) {
        const int64_t d = Distance2(*it, x, y);
        if (best < 0 || d < *d2) {
            best = i;
            *d2 = d;
        }
    }
    return best;
}

// One end of a list: its head or its tail.
struct ListEnd {
    EdgeList* list;
    bool head;
    bool empty() const { return list->empty(); }
    // Needs a list that is not empty, as do take and the reference returned here.
    EdgePoint& point() const { return head ? list->front() : list->back(); }
    EdgePoint take() const {
        // Copied before the pop, because point() refers to the element that the pop destroys.
        const EdgePoint p = point();
        head ? list->pop_front() : list->pop_back();
        return p;
    }
    void put(const EdgePoint& p) const { head ? list->push_front(p) : list->push_back(p); }
    int64_t nearest(int32_t x, int32_t y, int64_t* d2) const {
        return head ? NearestFromEnd(list->begin(), list->end(), x, y, d2)
                    : NearestFromEnd(list->rbegin(), list->rend(), x, y, d2);
    }
    // The first point from the end with the column, or null.
    const EdgePoint* withColumn(int32_t x) const {
        if (head) {
            for (const EdgePoint& p : *list)
                if (p.x == x) return &p;
        } else {
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                if (it->x == x) return &*it;
        }
        return nullptr;
    }
};

}  // namespace

int32_t TornEdgeMargin(int32_t dpi) {
    // About 1 mm in pixels: 200 dpi gives 8. Below 25 dpi the division yields 0, which is raised
    // to 1.
    const int32_t d = dpi / 25;
    return d == 0 ? 1 : d;
}

bool SetPixel(const OnxipImageInfo& image, const FillColour& colour, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(image.width) || y >= static_cast<int32_t>(image.height))
        return false;
    const int32_t bytes = TornEdgeFillBytesPerPixel(image);
    uint8_t* p = TornEdgeFillPixelAt(image, x, y, bytes);
    for (int32_t k = 0; k < bytes; ++k) p[k] = colour.c[k];
    return true;
}

void PaintBlock(const OnxipImageInfo& image, const FillColour& colour, int32_t x0, int32_t x1, int32_t y0,
                int32_t y1) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, static_cast<int32_t>(image.height) - 1);
    // Only the rows are clipped here; PaintRow clips the columns and skips an empty span.
    for (int32_t y = y0; y <= y1; ++y) PaintRow(image, colour, y, x0, x1);
}

bool FindCornerPoint(int32_t corner, EdgeList* vertical, EdgeList* horizontal, int32_t w, int32_t h, int32_t d,
                     EdgePoint* point) {
    const bool top = corner == kCornerTopLeft || corner == kCornerTopRight;
    const bool left = corner == kCornerTopLeft || corner == kCornerBottomLeft;
    const int32_t cx = left ? 0 : w - 1, cy = top ? 0 : h - 1;
    // Corner ends: left and right lists at their top (head) or bottom
    // (tail); bottom and top lists at their left (head) or right (tail).
    const ListEnd v{vertical, top};
    const ListEnd z{horizontal, left};
    if (v.empty() && z.empty()) return false;

    // 1-2. The nearer of the two nearest points; the points beyond it go
    // over to the other list.
    int64_t dv = 0, dz = 0;
    const int64_t iv = v.nearest(cx, cy, &dv);
    const int64_t iz = z.nearest(cx, cy, &dz);
    // At equal distance the vertical list wins. dv and dz are compared only when both lists have
    // points, since an empty one leaves its distance at 0.
    if (iz < 0 || (iv >= 0 && !(dz < dv))) {
        // Points move one by one from the corner end, so the contour order runs on through the
        // corner. With iv = 2 and a vertical list a, b, c, first a and then b go to the end of the
        // horizontal list, and c becomes both the new end and the corner point.
        for (int64_t k = 0; k < iv; ++k) z.put(v.take());
        *point = v.point();
    } else {
        for (int64_t k = 0; k < iz; ++k) v.put(z.take());
        *point = z.point();
    }

    // 3. The margin pass: points of the horizontal list that stand more
    // than d beyond the vertical list's end move over to it.
    while (!v.empty() && !z.empty()) {
        const EdgePoint e = v.point();
        // Top-left example with d = 8 and e = (10, 40): q is the first point in column 18. At row
        // 20, 28 < 40 holds and the end point of the horizontal list moves over, not q itself; at
        // row 35, 43 < 40 fails and e becomes the corner point. Each turn takes one point from the
        // horizontal list, so the loop ends. If no q exists or the list runs out, the point from
        // the first steps stays.
        const EdgePoint* q = z.withColumn(left ? e.x + d : e.x - d);
        if (!q) break;
        const bool beyond = top ? q->y + d < e.y : q->y - d > e.y;
        if (!beyond) {
            *point = e;
            break;
        }
        v.put(z.take());
    }
    return true;
}

void PaintOutsideSide(const OnxipImageInfo& image, int32_t side, const EdgeList& list, const FillColour& colour,
                      int32_t d) {
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    // With d = 8 a left point at column 30 paints columns 0 to 38 of its row. Rows or columns
    // without a point in the list get no strip.
    for (const EdgePoint& p : list) {
        switch (side) {
        case kSideLeft:
            if (p.x + d >= 0 && p.y >= 0 && p.y < h) PaintRow(image, colour, p.y, 0, p.x + d);
            break;
        case kSideBottom:
            if (p.y - d < h && p.x >= 0 && p.x < w) PaintColumn(image, colour, p.x, p.y - d, h - 1);
            break;
        case kSideRight:
            if (p.x - d < w && p.y >= 0 && p.y < h) PaintRow(image, colour, p.y, p.x - d, w - 1);
            break;
        default:
            if (p.y + d >= 0 && p.x >= 0 && p.x < w) PaintColumn(image, colour, p.x, 0, p.y + d);
            break;
        }
    }
}

void PaintCornerBlock(const OnxipImageInfo& image, int32_t corner, const EdgePoint& point, const FillColour& colour,
                      int32_t d) {
    // With w = 1000, d = 8 and a top-right point (960, 20), the block covers columns 952 to 999
    // and rows 0 to 28.
    const auto w = static_cast<int32_t>(image.width), h = static_cast<int32_t>(image.height);
    switch (corner) {
    case kCornerTopLeft: PaintBlock(image, colour, 0, point.x + d, 0, point.y + d); break;
    case kCornerBottomLeft: PaintBlock(image, colour, 0, point.x + d, point.y - d, h - 1); break;
    case kCornerBottomRight: PaintBlock(image, colour, point.x - d, w - 1, point.y - d, h - 1); break;
    default: PaintBlock(image, colour, point.x - d, w - 1, 0, point.y + d); break;
    }
}

int32_t FillTornEdges(int32_t mode, EdgeLists* lists, OnxipImageInfo* image) {
    if (!image || !image->data) return kAdvancedOk;
    const int32_t d = TornEdgeMargin(image->dpi);
    const auto w = static_cast<int32_t>(image->width), h = static_cast<int32_t>(image->height);
    EdgeLists& l = *lists;
    // 2. The corner points.
    EdgePoint corner[4];
    bool found[4];
    // Each list takes part in two of these calls, once at either end, so a later call sees the
    // points an earlier one moved. corner is filled by number but read beside found by corner
    // constant, so the constants must run 0 to 3 in the order of these calls.
    found[kCornerTopLeft] = FindCornerPoint(kCornerTopLeft, &l[kSideLeft], &l[kSideTop], w, h, d, &corner[0]);
    found[kCornerBottomLeft] = FindCornerPoint(kCornerBottomLeft, &l[kSideLeft], &l[kSideBottom], w, h, d, &corner[1]);
    found[kCornerBottomRight] =
        FindCornerPoint(kCornerBottomRight, &l[kSideRight], &l[kSideBottom], w, h, d, &corner[2]);
    found[kCornerTopRight] = FindCornerPoint(kCornerTopRight, &l[kSideRight], &l[kSideTop], w, h, d, &corner[3]);
    // 3. Matching colours, or white or black.
    if (mode == 3) {
        // The corner points are not used in this mode, but the searches above must still run
        // because they rearrange the lists passed on here.
        FillTornEdgesMatching(*image, lists, d);
        return kAdvancedOk;
    }
    // Mode 2 paints black; every other mode that gets here paints white.
    const uint8_t v = mode == 2 ? 0 : 255;
    const FillColour colour{{v, v, v}};
    for (int32_t side = 0; side < 4; ++side) PaintOutsideSide(*image, side, l[side], colour, d);
    // A corner whose lists are both empty has no block.
    for (int32_t c = 0; c < 4; ++c)
        if (found[c]) PaintCornerBlock(*image, c, corner[c], colour, d);
    return kAdvancedOk;
}

}  // namespace advanced
