// Table-region re-analysis, block-tree copies and the node merge.
#include "ocr/RecognizeDocument/TableReanalysis.h"

#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace table_reanalysis_impl {

// Returned here for each failed allocation; codes from the layout recognition are passed on as
// they are.
constexpr uint32_t kNoMemory = 0x20001;
// Root blocks of a higher kind are left out of both the count and the copy in
// callTableRecognition2.
constexpr uint32_t kHighestCopiedKind = 5;

// Zero-filled on purpose: the copy code sets only some fields and relies on the rest being null or
// 0, for instance the lists and counts that Grow and the append loops start from.
template <class T>
T* New() {
    return static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
}

// Grows an array of pointers by extra slots (zero-filled); false out of memory.
template <class T>
bool Grow(T**& list, uint32_t count, uint32_t extra) {
    // The caller's count is not changed; it is raised as slots are filled, so skipped null records
    // only leave spare slots at the end. On failure the old list is still valid and still the
    // caller's.
    if (extra == 0) return true;
    auto* grown = static_cast<T**>(OCR_REALLOC(list, (static_cast<size_t>(count) + extra) * sizeof(T*)));
    if (!grown) return false;
    std::memset(grown + count, 0, extra * sizeof(T*));
    list = grown;
    return true;
}

// Removes the entry from the list: later entries move up, the count drops.
template <class T>
bool RemoveEntry(T** list, uint32_t* count, const T* entry) {
    // Drops the first match only and does not free it. With 4 entries and the match at index 1,
    // two pointers move up, the count becomes 3 and slot 3 is nulled.
    for (uint32_t i = 0; list && i < *count; ++i) {
        if (list[i] != entry) continue;
        std::memmove(list + i, list + i + 1, (*count - i - 1) * sizeof(T*));
        list[--*count] = nullptr;
        return true;
    }
    return false;
}

// Edges are inclusive: a box equal to the outer one counts as inside.
bool Inside(const OcrBox& inner, const OcrBox& outer) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// A ruled line owns only its two pointer lists; the cells and nodes they name are released through
// the block's own lists. Pointer and count are reset, so the block can be filled again or released
// a second time.
void FreeRuledLines(DocBlock* b) {
    for (uint32_t i = 0; b->ruled_lines && i < b->ruled_line_count; ++i) {
        DocRuledLine* l = b->ruled_lines[i];
        if (!l) continue;
        OCR_FREE(l->cells);
        OCR_FREE(l->nodes);
        OCR_FREE(l);
    }
    OCR_FREE(b->ruled_lines);
    b->ruled_lines = nullptr;
    b->ruled_line_count = 0;
}

void FreeLines(DocBlock* b) {
    for (uint32_t i = 0; b->lines && i < b->line_count; ++i) {
        if (!b->lines[i]) continue;
        OCR_FREE(b->lines[i]->chars);
        OCR_FREE(b->lines[i]);
    }
    OCR_FREE(b->lines);
    b->lines = nullptr;
    b->line_count = 0;
}

// As with ruled lines, just the pointer lists go with the cell; the nodes and lines it refers to
// belong to the block.
void FreeCells(DocBlock* b) {
    for (uint32_t i = 0; b->cells && i < b->cell_count; ++i) {
        DocCell* c = b->cells[i];
        if (!c) continue;
        OCR_FREE(c->nodes);
        OCR_FREE(c->cell_lines);
        OCR_FREE(c);
    }
    OCR_FREE(b->cells);
    b->cells = nullptr;
    b->cell_count = 0;
}

void FreeChars(DocBlock* b) {
    for (uint32_t i = 0; b->chars && i < b->char_count; ++i) OCR_FREE(b->chars[i]);
    OCR_FREE(b->chars);
    b->chars = nullptr;
    b->char_count = 0;
}

// Recurses through free_node_blocks and FreeBlockTree, so tables nested in the node's blocks go
// too. It does not touch a DocumentStructure's flat lists; for nodes and blocks registered there,
// merge_node and delete_block do the unlinking.
void FreeNode(DocNode* n) {
    if (!n) return;
    free_node_blocks(n);
    OCR_FREE(n->exclusions);
    OCR_FREE(n->children);  // the list only: its cells are the block's
    if (n->aux) {
        OCR_FREE(n->aux->objects);
        OCR_FREE(n->aux->values);
        OCR_FREE(n->aux);
    }
    OCR_FREE(n);
}

// Everything of a block and the block (characters owned by it).
void FreeBlockTree(DocBlock* b) {
    if (!b) return;
    FreeChars(b);
    FreeLines(b);
    for (uint32_t i = 0; b->sub_nodes && i < b->sub_node_count; ++i) FreeNode(b->sub_nodes[i]);
    OCR_FREE(b->sub_nodes);
    FreeRuledLines(b);
    FreeCells(b);
    OCR_FREE(b->adjacent_borders);
    if (b->image) {
        // The image fields are pointers to const, hence the casts; the block owns both buffers.
        OCR_FREE(const_cast<uint8_t*>(b->image->pixels));
        OCR_FREE(const_cast<OcrBox*>(b->image->exclusions));
        OCR_FREE(b->image);
    }
    OCR_FREE(b);
}

// The content a re-analysed table replaces: characters, lines, ruled
// lines, nodes and cells.
void ClearBlockContent(DocBlock* b) {
    // Box, links, image and adjacent borders stay. Every list must end up null with count 0,
    // because copy_block_tree appends to whatever the destination already holds.
    FreeChars(b);
    FreeLines(b);
    for (uint32_t i = 0; b->sub_nodes && i < b->sub_node_count; ++i) FreeNode(b->sub_nodes[i]);
    OCR_FREE(b->sub_nodes);
    b->sub_nodes = nullptr;
    b->sub_node_count = 0;
    FreeRuledLines(b);
    FreeCells(b);
}

int Depth(const void* dib) {
    uint16_t depth = 0;
    // Offset 14 is the 16-bit bit count of a BITMAPINFOHEADER (4 + 4 + 4 + 2 bytes precede it).
    // memcpy avoids an unaligned or aliased read.
    std::memcpy(&depth, static_cast<const uint8_t*>(dib) + 14, 2);
    return depth;
}

// Source records to their copies, looked up by address.
template <class T>
class PointerMap {
public:
    // Use in two phases: add all pairs, call Seal, then look up. The lookup is a binary search, so
    // an Add after Seal would break it until the map is sealed again.
    void Add(const T* source, T* copy) { pairs_.emplace_back(source, copy); }
    void Seal() { std::sort(pairs_.begin(), pairs_.end()); }
    // The copy of the record, null for a record that was not copied.
    T* operator()(const T* source) const {
        // The probe carries a null copy so that it sorts ahead of the stored pair with the same
        // source and lower_bound lands on that pair.
        const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::pair<const T*, T*>(source, nullptr));
        return source && it != pairs_.end() && it->first == source ? it->second : nullptr;
    }

private:
    std::vector<std::pair<const T*, T*>> pairs_;
};

// A new list of the copies of the listed records (those copied), or null
// when none was; false out of memory.
template <class T>
bool MapList(T* const* list, uint32_t count, const PointerMap<T>& map, T*** out, uint32_t* out_count) {
    *out = nullptr;
    *out_count = 0;
    // Counts the matches first so the list is allocated at its exact size. Records without a copy
    // are dropped and the order of the others is kept, so the new count can be smaller than the
    // source's.
    uint32_t n = 0;
    for (uint32_t i = 0; list && i < count; ++i) n += map(list[i]) != nullptr;
    if (!n) return true;
    *out = static_cast<T**>(OCR_CALLOC(n, sizeof(T*)));
    if (!*out) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (T* c = map(list[i])) (*out)[(*out_count)++] = c;
    return true;
}

// The frames of a copied table: each DocCell of S becomes one of D with its
// box, corner words, flags and weight, its borders and lines among D's new
// lines (new_lines[i] is the copy of S's line i) and its nodes among D's new
// nodes; the lines and nodes take the links back to the frames (a line's
// frames and bounded nodes, a node's frame, owning cell and nested cells).
// Colours stay unset, as on the copied lines. 0 or 0x20001 (what was made
// stays attached to D).
uint32_t copy_frames(const DocBlock* source, DocBlock* dest, DocRuledLine* const* new_lines,
                     PointerMap<DocNode>& nodes) {
    PointerMap<DocRuledLine> lines;
    // Pairs by index, which works because copy_table_content makes a line for every source slot,
    // null ones included.
    for (uint32_t i = 0; i < source->ruled_line_count; ++i)
        if (source->ruled_lines[i]) lines.Add(source->ruled_lines[i], new_lines[i]);
    lines.Seal();
    nodes.Seal();
    PointerMap<DocCell> cells;
    if (!Grow(dest->cells, dest->cell_count, source->cell_count)) return kNoMemory;
    // Cells come first, with links to lines and nodes that already exist. The links back to the
    // cells need the full cell map, so they follow in separate passes once it is sealed.
    for (uint32_t i = 0; i < source->cell_count; ++i) {
        const DocCell* s = source->cells[i];
        if (!s) continue;
        auto* c = New<DocCell>();
        if (!c) return kNoMemory;
        // Attached before its links are filled, so that a failure further down leaves the cell
        // owned by the destination and released with it.
        dest->cells[dest->cell_count++] = c;
        cells.Add(s, c);
        c->block = dest;
        c->box = s->box;
        c->border_top = lines(s->border_top);
        c->border_bottom = lines(s->border_bottom);
        c->border_left = lines(s->border_left);
        c->border_right = lines(s->border_right);
        c->corner_flags = s->corner_flags;
        c->corner_value = s->corner_value;
        c->flags = s->flags;
        c->frame_weight = s->frame_weight;
        if (!MapList(s->nodes, s->node_count, nodes, &c->nodes, &c->node_count) ||
            !MapList(s->cell_lines, s->cell_line_count, lines, &c->cell_lines, &c->cell_line_count))
            return kNoMemory;
    }
    cells.Seal();
    for (uint32_t i = 0; i < source->ruled_line_count; ++i) {
        const DocRuledLine* s = source->ruled_lines[i];
        DocRuledLine* l = new_lines[i];
        if (!s || !l) continue;
        if (!MapList(s->cells, s->cell_count, cells, &l->cells, &l->cell_count) ||
            !MapList(s->nodes, s->node_count, nodes, &l->nodes, &l->node_count))
            return kNoMemory;
    }
    // Only the table's direct nodes are in the map; a link to any other node becomes null.
    for (uint32_t i = 0; i < source->sub_node_count; ++i) {
        const DocNode* s = source->sub_nodes[i];
        DocNode* n = nodes(s);
        if (!n) continue;
        n->frame = cells(s->frame);
        n->parent_cell = nodes(s->parent_cell);
        if (!MapList(s->children, s->child_count, nodes, &n->children, &n->child_count)) return kNoMemory;
    }
    return 0;
}

}  // namespace table_reanalysis_impl

// Leaves the node itself usable with an empty block list, which copy_node relies on when it backs
// out of a failed copy.
void free_node_blocks(DocNode* node) {
    using namespace table_reanalysis_impl;
    if (!node) return;
    for (uint32_t i = 0; node->blocks && i < node->block_count; ++i) FreeBlockTree(node->blocks[i]);
    OCR_FREE(node->blocks);
    node->blocks = nullptr;
    node->block_count = 0;
}

// Deep copy of the box, direction, character size and characters, plus the table content for a
// table. Text lines, the image and, for other kinds, sub-nodes are not copied. Characters are
// appended to those the destination has. It recurses through copy_table_content and copy_node;
// after 0x20001 the destination holds a partial copy that the caller must release or keep.
uint32_t copy_block_tree(const DocBlock* source, DocBlock* dest, DocNode* parent) {
    using namespace table_reanalysis_impl;
    dest->node = parent;
    dest->kind = source->kind;
    dest->box = source->box;
    dest->direction = source->direction;
    dest->char_size = source->char_size;
    if (source->char_count) {
        if (!Grow(dest->chars, dest->char_count, source->char_count)) return kNoMemory;
        for (uint32_t i = 0; i < source->char_count; ++i) {
            const DocChar* s = source->chars[i];
            if (!s) continue;
            auto* c = New<DocChar>();
            if (!c) return kNoMemory;
            c->block = dest;
            c->direction = s->direction;
            std::memcpy(c->result, s->result, sizeof c->result);
            c->result_word = s->result_word;
            c->box = s->box;
            c->extent_box = s->extent_box;
            c->char_size = s->char_size;
            dest->chars[dest->char_count++] = c;
        }
    }
    return source->kind == kDocBlockTable ? copy_table_content(source, dest) : 0;
}

uint32_t copy_table_content(const DocBlock* source, DocBlock* dest) {
    using namespace table_reanalysis_impl;
    const uint32_t first_line = dest->ruled_line_count;
    if (!Grow(dest->ruled_lines, dest->ruled_line_count, source->ruled_line_count)) return kNoMemory;
    for (uint32_t i = 0; i < source->ruled_line_count; ++i) {
        const DocRuledLine* s = source->ruled_lines[i];
        // A null source line still gets an empty record; skipping it would shift later copies and
        // break the index pairing used for borders and frames.
        auto* l = New<DocRuledLine>();
        if (!l) return kNoMemory;
        if (s) {
            l->box = s->box;
            l->kind = s->kind;
            l->weight = s->weight;
            l->style = s->style;
        }
        l->block = dest;
        dest->ruled_lines[dest->ruled_line_count++] = l;
    }
    if (!Grow(dest->sub_nodes, dest->sub_node_count, source->sub_node_count)) return kNoMemory;
    PointerMap<DocNode> nodes;
    for (uint32_t i = 0; i < source->sub_node_count; ++i) {
        const DocNode* s = source->sub_nodes[i];
        if (!s) continue;
        auto* n = New<DocNode>();
        if (!n) return kNoMemory;
        // In the list before its content is copied, so a partly copied node is still owned by the
        // destination.
        dest->sub_nodes[dest->sub_node_count++] = n;
        nodes.Add(s, n);
        if (const uint32_t rc = copy_node(s, n, source->ruled_lines, dest->ruled_lines + first_line,
                                          source->ruled_line_count, dest))
            return rc;
    }
    // Has to come last: frames refer to both lines and nodes, and the new line array must have
    // reached its final address.
    return copy_frames(source, dest, dest->ruled_lines + first_line, nodes);
}

uint32_t copy_node(const DocNode* source, DocNode* dest, DocRuledLine* const* source_lines,
                   DocRuledLine* const* new_lines, uint32_t n, DocBlock* owner) {
    using namespace table_reanalysis_impl;
    dest->owner = owner;
    dest->flags = source->flags;
    // With the top bit of the flags set, just the owner and flags are copied here; box, borders
    // and blocks stay zero. The node is still in the caller's map, so copy_frames sets its frame
    // and cell links.
    if (static_cast<int32_t>(source->flags) < 0) return 0;
    dest->box = source->box;
    // Borders are looked up in the lines of the owning table only. Tables nested in the node's
    // blocks bring their own lines through copy_block_tree.
    const auto map = [&](const DocRuledLine* line) -> DocRuledLine* {
        for (uint32_t i = 0; line && i < n; ++i)
            if (source_lines[i] == line) return new_lines[i];
        return nullptr;
    };
    dest->border_left = map(source->border_left);
    dest->border_top = map(source->border_top);
    dest->border_right = map(source->border_right);
    dest->border_bottom = map(source->border_bottom);
    if (!source->block_count) return 0;
    if (!Grow(dest->blocks, dest->block_count, source->block_count)) return kNoMemory;
    for (uint32_t i = 0; i < source->block_count; ++i) {
        const DocBlock* s = source->blocks[i];
        if (!s) continue;
        auto* b = New<DocBlock>();
        if (!b) {
            free_node_blocks(dest);
            return kNoMemory;
        }
        dest->blocks[dest->block_count++] = b;
        // The block is already in the list, so free_node_blocks also releases its partial content.
        // The node stays with its owner.
        if (copy_block_tree(s, b, dest)) {
            free_node_blocks(dest);
            return kNoMemory;
        }
    }
    return 0;
}

// Works depth first: the nodes inside a node's blocks are merged before the node is compared with
// its later siblings. The earlier node of a pair survives and keeps its box unchanged.
uint32_t merge_overlapping_nodes(int resolution, DocumentStructure* doc, DocBlock* block) {
    if (!block || !block->sub_nodes) return 0;
    for (uint32_t i = 0; i < block->sub_node_count; ++i) {
        DocNode* a = block->sub_nodes[i];
        if (!a) continue;
        for (uint32_t k = 0; a->blocks && k < a->block_count; ++k)
            if (const uint32_t rc = merge_overlapping_nodes(resolution, doc, a->blocks[k])) return rc;
        uint32_t j = i + 1;
        while (j < block->sub_node_count) {
            DocNode* b = block->sub_nodes[j];
            if (!b) {
                ++j;
                continue;
            }
            // Boxes include both edges, hence the + 1; a result of 0 or less means no overlap on
            // that axis.
            const int w = std::min(a->box.x2, b->box.x2) - std::max(a->box.x1, b->box.x1) + 1;
            const int h = std::min(a->box.y2, b->box.y2) - std::max(a->box.y1, b->box.y1) + 1;
            const int m = std::min(w, h);
            // The smaller overlap must exceed about a fiftieth of the resolution. At 300, 6 pixels
            // give 300 / 6 = 50 and the nodes stay apart, while 7 give 42 and they merge. The
            // tests for w and h come first because they keep m from being 0 in the division.
            if (w <= 0 || h <= 0 || resolution / m >= 50) {
                ++j;
                continue;
            }
            // Taken off the list first, since merge_node frees b. j is not advanced: the next
            // sibling has moved into this slot.
            table_reanalysis_impl::RemoveEntry(block->sub_nodes, &block->sub_node_count, b);
            if (const uint32_t rc = merge_node(a, b, doc)) return rc;
        }
    }
    return 0;
}

// Moves the source's blocks that fit into dest's box and deletes the others, then frees the
// source. The caller must have removed the source from its parent's list and must not use it
// afterwards. Nested nodes of a deleted block are merged into dest in turn, so smaller blocks
// inside it can survive. With dest at 0,0 to 100,100, a block reaching x 101 is deleted, but a
// nested block ending at 90 is kept.
uint32_t merge_node(DocNode* dest, DocNode* source, DocumentStructure* doc) {
    using namespace table_reanalysis_impl;
    if (!Grow(dest->blocks, dest->block_count, source->block_count)) return kNoMemory;
    for (uint32_t i = 0; i < source->block_count; ++i) {
        DocBlock* b = source->blocks[i];
        if (!b || !Inside(b->box, dest->box)) continue;
        b->node = dest;
        dest->blocks[dest->block_count++] = b;
        // Nulling the slot marks the block as moved; the second loop deletes whatever is left.
        source->blocks[i] = nullptr;
    }
    if (doc) RemoveEntry(doc->nodes, &doc->node_count, source);
    uint32_t result = 0;
    // Runs only after all moves are done. delete_block can call merge_node on the same dest, and
    // its Grow resizes the array from the current count, so the room reserved above no longer
    // holds.
    for (uint32_t i = 0; i < source->block_count; ++i) {
        DocBlock* b = source->blocks[i];
        if (!b) continue;
        source->blocks[i] = nullptr;
        const uint32_t rc = delete_block(doc, dest, b);
        // The first error is kept and the loop goes on, so the remaining blocks are still deleted.
        if (rc && !result) result = rc;
    }
    OCR_FREE(source->blocks);
    if (source->exclusion_count != 0) OCR_FREE(source->exclusions);
    if (source->aux) {
        OCR_FREE(source->aux->objects);
        OCR_FREE(source->aux->values);
        OCR_FREE(source->aux);
    }
    OCR_FREE(source);
    return result;
}

// Unlike FreeBlockTree, this also unlinks the block from the document's flat lists and hands its
// nested nodes to dest instead of freeing their content. The caller must have detached the block
// from its node. doc may be null, in which case no lists are updated.
uint32_t delete_block(DocumentStructure* doc, DocNode* dest, DocBlock* block) {
    using namespace table_reanalysis_impl;
    if (doc) RemoveEntry(doc->blocks, &doc->block_count, block);
    FreeLines(block);
    FreeRuledLines(block);
    FreeCells(block);
    uint32_t result = 0;
    for (uint32_t i = 0; block->sub_nodes && i < block->sub_node_count; ++i) {
        DocNode* n = block->sub_nodes[i];
        if (!n) continue;
        // merge_node frees the node, so the slot must not keep pointing at it.
        block->sub_nodes[i] = nullptr;
        const uint32_t rc = merge_node(dest, n, doc);
        if (rc && !result) result = rc;
    }
    OCR_FREE(block->sub_nodes);
    for (uint32_t i = 0; block->chars && i < block->char_count; ++i) {
        DocChar* c = block->chars[i];
        if (!c) continue;
        // Character entries are nulled in place, not removed: count and positions in the
        // document's list stay as they are, and its readers have to expect null entries. Blocks
        // and nodes, by contrast, are closed up by RemoveEntry.
        for (uint32_t k = 0; doc && doc->chars && k < doc->char_count; ++k)
            if (doc->chars[k] == c) doc->chars[k] = nullptr;
        OCR_FREE(c);
    }
    OCR_FREE(block->chars);
    OCR_FREE(block->adjacent_borders);
    if (block->image) {
        OCR_FREE(const_cast<uint8_t*>(block->image->pixels));
        OCR_FREE(const_cast<OcrBox*>(block->image->exclusions));
        OCR_FREE(block->image);
    }
    OCR_FREE(block);
    return result;
}

// Runs the layout recognition again on the box of one page block and puts the result into the
// page. A single table and nothing else replaces the block's content; any other mix is appended as
// new blocks; an empty result leaves the page alone. index must name an existing, non-null block.
uint32_t callTableRecognition2(const DocumentInput* input, const DocumentOptions* options, DocumentStructure* page,
                               uint32_t index) {
    using namespace table_reanalysis_impl;
    DocBlock* table = page->blocks[index];
    DocumentImage image{};
    document_image_read(input->image, &image);
    image.size = sizeof image;
    // The region is narrowed in a local image record, and the exclusions are cleared so that none
    // apply inside the table.
    image.region[0] = table->box.x1;
    image.region[1] = table->box.y1;
    image.region[2] = table->box.x2;
    image.region[3] = table->box.y2;
    image.exclusions = nullptr;
    image.exclusion_count = 0;
    const DocumentInput request{&image, input->chars, input->char_count};
    DocumentOptions opts = *options;  // the flow's own full copy
    opts.size = sizeof opts;
    opts.flags = 15;
    DocumentStructure* found = nullptr;
    uint32_t rc;
    profile_begin("ocr_recognize_layout_structure");
    // The second generation needs its parameter switched on and, unless binary is forced, a page
    // that is not 1-bit. A 24-bit page qualifies by itself, a 1-bit page only with the force
    // parameter.
    const bool second = engine_param_UseLayoutStructure2OnSegmentColorRecognition() &&
                        (engine_param_ForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition() ||
                         Depth(image.dib) != 1);
    if (!second) {
        rc = recognize_layout_structure(&request, &opts, &found);
    } else {
        // 15 and 0xC0 share no bits, so the sum sets both groups: 0xCF.
        opts.flags += 0xC0;
        // The layout analysis keeps a bi-level image of colour pages only; a
        // 1-bit page is its own and goes through the second generation as it is.
        rc = page->bilevel_image
                 ? recognize_layout_structure_given_image(&request, &opts, page->bilevel_image, &found)
                 : recognize_layout_structure2(&request, &opts, &found);
        // Overlapping nodes are merged in the second generation's result only, with found as the
        // document so that its flat lists lose the freed records before it is released.
        for (uint32_t i = 0; rc == 0 && found && found->root && i < found->root->block_count; ++i)
            rc = merge_overlapping_nodes(image.resolution, found, found->root->blocks[i]);
    }
    profile_end("ocr_recognize_layout_structure");
    if (rc) {
        if (found) free_document_structure(found, nullptr);
        return rc;
    }
    if (!found) return 0;
    const DocNode* root = found->root;
    uint32_t tables = 0, others = 0;
    const DocBlock* only_table = nullptr;
    // This filter must match the one in the copy loop below, as the new list is sized from these
    // counts.
    for (uint32_t i = 0; root && i < root->block_count; ++i) {
        const DocBlock* b = root->blocks[i];
        if (!b || b->kind > kHighestCopiedKind) continue;
        if (b->kind == kDocBlockTable) ++tables, only_table = b;
        else ++others;
    }
    if (tables == 1 && others == 0) {
        // The block record is reused, so its address and its index in the page stay valid. Its box
        // becomes that of the found table and its node link becomes null.
        ClearBlockContent(table);
        rc = copy_block_tree(only_table, table, nullptr);
    } else if (tables + others) {
        // The re-analysed block keeps its place and content, and the copies follow the old
        // entries. With 10 blocks on the page, one table and two others found, the list gets 13
        // slots and the copies take 10 to 12.
        const uint32_t old_count = page->block_count;
        auto** list = static_cast<DocBlock**>(OCR_CALLOC(old_count + tables + others, sizeof(DocBlock*)));
        if (!list) rc = kNoMemory;
        uint32_t n = old_count;
        if (list) std::memcpy(list, page->blocks, old_count * sizeof(DocBlock*));
        for (uint32_t i = 0; !rc && i < root->block_count; ++i) {
            const DocBlock* b = root->blocks[i];
            if (!b || b->kind > kHighestCopiedKind) continue;
            auto* copy = New<DocBlock>();
            if (!copy) {
                rc = kNoMemory;
                break;
            }
            // Counted before the copy is made, so that the cleanup below also reaches a
            // half-copied block.
            list[n++] = copy;
            rc = copy_block_tree(b, copy, nullptr);
        }
        if (rc) {
            // Starts at old_count because the earlier entries are still the page's. The page's own
            // list is replaced only on success, so a failure here leaves the page as it was.
            for (uint32_t i = old_count; list && i < n; ++i) FreeBlockTree(list[i]);
            OCR_FREE(list);
        } else {
            OCR_FREE(page->blocks);
            page->blocks = list;
            page->block_count = n;
        }
    }
    // Possible on both paths because the copies are deep and none of their links point into found.
    free_document_structure(found, nullptr);
    return rc;
}
