#include "ocr/Lineexe/GapThreshold.h"

#include "ocr/Lineexe/SymbolCodes.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <climits>
#include <algorithm>
#include <cstring>

LangSegRecord lang_seg_record = {nullptr, nullptr};

namespace {

constexpr const char* kUnit = "kdgap";

// A new zeroed block of `bytes` holding the old block's content (as far as
// both reach); the old block is freed. Null (old block kept) on failure.
void* Grow(void* old, size_t bytes) {
    void* block = tracked_calloc(1, bytes, kUnit, __LINE__);
    if (!block) return nullptr;
    if (old) {
        std::memcpy(block, old, std::min(tracked_msize(old, kUnit, __LINE__), bytes));
        tracked_free(old, kUnit, __LINE__);
    }
    return block;
}

// Otsu's threshold splits any histogram, also that of a line without word
// gaps: one number's digits, 6 and 7 pixels apart, or all 6 apart (no split
// at all: the threshold is half the gap). Its wider class holds word gaps
// only when it lies clearly apart from the narrower one: there is a
// narrower class, and the wider class's mean gap is at least twice the
// narrower's (Latin at 10-12 points: letters 0-8 pixels apart, words 11-15).
bool GapsFormTwoClasses(const int32_t* histogram, int largest, int t) {
    double n0 = 0, s0 = 0, n1 = 0, s1 = 0;
    for (int g = 0; g <= largest; ++g) {
        if (g <= t) n0 += histogram[g], s0 += static_cast<double>(g) * histogram[g];
        else n1 += histogram[g], s1 += static_cast<double>(g) * histogram[g];
    }
    if (n0 == 0 || n1 == 0) return false;
    return s1 / n1 >= 2 * (s0 / n0);
}

}  // namespace

int32_t* line_gap_histogram(const TextLineNode* line, int* largest_gap, int* largest_count) {
    int G = 0;
    int i = 0;
    for (const CharBoxNode* b = line->chars; b && b->next && i + 1 < line->count; b = b->next, ++i)
        G = std::max(G, b->next->x - (b->x + b->width));
    auto* h = static_cast<int32_t*>(tracked_calloc(static_cast<size_t>(G) + 1, sizeof(int32_t), kUnit, __LINE__));
    if (!h) return nullptr;
    int top = 0;
    i = 0;
    for (const CharBoxNode* b = line->chars; b && b->next && i + 1 < line->count; b = b->next, ++i) {
        const int gap = b->next->x - (b->x + b->width);
        if (gap < 0) continue;
        top = std::max(top, ++h[gap]);
    }
    *largest_gap = G;
    *largest_count = top;
    return h;
}

int32_t line_word_gap_threshold(const TextLineNode* line, int* threshold) {
    *threshold = INT_MAX;
    int largest = 0, peak = 0;
    int32_t* histogram = line_gap_histogram(line, &largest, &peak);
    if (!histogram) return REC_NO_MEMORY;
    int32_t r = REC_OK;
    if (largest > 0) {
        const int t = otsu_threshold(histogram, largest, 0);
        if (t < 0) r = REC_NO_MEMORY;
        else if (GapsFormTwoClasses(histogram, largest, t)) *threshold = t;
    }
    OCR_FREE(histogram);
    return r;
}

int line_gap_count(const TextLineNode& line) {
    int n = 0, i = 0;
    for (const CharBoxNode* b = line.chars; b && b->next && i + 1 < line.count; b = b->next, ++i)
        if (b->next->x - (b->x + b->width) >= 0) ++n;
    return n;
}

void raise_short_line_word_gaps(std::vector<int>& word_gaps, const std::vector<int>& gap_counts) {
    constexpr int kLongLine = 8;
    int region = INT_MAX, long_lines = 0;
    for (size_t l = 0; l < word_gaps.size(); ++l)
        if (gap_counts[l] >= kLongLine && word_gaps[l] != INT_MAX) region = std::min(region, word_gaps[l]), ++long_lines;
    if (long_lines < 2) return;
    for (size_t l = 0; l < word_gaps.size(); ++l)
        if (gap_counts[l] < kLongLine && word_gaps[l] != INT_MAX) word_gaps[l] = std::max(word_gaps[l], region);
}

int otsu_threshold(const int* histogram, int n, int) {
    if (!histogram || n < 0) return -1;
    double sum = 0;
    for (int i = 0; i <= n; ++i) sum += histogram[i];
    if (sum == 0) return -1;
    const size_t bins = static_cast<size_t>(n) + 1;
    auto* p = static_cast<double*>(tracked_malloc(bins * sizeof(double), kUnit, __LINE__));
    auto* sigma = static_cast<double*>(tracked_malloc(bins * sizeof(double), kUnit, __LINE__));
    if (!p || !sigma) {
        tracked_free(p, kUnit, __LINE__);
        tracked_free(sigma, kUnit, __LINE__);
        return -1;
    }
    const double total = static_cast<float>(sum);
    double mean = 0;
    for (int i = 0; i <= n; ++i) {
        p[i] = histogram[i] / total;
        mean += i * p[i];
    }
    double omega = 0, mu = 0, best = 0;
    for (int k = 0; k <= n; ++k) {
        omega += p[k];
        mu += k * p[k];
        const double d = omega * (1 - omega);
        sigma[k] = d < 0.00001 ? 0 : (mean * omega - mu) * (mean * omega - mu) / d;
        best = std::max(best, sigma[k]);
    }
    int first = -1, last = -1;
    for (int k = 0; k <= n; ++k)
        if (sigma[k] == best) {
            if (first < 0) first = k;
            last = k;
        }
    tracked_free(p, kUnit, __LINE__);
    tracked_free(sigma, kUnit, __LINE__);
    return (first + last) / 2;
}

void lang_seg_release() {
    tracked_free(lang_seg_record.hyps, kUnit, __LINE__);
    tracked_free(lang_seg_record.cands, kUnit, __LINE__);
    lang_seg_record = {nullptr, nullptr};
}

int lang_seg_count() {
    int n = 0;
    for (const CutHypothesis* h = lang_seg_record.hyps; h; h = h->next) ++n;
    return n;
}

void lang_seg_offset(int dx, int dy) {
    const auto move = [](int16_t& v, int by) { v = static_cast<int16_t>(v + by); };
    for (CutHypothesis* h = lang_seg_record.hyps; h; h = h->next) {
        move(h->x1, dx), move(h->x2, dx), move(h->fx1, dx), move(h->fx2, dx);
        move(h->y1, dy), move(h->y2, dy), move(h->fy1, dy), move(h->fy2, dy);
    }
}

void lang_seg_collect(const CutHypothesis* hyps, int count, int* total, int32_t* status) {
    if (count <= 0) return;
    const size_t records = static_cast<size_t>(*total) + static_cast<size_t>(count);
    void* grown = Grow(lang_seg_record.hyps, records * sizeof(CutHypothesis));
    if (grown) lang_seg_record.hyps = static_cast<CutHypothesis*>(grown);
    void* store = grown ? Grow(lang_seg_record.cands, records * HYP_CANDIDATES * sizeof(CandidatePair)) : nullptr;
    if (!store) {
        lang_seg_release();
        *total = 0;
        if (status) *status = REC_NO_MEMORY;
        return;
    }
    lang_seg_record.cands = static_cast<CandidatePair*>(store);
    CutHypothesis* r = lang_seg_record.hyps;
    CandidatePair* c = lang_seg_record.cands;
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(*total) + static_cast<size_t>(i);
        r[at] = hyps[i];
        CandidatePair* slots = c + at * HYP_CANDIDATES;
        if (hyps[i].cands) std::memcpy(slots, hyps[i].cands, HYP_CANDIDATES * sizeof(CandidatePair));
        r[at].on_path = static_cast<uint32_t>(char_confidence_from_distance(reinterpret_cast<const uint16_t*>(slots)) * 1000);
        for (int k = 0; k < HYP_CANDIDATES; ++k) slots[k].code = private_to_sjis_symbol(slots[k].code);
    }
    *total += count;
    int of = 0, ol = 0;
    for (int i = 0; i < *total; ++i) {
        if (i > 0 && r[i].first == 0 && r[i].last == 0) {
            of = r[i - 1].first + 1;
            ol = r[i - 1].last + 1;
        }
        r[i].first = static_cast<int16_t>(r[i].first + of);
        r[i].last = static_cast<int16_t>(r[i].last + ol);
        r[i].cands = c + static_cast<size_t>(i) * HYP_CANDIDATES;
        r[i].back = i ? &r[i - 1] : nullptr;
        r[i].next = i + 1 < *total ? &r[i + 1] : nullptr;
    }
}
