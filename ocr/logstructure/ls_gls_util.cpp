// The editing exports of the meta logical structure and the learning of an
// item-data pair's position ranges.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsMetaStructure.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/LsSecondGen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Result codes: kMissing for an absent or unusable argument or an id that is not found, kNoMemory
// for a failed allocation. 0 is success, and codes from called routines are passed on as they are.
constexpr uint32_t kMissing = 0x10000, kNoMemory = 0x10001;

// Appends one entry to a pointer list.
template <class T>
bool Append(T**& list, int32_t& count, T* entry) {
    // The result goes into a separate variable because a failed realloc leaves the old block
    // valid: list and count then still describe the old content, and entry still belongs to the
    // caller.
    auto* grown = static_cast<T**>(OCR_REALLOC(list, sizeof(T*) * static_cast<size_t>(count + 1)));
    if (!grown) return false;
    list = grown;
    list[count++] = entry;
    return true;
}

// Makes room for more entries of a pointer list; the count stays.
template <class T>
bool Reserve(T**& list, int32_t count, int32_t more) {
    // With the room reserved, the caller can write the next entries by index without a step that
    // can fail. On an empty list this creates an array while the count is still 0.
    auto* grown = static_cast<T**>(OCR_REALLOC(list, sizeof(T*) * static_cast<size_t>(count + more)));
    if (!grown) return false;
    list = grown;
    return true;
}

// Removes the entry at i; later entries move down, the list shrinks and is
// freed when it becomes empty.
template <class T>
void RemoveAt(T**& list, int32_t& count, int32_t i) {
    // i must be a valid index. With count 4 and i 1, two pointers move down one place and the
    // count becomes 3.
    std::memmove(list + i, list + i + 1, sizeof(T*) * static_cast<size_t>(count - i - 1));
    if (--count == 0) {
        OCR_FREE(list);
        list = nullptr;
        return;
    }
    // A failed shrink does no harm: the larger block still holds the remaining entries and stays
    // in use.
    if (auto* shrunk = static_cast<T**>(OCR_REALLOC(list, sizeof(T*) * static_cast<size_t>(count)))) list = shrunk;
}

// Compares addresses and stops at the first match; an entry that is not in the list changes
// nothing.
template <class T>
void RemoveFirst(T**& list, int32_t& count, const T* entry) {
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == entry) return RemoveAt(list, count, i);
}

template <class T>
bool Contains(T* const* list, int32_t count, const T* entry) {
    return list && std::find(list, list + count, entry) != list + count;
}

char* CopyText(const char* text, const char* suffix = "") {
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    auto* out = static_cast<char*>(OCR_MALLOC(n + m + 1));
    if (!out) return nullptr;
    std::memcpy(out, text, n);
    // Copying m + 1 bytes brings the suffix's terminator along, also when the suffix is empty.
    // "Total" with "(Data)" takes 5 + 6 + 1 = 12 bytes.
    std::memcpy(out + n, suffix, m + 1);
    return out;
}

template <class T>
void FreeBlock(T*& p) {
    OCR_FREE(p);
    p = nullptr;
}

// Releases the patterns of one data record, its parameters and clears its owner.
void ReleaseData(MetaLogicalData& d) {
    // The record is an element of its string's or class's array, so it is emptied here and the
    // caller frees the array. Partly built records are accepted, which the failure paths of
    // MakeNode rely on.
    d.owner = nullptr;
    if (MetaDataPatterns* p = d.patterns) {
        for (int32_t k = 0; p->patterns && k < p->pattern_count; ++k) {
            DataCharInfo& c = p->patterns[k];
            FreeBlock(c.pattern);
            FreeBlock(c.kinds);
            FreeBlock(c.codes);
            c.kind_count = c.code_count = 0;
        }
        FreeBlock(p->patterns);
        p->pattern_count = 0;
        FreeBlock(d.patterns);
    }
    ls_params_clear(&d.params);
}

// Releases everything one string owns; the record itself stays.
void ReleaseString(MetaString* s) {
    s->owner = nullptr;
    // Data and items are stored by value in one array each, so what the elements own must go
    // before the arrays, or those texts and patterns would be lost.
    for (int32_t k = 0; s->data && k < s->data_count; ++k) ReleaseData(s->data[k]);
    for (int32_t k = 0; s->items && k < s->item_count; ++k) {
        MetaLogicalItem& it = s->items[k];
        it.owner = nullptr;
        FreeBlock(it.text);
        ls_params_clear(&it.params);
    }
    FreeBlock(s->data);
    FreeBlock(s->items);
    s->data_count = s->item_count = 0;
    ls_params_clear(&s->params);
}

// Deletes one string of a node, from both the node's and the structure's lists.
void DeleteString(MetaLogicalStructure* meta, MetaNode* node, MetaString* s) {
    ReleaseString(s);
    RemoveFirst(meta->strings, meta->string_count, s);
    OCR_FREE(s);
    // Walks backwards so that a removal, which moves later entries down, cannot make the scan skip
    // one. Repeated entries for the same string are removed as well.
    for (int32_t i = node->string_count - 1; i >= 0; --i)
        if (node->strings[i] == s) RemoveAt(node->strings, node->string_count, i);
}

// Empties n depth first, taking its descendants and their strings out of the structure's flat
// lists too. n itself stays allocated and listed; the caller unlinks and frees it.
void DeleteSubtree(MetaLogicalStructure* meta, MetaNode* n) {
    while (n->child_count > 0) {
        // Index 0 is taken each time because RemoveAt moves the next child into that place and
        // lowers the count that ends the loop.
        MetaNode* child = n->children[0];
        DeleteSubtree(meta, child);
        RemoveFirst(meta->nodes, meta->node_count, child);
        OCR_FREE(child);
        RemoveAt(n->children, n->child_count, 0);
    }
    FreeBlock(n->children);
    while (n->string_count > 0) DeleteString(meta, n, n->strings[0]);
    FreeBlock(n->strings);
    ls_params_clear(&n->params);
    FreeBlock(n->name);
}

// Searches from the end, so when several nodes share an id the one added last is found. The root
// made by make_root_node has id 0 from its zeroed record.
MetaNode* LastWithId(const MetaLogicalStructure* meta, int32_t id) {
    for (int32_t i = meta->node_count - 1; i >= 0; --i)
        if (meta->nodes[i] && meta->nodes[i]->id == id) return meta->nodes[i];
    return nullptr;
}

// Copies the defaults into a parameter record that holds nothing yet.
uint32_t Defaults(const MetaLogicalStructure* meta, LsParams2* to) { return ls_params_copy(&meta->defaults, to); }

// Replaces a parameter record by a copy of the given one.
uint32_t Replace(LsParams2* to, const LsParams2* from) {
    // Both pointers are tested before the clear, so a missing source leaves the old parameters
    // untouched. The source must be a different record, because the target is emptied before the
    // copy.
    if (!to || !from) return kMissing;
    ls_params_clear(to);
    return ls_params_copy(from, to);
}

// r is carried through the recursion, so the first failure stops all further work. The Contains
// tests keep a node or string that is already listed from being entered twice.
void RegisterNode(MetaLogicalStructure* meta, MetaNode* n, uint32_t& r) {
    if (r) return;
    if (!Contains(meta->nodes, meta->node_count, n) && !Append(meta->nodes, meta->node_count, n)) {
        r = kNoMemory;
        return;
    }
    for (int32_t k = 0; k < n->string_count; ++k)
        if (!Contains(meta->strings, meta->string_count, n->strings[k]) &&
            !Append(meta->strings, meta->string_count, n->strings[k])) {
            r = kNoMemory;
            return;
        }
    for (int32_t k = 0; k < n->child_count; ++k) RegisterNode(meta, n->children[k], r);
}

// The first string of a recognised node's first candidate group.
const LogicalString* FirstString(const LogicalNode* n) {
    // Each link of the chain may be absent; callers get null for any gap and turn it into
    // kMissing.
    if (!n || !n->candidates || n->candidate_count == 0 || !n->candidates[0]) return nullptr;
    const LogicalCandidate* g = n->candidates[0];
    return g->strings && g->count > 0 ? g->strings[0] : nullptr;
}

// A new node with one string: an item string with one keyword text, or a
// data string with the wildcard pattern. Defaults go into every record.
uint32_t MakeNode(const MetaLogicalStructure* meta, uint32_t kind, int32_t id, const char* name, const char* suffix,
                  const char* item_text, MetaNode** out) {
    *out = nullptr;
    // The zeroed record has null pointers and 0 counts, so the release code can handle it at any
    // stage. It is handed out at once, and on failure the caller must pass the partial node to
    // DropNode.
    auto* n = static_cast<MetaNode*>(OCR_CALLOC(1, sizeof(MetaNode)));
    if (!n) return kNoMemory;
    *out = n;
    n->kind = kind;
    n->id = id;
    if (!(n->name = CopyText(name, suffix))) return kNoMemory;
    auto* s = static_cast<MetaString*>(OCR_CALLOC(1, sizeof(MetaString)));
    if (!s) return kNoMemory;
    // Until this append succeeds, s cannot be reached from the node, so it is freed on the spot.
    // Afterwards DropNode finds it through the strings list.
    if (!Append(n->strings, n->string_count, s)) {
        OCR_FREE(s);
        return kNoMemory;
    }
    s->owner = n;
    // Kind 0 builds an item string with one text; the other kind builds a data string with one
    // pattern. The kind also decides which record receives the third copy of the defaults.
    if (kind == 0) {
        s->flags = 1;
        if (!(s->items = static_cast<MetaLogicalItem*>(OCR_CALLOC(1, sizeof(MetaLogicalItem))))) return kNoMemory;
        s->item_count = 1;
        s->items[0].owner = s;
        if (!(s->items[0].text = CopyText(item_text))) return kNoMemory;
    } else {
        if (!(s->data = static_cast<MetaLogicalData*>(OCR_CALLOC(1, sizeof(MetaLogicalData))))) return kNoMemory;
        s->data_count = 1;
        MetaLogicalData& d = s->data[0];
        d.owner = s;
        if (!(d.patterns = static_cast<MetaDataPatterns*>(OCR_CALLOC(1, sizeof(MetaDataPatterns))))) return kNoMemory;
        if (!(d.patterns->patterns = static_cast<DataCharInfo*>(OCR_CALLOC(1, sizeof(DataCharInfo)))))
            return kNoMemory;
        // The count is set before the pattern's own blocks are allocated, so that ReleaseData
        // visits this entry even if one of the next allocations fails.
        d.patterns->pattern_count = 1;
        DataCharInfo& c = d.patterns->patterns[0];
        if (!(c.pattern = CopyText("*"))) return kNoMemory;
        if (!(c.kinds = static_cast<uint8_t*>(OCR_MALLOC(1)))) return kNoMemory;
        c.kinds[0] = 8;
        c.kind_count = 1;
    }
    uint32_t r = Defaults(meta, &n->params);
    if (!r) r = Defaults(meta, &s->params);
    if (!r) r = Defaults(meta, kind == 0 ? &s->items[0].params : &s->data[0].params);
    return r;
}

// Frees a node made by MakeNode that never joined the structure.
void DropNode(MetaNode* n) {
    // Works on the node alone: the child array is freed but not the children, and the structure's
    // lists are not touched. A node that is already listed there must go through DeleteSubtree
    // instead.
    if (!n) return;
    for (int32_t k = 0; k < n->string_count; ++k) {
        ReleaseString(n->strings[k]);
        OCR_FREE(n->strings[k]);
    }
    OCR_FREE(n->strings);
    OCR_FREE(n->children);
    ls_params_clear(&n->params);
    OCR_FREE(n->name);
    OCR_FREE(n);
}

// Links a new node under its parent and into the structure's lists.
uint32_t Attach(MetaLogicalStructure* meta, MetaNode* parent, MetaNode* n) {
    // The order matters to ls_meta_add_node: parent's children first, then the node list, then the
    // strings. Nothing is undone here on failure; that caller tests the node list to see how far
    // the linking got.
    n->parent = parent;
    if (!Append(parent->children, parent->child_count, n)) return kNoMemory;
    if (!Append(meta->nodes, meta->node_count, n)) return kNoMemory;
    for (int32_t k = 0; k < n->string_count; ++k)
        if (!Append(meta->strings, meta->string_count, n->strings[k])) return kNoMemory;
    return 0;
}

}  // namespace

// Gives the next free multiple of ten above the highest item id: 0 gives 10, 27 gives 30, 30 gives
// 40. Data nodes are not counted, so an item 40 with its data node 41 is followed by 50. A null
// structure gives 10.
int32_t ls_meta_next_id(const MetaLogicalStructure* meta) {
    int32_t top = 0;
    for (int32_t i = 0; meta && i < meta->node_count; ++i) {
        const MetaNode* n = meta->nodes[i];
        if (n && n->attribute == 0 && n->kind == 0) top = std::max(top, n->id);
    }
    return top / 10 * 10 + 10;
}

// The structure is handed out before it is complete, so after a failure past that point the caller
// still holds a partial one and has to release it.
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_make_root_node(MetaLogicalStructure** out,
                                                                   const LsParams2* defaults) {
    if (!out || !defaults) return kMissing;
    *out = nullptr;
    auto* meta = static_cast<MetaLogicalStructure*>(OCR_CALLOC(1, sizeof(MetaLogicalStructure)));
    if (!meta) return kNoMemory;
    *out = meta;
    auto* root = static_cast<MetaNode*>(OCR_CALLOC(1, sizeof(MetaNode)));
    if (!root) return kNoMemory;
    // The root is entered in the node list before anything else is done with it, so from then on
    // it is reachable through the structure; if the append fails it is freed here.
    if (!Append(meta->nodes, meta->node_count, root)) {
        OCR_FREE(root);
        return kNoMemory;
    }
    meta->root = root;
    if (!(root->name = CopyText("root"))) return kNoMemory;
    // The defaults are copied twice, once as the source for later nodes and once as the root's own
    // parameters, so editing one does not change the other.
    const uint32_t r = ls_params_copy(defaults, &meta->defaults);
    return r ? r : ls_params_copy(defaults, &root->params);
}

// The string joins both lists and is freed by DeleteString later, so it must come from the tracked
// allocator. Its owner field is left as the caller set it.
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_add_string(MetaLogicalStructure* meta, MetaNode* node,
                                                               MetaString* string) {
    if (!meta || !node || !string) return kMissing;
    if (!Append(node->strings, node->string_count, string)) return kNoMemory;
    if (!Append(meta->strings, meta->string_count, string)) return kNoMemory;
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_delete_string(MetaLogicalStructure* meta, MetaNode* node,
                                                                  MetaString* string) {
    // The membership test comes first because DeleteString frees the string without checking; a
    // string of another node is refused with kMissing.
    if (!meta || !node || !string || !Contains(node->strings, node->string_count, string)) return kMissing;
    DeleteString(meta, node, string);
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_add_logical_item(MetaString* string, const char* text) {
    if (!string || !text) return kMissing;
    // Items are stored by value, so growing the array may move it. Pointers to earlier items of
    // this string must not be kept across this call.
    auto* grown = static_cast<MetaLogicalItem*>(
        OCR_REALLOC(string->items, sizeof(MetaLogicalItem) * static_cast<size_t>(string->item_count + 1)));
    if (!grown) return kNoMemory;
    string->items = grown;
    MetaLogicalItem& it = grown[string->item_count];
    // The grown part holds arbitrary bytes. Zeroing it gives the item an empty parameter record;
    // the structure's defaults are not copied in here.
    std::memset(&it, 0, sizeof it);
    // The count goes up only after the text has been copied, so on failure the string still shows
    // its old items.
    if (!(it.text = CopyText(text))) return kNoMemory;
    it.owner = string;
    ++string->item_count;
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_add_logical_data(MetaString* string,
                                                                     const DataCharInfo* patterns, int32_t count) {
    // A count of 0 is valid, with or without a pattern pointer, and yields a data record whose
    // pattern list is empty.
    if (!string || count < 0 || (count > 0 && !patterns)) return kMissing;
    auto* grown = static_cast<MetaLogicalData*>(
        OCR_REALLOC(string->data, sizeof(MetaLogicalData) * static_cast<size_t>(string->data_count + 1)));
    if (!grown) return kNoMemory;
    string->data = grown;
    MetaLogicalData& d = grown[string->data_count];
    std::memset(&d, 0, sizeof d);
    d.owner = string;
    // Here the count is raised before the patterns are built. The zeroed record is already valid
    // for ReleaseData, so a later failure leaves a partial record that is still released with its
    // string.
    ++string->data_count;
    if (!(d.patterns = static_cast<MetaDataPatterns*>(OCR_CALLOC(1, sizeof(MetaDataPatterns))))) return kNoMemory;
    if (count == 0) return 0;
    if (!(d.patterns->patterns = static_cast<DataCharInfo*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(DataCharInfo)))))
        return kNoMemory;
    // Set before the copying for the same reason: entries not yet filled are zeroed and can be
    // released.
    d.patterns->pattern_count = count;
    for (int32_t k = 0; k < count; ++k) {
        const DataCharInfo& from = patterns[k];
        DataCharInfo& to = d.patterns->patterns[k];
        to.min_length = from.min_length;
        to.max_length = from.max_length;
        if (from.pattern && !(to.pattern = CopyText(from.pattern))) return kNoMemory;
        // An array is copied only if it has both a pointer and a positive count, and the count is
        // stored after the copy. A positive count in the new record therefore means that its array
        // exists.
        if (from.kinds && from.kind_count > 0) {
            if (!(to.kinds = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(from.kind_count)))))
                return kNoMemory;
            std::memcpy(to.kinds, from.kinds, static_cast<size_t>(from.kind_count));
            to.kind_count = from.kind_count;
        }
        if (from.codes && from.code_count > 0) {
            // Codes are 16-bit values, so the copy is sized in bytes: 3 codes take 6 bytes.
            const size_t bytes = sizeof(uint16_t) * static_cast<size_t>(from.code_count);
            if (!(to.codes = static_cast<uint16_t*>(OCR_MALLOC(bytes)))) return kNoMemory;
            std::memcpy(to.codes, from.codes, bytes);
            to.code_count = from.code_count;
        }
    }
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_default_attribute(MetaLogicalStructure* meta,
                                                                           const LsParams2* params) {
    // Affects nodes made later. Existing nodes, strings, items and data hold their own copies and
    // keep them.
    return meta ? Replace(&meta->defaults, params) : kMissing;
}
// Replaces the node's own record; its strings, items, data and child nodes keep theirs.
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_node_attribute(MetaNode* node, const LsParams2* params) {
    return node ? Replace(&node->params, params) : kMissing;
}
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_string_attribute(MetaString* string,
                                                                          const LsParams2* params) {
    return string ? Replace(&string->params, params) : kMissing;
}
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_logical_item_attribute(MetaLogicalItem* item,
                                                                                const LsParams2* params) {
    return item ? Replace(&item->params, params) : kMissing;
}
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_edit_logical_data_attribute(MetaLogicalData* data,
                                                                                const LsParams2* params) {
    return data ? Replace(&data->params, params) : kMissing;
}

// Moves the nodes below the root of sub under a node of meta rather than copying them. On success
// sub is left as an empty record, which the caller still has to free.
OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_add_subtree(MetaLogicalStructure* meta, MetaLogicalStructure* sub,
                                                                int32_t parent_id) {
    if (!meta || !sub || !sub->root || meta == sub) return kMissing;
    MetaNode* parent = LastWithId(meta, parent_id);
    if (!parent) return kMissing;
    // The base is a multiple of ten, so the last digit of each id survives and pairs stay
    // together: with base 40, the ids 10 and 11 become 50 and 51. sub's root is left out because
    // it does not move.
    const int32_t base = ls_meta_next_id(meta);
    for (int32_t i = 0; i < sub->node_count; ++i)
        if (sub->nodes[i] && sub->nodes[i] != sub->root) sub->nodes[i]->id += base;
    MetaNode* sroot = sub->root;
    if (sroot->child_count > 0) {
        // One growth makes room for the whole set of children, so the loop that moves them and
        // changes their parent cannot fail halfway.
        auto* grown = static_cast<MetaNode**>(
            OCR_REALLOC(parent->children, sizeof(MetaNode*) * static_cast<size_t>(parent->child_count + sroot->child_count)));
        if (!grown) return kNoMemory;
        parent->children = grown;
        for (int32_t k = 0; k < sroot->child_count; ++k) {
            MetaNode* child = sroot->children[k];
            child->parent = parent;
            parent->children[parent->child_count++] = child;
        }
        uint32_t r = 0;
        // Runs after the relinking and enters each moved child with its descendants and their
        // strings in meta's flat lists, through which later searches and deletions find them.
        for (int32_t k = 0; k < sroot->child_count; ++k) RegisterNode(meta, sroot->children[k], r);
        if (r) return r;
    }
    // The sub-structure's root goes; its other nodes and strings now belong to the structure.
    FreeBlock(sroot->children);
    sroot->child_count = 0;
    FreeBlock(sroot->name);
    // Strings attached to sub's root itself were not registered with meta, so they are released
    // together with that root.
    for (int32_t k = 0; k < sroot->string_count; ++k) {
        ReleaseString(sroot->strings[k]);
        OCR_FREE(sroot->strings[k]);
    }
    FreeBlock(sroot->strings);
    sroot->string_count = 0;
    ls_params_clear(&sroot->params);
    OCR_FREE(sroot);
    sub->root = nullptr;
    // Just the pointer arrays are freed here; the nodes and strings they listed live on in meta.
    FreeBlock(sub->nodes);
    sub->node_count = 0;
    FreeBlock(sub->strings);
    sub->string_count = 0;
    // Classes are not carried over to meta, so they are released in full: first what each data
    // record owns, then the array, the name and the class.
    for (int32_t k = 0; sub->classes && k < sub->class_count; ++k) {
        MetaClass* c = sub->classes[k];
        if (!c) continue;
        for (int32_t j = 0; c->data && j < c->data_count; ++j) ReleaseData(c->data[j]);
        OCR_FREE(c->data);
        OCR_FREE(c->name);
        OCR_FREE(c);
    }
    FreeBlock(sub->classes);
    sub->class_count = 0;
    ls_params_clear(&sub->defaults);
    return 0;
}

// Adds a single node under parent. An item node takes its name and text from the first keyword of
// from; a data node does not use from and is named after the parent, so parent "Total" gives
// "Total(Data)".
uint32_t ls_meta_add_node(MetaLogicalStructure* meta, MetaNode* parent, const LogicalNode* from, uint32_t kind,
                          MetaNode** out) {
    if (out) *out = nullptr;
    if (!meta || !parent || kind > 1) return kMissing;
    const LogicalString* s = FirstString(from);
    if (kind == 0 && (!s || !s->keyword)) return kMissing;
    const int32_t id = ls_meta_next_id(meta);
    MetaNode* n = nullptr;
    // The data id is one above the next item id. If the highest item is 30, id is 40 and the data
    // node gets 41.
    uint32_t r = kind == 0 ? MakeNode(meta, 0, id, s->keyword, "", s->keyword, &n)
                           : MakeNode(meta, 1, id + 1, parent->name ? parent->name : "", "(Data)", nullptr, &n);
    if (!r) r = Attach(meta, parent, n);
    // If the node did not reach the node list, it is unlinked from the parent and dropped, and
    // null is returned in out. If it is already listed it belongs to the structure, so it stays
    // and is returned along with the error.
    if (r && n && !Contains(meta->nodes, meta->node_count, n)) {
        RemoveFirst(parent->children, parent->child_count, n);
        DropNode(n);
        n = nullptr;
    }
    if (out) *out = n;
    return r;
}

OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_partial_adding_tuple(const LsCellLayout* layout,
                                                                         MetaLogicalStructure* meta,
                                                                         const LogicalNode* item,
                                                                         const LogicalNode* data, int32_t parent_id) {
    if (!meta) return kMissing;
    const LogicalString* is = FirstString(item);
    // The data side needs a first string as well: no text is taken from it, but its box is needed
    // for learning the position at the end.
    if (!is || !is->keyword || !FirstString(data)) return kMissing;
    MetaNode* parent = LastWithId(meta, parent_id);
    if (!parent) return kMissing;
    const int32_t id = ls_meta_next_id(meta);
    MetaNode* in = nullptr;
    MetaNode* dn = nullptr;
    // Both ids come from one value, so item and data are neighbours, such as 40 and 41. Asking for
    // a new id after the item had joined would give 50.
    uint32_t r = MakeNode(meta, 0, id, is->keyword, "", is->keyword, &in);
    if (!r) r = MakeNode(meta, 1, id + 1, is->keyword, "(Data)", nullptr, &dn);
    // Room in every list first, so that the pair joins the structure whole
    // or not at all.
    if (!r && !Append(in->children, in->child_count, dn)) r = kNoMemory;
    if (!r && !(Reserve(parent->children, parent->child_count, 1) && Reserve(meta->nodes, meta->node_count, 2) &&
                Reserve(meta->strings, meta->string_count, 2)))
        r = kNoMemory;
    if (r) {
        // DropNode does not follow children, so dn is dropped separately, before the item node
        // whose child array may already point to it.
        if (in) in->child_count = 0;
        DropNode(dn);
        DropNode(in);
        // An empty list keeps no array.
        if (parent->child_count == 0) FreeBlock(parent->children);
        // The node list needs no such step, because it holds at least the parent found above.
        if (meta->string_count == 0) FreeBlock(meta->strings);
        return r;
    }
    // From here to the last list entry nothing can fail, since the room is reserved. The counts
    // are raised by hand because Reserve leaves them unchanged.
    dn->parent = in;
    in->parent = parent;
    parent->children[parent->child_count++] = in;
    meta->nodes[meta->node_count++] = in;
    meta->nodes[meta->node_count++] = dn;
    meta->strings[meta->string_count++] = in->strings[0];
    meta->strings[meta->string_count++] = dn->strings[0];
    // By now the pair is part of the structure, so an error from the learning is reported without
    // taking the pair out again.
    return ls_learn_pair_position(layout, dn, item, data);
}

OCR_EXPORT uint32_t yobl_ocr_meta_logical_structure_partial_delete_node(MetaLogicalStructure* meta, int32_t id) {
    if (!meta) return kMissing;
    bool any = false;
    // A first pass that changes nothing: if any node with this id has no parent, the call is
    // refused before a single node has been deleted.
    for (int32_t i = 0; i < meta->node_count; ++i)
        if (meta->nodes[i] && meta->nodes[i]->id == id) {
            if (!meta->nodes[i]->parent) return kMissing;  // the root stays
            any = true;
        }
    if (!any) return kMissing;
    for (int32_t i = 0; i < meta->node_count;) {
        MetaNode* n = meta->nodes[i];
        if (!n || n->id != id) {
            ++i;
            continue;
        }
        // The contents go first, then the link from the parent, which must be read from n before n
        // is freed.
        DeleteSubtree(meta, n);
        RemoveFirst(n->parent->children, n->parent->child_count, n);
        OCR_FREE(n);
        RemoveFirst(meta->nodes, meta->node_count, n);
        // Deleting a subtree may remove entries anywhere in the list, also before i, so the scan
        // starts over. This also finds further nodes with the same id; the loop ends when a full
        // pass meets none.
        i = 0;  // the list has changed under the scan
    }
    return 0;
}

// ---- Position ranges of an item-data pair ----

namespace {

struct Box {
    int32_t x1, y1, x2, y2;
};
// A corner is packed with x in the low 16 bits and y in the high 16 bits: 0x00200010 is x 16, y
// 32.
Box CellBox(const LsLayoutCell& c) {
    return {static_cast<int32_t>(c.top_left & 0xFFFF), static_cast<int32_t>(c.top_left >> 16),
            static_cast<int32_t>(c.bottom_right & 0xFFFF), static_cast<int32_t>(c.bottom_right >> 16)};
}

// Cells across one side of a cell: those whose opposite side is the same
// ruled line and that share a perpendicular line, else those across the line
// that overlap the cell's span. At most 100.
int32_t Neighbours(const LsCellLayout* layout, int32_t from, int side, int32_t* out) {
    const LsLayoutCell& c = layout->cells[from];
    // Relies on the side constants lying two apart for opposite sides, with left and top being the
    // lower of each pair; p1 + 2 would otherwise not name the other perpendicular side.
    const int opposite = (side + 2) % 4;
    const int p1 = (side == kLsSideT || side == kLsSideB) ? kLsSideL : kLsSideT, p2 = p1 + 2;
    const Box cb = CellBox(c);
    int32_t n = 0;
    // Starts at 1 because cell index 0 stands for "no cell" in this code. out must have room for
    // 100 entries.
    for (int32_t k = 1; k < layout->count && n < 100; ++k) {
        const LsLayoutCell& o = layout->cells[k];
        if (k == from || o.lines[opposite] != c.lines[side]) continue;
        // Compares the perpendicular lines both ways, so cells aligned along a line count as well
        // as cells that meet it from the other side.
        if (o.lines[p1] == c.lines[p1] || o.lines[p2] == c.lines[p2] || o.lines[p1] == c.lines[p2] ||
            o.lines[p2] == c.lines[p1])
            out[n++] = k;
    }
    // The overlap pass is a fallback: one cell found through a shared perpendicular line is enough
    // to skip it.
    if (n > 0) return n;
    for (int32_t k = 1; k < layout->count && n < 100; ++k) {
        const LsLayoutCell& o = layout->cells[k];
        if (k == from || o.lines[opposite] != c.lines[side]) continue;
        const Box ob = CellBox(o);
        // The comparison is strict, so spans that merely touch, such as 0 to 10 and 10 to 20, do
        // not overlap.
        const bool overlap = (side == kLsSideT || side == kLsSideB) ? (ob.x1 < cb.x2 && cb.x1 < ob.x2)
                                                                    : (ob.y1 < cb.y2 && cb.y1 < ob.y2);
        if (overlap) out[n++] = k;
    }
    return n;
}

// Steps across one side at a time from one cell to another: the smallest
// depth at which the target is reached, 1000 when never. Breadth first, so
// the first arrival is the smallest depth.
uint32_t StepCount(const LsCellLayout* layout, int32_t from, int32_t to, int side, int32_t* steps) {
    *steps = 1000;
    if (from == to) {
        *steps = 0;
        return 0;
    }
    // One block holds two arrays of count entries, the depths and then the queue, so a single free
    // releases both.
    auto* depth = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(layout->count) * 2));
    if (!depth) return kNoMemory;
    int32_t* queue = depth + layout->count;
    std::fill(depth, depth + layout->count, -1);
    int32_t head = 0, tail = 0;
    depth[from] = 0;
    queue[tail++] = from;
    int32_t near[100];
    while (head < tail && *steps == 1000) {
        const int32_t cur = queue[head++];
        const int32_t n = Neighbours(layout, cur, side, near);
        for (int32_t k = 0; k < n; ++k) {
            // A depth of 0 or more marks a cell as seen. Each cell thus enters the queue at most
            // once, which is why count places are enough and why cycles end.
            if (depth[near[k]] >= 0) continue;
            depth[near[k]] = depth[cur] + 1;
            if (near[k] == to) {
                *steps = depth[near[k]];
                break;
            }
            queue[tail++] = near[k];
        }
    }
    OCR_FREE(depth);
    return 0;
}

// Gives the step count a direction: negative when b starts above or to the left of a. A target two
// cells up gives -2. A missing cell gives 1000, and one that cannot be reached gives 1000 or
// -1000.
uint32_t Signed(const LsCellLayout* layout, int32_t a, int32_t b, bool vertical, int32_t* out) {
    if (!a || !b) {
        *out = 1000;
        return 0;
    }
    const Box ab = CellBox(layout->cells[a]), bb = CellBox(layout->cells[b]);
    const bool back = vertical ? bb.y1 < ab.y1 : bb.x1 < ab.x1;
    const int side = vertical ? (back ? kLsSideT : kLsSideB) : (back ? kLsSideL : kLsSideR);
    const uint32_t r = StepCount(layout, a, b, side, out);
    if (back) *out = -*out;
    return r;
}

// The inverse of CellBox. The masks keep a negative or large x from spilling into the half that
// holds y.
uint32_t Pack(int32_t x, int32_t y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

// Widens the position ranges of one parameter record's match block. A
// record without a match block reads as the defaults; it gets a block of
// them, which is widened, so that what was learnt is kept. 0, 0x10001.
uint32_t Widen(LsParams2& p, const LsCellRelation& rel, const uint16_t* ib, const uint16_t* db) {
    if (!p.match) {
        p.match = static_cast<LsParams2Match*>(OCR_CALLOC(1, sizeof(LsParams2Match)));
        if (!p.match) return kNoMemory;
        *p.match = ls_params2_match(nullptr);
    }
    LsParams2Match* m = p.match;
    auto lower = [](int32_t& word, int32_t v) { word = std::min(word, v); };
    auto upper = [](int32_t& word, int32_t v) { word = std::max(word, v); };
    // Kinds 4 and 8 are those where both boxes were found in cells. For the others rows and cols
    // are just 0, and widening with them would pull the ranges towards a value that was not
    // measured.
    if (rel.kind == 4 || rel.kind == 8) {
        lower(m->word28, rel.cols);
        upper(m->word30, rel.cols);
        lower(m->word29, rel.rows);
        upper(m->word31, rel.rows);
    }
    // Distances are taken from the item's top left corner to the near and far edges of the data
    // box, so the range spans the whole box. Item x1 100 with data from 150 to 210 gives at most
    // 50 for dx_min and at least 110 for dx_max.
    lower(m->dx_min, db[0] - ib[0]);
    upper(m->dx_max, db[2] - ib[0]);
    lower(m->dy_min, db[1] - ib[1]);
    upper(m->dy_max, db[3] - ib[1]);
    return 0;
}

}  // namespace

// Finds the cell that fits the box best by the product of two overlap measures, less what falls
// into the cell's sub-boxes. best stays 0 when no cell scores above 0 or there is no layout.
uint32_t ls_layout_best_cell(const LsCellLayout* layout, uint32_t a1, uint32_t a2, int32_t* best) {
    *best = 0;
    int64_t top = 0;
    for (int32_t k = 1; layout && k < layout->count; ++k) {
        const LsLayoutCell& c = layout->cells[k];
        int16_t a = 0, cs = 0;
        uint32_t r = ls_rect_overlap_permille(a1, a2, c.top_left, c.bottom_right, &a, &cs);
        if (r) return r;
        int64_t rest = a;
        for (int32_t s = 0; c.sub_boxes && s < c.sub_box_count; ++s) {
            int16_t sa = 0, sb = 0;
            if ((r = ls_rect_overlap_permille(a1, a2, c.sub_boxes[2 * s], c.sub_boxes[2 * s + 1], &sa, &sb))) return r;
            // A box lying mostly in a sub-box should not count for the enclosing cell. With a 900,
            // sa 300 and cs 200, the score is 600 * 200 = 120000.
            rest -= sa;
        }
        const int64_t score = static_cast<int64_t>(cs) * rest;
        // Strictly greater, so the lowest index wins a tie and a score of 0 or less is not chosen.
        if (score > top) {
            top = score;
            *best = k;
        }
    }
    return 0;
}

uint32_t ls_layout_relation(const LsCellLayout* layout, const uint16_t* ib, const uint16_t* db, LsCellRelation* out) {
    *out = {0, 0, 0};
    int32_t ic = 0, dc = 0;
    uint32_t r = ls_layout_best_cell(layout, Pack(ib[0], ib[1]), Pack(ib[2], ib[3]), &ic);
    if (!r) r = ls_layout_best_cell(layout, Pack(db[0], db[1]), Pack(db[2], db[3]), &dc);
    if (r) return r;
    if (!ic || !dc) {
        // Kind 0 means neither box has a cell, 1 that only the data has one, 2 that only the item
        // has one. rows and cols stay 0.
        out->kind = !ic && !dc ? 0 : (dc ? 1 : 2);
        return 0;
    }
    if (ic == dc) {
        // Both boxes in the same cell: rows and cols keep their 0, which is a real distance here
        // and is learnt as such.
        out->kind = 4;
        return 0;
    }
    out->kind = 8;
    out->rows = out->cols = 1000;
    const Box I = CellBox(layout->cells[ic]), D = CellBox(layout->cells[dc]);
    // A data cell strictly inside the item cell has no steps across lines to count, so it is set
    // to 1 and 1. This must precede the span tests, which such a cell would also pass.
    if (D.x2 > I.x1 && D.x2 < I.x2 && D.y2 > I.y1 && D.y2 < I.y2) {
        out->rows = out->cols = 1;
        return 0;
    }
    // Overlapping x spans mean the same column, so just the vertical steps are counted. This is
    // tested before the row case and wins if both spans overlap.
    if (D.x1 < I.x2 && I.x1 < D.x2) {
        out->cols = 0;
        return Signed(layout, ic, dc, true, &out->rows);
    }
    if (D.y1 < I.y2 && I.y1 < D.y2) {
        out->rows = 0;
        return Signed(layout, ic, dc, false, &out->cols);
    }
    // Diagonal: through the corner cell of either route.
    int32_t ca = 0, cb = 0;
    // ca has the item's columns and the data's rows; cb has the data's columns and the item's
    // rows. A corner that is not found is 0, and Signed then gives 1000 for both legs of that
    // route.
    if ((r = ls_layout_best_cell(layout, Pack(I.x1, D.y1), Pack(I.x2, D.y2), &ca))) return r;
    if ((r = ls_layout_best_cell(layout, Pack(D.x1, I.y1), Pack(D.x2, I.y2), &cb))) return r;
    int32_t ar = 1000, ac = 1000, br = 1000, bc = 1000;
    if ((r = Signed(layout, ic, ca, true, &ar)) || (r = Signed(layout, ca, dc, false, &ac)) ||
        (r = Signed(layout, cb, dc, true, &br)) || (r = Signed(layout, ic, cb, false, &bc)))
        return r;
    // The signs carry direction, so lengths are compared by absolute value. Legs of 2 and -1 make
    // 3 and beat a route of 2 and 1000, and rows 2, cols -1 is reported.
    const int32_t sa = std::abs(ar) + std::abs(ac), sb = std::abs(br) + std::abs(bc);
    if (sa < sb) {
        out->rows = ar;
        out->cols = ac;
    } else if (sb < sa) {
        out->rows = br;
        out->cols = bc;
    } else {
        // On a tie the larger signed value is taken for each axis separately, so the result can
        // mix both routes: (1, 2) and (2, 1) give rows 2, cols 2.
        out->rows = std::max(ar, br);
        out->cols = std::max(ac, bc);
    }
    return 0;
}

// Measures one recognised pair and widens the ranges of the data node. Without a layout the
// relation is kind 0, so the pixel offsets are still learnt and the cell steps are not.
uint32_t ls_learn_pair_position(const LsCellLayout* layout, MetaNode* data_node, const LogicalNode* item,
                                const LogicalNode* data) {
    const LogicalString* is = FirstString(item);
    const LogicalString* ds = FirstString(data);
    if (!is || !ds || !data_node) return kMissing;
    const uint16_t IB[4] = {is->box.x1, is->box.y1, is->box.x2, is->box.y2};
    const uint16_t DB[4] = {ds->box.x1, ds->box.y1, ds->box.x2, ds->box.y2};
    LsCellRelation rel;
    const uint32_t r = ls_layout_relation(layout, IB, DB, &rel);
    if (r) return r;
    // The same measurement goes into up to three records: the node, its first string and that
    // string's first data record. Each holds its own parameters, so widening one does not reach
    // the others.
    if (const uint32_t w = Widen(data_node->params, rel, IB, DB)) return w;
    if (data_node->string_count > 0 && data_node->strings[0]) {
        MetaString* s = data_node->strings[0];
        if (const uint32_t w = Widen(s->params, rel, IB, DB)) return w;
        if (s->data_count > 0) return Widen(s->data[0].params, rel, IB, DB);
    }
    return 0;
}
