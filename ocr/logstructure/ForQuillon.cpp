// The list-form variant: given characters and ruled lines assembled into a
// document for the second-generation recognition.
#include "ocr/logstructure/ForQuillon.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/ColorTableRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/ColorTableExtract.h"
#include "ocr/kkcall/ColorTableLists.h"
#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/LsDocument.h"
#include "ocr/logstructure/LsMain2.h"
#include "ocr/logstructure/LsRecords.h"
#include "ocr/tableocr/TableRecords.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace for_quillon_impl {
namespace {

using FreeAllFn = TableEntries::FreeAllFn;

constexpr uint32_t kHorizontal = 1, kVertical = 2;

inline bool same_box(const OcrBox& a, const OcrBox& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
inline void widen(OcrBox& u, const OcrBox& b) {
    u.x1 = std::min(u.x1, b.x1), u.y1 = std::min(u.y1, b.y1);
    u.x2 = std::max(u.x2, b.x2), u.y2 = std::max(u.y2, b.y2);
}
inline bool inside(const OcrBox& in, const OcrBox& out) {
    return in.x1 >= out.x1 && in.y1 >= out.y1 && in.x2 <= out.x2 && in.y2 <= out.y2;
}

// Appends p to a tracked pointer array unless it is there; false without memory.
template <class T>
bool add_unique(T*** list, uint32_t* count, T* p) {
    if (!p) return true;
    for (uint32_t i = 0; i < *count; ++i)
        if ((*list)[i] == p) return true;
    auto* grown = static_cast<T**>(OCR_REALLOC(*list, (static_cast<size_t>(*count) + 1) * sizeof(T*)));
    if (!grown) return false;
    grown[(*count)++] = p;
    *list = grown;
    return true;
}
template <class T>
bool append(T*** list, uint32_t* count, T* p) {
    auto* grown = static_cast<T**>(OCR_REALLOC(*list, (static_cast<size_t>(*count) + 1) * sizeof(T*)));
    if (!grown) return false;
    grown[(*count)++] = p;
    *list = grown;
    return true;
}

void free_line_copy(DocRuledLine* l) {
    if (!l) return;
    OCR_FREE(l->cells);
    OCR_FREE(l->nodes);
    OCR_FREE(l);
}
void free_cell(DocCell* f) {
    if (!f) return;
    OCR_FREE(f->nodes);
    OCR_FREE(f->cell_lines);
    OCR_FREE(f);
}

// Everything being assembled; the destructor releases what no region of the
// page has taken, so that every failure path leaves nothing behind.
struct Work {
    DocNode* root = nullptr;
    DocChar** pool = nullptr;  // characters no region holds yet (null slots taken)
    uint32_t pool_count = 0;
    DocRuledLine** lines = nullptr;  // the ruled-line copies
    uint32_t line_count = 0;
    // One cell per grid cell, in grid order; a table region takes those
    // of its tables, the others are released here.
    DocNode** cells = nullptr;
    uint32_t cell_count = 0;
    // One table (a frame) per frame of the grid; a table region takes
    // those that hold cells, the others are released here.
    DocCell** tables = nullptr;
    uint32_t table_count = 0;
    ~Work() {
        for (uint32_t i = 0; cells && i < cell_count; ++i)
            if (cells[i] && !cells[i]->owner) free_layout_tree(nullptr, cells[i]);
        OCR_FREE(cells);
        for (uint32_t t = 0; tables && t < table_count; ++t)
            if (tables[t] && !tables[t]->block) free_cell(tables[t]);
        OCR_FREE(tables);
        for (uint32_t i = 0; lines && i < line_count; ++i)
            if (lines[i] && !lines[i]->block) free_line_copy(lines[i]);
        OCR_FREE(lines);
        for (uint32_t i = 0; pool && i < pool_count; ++i) OCR_FREE(pool[i]);
        OCR_FREE(pool);
        if (root) free_layout_tree(nullptr, root);
    }
};

// One region of node holding the characters with one text line over their
// second boxes; the characters leave the caller's list (they are the
// region's now). False without memory (nothing is taken then).
bool text_region(DocNode* node, DocChar** taken, uint32_t n, uint32_t kind, DocBlock** out) {
    auto* b = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
    auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
    auto** block_chars = static_cast<DocChar**>(OCR_CALLOC(n, sizeof(DocChar*)));
    auto** line_chars = static_cast<DocChar**>(OCR_CALLOC(n, sizeof(DocChar*)));
    auto** lines = static_cast<DocLine**>(OCR_CALLOC(1, sizeof(DocLine*)));
    if (!b || !line || !block_chars || !line_chars || !lines) {
        OCR_FREE(b);
        OCR_FREE(line);
        OCR_FREE(block_chars);
        OCR_FREE(line_chars);
        OCR_FREE(lines);
        return false;
    }
    OcrBox box = taken[0]->extent_box;
    for (uint32_t i = 0; i < n; ++i) widen(box, taken[i]->extent_box);
    b->node = node;
    b->kind = kind;
    b->box = box;
    b->direction = 0;
    line->block = b;
    line->box = box;
    for (uint32_t i = 0; i < n; ++i) {
        taken[i]->block = b;
        taken[i]->line = line;
        block_chars[i] = line_chars[i] = taken[i];
    }
    line->chars = line_chars;
    line->char_count = n;
    lines[0] = line;
    b->lines = lines;
    b->line_count = 1;
    b->chars = block_chars;
    b->char_count = n;
    *out = b;
    return true;
}

// The ruled-line copy of the same orientation and exactly the same four
// coordinates as the library input, null when none matches.
DocRuledLine* resolve(const Work& w, const HyouLine* inputs, int32_t input_count, int32_t index, uint32_t orientation) {
    if (index < 0 || index >= input_count) return nullptr;
    const HyouBox& b = inputs[index].box;
    const OcrBox want{b.x1, b.y1, b.x2, b.y2};
    for (uint32_t i = 0; i < w.line_count; ++i)
        if (w.lines[i]->style == orientation && same_box(w.lines[i]->box, want)) return w.lines[i];
    return nullptr;
}

// Ruled lines into tables and cells through the library's
// cell extraction, the characters inside the cells into the cells' text.
bool build_tables(Work& w, const TableEntries& lib) {
    const auto cell_main = lib.cell_main;
    const auto free_grid = lib.free_grid;
    const auto free_all = lib.free_all;
    if (!cell_main || !free_grid || !free_all) return false;
    int32_t nh = 0, nv = 0;
    for (uint32_t i = 0; i < w.line_count; ++i) {
        nh += w.lines[i]->style == kHorizontal;
        nv += w.lines[i]->style == kVertical;
    }
    auto* h = static_cast<HyouLine*>(OCR_CALLOC(static_cast<size_t>(nh) + 1, sizeof(HyouLine)));
    auto* v = static_cast<HyouLine*>(OCR_CALLOC(static_cast<size_t>(nv) + 1, sizeof(HyouLine)));
    struct Inputs {
        HyouLine*& h;
        HyouLine*& v;
        ~Inputs() {
            OCR_FREE(h);
            OCR_FREE(v);
        }
    } hold{h, v};
    if (!h || !v) return false;
    nh = nv = 0;
    for (uint32_t i = 0; i < w.line_count; ++i) {
        const DocRuledLine* l = w.lines[i];
        if (l->style != kHorizontal && l->style != kVertical) continue;
        HyouLine& in = l->style == kHorizontal ? h[nh++] : v[nv++];
        in.box = HyouBox{l->box.x1, l->box.y1, l->box.x2, l->box.y2};
        in.type = 0;
        in.thickness = 1.0f;
    }
    HyouResultSet set{};
    GridInfo grid{};
    if (cell_main(h, nh, v, nv, &set, &grid) != 0) {
        free_all(set);
        free_grid(&grid);
        return false;
    }
    // The library's results go on every path from here.
    ColorTableExtraction ext{};
    struct Results {
        ColorTableExtraction& ext;
        HyouResultSet& set;
        GridInfo& grid;
        FreeAllFn free_all;
        FreeGridFn free_grid;
        ~Results() {
            kkcall_color_free_tables(&ext);
            free_all(set);
            free_grid(&grid);
        }
    } results{ext, set, grid, free_all, free_grid};
    // The table set as linked records; no table or no cell fails as well.
    if (!set.tables || set.tableCount <= 0 || set.cellTotal <= 0) return false;
    ext.tables = static_cast<ColorTableResult*>(OCR_CALLOC(static_cast<size_t>(set.tableCount), sizeof(ColorTableResult)));
    if (!ext.tables) return false;
    for (int32_t i = 0; i < set.tableCount; ++i) {
        ++ext.count;
        if (!color_table_extract_impl::convert_table(set.tables[i], static_cast<uint32_t>(i), &ext.tables[i]))
            return false;
    }
    // A cell for every grid cell and a table (a frame) for every frame of
    // the grid, built from the first table of the set as the new table
    // extraction builds them (the lines are already in page coordinates).
    // The set's frames are the grid's, in its frame numbering.
    const ColorTableResult& first = ext.tables[0];
    const uint32_t converted = first.nodes && first.node_count ? first.node_count - 1 : 0;  // without the end marker
    if (grid.cellCount <= 0 || !grid.cells || static_cast<uint32_t>(grid.cellCount) > converted) return false;
    const uint32_t frames = grid.blockCount > 0 ? static_cast<uint32_t>(grid.blockCount) : 0;
    if (frames > (first.cells ? first.cell_count : 0)) return false;
    const auto n_cells = static_cast<size_t>(grid.cellCount);
    w.cells = static_cast<DocNode**>(OCR_CALLOC(n_cells, sizeof(DocNode*)));
    w.tables = static_cast<DocCell**>(OCR_CALLOC(frames + 1, sizeof(DocCell*)));
    if (!w.cells || !w.tables) return false;
    for (uint32_t i = 0; i < n_cells; ++i) {
        if (!first.nodes[i] || !(w.cells[i] = kkcall_color_copy_cell(*first.nodes[i], 0, 0))) return false;
        ++w.cell_count;
        DocNode* n = w.cells[i];
        n->border_left = resolve(w, v, nv, grid.cells[i].leftLine, kVertical);
        n->border_top = resolve(w, h, nh, grid.cells[i].topLine, kHorizontal);
        n->border_right = resolve(w, v, nv, grid.cells[i].rightLine, kVertical);
        n->border_bottom = resolve(w, h, nh, grid.cells[i].bottomLine, kHorizontal);
    }
    for (uint32_t t = 0; t < frames; ++t) {
        if (!first.cells[t] || !(w.tables[t] = kkcall_color_copy_frame(*first.cells[t], 0, 0))) return false;
        ++w.table_count;
    }
    // Each cell to its table by the frame number the grid gives it, in grid
    // order. A cell of no table number lies in no frame (the grid leaves its
    // frame number unset): it belongs to no table and is released.
    for (uint32_t i = 0; i < w.cell_count; ++i) {
        const GridCell& g = grid.cells[i];
        if (g.region < 0 || g.blockIndex < 0 || static_cast<uint32_t>(g.blockIndex) >= w.table_count) continue;
        DocCell* tb = w.tables[g.blockIndex];
        DocNode* n = w.cells[i];
        if (!append(&tb->nodes, &tb->node_count, n)) return false;
        n->frame = tb;
    }
    // Each table's distinct lines in cell order, each recording the table
    // once, and its outer lines.
    for (uint32_t t = 0; t < w.table_count; ++t) {
        DocCell* tb = w.tables[t];
        for (uint32_t c = 0; c < tb->node_count; ++c) {
            const DocNode* n = tb->nodes[c];
            for (DocRuledLine* l : {n->border_left, n->border_top, n->border_right, n->border_bottom})
                if (!add_unique(&tb->cell_lines, &tb->cell_line_count, l)) return false;
            if (n->border_left && (!tb->border_left || n->border_left->box.x1 < tb->border_left->box.x1))
                tb->border_left = n->border_left;
            if (n->border_top && (!tb->border_top || n->border_top->box.y1 < tb->border_top->box.y1))
                tb->border_top = n->border_top;
            if (n->border_right && (!tb->border_right || n->border_right->box.x2 > tb->border_right->box.x2))
                tb->border_right = n->border_right;
            if (n->border_bottom && (!tb->border_bottom || n->border_bottom->box.y2 > tb->border_bottom->box.y2))
                tb->border_bottom = n->border_bottom;
        }
        for (uint32_t k = 0; k < tb->cell_line_count; ++k)
            if (!kkcall_color_add_cell_unique(tb->cell_lines[k], tb)) return false;
    }
    // The characters inside each cell, in grid order: a character inside two
    // cells goes to the first.
    auto** taken = static_cast<DocChar**>(OCR_CALLOC(w.pool_count + 1, sizeof(DocChar*)));
    if (!taken) return false;
    bool ok = true;
    for (uint32_t i = 0; ok && i < w.cell_count; ++i) {
        DocNode* n = w.cells[i];
        if (!n->frame) continue;
        uint32_t k = 0;
        for (uint32_t c = 0; c < w.pool_count; ++c)
            if (w.pool[c] && inside(w.pool[c]->box, n->box)) taken[k++] = w.pool[c];
        if (!k) continue;
        DocBlock* b = nullptr;
        auto** list = static_cast<DocBlock**>(OCR_CALLOC(1, sizeof(DocBlock*)));
        ok = list && text_region(n, taken, k, kDocBlockText, &b);
        if (!ok) {
            OCR_FREE(list);
            break;
        }
        list[0] = b;
        n->blocks = list;
        n->block_count = 1;
        for (uint32_t c = 0; c < w.pool_count; ++c)
            if (w.pool[c] && w.pool[c]->block == b) w.pool[c] = nullptr;
    }
    OCR_FREE(taken);
    return ok;
}

bool share_line(const DocCell* a, const DocCell* b) {
    for (uint32_t i = 0; i < a->cell_line_count; ++i)
        for (uint32_t j = 0; j < b->cell_line_count; ++j)
            if (a->cell_lines[i] == b->cell_lines[j]) return true;
    return false;
}

// The tables that share ruled lines grouped into table regions of the page;
// out has room for one region per table. A region holds its tables, the
// concatenation of their cells and their distinct lines, all pointing back
// to it. The page's extreme lines are taken over the first table of every
// region. A table without cells takes no part.
bool table_regions(Work& w, DocBlock** out, uint32_t* out_count) {
    auto* group = static_cast<uint32_t*>(OCR_CALLOC(w.table_count + 1, sizeof(uint32_t)));
    auto* grouped = static_cast<uint8_t*>(OCR_CALLOC(w.table_count + 1, 1));
    bool ok = group && grouped;
    for (uint32_t seed = 0; ok && seed < w.table_count; ++seed) {
        if (grouped[seed] || !w.tables[seed]->node_count) continue;
        auto* r = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
        if (!r) {
            ok = false;
            break;
        }
        r->node = w.root;
        r->kind = kDocBlockTable;
        r->direction = 2;
        r->box = w.tables[seed]->box;
        grouped[seed] = 1;
        uint32_t n = 0;
        group[n++] = seed;
        // Any remaining table that shares a line with one already taken
        // joins; the scan restarts after every addition.
        for (bool added = true; added;) {
            added = false;
            for (uint32_t t = 0; t < w.table_count && !added; ++t) {
                if (grouped[t] || !w.tables[t]->node_count) continue;
                for (uint32_t k = 0; k < n && !added; ++k) added = share_line(w.tables[group[k]], w.tables[t]);
                if (!added) continue;
                grouped[t] = 1;
                group[n++] = t;
                widen(r->box, w.tables[t]->box);
            }
        }
        uint32_t cells = 0, lines = 0;
        for (uint32_t k = 0; k < n; ++k)
            cells += w.tables[group[k]]->node_count, lines += w.tables[group[k]]->cell_line_count;
        r->cells = static_cast<DocCell**>(OCR_CALLOC(n + 1, sizeof(DocCell*)));
        r->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(cells + 1, sizeof(DocNode*)));
        r->ruled_lines = static_cast<DocRuledLine**>(OCR_CALLOC(lines + 1, sizeof(DocRuledLine*)));
        if (!r->cells || !r->sub_nodes || !r->ruled_lines) {
            OCR_FREE(r->cells);
            OCR_FREE(r->sub_nodes);
            OCR_FREE(r->ruled_lines);
            OCR_FREE(r);
            ok = false;
            break;
        }
        for (uint32_t k = 0; k < n; ++k) {
            DocCell* tb = w.tables[group[k]];
            tb->block = r;
            r->cells[r->cell_count++] = tb;
            for (uint32_t c = 0; c < tb->node_count; ++c) {
                tb->nodes[c]->owner = r;
                r->sub_nodes[r->sub_node_count++] = tb->nodes[c];
            }
            for (uint32_t l = 0; l < tb->cell_line_count; ++l) {
                DocRuledLine* line = tb->cell_lines[l];
                if (line->block == r) continue;
                line->block = r;
                r->ruled_lines[r->ruled_line_count++] = line;
            }
        }
        const DocCell* lead = w.tables[seed];
        DocNode* p = w.root;
        if (lead->border_left && (!p->border_left || lead->border_left->box.x1 < p->border_left->box.x1))
            p->border_left = lead->border_left;
        if (lead->border_top && (!p->border_top || lead->border_top->box.y1 < p->border_top->box.y1))
            p->border_top = lead->border_top;
        if (lead->border_right && (!p->border_right || lead->border_right->box.x2 > p->border_right->box.x2))
            p->border_right = lead->border_right;
        if (lead->border_bottom && (!p->border_bottom || lead->border_bottom->box.y2 > p->border_bottom->box.y2))
            p->border_bottom = lead->border_bottom;
        out[(*out_count)++] = r;
    }
    OCR_FREE(group);
    OCR_FREE(grouped);
    return ok;
}

// Two characters join a text line when the vertical spans of their second
// boxes overlap (touching counts) and their horizontal spans overlap or lie
// closer than twice the width of one of them.
bool joins(const DocChar* a, const DocChar* b) {
    const OcrBox& p = a->extent_box;
    const OcrBox& q = b->extent_box;
    if (p.y1 > q.y2 || q.y1 > p.y2) return false;
    if (p.x1 <= q.x2 && q.x1 <= p.x2) return true;
    const int gap = p.x2 < q.x1 ? q.x1 - p.x2 : p.x1 - q.x2;
    const int wide = std::max(p.x2 - p.x1, q.x2 - q.x1);
    return gap < 2 * wide;
}

// The characters no cell took grouped into text lines, one region each;
// out has room for one region per character.
bool text_regions(Work& w, DocBlock** out, uint32_t* out_count) {
    auto** taken = static_cast<DocChar**>(OCR_CALLOC(w.pool_count + 1, sizeof(DocChar*)));
    auto* in = static_cast<uint8_t*>(OCR_CALLOC(w.pool_count + 1, 1));
    auto* members = static_cast<uint32_t*>(OCR_CALLOC(w.pool_count + 1, sizeof(uint32_t)));
    bool ok = taken && in && members;
    for (uint32_t seed = 0; ok && seed < w.pool_count; ++seed) {
        if (!w.pool[seed]) continue;
        uint32_t g = 0;
        members[g++] = seed;
        in[seed] = 1;
        // Grow the group until no pooled character joins a member.
        for (bool added = true; added;) {
            added = false;
            for (uint32_t c = seed + 1; c < w.pool_count; ++c) {
                if (in[c] || !w.pool[c]) continue;
                for (uint32_t k = 0; k < g; ++k)
                    if (joins(w.pool[members[k]], w.pool[c])) {
                        in[c] = 1;
                        members[g++] = c;
                        added = true;
                        break;
                    }
            }
        }
        // The line's characters in input order.
        uint32_t n = 0;
        for (uint32_t c = seed; c < w.pool_count; ++c)
            if (in[c]) taken[n++] = w.pool[c];
        DocBlock* b = nullptr;
        ok = text_region(w.root, taken, n, kDocBlockText, &b);
        if (!ok) break;
        out[(*out_count)++] = b;
        for (uint32_t k = 0; k < g; ++k) {
            in[members[k]] = 0;
            w.pool[members[k]] = nullptr;
        }
    }
    OCR_FREE(taken);
    OCR_FREE(in);
    OCR_FREE(members);
    return ok;
}

// The flat lists of the document by a depth-first walk from the page: the
// container, each of its regions, the region's characters, lines, ruled
// lines and tables, then the region's cells as containers.
struct Lists {
    DocumentStructure* doc;
    bool fill;
    uint32_t nodes = 0, blocks = 0, chars = 0, lines = 0, ruled = 0, tables = 0;
    void walk(DocNode* node) {
        if (fill) doc->nodes[nodes] = node;
        ++nodes;
        for (uint32_t i = 0; i < node->block_count; ++i) {
            DocBlock* b = node->blocks[i];
            if (fill) doc->blocks[blocks] = b;
            ++blocks;
            for (uint32_t k = 0; k < b->char_count; ++k, ++chars)
                if (fill) doc->chars[chars] = b->chars[k];
            for (uint32_t k = 0; k < b->line_count; ++k, ++lines)
                if (fill) doc->lines[lines] = b->lines[k];
            for (uint32_t k = 0; k < b->ruled_line_count; ++k, ++ruled)
                if (fill) doc->ruled_lines[ruled] = b->ruled_lines[k];
            for (uint32_t k = 0; k < b->cell_count; ++k, ++tables)
                if (fill) doc->cells[tables] = b->cells[k];
            for (uint32_t k = 0; k < b->sub_node_count; ++k) walk(b->sub_nodes[k]);
        }
    }
};

}  // namespace

DocumentStructure* assemble_document(plat::HMODULE library, const uint16_t area[4], DocRuledLine* const* lines,
                                     int32_t line_count, DocChar* const* chars, int32_t char_count) {
    const auto entry = [library](const char* name) {
        return library ? plat::GetProcAddress(library, name) : static_cast<plat::FARPROC>(nullptr);
    };
    const TableEntries lib{reinterpret_cast<TableEntries::CellMainFn>(entry("CellMain")),
                           reinterpret_cast<TableEntries::FreeGridFn>(entry("FreeGrid")),
                           reinterpret_cast<TableEntries::FreeAllFn>(entry("FreeHYOUALL"))};
    return assemble_document(lib, area, lines, line_count, chars, char_count);
}

DocumentStructure* assemble_document(const TableEntries& library, const uint16_t area[4], DocRuledLine* const* lines,
                                     int32_t line_count, DocChar* const* chars, int32_t char_count) {
    Work w;
    // 1. The page.
    w.root = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    if (!w.root) return nullptr;
    w.root->box = OcrBox{area[0], area[1], area[2], area[3]};
    // 2. The characters worth keeping, copied in input order.
    const uint32_t nc = chars && char_count > 0 ? static_cast<uint32_t>(char_count) : 0;
    if (!(w.pool = static_cast<DocChar**>(OCR_CALLOC(nc + 1, sizeof(DocChar*))))) return nullptr;
    for (uint32_t i = 0; i < nc; ++i) {
        const DocChar* c = chars[i];
        if (!c) continue;
        const uint16_t code = c->result[0];
        const OcrBox& b = c->box;
        if (code >= 0xFFFD || code == 10 || code == 11 || code == 12 || (!b.x1 && !b.y1 && !b.x2 && !b.y2)) continue;
        auto* copy = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
        if (!copy) return nullptr;
        *copy = *c;
        copy->block = nullptr;
        copy->line = nullptr;
        w.pool[w.pool_count++] = copy;
    }
    // 3. The ruled lines, their orientation settled, then the tables.
    const uint32_t nl = lines && line_count > 0 ? static_cast<uint32_t>(line_count) : 0;
    if (nl) {
        if (!(w.lines = static_cast<DocRuledLine**>(OCR_CALLOC(nl, sizeof(DocRuledLine*))))) return nullptr;
        for (uint32_t i = 0; i < nl; ++i) {
            if (!lines[i]) continue;
            auto* copy = static_cast<DocRuledLine*>(OCR_MALLOC(sizeof(DocRuledLine)));
            if (!copy) return nullptr;
            *copy = *lines[i];
            copy->block = nullptr;
            copy->cells = nullptr;
            copy->cell_count = 0;
            copy->nodes = nullptr;
            copy->node_count = 0;
            if (copy->style == 0) {
                const int wide = copy->box.x2 - copy->box.x1, high = copy->box.y2 - copy->box.y1;
                copy->style = high < wide ? kHorizontal : wide < high ? kVertical : 0;
            }
            w.lines[w.line_count++] = copy;
        }
        if (w.line_count && !build_tables(w, library)) return nullptr;
    }
    // 4-6. Table regions, text lines, the page's regions (text before
    // tables) and extreme lines. On a failure the regions made so far go
    // with the page.
    auto** blocks = static_cast<DocBlock**>(OCR_CALLOC(w.pool_count + w.table_count + 1, sizeof(DocBlock*)));
    auto** tables = static_cast<DocBlock**>(OCR_CALLOC(w.table_count + 1, sizeof(DocBlock*)));
    if (!blocks || !tables) {
        OCR_FREE(blocks);
        OCR_FREE(tables);
        return nullptr;
    }
    uint32_t table_count = 0, text_count = 0;
    const bool grouped = table_regions(w, tables, &table_count);
    const bool lined = grouped && text_regions(w, blocks, &text_count);
    for (uint32_t i = 0; i < table_count; ++i) blocks[text_count + i] = tables[i];
    OCR_FREE(tables);
    w.root->blocks = blocks;
    w.root->block_count = text_count + table_count;
    if (!lined) return nullptr;
    // Every table now belongs to a region; the unused line copies go.
    for (uint32_t i = 0; i < w.line_count; ++i)
        if (!w.lines[i]->block) {
            free_line_copy(w.lines[i]);
            w.lines[i] = nullptr;
        }
    OCR_FREE(w.lines);
    w.lines = nullptr;
    w.line_count = 0;
    // 7. The flat lists.
    auto* doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    if (!doc) return nullptr;
    Lists count{doc, false};
    count.walk(w.root);
    const auto make = [](auto*& list, uint32_t n) {
        using T = std::remove_reference_t<decltype(*list)>;
        list = static_cast<std::remove_reference_t<decltype(list)>>(OCR_CALLOC(n + 1, sizeof(T)));
        return list != nullptr;
    };
    if (!make(doc->nodes, count.nodes) || !make(doc->blocks, count.blocks) || !make(doc->chars, count.chars) ||
        !make(doc->lines, count.lines) || !make(doc->ruled_lines, count.ruled) || !make(doc->cells, count.tables)) {
        free_document_structure(doc, nullptr);
        return nullptr;
    }
    Lists fill{doc, true};
    fill.walk(w.root);
    doc->node_count = fill.nodes;
    doc->block_count = fill.blocks;
    doc->char_count = fill.chars;
    doc->line_count = fill.lines;
    doc->ruled_line_count = fill.ruled;
    doc->cell_count = fill.tables;
    doc->root = w.root;
    w.root = nullptr;
    // 8. The document's information: one page at its own scale.
    doc->scale = 1;
    doc->text_scale = 1.0;
    return doc;
}

}  // namespace for_quillon_impl

OCR_EXPORT uint32_t yobl_ocr_recognize_logical_tree_for_quillon(void* page, void* options,
                                                                 DocRuledLine* const* ruled_lines,
                                                                 int32_t ruled_line_count, DocChar* const* chars,
                                                                 int32_t char_count, const uint16_t* keyword_areas,
                                                                 int32_t keyword_area_count, void** trees,
                                                                 int32_t* tree_count, const void* request,
                                                                 int32_t pass_flag) {
    const auto* p = static_cast<const DocPageImage*>(page);
    const auto* r = static_cast<const LogicalTreeRequest*>(request);
    if (!p || !trees || !tree_count || !r || !r->meta) return kLsMissing;
    DocumentStructure* doc = for_quillon_impl::assemble_document(tableocr_module, p->page, ruled_lines,
                                                                 ruled_line_count, chars, char_count);
    if (!doc) return kLsNoMemory;
    // The trees show what the recognition found; its code is not passed on.
    ls_main2(p, options, doc, r, reinterpret_cast<LogicalTree***>(trees), tree_count, keyword_areas,
             keyword_area_count, pass_flag);
    free_document_structure(doc, nullptr);
    return 0;
}
