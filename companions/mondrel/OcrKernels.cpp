/*
 * Turns grey rows into ink bits and then works on those bits, one row or one window of rows per
 * call. The byte kernels map grey to darkness, add a share of the neighbours, and derive a local
 * maximum of 3x3 means; BinariseRow compares the two results and hands over to the 64-bit word
 * kernels, which clear specks, smooth edges, pack columns and store bytes. No kernel keeps state
 * between calls, so the caller supplies the rows in the right order. Neighbour reads run past the
 * row ends without tests and therefore rely on the zeroed margins.
 */
#include "companions/mondrel/OcrKernels.h"

#include <algorithm>
#include <cstring>

namespace mondrel {
namespace ocrkernels {

// The rule tables of the sums: every sum stays below 256.
struct RuleTables {
    // With darkness at most 15 the nine values sum to at most 135, and (135 + 4) / 9 gives 15
    // again.
    uint8_t box[256];  // rounded 3x3 mean
    // The eight neighbours weigh 12 together, so half their mean is sum / 24, and adding 12 rounds
    // it. The largest sum, 12 * 15 = 180, gives 8.
    uint8_t pen[256];  // half the weighted neighbour mean
    constexpr RuleTables() : box(), pen() {
        for (int s = 0; s < 256; ++s) {
            box[s] = static_cast<uint8_t>((s + 4) / 9);
            pen[s] = static_cast<uint8_t>((s + 12) / 24);
        }
    }
};
constexpr RuleTables kRules;

// Word whose bit 63 - j is pixel 64 w + j + d.
inline uint64_t Shifted(const uint64_t* row, int w, int d) {
    // Handled apart because the formulas below would shift a 64-bit word by 64, which is
    // undefined. The other cases need -64 < d < 64 and read one word to the right or left of w.
    if (d == 0) return row[w];
    if (d > 0) return (row[w] << d) | (row[w + 1] >> (64 - d));
    return (row[w] >> -d) | (row[w - 1] << (64 + d));
}

}  // namespace ocrkernels

void BuildDarknessTable(const uint8_t* gamma, const uint8_t* curve64, uint8_t* table) {
    for (int v = 0; v < 256; ++v) {
        // Grey is inverted before the gamma lookup, so dark pixels get high levels. With an
        // identity gamma, grey 0 gives u = 255 and q = 191 / 3 = 63, the last curve entry; levels
        // up to 66 share entry 0.
        const int u = gamma[255 - v];
        const int q = u < 64 ? 0 : (u - 64) / 3;
        table[v] = curve64[q];
    }
}

void DarknessRow(const uint8_t* grey, const uint8_t* table, uint8_t* d, int width) {
    for (int x = 0; x < width; ++x) d[x] = table[grey[x]];
}

void PenFilterRow(const uint8_t* a, const uint8_t* r, const uint8_t* b, uint8_t* f, int width) {
    for (int x = 0; x < width; ++x) {
        const int w = a[x - 1] + a[x + 1] + b[x - 1] + b[x + 1] + 2 * (a[x] + b[x] + r[x - 1] + r[x + 1]);
        f[x] = static_cast<uint8_t>(std::min(15, r[x] + ocrkernels::kRules.pen[w]));
    }
}

void DarknessSums3(const uint8_t* d, uint8_t* h, int width) {
    // Two extra columns on each side are computed because HorizontalMax5 later reads box[-2] to
    // box[width + 1]. This reads d from -3 to width + 2.
    for (int x = -2; x < width + 2; ++x) h[x] = static_cast<uint8_t>(d[x - 1] + d[x] + d[x + 1]);
}

void BoxMeanRow(const uint8_t* h0, const uint8_t* h1, const uint8_t* h2, uint8_t* box, int width) {
    for (int x = -2; x < width + 2; ++x) box[x] = ocrkernels::kRules.box[h0[x] + h1[x] + h2[x]];
}

void HorizontalMax5(const uint8_t* box, uint8_t* m, int width) {
    for (int x = 0; x < width; ++x)
        m[x] = std::max(std::max(std::max(box[x - 2], box[x - 1]), std::max(box[x], box[x + 1])), box[x + 2]);
}

void RowsMaxU8(const uint8_t* const* rows, int count, uint8_t* out, int width) {
    // Seeding from the first row means count must be at least 1, and out must not be one of the
    // later rows.
    std::memcpy(out, rows[0], static_cast<size_t>(width));
    for (int r = 1; r < count; ++r) {
        const uint8_t* p = rows[r];
        for (int x = 0; x < width; ++x) out[x] = std::max(out[x], p[x]);
    }
}

void BinariseRow(const uint8_t* f, const uint8_t* v, const uint8_t* th, uint64_t* bits, int width, int wordsToClear) {
    const int whole = width / 64;
    for (int w = 0; w < whole; ++w) {
        const uint8_t* fp = f + w * 64;
        const uint8_t* vp = v + w * 64;
        uint64_t word = 0;
        // The comparison is strict, so a pixel equal to its threshold stays paper. The local
        // maximum indexes a 16-entry table and must stay within 0-15.
        for (int j = 0; j < 64; ++j) word = (word << 1) | (fp[j] > th[vp[j]] ? 1u : 0u);
        bits[w] = word;
    }
    int w = whole;
    if (width % 64) {
        uint64_t word = 0;
        const int n = width % 64;
        // The loop still shifts 64 times so that the pixels end up at the top of the word: width
        // 100 leaves 36 pixels in bits 63 to 28. Testing j < n first keeps f and v from being read
        // past the width.
        for (int j = 0; j < 64; ++j) word = (word << 1) | (j < n && f[w * 64 + j] > th[v[w * 64 + j]] ? 1u : 0u);
        bits[w++] = word;
    }
    for (; w < wordsToClear; ++w) bits[w] = 0;
}

void RemoveSpecks(const uint64_t* const* noise, uint64_t* const* rows, int s, int words, uint64_t* colOr,
                  uint64_t* pass) {
    using ocrkernels::Shifted;
    // The OR of the window's rows, and one zero word past them.
    for (int i = 0; i < words; ++i) {
        uint64_t v = 0;
        for (int k = 0; k <= s + 1; ++k) v |= noise[k][i];
        colOr[i] = v;
    }
    // Shifted reads word i + 1, so the last real word needs this zero to see paper beyond the row.
    colOr[words] = 0;
    const uint64_t* top = noise[0];
    const uint64_t* bottom = noise[s + 1];
    for (int i = 0; i < words; ++i) {
        // Columns p and p + s + 1 paper in every row of the window ...
        uint64_t ok = ~colOr[i] & ~Shifted(colOr, i, s + 1);
        // ... and the two frame rows paper over p .. p + s + 1.
        for (int j = 0; j <= s + 1; ++j) ok &= ~(Shifted(top, i, j) | Shifted(bottom, i, j));
        pass[i] = ok;
    }
    pass[words] = 0;
    // The passing positions spread over the s pixels to their right.
    for (int i = 0; i <= words; ++i) {
        // A pass at p clears p + 1 to p + s, the inside of the frame. The loop runs one word
        // further than the row because a pass near the end of the last word spreads into the next
        // one.
        uint64_t clear = 0;
        for (int j = 1; j <= s; ++j) clear |= Shifted(pass, i, -j);
        if (!clear) continue;
        for (int k = 1; k <= s; ++k) rows[k][i] &= ~clear;
    }
}

void SmoothRow(const uint64_t* const* rows, const uint8_t* table, uint64_t* out, int words) {
    using ocrkernels::Shifted;
    const uint64_t *r2 = rows[0], *r1 = rows[1], *r0 = rows[2], *m1 = rows[3], *m2 = rows[4];
    for (int w = 0; w < words; ++w) {
        // The first ten neighbours form the table index, a[0] in bit 0; the rows two away and the
        // pixel itself choose one of the eight bits in that entry. 1,024 entries of 8 bits thus
        // cover the 2^13 patterns. A lone ink pixel gives i = 0 and b = 4.
        const uint64_t a[13] = {Shifted(r1, w, -1), Shifted(r1, w, 0), Shifted(r1, w, 1),  Shifted(r0, w, -2),
                                Shifted(r0, w, -1), Shifted(r0, w, 1), Shifted(r0, w, 2),  Shifted(m1, w, -1),
                                Shifted(m1, w, 0),  Shifted(m1, w, 1), Shifted(r2, w, 0),  Shifted(m2, w, 0),
                                r0[w]};
        uint64_t any = 0, all = ~0ull;
        for (uint64_t v : a) any |= v, all &= v;
        // An all-paper or all-ink diamond keeps its pixel.
        if (!any || all == ~0ull) {
            out[w] = r0[w];
            continue;
        }
        uint64_t word = 0;
        for (int sh = 63; sh >= 0; --sh) {
            unsigned i = 0;
            for (int k = 9; k >= 0; --k) i = (i << 1) | static_cast<unsigned>((a[k] >> sh) & 1u);
            const unsigned b = static_cast<unsigned>((a[10] >> sh) & 1u) | static_cast<unsigned>((a[11] >> sh) & 1u) << 1 |
                               static_cast<unsigned>((a[12] >> sh) & 1u) << 2;
            word = (word << 1) | ((table[i] >> b) & 1u);
        }
        out[w] = word;
    }
}

void ClearPastWidth(uint64_t* bits, int width, int words) {
    int w = width / 64;
    if (w >= words) return;
    // Without the remainder test a width that fills its last word would shift by 64. Width 100
    // keeps the upper 36 bits of word 1.
    if (width % 64) bits[w++] &= ~0ull << (64 - width % 64);
    for (; w < words; ++w) bits[w] = 0;
}

void SelectColumns(uint64_t* bits, const int* columns, int count, int words) {
    // Selected columns never lie left of their reduced place, so the row
    // can be packed in place from the left.
    uint64_t word = 0;
    int w = 0;
    for (int j = 0; j < count; ++j) {
        const int c = columns[j];
        word = (word << 1) | ((bits[c >> 6] >> (63 - (c & 63))) & 1u);
        if ((j & 63) == 63) bits[w++] = word, word = 0;
    }
    // A last partial word holds its bits at the low end and is moved up, so pixel 0 is again the
    // top bit; 36 leftover bits move by 28.
    if (count & 63) bits[w++] = word << (64 - (count & 63));
    for (; w < words; ++w) bits[w] = 0;
}

void StoreInvertedBits(const uint64_t* bits, int first, uint8_t* out, int rowBytes) {
    for (int k = 0; k < rowBytes; ++k) {
        const int pos = first + 8 * k;
        const int w = pos >> 6, off = pos & 63;
        // A byte may straddle two words: at pos 60 the top four bits come from word 0 and the
        // other four from word 1. An aligned position avoids the shift by 64.
        const uint64_t v = off ? (bits[w] << off) | (bits[w + 1] >> (64 - off)) : bits[w];
        out[k] = static_cast<uint8_t>(~(v >> 56));
    }
}

}  // namespace mondrel
