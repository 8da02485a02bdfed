// Data-word extraction: the words of an area that satisfy a data word's
// character conditions, found with the keyword machinery over all its
// alternatives at once, or the whole area (or each text block) as one word.
#include "ocr/KeyWord/DataWordSteps.h"
#include "ocr/KeyWord/DateCompany.h"
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/NumberSegment.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {


// Decides by the first candidate's code alone. Line breaks, half-width and full-width spaces and
// the listed codes from 0xFFFD up do not count as content, and neither does a null character.
bool IsContent(const DocChar* c) {
    if (!c) return false;
    switch (c->result[0]) {
    case 10: case 11: case 12: case 0x20: case 0x8140: case 0xFFFD: case 0xFFFE: case 0xFFFF: return false;
    default: return true;
    }
}

// The codes of a pattern text, full width, "*" as 0.
std::vector<uint16_t> PatternCodes(const char* text) {
    std::vector<uint16_t> codes;
    // Zero marks a wildcard position in the codes, and later steps test for it to tell literals
    // from wildcards. The literals are widened so that they can be compared with candidates that
    // are widened the same way.
    for (int pos = 0; text && text[pos];) {
        const uint16_t code = kwtext::NextCode(text, &pos);
        codes.push_back(code == '*' ? 0 : to_fullwidth_char(code));
    }
    return codes;
}

// One pattern of the codes into record (replacing its patterns).
bool SetPattern(KeywordDataSpec* record, const std::vector<uint16_t>& codes) {
    // A record that already has patterns keeps its array, and only the characters of the first one
    // are replaced. An empty code list succeeds and leaves a pattern with no characters.
    if (!record->patterns) {
        record->patterns = static_cast<KeywordPattern*>(OCR_CALLOC(1, sizeof(KeywordPattern)));
        if (!record->patterns) return false;
        record->pattern_count = 1;
    }
    KeywordPattern& p = record->patterns[0];
    OCR_FREE(p.chars);
    p.chars = nullptr;
    // The pointer and count are cleared before the new allocation, so a failure leaves an empty
    // pattern rather than a count without characters.
    p.char_count = 0;
    if (codes.empty()) return true;
    p.chars = static_cast<PatternChar*>(OCR_CALLOC(codes.size(), sizeof(PatternChar)));
    if (!p.chars) return false;
    p.char_count = static_cast<int32_t>(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) p.chars[i].code = codes[i];
    return true;
}

// The class flag pairs and extra characters of an alternative.
bool SetCondition(const DataCharInfo& alt, KeywordSpec* condition) {
    // Indexed by kind 1 to 8; entry 0 only fills the place, as the loop skips kinds outside that
    // range. Kinds 1 and 4, for example, switch on kClassNum and kClassHyp.
    static const KeywordClass kOfKind[9] = {kClassCount, kClassNum, kClassAlp, kClassPer, kClassHyp,
                                            kClassHrg,   kClassKtk, kClassKji, kClassAny};
    for (int32_t k = 0; alt.kinds && k < alt.kind_count; ++k) {
        const uint8_t kind = alt.kinds[k];
        if (kind < 1 || kind > 8) continue;
        // Flags are only ever switched on here, so the condition has to arrive zeroed, as it does
        // from the allocation in sub_extract_data.
        condition->classes[kOfKind[kind]][0] = condition->classes[kOfKind[kind]][1] = 1;
    }
    OCR_FREE(condition->extra_chars);
    condition->extra_chars = nullptr;
    condition->extra_count = 0;
    if (alt.code_count > 0 && alt.codes) {
        condition->extra_chars = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(alt.code_count) * sizeof(uint16_t)));
        if (!condition->extra_chars) return false;
        std::memcpy(condition->extra_chars, alt.codes, static_cast<size_t>(alt.code_count) * sizeof(uint16_t));
        condition->extra_count = alt.code_count;
    }
    return true;
}

// One whole-area word over the characters: private copies, one position.
int AppendWholeWord(DocChar* const* chars, const std::vector<int32_t>& members, DataExtractInfo* data) {
    // The result goes through a local so that data->words still holds the earlier words when the
    // array cannot grow.
    auto* grown = static_cast<ExtractedWord*>(
        OCR_REALLOC(data->words, (static_cast<size_t>(data->word_count) + 1) * sizeof(ExtractedWord)));
    if (!grown) return kWordNoMemory;
    data->words = grown;
    ExtractedWord& w = grown[data->word_count];
    std::memset(&w, 0, sizeof w);
    const size_t n = members.size();
    w.chars = static_cast<void**>(OCR_CALLOC(n, sizeof(void*)));
    w.char_sources = static_cast<int32_t*>(OCR_CALLOC(n, sizeof(int32_t)));
    w.position_sources = static_cast<int32_t*>(OCR_CALLOC(1, sizeof(int32_t)));
    bool ok = w.chars && w.char_sources && w.position_sources;
    // Starts inside out so that the first character sets all four sides. With no members it would
    // stay that way, so both callers pass at least one index.
    uint16_t box[4] = {0xFFFF, 0xFFFF, 0, 0};
    for (size_t i = 0; ok && i < n; ++i) {
        const DocChar* c = chars[members[i]];
        auto* copy = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
        if (!copy) {
            ok = false;
            break;
        }
        *copy = *c;
        w.chars[i] = copy;
        w.char_sources[i] = 2;
        // The counts rise with each stored copy, so a word left unfinished by a failed allocation
        // tells exactly how many copies it owns.
        w.char_count = w.char_source_count = static_cast<int32_t>(i + 1);
        box[0] = std::min(box[0], c->box.x1);
        box[1] = std::min(box[1], c->box.y1);
        box[2] = std::max(box[2], c->box.x2);
        box[3] = std::max(box[3], c->box.y2);
    }
    ++data->word_count;  // a partly made word is released with the others
    if (!ok) return kWordNoMemory;
    std::memcpy(w.box, box, sizeof box);
    std::memcpy(w.box2, box, sizeof box);
    // The whole area counts as one fully matched position, so both ratios are 1 and every
    // character is reported as chained.
    w.position_sources[0] = 2;
    w.position_count = 1;
    w.match_ratio = w.span_ratio = 1.0f;
    w.chained_count = w.char_count;
    return 0;
}

// The text-block number of every area character, with the document's
// character list standing for the area during the numbering.
int NumberBlocks(DocumentStructure* doc, DocChar** chars, int32_t count, int32_t** numbers, int32_t* blocks) {
    *numbers = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(count > 0 ? count : 1), sizeof(int32_t)));
    if (!*numbers) return kWordNoMemory;
    // The numbering works on the document's own list, so the area's characters take its place for
    // the call and the numbers come out in area order. The list must be put back before returning,
    // also when the numbering reports failure. The numbers array stays with the caller in either
    // case.
    DocChar** saved = doc->chars;
    const uint32_t saved_count = doc->char_count;
    doc->chars = chars;
    doc->char_count = static_cast<uint32_t>(count);
    *blocks = 0;
    number_text_blocks(doc, doc->root, *numbers, blocks);
    doc->chars = saved;
    doc->char_count = saved_count;
    // A numbering that could not run marks its counter negative.
    return *blocks < 0 ? static_cast<int>(kKeywordStageNotSupported) : 0;
}

// The character that stands for a literal the estimation left unmatched
// (a date's 日 read first as another character, with the mark among its
// first four candidates, or read as itself but left out of the clique):
// the nearest area character right of the last one taken, on its line and
// within its height of it, ending before the next matched entry, one of
// whose first four candidates (the depth the number segmentation tries) is
// the literal. Its index, its rank in *rank; -1 when there is none.
int32_t CharOfUnmatchedLiteral(DocChar* const* chars, int32_t count, uint16_t code, const OcrBox& left,
                               const uint16_t* right, const std::vector<int32_t>& taken, int32_t* rank) {
    int32_t best = -1;
    for (int32_t i = 0; chars && i < count; ++i) {
        const DocChar* c = chars[i];
        // Drops characters that start before the right edge of the last one taken, and those lying
        // wholly above or below it.
        if (!c || c->box.x1 < left.x2 || c->box.y1 > left.y2 || c->box.y2 < left.y1) continue;
        if (best < 0 || c->box.x1 < chars[best]->box.x1) best = i;
    }
    // The nearest character is chosen before its reading is looked at. If it turns out not to be
    // the literal, the search gives up instead of jumping over it to a later match. A character
    // already in the word is refused as well.
    if (best < 0 || std::find(taken.begin(), taken.end(), best) != taken.end()) return -1;
    const OcrBox& b = chars[best]->box;
    // The gap may be at most the height of the last character taken. With that character running
    // from row 100 to row 139 the limit is 40, so a gap of 40 passes and 41 does not.
    if (b.x1 - left.x2 > left.y2 - left.y1 + 1 || (right && b.x2 > right[0])) return -1;
    // Candidate codes sit at the even places of result, so rank 1 reads result[2]. An empty
    // candidate is skipped, and the others are widened first because the pattern's literals are
    // full width.
    for (int32_t j = 0; j < 4; ++j)
        if (chars[best]->result[2 * j] && to_fullwidth_char(chars[best]->result[2 * j]) == code) {
            *rank = j;
            return best;
        }
    return -1;
}

}  // namespace

// Joins the patterns of all alternatives, in order, into one long pattern, so alternatives of 3
// and 2 codes give 5 positions. The character condition is taken from the first alternative only.
// Without alternatives the pattern is empty and the call still succeeds.
int ext_SetDateItem(const DataExtractInfo* data, KeywordSpec* condition, KeywordDataSpec* work) {
    std::vector<uint16_t> codes;
    for (int32_t a = 0; a < data->alternative_count; ++a) {
        const std::vector<uint16_t> part = PatternCodes(data->alternatives[a].pattern);
        codes.insert(codes.end(), part.begin(), part.end());
    }
    if (!SetPattern(work, codes)) return kWordNoMemory;
    return data->alternative_count > 0 && !SetCondition(data->alternatives[0], condition) ? kWordNoMemory : 0;
}

// Unlike ext_SetDateItem this loads a single alternative, pattern and condition both, so that its
// numbers can be searched under its own character classes.
int ext_SetDateItemHier(const DataExtractInfo* data, KeywordSpec* condition, KeywordDataSpec* record,
                        int32_t alternative) {
    if (alternative < 0 || alternative >= data->alternative_count) return 0x10000;
    const DataCharInfo& alt = data->alternatives[alternative];
    if (!SetPattern(record, PatternCodes(alt.pattern))) return kWordNoMemory;
    return SetCondition(alt, condition) ? 0 : kWordNoMemory;
}

int ext_SetAllData(DocChar* const* chars, int32_t count, DataExtractInfo* data) {
    std::vector<int32_t> members;
    for (int32_t i = 0; chars && i < count; ++i)
        if (IsContent(chars[i])) members.push_back(i);
    // Without a content character there is no word (its box would be empty).
    if (members.empty()) return 0;
    return AppendWholeWord(chars, members, data);
}

int ext_SetAllDataCell(DocumentStructure* doc, DocChar** chars, int32_t count, DataExtractInfo* data) {
    if (!doc || count <= 0) return 0;
    int32_t* numbers = nullptr;
    int32_t blocks = 0;
    int r = NumberBlocks(doc, chars, count, &numbers, &blocks);
    // Block numbers start at 1, so characters still numbered 0 belong to no word. A block with
    // only blanks adds nothing, and words made before a failure stay in data.
    for (int32_t b = 1; !r && b <= blocks; ++b) {
        std::vector<int32_t> members;
        for (int32_t i = 0; i < count; ++i)
            if (numbers[i] == b && IsContent(chars[i])) members.push_back(i);
        if (!members.empty()) r = AppendWholeWord(chars, members, data);
    }
    // Needed on the failure path too, since NumberBlocks may return an error after allocating the
    // array.
    OCR_FREE(numbers);
    return r;
}

int ext_SetDataExtractInfo(DocChar* const* chars, int32_t count, const int32_t* block_numbers,
                           const KeywordDataSpec* work, DataExtractInfo* data) {
    for (int32_t pi = 0; work && work->patterns && pi < work->pattern_count; ++pi) {
        const KeywordPattern& p = work->patterns[pi];
        // Counting first lets the array grow once per pattern, so the reference to the current
        // word is not invalidated while its occurrences are processed. A pattern without scores is
        // skipped here, which is why the loop below reads them unchecked.
        int32_t valid = 0;
        for (int32_t o = 0; p.scores && o < p.occurrence_count; ++o)
            if (p.scores[o] > 0) ++valid;
        if (valid == 0) continue;
        auto* grown = static_cast<ExtractedWord*>(
            OCR_REALLOC(data->words, (static_cast<size_t>(data->word_count) + valid) * sizeof(ExtractedWord)));
        if (!grown) return kWordNoMemory;
        data->words = grown;
        const NumberTbl& t = work->numbers;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] <= 0) continue;
            // The word is counted and zeroed before its arrays exist, so an early return leaves a
            // word whose unset pointers are null and which is released with the others.
            ExtractedWord& w = data->words[data->word_count++];
            std::memset(&w, 0, sizeof w);
            if (p.boxes) {
                std::memcpy(w.box, p.boxes[o], sizeof w.box);
                std::memcpy(w.box2, p.boxes[o], sizeof w.box2);
            }
            std::vector<int32_t> idx, ranks, sources;
            // Per pattern position: 0 for nothing matched, 1 for a single character, 2 for a
            // number group.
            std::vector<int32_t> positions(static_cast<size_t>(p.char_count), 0);
            int32_t singles = 0, coded = 0, chained = 0;
            for (int32_t c = 0; c < p.char_count; ++c) {
                if (p.chars[c].code != 0) ++coded;
                const int32_t k = p.chars[c].matched_index ? p.chars[c].matched_index[o] : -1;
                // A literal left unmatched between characters taken (a
                // date's 日 after its day) takes the character that stands
                // there where it is read as the literal through one of its
                // first four candidates; without it the word was made
                // without its mark ("2024年6月26日" read "2024年6月26"), a
                // value read wrong reported as found. A departure from the
                // words' making, which gives an unmatched position nothing.
                if (k < 0 && p.chars[c].code != 0 && !idx.empty() && idx.back() >= 0 && idx.back() < count &&
                    chars[idx.back()]) {
                    // Looks ahead for the next position of this occurrence that has a matched
                    // entry. The added character must end before that entry's box begins; with no
                    // such entry there is no right limit.
                    const uint16_t* right = nullptr;
                    for (int32_t d = c + 1; !right && d < p.char_count; ++d) {
                        const int32_t m = p.chars[d].matched_index ? p.chars[d].matched_index[o] : -1;
                        if (m >= 0 && work->entries && m < work->entry_count) right = work->entries[m].box;
                    }
                    int32_t rank = 0;
                    const int32_t at = CharOfUnmatchedLiteral(chars, count, p.chars[c].code, chars[idx.back()]->box,
                                                              right, idx, &rank);
                    if (at >= 0) {
                        const OcrBox& b = chars[at]->box;
                        // The occurrence's box was computed without this character, so both copies
                        // are widened to take it in.
                        for (uint16_t* box : {w.box, w.box2}) {
                            box[0] = std::min(box[0], b.x1);
                            box[1] = std::min(box[1], b.y1);
                            box[2] = std::max(box[2], b.x2);
                            box[3] = std::max(box[3], b.y2);
                        }
                        // Joining the index list also makes this the new last character taken and
                        // keeps a later literal from claiming it again.
                        idx.push_back(at);
                        ranks.push_back(rank);
                        sources.push_back(1);
                        positions[c] = 1;
                        ++singles;
                    }
                    continue;
                }
                if (k < 0 || !work->entries || k >= work->entry_count) continue;
                const ExtractWordEntry& e = work->entries[k];
                // An entry of kind 1 stands for a linked group, so one position brings in several
                // characters, in link order. The walk ends at an index outside the table, and the
                // guard stops it if the links form a loop.
                if (e.kind == 1) {
                    // A group entry's index is the group's head number-character.
                    for (int32_t m = e.index, guard = 0;
                         m >= 0 && m < t.count && guard <= t.count; m = t.next ? t.next[m] : -1, ++guard) {
                        idx.push_back(t.chars[m]);
                        ranks.push_back(t.ranks ? t.ranks[m] : 0);
                        sources.push_back(2);
                        ++chained;
                    }
                    positions[c] = 2;
                } else {
                    idx.push_back(e.index);
                    // The rank chosen for this occurrence goes before the entry's own, since the
                    // same entry may be used by several occurrences.
                    ranks.push_back(p.chars[c].matched_rank ? p.chars[c].matched_rank[o] : e.rank);
                    sources.push_back(1);
                    positions[c] = 1;
                    ++singles;
                }
            }
            const size_t n = idx.size();
            w.chars = static_cast<void**>(OCR_CALLOC(n ? n : 1, sizeof(void*)));
            w.scores = static_cast<int32_t*>(OCR_CALLOC(n ? n : 1, sizeof(int32_t)));
            w.char_sources = static_cast<int32_t*>(OCR_CALLOC(n ? n : 1, sizeof(int32_t)));
            w.position_sources =
                static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(p.char_count > 0 ? p.char_count : 1), sizeof(int32_t)));
            if (!w.chars || !w.scores || !w.char_sources || !w.position_sources) return kWordNoMemory;
            std::vector<int32_t> blocks;
            for (size_t i = 0; i < n; ++i) {
                // These point at the area's own characters, whereas AppendWholeWord stores private
                // copies. An index outside the area gives a null entry, so the arrays keep the
                // same length.
                w.chars[i] = idx[i] >= 0 && idx[i] < count ? chars[idx[i]] : nullptr;
                w.scores[i] = ranks[i];
                w.char_sources[i] = sources[i];
                // Collects the distinct text blocks the word touches; a character without a number
                // counts as block 0.
                const int32_t b = block_numbers && idx[i] >= 0 && idx[i] < count ? block_numbers[idx[i]] : 0;
                if (std::find(blocks.begin(), blocks.end(), b) == blocks.end()) blocks.push_back(b);
            }
            std::copy(positions.begin(), positions.end(), w.position_sources);
            w.char_count = w.char_source_count = static_cast<int32_t>(n);
            w.chained_count = chained;
            w.position_count = p.char_count;
            // Single matches over literal positions. For a pattern with three literals of which
            // two are matched, and groups at the wildcards, this is 2 / 3. A pattern of wildcards
            // only gets 1.
            w.match_ratio = coded ? static_cast<float>(singles) / static_cast<float>(coded) : 1.0f;
            int32_t first = -1, last = -1;
            for (int32_t c = 0; c < p.char_count; ++c)
                if (positions[c] == 1) {
                    if (first < 0) first = c;
                    last = c;
                }
            // Measures gaps only between the first and last single match, leaving out groups and
            // unmatched wildcards. With literals at positions 1, 3 and 5, missing the one at 3
            // gives 2 / 3, while missing the one at 5 gives 2 / 2.
            int32_t span = 0;
            for (int32_t c = first; first >= 0 && c <= last; ++c)
                if (positions[c] == 1 || (positions[c] == 0 && p.chars[c].code != 0)) ++span;
            w.span_ratio = span ? static_cast<float>(singles) / static_cast<float>(span) : 1.0f;
            w.multi_value = 1;
            w.direction = 0;
            w.distinct = static_cast<int32_t>(blocks.size());
        }
    }
    return 0;
}

// Modes 1 and 2 take the area's characters without looking at the patterns. Otherwise the literals
// are searched once for the joined pattern, the numbers once per alternative, and the two are
// combined before the surviving occurrences become words. Having no alternatives is a success with
// no words.
int sub_extract_data(int32_t resolution, DocChar** chars, int32_t count, DocumentStructure* doc,
                     DataExtractInfo* data) {
    if (!data || !doc) return 0x10000;
    if (data->mode == 1) return ext_SetAllData(chars, count, data);
    if (data->mode == 2) return ext_SetAllDataCell(doc, chars, count, data);
    if (data->alternative_count <= 0 || !data->alternatives) return 0;
    // Zero means not set and is replaced by 100.
    const int32_t merge = data->merge ? data->merge : 100;
    const int32_t n = data->alternative_count;
    // Entry 0: the work condition and record; 1 .. n the alternatives'.
    KeywordWork work{};
    work.specs = static_cast<KeywordSpec*>(OCR_CALLOC(static_cast<size_t>(n + 1), sizeof(KeywordSpec)));
    work.data_specs = static_cast<KeywordDataSpec*>(OCR_CALLOC(static_cast<size_t>(n + 1), sizeof(KeywordDataSpec)));
    int r = work.specs && work.data_specs ? 0 : kWordNoMemory;
    work.spec_count = n + 1;
    KeywordDataSpec* alts = work.data_specs ? work.data_specs + 1 : nullptr;
    if (!r) r = ext_SetDateItem(data, &work.specs[0], &work.data_specs[0]);
    // The stages below read their characters from the document, so the area's list stands in for
    // it until the end. From here errors travel in r instead of returning, so that the restore and
    // the releases are always reached.
    DocChar** saved = doc->chars;
    const uint32_t saved_count = doc->char_count;
    int32_t* starts = nullptr;
    int32_t* ends = nullptr;
    if (!r) {
        doc->chars = chars;
        doc->char_count = static_cast<uint32_t>(count);
        work.block_numbers = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(count > 0 ? count : 1), sizeof(int32_t)));
        if (!work.block_numbers) r = kWordNoMemory;
    }
    if (!r) {
        int32_t blocks = 0;
        number_text_blocks(doc, doc->root, work.block_numbers, &blocks);
        if (blocks < 0) r = static_cast<int>(kKeywordStageNotSupported);
        work.block_number_count = count;
    }
    // Gives the reference something to bind to when the records could not be allocated. The stages
    // are then skipped, because r is already set.
    KeywordDataSpec none{};
    KeywordDataSpec& w = work.data_specs ? work.data_specs[0] : none;
    // Literals first: their characters are found, turned into entries, labelled against the joined
    // pattern, thinned out and then estimated into occurrences. Each stage works on the entries or
    // patterns left by the one before.
    if (!r) r = extract_date_chars(resolution, doc, &w);
    if (!r) r = make_extract_word(doc, &w);
    if (!r) r = label_extract_words(w.entries, w.entry_count, w.patterns, w.pattern_count);
    if (!r) r = ext_ReduceLabelExtractWord(w.entries, resolution, w.patterns, w.pattern_count);
    if (!r) r = estimate_company(w.entries, w.entry_count, resolution, w.patterns, w.pattern_count, data->consistency_param);
    for (int32_t a = 0; !r && a < n; ++a) {
        KeywordSpec& cond = work.specs[a + 1];
        KeywordDataSpec& rec = alts[a];
        r = ext_SetDateItemHier(data, &cond, &rec, a);
        // Fills the alternative's own number table under its own condition, so digits allowed by
        // one alternative do not leak into another.
        if (!r) r = extract_number_chars(resolution, doc, &cond, &rec.numbers, 1, nullptr, nullptr, 0);
        if (!r) {
            NumberTbl& t = rec.numbers;
            // The links that came with the table are thrown away and rebuilt using the block
            // numbers and the merge setting. The pointers are nulled after the release so that a
            // failure in the rebuild cannot leave free_keyword_work with stale ones.
            for (int32_t* p : {t.next, t.prev, t.group, t.heads}) OCR_FREE(p);
            t.next = t.prev = t.group = t.heads = nullptr;
            r = ext_MakeTrueLink(resolution, doc, t.chars, t.count, &t.next, &t.prev, &t.group, &t.heads,
                                 &t.group_count, work.block_numbers, data->cell, merge);
        }
        if (!r) {
            NumberTbl& t = rec.numbers;
            // Length limits apply to the rebuilt groups, so this has to follow the relinking. The
            // areas are set afterwards, for the groups that remain.
            r = filter_chain_length(t.next, t.prev, t.group, t.heads, &t.group_count, data->alternatives[a].min_length,
                                    data->alternatives[a].max_length);
        }
        if (!r) r = set_number_tbl_area(doc, &rec.numbers);
    }
    // Brings the alternatives' tables together in the work record, which the later stages use. The
    // alternatives' records are still needed by the next call, which derives the start and end
    // arrays for filling the wildcards.
    if (!r) r = ext_HierToOne(&w, alts, n);
    if (!r) r = ext_ExtractWordStartEnd(&starts, &ends, &w, alts, n);
    if (!r) r = add_extract_word_number(doc, &w);
    if (!r) r = fill_wildcard_positions(w.patterns, w.pattern_count, w.entries, resolution, starts, ends);
    if (!r) r = ext_AddKeyWordOnlyNumber(w.patterns, w.pattern_count, w.entries, resolution, starts, ends);
    if (!r) r = check_occurrence_gaps(resolution, w.patterns, w.pattern_count, w.entries, merge);
    // Only done when the cell setting is 1. It returns no status, so r stays as it was.
    if (!r && data->cell == 1)
        reject_split_blocks(doc, w.patterns, w.pattern_count, w.entries, &w.numbers, work.block_numbers);
    if (!r) r = set_keyword_area_date(w.patterns, w.pattern_count, w.entries);
    // Runs last because it reads the final scores, boxes and matches, and its indices refer to the
    // area's list, not to the document's own.
    if (!r) r = ext_SetDataExtractInfo(chars, count, work.block_numbers, &w, data);
    doc->chars = saved;
    doc->char_count = saved_count;
    OCR_FREE(starts);
    OCR_FREE(ends);
    // The words hold copied boxes and pointers to area characters, nothing from the work records,
    // so these can be released now.
    free_keyword_work(&work);
    return r;
}
