// The digital endorser's drawing: the endorser text with its counter filled
// in, rendered with FreeType in the endorser's font and stamped onto a page
// image at the endorser's position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace outside_units {

// The endorser's font: the fixed-pitch family that the installation's
// packages bring (fonts-dejavu-core), so that the stamp looks the same
// whatever else is installed. Where that family is missing the face that the
// font configuration names "monospace" stands in.
inline constexpr const char kEndorserFont[] = "DejaVu Sans Mono";
inline constexpr const char kEndorserFallbackFont[] = "monospace";

// The rendered text: coverage 0 (paper) .. 255 (ink), width x height, top
// row first.
struct TextMask {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

// Renders the text (8-bit characters, Latin-1) in the endorser's font with
// lines of pixelHeight pixels. False when the font cannot be found or read.
bool RenderText(const std::string& text, uint32_t pixelHeight, TextMask* mask);

// The text with its counter specifier ("%03ud" .. "%08ud", the first found
// in that order) replaced by the counter in N digits, brought into
// 0 .. 10^N - 1; a text without a specifier comes back unchanged.
std::string ExpandCounter(const std::string& text, int64_t counter);

// Stamps the mask with its top-left corner at (x, y), clipped to the image:
// 8-bit and 24-bit pixels darken by the coverage, 1-bit pixels (bit 1 white)
// turn black where the coverage is at least half.
void StampText(const TextMask& mask, uint8_t* data, size_t stride, uint32_t width, uint32_t height,
               int bitsPerPixel, int32_t x, int32_t y);

}  // namespace outside_units
