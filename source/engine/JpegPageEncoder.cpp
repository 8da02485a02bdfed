// The JPEG page encoder. The 48 quantisation tables are made at compile time
// from the example tables of the JPEG standard (Annex K), scaled per level;
// an encode fills one properties record and runs the library once, so a
// page costs no allocation here beyond the codec's own.
#include "source/engine/JpegPageEncoder.h"

#include "platform/ijl/Ijl.h"

#include <array>
#include <cstring>

namespace {

using Table = std::array<uint8_t, 64>;

// The example tables in natural (row-major) order.
constexpr uint8_t kLuminanceBase[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24, 40,  57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87,  103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr uint8_t kChrominanceBase[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Natural position of each zigzag index.
constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Scale factors of levels 1-7 (level 0 is level 4) in hundredths.
constexpr int kScaleSet0[8] = {50, 200, 150, 100, 50, 30, 10, 3};
// Used when chroma is subsampled. Each factor is larger than its counterpart in set 0, so the same
// level quantises more coarsely here; entry 0 repeats entry 4 in both sets.
constexpr int kScaleSet1[8] = {200, 510, 375, 275, 200, 105, 40, 25};

// Walks the zigzag index and fetches the base value from its natural position, so the result is
// already in the order the encoder copies out. At 200 hundredths, t[2] takes base[8] = 12 and
// becomes (2400 + 50) / 100 = 24.
constexpr Table Scaled(const uint8_t (&base)[64], int hundredths) {
    Table t{};
    for (int k = 0; k < 64; ++k) {
        int v = (base[kZigzag[k]] * hundredths + 50) / 100;
        // The clamp must come before the cast: chrominance 99 at 510 gives 505, which a byte would
        // wrap to 249 instead of 255. At the fine end, 16 at 3 rounds to 0, and a zero divisor
        // cannot quantise, so 2 is the floor.
        t[k] = static_cast<uint8_t>(v < 2 ? 2 : (v > 255 ? 255 : v));
    }
    return t;
}

struct LevelPair {
    Table luminance;
    Table chrominance;
};

// The level is the array index, with no remapping at lookup; level 0 therefore has its own copy of
// the level 4 tables.
constexpr std::array<LevelPair, 8> MakeSet(const int (&scales)[8]) {
    std::array<LevelPair, 8> set{};
    for (int level = 0; level < 8; ++level)
        set[level] = {Scaled(kLuminanceBase, scales[level]), Scaled(kChrominanceBase, scales[level])};
    return set;
}

// Sets 1 and 2 are equal: one copy serves both.
constexpr std::array<LevelPair, 8> kSet0 = MakeSet(kScaleSet0);
constexpr std::array<LevelPair, 8> kSet1 = MakeSet(kScaleSet1);

// The JFIF APP0 segment right after the start marker.
void FixJfifHeader(uint8_t* jpeg, uint32_t length, uint32_t xResolution, uint32_t yResolution) {
    // The highest byte written is index 19, hence the minimum of 20. A stream that does not open
    // with the start marker and APP0 directly after it is left unchanged.
    if (length < 20 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[2] != 0xFF || jpeg[3] != 0xE0) return;
    jpeg[11] = 1;
    jpeg[12] = 2;
    jpeg[13] = 1;
    // Densities are big-endian 16-bit values: 300 is stored as 1, 44. Bits above the low 16 are
    // dropped.
    jpeg[14] = static_cast<uint8_t>(xResolution >> 8);
    jpeg[15] = static_cast<uint8_t>(xResolution);
    jpeg[16] = static_cast<uint8_t>(yResolution >> 8);
    jpeg[17] = static_cast<uint8_t>(yResolution);
    // Thumbnail width and height of zero: no thumbnail data follows in the segment.
    jpeg[18] = 0;
    jpeg[19] = 0;
}

}  // namespace

int GetJpegQuantTables(uint32_t level, const uint8_t** luminance, uint32_t* luminanceLength,
                       const uint8_t** chrominance, uint32_t* chrominanceLength, uint8_t kind, int force) {
    if (level > 7 || !luminance || !luminanceLength || !chrominance || !chrominanceLength) return 0;
    // Changes only the local copy, so the caller's sampling kind for EncodeJpeg is not affected by
    // force.
    if (force) kind = kJpegSampling444;
    const bool subsampled = kind == kJpegSampling422 || kind == kJpegSampling411;
    const LevelPair& pair = subsampled ? kSet1[level] : kSet0[level];
    *luminance = pair.luminance.data();
    *chrominance = pair.chrominance.data();
    *luminanceLength = kJpegQuantTableLength;
    *chrominanceLength = kJpegQuantTableLength;
    return 1;
}

int EncodeJpeg(uint32_t width, uint32_t height, uint32_t bitsPerPixel, int32_t quality, uint32_t xResolution,
               uint32_t yResolution, const uint8_t* pixels, uint8_t* output, uint32_t* outputSize,
               const char* fileName, uint8_t kind, const uint8_t* luminance, const uint8_t* chrominance,
               const plat::IJL_HUFFTABLE* huffman) {
    // These checks precede ijlInit, so their early returns have nothing to release.
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) return -1;
    if (bitsPerPixel == 1) return plat::IJL_INVALID_JPEG_PROPERTIES;
    if (!fileName && !outputSize) return plat::IJL_INVALID_JPEG_PROPERTIES;

    plat::JPEG_CORE_PROPERTIES props;
    int32_t result = plat::ijlInit(&props);
    if (result != plat::IJL_OK) return result;

    props.DIBBytes = const_cast<uint8_t*>(pixels);  // only read by a write
    props.DIBWidth = static_cast<int32_t>(width);
    props.DIBHeight = static_cast<int32_t>(height);
    props.JPGWidth = static_cast<int32_t>(width);
    props.JPGHeight = static_cast<int32_t>(height);
    props.jquality = quality;
    props.jfif_app0_units = 1;
    props.jfif_app0_Xdensity = static_cast<int32_t>(xResolution);
    props.jfif_app0_Ydensity = static_cast<int32_t>(yResolution);
    if (fileName) {
        props.JPGFile = fileName;
    } else {
        props.JPGBytes = output;
        // Carries the capacity in; after a successful write the same field holds the length
        // produced.
        props.JPGSizeBytes = *outputSize;
    }
    // Rows must follow each other directly: a 24-bit row 101 pixels wide takes 303 bytes, not the
    // 304 of a DIB row.
    props.DIBPadBytes = 0;
    // Grey has no chroma to subsample, so kind is ignored here.
    if (bitsPerPixel == 8) {
        props.DIBChannels = 1;
        props.DIBColor = plat::IJL_G;
        props.JPGChannels = 1;
        props.JPGColor = plat::IJL_G;
        props.JPGSubsampling = plat::IJL_NONE;
    } else {
        props.DIBChannels = 3;
        props.DIBColor = plat::IJL_RGB;
        props.JPGChannels = 3;
        props.JPGColor = plat::IJL_YCBCR;
        // An unknown kind falls through to no subsampling, matching the set 0 choice in
        // GetJpegQuantTables.
        props.JPGSubsampling = kind == kJpegSampling411   ? plat::IJL_411
                               : kind == kJpegSampling422 ? plat::IJL_422
                                                          : plat::IJL_NONE;
    }
    // One missing table replaces both, so a caller's table is never paired with a default one.
    if (!luminance || !chrominance) {
        luminance = kSet0[4].luminance.data();
        chrominance = kSet0[4].chrominance.data();
    }
    props.use_external_qtables = 1;
    // Copies 64 bytes from each pointer without reordering; a caller's own tables must be that
    // long and in zigzag order.
    std::memcpy(props.quantLuminance, luminance, kJpegQuantTableLength);
    std::memcpy(props.quantChrominance, chrominance, kJpegQuantTableLength);
    // Null members keep the library's standard tables: the built-in defaults.
    props.use_external_htables = 1;
    // A non-null huffman must point to four entries.
    for (int i = 0; i < 4; ++i) props.rawhufftables[i] = huffman ? huffman[i] : plat::IJL_HUFFTABLE{nullptr, nullptr};

    result = plat::ijlWrite(&props, fileName ? plat::IJL_JFILE_WRITEWHOLEIMAGE : plat::IJL_JBUFF_WRITEWHOLEIMAGE);
    // On failure *outputSize keeps the caller's capacity. A file written by name skips the header
    // patch and has only the density fields set above.
    if (result == plat::IJL_OK && !fileName) {
        *outputSize = props.JPGSizeBytes;
        FixJfifHeader(output, props.JPGSizeBytes, xResolution, yResolution);
    }
    // Reached after a failed write too, so the codec's state is released either way; the write's
    // result is the one returned.
    plat::ijlFree(&props);
    return result;
}
