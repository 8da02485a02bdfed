// Scaling of an image to any size: exact doubling and integer reduction by
// their own rules, bilinear interpolation otherwise.
#include "recognition/barimage/ImpImage.h"

#include "recognition/barimage/ImpException.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// Scales an image into a new one, which Set then takes over. Resize chooses among four helpers by
// comparing the old and new sizes, and Magnify only computes a target size and calls Resize. For
// 1-bit images Sample and Bilinear set black pixels but never clear any, so they depend on Create
// delivering a zeroed image.
constexpr const char* kImpImageResizeUnit = "imp_image_resize";
constexpr LONG kLineBadSize = 36;

// Each entry holds the eight pixels of a byte with every pixel doubled, leftmost first: 0xA0
// becomes 0xCC00.
constexpr std::array<uint16_t, 256> MakeBitDouble() {
    std::array<uint16_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        unsigned v = 0;
        for (int k = 0; k < 8; ++k)
            if (b & (0x80 >> k)) v |= 0xC000u >> (2 * k);
        t[b] = static_cast<uint16_t>(v);
    }
    return t;
}
constexpr auto kBitDouble = MakeBitDouble();

void DoubleBits(const CImpImage& src, CImpImage& dst) {
    // Works on whole source bytes, so an even number of bytes is written per row. Nine source
    // pixels produce 4 bytes although 18 pixels fill only 3; the row's padding must take the
    // fourth.
    const int bytes = (src.xsize + 7) / 8;
    for (int y = 0; y < src.ysize; ++y) {
        const uint8_t* in = src.lp(y);
        uint8_t* out = dst.lp(2 * y);
        for (int i = 0; i < bytes; ++i) {
            const uint16_t v = kBitDouble[in[i]];
            out[2 * i] = static_cast<uint8_t>(v >> 8);
            out[2 * i + 1] = static_cast<uint8_t>(v);
        }
        std::copy(out, out + dst.xbyte, dst.lp(2 * y + 1));
    }
}

void DoubleGrey(const CImpImage& src, CImpImage& dst) {
    const int w = src.xsize;
    const int h = src.ysize;
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = src.lp(y);
        uint8_t* out = dst.lp(2 * y);
        // The even pixels have to be in place first, since each odd one is the mean of its two
        // neighbours in the output. The last pixel has no right neighbour and is repeated: 10, 20
        // becomes 10, 15, 20, 20.
        for (int k = 0; k < w; ++k) out[2 * k] = in[k];
        out[2 * w - 1] = in[w - 1];
        for (int k = 0; k + 1 < w; ++k) out[2 * k + 1] = static_cast<uint8_t>((out[2 * k] + out[2 * k + 2]) >> 1);
    }
    // The bottom row has nothing below it to blend with, so it is a copy of the row above.
    std::copy(dst.lp(2 * h - 2), dst.lp(2 * h - 2) + dst.xbyte, dst.lp(2 * h - 1));
    for (int y = 0; y + 1 < h; ++y) {
        const uint8_t* above = dst.lp(2 * y);
        const uint8_t* below = dst.lp(2 * y + 2);
        uint8_t* out = dst.lp(2 * y + 1);
        for (int x = 0; x < 2 * w; ++x) out[x] = static_cast<uint8_t>((above[x] + below[x]) >> 1);
    }
}

int GetBit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
void SetBit(uint8_t* row, int x) { row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

// Keeps the top left pixel of each kx by ky block and ignores the others, so a black line one
// pixel wide can vanish. Resize calls it only when the size divided by the factor gives the new
// size, which keeps x * kx and y * ky inside the source.
void Sample(const CImpImage& src, CImpImage& dst, int kx, int ky) {
    const int channels = src.bitcnt / 8;
    for (int y = 0; y < dst.ysize; ++y) {
        const uint8_t* in = src.lp(y * ky);
        uint8_t* out = dst.lp(y);
        if (src.bitcnt == 1) {
            for (int x = 0; x < dst.xsize; ++x)
                if (GetBit(in, x * kx)) SetBit(out, x);
        } else {
            for (int x = 0; x < dst.xsize; ++x)
                for (int c = 0; c < channels; ++c) out[x * channels + c] = in[x * kx * channels + c];
        }
    }
}

// Source position and fraction of each output column or row.
struct Step {
    int s;
    bool next;  // the following sample exists
    double f;
};

std::vector<Step> Steps(int outSize, int inSize) {
    std::vector<Step> steps(outSize);
    const double ratio = static_cast<double>(inSize) / outSize;
    int64_t acc = 0;  // y * inSize, kept exact
    for (int i = 0; i < outSize; ++i, acc += inSize) {
        // The integer quotient keeps s exact and below inSize, which the rounded ratio could not
        // guarantee. Going from 3 to 5 samples, output 3 lies at 1.8, so s = 1 and f = 0.8; output
        // 4 lies at 2.4, where no following sample exists.
        const int s = static_cast<int>(acc / outSize);
        steps[i] = {s, s + 1 < inSize, i * ratio - s};
    }
    return steps;
}

void Bilinear(const CImpImage& src, CImpImage& dst) {
    const std::vector<Step> cols = Steps(dst.xsize, src.xsize);
    const std::vector<Step> rows = Steps(dst.ysize, src.ysize);
    const int channels = src.bitcnt == 1 ? 1 : src.bitcnt / 8;
    for (int y = 0; y < dst.ysize; ++y) {
        const Step& r = rows[y];
        const uint8_t* top = src.lp(r.s);
        const uint8_t* bottom = r.next ? src.lp(r.s + 1) : top;
        uint8_t* out = dst.lp(y);
        for (int x = 0; x < dst.xsize; ++x) {
            const Step& c = cols[x];
            for (int ch = 0; ch < channels; ++ch) {
                double tl;
                double tr;
                double bl;
                double br;
                if (src.bitcnt == 1) {
                    tl = GetBit(top, c.s);
                    tr = c.next ? GetBit(top, c.s + 1) : tl;
                    bl = r.next ? GetBit(bottom, c.s) : tl;
                    br = (c.next && r.next) ? GetBit(bottom, c.s + 1) : bl;
                } else {
                    const int i = c.s * channels + ch;
                    tl = top[i];
                    tr = c.next ? top[i + channels] : tl;
                    bl = r.next ? bottom[i] : tl;
                    br = (c.next && r.next) ? bottom[i + channels] : bl;
                }
                // The fractions weight the four surrounding samples, and the added 0.5 turns
                // truncation into rounding. For 1-bit images this makes a pixel black from a blend
                // of one half upwards: a single black top left sample with both fractions 0.25
                // weighs 0.5625 and stays black.
                double v = (1 - r.f) * (tl * (1 - c.f) + tr * c.f) + r.f * (bl * (1 - c.f) + br * c.f) + 0.5;
                int value = std::min(static_cast<int>(v), 255);
                if (src.bitcnt == 1) {
                    if (value != 0) SetBit(out, x);
                } else {
                    out[x * channels + ch] = static_cast<uint8_t>(value);
                }
            }
        }
    }
}

}  // namespace

CImpImage& CImpImage::Resize(int width, int height) {
    if (width < 1 || height < 1 || folder == nullptr || data == nullptr) ImpRaise(IMP_E_PARAM, kLineBadSize, kImpImageResizeUnit);
    if (width == xsize && height == ysize) return *this;
    CImpImage result;
    result.Create(width, height, xdpi, ydpi, bitcnt);
    // These are 0 when a side grows, so the test for at least 1 must come before the divisions by
    // them. From 100 to 33 pixels kx is 3 and 100 / 3 gives 33 again, which allows sampling; for
    // 40 pixels kx is 2, 100 / 2 is 50, and interpolation is used instead.
    const int kx = xsize / width;
    const int ky = ysize / height;
    // Only 1-bit and 8-bit images have a doubling helper; other depths are interpolated.
    const bool doubling = width == 2 * xsize && height == 2 * ysize;
    if (doubling && bitcnt == 1)
        DoubleBits(*this, result);
    else if (doubling && bitcnt == 8)
        DoubleGrey(*this, result);
    else if (kx >= 1 && ky >= 1 && xsize / kx == width && ysize / ky == height)
        Sample(*this, result, kx, ky);
    else
        Bilinear(*this, result);
    return Set(result);
}

CImpImage& CImpImage::Magnify(int n) {
    // The products are formed in 64 bits so that the range test sees the real size. A factor below
    // 1 gives a size below 1 and is raised as an error, while a factor of 1 ends at the equal-size
    // return in Resize.
    const int64_t w = int64_t{n} * xsize;
    const int64_t h = int64_t{n} * ysize;
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) ImpRaise(IMP_E_PARAM, kLineBadSize, kImpImageResizeUnit);
    return Resize(static_cast<int>(w), static_cast<int>(h));
}
