/*
 * Parses the definitions file into an array of keyword definitions, each with its item words, its
 * data patterns and the conditions on their characters. The entry point looks at the first counted
 * line: a version mark sends the path to the second reader, anything else is read again from the
 * start as the first format. Both readers run the same loop over the keywords and differ in the
 * function that parses one keyword. Blocks must be consumed in file order, because a count tells
 * how many lines follow and nothing else marks where the next block starts. Arrays are attached to
 * the definition as soon as they are made, so a failed read leaves a structure that
 * ext_FreeKeyWord can release.
 */
#include "ocr/KeyWord/ExtractWordFile.h"

#include "ocr/KeyWord/KeywordText.h"
#include "ocr/base/TrackedAlloc.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

using kwtext::LineFile;

// Defaults given to every item and data word, as neither format has a line for them. The match
// minimum is in thousandths, so 500 stands for one half.
constexpr int kItemConsistency = 1000, kItemMinMatch = 500, kDataConsistency = 500;

// The attributes of a keyword as its lines switch them on.
struct Attributes {
    // The three switches are only ever turned on: after "cel1" a later "cel0" changes nothing. The
    // merge value is different, the last "mrg" line wins.
    bool cell = false, vertical = false, multi = false;
    int32_t merge = 0;
    void Read(const char* token) {
        // The length test comes first so that token[3] is looked at only when it is a character of
        // the token. "tat1" switches on; "tat" and "tat0" do not.
        const bool on = std::strlen(token) >= 4 && token[3] == '1';
        if (!std::strncmp(token, "cel", 3)) cell |= on;
        else if (!std::strncmp(token, "tat", 3)) vertical |= on;
        else if (!std::strncmp(token, "mlt", 3)) multi |= on;
        else if (!std::strncmp(token, "mrg", 3)) merge = kwtext::Decimal(token + 3);
    }
};

// One kind block and one character block: the condition of a data word.
struct Condition {
    // Owns both arrays and frees them when it goes out of scope. Alternatives must therefore copy
    // them, as MakeAlternative does, and never keep these pointers.
    uint8_t* kinds = nullptr;
    int32_t kind_count = 0;
    uint16_t* codes = nullptr;
    int32_t code_count = 0;
    int32_t min_length = 1, max_length = -1;
    ~Condition() {
        OCR_FREE(kinds);
        OCR_FREE(codes);
    }
};

// The order is part of the data: the position plus one is the code stored in kinds, so "num" gives
// 1, "hyp" gives 4 and "all" gives 8. Reordering the names would change the stored codes.
const char* const kKindNames[] = {"num", "alp", "per", "hyp", "hrg", "ktk", "kji", "all"};

// A kind block (counted K, K plain lines) and a character block (counted
// C, C plain lines). 0 or a status.
int ReadCondition(LineFile& f, Condition* c) {
    int32_t k = 0;
    if (const int rc = f.Count(&k)) return rc;
    // The count also covers the "min" and "max" lines, so k bytes are enough: a line matches at
    // most one kind name and adds at most one code.
    if (k > 0 && !(c->kinds = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(k), 1)))) return kKeywordFileNoMemory;
    for (int32_t i = 0; i < k; ++i) {
        char token[kwtext::kLineBytes];
        if (const int rc = f.PlainToken(token)) return rc;
        if (!std::strncmp(token, "min", 3)) {
            c->min_length = kwtext::Decimal(token + 3);
        } else if (!std::strncmp(token, "max", 3)) {
            c->max_length = kwtext::Decimal(token + 3);
        } else {
            // "num1" appends 1, while "num0" or an unknown name appends nothing and is no error. A
            // kind named twice is stored twice.
            for (uint8_t code = 1; code <= 8; ++code)
                if (!std::strncmp(token, kKindNames[code - 1], 3) && token[3] == '1') c->kinds[c->kind_count++] = code;
        }
    }
    // A minimum below 1 from the file is raised to 1. With no lines in the block the default of 1
    // already holds.
    if (k > 0 && c->min_length < 1) c->min_length = 1;
    int32_t n = 0;
    if (const int rc = f.Count(&n)) return rc;
    if (n > 0 && !(c->codes = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(uint16_t)))))
        return kKeywordFileNoMemory;
    for (int32_t i = 0; i < n; ++i) {
        char token[kwtext::kLineBytes];
        if (const int rc = f.PlainToken(token)) return rc;
        const uint16_t code = kwtext::FirstCode(token);
        // The asterisk keeps its single-byte code, while other characters go through the
        // full-width conversion. Codes of zero are dropped, so code_count can end up below the
        // number of lines.
        const uint16_t stored = code == '*' ? code : to_fullwidth_char(code);
        if (stored) c->codes[c->code_count++] = stored;
    }
    return 0;
}

// An alternative with its pattern and its own copy of the condition.
int MakeAlternative(const char* pattern, const Condition& c, DataCharInfo* alt) {
    *alt = DataCharInfo{};
    // The pattern and both lists are private copies, because ext_FreeData frees them per
    // alternative. Sharing one condition array between two alternatives would free it twice.
    alt->pattern = kwtext::CopyText(pattern);
    if (!alt->pattern) return kKeywordFileNoMemory;
    if (c.kind_count > 0) {
        alt->kinds = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(c.kind_count)));
        if (!alt->kinds) return kKeywordFileNoMemory;
        std::memcpy(alt->kinds, c.kinds, static_cast<size_t>(c.kind_count));
        alt->kind_count = c.kind_count;
    }
    if (c.code_count > 0) {
        alt->codes = static_cast<uint16_t*>(OCR_MALLOC(sizeof(uint16_t) * static_cast<size_t>(c.code_count)));
        if (!alt->codes) return kKeywordFileNoMemory;
        std::memcpy(alt->codes, c.codes, sizeof(uint16_t) * static_cast<size_t>(c.code_count));
        alt->code_count = c.code_count;
    }
    alt->min_length = c.min_length;
    alt->max_length = c.max_length;
    return 0;
}

// The item words: counted I, I plain lines.
int ReadItems(LineFile& f, YOBLOCR_KEYWORD* k) {
    int32_t n = 0;
    if (const int rc = f.Count(&n)) return rc;
    if (n > 0) {
        k->items = static_cast<ItemExtractInfo*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(ItemExtractInfo)));
        if (!k->items) return kKeywordFileNoMemory;
        // The count is set before the texts are read. If a line fails, ext_FreeItem still walks
        // all n zeroed entries and releases the texts made so far.
        k->item_count = n;
    }
    for (int32_t i = 0; i < n; ++i) {
        char token[kwtext::kLineBytes];
        if (const int rc = f.PlainToken(token)) return rc;
        ItemExtractInfo& item = k->items[i];
        item.consistency_param = kItemConsistency;
        item.min_match_permille = kItemMinMatch;
        if (!(item.text = kwtext::CopyText(token))) return kKeywordFileNoMemory;
    }
    return 0;
}

// A count of zero or less is no error here: the data array stays null and the count stays 0.
int MakeData(YOBLOCR_KEYWORD* k, int32_t n) {
    if (n <= 0) return 0;
    k->data = static_cast<DataExtractInfo*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(DataExtractInfo)));
    if (!k->data) return kKeywordFileNoMemory;
    k->data_count = n;
    for (int32_t i = 0; i < n; ++i) k->data[i].consistency_param = kDataConsistency;
    return 0;
}

// Attributes are given once per keyword and apply to all its item words. Here they are only
// switched on; the zeroed records supply the off state.
void ApplyToItems(YOBLOCR_KEYWORD* k, const Attributes& a) {
    for (int32_t i = 0; k->items && i < k->item_count; ++i) {
        if (a.vertical) k->items[i].vertical = 1;
        if (a.multi) k->items[i].multi = 1;
    }
}
void ApplyToData(DataExtractInfo* d, const Attributes& a) {
    if (a.cell) d->cell = 1;
    // Assigned without a test, so a keyword without a "mrg" line stores 0.
    d->merge = a.merge;
}

// First format: head line, item words, patterns, attributes, then one condition for the whole
// keyword. Three patterns give three data words with one alternative each, and each alternative
// holds its own copy of that condition.
int ReadKeywordV1(LineFile& f, YOBLOCR_KEYWORD* k) {
    char line[kwtext::kLineBytes];
    if (!f.Counted(line)) return kKeywordFileBad;  // the head line
    if (const int rc = ReadItems(f, k)) return rc;
    int32_t d = 0;
    if (const int rc = f.Count(&d)) return rc;
    if (const int rc = MakeData(k, d)) return rc;
    // The patterns, kept until the condition is known.
    char (*patterns)[kwtext::kLineBytes] = nullptr;
    if (d > 0 && !(patterns = static_cast<char (*)[kwtext::kLineBytes]>(
                       OCR_CALLOC(static_cast<size_t>(d), kwtext::kLineBytes))))
        return kKeywordFileNoMemory;
    // The buffer is handed to a holder because the reads below can return early at several points
    // and none of them frees it.
    kwtext::Held held(patterns);
    for (int32_t i = 0; i < d; ++i)
        if (const int rc = f.PlainToken(patterns[i])) return rc;
    int32_t a = 0;
    if (const int rc = f.Count(&a)) return rc;
    Attributes attrs;
    for (int32_t i = 0; i < a; ++i) {
        char token[kwtext::kLineBytes];
        if (const int rc = f.PlainToken(token)) return rc;
        attrs.Read(token);
    }
    Condition c;
    if (const int rc = ReadCondition(f, &c)) return rc;
    ApplyToItems(k, attrs);
    for (int32_t i = 0; i < d; ++i) {
        DataExtractInfo& data = k->data[i];
        ApplyToData(&data, attrs);
        data.alternatives = static_cast<DataCharInfo*>(OCR_CALLOC(1, sizeof(DataCharInfo)));
        if (!data.alternatives) return kKeywordFileNoMemory;
        data.alternative_count = 1;
        if (const int rc = MakeAlternative(patterns[i], c, &data.alternatives[0])) return rc;
    }
    return 0;
}

// Second format: head line, item words, attributes, then the data count, whose line also selects
// the layout of what follows.
int ReadKeywordV2(LineFile& f, YOBLOCR_KEYWORD* k) {
    char line[kwtext::kLineBytes];
    if (!f.Counted(line)) return kKeywordFileBad;  // the head line
    if (const int rc = ReadItems(f, k)) return rc;
    int32_t a = 0;
    if (const int rc = f.Count(&a)) return rc;
    Attributes attrs;
    for (int32_t i = 0; i < a; ++i) {
        char token[kwtext::kLineBytes];
        if (const int rc = f.PlainToken(token)) return rc;
        attrs.Read(token);
    }
    ApplyToItems(k, attrs);
    if (!f.Counted(line)) return kKeywordFileBad;
    // "3" announces three patterns followed by one shared condition; "h3" announces three data
    // words that each bring a counted list of alternatives, every one with its own condition.
    const bool hierarchical = line[0] == 'h' || line[0] == 'H';
    int32_t d = 0;
    if (!f.Number(hierarchical ? line + 1 : line, &d)) return kKeywordFileBad;
    if (const int rc = MakeData(k, d)) return rc;
    if (d == 0) {
        // With no data words a condition block still follows in the file. It is read and thrown
        // away so that the next keyword starts at its own head line.
        Condition discarded;
        return ReadCondition(f, &discarded);
    }
    if (!hierarchical) {
        char (*patterns)[kwtext::kLineBytes] =
            static_cast<char (*)[kwtext::kLineBytes]>(OCR_CALLOC(static_cast<size_t>(d), kwtext::kLineBytes));
        if (!patterns) return kKeywordFileNoMemory;
        kwtext::Held held(patterns);
        for (int32_t i = 0; i < d; ++i)
            if (const int rc = f.PlainToken(patterns[i])) return rc;
        Condition c;
        if (const int rc = ReadCondition(f, &c)) return rc;
        for (int32_t i = 0; i < d; ++i) {
            DataExtractInfo& data = k->data[i];
            ApplyToData(&data, attrs);
            data.alternatives = static_cast<DataCharInfo*>(OCR_CALLOC(1, sizeof(DataCharInfo)));
            if (!data.alternatives) return kKeywordFileNoMemory;
            data.alternative_count = 1;
            if (const int rc = MakeAlternative(patterns[i], c, &data.alternatives[0])) return rc;
        }
        return 0;
    }
    for (int32_t i = 0; i < d; ++i) {
        DataExtractInfo& data = k->data[i];
        ApplyToData(&data, attrs);
        int32_t r = 0;
        if (const int rc = f.Count(&r)) return rc;
        // A data word with a count of 0 is accepted and keeps no alternatives.
        if (r > 0) {
            data.alternatives = static_cast<DataCharInfo*>(OCR_CALLOC(static_cast<size_t>(r), sizeof(DataCharInfo)));
            if (!data.alternatives) return kKeywordFileNoMemory;
            data.alternative_count = r;
        }
        for (int32_t j = 0; j < r; ++j) {
            char pattern[kwtext::kLineBytes];
            if (const int rc = f.PlainToken(pattern)) return rc;
            // Declared inside the loop, so each alternative starts from the default lengths and
            // empty lists, and the arrays are freed at the end of the round.
            Condition c;
            if (const int rc = ReadCondition(f, &c)) return rc;
            if (const int rc = MakeAlternative(pattern, c, &data.alternatives[j])) return rc;
        }
    }
    return 0;
}

int ReadAll(LineFile& f, YOBLOCR_KEYWORD** definitions, int32_t* count, int (*keyword)(LineFile&, YOBLOCR_KEYWORD*)) {
    int32_t n = 0;
    if (const int rc = f.Count(&n)) return rc;
    // A file that announces no keywords counts as malformed, unlike a keyword without data words.
    if (n <= 0) return kKeywordFileBad;
    *definitions = static_cast<YOBLOCR_KEYWORD*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(YOBLOCR_KEYWORD)));
    if (!*definitions) return kKeywordFileNoMemory;
    *count = n;
    for (int32_t i = 0; i < n; ++i)
        if (const int rc = keyword(f, &(*definitions)[i])) return rc;
    return 0;
}

bool IsVersionMark(const char* line) { return (line[0] == 'V' || line[0] == 'v'); }

}  // namespace

// Blank lines and lines that open with punctuation or a double-byte character are skipped, which
// lets them serve as remarks.
char* read_counted_line(char* buffer, int size, FILE* file) {
    while (std::fgets(buffer, size, file)) {
        // The byte is made unsigned because isalnum is undefined for negative values, and the
        // limit of 0x80 keeps the answer for high bytes from depending on the locale.
        const unsigned char b = static_cast<unsigned char>(buffer[0]);
        if (b < 0x80 && std::isalnum(b)) return buffer;
    }
    return nullptr;
}

uint16_t to_fullwidth_char(uint16_t code) { return kwtext::FullWidth(code); }

int ext_ReadExtractWord(const char* path, YOBLOCR_KEYWORD** definitions, int32_t* count) {
    // The outputs are cleared before the arguments are judged, so a caller can pass them to
    // ext_FreeKeyWord after any failure.
    if (definitions) *definitions = nullptr;
    if (count) *count = 0;
    if (!path || !definitions || !count) return kKeywordFileBad;
    {
        LineFile f(path);
        if (!f.ok()) return kKeywordFileBad;
        char line[kwtext::kLineBytes];
        if (!f.Counted(line)) return kKeywordFileBad;
        if (!IsVersionMark(line)) {
            // The line just examined is the keyword count in the first format, so ReadAll has to
            // see it again. In the other case the scope ends this reader before the second one
            // opens the path.
            f.Rewind();
            return ReadAll(f, definitions, count, &ReadKeywordV1);
        }
    }
    return ext_ReadExtractWordV2(path, definitions, count);
}

int ext_ReadExtractWordV2(const char* path, YOBLOCR_KEYWORD** definitions, int32_t* count) {
    if (definitions) *definitions = nullptr;
    if (count) *count = 0;
    if (!path || !definitions || !count) return kKeywordFileBad;
    LineFile f(path);
    if (!f.ok()) return kKeywordFileBad;
    char line[kwtext::kLineBytes];
    if (!f.Counted(line)) return kKeywordFileBad;
    int32_t version = 0;
    // Without a version mark the first counted line is passed over.
    if (IsVersionMark(line) && (!f.Number(line + 1, &version) || version != 2)) return kKeywordFileBad;
    return ReadAll(f, definitions, count, &ReadKeywordV2);
}
