// The black-and-white page of a colour side (tone table, grey weights, the
// gray-to-mono library) and the erasing of the sheet's printed band.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/carrierip/Detection.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/SideAnalysis.h"
#include "imaging/carrierip/UniteImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Widening y before the multiplication keeps the row offset from overflowing 32 bits on large
// images.
inline const uint8_t* Row(const CABitmap& b, int32_t y) { return b.bits + static_cast<ptrdiff_t>(y) * b.stride; }
inline uint8_t* Row(CABitmap& b, int32_t y) { return b.bits + static_cast<ptrdiff_t>(y) * b.stride; }

// Grey rows of a 24-bit image through the optional table; red is byte 0
// when format is 0, else byte 2.
void GreyRows(const UniteImage& side, const uint8_t* table, uint8_t* grey) {
    const bool bgr = side.format != 0;
    for (int32_t y = 0; y < side.height; ++y) {
        const uint8_t* s = side.bits + static_cast<ptrdiff_t>(y) * side.stride;
        uint8_t* d = grey + static_cast<ptrdiff_t>(y) * side.width;
        for (int32_t x = 0; x < side.width; ++x, s += 3) {
            uint32_t b0 = s[0], b1 = s[1], b2 = s[2];
            // The table acts on each channel before weighting, not on the finished grey.
            if (table) b0 = table[b0], b1 = table[b1], b2 = table[b2];
            // The weights add up to 256, so the shift keeps white at 255; pure red gives 77 * 255
            // >> 8 = 76.
            d[x] = static_cast<uint8_t>(bgr ? (77 * b2 + 150 * b1 + 29 * b0) >> 8 : (77 * b0 + 150 * b1 + 29 * b2) >> 8);
        }
    }
}

}  // namespace

// Returns 1 when table was filled and 0 when it was left untouched, in which case the caller must
// not read it. A null tone falls back to the settings file, whereas a tone with gamma10 0 means no
// table, whatever its levels.
int32_t makeGammaTable(const ToneParam* tone, uint8_t* table) {
    if (!tone) {
        const int32_t v = readEngineInt("COMMON", "COLOR_TO_MONO_GAMMA", 0);
        if (v == 0) return 0;
        BuildGammaTable(v, table);
        return 1;
    }
    if (tone->gamma10 == 0) return 0;
    uint8_t g[256];
    BuildGammaTable(tone->gamma10, g);
    const int32_t lo = tone->lowLevel, hi = tone->highLevel;
    // Over the full range the level stretch changes nothing, so the gamma curve is used directly.
    if (lo == 0 && hi == 255) {
        std::memcpy(table, g, 256);
        return 1;
    }
    for (int32_t i = 0; i < 256; ++i) {
        int32_t s;
        // Testing lo >= hi first also keeps the division below from dividing by zero. With lo 20
        // and hi 220, input 120 gives 255 * 100 / 200 = 127, and the gamma curve is then read at
        // 127.
        if (lo >= hi || i <= lo) s = 0;
        else if (i >= hi) s = 255;
        else s = 255 * (i - lo) / (hi - lo);
        table[i] = g[s];
    }
    return 1;
}

// On 0 the caller owns the library's image in mono and must hand it back with CallReleaseMono.
int32_t convertColorToMono(const UniteImage& side, UniteImage* mono, const uint8_t* table) {
    const size_t bytes = static_cast<size_t>(side.width) * static_cast<size_t>(side.height + 8);
    // At least one byte is requested, since malloc(0) may return null and would look like a lack
    // of memory.
    std::unique_ptr<uint8_t, decltype(&std::free)> grey(static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1)),
                                                        &std::free);
    if (!grey) return -2;
    UniteImage g = side;
    g.bits = grey.get();
    g.bitsPerPixel = 8;
    g.stride = side.width;
    g.imageSize = side.height * side.width;
    GreyRows(side, table, grey.get());
    *mono = UniteImage{};
    int32_t block[8] = {};
    // A library that cannot be bound gives -1 and so also ends as -2.
    if (CallGrayToMono(&g, block, mono, &block[4]) < 0) return -2;
    mono->format = side.format;
    return 0;
}

// Copies the library's image into the page's own memory, so the library's can be released at once.
int32_t makeMonoPage(CABitmap* page, const CABitmap& side, const ToneParam* tone) {
    uint8_t table[256];
    const bool withTable = makeGammaTable(tone, table) == 1;
    UniteImage source{};
    FillUniteImage(&source, side);
    UniteImage mono{};
    if (convertColorToMono(source, &mono, withTable ? table : nullptr) != 0) return kCsNoMemory;
    int32_t rc = 0;
    if (page->Create(mono.width, mono.height, mono.bitsPerPixel) != 0) {
        rc = kCsNoMemory;
    } else {
        // The two strides may differ in padding; the shorter one stays inside both rows.
        const size_t rowBytes = static_cast<size_t>(std::min(page->stride, mono.stride));
        for (int32_t y = 0; y < mono.height; ++y)
            std::memcpy(Row(*page, y), mono.bits + static_cast<ptrdiff_t>(y) * mono.stride, rowBytes);
        page->xDpi = static_cast<uint16_t>(mono.xDpi);
        page->yDpi = static_cast<uint16_t>(mono.yDpi);
    }
    // Reached when Create failed too, so the library's image is not leaked.
    CallReleaseMono(&mono, nullptr, &mono, nullptr);
    return rc;
}

int32_t eraseCarrierSheetBand(BitmapHolder holder, controlInf record) {
    CABitmap& page = *holder.bitmap;
    if (page.bitsPerPixel != 1) return kCsBadParameter;
    const double xk = page.xDpi / 25.4, yk = page.yDpi / 25.4;
    ABRect top;
    // At 300 dpi, 51 mm gives rows 0 to 602.
    top.Set(0, 0, page.width - 1, static_cast<int32_t>(51 * yk));
    CABitmap t;
    if (t.Crop(page, top) != 0) return kCsNoMemory;
    const int32_t wt = t.width, ht = t.height;
    const std::vector<int32_t> counts = RowCounts(t);
    int32_t f = 0, g = 0;
    // f is the first row filled to at least 40% of the width, g the fullest row from there down.
    for (int32_t y = 0; y < ht; ++y)
        if (counts[y] >= 0.4 * wt) {
            f = y;
            int32_t best = 0;
            for (int32_t z = y; z < ht; ++z)
                if (counts[z] > best) best = counts[z], g = z;
            break;
        }
    // Looks for the emptiest row between f and g. If no row reached 40%, or f is itself the
    // fullest, v stays -1 and the page is left unchanged.
    int32_t v = -1, lowest = counts.empty() ? 0 : counts[static_cast<size_t>(g)];
    for (int32_t y = f; y < g; ++y)
        if (counts[y] < lowest) lowest = counts[y], v = y;
    if (v < 0) return kCsBadInput;
    const int32_t s = v + static_cast<int32_t>(0.5 * yk);
    if (s < 0) return kCsBadInput;

    // At 300 dpi these are 35, 70, 47 and 165 pixels.
    const int32_t shortRun = static_cast<int32_t>(3 * yk), longRun = static_cast<int32_t>(6 * yk);
    const int32_t kept = static_cast<int32_t>(4 * yk), m = static_cast<int32_t>(14 * xk);
    const auto inner = [&](int32_t x) -> int {
        if (record.kindOfProc == 1) return m < x && x < wt - m;
        if (record.kindOfProc == 2 && record.basePointPos == 1) return x > m;
        if (record.kindOfProc == 2 && record.basePointPos == 2) return x < wt - m;
        return -1;
    };
    // The -1 depends on the record alone, so one test covers all columns; later it would count as
    // true.
    if (inner(0) < 0) return kCsBadParameter;
    std::vector<int32_t> end(static_cast<size_t>(wt), 0);
    for (int32_t x = 0; x + 1 < wt; ++x) {
        const uint32_t bit = 0x80u >> (x & 7);
        const int32_t byte = x >> 3;
        // Follows the runs of set pixels down the column. Runs under 3 mm are passed over and the
        // search goes on below them; the first longer run ends it.
        for (int32_t i = s; i < ht;) {
            if (!(Row(t, i)[byte] & bit)) {
                ++i;
                continue;
            }
            int32_t e = i;
            while (e + 1 < ht && (Row(t, e + 1)[byte] & bit)) ++e;
            end[x] = e;
            const int32_t len = e - i + 1;
            if (len < shortRun) {
                if (ht - e - 1 < shortRun) break;
                i = e + 1;
                continue;
            }
            // A run over 6 mm away from the side margins is cut only to 4 mm past its start, so
            // the rest survives: at 300 dpi a run from row 60 is erased to row 107.
            if (len > longRun && inner(x)) end[x] = i + kept;
            break;
        }
    }
    // Clears each column from the top row down, including what lies above the search start.
    for (int32_t x = 0; x < page.width; ++x) {
        const int32_t last = x < wt ? std::min(end[x], page.height - 1) : 0;
        const uint8_t keep = static_cast<uint8_t>(~(0x80u >> (x & 7)));
        for (int32_t y = 0; y <= last; ++y) Row(page, y)[x >> 3] &= keep;
    }
    return 0;
}
