// The stream and side model of multi-stream scanning: the types that name
// where a capability container lives (device, side, or one image stream of a
// side, capability set and pixel type), how the mode fields of the data
// source address them, and virtual stream ids as camera lists write them.
//
// The operations over these live in CTWAINDS_Vondra (StreamModel.cpp).
#pragma once

#include <cstdint>

// Where a container lives: 0 device-wide, 1 front side, 2 back side,
// 3..20 one stream = 3 + 6 * capset + 3 * side + pixel.
enum TARGET_STREAM : int32_t {
    TARGET_DEVICE = 0,
    TARGET_FRONT = 1,
    TARGET_BACK = 2,
    TARGET_STREAM_FIRST = 3,
    TARGET_STREAM_LAST = 20,
};

// Pixel type of a stream (equal to TWPT_BW, TWPT_GRAY, TWPT_RGB).
enum COLOR_MODE : int32_t {
    COLOR_MODE_BW = 0,
    COLOR_MODE_GRAY = 1,
    COLOR_MODE_RGB = 2,
};

// Which of the three capability sets of a side and pixel type is meant.
enum CAPSET_MODE : int32_t {
    CAPSET_MODE_0 = 0,
    CAPSET_MODE_1 = 1,
    CAPSET_MODE_2 = 2,
};

// Which side a read or write of the mode fields addresses.
enum INDIVIDUAL_MODE : int32_t {
    INDIVIDUAL_BOTH = 0,
    INDIVIDUAL_FRONT = 1,
    INDIVIDUAL_BACK = 2,
};

// Which sides are scanned.
enum SETTING_MODE : int32_t {
    SETTING_FRONT = 0,
    SETTING_BACK = 1,
    SETTING_BOTH = 2,
};

// Which container map is meant: as a lookup argument 0 is the map the source
// is set to now; as the stored value 0 is plain paper.
enum FEEDMEDIA_TYPE : int32_t {
    FEEDMEDIA_CURRENT = 0,
    FEEDMEDIA_NORMAL = 1,
    FEEDMEDIA_CARRIERSHEET = 2,
};

// Multi-image output of a side.
enum MULTIIMAGE_MODE : int32_t {
    MULTIIMAGE_OFF = 0,
    MULTIIMAGE_SINGLE = 1,           // selected, but the side delivers one image
    MULTIIMAGE_CAMERAORDER = 2,      // explicit ordered camera list
    MULTIIMAGE_AUTO_BW_COLOR = 3,    // automatic colour: bitonal or colour
    MULTIIMAGE_AUTO_GRAY_COLOR = 4,  // greyscale or colour
    MULTIIMAGE_AUTO_BW_GRAY = 5,     // bitonal or greyscale
    MULTIIMAGE_AUTO_ANY = 6,         // any of the three
    MULTIIMAGE_COLORBYLENGTH = 7,    // automatic colour by length (sets 0 and 1)
};

// Progress of the first camera enabling of a side.
enum CAMERAFIRSTENABLED_STATE : int32_t {
    CAMERAFIRST_NONE = 0,
    CAMERAFIRST_SWITCHED = 1,
    CAMERAFIRST_ABSORBED = 2,
};

// Group of a capability id.
enum CAP_GOURP : int32_t {
    CAP_GROUP_DEVICE = 0,
    CAP_GROUP_SIDE = 1,
    CAP_GROUP_STREAM = 2,
};

// Virtual stream ids: pixel type plus the base of its capability set.
inline constexpr uint16_t VSTREAM_CAPSET0 = 0x0000;
inline constexpr uint16_t VSTREAM_CAPSET1 = 0x8000;
inline constexpr uint16_t VSTREAM_CAPSET2 = 0x8100;
inline constexpr uint16_t VSTREAM_PIXELMASK = 0x7EFF;
inline constexpr uint16_t VSTREAM_NONE = 0x9000;

// The streams of one side, in the order every visit of a side uses.
inline constexpr int32_t kFrontStreams[9] = {3, 4, 5, 9, 10, 11, 15, 16, 17};
inline constexpr int32_t kBackStreams[9] = {6, 7, 8, 12, 13, 14, 18, 19, 20};

// The stream of a capability set, side (0 front, 1 back) and pixel type.
constexpr int32_t StreamOf(int capset, int side, int pixel) { return 3 + 6 * capset + 3 * side + pixel; }

// Pixel bit of a stream: 1 bitonal, 2 greyscale, 4 colour (4 for any stream
// that is not a bitonal or greyscale one).
constexpr uint16_t PixelBitOfStream(int32_t stream) {
    if (stream >= TARGET_STREAM_FIRST && stream <= TARGET_STREAM_LAST) {
        const int pixel = (stream - TARGET_STREAM_FIRST) % 3;
        if (pixel == 0) return 1;
        if (pixel == 1) return 2;
    }
    return 4;
}
