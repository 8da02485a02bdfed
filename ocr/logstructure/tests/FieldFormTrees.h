// The definitions of the drawn business forms' keys for both generations of
// the logical tree, and the score of a recognised tree against a form's
// truth. The first generation's is a node list (an item node with the key's
// labels and a data node below it, the date a data node found by its
// pattern alone); the second generation's is a meta structure made through
// the definition-editing exports (an item node with the key's labels and
// its data node, the date's item "発行日"), the calls passed in so that a
// caller binding the engine by name can use it too.
#pragma once

#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/KeyWord/tests/FieldForms.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsMetaStructure.h"
#include "ocr/logstructure/LsParams2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace fieldtest {

// The pages on which a geometric sans face's round capital O, read as rings
// first, cost both trees a Latin label asked whole, and the key lost there.
struct RoundOPage {
    Layout layout;
    uint32_t seed;
    Key key;
};
inline constexpr RoundOPage kRoundOPages[] = {
    {Layout::InvoiceEn, 1, Key::Order},
    {Layout::InvoiceEn, 21, Key::Total},
    {Layout::OrderCellsEn, 21, Key::Order},
    {Layout::ListEn, 21, Key::Total},
};

// The keys the trees define: all but the company, whose value is a name of
// letters that the trees' data patterns (figures, the date's pattern) do not
// describe. A tree's score leaves out the keys the trees do not define.
inline constexpr int kTreeKeyCount = static_cast<int>(Key::Company);

// Shift_JIS labels of each key the trees define (none for the date pattern).
inline const std::vector<std::vector<const char*>>& TreeLabels() {
    static const std::vector<std::vector<const char*>> labels = {
        {"\x8d\x87\x8c\x76", "TOTAL"},                  // 合計
        {"\x8f\xc1\x94\xef\x90\xc5", "TAX"},            // 消費税
        {"\x92\x8d\x95\xb6\x94\xd4\x8d\x86", "ORDER"},  // 注文番号
        {},
        {"DATE"},
        {"TEL"}};
    return labels;
}

// The first generation: root, then per key an item node (its labels) and
// its data node; the data node of key k has the identifier 200 + k. A key
// with a label in Latin letters asks one of its labels whole in the item's
// own text (a check list's own group): the matching takes two of three
// letters, and "TE" and "TA" stand in "STATEMENT", "AX" in "FAX".
struct FirstGenerationDefinition {
    // A value is a run of digits, commas, points and hyphens (sums, phone
    // numbers, dates in figures), as the second generation's: a value of any
    // characters is taken as each character's first reading, so a zero read
    // first as the letter O stayed O; the order number its digits, the date
    // its pattern's.
    uint8_t figures[3] = {1, 3, 4}, digits[1] = {1};
    LsPatternPiece number[1] = {{const_cast<char*>("*"), figures, 3, nullptr, 0, 1, 0}};
    // An order number is a run of five digits or more, nothing else: the
    // English order form's title "PURCHASE ORDER" holds the label whole, and
    // a value of any characters lets that label take the total, date or phone
    // number of the table below it when the order number is left out.
    LsPatternPiece order_number[1] = {{const_cast<char*>("*"), digits, 1, nullptr, 0, 5, 0}};
    LsPatternPiece date[1] = {{const_cast<char*>("*\x94\x4e*\x8c\x8e*\x93\xfa"), digits, 1, nullptr, 0, 1, 0}};
    LsPatternDef number_group{number, 1}, date_group{date, 1}, order_group{order_number, 1};
    std::vector<std::vector<char*>> texts;
    std::deque<LsStringDef> strings;
    std::deque<LsStringGroup> whole_labels;
    std::deque<LsCheckList> checks;
    std::deque<LsNodeDef> nodes;
    std::vector<LsNodeDef*> list;
    LsNodeDefSet defs{};
    FirstGenerationDefinition() {
        LsNodeDef& root = nodes.emplace_back();
        root.id = 100;
        list.push_back(&root);
        texts.resize(kTreeKeyCount);
        for (int k = 0; k < kTreeKeyCount; ++k) {
            LsNodeDef& item = nodes.emplace_back();
            item.kind = 0;
            item.id = static_cast<uint32_t>(100 + k);
            item.parent = &root;
            list.push_back(&item);
            LsNodeDef& data = nodes.emplace_back();
            data.kind = 1;
            data.id = static_cast<uint32_t>(200 + k);
            data.parent = &item;
            data.clique_flag = 1;
            list.push_back(&data);
            for (const char* t : TreeLabels()[static_cast<size_t>(k)]) texts[static_cast<size_t>(k)].push_back(const_cast<char*>(t));
            if (!texts[static_cast<size_t>(k)].empty()) {
                LsStringDef& s = strings.emplace_back();
                s.texts = texts[static_cast<size_t>(k)].data();
                s.text_count = static_cast<int32_t>(texts[static_cast<size_t>(k)].size());
                s.prior = 1000;
                s.data_merge_param = 100;
                item.strings = &s;
                item.string_count = 1;
                const std::vector<char*>& t = texts[static_cast<size_t>(k)];
                if (std::any_of(t.begin(), t.end(), [](const char* text) {
                        return std::all_of(text, text + std::strlen(text), [](char c) { return c > 0 && c < 0x7F; });
                    })) {
                    LsStringGroup& g = whole_labels.emplace_back();
                    g.strings = texts[static_cast<size_t>(k)].data();
                    g.string_count = static_cast<int32_t>(t.size());
                    LsCheckList& c = checks.emplace_back();
                    c.own_groups = &g;
                    c.own_group_count = 1;
                    item.check_lists = &c;
                    item.check_list_count = 1;
                }
            }
            LsStringDef& d = strings.emplace_back();
            d.patterns = static_cast<Key>(k) == Key::Date    ? &date_group
                         : static_cast<Key>(k) == Key::Order ? &order_group
                                                             : &number_group;
            d.pattern_count = 1;
            d.prior = 1000;
            d.data_merge_param = 100;
            data.strings = &d;
            data.string_count = 1;
            // The date stands on its own: found by its pattern alone.
            if (static_cast<Key>(k) == Key::Date) data.independent_flag = 1;
        }
        defs.nodes = list.data();
        defs.node_count = static_cast<int32_t>(list.size());
        defs.string_total = static_cast<int32_t>(strings.size());
    }
    // -1 for a key the trees do not define.
    static int32_t DataId(Key key) {
        return static_cast<int>(key) < kTreeKeyCount ? 200 + static_cast<int32_t>(key) : -1;
    }
};

// The definition-editing exports the second generation's definition is
// made with.
struct MetaCalls {
    uint32_t (*make_root)(MetaLogicalStructure**, const LsParams2*);
    uint32_t (*add_tuple)(const LsCellLayout*, MetaLogicalStructure*, const LogicalNode*, const LogicalNode*, int32_t);
    uint32_t (*add_item)(MetaString*, const char*);
    uint32_t (*add_data)(MetaString*, const DataCharInfo*, int32_t);
    uint32_t (*edit_node)(MetaNode*, const LsParams2*);
    // The item attributes; without it every label keeps the defaults.
    uint32_t (*edit_item)(MetaLogicalItem*, const LsParams2*) = nullptr;
    // The data attributes; without it every value keeps the defaults.
    uint32_t (*edit_data)(MetaLogicalData*, const LsParams2*) = nullptr;
    // The string attributes; without it a value on its label's line is
    // taken no sooner than one elsewhere.
    uint32_t (*edit_string)(MetaString*, const LsParams2*) = nullptr;
};

// The editing exports of a program linked with the structure library.
inline MetaCalls LinkedMetaCalls() {
    return MetaCalls{yobl_ocr_meta_logical_structure_make_root_node,
                     yobl_ocr_meta_logical_structure_partial_adding_tuple,
                     yobl_ocr_meta_logical_structure_add_logical_item,
                     yobl_ocr_meta_logical_structure_add_logical_data,
                     yobl_ocr_meta_logical_structure_edit_node_attribute,
                     yobl_ocr_meta_logical_structure_edit_logical_item_attribute,
                     yobl_ocr_meta_logical_structure_edit_logical_data_attribute,
                     yobl_ocr_meta_logical_structure_edit_string_attribute};
}

// The second generation: root, then per key an item node with its labels
// (the date's "発行日", the label of the order forms; a date printed bare
// has none) and its data node: a run of digits, commas, points and hyphens
// (sums, order and phone numbers, dates in figures) whose top lies at most
// kValueRise above the label's, the Japanese date its pattern's digits. The
// pair's default data record (any characters, which the labels match as
// well) is left in place but given a length no value reaches. As in the
// first generation, the date stands on its own: its data node is searched
// over the whole page (position rule kind 1) and taken without its item when
// no label is found (the itemless mode). A Latin label must match with all
// its letters (1000 per mille of them, not the default 500): two of the
// three letters of "TEL", "TAX" or "DATE" stand in
// "STATEMENT", "FAX" or "TOTAL" too. data_ids[k] is the identifier of key k's
// data node. The sums of a list stand in its last column, an empty
// quantity column between them and their label: the data of the total and
// the tax is searched for in the cells to the right as far as
// kSumCellReach character heights beyond the label's cell (the default
// reach, 3, ends inside the quantity column). A labelled value printed on
// its label's line, right of it, outweighs one elsewhere (the data node
// lists its item node as its line neighbour, as far as kLineReach pixels
// from the label's left to the value's right): with both at the same
// distance, a label whose value stands beside it took the value of the
// next line's label below it when that came first. 0, or the first failing
// export's code (what was made stays in *out). data_ids[k] of a key the
// trees do not define is -1.
inline constexpr int32_t kSumCellReach = 10;
// How far a value on its label's line reaches, from the label's left to the
// value's right, in pixels of the page (not scaled).
inline constexpr int32_t kLineReach = 1600;
// How far a value's top may stand above its label's, in pixels at the
// definition's 400 dpi: a value beside its label whose figures stand taller
// than the label's letters, not the line above.
inline constexpr int32_t kValueRise = 20;
// How far right of its label a value may reach, in pixels at the
// definition's 400 dpi: past the width of an A4 page (3,308), a value
// anywhere right of its label. With the default, 1000, the English list's
// tax, two columns right of its short label, lost its last figures from 14
// points on ("9053273" read "90532"), and from 15 points the invoice's values
// set four ems after their labels were lost, or the label took a figure of
// the line below.
inline constexpr int32_t kValueReach = 4000;
inline uint32_t MakeSecondGenerationDefinition(const MetaCalls& calls, const LsParams2* defaults,
                                               MetaLogicalStructure** out, int32_t data_ids[kKeyCount]) {
    for (int k = kTreeKeyCount; k < kKeyCount; ++k) data_ids[k] = -1;
    uint32_t r = calls.make_root(out, defaults);
    for (int k = 0; r == 0 && k < kTreeKeyCount; ++k) {
        std::vector<const char*> labels = TreeLabels()[static_cast<size_t>(k)];
        if (labels.empty()) labels = {"\x94\xad\x8d\x73\x93\xfa"};  // 発行日
        LogicalString s{};
        s.keyword = const_cast<char*>(labels[0]);
        LogicalString* strings[] = {&s};
        LogicalCandidate g{strings, 1};
        LogicalCandidate* groups[] = {&g};
        LogicalNode n{};
        n.candidates = groups;
        n.candidate_count = 1;
        r = calls.add_tuple(nullptr, *out, &n, &n, 0);
        if (r) break;
        // The pair is the last two nodes: the item, then its data node.
        MetaNode* item = (*out)->nodes[(*out)->node_count - 2];
        MetaNode* data = (*out)->nodes[(*out)->node_count - 1];
        data_ids[k] = data->id;
        for (size_t t = 1; r == 0 && t < labels.size(); ++t) r = calls.add_item(item->strings[0], labels[t]);
        if (r) break;
        MetaString* labelled = item->strings[0];
        for (int32_t t = 0; r == 0 && calls.edit_item && defaults && defaults->text && t < labelled->item_count; ++t) {
            const char* text = labelled->items[t].text;
            if (!text || !std::all_of(text, text + std::strlen(text), [](char c) { return c > 0 && c < 0x7F; }))
                continue;
            LsParams2Text whole = *defaults->text;
            whole.word6 = 1000;
            LsParams2 attributes = *defaults;
            attributes.text = &whole;
            r = calls.edit_item(&labelled->items[t], &attributes);
        }
        if (r) break;
        MetaString* values = data->strings[0];
        for (int32_t d = 0; d < values->data_count; ++d)
            for (int32_t p = 0; values->data[d].patterns && p < values->data[d].patterns->pattern_count; ++p)
                values->data[d].patterns->patterns[p].min_length = 1 << 20;
        uint8_t figures[3] = {1, 3, 4}, digits[1] = {1};
        const DataCharInfo number{const_cast<char*>("*"), figures, 3, nullptr, 0, 1, 0};
        const DataCharInfo date{const_cast<char*>("*\x94\x4e*\x8c\x8e*\x93\xfa"), digits, 1, nullptr, 0, 1, 0};
        r = calls.add_data(values, static_cast<Key>(k) == Key::Date ? &date : &number, 1);
        if (r == 0 && calls.edit_data && static_cast<Key>(k) != Key::Date) {
            LsParams2 own{};
            r = ls_params_copy(&data->params, &own);
            if (r == 0 && own.geometry && (static_cast<Key>(k) == Key::Total || static_cast<Key>(k) == Key::Tax))
                own.geometry->word9 = kSumCellReach;
            // A value starts on its label's line or below it: its top lies
            // at most kValueRise above the label's (the default, 100, takes in
            // the line above, whose lone comma or hyphen then stood as near
            // the label as the value beside it, and was taken first).
            if (r == 0 && own.match) {
                own.match->dy_min = -kValueRise;
                own.match->dx_max = kValueReach;
            }
            if (r == 0) r = calls.edit_data(&values->data[values->data_count - 1], &own);
            ls_params_clear(&own);
        }
        if (r == 0 && calls.edit_string && static_cast<Key>(k) != Key::Date) {
            // The line reach is the smaller of the label's and the value's
            // strings'; the neighbour list is the data node's own.
            for (MetaString* string : {item->strings[0], values}) {
                LsParams2 from = string->params, own{};
                if (!from.match && defaults) from.match = defaults->match;
                r = ls_params_copy(&from, &own);
                if (r == 0 && own.match) own.match->word16 = kLineReach;
                if (r == 0) r = calls.edit_string(string, &own);
                ls_params_clear(&own);
                if (r) break;
            }
            LsParams2 own{};
            if (r == 0) r = ls_params_copy(&data->params, &own);
            MetaNode* neighbour[] = {item};
            if (r == 0 && own.match) {
                OCR_FREE(own.match->backwards.nodes);
                own.match->backwards = LsNodeList{1, neighbour};
            }
            if (r == 0) r = calls.edit_node(data, &own);
            if (own.match) own.match->backwards = LsNodeList{};
            ls_params_clear(&own);
        }
        if (r == 0 && static_cast<Key>(k) == Key::Date) {
            LsParams2 own{};
            r = ls_params_copy(&data->params, &own);
            if (r == 0 && own.match) {
                own.match->rule_kind = 1;
                own.match->independent_flag = 1;
            }
            if (r == 0) r = calls.edit_node(data, &own);
            ls_params_clear(&own);
        }
    }
    return r;
}

// Gives a definition made above back whole: its nodes through the
// definition-editing export deleteNode, then its root and lists, which no
// export releases, through the allocator (the engine's and the caller's
// both the C heap here: no memory-control library is installed beside
// either). 0, or the first failing deletion's code.
template <typename DeleteNode>
uint32_t ReleaseSecondGenerationDefinition(MetaLogicalStructure* m, DeleteNode deleteNode) {
    if (!m) return 0;
    uint32_t r = 0;
    while (r == 0 && m->root && m->root->child_count > 0) r = deleteNode(m, m->root->children[0]->id);
    if (m->root) {
        ls_params_clear(&m->root->params);
        OCR_FREE(m->root->name);
        OCR_FREE(m->root->children);
        OCR_FREE(m->root);
    }
    OCR_FREE(m->nodes);
    OCR_FREE(m->strings);
    ls_params_clear(&m->defaults);
    OCR_FREE(m);
    return r;
}

// A drawn form page's records as a caller hands a page to the trees: the
// DIB given (the page's own 1-bit one, or a scan's) to the colour-document
// recognition and the data-area verification, the page's bits to the tree
// exports, all at the page's resolution, with the recognition's options
// (tables and text, the direction found). The records point into the page
// and the DIB, which must outlive them.
struct FormPageRecords {
    DocumentOptions options{};
    ColorPageRecord record{};
    ColorRecognitionInput recognition{};
    DocPageImage image{};
    DocumentImage page_image{};
    DocumentInput input{};
    FormPageRecords(const ocrtest::DrawnPage& page, const uint8_t* dib) {
        const auto w = static_cast<uint16_t>(page.width - 1), h = static_cast<uint16_t>(page.height - 1);
        options.size = sizeof options;
        options.categories = 0x0201FFFF;
        options.direction = 4;
        options.flags = 15;
        record = ColorPageRecord{0, dib, page.dpi, 0, static_cast<uint32_t>(w) | static_cast<uint32_t>(h) << 16,
                                 nullptr, 0};
        recognition = ColorRecognitionInput{&record, {0, 0}};
        image = DocPageImage{page.dpi, {0, 0, w, h}, page.bits.data(), static_cast<uint16_t>(page.row_bytes)};
        page_image = DocumentImage{sizeof(DocumentImage), dib, page.dpi, {0, 0, w, h}, nullptr, 0, 0};
        input = DocumentInput{&page_image, nullptr, 0};
    }
    FormPageRecords(const FormPageRecords&) = delete;
    FormPageRecords& operator=(const FormPageRecords&) = delete;
    // The page recognised into *doc through the colour-document export
    // given (linked, or bound by name): its status.
    template <typename Segment>
    uint32_t Recognise(Segment segment, DocumentStructure** doc) const {
        return segment(&recognition, reinterpret_cast<const uint32_t*>(&options), doc);
    }
};

// The data nodes of a tree, in its order, for the verification.
inline std::vector<LogicalNode*> DataNodes(const LogicalTree* tree) {
    std::vector<LogicalNode*> out;
    for (int32_t i = 0; tree && i < tree->node_count; ++i)
        if (tree->nodes[i] && tree->nodes[i]->kind == kLogicalNodeData) out.push_back(tree->nodes[i]);
    return out;
}

// A string's Shift_JIS text folded as the field forms fold values, commas
// aside.
inline std::string FoldedSjis(const char* s) {
    std::vector<uint16_t> codes;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(s); c && *c; ++c) {
        const bool lead = (*c >= 0x81 && *c <= 0x9F) || (*c >= 0xE0 && *c <= 0xFC);
        if (lead && c[1]) {
            codes.push_back(static_cast<uint16_t>(*c << 8 | c[1]));
            ++c;
        } else {
            codes.push_back(*c);
        }
    }
    std::string out = FoldedCodes(codes.data(), codes.size());
    out.erase(std::remove(out.begin(), out.end(), ','), out.end());
    return out;
}

// The data node of a tree with the meta identifier, or null.
inline const LogicalNode* DataNode(const LogicalTree* tree, int32_t id) {
    const LogicalNode* node = nullptr;
    for (int32_t i = 0; tree && i < tree->node_count; ++i)
        if (tree->nodes[i] && tree->nodes[i]->meta_node_id == id) node = tree->nodes[i];
    return node;
}

// The text a data node gives: its answer's, or when the answer is a cell
// without text, that of the first string read behind it.
inline std::string NodeText(const LogicalNode* node) {
    if (!node || node->connected_count < 1 || !node->connected[0]) return {};
    const LogicalString* answer = node->connected[0];
    if (answer->text && *answer->text) return FoldedSjis(answer->text);
    if (answer->area_kind != kLogicalAreaCell) return {};
    for (uint32_t g = 1; g < node->candidate_count; ++g) {
        const LogicalCandidate* c = node->candidates[g];
        for (uint32_t i = 0; c && i < c->count; ++i)
            if (c->strings[i] && c->strings[i]->text && *c->strings[i]->text) return FoldedSjis(c->strings[i]->text);
    }
    return {};
}

// Whether a box lies on the field's ink (within the tolerance) or inside
// its cell. A data node's string is the value as printed, so its ink holds
// a sum's commas, which reach below the digits.
inline bool OnField(const OcrBox& b, const Field& f, int tolerance) {
    if (!f.cell.empty()) return b.x1 >= f.cell.x1 && b.y1 >= f.cell.y1 && b.x2 <= f.cell.x2 && b.y2 <= f.cell.y2;
    return std::abs(b.x1 - f.ink.x1) <= tolerance && std::abs(b.y1 - f.ink.y1) <= tolerance &&
           std::abs(b.x2 - f.ink.x2) <= tolerance && std::abs(b.y2 - f.ink.y2) <= tolerance;
}

// A tree against the form: a drawn field is right when its data node reads
// as the value and its answer lies on the value's ink or in its cell; a
// field the seed left out is right when its data node has no text (a key
// the layout never prints is counted apart, as the keyword score does).
template <typename DataIdOf>
FieldScore ScoreTree(const FieldForm& form, const LogicalTree* tree, DataIdOf dataId, int tolerance,
                     std::string* log) {
    FieldScore score;
    char line[256];
    for (const Field& f : form.fields) {
        if (dataId(f.key) < 0) continue;
        const LogicalNode* node = DataNode(tree, dataId(f.key));
        const LogicalString* s = node && node->connected_count > 0 ? node->connected[0] : nullptr;
        const std::string got = NodeText(node);
        if (!f.present && !f.drawable) {
            ++score.undrawn;
            score.undrawnEmpty += got.empty();
            if (!got.empty() && log) {
                std::snprintf(line, sizeof line, "  %s left out, filled with \"%s\" (not on the layout)\n", KeyName(f.key),
                              got.c_str());
                *log += line;
            }
            continue;
        }
        if (!f.present) {
            ++score.leftOut;
            score.leftEmpty += got.empty();
            if (!got.empty() && log) {
                std::snprintf(line, sizeof line, "  %s left out, filled with \"%s\"\n", KeyName(f.key), got.c_str());
                *log += line;
            }
            continue;
        }
        std::string want = Folded(f.value);
        want.erase(std::remove(want.begin(), want.end(), ','), want.end());
        const bool read = got == want, placed = s && OnField(s->box, f, tolerance);
        ++score.fields;
        score.read += read;
        score.placed += placed;
        score.right += read && placed;
        score.misplacedRight += read && !placed;
        if (log && !(read && placed)) {
            const ocrtest::InkBox& at = f.cell.empty() ? f.ink : f.cell;
            if (s && !placed)
                std::snprintf(line, sizeof line, "  %s \"%s\" read \"%s\", off its place (%d,%d-%d,%d for %d,%d-%d,%d)\n",
                              KeyName(f.key), want.c_str(), got.c_str(), s->box.x1, s->box.y1, s->box.x2, s->box.y2,
                              at.x1, at.y1, at.x2, at.y2);
            else
                std::snprintf(line, sizeof line, "  %s \"%s\" read \"%s\"%s\n", KeyName(f.key), want.c_str(),
                              got.c_str(), s ? "" : ", no string");
            *log += line;
        }
    }
    return score;
}

// Draws the stand-in over the mark of the form's date, in the same face and
// size, set at the mark's ink box; false when the value's characters are
// not one run of inked columns each.
inline bool RedrawDateMark(FieldForm& form, const ocrtest::PageDrawer& face, double points, char32_t mark,
                           char32_t stand_in) {
    const Field& f = form.fields[static_cast<size_t>(Key::Date)];
    ocrtest::DrawnPage& page = form.page;
    auto ink = [&page](int x, int y) {
        return (page.bits[static_cast<size_t>(y) * page.row_bytes + x / 8] & (0x80 >> (x % 8))) != 0;
    };
    // The value's characters, one run of inked columns each.
    std::vector<ocrtest::InkBox> boxes;
    for (int x = f.ink.x1; x <= f.ink.x2; ++x) {
        bool any = false;
        for (int y = f.ink.y1; y <= f.ink.y2 && !any; ++y) any = ink(x, y);
        if (!any) continue;
        if (boxes.empty() || boxes.back().x2 < x - 1) boxes.emplace_back();
        boxes.back().Add(x, f.ink.y1);
        boxes.back().Add(x, f.ink.y2);
    }
    std::u32string printed = f.value;
    printed.erase(std::remove(printed.begin(), printed.end(), U' '), printed.end());
    const size_t at = printed.find(mark);
    if (boxes.size() != printed.size() || at == std::u32string::npos) return false;
    const ocrtest::InkBox b = boxes[at];
    for (int y = b.y1; y <= b.y2; ++y)
        for (int x = b.x1; x <= b.x2; ++x)
            page.bits[static_cast<size_t>(y) * page.row_bytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    const ocrtest::DrawnPage glyph = face.Draw({std::u32string(1, stand_in)}, points, page.dpi, false);
    if (glyph.chars.empty() || glyph.chars[0].empty()) return false;
    const ocrtest::InkBox g = glyph.chars[0][0];
    for (int y = g.y1; y <= g.y2; ++y)
        for (int x = g.x1; x <= g.x2; ++x)
            if (glyph.bits[static_cast<size_t>(y) * glyph.row_bytes + x / 8] & (0x80 >> (x % 8)))
                page.Set(b.x1 + (x - g.x1), b.y1 + (y - g.y1));
    return true;
}


}  // namespace fieldtest
