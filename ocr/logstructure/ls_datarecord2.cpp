// Repeated data records of the second generation: record items stacked down
// the page are decided together with the data beside each, and inside one
// table the rows that hold complete records settle their candidates.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSelect2.h"

#include <algorithm>
#include <cstring>

namespace {

// Settles repeated records in two ways over a shared conversion tree of nodes and their level-0
// candidates. The pairs step works on the page: it finds items stacked above one another, takes
// one item and its data as a pattern, and applies their offset to the other items. The rows step
// works inside one table: it counts how many record candidates cover each row, picks a run of
// well-covered rows and decides the open nodes there. Both steps report through node state and
// candidate flags, and a flag set for one node can rule a candidate out for the next, so node
// order affects the result.
constexpr int32_t kDrMaxStacked = 200;
// Starting value of the nearest searches, as a squared distance: 100000000 is 10000 units in a
// straight line. Both searches compare with less-than, so anything that far away or farther is not
// picked.
constexpr int64_t kDrFar = 100000000;

bool DrPresent(const LsObject* o) { return o && !(o->flags & kLsExtractEmptied); }
LsLevel* DrLevel0(const LsConvertNode* n) { return n && n->level_count > 0 ? n->levels[0] : nullptr; }
int32_t DrCx(const LsObject* o) { return (o->area[0] + o->area[2]) / 2; }
int32_t DrCy(const LsObject* o) { return (o->area[1] + o->area[3]) / 2; }
int64_t DrDist2(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t dx = x1 - x2, dy = y1 - y2;
    return dx * dx + dy * dy;
}
// Gives an identity to compare, not text: two objects match when their groups point to the same
// string. Null means no group or no string, and never counts as a match.
const void* DrItemDef(const LsObject* o) { return o->item_group ? static_cast<const void*>(o->item_group->string) : nullptr; }
// Areas are left, top, right, bottom. The spans must truly overlap across the page but not down
// it, though touching edges are allowed: (10,0,50,20) and (40,20,90,40) are stacked, since 40 < 50
// and 20 >= 20. The order of the arguments does not matter.
bool DrStacked(const LsObject* a, const LsObject* b) {
    if (!DrItemDef(a) || DrItemDef(a) != DrItemDef(b)) return false;
    if (!(a->area[0] < b->area[2] && b->area[0] < a->area[2])) return false;
    return a->area[1] >= b->area[3] || b->area[1] >= a->area[3];
}
bool DrInWork(const LsObject* o, const LsWork* w) {
    for (int32_t i = 0; o->cell_tables && i < o->cell_count; ++i)
        if (o->cell_tables[i] == w) return true;
    return false;
}
bool DrAttr1(const LsConvertNode* n) { return n && n->meta && n->meta->attribute == 1; }

// Grows the list by one slot for each call. The old pointer is replaced only after success, so on
// failure the list and its count still hold what they had.
uint32_t DrAppend(LsStateBlock& s, LsCandidate2* c) {
    auto* grown =
        static_cast<LsCandidate2**>(OCR_REALLOC(s.records, sizeof(LsCandidate2*) * static_cast<size_t>(s.record_count + 1)));
    if (!grown) return kLsNoMemory;
    s.records = grown;
    s.records[s.record_count++] = c;
    return 0;
}

// Sets bit 1 on the rivals of a decided candidate, from its item list and then its data list. Only
// rivals whose flags are still 0 are touched, so an earlier mark is kept as it was.
void DrFlagConflicts(const LsCandidate2* c) {
    for (int pass = 0; pass < 2; ++pass) {
        LsCandidate2** list = pass == 0 ? c->state.item_conflicts : c->state.data_conflicts;
        const int32_t n = pass == 0 ? c->state.item_conflict_count : c->state.data_conflict_count;
        for (int32_t i = 0; list && i < n; ++i)
            if (list[i] && list[i]->state.flags == 0 && DrPresent(list[i]->object)) list[i]->state.flags |= 1;
    }
}

// The first cell of a candidate's object within the rows.
bool DrFirstCellIn(const LsObject* o, int32_t r0, int32_t r1) {
    const LsCell* c = o->cell_extra && o->cell_count > 0 ? o->cell_extra[0] : nullptr;
    return c && c->row_first >= r0 && c->row_end <= r1;
}

}  // namespace

uint32_t ls_datarecord_pairs(const DocStructure*, LsConvert* conv, const LsWork*) {
    if (!conv) return kLsMissing;
    LsCandidate2* stacked[kDrMaxStacked];
    for (int32_t ni = 0; ni < conv->node_count; ++ni) {
        LsConvertNode* N = conv->nodes[ni];
        if (!N || !(DrAttr1(N) || DrAttr1(N->parent))) continue;
        LsLevel* l0 = DrLevel0(N);
        if (!l0) continue;
        // Bit 2 is accepted besides 0 because this step sets it on every candidate of a decided
        // pair of nodes; without it, a later round could not find the same stack again.
        auto ok = [](const LsCandidate2* c) {
            return c && DrPresent(c->object) && (c->state.flags == 0 || (c->state.flags & 2));
        };
        int32_t n = 0;
        for (int32_t i = 0; i < l0->cand_count; ++i) {
            LsCandidate2* a = l0->cands[i];
            if (!ok(a)) continue;
            bool any = false;
            // One partner is enough. As the test is symmetric, the partner gets in as well, so the
            // stack ends up empty or with at least two items.
            for (int32_t k = 0; k < l0->cand_count && !any; ++k)
                any = k != i && ok(l0->cands[k]) && DrStacked(a->object, l0->cands[k]->object);
            if (!any) continue;
            if (n == kDrMaxStacked) return kLsOverLimit;
            stacked[n++] = a;
        }
        // The pattern needs exactly one data node under the item node; with none or several the
        // node is left undecided.
        if (n == 0 || N->child_count != 1 || !N->children[0] || !N->children[0]->meta ||
            N->children[0]->meta->kind != 1)
            continue;
        LsConvertNode* D = N->children[0];
        LsLevel* d0 = DrLevel0(D);
        if (!d0) continue;
        LsCandidate2* data = nullptr;
        for (int32_t i = 0; i < d0->cand_count; ++i) {
            LsCandidate2* c = d0->cands[i];
            // The highest positive down value wins, and the first candidate keeps its place on a
            // tie.
            if (c && c->object && c->state.down > 0 && (!data || c->state.down > data->state.down)) data = c;
        }
        if (!data) continue;
        const LsObject* dobj = data->object;
        LsCandidate2* P = nullptr;
        int64_t best = kDrFar;
        for (int32_t i = 0; i < n; ++i) {
            const LsObject* o = stacked[i]->object;
            const int64_t d = DrDist2(DrCx(o), DrCy(o), DrCx(dobj), DrCy(dobj));
            // The item must begin above the bottom edge of the data, so an item lying wholly below
            // it cannot be its partner, however near.
            if (d < best && o->area[1] < dobj->area[3]) {
                best = d;
                P = stacked[i];
            }
        }
        if (!P) continue;
        // The selection loop runs this step in each of its rounds: a node
        // decided in an earlier round has its record lists made again, so
        // each occurrence stands in them once.
        N->state.record_count = 0;
        // Only the counts go back to 0; the allocated blocks stay and are reused by the appends
        // below.
        D->state.record_count = 0;
        N->state.state = kLsDecidedRecord;
        N->state.chosen = P;
        D->state.state = kLsDecidedRecord;
        D->state.chosen = data;
        // The pattern pair goes in first, and later items are added only together with their data,
        // so entry i of one list belongs to entry i of the other.
        if (const uint32_t r = DrAppend(N->state, P)) return r;
        if (const uint32_t r = DrAppend(D->state, data)) return r;
        // Centre of the data relative to its item. With the item at (100,200) and the data at
        // (300,210) the offset is (200,10), so an item at (100,260) looks for data nearest to
        // (300,270).
        const int32_t ox = DrCx(dobj) - DrCx(P->object), oy = DrCy(dobj) - DrCy(P->object);
        for (int32_t i = 0; i < n; ++i) {
            LsCandidate2* s = stacked[i];
            if (s == P) continue;
            LsCandidate2* take = nullptr;
            int64_t near = kDrFar;
            for (int32_t k = 0; k < d0->cand_count; ++k) {
                LsCandidate2* c = d0->cands[k];
                if (!c || !c->object) continue;
                // Data already in the list is passed over, so two items never share one. Items
                // choose in candidate order, and an earlier one may take what a later one would
                // have liked.
                const bool taken = std::find(D->state.records, D->state.records + D->state.record_count, c) !=
                                   D->state.records + D->state.record_count;
                if (taken) continue;
                const int64_t d = DrDist2(DrCx(c->object), DrCy(c->object), DrCx(s->object) + ox, DrCy(s->object) + oy);
                if (d < near) {
                    near = d;
                    take = c;
                }
            }
            if (!take) continue;
            if (const uint32_t r = DrAppend(N->state, s)) return r;
            if (const uint32_t r = DrAppend(D->state, take)) return r;
        }
        // This has to come before bit 2 is set below: conflicts are marked only while their flags
        // are 0, so rivals at these same levels would otherwise miss bit 1.
        for (const LsConvertNode* x : {static_cast<const LsConvertNode*>(N), static_cast<const LsConvertNode*>(D)})
            for (int32_t i = 0; i < x->state.record_count; ++i) DrFlagConflicts(x->state.records[i]);
        for (LsLevel* l : {l0, d0})
            for (int32_t i = 0; i < l->cand_count; ++i)
                if (l->cands[i]) l->cands[i]->state.flags |= 2;
    }
    return 0;
}

// Gathers unflagged candidates of the parent's children that have a cell in this table. On success
// the caller frees the array, which stays null with a count of 0 when nothing matches; on failure
// it is already freed here.
uint32_t ls_datarecord_collect(const LsConvertNode* parent, const LsWork* work, LsCandidate2*** out,
                               int32_t* count) {
    *out = nullptr;
    *count = 0;
    int32_t cap = 0;
    for (int32_t k = 0; parent && k < parent->child_count; ++k) {
        const LsLevel* l0 = DrLevel0(parent->children[k]);
        for (int32_t i = 0; l0 && i < l0->cand_count; ++i) {
            LsCandidate2* c = l0->cands[i];
            if (!c || !DrPresent(c->object) || c->state.flags != 0 || !DrInWork(c->object, work)) continue;
            if (*count == cap) {
                cap = cap ? cap * 2 : 16;
                auto* grown = static_cast<LsCandidate2**>(OCR_REALLOC(*out, sizeof(LsCandidate2*) * static_cast<size_t>(cap)));
                if (!grown) {
                    OCR_FREE(*out);
                    *out = nullptr;
                    *count = 0;
                    return kLsNoMemory;
                }
                *out = grown;
            }
            (*out)[(*count)++] = c;
        }
    }
    return 0;
}

uint32_t ls_datarecord_rows(const DocStructure*, LsConvert* conv, const LsWork* work) {
    if (!conv || !work || work->row_end <= work->row_first) return 0;
    const int32_t rows = work->row_end;
    // The distinct record parents of the open nodes.
    LsConvertNode** parents =
        static_cast<LsConvertNode**>(OCR_CALLOC(static_cast<size_t>(conv->node_count) + 1, sizeof(LsConvertNode*)));
    // One entry more than there are rows; the extra one is never counted up and closes a run that
    // reaches the last row.
    auto* counter = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(rows) + 1, sizeof(int32_t)));
    if (!parents || !counter) {
        OCR_FREE(parents);
        OCR_FREE(counter);
        return kLsNoMemory;
    }
    int32_t pc = 0;
    for (int32_t i = 0; i < conv->node_count; ++i) {
        LsConvertNode* n = conv->nodes[i];
        if (!n || n->state.state != 0 || !n->parent || !DrAttr1(n->parent) || n->parent->meta->kind != 0) continue;
        // Siblings share a parent, so each parent is listed once, in the order its first open
        // child appears.
        if (std::find(parents, parents + pc, n->parent) == parents + pc) parents[pc++] = n->parent;
    }
    uint32_t err = 0;
    LsConvertNode* record = nullptr;
    int32_t start = 0, end = 0;
    for (int32_t p = 0; p < pc && !record && !err; ++p) {
        LsCandidate2** cands = nullptr;
        int32_t n = 0;
        if ((err = ls_datarecord_collect(parents[p], work, &cands, &n)) != 0) break;
        if (n > kDrMaxStacked) {
            OCR_FREE(cands);
            err = kLsOverLimit;
            break;
        }
        std::memset(counter, 0, sizeof(int32_t) * static_cast<size_t>(rows + 1));
        for (int32_t i = 0; i < n; ++i) {
            const LsObject* o = cands[i]->object;
            // Starting values that form an empty range, so an object without cells counts for no
            // row.
            int32_t r0 = 65535, r1 = 0;
            for (int32_t k = 0; o->cell_extra && k < o->cell_count; ++k)
                if (const LsCell* c = o->cell_extra[k]) {
                    r0 = std::min<int32_t>(r0, c->row_first);
                    r1 = std::max<int32_t>(r1, c->row_end);
                }
            for (int32_t r = std::max<int32_t>(r0, work->row_first); r < std::min(r1, rows); ++r) ++counter[r];
        }
        OCR_FREE(cands);
        const MetaNode* m = parents[p]->meta;
        // Number of candidates a row must have to belong to a record; 3 when the parent brings no
        // parameters of its own.
        const int32_t k = m->params.fix ? m->params.fix->word2 : 3;
        int32_t s = -1, e = -1;
        // The counter past the last row is 0: records that run to the
        // table's bottom end there.
        for (int32_t r = work->row_first; r <= rows; ++r) {
            // Later runs overwrite earlier ones. With a threshold of 3 and counts 0 3 4 3 1 0, the
            // run starts at 1 and ends at 4, the end not included.
            const bool prev = r > work->row_first && counter[r - 1] >= k;
            if (counter[r] >= k && !prev) s = r;
            if (counter[r] < k && prev) e = r;
        }
        if (s >= 0 && e > s) {
            record = parents[p];
            start = s;
            end = e;
        }
    }
    OCR_FREE(parents);
    OCR_FREE(counter);
    if (err || !record) return err;
    for (int32_t i = 0; i < conv->node_count; ++i) {
        LsConvertNode* n = conv->nodes[i];
        if (!n || !n->meta || n->meta->kind != 1) continue;
        LsLevel* l0 = DrLevel0(n);
        for (int32_t x = 0; l0 && x < l0->cand_count; ++x) {
            LsCandidate2* c = l0->cands[x];
            if (ls_candidate_usable(c) && DrInWork(c->object, work) && DrFirstCellIn(c->object, start, end)) {
                // Assignment, not an added bit: earlier marks are dropped. This covers data nodes
                // of the whole tree, not just children of the chosen parent.
                c->state.flags = 0x2000;
                c->state.weight = 0.0f;
            }
        }
    }
    for (int32_t k = 0; k < record->child_count; ++k) {
        LsConvertNode* child = record->children[k];
        if (!child || !child->meta || child->meta->kind != 0 || child->state.state != 0) continue;
        LsLevel* l0 = DrLevel0(child);
        for (int32_t x = 0; l0 && x < l0->cand_count; ++x) {
            LsCandidate2* c = l0->cands[x];
            if (!ls_candidate_usable(c) || !DrInWork(c->object, work) || !DrFirstCellIn(c->object, start, end)) continue;
            bool blocked = false;
            for (int32_t i = 0; i < c->state.item_conflict_count && !blocked; ++i) {
                const LsCandidate2* e = c->state.item_conflicts[i];
                const LsConvertNode* en = ls_candidate_node(e);
                // Only a strictly better supported rival from a record node blocks; equal support
                // does not. The comparison is unsigned, so a support of -1 would rank above every
                // other value.
                blocked = ls_candidate_usable(e) && en && DrAttr1(en->parent) &&
                          static_cast<uint32_t>(e->state.top_support) > static_cast<uint32_t>(c->state.top_support);
            }
            if (blocked) continue;
            child->state.state = kLsDecidedRecordRows;
            child->state.chosen = c;
            // Marked at once, so that children handled later in this loop already meet these flags
            // when their own candidates are tested.
            for (int32_t i = 0; i < c->state.item_conflict_count; ++i)
                if (c->state.item_conflicts[i]) c->state.item_conflicts[i]->state.flags |= 1;
            for (int32_t y = 0; y < l0->cand_count; ++y)
                if (l0->cands[y] && l0->cands[y] != c) l0->cands[y]->state.flags |= 2;
            // The first candidate that passes decides the child; the ones after it are not
            // examined.
            break;
        }
    }
    return 0;
}
