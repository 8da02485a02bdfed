/*
 * Searches a page for the item and data words that a definition describes and builds a new logical
 * tree from the words found. Evaluate drives the run: ExtractAndBuild makes keyword lists, fills
 * them by the item and data searches and turns each word into a node, then FinishTree lists the
 * strings, records their owners and adds the root. A reference tree steers the data search, since
 * its data nodes tell where to look and its item boxes may be kept out. Both definition types pass
 * through the same templates, with overloads supplying what differs. The steps share the document
 * and the order matters: items come before data, and the root is attached last.
 */
#include "ocr/KeyWord/WordEvaluate.h"

#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace word_evaluate {

// Argument errors and allocation failures share these two codes throughout; other non-zero codes
// come from the called steps and are passed on unchanged.
constexpr uint32_t kMissing = 0x10000, kNoMemory = 0x10001;

// Edges are inclusive, so boxes that merely touch overlap: one ending at x 10 and one starting at
// x 10 do.
bool Overlap(const OcrBox& a, const OcrBox& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}
bool Same(const OcrBox& a, const OcrBox& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

// The data words a reference node's definitions give: one definition
// candidate with the flag bits and merge value of its string.
struct Candidate {
    // Exactly one of first and second is set, and Fill picks the generation by testing first. All
    // pointers borrow from the definition.
    const LsPatternDef* first;
    const LsStringDef* first_string;
    const MetaLogicalData* second;
    uint32_t flags;
    int32_t merge;
    int32_t node_id;
    // Compared by address only, to find where the run of candidates of one definition node ends.
    const void* owner;  // the definition node
};

// The candidates of the definition nodes whose identifier is id, in node,
// string and candidate order; count alone when out is null.
int32_t CandidatesOf(const LsNodeDefSet* defs, int32_t id, Candidate* out) {
    // n advances in the same places whether out is null or not, so a counting call gives exactly
    // the room that the filling call needs.
    int32_t n = 0;
    for (int32_t d = 0; defs && defs->nodes && d < defs->node_count; ++d) {
        const LsNodeDef* node = defs->nodes[d];
        // The search goes on after a match, because several definition nodes may carry the same
        // identifier and each adds its candidates.
        if (!node || static_cast<int32_t>(node->id) != id) continue;
        for (int32_t s = 0; node->strings && s < node->string_count; ++s) {
            const LsStringDef& sd = node->strings[s];
            for (int32_t c = 0; sd.patterns && c < sd.pattern_count; ++c, ++n)
                if (out) out[n] = Candidate{&sd.patterns[c], &sd, nullptr, sd.flags, 0, id, node};
        }
    }
    return n;
}

// Follows the same two-call scheme as the overload above, so ExtractData can use either without
// knowing the generation.
int32_t CandidatesOf(const MetaLogicalStructure* defs, int32_t id, Candidate* out) {
    int32_t n = 0;
    for (int32_t d = 0; defs && defs->nodes && d < defs->node_count; ++d) {
        const MetaNode* node = defs->nodes[d];
        if (!node || node->id != id) continue;
        for (int32_t s = 0; node->strings && s < node->string_count; ++s) {
            const MetaString* st = node->strings[s];
            for (int32_t c = 0; st && st->data && c < st->data_count; ++c, ++n) {
                if (!out) continue;
                // Each candidate carries its own merge value.
                const LsParams2Text* text = st->data[c].params.text;
                // A candidate without text parameters gets a merge value of 100.
                out[n] = Candidate{nullptr, nullptr, &st->data[c], st->flags, text ? text->data_merge_param : 100, id,
                                   node};
            }
        }
    }
    return n;
}

// Flags and merge are handed over only for the second generation; the first takes its settings
// from the string definition. ExtractData reports false as lack of memory.
bool Fill(DataExtractInfo& w, const Candidate& c) {
    return c.first ? ext_data_word_of_pattern(&w, c.first, c.first_string, c.node_id)
                   : ext_data_word_of_meta(&w, c.second, c.flags, c.merge, c.node_id);
}

// Null entries inside a strings array are counted too. ExtractData sizes its word array by this
// number and lets a null string use up its places, so the two must agree.
uint32_t StringCount(const LogicalNode* node) {
    uint32_t n = 0;
    for (uint32_t g = 0; node->candidates && g < node->candidate_count; ++g)
        if (node->candidates[g] && node->candidates[g]->strings) n += node->candidates[g]->count;
    return n;
}

// The data step of either generation; items_excluded: the item boxes of the
// reference keep the data words out (first generation).
template <class Definition>
uint32_t ExtractData(const DocumentInput* page, const DocumentOptions* options, const Definition* defs,
                     DocumentStructure* doc, const LogicalTree* reference, bool items_excluded,
                     YOBLOCR_KEYWORD** lists, int32_t* count) {
    // Without both outputs nothing can be reported back. From here on they are cleared first, so
    // an early failure leaves a null list and a count of 0.
    if (!lists || !count) return kMissing;
    *lists = nullptr;
    *count = 0;
    if (!page || !doc || !reference || !defs) return kMissing;
    // All working arrays start null and are released together at the end; each later step is
    // guarded by r, so a failure falls through to that release.
    OcrBox *items = nullptr, *regions = nullptr, *work = nullptr;
    int32_t item_count = 0, region_count = 0;
    Candidate* candidates = nullptr;
    uint32_t r = static_cast<uint32_t>(ewe_SetOutAreaItem(reference, &items, &item_count));
    if (!r) r = static_cast<uint32_t>(ewe_SetOutArea(doc, &regions, &region_count));
    const int32_t total = item_count + region_count;
    if (!r) {
        // Sized for all items and all regions, the most that one search can exclude. At least one
        // element is requested, so a null result can only mean lack of memory.
        work = static_cast<OcrBox*>(OCR_MALLOC(static_cast<size_t>(total > 0 ? total : 1) * sizeof(OcrBox)));
        if (!work) r = kNoMemory;
    }
    // The exclusions of each search: the item boxes, then region boxes.
    if (!r) {
        // Item boxes fill the front of work once. With items_excluded set, region boxes are
        // written behind them for each string and the front stays intact.
        if (item_count) std::memcpy(work, items, static_cast<size_t>(item_count) * sizeof(OcrBox));
    }
    // One list per reference node, whatever its kind, so that list n belongs to node n; nodes that
    // are not data nodes keep an empty list.
    const int32_t node_count = reference->nodes && reference->node_count > 0 ? reference->node_count : 0;
    if (!r) {
        *lists = static_cast<YOBLOCR_KEYWORD*>(OCR_CALLOC(node_count > 0 ? node_count : 1, sizeof(YOBLOCR_KEYWORD)));
        // The caller owns the lists from here on, even if a later step fails, and count is set
        // with them so that they can be released.
        if (!*lists) r = kNoMemory;
        else *count = node_count;
    }
    // Room for the candidates of the node with the most.
    int32_t most = 0;
    // Counting first allows one candidate array to serve every node: counts of 2, 5 and 3 need
    // room for 5.
    for (int32_t n = 0; !r && n < node_count; ++n)
        if (reference->nodes[n] && reference->nodes[n]->kind == kLogicalNodeData)
            most = std::max(most, CandidatesOf(defs, reference->nodes[n]->meta_node_id, nullptr));
    if (!r && most > 0) {
        candidates = static_cast<Candidate*>(OCR_MALLOC(static_cast<size_t>(most) * sizeof(Candidate)));
        if (!candidates) r = kNoMemory;
    }
    const OcrBox page_box = doc->root ? doc->root->box : OcrBox{};
    // Without a root, page_box is all zeros; this flag keeps an equally empty area from passing
    // for the whole page.
    const bool have_root = doc->root != nullptr;
    for (int32_t n = 0; !r && n < node_count; ++n) {
        const LogicalNode* node = reference->nodes[n];
        if (!node || node->kind != kLogicalNodeData) continue;
        const int32_t per_area = CandidatesOf(defs, node->meta_node_id, candidates);
        // Each candidate is searched in each string: 3 candidates and 4 strings need 12 words. The
        // product is taken in 64 bits so that the check below sees the true value.
        const int64_t words = static_cast<int64_t>(per_area) * StringCount(node);
        if (words <= 0) continue;
        if (words > 0x7FFFFFFF / static_cast<int64_t>(sizeof(DataExtractInfo))) {
            r = kNoMemory;
            break;
        }
        YOBLOCR_KEYWORD& key = (*lists)[n];
        // Zeroed, so words that are never reached hold null pointers and no counts.
        key.data = static_cast<DataExtractInfo*>(OCR_CALLOC(static_cast<size_t>(words), sizeof(DataExtractInfo)));
        if (!key.data) {
            r = kNoMemory;
            break;
        }
        // Definition node by definition node (each a run of candidates),
        // then the node's areas, then the node's candidates.
        for (int32_t first = 0, last = 0; !r && first < per_area; first = last) {
            // Finds the end of the run: with owners A, A, B the runs are 0 to 1 and then 2 alone.
            // Candidates of one owner are adjacent because CandidatesOf goes node by node.
            for (last = first + 1; last < per_area && candidates[last].owner == candidates[first].owner;) ++last;
            for (uint32_t g = 0; !r && node->candidates && g < node->candidate_count; ++g) {
                const LogicalCandidate* group = node->candidates[g];
                for (uint32_t s = 0; !r && group && group->strings && s < group->count; ++s) {
                    const LogicalString* string = group->strings[s];
                    if (!string) {
                        // A missing string still takes its words' places, empty.
                        key.data_count += last - first;
                        continue;
                    }
                    // A cell or undefined area is searched exactly in its box; a
                    // character area in the layout page area that covers it, away
                    // from the regions beside it (all regions when that is the page).
                    OcrBox area = string->box;
                    // Starts again for each string, so the region boxes of the previous string are
                    // overwritten. Starting at 0 also drops the item boxes for the second
                    // generation.
                    int32_t exclusions = items_excluded ? item_count : 0;
                    if (string->area_kind == kLogicalAreaChars) {
                        layout_cover_area(doc->root, &string->box, &area);
                        const bool whole_page = have_root && Same(area, page_box);
                        // A region that overlaps the string is spared, since excluding it would
                        // hide the text being sought. When the cover is the whole page, every
                        // region is excluded instead.
                        for (int32_t b = 0; b < region_count; ++b)
                            if (whole_page || !Overlap(regions[b], string->box)) work[exclusions++] = regions[b];
                    }
                    for (int32_t c = first; !r && c < last; ++c) {
                        // The place is counted before Fill runs, so a word that was only partly
                        // filled still lies within data_count when the list is released.
                        DataExtractInfo& w = key.data[key.data_count++];
                        if (!Fill(w, candidates[c])) {
                            r = kNoMemory;
                            break;
                        }
                        // A temporary search record for one word. Its alternatives and cell come
                        // from w, which keeps them; only the words found are released below.
                        ExDataExtractInfo ex{};
                        ex.alternatives = w.alternatives;
                        ex.alternative_count = w.alternative_count;
                        ex.cell = w.cell;
                        ex.merge = w.merge;
                        ex.consistency_param = w.consistency_param;
                        ex.mode = w.mode;
                        ex.node_id = w.node_id;
                        ex.reserved[0] = w.reserved[0];
                        ex.reserved[1] = w.reserved[1];
                        ExDataExtractInfo* info = &ex;
                        // One area and one word at a time, so each candidate's results land in its
                        // own record. The exclusions are the first entries of work.
                        r = extract_data_for_item(page, options, doc, nullptr, nullptr, &area, 1, work, exclusions,
                                                  &info, 1, 0);
                        if (!r)
                            r = static_cast<uint32_t>(
                                ewe_ExExtractInfo_to_ExtractInfo(&ex.words, &ex.word_count, &w.words, &w.word_count));
                        // Runs after a failed search or conversion as well, since ex.words may
                        // already hold something by then.
                        ewe_FreeExWords(ex.words, ex.word_count);
                    }
                }
            }
        }
    }
    OCR_FREE(candidates);
    OCR_FREE(items);
    OCR_FREE(regions);
    OCR_FREE(work);
    return r;
}

// One new string of a word: its box and its characters as Shift_JIS text.
LogicalString* WordString(const ExtractedWord& word) {
    // Null means that not even the string could be made. A string with null text is returned as it
    // is, so that AddWordNode can list it for release before reporting the failure.
    auto* s = static_cast<LogicalString*>(OCR_CALLOC(1, sizeof(LogicalString)));
    if (!s) return nullptr;
    s->area_kind = kLogicalAreaChars;
    s->box = OcrBox{word.box[0], word.box[1], word.box[2], word.box[3]};
    const int32_t n = word.chars && word.char_count > 0 ? word.char_count : 0;
    // Two bytes for each character at most, plus the terminator; a word without characters still
    // gets an empty text.
    s->text = static_cast<char*>(OCR_MALLOC(static_cast<size_t>(n) * 2 + 1));
    if (!s->text) return s;
    size_t at = 0;
    uint32_t written = 0;
    for (int32_t c = 0; c < n; ++c) {
        const auto* ch = static_cast<const DocChar*>(word.chars[c]);
        if (!ch) continue;
        // Takes the first result of each character. Code 0x82A0 is written as 0x82 then 0xA0,
        // while 0x41 has no high byte and takes one byte.
        const uint16_t code = ch->result[0];
        if (code >> 8) s->text[at++] = static_cast<char>(code >> 8);
        s->text[at++] = static_cast<char>(code & 0xFF);
        ++written;
    }
    s->text[at] = '\0';
    // Counts characters, not bytes: the codes 0x82A0 and 0x41 give 2 here with a text of 3 bytes.
    s->char_count = written;
    return s;
}

// The next node of the tree: one group of one new string, connected.
bool AddWordNode(LogicalTree* tree, int32_t& next, uint32_t kind, int32_t meta_node_id, const ExtractedWord& word) {
    // The node is entered in the tree before its parts are made, so a failure at any later
    // allocation leaves a partial node that goes with the tree.
    auto* node = static_cast<LogicalNode*>(OCR_CALLOC(1, sizeof(LogicalNode)));
    if (!node) return false;
    tree->nodes[next++] = node;
    node->kind = kind;
    node->meta_node_id = meta_node_id;
    node->candidates = static_cast<LogicalCandidate**>(OCR_CALLOC(1, sizeof(LogicalCandidate*)));
    if (!node->candidates) return false;
    node->candidates[0] = static_cast<LogicalCandidate*>(OCR_CALLOC(1, sizeof(LogicalCandidate)));
    if (!node->candidates[0]) return false;
    // Raised only once the group exists, so the count never covers a null group.
    node->candidate_count = 1;
    LogicalCandidate* group = node->candidates[0];
    group->strings = static_cast<LogicalString**>(OCR_CALLOC(1, sizeof(LogicalString*)));
    if (!group->strings) return false;
    LogicalString* s = WordString(word);
    if (!s) return false;
    // Listed at once, so that the tree releases it whatever follows.
    tree->strings[tree->string_count++] = s;
    // Checked only after the string has been listed; an earlier return would lose it.
    if (!s->text) return false;
    group->strings[0] = s;
    group->count = 1;
    node->connected = static_cast<LogicalString**>(OCR_CALLOC(1, sizeof(LogicalString*)));
    if (!node->connected) return false;
    // The group and the connected array share one string object, so a change to its box shows in
    // both.
    node->connected[0] = s;
    node->connected_count = 1;
    return true;
}

// Releases the contents of the tree first, then the tree and finally the one-element array that
// held it.
void FreeTrees(LogicalTree** trees) {
    if (!trees) return;
    logical_tree_release(trees[0]);
    OCR_FREE(trees[0]);
    OCR_FREE(trees);
}

// The strings of the tree's groups, each once in order of first
// appearance, and each string's owners; then the root over all nodes.
uint32_t FinishTree(LogicalTree* tree, LogicalNode* root) {
    // Counts every place that holds a string, repeats included, so it is an upper bound for both
    // arrays.
    size_t total = 0;
    for (int32_t n = 0; tree->nodes && n < tree->node_count; ++n)
        if (tree->nodes[n]) total += StringCount(tree->nodes[n]);
    auto** list = static_cast<LogicalString**>(OCR_MALLOC((total ? total : 1) * sizeof(LogicalString*)));
    auto** seen = static_cast<LogicalString**>(OCR_MALLOC((total ? total : 1) * sizeof(LogicalString*)));
    if (!list || !seen) {
        OCR_FREE(list);
        OCR_FREE(seen);
        return kNoMemory;
    }
    // A sorted copy of what was appended answers "already listed".
    int32_t listed = 0;
    // list keeps the order of first appearance, while seen keeps the same pointers sorted by
    // address for the binary search. Strings met as B, A, B give a list of B, A, whatever their
    // addresses.
    for (int32_t n = 0; tree->nodes && n < tree->node_count; ++n) {
        const LogicalNode* node = tree->nodes[n];
        for (uint32_t g = 0; node && node->candidates && g < node->candidate_count; ++g) {
            const LogicalCandidate* group = node->candidates[g];
            for (uint32_t s = 0; group && group->strings && s < group->count; ++s) {
                LogicalString* str = group->strings[s];
                if (!str) continue;
                LogicalString** end = seen + listed;
                LogicalString** at = std::lower_bound(seen, end, str);
                if (at != end && *at == str) continue;
                // Shifts the tail one place up to insert in order. This cannot run past the array,
                // as at most total strings are ever inserted.
                std::copy_backward(at, end, end + 1);
                *at = str;
                list[listed++] = str;
            }
        }
    }
    OCR_FREE(seen);
    // Every string the tree made is among them (each is in its own node).
    OCR_FREE(tree->strings);
    // From here the tree holds the new array, so later failures need no separate release of it.
    tree->strings = list;
    tree->string_count = listed;
    for (int32_t i = 0; i < listed; ++i) {
        // Old owner arrays are dropped and the counts set to 0, because the loop below appends and
        // would otherwise add to stale entries.
        OCR_FREE(list[i]->owners);
        list[i]->owners = nullptr;
        list[i]->owner_count = 0;
    }
    // Owners: every node at every place where it holds the string, in node order.
    for (int32_t n = 0; tree->nodes && n < tree->node_count; ++n) {
        LogicalNode* node = tree->nodes[n];
        for (uint32_t g = 0; node && node->candidates && g < node->candidate_count; ++g) {
            const LogicalCandidate* group = node->candidates[g];
            for (uint32_t s = 0; group && group->strings && s < group->count; ++s) {
                LogicalString* str = group->strings[s];
                if (!str) continue;
                // Grows by one through a fresh array; the old one is freed only after the copy, so
                // a failed allocation leaves the owners and their count consistent.
                auto* grown = static_cast<LogicalNode**>(
                    OCR_MALLOC((static_cast<size_t>(str->owner_count) + 1) * sizeof(LogicalNode*)));
                if (!grown) return kNoMemory;
                if (str->owner_count)
                    std::memcpy(grown, str->owners, static_cast<size_t>(str->owner_count) * sizeof(LogicalNode*));
                grown[str->owner_count++] = node;
                OCR_FREE(str->owners);
                str->owners = grown;
            }
        }
    }
    const int32_t count = tree->nodes ? tree->node_count : 0;
    root->kind = kLogicalNodeItem;
    // The root stands for no definition node, hence -1 in all three identifiers.
    root->node_id = root->meta_node_id = root->link_id = -1;
    root->parent = nullptr;
    if (count > 0) {
        // The children get an array of their own, since the tree's node array is replaced below
        // and gains the root as an extra entry.
        root->children = static_cast<LogicalNode**>(OCR_MALLOC(static_cast<size_t>(count) * sizeof(LogicalNode*)));
        if (!root->children) return kNoMemory;
        std::memcpy(root->children, tree->nodes, static_cast<size_t>(count) * sizeof(LogicalNode*));
    }
    root->child_count = static_cast<uint32_t>(count);
    // The last allocation of the function. Parents and the tree are touched only after it
    // succeeds, so the root is either fully attached or not at all.
    auto* nodes = static_cast<LogicalNode**>(OCR_MALLOC((static_cast<size_t>(count) + 1) * sizeof(LogicalNode*)));
    if (!nodes) return kNoMemory;
    if (count) std::memcpy(nodes, tree->nodes, static_cast<size_t>(count) * sizeof(LogicalNode*));
    // The root takes the last place, so the word nodes keep their indexes.
    nodes[count] = root;
    for (int32_t n = 0; n < count; ++n)
        if (nodes[n]) nodes[n]->parent = root;
    OCR_FREE(tree->nodes);
    tree->nodes = nodes;
    tree->node_count = count + 1;
    // Evaluate compares this pointer to learn whether the tree has taken over the root.
    tree->root = root;
    return 0;
}

template <class Definition>
uint32_t Evaluate(const DocumentInput* page, const EvaluateOptions* options, DocumentStructure* doc,
                  const Definition* defs, const LogicalTree* reference, LogicalTree*** out) {
    // On success *out receives a one-element array holding the tree, which then belongs to the
    // caller; on failure it is null and everything made here has been released.
    if (!out) return kMissing;
    *out = nullptr;
    if (!page || !options || !doc || !defs || !reference) return kMissing;
    auto** trees = static_cast<LogicalTree**>(OCR_CALLOC(1, sizeof(LogicalTree*)));
    // Allocated before the searches, so that lack of memory for the root shows before the long
    // work starts.
    auto* root = static_cast<LogicalNode*>(OCR_CALLOC(1, sizeof(LogicalNode)));
    if (!trees || !root) {
        OCR_FREE(trees);
        OCR_FREE(root);
        return kNoMemory;
    }
    // A failure may still leave a partly built tree in trees[0], which the branch below releases.
    uint32_t r = ewe_ExtractWordEvaluate(page, options, doc, defs, reference, trees);
    if (!r) r = FinishTree(trees[0], root);
    if (r) {
        // The root is in the tree only once it is complete.
        if (!trees[0] || trees[0]->root != root) {
            // FinishTree may have made the children array before it failed, so that goes along
            // with the root.
            OCR_FREE(root->children);
            OCR_FREE(root);
        }
        FreeTrees(trees);
        return r;
    }
    *out = trees;
    return 0;
}

// Converts a generation's definition into keyword lists.
uint32_t KeywordsOf(const LsNodeDefSet* defs, YOBLOCR_KEYWORD** keys, int32_t* nodes, int32_t* classes) {
    // Overloading on the definition type lets ExtractAndBuild call either converter by one name.
    // In both, the number of lists is nodes plus classes.
    return ext_set_YOBLOCR_KEYWORD(defs, keys, nodes, classes);
}
uint32_t KeywordsOf(const MetaLogicalStructure* defs, YOBLOCR_KEYWORD** keys, int32_t* nodes, int32_t* classes) {
    return ext_set_YOBLOCR_KEYWORD2(defs, keys, nodes, classes);
}

template <class Definition>
uint32_t ExtractAndBuild(const DocumentInput* page, const EvaluateOptions* options, DocumentStructure* doc,
                         const Definition* defs, const LogicalTree* reference, LogicalTree** trees) {
    if (!trees) return kMissing;
    // Made before the other arguments are checked. It stays in trees[0] on every later failure,
    // and the caller has to release it.
    trees[0] = static_cast<LogicalTree*>(OCR_CALLOC(1, sizeof(LogicalTree)));
    if (!trees[0]) return kNoMemory;
    if (!page || !options || !doc || !defs || !reference) return kMissing;
    const uint32_t chars_at_start = doc->char_count;
    YOBLOCR_KEYWORD *items = nullptr, *data = nullptr;
    int32_t item_count = 0, data_count = 0;
    uint32_t r = 0;
    // Mode 0 asks for both kinds, 1 for items only and 2 for data only. Other values search
    // nothing and give a tree without words.
    const bool want_items = options->mode == 0 || options->mode == 1;
    const bool want_data = options->mode == 0 || options->mode == 2;
    if (want_items) {
        int32_t nodes = 0, classes = 0;
        r = KeywordsOf(defs, &items, &nodes, &classes);
        // Set before r is tested, because the release at the end needs the length even when the
        // conversion failed.
        item_count = nodes + classes;
        if (!r) r = ewe_extract_item3(page, options->layout_options, doc, nullptr, items, item_count);
    }
    if (!r && want_data) {
        // The data words see the characters the document had at the start.
        const uint32_t now = doc->char_count;
        // With 500 characters at the start and 520 after the item search, the data search runs
        // with 500 and the count then returns to 520. The minimum guards against raising the count
        // if the item step left fewer.
        doc->char_count = std::min(chars_at_start, now);
        r = ewe_extract_data(page, options->layout_options, defs, doc, reference, options->reserved[0],
                             options->reserved[1], 0, &data, &data_count);
        // Put back whether or not the search succeeded, so an error does not leave the document
        // with a shortened count.
        doc->char_count = now;
    }
    if (!r)
        r = static_cast<uint32_t>(ewe_SetLogicalTree(want_items ? items : nullptr, want_items ? item_count : 0,
                                                     want_data ? data : nullptr, want_data ? data_count : 0,
                                                     trees[0]));
    // The lists can go even after success, because the new strings hold copies of the box and text
    // of each word.
    ext_FreeKeyWord(items, item_count);
    ext_FreeKeyWord(data, data_count);
    return r;
}

}  // namespace word_evaluate


// Collects the boxes of all strings in item nodes. Having none is a success with a null array and
// a count of 0; otherwise the caller frees the array.
int ewe_SetOutAreaItem(const LogicalTree* reference, OcrBox** boxes, int32_t* count) {
    if (!boxes || !count) return static_cast<int>(word_evaluate::kMissing);
    *boxes = nullptr;
    *count = 0;
    if (!reference || !reference->nodes) return 0;
    // A missing string has no box to keep out.
    const auto each = [reference](auto visit) {
        // The same walk serves both passes, so the number of boxes written always equals the
        // number counted.
        for (int32_t i = 0; i < reference->node_count; ++i) {
            const LogicalNode* node = reference->nodes[i];
            if (!node || node->kind != kLogicalNodeItem) continue;
            for (uint32_t g = 0; node->candidates && g < node->candidate_count; ++g) {
                const LogicalCandidate* group = node->candidates[g];
                for (uint32_t s = 0; group && group->strings && s < group->count; ++s)
                    if (group->strings[s]) visit(group->strings[s]->box);
            }
        }
    };
    // First pass: only the size is needed, and with nothing to store no array is made.
    size_t n = 0;
    each([&n](const OcrBox&) { ++n; });
    if (n == 0) return 0;
    *boxes = static_cast<OcrBox*>(OCR_MALLOC(n * sizeof(OcrBox)));
    if (!*boxes) return static_cast<int>(word_evaluate::kNoMemory);
    int32_t at = 0;
    each([&at, boxes](const OcrBox& b) { (*boxes)[at++] = b; });
    *count = at;
    return 0;
}

// Flattens the items of all lists into one array, searches them in a single call and hands the
// words back to the items they came from.
uint32_t ewe_extract_item3(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* doc,
                           const void* reserved, YOBLOCR_KEYWORD* lists, int32_t list_count) {
    if (list_count > 0 && !lists) return word_evaluate::kMissing;
    int32_t total = 0;
    for (int32_t k = 0; k < list_count; ++k)
        if (lists[k].items && lists[k].item_count > 0) total += lists[k].item_count;
    // Lists without items end here as a success, before anything is allocated or searched.
    if (total == 0) return 0;
    auto* infos = static_cast<ExItemExtractInfo*>(OCR_CALLOC(total, sizeof(ExItemExtractInfo)));
    // The search takes an array of pointers, each of which refers to one element of infos.
    auto** pointers = static_cast<ExItemExtractInfo**>(OCR_CALLOC(total, sizeof(ExItemExtractInfo*)));
    if (!infos || !pointers) {
        OCR_FREE(infos);
        OCR_FREE(pointers);
        return word_evaluate::kNoMemory;
    }
    int32_t at = 0;
    for (int32_t k = 0; k < list_count; ++k)
        for (int32_t i = 0; lists[k].items && i < lists[k].item_count; ++i) {
            const ItemExtractInfo& src = lists[k].items[i];
            ExItemExtractInfo& w = infos[at];
            pointers[at++] = &w;
            w.text = src.text;  // borrowed for the search
            w.vertical = src.vertical;
            w.multi = src.multi;
            w.consistency_param = src.consistency_param;
            w.min_match_permille = src.min_match_permille;
            w.node_id = src.node_id;
            w.reserved[0] = src.reserved[0];
            w.reserved[1] = src.reserved[1];
        }
    // All items go into one call, unlike the data words, which are searched one at a time. The
    // counter starts again afterwards to pair results with items.
    uint32_t r = extract_items_all(page, options, doc, reserved, pointers, total, 0);
    at = 0;
    // Walks in exactly the order of the filling loop, which is all that ties infos[at] to its
    // item; a change to one loop must be made to the other.
    for (int32_t k = 0; k < list_count; ++k)
        for (int32_t i = 0; lists[k].items && i < lists[k].item_count; ++i, ++at) {
            ExItemExtractInfo& w = infos[at];
            ItemExtractInfo& dst = lists[k].items[i];
            if (!r)
                r = static_cast<uint32_t>(
                    ewe_ExExtractInfo_to_ExtractInfo(&w.words, &w.word_count, &dst.words, &dst.word_count));
            // Done for every item even after a failure. The borrowed text is left alone, as it
            // belongs to the lists.
            ewe_FreeExWords(w.words, w.word_count);
        }
    OCR_FREE(infos);
    OCR_FREE(pointers);
    return r;
}

uint32_t ewe_extract_data(const DocumentInput* page, const DocumentOptions* options, const LsNodeDefSet* definition,
                          DocumentStructure* document, const LogicalTree* reference, int32_t, int32_t, int32_t,
                          YOBLOCR_KEYWORD** lists, int32_t* count) {
    // The three unnamed numbers have no effect on the search. The flag keeps the reference's item
    // boxes out of this generation's data areas.
    return word_evaluate::ExtractData(page, options, definition, document, reference, true, lists, count);
}

uint32_t ewe_extract_data(const DocumentInput* page, const DocumentOptions* options,
                          const MetaLogicalStructure* definition, DocumentStructure* document,
                          const LogicalTree* reference, int32_t, int32_t, int32_t, YOBLOCR_KEYWORD** lists,
                          int32_t* count) {
    // Here the flag is false: only layout regions are excluded, and only for character areas.
    return word_evaluate::ExtractData(page, options, definition, document, reference, false, lists, count);
}

// Makes one node for each word found. The tree must come in empty, because its node and string
// arrays are set without looking at earlier ones.
int ewe_SetLogicalTree(const YOBLOCR_KEYWORD* items, int32_t item_count, const YOBLOCR_KEYWORD* data,
                       int32_t data_count, LogicalTree* tree) {
    if (!tree) return static_cast<int>(word_evaluate::kMissing);
    // Counts first, under the same conditions as the building loops, so the arrays have exactly
    // one place for each word. A negative word count adds nothing.
    int64_t words = 0;
    for (int32_t k = 0; items && k < item_count; ++k)
        for (int32_t i = 0; items[k].items && i < items[k].item_count; ++i)
            words += items[k].items[i].words ? std::max(items[k].items[i].word_count, 0) : 0;
    for (int32_t k = 0; data && k < data_count; ++k)
        for (int32_t i = 0; data[k].data && i < data[k].data_count; ++i)
            words += data[k].data[i].words ? std::max(data[k].data[i].word_count, 0) : 0;
    // The limit keeps the count within the 32-bit node_count and the sizes of the pointer arrays
    // small enough to compute.
    if (words > 0x7FFFFFF) return static_cast<int>(word_evaluate::kNoMemory);
    const size_t n = static_cast<size_t>(words);
    tree->nodes = static_cast<LogicalNode**>(OCR_CALLOC(n ? n : 1, sizeof(LogicalNode*)));
    if (!tree->nodes) return static_cast<int>(word_evaluate::kNoMemory);
    // Set to the full size at once although the entries are still null, so code that walks a
    // partly built tree must expect null nodes.
    tree->node_count = static_cast<int32_t>(n);
    tree->strings = static_cast<LogicalString**>(OCR_CALLOC(n ? n : 1, sizeof(LogicalString*)));
    if (!tree->strings) return static_cast<int>(word_evaluate::kNoMemory);
    // Grows with each AddWordNode call instead, so it covers only strings that exist.
    tree->string_count = 0;
    int32_t next = 0;
    // Item nodes come first and data nodes after them, each in list order; FinishTree keeps this
    // order in the node list and the root's children.
    for (int32_t k = 0; items && k < item_count; ++k)
        for (int32_t i = 0; items[k].items && i < items[k].item_count; ++i) {
            const ItemExtractInfo& item = items[k].items[i];
            for (int32_t w = 0; item.words && w < item.word_count; ++w)
                if (!word_evaluate::AddWordNode(tree, next, kLogicalNodeItem, item.node_id, item.words[w]))
                    return static_cast<int>(word_evaluate::kNoMemory);
        }
    for (int32_t k = 0; data && k < data_count; ++k)
        for (int32_t i = 0; data[k].data && i < data[k].data_count; ++i) {
            const DataExtractInfo& d = data[k].data[i];
            for (int32_t w = 0; d.words && w < d.word_count; ++w)
                if (!word_evaluate::AddWordNode(tree, next, kLogicalNodeData, d.node_id, d.words[w]))
                    return static_cast<int>(word_evaluate::kNoMemory);
        }
    return 0;
}

uint32_t ewe_ExtractWordEvaluate(const DocumentInput* page, const EvaluateOptions* options,
                                 DocumentStructure* document, const LsNodeDefSet* definition,
                                 const LogicalTree* reference, LogicalTree** trees) {
    // The overload chosen by the definition type fixes the generation for the whole run, down to
    // the data search.
    return word_evaluate::ExtractAndBuild(page, options, document, definition, reference, trees);
}

uint32_t ewe_ExtractWordEvaluate(const DocumentInput* page, const EvaluateOptions* options,
                                 DocumentStructure* document, const MetaLogicalStructure* definition,
                                 const LogicalTree* reference, LogicalTree** trees) {
    return word_evaluate::ExtractAndBuild(page, options, document, definition, reference, trees);
}

OCR_EXPORT uint32_t yobl_ocr_extract_word_evaluate(void* page, void* options, void* document, void* definition,
                                                   void* reference, void* out) {
    // No argument's type can be checked here; null pointers are turned away by Evaluate, which
    // clears *out first whenever out itself is given.
    return word_evaluate::Evaluate(static_cast<const DocumentInput*>(page), static_cast<const EvaluateOptions*>(options),
                    static_cast<DocumentStructure*>(document), static_cast<const LsNodeDefSet*>(definition),
                    static_cast<const LogicalTree*>(reference), static_cast<LogicalTree***>(out));
}

// Takes the same words as the exported entry, except that definition must point to a
// MetaLogicalStructure.
uint32_t extract_word_evaluate2(void* page, void* options, void* document, void* definition, void* reference,
                                void* out) {
    return word_evaluate::Evaluate(static_cast<const DocumentInput*>(page), static_cast<const EvaluateOptions*>(options),
                    static_cast<DocumentStructure*>(document), static_cast<const MetaLogicalStructure*>(definition),
                    static_cast<const LogicalTree*>(reference), static_cast<LogicalTree***>(out));
}

OCR_EXPORT int32_t yobl_ocr_extract_word_light(void*, void*, void*, void*) { return -1; }
