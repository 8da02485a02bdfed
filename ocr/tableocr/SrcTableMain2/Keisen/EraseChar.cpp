/*
 * Finds the character-like components of a page and paints them out of a colour copy while sparing
 * long ruled lines. EkEraseChar runs the steps in a fixed order: long runs of the source page are
 * flagged, the binarised page is labelled without the run interiors, the entries' value words are
 * turned into class codes, and the entries coded as characters are repainted. The steps share the
 * flag map and the label records, so none can run before the one that fills them.
 */
#include "ocr/tableocr/SrcTableMain2/Keisen/EraseChar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline int BitAt(const uint8_t* bits, int stride, int x, int y) {
    return (bits[static_cast<size_t>(stride) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
}

int BoxW(const EkLabelRec* e) { return e->x1 - e->x0 + 1; }
int BoxH(const EkLabelRec* e) { return e->y1 - e->y0 + 1; }

// Marks a long run: its inner pixels with `inside`, its ends and the pixels
// beside every run pixel with `edge`. along(i) addresses position i of the
// line, beside(i, side) the pixel beside it (null outside the page).
template <class Along, class Beside>
void MarkRun(int first, int last, bool endsToo, uint8_t inside, uint8_t edge, Along along, Beside beside) {
    for (int i = first; i <= last; ++i) {
        const bool end = endsToo && (i == first || i == last);
        along(i) |= end ? edge : inside;
        for (int side = 0; side < 2; ++side)
            if (uint8_t* b = beside(i, side)) *b |= edge;
    }
}

// The run scan of one row or column of the line-flag map (see makeLineFlagMap).
template <class Occupied, class Mark>
void ScanRuns(int first, int last, int runLen, Occupied occupied, Mark mark) {
    // A run not yet longer than runLen may take in an unoccupied position. With runLen 5,
    // positions 0 to 3 occupied, 4 empty and 5 to 7 occupied, run is 8 at the empty position 8,
    // and 0 to 7 is marked.
    int run = 0;
    bool gapMark = false;
    for (int i = first; i <= last; ++i) {
        if (occupied(i, run)) {
            ++run;
            continue;
        }
        if (run == 0) continue;
        if (run > runLen) {
            mark(i - run, i - 1, true);
            run = 0;
            gapMark = false;
        } else if (!gapMark) {
            ++run;
            gapMark = true;
        } else {
            run = 0;
        }
    }
    // This run touches the end of the scanned line, so its outer pixels are marked as inside
    // rather than as ends.
    if (run > runLen) mark(last - run + 1, last, false);
}

// Colour changes between neighbouring pixels along a line of the binary image.
template <class Pixel>
int Changes(int n, Pixel pixel) {
    int c = 0;
    for (int i = 1; i < n; ++i) c += pixel(i) != pixel(i - 1);
    return c;
}

// Pixels are stored blue, green, red; Add turns them into the red, green, blue order of the colour
// triples.
struct ColourSum {
    int64_t s[3] = {0, 0, 0};  // red, green, blue
    int64_t n = 0;
    void Add(const uint8_t* px) {
        s[0] += px[2];
        s[1] += px[1];
        s[2] += px[0];
        ++n;
    }
};

}  // namespace

// Spreads the black pixels of big components one pixel right and down, so the run scans count
// those neighbours as occupied. kFlagBlack must already be set in flags.
void markLargeComponents(const EkLabelMap* labels, uint8_t* flags, int width, const KeisenParam* param) {
    const int stride = (width + 3) / 4 * 4, L = param->eraseRunLen;
    for (int32_t i = 0; i < labels->count; ++i) {
        const EkLabelRec& e = labels->table[i];
        if (e.link <= 0) continue;
        const int w = e.x1 - e.x0, h = e.y1 - e.y0;
        // w and h are one less than the box size. Both must reach L and one of them 2 * L: with L
        // = 20, 25 by 45 passes while 25 by 35 does not.
        if (w < L || h < L || (w < 2 * L && h < 2 * L)) continue;
        for (int y = e.y0; y < e.y1; ++y) {
            const int32_t* m = EkCell(labels, 0, y);
            uint8_t* f = flags + static_cast<size_t>(stride) * y;
            for (int x = e.x0; x < e.x1; ++x) {
                if (m[x] != i + 1 || !(f[x] & kFlagBlack)) continue;
                f[x + 1] |= kFlagLarge;
                f[x + stride] |= kFlagLarge;
                f[x + 1 + stride] |= kFlagLarge;
            }
        }
    }
}

// The labels of the source page stay with the caller when lineLabels is given; otherwise a local
// record takes them and is freed once the big components are marked.
int makeLineFlagMap(const uint8_t* sourceBits, int width, int height, const EkRect* rect, uint8_t* flags,
                    EkLabelMap* lineLabels, const KeisenParam* param) {
    const int stride = (width + 3) / 4 * 4, bs = (width + 7) / 8;
    std::memset(flags, 0, static_cast<size_t>(stride) * height);
    for (int y = rect->y0; y <= rect->y1; ++y) {
        uint8_t* f = flags + static_cast<size_t>(stride) * y;
        for (int x = rect->x0; x <= rect->x1; ++x)
            if (BitAt(sourceBits, bs, x, y)) f[x] = kFlagBlack;
    }
    EkLabelMap local{};
    EkLabelMap* labels = lineLabels ? lineLabels : &local;
    if (const int rc = EkLabelImage(labels, width, height, sourceBits, bs, rect, nullptr, 0, 0, 1, 1)) return rc;
    markLargeComponents(labels, flags, width, param);
    if (!lineLabels) EkLabelFree(&local);
    const int runLen = param->eraseRunLen, bridge = param->eraseBridgeLen;
    const uint8_t occ = kFlagBlack | kFlagLarge;
    const auto at = [&](int x, int y) -> uint8_t& { return flags[static_cast<size_t>(stride) * y + x]; };
    for (int y = rect->y0; y <= rect->y1; ++y) {
        ScanRuns(
            rect->x0, rect->x1, runLen,
            [&](int x, int run) {
                // The rows above and below count as well, so a line that steps by one row stays
                // one run. Once the run is longer than bridge, a position directly after a black
                // pixel counts too, which closes one-pixel breaks.
                return (at(x, y) & occ) || (y > 0 && (at(x, y - 1) & occ)) || (y + 1 < height && (at(x, y + 1) & occ)) ||
                       (run > bridge && x > 0 && (at(x - 1, y) & kFlagBlack));
            },
            [&](int a, int b, bool ends) {
                MarkRun(
                    a, b, ends, kFlagHInside, kFlagHEdge, [&](int x) -> uint8_t& { return at(x, y); },
                    [&](int x, int side) -> uint8_t* {
                        const int yy = side ? y + 1 : y - 1;
                        return yy >= 0 && yy < height ? &at(x, yy) : nullptr;
                    });
            });
    }
    // The row scan wrote just the horizontal bits, which are not part of occ, so the column scan
    // sees the same occupancy.
    for (int x = rect->x0; x <= rect->x1; ++x) {
        ScanRuns(
            rect->y0, rect->y1, runLen,
            [&](int y, int run) {
                return (at(x, y) & occ) || (x > 0 && (at(x - 1, y) & occ)) || (x + 1 < width && (at(x + 1, y) & occ)) ||
                       (run > bridge && y > 0 && (at(x, y - 1) & kFlagBlack));
            },
            [&](int a, int b, bool ends) {
                MarkRun(
                    a, b, ends, kFlagVInside, kFlagVEdge, [&](int y) -> uint8_t& { return at(x, y); },
                    [&](int y, int side) -> uint8_t* {
                        const int xx = side ? x + 1 : x - 1;
                        return xx >= 0 && xx < width ? &at(xx, y) : nullptr;
                    });
            });
    }
    // Both bits are working state. kFlagLarge is also the keepBits value EkEraseChar hands to the
    // labelling, so leaving it set would bring run interiors back into the character labels.
    const uint8_t keep = static_cast<uint8_t>(~(kFlagBlack | kFlagLarge));
    for (size_t i = 0, n = static_cast<size_t>(stride) * height; i < n; ++i) flags[i] &= keep;
    return 0;
}

// counts gets, per side, the pixels of the component's colour on the line chosen for it; the
// result sums the colour changes along those lines. The test is by colour, not by label, so other
// components inside the box count too.
int32_t countBorderTransitions(const EkLabelRec* e, const uint8_t* bits, int bs, int32_t counts[4]) {
    const int colour = e->value & 1;
    const int w = BoxW(e), h = BoxH(e);
    const auto rowCount = [&](int y) {
        int n = 0;
        for (int x = e->x0; x <= e->x1; ++x) n += BitAt(bits, bs, x, y) == colour;
        return n;
    };
    const auto colCount = [&](int x) {
        int n = 0;
        for (int y = e->y0; y <= e->y1; ++y) n += BitAt(bits, bs, x, y) == colour;
        return n;
    };
    int total = 0;
    // Sides: top, bottom, left, right; each the better of its two outermost lines.
    const int lines[4][2] = {{e->y0, e->y0 + 1}, {e->y1, e->y1 - 1}, {e->x0, e->x0 + 1}, {e->x1, e->x1 - 1}};
    const int far[4] = {e->y1, e->y0, e->x1, e->x0};
    for (int side = 0; side < 4; ++side) {
        const bool rows = side < 2;
        int best = -1, bestCount = 0;
        for (int k = 0; k < 2; ++k) {
            const int l = lines[side][k];
            // A line that is also the opposite side is skipped. A box 2 rows high offers y0 for
            // the top and y1 for the bottom; one 1 row high offers neither and gets 0.
            if (l == far[side] || l < (rows ? e->y0 : e->x0) || l > (rows ? e->y1 : e->x1)) continue;
            const int c = rows ? rowCount(l) : colCount(l);
            if (best < 0 || c > bestCount) {
                best = l;
                bestCount = c;
            }
        }
        counts[side] = best < 0 ? 0 : bestCount;
        if (best < 0) continue;
        if (rows)
            total += Changes(w, [&](int i) { return BitAt(bits, bs, e->x0 + i, best) == colour; });
        else
            total += Changes(h, [&](int i) { return BitAt(bits, bs, best, e->y0 + i) == colour; });
    }
    return total;
}

// Colour changes along the rows and columns of the box, in percent of its pixels. A 2 by 2
// checkerboard has 4 changes and gives 450 / 4 = 112, so 100 is not the limit.
int32_t calcTransitionRatio(const EkLabelRec* e, const EkLabelMap*, const uint8_t* bits, int bs) {
    const int w = BoxW(e), h = BoxH(e);
    int64_t changes = 0;
    for (int y = e->y0; y <= e->y1; ++y) changes += Changes(w, [&](int i) { return BitAt(bits, bs, e->x0 + i, y); });
    for (int x = e->x0; x <= e->x1; ++x) changes += Changes(h, [&](int i) { return BitAt(bits, bs, x, e->y0 + i); });
    return static_cast<int32_t>((changes * 100 + 50) / (static_cast<int64_t>(w) * h));
}

// Refuses thin bars first, then shapes with nearly full sides; what remains needs enough colour
// changes on its sides together with enough fill. The box must not be empty, as its area divides.
bool isCharLike(const uint8_t* bits, const EkLabelMap* labels, const EkLabelRec* e, int bs, const KeisenParam* p) {
    const int w = BoxW(e), h = BoxH(e);
    int32_t c[4];
    const int t = countBorderTransitions(e, bits, bs, c);
    const int64_t area = static_cast<int64_t>(w) * h;
    const int fill = static_cast<int>((static_cast<int64_t>(e->pixels) * 100 + 50) / area);
    const int aspect = 100 * std::min(w, h) / std::max(w, h);
    if (aspect <= p->thinAspectPct && (w < p->thinMax || h < p->thinMax)) return false;
    int strikes = 0;
    for (int j = 0; j < 4; ++j) {
        // A side counts as full above nine tenths of w. In a box wider than 30 one full side
        // refuses the component, from 21 to 30 it takes two, and up to 20 they are ignored.
        if (!(10 * c[j] > 9 * w)) continue;
        if (w > 30) return false;
        if (w > 20) ++strikes;
    }
    if (strikes >= 2) return false;
    if (t > 8 && fill > 45) return true;
    if (t > 4 && aspect > 30) {
        if (fill > 40) return true;
        const int ratio = calcTransitionRatio(e, labels, bits, bs);
        return ratio > 30 && ratio < 70;
    }
    return false;
}

// Bounds are inclusive and must lie in the map. If a first bound exceeds its last, nothing is read
// and the answer is false.
bool hasLabelInBox(int firstRow, const EkLabelMap* labels, int lastColumn, int lastRow, int firstColumn) {
    for (int y = firstRow; y <= lastRow; ++y) {
        const int32_t* row = EkCell(labels, 0, y);
        for (int x = firstColumn; x <= lastColumn; ++x)
            if (row[x] > 0) return true;
    }
    return false;
}

// Looks for labels in strips sideMargin deep along the two long sides. The strips begin just
// outside the box, so the component does not find itself. A square box is handled as a vertical
// one.
bool isIsolatedLongComponent(const EkLabelRec* e, const EkLabelMap* labels, const KeisenParam* p) {
    const int w = BoxW(e), h = BoxH(e), W = labels->width, H = labels->height, s = p->sideMargin;
    if (w > p->thinMax && h > p->thinMax) return false;
    if (std::max(w, h) * p->longAspectPct < std::min(w, h) * 100) return false;
    if (w > h) {
        const bool above = e->y0 > 0 && hasLabelInBox(std::max(0, e->y0 - s), labels, e->x1, e->y0 - 1, e->x0);
        const bool below = e->y1 < H - 1 && hasLabelInBox(e->y1 + 1, labels, e->x1, std::min(H - 1, e->y1 + s), e->x0);
        return !above && !below;
    }
    const bool left = e->x0 > 0 && hasLabelInBox(e->y0, labels, e->x0 - 1, e->y1, std::max(0, e->x0 - s));
    const bool right = e->x1 < W - 1 && hasLabelInBox(e->y0, labels, std::min(W - 1, e->x1 + s), e->y1, e->x1 + 1);
    return !left && !right;
}

// Bit 0 of value, the colour, survives the rewriting because isCharLike and the painting stage's
// class test rely on the layout of class code plus colour.
void classifyCharComponents(EkLabelMap* labels, const uint8_t* bits, int bs, const KeisenParam* p) {
    for (int32_t i = 0; i < labels->count; ++i) {
        EkLabelRec& e = labels->table[i];
        const int colour = e.value & 1;
        const int w = BoxW(&e), h = BoxH(&e), n = e.pixels;
        // The test for n <= 0 comes first and keeps empty entries away from the divisions in
        // isCharLike. For density, a 20 by 20 box above denseMinPixels is refused from 281 pixels
        // on, as 2810 > 2800.
        const bool other = n <= 0 || n > p->charMaxPixels || n <= p->charMinPixels ||
                           (n > p->denseMinPixels && 10LL * n > 7LL * w * h) ||
                           (w > p->charMaxShort && h > p->charMaxLong) || (w > p->charMaxLong && h > p->charMaxShort) ||
                           h <= p->thinMax || !isCharLike(bits, labels, &e, bs, p);
        e.value = (other ? kClassOther : kClassChar) | colour;
    }
    for (int32_t i = 0; i < labels->count; ++i) {
        EkLabelRec& e = labels->table[i];
        if (e.link < 0 || (e.value & ~1) == kClassOther) continue;
        const int colour = e.value & 1;
        // Both tests run, so thin overrides isolated. Heights up to thinMax were refused in the
        // first pass; by height, just thinMax + 1 can still become thin here.
        if (isIsolatedLongComponent(&e, labels, p)) e.value = kClassOther | colour;
        if (BoxW(&e) <= p->thinMax + 1 || BoxH(&e) <= p->thinMax + 1) e.value = kClassThin | colour;
    }
}

// weights needs room for (2 * radius + 1) squared values. A sigma near 0 is replaced, as it
// divides.
void makeGaussKernel(int radius, double sigma, int32_t* weights) {
    if (std::fabs(sigma) < 0.0001) sigma = 9;
    double sum = 0;
    int k = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const double w = (0.15915494580678602 / sigma) * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
            weights[k++] = static_cast<int32_t>(10000 * w);
            sum += w;
        }
    // The sum is cut to an integer before it divides, so a sum below 1 makes all weights 0. Radius
    // 3 with sigma 9 sums to about 0.83 and takes that path, and paintComponent then stops after
    // the flat colour.
    const int32_t d = static_cast<int32_t>(sum);
    for (int i = 0; i < k; ++i) weights[i] = d ? weights[i] / d : 0;
}

// Averages in two rounds: first the ring around the box plus the box pixels outside the component,
// then just the ring pixels near that mean, so a stray stroke in the ring does not tint the
// result. Returns false, with colour unwritten, when there was nothing to average.
bool estimateBackgroundColour(const HrImageInfo* info, const uint8_t* colourCopy, const EkLabelMap* labels,
                              const EkLabelRec* e, int32_t colour[3], const uint8_t* lineFlags) {
    const int W = info->width, H = info->height, cs = info->colourStride, gs = info->grayStride;
    const int top = std::max(0, e->y0 - 1), bottom = std::min(H - 1, e->y1 + 1);
    const int left = std::max(0, e->x0 - 1), right = std::min(W - 1, e->x1 + 1);
    const auto px = [&](int x, int y) { return colourCopy + static_cast<size_t>(cs) * y + 3 * x; };
    // Run interiors are kept out of the ring, so a ruled line beside the character does not pass
    // for background.
    const auto usable = [&](int x, int y) {
        return !(lineFlags[static_cast<size_t>(gs) * y + x] & (kFlagHInside | kFlagVInside));
    };
    // The ring: its two rows and its two columns.
    const auto forRing = [&](auto fn) {
        for (int y : {top, bottom})
            for (int x = left; x <= right; ++x)
                if (usable(x, y)) fn(px(x, y));
        for (int x : {left, right})
            for (int y = top; y <= bottom; ++y)
                if (usable(x, y)) fn(px(x, y));
    };
    ColourSum first;
    forRing([&](const uint8_t* p) { first.Add(p); });
    const int32_t own = e->link;
    for (int y = e->y0; y <= e->y1; ++y) {
        const int32_t* m = EkCell(labels, 0, y);
        for (int x = e->x0; x <= e->x1; ++x)
            if (m[x] != own) first.Add(px(x, y));
    }
    if (first.n == 0) return false;
    int32_t mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<int32_t>(first.s[c] / first.n);
    ColourSum second;
    forRing([&](const uint8_t* p) {
        const int rgb[3] = {p[2], p[1], p[0]};
        // One channel more than 50 off drops the pixel; a mean of 200 admits 150 to 250. If none
        // is left, the first mean is used.
        for (int c = 0; c < 3; ++c)
            if (rgb[c] < mean[c] - 50 || rgb[c] > mean[c] + 50) return;
        second.Add(p);
    });
    for (int c = 0; c < 3; ++c) colour[c] = second.n ? static_cast<int32_t>(second.s[c] / second.n) : mean[c];
    return true;
}

// Cells are matched against e->link, which for a root is its own label, so other components inside
// the box are not painted.
void paintComponent(const EkLabelRec* e, const EkLabelMap* labels, const HrImageInfo* info, uint8_t* colourCopy,
                    const int32_t colour[3], const int32_t* kernel, int kernelSize, int radius) {
    const int cs = info->colourStride, W = info->width, H = info->height;
    const int32_t own = e->link;
    for (int y = e->y0; y <= e->y1; ++y) {
        const int32_t* m = EkCell(labels, 0, y);
        uint8_t* row = colourCopy + static_cast<size_t>(cs) * y;
        for (int x = e->x0; x <= e->x1; ++x) {
            if (m[x] != own) continue;
            row[3 * x] = static_cast<uint8_t>(std::min(255, std::max(0, colour[2])));
            row[3 * x + 1] = static_cast<uint8_t>(std::min(255, std::max(0, colour[1])));
            row[3 * x + 2] = static_cast<uint8_t>(std::min(255, std::max(0, colour[0])));
        }
    }
    int64_t kernelSum = 0;
    for (int i = 0; i < kernelSize * kernelSize; ++i) kernelSum += kernel[i];
    if (kernelSum == 0) return;  // no weight: the flat colour stays
    for (int y = e->y0; y <= e->y1; ++y) {
        const int32_t* m = EkCell(labels, 0, y);
        for (int x = e->x0; x <= e->x1; ++x) {
            if (m[x] != own) continue;
            // wsum covers just the weights that fall on the page, which keeps the average right at
            // the border. Results are written in place, so later pixels read values already
            // smoothed.
            int64_t s[3] = {0, 0, 0}, wsum = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= H) continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= W) continue;
                    const int32_t k = kernel[(dy + radius) * kernelSize + dx + radius];
                    const uint8_t* p = colourCopy + static_cast<size_t>(cs) * yy + 3 * xx;
                    for (int c = 0; c < 3; ++c) s[c] += k * p[c];
                    wsum += k;
                }
            }
            if (wsum <= 0) continue;
            uint8_t* p = colourCopy + static_cast<size_t>(cs) * y + 3 * x;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min<int64_t>(255, s[c] / wsum));
        }
    }
}

// Characters of both colours are painted, in table order. The estimate reads colourCopy itself, so
// a later component sees its neighbours already painted.
void eraseCharComponents(const EkLabelMap* labels, const HrImageInfo* info, uint8_t* colourCopy,
                         const uint8_t* lineFlags) {
    // 49 is 7 * 7, the kernel size for radius 3; the 7 and 3 passed to paintComponent must change
    // with it.
    int32_t kernel[49];
    makeGaussKernel(3, 9, kernel);
    for (int32_t i = 0; i < labels->count; ++i) {
        const EkLabelRec& e = labels->table[i];
        if (e.link < 0 || (e.value & ~1) != kClassChar) continue;
        int32_t colour[3];
        if (estimateBackgroundColour(info, colourCopy, labels, &e, colour, lineFlags))
            paintComponent(&e, labels, info, colourCopy, colour, kernel, 7, 3);
    }
}

bool isThinComponent(const EkLabelRec* e, const EkLabelMap*, const KeisenParam* p) {
    return e->link >= 0 && (BoxW(e) <= p->thinMax + 1 || BoxH(e) <= p->thinMax + 1);
}

// line is a row when alongRow is set and a column otherwise; rowLength is the byte stride of bits.
int32_t countRunValue(int rowLength, const EkLabelRec* e, const uint8_t* bits, int line, int alongRow, int value) {
    int n = 0;
    if (alongRow)
        for (int x = e->x0; x <= e->x1; ++x) n += BitAt(bits, rowLength, x, line) == value;
    else
        for (int y = e->y0; y <= e->y1; ++y) n += BitAt(bits, rowLength, line, y) == value;
    return n;
}

int32_t calcFillRatio(const EkLabelRec* e, const EkLabelMap*) {
    return static_cast<int32_t>((static_cast<int64_t>(e->pixels) * 100 + 50) / (static_cast<int64_t>(BoxW(e)) * BoxH(e)));
}

int EkEraseChar(const HrImageInfo* info, uint8_t* colourCopy, EkLabelMap* charLabels, EkLabelMap* lineLabels,
                uint8_t* lineFlags, const KeisenParam* param) {
    // Neighbour access needs a margin of one pixel: a full page 100 wide is worked from x = 1 to
    // 98.
    EkRect r{info->left, info->top, info->right, info->bottom};
    if (r.x0 == 0) r.x0 = 1;
    if (r.y0 == 0) r.y0 = 1;
    r.x1 = std::min(r.x1, info->width - 2);
    r.y1 = std::min(r.y1, info->height - 2);
    if (const int rc = makeLineFlagMap(info->sourceBits, info->width, info->height, &r, lineFlags, lineLabels, param))
        return rc;
    // 0x11 is kFlagHInside with kFlagVInside, so run interiors separate characters from the lines
    // they touch while edge pixels stay in. On an error, a given lineLabels still holds the source
    // page's labels.
    if (const int rc = EkLabelImage(charLabels, info->width, info->height, info->binaryImage, info->bitStride, &r,
                                    lineFlags, 0x11, 0x80, 1, 1))
        return rc;
    if (charLabels->count > 0) {
        classifyCharComponents(charLabels, info->binaryImage, info->bitStride, param);
        eraseCharComponents(charLabels, info, colourCopy, lineFlags);
    }
    return 0;
}
