// A sub-cell map of the second generation drawn by code: a ruled grid of
// equal boxes, each its own document cell unless merged, with the strings
// of a logical tree laid over it, for the data-location stage.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/logstructure/LsSubCellMap2.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace lstest {

class Map2 {
public:
    Map2(int rows, int cols, int width = 100, int height = 40, int nodes = 0)
        : rows_(rows), cols_(cols), nodes_(nodes), boxes_(rows * cols), groups_(rows * cols), group_of_(rows * cols),
          strings_(rows * cols), counts_(rows * cols, std::vector<uint16_t>(nodes > 0 ? nodes : 1)) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const int i = r * cols + c;
                LsMapEntry& b = boxes_[i];
                b.x1 = static_cast<uint16_t>(c * width);
                b.y1 = static_cast<uint16_t>(r * height);
                b.x2 = static_cast<uint16_t>((c + 1) * width);
                b.y2 = static_cast<uint16_t>((r + 1) * height);
                LsMapEntry& g = groups_[i];
                g.gx1 = b.x1;
                g.gy1 = b.y1;
                g.gx2 = b.x2;
                g.gy2 = b.y2;
                DocNode& d = docs_.emplace_back();
                d.box = {b.x1, b.y1, b.x2, b.y2};
                g.doc_cell = &d;
                group_of_[i] = i;
            }
    }
    Map2(const Map2&) = delete;
    Map2& operator=(const Map2&) = delete;

    // Joins the rectangle of boxes into the group of its top-left box.
    void Merge(int r0, int c0, int r1, int c1) {
        const int keep = r0 * cols_ + c0;
        LsMapEntry& g = groups_[keep];
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const int i = r * cols_ + c;
                group_of_[i] = keep;
                if (i != keep) groups_[i].doc_cell = nullptr;
                g.gx2 = std::max(g.gx2, boxes_[i].x2);
                g.gy2 = std::max(g.gy2, boxes_[i].y2);
            }
        g.doc_cell->box = {g.gx1, g.gy1, g.gx2, g.gy2};
    }
    // Lays a string of the tree on every group it overlaps; the groups get
    // text, and the matches of its owners when given.
    void Put(LogicalString* s) {
        for (int i = 0; i < rows_ * cols_; ++i) {
            LsMapEntry& g = groups_[i];
            if (!g.doc_cell || s->box.x2 <= g.gx1 || s->box.x1 >= g.gx2 || s->box.y2 <= g.gy1 || s->box.y1 >= g.gy2)
                continue;
            strings_[i].push_back(s);
            g.has_text = 1;
            for (int32_t o = 0; o < s->owner_count; ++o)
                if (s->owners[o]->node_id >= 0 && s->owners[o]->node_id < nodes_) ++counts_[i][s->owners[o]->node_id];
        }
    }
    const DocNode& Doc(int r, int c) const { return *groups_[group_of_[r * cols_ + c]].doc_cell; }

    LsSubCellMap2* get() {
        for (int i = 0; i < rows_ * cols_; ++i) {
            LsMapEntry& g = groups_[i];
            g.strings = strings_[i].empty() ? nullptr : strings_[i].data();
            g.string_count = static_cast<int32_t>(strings_[i].size());
            g.node_counts = nodes_ > 0 ? counts_[i].data() : nullptr;
        }
        map_.rows = rows_;
        map_.cols = cols_;
        map_.boxes = boxes_.data();
        map_.group_of = group_of_.data();
        map_.group_count = rows_ * cols_;
        map_.groups = groups_.data();
        map_.x2 = boxes_.back().x2;
        map_.y2 = boxes_.back().y2;
        return &map_;
    }

private:
    int rows_, cols_, nodes_;
    std::vector<LsMapEntry> boxes_, groups_;
    std::vector<int32_t> group_of_;
    std::vector<std::vector<LogicalString*>> strings_;
    std::vector<std::vector<uint16_t>> counts_;
    std::deque<DocNode> docs_;
    LsSubCellMap2 map_{};
};

}  // namespace lstest
