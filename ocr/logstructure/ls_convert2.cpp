// The decisions of the second generation become the caller's logical tree:
// one node per conversion node, one string per written candidate, the
// chosen candidate's group first; or, for a tree of an earlier run, the
// groups of the nodes flagged for it are rebuilt.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/LsTree2.h"

#include <cstring>

namespace {

// Turns conversion nodes into logical nodes with candidate groups and strings, or rebuilds those
// groups in an existing tree. ls_convert allocates the nodes, links them by index and lets
// CvBuildGroups write the groups; ls_convert_update clears the flagged nodes and calls the same
// builder. A finished string is listed in tree->strings and in its group, and node->connected is a
// second pointer to the first group's string array. Node j of the tree stands for node j of the
// conversion. Errors return at once and leave a partly built tree to the caller.
constexpr uint32_t kCvNever = 0x80;  // exclusion bit of an object never written

// Null comes back both for null input and for a failed allocation, so callers test the input first
// and can then read null as a lack of memory.
char* CvCopyText(const char* s) {
    if (!s) return nullptr;
    const size_t n = std::strlen(s) + 1;
    auto* c = static_cast<char*>(OCR_MALLOC(n));
    if (c) std::memcpy(c, s, n);
    return c;
}
// Counts characters, not bytes: a byte with its high bit set forms one character with the byte
// after it. The bytes 41 88 9F (hex) give 2. A lone high byte before the terminator counts as one,
// so the walk cannot step over the end.
uint32_t CvCharLength(const char* s) {
    uint32_t n = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(s); p && *p; ++n) p += (*p & 0x80) && p[1] ? 2 : 1;
    return n;
}
// A linear search that gives -1 for null or for a node outside the conversion; callers turn that
// into a null link.
int32_t CvIndexOf(const LsConvert* conv, const LsConvertNode* n) {
    for (int32_t i = 0; n && i < conv->node_count; ++i)
        if (conv->nodes[i] == n) return i;
    return -1;
}
LsLevel* CvLevel0(const LsConvertNode* n) { return n && n->level_count > 0 ? n->levels[0] : nullptr; }
// A candidate without an object is not excluded here. It reaches ls_convert_make_strings, which
// answers kLsMissing and so ends the conversion.
bool CvNever(const LsCandidate2* c) { return c->object && (c->object->flags & kCvNever); }

uint32_t CvAppendString(LogicalTree* tree, LogicalString* s) {
    auto* grown = static_cast<LogicalString**>(
        OCR_REALLOC(tree->strings, sizeof(LogicalString*) * static_cast<size_t>(tree->string_count + 1)));
    if (!grown) return kLsMissing;
    tree->strings = grown;
    tree->strings[tree->string_count++] = s;
    return 0;
}

// Frees the string with its copied characters. Cells and owners lose only their pointer arrays,
// since the nodes they name belong elsewhere. Take the string out of tree->strings first, or the
// list keeps a dangling pointer.
void CvReleaseString(LogicalString* s) {
    OCR_FREE(s->text);
    for (uint32_t i = 0; s->chars && i < s->char_count; ++i) OCR_FREE(s->chars[i]);
    OCR_FREE(s->chars);
    for (int32_t i = 0; s->words && i < s->word_count; ++i) {
        if (!s->words[i]) continue;
        OCR_FREE(s->words[i]->chars);
        OCR_FREE(s->words[i]);
    }
    OCR_FREE(s->words);
    OCR_FREE(s->keyword);
    OCR_FREE(s->cells);
    OCR_FREE(s->owners);
    OCR_FREE(s);
}

uint32_t CvBuildGroups(const LsConvertNode* cn, LogicalNode* node, LogicalTree* tree) {
    const LsLevel* l0 = CvLevel0(cn);
    if (!l0 || !l0->cands) {
        node->candidates = nullptr;
        return 0;
    }
    // With a decision, the chosen group is written first and skipped among the others. Without
    // one, the candidates are written in their order and node->connected stays unset. A null
    // chosen candidate also ends up writing the whole list.
    if (cn->state.state != 0) {
        if (const uint32_t r = ls_convert_chosen(cn->state.chosen, node, tree)) return r;
        return ls_convert_others(cn->state.chosen, l0->cands, l0->cand_count, node, tree);
    }
    return ls_convert_others(nullptr, l0->cands, l0->cand_count, node, tree);
}

}  // namespace

uint32_t ls_convert_make_strings(const LsCandidate2* c, int32_t k, LogicalCandidate* group, LogicalNode* node,
                                 LogicalTree* tree) {
    if (!c || !group || !c->object || k <= 0) return kLsMissing;
    const LsObject* o = c->object;
    const LsConvertNode* cn = ls_candidate_node(c);
    // Count and zeroed array are set before the strings exist, so after a failure the unused slots
    // read as null.
    group->count = static_cast<uint32_t>(k);
    group->strings = static_cast<LogicalString**>(OCR_CALLOC(static_cast<size_t>(k), sizeof(LogicalString*)));
    if (!group->strings) {
        group->count = 0;
        return kLsMissing;
    }
    for (int32_t i = 0; i < k; ++i) {
        auto* s = static_cast<LogicalString*>(OCR_CALLOC(1, sizeof(LogicalString)));
        if (!s) return kLsMissing;
        // The string joins the tree while still empty, so whatever is allocated for it later can
        // be reached through the tree if a step fails. Only a string that could not be listed is
        // freed here.
        if (const uint32_t r = CvAppendString(tree, s)) {
            OCR_FREE(s);
            return r;
        }
        group->strings[i] = s;
        // Other origins leave the area kind at the 0 that calloc gave it.
        if (o->origin >= 0 && o->origin <= 2) s->area_kind = static_cast<uint32_t>(o->origin);
        const uint16_t* box;
        // Items use e_area, and data uses area unless the origin is 2. A node of another kind ends
        // with an error, although its string is already in the tree.
        if (node->kind == kLogicalNodeItem) box = o->e_area;
        else if (node->kind == kLogicalNodeData) box = o->origin == 2 ? o->e_area : o->area;
        else return kLsMissing;
        s->box = OcrBox{box[0], box[1], box[2], box[3]};
        if (const uint32_t r = ls_make_tree_text(&s->text, o->chars, o->num)) return r;
        // The count first: a partly made list is released whole with the tree.
        s->char_count = static_cast<uint32_t>(o->num > 0 ? o->num : 0);
        if (const uint32_t r = ls_make_tree_chars(&s->chars, o->chars, o->num)) return r;
        if (o->cell_count > 0 && o->cells) {
            // The array is copied but the cells are shared with the document, which must outlive
            // the tree.
            s->cells = static_cast<DocNode**>(OCR_MALLOC(sizeof(DocNode*) * static_cast<size_t>(o->cell_count)));
            if (!s->cells) return kLsNoMemory;
            std::memcpy(s->cells, o->cells, sizeof(DocNode*) * static_cast<size_t>(o->cell_count));
            s->cell_count = static_cast<uint32_t>(o->cell_count);
        }
        s->owners = static_cast<LogicalNode**>(OCR_MALLOC(sizeof(LogicalNode*)));
        if (!s->owners) return kLsMissing;
        s->owners[0] = node;
        s->owner_count = 1;
        // The position of the defining record in its meta node.
        const MetaLogicalItem* item = ls_object_item(cn, o);
        const MetaLogicalData* data = ls_object_data(o);
        // A data node is traced through its data record, an item node through its item. Both
        // numbers stay -1 if no defining string is found.
        const MetaString* ms = node->kind == kLogicalNodeData ? (data ? data->owner : nullptr)
                                                              : (item ? item->owner : nullptr);
        s->meta_string_no = -1;
        s->meta_id_no = -1;
        if (ms) {
            for (int32_t x = 0; ms->owner && x < ms->owner->string_count; ++x)
                if (ms->owner->strings[x] == ms) s->meta_string_no = x;
            // The pointer difference is the index in the array, so the record must be an element
            // of ms->data itself; the third element gives 2.
            if (node->kind == kLogicalNodeData && data && ms->data) s->meta_id_no = static_cast<int32_t>(data - ms->data);
            if (node->kind == kLogicalNodeItem && item && ms->items) s->meta_id_no = static_cast<int32_t>(item - ms->items);
        }
        s->source_value = static_cast<uint32_t>(o->flags);
        if (item && item->text) {
            if (!(s->keyword = CvCopyText(item->text))) return kLsMissing;
            s->keyword_length = CvCharLength(item->text);
        }
    }
    return 0;
}

// Clears the node's group fields without freeing, so old groups must be gone already. The
// exclusion bit is not tested: a chosen candidate is written even if ls_convert_others would leave
// it out.
uint32_t ls_convert_chosen(const LsCandidate2* c, LogicalNode* node, LogicalTree* tree) {
    node->candidate_count = 0;
    node->candidates = nullptr;
    if (!c) return 0;
    node->candidates = static_cast<LogicalCandidate**>(OCR_CALLOC(1, sizeof(LogicalCandidate*)));
    if (!node->candidates || !(node->candidates[0] = static_cast<LogicalCandidate*>(OCR_CALLOC(1, sizeof(LogicalCandidate)))))
        return kLsMissing;
    node->candidate_count = 1;
    if (const uint32_t r = ls_convert_make_strings(c, 1, node->candidates[0], node, tree)) return r;
    // connected shares the group's array and must never be freed by itself.
    node->connected = node->candidates[0]->strings;
    node->connected_count = static_cast<int32_t>(node->candidates[0]->count);
    return 0;
}

uint32_t ls_convert_others(const LsCandidate2* chosen, LsCandidate2* const* cands, int32_t n, LogicalNode* node,
                           LogicalTree* tree) {
    int32_t m = 0;
    // An upper bound, since the chosen candidate is counted too. With 4 candidates, one excluded
    // and one chosen, m is 3 and base 1, so 4 slots are allocated, 3 are filled, and the final
    // realloc trims the list to 3.
    for (int32_t i = 0; i < n; ++i) m += cands[i] && !CvNever(cands[i]);
    const uint32_t base = chosen ? node->candidate_count : 0;
    if (!chosen) node->candidates = nullptr;
    node->candidate_count = base;
    if (m == 0) return 0;
    auto* grown = static_cast<LogicalCandidate**>(
        OCR_REALLOC(node->candidates, sizeof(LogicalCandidate*) * static_cast<size_t>(base + static_cast<uint32_t>(m))));
    if (!grown) return kLsMissing;
    node->candidates = grown;
    for (int32_t i = 0; i < n; ++i) {
        const LsCandidate2* c = cands[i];
        if (!c || c == chosen || CvNever(c)) continue;
        auto* g = static_cast<LogicalCandidate*>(OCR_CALLOC(1, sizeof(LogicalCandidate)));
        if (!g) return kLsMissing;
        // The slots from realloc hold no defined values, so the count rises only as each one is
        // filled. It does so before the strings are made, which keeps a half-made group reachable.
        node->candidates[node->candidate_count++] = g;
        if (const uint32_t r = ls_convert_make_strings(c, 1, g, node, tree)) return r;
    }
    if (node->candidate_count == 0) {
        OCR_FREE(node->candidates);
        node->candidates = nullptr;
    } else {
        auto* s = static_cast<LogicalCandidate**>(
            OCR_REALLOC(node->candidates, sizeof(LogicalCandidate*) * node->candidate_count));
        if (!s) return kLsMissing;
        node->candidates = s;
    }
    return 0;
}

uint32_t ls_convert_prepend_group(LogicalNode* node) {
    auto* grown = static_cast<LogicalCandidate**>(
        OCR_REALLOC(node->candidates, sizeof(LogicalCandidate*) * (node->candidate_count + 1)));
    if (!grown) return kLsMissing;
    // Stored at once, because the old pointer is no longer valid even if the next allocation
    // fails. The group is allocated before the shift, so that failure leaves the order untouched.
    node->candidates = grown;
    auto* g = static_cast<LogicalCandidate*>(OCR_CALLOC(1, sizeof(LogicalCandidate)));
    if (!g) return kLsMissing;
    std::memmove(grown + 1, grown, sizeof(LogicalCandidate*) * node->candidate_count);
    grown[0] = g;
    ++node->candidate_count;
    return 0;
}

uint32_t ls_convert_add_chosen(const LsCandidate2* c, LogicalNode* node, LogicalTree* tree) {
    if (!c || !node) return kLsMissing;
    // Earlier groups move back by one, and a previously connected group stays as a plain
    // candidate. connected switches only after the new string is complete.
    if (const uint32_t r = ls_convert_prepend_group(node)) return r;
    if (const uint32_t r = ls_convert_make_strings(c, 1, node->candidates[0], node, tree)) return r;
    node->connected = node->candidates[0]->strings;
    node->connected_count = static_cast<int32_t>(node->candidates[0]->count);
    return 0;
}

uint32_t ls_convert(const LsConvert* conv, LogicalTree* tree) {
    if (!conv || !tree) return kLsMissing;
    const int32_t n = conv->node_count;
    // The tree's fields are overwritten without being freed, so it must come in empty.
    tree->node_count = n;
    tree->strings = nullptr;
    tree->string_count = 0;
    tree->nodes = static_cast<LogicalNode**>(OCR_CALLOC(static_cast<size_t>(n > 0 ? n : 1), sizeof(LogicalNode*)));
    if (!tree->nodes) {
        tree->node_count = 0;
        return kLsMissing;
    }
    // Every node exists before the first one is linked, so a child or parent may stand at a higher
    // index.
    for (int32_t j = 0; j < n; ++j)
        if (!(tree->nodes[j] = static_cast<LogicalNode*>(OCR_CALLOC(1, sizeof(LogicalNode))))) return kLsMissing;
    tree->root = n > 0 ? tree->nodes[0] : nullptr;
    for (int32_t j = 0; j < n; ++j) {
        const LsConvertNode* cn = conv->nodes[j];
        LogicalNode* node = tree->nodes[j];
        if (!cn) continue;
        const MetaNode* m = cn->meta;
        if (m) {
            node->attribute = m->attribute;
            node->kind = m->kind;
            node->meta_node_id = m->id;
        }
        node->child_count = static_cast<uint32_t>(cn->child_count > 0 ? cn->child_count : 0);
        node->node_id = j;
        node->link_id = m && m->link ? m->link->id : -1;
        const int32_t p = CvIndexOf(conv, cn->parent);
        node->parent = p >= 0 ? tree->nodes[p] : nullptr;
        if (node->child_count > 0) {
            node->children = static_cast<LogicalNode**>(OCR_CALLOC(node->child_count, sizeof(LogicalNode*)));
            if (!node->children) return kLsMissing;
            for (int32_t k = 0; k < cn->child_count; ++k) {
                const int32_t c = CvIndexOf(conv, cn->children[k]);
                node->children[k] = c >= 0 ? tree->nodes[c] : nullptr;
            }
        }
        if (m && m->name && !(node->meta_node_name = CvCopyText(m->name))) return kLsMissing;
        if (m && m->link && m->link->name && !(node->link_name = CvCopyText(m->link->name))) return kLsMissing;
        if (const uint32_t r = CvBuildGroups(cn, node, tree)) return r;
    }
    return 0;
}

uint32_t ls_convert_update(const LsConvert* conv, LogicalTree* tree) {
    if (!conv || !tree) return kLsMissing;
    for (int32_t j = 0; j < tree->node_count && j < conv->node_count; ++j) {
        LogicalNode* node = tree->nodes[j];
        // Only nodes with flags equal to 1 are rebuilt, and the flag is cleared after success, so
        // a node whose rebuild failed stays marked.
        if (!node || node->flags != 1) continue;
        // connected points into an array freed below. It is cleared here also because
        // CvBuildGroups sets it only for a chosen candidate.
        node->connected = nullptr;
        node->connected_count = 0;
        for (uint32_t g = 0; node->candidates && g < node->candidate_count; ++g) {
            LogicalCandidate* group = node->candidates[g];
            if (!group) continue;
            for (uint32_t s = 0; group->strings && s < group->count; ++s) {
                LogicalString* str = group->strings[s];
                if (!str) continue;
                for (int32_t x = 0; x < tree->string_count; ++x) {
                    if (tree->strings[x] != str) continue;
                    // Closes the gap and keeps the order of the remaining strings; the rebuilt
                    // ones are appended at the end.
                    std::memmove(tree->strings + x, tree->strings + x + 1,
                                 sizeof(LogicalString*) * static_cast<size_t>(tree->string_count - x - 1));
                    --tree->string_count;
                    break;
                }
                CvReleaseString(str);
            }
            OCR_FREE(group->strings);
            OCR_FREE(group);
        }
        OCR_FREE(node->candidates);
        node->candidates = nullptr;
        node->candidate_count = 0;
        // An empty list becomes null, from which CvAppendString can start again, and a realloc to
        // size 0 is avoided.
        if (tree->string_count == 0) {
            OCR_FREE(tree->strings);
            tree->strings = nullptr;
        } else {
            auto* s = static_cast<LogicalString**>(
                OCR_REALLOC(tree->strings, sizeof(LogicalString*) * static_cast<size_t>(tree->string_count)));
            if (!s) return kLsNoMemory;
            tree->strings = s;
        }
        // A null conversion node is allowed: it has no level 0, so the node stays without groups.
        if (const uint32_t r = CvBuildGroups(conv->nodes[j], node, tree)) return r;
        node->flags = 0;
    }
    return 0;
}
