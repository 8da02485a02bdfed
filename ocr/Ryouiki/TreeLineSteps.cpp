/*
 * Turns element boxes into characters, characters into lines and lines into ordered blocks, one
 * step per function, with the caller choosing the sequence. Characters are linked to neighbours,
 * the links are followed into candidate lines per direction, and characters claimed both ways are
 * settled by dropping candidates. Later steps merge overlapping or linked groups, cut groups at
 * separators, and wrap lines into blocks that are put in reading order. The steps talk through
 * fields of the shared records: `owners` and `parent` tie a character to its lines, while `mark`,
 * `back` and `touching` are scratch whose meaning changes from step to step. Groups own nothing
 * exclusively, so a record must leave every list that names it before it is freed.
 */
#include "ocr/Ryouiki/TreeLineSteps.h"

#include "ocr/Ryouiki/BucketGrid.h"
#include "ocr/Ryouiki/GroupGeometry.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentationFlags.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint16_t kUnlinked = 0xFFFF;  // a free record no free record links to
// A free record reached by some link, so it cannot start a chain; kVisited then ends a walk that
// runs into a record already placed in this pass.
constexpr uint16_t kLinkedTo = 0xFFFE;
constexpr uint16_t kVisited = 0xFFFD;
// State of a line whose claim on its characters is still open; SettleCharacters turns the
// survivors into kGroupFree.
constexpr int16_t kCandidate = 3;

// Distance between two inclusive ranges, 0 when they overlap by more than a shared end. The 1
// added means that ranges meeting in one coordinate already count 1: 10..20 against 20..30 gives
// 1, against 25..30 gives 6.
int TreeLineStepsGap(int a1, int a2, int b1, int b2) {
    if (b1 >= a2) return b1 - a2 + 1;
    if (a1 >= b2) return a1 - b2 + 1;
    return 0;
}

// Appends every member of `from` that `to` lacks; the moved members that
// named `from` as parent name `to`.
int TakeMembers(LineGroup* to, LineGroup* from) {
    if (ptrlist_append_missing(&from->members, &to->members)) return 1;
    // A member may sit in several groups while naming just one as parent, so a parent other than
    // `from` is left alone.
    for (int i = 0; i < from->members.count; ++i)
        if (group_at(from->members, i)->parent == from) group_at(from->members, i)->parent = to;
    return 0;
}

void SetMarks(PtrList* list, uint16_t mark) {
    for (int i = 0; i < list->count; ++i) group_at(*list, i)->mark = mark;
}

// Removes every line of mark 0 from its members' owners, then frees it.
// When an owner list cannot be rebuilt nothing is freed (a member would
// still name the line).
int DropMarkedCandidates(PtrList* lines) {
    for (int i = 0; i < lines->count; ++i) {
        LineGroup* c = group_at(*lines, i);
        if (c->mark != 0) continue;
        for (int k = 0; k < c->members.count; ++k)
            if (ptrlist_remove(&group_at(c->members, k)->owners, c)) return 1;
    }
    // By now no owner list of a member names a doomed line, so freeing the lines leaves no stale
    // owner behind.
    return groups_remove_marked(lines, 0);
}

// Minimum side `a` and minimum mean character extent `b`, scaled from 5 and 20 at s = 300 with
// rounding to nearest. For s = 200 they are 1150 / 300 = 3 and 4150 / 300 = 13; an s below 1 falls
// back to the values for 300.
void ScaleSizes(int16_t s, int* a, int* b) {
    if (s < 1) {
        *a = 5, *b = 20;
    } else {
        *a = (5 * s + 150) / 300;
        *b = (20 * s + 150) / 300;
    }
}

// Steps 6 and 7 of the settling: candidates still sharing a character go,
// then every free character takes its one owner's dir or dir 0.
int SettleCharacters(PtrList* chars, PtrList* lines) {
    SetMarks(lines, 1);
    for (int i = 0; i < chars->count; ++i) {
        LineGroup* c = group_at(*chars, i);
        // Both claimants are marked, not just the weaker one. Dropping waits until the whole list
        // is scanned, so the result does not depend on the order of the characters.
        if (c->owners.count == 2) group_at(c->owners, 0)->mark = group_at(c->owners, 1)->mark = 0;
    }
    if (DropMarkedCandidates(lines)) return 1;
    for (int i = 0; i < chars->count; ++i) {
        LineGroup* c = group_at(*chars, i);
        if (c->state != kGroupFree) continue;
        if (c->owners.count == 0) {
            // Still free: groups_make_single_lines can give it a line of its own later.
            c->dir = 0;
        } else if (c->owners.count == 1) {
            LineGroup* owner = group_at(c->owners, 0);
            c->dir = owner->dir;
            c->state = kGroupTaken;
            c->parent = owner;
            // The parent link replaces the owner list once the character is settled, so later
            // steps no longer see it as claimed.
            ptrlist_free(&c->owners);
        }
    }
    for (int i = 0; i < lines->count; ++i)
        if (group_at(*lines, i)->state == kCandidate) group_at(*lines, i)->state = kGroupFree;
    return 0;
}

// Gives each record a `touching` list that starts with itself and gathers the records of equal dir
// it overlaps, directly or through an earlier record. The lists outlive the call only when it
// returns 1, and MergeOverlaps then uses and frees them. A return of 0 means no overlap or a
// failure; `error` tells the two apart.
int FindOverlaps(PtrList* list, int* error, bool within) {
    *error = 0;
    const int n = list->count;
    if (n == 0) return 0;
    const BucketGrid grid(*list);
    bool failed = !grid.ok, found = false;
    for (int i = 0; i < n && !failed; ++i) {
        LineGroup* g = group_at(*list, i);
        ptrlist_free(&g->touching);
        failed = ptrlist_push(&g->touching, g) != 0;
    }
    for (int i = 0; i < n && !failed; ++i) {
        LineGroup* a = group_at(*list, i);
        // The grid is asked in cells of 256 units, rows first. Only j < i is handled, so a pair is
        // joined from its later record; after a failure the remaining visits do nothing.
        grid.Visit(a->y1 >> 8, a->y2 >> 8, a->x1 >> 8, a->x2 >> 8, [&](int j) {
            if (failed || j >= i) return;
            LineGroup* b = group_at(*list, j);
            if (!group_boxes_overlap(a, b) || a->dir != b->dir) return;
            // One-sided test: the later record's second box must hold the earlier record, not the
            // other way round.
            if (within && !(a->lim_x1 <= b->x1 && a->lim_y1 <= b->y1 && b->x2 <= a->lim_x2 && b->y2 <= a->lim_y2))
                return;
            found = true;
            // The later record first absorbs the earlier one's list, then both hold the union.
            // Other records in that union are not updated: if 1 overlaps 0 and 2 overlaps 1,
            // records 1 and 2 list all three but record 0 lists only 0 and 1. MergeOverlaps copes
            // with such partial lists.
            failed = ptrlist_append_missing(&b->touching, &a->touching) || ptrlist_copy(&a->touching, &b->touching);
        });
    }
    if (failed || !found)
        for (int i = 0; i < n; ++i) ptrlist_free(&group_at(*list, i)->touching);
    if (failed) {
        *error = 1;
        return 0;
    }
    return found ? 1 : 0;
}

// Folds the records of each `touching` list into one. With the partial lists of a chain 0-1-2,
// record 0 first takes 1, then record 2 takes 0 together with what 0 gained, and 2 survives. With
// `once` a record already taken is not taken again. The survivors' boxes are not recomputed in
// this loop.
int MergeOverlaps(PtrList* list, bool once) {
    SetMarks(list, 1);
    int rc = 0;
    for (int i = 0; i < list->count && rc == 0; ++i) {
        LineGroup* r = group_at(*list, i);
        if (r->mark != 1) continue;
        for (int k = 0; k < r->touching.count && rc == 0; ++k) {
            LineGroup* t = group_at(r->touching, k);
            if (t == r || (once && t->mark != 1)) continue;
            t->mark = 0;
            rc = TakeMembers(r, t);
        }
    }
    if (rc == 0) rc = groups_remove_marked(list, 0);
    // Runs on failure too, so no list is left pointing at records that later steps may free.
    for (int i = 0; i < list->count; ++i) ptrlist_free(&group_at(*list, i)->touching);
    return rc;
}

// Compares only the extents along the reading direction: x for dir 1, y otherwise.
bool AlongOverlap(const LineGroup* a, const LineGroup* b, int dir) {
    return dir == 1 ? group_x_overlap(a, b) != 0 : group_y_overlap(a, b) != 0;
}

void SortMembers(LineGroup* g) {
    if (g->members.count > 1)
        std::qsort(g->members.items, g->members.count, sizeof(void*), g->dir == 1 ? group_cmp_x1 : group_cmp_y1);
}

// A separator crosses the trial box with 10 pixels to spare (a table cell
// only when the box also sticks out of it by 10).
bool Crosses(const LineGroup* s, int x1, int y1, int x2, int y2) {
    // The margin is measured from opposite edges, so a thin rule qualifies although it is narrower
    // than 10. For a box of x 0..200, a rule at x 150..153 passes in x, while one at 195..197
    // fails because 205 > 200; the y range must pass as well.
    if (!(s->x1 + 10 <= x2 && s->y1 + 10 <= y2 && x1 + 10 <= s->x2 && y1 + 10 <= s->y2)) return false;
    if ((s->kind & 0xF0) != 0x30) return true;
    return x1 + 10 <= s->x1 || y1 + 10 <= s->y1 || s->x2 + 10 <= x2 || s->y2 + 10 <= y2;
}

}  // namespace

int groups_wrap(PtrList* boxes, PtrList* chars) {
    for (int i = 0; i < boxes->count; ++i) {
        LineGroup* r = group_at(*boxes, i);
        LineGroup* c = group_create(kGroupCharacter, kGroupFree, 0);
        if (!c) return 1;
        group_copy_rects(r, c);
        // The box is marked taken only after both pushes succeed, so on failure it does not point
        // at the character freed here.
        if (ptrlist_push(&c->members, r) || ptrlist_push(chars, c)) {
            group_free(c);
            return 1;
        }
        r->state = kGroupTaken;
        r->parent = c;
    }
    return 0;
}

int groups_wrap_merge(PtrList* boxes, PtrList* chars, int16_t s) {
    if (int rc = groups_wrap(boxes, chars)) return rc;
    const int n = chars->count;
    // The reference size d from the characters' larger extents.
    const int floor = (s > 200 || docpass_counter.load(std::memory_order_relaxed) == 1) ? 20 : 15;
    // The extents are capped at 1023 and those below `floor` are left out, so specks and huge
    // boxes do not distort d. More than 20 characters use the mean, fewer use the largest. If no
    // extent reaches the floor d stays 0, and the size test below then lets no pair merge.
    int64_t sum = 0, count = 0;
    int largest = -1;
    for (int i = 0; i < n; ++i) {
        const LineGroup* c = group_at(*chars, i);
        const int m = std::min(std::max(c->x2 - c->x1, c->y2 - c->y1), 1023);
        if (m < floor) continue;
        sum += m, ++count;
        largest = std::max(largest, m);
    }
    int d = 0;
    if (n == 0) d = 1;
    else if (count > 0 && n > 20) d = static_cast<int>(sum / count);
    else if (largest >= 0) d = largest;
    for (;;) {
        for (int i = 0; i < chars->count; ++i) group_at(*chars, i)->mark = 1, group_at(*chars, i)->link = nullptr;
        for (int i = 0; i < chars->count; ++i) {
            LineGroup* p = group_at(*chars, i);
            for (int j = 0; j < chars->count; ++j) {
                LineGroup* q = group_at(*chars, j);
                if (p == q) continue;
                const int wu = std::max(p->x2, q->x2) - std::min(p->x1, q->x1) + 1;
                const int hu = std::max(p->y2, q->y2) - std::min(p->y1, q->y1) + 1;
                // With d = 40 the union must stay below 60 both ways, the heights differ by less
                // than 20, and the gaps stay below 14 in x and 20 in y. Parts at x 0..12 and
                // 18..38, both y 0..38, give a 39 by 39 union and gaps 7 and 0, so they link. A
                // union of height 46 or more still passes if the y gap plus the distance between
                // centres is below 20.
                if (!(wu < 1.5 * d && hu < 1.5 * d) || !group_closer_than_link(p, q)) continue;
                const int hp = p->y2 - p->y1, hq = q->y2 - q->y1;
                const int gx = TreeLineStepsGap(p->x1, p->x2, q->x1, q->x2), gy = TreeLineStepsGap(p->y1, p->y2, q->y1, q->y2);
                const int centres = std::abs((p->x1 + p->x2) / 2 - (q->x1 + q->x2) / 2);
                if (std::abs(hp - hq) < 0.5 * d && gx < 0.35 * d && gy < 0.5 * d &&
                    (hu < 1.15 * d || gy + centres < 0.5 * d))
                    p->link = q;
            }
        }
        // Mutual links only (decided before any is cleared).
        for (int i = 0; i < chars->count; ++i) {
            LineGroup* p = group_at(*chars, i);
            // `back` holds the verdict, because clearing `link` at once would spoil the test for
            // the partner met later in the list.
            p->back = p->link && p->link->link == p ? p->link : nullptr;
        }
        int pairs = 0;
        for (int i = 0; i < chars->count; ++i) {
            LineGroup* p = group_at(*chars, i);
            p->link = p->back;
            p->back = nullptr;
        }
        for (int i = 0; i < chars->count; ++i) {
            LineGroup* p = group_at(*chars, i);
            LineGroup* q = p->link;
            // Clearing p->link below makes this test fail when the partner's turn comes, so a pair
            // is merged once, into the record listed first.
            if (!q || q->link != p) continue;
            ++pairs;
            group_box_union(p, p, q);
            for (int k = 0; k < q->members.count; ++k) {
                LineGroup* m = group_at(q->members, k);
                if (ptrlist_push(&p->members, m)) return 1;
                m->state = kGroupTaken;
                m->parent = p;
            }
            p->link = nullptr;
            q->mark = 0;
        }
        if (groups_remove_marked(chars, 0)) return 1;
        // A merged box may now fit a third part, so linking starts over. Each repeat has removed
        // at least one record, which bounds the loop.
        if (pairs == 0) break;
    }
    // The links go back to null because groups_build_chains_dir reads the same field as the
    // horizontal successor.
    for (int i = 0; i < chars->count; ++i) group_at(*chars, i)->link = nullptr;
    return 0;
}

int groups_build_chains(PtrList* chars, PtrList* lines) { return groups_build_chains_dir(chars, lines, 2); }

// Makes candidate lines by following `link` for dir 1 and `link2` for dir 2; selector 0 or 1 runs
// just that pass, other values run both. A free record without links still becomes a line of one,
// while a closed ring has no head and yields none. No box or gap is computed from the members
// here, yet chains_resolve_shared compares both, so they have to be filled in between.
int groups_build_chains_dir(PtrList* chars, PtrList* lines, int selector) {
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && selector == 1) || (pass == 1 && selector == 0)) continue;
        LineGroup* LineGroup::*field = pass == 0 ? &LineGroup::link : &LineGroup::link2;
        const uint16_t dir = pass == 0 ? 1 : 2;
        for (int i = 0; i < chars->count; ++i) {
            LineGroup* c = group_at(*chars, i);
            c->mark = c->state == kGroupFree ? kUnlinked : 0;
        }
        for (int i = 0; i < chars->count; ++i) {
            LineGroup* c = group_at(*chars, i);
            if (c->state == kGroupFree && c->*field) (c->*field)->mark = kLinkedTo;
        }
        for (int i = 0; i < chars->count; ++i) {
            LineGroup* c = group_at(*chars, i);
            if (c->mark != kUnlinked) continue;
            LineGroup* line = group_create(kGroupLine, kCandidate, dir);
            if (!line) return 1;
            if (ptrlist_push(lines, line)) {
                group_free(line);
                return 1;
            }
            // Where two chains run together, the head listed first gets the common tail and the
            // other keeps only its own part. A record therefore gains at most one owner per pass,
            // and the dir 1 owner comes before the dir 2 owner.
            for (LineGroup* r = c; r && r->mark != kVisited; r = r->*field) {
                r->mark = kVisited;
                if (ptrlist_push(&line->members, r) || ptrlist_push(&r->owners, line)) return 1;
            }
        }
    }
    return 0;
}

// Settles characters claimed by a horizontal and a vertical candidate in three rounds: drop a
// candidate lying inside its rival, let the characters vote for a direction, drop candidates with
// too little support. SettleCharacters then clears whatever is still disputed.
int chains_resolve_shared(PtrList* chars, PtrList* lines, int16_t s) {
    int a, b;
    ScaleSizes(s, &a, &b);
    SetMarks(lines, 1);
    for (int i = 0; i < chars->count; ++i) {
        const LineGroup* c = group_at(*chars, i);
        if (c->state != kGroupFree || c->owners.count != 2) continue;
        LineGroup* c0 = group_at(c->owners, 0);
        LineGroup* c1 = group_at(c->owners, 1);
        if (c0->x1 <= c1->x1 && group_box_contains(c0, c1)) c1->mark = 0;
        if (c0->x1 >= c1->x1 && group_box_contains(c1, c0)) c0->mark = 0;
    }
    if (DropMarkedCandidates(lines)) return 1;
    for (int i = 0; i < chars->count; ++i) {
        LineGroup* c = group_at(*chars, i);
        if (c->state != kGroupFree) continue;
        if (c->owners.count == 2) {
            const LineGroup* c0 = group_at(c->owners, 0);
            const LineGroup* c1 = group_at(c->owners, 1);
            const int n0 = c0->members.count, n1 = c1->members.count;
            // Owner 0 is the horizontal chain and owner 1 the vertical one when both passes of the
            // builder ran. Between two real chains the smaller gap wins, a tie going to
            // horizontal. Against a chain of one the other needs at least 4 members; 3 against 1
            // leaves the character undecided with dir 0.
            if (n0 >= 2 && n1 >= 2) c->dir = c1->gap < c0->gap ? 2 : 1;
            else if (n1 == 1 && n0 > 3) c->dir = 1;
            else if (n0 == 1 && n1 >= 4) c->dir = 2;
            else c->dir = 0;
        } else {
            c->dir = c->owners.count == 1 ? group_at(c->owners, 0)->dir : 0;
        }
    }
    for (int i = 0; i < lines->count; ++i) {
        LineGroup* l = group_at(*lines, i);
        l->mark = 1;
        if (l->state != kCandidate) continue;
        const int n = l->members.count;
        int same = 0, extent = 0;
        for (int k = 0; k < n; ++k) {
            const LineGroup* m = group_at(l->members, k);
            same += m->dir == l->dir ? 1 : 0;
            extent += std::max(m->x2 - m->x1 + 1, m->y2 - m->y1 + 1);
        }
        const int w = l->x2 - l->x1 + 1, h = l->y2 - l->y1 + 1;
        const bool shape = l->dir == 1 ? 3 * h <= w : (l->dir == 2 ? 3 * w <= h : false);
        // More than 3 members, at least 70 percent of them voting for this direction, a length of
        // three times the thickness, and the minimum sizes. The percentage is cut to an integer: 7
        // of 10 passes, 9 of 13 gives 69 and fails. The n > 3 test must stay first, since it
        // guards both divisions by n.
        const bool keep = n > 3 && 100 * same / n > 69 && shape && w >= a && h >= a && extent / n >= b;
        l->mark = keep ? 1 : 0;
    }
    if (DropMarkedCandidates(lines)) return 1;
    return SettleCharacters(chars, lines);
}

// Keeps a candidate only if its nearest line runs the same way, it has at least 3 members and both
// sides reach `a`. Lines that are not candidates are kept by this test but still count as
// neighbours.
int chains_keep_supported(PtrList* chars, PtrList* lines, int16_t s) {
    int a, b;
    ScaleSizes(s, &a, &b);
    for (int i = 0; i < lines->count; ++i) {
        LineGroup* l = group_at(*lines, i);
        l->mark = 1;
        if (l->state != kCandidate) continue;
        const LineGroup* near = group_find_nearest(l, lines);
        const bool keep = near && near->dir == l->dir && l->members.count > 2 && l->x2 - l->x1 + 1 >= a &&
                          l->y2 - l->y1 + 1 >= a;
        l->mark = keep ? 1 : 0;
    }
    // Dropping starts after the last line is judged, so a line about to go is still in the list
    // when its neighbours look for their nearest.
    if (DropMarkedCandidates(lines)) return 1;
    return SettleCharacters(chars, lines);
}

int groups_find_overlaps(PtrList* list, int* error) { return FindOverlaps(list, error, false); }
int groups_find_overlaps_within(PtrList* list, int* error) { return FindOverlaps(list, error, true); }
int groups_merge_overlaps(PtrList* list) { return MergeOverlaps(list, false); }
int groups_merge_overlaps_once(PtrList* list) { return MergeOverlaps(list, true); }

// Joins members of a line that overlap along its direction, so that each position holds one
// character. `members_list` must be the list holding these members: joined ones leave it before
// they are freed, and the boxes of the rest are refitted at the end.
int lines_merge_overlapping_members(PtrList* members_list, PtrList* groups) {
    for (int gi = 0; gi < groups->count; ++gi) {
        LineGroup* g = group_at(*groups, gi);
        if (g->dir != 1 && g->dir != 2) continue;
        SortMembers(g);
        const int n = g->members.count;
        for (int k = 0; k < n; ++k) {
            group_at(g->members, k)->mark = 1;
            ptrlist_free(&group_at(g->members, k)->touching);
        }
        // A member that overlaps one already taken goes to the member that
        // took it, so its boxes stay in the tree.
        for (int k = 0; k < n; ++k) group_at(g->members, k)->back = nullptr;
        int anchor = 0;
        for (int k = 1; k < n; ++k) {
            LineGroup* member = group_at(g->members, k);
            bool taken = false;
            // The search starts at the last member not taken, which heads the current run. With x
            // ranges 0..10, 8..20 and 18..30, the second goes to the first; the third misses the
            // first but overlaps the second, and so goes to the second's taker, the first.
            for (int a = anchor; a < k && !taken; ++a) {
                LineGroup* earlier = group_at(g->members, a);
                if (!AlongOverlap(earlier, member, g->dir)) continue;
                LineGroup* taker = earlier->mark == 0 ? earlier->back : earlier;
                if (ptrlist_push(&taker->touching, member)) return 1;
                member->mark = 0;
                member->back = taker;
                taken = true;
            }
            if (!taken) anchor = k;
        }
        for (int k = 0; k < n; ++k) group_at(g->members, k)->back = nullptr;
        for (int k = 0; k < n; ++k) {
            LineGroup* m = group_at(g->members, k);
            if (m->mark == 1) {
                for (int t = 0; t < m->touching.count; ++t)
                    if (TakeMembers(m, group_at(m->touching, t))) return 1;
            } else if (ptrlist_remove(members_list, m)) {
                return 1;  // it is still listed: it must not be freed
            }
        }
        // This frees the taken members, so their children must already have moved to the takers in
        // the loop above.
        if (groups_remove_marked(&g->members, 0)) return 1;
        for (int k = 0; k < g->members.count; ++k) ptrlist_free(&group_at(g->members, k)->touching);
    }
    groups_fit_boxes(members_list);
    return 0;
}

// Cuts a group wherever a separator would cross the box of its members so far plus the next one.
// Each run before a cut becomes a new group and the last run stays in the old one. Null
// `separators` means no cuts, though members are still sorted and boxes refitted.
int lines_split_at_separators(PtrList* groups, const PtrList* separators) {
    PtrList made{};
    const auto fail = [&made] {
        free_line_groups(&made);
        return 1;
    };
    for (int gi = 0; gi < groups->count; ++gi) {
        LineGroup* g = group_at(*groups, gi);
        if ((g->dir != 1 && g->dir != 2) || g->members.count == 0) continue;
        SortMembers(g);
        const int n = g->members.count;
        for (int k = 0; k < n; ++k) group_at(g->members, k)->mark = 1;
        const LineGroup* first = group_at(g->members, 0);
        int start = 0, x1 = first->x1, y1 = first->y1, x2 = first->x2, y2 = first->y2;
        bool moved = false;
        for (int k = 1; k < n; ++k) {
            const LineGroup* m = group_at(g->members, k);
            const int tx1 = std::min<int>(x1, m->x1), ty1 = std::min<int>(y1, m->y1);
            const int tx2 = std::max<int>(x2, m->x2), ty2 = std::max<int>(y2, m->y2);
            bool cut = false;
            // Members at x 0..50, 60..110 and 150..200, y 0..30, with a rule at x 125..127, y
            // 0..100: the box to 110 is not crossed, the box to 200 is. The first two members form
            // a new group and the third remains.
            for (int si = 0; separators && si < separators->count && !cut; ++si)
                cut = Crosses(group_at(*separators, si), tx1, ty1, tx2, ty2);
            if (!cut) {
                x1 = tx1, y1 = ty1, x2 = tx2, y2 = ty2;
                continue;
            }
            LineGroup* part = group_create_box(kGroupBlock, kGroupFree, g->dir, static_cast<uint16_t>(x1),
                                               static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                               static_cast<uint16_t>(y2));
            if (!part || ptrlist_push(&made, part)) {
                group_free(part);
                for (int r = 0; r < n; ++r) group_at(g->members, r)->mark = 1;
                return fail();
            }
            for (int r = start; r < k; ++r) {
                LineGroup* mr = group_at(g->members, r);
                if (ptrlist_push(&part->members, mr)) {
                    for (int q = 0; q < n; ++q) group_at(g->members, q)->mark = 1;
                    return fail();
                }
                mr->mark = 0;
            }
            part->mark = 1;
            // Parents change only once the new groups are in the caller's list; until then this
            // records which parent value to replace.
            part->back = g;  // the group the members came from, until they are re-parented
            moved = true;
            start = k, x1 = m->x1, y1 = m->y1, x2 = m->x2, y2 = m->y2;
        }
        // Only takes the moved members out of the old group's list; they live on in the new
        // groups.
        if (moved && ptrlist_remove_marked(&g->members, 0)) return fail();
    }
    const int base = groups->count;
    for (int i = 0; i < made.count; ++i) {
        if (ptrlist_push(groups, made.items[i])) {
            // The groups not appended are freed; their members stay in the
            // member list without a group.
            for (int k = i; k < made.count; ++k) {
                LineGroup* part = group_at(made, k);
                for (int q = 0; q < part->members.count; ++q)
                    if (group_at(part->members, q)->parent == part->back) group_at(part->members, q)->parent = nullptr;
                group_free(part);
            }
            ptrlist_free(&made);
            return 1;
        }
        group_at(*groups, base + i)->mark = 0;
    }
    for (int i = 0; i < made.count; ++i) {
        LineGroup* part = group_at(made, i);
        for (int k = 0; k < part->members.count; ++k)
            if (group_at(part->members, k)->parent == part->back) group_at(part->members, k)->parent = part;
        part->back = nullptr;
    }
    // Only the array goes, since the groups now belong to `groups`.
    ptrlist_free(&made);
    groups_fit_boxes(groups);
    return 0;
}

// Folds each chain of `link` into its head and returns how many records were folded in. For A to B
// to C the result is 2, with A holding the members of all three. When two chains meet, the head
// listed first takes the common tail and the other stops there.
int groups_merge_link_chains(PtrList* list, int* error) {
    *error = 0;
    constexpr uint16_t kHead = 1, kTarget = 0, kMerged = 2;
    SetMarks(list, kHead);
    for (int i = 0; i < list->count; ++i)
        if (LineGroup* next = group_at(*list, i)->link) next->mark = kTarget;
    int merges = 0;
    for (int i = 0; i < list->count; ++i) {
        LineGroup* head = group_at(*list, i);
        if (head->mark != kHead || !head->link) continue;
        for (LineGroup* f = head->link; f && f->mark == kTarget; f = f->link) {
            if (TakeMembers(head, f)) {
                *error = 1;
                return 0;
            }
            f->mark = kMerged;
            ++merges;
        }
    }
    // Records on a closed ring of links have no head: they stay.
    for (int i = 0; i < list->count; ++i)
        if (group_at(*list, i)->mark == kTarget) group_at(*list, i)->mark = kHead;
    if (groups_remove_marked(list, kMerged)) {
        *error = 1;
        return 0;
    }
    return merges;
}

int groups_make_single_lines(PtrList* chars, PtrList* lines) {
    return groups_make_single_lines_dir(chars, lines, 1);
}

// Gives each character still free a line of its own, in the direction of the nearest line or else
// `default_dir`. Default 0 means do not guess: without a nearest line the function ends with
// success and the remaining characters stay free. A default outside 0..2 returns 14.
int groups_make_single_lines_dir(PtrList* chars, PtrList* lines, int default_dir) {
    if (default_dir < 0 || default_dir > 2) return 14;
    for (int i = 0; i < chars->count; ++i) {
        LineGroup* r = group_at(*chars, i);
        if (r->state != kGroupFree) continue;
        // New lines join `lines` at once, so a later character can take its direction from one
        // made in this loop.
        const LineGroup* near = group_find_nearest(r, lines);
        if (!near && default_dir == 0) return 0;
        const uint16_t dir = near ? near->dir : static_cast<uint16_t>(default_dir);
        LineGroup* line = group_create(kGroupLine, kGroupTaken, dir);
        if (!line) return 1;
        group_copy_rects(r, line);
        line->size = r->size;
        if (ptrlist_push(&line->members, r) || ptrlist_push(lines, line)) {
            group_free(line);
            return 1;
        }
        r->dir = dir;
        r->state = kGroupTaken;
        r->parent = line;
    }
    return 0;
}

int lines_make_blocks(PtrList* lines, PtrList* blocks) {
    for (int i = 0; i < lines->count; ++i) {
        LineGroup* line = group_at(*lines, i);
        LineGroup* block = group_create(kGroupBlock, kGroupFree, 0);
        if (!block) return 1;
        group_copy_rects(line, block);
        // A block's dir is the direction in which its lines stack, the opposite of the lines' own;
        // blocks_set_reading_order turns it back.
        block->dir = line->dir == 1 ? 2 : (line->dir == 2 ? 1 : line->dir);
        if (ptrlist_push(&block->members, line) || ptrlist_push(blocks, block)) {
            group_free(block);
            return 1;
        }
        line->state = kGroupTaken;
        line->parent = block;
    }
    for (int i = 0; i < blocks->count; ++i) {
        LineGroup* b = group_at(*blocks, i);
        // Sides are inclusive, so x 100..108 is 9 wide and the block goes. Its line survives
        // without a parent, which must be cleared before the block is freed.
        const bool small = b->x2 - b->x1 + 1 < 10 || b->y2 - b->y1 + 1 < 10;
        b->mark = small ? 0 : 1;
        if (small)
            for (int k = 0; k < b->members.count; ++k)
                if (group_at(b->members, k)->parent == b) group_at(b->members, k)->parent = nullptr;
    }
    return groups_remove_marked(blocks, 0);
}

// Returns 0 as soon as two different groups hold members with identical coordinates, even if the
// records differ; repeats within one group do not count. An empty list gives 1.
int groups_share_no_box(const PtrList* list) {
    for (int i = 0; i < list->count; ++i)
        for (int j = 0; j < list->count; ++j) {
            if (i == j) continue;
            const LineGroup* a = group_at(*list, i);
            const LineGroup* b = group_at(*list, j);
            for (int p = 0; p < a->members.count; ++p)
                for (int q = 0; q < b->members.count; ++q) {
                    const LineGroup* ma = group_at(a->members, p);
                    const LineGroup* mb = group_at(b->members, q);
                    if (ma->x1 == mb->x1 && ma->y1 == mb->y1 && ma->x2 == mb->x2 && ma->y2 == mb->y2) return 0;
                }
        }
    return 1;
}

// Numbers the blocks in reading order and sorts them by it. Each block's dir is also turned from
// stacking to text direction, so a second call on the same blocks would swap dir 1 and 2 again.
void blocks_set_reading_order(PtrList* blocks) {
    int nv = 0, nh = 0;
    for (int i = 0; i < blocks->count; ++i) {
        LineGroup* b = group_at(*blocks, i);
        if (b->dir == 1) nv += b->members.count;
        else nh += b->members.count;
        b->dir = b->dir == 1 ? 2 : 1;
    }
    // Lines are counted rather than blocks, so one large block outweighs several small ones; a tie
    // reads as horizontal.
    const bool vertical = nh < nv;
    const int n = blocks->count;
    // Settles cases the rule below leaves open: of several blocks with no predecessor, the first
    // in this sort is taken.
    if (n > 1) std::qsort(blocks->items, n, sizeof(void*), vertical ? group_cmp_y1 : group_cmp_x1);
    SetMarks(blocks, 0);
    const auto precedes = [vertical](const LineGroup* y, const LineGroup* x) {
        if (group_boxes_overlap(x, y) || y->y1 > x->y2) return false;
        // For columns A at x 0..100 and B at x 120..220 of equal height, horizontal text puts A
        // first, since B's left edge 120 lies beyond 100. Vertical text puts B first, since A's
        // right edge 100 does not reach 120, so columns run from right to left.
        return vertical ? (y->x2 >= x->x1 && y->x1 <= 30000) : y->x1 <= x->x2;
    };
    // Each round takes one block that no unnumbered block precedes, then looks again from the
    // start, because numbering it may release blocks earlier in the list.
    for (int r = 0; r < n; ++r) {
        for (int i = 0; i < n; ++i) {
            LineGroup* x = group_at(*blocks, i);
            if (x->mark) continue;
            bool first = true;
            for (int j = 0; j < n && first; ++j) {
                const LineGroup* y = group_at(*blocks, j);
                if (j != i && !y->mark && precedes(y, x)) first = false;
            }
            if (!first) continue;
            x->order = static_cast<uint16_t>(r);
            x->mark = 1;
            break;
        }
    }
    if (n > 1) std::qsort(blocks->items, n, sizeof(void*), group_cmp_order);
}
