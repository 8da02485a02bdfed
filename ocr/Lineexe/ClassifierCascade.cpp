#include "ocr/Lineexe/ClassifierCascade.h"

#include "ocr/base/FastDetailMatch.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/MqdfParams.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/Lineexe/BayesRerank.h"
#include "ocr/Lineexe/WideDots.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRejectCount = 20;
constexpr int kMaxSelected = 70;
constexpr int kHistogramSize = 4097;
constexpr int kCoarseKeep = 70;
constexpr int kPreselectDirect = 71;

// What the scan loops share within one classification.
struct Scan {
    const uint8_t* features;
    const int8_t* reduced;
    const CodeFilter* filter;
    MatchingInfo* info;
    const DictionarySet* set;
    RecognitionWork* work;
    uint32_t packed[kPackedWords];  // the features for the fast detail table
    bool sse2;
    bool avx2;
    uint32_t capacity;  // entries of each scratch list
    // Coarse stage: category indexes and distances, and the count of each
    // distance (up to 4 096) among them.
    uint32_t* coarse_index;
    uint32_t* coarse_dist;
    uint32_t coarse_count;
    uint32_t* histogram;
    // Detail stage.
    DetailEntry* detail;
    uint32_t detail_count;
};

bool Allowed(const Scan& s, uint32_t category) {
    return !s.filter || s.filter->allowed[s.set->code_list[category]];
}

// Appends to a matching-info list that grows in steps; false when it cannot grow.
bool Append(MatchingList* list, int step, uint16_t code, uint16_t dist) {
    if (list->count % step == 0) {
        auto* grown = static_cast<MatchingEntry*>(
            OCR_REALLOC(list->items, sizeof(MatchingEntry) * static_cast<size_t>(list->count + step)));
        if (!grown) return false;
        list->items = grown;
    }
    list->items[list->count++] = MatchingEntry{code, dist};
    return true;
}

// Replaces a matching-info list by a copy of the candidates.
bool CopyList(MatchingList* list, const FinalEntry* entries, int count) {
    OCR_FREE(list->items);
    list->items = nullptr;
    list->count = 0;
    if (count <= 0) return true;
    list->items = static_cast<MatchingEntry*>(OCR_MALLOC(sizeof(MatchingEntry) * static_cast<size_t>(count)));
    if (!list->items) return false;
    for (int i = 0; i < count; ++i) list->items[i] = MatchingEntry{entries[i].code, entries[i].dist};
    list->count = count;
    return true;
}

uint16_t DetailOf(const Scan& s, uint32_t category) {
    const uint8_t* templ = s.set->detail_features + static_cast<size_t>(category) * kDetailBytes;
    if (s.avx2) return static_cast<uint16_t>(detail_distance_avx2(s.features, templ));
    if (s.sse2) return static_cast<uint16_t>(detail_distance_sse2(s.features, templ));
    if (s.set->fast_match_table)
        return static_cast<uint16_t>(
            fast_detail_distance(s.set->fast_match_table + static_cast<size_t>(category) * kPackedWords, s.packed));
    return static_cast<uint16_t>(detail_distance(s.features, templ));
}

uint16_t CoarseOf(const Scan& s, uint32_t category) {
    const int8_t* templ = s.set->coarse_features + static_cast<size_t>(category) * kCoarseBytes;
    return static_cast<uint16_t>(s.sse2 ? coarse_distance_sse2(s.reduced, templ) : coarse_distance(s.reduced, templ));
}

inline void PushCoarse(Scan& s, uint32_t c, uint32_t d) {
    s.coarse_index[s.coarse_count] = c;
    s.coarse_dist[s.coarse_count] = d;
    ++s.coarse_count;
    ++s.histogram[std::min<uint32_t>(d, 4096)];
}

// One category of a scan: 0 done, -1 the matching info cannot grow.
int CoarseOne(Scan& s, uint32_t c, bool prematch) {
    if (!Allowed(s, c)) return 0;
    const uint16_t d = CoarseOf(s, c);
    if (prematch && s.info && !Append(&s.info->prematch, 1000, s.set->code_list[c], d)) return -1;
    // Overlapping ranges can meet a category twice; a full list holds every category already.
    if (s.coarse_count < s.capacity) PushCoarse(s, c, d);
    return 0;
}

int DetailOne(Scan& s, uint32_t c, bool prematch) {
    if (!Allowed(s, c)) return 0;
    const uint16_t d = DetailOf(s, c);
    if (prematch && s.info && !Append(&s.info->prematch, 1000, s.set->code_list[c], d)) return -1;
    if (s.detail_count < s.capacity) s.detail[s.detail_count++] = DetailEntry{static_cast<uint16_t>(c), d};
    return 0;
}

// Clears the counts of the coarse distances from the from'th on.
void ClearHistogram(const Scan& s, uint32_t from) {
    for (uint32_t i = from; i < s.coarse_count; ++i) s.histogram[std::min<uint32_t>(s.coarse_dist[i], 4096)] = 0;
}

// Walks the categories of [low, high) whose bit is set, 32 a word.
template <typename F>
int WalkMasked(const uint32_t* bits, int low, int high, F f) {
    for (int w = low / 32; w * 32 < high; ++w) {
        uint32_t word = bits[w];
        // The first and last words cut to [low, high).
        if (w * 32 < low) word &= ~0u << (low - w * 32);
        if (high - w * 32 < 32) word &= (1u << (high - w * 32)) - 1;
        while (word) {
            const int c = w * 32 + __builtin_ctz(word);
            word &= word - 1;
            if (f(static_cast<uint32_t>(c)) < 0) return -1;
        }
    }
    return 0;
}

int CoarseRange(Scan& s, int low, int high) {
    if (s.filter || !s.sse2) {
        for (int c = low; c < high; ++c)
            if (CoarseOne(s, static_cast<uint32_t>(c), false) < 0) return -1;
        return 0;
    }
    // Every category of the range: one packed sum of absolute differences each.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i in = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.reduced)), bias);
    const int8_t* templ = s.set->coarse_features + static_cast<size_t>(low) * kCoarseBytes;
    const int end = std::min<int>(high, low + static_cast<int>(s.capacity - s.coarse_count));
    for (int c = low; c < end; ++c, templ += kCoarseBytes) {
        const __m128i t = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(templ)), bias);
        const __m128i sad = _mm_sad_epu8(in, t);
        PushCoarse(s, static_cast<uint32_t>(c), static_cast<uint32_t>(_mm_cvtsi128_si32(sad) + _mm_extract_epi16(sad, 4)));
    }
    return 0;
}
int CoarseRangeMasked(Scan& s, int low, int high) {
    if (s.filter || !s.sse2 || s.info)
        return WalkMasked(s.work->index_bits, low, high, [&](uint32_t c) { return CoarseOne(s, c, true); });
    // Without a filter or matching info each set category is one packed sum
    // of absolute differences, inline, as CoarseOne forms it.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i in = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.reduced)), bias);
    const int8_t* coarse = s.set->coarse_features;
    return WalkMasked(s.work->index_bits, low, high, [&](uint32_t c) {
        if (s.coarse_count < s.capacity) {
            const __m128i t = _mm_xor_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(coarse + static_cast<size_t>(c) * kCoarseBytes)), bias);
            const __m128i sad = _mm_sad_epu8(in, t);
            PushCoarse(s, c, static_cast<uint32_t>(_mm_cvtsi128_si32(sad) + _mm_extract_epi16(sad, 4)));
        }
        return 0;
    });
}
int DetailRange(Scan& s, int low, int high) {
    for (int c = low; c < high; ++c)
        if (DetailOne(s, static_cast<uint32_t>(c), false) < 0) return -1;
    return 0;
}
int DetailRangeMasked(Scan& s, int low, int high) {
    return WalkMasked(s.work->index_bits, low, high, [&](uint32_t c) { return DetailOne(s, c, true); });
}

// Calls f on the categories of each range of the list that no earlier range
// of the list holds: a range that covers another is appended beside it, and
// scanning the covered part again would only repeat categories (and could
// crowd later ones out of the scratch lists, which hold each category once).
template <typename F>
int EachRange(const CategoryRanges::List& list, F f) {
    for (int i = 0; i < list.count; ++i) {
        // The earlier ranges that meet this one, by their low ends.
        int lows[kMaxRanges], highs[kMaxRanges], n = 0;
        for (int j = 0; j < i; ++j) {
            if (list.high[j] <= list.low[i] || list.low[j] >= list.high[i]) continue;
            int k = n++;
            for (; k > 0 && lows[k - 1] > list.low[j]; --k) lows[k] = lows[k - 1], highs[k] = highs[k - 1];
            lows[k] = list.low[j], highs[k] = list.high[j];
        }
        int from = list.low[i];
        for (int k = 0; k <= n && from < list.high[i]; ++k) {
            const int to = k < n ? std::min(lows[k], list.high[i]) : list.high[i];
            if (from < to && f(from, to) < 0) return -1;
            if (k < n) from = std::max(from, highs[k]);
        }
    }
    return 0;
}

// The category bit set of the index: the AND of the 16 dimensions' sets at
// the reduced vector's levels, over the words of the list-0 ranges (the
// only bits the scans read; the others keep what an earlier call left).
// False when a level lies outside a table.
bool BuildIndexSet(const Scan& s, bool vertical, const CategoryRanges::List& list) {
    const DictionarySet& set = *s.set;
    uint32_t* bits = s.work->index_bits;
    int low = list.low[0], high = list.high[0];
    for (int i = 1; i < list.count; ++i) low = std::min(low, list.low[i]), high = std::max(high, list.high[i]);
    const uint32_t first = static_cast<uint32_t>(std::max(low, 0)) / 32;
    const uint32_t end = std::min<uint32_t>(set.index_words, static_cast<uint32_t>(std::max(high, 0) + 31) / 32);
    if (end <= first) return true;
    const size_t bytes = sizeof(uint32_t) * (end - first);
    for (int d = 0; d < kIndexSections; ++d) {
        uint32_t** table = vertical ? set.index_table_2[d] : set.index_table_1[d];
        const int level = (s.reduced[d] + 128) >> 1;
        if (!table || level >= set.bucket_counts[d] || !table[level]) {
            std::memset(bits + first, 0, bytes);
            return false;
        }
        const uint32_t* row = table[level];
        if (d == 0)
            std::memcpy(bits + first, row + first, bytes);
        else
            for (uint32_t w = first; w < end; ++w) bits[w] &= row[w];
    }
    return true;
}

// Set bits of the list-0 ranges (the filter's category bits ANDed into the set).
uint32_t CountIndexSet(const Scan& s, const CategoryRanges::List& list) {
    auto* half = reinterpret_cast<uint16_t*>(s.work->index_bits);
    const uint32_t halves = s.set->index_words * 2;
    if (s.filter && s.filter->category_bits)
        for (uint32_t w = 0; w < halves; ++w) half[w] &= s.filter->category_bits[w];
    uint32_t m = 0;
    for (int i = 0; i < list.count; ++i) {
        const int low = list.low[i], high = list.high[i];
        for (int w = low / 16; w * 16 < high && static_cast<uint32_t>(w) < halves; ++w) {
            uint32_t v = half[w];
            const int first = w * 16, last = first + 15;
            if (low > first) v &= 0xFFFFu << (low - first);
            if (high - 1 < last) v &= 0xFFFFu >> (last - (high - 1));
            m += static_cast<uint32_t>(s.set->bit_count_table ? s.set->bit_count_table[v & 0xFFFF]
                                                               : __builtin_popcount(v & 0xFFFF));
        }
    }
    return m;
}

int FinishReject(CandidateList* list, MatchingInfo* info, const RecognitionWork* work) {
    candidates_set_reject(list, work);
    matching_info_free(info);
    return 0;
}

uint16_t RejectCode(const RecognitionWork* work) {
    return (work->global->dictionary_flags & kOptRejectAsNone) ? CODE_NONE : CODE_REJECT;
}

bool FinalLess(const FinalEntry& a, const FinalEntry& b) {
    return a.dist != b.dist ? a.dist < b.dist : a.code < b.code;
}

// The MQDF category of a code among the searchable categories, or null.
const MqdfCategory* FindMqdf(const MqdfParams& p, uint16_t code) {
    int n = p.category_count;
    if (n > 0 && p.categories[n - 1].code == 0) --n;
    MqdfCategory key{};
    key.code = code;
    return static_cast<const MqdfCategory*>(
        std::bsearch(&key, p.categories, static_cast<size_t>(n), sizeof(MqdfCategory), mqdf_category_compare));
}

// Re-scores the candidates with MQDF; false when a scratch vector cannot be had.
bool MqdfRescore(FinalEntry* entries, int count, const Scan& s) {
    const MqdfParams& p = s.set->mqdf;
    const uint32_t basic = s.set->category_blocks[0][1];
    alignas(16) int16_t narrow[kMqdfDimension];
    int32_t wide[kMqdfDimension];
    for (int i = 0; i < count; ++i) {
        FinalEntry& e = entries[i];
        const MqdfCategory* c = FindMqdf(p, e.code);
        if (e.index < static_cast<int32_t>(basic)) {
            if (!c)
                e.dist = 0xFFFF;
            else if (s.sse2)
                e.dist = static_cast<uint16_t>(mqdf_distance_simd(s.features, kMqdfDimension, narrow, c, &p));
            else
                e.dist = static_cast<uint16_t>(mqdf_distance(s.features, kMqdfDimension, wide, c, &p));
            continue;
        }
        if (!c) c = p.category_count > 0 ? &p.categories[p.category_count - 1] : nullptr;
        if (!c) {
            e.dist = 0xFFFF;  // a set without categories has no fallback
            continue;
        }
        const uint8_t* mean = s.set->detail_features + static_cast<size_t>(e.index) * kDetailBytes;
        const int d = mqdf_distance_user(s.features, kMqdfDimension, c, &p, mean);
        if (d < 0) return false;
        e.dist = static_cast<uint16_t>(d);
    }
    std::sort(entries, entries + count, FinalLess);
    return true;
}

}  // namespace

// The order of work_candidate_compare (distance, then index), a total
// order on distinct entries, as one 32-bit key each. A short list (the coarse stage's 70 survivors at
// most) is placed into 64 buckets of its distance span first and then
// finished by insertion, which moves an entry only within its bucket.
void detail_entries_sort(DetailEntry* d, int n, uint32_t* keys) {
    if (n < 2) return;
    const auto key = [](const DetailEntry& e) { return uint32_t{e.dist} << 16 | e.index; };
    if (n > 128) {
        for (int i = 0; i < n; ++i) keys[i] = key(d[i]);
        std::sort(keys, keys + n);
    } else {
        uint32_t lo = d[0].dist, hi = lo;
        for (int i = 1; i < n; ++i) lo = std::min<uint32_t>(lo, d[i].dist), hi = std::max<uint32_t>(hi, d[i].dist);
        int shift = 0;
        while (((hi - lo) >> shift) >= 64) ++shift;
        uint8_t start[65] = {};
        for (int i = 0; i < n; ++i) ++start[((d[i].dist - lo) >> shift) + 1];
        for (int b = 1; b < 65; ++b) start[b] = static_cast<uint8_t>(start[b] + start[b - 1]);
        for (int i = 0; i < n; ++i) keys[start[(d[i].dist - lo) >> shift]++] = key(d[i]);
        for (int i = 1; i < n; ++i) {
            const uint32_t k = keys[i];
            int j = i;
            for (; j > 0 && keys[j - 1] > k; --j) keys[j] = keys[j - 1];
            keys[j] = k;
        }
    }
    for (int i = 0; i < n; ++i) d[i] = DetailEntry{static_cast<uint16_t>(keys[i] & 0xFFFF), static_cast<uint16_t>(keys[i] >> 16)};
}

void matching_info_free(MatchingInfo* info) {
    if (!info) return;
    OCR_FREE(info->prematch.items);
    OCR_FREE(info->detail.items);
    OCR_FREE(info->cityblock.items);
    OCR_FREE(info->mqdf.items);
    std::memset(info, 0, sizeof(*info));
}

int coarse_distance(const int8_t* reduced, const int8_t* templ) {
    int s = 0;
    for (int i = 0; i < kCoarseBytes; ++i) s += std::abs(reduced[i] - templ[i]);
    return s;
}

int coarse_distance_sse2(const int8_t* reduced, const int8_t* templ) {
    // Signed bytes made unsigned by adding 128, then one sum of absolute differences.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(reduced)), bias);
    const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(templ)), bias);
    const __m128i sad = _mm_sad_epu8(a, b);
    return _mm_cvtsi128_si32(sad) + _mm_extract_epi16(sad, 4);
}

int detail_distance(const uint8_t* features, const uint8_t* templ) {
    int s = 0;
    for (int i = 0; i < kDetailBytes; ++i) s += std::abs(features[i] - templ[i]);
    return s;
}

int detail_distance_sse2(const uint8_t* features, const uint8_t* templ) {
    __m128i acc = _mm_setzero_si128();
    for (int i = 0; i < kDetailBytes; i += 16)
        acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(features + i)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(templ + i))));
    return _mm_cvtsi128_si32(acc) + _mm_extract_epi16(acc, 4);
}

void feature_reduce(const uint8_t* features, ReducedHolder* out, const DictionarySet* set) {
    const int16_t* r = set->reduction_data[0];
    for (int i = 0; i < 16; ++i) {
        uint16_t s = 0;  // 16-bit two's-complement products and sum
        const int16_t* row = r + i * kDetailBytes;
        for (int j = 0; j < kDetailBytes; ++j)
            s = static_cast<uint16_t>(s + static_cast<uint16_t>(static_cast<int8_t>(features[j]) * row[j]));
        out->vector[i] = static_cast<int8_t>(static_cast<int16_t>(s) / 256);
    }
    out->dimension = 16;
}

void candidates_set_reject(CandidateList* list, const RecognitionWork* work) {
    const uint16_t code = RejectCode(work);
    for (int i = 0; i < kRejectCount; ++i) list->pairs[i] = CandidatePair{code, 0xFFFF};
    list->count = kRejectCount;
}

void candidates_select_nearest(DetailEntry* list, int count, int k) {
    if (k <= 0 || count <= k) return;
    const int t = k - 1;
    int lo = 0, hi = count - 1;
    for (;;) {
        const uint16_t p = list[(lo + hi) / 2].dist;
        int i = lo, j = hi;
        for (;;) {
            while (list[i].dist < p) ++i;
            while (list[j].dist > p) --j;
            if (i >= j) break;
            std::swap(list[i], list[j]);
            ++i;
            --j;
        }
        if (t >= i)
            lo = j + 1;
        else if (t >= j)
            return;
        else
            hi = i - 1;
        if (lo >= hi) return;
    }
}

int work_candidate_compare(const void* a, const void* b) {
    const auto* x = static_cast<const DetailEntry*>(a);
    const auto* y = static_cast<const DetailEntry*>(b);
    if (x->dist != y->dist) return x->dist < y->dist ? -1 : 1;
    return x->index < y->index ? -1 : x->index > y->index ? 1 : 0;
}

int candidate_compare(const void* a, const void* b) {
    const auto* x = static_cast<const FinalEntry*>(a);
    const auto* y = static_cast<const FinalEntry*>(b);
    if (x->dist != y->dist) return x->dist < y->dist ? -1 : 1;
    return x->code < y->code ? -1 : x->code > y->code ? 1 : 0;
}

int category_range_add(CategoryRanges* ranges, int low, int high, int list) {
    if (low == high) return 1;
    if (high < low) return 0;
    CategoryRanges::List& l = ranges->lists[list];
    auto mergeLater = [&](int at, int value, bool intoLow) {
        for (int k = at + 1; k < l.count; ++k) {
            if (l.low[k] <= value && value <= l.high[k]) {
                if (intoLow)
                    l.low[at] = l.low[k];
                else
                    l.high[at] = l.high[k];
                l.low[k] = l.low[l.count - 1];
                l.high[k] = l.high[l.count - 1];
                --l.count;
                return;
            }
        }
    };
    for (int i = 0; i < l.count; ++i) {
        const int c = l.low[i], d = l.high[i];
        if (c <= high && high <= d) {
            if (c <= low && low <= d) return 1;
            l.low[i] = low;
            mergeLater(i, low, true);
            return 1;
        }
        if (c <= low && low <= d) {
            l.high[i] = high;
            mergeLater(i, high, false);
            return 1;
        }
    }
    if (l.count == kMaxRanges) return 0;
    l.low[l.count] = low;
    l.high[l.count] = high;
    ++l.count;
    return 1;
}

int category_ranges_build(CategoryRanges* ranges, const RecognitionWork* work) {
    ranges->lists[0].count = ranges->lists[1].count = 0;
    const GlobalData& g = *work->global;
    const DictionarySet& set = *work->dictionaries;
    const bool vertical = g.text_mode != 0;
    const uint32_t flags = g.category_word;
    // Class flag -> ranges for horizontal and for vertical writing (-1: none).
    struct ClassRanges {
        uint32_t flag;
        int horizontal[2];
        int vertical[2];
    };
    static constexpr ClassRanges kClasses[] = {
        {0x1, {KANJI, -1}, {KANJI, -1}},
        {0x2, {NUM_F, -1}, {NUM_F, -1}},
        {0x4, {ALPH_UPPERF, -1}, {ALPH_UPPERF, -1}},
        {0x8, {ALPH_LOWERF, -1}, {ALPH_LOWERF, -1}},
        {0x10, {KATAKANA_COMF, KATAKANA_F}, {KATAKANA_COMF, KATAKANA_T}},
        {0x20, {HIRAGANA_COMF, HIRAGANA_F}, {HIRAGANA_COMF, HIRAGANA_T}},
        {0x40, {SYMBOL_COM_F, SYMBOL_F}, {SYMBOL_COM_F, SYMBOL_T}},
        {0x80, {NUMH, -1}, {-1, -1}},
        {0x100, {ALPH_UPPERH, -1}, {-1, -1}},
        {0x200, {ALPH_LOWERH, -1}, {-1, -1}},
        {0x400, {KATAKANA_H, -1}, {-1, -1}},
        {0x800, {HIRAGANA_H, -1}, {-1, -1}},
        {0x1000, {SYMBOL_H, -1}, {-1, -1}},
        {0x2000, {RESERVE1, -1}, {RESERVE1, -1}},
        {0x4000, {RESERVE2, -1}, {RESERVE2, -1}},
        {0x8000, {RESERVE3, -1}, {RESERVE3, -1}},
    };
    // A range is cut to its dictionary's own categories: the scans index the
    // templates and code list by it directly (the loader refuses a file
    // whose ranges pass the count; this keeps a set made otherwise safe).
    auto add = [&](int dictionary, int base, int range) {
        const uint16_t* block = set.category_blocks[dictionary];
        const int count = block[1];
        return category_range_add(ranges, std::min<int>(block[2 + 2 * range], count) + base,
                                  std::min<int>(block[3 + 2 * range], count) + base, dictionary == 0 ? 0 : 1);
    };
    int base[3] = {0, 0, 0};
    base[1] = set.category_blocks[0][1];
    base[2] = base[1] + set.category_blocks[1][1];
    // The orientation entry reads the turned views of a line as columns to
    // compare their distances with the upright views'. The column forms of
    // the turned symbols (upright bars, arches, bent bars) are what letters
    // and words of a line turned a quarter look like, so with them the
    // turned views of a horizontal page read closer than its upright ones
    // and the page is turned. Its vertical reading keeps the records of the
    // vertical reading before the column forms: every record but them, the
    // symbols by their horizontal forms. With a dictionary without column
    // forms (SYMBOL_T the range of SYMBOL_F, TATE_ALL that of YOKO_ALL) this
    // is the vertical reading itself.
    const bool without_column_forms = vertical && g.orientation_reading;
    for (int e = 0; e < 3; ++e) {
        if (!(g.dictionary_flags & (1 << e))) continue;
        if (flags == 0xFFFF || flags == 0x8FFFF) {
            if (!add(e, base[e], vertical && !without_column_forms ? TATE_ALL : YOKO_ALL)) return 0;
            continue;
        }
        for (const ClassRanges& c : kClasses) {
            if (!(flags & c.flag)) continue;
            for (int r : vertical ? c.vertical : c.horizontal) {
                if (without_column_forms && r == SYMBOL_T) r = SYMBOL_F;
                if (r >= 0 && !add(e, base[e], r)) return 0;
            }
        }
    }
    if (flags & 0x80000)
        for (int e = 0; e < 3; ++e)
            if ((g.dictionary_flags & (1 << e)) && !add(e, base[e], KANJI2)) return 0;
    return 1;
}

int classify_character(const uint8_t* features, const int8_t* reduced, CandidateList* list, const CodeFilter* filter,
                       int wanted, MatchingInfo* info, RecognitionWork* work) {
    GlobalData* g = work->global;
    const uint32_t saved = g->category_word;
    if (filter) g->category_word = 0x8FFFF;
    CategoryRanges ranges;
    int r = category_ranges_build(&ranges, work) ? classify_cascade(features, reduced, list, filter, wanted, info, work, ranges)
                                                 : 6;
    g->category_word = saved;
    return r;
}

int classify_cascade(const uint8_t* features, const int8_t* reduced, CandidateList* list, const CodeFilter* filter,
                     int wanted, MatchingInfo* info, RecognitionWork* work, const CategoryRanges& ranges) {
    if (info) std::memset(info, 0, sizeof(*info));
    const GlobalData& g = *work->global;
    const DictionarySet& set = *work->dictionaries;
    Scan s{};
    s.features = features;
    s.reduced = reduced;
    s.filter = filter;
    s.info = info;
    s.set = &set;
    s.work = work;
    s.sse2 = set.has_sse2 != 0;
    s.avx2 = s.sse2 && cpu_has_avx2();
    if (!s.sse2 && set.fast_match_table) fast_detail_pack(s.packed, features);
    s.capacity = set.code_count;
    s.coarse_index = work->scores_a;
    s.coarse_dist = work->scores_b;
    s.detail = reinterpret_cast<DetailEntry*>(work->scores_c);
    // All zero between calls (the work record starts zeroed and each call
    // clears the counts it made), so clearing costs the candidates, not
    // 4 097 counters.
    s.histogram = reinterpret_cast<uint32_t*>(work->buffer_16388);
    const CategoryRanges::List& list0 = ranges.lists[0];
    const CategoryRanges::List& list1 = ranges.lists[1];
    auto fail = [&]() {
        matching_info_free(info);
        return 1;
    };

    // Stages that lack their tables are off: the index needs the reduction
    // and the category index, the coarse match the reduction.
    const bool reduction = set.reduction_loaded && set.reduction_data[0];
    const bool preselect = g.stage_a_on && reduction && set.index_loaded && set.index_words;
    const bool coarse = g.stage_b_on && reduction;
    bool exhaustive = g.stages_off == 1 || (!preselect && !coarse);

    if (exhaustive) {
        if (EachRange(list0, [&](int a, int b) { return DetailRange(s, a, b); }) < 0 ||
            EachRange(list1, [&](int a, int b) { return DetailRange(s, a, b); }) < 0)
            return fail();
    } else {
        uint32_t m = 0;
        if (preselect && list0.count) {
            BuildIndexSet(s, g.text_mode != 0, list0);
            m = CountIndexSet(s, list0);
        }
        if (preselect && m == 0 && list1.count == 0) return FinishReject(list, info, work);
        if (preselect && (!coarse || (list1.count == 0 && m < kPreselectDirect))) {
            if (EachRange(list0, [&](int a, int b) { return DetailRangeMasked(s, a, b); }) < 0 ||
                EachRange(list1, [&](int a, int b) { return DetailRange(s, a, b); }) < 0)
                return fail();
        } else {
            // Coarse stage, then the detail match of the coarse survivors:
            // those below the least distance that 70 of them reach.
            if (EachRange(list0, [&](int a, int b) { return preselect ? CoarseRangeMasked(s, a, b) : CoarseRange(s, a, b); }) < 0 ||
                EachRange(list1, [&](int a, int b) { return CoarseRange(s, a, b); }) < 0) {
                ClearHistogram(s, 0);
                return fail();
            }
            uint32_t* histogram = s.histogram;
            uint32_t threshold = kHistogramSize, total = 0;
            for (uint32_t t = 0; t < kHistogramSize; ++t) {
                total += histogram[t];
                if (total >= kCoarseKeep) {
                    threshold = t;
                    break;
                }
            }
            const uint32_t n = s.coarse_count;
            const uint32_t* dist = s.coarse_dist;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t d = dist[i];
                histogram[std::min<uint32_t>(d, 4096)] = 0;
                if (d >= threshold) continue;
                const uint32_t c = s.coarse_index[i];
                if (!Allowed(s, c)) continue;
                const uint16_t distance = DetailOf(s, c);
                if (s.detail_count < s.capacity) s.detail[s.detail_count++] = DetailEntry{static_cast<uint16_t>(c), distance};
                if (info && !Append(&info->detail, 100, set.code_list[c], distance)) {
                    ClearHistogram(s, i + 1);
                    return fail();
                }
            }
        }
    }
    if (s.detail_count == 0) return FinishReject(list, info, work);

    // Selection into the final list.
    auto* final = reinterpret_cast<FinalEntry*>(work->keys);
    int count = static_cast<int>(s.detail_count);
    if (set.bayes_switch >= 1) {
        detail_entries_sort(s.detail, count, work->scores_a);  // the coarse index list is done with
        uint32_t error = 0;
        count = bayes_rerank_candidates(features, s.detail, count, &error, work);
        if (error) {
            matching_info_free(info);
            return static_cast<int>(error);
        }
        for (int i = 0; i < count; ++i) final[i] = FinalEntry{s.detail[i].index, s.detail[i].dist, -1};
    } else {
        if (count > 2 * wanted) {
            candidates_select_nearest(s.detail, count, 2 * wanted);
            count = 2 * wanted;
        }
        if (engine_param_CompressSameCand()) {
            for (int i = 0; i < count; ++i)
                for (int j = i + 1; j < count;) {
                    if (s.detail[j].index == s.detail[i].index) {
                        s.detail[i].dist = std::min(s.detail[i].dist, s.detail[j].dist);
                        s.detail[j] = s.detail[--count];
                    } else {
                        ++j;
                    }
                }
        }
        if (count > wanted) {
            candidates_select_nearest(s.detail, count, wanted);
            count = wanted;
        }
        for (int i = 0; i < count; ++i)
            final[i] = FinalEntry{set.code_list[s.detail[i].index], s.detail[i].dist, s.detail[i].index};
    }
    count = std::min(count, kMaxSelected);
    count = std::min(count, std::max(wanted, 0));

    // The class filter of the thread.
    const uint32_t f = g.class_filter_word;
    if (((f & 0x40) && !(f & 0x1000)) || ((f & 0x10) && !(f & 0x400))) {
        for (int i = 0; i < count;) {
            if (checkchar_code_allowed_ranges(~f & 0xFFFF, final[i].code) == 0xFFFF)
                final[i] = final[--count];
            else
                ++i;
        }
    }
    if (count == 0) {
        final[0] = FinalEntry{RejectCode(work), 0xFFFF, -1};
        count = 1;
        if (info && !CopyList(&info->cityblock, final, 1)) return fail();
    } else {
        if (info && !CopyList(&info->cityblock, final, count)) return fail();
        const MqdfParams& p = set.mqdf;
        if (!p.categories) {
            std::sort(final, final + count, FinalLess);
        } else {
            const uint32_t pages = code_page_bits;
            const uint16_t first = final[0].code;
            const bool euc = (pages & kCodePageEucKr) != 0;
            if ((pages & (kCodePageShiftJis | kCodePageGbk | kCodePageBig5)) ||
                (euc && (first < 0xCAA1 || first > 0xFDFE))) {
                if (!MqdfRescore(final, count, s)) return fail();
            } else if (euc) {
                for (int i = 0; i < count; ++i)
                    final[i].dist = static_cast<uint16_t>(std::min(0xFFFF, static_cast<int>(1.3 * final[i].dist)));
            }
            if (info && !CopyList(&info->mqdf, final, count)) return fail();
        }
    }
    list->count = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) list->pairs[i] = CandidatePair{final[i].code, final[i].dist};
    return 0;
}
