/*
 * Decides whether a grey page needs 8-bit depth by looking for sizeable dark areas that are not
 * flat black. The page is reduced and thresholded into a mask of thick dark areas, and a page
 * without a large enough component there is settled as 1. Otherwise that mask, by then rid of its
 * small components, is halved together with the grey pixels, flat dark parts are taken out, and a
 * second size test on the rest gives the answer. The steps change the masks in place, so each
 * depends on the state left by the one before.
 */
#include "plugins/OnxipDetectColor/judge/GreyContent.h"

#include "plugins/OnxipDetectColor/judge/JudgeImages.h"
#include "imaging/bitmap/CABitmapLabel.h"

#include "imaging/bitmap/CABitmap.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace judge {

namespace {

// The row offset is widened before the multiplication so that a large image cannot overflow 32
// bits. The pointer is writable even when the record is const.
uint8_t* Row(const Tz4ImageInfo& image, int32_t y) { return image.data + static_cast<ptrdiff_t>(y) * image.stride; }

// Each pixel the truncated mean of its F x F block: F rows are summed down
// first (16-bit sums: at most 6 x 255), then F sums across.
template <int F>
void ReduceByBlocks(const Tz4ImageInfo& src, Tz4ImageInfo& dst, uint16_t* sums) {
    // Source columns beyond the last whole block are never read: with F = 4, a 103-pixel row gives
    // 25 outputs from 100 columns.
    const int32_t n = dst.width * F;
    for (int32_t y = 0; y < dst.height; ++y) {
        const uint8_t* s = Row(src, y * F);
        for (int32_t x = 0; x < n; ++x) sums[x] = s[x];
        for (int32_t r = 1; r < F; ++r) {
            s = Row(src, y * F + r);
            for (int32_t x = 0; x < n; ++x) sums[x] = static_cast<uint16_t>(sums[x] + s[x]);
        }
        uint8_t* d = Row(dst, y);
        for (int32_t x = 0; x < dst.width; ++x) {
            uint32_t sum = 0;
            for (int32_t k = 0; k < F; ++k) sum += sums[x * F + k];
            d[x] = static_cast<uint8_t>(sum / (F * F));
        }
    }
}

// Two thirds: output (x, y) weighs the 2 x 2 input block at (3x / 2, 3y / 2)
// with 114 at the corner its parities pick, 57 beside and 28 across.
void ReduceTwoThirds(const Tz4ImageInfo& src, Tz4ImageInfo& dst) {
    for (int32_t y = 0; y < dst.height; ++y) {
        // Three source rows serve two outputs: y = 0 and 1 start at rows 0 and 1, y = 2 and 3 at
        // rows 3 and 4. The near row is then 0, 2, 3, 5, so the middle row of each three is
        // shared. Columns work the same way.
        const uint8_t* top = Row(src, 3 * y / 2);
        const uint8_t* bottom = top + src.stride;
        const uint8_t* near = y % 2 == 0 ? top : bottom;
        const uint8_t* far = y % 2 == 0 ? bottom : top;
        uint8_t* d = Row(dst, y);
        for (int32_t x = 0; x < dst.width; ++x) {
            const int32_t c = 3 * x / 2;
            const int32_t nc = x % 2 == 0 ? c : c + 1, fc = x % 2 == 0 ? c + 1 : c;
            // The weights add up to 256, so the shift by 8 keeps a flat area unchanged and white
            // stays 255.
            d[x] = static_cast<uint8_t>((114 * near[nc] + 57 * near[fc] + 57 * far[nc] + 28 * far[fc]) >> 8);
        }
    }
}

// Clears or keeps marks of the run that ended before column (or row) end:
// the shared rule of both directions of CleanThinRuns. get/set address the
// pixel at a position along the line.
template <typename Get, typename Set, typename Clear>
void CleanLine(int32_t length, int32_t minimumRun, Get marked, Set mark, Clear unmark) {
    // Only an unmarked pixel ends a run, so a run that reaches the end of the line is left as it
    // is, however short.
    int32_t run = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (marked(i)) {
            ++run;
            continue;
        }
        if (run == 0) continue;
        if (run < minimumRun) {
            for (int32_t k = i - run; k < i; ++k) unmark(k);
            run = 0;
            continue;
        }
        // After a long run the first gap pixel is marked; the run goes on
        // through it when the pixel after it is marked.
        mark(i);
        // The bridged gap pixel counts towards the run. With minimumRun 3, 1110100 becomes
        // 1111110: the gap at 3 is filled, the run grows to 5 through the lone pixel at 4, and the
        // pixel after it is marked too. A gap of two pixels ends the run after its first pixel is
        // filled.
        if (i + 1 < length && marked(i + 1))
            ++run;
        else
            run = 0;
    }
}

}  // namespace

// The factor comes from the x resolution alone but is applied to both axes. 200, 300, 400 and 600
// dpi all end at 100 dpi; values between the steps end higher, such as 299 at 149.
int32_t ReduceGrayImage(const Tz4ImageInfo& grey, OwnedImage* reduced) {
    const int32_t r = grey.resX;
    if (r == 150) {
        // Dividing before multiplying keeps whole groups of three, so the 2 x 2 blocks read by
        // ReduceTwoThirds stay inside the source.
        if (!reduced->Allocate(grey.width / 3 * 2, grey.height / 3 * 2, 8, 100, grey.resY / 3 * 2, 0))
            return kNoMemory;
        ReduceTwoThirds(grey, reduced->info);
        return 0;
    }
    const int32_t f = r < 150 ? 1 : r < 300 ? 2 : r < 400 ? 3 : r < 600 ? 4 : 6;
    if (!reduced->Allocate(grey.width / f, grey.height / f, 8, grey.resX / f, grey.resY / f, 0)) return kNoMemory;
    Tz4ImageInfo& g = reduced->info;
    if (f == 1) {
        // Copied row by row because the source stride may differ from the packed stride of the new
        // image.
        for (int32_t y = 0; y < g.height; ++y) std::copy_n(Row(grey, y), g.width, Row(g, y));
        return 0;
    }
    // One sum per source column used; the nothrow form lets a failure come back as an error code
    // instead of an exception.
    std::unique_ptr<uint16_t[]> sums(new (std::nothrow) uint16_t[static_cast<size_t>(g.width) * f + 1]);
    if (!sums) return kNoMemory;
    switch (f) {
    case 2: ReduceByBlocks<2>(grey, g, sums.get()); break;
    case 3: ReduceByBlocks<3>(grey, g, sums.get()); break;
    case 4: ReduceByBlocks<4>(grey, g, sums.get()); break;
    default: ReduceByBlocks<6>(grey, g, sums.get()); break;
    }
    return 0;
}

// Tries each value t as the last one of the dark class and keeps the t with the largest variance
// between the two classes. An empty image, or one of a single value, gives 0.
int32_t GreyOtsuThreshold(const Tz4ImageInfo& image) {
    uint32_t histogram[256] = {};
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* s = Row(image, y);
        for (int32_t x = 0; x < image.width; ++x) ++histogram[s[x]];
    }
    const auto total = static_cast<float>(static_cast<int64_t>(image.width) * image.height);
    if (total <= 0.0f) return 0;
    float p[256];
    float mean = 0.0f;
    for (int i = 0; i < 256; ++i) {
        p[i] = static_cast<float>(histogram[i]) / total;
        mean += static_cast<float>(i) * p[i];
    }
    float omega = 0.0f, mu = 0.0f, best = 0.0f;
    int32_t threshold = 0;
    for (int t = 0; t < 256; ++t) {
        omega += p[t];
        mu += static_cast<float>(t) * p[t];
        const float spread = omega * (1.0f - omega);
        // When one class is practically empty the divisor nears zero, so such a split is scored 0
        // instead of being divided.
        const float between = spread < 0.00001f ? 0.0f : (mean * omega - mu) * (mean * omega - mu) / spread;
        // The strict comparison keeps the lowest of equal candidates: for a page half 0 and half
        // 255, every t from 0 to 254 scores the same and 0 is returned.
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    return threshold;
}

int32_t BinarizeThickDark(const Tz4ImageInfo& grey, OwnedImage* maskImage, int32_t threshold) {
    const int32_t w = grey.width, h = grey.height;
    if (!maskImage->Allocate(w, h, 1, grey.resX, grey.resY, 0)) return kNoMemory;
    Tz4ImageInfo& mask = maskImage->info;
    // With no dark pixel, or only dark ones (the run along the left edge),
    // nothing is marked.
    if (threshold <= 0 || threshold > 255) return 0;
    // Across: dark runs of 8 or more that a non-dark pixel ends, after the
    // run that touches the left edge.
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = Row(grey, y);
        int32_t x = 0;
        while (x < w && s[x] < threshold) ++x;
        int32_t run = 0;
        for (; x < w; ++x) {
            if (s[x] < threshold) {
                ++run;
                continue;
            }
            // Marks are written only when a lighter pixel ends the run, which is why a run
            // reaching the right edge stays unmarked.
            if (run >= 8)
                for (int32_t k = x - run; k < x; ++k) Mark(mask, k, y);
            run = 0;
        }
    }
    // Down: marks of dark runs of 1 to 7 pixels are cleared. Runs are
    // counted in bytes up to 8 (longer runs only need to be known as long),
    // a row at a time without branches; the rare rows where short runs end
    // are then walked for them.
    std::vector<uint8_t> run, ended;
    try {
        run.assign(static_cast<size_t>(w), 0);
        ended.assign(static_cast<size_t>(w), 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    // Runs are measured on the grey pixels, not on the mask, so clearing marks here cannot alter
    // the length of a later run.
    const auto clearShort = [&](int32_t x, int32_t y, int32_t length) {
        for (int32_t k = y - length; k < y; ++k) Unmark(mask, x, k);
    };
    const auto darkest = static_cast<uint8_t>(threshold - 1);  // threshold is 1..255 here
    uint8_t* r = run.data();
    uint8_t* e = ended.data();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = Row(grey, y);
        uint8_t any = 0;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t length = r[x];
            const bool dark = s[x] <= darkest;
            // The unsigned wrap tests 1..7 in one comparison: length 0 becomes 255 and fails, 7
            // becomes 6 and passes, and the saturated 8 becomes 7 and fails.
            const uint8_t shortEnd = !dark && static_cast<uint8_t>(length - 1) < 7 ? length : 0;
            e[x] = shortEnd;
            any |= shortEnd;
            r[x] = dark ? static_cast<uint8_t>(length + (length < 8)) : 0;
        }
        if (any)
            for (int32_t x = 0; x < w; ++x)
                if (e[x]) clearShort(x, y, e[x]);
    }
    // Runs still open at the bottom edge have no lighter pixel below to end them, so the short
    // ones are cleared here.
    for (int32_t x = 0; x < w; ++x)
        if (r[x] >= 1 && r[x] <= 7) clearShort(x, h, r[x]);
    return 0;
}

// With stopAtFirst false, every component is visited, which leaves the mask holding the large ones
// for the next step; with true, the mask may still hold small ones.
int32_t DecideByComponentSize(Tz4ImageInfo* mask, int32_t* answer, bool stopAtFirst, int32_t longMm,
                              int32_t shortMm) {
    // Integer division comes first: 100 dpi gives 16 pixels, 96 dpi gives 12, and below 25 dpi
    // there is no margin.
    const int32_t mx = 4 * (mask->resX / 25), my = 4 * (mask->resY / 25);
    CABitmapInfo desc{mask->data, mask->size, 1, mask->width, mask->height, mask->stride};
    const int32_t rect[4] = {mx, my, mask->width - 2 * mx, mask->height - 2 * my};
    LabelResult labels{};
    if (LabelBoxesInfo(&desc, rect, &labels) != 0) return kNoMemory;
    // At 100 dpi, 2 mm is 7 and 10 mm is 39. Box edges are inclusive, so dx is one less than the
    // width in pixels, and the smallest passing box is 9 x 41.
    const auto shortSide = static_cast<int32_t>(mask->resX * shortMm / 25.4);
    const auto longSide = static_cast<int32_t>(mask->resX * longMm / 25.4);
    *answer = 1;
    for (int32_t i = 1; i <= labels.count; ++i) {
        const ComponentBox& b = labels.components[i];
        const int32_t dx = b.right - b.left, dy = b.bottom - b.top;
        if ((dx > shortSide && dy > longSide) || (dx > longSide && dy > shortSide)) {
            *answer = 8;
            if (stopAtFirst) break;
            continue;
        }
        // The whole box is cleared, including marks of other components that reach into it.
        for (int32_t y = b.top; y <= b.bottom; ++y)
            for (int32_t x = b.left; x <= b.right; ++x) Unmark(*mask, x, y);
    }
    // Reached after the early break as well, so the labels are released on both paths.
    FreeLabelResult(&labels);
    return 0;
}

// Only sets bits, so half must start out cleared.
void AndReduceBitmap(Tz4ImageInfo* half, const Tz4ImageInfo& mask) {
    for (int32_t y = 0; y < half->height; ++y)
        for (int32_t x = 0; x < half->width; ++x)
            if (Marked(mask, 2 * x, 2 * y) && Marked(mask, 2 * x + 1, 2 * y) && Marked(mask, 2 * x, 2 * y + 1) &&
                Marked(mask, 2 * x + 1, 2 * y + 1))
                Mark(*half, x, y);
}

// Expects halfGrey filled with 255, which stands for "outside". A block mean cannot be mistaken
// for it, because the mask comes from pixels below a threshold of at most 210.
void HalveDarkRegions(const Tz4ImageInfo& halfMask, Tz4ImageInfo* halfGrey, const Tz4ImageInfo& grey,
                      int32_t edgeStep) {
    Tz4ImageInfo& H = *halfGrey;
    const int32_t mr = 4 * (H.resX / 25), mc = 4 * (H.resY / 25);
    if (2 * mr >= H.height || 2 * mc >= H.width) return;
    const auto at = [&](int32_t x, int32_t y) -> uint8_t& { return Row(H, y)[x]; };
    // Two pixels to the left and above are read; below 25 dpi the margins
    // would not keep them inside the image.
    for (int32_t y = std::max(mr, 2); y < H.height - mr; ++y) {
        for (int32_t x = std::max(mc, 2); x < H.width - mc; ++x) {
            if (Marked(halfMask, x, y)) {
                const uint8_t* g0 = Row(grey, 2 * y) + 2 * x;
                const uint8_t* g1 = g0 + grey.stride;
                at(x, y) = static_cast<uint8_t>((g0[0] + g0[1] + g1[0] + g1[1]) / 4);
                const int32_t c = at(x, y);
                // On entering a region, its first pixel is dropped if it is much brighter than the
                // next one in: with edgeStep 15, 200 before 120 becomes 255. This relies on the
                // left and upper neighbours having been handled already, so the scan order
                // matters.
                if (at(x - 2, y) == 255 && at(x - 1, y) - c > edgeStep) at(x - 1, y) = 255;
                if (at(x, y - 2) == 255 && at(x, y - 1) - c > edgeStep) at(x, y - 1) = 255;
            } else {
                // On leaving a region, the last pixel is compared with the one before it in the
                // same way.
                if (at(x - 1, y) != 255 && at(x - 1, y) - at(x - 2, y) > edgeStep) at(x - 1, y) = 255;
                if (at(x, y - 1) != 255 && at(x, y - 1) - at(x, y - 2) > edgeStep) at(x, y - 1) = 255;
            }
        }
    }
}

void MarkTexturedPixels(const Tz4ImageInfo& H, Tz4ImageInfo* halfMask, int32_t variation) {
    static constexpr int8_t kAround[12][2] = {{-1, 0}, {1, 0},  {0, -1}, {0, 1},  {-2, -1}, {-2, 1},
                                              {2, -1}, {2, 1},  {-1, -2}, {1, -2}, {-1, 2},  {1, 2}};
    // The neighbour offsets reach two pixels, so a border of two is left out.
    for (int32_t y = 2; y <= H.height - 3; ++y) {
        for (int32_t x = 2; x <= H.width - 3; ++x) {
            const int32_t c = Row(H, y)[x];
            // Pixels outside the regions, and rim pixels taken out earlier, keep whatever mask bit
            // they had.
            if (c == 255) continue;
            int32_t g = 0;
            for (const auto& d : kAround) {
                const int32_t v = Row(H, y + d[1])[x + d[0]];
                // The jump to 255 at a region's rim is not texture, so a pixel with such a
                // neighbour is judged by its own value alone.
                if (v == 255) {
                    g = 0;
                    break;
                }
                g = std::max(g, std::abs(v - c));
            }
            // With variation 5, a pixel of 40 beside one of 47 stays, while an even area of 40 is
            // cleared. An even 120 stays because it is above 90.
            if (g > variation || c > 90)
                Mark(*halfMask, x, y);
            else
                Unmark(*halfMask, x, y);
        }
    }
}

int32_t CleanThinRuns(Tz4ImageInfo* mask, int32_t minimumRun) {
    Tz4ImageInfo& m = *mask;
    for (int32_t y = 0; y < m.height; ++y)
        CleanLine(
            m.width, minimumRun, [&](int32_t x) { return Marked(m, x, y); }, [&](int32_t x) { Mark(m, x, y); },
            [&](int32_t x) { Unmark(m, x, y); });
    // Works on the result of the pass across, including the gaps that pass filled.
    for (int32_t x = 0; x < m.width; ++x)
        CleanLine(
            m.height, minimumRun, [&](int32_t y) { return Marked(m, x, y); }, [&](int32_t y) { Mark(m, x, y); },
            [&](int32_t y) { Unmark(m, x, y); });
    return 0;
}

int32_t JudgeGrayContent(const int32_t*, const Tz4ImageInfo* grey, int32_t* answer) {
    if (!grey || grey->bitsPerPixel != 8) return kWrongDepth;
    // 1.-3.
    OwnedImage G, M1;
    if (ReduceGrayImage(*grey, &G) != 0) return kNoMemory;
    // The lower bound gives a blank page, whose Otsu value is 0, a usable threshold; the range
    // also stays within the 1..255 that BinarizeThickDark needs.
    const int32_t threshold = std::clamp(GreyOtsuThreshold(G.info), 160, 210);
    if (BinarizeThickDark(G.info, &M1, threshold) != 0) return kNoMemory;
    // 4.
    int32_t rc = DecideByComponentSize(&M1.info, answer, false, 10, 2);
    // An answer of 8 is provisional here; the last size test overwrites it.
    if (rc != 0 || *answer == 1) return rc;
    // 5.
    OwnedImage H, M2;
    const Tz4ImageInfo& g = G.info;
    if (!H.Allocate(g.width / 2, g.height / 2, 8, g.resX / 2, g.resY / 2, 255) ||
        !M2.Allocate(g.width / 2, g.height / 2, 1, g.resX / 2, g.resY / 2, 0))
        return kNoMemory;
    AndReduceBitmap(&M2.info, M1.info);
    HalveDarkRegions(M2.info, &H.info, g, 15);
    MarkTexturedPixels(H.info, &M2.info, 5);
    rc = CleanThinRuns(&M2.info, 3);
    if (rc != 0) return rc;
    // 6.
    return DecideByComponentSize(&M2.info, answer, true, 4, 2);
}

}  // namespace judge
