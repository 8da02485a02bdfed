// Zebra-line erase: every period-th line of a deskew-and-crop scan was read
// under another exposure; it is replaced by the interpolation of its
// neighbours, except at edges, where the zebra sample itself is kept,
// scaled by the local brightness ratio.
#include "minidriver/zimrasti/ImageCorrector.h"

#include <vector>

namespace zimrasti {
namespace {

inline uint8_t EdgeClass(int d) { return d < -48 ? 1 : d > 48 ? 2 : 0; }

// Vertical classes of the sample at `p` (in zebra line z), lines `step` apart.
void ClassifyVerticalEdges(const uint8_t* p, ptrdiff_t step, uint8_t v[5]) {
    auto r = [&](int k) { return static_cast<int>(p[k * step]); };
    v[0] = EdgeClass(r(-1) - r(-3));
    v[1] = EdgeClass(4 * r(0) - r(-2));
    v[2] = EdgeClass(r(1) - r(-1));
    v[3] = EdgeClass(r(2) - 4 * r(0));
    v[4] = EdgeClass(r(3) - r(1));
}

// Mean brightness ratio of the neighbour lines over the zebra line around
// sample j (samples n bytes apart), at most 6.
double NeighbourRatio(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, int64_t j, int64_t count,
                      uint32_t n) {
    double sum = 0;
    int k = 0;
    const int64_t lo = j - 15 < 0 ? 0 : j - 15, hi = j + 15 >= count ? count - 1 : j + 15;
    for (int64_t x = lo; x <= hi; ++x) {
        const int c = cur[x * n];
        if (!c) continue;
        sum += static_cast<double>(prev[x * n]) / c;
        ++k;
        if (next) {
            sum += static_cast<double>(next[x * n]) / c;
            ++k;
        }
    }
    if (!k) return 6.0;
    const double r = sum / k;
    return r < 6.0 ? r : 6.0;
}

}  // namespace

void CImageCorrector::SetZebraRecord(const ImageCorrectionParams& p, const ScanImageDesc& target) {
    zebra.enabled = 1;
    zebra.period = 4;
    zebra.allChannels = 1;
    zebra.firstLine = p.zebraStart >= 0 ? static_cast<uint32_t>(p.zebraStart)
                                        : (target.xres <= 300 || target.type == 5 ? 2u : 3u);
}

void CImageCorrector::EraseZebraLinesSimple(uint8_t* image, const ScanImageDesc& d) {
    const uint32_t n = d.type == 5 ? 3 : 1, L = d.bytesPerLine;
    const bool every = n == 1 || zebra.allChannels;
    // A zebra line 0 has no line above it and keeps its samples.
    for (uint32_t z = zebra.firstLine ? zebra.firstLine : zebra.period; z < d.lines; z += zebra.period) {
        uint8_t* cur = image + static_cast<size_t>(z) * L;
        const uint8_t* above = cur - L;
        const uint8_t* below = z + 1 < d.lines ? cur + L : nullptr;
        const uint32_t stepBytes = every ? 1 : 3;
        for (uint32_t i = 0; i < d.width * n; i += stepBytes)
            cur[i] = below ? static_cast<uint8_t>((above[i] + below[i]) >> 1) : above[i];
    }
    DumpImageTiff(image, d, "EraseZebra.tif");
}

void CImageCorrector::EraseZebraLines(uint8_t* image, const ScanImageDesc& d) {
    if (!image || !zebra.period || d.width < 5) return;
    const uint32_t n = d.type == 5 ? 3 : 1, L = d.bytesPerLine, W = d.width, H = d.lines;
    const uint32_t bytes = W * n;
    std::vector<uint8_t> base, cls;
    try {
        base.resize(bytes);
        cls.resize(bytes);
    } catch (...) {
        EraseZebraLinesSimple(image, d);
        return;
    }
    const uint32_t channels = n == 3 ? (zebra.allChannels ? 3 : 1) : 1;
    for (uint32_t z = zebra.firstLine ? zebra.firstLine : zebra.period; z < H; z += zebra.period) {
        uint8_t* cur = image + static_cast<size_t>(z) * L;
        const uint8_t* prev = cur - L;
        const bool last = z + 1 == H;
        const uint8_t* next = last ? nullptr : cur + L;
        if (last) {
            for (uint32_t i = 0; i < bytes; ++i) {
                const int v = (prev[i] + 4 * cur[i]) >> 1;
                base[i] = static_cast<uint8_t>(v >= 255 ? 255 : v);
            }
        } else {
            for (uint32_t i = 0; i < bytes; ++i) base[i] = static_cast<uint8_t>((prev[i] + next[i]) >> 1);
        }
        // Horizontal classes from the same channel's neighbours.
        std::fill(cls.begin(), cls.end(), 0);
        for (uint32_t i = n; i + n < bytes; ++i) cls[i] = EdgeClass(4 * cur[i + n] - 4 * cur[i - n]);
        const bool vertical = z > 4 && z + 4 < H;
        for (uint32_t j = 2; j + 2 < W; ++j) {
            for (uint32_t c = 0; c < channels; ++c) {
                const uint32_t i = j * n + c;
                bool keep = (cls[i - 2 * n] == 1 || cls[i - n] == 1) && (cls[i + n] == 2 || cls[i + 2 * n] == 2);
                if (!keep && vertical) {
                    uint8_t v[5];
                    ClassifyVerticalEdges(cur + i, static_cast<ptrdiff_t>(L), v);
                    keep = (v[0] == 1 || v[1] == 1) && (v[3] == 2 || v[4] == 2);
                }
                if (!keep) continue;
                const double ratio = NeighbourRatio(prev + c, cur + c, next ? next + c : nullptr, j, W, n);
                const double s = cur[i] * ratio;
                base[i] = static_cast<uint8_t>(s > 255.0 ? 255 : static_cast<int>(s));
            }
        }
        std::copy(base.begin(), base.end(), cur);
    }
}

}  // namespace zimrasti
