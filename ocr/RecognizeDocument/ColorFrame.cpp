/*
 * Cuts the ruled lines of table blocks into pieces where other lines cross them, joins
 * neighbouring pieces of equal colour into runs, and puts the run lines into the document tree in
 * place of the originals. All steps share one context and depend on their order: prepare,
 * colouring of the pieces from outside, table colours, runs, placement, release. Between prepare
 * and placement the table and cell lists hold piece lines, while cell borders still point at the
 * whole lines. The context owns records, pieces and runs; the release decides, by whether
 * placement finished, which lines stay with the tree.
 */
#include "ocr/RecognizeDocument/ColorFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ocr/RecognizeDocument/ColorRegions.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

// One original line and what became of it. The piece and run pointers are borrowed from the
// context's own lists, and after an absorption two records can name the same run.
struct FrameLineRecord {
    DocRuledLine* line;
    std::vector<FramePiece*> pieces;
    int32_t borders_cell;
    // Set when no node has the line as a side, so it was not cut. Such a line stays in the tree's
    // lists through all stages and survives a successful release.
    int32_t kept;
    int32_t horizontal;
    std::vector<FrameRun*> runs;
    std::vector<BoundaryPiece> sides;  // the pieces' side nodes, for the structure
    bool placed_whole = false;         // the whole line was put back as a cell border
};

// Neighbouring pieces of equal colour; after an absorption the pieces can come from several lines.
// The merged line is null until color_pieces_into_runs builds it.
struct FrameRun {
    std::vector<FramePiece*> pieces;
    DocRuledLine* merged;
    std::vector<BoundaryPiece> sides;
    bool placed = false;  // its merged line is in the tree
};

// The pieces that make up the sides of one node (left, top, right, bottom)
// while the analysis runs; a side without neighbouring sides has no list.
struct FrameNodeSides {
    DocNode* node;
    std::vector<FramePiece*> side[4];
    // True when the side and both sides next to it exist; the piece list can still be empty then.
    bool listed[4];
};

// The lists records, pieces and runs are the ones their objects are deleted from. The lists
// colors, common_regions and region_colours run in parallel: one index from table_index serves all
// three, so they have to grow together.
struct ColorBoundaryGroups {
    std::vector<FrameLineRecord*> records;
    std::vector<FramePiece*> pieces;
    std::vector<FrameRun*> runs;
    std::vector<DocRuledLine*> synthetic;  // zeroed crossing lines at line ends
    std::vector<FrameNodeSides> node_sides;
    std::vector<DocBlock*> tables;         // every table block, depth first
    std::vector<TableColorRecord> colors;  // stage 5
    std::vector<int32_t> common_regions;   // per colour record: its common first region, or 0
    std::vector<std::vector<ColorEntry>> region_colours;  // per colour record: the colours its items name
    int resolution = 0;
    int number = 0;
    bool lists_replaced = false;  // the tree's lists hold pieces (stage 3 done)
    bool runs_placed = false;     // the tree holds run lines (stage 7 done)
};

namespace color_frame_impl {

// Undoes boundary_kind: 6, 7 and 8 go back to 0, 1 and 4, and other kinds pass unchanged.
uint32_t drawn_kind(uint32_t k) { return k == 6 ? 0 : k == 7 ? 1 : k == 8 ? 4 : k; }
// Marks a kind as that of a cell border. Applying it twice changes nothing (0 gives 6, and 6 stays
// 6), which matters because neighbouring cells can share a border line.
uint32_t boundary_kind(uint32_t k) { return k == 0 ? 6 : k == 1 ? 7 : k == 4 ? 8 : k; }

// Matches by address, so only an original line is found; the line of a piece or of a run gives
// null.
FrameLineRecord* record_of(ColorBoundaryGroups& g, const DocRuledLine* line) {
    for (FrameLineRecord* r : g.records)
        if (r->line == line) return r;
    return nullptr;
}

// A copy of a line with its own cell and node arrays; null without memory.
DocRuledLine* copy_line(const DocRuledLine* src) {
    auto* l = static_cast<DocRuledLine*>(OCR_CALLOC(1, sizeof(DocRuledLine)));
    if (!l) return nullptr;
    *l = *src;
    // The struct copy has just duplicated the source's array pointers and colour reference.
    // Clearing them keeps two lines from owning one array and lets the copy start without a
    // colour.
    l->cells = nullptr, l->nodes = nullptr, l->color = ColorRef{};
    l->cell_count = l->node_count = 0;
    // A count is set only once its array is filled, so an empty source list leaves a null array
    // with count 0.
    if (src->cell_count) {
        l->cells = static_cast<DocCell**>(OCR_CALLOC(src->cell_count, sizeof(DocCell*)));
        if (!l->cells) {
            OCR_FREE(l);
            return nullptr;
        }
        std::memcpy(l->cells, src->cells, src->cell_count * sizeof(DocCell*));
        l->cell_count = src->cell_count;
    }
    if (src->node_count) {
        l->nodes = static_cast<DocNode**>(OCR_CALLOC(src->node_count, sizeof(DocNode*)));
        if (!l->nodes) {
            OCR_FREE(l->cells);
            OCR_FREE(l);
            return nullptr;
        }
        std::memcpy(l->nodes, src->nodes, src->node_count * sizeof(DocNode*));
        l->node_count = src->node_count;
    }
    return l;
}

// Takes the colour out of the palette before the memory that holds its slot goes; the cast treats
// the ColorRef inside the line as that slot. Without a palette this step is left out, and a null
// line is ignored.
void free_line(DocRuledLine* l, ColorPalette* palette) {
    if (!l) return;
    if (palette) color_clusters_unlink_color(palette, reinterpret_cast<ColorSlot*>(&l->color));
    OCR_FREE(l->cells);
    OCR_FREE(l->nodes);
    OCR_FREE(l);
}

// Stage 1, depth first.
void make_line_records(ColorBoundaryGroups& g, DocNode* node) {
    // Within a table the cells' borders are marked first, then the records are made, then the
    // nested tables follow. The outer table's own lines therefore get lower numbers than those of
    // the tables inside it.
    for (uint32_t b = 0; node && b < node->block_count; ++b) {
        DocBlock* block = node->blocks[b];
        if (!block || block->kind != kDocBlockTable) continue;
        for (uint32_t c = 0; c < block->cell_count; ++c) {
            DocCell* cell = block->cells[c];
            if (!cell) continue;
            for (DocRuledLine* l : {cell->border_left, cell->border_top, cell->border_right, cell->border_bottom})
                if (l) l->kind = boundary_kind(l->kind);
        }
        for (uint32_t i = 0; i < block->ruled_line_count; ++i) {
            DocRuledLine* l = block->ruled_lines[i];
            if (!l) continue;
            l->number = ++g.number;
            // A line listed more than once takes a new number each time but gets only one record,
            // so it is cut only once.
            if (record_of(g, l)) continue;
            auto* r = new FrameLineRecord{l, {}, 0, 0, 0, {}, {}};
            g.records.push_back(r);
            for (uint32_t k = 0; k < l->cell_count; ++k) {
                const DocCell* cell = l->cells[k];
                // A cell in the line's list counts only when one of its four borders points back
                // at the line.
                if (cell && (cell->border_left == l || cell->border_top == l || cell->border_right == l ||
                             cell->border_bottom == l))
                    r->borders_cell = 1;
            }
            // Strictly wider than tall: a box 200 wide and 3 high gives 1, while a square one
            // gives 0 and is handled along y.
            r->horizontal = (l->box.y2 - l->box.y1) < (l->box.x2 - l->box.x1) ? 1 : 0;
        }
        for (uint32_t c = 0; c < block->cell_count; ++c)
            for (uint32_t n = 0; block->cells[c] && n < block->cells[c]->node_count; ++n)
                make_line_records(g, block->cells[c]->nodes[n]);
    }
}

// Lists a node ahead of the nodes nested in its table cells. Blocks of other kinds are not
// entered.
void gather_nodes(DocNode* node, std::vector<DocNode*>& out) {
    if (!node) return;
    out.push_back(node);
    for (uint32_t b = 0; b < node->block_count; ++b) {
        DocBlock* block = node->blocks[b];
        if (!block || block->kind != kDocBlockTable) continue;
        for (uint32_t c = 0; c < block->cell_count; ++c)
            for (uint32_t n = 0; block->cells[c] && n < block->cells[c]->node_count; ++n)
                gather_nodes(block->cells[c]->nodes[n], out);
    }
}

int mid(int a, int b) { return (a + b) / 2; }

// Position of a crossing line along a horizontal (vertical) line.
int cross_at(const DocRuledLine* c, bool horizontal) {
    return horizontal ? mid(c->box.x1, c->box.x2) : mid(c->box.y1, c->box.y2);
}

// Where a crossing line meets the line, along the line: the intersection
// of the straight lines through the two boxes' corner points (x1, y1) and
// (x2, y2), clamped to 0..65535; the crossing line's middle when the two
// are parallel.
int crossing_point(const DocRuledLine* line, const DocRuledLine* c, bool horizontal) {
    const double x1 = line->box.x1, y1 = line->box.y1, x2 = line->box.x2, y2 = line->box.y2;
    const double x3 = c->box.x1, y3 = c->box.y1, x4 = c->box.x2, y4 = c->box.y2;
    // Zero for parallel lines. Example: a horizontal line from (0, 100) to (1000, 100) and a
    // crossing one from (400, 0) to (400, 500) give d = 500000, a = -100000 and b = 200000, so at
    // = 1000 * 200000 / 500000 = 400.
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0) return cross_at(c, horizontal);
    const double a = x1 * y2 - y1 * x2, b = x3 * y4 - y3 * x4;
    const double at = horizontal ? (a * (x3 - x4) - (x1 - x2) * b) / d : (a * (y3 - y4) - (y1 - y2) * b) / d;
    // Rounds to the nearest whole number. The clamp is needed because almost parallel lines can
    // meet far outside the range of a 16-bit box coordinate.
    return static_cast<int>(std::clamp(std::floor(at + 0.5), 0.0, 65535.0));
}

// Stage 2 for one record.
bool split_line(ColorBoundaryGroups& g, FrameLineRecord& r, const std::vector<DocNode*>& nodes) {
    DocRuledLine* line = r.line;
    const bool h = r.horizontal != 0;
    // The lines that bound the nodes along this line: left and right sides for a horizontal line,
    // top and bottom sides for a vertical one. Each is taken once, although neighbouring nodes can
    // share it.
    std::vector<DocRuledLine*> crossing;
    bool bordered = false;
    for (DocNode* n : nodes) {
        if (n->border_left != line && n->border_top != line && n->border_right != line && n->border_bottom != line)
            continue;
        bordered = true;
        DocRuledLine* const across[2] = {h ? n->border_left : n->border_top, h ? n->border_right : n->border_bottom};
        for (DocRuledLine* c : across)
            if (c && c != line && std::find(crossing.begin(), crossing.end(), c) == crossing.end())
                crossing.push_back(c);
    }
    if (!bordered) return true;  // no pieces: the line itself stays
    // Points along the line, sorted; a null crossing line is a synthetic one
    // at the line's end, put there when the first crossing line starts after
    // the line's start or the last ends before the line's end.
    std::vector<std::pair<int, DocRuledLine*>> points;
    for (DocRuledLine* c : crossing) points.push_back({crossing_point(line, c, h), c});
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int start = h ? line->box.x1 : line->box.y1, end = h ? line->box.x2 : line->box.y2;
    const auto from = [h](const DocRuledLine* c) { return h ? c->box.x1 : c->box.y1; };
    const auto to = [h](const DocRuledLine* c) { return h ? c->box.x2 : c->box.y2; };
    // The test uses the crossing line's box edge, not the computed point, so a thick line that
    // covers the start counts as standing there. With no crossing line at all the points become
    // start and end + 1, which gives one piece.
    if (points.empty() || from(points.front().second) > start) points.insert(points.begin(), {start, nullptr});
    // A piece stops one before the next point, so end + 1 lets the last piece reach end.
    if (!points.back().second || to(points.back().second) < end) points.push_back({end + 1, nullptr});
    const int limit = g.resolution / 20;
    // A line less than 3 units long is not cut and gets the single whole piece made further down.
    if (end - start + 1 >= 3) {
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            // A line from 100 to 900, with outer crossing lines that reach its ends and points at
            // 100, 500 and 900, gives 100 to 499 and 500 to 899; the closing loop then stretches
            // the last piece to 900. Two points at the same position give b < a and no piece.
            const int a = std::max(points[k].first, start), b = std::min(points[k + 1].first - 1, end);
            if (b < a) continue;
            bool reused = false;
            for (FramePiece* p : r.pieces)
                if (p->start_line == points[k].second && p->end_line == points[k + 1].second) reused = true;
            if (reused) continue;
            DocRuledLine* pl = copy_line(line);
            if (!pl) return false;
            if (h) pl->box.x1 = static_cast<uint16_t>(a), pl->box.x2 = static_cast<uint16_t>(b);
            else pl->box.y1 = static_cast<uint16_t>(a), pl->box.y2 = static_cast<uint16_t>(b);
            // Pieces of kinds other than 5 are flattened to the middle of the line's thickness: y
            // from 100 to 103 becomes 101 to 101.
            if (drawn_kind(line->kind) != 5) {
                if (h) pl->box.y1 = pl->box.y2 = static_cast<uint16_t>(mid(line->box.y1, line->box.y2));
                else pl->box.x1 = pl->box.x2 = static_cast<uint16_t>(mid(line->box.x1, line->box.x2));
            }
            pl->kind = drawn_kind(line->kind);
            auto* p = new FramePiece{&r, pl, points[k].second, points[k + 1].second, nullptr, nullptr, nullptr, 0};
            // Only a piece with a free end, where no crossing line stands, can be short. At a
            // resolution of 300 the limit is 15, so a length of 15 counts as short and 16 does
            // not.
            p->short_piece = (!points[k].second || !points[k + 1].second) && (b - a + 1) <= limit ? 1 : 0;
            r.pieces.push_back(p);
            g.pieces.push_back(p);
        }
    }
    // Reached when the line is under 3 units long or its points left no room for a piece. The one
    // piece keeps the full box and is not marked short, so a line that borders a node leaves here
    // with at least one piece.
    if (r.pieces.empty()) {
        DocRuledLine* pl = copy_line(line);
        if (!pl) return false;
        pl->kind = drawn_kind(line->kind);
        auto* p = new FramePiece{&r, pl, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
        r.pieces.push_back(p);
        g.pieces.push_back(p);
    }
    // End to end: from the line's start to its end without gaps.
    for (size_t k = 0; k < r.pieces.size(); ++k) {
        // Intervals skipped above can leave gaps. Each piece is made to end one before the next
        // one's start, and the outer two are set to the line's own ends.
        OcrBox& b = r.pieces[k]->line->box;
        uint16_t& lo = h ? b.x1 : b.y1;
        uint16_t& hi = h ? b.x2 : b.y2;
        if (k == 0) lo = static_cast<uint16_t>(start);
        if (k + 1 == r.pieces.size()) hi = static_cast<uint16_t>(end);
        else hi = static_cast<uint16_t>((h ? r.pieces[k + 1]->line->box.x1 : r.pieces[k + 1]->line->box.y1) - 1);
    }
    return true;
}

// Stage 3, the side nodes: the pieces of a node's side between its two
// neighbouring sides (or lying within the side) record the node.
void side_nodes(const std::vector<DocNode*>& nodes, ColorBoundaryGroups& g) {
    for (DocNode* n : nodes) {
        FrameNodeSides lists{n, {}, {false, false, false, false}};
        struct Side {
            DocRuledLine* line;
            DocRuledLine *before, *after;
            bool a;  // right or bottom: node_a
            bool horizontal;
        };
        // Each side comes with the two sides that limit it. For a right or bottom side the node
        // lies ahead of the line and is stored as node_a, for a left or top side behind it as
        // node_b, so a piece between two nodes ends up with both.
        const Side sides[4] = {{n->border_left, n->border_top, n->border_bottom, false, false},
                               {n->border_top, n->border_left, n->border_right, false, true},
                               {n->border_right, n->border_top, n->border_bottom, true, false},
                               {n->border_bottom, n->border_left, n->border_right, true, true}};
        for (int si = 0; si < 4; ++si) {
            const Side& s = sides[si];
            // Without both neighbours there is no span to match pieces against, so the side stays
            // unlisted.
            if (!s.line || !s.before || !s.after) continue;
            lists.listed[si] = true;
            FrameLineRecord* r = record_of(g, s.line);
            if (!r) continue;
            const int lo = s.horizontal ? n->box.x1 : n->box.y1, hi = s.horizontal ? n->box.x2 : n->box.y2;
            // Pieces whose middle lies between the two neighbouring sides.
            const int from = cross_at(s.before, s.horizontal), to = cross_at(s.after, s.horizontal);
            std::vector<FramePiece*> matched;
            for (FramePiece* p : r->pieces) {
                const int a = s.horizontal ? p->line->box.x1 : p->line->box.y1;
                const int b = s.horizontal ? p->line->box.x2 : p->line->box.y2;
                const int m = mid(a, b);
                // Both limits are inclusive. Judging by the middle allows a piece to reach a
                // little past a neighbouring side: between sides at 100 and 500 a piece from 98 to
                // 499 has its middle at 298 and matches, while one from 500 to 900 has it at 700
                // and does not.
                if (m >= from && m <= to) matched.push_back(p);
            }
            if (matched.empty())
                for (FramePiece* p : r->pieces) {
                    const int a = s.horizontal ? p->line->box.x1 : p->line->box.y1;
                    const int b = s.horizontal ? p->line->box.x2 : p->line->box.y2;
                    if (a >= lo && b <= hi) matched.push_back(p);
                }
            // When two nodes claim the same face of a piece, the later one in the node list stays.
            for (FramePiece* p : matched) (s.a ? p->node_a : p->node_b) = n;
            lists.side[si] = matched;
        }
        g.node_sides.push_back(std::move(lists));
    }
}

bool same_colour(const ColorRef& a, const ColorRef& b) {
    // A missing colour equals only another missing one, so uncoloured neighbours fall into one
    // run.
    if (!a.color || !b.color) return a.color == b.color;
    return a.color->red == b.color->red && a.color->green == b.color->green && a.color->blue == b.color->blue;
}
bool same_entry(const ColorEntry* a, const ColorEntry* b) {
    // Unlike same_colour, null matches nothing here, not even another null.
    return a && b && a->red == b->red && a->green == b->green && a->blue == b->blue;
}
bool same_box(const OcrBox& a, const OcrBox& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// An outer table comes ahead of those nested in its cells. Placement follows this order and writes
// each line's block field, so a line listed by both ends with the inner table as its block.
void gather_tables(DocNode* node, std::vector<DocBlock*>& out) {
    for (uint32_t b = 0; node && b < node->block_count; ++b) {
        DocBlock* block = node->blocks[b];
        if (!block || block->kind != kDocBlockTable) continue;
        out.push_back(block);
        for (uint32_t c = 0; c < block->cell_count; ++c)
            for (uint32_t n = 0; block->cells[c] && n < block->cells[c]->node_count; ++n)
                gather_tables(block->cells[c]->nodes[n], out);
    }
}

// Replaces a tracked array by the given entries; false without memory (the
// old array then stays).
template <typename T>
bool set_array(T**& array, uint32_t& count, const std::vector<T*>& entries) {
    // At least one entry is allocated, so an empty list still gets an array of its own. The old
    // array is freed only after the copy and has to come from the tracked allocator.
    auto* a = static_cast<T**>(OCR_CALLOC(std::max<size_t>(entries.size(), 1), sizeof(T*)));
    if (!a) return false;
    std::copy(entries.begin(), entries.end(), a);
    OCR_FREE(array);
    array = a;
    count = static_cast<uint32_t>(entries.size());
    return true;
}
template <typename T>
bool add_unique(T**& array, uint32_t& count, T* x) {
    // An entry already present counts as success and leaves the array alone. Otherwise a new array
    // one longer replaces the old one, so a failure leaves the list as it was.
    for (uint32_t i = 0; i < count; ++i)
        if (array[i] == x) return true;
    std::vector<T*> v(array, array + count);
    v.push_back(x);
    return set_array(array, count, v);
}

// Stage 3, the lists: a line with pieces gives way to its pieces' lines.
bool lines_to_pieces(ColorBoundaryGroups& g, DocRuledLine**& list, uint32_t& count) {
    // List order is kept, with a cut line replaced on the spot by its pieces from start to end: L,
    // K with L cut in two and K kept gives L1, L2, K. Null entries and repeats drop out, and a
    // line without a record stays.
    std::vector<DocRuledLine*> out;
    std::unordered_set<const DocRuledLine*> seen;
    for (uint32_t i = 0; i < count; ++i) {
        DocRuledLine* l = list[i];
        if (!l) continue;
        const FrameLineRecord* r = record_of(g, l);
        if (r && !r->kept) {
            for (const FramePiece* p : r->pieces)
                if (seen.insert(p->line).second) out.push_back(p->line);
        } else if (seen.insert(l).second) {
            out.push_back(l);
        }
    }
    return set_array(list, count, out);
}

bool replace_line_lists(ColorBoundaryGroups& g) {
    // Cell borders are deliberately not touched here: place_runs finds their records by the
    // address of the whole line.
    for (DocBlock* t : g.tables) {
        if (!lines_to_pieces(g, t->ruled_lines, t->ruled_line_count)) return false;
        for (uint32_t c = 0; c < t->cell_count; ++c)
            if (DocCell* cell = t->cells[c]; cell && !lines_to_pieces(g, cell->cell_lines, cell->cell_line_count))
                return false;
    }
    for (FrameLineRecord* r : g.records) {
        if (r->kept) continue;
        // The cut line has left the lists, so its links go too. Its pieces copied them in
        // split_line, which therefore has to run before this; place_runs adds cells again if the
        // line returns as a border.
        OCR_FREE(r->line->cells);
        OCR_FREE(r->line->nodes);
        r->line->cells = nullptr, r->line->nodes = nullptr;
        r->line->cell_count = r->line->node_count = 0;
    }
    g.lists_replaced = true;
    return true;
}

// Returns colors.size() when the table has no record, a value that must be tested before it is
// used as an index.
size_t table_index(const ColorBoundaryGroups& g, const DocBlock* block) {
    for (size_t i = 0; i < g.colors.size(); ++i)
        if (g.colors[i].block == block) return i;
    return g.colors.size();
}

// The colour of the table's common first region, or null.
const ColorEntry* common_colour(const ColorBoundaryGroups& g, const DocBlock* block) {
    // Null as well when the table has no record; a common region of 0 stands for none.
    const size_t i = table_index(g, block);
    if (i == g.colors.size()) return nullptr;
    const int32_t common = g.common_regions[i];
    return common ? region_color(g.colors[i], common) : nullptr;
}

// Order of a placed line in its table's lists: 0 the common region's
// colour, 1 none of the table's region colours, 2 the rest.
int line_tier(const ColorBoundaryGroups& g, const DocBlock* block, const ColorEntry* common, const DocRuledLine* l) {
    const ColorEntry* c = l->color.color;
    // Tested first because the common colour can also be among the table's region colours, where
    // it would give 2.
    if (common && same_entry(c, common)) return 0;
    const size_t i = table_index(g, block);
    if (!c || i == g.colors.size()) return 1;
    for (const ColorEntry& e : g.region_colours[i])
        if (same_entry(c, &e)) return 2;
    return 1;
}

// Stage 7 for one list: the run lines of its pieces, each once, ordered.
using PieceIndex = std::vector<std::pair<const DocRuledLine*, FramePiece*>>;  // sorted by line

bool list_to_runs(ColorBoundaryGroups& g, DocBlock* table, const ColorEntry* common, DocRuledLine**& list,
                  uint32_t& count, const PieceIndex& pieces) {
    std::vector<DocRuledLine*> out;
    std::unordered_set<const DocRuledLine*> seen;
    for (uint32_t i = 0; i < count; ++i) {
        DocRuledLine* l = list[i];
        if (!l) continue;
        DocRuledLine* x = l;
        const auto it = std::lower_bound(pieces.begin(), pieces.end(), l,
                                         [](const PieceIndex::value_type& e, const DocRuledLine* k) { return e.first < k; });
        if (it != pieces.end() && it->first == l) {
            FramePiece* p = it->second;
            // Marking the run makes a successful release leave its merged line to the tree. Pieces
            // of one run all lead to the same merged line, and seen reduces them to one entry.
            p->run->placed = true;
            x = p->run->merged;
        }
        if (seen.insert(x).second) out.push_back(x);
    }
    std::vector<std::pair<int, DocRuledLine*>> tiered;
    tiered.reserve(out.size());
    for (DocRuledLine* x : out) tiered.push_back({line_tier(g, table, common, x), x});
    // Stable, so lines of one tier keep their list order: tiers 2, 0, 1, 0 give the second,
    // fourth, third and first line.
    std::stable_sort(tiered.begin(), tiered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < out.size(); ++k) out[k] = tiered[k].second, out[k]->block = table;
    return set_array(list, count, out);
}

using RunIndex = std::unordered_map<const DocRuledLine*, FrameRun*>;
FrameRun* run_of_merged(const RunIndex& runs, const DocRuledLine* l) {
    const auto it = runs.find(l);
    return it == runs.end() ? nullptr : it->second;
}

// A cell border after stage 7 (the record's only run, the run spanning the
// whole line, or the whole line itself coloured like its longest run).
DocRuledLine* placed_border(FrameLineRecord& r, ColorPalette* palette, bool* ok) {
    *ok = true;
    if (r.kept) return r.line;
    if (r.runs.size() == 1) return r.runs[0]->merged;
    // A run that was given the whole line's box can stand for the border even when other runs
    // exist beside it.
    for (FrameRun* x : r.runs)
        if (same_box(x->merged->box, r.line->box)) return x->merged;
    const FrameRun* most = nullptr;
    // The number of pieces decides, not the length, and the first run wins a tie: runs of 2, 1 and
    // 2 pieces choose the first.
    for (const FrameRun* x : r.runs)
        if (!most || x->pieces.size() > most->pieces.size()) most = x;
    // The whole line goes back into the tree: the release keeps it.
    if (r.placed_whole) return r.line;
    // Set before the colouring, so that another cell sharing this border gets the same line back
    // without its colour being linked again.
    r.placed_whole = true;
    if (most && most->merged->color.color) {
        const ColorEntry* e = most->merged->color.color;
        // The slot gives up its former colour before it takes the run's.
        if (r.line->color.color) color_clusters_unlink_color(palette, reinterpret_cast<ColorSlot*>(&r.line->color));
        r.line->color.valid = most->merged->color.valid;
        r.line->color.measured = most->merged->color.measured;
        *ok = color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&r.line->color), e->red, e->green,
                                     e->blue) != 0;
    }
    return r.line;
}

// The failure form: the tree lets go of every line (those the context does
// not own are released here, once).
void detach_tree(ColorBoundaryGroups& g, DocNode* root, ColorPalette* palette) {
    std::vector<DocNode*> nodes;
    gather_nodes(root, nodes);
    // These lines are freed by release_frame_context, so they have to be told apart here or they
    // would be freed twice. Sorting them allows the binary search below.
    std::vector<const DocRuledLine*> owned;
    for (const FrameLineRecord* r : g.records) owned.push_back(r->line);
    for (const FramePiece* p : g.pieces) owned.push_back(p->line);
    for (const FrameRun* r : g.runs) owned.push_back(r->merged);
    std::sort(owned.begin(), owned.end());
    std::vector<DocRuledLine*> others;
    for (DocNode* n : nodes) {
        n->border_left = n->border_top = n->border_right = n->border_bottom = nullptr;
        for (uint32_t b = 0; b < n->block_count; ++b) {
            DocBlock* block = n->blocks[b];
            if (!block) continue;
            for (uint32_t i = 0; i < block->ruled_line_count; ++i)
                if (DocRuledLine* l = block->ruled_lines[i];
                    l && !std::binary_search(owned.begin(), owned.end(), l) &&
                    std::find(others.begin(), others.end(), l) == others.end())
                    others.push_back(l);
            // Only the count goes to 0; the array itself stays with the block.
            block->ruled_line_count = 0;
            for (uint32_t c = 0; c < block->cell_count; ++c) {
                DocCell* cell = block->cells[c];
                if (!cell) continue;
                cell->border_left = cell->border_top = cell->border_right = cell->border_bottom = nullptr;
                cell->cell_line_count = 0;
            }
        }
    }
    // Freed after the walk rather than during it, because several tables can list the same line,
    // and the list holds it once.
    for (DocRuledLine* l : others) free_line(l, palette);
}

}  // namespace color_frame_impl

// Runs stages 1 to 3 and hands over a context that the caller has to pass to
// release_frame_context. When a later step fails, the context is released here, *context stays
// null and the tree is left without its ruled lines; when the context itself cannot be allocated,
// the tree is untouched.
int frame_analysis_prepare(FrameColorContext** context, DocNode* root, int resolution) {
    using namespace color_frame_impl;
    *context = nullptr;
    auto* g = new (std::nothrow) ColorBoundaryGroups;
    if (!g) return 0;
    g->resolution = resolution;
    try {
        make_line_records(*g, root);
        std::vector<DocNode*> nodes;
        gather_nodes(root, nodes);
        for (FrameLineRecord* r : g->records) {
            // Turned into an exception so that both kinds of memory failure end in the one cleanup
            // below.
            if (!split_line(*g, *r, nodes)) throw std::bad_alloc();
            if (r->pieces.empty()) r->kept = 1;
        }
        // Needs the pieces from the cutting, and has to come before the node borders are changed
        // below, because it finds each record by the whole line still stored in them.
        side_nodes(nodes, *g);
        // Taken only now that the side nodes are known. The pairs follow the order of the pieces
        // along the line.
        for (FrameLineRecord* r : g->records)
            for (FramePiece* p : r->pieces) r->sides.push_back({p->node_a, p->node_b});
        gather_tables(root, g->tables);
        if (!replace_line_lists(*g)) throw std::bad_alloc();
        // Until the runs are placed, a node side is the first piece of its
        // side list: the colour clustering colours the pieces, and the cell
        // frame colours are read from the nodes' sides.
        for (FrameNodeSides& s : g->node_sides) {
            DocRuledLine** field[4] = {&s.node->border_left, &s.node->border_top, &s.node->border_right,
                                       &s.node->border_bottom};
            for (int si = 0; si < 4; ++si)
                if (s.listed[si] && !s.side[si].empty()) *field[si] = s.side[si][0]->line;
        }
    } catch (const std::bad_alloc&) {
        // No palette is available here, and the piece lines start without a colour, so they have
        // nothing to unlink.
        release_frame_context(g, nullptr, 0, root);
        return 0;
    }
    *context = g;
    return 1;
}

int collect_table_colors(FrameColorContext* g, const ColorRegionClustering* clustering) {
    using namespace color_frame_impl;
    const ColorRegionClustering none{};
    try {
        for (DocBlock* t : g->tables) {
            // A table for which table_nodes gives zero gets no record. One that already has a
            // record is passed over, so a repeated call adds only what is missing.
            if (!table_nodes(t, nullptr) || table_index(*g, t) != g->colors.size()) continue;
            TableColorRecord rec{};
            if (!make_table_color_record(t, clustering ? *clustering : none, &rec)) return 0;
            // From here the context holds the record, and the release hands it to
            // free_table_color_record.
            g->colors.push_back(rec);
            g->common_regions.push_back(common_first_region(rec));
            std::vector<ColorEntry> colours;
            for (uint32_t k = 0; k < rec.item_count; ++k)
                if (const ColorEntry* e = region_color(rec, rec.items[k].region);
                    e && std::none_of(colours.begin(), colours.end(), [e](const ColorEntry& x) { return same_entry(&x, e); }))
                    colours.push_back(*e);
            g->region_colours.push_back(std::move(colours));
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// The pointer leads into a vector, so it lasts only until collect_table_colors adds another record
// or the context is released.
const TableColorRecord* frame_table_colors(const FrameColorContext* g, const DocBlock* block) {
    const size_t i = color_frame_impl::table_index(*g, block);
    return i < g->colors.size() ? &g->colors[i] : nullptr;
}

// Works from the colours the pieces have at this moment, so they must be coloured first, and the
// table records must exist for a common colour to count. Records that already have runs are
// skipped. A return of 0 can leave runs without a merged line, which the release accepts.
int color_pieces_into_runs(FrameColorContext* g, ColorPalette* palette) {
    using namespace color_frame_impl;
    try {
        for (FrameLineRecord* r : g->records) {
            const size_t n = r->pieces.size();
            if (!n || !r->runs.empty()) continue;
            const ColorEntry* common = common_colour(*g, r->line->block);
            // The colour each piece counts with: a short end piece takes its neighbour's.
            std::vector<const ColorRef*> colour(n);
            // These point at the references inside the piece lines, so they also show a colour
            // that a short piece takes below.
            for (size_t k = 0; k < n; ++k) colour[k] = &r->pieces[k]->line->color;
            auto take = [&](size_t k, size_t from) {
                ColorRef& to = r->pieces[k]->line->color;
                const ColorEntry* e = r->pieces[from]->line->color.color;
                // A neighbour without a colour has nothing to give; the piece keeps its own, and
                // this is not a failure.
                if (!e) return true;
                to.valid = r->pieces[from]->line->color.valid;
                return color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&to), e->red, e->green, e->blue) != 0;
            };
            // The first piece goes before the last. With just two pieces, both short, the first
            // takes the second's colour and the second then takes that same colour back, so both
            // fall into one run.
            if (n > 1 && r->pieces[0]->short_piece && !take(0, 1)) return 0;
            if (n > 1 && r->pieces[n - 1]->short_piece && !take(n - 1, n - 2)) return 0;
            FrameRun* run = nullptr;
            for (size_t k = 0; k < n; ++k) {
                // At k = 0 run is null, so colour[k - 1] is not read. Only neighbours join: red,
                // red, blue, red gives three runs.
                if (!run || !same_colour(*colour[k], *colour[k - 1])) {
                    run = new FrameRun{{}, nullptr, {}};
                    r->runs.push_back(run);
                    g->runs.push_back(run);
                }
                run->pieces.push_back(r->pieces[k]);
                r->pieces[k]->run = run;
            }
            const OcrBox& whole = r->line->box;
            for (size_t ri = 0; ri < r->runs.size(); ++ri) {
                FrameRun* x = r->runs[ri];
                const FramePiece* first = x->pieces.front();
                // The copy supplies the first piece's box, kind and cells. Its nodes are dropped
                // and collected again from all pieces of the run, each once.
                DocRuledLine* m = copy_line(first->line);
                if (!m) return 0;
                m->color = ColorRef{};
                OCR_FREE(m->nodes);
                m->nodes = nullptr;
                m->node_count = 0;
                // Stored ahead of the steps that can fail, so the run owns the line and the
                // release can free it.
                x->merged = m;
                if (const ColorEntry* e = first->line->color.color) {
                    m->color.valid = first->line->color.valid;
                    m->color.measured = first->line->color.measured;
                    if (!color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&m->color), e->red, e->green,
                                                e->blue))
                        return 0;
                }
                std::vector<DocNode*> nodes;
                for (const FramePiece* p : x->pieces) {
                    const OcrBox& b = p->line->box;
                    // The box grows to enclose all pieces: 100 to 499 and 500 to 900 give 100 to
                    // 900.
                    m->box = {std::min(m->box.x1, b.x1), std::min(m->box.y1, b.y1), std::max(m->box.x2, b.x2),
                              std::max(m->box.y2, b.y2)};
                    for (uint32_t i = 0; i < p->line->node_count; ++i)
                        if (std::find(nodes.begin(), nodes.end(), p->line->nodes[i]) == nodes.end())
                            nodes.push_back(p->line->nodes[i]);
                    x->sides.push_back({p->node_a, p->node_b});
                }
                if (!nodes.empty()) {
                    m->nodes = static_cast<DocNode**>(OCR_CALLOC(nodes.size(), sizeof(DocNode*)));
                    if (!m->nodes) return 0;
                    std::copy(nodes.begin(), nodes.end(), m->nodes);
                    m->node_count = static_cast<uint32_t>(nodes.size());
                }
                // In a table of one common colour region, a run of that
                // colour stands for the whole line.
                if (common && same_entry(m->color.color, common)) m->box = whole;
                // Only a full box brings back the line's own kind, and with it the border marking;
                // other runs keep the drawn kind of their pieces. All four edges count, so a run
                // flattened to y 101 does not match a line from 100 to 103.
                if (same_box(m->box, whole)) m->kind = r->line->kind;
                // An earlier run with the same owner and box (of another line, or
                // of this one when both took the whole line) takes this one in.
                FrameRun* same = nullptr;
                // Runs not built yet have no merged line and are passed over. Colours are not
                // compared, so the surviving run keeps its own, and of several matches the last is
                // used.
                for (FrameRun* o : g->runs)
                    if (o != x && o->merged && o->merged->block == m->block && same_box(o->merged->box, m->box))
                        same = o;
                if (same) {
                    // The surviving line takes the absorbed run's nodes.
                    std::vector<DocNode*> joined(same->merged->nodes, same->merged->nodes + same->merged->node_count);
                    for (uint32_t i = 0; i < m->node_count; ++i)
                        if (std::find(joined.begin(), joined.end(), m->nodes[i]) == joined.end())
                            joined.push_back(m->nodes[i]);
                    if (joined.size() != same->merged->node_count &&
                        !set_array(same->merged->nodes, same->merged->node_count, joined))
                        return 0;  // x still owns m: the release frees it
                    // The pieces have to point at the survivor before x is deleted, because
                    // placement follows p->run.
                    for (FramePiece* p : x->pieces) {
                        p->run = same;
                        same->pieces.push_back(p);
                    }
                    same->sides.insert(same->sides.end(), x->sides.begin(), x->sides.end());
                    free_line(m, palette);
                    // Example: runs red, blue, red in a table whose common colour is red. Both red
                    // runs take the whole box, the first absorbs the third, and the record then
                    // lists two runs. Removing an entry steps ri back by one so that the run
                    // moving into its place is not skipped.
                    g->runs.erase(std::find(g->runs.begin(), g->runs.end(), x));
                    delete x;
                    // The line lists each of its runs once.
                    if (std::find(r->runs.begin(), r->runs.end(), same) != r->runs.end())
                        r->runs.erase(r->runs.begin() + static_cast<std::ptrdiff_t>(ri--));
                    else
                        r->runs[ri] = same;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// Moves node borders, table lists, cell lists and cell borders over to the final lines. A return
// of 0 can leave the tree partly changed; runs_placed then stays false, and the release treats the
// whole analysis as failed.
int place_runs(FrameColorContext* g, ColorPalette* palette) {
    using namespace color_frame_impl;
    try {
        PieceIndex index;
        for (FramePiece* p : g->pieces) {
            if (!p->run) return 0;  // stage 6 did not finish
            index.push_back({p->line, p});
        }
        // Sorted by line address, as the binary searches here and in list_to_runs require.
        std::sort(index.begin(), index.end());
        RunIndex runs;
        for (FrameRun* x : g->runs) runs[x->merged] = x;
        // Node borders: the run line of the side's first piece.
        const auto record_of_side = [&](const DocRuledLine* l) -> const FrameLineRecord* {
            // A node side holds a piece's line where prepare replaced it and otherwise the whole
            // line; both ways lead to the record.
            const auto it = std::lower_bound(index.begin(), index.end(), l,
                                             [](const PieceIndex::value_type& e, const DocRuledLine* k) { return e.first < k; });
            if (it != index.end() && it->first == l) return it->second->record;
            return record_of(*g, l);
        };
        for (FrameNodeSides& s : g->node_sides) {
            DocNode* n = s.node;
            DocRuledLine** field[4] = {&n->border_left, &n->border_top, &n->border_right, &n->border_bottom};
            for (int si = 0; si < 4; ++si) {
                const FrameLineRecord* r = *field[si] ? record_of_side(*field[si]) : nullptr;
                // A side of a cut line cannot keep its pointer, since piece lines are freed by the
                // release. It gets the run line, or null when no piece was matched to it.
                if (!r || r->kept) continue;
                *field[si] = s.listed[si] && !s.side[si].empty() ? s.side[si][0]->run->merged : nullptr;
            }
        }
        for (DocBlock* t : g->tables) {
            const ColorEntry* common = common_colour(*g, t);
            if (!list_to_runs(*g, t, common, t->ruled_lines, t->ruled_line_count, index)) return 0;
            // Border lines the table's list lacks, added after the cells.
            std::vector<DocRuledLine*> table_lines(t->ruled_lines, t->ruled_lines + t->ruled_line_count);
            std::unordered_set<const DocRuledLine*> in_table(table_lines.begin(), table_lines.end());
            for (uint32_t c = 0; c < t->cell_count; ++c) {
                DocCell* cell = t->cells[c];
                if (!cell) continue;
                if (!list_to_runs(*g, t, common, cell->cell_lines, cell->cell_line_count, index)) return 0;
                DocRuledLine** field[4] = {&cell->border_left, &cell->border_top, &cell->border_right,
                                           &cell->border_bottom};
                for (DocRuledLine** f : field) {
                    // Cell borders still name whole lines at this point, which is why the search
                    // by address works. A border without a record is left as it is.
                    FrameLineRecord* r = *f ? record_of(*g, *f) : nullptr;
                    if (!r) continue;
                    bool ok = true;
                    DocRuledLine* x = placed_border(*r, palette, &ok);
                    if (!ok) return 0;
                    *f = x;
                    // Null when the border is a whole line; there kept or placed_whole tells the
                    // release to leave it to the tree.
                    if (FrameRun* run = run_of_merged(runs, x)) run->placed = true;
                    x->block = t;
                    if (in_table.insert(x).second) table_lines.push_back(x);
                    // Links cell and line in both directions, each once, even when one line serves
                    // as several borders of the cell.
                    if (!add_unique(cell->cell_lines, cell->cell_line_count, x) ||
                        !add_unique(x->cells, x->cell_count, cell))
                        return 0;
                }
            }
            // The list only ever grows by additions, so equal sizes mean that nothing was added
            // and the array can stay.
            if (table_lines.size() != t->ruled_line_count && !set_array(t->ruled_lines, t->ruled_line_count, table_lines))
                return 0;
        }
        // A node side whose run line no table list took lets go of it.
        for (FrameNodeSides& s : g->node_sides) {
            // The release frees the merged line of a run that was not placed, so a node border
            // still naming it would be left dangling.
            DocNode* n = s.node;
            for (DocRuledLine** f : {&n->border_left, &n->border_top, &n->border_right, &n->border_bottom})
                if (const FrameRun* run = *f ? run_of_merged(runs, *f) : nullptr; run && !run->placed) *f = nullptr;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Reached only when the whole tree has been converted; the release checks this flag besides
    // its success argument.
    g->runs_placed = true;
    return 1;
}

void release_frame_context(FrameColorContext* g, ColorPalette* palette, int success, DocNode* root) {
    using namespace color_frame_impl;
    if (!g) return;
    // Success only once the tree holds what stage 7 placed; before that it
    // still points at pieces, and is detached like on failure.
    const bool ok = success && g->runs_placed;
    // Comes before any freeing, because it takes the addresses of the context's lines from the
    // records, pieces and runs.
    if (!ok && root) detach_tree(*g, root, palette);
    for (FrameLineRecord* r : g->records) {
        // On success the tree keeps the lines that stayed and those put back
        // as cell borders; on failure it holds none of them any more.
        const bool in_tree = ok ? (r->kept || r->placed_whole) : !root;
        // After a failure with a root the tree has been detached, so each original line is freed.
        // Without a root nothing was detached, and the original lines are left alone.
        if (!in_tree) free_line(r->line, palette);
        delete r;
    }
    for (FramePiece* p : g->pieces) {
        // Piece lines are working copies and are freed on success too, when the tree's lists name
        // merged or whole lines instead.
        free_line(p->line, palette);
        delete p;
    }
    for (FrameRun* r : g->runs) {
        // A placed run's line now belongs to the tree, and only the run object goes. The merged
        // line can be null when building stopped halfway, which free_line accepts.
        if (!ok || !r->placed) free_line(r->merged, palette);
        delete r;
    }
    for (TableColorRecord& t : g->colors) free_table_color_record(&t);
    for (DocRuledLine* l : g->synthetic) OCR_FREE(l);
    delete g;
}

// Accepts a null context; the indexed functions below need a real one and an index under the
// matching count.
uint32_t frame_line_count(const FrameColorContext* g) { return g ? static_cast<uint32_t>(g->records.size()) : 0; }
const DocRuledLine* frame_line(const FrameColorContext* g, uint32_t i) { return g->records[i]->line; }
// The array belongs to the record and lists the pieces in order along the line, so it must not be
// used after the release.
uint32_t frame_line_pieces(const FrameColorContext* g, uint32_t i, FramePiece* const** pieces) {
    *pieces = g->records[i]->pieces.data();
    return static_cast<uint32_t>(g->records[i]->pieces.size());
}
uint32_t frame_line_run_count(const FrameColorContext* g, uint32_t i) {
    return static_cast<uint32_t>(g->records[i]->runs.size());
}
// A run that absorbed another line's run can be returned for both lines.
const DocRuledLine* frame_line_run(const FrameColorContext* g, uint32_t i, uint32_t k) {
    return g->records[i]->runs[k]->merged;
}

bool color_frame_line_pieces(const ColorBoundaryGroups* g, const DocRuledLine* line, const BoundaryPiece** pieces,
                             uint32_t* count) {
    *pieces = nullptr;
    *count = 0;
    // Merged run lines are searched ahead of original lines, since both can be in the tree after
    // placement. A line that was never cut gives true with a count of 0. The returned array
    // belongs to the context and ends with it.
    if (!g || !line) return false;
    for (const FrameRun* r : g->runs)
        if (r->merged == line) {
            *pieces = r->sides.data();
            *count = static_cast<uint32_t>(r->sides.size());
            return true;
        }
    for (const FrameLineRecord* r : g->records)
        if (r->line == line) {
            *pieces = r->sides.data();
            *count = static_cast<uint32_t>(r->sides.size());
            return true;
        }
    return false;
}
