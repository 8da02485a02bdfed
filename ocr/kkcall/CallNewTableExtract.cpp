// The second-generation table blocks: the grid record of "TableMain2" and
// the geometry of the first table of the same extraction become table
// blocks of a node, with their frames, cells and ruled lines linked both
// ways, in page coordinates.
#include "ocr/kkcall/ColorTableExtract.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TableFrame.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/ColorTableLists.h"
#include "ocr/tableocr/TableRecords.h"

#include <cstring>

namespace new_table_extract_impl {

// Whether entry b is strictly better than a for a frame side (ties keep the
// first candidate). The entries' start column and row order the lines as
// their positions do.
bool smallest_x(const GridLine& a, const GridLine& b) { return b.startColumn < a.startColumn; }
bool smallest_y(const GridLine& a, const GridLine& b) { return b.startRow < a.startRow; }
bool largest_x(const GridLine& a, const GridLine& b) { return b.startColumn > a.startColumn; }
bool largest_y(const GridLine& a, const GridLine& b) { return b.startRow > a.startRow; }

void free_line(DocRuledLine* l) {
    if (!l) return;
    OCR_FREE(l->cells);
    OCR_FREE(l->nodes);
    OCR_FREE(l);
}
void free_cell(DocNode* n) {
    if (!n) return;
    OCR_FREE(n->exclusions);
    OCR_FREE(n->children);
    OCR_FREE(n);
}
void free_frame(DocCell* f) {
    if (!f) return;
    OCR_FREE(f->nodes);
    OCR_FREE(f->cell_lines);
    OCR_FREE(f);
}
void free_holder(DocBlock* b) {
    if (!b) return;
    OCR_FREE(b->sub_nodes);
    OCR_FREE(b->ruled_lines);
    OCR_FREE(b->cells);
    if (b->image) {
        OCR_FREE(const_cast<uint8_t*>(b->image->pixels));
        OCR_FREE(b->image);
    }
    OCR_FREE(b);
}

// Everything one run makes; what is still held here when it is destroyed
// is released.
struct Work {
    DocRuledLine** h = nullptr;  // per horizontal grid entry; null when not kept
    uint32_t nh = 0;
    DocRuledLine** v = nullptr;
    uint32_t nv = 0;
    DocNode** cells = nullptr;  // per grid cell entry
    uint32_t nc = 0;
    DocCell** frames = nullptr;
    uint32_t nf = 0;
    DocBlock** holders = nullptr;
    uint32_t nt = 0;
    int32_t* frame_table = nullptr;  // per frame: its holder, -1 none

    ~Work() {
        for (uint32_t i = 0; h && i < nh; ++i) free_line(h[i]);
        for (uint32_t i = 0; v && i < nv; ++i) free_line(v[i]);
        for (uint32_t i = 0; cells && i < nc; ++i) free_cell(cells[i]);
        for (uint32_t i = 0; frames && i < nf; ++i) free_frame(frames[i]);
        for (uint32_t i = 0; holders && i < nt; ++i) free_holder(holders[i]);
        OCR_FREE(h);
        OCR_FREE(v);
        OCR_FREE(cells);
        OCR_FREE(frames);
        OCR_FREE(holders);
        OCR_FREE(frame_table);
    }
};

template <class T>
bool make_array(T*** out, int32_t count) {
    if (count <= 0) return true;
    *out = static_cast<T**>(OCR_CALLOC(static_cast<size_t>(count), sizeof(T*)));
    return *out != nullptr;
}

template <class T>
bool append(T*** list, uint32_t* count, T* item) {
    auto* grown = static_cast<T**>(OCR_REALLOC(*list, (static_cast<size_t>(*count) + 1) * sizeof(T*)));
    if (!grown) return false;
    grown[(*count)++] = item;
    *list = grown;
    return true;
}

template <class T>
bool holds(T* const* list, uint32_t count, const T* item) {
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] == item) return true;
    return false;
}

// The kept line entries of one direction as new lines from the table's
// lines of that direction, taken in order. False without memory or when
// the table has fewer lines than the grid keeps.
bool make_lines(const GridLine* entries, uint32_t count, DocRuledLine* const* source, uint32_t source_count,
                DocRuledLine** out, int dx, int dy) {
    uint32_t next = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!entries[i].present) continue;
        if (next >= source_count || !source[next]) return false;
        const DocRuledLine& s = *source[next++];
        auto* l = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
        if (!l) return false;
        l->box = s.box;
        rect_offset(&l->box, dx, dy);
        l->kind = s.kind;
        l->weight = s.weight;
        l->style = s.style;
        out[i] = l;
    }
    return true;
}

DocRuledLine* line_at(DocRuledLine* const* lines, uint32_t count, int32_t index) {
    return index >= 0 && static_cast<uint32_t>(index) < count ? lines[index] : nullptr;
}

// The side of a frame among its gathered lines of one direction.
DocRuledLine* side(const int32_t* gathered, uint32_t n, const GridLine* entries, DocRuledLine* const* lines,
                   bool (*better)(const GridLine&, const GridLine&)) {
    int32_t best = -1;
    for (uint32_t i = 0; i < n; ++i)
        if (best < 0 || better(entries[best], entries[gathered[i]])) best = gathered[i];
    return best < 0 ? nullptr : lines[best];
}

}  // namespace new_table_extract_impl

DocNode* kkcall_color_copy_cell(const DocNode& s, int x_offset, int y_offset) {
    auto* n = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    if (!n) return nullptr;
    n->box = s.box;
    rect_offset(&n->box, x_offset, y_offset);
    const int boxes = static_cast<int16_t>(s.exclusion_count & 0xFFFF);
    if (s.exclusions && boxes > 0) {
        n->exclusions = static_cast<OcrBox*>(OCR_MALLOC(sizeof(OcrBox) * static_cast<size_t>(boxes)));
        if (!n->exclusions) {
            OCR_FREE(n);
            return nullptr;
        }
        for (int b = 0; b < boxes; ++b) {
            n->exclusions[b] = s.exclusions[b];
            rect_offset(&n->exclusions[b], x_offset, y_offset);
        }
        n->exclusion_count = boxes;
    }
    return n;
}

DocCell* kkcall_color_copy_frame(const DocCell& s, int x_offset, int y_offset) {
    auto* f = static_cast<DocCell*>(OCR_CALLOC(1, sizeof(DocCell)));
    if (!f) return nullptr;
    f->box = s.box;
    rect_offset(&f->box, x_offset, y_offset);
    f->frame_weight = s.frame_weight;
    f->flags = s.flags;
    f->corner_flags = s.corner_flags;
    f->corner_value = s.corner_value;
    return f;
}

int call_new_table_extract(void* root_area, GridInfo* grid, ColorTableExtraction* result, int x_offset, int y_offset) {
    using namespace new_table_extract_impl;
    auto* root = static_cast<DocNode*>(root_area);
    if (!root || !grid || !result) return 0;
    // 1. The grid into page coordinates.
    for (int32_t i = 0; grid->rowY && i < grid->rowCount; ++i) grid->rowY[i] += y_offset;
    for (int32_t i = 0; grid->columnX && i < grid->columnCount; ++i) grid->columnX[i] += x_offset;
    if (!result->tables || result->count == 0 || !grid->cells || grid->cellCount <= 0) return 0;
    const ColorTableResult& t = result->tables[0];
    Work w;
    // 2. Lines of the kept entries.
    const uint32_t nh = grid->hLines && grid->hLineCount > 0 ? static_cast<uint32_t>(grid->hLineCount) : 0;
    const uint32_t nv = grid->vLines && grid->vLineCount > 0 ? static_cast<uint32_t>(grid->vLineCount) : 0;
    if (!make_array(&w.h, static_cast<int32_t>(nh)) || !make_array(&w.v, static_cast<int32_t>(nv))) return 0;
    w.nh = nh, w.nv = nv;
    if (!make_lines(grid->hLines, nh, t.lines1, t.lines1 ? t.line1_count : 0, w.h, x_offset, y_offset) ||
        !make_lines(grid->vLines, nv, t.lines2, t.lines2 ? t.line2_count : 0, w.v, x_offset, y_offset))
        return 0;
    // 3. Cells; the table's node list ends with its closing entry.
    const uint32_t nc = static_cast<uint32_t>(grid->cellCount);
    const uint32_t table_cells = t.nodes && t.node_count ? t.node_count - 1 : 0;
    if (nc > table_cells || !make_array(&w.cells, grid->cellCount)) return 0;
    w.nc = nc;
    for (uint32_t i = 0; i < nc; ++i)
        if (!t.nodes[i] || !(w.cells[i] = kkcall_color_copy_cell(*t.nodes[i], x_offset, y_offset))) return 0;
    // 4. Frames.
    const uint32_t nf = grid->blockCount > 0 ? static_cast<uint32_t>(grid->blockCount) : 0;
    if (nf > (t.cells ? t.cell_count : 0) || !make_array(&w.frames, static_cast<int32_t>(nf))) return 0;
    w.nf = nf;
    for (uint32_t i = 0; i < nf; ++i)
        if (!t.cells[i] || !(w.frames[i] = kkcall_color_copy_frame(*t.cells[i], x_offset, y_offset))) return 0;
    // 5. One holder per table number, each with the patch as its image.
    int32_t largest = -1;
    for (uint32_t i = 0; i < nc; ++i) largest = grid->cells[i].region > largest ? grid->cells[i].region : largest;
    if (largest < 0) return 0;
    const uint32_t nt = static_cast<uint32_t>(largest) + 1;
    if (!make_array(&w.holders, static_cast<int32_t>(nt))) return 0;
    w.nt = nt;
    for (uint32_t i = 0; i < nt; ++i) {
        auto* b = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
        if (!b) return 0;
        w.holders[i] = b;
        b->kind = kDocBlockTable;
        b->direction = 2;
        if (!(b->image = table_frame_create(result->image.pixels, result->image.row_bytes, result->image.height)))
            return 0;
    }
    // 6. The cells' bounding lines.
    for (uint32_t i = 0; i < nc; ++i) {
        const GridCell& g = grid->cells[i];
        DocNode* n = w.cells[i];
        n->border_left = line_at(w.v, nv, g.leftLine);
        n->border_top = line_at(w.h, nh, g.topLine);
        n->border_right = line_at(w.v, nv, g.rightLine);
        n->border_bottom = line_at(w.h, nh, g.bottomLine);
    }
    // 7. The frames' cells, frame number by frame number, up to the first
    // number that no cell carries.
    for (uint32_t f = 0; f < nf; ++f) {
        uint32_t want = 0;
        for (uint32_t i = 0; i < nc; ++i) want += grid->cells[i].blockIndex == static_cast<int32_t>(f);
        if (!want) break;
        DocCell* fr = w.frames[f];
        if (!(fr->nodes = static_cast<DocNode**>(OCR_CALLOC(want, sizeof(DocNode*))))) return 0;
        for (uint32_t i = 0; i < nc; ++i)
            if (grid->cells[i].blockIndex == static_cast<int32_t>(f)) {
                fr->nodes[fr->node_count++] = w.cells[i];
                w.cells[i]->frame = fr;
            }
    }
    // 8. The frames' sides and lines: the distinct lines their cells are
    // bounded by, the outermost of each direction as the sides.
    {
        int32_t* gathered_h = nullptr;
        int32_t* gathered_v = nullptr;
        struct Hold {
            int32_t*& a;
            int32_t*& b;
            ~Hold() {
                OCR_FREE(a);
                OCR_FREE(b);
            }
        } hold{gathered_h, gathered_v};
        if (nh && !(gathered_h = static_cast<int32_t*>(OCR_MALLOC(nh * sizeof(int32_t))))) return 0;
        if (nv && !(gathered_v = static_cast<int32_t*>(OCR_MALLOC(nv * sizeof(int32_t))))) return 0;
        for (uint32_t f = 0; f < nf; ++f) {
            DocCell* fr = w.frames[f];
            uint32_t gh = 0, gv = 0;
            // The frame's cells in the order step 7 listed them.
            for (uint32_t i = 0; fr->node_count && i < nc; ++i) {
                const GridCell& g = grid->cells[i];
                if (g.blockIndex != static_cast<int32_t>(f)) continue;
                const int32_t index[4] = {g.leftLine, g.topLine, g.rightLine, g.bottomLine};
                for (int k = 0; k < 4; ++k) {
                    const bool vertical = k == 0 || k == 2;
                    DocRuledLine* l = line_at(vertical ? w.v : w.h, vertical ? nv : nh, index[k]);
                    if (!l || holds(fr->cell_lines, fr->cell_line_count, l)) continue;
                    if (!append(&fr->cell_lines, &fr->cell_line_count, l) || !kkcall_color_add_cell_unique(l, fr))
                        return 0;
                    (vertical ? gathered_v[gv++] : gathered_h[gh++]) = index[k];
                }
            }
            fr->border_left = side(gathered_v, gv, grid->vLines, w.v, smallest_x);
            fr->border_right = side(gathered_v, gv, grid->vLines, w.v, largest_x);
            fr->border_top = side(gathered_h, gh, grid->hLines, w.h, smallest_y);
            fr->border_bottom = side(gathered_h, gh, grid->hLines, w.h, largest_y);
        }
    }
    // 9. The holders' frames: those whose valid cells all carry the
    // holder's table number; their cells and distinct lines.
    if (nf && !(w.frame_table = static_cast<int32_t*>(OCR_MALLOC(nf * sizeof(int32_t))))) return 0;
    for (uint32_t f = 0; f < nf; ++f) {
        int32_t table = -1;
        bool agree = true;
        for (uint32_t i = 0; i < nc; ++i) {
            const GridCell& g = grid->cells[i];
            if (g.blockIndex != static_cast<int32_t>(f) || !w.cells[i]->frame || !g.cornerCount) continue;
            if (table < 0) table = g.region;
            else if (g.region != table) agree = false;
        }
        w.frame_table[f] = agree && table >= 0 ? table : -1;
    }
    for (uint32_t i = 0; i < nt; ++i) {
        DocBlock* b = w.holders[i];
        for (uint32_t f = 0; f < nf; ++f) {
            if (w.frame_table[f] != static_cast<int32_t>(i)) continue;
            DocCell* fr = w.frames[f];
            if (!append(&b->cells, &b->cell_count, fr)) return 0;
            fr->block = b;
            if (b->cell_count == 1) b->box = fr->box;
            b->box.x1 = fr->box.x1 < b->box.x1 ? fr->box.x1 : b->box.x1;
            b->box.y1 = fr->box.y1 < b->box.y1 ? fr->box.y1 : b->box.y1;
            b->box.x2 = fr->box.x2 > b->box.x2 ? fr->box.x2 : b->box.x2;
            b->box.y2 = fr->box.y2 > b->box.y2 ? fr->box.y2 : b->box.y2;
            for (uint32_t c = 0; c < fr->node_count; ++c) {
                if (!append(&b->sub_nodes, &b->sub_node_count, fr->nodes[c])) return 0;
                fr->nodes[c]->owner = b;
            }
            for (uint32_t k = 0; k < fr->cell_line_count; ++k) {
                DocRuledLine* l = fr->cell_lines[k];
                if (holds(b->ruled_lines, b->ruled_line_count, l)) continue;
                if (!append(&b->ruled_lines, &b->ruled_line_count, l)) return 0;
                l->block = b;
            }
        }
    }
    // 10. Nested cells: every other cell whose parent word names a cell that
    // says it has children joins that cell's child list once and is owned
    // by it; it stays in its holder's node list, which releases it.
    for (uint32_t a = 0; a < nc; ++a) {
        if (!grid->cells[a].hasChildren) continue;
        DocNode* parent = w.cells[a];
        for (uint32_t i = 0; i < nc; ++i) {
            if (i == a || grid->cells[i].parent != static_cast<int32_t>(a)) continue;
            DocNode* child = w.cells[i];
            if (!holds(parent->children, parent->child_count, child) &&
                !append(&parent->children, &parent->child_count, child))
                return 0;
            child->parent_cell = parent;
        }
    }
    // 11. The holders join root's blocks. What no holder reached is
    // released, and the links of kept records to it are cleared.
    auto* grown = static_cast<DocBlock**>(
        OCR_REALLOC(root->blocks, (static_cast<size_t>(root->block_count) + nt) * sizeof(DocBlock*)));
    if (!grown) return 0;
    root->blocks = grown;
    for (uint32_t i = 0; i < nt; ++i) {
        w.holders[i]->node = root;
        root->blocks[root->block_count++] = w.holders[i];
        w.holders[i] = nullptr;
    }
    const auto kept_line = [](DocRuledLine* l) { return !l || l->block; };
    for (uint32_t f = 0; f < nf; ++f) {
        DocCell* fr = w.frames[f];
        if (fr->block) {
            w.frames[f] = nullptr;
            continue;
        }
        // A frame of no holder: its lines forget it.
        for (uint32_t k = 0; k < fr->cell_line_count; ++k) {
            DocRuledLine* l = fr->cell_lines[k];
            uint32_t o = 0;
            for (uint32_t j = 0; j < l->cell_count; ++j)
                if (l->cells[j] != fr) l->cells[o++] = l->cells[j];
            l->cell_count = o;
        }
    }
    for (uint32_t i = 0; i < nc; ++i) {
        DocNode* n = w.cells[i];
        if (!n->owner) continue;
        if (n->parent_cell && !n->parent_cell->owner) n->parent_cell = nullptr;
        uint32_t kept = 0;
        for (uint32_t k = 0; k < n->child_count; ++k)
            if (n->children[k]->owner) n->children[kept++] = n->children[k];
        n->child_count = kept;
        if (!kept_line(n->border_left)) n->border_left = nullptr;
        if (!kept_line(n->border_top)) n->border_top = nullptr;
        if (!kept_line(n->border_right)) n->border_right = nullptr;
        if (!kept_line(n->border_bottom)) n->border_bottom = nullptr;
    }
    for (uint32_t i = 0; i < nc; ++i)
        if (w.cells[i]->owner) w.cells[i] = nullptr;
    for (uint32_t i = 0; i < nh; ++i)
        if (w.h[i] && w.h[i]->block) w.h[i] = nullptr;
    for (uint32_t i = 0; i < nv; ++i)
        if (w.v[i] && w.v[i]->block) w.v[i] = nullptr;
    return 1;
}
