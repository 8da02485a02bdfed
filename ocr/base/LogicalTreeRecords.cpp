// Deep copy and release of logical trees.
#include "ocr/base/LogicalTreeRecords.h"

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

// Null comes back both for a null source and when memory runs out. The callers test the source
// first, so for them a null result means out of memory.
char* Duplicate(const char* s) {
    if (!s) return nullptr;
    const size_t n = std::strlen(s) + 1;
    // The extra byte holds the terminator: "abc" takes 4 bytes.
    auto* out = static_cast<char*>(OCR_MALLOC(n));
    if (out) std::memcpy(out, s, n);
    return out;
}

// Position of p among list[0 .. count), -1 when it is not there.
template <typename T>
int32_t IndexOf(T* const* list, int64_t count, const T* p) {
    // A linear search by address. A null list is never entered and gives -1, and with duplicates
    // the first position wins.
    for (int64_t i = 0; list && i < count; ++i)
        if (list[i] == p) return static_cast<int32_t>(i);
    return -1;
}

// A new array of count entries translated from the source's positions in
// `from` to the same positions in `to`; false when out of memory or when an
// entry is not found. A zero count leaves *out null.
template <typename T>
bool Translate(T*** out, T* const* src, int64_t count, T* const* from, T* const* to, int64_t size) {
    *out = nullptr;
    // This test also keeps a negative count from becoming a huge size in the cast below. Counts
    // arrive as int64_t so that both the signed and the unsigned counts of the records fit.
    if (count <= 0 || !src) return true;
    auto** list = static_cast<T**>(OCR_CALLOC(static_cast<size_t>(count), sizeof(T*)));
    if (!list) return false;
    *out = list;
    // With from = {A, B, C}, to = {a, b, c} and src = {C, A}, the positions found are 2 and 0 and
    // the list becomes {c, a}.
    for (int64_t i = 0; i < count; ++i) {
        const int32_t at = IndexOf(from, size, src[i]);
        // The partly filled array is already stored in *out, so it belongs to the record and the
        // release of the failed tree frees it.
        if (at < 0) return false;
        list[i] = to[at];
    }
    return true;
}

// Fills the zeroed node dn from sn. Both trees are needed because a link is carried over by its
// position: the node at s.nodes[i] corresponds to the one at d.nodes[i], and strings pair up the
// same way. On false, dn is left half filled for logical_tree_release.
bool CopyNode(const LogicalTree& s, LogicalTree& d, const LogicalNode& sn, LogicalNode& dn) {
    dn.attribute = sn.attribute;
    dn.kind = sn.kind;
    if (sn.parent) {
        const int32_t at = IndexOf(s.nodes, s.node_count, sn.parent);
        if (at < 0) return false;
        dn.parent = d.nodes[at];
    }
    if (!Translate(&dn.children, sn.children, sn.child_count, s.nodes, d.nodes, s.node_count)) return false;
    // The count follows the array that was really made: a source with a count of 3 but a null
    // array gives a count of 0.
    dn.child_count = dn.children ? sn.child_count : 0;
    if (sn.candidate_count > 0 && sn.candidates) {
        dn.candidates = static_cast<LogicalCandidate**>(OCR_CALLOC(sn.candidate_count, sizeof(LogicalCandidate*)));
        if (!dn.candidates) return false;
        // Set before the groups are made, so that a failure inside the loop still lets the release
        // reach the groups already stored.
        dn.candidate_count = sn.candidate_count;
        for (uint32_t g = 0; g < sn.candidate_count; ++g) {
            const LogicalCandidate* sg = sn.candidates[g];
            // A missing group keeps its place as a null entry, so the positions of the other
            // groups do not shift.
            if (!sg) continue;
            auto* dg = static_cast<LogicalCandidate*>(OCR_CALLOC(1, sizeof(LogicalCandidate)));
            if (!dg) return false;
            dn.candidates[g] = dg;
            if (!Translate(&dg->strings, sg->strings, sg->count, s.strings, d.strings, s.string_count)) return false;
            dg->count = dg->strings ? sg->count : 0;
        }
    }
    // This makes a separate array even where the source shares one with its first group. The
    // release tells the two cases apart by comparing addresses.
    if (!Translate(&dn.connected, sn.connected, sn.connected_count, s.strings, d.strings, s.string_count)) return false;
    dn.connected_count = dn.connected ? sn.connected_count : 0;
    dn.node_id = sn.node_id;
    dn.meta_node_id = sn.meta_node_id;
    if (sn.meta_node_name && !(dn.meta_node_name = Duplicate(sn.meta_node_name))) return false;
    dn.link_id = sn.link_id;
    if (sn.link_name && !(dn.link_name = Duplicate(sn.link_name))) return false;
    return true;
}

}  // namespace

// Copies field by field instead of assigning the record, because an assignment would also carry
// over the line link, which points into the source's words.
void logical_char_copy(const DocChar& s, DocChar& d) {
    d.direction = s.direction;
    std::memcpy(d.result, s.result, sizeof d.result);
    d.reserved = s.reserved;
    d.result_word = s.result_word;
    d.box = s.box;
    d.extent_box = s.extent_box;
    d.reserved2 = s.reserved2;
    d.char_size = s.char_size;
}

namespace {

// Fills the zeroed string ds from ss. The characters must be copied before the words, since the
// words' arrays are translated into ds.chars. The cell fields are not touched and stay zero.
bool CopyString(const LogicalTree& s, LogicalTree& d, const LogicalString& ss, LogicalString& ds) {
    ds.area_kind = ss.area_kind;
    ds.box = ss.box;
    if (ss.text && !(ds.text = Duplicate(ss.text))) return false;
    if (ss.char_count > 0 && ss.chars) {
        ds.chars = static_cast<DocChar**>(OCR_CALLOC(ss.char_count, sizeof(DocChar*)));
        if (!ds.chars) return false;
        ds.char_count = ss.char_count;
        for (uint32_t i = 0; i < ss.char_count; ++i) {
            if (!ss.chars[i]) continue;
            ds.chars[i] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
            if (!ds.chars[i]) return false;
            logical_char_copy(*ss.chars[i], *ds.chars[i]);
        }
    }
    if (ss.word_count > 0 && ss.words) {
        ds.words = static_cast<DocLine**>(OCR_CALLOC(static_cast<size_t>(ss.word_count), sizeof(DocLine*)));
        if (!ds.words) return false;
        ds.word_count = ss.word_count;
        for (int32_t w = 0; w < ss.word_count; ++w) {
            const DocLine* sw = ss.words[w];
            if (!sw) continue;
            auto* dw = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
            if (!dw) return false;
            ds.words[w] = dw;
            dw->direction = sw->direction;
            dw->box = sw->box;
            dw->char_size = sw->char_size;
            // A word's characters must be among the string's own; one that is not found fails the
            // whole copy.
            if (!Translate(&dw->chars, sw->chars, sw->char_count, ss.chars, ds.chars, ss.char_count)) return false;
            dw->char_count = dw->chars ? sw->char_count : 0;
        }
        // Each copied character links the copied word that its source links.
        for (uint32_t i = 0; i < ss.char_count; ++i) {
            // A character without a word keeps the null link of its zeroed record.
            if (!ss.chars[i] || !ss.chars[i]->line) continue;
            const int32_t at = IndexOf(ss.words, ss.word_count, ss.chars[i]->line);
            if (at < 0) return false;
            ds.chars[i]->line = ds.words[at];
        }
    }
    if (ss.keyword && !(ds.keyword = Duplicate(ss.keyword))) return false;
    ds.keyword_length = ss.keyword_length;
    if (!Translate(&ds.owners, ss.owners, ss.owner_count, s.nodes, d.nodes, s.node_count)) return false;
    ds.owner_count = ds.owners ? ss.owner_count : 0;
    ds.mark = ss.mark;
    ds.meta_string_no = ss.meta_string_no;
    ds.meta_id_no = ss.meta_id_no;
    return true;
}

// Works on a tree at any stage of the copy, because arrays and records start zeroed and the
// release skips null entries. The record is freed separately, as the release leaves it to its
// owner.
LogicalTree* Fail(LogicalTree* t) {
    logical_tree_release(t);
    OCR_FREE(t);
    return nullptr;
}

}  // namespace

// Works in two passes: first an empty record for each node and string, then their contents. Nodes
// link to each other in any order, and nodes and strings link both ways, so each target address
// must exist before a link is translated.
LogicalTree* logical_tree_copy(const LogicalTree* s) {
    if (!s) return nullptr;
    auto* d = static_cast<LogicalTree*>(OCR_CALLOC(1, sizeof(LogicalTree)));
    if (!d) return nullptr;
    if (s->node_count > 0 && s->nodes) {
        d->nodes = static_cast<LogicalNode**>(OCR_CALLOC(static_cast<size_t>(s->node_count), sizeof(LogicalNode*)));
        if (!d->nodes) return Fail(d);
        // Published before the records are made, so that Fail can free those made so far.
        d->node_count = s->node_count;
        for (int32_t i = 0; i < s->node_count; ++i)
            if (!(d->nodes[i] = static_cast<LogicalNode*>(OCR_CALLOC(1, sizeof(LogicalNode))))) return Fail(d);
    }
    if (s->string_count > 0 && s->strings) {
        d->strings =
            static_cast<LogicalString**>(OCR_CALLOC(static_cast<size_t>(s->string_count), sizeof(LogicalString*)));
        if (!d->strings) return Fail(d);
        d->string_count = s->string_count;
        for (int32_t i = 0; i < s->string_count; ++i)
            if (!(d->strings[i] = static_cast<LogicalString*>(OCR_CALLOC(1, sizeof(LogicalString))))) return Fail(d);
    }
    // A tree without nodes, or whose root is not in its list, ends here with a null result.
    const int32_t root = s->root ? IndexOf(s->nodes, s->node_count, s->root) : -1;
    if (root < 0 || !d->nodes) return Fail(d);
    d->root = d->nodes[root];
    d->reserved = s->reserved;
    for (int32_t i = 0; i < s->node_count; ++i)
        if (s->nodes[i] && !CopyNode(*s, *d, *s->nodes[i], *d->nodes[i])) return Fail(d);
    for (int32_t i = 0; i < s->string_count; ++i)
        if (s->strings[i] && !CopyString(*s, *d, *s->strings[i], *d->strings[i])) return Fail(d);
    return d;
}

void logical_tree_release(LogicalTree* t) {
    if (!t) return;
    // Walks the flat list and not the child links, so each listed node is freed from its own slot
    // and its children array is freed without following it.
    for (int32_t i = 0; t->nodes && i < t->node_count; ++i) {
        LogicalNode* n = t->nodes[i];
        if (!n) continue;
        OCR_FREE(n->children);
        // A built tree's connected array is its first group's; a copy's is its
        // own. The array is released once either way.
        bool shared = false;
        for (uint32_t g = 0; n->candidates && g < n->candidate_count; ++g) {
            LogicalCandidate* group = n->candidates[g];
            if (!group) continue;
            // Must be decided before the group's array is freed and remembered across the groups.
            // The null test keeps an empty group from counting as a match for a null connected
            // array.
            shared = shared || (group->strings && group->strings == n->connected);
            OCR_FREE(group->strings);
            OCR_FREE(group);
        }
        OCR_FREE(n->candidates);
        if (!shared) OCR_FREE(n->connected);
        n->connected = nullptr;
        n->connected_count = 0;
        OCR_FREE(n->meta_node_name);
        OCR_FREE(n->link_name);
        OCR_FREE(n);
        t->nodes[i] = nullptr;
    }
    OCR_FREE(t->nodes);
    // Cleared pointers and counts make a second release of the same tree do nothing.
    t->nodes = nullptr;
    t->node_count = 0;
    t->root = nullptr;
    for (int32_t i = 0; t->strings && i < t->string_count; ++i) {
        LogicalString* s = t->strings[i];
        if (!s) continue;
        OCR_FREE(s->keyword);
        OCR_FREE(s->text);
        // The characters are freed here through the string's list; the words below give up just
        // their pointer arrays.
        for (uint32_t c = 0; s->chars && c < s->char_count; ++c) OCR_FREE(s->chars[c]);
        OCR_FREE(s->chars);
        for (int32_t w = 0; s->words && w < s->word_count; ++w) {
            if (!s->words[w]) continue;
            OCR_FREE(s->words[w]->chars);
            OCR_FREE(s->words[w]);
        }
        OCR_FREE(s->words);
        OCR_FREE(s->cells);
        // The nodes this array points at are already freed by now, so its entries must not be
        // followed.
        OCR_FREE(s->owners);
        OCR_FREE(s);
        t->strings[i] = nullptr;
    }
    OCR_FREE(t->strings);
    t->strings = nullptr;
    t->string_count = 0;
}
