// Item-string similarity: every item text of every node against every other
// one, edit distance with the counts of its operations, for the conflict
// resolution of set building.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstring>

namespace {

// Running totals for one cell of the edit matrix: d is the distance, r counts codes present in the
// first text alone, v codes present in the second alone, w replacements and a matches. In each
// cell d = r + v + w, and r + w + a equals the number of first-text codes used so far.
struct Counts {
    int32_t d, r, v, w, a;
};

// Falls back to an empty string when the set has no items, the entry lies past its count or its
// text is null, so Compare can take strlen of the result without a check. Without conv_no the node
// index selects the set directly.
const char* ItemText(const LsKeywordSet* sets, const uint16_t* conv_no, uint16_t node, uint16_t entry) {
    const LsKeywordSet& set = sets[conv_no ? conv_no[node] : node];
    if (!set.items || entry >= set.item_count || !set.items[entry].text) return "";
    return set.items[entry].text;
}

uint32_t Compare(const char* p, const char* q, LsEditCounts* pq, LsEditCounts* qp) {
    const size_t m = std::strlen(p), n = std::strlen(q);
    // The lengths are tested as size_t before the casts to int32_t, so an overlong text cannot
    // wrap to a small or negative length. Neither count record is written on this exit.
    if (m > static_cast<size_t>(kLsEditTextMax) || n > static_cast<size_t>(kLsEditTextMax)) return kLsOverLimit;
    return ls_edit_counts(p, q, static_cast<int32_t>(m), static_cast<int32_t>(n), pq, qp);
}

}  // namespace

// Bytes 0x80 to 0x9F and 0xE0 upward open a two-byte code, the rest stand alone: 41 82 A0 gives
// 0x0041 and 0x82A0, count 2. There are never more codes than bytes, so room for length codes is
// enough.
uint32_t ls_string_codes(const char* bytes, uint16_t* codes, int32_t length, int32_t* count) {
    int32_t k = 0;
    for (int32_t i = 0; bytes && codes && i < length; ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if ((b & 0x80) && (b < 0xA0 || b >= 0xE0)) {
            if (i + 1 >= length) break;  // a lead byte without its second byte
            codes[k++] = static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(bytes[++i]));
        } else {
            codes[k++] = b;
        }
    }
    if (count) *count = k;
    return 0;
}

uint32_t ls_edit_counts(const char* p, const char* q, int32_t m, int32_t n, LsEditCounts* pq, LsEditCounts* qp) {
    if (m > kLsEditTextMax || n > kLsEditTextMax) return kLsOverLimit;
    if (!p || !q || !pq || !qp || m < 0 || n < 0) return kLsMissing;
    // The codes of both texts and two rows of the five matrices in one block:
    // each row depends only on the one above it.
    const size_t row = static_cast<size_t>(n) + 1;
    const size_t code_bytes = (static_cast<size_t>(m) + static_cast<size_t>(n) + 2) * sizeof(uint16_t);
    // Rounds up so that the Counts rows start aligned behind the 16-bit codes: with m = 3 and n =
    // 4 the codes take 18 bytes and, at an alignment of 4, the rows begin at 20.
    const size_t rows_at = (code_bytes + alignof(Counts) - 1) / alignof(Counts) * alignof(Counts);
    auto* block = static_cast<uint8_t*>(OCR_MALLOC(rows_at + 2 * row * sizeof(Counts)));
    if (!block) return kLsNoMemory;
    auto* a = reinterpret_cast<uint16_t*>(block);
    uint16_t* b = a + m + 1;
    int32_t ma = 0, nb = 0;
    ls_string_codes(p, a, m, &ma);
    ls_string_codes(q, b, n, &nb);
    Counts* prev = reinterpret_cast<Counts*>(block + rows_at);
    Counts* cur = prev + row;
    for (int32_t j = 0; j <= nb; ++j) prev[j] = {j, 0, j, 0, 0};
    for (int32_t i = 1; i <= ma; ++i) {
        cur[0] = {i, i, 0, 0, 0};
        const uint16_t ai = a[i - 1];
        for (int32_t j = 1; j <= nb; ++j) {
            const int32_t s = ai != b[j - 1] ? 1 : 0;
            Counts c;
            if (prev[j].d < cur[j - 1].d) {
                c = prev[j];
                ++c.d;
                ++c.r;
            } else {
                c = cur[j - 1];
                ++c.d;
                ++c.v;
            }
            // The strict test keeps the r or v step on a tie. "ab" against "ba" thus ends with d
            // 2, r 1, v 1, a 1 instead of two replacements.
            if (prev[j - 1].d + s < c.d) {
                c = prev[j - 1];
                c.d += s;
                if (s) ++c.w;
                else ++c.a;
            }
            cur[j] = c;
        }
        Counts* t = prev;
        prev = cur;
        cur = t;
    }
    // The swap after the last row leaves that row in prev; with an empty p it is still the
    // starting row. Read in the other direction the same path has r and v exchanged, which gives
    // qp.
    const Counts& e = prev[nb];
    *pq = {static_cast<int16_t>(e.r), static_cast<int16_t>(e.v), static_cast<int16_t>(e.w), static_cast<int16_t>(e.a),
           static_cast<int16_t>(e.d)};
    *qp = {static_cast<int16_t>(e.v), static_cast<int16_t>(e.r), static_cast<int16_t>(e.w), static_cast<int16_t>(e.a),
           static_cast<int16_t>(e.d)};
    OCR_FREE(block);
    return 0;
}

uint32_t ls_alltbl(const LsNodeInfo*, const LsStringInfo*, const LsKeywordSet* sets, const LsKeywordSet*,
                   const uint16_t* conv_no, uint16_t node_count, LsNodeStrings* ns, uint16_t) {
    if (!sets || !ns) return kLsMissing;
    for (uint16_t i = 0; i < node_count; ++i) {
        LsNodeStrings& s = ns[i];
        // A node that already has its table keeps it, and the comparisons below write into it
        // again.
        if (s.similarity) continue;
        s.similarity = static_cast<LsStringPair*>(OCR_CALLOC(s.item_string_count ? s.item_string_count : 1,
                                                             sizeof(LsStringPair)));
        if (!s.similarity) return kLsNoMemory;
        for (uint16_t k = 0; k < s.item_string_count; ++k) {
            // Text k of node i against text d of node l is found at
            // ns[i].similarity[k].per_node[l].counts[d].
            LsStringPair& pair = s.similarity[k];
            pair.per_node = static_cast<LsNodeSimilarity*>(OCR_CALLOC(node_count ? node_count : 1,
                                                                      sizeof(LsNodeSimilarity)));
            if (!pair.per_node) return kLsNoMemory;
            pair.node_count = node_count;
            for (uint16_t l = 0; l < node_count; ++l) {
                const uint16_t c = ns[l].item_string_count;
                pair.per_node[l].counts = static_cast<LsEditCounts*>(OCR_CALLOC(c ? c : 1, sizeof(LsEditCounts)));
                if (!pair.per_node[l].counts) return kLsNoMemory;
                pair.per_node[l].count = c;
            }
        }
    }
    uint32_t result = 0;
    for (uint16_t i = 0; i < node_count; ++i)
        for (uint16_t k = 0; k < ns[i].item_string_count; ++k) {
            const char* p = ItemText(sets, conv_no, i, k);
            // Starting at i + 1 meets each pair of nodes once, because one comparison fills the
            // records of both directions.
            for (uint16_t l = static_cast<uint16_t>(i + 1); l < node_count; ++l)
                for (uint16_t d = 0; d < ns[l].item_string_count; ++d) {
                    result = Compare(p, ItemText(sets, conv_no, l, d), &ns[i].similarity[k].per_node[l].counts[d],
                                     &ns[l].similarity[d].per_node[i].counts[k]);
                    // An overlong text does not end the run: its pair keeps the counts it had and
                    // the loop goes on.
                    if (result == kLsNoMemory) return result;
                }
        }
    for (uint16_t i = 0; i < node_count; ++i)
        for (uint16_t m = 0; m < ns[i].item_string_count; ++m)
            for (uint16_t e = static_cast<uint16_t>(m + 1); e < ns[i].item_string_count; ++e) {
                result = Compare(ItemText(sets, conv_no, i, m), ItemText(sets, conv_no, i, e),
                                 &ns[i].similarity[m].per_node[i].counts[e], &ns[i].similarity[e].per_node[i].counts[m]);
                if (result == kLsNoMemory) return result;
            }
    return result;
}
