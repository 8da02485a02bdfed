/*
 * Turns the borders of one table's cells into a graph of segments and corners and derives frame
 * colours from it. The graph is built first and rejected if the lines do not fit together, before
 * any output is touched. Colours are then peeled off one at a time while the rest leaves no loose
 * end, which fixes the order of the colour list and of the slots. Finally closed rectangles of one
 * colour are traced, and the cells along their inside receive its id. Segments keep the colour
 * positions of the incoming list, so after sorting they must be reached through the order table.
 */
#include "ocr/RecognizeDocument/ColorCornerGraph.h"

#include <algorithm>
#include <map>

#include "ocr/RecognizeDocument/ColorCorner.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"

namespace color_corner_graph_impl {

struct Segment {
    int line_id;
    int pos;         // x1 (horizontal) or y1 (vertical)
    int end;         // x2 or y2
    int colour;      // position in the colour list, -1 none
    int from, to;    // corner nodes: left/top, right/bottom
    std::vector<int> cells_before;  // cells whose bottom (right) border holds it
    std::vector<int> cells_after;   // cells whose top (left) border holds it
    bool removed = false;
};

struct Corner {
    int up = -1, down = -1, left = -1, right = -1;  // segments
};

// Returns the first listed position with the same RGB value, or -1 for a line without a colour;
// such segments are never peeled or traced but still count as arms of a corner.
int colour_pos(const FrameColorEntry* colours, int n, const DocRuledLine* l) {
    const ColorEntry* e = l->color.color;
    for (int k = 0; k < n && e; ++k) {
        const ColorEntry* c = colours[k].color ? colours[k].color->color : nullptr;
        if (c && c->red == e->red && c->green == e->green && c->blue == e->blue) return k;
    }
    return -1;
}

struct Graph {
    std::vector<Segment> h, v;
    std::vector<Corner> corners;
    std::map<std::pair<int, int>, int> corner_at;  // (horizontal line id, x) -> corner

    int corner(int id, int x) {
        // The new index equals the current size, so the corner has to be appended at once to keep
        // the map and the vector in step.
        auto [it, added] = corner_at.try_emplace({id, x}, static_cast<int>(corners.size()));
        if (added) corners.emplace_back();
        return it->second;
    }
    // Segments of one side, shared by line and position.
    static int find_or_add(std::vector<Segment>& list, int id, int pos, int end, int colour) {
        // Cells on both sides of a line with the same extent share one segment, which then lists
        // one in cells_before and the other in cells_after. The colour of the first cell to add it
        // is kept.
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k].line_id == id && list[k].pos == pos && list[k].end == end) return static_cast<int>(k);
        list.push_back(Segment{id, pos, end, colour, -1, -1, {}, {}});
        return static_cast<int>(list.size() - 1);
    }
    // Counts the arms of a corner that are still present; exactly one means a loose line end.
    int count(int node) const {
        const Corner& c = corners[node];
        int n = 0;
        if (c.up >= 0 && !v[c.up].removed) ++n;
        if (c.down >= 0 && !v[c.down].removed) ++n;
        if (c.left >= 0 && !h[c.left].removed) ++n;
        if (c.right >= 0 && !h[c.right].removed) ++n;
        return n;
    }
};

// Builds the graph; false when the lines form no clean grid.
bool build(Graph& g, const std::vector<DocNode*>& nodes, const FrameColorEntry* colours, int n) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        const DocNode* d = nodes[i];
        const int xl = d->border_left->box.x1, xr = d->border_right->box.x1;
        const int yt = d->border_top->box.y1, yb = d->border_bottom->box.y1;
        // Cells without positive width and height are refused, since each segment needs an end at
        // or after its start.
        if (xr <= xl || yb <= yt) return false;
        const int top = Graph::find_or_add(g.h, d->border_top->number, xl, xr - 1, colour_pos(colours, n, d->border_top));
        const int bot =
            Graph::find_or_add(g.h, d->border_bottom->number, xl, xr - 1, colour_pos(colours, n, d->border_bottom));
        const int lef = Graph::find_or_add(g.v, d->border_left->number, yt, yb - 1, colour_pos(colours, n, d->border_left));
        const int rig =
            Graph::find_or_add(g.v, d->border_right->number, yt, yb - 1, colour_pos(colours, n, d->border_right));
        g.h[top].cells_after.push_back(static_cast<int>(i));
        g.h[bot].cells_before.push_back(static_cast<int>(i));
        g.v[lef].cells_after.push_back(static_cast<int>(i));
        g.v[rig].cells_before.push_back(static_cast<int>(i));
    }
    // Horizontal chains: consecutive segments of one line must touch.
    std::vector<int> order(g.h.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return g.h[a].line_id != g.h[b].line_id ? g.h[a].line_id > g.h[b].line_id : g.h[a].pos < g.h[b].pos;
    });
    for (size_t k = 0; k < order.size(); ++k) {
        Segment& s = g.h[order[k]];
        // Ends are inclusive, so 0-49 must be followed by 50. If two cells above a line cover 0-49
        // and 50-99 and one cell below covers 0-99, the segments overlap and the table is skipped.
        if (k > 0 && g.h[order[k - 1]].line_id == s.line_id && g.h[order[k - 1]].end + 1 != s.pos) return false;
        s.from = g.corner(s.line_id, s.pos);
        s.to = g.corner(s.line_id, s.end + 1);
        if (g.corners[s.from].right >= 0 || g.corners[s.to].left >= 0) return false;
        g.corners[s.from].right = order[k];
        g.corners[s.to].left = order[k];
    }
    // Vertical segments link the corners of the lines at their ends.
    for (size_t k = 0; k < g.v.size(); ++k) {
        Segment& s = g.v[k];
        int top_id = -1, bottom_id = -1, x = -1;
        // The first cell that has this line as a side and starts at the segment's top supplies the
        // horizontal lines at both ends.
        for (const DocNode* d : nodes) {
            const DocRuledLine* side = nullptr;
            if (d->border_left->number == s.line_id) side = d->border_left;
            else if (d->border_right->number == s.line_id) side = d->border_right;
            if (!side || d->border_top->box.y1 != s.pos) continue;
            top_id = d->border_top->number, bottom_id = d->border_bottom->number, x = side->box.x1;
            break;
        }
        // Corners are only looked up here, not created, so the horizontal pass has to come first;
        // a vertical end that meets no horizontal segment end rejects the grid.
        auto a = g.corner_at.find({top_id, x}), b = g.corner_at.find({bottom_id, x});
        if (a == g.corner_at.end() || b == g.corner_at.end()) return false;
        s.from = a->second, s.to = b->second;
        if ((g.corners[s.from].down >= 0 && g.corners[s.from].down != static_cast<int>(k)) ||
            (g.corners[s.to].up >= 0 && g.corners[s.to].up != static_cast<int>(k)))
            return false;
        g.corners[s.from].down = static_cast<int>(k);
        g.corners[s.to].up = static_cast<int>(k);
    }
    // Straight lines through every corner.
    for (const Corner& c : g.corners) {
        if (c.up >= 0 && c.down >= 0 && g.v[c.up].line_id != g.v[c.down].line_id) return false;
        if (c.left >= 0 && c.right >= 0 && g.h[c.left].line_id != g.h[c.right].line_id) return false;
    }
    return true;
}

// Walks one frame of the colour from its top-left corner: down, right, up,
// left, straight on before turning; the cells inside each walked segment
// are collected.
struct Tracer {
    Graph& g;
    int colour;
    int start;
    std::vector<int> cells;
    std::vector<char> visited;
    bool walk(int node, int phase, bool turned) {
        // The frame is closed only when the leftward phase arrives back at the start.
        if (phase == 3 && node == start && !cells.empty()) return true;
        const Corner& c = g.corners[node];
        const int seg = phase == 0 ? c.down : phase == 1 ? c.right : phase == 2 ? c.up : c.left;
        std::vector<Segment>& list = phase == 0 || phase == 2 ? g.v : g.h;
        if (seg >= 0 && list[seg].colour == colour) {
            const Segment& s = list[seg];
            const int next = phase < 2 ? s.to : s.from;
            // The start may be entered again although it gets marked, because the frame has to
            // close there.
            if (!visited[next] || next == start) {
                // Inside a frame walked clockwise from its top-left corner.
                const std::vector<int>& inside = phase == 0 ? s.cells_after : phase == 1 ? s.cells_before
                                                 : phase == 2                 ? s.cells_before
                                                                              : s.cells_after;
                // Cells added for this segment are dropped again if the path beyond it fails, so a
                // successful walk holds just its own frame's cells.
                const size_t mark = cells.size();
                cells.insert(cells.end(), inside.begin(), inside.end());
                visited[next] = 1;
                if (walk(next, phase, false)) return true;
                if (next != start) visited[next] = 0;
                cells.resize(mark);
            }
        }
        // Going straight is tried first, so taller and then wider frames win over smaller ones. A
        // turn must be followed by a segment before the next turn, and phases only rise, so the
        // result is a rectangle with four real sides.
        if (!turned && phase < 3 && node != start) return walk(node, phase + 1, true);
        return false;
    }
};

}  // namespace color_corner_graph_impl

int table_frame_colors(const std::vector<DocNode*>& nodes, FrameColorEntry* colours, int n,
                       const std::vector<int32_t*>& values) {
    using namespace color_corner_graph_impl;
    Graph g;
    if (nodes.empty() || !build(g, nodes, colours, n)) return 1;
    // Peeling: a colour goes when the rest still leaves no dangling end.
    std::vector<int> peel(n, 0);
    int next = 1;
    // Take two by two cells with a red outer frame and blue inner lines. Without red, the blue
    // ends at the four edge midpoints dangle, so red is put back. Without blue, each corner has
    // two arms or none, so blue is peeled first and red second.
    for (bool again = true; again;) {
        again = false;
        for (int k = 0; k < n; ++k) {
            if (peel[k]) continue;
            bool occurs = false;
            for (auto* list : {&g.h, &g.v})
                for (Segment& s : *list)
                    if (s.colour == k && !s.removed) s.removed = occurs = true;
            bool dangling = false;
            for (size_t c = 0; occurs && c < g.corners.size(); ++c)
                if (g.count(static_cast<int>(c)) == 1) dangling = true;
            // Colour k was not peeled before, so all its segments were present and can be restored
            // without a record. A colour with no segment in this table is never peeled.
            if (!occurs || dangling) {
                for (auto* list : {&g.h, &g.v})
                    for (Segment& s : *list)
                        if (s.colour == k) s.removed = false;
                continue;
            }
            peel[k] = next++;
            // The search restarts from the first colour, since this removal may allow one that was
            // refused earlier.
            again = true;
            break;
        }
    }
    // The colour list in peel order, unpeeled first; slots follow it.
    std::vector<int> order(n);
    for (int k = 0; k < n; ++k) order[k] = k;
    // The stable sort keeps unpeeled colours, all with key 0, in their incoming order ahead of the
    // peeled ones.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return peel[a] < peel[b]; });
    std::vector<FrameColorEntry> sorted(n);
    for (int k = 0; k < n; ++k) {
        sorted[k] = colours[order[k]];
        sorted[k].peel_order = peel[order[k]];
        if (peel[order[k]]) sorted[k].flag = -1;
    }
    std::copy(sorted.begin(), sorted.end(), colours);
    int first_peeled = -1;
    for (int k = 0; k < n; ++k)
        if (colours[k].peel_order == 1) first_peeled = k;
    if (first_peeled >= 0) {
        // Each cell starts with the first peeled colour in slot 0, even when that colour's own
        // position is higher.
        for (int32_t* v : values) v[0] = colours[first_peeled].id;
        if (next == 2) return 0;  // one peeled colour: done
    } else {
        for (int k = 0; k < n; ++k) colours[k].peel_order = k + 1;
    }
    // Only peeled colours are traced, as they fill the list from first_peeled to its end; if none
    // was peeled, all are traced. In the red and blue example with just these two colours, each
    // cell ends with blue's id in slot 0 and red's in slot 1.
    const int lowest = first_peeled >= 0 ? first_peeled : 0;
    for (int k = n - 1; k >= lowest; --k) {
        const int colour = order[k];  // the colour as the segments know it
        for (size_t c = 0; c < g.corners.size(); ++c) {
            const Corner& corner = g.corners[c];
            // Only a corner with both a right and a down arm of the colour can be the top left of
            // a frame.
            if (corner.right < 0 || corner.down < 0 || g.h[corner.right].colour != colour ||
                g.v[corner.down].colour != colour)
                continue;
            // The walk begins as if it had just turned, which forces a first step downwards.
            Tracer t{g, colour, static_cast<int>(c), {}, std::vector<char>(g.corners.size(), 0)};
            if (!t.walk(static_cast<int>(c), 0, true)) continue;
            // A cell in a frame's corner is collected more than once, which only writes the same
            // id again.
            for (int cell : t.cells) values[cell][k] = colours[k].id;
        }
    }
    return 0;
}
