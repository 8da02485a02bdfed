#include "plugins/OnxipOutsideUnits/DynamicThreshold.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace outside_units {

namespace {

// Grows a workspace vector to n elements; false when memory runs out.
template <typename T>
bool Grow(std::vector<T>& v, size_t n) {
    if (v.size() >= n) return true;
    try {
        v.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The paper's brightness near every cell: the brightest sampled pixel of
// each cell (every second pixel of every second line), raised to the
// brightest cell within `reach` cells, and beyond that to what farther cells
// show less `fall` per cell of distance. A dark area up to twice the reach
// across is judged against the paper around it throughout (so it comes out
// alike inside and at its edge), a larger one against paper a little dimmer
// than at its edge, while paper that dims gently, lit unevenly, keeps
// nearly its own level.
#if defined(__x86_64__) || defined(__i386__)
// The brightest of every second pixel of every second line of the page's
// whole cells 0 .. full - 1 (bs >= 32 pixels wide) in the band of lines
// y0 .. y1 - 1, raised into out: each cell's bytes 32 at a time, the bytes
// at odd distances from the cell's first masked out (the last 32 bytes of
// the cell read as a whole), the lanes' maximum taken once per cell.
__attribute__((target("avx2"))) void SampledBandAvx2(const uint8_t* grey, size_t stride, uint32_t y0, uint32_t y1,
                                                     uint32_t bs, uint32_t full, uint8_t* out) {
    const __m256i even = _mm256_set1_epi16(0x00FF), odd = _mm256_set1_epi16(static_cast<short>(0xFF00));
    // Byte j of the last 32 lies bs - 32 + j from the cell's first.
    const __m256i lastMask = bs % 2 ? odd : even;
    for (uint32_t cx = 0; cx < full; ++cx) {
        __m256i m = _mm256_setzero_si256();
        for (uint32_t y = y0 + (y0 & 1); y < y1; y += 2) {
            const uint8_t* p = grey + static_cast<size_t>(y) * stride + static_cast<size_t>(cx) * bs;
            uint32_t o = 0;
            for (; o + 32 <= bs; o += 32)
                m = _mm256_max_epu8(m, _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + o)), even));
            if (o < bs)
                m = _mm256_max_epu8(
                    m, _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + bs - 32)), lastMask));
        }
        __m128i h = _mm_max_epu8(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
        h = _mm_max_epu8(h, _mm_srli_si128(h, 8));
        h = _mm_max_epu8(h, _mm_srli_si128(h, 4));
        h = _mm_max_epu8(h, _mm_srli_si128(h, 2));
        h = _mm_max_epu8(h, _mm_srli_si128(h, 1));
        out[cx] = std::max(out[cx], static_cast<uint8_t>(_mm_cvtsi128_si32(h)));
    }
}
#endif

void PaperMap(const uint8_t* grey, size_t stride, uint32_t width, uint32_t height, int bs, int reach, int fall,
              uint32_t cw, uint32_t ch, uint8_t* cells, uint8_t* spread, bool avx2) {
    std::memset(cells, 0, static_cast<size_t>(cw) * ch);
    // The whole cells by vectors, a band of lines at a time; the rest below.
    uint32_t vectorCells = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (avx2 && bs >= 32) {
        vectorCells = std::min<uint32_t>(cw, width / bs);
        for (uint32_t cy = 0; cy < ch; ++cy)
            SampledBandAvx2(grey, stride, cy * bs, std::min<uint32_t>(height, (cy + 1) * bs), bs, vectorCells,
                            cells + static_cast<size_t>(cy) * cw);
    }
#else
    (void)avx2;
#endif
    for (uint32_t y = 0; y < height; y += 2) {
        const uint8_t* row = grey + static_cast<size_t>(y) * stride;
        uint8_t* out = cells + static_cast<size_t>(y / bs) * cw;
        for (uint32_t cx = vectorCells; cx < cw; ++cx) {
            const uint32_t x1 = std::min<uint32_t>(width, (cx + 1) * bs);
            uint8_t m = out[cx];
            for (uint32_t x = cx * bs; x < x1; x += 2) m = std::max(m, row[x]);
            out[cx] = m;
        }
    }
    // The flat reach: along lines into `spread`, then down columns back.
    for (uint32_t cy = 0; cy < ch; ++cy) {
        const uint8_t* in = cells + static_cast<size_t>(cy) * cw;
        uint8_t* out = spread + static_cast<size_t>(cy) * cw;
        for (uint32_t cx = 0; cx < cw; ++cx) {
            const uint32_t a = cx > static_cast<uint32_t>(reach) ? cx - reach : 0;
            const uint32_t b = std::min<uint32_t>(cw - 1, cx + reach);
            out[cx] = *std::max_element(in + a, in + b + 1);
        }
    }
    for (uint32_t cx = 0; cx < cw; ++cx)
        for (uint32_t cy = 0; cy < ch; ++cy) {
            const uint32_t a = cy > static_cast<uint32_t>(reach) ? cy - reach : 0;
            const uint32_t b = std::min<uint32_t>(ch - 1, cy + reach);
            uint8_t m = 0;
            for (uint32_t k = a; k <= b; ++k) m = std::max(m, spread[static_cast<size_t>(k) * cw + cx]);
            cells[static_cast<size_t>(cy) * cw + cx] = m;
        }
    // The fall beyond: two chamfer passes (forward, then backward).
    const int straight = fall, diagonal = fall * 1414 / 1000;
    const auto raise = [&](uint8_t& c, int from, int cost) {
        const int v = from - cost;
        if (v > c) c = static_cast<uint8_t>(v);
    };
    for (uint32_t cy = 0; cy < ch; ++cy)
        for (uint32_t cx = 0; cx < cw; ++cx) {
            uint8_t& c = cells[static_cast<size_t>(cy) * cw + cx];
            if (cx > 0) raise(c, cells[static_cast<size_t>(cy) * cw + cx - 1], straight);
            if (cy > 0) {
                const uint8_t* up = cells + static_cast<size_t>(cy - 1) * cw;
                raise(c, up[cx], straight);
                if (cx > 0) raise(c, up[cx - 1], diagonal);
                if (cx + 1 < cw) raise(c, up[cx + 1], diagonal);
            }
        }
    for (uint32_t cy = ch; cy-- > 0;)
        for (uint32_t cx = cw; cx-- > 0;) {
            uint8_t& c = cells[static_cast<size_t>(cy) * cw + cx];
            if (cx + 1 < cw) raise(c, cells[static_cast<size_t>(cy) * cw + cx + 1], straight);
            if (cy + 1 < ch) {
                const uint8_t* down = cells + static_cast<size_t>(cy + 1) * cw;
                raise(c, down[cx], straight);
                if (cx > 0) raise(c, down[cx - 1], diagonal);
                if (cx + 1 < cw) raise(c, down[cx + 1], diagonal);
            }
        }
}

// Adds one line of grey values to the column sums of the windows that open
// the page.
void AddLine(const uint8_t* row, uint32_t width, uint32_t* sum, uint32_t* sq) {
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t v = row[x];
        sum[x] += v;
        sq[x] += v * v;
    }
}

void AddLineSmall(const uint8_t* row, uint32_t width, uint32_t* sum) {
    for (uint32_t x = 0; x < width; ++x) sum[x] += row[x];
}

// Eight bytes as one word whose highest bit is the first byte's highest.
inline uint64_t FirstByteHigh(uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return word;
#else
    return __builtin_bswap64(word);
#endif
}

inline bool IsBlack(const uint8_t* bits, size_t stride, uint32_t x, uint32_t y) {
    return !((bits[static_cast<size_t>(y) * stride + (x >> 3)] >> (7 - (x & 7))) & 1);
}
inline void SetWhite(uint8_t* bits, size_t stride, uint32_t x, uint32_t y) {
    bits[static_cast<size_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

// Clears black 8-connected marks of at most `limit` pixels. Every black
// pixel is looked at a bounded number of times: a search stops as soon as it
// holds more than `limit` pixels or meets a pixel already known to belong to
// a larger mark.
// Clears black pixels none of whose eight neighbours is black (clearing one
// never changes another's answer, so the image is changed as it is read).
void RemoveLonePixels(uint8_t* bits, size_t stride, uint32_t width, uint32_t height) {
    const size_t bytes = (width + 7) / 8;
    const uint8_t padding = (width & 7) ? static_cast<uint8_t>(0xFF >> (width & 7)) : 0;  // no pixels
    // Black (1) bits of bytes b .. b + 7 of a line (those past its end
    // white), the first pixel the highest bit.
    const auto black = [&](const uint8_t* line, size_t b) -> uint64_t {
        uint8_t raw[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const size_t n = std::min<size_t>(8, bytes - b);
        std::memcpy(raw, line + b, n);
        if (b + n == bytes) raw[n - 1] |= padding;
        uint64_t word;
        std::memcpy(&word, raw, 8);
        return ~FirstByteHigh(word);
    };
    // The black pixel just left of byte b and just right of byte b + 7.
    const auto left = [&](const uint8_t* line, size_t b) -> uint64_t { return b > 0 ? (~line[b - 1] & 1u) : 0u; };
    const auto right = [&](const uint8_t* line, size_t b) -> uint64_t {
        return b + 8 < bytes ? ((~line[b + 8] >> 7) & 1u) : 0u;
    };
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = bits + static_cast<size_t>(y) * stride;
        const uint8_t* above = y > 0 ? line - stride : nullptr;
        const uint8_t* below = y + 1 < height ? line + stride : nullptr;
        for (size_t b = 0; b < bytes; b += 8) {
            const uint64_t here = black(line, b);
            if (here == 0) continue;  // 64 white pixels
            uint64_t around = 0, leftOf = left(line, b), rightOf = right(line, b);
            if (above) around |= black(above, b), leftOf |= left(above, b), rightOf |= right(above, b);
            if (below) around |= black(below, b), leftOf |= left(below, b), rightOf |= right(below, b);
            // Any black pixel among the three columns about each pixel but itself.
            const uint64_t column = around | here;
            const uint64_t near = around | column >> 1 | leftOf << 63 | column << 1 | rightOf;
            const uint64_t lone = here & ~near;
            if (lone == 0) continue;
            // Clearing a lone pixel changes no other's answer (its
            // neighbours are all white), so the line is changed as it is read.
            const uint64_t set = FirstByteHigh(lone);
            uint8_t add[8];
            std::memcpy(add, &set, 8);
            for (size_t i = 0; i < 8 && b + i < bytes; ++i) line[b + i] |= add[i];
        }
    }
}

bool RemoveSpecks(uint8_t* bits, size_t stride, uint32_t width, uint32_t height, int limit, ThresholdWorkspace& ws) {
    if (limit <= 0) return true;
    if (limit == 1) {
        RemoveLonePixels(bits, stride, width, height);
        return true;
    }
    const size_t n = static_cast<size_t>(width) * height;
    if (!Grow(ws.visited, n) || !Grow(ws.stack, static_cast<size_t>(limit) + 9)) return false;
    // The marks are all clear between pages (a grown vector starts clear):
    // a pixel set white loses its mark at once and those still black lose
    // theirs at the end, so a page clears only the bytes beside its marks.
    uint8_t* seen = ws.visited.data();
    constexpr uint8_t kInSearch = 1, kLarge = 2;
    uint32_t* found = ws.stack.data();
    const size_t bytes = (width + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* line = bits + static_cast<size_t>(y) * stride;
        for (size_t b = 0; b < bytes; ++b) {
            if (line[b] == 0xFF) continue;  // eight white pixels
            for (uint32_t x = static_cast<uint32_t>(b * 8); x < std::min<uint32_t>(width, static_cast<uint32_t>(b * 8 + 8));
                 ++x) {
                const size_t seed = static_cast<size_t>(y) * width + x;
                if (seen[seed] || !IsBlack(bits, stride, x, y)) continue;
                // Breadth-first over the found list, which is its own queue.
                size_t count = 0, next = 0;
                bool large = false;
                found[count++] = static_cast<uint32_t>(seed);
                seen[seed] = kInSearch;
                while (next < count && !large) {
                    const uint32_t p = found[next++];
                    const uint32_t px = p % width, py = p / width;
                    for (int dy = -1; dy <= 1 && !large; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int qx = static_cast<int>(px) + dx, qy = static_cast<int>(py) + dy;
                            if ((dx | dy) == 0 || qx < 0 || qy < 0 || qx >= static_cast<int>(width) ||
                                qy >= static_cast<int>(height))
                                continue;
                            const size_t q = static_cast<size_t>(qy) * width + qx;
                            if (seen[q] == kInSearch || !IsBlack(bits, stride, qx, qy)) continue;
                            if (seen[q] == kLarge || count > static_cast<size_t>(limit)) {
                                large = true;
                                break;
                            }
                            seen[q] = kInSearch;
                            found[count++] = static_cast<uint32_t>(q);
                        }
                }
                large = large || count > static_cast<size_t>(limit);
                for (size_t i = 0; i < count; ++i) {
                    if (large) {
                        seen[found[i]] = kLarge;
                    } else {
                        // White now, never looked at again.
                        seen[found[i]] = 0;
                        SetWhite(bits, stride, found[i] % width, found[i] / width);
                    }
                }
            }
        }
    }
    // Only black pixels keep a mark.
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* line = bits + static_cast<size_t>(y) * stride;
        uint8_t* marks = seen + static_cast<size_t>(y) * width;
        for (size_t b = 0; b < bytes; ++b) {
            if (line[b] == 0xFF) continue;
            const size_t x = b * 8;
            std::memset(marks + x, 0, std::min<size_t>(8, width - x));
        }
    }
    return true;
}

}  // namespace

// The line kernels of the local threshold (a namespace of this file's own:
// the folder's files are compiled in unity batches).
namespace dynamic_threshold_lines {

// What deciding one line needs. A pixel's window sums are hi[x] - lo[x] of
// prefix sums along the line that repeat their end values past both edges
// (exact modulo the sums' type where a window's sum fits it), and its pixel
// counts are the columns of the window inside the page times its rows.
template <typename Wide>
struct LineView {
    const uint8_t* in;
    const float* floor;  // per pixel (the portable form), or made from the cells' rows (the vector form):
    const float* cellRow;
    const float* stepRow;
    const uint32_t* cellOfX;
    const float* weightOfX;
    float floorFactor, dark;
    const Wide* sumHi;
    const Wide* sumLo;
    const Wide* sqHi;
    const Wide* sqLo;
    const uint32_t* smallHi;
    const uint32_t* smallLo;
    const int32_t* columns;
    const int32_t* columnsSmall;
    int32_t rows, rowsSmall;
    uint32_t minContrast;
    float oneMinusK, kOverR;
};

// The floor and the stroke test of one pixel, integer but for the floor's
// comparison.
template <typename Wide>
inline bool BelowFloor(const LineView<Wide>& l, int x) {
    return static_cast<float>(l.in[x]) < l.floor[x];
}
template <typename Wide>
inline bool DarkerThanAround(const LineView<Wide>& l, int x) {
    const uint32_t nSmall = static_cast<uint32_t>(l.columnsSmall[x] * l.rowsSmall);
    return (l.in[x] + l.minContrast) * nSmall <= l.smallHi[x] - l.smallLo[x];
}

// Black or not, with the floating-point operations of Sauvola's rule in the
// order that decides each bit (v < m (1 + k (s / 128 - 1)), without the root).
template <typename Wide>
inline bool BlackAt(const LineView<Wide>& l, int x) {
    const int v = l.in[x];
    const float n = static_cast<float>(l.columns[x] * l.rows);
    const float m = static_cast<float>(static_cast<Wide>(l.sumHi[x] - l.sumLo[x])) / n;
    const float var = std::max(0.0f, static_cast<float>(static_cast<Wide>(l.sqHi[x] - l.sqLo[x])) / n - m * m);
    const float a = static_cast<float>(v) - m * l.oneMinusK;
    const float b = m * l.kOverR;
    return BelowFloor(l, x) | (DarkerThanAround(l, x) & ((a < 0) | (a * a < b * b * var)));
}

// The bits of pixels x0 .. x0 + n - 1 (n <= 8), 1 white, the leftmost the
// highest of n bits. Sauvola's rule is evaluated only where a pixel of the
// group needs it (a stroke above the floor), which most groups of a page of
// words do not.
template <typename Wide>
inline uint32_t WhiteBits(const LineView<Wide>& l, int x0, int n) {
    uint32_t below = 0;
    bool needed = false;
    for (int i = 0; i < n; ++i) {
        const bool floorBlack = BelowFloor(l, x0 + i);
        below = below << 1 | floorBlack;
        needed |= !floorBlack & DarkerThanAround(l, x0 + i);
    }
    if (!needed) return ~below & ((1u << n) - 1);
    uint32_t white = 0;
    for (int i = 0; i < n; ++i) white = white << 1 | !BlackAt(l, x0 + i);
    return white;
}

template <typename Wide>
void DecideLinePortable(const LineView<Wide>& l, uint32_t fromByte, uint32_t width, uint8_t* out) {
    const uint32_t bytes = width / 8;
    for (uint32_t b = fromByte; b < bytes; ++b) out[b] = static_cast<uint8_t>(WhiteBits(l, static_cast<int>(b * 8), 8));
    if (const int rest = static_cast<int>(width & 7))
        out[bytes] = static_cast<uint8_t>(WhiteBits(l, static_cast<int>(bytes * 8), rest) << (8 - rest));
}

// One line's step of the column sums (the line entering the windows added,
// the one leaving taken away; the zero line stands for none) and the prefix
// sums along the line from x = from on: prefix[x] is the sum of columns
// 0..x.
template <typename Wide>
void SumLinePortable(const uint8_t* add, const uint8_t* sub, const uint8_t* addSmall, const uint8_t* subSmall,
                     uint32_t from, uint32_t width, uint32_t* colSum, uint32_t* colSq, uint32_t* colSmall,
                     Wide* sumPrefix, Wide* sqPrefix, uint32_t* smallPrefix) {
    for (uint32_t x = from; x < width; ++x) {
        const int a = add[x], b = sub[x];
        colSum[x] += static_cast<uint32_t>(a - b);
        colSq[x] += static_cast<uint32_t>(a * a - b * b);
        colSmall[x] += static_cast<uint32_t>(addSmall[x] - subSmall[x]);
    }
    Wide s = from ? sumPrefix[from - 1] : 0, q = from ? sqPrefix[from - 1] : 0;
    uint32_t m = from ? smallPrefix[from - 1] : 0;
    for (uint32_t x = from; x < width; ++x) {
        s += colSum[x];
        q += colSq[x];
        m += colSmall[x];
        sumPrefix[x] = s;
        sqPrefix[x] = q;
        smallPrefix[x] = m;
    }
}

// SumLinePortable's first loop and the small window's prefix sums alone,
// from x = from on.
inline void StepColumnsPortable(const uint8_t* add, const uint8_t* sub, const uint8_t* addSmall,
                                const uint8_t* subSmall, uint32_t from, uint32_t width, uint32_t* colSum,
                                uint32_t* colSq, uint32_t* colSmall, uint32_t* smallPrefix) {
    uint32_t m = from ? smallPrefix[from - 1] : 0;
    for (uint32_t x = from; x < width; ++x) {
        const int a = add[x], b = sub[x];
        colSum[x] += static_cast<uint32_t>(a - b);
        colSq[x] += static_cast<uint32_t>(a * a - b * b);
        colSmall[x] += static_cast<uint32_t>(addSmall[x] - subSmall[x]);
        smallPrefix[x] = m += colSmall[x];
    }
}

// A black mask (bit i: pixel i of a group of eight) as the line's byte.
struct WhiteByteTable {
    uint8_t of[256];
    constexpr WhiteByteTable() : of() {
        for (int m = 0; m < 256; ++m) {
            int b = 0;
            for (int i = 0; i < 8; ++i) b |= ((m >> i) & 1) ? 0 : 0x80 >> i;
            of[m] = static_cast<uint8_t>(b);
        }
    }
};
constexpr WhiteByteTable kWhiteByte;

#if defined(__x86_64__) || defined(__i386__)
// Inclusive prefix sums of eight 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i PrefixOf8(__m256i v) {
    v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
    // The low half's total carried into the high half.
    return _mm256_add_epi32(v, _mm256_shuffle_epi32(_mm256_permute2x128_si256(v, v, 0x08), 0xFF));
}

__attribute__((target("avx2"))) inline __m256i Widen8(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

template <typename T>
__attribute__((target("avx2"))) inline __m256i Load8(const T* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The column sums' step of the three windows (SumLinePortable's first loop)
// and the small window's prefix sums over the groups of eight columns;
// returns where it stopped.
__attribute__((target("avx2"))) uint32_t StepColumnsAvx2(const uint8_t* add, const uint8_t* sub, const uint8_t* addSmall,
                                                         const uint8_t* subSmall, uint32_t width, uint32_t* colSum,
                                                         uint32_t* colSq, uint32_t* colSmall, uint32_t* smallPrefix) {
    const __m256i last = _mm256_set1_epi32(7);
    __m256i m = _mm256_setzero_si256();  // the total so far, in every lane
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i a = Widen8(add + x), b = Widen8(sub + x);
        auto* cs = reinterpret_cast<__m256i*>(colSum + x);
        auto* cq = reinterpret_cast<__m256i*>(colSq + x);
        auto* cm = reinterpret_cast<__m256i*>(colSmall + x);
        _mm256_storeu_si256(cs, _mm256_add_epi32(_mm256_loadu_si256(cs), _mm256_sub_epi32(a, b)));
        // The squares by a 16-bit multiply-add: each lane's high half is 0.
        _mm256_storeu_si256(cq, _mm256_add_epi32(_mm256_loadu_si256(cq),
                                                 _mm256_sub_epi32(_mm256_madd_epi16(a, a), _mm256_madd_epi16(b, b))));
        const __m256i small = _mm256_add_epi32(_mm256_loadu_si256(cm),
                                               _mm256_sub_epi32(Widen8(addSmall + x), Widen8(subSmall + x)));
        _mm256_storeu_si256(cm, small);
        m = _mm256_add_epi32(PrefixOf8(small), m);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(smallPrefix + x), m);
        m = _mm256_permutevar8x32_epi32(m, last);
    }
    return x;
}

// The large window's prefix sums of columns from .. to - 1 continued from
// the totals s0 and q0: prefix[x] = s0 + the sum of columns from .. x.
__attribute__((target("avx2"))) void ExtendPrefixAvx2(const uint32_t* colSum, const uint32_t* colSq, uint32_t from,
                                                      uint32_t to, uint32_t s0, uint32_t q0, uint32_t* sumPrefix,
                                                      uint32_t* sqPrefix) {
    const __m256i last = _mm256_set1_epi32(7);
    __m256i s = _mm256_set1_epi32(static_cast<int>(s0)), q = _mm256_set1_epi32(static_cast<int>(q0));
    uint32_t x = from;
    for (; x + 8 <= to; x += 8) {
        s = _mm256_add_epi32(PrefixOf8(Load8(colSum + x)), s);
        q = _mm256_add_epi32(PrefixOf8(Load8(colSq + x)), q);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sumPrefix + x), s);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sqPrefix + x), q);
        s = _mm256_permutevar8x32_epi32(s, last);
        q = _mm256_permutevar8x32_epi32(q, last);
    }
    uint32_t ss = x > from ? sumPrefix[x - 1] : s0, qq = x > from ? sqPrefix[x - 1] : q0;
    for (; x < to; ++x) {
        ss += colSum[x];
        qq += colSq[x];
        sumPrefix[x] = ss;
        sqPrefix[x] = qq;
    }
}

// The large window's prefix sums of a line made only where pixels need
// them: base[j] is valid for j in start .. end, counted from an arbitrary
// 0 at start (a window's difference inside that range is the same), and
// past the line's end (end == width) the padding repeats base[width].
struct WidePrefix {
    const uint32_t* colSum;
    const uint32_t* colSq;
    uint32_t* sumBase;
    uint32_t* sqBase;
    uint32_t width;
    int pad;
    uint32_t start, end;
};

// Makes base valid over lo .. hi (hi <= width): lo past the valid range
// starts it anew there, a hi past it extends it (by at least 64 columns).
__attribute__((target("avx2"))) void Reach(WidePrefix& p, uint32_t lo, uint32_t hi) {
    if (lo > p.end || lo < p.start) {
        p.start = p.end = lo;
        p.sumBase[lo] = p.sqBase[lo] = 0;
    }
    if (hi <= p.end) return;
    const uint32_t to = std::min(p.width, std::max(hi, p.end + 64));
    ExtendPrefixAvx2(p.colSum, p.colSq, p.end, to, p.sumBase[p.end], p.sqBase[p.end], p.sumBase + 1, p.sqBase + 1);
    p.end = to;
    if (to == p.width) {
        std::fill(p.sumBase + p.width + 1, p.sumBase + p.width + 1 + p.pad, p.sumBase[p.width]);
        std::fill(p.sqBase + p.width + 1, p.sqBase + p.width + 1 + p.pad, p.sqBase[p.width]);
    }
}

// The view's fields and constants of one line's vector decision, in locals
// (the byte stores could alias the view).
struct LineVectors {
    const uint8_t* in;
    const uint32_t* cellOfX;
    const float *cellRow, *stepRow, *weightOfX;
    const uint32_t *sumHi, *sumLo, *sqHi, *sqLo, *smallHi, *smallLo;
    const int32_t *columns, *columnsSmall;
    __m256i minContrast, rows, rowsSmall, low16;
    __m256 oneMinusK, kOverR, zero, two16, floorFactor, dark;
};

// The floor and stroke test of pixels x .. x + 7: the grey values as floats,
// the lanes below the floor and the lanes that are no stroke.
__attribute__((target("avx2"), always_inline)) inline void FloorAndStroke(const LineVectors& c, size_t x, __m256& vf,
                                                                          __m256& below, __m256& notStroke) {
    const __m256i v = Widen8(c.in + x);
    vf = _mm256_cvtepi32_ps(v);
    // The floor of the eight pixels: their cells (at most eight apart)
    // picked out of the cells' row from the first pixel's cell.
    const uint32_t firstCell = c.cellOfX[x];
    const __m256i pick = _mm256_sub_epi32(Load8(c.cellOfX + x), _mm256_set1_epi32(static_cast<int>(firstCell)));
    const __m256 here = _mm256_permutevar8x32_ps(_mm256_loadu_ps(c.cellRow + firstCell), pick);
    const __m256 step = _mm256_permutevar8x32_ps(_mm256_loadu_ps(c.stepRow + firstCell), pick);
    const __m256 paper = _mm256_add_ps(here, _mm256_mul_ps(_mm256_loadu_ps(c.weightOfX + x), step));
    below = _mm256_cmp_ps(vf, _mm256_max_ps(_mm256_mul_ps(c.floorFactor, paper), c.dark), _CMP_LT_OQ);
    // The stroke test's products by 16-bit multiply-adds: every factor is
    // below 2^15 (the lanes' high halves 0).
    const __m256i small = _mm256_sub_epi32(Load8(c.smallHi + x), Load8(c.smallLo + x));
    const __m256i nSmall = _mm256_madd_epi16(Load8(c.columnsSmall + x), c.rowsSmall);
    notStroke = _mm256_castsi256_ps(
        _mm256_cmpgt_epi32(_mm256_madd_epi16(_mm256_add_epi32(v, c.minContrast), nSmall), small));
}

// The black lanes of pixels x .. x + 7 by all rules.
__attribute__((target("avx2"), always_inline)) inline int BlackLanes(const LineVectors& c, size_t x, __m256 vf,
                                                                     __m256 below, __m256 notStroke) {
    const __m256 n = _mm256_cvtepi32_ps(_mm256_mullo_epi32(Load8(c.columns + x), c.rows));
    const __m256 sum = _mm256_cvtepi32_ps(_mm256_sub_epi32(Load8(c.sumHi + x), Load8(c.sumLo + x)));
    const __m256i sqi = _mm256_sub_epi32(Load8(c.sqHi + x), Load8(c.sqLo + x));
    const __m256 sq = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(sqi, 16)), c.two16),
                                    _mm256_cvtepi32_ps(_mm256_and_si256(sqi, c.low16)));
    const __m256 m = _mm256_div_ps(sum, n);
    const __m256 var = _mm256_max_ps(_mm256_sub_ps(_mm256_div_ps(sq, n), _mm256_mul_ps(m, m)), c.zero);
    const __m256 a = _mm256_sub_ps(vf, _mm256_mul_ps(m, c.oneMinusK));
    const __m256 b = _mm256_mul_ps(m, c.kOverR);
    const __m256 sauvola =
        _mm256_or_ps(_mm256_cmp_ps(a, c.zero, _CMP_LT_OQ),
                     _mm256_cmp_ps(_mm256_mul_ps(a, a), _mm256_mul_ps(_mm256_mul_ps(b, b), var), _CMP_LT_OQ));
    return _mm256_movemask_ps(_mm256_or_ps(below, _mm256_andnot_ps(notStroke, sauvola)));
}

__attribute__((target("avx2"), always_inline)) inline LineVectors VectorsOf(const LineView<uint32_t>& l) {
    LineVectors c;
    c.in = l.in;
    c.cellOfX = l.cellOfX;
    c.cellRow = l.cellRow, c.stepRow = l.stepRow, c.weightOfX = l.weightOfX;
    c.sumHi = l.sumHi, c.sumLo = l.sumLo, c.sqHi = l.sqHi, c.sqLo = l.sqLo;
    c.smallHi = l.smallHi, c.smallLo = l.smallLo;
    c.columns = l.columns, c.columnsSmall = l.columnsSmall;
    c.minContrast = _mm256_set1_epi32(static_cast<int>(l.minContrast));
    c.rows = _mm256_set1_epi32(l.rows), c.rowsSmall = _mm256_set1_epi32(l.rowsSmall);
    c.low16 = _mm256_set1_epi32(0xFFFF);
    c.oneMinusK = _mm256_set1_ps(l.oneMinusK), c.kOverR = _mm256_set1_ps(l.kOverR);
    c.zero = _mm256_setzero_ps(), c.two16 = _mm256_set1_ps(65536.0f);
    c.floorFactor = _mm256_set1_ps(l.floorFactor), c.dark = _mm256_set1_ps(l.dark);
    return c;
}

// DecideLinePortable for the whole groups of eight pixels, eight lanes at a
// time with the same operations (the squares' sums, up to 2^32 - 1, turned
// into floats exactly by halves). Sauvola's rule, and the large window's
// prefix sums it reads, only for the groups where a pixel above the floor
// is a stroke. Returns the bytes done.
__attribute__((target("avx2"))) uint32_t DecideLineAvx2(const LineView<uint32_t>& l, int r, WidePrefix& prefix,
                                                        uint8_t* out) {
    const LineVectors c = VectorsOf(l);
    const uint32_t width = prefix.width, bytes = width / 8;
    for (uint32_t byte = 0; byte < bytes; ++byte) {
        const size_t x = static_cast<size_t>(byte) * 8;
        __m256 vf, below, notStroke;
        FloorAndStroke(c, x, vf, below, notStroke);
        out[byte] = kWhiteByte.of[_mm256_movemask_ps(below)];
        if (__builtin_expect(_mm256_movemask_ps(_mm256_or_ps(below, notStroke)) != 0xFF, 0)) {
            Reach(prefix, static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(x) - r)),
                  static_cast<uint32_t>(std::min<int64_t>(width, static_cast<int64_t>(x) + r + 8)));
            out[byte] = kWhiteByte.of[BlackLanes(c, x, vf, below, notStroke)];
        }
    }
    return bytes;
}
#endif

// The paper map of one line's band: the cell rows a and b about it (b
// weighted wy), and each cell's step to the next (the last cell's pixels
// have weight 0, the same cell on both sides).
void CellRows(const uint8_t* a, const uint8_t* b, float wy, uint32_t cw, float* cellRow, float* stepRow) {
    for (uint32_t c = 0; c < cw; ++c) cellRow[c] = a[c] + wy * (static_cast<float>(b[c]) - a[c]);
    cellRow[cw] = cellRow[cw - 1];
    for (uint32_t c = 0; c < cw; ++c) stepRow[c] = cellRow[c + 1] - cellRow[c];
}

// The floor of pixels from .. width - 1 of the line: the paper between the
// cells' centres times the floor's share, never below the dark level.
template <typename Wide>
void FloorPixels(const LineView<Wide>& l, uint32_t cw, const uint32_t* cellStart, uint32_t from, uint32_t width,
                 float* floorRow) {
    for (uint32_t c = from < width ? l.cellOfX[from] : cw; c < cw; ++c) {
        const float here = l.cellRow[c], step = l.stepRow[c];
        for (uint32_t x = std::max(cellStart[c], from); x < cellStart[c + 1]; ++x)
            floorRow[x] = std::max(l.dark, l.floorFactor * (here + l.weightOfX[x] * step));
    }
}

// The windows' prefix sums of a page and the lines' decisions, with sums of
// the type Wide (32 bits where every window's sum fits them).
template <typename Wide>
void ThresholdLines(const ThresholdSettings& s, const uint8_t* grey, size_t greyStride, uint32_t width,
                    uint32_t height, uint8_t* dst, size_t dstStride, ThresholdWorkspace& ws, int r, int rs, int pad,
                    Wide* sumBase, Wide* sqBase, bool avx2) {
    const int bs = std::max(s.blockSize, 1);
    const uint32_t cw = (width + bs - 1) / bs, ch = (height + bs - 1) / bs;
    const int h = static_cast<int>(height);
    uint32_t* smallBase = ws.smallPrefix.data() + pad;
    const uint8_t* zero = ws.zeroLine.data();
    const auto line = [&](int y) { return grey + static_cast<size_t>(y) * greyStride; };
    LineView<Wide> view{};
    view.floor = ws.floorRow.data();
    view.cellRow = ws.cellRow.data();
    view.stepRow = ws.stepRow.data();
    view.cellOfX = ws.cellOfX.data();
    view.weightOfX = ws.weightOfX.data();
    view.floorFactor = s.floorFactor;
    view.dark = static_cast<float>(s.darkLevel) + 0.5f;
    view.sumHi = sumBase + r + 1;
    view.sumLo = sumBase - r;
    view.sqHi = sqBase + r + 1;
    view.sqLo = sqBase - r;
    view.smallHi = smallBase + rs + 1;
    view.smallLo = smallBase - rs;
    view.columns = ws.columns.data();
    view.columnsSmall = ws.columnsSmall.data();
    view.minContrast = static_cast<uint32_t>(std::clamp(s.minContrast, 0, 256));
    view.oneMinusK = 1.0f - s.k;
    view.kOverR = s.k / 128.0f;
    for (int y = 0; y < h; ++y) {
        // The column sums hold lines y - r .. y + r (y - rs .. y + rs) once
        // this line's step is made.
        const uint8_t* add = y > 0 && y + r < h ? line(y + r) : zero;
        const uint8_t* sub = y - r - 1 >= 0 ? line(y - r - 1) : zero;
        const uint8_t* addSmall = y > 0 && y + rs < h ? line(y + rs) : zero;
        const uint8_t* subSmall = y - rs - 1 >= 0 ? line(y - rs - 1) : zero;
        view.rows = std::min(h - 1, y + r) - std::max(0, y - r) + 1;
        view.rowsSmall = std::min(h - 1, y + rs) - std::max(0, y - rs) + 1;
        // This line's floor: the paper map between the cell rows about it.
        const float f = (static_cast<float>(y) + 0.5f) / static_cast<float>(bs) - 0.5f;
        const int c0 = std::clamp(static_cast<int>(std::floor(f)), 0, static_cast<int>(ch) - 1);
        const int c1 = std::min(c0 + 1, static_cast<int>(ch) - 1);
        const float wy = c1 > c0 ? std::clamp(f - static_cast<float>(c0), 0.0f, 1.0f) : 0.0f;
        CellRows(ws.cells.data() + static_cast<size_t>(c0) * cw, ws.cells.data() + static_cast<size_t>(c1) * cw, wy, cw,
                 ws.cellRow.data(), ws.stepRow.data());
        view.in = line(y);
        uint8_t* out = dst + static_cast<size_t>(y) * dstStride;
        const uint32_t bytes = width / 8;
#if defined(__x86_64__) || defined(__i386__)
        if constexpr (sizeof(Wide) == 4) {
            if (avx2) {
                // The column sums and the small window's prefix first; the
                // large window's prefix as the decision needs it.
                const uint32_t done = StepColumnsAvx2(add, sub, addSmall, subSmall, width, ws.colSum.data(),
                                                      ws.colSq.data(), ws.colSmall.data(), smallBase + 1);
                StepColumnsPortable(add, sub, addSmall, subSmall, done, width, ws.colSum.data(), ws.colSq.data(),
                                    ws.colSmall.data(), smallBase + 1);
                std::fill(smallBase + width + 1, smallBase + width + 1 + pad, smallBase[width]);
                WidePrefix prefix{ws.colSum.data(), ws.colSq.data(), sumBase, sqBase, width, pad, 1, 0};
                DecideLineAvx2(view, r, prefix, out);
                // The pixels past the last whole group, by the portable form.
                if (width & 7)
                    Reach(prefix, static_cast<uint32_t>(std::max<int64_t>(0, int64_t{bytes} * 8 - r)), width);
                FloorPixels(view, cw, ws.cellStart.data(), bytes * 8, width, ws.floorRow.data());
                DecideLinePortable(view, bytes, width, out);
                continue;
            }
        }
#else
        (void)avx2;
#endif
        SumLinePortable(add, sub, addSmall, subSmall, 0, width, ws.colSum.data(), ws.colSq.data(), ws.colSmall.data(),
                        sumBase + 1, sqBase + 1, smallBase + 1);
        std::fill(sumBase + width + 1, sumBase + width + 1 + pad, sumBase[width]);
        std::fill(sqBase + width + 1, sqBase + width + 1 + pad, sqBase[width]);
        std::fill(smallBase + width + 1, smallBase + width + 1 + pad, smallBase[width]);
        FloorPixels(view, cw, ws.cellStart.data(), 0, width, ws.floorRow.data());
        DecideLinePortable(view, 0, width, out);
    }
}

}  // namespace dynamic_threshold_lines

ThresholdSettings ThresholdSettingsFor(const DynamicThresholdValues& v) {
    const int dpi = std::clamp(v.dpi, 50, 1200);
    const int cw = std::clamp(v.characterWidth, -5, 5);
    const int sens = std::clamp(v.sensitivity, -50, 50);
    ThresholdSettings s{};
    // A quarter inch at the middle width (0.1 to 0.4 inch across the range):
    // a window holds paper beside any stroke up to half its size.
    int window = dpi * (25 + 3 * cw) / 100;
    if (v.kind == 2) window = dpi * (15 + 10 * std::clamp(v.variance, 0, 2)) / 100;
    s.window = std::max(window, 3) | 1;
    // A stroke up to 1/35 inch (at the middle width) is found by its
    // contrast; wider dark areas are black only by the floor, so a grey area
    // near the threshold never turns into an outline of itself.
    s.strokeRadius = std::max(1, dpi * (8 + cw) / 600);
    s.k = 0.3f - 0.004f * static_cast<float>(sens);
    s.floorFactor = 0.5f + 0.004f * static_cast<float>(sens);
    s.darkLevel = 48;
    s.minContrast = v.kind == 2 ? std::clamp(v.atvqThreshold, 0, 255) / 4
                                : static_cast<int>(20.0f - 0.3f * static_cast<float>(std::clamp(v.backgroundThreshold, -50, 50)) -
                                                   2.0f * static_cast<float>(std::clamp(v.fadingCompensation, 0, 5)));
    s.minContrast = std::max(s.minContrast, 2);
    s.blockSize = std::max(dpi / 8, 4);
    // Half an inch of flat reach, then 40 levels an inch: paper lit unevenly
    // (dimming by up to 70 levels an inch) stays above half of what the map
    // gives it, so it is never blackened by the floor.
    s.paperReach = (dpi / 2 + s.blockSize / 2) / s.blockSize;
    s.paperFall = std::max(1, (40 * s.blockSize + dpi / 2) / dpi);
    s.speckPixels = 1 + std::clamp(v.noiseFilter, 0, 20) * dpi / 300;
    if (v.kind == 4) s.speckPixels = std::max(s.speckPixels, dpi / 150);
    return s;
}

ThresholdWorkspace& ThreadWorkspace() {
    thread_local ThresholdWorkspace ws;
    return ws;
}

int32_t BinariseLocal(const ThresholdSettings& s, const uint8_t* grey, size_t greyStride, uint32_t width,
                      uint32_t height, uint8_t* dst, size_t dstStride, ThresholdWorkspace& ws, ThresholdPath path) {
    if (width == 0 || height == 0) return kThresholdOk;
    const int bs = std::max(s.blockSize, 1);
    const uint32_t cw = (width + bs - 1) / bs, ch = (height + bs - 1) / bs;
    const size_t cells = static_cast<size_t>(cw) * ch;
    const int r = std::max(s.window / 2, 0), rs = std::max(s.strokeRadius, 1);
    const int pad = std::max(r, rs);
    const size_t prefix = width + 2 * static_cast<size_t>(pad) + 1;
    // 32-bit window sums hold a window of up to 257 x 257 pixels of 255
    // (their squares' sum below 2^32); the vector form's stroke test wants
    // the small window's pixel count below 2^15.
    const bool narrow = 2 * r + 1 <= 257 && 2 * rs + 1 <= 181;
    if (!Grow(ws.colSum, width) || !Grow(ws.colSq, width) || !Grow(ws.colSmall, width) ||
        !Grow(ws.smallPrefix, prefix) || !Grow(ws.columns, width) || !Grow(ws.columnsSmall, width) ||
        !Grow(ws.zeroLine, width) || !Grow(ws.cells, cells) || !Grow(ws.spread, cells) || !Grow(ws.floorRow, width) ||
        !Grow(ws.cellRow, cw + 8) || !Grow(ws.stepRow, cw + 8) || !Grow(ws.cellOfX, width) || !Grow(ws.cellStart, cw + 1) ||
        !Grow(ws.weightOfX, width))
        return kThresholdNoMemory;
    if (narrow ? !Grow(ws.sumPrefix, prefix) || !Grow(ws.sqPrefix, prefix)
               : !Grow(ws.sumPrefixWide, prefix) || !Grow(ws.sqPrefixWide, prefix))
        return kThresholdNoMemory;

#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2Here = __builtin_cpu_supports("avx2");
#else
    constexpr bool avx2Here = false;
#endif
    const bool avx2 = avx2Here && path == ThresholdPath::Fastest;
    PaperMap(grey, greyStride, width, height, bs, std::max(s.paperReach, 0), std::max(s.paperFall, 1), cw, ch,
             ws.cells.data(), ws.spread.data(), avx2);
    // Where each pixel lies between the centres of two cells, and where each
    // cell's pixels begin.
    for (uint32_t x = 0; x < width; ++x) {
        const float f = (static_cast<float>(x) + 0.5f) / static_cast<float>(bs) - 0.5f;
        const int c0 = std::clamp(static_cast<int>(std::floor(f)), 0, static_cast<int>(cw) - 1);
        ws.cellOfX[x] = static_cast<uint32_t>(c0);
        ws.weightOfX[x] = c0 + 1 < static_cast<int>(cw) ? std::clamp(f - static_cast<float>(c0), 0.0f, 1.0f) : 0.0f;
    }
    for (uint32_t c = 0, x = 0; c <= cw; ++c) {
        while (x < width && ws.cellOfX[x] < c) ++x;
        ws.cellStart[c] = c == cw ? width : x;
    }
    // The windows' columns inside the page.
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    for (int x = 0; x < w; ++x) {
        ws.columns[x] = std::min(w - 1, x + r) - std::max(0, x - r) + 1;
        ws.columnsSmall[x] = std::min(w - 1, x + rs) - std::max(0, x - rs) + 1;
    }
    // The column sums of the first lines' windows.
    std::fill(ws.colSum.begin(), ws.colSum.begin() + width, 0u);
    std::fill(ws.colSq.begin(), ws.colSq.begin() + width, 0u);
    std::fill(ws.colSmall.begin(), ws.colSmall.begin() + width, 0u);
    const auto line = [&](int y) { return grey + static_cast<size_t>(y) * greyStride; };
    for (int y = 0; y <= std::min(r, h - 1); ++y) AddLine(line(y), width, ws.colSum.data(), ws.colSq.data());
    for (int y = 0; y <= std::min(rs, h - 1); ++y) AddLineSmall(line(y), width, ws.colSmall.data());

    // The prefix sums before the line's first column are 0.
    std::fill(ws.smallPrefix.begin(), ws.smallPrefix.begin() + pad + 1, 0u);
    if (narrow) {
        std::fill(ws.sumPrefix.begin(), ws.sumPrefix.begin() + pad + 1, 0u);
        std::fill(ws.sqPrefix.begin(), ws.sqPrefix.begin() + pad + 1, 0u);
        dynamic_threshold_lines::ThresholdLines<uint32_t>(s, grey, greyStride, width, height, dst, dstStride, ws, r, rs,
                                                          pad, ws.sumPrefix.data() + pad, ws.sqPrefix.data() + pad,
                                                          avx2);
    } else {
        std::fill(ws.sumPrefixWide.begin(), ws.sumPrefixWide.begin() + pad + 1, uint64_t{0});
        std::fill(ws.sqPrefixWide.begin(), ws.sqPrefixWide.begin() + pad + 1, uint64_t{0});
        dynamic_threshold_lines::ThresholdLines<uint64_t>(s, grey, greyStride, width, height, dst, dstStride, ws, r,
                                                          rs, pad, ws.sumPrefixWide.data() + pad,
                                                          ws.sqPrefixWide.data() + pad, false);
    }
    if (!RemoveSpecks(dst, dstStride, width, height, s.speckPixels, ws)) return kThresholdNoMemory;
    return kThresholdOk;
}

int32_t DynamicThreshold(const DynamicThresholdValues& values, const uint8_t* grey, size_t greyStride, uint32_t width,
                         uint32_t height, uint8_t* dst, size_t dstStride, ThresholdWorkspace* workspace) {
    return BinariseLocal(ThresholdSettingsFor(values), grey, greyStride, width, height, dst, dstStride,
                         workspace ? *workspace : ThreadWorkspace());
}

}  // namespace outside_units
