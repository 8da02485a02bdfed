/*
 * Checks recognised character strings against their definition's data patterns and replaces a
 * string's box when a pattern fits the enlarged area around it. Both entry points run the template
 * Verify, whose generation struct finds a node's definition and lists the patterns of a string.
 * For each qualifying string, VerifyString grows the box, reads that area again, matches the
 * reading and narrows the answers until one gives the new box. The strings share the document's
 * text-pattern image, which is made first if needed and whose region is put back at the end. A
 * failing step ends the run, but boxes already replaced stay replaced.
 */
#include "ocr/KeyWord/VerifyDataArea.h"

#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/KeyWord/DataAreaGrow.h"
#include "ocr/KeyWord/DataCategory.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/LatticeMatcher.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/SimilarityChain.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/RecognizeDocument/PageConversion.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>

namespace {
namespace verify {

// A failed re-reading that still gives its characters.
constexpr int kReadingPartial = 0x20008;
// How far a data string grows, in mean character widths.
constexpr float kGrowFactor = 2.0f;

using AreaMatcher = int (*)(OcrBitImage*, const DocumentOptions*, uint32_t, uint32_t, DocChar* const*, int32_t,
                            const DataCharInfo*, int32_t, int32_t, CorrespondTable**, int32_t*);

// x goes to the low half and y to the high half, so (3, 2) gives 0x00020003. y is widened to
// unsigned before the shift because a promoted signed int could overflow from 0x8000 up.
uint32_t Packed(uint16_t x, uint16_t y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

bool SameBox(const OcrBox& a, const OcrBox& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

// The pattern list of one string. The first generation's pattern pieces
// are read through a list of their own that borrows the pieces' texts and
// conditions.
struct PatternList {
    // A read-only view, either into own or straight into the definition's records, so nothing is
    // ever released through it.
    const DataCharInfo* patterns = nullptr;
    int32_t count = 0;
    // The one allocation the list releases. Copying is deleted because two lists would free the
    // same array.
    DataCharInfo* own = nullptr;
    PatternList() = default;
    PatternList(const PatternList&) = delete;
    PatternList& operator=(const PatternList&) = delete;
    ~PatternList() { OCR_FREE(own); }
};

// Whether a string qualifies for verification by its own fields: character
// based and both definition numbers within the given counts.
bool Qualifies(const LogicalString& s, int32_t string_count, int32_t (*group_count)(const void*, uint32_t),
               const void* node) {
    if (s.area_kind != kLogicalAreaChars) return false;
    // The cast lets one comparison refuse negative numbers too: -1 becomes 4294967295, which is
    // beyond any string count.
    const auto string_no = static_cast<uint32_t>(s.meta_string_no);
    if (string_count <= 0 || string_no >= static_cast<uint32_t>(string_count)) return false;
    // Asked only after string_no is known to be in range, since the callbacks index the
    // definition's strings without a check of their own.
    const int32_t groups = group_count(node, string_no);
    return groups > 0 && static_cast<uint32_t>(s.meta_id_no) < static_cast<uint32_t>(groups);
}

// The first generation: the node's string definitions and their pattern
// groups.
struct FirstGeneration {
    const LsNodeDefSet* defs;
    // The matcher belongs to the generation type; Verify copies it into Context, so VerifyString
    // can stay an ordinary function.
    static constexpr AreaMatcher kMatch = ltc_matching_area_regular_expression;

    // The first entry with the identifier wins and null entries are passed over. A null result
    // makes Verify skip the node without an error.
    const LsNodeDef* Find(int32_t id) const {
        for (int32_t i = 0; defs->nodes && i < defs->node_count; ++i)
            if (defs->nodes[i] && defs->nodes[i]->id == static_cast<uint32_t>(id)) return defs->nodes[i];
        return nullptr;
    }
    // 0, or 0x10001; *qualifies false leaves the string alone.
    static uint32_t Patterns(const LsNodeDef* d, const LogicalString& s, bool* qualifies, PatternList* out) {
        // A string definition without a pattern array counts as zero groups, so Qualifies turns
        // the string away before the array is indexed.
        const auto groups = [](const void* node, uint32_t no) {
            const LsStringDef& sd = static_cast<const LsNodeDef*>(node)->strings[no];
            return sd.patterns ? sd.pattern_count : 0;
        };
        *qualifies = Qualifies(s, d->strings ? d->string_count : 0, groups, d);
        if (!*qualifies) return 0;
        const LsPatternDef& group = d->strings[s.meta_string_no].patterns[s.meta_id_no];
        // An empty group leaves the list empty while the string still qualifies; VerifyString then
        // decides from a count of 0.
        if (!group.pieces || group.piece_count <= 0) return 0;
        out->own = static_cast<DataCharInfo*>(OCR_CALLOC(static_cast<size_t>(group.piece_count), sizeof(DataCharInfo)));
        if (!out->own) return kVerifyNoMemory;
        for (int32_t i = 0; i < group.piece_count; ++i) {
            const LsPatternPiece& p = group.pieces[i];
            // Only pointers and counts are copied here, so the definition must outlive the list.
            out->own[i] = DataCharInfo{p.text, p.kinds, p.kind_count, p.codes, p.code_count, p.min_length, p.max_length};
        }
        out->patterns = out->own;
        out->count = group.piece_count;
        return 0;
    }
};

// The second generation: the meta node's strings and their data records.
struct SecondGeneration {
    const MetaLogicalStructure* defs;
    static constexpr AreaMatcher kMatch = matching_area_regular_expression;

    const MetaNode* Find(int32_t id) const {
        for (int32_t i = 0; defs->nodes && i < defs->node_count; ++i)
            if (defs->nodes[i] && defs->nodes[i]->id == id) return defs->nodes[i];
        return nullptr;
    }
    static uint32_t Patterns(const MetaNode* d, const LogicalString& s, bool* qualifies, PatternList* out) {
        // Null strings are possible in this generation's pointer array and count as having no data
        // records.
        const auto groups = [](const void* node, uint32_t no) {
            const MetaString* st = static_cast<const MetaNode*>(node)->strings[no];
            return st && st->data ? st->data_count : 0;
        };
        *qualifies = Qualifies(s, d->strings ? d->string_count : 0, groups, d);
        if (!*qualifies) return 0;
        // This chain needs no null checks, because Qualifies has just proved that the string, its
        // data array and both indexes are valid.
        const MetaDataPatterns* p = d->strings[s.meta_string_no]->data[s.meta_id_no].patterns;
        if (p && p->patterns && p->pattern_count > 0) {
            // Borrowed directly from the definition; own stays null and the destructor has nothing
            // of the definition's to free.
            out->patterns = p->patterns;
            out->count = p->pattern_count;
        }
        return 0;
    }
};

// Everything one string's verification makes, released together.
struct StringWork {
    DocChar** first = nullptr;
    int32_t first_count = 0;
    CorrespondTable* table = nullptr;
    int32_t entries = 0;
    // sets and counts hold one entry per set position, and set_positions is the length needed to
    // free them.
    uint16_t** sets = nullptr;
    int32_t* counts = nullptr;
    int32_t set_positions = 0;
    DocChar** chars = nullptr;
    int32_t char_count = 0;
    uint8_t* tail = nullptr;
    uint8_t* head = nullptr;
    // The row count shared by the three answer matrices. It must keep its value until they are
    // freed.
    int32_t positions = 0;
    AnswerMatrix answers = nullptr;
    int32_t answer_count = 0;
    AnswerMatrix overlapping = nullptr;
    int32_t overlapping_count = 0;
    AnswerMatrix leftmost = nullptr;
    int32_t leftmost_count = 0;
    StringWork() = default;
    StringWork(const StringWork&) = delete;
    StringWork& operator=(const StringWork&) = delete;
    // Runs on every return path of VerifyString, so a step that fails midway needs no cleanup of
    // its own. Members not reached yet are still null with counts of 0.
    ~StringWork() {
        free_answer_matrix(leftmost, positions);
        free_answer_matrix(overlapping, positions);
        free_answer_matrix(answers, positions);
        vda_FreeChars(chars, char_count);
        OCR_FREE(tail);
        OCR_FREE(head);
        vda_FreeCategoryPart(sets, counts, nullptr, nullptr, set_positions);
        vda_FreeCorrespondTable(table, entries);
        vda_FreeChars(first, first_count);
    }
};

// The inputs that stay the same for every string of one run. All pointers are borrowed.
struct Context {
    OcrBitImage* image;
    const DocumentOptions* options;
    const DocumentStructure* document;
    const LogicalTree* tree;
    // Never below 1, because Verify clamps it. Box coordinates are multiplied by it before the
    // area is read from the image.
    int32_t s;
    AreaMatcher match;
};

// Returns 0 both when the box was replaced and when there was nothing to do; the string is written
// only at the very end, so a failure leaves its old box intact.
int VerifyString(const Context& c, LogicalString* string, const DataCharInfo* patterns, int32_t count) {
    bool constrains = false;
    // A pattern text constrains as soon as one character differs from '*': "**" does not, "*-*"
    // does at its second character.
    for (int32_t i = 0; i < count && !constrains; ++i)
        for (const char* t = patterns[i].pattern; t && *t && !constrains; ++t) constrains = *t != '*';
    uint16_t* set = nullptr;
    int32_t set_count = 0;
    int rc = vda_MakeCategory(patterns, count, &set, &set_count);
    // Only the size of the category set matters here, so the set is released before the return
    // code is looked at.
    OCR_FREE(set);
    if (rc != 0) return rc;
    // With neither a character set nor a fixed character in the patterns, any reading would fit,
    // so a match could not tell a better box.
    if (set_count == 0 && !constrains) return 0;

    OcrBox rect{};
    rc = vda_SetArea(string, kGrowFactor, c.document, c.tree, &rect);
    // Its only failure is no memory: going on with the string's box would report that as success.
    if (rc != 0) return rc;
    // An area that did not grow holds no more of the value than before, so the costly reading and
    // matching are skipped.
    if (SameBox(rect, string->box)) return 0;

    // With a factor of 2, an edge at 120 is read at 240. The unscaled rect is kept because the
    // matcher takes it together with the factor.
    const auto scaled = [&](uint16_t v) { return static_cast<uint16_t>(v * c.s); };
    const OcrBox read{scaled(rect.x1), scaled(rect.y1), scaled(rect.x2), scaled(rect.y2)};
    StringWork w;
    rc = vda_ocr_text3(c.image, &read, c.options, &w.first, &w.first_count, nullptr, 0);
    // A partial reading still delivers characters and goes on to the matcher; other non-zero codes
    // end the run.
    if (rc != 0 && rc != kReadingPartial) return rc;
    rc = c.match(c.image, c.options, Packed(rect.x1, rect.y1), Packed(rect.x2, rect.y2), w.first, w.first_count,
                 patterns, count, c.s, &w.table, &w.entries);
    if (rc != 0) return rc;
    if (w.entries > 0) {
        uint8_t *tail = nullptr, *head = nullptr;
        // Rebuilt for the sets and counts alone. The tail and head made here are dropped at once,
        // as vda_MakeAns fills the ones that StringWork keeps.
        rc = vda_MakeCategoryPart(patterns, count, &w.sets, &w.counts, &tail, &head, &w.set_positions,
                                  w.table[0].char_count);
        OCR_FREE(tail);
        OCR_FREE(head);
        if (rc != 0) return rc;
    }
    rc = vda_MakeAns(w.table, w.entries, &w.chars, &w.char_count, &w.tail, &w.head, &w.positions, &w.answers,
                     &w.answer_count);
    if (rc != 0) return rc;
    const OcrBox own = string->box;
    // Each filter reads the previous matrix and makes a new one: all answers, then those kept
    // against the string's own box, then the leftmost of these.
    rc = vda_ans4_3_4(w.chars, w.positions, w.answers, w.answer_count, c.s, &own, &w.overlapping,
                      &w.overlapping_count);
    if (rc != 0) return rc;
    rc = vda_ans4_4(w.chars, w.positions, w.overlapping, w.overlapping_count, c.s, &w.leftmost, &w.leftmost_count);
    if (rc != 0) return rc;
    // No surviving answer is a normal outcome: the string keeps its box and the run goes on.
    if (w.leftmost_count <= 0) return 0;
    // The trim reads a count per answer position: the rebuilt positions are
    // the table's own, made from the same pattern and character count.
    if (w.set_positions == w.positions)
        answer_trim(w.chars, w.positions, c.s, &own, w.counts, w.leftmost, w.leftmost_count);
    OcrBox box = own;
    // Takes answer 0 of the last matrix, starting from the string's own box.
    answer_box(w.chars, w.positions, w.leftmost, 0, c.s, &box);
    string->box = box;
    return 0;
}

// Puts the text-pattern record's region back however the verification ends.
class RegionKeeper {
public:
    // Reads the image at once, so the record has to exist before a keeper is made. It is borrowed,
    // not owned.
    explicit RegionKeeper(OcrBitImage* image)
        : image_(image), start_(image->region_start), end_(image->region_end) {}
    ~RegionKeeper() {
        image_->region_start = start_;
        image_->region_end = end_;
    }
    RegionKeeper(const RegionKeeper&) = delete;
    RegionKeeper& operator=(const RegionKeeper&) = delete;

private:
    OcrBitImage* image_;
    uint32_t start_, end_;
};

// The document's text-pattern record and its parameters, made from the page
// when the document lacks either; a lone one is replaced so that the two
// stay together.
uint32_t EnsureTextPattern(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* doc) {
    if (doc->text_image && doc->text_para) return 0;
    OcrBitImage* pattern = nullptr;
    TextImgPara* para = nullptr;
    // Runs before anything old is released, so on failure the document keeps what it had.
    if (const int rc = ext_MakeBinImage(page, options, &pattern, &para, nullptr)) return static_cast<uint32_t>(rc);
    if (doc->text_image) {
        free_image_records(doc->text_image, nullptr);
        OCR_FREE(doc->text_image);
    }
    OCR_FREE(doc->text_para);
    doc->text_image = pattern;
    doc->text_para = para;
    return 0;
}

template <class Generation>
uint32_t Verify(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* doc,
                const Generation& generation, const LogicalTree* tree, LogicalNode* const* nodes, uint32_t n) {
    // A null node array is accepted only with a count of 0; the run then just makes sure that the
    // text-pattern record exists.
    if (!doc || !generation.defs || !options || (n > 0 && !nodes)) return kVerifyBadArgument;
    if (const uint32_t rc = EnsureTextPattern(page, options, doc)) return rc;
    // Must follow EnsureTextPattern, which may free and replace the image; a keeper made earlier
    // would write the region back into a released record.
    const RegionKeeper keeper(doc->text_image);
    const Context c{doc->text_image, options, doc, tree, std::max(1, doc->text_para->scale), Generation::kMatch};
    for (uint32_t i = 0; i < n; ++i) {
        const LogicalNode* node = nodes[i];
        const auto* d = node ? generation.Find(node->meta_node_id) : nullptr;
        // A null node or one without a definition is left alone and does not count as a failure.
        if (!d) continue;
        for (int32_t k = 0; node->connected && k < node->connected_count; ++k) {
            LogicalString* string = node->connected[k];
            if (!string) continue;
            bool qualifies = false;
            // Made anew for each string, so the pieces array of one string is freed before the
            // next is looked at.
            PatternList list;
            if (const uint32_t rc = Generation::Patterns(d, *string, &qualifies, &list)) return rc;
            if (!qualifies) continue;
            if (const int rc = VerifyString(c, string, list.patterns, list.count)) return static_cast<uint32_t>(rc);
        }
    }
    return 0;
}

}  // namespace verify
}  // namespace

uint32_t verify_data_area_lattice(const DocumentInput* page, const DocumentOptions* options,
                                  DocumentStructure* document, const LsNodeDefSet* definition,
                                  const LogicalTree* tree, LogicalNode* const* nodes, uint32_t n) {
    // A null definition needs no check here, as Verify tests the wrapped pointer before it
    // searches.
    return verify::Verify(page, options, document, verify::FirstGeneration{definition}, tree, nodes, n);
}

uint32_t verify_data_area_run(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                              const MetaLogicalStructure* meta, const LogicalTree* tree, LogicalNode* const* nodes,
                              uint32_t n) {
    return verify::Verify(page, options, document, verify::SecondGeneration{meta}, tree, nodes, n);
}

// The entries of the engine's exports: the page input, its options, its
// document, the definition, the tree, the node array and its count.
OCR_EXPORT uint32_t yobl_ocr_verify_data_area(void* w0, void* w1, void* w2, void* params, void* w4, void* w5,
                                              void* w6) {
    // The last word carries the node count itself, not an address; its low 32 bits are used.
    return verify_data_area_lattice(static_cast<const DocumentInput*>(w0), static_cast<const DocumentOptions*>(w1),
                                    static_cast<DocumentStructure*>(w2), static_cast<const LsNodeDefSet*>(params),
                                    static_cast<const LogicalTree*>(w4), static_cast<LogicalNode* const*>(w5),
                                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w6)));
}

// Differs from the exported entry only in the type given to params: the caller must pass a
// MetaLogicalStructure, and no check can tell the two apart.
uint32_t verify_data_area2(void* w0, void* w1, void* w2, void* params, void* w4, void* w5, void* w6) {
    return verify_data_area_run(static_cast<const DocumentInput*>(w0), static_cast<const DocumentOptions*>(w1),
                                static_cast<DocumentStructure*>(w2), static_cast<const MetaLogicalStructure*>(params),
                                static_cast<const LogicalTree*>(w4), static_cast<LogicalNode* const*>(w5),
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w6)));
}
