#include "ocr/base/tools/DirectionStats.h"

#include <algorithm>

namespace {

int32_t Overlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2) { return std::min(a2, b2) - std::max(a1, b1) + 1; }

int32_t XOverlap(const LabelRect& a, const LabelRect& b) { return Overlap(a.x1, a.x2, b.x1, b.x2); }
int32_t YOverlap(const LabelRect& a, const LabelRect& b) { return Overlap(a.y1, a.y2, b.y1, b.y2); }

}  // namespace

void detect_o_collect_stats(const BoxNeighbours* records, const LabelRect* boxes, uint16_t count,
                            int32_t* horizontal, int32_t* vertical) {
    int32_t h = 0, v = 0;
    for (uint16_t n = 0; n < count; ++n) {
        const BoxNeighbours& r = records[n];
        const LabelRect& b = boxes[n];
        if (r.up != kNoBox) v += XOverlap(b, boxes[r.up]);
        if (r.down != kNoBox) v += XOverlap(b, boxes[r.down]);
        if (r.left != kNoBox) h += YOverlap(b, boxes[r.left]);
        if (r.right != kNoBox) h += YOverlap(b, boxes[r.right]);
    }
    *horizontal = h;
    *vertical = v;
}

void detect_o_collect_stats2(const BoxNeighbours* records, const LabelRect* boxes, uint16_t count,
                             uint16_t referenceSize, int32_t* horizontal, int32_t* vertical) {
    const int32_t half = referenceSize / 2;
    auto width = [&](uint16_t i) { return boxes[i].x2 - boxes[i].x1 + 1; };
    auto height = [&](uint16_t i) { return boxes[i].y2 - boxes[i].y1 + 1; };
    // A small neighbour (a punctuation mark between two characters) is
    // looked through to the box beyond it.
    auto step = [&](uint16_t link, uint16_t BoxNeighbours::*saved, int32_t size) -> uint16_t {
        if (size < half && records[link].*saved != kNoBox) return records[link].*saved;
        return link;
    };
    int32_t h = 0, v = 0;
    for (uint16_t n = 0; n < count; ++n) {
        const BoxNeighbours& r = records[n];
        const LabelRect& b = boxes[n];
        if (r.upSaved != kNoBox) v += XOverlap(b, boxes[step(r.upSaved, &BoxNeighbours::upSaved, width(r.upSaved))]);
        if (r.downSaved != kNoBox)
            v += XOverlap(b, boxes[step(r.downSaved, &BoxNeighbours::downSaved, width(r.downSaved))]);
        if (r.leftSaved != kNoBox)
            h += YOverlap(b, boxes[step(r.leftSaved, &BoxNeighbours::leftSaved, height(r.leftSaved))]);
        if (r.rightSaved != kNoBox)
            h += YOverlap(b, boxes[step(r.rightSaved, &BoxNeighbours::rightSaved, height(r.rightSaved))]);
    }
    *horizontal = h;
    *vertical = v;
}
