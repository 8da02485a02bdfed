// Linking lines and blocks along and across their direction: the reaches,
// size rules and shape tests of the passes, their mutuality, and the chain
// heads.
#include "ocr/Ryouiki/FragmentLinking.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/LineLinking.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Groups with a given number of single-box members, in one list.
struct Groups {
    std::deque<LineGroup> g;
    std::deque<LineGroup> members;
    PtrList list{};
    LineGroup* Add(int x1, int y1, int x2, int y2, uint16_t size, uint16_t gap, int member_count = 2,
                   uint16_t dir = 1) {
        LineGroup& l = g.emplace_back();
        l.kind = kGroupLine, l.dir = dir, l.size = size, l.gap = gap;
        l.x1 = static_cast<uint16_t>(x1), l.y1 = static_cast<uint16_t>(y1);
        l.x2 = static_cast<uint16_t>(x2), l.y2 = static_cast<uint16_t>(y2);
        l.lim_x2 = l.lim_y2 = 4000;
        for (int i = 0; i < member_count; ++i) {
            LineGroup& m = members.emplace_back();
            m.kind = kGroupCharacter;
            EXPECT_EQ(ptrlist_push(&l.members, &m), 0);
        }
        EXPECT_EQ(ptrlist_push(&list, &l), 0);
        return &l;
    }
    ~Groups() {
        for (LineGroup& l : g) ptrlist_free(&l.members);
        ptrlist_free(&list);
    }
    bool NoLink2() const {
        for (const LineGroup& l : g)
            if (l.link2) return false;
        return true;
    }
};

TEST(LineLinking, ReachOfClosePassAgainstNearPass) {
    // 30 pixels apart, gap 20 and size 40: reach 60 for close, 18 for near.
    Groups s;
    LineGroup* a = s.Add(0, 0, 99, 39, 40, 20);
    LineGroup* b = s.Add(130, 0, 229, 39, 40, 20);
    EXPECT_EQ(lines_link_close(&s.list), 0);
    EXPECT_EQ(a->link, b);
    EXPECT_EQ(b->link, nullptr);
    EXPECT_TRUE(s.NoLink2());
    EXPECT_EQ(lines_link_near(&s.list), 0);
    EXPECT_EQ(a->link, nullptr);
    // Grid pass: reach (20 + 40) / 2 = 30 ends at x 129, one short of b.
    EXPECT_EQ(lines_link_neighbours(&s.list), 0);
    EXPECT_EQ(a->link, nullptr);
    b->x1 = 129;
    EXPECT_EQ(lines_link_neighbours(&s.list), 0);
    EXPECT_EQ(a->link, b);
    b->x1 = 130;
    // Another direction, or outside the limit rectangle: no link.
    b->dir = 2;
    EXPECT_EQ(lines_link_close(&s.list), 0);
    EXPECT_EQ(a->link, nullptr);
    b->dir = 1;
    a->lim_x2 = 200;
    EXPECT_EQ(lines_link_close(&s.list), 0);
    EXPECT_EQ(a->link, nullptr);
}

TEST(LineLinking, SizeRulesOfThePasses) {
    struct Case {
        uint16_t size_a, size_b;
        int members_a, members_b;
        int (*pass)(PtrList*);
        bool linked;
    } cases[] = {
        {50, 80, 2, 2, lines_link_neighbours_b, false},  // ratio exactly 1.6
        {50, 79, 2, 2, lines_link_neighbours_b, true},
        {50, 75, 2, 2, lines_link_neighbours, true},      // 1.5 still fits
        {50, 76, 2, 2, lines_link_neighbours, false},
        {20, 60, 1, 2, lines_link_neighbours, true},      // waived for a single-member line
        {20, 60, 1, 2, lines_link_close, false},
        {60, 20, 2, 1, lines_link_neighbours, true},
        {20, 60, 2, 2, lines_link_neighbours, false},
        {40, 52, 2, 2, lines_link_close, true},           // 1.3
        {40, 53, 2, 2, lines_link_wide, false},
    };
    for (const Case& c : cases) {
        Groups s;
        // Tops and bottoms in line, so that the shape test of the b pass holds.
        LineGroup* a = s.Add(0, 0, 199, 79, c.size_a, 100, c.members_a);
        LineGroup* b = s.Add(210, 0, 409, 79, c.size_b, 100, c.members_b);
        const int r = c.pass(&s.list);
        EXPECT_TRUE(r == 0 || r == 2);
        EXPECT_EQ(a->link == b, c.linked) << c.size_a << " " << c.size_b << " " << c.members_a;
        EXPECT_TRUE(s.NoLink2());
    }
}

TEST(LineLinking, OnlyMutualNearestNeighboursKeepTheirLinks) {
    // b is a's nearest ahead, but d (in b's lower half, out of a's row) lies
    // nearer behind b than a does: a loses its link, d keeps b.
    Groups s;
    LineGroup* a = s.Add(0, 0, 99, 39, 40, 20);
    LineGroup* b = s.Add(150, 0, 249, 79, 40, 20);
    LineGroup* d = s.Add(100, 50, 140, 79, 40, 20);
    EXPECT_EQ(lines_link_close(&s.list), 0);
    EXPECT_EQ(a->link, nullptr);
    EXPECT_EQ(d->link, b);
    EXPECT_EQ(b->link, nullptr);
    int out = 7;
    EXPECT_EQ(lines_mark_chain_heads(&s.list, &out), 2);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(a->mark, 1);
    EXPECT_EQ(b->mark, 0);
    // Without d: a chain of three, 50 apart (within reach 60), one head.
    Groups t;
    LineGroup* p = t.Add(0, 0, 99, 39, 40, 20);
    LineGroup* q = t.Add(150, 0, 249, 39, 40, 20);
    LineGroup* r = t.Add(300, 0, 399, 39, 40, 20);
    EXPECT_EQ(lines_link_wide(&t.list), 3);
    EXPECT_EQ(p->link, q);
    EXPECT_EQ(q->link, r);
    EXPECT_EQ(r->link, nullptr);
    EXPECT_EQ(lines_mark_chain_heads(&t.list, &out), 1);
}

TEST(LineLinking, VerticalLinesLinkDownwards) {
    Groups s;
    LineGroup* a = s.Add(0, 0, 39, 199, 40, 10, 3, 2);
    LineGroup* b = s.Add(0, 220, 39, 419, 40, 10, 3, 2);
    EXPECT_EQ(lines_link_neighbours_a(&s.list), 0);
    EXPECT_EQ(a->link, b);
    EXPECT_EQ(lines_link_close_strict(&s.list), 0);
    EXPECT_EQ(a->link, b);
    // Shifted right by half a width: not collinear, not compatible.
    b->x1 = 20, b->x2 = 59;
    EXPECT_EQ(lines_link_neighbours_a(&s.list), 0);
    EXPECT_EQ(a->link, nullptr);
    EXPECT_EQ(lines_link_close_strict(&s.list), 0);
    EXPECT_EQ(a->link, nullptr);
}

TEST(LineLinking, CollinearClearLooksAtTheFirstRecordOverTheJointBox) {
    Groups s;
    LineGroup* a = s.Add(0, 0, 99, 39, 40, 10);
    LineGroup* b = s.Add(200, 0, 299, 39, 40, 10);
    EXPECT_EQ(lines_collinear_clear(a, b, &s.list), 1);
    LineGroup* rule = s.Add(120, 0, 122, 39, 40, 10);  // long and thin
    EXPECT_EQ(lines_collinear_clear(a, b, &s.list), 0);
    rule->x1 = 130, rule->x2 = 160, rule->y1 = 5, rule->y2 = 34;  // roughly square, inside
    EXPECT_EQ(lines_collinear_clear(a, b, &s.list), 1);
    rule->y1 = 20, rule->y2 = 48;  // square, but reaching 9 below (m = 4)
    rule->x1 = 130, rule->x2 = 157;
    EXPECT_EQ(lines_collinear_clear(a, b, &s.list), 0);
    // The c pass uses it: with the thin rule between them, no link.
    rule->x1 = 120, rule->x2 = 122, rule->y1 = 0, rule->y2 = 39;
    rule->dir = 2;  // not itself a candidate
    EXPECT_EQ(lines_link_neighbours_c(&s.list), 0);
    EXPECT_EQ(a->link, nullptr);
    rule->y1 = 300, rule->y2 = 339;  // out of the way
    EXPECT_EQ(lines_link_neighbours_c(&s.list), 0);
    EXPECT_EQ(a->link, b);
    // Misaligned pairs of differing sizes are refused before the search.
    b->y1 = 20, b->y2 = 59, b->size = 60;
    EXPECT_EQ(lines_collinear_clear(a, b, &s.list), 0);
}

TEST(LineLinking, ShapeTests) {
    Groups s;
    LineGroup* a = s.Add(0, 0, 99, 39, 40, 10);
    LineGroup* b = s.Add(150, 0, 249, 39, 40, 10);
    EXPECT_EQ(lines_collinear(a, b), 1);
    EXPECT_EQ(lines_compatible(a, b), 1);
    b->dir = 2;
    EXPECT_EQ(lines_collinear(a, b), 0);
    EXPECT_EQ(lines_compatible(a, b), 0);
    b->dir = 1;
    // Heights 39 and 27 (not similar) with centres 6 apart and bottoms
    // equal: only collinear2's extra clause holds.
    b->y1 = 12;
    EXPECT_EQ(lines_collinear(a, b), 0);
    EXPECT_EQ(lines_collinear2(a, b), 1);
    // Gaps that differ by 20 % or more are not compatible.
    b->y1 = 0, b->gap = 13;
    EXPECT_EQ(lines_compatible(a, b), 0);
}

TEST(FragmentLinking, SingleMemberGroupsLinkAcrossWithinThreeReaches) {
    struct Case {
        int lower_y1;
        bool linked;
    } cases[] = {{219, true}, {220, false}};  // 180 below the upper y2 at most
    for (const Case& c : cases) {
        Groups s;
        LineGroup* upper = s.Add(0, 0, 99, 39, 40, 20, 1);
        LineGroup* lower = s.Add(10, c.lower_y1, 109, c.lower_y1 + 39, 40, 20, 1);
        EXPECT_EQ(lines_link_fragments(&s.list), 2);
        EXPECT_EQ(upper->link == lower, c.linked) << c.lower_y1;
        EXPECT_EQ(lower->link, nullptr);
        EXPECT_TRUE(s.NoLink2());
    }
    // A line of more than two members over the joint box blocks; one of two does not.
    Groups s;
    LineGroup* upper = s.Add(0, 0, 99, 39, 40, 20, 1);
    LineGroup* lower = s.Add(0, 150, 99, 189, 40, 20, 1);
    s.Add(0, 80, 99, 119, 40, 20, 2, 2);
    EXPECT_EQ(lines_link_fragments(&s.list), 3);
    EXPECT_EQ(upper->link, lower);
    Groups t;
    LineGroup* u = t.Add(0, 0, 99, 39, 40, 20, 1);
    t.Add(0, 150, 99, 189, 40, 20, 1);
    t.Add(0, 80, 99, 119, 40, 20, 3, 2);
    EXPECT_EQ(lines_link_fragments(&t.list), 3);
    EXPECT_EQ(u->link, nullptr);
}

TEST(FragmentLinking, PairConditionsSizeRulesAndKeepRules) {
    // Two long lines: never linked by the wide pass.
    Groups s;
    LineGroup* a = s.Add(0, 0, 999, 39, 40, 20, 3);
    s.Add(0, 50, 999, 89, 40, 20, 3);
    EXPECT_EQ(lines_link_fragments(&s.list), 2);
    EXPECT_EQ(a->link, nullptr);
    // Sizes 40 and 60: candidates of the short pass; kept only through the
    // small-group clause (a has at most two members, its first few).
    Groups t;
    LineGroup* c = t.Add(0, 0, 99, 39, 40, 40, 1);
    LineGroup* d = t.Add(0, 60, 99, 119, 60, 20, 1);
    EXPECT_EQ(lines_link_fragments2(&t.list), 2);
    EXPECT_EQ(c->link, d);
    // d with 3 members, not small: c still small, so a candidate; c keeps.
    // Sizes 40 and 61 break the size rule.
    d->size = 61;
    EXPECT_EQ(lines_link_fragments2(&t.list), 2);
    EXPECT_EQ(c->link, nullptr);
    // Sizes below 30 are always kept (wide pass, sizes 20 and 80).
    Groups u;
    LineGroup* e = u.Add(0, 0, 99, 19, 20, 20, 2);
    LineGroup* f = u.Add(0, 50, 99, 129, 80, 20, 1);
    EXPECT_EQ(lines_link_fragments(&u.list), 2);
    EXPECT_EQ(e->link, f);
    // The vertical set: to the right, with the compatibility test.
    Groups v;
    LineGroup* g = v.Add(0, 0, 39, 199, 40, 20, 1, 2);
    LineGroup* h = v.Add(60, 0, 99, 199, 40, 20, 1, 2);
    EXPECT_EQ(lines_link_fragments_v(&v.list), 2);
    EXPECT_EQ(g->link, h);
    h->gap = 30;
    EXPECT_EQ(lines_link_fragments_v(&v.list), 2);
    EXPECT_EQ(g->link, nullptr);
    EXPECT_EQ(lines_link_fragments2(&v.list), 2);
    EXPECT_EQ(g->link, h);
    EXPECT_EQ(lines_clear_links(&v.list), 2);
    EXPECT_EQ(g->link, nullptr);
    PtrList empty{};
    EXPECT_EQ(lines_clear_links(&empty), 0);
    EXPECT_EQ(lines_link_fragments(&empty), 0);
    EXPECT_EQ(lines_link_neighbours(&empty), 0);
}

}  // namespace
