/*
 * Parses a keyword definition file into the spec arrays of a KeywordWork and releases everything
 * those arrays own. One LineFile is handed from reader to reader, so the order of the read calls
 * is the file's format: the keyword count, then for each keyword its name, condition lines, data
 * patterns, item words, exclusions and separators. Nonzero codes pass straight up to the caller.
 * What was read before a failure mostly stays attached to the work, and free_keyword_work takes it
 * down.
 */
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordSpec.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

using kwtext::LineFile;

// The position of a name here is the row it sets in KeywordSpec::classes, so reordering the list
// moves the flags to other classes.
constexpr const char* kClassNames[] = {"num", "alp", "per", "hyp", "dat", "yen", "hrg", "ktk", "kji"};
constexpr uint16_t kFullAsterisk = 0x8196;

// Frees the per-character arrays before the character array that points to them. The reset at the
// end leaves null pointers and zero counts, so no freed pointer stays in the pattern.
void FreePattern(KeywordPattern& p) {
    for (int32_t c = 0; p.chars && c < p.char_count; ++c) {
        OCR_FREE(p.chars[c].candidates);
        OCR_FREE(p.chars[c].ranks);
        OCR_FREE(p.chars[c].matched_index);
        OCR_FREE(p.chars[c].matched_rank);
    }
    OCR_FREE(p.chars);
    OCR_FREE(p.candidates);
    OCR_FREE(p.ranks);
    OCR_FREE(p.occurrence_flags);
    OCR_FREE(p.scores);
    for (int d = 0; d < 4; ++d) {
        OCR_FREE(p.values[d]);
        OCR_FREE(p.value_boxes[d]);
    }
    OCR_FREE(p.boxes);
    OCR_FREE(p.boxes2);
    p = KeywordPattern{};
}

void FreePatterns(KeywordPattern** list, int32_t* count) {
    for (int32_t i = 0; *list && i < *count; ++i) FreePattern((*list)[i]);
    OCR_FREE(*list);
    *list = nullptr;
    *count = 0;
}

// n pattern lines into a new list; `wildcard`: "*" stands for any
// character (code 0), else it is the full-width asterisk.
int ReadPatterns(LineFile& f, int32_t n, bool wildcard, KeywordPattern** list, int32_t* count) {
    // An absent list is valid: nothing is read from the file, and list and count keep the values
    // they had.
    if (n <= 0) return 0;
    *list = static_cast<KeywordPattern*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(KeywordPattern)));
    if (!*list) return kKeywordFileNoMemory;
    *count = n;
    // The count already covers the whole list here. Entries not yet filled are zero from the
    // allocation, so a cleanup after an early return can walk all n of them.
    for (int32_t i = 0; i < n; ++i) {
        char token[kwtext::kLineBytes];
        if (const int rc = f.PlainToken(token)) return rc;
        uint16_t codes[kwtext::kLineBytes];
        int32_t m = 0;
        for (int pos = 0; token[pos] && m < kwtext::kLineBytes;) {
            const uint16_t code = kwtext::NextCode(token, &pos);
            // A "*" in a data pattern is stored as 0, while in an item word or exclusion it
            // becomes 0x8196 and stands for itself. Other codes are widened, so the stored codes
            // are in full-width form.
            codes[m++] = code == '*' ? (wildcard ? 0 : kFullAsterisk) : to_fullwidth_char(code);
        }
        KeywordPattern& p = (*list)[i];
        // An empty token leaves a pattern of zero characters in its slot, so later patterns keep
        // the index of their line.
        if (m == 0) continue;
        p.chars = static_cast<PatternChar*>(OCR_CALLOC(static_cast<size_t>(m), sizeof(PatternChar)));
        if (!p.chars) {
            // A list whose characters cannot all be made is given back.
            FreePatterns(list, count);
            return kKeywordFileNoMemory;
        }
        p.char_count = m;
        for (int32_t c = 0; c < m; ++c) p.chars[c].code = codes[c];
    }
    return 0;
}

// The direction and class lines up to the line of the data-pattern count.
int ReadConditions(LineFile& f, KeywordSpec* k, char* digit_line) {
    // Direction and class lines may come in any order and number. The first line that begins with
    // a digit ends the loop and stays in digit_line, because the caller still has to parse it.
    for (;;) {
        if (!f.Counted(digit_line)) return kKeywordFileBad;
        const char c = digit_line[0];
        if (c >= '0' && c <= '9') return 0;
        const int d = c == 'U' ? kUp : c == 'D' ? kDown : c == 'L' ? kLeft : c == 'R' ? kRight : -1;
        if (d >= 0) {
            // A bare "U" stores -1 and "U5" passes "5" to Decimal. A direction with no line keeps
            // the 0 of the zeroed spec, which differs from the -1 of a bare letter.
            k->limits[d] = digit_line[1] >= '0' && digit_line[1] <= '9' ? kwtext::Decimal(digit_line + 1) : -1;
            continue;
        }
        char token[kwtext::kLineBytes];
        kwtext::Token(digit_line, token);
        for (int i = 0; i < kClassCount - 1; ++i)
            if (!std::strncmp(token, kClassNames[i], 3) && std::strlen(token) >= 4) {
                // Flags are only ever set, so several lines for one class add up: "num10" sets the
                // first, "num01" the second. With "num1", token[4] is the terminator and the
                // second flag stays as it was.
                if (token[3] == '1') k->classes[i][0] = 1;
                if (token[4] == '1') k->classes[i][1] = 1;
            }
    }
}

int ReadKeyword(LineFile& f, KeywordSpec* k, KeywordDataSpec* d) {
    char line[kwtext::kLineBytes];
    if (!f.Counted(line)) return kKeywordFileBad;
    char token[kwtext::kLineBytes];
    kwtext::Token(line, token);
    if (!(k->name = kwtext::CopyText(token))) return kKeywordFileNoMemory;
    if (const int rc = ReadConditions(f, k, line)) return rc;
    // The data-pattern count, and a date or company mark after it.
    int32_t n = 0;
    // The line ReadConditions stopped on is parsed here; reading a new one would skip the count.
    if (!f.Number(line, &n)) return kKeywordFileBad;
    const char* mark = line;
    while (*mark >= '0' && *mark <= '9') ++mark;
    while (*mark == ' ' || *mark == '\t') ++mark;
    // The mark is the first character after the digits and blanks, so "3 V" gives three patterns
    // and sets date. Both tests look at that one character, so at most one of the two flags is
    // set.
    d->date = *mark == 'V' || *mark == 'v';
    d->company = *mark == 'W' || *mark == 'w';
    if (const int rc = ReadPatterns(f, n, true, &d->patterns, &d->pattern_count)) return rc;
    int32_t items = 0, exclusions = 0, separators = 0;
    if (const int rc = f.Count(&items)) return rc;
    if (const int rc = ReadPatterns(f, items, false, &k->items, &k->item_count)) return rc;
    if (const int rc = f.Count(&exclusions)) return rc;
    if (const int rc = ReadPatterns(f, exclusions, false, &k->exclusions, &k->exclusion_count)) return rc;
    if (const int rc = f.Count(&separators)) return rc;
    if (separators > 0) {
        k->separators = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(separators), sizeof(uint16_t)));
        if (!k->separators) return kKeywordFileNoMemory;
        k->separator_count = separators;
    }
    for (int32_t i = 0; i < separators; ++i) {
        if (const int rc = f.PlainToken(token)) return rc;
        // Only the first character of each separator line is kept.
        k->separators[i] = to_fullwidth_char(kwtext::FirstCode(token));
    }
    return 0;
}

}  // namespace

// The work must own no arrays on entry, since its pointers are overwritten without being freed.
// The returned data_specs is the work's own array: it ends with free_keyword_work and must not be
// freed separately.
int read_keyword_file(const char* path, KeywordWork* work, int32_t* count, KeywordDataSpec** data_specs) {
    if (count) *count = 0;
    if (data_specs) *data_specs = nullptr;
    if (!path || !work || !count || !data_specs) return kKeywordFileBad;
    LineFile f(path);
    if (!f.ok()) return kKeywordFileBad;
    int32_t n = 0;
    if (const int rc = f.Count(&n)) return rc;
    if (n <= 0) return kKeywordFileBad;
    work->specs = static_cast<KeywordSpec*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(KeywordSpec)));
    work->data_specs = static_cast<KeywordDataSpec*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(KeywordDataSpec)));
    if (!work->specs || !work->data_specs) return kKeywordFileNoMemory;
    // Set only once both arrays exist, because free_keyword_work uses this one count to walk each
    // of them.
    work->spec_count = n;
    *count = n;
    *data_specs = work->data_specs;
    for (int32_t i = 0; i < n; ++i)
        if (const int rc = ReadKeyword(f, &work->specs[i], &work->data_specs[i])) return rc;
    return 0;
}

void free_number_tbl(NumberTbl* t) {
    if (!t) return;
    // The box arrays of the groups go first, while group_boxes and group_count can still reach
    // them.
    for (int32_t g = 0; t->group_boxes && g < t->group_count; ++g) OCR_FREE(t->group_boxes[g]);
    OCR_FREE(t->group_boxes);
    OCR_FREE(t->chars);
    OCR_FREE(t->ranks);
    OCR_FREE(t->next);
    OCR_FREE(t->prev);
    OCR_FREE(t->group);
    OCR_FREE(t->heads);
    OCR_FREE(t->group_box_counts);
    OCR_FREE(t->group_patterns);
    *t = NumberTbl{};
}

void free_keyword_work(KeywordWork* work) {
    if (!work) return;
    // The arrays are as long as the keyword count; a missing one is skipped.
    for (int32_t i = 0; work->specs && i < work->spec_count; ++i) {
        KeywordSpec& k = work->specs[i];
        OCR_FREE(k.name);
        OCR_FREE(k.extra_chars);
        FreePatterns(&k.items, &k.item_count);
        FreePatterns(&k.exclusions, &k.exclusion_count);
        free_number_tbl(&k.numbers);
        OCR_FREE(k.separators);
    }
    for (int32_t i = 0; work->data_specs && i < work->spec_count; ++i) {
        KeywordDataSpec& d = work->data_specs[i];
        FreePatterns(&d.patterns, &d.pattern_count);
        free_number_tbl(&d.numbers);
        free_number_tbl(&d.date_chars);
        OCR_FREE(d.entries);
    }
    // The spec arrays are freed after the loops above, which read the owned pointers out of them.
    OCR_FREE(work->specs);
    OCR_FREE(work->data_specs);
    OCR_FREE(work->block_numbers);
    *work = KeywordWork{};
}
