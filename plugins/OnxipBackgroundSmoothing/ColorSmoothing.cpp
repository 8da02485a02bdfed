/*
 * Turns the analysed clusters into an output image. onxColorSmoothing runs the analysis and then
 * takes one of two routes. The colour route replaces a pixel by its cluster's representative
 * colour, or by white for the main cluster, if its whole 3 x 3 neighbourhood fits the cluster's
 * box. The binarization route first builds a table of allowed channel spread per luma, which also
 * sets the cluster flags, then blurs the image and puts the source back wherever a neutral pixel
 * is near. Up to 64 clusters are tested together as bits of one word.
 */
#include "plugins/OnxipBackgroundSmoothing/ColorSmoothing.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Time.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstring>

namespace bg_smoothing {

namespace {

constexpr uint32_t kDetail = 64;
constexpr uint32_t kDump = 128;
// Clusters that the bit-mask passes handle at once; longer lists take the
// pixel-by-pixel tests.
constexpr size_t kMaskClusters = 64;

// The row number is widened before the multiplication, so the byte offset is not computed in 32
// bits.
const uint8_t* Row(const RgbImage& img, int32_t y) { return img.data + static_cast<std::ptrdiff_t>(y) * img.step; }
uint8_t* Row(const RgbTarget& img, int32_t y) { return img.data + static_cast<std::ptrdiff_t>(y) * img.step; }

bool InBox(const uint8_t* p, const ColorCluster& c) {
    return p[0] >= c.rMin && p[0] <= c.rMax && p[1] >= c.gMin && p[1] <= c.gMax && p[2] >= c.bMin && p[2] <= c.bMax;
}

// Bit i of lut[channel][value] is set when cluster i's box holds the value
// in that channel; the three ANDed give the boxes that hold a pixel.
struct BoxBits {
    uint64_t lut[3][256] = {};
    // Clusters past the 64th get no bit, so callers check the list size before they rely on the
    // masks. A box whose min exceeds its max sets no bit in that channel and matches nothing.
    explicit BoxBits(const std::vector<ColorCluster>& clusters) {
        for (size_t i = 0; i < clusters.size() && i < kMaskClusters; ++i) {
            const ColorCluster& c = clusters[i];
            const int32_t lo[3] = {c.rMin, c.gMin, c.bMin}, hi[3] = {c.rMax, c.gMax, c.bMax};
            for (int ch = 0; ch < 3; ++ch)
                for (int32_t v = std::max(0, lo[ch]); v <= std::min(255, hi[ch]); ++v) lut[ch][v] |= uint64_t{1} << i;
        }
    }
    // Example: R bits 101, G bits 110 and B bits 111 leave 100, so only cluster 2 holds the pixel.
    uint64_t Of(const uint8_t* p) const { return lut[0][p[0]] & lut[1][p[1]] & lut[2][p[2]]; }
};

void LogClusters(const std::vector<ColorCluster>& clusters) {
    if ((OnxLogGetMask() & kDetail) == 0) return;
    for (size_t i = 0; i < clusters.size(); ++i) {
        const ColorCluster& c = clusters[i];
        OnxLog(kDetail, "ColorSmoothing Cluster[ ]: (No=%d elements=%d Ymin=%d Smin=%d Yrpr=%d Srpr=%d FLG=%d)",
               static_cast<int>(i + 1), c.elements, c.yMin, c.sMin, c.yRpr, c.sRpr, c.flg);
        OnxLog(kDetail, "ColorSmoothing Cluster[R]: (min=%d rpr=%d max=%d)", c.rMin, c.rRpr, c.rMax);
        OnxLog(kDetail, "ColorSmoothing Cluster[G]: (min=%d rpr=%d max=%d)", c.gMin, c.gRpr, c.gMax);
        OnxLog(kDetail, "ColorSmoothing Cluster[B]: (min=%d rpr=%d max=%d)", c.bMin, c.bRpr, c.bMax);
    }
}

// Writes every pixel with the representative colour of its first
// qualifying cluster (white for the cluster `white`), or copies it.
void Flatten(const RgbImage& src, const std::vector<ColorCluster>& clusters, const RgbTarget& dst, int32_t white) {
    // A cluster qualifies if the pixel and its neighbours lie in its box and the pixel passes
    // MatchesChannelOrder. A white index of -1 matches no cluster, because negative choices are
    // copied first.
    const int32_t w = src.width, h = src.height;
    const auto put = [&](uint8_t* d, const uint8_t* s, int64_t chosen) {
        if (chosen < 0) {
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        } else if (chosen == white) {
            d[0] = d[1] = d[2] = 255;
        } else {
            const ColorCluster& c = clusters[static_cast<size_t>(chosen)];
            d[0] = static_cast<uint8_t>(c.rRpr), d[1] = static_cast<uint8_t>(c.gRpr), d[2] = static_cast<uint8_t>(c.bRpr);
        }
    };
    // This slow path applies the same tests in the same list order as the mask path below, so a
    // change to one must be made in the other.
    if (clusters.size() > kMaskClusters) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = Row(src, y) + 3 * x;
                int64_t chosen = -1;
                for (size_t i = 0; i < clusters.size() && chosen < 0; ++i)
                    if (InBox(p, clusters[i]) && NeighboursInBox(p, x, y, w, h, src.step, clusters[i]) &&
                        MatchesChannelOrder(p, clusters[i]))
                        chosen = static_cast<int64_t>(i);
                put(Row(dst, y) + 3 * x, p, chosen);
            }
        return;
    }
    const BoxBits bits(clusters);
    // For each row: the boxes that hold a pixel and its left and right
    // neighbours; three such rows give the boxes of the 3 x 3 window.
    std::vector<uint64_t> rows[3];
    for (auto& r : rows) r.assign(static_cast<size_t>(w), 0);
    const auto fill = [&](int32_t y, std::vector<uint64_t>& out) {
        const uint8_t* s = Row(src, y);
        // Places outside the image count as all ones, so they rule out no cluster; NeighboursInBox
        // gets the same effect by skipping them.
        uint64_t prev = ~uint64_t{0}, cur = bits.Of(s);
        for (int32_t x = 0; x < w; ++x) {
            const uint64_t next = x + 1 < w ? bits.Of(s + 3 * (x + 1)) : ~uint64_t{0};
            out[static_cast<size_t>(x)] = prev & cur & next;
            prev = cur, cur = next;
        }
    };
    // At the start of each turn of the loop below, rows[1] holds row y and rows[2] holds row y +
    // 1, if there is one.
    fill(0, rows[1]);
    if (h > 1) fill(1, rows[2]);
    for (int32_t y = 0; y < h; ++y) {
        const uint64_t* above = y > 0 ? rows[0].data() : nullptr;
        const uint64_t* here = rows[1].data();
        const uint64_t* below = y + 1 < h ? rows[2].data() : nullptr;
        const uint8_t* s = Row(src, y);
        uint8_t* d = Row(dst, y);
        for (int32_t x = 0; x < w; ++x) {
            uint64_t cand = here[x];
            if (above) cand &= above[x];
            if (below) cand &= below[x];
            int64_t chosen = -1;
            while (cand) {
                // The lowest set bit is the earliest cluster in the list, which keeps the first
                // match in charge; the loop condition guarantees a set bit.
                const int i = __builtin_ctzll(cand);
                if (MatchesChannelOrder(s + 3 * x, clusters[static_cast<size_t>(i)])) {
                    chosen = i;
                    break;
                }
                // Drops the lowest set bit, so 1100 becomes 1000 and the next cluster is tried.
                cand &= cand - 1;
            }
            put(d + 3 * x, s + 3 * x, chosen);
        }
        // The two swaps move the rows up by one and hand the oldest buffer to rows[2] to be filled
        // again.
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
        if (y + 2 < h) fill(y + 2, rows[2]);
    }
}

// 1 when the pixel counts as neutral by the separation table.
inline uint8_t PixelRule(const uint8_t* p, const int32_t* table) {
    const int32_t mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
    // The weights add up to 1000, so the index stays within 0..255. A pixel (200, 190, 180) has
    // spread 20 and luma 191, and is neutral if table[191] is above 20.
    return mx - mn < table[(299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000] ? 1 : 0;
}

}  // namespace

// The centre pixel is not tested, so the caller checks it with InBox. The bounds test comes before
// the read, so nothing outside the image is touched.
bool NeighboursInBox(const uint8_t* pixel, int32_t x, int32_t y, int32_t w, int32_t h, int32_t step,
                     const ColorCluster& cluster) {
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if ((dx == 0 && dy == 0) || x + dx < 0 || x + dx >= w || y + dy < 0 || y + dy >= h) continue;
            if (!InBox(pixel + static_cast<std::ptrdiff_t>(dy) * step + 3 * dx, cluster)) return false;
        }
    return true;
}

// Checks that the pixel's channels rank like those of the representative colour, but only where
// that colour differs by more than 8. For (200, 180, 175) the pixel needs R >= G, while G and B
// may stand in either order.
bool MatchesChannelOrder(const uint8_t* pixel, const ColorCluster& c) {
    const int32_t r = c.rRpr, g = c.gRpr, b = c.bRpr;
    int top, mid, bot;
    if (r >= g && g >= b) top = 0, mid = 1, bot = 2;
    else if (r >= b && b >= g) top = 0, mid = 2, bot = 1;
    else if (g >= r && r >= b) top = 1, mid = 0, bot = 2;
    else if (g >= b && b >= r) top = 1, mid = 2, bot = 0;
    else if (b >= r && r >= g) top = 2, mid = 0, bot = 1;
    else top = 2, mid = 1, bot = 0;
    const int32_t rpr[3] = {r, g, b};
    return (rpr[top] - rpr[mid] <= 8 || pixel[top] >= pixel[mid]) &&
           (rpr[mid] - rpr[bot] <= 8 || pixel[mid] >= pixel[bot]);
}

void SmoothToRepresentative(const RgbImage& src, const std::vector<ColorCluster>& clusters, const RgbTarget& dst) {
    LogClusters(clusters);
    Flatten(src, clusters, dst, -1);
}

void SmoothMainToWhite(const RgbImage& src, const RgbTarget& dst, const std::vector<ColorCluster>& clusters,
                       int32_t main) {
    Flatten(src, clusters, dst, main);
}

// Fills the table with the spread below which a pixel of each luma counts as neutral, and sets
// each cluster's flag from it. It must run before SmoothForBinarization, which reads both.
int32_t BuildSeparationLUT(std::vector<ColorCluster>& clusters, int32_t table[256], int32_t sensitivity) {
    // 1.
    int32_t samples = 0, yMinLow = 255, yRprLow = 255, yRprHigh = 0;
    for (const ColorCluster& c : clusters) {
        samples += c.elements;
        yMinLow = std::min(yMinLow, c.yMin);
        yRprLow = std::min(yRprLow, c.yRpr);
        yRprHigh = std::max(yRprHigh, c.yRpr);
    }
    OnxLog(kDetail, "ColorSmoothing Separation Clusters[samples=%d |Ymin min=%d |Yrpr min=%d max=%d]", samples,
           yMinLow, yRprLow, yRprHigh);
    // 2.
    const int32_t s = sensitivity;
    // Limits the effect of the sensitivity to -6.25..25, with positive values four times as
    // strong: 40 gives 20 and -40 gives -5.
    const double b = s > 50 ? 25.0 : s < -50 ? -6.25 : s > 0 ? s / 2.0 : s < 0 ? s / 8.0 : 0.0;
    // 3.
    const int32_t base = yRprHigh <= 140 ? static_cast<int32_t>(0.5 * yRprHigh + 50) : yRprHigh - 20;
    // Luma above this gets a slice of 0 and is never neutral. The two base formulas meet at 140,
    // where both give 120. A highest luma of 240 gives 220 at sensitivity 0 and 247 at 50.
    const int32_t yTop = std::clamp(static_cast<int32_t>((b + 200) * base / 200), 32, 255);
    // 4.
    const int32_t sTop = yTop > 128 ? static_cast<int32_t>((255 - yTop) * 2 * 0.1) : static_cast<int32_t>(yTop * 2 * 0.1);
    // 5.
    const double f = yMinLow / 1280.0;
    // These are the slices at luma 0 and 128. At a lowest luma of 64, f is 0.05, so both branches
    // agree there and the slices do not jump.
    int32_t s0, s128;
    if (yMinLow <= 64) {
        s0 = static_cast<int32_t>((b / 1000 + 0.1 + f) * 255);
        s128 = static_cast<int32_t>((b / 250 + 0.35 + f) * 255);
    } else {
        s0 = static_cast<int32_t>((b / 1000 + 0.15) * 255);
        s128 = static_cast<int32_t>((b / 250 + 0.4) * 255);
    }
    OnxLog(kDetail, "ColorSmoothing Separation Consts  [Ytop=%d S0=%d S128=%d Stop=%d]", yTop, s0, s128, sTop);
    // 6.
    for (int32_t y = 0; y < 256; ++y) {
        // The slice runs in a straight line from s0 to s128, then down to sTop at yTop. With s0 =
        // 38, s128 = 102, sTop = 7 and yTop = 220, luma 64 gives 70 and luma 174 gives 54. The
        // last branch is reached only if yTop exceeds 128, so its divisor is never 0.
        if (y > yTop) table[y] = 0;
        else if (y <= 128) table[y] = (s0 * (128 - y) + s128 * y) / 128;
        else table[y] = (sTop * (y - 128) + s128 * (yTop - y)) / (yTop - 128);
    }
    if (OnxLogGetMask() & kDump) {
        OnxLogDump(kDump, table, 64 * sizeof(int32_t), "ColorSmoothing SliceLUT S=LUT[Y]:[0]");
        for (int k = 1; k < 4; ++k)
            OnxLogDump(kDump, table + 64 * k, 64 * sizeof(int32_t), "ColorSmoothing SliceLUT          [%d]", k);
    }
    // 7.
    for (ColorCluster& c : clusters) c.flg = c.sRpr < table[std::clamp(c.yRpr, 0, 255)] ? 1 : 0;
    return 0;
}

int32_t SmoothForBinarization(const RgbImage& src, const std::vector<ColorCluster>& clusters, const RgbTarget& dst,
                              const int32_t table[256]) {
    const int32_t w = src.width, h = src.height;
    // 1.
    LogClusters(clusters);
    // With a single cluster the boxes are not used, and each pixel is judged by the table alone.
    const bool byPixel = clusters.size() <= 1;
    if (byPixel)
        OnxLog(kDetail, "ColorSmoothing Clusters number=%d [By pixel mode on]", static_cast<int>(clusters.size()));
    // 2.
    const int32_t mw = w + 4, mh = h + 4;
    // The mask has a margin of two on each side, so the 5 x 5 window below needs no bounds tests.
    void* block = nullptr;
    const int32_t rc = OnxipCommonAllocMem(&block, static_cast<uint32_t>(mw) * static_cast<uint32_t>(mh));
    if (rc != ONXIP_OK) return rc;
    auto* mask = static_cast<uint8_t*>(block);
    // The margin is read later but not written, so it must start as 0, meaning not neutral.
    std::memset(mask, 0, static_cast<size_t>(mw) * mh);
    // 3. Clusters that hold samples, in list order; their flags.
    const BoxBits bits(clusters);
    uint64_t counted = 0;
    for (size_t i = 0; i < clusters.size() && i < kMaskClusters; ++i)
        if (clusters[i].elements != 0) counted |= uint64_t{1} << i;
    const bool masks = clusters.size() <= kMaskClusters;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = Row(src, y);
        uint8_t* m = mask + static_cast<std::ptrdiff_t>(y + 2) * mw + 2;
        for (int32_t x = 0; x < w; ++x, s += 3) {
            int64_t found = -1;
            if (!byPixel) {
                if (masks) {
                    const uint64_t in = bits.Of(s) & counted;
                    if (in) found = __builtin_ctzll(in);
                } else {
                    for (size_t i = 0; i < clusters.size() && found < 0; ++i)
                        if (clusters[i].elements != 0 && InBox(s, clusters[i])) found = static_cast<int64_t>(i);
                }
            }
            // A pixel inside a box takes its cluster's flag, even if its own spread would say
            // otherwise; PixelRule decides for pixels outside every box.
            m[x] = found >= 0 ? static_cast<uint8_t>(clusters[static_cast<size_t>(found)].flg == 1)
                              : PixelRule(s, table);
        }
    }
    // 4.
    if (w > 4 && h > 4)
        OnxipShareSmooth24(Row(src, 2) + 6, src.step, Row(dst, 2) + 6, dst.step, w - 4, h - 4, kOnxipShareMask5x5);
    // 5. A neutral pixel within two pixels keeps the source.
    std::vector<uint8_t> column(static_cast<size_t>(mw));
    // This must come after the blur, because it copies source pixels over the blurred ones.
    for (int32_t y = 0; y < h; ++y) {
        // Mask rows y .. y + 4 hold the window rows y - 2 .. y + 2.
        const uint8_t* m0 = mask + static_cast<std::ptrdiff_t>(y) * mw;
        // Each entry ORs five mask rows, so ORing five neighbouring entries covers the full 5 x 5
        // window. Entries x to x + 4 stand for image columns x - 2 to x + 2.
        for (int32_t x = 0; x < mw; ++x)
            column[static_cast<size_t>(x)] = m0[x] | m0[x + mw] | m0[x + 2 * mw] | m0[x + 3 * mw] | m0[x + 4 * mw];
        const uint8_t* s = Row(src, y);
        uint8_t* d = Row(dst, y);
        const bool innerRow = y >= 2 && y <= h - 3;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* c = column.data() + x;
            const bool neutral = c[0] | c[1] | c[2] | c[3] | c[4];
            // The blur does not write the two-pixel frame, so the frame is copied from the source.
            // If width or height is 4 or less, every pixel counts as frame.
            if (neutral || !innerRow || x < 2 || x > w - 3) std::memcpy(d + 3 * x, s + 3 * x, 3);
        }
    }
    // 6.
    OnxipCommonFreeMem(block);
    return 0;
}

// Returns 0 when dst is written. If the analysis finds no cluster it returns 3 with dst untouched,
// and the caller must not use that buffer as an image. With binarization set, mainToWhite has no
// effect.
int32_t onxColorSmoothing(const RgbImage& src, int32_t level, bool mainToWhite, bool binarization,
                          int32_t sensitivity, const RgbTarget& dst) {
    // 1.
    const plat::DWORD start = plat::GetTickCount();
    std::vector<ColorCluster> clusters;
    int32_t main = 0;
    const int32_t rc = ColorAnalysis(src, &main, level, binarization, &clusters);
    if (rc != 0) return rc;
    // 2.
    const plat::DWORD analysed = plat::GetTickCount();
    plat::OutputDebugFormat("ColorAnalysis took %u ms\n", static_cast<unsigned>(analysed - start));
    // 3.
    if (binarization) {
        int32_t table[256];
        // The call also writes the flags into clusters, so it cannot be moved behind the
        // smoothing.
        BuildSeparationLUT(clusters, table, sensitivity);
        return SmoothForBinarization(src, clusters, dst, table);
    }
    if (mainToWhite)
        SmoothMainToWhite(src, dst, clusters, main);
    else
        SmoothToRepresentative(src, clusters, dst);
    // 4.
    plat::OutputDebugFormat("SmoothingProcess_xx took %u ms\n", static_cast<unsigned>(plat::GetTickCount() - analysed));
    return 0;
}

}  // namespace bg_smoothing
