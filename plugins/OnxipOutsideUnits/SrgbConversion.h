// The sRGB conversion of colour pages: the scanner's RGB (its sensor's
// primaries under D65, encoded with the tone set's gamma) is converted to
// sRGB through Little CMS, perceptually limited to the sRGB gamut.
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

    bool Valid() const { return transform_ != nullptr; }

    // Converts the width x height R, G, B image in place (lines stride bytes
    // apart).
    void Convert(uint8_t* data, size_t stride, uint32_t width, uint32_t height) const;

private:
    void* transform_ = nullptr;
};

}  // namespace outside_units
