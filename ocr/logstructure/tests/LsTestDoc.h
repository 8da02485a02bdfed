// Document structures drawn by code for the logical-structure tests: ruled
// tables with their cells (nested tables inside cells) and characters on
// text lines, each with its truth known. A table block holds one frame, as
// the table step hands on a ruled table: the frame lists the table's cell
// nodes and its ruled lines; the document's node list starts with the page.
#pragma once

#include "ocr/logstructure/LsDocument.h"

#include <cstring>
#include <deque>
#include <vector>

namespace lstest {

class Doc {
public:
    Doc() {
        root_ = &nodes_.emplace_back();
        doc_.root = root_;
    }
    DocStructure* get() {
        blocks_ptr_.assign(blocks_list_.begin(), blocks_list_.end());
        doc_.blocks = blocks_ptr_.data();
        doc_.block_count = static_cast<uint32_t>(blocks_ptr_.size());
        chars_ptr_.assign(chars_list_.begin(), chars_list_.end());
        doc_.chars = chars_ptr_.data();
        doc_.char_count = static_cast<uint32_t>(chars_ptr_.size());
        nodes_ptr_.clear();
        for (DocNode& n : nodes_) nodes_ptr_.push_back(&n);
        doc_.nodes = nodes_ptr_.data();
        doc_.node_count = static_cast<uint32_t>(nodes_ptr_.size());
        return &doc_;
    }
    DocNode* root() { return root_; }

    // A table block with vertical lines at xs and horizontal lines at ys and
    // one cell per grid position, held by holder (the page root when null).
    // skip_cell (row * columns + column) leaves one position without a cell.
    DocBlock* Table(const std::vector<uint16_t>& xs, const std::vector<uint16_t>& ys, DocNode* holder = nullptr,
                    int skip_cell = -1) {
        DocBlock* t = &blocks_.emplace_back();
        t->kind = kDocBlockTable;
        t->node = holder ? holder : root_;
        t->box = {xs.front(), ys.front(), xs.back(), ys.back()};
        blocks_list_.push_back(t);
        auto& lines = line_lists_.emplace_back();
        std::vector<DocRuledLine*> v, h;
        for (uint16_t x : xs) v.push_back(Line(lines, x, ys.front(), x, ys.back()));
        for (uint16_t y : ys) h.push_back(Line(lines, xs.front(), y, xs.back(), y));
        DocCell* frame = &frames_.emplace_back();
        frame->block = t;
        frame->box = t->box;
        frame->border_left = v.front(), frame->border_top = h.front();
        frame->border_right = v.back(), frame->border_bottom = h.back();
        auto& cells = cell_nodes_.emplace_back();
        for (size_t r = 0; r + 1 < ys.size(); ++r)
            for (size_t c = 0; c + 1 < xs.size(); ++c) {
                if (static_cast<int>(r * (xs.size() - 1) + c) == skip_cell) continue;
                cells.push_back(MakeCell(t, frame, v[c], h[r], v[c + 1], h[r + 1]));
            }
        t->ruled_lines = lines.data();
        t->ruled_line_count = static_cast<uint32_t>(lines.size());
        t->sub_nodes = cells.data();
        t->sub_node_count = static_cast<uint32_t>(cells.size());
        frame->nodes = cells.data();
        frame->node_count = static_cast<uint32_t>(cells.size());
        frame->cell_lines = lines.data();
        frame->cell_line_count = static_cast<uint32_t>(lines.size());
        auto& frames = frame_lists_.emplace_back();
        frames.push_back(frame);
        t->cells = frames.data();
        t->cell_count = 1;
        return t;
    }
    // Cell i of a table block (its frame's cell node) and their number.
    DocNode* Cell(const DocBlock* t, uint32_t i) { return t->cells[0]->nodes[i]; }
    uint32_t CellCount(const DocBlock* t) { return t->cells[0]->node_count; }
    // Gives a cell's node a text block of n characters.
    DocBlock* Text(DocNode* node, uint32_t n) {
        DocBlock* b = &blocks_.emplace_back();
        b->kind = kDocBlockText;
        b->node = node;
        b->char_count = n;
        Attach(node, b);
        return b;
    }
    // Puts a block (a nested table) into a node.
    void Attach(DocNode* node, DocBlock* b) {
        auto& list = node_blocks_[node];
        list.push_back(b);
        node->blocks = list.data();
        node->block_count = static_cast<uint32_t>(list.size());
    }
    // A character with its box on a text line; codes with distance 100 each
    // (a two-byte code carries its lead byte in the high half).
    DocChar* Char(DocBlock* block, DocLine* line, OcrBox box, std::vector<uint16_t> codes, uint16_t dist = 100) {
        DocChar* c = &chars_.emplace_back();
        c->block = block;
        c->line = line;
        c->box = box;
        for (size_t k = 0; k < codes.size() && k < 10; ++k) {
            c->result[2 * k] = codes[k];
            c->result[2 * k + 1] = dist;
        }
        chars_list_.push_back(c);
        return c;
    }
    DocLine* LineOf(OcrBox box) {
        DocLine* l = &text_lines_.emplace_back();
        l->box = box;
        return l;
    }
    DocBlock* TextBlock(DocNode* node) {
        DocBlock* b = &blocks_.emplace_back();
        b->node = node;
        return b;
    }
    std::deque<DocRuledLine>& ruled() { return ruled_; }

private:
    DocRuledLine* Line(std::vector<DocRuledLine*>& list, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
        DocRuledLine* l = &ruled_.emplace_back();
        l->box = {x1, y1, x2, y2};
        list.push_back(l);
        return l;
    }
    DocNode* MakeCell(DocBlock* t, DocCell* frame, DocRuledLine* l, DocRuledLine* top, DocRuledLine* r,
                      DocRuledLine* bottom) {
        DocNode* n = &nodes_.emplace_back();
        n->owner = t;
        n->frame = frame;
        n->border_left = l;
        n->border_top = top;
        n->border_right = r;
        n->border_bottom = bottom;
        n->box = {l->box.x1, top->box.y1, r->box.x1, bottom->box.y1};
        return n;
    }

    DocStructure doc_{};
    DocNode* root_;
    std::deque<DocNode> nodes_;
    std::deque<DocBlock> blocks_;
    std::deque<DocCell> frames_;
    std::deque<DocRuledLine> ruled_;
    std::deque<DocChar> chars_;
    std::deque<DocLine> text_lines_;
    std::deque<std::vector<DocRuledLine*>> line_lists_;
    std::deque<std::vector<DocCell*>> frame_lists_;
    std::deque<std::vector<DocNode*>> cell_nodes_;
    struct NodeBlocks {
        std::deque<std::pair<DocNode*, std::vector<DocBlock*>>> items;
        std::vector<DocBlock*>& operator[](DocNode* n) {
            for (auto& p : items)
                if (p.first == n) return p.second;
            return items.emplace_back(n, std::vector<DocBlock*>{}).second;
        }
    } node_blocks_;
    std::vector<DocBlock*> blocks_list_;
    std::vector<DocBlock*> blocks_ptr_;
    std::vector<DocChar*> chars_list_;
    std::vector<DocChar*> chars_ptr_;
    std::vector<DocNode*> nodes_ptr_;
};

}  // namespace lstest
