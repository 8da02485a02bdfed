// Small images drawn by code for barimage's tests, and a helper that
// returns the CImpException an operation raises.
#pragma once

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

namespace barimagetest {

// The CImpException f raises (errcd 0 when it raises none).
template <typename F>
CImpException Raised(F&& f) {
    try {
        f();
    } catch (const CImpException& e) {
        return e;
    }
    return CImpException{0, 0, {}};
}

inline bool Pixel(const IMP_IMAGE& image, LONG x, LONG y) {
    return (image.data[y * image.xbyte + x / 8] >> (7 - x % 8)) & 1;
}

inline void SetPixel(IMP_IMAGE& image, LONG x, LONG y, bool black) {
    unsigned char& b = image.data[y * image.xbyte + x / 8];
    const unsigned char m = static_cast<unsigned char>(0x80 >> (x % 8));
    b = black ? (b | m) : (b & ~m);
}

// A 1-bit image whose pixel (x, y) is black where (x * 7 + y * 3) % 5 < 2
// or x == y: irregular enough that word and byte edges matter.
inline CImpImage Pattern(LONG width, LONG height) {
    CImpImage image(width, height, 200, 200, 1);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) SetPixel(image, x, y, (x * 7 + y * 3) % 5 < 2 || x == y);
    return image;
}

}  // namespace barimagetest
