/*
 * Finds which of several form templates agrees best with a recognised page and gives back a copy
 * of that template's tree laid onto the page. The exported entry has CompareTemplate mark, per
 * template, the largest group of nodes that share nearly the same offset from their page
 * counterparts, then scores that group against the nodes that could have matched. A winner with a
 * high enough share is copied. MoveCopy, FitCopy and ReadAgain then work on the copy in that
 * order, each needing the boxes the one before left. One flag array, cut into a slice per
 * template, carries the groups from the comparison to the move.
 */
#include "ocr/logstructure/FormDiscrimination.h"

#include "ocr/KeyWord/MaxClique.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"

#include <cmath>
#include <cstring>

namespace {

// The union of the boxes of a node's connected strings; false without any.
bool NodeBox(const LogicalNode* n, OcrBox* box) {
    if (!n || n->connected_count <= 0 || !n->connected) return false;
    bool found = false;
    for (int32_t i = 0; i < n->connected_count; ++i) {
        const LogicalString* s = n->connected[i];
        if (!s) continue;
        // The first string present seeds the box. Starting from a zeroed box instead would pin x1
        // and y1 at 0.
        if (!found) {
            *box = s->box;
            found = true;
            continue;
        }
        if (s->box.x1 < box->x1) box->x1 = s->box.x1;
        if (s->box.y1 < box->y1) box->y1 = s->box.y1;
        if (s->box.x2 > box->x2) box->x2 = s->box.x2;
        if (s->box.y2 > box->y2) box->y2 = s->box.y2;
    }
    return found;
}

// How far a template node lies from its page node. Records come zeroed from the allocation, so
// valid stays 0 for a node without a counterpart or without boxes, and such a node never pairs
// with another.
struct NodeDisplacement {
    int32_t valid;
    int32_t cx, cy, x1, y1, x2, y2;  // template minus page
};

// The sign matters: MoveCopy subtracts these values to get from template to page. A template x1 of
// 120 against a page x1 of 100 gives 20, and 120 - 20 lands on 100.
NodeDisplacement Displacement(const OcrBox& t, const OcrBox& p) {
    auto centre = [](int32_t a, int32_t b) { return a + (b - a) / 2; };
    return {1,
            centre(t.x1, t.x2) - centre(p.x1, p.x2),
            centre(t.y1, t.y2) - centre(p.y1, p.y2),
            t.x1 - p.x1,
            t.y1 - p.y1,
            t.x2 - p.x2,
            t.y2 - p.y2};
}

// The products are taken in double, so large differences cannot overflow an int. The fraction is
// cut off.
int32_t Distance(int32_t dx, int32_t dy) {
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
}

// The last node of a tree with the meta node id (and connected strings when
// asked); null when none.
const LogicalNode* LastWithId(const LogicalTree* tree, int32_t id, bool connected) {
    const LogicalNode* found = nullptr;
    for (int32_t i = 0; tree && i < tree->node_count; ++i) {
        const LogicalNode* n = tree->nodes[i];
        if (n && n->meta_node_id == id && (!connected || n->connected_count != 0)) found = n;
    }
    return found;
}

// Linear search; callers only ask when the id list is not empty.
bool Listed(const uint16_t* ids, uint32_t count, int32_t id) {
    for (uint32_t i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}

// Compares one template with the page tree and marks its best consistent
// set in own, one flag per template node. The caller's node_flags holds one
// entry per compared node only, so it gets the first m of them. False when
// out of memory.
bool CompareTemplate(FormTemplate* t, int16_t* own, const LogicalTree* page, const uint16_t* ids, uint32_t id_count,
                     uint32_t mode) {
    // Reset before any early return, so a template that cannot be compared does not keep a count
    // from an earlier call.
    t->match_count = 0;
    const LogicalTree* tree = t->tree;
    if (!tree) return true;
    // From here an index k means a position in ids when a list is given, otherwise a position in
    // the tree's nodes. The matrix, the moves and the clique members all use it.
    const int32_t m = id_count ? static_cast<int32_t>(id_count) : tree->node_count;
    if (m <= 0) return true;
    const auto cells = static_cast<size_t>(m) * static_cast<size_t>(m);
    auto* matrix = static_cast<int32_t*>(OCR_CALLOC(cells, sizeof(int32_t)));
    auto* moves = static_cast<NodeDisplacement*>(OCR_CALLOC(static_cast<size_t>(m), sizeof(NodeDisplacement)));
    if (!matrix || !moves) {
        OCR_FREE(matrix);
        OCR_FREE(moves);
        return false;
    }
    for (int32_t k = 0; k < m; ++k) {
        const LogicalNode* tn = id_count ? LastWithId(tree, ids[k], false) : tree->nodes[k];
        // The page node must have connected strings. The template node is taken without that test,
        // but NodeBox below turns it away if it has none.
        const LogicalNode* pn = tn ? LastWithId(page, tn->meta_node_id, true) : nullptr;
        OcrBox tb{}, pb{};
        if (tn && pn && NodeBox(tn, &tb) && NodeBox(pn, &pb)) moves[k] = Displacement(tb, pb);
    }
    // Two nodes are joined when their displacements nearly agree, not when the displacements are
    // small, so a form shifted as a whole still matches fully. Displacements (20, 5) and (23, 9)
    // differ by (3, 4), a distance of 5. The relation is written both ways to keep the matrix
    // symmetric, and the diagonal stays 0.
    for (int32_t k = 0; k < m; ++k)
        for (int32_t l = k + 1; l < m; ++l) {
            const NodeDisplacement &a = moves[k], &b = moves[l];
            if (!a.valid || !b.valid) continue;
            int32_t d;
            // Mode 0 compares centres only. Mode 1 adds the distances of the top left and bottom
            // right corners, so a difference in size counts too. Any other mode joins no nodes.
            if (mode == 0)
                d = Distance(a.cx - b.cx, a.cy - b.cy);
            else if (mode == 1)
                d = Distance(a.x1 - b.x1, a.y1 - b.y1) + Distance(a.x2 - b.x2, a.y2 - b.y2);
            else
                continue;
            if (std::abs(d) < kFormConsistentDistance)
                matrix[static_cast<size_t>(k) * m + l] = matrix[static_cast<size_t>(l) * m + k] = 1;
        }
    OCR_FREE(moves);
    // Computed in 64 bits because m cubed leaves the int32 range early: 1300 nodes already give
    // 2,197,000,000. The cap is applied before narrowing.
    const int64_t cube = static_cast<int64_t>(m) * m * m;
    const auto limit = static_cast<int32_t>(cube < kCliqueLimit ? cube : kCliqueLimit);
    int32_t count = 0;
    int32_t* rows = nullptr;
    const int rc = find_max_cliques(m, matrix, &count, &rows, limit);
    OCR_FREE(matrix);
    if (rc == 0 && count > 0 && rows) {
        int32_t members = 0;
        // Only the first set in rows is read; a negative entry ends it.
        for (int32_t i = 0; i <= m && rows[i] >= 0; ++i) {
            const int32_t member = rows[i];
            ++members;
            // Without a list a member is itself a node position. With one it is a position in ids,
            // and every template node carrying that id is flagged, so one member can flag several
            // nodes while match_count rises by one.
            if (!id_count) {
                own[member] = 1;
                continue;
            }
            for (int32_t n = 0; n < tree->node_count; ++n)
                if (tree->nodes[n] && tree->nodes[n]->meta_node_id == ids[member]) own[n] = 1;
        }
        t->match_count = static_cast<uint16_t>(members);
    }
    OCR_FREE(rows);
    // The id list can be longer than the tree. own holds only the tree's nodes, so positions past
    // them get 0 instead of reading into the next template's slice.
    if (t->node_flags)
        for (int32_t k = 0; k < m; ++k) t->node_flags[k] = k < tree->node_count ? own[k] : 0;
    // The clique search fails only for want of memory: reported, not taken
    // as a template without a consistent set.
    return rc == 0;
}

// The length of a template's slice in the shared flag array. The sizing pass and both later passes
// step by this value, so they must keep using the same function or the slices drift apart. Null
// templates and missing trees take no room.
int32_t NodesOf(const FormTemplate* t) { return t && t->tree && t->tree->node_count > 0 ? t->tree->node_count : 0; }

// The divisor of the score: template nodes that have connected strings and, when a list is given,
// are named in it.
int32_t UsableNodes(const LogicalTree* tree, const uint16_t* ids, uint32_t id_count) {
    int32_t usable = 0;
    for (int32_t i = 0; tree && i < tree->node_count; ++i) {
        const LogicalNode* n = tree->nodes[i];
        if (n && n->connected_count != 0 && (!id_count || Listed(ids, id_count, n->meta_node_id))) ++usable;
    }
    return usable;
}

// The mean of a sum: halves rounded away from zero (adding 0.5 before
// truncating would make a mean of -30 into -29).
int32_t Mean(int64_t sum, int32_t count) {
    // count must be above zero; MoveCopy returns before calling when nothing was counted. A sum of
    // -61 over 2 gives -30.5 and becomes -31.
    const double mean = static_cast<double>(sum) / count;
    return static_cast<int32_t>(mean < 0 ? mean - 0.5 : mean + 0.5);
}

// Moves the copy's strings by the mean displacement of the flagged nodes;
// flags holds one entry per node of the winner's tree.
void MoveCopy(LogicalTree* copy, const FormTemplate* winner, const int16_t* flags, const LogicalTree* page,
              uint32_t mode) {
    int64_t sum[6] = {};
    int32_t counted = 0;
    const LogicalTree* tree = winner->tree;
    for (int32_t i = 0; i < tree->node_count; ++i) {
        const LogicalNode* tn = tree->nodes[i];
        // Only nodes of the consistent set contribute, so a node that matched something elsewhere
        // on the page cannot pull the mean away.
        if (!tn || flags[i] != 1) continue;
        OcrBox tb{}, pb{};
        if (!NodeBox(tn, &tb)) continue;
        const LogicalNode* pn = nullptr;
        for (int32_t j = 0; page && j < page->node_count && !pn; ++j)
            if (page->nodes[j] && page->nodes[j]->meta_node_id == tn->meta_node_id) pn = page->nodes[j];
        if (!pn || !NodeBox(pn, &pb)) continue;
        if (!tb.x2 || !tb.y1 || !pb.x2 || !pb.y1) continue;
        const NodeDisplacement d = Displacement(tb, pb);
        const int32_t v[6] = {d.cx, d.cy, d.x1, d.y1, d.x2, d.y2};
        for (int i6 = 0; i6 < 6; ++i6) sum[i6] += v[i6];
        ++counted;
    }
    // Leaves the copy at the template's position when there is no displacement to average or the
    // mode has no rule for one.
    if (!counted || mode > 1) return;
    int32_t mean[6];
    for (int i = 0; i < 6; ++i) mean[i] = Mean(sum[i], counted);
    // Mode 1 takes the middle of the two corner means: 20 for x1 and 24 for x2 give a dx of 22.
    // One dx and one dy serve the whole copy.
    const int32_t dx = mode == 0 ? mean[0] : (mean[2] + mean[4]) / 2;
    const int32_t dy = mode == 0 ? mean[1] : (mean[3] + mean[5]) / 2;
    // Each string moves once, also when several nodes connect it.
    for (int32_t s = 0; s < copy->string_count; ++s) {
        LogicalString* str = copy->strings[s];
        if (!str) continue;
        bool connected = false;
        for (int32_t i = 0; i < copy->node_count && !connected; ++i) {
            const LogicalNode* n = copy->nodes[i];
            for (int32_t c = 0; n && c < n->connected_count && !connected; ++c) connected = n->connected[c] == str;
        }
        // Strings that no node connects keep their template position.
        if (!connected) continue;
        OcrBox& b = str->box;
        // Coordinates are unsigned 16 bit, so a negative result would wrap: 5 - 8 would be stored
        // as 65533. It is held at 0 instead.
        b.x1 = static_cast<uint16_t>(b.x1 - dx > 0 ? b.x1 - dx : 0);
        b.y1 = static_cast<uint16_t>(b.y1 - dy > 0 ? b.y1 - dy : 0);
        b.x2 = static_cast<uint16_t>(b.x2 - dx);
        b.y2 = static_cast<uint16_t>(b.y2 - dy);
    }
}

// Widens u to take in b. While any is false, u has no meaning yet and is simply replaced.
void Grow(OcrBox* u, bool* any, const OcrBox& b) {
    if (!*any) {
        *u = b;
        *any = true;
        return;
    }
    if (b.x1 < u->x1) u->x1 = b.x1;
    if (b.y1 < u->y1) u->y1 = b.y1;
    if (b.x2 > u->x2) u->x2 = b.x2;
    if (b.y2 > u->y2) u->y2 = b.y2;
}

// Returns the first of the two shares, so argument order matters: callers pass the container or
// character first and the string second.
int16_t ShareOf(const OcrBox& a, const OcrBox& b) {
    int16_t share_a = 0, share_b = 0;
    ls_rect_overlap_permille(ls_pack(a.x1, a.y1), ls_pack(a.x2, a.y2), ls_pack(b.x1, b.y1), ls_pack(b.x2, b.y2),
                             &share_a, &share_b);
    return share_a;
}

// The limit itself counts as near, while the comparison of displacements requires less than the
// same limit.
bool Near(int32_t a, int32_t b) { return std::abs(a - b) <= kFormConsistentDistance; }

// One agreeing corner is enough, so a box that has grown or shrunk from the opposite corner still
// matches.
bool CornerNear(const OcrBox& c, const OcrBox& s) {
    return (Near(c.x1, s.x1) && Near(c.y1, s.y1)) || (Near(c.x2, s.x2) && Near(c.y1, s.y1)) ||
           (Near(c.x1, s.x1) && Near(c.y2, s.y2)) || (Near(c.x2, s.x2) && Near(c.y2, s.y2));
}

// Fits each node's first string to the document's containers or characters.
void FitCopy(LogicalTree* copy, const DocumentStructure* doc) {
    for (int32_t i = 0; i < copy->node_count; ++i) {
        const LogicalNode* n = copy->nodes[i];
        if (!n || n->connected_count <= 0 || !n->connected || !n->connected[0]) continue;
        LogicalString* s = n->connected[0];
        OcrBox u{};
        bool any = false;
        // A cell string has to meet two tests, the overlap share and a near corner, so a container
        // that merely lies over it is not taken. All containers that pass are merged into one box.
        if (s->area_kind == kLogicalAreaCell) {
            for (uint32_t c = 0; c < doc->node_count; ++c) {
                const DocNode* node = doc->nodes[c];
                if (node && ShareOf(node->box, s->box) > 500 && CornerNear(node->box, s->box)) Grow(&u, &any, node->box);
            }
        } else if (s->area_kind == kLogicalAreaChars && n->kind == kLogicalNodeItem) {
            // Characters are tested by overlap alone. They are compared with the string's moved
            // box, which stays unchanged until the search ends, so the order of characters does
            // not affect the result.
            for (uint32_t c = 0; c < doc->node_count; ++c) {
                const DocNode* node = doc->nodes[c];
                for (uint32_t b = 0; node && b < node->block_count; ++b) {
                    const DocBlock* block = node->blocks[b];
                    for (uint32_t k = 0; block && k < block->char_count; ++k)
                        if (const DocChar* ch = block->chars[k]; ch && ShareOf(ch->box, s->box) > 500)
                            Grow(&u, &any, ch->box);
                }
            }
        }
        // Without a match the string keeps the box MoveCopy gave it.
        if (any && u.x2 && u.y2) s->box = u;
    }
}

char* Duplicate(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* out = static_cast<char*>(OCR_MALLOC(n));
    if (out) std::memcpy(out, text, n);
    return out;
}

// Leaves every pointer null and every count 0, the state TakeRead expects before it allocates anew
// and one that can be released without freeing twice.
void EmptyString(LogicalString* s) {
    for (uint32_t c = 0; s->chars && c < s->char_count; ++c) OCR_FREE(s->chars[c]);
    OCR_FREE(s->chars);
    s->chars = nullptr;
    s->char_count = 0;
    // The words point into the characters: they go with them.
    for (int32_t w = 0; s->words && w < s->word_count; ++w)
        if (s->words[w]) {
            // Frees the word's pointer array only; the characters it refers to were freed above
            // through the string.
            OCR_FREE(s->words[w]->chars);
            OCR_FREE(s->words[w]);
        }
    OCR_FREE(s->words);
    s->words = nullptr;
    s->word_count = 0;
    OCR_FREE(s->text);
    s->text = nullptr;
}

// The characters and text of a recognised area into the string; false
// without memory.
bool TakeRead(LogicalString* s, const DocumentStructure* found) {
    const uint32_t n = found->char_count;
    if (n == 0) return true;
    s->chars = static_cast<DocChar**>(OCR_CALLOC(n, sizeof(DocChar*)));
    // Each character writes at most two bytes, and the zeroed extra byte ends the text: 3
    // characters need 7 bytes.
    s->text = static_cast<char*>(OCR_CALLOC(2 * static_cast<size_t>(n) + 1, 1));
    if (!s->chars || !s->text) return false;
    size_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
        s->chars[i] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        if (!s->chars[i]) return false;
        // Raised with each allocation, so after a failure the string counts exactly the records
        // that exist and the copy can be released.
        s->char_count = i + 1;
        const DocChar* src = found->chars[i];
        // A missing source leaves a zeroed record and adds nothing to the text, which keeps chars
        // in step with the source array.
        if (!src) continue;
        logical_char_copy(*src, *s->chars[i]);
        const uint16_t code = src->result[0];
        if (code == 10 || code == 11 || code == 12 || code == 0xFFFE) {
            s->text[at++] = '\n';
        } else if (code == 0xFFFF || code == 0xFFFD) {
            s->text[at++] = '?';
        } else {
            // Two-byte codes are written high byte first: 0x82A0 becomes 0x82, 0xA0, while 0x0041
            // becomes the single byte 0x41.
            if (code >> 8) s->text[at++] = static_cast<char>(code >> 8);
            s->text[at++] = static_cast<char>(code & 0xFF);
        }
    }
    return true;
}

// Reads the data strings of the copy again from the page; false without
// memory.
bool ReadAgain(LogicalTree* copy, const DocumentInput* page, const DocumentOptions* options) {
    // The caller's records stay as given: the area, the two further words
    // and the layout mode change in copies.
    DocumentImage image{};
    // An unreadable image is not an error here: the copy goes back with the text it already has.
    if (!page->image || !document_image_read(page->image, &image)) return true;
    image.size = sizeof image;
    image.exclusions = nullptr;
    image.exclusion_count = 0;
    DocumentOptions opts{};
    document_options_read(options, &opts);
    opts.size = sizeof opts;
    opts.mode = 12;
    // Holds a pointer to image, so setting the region inside the loop is enough to aim the next
    // recognition at another string.
    const DocumentInput request{&image, page->chars, page->char_count};
    for (int32_t i = 0; i < copy->string_count; ++i) {
        LogicalString* s = copy->strings[i];
        if (!s) continue;
        // Strings whose first owner is an item node are not read from the page. They keep their
        // text, or take the keyword when they have none.
        if (s->owner_count > 0 && s->owners && s->owners[0] && s->owners[0]->kind == kLogicalNodeItem) {
            if ((!s->text || !*s->text) && s->keyword && *s->keyword) {
                // Duplicated before the old text is freed, so a failed allocation leaves the
                // string intact.
                char* text = Duplicate(s->keyword);
                if (!text) return false;
                OCR_FREE(s->text);
                s->text = text;
            }
            continue;
        }
        // Emptied before the attempt, so a data string that cannot be read ends up blank and does
        // not show the template's content as the page's.
        EmptyString(s);
        image.region[0] = s->box.x1;
        image.region[1] = s->box.y1;
        image.region[2] = s->box.x2;
        image.region[3] = s->box.y2;
        DocumentStructure* found = nullptr;
        // A failed recognition costs only this string; the others are still read. Only lack of
        // memory in this function's own copying stops the loop.
        if (recognize_layout_structure2(&request, &opts, &found) != 0 || !found) {
            if (found) free_document_structure(found, nullptr);
            continue;
        }
        const bool ok = TakeRead(s, found);
        // Released before ok is checked, so the early return does not leak it.
        free_document_structure(found, nullptr);
        if (!ok) return false;
    }
    return true;
}

// The tree's contents go first, then the record itself, which is allocated separately.
void ReleaseCopy(LogicalTree* copy) {
    logical_tree_release(copy);
    OCR_FREE(copy);
}

}  // namespace

// On success the caller owns the tree stored in result. A return of 0 with a null result means
// that templates were judged but none agreed well enough. Each compared template also gets its
// match_count, and its node_flags where it has them, whatever the outcome.
OCR_EXPORT uint32_t yobl_ocr_form_discrimination_by_logical_structure(void* page, void* options, void* document,
                                                                      uint32_t, void* page_tree, void* templates,
                                                                      uint32_t template_count, const uint16_t* meta_ids,
                                                                      uint32_t meta_id_count, uint32_t mode,
                                                                      void* result) {
    auto** out = static_cast<LogicalTree**>(result);
    // Cleared first, so every failing return leaves null behind.
    if (out) *out = nullptr;
    auto** list = static_cast<FormTemplate**>(templates);
    if (!list || template_count == 0) return kFormNoTemplate;
    const auto* page_logical = static_cast<const LogicalTree*>(page_tree);
    // Without an id list the count is ignored and whole trees are compared.
    if (!meta_ids) meta_id_count = 0;
    // The consistent sets by node position, every template's nodes in turn.
    size_t total = 0;
    for (uint32_t i = 0; i < template_count; ++i) total += static_cast<size_t>(NodesOf(list[i]));
    // At least one entry is requested, so a null here means lack of memory and not a set of empty
    // templates.
    auto* flags = static_cast<int16_t*>(OCR_CALLOC(total ? total : 1, sizeof(int16_t)));
    if (!flags) return kFormNoMemory;
    size_t at = 0;
    for (uint32_t i = 0; i < template_count; ++i) {
        if (list[i] && !CompareTemplate(list[i], flags + at, page_logical, meta_ids, meta_id_count, mode)) {
            OCR_FREE(flags);
            return kFormNoMemory;
        }
        at += static_cast<size_t>(NodesOf(list[i]));
    }
    // The best share of usable nodes in the consistent set; a template
    // without usable nodes cannot be judged and takes no part.
    const FormTemplate* winner = nullptr;
    const int16_t* winner_flags = nullptr;
    float best = 0.0f;
    at = 0;
    for (uint32_t i = 0; i < template_count; ++i) {
        const FormTemplate* t = list[i];
        const size_t from = at;
        at += static_cast<size_t>(NodesOf(t));
        if (!t || !t->tree) continue;
        const int32_t usable = UsableNodes(t->tree, meta_ids, meta_id_count);
        if (usable <= 0) continue;
        const float score = static_cast<float>(t->match_count) / static_cast<float>(usable);
        // Only a strictly higher score replaces the winner, so the earlier template keeps a tie
        // such as 2 of 3 against 4 of 6. The first judged template is taken even at 0, which
        // separates a poor match from having no usable template.
        if (!winner || score > best) {
            winner = t;
            winner_flags = flags + from;
            best = score;
        }
    }
    // No result below the share; the flags go once the copy is moved.
    uint32_t rc = 0;
    LogicalTree* copy = nullptr;
    // 2 of 3 nodes, about 0.667, is enough for a copy; 3 of 5, or 0.6, leaves rc at 0 and copy
    // null.
    if (!winner)
        rc = kFormNoTemplate;
    else if (best > 0.66 && !(copy = logical_tree_copy(winner->tree)))
        rc = kFormNoMemory;
    if (copy) MoveCopy(copy, winner, winner_flags, page_logical, mode);
    OCR_FREE(flags);
    if (!copy) return rc;
    // Comes after the move because fitting relies on overlap with the page's boxes. Reading comes
    // last so that it uses the fitted areas. Each step is skipped when its input is not given.
    if (document) FitCopy(copy, static_cast<const DocumentStructure*>(document));
    if (page && options &&
        !ReadAgain(copy, static_cast<const DocumentInput*>(page), static_cast<const DocumentOptions*>(options))) {
        ReleaseCopy(copy);
        return kFormNoMemory;
    }
    if (out)
        *out = copy;
    else
        ReleaseCopy(copy);
    return 0;
}
