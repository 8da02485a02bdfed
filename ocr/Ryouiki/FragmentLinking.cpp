/*
 * Pairs neighbouring groups of the same direction across their lines. The three linking functions
 * run one shared routine in different modes: each group first picks a candidate on either side,
 * link ahead and link2 behind, and a link then survives only if its target's link2 points back and
 * the sizes allow it. link2 is therefore working state that must stay intact until the links have
 * been judged. Links from an earlier pass are overwritten.
 */
#include "ocr/Ryouiki/FragmentLinking.h"

#include "ocr/Ryouiki/GroupGeometry.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/LineLinking.h"

#include <algorithm>

namespace {

enum class Pass { Wide, Short, ShortCompatible };

// The reach across l for the pair (l, m), from l's size and gap.
int FragmentReach(Pass pass, const LineGroup* l, const LineGroup* m) {
    // Example with size 40 and gap 10, so 50: two groups of at most one member reach 150 in the
    // wide pass and 50 in the short ones; two larger groups that are no small pairs reach 50 and
    // 25.
    const int sg = l->size + l->gap;
    const bool l_small = group_is_small_pair(l) != 0, m_small = group_is_small_pair(m) != 0;
    // Multiples of (size + gap) in halves: the wide pass, then the short ones.
    int wide = 2, narrow = 1;
    if (l->members.count > 1) {
        if (l_small && (m->members.count < 2 || m_small)) wide = 4, narrow = 2;
    } else if (m->members.count <= 1) {
        wide = 6, narrow = 2;
    } else if (m_small) {
        wide = 4, narrow = 2;
    }
    return pass == Pass::Wide ? wide * sg / 2 : narrow * sg / 2;
}

bool Qualifies(Pass pass, const LineGroup* l, const LineGroup* m) {
    if (m->dir != l->dir) return false;
    // m must lie wholly within l's limits. The opposite test happens when m takes its turn as l,
    // and a lasting link needs both.
    if (m->x1 < l->lim_x1 || m->y1 < l->lim_y1 || m->x2 > l->lim_x2 || m->y2 > l->lim_y2) return false;
    if (pass == Pass::Wide) return l->members.count <= 1 || m->members.count <= 1;
    if (!group_is_small_pair(l) && !group_is_small_pair(m)) return false;
    const int larger = std::max(l->size, m->size), smaller = std::min(l->size, m->size);
    return 2 * larger <= 3 * smaller;
}

struct Band {
    int x1, y1, x2, y2;
    bool Overlaps(const LineGroup* m) const { return m->x2 >= x1 && m->y2 >= y1 && m->x1 <= x2 && m->y1 <= y2; }
};

inline int Start(const LineGroup* g) { return g->dir == 2 ? g->y1 : g->x1; }
inline int End(const LineGroup* g) { return g->dir == 2 ? g->y2 : g->x2; }

// The keep rule's clause on the smaller group of a mutual pair.
bool SmallerMayLink(Pass pass, const LineGroup* g) {
    // The count is tested first, so the first member is read only when it exists.
    if (pass == Pass::Wide) return g->members.count == 1 && group_at(g->members, 0)->members.count < 3;
    if (g->members.count > 2) return false;
    return g->members.count == 0 || group_at(g->members, 0)->members.count <= 100;
}

bool Kept(Pass pass, const LineGroup* l, const LineGroup* n) {
    if (n->link2 != l) return false;
    const int a = l->size, b = n->size;
    if (a < 30 || b < 30) return true;
    // Strictly under 1.5: sizes 59 and 40 pass, while 60 and 40 leave the decision to the smaller
    // group's members.
    if (2 * a < 3 * b && 2 * b < 3 * a) return true;
    return (a < b && SmallerMayLink(pass, l)) || (b < a && SmallerMayLink(pass, n));
}

int Run(PtrList* list, Pass pass) {
    const int n = list->count;
    for (int i = 0; i < n; ++i) {
        LineGroup* l = group_at(*list, i);
        l->link = l->link2 = nullptr;
        for (int j = 0; j < n; ++j) {
            LineGroup* m = group_at(*list, j);
            if (m == l || !Qualifies(pass, l, m)) continue;
            const int b = std::min(FragmentReach(pass, l, m), 0xFFFF);
            Band forward{}, backward{};
            if (l->dir == 2) {
                forward = {l->x1, l->y1, l->x2 + b, l->y2};
                // The start stops at 0 when the reach passes the page edge: x1 30 with reach 50
                // gives 0.
                backward = {b > l->x1 ? 0 : l->x1 - b, l->y1, l->x2, l->y2};
            } else {
                forward = {l->x1, l->y1, l->x2, l->y2 + b};
                backward = {l->x1, b > l->y1 ? 0 : l->y1 - b, l->x2, l->y2};
            }
            const bool compatible = pass != Pass::ShortCompatible || lines_compatible(l, m);
            // Both bands contain l's own box, so a group overlapping l falls in both and is
            // treated as lying ahead only.
            if (forward.Overlaps(m)) {
                if (compatible && group_pair_span_clear_lines(l, m, list) &&
                    (!l->link || Start(m) < Start(l->link)))
                    l->link = m;
            } else if (backward.Overlaps(m)) {
                if (compatible && group_pair_span_clear_lines(l, m, list) &&
                    (!l->link2 || End(m) > End(l->link2)))
                    l->link2 = m;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        LineGroup* l = group_at(*list, i);
        if (l->link && !Kept(pass, l, l->link)) l->link = nullptr;
    }
    // Clearing has to wait for the loop above, since Kept reads the link2 of other groups.
    for (int i = 0; i < n; ++i) group_at(*list, i)->link2 = nullptr;
    return n;
}

}  // namespace

int lines_link_fragments(PtrList* list) { return Run(list, Pass::Wide); }
int lines_link_fragments2(PtrList* list) { return Run(list, Pass::Short); }
int lines_link_fragments_v(PtrList* list) { return Run(list, Pass::ShortCompatible); }

int lines_clear_links(PtrList* list) {
    for (int i = 0; i < list->count; ++i) group_at(*list, i)->link = group_at(*list, i)->link2 = nullptr;
    return list->count;
}
