#include "ocr/RecognizeDocument/ColorFrame.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

struct FrameLineRecord {
    DocRuledLine* line;
    std::vector<FramePiece*> pieces;
    int32_t borders_cell;
    int32_t kept;
    int32_t horizontal;
    std::vector<FrameRun*> runs;
    std::vector<BoundaryPiece> sides;  // the pieces' side nodes, for the structure
};

struct FrameRun {
    std::vector<FramePiece*> pieces;
    DocRuledLine* merged;
    std::vector<BoundaryPiece> sides;
};

struct ColorBoundaryGroups {
    std::vector<FrameLineRecord*> records;
    std::vector<FramePiece*> pieces;
    std::vector<FrameRun*> runs;
    std::vector<DocRuledLine*> synthetic;  // zeroed crossing lines at line ends
    int resolution = 0;
    int number = 0;
};

namespace color_frame_impl {

uint32_t drawn_kind(uint32_t k) { return k == 6 ? 0 : k == 7 ? 1 : k == 8 ? 4 : k; }
uint32_t boundary_kind(uint32_t k) { return k == 0 ? 6 : k == 1 ? 7 : k == 4 ? 8 : k; }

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
    l->cells = nullptr, l->nodes = nullptr, l->color = ColorRef{};
    l->cell_count = l->node_count = 0;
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

void free_line(DocRuledLine* l, ColorPalette* palette) {
    if (!l) return;
    if (palette) color_clusters_unlink_color(palette, reinterpret_cast<ColorSlot*>(&l->color));
    OCR_FREE(l->cells);
    OCR_FREE(l->nodes);
    OCR_FREE(l);
}

// Stage 1, depth first.
void make_line_records(ColorBoundaryGroups& g, DocNode* node) {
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
            if (record_of(g, l)) continue;
            auto* r = new FrameLineRecord{l, {}, 0, 0, 0, {}, {}};
            g.records.push_back(r);
            for (uint32_t k = 0; k < l->cell_count; ++k) {
                const DocCell* cell = l->cells[k];
                if (cell && (cell->border_left == l || cell->border_top == l || cell->border_right == l ||
                             cell->border_bottom == l))
                    r->borders_cell = 1;
            }
            r->horizontal = (l->box.y2 - l->box.y1) < (l->box.x2 - l->box.x1) ? 1 : 0;
        }
        for (uint32_t c = 0; c < block->cell_count; ++c)
            for (uint32_t n = 0; block->cells[c] && n < block->cells[c]->node_count; ++n)
                make_line_records(g, block->cells[c]->nodes[n]);
    }
}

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

// Stage 2 for one record.
bool split_line(ColorBoundaryGroups& g, FrameLineRecord& r, const std::vector<DocNode*>& nodes) {
    DocRuledLine* line = r.line;
    const bool h = r.horizontal != 0;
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
    std::sort(crossing.begin(), crossing.end(),
              [h](const DocRuledLine* a, const DocRuledLine* b) { return cross_at(a, h) < cross_at(b, h); });
    const int start = h ? line->box.x1 : line->box.y1, end = h ? line->box.x2 : line->box.y2;
    // Points along the line; null crossing = synthetic at the line's end.
    std::vector<std::pair<int, DocRuledLine*>> points;
    if (crossing.empty() || cross_at(crossing.front(), h) > start) points.push_back({start, nullptr});
    for (DocRuledLine* c : crossing) points.push_back({std::clamp(cross_at(c, h), 0, 65535), c});
    if (crossing.empty() || cross_at(crossing.back(), h) < end) points.push_back({end + 1, nullptr});
    const int limit = g.resolution / 20;
    if (end - start + 1 >= 3) {
        for (size_t k = 0; k + 1 < points.size(); ++k) {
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
            if (drawn_kind(line->kind) != 5) {
                if (h) pl->box.y1 = pl->box.y2 = static_cast<uint16_t>(mid(line->box.y1, line->box.y2));
                else pl->box.x1 = pl->box.x2 = static_cast<uint16_t>(mid(line->box.x1, line->box.x2));
            }
            pl->kind = drawn_kind(line->kind);
            auto* p = new FramePiece{&r, pl, points[k].second, points[k + 1].second, nullptr, nullptr, nullptr, 0};
            p->short_piece = (!points[k].second || !points[k + 1].second) && (b - a + 1) <= limit ? 1 : 0;
            r.pieces.push_back(p);
            g.pieces.push_back(p);
        }
    }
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
        struct Side {
            DocRuledLine* line;
            DocRuledLine *before, *after;
            bool a;  // right or bottom: node_a
            bool horizontal;
        };
        const Side sides[4] = {{n->border_top, n->border_left, n->border_right, false, true},
                               {n->border_bottom, n->border_left, n->border_right, true, true},
                               {n->border_left, n->border_top, n->border_bottom, false, false},
                               {n->border_right, n->border_top, n->border_bottom, true, false}};
        for (const Side& s : sides) {
            if (!s.line || !s.before || !s.after) continue;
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
                if (m >= from && m <= to) matched.push_back(p);
            }
            if (matched.empty())
                for (FramePiece* p : r->pieces) {
                    const int a = s.horizontal ? p->line->box.x1 : p->line->box.y1;
                    const int b = s.horizontal ? p->line->box.x2 : p->line->box.y2;
                    if (a >= lo && b <= hi) matched.push_back(p);
                }
            for (FramePiece* p : matched) (s.a ? p->node_a : p->node_b) = n;
        }
    }
}

bool same_colour(const ColorRef& a, const ColorRef& b) {
    if (!a.color || !b.color) return a.color == b.color;
    return a.color->red == b.color->red && a.color->green == b.color->green && a.color->blue == b.color->blue;
}

}  // namespace color_frame_impl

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
            if (!split_line(*g, *r, nodes)) throw std::bad_alloc();
            if (r->pieces.empty()) r->kept = 1;
        }
        side_nodes(nodes, *g);
        for (FrameLineRecord* r : g->records)
            for (FramePiece* p : r->pieces) r->sides.push_back({p->node_a, p->node_b});
    } catch (const std::bad_alloc&) {
        release_frame_context(g, nullptr);
        return 0;
    }
    *context = g;
    return 1;
}

int color_pieces_into_runs(FrameColorContext* g, ColorPalette* palette) {
    using namespace color_frame_impl;
    try {
        for (FrameLineRecord* r : g->records) {
            const size_t n = r->pieces.size();
            if (!n) continue;
            // The colour each piece counts with: a short end piece takes its neighbour's.
            std::vector<const ColorRef*> colour(n);
            for (size_t k = 0; k < n; ++k) colour[k] = &r->pieces[k]->line->color;
            // A short end piece takes its neighbour's colour.
            auto take = [&](size_t k, size_t from) {
                ColorRef& to = r->pieces[k]->line->color;
                const ColorEntry* e = r->pieces[from]->line->color.color;
                if (!e) return true;
                to.valid = r->pieces[from]->line->color.valid;
                return color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&to), e->red, e->green, e->blue) != 0;
            };
            if (n > 1 && r->pieces[0]->short_piece && !take(0, 1)) return 0;
            if (n > 1 && r->pieces[n - 1]->short_piece && !take(n - 1, n - 2)) return 0;
            FrameRun* run = nullptr;
            for (size_t k = 0; k < n; ++k) {
                if (!run || !same_colour(*colour[k], *colour[k - 1])) {
                    run = new FrameRun{{}, nullptr, {}};
                    r->runs.push_back(run);
                    g->runs.push_back(run);
                }
                run->pieces.push_back(r->pieces[k]);
                r->pieces[k]->run = run;
            }
            for (FrameRun* x : r->runs) {
                const FramePiece* first = x->pieces.front();
                DocRuledLine* m = copy_line(first->line);
                if (!m) return 0;
                m->color = ColorRef{};
                OCR_FREE(m->nodes);
                m->nodes = nullptr;
                m->node_count = 0;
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
                const OcrBox& whole = r->line->box;
                if (m->box.x1 == whole.x1 && m->box.y1 == whole.y1 && m->box.x2 == whole.x2 && m->box.y2 == whole.y2)
                    m->kind = r->line->kind;
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

void release_frame_context(FrameColorContext* g, ColorPalette* palette) {
    using namespace color_frame_impl;
    if (!g) return;
    for (FramePiece* p : g->pieces) {
        free_line(p->line, palette);
        delete p;
    }
    for (FrameRun* r : g->runs) {
        free_line(r->merged, palette);
        delete r;
    }
    for (FrameLineRecord* r : g->records) delete r;
    for (DocRuledLine* l : g->synthetic) OCR_FREE(l);
    delete g;
}

uint32_t frame_line_count(const FrameColorContext* g) { return g ? static_cast<uint32_t>(g->records.size()) : 0; }
const DocRuledLine* frame_line(const FrameColorContext* g, uint32_t i) { return g->records[i]->line; }
uint32_t frame_line_pieces(const FrameColorContext* g, uint32_t i, FramePiece* const** pieces) {
    *pieces = g->records[i]->pieces.data();
    return static_cast<uint32_t>(g->records[i]->pieces.size());
}
uint32_t frame_line_run_count(const FrameColorContext* g, uint32_t i) {
    return static_cast<uint32_t>(g->records[i]->runs.size());
}
const DocRuledLine* frame_line_run(const FrameColorContext* g, uint32_t i, uint32_t k) {
    return g->records[i]->runs[k]->merged;
}

bool color_frame_line_pieces(const ColorBoundaryGroups* g, const DocRuledLine* line, const BoundaryPiece** pieces,
                             uint32_t* count) {
    *pieces = nullptr;
    *count = 0;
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
