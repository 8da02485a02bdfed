// Segment rearrangement (the sensor's three segments of three chips each,
// read out in parallel from their right ends) and the chip-joint correction.
#include "minidriver/zimrasti/ImageCorrector.h"

#include "platform/base/GlobalMemory.h"

#include <cstdlib>
#include <cstring>

namespace zimrasti {

// The block comes zero-filled (GPTR) and must go back through FreeImage. A size of 0 is raised to
// 1, so null means failure alone: more than 2^34 bytes asked for, or no memory.
uint8_t* AllocImage(uint64_t n) {
    if (n == 0) n = 1;
    if (n > (uint64_t{1} << 34)) return nullptr;
    return static_cast<uint8_t*>(plat::GlobalAlloc(plat::GPTR, static_cast<size_t>(n)));
}

void FreeImage(void* p) {
    if (p) plat::GlobalFree(p);
}

namespace {

// One plane of colour data: three segments written from their right ends,
// `apart` pixels apart, into byte `byte` of 3-byte pixels; with gaps one
// interpolated pixel goes in before triples a and 2a of each segment.
void ColourPlane(const uint8_t* in, uint8_t* out, int64_t right, int64_t apart, uint32_t a, int byte, bool gaps) {
    // Input comes in triples with one sample for each segment: in[0] right, in[1] middle, in[2]
    // left. The output pointers run leftwards, so the samples of a segment land mirrored against
    // their read order.
    uint8_t* r = out + right * 3 + byte;
    uint8_t* m = r - apart * 3;
    uint8_t* l = m - apart * 3;
    const uint32_t n = 3 * a;
    for (uint32_t j = 0; j < n; ++j, in += 3) {
        // The inserted pixel is the mean of this triple and the one before it, in[-3] to in[-1]; j
        // is at least a here, so that earlier triple exists.
        if (gaps && (j == a || j == 2 * a)) {
            *r = static_cast<uint8_t>((in[0] + in[-3]) >> 1);
            *m = static_cast<uint8_t>((in[1] + in[-2]) >> 1);
            *l = static_cast<uint8_t>((in[2] + in[-1]) >> 1);
            r -= 3, m -= 3, l -= 3;
        }
        *r = in[0];
        *m = in[1];
        *l = in[2];
        r -= 3, m -= 3, l -= 3;
    }
}

void GreyPlane(const uint8_t* in, uint8_t* out, int64_t right, int64_t apart, uint32_t a, bool gaps) {
    uint8_t* r = out + right;
    uint8_t* m = r - apart;
    uint8_t* l = m - apart;
    const uint32_t n = 3 * a;
    for (uint32_t j = 0; j < n; ++j, in += 3) {
        if (gaps && (j == a || j == 2 * a)) {
            *r-- = static_cast<uint8_t>((in[0] + in[-3]) >> 1);
            *m-- = static_cast<uint8_t>((in[1] + in[-2]) >> 1);
            *l-- = static_cast<uint8_t>((in[2] + in[-1]) >> 1);
        }
        *r-- = in[0];
        *m-- = in[1];
        *l-- = in[2];
    }
}

}  // namespace

void CImageCorrector::RearrangeColor(const uint8_t* raw, uint8_t* out, uint32_t outLength) const {
    const uint32_t a = chipWidth, pixels = outLength / 3;
    // The segments are laid against the right end: with exactly 9 * a pixels they start at 9a - 1,
    // 6a - 1 and 3a - 1 and fill the line down to pixel 0. A longer line keeps its extra left
    // pixels untouched.
    if (pixels < 9 * a || a == 0) return;
    for (int k = 0; k < 3; ++k)
        ColourPlane(raw + planeOffsets[k] * 3u, out, pixels - 1, 3 * a, a, 2 - k, false);
}

void CImageCorrector::RearrangeColorWithGaps(const uint8_t* raw, uint8_t* out, uint32_t outLength) const {
    const uint32_t a = chipWidth, pixels = outLength / 3;
    if (pixels < 9 * a + 8 || a == 0) return;
    // A segment now takes 3a + 2 pixels and a seam one more, which makes the distance 3a + 3 and
    // the minimum 3 * (3a + 2) + 2 = 9a + 8. For a = 2 and 26 pixels the segments cover 25..18,
    // 16..9 and 7..0, and the seams are 17 and 8.
    const int64_t right = pixels - 1, apart = 3 * a + 3;
    for (int k = 0; k < 3; ++k) ColourPlane(raw + planeOffsets[k] * 3u, out, right, apart, a, 2 - k, true);
    // The seams between the segments take the mean of their neighbours.
    for (int64_t seam : {right - apart + 1, right - 2 * apart + 1})
        for (int c = 0; c < 3; ++c)
            out[seam * 3 + c] = static_cast<uint8_t>((out[(seam + 1) * 3 + c] + out[(seam - 1) * 3 + c]) >> 1);
}

void CImageCorrector::RearrangeGray(const uint8_t* raw, uint8_t* out, uint32_t outLength) const {
    const uint32_t a = chipWidth;
    if (outLength < 9 * a || a == 0) return;
    GreyPlane(raw, out, outLength - 1, 3 * a, a, false);
}

void CImageCorrector::RearrangeGrayWithGaps(const uint8_t* raw, uint8_t* out, uint32_t outLength) const {
    const uint32_t a = chipWidth;
    if (outLength < 9 * a + 8 || a == 0) return;
    const int64_t right = outLength - 1, apart = 3 * a + 3;
    // Must run before the seams are filled, since they average the segment pixels on either side.
    GreyPlane(raw, out, right, apart, a, true);
    for (int64_t seam : {right - apart + 1, right - 2 * apart + 1})
        out[seam] = static_cast<uint8_t>((out[seam + 1] + out[seam - 1]) >> 1);
}

void CImageCorrector::CorrectChipJoints(uint8_t* image, const ScanImageDesc& d) const {
    const uint32_t n = d.type == 5 ? 3 : 1, W = d.width, H = d.lines, L = d.bytesPerLine, a = chipWidth;
    if (!image || W < 3 || H == 0 || a == 0) return;
    const int mode = d.xres == 600 ? pelletMode600 : pelletMode300;
    const int m = d.xres == 600 ? 2 : 1;
    const size_t size = static_cast<size_t>(L) * H;
    uint8_t* copy = AllocImage(size);
    if (!copy) return;
    // Samples are read from the copy so that a line already corrected does not feed the window of
    // the next one.
    std::memcpy(copy, image, size);
    // 9 samples give rank 4 and 15 give rank 7, so the search below takes the 4th or the 7th
    // smallest sample.
    const int count = 3 * (2 * m + 1), rank = count / 2;
    for (uint32_t y = 0; y < H; ++y) {
        const uint8_t* row = copy + static_cast<size_t>(y) * L;
        uint8_t* dst = image + static_cast<size_t>(y) * L;
        for (uint32_t k = 1; k * a < W; ++k) {
            // Joints are counted from the right end. With W = 20 and a = 4, k runs from 1 to 4 and
            // P is 15, 11, 7 and 3.
            const int64_t P = static_cast<int64_t>(W) - 1 - static_cast<int64_t>(k * a);
            if (P < m || P + m >= static_cast<int64_t>(W)) continue;
            for (uint32_t c = 0; c < n; ++c) {
                const int s = row[P * n + c], sl = row[(P - 1) * n + c], sr = row[(P + 1) * n + c];
                int t = k == 3 ? 100 : 80;
                if ((polarity != 0 && s > 70 && sl > 70 && sr > 70) || (polarity == 0 && s < 186 && sl < 186 && sr < 186))
                    t = 120;
                // A step of t or more to either neighbour leaves the pixel as it is, which keeps
                // strong edges in the picture.
                if (!(std::abs(s - sl) < t && std::abs(s - sr) < t)) continue;
                int v;
                // The first and last line lack a neighbour line, so the pixel is blended within
                // its own: s = 100, sl = 90 and sr = 98 give 388 >> 2 = 97.
                if (y == 0 || y + 1 == H) {
                    v = (2 * s + sl + sr) >> 2;
                } else {
                    uint16_t hist[256] = {};
                    int lo = 255, hi = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        const uint8_t* r = copy + static_cast<size_t>(y + dy) * L;
                        for (int dx = -m; dx <= m; ++dx) {
                            const int q = r[(P + dx) * n + c];
                            ++hist[q];
                            lo = q < lo ? q : lo;
                            hi = q > hi ? q : hi;
                        }
                    }
                    if (hi - lo > 180) {
                        v = (2 * s + sl + sr) >> 2;
                    } else {
                        int seen = 0;
                        v = lo;
                        for (int q = lo; q <= hi; ++q) {
                            seen += hist[q];
                            if (seen >= rank) {
                                v = q;
                                break;
                            }
                        }
                    }
                }
                // Mode 2 writes 0 in place of the computed value, but still just at pixels that
                // passed the step test.
                dst[P * n + c] = mode == 2 ? 0 : static_cast<uint8_t>(v);
            }
        }
    }
    FreeImage(copy);
}

}  // namespace zimrasti
