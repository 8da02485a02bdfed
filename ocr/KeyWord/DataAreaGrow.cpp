/*
 * Widens the box of a data string sideways by taking in nearby characters one at a time, as long
 * as the larger box runs into nothing it must avoid. The vertical limits, the permitted gap and
 * the list of characters above and below are worked out once from the starting box; then the
 * characters are rescanned after each one accepted until none fits. The result starts as the
 * string's own box, so an early return or lack of memory leaves that box as the answer. All inputs
 * are only read.
 */
#include "ocr/KeyWord/DataAreaGrow.h"

#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>

namespace {

// Edges are inclusive, so boxes sharing a single pixel row or column intersect.
bool GrowIntersects(const OcrBox& a, const OcrBox& b) {
    return a.x1 <= b.x2 && a.y1 <= b.y2 && a.x2 >= b.x1 && a.y2 >= b.y1;
}

// Inclusive too: a box contains itself.
bool GrowContains(const OcrBox& a, const OcrBox& b) {
    return a.x1 <= b.x1 && a.y1 <= b.y1 && a.x2 >= b.x2 && a.y2 >= b.y2;
}

OcrBox GrowUnion(const OcrBox& a, const OcrBox& b) {
    return OcrBox{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

bool GrowBlockingRegion(uint32_t kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 8; }

// Whether the union u of rect and a candidate runs into anything the area
// may not cover.
class GrowObstacles {
public:
    // Only borrows its pointers, so the neighbour array must not be freed before the last Blocked
    // call.
    GrowObstacles(const LogicalString* string, const DocumentStructure* doc, const LogicalTree* tree,
                  const OcrBox* const* neighbours, int32_t neighbour_count)
        : string_(string), doc_(doc), tree_(tree), neighbours_(neighbours), neighbour_count_(neighbour_count) {}

    // Compares the present area with the proposed one. For most obstacles only new contact counts,
    // so something the area already touches doesn't stop it from growing.
    bool Blocked(const OcrBox& rect, const OcrBox& u) const {
        for (uint32_t i = 0; i < doc_->node_count; ++i) {
            const DocNode* n = doc_->nodes[i];
            if (!n) continue;
            if (GrowIntersects(n->box, u) && !GrowIntersects(n->box, rect)) return true;
            // Keeps the area inside a node that encloses it: with a node from x 100 to 300 and an
            // area from 120 to 200, a union reaching 310 is refused. The test above misses this
            // case, because the node already touches the area.
            if (GrowContains(n->box, rect) && !GrowContains(n->box, u)) return true;
        }
        // No exception for existing contact is needed: these boxes start clear of the area, and
        // each accepted union stays clear of them.
        for (int32_t i = 0; i < neighbour_count_; ++i)
            if (GrowIntersects(*neighbours_[i], u)) return true;
        for (uint32_t i = 0; i < doc_->block_count; ++i) {
            const DocBlock* b = doc_->blocks[i];
            if (b && GrowBlockingRegion(b->kind) && GrowIntersects(b->box, u) && !GrowIntersects(b->box, rect))
                return true;
        }
        if (!tree_) return false;
        for (int32_t i = 0; i < tree_->node_count; ++i) {
            const LogicalNode* node = tree_->nodes[i];
            if (!node) continue;
            for (int32_t s = 0; s < node->connected_count; ++s) {
                const LogicalString* other = node->connected[s];
                if (!other) continue;
                if (node->kind == kLogicalNodeItem && GrowIntersects(other->box, u) &&
                    !GrowIntersects(other->box, rect))
                    return true;
                // The string itself is left out by pointer, as its own box would otherwise block
                // all growth. Other character strings block on any contact, old or new.
                if (node->kind == kLogicalNodeData && other->area_kind == kLogicalAreaChars && other != string_ &&
                    GrowIntersects(other->box, u))
                    return true;
            }
        }
        return false;
    }

private:
    const LogicalString* string_;
    const DocumentStructure* doc_;
    const LogicalTree* tree_;
    const OcrBox* const* neighbours_;
    int32_t neighbour_count_;
};

// Whether another character-based data string already lies on rect.
bool GrowOccupied(const LogicalString* string, const LogicalTree* tree, const OcrBox& rect) {
    if (!tree) return false;
    for (int32_t i = 0; i < tree->node_count; ++i) {
        const LogicalNode* node = tree->nodes[i];
        if (!node || node->kind != kLogicalNodeData) continue;
        for (int32_t s = 0; s < node->connected_count; ++s) {
            const LogicalString* other = node->connected[s];
            if (other && other != string && other->area_kind == kLogicalAreaChars && GrowIntersects(other->box, rect))
                return true;
        }
    }
    return false;
}

}  // namespace

int vda_SetArea(const LogicalString* string, float factor, const DocumentStructure* document,
                const LogicalTree* tree, OcrBox* rect) {
    OcrBox r = string->box;
    *rect = r;
    // If another character string already lies on the box, it is not grown at all.
    if (!document || document->char_count == 0 || !document->chars || GrowOccupied(string, tree, r)) return 0;
    // Coordinates are inclusive, hence the + 1. For y from 100 to 119 the height is 20 and the
    // limits are 80 and 139; near the page top the upper limit stops at 0.
    const int32_t h = r.y2 - r.y1 + 1;
    const int32_t top = r.y1 > h ? r.y1 - h : 0;
    const int32_t bottom = r.y2 + h;

    // The characters of the lines just above and below.
    const auto neighbour = [&](const DocChar* c) {
        return c && c->box.y1 <= bottom && c->box.y2 >= top && (c->box.y1 > r.y2 || c->box.y2 < r.y1);
    };
    int32_t count = 0;
    // The first pass counts and the second fills, both with the same test, so the array is exactly
    // large enough.
    for (uint32_t i = 0; i < document->char_count; ++i) count += neighbour(document->chars[i]);
    const OcrBox** neighbours = nullptr;
    if (count > 0) {
        neighbours = static_cast<const OcrBox**>(OCR_CALLOC(static_cast<size_t>(count), sizeof(OcrBox*)));
        if (!neighbours) return kAnswerNoMemory;
        count = 0;
        for (uint32_t i = 0; i < document->char_count; ++i)
            if (neighbour(document->chars[i])) neighbours[count++] = &document->chars[i]->box;
    }

    const int32_t w = r.x2 - r.x1 + 1;
    const uint32_t n = string->char_count;
    // The permitted gap is factor times the mean character width, rounded by adding n/2: factor
    // 1.5, width 200 and 8 characters give (300+4)/8 = 38. Without characters the height takes the
    // place of the width.
    const auto reach = static_cast<int32_t>(
        n != 0 ? (static_cast<double>(factor) * w + static_cast<double>(n / 2)) / static_cast<double>(n)
               : static_cast<double>(factor) * h);

    const GrowObstacles obstacles(string, document, tree, neighbours, count);
    // Each accepted character moves the left or right edge outwards to cover it, so it can't
    // qualify again and the loop must end. The scan restarts because the wider area may bring
    // earlier characters within reach.
    for (bool added = true; added;) {
        added = false;
        for (uint32_t i = 0; i < document->char_count && !added; ++i) {
            const DocChar* c = document->chars[i];
            if (!c) continue;
            const OcrBox& b = c->box;
            // The character must share a row with the present area and lie wholly within the fixed
            // limits, so the area may get taller but never by more than one starting height each
            // way.
            if (b.y1 > r.y2 || b.y2 < r.y1 || b.y1 < top || b.y2 > bottom) continue;
            // It must stick out beyond an edge and leave a gap of no more than reach; characters
            // already covered sideways add nothing.
            const bool right = b.x2 > r.x2 && b.x1 <= r.x2 + reach;
            const bool left = b.x1 < r.x1 && b.x2 + reach >= r.x1;
            if (!right && !left) continue;
            const OcrBox u = GrowUnion(r, b);
            // A refused character is only skipped for this scan and is tried again once the area
            // has grown.
            if (obstacles.Blocked(r, u)) continue;
            r = u;
            added = true;
        }
    }
    OCR_FREE(neighbours);
    *rect = r;
    return 0;
}
