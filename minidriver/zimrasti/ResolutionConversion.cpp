// Resolution conversion: resize to a resolution or by factors, remap
// through coordinate maps, and the merging of 600-dpi grey lines that stand
// in for 300 or 400 dpi.
#include "minidriver/zimrasti/ImageCorrector.h"

#include "platform/imgprim/Ipp.h"

#include <cmath>

namespace zimrasti {
namespace {

// Rounds up so that a partly covered pixel or line still gets a place in the output: 301 * 0.5 =
// 150.5 gives 151, while an exact 150.0 stays 150.
uint32_t CeilProduct(uint32_t v, double f) {
    const double p = v * f;
    const double whole = std::floor(p);
    return static_cast<uint32_t>(p > whole ? whole + 1 : whole);
}

}  // namespace

// Scales the whole source image into a new buffer laid out as `out` says. The factors and `out`
// must agree, since nothing here derives one from the other. Type 2 runs as one channel and other
// types as three. The caller owns the result and releases it with FreeImage; nullptr means bad
// input, no memory or a failed resize.
uint8_t* CImageCorrector::ResizeByFactors(const uint8_t* image, const ScanImageDesc& d, double xf, double yf,
                                          const ScanImageDesc& out) const {
    if (!image || !out.width || !out.lines || !d.width || !d.lines) return nullptr;
    // Widened to 64 bits before the multiplication, so a large page cannot wrap round to a small
    // allocation.
    uint8_t* img = AllocImage(static_cast<uint64_t>(out.bytesPerLine) * out.lines);
    if (!img) return nullptr;
    const IppiSize size{static_cast<int32_t>(d.width), static_cast<int32_t>(d.lines)};
    const IppiRect roi{0, 0, size.width, size.height};
    const IppiSize dst{static_cast<int32_t>(out.width), static_cast<int32_t>(out.lines)};
    const IppStatus st =
        (d.type == 2 ? ippiResize_8u_C1R : ippiResize_8u_C3R)(image, size, static_cast<int32_t>(d.bytesPerLine), roi,
                                                              img, static_cast<int32_t>(out.bytesPerLine), dst, xf, yf,
                                                              IPPI_INTER_CUBIC);
    if (st != 0) {
        FreeImage(img);
        return nullptr;
    }
    return img;
}

// `out` works both ways: on entry its xres and yres name the target, and on success it receives
// the full descriptor of the new image. From 600 by 400 dpi to 400 by 400, xf is 0.667 and yf is
// 1, so a width of 4960 becomes 3307 and the line count stays.
uint8_t* CImageCorrector::ResizeToResolution(const uint8_t* image, const ScanImageDesc& d, ScanImageDesc& out) const {
    if (!d.xres || !d.yres || !out.xres || !out.yres) return nullptr;
    const double xf = static_cast<double>(out.xres) / d.xres, yf = static_cast<double>(out.yres) / d.yres;
    ScanImageDesc o = d;
    o.xres = out.xres;
    o.yres = out.yres;
    o.width = CeilProduct(d.width, xf);
    o.lines = CeilProduct(d.lines, yf);
    // Rows carry no padding: at 8 bits, 3307 pixels take 3307 bytes in grey and 9921 in colour.
    o.bytesPerLine = d.bits * o.width / 8 * (d.type == 5 ? 3 : 1);
    uint8_t* img = ResizeByFactors(image, d, xf, yf, o);
    // A failed resize leaves the caller's descriptor as it was.
    if (img) out = o;
    return img;
}

// Builds each output pixel from the source position that xMap and yMap hold for it, interpolating
// between neighbours. Both maps have width * lines floats, and lineBytes is the output's row
// pitch. The result belongs to the caller, as with ResizeByFactors.
uint8_t* CImageCorrector::RemapImage(const uint8_t* image, const ScanImageDesc& d, const float* xMap,
                                     const float* yMap, uint32_t width, uint32_t lines, uint32_t lineBytes) const {
    if (!image || !xMap || !yMap || !width || !lines) return nullptr;
    uint8_t* img = AllocImage(static_cast<uint64_t>(lineBytes) * lines);
    if (!img) return nullptr;
    const IppiSize size{static_cast<int32_t>(d.width), static_cast<int32_t>(d.lines)};
    // Map rows are packed floats, so the step is 4 bytes per output pixel.
    const int32_t mapStep = static_cast<int32_t>(width * 4);
    const IppStatus st = (d.type == 2 ? ippiRemap_8u_C1R : ippiRemap_8u_C3R)(
        image, size, static_cast<int32_t>(d.bytesPerLine), IppiRect{0, 0, size.width, size.height}, xMap, mapStep,
        yMap, mapStep, img, static_cast<int32_t>(lineBytes), IppiSize{static_cast<int32_t>(width), static_cast<int32_t>(lines)},
        IPPI_INTER_LINEAR);
    if (st != 0) {
        FreeImage(img);
        return nullptr;
    }
    return img;
}

// Merges lines in place and returns how many remain; the buffer keeps its size and the caller must
// lower its line count. Lines that do not fill a last group are dropped: in mode 1, 7 lines give
// 3. `lines` is handed back only when nothing is merged.
uint32_t CImageCorrector::AverageLines(uint8_t* buffer, uint32_t byteCount, uint32_t lines, uint32_t lineLength) {
    if (!buffer || !lineLength) return lines;
    const uint32_t n = byteCount / lineLength;
    if (downConvert == 1) {
        for (uint32_t k = 0; k < n / 2; ++k) {
            const uint8_t* a = buffer + static_cast<size_t>(2 * k) * lineLength;
            const uint8_t* b = a + lineLength;
            uint8_t* o = buffer + static_cast<size_t>(k) * lineLength;
            // Writing over the source works because the output line never runs ahead of the pair
            // being read; at k = 0 it is line a itself, whose sample is read first.
            for (uint32_t i = 0; i < lineLength; ++i) o[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
        }
        return n / 2;
    }
    if (downConvert == 2) {
        for (uint32_t k = 0; k < n / 3; ++k) {
            const uint8_t* l0 = buffer + static_cast<size_t>(3 * k) * lineLength;
            const uint8_t* l1 = l0 + lineLength;
            const uint8_t* l2 = l1 + lineLength;
            uint8_t* o0 = buffer + static_cast<size_t>(2 * k) * lineLength;
            uint8_t* o1 = o0 + lineLength;
            // o0 may be l0 itself (k = 0) and o1 overlaps l1 then: both
            // outputs of a sample are computed before either is written.
            for (uint32_t i = 0; i < lineLength; ++i) {
                // Two lines replace three, each weighting its nearer outer line double: samples
                // 30, 60 and 90 give 40 and 80. At k = 1, o1 is the same line as l0, so here too
                // both values must exist before the writes.
                const uint32_t v0 = (l1[i] + 2u * l0[i]) / 3, v1 = (l1[i] + 2u * l2[i]) / 3;
                o0[i] = static_cast<uint8_t>(v0);
                o1[i] = static_cast<uint8_t>(v1);
            }
        }
        return n / 3 * 2;
    }
    return lines;
}

// Merges lines vertically, then resizes horizontally if the two resolutions now differ. With
// downConvert 1, 600 dpi becomes 600 * 1 / 2 = 300; with 2 it becomes 600 * 2 / 3 = 400.
bool CImageCorrector::ConvertDownTo300or400(uint8_t*& image, ScanImageDesc& d, DnCCorners* corners) {
    if (downConvert < 1) return true;
    d.lines = AverageLines(image, d.bytesPerLine * d.lines, d.lines, d.bytesPerLine);
    d.yres = static_cast<uint16_t>(d.yres * downConvert / (downConvert + 1));
    if (corners)
        for (int32_t& v : corners->xy) v = v * downConvert / (downConvert + 1);
    if (d.xres != d.yres) {
        ScanImageDesc o = d;
        o.xres = d.yres;
        o.yres = d.yres;
        if (uint8_t* img = ResizeToResolution(image, d, o)) {
            // The old buffer goes only once its replacement exists, and image and descriptor
            // change together, so a failed resize still leaves a matching pair.
            FreeImage(image);
            image = img;
            d = o;
        }
    }
    return true;
}

}  // namespace zimrasti
