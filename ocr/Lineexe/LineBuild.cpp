/*
 * Turns the neighbour links between component boxes into numbered text lines, or wraps a set of
 * boxes as one line without looking at links. Pruning works in place on the link words that
 * chaining later follows, so it has effect only when run first. Chaining keeps its state in a
 * temporary array with one entry per box, where a line is known by the index of the box at its
 * head, and copies the final numbers back into the box records.
 */
#include "ocr/Lineexe/LineBuild.h"

#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/BoxNeighbours.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>

namespace {

// The words of one link direction: the box's link and gap, its back-link
// from that side, and on the neighbour the back-link and link facing back.
struct LinkSide {
    // Pointers to members let one loop treat all four directions alike: `box.*s.link` reads the
    // up, down, left or right word as the table row says.
    uint16_t BoxNeighbours::*link;
    uint16_t BoxNeighbours::*gap;
    uint16_t BoxNeighbours::*own_back;       // i's back-link of the opposite side
    uint16_t BoxNeighbours::*neighbour_back;  // n's back-link from i's side
    uint16_t BoxNeighbours::*neighbour_link;  // n's link in the opposite direction
    // Chooses the measured side: widths for up and down links, heights for left and right ones.
    bool vertical;
};
// Back-links: backLower names the box above that leads down into this one,
// backUpper the box below, backRight the box on the left, backLeft the one on the right.
constexpr LinkSide kSides[4] = {
    {&BoxNeighbours::up, &BoxNeighbours::upGap, &BoxNeighbours::backLower, &BoxNeighbours::backUpper,
     &BoxNeighbours::down, true},
    {&BoxNeighbours::down, &BoxNeighbours::downGap, &BoxNeighbours::backUpper, &BoxNeighbours::backLower,
     &BoxNeighbours::up, true},
    {&BoxNeighbours::left, &BoxNeighbours::leftGap, &BoxNeighbours::backRight, &BoxNeighbours::backLeft,
     &BoxNeighbours::right, false},
    {&BoxNeighbours::right, &BoxNeighbours::rightGap, &BoxNeighbours::backLeft, &BoxNeighbours::backRight,
     &BoxNeighbours::left, false},
};

// The edges are inclusive, hence the 1 added: x1 = 10 and x2 = 14 give a width of 5.
unsigned Width(const LabelRect& r) { return static_cast<unsigned>(r.x2 - r.x1 + 1); }
unsigned Height(const LabelRect& r) { return static_cast<unsigned>(r.y2 - r.y1 + 1); }

// Drops the first match and keeps the order of the others; a number that is not listed leaves the
// list as it was.
void RemoveNumber(uint16_t* list, int32_t* length, int number) {
    for (int32_t k = 0; k < *length; ++k)
        if (list[k] == number) {
            std::copy(list + k + 1, list + *length, list + k);
            --*length;
            return;
        }
}

// The sign is tested first because an unreached box has group -1, which the cast would turn into
// 65535.
bool Listed(const uint16_t* list, int32_t length, int number) {
    return number >= 0 && std::find(list, list + length, static_cast<uint16_t>(number)) != list + length;
}

}  // namespace

int slant_prune_neighbour_links(BoxNeighbours* records, const LabelRect* rects, uint16_t count, int size) {
    // With size 20 the limit is 60: a gap or side of 60 is kept, one of 61 cuts the link.
    const unsigned limit = 3u * static_cast<uint16_t>(size);
    for (uint16_t i = 0; i < count; ++i) {
        BoxNeighbours& box = records[i];
        for (const LinkSide& s : kSides) {
            const uint16_t n = box.*s.link;
            if (n == kNoBox || n >= count) continue;
            const unsigned own = s.vertical ? Width(rects[i]) : Height(rects[i]);
            const unsigned other = s.vertical ? Width(rects[n]) : Height(rects[n]);
            if (box.*s.gap <= limit && own <= limit && other <= limit) continue;
            BoxNeighbours& nb = records[n];
            box.*s.link = kNoBox;
            // Links need not be mutual, so each of these words is cleared only where it names the
            // other box of this pair; a word that names a third box belongs to another link and
            // stays.
            if (box.*s.own_back == n) box.*s.own_back = kNoBox;
            if (nb.*s.neighbour_back == i) nb.*s.neighbour_back = kNoBox;
            if (nb.*s.neighbour_link == i) nb.*s.neighbour_link = kNoBox;
        }
    }
    return 0;
}

// Both boxes must already have a group, since -1 would count as the smaller number and spread over
// the other chain. With chains 2-3 and 5-6, joining 6 and 3 sets the next of 3 to 5, and boxes 5
// and 6 take group 2 and head 2.
void search_line_merge_chains(LineChainEntry* chains, int a, int b) {
    if (chains[a].group > chains[b].group) std::swap(a, b);
    int tail = a;
    while (chains[tail].next >= 0) tail = chains[tail].next;
    // The other chain is attached from its head, not from box b, so the boxes before b come along
    // too.
    const int joined = chains[b].head;
    // Appending a chain to itself would close a ring, and the walks along `next` would not end.
    if (joined == chains[a].head) return;  // already one chain
    chains[tail].next = joined;
    for (int k = joined; k >= 0; k = chains[k].next) {
        chains[k].group = chains[a].group;
        chains[k].head = chains[a].head;
    }
}

int search_line_build_lines(BoxNeighbours* records, uint16_t count, int direction, uint16_t* line_numbers,
                            int32_t* line_count) {
    *line_count = 0;
    const bool horizontal = direction == 1;
    uint16_t BoxNeighbours::*forward = horizontal ? &BoxNeighbours::right : &BoxNeighbours::down;
    // The back-link that names the box before this one: on the left for horizontal lines, above
    // otherwise. A box without it starts a chain.
    uint16_t BoxNeighbours::*start_back = horizontal ? &BoxNeighbours::backRight : &BoxNeighbours::backLower;
    uint16_t BoxNeighbours::*backward = horizontal ? &BoxNeighbours::left : &BoxNeighbours::up;
    const size_t n = count ? count : 1;
    // One block holds the entries and, behind them, a visited byte for each box, so a single free
    // releases both.
    auto* chains = static_cast<LineChainEntry*>(OCR_MALLOC(n * sizeof(LineChainEntry) + n));
    if (!chains) return 1;
    auto* visited = reinterpret_cast<uint8_t*>(chains + n);
    for (size_t k = 0; k < n; ++k) {
        chains[k] = {-1, -1, -1};
        visited[k] = 0;
    }
    int32_t listed = 0;
    for (int i = 0; i < count; ++i) {
        if (visited[i] || records[i].*start_back != kNoBox) continue;
        visited[i] = 1;
        chains[i].group = chains[i].head = i;
        bool joined = false;
        for (int c = i;;) {
            const uint16_t next = records[c].*forward;
            if (next == kNoBox || next >= count) break;
            // Box i is not listed yet, so the test below would miss this case, and the walk would
            // circle for ever.
            if (chains[next].group == i) break;  // the chain runs into itself
            if (Listed(line_numbers, listed, chains[next].group)) {
                const int other = chains[next].group;
                // The new chain goes behind the tail of the earlier line, wherever it met that
                // line. If 0-1-2 is listed and box 4 links to 1, the order becomes 0, 1, 2, 4.
                search_line_merge_chains(chains, c, next);
                RemoveNumber(line_numbers, &listed, std::max(other, i));
                joined = true;
                break;
            }
            chains[c].next = next;
            visited[next] = 1;
            chains[next].group = chains[next].head = i;
            c = next;
        }
        // The earlier line's number now stands for these boxes too, so i is not listed.
        if (joined) continue;
        line_numbers[listed++] = static_cast<uint16_t>(i);
        // Tested after the write, so the 1500th number still fits the list. The records' `index`
        // words are untouched on this return.
        if (listed >= kLineNumberCapacity) {
            OCR_FREE(chains);
            return 8;
        }
    }
    // Second pass for one-sided links: a box that nothing leads into may itself point back to a
    // box whose forward link goes elsewhere. Their two lines are joined here.
    for (int j = 0; j < count; ++j) {
        if (records[j].*start_back != kNoBox) continue;
        const uint16_t b = records[j].*backward;
        if (b == kNoBox || b >= count || chains[j].group < 0 || chains[b].group < 0) continue;
        if (chains[j].group == chains[b].group) continue;
        // Taken before the merge, which overwrites the group of one side.
        const int larger = std::max(chains[j].group, chains[b].group);
        search_line_merge_chains(chains, j, b);
        RemoveNumber(line_numbers, &listed, larger);
    }
    // A box that no chain reached, such as one in a closed ring of links, still has group -1 and
    // gets 65535.
    for (int k = 0; k < count; ++k) records[k].index = static_cast<uint16_t>(chains[k].group);
    *line_count = listed;
    OCR_FREE(chains);
    return 0;
}

int make_oneline(const LabelRect* rects, uint16_t count, TextLineNode** line, int direction) {
    *line = nullptr;
    auto* node = static_cast<TextLineNode*>(OCR_CALLOC(1, sizeof(TextLineNode)));
    // The boxes are one array, linked in order through `next`, so they are released together. A
    // count of 0 still allocates one zeroed box.
    auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(count ? count : 1, sizeof(CharBoxNode)));
    if (!node || !chars) {
        OCR_FREE(node);
        OCR_FREE(chars);
        return 0x10001;
    }
    // Opposite extremes, so that the first box sets all four edges.
    uint16_t x1 = 0xFFFF, y1 = 0xFFFF, x2 = 0, y2 = 0;
    for (uint16_t k = 0; k < count; ++k) {
        const LabelRect& r = rects[k];
        CharBoxNode& c = chars[k];
        c.x = static_cast<int16_t>(r.x1);
        c.y = static_cast<int16_t>(r.y1);
        c.width = static_cast<int16_t>(r.x2 - r.x1 + 1);
        c.height = static_cast<int16_t>(r.y2 - r.y1 + 1);
        c.next = k + 1 < count ? &chars[k + 1] : nullptr;
        x1 = std::min(x1, r.x1);
        y1 = std::min(y1, r.y1);
        x2 = std::max(x2, r.x2);
        y2 = std::max(y2, r.y2);
    }
    node->x1 = static_cast<int16_t>(x1);
    node->y1 = static_cast<int16_t>(y1);
    node->x2 = static_cast<int16_t>(x2);
    node->y2 = static_cast<int16_t>(y2);
    node->count = static_cast<int16_t>(count);
    node->chars = chars;
    node->work = 0;
    node->dir = static_cast<int16_t>(direction);
    node->next = nullptr;
    *line = node;
    return 0;
}
