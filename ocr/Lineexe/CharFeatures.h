// The classifier's description of one character: a box of a 1-bit image is
// scaled into a 48 x 48 frame (char_image_normalize) and turned into a
// 288-byte directional feature vector (char_features_extract): 4 stroke
// directions x 6 bands along the stroke x 12 bands across it, the band
// edges chosen so that each band holds an equal share of a blurred
// line-density profile. Both are plain functions without engine state; the
// dictionary builder computes its training features with them.
#pragma once

#include <cstdint>

inline constexpr int kNormFrame = 52;  // 48 x 48 and a 2-pixel empty border
inline constexpr int kNormSize = 48;
inline constexpr int kFeatureDimension = 288;

// An inclusive box, compared as unsigned.
struct CharBox {
    uint16_t x1, y1, x2, y2;
};

// The character box of a 1-bit image: rows of (width + 7) / 8 bytes, most
// significant bit first, 1 = black.
struct CharImageRef {
    const uint8_t* rows;
    int32_t width;
    const CharBox* box;
};

// 52 x 52 bytes, row-major: 0 white, 1 black, 2 contour (set by the
// extraction). The character occupies rows 2 .. height + 1 and columns
// 2 .. width + 1.
struct NormalizedCharImage {
    uint8_t pixels[kNormFrame * kNormFrame];
    int32_t width;
    int32_t height;
};

// The output holder of the extraction.
struct FeatureHolder {
    uint16_t length;  // 288
    uint8_t* vector;
};

// Scaling methods of the normalisation (method code in and out).
enum CharNormMethod : int32_t {
    kNormCopy = 0,
    kNormEnlargeUniform = 1,
    kNormResampleUniform = 2,
    kNormEnlargeStretch = 3,
    kNormResampleStretch = 4,
    kNormNoAlternative = 5,
};

// Scales the box into the frame. Mode 1 applies the method given in *method;
// any other mode chooses the method and leaves in *method the one a second
// attempt should use. A box no larger than half the reference size is scaled
// as if it had the reference size. 0, or -1 for a reversed box.
int char_image_normalize(const CharImageRef& ref, NormalizedCharImage* image, int reference_size, int mode,
                         int32_t* method);

// Marks the contour of the image (values 2) and writes the 288 feature values
// (0..57, order [direction][along band][across band]; directions horizontal,
// vertical, rising, falling). 0, -2 when the image has no black pixel, -3
// when it has no contour pixel.
int char_features_extract(NormalizedCharImage* image, FeatureHolder* out);

// Both steps for one box, as the classifier takes them on a first attempt
// (mode 0): the 288 feature values into `out`. 0, or the failing step's code
// (-1 reversed box, -2 no black pixel, -3 no contour).
int char_box_features(const CharImageRef& ref, int reference_size, uint8_t out[kFeatureDimension]);

// The scalings behind char_image_normalize (image cleared by the caller).
void char_image_copy(const CharImageRef& ref, NormalizedCharImage* image);
void char_image_resample(const CharImageRef& ref, NormalizedCharImage* image, int size, bool stretch);
void char_image_enlarge(const CharImageRef& ref, NormalizedCharImage* image, int size, bool stretch);
