// Keyword-object filters, containers and extension of the second
// generation's set stage.
#include "ocr/logstructure/LsSetFilters.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsKeywordStep2.h"
#include "ocr/logstructure/LsLineRun.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Pa(const uint16_t* b) { return ls_pack(b[0], b[1]); }
uint32_t Pb(const uint16_t* b) { return ls_pack(b[2], b[3]); }
uint32_t Pa(const OcrBox& b) { return ls_pack(b.x1, b.y1); }
uint32_t Pb(const OcrBox& b) { return ls_pack(b.x2, b.y2); }

struct Shares {
    int16_t a = 0, b = 0;
};
Shares Overlap(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2) {
    Shares s;
    ls_rect_overlap_permille(a1, a2, b1, b2, &s.a, &s.b);
    return s;
}

bool FullBox(const OcrBox& b) { return b.x1 && b.y1 && b.x2 && b.y2; }

int32_t Required(const LsObject* o) { return static_cast<int32_t>(o->rate * static_cast<float>(o->num) + 0.01f); }

// The definition record of an object of node n and its parameters.
const LsParams2* ParamsOf(const MetaLogicalStructure* meta, LsHitSet** sets, int32_t n, const LsObject* o) {
    const MetaNode* node = meta->nodes[n];
    if (node->kind == 0) {
        const MetaLogicalItem* it = ls_hit_item(node, sets[n], o);
        return it ? &it->params : nullptr;
    }
    const MetaLogicalData* d = ls_object_data(o);
    return d ? &d->params : nullptr;
}

// Matches the text at byte position pos against one character's first
// depth candidates (only those below the score limit when it is given);
// the bytes taken by the last matching candidate, 0 for none.
int32_t MatchAt(const DocChar* c, const uint8_t* text, int32_t len, int32_t pos, int32_t depth, int32_t limit) {
    int32_t taken = 0;
    for (int32_t k = 0; k < std::min(depth, kLsCharCands); ++k) {
        if (limit > 0 && ls_cand_dist(c, k) >= limit) continue;
        const uint16_t code = ls_cand_code(c, k);
        if (code >> 8) {
            if (pos + 1 < len && text[pos] == (code >> 8) && text[pos + 1] == (code & 0xFF)) taken = 2;
            else if (pos < len && ls_mbbtombc(text[pos]) == code) taken = 1;
        } else if (pos < len && code == text[pos]) {
            taken = 1;
        }
    }
    return taken;
}

// Whether the text occurs as a run of consecutive characters; an item's
// search restarts after the character where a failed run began.
bool Contains(DocChar* const* chars, int32_t n, const char* text, int32_t depth, int32_t limit, bool restart) {
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    const auto len = static_cast<int32_t>(std::strlen(text));
    if (len == 0) return true;
    int32_t pos = 0, begun = -1;
    for (int32_t i = 0; i < n; ++i) {
        const DocChar* c = chars[i];
        const int32_t taken = c ? MatchAt(c, t, len, pos, depth, limit) : 0;
        if (taken) {
            if (pos == 0) begun = i;
            pos += taken;
            if (pos >= len) return true;
            continue;
        }
        if (pos > 0 && restart) i = begun;  // the loop moves on to begun + 1
        pos = 0;
    }
    return false;
}

// Essential texts: every text of a listed group missing sets 0x8.
void Essential(LsObject* o, const LsParams2Text& t, bool item) {
    for (int32_t g = 0; t.groups2 && g < t.group2_count; ++g) {
        const LsStringGroup& grp = t.groups2[g];
        if (grp.string_count <= 0) continue;
        bool all_missing = true;
        for (int32_t s = 0; s < grp.string_count && all_missing; ++s)
            if (!grp.strings[s] || Contains(o->chars, o->num, grp.strings[s], t.word22, 0, item) || o->flags != 0)
                all_missing = false;
        if (all_missing) o->flags |= kLsRejectNoEssential;
    }
}

// Prohibited texts on the object's line set 0x4.
uint32_t Prohibited(const DocStructure* doc, LsObject* o, const LsParams2Text& t, bool item, LsRun* run) {
    for (int32_t g = 0; t.groups && g < t.group_count; ++g) {
        const LsStringGroup& grp = t.groups[g];
        for (int32_t s = 0; s < grp.string_count; ++s) {
            const char* text = grp.strings[s];
            if (!text || !*text) continue;
            run->count = 0;
            const uint32_t r = item ? ls_gather_run2_region(doc, o, run) : ls_gather_run2(doc, o, run);
            if (r) return r;
            if (run->count > run->capacity) return kLsOverLimit;
            // One depth for every character of the line: no record keeps a
            // candidate limit of its own per character (a character holds only
            // its candidates), so the object's characters are not lowered.
            if (Contains(run->chars, run->count, text, t.word21, item ? 0 : t.dist_max, false) && o->flags == 0)
                o->flags = kLsRejectProhibited;
        }
    }
    return 0;
}

// A limit of 0 is off as well as a negative one: the parameter defaults
// leave all three counts at 0, and a definition that sets none of them must
// not reject every object.
void Count(LsObject* o, const LsParams2Text& t) {
    const int32_t n = o->num;
    if ((t.min_char_no > 0 && n < t.min_char_no) || (t.max_char_no > 0 && n > t.max_char_no) ||
        (t.fix_char_no > 0 && n != t.fix_char_no))
        o->flags = kLsRejectCount;
}

void NoiseAndHeight(LsObject* o, const LsParams2Text& t, const LsBooking* b) {
    for (uint32_t k = 0; b && b->bar_boxes && k < b->bar_count; ++k) {
        const Shares s = Overlap(Pa(o->area), Pb(o->area), b->bar_boxes[2 * k], b->bar_boxes[2 * k + 1]);
        if (s.a || s.b) {
            o->flags = kLsRejectNoise;
            break;
        }
    }
    if (b && static_cast<float>(o->area[3] - o->area[1]) < t.min_height * static_cast<float>(b->char_height))
        o->flags = kLsRejectLow;
}

// Density: the page characters in the object's box that are not its own.
uint32_t Density(const DocStructure* doc, LsObject* o, const LsParams2* p) {
    const int32_t limit = ls_params2_match(p).word17;
    int32_t count = 0;
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || !c->block) continue;
        if (Overlap(Pa(c->box), Pb(c->box), Pa(o->area), Pb(o->area)).a <= limit) continue;
        bool own = false;
        for (int32_t k = 0; k < o->num && !own; ++k) {
            const DocChar* x = o->chars[k];
            if (!x) continue;
            const Shares s = Overlap(Pa(c->box), Pb(c->box), Pa(x->box), Pb(x->box));
            own = s.a > 0 && s.b > 0;
        }
        if (own) continue;
        if (++count > kLsCollectMax) return kLsOverLimit;
    }
    for (int32_t k = 0; k < o->num; ++k)
        if (o->chars[k] && FullBox(o->chars[k]->box)) ++count;
    if (ls_params2_text(p).item_share * static_cast<float>(count) > static_cast<float>(Required(o) + 1))
        o->flags |= kLsRejectDense;
    return 0;
}

bool Related(const LsParams2* p, const MetaNode* node) {
    const LsNodeList& l = ls_params2_match(p).forwards;
    return l.nodes && std::find(l.nodes, l.nodes + l.count, node) != l.nodes + l.count;
}

// The weaker of two overlapping objects of one node.
LsObject* Weaker(LsObject* a, LsObject* b, bool by_cover) {
    const Shares s = Overlap(Pa(a->area), Pb(a->area), Pa(b->area), Pb(b->area));
    const float wa = a->rate * s.b, wb = b->rate * s.a;
    if (wa != wb) return wa < wb ? a : b;
    if (a->rate != b->rate) return a->rate < b->rate ? a : b;
    if (by_cover && s.a != s.b) return s.a > s.b ? a : b;
    return b;
}

template <class Fn>
void EachObject(const MetaLogicalStructure* meta, LsHitSet** sets, uint32_t kind, Fn fn) {
    for (int32_t n = 0; n < meta->node_count; ++n) {
        if (!meta->nodes[n] || meta->nodes[n]->kind != kind || !sets[n]) continue;
        for (int32_t h = 0; h < sets[n]->extract_count; ++h)
            if (sets[n]->extracts[h]) fn(n, sets[n]->extracts[h]);
    }
}

struct RunBuffer {
    DocChar** chars = nullptr;
    uint16_t* marks = nullptr;
    LsRun run{};
    bool Make() {
        chars = static_cast<DocChar**>(OCR_MALLOC(sizeof(DocChar*) * kLsRunMax));
        marks = static_cast<uint16_t*>(OCR_MALLOC(sizeof(uint16_t) * kLsRunMax));
        run = {chars, marks, 0, kLsRunMax};
        return chars && marks;
    }
    ~RunBuffer() {
        OCR_FREE(chars);
        OCR_FREE(marks);
    }
};

// The document cell a region holds its characters in (the region's node);
// null for the page.
const DocNode* CellOfNode(const DocStructure* doc, const DocNode* node) {
    return node && node != doc->root ? node : nullptr;
}

uint32_t AddContainer(DocNode**& list, int32_t& count, const DocNode* c) {
    if (!c || (list && std::find(list, list + count, c) != list + count)) return 0;
    auto* grown = static_cast<DocNode**>(OCR_REALLOC(list, sizeof(DocNode*) * static_cast<size_t>(count + 1)));
    if (!grown) return kLsNoMemory;
    list = grown;
    list[count++] = const_cast<DocNode*>(c);
    return 0;
}

// The coverage score of a character by a cell, less the cell's sub-areas.
int32_t Score(const DocChar* ch, const DocNode* c) {
    int32_t v = Overlap(Pa(ch->box), Pb(ch->box), Pa(c->box), Pb(c->box)).a;
    {
        const DocNode* n = c;
        for (int32_t e = 0; n && n->exclusions && e < n->exclusion_count; ++e)
            v -= Overlap(Pa(ch->box), Pb(ch->box), Pa(n->exclusions[e]), Pb(n->exclusions[e])).a;
    }
    return std::max(v, 0);
}

const DocNode* ParentCell(const DocStructure* doc, const DocNode* c) {
    return c && c->owner ? CellOfNode(doc, c->owner->node) : nullptr;
}

uint32_t Containers(const DocStructure* doc, LsObject* o) {
    DocNode** list = nullptr;
    int32_t count = 0;
    uint32_t r = 0;
    if (o->container_mode > 1) {
        if ((r = ls_find_containers(doc, o->area, &list, &count))) {
            OCR_FREE(list);
            return r;
        }
    } else if (o->container_mode == 0) {
        for (int32_t k = 0; !r && k < o->num; ++k) {
            const DocChar* ch = o->chars[k];
            if (!ch || !(ch->box.x2 || ch->box.y2)) continue;
            if (ch->block) {
                r = AddContainer(list, count, CellOfNode(doc, ch->block->node));
                continue;
            }
            const DocNode* best = nullptr;
            int32_t top = 0;
            for (uint32_t i = 1; i < ls_doc_cell_count(doc); ++i) {
                const DocNode* c = ls_doc_cells(doc)[i];
                if (!c) continue;
                const int32_t v = Score(ch, c);
                if (v <= 0) continue;
                if (best && ParentCell(doc, c) == best) {
                    best = c, top = v;
                } else if (!best || v > top) {
                    best = c, top = v;
                } else if (v == top) {
                    const Shares s = Overlap(Pa(c->box), Pb(c->box), Pa(best->box), Pb(best->box));
                    if (s.a > s.b) best = c, top = v;
                }
            }
            r = AddContainer(list, count, best);
        }
    } else {
        const DocNode* best = nullptr;
        int64_t top = 0;
        for (uint32_t i = 1; i < ls_doc_cell_count(doc); ++i) {
            const DocNode* c = ls_doc_cells(doc)[i];
            if (!c) continue;
            const Shares s = Overlap(Pa(o->area), Pb(o->area), Pa(c->box), Pb(c->box));
            const int64_t v = static_cast<int64_t>(s.a) * s.b;
            if (v > top) top = v, best = c;
        }
        r = AddContainer(list, count, best);
        if (!r && !best) {
            // Exactly one entry, empty when no cell overlaps.
            if (!(list = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*))))) r = kLsNoMemory;
            else count = 1;
        }
    }
    OCR_FREE(o->cells);
    OCR_FREE(o->cell_tables);
    OCR_FREE(o->cell_groups);
    OCR_FREE(o->cell_extra);
    o->cells = list;
    o->cell_count = count;
    o->cell_tables = nullptr;
    o->cell_groups = nullptr;
    o->cell_extra = nullptr;
    if (r) return r;
    if (count > 0) {
        o->cell_tables = static_cast<void**>(OCR_CALLOC(count, sizeof(void*)));
        o->cell_groups = static_cast<int32_t*>(OCR_CALLOC(count, sizeof(int32_t)));
        o->cell_extra = static_cast<LsCell**>(OCR_CALLOC(count, sizeof(LsCell*)));
        if (!o->cell_tables || !o->cell_groups || !o->cell_extra) return kLsNoMemory;
    }
    return 0;
}

// Whether one of the character's candidates spells one of the texts.
bool SpellsOneOf(const LsParams2* p, const DocChar* ch, char* const* texts, int32_t count) {
    int16_t found = 0;
    for (int32_t k = 0; texts && k < count && !found; ++k)
        if (texts[k]) ls_char_in_cell_text2(p, ch, texts[k], &found);
    return found != 0;
}

// The class checks of the extension: the definition's separators and its
// counter characters (a unit or date mark after a value), each tested with
// the character test of the definition's parameters.
bool PassesClass(const DocChar* ch, const LsParams2* p) {
    const LsParams2Text& t = ls_params2_text(p);
    return SpellsOneOf(p, ch, t.separators, t.separator_count) || SpellsOneOf(p, ch, t.counter_chars, t.counter_count);
}

}  // namespace

uint32_t ls_set_filter_items(const DocStructure* doc, const MetaLogicalStructure* meta, const LsBooking* booking,
                             LsHitSet** sets) {
    if (!doc || !meta || !sets) return kLsMissing;
    RunBuffer buf;
    if (!buf.Make()) return kLsNoMemory;
    uint32_t r = 0;
    EachObject(meta, sets, 0, [&](int32_t n, LsObject* o) {
        if (r) return;
        const LsParams2* p = ParamsOf(meta, sets, n, o);
        const LsParams2Text& t = ls_params2_text(p);
        if ((r = Density(doc, o, p))) return;
        Essential(o, t, true);
        r = Prohibited(doc, o, t, true, &buf.run);
    });
    if (r) return r;
    // Overlapping item objects: the one whose keyword the other's spells out loses.
    for (int32_t i = 0; i < meta->node_count; ++i)
        for (int32_t k = 0; k < meta->node_count; ++k) {
            if (!meta->nodes[i] || !meta->nodes[k] || meta->nodes[i]->kind != 0 || meta->nodes[k]->kind != 0 || !sets[i] ||
                !sets[k])
                continue;
            for (int32_t x = 0; x < sets[i]->extract_count; ++x)
                for (int32_t y = 0; y < sets[k]->extract_count; ++y) {
                    LsObject* A = sets[i]->extracts[x];
                    LsObject* B = sets[k]->extracts[y];
                    if (!A || !B || A == B || A->flags || B->flags) continue;
                    const Shares s = Overlap(Pa(A->area), Pb(A->area), Pa(B->area), Pb(B->area));
                    if (!s.a || !s.b) continue;
                    const MetaLogicalItem* ia = ls_hit_item(meta->nodes[i], sets[i], A);
                    const MetaLogicalItem* ib = ls_hit_item(meta->nodes[k], sets[k], B);
                    int32_t M = 0;
                    if (ia && ib && ia->text && ib->text) {
                        LsEditCounts ab{}, ba{};
                        if ((r = ls_edit_distance(ia->text, ib->text, static_cast<int32_t>(std::strlen(ia->text)),
                                                  static_cast<int32_t>(std::strlen(ib->text)), &ab, &ba)))
                            return r;
                        M = ab.matches;
                    }
                    const int32_t ra = Required(A), rb = Required(B);
                    if (M >= ra && M < rb) {
                        if (!Related(ib ? &ib->params : nullptr, meta->nodes[i])) A->flags |= kLsRejectOverlap;
                    } else if (M >= rb && M < ra) {
                        if (!Related(ia ? &ia->params : nullptr, meta->nodes[k])) B->flags |= kLsRejectOverlap;
                    } else if (i == k) {
                        Weaker(A, B, false)->flags |= kLsRejectOverlap;
                    }
                }
        }
    EachObject(meta, sets, 0, [&](int32_t n, LsObject* o) {
        const LsParams2Text& t = ls_params2_text(ParamsOf(meta, sets, n, o));
        Count(o, t);
        NoiseAndHeight(o, t, booking);
    });
    return 0;
}

uint32_t ls_set_filter_data(const DocStructure* doc, const MetaLogicalStructure* meta, const LsBooking* booking,
                            LsHitSet** sets) {
    if (!doc || !meta || !sets) return kLsMissing;
    RunBuffer buf;
    if (!buf.Make()) return kLsNoMemory;
    uint32_t r = 0;
    EachObject(meta, sets, 1, [&](int32_t n, LsObject* o) {
        if (r) return;
        const LsParams2Text& t = ls_params2_text(ParamsOf(meta, sets, n, o));
        Essential(o, t, false);
        if ((r = Prohibited(doc, o, t, false, &buf.run))) return;
        Count(o, t);
        // Objects of other classes only, none of the node's own class.
        if (const MetaClass* own = meta->nodes[n]->link) {
            bool mine = false, other = false;
            for (int32_t c = 0; c < meta->class_count; ++c) {
                const LsHitSet* cs = sets[meta->node_count + c];
                for (int32_t h = 0; cs && h < cs->extract_count; ++h) {
                    const LsObject* q = cs->extracts[h];
                    if (!q || q->flags) continue;
                    const Shares s = Overlap(Pa(o->area), Pb(o->area), Pa(q->area), Pb(q->area));
                    if (!s.a || !s.b) continue;
                    (meta->classes[c] == own ? mine : other) = true;
                }
            }
            if (other && !mine) o->flags |= kLsRejectForeignClass;
        }
        NoiseAndHeight(o, t, booking);
    });
    if (r) return r;
    for (int32_t n = 0; n < meta->node_count; ++n) {
        if (!meta->nodes[n] || meta->nodes[n]->kind != 1 || !sets[n]) continue;
        LsHitSet* s = sets[n];
        for (int32_t x = 0; x < s->extract_count; ++x)
            for (int32_t y = 0; y < s->extract_count; ++y) {
                LsObject* A = s->extracts[x];
                LsObject* B = s->extracts[y];
                if (x == y || !A || !B || A->flags || B->flags) continue;
                const Shares sh = Overlap(Pa(A->area), Pb(A->area), Pa(B->area), Pb(B->area));
                if (sh.a && sh.b) Weaker(A, B, true)->flags |= kLsRejectOverlap;
            }
    }
    return 0;
}

uint32_t ls_set_containers_items(const DocStructure* doc, const MetaLogicalStructure* meta, LsHitSet** sets) {
    if (!doc || !meta || !sets) return kLsMissing;
    uint32_t r = 0;
    EachObject(meta, sets, 0, [&](int32_t, LsObject* o) {
        if (!r) r = Containers(doc, o);
    });
    return r;
}

uint32_t ls_set_containers_data(const DocStructure* doc, const MetaLogicalStructure* meta, LsHitSet** sets) {
    if (!doc || !meta || !sets) return kLsMissing;
    uint32_t r = 0;
    EachObject(meta, sets, 1, [&](int32_t, LsObject* o) {
        if (!r) r = Containers(doc, o);
    });
    return r;
}

uint32_t ls_set_chars_right_of(const DocStructure* doc, const LsObject* o, DocChar** list, int32_t* count) {
    *count = 0;
    if (!doc || !o) return 0;
    const uint16_t* b = o->e_area;
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        if (!c || !c->block || !(c->box.y1 < b[3] && b[1] < c->box.y2) || c->box.x1 <= b[2]) continue;
        if (*count < kLsCollectMax) {
            int32_t at = *count;
            while (at > 0 && list[at - 1]->box.x1 > c->box.x1) {
                list[at] = list[at - 1];
                --at;
            }
            list[at] = c;
        }
        ++*count;
    }
    return 0;
}

uint32_t ls_set_extend_data(const DocStructure* doc, const MetaLogicalStructure* meta, const LsBooking* booking,
                            LsHitSet** sets) {
    if (!doc || !meta || !sets) return kLsMissing;
    auto* right = static_cast<DocChar**>(OCR_MALLOC(sizeof(DocChar*) * kLsCollectMax));
    if (!right) return kLsNoMemory;
    uint32_t r = 0;
    EachObject(meta, sets, 1, [&](int32_t n, LsObject* o) {
        if (r || o->flags) return;
        const LsParams2* p = ParamsOf(meta, sets, n, o);
        const LsParams2Text& t = ls_params2_text(p);
        int32_t count = 0;
        ls_set_chars_right_of(doc, o, right, &count);
        if (count > kLsCollectMax) {
            r = kLsOverLimit;
            return;
        }
        const float gap_limit = t.gap_factor * static_cast<float>(booking ? booking->char_height : 0);
        int32_t prev_right = o->e_area[2];
        int32_t grow_to = -1;
        for (int32_t k = 0; k < std::min(count, t.word27); ++k) {
            const DocChar* c = right[k];
            const DocNode* cell = c->block ? CellOfNode(doc, c->block->node) : nullptr;
            const bool own = o->cell_count > 0 ? (o->cells && std::find(o->cells, o->cells + o->cell_count, cell) !=
                                                                  o->cells + o->cell_count)
                                               : cell == nullptr;
            if (!own || static_cast<float>(c->box.x1 - prev_right) >= gap_limit) break;
            prev_right = c->box.x2;
            if (PassesClass(c, p)) {
                grow_to = k;
                break;
            }
        }
        for (int32_t k = 0; k <= grow_to; ++k) {
            const DocChar* c = right[k];
            for (uint16_t* b : {o->area, o->e_area}) {
                b[2] = std::max(b[2], c->box.x2);
                b[1] = std::min(b[1], c->box.y1);
                b[3] = std::max(b[3], c->box.y2);
            }
        }
    });
    OCR_FREE(right);
    return r;
}

namespace {

bool BoxesMeet(const uint16_t* a, const uint16_t* b) {
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

// Whether the data candidate `outer` reaches into a label that `inner` does
// not touch: an unflagged candidate of an item node meeting the one box and
// not the other. Such a candidate has read a letter of the label into its
// value (the L of "TOTAL" read "I", taken as the digit 1 by another key's
// pattern of digits, ahead of the total's own sum).
bool ReachesIntoALabel(const LsConvert* conv, const LsConvertNode* outer_node, const LsObject* outer,
                       const LsObject* inner) {
    if (!outer_node->meta || outer_node->meta->kind == 0) return false;
    for (int32_t n = 0; n < conv->node_count; ++n) {
        const LsConvertNode* node = conv->nodes[n];
        if (!node || !node->meta || node->meta->kind != 0 || !node->levels) continue;
        for (int32_t l = 0; l < node->level_count; ++l) {
            const LsLevel* level = node->levels[l];
            for (int32_t c = 0; level && c < level->cand_count; ++c) {
                const LsObject* label = level->cands[c] ? level->cands[c]->object : nullptr;
                if (label && label->flags == 0 && BoxesMeet(label->area, outer->area) &&
                    !BoxesMeet(label->area, inner->area))
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

uint32_t ls_set_mark_contained(LsConvert* conv) {
    for (int32_t i = 0; conv && i < conv->node_count; ++i)
        for (int32_t j = i + 1; j < conv->node_count; ++j) {
            const LsConvertNode* ni = conv->nodes[i];
            const LsConvertNode* nj = conv->nodes[j];
            if (!ni || !nj || !ni->levels || !nj->levels) continue;
            // Every candidate of either node, on every level it holds.
            for (int32_t u = 0; u < ni->level_count; ++u)
                for (int32_t v = 0; v < nj->level_count; ++v) {
                    const LsLevel* li = ni->levels[u];
                    const LsLevel* lj = nj->levels[v];
                    for (int32_t x = 0; li && lj && x < li->cand_count; ++x)
                        for (int32_t y = 0; y < lj->cand_count; ++y) {
                            LsObject* a = li->cands[x] ? li->cands[x]->object : nullptr;
                            LsObject* b = lj->cands[y] ? lj->cands[y]->object : nullptr;
                            // A rejected object no longer stands for its node.
                            if (!a || !b || a->flags != 0 || b->flags != 0) continue;
                            const Shares s = Overlap(Pa(a->area), Pb(a->area), Pa(b->area), Pb(b->area));
                            // The candidate that lies inside the other one is
                            // marked, not the one that holds it (a fragment
                            // such as "TE" must not cost "DATE" its label).
                            // One object found for both nodes lies inside
                            // neither: which node takes it is the selection's
                            // choice, through the conflict lists.
                            // A data candidate that holds a label's letter
                            // besides the other candidate marks nothing: it
                            // is no fuller reading of that value but the
                            // value grown into its label (a departure from
                            // marking every candidate wholly inside another).
                            if (s.a == 1000 && s.b != 1000) {
                                if (!ReachesIntoALabel(conv, nj, b, a)) a->flags = kLsRejectContained;
                            } else if (s.b == 1000 && s.a != 1000) {
                                if (!ReachesIntoALabel(conv, ni, a, b)) b->flags = kLsRejectContained;
                            }
                        }
                }
        }
    return 0;
}

// The keyword stage's checks are the set stage's filters.
uint32_t ls_check_item_sets2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                             LsNodeSet2** sets) {
    return ls_set_filter_items(doc, defs, stats, sets);
}
uint32_t ls_check_data_sets2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                             LsNodeSet2** sets) {
    return ls_set_filter_data(doc, defs, stats, sets);
}

uint32_t ls_collect_item_cells2(const DocStructure* doc, const LsNodeDefSet2* defs, LsNodeSet2** sets) {
    return ls_set_containers_items(doc, defs, sets);
}

// A given area (origin 2) already holds the cells found inside it, listed
// when the area was added; the cells of the others are found here.
uint32_t ls_collect_data_cells2(const DocStructure* doc, const LsNodeDefSet2* defs, LsNodeSet2** sets) {
    if (!doc || !defs || !sets) return kLsMissing;
    uint32_t r = 0;
    EachObject(defs, sets, 1, [&](int32_t, LsObject* o) {
        if (!r && o->origin != 2) r = Containers(doc, o);
    });
    return r;
}

// Grows every unflagged item extract over the separators that follow it on
// its line (a colon after a label), each within the gap limit of the one
// before.
uint32_t ls_extend_item_extracts2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                                  LsNodeSet2** sets) {
    if (!doc || !defs || !sets) return kLsMissing;
    auto* right = static_cast<DocChar**>(OCR_MALLOC(sizeof(DocChar*) * kLsCollectMax));
    if (!right) return kLsNoMemory;
    uint32_t r = 0;
    EachObject(defs, sets, 0, [&](int32_t n, LsObject* o) {
        if (r || o->flags) return;
        const LsParams2* p = ParamsOf(defs, sets, n, o);
        const LsParams2Text& t = ls_params2_text(p);
        int32_t count = 0;
        ls_set_chars_right_of(doc, o, right, &count);
        if (count > kLsCollectMax) {
            r = kLsOverLimit;
            return;
        }
        const float gap_limit = t.gap_factor * static_cast<float>(stats ? stats->char_height : 0);
        int32_t prev_right = o->e_area[2];
        for (int32_t k = 0; k < count; ++k) {
            const DocChar* c = right[k];
            if (static_cast<float>(c->box.x1 - prev_right) >= gap_limit) break;
            if (!SpellsOneOf(p, c, t.separators, t.separator_count)) break;
            prev_right = c->box.x2;
            for (uint16_t* b : {o->area, o->e_area}) {
                b[2] = std::max(b[2], c->box.x2);
                b[1] = std::min(b[1], c->box.y1);
                b[3] = std::max(b[3], c->box.y2);
            }
        }
    });
    OCR_FREE(right);
    return r;
}
