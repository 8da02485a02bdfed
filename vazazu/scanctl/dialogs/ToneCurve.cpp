// The tone curves and the sample pictures of the Color page.
#include "vazazu/scanctl/dialogs/ToneCurve.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/ToneRecords.h"

#include "platform/base/Bitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Turns the Color page's tone settings into three lookup tables and runs a sample picture through
// them. MakeSampleImage, which MakeBuiltInSample also uses, fills one block with a header and
// pixel rows, and the SampleImage methods read sizes and row addresses out of it. BuildToneTables
// computes the curve once per input level and ApplyToneTables only looks values up, so tables must
// be rebuilt after a setting or ToneEndpointsFree changes.
constexpr size_t kHeaderBytes = sizeof(plat::BITMAPINFOHEADER);

// Reads the header in place, so the block must already hold kHeaderBytes; Width and Height test
// Empty first for that reason.
const plat::BITMAPINFOHEADER& Header(const std::vector<BYTE>& block) {
    return *reinterpret_cast<const plat::BITMAPINFOHEADER*>(block.data());
}

}  // namespace

int ComputeToneValue(int x, int brightness, int shadow, int contrast, int highlight, int gamma) {
    return ToneCurveLevel(ToneEndpointsFree != 0, x, brightness, shadow, contrast, highlight, gamma);
}

// Without per-colour settings all three tables come out identical from colour 0, which is why
// ApplyToneTables can use table 0 alone for grey.
void BuildToneTables(const ToneValues& v, WORD mode, int colourSelect, bool brightnessReversed, ToneTables& tables) {
    const bool perColour = mode == 6 || mode == 7 || (mode == 5 && colourSelect == 1);
    const bool binary = !(mode == 2 || (mode >= 5 && mode <= 8));
    const int threshold = v.threshold == 0 ? 128 : v.threshold;
    for (int i = 0; i < 3; ++i) {
        const int c = perColour ? i : 0;
        // A stored 128 becomes (256 - 128) * 100 / 255 = 50, the neutral value. Mirrored, a stored
        // 1 gives 100 and a stored 255 gives 0.
        const int brightness = (brightnessReversed ? v.brightness[c] : 256 - v.brightness[c]) * 100 / 255;
        const int contrast = v.contrast[c] * 100 / 255;
        for (int j = 0; j < 256; ++j) {
            const int level = ComputeToneValue(j, brightness, v.shadow[c], contrast, v.highlight[c], v.gamma[c]);
            tables[i][j] = static_cast<BYTE>(binary ? (level >= threshold ? 0xFF : 0) : level);
        }
    }
}

LONG SampleImage::Width() const { return Empty() ? 0 : Header(block).biWidth; }
LONG SampleImage::Height() const { return Empty() ? 0 : Header(block).biHeight; }
size_t SampleImage::Stride() const { return DibStride(Width(), 24); }
BYTE* SampleImage::Rows() { return block.data() + kHeaderBytes; }
const BYTE* SampleImage::Rows() const { return block.data() + kHeaderBytes; }

size_t DibStride(LONG width, int bitCount) {
    // Five pixels at 24 bits: 120 + 31 = 151, / 32 = 4, * 4 = 16 bytes for 15 used.
    return (static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32 * 4;
}

bool MakeSampleImage(const plat::BITMAPINFOHEADER& h, const BYTE* bits, SampleImage* sample) {
    if (!sample || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 0x8000 || std::abs(h.biHeight) > 0x8000) return false;
    const LONG width = h.biWidth;
    const LONG height = std::abs(h.biHeight);
    const size_t stride = DibStride(width, 24);
    std::vector<BYTE> block;
    try {
        // Zero filling leaves the row padding, and the whole picture when bits is null, black.
        block.assign(stride * static_cast<size_t>(height) + kHeaderBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    plat::BITMAPINFOHEADER out{};
    out.biSize = kHeaderBytes;
    out.biWidth = width;
    out.biHeight = height;
    out.biPlanes = 1;
    out.biBitCount = 24;
    out.biCompression = plat::BI_RGB;
    out.biSizeImage = static_cast<DWORD>(height * width * 3);
    std::memcpy(block.data(), &out, sizeof out);
    BYTE* rows = block.data() + kHeaderBytes;
    const int bpp = h.biBitCount;
    if (bits && (bpp == 16 || bpp == 24 || bpp == 32)) {
        const size_t sourceStride = DibStride(width, bpp);
        for (LONG y = 0; y < height; ++y) {
            // The sample is bottom-up: a top-down source is read from its end.
            const LONG from = h.biHeight > 0 ? y : height - 1 - y;
            const BYTE* s = bits + static_cast<size_t>(from) * sourceStride;
            BYTE* d = rows + static_cast<size_t>(y) * stride;
            switch (bpp) {
            case 16:
                for (LONG x = 0; x < width; ++x, s += 2, d += 3) {
                    const unsigned v = s[0] | (s[1] << 8);
                    // Each 5-bit part moves to the top of its byte, so full intensity 31 becomes
                    // 248, not 255. For v = 0x03E0 only green is set: 0x03E0 >> 2 = 0xF8.
                    d[0] = static_cast<BYTE>((v & 0x1F) * 8);
                    d[1] = static_cast<BYTE>((v >> 2) & 0xF8);
                    d[2] = static_cast<BYTE>((v >> 7) & 0xF8);
                }
                break;
            case 24: std::memcpy(d, s, static_cast<size_t>(width) * 3); break;
            default:
                for (LONG x = 0; x < width; ++x, s += 4, d += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2];
                break;
            }
        }
    }
    // The sample changes only here, after everything has succeeded, so bits may point into the
    // sample's old block.
    sample->block.swap(block);
    return true;
}

void ApplyToneTables(const BYTE* source, BYTE* destination, size_t stride, LONG rows, const ToneTables& t, bool colour) {
    // Counts whole pixels over the padding too: a 3-pixel row has stride 12 and so 4 pixels, still
    // inside the row.
    const size_t pixels = stride / 3;
    for (LONG y = 0; y < rows; ++y) {
        const BYTE* s = source + static_cast<size_t>(y) * stride;
        BYTE* d = destination + static_cast<size_t>(y) * stride;
        if (colour) {
            for (size_t x = 0; x < pixels; ++x, s += 3, d += 3) {
                // DIB pixels are stored blue, green, red while the tables run red, green, blue,
                // hence the crossed indexes.
                d[0] = t[2][s[0]];
                d[1] = t[1][s[1]];
                d[2] = t[0][s[2]];
            }
        } else {
            for (size_t x = 0; x < pixels; ++x, s += 3, d += 3) {
                const BYTE v = t[0][(s[0] + s[1] + s[2]) / 3];
                d[0] = d[1] = d[2] = v;
            }
        }
    }
}

void MakeBuiltInSample(SampleImage* sample) {
    constexpr LONG kSide = 200;
    plat::BITMAPINFOHEADER h{};
    h.biSize = kHeaderBytes;
    h.biWidth = kSide;
    h.biHeight = -kSide;  // drawn top-down here
    h.biPlanes = 1;
    h.biBitCount = 24;
    const size_t stride = DibStride(kSide, 24);
    std::vector<BYTE> bits(stride * kSide);
    static constexpr BYTE kBands[6][3] = {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}, {255, 0, 255}};
    for (LONG y = 0; y < kSide; ++y) {
        BYTE* row = bits.data() + static_cast<size_t>(y) * stride;
        for (LONG x = 0; x < kSide; ++x) {
            BYTE* p = row + 3 * x;
            if (y < kSide / 2) {
                p[0] = p[1] = p[2] = static_cast<BYTE>(x * 255 / (kSide - 1));
            } else {
                // Columns 0-33 take band 0 and 34 starts band 1 (34 * 6 / 200 = 1). The bytes are
                // blue, green, red, so the bands run red, yellow, green, cyan, blue, magenta.
                const BYTE* band = kBands[x * 6 / kSide];
                // Falls from 255 at row 100 to 57 at row 199, so it never goes negative.
                const int shade = 255 - (y - kSide / 2) * 2;  // darker towards the bottom
                for (int c = 0; c < 3; ++c) p[c] = static_cast<BYTE>(band[c] * shade / 255);
            }
        }
    }
    // The negative height makes this call flip the rows into the sample's bottom-up order.
    MakeSampleImage(h, bits.data(), sample);
}
