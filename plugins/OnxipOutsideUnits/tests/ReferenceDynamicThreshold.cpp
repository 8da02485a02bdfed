// The dynamic threshold's kernel as it was before its integer and vector
// form: floating point and a test per pixel. Tests compare the kernel with
// it bit for bit, and the benchmark measures both side by side.
#include "plugins/OnxipOutsideUnits/tests/ReferenceDynamicThreshold.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace reference_dynamic_threshold {

using outside_units::kThresholdNoMemory;
using outside_units::kThresholdOk;
using outside_units::ThresholdSettings;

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
void PaperMap(const uint8_t* grey, size_t stride, uint32_t width, uint32_t height, int bs, int reach, int fall,
              uint32_t cw, uint32_t ch, uint8_t* cells, uint8_t* spread) {
    std::memset(cells, 0, static_cast<size_t>(cw) * ch);
    for (uint32_t y = 0; y < height; y += 2) {
        const uint8_t* row = grey + static_cast<size_t>(y) * stride;
        uint8_t* out = cells + static_cast<size_t>(y / bs) * cw;
        for (uint32_t cx = 0; cx < cw; ++cx) {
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

// Adds (sign 1) or takes away (sign -1) one line of grey values to the
// column sums.
void AddLine(const uint8_t* row, uint32_t width, uint32_t* sum, uint32_t* sq, int sign) {
    if (sign > 0) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = row[x];
            sum[x] += v;
            sq[x] += v * v;
        }
    } else {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = row[x];
            sum[x] -= v;
            sq[x] -= v * v;
        }
    }
}

void AddLineSmall(const uint8_t* row, uint32_t width, uint32_t* sum, int sign) {
    if (sign > 0)
        for (uint32_t x = 0; x < width; ++x) sum[x] += row[x];
    else
        for (uint32_t x = 0; x < width; ++x) sum[x] -= row[x];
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
    // Black (0) bits of the line above, this one and the one below, as a
    // mask over the byte and its two neighbours: bit 9 is the pixel left of
    // the byte, bits 8..1 the byte, bit 0 the pixel right of it.
    const auto dark = [&](uint32_t y, size_t b) -> uint32_t {
        const uint8_t* line = bits + static_cast<size_t>(y) * stride;
        const uint32_t left = b > 0 ? (~line[b - 1] & 1u) : 0u;
        const uint32_t right = b + 1 < bytes ? ((~line[b + 1] >> 7) & 1u) : 0u;
        uint32_t mid = static_cast<uint8_t>(~line[b]);
        if (b + 1 == bytes && (width & 7)) mid &= 0xFF00u >> (width & 7);  // the padding is no pixel
        return left << 9 | mid << 1 | right;
    };
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = bits + static_cast<size_t>(y) * stride;
        for (size_t b = 0; b < bytes; ++b) {
            if (line[b] == 0xFF) continue;  // eight white pixels
            const uint32_t here = dark(y, b);
            const uint32_t around = (y > 0 ? dark(y - 1, b) : 0u) | (y + 1 < height ? dark(y + 1, b) : 0u);
            // Any black pixel among the three columns about each pixel.
            const uint32_t near = around | around << 1 | around >> 1 | here << 1 | here >> 1;
            const uint32_t lone = (here >> 1) & ~(near >> 1) & 0xFFu;
            line[b] = static_cast<uint8_t>(line[b] | lone);
        }
    }
}

bool RemoveSpecks(uint8_t* bits, size_t stride, uint32_t width, uint32_t height, int limit, ReferenceWorkspace& ws) {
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

int32_t ReferenceBinariseLocal(const ThresholdSettings& s, const uint8_t* grey, size_t greyStride, uint32_t width,
                      uint32_t height, uint8_t* dst, size_t dstStride, ReferenceWorkspace& ws) {
    if (width == 0 || height == 0) return kThresholdOk;
    const int bs = std::max(s.blockSize, 1);
    const uint32_t cw = (width + bs - 1) / bs, ch = (height + bs - 1) / bs;
    const size_t cells = static_cast<size_t>(cw) * ch;
    if (!Grow(ws.colSum, width) || !Grow(ws.colSq, width) || !Grow(ws.colSmall, width) ||
        !Grow(ws.rowSum, width + 1) || !Grow(ws.rowSq, width + 1) || !Grow(ws.rowSmall, width + 1) ||
        !Grow(ws.cells, cells) || !Grow(ws.spread, cells) || !Grow(ws.floorRow, width) || !Grow(ws.cellRow, cw) ||
        !Grow(ws.cellOfX, width) || !Grow(ws.weightOfX, width))
        return kThresholdNoMemory;

    PaperMap(grey, greyStride, width, height, bs, std::max(s.paperReach, 0), std::max(s.paperFall, 1), cw, ch,
             ws.cells.data(), ws.spread.data());
    // Where each pixel lies between the centres of two cells.
    for (uint32_t x = 0; x < width; ++x) {
        const float f = (static_cast<float>(x) + 0.5f) / static_cast<float>(bs) - 0.5f;
        const int c0 = std::clamp(static_cast<int>(std::floor(f)), 0, static_cast<int>(cw) - 1);
        ws.cellOfX[x] = static_cast<uint32_t>(c0);
        ws.weightOfX[x] = c0 + 1 < static_cast<int>(cw) ? std::clamp(f - static_cast<float>(c0), 0.0f, 1.0f) : 0.0f;
    }

    const int r = s.window / 2, rs = std::max(s.strokeRadius, 1);
    const int h = static_cast<int>(height), w = static_cast<int>(width);
    uint32_t* colSum = ws.colSum.data();
    uint32_t* colSq = ws.colSq.data();
    uint32_t* colSmall = ws.colSmall.data();
    uint64_t* rowSum = ws.rowSum.data();
    uint64_t* rowSq = ws.rowSq.data();
    uint32_t* rowSmall = ws.rowSmall.data();
    std::fill(colSum, colSum + width, 0u);
    std::fill(colSq, colSq + width, 0u);
    std::fill(colSmall, colSmall + width, 0u);
    const auto line = [&](int y) { return grey + static_cast<size_t>(y) * greyStride; };
    for (int y = 0; y <= std::min(r, h - 1); ++y) AddLine(line(y), width, colSum, colSq, 1);
    for (int y = 0; y <= std::min(rs, h - 1); ++y) AddLineSmall(line(y), width, colSmall, 1);

    const float oneMinusK = 1.0f - s.k, kOverR = s.k / 128.0f;
    const int minC = std::max(s.minContrast, 0);
    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            if (y + r < h) AddLine(line(y + r), width, colSum, colSq, 1);
            if (y - r - 1 >= 0) AddLine(line(y - r - 1), width, colSum, colSq, -1);
            if (y + rs < h) AddLineSmall(line(y + rs), width, colSmall, 1);
            if (y - rs - 1 >= 0) AddLineSmall(line(y - rs - 1), width, colSmall, -1);
        }
        rowSum[0] = rowSq[0] = 0;
        rowSmall[0] = 0;
        for (uint32_t x = 0; x < width; ++x) {
            rowSum[x + 1] = rowSum[x] + colSum[x];
            rowSq[x + 1] = rowSq[x] + colSq[x];
            rowSmall[x + 1] = rowSmall[x] + colSmall[x];
        }
        const int rows = std::min(h - 1, y + r) - std::max(0, y - r) + 1;
        const int rowsSmall = std::min(h - 1, y + rs) - std::max(0, y - rs) + 1;
        // This line's floor: the paper map between the cell rows about it.
        {
            const float f = (static_cast<float>(y) + 0.5f) / static_cast<float>(bs) - 0.5f;
            const int c0 = std::clamp(static_cast<int>(std::floor(f)), 0, static_cast<int>(ch) - 1);
            const int c1 = std::min(c0 + 1, static_cast<int>(ch) - 1);
            const float wy = c1 > c0 ? std::clamp(f - static_cast<float>(c0), 0.0f, 1.0f) : 0.0f;
            const uint8_t* a = ws.cells.data() + static_cast<size_t>(c0) * cw;
            const uint8_t* b = ws.cells.data() + static_cast<size_t>(c1) * cw;
            for (uint32_t c = 0; c < cw; ++c) ws.cellRow[c] = a[c] + wy * (static_cast<float>(b[c]) - a[c]);
            const float* cr = ws.cellRow.data();
            const float dark = static_cast<float>(s.darkLevel) + 0.5f;
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t c = ws.cellOfX[x];
                const float wx = ws.weightOfX[x];
                const float paper = cr[c] + wx * ((wx > 0 ? cr[c + 1] : cr[c]) - cr[c]);
                ws.floorRow[x] = std::max(dark, s.floorFactor * paper);
            }
        }
        const uint8_t* in = line(y);
        const float* floorRow = ws.floorRow.data();
        uint8_t* out = dst + static_cast<size_t>(y) * dstStride;
        uint8_t acc = 0;
        for (int x = 0; x < w; ++x) {
            const int v = in[x];
            bool black = static_cast<float>(v) < floorRow[x];
            if (!black) {
                // Darker than what lies just around it: a stroke, not the
                // inside of an area.
                const int xs0 = std::max(0, x - rs), xs1 = std::min(w - 1, x + rs);
                const uint32_t nSmall = static_cast<uint32_t>((xs1 - xs0 + 1) * rowsSmall);
                const uint32_t small = rowSmall[xs1 + 1] - rowSmall[xs0];
                if (static_cast<uint32_t>(v + minC) * nSmall <= small) {
                    // Sauvola: v < m (1 + k (s / 128 - 1)), without the root.
                    const int x0 = std::max(0, x - r), x1 = std::min(w - 1, x + r);
                    const float n = static_cast<float>((x1 - x0 + 1) * rows);
                    const float m = static_cast<float>(rowSum[x1 + 1] - rowSum[x0]) / n;
                    const float var = std::max(0.0f, static_cast<float>(rowSq[x1 + 1] - rowSq[x0]) / n - m * m);
                    const float a = static_cast<float>(v) - m * oneMinusK;
                    const float b = m * kOverR;
                    black = a < 0 || a * a < b * b * var;
                }
            }
            acc = static_cast<uint8_t>(acc << 1 | (black ? 0 : 1));
            if ((x & 7) == 7) {
                out[x >> 3] = acc;
                acc = 0;
            }
        }
        if (w & 7) out[w >> 3] = static_cast<uint8_t>(acc << (8 - (w & 7)));
    }
    if (!RemoveSpecks(dst, dstStride, width, height, s.speckPixels, ws)) return kThresholdNoMemory;
    return kThresholdOk;
}

}  // namespace reference_dynamic_threshold
