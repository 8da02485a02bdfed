// The sRGB conversion of colour pages: the scanner's RGB (its sensor's
// primaries under D65, encoded with the tone set's gamma) is converted to
// sRGB. Little CMS works out the colorimetry once per gamma; the pages then
// go through its result as tables and a matrix (both spaces are
// matrix-and-curve spaces), colours outside sRGB limited to its gamut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace outside_units {

class SrgbConversion {
public:
    // The conversion for pages encoded with the gamma in thousandths (1000:
    // linear light). Valid() is false when Little CMS could not build it.
    explicit SrgbConversion(int32_t gammaThousandths);
    ~SrgbConversion();
    SrgbConversion(const SrgbConversion&) = delete;
    SrgbConversion& operator=(const SrgbConversion&) = delete;

    bool Valid() const { return valid_; }

    // Converts the width x height R, G, B image in place (lines stride bytes
    // apart).
    void Convert(uint8_t* data, size_t stride, uint32_t width, uint32_t height) const;

    // The sensor's primaries and white as CIE x, y: red, green, blue, white.
    static const double kPrimaries[4][2];

private:
    static constexpr int kLinearBits = 14;
    bool valid_ = false;
    int32_t decode_[256] = {};       // device value -> linear light, 0 .. 2^kLinearBits
    int32_t matrix_[3][3] = {};      // linear device -> linear sRGB, scaled by 2^kLinearBits
    std::unique_ptr<uint8_t[]> encode_;  // linear sRGB 0 .. 2^kLinearBits -> sRGB value, 3 spare bytes
};

}  // namespace outside_units
