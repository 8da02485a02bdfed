/*
 * Turns data patterns into sets of allowed Shift_JIS codes, either one union set for a whole area
 * or one set per position with tail and head flags. Texts are decoded first, and a star in a
 * pattern is a wildcard whose set comes from its segment's kinds and explicit codes. The builders
 * measure an upper bound, allocate once and then fill, so the measuring and filling steps must
 * agree. The per-position builders gather their arrays in Positions, which either releases them on
 * failure or passes them to the caller, who gives them back to vda_FreeCategoryPart.
 */
#include "ocr/KeyWord/DataCategory.h"

#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

// Texts are read as Shift_JIS, at most this many characters.
constexpr int kMaxDecoded = 256;

struct Decoded {
    uint16_t codes[kMaxDecoded];
    int32_t count = 0;
};

// Restarts the count each time, so one Decoded can serve pattern after pattern. Null text gives
// count 0, and a text longer than the array is cut at 256 codes with no sign to the caller.
void Decode(const char* text, Decoded* d) {
    d->count = 0;
    if (!text) return;
    int pos = 0;
    while (d->count < kMaxDecoded) {
        const uint16_t c = kwtext::NextCode(text, &pos);
        if (!c) break;
        d->codes[d->count++] = c;
    }
}

// The codes each character kind adds, in kind order.
int32_t KindCount(int kind) {
    // These must equal the number of codes AppendKind writes, because buffers are sized from them.
    // Kind 2 is four runs of 26 letters, 104 codes; kind 5 runs from 0x829F to 0x82F1, 83 codes.
    static constexpr int32_t kCounts[7] = {0, 20, 104, 4, 2, 83, 87};
    return kind >= 1 && kind <= 6 ? kCounts[kind] : 0;
}

void AppendRange(uint16_t* set, int32_t* n, uint16_t from, uint16_t to) {
    // The counter is wider than the codes so that a range ending at 0xFFFF would still stop.
    for (uint32_t c = from; c <= to; ++c) set[(*n)++] = static_cast<uint16_t>(c);
}

void AppendKind(uint16_t* set, int32_t* n, int kind) {
    switch (kind) {
    case 1:
        AppendRange(set, n, 0x824F, 0x8258);
        AppendRange(set, n, '0', '9');
        break;
    case 2:
        AppendRange(set, n, 0x8260, 0x8279);
        AppendRange(set, n, 'A', 'Z');
        AppendRange(set, n, 0x8281, 0x829A);
        AppendRange(set, n, 'a', 'z');
        break;
    case 3:
        for (const uint16_t c : {uint16_t{0x8143}, uint16_t{','}, uint16_t{0x8144}, uint16_t{'.'}}) set[(*n)++] = c;
        break;
    case 4:
        set[(*n)++] = 0x817C;
        set[(*n)++] = '-';
        break;
    case 5:
        AppendRange(set, n, 0x829F, 0x82F1);
        break;
    case 6:
        AppendRange(set, n, 0x8340, 0x8396);
        break;
    default:
        break;
    }
}

bool Contains(const uint16_t* set, int32_t n, uint16_t code) {
    for (int32_t i = 0; i < n; ++i)
        if (set[i] == code) return true;
    return false;
}

// Duplicates are dropped here, so sizes computed beforehand are upper bounds and the final count
// may be smaller.
void AppendUnique(uint16_t* set, int32_t* n, uint16_t code) {
    if (!Contains(set, *n, code)) set[(*n)++] = code;
}

// The kinds 1 to 8 that a segment names.
void MarkKinds(const DataCharInfo& d, bool marked[9]) {
    for (int32_t i = 0; i < d.kind_count; ++i)
        if (d.kinds[i] >= 1 && d.kinds[i] <= 8) marked[d.kinds[i]] = true;
}

// The other-width form of a code, used to add both widths of an explicit
// character.
uint16_t Counterpart(uint16_t code) { return code > 0xFF ? to_halfwidth_char(code) : to_fullwidth_char(code); }

bool HasWildcard(const Decoded& d) {
    for (int32_t i = 0; i < d.count; ++i)
        if (d.codes[i] == '*') return true;
    return false;
}

// The set of a wildcard's first position: null with count 0 for any
// character. False without memory.
bool WildcardSet(const DataCharInfo& d, uint16_t** set, int32_t* count) {
    *set = nullptr;
    *count = 0;
    bool marked[9] = {};
    MarkKinds(d, marked);
    // Either of these kinds lifts the restriction whatever else the segment names.
    if (marked[7] || marked[8]) return true;
    // Room for each explicit code in both widths. One explicit code together with kind 4 gives 2 +
    // 2 = 4 places at most.
    int32_t size = 2 * (d.code_count > 0 ? d.code_count : 0);
    for (int k = 1; k <= 6; ++k)
        if (marked[k]) size += KindCount(k);
    // A segment that names no usable kind and no code also accepts any character.
    if (size == 0) return true;
    auto* s = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(size), sizeof(uint16_t)));
    if (!s) return false;
    int32_t n = 0;
    for (int k = 1; k <= 6; ++k)
        if (marked[k]) AppendKind(s, &n, k);
    for (int32_t i = 0; i < d.code_count; ++i) {
        const uint16_t c = d.codes[i];
        AppendUnique(s, &n, c);
        const uint16_t other = Counterpart(c);
        if (other != c) AppendUnique(s, &n, other);
    }
    *set = s;
    *count = n;
    return true;
}

// Each position owns its set, so vda_FreeCategoryPart can release them one by one without freeing
// a block twice.
uint16_t* CopySet(const uint16_t* set, int32_t count) {
    auto* s = static_cast<uint16_t*>(OCR_MALLOC(sizeof(uint16_t) * static_cast<size_t>(count)));
    if (s) std::memcpy(s, set, sizeof(uint16_t) * static_cast<size_t>(count));
    return s;
}

// Holds the four parallel arrays of a position list while it is being built. There is no
// destructor: a builder must end with Fail, which releases everything, or with Hand, which passes
// ownership to the caller.
struct Positions {
    uint16_t** sets = nullptr;
    int32_t* counts = nullptr;
    uint8_t* tail = nullptr;
    uint8_t* head = nullptr;
    int32_t n = 0;

    bool Allocate(int32_t count) {
        n = count;
        // At least one element is requested, so an empty pattern still gets its arrays and is not
        // mistaken for lack of memory. The zeroed sets let Fail run when only some positions are
        // filled.
        const auto size = static_cast<size_t>(count > 0 ? count : 1);
        sets = static_cast<uint16_t**>(OCR_CALLOC(size, sizeof(uint16_t*)));
        counts = static_cast<int32_t*>(OCR_CALLOC(size, sizeof(int32_t)));
        tail = static_cast<uint8_t*>(OCR_CALLOC(size, 1));
        head = static_cast<uint8_t*>(OCR_CALLOC(size, 1));
        return sets && counts && tail && head;
    }
    bool Literal(int32_t i, uint16_t code) {
        sets[i] = static_cast<uint16_t*>(OCR_MALLOC(sizeof(uint16_t)));
        if (!sets[i]) return false;
        sets[i][0] = code;
        counts[i] = 1;
        tail[i] = head[i] = 'O';
        return true;
    }
    int Fail() {
        vda_FreeCategoryPart(sets, counts, tail, head, n);
        return kCategoryNoMemory;
    }
    int Hand(uint16_t*** s, int32_t** c, uint8_t** t, uint8_t** h, int32_t* count) {
        *s = sets;
        *c = counts;
        *t = tail;
        *h = head;
        *count = n;
        return 0;
    }
};

void ClearPart(uint16_t*** sets, int32_t** counts, uint8_t** tail, uint8_t** head, int32_t* n) {
    *sets = nullptr;
    *counts = nullptr;
    *tail = *head = nullptr;
    *n = 0;
}

}  // namespace

uint16_t to_halfwidth_char(uint16_t code) { return kwtext::HalfWidth(code); }

void vda_FreeCategoryPart(uint16_t** sets, int32_t* counts, uint8_t* tail_flags, uint8_t* head_flags,
                          int32_t position_count) {
    // The position count must be the one the builder returned, since the sets up to it are
    // released before the array that holds them.
    if (sets)
        for (int32_t i = 0; i < position_count; ++i) OCR_FREE(sets[i]);
    OCR_FREE(sets);
    OCR_FREE(counts);
    OCR_FREE(tail_flags);
    OCR_FREE(head_flags);
}

int vda_MakeCategory(const DataCharInfo* patterns, int32_t pattern_count, uint16_t** set, int32_t* count) {
    *set = nullptr;
    bool marked[9] = {};
    int32_t size = 0;
    Decoded d;
    for (int32_t p = 0; p < pattern_count; ++p) {
        Decode(patterns[p].pattern, &d);
        // This pass only measures. Repeated literals count each time, while kinds are merely
        // marked, so a kind named by several patterns is added once afterwards. Pattern "AB*" with
        // kind 1 and two explicit codes asks for 2 + 2 + 20 = 24 places.
        for (int32_t i = 0; i < d.count; ++i) size += d.codes[i] != '*';
        if (HasWildcard(d)) {
            MarkKinds(patterns[p], marked);
            size += patterns[p].code_count > 0 ? patterns[p].code_count : 0;
        }
    }
    // Leaves before anything is allocated and without touching the count, which is why the caller
    // has to zero it.
    if (marked[7] || marked[8]) return 0;
    for (int k = 1; k <= 6; ++k)
        if (marked[k]) size += KindCount(k);
    auto* s = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(size > 0 ? size : 1), sizeof(uint16_t)));
    if (!s) return kCategoryNoMemory;
    int32_t n = 0;
    for (int k = 1; k <= 6; ++k)
        if (marked[k]) AppendKind(s, &n, k);
    for (int32_t p = 0; p < pattern_count; ++p) {
        Decode(patterns[p].pattern, &d);
        for (int32_t i = 0; i < d.count; ++i)
            if (d.codes[i] != '*') AppendUnique(s, &n, d.codes[i]);
        // Explicit codes go in as written, without the other-width form that WildcardSet adds.
        if (HasWildcard(d))
            for (int32_t i = 0; i < patterns[p].code_count; ++i) AppendUnique(s, &n, patterns[p].codes[i]);
    }
    *set = s;
    *count = n;
    return 0;
}

int vda_MakeCategoryPart(const DataCharInfo* patterns, int32_t pattern_count, uint16_t*** sets, int32_t** counts,
                         uint8_t** tail_flags, uint8_t** head_flags, int32_t* position_count, int32_t char_count) {
    ClearPart(sets, counts, tail_flags, head_flags, position_count);
    Decoded d;
    int64_t total = 0;
    for (int32_t p = 0; p < pattern_count; ++p) {
        Decode(patterns[p].pattern, &d);
        total += d.count;
        const int32_t max = patterns[p].max_length;
        // Must count exactly as the filling loop below advances its index. A star takes max_length
        // positions, and a max_length below 1 means unbounded and takes char_count. Pattern "A*"
        // with max_length 3 needs 1 + 3 = 4 positions.
        for (int32_t i = 0; i < d.count; ++i) {
            if (d.codes[i] != '*') continue;
            if (max > 1)
                total += max - 1;
            else if (max < 1 && char_count > 1)
                total += char_count - 1;
        }
    }
    if (total > INT32_MAX / 8) return kCategoryNoMemory;
    Positions out;
    if (!out.Allocate(static_cast<int32_t>(total))) return out.Fail();
    int32_t i = 0;
    for (int32_t p = 0; p < pattern_count; ++p) {
        const DataCharInfo& seg = patterns[p];
        Decode(seg.pattern, &d);
        const int32_t min = seg.min_length, max = seg.max_length;
        for (int32_t c = 0; c < d.count; ++c) {
            if (d.codes[c] != '*') {
                if (!out.Literal(i++, d.codes[c])) return out.Fail();
                continue;
            }
            const int32_t first = i++;
            if (!WildcardSet(seg, &out.sets[first], &out.counts[first])) return out.Fail();
            // The two flag arrays place the obligatory positions at opposite ends of the wildcard.
            // With min 2 and max 4 the four positions get tail flags A, A, O, O and head flags O,
            // O, A, A.
            out.tail[first] = min >= 1 && max <= min ? 'O' : 'A';
            out.head[first] = min >= 1 ? 'O' : 'A';
            const int32_t further = max > 1 ? max - 1 : (max < 1 && char_count > 1 ? char_count - 1 : 0);
            const int32_t bound = max > 1 ? max : char_count;
            for (int32_t k = 1; k <= further; ++k, ++i) {
                if (out.counts[first] > 0) {
                    out.sets[i] = CopySet(out.sets[first], out.counts[first]);
                    if (!out.sets[i]) return out.Fail();
                }
                out.counts[i] = out.counts[first];
                out.tail[i] = static_cast<int64_t>(min) + k >= bound ? 'O' : 'A';
                out.head[i] = k < min ? 'O' : 'A';
            }
        }
    }
    return out.Hand(sets, counts, tail_flags, head_flags, position_count);
}

int vda_MakeCategoryItem(const char* text, uint16_t** set, int32_t* count) {
    *set = nullptr;
    *count = 0;
    Decoded d;
    Decode(text, &d);
    // The decoded length bounds the number of distinct codes. Empty text yields an allocated set
    // with count 0, not a null one.
    auto* s = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(d.count > 0 ? d.count : 1), sizeof(uint16_t)));
    if (!s) return kCategoryNoMemory;
    int32_t n = 0;
    for (int32_t i = 0; i < d.count; ++i) AppendUnique(s, &n, d.codes[i]);
    *set = s;
    *count = n;
    return 0;
}

int vda_MakeCategoryPartItem(const char* text, uint16_t*** sets, int32_t** counts, uint8_t** tail_flags,
                             uint8_t** head_flags, int32_t* position_count) {
    ClearPart(sets, counts, tail_flags, head_flags, position_count);
    Decoded d;
    Decode(text, &d);
    Positions out;
    if (!out.Allocate(d.count)) return out.Fail();
    // A failed Literal leaves its set null, so Fail can release what was made up to then.
    for (int32_t i = 0; i < d.count; ++i)
        if (!out.Literal(i, d.codes[i])) return out.Fail();
    return out.Hand(sets, counts, tail_flags, head_flags, position_count);
}
