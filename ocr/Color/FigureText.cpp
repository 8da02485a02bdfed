#include "ocr/Color/FigureText.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/Color/Clique.h"
#include "ocr/Color/TextureComponents.h"
#include "ocr/Color/TextureMemory.h"
#include "ocr/Color/GreyWindow.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace figure_text_detail {

constexpr int kFigureNoMemory = kTextureToolsNoMemory;

// One colour of the figure: the components the groups are made of (of the
// eroded cut at high resolution, else of the region itself), their pixels
// and rings, and the region's own labelling that decides which ring pixels
// a group image takes.
struct FigureColour {
    LabelRect* components = nullptr;  // entries 1..count
    uint16_t count = 0;
    ComponentPixels* pixels = nullptr;
    RingSet* rings = nullptr;
    const uint16_t* plain_map = nullptr;  // the region's own labelling, region coordinates
    int plain_width = 0, plain_height = 0;
    int dx = 0, dy = 0;  // component coordinates -> region coordinates
    ComponentGroups groups{};
};

// Adjacency of one component.
struct AdjacencyEntry {
    int32_t visited;
    int32_t count;
    int32_t* neighbours;
};

float BoundaryRatio(const ComponentPixels& p) {
    return p.pixel_count > 0 ? static_cast<float>(p.boundary_count) / static_cast<float>(p.pixel_count) : 0.0f;
}

// The misfit of j against i along one axis: 1 when the ranges do not
// overlap, else the parts of j beyond i over j's extent.
float AxisMisfit(int i1, int i2, int j1, int j2) {
    if (!(i1 < j2 && j1 < i2)) return 1.0f;
    const int above = j1 < i1 ? i1 - j1 + 1 : 0;
    const int below = j2 > i2 ? j2 - i2 + 1 : 0;
    return static_cast<float>(above + below) / static_cast<float>(j2 - j1 + 1);
}

// The label of the region's own labelling at a component point, 0 off it.
uint16_t PlainLabel(const FigureColour& c, int x, int y) {
    x += c.dx;
    y += c.dy;
    if (!c.plain_map || x < 0 || y < 0 || x >= c.plain_width || y >= c.plain_height) return 0;
    return c.plain_map[static_cast<size_t>(y) * c.plain_width + x];
}

void SetBit(uint8_t* image, int row_bytes, int rows, int x, int y) {
    if (x < 0 || y < 0 || x >= row_bytes * 8 || y >= rows) return;
    image[static_cast<size_t>(y) * row_bytes + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

// A member's pixels, and those ring pixels that are ink of the same
// component in the region's own labelling (what the erosion took away).
void group_paint_member(const FigureColour& c, int k, uint8_t* image, int row_bytes, int rows, int ox, int oy) {
    const ComponentPixels& p = c.pixels[k - 1];
    for (int32_t i = 0; i < p.pixel_count; ++i) SetBit(image, row_bytes, rows, p.points[i].x - ox, p.points[i].y - oy);
    if (!c.rings || p.pixel_count <= 0) return;
    const uint16_t own = PlainLabel(c, p.points[0].x, p.points[0].y);
    if (!own) return;
    const RingSet& r = c.rings[k - 1];
    for (int32_t ring = 0; ring < r.ring_count; ++ring)
        for (int32_t i = 0; i < r.rings[ring].count; ++i) {
            const TexturePoint q = r.rings[ring].points[i];
            if (PlainLabel(c, q.x, q.y) == own) SetBit(image, row_bytes, rows, q.x - ox, q.y - oy);
        }
}

// Reads the group as text and stores its certainty and distance sums and means.
int group_recognise(const FigureColour& c, const ComponentGroup& members, FigureGroup* g, int resolution) {
    const int ox = g->x1 > 0 ? g->x1 - 1 : 0, oy = g->y1 > 0 ? g->y1 - 1 : 0;
    const int rows = g->y2 - oy + 2, row_bytes = (g->x2 - ox + 33) / 32 * 4;
    auto* image = static_cast<uint8_t*>(texture_alloc(static_cast<uint32_t>(rows * row_bytes), 1));
    if (!image) return kFigureNoMemory;
    for (int32_t m = 0; m < members.member_count; ++m)
        group_paint_member(c, members.members[m], image, row_bytes, rows, ox, oy);
    OcrTextCounts counts{};
    const OcrBitImage text{static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16,
                           static_cast<uint32_t>(rows),
                           image,
                           0,
                           static_cast<uint32_t>(row_bytes * 8 - 1) | static_cast<uint32_t>(rows - 1) << 16,
                           nullptr,
                           0};
    const uint32_t status = run_text_request(
        text_request_args(text, static_cast<uint32_t>(g->vertical), 0x1FFFF, 0, nullptr, &counts, nullptr, 0));
    texture_free(image);
    if (status != 0) {
        g->certainty_sum = g->certainty_mean = 0;
        g->distance_sum = g->distance_mean = 10000;
        return 0;
    }
    const uint32_t nc = OcrCountChars(counts), nl = OcrCountLines(counts), nm = OcrCountMarks(counts);
    auto* chars = static_cast<OcrCharResult*>(texture_alloc(nc + 1, sizeof(OcrCharResult)));
    auto* lines = static_cast<OcrLineResult*>(texture_alloc(nl + 1, sizeof(OcrLineResult)));
    auto* marks = static_cast<OcrTextMark*>(texture_alloc(nm + 1, sizeof(OcrTextMark)));
    if (!chars || !lines || !marks) return kFigureNoMemory;
    OcrResultSet set{nullptr, 0, chars, nc, lines, nl, marks, nm};
    if (const uint32_t rc = take_pending_result(&set)) return static_cast<int>(rc);
    int64_t certainty = 0, distance = 0;
    int counted = 0;
    for (uint32_t i = 0; i < set.char_count; ++i) {
        if (char_code_kind(chars[i].candidates[0].code) != 1) continue;
        distance += chars[i].candidates[0].distance;
        certainty += chars[i].confidence;
        ++counted;
    }
    g->certainty_sum = static_cast<int32_t>(certainty);
    g->distance_sum = static_cast<int32_t>(distance);
    if (counted) {
        g->certainty_mean = static_cast<int32_t>(certainty / counted);
        g->distance_mean = static_cast<int32_t>(distance / counted);
    }
    texture_free(chars);
    texture_free(lines);
    texture_free(marks);
    return 0;
}

// Boxes, areas and texts of the groups of one colour into out[0 .. count).
int groups_measure(const FigureColour& c, int region_area, int resolution, FigureGroup* out) {
    for (int32_t gi = 0; gi < c.groups.count; ++gi) {
        const ComponentGroup& members = c.groups.groups[gi];
        FigureGroup& g = out[gi];
        int x1 = std::numeric_limits<int>::max(), y1 = x1, x2 = -1, y2 = -1;
        int64_t pixels = 0;
        for (int32_t m = 0; m < members.member_count; ++m) {
            const LabelRect& r = c.components[members.members[m]];
            x1 = std::min<int>(x1, r.x1), y1 = std::min<int>(y1, r.y1);
            x2 = std::max<int>(x2, r.x2), y2 = std::max<int>(y2, r.y2);
            pixels += c.pixels[members.members[m] - 1].pixel_count;
        }
        g.x1 = static_cast<int16_t>(x1), g.y1 = static_cast<int16_t>(y1);
        g.x2 = static_cast<int16_t>(x2), g.y2 = static_cast<int16_t>(y2);
        const int w = x2 - x1 + 1, h = y2 - y1 + 1;
        g.area = w * h;
        g.area_ratio = static_cast<float>(g.area) / static_cast<float>(region_area);
        g.vertical = h >= w ? 1 : 0;
        g.pixel_sum = static_cast<int32_t>(pixels);
        if (int rc = group_recognise(c, members, &g, resolution)) return rc;
    }
    return 0;
}

// M[i][j] = M[j][i] = 1 for two groups whose boxes do not overlap.
void groups_disjoint_matrix(const FigureGroup* groups, int n, int32_t* matrix) {
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (groups_disjoint(groups[i], groups[j])) matrix[i * n + j] = matrix[j * n + i] = 1;
}

// The highest clique score and, through *best, the first clique that has it
// (a later clique must score strictly higher); -1 and no clique when there
// is none.
int64_t clique_best_score(const FigureGroup* groups, int n, int32_t* const* cliques, int count, int* best) {
    *best = -1;
    int64_t best_score = -1;
    for (int k = 0; k < count; ++k) {
        int members = 0;
        while (members < n && cliques[k][members] >= 0) ++members;
        const int64_t s = clique_group_score(groups, cliques[k], members);
        if (s > best_score) best_score = s, *best = k;
    }
    return best_score;
}

// The chosen components of both colours, painted into a new output image.
struct FigureChoice {
    int32_t* black = nullptr;
    int black_count = 0;
    int32_t* white = nullptr;
    int white_count = 0;
    int32_t score = 0;
};

int groups_select_clique(const FigureColour& black, const FigureColour& white, const FigureGroup* groups,
                         FigureChoice* choice) {
    const int nb = black.groups.count, n = nb + white.groups.count;
    if (n == 0) return 0;
    auto* matrix = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(n * n), sizeof(int32_t)));
    if (!matrix) return kFigureNoMemory;
    groups_disjoint_matrix(groups, n, matrix);
    int count = 0;
    int32_t** cliques = nullptr;
    if (int rc = clique_enumerate(n, matrix, &count, &cliques)) return rc;
    int best = -1;
    const int64_t best_score = clique_best_score(groups, n, cliques, count, &best);
    if (best >= 0) {
        int nblack = 0, nwhite = 0;
        for (int m = 0; m < n && cliques[best][m] >= 0; ++m) {
            const int g = cliques[best][m];
            if (g < nb)
                nblack += black.groups.groups[g].member_count;
            else
                nwhite += white.groups.groups[g - nb].member_count;
        }
        choice->black = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(nblack) + 1, sizeof(int32_t)));
        choice->white = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(nwhite) + 1, sizeof(int32_t)));
        if (!choice->black || !choice->white) return kFigureNoMemory;
        for (int m = 0; m < n && cliques[best][m] >= 0; ++m) {
            const int g = cliques[best][m];
            const ComponentGroup& group = g < nb ? black.groups.groups[g] : white.groups.groups[g - nb];
            for (int32_t i = 0; i < group.member_count; ++i)
                (g < nb ? choice->black[choice->black_count++] : choice->white[choice->white_count++]) =
                    group.members[i];
        }
        choice->score = static_cast<int32_t>(std::min<int64_t>(best_score, std::numeric_limits<int32_t>::max()));
    }
    cliques_free(count, cliques);
    return 0;
}

// Paints the chosen components (all their pixels and rings) of one colour;
// a point (x, y) lands at (x + dx, y + dy).
void PaintChosenAt(const FigureColour& c, const int32_t* chosen, int count, uint8_t* image, int row_bytes, int rows,
                   int dx, int dy) {
    for (int i = 0; i < count; ++i) {
        const int k = chosen[i];
        const ComponentPixels& p = c.pixels[k - 1];
        for (int32_t q = 0; q < p.pixel_count; ++q)
            SetBit(image, row_bytes, rows, p.points[q].x + dx, p.points[q].y + dy);
        if (!c.rings) continue;
        const RingSet& r = c.rings[k - 1];
        for (int32_t ring = 0; ring < r.ring_count; ++ring)
            for (int32_t q = 0; q < r.rings[ring].count; ++q)
                SetBit(image, row_bytes, rows, r.rings[ring].points[q].x + dx, r.rings[ring].points[q].y + dy);
    }
}

// The output image of the high-resolution analysis: the chosen components
// of both colours (white text becomes black), each point moved from the
// inner window to the cut, whose origin is the region's first byte and row.
// Null when memory runs out.
uint8_t* figure_paint_components(const FigureColour& black, const FigureColour& white, const FigureChoice& choice,
                                 int row_bytes, int rows) {
    auto* out = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * rows, 1));
    if (!out) return nullptr;
    PaintChosenAt(black, choice.black, choice.black_count, out, row_bytes, rows, 1, 1);
    PaintChosenAt(white, choice.white, choice.white_count, out, row_bytes, rows, 1, 1);
    return out;
}

// The same for the low-resolution analysis, whose points are relative to
// the region's x1 and y1: x1 mod 8 is added to every x.
uint8_t* figure_paint_components_offset(const FigureColour& black, const FigureColour& white,
                                        const FigureChoice& choice, int x1, int row_bytes, int rows) {
    auto* out = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * rows, 1));
    if (!out) return nullptr;
    PaintChosenAt(black, choice.black, choice.black_count, out, row_bytes, rows, x1 % 8, 0);
    PaintChosenAt(white, choice.white, choice.white_count, out, row_bytes, rows, x1 % 8, 0);
    return out;
}

// Steps 8 to 11 of both resolutions: groups, measures, the best clique and
// the output image (the low-resolution paint when `offset_paint`).
int FigureFinish(FigureColour& black, FigureColour& white, int x1, int y1, int x2, int y2, int s, int l, int vertical,
                 int resolution, bool offset_paint, uint8_t** image, int32_t* score) {
    const int region_w = x2 - x1 + 1, region_h = y2 - y1 + 1;
    for (FigureColour* c : {&black, &white})
        if (int rc = components_group(c->components, c->count, c->pixels, region_w, region_h, s, l, vertical,
                                      &c->groups))
            return rc;
    const int n = black.groups.count + white.groups.count;
    auto* groups = static_cast<FigureGroup*>(texture_alloc(static_cast<uint32_t>(n) + 1, sizeof(FigureGroup)));
    if (!groups) return kFigureNoMemory;
    const int area = region_w * region_h;
    if (int rc = groups_measure(black, area, resolution, groups)) return rc;
    if (int rc = groups_measure(white, area, resolution, groups + black.groups.count)) return rc;
    FigureChoice choice;
    if (int rc = groups_select_clique(black, white, groups, &choice)) return rc;
    const int row_bytes = (x2 / 8 - x1 / 8 + 4) / 4 * 4;
    uint8_t* out = offset_paint ? figure_paint_components_offset(black, white, choice, x1, row_bytes, region_h)
                                : figure_paint_components(black, white, choice, row_bytes, region_h);
    if (!out) return kFigureNoMemory;
    *image = out;
    *score = choice.score;
    return 0;
}

// How far a component looks for neighbours, and the region it looks in.
struct NeighbourReach {
    int rx, ry;
    int width, height;
};

// Visits every component j whose box strictly overlaps the box of i widened
// by the reach (clipped to the region); nothing for a component of positive
// pixel count whose boundary ratio exceeds 0.5.
template <typename Visit>
void components_neighbour_candidates(const LabelRect* comps, int count, const ComponentPixels* pixels,
                                     const float* ratio, int i, const NeighbourReach& reach, Visit&& visit) {
    if (pixels[i - 1].pixel_count > 0 && ratio[i] > 0.5f) return;
    const LabelRect& a = comps[i];
    const int wx1 = std::max(a.x1 - reach.rx, 0), wx2 = std::min(a.x2 + reach.rx, reach.width);
    const int wy1 = std::max(a.y1 - reach.ry, 0), wy2 = std::min(a.y2 + reach.ry, reach.height);
    for (int j = 1; j <= count; ++j) {
        if (j == i) continue;
        const LabelRect& b = comps[j];
        if (wx1 < b.x2 && b.x1 < wx2 && wy1 < b.y2 && b.y1 < wy2) visit(j);
    }
}

struct LinkPair {
    int32_t a, b;
};

// Links i and j both ways (the neighbour lists have room for every link).
void adjacency_link(AdjacencyEntry* adj, const LinkPair& p) {
    adj[p.a].neighbours[adj[p.a].count++] = p.b;
    adj[p.b].neighbours[adj[p.b].count++] = p.a;
}

// Links every candidate pair whose misfit is below 0.55; a pair found from
// both sides is one link, and each neighbour list holds its links in index
// order. 0 or kFigureNoMemory.
int components_link_similar(const LabelRect* comps, int count, const ComponentPixels* pixels, const float* ratio,
                            const NeighbourReach& reach, AdjacencyEntry* adj) {
    const auto similar = [&](int i, auto&& take) {
        components_neighbour_candidates(comps, count, pixels, ratio, i, reach, [&](int j) {
            if (component_pair_misfit(comps[i], comps[j], ratio[i], ratio[j]) < 0.55f) take(j);
        });
    };
    int64_t total = 0;
    for (int i = 1; i <= count; ++i) similar(i, [&](int) { ++total; });
    auto* pairs = static_cast<LinkPair*>(texture_alloc(static_cast<uint32_t>(total) + 1, sizeof(LinkPair)));
    if (!pairs) return kFigureNoMemory;
    int64_t np = 0;
    for (int i = 1; i <= count; ++i) similar(i, [&](int j) { pairs[np++] = {std::min(i, j), std::max(i, j)}; });
    std::sort(pairs, pairs + np,
              [](const LinkPair& x, const LinkPair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    np = std::unique(pairs, pairs + np, [](const LinkPair& x, const LinkPair& y) { return x.a == y.a && x.b == y.b; }) -
         pairs;
    for (int64_t k = 0; k < np; ++k) ++adj[pairs[k].a].count, ++adj[pairs[k].b].count;
    for (int i = 1; i <= count; ++i) {
        adj[i].neighbours =
            static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(adj[i].count) + 1, sizeof(int32_t)));
        if (!adj[i].neighbours) return kFigureNoMemory;
        adj[i].count = 0;
    }
    for (int64_t k = 0; k < np; ++k) adjacency_link(adj, pairs[k]);
    texture_free(pairs);
    return 0;
}

// Collects start and everything reachable from it through links (depth
// first, neighbours in list order) into members; marks them visited.
int adjacency_mark_reachable(AdjacencyEntry* adj, int start, int32_t* stack, int32_t* members) {
    int top = 0, n = 0;
    stack[top++] = start;
    adj[start].visited = 1;
    while (top) {
        const int v = stack[--top];
        members[n++] = v;
        // Neighbours in list order: pushed last first.
        for (int k = adj[v].count - 1; k >= 0; --k) {
            const int w = adj[v].neighbours[k];
            if (!adj[w].visited) {
                adj[w].visited = 1;
                stack[top++] = w;
            }
        }
    }
    return n;
}

// The groups of two or more linked components, from each unvisited
// component in order. 0 or kFigureNoMemory.
int adjacency_groups(AdjacencyEntry* adj, int count, ComponentGroups* out) {
    auto* stack = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(count) + 1, sizeof(int32_t)));
    auto* members = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(count) + 1, sizeof(int32_t)));
    auto* groups =
        static_cast<ComponentGroup*>(texture_alloc(static_cast<uint32_t>(count) + 1, sizeof(ComponentGroup)));
    if (!stack || !members || !groups) return kFigureNoMemory;
    int ngroups = 0;
    for (int start = 1; start <= count; ++start) {
        if (adj[start].visited) continue;
        const int n = adjacency_mark_reachable(adj, start, stack, members);
        if (n < 2) continue;
        ComponentGroup& g = groups[ngroups++];
        g.member_count = n;
        g.members = static_cast<int32_t*>(texture_alloc(static_cast<uint32_t>(n), sizeof(int32_t)));
        if (!g.members) return kFigureNoMemory;
        std::memcpy(g.members, members, sizeof(int32_t) * static_cast<size_t>(n));
    }
    out->count = ngroups;
    out->groups = groups;
    return 0;
}

void RegionSides(int x1, int y1, int x2, int y2, int* s, int* l, int* vertical) {
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    *vertical = w >= h ? 0 : 1;
    *s = w >= h ? h : w;
    *l = w >= h ? w : h;
}

}  // namespace figure_text_detail

int char_code_kind(uint16_t code) {
    if (code == 10 || code == 12 || code == 0xFFFE) return -1;
    if (code <= 15 || code >= 0xFFF0 || code == 32 || code == 0x8140) return 0;
    return 1;
}

float component_pair_misfit(const LabelRect& i, const LabelRect& j, float ri, float rj) {
    using figure_text_detail::AxisMisfit;
    const float fy = AxisMisfit(i.y1, i.y2, j.y1, j.y2), fx = AxisMisfit(i.x1, i.x2, j.x1, j.x2);
    const float m = std::min(fx, fy);
    const float lo = std::min(ri, rj), hi = std::max(ri, rj);
    if (!(lo > 0.0f)) return std::numeric_limits<float>::infinity();
    const float t = hi / (lo * 10.0f) * 3.0f;
    return m + t;
}

int components_group(const LabelRect* comps, int count, const ComponentPixels* pixels, int region_width,
                     int region_height, int s, int l, int vertical, ComponentGroups* out) {
    namespace d = figure_text_detail;
    *out = ComponentGroups{};
    if (count <= 0) return 0;
    int rx, ry;
    if (vertical == 1) {
        rx = s / 6;
        ry = s / 4 + s / 8;
    } else {
        const int k = 15 * s / 23;
        ry = s / 6;
        rx = k / 4 + k / 2;
    }
    (void)l;
    const d::NeighbourReach reach{rx, ry, region_width, region_height};
    auto* adj = static_cast<d::AdjacencyEntry*>(texture_alloc(static_cast<uint32_t>(count) + 1,
                                                              sizeof(d::AdjacencyEntry)));
    auto* ratio = static_cast<float*>(texture_alloc(static_cast<uint32_t>(count) + 1, sizeof(float)));
    if (!adj || !ratio) return d::kFigureNoMemory;
    for (int i = 1; i <= count; ++i) ratio[i] = d::BoundaryRatio(pixels[i - 1]);
    if (int rc = d::components_link_similar(comps, count, pixels, ratio, reach, adj)) return rc;
    return d::adjacency_groups(adj, count, out);
}

int groups_disjoint(const FigureGroup& a, const FigureGroup& b) {
    return (a.x1 >= b.x2 || b.x1 >= a.x2 || a.y1 >= b.y2 || b.y1 >= a.y2) ? 1 : 0;
}

int64_t clique_group_score(const FigureGroup* groups, const int32_t* members, int count) {
    int64_t score = 0;
    for (int i = 0; i < count; ++i) {
        const FigureGroup& g = groups[members[i]];
        // A group read without a single character has no distance: it adds nothing.
        if (g.distance_mean <= 0) continue;
        const float c = 1000.0f / static_cast<float>(g.distance_mean);
        score += static_cast<int64_t>(c * (g.area_ratio * c) * 1000.0f);
    }
    return score;
}

int figure_text_highres(const uint8_t* page, int row_bits, int page_height, int x1, int y1, int x2, int y2,
                        uint8_t** image, int resolution, int32_t* score) {
    using namespace figure_text_detail;
    *image = nullptr;
    *score = 0;
    // 1. Sides and the byte-aligned cut.
    int s, l, vertical;
    RegionSides(x1, y1, x2, y2, &s, &l, &vertical);
    const int m = (x2 / 8 - x1 / 8) * 8 + 8, h = y2 - y1 + 1;
    const TextureWindow region{0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                               static_cast<uint16_t>(y2)};
    const TextureWindow inner{0, 1, 1, static_cast<uint16_t>(m - 2), static_cast<uint16_t>(h - 2)};
    const int row_bytes = (row_bits + 7) / 8;
    FigureColour black, white;
    // 2. Set A: the eroded cut. 3. Set B: the region itself.
    uint8_t *cut = nullptr, *eroded = nullptr;
    if (int rc = texture_cut_window(page, &cut, x1, y1, x2, y2, row_bits, 0)) return rc;
    if (int rc = bits_erode_cross(cut, x1, y1, x2, y2, 1, &eroded)) return rc;
    uint16_t* map_a = nullptr;
    if (int rc = texture_label_cut(eroded, m, h, &inner, &map_a, &black.components, &black.count)) return rc;
    uint16_t *map_b = nullptr, *map_c = nullptr, *map_d = nullptr;
    LabelRect *plain_b = nullptr, *plain_c = nullptr;
    uint16_t nb = 0, nc = 0;
    if (int rc = texture_label_region(page, row_bits, page_height, row_bytes, &region, &map_b, &plain_b, &nb)) return rc;
    texture_shift_rects(plain_b, &region, nb);
    // 4. Sets C and D: the white components of the region and of the eroded
    // cut, from an inverted copy of the region's rows (the rest of the page
    // is never looked at).
    const size_t band_bytes = static_cast<size_t>(row_bytes) * h;
    auto* inverted = static_cast<uint8_t*>(texture_alloc(static_cast<uint32_t>(band_bytes), 1));
    if (!inverted) return kFigureNoMemory;
    const uint8_t* band = page + static_cast<size_t>(y1) * row_bytes;
    for (size_t i = 0; i < band_bytes; ++i) inverted[i] = static_cast<uint8_t>(~band[i]);
    const TextureWindow band_region{0, static_cast<uint16_t>(x1), 0, static_cast<uint16_t>(x2),
                                    static_cast<uint16_t>(h - 1)};
    if (int rc = texture_label_region(inverted, row_bits, h, row_bytes, &band_region, &map_c, &plain_c, &nc)) return rc;
    texture_shift_rects(plain_c, &band_region, nc);
    uint8_t *cut_white = nullptr, *eroded_white = nullptr;
    if (int rc = texture_cut_window(inverted, &cut_white, x1, 0, x2, h - 1, row_bits, 0)) return rc;
    texture_free(inverted);
    if (int rc = bits_erode_cross(cut_white, x1, y1, x2, y2, 1, &eroded_white)) return rc;
    if (int rc = texture_label_cut(eroded_white, m, h, &inner, &map_d, &white.components, &white.count)) return rc;
    // 5. Horizontal regions: components in box order.
    if (vertical == 0) {
        std::qsort(black.components + 1, black.count, sizeof(LabelRect), component_rect_compare);
        std::qsort(white.components + 1, white.count, sizeof(LabelRect), component_rect_compare);
    }
    // 6. A in inner-window coordinates, filtered, with rings and pixels.
    texture_shift_rects(black.components, &inner, black.count);
    int bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    texture_rects_bbox(black.components, black.count, &bx1, &by1, &bx2, &by2);
    const int inner_w = m - 2;
    if (int rc = texture_filter_black_components(&black.components, &black.count, s, vertical)) return rc;
    if (int rc = components_ring_sets(inner_w, map_a, black.components, black.count, &black.rings)) return rc;
    if (int rc = components_pixel_lists(inner_w, map_a, black.components, black.count, &black.pixels)) return rc;
    texture_free(map_a);
    // 7. D likewise, off A's bounds.
    texture_shift_rects(white.components, &inner, white.count);
    if (int rc = texture_filter_white_components(&white.components, &white.count, s, vertical, bx1, by1, bx2, by2))
        return rc;
    if (int rc = components_ring_sets(inner_w, map_d, white.components, white.count, &white.rings)) return rc;
    if (int rc = components_pixel_lists(inner_w, map_d, white.components, white.count, &white.pixels)) return rc;
    texture_free(map_d);
    // An inner-window point is cut pixel (x + 1, y + 1); the region starts
    // x1 mod 8 pixels into the cut.
    for (FigureColour* c : {&black, &white}) {
        c->plain_width = x2 - x1 + 1;
        c->plain_height = h;
        c->dx = 1 - (x1 & 7);
        c->dy = 1;
    }
    black.plain_map = map_b;
    white.plain_map = map_c;
    // 8-11. Groups, measures, the clique and the image, at cut coordinates.
    return FigureFinish(black, white, x1, y1, x2, y2, s, l, vertical, resolution, false, image, score);
}

int figure_text_lowres(const FigureTextArgs* a) {
    using namespace figure_text_detail;
    *a->image = nullptr;
    *a->score = 0;
    int s, l, vertical;
    RegionSides(a->x1, a->y1, a->x2, a->y2, &s, &l, &vertical);
    const TextureWindow region{0, static_cast<uint16_t>(a->x1), static_cast<uint16_t>(a->y1),
                               static_cast<uint16_t>(a->x2), static_cast<uint16_t>(a->y2)};
    const int row_bytes = (a->row_bits + 7) / 8;
    // The figure preprocessing: the region and the inverted region labelled,
    // in component_rect_compare order for horizontal regions, filtered, with
    // pixel lists and empty rings.
    TexturePrepared t{};
    RingSet *rings = nullptr, *inverse_rings = nullptr;
    if (int rc = figure_preprocess(a->page, a->row_bits, a->page_height, row_bytes, &region, s, vertical, &t, &rings,
                                   &inverse_rings))
        return rc;
    FigureColour black, white;
    black.components = t.filtered;
    black.count = t.filtered_count;
    black.pixels = static_cast<ComponentPixels*>(t.groups);
    black.rings = rings;
    white.components = t.inverse_filtered;
    white.count = t.inverse_filtered_count;
    white.pixels = static_cast<ComponentPixels*>(t.inverse_groups);
    white.rings = inverse_rings;
    // Points are relative to the region's x1 and y1; the output keeps the
    // region's bit position in its first byte.
    return FigureFinish(black, white, a->x1, a->y1, a->x2, a->y2, s, l, vertical, a->resolution, true, a->image,
                        a->score);
}
