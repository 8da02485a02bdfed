/*
 * Ranks form types by cutting the page into text rows and testing each type's keywords against
 * them, level by level. MakeRows groups the text blocks, RowCandidates lists the recognition
 * results of a row's characters, and ScoreType adds up formtype_count_matches over the rows for
 * the keywords of each level. A type stops at the first level that has keyword groups but finds
 * none, so the number of levels passed ranks before the score. The score arrays and the ranking
 * are written into the caller's records and stay allocated until
 * yobl_ocr_identify_formtype_free_data releases them.
 */
#include "ocr/logstructure/IdentifyFormTypeAPI.h"

#include "ocr/KeyWord/KeywordText.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// HasCode reads the even entries 0 to 18 of a result, so a character's result array must hold at
// least 19 values.
constexpr int kCandidates = 10;
constexpr uint16_t kRowGap = 100;

struct TextRow {
    std::vector<const DocBlock*> regions;
    OcrBox box{};
    bool done = false;
};

// An empty row takes any block. Otherwise each centre must lie within the other's height: a row at
// y 100 to 120 (centre 110) accepts a block at 105 to 131 (centre 118), while a tall block whose
// centre falls below the row is refused.
bool Joins(const TextRow& row, const OcrBox& r) {
    if (row.regions.empty()) return true;
    const int centre = r.y1 + (r.y2 - r.y1 + 1) / 2;
    const int row_centre = row.box.y1 + (row.box.y2 - row.box.y1 + 1) / 2;
    // The cast also settles overlap: a block reaching 50 pixels into the row gives -50, which
    // becomes 65486 and fails the limit, so it starts a new row.
    const auto gap = static_cast<uint16_t>(r.x1 > row.box.x2 ? r.x1 - row.box.x2 : row.box.x1 - r.x2);
    return centre >= row.box.y1 && centre <= row.box.y2 && row_centre >= r.y1 && row_centre <= r.y2 && gap <= kRowGap;
}

// The text rows of every container: neighbouring text regions of one line.
std::vector<TextRow> MakeRows(const DocumentStructure* doc) {
    std::vector<TextRow> rows;
    if (!doc) return rows;
    for (uint32_t n = 0; n < doc->node_count; ++n) {
        const DocNode* node = doc->nodes[n];
        if (!node) continue;
        // A row begins afresh with each container, so no row spans two of them. Only this latest
        // row is open to new blocks, which makes the result depend on the block order.
        TextRow row;
        for (uint32_t b = 0; b < node->block_count; ++b) {
            const DocBlock* block = node->blocks[b];
            if (!block || block->kind != kDocBlockText) continue;
            if (!Joins(row, block->box)) {
                rows.push_back(std::move(row));
                row = TextRow{};
            }
            if (row.regions.empty()) {
                // The first block must set the box outright; a minimum taken with the zeroed box
                // would pin x1 and y1 to 0.
                row.box = block->box;
            } else {
                row.box.x1 = std::min(row.box.x1, block->box.x1);
                row.box.y1 = std::min(row.box.y1, block->box.y1);
                row.box.x2 = std::max(row.box.x2, block->box.x2);
                row.box.y2 = std::max(row.box.y2, block->box.y2);
            }
            row.regions.push_back(block);
        }
        // The loop pushes a row only when a block fails to join it, so the container's last row is
        // stored here.
        if (!row.regions.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

bool Skipped(uint16_t code) { return code == 10 || code == 11 || code == 12 || code >= 0xFFFD; }

// The candidate lists of a row's characters.
std::vector<const uint16_t*> RowCandidates(const TextRow& row) {
    // Holds pointers into the document, which must outlive the list. The first candidate alone
    // decides whether a character is skipped, and a row may end up with no entries.
    std::vector<const uint16_t*> out;
    for (const DocBlock* block : row.regions)
        for (uint32_t c = 0; c < block->char_count; ++c)
            if (const DocChar* ch = block->chars[c]; ch && !Skipped(ch->result[0])) out.push_back(ch->result);
    return out;
}

// A code counts at whatever rank it stands, so a character still matches a keyword when its right
// reading is only a lower candidate.
bool HasCode(const uint16_t* result, uint16_t code) {
    for (int i = 0; i < kCandidates; ++i)
        if (result[2 * i] == code) return true;
    return false;
}

struct KeywordMatcher {
    std::vector<uint16_t> codes;
    int32_t length = 0;  // codes of each alternative
    // Summed over all rows. Each row is searched by itself, so a keyword split between two rows is
    // not found.
    uint64_t matched = 0;
};

int32_t MinimumLength(const KeywordGroup* group) {
    const MetaLogicalItem* d = group->definition;
    return d && d->params.text ? d->params.text->min_char_no : 0;
}

// A sum that wrapped round could come out as 0 and read as "not found"; holding it at the maximum
// prevents that.
uint64_t Saturated(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// Scores one type over the rows; false without memory.
bool ScoreType(FormType* type, int32_t levels, std::vector<TextRow>& rows,
               const std::vector<std::vector<const uint16_t*>>& row_chars, int32_t* final_score) {
    for (TextRow& row : rows) row.done = false;
    // Zeroed, so the levels after an early stop read 0. The old pointer is overwritten, so a type
    // must be released before it is scored again.
    type->level_scores = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(levels), sizeof(int32_t)));
    if (!type->level_scores) return false;
    int32_t total = 0;
    for (int32_t j = 0; j < levels; ++j) {
        std::vector<std::vector<KeywordMatcher>> groups;
        for (uint32_t k = 0; k < type->key_count; ++k) {
            const FormTypeKey* key = type->keys[k];
            if (!key || key->level != j) continue;
            for (int32_t g = 0; g < key->group_count; ++g) {
                const KeywordGroup* group = key->groups[g];
                if (!group) continue;
                const int32_t least = MinimumLength(group);
                std::vector<KeywordMatcher> matchers(static_cast<size_t>(std::max(group->keyword_count, 0)));
                for (int32_t w = 0; w < group->keyword_count; ++w) {
                    KeywordMatcher& m = matchers[static_cast<size_t>(w)];
                    const char* text = group->keywords[w];
                    int pos = 0;
                    while (text) {
                        const uint16_t c = kwtext::NextCode(text, &pos);
                        if (!c) break;
                        m.codes.push_back(c);
                    }
                    const auto n = static_cast<int32_t>(m.codes.size());
                    // With 5 codes and a minimum of 3, any 3 codes in keyword order suffice; a
                    // minimum of 0 or of 8 asks for all 5.
                    m.length = least > 0 && least < n ? least : n;
                }
                groups.push_back(std::move(matchers));
            }
        }
        // A level without keys, or whose keys have no group, scores nothing
        // and does not end the evaluation.
        if (groups.empty()) {
            // Carries the cumulative score forward, but levels_passed does not rise for such a
            // level.
            type->level_scores[j] = total;
            continue;
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].done) continue;
            const auto& chars = row_chars[r];
            for (auto& group : groups)
                for (KeywordMatcher& m : group)
                    m.matched = Saturated(m.matched, formtype_count_matches(m.codes.data(),
                                                                            static_cast<int32_t>(m.codes.size()),
                                                                            m.length, chars.data(),
                                                                            static_cast<int32_t>(chars.size())));
        }
        // The keywords of a group are alternatives: one match in any row counts the group once,
        // however many others match. A group without keywords counts as not found.
        uint32_t found = 0;
        for (const auto& group : groups) {
            uint64_t largest = 0;
            for (const KeywordMatcher& m : group) largest = std::max(largest, m.matched);
            found += largest != 0;
        }
        // The share of groups found, per mille and rounded down: 2 of 3 groups give 666. Scores
        // add up over the levels, so a type can exceed 1000.
        const auto d = static_cast<int32_t>(1000u * found / static_cast<uint32_t>(groups.size()));
        if (d == 0) break;
        total += d;
        type->level_scores[j] = total;
        ++type->levels_passed;
    }
    *final_score = total;
    return true;
}

}  // namespace

// Dynamic programming over the keyword's codes: each code is either left out or placed at its next
// occurrence in the row. For keyword A B and a row A x B, length 2 gives 1 choice and length 1
// gives 2.
uint64_t formtype_count_matches(const uint16_t* keyword, int32_t n, int32_t length, const uint16_t* const* candidates,
                                int32_t row_length) {
    if (n <= 0 || length <= 0 || length > n || row_length <= 0) return 0;
    // ways[k][s]: choices of k codes so far whose search now starts at s.
    const auto m = static_cast<size_t>(row_length);
    std::vector<uint64_t> ways(static_cast<size_t>(length + 1) * m, 0);
    auto at = [&](int32_t k, size_t s) -> uint64_t& { return ways[static_cast<size_t>(k) * m + s]; };
    at(0, 0) = 1;
    std::vector<int32_t> next(m);
    for (int32_t p = 0; p < n; ++p) {
        // next[s]: the first character from s on that has the code.
        int32_t following = -1;
        // Running backwards lets each start take over the nearest occurrence found to its right;
        // -1 means the code does not occur from there on.
        for (size_t s = m; s-- > 0;) {
            if (HasCode(candidates[s], keyword[p])) following = static_cast<int32_t>(s);
            next[s] = following;
        }
        // k must fall: ways[k + 1] is filled from ways[k] before this code changes ways[k]. Rising
        // k would let one keyword code be chosen twice.
        for (int32_t k = std::min(p, length - 1); k >= 0; --k)
            for (size_t s = 0; s < m; ++s) {
                const uint64_t w = at(k, s);
                // The next search starts at the found character itself, so one character can serve
                // two successive codes if both are among its candidates.
                if (w && next[s] >= 0) at(k + 1, static_cast<size_t>(next[s])) = Saturated(at(k + 1, static_cast<size_t>(next[s])), w);
            }
    }
    uint64_t total = 0;
    for (size_t s = 0; s < m; ++s) total = Saturated(total, at(length, s));
    return total;
}

OCR_EXPORT uint32_t yobl_ocr_identify_formtype(void*, void*, void* document, void* types) {
    auto* list = static_cast<FormTypeList*>(types);
    if (!list || (list->count && !list->types)) return kFormTypeBadArgument;
    try {
        std::vector<TextRow> rows = MakeRows(static_cast<const DocumentStructure*>(document));
        std::vector<std::vector<const uint16_t*>> row_chars;
        row_chars.reserve(rows.size());
        for (const TextRow& row : rows) row_chars.push_back(RowCandidates(row));
        // Starting from 0 gives at least one level even when no type has a key. The maximum is
        // taken over all types, so their score arrays have equal length.
        int32_t top = 0;
        for (uint32_t t = 0; t < list->count; ++t) {
            const FormType* type = list->types[t];
            for (uint32_t k = 0; type && k < type->key_count; ++k)
                if (type->keys[k]) top = std::max(top, type->keys[k]->level);
        }
        // Levels 0 to the highest level of any key all take part.
        const int32_t levels = top + 1;
        // Each type with its levels passed and its last cumulative score.
        struct Ranked {
            FormType* type;
            int32_t passed, score;
        };
        std::vector<Ranked> ranked;
        for (uint32_t t = 0; t < list->count; ++t) {
            FormType* type = list->types[t];
            int32_t score = 0;
            if (type && !ScoreType(type, levels, rows, row_chars, &score)) return kFormTypeNoMemory;
            // A null type keeps a place with nothing passed, so the ranking has exactly as many
            // entries as the list.
            ranked.push_back({type, type ? type->levels_passed : 0, score});
        }
        // Scores decide only between types with the same number of passed levels. Types that tie
        // on both come in no guaranteed order.
        std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
            if (a.passed != b.passed) return a.passed > b.passed;
            return a.passed != 0 && a.score > b.score;
        });
        // One entry is allocated even for an empty list, so a null result can only mean a failed
        // allocation.
        auto* ranking =
            static_cast<FormType**>(OCR_CALLOC(list->count ? list->count : 1, sizeof(FormType*)));
        if (!ranking) return kFormTypeNoMemory;
        for (uint32_t t = 0; t < list->count; ++t) ranking[t] = ranked[t].type;
        list->ranking = ranking;
    } catch (const std::bad_alloc&) {
        // The vectors report exhausted memory by throwing; it is turned into a return code here so
        // that no bad_alloc leaves the exported function.
        return kFormTypeNoMemory;
    }
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_identify_formtype_free_data(void* types) {
    auto* list = static_cast<FormTypeList*>(types);
    if (!list) return 0;
    for (uint32_t t = 0; t < list->count && list->types; ++t)
        if (FormType* type = list->types[t]) {
            OCR_FREE(type->level_scores);
            // Nulling the pointer makes a second release harmless. levels_passed keeps its value,
            // and since ScoreType counts up from it, the caller must zero it before scoring again.
            type->level_scores = nullptr;
        }
    OCR_FREE(list->ranking);
    list->ranking = nullptr;
    return 0;
}
